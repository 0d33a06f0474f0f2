// Merging one database into another: name clashes of waypoints, tracks, routes and
// overlays settled by the driver, and side files outside the workspace adopted into it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "BASE_Utf.h"
#include "GDB_DatabaseMerge.h"
#include "GDB_SideFileFolders.h"
#include "GdbDatabaseTestSupport.h"
#include "GdbSamplePoints.h"
#include "GdbSideFileWorkspace.h"
#include "TLX_TestFolder.h"
#include "WIN_FileCopy.h"
#include "WIN_FileOps.h"

namespace gdb_database_merge_test {

using namespace gdb;
using namespace gdbtest;

// Each role in a merge gets its own fresh database, because merging can change the keys of the
// source as well as the destination.
Database_t NewDb() { return Database_t(Name_t(L"Waypoint"), 10); }

// "Name:type@step desc" per waypoint in key order; the step is that of At() when the
// position is one of them, else the raw latitude.
std::string Waypoints(Database_t const& db) {
  std::ostringstream out;
  for (auto entry = db.wpt_begin(); entry != db.wpt_end(); ++entry) {
    std::int64_t const lat = entry->second.Position().Lat();
    out << Narrow(entry->first.Name().Str()) << ":" << entry->first.Type().Type() << "@";
    // A step n stands for latitude 100000 + 5000n and longitude 200000 + 3000n, so 125000/215000
    // prints as 5. The remainder is tested first, which makes the division exact. Latitude 105325
    // leaves 325 and is printed raw, as is a matching latitude with a foreign longitude.
    if ((lat - 100000) % 5000 == 0 && entry->second.Position().Lon() == 200000 + (lat - 100000) / 5000 * 3000)
      out << (lat - 100000) / 5000;
    else
      out << lat;
    if (!entry->second.Description().empty()) out << " " << Narrow(entry->second.Description());
    out << ";";
  }
  return out.str();
}

// The names of a route's via points in travelling order. A missing route gives "(none)", which
// keeps it apart from a route without via points.
std::string Vias(Database_t const& db, std::wstring const& route) {
  std::string names;
  auto const found = db.rte_find(RteKey(route));
  if (found == db.rte_end()) return "(none)";
  for (auto via = found->second.via_begin(); via != found->second.via_end(); ++via)
    names += Narrow(via->via.WaypointId().Name().Str()) + ";";
  return names;
}

Waypoint_t WptAt(geo::Position_t const& at, std::wstring const& description) {
  Waypoint_t waypoint(at);
  waypoint.Description(description);
  return waypoint;
}

TEST(GdbDatabaseMerge, WaypointClashesAreSettledByTheFixedRules) {
  geo::Position_t const p = At(1);
  // Two functions fill the databases, and both are compared afterwards, because the source is
  // rewritten too when one of its waypoints gets another key.
  struct Case_t {
    char const* name;
    std::function<void(Database_t&)> destination;
    std::function<void(Database_t&)> source;
    std::string destinationAfter;
    std::string sourceAfter;
  };
  Case_t const cases[] = {
      {"into an empty database: user waypoints only, type 18 arrives as type 0", [](Database_t&) {},
       [](Database_t& s) {
         s.wpt_insert(WptKey(L"Home"), Wpt(1));
         // Type 6 is not taken over: Poi is missing from the expected destination but still stands
         // in the source.
         s.wpt_insert(WptKey(L"Poi", 6), Wpt(2));
         // Only the copy changes its type. The source goes on listing this waypoint with type 18.
         s.wpt_insert(WptKey(L"Old", 18), Wpt(3));
       },
       "Home:0@1;Old:0@3;", "Home:0@1;Old:18@3;Poi:6@2;"},
      {"two user waypoints apart: the source one is added under a numbered key",
       [](Database_t& d) { d.wpt_insert(WptKey(L"Home"), Wpt(1)); },
       [](Database_t& s) { s.wpt_insert(WptKey(L"Home"), Wpt(5)); }, "Home:0@1;Home1:0@5;", "Home1:0@5;"},
      {"within 325 semicircles with equal photo paths: the source replaces the destination",
       [p](Database_t& d) { d.wpt_insert(WptKey(L"Home"), WptAt(p, L"old")); },
       [p](Database_t& s) {
         // Both axes are off by the full 325, which is about 460 along the diagonal, and the two
         // still count as the same place. The limit is therefore inclusive and applies to each
         // axis, not to the distance. The next case exceeds it by one on the latitude alone.
         s.wpt_insert(WptKey(L"Home"), WptAt(geo::Position_t(p.Lat() + 325, p.Lon() - 325), L"new"));
       },
       "Home:0@" + std::to_string(p.Lat() + 325) + " new;", "Home:0@" + std::to_string(p.Lat() + 325) + " new;"},
      {"at 326 semicircles: a numbered key instead",
       [p](Database_t& d) { d.wpt_insert(WptKey(L"Home"), WptAt(p, L"old")); },
       [p](Database_t& s) { s.wpt_insert(WptKey(L"Home"), WptAt(geo::Position_t(p.Lat() + 326, p.Lon()), L"new")); },
       "Home:0@1 old;Home1:0@" + std::to_string(p.Lat() + 326) + " new;",
       "Home1:0@" + std::to_string(p.Lat() + 326) + " new;"},
      {"close, but the source was made earlier: the destination stays",
       [p](Database_t& d) {
         Waypoint_t w = WptAt(p, L"old");
         w.CreationTime(glo::Time_t(2000L));
         d.wpt_insert(WptKey(L"Home"), w);
       },
       [p](Database_t& s) {
         Waypoint_t w = WptAt(geo::Position_t(p.Lat() + 10, p.Lon()), L"new");
         // The positions differ by only 10, so the creation times decide: 1000 is earlier than
         // 2000 and the destination keeps its waypoint. No numbered key appears either, and the
         // source keeps its own version under the same key.
         w.CreationTime(glo::Time_t(1000L));
         s.wpt_insert(WptKey(L"Home"), w);
       },
       "Home:0@1 old;", "Home:0@" + std::to_string(p.Lat() + 10) + " new;"},
      {"a user waypoint meets a map waypoint far away: the map waypoint steps aside, its route follows",
       [](Database_t& d) {
         // LAKE and Lake differ in case and type and still clash, so neither takes part in telling
         // waypoint keys apart. The spelling of each one survives in the result.
         d.wpt_insert(WptKey(L"LAKE", 6), Wpt(1));
         d.wpt_insert(WptKey(L"Dam", 6), Wpt(2));
         RouteId_t key = RteKey(L"R");
         d.rte_insert(key, RouteThrough(d, {L"LAKE", L"Dam"}));
       },
       [](Database_t& s) { s.wpt_insert(WptKey(L"Lake"), Wpt(9)); }, "Dam:6@2;Lake:0@9;LAKE1:6@1;", "Lake:0@9;"},
      {"alike but for the user type: the destination takes the source's type and name",
       [](Database_t& d) { d.wpt_insert(WptKey(L"home"), Wpt(1)); },
       [](Database_t& s) { s.wpt_insert(WptKey(L"Home", 15), Wpt(1)); }, "Home:15@1;", "Home:15@1;"},
      {"alike in every way: nothing changes", [](Database_t& d) { d.wpt_insert(WptKey(L"Home"), Wpt(1)); },
       [](Database_t& s) { s.wpt_insert(WptKey(L"Home"), Wpt(1)); }, "Home:0@1;", "Home:0@1;"},
  };
  for (Case_t const& c : cases) {
    // Names the case in a failure message, since the checks below are shared by all of them.
    SCOPED_TRACE(c.name);
    Database_t destination = NewDb();
    Database_t source = NewDb();
    c.destination(destination);
    c.source(source);
    destination.transaction_complete();
    // The result is not checked here because some cases leave the destination unchanged and others
    // do not.
    MergeDatabase(source, destination, true);
    EXPECT_EQ(Waypoints(destination), c.destinationAfter);
    EXPECT_EQ(Waypoints(source), c.sourceAfter);
  }
}

// The table above compares waypoints only; here the route itself is read back after its first
// point has received another key.
TEST(GdbDatabaseMerge, AMapWaypointThatStepsAsideTakesItsRouteAlong) {
  Database_t destination = NewDb();
  destination.wpt_insert(WptKey(L"LAKE", 6), Wpt(1));
  destination.wpt_insert(WptKey(L"Dam", 6), Wpt(2));
  RouteId_t key = RteKey(L"R");
  destination.rte_insert(key, RouteThrough(destination, {L"LAKE", L"Dam"}));
  Database_t source = NewDb();
  source.wpt_insert(WptKey(L"Lake"), Wpt(9));
  ASSERT_TRUE(MergeDatabase(source, destination, true));
  // The first via point changes its key but not its place in the route, and Dam, which met no
  // clash, is untouched.
  EXPECT_EQ(Vias(destination, L"R"), "LAKE1;Dam;");
}

TEST(GdbDatabaseMerge, AnEmptySourceChangesNothing) {
  Database_t destination = NewDb();
  destination.wpt_insert(WptKey(L"Home"), Wpt(1));
  destination.transaction_complete();
  Database_t source = NewDb();
  // The dump is taken after the transaction is completed, so the comparison starts from a settled
  // database.
  std::string const before = Dump(destination);
  EXPECT_FALSE(MergeDatabase(source, destination, true));
  EXPECT_EQ(Dump(destination), before);
  EXPECT_TRUE(source.empty());
}

TEST(GdbDatabaseMerge, GeocachesTakeTheNewerLogsAndTheSymbolOfTheLatestVisit) {
  // Builds a geocache with one dated log. The step marks where it came from: 1 for the destination
  // and 5 for the source, so the merged position tells whose data won.
  auto cache = [](int step, std::wstring const& logDate) {
    Waypoint_t w = Wpt(step);
    GeocacheData_t data;
    GeocacheData_t::Log_t log;
    log.date = logDate;
    data.AddLog(log);
    w.GeocacheData(data);
    return w;
  };
  struct Case_t {
    char const* name;
    std::wstring destinationLog;
    std::wstring sourceLog;
    glo::Optional_t<GeocacheVisit_t::VisitType_t> visit;
    int expectedStep;
    int expectedSymbol;
  };
  // Two decisions are tested apart. The log dates choose the data, with a tie going to the source;
  // the visit chooses the symbol, 118 after a find and 117 otherwise. In the third case the
  // destination's data stays at step 1 and the symbol is still 118.
  Case_t const cases[] = {
      {"newer source logs, found here", L"2020-01-01", L"2021-05-05", GeocacheVisit_t::Found, 5, 118},
      {"same log date: the source still wins, no visit", L"2020-01-01", L"2020-01-01", {}, 5, 117},
      {"older source logs: the destination stays", L"2021-05-05", L"2020-01-01", GeocacheVisit_t::Found, 1, 118},
      {"latest visit not a find", L"2020-01-01", L"2021-05-05", GeocacheVisit_t::DidNotFind, 5, 117},
  };
  for (Case_t const& c : cases) {
    SCOPED_TRACE(c.name);
    Database_t destination = NewDb();
    Database_t source = NewDb();
    destination.wpt_insert(WptKey(L"GC1", 17), cache(1, c.destinationLog));
    source.wpt_insert(WptKey(L"GC1", 17), cache(5, c.sourceLog));
    // An empty optional means that no visit is stored, and its value must not be read.
    if (c.visit.IsKnown())
      destination.visit_insert(1, GeocacheVisit_t(L"GC1", c.visit.Value(), glo::Time_t(1600000000L), L"", {}, {},
                                                  {}, false, {}));
    MergeDatabase(source, destination, true);
    // The key is built without type 17 and must find the geocache all the same.
    auto const merged = destination.wpt_find(WptKey(L"GC1"));
    // Ends the test here, because the lines below dereference the iterator.
    ASSERT_NE(merged, destination.wpt_end());
    EXPECT_EQ(merged->second.Position(), At(c.expectedStep));
    EXPECT_EQ(merged->second.Symbol(), Symbol_t(c.expectedSymbol));
    // The logs must come from the same side as the position: step 5 goes with the source's date,
    // step 1 with the destination's.
    EXPECT_EQ(merged->second.GeocacheData().Value().Logs().front().date,
              c.expectedStep == 5 ? c.sourceLog : c.destinationLog);
  }
}

TEST(GdbDatabaseMerge, UnlikeTracksGetANumberedKeyInBothDatabases) {
  Database_t destination = NewDb();
  Database_t source = NewDb();
  // T differs between the two databases while Same is alike in both, so only T may receive a
  // second key.
  destination.trk_insert(TrkKey(L"T"), gdb_sample_points::MakeTrack(5));
  destination.trk_insert(TrkKey(L"Same"), gdb_sample_points::MakeTrack(4));
  source.trk_insert(TrkKey(L"T"), gdb_sample_points::MakeTrack(7));
  source.trk_insert(TrkKey(L"Same"), gdb_sample_points::MakeTrack(4));
  source.trk_insert(TrkKey(L"New"), gdb_sample_points::MakeTrack(3));
  EXPECT_TRUE(MergeDatabase(source, destination, true));
  auto names = [](Database_t const& db) {
    std::string out;
    for (auto entry = db.trk_begin(); entry != db.trk_end(); ++entry) out += Narrow(entry->first.Name().Str()) + ";";
    return out;
  };
  // Tracks are numbered with a blank and three digits, "T 001", unlike waypoints ("Home1") and
  // routes ("R 1").
  EXPECT_EQ(names(destination), "New;Same;T;T 001;");
  // The source's T is renamed as well, so that its key names the same track in both databases.
  EXPECT_EQ(names(source), "New;Same;T 001;");
  EXPECT_TRUE(destination.trk_find(TrkKey(L"T 001"))->second.FuzzyEquals(gdb_sample_points::MakeTrack(7)));
}

TEST(GdbDatabaseMerge, AnUnlikeRouteUnderAChosenNameIsStoredUnderANumberedName) {
  Database_t destination = NewDb();
  Database_t source = NewDb();
  // A and B are alike in both databases. The waypoints therefore cause no clash, and the two
  // routes named R differ only in where they end.
  for (Database_t* db : {&destination, &source}) {
    db->wpt_insert(WptKey(L"A"), Wpt(1));
    db->wpt_insert(WptKey(L"B"), Wpt(2));
  }
  source.wpt_insert(WptKey(L"C"), Wpt(3));
  // The key is a variable that is set anew before each insertion, since rte_insert can change it,
  // as it does for automatic names.
  RouteId_t key = RteKey(L"R");
  destination.rte_insert(key, RouteThrough(destination, {L"A", L"B"}));
  key = RteKey(L"R");
  source.rte_insert(key, RouteThrough(source, {L"A", L"C"}));
  key = RteKey(L"Same");
  source.rte_insert(key, RouteThrough(source, {L"B", L"A"}));
  key = RteKey(L"Same");
  destination.rte_insert(key, RouteThrough(destination, {L"B", L"A"}));

  EXPECT_TRUE(MergeDatabase(source, destination, true));
  EXPECT_EQ(Vias(destination, L"R"), "A;B;");
  // The route that arrives takes the number and the one already there keeps its name.
  EXPECT_EQ(Vias(destination, L"R 1"), "A;C;");
  EXPECT_EQ(Vias(destination, L"Same"), "B;A;");
  EXPECT_EQ(Vias(source, L"R 1"), "A;C;");
  EXPECT_EQ(Vias(source, L"R"), "(none)");
  // C was known to the source alone and arrives with the route that needs it.
  EXPECT_EQ(Waypoints(destination), "A:0@1;B:0@2;C:0@3;");
}

TEST(GdbDatabaseMerge, RoutesFollowTheNumberedKeysOfTheirWaypoints) {
  Database_t destination = NewDb();
  Database_t source = NewDb();
  destination.wpt_insert(WptKey(L"Home"), Wpt(1));
  // The two Homes lie at steps 1 and 5, too far apart to be one place, so the source's becomes
  // Home1. Its route has to be changed to that key, or Walk would start at the destination's Home.
  source.wpt_insert(WptKey(L"Home"), Wpt(5));
  source.wpt_insert(WptKey(L"B"), Wpt(2));
  RouteId_t key = RteKey(L"Walk");
  source.rte_insert(key, RouteThrough(source, {L"Home", L"B"}));

  EXPECT_TRUE(MergeDatabase(source, destination, true));
  EXPECT_EQ(Waypoints(destination), "B:0@2;Home:0@1;Home1:0@5;");
  EXPECT_EQ(Vias(destination, L"Walk"), "Home1;B;");
  // The source learns the keys its items live under in the destination.
  EXPECT_EQ(Vias(source, L"Walk"), "Home1;B;");
  EXPECT_EQ(Waypoints(source), "B:0@2;Home1:0@5;");
}

TEST(GdbDatabaseMerge, AnAutomaticallyNamedRouteEndingAtAMapWaypointGivesUpItsName) {
  Database_t destination = NewDb();
  Database_t source = NewDb();
  destination.wpt_insert(WptKey(L"A"), Wpt(1));
  destination.wpt_insert(WptKey(L"M", 6), Wpt(2));
  // Created with an empty name and the automatic flag. The name is read only after the insertion,
  // when the key carries the generated one.
  RouteId_t automatic(Name_t(L""), true);
  destination.rte_insert(automatic, RouteThrough(destination, {L"A", L"M"}));
  ASSERT_TRUE(automatic.AutoNamed());
  std::wstring const name = automatic.Name().Str();

  source.wpt_insert(WptKey(L"A"), Wpt(1));
  source.wpt_insert(WptKey(L"C"), Wpt(3));
  // The same name as the destination's route, but given as a chosen name, which takes precedence
  // over an automatic one.
  RouteId_t chosen = RteKey(name);
  source.rte_insert(chosen, RouteThrough(source, {L"A", L"C"}));

  EXPECT_TRUE(MergeDatabase(source, destination, true));
  EXPECT_EQ(Vias(destination, name), "A;C;");
  EXPECT_EQ(Waypoints(destination), "A:0@1;C:0@3;M1:6@2;");
  // The route that stood there was renamed after its moved end point.
  std::set<RouteId_t> const routes = destination.rte_find(WptKey(L"M1"));
  // Has to hold before the first element is read below.
  ASSERT_EQ(routes.size(), 1u);
  EXPECT_FALSE(routes.begin()->Name().Equals(Name_t(name)));
  EXPECT_EQ(Vias(destination, routes.begin()->Name().Str()), "A;M1;");
}

TEST(GdbDatabaseMerge, TheMembersReportTheClashesTheyLeaveOpen) {
  Database_t destination = NewDb();
  Database_t source = NewDb();
  destination.wpt_insert(WptKey(L"Home"), Wpt(1));
  destination.wpt_insert(WptKey(L"OLD"), Wpt(2));
  destination.wpt_insert(WptKey(L"POI"), Wpt(3));
  source.wpt_insert(WptKey(L"Home"), Wpt(4));
  // Clashes with OLD although case and type differ. It is reported in the source's spelling and
  // with type 0 instead of 18.
  source.wpt_insert(WptKey(L"Old", 18), Wpt(5));
  source.wpt_insert(WptKey(L"Poi", 6), Wpt(6));
  destination.map_insert(Map_t(1, Name_t(L"One"), 7, L"P", L"A"));
  source.map_insert(Map_t(1, Name_t(L"One"), 7, L"P", L"A"));
  source.map_insert(Map_t(2, Name_t(L"Two"), 7, L"P", L"A"));
  std::string const before = Waypoints(destination);

  Database_t::WaypointRemap_t remap;
  // This step only reports: a clashing waypoint is returned to the caller and the destination
  // stays as it was, which the comparison with the earlier listing confirms. The remap is filled
  // along the way.
  std::set<WaypointId_t> const reported = destination.merge_usr_wpts(source, remap);
  std::string names;
  for (WaypointId_t const& key : reported) names += Narrow(key.Name().Str()) + ":" + std::to_string(key.Type().Type()) + ";";
  EXPECT_EQ(names, "Home:0;Old:0;");
  EXPECT_EQ(Waypoints(destination), before);
  // The map waypoint is not taken over: recorded without a key.
  ASSERT_EQ(remap.size(), 1u);
  EXPECT_EQ(remap.begin()->first.Name().Str(), L"Poi");
  // An entry without a value means that the waypoint has no counterpart in the destination; an
  // entry with one names the key it lives under there.
  EXPECT_FALSE(remap.begin()->second.IsKnown());

  destination.merge_maps(source);
  // Map 1 is the same in both databases and is kept once, so the one and the two maps make two,
  // not three.
  EXPECT_EQ(destination.Maps().size(), 2u);
}

// The items of a box: waypoints, routes (with every waypoint they visit, also outside the
// box) and tracks that lie in it; the rest, and overlays, stay behind.
TEST(GdbDatabaseMerge, DatabaseForABoxTakesItsItemsAndTheRoutesWaypoints) {
  // The box used below spans steps 0 to 2, with the north-east corner given first. A at step 1
  // lies inside; B at 10 and C at 20 lie outside.
  Database_t db = NewDb();
  // An empty database still yields an object that can be dereferenced, not a null pointer.
  EXPECT_TRUE(DatabaseForBox(db, geo::Box_t(At(2), At(0)))->empty());
  db.wpt_insert(WptKey(L"A"), Wpt(1));
  db.wpt_insert(WptKey(L"B"), Wpt(10));
  db.wpt_insert(WptKey(L"C"), Wpt(20));
  // Routes whose legs run straight from one via point to the next.
  auto straight = [](std::vector<std::pair<std::wstring, int>> const& points) {
    Route_t route;
    // Starting at the first point gives the first leg no length. The list must not be empty, since
    // its front is read here.
    geo::Position_t previous = At(points.front().second);
    for (auto const& [name, step] : points) {
      route.push_back(RouteWaypoint_t(WptKey(name), Path_t(At(step), At(step))), Path_t(previous, At(step)), true);
      previous = At(step);
    }
    return route;
  };
  RouteId_t r = RteKey(L"R");
  // R starts in the box and leaves it, so it is taken whole and brings B along. S runs from step
  // 10 to 20, never touches the box and gives no reason to take C.
  db.rte_insert(r, straight({{L"A", 1}, {L"B", 10}}));
  RouteId_t s = RteKey(L"S");
  db.rte_insert(s, straight({{L"B", 10}, {L"C", 20}}));
  auto track = [](int from, int to) {
    Track_t t;
    // Both ends are included: track(0, 2) has three points, all within the box.
    for (int step = from; step <= to; ++step) {
      Trackpoint_t point;
      point.Position = At(step);
      t.push_back(point);
    }
    return t;
  };
  db.trk_insert(TrkKey(L"In"), track(0, 2));
  db.trk_insert(TrkKey(L"Out"), track(30, 32));

  const auto part = DatabaseForBox(db, geo::Box_t(At(2), At(0)));
  EXPECT_EQ(Waypoints(*part), "A:0@1;B:0@10;");
  EXPECT_EQ(Vias(*part, L"R"), "A;B;");
  EXPECT_EQ(Vias(*part, L"S"), "(none)");
  EXPECT_NE(part->trk_find(TrkKey(L"In")), part->trk_end());
  EXPECT_EQ(part->trk_find(TrkKey(L"Out")), part->trk_end());
  EXPECT_EQ(Waypoints(db), "A:0@1;B:0@10;C:0@20;");  // the database is left as it was
}

TEST(GdbDatabaseMerge, CopyingTakesOnlyMissingKeysWithoutComparing) {
  Database_t destination = NewDb();
  Database_t source = NewDb();
  // With nothing to copy the result is false.
  EXPECT_FALSE(CopyDbIntoDestination(source, destination, true));

  destination.wpt_insert(WptKey(L"A"), Wpt(1));
  destination.trk_insert(TrkKey(L"T"), gdb_sample_points::MakeTrack(5));
  destination.transaction_complete();
  // The same key at another place, step 7 against 1. A merge would add a numbered waypoint;
  // copying leaves the destination's A alone, and the copied route then runs through that one.
  source.wpt_insert(WptKey(L"A"), Wpt(7));
  source.wpt_insert(WptKey(L"B"), Wpt(2));
  source.trk_insert(TrkKey(L"T"), gdb_sample_points::MakeTrack(9));
  RouteId_t key = RteKey(L"R");
  source.rte_insert(key, RouteThrough(source, {L"A", L"B"}));

  EXPECT_TRUE(CopyDbIntoDestination(source, destination, true));
  EXPECT_EQ(Waypoints(destination), "A:0@1;B:0@2;");
  EXPECT_EQ(Vias(destination, L"R"), "A;B;");
  EXPECT_TRUE(destination.trk_find(TrkKey(L"T"))->second.FuzzyEquals(gdb_sample_points::MakeTrack(5)));
  // A waypoint and a route were inserted, yet no table is left marked as changed after the call.
  EXPECT_TRUE(destination.ChangedTables().none());
  // By now every key of the source exists in the destination, so a second run finds nothing to do.
  EXPECT_FALSE(CopyDbIntoDestination(source, destination, true));
}

TEST(GdbDatabaseMerge, ARoutePointMissingFromTheSourceIsABrokenInvariant) {
  Database_t destination = NewDb();
  Database_t source = NewDb();
  Route_t route;
  // The via point names a waypoint that neither database holds, so there is nothing to copy for
  // it.
  route.push_back(RouteWaypoint_t(WptKey(L"Nowhere"), Path_t(At(1), At(1))), Path_t(At(1), At(1)), true);
  Database_t::WaypointRemap_t remap;
  // The statement runs in a child process, so the expected abort does not end the test program.
  EXPECT_DEATH(destination.MergeRoutePoints(source, route, remap, false), "");
}

TEST(GdbDatabaseMerge, UniqueWaypointKeyReusesALikeWaypointAndRecordsIt) {
  Database_t destination = NewDb();
  Database_t source = NewDb();
  destination.wpt_insert(WptKey(L"Home"), Wpt(1));
  destination.wpt_insert(WptKey(L"Home1"), Wpt(4));
  source.wpt_insert(WptKey(L"Home2"), Wpt(8));
  Database_t::WaypointRemap_t map;

  // Home is taken by a waypoint at step 1, unlike the wanted one at step 4. The first numbered
  // key, Home1, holds one that is alike, so that key is returned and nothing is inserted.
  WaypointId_t const reused = MergeWaypointUniqueKey(WptKey(L"Home"), Wpt(4), source, destination, map);
  EXPECT_EQ(reused.Name().Str(), L"Home1");
  EXPECT_EQ(Waypoints(destination), "Home:0@1;Home1:0@4;");
  ASSERT_TRUE(map.at(WptKey(L"Home")).IsKnown());
  EXPECT_EQ(map.at(WptKey(L"Home")).Value().Name().Str(), L"Home1");

  // Home2 belongs to a source waypoint still to be merged: skipped.
  WaypointId_t const added = MergeWaypointUniqueKey(WptKey(L"Home"), Wpt(6), source, destination, map);
  EXPECT_EQ(added.Name().Str(), L"Home3");
  EXPECT_EQ(Waypoints(destination), "Home:0@1;Home1:0@4;Home3:0@6;");
  // The entry for Home is overwritten: the map holds the latest answer for a key, not the first.
  EXPECT_EQ(map.at(WptKey(L"Home")).Value().Name().Str(), L"Home3");
}

TEST(GdbDatabaseMerge, UnlikeKmlOverlaysGetAKeyFreeInBothDatabases) {
  // The size sets the north-east corner of the box, so overlays of sizes 10 and 20 are unlike
  // under the same key.
  auto overlay = [](char const* ground, int size) {
    return KmlOverlayData_t({{KmlGroundOverlayId_t(ground), KmlGroundOverlay_t()}},
                            geo::Box_t(geo::Position_t(size, size), geo::Position_t(0, 0)), L"");
  };
  // The ground overlays are handed over separately at insertion, under the same ids that the
  // overlay data refers to.
  auto grounds = [](char const* ground) { return GroundOverlays_t{{KmlGroundOverlayId_t(ground), KmlGroundOverlay_t()}}; };
  Database_t destination = NewDb();
  Database_t source = NewDb();
  KmlOverlayDataId_t const key(Name_t(L"K"));
  destination.kovl_insert(key, overlay("g1", 10), grounds("g1"));
  source.kovl_insert(key, overlay("g2", 20), grounds("g2"));
  source.kovl_insert(KmlOverlayDataId_t(Name_t(L"Other")), overlay("g3", 30), grounds("g3"));

  EXPECT_TRUE(MergeDatabase(source, destination, true));
  KmlOverlayDataId_t const numbered(Name_t(L"K 1"));
  ASSERT_NE(destination.kovl_find(numbered), destination.kovl_end());
  EXPECT_TRUE(destination.kovl_find(numbered)->second.equal(overlay("g2", 20)));
  EXPECT_TRUE(destination.kovl_find(key)->second.equal(overlay("g1", 10)));
  EXPECT_NE(destination.kovl_find(KmlOverlayDataId_t(Name_t(L"Other"))), destination.kovl_end());
  // The ground overlay has to arrive together with the overlay that refers to it; the lookup gives
  // a null pointer when it is absent.
  EXPECT_NE(destination.govl_find(KmlGroundOverlayId_t("g2")), nullptr);
  EXPECT_NE(source.kovl_find(numbered), source.kovl_end());
  // The source moves its overlay to the new key and does not keep a second entry under the old
  // one.
  EXPECT_EQ(source.kovl_find(key), source.kovl_end());
}

TEST(GdbDatabaseMerge, UnlikeRasterTileOverlaysGetAKeyFreeInBothDatabases) {
  // The id is the only difference between these overlays and is read back through Text2 to tell
  // which one is stored under a key.
  auto overlay = [](std::wstring const& id) {
    return JnxOverlayData_t(L"", L"Map", id, L"", L"", 0, geo::Box_t(), {}, false, 0, 0, 0, 30);
  };
  Database_t destination = NewDb();
  Database_t source = NewDb();
  JnxOverlayDataId_t const key(Name_t(L"J"));
  JnxOverlayDataId_t const same(Name_t(L"Same"));
  destination.jovl_insert(key, overlay(L"one"));
  destination.jovl_insert(same, overlay(L"same"));
  source.jovl_insert(key, overlay(L"two"));
  source.jovl_insert(same, overlay(L"same"));

  EXPECT_TRUE(MergeDatabase(source, destination, true));
  JnxOverlayDataId_t const numbered(Name_t(L"J 1"));
  ASSERT_NE(destination.jovl_find(numbered), destination.jovl_end());
  EXPECT_EQ(destination.jovl_find(numbered)->second.Text2(), L"two");
  EXPECT_EQ(destination.jovl_find(key)->second.Text2(), L"one");
  // Equal overlays under one key are taken as one, so no numbered copy may appear.
  EXPECT_EQ(destination.jovl_find(JnxOverlayDataId_t(Name_t(L"Same 1"))), destination.jovl_end());
  EXPECT_NE(source.jovl_find(numbered), source.jovl_end());
}

// ---- Adopting side files that lie outside the workspace ----------------------------------

class GdbDatabaseMergeAdopt : public SideFileWorkspace_t {
 protected:
  // A folder of its own apart from the workspace, so that files created in it count as side files
  // still to be adopted.
  tlx::test::TempFolder_t mOutside{"outside"};

