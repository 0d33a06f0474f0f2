// The photo's GPS tags: what opening reads, what saving and exporting write, checked
// against photos tagged and read back by exiv2 and exiftool, and creation times checked
// against `date` under pinned time zones.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "GDB_Waypoint.h"
#include "GDB_WaypointId.h"
#include "GEO_Datum.h"
#include "GEO_Settings.h"
#include "TLX_TestFolder.h"
#include "XIF_Exception.h"
#include "XIF_Geotag.h"
#include "XIF_Image.h"
#include "XifTestPhotos.h"

namespace {

using xiftest::Exiv2Set;
using xiftest::At;
using xiftest::Degrees;
using xiftest::ExifToolN;
using xiftest::PinnedZone_t;
using xiftest::Tag;


class XifImageTest : public ::testing::Test {
 protected:
  tlx::test::TempFolder_t folder{"xif_image_"};
  std::wstring photo = folder.MakeFile("photo.jpg", xiftest::PlainJpeg());
};

TEST_F(XifImageTest, APhotoWithoutTagsGainsEveryGpsTagWhenSavedWithAPosition) {
  {
    xif::Image_t image(photo);
    EXPECT_EQ(image.FileName(), photo);
    EXPECT_FALSE(image.Position().IsKnown());
    EXPECT_FALSE(image.Altitude().IsKnown());
    EXPECT_EQ(image.Description(), L"");
    EXPECT_FALSE(image.TimeCreated().IsKnown());
    EXPECT_TRUE(image.IsValid());
    image.Position(At(-33.5, 151.25));
    image.Altitude(-12.345);
    image.Description(L"Plage \u00e0 Nice");
    image.SaveExifData();
  }
  // exiftool's numeric reading.
  EXPECT_EQ(ExifToolN(photo, "GPSVersionID"), "2 2 0 0");
  EXPECT_EQ(ExifToolN(photo, "GPSLatitude"), "-33.5");
  EXPECT_EQ(ExifToolN(photo, "GPSLongitude"), "151.25");
  EXPECT_EQ(ExifToolN(photo, "GPSLatitudeRef"), "S");
  EXPECT_EQ(ExifToolN(photo, "GPSLongitudeRef"), "E");
  EXPECT_EQ(ExifToolN(photo, "GPSAltitude"), "-12.34");
  EXPECT_EQ(ExifToolN(photo, "GPSMapDatum"), "WGS 84");
  EXPECT_EQ(ExifToolN(photo, "ImageDescription"), "Plage \xc3\xa0 Nice");
  // The modification date is the local time of the save, to the second.
  const std::string modified = ExifToolN(photo, "ModifyDate");
  std::tm fields{};
  ASSERT_NE(strptime(modified.c_str(), "%Y:%m:%d %H:%M:%S", &fields), nullptr) << modified;
  fields.tm_isdst = -1;
  EXPECT_LE(std::fabs(std::difftime(std::time(nullptr), std::mktime(&fields))), 60.0);
  // exiv2's raw reading: the types of the Exif standard and the exact rationals.
  const auto tags = xiftest::Exiv2Tags(photo);
  EXPECT_EQ(Tag(tags, "Exif.GPSInfo.GPSVersionID"), "Byte 4 2 2 0 0");
  EXPECT_EQ(Tag(tags, "Exif.GPSInfo.GPSLatitude"), "Rational 3 33/1 30/1 0/100");
  EXPECT_EQ(Tag(tags, "Exif.GPSInfo.GPSLongitude"), "Rational 3 151/1 15/1 0/100");
  EXPECT_EQ(Tag(tags, "Exif.GPSInfo.GPSAltitude"), "Rational 1 1234/100");
  EXPECT_EQ(Tag(tags, "Exif.GPSInfo.GPSAltitudeRef"), "Byte 1 1");
  // exiftool finds no tag of ours in a format the standard does not give it.
  const std::string warnings =
      tlx::test::SpawnOutput({"exiftool", "-validate", "-warning", "-a", xiftest::Utf8(photo)});
  EXPECT_EQ(warnings.find("format"), std::string::npos) << warnings;

  xif::Image_t again(photo);
  ASSERT_TRUE(again.Position().IsKnown());
  EXPECT_NEAR(Degrees(again.Position().Value().Lat()), -33.5, 1e-6);
  EXPECT_NEAR(Degrees(again.Position().Value().Lon()), 151.25, 1e-6);
  ASSERT_TRUE(again.Altitude().IsKnown());
  EXPECT_DOUBLE_EQ(again.Altitude().Value(), -12.34);
  EXPECT_EQ(again.Description(), L"Plage \u00e0 Nice");
}

TEST_F(XifImageTest, AFourByteVersionIsKeptAndAnyOtherIsWrittenAs2200) {
  struct Case_t {
    const char* stored;
    const char* saved;
  } const cases[] = {{"Byte 2 3 0 0", "2 3 0 0"}, {"Byte 2 3 0", "2 2 0 0"}, {"Byte 2 3 0 0 1", "2 2 0 0"}};
  for (const Case_t& c : cases) {
    const std::wstring path = folder.MakeFile("version.jpg", xiftest::PlainJpeg());
    Exiv2Set(path, {std::string("set Exif.GPSInfo.GPSVersionID ") + c.stored});
    {
      xif::Image_t image(path);
      image.Position(At(1, 2));
      image.SaveExifData();
    }
    EXPECT_EQ(ExifToolN(path, "GPSVersionID"), c.saved) << c.stored;
  }
}

TEST_F(XifImageTest, PositionNeedsAllFourKeysWithThreeEntriesEach) {
  // Latitude and its reference alone: no position.
  Exiv2Set(photo, {"set Exif.GPSInfo.GPSLatitudeRef s", "set Exif.GPSInfo.GPSLatitude Rational 48/1 51/1 2988/100"});
  EXPECT_FALSE(xif::Image_t(photo).Position().IsKnown());
  Exiv2Set(photo, {"set Exif.GPSInfo.GPSLongitudeRef W", "set Exif.GPSInfo.GPSLongitude Rational 2/1 30/0 36/10"});
  {
    xif::Image_t image(photo);
    ASSERT_TRUE(image.Position().IsKnown());
    // A lower-case "s" leaves the latitude north: 48 + 51/60 + 29.88/3600 = 48.8583.
    EXPECT_NEAR(Degrees(image.Position().Value().Lat()), 48.8583, 1e-6);
    // The minutes' zero denominator counts them as 0; "W" turns the sign.
    EXPECT_NEAR(Degrees(image.Position().Value().Lon()), -(2 + 3.6 / 3600), 1e-6);
  }
  Exiv2Set(photo, {"set Exif.GPSInfo.GPSLatitude Rational 48/1 51/1"});
  EXPECT_THROW(xif::Image_t{photo}, xif::InvalidExifData_t);
}

TEST_F(XifImageTest, PositionsOutsideTheGlobe) {
  // A longitude beyond 180 degrees gives no position; 180 itself is the meridian.
  Exiv2Set(photo, {"set Exif.GPSInfo.GPSLatitudeRef N", "set Exif.GPSInfo.GPSLatitude Rational 10/1 0/1 0/1",
                   "set Exif.GPSInfo.GPSLongitudeRef E", "set Exif.GPSInfo.GPSLongitude Rational 190/1 0/1 0/1"});
  EXPECT_FALSE(xif::Image_t(photo).Position().IsKnown());
  Exiv2Set(photo, {"set Exif.GPSInfo.GPSLongitude Rational 180/1 0/1 0/1"});
  {
    xif::Image_t image(photo);
    ASSERT_TRUE(image.Position().IsKnown());
    EXPECT_NEAR(std::fabs(Degrees(image.Position().Value().Lon())), 180.0, 1e-6);
  }
  // A latitude beyond a pole is refused by the position, with or without a longitude.
  Exiv2Set(photo, {"set Exif.GPSInfo.GPSLatitude Rational 4000000000/1 0/1 0/1"});
  EXPECT_THROW(xif::Image_t{photo}, base::except::OutOfRange_t);
  Exiv2Set(photo, {"set Exif.GPSInfo.GPSLongitude Rational 400/1 0/1 0/1"});
  EXPECT_THROW(xif::Image_t{photo}, base::except::OutOfRange_t);
}

TEST_F(XifImageTest, AltitudeIsReadInHundredthsAndWrittenBackAsRead) {
  // A zero denominator: no altitude.
  Exiv2Set(photo, {"set Exif.GPSInfo.GPSAltitudeRef Byte 0", "set Exif.GPSInfo.GPSAltitude Rational 5/0"});
  EXPECT_FALSE(xif::Image_t(photo).Altitude().IsKnown());
  // Reference 1 is below sea level; the reference alone gives nothing.
  Exiv2Set(photo, {"set Exif.GPSInfo.GPSAltitudeRef Byte 1", "set Exif.GPSInfo.GPSAltitude Rational 250/100"});
  EXPECT_DOUBLE_EQ(xif::Image_t(photo).Altitude().Value(), -2.5);
  Exiv2Set(photo, {"del Exif.GPSInfo.GPSAltitude"});
  EXPECT_FALSE(xif::Image_t(photo).Altitude().IsKnown());

  // n/100 reads as n hundredths and a save with a position writes n/100 again, also for
  // the values whose plain product n/100 x 100 falls just below n.
  std::vector<int> numerators{12345, 1};
  for (int n = 2; n < 400 && numerators.size() < 6; ++n) {
    if (static_cast<int>(n / 100.0 * 100) != n) numerators.push_back(n);
  }
  ASSERT_GE(numerators.size(), 4u);
  for (int n : numerators) {
    const std::string value = std::to_string(n) + "/100";
    Exiv2Set(photo, {"set Exif.GPSInfo.GPSAltitudeRef Byte 0", "set Exif.GPSInfo.GPSAltitude Rational " + value});
    {
      xif::Image_t image(photo);
      ASSERT_TRUE(image.Altitude().IsKnown());
      EXPECT_DOUBLE_EQ(image.Altitude().Value(), n / 100.0);
      image.Position(At(45, 7));
      image.SaveExifData();
    }
    EXPECT_EQ(Tag(xiftest::Exiv2Tags(photo), "Exif.GPSInfo.GPSAltitude"), "Rational 1 " + value);
  }
  // Any integer type is accepted for the reference, as older programs wrote an SLONG.
  Exiv2Set(photo, {"set Exif.GPSInfo.GPSAltitudeRef SLong 1", "set Exif.GPSInfo.GPSAltitude SRational 1234/100"});
  EXPECT_DOUBLE_EQ(xif::Image_t(photo).Altitude().Value(), -12.34);
}

TEST_F(XifImageTest, CreationTimeIsTheOriginalDateInTheComputersTimeZone) {
  for (const char* zone : {"Europe/Berlin", "UTC"}) {
    PinnedZone_t pinned(zone);
    const long expected = std::stol(tlx::test::SpawnOutput({"date", "-d", "2013-05-06 14:07:09", "+%s"}));
    for (const char* text : {"2013:05:06 14:07:09", "2013/05/06 14:07:09"}) {
      Exiv2Set(photo, {std::string("set Exif.Photo.DateTimeOriginal Ascii ") + text});
      const glo::Optional_t<glo::Time_t> created = xif::Image_t(photo).TimeCreated();
      ASSERT_TRUE(created.IsKnown()) << zone << " " << text;
      EXPECT_EQ(created.Value().Seconds(), expected) << zone << " " << text;
      EXPECT_EQ(xif::GetPhotoCreationTime(photo).Value().Seconds(), expected);
    }
  }
  PinnedZone_t utc("UTC");
  // Texts that give no creation time: all zero, the blank form, no space, 19 or 21
  // entries, before 1970, and fields that are no numbers.
  for (const char* text : {"0000:00:00 00:00:00", "    :  :     :  :  ", "2013:05:06T14:07:09", "2013:05:06 14:07:9",
                           "2013:05:06 14:07:09Z", "1969:12:31 23:59:59", "2013:ab:06 14:07:09", "2013:05:06 14::0709"}) {
    Exiv2Set(photo, {std::string("set Exif.Photo.DateTimeOriginal Ascii ") + text});
    EXPECT_FALSE(xif::Image_t(photo).TimeCreated().IsKnown()) << text;
  }
  // The image's own date is never read.
  Exiv2Set(photo, {"del Exif.Photo.DateTimeOriginal", "set Exif.Image.DateTime Ascii 2013:05:06 14:07:09"});
  EXPECT_FALSE(xif::Image_t(photo).TimeCreated().IsKnown());
  EXPECT_FALSE(xif::GetPhotoCreationTime(folder.PathOf("missing.jpg")).IsKnown());
}

TEST_F(XifImageTest, SavingWithoutAPositionRewritesTheTagsAsRead) {
  Exiv2Set(photo, {"set Exif.GPSInfo.GPSAltitudeRef Byte 0", "set Exif.GPSInfo.GPSAltitude Rational 5000/100",
                   "set Exif.Image.ImageDescription Ascii Old text"});
  {
    xif::Image_t image(photo);
    EXPECT_EQ(image.Description(), L"Old text");
    image.Altitude(100.0);
    image.Description(L"New text");
    image.SaveExifData();
  }
  EXPECT_EQ(ExifToolN(photo, "GPSAltitude"), "50");
  EXPECT_EQ(ExifToolN(photo, "ImageDescription"), "Old text");
  EXPECT_EQ(ExifToolN(photo, "GPSLatitude"), "");
  EXPECT_EQ(ExifToolN(photo, "ModifyDate"), "");
}

TEST_F(XifImageTest, APositionWritesTheChosenDatumsDisplayName) {
  Exiv2Set(photo, {"set Exif.GPSInfo.GPSMapDatum Ascii TOKYO"});
  {
    xif::Image_t image(photo);
    image.Position(At(35.6, 139.7));
    image.SaveExifData();
  }
  EXPECT_EQ(ExifToolN(photo, "GPSMapDatum"), "WGS 84");

  // A chosen datum without a display name: the position is stored all the same.
  geo::Settings_t& settings = geo::Settings();
  settings.Datum(static_cast<geo::Datums_t>(7));
  xif::Image_t image(photo);
  EXPECT_THROW(image.Position(At(1, 1)), geo::DatumNameNotFound_t);
  settings.Datum(geo::cDatumWGS84);
  ASSERT_TRUE(image.Position().IsKnown());
  EXPECT_NEAR(Degrees(image.Position().Value().Lat()), 1.0, 1e-6);
}

TEST_F(XifImageTest, ExportCopiesTheTagsWithoutTheOrientation) {
  Exiv2Set(photo, {"set Exif.Image.Orientation Short 6", "set Exif.Image.ImageDescription Ascii Source"});
  const std::wstring target = folder.MakeFile("target.jpg", xiftest::PlainJpeg());
  Exiv2Set(target, {"set Exif.Image.Artist Ascii Someone"});
  {
    xif::Image_t image(photo);
    image.Position(At(46.5, 9.25));
    image.SaveExifData();
    image.ExportExifData(target);
    EXPECT_THROW(image.ExportExifData(folder.PathOf("missing.jpg")), xif::UnknownImage_t);
  }
  EXPECT_EQ(ExifToolN(photo, "Orientation"), "6");
  EXPECT_EQ(ExifToolN(target, "Orientation"), "");
  EXPECT_EQ(ExifToolN(target, "Artist"), "");
  EXPECT_EQ(ExifToolN(target, "ImageDescription"), "Source");
  EXPECT_NEAR(std::stod(ExifToolN(target, "GPSLatitude")), 46.5, 1e-5);
  EXPECT_NEAR(std::stod(ExifToolN(target, "GPSLongitude")), 9.25, 1e-5);
}

TEST_F(XifImageTest, MissingOrUnknownFilesAreUnknownImages) {
  EXPECT_THROW(xif::Image_t{folder.PathOf("missing.jpg")}, xif::UnknownImage_t);
  const std::wstring text = folder.MakeTextFile("note.jpg", "not a picture at all");
  EXPECT_THROW(xif::Image_t{text}, xif::UnknownImage_t);
  // The family the callers catch.
  EXPECT_THROW(xif::Image_t{text}, glo::Exception_t);

  // A photo replaced behind the object's back is no longer valid.
  xif::Image_t image(photo);
  EXPECT_TRUE(image.IsValid());
  folder.MakeTextFile("photo.jpg", "not a picture any more");
  EXPECT_FALSE(image.IsValid());
  // The Exif library's failure to write is the tag library's error.
  image.Position(At(1, 2));
  EXPECT_THROW(image.SaveExifData(), xif::ExivError_t);
  EXPECT_THROW(xif::Image_t(folder.MakeFile("good.jpg", xiftest::PlainJpeg())).ExportExifData(text),
               xif::UnknownImage_t);
}

TEST_F(XifImageTest, APhotoWaypointNeedsAPosition) {
  EXPECT_DEATH((void)xif::Image_t(photo).CreateWaypoint(), "");
}

TEST_F(XifImageTest, APhotoWaypointIsNamedAfterTheFileWithItsExtension) {
  PinnedZone_t utc("UTC");
  const std::wstring beach = folder.MakeFile("beach.jpg", xiftest::PlainJpeg());
  Exiv2Set(beach, {"set Exif.GPSInfo.GPSLatitudeRef N", "set Exif.GPSInfo.GPSLatitude Rational 43/1 42/1 0/1",
                   "set Exif.GPSInfo.GPSLongitudeRef E", "set Exif.GPSInfo.GPSLongitude Rational 7/1 15/1 0/1",
                   "set Exif.GPSInfo.GPSAltitudeRef Byte 0", "set Exif.GPSInfo.GPSAltitude Rational 300/1",
                   "set Exif.Photo.DateTimeOriginal Ascii 2013:05:06 14:07:09",
                   "set Exif.Image.ImageDescription Ascii On the beach"});
  const std::string before = xiftest::Md5(beach);
  const auto [key, waypoint] = xif::Image_t(beach).CreateWaypoint();
  EXPECT_EQ(key.Name().Str(), L"beach.jpg");
  EXPECT_EQ(key.Type().Type(), 14);
  EXPECT_FALSE(key.Flag());
  EXPECT_EQ(waypoint.Symbol(), 48);
  EXPECT_EQ(waypoint.DisplayMode(), 3);
  EXPECT_EQ(waypoint.PhotoPath(), beach);
  EXPECT_NEAR(Degrees(waypoint.Position().Lat()), 43.7, 1e-6);
  // Neither altitude nor description is taken over.
  EXPECT_FALSE(waypoint.Elevation().IsKnown());
  EXPECT_EQ(waypoint.Description(), L"");
  EXPECT_EQ(waypoint.CreationTime().Value().Seconds(), glo::Time_t(2013, 5, 6, 14, 7, 9).Seconds());
  EXPECT_LE(std::labs(waypoint.ModificationTime().Value().Seconds() - glo::Time_t().Seconds()), 60);
  EXPECT_EQ(xiftest::Md5(beach), before);

  // Without a creation time the waypoint is created now.
  Exiv2Set(beach, {"del Exif.Photo.DateTimeOriginal"});
  const auto made = xif::Image_t(beach).CreateWaypoint();
  EXPECT_LE(std::labs(made.second.CreationTime().Value().Seconds() - glo::Time_t().Seconds()), 60);
}

}  // namespace
