#include "GDI_CoreGraphicsImage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "BASE_Utf.h"
#include "BIN_Stream.h"
#include "CG_ImageCodec.h"
#include "CG_ImageFile.h"
#include "GDI_Exception.h"
#include "GDI_Rect.h"

namespace gdi {

namespace gdi_core_graphics_image {

// JPEG quality 0.5 on the 0 to 1 scale of the image writers.
constexpr int gcJpegQuality = 50;
constexpr int gcDotsPerInch = 72;

// A pixel edge clamped into [0, limit].
int Clamp(double edge, int limit) {
  if (!(edge > 0)) return 0;  // also NaN
  if (edge >= limit) return limit;
  return static_cast<int>(edge);
}

}  // namespace gdi_core_graphics_image

CoreGraphicsImage_t::CoreGraphicsImage_t(const std::wstring& path, unsigned int maxPixelSize) {
  // Sizes beyond any image's side load the picture whole, upright.
  const int size = static_cast<int>(std::min<unsigned int>(maxPixelSize, std::numeric_limits<int>::max()));
  try {
    mImage = cg::LoadImageFile(base::string::ToUtf8(path), size);
  } catch (const cg::ImageError_t& e) {
    BASE_THROW(InvalidImage_t, path + L": " + base::string::FromUtf8(e.what()));
  }
}

void CoreGraphicsImage_t::Crop(const Rect_t& rect) {
  using gdi_core_graphics_image::Clamp;
  const int left = Clamp(std::floor(rect.GetLeft()), Width());
  const int top = Clamp(std::floor(rect.GetTop()), Height());
  const int right = Clamp(std::ceil(rect.GetRight()), Width());
  const int bottom = Clamp(std::ceil(rect.GetBottom()), Height());
  if (right <= left || bottom <= top) BASE_THROW(RenderFailed_t, L"The crop rectangle misses the image.");
  cg::Image_t cropped(right - left, bottom - top);
  for (int y = top; y < bottom; ++y) {
    std::memcpy(cropped.Row(y - top), mImage.Row(y) + left, static_cast<size_t>(right - left) * 4);
  }
  mImage = std::move(cropped);
}

void CoreGraphicsImage_t::ImageToJpgStream(bin::ostream& out, bool withLength) const {
  std::vector<uint8_t> bytes;
  try {
    bytes = cg::EncodeJPEG(mImage, gdi_core_graphics_image::gcJpegQuality, gdi_core_graphics_image::gcDotsPerInch);
  } catch (const cg::ImageError_t& e) {
    BASE_THROW(RenderFailed_t, base::string::FromUtf8(e.what()));
  }
  if (withLength) {
    if (bytes.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
      BASE_THROW(base::except::OutOfRange_t, L"The image is too large for its length field.");
    }
    out << static_cast<int32_t>(bytes.size());
  }
  out.write(bytes.data(), bytes.size());
}

CoreGraphicsImage_t ImageFromStream(bin::istream& in, unsigned long length) {
  // Read in pieces, so that a length beyond what the stream holds fails on reading
  // instead of allocating that much first.
  constexpr unsigned long gcPiece = 1ul << 16;
  std::vector<uint8_t> bytes;
  while (bytes.size() < length && in.good()) {
    const unsigned long piece = std::min(gcPiece, length - static_cast<unsigned long>(bytes.size()));
    const size_t start = bytes.size();
    bytes.resize(start + piece);
    in.BinInput(bytes.data() + start, piece);
  }
  if (!in.good()) BASE_THROW(InvalidImage_t, L"The image stream is shorter than its length.");
  try {
    return CoreGraphicsImage_t(cg::DecodeImage(bytes.data(), bytes.size()));
  } catch (const cg::ImageError_t& e) {
    BASE_THROW(InvalidImage_t, L"Image stream: " + base::string::FromUtf8(e.what()));
  }
}

}  // namespace gdi
