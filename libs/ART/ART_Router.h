// Routers that edit the vias of a route in place and keep its legs consistent: the direct
// router joins consecutive vias by straight legs; the automatic router does the same first
// and then, when the maps and the route's preferences call for it, has the auto-route
// manager replace the changed straight legs by legs over the road network, calculated on
// a worker thread and written back later on the calling thread.
#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include "ART_RouteDisplay.h"
#include "BASE_Exception.h"
#include "GDB_Route.h"
#include "GLO_Exception.h"

namespace gdb {
class Database_t;
class RouteId_t;
class WaypointId_t;
}  // namespace gdb

namespace mpl {
class MapFactory_t;
}

namespace art {

// A route calculation was aborted. Callers guard router operations with it; no router
// operation raises it.
class RouteAborted_t : public glo::Exception_t {
 public:
  RouteAborted_t(char const* file, uint16_t line);
};

class DirectRouter_t {
 public:
  // Edits the route, whose vias name waypoints of the database (a leg to a waypoint the
  // database lacks is a failed lookup of the database).
  DirectRouter_t(gdb::Route_t& route, gdb::Database_t& database);
  virtual ~DirectRouter_t();

  // A new via with an empty leg at the front; the leg from it to the via after it is built.
  void push_front(gdb::WaypointId_t const& waypoint);
  void push_front(gdb::RouteWaypoint_t const& via);
  // A new via at the end, taking over the leg profile of the last via when that has one.
  void push_back(gdb::WaypointId_t const& waypoint);
  // On an empty route as push_front; else appended with an empty leg, and the leg from the
  // via before it is built.
  void push_back(gdb::RouteWaypoint_t const& via);
  // A new via before `position` (at the end as push_back, at the front as push_front),
  // taking over the leg profile of the via before it; the legs around it are built. The
  // new via.
  gdb::Route_t::via_iterator insert(gdb::Route_t::via_iterator position, gdb::WaypointId_t const& waypoint);
  // Removes the via (nothing at the end); the leg across the gap is built. The via that
  // followed the removed one.
  gdb::Route_t::via_iterator erase(gdb::Route_t::via_iterator position);
  // Removes the vias from `first` up to, not including, `last`; the leg across the gap is
  // built. The via after the removed range.
  gdb::Route_t::via_iterator erase(gdb::Route_t::via_iterator first, gdb::Route_t::via_iterator last);
  // Puts the waypoint in place of the via, as insert would at that place.
  gdb::Route_t::via_iterator replace(gdb::Route_t::via_iterator position, gdb::WaypointId_t const& waypoint);
  // With more than one via: reverses the order and builds every leg.
  void reverse();
  // Builds every leg anew.
  virtual void regenerate();

 protected:
  // Gives every via from `first` up to, not including, `last` a straight leg to the next
  // via (the route's last via gets no leg), then updates the route's statistics.
  virtual void BuildRoute(gdb::Route_t::via_iterator first, gdb::Route_t::via_iterator last);
  // The legs of BuildRoute without the statistics.
  void StraightLegs(gdb::Route_t::via_iterator first, gdb::Route_t::via_iterator last);

  gdb::Route_t& mRoute;
  gdb::Database_t& mDatabase;

 private:
  gdb::Route_t::via_iterator InsertVia(gdb::Route_t::via_iterator position, gdb::RouteWaypoint_t const& via);
  std::size_t Index(gdb::Route_t::via_iterator via) const;
};

class AutoRouter_t : public DirectRouter_t, public RouteCompletionIntf_t {
 public:
  AutoRouter_t(gdb::Route_t& route, mpl::MapFactory_t const& factory, gdb::Database_t& database);
  // A calculation this router started and whose result has not arrived is given up.
  ~AutoRouter_t() override;

  gdb::Route_t& CompletionRoute() override { return mRoute; }
  gdb::Database_t& CompletionDB() override { return mDatabase; }

  // How long WaitForCalculation waits by default.
  static constexpr std::chrono::milliseconds kCalculationWait{120000};

  // Handles this thread's messages until the last calculation this router started has
  // given its final report and its result has been written back, or until `limit` has
  // passed; true when nothing is left to wait for. For callers that read the calculated
  // legs at once (the trip planner times the route to a hub by them); the route is
  // straight until then.
  bool WaitForCalculation(std::chrono::milliseconds limit = kCalculationWait);

 protected:
  void BuildRoute(gdb::Route_t::via_iterator first, gdb::Route_t::via_iterator last) override;
  // Hands the legs from `first` up to `last` to the auto-route manager; by default with
  // this router as the completion target.
  virtual void Calculate(gdb::Route_t::via_iterator first, gdb::Route_t::via_iterator last, unsigned int productId);

  // The completion target of the last calculation sent (none before the first).
  RouteCompletionIntf_t const* mTarget = nullptr;

 private:
  mpl::MapFactory_t const& mFactory;
  bool mStarted = false;
};

// Stores a route under its key in the database, with the caller's own update.
using RouteStore_t = std::function<void(gdb::Database_t& database, gdb::RouteId_t const& key, gdb::Route_t& route)>;

// An automatic router over an edited copy of the route that the database stores under
// `key`, for callers whose copy goes away with the edit. Its calculations outlive it: one
// completion target per stored route takes the result on the caller's thread and, while
// the stored route still has the vias that were calculated, writes the calculated legs
// into it and stores it with `store`. A later edit of the same route makes a running
// calculation of it stale (the manager's rule for one completion target).
class StoredRouteRouter_t : public AutoRouter_t {
 public:
  StoredRouteRouter_t(gdb::Route_t& route, gdb::RouteId_t const& key, mpl::MapFactory_t const& factory,
                      gdb::Database_t& database, RouteStore_t store);
  ~StoredRouteRouter_t() override;

 protected:
  void Calculate(gdb::Route_t::via_iterator first, gdb::Route_t::via_iterator last, unsigned int productId) override;

 private:
  struct Key_t;
  std::unique_ptr<Key_t> mKey;
  RouteStore_t mStore;
};

// Gives up the stored-route calculations into the database and drops their completion
// targets (a database that goes away first).
void ForgetStoredRoutes(gdb::Database_t const& database);

}  // namespace art
