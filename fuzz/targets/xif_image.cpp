// A photo from outside opened for its GPS tags: opening either reads the tags or refuses
// with an error of the tag library's family; a photo that opens takes a position and an
// altitude, saves them, and opens again with that position (to the hundredth of an arc
// second the tags hold).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <exception>

#include "BASE_Exception.h"
#include "BASE_Utf.h"
#include "TLX_FuzzSupport.h"
#include "XIF_Exception.h"
#include "XIF_Image.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  if (size > (1 << 20)) return 0;
  tlx::fuzz::Scratch_t& scratch = tlx::fuzz::Scratch_t::Get();
  scratch.Clear();
  const auto path = scratch / "photo.jpg";
  tlx::fuzz::WriteFile(path, data, size);
  const std::wstring wide = base::string::FromUtf8(path.string());
  geo::Position_t position(-400000000, 1700000000);
  try {
    xif::Image_t image(wide);
    image.Position(position);
    image.Altitude(-12.5);
    image.SaveExifData();
  } catch (const glo::Exception_t&) {
    return 0;
  } catch (const base::except::Exception_t&) {
    return 0;  // a latitude beyond a pole in the photo's own tags
  } catch (const std::exception&) {
    return 0;  // the Exif library's own reading errors pass through
  }
  try {
    xif::Image_t again(wide);
    tlx::fuzz::Check(again.Position().IsKnown(), "a saved position reads back");
    const double semicirclesPerHundredthSecond = 2147483648.0 / 180.0 / 360000.0;
    tlx::fuzz::Check(std::fabs(double(again.Position().Value().Lat()) - position.Lat()) <= 2 * semicirclesPerHundredthSecond + 2,
                     "latitude reads back");
    tlx::fuzz::Check(again.Altitude().IsKnown() && again.Altitude().Value() == -12.0, "altitude reads back");
  } catch (const std::exception&) {
    tlx::fuzz::Check(false, "a saved photo opens again");
  }
  return 0;
}
