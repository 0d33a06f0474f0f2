// Moving lists and folders, removing them with or without erasing what nothing else
// holds, the open state of folders, and copying, duplicating and clearing list contents.
#include "BASE_Exception.h"
#include "GDB_Database.h"
#include "GFI_Actions.h"
#include "GFI_AppDatabase.h"
#include "GFI_Broadcaster.h"
#include "GFI_Database.h"
#include "GFI_DatabaseTables.h"
#include "GFI_Error.h"
#include "GFI_Identifiers.h"
#include "GFI_TripUtilities.h"
#include "JNL_Journal.h"
#include "WIN_SystemInfo.h"

namespace gfi {

namespace gfi_moves {

// The action is built only while a journal is set. The arguments are forwarded, so a set handed
// over with std::move is really emptied only when there is an action to take it.
template <class Action, class... Args>
void Record(gdb::Database_t& geo, Args&&... args) {
  if (journal::Journal_t* journal = geo.RecordJournal()) journal->push(Action(std::forward<Args>(args)...));
}

// Where an item goes among the target's children: before Unlisted Data when appended to My
// Collection; otherwise the index, lowered when the item came from before it in the same
// folder, so that an index names the place before the child that stood there.
int InsertionIndex(Folder_t const& target, int targetId, glo::Optional_t<int> const& unlisted, bool sameFolder,
                   int formerIndex, int index) {
  // With four children and Unlisted Data at 3, an index of -1, 4 or 9 gives 3, while 1 falls
  // through to the rules below. The index is looked up after the moved item was taken out, so it
  // needs no lowering.
  if (targetId == gcAllData && unlisted.IsKnown()) {
    const int at = target.ChildItemIndex(ItemId_t(ItemId_t::ListItem, unlisted.Value()));
    if (at >= 0 && (index < 0 || index >= static_cast<int>(target.Children().size()))) return at;
  }
  // Taking the item out shifted the later children down by one. With A, B, C, D and A moved to
  // index 2, the children are now B, C, D and the result is 1: A lands before C, which stood at 2.
  // A negative index passes unchanged and means append.
  if (sameFolder && index >= 1 && formerIndex >= 0 && formerIndex < index) return index - 1;
  return index;
}

template <class Tables>
void DropList(Tables& tables, int list) {
  tables.DropList(list);
}

// Touching has to come first, because the keys can no longer be listed once the pairs are dropped.
template <class Tables>
void TouchAndDropList(Tables& tables, int list, bool touch) {
  if (touch) {
    for (auto id : tables.KeysIn(list)) tables.Touch(tables.KeyOf(id));
  }
  tables.DropList(list);
}

// The keys of the list whose items the geodata database still holds, each touched so the
// smart lists look at it again when the transaction completes.
template <class Tables, class Key, class Find>
void Gather(Tables& tables, int list, std::set<Key>& out, Find const& find) {
  for (auto id : tables.KeysIn(list)) {
    auto const& key = tables.KeyOf(id);
    // A null from find keeps a key out of both the result and the touching. RemoveListHelper also
    // uses this to set certain waypoints aside.
    if (find(key) != nullptr) {
      out.insert(key);
      tables.Touch(key);
    }
  }
}

}  // namespace gfi_moves

// ---- Moves ------------------------------------------------------------------------------

bool Database_t::ListMoveIsValid(int list, int folder) const {
  // An unknown list counts as an invalid move; callers that want an exception for it test for
  // existence first.
  auto found = mTables->lists.find(list);
  if (found == mTables->lists.end()) return false;
  const std::wstring targetPath = GetFolderPath(folder);
  // A move within the same folder cannot cause a clash of names, so it is valid without a search.
  if (targetPath == GetFolderPath(found->second->Parent())) return true;
  return !ListPathExists(targetPath + L"/" + found->second->Name().Str(), list);
}

bool Database_t::FolderMoveIsValid(int folder, int target) const {
  auto found = mTables->folders.find(folder);
  if (found == mTables->folders.end()) return false;
  return FolderPathIsValidHelper(folder, found->second.Name().Str(), GetFolderPath(target));
}

// Returns the place the list had among its parent's children, or -1 when the parent is unknown.
// The list's own Parent() is left as it was, so the caller can still read the former folder from
// it.
int Database_t::RemoveListFromParent(int id, List_t const& list) {
  auto parent = mTables->folders.find(list.Parent());
  if (parent == mTables->folders.end()) return -1;
  return static_cast<int>(parent->second.RemoveChild(ItemId_t(ItemId_t::ListItem, id)));
}

int Database_t::RemoveFolderFromParent(int id, Folder_t const& folder) {
  auto parent = mTables->folders.find(folder.Parent());
  if (parent == mTables->folders.end()) return -1;
  return static_cast<int>(parent->second.RemoveChild(ItemId_t(ItemId_t::FolderItem, id)));
}

void Database_t::MoveListToIndexInFolder(int list, int folder, int index) {
  // Unlisted Data may only be appended to My Collection. An index of 2 there, or any place in
  // another folder, is refused with a log line and no exception.
  if (mUnlistedDataId.IsKnown() && mUnlistedDataId.Value() == list && !(folder == gcAllData && index < 0)) {
    win::Log(L"WARNING: attempted to move unlisted data list out of last My Collection index.");
    return;
  }
  if (!FolderExists(folder)) BASE_THROW(KeyDoesNotExistError_t, L"Tried to add list to nonexistent folder ID.");
  if (!ListExists(list)) BASE_THROW(KeyDoesNotExistError_t, L"Tried to add nonexistent list ID to a folder.");
  // A list whose path is already taken in the target is renamed before it moves, so two lists
  // never share a path, not even for a moment.
  if (!ListMoveIsValid(list, folder)) {
    std::wstring name = GetList(list).Name().Str();
    UniqueListName(name);
    RenameList(list, name);
  }
  StartTransaction();
  List_t& moved = GetList(list);
  // Read before Parent(folder) overwrites it. The former parent and index are needed twice: for
  // working out the new place and for the undo record.
  const int formerParent = moved.Parent();
  const int formerIndex = RemoveListFromParent(list, moved);
  // The target is read after the list was taken out, so for a move within one folder its children
  // no longer include the list. InsertionIndex counts on that.
  Folder_t& target = GetFolder(folder);
  const int at = gfi_moves::InsertionIndex(target, folder, mUnlistedDataId, formerParent == folder, formerIndex, index);
  target.AddChildAtIndex(ItemId_t(ItemId_t::ListItem, list), at);
  moved.Parent(folder);
  mBroadcaster->ListMovedToFolder(list, folder);
  // The record carries the former folder and index, since going back there is what undoes the
  // move.
  gfi_moves::Record<MoveListToIndexInFolder_t>(*mDatabase, *this, list, formerParent, formerIndex);
}

void Database_t::MoveFolderToIndexInFolder(int folder, int target, int index) {
  if (target == folder) BASE_THROW(FolderHierarchyError_t, L"Tried to add a folder to itself.");
  // If A holds B and B holds C, moving A into C would close a ring that is no longer reachable
  // from the top. Every folder below the moved one is therefore ruled out, not just its direct
  // children.
  std::set<int> below;
  GetFolderFolderDescendants(folder, below);
  if (below.count(target) != 0) BASE_THROW(FolderHierarchyError_t, L"Tried to add a folder to its own child.");
  if (!FolderExists(target)) BASE_THROW(KeyDoesNotExistError_t, L"Tried to add Folder to nonexistent folder ID.");
  if (!FolderExists(folder)) BASE_THROW(KeyDoesNotExistError_t, L"Tried to add nonexistent Folder ID to a folder.");
  if (!FolderMoveIsValid(folder, target)) {
    std::wstring name = GetFolder(folder).Name().Str();
    UniqueFolderName(name);
    RenameFolder(folder, name);
  }
  StartTransaction();
  Folder_t& moved = GetFolder(folder);
  const int formerParent = moved.Parent();
  const int formerIndex = RemoveFolderFromParent(folder, moved);
  Folder_t& into = GetFolder(target);
  // Folders follow the rule for Unlisted Data too: one appended to My Collection lands before it,
  // so that list stays last.
  const int at = gfi_moves::InsertionIndex(into, target, mUnlistedDataId, formerParent == target, formerIndex, index);
  into.AddChildAtIndex(ItemId_t(ItemId_t::FolderItem, folder), at);
  moved.Parent(target);
  mBroadcaster->FolderMovedToFolder(folder, target);
  gfi_moves::Record<MoveFolderToIndexInFolder_t>(*mDatabase, *this, folder, formerParent, formerIndex);
}

// ---- Removal ----------------------------------------------------------------------------

void Database_t::RemoveList(int id, bool eraseUniqueItems) {
  if (!ListExists(id)) return;
  // A day of a trip of the data store first closes the gap it leaves: the trip planner
  // works on the data store alone, so the days of any other collection go as they are.
  if (GetList(id).Type() == List_t::TripDayList && AppDatabaseLoaded() && this == &AppDatabase()) {
    RemoveTripDayListHelper(id);
  }
  RemoveListHelper(id, eraseUniqueItems);
}

// Goes past RemoveList on purpose of effect: no gap is closed between trip days, and no items are
// erased.
void Database_t::UndoAddList(int id) { RemoveListHelper(id, false); }

void Database_t::RemoveListHelper(int id, bool eraseUniqueItems) {
  auto found = mTables->lists.find(id);
  if (found == mTables->lists.end()) return;
  if (found->second->Type() == List_t::UnlistedDataList) {
    win::Log(L"WARNING: Tried to remove unlisted data list.");
    return;
  }
  StartTransaction();
  // A second owner of the list, so that the object stays alive whatever happens to its entry in
  // the table during the steps below.
  const glo::SmartPtr_t<List_t> list = found->second;
  // Has to run while the list still has its pairs. Items erased here are not found by Gather
  // afterwards, so the list's own record does not name them.
  if (eraseUniqueItems) {
    ListMembers_t unique;
    if (ListUniqueItems(id, unique.waypoints, unique.routes, unique.tracks, unique.kmlOverlays, unique.jnxOverlays)) {
      mDatabase->bulk_erase(unique.waypoints, unique.routes, unique.tracks, unique.kmlOverlays, unique.jnxOverlays);
    }
  }
  // Pending work for this list is dropped, so that no later refresh meets an id that is gone.
  mTables->listsToRefresh.erase(id);
  mTables->viaOnly.erase(id);
  // The key tables are read from here on and have to be up to date, or the record would carry the
  // wrong members.
  RebuildListKeyTablesIfNeeded();
  gdb::Database_t& geo = *mDatabase;
  ListMembers_t members;
  gfi_moves::Gather(mTables->trk, id, members.tracks, [&geo](gdb::TrackId_t const& key) -> gdb::Track_t const* {
    auto it = geo.trk_find(key);
    return it == geo.trk_end() ? nullptr : &it->second;
  });
  gfi_moves::Gather(mTables->rte, id, members.routes, [&geo](gdb::RouteId_t const& key) -> gdb::Route_t const* {
    auto it = geo.rte_find(key);
    return it == geo.rte_end() ? nullptr : &it->second;
  });
  const bool tripDay = list->Type() == List_t::TripDayList;
  std::vector<gdb::WaypointId_t> endOfDay;
  gfi_moves::Gather(mTables->wpt, id, members.waypoints,
                    [&geo, tripDay, &endOfDay](gdb::WaypointId_t const& key) -> gdb::Waypoint_t const* {
                      // Waypoints of type 19 on a trip day are only noted here. The null keeps
                      // them out of the record's members and untouched, and erasing them waits
                      // until Gather has finished walking the table.
                      if (tripDay && key.Type().Type() == 19) {
                        endOfDay.push_back(key);
                        return nullptr;
                      }
                      auto it = geo.wpt_find(key);
                      return it == geo.wpt_end() ? nullptr : &it->second;
                    });
  gfi_moves::Gather(mTables->kovl, id, members.kmlOverlays,
                    [&geo](gdb::KmlOverlayDataId_t const& key) -> gdb::KmlOverlayData_t const* {
                      auto it = geo.kovl_find(key);
                      return it == geo.kovl_end() ? nullptr : &it->second;
                    });
  gfi_moves::Gather(mTables->jovl, id, members.jnxOverlays,
                    [&geo](gdb::JnxOverlayDataId_t const& key) -> gdb::JnxOverlayData_t const* {
                      auto it = geo.jovl_find(key);
                      return it == geo.jovl_end() ? nullptr : &it->second;
                    });
  // The trip planner's end-of-day waypoints go with their day.
  for (auto const& key : endOfDay) {
    // The waypoint may be gone already, for instance when it was among the unique items erased
    // above.
    if (geo.wpt_find(key) != geo.wpt_end()) geo.wpt_erase(key);
  }
  const int index = RemoveListFromParent(id, *list);
  // The type decides what the record has to carry. A trip day goes in with its own data and
  // members, a smart list with its criteria but no members, since its rule determines them, and a
  // plain list as a copy with members.
  if (list->Type() == List_t::TripDayList) {
    gfi_moves::Record<RemoveTripDayList_t>(geo, *this, id, static_cast<TripDayList_t const&>(*list), index,
                                           std::move(members));
  } else if (list->IsSmart()) {
    auto const& smart = static_cast<UserSmartList_t const&>(*list);
    gfi_moves::Record<RemoveUserSmartList_t>(geo, *this, id, list->Type(), list->Name(), list->Parent(), index,
                                             smart.Criteria(), smart.MatchAll());
  } else {
    List_t copy(list->Name(), list->Type());
    // Still the former folder, because RemoveListFromParent changes the folder's children only.
    copy.Parent(list->Parent());
    gfi_moves::Record<RemoveList_t>(geo, *this, id, copy, index, std::move(members));
  }
  mTables->lists.erase(id);
  // No touching here: Gather has already touched the members that still exist.
  gfi_moves::DropList(mTables->trk, id);
  gfi_moves::DropList(mTables->rte, id);
  gfi_moves::DropList(mTables->wpt, id);
  gfi_moves::DropList(mTables->kovl, id);
  gfi_moves::DropList(mTables->jovl, id);
  mBroadcaster->ListDeleted(id);
}

void Database_t::RemoveFolder(int id, bool eraseUniqueItems) {
  if (!FolderExists(id)) return;
  StartTransaction();
  // Settled once for the folder, while all its lists still stand. The children are then removed
  // with false, so nothing is judged a second time on a half-removed tree.
  if (eraseUniqueItems) {
    ListMembers_t unique;
    if (FolderUniqueItems(id, unique.waypoints, unique.routes, unique.tracks, unique.kmlOverlays, unique.jnxOverlays)) {
      mDatabase->bulk_erase(unique.waypoints, unique.routes, unique.tracks, unique.kmlOverlays, unique.jnxOverlays);
    }
  }
  // Ids are taken as a copy, because each removal below changes the children of this folder.
  const std::vector<int> folders = GetFolder(id).ChildFolderIds();
  for (int child : folders) {
    // A folder that named itself as its child would otherwise recurse without end.
    if (child != id) RemoveFolder(child, false);
  }
  const std::vector<int> lists = GetFolder(id).ChildListIds();
  for (int child : lists) RemoveList(child, false);
  // Copied after the children were removed, so they have records of their own and the folder's
  // record comes last. The copy also serves the steps after the entry is erased.
  const Folder_t copy = GetFolder(id);
  const int index = RemoveFolderFromParent(id, copy);
  mTables->folders.erase(id);
  mBroadcaster->FolderDeleted(id);
  gfi_moves::Record<RemoveFolder_t>(*mDatabase, *this, id, copy, index);
}

// ---- Open state -------------------------------------------------------------------------

void Database_t::OpenFolder(int id) {
  auto found = mTables->folders.find(id);
  if (found == mTables->folders.end()) BASE_THROW(KeyDoesNotExistError_t, L"Opened folder does not exist.");
  found->second.IsOpen(true);
  // The open state opens no transaction and leaves no undo record; the dirty flag is the only
  // trace that something changed.
  mDirty = true;
}

void Database_t::CloseFolder(int id) {
  auto found = mTables->folders.find(id);
  if (found == mTables->folders.end()) BASE_THROW(KeyDoesNotExistError_t, L"Closed folder does not exist.");
  found->second.IsOpen(false);
  mDirty = true;
}

// ---- Contents ---------------------------------------------------------------------------

void Database_t::CopyListContents(int source, int target) {
  // Every item is part of all data already, so there is nothing to copy.
  if (target == gcAllData) return;
  GdbKeys_t keys;
  // All data is read from the geodata database itself rather than from list pairs. That may bring
  // in waypoints of types that lists don't take; Add skips those.
  if (source == gcAllData) {
    for (auto it = mDatabase->wpt_begin(); it != mDatabase->wpt_end(); ++it) keys.waypoints.insert(it->first);
    for (auto it = mDatabase->rte_begin(); it != mDatabase->rte_end(); ++it) keys.routes.insert(it->first);
    for (auto it = mDatabase->trk_begin(); it != mDatabase->trk_end(); ++it) keys.tracks.insert(it->first);
    for (auto it = mDatabase->kovl_begin(); it != mDatabase->kovl_end(); ++it) keys.kmlOverlays.insert(it->first);
    for (auto it = mDatabase->jovl_begin(); it != mDatabase->jovl_end(); ++it) keys.jnxOverlays.insert(it->first);
  } else {
    GetListContents(source, keys.routes, keys.waypoints, keys.tracks, keys.kmlOverlays, keys.jnxOverlays);
  }
  // Routes go first, so that a trip day without an itinerary route has one before its waypoints
  // arrive.
  AddRtesToList(keys.routes, target);
  AddWptsToList(keys.waypoints, target);
  AddTrksToList(keys.tracks, target);
  AddKovlsToList(keys.kmlOverlays, target);
  AddJovlsToList(keys.jnxOverlays, target);
}

void Database_t::DuplicateListContents(int source, int target) {
  GdbKeys_t keys;
  GetListContents(source, keys.routes, keys.waypoints, keys.tracks, keys.kmlOverlays, keys.jnxOverlays);
  // Waypoints, routes and tracks become new items, the user waypoints of the routes included. With
  // gcAllData as target the copies are still made, only not listed.
  DuplicateGdbKeysInList(keys, target, true);
  if (target == gcAllData) return;
  // Overlays are not duplicated: the target lists the very same ones as the source.
  AddKovlsToList(keys.kmlOverlays, target);
  AddJovlsToList(keys.jnxOverlays, target);
}

void Database_t::ClearList(int id) {
  // Pairs are read and dropped below, so the tables have to be current first. The list's entry
  // stays, and this method itself writes no undo record and sends no message.
  RebuildListKeyTablesIfNeeded();
  // The refill that follows may leave a former member in no list at all: touched, it is
  // decided again when the transaction completes, and Unlisted Data takes it. What Unlisted
  // Data itself lets go is held by another list already, and no rule follows that list.
  auto const found = mTables->lists.find(id);
  // For an unknown id nothing is touched, but pairs left under that id are still dropped.
  const bool touch = found != mTables->lists.end() && found->second->Type() != List_t::UnlistedDataList;
  gfi_moves::TouchAndDropList(mTables->trk, id, touch);
  gfi_moves::TouchAndDropList(mTables->rte, id, touch);
  gfi_moves::TouchAndDropList(mTables->wpt, id, touch);
  gfi_moves::TouchAndDropList(mTables->kovl, id, touch);
  gfi_moves::TouchAndDropList(mTables->jovl, id, touch);
}

}  // namespace gfi
