// The geodata database: construction and copying, clears, keys, read-only marks,
// automatic route names, iterators, the notification sequence of a transaction, and the
// undo actions driven by the journals.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "BASE_Utf.h"
#include "GDB_DatabaseActions.h"
#include "GDB_DatabaseExceptions.h"
#include "GDB_DatabaseWaypointPosition.h"
#include "GDB_MoveOverlays.h"
#include "GDB_SideFileFolders.h"
#include "GDB_TransactionMarkers.h"
#include "GdbDatabaseTestSupport.h"
#include "GdbJnxSamples.h"
#include "GdbSamplePoints.h"
#include "GdbSideFileWorkspace.h"
#include "JNL_Journal.h"
#include "JNL_Superjournal.h"
#include "JNL_UndoJournal.h"
#include "WIN_ResourceString.h"
#include "WIN_Thread.h"

namespace gdb::databasetest {

using namespace gdbtest;

// The name is the prefix of generated waypoint names and length is their full size, digits
// included. "Waypoint" with 10 gives seven letters and three digits, "Waypoin001".
Database_t NewDb(std::wstring const& name = L"Waypoint", unsigned length = 10) {
  return Database_t(Name_t(name), length);
}

TEST(GdbDatabase, NewDatabaseHasOneAutoLabelVolumeStackedTypesAndCountersAtOne) {
  Database_t db = NewDb(L"Trip", 6);
  EXPECT_TRUE(db.empty());
  EXPECT_EQ(db.Volume().Label(), L"");
  EXPECT_TRUE(db.Volume().IsAutoLabel());
  std::vector<int> types;
  for (auto const& type : db.StackedWaypointTypes()) types.push_back(type.Type());
  // The vector comparison also pins the order in which the two types are stacked, not just that
  // they are present.
  EXPECT_EQ(types, (std::vector<int>{14, 16}));
  EXPECT_EQ(db.Route0(), nullptr);
  EXPECT_EQ(db.RecordJournal(), nullptr);
  EXPECT_EQ(db.RefCount(), 0);

  // Every key counter starts at 1.
  WaypointId_t wpt;
  // Six characters less three digits leave room for three letters of "Trip", hence "Tri001". The
  // other key kinds below use the bare number instead.
  db.wpt_new_key(wpt);
  EXPECT_EQ(wpt.Name().Str(), L"Tri001");
  RouteId_t rte;
  db.rte_new_key(rte);
  EXPECT_EQ(rte.Name().Str(), L"1");
  TrackId_t trk;
  db.trk_new_key(trk);
  EXPECT_EQ(trk.Name().Str(), L"1");
  KmlOverlayDataId_t kovl;
  db.kovl_new_key(kovl);
  EXPECT_EQ(kovl.Name().Str(), L"1");
  JnxOverlayDataId_t jovl;
  db.jovl_new_key(jovl);
  EXPECT_EQ(jovl.Name().Str(), L"1");
}

TEST(GdbDatabaseDeathTest, WaypointNameLengthBelowThreeFails) {
  // The empty pattern matches whatever the dying process prints, so only the abort itself is
  // tested. Length 3 on the next line marks the other side of the limit.
  EXPECT_DEATH(Database_t(Name_t(L"x"), 2), "");
  Database_t ok(Name_t(L"x"), 3);
  EXPECT_TRUE(ok.empty());
}

TEST(GdbDatabase, CopyTakesTablesButNotJournalObserversCountersOrStacks) {
  Database_t db = NewDb();
  journal::Journal_t journal;
  db.record_to(&journal);
  Attached_t observer(db);
  db.wpt_insert(WptKey(L"A"), Wpt(1));
  db.wpt_insert(WptKey(L"B"), Wpt(2));
  // rte_insert takes the key as a variable because it can write a generated name back into it, so
  // a temporary will not do here.
  RouteId_t route = RteKey(L"R");
  db.rte_insert(route, RouteThrough(db, {L"A", L"B"}));
  db.trk_insert(TrkKey(L"T"), gdb::Track_t());
  db.vehicle_insert(7, glo::SmartPtr_t<VehicleIntf_t>(new Vehicle_t(L"Car")));
  WaypointId_t taken;
  // Drawing two keys moves the source counter to 3. A copy that inherited it would hand out
  // "Waypoin003" below, not "Waypoin001".
  db.wpt_new_key(taken);
  db.wpt_new_key(taken);

  Database_t copy(db);
  // Dump turns the contents into text, so one string comparison covers the tables filled above.
  EXPECT_EQ(Dump(copy), Dump(db));
  EXPECT_EQ(copy.RecordJournal(), nullptr);
  // The source still has an unfinished transaction with changed tables at this point, since
  // nothing completed it. The copy must start without those marks.
  EXPECT_TRUE(copy.ChangedTables().none());
  WaypointId_t fresh;
  copy.wpt_new_key(fresh);
  EXPECT_EQ(fresh.Name().Str(), L"Waypoin001");
  // The vehicle object is shared, not cloned.
  EXPECT_EQ(copy.Vehicles().at(7).Get(), db.Vehicles().at(7).Get());
  // The copy announces to nobody.
  std::size_t const before = observer.log.size();
  // The erase runs on the copy while the observer is attached to the source, so an unchanged log
  // size shows that the observer list was not copied.
  copy.wpt_erase(WptKey(L"B"));
  EXPECT_EQ(observer.log.size(), before);
  // The journal is declared after db and is therefore destroyed first. Detaching it keeps db from
  // holding a pointer to a dead journal.
  db.record_to(nullptr);
}

TEST(GdbDatabase, TwoInsertsThenOneCompletionGiveTheNotificationAndJournalSequence) {
  Database_t db = NewDb();
  journal::Journal_t journal;
  db.record_to(&journal);
  Attached_t observer(db);
  // Each insert announces start_transaction again, although both end up in the same transaction
  // and share a single completion.
  db.wpt_insert(WptKey(L"one"), Wpt(1));
  db.wpt_insert(WptKey(L"two"), Wpt(2));
  db.transaction_complete();
  // The digits are the changed tables with bit 0 on the right. Both inserts touch the waypoint
  // table, which is bit 0, so the string ends in a single 1.
  EXPECT_EQ(observer.log, (std::vector<std::string>{"start_transaction", "wpt_insert one", "start_transaction",
                                                     "wpt_insert two", "transaction_complete 000000000001"}));
  // Completion reports the marks and then resets them, so the next transaction starts with no
  // table marked.
  EXPECT_TRUE(db.ChangedTables().none());
  // Two insert actions between an opening and a closing marker make four entries. The closing
  // marker is at the back, which is the end where playback starts.
  ASSERT_EQ(journal.size(), 4u);
  EXPECT_TRUE(journal.back().StartPlayback());
  EXPECT_TRUE(journal.HasCompleteTransaction());

  // A completion with nothing open adds no marker and reports no table.
  observer.log.clear();
  db.transaction_complete();
  EXPECT_EQ(observer.log, (std::vector<std::string>{"transaction_complete 000000000000"}));
  EXPECT_EQ(journal.size(), 4u);

  // A rejected change leaves no trace.
  observer.log.clear();
  // Keys compare without regard to letter case, so "ONE" collides with the stored "one". The check
  // has to come before the announcement and the journal entry, or the log and the size below would
  // change.
  EXPECT_THROW(db.wpt_insert(WptKey(L"ONE"), Wpt(3)), KeyExists_t);
  EXPECT_TRUE(observer.log.empty());
  EXPECT_EQ(journal.size(), 4u);
  // The change marks are twelve bits numbered 0 to 11, so 12 is the first value out of range. It
  // must throw without marking anything.
  EXPECT_THROW(db.TableChanges(static_cast<tables>(12)), std::out_of_range);
  EXPECT_TRUE(db.ChangedTables().none());
  db.record_to(nullptr);
}

TEST(GdbDatabase, ClearsAnnounceInOrderAndSetTheirBits) {
  struct Case_t {
    char const* name;
    std::function<void(Database_t&)> clear;
    // The whole log is compared, so an additional, missing or reordered notification fails the
    // case.
    std::vector<std::string> log;
    // Read this from the right: "000000000011" means bits 0 and 1. A table's position here is its
    // value in the tables enumeration, so reordering that enumeration breaks these strings.
    std::string bits;
  };
  // Puts something into each table that the cases clear. The closing transaction_complete resets
  // the change marks, so the bits checked later come from the clear alone.
  auto fill = [](Database_t& db) {
    db.wpt_insert(WptKey(L"A"), Wpt(1));
    RouteId_t route = RteKey(L"R");
    db.rte_insert(route, RouteThrough(db, {L"A"}));
    db.trk_insert(TrkKey(L"T"), gdb::Track_t());
    KmlOverlayData_t kml({{KmlGroundOverlayId_t("g"), KmlGroundOverlay_t()}},
                         geo::Box_t(geo::Position_t(10, 10), geo::Position_t(0, 0)), L"");
    // The ground overlay "g" is passed twice, once inside the overlay and once as the map of
    // ground overlays to store. The ids have to agree for the two to belong together.
    db.kovl_insert(KmlOverlayDataId_t(Name_t(L"K")), kml, {{KmlGroundOverlayId_t("g"), KmlGroundOverlay_t()}});
    db.jovl_insert(JnxOverlayDataId_t(Name_t(L"J")), JnxOverlayData_t());
    db.visit_insert(3, GeocacheVisit_t());
    db.transaction_complete();
  };
  // The routes go before the waypoints, and the ground overlays before the overlays that own them.
  // The raster-tile clear marks bits 7 and 9 though it sends one notification, and clearing the
  // stacks neither notifies nor marks a table.
  std::vector<Case_t> const cases = {
      {"routes and waypoints", [](Database_t& db) { db.ClearRoutesAndWaypoints(); },
       {"start_transaction", "rte_clear", "start_transaction", "wpt_clear"}, "000000000011"},
      {"kml overlays", [](Database_t& db) { db.kovl_clear(); }, {"start_transaction", "govl_clear", "kovl_clear"},
       "000101000000"},
      {"raster-tile overlays", [](Database_t& db) { db.jovl_clear(); }, {"start_transaction", "jovl_clear"},
       "001010000000"},
      {"visits", [](Database_t& db) { db.visit_clear(); }, {"start_transaction", "visit_clear"}, "100000000000"},
      {"tracks", [](Database_t& db) { db.trk_clear(); }, {"start_transaction", "trk_clear"}, "000000000100"},
      {"stacks", [](Database_t& db) { db.stk_clear(); }, {}, "000000000000"},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.name);
    Database_t db = NewDb();
    fill(db);
    // The observer is attached after the filling, so its log starts empty and holds just what the
    // clear announces.
    Attached_t observer(db);
    c.clear(db);
    EXPECT_EQ(observer.log, c.log);
    // The marks are read while the transaction is still open, because completing it would reset
    // them.
    EXPECT_EQ(db.ChangedTables().to_string(), c.bits);
  }
}

