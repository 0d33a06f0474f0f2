// The waypoint table of the geodata database: insert, update, rename and erase, with the
// routes that use a waypoint kept in step.
#include <optional>

#include "BASE_Exception.h"
#include "GDB_DatabaseActions.h"
#include "GDB_DatabaseExceptions.h"
#include "GDB_DatabaseTables.h"

namespace gdb {

namespace gdb_database_waypoints {

bool IsMapType(WaypointType_t const& type) { return type.Type() >= 1 && type.Type() <= 13; }

bool Moved(Waypoint_t const& a, Waypoint_t const& b) {
  if (a.Position().Lat() != b.Position().Lat() || a.Position().Lon() != b.Position().Lon()) return true;
  if (a.Proximity().IsKnown() != b.Proximity().IsKnown()) return true;
  return a.Proximity().IsKnown() && a.Proximity().Value() != b.Proximity().Value();
}

WaypointId_t Writable(WaypointId_t const& key) { return WaypointId_t(key.Name(), key.Type(), false); }

// The stored waypoint `before` is replaced by `after`: the thumbnail and logs files that
// `after` no longer names go with a save that no longer names them, unless a kept undo
// record names them still.
void SupersedeSideFiles(KeptSegmentFiles_t& files, Waypoint_t const& before, Waypoint_t const& after) {
  if (before.Thumbnail().Guid() != after.Thumbnail().Guid()) files.Supersede(before.Thumbnail().SideFilePath());
  if (!before.GeocacheData().IsKnown()) return;
  GeocacheData_t const& logs = before.GeocacheData().Value();
  if (!after.GeocacheData().IsKnown() || after.GeocacheData().Value().LogsGuid() != logs.LogsGuid())
    files.Supersede(logs.LogsPath());
}

}  // namespace gdb_database_waypoints

wpt_iterator Database_t::WaypointInsert(WaypointId_t const& key, Waypoint_t const& waypoint) {
  TableChanges(tables::waypoints);
  std::optional<Waypoint_t> copy;
  Waypoint_t const& own =
      WithOwnSideFiles(mTables->sideFileNames, waypoint, static_cast<Waypoint_t const*>(nullptr), copy);
  Record(WptInsert_t(*this, key));
  auto inserted = mTables->waypoints.insert({key, own});
  if (!inserted.second) base::except::Assert_t(gcDatabaseSource, 1150);
  mTables->sideFileNames.Add(inserted.first->second);
  wpt_iterator const position = MakeIterator<wpt_iterator, WaypointTable_t>(inserted.first);
  if (mTables->builtStackDistance.IsKnown()) StackForWaypoint(position, mTables->builtStackDistance.Value());
  return position;
}

wpt_iterator Database_t::wpt_insert(WaypointId_t const& key, Waypoint_t const& waypoint) {
  if (mTables->waypoints.count(key) != 0) throw KeyExists_t(key, gcDatabaseSource, 5658);
  WaypointId_t const stored = gdb_database_waypoints::Writable(key);
  std::optional<Waypoint_t> copy;
  Waypoint_t const& own =
      WithOwnSideFiles(mTables->sideFileNames, waypoint, static_cast<Waypoint_t const*>(nullptr), copy);
  StartTransaction();
  TableChanges(tables::waypoints);
  Record(WptInsert_t(*this, stored));
  auto inserted = mTables->waypoints.insert({stored, own});
  if (!inserted.second) base::except::Assert_t(gcDatabaseSource, 5690);
  // The stack marks a copy carries (a waypoint put back by an undo, a duplicate) name
  // the original's place: the new entry is in no stack until it is placed below.
  const_cast<Waypoint_t&>(inserted.first->second).ClearStackInfo();
  mTables->sideFileNames.Add(inserted.first->second);
  wpt_iterator const position = MakeIterator<wpt_iterator, WaypointTable_t>(inserted.first);
  if (mTables->builtStackDistance.IsKnown()) StackForWaypoint(position, mTables->builtStackDistance.Value());
  mTables->broadcaster.wpt_insert(inserted.first->first, inserted.first->second);
  return position;
}

wpt_iterator Database_t::wpt_insert_new(WaypointId_t const& key, Waypoint_t& waypoint) {
  waypoint.UpdateTimeStamp();
  return wpt_insert(key, waypoint);
}

wpt_iterator Database_t::wpt_update(WaypointId_t const& givenKey, Waypoint_t const& waypoint, bool recordUndo) {
  using namespace gdb_database_waypoints;
  DatabaseTables_t& t = *mTables;
  // The caller may hand in the table's own key, which the move below erases with its
  // entry: the key is used from a copy.
  WaypointId_t const key = givenKey;
  auto found = t.waypoints.find(key);
  if (found == t.waypoints.end()) {
    if (IsMapType(key.Type())) return wpt_end();
    throw KeyNotFound_t(key.String(), gcDatabaseSource, 5779);
  }
  StartTransaction();
  TableChanges(tables::waypoints);
  WaypointId_t const storedKey = found->first;
  if (storedKey.Flag()) {
    WaypointId_t newKey = storedKey;
    wpt_unique_key(newKey);
    newKey = Writable(newKey);
    // The read-only waypoint stays beside the new one.
    std::optional<Waypoint_t> copy;
    Waypoint_t const& own = WithOwnSideFiles(t.sideFileNames, waypoint, static_cast<Waypoint_t const*>(nullptr), copy);
    if (recordUndo) Record(WptInsert_t(*this, newKey));
    auto inserted = t.waypoints.insert({newKey, own});
    if (!inserted.second) base::except::Assert_t(gcDatabaseSource, 5800);
    t.sideFileNames.Add(inserted.first->second);
    t.broadcaster.wpt_change_key(storedKey, inserted.first->first);
    wpt_iterator const position = MakeIterator<wpt_iterator, WaypointTable_t>(inserted.first);
    if (t.builtStackDistance.IsKnown()) StackForWaypoint(position, t.builtStackDistance.Value());
    t.broadcaster.wpt_update(inserted.first->first, inserted.first->second);
    return position;
  }
  std::optional<Waypoint_t> copy;
  Waypoint_t const& own = WithOwnSideFiles(t.sideFileNames, waypoint, &found->second, copy);
  if (recordUndo) Record(WptUpdate_t(*this, storedKey, found->second));
  SupersedeSideFiles(*t.keptSegmentFiles, found->second, own);
  bool const moved = Moved(found->second, own);
  bool const typeChanged = !key.Type().Equals(storedKey.Type());
  t.sideFileNames.Remove(found->second);
  if (moved) {
    t.waypoints.erase(found);
    found = t.waypoints.insert({key, own}).first;
  } else {
    // The index box depends only on the position and the proximity distance, which stay.
    const_cast<Waypoint_t&>(found->second) = own;
  }
  t.sideFileNames.Add(found->second);
  if (t.builtStackDistance.IsKnown() && (moved || typeChanged)) {
    const_cast<Waypoint_t&>(found->second).ClearStackInfo();
    RemoveWaypointFromStacks(found->first);
    StackForWaypoint(MakeIterator<wpt_iterator, WaypointTable_t>(found), t.builtStackDistance.Value());
  }
  t.broadcaster.wpt_update(found->first, found->second);
  return MakeIterator<wpt_iterator, WaypointTable_t>(found);
}

void Database_t::wpt_change_key(WaypointId_t oldKey, WaypointId_t const& newKey) {
  if (oldKey.Name().Equals(newKey.Name()) && oldKey.Name().Str() == newKey.Name().Str() &&
      oldKey.Type().Equals(newKey.Type()))
    return;
  wpt_change_key_helper(oldKey, newKey, true);
}

void Database_t::wpt_change_key_noAutoname(WaypointId_t oldKey, WaypointId_t const& newKey) {
  if (oldKey.Name().Equals(newKey.Name()) && oldKey.Name().Str() == newKey.Name().Str() &&
      oldKey.Type().Equals(newKey.Type()))
    return;
  wpt_change_key_helper(oldKey, newKey, false);
}

void Database_t::wpt_change_key_helper(WaypointId_t const& oldKey, WaypointId_t const& newKey, bool updateRoutes) {
  DatabaseTables_t& t = *mTables;
  if (!oldKey.Name().Equals(newKey.Name()) && t.waypoints.count(newKey) != 0)
    throw KeyExists_t(newKey, gcDatabaseSource, 5001);
  auto found = t.waypoints.find(oldKey);
  if (found == t.waypoints.end()) throw KeyNotFound_t(oldKey.String(), gcDatabaseSource, 5008);
  // A read-only waypoint stays and gets a copy under the new name: another spelling of its
  // own name, or its name with another type, would be the same name as the waypoint that stays.
  if (found->first.Flag() && oldKey.Name().Equals(newKey.Name())) throw KeyExists_t(newKey, gcDatabaseSource, 5012);
  WaypointId_t const storedKey = found->first;
  Waypoint_t waypoint = found->second;
  WaypointId_t const newStored = gdb_database_waypoints::Writable(newKey);
  StartTransaction();
  TableChanges(tables::waypoints);
  if (storedKey.Flag()) {
    // The read-only waypoint stays: the new one is a copy with side files of its own.
    if (t.sideFileNames.Shares(waypoint, nullptr)) waypoint.Duplicate();
    t.sideFileNames.Add(waypoint);
    Record(WptInsert_t(*this, newStored));
  } else {
    Record(WptChangeKey_t(*this, storedKey, newStored));
    t.waypoints.erase(found);
  }
  auto inserted = t.waypoints.insert({newStored, waypoint});
  if (!inserted.second) base::except::Assert_t(gcDatabaseSource, 5030);
  // The stacks list waypoints by key: the old key leaves them (a read-only original that
  // stays keeps its place), and the entry under the new key is placed afresh instead of
  // keeping marks of a stack that does not list it.
  const_cast<Waypoint_t&>(inserted.first->second).ClearStackInfo();
  if (t.builtStackDistance.IsKnown()) {
    if (!storedKey.Flag()) RemoveWaypointFromStacks(storedKey);
    StackForWaypoint(MakeIterator<wpt_iterator, WaypointTable_t>(inserted.first), t.builtStackDistance.Value());
  }
  t.broadcaster.wpt_change_key(storedKey, newStored);
  if (!storedKey.Flag() && updateRoutes) UpdateRouteWaypointName(storedKey, newStored);
}

void Database_t::UpdateRouteWaypointName(WaypointId_t oldKey, WaypointId_t const& newKey) {
  DatabaseTables_t& t = *mTables;
  bool const typeOnly = oldKey.Name().Equals(newKey.Name()) && !oldKey.Type().Equals(newKey.Type());
  std::set<RouteId_t> const routes = rte_find(oldKey);
  // The old key's entries go first: after a change of letter case the old and the new key
  // are one entry of the table, and the routes must stay listed under it.
  t.waypointToRoute.erase(oldKey);
  std::vector<RouteId_t> rename;
  for (RouteId_t const& routeKey : routes) {
    auto found = t.routes.find(routeKey);
    if (found == t.routes.end()) continue;
    // Route points carry no part of the route's box, so they are renamed in place.
    Route_t& route = const_cast<Route_t&>(found->second);
    for (auto via = route.via_begin(); via != route.via_end(); ++via) {
      if (via->via.WaypointId().Name().Equals(oldKey.Name())) via->via.WaypointId(newKey);
    }
    if (typeOnly) {
      t.waypointToRoute.insert({newKey, found->first});
    } else {
      bool const endsRenamed = !route.empty() && (route.via_begin()->via.WaypointId().Name().Equals(newKey.Name()) ||
                                                  std::prev(route.via_end())->via.WaypointId().Name().Equals(newKey.Name()));
      if (found->first.AutoNamed() && endsRenamed) {
        rename.push_back(found->first);
      } else {
        InsertIntoWptToRouteTable(newKey, found->first);
      }
    }
    t.broadcaster.rte_update(found->first, found->second);
  }
  for (RouteId_t const& routeKey : rename) {
    RouteId_t newRouteKey = routeKey;
    rte_change_key_helper(routeKey, newRouteKey, true);
  }
}

std::size_t Database_t::PerformWaypointErase(WaypointId_t const& key) {
  DatabaseTables_t& t = *mTables;
  StartTransaction();
  TableChanges(tables::waypoints);
  t.waypointToStack.erase(key);
  t.waypointToRoute.erase(key);
  auto const found = t.waypoints.find(key);
  if (found != t.waypoints.end()) t.sideFileNames.Remove(found->second);
  return t.waypoints.erase(key);
}

void Database_t::RemoveWptFromRtes(wpt_iterator& position) {
  DatabaseTables_t& t = *mTables;
  WaypointId_t const key = (*position).first;
  Waypoint_t const waypoint = (*position).second;
  if (gdb_database_waypoints::IsMapType(key.Type())) return;
  for (RouteId_t const& routeKey : rte_find(key)) {
    auto found = t.routes.find(routeKey);
    if (found == t.routes.end()) continue;
    Route_t route = found->second;
    for (auto via = route.via_begin(); via != route.via_end(); ++via) {
      if (!via->via.WaypointId().Name().Equals(key.Name())) continue;
      WaypointId_t replacement(key.Name(), WaypointType_t(WaypointType_t::Type_t(8)));
      wpt_unique_key(replacement);
      via->via.WaypointId(replacement);
      Waypoint_t copy = waypoint;
      copy.Symbol(Symbol_t(18));
      copy.UpdateTimeStamp();
      wpt_insert(replacement, copy);
    }
    RouteId_t stored = found->first;
    rte_update_helper(stored, route, false);
  }
  t.waypointToRoute.erase(key);
  position = wpt_find(key);
}

std::size_t Database_t::wpt_erase(WaypointId_t const& key) {
  auto position = wpt_find(key);
  if (position == wpt_end() || (*position).first.Flag()) return 0;
  RemoveWptFromRtes(position);
  WaypointId_t const stored = (*position).first;
  Waypoint_t const waypoint = (*position).second;
  std::size_t const erased = PerformWaypointErase(stored);
  if (mTables->builtStackDistance.IsKnown()) RemoveWaypointFromStacks(stored);
  if (erased != 0) {
    NotifyThenRecord([&] { mTables->broadcaster.wpt_erase(key); },
                     [&] { Record(WptErase_t(*this, stored, waypoint)); });
  }
  return erased;
}

void Database_t::ClearNonRouteWaypoints() {
  DatabaseTables_t const& t = *mTables;
  if (t.waypoints.empty()) return;
  std::set<WaypointId_t> used;
  for (auto const& entry : t.routes) {
    for (auto via = entry.second.via_begin(); via != entry.second.via_end(); ++via) used.insert(via->via.WaypointId());
  }
  std::vector<WaypointId_t> unused;
  for (auto const& entry : t.waypoints) {
    if (used.count(entry.first) == 0) unused.push_back(entry.first);
  }
  // wpt_erase leaves read-only waypoints alone.
  for (WaypointId_t const& key : unused) wpt_erase(key);
}

bool Database_t::GeoTaggedPhotoIsUsed(std::wstring const& path) const {
  for (auto const& entry : mTables->waypoints) {
    if (entry.first.Type().Type() == 14 && !entry.second.PhotoPath().empty() && entry.second.PhotoPath() == path)
      return true;
  }
  return false;
}

}  // namespace gdb
