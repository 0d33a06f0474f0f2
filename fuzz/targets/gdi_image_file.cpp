// Bytes from outside as an image file opened by path (gauge pictures, photos, resource
// pictures), with a maximum size chosen by the first byte (0: the picture as stored).
// Opening either raises InvalidImage_t or gives an image whose longer side keeps within
// the maximum; the size read from the file's header alone matches the whole picture.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "BASE_Utf.h"
#include "GDI_CoreGraphicsImage.h"
#include "GDI_Exception.h"
#include "TLX_FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  if (size < 1) return 0;
  const unsigned int maxPixelSize = data[0] < 128 ? 0u : static_cast<unsigned int>(data[0] - 127) * 4;
  tlx::fuzz::Scratch_t const& scratch = tlx::fuzz::Scratch_t::Get();
  const std::string path = (scratch / "picture").string();
  tlx::fuzz::WriteFile(path, data + 1, size - 1);
  const std::wstring wide = base::string::FromUtf8(path);
  try {
    const gdi::CoreGraphicsImage_t image(wide, maxPixelSize);
    tlx::fuzz::Check(!image.IsEmpty(), "an opened picture has pixels");
    if (maxPixelSize > 0) {
      tlx::fuzz::Check(static_cast<unsigned int>(std::max(image.Width(), image.Height())) <= maxPixelSize,
                       "the longer side keeps within the maximum");
    } else {
      const gdi::Size_t header = gdi::ImageDimensions(wide);
      tlx::fuzz::Check(header == image.Size(), "the header states the picture's size");
    }
  } catch (const gdi::InvalidImage_t&) {
  }
  return 0;
}
