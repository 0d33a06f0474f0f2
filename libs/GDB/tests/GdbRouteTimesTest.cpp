// The derived state of a route: calculated via-point times and distances with fixed times
// propagated backwards, the box of the legs, the routing-mode test and the display lines.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "BASE_Utf.h"
#include "GDB_Route.h"
#include "GEO_Distance.h"
#include "GdbFakeProfileManager.h"
#include "GdbRouteBuilders.h"
#include "WIN_RegValue.h"

using gdb::Path_t;
using gdb::Route_t;
using gdb::RouteWaypoint_t;
using gdbtest::Pos;

namespace gdbroutetimestest {

const glo::Time_t kStart(1600000000L);

glo::Time_t At(long seconds) { return glo::Time_t(kStart.Seconds() + seconds); }

// A with nodes of 60 s and 90 s, B with a node of 30 s, then C; direct legs between the
// steps 0..5. The times are not calculated yet.
Route_t ThreeVias() {
  Route_t route;
  route.push_back(gdbtest::Via(L"A", 0), Path_t(), false);
  route.push_back(gdbtest::Node(1, 60.0), Path_t(Pos(0), Pos(1)));
  route.push_back(gdbtest::Node(2, 90.0), Path_t(Pos(1), Pos(2)));
  route.push_back(gdbtest::Via(L"B", 3), Path_t(Pos(2), Pos(3)), false);
  route.push_back(gdbtest::Node(4, 30.0), Path_t(Pos(3), Pos(4)));
  route.push_back(gdbtest::Via(L"C", 5), Path_t(Pos(4), Pos(5)), false);
  route.DefaultStartTime(kStart);
  return route;
}

RouteWaypoint_t const& ViaAt(Route_t const& route, std::size_t n) { return route.Via(n)->via; }

long Seconds(glo::Optional_t<glo::Time_t> const& time) { return time.Value().Seconds() - kStart.Seconds(); }

class GdbRouteTimes : public testing::Test {
 protected:
  gdbtest::FakeProfileManager_t mProfiles;
  gdbtest::FakeProfileManager_t::Installed_t mInstalled{mProfiles};
};

TEST_F(GdbRouteTimes, OneViaPointStartsAtTheStartTime) {
  Route_t route;
  route.push_back(gdbtest::Via(L"A", 0), Path_t(), false);
  route.DefaultStartTime(kStart);
  route.Via(0)->via.DefaultLayover(glo::TimeSpan_t(60.0));
  route.UpdateAllViaPointTimes();
  RouteWaypoint_t const& a = ViaAt(route, 0);
  EXPECT_EQ(a.CalculatedArrival().Value(), kStart);
  EXPECT_EQ(a.CalculatedDeparture().Value(), kStart);
  EXPECT_FALSE(a.DefaultLayover().IsKnown());
  EXPECT_DOUBLE_EQ(a.LegDistance().Value(), a.Path().Length());
  EXPECT_EQ(a.TravelTime().Seconds(), 0.0);

  // Without a start time: the time of the calculation.
  route.DefaultStartTime(glo::Optional_t<glo::Time_t>());
  const glo::Time_t before;
  route.UpdateAllViaPointTimes();
  const glo::Time_t after;
  EXPECT_GE(ViaAt(route, 0).CalculatedArrival().Value(), before);
  EXPECT_LE(ViaAt(route, 0).CalculatedArrival().Value(), after);
}

TEST_F(GdbRouteTimes, TravelTimesAndDistancesGatherPerStretch) {
  Route_t route = ThreeVias();
  route.UpdateRouteStats();
  EXPECT_EQ(ViaAt(route, 0).TravelTime().Seconds(), 0.0);
  EXPECT_EQ(ViaAt(route, 1).TravelTime().Seconds(), 150.0);
  EXPECT_EQ(ViaAt(route, 2).TravelTime().Seconds(), 30.0);
  EXPECT_EQ(route.TravelTime().Seconds(), 180.0);
  // The legs of a via point and of its nodes: steps 0 to 3 from A, 3 to 5 from B, and C's
  // own leg.
  auto d = [](int a, int b) { return geo::Distance(Pos(a), Pos(b)); };
  EXPECT_NEAR(ViaAt(route, 0).LegDistance().Value(), d(0, 1) + d(1, 2) + d(2, 3), 1e-6);
  EXPECT_NEAR(ViaAt(route, 1).LegDistance().Value(), d(3, 4) + d(4, 5), 1e-6);
  EXPECT_NEAR(ViaAt(route, 2).LegDistance().Value(), geo::Distance(Pos(5), Pos(6)), 1e-6);
  // Without fixed times each via point arrives when the previous one left plus the travel.
  EXPECT_EQ(Seconds(ViaAt(route, 1).CalculatedArrival()), 150);
  EXPECT_EQ(Seconds(ViaAt(route, 1).CalculatedDeparture()), 150);
  EXPECT_EQ(Seconds(ViaAt(route, 2).CalculatedArrival()), 180);

  // Starting in the middle, the via point there gets no travel time of its own.
  route.UpdateViaTimesToEnd(route.Via(1));
  EXPECT_EQ(ViaAt(route, 1).TravelTime().Seconds(), 0.0);
  EXPECT_EQ(ViaAt(route, 2).TravelTime().Seconds(), 30.0);
}

TEST_F(GdbRouteTimes, StopDurationsAndDefaultLayoversAddToDepartures) {
  // No nodes: every travel time is 0.
  Route_t route;
  for (wchar_t const* name : {L"A", L"B", L"C", L"D"}) route.push_back(gdbtest::Via(name, 0), Path_t(), false);
  route.DefaultStartTime(kStart);
  route.Via(2)->via.DefaultLayover(glo::TimeSpan_t(300.0));
  route.Via(3)->via.DefaultLayover(glo::TimeSpan_t(50.0));
  route.Via(3)->via.StopDuration(glo::TimeSpan_t(600.0));
  route.UpdateAllViaPointTimes();
  const long arrivals[] = {0, 0, 0, 300};
  const long departures[] = {0, 0, 300, 900};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(ViaAt(route, i).TravelTime().Seconds(), 0.0) << i;
    EXPECT_EQ(Seconds(ViaAt(route, i).CalculatedArrival()), arrivals[i]) << i;
    EXPECT_EQ(Seconds(ViaAt(route, i).CalculatedDeparture()), departures[i]) << i;
  }
}

