// The collection database as an observer of its geodata database: it moves list
// memberships to new keys, drops the memberships of erased items (recording their removal
// so that undoing the erasure puts them back), collects the items each transaction
// touched, and passes every notification on to its own observers once its tables agree.
#include "GDB_Broadcaster.h"
#include "GDB_Database.h"
#include "GFI_Actions.h"
#include "GFI_Broadcaster.h"
#include "GFI_Database.h"
#include "GFI_DatabaseTables.h"
#include "JNL_Journal.h"

namespace gfi {

namespace gfi_following {

// The lists that hold the key, each once in ascending id; their pairs are erased.
template <class Tables, class Key>
std::vector<int> TakeLists(Tables& tables, Key const& key) {
  std::set<int> lists;
  tables.ForEachList(key, [&lists](int list) { lists.insert(list); });
  tables.EraseHolders(key);
  return {lists.begin(), lists.end()};
}

// Records the removal of the key from every list that holds it, marks their via-only
// entries when asked, and erases the pairs; gives the lists in ascending id.
template <class RemoveAction, class Tables, class Key>
std::set<int> EraseKey(Database_t& db, DatabaseTables_t& t, Tables& tables, Key const& key, bool marksViaOnly) {
  std::set<int> lists;
  journal::Journal_t* journal = db.GeoDatabase().RecordJournal();
  tables.ForEachList(key, [&](int list) {
    if (journal != nullptr) journal->push(RemoveAction(db, key, list));
    if (marksViaOnly) t.MarkViaOnlyStale(list);
    lists.insert(list);
  });
  // While the two tables are linked the pairs leave both at once, and the rebuild that the
  // stale flag asks for only has to keep the lists' order (GFI_KeyListTable.h).
  tables.ErasePairs(key);
  tables.stale = true;
  return lists;
}

}  // namespace gfi_following

// ---- Passed on unchanged ----------------------------------------------------------------

void Database_t::visit_clear() { mBroadcaster->visit_clear(); }
void Database_t::visit_insert(std::int64_t const& key, gdb::GeocacheVisit_t const& visit) {
  mBroadcaster->visit_insert(key, visit);
}
void Database_t::visit_update(std::int64_t const& key, gdb::GeocacheVisit_t const& visit) {
  mBroadcaster->visit_update(key, visit);
}
void Database_t::visit_erase(std::int64_t const& key, gdb::GeocacheVisit_t const& visit) {
  mBroadcaster->visit_erase(key, visit);
}
void Database_t::govl_clear() { mBroadcaster->govl_clear(); }
void Database_t::govl_erase(gdb::KmlGroundOverlayId_t const& key) { mBroadcaster->govl_erase(key); }
void Database_t::govl_update(gdb::KmlGroundOverlayId_t const& key, gdb::KmlGroundOverlay_t const& overlay) {
  mBroadcaster->govl_update(key, overlay);
}

// ---- Key changes ------------------------------------------------------------------------

void Database_t::kovl_change_key(gdb::KmlOverlayDataId_t const& oldKey, gdb::KmlOverlayDataId_t const& newKey) {
  auto& tables = mTables->kovl;
  tables.AddHolders(newKey, gfi_following::TakeLists(tables, oldKey));
  tables.stale = true;
  mBroadcaster->kovl_change_key(oldKey, newKey);
  tables.touched.erase(oldKey);
  if (mDatabase->kovl_find(newKey) != mDatabase->kovl_end()) tables.Touch(newKey);
}

void Database_t::jovl_change_key(gdb::JnxOverlayDataId_t const& oldKey, gdb::JnxOverlayDataId_t const& newKey) {
  auto& tables = mTables->jovl;
  tables.AddHolders(newKey, gfi_following::TakeLists(tables, oldKey));
  tables.stale = true;
  mBroadcaster->jovl_change_key(oldKey, newKey);
  tables.touched.erase(oldKey);
  if (mDatabase->jovl_find(newKey) != mDatabase->jovl_end()) tables.Touch(newKey);
}

void Database_t::rte_change_key(gdb::RouteId_t const& oldKey, gdb::RouteId_t const& newKey) {
  auto& tables = mTables->rte;
  std::vector<int> const lists = gfi_following::TakeLists(tables, oldKey);
  tables.AddHolders(newKey, lists);
  for (int list : lists) {
    UpdateTripDayListRouteId(list, oldKey, newKey);
    mTables->MarkViaOnlyStale(list);
  }
  tables.stale = true;
  mBroadcaster->rte_change_key(oldKey, newKey);
  tables.touched.erase(oldKey);
  if (mDatabase->rte_find(newKey) != mDatabase->rte_end()) tables.Touch(newKey);
}

void Database_t::trk_change_key(gdb::TrackId_t const& oldKey, gdb::TrackId_t const& newKey) {
  auto& tables = mTables->trk;
  tables.AddHolders(newKey, gfi_following::TakeLists(tables, oldKey));
  tables.stale = true;
  mBroadcaster->trk_change_key(oldKey, newKey);
  tables.touched.erase(oldKey);
  if (mDatabase->trk_find(newKey) != mDatabase->trk_end()) tables.Touch(newKey);
}

void Database_t::wpt_change_key(gdb::WaypointId_t const& oldKey, gdb::WaypointId_t const& newKey) {
  auto& tables = mTables->wpt;
  if (oldKey.Type().IsUser()) {
    std::vector<int> const lists = gfi_following::TakeLists(tables, oldKey);
    tables.AddHolders(newKey, lists);
    for (int list : lists) mTables->MarkViaOnlyStale(list);
    tables.stale = true;
  }
  mBroadcaster->wpt_change_key(oldKey, newKey);
  tables.touched.erase(oldKey);
  if (mDatabase->wpt_find(newKey) != mDatabase->wpt_end()) tables.Touch(newKey);
}

// ---- Clearing ---------------------------------------------------------------------------

void Database_t::kovl_clear() {
  mTables->kovl.stale = true;
  mTables->kovl.ClearKeyList();
  mBroadcaster->kovl_clear();
}
void Database_t::jovl_clear() {
  mTables->jovl.stale = true;
  mTables->jovl.ClearKeyList();
  mBroadcaster->jovl_clear();
}
void Database_t::rte_clear() {
  mTables->rte.stale = true;
  mTables->rte.ClearKeyList();
  mBroadcaster->rte_clear();
}
void Database_t::trk_clear() {
  mTables->trk.stale = true;
  mTables->trk.ClearKeyList();
  mBroadcaster->trk_clear();
}
void Database_t::wpt_clear() {
  mTables->wpt.stale = true;
  mTables->wpt.ClearKeyList();
  mBroadcaster->wpt_clear();
}

// ---- Erasing ----------------------------------------------------------------------------

void Database_t::kovl_erase(gdb::KmlOverlayDataId_t const& key) {
  gfi_following::EraseKey<RemoveKmlOverlayDataFromList_t>(*this, *mTables, mTables->kovl, key, false);
  mBroadcaster->kovl_erase(key);
  mTables->kovl.touched.erase(key);
}

void Database_t::jovl_erase(gdb::JnxOverlayDataId_t const& key) {
  gfi_following::EraseKey<RemoveJnxOverlayDataFromList_t>(*this, *mTables, mTables->jovl, key, false);
  mBroadcaster->jovl_erase(key);
  mTables->jovl.touched.erase(key);
}

void Database_t::rte_erase(gdb::RouteId_t const& key) {
  const std::set<int> lists =
      gfi_following::EraseKey<RemoveRouteFromList_t>(*this, *mTables, mTables->rte, key, true);
  // A trip day loses its route, whichever route of its list was erased.
  for (int list : lists) ClearTripDayListRouteId(list);
  mBroadcaster->rte_erase(key);
  mTables->rte.touched.erase(key);
}

void Database_t::trk_erase(gdb::TrackId_t const& key) {
  gfi_following::EraseKey<RemoveTrackFromList_t>(*this, *mTables, mTables->trk, key, false);
  mBroadcaster->trk_erase(key);
  mTables->trk.touched.erase(key);
}

void Database_t::wpt_erase(gdb::WaypointId_t const& key) {
  if (key.Type().IsUser()) {
    gfi_following::EraseKey<RemoveWaypointFromList_t>(*this, *mTables, mTables->wpt, key, true);
  }
  mBroadcaster->wpt_erase(key);
  mTables->wpt.touched.erase(key);
}

// ---- Inserts and updates ----------------------------------------------------------------

void Database_t::kovl_insert(gdb::KmlOverlayDataId_t const& key, gdb::KmlOverlayData_t const& overlay,
                             gdb::KmlGroundOverlayMap_t const& groundOverlays) {
  mBroadcaster->kovl_insert(key, overlay, groundOverlays);
  mTables->kovl.Touch(key);
}
void Database_t::kovl_update(gdb::KmlOverlayDataId_t const& key, gdb::KmlOverlayData_t const& overlay) {
  mBroadcaster->kovl_update(key, overlay);
  mTables->kovl.Touch(key);
}
void Database_t::jovl_insert(gdb::JnxOverlayDataId_t const& key, gdb::JnxOverlayData_t const& overlay) {
  mBroadcaster->jovl_insert(key, overlay);
  mTables->jovl.Touch(key);
}
void Database_t::jovl_update(gdb::JnxOverlayDataId_t const& key, gdb::JnxOverlayData_t const& overlay) {
  mBroadcaster->jovl_update(key, overlay);
  mTables->jovl.Touch(key);
}
void Database_t::rte_insert(gdb::RouteId_t const& key, gdb::Route_t const& route) {
  mBroadcaster->rte_insert(key, route);
  mTables->rte.Touch(key);
}
void Database_t::rte_update(gdb::RouteId_t const& key, gdb::Route_t const& route) {
  mTables->rte.ForEachList(key, [this](int list) { mTables->MarkViaOnlyStale(list); });
  mBroadcaster->rte_update(key, route);
  mTables->rte.Touch(key);
}
void Database_t::trk_insert(gdb::TrackId_t const& key, gdb::Track_t const& track) {
  mBroadcaster->trk_insert(key, track);
  mTables->trk.Touch(key);
}
void Database_t::trk_update(gdb::TrackId_t const& key, gdb::Track_t const& track) {
  mBroadcaster->trk_update(key, track);
  mTables->trk.Touch(key);
}
void Database_t::wpt_insert(gdb::WaypointId_t const& key, gdb::Waypoint_t const& waypoint) {
  mBroadcaster->wpt_insert(key, waypoint);
  mTables->wpt.Touch(key);
}
void Database_t::wpt_update(gdb::WaypointId_t const& key, gdb::Waypoint_t const& waypoint) {
  mBroadcaster->wpt_update(key, waypoint);
  mTables->wpt.Touch(key);
}

// ---- Bulk erase and transactions --------------------------------------------------------

void Database_t::bulk_erase(std::set<gdb::WaypointId_t> const& waypoints, std::set<gdb::RouteId_t> const& routes,
                            std::set<gdb::TrackId_t> const& tracks,
                            std::set<gdb::KmlOverlayDataId_t> const& kmlOverlays,
                            std::set<gdb::JnxOverlayDataId_t> const& jnxOverlays,
                            std::set<gdb::KmlGroundOverlayId_t> const& groundOverlays) {
  mBroadcaster->Disable();
  // Enabled again on every path: a failure here must not leave the collection deaf.
  try {
    for (auto const& key : routes) rte_erase(key);
    for (auto const& key : tracks) trk_erase(key);
    for (auto const& key : kmlOverlays) kovl_erase(key);
    for (auto const& key : jnxOverlays) jovl_erase(key);
    for (auto const& key : waypoints) wpt_erase(key);
  } catch (...) {
    mBroadcaster->Enable();
    throw;
  }
  mBroadcaster->Enable();
  mBroadcaster->bulk_erase(waypoints, routes, tracks, kmlOverlays, jnxOverlays, groundOverlays);
}

void Database_t::start_transaction() {
  mBroadcaster->start_transaction();
  ClearRedoJournal();
}

void Database_t::transaction_complete(gdb::TableChanges_t const& changes) {
  // A completion that arrives while this database notifies is left for the next one.
  if (mBroadcaster->NotificationRunning()) return;
  mDirty = true;
  // Unlisted Data is refilled after the other lists, whose members it must know.
  const std::set<int> refill = mTables->listsToRefresh;
  for (int pass = 0; pass < 2; ++pass) {
    for (int id : refill) {
      if (!ListExists(id)) continue;
      const bool unlisted = GetList(id).Type() == List_t::UnlistedDataList;
      if (unlisted == (pass == 1)) RefreshUserSmartList(id);
    }
  }
  mTables->listsToRefresh.clear();
  RebuildListKeyTablesIfNeeded();
  UpdateSmartListsForUpdatedKeys();
  mTables->wpt.touched.clear();
  mTables->rte.touched.clear();
  mTables->trk.touched.clear();
  mTables->kovl.touched.clear();
  mTables->jovl.touched.clear();
  mBroadcaster->transaction_complete(changes);
}

}  // namespace gfi