TEST(GdbDatabase, ClearKeepsVehiclesAndEmptiesTheJournalAndANewDatabaseAnnouncesNothing) {
  Database_t db = NewDb();
  journal::Journal_t journal;
  db.record_to(&journal);
  // Vehicles survive a clear and do not count as contents: below, empty() is true while one
  // vehicle is still stored.
  db.vehicle_insert(1, glo::SmartPtr_t<VehicleIntf_t>(new Vehicle_t(L"Van")));
  db.wpt_insert(WptKey(L"A"), Wpt(1));
  db.transaction_complete();
  db.clear();
  EXPECT_TRUE(db.empty());
  EXPECT_EQ(db.Vehicles().size(), 1u);
  // The completed insert was in the journal before, so clear() drops the undo history together
  // with the data.
  EXPECT_TRUE(journal.empty());

  Database_t fresh = NewDb();
  // Both databases now record into the same journal.
  fresh.record_to(&journal);
  // This fills the shared journal, so the later check on it shows that clear() empties a journal
  // even when the cleared database itself has no contents.
  db.wpt_insert(WptKey(L"B"), Wpt(1));
  Attached_t observer(fresh);
  fresh.clear();
  EXPECT_TRUE(observer.log.empty());
  EXPECT_TRUE(journal.empty());
  fresh.record_to(nullptr);
  db.record_to(nullptr);

  // The waypoint counter goes back to 1 even when there is nothing to clear.
  WaypointId_t key;
  // The first draw moves the counter off 1. Without it, the name expected at the end would prove
  // nothing about the reset.
  fresh.wpt_new_key(key);
  fresh.ClearRoutesAndWaypoints();
  fresh.wpt_new_key(key);
  EXPECT_EQ(key.Name().Str(), L"Waypoin001");
}

