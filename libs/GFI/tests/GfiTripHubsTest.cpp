// The trip planner's hubs on the data store: a road hub's travel days ending at end-of-day
// waypoints where the daily travel time of the routes over the roads runs out (the
// kilometre-per-hour roads behind the auto-route manager), return days, hubs without routing,
// flying hubs with their airports and times; and whole planner operations undone and
// redone as one step, byte for byte.
#include <gtest/gtest.h>

#include "BIN_StringStream.h"
#include "DOC_Document.h"
#include "GfiCollectionFileSupport.h"
#include "GdbDatabaseTestSupport.h"
#include "GfiTripSupport.h"
#include "JNL_Superjournal.h"

namespace gfi::triphubstest {

using namespace gfitrip;

// Sets up the roads that the routing needs around the base class's store. On these roads one
// kilometre takes one hour, so a waypoint's first coordinate can be read as hours of travel from
// the start.
class GfiTripHubs : public TripTest {
 protected:
  void SetUp() override {
    TripTest::SetUp();
    // The hubs' profile routes over the roads.
    mProfiles.Preferences(1).UseAutoroute(true);
    mRoads = std::make_unique<RoadLegs_t>();
    // Without usable roads the travel times below would mean nothing, so the test ends here.
    ASSERT_TRUE(mRoads->Ready());
  }
  void TearDown() override {
    TripTest::TearDown();
    // The roads go after the base class has taken down its store, the reverse of the order in
    // SetUp.
    mRoads.reset();
  }
  // The daily limit is given in hours to match the roads, and the start date is left unknown
  // unless a test needs it.
  int Trip(unsigned days, double dailyHours, bool round, glo::Optional_t<glo::Time_t> start = {}) {
    return CreateTrip(L"T", days, glo::TimeSpan_t(dailyHours * 3600.0), round, start, nullptr);
  }
  std::vector<int> Folders(int trip) { return Store().GetFolder(trip).ChildFolderIds(); }

  // Held by pointer, so that the roads are made and dropped at chosen points of SetUp and TearDown
  // and not with the fixture object.
  std::unique_ptr<RoadLegs_t> mRoads;
};

TEST_F(GfiTripHubs, OneWayHubTwentyHoursAwayGetsTwoTravelDays) {
  tlx::test::FakeTimeZone_t zone(0);
  std::vector<std::uint32_t> radii;
  map::SetCitySearch(std::make_unique<Cities_t>(L"Springfield", &radii));
  const int trip = Trip(3, 8, false);
  const gdb::WaypointId_t home = Wpt(L"Start", 0, 0);
  const gdb::WaypointId_t hub = Wpt(L"Lake", 20, 0);
  // 20 hours at 8 hours a day split into 8 + 8 + 4: two full travel days and an arrival on the
  // third. Two days were asked for, so one more is needed and the planner asks its question once.
  AddHub(trip, 1, hub, home, 2, {}, &mUsage);

  ASSERT_EQ(mQuestions.asked.size(), 1u);
  EXPECT_EQ(mQuestions.asked[0], Crl(L"IDS_CRL_TRIP_EXTEND_CREATE"));
  const std::vector<int> folders = Folders(trip);
  ASSERT_EQ(folders.size(), 2u);
  Folder_t const& travel = Store().GetFolder(folders[0]);
  EXPECT_EQ(travel.Type(), Folder_t::TravelDayFolder);
  EXPECT_EQ(travel.Name().Str(),
            win::ResourceString(L"crl", L"IDS_CRL_TP_TRAVEL_DAY_FOLDER_NAME", "", 0, L"Start", L"Lake"));
  EXPECT_EQ(Store().GetFolder(folders[1]).Type(), Folder_t::HubFolder);
  EXPECT_EQ(Store().GetFolder(folders[1]).Name().Str(), L"Lake");
  const std::vector<int> days = Days(trip);
  ASSERT_EQ(days.size(), 3u);
  // Two of the three days are travel days, which leaves one for the hub folder.
  EXPECT_EQ(travel.ChildListIds().size(), 2u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Day(days[i]).DayNumber(), static_cast<unsigned>(i + 1));
  // Both travel days must end at a waypoint made from the city search. The name is compared by its
  // beginning, because the second one cannot have the same name as the first.
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const std::vector<std::wstring> names = RouteNames(days[i]);
    ASSERT_GE(names.size(), 2u);
    const gdb::WaypointId_t last = std::prev(RouteOf(days[i]).via_end())->via.WaypointId();
    EXPECT_EQ(static_cast<int>(last.Type().Type()), 19);
    EXPECT_EQ(last.Name().Str().rfind(L"Springfield", 0), 0u);
  }
  EXPECT_EQ(RouteNames(days[0]).front(), L"Start");
  const std::vector<std::wstring> arrival = RouteNames(days[2]);
  ASSERT_EQ(arrival.size(), 2u);
  // The days join up: the last one starts at the waypoint where the second travel day ended.
  EXPECT_EQ(arrival[0], RouteNames(days[1]).back());
  EXPECT_EQ(arrival[1], L"Lake");
  ASSERT_FALSE(radii.empty());
  EXPECT_EQ(radii[0], 21434637u);
  ASSERT_EQ(mUsage.events.size(), 1u);
  EXPECT_EQ(mUsage.events[0], std::make_pair(std::wstring(L"hub_added"), std::wstring(L"1")));
}

