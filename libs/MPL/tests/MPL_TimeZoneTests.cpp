// The time-zone service: the stand-in answers with the computer's zone (checked against
// `date` under the same TZ), says once that the map products are missing, and a fake
// installed by a test takes its place and gives it back.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <time.h>

#include <optional>
#include <string>

#include "GEO_Position.h"
#include "MPL_TimeZone.h"
#include "TLX_FakeTimeZone.h"
#include "TLX_Spawn.h"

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

TEST(MplTimeZone, StandInAnswersWithTheComputersZone) {
  geo::Position_t sydney;
  sydney.LatDegrees(-33.87);
  sydney.LonDegrees(151.21);
  for (const char* zone : {"Europe/Berlin", "America/New_York", "Asia/Kolkata", "UTC"}) {
    SCOPED_TRACE(zone);
    ZoneOfComputer_t computer(zone);
    // Winter and summer of the northern half, and the hour of a change to summer time.
    for (long utcTime : {1610000000L, 1625000000L, 1616893200L, 1616893199L}) {
      EXPECT_EQ(mpl::TimeZone().OffsetFromUtcInSeconds(sydney, utcTime), DateOffset(zone, utcTime)) << utcTime;
    }
  }
}

TEST(MplTimeZone, StandInSaysOnceThatMapProductsAreMissing) {
  ::testing::internal::CaptureStdout();
  mpl::SystemTimeZone_t standIn;
  standIn.OffsetFromUtcInSeconds(geo::Position_t(), 0);
  standIn.OffsetFromUtcInSeconds(geo::Position_t(), 0);
  const std::string out = ::testing::internal::GetCapturedStdout();
  const std::size_t first = out.find("no map products are installed");
  ASSERT_NE(first, std::string::npos);
  EXPECT_EQ(out.find("no map products are installed", first + 1), std::string::npos);
}

TEST(MplTimeZone, AFakeTakesThePlaceOfTheServiceWhileItLives) {
  mpl::TimeZone_t* standIn = &mpl::TimeZone();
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
  EXPECT_EQ(&mpl::TimeZone(), standIn);
}

}  // namespace mpl_time_zone_tests