TEST(GdbDatabase, FastClearEmptiesSilentlyButResetsTheVolume) {
  Database_t db = NewDb();
  // The volume still has its automatic label, so it takes over "Alps" from the inserted map. The
  // ASSERT below confirms this, as the final check needs a label that can be reset.
  db.map_insert(Map_t(1, Name_t(L"Alps"), 2, L"Topo", L""));
  db.wpt_insert(WptKey(L"A"), Wpt(1));
  db.transaction_complete();
  ASSERT_EQ(db.Volume().Label(), L"Alps");
  Attached_t observer(db);
  db.fast_clear();
  EXPECT_TRUE(db.empty());
  // The waypoint disappears without a wpt_clear. An observer that mirrors the waypoints cannot
  // rely on notifications after fast_clear.
  EXPECT_EQ(observer.log, (std::vector<std::string>{"start_transaction", "vol_clear"}));
  EXPECT_EQ(db.Volume().Label(), L"");
}

TEST(GdbDatabase, IteratorsCacheTheirPairUntilTheyMove) {
  Database_t db = NewDb();
  db.wpt_insert(WptKey(L"A"), Wpt(1));
  db.wpt_insert(WptKey(L"B"), Wpt(2));
  auto it = db.wpt_begin();
  // Dereferencing yields a pair held by the iterator, so two dereferences in one position give the
  // same address. The pointer should not be used after the iterator moves.
  auto const* first = &*it;
  EXPECT_EQ(first, &*it);
  EXPECT_EQ((*it).first.Name().Str(), L"A");
  ++it;
  EXPECT_EQ(it->first.Name().Str(), L"B");
  --it;
  EXPECT_EQ(it->first.Name().Str(), L"A");
  // The copy must compare equal by position, although it has a pair cache of its own.
  auto copy = it;
  EXPECT_TRUE(copy.Equals(it));
  // Self-assignment has to leave position and cache intact, which the comparison on the next line
  // relies on.
  copy = copy;
  EXPECT_TRUE(copy == db.wpt_begin());
  EXPECT_TRUE(db.wpt_find(WptKey(L"missing")) == db.wpt_end());
  RouteId_t route = RteKey(L"R");
  db.rte_insert(route, RouteThrough(db, {L"A"}));
  auto rte = db.rte_begin();
  // Postfix increment returns the former position, and old must still deliver R after rte itself
  // has reached the end.
  auto old = rte++;
  EXPECT_EQ(old->first.Name().Str(), L"R");
  EXPECT_TRUE(rte == db.rte_end());
}

TEST(GdbDatabase, WaypointToRouteTableKeepsOneEntryPerRouteName) {
  Database_t db = NewDb();
  // The table is filled directly, and neither the waypoints nor the routes exist in the database.
  // Entries are therefore judged by their keys alone.
  db.InsertIntoWptToRouteTable(WptKey(L"A"), RteKey(L"Hike"));
  // Both names differ from the first call in letter case only, so this pair is a duplicate and the
  // count stays at 1. "Other" below is a new route name and raises it to 2.
  db.InsertIntoWptToRouteTable(WptKey(L"a"), RteKey(L"HIKE"));
  EXPECT_EQ(db.rte_find(WptKey(L"A")).size(), 1u);
  db.InsertIntoWptToRouteTable(WptKey(L"A"), RteKey(L"Other"));
  EXPECT_EQ(db.rte_find(WptKey(L"A")).size(), 2u);
}

TEST(GdbDatabase, AutomaticRouteNamesUseGeocacheNamesAndNumberTakenNames) {
  Database_t db = NewDb();
  Waypoint_t cache(At(1));
  GeocacheData_t data;
  data.Name(L"Hidden Oak");
  cache.GeocacheData(glo::Optional_t<GeocacheData_t>(data));
  // The key "GC1" is deliberately unlike the geocache name, so the expected text shows which of
  // the two goes into the route name.
  db.wpt_insert(WptKey(L"GC1", 17), cache);
  db.wpt_insert(WptKey(L"End"), Wpt(2));

  // A null second argument means that the route has no present key whose name could be kept.
  RouteId_t const named = db.MakeAutoName(RouteThrough(db, {L"GC1", L"End"}), nullptr);
  // The resource text takes the names of the first and last point. The start contributes "Hidden
  // Oak" from its geocache data, while the end has none and contributes its key name.
  EXPECT_EQ(named.Name().Str(), win::ResourceString(L"gdb", L"IDS_GDB_391", "", 0, L"Hidden Oak", L"End"));
  EXPECT_TRUE(named.AutoNamed());

  std::wstring const plain = win::ResourceString(L"gdb", L"IDS_GDB_390");
  RouteId_t first;  // automatic: takes the generated name
  // This route has a point and so does not take the plain name, which is still free when the empty
  // route is named below.
  db.rte_insert(first, RouteThrough(db, {L"End"}));
  // A route without via points cannot be stored; name one through the helper.
  RouteId_t const empty = db.MakeAutoName(Route_t(), nullptr);
  EXPECT_EQ(empty.Name().Str(), plain);
  // The key is marked as automatic but already carries the plain name. Inserting it without
  // automatic naming stores it unchanged and so occupies that name.
  RouteId_t const taken(Name_t(plain), true);
  db.rte_insert_noAutoname(taken, RouteThrough(db, {L"End"}));
  // With the plain name taken, numbering starts at 1 after a space.
  EXPECT_EQ(db.MakeAutoName(Route_t(), nullptr).Name().Str(), plain + L" 1");
  // The present key keeps its name when it would not change.
  EXPECT_EQ(db.MakeAutoName(Route_t(), &taken).Name().Str(), plain);
}

