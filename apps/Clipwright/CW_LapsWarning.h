// The warning the editor's pages show when lap gauges meet a project without lap data: its
// text depends on whether the activity's start time has been set already. The alert's first
// button ("activity_start_time_set", code 1000) takes the user to setting the start time,
// the second ("ignore") goes on without laps.
#pragma once

#include <memory>
#include <string>

namespace ak {
class Alert_t;
}

namespace app {

// "lap_data_not_auto_detected" when the start time is set, else
// "_set_activity_start_time_for_lap_data".
std::wstring MessageForLapsDataStartTimeWarning(bool didSetActivityStart);
// A new alert with that message and the two buttons, not yet shown.
std::shared_ptr<ak::Alert_t> AlertForLapsDataStartTimeWarning(bool didSetActivityStart);

}  // namespace app
