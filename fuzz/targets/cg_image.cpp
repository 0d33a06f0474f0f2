// Image files from outside (gauge pictures, photos): PNG and JPEG decoding into the
// drawing layer's pixel format. Decoding either succeeds with an image whose size is
// within the limits or refuses with an image error; a decoded image encodes as PNG and
// decodes back to the same size.
#include <cstddef>
#include <cstdint>

#include "CG_ImageCodec.h"
#include "TLX_FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  try {
    cg::Image_t image = cg::DecodeImage(data, size);
    tlx::fuzz::Check(!image.Empty(), "decoded image has pixels");
    tlx::fuzz::Check(image.Width() <= cg::Image_t::MaxDimension && image.Height() <= cg::Image_t::MaxDimension,
                     "decoded image within limits");
    if (static_cast<long>(image.Width()) * image.Height() <= 1 << 20) {
      const std::vector<uint8_t> png = cg::EncodePNG(image);
      cg::Image_t back = cg::DecodePNG(png.data(), png.size());
      tlx::fuzz::Check(back.Width() == image.Width() && back.Height() == image.Height(), "PNG round trip size");
    }
  } catch (const cg::ImageError_t&) {
  }
  return 0;
}