TEST_F(GdbRouteTimes, TheFirstFixedTimeSetsTheTimesBeforeIt) {
  // A fixed arrival at C an hour after the start: A and B are timed backwards from it.
  Route_t route = ThreeVias();
  route.Via(2)->via.ArrivalTime(At(3600));
  route.UpdateAllViaPointTimes();
  EXPECT_EQ(Seconds(ViaAt(route, 1).CalculatedDeparture()), 3600 - 30);
  EXPECT_EQ(Seconds(ViaAt(route, 1).CalculatedArrival()), 3600 - 30);
  EXPECT_EQ(Seconds(ViaAt(route, 0).CalculatedDeparture()), 3600 - 30 - 150);
  EXPECT_EQ(Seconds(ViaAt(route, 0).CalculatedArrival()), 3600 - 30 - 150);
  EXPECT_EQ(Seconds(ViaAt(route, 2).ArrivalTimeForDisplay()), 3600);
  EXPECT_EQ(Seconds(ViaAt(route, 2).CalculatedDeparture()), 3600);

  // A stop duration at B is taken off B's arrival when walking back.
  Route_t stop = ThreeVias();
  stop.Via(1)->via.StopDuration(glo::TimeSpan_t(120.0));
  stop.Via(2)->via.ArrivalTime(At(3600));
  stop.UpdateAllViaPointTimes();
  // B has the first fixed value: it propagates from its forward departure (150 + 120).
  EXPECT_EQ(Seconds(ViaAt(stop, 1).CalculatedArrival()), 150);
  EXPECT_EQ(Seconds(ViaAt(stop, 0).CalculatedDeparture()), 0);

  // Fixed values at B and C: only B's propagates.
  Route_t both = ThreeVias();
  both.Via(1)->via.ArrivalTime(At(1000));
  both.Via(2)->via.DepartureTime(At(5000));
  both.UpdateAllViaPointTimes();
  EXPECT_EQ(Seconds(ViaAt(both, 0).CalculatedDeparture()), 1000 - 150);
  EXPECT_EQ(Seconds(ViaAt(both, 0).CalculatedArrival()), 1000 - 150);
  EXPECT_EQ(Seconds(ViaAt(both, 1).CalculatedDeparture()), 1000);
  EXPECT_EQ(Seconds(ViaAt(both, 2).CalculatedArrival()), 1000 + 30);
  EXPECT_EQ(Seconds(ViaAt(both, 2).DepartureTimeForDisplay()), 5000);

  // A fixed time before the start of the update keeps later ones from propagating.
  Route_t later = ThreeVias();
  later.Via(0)->via.DepartureTime(At(0));
  later.UpdateAllViaPointTimes();
  later.Via(2)->via.ArrivalTime(At(9000));
  later.UpdateViaTimesToEnd(later.Via(2));
  EXPECT_EQ(Seconds(ViaAt(later, 0).CalculatedDeparture()), 0);
}

