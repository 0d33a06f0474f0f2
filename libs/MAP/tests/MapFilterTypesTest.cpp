// The named feature filters and the feature class tables: passes and refusals at the edges
// of their ranges, the shared station elements, the fallbacks of the class lookup, and one
// object built once when threads ask at the same time.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "MAP_FilterTypes.h"
#include "MAP_MapAreas.h"
#include "MAP_MapLines.h"
#include "MAP_MapPoints.h"
#include "MPL_Filter.h"

namespace map_filter_types_test {

using Maker_t = mpl::Filter_t const& (*)();

// One query and its expected answer. The row holds the maker function, so building the table makes
// no filter; the loop calls it in the row's turn.
struct Pass_t {
  char const* name;
  Maker_t filter;
  uint16_t type;
  // An int, because -1 must lie outside the real subtypes 0x00 to 0xFF.
  int subtype;  // -1: the type alone
  bool passes;
};

// Neighbouring rows often sit on the two sides of an edge, so a shifted range end fails by name:
// road 48/0B passes, 48/0C does not. The type alone is a question of its own: the tide exclusion
// refuses 0x001D alone, although it passes 0x001D/04.
TEST(MapFilterTypes, PassesAndRefusals) {
  Pass_t const cases[] = {
      {"tide 06", map::IncludeTideStationsFilter, 0x001D, 0x06, true},
      {"tide 04", map::IncludeTideStationsFilter, 0x001D, 0x04, false},
      {"current 04", map::IncludeCurrentStationsFilter, 0x001D, 0x04, true},
      {"current 06", map::IncludeCurrentStationsFilter, 0x001D, 0x06, false},
      {"exclude tide 04", map::ExcludeTideStationsFilter, 0x001D, 0x04, true},
      {"exclude tide 06", map::ExcludeTideStationsFilter, 0x001D, 0x06, false},
      {"exclude tide type alone", map::ExcludeTideStationsFilter, 0x001D, -1, false},
      {"all points 0x0000", map::ExcludeAllPointsFilter, 0x0000, 0x00, false},
      {"all points 0x0145", map::ExcludeAllPointsFilter, 0x0145, 0x1F, false},
      {"all points 0x0146", map::ExcludeAllPointsFilter, 0x0146, 0x00, true},
      {"service 2F/03", map::ServiceFilter, 0x002F, 0x03, false},
      {"service 2F/04", map::ServiceFilter, 0x002F, 0x04, true},
      {"service 0110/04", map::ServiceFilter, 0x0110, 0x04, true},
      {"service 0136", map::ServiceFilter, 0x0136, 0x07, false},
      {"fishing 2F/04", map::IncludeFishingPointsFilter, 0x002F, 0x04, true},
      {"fishing 2F/03", map::IncludeFishingPointsFilter, 0x002F, 0x03, false},
      {"fishing 2F/05", map::IncludeFishingPointsFilter, 0x002F, 0x05, false},
      {"all lines 42", map::AllLineFilter, 0x0042, 0x00, false},
      {"all lines 42/1F", map::AllLineFilter, 0x0042, 0x1F, false},
      {"all lines 41/01", map::AllLineFilter, 0x0041, 0x01, false},
      {"all lines 41/09", map::AllLineFilter, 0x0041, 0x09, true},
      {"all lines 47/00", map::AllLineFilter, 0x0047, 0x00, false},
      {"all lines 47/06", map::AllLineFilter, 0x0047, 0x06, true},
      {"all lines 6D", map::AllLineFilter, 0x006D, 0x00, true},
      {"all lines 6E", map::AllLineFilter, 0x006E, 0x00, false},
      {"marine 29", map::MarineLineFilter, 0x0029, 0x00, false},
      {"marine 4C/05", map::MarineLineFilter, 0x004C, 0x05, true},
      {"marine 4C/04", map::MarineLineFilter, 0x004C, 0x04, false},
      {"road 48/0B", map::RoadFilter, 0x0048, 0x0B, true},
      {"road 48/0C", map::RoadFilter, 0x0048, 0x0C, false},
      {"road 14", map::RoadFilter, 0x0014, 0x00, false},
      {"city 88/1F", map::CityAreaFilter, 0x0088, 0x1F, true},
      {"man-made 89/05", map::ManMadeAreaFilter, 0x0089, 0x05, false},
      {"building 89/05", map::ManMadeBuildingFilter, 0x0089, 0x05, true},
      {"runway 8E/08", map::RunwayAreaFilter, 0x008E, 0x08, false},
      {"runway 8E/10", map::RunwayAreaFilter, 0x008E, 0x10, true},
      {"water 45", map::WaterAreaFilter, 0x0045, 0x00, false},
      {"survey 93/0A", map::PublicLandSurveyFilter, 0x0093, 0x0A, true},
      {"survey 93/0B", map::PublicLandSurveyFilter, 0x0093, 0x0B, false},
      {"contour points 13B/01", map::IncludeContourPointsFilter, 0x013B, 0x01, true},
      {"no contour points 13B/01", map::ExcludeContourPointsFilter, 0x013B, 0x01, false},
      {"no contour points 13B/02", map::ExcludeContourPointsFilter, 0x013B, 0x02, true},
      {"navaid 0102", map::IncludeNavaidPointsFilter, 0x0102, 0x03, true},
      {"navaid 5C", map::IncludeNavaidPointsFilter, 0x005C, 0x00, false},
      {"gpn 66/18", map::GpnFilter, 0x0066, 0x18, false},
      {"gpn 66/19", map::GpnFilter, 0x0066, 0x19, true},
  };
  for (Pass_t const& c : cases) {
    mpl::Filter_t const& filter = c.filter();
    // The sign is tested before the cast: -1 as a uint8_t would become 0xFF and ask about that
    // subtype instead of the type alone.
    bool const passes =
        c.subtype < 0 ? filter.has(c.type) : filter.has(c.type, static_cast<uint8_t>(c.subtype));
    EXPECT_EQ(passes, c.passes) << c.name;
  }
  // 0x146 is 326, the number of types from 0x0000 to 0x0145, the last one refused above.
  EXPECT_EQ(map::ExcludeAllPointsFilter().size(), 0x146u);
  // The sum is 44 + 1 + 1 + 4 + 1 + 38 = 89; the last term counts both ends of 0x48 to 0x6D, hence
  // its + 1.
  EXPECT_EQ(map::AllLineFilter().size(), 0x2Cu + 1 + 1 + 4 + 1 + (0x6D - 0x48 + 1));
}

// Addresses are compared, not contents: two filters built separately could hold equal entries and
// still not be one shared object.
TEST(MapFilterTypes, EveryCallGivesTheSameObjectAndThreadsShareOne) {
  map::InitializeFilterTypes();
  EXPECT_EQ(&map::CityAreaFilter(), &map::CityAreaFilter());
  // The fishing filters are not made ahead; threads that ask at once share one build.
  std::vector<mpl::Filter_t const*> seen(8, nullptr);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < seen.size(); ++i) {
    // Each thread writes only its own element, and the vector has its full length before the first
    // thread starts, so the writes need no lock. The index is captured by value because the loop
    // goes on changing i.
    threads.emplace_back([&seen, i] { seen[i] = &map::IncludeFishingPointsFilter(); });
  }
  // The joins come before the reads: they make the threads' writes visible here, and destroying a
  // std::thread that is still joinable would end the program.
  for (std::thread& t : threads) t.join();
  for (mpl::Filter_t const* f : seen) EXPECT_EQ(f, seen.front());
  EXPECT_EQ(seen.front()->size(), 9u);
}

