// The database's broadcaster: one member function per observer operation, each running
// one notification pass that calls the same-named operation on every attached observer,
// in the order of the observer set, with the arguments unchanged. While the broadcaster is
// disabled (glo::Broadcaster_t::Disable) every notification is dropped.
//
// Observers attached or detached during a pass take effect when it ends; an observer
// attached and detached in the same pass ends up detached. An exception thrown by an
// observer ends the pass (the remaining observers are not called) and passes on. A pass
// started from inside a pass of the same broadcaster, such as an observer changing the
// database it is being notified by, is a failed assertion: observers defer such changes.
#pragma once

#include "GDB_Observer.h"
#include "GLO_Broadcaster.h"

namespace gdb {

class Broadcaster_t : public glo::Broadcaster_t<Observer_t> {
 public:
  Broadcaster_t() = default;
  // Forgets the observers without notifying them; they detach before the database goes.
  ~Broadcaster_t() override;

  // Broadcasters of other libraries may extend these four.
  virtual void map_insert(Map_t const& map);
  virtual void map_erase(Map_t const& map);
  virtual void map_clear();
  virtual void rt0_update(Route0_t const& record);

  void visit_clear();
  void visit_insert(std::int64_t const& key, GeocacheVisit_t const& visit);
  void visit_update(std::int64_t const& key, GeocacheVisit_t const& visit);
  void visit_erase(std::int64_t const& key, GeocacheVisit_t const& visit);
  void vehicle_insert(std::int64_t const& key, VehicleIntf_t const& vehicle);
  void vehicle_update(std::int64_t const& key, VehicleIntf_t const& vehicle);
  void vehicle_erase(std::int64_t const& key);
  void vehicle_clear();
  void govl_clear();
  void govl_erase(KmlGroundOverlayId_t const& key);
  void govl_update(KmlGroundOverlayId_t const& key, KmlGroundOverlay_t const& overlay);
  void kovl_change_key(KmlOverlayDataId_t const& oldKey, KmlOverlayDataId_t const& newKey);
  void kovl_clear();
  void kovl_erase(KmlOverlayDataId_t const& key);
  void kovl_insert(KmlOverlayDataId_t const& key, KmlOverlayData_t const& overlay,
                   KmlGroundOverlayMap_t const& groundOverlays);
  void kovl_update(KmlOverlayDataId_t const& key, KmlOverlayData_t const& overlay);
  void jovl_change_key(JnxOverlayDataId_t const& oldKey, JnxOverlayDataId_t const& newKey);
  void jovl_clear();
  void jovl_erase(JnxOverlayDataId_t const& key);
  void jovl_insert(JnxOverlayDataId_t const& key, JnxOverlayData_t const& overlay);
  void jovl_update(JnxOverlayDataId_t const& key, JnxOverlayData_t const& overlay);
  void rt0_clear();
  void rt0_erase();
  void rt0_insert(Route0_t const& record);
  void rte_change_key(RouteId_t const& oldKey, RouteId_t const& newKey);
  void rte_clear();
  void rte_erase(RouteId_t const& key);
  void rte_insert(RouteId_t const& key, Route_t const& route);
  void rte_update(RouteId_t const& key, Route_t const& route);
  void trk_change_key(TrackId_t const& oldKey, TrackId_t const& newKey);
  void trk_clear();
  void trk_erase(TrackId_t const& key);
  void trk_insert(TrackId_t const& key, Track_t const& track);
  void trk_update(TrackId_t const& key, Track_t const& track);
  void wpt_change_key(WaypointId_t const& oldKey, WaypointId_t const& newKey);
  void wpt_clear();
  void wpt_erase(WaypointId_t const& key);
  void wpt_insert(WaypointId_t const& key, Waypoint_t const& waypoint);
  void wpt_update(WaypointId_t const& key, Waypoint_t const& waypoint);
  void vol_clear();
  void vol_update(Volume_t const& volume);
  void start_transaction();
  void transaction_complete(TableChanges_t const& changes);
  void bulk_erase(std::set<WaypointId_t> const& waypoints, std::set<RouteId_t> const& routes,
                  std::set<TrackId_t> const& tracks, std::set<KmlOverlayDataId_t> const& kmlOverlays,
                  std::set<JnxOverlayDataId_t> const& jnxOverlays,
                  std::set<KmlGroundOverlayId_t> const& groundOverlays);

 private:
  template <class... Params, class... Args>
  void Notify(void (Observer_t::*operation)(Params...), Args const&... args);
};

}  // namespace gdb
