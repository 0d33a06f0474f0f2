// A modal alert: a message text, an informative text, an icon by style and buttons.
//
// Buttons are added in order; the first one is the default button (Return). Running the
// alert gives the code of the button pressed: kAlertFirstButtonReturn + its index, or, for
// an alert made with the legacy button layout, kAlertDefaultReturn, kAlertAlternateReturn
// or kAlertOtherReturn. A run that no button ended gives one of the kModalResponse codes
// (AK_Modal.h). An alert that cannot be shown (no application object, no display) is
// logged with its texts and gives kModalResponseAbort, so it never passes unseen.
//
// Runs on the main thread; runModal() called from another thread carries the run there
// and waits (see fnd::CallOnMainThreadAndWait for when that fails instead).
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace ak {

class Window_t;

inline constexpr long kAlertFirstButtonReturn = 1000;
inline constexpr long kAlertSecondButtonReturn = 1001;
inline constexpr long kAlertThirdButtonReturn = 1002;
// The codes of the legacy layout (default, alternate, other button).
inline constexpr long kAlertDefaultReturn = 1;
inline constexpr long kAlertAlternateReturn = 0;
inline constexpr long kAlertOtherReturn = -1;

enum class AlertStyle_t { Warning, Informational, Critical };

class Alert_t : public std::enable_shared_from_this<Alert_t> {
 public:
  static std::shared_ptr<Alert_t> Make();
  // The legacy layout: up to three buttons by role; a missing or empty default title gives
  // the system's OK button, missing or empty alternate and other titles no button. The informative
  // text is shown as it stands.
  static std::shared_ptr<Alert_t> MakeLegacy(const std::optional<std::wstring>& messageText,
                                             const std::optional<std::wstring>& defaultTitle,
                                             const std::optional<std::wstring>& alternateTitle,
                                             const std::optional<std::wstring>& otherTitle,
                                             const std::optional<std::wstring>& informativeText);
  ~Alert_t();
  Alert_t(const Alert_t&) = delete;
  Alert_t& operator=(const Alert_t&) = delete;

  const std::wstring& messageText() const { return mMessageText; }
  void setMessageText(const std::wstring& text) { mMessageText = text; }
  const std::wstring& informativeText() const { return mInformativeText; }
  void setInformativeText(const std::wstring& text) { mInformativeText = text; }
  AlertStyle_t alertStyle() const { return mStyle; }
  void setAlertStyle(AlertStyle_t style) { mStyle = style; }

  // Adds a button; an empty title gives the system's OK button.
  void addButtonWithTitle(const std::wstring& title);
  // The titles as shown, in order of adding (the system's OK text for its OK button).
  std::vector<std::wstring> buttonTitles() const;
  bool isLegacy() const { return mLegacy; }

  // A check box under the texts ("Do not show this message again"), unticked at each
  // showing; its state when the alert ended is kept for the completion to read.
  void setShowsSuppressionButton(bool shows) { mShowsSuppressionButton = shows; }
  bool showsSuppressionButton() const { return mShowsSuppressionButton; }
  bool suppressionButtonChecked() const { return mSuppressionChecked; }

  // A time limit for the next run (none by default): when it passes, the run ends with
  // kModalResponseTimedOut.
  void setTimeout(std::optional<std::chrono::milliseconds> timeout) { mTimeout = timeout; }

  // Shows the alert application-modal and waits for the answer.
  long runModal();
  // Shows the alert as a sheet of the window (application-modal without a window) and
  // returns at once; `handler` gets the code on the main thread when the alert ends.
  void beginSheetModalForWindow(Window_t* window, std::function<void(long)> handler);
  // The same on a window known only by its widget (a program's main window as the desktop
  // helpers hand it out); nullptr: application-modal.
  void beginSheetModalForWidget(QWidget* parent, std::function<void(long)> handler);

  // Values attached to the alert by the code that uses it, by key (any thread).
  void setAssociatedObject(const std::string& key, std::shared_ptr<void> value);
  std::shared_ptr<void> associatedObject(const std::string& key) const;

  // The dialog while it is shown, else nullptr (the alert's window).
  QWidget* window() const;
  // True while the alert is shown as the active window.
  bool isKeyWindow() const;

 private:
  Alert_t() = default;
  long RunOnMainThread();
  QWidget* Build(QWidget* parent);
  long CodeOfButton(int index) const;
  void LogFailedDisplay(const char* reason) const;

  std::wstring mMessageText;
  std::wstring mInformativeText;
  AlertStyle_t mStyle = AlertStyle_t::Warning;
  // Titles in order of adding; empty: the system's OK button.
  std::vector<std::wstring> mButtons;
  bool mLegacy = false;
  bool mShowsSuppressionButton = false;
  bool mSuppressionChecked = false;
  // For the legacy layout: the codes of the buttons in mButtons.
  std::vector<long> mLegacyCodes;
  std::optional<std::chrono::milliseconds> mTimeout;
  struct Shown_t;
  std::unique_ptr<Shown_t> mShown;
  mutable std::mutex mAssociatedLock;
  std::map<std::string, std::shared_ptr<void>> mAssociated;
};

}  // namespace ak