TEST_F(GfiTripHubs, WithoutACitySearchTheDaysEndAtEndOfDay) {
  tlx::test::FakeTimeZone_t zone(0);
  const int trip = Trip(3, 8, false);
  // The same journey with three days asked for. That is enough for 8 + 8 + 4 hours, so no question
  // is put, and without a city the end of the day gets the general text as its name.
  AddHub(trip, 1, Wpt(L"Lake", 20, 0), Wpt(L"Start", 0, 0), 3, {}, nullptr);
  const std::vector<int> days = Days(trip);
  ASSERT_EQ(days.size(), 3u);
  EXPECT_EQ(RouteNames(days[0]).back().rfind(Crl(L"IDS_CRL_TP_END_OF_DAY"), 0), 0u);
  EXPECT_TRUE(mQuestions.asked.empty());
}

TEST_F(GfiTripHubs, ProfileZeroMakesTheAskedDaysWithoutRouting) {
  tlx::test::FakeTimeZone_t zone(0);
  mProfiles.CreateProfile(L"None", L"", pro::Unknown);
  // The fake numbers custom profiles from 1000 on; profile 0 must exist for the hub.
  struct Zero_t : gdbtest::FakeProfileManager_t {
    // Adds profile 0 to those the fake already knows and leaves the answer for other ids to it.
    bool ProfileExists(int id) const override { return id == 0 || FakeProfileManager_t::ProfileExists(id); }
  } zero;
  pro::InstallProfileManager(&zero);
  const int trip = Trip(3, 8, false);
  AddHub(trip, 0, Wpt(L"Lake", 20, 0), Wpt(L"Start", 0, 0), 3, {}, nullptr);
  // The local manager is replaced before it goes out of scope, and the second half of the test
  // needs the usual one, which does not know profile 999.
  pro::InstallProfileManager(&mProfiles);
  const std::vector<int> folders = Folders(trip);
  // Although the hub is 20 hours away there is no travel folder: without routing there is no
  // travel time to divide into days.
  ASSERT_EQ(folders.size(), 1u);
  EXPECT_EQ(Store().GetFolder(folders[0]).Type(), Folder_t::HubFolder);
  EXPECT_EQ(Days(trip).size(), 3u);
  // The first day takes the whole way from start to hub, with no end-of-day waypoint in between.
  EXPECT_EQ(RouteNames(Days(trip)[0]), (std::vector<std::wstring>{L"Start", L"Lake"}));

  // A profile that does not exist changes nothing.
  const int other = Trip(3, 8, false);
  AddHub(other, 999, Wpt(L"Sea", 5, 0), {}, 3, {}, nullptr);
  EXPECT_TRUE(Store().GetFolder(other).Children().empty());
}

