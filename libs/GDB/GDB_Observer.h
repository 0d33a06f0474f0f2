// The change notifications of the geodata database. Every change is announced,
// synchronously and on the changing thread, to the observers attached to the database's
// broadcaster. Changes come in transactions: start_transaction arrives with every changing
// operation, then the notifications of the changes, and one transaction_complete closes
// the transaction with the set of tables changed in it.
//
// Insert and update notifications carry the key and the item as the table now holds it;
// an observer reads them during the call and copies what it keeps.
#pragma once

#include <bitset>
#include <cstdint>
#include <map>
#include <set>

namespace gdb {

class GeocacheVisit_t;
class JnxOverlayData_t;
class JnxOverlayDataId_t;
class KmlGroundOverlay_t;
class KmlGroundOverlayId_t;
class KmlOverlayData_t;
class KmlOverlayDataId_t;
class Map_t;
class Route0_t;
class Route_t;
class RouteId_t;
class Track_t;
class TrackId_t;
class VehicleIntf_t;
class Volume_t;
class Waypoint_t;
class WaypointId_t;

// The tables of a database, numbering the bits of the changed-tables set.
enum class tables : unsigned {
  waypoints = 0,
  routes = 1,
  tracks = 2,
  route0 = 3,
  maps = 4,
  volumes = 5,              // also set when clearing the maps updates the volume
  kml_overlays = 6,         // inserting, erasing and clearing KML overlays set 6 and 8 together
  jnx_overlays = 7,         // clearing the raster-tile overlays sets 7 and 9 together
  kml_ground_overlays = 8,  // also set alone by ground-overlay updates
  jnx_tiles = 9,            // set only by clearing the raster-tile overlays
  vehicles = 10,
  geocache_visits = 11,
};

// The tables changed since the last completed transaction, one bit per tables value.
using TableChanges_t = std::bitset<12>;

// The ground overlays that come with an inserted KML overlay.
using KmlGroundOverlayMap_t = std::map<KmlGroundOverlayId_t, KmlGroundOverlay_t>;

class Observer_t {
 public:
  virtual ~Observer_t() = default;

