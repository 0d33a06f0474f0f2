/*
 * Holds the process-wide unit settings behind a mutex and falls back to settings without any
 * converter while none are installed.
 */
#include "MEASUREMENT_Units.h"

#include <mutex>

namespace measurement {
namespace measurement_units {

// Settings with no unit chosen for any quantity.
class NoUnits_t : public UnitsIntf_t {
 public:
  const UnitConverter_t* SpeedConverter() const override { return nullptr; }
  const UnitConverter_t* PaceConverter() const override { return nullptr; }
  const UnitConverter_t* ElevationConverter() const override { return nullptr; }
  const UnitConverter_t* GradeConverter() const override { return nullptr; }
  const UnitConverter_t* TemperatureConverter() const override { return nullptr; }
  const UnitConverter_t* DistanceConverter() const override { return nullptr; }
};

std::mutex gLock;
std::shared_ptr<const UnitsIntf_t> gUnits;

}  // namespace measurement_units

using namespace measurement_units;

const UnitsIntf_t& Units() {
  static const NoUnits_t none;
  std::lock_guard<std::mutex> lock(gLock);
  // The lock covers the choice of object, not the later use of the reference; `gUnits` is what
  // keeps the installed object alive.
  return gUnits ? *gUnits : none;
}

void SetUnits(std::shared_ptr<const UnitsIntf_t> units) {
  std::lock_guard<std::mutex> lock(gLock);
  // Replacing the pointer drops this file's share of the previous settings, which ends references
  // to them unless another owner remains.
  gUnits = std::move(units);
}

}  // namespace measurement
