// One route record of an ADM file: the route header and its route waypoints.
#pragma once

#include <string>
#include <vector>

#include "ADM_Waypoint.h"

namespace gdb {
class Database_t;
class Route_t;
class RouteId_t;
}  // namespace gdb

namespace adm {

class Route_t {
 public:
  // Decodes the header at the file's position and then its route waypoints; a route
  // waypoint whose latitude lies beyond a pole is dropped.
  Route_t(fil::FileIntf_t& file, DescriptorTable_t const& headerTable, DescriptorTable_t const& waypointTable);
  // The record of a database route: each via's stored waypoint (gdb::KeyNotFound_t when
  // one is missing) with no extended feature id. Auto-routed nodes are not kept.
  Route_t(gdb::Database_t const& database, gdb::RouteId_t const& key, gdb::Route_t const& route);

  void Write(fil::FileIntf_t& file, DescriptorTable_t const& headerTable, DescriptorTable_t const& waypointTable) const;
  gdb::RouteId_t ProduceGdbRouteId() const;
  void UpdateDTableStringSizes(DescriptorTable_t& headerTable, DescriptorTable_t& waypointTable) const;

  std::wstring const& Name() const { return mName; }
  std::vector<Waypoint_t> const& Waypoints() const { return mWaypoints; }

 private:
  std::wstring mName;
  std::vector<Waypoint_t> mWaypoints;
};

}  // namespace adm
