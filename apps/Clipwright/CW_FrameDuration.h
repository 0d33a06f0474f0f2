// The length of one frame, which several editor pages step by.
#pragma once

#include "AV_Time.h"

namespace app {

// One frame of a movie of that frame rate: 1 over the rate taken as a whole time scale;
// zero when the rate is unknown (not above 0 or not a number).
av::Time_t FrameDuration(double frameRate);

}  // namespace app
