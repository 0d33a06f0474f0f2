#include "MEASUREMENT_UnitConverter.h"

#include <utility>

namespace measurement {

UnitConverter_t::UnitConverter_t(std::wstring majorSuffix, std::wstring minorSuffix)
    : mMajorSuffix(std::move(majorSuffix)), mMinorSuffix(std::move(minorSuffix)) {}

}  // namespace measurement
