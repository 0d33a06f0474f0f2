// The trip planner's day contents on the data store: day routes made, started at 09:00
// local time and given layovers; points placed before a point shared with the next day,
// at itinerary indices and with their neighbours' profiles; lodging replacing end-of-day
// points across days; adventures as start, shaping and end points and their removal.
#include <gtest/gtest.h>

#include "ADV_Adventure.h"
#include "GDB_AdventureMetadata.h"
#include "GDB_Track.h"
#include "GDB_Trackpoint.h"
#include "GdbDatabaseTestSupport.h"
#include "GfiCollectionFileSupport.h"
#include "GfiTripSupport.h"
#include "JNL_Superjournal.h"

namespace gfi::tripdaycontentstest {

using namespace gfitrip;

class GfiTripDayContents : public TripTest {
 protected:
  void SetUp() override {
    TripTest::SetUp();
    mTrip = CreateTrip(L"T", 3, glo::TimeSpan_t(8 * 3600.0), false, {}, nullptr);
  }

  // A hub of `count` days; the days' ids.
  std::vector<int> Hub(unsigned count, glo::Optional_t<glo::Time_t> date = {},
                       Folder_t::FolderType_t type = Folder_t::HubFolder, std::uint32_t first = 1) {
    return Store().GetFolder(MakeHub(mTrip, L"Hub", count, first, date, type)).ChildListIds();
  }

  void Add(gdb::WaypointId_t const& waypoint, int day, glo::Optional_t<int> profile = {}) {
    AddStandardWaypointToDay(waypoint, day, profile, gdb::RouteWaypoint_t::Via, false);
  }