TEST(GdbDatabase, ReadOnlyItemsAreNotErasedAndUpdatesMakeWritableCopies) {
  Database_t db = NewDb();
  db.wpt_insert(WptKey(L"A"), Wpt(1));
  db.trk_insert(TrkKey(L"Ride"), gdb_sample_points::MakeTrack(5));
  db.SetReadOnly();
  // The flag of a key is the read-only mark, and SetReadOnly sets it on items that are already
  // stored.
  EXPECT_TRUE(db.wpt_begin()->first.Flag());
  Attached_t observer(db);
  // A refused erase is reported by the count 0, not by an exception, and it announces nothing.
  EXPECT_EQ(db.wpt_erase(WptKey(L"A")), 0u);
  EXPECT_EQ(db.trk_erase(TrkKey(L"Ride")), 0u);
  EXPECT_TRUE(observer.log.empty());

  // The update leaves the read-only track alone and writes to a writable copy under a free name.
  // Observers see the key change to "Ride 001" first, because the update that follows already uses
  // the new key.
  db.trk_update(TrkKey(L"Ride"), gdb::Track_t());
  EXPECT_EQ(observer.log, (std::vector<std::string>{"start_transaction", "trk_change_key Ride>Ride 001",
                                                     "trk_update Ride 001"}));
  EXPECT_TRUE(db.trk_find(TrkKey(L"Ride"))->first.Flag());
  EXPECT_FALSE(db.trk_find(TrkKey(L"Ride 001"))->first.Flag());
  db.ClearReadOnly();
  EXPECT_FALSE(db.wpt_begin()->first.Flag());
}

// One change of one table, undone and redone through the journals.
struct UndoCase_t {
  char const* name;
  // May be empty for cases that start from a new database. It runs before recording begins, so its
  // changes are not part of the undo.
  std::function<void(Database_t&)> setup;
  // Has to alter something that Dump shows, because the runner stops the test when the dumps
  // before and after are equal.
  std::function<void(Database_t&)> change;
};

