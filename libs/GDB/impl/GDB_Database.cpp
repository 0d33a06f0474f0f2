// The geodata database: construction, copying, the transaction bracket, the clears,
// lookups, key generation, read-only marks and automatic route names.
#include <cstdio>
#include <stdexcept>

#include "BASE_Exception.h"
#include "GDB_DatabaseActions.h"
#include "GDB_DatabaseExceptions.h"
#include "GDB_DatabaseTables.h"
#include "GDB_NumberedKeys.h"
#include "GDB_GeocacheData.h"
#include "GDB_Transaction.h"
#include "JNL_Journal.h"
#include "WIN_ResourceString.h"

namespace gdb {

bool WaypointTypeLess_t::operator()(WaypointType_t const& a, WaypointType_t const& b) const { return a.LessThan(b); }

DatabaseTables_t::DatabaseTables_t(DatabaseTables_t const& other)
    : waypoints(other.waypoints),
      routes(other.routes),
      tracks(other.tracks),
      kmlOverlays(other.kmlOverlays),
      jnxOverlays(other.jnxOverlays),
      groundOverlays(other.groundOverlays),
      jnxTiles(other.jnxTiles),
      visits(other.visits),
      vehicles(other.vehicles),
      route0(other.route0),
      maps(other.maps),
      volumes(other.volumes),
      extensions(other.extensions),
      waypointToRoute(other.waypointToRoute),
      groundOverlayToOverlay(other.groundOverlayToOverlay),
      tileToOverlay(other.tileToOverlay),
      sideFileNames(other.sideFileNames),
      databaseName(other.databaseName),
      waypointNameLength(other.waypointNameLength),
      stackedWaypointTypes(other.stackedWaypointTypes) {
  route0.reserve(1);
}

Database_t::Database_t(Name_t const& name, unsigned int waypointNameLength)
    : mTables(std::make_unique<DatabaseTables_t>(name, waypointNameLength)) {
  if (waypointNameLength < 3) base::except::Assert_t(gcDatabaseSource, 190);
  mTables->route0.reserve(1);
  Volume_t volume;
  volume.SetAutoLabel(true);
  mTables->volumes.push_back(volume);
  mTables->stackedWaypointTypes.insert(WaypointType_t(WaypointType_t::Type_t(14)));
  mTables->stackedWaypointTypes.insert(WaypointType_t(WaypointType_t::Type_t(16)));
}

Database_t::Database_t(Database_t const& other)
    : journal::Database_t(other),
      glo::RefCounter_t(other),
      RecordingDatabaseIntf_t(other),
      mTables(std::make_unique<DatabaseTables_t>(*other.mTables)) {}

Database_t::~Database_t() = default;

// ---- Transactions ---------------------------------------------------------------------------

Broadcaster_t& Database_t::Broadcaster() const { return mTables->broadcaster; }

void Database_t::StartTransaction() { gdb::StartTransaction(mTables->broadcaster, RecordJournal(), *this); }

void Database_t::transaction_complete() {
  CompleteTransaction(mTables->broadcaster, RecordJournal(), mTables->changedTables);
}

void Database_t::TableChanges(tables table) { gdb::TableChanges(mTables->changedTables, table); }

TableChanges_t const& Database_t::ChangedTables() const { return mTables->changedTables; }

void Database_t::Record(journal::Action_t const& action) {
  if (journal::Journal_t* journal = RecordJournal()) journal->push(action);
}

// ---- Clearing -------------------------------------------------------------------------------

void Database_t::clear() {
  ClearRoutesAndWaypoints();
  trk_clear();
  rt0_clear();
  map_clear();
  vol_clear();
  kovl_clear();
  jovl_clear();
  visit_clear();
  stk_clear();
  if (journal::Journal_t* journal = RecordJournal()) journal->clear();
}

void Database_t::ClearRoutesAndWaypoints() {
  DatabaseTables_t& t = *mTables;
  t.nextWaypointNumber = 1;
  if (t.waypoints.empty()) return;
  if (!t.routes.empty()) rte_clear();
  StartTransaction();
  TableChanges(tables::waypoints);
  t.waypoints.clear();
  t.sideFileNames.ClearWaypoints();
  t.waypointToRoute.clear();
  t.broadcaster.wpt_clear();
}

void Database_t::trk_clear() {
  DatabaseTables_t& t = *mTables;
  t.nextTrackNumber = 1;
  if (t.tracks.empty()) return;
  StartTransaction();
  TableChanges(tables::tracks);
  t.tracks.clear();
  t.sideFileNames.ClearTracks();
  t.broadcaster.trk_clear();
}

void Database_t::kovl_clear() {
  DatabaseTables_t& t = *mTables;
  t.nextKmlOverlayNumber = 1;
  if (t.kmlOverlays.empty()) return;
  StartTransaction();
  TableChanges(tables::kml_overlays);
  TableChanges(tables::kml_ground_overlays);
  t.kmlOverlays.clear();
  t.groundOverlays.clear();
  t.groundOverlayToOverlay.clear();
  t.broadcaster.govl_clear();
  t.broadcaster.kovl_clear();
}

void Database_t::jovl_clear() {
  DatabaseTables_t& t = *mTables;
  t.nextJnxOverlayNumber = 1;
  if (t.jnxOverlays.empty()) return;
  StartTransaction();
  TableChanges(tables::jnx_overlays);
  TableChanges(tables::jnx_tiles);
  t.jnxOverlays.clear();
  t.jnxTiles.clear();
  t.tileToOverlay.clear();
  t.broadcaster.jovl_clear();
}

void Database_t::visit_clear() {
  DatabaseTables_t& t = *mTables;
  if (t.visits.empty()) return;
  StartTransaction();
  TableChanges(tables::geocache_visits);
  t.visits.clear();
  t.broadcaster.visit_clear();
}

void Database_t::stk_clear() {
  DatabaseTables_t& t = *mTables;
  // The stack marks do not enter the waypoints' index boxes, so they change in place.
  for (auto const& entry : t.waypoints) const_cast<Waypoint_t&>(entry.second).ClearStackInfo();
  t.stacks.clear();
  t.builtStackDistance.MakeUnknown();
}

void Database_t::fast_clear() {
  DatabaseTables_t& t = *mTables;
  t.waypoints.clear();
  t.routes.clear();
  t.tracks.clear();
  t.kmlOverlays.clear();
  t.jnxOverlays.clear();
  t.groundOverlays.clear();
  t.jnxTiles.clear();
  t.route0.clear();
  t.maps.clear();
  vol_clear();
  t.visits.clear();
  t.waypointToRoute.clear();
  t.waypointToStack.clear();
  t.groundOverlayToOverlay.clear();
  t.tileToOverlay.clear();
  t.stacks.clear();
  t.builtStackDistance.MakeUnknown();
  t.sideFileNames.ClearTracks();
  t.sideFileNames.ClearWaypoints();
  if (journal::Journal_t* journal = RecordJournal()) journal->clear();
}

void Database_t::Cleanup() {
  if (RecordJournal() == nullptr) return;
  DatabaseTables_t& t = *mTables;
  for (auto const& entry : t.jnxOverlays) entry.second.CleanupJnxFile();
  for (auto const& entry : t.kmlOverlays) entry.second.CleanupFilesOnDisk();
  for (auto const& entry : t.waypoints) {
    Waypoint_t waypoint(entry.second);
    waypoint.CleanupFilesOnDisk();
  }
}

// ---- Lookup ---------------------------------------------------------------------------------

wpt_iterator Database_t::wpt_begin() const { return MakeIterator<wpt_iterator, WaypointTable_t>(mTables->waypoints.begin()); }
wpt_iterator Database_t::wpt_end() const { return MakeIterator<wpt_iterator, WaypointTable_t>(mTables->waypoints.end()); }
rte_iterator Database_t::rte_begin() const { return MakeIterator<rte_iterator, RouteTable_t>(mTables->routes.begin()); }
rte_iterator Database_t::rte_end() const { return MakeIterator<rte_iterator, RouteTable_t>(mTables->routes.end()); }
trk_iterator Database_t::trk_begin() const { return MakeIterator<trk_iterator, TrackTable_t>(mTables->tracks.begin()); }
trk_iterator Database_t::trk_end() const { return MakeIterator<trk_iterator, TrackTable_t>(mTables->tracks.end()); }
kovl_iterator Database_t::kovl_begin() const {
  return MakeIterator<kovl_iterator, KmlOverlayTable_t>(mTables->kmlOverlays.begin());
}
kovl_iterator Database_t::kovl_end() const {
  return MakeIterator<kovl_iterator, KmlOverlayTable_t>(mTables->kmlOverlays.end());
}
jovl_iterator Database_t::jovl_begin() const {
  return MakeIterator<jovl_iterator, JnxOverlayTable_t>(mTables->jnxOverlays.begin());
}
jovl_iterator Database_t::jovl_end() const {
  return MakeIterator<jovl_iterator, JnxOverlayTable_t>(mTables->jnxOverlays.end());
}
wpt_iterator Database_t::wpt_find(WaypointId_t const& key) const {
  return MakeIterator<wpt_iterator, WaypointTable_t>(mTables->waypoints.find(key));
}
rte_iterator Database_t::rte_find(RouteId_t const& key) const {
  return MakeIterator<rte_iterator, RouteTable_t>(mTables->routes.find(key));
}
trk_iterator Database_t::trk_find(TrackId_t const& key) const {
  return MakeIterator<trk_iterator, TrackTable_t>(mTables->tracks.find(key));
}
kovl_iterator Database_t::kovl_find(KmlOverlayDataId_t const& key) const {
  return MakeIterator<kovl_iterator, KmlOverlayTable_t>(mTables->kmlOverlays.find(key));
}
jovl_iterator Database_t::jovl_find(JnxOverlayDataId_t const& key) const {
  return MakeIterator<jovl_iterator, JnxOverlayTable_t>(mTables->jnxOverlays.find(key));
}

std::set<KmlOverlayDataId_t> Database_t::kovl_find(KmlGroundOverlayId_t const& key) const {
  std::set<KmlOverlayDataId_t> owners;
  auto range = mTables->groundOverlayToOverlay.equal_range(key);
  for (auto it = range.first; it != range.second; ++it) owners.insert(it->second);
  return owners;
}

std::set<JnxOverlayDataId_t> Database_t::jovl_find(JnxTileId_t const& key) const {
  std::set<JnxOverlayDataId_t> owners;
  auto range = mTables->tileToOverlay.equal_range(key);
  for (auto it = range.first; it != range.second; ++it) owners.insert(it->second);
  return owners;
}

std::set<RouteId_t> Database_t::rte_find(WaypointId_t const& waypoint) const {
  std::set<RouteId_t> routes;
  auto range = mTables->waypointToRoute.equal_range(waypoint);
  for (auto it = range.first; it != range.second; ++it) routes.insert(it->second);
  return routes;
}

bool Database_t::empty() const {
  DatabaseTables_t const& t = *mTables;
  return t.maps.empty() && t.routes.empty() && t.waypoints.empty() && t.tracks.empty() && t.kmlOverlays.empty() &&
         t.jnxOverlays.empty();
}

GeocacheVisits_t const& Database_t::Visits() const { return mTables->visits; }
Vehicles_t const& Database_t::Vehicles() const { return mTables->vehicles; }
std::set<Map_t> const& Database_t::Maps() const { return mTables->maps; }
Volume_t const& Database_t::Volume() const { return mTables->volumes.front(); }
Route0_t const* Database_t::Route0() const { return mTables->route0.empty() ? nullptr : &mTables->route0.front(); }
Extensions_t const& Database_t::Extensions() const { return mTables->extensions; }
Extensions_t& Database_t::Extensions() { return mTables->extensions; }
Name_t const& Database_t::DatabaseName() const { return mTables->databaseName; }
unsigned int Database_t::WaypointNameLength() const { return mTables->waypointNameLength; }
WaypointTypes_t const& Database_t::StackedWaypointTypes() const { return mTables->stackedWaypointTypes; }

void Database_t::GovlsFromKovl(KmlOverlayData_t const& overlay, GroundOverlays_t& groundOverlays) const {
  for (KmlGroundOverlayId_t const& key : overlay.GroundOverlays()) {
    auto found = mTables->groundOverlays.find(key);
    if (found == mTables->groundOverlays.end()) throw KeyNotFound_t(key.String(), gcDatabaseSource, 6789);
    groundOverlays.insert(*found);
  }
}

void Database_t::JdtsFromJovl(JnxOverlayData_t const& overlay, JnxTiles_t& tiles) const {
  for (JnxTileId_t const& key : overlay.TileKeys()) {
    auto found = mTables->jnxTiles.find(key);
    if (found == mTables->jnxTiles.end()) throw KeyNotFound_t(key.String(), gcDatabaseSource, 6813);
    tiles.insert(*found);
  }
}

KmlGroundOverlay_t const* Database_t::govl_find(KmlGroundOverlayId_t const& key) const {
  auto found = mTables->groundOverlays.find(key);
  return found == mTables->groundOverlays.end() ? nullptr : &found->second;
}

// ---- Keys -----------------------------------------------------------------------------------

namespace gdb_database {

// Scans the databases in order and restarts after every hit with the next numbered
// candidate; the first candidate no database holds wins.
template <class Key, class Holds, class Numbered>
Key FirstFree(Key const& key, Database_t::DatabaseList_t const& databases, Holds holds, Numbered numbered) {
  Key candidate = key;
  unsigned n = 1;
  for (bool restart = true; restart;) {
    restart = false;
    for (Database_t const* database : databases) {
      if (holds(*database, candidate)) {
        candidate = numbered(key, n++);
        restart = true;
        break;
      }
    }
  }
  return candidate;
}

}  // namespace gdb_database

void Database_t::rte_new_key(RouteId_t& key) const {
  do {
    key.Name(Name_t(std::to_wstring(mTables->nextRouteNumber)));
    key.AutoNamed(false);
    ++mTables->nextRouteNumber;
  } while (mTables->routes.count(key) != 0);
}

void Database_t::GloballyUniqueRteKey(RouteId_t& key, DatabaseList_t const& databases) {
  if (databases.empty()) base::except::Assert_t(gcDatabaseSource, 1470);
  if (key.Name().Str().empty() && !key.AutoNamed()) databases.front()->rte_new_key(key);
  key = gdb_database::FirstFree(
      key, databases, [](Database_t const& db, RouteId_t const& k) { return db.mTables->routes.count(k) != 0; },
      [](RouteId_t const& k, unsigned n) { return NumberedRteKey(k, static_cast<int>(n)); });
}

void Database_t::rte_unique_key(RouteId_t& key) const { GloballyUniqueRteKey(key, {this}); }

void Database_t::trk_new_key(TrackId_t& key) const {
  do {
    TrackId_t next(Name_t(std::to_wstring(mTables->nextTrackNumber)), key.Type().Type());
    next.Flag(key.Flag());
    key = next;
    ++mTables->nextTrackNumber;
  } while (mTables->tracks.count(key) != 0);
}

void Database_t::GloballyUniqueTrkKey(TrackId_t& key, DatabaseList_t const& databases) {
  if (databases.empty()) base::except::Assert_t(gcDatabaseSource, 2300);
  if (key.Name().Str().empty()) databases.front()->trk_new_key(key);
  key = gdb_database::FirstFree(
      key, databases, [](Database_t const& db, TrackId_t const& k) { return db.mTables->tracks.count(k) != 0; },
      [](TrackId_t const& k, unsigned n) { return NumberedTrkKey(k, static_cast<int>(n)); });
}

void Database_t::trk_unique_key(TrackId_t& key) const { GloballyUniqueTrkKey(key, {this}); }

TrackId_t Database_t::trk_unique_key(std::wstring const& text) const {
  TrackId_t key(Name_t(text), TrackType_t::Type_t(0));
  trk_unique_key(key);
  return key;
}

void Database_t::kovl_new_key(KmlOverlayDataId_t& key) const {
  do {
    key = KmlOverlayDataId_t(Name_t(std::to_wstring(mTables->nextKmlOverlayNumber)));
    ++mTables->nextKmlOverlayNumber;
  } while (mTables->kmlOverlays.count(key) != 0);
}

void Database_t::GloballyUniqueKovlKey(KmlOverlayDataId_t& key, DatabaseList_t const& databases) {
  if (databases.empty()) base::except::Assert_t(gcDatabaseSource, 2560);
  if (key.Name().Str().empty()) databases.front()->kovl_new_key(key);
  key = gdb_database::FirstFree(
      key, databases,
      [](Database_t const& db, KmlOverlayDataId_t const& k) { return db.mTables->kmlOverlays.count(k) != 0; },
      [](KmlOverlayDataId_t const& k, unsigned n) { return NumberedKovlKey(k, static_cast<int>(n)); });
}

void Database_t::kovl_unique_key(KmlOverlayDataId_t& key) const { GloballyUniqueKovlKey(key, {this}); }

void Database_t::jovl_new_key(JnxOverlayDataId_t& key) const {
  do {
    key = JnxOverlayDataId_t(Name_t(std::to_wstring(mTables->nextJnxOverlayNumber)));
    ++mTables->nextJnxOverlayNumber;
  } while (mTables->jnxOverlays.count(key) != 0);
}

void Database_t::GloballyUniqueJovlKey(JnxOverlayDataId_t& key, DatabaseList_t const& databases) {
  if (databases.empty()) base::except::Assert_t(gcDatabaseSource, 3060);
  if (key.Name().Str().empty()) databases.front()->jovl_new_key(key);
  key = gdb_database::FirstFree(
      key, databases,
      [](Database_t const& db, JnxOverlayDataId_t const& k) { return db.mTables->jnxOverlays.count(k) != 0; },
      [](JnxOverlayDataId_t const& k, unsigned n) { return NumberedJovlKey(k, static_cast<int>(n)); });
}

void Database_t::jovl_unique_key(JnxOverlayDataId_t& key) const { GloballyUniqueJovlKey(key, {this}); }

void Database_t::wpt_new_key(WaypointId_t& key) const {
  DatabaseTables_t const& t = *mTables;
  std::wstring stem;
  if (!t.databaseName.Str().empty()) stem = t.databaseName.Str().substr(0, t.waypointNameLength - 3);
  do {
    wchar_t digits[16];
    std::swprintf(digits, 16, L"%03u", static_cast<unsigned>(t.nextWaypointNumber));
    key = WaypointId_t(Name_t(stem + digits), key.Type(), key.Flag());
    ++t.nextWaypointNumber;
  } while (t.waypoints.count(key) != 0);
}

void Database_t::wpt_new_autoroutenode_key(unsigned int length, WaypointId_t& key) const {
  if (length < 3) base::except::Assert_t("../GDB/GDB_Database", 547);
  struct Restore_t {
    unsigned int& length;
    unsigned int const saved;
    ~Restore_t() { length = saved; }
  } const restore{mTables->waypointNameLength, mTables->waypointNameLength};
  mTables->waypointNameLength = length;
  wpt_new_key(key);
}

void Database_t::GloballyUniqueWptKey(WaypointId_t& key, DatabaseList_t const& databases) {
  if (databases.empty()) base::except::Assert_t(gcDatabaseSource, 7398);
  // Every database is checked before the first one is asked for a new name.
  for (Database_t const* database : databases) {
    if (database == nullptr) base::except::Assert_t(gcDatabaseSource, 7414);
  }
  if (key.Name().Str().empty()) databases.front()->wpt_new_key(key);
  unsigned limit = ~0u;
  for (Database_t const* database : databases) limit = std::min(limit, database->mTables->waypointNameLength);
  WaypointId_t const cut(Name_t(key.Name().Str().substr(0, limit)), key.Type(), key.Flag());
  key = gdb_database::FirstFree(
      cut, databases, [](Database_t const& db, WaypointId_t const& k) { return db.mTables->waypoints.count(k) != 0; },
      [limit](WaypointId_t const& k, unsigned n) { return NumberedWptKey(k, static_cast<int>(n), limit); });
}

void Database_t::wpt_unique_key(WaypointId_t& key) const { GloballyUniqueWptKey(key, {this}); }

std::int64_t Database_t::visit_new_key() const {
  return mTables->visits.empty() ? 0 : mTables->visits.rbegin()->first + 1;
}

// ---- Read-only marks and route names ----------------------------------------------------------

namespace gdb_database {

// The read-only mark takes no part in the order of the keys or in the index boxes, so it
// changes in place in the stored keys and route points.
void MarkReadOnly(DatabaseTables_t& t, bool readOnly) {
  for (auto const& entry : t.waypoints) {
    WaypointId_t const& key = entry.first;
    const_cast<WaypointId_t&>(key) = WaypointId_t(key.Name(), key.Type(), readOnly);
  }
  for (auto const& entry : t.tracks) const_cast<TrackId_t&>(entry.first).Flag(readOnly);
  for (auto const& entry : t.routes) {
    const_cast<RouteId_t&>(entry.first).ReadOnly(readOnly);
    Route_t& route = const_cast<Route_t&>(entry.second);
    for (auto via = route.via_begin(); via != route.via_end(); ++via) {
      WaypointId_t const& key = via->via.WaypointId();
      via->via.WaypointId(WaypointId_t(key.Name(), key.Type(), readOnly));
    }
  }
}

}  // namespace gdb_database

void Database_t::SetReadOnly() { gdb_database::MarkReadOnly(*mTables, true); }

void Database_t::ClearReadOnly() { gdb_database::MarkReadOnly(*mTables, false); }

RouteId_t Database_t::MakeAutoName(Route_t const& route, RouteId_t const* present) const {
  return MakeGloballyUniqueAutoName(route, {this}, present);
}

RouteId_t Database_t::MakeGloballyUniqueAutoName(Route_t const& route, DatabaseList_t databases,
                                                 RouteId_t const* present) {
  std::wstring name = win::ResourceString(L"gdb", L"IDS_GDB_390", gcDatabaseSource, 7700);
  if (route.via_begin() != route.via_end()) {
    WaypointId_t const& first = route.via_begin()->via.WaypointId();
    WaypointId_t const& last = std::prev(route.via_end())->via.WaypointId();
    glo::Optional_t<std::wstring> start;
    glo::Optional_t<std::wstring> end;
    constexpr int geocache = 17;
    for (Database_t const* database : databases) {
      WaypointTable_t const& waypoints = database->mTables->waypoints;
      if (first.Type().Type() == geocache) {
        auto found = waypoints.find(first);
        if (found != waypoints.end()) {
          if (!found->second.GeocacheData().IsKnown()) base::except::Assert_t(gcDatabaseSource, 7728);
          start.Value(found->second.GeocacheData().Value().Name());
        }
      }
      if (last.Type().Type() == geocache) {
        auto found = waypoints.find(last);
        if (found != waypoints.end()) {
          if (!found->second.GeocacheData().IsKnown()) base::except::Assert_t(gcDatabaseSource, 7739);
          end.Value(found->second.GeocacheData().Value().Name());
        }
      }
      if (start.IsKnown() && end.IsKnown()) break;
    }
    if (!start.IsKnown()) start.Value(first.Name().Str());
    if (!end.IsKnown()) end.Value(last.Name().Str());
    name = win::ResourceString(L"gdb", L"IDS_GDB_391", gcDatabaseSource, 7750, start.Value(), end.Value());
  }
  RouteId_t const candidate(Name_t(name), true, false);
  if (present != nullptr && present->Name().Equals(candidate.Name())) return candidate;
  return gdb_database::FirstFree(
      candidate, databases, [](Database_t const& db, RouteId_t const& k) { return db.mTables->routes.count(k) != 0; },
      [](RouteId_t const& k, unsigned n) { return NumberedRteKey(k, static_cast<int>(n)); });
}

void Database_t::InsertIntoWptToRouteTable(WaypointId_t const& waypoint, RouteId_t const& route) {
  auto range = mTables->waypointToRoute.equal_range(waypoint);
  for (auto it = range.first; it != range.second; ++it) {
    if (it->second.Name().Equals(route.Name())) return;
  }
  mTables->waypointToRoute.insert({waypoint, route});
}

}  // namespace gdb
