// Pixels of a picture's parts kept from one drawing pass to the next, for an overlay drawn
// again at every frame (the gauges of an export) into a mostly transparent image whose
// drawn tiles its context marks (cg::DrawnTiles_t).
//
// Each part (RenderIntf_t::DrawPart: one gauge) is drawn through a renderer that notes its
// drawing commands with everything they depend on: their arguments, the pictures by their
// immutable images, texts by text, face, size and colour, and the commands given outside
// the parts before it. Where a part's commands begin as in the last pass, the tiles that
// beginning drew in, kept as they were after it, are copied back and only the rest of the
// part is drawn. The same commands on the same transparent tiles draw the same pixels, so
// every pass gives exactly the pixels of drawing everything.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "GRAPHICS_RenderIntf.h"

namespace cg {
class DrawnTiles_t;
class Image_t;
}  // namespace cg

namespace graphics {

// What the parts left after a pass, kept by the caller from one pass to the next.
class KeptParts_t {
 public:
  KeptParts_t();
  ~KeptParts_t();
  KeptParts_t(KeptParts_t&&) noexcept;
  KeptParts_t& operator=(KeptParts_t&&) noexcept;

  // Counts over every pass so far: parts drawn, parts whose beginning was copied back,
  // parts drawn a second time after their beginning turned out changed, tiles copied back.
  struct Counts_t {
    std::size_t parts = 0;
    std::size_t reused = 0;
    std::size_t drawnAgain = 0;
    std::size_t tilesCopied = 0;
  };
  const Counts_t& Counts() const;
  // Forgets every kept part (the next pass draws everything).
  void Forget();

  struct Impl;
  Impl& Implementation() const { return *mImpl; }

 private:
  std::unique_ptr<Impl> mImpl;
};

// A renderer over `inner`, which draws into `target` through a context that marks its tiles
// in `tiles` (cg::Context_t::TrackDrawnTiles). Commands outside parts are passed on as they
// are; parts are drawn as described above. One renderer serves one pass.
class KeptPartsRenderer_t : public RenderIntf_t {
 public:
  KeptPartsRenderer_t(RenderIntf_t& inner, cg::Image_t& target, cg::DrawnTiles_t& tiles, KeptParts_t& kept);
  ~KeptPartsRenderer_t() override;

  void SetStrokeColor(const base::graphics::Color_t& color) override;
  void SetStrokeThickness(float thickness) override;
  void SetFillColor(const base::graphics::Color_t& color) override;
  void DrawLabel(const LabelIntf_t& label, const base::graphics::Point_t& point) override;
  void DrawBitmap(const BitmapIntf_t& bitmap, const base::graphics::Point_t& point) override;
  void DrawBitmap(const BitmapIntf_t& bitmap, const base::graphics::Rect_t& rect) override;
  void DrawLayer(const LayerIntf_t& layer, const base::graphics::Point_t& point) override;
  void DrawLayer(const LayerIntf_t& layer, const base::graphics::Rect_t& rect) override;
  void StrokeRect(const base::graphics::Rect_t& rect) override;
  void FillRect(const base::graphics::Rect_t& rect) override;
  void StrokePath(const PointList_t& points, bool close) override;
  void StrokePaths(const std::list<PointList_t>& paths, bool close) override;
  void FillPath(const PointList_t& points) override;
  void TranslateContext(float dx, float dy) override;
  void ScaleContext(float sx, float sy) override;
  void RotateContext(float degrees) override;
  void SetClip(const base::graphics::Rect_t& rect) override;
  void SetClip(const PointList_t& points) override;
  void SaveState() override;
  void RestoreState() override;
  float ScreenScaleFactor() const override;
  float Width() const override;
  float Height() const override;
  void Clear(const base::graphics::Color_t& color) override;
  void CompleteDrawing() override;
  void DrawPart(const std::function<void(RenderIntf_t&)>& draw) override;

  struct Pass;

 private:
  std::unique_ptr<Pass> mPass;
};

}  // namespace graphics
