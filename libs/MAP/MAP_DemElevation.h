// Heights from the elevation model of a map product. The map subsystem installs the
// source that opens a product's maps and reads their elevation data; the cache of opened
// maps is handed through to it. Without an installed source, or for a product without an
// elevation model, no position has a height.
#pragma once

#include "GLO_Optional.h"

namespace geo {
class Position_t;
}  // namespace geo

namespace tdb {
class Product_t;
}  // namespace tdb

namespace map {

// The maps of a product opened for lookups, kept between calls by the caller. The
// elevation source owns what it keeps here; the geodata code only hands it through.
class MapCache_t {
 public:
  MapCache_t() = default;
  virtual ~MapCache_t();
  MapCache_t(MapCache_t const&) = delete;
  MapCache_t& operator=(MapCache_t const&) = delete;
};

// What the map subsystem provides: the height at a position from the product's maps
// (those in the cache first, else the maps that cover the position, else the base map);
// unset where no map has a value.
class DemElevationSourceIntf_t {
 public:
  virtual ~DemElevationSourceIntf_t() = default;
  virtual glo::Optional_t<double> Elevation(geo::Position_t const& position, tdb::Product_t const& product,
                                            MapCache_t& cache) = 0;
};

// Installs the process-wide source (null removes it); the caller keeps ownership.
void InstallDemElevationSource(DemElevationSourceIntf_t* source);

// The height in metres at the position from the product's elevation model. Unset when the
// product has no elevation model, no source is installed, no map gives a value, or the
// source fails (media and map errors give no value, never an exception).
glo::Optional_t<double> GetDemElevation(geo::Position_t const& position, tdb::Product_t const& product,
                                        MapCache_t& cache);

}  // namespace map
