// The account login window: one application-modal dialog with two interchangeable forms,
// the login form (user name, password, remember me, links to the account site) and the
// display-name form, swapped in one container with a height animation that keeps the
// window's vertical centre. Errors open a bubble at the Login button. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

class GUIHyperlinkButton;
class GUIPopUpWindowController;
class QCheckBox;
class QDialog;
class QLabel;
class QLineEdit;
class QObject;
class QPushButton;
class QWidget;

namespace ak {
class Window_t;
}
namespace gcs {
class LoginGuiControllerCallbackIntf_t;

// The account site's home page and the marine-community site (settings with placeholder
// defaults: "MyTalvexAccountURL", "HarborlogSiteURL").
std::wstring AccountSiteUrl();
std::wstring HarborlogSiteUrl();
}  // namespace gcs

class GCSLoginWindowController {
 public:
  explicit GCSLoginWindowController(gcs::LoginGuiControllerCallbackIntf_t* client);
  ~GCSLoginWindowController();
  GCSLoginWindowController(const GCSLoginWindowController&) = delete;
  GCSLoginWindowController& operator=(const GCSLoginWindowController&) = delete;

  // Each shows its form with empty fields and runs the window application-modal (returning
  // when the window closes), or, inside the running modal session, only switches the form.
  void showAuthWindow();
  void showHarborlogAuthWindow();
  void showDisplayNameWindow();
  // Ends the waiting state and shows the text in the bubble at the Login button.
  void displayErrorMessage(const std::wstring& text);
  void loginClicked();
  void cancelClicked();
  // Closes the window: the fields are emptied and the modal session ends. Escape and the
  // window manager's close instead tell the client, as the Cancel button does.
  void close();

  const std::wstring& username() const { return mUsername; }
  void setUsername(const std::wstring& text);
  const std::wstring& password() const { return mPassword; }
  void setPassword(const std::wstring& text);
  bool shouldRememberCredentials() const { return mShouldRememberCredentials; }
  void setShouldRememberCredentials(bool remember);
  bool isWaiting() const { return mIsWaiting; }
  void setIsWaiting(bool waiting);
  const std::wstring& error() const { return mError; }
  // A non-empty text opens (or replaces) the bubble; an empty one closes it.
  void setError(const std::wstring& text);
  const std::wstring& displayName() const { return mDisplayName; }
  void setDisplayName(const std::wstring& text);
  GUIPopUpWindowController* popupCntrl() const { return mPopupCntrl.get(); }

  // The shown form is complete: user name and password, or the display name.
  bool isFormComplete() const;
  // The form in the container, or none.
  QWidget* currentSubview() const { return mCurrentSubview; }
  // Told with the new value whenever isFormComplete may have changed (a field or the form).
  void setFormCompleteObserver(std::function<void(bool)> observer) { mFormCompleteObserver = std::move(observer); }
  bool isModalSessionRunning() const { return mModalRunning; }

  // Outlets (the window is built on first use).
  QDialog* window();
  QWidget* loginView() const { return mLoginView; }
  QWidget* displayNameView() const { return mDisplayNameView; }
  QPushButton* loginButton() const { return mLoginButton; }
  QPushButton* cancelButton() const { return mCancelButton; }
  QLineEdit* usernameTextField() const { return mUsernameTextField; }
  QLineEdit* passwordTextField() const { return mPasswordTextField; }
  QLineEdit* displayNameTextField() const { return mDisplayNameTextField; }
  QCheckBox* checkboxLabel() const { return mCheckboxLabel; }
  QLabel* usernameLabel() const { return mUsernameLabel; }
  QLabel* popupErrorTextField() const { return mPopupErrorTextField; }
  GUIHyperlinkButton* createAccountButton() const { return mCreateAccountButton.get(); }
  GUIHyperlinkButton* forgotPasswordButton() const { return mForgotPasswordButton.get(); }

  // The window's close (by the user or by close()).
  void windowWillClose();

 private:
  void loadWindow();
  void awakeFromNib();
  void showWindowWithView(QWidget* view);
  void showView(QWidget* view);
  void resetUI();
  void showErrorPopup();
  void closePopup();
  void updateControls();
  void focusFirstField();

  gcs::LoginGuiControllerCallbackIntf_t* mClient;
  std::wstring mUsername;
  std::wstring mPassword;
  bool mShouldRememberCredentials = true;
  bool mIsWaiting = false;
  std::wstring mError;
  std::wstring mDisplayName;
  std::unique_ptr<GUIPopUpWindowController> mPopupCntrl;

  std::unique_ptr<ak::Window_t> mWindow;
  QObject* mCloseFilter = nullptr;
  QDialog* mDialog = nullptr;
  QWidget* mContainerView = nullptr;
  QWidget* mCurrentSubview = nullptr;
  QWidget* mLoginView = nullptr;
  QWidget* mDisplayNameView = nullptr;
  QLabel* mPopupErrorTextField = nullptr;
  QPushButton* mLoginButton = nullptr;
  QPushButton* mCancelButton = nullptr;
  QLabel* mUsernameLabel = nullptr;
  QLabel* mHarborlogImageView = nullptr;
  QLineEdit* mUsernameTextField = nullptr;
  QLabel* mPasswordLabel = nullptr;
  QLineEdit* mPasswordTextField = nullptr;
  std::unique_ptr<GUIHyperlinkButton> mCreateAccountButton;
  std::unique_ptr<GUIHyperlinkButton> mForgotPasswordButton;
  QCheckBox* mCheckboxLabel = nullptr;
  QLabel* mDisplayNameLabel = nullptr;
  QLineEdit* mDisplayNameTextField = nullptr;
  std::function<void(bool)> mFormCompleteObserver;
  bool mModalRunning = false;
  bool mLastFormComplete = false;
  bool mClosing = false;
  // Set while close() (or the destructor) closes the dialog: not the user's cancel.
  bool mCloseRequested = false;
  bool mUpdatingFields = false;
};
