// The area classes of the map layer: feature area types and subtypes folded into class
// numbers 0 to 61 (default 62), looked up by the exact subtype, else by the type's subtype 0.
// One process-wide table, built on first use and read-only afterwards.
#pragma once

#include <cstdint>

#include "MAP_FeatureClassTable.h"

namespace map {

class MapAreas_t : public FeatureClassTable_t {
 public:
  enum AreaType_t : uint32_t { eDefaultAreaType = 62 };
  MapAreas_t();
  ~MapAreas_t();
  AreaType_t Lookup(unsigned short type, unsigned char subtype) const {
    return static_cast<AreaType_t>(LookupClass(type, subtype));
  }
};

MapAreas_t const& MapAreas();

}  // namespace map
