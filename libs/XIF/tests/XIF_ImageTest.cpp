// The photo's GPS tags: what opening reads, what saving writes, checked against the file's
// tags as Exiv2 reads them on its own.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#include "BASE_Utf.h"
#include "CG_Image.h"
#include "CG_ImageCodec.h"
#include "TLX_TestFolder.h"
#include "XIF_Exception.h"
#include "XIF_Image.h"

namespace {

constexpr double cSemicirclesPerDegree = 2147483648.0 / 180.0;

std::vector<uint8_t> PlainJpeg() {
  cg::Image_t image(16, 8);
  for (int y = 0; y < image.Height(); ++y) {
    for (int x = 0; x < image.Width(); ++x) image.Row(y)[x] = 0xff336699u;
  }
  return cg::EncodeJPEG(image, 90);
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
Exiv2::ExifData ReadExif(const std::wstring& path) {
  Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(base::string::ToUtf8(path));
  image->readMetadata();
  return image->exifData();
}

// Writes tags into the file with Exiv2 alone, as another program would have.
void WriteExif(const std::wstring& path, const std::function<void(Exiv2::ExifData&)>& edit) {
  Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(base::string::ToUtf8(path));
  image->readMetadata();
  Exiv2::ExifData exif = image->exifData();
  edit(exif);
  image->setExifData(exif);
  image->writeMetadata();
}
#pragma GCC diagnostic pop

std::string Text(const Exiv2::ExifData& exif, const char* key) {
  auto entry = exif.findKey(Exiv2::ExifKey(key));
  return entry == exif.end() ? std::string("<none>") : entry->toString();
}

class XifImageTest : public ::testing::Test {
 protected:
  tlx::test::TempFolder_t folder{"xif_image_"};
  std::wstring photo = folder.MakeFile("photo.jpg", PlainJpeg());
};

TEST_F(XifImageTest, APhotoWithoutTagsGetsPositionAltitudeVersionAndDatumOnSave) {
  {
    xif::Image_t image(photo);
    EXPECT_EQ(image.FileName(), photo);
    EXPECT_FALSE(image.Position().IsKnown());
    EXPECT_FALSE(image.Altitude().IsKnown());
    geo::Position_t position;
    position.LatDegrees(-33.5);
    position.LonDegrees(151.25);
    image.Position(position);
    image.Altitude(-12.345);
    image.SaveExifData();
  }
  const Exiv2::ExifData exif = ReadExif(photo);
  EXPECT_EQ(Text(exif, "Exif.GPSInfo.GPSVersionID"), "2 2 0 0");
  EXPECT_EQ(Text(exif, "Exif.GPSInfo.GPSLatitudeRef"), "S");
  EXPECT_EQ(Text(exif, "Exif.GPSInfo.GPSLatitude"), "33/1 30/1 0/100");
  EXPECT_EQ(Text(exif, "Exif.GPSInfo.GPSLongitudeRef"), "E");
  EXPECT_EQ(Text(exif, "Exif.GPSInfo.GPSLongitude"), "151/1 15/1 0/100");
  // 12.345 m below sea level: hundredths truncated, reference 1.
  EXPECT_EQ(Text(exif, "Exif.GPSInfo.GPSAltitude"), "1234/100");
  EXPECT_EQ(Text(exif, "Exif.GPSInfo.GPSAltitudeRef"), "1");
  EXPECT_EQ(Text(exif, "Exif.GPSInfo.GPSMapDatum"), "WGS-84");
  EXPECT_NE(Text(exif, "Exif.Image.DateTime"), "<none>");

  // Read back through the library: within a hundredth of an arc second.
  xif::Image_t again(photo);
  ASSERT_TRUE(again.Position().IsKnown());
  EXPECT_NEAR(again.Position().Value().Lat() / cSemicirclesPerDegree, -33.5, 1e-5);
  EXPECT_NEAR(again.Position().Value().Lon() / cSemicirclesPerDegree, 151.25, 1e-5);
  ASSERT_TRUE(again.Altitude().IsKnown());
  EXPECT_EQ(again.Altitude().Value(), -12.0);  // whole metres
}

TEST_F(XifImageTest, ReadsAltitudeInWholeMetresAndKeepsAFourByteVersion) {
  WriteExif(photo, [](Exiv2::ExifData& exif) {
    exif["Exif.GPSInfo.GPSVersionID"] = Exiv2::DataValue(std::vector<Exiv2::byte>{2, 3, 0, 0}.data(), 4);
    exif["Exif.GPSInfo.GPSAltitudeRef"] = Exiv2::byte(0);
    exif["Exif.GPSInfo.GPSAltitude"] = Exiv2::URational(12345, 100);
  });
  xif::Image_t image(photo);
  ASSERT_TRUE(image.Altitude().IsKnown());
  EXPECT_EQ(image.Altitude().Value(), 123.0);
  geo::Position_t position;
  position.LatDegrees(12.5);
  position.LonDegrees(-0.5);
  image.Position(position);
  image.SaveExifData();
  const Exiv2::ExifData exif = ReadExif(photo);
  EXPECT_EQ(Text(exif, "Exif.GPSInfo.GPSVersionID"), "2 3 0 0");
  EXPECT_EQ(Text(exif, "Exif.GPSInfo.GPSAltitude"), "12300/100");
  EXPECT_EQ(Text(exif, "Exif.GPSInfo.GPSLatitude"), "12/1 30/1 0/100");
  EXPECT_EQ(Text(exif, "Exif.GPSInfo.GPSLatitudeRef"), "N");
  EXPECT_EQ(Text(exif, "Exif.GPSInfo.GPSLongitudeRef"), "W");
}

TEST_F(XifImageTest, PositionNeedsAllFourKeysAndThreeEntriesEach) {
  // Latitude without longitude: no position; a zero denominator counts as zero.
  WriteExif(photo, [](Exiv2::ExifData& exif) {
    exif["Exif.GPSInfo.GPSLatitudeRef"] = "s";
    Exiv2::URationalValue latitude;
    latitude.value_ = {{48, 1}, {51, 0}, {2988, 100}};
    exif["Exif.GPSInfo.GPSLatitude"] = latitude;
  });
  EXPECT_FALSE(xif::Image_t(photo).Position().IsKnown());
  WriteExif(photo, [](Exiv2::ExifData& exif) {
    exif["Exif.GPSInfo.GPSLongitudeRef"] = "W";
    Exiv2::URationalValue longitude;
    longitude.value_ = {{2, 1}, {0, 1}, {0, 1}};
    exif["Exif.GPSInfo.GPSLongitude"] = longitude;
  });
  {
    xif::Image_t image(photo);
    ASSERT_TRUE(image.Position().IsKnown());
    // A lower-case "s" leaves the latitude north.
    EXPECT_NEAR(image.Position().Value().Lat() / cSemicirclesPerDegree, 48 + 29.88 / 3600, 1e-6);
    EXPECT_NEAR(image.Position().Value().Lon() / cSemicirclesPerDegree, -2.0, 1e-6);
  }
  WriteExif(photo, [](Exiv2::ExifData& exif) {
    Exiv2::URationalValue latitude;
    latitude.value_ = {{48, 1}, {51, 1}};
    exif["Exif.GPSInfo.GPSLatitude"] = latitude;
  });
  EXPECT_THROW(xif::Image_t{photo}, xif::InvalidExifData_t);
}

TEST_F(XifImageTest, OutOfRangeTagsAreRefusedOrWrapped) {
  // A longitude of 190 degrees E is 170 degrees W; a latitude of 100 degrees is refused.
  WriteExif(photo, [](Exiv2::ExifData& exif) {
    exif["Exif.GPSInfo.GPSLatitudeRef"] = "N";
    exif["Exif.GPSInfo.GPSLongitudeRef"] = "E";
    Exiv2::URationalValue latitude;
    latitude.value_ = {{10, 1}, {0, 1}, {0, 1}};
    exif["Exif.GPSInfo.GPSLatitude"] = latitude;
    Exiv2::URationalValue longitude;
    longitude.value_ = {{190, 1}, {0, 1}, {0, 1}};
    exif["Exif.GPSInfo.GPSLongitude"] = longitude;
    exif["Exif.GPSInfo.GPSAltitudeRef"] = Exiv2::byte(1);
    exif["Exif.GPSInfo.GPSAltitude"] = Exiv2::URational(4000000000u, 1);
  });
  {
    xif::Image_t image(photo);
    ASSERT_TRUE(image.Position().IsKnown());
    EXPECT_NEAR(image.Position().Value().Lon() / cSemicirclesPerDegree, -170.0, 1e-6);
    ASSERT_TRUE(image.Altitude().IsKnown());
  }
  WriteExif(photo, [](Exiv2::ExifData& exif) {
    Exiv2::URationalValue latitude;
    latitude.value_ = {{4000000000u, 1}, {0, 1}, {0, 1}};
    exif["Exif.GPSInfo.GPSLatitude"] = latitude;
  });
  EXPECT_THROW(xif::Image_t{photo}, base::except::OutOfRange_t);
}

TEST_F(XifImageTest, SavingWithoutPositionWritesNoGpsTags) {
  {
    xif::Image_t image(photo);
    image.Altitude(100.0);
    image.SaveExifData();
  }
  const Exiv2::ExifData exif = ReadExif(photo);
  EXPECT_EQ(Text(exif, "Exif.GPSInfo.GPSAltitude"), "<none>");
  EXPECT_EQ(Text(exif, "Exif.GPSInfo.GPSLatitude"), "<none>");
}

TEST_F(XifImageTest, MissingOrUnknownFilesAreUnknownImages) {
  EXPECT_THROW(xif::Image_t{folder.PathOf("missing.jpg")}, xif::UnknownImage_t);
  const std::wstring text = folder.MakeTextFile("note.jpg", "not a picture at all");
  EXPECT_THROW(xif::Image_t{text}, xif::UnknownImage_t);
  // The family the frame capture catches.
  EXPECT_THROW(xif::Image_t{text}, glo::Exception_t);
}

}  // namespace
