// Seeds of the photo-tag reader: JPEGs of the drawing layer's encoder, bare, tagged by the
// tag library itself (a position north-east and one south-west with an altitude below sea
// level), and tagged with the raw forms the photo-tag tests write with exiv2 (a kept GPS
// version, altitudes in hundredths with either reference type, a zero denominator, the
// original date in both forms, a foreign datum, an orientation, a two-entry latitude).
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#include "BASE_Utf.h"
#include "CG_Image.h"
#include "CG_ImageCodec.h"
#include "FUZZ_Seeds.h"
#include "TLX_FuzzSupport.h"
#include "XIF_Image.h"

namespace tlx::fuzz {

namespace seeds_xif {

SeedBytes_t ReadBack(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return SeedBytes_t((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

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
    image.Description(L"Seed \u00e9t\u00e9");
    image.SaveExifData();
  }
  return ReadBack(path);
}

Exiv2::URationalValue Dms(std::initializer_list<Exiv2::URational> parts) {
  Exiv2::URationalValue value;
  value.value_.assign(parts.begin(), parts.end());
  return value;
}

// Tags written with Exiv2 alone, as another program would have written them.
SeedBytes_t Raw(const SeedBytes_t& jpeg, const std::function<void(Exiv2::ExifData&)>& edit) {
  const auto path = Scratch_t::Get() / "raw.jpg";
  WriteFile(path, jpeg.data(), jpeg.size());
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(path.string());
#pragma GCC diagnostic pop
  image->readMetadata();
  Exiv2::ExifData exif = image->exifData();
  edit(exif);
  image->setExifData(exif);
  image->writeMetadata();
  return ReadBack(path);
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
  seeds.emplace_back("raw_forms.jpg", seeds_xif::Raw(jpeg, [](Exiv2::ExifData& exif) {
    exif["Exif.GPSInfo.GPSVersionID"] = Exiv2::DataValue(std::vector<Exiv2::byte>{2, 3, 0, 0}.data(), 4);
    exif["Exif.GPSInfo.GPSLatitudeRef"] = "s";
    exif["Exif.GPSInfo.GPSLatitude"] = seeds_xif::Dms({{48, 1}, {51, 1}, {2988, 100}});
    exif["Exif.GPSInfo.GPSLongitudeRef"] = "W";
    exif["Exif.GPSInfo.GPSLongitude"] = seeds_xif::Dms({{2, 1}, {30, 0}, {36, 10}});
    exif["Exif.GPSInfo.GPSAltitudeRef"] = Exiv2::byte(0);
    exif["Exif.GPSInfo.GPSAltitude"] = Exiv2::URational(12345, 100);
    exif["Exif.GPSInfo.GPSMapDatum"] = "TOKYO";
    exif["Exif.Photo.DateTimeOriginal"] = "2013:05:06 14:07:09";
    exif["Exif.Image.ImageDescription"] = "Old text";
    exif["Exif.Image.Orientation"] = static_cast<uint16_t>(6);
  }));
  seeds.emplace_back("older_types.jpg", seeds_xif::Raw(jpeg, [](Exiv2::ExifData& exif) {
    Exiv2::DataValue version(Exiv2::undefined);
    const Exiv2::byte bytes[3] = {2, 3, 0};
    version.read(bytes, 3, Exiv2::invalidByteOrder);
    exif["Exif.GPSInfo.GPSVersionID"] = version;
    exif["Exif.GPSInfo.GPSAltitudeRef"] = static_cast<int32_t>(1);
    exif["Exif.GPSInfo.GPSAltitude"] = Exiv2::Rational(1234, 100);
    exif["Exif.Photo.DateTimeOriginal"] = "2013/05/06 14:07:09";
  }));
  seeds.emplace_back("short_latitude.jpg", seeds_xif::Raw(jpeg, [](Exiv2::ExifData& exif) {
    exif["Exif.GPSInfo.GPSLatitudeRef"] = "N";
    exif["Exif.GPSInfo.GPSLatitude"] = seeds_xif::Dms({{48, 1}, {51, 1}});
    exif["Exif.GPSInfo.GPSLongitudeRef"] = "E";
    exif["Exif.GPSInfo.GPSLongitude"] = seeds_xif::Dms({{190, 1}, {0, 1}, {0, 1}});
    exif["Exif.GPSInfo.GPSAltitudeRef"] = Exiv2::byte(0);
    exif["Exif.GPSInfo.GPSAltitude"] = Exiv2::URational(5, 0);
    exif["Exif.Photo.DateTimeOriginal"] = "    :  :     :  :  ";
  }));
  return seeds;
}

}  // namespace tlx::fuzz
