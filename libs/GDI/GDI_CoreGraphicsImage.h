// The drawing layer's image: a reference-counted holder of one decoded picture (shared,
// never changed once made) with the scale it is drawn at. Images come from files, bundle
// resources, encoded bytes in a stream or a byte vector, bitmaps or existing pictures;
// they are cropped and written as PNG or JPEG, optionally as the length-prefixed image
// stream (a signed 32-bit little-endian byte count, then a whole PNG or JPEG file).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CG_Image.h"
#include "GDI_Geometry.h"
#include "GLO_AutoPtr.h"
#include "GLO_SmartPtr.h"

namespace bin {
class istream;
class ostream;
}  // namespace bin

namespace gdi {

class Bitmap_t;
class Color_t;
class Rect_t;

// The encodings an image is written in.
enum class ImageType_t { png, jpeg };

class CoreGraphicsImage_t : public glo::RefCounter_t {
 public:
  // An image of no pixels.
  CoreGraphicsImage_t();
  // Shares the other's picture; the scale is 1, not copied.
  CoreGraphicsImage_t(const CoreGraphicsImage_t& other);
  // A snapshot of the bitmap's pixels.
  explicit CoreGraphicsImage_t(const Bitmap_t& bitmap);
  // Keeps the picture (null: an empty image).
  explicit CoreGraphicsImage_t(std::shared_ptr<const cg::Image_t> image);
  // Takes the pixels over.
  explicit CoreGraphicsImage_t(cg::Image_t&& image);
  // The picture of the file, in the drawing layer's pixel form. With a maximum size of 0
  // the pixels as stored; otherwise a version whose longer side is at most that many
  // pixels, decoded at that size and turned upright as the file's orientation says.
  // InvalidImage_t when it cannot be read or decoded (the file's URL as message).
  explicit CoreGraphicsImage_t(const std::wstring& path, unsigned int maxPixelSize = 0);
  // Reads a length-prefixed image stream. A length of 0 or less, fewer bytes than the
  // length promises, or bytes that do not decode (PNG or JPEG) set the stream's error
  // bit and leave the image empty; nothing is raised.
  explicit CoreGraphicsImage_t(bin::istream& in);
  ~CoreGraphicsImage_t() override;

  // Shares the other's picture and scale; the identifier stays.
  CoreGraphicsImage_t& operator=(const CoreGraphicsImage_t& other);
  // Replaces the picture; the scale stays.
  CoreGraphicsImage_t& operator=(std::shared_ptr<const cg::Image_t> image);
  void SetImage(std::shared_ptr<const cg::Image_t> image);

  // Decodes the file at the path into this (empty) image as the path constructor does;
  // an empty path raises InvalidImage_t "The URL passed in was NULL". Returns 0.
  int Load(const std::wstring& path, unsigned int maxPixelSize);
  // Loads the bundle resource `name` of the type in the subfolder (the application's
  // named image of that name first). A name whose extension is exactly the type is
  // looked up without it. InvalidImage_t "<subdirectory>/<name><type>" when there is
  // none. Returns 0.
  int Load(const std::wstring& name, const std::wstring& type, const std::wstring& subdirectory,
           unsigned int maxPixelSize);

  // The size in drawing units: pixels divided by the scale; 0 for an empty image.
  int Width() const;
  int Height() const;
  gdi::Size_t Size() const;
  float Scale() const { return mScale; }
  void SetScale(float scale) { mScale = scale; }
  bool IsEmpty() const { return !mImage || mImage->Empty(); }
  // The picture (an image of no pixels when empty).
  const cg::Image_t& Image() const;
  const std::shared_ptr<const cg::Image_t>& ImagePtr() const { return mImage; }
  // A text unique to this object.
  const std::string& Identifier() const { return mIdentifier; }

  // A bitmap holding the image upright, drawn on the first call and the same one on every
  // later call (replacing or cropping the image afterwards does not remake it).
  Bitmap_t& NativeBitmap() const;

  // Keeps the part inside the rectangle (image pixels, origin top-left), widened to whole
  // pixels and cut to the image; a rectangle that misses the image leaves it empty.
  void Crop(const Rect_t& rect);

  // Writes the image as PNG or JPEG (72 dpi, JPEG quality 0.5); with `withLength` the
  // byte count first. RenderFailed_t for an empty image.
  void ImageToPngStream(bin::ostream& out, bool withLength) const;
  void ImageToJpgStream(bin::ostream& out, bool withLength) const;
  void ImageToStream(bin::ostream& out, bool withLength, ImageType_t type) const;

 private:
  std::shared_ptr<const cg::Image_t> mImage;
  float mScale = 1.0f;
  std::string mIdentifier;
  mutable glo::SmartPtr_t<Bitmap_t> mNativeBitmap;
};

// Replaces the image by a silhouette of it in the colour (opaque): each pixel's red
// sample, as stored, becomes the silhouette's alpha there. Nothing for an empty pointer.
void MaskImageWithColor(glo::AutoPtr<CoreGraphicsImage_t>& image, const Color_t& color);

// A JPEG image decoded from bytes; InvalidImage_t with an empty message when they are no
// JPEG.
glo::AutoPtr<CoreGraphicsImage_t> JpegImageFromBytes(const uint8_t* bytes, size_t size);

// The image's size read from the file (maximum size 0).
gdi::Size_t ImageDimensions(const std::wstring& path);
// The JPEG image of the next `size` bytes of the stream: empty for size 0 or when the
// stream is bad after the read; InvalidImage_t when the bytes are no JPEG.
glo::AutoPtr<CoreGraphicsImage_t> ImageFromStream(bin::istream& in, unsigned long size);
// A PNG image of the bytes; empty when they do not decode.
glo::AutoPtr<CoreGraphicsImage_t> LoadPngImage(const std::vector<uint8_t>& bytes);
// A JPEG image of the bytes; InvalidImage_t when they do not decode.
glo::AutoPtr<CoreGraphicsImage_t> LoadJpgImage(const std::vector<uint8_t>& bytes);

}  // namespace gdi
