// A point of a route: a via point the user chose (RouteWaypoint_t) or a node that the
// automatic router placed between two via points (RouteNode_t). Every route point owns
// the leg that leads from it to the next point of the route.
#pragma once

#include <string>

#include "GEO_Position.h"
#include "GLO_Time.h"

namespace gdb {

class Maneuver_t;
class Path_t;
class RouteNode_t;
class RoutePointPositionIntf_t;
class RouteWaypoint_t;

class RoutePointIntf_t {
 public:
  virtual ~RoutePointIntf_t() = default;

  virtual bool IsRouteNode() const = 0;
  // The node itself; asking a via point is a broken precondition.
  virtual RouteNode_t const& RouteNode() const = 0;
  // The via point itself; asking a node is a broken precondition.
  virtual RouteWaypoint_t const& RouteWaypoint() const = 0;
  // A node's manoeuvre; asking a via point is a broken precondition.
  virtual Maneuver_t Maneuver() const = 0;
  // The leg to the next route point.
  virtual Path_t const& Path() const = 0;
  virtual void Path(Path_t const& path) = 0;
  // Where the point lies: a node knows its own position, a via point asks `waypoints`
  // for the position of the waypoint it names.
  virtual geo::Position_t Position(RoutePointPositionIntf_t const& waypoints) const = 0;
  // The travel time that reaches the point (0 when not calculated).
  virtual glo::TimeSpan_t TravelTime() const = 0;
  // The turn instruction (empty for a via point).
  virtual std::wstring TurnDirections() const = 0;
  // The point's fields, to the debug log.
  virtual void DebugPrint() const = 0;

 protected:
  RoutePointIntf_t() = default;
  RoutePointIntf_t(RoutePointIntf_t const&) = default;
  RoutePointIntf_t& operator=(RoutePointIntf_t const&) = default;
};

}  // namespace gdb
