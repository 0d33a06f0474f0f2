#include "CG_ImageDimensions.h"

#include <climits>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include <jpeglib.h>
#include <png.h>

#include "CG_ImageCodec.h"

namespace cg {

namespace cg_imagedimensions {

[[noreturn]] void Undecodable(const std::string& what) {
  throw ImageError_t(ImageError_t::Kind_t::undecodable, what);
}

// libjpeg reports fatal errors through error_exit, which jumps back to the reader.
struct JpegHeaderJob_t {
  jpeg_decompress_struct info;
  jpeg_error_mgr error;
  std::jmp_buf jump;
};

void JpegErrorExit(j_common_ptr info) {
  // The error manager is the first member after the decompressor in the job.
  auto* job = reinterpret_cast<JpegHeaderJob_t*>(info);
  std::longjmp(job->jump, 1);
}

void JpegOutputMessage(j_common_ptr) {}

ImageDimensions_t PngDimensions(const uint8_t* bytes, size_t size) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  const bool ok = png_image_begin_read_from_memory(&image, bytes, size) != 0;
  const ImageDimensions_t result{static_cast<double>(image.width), static_cast<double>(image.height)};
  png_image_free(&image);
  if (!ok) Undecodable("PNG header could not be read");
  return result;
}

ImageDimensions_t JpegDimensions(const uint8_t* bytes, size_t size) {
  // On the heap: after a jump back nothing the cleanup reads lives in a register.
  auto job = std::make_unique<JpegHeaderJob_t>();
  job->info.err = jpeg_std_error(&job->error);
  job->error.error_exit = JpegErrorExit;
  job->error.output_message = JpegOutputMessage;
  jpeg_create_decompress(&job->info);
  if (setjmp(job->jump)) {
    jpeg_destroy_decompress(&job->info);
    Undecodable("JPEG header could not be read");
  }
  jpeg_mem_src(&job->info, bytes, static_cast<unsigned long>(size));
  const int status = jpeg_read_header(&job->info, TRUE);
  const ImageDimensions_t result{static_cast<double>(job->info.image_width),
                                 static_cast<double>(job->info.image_height)};
  jpeg_destroy_decompress(&job->info);
  if (status != JPEG_HEADER_OK) Undecodable("JPEG data holds no image");
  return result;
}

uint32_t Little(const uint8_t* at, int bytes) {
  uint32_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = value << 8 | at[i];
  return value;
}

uint32_t Big(const uint8_t* at, int bytes) {
  uint32_t value = 0;
  for (int i = 0; i < bytes; ++i) value = value << 8 | at[i];
  return value;
}

// The file header (14 bytes) is followed by the information header, whose first four bytes
// give its length and so its form: the old 12-byte form holds the sides as 16-bit numbers,
// the later forms as signed 32-bit numbers, the height negative for a picture stored top
// row first.
ImageDimensions_t BmpDimensions(const uint8_t* bytes, size_t size) {
  if (size < 18) Undecodable("BMP header is cut short");
  const uint32_t infoSize = Little(bytes + 14, 4);
  if (size < 14 + static_cast<size_t>(infoSize)) Undecodable("BMP header is cut short");
  if (infoSize == 12) {
    return {static_cast<double>(Little(bytes + 18, 2)), static_cast<double>(Little(bytes + 20, 2))};
  }
  switch (infoSize) {
    case 40:
    case 52:
    case 56:
    case 64:
    case 108:
    case 124:
      break;
    default:
      Undecodable("BMP header of an unknown form");
  }
  const auto width = static_cast<int32_t>(Little(bytes + 18, 4));
  const auto height = static_cast<int32_t>(Little(bytes + 22, 4));
  if (height == INT32_MIN) Undecodable("BMP header states no height");
  return {static_cast<double>(width), static_cast<double>(height < 0 ? -height : height)};
}

// The sides are entries 256 (width) and 257 (height) of the first image directory, each a
// single SHORT (type 3) or LONG (type 4) in the entry's value field. A directory that does
// not lie whole in the data is damaged.
ImageDimensions_t TiffDimensions(const uint8_t* bytes, size_t size) {
  const bool big = bytes[0] == 'M';
  const auto read = [&](size_t at, int count) { return big ? Big(bytes + at, count) : Little(bytes + at, count); };
  if (size < 8) Undecodable("TIFF header is cut short");
  const size_t directory = read(4, 4);
  if (directory < 8 || directory > size - 2) Undecodable("TIFF directory lies outside the data");
  const size_t entries = read(directory, 2);
  if (entries * 12 > size - directory - 2) Undecodable("TIFF directory is cut short");
  ImageDimensions_t result;
  for (size_t i = 0; i < entries; ++i) {
    const size_t entry = directory + 2 + i * 12;
    const uint32_t tag = read(entry, 2);
    if (tag != 256 && tag != 257) continue;
    const uint32_t type = read(entry + 2, 2);
    if ((type != 3 && type != 4) || read(entry + 4, 4) != 1) Undecodable("TIFF picture size of an unknown form");
    const double side = type == 3 ? read(entry + 8, 2) : read(entry + 8, 4);
    (tag == 256 ? result.width : result.height) = side;
  }
  return result;
}

// An 18-byte header: an id length, a colour-map kind (0 none, 1 present), a picture kind
// (colour-mapped, true colour or grey, plain or run-length coded), the colour map's
// description, the origin, then width and height as 16-bit numbers.
ImageDimensions_t TgaDimensions(const uint8_t* bytes, size_t size) {
  if (bytes == nullptr || size < 18) Undecodable("TGA header is cut short");
  const uint8_t kind = bytes[2];
  const bool knownKind = kind == 1 || kind == 2 || kind == 3 || kind == 9 || kind == 10 || kind == 11;
  if (bytes[1] > 1 || !knownKind) Undecodable("Data is not a TGA image");
  return {static_cast<double>(Little(bytes + 12, 2)), static_cast<double>(Little(bytes + 14, 2))};
}

ImageDimensions_t Checked(const ImageDimensions_t& result) {
  if (result.width <= 0 || result.height <= 0) Undecodable("Image has no pixels");
  return result;
}

}  // namespace cg_imagedimensions

ImageDimensions_t ImageDimensions(const uint8_t* bytes, size_t size) {
  using namespace cg_imagedimensions;
  if (bytes != nullptr && LooksLikePNG(bytes, size)) return Checked(PngDimensions(bytes, size));
  if (bytes != nullptr && LooksLikeJPEG(bytes, size)) return Checked(JpegDimensions(bytes, size));
  if (LooksLikeBMP(bytes, size)) return Checked(BmpDimensions(bytes, size));
  if (LooksLikeTIFF(bytes, size)) return Checked(TiffDimensions(bytes, size));
  Undecodable("Data is not a PNG, JPEG, BMP or TIFF image");
}

ImageDimensions_t ImageDimensions(const std::string& utf8Path) {
  const std::vector<uint8_t> bytes = ReadFileBytes(utf8Path);
  if (IsTGAFile(utf8Path, bytes.data(), bytes.size())) {
    return cg_imagedimensions::Checked(cg_imagedimensions::TgaDimensions(bytes.data(), bytes.size()));
  }
  return ImageDimensions(bytes.data(), bytes.size());
}

}  // namespace cg
