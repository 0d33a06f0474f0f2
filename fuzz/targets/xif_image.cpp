// A photo from outside opened for its GPS tags: opening either reads the tags or refuses
// with an error (of the tag library's family, a latitude beyond a pole, or the Exif
// library's own reading error). A photo that opens has every value read (position,
// altitude, description, creation time, validity, its photo waypoint when it has a
// position), its tags exported into a plain JPEG, and a copy of it given a position, an
// altitude and a description and saved; the saved copy opens again or refuses the same
// way, never a crash, and a position read back lies between the poles. (The Exif library
// rewrites a damaged Exif block as it read it, so what a damaged photo shows afterwards is
// its own; the tests check the round trip on well-formed photos.)
#include <cstddef>
#include <cstdint>
#include <exception>
#include <filesystem>

#include "BASE_Utf.h"
#include "CG_Image.h"
#include "CG_ImageCodec.h"
#include "GDB_Waypoint.h"
#include "GDB_WaypointId.h"
#include "TLX_FuzzSupport.h"
#include "XIF_Image.h"

namespace xif_image_fuzz {

std::wstring Wide(const std::filesystem::path& path) { return base::string::FromUtf8(path.string()); }

const std::vector<uint8_t>& PlainJpeg() {
  static const std::vector<uint8_t> jpeg = [] {
    cg::Image_t image(8, 8);
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) image.Row(y)[x] = 0xff808080u;
    }
    return cg::EncodeJPEG(image, 80);
  }();
  return jpeg;
}

void CheckPosition(const xif::Image_t& image) {
  if (image.Position().IsKnown()) {
    tlx::fuzz::Check(geo::Position_t::IsValidLat(image.Position().Value().Lat()), "a latitude between the poles");
  }
}

}  // namespace xif_image_fuzz

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  namespace xf = xif_image_fuzz;
  if (size > (1 << 20)) return 0;
  tlx::fuzz::Scratch_t& scratch = tlx::fuzz::Scratch_t::Get();
  scratch.Clear();
  const auto path = scratch / "photo.jpg";
  const auto copy = scratch / "copy.jpg";
  const auto target = scratch / "target.jpg";
  tlx::fuzz::WriteFile(path, data, size);
  tlx::fuzz::WriteFile(copy, data, size);
  tlx::fuzz::WriteFile(target, xf::PlainJpeg().data(), xf::PlainJpeg().size());
  try {
    xif::Image_t image(xf::Wide(path));
    xf::CheckPosition(image);
    (void)image.Altitude();
    (void)image.Description();
    (void)image.TimeCreated();
    (void)image.IsValid();
    if (image.Position().IsKnown()) {
      const auto waypoint = image.CreateWaypoint();
      tlx::fuzz::Check(waypoint.second.CreationTime().IsKnown(), "a photo waypoint has a creation time");
    }
    try {
      image.ExportExifData(xf::Wide(target));
    } catch (const std::exception&) {
    }
  } catch (const std::exception&) {
    return 0;
  }
  try {
    xif::Image_t image(xf::Wide(copy));
    image.Position(geo::Position_t(-400000000, 1700000000));
    image.Altitude(-12.5);
    image.Description(L"Fuzz \u00e9t\u00e9");
    image.SaveExifData();
  } catch (const std::exception&) {
    return 0;
  }
  try {
    xif::Image_t again(xf::Wide(copy));
    xf::CheckPosition(again);
    (void)again.TimeCreated();
  } catch (const std::exception&) {
  }
  return 0;
}
