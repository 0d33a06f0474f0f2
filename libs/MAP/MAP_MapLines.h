// The line classes of the map layer: feature line types and subtypes folded into class
// numbers 0 to 47 (default 47), looked up by the exact subtype, else by the type's subtype 0.
// One process-wide table, built on first use and read-only afterwards.
#pragma once

#include <cstdint>

#include "MAP_FeatureClassTable.h"

namespace map {

class MapLines_t : public FeatureClassTable_t {
 public:
  enum LineType_t : uint32_t { eDefaultLineType = 47 };
  MapLines_t();
  ~MapLines_t();
  LineType_t Lookup(unsigned short type, unsigned char subtype) const {
    return static_cast<LineType_t>(LookupClass(type, subtype));
  }
};

MapLines_t const& MapLines();

}  // namespace map
