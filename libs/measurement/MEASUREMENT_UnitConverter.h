// The display unit of one quantity (speed, distance, elevation, ...): the texts of its
// major unit (for example "km/h" or "mi") and of its minor unit (for example "m" or "ft").
#pragma once

#include <string>

namespace measurement {

class UnitConverter_t {
 public:
  UnitConverter_t(std::wstring majorSuffix, std::wstring minorSuffix);

  const std::wstring& MajorSuffix() const { return mMajorSuffix; }
  const std::wstring& MinorSuffix() const { return mMinorSuffix; }

 private:
  std::wstring mMajorSuffix;
  std::wstring mMinorSuffix;
};

}  // namespace measurement
