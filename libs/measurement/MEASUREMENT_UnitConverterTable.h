// The process-wide table of unit converters by unit, independent of the user's choices:
// unit 0 is the unit of the statute set (feet), 1 the metric one (metres).
#pragma once

#include <cstdint>

namespace measurement {

class UnitConverter_t;
enum ElevationUnits_t : int32_t;
enum DepthUnits_t : int32_t { cDepthFeet = 0, cDepthMetres = 1 };

class UnitConverterTable_t {
 public:
  // Another unit is a broken precondition (std::out_of_range).
  const UnitConverter_t& DepthConverter(DepthUnits_t unit) const;
  const UnitConverter_t& ElevationConverter(ElevationUnits_t unit) const;
};

// Made on first use.
const UnitConverterTable_t& UnitConverterTable();

}  // namespace measurement
