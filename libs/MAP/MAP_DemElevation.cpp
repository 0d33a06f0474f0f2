#include "MAP_DemElevation.h"

#include <atomic>

#include "GEO_Position.h"
#include "TDB_ProductDir.h"

namespace map {

namespace map_dem_elevation {
std::atomic<DemElevationSourceIntf_t*> gSource{nullptr};
}  // namespace map_dem_elevation

MapCache_t::~MapCache_t() = default;

void InstallDemElevationSource(DemElevationSourceIntf_t* source) { map_dem_elevation::gSource.store(source); }

glo::Optional_t<double> GetDemElevation(geo::Position_t const& position, tdb::Product_t const& product,
                                        MapCache_t& cache) {
  DemElevationSourceIntf_t* const source = map_dem_elevation::gSource.load();
  if (!product.HasDem() || source == nullptr) return glo::Optional_t<double>();
  try {
    return source->Elevation(position, product, cache);
  } catch (...) {
    // A map that cannot be read gives no height, as a map without data would.
    return glo::Optional_t<double>();
  }
}

}  // namespace map