  virtual void visit_clear() = 0;
  virtual void visit_insert(std::int64_t const& key, GeocacheVisit_t const& visit) = 0;
  virtual void visit_update(std::int64_t const& key, GeocacheVisit_t const& visit) = 0;
  virtual void visit_erase(std::int64_t const& key, GeocacheVisit_t const& visit) = 0;
  virtual void vehicle_insert(std::int64_t const& key, VehicleIntf_t const& vehicle) = 0;
  virtual void vehicle_update(std::int64_t const& key, VehicleIntf_t const& vehicle) = 0;
  virtual void vehicle_erase(std::int64_t const& key) = 0;
  virtual void vehicle_clear() = 0;
  virtual void govl_clear() = 0;
  virtual void govl_erase(KmlGroundOverlayId_t const& key) = 0;
  virtual void govl_update(KmlGroundOverlayId_t const& key, KmlGroundOverlay_t const& overlay) = 0;
  virtual void kovl_change_key(KmlOverlayDataId_t const& oldKey, KmlOverlayDataId_t const& newKey) = 0;
  virtual void kovl_clear() = 0;
  virtual void kovl_erase(KmlOverlayDataId_t const& key) = 0;
  virtual void kovl_insert(KmlOverlayDataId_t const& key, KmlOverlayData_t const& overlay,
                           KmlGroundOverlayMap_t const& groundOverlays) = 0;
  virtual void kovl_update(KmlOverlayDataId_t const& key, KmlOverlayData_t const& overlay) = 0;
  virtual void jovl_change_key(JnxOverlayDataId_t const& oldKey, JnxOverlayDataId_t const& newKey) = 0;
  virtual void jovl_clear() = 0;
  virtual void jovl_erase(JnxOverlayDataId_t const& key) = 0;
  virtual void jovl_insert(JnxOverlayDataId_t const& key, JnxOverlayData_t const& overlay) = 0;
  virtual void jovl_update(JnxOverlayDataId_t const& key, JnxOverlayData_t const& overlay) = 0;
  virtual void map_insert(Map_t const& map) = 0;
  virtual void map_erase(Map_t const& map) = 0;
  virtual void map_clear() = 0;
  virtual void rt0_clear() = 0;
  virtual void rt0_erase() = 0;
  virtual void rt0_insert(Route0_t const& record) = 0;
  virtual void rt0_update(Route0_t const& record) = 0;
  virtual void rte_change_key(RouteId_t const& oldKey, RouteId_t const& newKey) = 0;
  virtual void rte_clear() = 0;
  virtual void rte_erase(RouteId_t const& key) = 0;
  virtual void rte_insert(RouteId_t const& key, Route_t const& route) = 0;
  virtual void rte_update(RouteId_t const& key, Route_t const& route) = 0;
  virtual void trk_change_key(TrackId_t const& oldKey, TrackId_t const& newKey) = 0;
  virtual void trk_clear() = 0;
  virtual void trk_erase(TrackId_t const& key) = 0;
  virtual void trk_insert(TrackId_t const& key, Track_t const& track) = 0;
  virtual void trk_update(TrackId_t const& key, Track_t const& track) = 0;
  virtual void wpt_change_key(WaypointId_t const& oldKey, WaypointId_t const& newKey) = 0;
  virtual void wpt_clear() = 0;
  virtual void wpt_erase(WaypointId_t const& key) = 0;
  virtual void wpt_insert(WaypointId_t const& key, Waypoint_t const& waypoint) = 0;
  virtual void wpt_update(WaypointId_t const& key, Waypoint_t const& waypoint) = 0;
  virtual void vol_clear() = 0;
  virtual void vol_update(Volume_t const& volume) = 0;
  // A changing operation is about to change the database.
  virtual void start_transaction() = 0;
  // The user of the database closed the transaction; the tables changed in it.
  virtual void transaction_complete(TableChanges_t const& changes) = 0;
  // A bulk erase removed these items, without per-item notifications.
  virtual void bulk_erase(std::set<WaypointId_t> const& waypoints, std::set<RouteId_t> const& routes,
                          std::set<TrackId_t> const& tracks, std::set<KmlOverlayDataId_t> const& kmlOverlays,
                          std::set<JnxOverlayDataId_t> const& jnxOverlays,
                          std::set<KmlGroundOverlayId_t> const& groundOverlays) = 0;
};

// An observer that ignores everything; concrete observers override what they need.
class StdObserver_t : public Observer_t {
 public:
  void visit_clear() override {}
  void visit_insert(std::int64_t const&, GeocacheVisit_t const&) override {}
  void visit_update(std::int64_t const&, GeocacheVisit_t const&) override {}
  void visit_erase(std::int64_t const&, GeocacheVisit_t const&) override {}
  void vehicle_insert(std::int64_t const&, VehicleIntf_t const&) override {}
  void vehicle_update(std::int64_t const&, VehicleIntf_t const&) override {}
  void vehicle_erase(std::int64_t const&) override {}
  void vehicle_clear() override {}
  void govl_clear() override {}
  void govl_erase(KmlGroundOverlayId_t const&) override {}
  void govl_update(KmlGroundOverlayId_t const&, KmlGroundOverlay_t const&) override {}
  void kovl_change_key(KmlOverlayDataId_t const&, KmlOverlayDataId_t const&) override {}
  void kovl_clear() override {}
  void kovl_erase(KmlOverlayDataId_t const&) override {}
  void kovl_insert(KmlOverlayDataId_t const&, KmlOverlayData_t const&, KmlGroundOverlayMap_t const&) override {}
  void kovl_update(KmlOverlayDataId_t const&, KmlOverlayData_t const&) override {}
  void jovl_change_key(JnxOverlayDataId_t const&, JnxOverlayDataId_t const&) override {}
  void jovl_clear() override {}
  void jovl_erase(JnxOverlayDataId_t const&) override {}
  void jovl_insert(JnxOverlayDataId_t const&, JnxOverlayData_t const&) override {}
  void jovl_update(JnxOverlayDataId_t const&, JnxOverlayData_t const&) override {}
  void map_insert(Map_t const&) override {}
  void map_erase(Map_t const&) override {}
  void map_clear() override {}
  void rt0_clear() override {}
  void rt0_erase() override {}
  void rt0_insert(Route0_t const&) override {}
  void rt0_update(Route0_t const&) override {}
  void rte_change_key(RouteId_t const&, RouteId_t const&) override {}
  void rte_clear() override {}
  void rte_erase(RouteId_t const&) override {}
  void rte_insert(RouteId_t const&, Route_t const&) override {}
  void rte_update(RouteId_t const&, Route_t const&) override {}
  void trk_change_key(TrackId_t const&, TrackId_t const&) override {}
  void trk_clear() override {}
  void trk_erase(TrackId_t const&) override {}
  void trk_insert(TrackId_t const&, Track_t const&) override {}
  void trk_update(TrackId_t const&, Track_t const&) override {}
  void wpt_change_key(WaypointId_t const&, WaypointId_t const&) override {}
  void wpt_clear() override {}
  void wpt_erase(WaypointId_t const&) override {}
  void wpt_insert(WaypointId_t const&, Waypoint_t const&) override {}
  void wpt_update(WaypointId_t const&, Waypoint_t const&) override {}
  void vol_clear() override {}
  void vol_update(Volume_t const&) override {}
  void start_transaction() override {}
  void transaction_complete(TableChanges_t const&) override {}
  void bulk_erase(std::set<WaypointId_t> const&, std::set<RouteId_t> const&, std::set<TrackId_t> const&,
                  std::set<KmlOverlayDataId_t> const&, std::set<JnxOverlayDataId_t> const&,
                  std::set<KmlGroundOverlayId_t> const&) override {}
};

}  // namespace gdb
