// A node that the automatic router placed between two via points of a route: its own
// position, the map data of the road junction, the turn instruction, the manoeuvre code
// and the travel time the router reported for it.
//
// Stream form (data version 144 on; the stream's text encoding becomes UTF-8 and stays):
//   position, waypoint type, u32 map id, u32 link id, extended feature id, u16 link type,
//   u32 travel time in whole seconds (rounded half away from zero), turn text (UTF-8 and
//   NUL), manoeuvre, leg, optional altitude (v >= 151). The graph's node id is not stored.
#pragma once

#include <cstdint>
#include <string>

#include "GDB_Maneuver.h"
#include "GDB_MapIds.h"
#include "GDB_Path.h"
#include "GDB_RoutePoint.h"
#include "GDB_WaypointType.h"
#include "GEO_Position.h"
#include "GLO_Optional.h"
#include "GLO_Time.h"

namespace doc {
class Input_t;
class Output_t;
}  // namespace doc

namespace gdb {

struct Waypoint100to143_t;
struct WaypointId100to143_t;

class RouteNode_t : public RoutePointIntf_t {
 public:
  static constexpr uint32_t gcNoId = 0xFFFFFFFF;
  // The symbol type of a node made by default.
  static constexpr WaypointType_t::Type_t gcDefaultType = WaypointType_t::Type_t(8);

  RouteNode_t() = default;
  // The fields from the arguments and a default leg.
  RouteNode_t(geo::Position_t const& position, glo::Optional_t<double> const& altitude,
              WaypointType_t::Type_t const& type, unsigned const& mapId, unsigned const& linkId, unsigned nodeId,
              ExtFeatureId_t const& featureId, uint16_t const& linkType, glo::TimeSpan_t const& travelTime,
              std::wstring const& turnDirections, gdb::Maneuver_t const& maneuver);
  // A node from the route-node waypoint of an old route: position and altitude of the old
  // waypoint, the map data of the old key (its feature class as the road class), the old
  // waypoint's travel time, turn text and manoeuvre (0 when it has none), and `path`.
  RouteNode_t(WaypointId100to143_t const& oldId, Waypoint100to143_t const& oldWaypoint, gdb::Path_t const& path);
  RouteNode_t(RouteNode_t const&) = default;
  RouteNode_t& operator=(RouteNode_t const&) = default;
  ~RouteNode_t() override;

  bool IsRouteNode() const override { return true; }
  RouteNode_t const& RouteNode() const override { return *this; }
  gdb::RouteWaypoint_t const& RouteWaypoint() const override;
  gdb::Maneuver_t Maneuver() const override { return mManeuver; }
  gdb::Path_t const& Path() const override { return mPath; }
  void Path(gdb::Path_t const& path) override { mPath = path; }
  geo::Position_t Position(RoutePointPositionIntf_t const&) const override { return mPosition; }
  glo::TimeSpan_t TravelTime() const override { return mTravelTime; }
  std::wstring TurnDirections() const override { return mTurnDirections; }
  void DebugPrint() const override;

  geo::Position_t const& Position() const { return mPosition; }
  WaypointType_t const& WaypointType() const { return mWaypointType; }
  uint32_t MapId() const { return mMapId; }
  uint32_t LinkId() const { return mLinkId; }
  ExtFeatureId_t const& FeatureId() const { return mFeatureId; }
  uint16_t LinkType() const { return mLinkType; }
  uint32_t NodeId() const { return mNodeId; }
  glo::Optional_t<double> const& Altitude() const { return mAltitude; }

  // Same position, waypoint type, map and link ids, feature id and link type; travel
  // time, text, manoeuvre, leg, node id and altitude take no part.
  bool Equal(RouteNode_t const& other) const;

  // Below data version 144 reading throws doc::InvalidVersionException_t. A failed
  // stream leaves the node as it was; a whole read sets the node id to none.
  void Read(doc::Input_t& in);
  // Below data version 144 writing is a broken precondition; a travel time whose whole
  // seconds do not fit 32 unsigned bits throws base::except::OutOfRange_t.
  void Write(doc::Output_t& out) const;

 private:
  geo::Position_t mPosition;
  gdb::WaypointType_t mWaypointType{gcDefaultType};
  uint32_t mMapId = 0;
  uint32_t mLinkId = gcNoId;
  ExtFeatureId_t mFeatureId;
  uint16_t mLinkType = 0;
  glo::TimeSpan_t mTravelTime;
  std::wstring mTurnDirections;
  gdb::Maneuver_t mManeuver;
  gdb::Path_t mPath;
  uint32_t mNodeId = gcNoId;
  glo::Optional_t<double> mAltitude;
};

}  // namespace gdb
