// A via point of a route: a stop (or a shaping point) at a waypoint of the database,
// named by its key. It carries the times the user fixed, the routing profile of the
// stretch that leaves it, and the times and distance the route calculates for it.
//
// Stream form (data version 144 on; v the data version):
//   waypoint key, leg, optional arrival and departure times, optional stop duration
//   (double seconds), optional aux values 1 and 2 (doubles), optional aux flag (bool),
//   i32 type (v >= 153), optional i32 profile id (v >= 167), optional default layover
//   (double seconds, v >= 178), optional suggested polyline (v >= 183).
// The calculated values are not stored.
#pragma once

#include <cstdint>

#include "GDB_Path.h"
#include "GDB_RoutePoint.h"
#include "GDB_WaypointId.h"
#include "GEO_Polyline.h"
#include "GLO_Optional.h"
#include "GLO_Time.h"

namespace doc {
class Input_t;
class Output_t;
}  // namespace doc

namespace gdb {

struct RouteWaypoint100to143_t;
struct Waypoint100to143_t;
struct WaypointId100to143_t;

class RouteWaypoint_t : public RoutePointIntf_t {
 public:
  // Via (a stop) and Shaping (passed without stopping); other stored values are kept.
  enum Type_t : int32_t { Via = 0, Shaping = 1 };

  RouteWaypoint_t() = default;
  RouteWaypoint_t(WaypointId_t const& id, gdb::Path_t const& path) : mWaypointId(id), mPath(path) {}
  // A via point of an old route: the key made from the old key and waypoint, the old leg,
  // fixed times and aux values; type Via, everything else unset.
  RouteWaypoint_t(RouteWaypoint100to143_t const& old, WaypointId100to143_t const& oldId,
                  Waypoint100to143_t const& oldWaypoint);
  RouteWaypoint_t(RouteWaypoint_t const&) = default;
  RouteWaypoint_t& operator=(RouteWaypoint_t const&) = default;
  ~RouteWaypoint_t() override;

  bool IsRouteNode() const override { return false; }
  gdb::RouteNode_t const& RouteNode() const override;
  RouteWaypoint_t const& RouteWaypoint() const override { return *this; }
  gdb::Maneuver_t Maneuver() const override;
  gdb::Path_t const& Path() const override { return mPath; }
  void Path(gdb::Path_t const& path) override { mPath = path; }
  geo::Position_t Position(RoutePointPositionIntf_t const& waypoints) const override;
  glo::TimeSpan_t TravelTime() const override;
  std::wstring TurnDirections() const override { return std::wstring(); }
  void DebugPrint() const override;

  WaypointId_t const& WaypointId() const { return mWaypointId; }
  void WaypointId(WaypointId_t const& id) { mWaypointId = id; }
  Type_t Type() const { return mType; }
  void Type(Type_t type) { mType = type; }

  // The times the user fixed.
  glo::Optional_t<glo::Time_t> const& ArrivalTime() const { return mArrivalTime; }
  void ArrivalTime(glo::Optional_t<glo::Time_t> const& time) { mArrivalTime = time; }
  glo::Optional_t<glo::TimeSpan_t> const& StopDuration() const { return mStopDuration; }
  void StopDuration(glo::Optional_t<glo::TimeSpan_t> const& span) { mStopDuration = span; }
  glo::Optional_t<glo::Time_t> const& DepartureTime() const { return mDepartureTime; }
  void DepartureTime(glo::Optional_t<glo::Time_t> const& time) { mDepartureTime = time; }

  // Values kept from older record formats: stored, copied and compared only.
  glo::Optional_t<double> const& AuxValue1() const { return mAuxValue1; }
  void AuxValue1(glo::Optional_t<double> const& value) { mAuxValue1 = value; }
  glo::Optional_t<double> const& AuxValue2() const { return mAuxValue2; }
  void AuxValue2(glo::Optional_t<double> const& value) { mAuxValue2 = value; }
  glo::Optional_t<bool> const& AuxFlag() const { return mAuxFlag; }
  void AuxFlag(glo::Optional_t<bool> const& value) { mAuxFlag = value; }

