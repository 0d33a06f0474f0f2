/*
 * Turns each database notification into one loop over the attached observers. The public
 * operations hold no logic of their own: each passes a pointer to the Observer_t member of the
 * same name, with its own arguments, to the private template Notify. Notify checks the enabled
 * flag, opens a pass and makes the calls one after another on the calling thread, so an operation
 * returns once the observers have been called. The flag, the observer set and the pass guard come
 * from the base class and are shared by all operations.
 */
#include "GDB_Broadcaster.h"

namespace gdb {

Broadcaster_t::~Broadcaster_t() = default;

// Two packs are needed because they deduce differently: for visit_insert, Params holds
// `std::int64_t const&` from the member pointer while Args holds plain `std::int64_t` from the
// call, and a single pack would conflict. Params comes from the pointer alone, so an overloaded
// operation name in Observer_t would not deduce. Being defined here, the template can be used only
// in this source file.
template <class... Params, class... Args>
void Broadcaster_t::Notify(void (Observer_t::*operation)(Params...), Args const&... args) {
  // Tested before the pass is opened, so a call dropped here begins no pass. It is read once per
  // call: an observer that disables the broadcaster does not stop the loop already running.
  if (!mEnabled) return;
  // The guard needs a name to live until the loop is over; a temporary would end the pass at this
  // semicolon. While it lives, attaching and detaching are held back, which keeps the loop's
  // iterators valid. Its destructor also ends the pass when an observer throws.
  const NotificationInProgress_t pass(*this);
  // The parentheses are required, since a call binds tighter than `->*`. The arguments are not
  // moved, so later observers get the same objects as the first.
  for (Observer_t* observer : mObservers) (observer->*operation)(args...);
}

void Broadcaster_t::visit_clear() { Notify(&Observer_t::visit_clear); }

void Broadcaster_t::visit_insert(std::int64_t const& key, GeocacheVisit_t const& visit) {
  Notify(&Observer_t::visit_insert, key, visit);
}

void Broadcaster_t::visit_update(std::int64_t const& key, GeocacheVisit_t const& visit) {
  Notify(&Observer_t::visit_update, key, visit);
}

// Passes the visit as well as its key, so the caller must keep the record alive until this
// returns.
void Broadcaster_t::visit_erase(std::int64_t const& key, GeocacheVisit_t const& visit) {
  Notify(&Observer_t::visit_erase, key, visit);
}

void Broadcaster_t::vehicle_insert(std::int64_t const& key, VehicleIntf_t const& vehicle) {
  Notify(&Observer_t::vehicle_insert, key, vehicle);
}

void Broadcaster_t::vehicle_update(std::int64_t const& key, VehicleIntf_t const& vehicle) {
  Notify(&Observer_t::vehicle_update, key, vehicle);
}

// Observers get the key alone here, so one that needs the vehicle's data must have kept it itself.
void Broadcaster_t::vehicle_erase(std::int64_t const& key) { Notify(&Observer_t::vehicle_erase, key); }

void Broadcaster_t::vehicle_clear() { Notify(&Observer_t::vehicle_clear); }

void Broadcaster_t::govl_clear() { Notify(&Observer_t::govl_clear); }

void Broadcaster_t::govl_erase(KmlGroundOverlayId_t const& key) { Notify(&Observer_t::govl_erase, key); }

// There is no insert counterpart for ground overlays in this class; new ones are announced through
// the map argument of kovl_insert.
void Broadcaster_t::govl_update(KmlGroundOverlayId_t const& key, KmlGroundOverlay_t const& overlay) {
  Notify(&Observer_t::govl_update, key, overlay);
}

// Both keys have the same type, so swapping them would still compile: the old one goes first. The
// record itself is not passed.
void Broadcaster_t::kovl_change_key(KmlOverlayDataId_t const& oldKey, KmlOverlayDataId_t const& newKey) {
  Notify(&Observer_t::kovl_change_key, oldKey, newKey);
}

void Broadcaster_t::kovl_clear() { Notify(&Observer_t::kovl_clear); }

void Broadcaster_t::kovl_erase(KmlOverlayDataId_t const& key) { Notify(&Observer_t::kovl_erase, key); }

void Broadcaster_t::kovl_insert(KmlOverlayDataId_t const& key, KmlOverlayData_t const& overlay,
                                KmlGroundOverlayMap_t const& groundOverlays) {
  Notify(&Observer_t::kovl_insert, key, overlay, groundOverlays);
}

void Broadcaster_t::kovl_update(KmlOverlayDataId_t const& key, KmlOverlayData_t const& overlay) {
  Notify(&Observer_t::kovl_update, key, overlay);
}

void Broadcaster_t::jovl_change_key(JnxOverlayDataId_t const& oldKey, JnxOverlayDataId_t const& newKey) {
  Notify(&Observer_t::jovl_change_key, oldKey, newKey);
}

void Broadcaster_t::jovl_clear() { Notify(&Observer_t::jovl_clear); }

void Broadcaster_t::jovl_erase(JnxOverlayDataId_t const& key) { Notify(&Observer_t::jovl_erase, key); }

void Broadcaster_t::jovl_insert(JnxOverlayDataId_t const& key, JnxOverlayData_t const& overlay) {
  Notify(&Observer_t::jovl_insert, key, overlay);
}

void Broadcaster_t::jovl_update(JnxOverlayDataId_t const& key, JnxOverlayData_t const& overlay) {
  Notify(&Observer_t::jovl_update, key, overlay);
}

// A map is identified by the object itself, not by a key. A derived class that overrides this has
// to call it for the observers to be reached.
void Broadcaster_t::map_insert(Map_t const& map) { Notify(&Observer_t::map_insert, map); }

void Broadcaster_t::map_erase(Map_t const& map) { Notify(&Observer_t::map_erase, map); }

void Broadcaster_t::map_clear() { Notify(&Observer_t::map_clear); }

void Broadcaster_t::rt0_clear() { Notify(&Observer_t::rt0_clear); }

// Takes no key, and neither do the other rt0 operations: the observer is told only that the record
// is gone.
void Broadcaster_t::rt0_erase() { Notify(&Observer_t::rt0_erase); }

void Broadcaster_t::rt0_insert(Route0_t const& record) { Notify(&Observer_t::rt0_insert, record); }

void Broadcaster_t::rt0_update(Route0_t const& record) { Notify(&Observer_t::rt0_update, record); }

void Broadcaster_t::rte_change_key(RouteId_t const& oldKey, RouteId_t const& newKey) {
  Notify(&Observer_t::rte_change_key, oldKey, newKey);
}

void Broadcaster_t::rte_clear() { Notify(&Observer_t::rte_clear); }

void Broadcaster_t::rte_erase(RouteId_t const& key) { Notify(&Observer_t::rte_erase, key); }

void Broadcaster_t::rte_insert(RouteId_t const& key, Route_t const& route) {
  Notify(&Observer_t::rte_insert, key, route);
}

void Broadcaster_t::rte_update(RouteId_t const& key, Route_t const& route) {
  Notify(&Observer_t::rte_update, key, route);
}

void Broadcaster_t::trk_change_key(TrackId_t const& oldKey, TrackId_t const& newKey) {
  Notify(&Observer_t::trk_change_key, oldKey, newKey);
}

void Broadcaster_t::trk_clear() { Notify(&Observer_t::trk_clear); }

void Broadcaster_t::trk_erase(TrackId_t const& key) { Notify(&Observer_t::trk_erase, key); }

void Broadcaster_t::trk_insert(TrackId_t const& key, Track_t const& track) {
  Notify(&Observer_t::trk_insert, key, track);
}

void Broadcaster_t::trk_update(TrackId_t const& key, Track_t const& track) {
  Notify(&Observer_t::trk_update, key, track);
}

void Broadcaster_t::wpt_change_key(WaypointId_t const& oldKey, WaypointId_t const& newKey) {
  Notify(&Observer_t::wpt_change_key, oldKey, newKey);
}

void Broadcaster_t::wpt_clear() { Notify(&Observer_t::wpt_clear); }

void Broadcaster_t::wpt_erase(WaypointId_t const& key) { Notify(&Observer_t::wpt_erase, key); }

void Broadcaster_t::wpt_insert(WaypointId_t const& key, Waypoint_t const& waypoint) {
  Notify(&Observer_t::wpt_insert, key, waypoint);
}

void Broadcaster_t::wpt_update(WaypointId_t const& key, Waypoint_t const& waypoint) {
  Notify(&Observer_t::wpt_update, key, waypoint);
}

void Broadcaster_t::vol_clear() { Notify(&Observer_t::vol_clear); }

void Broadcaster_t::vol_update(Volume_t const& volume) { Notify(&Observer_t::vol_update, volume); }

// Runs a complete pass of its own. Nothing is remembered for transaction_complete, so pairing the
// two calls is up to the caller, and an observer attached in between gets only the second.
void Broadcaster_t::start_transaction() { Notify(&Observer_t::start_transaction); }

void Broadcaster_t::transaction_complete(TableChanges_t const& changes) {
  Notify(&Observer_t::transaction_complete, changes);
}

// Six sets go out in one pass, so an observer gets a single call however many records are erased.
// They are references to the caller's sets; an observer that needs them later must copy them.
void Broadcaster_t::bulk_erase(std::set<WaypointId_t> const& waypoints, std::set<RouteId_t> const& routes,
                               std::set<TrackId_t> const& tracks, std::set<KmlOverlayDataId_t> const& kmlOverlays,
                               std::set<JnxOverlayDataId_t> const& jnxOverlays,
                               std::set<KmlGroundOverlayId_t> const& groundOverlays) {
  Notify(&Observer_t::bulk_erase, waypoints, routes, tracks, kmlOverlays, jnxOverlays, groundOverlays);
}

}  // namespace gdb
