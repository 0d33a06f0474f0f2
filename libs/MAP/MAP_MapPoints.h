// The point classes of the map layer: feature point types and subtypes folded into class
// numbers 0 to 39 (default 40), looked up by the exact subtype, else by the type's subtype 0.
// One process-wide table, built on first use and read-only afterwards.
#pragma once

#include <cstdint>

#include "MAP_FeatureClassTable.h"

namespace map {

class MapPoints_t : public FeatureClassTable_t {
 public:
  enum PointType_t : uint32_t { eDefaultPointType = 40 };
  MapPoints_t();
  ~MapPoints_t();
  PointType_t Lookup(unsigned short type, unsigned char subtype) const {
    return static_cast<PointType_t>(LookupClass(type, subtype));
  }
};

MapPoints_t const& MapPoints();

}  // namespace map