  // The values the route calculates (never stored).
  glo::Optional_t<glo::TimeSpan_t> const& CalculatedTravelTime() const { return mTravelTime; }
  void TravelTime(glo::Optional_t<glo::TimeSpan_t> const& span) { mTravelTime = span; }
  glo::Optional_t<glo::Time_t> const& CalculatedArrival() const { return mCalculatedArrival; }
  void CalculatedArrival(glo::Optional_t<glo::Time_t> const& time) { mCalculatedArrival = time; }
  glo::Optional_t<glo::Time_t> const& CalculatedDeparture() const { return mCalculatedDeparture; }
  void CalculatedDeparture(glo::Optional_t<glo::Time_t> const& time) { mCalculatedDeparture = time; }
  // Metres from this via point to the next one.
  glo::Optional_t<double> const& LegDistance() const { return mLegDistance; }
  void LegDistance(glo::Optional_t<double> const& metres) { mLegDistance = metres; }

  // The routing profile of the stretch leaving this point; 0 or unset: the route's own.
  glo::Optional_t<int> const& ProfileId() const { return mProfileId; }
  void ProfileId(glo::Optional_t<int> const& id) { mProfileId = id; }
  // The stop duration assumed when the user fixed none.
  glo::Optional_t<glo::TimeSpan_t> const& DefaultLayover() const { return mDefaultLayover; }
  void DefaultLayover(glo::Optional_t<glo::TimeSpan_t> const& span) { mDefaultLayover = span; }
  // A line the automatic router is to follow for the leg leaving this point.
  glo::Optional_t<geo::Polyline_t> const& SuggestedPolyline() const { return mSuggestedPolyline; }
  void SuggestedPolyline(glo::Optional_t<geo::Polyline_t> const& line) { mSuggestedPolyline = line; }

  // The fixed departure, else the calculated one.
  glo::Optional_t<glo::Time_t> DepartureTimeForDisplay() const;
  // The fixed arrival, else the calculated one.
  glo::Optional_t<glo::Time_t> ArrivalTimeForDisplay() const;
  // The stop duration when fixed; else the default layover when no time is fixed; else
  // departure minus arrival for display (both must then be known: a broken precondition
  // otherwise).
  glo::TimeSpan_t LayoverTimeForDisplay() const;

  // Same waypoint name (type and flag of the key aside), type, fixed times, aux values,
  // default layover, profile and suggested line. The leg and the calculated values take
  // no part.
  bool Equal(RouteWaypoint_t const& other) const;

  // Below data version 144 reading throws doc::InvalidVersionException_t. A profile id
  // the profile manager does not know is dropped. A failed stream leaves the point as it
  // was; a whole read clears the calculated values.
  void Read(doc::Input_t& in);
  // Below data version 144 writing is a broken precondition.
  void Write(doc::Output_t& out) const;

 private:
  gdb::WaypointId_t mWaypointId;
  gdb::Path_t mPath;
  Type_t mType = Via;
  glo::Optional_t<glo::Time_t> mArrivalTime;
  glo::Optional_t<glo::TimeSpan_t> mStopDuration;
  glo::Optional_t<glo::Time_t> mDepartureTime;
  glo::Optional_t<glo::TimeSpan_t> mTravelTime;
  glo::Optional_t<double> mAuxValue1;
  glo::Optional_t<double> mAuxValue2;
  glo::Optional_t<bool> mAuxFlag;
  glo::Optional_t<glo::Time_t> mCalculatedArrival;
  glo::Optional_t<glo::Time_t> mCalculatedDeparture;
  glo::Optional_t<double> mLegDistance;
  glo::Optional_t<int> mProfileId;
  glo::Optional_t<glo::TimeSpan_t> mDefaultLayover;
  glo::Optional_t<geo::Polyline_t> mSuggestedPolyline;
};

}  // namespace gdb
