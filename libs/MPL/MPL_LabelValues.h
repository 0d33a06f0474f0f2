// Depths and elevations written in map labels ("12.5 ft"): the number at the label's start
// (leading blanks skipped, read locale-free up to the first character that cannot belong to
// it) in the statute set's unit, in metres; unset when the label starts with no number.
#pragma once

#include <string>

#include "GLO_Optional.h"

namespace mpl {

glo::Optional_t<double> GetDepthFromLabel(std::wstring const& label);
glo::Optional_t<double> GetElevationFromLabel(std::wstring const& label);

}  // namespace mpl
