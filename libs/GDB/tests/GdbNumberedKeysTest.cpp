// Keys numbered to make merged names unique: the name forms of each key kind, the cut of
// waypoint names to the name length, and the fields that the numbered key keeps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GDB_JnxOverlayDataId.h"
#include "GDB_KmlOverlayData.h"
#include "GDB_NumberedKeys.h"
#include "GDB_RouteId.h"
#include "GDB_TrackId.h"
#include "GDB_WaypointId.h"
#include "GDB_WaypointType.h"

namespace gdb::numberedkeystest {

TEST(GdbNumberedKeys, WaypointNamesAreCutToMakeRoomForTheNumber) {
  struct Case_t {
    std::wstring name;
    int number;
    unsigned maximum;
    std::wstring expected;
  };
  std::vector<Case_t> const cases{
      {L"ABCDEFGH", 12, 8, L"ABCDEF12"},
      {L"ABC", 12, 8, L"ABC12"},
      {L"ABC", 12, 1, L"12"},
      {L"ABC", 12, 2, L"12"},
      {L"ABCDEFGH", 7, 8, L"ABCDEFG7"},
      {L"ABCDEFGH", 0, 8, L"ABCDEFG0"},
      {L"ABCDEFGH", -5, 8, L"ABCDEF-5"},
      {L"Wpt", 123456, 4, L"123456"},
      // A blank that ends the cut stays: the digits follow it directly.
      {L"AB CD", 3, 4, L"AB 3"},
  };
  for (auto const& c : cases) {
    WaypointId_t const key(Name_t(c.name), WaypointType_t(WaypointType_t::Type_t(5)), true);
    WaypointId_t const numbered = NumberedWptKey(key, c.number, c.maximum);
    EXPECT_EQ(numbered.Name().Str(), c.expected) << c.number << " / " << c.maximum;
    EXPECT_EQ(static_cast<int>(numbered.Type().Type()), 5);
    EXPECT_TRUE(numbered.Flag());
  }
  // The comparison key follows the new name.
  EXPECT_TRUE(NumberedWptKey(WaypointId_t(Name_t(L"abc")), 1, 8).Name().Equals(Name_t(L"ABC1")));
}

TEST(GdbNumberedKeys, OtherKindsAddABlankAndTheNumber) {
  struct Case_t {
    int number;
    std::wstring route, track;
  };
  std::vector<Case_t> const cases{
      {1, L"Home 1", L"Home 001"},
      {3, L"Home 3", L"Home 003"},
      {42, L"Home 42", L"Home 042"},
      {1000, L"Home 1000", L"Home 1000"},
      {1234, L"Home 1234", L"Home 1234"},
      {-2, L"Home -2", L"Home -002"},
  };
  for (auto const& c : cases) {
    RouteId_t const route(Name_t(L" Home "), true, true);
    RouteId_t const numberedRoute = NumberedRteKey(route, c.number);
    EXPECT_EQ(numberedRoute.Name().Str(), c.route);
    EXPECT_TRUE(numberedRoute.AutoNamed());
    EXPECT_TRUE(numberedRoute.ReadOnly());

    TrackId_t track(Name_t(L"Home"), TrackType_t::Type_t(2));
    track.Flag(true);
    TrackId_t const numberedTrack = NumberedTrkKey(track, c.number);
    EXPECT_EQ(numberedTrack.Name().Str(), c.track);
    EXPECT_EQ(numberedTrack.Type().Type(), TrackType_t::Type_t(2));
    EXPECT_TRUE(numberedTrack.Flag());

    EXPECT_EQ(NumberedKovlKey(KmlOverlayDataId_t(Name_t(L"Home")), c.number).Name().Str(), c.route);
    EXPECT_EQ(NumberedJovlKey(JnxOverlayDataId_t(Name_t(L"Home")), c.number).Name().Str(), c.route);
  }
  EXPECT_FALSE(NumberedRteKey(RouteId_t(Name_t(L"Home")), 3).AutoNamed());
}

}  // namespace gdb::numberedkeystest