TEST_F(GfiTripHubs, ReturnDaysFollowTheWayBack) {
  tlx::test::FakeTimeZone_t zone(0);
  // The distance gives the hours each way, and returnDays is the size expected of the travel
  // folder behind the hub, with 0 meaning that there is none.
  struct Case_t {
    double hubKm;
    unsigned asked;
    std::size_t returnDays;
  } const cases[] = {
      {10, 3, 2},  // 10 h back at 8 h a day: trunc(10/8) + 1
      {5, 3, 0},   // 5 h back fits the last day
      {5, 1, 1},   // one day asked, 5 + 5 h exceed 8 h
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.hubKm);
    SCOPED_TRACE(c.asked);
    // The cases use the same trip and waypoint names, so each begins afresh.
    Reset();
    const int trip = Trip(c.asked, 8, true);
    AddHub(trip, 1, Wpt(L"Hub", c.hubKm, 0), Wpt(L"Home", 0, 0), c.asked, {}, nullptr);
    const std::vector<int> folders = Folders(trip);
    std::size_t back = 0;
    // The way out lies in front of the hub, so a travel folder in last place can only be the way
    // back. If the hub is last, the count stays 0.
    if (Store().GetFolder(folders.back()).Type() == Folder_t::TravelDayFolder) {
      back = Store().GetFolder(folders.back()).ChildListIds().size();
      // The folder is named in the direction of travel, from the hub to home.
      EXPECT_EQ(Store().GetFolder(folders.back()).Name().Str(),
                win::ResourceString(L"crl", L"IDS_CRL_TP_TRAVEL_DAY_FOLDER_NAME", "", 0, L"Hub", L"Home"));
    }
    EXPECT_EQ(back, c.returnDays);
    const std::vector<int> days = Days(trip);
    // Holds for each case: if no return folder is needed, the way home is on the hub's own last
    // day.
    EXPECT_EQ(RouteNames(days.back()).back(), L"Home");
  }
}

TEST_F(GfiTripHubs, SurplusDaysContinueAfterTheNewHub) {
  tlx::test::FakeTimeZone_t zone(0);
  const int trip = Trip(5, 8, false);
  // The hub is one hour away and is given all five days, but just the first one gets a route.
  AddHub(trip, 1, Wpt(L"A", 1, 0), Wpt(L"Home", 0, 0), 5, {}, nullptr);
  ASSERT_EQ(Days(trip).size(), 5u);
  // Days 2 to 5 of hub A have no route: the next hub takes their place.
  AddHub(trip, 1, Wpt(L"B", 2, 0), {}, 2, {}, nullptr);
  const std::vector<int> days = Days(trip);
  ASSERT_EQ(days.size(), 5u);
  for (std::size_t i = 0; i < days.size(); ++i) EXPECT_EQ(Day(days[i]).DayNumber(), i + 1);
  ASSERT_EQ(Folders(trip).size(), 2u);
  // B gets days 2 to 5, four days although two were asked for, while A keeps day 1. The trip stays
  // at five days.
  EXPECT_EQ(Store().GetFolder(Folders(trip)[1]).ChildListIds().size(), 4u);
}

