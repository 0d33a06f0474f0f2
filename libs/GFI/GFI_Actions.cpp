/*
 * Reverses recorded edits to lists and folders by calling the collection database with the values
 * an action has kept. The journal's base type offers one entry point, Undo(), and each body here
 * turns it into a database call under the stored id. Membership changes pass through overloads
 * that pick the database method by key type, while moves first correct their index against the
 * tree as it stands. Stored indexes count places in the tree as it was at the edit, so actions
 * have to be undone newest first.
 */
#include "GFI_Actions.h"

#include "GFI_Database.h"
#include "GFI_ListCriteria.h"

namespace gfi {

namespace gfi_actions {

// One name for the five kinds of key: overload resolution on the key type picks the database
// method, so the template below needs no branch per kind. A new kind needs both an Add and a
// Remove here.
void Add(Database_t& db, gdb::WaypointId_t const& key, int list) { db.AddWaypointToList(key, list); }
void Add(Database_t& db, gdb::RouteId_t const& key, int list) { db.AddRouteToList(key, list); }
void Add(Database_t& db, gdb::TrackId_t const& key, int list) { db.AddTrackToList(key, list); }
void Add(Database_t& db, gdb::KmlOverlayDataId_t const& key, int list) { db.AddKmlOverlayDataToList(key, list); }
void Add(Database_t& db, gdb::JnxOverlayDataId_t const& key, int list) { db.AddJnxOverlayDataToList(key, list); }
void Remove(Database_t& db, gdb::WaypointId_t const& key, int list) { db.RemoveWaypointFromList(key, list); }
void Remove(Database_t& db, gdb::RouteId_t const& key, int list) { db.RemoveRouteFromList(key, list); }
void Remove(Database_t& db, gdb::TrackId_t const& key, int list) { db.RemoveTrackFromList(key, list); }
void Remove(Database_t& db, gdb::KmlOverlayDataId_t const& key, int list) {
  db.RemoveKmlOverlayDataFromList(key, list);
}
void Remove(Database_t& db, gdb::JnxOverlayDataId_t const& key, int list) {
  db.RemoveJnxOverlayDataFromList(key, list);
}

}  // namespace gfi_actions

// Added tells what was done, not what to do: true calls Remove, false calls Add.
template <class Key, bool Added>
void ListMembershipAction_t<Key, Added>::Undo() const {
  if constexpr (Added) {
    gfi_actions::Remove(mDatabase, mKey, mList);
  } else {
    gfi_actions::Add(mDatabase, mKey, mList);
  }
}

// The body of Undo() is visible only in this file, so each key type and direction must be
// instantiated here to match the extern declarations in the header; a missing line shows up as a
// link error.
template class ListMembershipAction_t<gdb::WaypointId_t, true>;
template class ListMembershipAction_t<gdb::RouteId_t, true>;
template class ListMembershipAction_t<gdb::TrackId_t, true>;
template class ListMembershipAction_t<gdb::KmlOverlayDataId_t, true>;
template class ListMembershipAction_t<gdb::JnxOverlayDataId_t, true>;
template class ListMembershipAction_t<gdb::WaypointId_t, false>;
template class ListMembershipAction_t<gdb::RouteId_t, false>;
template class ListMembershipAction_t<gdb::TrackId_t, false>;
template class ListMembershipAction_t<gdb::KmlOverlayDataId_t, false>;
template class ListMembershipAction_t<gdb::JnxOverlayDataId_t, false>;

}  // namespace gfi

