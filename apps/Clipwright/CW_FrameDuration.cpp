/*
 * Gives the length of one frame as a time, zero for unusable rates.
 */
#include "CW_FrameDuration.h"

#include <cmath>
#include <cstdint>

namespace app {

av::Time_t FrameDuration(double frameRate) {
  if (!(frameRate >= 1) || frameRate > 1e6) return av::gcTimeZero;
  return av::Time_t::Make(1, static_cast<int32_t>(std::lround(frameRate)));
}

}  // namespace app
