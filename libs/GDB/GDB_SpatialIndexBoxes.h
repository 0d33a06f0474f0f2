// The boxes under which the database's spatially indexed tables file their items.
//
// An item whose own box is empty is filed under the nowhere box: both corners one unit
// beyond the north pole at longitude 0. It stays in its table and in the index, but no
// query box with valid latitudes ever meets it.
//
// A box whose east edge lies below its west edge crosses the 180-degree meridian; the
// spatial index files it as two rectangles (see geo::SpatialIndex_t).
#pragma once

#include "GEO_BoundingBox.h"
#include "GEO_Box.h"
#include "GEO_Position.h"
#include "GLO_Optional.h"

namespace gdb {

class KmlOverlayData_t;
class Track_t;
class Waypoint_t;

// The latitude of both corners of the nowhere box.
inline constexpr geo::Semicircle_t gcNowhereLat = geo::gcMaxLat + 1;

// (gcNowhereLat, 0, gcNowhereLat, 0).
geo::BoundingBox_t NowhereBoundingBox();

// The box as the index takes it: the box itself, or the nowhere box when it is empty.
geo::BoundingBox_t IndexBoundingBox(geo::Box_t const& box);

// The box of a waypoint's proximity circle. Without a distance it is the position itself.
// With a distance of d metres the north, east and south edges are where travelling d from
// the position towards 0, 90 and 180 degrees ends; the west edge mirrors the east edge
// about the position in wrapping 32-bit arithmetic. Nothing is clamped at the poles, and a
// circle reaching across the 180-degree meridian gives east < west.
geo::BoundingBox_t ProximityBoundingBox(geo::Position_t const& position, glo::Optional_t<double> const& proximity);

// The index box of an item that keeps a box of its own, read through its BoundingBox()
// member (the nowhere box when that is empty).
template <class Item>
struct BoundingBoxAccessorFunctor_t {
  geo::BoundingBox_t operator()(Item const& item) const { return IndexBoundingBox(item.BoundingBox()); }
};

// A track is filed under the box of its statistics, recalculated first when they are
// stale.
template <>
struct BoundingBoxAccessorFunctor_t<Track_t> {
  geo::BoundingBox_t operator()(Track_t const& track) const;
};

// A KML overlay is filed under the box recorded in its entry.
template <>
struct BoundingBoxAccessorFunctor_t<KmlOverlayData_t> {
  geo::BoundingBox_t operator()(KmlOverlayData_t const& overlay) const;
};

// A waypoint is filed under the box of its proximity circle (its position without one).
struct WaypointProximityBoundingBoxFunctor_t {
  geo::BoundingBox_t operator()(Waypoint_t const& waypoint) const;
};

// A position as a point rectangle, for temporary maps of positions.
struct PositionBoundingBoxFunctor_t {
  geo::BoundingBox_t operator()(geo::Position_t const& position) const {
    return geo::BoundingBox_t(position.Lat(), position.Lon(), position.Lat(), position.Lon());
  }
};

}  // namespace gdb
