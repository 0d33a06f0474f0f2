// The user's unit choice per quantity: for each, the converter of the chosen unit, and the
// process-wide settings that the user interface reads them from.
#pragma once

#include <memory>

namespace measurement {

class UnitConverter_t;

class UnitsIntf_t {
 public:
  virtual ~UnitsIntf_t() = default;

  // The converter of the user's current unit of each quantity, owned by the process-wide
  // converter table; null when the quantity has no unit chosen (callers then convert
  // nothing and show no unit text).
  virtual const UnitConverter_t* SpeedConverter() const = 0;
  virtual const UnitConverter_t* PaceConverter() const = 0;
  virtual const UnitConverter_t* ElevationConverter() const = 0;
  virtual const UnitConverter_t* GradeConverter() const = 0;
  virtual const UnitConverter_t* TemperatureConverter() const = 0;
  virtual const UnitConverter_t* DistanceConverter() const = 0;
  // Depths (soundings, depth contours and areas of charts) in the unit set of the user's
  // elevation choice; none where no unit is chosen.
  virtual const UnitConverter_t* DepthConverter() const { return nullptr; }
};

// The process-wide unit settings; never fails. Until a program installs its settings, the
// settings have no unit chosen for any quantity (every converter is null). The reference
// stays valid until the next SetUnits. Main thread.
const UnitsIntf_t& Units();
// Installs the settings Units() gives from now on (nullptr: back to none chosen).
void SetUnits(std::shared_ptr<const UnitsIntf_t> units);

}  // namespace measurement
