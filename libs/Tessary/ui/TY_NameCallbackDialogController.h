// A modal dialog that asks for a name and hands the answer to a callback: the question, the
// name field with a proposed name, a confirm button with the caller's title and Cancel. The
// confirm button is enabled exactly while the name field is not empty. The dialog stands
// centred over the program's main window as a child window of it. Confirm calls back with
// the name, Cancel (or Escape) with none; closing the window by other means ends the modal
// run without a callback. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QDialog;
class QWidget;

class TYNameCallbackDialogController {
 public:
  // The answer: the named object given to the prompt and the name (none when cancelled).
  using Callback_t = std::function<void(const std::shared_ptr<void>& namedObject, const std::optional<std::wstring>& name)>;

  // `mainWindow`: the window the dialog is centred over; none: the application delegate's
  // main window (win::MainWindow()), and without one the screen decides.
  explicit TYNameCallbackDialogController(QWidget* mainWindow = nullptr);
  ~TYNameCallbackDialogController();
  TYNameCallbackDialogController(const TYNameCallbackDialogController&) = delete;
  TYNameCallbackDialogController& operator=(const TYNameCallbackDialogController&) = delete;

  // Shows the dialog modally over the main window and returns when the modal run has
  // ended, after the callback. The named object is kept until the callback and released
  // right after it.
  void modalPromptForName(const std::wstring& proposedName, const std::wstring& messageText,
                          const std::wstring& okButtonTitle, std::shared_ptr<void> namedObject, Callback_t callback);

  // The button actions and the text-change rule. An empty name is refused by okClicked
  // with a warning in the log; the dialog stays open.
  void okClicked();
  void cancelClicked();
  void controlTextDidChange();
  // The window is closing (by any means): ends the modal run and leaves the main window's
  // child windows.
  void windowWillClose();

  // The dialog's window (made at once; its object name is "TYNameCallbackDialog").
  QDialog* window() const;

 private:
  void callbackWithName(const std::optional<std::wstring>& name);

  struct Impl_t;
  std::unique_ptr<Impl_t> mImpl;
};
