/*
 * Builds a zeroed pixel buffer, wraps it as an image and opens a drawing context over that image,
 * in that order, since each step borrows from the one before. Bitmap_t forwards to this store and
 * adds bounds-checked access to single pixels.
 */
#include "GDI_Bitmap.h"

#include <new>
#include <string>

#include "BASE_Exception.h"
#include "BASE_Utf.h"
#include "CG_Context.h"
#include "GLO_Blackbox.h"
#include "WIN_SystemInfo.h"

namespace gdi {

namespace gdi_bitmap {

const wchar_t* const gcOutside = L"Requested pixel outside of bitmap.";

}  // namespace gdi_bitmap

CoreGraphicsBitmap_t::CoreGraphicsBitmap_t(unsigned long width, unsigned long height)
    : mWidth(width), mHeight(height), mBytesPerRow(4 * width) {
  BASE_ASSERT(width != 0 && height != 0);
  const bool fits = width <= static_cast<unsigned long>(cg::Image_t::MaxDimension) &&
                    height <= static_cast<unsigned long>(cg::Image_t::MaxDimension);
  if (fits) {
    // The buffer gets its final size before Wrap takes its address; resizing it later would leave
    // the image and context pointing at freed memory. A 100 x 50 bitmap takes 400 x 50 = 20000
    // bytes.
    mRaster.assign(mBytesPerRow * height, 0);
    mImage = cg::Image_t::Wrap(mRaster.data(), static_cast<int>(width), static_cast<int>(height),
                               static_cast<int>(mBytesPerRow));
    mContext = std::make_unique<cg::Context_t>(mImage);
    // The bitmap context of the platform starts y-up; callers normalise it themselves.
    mContext->Translate(0, static_cast<double>(height));
    // Together with the translation this sends y to height - y: at height 50, y = 10 lands on row
    // 40.
    mContext->Scale(1, -1);
    return;
  }
  // The drawing surfaces cannot be that large: there is no context over such pixels.
  const std::wstring text =
      L"gdi::CoreGraphicsBitmap_t failed to construct a valid bitmap context:\n" + win::StackTrace();
  win::Log(text);
  glo::Blackbox().Snapshot(base::string::ToUtf8(text));
  throw std::bad_alloc();
}

CoreGraphicsBitmap_t::~CoreGraphicsBitmap_t() {
  // The context goes before the image it draws on, and both before mRaster, which is freed after
  // this body.
  mContext.reset();
  mImage = cg::Image_t();
}

Bitmap_t::Bitmap_t(unsigned long width, unsigned long height) : mBitmap(new CoreGraphicsBitmap_t(width, height)) {}

Bitmap_t::~Bitmap_t() = default;

uint32_t* Bitmap_t::At(unsigned long x, unsigned long y) {
  if (x >= Width() || y >= Height()) BASE_THROW(base::except::OutOfRange_t, gdi_bitmap::gcOutside);
  // With a width of 100, pixel (3, 2) starts at byte 2 * 400 + 4 * 3 = 812.
  return reinterpret_cast<uint32_t*>(mBitmap->RasterData() + y * BytesPerRow() + 4 * x);
}

const uint32_t* Bitmap_t::At(unsigned long x, unsigned long y) const {
  return const_cast<Bitmap_t*>(this)->At(x, y);
}

}  // namespace gdi
