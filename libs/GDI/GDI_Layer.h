// Offscreen layers: a picture of a fixed size with a drawing context of its own, drawn
// into other contexts as a whole, scaled or in part. A layer's context starts y-up with
// the origin at the bottom-left corner, as a bitmap's does; where a layer lands is given
// in the drawing context's own coordinates, so its coordinate (x, y) lands at the point
// plus (x, y).
#pragma once

#include <cstdint>
#include <memory>

#include "GDI_Exception.h"
#include "GDI_Geometry.h"

namespace cg {
class Context_t;
class Image_t;
}  // namespace cg

namespace gdi {

class CoreGraphicsContext_t;
class RenderIntf_t;

class LayerIntf_t {
 public:
  virtual ~LayerIntf_t() = default;
  // The layer's own drawing context, owned by the layer.
  virtual RenderIntf_t& GetRender() = 0;
  virtual Size_t Size() const = 0;
};

// A layer could not be made (a size of no pixels or too many); nothing was created.
class LayerFactoryException_t : public Exception_t {
 public:
  LayerFactoryException_t(const char* file, uint16_t line);
};

class Layer_t : public LayerIntf_t {
 public:
  // A layer for drawing into the context (its pixels one a drawing unit).
  Layer_t(const Size_t& size, CoreGraphicsContext_t& context);
  Layer_t(const Size_t& size, cg::Context_t& context);
  ~Layer_t() override;
  Layer_t(const Layer_t&) = delete;
  Layer_t& operator=(const Layer_t&) = delete;

  RenderIntf_t& GetRender() override;
  Size_t Size() const override { return mSize; }
  // The layer's pixels, top row first.
  const cg::Image_t& NativeLayer() const { return *mLayer; }

 private:
  void Make();

  Size_t mSize;
  std::unique_ptr<cg::Image_t> mLayer;
  std::unique_ptr<cg::Context_t> mLayerContext;
  std::unique_ptr<CoreGraphicsContext_t> mRender;
};

}  // namespace gdi