// Times count from 1970: a fixed time too early to walk back from (a device without a set
// clock) leaves the via points before it at their forward times instead of failing the
// whole update.
TEST_F(GdbRouteTimes, FixedTimesJustAfter1970StopTheWalkBack) {
  struct Case_t {
    glo::Optional_t<glo::Time_t> arrival;
    glo::Optional_t<glo::Time_t> departure;
    glo::Optional_t<glo::TimeSpan_t> stop;
    long cArrival;  // seconds since 1970
  };
  const Case_t cases[] = {
      // B leaves 30 s after 1970 and stays an hour: it cannot have arrived before 1970.
      {{}, glo::Time_t(30L), glo::TimeSpan_t(3600.0), 30 + 30},
      // B is reached 100 s after 1970, but A lies 150 s before it.
      {glo::Time_t(100L), {}, {}, 100 + 30},
  };
  for (Case_t const& c : cases) {
    Route_t route = ThreeVias();
    route.Via(1)->via.ArrivalTime(c.arrival);
    route.Via(1)->via.DepartureTime(c.departure);
    route.Via(1)->via.StopDuration(c.stop);
    ASSERT_NO_THROW(route.UpdateRouteStats());
    EXPECT_EQ(Seconds(ViaAt(route, 0).CalculatedArrival()), 0);
    EXPECT_EQ(Seconds(ViaAt(route, 0).CalculatedDeparture()), 0);
    EXPECT_EQ(Seconds(ViaAt(route, 1).CalculatedArrival()), 150);
    EXPECT_EQ(ViaAt(route, 2).CalculatedArrival().Value().Seconds(), c.cArrival);
  }
}

TEST_F(GdbRouteTimes, AMissingDepartureBeforeLeavesTheViaPointAlone) {
  Route_t route = ThreeVias();
  route.UpdateViaCalculatedTimes(route.Via(1));
  EXPECT_FALSE(ViaAt(route, 1).CalculatedArrival().IsKnown());
  EXPECT_FALSE(ViaAt(route, 1).CalculatedDeparture().IsKnown());
}

TEST_F(GdbRouteTimes, BoundingBoxIsTheUnionOfTheLegBoxes) {
  Route_t route = ThreeVias();
  EXPECT_TRUE(route.BoundingBox().IsEmpty());
  // A node's position lying outside every leg does not widen the box.
  route.Via(0)->nodes.front() = gdb::RouteNode_t(Pos(40), 0.0, gdb::WaypointType_t::Type_t(10), 1u, 2u, 3u,
                                                 gdb::ExtFeatureId_t(), 0, glo::TimeSpan_t(60.0), L"", {});
  route.Via(0)->nodes.front().Path(Path_t(Pos(0), Pos(1)));
  route.UpdateBoundingBox();
  geo::Box_t expected;
  for (auto point = route.begin(); point != route.end(); ++point) expected = expected.Union(point->Path().BoundingBox());
  EXPECT_EQ(route.BoundingBox(), expected);
  EXPECT_FALSE(route.BoundingBox().Contains(Pos(40)));
  EXPECT_TRUE(route.BoundingBox().Contains(Pos(6)));
}

TEST_F(GdbRouteTimes, RequiresAutoRouting) {
  mProfiles.Profile(1).mPreferences.UseAutoroute(false);
  mProfiles.Profile(2).mPreferences.UseAutoroute(true);
  Route_t route = ThreeVias();
  EXPECT_FALSE(route.RequiresAutoRouting());  // profile 0, no preferences, no via profiles

  route.ProfileId(1);
  EXPECT_FALSE(route.RequiresAutoRouting());
  route.Via(1)->via.ProfileId(2);
  EXPECT_TRUE(route.RequiresAutoRouting());
  EXPECT_FALSE(route.RequiresAutoRouting(route.Via(2), route.Via(2)));
  EXPECT_TRUE(route.HasRouteableWaypoints(route.Via(0), route.Via(1)));
  EXPECT_FALSE(route.HasRouteableWaypoints(route.Via(0), route.Via(0)));
  route.Via(1)->via.ProfileId(1);
  EXPECT_FALSE(route.RequiresAutoRouting());
  route.Via(1)->via.ProfileId(0);
  EXPECT_FALSE(route.RequiresAutoRouting());

  route.ProfileId(2);
  EXPECT_TRUE(route.RequiresAutoRouting());

  // Own preferences count only without a profile.
  gdb::RoutePreferences_t own;
  own.UseAutoroute(true);
  route.Preferences(own);
  route.ProfileId(1);
  EXPECT_FALSE(route.RequiresAutoRouting());
  route.ProfileId(0);
  EXPECT_TRUE(route.RequiresAutoRouting());
  EXPECT_TRUE(Route_t().RequiresAutoRouting() == false);
}

