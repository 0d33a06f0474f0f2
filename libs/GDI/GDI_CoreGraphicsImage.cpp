/*
 * Builds, measures, crops and encodes pictures whose pixels several holders can share. The ways in
 * that start from a file, bundle resource, stream, byte buffer or bitmap end in one unchanging
 * cg::Image_t behind a shared pointer, and copying or assigning an image passes on that pointer,
 * not the pixels. Crop therefore builds a new picture and swaps the pointer, so other holders keep
 * what they had. Codec errors are caught here and become InvalidImage_t, RenderFailed_t, the
 * stream's error bit or an empty pointer, depending on the entry point.
 */
#include "GDI_CoreGraphicsImage.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#include "BASE_Utf.h"
#include "BIN_Stream.h"
#include "CG_ImageCodec.h"
#include "CG_ImageDimensions.h"
#include "CG_ImageFile.h"
#include "FND_Bundle.h"
#include "GDI_Bitmap.h"
#include "GDI_Exception.h"
#include "GDI_Rect.h"
#include "WIN_Guid.h"

namespace gdi {

namespace gdi_core_graphics_image {

// JPEG quality 0.5 on the 0 to 1 scale of the image writers.
constexpr int gcJpegQuality = 50;
constexpr int gcDotsPerInch = 72;
// The stream reader takes the bytes in pieces of this size as they arrive, so that a
// forged length costs no memory beyond what the stream really holds.
constexpr unsigned long gcPiece = 1ul << 16;

// A pixel edge clamped into [0, limit].
int Clamp(double edge, int limit) {
  if (!(edge > 0)) return 0;  // also NaN
  // The comparison is made in double before the cast, because converting a double outside int's
  // range is undefined. With a limit of 100, -3.5 gives 0, 42.0 gives 42 and 1e12 gives 100.
  if (edge >= limit) return limit;
  return static_cast<int>(edge);
}

// The file URL of a path, the text load errors name.
std::wstring FileUrl(const std::wstring& path) { return L"file://" + path; }

std::shared_ptr<const cg::Image_t> Shared(cg::Image_t&& image) {
  return std::make_shared<const cg::Image_t>(std::move(image));
}

// Reads up to `length` bytes as they arrive; false when the stream ends or fails first.
bool ReadBytes(bin::istream& in, unsigned long length, std::vector<uint8_t>& bytes) {
  bytes.clear();
  // Room for what the stream says it still holds, never more than that: a forged length
  // then costs nothing, and a true one is read without growing the buffer piece by piece.
  const unsigned long remaining = in.RemainingSize();
  // For ~0ul nothing is reserved, and the buffer grows only as the pieces come in.
  if (remaining != ~0ul) bytes.reserve(std::min(length, remaining));
  // A length of 150000 is read as 65536, 65536 and 18928 bytes. When the stream fails on the way,
  // the vector keeps the full size of the last piece, whether or not it was filled, so callers
  // must drop the bytes on false.
  while (bytes.size() < length && in.good()) {
    const unsigned long piece = std::min(gcPiece, length - static_cast<unsigned long>(bytes.size()));
    const size_t start = bytes.size();
    bytes.resize(start + piece);
    in.BinInput(bytes.data() + start, piece);
  }
  return in.good();
}

const cg::Image_t& NoPixels() {
  // One object for the whole program, so that Image() can hand out a reference even when no
  // picture is held.
  static const cg::Image_t empty;
  return empty;
}

}  // namespace gdi_core_graphics_image

CoreGraphicsImage_t::CoreGraphicsImage_t() : mIdentifier(win::CreateGUID()) {}

// The reference count starts afresh, since it belongs to the object and not to the picture. The
// bitmap cached by NativeBitmap() is not taken over either; the copy draws its own when asked.
CoreGraphicsImage_t::CoreGraphicsImage_t(const CoreGraphicsImage_t& other)
    : glo::RefCounter_t(), mImage(other.mImage), mIdentifier(win::CreateGUID()) {}

CoreGraphicsImage_t::CoreGraphicsImage_t(const Bitmap_t& bitmap) : CoreGraphicsImage_t() {
  // The pixels are copied before they are shared, so later drawing into the bitmap does not show
  // in this image.
  mImage = gdi_core_graphics_image::Shared(bitmap.CoreGraphicsBitmap()->Image().Copy());
}

CoreGraphicsImage_t::CoreGraphicsImage_t(std::shared_ptr<const cg::Image_t> image) : CoreGraphicsImage_t() {
  mImage = std::move(image);
}

CoreGraphicsImage_t::CoreGraphicsImage_t(cg::Image_t&& image) : CoreGraphicsImage_t() {
  mImage = gdi_core_graphics_image::Shared(std::move(image));
}

CoreGraphicsImage_t::CoreGraphicsImage_t(const std::wstring& path, unsigned int maxPixelSize)
    : CoreGraphicsImage_t() {
  Load(path, maxPixelSize);
}

CoreGraphicsImage_t::CoreGraphicsImage_t(bin::istream& in) : CoreGraphicsImage_t() {
  int length = 0;
  in >> length;
  // The sign is tested before the cast below, where a negative length would turn into a huge
  // unsigned one.
  if (!in.good() || length <= 0) {
    in.setstate(bin::ios::errorbit);
    return;
  }
  std::vector<uint8_t> bytes;
  if (!gdi_core_graphics_image::ReadBytes(in, static_cast<unsigned long>(length), bytes)) {
    in.setstate(bin::ios::errorbit);
    return;
  }
  try {
    mImage = gdi_core_graphics_image::Shared(cg::DecodeImage(bytes.data(), bytes.size()));
  } catch (const cg::ImageError_t&) {
    in.setstate(bin::ios::errorbit);
  }
}

CoreGraphicsImage_t::~CoreGraphicsImage_t() = default;

CoreGraphicsImage_t& CoreGraphicsImage_t::operator=(const CoreGraphicsImage_t& other) {
  if (this == &other) return *this;
  mImage = other.mImage;
  mScale = other.mScale;
  return *this;
}

CoreGraphicsImage_t& CoreGraphicsImage_t::operator=(std::shared_ptr<const cg::Image_t> image) {
  SetImage(std::move(image));
  return *this;
}

void CoreGraphicsImage_t::SetImage(std::shared_ptr<const cg::Image_t> image) { mImage = std::move(image); }

int CoreGraphicsImage_t::Load(const std::wstring& path, unsigned int maxPixelSize) {
  if (path.empty()) BASE_THROW(InvalidImage_t, L"The URL passed in was NULL");
  // Sizes beyond any image's side load the picture whole, upright.
  const int size = static_cast<int>(std::min<unsigned int>(maxPixelSize, std::numeric_limits<int>::max()));
  // The member is assigned only after decoding has succeeded, so a failed load leaves the earlier
  // picture in place. The named-image attempt in the other overload relies on this when it falls
  // through.
  try {
    // The decoders give the drawing layer's own pixel form (premultiplied ARGB32).
    mImage = gdi_core_graphics_image::Shared(cg::LoadImageFile(base::string::ToUtf8(path), size));
  } catch (const cg::ImageError_t&) {
    BASE_THROW(InvalidImage_t, gdi_core_graphics_image::FileUrl(path));
  }
  return 0;
}

int CoreGraphicsImage_t::Load(const std::wstring& name, const std::wstring& type, const std::wstring& subdirectory,
                              unsigned int maxPixelSize) {
  using base::string::ToUtf8;
  const fnd::Bundle_t& bundle = fnd::Bundle_t::Main();
  // The application's named images: PNG pictures in the resources' "Images" folder.
  if (std::optional<std::string> named = bundle.PathForResource(ToUtf8(name), "png", "Images")) {
    try {
      // Named images are loaded with size 0, so maxPixelSize has no effect on them.
      Load(base::string::FromUtf8(*named), 0);
      mScale = 1.0f;
      return 0;
    } catch (const InvalidImage_t&) {
      // Not decodable here: look for the resource itself.
    }
  }
  std::wstring file = name;
  const size_t dot = file.rfind(L'.');
  // The last dot counts as the start of an extension only when no slash follows it, and the match
  // is case-sensitive. With type "png", "photo.png" becomes "photo", while "photo.PNG" and
  // "set.png/photo" stay as they are.
  if (!type.empty() && dot != std::wstring::npos && file.find(L'/', dot) == std::wstring::npos &&
      file.compare(dot + 1, std::wstring::npos, type) == 0) {
    file.erase(dot);
  }
  if (std::optional<std::string> path = bundle.PathForResource(ToUtf8(file), ToUtf8(type), ToUtf8(subdirectory))) {
    // A resource that is found but does not decode raises InvalidImage_t from here, with its file
    // URL as the message, and the scale keeps its old value.
    Load(base::string::FromUtf8(*path), maxPixelSize);
    mScale = 1.0f;
    return 0;
  }
  BASE_THROW(InvalidImage_t, subdirectory + L"/" + file + type);
}

int CoreGraphicsImage_t::Width() const {
  if (!mImage) return 0;
  // The fraction is cut off: 101 pixels at scale 2 give 50. The scale must be above zero for the
  // division and the cast to be meaningful.
  return static_cast<int>(static_cast<unsigned int>(static_cast<float>(mImage->Width()) / mScale));
}

int CoreGraphicsImage_t::Height() const {
  if (!mImage) return 0;
  return static_cast<int>(static_cast<unsigned int>(static_cast<float>(mImage->Height()) / mScale));
}

gdi::Size_t CoreGraphicsImage_t::Size() const { return gdi::Size_t(Width(), Height()); }

const cg::Image_t& CoreGraphicsImage_t::Image() const {
  // The reference points into the held picture, so it is good only until that picture is replaced
  // or cropped, unless the caller also keeps the shared pointer.
  return mImage ? *mImage : gdi_core_graphics_image::NoPixels();
}

void CoreGraphicsImage_t::Crop(const Rect_t& rect) {
  using gdi_core_graphics_image::Clamp;
  const cg::Image_t& image = Image();
  // Left and top round down, right and bottom round up, so a partly covered pixel is kept: edges
  // 1.2 and 3.5 give columns 1 to 3, three pixels wide.
  const int left = Clamp(std::floor(rect.GetLeft()), image.Width());
  const int top = Clamp(std::floor(rect.GetTop()), image.Height());
  const int right = Clamp(std::ceil(rect.GetRight()), image.Width());
  const int bottom = Clamp(std::ceil(rect.GetBottom()), image.Height());
  // This also catches an empty image, where each edge clamps to 0, and it keeps the sizes below
  // positive.
  if (right <= left || bottom <= top) {
    mImage.reset();
    return;
  }
  cg::Image_t cropped(right - left, bottom - top);
  for (int y = top; y < bottom; ++y) {
    // Adding left moves by whole pixels, while the length is in bytes, four to a pixel. The source
    // row belongs to the current picture, so mImage may be replaced only after the loop.
    std::memcpy(cropped.Row(y - top), image.Row(y) + left, static_cast<size_t>(right - left) * 4);
  }
  mImage = gdi_core_graphics_image::Shared(std::move(cropped));
}

void CoreGraphicsImage_t::ImageToPngStream(bin::ostream& out, bool withLength) const {
  ImageToStream(out, withLength, ImageType_t::png);
}

void CoreGraphicsImage_t::ImageToJpgStream(bin::ostream& out, bool withLength) const {
  ImageToStream(out, withLength, ImageType_t::jpeg);
}

void CoreGraphicsImage_t::ImageToStream(bin::ostream& out, bool withLength, ImageType_t type) const {
  using namespace gdi_core_graphics_image;
  std::vector<uint8_t> bytes;
  try {
    // The whole file is encoded in memory first. Its length is then known for the prefix, and a
    // failed encoding raises before anything reaches the stream.
    bytes = type == ImageType_t::png ? cg::EncodePNGWithResolution(Image(), gcDotsPerInch)
                                     : cg::EncodeJPEG(Image(), gcJpegQuality, gcDotsPerInch);
  } catch (const cg::ImageError_t& e) {
    BASE_THROW(RenderFailed_t, base::string::FromUtf8(e.what()));
  }
  // The prefix is a signed 32-bit count, so 2147483647 bytes is the most that can be written; the
  // limit holds without the prefix too.
  if (bytes.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
    BASE_THROW(base::except::OutOfRange_t, L"");
  }
  if (withLength) out << static_cast<int>(bytes.size());
  out.write(bytes.data(), bytes.size());
}

glo::AutoPtr<CoreGraphicsImage_t> JpegImageFromBytes(const uint8_t* bytes, size_t size) {
  try {
    return glo::AutoPtr<CoreGraphicsImage_t>(new CoreGraphicsImage_t(cg::DecodeJPEG(bytes, size)));
  } catch (const cg::ImageError_t&) {
    BASE_THROW(InvalidImage_t, L"");
  }
}

gdi::Size_t ImageDimensions(const std::wstring& path) {
  try {
    const cg::ImageDimensions_t size = cg::ImageDimensions(base::string::ToUtf8(path));
    return gdi::Size_t(size.width, size.height);
  } catch (const cg::ImageError_t&) {
    BASE_THROW(InvalidImage_t, gdi_core_graphics_image::FileUrl(path));
  }
}

glo::AutoPtr<CoreGraphicsImage_t> ImageFromStream(bin::istream& in, unsigned long size) {
  // Returns before touching the stream, so its position and state stay as they were. The size
  // comes from the caller here; no length prefix is read.
  if (size == 0) return glo::AutoPtr<CoreGraphicsImage_t>();
  std::vector<uint8_t> bytes;
  if (!gdi_core_graphics_image::ReadBytes(in, size, bytes)) return glo::AutoPtr<CoreGraphicsImage_t>();
  return JpegImageFromBytes(bytes.data(), bytes.size());
}

glo::AutoPtr<CoreGraphicsImage_t> LoadPngImage(const std::vector<uint8_t>& bytes) {
  try {
    return glo::AutoPtr<CoreGraphicsImage_t>(new CoreGraphicsImage_t(cg::DecodePNG(bytes.data(), bytes.size())));
  } catch (const cg::ImageError_t&) {
    return glo::AutoPtr<CoreGraphicsImage_t>();
  }
}

glo::AutoPtr<CoreGraphicsImage_t> LoadJpgImage(const std::vector<uint8_t>& bytes) {
  return JpegImageFromBytes(bytes.data(), bytes.size());
}

}  // namespace gdi
