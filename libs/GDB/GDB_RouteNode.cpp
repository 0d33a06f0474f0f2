/*
 * Builds, compares, stores and prints the route points that lie between via points. Write and Read
 * mirror each other field by field, so a change to one needs the same change in the other. Both
 * first check the data version and switch the stream to UTF-8, and both pass the altitude through
 * the same version condition. Travel time is kept as a span in memory but stored as whole seconds,
 * so fractions do not survive a round trip.
 */
#include "GDB_RouteNode.h"

#include <cmath>
#include <utility>

#include "BASE_Exception.h"
#include "BIN_Stream.h"
#include "DOC_Document.h"
#include "DOC_Exception.h"
#include "GDB_OldWaypoint.h"
#include "GDB_Versioned.h"
#include "WIN_DebugServer.h"
#include "WIN_Encoding.h"

namespace gdb {

namespace gdb_route_node {
constexpr unsigned short kFirstVersion = 144;
constexpr Versions_t kAltitude = Since(151);

// The travel time in whole seconds, halves away from zero.
uint32_t WholeSeconds(glo::TimeSpan_t const& span) {
  const double seconds = span.Seconds();
  // Adding or subtracting a half before truncation rounds halves away from zero: 2.5 becomes 3.0
  // and gives 3, while -0.5 becomes -1.0 and gives -1, which the range check rejects. A span of
  // -0.4 truncates to negative zero, which passes and is stored as 0.
  const double rounded = std::trunc(seconds >= 0 ? seconds + 0.5 : seconds - 0.5);
  // The condition is written as a negated range so that NaN, which fails every comparison, also
  // throws instead of reaching the cast.
  if (!(rounded >= 0 && rounded <= 4294967295.0)) {
    BASE_THROW(base::except::OutOfRange_t, L"A route node's travel time does not fit 32 bits.");
  }
  return static_cast<uint32_t>(rounded);
}
}  // namespace gdb_route_node

RouteNode_t::RouteNode_t(geo::Position_t const& position, glo::Optional_t<double> const& altitude,
                         WaypointType_t::Type_t const& type, unsigned const& mapId, unsigned const& linkId,
                         unsigned nodeId, ExtFeatureId_t const& featureId, uint16_t const& linkType,
                         glo::TimeSpan_t const& travelTime, std::wstring const& turnDirections,
                         gdb::Maneuver_t const& maneuver)
    : mPosition(position),
      mWaypointType(type),
      mMapId(mapId),
      mLinkId(linkId),
      mFeatureId(featureId),
      mLinkType(linkType),
      mTravelTime(travelTime),
      mTurnDirections(turnDirections),
      mManeuver(maneuver),
      mNodeId(nodeId),
      mAltitude(altitude) {}

RouteNode_t::RouteNode_t(WaypointId100to143_t const& oldId, Waypoint100to143_t const& oldWaypoint,
                         gdb::Path_t const& path)
    : mPosition(oldWaypoint.position.Position()),
      mWaypointType(oldId.type),
      mMapId(oldId.mapId),
      mLinkId(oldId.linkId),
      mFeatureId(oldId.extFeatureId),
      mLinkType(oldId.featureClass),
      mTravelTime(oldWaypoint.travelTime),
      mTurnDirections(oldWaypoint.turnDirections),
      mManeuver(oldWaypoint.maneuver.IsKnown() ? oldWaypoint.maneuver.Value() : gdb::Maneuver_t()),
      mPath(path),
      mNodeId(gcNoId),
      mAltitude(oldWaypoint.position.Altitude()) {}

RouteNode_t::~RouteNode_t() = default;

// A node has no via point to return a reference to, so this call ends in an assertion; test
// IsRouteNode first.
gdb::RouteWaypoint_t const& RouteNode_t::RouteWaypoint() const {
  ::base::except::Assert_t(__FILE__, static_cast<uint16_t>(__LINE__));
}

bool RouteNode_t::Equal(RouteNode_t const& other) const {
  // Coordinates are compared exactly, without a tolerance, so the smallest shift makes two nodes
  // differ.
  return mPosition.Lat() == other.mPosition.Lat() && mPosition.Lon() == other.mPosition.Lon() &&
         mWaypointType.Equals(other.mWaypointType) && mMapId == other.mMapId && mLinkId == other.mLinkId &&
         mFeatureId == other.mFeatureId && mLinkType == other.mLinkType;
}

void RouteNode_t::Write(doc::Output_t& out) const {
  using namespace gdb_route_node;
  BASE_ASSERT(DataVersion(out) >= kFirstVersion);
  // Converted before anything is written, so a travel time out of range throws without leaving
  // half a node in the stream.
  const uint32_t travelSeconds = WholeSeconds(mTravelTime);
  bin::ostream& s = out.Stream();
  s.encodingp(win::Utf8Encoding());
  out << mPosition;
  mWaypointType.Write(out);
  s << mMapId << mLinkId;
  mFeatureId.Write(out);
  s << mLinkType << travelSeconds << mTurnDirections;
  mManeuver.Write(out);
  mPath.Write(out);
  WriteOptionalField(out, kAltitude, mAltitude);
}

void RouteNode_t::Read(doc::Input_t& in) {
  using namespace gdb_route_node;
  bin::istream& s = in.Stream();
  if (!s.good()) return;
  // Tested after the stream state, so a stream that has already failed returns quietly instead of
  // throwing.
  if (DataVersion(in) < kFirstVersion) {
    BASE_THROW(doc::InvalidVersionException_t, DataVersion(in), kFirstVersion,
               L"Route points of this form are stored from data version 1.44 on.");
  }
  s.encodingg(win::Utf8Encoding());
  // Fields go into a default node that replaces this one only after the last read succeeded. Its
  // node id is never read, which is how the id ends as gcNoId.
  RouteNode_t fresh;
  uint32_t travelSeconds = 0;
  in >> fresh.mPosition;
  fresh.mWaypointType.Read(in);
  s >> fresh.mMapId >> fresh.mLinkId;
  fresh.mFeatureId.Read(in);
  s >> fresh.mLinkType >> travelSeconds >> fresh.mTurnDirections;
  fresh.mManeuver.Read(in);
  fresh.mPath.Read(in);
  ReadOptionalField(in, kAltitude, fresh.mAltitude);
  if (!s.good()) return;
  fresh.mTravelTime = glo::TimeSpan_t(static_cast<double>(travelSeconds));
  *this = fresh;
}

void RouteNode_t::DebugPrint() const {
  win::DebugServer_t& log = win::DebugServer();
  std::wstring type;
  try {
    type = mWaypointType.String();
  } catch (base::except::OutOfRange_t const&) {
    // Types beyond the named ones print as their number.
    type = std::to_wstring(static_cast<int32_t>(mWaypointType.Type()));
  }
  log.PrintStr((L"\n\t\t\tRouteNode_t Debug Info:\n\t\t\t\tType String: " + type + L"\n").c_str());
  log.PrintStr((L"\t\t\t\tLat: " + std::to_wstring(mPosition.Lat()) + L"\tLon: " + std::to_wstring(mPosition.Lon()) +
                L"\n")
                   .c_str());
}

}  // namespace gdb