  std::wstring Outside(std::string const& name, std::string const& content) {
    std::filesystem::path const path = mOutside.Path() / name;
    // The stream is a temporary that is closed at the end of the statement, so the content is on
    // disk before the path is returned. Binary mode keeps the bytes as given.
    std::ofstream(path, std::ios::binary) << content;
    return base::string::FromUtf8(path.string());
  }
  // A file that cannot be opened reads as an empty string, so a missing copy shows up as a content
  // mismatch.
  static std::string Read(std::wstring const& path) {
    std::ifstream in(base::string::ToUtf8(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static void Write(std::wstring const& path, std::string const& content) {
    // Opening a stream for writing does not create folders, so the path is prepared first.
    win::EnsureValidPath(path);
    std::ofstream(base::string::ToUtf8(path), std::ios::binary) << content;
  }
};

TEST_F(GdbDatabaseMergeAdopt, PhotosAreCopiedIntoThePhotoFolderWithoutOverwriting) {
  struct Case_t {
    char const* name;
    std::string base;
    int existing;  // 0 none, 1 same modification time, 2 another one
    std::string expectedFile;
  };
  // The cases share one workspace. Each has its own base name, so a copy made by one cannot clash
  // with the next.
  Case_t const cases[] = {
      {"free name", "free", 0, "free.jpg"},
      {"same name, same time: the file there is taken", "same", 1, "same.jpg"},
      {"same name, another time: the copy is numbered", "other", 2, "other1.jpg"},
  };
  for (Case_t const& c : cases) {
    SCOPED_TRACE(c.name);
    std::wstring const photo = Outside(c.base + ".jpg", "photo bytes");
    glo::Time_t const when(2020, 3, 4);
    // The case depends on this time stamp, so the test stops if it cannot be set.
    ASSERT_TRUE(win::SetFileWriteTimeStamp(photo, when));
    std::wstring const there = GeoTaggedPhotosFilePath() + base::string::FromUtf8(c.base) + L".jpg";
    if (c.existing != 0) {
      // The content differs from the photo's on purpose: reading the file back shows whether it
      // was kept, replaced or passed over.
      Write(there, "kept bytes");
      ASSERT_TRUE(win::SetFileWriteTimeStamp(there, c.existing == 1 ? when : glo::Time_t(2019, 1, 1)));
    }
    Database_t db = NewDb();
    Waypoint_t waypoint = Wpt(1);
    waypoint.PhotoPath(photo);
    db.wpt_insert(WptKey(L"P", 14), waypoint);
    // A second waypoint of the same photo shares the one copy.
    db.wpt_insert(WptKey(L"Q", 14), [&] {
      Waypoint_t shared = Wpt(3);
      shared.PhotoPath(photo);
      return shared;
    }());
    db.wpt_insert(WptKey(L"Inside", 14), [&] {
      Waypoint_t inside = Wpt(2);
      // This path already lies in the workspace and must come back unchanged. The test writes no
      // file there.
      inside.PhotoPath(Root() + L"inside.jpg");
      return inside;
    }());

    db.MergeGeoTaggedPhotosFromTemp();
    std::wstring const expected = GeoTaggedPhotosFilePath() + base::string::FromUtf8(c.expectedFile);
    EXPECT_EQ(db.wpt_find(WptKey(L"P"))->second.PhotoPath(), expected);
    EXPECT_EQ(db.wpt_find(WptKey(L"Q"))->second.PhotoPath(), expected);
    // With equal times the waypoint is pointed to the file already there, whose bytes stay "kept
    // bytes". In the other two cases the expected file is a fresh copy of the photo.
    EXPECT_EQ(Read(expected), c.existing == 1 ? "kept bytes" : "photo bytes");
    if (c.existing == 2) { EXPECT_EQ(Read(there), "kept bytes"); }
    EXPECT_EQ(db.wpt_find(WptKey(L"Inside"))->second.PhotoPath(), Root() + L"inside.jpg");
  }
}

TEST_F(GdbDatabaseMergeAdopt, OverlayFilesAreCopiedUnderTheWorkspaceAndNeverOutside) {
  Database_t db = NewDb();
  // The text matters here because the adopted file is named after it: alps.jnx with the text Alps
  // becomes Alps.jnx.
  auto jnx = [&](std::wstring const& text, std::wstring const& path) {
    JnxOverlayData_t overlay(path, text, L"id-" + text, L"", L"", 0, geo::Box_t(), {}, false, 0, 0, 0, 30);
    return overlay;
  };
  db.jovl_insert(JnxOverlayDataId_t(Name_t(L"Alps")), jnx(L"Alps", Outside("alps.jnx", "alps")));
  // As a file name this text would lead two folders up, so the copy's name cannot simply be the
  // text.
  db.jovl_insert(JnxOverlayDataId_t(Name_t(L"Evil")), jnx(L"../../escape", Outside("evil.jnx", "evil")));

  std::wstring const kml = Outside("doc.kml", "<kml/>");
  std::wstring const image = Outside("img.png", "png");
  KmlGroundOverlay_t const ground(KmlGroundOverlay_t(), kml, image);
  KmlOverlayDataId_t const key(Name_t(L"Sky"));
  // The ground overlay is given twice, inside the overlay data and as a separate entry. The checks
  // below read the separate one, which must carry the new paths.
  db.kovl_insert(key,
                 KmlOverlayData_t({{KmlGroundOverlayId_t("sky-g"), ground}},
                                  geo::Box_t(geo::Position_t(10, 10), geo::Position_t(0, 0)),
                                  base::string::FromUtf8(mOutside.Path().string()) + L"/"),
                 {{KmlGroundOverlayId_t("sky-g"), ground}});
  db.transaction_complete();

  db.MergeOverlayImagesFromTemp();

  std::wstring const alps = db.jovl_find(JnxOverlayDataId_t(Name_t(L"Alps")))->second.JnxFilePath().Value();
  EXPECT_EQ(alps, JnxFilesPath() + L"Alps.jnx");
  EXPECT_EQ(Read(alps), "alps");
  std::wstring const evil = db.jovl_find(JnxOverlayDataId_t(Name_t(L"Evil")))->second.JnxFilePath().Value();
  // Only the folder is fixed, not the name the file receives in it. The content check then shows
  // that the file was really copied there.
  EXPECT_TRUE(win::IsPathWithinFolder(evil, JnxFilesPath())) << base::string::ToUtf8(evil);
  EXPECT_EQ(Read(evil), "evil");

  // The folder is named after the overlay's key. The document and its image both go into it and
  // keep their file names.
  EXPECT_EQ(db.kovl_find(key)->second.FolderPath(), win::NormalizePath(KmlFilesPath() + L"Sky"));
  // Fetched after the adoption, so that it shows the stored paths as they are now.
  KmlGroundOverlay_t const* moved = db.govl_find(KmlGroundOverlayId_t("sky-g"));
  ASSERT_NE(moved, nullptr);
  EXPECT_EQ(moved->FilePath(), win::NormalizePath(KmlFilesPath() + L"Sky/doc.kml"));
  EXPECT_EQ(moved->StoredImagePath(), win::NormalizePath(KmlFilesPath() + L"Sky/img.png"));
  EXPECT_EQ(Read(moved->FilePath()), "<kml/>");
  EXPECT_EQ(Read(moved->StoredImagePath()), "png");
  // The originals stay where they were.
  EXPECT_EQ(Read(kml), "<kml/>");
}

}  // namespace gdb_database_merge_test
