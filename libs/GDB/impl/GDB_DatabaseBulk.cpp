// Bulk operations of the geodata database: erasing sets of items of several kinds as one
// change with one notification, and duplicating sets of items under new keys.
#include "BASE_Exception.h"
#include "GDB_DatabaseActions.h"
#include "GDB_DatabaseTables.h"
#include "GDB_SideFileFolders.h"
#include "JNL_Journal.h"
#include "WIN_FileCopy.h"
#include "WIN_FileOps.h"

namespace gdb {

namespace gdb_database_bulk {

constexpr int gcGeocacheType = 17;
constexpr int gcPhotoType = 14;

// The extension of the path's file name, its dot included; empty when it has none.
std::wstring Extension(std::wstring const& path) {
  std::size_t const slash = path.rfind(L'/');
  std::size_t const dot = path.rfind(L'.');
  if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash)) return L"";
  return path.substr(dot);
}

}  // namespace gdb_database_bulk

bool Database_t::bulk_erase(std::set<WaypointId_t> const& waypoints, std::set<RouteId_t> const& routes,
                            std::set<TrackId_t> const& tracks, std::set<KmlOverlayDataId_t> const& kmlOverlays,
                            std::set<JnxOverlayDataId_t> const& jnxOverlays) {
  DatabaseTables_t& t = *mTables;
  bool const recording = RecordJournal() != nullptr;
  journal::Journal_t local;
  std::set<WaypointId_t> remaining = waypoints;
  std::set<WaypointId_t> erasedWaypoints;
  std::set<RouteId_t> erasedRoutes;
  std::set<TrackId_t> erasedTracks;
  std::set<KmlOverlayDataId_t> erasedKmlOverlays;
  std::set<JnxOverlayDataId_t> erasedJnxOverlays;
  std::set<KmlGroundOverlayId_t> erasedGroundOverlays;

  // The undo actions gather here and join the database's journal once the whole erase
  // has run. When a called operation or an observer fails midway, the items erased so
  // far stay erased: their undo actions join the journal all the same, so that an undo
  // still brings them back.
  auto const keepUndo = [&] {
    if (journal::Journal_t* journal = RecordJournal()) journal->move(local);
  };
  try {
    for (RouteId_t const& wanted : routes) {
      auto found = t.routes.find(wanted);
      if (found == t.routes.end()) continue;
      RouteId_t key = found->first;
      Route_t const route = found->second;
      // The waypoints a route owns go only with the route: a read-only route stays, and so
      // must the waypoints it still names.
      std::set<WaypointId_t> owned;
      if (PerformRouteErase(key, route, owned) != 0) {
        remaining.insert(owned.begin(), owned.end());
        if (recording) local.push(RteErase_t(*this, key, route));
        erasedRoutes.insert(key);
      }
    }
    for (TrackId_t const& wanted : tracks) {
      auto found = t.tracks.find(wanted);
      if (found == t.tracks.end()) continue;
      TrackId_t const key = found->first;
      Track_t const track = found->second;
      StartTransaction();
      TableChanges(tables::tracks);
      t.sideFileNames.Remove(track);
      if (t.tracks.erase(key) != 0) {
        if (recording) local.push(TrkErase_t(*this, key, track));
        erasedTracks.insert(key);
      }
    }
    for (KmlOverlayDataId_t const& wanted : kmlOverlays) {
      auto found = t.kmlOverlays.find(wanted);
      if (found == t.kmlOverlays.end()) continue;
      KmlOverlayDataId_t key = found->first;
      KmlOverlayData_t overlay = found->second;
      GroundOverlays_t groundOverlays;
      if (PerformKovlErase(key, overlay, groundOverlays, erasedGroundOverlays) != 0) {
        if (recording) local.push(KovlErase_t(*this, key, overlay, groundOverlays));
        erasedKmlOverlays.insert(key);
      }
    }
    for (JnxOverlayDataId_t const& wanted : jnxOverlays) {
      auto found = t.jnxOverlays.find(wanted);
      if (found == t.jnxOverlays.end()) continue;
      JnxOverlayDataId_t const key = found->first;
      JnxOverlayData_t const overlay = found->second;
      StartTransaction();
      TableChanges(tables::jnx_overlays);
      // The overlay's tiles stay in the tile table.
      if (t.jnxOverlays.erase(key) != 0) {
        if (recording) local.push(JovlErase_t(*this, key, overlay));
        erasedJnxOverlays.insert(key);
      }
    }
    for (WaypointId_t const& wanted : remaining) {
      wpt_iterator position = wpt_find(wanted);
      if (position == wpt_end()) continue;
      RemoveWptFromRtes(position);
      WaypointId_t const key = (*position).first;
      Waypoint_t const waypoint = (*position).second;
      if (PerformWaypointErase(key) != 0) {
        // An erased waypoint must not stay listed in a stack.
        if (t.builtStackDistance.IsKnown()) RemoveWaypointFromStacks(key);
        if (recording) local.push(WptErase_t(*this, key, waypoint));
        erasedWaypoints.insert(key);
      }
    }
  } catch (...) {
    keepUndo();
    throw;
  }

  bool const erased = !erasedWaypoints.empty() || !erasedRoutes.empty() || !erasedTracks.empty() ||
                      !erasedKmlOverlays.empty() || !erasedJnxOverlays.empty();
  if (erased) {
    NotifyThenRecord(
        [&] {
          t.broadcaster.bulk_erase(erasedWaypoints, erasedRoutes, erasedTracks, erasedKmlOverlays, erasedJnxOverlays,
                                   erasedGroundOverlays);
        },
        keepUndo);
  }
  return erased;
}

