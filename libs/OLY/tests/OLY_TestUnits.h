// Units for the value-map tests: kilometres per hour, minutes per kilometre, feet, per
// cent, degrees Fahrenheit (offset left out: linear converters only) and kilometres
// shown from 1000 metres on.
#pragma once

#include <memory>

#include "MEASUREMENT_UnitConverter.h"
#include "MEASUREMENT_Units.h"

namespace oly::test {

// Owns one converter per quantity and lends it out as a plain pointer, which stays valid only as
// long as this object lives. The value map tests derive their expected numbers from the factors
// set here.
class Units_t : public measurement::UnitsIntf_t {
 public:
  Units_t() {
    using measurement::UnitConverter_t;
    // Both factors multiply the base value. The transition is the base value from which the major
    // unit is used, so 0 gives the major unit from zero upwards.
    auto make = [](const wchar_t* major, const wchar_t* minor, double majorPerBase, double minorPerBase,
                   double transition) {
      UnitConverter_t::Scale_t scale;
      scale.majorPerBase = majorPerBase;
      scale.minorPerBase = minorPerBase;
      scale.majorMinorTransition = transition;
      return std::make_unique<UnitConverter_t>(major, minor, scale);
    };
    mSpeed = make(L"km/h", L"m/h", 3.6, 3600, 0);
    // The base is seconds per metre: at 5 m/s that is 0.2, and 0.2 * 1000 / 60 gives 3.33 min/km.
    mPace = make(L"min/km", L"s/km", 1000.0 / 60, 1000, 0);
    mElevation = make(L"ft", L"in", 3.28084, 39.37008, 0);
    mGrade = make(L"%", L"%", 100, 100, 0);
    // Without the offset, 10 degrees become 18 and not 50.
    mTemperature = make(L"F", L"F", 1.8, 1.8, 0);
    // The one converter here with a real transition: 800 metres stay 800 m, while 1000 metres
    // become 1 km.
    mDistance = make(L"km", L"m", 0.001, 1, 1000);
  }
  const measurement::UnitConverter_t* SpeedConverter() const override { return mSpeed.get(); }
  const measurement::UnitConverter_t* PaceConverter() const override { return mPace.get(); }
  const measurement::UnitConverter_t* ElevationConverter() const override { return mElevation.get(); }
  const measurement::UnitConverter_t* GradeConverter() const override { return mGrade.get(); }
  const measurement::UnitConverter_t* TemperatureConverter() const override { return mTemperature.get(); }
  const measurement::UnitConverter_t* DistanceConverter() const override { return mDistance.get(); }

 private:
  std::unique_ptr<measurement::UnitConverter_t> mSpeed, mPace, mElevation, mGrade, mTemperature, mDistance;
};

// No unit chosen for any quantity: values stay in their base units.
class NoUnits_t : public measurement::UnitsIntf_t {
 public:
  // A null pointer, not a converter with factor 1, stands for "no unit", so code that takes
  // UnitsIntf_t has to test the pointer before using it.
  const measurement::UnitConverter_t* SpeedConverter() const override { return nullptr; }
  const measurement::UnitConverter_t* PaceConverter() const override { return nullptr; }
  const measurement::UnitConverter_t* ElevationConverter() const override { return nullptr; }
  const measurement::UnitConverter_t* GradeConverter() const override { return nullptr; }
  const measurement::UnitConverter_t* TemperatureConverter() const override { return nullptr; }
  const measurement::UnitConverter_t* DistanceConverter() const override { return nullptr; }
};

}  // namespace oly::test
