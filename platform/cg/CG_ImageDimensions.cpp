#include "CG_ImageDimensions.h"

#include <csetjmp>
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

}  // namespace cg_imagedimensions

ImageDimensions_t ImageDimensions(const uint8_t* bytes, size_t size) {
  using namespace cg_imagedimensions;
  ImageDimensions_t result;
  if (bytes != nullptr && LooksLikePNG(bytes, size)) {
    result = PngDimensions(bytes, size);
  } else if (bytes != nullptr && LooksLikeJPEG(bytes, size)) {
    result = JpegDimensions(bytes, size);
  } else {
    Undecodable("Data is neither a PNG nor a JPEG image");
  }
  if (result.width <= 0 || result.height <= 0) Undecodable("Image has no pixels");
  return result;
}

ImageDimensions_t ImageDimensions(const std::string& utf8Path) {
  const std::vector<uint8_t> bytes = ReadFileBytes(utf8Path);
  return ImageDimensions(bytes.data(), bytes.size());
}

}  // namespace cg