// The cases outlive this function, so the lambdas capture the local helpers by value. A capture by
// reference would dangle once the vector is returned.
std::vector<UndoCase_t> UndoCases() {
  auto kml = [](std::string const& ground, int drawOrder) {
    KmlOverlayData_t overlay({{KmlGroundOverlayId_t(ground), KmlGroundOverlay_t()}},
                             geo::Box_t(geo::Position_t(10, 10), geo::Position_t(0, 0)), L"/k/");
    overlay.DrawOrder(drawOrder);
    return overlay;
  };
  auto grounds = [](std::string const& ground) {
    // A ground overlay follows the draw order of its overlay (3 in these cases).
    KmlGroundOverlay_t g;
    // The path lies in the folder "/k/" that the overlay helper above uses: the id "g" gives
    // "/k/g.kml".
    g.FilePath(L"/k/" + base::string::FromUtf8(ground) + L".kml");
    g.DrawOrder(glo::Optional_t<int32_t>(3));
    return GroundOverlays_t{{KmlGroundOverlayId_t(ground), g}};
  };
  // R runs through A, M and B. M is the one waypoint with a type of its own, so the route cases
  // meet two kinds of waypoint, and undoing an erased R must bring back whatever went with it.
  auto base = [](Database_t& db) {
    db.wpt_insert(WptKey(L"A"), Wpt(1));
    db.wpt_insert(WptKey(L"B"), Wpt(2));
    db.wpt_insert(WptKey(L"M", 5), Wpt(3));
    RouteId_t route = RteKey(L"R");
    db.rte_insert(route, RouteThrough(db, {L"A", L"M", L"B"}));
  };
  auto vehicle = [](std::wstring const& name) { return glo::SmartPtr_t<VehicleIntf_t>(new Vehicle_t(name)); };
  // Besides the plain insert, update, erase and key change of each table, the list covers changes
  // with side effects: waypoints used by a route, a volume label taken from a map, and updates of
  // read-only items. A new kind of action needs an entry here to be covered.
  return {
      {"wpt insert", base, [](Database_t& db) { db.wpt_insert(WptKey(L"C"), Wpt(4)); }},
      {"wpt update in place", base, [](Database_t& db) { db.wpt_update(WptKey(L"A"), Wpt(1, L"note"), true); }},
      {"wpt update moved", base, [](Database_t& db) { db.wpt_update(WptKey(L"A"), Wpt(9), true); }},
      {"wpt erase used by a route", base, [](Database_t& db) { db.wpt_erase(WptKey(L"A")); }},
      {"wpt change key", base, [](Database_t& db) { db.wpt_change_key(WptKey(L"B"), WptKey(L"Bee")); }},
      {"rte insert", base,
       [](Database_t& db) {
         RouteId_t key = RteKey(L"S");
         db.rte_insert(key, RouteThrough(db, {L"B", L"A"}));
       }},
      {"rte update", base,
       [](Database_t& db) {
         RouteId_t key = RteKey(L"R");
         // The new route is reversed and also drops M, so undo has to restore both the order and
         // the missing point.
         db.rte_update(key, RouteThrough(db, {L"B", L"A"}));
       }},
      {"rte erase with its map waypoint", base, [](Database_t& db) { db.rte_erase(RteKey(L"R")); }},
      {"rte change key", base,
       [](Database_t& db) {
         RouteId_t key = RteKey(L"Q");
         db.rte_change_key(RteKey(L"R"), key);
       }},
      {"trk insert", base, [](Database_t& db) { db.trk_insert(TrkKey(L"T"), gdb_sample_points::MakeTrack(5)); }},
      {"trk update", [base](Database_t& db) { base(db); db.trk_insert(TrkKey(L"T"), gdb::Track_t()); },
       [](Database_t& db) { db.trk_update(TrkKey(L"T"), gdb_sample_points::MakeTrack(5)); }},
      {"trk erase", [base](Database_t& db) { base(db); db.trk_insert(TrkKey(L"T"), gdb_sample_points::MakeTrack(5)); },
       [](Database_t& db) { db.trk_erase(TrkKey(L"T")); }},
      {"trk change key", [base](Database_t& db) { base(db); db.trk_insert(TrkKey(L"T"), gdb::Track_t()); },
       [](Database_t& db) { db.trk_change_key(TrkKey(L"T"), TrkKey(L"U")); }},
      {"kovl insert", base,
       [kml, grounds](Database_t& db) { db.kovl_insert(KmlOverlayDataId_t(Name_t(L"K")), kml("g", 3), grounds("g")); }},
      {"kovl update with draw order",
       [kml, grounds](Database_t& db) { db.kovl_insert(KmlOverlayDataId_t(Name_t(L"K")), kml("g", 3), grounds("g")); },
       [kml](Database_t& db) { db.kovl_update(KmlOverlayDataId_t(Name_t(L"K")), kml("g", 9), true); }},
      {"kovl erase",
       [kml, grounds](Database_t& db) { db.kovl_insert(KmlOverlayDataId_t(Name_t(L"K")), kml("g", 3), grounds("g")); },
       [](Database_t& db) { db.kovl_erase(KmlOverlayDataId_t(Name_t(L"K"))); }},
      {"kovl change key",
       [kml, grounds](Database_t& db) { db.kovl_insert(KmlOverlayDataId_t(Name_t(L"K")), kml("g", 3), grounds("g")); },
       [](Database_t& db) { db.kovl_change_key(KmlOverlayDataId_t(Name_t(L"K")), KmlOverlayDataId_t(Name_t(L"L"))); }},
      {"jovl insert", base,
       [](Database_t& db) { db.jovl_insert(JnxOverlayDataId_t(Name_t(L"J")), gdb_jnx_samples::FullOverlay()); }},
      {"jovl update",
       [](Database_t& db) { db.jovl_insert(JnxOverlayDataId_t(Name_t(L"J")), JnxOverlayData_t()); },
       [](Database_t& db) { db.jovl_update(JnxOverlayDataId_t(Name_t(L"J")), gdb_jnx_samples::FullOverlay(), true); }},
      {"jovl erase",
       [](Database_t& db) { db.jovl_insert(JnxOverlayDataId_t(Name_t(L"J")), gdb_jnx_samples::FullOverlay()); },
       [](Database_t& db) { db.jovl_erase(JnxOverlayDataId_t(Name_t(L"J")), true); }},
      {"jovl change key",
       [](Database_t& db) { db.jovl_insert(JnxOverlayDataId_t(Name_t(L"J")), gdb_jnx_samples::FullOverlay()); },
       [](Database_t& db) { db.jovl_change_key(JnxOverlayDataId_t(Name_t(L"J")), JnxOverlayDataId_t(Name_t(L"j2"))); }},
      {"rt0 insert", base,
       [](Database_t& db) {
         db.rt0_insert(Route0From(RteKey(L"R")));
       }},
      {"rt0 erase", [base](Database_t& db) { base(db); db.rt0_insert(Route0From(RteKey(L"R"))); },
       [](Database_t& db) { db.rt0_erase(); }},
      {"rt0 update",
       [base](Database_t& db) {
         base(db);
         // The second route gives the later rt0_update something to switch to. Without S the case
         // would have to set the same route again and change nothing.
         RouteId_t other = RteKey(L"S");
         db.rte_insert(other, RouteThrough(db, {L"A"}));
         db.rt0_insert(Route0From(RteKey(L"R")));
       },
       [](Database_t& db) { db.rt0_update(Route0From(RteKey(L"S"))); }},
      {"visit insert", {}, [](Database_t& db) { db.visit_insert(4, GeocacheVisit_t()); }},
      {"visit update", [](Database_t& db) { db.visit_insert(4, GeocacheVisit_t()); },
       [](Database_t& db) {
         // The visit under key 4 was stored with default values, so filling several fields makes
         // the dump differ.
         db.visit_update(4, GeocacheVisit_t(L"GC9", GeocacheVisit_t::Found, glo::Time_t(1600000000L), L"tftc", {},
                                            {}, {}, true, {}));
       }},
      {"visit erase", [](Database_t& db) { db.visit_insert(4, GeocacheVisit_t()); },
       [](Database_t& db) { db.visit_erase(4); }},
      {"vehicle insert", {}, [vehicle](Database_t& db) { db.vehicle_insert(5, vehicle(L"Car")); }},
      {"vehicle update", [vehicle](Database_t& db) { db.vehicle_insert(5, vehicle(L"Car")); },
       [vehicle](Database_t& db) { db.vehicle_update(5, vehicle(L"Boat")); }},
      {"vehicle erase", [vehicle](Database_t& db) { db.vehicle_insert(5, vehicle(L"Car")); },
       [](Database_t& db) { db.vehicle_erase(5); }},
      {"map insert with volume label", {},
       [](Database_t& db) { db.map_insert(Map_t(1, Name_t(L"Alps"), 2, L"Topo", L"")); }},
      {"map erase", [](Database_t& db) { db.map_insert(Map_t(1, Name_t(L"Alps"), 2, L"Topo", L"")); },
       [](Database_t& db) { db.map_erase(Map_t(1, Name_t(L"Alps"), 2, L"Topo", L"")); }},
      {"vol update", {}, [](Database_t& db) { db.vol_update(Volume_t(L"Card")); }},
      {"wpt update of a read-only waypoint", [base](Database_t& db) { base(db); db.SetReadOnly(); },
       [](Database_t& db) { db.wpt_update(WptKey(L"A"), Wpt(5), true); }},
      {"wpt change key of letter case", base, [](Database_t& db) { db.wpt_change_key(WptKey(L"A"), WptKey(L"a")); }},
      {"clear non-route waypoints", [base](Database_t& db) { base(db); db.wpt_insert(WptKey(L"Z"), Wpt(7)); },
       [](Database_t& db) { db.ClearNonRouteWaypoints(); }},
      {"rte update of a read-only route", [base](Database_t& db) { base(db); db.SetReadOnly(); },
       [](Database_t& db) {
         // The setup has made R read-only, so undo must deal with the mark as well as with the new
         // points.
         RouteId_t key = RteKey(L"R");
         db.rte_update_noAutoname(key, RouteThrough(db, {L"B", L"A"}));
       }},
      {"trk update of a read-only track",
       [base](Database_t& db) { base(db); db.trk_insert(TrkKey(L"T"), gdb::Track_t()); db.SetReadOnly(); },
       [](Database_t& db) { db.trk_update(TrkKey(L"T"), gdb_sample_points::MakeTrack(5)); }},
  };
}

