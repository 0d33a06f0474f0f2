/*
 * Builds, compares, prints and stores the via points of a route. Write and Read walk the same
 * fields in the same order, and the later fields depend on the data version, so the two must
 * change together. Calculated times and the leg distance live in memory only: neither stream
 * method handles them, and the display getters fall back on the calculated times where the user
 * fixed none.
 */
#include "GDB_RouteWaypoint.h"

#include <string>
#include <utility>

#include "BASE_Exception.h"
#include "BIN_Stream.h"
#include "DOC_Document.h"
#include "DOC_Exception.h"
#include "GDB_Maneuver.h"
#include "GDB_OldRoute.h"
#include "GDB_OptionalTime.h"
#include "GDB_ProfileManagerIntf.h"
#include "GDB_RouteNode.h"
#include "GDB_RoutePointPosition.h"
#include "GDB_Versioned.h"
#include "WIN_DebugServer.h"

namespace gdb {

namespace gdb_route_waypoint {
constexpr unsigned short kFirstVersion = 144;
// The first data version whose stream holds each field. A version 170 stream, for example, carries
// the type and the profile id but neither the default layover nor the suggested polyline.
constexpr Versions_t kType = Since(153);
constexpr Versions_t kProfileId = Since(167);
constexpr Versions_t kDefaultLayover = Since(178);
constexpr Versions_t kSuggestedPolyline = Since(183);


std::wstring LocalText(glo::Time_t const& time) {
  return time.ToStringLocal(glo::Time_t::eShortDate, glo::Time_t::eMediumTime);
}

void PrintLine(wchar_t const* label, std::wstring const& value) {
  win::DebugServer().PrintStr((std::wstring(L"\t\t\t\t") + label + value + L"\n").c_str());
}
}  // namespace gdb_route_waypoint

RouteWaypoint_t::RouteWaypoint_t(RouteWaypoint100to143_t const& old, WaypointId100to143_t const& oldId,
                                 Waypoint100to143_t const& oldWaypoint)
    : mWaypointId(oldId, oldWaypoint),
      mPath(old.path),
      mType(Via),
      mArrivalTime(old.arrivalTime),
      mStopDuration(old.stopDuration),
      mDepartureTime(old.departureTime),
      mAuxValue1(old.auxValue1),
      mAuxValue2(old.auxValue2),
      mAuxFlag(old.auxFlag) {}

RouteWaypoint_t::~RouteWaypoint_t() = default;

// A via point holds no route node, so callers have to test IsRouteNode() first; this ends in an
// assertion instead of a result. Maneuver() follows the same rule.
gdb::RouteNode_t const& RouteWaypoint_t::RouteNode() const {
  ::base::except::Assert_t(__FILE__, static_cast<uint16_t>(__LINE__));
}

gdb::Maneuver_t RouteWaypoint_t::Maneuver() const {
  ::base::except::Assert_t(__FILE__, static_cast<uint16_t>(__LINE__));
}

// Only the key is stored here, so the position is looked up through `waypoints` on every call.
geo::Position_t RouteWaypoint_t::Position(RoutePointPositionIntf_t const& waypoints) const {
  return waypoints.Position(mWaypointId);
}

// An unset time comes back as a default span; CalculatedTravelTime() lets a caller tell the two
// apart.
glo::TimeSpan_t RouteWaypoint_t::TravelTime() const {
  return mTravelTime.IsKnown() ? mTravelTime.Value() : glo::TimeSpan_t();
}

glo::Optional_t<glo::Time_t> RouteWaypoint_t::DepartureTimeForDisplay() const {
  return mDepartureTime.IsKnown() ? mDepartureTime : mCalculatedDeparture;
}

glo::Optional_t<glo::Time_t> RouteWaypoint_t::ArrivalTimeForDisplay() const {
  return mArrivalTime.IsKnown() ? mArrivalTime : mCalculatedArrival;
}

glo::TimeSpan_t RouteWaypoint_t::LayoverTimeForDisplay() const {
  if (mStopDuration.IsKnown()) return mStopDuration.Value();
  // One fixed time is enough to rule the default out. With a default of 30 minutes, a fixed
  // arrival at 10:00 and a calculated departure at 10:20, the result is 20 minutes, not 30.
  if (mDefaultLayover.IsKnown() && !mArrivalTime.IsKnown() && !mDepartureTime.IsKnown()) {
    return mDefaultLayover.Value();
  }
  return DepartureTimeForDisplay().Value() - ArrivalTimeForDisplay().Value();
}

bool RouteWaypoint_t::Equal(RouteWaypoint_t const& other) const {
  // Since nothing calculated is compared, recalculating a route leaves its via points equal to
  // their earlier copies.
  return mWaypointId.Name().Equals(other.mWaypointId.Name()) && mType == other.mType &&
         mArrivalTime.Equal(other.mArrivalTime) && mDepartureTime.Equal(other.mDepartureTime) &&
         mStopDuration.Equal(other.mStopDuration) && mAuxValue1.Equal(other.mAuxValue1) &&
         mAuxValue2.Equal(other.mAuxValue2) && mAuxFlag.Equal(other.mAuxFlag) &&
         mDefaultLayover.Equal(other.mDefaultLayover) && mProfileId.Equal(other.mProfileId) &&
         mSuggestedPolyline.Equal(other.mSuggestedPolyline);
}

void RouteWaypoint_t::Write(doc::Output_t& out) const {
  using namespace gdb_route_waypoint;
  BASE_ASSERT(DataVersion(out) >= kFirstVersion);
  mWaypointId.Write(out);
  mPath.Write(out);
  out << mArrivalTime << mDepartureTime;
  WriteOptional(out, SpanSeconds(mStopDuration));
  WriteOptional(out, mAuxValue1);
  WriteOptional(out, mAuxValue2);
  WriteOptional(out, mAuxFlag);
  // From here on a field is left out when the stream's version is too old for it. A Shaping point
  // written at version 150 loses its type and reads back as Via.
  WriteField(out, kType, static_cast<int32_t>(mType));
  WriteOptionalField(out, kProfileId, mProfileId);
  WriteOptionalField(out, kDefaultLayover, SpanSeconds(mDefaultLayover));
  WriteOptionalField(out, kSuggestedPolyline, mSuggestedPolyline);
}

void RouteWaypoint_t::Read(doc::Input_t& in) {
  using namespace gdb_route_waypoint;
  // Tested before the version, so a stream that has already failed returns quietly instead of
  // throwing.
  if (!in.Stream().good()) return;
  if (DataVersion(in) < kFirstVersion) {
    BASE_THROW(doc::InvalidVersionException_t, DataVersion(in), kFirstVersion,
               L"Route points of this form are stored from data version 1.44 on.");
  }
  // Everything is read into a new point that replaces this one in the last step. That keeps this
  // point whole when the stream fails midway, and it is also what clears the calculated values,
  // which start unset in the new point.
  RouteWaypoint_t fresh;
  fresh.mWaypointId.Read(in);
  fresh.mPath.Read(in);
  in >> fresh.mArrivalTime >> fresh.mDepartureTime;
  glo::Optional_t<double> stop;
  ReadOptional(in, stop);
  ReadOptional(in, fresh.mAuxValue1);
  ReadOptional(in, fresh.mAuxValue2);
  ReadOptional(in, fresh.mAuxFlag);
  // Stays Via for streams older than the type field.
  int32_t type = Via;
  ReadField(in, kType, type);
  // Held apart from the new point until the profile manager has confirmed the id.
  glo::Optional_t<int> profile;
  ReadOptionalField(in, kProfileId, profile);
  glo::Optional_t<double> layover;
  ReadOptionalField(in, kDefaultLayover, layover);
  ReadOptionalField(in, kSuggestedPolyline, fresh.mSuggestedPolyline);
  // Has to come before the conversions and the final assignment, so that values from a broken read
  // are not taken over.
  if (!in.Stream().good()) return;
  fresh.mStopDuration = SecondsSpan(stop);
  fresh.mDefaultLayover = SecondsSpan(layover);
  // The number is not checked against the enumerators; the enum's fixed 32-bit base lets an
  // unknown value survive and be written back unchanged.
  fresh.mType = static_cast<Type_t>(type);
  if (profile.IsKnown() && pro::ProfileManager().ProfileExists(profile.Value())) fresh.mProfileId = profile;
  *this = fresh;
}

void RouteWaypoint_t::DebugPrint() const {
  using namespace gdb_route_waypoint;
  win::DebugServer_t& log = win::DebugServer();
  log.PrintStr("\t\t\tRouteWayPoint_t Debug Info\n");
  PrintLine(L"Name: ", mWaypointId.Name().Str());
  if (mCalculatedArrival.IsKnown()) PrintLine(L"Calculated ArivalTime: ", LocalText(mCalculatedArrival.Value()));
  if (mArrivalTime.IsKnown()) PrintLine(L"ArivalTime: ", LocalText(mArrivalTime.Value()));
  if (mDepartureTime.IsKnown()) PrintLine(L"DepartureTime: ", LocalText(mDepartureTime.Value()));
  if (mProfileId.IsKnown()) PrintLine(L"ProfileId : ", std::to_wstring(mProfileId.Value()));
  geo::Polyline_t const& line = mPath.Polyline();
  // front() and back() need at least one point, hence the early return.
  if (line.empty()) {
    log.PrintStr("\t\t\t\tno polyline\n");
    return;
  }
  PrintLine(L"Path front Lat: ",
            std::to_wstring(line.front().Lat()) + L"\tLon: " + std::to_wstring(line.front().Lon()));
  PrintLine(L"Path back Lat: ", std::to_wstring(line.back().Lat()) + L"\tLon: " + std::to_wstring(line.back().Lon()));
}

}  // namespace gdb
