/*
 * Turns base-unit values into display text. The major and minor paths scale the value first and
 * then share one writer for the digits. `AsString` chooses between them by size and adds the
 * suffix. Nothing is changed after construction, so a converter can be read repeatedly without
 * side effects.
 */
#include "MEASUREMENT_UnitConverter.h"

#include <cmath>
#include <iomanip>
#include <sstream>
#include <utility>

namespace measurement {
namespace measurement_unit_converter {

// The classic locale keeps the decimal separator a point and adds no digit grouping, whatever the
// global locale is. The sign is dropped when just zeros follow it: -0.4 with no decimals becomes
// "-0" and then "0".
std::wstring Write(double number, bool fixed, std::optional<unsigned> decimals) {
  std::wostringstream stream;
  stream.imbue(std::locale::classic());
  if (fixed) {
    stream << std::fixed << std::setprecision(static_cast<int>(decimals.value_or(0)));
  } else if (decimals) {
    stream << std::setprecision(static_cast<int>(*decimals));
  }
  // A rounded negative zero is written as zero.
  stream << number;
  std::wstring text = stream.str();
  if (text.size() > 1 && text[0] == L'-' && text.find_first_not_of(L"-0.") == std::wstring::npos) text.erase(0, 1);
  return text;
}

}  // namespace measurement_unit_converter

using namespace measurement_unit_converter;

UnitConverter_t::UnitConverter_t(std::wstring majorSuffix, std::wstring minorSuffix)
    : UnitConverter_t(std::move(majorSuffix), std::move(minorSuffix), Scale_t{}) {}

UnitConverter_t::UnitConverter_t(std::wstring majorSuffix, std::wstring minorSuffix, const Scale_t& scale)
    : mMajorSuffix(std::move(majorSuffix)), mMinorSuffix(std::move(minorSuffix)), mScale(scale) {}

std::wstring UnitConverter_t::ToMajorString(double value, bool fixed, std::optional<unsigned> decimals) const {
  const double major = ValueToMajor(value);
  if (fixed && !decimals) {
    if (major == 0) {
      decimals = 0;
    } else {
      // The size is rounded before the test, so that the text does not read "10.0": with a
      // threshold of 10, 9.4 gives "9.4", but 9.6 rounds to 10 and gives "10".
      decimals = std::round(std::fabs(major)) < mScale.precisionThreshold ? 1u : 0u;
    }
  }
  return Write(major, fixed, decimals);
}

std::wstring UnitConverter_t::ToMinorString(double value, bool fixed, std::optional<unsigned> decimals) const {
  return Write(ValueToMinor(value), fixed, decimals);
}

std::wstring UnitConverter_t::AsString(double value, bool fixed, std::optional<unsigned> decimals) const {
  // The size without its sign decides, so -1500 m is written in kilometres just as 1500 m is when
  // the transition is 1000.
  if (std::fabs(value) >= mScale.majorMinorTransition) return ToMajorString(value, fixed, decimals) + L" " + mMajorSuffix;
  return ToMinorString(value, fixed, decimals) + L" " + mMinorSuffix;
}

}  // namespace measurement