struct Class_t {
  char const* name;
  uint32_t (*lookup)(uint16_t, uint8_t);
  uint16_t type;
  uint8_t subtype;
  uint32_t cls;
};

// These wrappers give the three tables one signature, so that a plain function pointer in Class_t
// can stand for any of them.
uint32_t Areas(uint16_t t, uint8_t s) { return map::MapAreas().Lookup(t, s); }
uint32_t Lines(uint16_t t, uint8_t s) { return map::MapLines().Lookup(t, s); }
uint32_t Points(uint16_t t, uint8_t s) { return map::MapPoints().Lookup(t, s); }

TEST(MapFeatureClasses, ExactThenSubtypeZeroThenDefault) {
  Class_t const cases[] = {
      {"line 48/0C exact", Lines, 0x0048, 0x0C, 15},
      {"line 48/0E falls back to 48", Lines, 0x0048, 0x0E, 1},
      {"line 4C/07 is the default's number", Lines, 0x004C, 0x07, 47},
      {"line 17 has no entry", Lines, 0x0017, 0x00, 47},
      {"line 49/02 major contour", Lines, 0x0049, 0x02, 23},
      {"line 4B/00 has no entry", Lines, 0x004B, 0x00, 47},
      {"line 6D", Lines, 0x006D, 0x00, 46},
      {"point 0114/00", Points, 0x0114, 0x00, 13},
      {"point 0114/0D falls back", Points, 0x0114, 0x0D, 13},
      {"point 0114/0C exact", Points, 0x0114, 0x0C, 12},
      {"point 0200", Points, 0x0200, 0x00, 40},
      {"point 0107/10", Points, 0x0107, 0x10, 38},
      {"point 0107/00 has no entry", Points, 0x0107, 0x00, 40},
      {"point 0111", Points, 0x0111, 0x00, 24},
      {"area 93/00 has no entry", Areas, 0x0093, 0x00, 62},
      {"area 93/08", Areas, 0x0093, 0x08, 38},
      {"area 8B/00 repeated entry", Areas, 0x008B, 0x00, 19},
      {"area 8B/11 falls back to 8B", Areas, 0x008B, 0x11, 19},
      {"area 89/0A", Areas, 0x0089, 0x0A, 3},
      {"area 89/01 falls back", Areas, 0x0089, 0x01, 2},
      {"area 8E/00", Areas, 0x008E, 0x00, 46},
      {"area 8E/11", Areas, 0x008E, 0x11, 49},
      {"area 90", Areas, 0x0090, 0x00, 61},
  };
  for (Class_t const& c : cases) EXPECT_EQ(c.lookup(c.type, c.subtype), c.cls) << c.name;
  // The sizes are fixed here, so an entry added to or dropped from a table is noticed even if no
  // row above asks for it.
  EXPECT_EQ(map::MapAreas().size(), 129u);
  EXPECT_EQ(map::MapLines().size(), 129u);
  EXPECT_EQ(map::MapPoints().size(), 114u);
}

}  // namespace map_filter_types_test
