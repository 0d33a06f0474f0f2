// A modal dialog that asks for a name and hands the answer to a callback: the question, the
// name field with a proposed name, a confirm button with the caller's title and Cancel. The
// confirm button is enabled exactly while the name field is not empty. Main thread only.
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

  // `mainWindow`: the window the dialog is centred over (none: the screen decides).
  explicit TYNameCallbackDialogController(QWidget* mainWindow = nullptr);
  ~TYNameCallbackDialogController();
  TYNameCallbackDialogController(const TYNameCallbackDialogController&) = delete;
  TYNameCallbackDialogController& operator=(const TYNameCallbackDialogController&) = delete;

  // Shows the dialog modally over the main window and returns when it has closed, after the
  // callback. The named object is kept until the callback.
  void modalPromptForName(const std::wstring& proposedName, const std::wstring& messageText,
                          const std::wstring& okButtonTitle, std::shared_ptr<void> namedObject, Callback_t callback);

  // The button actions and the text-change rule.
  void okClicked();
  void cancelClicked();
  void controlTextDidChange();

  // The dialog's window (made at once; its object name is "TYNameCallbackDialog").
  QDialog* window() const;

 private:
  void callbackWithName(const std::optional<std::wstring>& name);

  struct Impl_t;
  std::unique_ptr<Impl_t> mImpl;
};
