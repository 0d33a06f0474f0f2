// The adventure value: copies own their geodata, and the duration has an upper bound.
#include <gtest/gtest.h>

#include "ADV_Adventure.h"
#include "BASE_Exception.h"
#include "GDB_Database.h"
#include "GDB_Waypoint.h"
#include "GDB_WaypointId.h"

namespace adv::adventuretest {

TEST(AdvAdventure, CopyOwnsItsGeodata) {
  Adventure_t adventure("0f6c-guid", L"Schöckl loop");
  adventure.Metadata().Description(L"Up and down");
  adventure.Metadata().Difficulty(3);
  adventure.Database().wpt_insert(gdb::WaypointId_t(gdb::Name_t(L"Summit")), gdb::Waypoint_t(geo::Position_t(1, 2)));
  Adventure_t copy(adventure);
  EXPECT_NE(&copy.Database(), &adventure.Database());
  EXPECT_TRUE(copy.Database().wpt_find(gdb::WaypointId_t(gdb::Name_t(L"Summit"))) != copy.Database().wpt_end());
  adventure.Database().wpt_erase(gdb::WaypointId_t(gdb::Name_t(L"Summit")));
  EXPECT_TRUE(copy.Database().wpt_find(gdb::WaypointId_t(gdb::Name_t(L"Summit"))) != copy.Database().wpt_end());
  EXPECT_EQ(copy.Guid(), "0f6c-guid");
  EXPECT_EQ(copy.Title(), L"Schöckl loop");
  EXPECT_EQ(copy.Metadata().Description(), L"Up and down");
  EXPECT_EQ(copy.Metadata().Difficulty(), 3u);
}

TEST(AdvAdventure, DurationIsBounded) {
  Adventure_t adventure("g", L"t");
  EXPECT_FALSE(adventure.Duration().IsKnown());
  adventure.Duration(glo::TimeSpan_t(99999999.0));
  EXPECT_EQ(adventure.Duration().Value().Seconds(), 99999999.0);
  EXPECT_THROW(adventure.Duration(glo::TimeSpan_t(100000000.0)), base::except::OutOfRange_t);
  EXPECT_EQ(adventure.Duration().Value().Seconds(), 99999999.0);
  adventure.Duration(glo::Optional_t<glo::TimeSpan_t>());
  EXPECT_FALSE(adventure.Duration().IsKnown());
}

}  // namespace adv::adventuretest
