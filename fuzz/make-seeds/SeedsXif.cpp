// Seeds of the photo-tag reader: JPEGs of the drawing layer's encoder, bare and with GPS
// tags written by the tag library itself (a position north-east and one south-west with an
// altitude below sea level).
#include <filesystem>
#include <fstream>
#include <iterator>

#include "BASE_Utf.h"
#include "CG_Image.h"
#include "CG_ImageCodec.h"
#include "FUZZ_Seeds.h"
#include "TLX_FuzzSupport.h"
#include "XIF_Image.h"

namespace tlx::fuzz {

namespace seeds_xif {

SeedBytes_t Tagged(const SeedBytes_t& jpeg, double lat, double lon, double altitude) {
  const auto path = Scratch_t::Get() / "seed.jpg";
  WriteFile(path, jpeg.data(), jpeg.size());
  {
    xif::Image_t image(base::string::FromUtf8(path.string()));
    geo::Position_t position;
    position.LatDegrees(lat);
    position.LonDegrees(lon);
    image.Position(position);
    image.Altitude(altitude);
    image.SaveExifData();
  }
  std::ifstream in(path, std::ios::binary);
  return SeedBytes_t((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace seeds_xif

Seeds_t XifImageSeeds() {
  cg::Image_t image(8, 8);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) image.Row(y)[x] = 0xff000000u | static_cast<uint32_t>(x * 30) << 8 | y * 30;
  }
  const SeedBytes_t jpeg = cg::EncodeJPEG(image, 90);
  Seeds_t seeds;
  seeds.emplace_back("bare.jpg", jpeg);
  seeds.emplace_back("north_east.jpg", seeds_xif::Tagged(jpeg, 47.5, 8.25, 420.0));
  seeds.emplace_back("south_west.jpg", seeds_xif::Tagged(jpeg, -33.9, -70.6, -3.5));
  return seeds;
}

}  // namespace tlx::fuzz
