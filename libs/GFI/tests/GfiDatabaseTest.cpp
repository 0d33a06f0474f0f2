// The collection database: what a new one holds, the pseudo-list, name lookups, paths,
// owning and borrowing its geodata database, copies, and the transaction markers.
#include <gtest/gtest.h>

#include "GDB_Broadcaster.h"
#include "GDB_TransactionMarkers.h"
#include "GFI_Error.h"
#include "GfiTestSupport.h"
#include "JNL_Journal.h"
#include "WIN_ResourceString.h"

namespace gfi::databasetest {

using namespace gfitest;

// Reads the label from the string resources on each call. The first test also pins its text to "My
// Collection", so these tests depend on the resource language that is loaded.
std::wstring AllData() { return win::ResourceString(L"gfi", L"IDS_GFI_ALL_DATA"); }

TEST(GfiDatabase, NewDatabaseHoldsOnlyTheRootFolder) {
  Database_t db;
  EXPECT_EQ(db.ListCount(), 0u);
  EXPECT_EQ(db.FolderCount(), 1u);
  // Id -1 is the root, and the root is its own parent. Code that climbs through Parent() must
  // therefore stop at -1, or it would loop forever.
  Folder_t const& root = db.GetFolder(-1);
  EXPECT_EQ(root.Name().Str(), AllData());
  EXPECT_EQ(root.Name().Str(), L"My Collection");
  EXPECT_EQ(root.Parent(), -1);
  EXPECT_TRUE(root.Children().empty());
  EXPECT_TRUE(db.OwnsGeoDatabase());
  // A try block instead of EXPECT_THROW, because the message is checked as well as the type.
  try {
    db.GetFolder(3);
    FAIL();
  } catch (KeyDoesNotExistError_t const& e) {
    EXPECT_EQ(e.Message(), L"Tried to get nonexistent folder ID.");
  }
}

TEST(GfiDatabase, AllDataPseudoList) {
  Database_t one;
  gdb::Database_t geodata(gdb::Name_t(L"W"), 10);
  Database_t two(geodata);
  // Addresses are compared, not contents: one pseudo-list object serves both databases, whether
  // they own their geodata or borrow it.
  EXPECT_EQ(&one.GetList(-1), &two.GetList(-1));
  EXPECT_EQ(&one.GetList(-1), &one.GetList(-1));
  EXPECT_EQ(one.GetList(-1).Name().Str(), AllData());
  EXPECT_EQ(one.GetList(-1).Type(), List_t::PlainList);
  // The pseudo-list can be fetched with GetList, yet it does not count as an existing list and has
  // no path: -1 fails in GetListPath exactly as the unused id 4 does.
  EXPECT_FALSE(one.ListExists(-1));
  for (int id : {-1, 4}) {
    try {
      one.GetListPath(id);
      FAIL() << id;
    } catch (base::except::OutOfRange_t const& e) {
      EXPECT_EQ(e.Message(), L"Tried to get nonexistent list ID.");
    }
  }
  EXPECT_THROW(one.GetList(4), base::except::OutOfRange_t);
}

TEST(GfiDatabase, ListNameLookups) {
  Database_t db;
  PlaceList(db, 2, L"Hikes");
  PlaceList(db, 3, L"Hikes");
  PlaceList(db, 5, L"Rides");
  // The pseudo-list's name matches regardless of case and surrounding blanks. For stored lists the
  // trailing blank is ignored too, but case counts, so "hikes" finds nothing.
  EXPECT_EQ(db.ListNameId(L"  mY cOLLECTION "), std::set<int>{-1});
  EXPECT_EQ(db.ListNameId(L"Hikes "), (std::set<int>{2, 3}));
  EXPECT_EQ(db.ListNameId(L"hikes"), std::set<int>{});
  EXPECT_TRUE(db.ListNameExists(L"Rides"));
  EXPECT_FALSE(db.ListNameExists(L"rides"));
  EXPECT_EQ(db.ListNameIdInFolder(L"Rides", -1).Value(), 5);
  // The lookup within a folder is stricter: here a trailing blank prevents the match. An unknown
  // folder such as 77 gives an unknown id, not an exception.
  EXPECT_FALSE(db.ListNameIdInFolder(L"Rides ", -1).IsKnown());
  EXPECT_FALSE(db.ListNameIdInFolder(L"Rides", 77).IsKnown());
  EXPECT_FALSE(db.ListNameExistsInFolder(L"My Collection", -1));
}

TEST(GfiDatabase, PathsAndAncestors) {
  Database_t db;
  PlaceFolder(db, 1, L"A");
  PlaceFolder(db, 2, L"B", 1);
  PlaceList(db, 7, L"Lakes", 2);
  PlaceList(db, 8, L"Top", -1);
  // The root's name is left out of paths, so list 8, directly under the root, is just "Top".
  EXPECT_EQ(db.GetListPath(7), L"A/B/Lakes");
  EXPECT_EQ(db.GetListPath(8), L"Top");
  std::vector<int> ancestors;
  db.GetAncestors(ItemId_t(ItemId_t::ListItem, 7), ancestors);
  // Ancestors come nearest first, without the list itself or the root: list 7 lies in 2, which
  // lies in 1.
  EXPECT_EQ(ancestors, (std::vector<int>{2, 1}));

  // A trip folder ends the walk: its days' paths start with the trip's name.
  PlaceFolder(db, 3, L"Trip to Graz", 2, Folder_t::TripFolder);
  PlaceFolder(db, 4, L"Hub 1", 3, Folder_t::HubFolder);
  PlaceDay(db, 9, L"Day 1", 4);
  EXPECT_EQ(db.GetListPath(9), L"Trip to Graz/Hub 1/Day 1");

  std::set<int> lists;
  db.GetFolderListDescendants(1, lists);
  // Going down, a trip folder is no barrier: day 9 is reached from folder 1 through 2, 3 and 4.
  EXPECT_EQ(lists, (std::set<int>{7, 9}));
  lists.clear();
  db.GetFolderListDescendants(42, lists);
  EXPECT_TRUE(lists.empty());
}

TEST(GfiDatabase, BorrowedGeodataDatabaseIsLeftIntactAndDetached) {
  gdb::Database_t geodata(gdb::Name_t(L"W"), 10);
  journal::Journal_t before;
  geodata.record_to(&before);
  InsertWpt(geodata, L"Kept");
  {
    // While it lives, the borrowing database observes the geodata and replaces its record journal.
    // Its destructor undoes both, so the geodata must outlive it; the inner scope makes that
    // moment testable.
    Database_t db(geodata);
    EXPECT_FALSE(db.OwnsGeoDatabase());
    EXPECT_EQ(geodata.Broadcaster().Observers().count(&db), 1u);
    EXPECT_NE(geodata.RecordJournal(), &before);
    InsertWpt(geodata, L"Added");
    PlaceList(db, 1, L"L");
    db.AddWaypointToList(WptKey(L"Added"), 1);
    db.TransactionComplete();
  }
  EXPECT_TRUE(geodata.Broadcaster().Observers().empty());
  EXPECT_EQ(geodata.RecordJournal(), &before);
  EXPECT_TRUE(geodata.wpt_find(WptKey(L"Kept")) != geodata.wpt_end());
  EXPECT_TRUE(geodata.wpt_find(WptKey(L"Added")) != geodata.wpt_end());
}

TEST(GfiDatabase, OwnedGeodataDatabaseFromAPointer) {
  glo::AutoPtr<gdb::Database_t> pointer(new gdb::Database_t(gdb::Name_t(L"W"), 10));
  // Taken before construction, because the constructor empties the AutoPtr when it takes
  // ownership.
  gdb::Database_t* raw = pointer.get();
  Database_t db(pointer);
  EXPECT_EQ(pointer.get(), nullptr);
  EXPECT_EQ(&db.GeoDatabase(), raw);
  EXPECT_TRUE(db.OwnsGeoDatabase());
}

TEST(GfiDatabase, CopySharesListObjectsButNotTheGeodata) {
  Database_t db;
  InsertWpt(db.GeoDatabase(), L"W1");
  PlaceList(db, 1, L"Old name");
  db.AddWaypointToList(WptKey(L"W1"), 1);
  Database_t copy(db);
  EXPECT_NE(&copy.GeoDatabase(), &db.GeoDatabase());
  EXPECT_TRUE(copy.KeyIsInList(WptKey(L"W1"), 1));
  // Renaming goes through the shared list object, so the copy sees it. The folder and waypoint
  // added below stay on one side, since each database has its own folder table and geodata.
  db.GetList(1).Name(gdb::Name_t(L"New name"));
  EXPECT_EQ(copy.GetList(1).Name().Str(), L"New name");
  PlaceFolder(db, 5, L"Only in the first");
  EXPECT_FALSE(copy.FolderExists(5));
  InsertWpt(copy.GeoDatabase(), L"W2");
  EXPECT_FALSE(db.KeyExists(WptKey(L"W2")));
}

TEST(GfiDatabaseDeathTest, CopyOfABorrowingDatabaseIsAFailedAssertion) {
  // In this style the child process runs the test binary afresh instead of continuing from a fork,
  // which matters if other threads exist.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  gdb::Database_t geodata(gdb::Name_t(L"W"), 10);
  Database_t db(geodata);
  EXPECT_DEATH({ Database_t copy(db); }, "");
}

TEST(GfiDatabase, TwoChangesInOneTransactionPushOneStartMarker) {
  Database_t db;
  InsertWpt(db.GeoDatabase(), L"A");
  InsertWpt(db.GeoDatabase(), L"B");
  // Closes the transaction of the setup and drops its entries, so that the count below covers only
  // the two additions.
  db.TransactionComplete();
  db.ClearUndoJournal();
  PlaceList(db, 1, L"L");
  db.AddWaypointToList(WptKey(L"A"), 1);
  db.AddWaypointToList(WptKey(L"B"), 1);
  db.TransactionComplete();
  // Start marker, two add actions, end marker.
  ASSERT_EQ(db.UndoJournal().size(), 4u);
  // Undo reads from the back, so the closing marker is the one that starts playback. The opening
  // marker stops it, as the last check of this test shows.
  EXPECT_TRUE(db.UndoJournal().back().StartPlayback());

  // A change made from inside a notification joins the running transaction: it opens
  // none (here a day losing its route, a change that sends no notification of its own).
  class Changer_t : public LogObserver_t {
   public:
    explicit Changer_t(Database_t& db) : mDb(db) {}
    void ListAdded(int const& list) override { mDb.ClearTripDayListRouteId(list); }

   private:
    Database_t& mDb;
  } changer(db);
  db.ClearUndoJournal();
  TripDayList_t& day = PlaceDay(db, 2, L"Day");
  day.ItineraryRoute(RteKey(L"R"));
  db.Attach(changer);
  // Sent by hand: the list was placed earlier, and only the state of being inside a notification
  // is needed. The observer's change to day 2 runs within this call.
  db.Broadcaster().ListAdded(2);
  // The observer is declared after the database and so is destroyed first; it must not stay
  // registered. This also keeps it out of the next change.
  db.Detach(changer);
  EXPECT_FALSE(day.ItineraryRoute().IsKnown());
  EXPECT_TRUE(db.UndoJournal().empty());
  EXPECT_TRUE(changer.Only("start_transaction").empty());
  // Outside a notification the same change opens a transaction.
  day.ItineraryRoute(RteKey(L"R"));
  db.ClearTripDayListRouteId(2);
  // The one entry is the opening marker: no action is recorded for the cleared route, and the
  // transaction is still open.
  ASSERT_EQ(db.UndoJournal().size(), 1u);
  EXPECT_TRUE(db.UndoJournal().back().StopPlayback());
}

TEST(GfiDatabase, ClearEmptiesEverythingAndDetaches) {
  Database_t db;
  InsertWpt(db.GeoDatabase(), L"A");
  PlaceList(db, 1, L"L");
  db.AddWaypointToList(WptKey(L"A"), 1);
  db.TransactionComplete();
  db.Clear();
  EXPECT_EQ(db.ListCount(), 0u);
  EXPECT_EQ(db.FolderCount(), 1u);
  // Asking about list 1 after it is gone answers false and does not throw.
  EXPECT_FALSE(db.KeyIsInList(WptKey(L"A"), 1));
  EXPECT_FALSE(db.KeyExists(WptKey(L"A")));
  EXPECT_TRUE(db.IsUndoEmpty());
  EXPECT_TRUE(db.GeoDatabase().Broadcaster().Observers().empty());
  // After Clear the database no longer observes its own geodata, so it must be attached again
  // before it can follow changes there.
  db.AttachToGeoDatabase();
  EXPECT_EQ(db.GeoDatabase().Broadcaster().Observers().size(), 1u);
}

}  // namespace gfi::databasetest
