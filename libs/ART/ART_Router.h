// Routers that edit a route in place: the direct router connects its points by straight
// legs; the automatic router calculates legs over the maps of a map factory. While no map
// products exist, the automatic router's legs are direct legs whose travel time a leg
// calculator gives (tests replace it), with an auto-routed point after every full hour of
// travel along them.
#pragma once

#include <functional>
#include <memory>

#include "BASE_Exception.h"
#include "GDB_Route.h"
#include "GLO_Exception.h"
#include "GLO_Time.h"

namespace gdb {
class Database_t;
class WaypointId_t;
}

namespace mpl {
class MapFactory_t;
}

namespace art {

// A route calculation was aborted.
class RouteAborted_t : public glo::Exception_t {
 public:
  RouteAborted_t(char const* file, uint16_t line);
};

class DirectRouter_t {
 public:
  // Edits the route, whose points name waypoints of the database (a leg to a waypoint the
  // database lacks is a failed assertion).
  DirectRouter_t(gdb::Route_t& route, gdb::Database_t& database);
  virtual ~DirectRouter_t();

  // Appends a via point at the waypoint and routes the leg to it.
  void push_back(gdb::WaypointId_t const& waypoint);
  // Inserts a via point before the position and routes the legs around it; the new point.
  gdb::Route_t::via_iterator insert(gdb::Route_t::via_iterator position, gdb::WaypointId_t const& waypoint);
  // Erases the via points from `first` up to, not including, `last`; unless the range
  // reached the end of the route, the leg across the gap is built anew. The position
  // after the erased range.
  gdb::Route_t::via_iterator erase(gdb::Route_t::via_iterator first, gdb::Route_t::via_iterator last);
  // Builds every leg anew.
  void regenerate();

 protected:
  // Makes the leg that leaves `from` towards the next via point `to`, nodes included.
  virtual void BuildRoute(gdb::Route_t::via_iterator from, gdb::Route_t::via_iterator to);

  gdb::Route_t& mRoute;
  gdb::Database_t& mDatabase;
};

// Gives the travel time of a direct leg for a route profile.
using LegCalculator_t = std::function<glo::TimeSpan_t(gdb::Path_t const& leg, int profile)>;

class AutoRouter_t : public DirectRouter_t {
 public:
  AutoRouter_t(gdb::Route_t& route, mpl::MapFactory_t const& factory, gdb::Database_t& database);
  ~AutoRouter_t() override;

  // The calculator of every automatic router made afterwards (on any thread); an empty
  // one restores the default: an assumed speed per route profile.
  static void SetLegCalculator(LegCalculator_t calculator);
  // The default calculator's speed, in metres per second, for a route profile.
  static double DefaultSpeed(int profile);

 protected:
  void BuildRoute(gdb::Route_t::via_iterator from, gdb::Route_t::via_iterator to) override;

 private:
  mpl::MapFactory_t const& mFactory;
};

}  // namespace art
