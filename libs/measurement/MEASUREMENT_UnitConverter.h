// The display unit of one quantity (speed, distance, elevation, ...): its major unit (for
// example "km" or "mi") and minor unit (for example "m" or "ft"), how a value in the
// quantity's base unit (the unit values are stored in) converts to each, the value from
// which the major unit is shown, and the texts of numbers in either unit.
//
// The conversions are linear: a value times the unit's factor, plus the unit's offset.
#pragma once

#include <optional>
#include <string>

namespace measurement {

class UnitConverter_t {
 public:
  struct Scale_t {
    double majorPerBase = 1;  // major units in one base unit
    double minorPerBase = 1;  // minor units in one base unit
    // The base-unit value from which the major unit is used.
    double majorMinorTransition = 0;
    // Values in the major unit whose rounded size is below this get one decimal when no
    // number of decimals is given; larger ones none.
    double precisionThreshold = 10;
    // Added after the factor in both units (degrees Fahrenheit from Celsius: 32).
    double offset = 0;
  };

  // Texts only; both factors 1 and the transition 0.
  UnitConverter_t(std::wstring majorSuffix, std::wstring minorSuffix);
  UnitConverter_t(std::wstring majorSuffix, std::wstring minorSuffix, const Scale_t& scale);

  const std::wstring& MajorSuffix() const { return mMajorSuffix; }
  const std::wstring& MinorSuffix() const { return mMinorSuffix; }
  double MajorMinorTransition() const { return mScale.majorMinorTransition; }

  double ValueToMajor(double value) const { return value * mScale.majorPerBase + mScale.offset; }
  double ValueToMinor(double value) const { return value * mScale.minorPerBase + mScale.offset; }
  double MajorToValue(double major) const { return (major - mScale.offset) / mScale.majorPerBase; }
  double MinorToValue(double minor) const { return (minor - mScale.offset) / mScale.minorPerBase; }
  // True when the value (signed) is greater than the transition.
  bool IsMajor(double value) const { return value > mScale.majorMinorTransition; }

  // The number alone in the major unit: with `fixed`, fixed-point with `decimals` places,
  // or without them the converter's precision (none for 0, one below the precision
  // threshold, none above); without `fixed`, general notation (`decimals` significant
  // digits when given).
  std::wstring ToMajorString(double value, bool fixed, std::optional<unsigned> decimals = std::nullopt) const;
  // The same in the minor unit; fixed-point without given decimals writes none.
  std::wstring ToMinorString(double value, bool fixed, std::optional<unsigned> decimals = std::nullopt) const;
  // The major string and suffix when |value| is at least the transition, else the minor
  // ones, separated by one space.
  std::wstring AsString(double value, bool fixed, std::optional<unsigned> decimals = std::nullopt) const;

 private:
  std::wstring mMajorSuffix;
  std::wstring mMinorSuffix;
  Scale_t mScale;
};

}  // namespace measurement