TEST_F(GdbRouteTimes, RouteLineLevelByScale) {
  const Route_t route = ThreeVias();
  gdb::RouteFilteredLine_t const* const lines = &route.RouteLine(0.0);
  struct Case {
    double scale;
    long level;
  };
  const Case cases[] = {{800, 0},    {800.5, 1}, {2500, 1},    {2500.5, 2}, {8000, 2},
                        {8000.5, 3}, {20000, 3}, {20000.5, 4}, {-1, 0},     {1e9, 4}};
  for (Case const& c : cases) EXPECT_EQ(&route.RouteLine(c.scale) - lines, c.level) << c.scale;
  // Level 0: one segment per leg, in full detail.
  ASSERT_EQ(route.RouteLine().size(), route.total_size());
  std::size_t i = 0;
  for (auto point = route.begin(); point != route.end(); ++point, ++i) {
    EXPECT_EQ(route.RouteLine()[i].Polyline(), point->Path().Polyline());
    EXPECT_EQ(route.RouteLine()[i].Box(), point->Path().BoundingBox());
  }
}

TEST_F(GdbRouteTimes, ZoomLinesMergeLegsIntoBoxedChunks) {
  // Sixty legs of about 300 m, each of a few positions.
  Route_t route;
  for (int step = 0; step < 60; ++step) {
    route.push_back(gdbtest::Via(L"V" + std::to_wstring(step), 0), Path_t(Pos(step - 1), Pos(step)), false);
  }
  route.Via(59)->via.Path(Path_t());
  route.UpdateBoundingBox();
  for (auto level : {Route_t::Level1, Route_t::Level2, Route_t::Level3, Route_t::Level4}) {
    SCOPED_TRACE(level);
    route.UpdateZoomLine(level);
    gdb::RouteFilteredLine_t const& line = route.RouteLine(level == 1 ? 1000 : level == 2 ? 3000 : level == 3 ? 9000 : 30000);
    ASSERT_FALSE(line.empty());
    geo::Box_t all;
    for (std::size_t s = 0; s < line.size(); ++s) {
      // Every chunk but the last holds at least 21 positions, inside its box.
      if (s + 1 < line.size()) {
        EXPECT_GE(line[s].Polyline().size(), 21u);
      }
      for (geo::Position_t const& p : line[s].Polyline()) EXPECT_TRUE(line[s].Box().Contains(p));
      all = all.Union(line[s].Box());
    }
    EXPECT_EQ(all, route.BoundingBox());
    EXPECT_EQ(line[0].Polyline().front(), Pos(0));
    EXPECT_EQ(line[line.size() - 1].Polyline().back(), Pos(59));
  }
  // Coarser levels keep fewer positions.
  EXPECT_GT(route.RouteLine(1000).size(), route.RouteLine(30000).size());
}

TEST(GdbRouteTimesDeathTest, ZoomLevelZeroIsNotAZoomLine) {
  const Route_t route;
  EXPECT_DEATH(route.UpdateZoomLine(Route_t::Level0), "");
  EXPECT_DEATH(route.UpdateZoomLine(Route_t::RouteZoomLevel_t(5)), "");
}

