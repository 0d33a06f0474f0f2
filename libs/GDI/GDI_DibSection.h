// A device-independent bitmap filled pixel by pixel (custom-drawn and recoloured map
// symbols) and turned back into an image. Pixels have the bitmaps' form: 32-bit words
// 0xAARRGGBB, premultiplied, row by row from the top.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CG_Image.h"
#include "GDI_Color.h"
#include "GDI_CoreGraphicsImage.h"
#include "GLO_NonCopyable.h"
#include "GLO_SmartPtr.h"

namespace cg {
class Context_t;
}

namespace gdi {

class DibSection_t : public glo::NonCopyable_t {
 public:
  using Pixel_t = PixelWord_t;

  // No pixels, size 0 x 0.
  DibSection_t();
  virtual ~DibSection_t();

  // width x height transparent pixels; RenderFailed_t when the memory cannot be had.
  void Create(unsigned long width, unsigned long height);
  // The image drawn into a section of its size; an empty image leaves no pixels.
  void CreateFromBitmap(const CoreGraphicsImage_t& image);
  // Loads the bundle resource `name` of type "bmp" (InvalidImage_t when it is missing
  // or cannot be decoded) and makes the section from it. Returns 0.
  int Load(const std::wstring& name);
  // No pixels any more.
  void Clear();

  unsigned long Width() const { return mWidth; }
  unsigned long Height() const { return mHeight; }
  bool HasPixels() const { return !mPixels.empty(); }

  // Copies the source's pixel (sourceX + i, sourceY + j) to (x + i, y + j).
  void Blt(unsigned long x, unsigned long y, unsigned long width, unsigned long height, DibSection_t& source,
           unsigned long sourceX, unsigned long sourceY);
  void Fill(Pixel_t pixel);
  // Every pixel equal to `from` (all four bytes) becomes `to`.
  void Replace(Pixel_t from, Pixel_t to);
  // Pixel number `index`, row by row; an index beyond the pixels is a broken precondition.
  Pixel_t& operator[](unsigned long index);
  // Pixel x + y x width: the raster indexed linearly, so only that index is checked.
  Pixel_t& At(unsigned long x, unsigned long y);

  // A snapshot of the pixels, kept until they are next handed out or changed; without
  // pixels a transparent 16 x 16 image.
  const CoreGraphicsImage_t& GetImage() const;

 private:
  void MakeContext();

  mutable std::unique_ptr<CoreGraphicsImage_t> mCachedImage;
  mutable glo::SmartPtr_t<CoreGraphicsImage_t> mFallbackImage;
  unsigned long mWidth = 0;
  unsigned long mHeight = 0;
  cg::Image_t mSurface;
  std::unique_ptr<cg::Context_t> mContext;
  std::vector<Pixel_t> mPixels;
};

// For each of the `count` pixels the alpha byte a becomes 255 - a, the colour bytes stay:
// the map engine's symbol rasteriser writes transparency (0 opaque) where the drawing
// layer expects opacity.
void CorrectMapImageAlpha(DibSection_t::Pixel_t* pixels, unsigned long count);

}  // namespace gdi