  int mTrip = -1;
};

TEST_F(GfiTripDayContents, TheFirstWaypointMakesTheDayRouteStartingAtNineLocal) {
  tlx::test::FakeTimeZone_t zone(7200);
  const int day = Hub(1, glo::Time_t(2015, 6, 10, 0, 0, 0))[0];
  Store().GetList(day);
  const gdb::WaypointId_t a = Wpt(L"a", 0, 0);
  Add(a, day);
  ASSERT_TRUE(Day(day).ItineraryRoute().IsKnown());
  const gdb::RouteId_t key = Day(day).ItineraryRoute().Value();
  EXPECT_EQ(key.Name().Str(), win::ResourceString(L"crl", L"IDS_CRL_DASH_DELIMITER", "", 0,
                                                  Store().GetFolder(mTrip).Name().Str(), Day(day).Name().Str()));
  gdb::Route_t const& route = RouteOf(day);
  EXPECT_EQ(route.ProfileId(), 1);
  EXPECT_EQ(route.DefaultStartTime().Value(), glo::Time_t(2015, 6, 10, 7, 0, 0));
  EXPECT_TRUE(Store().KeyIsInList(key, day));
  EXPECT_TRUE(Store().KeyIsInList(a, day));

  // Every point after the first has a layover, 1800 s by default.
  Add(Wpt(L"b", 1, 0), day);
  AddRouteWaypointsToDay({gdb::RouteWaypoint_t(Wpt(L"s", 2, 0), gdb::Path_t())}, day, {}, true);
  gdb::Route_t const& after = RouteOf(day);
  ASSERT_EQ(after.Segments().size(), 3u);
  for (auto it = std::next(after.via_begin()); it != after.via_end(); ++it) {
    ASSERT_TRUE(it->via.StopDuration().IsKnown());
    EXPECT_EQ(it->via.StopDuration().Value().Seconds(), 1800.0);
  }
}

// A trip's dates are local midnights; east of Greenwich that instant still lies on the
// day before in UTC, and the day's route must start on the day the user chose.
TEST_F(GfiTripDayContents, ADatedDayStartsOnItsOwnDateEastOfGreenwich) {
  const ComputerZone_t computer("CET-1");
  tlx::test::FakeTimeZone_t zone(3600);
  const int trip = CreateTrip(L"East", 1, glo::TimeSpan_t(8 * 3600.0), false,
                              glo::Time_t(2015, 6, 10, 12, 0, 0), nullptr);
  const glo::Time_t start = Store().GetFolder(trip).TripData().Value().startDate.Value();
  ASSERT_EQ(start, glo::Time_t(2015, 6, 9, 23, 0, 0));
  const int day = Store().GetFolder(MakeHub(trip, L"Hub", 1, 1, start)).ChildListIds()[0];
  Add(Wpt(L"a", 0, 0), day);
  EXPECT_EQ(RouteOf(day).DefaultStartTime().Value(), glo::Time_t(2015, 6, 10, 8, 0, 0));
}

TEST_F(GfiTripDayContents, AnUndatedDayStartsAsManyDaysFromToday) {
  tlx::test::FakeTimeZone_t zone(0);
  const int day = Hub(1, {}, Folder_t::HubFolder, 3)[0];
  Add(Wpt(L"a", 0, 0), day);
  const glo::Time_t now;
  const glo::Time_t expected = now.DayUtc(now.DayUtc() + 3).GetMidnightUtc() + glo::TimeSpan_t(9 * 3600.0);
  EXPECT_EQ(RouteOf(day).DefaultStartTime().Value(), expected);
}

TEST_F(GfiTripDayContents, AppendingGoesBeforeThePointSharedWithTheNextDay) {
  tlx::test::FakeTimeZone_t zone(0);
  const std::vector<int> days = Hub(2);
  const gdb::WaypointId_t a = Wpt(L"A", 0, 0), b = Wpt(L"B", 1, 0), c = Wpt(L"C", 2, 0), x = Wpt(L"X", 3, 0);
  Add(a, days[0]);
  Add(b, days[0]);
  Add(b, days[1]);
  Add(c, days[1]);
  Add(x, days[0]);
  EXPECT_EQ(RouteNames(days[0]), (std::vector<std::wstring>{L"A", L"X", L"B"}));

  // A day of the single shared point becomes B, X, B.
  const std::vector<int> more = Hub(2);
  Add(b, more[0]);
  Add(b, more[1]);
  Add(c, more[1]);
  Add(x, more[0]);
  EXPECT_EQ(RouteNames(more[0]), (std::vector<std::wstring>{L"B", L"X", L"B"}));
}

TEST_F(GfiTripDayContents, IndicesAndProfilesOfNewPoints) {
  tlx::test::FakeTimeZone_t zone(0);
  const int day = Hub(1)[0];
  const gdb::WaypointId_t a = Wpt(L"A", 0, 0), b = Wpt(L"B", 1, 0), c = Wpt(L"C", 2, 0), d = Wpt(L"D", 3, 0);
  Add(a, day, 1);
  Add(b, day, 3);
  // An index at or past the number of stops inserts before the last stop ...
  gdb::RouteWaypoint_t plain(c, gdb::Path_t());
  AddRouteWaypointsToDay({plain}, day, glo::Optional_t<unsigned long long>(5), false);
  EXPECT_EQ(RouteNames(day), (std::vector<std::wstring>{L"A", L"C", L"B"}));
  // ... and takes the profile of the point it goes before.
  EXPECT_EQ(RouteOf(day).Via(1)->via.ProfileId().Value(), 3);
  // The index form of the single waypoint appends at the end instead.
  AddStandardWaypointToDay(d, day, 7ULL, glo::Optional_t<int>(), false);
  EXPECT_EQ(RouteNames(day), (std::vector<std::wstring>{L"A", L"C", L"B", L"D"}));
  EXPECT_EQ(RouteOf(day).Via(3)->via.StopDuration().Value().Seconds(), 1800.0);
  EXPECT_TRUE(Store().KeyIsInList(d, day));

  // Appended after a last point of profile 1, a point without profile gets 1.
  const int other = Hub(1)[0];
  Add(a, other, 1);
  AddRouteWaypointsToDay({gdb::RouteWaypoint_t(b, gdb::Path_t())}, other, {}, true);
  EXPECT_EQ(RouteOf(other).Via(1)->via.ProfileId().Value(), 1);
}

TEST_F(GfiTripDayContents, LodgingReplacesTheEndOfDayAndStartsTheFollowingDays) {
  tlx::test::FakeTimeZone_t zone(0);
  const std::vector<int> days = Hub(3);
  const gdb::WaypointId_t a = Wpt(L"A", 0, 0), b = Wpt(L"B", 1, 0);
  const gdb::WaypointId_t eod = Wpt(L"Evening", 2, 0, 19);
  const gdb::WaypointId_t inn = Wpt(L"Inn", 3, 0, 0, 43);
  Add(a, days[0]);
  Add(b, days[0]);
  Add(eod, days[0]);
  Add(a, days[1]);
  Add(b, days[1]);
  Add(b, days[2]);
  Add(a, days[2]);
  mQuestions.answers = {6};
  AddWaypointToDay(inn, days[0], 1000ULL, glo::Optional_t<int>());
  EXPECT_EQ(RouteNames(days[0]), (std::vector<std::wstring>{L"A", L"B", L"Inn"}));
  EXPECT_TRUE(Geo().wpt_find(eod) == Geo().wpt_end());
  ASSERT_EQ(mQuestions.asked.size(), 1u);
  EXPECT_EQ(mQuestions.asked[0], Gfi(L"IDS_GFI_LODGINGWAYPOINT") + L" " + Gfi(L"IDS_GFI_ADDLODGINGFROMDAY"));
  EXPECT_EQ(RouteNames(days[1]).front(), L"Inn");
  EXPECT_EQ(RouteNames(days[2]).front(), L"Inn");

  // A day whose route holds one point replaces nothing.
  const int single = Hub(1)[0];
  const gdb::WaypointId_t city = Wpt(L"Town", 5, 0, 19);
  Add(city, single);
  AddWaypointToDay(inn, single, 1000ULL, glo::Optional_t<int>());
  EXPECT_EQ(RouteNames(single), (std::vector<std::wstring>{L"Town", L"Inn"}));
}

TEST_F(GfiTripDayContents, LodgingStartingATravelDayEndsTheDayBefore) {
  tlx::test::FakeTimeZone_t zone(0);
  const int before = Hub(1)[0];
  const int travel = Hub(1, {}, Folder_t::TravelDayFolder, 2)[0];
  const gdb::WaypointId_t a = Wpt(L"A", 0, 0), b = Wpt(L"B", 1, 0), c = Wpt(L"C", 2, 0);
  const gdb::WaypointId_t eodBefore = Wpt(L"Night", 3, 0, 19), eodTravel = Wpt(L"Dawn", 4, 0, 19);
  const gdb::WaypointId_t inn = Wpt(L"Inn", 5, 0, 0, 268);
  Add(a, before);
  Add(b, before);
  Add(eodBefore, before);
  Add(eodTravel, travel);
  Add(b, travel);
  Add(c, travel);
  AddWaypointToDay(inn, travel, 0ULL, glo::Optional_t<int>());
  EXPECT_EQ(RouteNames(travel), (std::vector<std::wstring>{L"Inn", L"B", L"C"}));
  EXPECT_EQ(RouteNames(before), (std::vector<std::wstring>{L"A", L"B", L"Inn"}));
  EXPECT_TRUE(mQuestions.asked.empty());
}

// Where a lodging that ends or starts a hub day stops starting the following days: at a
// day that already moves on to another lodging after the point where the lodging went in
// (the day itself or a following one), at the first day of a following travel-day folder,
// at the end of the trip, and at any answer but Yes. The question comes once, and only
// when there is a following day; a lodging earlier in the day than the new one stops
// nothing, and a following day without a route gets one.
TEST_F(GfiTripDayContents, LodgingStopsWhereADayMovesOnToAnotherLodging) {
  tlx::test::FakeTimeZone_t zone(0);
  using Days_t = std::vector<std::vector<std::wstring>>;
  struct Case_t {
    std::wstring what;
    Days_t hub;     // the points of the hub's days
    Days_t travel;  // the points of the days of a travel-day folder after the hub
    unsigned long long index;  // where the lodging goes into the hub's first day
    int answer;
    Days_t expected;  // every day's route afterwards, hub days first
    std::size_t asked;
  };
  const std::vector<Case_t> cases = {
      {L"a following day moves on later that day", {{L"A", L"B", L"Eve"}, {L"C", L"Hotel", L"D"}, {L"E", L"F"}}, {},
       1000, 6, {{L"A", L"B", L"Inn"}, {L"Inn", L"C", L"Hotel", L"D"}, {L"E", L"F"}}, 1},
      {L"the day itself moves on after the new lodging", {{L"A", L"Hotel", L"B"}, {L"C", L"D"}}, {}, 0, 6,
       {{L"Inn", L"A", L"Hotel", L"B"}, {L"C", L"D"}}, 0},
      {L"a lodging before the new one stops nothing", {{L"Hotel", L"A", L"Eve"}, {L"C", L"D"}}, {}, 1000, 6,
       {{L"Hotel", L"A", L"Inn"}, {L"Inn", L"C", L"D"}}, 1},
      {L"No keeps the following days", {{L"A", L"Eve"}, {L"C", L"D"}}, {}, 1000, 7, {{L"A", L"Inn"}, {L"C", L"D"}}, 1},
      {L"the first travel day after the hub is the last one",
       {{L"A", L"Eve"}, {L"C", L"D"}},
       {{L"E", L"F"}, {L"G", L"H"}},
       1000,
       6,
       {{L"A", L"Inn"}, {L"Inn", L"C", L"D"}, {L"Inn", L"E", L"F"}, {L"G", L"H"}},
       1},
      {L"the trip's last day asks nothing", {{L"A", L"Eve"}}, {}, 1000, 6, {{L"A", L"Inn"}}, 0},
      {L"a following day without a route gets one", {{L"A", L"Eve"}, {}, {L"C", L"D"}}, {}, 1000, 6,
       {{L"A", L"Inn"}, {L"Inn"}, {L"Inn", L"C", L"D"}}, 1},
  };
  // The points by name, made again where an earlier case's lodging erased them.
  auto point = [this](std::wstring const& name) {
    const int type = name == L"Eve" ? 19 : 0;
    const std::uint16_t featureClass = name == L"Hotel" ? 43 : name == L"Inn" ? 268 : 0;
    const gdb::WaypointId_t key = gfitest::WptKey(name, type);
    if (Geo().wpt_find(key) != Geo().wpt_end()) return key;
    return Wpt(name, static_cast<double>(name[0] - L'A'), static_cast<double>(name.size()), type, featureClass);
  };
  int n = 0;
  for (Case_t const& c : cases) {
    SCOPED_TRACE(c.what);
    const int trip = CreateTrip(L"Stop " + std::to_wstring(++n), 1, glo::TimeSpan_t(8 * 3600.0), false, {}, nullptr);
    std::vector<int> days = Store().GetFolder(MakeHub(trip, L"Hub", static_cast<unsigned>(c.hub.size()), 1)).ChildListIds();
    if (!c.travel.empty()) {
      const int folder = MakeHub(trip, L"Road", static_cast<unsigned>(c.travel.size()),
                                 static_cast<std::uint32_t>(c.hub.size() + 1), {}, Folder_t::TravelDayFolder);
      for (int day : Store().GetFolder(folder).ChildListIds()) days.push_back(day);
    }
    Days_t points = c.hub;
    points.insert(points.end(), c.travel.begin(), c.travel.end());
    for (std::size_t d = 0; d < points.size(); ++d) {
      for (std::wstring const& name : points[d]) Add(point(name), days[d]);
    }
    mQuestions.asked.clear();
    mQuestions.answers = {c.answer};
    EXPECT_TRUE(AddLodgingWaypointToDay(point(L"Inn"), days[0], c.index, glo::Optional_t<int>()));
    Days_t routes;
    for (int day : days) routes.push_back(RouteNames(day));
    EXPECT_EQ(routes, c.expected);
    EXPECT_EQ(mQuestions.asked.size(), c.asked);
  }
}

class GfiTripAdventure : public GfiTripDayContents {
 protected:
  // An adventure around a zig-zag track of `points` points, one every `step` seconds.
  std::unique_ptr<adv::Adventure_t> MakeAdventure(int points, double step) {
    gdb::Track_t track;
    for (int i = 0; i < points; ++i) {
      gdb::Trackpoint_t point;
      point.Position = Km(10 + (i % 2) * 2.0, i * 1.0);
      if (step > 0) point.Time = glo::Time_t(static_cast<long>(1400000000 + i * step));
      track.push_back(point);
    }
    const gdb::TrackId_t key(gdb::Name_t(L"Ride"), gdb::TrackType_t::Type_t(0));
    auto adventure = std::make_unique<adv::Adventure_t>(key, track, L"Device", "adv-1");
    adventure->Title(L"Loop");
    return adventure;
  }

