// The collection following its geodata database: key changes, erasures with their undo
// records, bulk erasures, completions that arrive during a notification, and what is not
// passed on.
#include <gtest/gtest.h>

#include "GDB_Vehicle.h"
#include "GDB_Volume.h"
#include "GFI_Actions.h"
#include "GfiTestSupport.h"
#include "JNL_Journal.h"

namespace gfi::followingtest {

using namespace gfitest;

// The collection owns its geodata database here, and `geo` refers to that same database, so an
// edit through `geo` reaches `db` as a notification that `db` then passes on to `observer`. The
// constructor places the items and lists, completes that transaction, clears the undo journal and
// attaches the observer last, so a test's log and journal start without the setup in them.
class GfiFollowing : public ::testing::Test {
 protected:
  GfiFollowing() : geo(db.GeoDatabase()) {
    for (int i = 1; i <= 4; ++i) InsertWpt(geo, L"p" + std::to_wstring(i), i);
    InsertWpt(geo, L"Placeholder", 8, 18);
    InsertRte(geo, L"R1", {L"p1", L"p2"});
    InsertTrk(geo, L"T1");
    PlaceList(db, 2, L"Two");
    PlaceList(db, 5, L"Five");
    PlaceDay(db, 7, L"Day");
    db.TransactionComplete();
    db.ClearUndoJournal();
    db.Attach(observer);
  }
  // Runs before any member is destroyed; `observer` is the first to go, being declared last, so it
  // has to be off the broadcaster by then.
  ~GfiFollowing() override { db.Detach(observer); }

  DatabaseTables_t& Tables() { return DatabaseAccess_t::Tables(db); }

  // Must stay declared ahead of `geo`: members are built in declaration order, and `geo` is bound
  // to the database this one hands out.
  Database_t db;
  gdb::Database_t& geo;
  LogObserver_t observer;
};

// Checks the tables when the key change reaches it.
class KeyChangeWitness_t : public LogObserver_t {
 public:
  explicit KeyChangeWitness_t(Database_t& db) : mDb(db) {}
  void wpt_change_key(gdb::WaypointId_t const& a, gdb::WaypointId_t const& b) override {
    LogObserver_t::wpt_change_key(a, b);
    // Asks the tables while the notification is still running, so it is true only if the
    // collection moved the pairs of both lists before it passed the change on.
    heldByNewKey = mDb.KeyIsInList(b, 2) && mDb.KeyIsInList(b, 5);
  }
  // Stays false when the notification never arrives, so a lost key change fails the test as well.
  bool heldByNewKey = false;

 private:
  Database_t& mDb;
};

TEST_F(GfiFollowing, RenamingAUserWaypointMovesItsPairs) {
  db.AddWaypointToList(WptKey(L"p1"), 2);
  db.AddWaypointToList(WptKey(L"p1"), 5);
  db.TransactionComplete();
  // Set by hand so that the `stale` readings after the rename can only come from the rename.
  Tables().viaOnly[2].stale = false;
  Tables().viaOnly[5].stale = false;
  KeyChangeWitness_t witness(db);
  db.Attach(witness);
  geo.wpt_change_key(WptKey(L"p1"), WptKey(L"Start"));
  db.Detach(witness);
  EXPECT_TRUE(witness.heldByNewKey);
  EXPECT_EQ(witness.Only("wpt_change_key"), Log{"wpt_change_key p1>Start"});
  EXPECT_FALSE(db.KeyIsInList(WptKey(L"p1"), 2));
  EXPECT_TRUE(db.ViaOnlyEntry(2)->stale);
  EXPECT_TRUE(db.ViaOnlyEntry(5)->stale);
  EXPECT_TRUE(db.ListKeyTableIsStale(gdb::tables::waypoints));
  // `ListWaypoints` is what brings the key table up to date: it is stale on the line before and no
  // longer on the line after, so these three checks depend on their order.
  EXPECT_EQ(db.ListWaypoints(5).front().Name().Str(), L"Start");
  EXPECT_FALSE(db.ListKeyTableIsStale(gdb::tables::waypoints));
}

TEST_F(GfiFollowing, NonUserWaypointsChangeNoTableButArePassedOn) {
  // The fixture inserted this waypoint with type 18, which makes it a non-user waypoint for the
  // collection.
  db.AddWaypointToList(WptKey(L"Placeholder", 18), 2);
  db.TransactionComplete();
  Tables().viaOnly[2].stale = false;
  geo.wpt_change_key(WptKey(L"Placeholder", 18), WptKey(L"Other", 18));
  // The pair keeps the old name although the geodata item is now called Other: key changes of such
  // waypoints leave the list tables as they were.
  EXPECT_TRUE(db.KeyIsInList(WptKey(L"Placeholder"), 2));
  EXPECT_FALSE(db.ListKeyTableIsStale(gdb::tables::waypoints));
  EXPECT_FALSE(db.ViaOnlyEntry(2)->stale);
  geo.wpt_erase(WptKey(L"Other", 18));
  EXPECT_FALSE(db.ListKeyTableIsStale(gdb::tables::waypoints));
  EXPECT_EQ(observer.Only("wpt_"), (Log{"wpt_change_key Placeholder>Other", "wpt_erase Other"}));
}

// Looks at the newest journal entry when the erasure reaches it.
class EraseWitness_t : public LogObserver_t {
 public:
  explicit EraseWitness_t(Database_t& db) : mDb(db) {}
  void rte_erase(gdb::RouteId_t const& key) override {
    LogObserver_t::rte_erase(key);
    journalSize = mDb.UndoJournal().size();
    // The pointer form of `dynamic_cast` gives null for any other action, so the flag is false
    // rather than an exception. `back()` needs a journal that is not empty, which holds here
    // because the additions were recorded before.
    newestIsRemoval = dynamic_cast<RemoveRouteFromList_t const*>(&mDb.UndoJournal().back()) != nullptr;
  }
  std::size_t journalSize = 0;
  bool newestIsRemoval = false;

