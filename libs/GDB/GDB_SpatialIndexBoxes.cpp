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
