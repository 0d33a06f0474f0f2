// The time-zone lookup end to end on a built time-zone image: two square zones, +01:00 with
// a March-to-October rule and -03:00 with a southern October-to-February rule (checked at
// every transition zdump lists), an expired zone record over the first, the range limits,
// times before 1990, the window forms and local times around both transitions.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <time.h>

#include <random>
#include <string>
#include <thread>
#include <typeinfo>
#include <utility>
#include <vector>

#include "FND_Bundle.h"
#include "GEO_Position.h"
#include "GLO_Exception.h"
#include "MPL_Map.h"
#include "MPL_TimeZone.h"
#include "MPL_TimeZoneStartUp.h"
#include "MPL_TimeZoneMapStrategy.h"
#include "MPL_ZdumpTransitions.h"
#include "TLX_MapImage.h"
#include "TLX_TestFolder.h"
#include "TLX_ZoneRecords.h"

namespace mpl_time_zone_map_tests {

using namespace tlx::mapbuild;
using mpl_zdump::Utc;



// Positions by 24-bit semicircles.
geo::Position_t At24(int32_t lat, int32_t lon) { return geo::Position_t(lat * 256, lon * 256); }

class MplTimeZoneMap : public tlx::test::TempFolderTest_t {
 protected:
  MplTimeZoneMap() : TempFolderTest_t("tlx_tzmap_") {
    mpl_time_zone_start_up::RegisterTimeZoneMapStrategy();
    // An earlier era of the northern zone: +05:00 until 2005, its own record and its own copy
    // of the square (coming first), with validity dates disjoint from the later era's.
    ZoneRecord_t expired;
    expired.hours = 5, expired.validUntil = ZoneDate_t{2005, 12, 31};
    ZoneRecord_t later = NorthernZone();
    later.validFrom = ZoneDate_t{2006, 1, 1};
    ZoneTable_t const table = BuildZoneTable({later, expired, SouthernZone()});
    std::vector<ZoneSquare_t> const squares = {{0x4000, 0, 0x3000, static_cast<uint16_t>(table.offsets[1])},
                                               {0x4000, 0, 0x3000, static_cast<uint16_t>(table.offsets[0])},
                                               {-0x4000, 0, 0x3000, static_cast<uint16_t>(table.offsets[2])}};
    WriteMapImage((mFolder / "tmaptz.img").string(), std::vector<Built_t>{Build(ZoneMapTile(squares, table, 2))});
    fnd::Bundle_t::ResetMainForTesting(mFolder.string());
    setenv("TZ", "Asia/Kolkata", 1);
    tzset();
  }
  ~MplTimeZoneMap() override {
    fnd::Bundle_t::ResetMainForTesting();
    unsetenv("TZ");
    tzset();
  }

  geo::Position_t const north = At24(0, 0x4000);
  geo::Position_t const south = At24(0, -0x4000);
  geo::Position_t const sea = At24(0x5000, 0);  // in the tile, in no zone
};

TEST_F(MplTimeZoneMap, BothZonesChangeWhereZdumpSays) {
  mpl::TimeZone_t zone;
  int mismatches = 0;
  auto const berlin = mpl_zdump::Transitions("Europe/Berlin", 2007, 2038);
  ASSERT_GT(berlin.size(), 120u);
  for (auto const& [utc, offset] : berlin) mismatches += zone.OffsetFromUtcInSeconds(north, utc) != offset;
  for (auto const& [utc, offset] : mpl_zdump::Transitions("America/Sao_Paulo", 2009, 2012))
    mismatches += zone.OffsetFromUtcInSeconds(south, utc) != offset;
  EXPECT_EQ(mismatches, 0);
  // The window of 2021: from 01:00 UTC on 28 March to 01:00 UTC on 31 October.
  int standard = 0, daylight = 0;
  long start = 0, end = 0;
  zone.GetUtcAndDstInfo(north, Utc(2021, 7, 1), standard, daylight, start, end);
  EXPECT_EQ(standard, 3600);
  EXPECT_EQ(daylight, 3600);
  EXPECT_EQ(start, Utc(2021, 3, 28, 1));
  EXPECT_EQ(end, Utc(2021, 10, 31, 1));
}

TEST_F(MplTimeZoneMap, AnExpiredRecordIsSkippedAndTheNextAreaAnswers) {
  mpl::TimeZone_t zone;
  EXPECT_EQ(zone.OffsetFromUtcInSeconds(north, Utc(2004, 7, 1)), 5 * 3600);
  EXPECT_EQ(zone.OffsetFromUtcInSeconds(north, Utc(2006, 1, 1, 12)), 3600);
  // Asked again (now from the cache) and the other way round.
  EXPECT_EQ(zone.OffsetFromUtcInSeconds(north, Utc(2004, 7, 1)), 5 * 3600);
  EXPECT_EQ(zone.OffsetFromUtcInSeconds(south, Utc(2021, 7, 1)), -3 * 3600);
  EXPECT_EQ(zone.OffsetFromUtcInSeconds(north, Utc(2021, 7, 1)), 7200);
}

TEST_F(MplTimeZoneMap, WithoutAZoneAreaTheComputersZoneAnswersAndSaysSoOnce) {
  mpl::TimeZone_t zone;
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(zone.OffsetFromUtcInSeconds(sea, Utc(2021, 7, 1)), 19800);
  EXPECT_EQ(zone.OffsetFromUtcInSeconds(sea, Utc(2021, 1, 1)), 19800);
  std::string const log = ::testing::internal::GetCapturedStderr();
  std::string const told = "no zone area holds the position (0.439453, 0.000000 degrees)";
  EXPECT_NE(log.find(told), std::string::npos) << log;
  EXPECT_EQ(log.find(told), log.rfind(told)) << log;
  EXPECT_EQ(log.find("Failed"), std::string::npos) << log;
}

TEST_F(MplTimeZoneMap, TheRangeEndsIn2126AndEarlierTimesAreThoseOf1990) {
  mpl::TimeZone_t zone;
  long const last = Utc(2126, 2, 6, 6, 28, 15);
  ASSERT_EQ(last, 631065600L + 4294967295L);
  EXPECT_EQ(zone.OffsetFromUtcInSeconds(north, last), 3600);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(zone.OffsetFromUtcInSeconds(north, last + 1), 19800);
  std::string const log = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("WARNING: Attempted to get time zone info for time outside of range."), std::string::npos);
  // A camera with an unset clock: 1970 in the southern zone is evaluated as 1989-12-31,
  // in its daylight-saving window, not as a date of 2126.
  EXPECT_EQ(zone.OffsetFromUtcInSeconds(south, 0), -2 * 3600);
  EXPECT_EQ(zone.OffsetFromUtcInSeconds(south, 631065600L), -2 * 3600);
  EXPECT_EQ(zone.OffsetFromUtcInSeconds(north, 0), 5 * 3600);  // the era before 2006
}

