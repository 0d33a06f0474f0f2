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

  void UpdateLine(std::shared_ptr<const LinePaths_t> lines, const base::graphics::Rect_t& frame,
                  const base::graphics::Color_t& color, double width) override;
  // Builds the area under the lines down to the frame's bottom edge; a fill colour with
  // alpha 0, or no lines, means no fill. The frame gives only the two bottom corners.
  void UpdateBottomFill(std::shared_ptr<const LinePaths_t> lines, const base::graphics::Rect_t& frame,
                        const base::graphics::Color_t& color) override;
  // Draws the bitmap at (0, 0), stroking it first when something changed. Nothing is
  // drawn while the frame has no area or there are no lines.
  void Draw(graphics::RenderIntf_t& renderer) override;
  void UnloadDrawCache() override;

 private:
  void Render();

  std::shared_ptr<const LinePaths_t> mLines;
  std::shared_ptr<graphics::PointList_t> mFillPolygon;
  base::graphics::Rect_t mFrame;
  base::graphics::Color_t mLineColor;
  base::graphics::Color_t mFillColor;
  double mLineWidth = 0.0;
  std::unique_ptr<graphics::BitmapIntf_t> mBitmap;
  bool mDirty = true;
};

}  // namespace hud
