// Placing photos on tracks and photo waypoints: interpolation between timed trackpoints,
// the edges of the timed range, segment gaps and points without time; the photo's own
// position and altitude first; tagging in place, and photo waypoints in a database.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "BASE_Utf.h"
#include "GDB_Database.h"
#include "GDB_Track.h"
#include "GDB_Waypoint.h"
#include "GDB_WaypointId.h"
#include "TLX_TestFolder.h"
#include "XIF_Exception.h"
#include "XIF_Geotag.h"
#include "XIF_Image.h"
#include "XifTestPhotos.h"

namespace {

using xiftest::At;
using xiftest::Degrees;
using xiftest::ExifToolN;


// 10:00:00 UTC of a fixed day, plus seconds.
glo::Time_t At10(long seconds) { return glo::Time_t(glo::Time_t(2020, 6, 1, 10, 0, 0).Seconds() + seconds); }

struct Point_t {
  double latitude;
  glo::Optional_t<long> seconds;  // after 10:00:00
  glo::Optional_t<double> altitude;
  bool newSegment = false;
};

gdb::Track_t MakeTrack(const std::vector<Point_t>& points) {
  gdb::Track_t track;
  for (const Point_t& p : points) {
    gdb::Trackpoint_t point;
    point.Position = At(p.latitude, 20.0);
    if (p.seconds.IsKnown()) point.Time = At10(p.seconds.Value());
    point.Altitude = p.altitude;
    point.NewSegment = p.newSegment;
    track.push_back(point);
  }
  return track;
}

class XifGeotagTest : public ::testing::Test {
 protected:
  tlx::test::TempFolder_t folder{"xif_geotag_"};
  std::wstring bare = folder.MakeFile("bare.jpg", xiftest::PlainJpeg());
};

TEST_F(XifGeotagTest, TrackMatchInterpolatesBetweenTimedPoints) {
  xif::Image_t photo(bare);
  struct Case_t {
    const char* what;
    std::vector<Point_t> points;
    long at;
    glo::Optional_t<double> latitude;  // unset: no match
    glo::Optional_t<double> altitude;
  };
  const std::vector<Case_t> cases = {
      {"halfway", {{10, 0L, 100.0}, {11, 10L, 200.0}}, 5, 10.5, 150.0},
      {"second point without altitude", {{10, 0L, 100.0}, {11, 10L, {}}}, 5, 10.5, {}},
      {"first point's time", {{10, 0L, 100.0}, {11, 10L, 200.0}}, 0, 10.0, 100.0},
      {"last point's time", {{10, 0L, 100.0}, {11, 10L, 200.0}}, 10, 11.0, 200.0},
      {"a second before", {{10, 0L, 100.0}, {11, 10L, 200.0}}, -1, {}, {}},
      {"a second after", {{10, 0L, 100.0}, {11, 10L, 200.0}}, 11, {}, {}},
      {"inner point's time", {{10, 0L, {}}, {11, 10L, 7.0}, {12, 20L, {}}}, 10, 11.0, 7.0},
      {"gap between segments", {{10, 0L, 100.0}, {11, 10L, 200.0}, {13, 30L, 400.0, true}, {14, 40L, 500.0}}, 20, 12.0,
       300.0},
      // The untimed point spoils the pairs on both sides of it.
      {"between the neighbours of an untimed point", {{10, 0L, 1.0}, {11, 10L, 1.0}, {12, {}, 1.0}, {13, 30L, 1.0}},
       20, {}, {}},
      {"the timed point before an untimed one", {{10, 0L, 1.0}, {11, 10L, 1.0}, {12, {}, 1.0}, {13, 30L, 1.0}}, 10, {},
       {}},
      {"one point", {{10, 0L, 100.0}}, 0, {}, {}},
      {"no point", {}, 0, {}, {}},
  };
  for (const Case_t& c : cases) {
    const gdb::Track_t track = MakeTrack(c.points);
    const xif::MatchResult_t match = xif::TrackMatch(photo, track, At10(c.at));
    ASSERT_EQ(match.first.IsKnown(), c.latitude.IsKnown()) << c.what;
    if (c.latitude.IsKnown()) {
      EXPECT_NEAR(Degrees(match.first.Value().Lat()), c.latitude.Value(), 1e-6) << c.what;
      EXPECT_NEAR(Degrees(match.first.Value().Lon()), 20.0, 1e-6) << c.what;
    }
    ASSERT_EQ(match.second.IsKnown(), c.altitude.IsKnown()) << c.what;
    if (c.altitude.IsKnown()) {
      EXPECT_DOUBLE_EQ(match.second.Value(), c.altitude.Value()) << c.what;
    }
  }
}

// A track of several storage segments (100 points each) whose times run 1000, 1010, ...
// 2990 s over points 0 to 199 and then start again at 5 s: the match is still the first
// pair in track order, also across a storage-segment boundary, and an edited point counts
// at the next lookup.
TEST_F(XifGeotagTest, TrackMatchKeepsTrackOrderOnLongTracksWhoseTimesGoBack) {
  xif::Image_t photo(bare);
  std::vector<Point_t> points;
  for (int i = 0; i < 200; ++i) points.push_back({i * 0.01, 1000 + i * 10L, static_cast<double>(i)});
  for (int i = 0; i < 150; ++i) points.push_back({50 + i * 0.01, 5 + i * 10L, 1000.0 + i});
  gdb::Track_t track = MakeTrack(points);
  ASSERT_GE(track.Segments().size(), 3u);
  struct Case_t {
    long at;
    glo::Optional_t<double> latitude;  // unset: no match
  };
  const Case_t cases[] = {
      {1015, 0.015},   // pair (1, 2), though the second run covers 1015 s too
      {1995, 0.995},   // pair (99, 100), across the first storage-segment boundary
      {1497, 0.497},   //
      {2990, 1.99},    // point 199 itself, paired with the point at 5 s after it
      {2995, {}},      // (199, 200) goes back in time
      {15, 50.01},     // only the second run reaches back to 15 s
      {500, 50.495},   //
      {3000, {}},      //
  };
  for (const Case_t& c : cases) {
    const xif::MatchResult_t match = xif::TrackMatch(photo, track, At10(c.at));
    ASSERT_EQ(match.first.IsKnown(), c.latitude.IsKnown()) << c.at;
    if (c.latitude.IsKnown()) {
      EXPECT_NEAR(Degrees(match.first.Value().Lat()), c.latitude.Value(), 1e-6) << c.at;
    }
  }
  // Point 1 moved to 1012 s: the next lookup sees it.
  auto point = std::next(track.begin());
  gdb::Trackpoint_t moved = *point;
  moved.Time = At10(1012);
  track.update(point, moved);
  EXPECT_NEAR(Degrees(xif::TrackMatch(photo, track, At10(1015)).first.Value().Lat()), 0.01 + 0.01 * 3 / 8, 1e-6);
  // Point 3 moved to 4000 s: a time past every other point now matches pair (2, 3).
  point = std::next(track.begin(), 3);
  moved = *point;
  moved.Time = At10(4000);
  track.update(point, moved);
  const xif::MatchResult_t late = xif::TrackMatch(photo, track, At10(3500));
  ASSERT_TRUE(late.first.IsKnown());
  EXPECT_NEAR(Degrees(late.first.Value().Lat()), 0.02 + 0.01 * 2480 / 2980, 1e-6);
}

TEST_F(XifGeotagTest, TheLookupTimeIsTheGivenOneElseThePhotosOwn) {
  const gdb::Track_t track = MakeTrack({{10, 0L, 100.0}, {11, 10L, 200.0}});
  {
    xif::Image_t photo(bare);
    EXPECT_FALSE(xif::TrackMatch(photo, track, {}).first.IsKnown());
  }
  // The photo's clock read in the computer's zone: pin it to UTC for the track's times.
  xiftest::PinnedZone_t utc("UTC");
  xiftest::Exiv2Set(bare, {"set Exif.Photo.DateTimeOriginal Ascii 2020:06:01 10:00:02"});
  xif::Image_t photo(bare);
  const xif::MatchResult_t own = xif::TrackMatch(photo, track, {});
  const xif::MatchResult_t given = xif::TrackMatch(photo, track, At10(8));
  EXPECT_DOUBLE_EQ(own.second.Value(), 120.0);
  EXPECT_DOUBLE_EQ(given.second.Value(), 180.0);
}

TEST_F(XifGeotagTest, GetPhotoPositionFillsOnlyWhatThePhotoLacks) {
  const gdb::Track_t track = MakeTrack({{10, 0L, 100.0}, {11, 10L, 200.0}});
  {
    xif::Image_t photo(bare);
    const xif::MatchResult_t result = xif::GetPhotoPosition(photo, track, At10(5));
    EXPECT_NEAR(Degrees(result.first.Value().Lat()), 10.5, 1e-6);
    EXPECT_DOUBLE_EQ(result.second.Value(), 150.0);
  }
  // Own position, no altitude: the track's altitude.
  xiftest::Exiv2Set(bare, {"set Exif.GPSInfo.GPSLatitudeRef S", "set Exif.GPSInfo.GPSLatitude Rational 40/1 0/1 0/1",
                           "set Exif.GPSInfo.GPSLongitudeRef W", "set Exif.GPSInfo.GPSLongitude Rational 3/1 0/1 0/1"});
  {
    xif::Image_t photo(bare);
    const xif::MatchResult_t result = xif::GetPhotoPosition(photo, track, At10(5));
    EXPECT_NEAR(Degrees(result.first.Value().Lat()), -40.0, 1e-6);
    EXPECT_NEAR(Degrees(result.first.Value().Lon()), -3.0, 1e-6);
    EXPECT_DOUBLE_EQ(result.second.Value(), 150.0);
    // Outside the track: the own position alone.
    const xif::MatchResult_t outside = xif::GetPhotoPosition(photo, track, At10(50));
    EXPECT_TRUE(outside.first.IsKnown());
    EXPECT_FALSE(outside.second.IsKnown());
  }
  // Own position and altitude: the track is not consulted.
  xiftest::Exiv2Set(bare, {"set Exif.GPSInfo.GPSAltitudeRef Byte 0", "set Exif.GPSInfo.GPSAltitude Rational 7/1"});
  xif::Image_t photo(bare);
  const xif::MatchResult_t result = xif::GetPhotoPosition(photo, track, At10(5));
  EXPECT_NEAR(Degrees(result.first.Value().Lat()), -40.0, 1e-6);
  EXPECT_DOUBLE_EQ(result.second.Value(), 7.0);
}

TEST_F(XifGeotagTest, UpdatePhotoExifDataTagsThePhotoOrLeavesTheFileAsItWas) {
  xiftest::Exiv2Set(bare, {"set Exif.GPSInfo.GPSAltitudeRef Byte 0", "set Exif.GPSInfo.GPSAltitude Rational 12345/100",
                           "set Exif.Image.ImageDescription Ascii Kept"});
  // No altitude and no description given: the photo's own are written back unchanged.
  EXPECT_TRUE(xif::UpdatePhotoExifData(At(47.25, 8.5), {}, L"", bare));
  EXPECT_NEAR(std::stod(ExifToolN(bare, "GPSLatitude")), 47.25, 1e-5);
  EXPECT_EQ(ExifToolN(bare, "GPSAltitude"), "123.45");
  EXPECT_EQ(ExifToolN(bare, "ImageDescription"), "Kept");

  gdb::Waypoint_t waypoint(At(-1.5, -2.5));
  waypoint.Elevation(-4.0);
  waypoint.Description(L"Lake");
  EXPECT_TRUE(xif::UpdatePhotoExifData(waypoint, bare));
  EXPECT_NEAR(std::stod(ExifToolN(bare, "GPSLongitude")), -2.5, 1e-5);
  EXPECT_EQ(ExifToolN(bare, "GPSAltitude"), "-4");
  EXPECT_EQ(ExifToolN(bare, "ImageDescription"), "Lake");

  EXPECT_FALSE(xif::UpdatePhotoExifData(At(1, 1), 5.0, L"x", folder.PathOf("missing.jpg")));
  const std::wstring text = folder.MakeTextFile("text.jpg", "no picture in here");
  const std::string before = xiftest::Md5(text);
  EXPECT_FALSE(xif::UpdatePhotoExifData(At(1, 1), 5.0, L"x", text));
  EXPECT_EQ(xiftest::Md5(text), before);
}

// The names in a folder.
std::vector<std::string> Names(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A file-size limit for this process while the object lives, standing in for a full disk
// (the tests run as root, whom no folder permission stops): a write past it fails.
class FileSizeLimit_t {
 public:
  explicit FileSizeLimit_t(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &mOld);
    mOldSignal = signal(SIGXFSZ, SIG_IGN);
    rlimit limit = mOld;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit_t() {
    setrlimit(RLIMIT_FSIZE, &mOld);
    signal(SIGXFSZ, mOldSignal);
  }

 private:
  rlimit mOld{};
  sighandler_t mOldSignal = SIG_DFL;
};

TEST_F(XifGeotagTest, AWriteThatFailsHalfWayLeavesThePhotoByteForByteAsItWas) {
  xiftest::Exiv2Set(bare, {"set Exif.Image.ImageDescription Ascii Before"});
  const auto before = folder.ReadFile("bare.jpg");
  ASSERT_GT(before.size(), 200u);
  const std::wstring target = folder.MakeFile("target.jpg", xiftest::PlainJpeg());
  {
    const FileSizeLimit_t full(before.size() / 2);
    EXPECT_FALSE(xif::UpdatePhotoExifData(At(47.25, 8.5), 500.0, L"After", bare));
    xif::Image_t photo(bare);
    photo.Position(At(1, 2));
    EXPECT_THROW(photo.SaveExifData(), xif::ExivError_t);
    EXPECT_THROW(photo.ExportExifData(target), xif::ExivError_t);
  }
  EXPECT_EQ(folder.ReadFile("bare.jpg"), before);
  EXPECT_EQ(folder.ReadFile("target.jpg"), xiftest::PlainJpeg());
  // No temporary file stays behind.
  EXPECT_EQ(Names(folder.Path()), (std::vector<std::string>{"bare.jpg", "target.jpg"}));
  // Without the limit the same call succeeds.
  EXPECT_TRUE(xif::UpdatePhotoExifData(At(47.25, 8.5), 500.0, L"After", bare));
  EXPECT_EQ(ExifToolN(bare, "ImageDescription"), "After");
}

TEST_F(XifGeotagTest, APhotoIsTaggedUnderANonAsciiNameAndKeepsItsPermissionsAndLinks) {
  const std::wstring photo = folder.MakeFile("Fotos \xc3\x9c/Stra\xc3\x9f" "e am Flu\xc3\x9f.jpg", xiftest::PlainJpeg());
  const std::filesystem::path file = folder.Path() / "Fotos \xc3\x9c" / "Stra\xc3\x9f" "e am Flu\xc3\x9f.jpg";
  std::filesystem::permissions(file, std::filesystem::perms(0640));
  EXPECT_TRUE(xif::UpdatePhotoExifData(At(47.25, 8.5), 500.0, L"Br\u00fccke", photo));
  EXPECT_NEAR(std::stod(ExifToolN(photo, "GPSLatitude")), 47.25, 1e-5);
  EXPECT_EQ(ExifToolN(photo, "ImageDescription"), "Br\xc3\xbc" "cke");
  EXPECT_EQ(static_cast<unsigned>(std::filesystem::status(file).permissions()), 0640u);

  // Tagged through a link, the photo it names is replaced and the link stays a link.
  const std::filesystem::path link = folder.Path() / "Fotos \xc3\x9c" / "Verkn\xc3\xbcpfung.jpg";
  std::filesystem::create_symlink(file.filename(), link);
  EXPECT_TRUE(xif::UpdatePhotoExifData(At(-3.5, 8.5), {}, L"", base::string::FromUtf8(link.string())));
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_NEAR(std::stod(ExifToolN(photo, "GPSLatitude")), -3.5, 1e-5);
  EXPECT_EQ(static_cast<unsigned>(std::filesystem::status(file).permissions()), 0640u);
  EXPECT_EQ(Names(file.parent_path()), (std::vector<std::string>{"Stra\xc3\x9f" "e am Flu\xc3\x9f.jpg", "Verkn\xc3\xbcpfung.jpg"}));
}

TEST_F(XifGeotagTest, CreateGeotaggedPhotoInsertsAPhotoWaypointUnderAUniqueName) {
  xiftest::PinnedZone_t utc("UTC");
  gdb::Database_t database(gdb::Name_t(L"Photos"), 20);
  const std::wstring beach = folder.MakeFile("beach.jpg", xiftest::PlainJpeg());
  xiftest::Exiv2Set(beach, {"set Exif.Photo.DateTimeOriginal Ascii 2020:06:01 10:00:00"});

  const gdb::WaypointId_t key = xif::CreateGeotaggedPhoto(At(43.5, 7.25), 12.0, L"Sea  ", beach, database);
  EXPECT_EQ(key.Name().Str(), L"beach");
  EXPECT_EQ(key.Type().Type(), 14);
  const auto found = database.wpt_find(key);
  ASSERT_NE(found, database.wpt_end());
  const gdb::Waypoint_t& waypoint = found->second;
  EXPECT_EQ(waypoint.Symbol(), 48);
  EXPECT_EQ(waypoint.DisplayMode(), 3);
  EXPECT_EQ(waypoint.PhotoPath(), beach);
  EXPECT_EQ(waypoint.Description(), L"Sea");
  EXPECT_DOUBLE_EQ(waypoint.Elevation().Value(), 12.0);
  EXPECT_EQ(waypoint.CreationTime().Value().Seconds(), At10(0).Seconds());
  // The photo is tagged in place.
  EXPECT_NEAR(std::stod(ExifToolN(beach, "GPSLatitude")), 43.5, 1e-5);
  EXPECT_EQ(ExifToolN(beach, "GPSAltitude"), "12");
  EXPECT_EQ(xif::Image_t(beach).Description(), L"Sea  ");

  // The same name again: made unique by the database.
  const gdb::WaypointId_t second = xif::CreateGeotaggedPhoto(At(43.5, 7.25), {}, L"", beach, database);
  EXPECT_NE(second.Name().Str(), L"beach");
  EXPECT_NE(database.wpt_find(second), database.wpt_end());

  // A photo that cannot be opened: inserted all the same, created now.
  const std::wstring broken = folder.MakeTextFile("broken.jpg", "not a photo");
  const gdb::WaypointId_t third = xif::CreateGeotaggedPhoto(At(1, 1), {}, L"", broken, database);
  EXPECT_EQ(third.Name().Str(), L"broken");
  const auto inserted = database.wpt_find(third);
  ASSERT_NE(inserted, database.wpt_end());
  EXPECT_LE(std::labs(inserted->second.CreationTime().Value().Seconds() - glo::Time_t().Seconds()), 60);
}

}  // namespace
