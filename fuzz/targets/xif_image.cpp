// A photo from outside opened for its GPS tags: opening either reads the tags or refuses
// with an error (of the tag library's family, a latitude beyond a pole, or the Exif
// library's own reading error); a photo that opens takes a position and an altitude and
// saves them, and the saved file opens again or refuses the same way, never a crash. (The
// Exif library rewrites a damaged Exif block as it read it, so what a damaged photo shows
// afterwards is its own; the tests check the round trip on well-formed photos.)
#include <cstddef>
#include <cstdint>
#include <exception>

#include "BASE_Utf.h"
#include "TLX_FuzzSupport.h"
#include "XIF_Image.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  if (size > (1 << 20)) return 0;
  tlx::fuzz::Scratch_t& scratch = tlx::fuzz::Scratch_t::Get();
  scratch.Clear();
  const auto path = scratch / "photo.jpg";
  tlx::fuzz::WriteFile(path, data, size);
  const std::wstring wide = base::string::FromUtf8(path.string());
  try {
    xif::Image_t image(wide);
    image.Position(geo::Position_t(-400000000, 1700000000));
    image.Altitude(-12.5);
    image.SaveExifData();
  } catch (const std::exception&) {
    return 0;
  }
  try {
    xif::Image_t again(wide);
    if (again.Position().IsKnown()) {
      tlx::fuzz::Check(geo::Position_t::IsValidLat(again.Position().Value().Lat()), "a latitude between the poles");
    }
  } catch (const std::exception&) {
  }
  return 0;
}