TEST_F(MplTimeZoneMap, TheWindowFormsAndTheChangeBetweenPoints) {
  mpl::TimeZone_t zone;
  int standard = 0, daylight = 777;
  EXPECT_EQ(zone.OffsetFromUtcInSeconds(north, Utc(2021, 1, 15), standard, daylight), 3600);
  EXPECT_EQ(standard, 3600);
  EXPECT_EQ(daylight, 777);
  EXPECT_EQ(zone.OffsetFromUtcInSeconds(north, Utc(2021, 3, 28, 1), standard, daylight), 7200);
  EXPECT_EQ(daylight, 3600);
  daylight = 777;
  EXPECT_EQ(zone.OffsetFromUtcInSeconds(north, Utc(2021, 10, 31, 1), standard, daylight), 3600);
  EXPECT_EQ(daylight, 777);
  long const july = Utc(2021, 7, 1);
  EXPECT_EQ(zone.TimeZoneChangeBetweenPointsInSeconds(north, north, july, july), 0);
  EXPECT_EQ(zone.TimeZoneChangeBetweenPointsInSeconds(north, south, july, july), -5 * 3600);
}

TEST_F(MplTimeZoneMap, LocalTimesAroundBothChangesGoBackToTheirInstants) {
  mpl::TimeZone_t zone;
  auto local = [](long wall) {
    time_t const t = wall;
    struct tm broken {};
    gmtime_r(&t, &broken);
    return broken;
  };
  for (auto const& [place, changes] :
       {std::pair{north, std::vector<long>{Utc(2021, 3, 28, 1), Utc(2021, 10, 31, 1)}},
        std::pair{south, std::vector<long>{Utc(2010, 10, 17, 3), Utc(2011, 2, 20, 2)}}}) {
    for (long change : changes) {
      for (long utc : {change - 7200, change - 1, change, change + 1, change + 3600, change + 7200}) {
        int const offset = zone.OffsetFromUtcInSeconds(place, utc);
        // The first of the two instants of the hour that repeats reads as the second.
        bool const repeated = offset > zone.OffsetFromUtcInSeconds(place, utc + 3600) &&
                              zone.OffsetFromUtcInSeconds(place, utc + 3600) < offset;
        long const back = zone.LocalToUtcTime(place, local(utc + offset));
        EXPECT_EQ(back, repeated ? utc + 3600 : utc) << utc;
      }
    }
  }
}

