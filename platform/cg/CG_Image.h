// A raster image in the drawing layer's one pixel format: 32 bits a pixel, premultiplied
// alpha, each pixel one native-endian word 0xAARRGGBB (bytes B, G, R, A on a little-endian
// machine), rows top to bottom. The memory is either owned or borrowed from the caller
// (a window's image or a video frame), so that drawing needs no copy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace cg {

class Image_t {
 public:
  // An image of no pixels.
  Image_t() = default;
  // An owned image, every pixel transparent. Sizes below 0 count as 0; sizes beyond
  // MaxDimension throw std::invalid_argument. A large image starts as mapped zero pages:
  // memory becomes resident only where pixels are written.
  Image_t(int width, int height);
  Image_t(Image_t&&) noexcept = default;
  Image_t& operator=(Image_t&&) noexcept = default;
  Image_t(const Image_t&) = delete;
  Image_t& operator=(const Image_t&) = delete;
  ~Image_t() = default;

  // Borrows the caller's pixels; they must stay valid while the image and every context
  // over it live. The stride must hold the width and be a multiple of 4.
  static Image_t Wrap(unsigned char* data, int width, int height, int stride);

  // An owned copy of the pixels (tightly packed rows at the standard stride).
  Image_t Copy() const;
  // Copies the other image's pixels into this one; the sizes must match.
  void CopyPixelsFrom(const Image_t& other);

  int Width() const { return mWidth; }
  int Height() const { return mHeight; }
  int Stride() const { return mStride; }
  bool Empty() const { return mWidth == 0 || mHeight == 0; }
  bool Borrowed() const { return mData != nullptr && !mOwned; }
  unsigned char* Data() { return mData; }
  const unsigned char* Data() const { return mData; }
  uint32_t* Row(int y) { return reinterpret_cast<uint32_t*>(mData + static_cast<size_t>(y) * mStride); }
  const uint32_t* Row(int y) const {
    return reinterpret_cast<const uint32_t*>(mData + static_cast<size_t>(y) * mStride);
  }

  // The stride the drawing layer uses for a width (4 bytes a pixel, a multiple of 4).
  static int StrideForWidth(int width);
  // The largest width or height an image may have.
  static constexpr int MaxDimension = 32767;

 private:
  struct FreePixels_t {
    void operator()(unsigned char* data) const noexcept;
  };
  std::unique_ptr<unsigned char[], FreePixels_t> mOwned;
  unsigned char* mData = nullptr;
  int mWidth = 0;
  int mHeight = 0;
  int mStride = 0;
};

// Channel values of one pixel, premultiplied as stored.
struct Pixel_t {
  uint8_t r = 0, g = 0, b = 0, a = 0;
  bool operator==(const Pixel_t&) const = default;
};

inline Pixel_t UnpackPixel(uint32_t word) {
  return Pixel_t{static_cast<uint8_t>(word >> 16), static_cast<uint8_t>(word >> 8),
                 static_cast<uint8_t>(word), static_cast<uint8_t>(word >> 24)};
}
inline uint32_t PackPixel(Pixel_t p) {
  return (uint32_t(p.a) << 24) | (uint32_t(p.r) << 16) | (uint32_t(p.g) << 8) | uint32_t(p.b);
}

}  // namespace cg
