// An image of the drawing layer loaded from a file or from bytes (PNG or JPEG), with the
// operations the geodata items need: its pixel size, cropping and writing it as JPEG.
#pragma once

#include <string>

#include "CG_Image.h"

namespace bin {
class istream;
class ostream;
}  // namespace bin

namespace gdi {

class Rect_t;

class CoreGraphicsImage_t {
 public:
  // An image of no pixels.
  CoreGraphicsImage_t() = default;
  // The image of the file as it is; InvalidImage_t naming the file when it cannot be
  // read or is no PNG or JPEG image.
  explicit CoreGraphicsImage_t(const std::wstring& path) : CoreGraphicsImage_t(path, 0) {}
  // With a maximum size of 0 as above; otherwise a version whose longer side is at most
  // that many pixels (aspect kept, never enlarged), scaled while the decoder decodes and
  // turned upright as the file's orientation tag says. InvalidImage_t as above.
  CoreGraphicsImage_t(const std::wstring& path, unsigned int maxPixelSize);
  // Takes the pixels over.
  explicit CoreGraphicsImage_t(cg::Image_t&& image) : mImage(std::move(image)) {}
  CoreGraphicsImage_t(CoreGraphicsImage_t&&) noexcept = default;
  CoreGraphicsImage_t& operator=(CoreGraphicsImage_t&&) noexcept = default;

  int Width() const { return mImage.Width(); }
  int Height() const { return mImage.Height(); }
  const cg::Image_t& Image() const { return mImage; }

  // Keeps the part of the image inside the rectangle, widened to whole pixels (left and
  // top rounded down, right and bottom rounded up) and cut to the image. RenderFailed_t
  // when nothing of the image is left.
  void Crop(const Rect_t& rect);

  // Writes the image as JPEG (quality 0.5, 72 dpi); with `withLength` the byte count
  // comes first as a signed 32-bit value. RenderFailed_t when the image cannot be
  // encoded (an empty image).
  void ImageToJpgStream(bin::ostream& out, bool withLength) const;

 private:
  cg::Image_t mImage;
};

// Decodes `length` bytes of the stream (PNG or JPEG). InvalidImage_t when the stream
// holds fewer bytes or they are no image.
CoreGraphicsImage_t ImageFromStream(bin::istream& in, unsigned long length);

}  // namespace gdi
