/*
 * Chooses the warning's text from the start-time flag and builds an alert around it, with each
 * text going through one resource lookup that converts UTF-8 to wide characters.
 */
#include "CW_LapsWarning.h"

#include "AK_Alert.h"
#include "BASE_String.h"
#include "BASE_Utf.h"

namespace cw_laps_warning {

std::wstring Text(const char* key) {
  return base::string::FromUtf8(base::string::Resource("Clipwright", key, __FILE__, __LINE__));
}

}  // namespace cw_laps_warning

namespace app {

std::wstring MessageForLapsDataStartTimeWarning(bool didSetActivityStart) {
  return cw_laps_warning::Text(didSetActivityStart ? "lap_data_not_auto_detected"
                                                   : "_set_activity_start_time_for_lap_data");
}

std::shared_ptr<ak::Alert_t> AlertForLapsDataStartTimeWarning(bool didSetActivityStart) {
  std::shared_ptr<ak::Alert_t> alert = ak::Alert_t::Make();
  alert->setMessageText(MessageForLapsDataStartTimeWarning(didSetActivityStart));
  // The order of these two calls makes this the first button, the one with code 1000; swapping
  // them would swap the meaning of the user's answer.
  alert->addButtonWithTitle(cw_laps_warning::Text("activity_start_time_set"));
  alert->addButtonWithTitle(cw_laps_warning::Text("ignore"));
  return alert;
}

}  // namespace app
