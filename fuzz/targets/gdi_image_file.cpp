// Bytes from outside as an image file opened by path (gauge pictures, photos, resource
// pictures), with a maximum size chosen by the first byte (0: the picture as stored).
// The bytes are opened under a plain name and under a name ending in ".tga". Opening either
// raises InvalidImage_t or gives an image whose longer side keeps within the maximum; the
// size read from the file's header alone matches the whole picture.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "BASE_Utf.h"
#include "GDI_CoreGraphicsImage.h"
#include "GDI_Exception.h"
#include "TLX_FuzzSupport.h"

namespace gdi_image_file_fuzz {

void Open(const std::string& path, unsigned int maxPixelSize) {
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
}

}  // namespace gdi_image_file_fuzz

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  if (size < 1) return 0;
  const unsigned int maxPixelSize = data[0] < 128 ? 0u : static_cast<unsigned int>(data[0] - 127) * 4;
  tlx::fuzz::Scratch_t const& scratch = tlx::fuzz::Scratch_t::Get();
  // Under a plain name the bytes are told by their signatures; under a name ending in
  // ".tga" bytes without one are read as TGA.
  for (const char* name : {"picture", "picture.tga"}) {
    const std::string path = (scratch / name).string();
    tlx::fuzz::WriteFile(path, data + 1, size - 1);
    gdi_image_file_fuzz::Open(path, maxPixelSize);
  }
  return 0;
}
