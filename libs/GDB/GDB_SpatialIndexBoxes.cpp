#include "GDB_SpatialIndexBoxes.h"

#include <cstdint>

#include "GDB_KmlOverlayData.h"
#include "GDB_Track.h"
#include "GDB_Waypoint.h"
#include "GEO_Line.h"
#include "GEO_Vector.h"

namespace gdb {

namespace gdb_spatial_index_boxes {

geo::Position_t Destination(geo::Position_t const& start, double distance, double heading) {
  return geo::Line_t(geo::Vector_t(start, distance, heading)).B();
}

// Whether the pole at `poleLat` lies within `distance` metres of `position`.
bool ReachesPole(geo::Position_t const& position, double distance, geo::Semicircle_t poleLat) {
  return geo::Vector_t(geo::Line_t(position, geo::Position_t(poleLat, position.Lon()))).Distance() <= distance;
}

}  // namespace gdb_spatial_index_boxes

geo::BoundingBox_t NowhereBoundingBox() { return geo::BoundingBox_t(gcNowhereLat, 0, gcNowhereLat, 0); }

geo::BoundingBox_t IndexBoundingBox(geo::Box_t const& box) {
  return box.IsEmpty() ? NowhereBoundingBox() : geo::BoundingBox_t(box);
}

geo::BoundingBox_t ProximityBoundingBox(geo::Position_t const& position, glo::Optional_t<double> const& proximity) {
  if (!proximity.IsKnown()) return geo::BoundingBox_t(position.Lat(), position.Lon(), position.Lat(), position.Lon());
  using gdb_spatial_index_boxes::Destination;
  const double distance = proximity.Value();
  const geo::Semicircle_t east = Destination(position, distance, 90.0).Lon();
  const geo::Semicircle_t north = Destination(position, distance, 0.0).Lat();
  const geo::Semicircle_t south = Destination(position, distance, 180.0).Lat();
  const geo::Semicircle_t west = static_cast<geo::Semicircle_t>(2u * static_cast<std::uint32_t>(position.Lon()) -
                                                                static_cast<std::uint32_t>(east));
  // A circle over a pole: the destination to the north (or south) lies beyond the pole on
  // the far meridian, and would leave the box short of the pole or even below the
  // waypoint itself, so that the waypoint drops out of the area finds around its own
  // position. Such a circle holds every longitude near the pole: its box reaches the pole
  // and spans every longitude.
  using gdb_spatial_index_boxes::ReachesPole;
  const bool overNorth = ReachesPole(position, distance, geo::gcMaxLat);
  const bool overSouth = ReachesPole(position, distance, geo::gcMinLat);
  if (overNorth || overSouth) {
    return geo::BoundingBox_t(overNorth ? geo::gcMaxLat : north, geo::gcMaxLon, overSouth ? geo::gcMinLat : south,
                              geo::gcMinLon);
  }
  return geo::BoundingBox_t(north, east, south, west);
}

geo::BoundingBox_t BoundingBoxAccessorFunctor_t<Track_t>::operator()(Track_t const& track) const {
  return IndexBoundingBox(track.Stats().Box);
}

geo::BoundingBox_t BoundingBoxAccessorFunctor_t<KmlOverlayData_t>::operator()(KmlOverlayData_t const& overlay) const {
  return IndexBoundingBox(overlay.Box());
}

geo::BoundingBox_t WaypointProximityBoundingBoxFunctor_t::operator()(Waypoint_t const& waypoint) const {
  return ProximityBoundingBox(waypoint.Position(), waypoint.Proximity());
}

}  // namespace gdb
