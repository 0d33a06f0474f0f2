// The geocache visits, vehicles, map records and volume of the geodata database.
#include "BASE_Exception.h"
#include "GDB_DatabaseActions.h"
#include "GDB_DatabaseExceptions.h"
#include "GDB_DatabaseTables.h"

namespace gdb {

// ---- Geocache visits ------------------------------------------------------------------------

GeocacheVisits_t::const_iterator Database_t::visit_insert(std::int64_t const& key, GeocacheVisit_t const& visit) {
  DatabaseTables_t& t = *mTables;
  // The key is checked before the transaction starts, so a duplicate throws without leaving a
  // trace.
  if (t.visits.count(key) != 0) throw KeyExists_t(key, gcDatabaseSource, 3682);
  StartTransaction();
  TableChanges(tables::geocache_visits);
  Record(GeocacheVisitInsert_t(*this, key));
  auto inserted = t.visits.insert({key, visit}).first;
  t.broadcaster.visit_insert(key, visit);
  return inserted;
}

GeocacheVisits_t::const_iterator Database_t::visit_update(std::int64_t const& key, GeocacheVisit_t const& visit) {
  DatabaseTables_t& t = *mTables;
  auto found = t.visits.find(key);
  if (found == t.visits.end()) throw KeyNotFound_t(L"VititId " + std::to_wstring(key), gcDatabaseSource, 3715);
  StartTransaction();
  TableChanges(tables::geocache_visits);
  // Recorded before the assignment, while the entry still holds the old visit.
  Record(GeocacheVisitUpdate_t(*this, key, found->second));
  found->second = visit;
  t.broadcaster.visit_update(key, found->second);
  return found;
}

std::size_t Database_t::visit_erase(std::int64_t const& key) {
  DatabaseTables_t& t = *mTables;
  auto found = t.visits.find(key);
  if (found == t.visits.end()) return 0;
  // A copy is needed because the erase destroys the entry, while the notice and the recorded
  // action still use the visit.
  GeocacheVisit_t const visit = found->second;
  StartTransaction();
  TableChanges(tables::geocache_visits);
  t.visits.erase(found);
  NotifyThenRecord([&] { t.broadcaster.visit_erase(key, visit); },
                   [&] { Record(GeocacheVisitErase_t(*this, key, visit)); });
  return 1;
}

// ---- Vehicles -------------------------------------------------------------------------------

Vehicles_t::const_iterator Database_t::DefaultVehicle() const {
  // The first vehicle marked as default wins. If none is marked, the first in key order stands in,
  // and an empty table gives end(), which callers must check for.
  Vehicles_t const& vehicles = mTables->vehicles;
  for (auto it = vehicles.begin(); it != vehicles.end(); ++it) {
    if (it->second->IsDefault()) return it;
  }
  return vehicles.begin();
}

void Database_t::GloballyUniqueVehicleKey(std::int64_t& key, DatabaseList_t const& databases) {
  if (databases.empty()) base::except::Assert_t(gcDatabaseSource, 7643);
  // Each step up starts the search over, since the new number may be taken in a database already
  // passed. With 5 and 7 in the first and 6 in the second, key 5 moves to 6, 7 and then 8.
  for (bool restart = true; restart;) {
    restart = false;
    for (Database_t const* database : databases) {
      if (database->mTables->vehicles.count(key) != 0) {
        ++key;
        restart = true;
        break;
      }
    }
  }
}

// Runs the same search over this database alone; the key is changed in place and not reserved.
void Database_t::vehicle_unique_key(std::int64_t& key) const { GloballyUniqueVehicleKey(key, {this}); }

void Database_t::UpdateInvalidVehicleIdsInRoutes(std::int64_t vehicle) {
  DatabaseTables_t const& t = *mTables;
  // The route keys are collected first because the updates below change the route table.
  std::vector<RouteId_t> planned;
  for (auto const& entry : t.routes) {
    glo::Optional_t<long long> const& id = entry.second.VehicleId();
    if (id.IsKnown() && id.Value() == vehicle) planned.push_back(entry.first);
  }
  if (planned.empty()) return;
  glo::Optional_t<long long> replacement;
  auto chosen = DefaultVehicle();
  // If the default is the very vehicle to be replaced and there are others, the first other one is
  // taken: with 3 and 8 in the table and 3 invalid, the choice falls on 8.
  if (chosen != t.vehicles.end() && chosen->first == vehicle && t.vehicles.size() >= 2) {
    chosen = t.vehicles.begin();
    if (chosen->first == vehicle) ++chosen;
  }
  // With no vehicles left the replacement stays unknown, and the routes end up without a vehicle.
  if (chosen != t.vehicles.end()) replacement.Value(chosen->first);
  for (RouteId_t const& key : planned) {
    auto found = t.routes.find(key);
    if (found == t.routes.end()) continue;
    Route_t copy = found->second;
    copy.VehicleId(replacement);
    RouteId_t stored = found->first;
    rte_update_helper(stored, copy, false);
  }
}

Vehicles_t::const_iterator Database_t::vehicle_insert(std::int64_t const& key,
                                                      glo::SmartPtr_t<VehicleIntf_t> const& vehicle) {
  DatabaseTables_t& t = *mTables;
  if (t.vehicles.count(key) != 0) throw KeyExists_t(key, gcDatabaseSource, 3922);
  StartTransaction();
  TableChanges(tables::vehicles);
  Record(VehicleInsert_t(*this, key));
  // The table gets its own clone, so later changes to the caller's vehicle do not reach it.
  auto inserted = t.vehicles.insert({key, vehicle->Clone()}).first;
  t.broadcaster.vehicle_insert(key, *vehicle);
  return inserted;
}

Vehicles_t::const_iterator Database_t::vehicle_update(std::int64_t const& key,
                                                      glo::SmartPtr_t<VehicleIntf_t> const& vehicle) {
  DatabaseTables_t& t = *mTables;
  auto found = t.vehicles.find(key);
  if (found == t.vehicles.end()) throw KeyNotFound_t(L"VehicleId " + std::to_wstring(key), gcDatabaseSource, 3955);
  StartTransaction();
  TableChanges(tables::vehicles);
  // The old vehicle is cloned into the action before the entry is replaced.
  Record(VehicleUpdate_t(*this, key, found->second->Clone()));
  found->second = vehicle->Clone();
  t.broadcaster.vehicle_update(key, *found->second);
  return found;
}

std::size_t Database_t::vehicle_erase(std::int64_t const& key) {
  DatabaseTables_t& t = *mTables;
  auto found = t.vehicles.find(key);
  if (found == t.vehicles.end()) return 0;
  // Holds on to the vehicle past the erase, because the recorded action clones it afterwards.
  glo::SmartPtr_t<VehicleIntf_t> const vehicle = found->second;
  StartTransaction();
  TableChanges(tables::vehicles);
  t.vehicles.erase(found);
  NotifyThenRecord([&] { t.broadcaster.vehicle_erase(key); },
                   [&] { Record(VehicleErase_t(*this, key, vehicle->Clone())); });
  return 1;
}

void Database_t::vehicle_clear() {
  DatabaseTables_t& t = *mTables;
  // An empty table starts no transaction and sends no notice; otherwise one notice covers the
  // whole table.
  if (t.vehicles.empty()) return;
  StartTransaction();
  TableChanges(tables::vehicles);
  t.vehicles.clear();
  t.broadcaster.vehicle_clear();
}

// ---- Map records and volume -----------------------------------------------------------------

std::set<Map_t>::const_iterator Database_t::map_insert(Map_t const& map) {
  DatabaseTables_t& t = *mTables;
  if (t.maps.count(map) != 0) throw KeyExists_t(map, gcDatabaseSource, 4347);
  StartTransaction();
  TableChanges(tables::maps);
  Record(MapInsert_t(*this, map));
  auto inserted = t.maps.insert(map);
  if (!inserted.second) base::except::Assert_t(gcDatabaseSource, 4359);
  // The volume's automatic label is built from the map records, so it is refreshed after the table
  // has changed. A copy is passed because vol_update overwrites the front entry.
  vol_update(Volume_t(t.volumes.front()));
  t.broadcaster.map_insert(map);
  return inserted.first;
}

// Erases the record and refreshes the volume; telling listeners and recording the action are left
// to map_erase.
std::size_t Database_t::PerformMapErase(Map_t const& map) {
  DatabaseTables_t& t = *mTables;
  StartTransaction();
  TableChanges(tables::maps);
  std::size_t const erased = t.maps.erase(map);
  vol_update(Volume_t(t.volumes.front()));
  return erased;
}

std::size_t Database_t::map_erase(Map_t const& map) {
  auto found = mTables->maps.find(map);
  if (found == mTables->maps.end()) return 0;
  // The copy outlives the erased entry, which the notice and the action still need.
  Map_t const copy = *found;
  std::size_t const erased = PerformMapErase(copy);
  if (erased != 0) {
    NotifyThenRecord([&] { mTables->broadcaster.map_erase(copy); }, [&] { Record(MapErase_t(*this, copy)); });
  }
  return erased;
}

void Database_t::map_clear() {
  DatabaseTables_t& t = *mTables;
  if (t.maps.empty()) return;
  StartTransaction();
  TableChanges(tables::maps);
  t.maps.clear();
  vol_update(Volume_t(t.volumes.front()));
  t.broadcaster.map_clear();
}

std::map<std::uint32_t, std::size_t> Database_t::map_counts() const {
  std::map<std::uint32_t, std::size_t> counts;
  // A product seen for the first time starts at zero: records of products 1, 1 and 4 give 1 → 2
  // and 4 → 1.
  for (Map_t const& map : mTables->maps) ++counts[map.ProductId()];
  return counts;
}

Volume_t const& Database_t::vol_update(Volume_t const& volume) {
  DatabaseTables_t& t = *mTables;
  // Must be a copy, since the next lines overwrite the entry it is compared with.
  Volume_t const previous = t.volumes.front();
  Volume_t& current = t.volumes.front();
  current = volume;
  current.AutoLabel(t.maps);
  // Compared after labelling, so a call that ends in the same volume starts no transaction and
  // sends no notice.
  if (!(current == previous)) {
    StartTransaction();
    TableChanges(tables::volumes);
    Record(VolUpdate_t(*this, previous));
    t.broadcaster.vol_update(current);
  }
  return current;
}

void Database_t::vol_clear() {
  DatabaseTables_t& t = *mTables;
  Volume_t const previous = t.volumes.front();
  Volume_t& current = t.volumes.front();
  // The entry is reset and not removed, because the other methods rely on there being a front
  // entry.
  current = Volume_t();
  // Automatic labelling is switched on before the label is built from the maps still in the table.
  current.SetAutoLabel(true);
  current.AutoLabel(t.maps);
  if (!(current == previous)) {
    StartTransaction();
    TableChanges(tables::volumes);
    t.broadcaster.vol_clear();
  }
}

}  // namespace gdb
