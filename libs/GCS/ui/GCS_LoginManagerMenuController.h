// The login window behind the login manager's window interface, and the account menu of
// the main menu bar with the bridge that brings the manager's observer calls to it.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "GCS_LoginGuiController.h"
#include "GCS_LoginManager.h"
#include "GLO_AutoPtr.h"

class GCSLoginWindowController;
class QMenu;
class QMenuBar;

namespace gcs {

// Adapts the login window to the manager's window interface; one message each.
class LoginGuiController_t : public LoginGuiControllerIntf_t {
 public:
  explicit LoginGuiController_t(LoginGuiControllerCallbackIntf_t& callback);
  ~LoginGuiController_t() override;
  void ShowAuthWindow() override;
  void CredentialsInvalid(std::wstring const& message) override;
  void ShowDisplayNameWindow() override;
  void DisplayNameInvalid(std::wstring const& message) override;
  void ShowHarborlogAuthWindow() override;
  void CloseWindow() override;
  GCSLoginWindowController& WindowController() { return *mWindow; }

 private:
  std::unique_ptr<GCSLoginWindowController> mWindow;
};

// Makes the login manager's window this one from now on.
void InstallLoginGuiController();

}  // namespace gcs

// What the account menu hears of the login manager; each message is optional.
class GCSLoginManagerObserverProtocol {
 public:
  virtual ~GCSLoginManagerObserverProtocol() = default;
  virtual void didLogin(std::wstring const&) {}
  virtual void didCancelLogin() {}
  virtual void didLogout() {}
};

// An application delegate that offers the marine-community panel.
class GCSHarborlogPanelProtocol {
 public:
  virtual ~GCSHarborlogPanelProtocol() = default;
  virtual void showHarborlogPanel() = 0;
};

namespace gcs {
class LoginManagerObserverBridge_t : public LoginManagerObserver_t {
 public:
  explicit LoginManagerObserverBridge_t(GCSLoginManagerObserverProtocol* object) : mObject(object) {}
  void DidLogin(std::wstring const& userName) override;
  void DidCancelLogin() override;
  void DidLogout() override;

 private:
  GCSLoginManagerObserverProtocol* mObject;
};
}  // namespace gcs

// The account menu: signed out it offers sign in and create account, signed in (titled
// with the display name) switch user and sign out. Made before launching finishes; on the
// launch notification it inserts itself before the last two menus of the main menu bar and
// makes the login manager.
class GCSLoginManagerMenuController : public GCSLoginManagerObserverProtocol {
 public:
  // The notification the program posts when launching has finished.
  static constexpr char kApplicationDidFinishLaunching[] = "NSApplicationDidFinishLaunchingNotification";

  // `mainMenu` gives the main menu bar; `harborlog` is the application delegate when it
  // offers the marine-community panel, else null; `manager` gives the login manager (the
  // program's by default).
  GCSLoginManagerMenuController(std::function<QMenuBar*()> mainMenu, GCSHarborlogPanelProtocol* harborlog,
                                std::function<gcs::LoginManager_t&()> manager = &gcs::LoginManager);
  ~GCSLoginManagerMenuController() override;
  GCSLoginManagerMenuController(const GCSLoginManagerMenuController&) = delete;
  GCSLoginManagerMenuController& operator=(const GCSLoginManagerMenuController&) = delete;

  void applicationDidFinishLaunching();
  void signInClicked();
  void signOutClicked();
  void switchUserClicked();
  void createAccountClicked();
  void didLogin(std::wstring const& userName) override;
  void didLogout() override;

  QMenu* isSignedInMenuItem() const { return mIsSignedInMenuItem.get(); }
  QMenu* isSignedOutMenuItem() const { return mIsSignedOutMenuItem.get(); }

 private:
  int loginMenuIndex() const;
  void updateMenu();
  void addCommonMenuItems(QMenu& menu);

  std::function<QMenuBar*()> mMainMenu;
  GCSHarborlogPanelProtocol* mHarborlog;
  std::function<gcs::LoginManager_t&()> mManager;
  glo::AutoPtr<gcs::LoginManagerObserverBridge_t> mLoginManagerBridge;
  std::unique_ptr<QMenu> mIsSignedInMenuItem;
  std::unique_ptr<QMenu> mIsSignedOutMenuItem;
  gcs::LoginManager_t* mAttachedTo = nullptr;
};
