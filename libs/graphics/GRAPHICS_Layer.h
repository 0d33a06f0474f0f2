// An offscreen drawing surface with a renderer of its own, drawn as a whole into another
// renderer. It is y-down like every target of the drawing layer.
#pragma once

#include <memory>

#include "GRAPHICS_RenderIntf.h"

namespace cg {
class Image_t;
class Context_t;
}  // namespace cg

namespace graphics {

class Renderer_t;

class Layer_t : public LayerIntf_t {
 public:
  // The renderer must be a Renderer_t (std::bad_cast otherwise). The layer's pixels are
  // the size rounded up to whole pixels.
  Layer_t(RenderIntf_t& renderer, const base::graphics::Size_t& size);
  ~Layer_t() override;

  RenderIntf_t& Renderer() override;
  base::graphics::Size_t Size() const override;

  const cg::Image_t& Image() const { return *mImage; }

 private:
  base::graphics::Size_t mSize;
  std::unique_ptr<cg::Image_t> mImage;
  std::unique_ptr<cg::Context_t> mContext;
  std::unique_ptr<Renderer_t> mRenderer;
};

}  // namespace graphics
