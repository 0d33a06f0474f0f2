// Making, naming, renaming, moving and removing lists and folders, the queries over them,
// and the undo and redo of those edits.
#include <gtest/gtest.h>

#include <functional>

#include "GDB_JnxOverlayData.h"
#include "GDB_Waypoint.h"
#include "GFI_Error.h"
#include "GFI_ListCriteria.h"
#include "GfiTestSupport.h"
#include "JNL_Journal.h"
#include "WIN_ResourceString.h"

namespace gfi::liststest {

using namespace gfitest;

// Expected texts come from the same resources as the names under test, so they need not be spelled
// out here.
std::wstring Str(wchar_t const* key) { return win::ResourceString(L"gfi", key); }

// The children of a folder as names, lists bare and folders in brackets.
std::vector<std::wstring> Names(Database_t const& db, int folder) {
  std::vector<std::wstring> names;
  for (ItemId_t const& child : db.OrderedChildren(folder)) {
    // The kind decides which lookup is valid, since a list and a folder can carry the same number.
    if (child.Kind() == ItemId_t::ListItem) {
      names.push_back(db.GetList(child.Id()).Name().Str());
    } else {
      names.push_back(L"[" + db.GetFolder(child.Id()).Name().Str() + L"]");
    }
  }
  return names;
}

using Names_t = std::vector<std::wstring>;

// Every test starts with waypoints p1 to p4, route R1 over p1 and p2 and track T1 in the geo
// database, with no lists or folders made by the fixture. The helpers below close their own
// transactions, so the number of Undo calls a test needs depends on which helpers it used.
class GfiLists : public ::testing::Test {
 protected:
  GfiLists() {
    gdb::Database_t& geo = db.GeoDatabase();
    for (int i = 1; i <= 4; ++i) InsertWpt(geo, L"p" + std::to_wstring(i), i);
    InsertRte(geo, L"R1", {L"p1", L"p2"});
    InsertTrk(geo, L"T1");
    // The setup is completed as a transaction and then dropped from the journal, so an Undo in a
    // test reaches that test's own edits and cannot take back the shared items.
    db.TransactionComplete();
    db.ClearUndoJournal();
  }

  // Asking for the Unlisted Data list is what brings it into being. Tests that never ask see no
  // such entry among the top-level children, and some call this for that effect alone.
  int Unlisted() {
    const int id = db.GetUnlistedDataList();
    db.TransactionComplete();
    return id;
  }
  int NewList(std::wstring const& name) {
    const int id = db.AddList(List_t(gdb::Name_t(name), List_t::PlainList));
    db.TransactionComplete();
    return id;
  }
  // The folder is made at the top level and then moved below its parent within one transaction, so
  // a single Undo takes back both steps. A parent of -1 means the top level and needs no move.
  int NewFolder(std::wstring const& name, int parent = -1) {
    const int id = db.AddFolder(Folder_t(gdb::Name_t(name), Folder_t::PlainFolder));
    if (parent != -1) db.MoveFolderToIndexInFolder(id, parent, -1);
    db.TransactionComplete();
    return id;
  }
  // This takes two transactions, one closed by NewList and one for the move, so taking it back
  // needs two Undo calls. Index -1 appends, so lists stand in the folder in the order of the
  // calls.
  int ListIn(std::wstring const& name, int folder) {
    const int id = NewList(name);
    db.MoveListToIndexInFolder(id, folder, -1);
    db.TransactionComplete();
    return id;
  }

