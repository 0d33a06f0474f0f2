// Spatial indexes of map boxes (region id to the map's engine box, an R-tree over the boxes;
// a box across the 180th meridian is filed as two rectangles) and the fixed stream form of
// the engine's positions, boxes and point lists, which the map containers keep in their
// cache files. All values little-endian.
#pragma once

#include <vector>

#include "GEO_BoundingBox.h"
#include "GEO_SpatialMap.h"
#include "MDB_Coordinates.h"

namespace bin {
class istream;
class ostream;
}  // namespace bin

namespace mpl {

// The box of an engine box: the box itself.
struct BoxBoundingBox_t {
  geo::BoundingBox_t operator()(MDB_bbox_type const& box) const {
    return geo::BoundingBox_t(geo::Semicircle_t(box.north), geo::Semicircle_t(box.east), geo::Semicircle_t(box.south),
                              geo::Semicircle_t(box.west));
  }
};

using SpatialBoxIndex_t = geo::SpatialMap_t<unsigned int, MDB_bbox_type, BoxBoundingBox_t>;

}  // namespace mpl

// Latitude, longitude: 8 bytes.
bin::ostream& operator<<(bin::ostream& out, scposn_type const& point);
bin::istream& operator>>(bin::istream& in, scposn_type& point);
// North, east, south, west: 16 bytes.
bin::ostream& operator<<(bin::ostream& out, MDB_bbox_type const& box);
bin::istream& operator>>(bin::istream& in, MDB_bbox_type& box);
// A 32-bit count, then the points. Reading appends to the vector; a count larger than the
// bytes the stream has left fails the stream before anything is reserved or appended, and
// only points that the stream delivered whole are appended.
bin::ostream& operator<<(bin::ostream& out, std::vector<scposn_type> const& points);
bin::istream& operator>>(bin::istream& in, std::vector<scposn_type>& points);
