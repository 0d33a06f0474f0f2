// Waypoint stacks of the geodata database: which waypoints end up together for a stack
// distance, how inserts, moves and erases keep the stacks in step, switching distances,
// combining near stacks, and the stack table's own errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "GDB_DatabaseExceptions.h"
#include "GDB_WaypointStack.h"
#include "GEO_Circle.h"
#include "GdbDatabaseTestSupport.h"
#include "JNL_Journal.h"

namespace gdb::databasestackstest {

using namespace gdbtest;

Database_t NewDb() { return Database_t(Name_t(L"Waypoint"), 10); }

constexpr geo::Semicircle_t kDistance = 100;

// A waypoint `offset` semicircles east of cluster `cluster` (clusters lie far apart).
Waypoint_t Near(int cluster, int offset, bool proximity = false) {
  Waypoint_t waypoint(geo::Position_t(10000000 + cluster * 1000000, 20000000 + offset));
  if (proximity) waypoint.Proximity(glo::Optional_t<double>(50.0));
  return waypoint;
}

// The waypoints grouped by stack number as "name:role" (t top, c child); waypoints in no
// stack are left out.
std::map<unsigned, std::vector<std::string>> Stacks(Database_t const& db) {
  std::map<unsigned, std::vector<std::string>> stacks;
  for (auto it = db.wpt_begin(); it != db.wpt_end(); ++it) {
    Waypoint_t const& waypoint = it->second;
    if (!waypoint.StackId().IsKnown()) {
      EXPECT_EQ(waypoint.StackState(), Waypoint_t::eNotInStack) << Narrow(it->first.Name().Str());
      continue;
    }
    stacks[waypoint.StackId().Value()].push_back(Narrow(it->first.Name().Str()) +
                                                 (waypoint.IsStackTop() ? ":t" : ":c"));
  }
  // Every stack that a waypoint names is stored with the same members.
  for (auto const& [number, names] : stacks) {
    WaypointStack_t const* stack = db.stk_find(number);
    EXPECT_NE(stack, nullptr) << number;
    if (stack != nullptr) { EXPECT_EQ(stack->Members().size(), names.size()) << number; }
  }
  return stacks;
}

std::vector<std::vector<std::string>> Groups(Database_t const& db) {
  std::vector<std::vector<std::string>> groups;
  for (auto const& [number, names] : Stacks(db)) groups.push_back(names);
  return groups;
}

// Cluster 0: two photos and a plain waypoint. Cluster 1: one photo among plain ones.
// Cluster 2: a photo with a proximity distance beside another photo. Cluster 3: a photo
// and a type-16 waypoint. Far plain waypoints make the index deeper than one leaf.
Database_t Clusters() {
  Database_t db = NewDb();
  db.wpt_insert(WptKey(L"P1", 14), Near(0, 0));
  db.wpt_insert(WptKey(L"P2", 14), Near(0, 10));
  db.wpt_insert(WptKey(L"U0"), Near(0, 5));
  db.wpt_insert(WptKey(L"U1a"), Near(1, 0));
  db.wpt_insert(WptKey(L"U1b"), Near(1, 5));
  db.wpt_insert(WptKey(L"Q1", 14), Near(1, 10));
  db.wpt_insert(WptKey(L"X2", 14), Near(2, 0, true));
  db.wpt_insert(WptKey(L"Y2", 14), Near(2, 5));
  db.wpt_insert(WptKey(L"S3", 16), Near(3, 0));
  db.wpt_insert(WptKey(L"T3", 14), Near(3, 7));
  for (int i = 0; i < 6; ++i) db.wpt_insert(WptKey(L"Far" + std::to_wstring(i)), Near(10 + i, 0));
  return db;
}

TEST(GdbDatabaseStacks, OnlyStackableNeighboursEndUpTogether) {
  Database_t db = Clusters();
  EXPECT_FALSE(db.BuiltStackDistance().IsKnown());
  EXPECT_EQ(db.NextWptStackId(), 0u);
  db.WptStackDist(kDistance);
  EXPECT_EQ(Groups(db), (std::vector<std::vector<std::string>>{{"P1:t", "P2:c"}, {"S3:t", "T3:c"}}));
  EXPECT_TRUE(db.HasWptStacksForStackDist(kDistance));
  EXPECT_FALSE(db.HasWptStacksForStackDist(2 * kDistance));
}

TEST(GdbDatabaseStacks, ATightClusterBecomesOneStackFromTheIndexGroups) {
  Database_t db = NewDb();
  for (int i = 0; i < 12; ++i) db.wpt_insert(WptKey(L"P" + std::to_wstring(10 + i), 14), Near(0, i * 3));
  db.wpt_insert(WptKey(L"Plain"), Near(0, 1));
  db.WptStackDist(kDistance);
  auto const stacks = Stacks(db);
  ASSERT_EQ(stacks.size(), 1u);
  std::vector<std::string> const& members = stacks.begin()->second;
  EXPECT_EQ(members.size(), 12u);
  EXPECT_EQ(std::count_if(members.begin(), members.end(), [](auto const& m) { return m.back() == 't'; }), 1);
}

TEST(GdbDatabaseStacks, InsertsMovesAndErasesKeepTheStacksInStep) {
  Database_t db = Clusters();
  db.WptStackDist(kDistance);
  // A new photo beside a stack joins it; one beside a lone photo starts a stack with it,
  // on top.
  db.wpt_insert(WptKey(L"P3", 14), Near(0, 12));
  db.wpt_insert(WptKey(L"Q2", 14), Near(1, 12));
  EXPECT_EQ(Groups(db), (std::vector<std::vector<std::string>>{
                            {"P1:t", "P2:c", "P3:c"}, {"S3:t", "T3:c"}, {"Q1:c", "Q2:t"}}));

  // Moving a member away takes it out; erasing one of two members ends the stack.
  db.wpt_update(WptKey(L"P3", 14), Near(5, 0), true);
  EXPECT_FALSE(db.wpt_find(WptKey(L"P3"))->second.StackId().IsKnown());
  EXPECT_EQ(db.wpt_erase(WptKey(L"Q2")), 1u);
  EXPECT_EQ(Groups(db), (std::vector<std::vector<std::string>>{{"P1:t", "P2:c"}, {"S3:t", "T3:c"}}));

  // A small move with a type that is not stacked takes the waypoint out as well (an
  // update in place keeps the stored key, type included).
  db.wpt_update(WptKey(L"T3", 0), Near(3, 8), true);
  EXPECT_EQ(Groups(db), (std::vector<std::vector<std::string>>{{"P1:t", "P2:c"}}));

  // A proximity distance keeps a waypoint out of every stack, whatever its type.
  db.wpt_insert(WptKey(L"P4", 14), Near(0, 3, true));
  EXPECT_FALSE(db.wpt_find(WptKey(L"P4"))->second.StackId().IsKnown());
}

// A waypoint put back by the undo of its erase, or copied by a duplicate, is a new entry
// of the table: it is placed by the stack rules, not by the marks its copy carried. The
// marks of every waypoint then name a stored stack that lists it (see Stacks).
TEST(GdbDatabaseStacks, RestoredAndCopiedWaypointsArePlacedAfresh) {
  Database_t db = Clusters();
  db.WptStackDist(kDistance);
  journal::Journal_t undo;
  journal::Journal_t redo;
  db.record_to(&undo);
  // Erasing the top of a stack of two ends that stack.
  EXPECT_EQ(db.wpt_erase(WptKey(L"P1", 14)), 1u);
  db.transaction_complete();
  EXPECT_EQ(Groups(db), (std::vector<std::vector<std::string>>{{"S3:t", "T3:c"}}));
  db.record_to(&redo);
  db.playback_from(undo);
  db.record_to(nullptr);
  auto groups = Groups(db);
  std::sort(groups.begin(), groups.end());
  EXPECT_EQ(groups, (std::vector<std::vector<std::string>>{{"P1:t", "P2:c"}, {"S3:t", "T3:c"}}));

  // Copies of a stack's top and of a child join the stack as children.
  std::set<WaypointId_t> waypoints;
  std::set<RouteId_t> routes;
  std::set<TrackId_t> tracks;
  db.bulk_duplicate({WptKey(L"S3", 16), WptKey(L"T3", 14)}, {}, {}, waypoints, routes, tracks, false);
  ASSERT_EQ(waypoints.size(), 2u);
  groups = Groups(db);
  std::sort(groups.begin(), groups.end());
  EXPECT_EQ(groups, (std::vector<std::vector<std::string>>{{"P1:t", "P2:c"}, {"S3:t", "S31:c", "T3:c", "T31:c"}}));
}

// A renamed waypoint leaves the stacks under its old key and is placed under the new one;
// a second rename and a later erase keep marks and lists in step.
TEST(GdbDatabaseStacks, RenamedWaypointsArePlacedUnderTheirNewKey) {
  Database_t db = Clusters();
  db.WptStackDist(kDistance);
  db.wpt_change_key(WptKey(L"P1", 14), WptKey(L"P9", 14));
  auto groups = Groups(db);
  std::sort(groups.begin(), groups.end());
  EXPECT_EQ(groups, (std::vector<std::vector<std::string>>{{"P2:c", "P9:t"}, {"S3:t", "T3:c"}}));
  db.wpt_change_key(WptKey(L"T3", 14), WptKey(L"T0", 14));
  groups = Groups(db);
  std::sort(groups.begin(), groups.end());
  EXPECT_EQ(groups, (std::vector<std::vector<std::string>>{{"P2:c", "P9:t"}, {"S3:c", "T0:t"}}));
  EXPECT_EQ(db.wpt_erase(WptKey(L"P2", 14)), 1u);
  EXPECT_EQ(Groups(db), (std::vector<std::vector<std::string>>{{"S3:c", "T0:t"}}));
}

TEST(GdbDatabaseStacks, SwitchingBackToADistanceReusesItsStacks) {
  Database_t db = Clusters();
  db.WptStackDist(kDistance);
  auto const first = Stacks(db);
  db.WptStackDist(2 * kDistance);
  EXPECT_TRUE(db.HasWptStacksForStackDist(kDistance));
  EXPECT_TRUE(db.HasWptStacksForStackDist(2 * kDistance));
  unsigned const next = db.NextWptStackId();
  db.WptStackDist(kDistance);
  EXPECT_EQ(Stacks(db), first);
  EXPECT_EQ(db.NextWptStackId(), next);

  // Clearing removes stacks, marks and the built distance.
  db.stk_clear();
  EXPECT_TRUE(Stacks(db).empty());
  EXPECT_FALSE(db.BuiltStackDistance().IsKnown());
  EXPECT_EQ(db.NextWptStackId(), 0u);
}

TEST(GdbDatabaseStacks, NearStacksCombineIntoTheFirst) {
  Database_t db = NewDb();
  db.wpt_insert(WptKey(L"A", 14), Near(0, 0));
  db.wpt_insert(WptKey(L"B", 14), Near(0, 10));
  db.wpt_insert(WptKey(L"C", 14), Near(0, 40));
  db.wpt_insert(WptKey(L"D", 14), Near(0, 50));
  db.wpt_insert(WptKey(L"E", 14), Near(4, 0));
  db.wpt_insert(WptKey(L"F", 14), Near(4, 10));
  auto stackOf = [&](std::vector<std::wstring> const& names, unsigned number) {
    WaypointStack_t stack(kDistance);
    for (auto const& name : names) stack.AddWaypoint(WptKey(name, 14), db.wpt_find(WptKey(name))->second);
    db.stk_insert(number, stack);
  };
  stackOf({L"A", L"B"}, 0);
  stackOf({L"C", L"D"}, 1);
  stackOf({L"E", L"F"}, 2);
  db.CombineWptStacks(kDistance);
  ASSERT_NE(db.stk_find(0), nullptr);
  EXPECT_EQ(db.stk_find(0)->Members().size(), 4u);
  EXPECT_TRUE(db.stk_find(0)->Flag());
  EXPECT_EQ(db.stk_find(1), nullptr);
  ASSERT_NE(db.stk_find(2), nullptr);
  EXPECT_EQ(db.stk_find(2)->Members().size(), 2u);
  EXPECT_EQ(db.wpt_find(WptKey(L"D"))->second.StackId().Value(), 0u);

  // Found by circle around the box centre, for the right distance only.
  geo::Circle_t const around(db.stk_find(0)->BoundingBox().Center(), geo::Semidiff_t(10));
  EXPECT_EQ(db.stk_find(around, kDistance), (std::set<std::uint32_t>{0}));
  EXPECT_TRUE(db.stk_find(around, 2 * kDistance).empty());
}

TEST(GdbDatabaseStacks, StackTableErrors) {
  Database_t db = NewDb();
  db.stk_insert(3, WaypointStack_t(kDistance));
  EXPECT_THROW(db.stk_insert(3, WaypointStack_t(kDistance)), KeyExists_t);
  try {
    db.stk_update(4, WaypointStack_t(kDistance));
    FAIL();
  } catch (KeyNotFound_t const& error) {
    EXPECT_NE(std::string(error.what()).find("Waypoint stack does not exist."), std::string::npos) << error.what();
  }
  EXPECT_EQ(db.NextWptStackId(), 4u);
  EXPECT_EQ(db.stk_erase(3), 1u);
  EXPECT_EQ(db.stk_erase(3), 0u);
  EXPECT_EQ(db.RunQueuedWptStackChecks(kDistance), 0u);
}

}  // namespace gdb::databasestackstest