namespace gfi {

void AddList_t::Undo() const { mDatabase.UndoAddList(mList); }
void AddFolder_t::Undo() const { mDatabase.RemoveFolder(mFolder, false); }
// The name and the type go back in one call, since RenameList takes both.
void RenameList_t::Undo() const { mDatabase.RenameList(mList, mName, mType); }
void RenameFolder_t::Undo() const { mDatabase.UndoRenameFolder(mFolder, mName); }

// The list returns under its old id, because other actions know a list only by that number and
// would otherwise miss it when they are undone after this one.
void RemoveList_t::Undo() const {
  mDatabase.AddListWithIdAndKeys(mList, mCopy, mIndex, mMembers.waypoints, mMembers.routes, mMembers.tracks,
                                 mMembers.kmlOverlays, mMembers.jnxOverlays);
}

void RemoveTripDayList_t::Undo() const {
  mDatabase.AddListWithIdAndKeys(mList, mCopy, mIndex, mMembers.waypoints, mMembers.routes, mMembers.tracks,
                                 mMembers.kmlOverlays, mMembers.jnxOverlays);
}

RemoveUserSmartList_t::RemoveUserSmartList_t(Database_t& database, int list, List_t::ListType_t type,
                                             gdb::Name_t const& name, int parent, int index,
                                             UserSmartList_t::Criteria_t const& criteria, bool matchAll)
    : mDatabase(database), mList(list), mType(type), mName(name), mParent(parent), mIndex(index), mCriteria(criteria),
      mMatchAll(matchAll) {}
RemoveUserSmartList_t::RemoveUserSmartList_t(RemoveUserSmartList_t const& other) = default;
RemoveUserSmartList_t::~RemoveUserSmartList_t() = default;

// Here the list is rebuilt from separate values, the parent among them, instead of from a kept
// list object.
void RemoveUserSmartList_t::Undo() const {
  mDatabase.AddUserSmartListWithIdAndCriteria(mList, mType, mName, mParent, mIndex, mCriteria, mMatchAll);
}

UpdateListCriterias_t::UpdateListCriterias_t(Database_t& database, int list, UserSmartList_t::Criteria_t const& criteria,
                                             bool matchAll)
    : mDatabase(database), mList(list), mCriteria(criteria), mMatchAll(matchAll) {}
UpdateListCriterias_t::UpdateListCriterias_t(UpdateListCriterias_t const& other) = default;
UpdateListCriterias_t::~UpdateListCriterias_t() = default;
// Rules and match mode are restored together, so the list is not left with old rules under the new
// mode.
void UpdateListCriterias_t::Undo() const { mDatabase.UpdateListCriterias(mList, mCriteria, mMatchAll); }

void UpdateTripDayListDayNum_t::Undo() const { mDatabase.UpdateTripDayListDayNum(mList, mNumber); }
void UpdateTripDayListDate_t::Undo() const { mDatabase.UpdateTripDayListDate(mList, mDate); }
void UpdateTripDayListTripName_t::Undo() const { mDatabase.UpdateTripDayListTripName(mList, mName); }

void RemoveFolder_t::Undo() const { mDatabase.AddFolder(mFolder, mCopy, mIndex); }

// With X formerly at 2 in A, B, X, C and now at the front (X, A, B, C), current 0 is below 2, so
// the index becomes 3, before C, which gives A, B, X, C. With X now at the end, current 3 is not
// below 2 and index 2 is already right.
template <bool IsFolder>
void MoveToIndexInFolder_t<IsFolder>::Undo() const {
  // A move index names the place before the child that stood there, counted with the
  // moved item still in place; an item that now stands before its former place in the same
  // folder must be sent one further to land exactly where it was.
  int index = mIndex;
  const ItemId_t item(IsFolder ? ItemId_t::FolderItem : ItemId_t::ListItem, mItem);
  const bool exists = IsFolder ? mDatabase.FolderExists(mItem) : mDatabase.ListExists(mItem);
  // An item that is gone, or a negative index, skips the correction, and the stored index is
  // passed on unchanged.
  if (exists && index >= 0) {
    const int parent = IsFolder ? mDatabase.GetFolder(mItem).Parent() : mDatabase.GetList(mItem).Parent();
    // An item coming from another folder is not counted among the children here, so nothing
    // shifts.
    if (parent == mParent && mDatabase.FolderExists(parent)) {
      const int current = mDatabase.GetFolder(parent).ChildItemIndex(item);
      if (current >= 0 && current < index) ++index;
    }
  }
  if constexpr (IsFolder) {
    mDatabase.MoveFolderToIndexInFolder(mItem, mParent, index);
  } else {
    mDatabase.MoveListToIndexInFolder(mItem, mParent, index);
  }
}

template class MoveToIndexInFolder_t<false>;
template class MoveToIndexInFolder_t<true>;

}  // namespace gfi
