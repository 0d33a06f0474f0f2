// Bytes from outside as the drawing layer's image streams: the length-prefixed form
// (a signed length, then a PNG or JPEG file) through the stream constructor, and the
// bare JPEG form through ImageFromStream. A read either gives an image with a good stream
// or leaves the image empty with the stream bad; a read image writes back as the
// length-prefixed PNG stream and reads again at the same size.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "BIN_StringStream.h"
#include "GDI_CoreGraphicsImage.h"
#include "GDI_Exception.h"
#include "TLX_FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  const std::vector<uint8_t> bytes(data, data + size);
  {
    bin::stringstream in(bytes);
    const gdi::CoreGraphicsImage_t image(in);
    tlx::fuzz::Check(image.IsEmpty() != in.good(), "an image with a good stream, or none with a bad one");
    if (!image.IsEmpty() && static_cast<long>(image.Width()) * image.Height() <= 1 << 20) {
      bin::stringstream out;
      image.ImageToPngStream(out, true);
      bin::stringstream again(out.Buffer());
      const gdi::CoreGraphicsImage_t back(again);
      tlx::fuzz::Check(again.good() && back.Size() == image.Size(), "the PNG stream reads back at its size");
    }
  }
  {
    bin::stringstream in(bytes);
    try {
      const glo::AutoPtr<gdi::CoreGraphicsImage_t> image = gdi::ImageFromStream(in, static_cast<unsigned long>(size));
      tlx::fuzz::Check(size != 0 || image.get() == nullptr, "nothing read for no bytes");
      tlx::fuzz::Check(image.get() == nullptr || !image->IsEmpty(), "a decoded JPEG has pixels");
    } catch (const gdi::InvalidImage_t&) {
    }
  }
  return 0;
}