TEST(GdbDatabase, EveryActionUndoesAndRedoesExactly) {
  for (auto const& c : UndoCases()) {
    SCOPED_TRACE(c.name);
    Database_t db = NewDb();
    // Calling an empty std::function throws, so cases without a setup are skipped here.
    if (c.setup) c.setup(db);
    // Closes whatever the setup left open before a journal is attached. The undo journal then
    // holds exactly the one change under test.
    db.transaction_complete();
    journal::Journal_t undo;
    journal::Journal_t redo;
    db.record_to(&undo);
    std::string const before = Dump(db);
    c.change(db);
    db.transaction_complete();
    std::string const after = Dump(db);
    // Guards against an empty test: if the change did not show in the dump, the comparisons below
    // would pass without proving anything.
    ASSERT_NE(before, after);
    ASSERT_TRUE(undo.HasCompleteTransaction());

    // Playing back a journal performs ordinary changes, which are recorded in turn. They must go
    // to the other journal, so the target is switched before the playback and back again after it.
    db.record_to(&redo);
    db.playback_from(undo);
    db.record_to(&undo);
    EXPECT_EQ(Dump(db), before);
    // Playback consumes the transaction it plays, so the entries have moved from undo to redo in
    // reversed form.
    EXPECT_TRUE(undo.empty());
    ASSERT_TRUE(redo.HasCompleteTransaction());

    db.record_to(&undo);
    db.playback_from(redo);
    EXPECT_EQ(Dump(db), after);
    EXPECT_TRUE(redo.empty());

    // And once more back, from the journal the redo filled.
    db.record_to(&redo);
    // A second undo runs on actions that were created by the redo, not by the original change. It
    // catches actions whose reverse is incomplete.
    db.playback_from(undo);
    EXPECT_EQ(Dump(db), before);
    // Both journals are destroyed before db, so it must not keep pointing at either of them.
    db.record_to(nullptr);
  }
}

TEST(GdbDatabase, UndoingAnInsertNotifiesTheEraseAndLeavesTheReverseTransaction) {
  Database_t db = NewDb();
  journal::Journal_t undo;
  journal::Journal_t redo;
  db.record_to(&undo);
  db.wpt_insert(WptKey(L"A"), Wpt(1));
  db.transaction_complete();
  Attached_t observer(db);
  db.record_to(&redo);
  db.playback_from(undo);
  EXPECT_EQ(observer.log,
            (std::vector<std::string>{"start_transaction", "wpt_erase A", "transaction_complete 000000000001"}));
  // Opening marker, erase and closing marker. The undo is a complete transaction itself, which is
  // what makes it possible to redo it.
  ASSERT_EQ(redo.size(), 3u);
  journal::Journal_t probe;
  probe.copy(redo);
  EXPECT_TRUE(probe.back().StartPlayback());
  // The action in the middle is the erase: undoing it in turn inserts A again.
  observer.log.clear();
  db.record_to(&undo);
  db.playback_from(redo);
  EXPECT_EQ(observer.log,
            (std::vector<std::string>{"start_transaction", "wpt_insert A", "transaction_complete 000000000001"}));
  EXPECT_EQ(undo.size(), 3u);
  db.record_to(nullptr);
}

TEST(GdbDatabase, UndoingAWaypointUpdateRecordsTheReplacedValue) {
  Database_t db = NewDb();
  db.wpt_insert(WptKey(L"A"), Wpt(1, L"old"));
  journal::Journal_t undo;
  journal::Journal_t redo;
  db.record_to(&undo);
  // The position stays the same, so only the description changes and tells the two values apart.
  db.wpt_update(WptKey(L"A"), Wpt(1, L"new"), true);
  db.transaction_complete();
  db.record_to(&redo);
  db.playback_from(undo);
  // The undo has to save "new" into the redo journal before it overwrites it with "old", or the
  // redo below would have nothing to restore.
  EXPECT_EQ(db.wpt_find(WptKey(L"A"))->second.Description(), L"old");
  // Redo restores the value the undo replaced.
  db.record_to(&undo);
  db.playback_from(redo);
  EXPECT_EQ(db.wpt_find(WptKey(L"A"))->second.Description(), L"new");
  db.record_to(nullptr);
}

TEST(GdbDatabase, ClonedVehicleActionsShareTheirCopy) {
  Database_t db = NewDb();
  db.vehicle_insert(1, glo::SmartPtr_t<VehicleIntf_t>(new Vehicle_t(L"Car")));
  glo::SmartPtr_t<VehicleIntf_t> copy(new Vehicle_t(L"Old"));
  // The action carries the vehicle to put back, named "Old", while the database still stores
  // "Car".
  auto action = std::make_unique<VehicleUpdate_t>(db, 1, copy);
  auto clone = action->Clone();
  // The three references are the local pointer, the action and its clone. A clone that duplicated
  // the vehicle would leave the count at 2.
  EXPECT_EQ(copy.Get()->RefCount(), 3);
  // The original goes first, so the undo below shows that the clone works without it.
  action.reset();
  clone->Undo();
  EXPECT_EQ(db.Vehicles().at(1)->Name(), L"Old");
}

