#include "CG_ImageCodec.h"

#include <algorithm>
#include <bit>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <jpeglib.h>
#include <png.h>

namespace cg {

namespace cg_imagecodec {

constexpr bool kLittleEndian = std::endian::native == std::endian::little;

[[noreturn]] void Undecodable(const std::string& what) {
  throw ImageError_t(ImageError_t::Kind_t::undecodable, what);
}

uint8_t Premultiply(uint8_t channel, uint8_t alpha) {
  // Rounded channel * alpha / 255.
  const unsigned t = unsigned(channel) * alpha + 128;
  return static_cast<uint8_t>((t + (t >> 8)) >> 8);
}

// Rows as libpng or libjpeg hand them (B, G, R, A bytes on little-endian, A, R, G, B on
// big-endian: the byte order of the native 0xAARRGGBB word) become premultiplied.
void PremultiplyRows(Image_t& image) {
  for (int y = 0; y < image.Height(); ++y) {
    uint32_t* row = image.Row(y);
    for (int x = 0; x < image.Width(); ++x) {
      Pixel_t p = UnpackPixel(row[x]);
      if (p.a == 255) continue;
      p.r = Premultiply(p.r, p.a);
      p.g = Premultiply(p.g, p.a);
      p.b = Premultiply(p.b, p.a);
      row[x] = PackPixel(p);
    }
  }
}

void CheckDimensions(unsigned long width, unsigned long height) {
  if (width == 0 || height == 0) Undecodable("Image has no pixels");
  if (width > static_cast<unsigned long>(Image_t::MaxDimension) ||
      height > static_cast<unsigned long>(Image_t::MaxDimension)) {
    Undecodable("Image is too large");
  }
  if (static_cast<long long>(width) * static_cast<long long>(height) > MaxDecodedPixels) {
    Undecodable("Image is too large");
  }
}

struct PngImage_t {
  png_image image;
  PngImage_t() {
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
  }
  ~PngImage_t() { png_image_free(&image); }
};

// libjpeg reports fatal errors through error_exit; it jumps back to the decoder.
struct JpegErrorManager_t {
  jpeg_error_mgr base;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void JpegErrorExit(j_common_ptr info) {
  auto* manager = reinterpret_cast<JpegErrorManager_t*>(info->err);
  (*info->err->format_message)(info, manager->message);
  std::longjmp(manager->jump, 1);
}

void JpegOutputMessage(j_common_ptr) {}

// Everything the JPEG decoder touches after setjmp lives here, on the heap, so that a
// jump back leaves nothing in registers that the cleanup reads.
struct JpegJob_t {
  jpeg_decompress_struct info;
  JpegErrorManager_t error;
  Image_t image;
  std::vector<JSAMPROW> rows;
};

// The same for the encoder; the output buffer is libjpeg's and is freed by the caller.
struct JpegEncodeJob_t {
  jpeg_compress_struct info;
  JpegErrorManager_t error;
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
};

}  // namespace cg_imagecodec


std::vector<uint8_t> ReadFileBytes(const std::string& utf8Path) {
  // Pictures come from outside (gauge folders, photos, overlays): a named pipe or a device
  // where a picture is expected is refused at once instead of blocking or reading for ever.
  // The descriptor is opened without blocking and checked before anything is read.
  const int fd = ::open(utf8Path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) throw ImageError_t(ImageError_t::Kind_t::unreadable, "Image file could not be opened");
  std::unique_ptr<FILE, int (*)(FILE*)> file(::fdopen(fd, "rb"), &std::fclose);
  struct stat status {};
  if (!file || ::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    if (!file) ::close(fd);
    throw ImageError_t(ImageError_t::Kind_t::unreadable, "Image file could not be opened");
  }
  std::vector<uint8_t> bytes;
  uint8_t buffer[65536];
  for (;;) {
    const size_t n = std::fread(buffer, 1, sizeof buffer, file.get());
    bytes.insert(bytes.end(), buffer, buffer + n);
    if (n < sizeof buffer) break;
  }
  if (std::ferror(file.get())) {
    throw ImageError_t(ImageError_t::Kind_t::unreadable, "Image file could not be read");
  }
  return bytes;
}

bool LooksLikePNG(const uint8_t* bytes, size_t size) {
  static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  return size >= 8 && std::memcmp(bytes, signature, 8) == 0;
}

bool LooksLikeJPEG(const uint8_t* bytes, size_t size) {
  return size >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

Image_t DecodePNG(const uint8_t* bytes, size_t size) {
  if (bytes == nullptr || !LooksLikePNG(bytes, size)) cg_imagecodec::Undecodable("Data is not a PNG image");
  cg_imagecodec::PngImage_t png;
  if (!png_image_begin_read_from_memory(&png.image, bytes, size)) cg_imagecodec::Undecodable(png.image.message);
  cg_imagecodec::CheckDimensions(png.image.width, png.image.height);
  // A file of 16 bits a channel that says nothing of its encoding is sRGB like one of 8:
  // read as linear light it would come out lighter (a half grey as 186 instead of 128).
  png.image.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
  png.image.format = cg_imagecodec::kLittleEndian ? PNG_FORMAT_BGRA : PNG_FORMAT_ARGB;
  Image_t image(static_cast<int>(png.image.width), static_cast<int>(png.image.height));
  if (!png_image_finish_read(&png.image, nullptr, image.Data(), image.Stride(), nullptr)) {
    cg_imagecodec::Undecodable(png.image.message);
  }
  cg_imagecodec::PremultiplyRows(image);
  return image;
}

Image_t DecodeJPEG(const uint8_t* bytes, size_t size, int longerSideAtLeast) {
  if (bytes == nullptr || !LooksLikeJPEG(bytes, size)) cg_imagecodec::Undecodable("Data is not a JPEG image");
  auto job = std::make_unique<cg_imagecodec::JpegJob_t>();
  job->info.err = jpeg_std_error(&job->error.base);
  job->error.base.error_exit = cg_imagecodec::JpegErrorExit;
  job->error.base.output_message = cg_imagecodec::JpegOutputMessage;
  job->error.message[0] = '\0';
  jpeg_create_decompress(&job->info);
  if (setjmp(job->error.jump)) {
    jpeg_destroy_decompress(&job->info);
    cg_imagecodec::Undecodable(std::string("JPEG data could not be decoded: ") + job->error.message);
  }
  jpeg_mem_src(&job->info, bytes, static_cast<unsigned long>(size));
  jpeg_read_header(&job->info, TRUE);
  // A progressive (or otherwise multi-scan) JPEG is decoded from coefficients of the whole
  // stored picture, whatever the scale of the output: a header of a few bytes would make a
  // reduced decode hold gigabytes. Its stored size is bounded as an output size is.
  if (jpeg_has_multiple_scans(&job->info) &&
      static_cast<long long>(job->info.image_width) * job->info.image_height > MaxDecodedPixels) {
    jpeg_destroy_decompress(&job->info);
    cg_imagecodec::Undecodable("JPEG image size is not supported");
  }
  if (longerSideAtLeast > 0) {
    // The smallest of libjpeg's eighths (1/8 to 7/8) whose longer side still reaches the
    // wanted size: the caller's final scale then starts from as few pixels as possible.
    const unsigned long long longer = std::max(job->info.image_width, job->info.image_height);
    for (unsigned numerator = 1; numerator < 8; ++numerator) {
      // libjpeg rounds a reduced side up.
      if ((longer * numerator + 7) / 8 >= static_cast<unsigned long long>(longerSideAtLeast)) {
        job->info.scale_num = numerator;
        job->info.scale_denom = 8;
        break;
      }
    }
  }
  job->info.out_color_space = cg_imagecodec::kLittleEndian ? JCS_EXT_BGRA : JCS_EXT_ARGB;
  jpeg_start_decompress(&job->info);
  if (job->info.output_width == 0 || job->info.output_height == 0 ||
      job->info.output_width > static_cast<unsigned>(Image_t::MaxDimension) ||
      job->info.output_height > static_cast<unsigned>(Image_t::MaxDimension) ||
      static_cast<long long>(job->info.output_width) * job->info.output_height > MaxDecodedPixels ||
      job->info.output_components != 4) {
    jpeg_destroy_decompress(&job->info);
    cg_imagecodec::Undecodable("JPEG image size is not supported");
  }
  job->image = Image_t(static_cast<int>(job->info.output_width), static_cast<int>(job->info.output_height));
  job->rows.resize(job->info.output_height);
  for (int y = 0; y < job->image.Height(); ++y) job->rows[y] = reinterpret_cast<JSAMPROW>(job->image.Row(y));
  while (job->info.output_scanline < job->info.output_height) {
    jpeg_read_scanlines(&job->info, job->rows.data() + job->info.output_scanline,
                        job->info.output_height - job->info.output_scanline);
  }
  jpeg_finish_decompress(&job->info);
  jpeg_destroy_decompress(&job->info);
  // JPEG has no alpha: the extended colour spaces fill it with 255.
  return std::move(job->image);
}

Image_t DecodeImage(const uint8_t* bytes, size_t size, int longerSideAtLeast) {
  if (bytes != nullptr && LooksLikePNG(bytes, size)) return DecodePNG(bytes, size);
  if (bytes != nullptr && LooksLikeJPEG(bytes, size)) return DecodeJPEG(bytes, size, longerSideAtLeast);
  if (LooksLikeBMP(bytes, size)) return DecodeBMP(bytes, size);
  if (LooksLikeTIFF(bytes, size)) return DecodeTIFF(bytes, size);
  cg_imagecodec::Undecodable("Data is not a PNG, JPEG, BMP or TIFF image");
}

std::vector<uint8_t> EncodePNG(const Image_t& image) {
  if (image.Empty()) cg_imagecodec::Undecodable("An empty image cannot be written as PNG");
  // PNG stores straight (not premultiplied) alpha.
  Image_t straight(image.Width(), image.Height());
  for (int y = 0; y < image.Height(); ++y) {
    const uint32_t* in = image.Row(y);
    uint32_t* out = straight.Row(y);
    for (int x = 0; x < image.Width(); ++x) {
      Pixel_t p = UnpackPixel(in[x]);
      if (p.a != 0 && p.a != 255) {
        p.r = static_cast<uint8_t>(std::min(255u, (unsigned(p.r) * 255 + p.a / 2) / p.a));
        p.g = static_cast<uint8_t>(std::min(255u, (unsigned(p.g) * 255 + p.a / 2) / p.a));
        p.b = static_cast<uint8_t>(std::min(255u, (unsigned(p.b) * 255 + p.a / 2) / p.a));
      } else if (p.a == 0) {
        p = Pixel_t{};
      }
      out[x] = PackPixel(p);
    }
  }
  cg_imagecodec::PngImage_t png;
  png.image.width = static_cast<png_uint_32>(image.Width());
  png.image.height = static_cast<png_uint_32>(image.Height());
  png.image.format = cg_imagecodec::kLittleEndian ? PNG_FORMAT_BGRA : PNG_FORMAT_ARGB;
  // One pass into a buffer of the largest size a PNG of this image can take (the pixels
  // stored uncompressed plus the chunks), instead of a first pass that only measures.
  png_alloc_size_t length = PNG_IMAGE_PNG_SIZE_MAX(png.image);
  std::vector<uint8_t> out(length);
  if (!png_image_write_to_memory(&png.image, out.data(), &length, 0, straight.Data(), straight.Stride(),
                                 nullptr)) {
    cg_imagecodec::Undecodable(png.image.message);
  }
  out.resize(length);
  out.shrink_to_fit();
  return out;
}

std::vector<uint8_t> EncodeJPEG(const Image_t& image, int quality, int dotsPerInch) {
  if (image.Empty()) cg_imagecodec::Undecodable("An empty image cannot be written as JPEG");
  auto job = std::make_unique<cg_imagecodec::JpegEncodeJob_t>();
  job->info.err = jpeg_std_error(&job->error.base);
  job->error.base.error_exit = cg_imagecodec::JpegErrorExit;
  job->error.base.output_message = cg_imagecodec::JpegOutputMessage;
  job->error.message[0] = '\0';
  jpeg_create_compress(&job->info);
  if (setjmp(job->error.jump)) {
    jpeg_destroy_compress(&job->info);
    std::free(job->buffer);
    cg_imagecodec::Undecodable(std::string("JPEG data could not be written: ") + job->error.message);
  }
  jpeg_mem_dest(&job->info, &job->buffer, &job->size);
  job->info.image_width = static_cast<JDIMENSION>(image.Width());
  job->info.image_height = static_cast<JDIMENSION>(image.Height());
  // The native 0xAARRGGBB words read as B, G, R, X (little-endian) or X, R, G, B bytes.
  job->info.input_components = 4;
  job->info.in_color_space = cg_imagecodec::kLittleEndian ? JCS_EXT_BGRX : JCS_EXT_XRGB;
  jpeg_set_defaults(&job->info);
  jpeg_set_quality(&job->info, std::clamp(quality, 1, 100), TRUE);
  job->info.write_JFIF_header = TRUE;
  job->info.density_unit = 1;  // dots per inch
  const int density = std::clamp(dotsPerInch, 1, 65535);
  job->info.X_density = static_cast<UINT16>(density);
  job->info.Y_density = static_cast<UINT16>(density);
  jpeg_start_compress(&job->info, TRUE);
  while (job->info.next_scanline < job->info.image_height) {
    JSAMPROW row[1] = {const_cast<JSAMPROW>(
        reinterpret_cast<const unsigned char*>(image.Row(static_cast<int>(job->info.next_scanline))))};
    jpeg_write_scanlines(&job->info, row, 1);
  }
  jpeg_finish_compress(&job->info);
  jpeg_destroy_compress(&job->info);
  std::vector<uint8_t> out(job->buffer, job->buffer + job->size);
  std::free(job->buffer);
  return out;
}

}  // namespace cg
