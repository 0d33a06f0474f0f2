#include "GDI_Pattern.h"

#include <cmath>

#include "CG_Pattern.h"
#include "GDI_CoreGraphicsImage.h"

namespace gdi {

namespace gdi_pattern {

// Tiles of the image's drawing size: image pixels scaled down by the image's scale.
cg::AffineTransform_t TileScale(const CoreGraphicsImage_t& image) {
  cg::AffineTransform_t t;
  t.a = t.d = 1.0 / image.Scale();
  return t;
}

}  // namespace gdi_pattern

CoreGraphicsPattern_t::CoreGraphicsPattern_t(glo::AutoPtr<CoreGraphicsImage_t> image, bool flip)
    : mImage(image.release()), mFlip(flip) {
  CreateCGPattern();
}

CoreGraphicsPattern_t::CoreGraphicsPattern_t(glo::SmartPtr_t<CoreGraphicsImage_t> image, bool flip)
    : mImage(image), mFlip(flip) {
  CreateCGPattern();
}

CoreGraphicsPattern_t::CoreGraphicsPattern_t(const CoreGraphicsPattern_t& other)
    : glo::RefCounter_t(), mPattern(other.mPattern), mImage(other.mImage), mFlip(other.mFlip) {}

CoreGraphicsPattern_t& CoreGraphicsPattern_t::operator=(const CoreGraphicsPattern_t& other) {
  if (this == &other) return *this;
  mPattern = other.mPattern;
  mImage = other.mImage;
  mFlip = other.mFlip;
  return *this;
}

CoreGraphicsPattern_t::~CoreGraphicsPattern_t() = default;

void CoreGraphicsPattern_t::CreateCGPattern() {
  // An empty image has nothing to tile: strokes and fills then keep their colour.
  if (!mImage || mImage->IsEmpty()) return;
  mPattern = cg::Pattern_t::ImageTiles(mImage->ImagePtr(), mFlip, gdi_pattern::TileScale(*mImage));
}

std::shared_ptr<const cg::Pattern_t> CoreGraphicsPattern_t::GetRotatedPattern(double angle, const Point_t& point) const {
  if (!mImage || mImage->IsEmpty()) return nullptr;
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  const double half = mImage->Height() / 2.0;
  // translate(point) * rotate(angle) * translate(0, -half) * scale(1 / image scale).
  const double k = 1.0 / mImage->Scale();
  cg::AffineTransform_t t;
  t.a = c * k;
  t.b = s * k;
  t.c = -s * k;
  t.d = c * k;
  t.tx = point.x + s * half;
  t.ty = point.y - c * half;
  return cg::Pattern_t::ImageTiles(mImage->ImagePtr(), mFlip, t);
}

}  // namespace gdi