  int CountType(int day, int type) {
    int n = 0;
    for (auto const& s : RouteOf(day).Segments()) n += static_cast<int>(s.via.WaypointId().Type().Type()) == type;
    return n;
  }
};

TEST_F(GfiTripAdventure, StartShapingAndEndPointsWithTheirLayovers) {
  tlx::test::FakeTimeZone_t zone(0);
  const int day = Hub(1)[0];
  Add(Wpt(L"A", 0, 0), day);
  Add(Wpt(L"B", 1, 0), day);
  auto adventure = MakeAdventure(12, 900.0 * 10 / 11);
  ASSERT_TRUE(adventure->Duration().IsKnown());
  AddAdventureToDay(*adventure, day);
  gdb::Route_t const& route = RouteOf(day);
  ASSERT_EQ(route.Segments().size(), 14u);
  int shaping = 0;
  for (auto it = std::next(route.via_begin()); it != route.via_end(); ++it) {
    if (it->via.Type() == gdb::RouteWaypoint_t::Shaping) {
      ++shaping;
      EXPECT_NEAR(it->via.StopDuration().Value().Seconds(), adventure->Duration().Value().Seconds() / 10, 1e-6);
      EXPECT_EQ(it->via.ProfileId().Value(), 6);
    } else {
      EXPECT_EQ(it->via.StopDuration().Value().Seconds(), 1800.0);
    }
  }
  EXPECT_EQ(shaping, 10);
  EXPECT_EQ(CountType(day, 20), 2);
  auto start = route.Via(2);
  EXPECT_EQ(start->via.WaypointId().Name().Str(), win::ResourceString(L"crl", L"IDS_CRL_ADV_START_WPT", "", 0, L"Loop"));
  EXPECT_TRUE(IsStartOfCompleteAdventure(start, route));
  EXPECT_FALSE(IsStartOfCompleteAdventure(route.Via(13), route));

  // Removed by its start: start, shaping and end go; the list loses start and end.
  gdb::Route_t copy = route;
  const gdb::RouteId_t key = Day(day).ItineraryRoute().Value();
  const gdb::WaypointId_t startKey = copy.Via(2)->via.WaypointId();
  const gdb::WaypointId_t endKey = copy.Via(13)->via.WaypointId();
  RemoveAdventureFromDay(copy.Via(2), key, copy, day, Geo(), true);
  EXPECT_EQ(RouteNames(day), (std::vector<std::wstring>{L"A", L"B"}));
  EXPECT_FALSE(Store().KeyIsInList(startKey, day));
  EXPECT_FALSE(Store().KeyIsInList(endKey, day));
}

TEST_F(GfiTripAdventure, TwoPointsWithoutDurationAndRemovalKeepingViaPoints) {
  tlx::test::FakeTimeZone_t zone(0);
  const int day = Hub(1)[0];
  auto adventure = MakeAdventure(2, 0);
  AddAdventureToDay(*adventure, day);
  gdb::Route_t route = RouteOf(day);
  ASSERT_EQ(route.Segments().size(), 2u);
  EXPECT_EQ(route.Via(0)->via.StopDuration().Value().Seconds(), 1800.0);
  EXPECT_EQ(route.Via(1)->via.StopDuration().Value().Seconds(), 1800.0);
  EXPECT_EQ(route.Via(0)->via.Type(), gdb::RouteWaypoint_t::Via);
  // A via point between start and end stays when the adventure goes.
  const gdb::RouteId_t key = Day(day).ItineraryRoute().Value();
  route.insert(std::next(route.via_begin()), gdb::RouteWaypoint_t(Wpt(L"M", 11, 0.5), gdb::Path_t()), gdb::Path_t(),
               true);
  Geo().rte_update_noAutoname(key, route);
  RemoveAdventureFromDay(route.via_begin(), key, route, day, Geo(), true);
  EXPECT_EQ(RouteNames(day), (std::vector<std::wstring>{L"M"}));

  // Once the end is gone the start is no longer the start of a complete adventure, and
  // removing what is left erases the route.
  const int other = Hub(1)[0];
  AddAdventureToDay(*adventure, other);
  route = RouteOf(other);
  const gdb::RouteId_t otherKey = Day(other).ItineraryRoute().Value();
  RemoveWaypointFromRoute(std::next(route.via_begin()), otherKey, route, Geo(), true);
  route = RouteOf(other);
  EXPECT_FALSE(IsStartOfCompleteAdventure(route.via_begin(), route));
  RemoveAdventureFromDay(route.via_begin(), otherKey, route, other, Geo(), true);
  EXPECT_TRUE(Geo().rte_find(otherKey) == Geo().rte_end());
}

TEST_F(GfiTripAdventure, WithoutATrackNothingHappens) {
  const int day = Hub(1)[0];
  auto adventure = MakeAdventure(3, 0);
  adventure->Database().trk_erase(adventure->Metadata().MainTrackId());
  AddAdventureToDay(*adventure, day);
  EXPECT_FALSE(Day(day).ItineraryRoute().IsKnown());
  EXPECT_TRUE(mQuestions.asked.empty());
}

// Adding an adventure is one step of the application history.
TEST_F(GfiTripAdventure, AddingAnAdventureUndoesAndRedoesWhole) {
  tlx::test::FakeTimeZone_t zone(0);
  const int day = Hub(1)[0];
  Add(Wpt(L"A", 0, 0), day);
  auto adventure = MakeAdventure(5, 600.0);
  Store().TransactionComplete();
  auto state = [this] { return std::make_pair(gfitest::WriteCollection(Store()), gdbtest::Dump(Geo())); };
  const auto before = state();
  AddAdventureToDay(*adventure, day);
  Store().TransactionComplete();
  const auto after = state();
  ASSERT_NE(before, after);
  journal::Superjournal().Undo();
  EXPECT_EQ(state(), before);
  journal::Superjournal().Redo();
  EXPECT_EQ(state(), after);
}

}  // namespace gfi::tripdaycontentstest
