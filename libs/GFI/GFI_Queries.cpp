// Read-only questions over lists and folders: which lists hold an item, what a list or a
// folder holds alone, what descends from a folder.
#include <sstream>

#include "BASE_Exception.h"
#include "GDB_Database.h"
#include "GFI_Database.h"
#include "GFI_DatabaseTables.h"
#include "GFI_Error.h"
#include "GFI_Identifiers.h"
#include "WIN_SystemInfo.h"

namespace gfi {

namespace gfi_queries {

// Adds to lists the ids of the lists that hold key and, unlike the templates below that fill a set
// of keys, keeps what the set already has. An id is accepted only if it also stands in all.lists;
// one that does not is logged and left out.
template <class Tables, class Key>
void ListsWith(Tables const& tables, DatabaseTables_t const& all, Key const& key, std::set<int>& lists,
               wchar_t const* kindText) {
  tables.ForEachList(key, [&](int list) {
    if (all.lists.count(list) != 0) {
      lists.insert(list);
    } else {
      // For list 12 and a waypoint named Camp the line reads: List Id: 12 for wpt name: Camp not
      // found. The spaces around the kind come from kindText.
      win::Log(L"List Id: " + std::to_wstring(list) + kindText + key.Name().Str() + L" not found");
    }
  });
}

// True if a list besides unlisted holds key. With unlisted 7, a key held by 7 alone gives false
// and one held by 7 and 9 gives true; with no unlisted id known, one list of whatever id is
// enough.
template <class Tables, class Key>
bool InListOtherThan(Tables const& tables, Key const& key, glo::Optional_t<int> const& unlisted) {
  bool other = false;
  tables.ForEachList(key, [&](int list) { other = other || !unlisted.IsKnown() || list != unlisted.Value(); });
  return other;
}

// An item of the list is unique when it has fewer than two holders, the list itself being one of
// them. The tables work with ids, so KeyOf turns each back into the key the caller knows.
template <class Tables, class Key>
void Unique(Tables const& tables, int list, std::set<Key>& out) {
  out.clear();
  for (auto id : tables.KeysIn(list)) {
    if (tables.Holders(id).size() < 2) out.insert(tables.KeyOf(id));
  }
}

// Collects the items of lists that no list outside the set holds. With lists 4 and 5, an item held
// by both is taken, while one held by 4 and 9 is not.
template <class Tables, class Key>
void UniqueToLists(Tables const& tables, std::set<int> const& lists, std::set<Key>& out) {
  out.clear();
  for (int list : lists) {
    for (auto id : tables.KeysIn(list)) {
      auto const& key = tables.KeyOf(id);
      // An item accepted through an earlier list turns up again in the next one that holds it; its
      // holders need no second look.
      if (out.count(key) != 0) continue;
      bool inside = true;
      for (auto const& h : tables.Holders(id)) {
        if (!inside) break;
        inside = lists.count(h.list) != 0;
      }
      if (inside) out.insert(key);
    }
  }
}

template <class Tables, class Key>
void Contents(Tables const& tables, int list, std::set<Key>& out) {
  out.clear();
  for (auto id : tables.KeysIn(list)) out.insert(tables.KeyOf(id));
}

}  // namespace gfi_queries

void Database_t::GetListsWithWptId(gdb::WaypointId_t const& key, std::set<int>& lists) const {
  gfi_queries::ListsWith(mTables->wpt, *mTables, key, lists, L" for wpt name: ");
}
void Database_t::GetListsWithRteId(gdb::RouteId_t const& key, std::set<int>& lists) const {
  gfi_queries::ListsWith(mTables->rte, *mTables, key, lists, L" for rte name: ");
}
void Database_t::GetListsWithTrkId(gdb::TrackId_t const& key, std::set<int>& lists) const {
  gfi_queries::ListsWith(mTables->trk, *mTables, key, lists, L" for trk name: ");
}
void Database_t::GetListsWithKovlId(gdb::KmlOverlayDataId_t const& key, std::set<int>& lists) const {
  gfi_queries::ListsWith(mTables->kovl, *mTables, key, lists, L" for kovl name: ");
}
void Database_t::GetListsWithJovlId(gdb::JnxOverlayDataId_t const& key, std::set<int>& lists) const {
  gfi_queries::ListsWith(mTables->jovl, *mTables, key, lists, L" for jovl name: ");
}

// Being held by nothing but the list mUnlistedDataId counts as being in no list, here and in the
// four tests that follow.
bool Database_t::WaypointIsInAList(gdb::WaypointId_t const& key) const {
  return gfi_queries::InListOtherThan(mTables->wpt, key, mUnlistedDataId);
}
bool Database_t::RouteIsInAList(gdb::RouteId_t const& key) const {
  return gfi_queries::InListOtherThan(mTables->rte, key, mUnlistedDataId);
}
bool Database_t::TrackIsInAList(gdb::TrackId_t const& key) const {
  return gfi_queries::InListOtherThan(mTables->trk, key, mUnlistedDataId);
}
bool Database_t::KmlOverlayDataIsInAList(gdb::KmlOverlayDataId_t const& key) const {
  return gfi_queries::InListOtherThan(mTables->kovl, key, mUnlistedDataId);
}
bool Database_t::JnxOverlayDataIsInAList(gdb::JnxOverlayDataId_t const& key) const {
  return gfi_queries::InListOtherThan(mTables->jovl, key, mUnlistedDataId);
}

// For an unknown list the result is false and the five sets stay as they were; otherwise each set
// is cleared and refilled. False therefore means either no such list or nothing unique in it.
bool Database_t::ListUniqueItems(int list, std::set<gdb::WaypointId_t>& waypoints, std::set<gdb::RouteId_t>& routes,
                                 std::set<gdb::TrackId_t>& tracks, std::set<gdb::KmlOverlayDataId_t>& kmlOverlays,
                                 std::set<gdb::JnxOverlayDataId_t>& jnxOverlays) {
  if (!ListExists(list)) return false;
  // KeysIn and Holders are read right after this, so the key tables must be brought up to date
  // first.
  RebuildListKeyTablesIfNeeded();
  gfi_queries::Unique(mTables->trk, list, tracks);
  gfi_queries::Unique(mTables->rte, list, routes);
  gfi_queries::Unique(mTables->wpt, list, waypoints);
  gfi_queries::Unique(mTables->kovl, list, kmlOverlays);
  gfi_queries::Unique(mTables->jovl, list, jnxOverlays);
  return !(tracks.empty() && routes.empty() && waypoints.empty() && kmlOverlays.empty() && jnxOverlays.empty());
}

// An item shared by two lists under the folder still counts as the folder's own, because its
// holders are compared with the whole set of descendant lists. An unknown folder gives false with
// the five sets untouched.
bool Database_t::FolderUniqueItems(int folder, std::set<gdb::WaypointId_t>& waypoints,
                                   std::set<gdb::RouteId_t>& routes, std::set<gdb::TrackId_t>& tracks,
                                   std::set<gdb::KmlOverlayDataId_t>& kmlOverlays,
                                   std::set<gdb::JnxOverlayDataId_t>& jnxOverlays) {
  if (!FolderExists(folder)) return false;
  RebuildListKeyTablesIfNeeded();
  std::set<int> lists;
  GetFolderListDescendants(folder, lists);
  gfi_queries::UniqueToLists(mTables->trk, lists, tracks);
  gfi_queries::UniqueToLists(mTables->rte, lists, routes);
  gfi_queries::UniqueToLists(mTables->wpt, lists, waypoints);
  gfi_queries::UniqueToLists(mTables->kovl, lists, kmlOverlays);
  gfi_queries::UniqueToLists(mTables->jovl, lists, jnxOverlays);
  return !(tracks.empty() && routes.empty() && waypoints.empty() && kmlOverlays.empty() && jnxOverlays.empty());
}

// Runs the full query into local sets that are then dropped, so it costs as much as
// ListUniqueItems itself.
bool Database_t::ListHasUniqueItems(int list) {
  GdbKeys_t keys;
  return ListUniqueItems(list, keys.waypoints, keys.routes, keys.tracks, keys.kmlOverlays, keys.jnxOverlays);
}

bool Database_t::FolderHasUniqueItems(int folder) {
  GdbKeys_t keys;
  return FolderUniqueItems(folder, keys.waypoints, keys.routes, keys.tracks, keys.kmlOverlays, keys.jnxOverlays);
}

// Takes the routes before the waypoints, the other way round from ListUniqueItems, and does not
// test whether the list exists.
void Database_t::GetListContents(int list, std::set<gdb::RouteId_t>& routes, std::set<gdb::WaypointId_t>& waypoints,
                                 std::set<gdb::TrackId_t>& tracks, std::set<gdb::KmlOverlayDataId_t>& kmlOverlays,
                                 std::set<gdb::JnxOverlayDataId_t>& jnxOverlays) {
  RebuildListKeyTablesIfNeeded();
  gfi_queries::Contents(mTables->rte, list, routes);
  gfi_queries::Contents(mTables->wpt, list, waypoints);
  gfi_queries::Contents(mTables->trk, list, tracks);
  gfi_queries::Contents(mTables->kovl, list, kmlOverlays);
  gfi_queries::Contents(mTables->jovl, list, jnxOverlays);
}

// Climbs from the item to its ancestors and looks for the folder there, so the folder's subtree is
// not walked.
bool Database_t::ItemIsDescendantOfFolder(ItemId_t const& item, int folder) const {
  std::vector<int> ancestors;
  GetAncestors(item, ancestors);
  return std::find(ancestors.begin(), ancestors.end(), folder) != ancestors.end();
}

// Adds to folders without clearing it: for folder 1 holding 2, which holds 3, the set gains 2 and
// 3. An unknown folder adds nothing.
void Database_t::GetFolderFolderDescendants(int folder, std::set<int>& folders) const {
  auto found = mTables->folders.find(folder);
  if (found == mTables->folders.end()) return;
  for (int child : found->second.ChildFolderIds()) {
    // A folder listed among its own descendants is not walked twice.
    if (folders.count(child) != 0 || child == folder) continue;
    GetFolderFolderDescendants(child, folders);
    folders.insert(child);
  }
}

bool Database_t::FolderHasChildren(int folder) const {
  auto found = mTables->folders.find(folder);
  return found != mTables->folders.end() && !found->second.Children().empty();
}

// Throws for an unknown folder, where FolderHasChildren just answers false. The result is a
// reference, not a copy.
OrderedItems_t const& Database_t::OrderedChildren(int folder) const {
  auto found = mTables->folders.find(folder);
  if (found == mTables->folders.end()) {
    BASE_THROW(KeyDoesNotExistError_t, L"Tried to get children for nonexistent folder.");
  }
  return found->second.Children();
}

Folder_t& Database_t::RootFolder() const {
  auto found = mTables->folders.find(gcAllData);
  if (found == mTables->folders.end()) BASE_THROW(KeyDoesNotExistError_t, L"Root folder does not exist.");
  return found->second;
}

Database_t::ListTable_t::const_iterator Database_t::ListBegin() const { return mTables->lists.begin(); }
Database_t::ListTable_t::const_iterator Database_t::ListEnd() const { return mTables->lists.end(); }

}  // namespace gfi
