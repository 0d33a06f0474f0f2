// The renderer over the drawing layer's context: the only implementation of the drawing
// interface. It borrows its context for one drawing pass and never owns it.
#pragma once

#include "GRAPHICS_RenderIntf.h"

namespace cg {
class Context_t;
}

namespace graphics {

class Renderer_t : public RenderIntf_t {
 public:
  // Wraps a context whose target is the given size in points. The context is y-down
  // already: callers do not flip it.
  Renderer_t(cg::Context_t* context, const base::graphics::Size_t& size);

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

  cg::Context_t& Context() const { return *mContext; }

 private:
  void BuildPath(const PointList_t& points, bool close);

  cg::Context_t* mContext;
  base::graphics::Size_t mSize;
};

}  // namespace graphics