void Database_t::bulk_duplicate(std::set<WaypointId_t> const& waypoints, std::set<RouteId_t> const& routes,
                                std::set<TrackId_t> const& tracks, std::set<WaypointId_t>& newWaypoints,
                                std::set<RouteId_t>& newRoutes, std::set<TrackId_t>& newTracks,
                                bool duplicateUserWaypointsOfRoutes) {
  using namespace gdb_database_bulk;
  DatabaseTables_t& t = *mTables;
  newWaypoints.clear();
  newRoutes.clear();
  newTracks.clear();

  for (WaypointId_t const& wanted : waypoints) {
    auto found = t.waypoints.find(wanted);
    if (found == t.waypoints.end() || found->first.Type().Type() == gcGeocacheType) continue;
    WaypointId_t key = found->first;
    Waypoint_t copy = found->second;
    wpt_unique_key(key);
    if (key.Type().Type() == gcPhotoType) {
      std::wstring const& folder = GeoTaggedPhotosFilePath();
      // The key's name becomes a file name; it is made one plain component so that it
      // cannot lead out of the photo folder.
      std::wstring const name = PlainFileName(key.Name().Str()) + Extension(copy.PhotoPath());
      std::wstring target = folder + name;
      if (win::FileExists(target)) target = folder + win::UniqueFileName(name, folder);
      if (win::CopyFile(copy.PhotoPath(), target)) {
        copy.Duplicate();
        copy.ResetPhotoImage(target);
      }
    }
    wpt_iterator const inserted = wpt_insert(key, copy);
    newWaypoints.insert((*inserted).first);
  }

  for (RouteId_t const& wanted : routes) {
    auto found = t.routes.find(wanted);
    if (found == t.routes.end()) continue;
    RouteId_t key = found->first;
    rte_unique_key(key);
    Route_t copy = found->second;
    for (auto via = copy.via_begin(); via != copy.via_end(); ++via) {
      auto waypoint = t.waypoints.find(via->via.WaypointId());
      if (waypoint == t.waypoints.end()) continue;
      if (waypoint->first.Type().IsUser() && !duplicateUserWaypointsOfRoutes) continue;
      WaypointId_t waypointKey = waypoint->first;
      wpt_unique_key(waypointKey);
      Waypoint_t const contents = waypoint->second;
      wpt_iterator const inserted = wpt_insert(waypointKey, contents);
      newWaypoints.insert((*inserted).first);
      via->via.WaypointId((*inserted).first);
    }
    rte_insert(key, copy);
    newRoutes.insert(key);
  }

  for (TrackId_t const& wanted : tracks) {
    auto found = t.tracks.find(wanted);
    if (found == t.tracks.end()) continue;
    TrackId_t key = found->first;
    trk_unique_key(key);
    Track_t copy = found->second;
    copy.Duplicate();
    trk_insert(key, copy);
    newTracks.insert(key);
  }
}

}  // namespace gdb
