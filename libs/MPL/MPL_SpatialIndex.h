// Spatial indexes of map boxes (region id to the map's engine box) and of area records
// (feature location to the record), R-trees over the boxes in which a box across the 180th
// meridian is filed as two rectangles; and the fixed stream form of the engine's positions,
// boxes, point lists and area records, which the map containers keep in their cache files.
// All values little-endian.
#pragma once

#include <map>
#include <vector>

#include "GEO_BoundingBox.h"
#include "GEO_SpatialMap.h"
#include "MDB_Coordinates.h"
#include "MDB_Geometry.h"

namespace bin {
class istream;
class ostream;
}  // namespace bin

namespace glo {
template <class Item, class Workspace, class Criteria, class Source>
class FoundItems_t;
}  // namespace glo

namespace mpl {

class Area_t;
struct Criteria_t;
class Map_t;

// The box of an engine box: the box itself.
struct BoxBoundingBox_t {
  geo::BoundingBox_t operator()(MDB_bbox_type const& box) const {
    return geo::BoundingBox_t(geo::Semicircle_t(box.north), geo::Semicircle_t(box.east), geo::Semicircle_t(box.south),
                              geo::Semicircle_t(box.west));
  }
};

using SpatialBoxIndex_t = geo::SpatialMap_t<unsigned int, MDB_bbox_type, BoxBoundingBox_t>;

// The box of an area record: its bounding box.
struct AreaBoundingBox_t {
  geo::BoundingBox_t operator()(mdb_ual_type_tag const& area) const { return BoxBoundingBox_t()(area.bbox); }
};

class SpatialAreaIndex_t : public geo::SpatialMap_t<unsigned int, mdb_ual_type_tag, AreaBoundingBox_t> {
 public:
  using geo::SpatialMap_t<unsigned int, mdb_ual_type_tag, AreaBoundingBox_t>::insert;
  // A copy of each record under its feature location, in order; a location present already
  // keeps its first record.
  void insert(std::vector<mdb_ual_type_tag> const& records);
  // The areas of a search, walked from the first to the end of the range: a copy of each
  // area's record, with its points, under its feature location.
  void insert(glo::FoundItems_t<Area_t, int, Criteria_t, mpl::Map_t>& found);
};

// One bounding polygon per region id: the coverage of each map of a product.
using BoundingPolys_t = std::map<unsigned int, mdb_ual_type_tag>;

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
// Type (2), subtype (1), feature location (4), label (4), box (16), points: 31 + 8 x count
// bytes; the engine-local fields are not written. A record read whole has zeros in them
// (its zone reference among them); from a failed stream its type, subtype, location and
// label stay as they were.
bin::ostream& operator<<(bin::ostream& out, mdb_ual_type_tag const& area);
bin::istream& operator>>(bin::istream& in, mdb_ual_type_tag& area);