 private:
  Database_t& mDb;
};

TEST_F(GfiFollowing, ErasingARouteRecordsItsRemovalsAndUndoPutsItBack) {
  db.AddRouteToList(RteKey(L"R1"), 2);
  db.AddRouteToList(RteKey(L"R1"), 7);
  db.TransactionComplete();
  // Used again after the erasure and after the undo; neither takes list 7 away, so the reference
  // stays good.
  auto& day = dynamic_cast<TripDayList_t&>(db.GetList(7));
  // Adding R1 to a day also made it the itinerary route. Without this precondition the later check
  // that it is unknown would prove nothing.
  ASSERT_TRUE(day.ItineraryRoute().IsKnown());
  EraseWitness_t witness(db);
  // Taken after the completion, so both additions are already counted. The erasure then adds 1
  // marker and 2 removals, for lists 2 and 7, which gives `before + 3`.
  const std::size_t before = db.UndoJournal().size();
  db.Attach(witness);
  geo.rte_erase(RteKey(L"R1"));
  db.Detach(witness);
  // A start marker and one removal per holding list, before the erasure is passed on.
  EXPECT_EQ(witness.journalSize, before + 3);
  EXPECT_TRUE(witness.newestIsRemoval);
  EXPECT_FALSE(day.ItineraryRoute().IsKnown());
  EXPECT_FALSE(db.KeyIsInList(RteKey(L"R1"), 2));
  EXPECT_FALSE(db.KeyIsInList(RteKey(L"R1"), 7));
  db.TransactionComplete();

  // One undo restores the route, both memberships and the day's itinerary route, since all of them
  // were closed as one transaction.
  db.Undo();
  EXPECT_TRUE(db.KeyExists(RteKey(L"R1")));
  EXPECT_TRUE(db.KeyIsInList(RteKey(L"R1"), 2));
  EXPECT_TRUE(db.KeyIsInList(RteKey(L"R1"), 7));
  EXPECT_EQ(day.ItineraryRoute().Value().Name().Str(), L"R1");
  EXPECT_EQ(db.ListRoutes(2).size(), 1u);
}

TEST_F(GfiFollowing, BulkEraseReachesObserversAsOneNotification) {
  db.AddWptsToList({WptKey(L"p3"), WptKey(L"p4")}, 2);
  db.AddRouteToList(RteKey(L"R1"), 5);
  db.TransactionComplete();
  observer.log.clear();
  // p1 is in no list and still counts: three waypoints and one route give "3/1/0".
  geo.bulk_erase({WptKey(L"p1"), WptKey(L"p3"), WptKey(L"p4")}, {RteKey(L"R1")}, {}, {}, {});
  EXPECT_EQ(observer.Only("bulk_erase"), Log{"bulk_erase 3/1/0"});
  EXPECT_TRUE(observer.Only("wpt_erase").empty());
  EXPECT_TRUE(observer.Only("rte_erase").empty());
  EXPECT_TRUE(db.ListWaypoints(2).empty());
  EXPECT_TRUE(db.ListRoutes(5).empty());
  // The single erasures stay silent during a bulk erase, so the broadcaster has to be on again
  // afterwards or later changes would reach nobody.
  EXPECT_TRUE(db.Broadcaster().IsEnabled());
}

TEST_F(GfiFollowing, ListsStandInKeyOrderAfterABulkEraseWithLaterAdditionsBehind) {
  // Lists keep their pairs in the order they were added until an erasure makes the table
  // stale; from the completion on, each list stands in key order as a rebuild leaves it,
  // and what is added after that goes behind.
  auto names = [this](int list) {
    std::vector<std::wstring> out;
    for (auto const& key : db.ListWaypoints(list)) out.push_back(key.Name().Str());
    return out;
  };
  using Names = std::vector<std::wstring>;
  for (wchar_t const* name : {L"w5", L"w3", L"w10", L"w1", L"w7", L"w2"}) {
    InsertWpt(geo, name, 1);
    db.AddWaypointToList(WptKey(name), 2);
  }
  for (wchar_t const* name : {L"w7", L"w1", L"w5"}) db.AddWaypointToList(WptKey(name), 5);
  db.TransactionComplete();
  EXPECT_EQ(names(2), (Names{L"w5", L"w3", L"w10", L"w1", L"w7", L"w2"}));

  geo.bulk_erase({WptKey(L"w3"), WptKey(L"w7")}, {}, {}, {}, {});
  db.TransactionComplete();
  // w0 sorts before all the others but comes after the completion, so it goes to the end. Its
  // insertion and both additions make up one undo step.
  InsertWpt(geo, L"w0", 1);
  db.AddWaypointToList(WptKey(L"w0"), 2);
  db.AddWaypointToList(WptKey(L"w0"), 5);
  db.TransactionComplete();
  // List 2 held w5, w3, w10, w1, w7, w2. Without w3 and w7 it is put in key order, where names
  // compare as text and w10 precedes w2; then w0 follows.
  EXPECT_EQ(names(2), (Names{L"w1", L"w10", L"w2", L"w5", L"w0"}));
  EXPECT_EQ(names(5), (Names{L"w1", L"w5", L"w0"}));

  // A single erasure orders every list again, the one it left included.
  geo.wpt_erase(WptKey(L"w10"));
  db.TransactionComplete();
  EXPECT_EQ(names(2), (Names{L"w0", L"w1", L"w2", L"w5"}));
  EXPECT_EQ(names(5), (Names{L"w0", L"w1", L"w5"}));

  // Undoing the erasure puts the item back behind the others, as adding it does; undoing
  // the insertion before it erases w0, which orders the lists again.
  db.Undo();
  EXPECT_EQ(names(2), (Names{L"w0", L"w1", L"w2", L"w5", L"w10"}));
  db.Undo();
  // With w0 erased by the undo, w10 moves from the end back to its place between w1 and w2.
  EXPECT_EQ(names(2), (Names{L"w1", L"w10", L"w2", L"w5"}));
  EXPECT_EQ(names(5), (Names{L"w1", L"w5"}));
}

// Fails in the middle of the single erasures of a bulk erase.
class FailingErase_t : public Database_t {
 public:
  using Database_t::Database_t;
  // Called for each route of a bulk erase; the exception leaves through the geodata database's
  // `bulk_erase` and reaches the test.
  void rte_erase(gdb::RouteId_t const& key) override {
    if (failing) throw std::runtime_error("erase failed");
    Database_t::rte_erase(key);
  }
  bool failing = true;
};

TEST(GfiFollowingSafety, FailedBulkEraseLeavesTheCollectionListening) {
  gdb::Database_t geo(gdb::Name_t(L"W"), 10);
  InsertWpt(geo, L"a", 1);
  InsertWpt(geo, L"b", 2);
  InsertRte(geo, L"R", {L"a", L"b"});
  FailingErase_t db(geo);
  LogObserver_t observer;
  db.Attach(observer);
  EXPECT_THROW(geo.bulk_erase({}, {RteKey(L"R")}, {}, {}, {}), std::runtime_error);
  EXPECT_TRUE(db.Broadcaster().IsEnabled());
  InsertWpt(geo, L"c", 3);
  // a and b were inserted before the observer was attached, so c alone can appear, and only if
  // notifications flow again after the failure.
  EXPECT_EQ(observer.Only("wpt_insert"), Log{"wpt_insert c"});
  db.Detach(observer);
}

// Closes the geodata transaction from inside a collection notification.
class Completer_t : public LogObserver_t {
 public:
  explicit Completer_t(Database_t& db) : mDb(db) {}
  // Runs while the collection is still broadcasting, which is the moment a completion must not be
  // carried out.
  void ListRenamed(int const&) override { mDb.GeoDatabase().transaction_complete(); }

