#include "CG_ImageFile.h"

#include <zlib.h>

#include <cmath>

#include "CG_Image.h"
#include "CG_ImageCodec.h"
#include "CG_ImageOrientation.h"
#include "CG_ImageScaling.h"

namespace cg {

namespace cg_image_file {

constexpr double gcMetresPerInch = 0.0254;
// The signature and the IHDR chunk (length, type, 13 bytes, CRC) every PNG starts with.
constexpr size_t gcEndOfHeaderChunk = 8 + 4 + 4 + 13 + 4;

void PutBigEndian32(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

// A pHYs chunk: the same count of pixels a metre across and down, unit metre.
std::vector<uint8_t> ResolutionChunk(uint32_t pixelsPerMetre) {
  std::vector<uint8_t> chunk;
  PutBigEndian32(chunk, 9);
  for (char c : {'p', 'H', 'Y', 's'}) chunk.push_back(static_cast<uint8_t>(c));
  PutBigEndian32(chunk, pixelsPerMetre);
  PutBigEndian32(chunk, pixelsPerMetre);
  chunk.push_back(1);
  // The CRC covers the type and the data.
  const uLong crc = crc32(crc32(0L, Z_NULL, 0), chunk.data() + 4, static_cast<uInt>(chunk.size() - 4));
  PutBigEndian32(chunk, static_cast<uint32_t>(crc));
  return chunk;
}

// The picture of a file's bytes: by its signature, or as TGA, which has none, when the
// file's name says so.
Image_t DecodeFileBytes(const std::string& path, const std::vector<uint8_t>& bytes, int longerSideAtLeast) {
  if (IsTGAFile(path, bytes.data(), bytes.size())) return DecodeTGA(bytes.data(), bytes.size());
  return DecodeImage(bytes.data(), bytes.size(), longerSideAtLeast);
}

}  // namespace cg_image_file

Image_t LoadImageFile(const std::string& utf8Path, int maxPixelSize) {
  const std::vector<uint8_t> bytes = ReadFileBytes(utf8Path);
  if (maxPixelSize <= 0) return cg_image_file::DecodeFileBytes(utf8Path, bytes, 0);
  // Shrinking first, then turning, touches the fewest pixels; the longer side is the same
  // either way.
  const Image_t decoded = cg_image_file::DecodeFileBytes(utf8Path, bytes, maxPixelSize);
  return Oriented(ScaledToFit(decoded, maxPixelSize), ImageOrientation(bytes.data(), bytes.size()));
}

std::vector<uint8_t> EncodePNGWithResolution(const Image_t& image, double dotsPerInch) {
  std::vector<uint8_t> png = EncodePNG(image);
  const double perMetre = std::round(dotsPerInch / cg_image_file::gcMetresPerInch);
  if (!(perMetre >= 1 && perMetre <= 0x7FFFFFFF) || png.size() < cg_image_file::gcEndOfHeaderChunk) return png;
  const std::vector<uint8_t> chunk = cg_image_file::ResolutionChunk(static_cast<uint32_t>(perMetre));
  png.insert(png.begin() + static_cast<long>(cg_image_file::gcEndOfHeaderChunk), chunk.begin(), chunk.end());
  return png;
}

}  // namespace cg