// A database as the superjournal sees it: undo and redo journals of its own.
class JournaledDb_t : public journal::SuperjournalDbIntf_t {
 public:
  // Declared before the journals, so it is destroyed after them. The destructor body detaches the
  // journal before either member goes away.
  Database_t db = NewDb();
  journal::Journal_t undo;
  journal::Journal_t redo;

  JournaledDb_t() { db.record_to(&undo); }
  ~JournaledDb_t() override { db.record_to(nullptr); }
  void Undo() override {
    // The reverse actions have to land in the redo journal. Afterwards recording returns to the
    // undo journal, so that new changes can be undone again.
    db.record_to(&redo);
    db.playback_from(undo);
    db.record_to(&undo);
  }
  void Redo() override {
    // No switch is needed: recording already goes to the undo journal, both after construction and
    // after Undo.
    db.playback_from(redo);
  }
  void ClearUndoJournal() override { undo.clear(); }
  void ClearRedoJournal() override { redo.clear(); }
  journal::Journal_t& UndoJournal() override { return undo; }
  journal::Journal_t& RedoJournal() override { return redo; }
};

TEST(GdbDatabase, SuperjournalAndUndoJournalDriveTheDatabase) {
  // Stops the test at once if it does not run on the main thread, before anything is registered.
  ASSERT_TRUE(win::IsMainThread());
  JournaledDb_t store;
  journal::Superjournal_t& superjournal = journal::Superjournal();
  // Registers the address of a local object, so it has to be removed again before store goes out
  // of scope.
  superjournal.AddDb(&store);
  store.db.wpt_insert(WptKey(L"A"), Wpt(1));
  store.db.transaction_complete();
  // The track gets a transaction of its own. It is the newest one and therefore the one that a
  // single Undo takes back.
  store.db.trk_insert(TrkKey(L"T"), gdb::Track_t());
  store.db.transaction_complete();
  EXPECT_FALSE(superjournal.IsUndoEmpty());
  superjournal.Undo();
  EXPECT_TRUE(store.db.trk_find(TrkKey(L"T")) == store.db.trk_end());
  EXPECT_FALSE(superjournal.IsRedoEmpty());
  superjournal.Redo();
  EXPECT_FALSE(store.db.trk_find(TrkKey(L"T")) == store.db.trk_end());

  // A guarded stretch that is rolled back leaves the database as it was.
  std::string const before = Dump(store.db);
  {
    // The guard covers the insert and the erase although neither is completed. One rollback must
    // reverse both, in the opposite order.
    journal::UndoJournal_t guard(store.db);
    store.db.wpt_insert(WptKey(L"B"), Wpt(2));
    store.db.wpt_erase(WptKey(L"A"));
    guard.rollback();
  }
  EXPECT_EQ(Dump(store.db), before);
  superjournal.RemoveDb(&store);
}

class GdbDatabaseFiles : public gdbtest::SideFileWorkspace_t {
 protected:
  // Creates missing parent folders, writes a one-byte file and returns its path as the wide string
  // that the database items store.
  static std::wstring MakeFile(std::filesystem::path const& path) {
    std::filesystem::create_directories(path.parent_path());
    // The stream is a temporary, so the file is closed at the end of this statement and exists on
    // disk before the path is returned.
    std::ofstream(path) << "x";
    return base::string::FromUtf8(path.string());
  }
};

TEST_F(GdbDatabaseFiles, DiscardedWaypointEraseDeletesAPhotoOnlyWhenNoOtherPhotoWaypointUsesIt) {
  std::wstring const photo = MakeFile(Own("photos") / "IMG1.jpg");
  // The order matters, because both rounds use the same photo. The shared round leaves it in
  // place, and the second one deletes it. Reversed, the shared round would find the file already
  // gone.
  for (bool shared : {true, false}) {
    SCOPED_TRACE(shared);
    Database_t db = NewDb();
    Waypoint_t waypoint(At(1));
    waypoint.PhotoPath(photo);
    db.wpt_insert(WptKey(L"P1", 14), waypoint);
    if (shared) db.wpt_insert(WptKey(L"P2", 14), waypoint);
    journal::Journal_t journal;
    db.record_to(&journal);
    db.wpt_erase(WptKey(L"P1"));
    db.transaction_complete();
    // The photo goes when the recorded erase is discarded, since from then on the erase cannot be
    // undone. Until that moment the file is needed for an undo.
    journal.clear();
    db.record_to(nullptr);
    EXPECT_EQ(std::filesystem::exists(base::string::ToUtf8(photo)), shared);
  }
}

TEST_F(GdbDatabaseFiles, DiscardedOverlayEraseSparesFilesThatRemainingOverlaysUse) {
  std::filesystem::path const folder = Own("KmlOverlays") / "Shared";
  // The overlay stores its folder with a trailing slash, which the path object does not add by
  // itself.
  std::wstring const folderPath = base::string::FromUtf8(folder.string()) + L"/";
  MakeFile(folder / "doc.kml");
  Database_t db = NewDb();
  geo::Box_t const box(geo::Position_t(10, 10), geo::Position_t(0, 0));
  KmlOverlayData_t overlay({{KmlGroundOverlayId_t("g"), KmlGroundOverlay_t()}}, box, folderPath);
  GroundOverlays_t const grounds{{KmlGroundOverlayId_t("g"), KmlGroundOverlay_t()}};
  db.kovl_insert(KmlOverlayDataId_t(Name_t(L"One")), overlay, grounds);
  // Both overlays name the same folder and the same ground overlay "g", so each is a reason to
  // keep the files when the other is erased.
  db.kovl_insert(KmlOverlayDataId_t(Name_t(L"Two")), overlay, grounds);
  journal::Journal_t journal;
  db.record_to(&journal);
  Attached_t observer(db);
  db.kovl_erase(KmlOverlayDataId_t(Name_t(L"One")));
  // The shared ground overlay stays with its other owner: no govl_erase.
  EXPECT_EQ(observer.log, (std::vector<std::string>{"start_transaction", "kovl_erase One"}));
  db.transaction_complete();
  // Discards the erase of One. Two still refers to the folder, so the files have to stay.
  journal.clear();
  EXPECT_TRUE(std::filesystem::exists(folder / "doc.kml"));

  db.kovl_erase(KmlOverlayDataId_t(Name_t(L"Two")));
  db.transaction_complete();
  // With Two gone as well, no overlay uses the folder, and discarding this erase removes it
  // together with its contents.
  journal.clear();
  EXPECT_FALSE(std::filesystem::exists(folder));
  db.record_to(nullptr);
}

