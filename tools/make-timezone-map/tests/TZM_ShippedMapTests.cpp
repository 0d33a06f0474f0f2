// The shipped map resources/tmaptz.img against Python's zoneinfo (tz_oracle.py): places
// well inside each zone at instants from 2000 to 2037, including one second before and after
// every transition that zdump lists, must all agree; places near borders and coasts are
// counted and the mismatches reported. Also the reader's limits on the shipped map.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <algorithm>
#include <iterator>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>

#include "GEO_Position.h"
#include "GLO_AutoPtr.h"
#include "MPL_MapsDataFactory.h"
#include "MPL_TimeZone.h"
#include "MPL_TimeZoneMapStrategy.h"

namespace {

std::string Source() {
  char const* dir = std::getenv("TLX_SOURCE_DIR");
  return dir ? dir : ".";
}

struct Case_t {
  double lat, lon;
  long utc;
  int offset;
  std::string zone;
};

std::vector<Case_t> Oracle(std::string const& samples, std::string const& mode) {
  std::string const command = "python3 '" + Source() + "/tools/make-timezone-map/tests/tz_oracle.py' '" + samples + "' " + mode;
  std::vector<Case_t> cases;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return cases;
  char line[512];
  while (fgets(line, sizeof line, pipe)) {
    std::istringstream in(line);
    in.imbue(std::locale::classic());
    Case_t c;
    if (in >> c.lat >> c.lon >> c.utc >> c.offset >> c.zone) cases.push_back(c);
  }
  EXPECT_EQ(pclose(pipe), 0) << command;
  return cases;
}

void Start() {
  static bool const started = [] {
    glo::AutoPtr<mpl::OpenTimeZoneMapStrategyIntf_t> strategy(new mpl::OpenTimeZoneMapStrategy_t);
    mpl::MapsDataFactory().AddOpenTimeZoneMapStrategy(strategy);
    return true;
  }();
  (void)started;
}

geo::Position_t At(double lat, double lon) {
  return geo::Position_t(static_cast<int32_t>(lat * 11930464.711111112), static_cast<int32_t>(lon * 11930464.711111112));
}

TEST(TzmShippedMap, InteriorPlacesAgreeWithZoneinfoAtEveryTransition) {
  Start();
  mpl::TimeZone_t zone;
  zone.MapErrorFallbackStrategy(mpl::TimeZone_t::ThrowMapError);  // no silent guess
  std::vector<Case_t> const cases = Oracle(Source() + "/tests/data/tmaptz/interior.txt", "interior");
  ASSERT_GT(cases.size(), 50000u);
  std::map<std::string, int> wrong;
  std::string first;
  for (Case_t const& c : cases) {
    int got = 0;
    try {
      got = zone.OffsetFromUtcInSeconds(At(c.lat, c.lon), c.utc);
    } catch (...) {
      got = -999999;
    }
    if (got != c.offset) {
      if (wrong[c.zone]++ == 0 && first.size() < 4000)
        first += c.zone + " at " + std::to_string(c.lat) + " " + std::to_string(c.lon) + " utc " + std::to_string(c.utc) +
                 ": map " + std::to_string(got) + ", zoneinfo " + std::to_string(c.offset) + "\n";
    }
  }
  EXPECT_TRUE(wrong.empty()) << wrong.size() << " zones disagree; first of each:\n" << first;
}

TEST(TzmShippedMap, BorderPlacesMismatchesAreCountedAndFew) {
  Start();
  mpl::TimeZone_t zone;
  zone.MapErrorFallbackStrategy(mpl::TimeZone_t::ThrowMapError);
  // TZM_BORDER_FILE: places near the borders that the generator's near-borders.js wrote, for
  // measuring the border error at generation time.
  char const* other = std::getenv("TZM_BORDER_FILE");
  std::vector<Case_t> const cases = Oracle(other ? other : Source() + "/tests/data/tmaptz/border.txt", "border");
  ASSERT_GT(cases.size(), 1000u);
  std::size_t wrong = 0, none = 0;
  for (Case_t const& c : cases) {
    try {
      int const got = zone.OffsetFromUtcInSeconds(At(c.lat, c.lon), c.utc);
      if (got != c.offset && ++wrong <= 10)
        std::printf("  %s at %.5f %.5f utc %ld: map %d, zoneinfo %d\n", c.zone.c_str(), c.lat, c.lon, c.utc, got, c.offset);
    } catch (...) {
      ++none;
    }
  }
  // Reported, not hidden: places in leaves that borders or coasts cross, where the
  // simplified borders may put a place on the other side.
  std::printf("border places: %zu lookups, %zu other offset, %zu without a zone area\n", cases.size(), wrong, none);
  RecordProperty("border_lookups", static_cast<int>(cases.size()));
  RecordProperty("border_mismatches", static_cast<int>(wrong + none));
  EXPECT_LT(static_cast<double>(wrong + none), 0.02 * static_cast<double>(cases.size()));
}

// The lookup keeps what its map passes decode (the zone areas of the subdivisions read, an
// index of the subdivisions once the thread has made enough passes, the zone records'
// answers for a day); the plain path reads the map through the engine's walk at every pass
// and every zone record it tests. The same lookups in the same order give the same answers:
// at the border places and around the place near 54.65 N, 132.47 W where a piece of
// America/Vancouver and one of America/Sitka overlap (the areas' order decides there, and
// which one the four cached areas hold), at random places around the world, at instants
// across three decades. Each lookup runs through both in turn, twice over in other orders.
TEST(TzmShippedMap, KeptAndPlainMapPassesGiveTheSameAnswers) {
  Start();
  struct Ask_t {
    double lat, lon;
    long utc;
  };
  std::vector<Ask_t> asks;
  std::mt19937 random(5);
  std::uniform_real_distribution<double> jitter(-0.02, 0.02);
  // Summer and winter of 2021 and 2022, one second either side of the European change of
  // March 2021 and of the turn of 2021, 2005 and 2030.
  long const instants[] = {1610000000L, 1625000000L, 1641000000L, 1656633600L, 1616893199L, 1616893200L,
                           1609459199L, 1609459200L, 1120000000L, 1900000000L};
  std::uniform_int_distribution<std::size_t> instant(0, std::size(instants) - 1);
  std::ifstream in(Source() + "/tests/data/tmaptz/border.txt");
  in.imbue(std::locale::classic());
  double lat = 0, lon = 0;
  std::string name;
  while (in >> lat >> lon >> name) asks.push_back({lat + jitter(random), lon + jitter(random), instants[instant(random)]});
  ASSERT_GT(asks.size(), 1000u);
  std::uniform_real_distribution<double> anyLat(-85, 85), anyLon(-180, 180);
  for (int i = 0; i < 3000; ++i) asks.push_back({anyLat(random), anyLon(random), instants[instant(random)]});
  for (int i = 0; i <= 20; ++i) {
    for (int j = 0; j <= 20; ++j) asks.push_back({54.60 + 0.005 * i, -132.52 + 0.005 * j, 1625000000L});
  }
  mpl::TimeZone_t kept, plain;
  plain.KeepDecodedMapData(false);
  kept.MapErrorFallbackStrategy(mpl::TimeZone_t::ThrowMapError);
  plain.MapErrorFallbackStrategy(mpl::TimeZone_t::ThrowMapError);
  auto answer = [](mpl::TimeZone_t const& zone, Ask_t const& ask) {
    int standard = 0, daylight = 0;
    long start = 0, end = 0;
    try {
      zone.GetUtcAndDstInfo(At(ask.lat, ask.lon), ask.utc, standard, daylight, start, end);
    } catch (...) {
      return std::string("none");
    }
    return std::to_string(standard) + " " + std::to_string(daylight) + " " + std::to_string(start) + " " +
           std::to_string(end);
  };
  std::size_t differ = 0, none = 0;
  for (int round = 0; round < 3; ++round) {
    for (Ask_t const& ask : asks) {
      std::string const a = answer(kept, ask), b = answer(plain, ask);
      none += b == "none";
      if (a != b && ++differ <= 10) {
        ADD_FAILURE() << "at " << ask.lat << " " << ask.lon << " utc " << ask.utc << ": kept " << a << ", plain " << b;
      }
    }
    std::shuffle(asks.begin(), asks.end(), random);
  }
  EXPECT_EQ(differ, 0u);
  EXPECT_LT(none, asks.size());  // most places lie in a zone area
}

// The clip, track and trip code asks mpl::TimeZone(): with the shipped map among the
// resources it answers from the map, not from the computer's zone (New York here).
TEST(TzmShippedMap, TheServiceTheCallersAskAnswersFromTheMap) {
  Start();
  char const* before = std::getenv("TZ");
  std::string const saved = before ? before : "";
  setenv("TZ", "America/New_York", 1);
  tzset();
  std::thread([] {
    struct Case_t {
      double lat, lon;
      long utc;
      int offset;
    };
    // Tokyo; Berlin in winter and summer; Sydney in its summer; Kolkata; Sao Paulo after 2019.
    for (auto const& c : {Case_t{35.68, 139.69, 1625000000L, 32400}, Case_t{52.52, 13.40, 1610000000L, 3600},
                          Case_t{52.52, 13.40, 1625000000L, 7200}, Case_t{-33.87, 151.21, 1610000000L, 39600},
                          Case_t{22.57, 88.36, 1625000000L, 19800}, Case_t{-23.55, -46.63, 1610000000L, -10800}}) {
      EXPECT_EQ(mpl::TimeZone().OffsetFromUtcInSeconds(At(c.lat, c.lon), c.utc), c.offset) << c.lat << " " << c.lon;
    }
  }).join();
  if (before) {
    setenv("TZ", saved.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}

}  // namespace