  Database_t db;
};

TEST_F(GfiLists, NewListsAreNumberedAndTakeFreedIds) {
  const std::wstring base = Str(L"IDS_GFI_NEW_LIST");
  EXPECT_EQ(db.AddUniqueNewList(), 0);
  EXPECT_EQ(db.AddUniqueNewList(), 1);
  EXPECT_EQ(db.AddUniqueNewList(), 2);
  EXPECT_EQ(Names(db, -1), (Names_t{base, base + L" 1", base + L" 2"}));
  // Removal frees the id, and the next list made takes it over. An id kept from before a removal
  // may therefore name a different list later.
  db.RemoveList(2, false);
  EXPECT_EQ(db.AddUniqueNewList(L"Other"), 2);
}

TEST_F(GfiLists, GeneratedNames) {
  NewList(L"Hikes");
  NewList(L"Hikes 2");
  std::wstring name = L"Hikes";
  db.UniqueListName(name);
  // The two generators number differently. UniqueListName changes its argument in place and starts
  // at 2, so with Hikes and Hikes 2 taken it arrives at 3. UniqueNewListName returns the text and
  // starts at 1, which is still free here.
  EXPECT_EQ(name, L"Hikes 3");
  EXPECT_EQ(db.UniqueNewListName(L"Hikes"), L"Hikes 1");
  // My Collection's text never comes back bare from the collection-wide generators.
  for (std::wstring text : {std::wstring(L"My Collection"), std::wstring(L"mY cOLLECTION")}) {
    // No item has this name, yet it counts as taken in either letter case. The result keeps the
    // case it was given and adds the first number of the generator's own series.
    EXPECT_EQ(db.UniqueNewListName(text), text + L" 1");
    EXPECT_EQ(db.UniqueNewFolderName(text), text + L" 1");
    std::wstring list = text;
    db.UniqueListName(list);
    EXPECT_EQ(list, text + L" 2");
    std::wstring folder = text;
    db.UniqueFolderName(folder);
    EXPECT_EQ(folder, text + L" 2");
  }
  const int a = NewFolder(L"A");
  NewFolder(L"Trips", a);
  const int b = NewFolder(L"B");
  // With a folder given, only the names in that folder count: B is empty, so Trips stays bare,
  // while A already holds one. Without a folder the whole collection counts, so the nested Trips
  // is found as well.
  EXPECT_EQ(db.UniqueNewFolderName(L"Trips", b), L"Trips");
  EXPECT_EQ(db.UniqueNewFolderName(L"Trips", a), L"Trips 1");
  EXPECT_EQ(db.UniqueNewFolderName(L"Trips"), L"Trips 1");
}

TEST_F(GfiLists, ReservedNamesAreRefused) {
  struct Case {
    std::function<void()> call;
    std::wstring message;
  };
  const int list = NewList(L"L");
  const int folder = NewFolder(L"F");
  // Each name differs in letter case from the reserved text, so the refusal has to compare without
  // regard to case. The calls are stored as functions so that the loop below can catch each throw
  // and compare its message.
  const std::vector<Case> cases = {
      {[&] { db.AddList(List_t(gdb::Name_t(L"unlisted DATA"), List_t::PlainList)); },
       L"Tried to add a list named Unlisted Data or My Collection"},
      {[&] { db.AddFolder(Folder_t(gdb::Name_t(L"MY COLLECTION"), Folder_t::PlainFolder)); },
       L"Tried to add a folder named Unlisted Data or My Collection"},
      {[&] { db.RenameList(list, L"my collection"); }, L"Tried to rename a list to Unlisted Data or My Collection"},
      {[&] { db.RenameFolder(folder, L"Unlisted data"); },
       L"Tried to rename a folder to Unlisted Data or My Collection"},
  };
  for (auto const& c : cases) {
    try {
      c.call();
      ADD_FAILURE() << Narrow(c.message);
    } catch (NameExistsError_t const& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
  }
  // A numbered reserved text is an ordinary name; a list below it is tested by its path.
  const int numbered = NewFolder(L"My Collection 2");
  const int inside = ListIn(L"L", numbered);
  EXPECT_EQ(db.GetListPath(inside), L"My Collection 2/L");
  // The second argument is a list to leave out of the search, so that a list does not clash with
  // itself. The path My Collection/L belongs to the top-level list: it is found when the nested
  // list is left out, and not when the top-level one is.
  EXPECT_TRUE(db.ListPathExists(L"My Collection 2/L", list));
  EXPECT_TRUE(db.ListPathExists(L"My Collection/L", inside));
  EXPECT_FALSE(db.ListPathExists(L"My Collection/L", list));
}

TEST_F(GfiLists, NewItemsGoBeforeUnlistedData) {
  EXPECT_EQ(NewList(L"First"), 0);
  db.RemoveList(0, false);
  NewList(L"A");
  const int unlisted = Unlisted();
  NewList(L"L");
  NewFolder(L"F");
  // A was there before Unlisted Data, L and F came after it, and all three stand in front of it.
  EXPECT_EQ(Names(db, -1), (Names_t{L"A", L"L", L"[F]", Str(L"IDS_GFI_UNLISTED")}));
  // There is one list of this type at most. Adding another returns the id of the present one, and
  // the count stays at A, L and Unlisted Data.
  EXPECT_EQ(db.AddList(List_t(gdb::Name_t(L"x"), List_t::UnlistedDataList)), unlisted);
  EXPECT_EQ(db.ListCount(), 3u);
}

TEST_F(GfiLists, RenamingFoldersWatchesListPaths) {
  const int a = NewFolder(L"A");
  const int b = NewFolder(L"B");
  const int sub = NewFolder(L"Sub", a);
  const int deep = NewFolder(L"Deep", sub);
  ListIn(L"x", a);
  ListIn(L"y", b);
  // Folder paths may coincide, because the rule guards the paths of lists. A/x and A/y still
  // differ after this rename.
  db.RenameFolder(b, L"A");  // two folders of one path, no two lists of one
  EXPECT_EQ(db.GetFolderPath(b), L"A");
  db.RenameFolder(b, L"B");
  const int bSub = NewFolder(L"Sub", b);
  const int bDeep = NewFolder(L"Deep", bSub);
  ListIn(L"z", deep);
  // With both z lists in place, renaming B to A would give two lists the path A/Sub/Deep/z. The
  // clash lies three folders down, so the check has to cover the whole subtree and not just the
  // direct children.
  ListIn(L"z", bDeep);
  try {
    db.RenameFolder(b, L"A");
    ADD_FAILURE();
  } catch (NameExistsError_t const& e) {
    EXPECT_EQ(e.Message(), L"Renamed a List to a name that was already in use");
  }
  // The refused rename leaves the folder with its old name.
  EXPECT_EQ(db.GetFolder(b).Name().Str(), L"B");
}

TEST_F(GfiLists, RenamingListsAndUndo) {
  const int list = db.AddList(List_t(gdb::Name_t(L"Import"), List_t::ImportedFileList));
  db.TransactionComplete();
  // Renaming an imported list also turns it into a plain one. Name and type change in one
  // transaction, so the single Undo below must restore both.
  db.RenameList(list, L"Mine");
  db.TransactionComplete();
  EXPECT_EQ(db.GetList(list).Type(), List_t::PlainList);
  db.Undo();
  EXPECT_EQ(db.GetList(list).Name().Str(), L"Import");
  EXPECT_EQ(db.GetList(list).Type(), List_t::ImportedFileList);
  db.Redo();
  EXPECT_EQ(db.GetList(list).Name().Str(), L"Mine");

  const int unlisted = Unlisted();
  // Unlisted Data keeps its name and an ordinary rename is dropped without an error. A reserved
  // name still throws, even for this list.
  db.RenameList(unlisted, L"Something");
  EXPECT_EQ(db.GetList(unlisted).Name().Str(), Str(L"IDS_GFI_UNLISTED"));
  EXPECT_THROW(db.RenameList(unlisted, L"My Collection"), NameExistsError_t);
}

// A list's new name reaches the rules that name lists; a category rule keeps its own text,
// through the rename, its undo and a move that renames for a clash.
TEST_F(GfiLists, RenamingAListLeavesCategoryRuleTextsAlone) {
  const int smart = db.AddList(List_t(gdb::Name_t(L"S"), List_t::UserSmartList));
  db.UpdateListCriterias(smart, {CreateListCriteriaForWptCategoryAndComparison(L"peak", CategoryIs)});
  db.TransactionComplete();
  auto const& rules = static_cast<UserSmartList_t const&>(db.GetList(smart)).Criteria();
  const std::wstring text = rules[0]->ListName();
  // Without this check the comparisons below could pass on a text that never held the category.
  ASSERT_NE(text.find(L"peak"), std::wstring::npos);
  const int list = NewList(L"A");
  db.RenameList(list, L"B");
  db.TransactionComplete();
  EXPECT_EQ(rules[0]->ListName(), text);
  db.Undo();
  EXPECT_EQ(rules[0]->ListName(), text);
  const int f = NewFolder(L"F");
  ListIn(L"A", f);
  db.MoveListToIndexInFolder(list, f, -1);
  db.TransactionComplete();
  // F already holds an A, so the move has to rename the list. This confirms that the rename took
  // place before the rule's text is compared once more.
  ASSERT_EQ(db.GetList(list).Name().Str(), L"A 2");
  EXPECT_EQ(rules[0]->ListName(), text);
}

TEST_F(GfiLists, RenamingATripFolderRenamesItsDayRoutes) {
  gdb::Database_t& geo = db.GeoDatabase();
  const int trip = db.AddFolder(Folder_t(gdb::Name_t(L"Alps"), Folder_t::TripFolder));
  const int day = ListIn(L"Day 1", trip);
  InsertRte(geo, L"Alps - Day 1", {L"p1", L"p2"});
  InsertRte(geo, L"Alps - Day 2", {L"p2", L"p3"});
  // This route stays out of the day list and is there to occupy a name. When Alps becomes
  // Dolomites, Day 1 finds its new name free and is renamed, while Day 2 finds it in use and keeps
  // the old one.
  InsertRte(geo, L"Dolomites - Day 2", {L"p3", L"p4"});
  for (auto const& name : {L"Alps - Day 1", L"Alps - Day 2"}) db.AddRouteToList(RteKey(name), day);
  db.TransactionComplete();
  db.RenameFolder(trip, L"Dolomites");
  db.TransactionComplete();
  EXPECT_NE(geo.rte_find(RteKey(L"Dolomites - Day 1")), geo.rte_end());
  EXPECT_NE(geo.rte_find(RteKey(L"Alps - Day 2")), geo.rte_end());  // the new key was taken
  EXPECT_EQ(geo.rte_find(RteKey(L"Alps - Day 1")), geo.rte_end());
}

TEST_F(GfiLists, MovesInMyCollection) {
  const int a = NewFolder(L"A");
  const int b = NewList(L"B");
  Unlisted();
  const int l = ListIn(L"L", a);
  // Index -1 at the top level means the last place before Unlisted Data, not the very end. The
  // same holds below for B, which already stands in that place and so does not move.
  db.MoveListToIndexInFolder(l, -1, -1);
  EXPECT_EQ(Names(db, -1), (Names_t{L"[A]", L"B", L"L", Str(L"IDS_GFI_UNLISTED")}));
  db.MoveListToIndexInFolder(l, a, -1);
  db.MoveListToIndexInFolder(b, -1, -1);
  EXPECT_EQ(Names(db, -1), (Names_t{L"[A]", L"B", Str(L"IDS_GFI_UNLISTED")}));
  db.MoveListToIndexInFolder(l, -1, 0);
  EXPECT_EQ(Names(db, -1), (Names_t{L"L", L"[A]", L"B", Str(L"IDS_GFI_UNLISTED")}));
  // Unlisted Data stays last.
  const int unlisted = db.GetUnlistedDataList();
  db.MoveListToIndexInFolder(unlisted, a, -1);
  // For Unlisted Data the requested index is overruled: both 0 and -1 put it at the end when it
  // comes to the top level.
  db.MoveListToIndexInFolder(unlisted, -1, 0);
  EXPECT_EQ(Names(db, -1).back(), Str(L"IDS_GFI_UNLISTED"));
  db.MoveListToIndexInFolder(unlisted, -1, -1);
  EXPECT_EQ(Names(db, -1).back(), Str(L"IDS_GFI_UNLISTED"));
}

TEST_F(GfiLists, MovesWithinAFolder) {
  struct Case {
    int index;
    Names_t expected;
  };
  for (Case const& c : {Case{3, {L"X", L"Y", L"L", L"Z"}}, Case{0, {L"L", L"X", L"Y", L"Z"}},
                        Case{-1, {L"X", L"Y", L"Z", L"L"}}, Case{9, {L"X", L"Y", L"Z", L"L"}}}) {
    Database_t fresh;
    // The cases share the fixture's database, so each one empties it and builds F with X, L, Y, Z
    // afresh.
    db.Clear();
    const int f = NewFolder(L"F");
    int l = -1;
    for (auto const* name : {L"X", L"L", L"Y", L"Z"}) {
      const int id = ListIn(name, f);
      if (std::wstring(name) == L"L") l = id;
    }
    // L starts at index 1. Index 3 is Z's place before the move, so L lands in front of Z and ends
    // at index 2. An index past the end, such as 9, appends just as -1 does.
    db.MoveListToIndexInFolder(l, f, c.index);
    EXPECT_EQ(Names(db, f), c.expected) << c.index;
    db.AttachToGeoDatabase();
  }
}

TEST_F(GfiLists, MoveRenamesOnAClashAndRefusesCycles) {
  const int a = NewFolder(L"A");
  const int b = NewFolder(L"B");
  ListIn(L"Hike", a);
  const int moved = ListIn(L"Hike", b);
  // A already has a Hike, so the moved list is renamed to stay unique, with numbers starting at 2.
  db.MoveListToIndexInFolder(moved, a, -1);
  EXPECT_EQ(db.GetList(moved).Name().Str(), L"Hike 2");
  // Two folders of one path: no rename needed.
  const int a2 = NewFolder(L"C");
  db.RenameFolder(a2, L"A");
  const int other = 50;
  PlaceList(db, other, L"Hike 2", a2);  // the operations never let two lists share a path
  // The list's path is A/Hike 2 before and after this move, so it keeps its name although the
  // target already holds a Hike 2.
  db.MoveListToIndexInFolder(other, a, -1);
  EXPECT_EQ(db.GetList(other).Name().Str(), L"Hike 2");

  const int sub = NewFolder(L"Sub", a);
  const int deeper = NewFolder(L"Deeper", sub);
  struct Case {
    int folder, target;
    std::wstring message;
  };
  // A folder may go neither into itself nor into its own subtree: Deeper lies two levels below A.
  // The top level, -1, counts as an ancestor of every folder and so can never be moved.
  for (Case const& c : {Case{a, a, L"Tried to add a folder to itself."},
                        Case{a, deeper, L"Tried to add a folder to its own child."},
                        Case{-1, a, L"Tried to add a folder to its own child."}}) {
    try {
      db.MoveFolderToIndexInFolder(c.folder, c.target, -1);
      ADD_FAILURE() << Narrow(c.message);
    } catch (FolderHierarchyError_t const& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
  }
}

TEST_F(GfiLists, RemovalErasesOnlyUniqueItems) {
  gdb::Database_t& geo = db.GeoDatabase();
  const int a = NewList(L"A");
  const int b = NewList(L"B");
  db.AddWaypointToList(WptKey(L"p1"), a);
  db.AddWaypointToList(WptKey(L"p2"), a);
  db.AddWaypointToList(WptKey(L"p2"), b);
  db.AddTrackToList(TrkKey(L"T1"), a);
  db.TransactionComplete();
  // With true, the items that no other list holds are erased from the geo database along with the
  // list. Here p1 and T1 go, while p2 stays because B holds it too.
  db.RemoveList(a, true);
  db.TransactionComplete();
  EXPECT_FALSE(db.ListExists(a));
  EXPECT_EQ(geo.wpt_find(WptKey(L"p1")), geo.wpt_end());
  EXPECT_EQ(geo.trk_find(TrkKey(L"T1")), geo.trk_end());
  EXPECT_NE(geo.wpt_find(WptKey(L"p2")), geo.wpt_end());
  // List, items and memberships were removed in one transaction, so one Undo restores them all,
  // with A back in its place before B.
  db.Undo();
  ASSERT_TRUE(db.ListExists(a));
  EXPECT_TRUE(db.KeyIsInList(WptKey(L"p1"), a));
  EXPECT_TRUE(db.KeyIsInList(WptKey(L"p2"), a));
  EXPECT_TRUE(db.KeyIsInList(TrkKey(L"T1"), a));
  EXPECT_EQ(Names(db, -1), (Names_t{L"A", L"B"}));
}

TEST_F(GfiLists, TripDayRemovalErasesEndOfDayWaypoints) {
  gdb::Database_t& geo = db.GeoDatabase();
  TripDayList_t day(gdb::Name_t(L"Day"), gdb::Name_t(L"Trip"), 3, {}, 1);
  const int id = db.AddList(day);
  InsertWpt(geo, L"Camp", 9, 19);
  db.AddWaypointToList(WptKey(L"p1"), id);
  db.TransactionComplete();
  // End-of-day waypoints are not taken by ordinary adds; place one as the planner does.
  DatabaseAccess_t::Tables(db).wpt.Insert(WptKey(L"Camp", 19), id);
  // The flag is false, so p1 stays in the geo database, yet Camp is erased with its day
  // regardless.
  db.RemoveList(id, false);
  db.TransactionComplete();
  EXPECT_EQ(geo.wpt_find(WptKey(L"Camp", 19)), geo.wpt_end());
  EXPECT_NE(geo.wpt_find(WptKey(L"p1")), geo.wpt_end());
  db.Undo();
  // The cast throws if the list comes back as another class, so this also checks that Undo
  // rebuilds a trip-day list and not a plain one with the same name.
  auto const& back = dynamic_cast<TripDayList_t const&>(db.GetList(id));
  EXPECT_EQ(back.DayNumber(), 3u);
  EXPECT_EQ(back.TripName().Str(), L"Trip");
  EXPECT_TRUE(db.KeyIsInList(WptKey(L"p1"), id));
}

TEST_F(GfiLists, FolderRemovalUndoesInPlace) {
  const int before = NewList(L"Before");
  const int f = NewFolder(L"F");
  NewList(L"After");
  const int sub = NewFolder(L"Sub", f);
  const int inSub = ListIn(L"InSub", sub);
  const int one = ListIn(L"One", f);
  ListIn(L"Two", f);
  db.AddWaypointToList(WptKey(L"p3"), inSub);
  db.AddRouteToList(RteKey(L"R1"), one);
  db.TransactionComplete();
  (void)before;
  LogObserver_t observer;
  // The observer is attached after the setup, so its log starts with the removal.
  db.Attach(observer);
  db.RemoveFolder(f, false);
  db.TransactionComplete();
  // Lists are reported depth first in child order: InSub inside Sub, then One, then Two. Two was
  // made right after One and has the next id, hence one + 1.
  EXPECT_EQ(observer.Only("ListDeleted"), (Log{"ListDeleted " + std::to_string(inSub), "ListDeleted " + std::to_string(one),
                                               "ListDeleted " + std::to_string(one + 1)}));
  EXPECT_FALSE(db.FolderExists(f));
  EXPECT_FALSE(db.FolderExists(sub));
  db.Undo();
  db.Detach(observer);
  // F returns to its place between Before and After, and its children and the nested folder's keep
  // their order too.
  EXPECT_EQ(Names(db, -1), (Names_t{L"Before", L"[F]", L"After"}));
  EXPECT_EQ(Names(db, f), (Names_t{L"[Sub]", L"One", L"Two"}));
  EXPECT_EQ(Names(db, sub), (Names_t{L"InSub"}));
  EXPECT_TRUE(db.KeyIsInList(WptKey(L"p3"), inSub));
  EXPECT_TRUE(db.KeyIsInList(RteKey(L"R1"), one));
  db.Redo();
  EXPECT_FALSE(db.FolderExists(f));
  EXPECT_EQ(Names(db, -1), (Names_t{L"Before", L"After"}));
}

TEST_F(GfiLists, SmartListComesBackWithItsMatchMode) {
  const int smart = db.AddList(List_t(gdb::Name_t(L"Smart"), List_t::UserSmartList));
  // The match mode is set on the list object itself. Removing the list has to record it, or Undo
  // would bring the list back without the changed mode.
  static_cast<UserSmartList_t&>(db.GetList(smart)).MatchAll(false);
  db.TransactionComplete();
  db.RemoveList(smart, false);
  db.TransactionComplete();
  db.Undo();
  auto const& back = dynamic_cast<UserSmartList_t const&>(db.GetList(smart));
  EXPECT_FALSE(back.MatchAll());
  EXPECT_EQ(back.Type(), List_t::UserSmartList);
}

TEST_F(GfiLists, OpenStateIsNotUndoable) {
  const int f = NewFolder(L"F");
  // Journal and dirty flag are reset so that the checks below answer for opening and closing
  // alone. Such a change marks the collection as dirty but leaves nothing to undo.
  db.ClearUndoJournal();
  db.IsDirty(false);
  db.CloseFolder(f);
  EXPECT_FALSE(db.GetFolder(f).IsOpen());
  EXPECT_TRUE(db.IsDirty());
  db.OpenFolder(f);
  EXPECT_TRUE(db.GetFolder(f).IsOpen());
  EXPECT_TRUE(db.IsUndoEmpty());
  EXPECT_THROW(db.OpenFolder(42), KeyDoesNotExistError_t);
}

TEST_F(GfiLists, CopyAndDuplicateContents) {
  const int all = NewList(L"All");
  // As a source, -1 stands for everything in the geo database, so the list gets four waypoints,
  // one route and one track. As a target it changes none of these counts.
  db.CopyListContents(-1, all);
  db.CopyListContents(all, -1);
  db.TransactionComplete();
  EXPECT_EQ(db.ListWaypoints(all).size(), 4u);
  EXPECT_EQ(db.ListRoutes(all).size(), 1u);
  EXPECT_EQ(db.ListTracks(all).size(), 1u);
  const gdb::JnxOverlayDataId_t jnx(gdb::Name_t(L"map"));
  db.GeoDatabase().jovl_insert(jnx, gdb::JnxOverlayData_t());
  db.AddJnxOverlayDataToList(jnx, all);
  db.TransactionComplete();
  const int copy = NewList(L"Copy");
  db.DuplicateListContents(all, copy);
  db.TransactionComplete();
  EXPECT_EQ(db.ListRoutes(copy).size(), 1u);
  // A duplicated route or track needs a name of its own, because the geo database finds items by
  // their names.
  EXPECT_NE(db.ListRoutes(copy)[0].Name().Str(), L"R1");
  EXPECT_EQ(db.ListTracks(copy).size(), 1u);
  EXPECT_NE(db.ListTracks(copy)[0].Name().Str(), L"T1");
  EXPECT_EQ(db.ListWaypoints(copy).size(), 6u);  // the four, and the copied route's own two
  EXPECT_TRUE(db.KeyIsInList(jnx, copy));  // overlays are shared, not copied
  int overlays = 0;
  for (auto it = db.GeoDatabase().jovl_begin(); it != db.GeoDatabase().jovl_end(); ++it) ++overlays;
  EXPECT_EQ(overlays, 1);
}

TEST_F(GfiLists, Queries) {
  const int unlisted = Unlisted();
  const int a = NewList(L"A");
  // A smart list that holds the waypoints whose category is "peak": p2.
  const int smart = db.AddList(List_t(gdb::Name_t(L"S"), List_t::UserSmartList));
  db.UpdateListCriterias(smart, {CreateListCriteriaForWptCategoryAndComparison(L"peak", CategoryIs)});
  gdb::Waypoint_t p2 = db.GeoDatabase().wpt_find(WptKey(L"p2"))->second;
  p2.UserCategories({L"peak"});
  // The rule is already in place when p2 gets its category, so this update has to bring p2 into
  // the smart list by itself.
  db.GeoDatabase().wpt_update(WptKey(L"p2"), p2, true);
  const int f = NewFolder(L"F");
  const int fa = ListIn(L"FA", f);
  const int fb = ListIn(L"FB", f);
  db.AddWaypointToList(WptKey(L"p1"), a);
  db.AddWaypointToList(WptKey(L"p2"), a);
  db.AddTrackToList(TrkKey(L"T1"), fa);
  db.AddTrackToList(TrkKey(L"T1"), fb);
  db.TransactionComplete();
  ASSERT_TRUE(db.KeyIsInList(WptKey(L"p2"), smart));
  ASSERT_TRUE(db.KeyIsInList(WptKey(L"p4"), unlisted));

  std::set<int> lists;
  db.GetListsWithWptId(WptKey(L"p1"), lists);
  EXPECT_EQ(lists, std::set<int>{a});
  EXPECT_TRUE(db.WaypointIsInAList(WptKey(L"p1")));
  // The waypoint p4 is in Unlisted Data, and that does not count as being in a list.
  EXPECT_FALSE(db.WaypointIsInAList(WptKey(L"p4")));
  EXPECT_TRUE(db.WaypointIsInAList(WptKey(L"p2")));
  GdbKeys_t k;
  // List A holds p1 and p2, but p2 is in the smart list as well, so p1 alone is unique. Membership
  // in a smart list counts here.
  EXPECT_TRUE(db.ListUniqueItems(a, k.waypoints, k.routes, k.tracks, k.kmlOverlays, k.jnxOverlays));
  EXPECT_EQ(k.waypoints.size(), 1u);
  EXPECT_EQ(k.waypoints.count(WptKey(L"p1")), 1u);
  EXPECT_FALSE(db.ListUniqueItems(fa, k.waypoints, k.routes, k.tracks, k.kmlOverlays, k.jnxOverlays));
  // T1 is in both FA and FB, so it is unique to neither list. Both lie in F and nothing outside
  // holds T1, so it is unique to the folder as a whole.
  EXPECT_TRUE(db.FolderUniqueItems(f, k.waypoints, k.routes, k.tracks, k.kmlOverlays, k.jnxOverlays));
  EXPECT_EQ(k.tracks.size(), 1u);
  EXPECT_EQ(k.tracks.count(TrkKey(L"T1")), 1u);
  // The sets still hold T1 from the query above, so the call has to empty them before it fills
  // them. For -1 it gives no contents, unlike CopyListContents, which takes that id as a source
  // for everything.
  db.GetListContents(-1, k.routes, k.waypoints, k.tracks, k.kmlOverlays, k.jnxOverlays);
  EXPECT_TRUE(k.routes.empty() && k.waypoints.empty() && k.tracks.empty() && k.kmlOverlays.empty() &&
              k.jnxOverlays.empty());

  const int holder = NewFolder(L"Holder");
  const int trip = db.AddFolder(Folder_t(gdb::Name_t(L"Trip"), Folder_t::TripFolder));
  db.MoveFolderToIndexInFolder(trip, holder, -1);
  const int hub = db.AddFolder(Folder_t(gdb::Name_t(L"Hub"), Folder_t::HubFolder));
  db.MoveFolderToIndexInFolder(hub, trip, -1);
  const int day = ListIn(L"Day", hub);
  const ItemId_t dayItem(ItemId_t::ListItem, day);
  // The nesting is Holder, Trip, Hub, Day. The way up from the day passes through the hub and ends
  // at the trip folder, so Holder and the top level are not reported as ancestors.
  EXPECT_FALSE(db.ItemIsDescendantOfFolder(dayItem, -1));
  EXPECT_TRUE(db.ItemIsDescendantOfFolder(dayItem, hub));
  EXPECT_TRUE(db.ItemIsDescendantOfFolder(dayItem, trip));
  EXPECT_FALSE(db.ItemIsDescendantOfFolder(dayItem, holder));
  std::set<int> below;
  // The way down does not stop at a trip folder: both Trip and the Hub inside it are found.
  db.GetFolderFolderDescendants(holder, below);
  EXPECT_EQ(below, (std::set<int>{trip, hub}));
}

TEST_F(GfiLists, UndoOfCreationAndIdsComeBack) {
  const int list = NewList(L"Kept");
  db.AddWaypointToList(WptKey(L"p1"), list);
  db.TransactionComplete();
  db.Undo();  // the membership
  db.Undo();  // the creation
  EXPECT_FALSE(db.ListExists(list));
  EXPECT_NE(db.GeoDatabase().wpt_find(WptKey(L"p1")), db.GeoDatabase().wpt_end());
  db.Redo();
  // Redo gives the list its former id again. The membership redone next refers to that id and
  // depends on it.
  ASSERT_TRUE(db.ListExists(list));
  EXPECT_EQ(db.GetList(list).Name().Str(), L"Kept");
  db.Redo();
  EXPECT_TRUE(db.KeyIsInList(WptKey(L"p1"), list));
  // A new edit after an undo empties the redo journal.
  db.Undo();
  // The Undo above left one step to redo, and this edit discards it.
  NewList(L"Other");
  EXPECT_TRUE(db.IsRedoEmpty());
}

}  // namespace gfi::liststest