 private:
  Database_t& mDb;
};

TEST_F(GfiFollowing, CompletionDuringANotificationWaitsForTheNextOne) {
  // Cleared so that a completion that is carried out shows itself by setting the flag again.
  db.IsDirty(false);
  InsertWpt(geo, L"First", 11);
  Completer_t completer(db);
  db.Attach(completer);
  // Sent straight through the broadcaster: no list is renamed, the notification only gives
  // `completer` its turn.
  db.Broadcaster().ListRenamed(2);
  db.Detach(completer);
  EXPECT_FALSE(db.IsDirty());
  EXPECT_TRUE(observer.Only("transaction_complete").empty());
  // A carried out completion empties `touched`; First still being there shows that its transaction
  // is open, and Second joins it below.
  EXPECT_EQ(Tables().wpt.touched.count(WptKey(L"First")), 1u);
  InsertWpt(geo, L"Second", 12);
  EXPECT_EQ(Tables().wpt.touched.size(), 2u);
  db.TransactionComplete();
  EXPECT_TRUE(db.IsDirty());
  // The completion asked for during the notification and the explicit one end in a single notice.
  EXPECT_EQ(observer.Only("transaction_complete").size(), 1u);
  EXPECT_TRUE(Tables().wpt.touched.empty());
}

TEST_F(GfiFollowing, TouchedKeyFollowsItsItem) {
  InsertWpt(geo, L"New", 20);
  gdb::Waypoint_t moved(At(30));
  geo.wpt_update(WptKey(L"New"), moved, true);
  // Insertion and update of the same key leave one entry; a rename then swaps the key and an
  // erasure drops it, so `touched` never names an item that is gone.
  EXPECT_EQ(Tables().wpt.touched.size(), 1u);
  EXPECT_EQ(Tables().wpt.touched.count(WptKey(L"New")), 1u);
  geo.wpt_change_key(WptKey(L"New"), WptKey(L"Renamed"));
  EXPECT_EQ(Tables().wpt.touched.size(), 1u);
  EXPECT_EQ(Tables().wpt.touched.count(WptKey(L"Renamed")), 1u);
  geo.wpt_erase(WptKey(L"Renamed"));
  EXPECT_TRUE(Tables().wpt.touched.empty());
}

TEST_F(GfiFollowing, VolumesAndVehiclesReachNoObserver) {
  geo.vol_update(gdb::Volume_t());
  geo.vehicle_insert(1, glo::SmartPtr_t<gdb::VehicleIntf_t>(new gdb::Vehicle_t(L"Van")));
  EXPECT_TRUE(observer.Only("vol_").empty());
  EXPECT_TRUE(observer.Only("vehicle_").empty());
  // Also proves that the observer was listening, without which the two empty results above would
  // mean nothing.
  EXPECT_FALSE(observer.Only("start_transaction").empty());  // those are passed on
}

TEST_F(GfiFollowing, ClearsEmptyTheKeyListTables) {
  db.AddTrackToList(TrkKey(L"T1"), 2);
  db.AddRouteToList(RteKey(L"R1"), 2);
  db.TransactionComplete();
  geo.trk_clear();
  EXPECT_FALSE(db.KeyIsInList(TrkKey(L"T1"), 2));
  // Has to be read before `ListTracks`, which refreshes the table; `KeyIsInList` leaves it stale.
  EXPECT_TRUE(db.ListKeyTableIsStale(gdb::tables::tracks));
  EXPECT_TRUE(db.ListTracks(2).empty());
  // Clearing the tracks touches the track table alone, so the route in the same list stays.
  EXPECT_TRUE(db.KeyIsInList(RteKey(L"R1"), 2));
}

}  // namespace gfi::followingtest
