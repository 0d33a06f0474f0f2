// The importer of older record files: the record loop, the waypoint-key conflicts with
// the re-pointing of routes, and the conversion into current items at the end.
#include "GDB_Import100to143.h"

#include <string>

#include "BASE_Exception.h"
#include "BIN_Record.h"
#include "DOC_Document.h"
#include "GDB_DatabaseExceptions.h"
#include "GDB_DatabaseTables.h"
#include "GDB_OldTrack.h"

namespace gdb {

namespace gdb_import_100_to_143 {

constexpr unsigned short gcLastOldVersion = 143;
constexpr unsigned short gcLastEndOptionalVersion = 128;
constexpr char gcEndText[] = "EndOfFile";
constexpr char gcImportSource[] = "libs/GDB/impl/GDB_Import100to143";

[[noreturn]] void Bad(std::uint16_t line) { throw BadStream_t(gcImportSource, line); }

unsigned short ImportVersion(doc::Input_t const& in) { return in.Info().DataVersion().Version().Value(); }

// A payload read into freshly made objects must leave its record's input readable.
void CheckPayload(doc::Input_t& body, std::uint16_t line) {
  if (!body.Stream().good()) Bad(line);
}

}  // namespace gdb_import_100_to_143

bool NewWaypointIdsTable_t::HasConvertedPoints() const {
  for (auto const& entry : *this) {
    if (entry.first.name.Str() != entry.second.name.Str()) return true;
  }
  return false;
}

Import100to143_t::Import100to143_t(Database_t& database) : mDatabase(database) { mWaypoints.unnamedCounter = 1; }

void Import100to143_t::read(doc::Input_t& in) {
  Read100to143(in);
  DatabaseTables_t& t = *mDatabase.mTables;
  for (auto& entry : mRoutes) {
    Route_t route(entry.second, mWaypoints);
    mDatabase.TableChanges(tables::routes);
    t.routes.insert({entry.first, route});
  }
  for (auto const& entry : mWaypoints) {
    if (entry.first.IsRouteNode()) continue;
    WaypointId_t key(entry.first, entry.second);
    Waypoint_t waypoint(entry.first, entry.second);
    mDatabase.TableChanges(tables::waypoints);
    auto inserted = t.waypoints.insert({key, waypoint});
    if (inserted.second) t.sideFileNames.Add(inserted.first->second);
  }
  for (auto const& entry : t.routes) {
    for (auto via = entry.second.via_begin(); via != entry.second.via_end(); ++via)
      t.waypointToRoute.insert({via->via.WaypointId(), entry.first});
  }
}

void Import100to143_t::Read100to143(doc::Input_t& in) {
  using namespace gdb_import_100_to_143;
  unsigned short const version = ImportVersion(in);
  if (version > gcLastOldVersion) base::except::Assert_t(gcImportSource, 100);
  DatabaseTables_t& t = *mDatabase.mTables;
  ConflictMap_t conflicts;
  NewWaypointIdsTable_t newIds;
  bool endOfFile = false;
  bool taken = false;
  bin::istream& stream = in.Stream();
  for (;;) {
    bin::record_t record(0);
    stream >> record;
    if (!stream.good()) break;
    doc::Input_t body(record, in.Info(), in.Flag(), in.Folder());
    switch (record.type()) {
      case 'W': {
        WaypointId100to143_t key{Name_t()};
        Waypoint100to143_t waypoint;
        key.Read(body);
        waypoint.Read(body);
        CheckPayload(body, 110);
        wpt_insert_cnvrt(key, waypoint, conflicts);
        taken = true;
        break;
      }
      case 'R': {
        RouteId_t key;
        Route100to143_t route;
        key.Read(body);
        route.Read(body);
        CheckPayload(body, 120);
        rte_insert_cnvrt(conflicts, newIds, key, route);
        taken = true;
        break;
      }
      case 'T': {
        TrackId_t key;
        Track100to143_t old;
        key.Read(body);
        old.Read(body);
        CheckPayload(body, 130);
        mDatabase.TableChanges(tables::tracks);
        Track_t track(old);
        if (!t.tracks.insert({key, track}).second) Bad(131);
        t.sideFileNames.Add(t.tracks.find(key)->second);
        taken = true;
        break;
      }
      case '0': {
        Route0_t entry;
        entry.Read(body);
        CheckPayload(body, 140);
        if (!t.route0.empty() || mRoutes.count(entry.RouteId()) == 0) Bad(141);
        mDatabase.TableChanges(tables::route0);
        t.route0.push_back(entry);
        taken = true;
        break;
      }
      case 'L': {
        Map_t map;
        map.Read(body);
        CheckPayload(body, 150);
        mDatabase.TableChanges(tables::maps);
        if (!t.maps.insert(map).second) Bad(151);
        taken = true;
        break;
      }
      case 'V': {
        Volume_t volume;
        volume.SetAutoLabel(true);
        volume.Read(body);
        CheckPayload(body, 160);
        t.volumes.front() = volume;
        taken = true;
        break;
      }
      case 'X': {
        std::string text;
        body.Stream() >> text;
        endOfFile = text == gcEndText;
        break;
      }
      case 'j': {
        JnxTileId_t key;
        JnxTile_t tile;
        key.Read(body);
        tile.Read(body);
        CheckPayload(body, 170);
        mDatabase.TableChanges(tables::jnx_tiles);
        if (!t.jnxTiles.insert({key, tile}).second) Bad(171);
        taken = true;
        break;
      }
      case 'k': {
        KmlGroundOverlayId_t key;
        KmlGroundOverlay_t overlay;
        key.Read(body);
        overlay.Read(body);
        CheckPayload(body, 180);
        mDatabase.TableChanges(tables::kml_ground_overlays);
        if (!t.groundOverlays.insert({key, overlay}).second) Bad(181);
        taken = true;
        break;
      }
      case 'J': {
        JnxOverlayDataId_t key;
        JnxOverlayData_t overlay;
        key.Read(body);
        overlay.Read(body);
        CheckPayload(body, 190);
        bool addressed = true;
        for (JnxTileId_t const& tileKey : overlay.TileKeys()) {
          auto found = t.jnxTiles.find(tileKey);
          if (found == t.jnxTiles.end()) Bad(191);
          if (found->second.SourceText().empty()) addressed = false;
          t.tileToOverlay.insert({tileKey, key});
        }
        overlay.FlagA(addressed);
        mDatabase.TableChanges(tables::jnx_overlays);
        if (t.jnxOverlays.count(key) != 0) Bad(192);
        t.jnxOverlays.insert({key, overlay});
        taken = true;
        break;
      }
      case 'K': {
        KmlOverlayDataId_t key;
        KmlOverlayData_t overlay;
        key.Read(body);
        overlay.Read(body);
        CheckPayload(body, 200);
        mDatabase.TableChanges(tables::kml_overlays);
        if (t.kmlOverlays.count(key) != 0) Bad(201);
        t.kmlOverlays.insert({key, overlay});
        for (KmlGroundOverlayId_t const& ground : overlay.GroundOverlays()) {
          if (t.groundOverlays.count(ground) == 0) Bad(202);
          t.groundOverlayToOverlay.insert({ground, key});
        }
        taken = true;
        break;
      }
      default:
        // A kind this reader does not know: skipped, payload and all.
        break;
    }
  }
  if (version > gcLastEndOptionalVersion && !endOfFile) Bad(300);
  if (!conflicts.empty()) ResolveConflicts(conflicts, newIds);
  if ((stream.rdstate() & bin::ios::errorbit) != 0 || !taken) Bad(310);
}

void Import100to143_t::wpt_insert_cnvrt(WaypointId100to143_t const& key, Waypoint100to143_t const& waypoint,
                                        ConflictMap_t& conflicts) {
  using namespace gdb_import_100_to_143;
  auto found = mWaypoints.find(key);
  if (found == mWaypoints.end()) {
    if (!mWaypoints.insert({key, waypoint}).second) Bad(400);
    return;
  }
  if (found->first.OldStyleEquals(key)) Bad(401);
  if (!conflicts.insert({key, waypoint}).second) Bad(402);
}

void Import100to143_t::rte_insert_cnvrt(ConflictMap_t& conflicts, NewWaypointIdsTable_t& newIds, RouteId_t& key,
                                        Route100to143_t& route) {
  using namespace gdb_import_100_to_143;
  if (!conflicts.empty()) ResolveConflicts(conflicts, newIds);
  if (!newIds.empty()) ConvertRoute(newIds, route);
  if (mRoutes.count(key) != 0) rte_unique_key(key);
  if (route.waypoints.empty()) Bad(500);
  for (RouteWaypoint100to143_t const& point : route.waypoints) {
    if (mWaypoints.count(point.key) == 0) Bad(501);
  }
  if (!mRoutes.insert({key, route}).second) Bad(502);
}

void Import100to143_t::ResolveConflicts(ConflictMap_t& conflicts, NewWaypointIdsTable_t& newIds) {
  // Conflicts are renamed in one batch. A colliding waypoint read after the batch has run
  // (a "W" record after an "R" record that renamed) comes from the file, so it refuses
  // the file rather than ending the program on the batch's precondition.
  if (!newIds.empty()) gdb_import_100_to_143::Bad(590);
  ConvertBadWaypointIds(conflicts, newIds);
}

void Import100to143_t::ConvertBadWaypointIds(ConflictMap_t& conflicts, NewWaypointIdsTable_t& newIds) {
  using namespace gdb_import_100_to_143;
  if (conflicts.empty()) base::except::Assert_t(gcImportSource, 600);
  if (!newIds.empty()) base::except::Assert_t(gcImportSource, 601);
  while (!conflicts.empty()) {
    auto first = conflicts.begin();
    WaypointId100to143_t renamed = first->first;
    wpt_unique_key(renamed);
    if (!mWaypoints.insert({renamed, first->second}).second) Bad(602);
    newIds.insert({first->first, renamed});
    conflicts.erase(first);
  }
}

void Import100to143_t::ConvertRoute(NewWaypointIdsTable_t& newIds, Route100to143_t& route) {
  using namespace gdb_import_100_to_143;
  if (newIds.empty()) base::except::Assert_t(gcImportSource, 700);
  for (RouteWaypoint100to143_t& point : route.waypoints) {
    auto found = newIds.find(point.key);
    if (found != newIds.end()) point.key = found->second;
  }
}

void Import100to143_t::rte_unique_key(RouteId_t& key) const {
  std::wstring const name = key.Name().Str();
  for (unsigned long long n = 1;; ++n) {
    key = RouteId_t(Name_t(name + L"-" + std::to_wstring(n)));
    if (mRoutes.count(key) == 0) return;
  }
}

}  // namespace gdb
