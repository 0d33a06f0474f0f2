// The graph line drawn once into an offscreen bitmap of the frame's size and then drawn as
// that bitmap on every frame until the line, its colours or its frame change: a line of a
// whole track has thousands of points, and stroking it per video frame would cost far more
// than drawing one image.
#pragma once

#include "HUD_LineDrawStrategy.h"

namespace hud {

class BitmapLineDraw_t : public LineDrawStrategyIntf_t {
 public:
  BitmapLineDraw_t() = default;
  ~BitmapLineDraw_t() override;

  // The same list of lines (by identity; a list is never changed once handed over) with
  // the same frame, colour and width keeps the bitmap already stroked; anything else makes
  // it be stroked anew at the next drawing. UpdateBottomFill likewise.
  void UpdateLine(std::shared_ptr<const LinePaths_t> lines, const base::graphics::Rect_t& frame,
                  const base::graphics::Color_t& color, double width) override;
  // Builds the area under the lines down to the frame's bottom edge; a fill colour with
  // alpha 0, or no lines, means no fill. The frame gives only the two bottom corners.
  void UpdateBottomFill(std::shared_ptr<const LinePaths_t> lines, const base::graphics::Rect_t& frame,
                        const base::graphics::Color_t& color) override;
  // Draws the bitmap at (0, 0), stroking it first when something changed. Nothing is
  // drawn while the frame has no area or there are no lines. A frame larger than
  // those limits (a damaged or hostile gauge file can ask for any size) is not
  // cached: its fill and line are drawn straight onto the target every time.
  void Draw(graphics::RenderIntf_t& renderer) override;
  void UnloadDrawCache() override;

  // The largest frame whose line is kept as a bitmap: 64 MiB of ARGB32, and no side
  // longer than a bitmap of the drawing layer can be.
  static constexpr double gcMaxCachedPixels = 4096.0 * 4096.0;
  static constexpr double gcMaxCachedSide = 16384.0;

 private:
  void Render();
  // The fill and the line through the given renderer.
  void Paint(graphics::RenderIntf_t& renderer) const;

  std::shared_ptr<const LinePaths_t> mLines;
  std::shared_ptr<graphics::PointList_t> mFillPolygon;
  // What the fill was built from, to know when it is handed the same again.
  std::shared_ptr<const LinePaths_t> mFillLines;
  base::graphics::Rect_t mFillFrame;
  base::graphics::Rect_t mFrame;
  base::graphics::Color_t mLineColor;
  base::graphics::Color_t mFillColor;
  double mLineWidth = 0.0;
  std::unique_ptr<graphics::BitmapIntf_t> mBitmap;
  bool mDirty = true;
};

}  // namespace hud
