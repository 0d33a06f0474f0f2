#include "GDI_Layer.h"

#include <cmath>
#include <stdexcept>

#include "BASE_Exception.h"
#include "CG_Context.h"
#include "CG_Image.h"
#include "GDI_CoreGraphicsContext.h"

namespace gdi {

LayerFactoryException_t::LayerFactoryException_t(const char* file, uint16_t line)
    : Exception_t(file, line, std::wstring()) {}

Layer_t::Layer_t(const Size_t& size, CoreGraphicsContext_t&) : mSize(size) { Make(); }

Layer_t::Layer_t(const Size_t& size, cg::Context_t&) : mSize(size) { Make(); }

// The render context refers to the layer's native context, and that to the pixels, so
// they go in that order.
Layer_t::~Layer_t() {
  mRender.reset();
  mLayerContext.reset();
  mLayer.reset();
}

void Layer_t::Make() {
  const double width = std::ceil(mSize.width);
  const double height = std::ceil(mSize.height);
  if (!(width >= 1 && height >= 1 && width <= cg::Image_t::MaxDimension && height <= cg::Image_t::MaxDimension)) {
    BASE_THROW(LayerFactoryException_t);
  }
  mLayer = std::make_unique<cg::Image_t>(static_cast<int>(width), static_cast<int>(height));
  mLayerContext = std::make_unique<cg::Context_t>(*mLayer);
  if (mLayerContext->Width() != mLayer->Width()) BASE_THROW(LayerFactoryException_t);
  // Like a bitmap's, the layer's space starts y-up with the origin at the bottom-left.
  mLayerContext->Translate(0, height);
  mLayerContext->Scale(1, -1);
  mRender = std::make_unique<CoreGraphicsContext_t>(*mLayerContext, mSize, false);
}

RenderIntf_t& Layer_t::GetRender() { return *mRender; }

}  // namespace gdi
