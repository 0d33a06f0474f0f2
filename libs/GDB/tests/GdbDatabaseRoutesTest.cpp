// The route table of the geodata database: unique and automatic names, writable copies of
// read-only waypoints and routes, the map waypoints a route owns, the route-0 record, the
// refused update through a stored key, and the box and circle finds.
#include <gtest/gtest.h>

#include "BASE_Exception.h"
#include "GDB_DatabaseExceptions.h"
#include "GDB_Filter.h"
#include "GEO_Circle.h"
#include "GdbDatabaseTestSupport.h"
#include "JNL_Journal.h"
#include "WIN_ResourceString.h"

namespace gdb::databaseroutestest {

using namespace gdbtest;

Database_t NewDb() { return Database_t(Name_t(L"Waypoint"), 10); }

// The expected name is built from the string resource with the two end names as inserts, so the
// comparisons below do not depend on the resource's wording.
std::string AutoName(std::wstring const& from, std::wstring const& to) {
  return Narrow(win::ResourceString(L"gdb", L"IDS_GDB_391", "", 0, from, to));
}

// The names come out in the set's key order, so an expected list must be written in that order; an
// empty set gives an empty list.
std::vector<std::string> Names(std::set<RouteId_t> const& keys) {
  std::vector<std::string> names;
  for (auto const& key : keys) names.push_back(Narrow(key.Name().Str()));
  return names;
}

// A, B (user waypoints) and M, N (map waypoints of type 5).
Database_t WithWaypoints() {
  Database_t db = NewDb();
  db.wpt_insert(WptKey(L"A"), Wpt(1));
  db.wpt_insert(WptKey(L"B"), Wpt(2));
  db.wpt_insert(WptKey(L"M", 5), Wpt(3));
  db.wpt_insert(WptKey(L"N", 5), Wpt(4));
  // Closes the transaction of the inserts, so that a test's first own change is logged with a
  // start_transaction of its own.
  db.transaction_complete();
  return db;
}

TEST(GdbDatabaseRoutes, UniqueKeysNumberWithABlankAcrossDatabases) {
  Database_t first = WithWaypoints();
  Database_t second = WithWaypoints();
  second.rte_insert_noAutoname(RteKey(L"A"), RouteThrough(second, {L"A"}));
  first.rte_insert_noAutoname(RteKey(L"A 1"), RouteThrough(first, {L"A"}));
  RouteId_t key = RteKey(L"a");
  // Names are compared without regard to case and across both databases: "a" is taken by "A" in
  // second, "a 1" by "A 1" in first, so "a 2" is the first free one. The caller's lower case is
  // kept.
  Database_t::GloballyUniqueRteKey(key, {&first, &second});
  EXPECT_EQ(key.Name().Str(), L"a 2");

  // Fresh numbers skip taken ones and are not reused.
  first.rte_insert_noAutoname(RteKey(L"2"), RouteThrough(first, {L"A"}));
  RouteId_t fresh;
  first.rte_new_key(fresh);
  EXPECT_EQ(fresh.Name().Str(), L"1");
  // The counter moves on although "1" was never stored, and "2" is taken by the route above, so
  // the next key is "3".
  first.rte_new_key(fresh);
  EXPECT_EQ(fresh.Name().Str(), L"3");
  EXPECT_FALSE(fresh.AutoNamed());
  // Clearing the table also resets the counter, which is why "1" comes back.
  first.rte_clear();
  first.rte_new_key(fresh);
  EXPECT_EQ(fresh.Name().Str(), L"1");
}

TEST(GdbDatabaseRoutes, AutomaticNamesComeFromTheEndPointsAndAreNumberedWhenTaken) {
  Database_t db = WithWaypoints();
  RouteId_t first;
  // A default key asks for an automatic name, and rte_insert writes the chosen name back into it.
  // The name uses the first and last via points, so M in the middle leaves no trace.
  db.rte_insert(first, RouteThrough(db, {L"A", L"M", L"B"}));
  EXPECT_EQ(Narrow(first.Name().Str()), AutoName(L"A", L"B"));
  RouteId_t second;
  // The same end points give the same base name, which the first route already holds; the second
  // therefore gets " 1" appended.
  db.rte_insert(second, RouteThrough(db, {L"A", L"B"}));
  EXPECT_EQ(Narrow(second.Name().Str()), AutoName(L"A", L"B") + " 1");

  // Without automatic naming the key is stored as given, flag included.
  RouteId_t const kept(Name_t(L"Kept"), true);
  db.rte_insert_noAutoname(kept, RouteThrough(db, {L"A"}));
  EXPECT_TRUE(db.rte_find(kept)->first.AutoNamed());
  EXPECT_EQ(db.rte_find(kept)->first.Name().Str(), L"Kept");

  // A route without via points is refused. The message is compared by its ending alone, because
  // what() may carry other text in front of it.
  try {
    RouteId_t empty = RteKey(L"Empty");
    db.rte_insert(empty, Route_t());
    FAIL();
  } catch (InvalidRoute_t const& error) {
    std::string const text = error.what();
    EXPECT_EQ(text.substr(text.size() - std::string("Route: Empty is invalid").size()), "Route: Empty is invalid");
  }
}

TEST(GdbDatabaseRoutes, RenamingAnEndWaypointOfAnAutoNamedRouteUndoesAndRedoes) {
  // The rename records the waypoint's key change and then the route's new automatic name;
  // undo and redo play them back in opposite orders and must both arrive.
  Database_t db = WithWaypoints();
  RouteId_t key;
  // The default key makes this route auto-named, which is what ties its name to the waypoint A
  // renamed below.
  db.rte_insert(key, RouteThrough(db, {L"A", L"M"}));
  db.transaction_complete();
  std::string const before = Dump(db);
  journal::Journal_t undo;
  journal::Journal_t redo;
  db.record_to(&undo);
  db.wpt_change_key(WptKey(L"A"), WptKey(L"Alpha"));
  db.transaction_complete();
  std::string const after = Dump(db);
  // The route must have taken its new name here; otherwise the rounds below would compare dumps
  // that never exercised the automatic rename.
  ASSERT_NE(db.rte_find(RteKey(base::string::FromUtf8(AutoName(L"Alpha", L"M")))), db.rte_end());
  // The second round plays back records that the first round's playbacks wrote, so the reversed
  // records are tested as well as the original ones.
  for (int round = 0; round < 2; ++round) {
    // The target journal is switched before each playback, so the reverse of what is undone lands
    // in redo and the reverse of what is redone lands in undo.
    db.record_to(&redo);
    db.playback_from(undo);
    EXPECT_EQ(Dump(db), before);
    db.record_to(&undo);
    db.playback_from(redo);
    EXPECT_EQ(Dump(db), after);
  }
  // The journals are declared after db and so are destroyed before it; recording has to stop while
  // they still exist.
  db.record_to(nullptr);
}

TEST(GdbDatabaseRoutes, ARouteThroughAReadOnlyWaypointGetsAWritableCopyAnnouncedOnlyAsTheRoute) {
  Database_t db = WithWaypoints();
  db.SetReadOnly();
  Attached_t observer(db);
  RouteId_t key = RteKey(L"R");
  db.rte_insert(key, RouteThrough(db, {L"A", L"B"}));
  // The waypoint copies are stored without a wpt_insert notification: an observer learns of them
  // through the route alone.
  EXPECT_EQ(observer.log, (std::vector<std::string>{"start_transaction", "rte_insert R"}));
  // Bits 0 and 1 are set, the rightmost digit being bit 0: a second table counts as changed
  // although the log mentions just the route.
  EXPECT_EQ(db.ChangedTables().to_string(), "000000000011");
  auto const stored = db.rte_find(RteKey(L"R"));
  // The stored route runs through the copy, not through A. Waypoint copies are numbered without a
  // blank ("A1"), unlike routes ("a 2").
  EXPECT_EQ(stored->second.via_begin()->via.WaypointId().Name().Str(), L"A1");
  EXPECT_FALSE(db.wpt_find(WptKey(L"A1"))->first.Flag());
  EXPECT_TRUE(db.wpt_find(WptKey(L"A"))->first.Flag());
  // The lookup from waypoint to routes must follow the copy too: A has no route, A1 has R.
  EXPECT_TRUE(db.rte_find(WptKey(L"A")).empty());
  EXPECT_EQ(Names(db.rte_find(WptKey(L"A1"))), (std::vector<std::string>{"R"}));
}

TEST(GdbDatabaseRoutes, ErasingTheLastRouteOfAMapWaypointErasesTheWaypointAfterTheRoute) {
  Database_t db = WithWaypoints();
  db.rte_insert_noAutoname(RteKey(L"One"), RouteThrough(db, {L"A", L"M", L"N"}));
  db.rte_insert_noAutoname(RteKey(L"Two"), RouteThrough(db, {L"B", L"N"}));
  db.transaction_complete();
  Attached_t observer(db);
  // One runs through A, M and N. M loses its last route and goes, N is still used by Two, and A
  // stays because it is a user waypoint. The key matches without regard to case, and the log shows
  // it as passed in, "one".
  EXPECT_EQ(db.rte_erase(RteKey(L"one")), 1u);
  EXPECT_EQ(observer.log,
            (std::vector<std::string>{"start_transaction", "rte_erase one", "start_transaction", "wpt_erase M"}));
  EXPECT_TRUE(db.wpt_find(WptKey(L"M")) == db.wpt_end());
  EXPECT_FALSE(db.wpt_find(WptKey(L"N")) == db.wpt_end());
  EXPECT_FALSE(db.wpt_find(WptKey(L"A")) == db.wpt_end());
  EXPECT_EQ(db.rte_erase(RteKey(L"One")), 0u);

  // Dropping a map waypoint from a route by an update erases it after the update.
  observer.log.clear();
  RouteId_t two = RteKey(L"Two");
  // Two ran through B and N; leaving out N takes away that map waypoint's last route.
  db.rte_update(two, RouteThrough(db, {L"B", L"A"}));
  EXPECT_EQ(observer.log, (std::vector<std::string>{"start_transaction", "start_transaction", "rte_update Two",
                                                     "start_transaction", "wpt_erase N"}));
}

TEST(GdbDatabaseRoutes, Route0RecordFollowsItsRouteAndIsNotJournaledWhenCleared) {
  Database_t db = WithWaypoints();
  db.rte_insert_noAutoname(RteKey(L"R"), RouteThrough(db, {L"A", L"B"}));
  db.rte_insert_noAutoname(RteKey(L"S"), RouteThrough(db, {L"A"}));
  // The record refers to a route by key, so R has to be stored first; the second database below
  // shows the refusal for a missing route.
  db.rt0_insert(Route0From(RteKey(L"R")));
  db.transaction_complete();
  try {
    // One record at a time: the error names R, the route of the record already there, not the S
    // that was asked for.
    db.rt0_insert(Route0From(RteKey(L"S")));
    FAIL();
  } catch (KeyExists_t const& error) {
    EXPECT_NE(std::string(error.what()).find("Route: R already exists."), std::string::npos) << error.what();
  }
  Database_t other = WithWaypoints();
  try {
    other.rt0_insert(Route0From(RteKey(L"Gone")));
    FAIL();
  } catch (KeyNotFound_t const& error) {
    EXPECT_NE(std::string(error.what()).find("Route: Gone does not exist."), std::string::npos) << error.what();
  }

  journal::Journal_t undo;
  journal::Journal_t redo;
  db.record_to(&undo);
  Attached_t observer(db);
  // R is the route of the record, so erasing it clears the record first, while the route it refers
  // to is still stored. Bits 1 and 3 of the completed transaction cover the two tables.
  db.rte_erase(RteKey(L"R"));
  db.transaction_complete();
  EXPECT_EQ(observer.log, (std::vector<std::string>{"start_transaction", "start_transaction", "rt0_clear",
                                                     "rte_erase R", "transaction_complete 000000001010"}));
  EXPECT_EQ(db.Route0(), nullptr);
  db.record_to(&redo);
  // Undo restores the route but not the record, since clearing the record left nothing in the
  // journal to play back.
  db.playback_from(undo);
  db.record_to(nullptr);
  EXPECT_FALSE(db.rte_find(RteKey(L"R")) == db.rte_end());
  EXPECT_EQ(db.Route0(), nullptr);

  // An empty route table: the counter goes back to 1 and nothing is announced.
  Database_t empty = NewDb();
  RouteId_t key;
  // Uses up number 1, so that getting "1" again after the clear proves the reset.
  empty.rte_new_key(key);
  Attached_t quiet(empty);
  empty.rte_clear();
  empty.rte_new_key(key);
  EXPECT_EQ(key.Name().Str(), L"1");
  EXPECT_TRUE(quiet.log.empty());
}

TEST(GdbDatabaseRoutes, RenamesAndUpdatesOfReadOnlyRoutesAddWritableCopies) {
  Database_t db = WithWaypoints();
  db.rte_insert_noAutoname(RteKey(L"Hike"), RouteThrough(db, {L"A", L"B"}));
  db.transaction_complete();
  Attached_t observer(db);
  RouteId_t same = RteKey(L"Hike");
  // Renaming to the identical name is a no-op: not even a transaction is started.
  db.rte_change_key(RteKey(L"Hike"), same);
  EXPECT_TRUE(observer.log.empty());
  RouteId_t lower = RteKey(L"hike");
  // "hike" equals "Hike" when keys are compared, yet it is a real rename: the stored spelling
  // changes, and the route's own key does not count as a name conflict.
  db.rte_change_key(RteKey(L"Hike"), lower);
  EXPECT_EQ(db.rte_find(RteKey(L"HIKE"))->first.Name().Str(), L"hike");
  EXPECT_EQ(observer.log.back(), "rte_change_key Hike>hike");
  db.transaction_complete();

  db.SetReadOnly();
  journal::Journal_t undo;
  db.record_to(&undo);
  observer.log.clear();
  RouteId_t renamed = RteKey(L"Walk");
  // The read-only route stays as it is and a writable copy is stored as "Walk", although observers
  // are told of a key change.
  db.rte_change_key(RteKey(L"hike"), renamed);
  db.transaction_complete();
  EXPECT_EQ(observer.log.back(), "transaction_complete 000000000011");
  EXPECT_EQ(observer.log[observer.log.size() - 2], "rte_change_key hike>Walk");
  EXPECT_TRUE(db.rte_find(RteKey(L"hike"))->first.ReadOnly());
  EXPECT_FALSE(db.rte_find(RteKey(L"Walk"))->first.ReadOnly());

  observer.log.clear();
  RouteId_t update = RteKey(L"hike");
  // The update cannot touch the read-only "hike", so its copy needs a free name, "hike 1".
  // Observers hear of the key change before the update, so they know the new key by then.
  db.rte_update_noAutoname(update, RouteThrough(db, {L"B", L"A"}));
  EXPECT_EQ(observer.log.back(), "rte_update hike 1");
  EXPECT_EQ(observer.log[observer.log.size() - 2], "rte_change_key hike>hike 1");
  EXPECT_TRUE(db.rte_find(RteKey(L"hike"))->first.ReadOnly());
  db.transaction_complete();

  // The journal held inserts for both copies: undoing erases them and leaves the
  // read-only route.
  journal::Journal_t redo;
  db.record_to(&redo);
  // Each call undoes one transaction, newest first: this one removes "hike 1", the next one
  // "Walk".
  db.playback_from(undo);
  db.playback_from(undo);
  db.record_to(nullptr);
  EXPECT_TRUE(db.rte_find(RteKey(L"Walk")) == db.rte_end());
  EXPECT_TRUE(db.rte_find(RteKey(L"hike 1")) == db.rte_end());
  EXPECT_TRUE(db.rte_find(RteKey(L"hike"))->first.ReadOnly());
}

TEST(GdbDatabaseRoutes, AnUpdateThroughTheStoredKeyIsRefusedBeforeAnythingChanges) {
  Database_t db = WithWaypoints();
  db.rte_insert_noAutoname(RteKey(L"R"), RouteThrough(db, {L"A", L"B"}));
  db.transaction_complete();
  std::string const before = Dump(db);
  Attached_t observer(db);
  // rte_update takes its key by non-const reference and can rename it. A reference into the table
  // would let it alter a stored key in place, so such a key has to be refused; the cast is needed
  // to get one.
  RouteId_t& stored = const_cast<RouteId_t&>(db.rte_find(RteKey(L"R"))->first);
  EXPECT_THROW(db.rte_update(stored, RouteThrough(db, {L"B"})), base::except::IllegalArgument_t);
  EXPECT_TRUE(observer.log.empty());
  EXPECT_EQ(Dump(db), before);
}

// A route of two via points whose first leg runs from `a` to `b`.
Route_t RouteAlong(Database_t& db, geo::Position_t const& a, geo::Position_t const& b) {
  // The waypoint names are fixed, so one call per database is enough. Callers pass the result
  // straight to the insert, and both waypoints are stored before that insert runs.
  db.wpt_insert(WptKey(L"From"), Waypoint_t(a));
  db.wpt_insert(WptKey(L"To"), Waypoint_t(b));
  Route_t route;
  route.push_back(RouteWaypoint_t(WptKey(L"From"), Path_t(a, b)), Path_t(), true);
  // The path from a to b is given both with the first via's waypoint and here as the second via's
  // path argument; the last waypoint's own path shrinks to the point b.
  route.push_back(RouteWaypoint_t(WptKey(L"To"), Path_t(b, b)), Path_t(a, b), true);
  return route;
}

TEST(GdbDatabaseRoutes, CircleFindConvertsTheRadiusAndNeedsTheFootOnTheLeg) {
  // A leg passing about 9.998 m north of the centre (1071.5 semicircles), with the foot
  // of the perpendicular in its middle.
  Database_t db = NewDb();
  db.rte_insert_noAutoname(RteKey(L"Leg"),
                           RouteAlong(db, geo::Position_t(1071, -1000000), geo::Position_t(1072, 1000000)));
  ASSERT_FALSE(db.rte_find(RteKey(L"Leg"))->second.BoundingBox().IsEmpty());
  geo::Position_t const centre(0, 0);
  // At longitude 0 the leg is halfway between latitudes 1071 and 1072, at 1071.5: a radius of 1072
  // reaches it, and 1071 falls half a semicircle short.
  EXPECT_EQ(Names(db.rte_find(geo::Circle_t(centre, geo::Semidiff_t(1072)), Filter_t())),
            (std::vector<std::string>{"Leg"}));
  EXPECT_TRUE(db.rte_find(geo::Circle_t(centre, geo::Semidiff_t(1071)), Filter_t()).empty());
  // Beyond the leg's end the foot falls outside it.
  EXPECT_TRUE(db.rte_find(geo::Circle_t(geo::Position_t(0, 1100000), geo::Semidiff_t(200000)), Filter_t()).empty());
}

// Rejects every route, to show that a leg meeting the box is still dropped when the filter says
// no.
struct NoRoutes_t : Filter_t {
  bool HasRoute(RouteId_t const&) const override { return false; }
};

TEST(GdbDatabaseRoutes, BoxFindMeetsALegThatCrossesTheBoxWithoutAPositionInside) {
  Database_t db = NewDb();
  // The leg follows latitude 0 from longitude -10000 to 10000, so both ends lie far outside the
  // box of 100 each way. Testing the via points alone would miss it.
  db.rte_insert_noAutoname(RteKey(L"Cross"), RouteAlong(db, geo::Position_t(0, -10000), geo::Position_t(0, 10000)));
  geo::Box_t const middle(geo::Position_t(100, 100), geo::Position_t(-100, -100));
  EXPECT_EQ(Names(db.rte_find(middle, Filter_t())), (std::vector<std::string>{"Cross"}));
  EXPECT_TRUE(db.rte_find(middle, NoRoutes_t()).empty());
  // This box spans the same longitudes but latitudes 200 to 300, so the leg passes south of it.
  EXPECT_TRUE(db.rte_find(geo::Box_t(geo::Position_t(300, 100), geo::Position_t(200, -100)), Filter_t()).empty());
}

}  // namespace gdb::databaseroutestest
