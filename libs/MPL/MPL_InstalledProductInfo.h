// The coverage of the maps of a product installed on the computer: each map's box from the
// product's region directory, and its bounding polygon and clip regions from the special
// areas that the base map and the detail maps carry (bounding polygons labelled with the
// region id of the map they outline).
#pragma once

#include "MPL_MapsDataFactory.h"

namespace mpl {

class LoadInstalledProductInfoStrategy_t : public LoadProductInfoStrategyIntf_t {
 public:
  // One polygon per region id found among the map's bounding-polygon areas (the one with
  // most points wins); entries for other ids stay. Nothing on a closed map.
  void LoadProductBoundingPolys(tdb::Product_t const& product, Map_t const& map,
                                BoundingPolys_t& polys) const override;
  // The largest bounding polygon of the region near the box; the area is replaced only by
  // a polygon with more points than it holds. Nothing on a closed map.
  void LoadMapBoundingPoly(tdb::Product_t const& product, Map_t const& map, geo::Box_t const& box,
                           unsigned int regionId, mdb_ual_type_tag& area) const override;
  // The map's clip-region areas at the resolution, or, when it has none, the region's
  // bounding polygon from this thread's base map.
  void LoadProductClipRegions(tdb::Product_t const& product, unsigned char resolution, Map_t const& map,
                              unsigned int regionId, SpatialAreaIndex_t& index) const override;
  // One box per installed region, from the region directory.
  void LoadProductBoundingBoxes(tdb::Product_t const& product, SpatialBoxIndex_t& index) const override;
  // Not known for installed products: a broken precondition.
  geo::Box_t ProductExtents(tdb::Product_t const& product) const override;
  // Every product that does not come from a map card.
  bool SupportsProduct(tdb::Product_t const& product) const override;

  // The region id a bounding polygon's label names: an unsigned decimal number after
  // leading white space and one sign (a minus negates it in unsigned arithmetic); 0 for
  // a text without digits; base::except::OutOfRange_t beyond 32 bits.
  static unsigned int RegionIdFromLabel(std::string const& label);
};

}  // namespace mpl