// Where two zone areas overlap, the one first in the engine's order answers, also when the
// map pass tests the areas of a subdivision it has read before (the other one having
// answered there earlier and left the four cached areas since).
TEST_F(MplTimeZoneMap, OverlappingAreasAnswerInTheEnginesOrderAlsoWhenReadBefore) {
  struct Case_t {
    bool smallFirst;
    int overlapHours;
  };
  for (Case_t const c : {Case_t{true, 1}, Case_t{false, 2}}) {
    SCOPED_TRACE(c.smallFirst);
    std::vector<ZoneRecord_t> records(6);
    for (int i = 0; i < 6; ++i) records[i].hours = static_cast<uint8_t>(i + 1);
    ZoneTable_t const table = BuildZoneTable(records);
    auto square = [&table](int32_t lon, int32_t half, int record) {
      return ZoneSquare_t{lon, 0, half, static_cast<uint16_t>(table.offsets[record])};
    };
    // The small square (+01:00) lies wholly inside the large one (+02:00); four others far off.
    std::vector<ZoneSquare_t> squares = {square(0x1000, 0x400, 0), square(0x1400, 0x800, 1)};
    if (!c.smallFirst) std::swap(squares[0], squares[1]);
    for (int i = 0; i < 4; ++i) squares.push_back(square(-0x5000 + i * 0x1000, 0x400, 2 + i));
    WriteMapImage((mFolder / "tmaptz.img").string(), std::vector<Built_t>{Build(ZoneMapTile(squares, table, 2))});
    long const when = Utc(2021, 7, 1);
    mpl::TimeZone_t zone;
    EXPECT_EQ(zone.OffsetFromUtcInSeconds(At24(0x600, 0x1800), when), 2 * 3600);  // the large one only
    for (int i = 0; i < 4; ++i) EXPECT_EQ(zone.OffsetFromUtcInSeconds(At24(0, -0x5000 + i * 0x1000), when), (3 + i) * 3600);
    EXPECT_EQ(zone.OffsetFromUtcInSeconds(At24(0, 0x1000), when), c.overlapHours * 3600);
    int fresh = 0;
    std::thread([&] { fresh = zone.OffsetFromUtcInSeconds(At24(0, 0x1000), when); }).join();
    EXPECT_EQ(fresh, c.overlapHours * 3600);
  }
}

// Enough lookups for the thread to build its subdivision index, among more zones than the
// four cached areas hold (so that most lookups take a map pass), one square lying inside
// another, places inside, outside and on the edges of the squares, instants from 2004 to
// 2008: the kept path answers as the plain one.
TEST_F(MplTimeZoneMap, KeptAndPlainMapPassesAgreeAtEveryPlace) {
  std::vector<ZoneRecord_t> records(9);
  for (int i = 0; i < 9; ++i) records[i].hours = static_cast<uint8_t>(i + 1);
  records[8].validUntil = ZoneDate_t{2006, 6, 30};
  ZoneTable_t const table = BuildZoneTable(records);
  std::vector<ZoneSquare_t> squares;
  for (int i = 0; i < 8; ++i)
    squares.push_back({-0x7000 + i * 0x1C00, 0, 0x600, static_cast<uint16_t>(table.offsets[i])});
  squares.push_back({-0x7000 + 3 * 0x1C00, 0, 0x200, static_cast<uint16_t>(table.offsets[8])});  // inside the fourth
  std::swap(squares[3], squares[8]);  // the small one first where it holds
  WriteMapImage((mFolder / "tmaptz.img").string(), std::vector<Built_t>{Build(ZoneMapTile(squares, table, 2))});
  mpl::TimeZone_t kept, plain;
  plain.KeepDecodedMapData(false);
  kept.MapErrorFallbackStrategy(mpl::TimeZone_t::ThrowMapError);
  plain.MapErrorFallbackStrategy(mpl::TimeZone_t::ThrowMapError);
  auto answer = [](mpl::TimeZone_t const& zone, geo::Position_t const& at, long utc) {
    try {
      return zone.OffsetFromUtcInSeconds(at, utc);
    } catch (...) {
      return -1;
    }
  };
  std::mt19937 random(9);
  std::uniform_int_distribution<int> square(0, 7);
  std::uniform_int_distribution<int32_t> offset(-0x700, 0x700);
  std::uniform_int_distribution<long> utc(Utc(2004, 1, 1), Utc(2008, 12, 31));
  int inZones = 0;
  for (int i = 0; i < 4000; ++i) {
    // Every fifth place on the squares' top edge.
    int32_t const y = i % 5 == 0 ? 0x600 : offset(random), x = -0x7000 + square(random) * 0x1C00 + offset(random);
    geo::Position_t const at = At24(y, x);
    long const when = utc(random);
    int const expected = answer(plain, at, when);
    ASSERT_EQ(answer(kept, at, when), expected) << i << ": " << y << " " << x << " " << when;
    inZones += expected != -1;
  }
  EXPECT_GT(inZones, 2000);
}

TEST_F(MplTimeZoneMap, AnImageWithoutTheMapGivesAPlainError) {
  Tile_t other;
  other.name = "OTHER";
  WriteMapImage((mFolder / "other.img").string(), std::vector<Built_t>{Build(other)});
  ::testing::internal::CaptureStderr();
  try {
    mpl::OpenTimeZoneMapStrategy_t().OpenTimeZoneMap(PathOf("other.img"));
    ADD_FAILURE() << "opened";
  } catch (glo::Exception_t const& e) {
    EXPECT_EQ(typeid(e), typeid(glo::Exception_t));
  }
  std::string const log = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("Failed to retrieve time zone map for '" + (mFolder / "other.img").string() + "': "),
            std::string::npos)
      << log;
}

}  // namespace mpl_time_zone_map_tests
