// The waypoint table of the geodata database: generated and unique names, the routes
// that follow a renamed or erased waypoint, writable copies of read-only waypoints, and
// the area, thinned and text finds.
#include <gtest/gtest.h>

#include "GDB_DatabaseExceptions.h"
#include "GDB_Filter.h"
#include "GEO_Circle.h"
#include "GdbDatabaseTestSupport.h"
#include "JNL_Journal.h"
#include "WIN_ResourceString.h"

namespace gdb::databasewaypointstest {

using namespace gdbtest;

Database_t NewDb(std::wstring const& name = L"Waypoint", unsigned length = 10) {
  return Database_t(Name_t(name), length);
}

geo::Position_t Deg(double lat, double lon) {
  geo::Position_t p;
  p.LatDegrees(lat);
  p.LonDegrees(lon);
  return p;
}

std::vector<std::string> Names(std::set<WaypointId_t> const& keys) {
  std::vector<std::string> names;
  for (auto const& key : keys) names.push_back(Narrow(key.Name().Str()));
  return names;
}

// Undoes the newest transaction of `undo` into a scratch journal and returns what the
// observers heard: the journal block in reverse, as the operations that undo it.
std::vector<std::string> UndoLog(Database_t& db, journal::Journal_t& undo) {
  journal::Journal_t redo;
  Attached_t observer(db);
  db.record_to(&redo);
  db.playback_from(undo);
  db.record_to(nullptr);
  return observer.log;
}

TEST(GdbDatabaseWaypoints, NewKeysNumberFromTheDatabaseName) {
  Database_t db = NewDb(L"Waypoint", 6);
  WaypointId_t key;
  db.wpt_new_key(key);
  EXPECT_EQ(key.Name().Str(), L"Way001");
  db.wpt_new_key(key);
  EXPECT_EQ(key.Name().Str(), L"Way002");
  for (int i = 3; i <= 999; ++i) db.wpt_new_key(key);
  EXPECT_EQ(key.Name().Str(), L"Way999");
  db.wpt_new_key(key);
  EXPECT_EQ(key.Name().Str(), L"Way1000");

  Database_t unnamed = NewDb(L"", 6);
  unnamed.wpt_new_key(key);
  EXPECT_EQ(key.Name().Str(), L"001");

  // A taken name is skipped, and the counter advances past it.
  Database_t taken = NewDb(L"", 6);
  taken.wpt_insert(WptKey(L"004"), Wpt(1));
  for (int i = 1; i <= 3; ++i) taken.wpt_new_key(key);
  taken.wpt_new_key(key);
  EXPECT_EQ(key.Name().Str(), L"005");
  taken.wpt_new_key(key);
  EXPECT_EQ(key.Name().Str(), L"006");

  // The route-node form takes its own length for one call only.
  Database_t nodes = NewDb(L"Waypoint", 10);
  nodes.wpt_new_autoroutenode_key(4, key);
  EXPECT_EQ(key.Name().Str(), L"W001");
  nodes.wpt_new_key(key);
  EXPECT_EQ(key.Name().Str(), L"Waypoin002");
}

TEST(GdbDatabaseWaypointsDeathTest, RouteNodeNamesNeedThreeCharacters) {
  Database_t db = NewDb();
  WaypointId_t key;
  EXPECT_DEATH(db.wpt_new_autoroutenode_key(2, key), "");
}

TEST(GdbDatabaseWaypoints, GloballyUniqueKeysCutToTheShortestLengthAndNumberWithoutBlank) {
  Database_t shortNames = NewDb(L"", 6);
  Database_t longNames = NewDb(L"", 10);
  longNames.wpt_insert(WptKey(L"SUMMIT"), Wpt(1));
  shortNames.wpt_insert(WptKey(L"Summi1"), Wpt(1));
  WaypointId_t key = WptKey(L"Summit Hut", 16);
  Database_t::GloballyUniqueWptKey(key, {&shortNames, &longNames});
  EXPECT_EQ(key.Name().Str(), L"Summi2");
  EXPECT_EQ(key.Type().Type(), 16);

  WaypointId_t empty;
  Database_t::GloballyUniqueWptKey(empty, {&longNames});
  EXPECT_EQ(empty.Name().Str(), L"001");
}

TEST(GdbDatabaseWaypoints, InsertAndUpdateRejectBadKeysBeforeAnythingChanges) {
  Database_t db = NewDb();
  db.wpt_insert(WptKey(L"FLAG"), Wpt(1));
  db.transaction_complete();
  Attached_t observer(db);
  try {
    db.wpt_insert(WptKey(L"flag"), Wpt(2));
    FAIL();
  } catch (KeyExists_t const& error) {
    EXPECT_NE(std::string(error.what()).find("Waypoint: flag already exists."), std::string::npos) << error.what();
  }
  // An absent map waypoint is no error; an absent user waypoint is.
  EXPECT_TRUE(db.wpt_update(WptKey(L"Map", 7), Wpt(1), true) == db.wpt_end());
  EXPECT_THROW(db.wpt_update(WptKey(L"Mine", 0), Wpt(1), true), KeyNotFound_t);
  EXPECT_TRUE(observer.log.empty());
  EXPECT_TRUE(db.ChangedTables().none());
}

TEST(GdbDatabaseWaypoints, AProximityChangeReindexesTheWaypoint) {
  Database_t db = NewDb();
  db.wpt_insert(WptKey(L"A"), Waypoint_t(Deg(10, 10)));
  geo::Box_t const nearby(Deg(10.001, 10.001), Deg(10.0005, 10.0005));  // about 70 m away
  EXPECT_TRUE(db.wpt_findprox(nearby, Filter_t()).empty());
  Waypoint_t wider(Deg(10, 10));
  wider.Proximity(glo::Optional_t<double>(500.0));
  db.wpt_update(WptKey(L"A"), wider, true);
  EXPECT_EQ(Names(db.wpt_findprox(nearby, Filter_t())), (std::vector<std::string>{"A"}));
  // Its own position is outside that box.
  EXPECT_TRUE(db.wpt_find(nearby, Filter_t()).empty());
}

TEST(GdbDatabaseWaypoints, AProximityCircleOverAPoleIsFoundNearThePole) {
  // Waypoints about 1 km from a pole whose proximity circles reach over it: a box around
  // each position finds it, and so does a box on the far side of the pole inside the circle.
  struct Case_t {
    double lat;
    double metres;
  };
  for (Case_t const c : {Case_t{89.991, 1500.0}, Case_t{89.991, 3000.0}, Case_t{-89.991, 3000.0}}) {
    SCOPED_TRACE(c.lat);
    SCOPED_TRACE(c.metres);
    double const pole = c.lat > 0 ? 90.0 : -90.0;
    double const towards = c.lat > 0 ? 1.0 : -1.0;
    Database_t db = NewDb();
    Waypoint_t waypoint(Deg(c.lat, 5));
    waypoint.Proximity(glo::Optional_t<double>(c.metres));
    db.wpt_insert(WptKey(L"Polar"), waypoint);
    geo::Box_t const poleward(Deg(c.lat > 0 ? pole : c.lat - 0.004 * towards, 6),
                              Deg(c.lat > 0 ? c.lat - 0.004 * towards : pole, 4));
    EXPECT_EQ(Names(db.wpt_find(poleward, Filter_t())), (std::vector<std::string>{"Polar"}));
    // 250 m beyond the pole, on the meridian 180 degrees away.
    double const far = pole - 0.00225 * towards;
    geo::Box_t const beyond(Deg(far + 0.0001, -174.9), Deg(far - 0.0001, -175.1));
    EXPECT_EQ(Names(db.wpt_findprox(beyond, Filter_t())), (std::vector<std::string>{"Polar"}));
    EXPECT_EQ(db.wpt_erase(WptKey(L"Polar")), 1u);
    EXPECT_TRUE(db.wpt_findprox(beyond, Filter_t()).empty());
  }
}

TEST(GdbDatabaseWaypoints, AnUpdateUnderTheStoredKeyItselfMovesTheWaypoint) {
  // The caller hands in the table's own key: moving the waypoint takes its entry out of
  // the table, and the key must still be readable for the new entry (AddressSanitizer
  // reports the read of the freed key otherwise).
  Database_t db = NewDb();
  db.wpt_insert(WptKey(L"Alpha"), Waypoint_t(Deg(10, 10)));
  db.wpt_insert(WptKey(L"Bravo"), Waypoint_t(Deg(20, 20)));
  auto const stored = db.wpt_find(WptKey(L"Alpha"));
  WaypointId_t const& key = (*stored).first;
  auto const updated = db.wpt_update(key, Waypoint_t(Deg(-30, 40)), true);
  EXPECT_EQ(Narrow((*updated).first.Name().Str()), "Alpha");
  EXPECT_TRUE(db.wpt_find(WptKey(L"Bravo")) != db.wpt_end());
  EXPECT_EQ(Names(db.wpt_find(geo::Box_t(Deg(-29, 41), Deg(-31, 39)), Filter_t())),
            (std::vector<std::string>{"Alpha"}));
  EXPECT_TRUE(db.wpt_find(geo::Box_t(Deg(11, 11), Deg(9, 9)), Filter_t()).empty());
}

TEST(GdbDatabaseWaypoints, ErasingAWaypointThatARouteUsesTwiceGivesTwoReplacements) {
  Database_t db = NewDb();
  db.wpt_insert(WptKey(L"A"), Wpt(1, L"start"));
  db.wpt_insert(WptKey(L"B"), Wpt(2));
  RouteId_t route = RteKey(L"Loop");
  db.rte_insert_noAutoname(route, RouteThrough(db, {L"A", L"B", L"A"}));
  db.transaction_complete();
  std::string const before = Dump(db);
  journal::Journal_t undo;
  db.record_to(&undo);
  Attached_t observer(db);
  EXPECT_EQ(db.wpt_erase(WptKey(L"A")), 1u);
  db.transaction_complete();
  db.record_to(nullptr);
  // The route update opens the transaction again when it stores the route.
  EXPECT_EQ(observer.log,
            (std::vector<std::string>{"start_transaction", "wpt_insert A1", "start_transaction", "wpt_insert A2",
                                      "start_transaction", "start_transaction", "rte_update Loop",
                                      "start_transaction", "wpt_erase A", "transaction_complete 000000000011"}));
  std::vector<std::string> vias;
  auto const stored = db.rte_find(RteKey(L"Loop"));
  for (auto via = stored->second.via_begin(); via != stored->second.via_end(); ++via) {
    vias.push_back(Narrow(via->via.WaypointId().Name().Str()) + "/" +
                   std::to_string(via->via.WaypointId().Type().Type()));
  }
  EXPECT_EQ(vias, (std::vector<std::string>{"A1/8", "B/0", "A2/8"}));
  auto const replacement = db.wpt_find(WptKey(L"A2"));
  EXPECT_EQ(replacement->second.Symbol(), Symbol_t(18));
  EXPECT_EQ(replacement->second.Description(), L"start");
  EXPECT_EQ(db.rte_find(WptKey(L"A1")).size(), 1u);

  // The journal block, undone newest first: the erase, then the route update, which
  // drops the two replacements (type 8, owned by the route) and so erases them; the undo
  // of their inserts then finds nothing left to do.
  EXPECT_EQ(UndoLog(db, undo),
            (std::vector<std::string>{"start_transaction", "wpt_insert A", "start_transaction", "start_transaction",
                                      "rte_update Loop", "start_transaction", "wpt_erase A1", "start_transaction",
                                      "wpt_erase A2", "transaction_complete 000000000011"}));
  EXPECT_EQ(Dump(db), before);
}

TEST(GdbDatabaseWaypoints, ReadOnlyWaypointsGetWritableCopies) {
  Database_t db = NewDb();
  db.wpt_insert(WptKey(L"A"), Wpt(1));
  db.SetReadOnly();
  db.transaction_complete();
  journal::Journal_t undo;
  db.record_to(&undo);
  Attached_t observer(db);
  EXPECT_EQ(db.wpt_erase(WptKey(L"A")), 0u);
  EXPECT_TRUE(observer.log.empty());
  db.wpt_update(WptKey(L"A"), Wpt(1, L"changed"), true);
  db.wpt_change_key(WptKey(L"A"), WptKey(L"Renamed"));
  db.transaction_complete();
  db.record_to(nullptr);
  EXPECT_EQ(observer.log, (std::vector<std::string>{"start_transaction", "wpt_change_key A>A1", "wpt_update A1",
                                                     "start_transaction", "wpt_change_key A>Renamed",
                                                     "transaction_complete 000000000001"}));
  EXPECT_TRUE(db.wpt_find(WptKey(L"A"))->first.Flag());
  EXPECT_EQ(db.wpt_find(WptKey(L"A"))->second.Description(), L"");
  EXPECT_FALSE(db.wpt_find(WptKey(L"A1"))->first.Flag());
  EXPECT_EQ(db.wpt_find(WptKey(L"A1"))->second.Description(), L"changed");
  EXPECT_FALSE(db.wpt_find(WptKey(L"Renamed"))->first.Flag());
  // Both copies were journaled as inserts.
  EXPECT_EQ(UndoLog(db, undo), (std::vector<std::string>{"start_transaction", "wpt_erase Renamed", "start_transaction",
                                                         "wpt_erase A1", "transaction_complete 000000000001"}));

  // A read-only waypoint cannot take another spelling of its name, nor its name with
  // another type: a copy beside it would need the same name. The rename is refused
  // before anything changes.
  journal::Journal_t later;
  db.record_to(&later);
  observer.log.clear();
  for (WaypointId_t const& taken : {WptKey(L"a"), WptKey(L"A", 14)}) {
    SCOPED_TRACE(Narrow(taken.Name().Str()) + " " + std::to_string(taken.Type().Type()));
    EXPECT_THROW(db.wpt_change_key(WptKey(L"A"), taken), KeyExists_t);
    EXPECT_THROW(db.wpt_change_key_noAutoname(WptKey(L"A"), taken), KeyExists_t);
    EXPECT_TRUE(observer.log.empty());
    EXPECT_EQ(later.size(), 0u);
    auto const stored = db.wpt_find(WptKey(L"A"));
    EXPECT_EQ(stored->first.Name().Str(), L"A");
    EXPECT_EQ(stored->first.Type().Type(), 0);
    EXPECT_TRUE(stored->first.Flag());
  }
  db.record_to(nullptr);
}

TEST(GdbDatabaseWaypoints, RenamesFollowIntoRoutesAndDoNothingWhenIdentical) {
  Database_t db = NewDb();
  db.wpt_insert(WptKey(L"A"), Wpt(1));
  db.wpt_insert(WptKey(L"B"), Wpt(2));
  RouteId_t plain = RteKey(L"Plain");
  db.rte_insert_noAutoname(plain, RouteThrough(db, {L"A", L"B"}));
  RouteId_t automatic;
  db.rte_insert(automatic, RouteThrough(db, {L"B", L"A"}));
  db.transaction_complete();
  Attached_t observer(db);
  db.wpt_change_key(WptKey(L"A"), WptKey(L"A"));
  EXPECT_TRUE(observer.log.empty());

  db.wpt_change_key(WptKey(L"A"), WptKey(L"a"));
  EXPECT_EQ(db.wpt_find(WptKey(L"A"))->first.Name().Str(), L"a");
  // A change of letter case keeps the waypoint listed under both routes.
  EXPECT_EQ(db.rte_find(WptKey(L"a")).size(), 2u);
  observer.log.clear();
  db.wpt_change_key(WptKey(L"a"), WptKey(L"Alpha"));
  // Both routes name the new key; the automatically named one is renamed after its end.
  EXPECT_EQ(db.rte_find(WptKey(L"Alpha")).size(), 2u);
  EXPECT_TRUE(db.rte_find(WptKey(L"a")).empty());
  RouteId_t const renamed(Name_t(win::ResourceString(L"gdb", L"IDS_GDB_391", "", 0, L"B", L"Alpha")), true);
  EXPECT_FALSE(db.rte_find(renamed) == db.rte_end());
  EXPECT_EQ(observer.log.front(), "start_transaction");
  EXPECT_EQ(observer.log[1], "wpt_change_key a>Alpha");
  RouteId_t const before(Name_t(win::ResourceString(L"gdb", L"IDS_GDB_391", "", 0, L"B", L"a")), true);
  EXPECT_EQ(observer.log.back(), "rte_change_key " + Narrow(before.Name().Str()) + ">" + Narrow(renamed.Name().Str()));

  EXPECT_THROW(db.wpt_change_key(WptKey(L"Alpha"), WptKey(L"b")), KeyExists_t);
  EXPECT_THROW(db.wpt_change_key(WptKey(L"Gone"), WptKey(L"New")), KeyNotFound_t);
}

TEST(GdbDatabaseWaypoints, CircleFindsExcludeTheOuterAndKeepTheInnerBoundary) {
  Database_t db = NewDb();
  geo::Position_t const centre = Deg(47, 15);
  db.wpt_insert(WptKey(L"Centre"), Waypoint_t(centre));
  db.wpt_insert(WptKey(L"Near"), Waypoint_t(Deg(47.0005, 15)));  // about 56 m north
  db.wpt_insert(WptKey(L"Far"), Waypoint_t(Deg(47.01, 15)));      // about 1.1 km
  geo::Semidiff_t const hundredMetres = geo::Semidiff_t::FromMeters(100.0);

  EXPECT_EQ(Names(db.wpt_find(geo::Circle_t(centre, hundredMetres), {}, Filter_t())),
            (std::vector<std::string>{"Centre", "Near"}));
  // A waypoint at distance 0 lies on a circle of radius 0: outside it, but inside a ring
  // whose inner circle has radius 0.
  EXPECT_TRUE(db.wpt_find(geo::Circle_t(centre, geo::Semidiff_t(0)), {}, Filter_t()).empty());
  EXPECT_EQ(Names(db.wpt_find(geo::Circle_t(centre, hundredMetres), geo::Circle_t(centre, geo::Semidiff_t(0)),
                              Filter_t())),
            (std::vector<std::string>{"Centre", "Near"}));
  EXPECT_EQ(Names(db.wpt_find(geo::Circle_t(centre, hundredMetres),
                              geo::Circle_t(centre, geo::Semidiff_t::FromMeters(10.0)), Filter_t())),
            (std::vector<std::string>{"Near"}));
  // Due east at 60 degrees north a degree of longitude is half as long as on the
  // equator: the waypoint 90 m away is still found by a 100 m circle.
  db.wpt_insert(WptKey(L"East"), Waypoint_t(Deg(60, 15.0016)));
  EXPECT_EQ(Names(db.wpt_find(geo::Circle_t(Deg(60, 15), hundredMetres), {}, Filter_t())),
            (std::vector<std::string>{"East"}));
  EXPECT_THROW(db.wpt_find(geo::Circle_t(centre, geo::Semidiff_t(5)), geo::Circle_t(centre, geo::Semidiff_t(6)),
                           Filter_t()),
               base::except::OutOfRange_t);
}

// Accepts the waypoints whose names do not start with "x".
struct NoX_t : Filter_t {
  bool HasWaypoint(WaypointId_t const& key) const override { return key.Name().Str()[0] != L'x'; }
};

TEST(GdbDatabaseWaypoints, BoxFindsTestPositionAndFilterAcrossTheDateLine) {
  Database_t db = NewDb();
  db.wpt_insert(WptKey(L"East"), Waypoint_t(Deg(0, 179.99)));
  db.wpt_insert(WptKey(L"West"), Waypoint_t(Deg(0, -179.99)));
  db.wpt_insert(WptKey(L"xWest"), Waypoint_t(Deg(0.001, -179.99)));
  db.wpt_insert(WptKey(L"Middle"), Waypoint_t(Deg(0, 0)));
  geo::Box_t const acrossDateLine(Deg(1, -179), Deg(-1, 179));
  EXPECT_EQ(Names(db.wpt_find(acrossDateLine, Filter_t())), (std::vector<std::string>{"East", "West", "xWest"}));
  EXPECT_EQ(Names(db.wpt_find(acrossDateLine, NoX_t())), (std::vector<std::string>{"East", "West"}));
  EXPECT_EQ(Names(db.wpt_find(geo::Box_t(Deg(1, 1), Deg(-1, -1)), Filter_t())), (std::vector<std::string>{"Middle"}));
}

TEST(GdbDatabaseWaypoints, ThinnedFindsKeepAllUpToTheLimitAndThinBeyondIt) {
  Database_t db = NewDb();
  // Two tight clusters of ten, far apart.
  for (int i = 0; i < 20; ++i) {
    double const base = i < 10 ? 10.0 : 11.0;
    db.wpt_insert(WptKey(L"P" + std::to_wstring(100 + i)), Waypoint_t(Deg(base + 0.00001 * i, base)));
  }
  db.wpt_insert(WptKey(L"Map", 5), Waypoint_t(Deg(10.5, 10.5)));
  geo::Box_t const all(Deg(12, 12), Deg(9, 9));
  geo::Semicircle_t const wide = geo::Semidiff_t::FromMeters(5000.0).Value();

  bool thinned = false;
  EXPECT_EQ(db.wpt_find_distfiltered(all, wide, 21, thinned).size(), 21u);
  EXPECT_FALSE(thinned);

  std::set<WaypointId_t> const thin = db.wpt_find_distfiltered(all, wide, 20, thinned);
  EXPECT_TRUE(thinned);
  EXPECT_LT(thin.size(), 21u);
  EXPECT_FALSE(thin.empty());
  for (auto const& key : thin) EXPECT_FALSE(db.wpt_find(key) == db.wpt_end());

  // The preferred form starts with up to preferred limit + 1 of the preferred keys and
  // thins only user waypoints.
  std::set<WaypointId_t> const preferred = {WptKey(L"P105"), WptKey(L"P106"), WptKey(L"P107"), WptKey(L"Map", 5)};
  bool preferredThinned = false;
  std::set<WaypointId_t> const kept =
      db.wpt_find_distfiltered(all, wide, 5, preferred, 1, preferredThinned, Filter_t());
  EXPECT_TRUE(preferredThinned);
  // In key order the preferred candidates are Map, P105, P106, P107: a limit of 1 keeps two.
  EXPECT_EQ(kept.count(WptKey(L"Map")), 1u);
  EXPECT_EQ(kept.count(WptKey(L"P105")), 1u);
  EXPECT_LT(kept.size(), 21u);
  std::set<WaypointId_t> withoutPreferred;
  bool ignored = false;
  for (auto const& key : db.wpt_find_distfiltered(all, wide, 5, {}, 0, ignored, Filter_t())) {
    withoutPreferred.insert(key);
  }
  EXPECT_EQ(withoutPreferred.count(WptKey(L"Map")), 0u);
  EXPECT_EQ(kept.count(WptKey(L"P107")), withoutPreferred.count(WptKey(L"P107")));
}

TEST(GdbDatabaseWaypoints, TextSearchLooksAtNamesDescriptionsLinksAndGeocacheTexts) {
  Database_t db = NewDb();
  geo::Position_t const centre = Deg(47, 15);
  auto at = [&](int i) { return Deg(47 + 0.0001 * i, 15); };
  db.wpt_insert(WptKey(L"Summit"), Waypoint_t(at(1)));
  Waypoint_t described(at(2));
  described.Description(L"Hut by the summit lake");
  db.wpt_insert(WptKey(L"Hut"), described);
  Waypoint_t linked(at(3));
  linked.Links(Links_t({L"http://example.org/SUMMIT.html"}));
  db.wpt_insert(WptKey(L"Link"), linked);
  Waypoint_t cache(at(4));
  GeocacheData_t data;
  data.Name(L"Hidden Oak");
  data.EncodedHints(L"under the summit stone");
  cache.GeocacheData(glo::Optional_t<GeocacheData_t>(data));
  db.wpt_insert(WptKey(L"GC12", 17), cache);
  db.wpt_insert(WptKey(L"Junction", 13), Waypoint_t(at(5)));
  db.wpt_insert(WptKey(L"Summit peak", 5), Waypoint_t(at(6)));  // a map waypoint: never found
  db.wpt_insert(WptKey(L"Summit far"), Waypoint_t(Deg(48, 15)));

  geo::Circle_t const circle(centre, geo::Semidiff_t::FromMeters(1000.0));
  EXPECT_EQ(Names(db.wpt_search_for(L"sUmMiT", circle, {})),
            (std::vector<std::string>{"GC12", "Hut", "Link", "Summit"}));
  EXPECT_EQ(Names(db.wpt_search_for(L"oak", circle, {})), (std::vector<std::string>{"GC12"}));
  // The geocache name stands for the key's name.
  EXPECT_TRUE(db.wpt_search_for(L"GC12", circle, {}).empty());
  EXPECT_EQ(Names(db.wpt_search_for(L"", circle, {})),
            (std::vector<std::string>{"GC12", "Hut", "Junction", "Link", "Summit"}));
}

TEST(GdbDatabaseWaypoints, TypeQueriesAndClearingWaypointsThatNoRouteUses) {
  Database_t db = NewDb();
  db.wpt_insert(WptKey(L"Photo", 14), Wpt(1));
  db.wpt_insert(WptKey(L"Map", 5), Wpt(2));
  db.wpt_insert(WptKey(L"Mine"), Wpt(3));
  db.wpt_insert(WptKey(L"Alone"), Wpt(4));
  RouteId_t mapOnly = RteKey(L"MapOnly");
  db.rte_insert_noAutoname(mapOnly, RouteThrough(db, {L"Map"}));
  RouteId_t mixed = RteKey(L"Mixed");
  db.rte_insert_noAutoname(mixed, RouteThrough(db, {L"Map", L"Mine"}));
  EXPECT_EQ(Names(db.WaypointsOfType(14)), (std::vector<std::string>{"Photo"}));
  EXPECT_TRUE(db.HasGeoTaggedPhotos());
  EXPECT_FALSE(db.RouteContainsUserWaypoints(mapOnly));
  EXPECT_TRUE(db.RouteContainsUserWaypoints(mixed));
  EXPECT_FALSE(db.RouteContainsUserWaypoints(RteKey(L"None")));

  db.ClearNonRouteWaypoints();
  std::set<WaypointId_t> left;
  for (auto it = db.wpt_begin(); it != db.wpt_end(); ++it) left.insert(it->first);
  EXPECT_EQ(Names(left), (std::vector<std::string>{"Map", "Mine"}));
  EXPECT_FALSE(db.HasGeoTaggedPhotos());
}

}  // namespace gdb::databasewaypointstest
