// Geocache visit lookups, the symbol that follows a geocache's visits, and the queries
// over the whole geodata database.
#include "BASE_Exception.h"
#include "GDB_DatabaseTables.h"
#include "GEO_Box.h"

namespace gdb {

namespace gdb_database_visits {

constexpr Symbol_t gcGeocacheSymbol = Symbol_t(117);
constexpr Symbol_t gcGeocacheFoundSymbol = Symbol_t(118);

// Two visits belong to one geocache when their codes are exactly equal.
bool SameGeocache(GeocacheVisit_t const& a, GeocacheVisit_t const& b) { return a.CacheCode() == b.CacheCode(); }

}  // namespace gdb_database_visits

// Raises the key until no listed database uses it. Each step starts again from the first database,
// as the raised key may be taken in one already passed: with 5 and 7 in A and 6 in B, 5 becomes 6,
// 7 and finally 8. The key is not reserved.
void Database_t::GloballyUniqueGeocacheVisitKey(std::int64_t& key, DatabaseList_t const& databases) {
  if (databases.empty()) base::except::Assert_t(gcDatabaseSource, 3760);
  for (bool restart = true; restart;) {
    restart = false;
    for (Database_t const* database : databases) {
      if (database->mTables->visits.count(key) != 0) {
        ++key;
        restart = true;
        break;
      }
    }
  }
}

void Database_t::visit_unique_key(std::int64_t& key) const { GloballyUniqueGeocacheVisitKey(key, {this}); }

// An equal time counts as newer, so a visit that is already stored yields true for itself.
bool Database_t::newer_visit_of_same_type_exists(GeocacheVisit_t const& visit) const {
  for (auto const& entry : mTables->visits) {
    GeocacheVisit_t const& stored = entry.second;
    if (gdb_database_visits::SameGeocache(stored, visit) && stored.VisitType() == visit.VisitType() &&
        !(stored.Time() < visit.Time()))
      return true;
  }
  return false;
}

// Returns the first stored visit, in table order, that is strictly older than the given one, which
// need not be the oldest. Equal times are no reason for an update.
GeocacheVisits_t::const_iterator Database_t::visit_needs_update(GeocacheVisit_t const& visit) const {
  GeocacheVisits_t const& visits = mTables->visits;
  for (auto it = visits.begin(); it != visits.end(); ++it) {
    if (gdb_database_visits::SameGeocache(it->second, visit) && it->second.VisitType() == visit.VisitType() &&
        it->second.Time() < visit.Time())
      return it;
  }
  return visits.end();
}

// Notes are left out, so a geocache with nothing but notes gives the end position. Of two visits
// with the same time, the one earlier in the table wins.
GeocacheVisits_t::const_iterator Database_t::visit_find_latest_for_geocache(std::wstring const& geocacheName) const {
  GeocacheVisits_t const& visits = mTables->visits;
  auto latest = visits.end();
  for (auto it = visits.begin(); it != visits.end(); ++it) {
    if (it->second.CacheCode() != geocacheName || it->second.VisitType() == GeocacheVisit_t::Note)
      continue;
    if (latest == visits.end() || latest->second.Time() < it->second.Time()) latest = it;
  }
  return latest;
}

// The waypoint's name serves as the geocache code.
GeocacheVisits_t::const_iterator Database_t::visit_find_latest_for_geocache(WaypointId_t const& waypoint) const {
  return visit_find_latest_for_geocache(waypoint.Name().Str());
}

// Times are not compared: the last match in table order is returned, even if an earlier entry has
// a later time.
GeocacheVisits_t::const_iterator Database_t::visit_find_for_status(WaypointId_t const& waypoint,
                                                                   std::int32_t type) const {
  GeocacheVisits_t const& visits = mTables->visits;
  std::wstring const name = waypoint.Name().Str();
  auto found = visits.end();
  for (auto it = visits.begin(); it != visits.end(); ++it) {
    if (it->second.CacheCode() == name && it->second.VisitType() == type) found = it;
  }
  return found;
}

// Found visits turn the plain symbol into the found one, and visits of another type turn it back.
// Waypoints with any other symbol stay as they are. True means that the waypoint was changed;
// false covers a missing waypoint too.
bool Database_t::update_geocache_symbol(GeocacheVisit_t const& visit) {
  using namespace gdb_database_visits;
  auto found = mTables->waypoints.find(WaypointId_t(Name_t(visit.CacheCode())));
  if (found == mTables->waypoints.end()) return false;
  WaypointId_t const key = found->first;
  // The change is made on a copy and goes in through wpt_update, not by writing to the table
  // directly.
  Waypoint_t copy = found->second;
  bool const find = visit.VisitType() == GeocacheVisit_t::Found;
  if (copy.Symbol() == gcGeocacheFoundSymbol && !find) {
    copy.Symbol(gcGeocacheSymbol);
  } else if (copy.Symbol() == gcGeocacheSymbol && find) {
    copy.Symbol(gcGeocacheFoundSymbol);
  } else {
    return false;
  }
  copy.UpdateTimeStamp();
  wpt_update(key, copy, true);
  return true;
}

// ---- Whole-database queries -------------------------------------------------------------------

geo::Box_t Database_t::Extents() const {
  DatabaseTables_t const& t = *mTables;
  geo::Box_t box;
  for (auto const& entry : t.routes) box = box.Union(entry.second.BoundingBox());
  for (auto const& entry : t.tracks) {
    // Statistics can be stale, and the bounds are read from them, so they are recalculated first
    // even in this constant method.
    if (!entry.second.StatsValid()) entry.second.RecalcStats();
    box = box.Union(entry.second.Bounds());
  }
  for (auto const& entry : t.waypoints) {
    geo::Position_t const& at = entry.second.Position();
    // A waypoint adds just its position; a proximity radius does not widen the result.
    box = box.Union(geo::Box_t(at, at));
  }
  for (auto const& entry : t.kmlOverlays) box = box.Union(entry.second.Box());
  for (auto const& entry : t.jnxOverlays) box = box.Union(entry.second.BoundingBox());
  return box;
}

// Waypoints of other types do not count, so this can be true while the table has entries.
bool Database_t::wpt_UserEmpty() const {
  for (auto const& entry : mTables->waypoints) {
    if (entry.first.Type().IsUser()) return false;
  }
  return true;
}

// True when no waypoint has a known proximity, however many waypoints there are.
bool Database_t::prx_empty() const {
  for (auto const& entry : mTables->waypoints) {
    if (entry.second.Proximity().IsKnown()) return false;
  }
  return true;
}

}  // namespace gdb
