/*
 * Picks the lap-data warning by its flag and turns a frame rate into one frame's duration.
 */
#include "CW_AppShellTexts.h"

#include <cmath>
#include <cstdint>

#include "WIN_ResourceString.h"

namespace app {

std::wstring MessageForLapsDataStartTimeWarning(bool notAutoDetected) {
  return win::ResourceString(L"Clipwright",
                             notAutoDetected ? L"lap_data_not_auto_detected" : L"_set_activity_start_time_for_lap_data",
                             __FILE__, __LINE__);
}

av::Time_t FrameDuration(double frameRate) {
  // The negated test also catches NaN. Rates below 1 give zero; 29.97 gives 1/30.
  if (!(frameRate >= 1) || frameRate > 1e6) return av::gcTimeZero;
  return av::Time_t::Make(1, static_cast<int32_t>(std::lround(frameRate)));
}

}  // namespace app
