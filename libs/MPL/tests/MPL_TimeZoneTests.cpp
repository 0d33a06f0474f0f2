// The time-zone lookup without a usable time-zone map: the computer's zone answers (checked
// against Python's zoneinfo and `date` under the same TZ), opening failures are logged once
// per thread, each fallback reason once, a thread may ask for map errors instead, a thread's
// state goes with the thread, and a fake installed by a test takes the service's place.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <time.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include <unistd.h>

#include "FND_Bundle.h"
#include "GEO_Position.h"
#include "GLO_Blackbox.h"
#include "MPL_Exception.h"
#include "MPL_TimeZone.h"
#include "MPL_TimeZoneStartUp.h"
#include "TLX_FakeTimeZone.h"
#include "TLX_MapImage.h"
#include "TLX_Spawn.h"
#include "TLX_TestFolder.h"

namespace mpl_time_zone_tests {

// Sets TZ for the process while it lives.
class ZoneOfComputer_t {
 public:
  explicit ZoneOfComputer_t(const char* zone) {
    if (const char* old = std::getenv("TZ")) mOld = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~ZoneOfComputer_t() {
    if (mOld) {
      setenv("TZ", mOld->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  std::optional<std::string> mOld;
};

// `date`'s +hhmm offset for the zone at the time, in seconds.
int DateOffset(const std::string& zone, long utcTime) {
  const std::string out = tlx::test::SpawnOutput({"env", "TZ=" + zone, "date", "-d", "@" + std::to_string(utcTime), "+%z"});
  const int sign = out[0] == '-' ? -1 : 1;
  return sign * (std::stoi(out.substr(1, 2)) * 3600 + std::stoi(out.substr(3, 2)) * 60);
}

// Python zoneinfo's offsets of the zone at the times, in seconds.
std::vector<int> ZoneinfoOffsets(const std::string& zone, const std::vector<long>& times) {
  std::vector<std::string> args = {"python3", "-c",
                                   "import sys, datetime, zoneinfo\n"
                                   "z = zoneinfo.ZoneInfo(sys.argv[1])\n"
                                   "for t in sys.argv[2:]:\n"
                                   "  d = datetime.datetime.fromtimestamp(int(t), z)\n"
                                   "  print(int(d.utcoffset().total_seconds()))\n",
                                   zone};
  for (long t : times) args.push_back(std::to_string(t));
  std::istringstream in(tlx::test::SpawnOutput(args));
  std::vector<int> offsets;
  for (int v; in >> v;) offsets.push_back(v);
  return offsets;
}

geo::Position_t At(double lat, double lon) {
  geo::Position_t p;
  p.LatDegrees(lat);
  p.LonDegrees(lon);
  return p;
}

// The resources folder of the test's own, where the time-zone image is looked for.
class MplTimeZone : public tlx::test::TempFolderTest_t {
 protected:
  MplTimeZone() : TempFolderTest_t("tlx_tz_") {
    mpl_time_zone_start_up::RegisterTimeZoneMapStrategy(); fnd::Bundle_t::ResetMainForTesting(mFolder.string()); }
  ~MplTimeZone() override { fnd::Bundle_t::ResetMainForTesting(); }

  std::string ImagePath() const { return (mFolder / "tmaptz.img").string(); }
  // An image that opens, holding one tile named "TIMEZONE" (with a map id: a tile without
  // one is never closed by its work area).
  void WriteImage() const {
    tlx::mapbuild::Tile_t tile;
    tile.name = "TIMEZONE";
    tile.mapNumber = 1;
    tlx::mapbuild::WriteMapImage(ImagePath(), std::vector<tlx::mapbuild::Built_t>{tlx::mapbuild::Build(tile)});
  }
};

TEST_F(MplTimeZone, WithoutTheMapTheComputersZoneAnswersAndTheFailureIsLoggedOnce) {
  ZoneOfComputer_t computer("America/New_York");
  mpl::TimeZone_t zone;
  geo::Position_t const sydney = At(-33.87, 151.21);
  // Winter, summer, a second either side of both changes of 2021, and both instants of the
  // repeated hour in November.
  std::vector<long> const times = {1610000000L, 1625000000L, 1615705199L, 1615705200L, 1636264799L,
                                   1636264800L, 1636263000L, 1636266600L};
  ::testing::internal::CaptureStderr();
  int const first = zone.OffsetFromUtcInSeconds(sydney, times[0]);
  std::string const firstLog = ::testing::internal::GetCapturedStderr();
  std::string const path = ImagePath();
  EXPECT_NE(firstLog.find("Failed to open time zone map '" + path + "': "), std::string::npos) << firstLog;
  EXPECT_NE(firstLog.find("the time-zone map cannot be used (-33.87"), std::string::npos) << firstLog;
  EXPECT_NE(glo::Blackbox().CurrentText().find("Failed to open time zone map.  Time zone file was not found."),
            std::string::npos);

  ::testing::internal::CaptureStderr();
  std::vector<int> answers = {first};
  for (std::size_t i = 1; i < times.size(); ++i) answers.push_back(zone.OffsetFromUtcInSeconds(sydney, times[i]));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(answers, ZoneinfoOffsets("America/New_York", times));

  // The fallback's daylight part is the part in force, applied without a window.
  int standard = 0, daylight = 0;
  long start = 0, end = 0;
  zone.GetUtcAndDstInfo(sydney, 1625000000L, standard, daylight, start, end);
  EXPECT_EQ(standard, -18000);
  EXPECT_EQ(daylight, 3600);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(end, 0);
  EXPECT_EQ(zone.TimeZoneChangeBetweenPointsInSeconds(sydney, sydney, 1625000000L, 1625000000L), 0);
  EXPECT_EQ(zone.TimeZoneChangeBetweenPointsInSeconds(sydney, sydney, 1610000000L, 1625000000L), 3600);
  // A summer and a winter wall-clock time, far from the changes.
  struct tm summer {};
  summer.tm_year = 121, summer.tm_mon = 6, summer.tm_mday = 1, summer.tm_hour = 12;
  EXPECT_EQ(zone.LocalToUtcTime(sydney, summer), 1625155200L);
  struct tm winter {};
  winter.tm_year = 121, winter.tm_mon = 0, winter.tm_mday = 15, winter.tm_hour = 12;
  EXPECT_EQ(zone.LocalToUtcTime(sydney, winter), 1610730000L);
}

TEST_F(MplTimeZone, EveryThreadTriesTheMapOnceAndLogsItsOwnFailure) {
  ZoneOfComputer_t computer("Europe/Berlin");
  mpl::TimeZone_t zone;
  ::testing::internal::CaptureStderr();
  for (int i = 0; i < 2; ++i) {
    std::thread([&] {
      zone.OffsetFromUtcInSeconds(geo::Position_t(), 1625000000L);
      zone.OffsetFromUtcInSeconds(geo::Position_t(), 1610000000L);
    }).join();
  }
  std::string const log = ::testing::internal::GetCapturedStderr();
  std::size_t count = 0;
  for (std::size_t at = log.find("Failed to open time zone map '"); at != std::string::npos;
       at = log.find("Failed to open time zone map '", at + 1))
    ++count;
  EXPECT_EQ(count, 2u) << log;
  // The reason is told once per service, not per thread.
  EXPECT_EQ(log.find("cannot be used"), log.rfind("cannot be used")) << log;
}

TEST_F(MplTimeZone, ADamagedHeaderIsLoggedWithoutErrorText) {
  // An image whose file entry names a block beyond the partition.
  tlx::mapbuild::WriteMapImage(ImagePath(), std::vector<tlx::mapbuild::ImageFile_t>{{"DATA.BIN", {1, 2, 3}}});
  std::ifstream in(ImagePath(), std::ios::binary);
  std::string image{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::size_t const entry = image.find(std::string("\x01" "DATA    BIN"));
  ASSERT_NE(entry, std::string::npos);
  image[entry + 32] = '\xFF', image[entry + 33] = '\x7F';
  MakeFile("tmaptz.img", tlx::test::Bytes(image.begin(), image.end()));
  mpl::TimeZone_t zone;
  ::testing::internal::CaptureStderr();
  zone.OffsetFromUtcInSeconds(geo::Position_t(), 1625000000L);
  std::string const log = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("Failed to read time zone image.  Bad Image Header for '" + ImagePath() + "'\n"),
            std::string::npos)
      << log;
  EXPECT_NE(glo::Blackbox().CurrentText().find("Failed to read time zone map.  Bad image header for '" + ImagePath()),
            std::string::npos);
}

TEST_F(MplTimeZone, AThreadMayAskForMapErrorsWithoutChangingOthers) {
  ZoneOfComputer_t computer("UTC");
  mpl::TimeZone_t zone;
  std::thread([&] {
    EXPECT_EQ(zone.MapErrorFallbackStrategy(), mpl::TimeZone_t::UseComputerTimeZone);
    zone.MapErrorFallbackStrategy(mpl::TimeZone_t::ThrowMapError);
    EXPECT_EQ(zone.MapErrorFallbackStrategy(), mpl::TimeZone_t::ThrowMapError);
    try {
      zone.OffsetFromUtcInSeconds(geo::Position_t(), 1625000000L);
      ADD_FAILURE() << "no map error";
    } catch (mpl::MapException_t const& e) {
      EXPECT_EQ(e.Message(), L"");
    }
  }).join();
  EXPECT_EQ(zone.MapErrorFallbackStrategy(), mpl::TimeZone_t::UseComputerTimeZone);
  EXPECT_EQ(zone.OffsetFromUtcInSeconds(geo::Position_t(), 1625000000L), 0);
}

TEST_F(MplTimeZone, TimesBeyondTheEnginesRangeWarnEveryTime) {
  WriteImage();
  ZoneOfComputer_t computer("Asia/Kolkata");
  mpl::TimeZone_t zone;
  long const last = 631065600L + 4294967295L;  // 2126-02-06 06:28:15 UTC
  std::string const warning = "WARNING: Attempted to get time zone info for time outside of range.";
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(zone.OffsetFromUtcInSeconds(geo::Position_t(), last), 19800);
  std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(log.find(warning), std::string::npos) << log;
  EXPECT_EQ(log.find("Failed to"), std::string::npos) << log;
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(zone.OffsetFromUtcInSeconds(geo::Position_t(), last + 1), 19800);
  EXPECT_EQ(zone.OffsetFromUtcInSeconds(geo::Position_t(), last + 2), 19800);
  log = ::testing::internal::GetCapturedStderr();
  std::size_t const first = log.find(warning);
  ASSERT_NE(first, std::string::npos) << log;
  EXPECT_NE(log.find(warning, first + 1), std::string::npos) << log;
  EXPECT_NE(log.find("outside the map's range"), std::string::npos) << log;
}

// A thread's state (and its open copy of the map) goes when the thread ends.
TEST_F(MplTimeZone, AnEndedThreadKeepsNoOpenMap) {
  WriteImage();
  mpl::TimeZone_t zone;
  auto openFiles = [] {
    std::size_t n = 0;
    for ([[maybe_unused]] auto const& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
    return n;
  };
  std::thread([&] { zone.OffsetFromUtcInSeconds(geo::Position_t(), 1625000000L); }).join();
  std::size_t const before = openFiles();
  for (int i = 0; i < 8; ++i) {
    std::thread([&] {
      zone.MapErrorFallbackStrategy(mpl::TimeZone_t::ThrowMapError);
      EXPECT_THROW(zone.OffsetFromUtcInSeconds(geo::Position_t(), 1625000000L), mpl::MapException_t);
    }).join();
  }
  EXPECT_EQ(openFiles(), before);
}

TEST(MplTimeZoneService, TheServiceAnswersWithTheComputersZoneWithoutAMap) {
  // The tests' resources hold the shipped map: a folder without it stands in, and the
  // lookups run on a thread of their own, whose first lookup finds no map.
  std::filesystem::path const empty =
      std::filesystem::temp_directory_path() / ("mpl_tz_no_map_" + std::to_string(::getpid()));
  std::filesystem::create_directories(empty);
  fnd::Bundle_t::ResetMainForTesting(empty.string());
  std::thread([] {
    geo::Position_t const sydney = At(-33.87, 151.21);
    for (const char* zone : {"Europe/Berlin", "America/New_York", "Asia/Kolkata", "UTC"}) {
      SCOPED_TRACE(zone);
      ZoneOfComputer_t computer(zone);
      // Winter and summer of the northern half, and the hour of a change to summer time.
      for (long utcTime : {1610000000L, 1625000000L, 1616893200L, 1616893199L}) {
        EXPECT_EQ(mpl::TimeZone().OffsetFromUtcInSeconds(sydney, utcTime), DateOffset(zone, utcTime)) << utcTime;
      }
    }
  }).join();
  fnd::Bundle_t::ResetMainForTesting();
  std::filesystem::remove_all(empty);
}

TEST(MplTimeZoneService, AFakeTakesThePlaceOfTheServiceWhileItLives) {
  mpl::TimeZone_t* lookup = &mpl::TimeZone();
  {
    tlx::test::FakeTimeZone_t fake([](geo::Position_t const& p, long) { return p.Lon() > 0 ? 3600 : -18000; });
    geo::Position_t east;
    east.LonDegrees(10);
    EXPECT_EQ(mpl::TimeZone().OffsetFromUtcInSeconds(east, 42), 3600);
    EXPECT_EQ(mpl::TimeZone().OffsetFromUtcInSeconds(geo::Position_t(), 43), -18000);
    ASSERT_EQ(fake.Questions().size(), 2u);
    EXPECT_EQ(fake.Questions()[0].position, east);
    EXPECT_EQ(fake.Questions()[1].utcTime, 43);
  }
  EXPECT_EQ(&mpl::TimeZone(), lookup);
}

}  // namespace mpl_time_zone_tests
