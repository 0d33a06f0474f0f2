// Texts and small values of the application shell that several editor pages share.
#pragma once

#include <string>

#include "AV_Time.h"

namespace app {

// The warning shown when lap gauges meet a project whose laps count from an activity start
// that was never set: YES gives "lap_data_not_auto_detected", NO
// "_set_activity_start_time_for_lap_data" (table "Clipwright").
std::wstring MessageForLapsDataStartTimeWarning(bool notAutoDetected);

// One frame of a movie of that frame rate: 1 over the rate taken as a whole time scale;
// zero when the rate is unknown (not above 0 or not a number).
av::Time_t FrameDuration(double frameRate);

}  // namespace app
