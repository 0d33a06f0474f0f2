#include "GDB_DatabaseMerge.h"

#include <cstdlib>

#include "BASE_Exception.h"
#include "GDB_DatabaseExceptions.h"
#include "GDB_Filter.h"
#include "GDB_GeocacheData.h"
#include "GDB_JnxOverlayData.h"
#include "GDB_JnxOverlayDataId.h"
#include "GDB_KmlGroundOverlay.h"
#include "GDB_KmlOverlayData.h"
#include "GDB_NumberedKeys.h"
#include "GDB_Registry.h"
#include "GDB_Route.h"
#include "GDB_RouteId.h"
#include "GDB_Track.h"
#include "GDB_TrackId.h"
#include "GDB_Waypoint.h"
#include "GDB_WaypointId.h"

namespace gdb {

namespace gdb_database_merge_driver {

constexpr char gcMergeSource[] = "libs/GDB/GDB_DatabaseMerge";

// Waypoints whose positions differ by no more than this in latitude and in longitude
// (about 3 metres) are the same place for the merge.
constexpr std::int64_t gcSamePlaceSemicircles = 325;

void Require(bool condition, uint16_t line) {
  if (!condition) base::except::Assert_t(gcMergeSource, line);
}

bool SamePlace(Waypoint_t const& a, Waypoint_t const& b) {
  std::int64_t const dLat = std::int64_t(a.Position().Lat()) - b.Position().Lat();
  std::int64_t const dLon = std::int64_t(a.Position().Lon()) - b.Position().Lon();
  return std::llabs(dLat) <= gcSamePlaceSemicircles && std::llabs(dLon) <= gcSamePlaceSemicircles;
}

// Teaches the database the new keys of the map: a waypoint still under an old key moves to
// its new key, or, when a waypoint already lives there, only the route points follow.
void UpdateRouteWaypoints(Database_t& database, Database_t::WaypointRemap_t const& map) {
  for (auto const& [oldKey, newKey] : map) {
    if (!newKey.IsKnown() || database.wpt_find(oldKey) == database.wpt_end()) continue;
    if (database.wpt_find(newKey.Value()) == database.wpt_end())
      database.wpt_change_key(oldKey, newKey.Value());
    else
      database.UpdateRouteWaypointName(oldKey, newKey.Value());
  }
}

void MergeTracks(Database_t& source, Database_t& destination) {
  for (TrackId_t const& key : destination.merge_trks(source)) {
    auto const here = destination.trk_find(key);
    auto const there = source.trk_find(key);
    Require(here != destination.trk_end() && there != source.trk_end(), __LINE__);
    Track_t const track = there->second;
    if (track.FuzzyEquals(here->second)) continue;
    for (int i = 1;; ++i) {
      TrackId_t const candidate = NumberedTrkKey(key, i);
      auto const taken = destination.trk_find(candidate);
      bool const inSource = source.trk_find(candidate) != source.trk_end();
      if (taken == destination.trk_end() && !inSource) {
        destination.trk_insert(candidate, track);
        source.trk_change_key(key, candidate);
        break;
      }
      if (taken != destination.trk_end() && !inSource && taken->second.FuzzyEquals(track)) {
        source.trk_change_key(key, candidate);
        break;
      }
    }
  }
}

void MergeWaypoints(Database_t& source, Database_t& destination, Database_t::WaypointRemap_t& map) {
  for (WaypointId_t const& key : destination.merge_usr_wpts(source, map)) {
    auto const here = destination.wpt_find(key);
    auto const there = source.wpt_find(key);
    Require(here != destination.wpt_end() && there != source.wpt_end(), __LINE__);
    Waypoint_t const d = here->second;
    Waypoint_t const s = there->second;
    if (d.FuzzyEquals(s)) continue;
    if (SamePlace(d, s) && d.PhotoPath() == s.PhotoPath()) {
      bool const sourceEarlier = d.CreationTime().IsKnown() && s.CreationTime().IsKnown() &&
                                 s.CreationTime().Value() < d.CreationTime().Value();
      if (!sourceEarlier) destination.wpt_update(key, s, true);
    } else {
      MergeWaypointUniqueKey(key, s, source, destination, map);
    }
  }
}

void MergeRoutes(Database_t& source, Database_t& destination, Database_t::WaypointRemap_t& map) {
  if (!map.empty()) {
    for (auto entry = source.rte_begin(); entry != source.rte_end(); ++entry) {
      Route_t route = entry->second;
      destination.MergeRoutePoints(source, route, map, entry->first.AutoNamed());
    }
    UpdateRouteWaypoints(source, map);
  }

  Database_t::RouteRemap_t renamed;
  std::set<RouteId_t> const conflicts = destination.merge_rtes(source, map, renamed);
  UpdateRouteWaypoints(source, map);
  for (auto const& [oldKey, newKey] : renamed)
    if (source.rte_find(oldKey) != source.rte_end()) source.rte_change_key_noAutoname(oldKey, newKey);

  for (RouteId_t const& key : conflicts) {
    auto const here = destination.rte_find(key);
    auto const there = source.rte_find(key);
    Require(here != destination.rte_end() && there != source.rte_end(), __LINE__);
    Route_t const route = there->second;
    if (here->second.FuzzyEquals(route)) continue;
    RouteId_t const stored = MergeRouteUniqueKey(key, route, source, destination, map);
    if (!stored.Name().Equals(key.Name()) && source.rte_find(stored) == source.rte_end())
      source.rte_change_key_noAutoname(key, stored);
  }
}

void MergeOverlays(Database_t& source, Database_t& destination) {
  for (KmlOverlayDataId_t const& key : destination.merge_kovls(source)) {
    KmlOverlayDataId_t unique = key;
    Database_t::GloballyUniqueKovlKey(unique, {&source, &destination});
    auto const there = source.kovl_find(key);
    Require(there != source.kovl_end(), __LINE__);
    KmlOverlayData_t const overlay = there->second;
    GroundOverlays_t groundOverlays;
    source.GovlsFromKovl(overlay, groundOverlays);
    destination.kovl_insert(unique, overlay, groundOverlays);
    source.kovl_change_key(key, unique);
  }
  for (JnxOverlayDataId_t const& key : destination.merge_jovls(source)) {
    JnxOverlayDataId_t unique = key;
    Database_t::GloballyUniqueJovlKey(unique, {&source, &destination});
    auto const there = source.jovl_find(key);
    Require(there != source.jovl_end(), __LINE__);
    JnxOverlayData_t const overlay = there->second;
    destination.jovl_insert(unique, overlay);
    source.jovl_change_key(key, unique);
  }
}

}  // namespace gdb_database_merge_driver

namespace mdrv = gdb_database_merge_driver;

FileCopyFailed_t::FileCopyFailed_t(std::wstring const& path, char const* file, uint16_t line)
    : glo::Exception_t(file, line, path + L" could not be copied.") {}

WaypointId_t MergeWaypointUniqueKey(WaypointId_t const& key, Waypoint_t waypoint, Database_t const& source,
                                    Database_t& destination, Database_t::WaypointRemap_t& map) {
  if (destination.wpt_find(key) == destination.wpt_end()) {
    destination.wpt_insert(key, waypoint);
    return key;
  }
  for (int i = 0;; ++i) {
    WaypointId_t const candidate = i == 0 ? key : NumberedWptKey(key, i, destination.WaypointNameLength());
    auto const here = destination.wpt_find(candidate);
    auto const there = source.wpt_find(candidate);
    bool const inSource = there != source.wpt_end();
    if (here == destination.wpt_end()) {
      // A name the source still holds belongs to a waypoint yet to be merged.
      if (inSource) continue;
      map.insert_or_assign(key, glo::Optional_t<WaypointId_t>(candidate));
      destination.wpt_insert(candidate, waypoint);
      return candidate;
    }
    if (here->second.FuzzyEquals(waypoint) && (!inSource || there->second.FuzzyEquals(waypoint))) {
      map.insert_or_assign(key, glo::Optional_t<WaypointId_t>(candidate));
      return candidate;
    }
  }
}

RouteId_t MergeRouteUniqueKey(RouteId_t const& key, Route_t route, Database_t const& source, Database_t& destination,
                              Database_t::WaypointRemap_t& map) {
  destination.MergeRoutePoints(source, route, map, key.AutoNamed());
  if (destination.rte_find(key) == destination.rte_end()) {
    destination.rte_insert_noAutoname(key, route);
    return key;
  }
  for (int i = 0;; ++i) {
    RouteId_t const candidate = i == 0 ? key : NumberedRteKey(key, i);
    auto const here = destination.rte_find(candidate);
    auto const there = source.rte_find(candidate);
    bool const inSource = there != source.rte_end();
    if (here == destination.rte_end()) {
      if (inSource) continue;
      destination.rte_insert_noAutoname(candidate, route);
      return candidate;
    }
    if (here->second.FuzzyEquals(route) && (!inSource || there->second.FuzzyEquals(route))) return candidate;
  }
}

bool MergeDatabase(Database_t& source, Database_t& destination, bool complete) {
  if (source.empty()) return false;
  mdrv::MergeTracks(source, destination);
  Database_t::WaypointRemap_t map;
  mdrv::MergeWaypoints(source, destination, map);
  mdrv::MergeRoutes(source, destination, map);
  mdrv::MergeOverlays(source, destination);
  bool const changed = destination.ChangedTables().any();
  if (complete) destination.transaction_complete();
  return changed;
}

bool CopyDbIntoDestination(Database_t const& source, Database_t& destination, bool complete) {
  if (source.empty()) return false;
  for (auto entry = source.trk_begin(); entry != source.trk_end(); ++entry)
    if (destination.trk_find(entry->first) == destination.trk_end()) destination.trk_insert(entry->first, entry->second);
  for (auto entry = source.wpt_begin(); entry != source.wpt_end(); ++entry)
    if (destination.wpt_find(entry->first) == destination.wpt_end()) destination.wpt_insert(entry->first, entry->second);
  for (auto entry = source.rte_begin(); entry != source.rte_end(); ++entry) {
    if (destination.rte_find(entry->first) != destination.rte_end()) continue;
    RouteId_t key = entry->first;
    destination.rte_insert(key, entry->second);
  }
  for (auto entry = source.jovl_begin(); entry != source.jovl_end(); ++entry)
    if (destination.jovl_find(entry->first) == destination.jovl_end())
      destination.jovl_insert(entry->first, entry->second);
  for (auto entry = source.kovl_begin(); entry != source.kovl_end(); ++entry) {
    if (destination.kovl_find(entry->first) != destination.kovl_end()) continue;
    GroundOverlays_t groundOverlays;
    source.GovlsFromKovl(entry->second, groundOverlays);
    destination.kovl_insert(entry->first, entry->second, groundOverlays);
  }
  bool const changed = destination.ChangedTables().any();
  if (complete) destination.transaction_complete();
  return changed;
}

std::unique_ptr<Database_t> DatabaseForBox(Database_t const& database, geo::Box_t const& box) {
  Registry_t const& settings = Registry();
  auto result = std::make_unique<Database_t>(settings.DatabaseName(), settings.DatabaseWaypointNameLength());
  if (database.empty()) return result;
  Filter_t const everything;
  for (WaypointId_t const& key : database.wpt_find(box, everything)) result->wpt_insert(key, database.wpt_find(key)->second);
  for (RouteId_t const& key : database.rte_find(box, everything)) {
    Route_t const& route = database.rte_find(key)->second;
    for (auto via = route.via_begin(); via != route.via_end(); ++via) {
      WaypointId_t const& waypoint = via->via.WaypointId();
      if (result->wpt_find(waypoint) != result->wpt_end()) continue;
      auto const found = database.wpt_find(waypoint);
      if (found == database.wpt_end()) {
        throw KeyNotFound_t(waypoint.String(), __FILE__, static_cast<uint16_t>(__LINE__));
      }
      result->wpt_insert(waypoint, found->second);
    }
    RouteId_t copy = key;
    result->rte_insert(copy, route);
  }
  for (TrackId_t const& key : database.trk_find(box, everything)) result->trk_insert(key, database.trk_find(key)->second);
  return result;
}

}  // namespace gdb
