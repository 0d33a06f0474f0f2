/*
 * Stacks an image, a context over it and a renderer over that context, so that a layer can be
 * drawn into like any other target.
 */
#include "GRAPHICS_Layer.h"

#include <cmath>

#include "CG_Context.h"
#include "CG_Image.h"
#include "GRAPHICS_Renderer.h"

namespace graphics {

namespace graphics_layer {
int Pixels(double size) {
  // Written as a negation so that NaN also gives 0 instead of reaching the cast.
  if (!(size > 0)) return 0;
  if (size > cg::Image_t::MaxDimension) throw std::invalid_argument("Layer size is larger than the drawing layer supports");
  // A size of 10.2 gives 11 pixels, while Size() still answers 10.2.
  return static_cast<int>(std::ceil(size));
}
}  // namespace graphics_layer

Layer_t::Layer_t(RenderIntf_t& renderer, const base::graphics::Size_t& size) : mSize(size) {
  (void)dynamic_cast<Renderer_t&>(renderer);  // only layers for the drawing layer's own renderers
  mImage = std::make_unique<cg::Image_t>(graphics_layer::Pixels(size.width), graphics_layer::Pixels(size.height));
  mContext = std::make_unique<cg::Context_t>(*mImage);
  mRenderer = std::make_unique<Renderer_t>(mContext.get(), size);
}

Layer_t::~Layer_t() {
  // The renderer holds a plain pointer to the context, so it goes first.
  mRenderer.reset();
  mContext.reset();
}

RenderIntf_t& Layer_t::Renderer() { return *mRenderer; }
base::graphics::Size_t Layer_t::Size() const { return mSize; }

}  // namespace graphics
