/*
 * Keeps the pixels in a vector and wraps a drawing surface and context around that same memory, so
 * images can be drawn in and single pixels changed directly. Creating a section clears the old
 * one, sizes the vector and only then makes the context, because the surface refers to the
 * vector's storage. GetImage copies the surface on demand and caches the copy, which each changing
 * access drops.
 */
#include "GDI_DibSection.h"

#include <algorithm>
#include <new>

#include "BASE_Exception.h"
#include "CG_Context.h"
#include "GDI_Bitmap.h"
#include "GDI_Exception.h"

namespace gdi {

namespace gdi_dib_section {

constexpr unsigned long gcFallbackSide = 16;

}  // namespace gdi_dib_section

DibSection_t::DibSection_t() = default;

DibSection_t::~DibSection_t() {
  Clear();
  mFallbackImage.Set(nullptr);
}

// The context and surface go before the pixels because they refer to the pixel memory. Width and
// height are left alone: Create and CreateFromBitmap set them before calling this.
void DibSection_t::Clear() {
  mContext.reset();
  mSurface = cg::Image_t();
  mPixels.clear();
  mPixels.shrink_to_fit();
  mCachedImage.reset();
}

// Must run after mPixels has its final size, since a reallocation would leave the surface pointing
// at freed memory. Without a context GetImage falls back to the blank image.
void DibSection_t::MakeContext() {
  // A section beyond what a drawing surface can hold keeps its pixels without a context.
  if (mPixels.empty() || mWidth > static_cast<unsigned long>(cg::Image_t::MaxDimension) ||
      mHeight > static_cast<unsigned long>(cg::Image_t::MaxDimension)) {
    return;
  }
  mSurface = cg::Image_t::Wrap(reinterpret_cast<unsigned char*>(mPixels.data()), static_cast<int>(mWidth),
                               static_cast<int>(mHeight), static_cast<int>(4 * mWidth));
  mContext = std::make_unique<cg::Context_t>(mSurface);
}

void DibSection_t::Create(unsigned long width, unsigned long height) {
  mWidth = width;
  mHeight = height;
  Clear();
  try {
    // Dividing instead of multiplying finds a size whose product would overflow before width *
    // height is computed; the test for zero guards the division.
    if (height != 0 && width > mPixels.max_size() / height) throw std::bad_alloc();
    mPixels.assign(width * height, 0);
  } catch (const std::bad_alloc&) {
    BASE_THROW(RenderFailed_t);
  } catch (const std::length_error&) {
    BASE_THROW(RenderFailed_t);
  }
  MakeContext();
}

void DibSection_t::CreateFromBitmap(const CoreGraphicsImage_t& image) {
  mWidth = static_cast<unsigned long>(image.Width());
  mHeight = static_cast<unsigned long>(image.Height());
  Clear();
  mPixels.assign(mWidth * mHeight, 0);
  MakeContext();
  // There is no context for an empty or oversized section; the pixels of an oversized one then
  // stay transparent.
  if (mContext && !image.IsEmpty()) {
    mContext->DrawImage(image.Image(), cg::Rect_t{{0, 0}, {static_cast<double>(mWidth), static_cast<double>(mHeight)}});
  }
}

int DibSection_t::Load(const std::wstring& name) {
  CoreGraphicsImage_t image;
  image.Load(name, L"bmp", std::wstring(), 0);
  CreateFromBitmap(image);
  return 0;
}

// Copies directly, without a buffer, so when source is this section the two areas must not
// overlap. At drops the cached images of both sections.
void DibSection_t::Blt(unsigned long x, unsigned long y, unsigned long width, unsigned long height,
                       DibSection_t& source, unsigned long sourceX, unsigned long sourceY) {
  BASE_ASSERT(HasPixels() && source.HasPixels());
  for (unsigned long i = 0; i < width; ++i) {
    for (unsigned long j = 0; j < height; ++j) At(x + i, y + j) = source.At(sourceX + i, sourceY + j);
  }
}

void DibSection_t::Fill(Pixel_t pixel) {
  BASE_ASSERT(HasPixels());
  mCachedImage.reset();
  std::fill(mPixels.begin(), mPixels.end(), pixel);
}

void DibSection_t::Replace(Pixel_t from, Pixel_t to) {
  BASE_ASSERT(HasPixels());
  mCachedImage.reset();
  std::replace(mPixels.begin(), mPixels.end(), from, to);
}

DibSection_t::Pixel_t& DibSection_t::operator[](unsigned long index) {
  BASE_ASSERT(index < mPixels.size());
  // The caller writes through the reference after this returns, so the snapshot is dropped in
  // advance. A reference kept across a GetImage call would change pixels without renewing the
  // snapshot.
  mCachedImage.reset();
  return mPixels[index];
}

DibSection_t::Pixel_t& DibSection_t::At(unsigned long x, unsigned long y) {
  const unsigned long index = x + y * mWidth;
  BASE_ASSERT(index < mPixels.size());
  mCachedImage.reset();
  return mPixels[index];
}

// The reference stays valid until the snapshot is dropped by the next pixel access, change or
// Clear.
const CoreGraphicsImage_t& DibSection_t::GetImage() const {
  if (mCachedImage) return *mCachedImage;
  if (!mContext) {
    if (!mFallbackImage) {
      const Bitmap_t blank(gdi_dib_section::gcFallbackSide, gdi_dib_section::gcFallbackSide);
      mFallbackImage = glo::SmartPtr_t<CoreGraphicsImage_t>(new CoreGraphicsImage_t(blank));
    }
    return *mFallbackImage;
  }
  mCachedImage = std::make_unique<CoreGraphicsImage_t>(mSurface.Copy());
  return *mCachedImage;
}

// Works in place, so it must run once per buffer: alpha 0x40 becomes 0xBF, and a second pass would
// turn it back into 0x40.
void CorrectMapImageAlpha(DibSection_t::Pixel_t* pixels, unsigned long count) {
  for (unsigned long i = 0; i < count; ++i) pixels[i] = Color_t(pixels[i], true);
}

}  // namespace gdi