TEST_F(GfiTripHubs, FlyingHubOfOneDayCarriesHomeAndAirports) {
  tlx::test::FakeTimeZone_t zone(0);
  const int trip = Trip(1, 8, false);
  // AddFlyingHub is not given a home; the waypoint has to be in the database beforehand under the
  // resource's name, and the route then begins and ends there.
  Wpt(Gfi(L"IDS_GFI_HOME"), 0, 0);
  gdb::RouteWaypoint_t out1(Wpt(L"ZRH", 1, 0), gdb::Path_t());
  gdb::RouteWaypoint_t out2(Wpt(L"FRA", 2, 0), gdb::Path_t());
  // FRA is the one airport with a time set, so its arrival time further down must have been worked
  // out from this departure.
  out2.DepartureTime(glo::Time_t(2015, 6, 10, 10, 0, 0));
  gdb::RouteWaypoint_t back(Wpt(L"LIS", 3, 0), gdb::Path_t());
  AddFlyingHub(L"Lisbon", trip, {out1, out2}, {back}, glo::Time_t(2015, 6, 10, 0, 0, 0), &mUsage);
  const std::vector<int> days = Days(trip);
  ASSERT_EQ(days.size(), 1u);
  EXPECT_EQ(Store().GetFolder(Folders(trip)[0]).Name().Str(), L"Lisbon");
  EXPECT_EQ(RouteNames(days[0]),
            (std::vector<std::wstring>{Gfi(L"IDS_GFI_HOME"), L"ZRH", L"FRA", L"LIS", Gfi(L"IDS_GFI_HOME")}));
  gdb::Route_t const& route = RouteOf(days[0]);
  // Index 0 is home, so index 2 is FRA. The arrival is set an hour and a half before the
  // departure: 10:00 gives 8:30.
  EXPECT_EQ(route.Via(2)->via.ArrivalTime().Value(), glo::Time_t(2015, 6, 10, 8, 30, 0));
  EXPECT_EQ(route.Via(2)->via.DepartureTime().Value(), glo::Time_t(2015, 6, 10, 10, 0, 0));
  // The profile belongs to the single waypoint: the two outward airports end up with different
  // ones in the same route.
  EXPECT_EQ(route.Via(1)->via.ProfileId().Value(), 6);
  EXPECT_EQ(route.Via(2)->via.ProfileId().Value(), 1);
  ASSERT_EQ(mUsage.events.size(), 1u);
  EXPECT_EQ(mUsage.events[0], std::make_pair(std::wstring(L"flying_hub_added"), std::wstring(L"2|1|")));
}

// The collection file's bytes and the geodata dump.
std::pair<gfitest::Bytes, std::string> State(gfi::Database_t& db) {
  // Both halves are needed, because folders and lists are in the collection while the routes'
  // waypoints are in the geodata database. An undo that missed one of them would show as a
  // difference.
  return {gfitest::WriteCollection(db), gdbtest::Dump(db.GeoDatabase())};
}

TEST_F(GfiTripHubs, WholeOperationsUndoAndRedoAsOneStep) {
  tlx::test::FakeTimeZone_t zone(0);
  const int trip = Trip(4, 8, false);
  const gdb::WaypointId_t home = Wpt(L"Home", 0, 0);
  const gdb::WaypointId_t lake = Wpt(L"Lake", 20, 0);
  Store().TransactionComplete();
  // Leaves the trip and its two waypoints out of the journal, so that an undo cannot reach behind
  // the first operation.
  Store().ClearUndoJournal();
  // The order matters, as each operation works on the days left by the one before. The lambdas
  // look up days and folders when they run, because none exist while this table is built.
  auto const operations = std::vector<std::pair<char const*, std::function<void()>>>{
      {"AddHub", [&] { AddHub(trip, 1, lake, home, 2, {}, nullptr); }},
      {"SetListDateAndPropagate", [&] { SetListDateAndPropagate(Days(trip)[1], glo::Time_t(2015, 6, 10, 0, 0, 0), trip); }},
      {"AddDayAfterDay", [&] { AddDayAfterDay(trip, Folders(trip).back(), Days(trip).back()); }},
  };
  for (auto const& [name, operation] : operations) {
    SCOPED_TRACE(name);
    const auto before = State(Store());
    operation();
    // Closes all the changes of the operation into one step, which a single Undo must then take
    // back completely.
    Store().TransactionComplete();
    const auto after = State(Store());
    // An operation that did nothing would pass the comparisons below without proving anything.
    ASSERT_NE(before, after);
    journal::Superjournal().Undo();
    EXPECT_EQ(State(Store()), before);
    // Besides being checked, the redo puts back the state that the next operation in the table
    // starts from.
    journal::Superjournal().Redo();
    EXPECT_EQ(State(Store()), after);
  }
}

}  // namespace gfi::triphubstest
