// The route table and the route-0 record of the geodata database.
#include <cmath>

#include "BASE_Exception.h"
#include "GDB_DatabaseActions.h"
#include "GDB_DatabaseExceptions.h"
#include "GDB_CircleQueryBox.h"
#include "GDB_DatabaseTables.h"
#include "GDB_Filter.h"
#include "GDB_KeysInBox.h"
#include "GEO_Circle.h"
#include "GEO_Line.h"

namespace gdb {

namespace gdb_database_routes {

// Types 1 to 13, both ends included, mark the waypoints that rte_erase, rte_clear and
// rte_update_helper may delete along with the routes that use them.
bool IsMapType(WaypointId_t const& key) { return key.Type().Type() >= 1 && key.Type().Type() <= 13; }

// Repeated via points collapse in the set: a route A, B, A gives {A, B}.
std::set<WaypointId_t> ViaWaypoints(Route_t const& route) {
  std::set<WaypointId_t> keys;
  for (auto via = route.via_begin(); via != route.via_end(); ++via) keys.insert(via->via.WaypointId());
  return keys;
}

// The box of two consecutive positions, the shorter way round in longitude.
geo::Box_t PairBox(geo::Position_t const& a, geo::Position_t const& b) {
  geo::Box_t box(a, b);
  box.Minimize();
  return box;
}

// Brings a circle radius into the unit of the cross distance that Project returns: a radius of
// 10000 semicircles becomes about 93.3 metres.
constexpr double gcMetersPerSemicircle = 0.009330691929342794;

}  // namespace gdb_database_routes

// Changes nothing and throws on the first violation: the key must be new, the route must have
// points, and each via waypoint must already be in the waypoint table. Callers run it before they
// touch the tables, so a refused route leaves no trace.
void Database_t::ValidateRoute(RouteId_t const& key, Route_t const& route) const {
  if (mTables->routes.count(key) != 0) throw KeyExists_t(key, gcDatabaseSource, 4260);
  if (route.empty()) throw InvalidRoute_t(key, gcDatabaseSource, 4265);
  for (auto via = route.via_begin(); via != route.via_end(); ++via) {
    if (mTables->waypoints.count(via->via.WaypointId()) == 0)
      throw KeyNotFound_t(via->via.WaypointId().String(), gcDatabaseSource, 4275);
  }
}

// Points the route at fresh copies of those via waypoints whose stored key has its flag set. The
// flag is read from the table's key, not from the via point's own copy of it. Via points whose
// waypoint is missing or unflagged stay as they are, and copied tells whether at least one was
// replaced. The route is edited in place, so callers pass their own copy.
void Database_t::MakeWritableWaypointCopies(Route_t& route, bool& copied) {
  copied = false;
  for (auto via = route.via_begin(); via != route.via_end(); ++via) {
    auto found = mTables->waypoints.find(via->via.WaypointId());
    if (found == mTables->waypoints.end() || !found->first.Flag()) continue;
    WaypointId_t newKey = found->first;
    wpt_unique_key(newKey);
    // The key is rebuilt with the unique name and a cleared flag, so a later pass over the same
    // route does not copy the waypoint again.
    newKey = WaypointId_t(newKey.Name(), newKey.Type(), false);
    Waypoint_t const waypoint = found->second;
    WaypointInsert(newKey, waypoint);
    via->via.WaypointId(newKey);
    copied = true;
  }
}

// Does the table work only: recording the undo action and telling observers is left to the
// callers, which differ in what they record.
rte_iterator Database_t::RouteInsertNoAutoname(RouteId_t const& key, Route_t const& route) {
  ValidateRoute(key, route);
  StartTransaction();
  TableChanges(tables::routes);
  Route_t stored = route;
  bool copied = false;
  MakeWritableWaypointCopies(stored, copied);
  auto inserted = mTables->routes.insert({key, stored});
  if (!inserted.second) base::except::Assert_t(gcDatabaseSource, 1187);
  // The index is filled from the stored route rather than the argument, because its via points may
  // now name the writable copies.
  for (auto via = stored.via_begin(); via != stored.via_end(); ++via) {
    InsertIntoWptToRouteTable(via->via.WaypointId(), key);
  }
  return MakeIterator<rte_iterator, RouteTable_t>(inserted.first);
}

// The key is an in-out parameter: an auto-named key is replaced by the generated one, so the
// caller learns under which name the route was stored.
rte_iterator Database_t::RouteInsert(RouteId_t& key, Route_t const& route) {
  if (key.AutoNamed()) key = MakeAutoName(route, nullptr);
  return RouteInsertNoAutoname(key, route);
}

// The read-only mark is taken off the caller's key before the insert, so the stored route can
// later be erased or updated in place. The undo action follows the insert because only then is the
// final key known.
rte_iterator Database_t::rte_insert(RouteId_t& key, Route_t const& route) {
  key.ReadOnly(false);
  rte_iterator stored = RouteInsert(key, route);
  Record(RteInsert_t(*this, key));
  mTables->broadcaster.rte_insert(key, route);
  return stored;
}

rte_iterator Database_t::rte_insert_noAutoname(RouteId_t const& key, Route_t const& route) {
  RouteId_t writable = key;
  writable.ReadOnly(false);
  rte_iterator stored = RouteInsertNoAutoname(writable, route);
  Record(RteInsert_t(*this, writable));
  mTables->broadcaster.rte_insert(writable, route);
  return stored;
}

// Returns 0 and changes nothing for an unknown or a read-only route. rte_change_key_helper relies
// on this to keep a read-only original in the table. Records no undo action itself.
std::size_t Database_t::RouteErase(RouteId_t const& key) {
  DatabaseTables_t& t = *mTables;
  auto found = t.routes.find(key);
  if (found == t.routes.end() || found->first.ReadOnly()) return 0;
  for (auto via = found->second.via_begin(); via != found->second.via_end(); ++via) {
    // Several routes can share a waypoint, so the index entry of this route is picked by name. One
    // entry goes per via point, and the loop must stop at once because the erase invalidates the
    // iterator.
    auto range = t.waypointToRoute.equal_range(via->via.WaypointId());
    for (auto it = range.first; it != range.second; ++it) {
      if (it->second.Name().Equals(found->first.Name())) {
        t.waypointToRoute.erase(it);
        break;
      }
    }
  }
  t.routes.erase(found);
  // Must follow the erase: the check looks the route up in the table and would still find it
  // before.
  ValidateRoute0();
  return 1;
}

// Keeps the rule that a route-0 record names an existing route, by clearing the record once its
// route is gone.
void Database_t::ValidateRoute0() {
  if (!mTables->route0.empty() && mTables->routes.count(mTables->route0.front().RouteId()) == 0) rt0_clear();
}

// Gathers the waypoints that no other route uses before erasing, since RouteErase removes the
// index entries that are counted here. A count of 1 is the entry of this route itself.
std::size_t Database_t::PerformRouteErase(RouteId_t& key, Route_t const& route, std::set<WaypointId_t>& owned) {
  for (auto via = route.via_begin(); via != route.via_end(); ++via) {
    WaypointId_t const& waypoint = via->via.WaypointId();
    if (gdb_database_routes::IsMapType(waypoint) && mTables->waypointToRoute.count(waypoint) <= 1)
      owned.insert(waypoint);
  }
  StartTransaction();
  TableChanges(tables::routes);
  return RouteErase(key);
}

std::size_t Database_t::rte_erase(RouteId_t const& key) {
  auto found = mTables->routes.find(key);
  if (found == mTables->routes.end()) return 0;
  // Key and route are copied because the erase destroys the entry, while the undo action and the
  // observers' step still need both.
  RouteId_t stored = found->first;
  Route_t const route = found->second;
  std::set<WaypointId_t> owned;
  std::size_t erased = 0;
  // The erase itself announces the clearing of a route-0 record that names the route, so
  // an observer may fail while the route is already gone: its undo action is recorded
  // whenever the route has left the table.
  NotifyThenRecord(
      [&] {
        erased = PerformRouteErase(stored, route, owned);
        if (erased == 1) mTables->broadcaster.rte_erase(key);
      },
      [&] {
        if (mTables->routes.count(stored) == 0) Record(RteErase_t(*this, stored, route));
      });
  // Waypoints go only after the route is out of the table, and each is looked up again because
  // observers have run since the set was gathered. A read-only route gives erased 0, so its
  // waypoints stay.
  if (erased == 1) {
    for (WaypointId_t const& waypoint : owned) {
      if (rte_find(waypoint).empty()) wpt_erase(waypoint);
    }
  }
  return erased;
}

// Restarts route numbering even when there are no routes. Unlike RouteErase it also removes
// read-only routes.
void Database_t::rte_clear() {
  DatabaseTables_t& t = *mTables;
  t.nextRouteNumber = 1;
  if (t.routes.empty()) return;
  StartTransaction();
  TableChanges(tables::routes);
  // The keys are copied out first, as clearing the table destroys the routes that hold them.
  std::vector<WaypointId_t> owned;
  for (auto const& entry : t.routes) {
    for (auto via = entry.second.via_begin(); via != entry.second.via_end(); ++via) {
      if (gdb_database_routes::IsMapType(via->via.WaypointId())) owned.push_back(via->via.WaypointId());
    }
  }
  t.routes.clear();
  t.waypointToRoute.clear();
  t.broadcaster.rte_clear();
  t.route0.clear();
  for (WaypointId_t const& waypoint : owned) wpt_erase(waypoint);
}

void Database_t::rte_change_key(RouteId_t const& oldKey, RouteId_t& newKey) {
  rte_change_key_helper(oldKey, newKey, true);
}

void Database_t::rte_change_key_noAutoname(RouteId_t const& oldKey, RouteId_t const& newKey) {
  RouteId_t key = newKey;
  rte_change_key_helper(oldKey, key, false);
}

// Renames by erasing the route and inserting it again under the new key. A read-only route cannot
// be erased, so there the original stays and a writable copy is added under the new name. With
// automatic set, newKey may come back with a generated name.
void Database_t::rte_change_key_helper(RouteId_t const& oldKey, RouteId_t& newKey, bool automatic) {
  DatabaseTables_t& t = *mTables;
  // The two keys must be different objects, since newKey is modified while oldKey is still in use.
  if (&oldKey == &newKey) base::except::Assert_t(gcDatabaseSource, 1340);
  if (!oldKey.AutoNamed() && !newKey.AutoNamed() && oldKey.Name().Str() == newKey.Name().Str()) return;
  auto found = t.routes.find(oldKey);
  if (found == t.routes.end()) throw KeyNotFound_t(oldKey.String(), gcDatabaseSource, 1368);
  if (!newKey.AutoNamed()) {
    auto other = t.routes.find(newKey);
    // Finding the route that is being renamed is no clash, as it is erased before the insert. If
    // it is read-only it stays in the table, so its name remains taken.
    if (other != t.routes.end() && (!other->first.Name().Equals(oldKey.Name()) || other->first.ReadOnly()))
      throw KeyExists_t(newKey, gcDatabaseSource, 1380);
  }
  StartTransaction();
  TableChanges(tables::routes);
  // Copies are needed because RouteErase invalidates found.
  RouteId_t storedKey = found->first;
  Route_t route = found->second;
  RouteErase(storedKey);
  if (storedKey.ReadOnly()) {
    newKey.ReadOnly(false);
    bool copied = false;
    MakeWritableWaypointCopies(route, copied);
  }
  if (automatic) {
    RouteInsert(newKey, route);
  } else {
    RouteInsertNoAutoname(newKey, route);
  }
  // Auto-naming can produce the very key the route had before; then there is no rename to record
  // or announce.
  if (newKey.Name().Str() == storedKey.Name().Str() && newKey.AutoNamed() == storedKey.AutoNamed()) return;
  // For a read-only original the net change is one added route, so undo has to remove that route
  // rather than rename it back.
  if (storedKey.ReadOnly()) {
    Record(RteInsert_t(*this, newKey));
  } else {
    Record(RteChangeKey_t(*this, storedKey, newKey));
  }
  t.broadcaster.rte_change_key(storedKey, newKey);
}

rte_iterator Database_t::rte_update(RouteId_t& key, Route_t const& route) { return rte_update_helper(key, route, true); }

rte_iterator Database_t::rte_update_noAutoname(RouteId_t const& key, Route_t const& route) {
  RouteId_t copy = key;
  return rte_update_helper(copy, route, false);
}

// Replaces a writable route, or adds the changed version of a read-only one as a new route beside
// it. Returns the entry that was stored, and key carries its final name.
rte_iterator Database_t::rte_update_helper(RouteId_t& key, Route_t const& route, bool automatic) {
  DatabaseTables_t& t = *mTables;
  auto found = t.routes.find(key);
  if (found == t.routes.end()) throw KeyNotFound_t(key.String(), gcDatabaseSource, 1835);
  // The key is renamed and the stored entry erased below: a reference into the table
  // would change the table's own key and then dangle.
  if (&found->first == &key)
    throw base::except::IllegalArgument_t(gcDatabaseSource, 1840, L"Unsafe modification of aKey");
  // These checks come before the transaction because the insert below validates only after the old
  // route has been erased, when a failure would lose it.
  if (route.empty()) throw InvalidRoute_t(key, gcDatabaseSource, 1850);
  for (auto via = route.via_begin(); via != route.via_end(); ++via) {
    if (t.waypoints.count(via->via.WaypointId()) == 0)
      throw KeyNotFound_t(via->via.WaypointId().String(), gcDatabaseSource, 1855);
  }
  RouteId_t const oldKey = found->first;
  Route_t const oldRoute = found->second;
  std::set<WaypointId_t> const oldSet = gdb_database_routes::ViaWaypoints(oldRoute);
  StartTransaction();
  Route_t stored = route;
  std::set<WaypointId_t> dropped;
  if (oldKey.ReadOnly()) {
    bool copied = false;
    MakeWritableWaypointCopies(stored, copied);
  } else {
    std::set<WaypointId_t> const newSet = gdb_database_routes::ViaWaypoints(route);
    // Old waypoints that the new route no longer uses: from A, B, C to A, C leaves B. They are
    // candidates for deletion at the end.
    for (WaypointId_t const& waypoint : oldSet) {
      if (newSet.count(waypoint) == 0) dropped.insert(waypoint);
    }
  }
  TableChanges(tables::routes);
  if (!oldKey.ReadOnly()) {
    // The entry is removed by hand instead of through RouteErase, which would check route 0 while
    // the route is absent and clear a record that is still valid when the name does not change.
    for (auto via = oldRoute.via_begin(); via != oldRoute.via_end(); ++via) {
      auto range = t.waypointToRoute.equal_range(via->via.WaypointId());
      for (auto it = range.first; it != range.second; ++it) {
        if (it->second.Name().Equals(oldKey.Name())) {
          t.waypointToRoute.erase(it);
          break;
        }
      }
    }
    t.routes.erase(oldKey);
  } else {
    // The read-only route keeps its name, so the new one needs a name of its own.
    rte_unique_key(key);
    key.ReadOnly(false);
  }
  rte_iterator result = automatic ? RouteInsert(key, stored) : RouteInsertNoAutoname(key, stored);
  ValidateRoute0();
  if (!oldKey.Name().Equals(key.Name())) {
    if (oldKey.ReadOnly()) {
      Record(RteInsert_t(*this, key));
    } else {
      Record(RteChangeKey_t(*this, oldKey, key));
    }
    t.broadcaster.rte_change_key(oldKey, key);
  }
  // A read-only route stayed and its change was added as a new route: undoing that insert
  // undoes the whole change. An update action would put the old via points, read-only
  // waypoints, back into the new route and so make fresh copies of them on undo.
  if (!oldKey.ReadOnly()) Record(RteUpdate_t(*this, key, oldRoute));
  // Observers get the stored entry, whose via points may differ from those passed in.
  t.broadcaster.rte_update((*result).first, (*result).second);
  // Deletion waits until the new route is in the table, so that rte_find sees the current use. A
  // waypoint survives if another route needs it or its type is outside the map range.
  for (WaypointId_t const& waypoint : dropped) {
    auto stillThere = t.waypoints.find(waypoint);
    if (stillThere != t.waypoints.end() && gdb_database_routes::IsMapType(stillThere->first) &&
        rte_find(waypoint).empty())
      wpt_erase(waypoint);
  }
  return result;
}

// Tests go from cheap to costly: filter, box of the whole leg, then the box of each pair of
// neighbouring points. A match means that boxes overlap: a segment from (0,0) to (10,10) matches a
// query box from (8,1) to (9,2).
std::set<RouteId_t> Database_t::rte_find(geo::Box_t const& box, FilterIntf_t const& filter) const {
  using gdb_database_routes::PairBox;
  return KeysInBox(mTables->routes, box, [&](RouteId_t const& key, Route_t const& route) {
    if (!filter.HasRoute(key)) return false;
    for (auto point = route.begin(); point != route.end(); ++point) {
      Path_t const& leg = (*point).Path();
      if (!leg.BoundingBox().Overlaps(box)) continue;
      geo::Polyline_t const& line = leg.Polyline();
      // Starts at 1 because each step looks back one point; a line of fewer than two points has no
      // segment and cannot match.
      for (std::size_t i = 1; i < line.size(); ++i) {
        if (PairBox(line[i - 1], line[i]).Overlaps(box)) return true;
      }
    }
    return false;
  });
}

std::set<RouteId_t> Database_t::rte_find(geo::Circle_t const& circle, FilterIntf_t const& filter) const {
  using namespace gdb_database_routes;
  // The box around the circle serves as a coarse filter; only segments whose own box overlaps it
  // are projected.
  geo::Box_t const query = CircleQueryBox(circle);
  double const radius = circle.Radius.Value() * gcMetersPerSemicircle;
  return KeysInBox(mTables->routes, query, [&](RouteId_t const& key, Route_t const& route) {
    if (!filter.HasRoute(key)) return false;
    for (auto point = route.begin(); point != route.end(); ++point) {
      Path_t const& leg = (*point).Path();
      if (!leg.BoundingBox().Overlaps(query)) continue;
      geo::Polyline_t const& line = leg.Polyline();
      for (std::size_t i = 1; i < line.size(); ++i) {
        if (!PairBox(line[i - 1], line[i]).Overlaps(query)) continue;
        double cross = 0.0;
        geo::Position_t foot;
        geo::Line_t::Relation_t relation = geo::Line_t::Before;
        geo::Line_t(line[i - 1], line[i]).Project(circle.Center, cross, foot, relation);
        // The sign of cross is dropped so that both sides of the line count alike.
        if (relation == geo::Line_t::On && std::abs(cross) <= radius) return true;
      }
    }
    return false;
  });
}

// There is at most one route-0 record, and it must name a stored route. The returned pointer
// refers to the table's own record, so it is not to be used after the record is erased or cleared.
Route0_t const* Database_t::rt0_insert(Route0_t const& record) {
  DatabaseTables_t& t = *mTables;
  if (!t.route0.empty()) throw KeyExists_t(t.route0.front().RouteId(), gcDatabaseSource, 1250);
  if (t.routes.count(record.RouteId()) == 0)
    throw KeyNotFound_t(L"Route: " + record.RouteId().Name().Str(), gcDatabaseSource, 1255);
  StartTransaction();
  TableChanges(tables::route0);
  Record(Rt0Insert_t(*this));
  t.route0.push_back(record);
  t.broadcaster.rt0_insert(t.route0.front());
  return &t.route0.front();
}

Route0_t const* Database_t::rt0_update(Route0_t const& record) {
  DatabaseTables_t& t = *mTables;
  if (t.route0.empty()) throw KeyNotFound_t(L"Route: " + record.RouteId().Name().Str(), gcDatabaseSource, 1283);
  StartTransaction();
  TableChanges(tables::route0);
  // The undo action takes the old record, so it has to be made before the assignment overwrites
  // it.
  Record(Rt0Update_t(*this, t.route0.front()));
  t.route0.front() = record;
  t.broadcaster.rt0_update(t.route0.front());
  return &t.route0.front();
}

// Without a record this does nothing, not even start a transaction. Otherwise the old record is
// handed to the undo action before it is cleared.
void Database_t::rt0_erase() {
  DatabaseTables_t& t = *mTables;
  if (t.route0.empty()) return;
  StartTransaction();
  TableChanges(tables::route0);
  Record(Rt0Erase_t(*this, t.route0.front()));
  t.route0.clear();
  t.broadcaster.rt0_erase();
}

// Used by ValidateRoute0 when the route has gone. It announces a clear instead of an erase and
// records no undo action.
void Database_t::rt0_clear() {
  DatabaseTables_t& t = *mTables;
  if (t.route0.empty()) return;
  StartTransaction();
  TableChanges(tables::route0);
  t.route0.clear();
  t.broadcaster.rt0_clear();
}

}  // namespace gdb
