// Heights of the ground and depths of the water from the elevation model (DEM) of the
// current map product: maps already open in a cache first, then the detailed maps whose
// boxes hold the position, opened one by one, last the product's base map. Every answer is
// in metres; unset means no value there, and a missing medium or a map error also gives an
// unset value, never an exception. Nothing answers for a product without an elevation
// model or while the factory's base map is closed.
#pragma once

#include "GLO_Optional.h"

namespace geo {
class Position_t;
}  // namespace geo

namespace tdb {
class Product_t;
}  // namespace tdb

namespace mpl {
class MapCachingIntf_t;
}  // namespace mpl

namespace map {

class MapCache_t;

// The height at a position with the view map cache and its map factory: the cache's maps
// that the position meets (opening pending ones in lazy mode), else the detailed maps that
// cover it, each opened for the lookup and closed again, else the base map.
glo::Optional_t<double> GetDemElevation(geo::Position_t const& position, tdb::Product_t const& product,
                                        MapCache_t const& cache);
// The same over a map cache of route calculations: the maps that cover the position are
// taken from the cache or opened and handed to it, so the next position reuses them.
glo::Optional_t<double> GetDemElevation(geo::Position_t const& position, tdb::Product_t const& product,
                                        mpl::MapCachingIntf_t& cache);
// The height from the view map cache's maps, else from the base map of the calling
// thread's map factory; opens no detailed map itself.
glo::Optional_t<double> GetDemElevationFromMapCache(geo::Position_t const& position, tdb::Product_t const& product,
                                                    MapCache_t const& cache);
// The water depth (never negative): the water level of the nearest coverage area that holds
// the position less the ground height there.
glo::Optional_t<double> GetDemDepth(geo::Position_t const& position, tdb::Product_t const& product,
                                    MapCache_t const& cache);

// Another source of heights for the view-cache form of GetDemElevation, which then asks it
// instead of the product's maps (for callers' tests, or a height model of their own). The
// product's elevation-model flag still decides first.
class DemElevationSourceIntf_t {
 public:
  virtual ~DemElevationSourceIntf_t() = default;
  virtual glo::Optional_t<double> Elevation(geo::Position_t const& position, tdb::Product_t const& product,
                                            MapCache_t const& cache) = 0;
};

// Installs the process-wide source (null goes back to the product's maps); the caller keeps
// ownership. Done at start-up or in a test, never while another thread may be asking.
void InstallDemElevationSource(DemElevationSourceIntf_t* source);

}  // namespace map
