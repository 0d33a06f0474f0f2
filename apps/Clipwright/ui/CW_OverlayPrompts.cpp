/*
 * Each question is an alert sheet whose parent window is looked up when it is shown, and the
 * answer arrives later through the completion, not as a return value.
 */
#include "CW_OverlayPrompts.h"

#include "AK_Alert.h"
#include "BASE_String.h"
#include "BASE_Utf.h"
#include "CW_LapsWarning.h"

namespace cw_overlay_prompts {

// The file and line passed on are this helper's, whichever caller asked for the key.
std::wstring Text(const char* key) {
  return base::string::FromUtf8(base::string::Resource("Clipwright", key, __FILE__, __LINE__));
}

}  // namespace cw_overlay_prompts

namespace cw {

void OverlayPrompts_t::askTemplateOverride(std::function<void(long, bool)> completion) {
  using cw_overlay_prompts::Text;
  std::shared_ptr<ak::Alert_t> alert =
      ak::Alert_t::MakeLegacy(Text("selecting_a_new_template_will_override_your_changes"), Text("continue"),
                              Text("cancel"), std::nullopt, std::wstring());
  alert->setShowsSuppressionButton(true);
  // A shared_ptr captured here could make the alert own itself through its handler; the plain
  // pointer needs the alert alive when the handler runs.
  ak::Alert_t* shown = alert.get();
  alert->beginSheetModalForWidget(mPanelWindow ? mPanelWindow() : nullptr,
                                  [shown, completion = std::move(completion)](long code) {
                                    // Reads the box at answer time, so its final state counts.
                                    if (completion) completion(code, shown->suppressionButtonChecked());
                                  });
}

void OverlayPrompts_t::showLapsStartTimeWarning(bool didSetActivityStart, std::function<void(long)> completion) {
  std::shared_ptr<ak::Alert_t> alert = app::AlertForLapsDataStartTimeWarning(didSetActivityStart);
  alert->beginSheetModalForWidget(mMainWindow ? mMainWindow() : nullptr, std::move(completion));
}

}  // namespace cw
