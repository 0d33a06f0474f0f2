// One leg of a route: the line from a route point to the next one. A leg is a direct
// great-circle line between its ends, a line through given positions, or a road link of a
// routable map (then it keeps the map's identifiers of that road). It keeps the box of its
// positions and, when the router measured them, the ascent and descent along it.
//
// Stream form (by data version v):
//   name (String_t), i32 type, u32 link id, u32 map id, link type (u16; one byte for
//   v <= 100), i32 direction, the positions and their box (plain forms from 144 on, the
//   forms with altitudes before), the extended feature id (v >= 108), an empty polyline
//   and box with altitudes (112 <= v <= 143), optional ascent and descent (v >= 151).
#pragma once

#include <cstdint>
#include <string>

#include "GDB_MapIds.h"
#include "GEO_Box.h"
#include "GEO_Polyline.h"
#include "GEO_Vector.h"
#include "GLO_Optional.h"

namespace doc {
class Input_t;
class Output_t;
}  // namespace doc

namespace gdb {

class RoutePointPositionIntf_t;
class WaypointId_t;

class Path_t {
 public:
  enum Type_t : int32_t { AlongLine = 0, RoadLink = 1, Other = 2, Direct = 3 };
  enum Direction_t : int32_t { None = 0, Forward = 1, Backward = 2 };

  static constexpr uint32_t gcNoLinkId = 0xFFFFFFFF;

  // A direct leg without positions.
  Path_t() = default;
  // Every field from the arguments, the box from the polyline; no name, ascent or descent.
  Path_t(Type_t type, unsigned linkId, ExtFeatureId_t const& featureId, unsigned mapId, unsigned short linkType,
         Direction_t direction, geo::Polyline_t const& polyline);
  // A direct leg along the great circle from `from` to `to`.
  Path_t(geo::Position_t const& from, geo::Position_t const& to);
  // A leg along `from`, the positions of `through`, then `to` (type AlongLine, forward).
  Path_t(geo::Position_t const& from, geo::Position_t const& to, geo::Polyline_t const& through);
  // A direct leg between two waypoints of the database, whose positions `waypoints` gives.
  // A key the database does not hold is a broken precondition (base::except::Assert_t),
  // `from` checked first.
  Path_t(WaypointId_t const& from, WaypointId_t const& to, RoutePointPositionIntf_t const& waypoints);

  // The positions become the great-circle line from `from` to `to`; only the positions
  // and the box change.
  void BuildFromDirect(geo::Position_t const& from, geo::Position_t const& to);

  std::wstring const& Name() const { return mName; }
  // The leg's text, as a unit's route link carries it.
  void Name(std::wstring const& name) { mName = name; }
  Type_t Type() const { return mType; }
  uint32_t LinkId() const { return mLinkId; }
  ExtFeatureId_t const& FeatureId() const { return mFeatureId; }
  uint32_t MapId() const { return mMapId; }
  uint16_t LinkType() const { return mLinkType; }
  Direction_t Direction() const { return mDirection; }
  geo::Polyline_t const& Polyline() const { return mPolyline; }
  // Replaces the positions; the box follows them.
  void Polyline(geo::Polyline_t const& polyline);
  geo::Box_t const& BoundingBox() const { return mBoundingBox; }
  glo::Optional_t<double> const& Ascent() const { return mAscent; }
  glo::Optional_t<double> const& Descent() const { return mDescent; }
  // Set by the router's ascent and descent step.
  void Ascent(glo::Optional_t<double> const& metres) { mAscent = metres; }
  void Descent(glo::Optional_t<double> const& metres) { mDescent = metres; }

  // Metres: a direct leg measures from its first to its last position alone; every other
  // kind adds up the distances between consecutive positions.
  double Length() const;
  // Bearing and distance from the first to the last position; unset without positions.
  glo::Optional_t<geo::Vector_t> Vector() const;

  // The leg run backwards: the positions in reverse order and the direction swapped.
  void Reverse();

  // A type outside 0..3 or a direction outside 0..2 fails the stream; any failure leaves
  // the leg as it was. The box is taken as stored.
  void Read(doc::Input_t& in);
  // A polyline of 2^32 positions or more throws base::except::OutOfRange_t.
  void Write(doc::Output_t& out) const;

 private:
  std::wstring mName;
  Type_t mType = Direct;
  uint32_t mLinkId = gcNoLinkId;
  ExtFeatureId_t mFeatureId;
  uint32_t mMapId = 0;
  uint16_t mLinkType = 0;
  Direction_t mDirection = None;
  geo::Polyline_t mPolyline;
  geo::Box_t mBoundingBox;
  glo::Optional_t<double> mAscent;
  glo::Optional_t<double> mDescent;
};

}  // namespace gdb
