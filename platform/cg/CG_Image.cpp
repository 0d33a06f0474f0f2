/*
 * Allocates, wraps and copies pixel memory. Access goes through mData in both cases, while mOwned
 * is set only for memory allocated here and so decides what gets freed.
 */
#include "CG_Image.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>

namespace cg {

int Image_t::StrideForWidth(int width) { return width <= 0 ? 0 : width * 4; }

Image_t::Image_t(int width, int height) {
  if (width > MaxDimension || height > MaxDimension) {
    throw std::invalid_argument("Image size is larger than the drawing layer supports");
  }
  // Leaves an empty image with null data; the limit was checked first, so 40000 by 0 still throws.
  if (width <= 0 || height <= 0) return;
  mWidth = width;
  mHeight = height;
  mStride = StrideForWidth(width);
  // Multiplied as size_t because the largest image needs 4294705156 bytes, beyond a 32-bit int.
  const size_t bytes = static_cast<size_t>(mStride) * static_cast<size_t>(height);
  // calloc leaves memory the system hands over zeroed as it is, untouched.
  mOwned.reset(static_cast<unsigned char*>(std::calloc(bytes, 1)));
  if (mOwned == nullptr) throw std::bad_alloc();
  mData = mOwned.get();
}

// Memory from calloc must go back through free, not delete[].
void Image_t::FreePixels_t::operator()(unsigned char* data) const noexcept { std::free(data); }

Image_t Image_t::Wrap(unsigned char* data, int width, int height, int stride) {
  // The limit is tested before width * 4, which therefore cannot overflow.
  if (data == nullptr || width <= 0 || height <= 0 || width > MaxDimension || height > MaxDimension ||
      stride < width * 4 || stride % 4 != 0) {
    throw std::invalid_argument("Image memory does not match its size");
  }
  Image_t image;
  image.mData = data;
  image.mWidth = width;
  image.mHeight = height;
  image.mStride = stride;
  return image;
}

Image_t Image_t::Copy() const {
  Image_t copy(mWidth, mHeight);
  copy.CopyPixelsFrom(*this);
  return copy;
}

void Image_t::CopyPixelsFrom(const Image_t& other) {
  if (other.mWidth != mWidth || other.mHeight != mHeight) {
    throw std::invalid_argument("Image sizes differ");
  }
  // Two images over the same pixels need no copy; two empty ones, both null, also end here.
  if (mData == other.mData) return;
  const size_t rowBytes = static_cast<size_t>(mWidth) * 4;
  for (int y = 0; y < mHeight; ++y) {
    // Each side steps by its own stride, and row padding is not copied.
    std::memcpy(mData + static_cast<size_t>(y) * mStride, other.mData + static_cast<size_t>(y) * other.mStride,
                rowBytes);
  }
}

}  // namespace cg
