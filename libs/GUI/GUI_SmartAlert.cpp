#include "GUI_SmartAlert.h"

#include "AK_Alert.h"
#include "AK_Error.h"
#include "AK_Modal.h"
#include "AK_Window.h"
#include "BASE_Exception.h"
#include "BASE_ObjectConveniences.h"
#include "FND_MainThreadCall.h"
#include "FND_RunLoop.h"

namespace gui_smart_alert {

using Handler_t = std::function<void(long)>;

}  // namespace gui_smart_alert

std::shared_ptr<GUISmartAlert> GUISmartAlert::alertWithMessageText(
    const std::optional<std::wstring>& messageText, const std::optional<std::wstring>& defaultButton,
    const std::optional<std::wstring>& alternateButton, const std::optional<std::wstring>& otherButton,
    const std::optional<std::wstring>& informativeText) {
  std::shared_ptr<GUISmartAlert> smart(new GUISmartAlert);
  const std::vector<std::optional<std::wstring>> arguments{messageText, defaultButton, alternateButton, otherButton,
                                                           informativeText};
  fnd::CallOnMainThreadAndWait([&] { smart->MakeAlert(arguments); });
  return smart;
}

void GUISmartAlert::MakeAlert(const std::vector<std::optional<std::wstring>>& arguments) {
  BASE_ASSERT(arguments.size() == 5);
  auto alert = ak::Alert_t::MakeLegacy(arguments[0], arguments[1], arguments[2], arguments[3], arguments[4]);
  std::lock_guard<std::mutex> lock(mLock);
  mAlert = alert;
}

long GUISmartAlert::runModal() {
  std::vector<long> results;
  auto alert = this->alert();
  fnd::CallOnMainThreadAndWait([&] { results.push_back(alert ? alert->runModal() : ak::kModalResponseAbort); });
  return results.back();
}

std::shared_ptr<ak::Alert_t> GUISmartAlert::alert() const {
  std::lock_guard<std::mutex> lock(mLock);
  return mAlert;
}

void NSAlertGUIAdditions::gui_beginSheetModalForWindow(ak::Alert_t& alert, ak::Window_t* window,
                                                       std::function<void(long)> handler) {
  using gui_smart_alert::Handler_t;
  alert.setAssociatedObject(kCompletionHandlerKey, std::make_shared<Handler_t>(std::move(handler)));
  std::weak_ptr<ak::Alert_t> weak = alert.shared_from_this();
  alert.beginSheetModalForWindow(window, [weak](long code) {
    if (auto self = weak.lock()) alertDidEnd(*self, *self, code);
  });
}

void NSAlertGUIAdditions::alertDidEnd(ak::Alert_t& delegate, ak::Alert_t& ended, long returnCode) {
  using gui_smart_alert::Handler_t;
  if (&delegate != &ended) return;
  auto stored = std::static_pointer_cast<Handler_t>(delegate.associatedObject(kCompletionHandlerKey));
  if (!stored) return;
  std::shared_ptr<ak::Alert_t> alert = delegate.shared_from_this();
  // After the sheet's callback has returned, on the main thread.
  NSObjectAdditions::performBlockOnMainThread(
      [alert, stored, returnCode] {
        if (*stored) (*stored)(returnCode);
        alert->setAssociatedObject(kCompletionHandlerKey, nullptr);
      },
      false);
}

std::shared_ptr<ak::Alert_t> NSAlertGUIAdditions::gui_alertWithError(const ak::Error_t* error) {
  auto alert = ak::Alert_t::Make();
  if (!error) return alert;
  alert->setMessageText(error->localizedDescription);
  std::wstring text = localizedTextFromError(*error, false);
  if (error->underlyingError) {
    if (!text.empty()) text += L"\n\n";
    text += localizedTextFromError(*error->underlyingError, true);
  }
  if (!text.empty()) alert->setInformativeText(text);
  for (const auto& option : error->localizedRecoveryOptions) alert->addButtonWithTitle(option);
  return alert;
}

std::wstring NSAlertGUIAdditions::localizedTextFromError(const ak::Error_t& error, bool includeDescription) {
  std::wstring text;
  auto append = [&text](const std::wstring& part) {
    if (part.empty()) return;
    if (!text.empty()) text += L"\n\n";
    text += part;
  };
  if (includeDescription) append(error.localizedDescription);
  append(error.localizedFailureReason);
  append(error.localizedRecoverySuggestion);
  return text;
}
