// Undo and redo of collection edits together with the geodata edits of the same
// transaction: single cases, the application-wide history, and a property test over
// random edit sequences.
#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "GDB_Waypoint.h"
#include "GFI_Error.h"
#include "GFI_ListCriteria.h"
#include "GdbDatabaseTestSupport.h"
#include "GfiCollectionFileSupport.h"
#include "GfiTestSupport.h"
#include "JNL_Journal.h"
#include "JNL_Superjournal.h"

namespace gfi::undotest {

using namespace gfitest;

// What the collection file and the geodata file would hold, as text (the open state of
// folders, which is not undoable, is left out).
std::string Dump(Database_t& db) {
  // Two stores with equal dumps have the same lists, folders, memberships and geodata names. Ids
  // are written too, so an undone removal has to bring an item back under its old id.
  std::wostringstream out;
  for (auto it = db.ListBegin(); it != db.ListEnd(); ++it) {
    List_t const& list = *it->second;
    out << L"L" << it->first << L" " << list.Name().Str() << L" t" << list.Type() << L" p" << list.Parent();
    if (list.IsSmart()) {
      auto const& smart = static_cast<UserSmartList_t const&>(list);
      out << L" all" << smart.MatchAll() << L" rules" << smart.Criteria().size();
    }
    if (auto const* day = dynamic_cast<TripDayList_t const*>(&list)) {
      out << L" day" << day->DayNumber() << L" " << day->TripName().Str();
    }
    // Members in key order, as the collection file writes them.
    std::set<std::wstring> members;
    for (auto const& key : db.ListWaypoints(it->first)) members.insert(L"w:" + key.Name().Str());
    for (auto const& key : db.ListTracks(it->first)) members.insert(L"t:" + key.Name().Str());
    out << L" {";
    for (auto const& member : members) out << member << L",";
    out << L"}\n";
  }
  // The root, -1, is put in by hand and the folders below it follow in id order, because the set
  // sorts them.
  std::vector<int> folders = {-1};
  std::set<int> below;
  db.GetFolderFolderDescendants(-1, below);
  folders.insert(folders.end(), below.begin(), below.end());
  for (int id : folders) {
    Folder_t const& folder = db.GetFolder(id);
    out << L"F" << id << L" " << folder.Name().Str() << L" p" << folder.Parent() << L" [";
    // Children are written in their stored order, not sorted like the members above, so an item
    // that comes back at the wrong position changes the text.
    for (ItemId_t const& child : folder.Children()) out << child.Kind() << L":" << child.Id() << L",";
    out << L"]\n";
  }
  gdb::Database_t& geo = db.GeoDatabase();
  for (auto it = geo.wpt_begin(); it != geo.wpt_end(); ++it) {
    out << L"W " << it->first.Name().Str() << L" " << it->second.UserCategories().size() << L"\n";
  }
  for (auto it = geo.trk_begin(); it != geo.trk_end(); ++it) out << L"T " << it->first.Name().Str() << L"\n";
  return Narrow(out.str());
}

// The collection file's bytes, with the open state of folders (not undoable) and their
// modification times (stamped by the clock) left out: every folder written open, at 0.
// An undone removal puts a list's member back after the others, so the membership
// tables are first brought into the order a rebuild gives (by list, then by key).
Bytes FileBytes(Database_t& db) {
  // Holds one pair per folder in the map's order. The second loop pairs them up again by position,
  // which works because no folder is added or removed in between.
  std::vector<std::pair<bool, glo::Time_t>> kept;
  auto& tables = DatabaseAccess_t::Tables(db);
  // This call changes the store it is given: the folder fields are put back at the end, but the
  // membership tables stay in their rebuilt order.
  tables.wpt.RebuildListKey();
  tables.rte.RebuildListKey();
  tables.trk.RebuildListKey();
  tables.kovl.RebuildListKey();
  tables.jovl.RebuildListKey();
  auto& folders = tables.folders;
  for (auto& [id, folder] : folders) {
    kept.emplace_back(folder.IsOpen(), folder.Modified());
    folder.IsOpen(true);
    folder.Modified(glo::Time_t(0L));
  }
  Bytes const bytes = WriteCollection(db);
  auto it = kept.begin();
  for (auto& [id, folder] : folders) {
    folder.IsOpen(it->first);
    folder.Modified(it->second);
    ++it;
  }
  return bytes;
}

// Each test starts with waypoints p1 to p3, track T1 and an empty undo journal, so an undo reaches
// the test's own edits and not this setup.
class GfiUndo : public ::testing::Test {
 protected:
  GfiUndo() {
    for (int i = 1; i <= 3; ++i) InsertWpt(db.GeoDatabase(), L"p" + std::to_wstring(i), i);
    InsertTrk(db.GeoDatabase(), L"T1");
    db.TransactionComplete();
    db.ClearUndoJournal();
  }
  Database_t db;
};

TEST_F(GfiUndo, EmptyOrOffChangesNothing) {
  LogObserver_t observer;
  db.Attach(observer);
  // With nothing recorded, both calls have to return without effect.
  db.Undo();
  db.Redo();
  const int list = db.AddUniqueNewList();
  db.TransactionComplete();
  db.JournalingEnabled(false);
  // Drops what adding the list has logged, so that the check below sees just the undo made while
  // journaling is off.
  observer.log.clear();
  db.Undo();
  EXPECT_TRUE(db.ListExists(list));
  EXPECT_TRUE(observer.log.empty());
  db.JournalingEnabled(true);
  // The store belongs to the fixture and outlives this local observer, so the observer has to be
  // detached before it goes out of scope.
  db.Detach(observer);
}

TEST_F(GfiUndo, TransactionsAndRollback) {
  // Starts do not nest: after two of them a single completion closes the transaction, and one undo
  // takes back both lists.
  db.StartTransaction();
  db.StartTransaction();
  const int a = db.AddUniqueNewList();
  const int b = db.AddUniqueNewList();
  db.TransactionComplete();
  db.Undo();
  EXPECT_FALSE(db.ListExists(a));
  EXPECT_FALSE(db.ListExists(b));
  db.Redo();
  // Rollback after completion does nothing; in the middle it reverses and records nothing.
  db.RollbackTransaction();
  EXPECT_TRUE(db.ListExists(b));
  // Taken before the edits that are rolled back. The journal must have this size again afterwards,
  // and the redo side must stay empty, so the reversed edits cannot be brought back by a redo.
  const std::size_t before = db.UndoJournal().size();
  const int c = db.AddUniqueNewList();
  db.AddWaypointToList(WptKey(L"p1"), c);
  db.RollbackTransaction();
  EXPECT_FALSE(db.ListExists(c));
  EXPECT_EQ(db.UndoJournal().size(), before);
  EXPECT_TRUE(db.IsRedoEmpty());
}

TEST_F(GfiUndo, ErasedWaypointComesBackInBothLists) {
  const int a = db.AddUniqueNewList();
  const int b = db.AddUniqueNewList();
  db.AddWaypointToList(WptKey(L"p1"), a);
  db.AddWaypointToList(WptKey(L"p1"), b);
  db.TransactionComplete();
  // One erase takes the waypoint out of the geodata and out of the lists that hold it. The single
  // undo has to restore the waypoint and both memberships together.
  db.GeoDatabase().wpt_erase(WptKey(L"p1"));
  db.TransactionComplete();
  EXPECT_FALSE(db.KeyIsInList(WptKey(L"p1"), a));
  db.Undo();
  EXPECT_TRUE(db.KeyIsInList(WptKey(L"p1"), a));
  EXPECT_TRUE(db.KeyIsInList(WptKey(L"p1"), b));
}

TEST_F(GfiUndo, TripDayUpdatesAndClear) {
  const int day = db.AddList(TripDayList_t(gdb::Name_t(L"Day"), gdb::Name_t(L"Trip"), 1, {}, 1));
  db.TransactionComplete();
  // Three updates in one transaction, so one undo must return all of them: day 4 to 1, trip name
  // Other to Trip, and the date to unknown.
  db.UpdateTripDayListDayNum(day, 4);
  db.UpdateTripDayListTripName(day, gdb::Name_t(L"Other"));
  db.UpdateTripDayListDate(day, glo::Time_t(2024, 1, 2));
  db.TransactionComplete();
  db.Undo();
  // Looked up after the undo, so the reference is to the list as the store holds it now.
  auto const& back = static_cast<TripDayList_t const&>(db.GetList(day));
  EXPECT_EQ(back.DayNumber(), 1u);
  EXPECT_EQ(back.TripName().Str(), L"Trip");
  EXPECT_FALSE(back.Date().IsKnown());
  // Route-reference updates record nothing.
  const std::size_t before = db.UndoJournal().size();
  db.UpdateTripDayListRouteId(day, RteKey(L"x"), RteKey(L"y"));
  db.ClearTripDayListRouteId(day);
  db.TransactionComplete();
  EXPECT_LE(db.UndoJournal().size(), before + 2);  // at most the two markers
  db.Clear();
  EXPECT_TRUE(db.IsUndoEmpty());
  EXPECT_TRUE(db.IsRedoEmpty());
  db.AttachToGeoDatabase();
}

TEST_F(GfiUndo, MovesComeBackToTheirPlace) {
  const int f = db.AddUniqueNewFolder();
  std::vector<int> ids;
  for (int i = 0; i < 4; ++i) {
    ids.push_back(db.AddUniqueNewList());
    // Index -1 appends, so the folder holds the lists in the order of ids.
    db.MoveListToIndexInFolder(ids.back(), f, -1);
  }
  db.TransactionComplete();
  const OrderedItems_t before = db.OrderedChildren(f);
  // Each pair is a position in ids and a target index. For {2, 0} the third list moves to the
  // front, and the undo has to return it to index 2, not merely to the same folder. As every move
  // is undone, each starts from the same order.
  for (auto [from, to] : {std::pair{2, 0}, std::pair{0, 3}, std::pair{1, -1}, std::pair{3, 1}}) {
    db.MoveListToIndexInFolder(ids[from], f, to);
    db.TransactionComplete();
    db.Undo();
    EXPECT_TRUE(db.OrderedChildren(f) == before) << from << " to " << to;
  }
}

TEST_F(GfiUndo, ThroughTheApplicationHistory) {
  // Once the store is registered, the application-wide undo and redo reach its edits without a
  // call on the store itself.
  journal::Superjournal().AddDb(&db);
  const int list = db.AddUniqueNewList();
  db.TransactionComplete();
  journal::Superjournal().Undo();
  EXPECT_FALSE(db.ListExists(list));
  journal::Superjournal().Redo();
  EXPECT_TRUE(db.ListExists(list));
  db.ClearUndoJournal();
  EXPECT_TRUE(journal::Superjournal().IsUndoEmpty());
  // The history outlives this test while the fixture's store does not, so the store has to be
  // taken out before it is destroyed.
  journal::Superjournal().RemoveDb(&db);
}

TEST_F(GfiUndo, RandomSequencesUndoAndRedoWhole) {
  for (unsigned seed : {1u, 2u, 3u, 4u}) {
    // A fresh store for each seed, hiding the fixture's db, so that no seed starts from what
    // another left behind.
    Database_t db;
    // The generator's numbers are fixed by the C++ standard, so a failing seed can be run again.
    // The order in which arguments such as two picks in one call are evaluated is not fixed, so
    // another compiler may give another sequence.
    std::mt19937 random(seed);
    for (int i = 1; i <= 6; ++i) InsertWpt(db.GeoDatabase(), L"p" + std::to_wstring(i), i);
    InsertTrk(db.GeoDatabase(), L"T1");
    db.GetUnlistedDataList();
    db.TransactionComplete();
    db.ClearUndoJournal();
    // Three views of the same state: the text shows readable differences, the bytes cover all that
    // the collection file stores, and the last one covers the geodata in its own dump.
    const std::string start = Dump(db);
    const Bytes startFile = FileBytes(db);
    const std::string startGeodata = gdbtest::Dump(db.GeoDatabase());
    // The range must not be empty, as the remainder by a size of 0 is undefined. This is why the
    // cases that pick from below first ask for more than one folder, the root being the one that
    // is always there.
    auto pick = [&random](auto const& ids) {
      auto it = ids.begin();
      std::advance(it, random() % ids.size());
      return *it;
    };
    for (int step = 0; step < 60; ++step) {
      // Collected anew in each step, because the step before may have added or removed lists and
      // folders.
      std::vector<int> lists;
      for (auto it = db.ListBegin(); it != db.ListEnd(); ++it) lists.push_back(it->first);
      std::vector<int> folders = {-1};
      std::set<int> below;
      db.GetFolderFolderDescendants(-1, below);
      folders.insert(folders.end(), below.begin(), below.end());
      // Draws p1 to p8 although the store starts with p1 to p6. A draw of 6 gives p7, which is
      // absent at first, so case 9 can insert new waypoints as well as ones erased earlier.
      const auto wpt = WptKey(L"p" + std::to_wstring(1 + random() % 8));
      const bool wptExists = db.GeoDatabase().wpt_find(wpt) != db.GeoDatabase().wpt_end();
      try {
        switch (random() % 12) {
          case 0:
            db.AddUniqueNewList(L"L");
            break;
          case 1:
            db.AddUniqueNewFolder(L"F");
            break;
          case 2:
            db.RenameList(pick(lists), L"N" + std::to_wstring(step));
            break;
          case 3:
            // Just three names are in use, G0 to G2, so a folder can be given a name that another
            // one already has.
            if (folders.size() > 1) db.RenameFolder(pick(below), L"G" + std::to_wstring(step % 3));
            break;
          case 4:
            // The index runs from -1, the end, to 2. The cast comes before the subtraction, so a
            // draw of 0 becomes -1 in signed arithmetic.
            db.MoveListToIndexInFolder(pick(lists), pick(folders), static_cast<int>(random() % 4) - 1);
            break;
          case 5:
            // The target is drawn from all folders, so it can be the moved folder itself or one
            // below it.
            if (folders.size() > 1) db.MoveFolderToIndexInFolder(pick(below), pick(folders), -1);
            break;
          case 6:
            db.RemoveList(pick(lists), random() % 2 == 0);
            break;
          case 7:
            if (folders.size() > 1) db.RemoveFolder(pick(below), random() % 2 == 0);
            break;
          case 8:
            if (wptExists) db.AddWaypointToList(wpt, pick(lists));
            break;
          case 9:
            if (wptExists) {
              db.RemoveWaypointFromList(wpt, pick(lists));
            } else {
              InsertWpt(db.GeoDatabase(), wpt.Name().Str(), step);
            }
            break;
          case 10: {
            // Adding the list and setting its rule are two edits within one transaction, so a
            // single undo has to reverse both.
            const int smart = db.AddList(List_t(gdb::Name_t(db.UniqueNewListName(L"S")), List_t::UserSmartList));
            db.UpdateListCriterias(smart, {CreateListCriteriaForUserDataType(UserTracks)}, random() % 2 == 0);
            break;
          }
          case 11:
            if (wptExists) db.GeoDatabase().wpt_erase(wpt);
            // Closing a folder is not undoable. Mixing it in checks that it does not disturb the
            // edits recorded around it.
            if (folders.size() > 1) db.CloseFolder(pick(below));
            break;
        }
      } catch (Error_t const&) {
        // A refused edit changes nothing.
      }
      // Completes the transaction after a refused edit too, so each step stands apart from the
      // next.
      db.TransactionComplete();
    }
    // The end state has to be captured before the undo loop, since it is what the redo loop is
    // compared with.
    const std::string end = Dump(db);
    const Bytes endFile = FileBytes(db);
    const std::string endGeodata = gdbtest::Dump(db.GeoDatabase());
    while (!db.IsUndoEmpty()) db.Undo();
    // With the undo journal used up, all three views must match those taken before the first step.
    EXPECT_EQ(Dump(db), start) << "seed " << seed;
    EXPECT_EQ(FileBytes(db), startFile) << "seed " << seed;
    EXPECT_EQ(gdbtest::Dump(db.GeoDatabase()), startGeodata) << "seed " << seed;
    while (!db.IsRedoEmpty()) db.Redo();
    // Redoing everything must lead back to the state after the last step, which also shows that
    // the undo run kept each transaction for redo.
    EXPECT_EQ(Dump(db), end) << "seed " << seed;
    EXPECT_EQ(FileBytes(db), endFile) << "seed " << seed;
    EXPECT_EQ(gdbtest::Dump(db.GeoDatabase()), endGeodata) << "seed " << seed;
  }
}

}  // namespace gfi::undotest