TEST_F(GdbDatabaseFiles, DiscardedRasterTileEraseLeavesFilesOutsideTheWorkspace) {
  // A folder that does not belong to the workspace, standing for a file the user keeps elsewhere.
  tlx::test::TempFolder_t outside("outside");
  std::wstring const foreign = MakeFile(outside.Path() / "a.jnx");
  std::wstring const own = MakeFile(Own("JnxFiles") / "b.jnx");
  Database_t db = NewDb();
  for (auto const& [name, path] : {std::pair{L"A", foreign}, std::pair{L"B", own}}) {
    JnxOverlayData_t overlay;
    overlay.JnxFilePath(glo::Optional_t<std::wstring>(path));
    db.jovl_insert(JnxOverlayDataId_t(Name_t(name)), overlay);
  }
  journal::Journal_t journal;
  db.record_to(&journal);
  // Both overlays are erased in the same way and in one transaction, so the location of the file
  // is the only thing that can explain the different outcome.
  db.jovl_erase(JnxOverlayDataId_t(Name_t(L"A")), true);
  db.jovl_erase(JnxOverlayDataId_t(Name_t(L"B")), true);
  db.transaction_complete();
  // Discarding the journal triggers the file handling for both erases: the file under the
  // workspace is deleted and the foreign one is left alone.
  journal.clear();
  db.record_to(nullptr);
  EXPECT_TRUE(std::filesystem::exists(base::string::ToUtf8(foreign)));
  EXPECT_FALSE(std::filesystem::exists(base::string::ToUtf8(own)));
}

TEST_F(GdbDatabaseFiles, MoveJovlCopiesIntoTheFolderOnceAndRecordsTheUpdate) {
  std::wstring const source = MakeFile(Own("in") / "x.jnx");
  // The folder is not created here, so the move has to do that itself for the target file to
  // exist.
  std::wstring const target = base::string::FromUtf8((Own("out")).string()) + L"/";
  Database_t db = NewDb();
  JnxOverlayData_t overlay;
  overlay.JnxFilePath(glo::Optional_t<std::wstring>(source));
  db.jovl_insert(JnxOverlayDataId_t(Name_t(L"Alps")), overlay);
  // Completed before the journal is attached, so that the journal records the move and not the
  // insert.
  db.transaction_complete();
  journal::Journal_t journal;
  db.record_to(&journal);
  // The result tells whether an overlay was moved, so callers can see when there was nothing to
  // do.
  EXPECT_TRUE(MoveJovl(db, target));
  db.transaction_complete();
  std::wstring const moved = db.jovl_begin()->second.JnxFilePath().Value();
  // The file is named after the overlay's key, not after its source: "x.jnx" becomes "Alps.jnx" in
  // the target folder.
  EXPECT_EQ(moved, target + L"Alps.jnx");
  EXPECT_TRUE(std::filesystem::exists(base::string::ToUtf8(moved)));
  // Despite the name of the function the source file stays, so the old path is still valid if the
  // recorded update is undone.
  EXPECT_TRUE(std::filesystem::exists(base::string::ToUtf8(source)));
  EXPECT_TRUE(journal.HasCompleteTransaction());
  // Already there: nothing to do.
  EXPECT_FALSE(MoveJovl(db, target));
  db.record_to(nullptr);
}

TEST(GdbDatabase, WaypointPositionsComeFromTheDatabase) {
  Database_t db = NewDb();
  db.wpt_insert(WptKey(L"A"), Wpt(1));
  DatabaseWaypointPosition_t const positions(db);
  // The lookup ignores letter case like the database itself, so "a" finds the waypoint stored as
  // "A". An unknown key throws instead of giving a default position.
  EXPECT_EQ(positions.Position(WptKey(L"a")), At(1));
  EXPECT_THROW(positions.Position(WptKey(L"B")), KeyNotFound_t);
}

TEST(GdbDatabase, OverlayEqualityComparesOnlyWhatMergesCareAbout) {
  geo::Box_t const box(geo::Position_t(10, 10), geo::Position_t(0, 0));
  KmlGroundOverlay_t differs;
  differs.FilePath(L"/other.kml");
  KmlOverlayData_t const a({{KmlGroundOverlayId_t("g"), KmlGroundOverlay_t()}}, box, L"/a/");
  // Differs from a in its folder and in the file path of the ground overlay, but has the same
  // ground ids and box. That is enough to count as equal.
  KmlOverlayData_t const b({{KmlGroundOverlayId_t("g"), differs}}, box, L"/b/");
  KmlOverlayData_t const c({{KmlGroundOverlayId_t("h"), KmlGroundOverlay_t()}}, box, L"/a/");
  // An overlay with a default box is not even equal to itself, so this comparison cannot serve as
  // an identity test or as a key for containers.
  KmlOverlayData_t const emptyBox({{KmlGroundOverlayId_t("g"), KmlGroundOverlay_t()}}, geo::Box_t(), L"/a/");
  EXPECT_TRUE(a.equal(b));
  EXPECT_FALSE(a.equal(c));
  EXPECT_FALSE(emptyBox.equal(emptyBox));

  JnxOverlayData_t const full = gdb_jnx_samples::FullOverlay();
  // Only the second text is taken from the full overlay, while path, name and the remaining values
  // are set independently. The match therefore rests on that text.
  JnxOverlayData_t const sameSecond(L"/else.jnx", L"Other", full.Text2(), L"x", L"y", 9, geo::Box_t(), {}, false, 0,
                                    0, 0, 1);
  EXPECT_TRUE(full.equal(sameSecond));
  EXPECT_FALSE(full.equal(JnxOverlayData_t()));
}

}  // namespace gdb::databasetest