// A user folder shared by a test and its death-test child (a new run of this program,
// which finds the folder in the inherited environment), and the texts of the debug log
// that the child wrote there, its time stamps and the banner of its run taken out: what
// the prints handed to the log, in order.
class DebugLogFolder_t {
 public:
  DebugLogFolder_t() {
    if (char const* made = getenv(kVariable); made && *made) {
      mPath = made;
      return;
    }
    std::string pattern = (std::filesystem::temp_directory_path() / "routeprint-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "no temporary folder";
    mPath = pattern;
    setenv(kVariable, pattern.c_str(), 1);
  }
  // Runs only in the test: the child ends with exit() and unwinds nothing.
  ~DebugLogFolder_t() {
    unsetenv(kVariable);
    std::error_code ignored;
    std::filesystem::remove_all(mPath, ignored);
  }
  DebugLogFolder_t(DebugLogFolder_t const&) = delete;
  DebugLogFolder_t& operator=(DebugLogFolder_t const&) = delete;

  // In the child, before anything has made the process-wide log: a user folder of its own
  // with "ShowDebug" switched on.
  void SwitchLogOn() const {
    std::filesystem::create_directories(mPath / "data");
    std::filesystem::create_directories(mPath / "config");
    setenv("XDG_DATA_HOME", (mPath / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (mPath / "config").c_str(), 1);
    win::Registry().ShowDebug().Set(true);
  }

  std::string Printed() const {
    std::string text;
    std::error_code ignored;
    for (auto const& entry : std::filesystem::directory_iterator(mPath / "data" / "Talvex", ignored)) {
      if (entry.path().extension() != ".log") continue;
      std::ifstream in(entry.path(), std::ios::binary);
      std::ostringstream out;
      out << in.rdbuf();
      text += out.str();
    }
    std::regex const stamp(R"(^\d{1,2}:\d{2}:\d{2}[^:\n]{0,8}: )", std::regex::multiline);
    std::string const plain = std::regex_replace(text, stamp, "");
    std::size_t const start = plain.find("\tRoute_t");
    return start == std::string::npos ? std::string() : plain.substr(start);
  }

 private:
  static constexpr char const* kVariable = "GDB_ROUTE_PRINT_FOLDER";
  std::filesystem::path mPath;
};

// Via A (arrival time fixed, profile 1) with a street node on its leg, then via B.
Route_t PrintedRoute() {
  Route_t route;
  RouteWaypoint_t a = gdbtest::Via(L"A", 0);
  a.ArrivalTime(kStart);
  route.push_back(a, Path_t(), false);
  route.push_back(gdbtest::Node(1, 60.0), Path_t(Pos(0), Pos(1)));
  route.push_back(gdbtest::Via(L"B", 2), Path_t(Pos(1), Pos(2)), false);
  route.ProfileId(1);
  return route;
}

void PrintRouteIntoOwnLog(DebugLogFolder_t const& folder) {
  folder.SwitchLogOn();
  PrintedRoute().DebugPrint();
  std::exit(0);
}

TEST(GdbRouteDebugPrint, EveryViaLegAndEveryPointPerVia) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  DebugLogFolder_t folder;
  EXPECT_EXIT(PrintRouteIntoOwnLog(folder), testing::ExitedWithCode(0), "");

  auto const at = [](int step) {
    return "Lat: " + std::to_string(Pos(step).Lat()) + "\tLon: " + std::to_string(Pos(step).Lon()) + "\n";
  };
  Route_t const route = PrintedRoute();
  std::string const arrival = base::string::ToUtf8(kStart.ToStringLocal(glo::Time_t::eShortDate, glo::Time_t::eMediumTime));
  std::string const points =
      "\t\t\tRouteWayPoint_t Debug Info\n"
      "\t\t\t\tName: A\n"
      "\t\t\t\tArivalTime: " + arrival + "\n"
      "\t\t\t\tPath front " + at(0) +
      "\t\t\t\tPath back " + at(1) +
      "\n\t\t\tRouteNode_t Debug Info:\n"
      "\t\t\t\tType String: Street\n"
      "\t\t\t\t" + at(1) +
      "\t\t\tRouteWayPoint_t Debug Info\n"
      "\t\t\t\tName: B\n"
      "\t\t\t\tPath front " + at(2) +
      "\t\t\t\tPath back " + at(3);
  // For each via point its own leg (A's runs on through the node's leg to B), the
  // profile and then the whole list of points again.
  std::string const expected = "\tRoute_t Debug Info\n"
                               "\t\tThe front Wpt Path " + at(0) + "\t\tThe back Wpt Path " + at(1) +
                               "\t\tProfileId: 1\n\t\tThe Route Nodes: \n" + points +
                               "\t\tThe front Wpt Path " + at(2) + "\t\tThe back Wpt Path " + at(3) +
                               "\t\tProfileId: 1\n\t\tThe Route Nodes: \n" + points;
  EXPECT_EQ(folder.Printed(), expected);
}

}  // namespace gdbroutetimestest
