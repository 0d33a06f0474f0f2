// The drawing layer's pixel stores: CoreGraphicsBitmap_t, a bitmap context with pixel
// memory of its own, and Bitmap_t, the handle passed around (drawn into, made into
// images). Pixels are 32-bit words 0xAARRGGBB with premultiplied alpha, stored
// little-endian (bytes B, G, R, A), rows of 4 x width bytes from the top row down; the
// drawing context draws straight into that memory.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "CG_Image.h"
#include "GLO_NonCopyable.h"
#include "GLO_SmartPtr.h"

namespace cg {
class Context_t;
}

namespace gdi {

class CoreGraphicsBitmap_t : public glo::RefCounter_t, public glo::NonCopyable_t {
 public:
  // Every pixel transparent black. A width or height of 0 is a broken precondition;
  // when no context can be made over the pixels the failure is logged with the call
  // stack, noted in the crash context buffer, and std::bad_alloc raised.
  CoreGraphicsBitmap_t(unsigned long width, unsigned long height);
  ~CoreGraphicsBitmap_t() override;

  unsigned long BitsPerComponent() const { return mBitsPerComponent; }
  unsigned long Width() const { return mWidth; }
  unsigned long Height() const { return mHeight; }
  unsigned long BytesPerRow() const { return mBytesPerRow; }
  uint8_t* RasterData() { return mRaster.data(); }
  const uint8_t* RasterData() const { return mRaster.data(); }
  // The context over the pixels. It starts with the y axis pointing up and the origin at
  // the bottom-left corner, as the drawing context expects before it normalises the
  // orientation.
  cg::Context_t& BitmapContext() { return *mContext; }
  // The pixels as an image of the drawing layer (borrowed, no copy).
  cg::Image_t& Image() { return mImage; }
  const cg::Image_t& Image() const { return mImage; }

 private:
  unsigned long mBitsPerComponent = 8;
  unsigned long mWidth;
  unsigned long mHeight;
  unsigned long mBytesPerRow;
  std::vector<uint8_t> mRaster;
  cg::Image_t mImage;
  std::unique_ptr<cg::Context_t> mContext;
};

class Bitmap_t : public glo::NonCopyable_t, public glo::RefCounter_t {
 public:
  Bitmap_t(unsigned long width, unsigned long height);
  ~Bitmap_t() override;

  unsigned long Width() const { return mBitmap->Width(); }
  unsigned long Height() const { return mBitmap->Height(); }
  unsigned long BytesPerRow() const { return mBitmap->BytesPerRow(); }
  // A new shared reference, so that a drawing context can keep the pixels alive.
  glo::SmartPtr_t<CoreGraphicsBitmap_t> CoreGraphicsBitmap() const { return mBitmap; }

  // The pixel at column x, row y; base::except::OutOfRange_t outside the bitmap.
  uint32_t* At(unsigned long x, unsigned long y);
  const uint32_t* At(unsigned long x, unsigned long y) const;

 private:
  glo::SmartPtr_t<CoreGraphicsBitmap_t> mBitmap;
};

}  // namespace gdi
