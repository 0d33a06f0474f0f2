// A standard modal alert that any thread may build and run: the alert is made and run on
// the main thread while the calling thread waits (on the main thread itself both happen at
// once). A worker must not use it while the main thread waits for that worker: the call
// then fails with base::thread::Exception_t (see fnd::MainThreadBlockedScope_t).
//
// The additions to the platform alert: a sheet with a completion function, an alert that
// describes an error, and the joined texts of an error.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace ak {
class Alert_t;
class Window_t;
struct Error_t;
}  // namespace ak

class GUISmartAlert {
 public:
  // Message text, default-, alternate- and other-button titles, informative text; each may
  // be absent. No button titles at all give the system's single OK button. The informative
  // text is shown as it stands (a "%d" in it is shown, never read as a format).
  static std::shared_ptr<GUISmartAlert> alertWithMessageText(const std::optional<std::wstring>& messageText,
                                                             const std::optional<std::wstring>& defaultButton,
                                                             const std::optional<std::wstring>& alternateButton,
                                                             const std::optional<std::wstring>& otherButton,
                                                             const std::optional<std::wstring>& informativeText);

  // Runs the alert modally on the main thread; gives the code of the button pressed
  // (ak::kAlertDefaultReturn, kAlertAlternateReturn or kAlertOtherReturn).
  long runModal();

  std::shared_ptr<ak::Alert_t> alert() const;

 private:
  GUISmartAlert() = default;
  // On the main thread: the arguments must be exactly five.
  void MakeAlert(const std::vector<std::optional<std::wstring>>& arguments);

  mutable std::mutex mLock;
  std::shared_ptr<ak::Alert_t> mAlert;
};

// The alert additions.
struct NSAlertGUIAdditions {
  // The key under which a sheet's completion function is kept on the alert.
  static constexpr char kCompletionHandlerKey[] = "NSAlertCompletionHandlerKey";

  // Runs the alert as a sheet on the window; `handler` gets the return code on the main
  // thread after the sheet has ended.
  static void gui_beginSheetModalForWindow(ak::Alert_t& alert, ak::Window_t* window,
                                           std::function<void(long)> handler);
  // A new alert that describes the error (an empty alert for nullptr).
  static std::shared_ptr<ak::Alert_t> gui_alertWithError(const ak::Error_t* error);
  // The description (when asked for), the failure reason and the recovery suggestion,
  // each only when not empty, joined by two newlines.
  static std::wstring localizedTextFromError(const ak::Error_t& error, bool includeDescription);
  // The sheet's end: `delegate` is the alert that began the sheet, `ended` the alert that
  // ended. Queues the stored completion function when both are the same alert.
  static void alertDidEnd(ak::Alert_t& delegate, ak::Alert_t& ended, long returnCode);
};
