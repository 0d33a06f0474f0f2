#include "GCS_LoginManagerMenuController.h"

#include <QMenu>
#include <QMenuBar>

#include "AK_Qt.h"
#include "GCS_LoginWindowController.h"
#include "NOTIFICATION_Center.h"
#include "WIN_Desktop.h"
#include "WIN_ResourceString.h"

namespace gcs_loginguicontroller_ui {

QString Text(wchar_t const* key) { return ak::ToQString(win::ResourceString(L"gcs", key)); }

}  // namespace gcs_loginguicontroller_ui

namespace gcs {

LoginGuiController_t::LoginGuiController_t(LoginGuiControllerCallbackIntf_t& callback)
    : mWindow(std::make_unique<GCSLoginWindowController>(&callback)) {}

LoginGuiController_t::~LoginGuiController_t() = default;

void LoginGuiController_t::ShowAuthWindow() { mWindow->showAuthWindow(); }
void LoginGuiController_t::CredentialsInvalid(std::wstring const& message) { mWindow->displayErrorMessage(message); }
void LoginGuiController_t::ShowDisplayNameWindow() { mWindow->showDisplayNameWindow(); }
void LoginGuiController_t::DisplayNameInvalid(std::wstring const& message) { mWindow->displayErrorMessage(message); }
void LoginGuiController_t::ShowHarborlogAuthWindow() { mWindow->showHarborlogAuthWindow(); }
void LoginGuiController_t::CloseWindow() { mWindow->close(); }

void InstallLoginGuiController() {
  SetLoginGuiControllerFactory(
      [](LoginGuiControllerCallbackIntf_t& callback) { return new LoginGuiController_t(callback); });
}

void LoginManagerObserverBridge_t::DidLogin(std::wstring const& userName) {
  if (mObject) mObject->didLogin(userName);
}
void LoginManagerObserverBridge_t::DidCancelLogin() {
  if (mObject) mObject->didCancelLogin();
}
void LoginManagerObserverBridge_t::DidLogout() {
  if (mObject) mObject->didLogout();
}

}  // namespace gcs

GCSLoginManagerMenuController::GCSLoginManagerMenuController(std::function<QMenuBar*()> mainMenu,
                                                             GCSHarborlogPanelProtocol* harborlog,
                                                             std::function<gcs::LoginManager_t&()> manager)
    : mMainMenu(std::move(mainMenu)), mHarborlog(harborlog), mManager(std::move(manager)) {
  using gcs_loginguicontroller_ui::Text;
  gcs::InstallLoginGuiController();
  notification::DefaultCenter().AddObserver(kApplicationDidFinishLaunching, this,
                                            [this](const auto&) { applicationDidFinishLaunching(); });

  mIsSignedInMenuItem = std::make_unique<QMenu>();
  QObject::connect(mIsSignedInMenuItem->addAction(Text(L"IDS_GCS_SWITCH_USER")), &QAction::triggered,
                   mIsSignedInMenuItem.get(), [this] { switchUserClicked(); });
  QObject::connect(mIsSignedInMenuItem->addAction(Text(L"IDS_GCS_SIGN_OUT")), &QAction::triggered,
                   mIsSignedInMenuItem.get(), [this] { signOutClicked(); });
  addCommonMenuItems(*mIsSignedInMenuItem);

  mIsSignedOutMenuItem = std::make_unique<QMenu>(Text(L"IDS_GCS_SIGN_IN"));
  QObject::connect(mIsSignedOutMenuItem->addAction(Text(L"IDS_GCS_SIGN_IN_MYTALVEX")), &QAction::triggered,
                   mIsSignedOutMenuItem.get(), [this] { signInClicked(); });
  QObject::connect(mIsSignedOutMenuItem->addAction(Text(L"IDS_GCS_CREATE_MYTALVEX_ACCOUNT")), &QAction::triggered,
                   mIsSignedOutMenuItem.get(), [this] { createAccountClicked(); });
  addCommonMenuItems(*mIsSignedOutMenuItem);

  mLoginManagerBridge.reset(new gcs::LoginManagerObserverBridge_t(this));
}

GCSLoginManagerMenuController::~GCSLoginManagerMenuController() {
  notification::DefaultCenter().RemoveObserver(this);
  if (mAttachedTo) mAttachedTo->Detach(*mLoginManagerBridge);
  if (QMenuBar* bar = mMainMenu ? mMainMenu() : nullptr) {
    bar->removeAction(mIsSignedInMenuItem->menuAction());
    bar->removeAction(mIsSignedOutMenuItem->menuAction());
  }
}

void GCSLoginManagerMenuController::addCommonMenuItems(QMenu& menu) {
  if (!mHarborlog) return;
  menu.addSeparator();
  GCSHarborlogPanelProtocol* harborlog = mHarborlog;
  QObject::connect(menu.addAction(QStringLiteral("Harborlog")), &QAction::triggered, &menu,
                   [harborlog] { harborlog->showHarborlogPanel(); });
}

void GCSLoginManagerMenuController::applicationDidFinishLaunching() {
  updateMenu();
  // The first use of the login manager makes it: remembered credentials are revalidated now.
  gcs::LoginManager_t& manager = mManager();
  if (mAttachedTo != &manager) {
    manager.Attach(*mLoginManagerBridge);
    mAttachedTo = &manager;
  }
  updateMenu();
}

int GCSLoginManagerMenuController::loginMenuIndex() const {
  QMenuBar* bar = mMainMenu ? mMainMenu() : nullptr;
  return bar ? static_cast<int>(bar->actions().size()) - 2 : 0;
}

void GCSLoginManagerMenuController::updateMenu() {
  QMenuBar* bar = mMainMenu ? mMainMenu() : nullptr;
  if (!bar) return;
  QMenu* chosen = mIsSignedOutMenuItem.get();
  if (mAttachedTo && mAttachedTo->IsLoggedIn()) {
    chosen = mIsSignedInMenuItem.get();
    const glo::Optional_t<std::wstring> name = mAttachedTo->DisplayName();
    // A menu title reads "&" as a shortcut mark: the name's own "&" is doubled to show.
    chosen->setTitle(name.IsKnown() && !name.Value().empty()
                         ? ak::ToQString(name.Value()).replace(QLatin1Char('&'), QStringLiteral("&&"))
                         : gcs_loginguicontroller_ui::Text(L"IDS_GCS_MYTALVEX"));
  }
  bar->removeAction(mIsSignedInMenuItem->menuAction());
  bar->removeAction(mIsSignedOutMenuItem->menuAction());
  const QList<QAction*> actions = bar->actions();
  const int index = std::max(0, loginMenuIndex());
  if (index < actions.size()) {
    bar->insertMenu(actions[index], chosen);
  } else {
    bar->addMenu(chosen);
  }
}

void GCSLoginManagerMenuController::signInClicked() { mManager().Login(); }

void GCSLoginManagerMenuController::signOutClicked() { mManager().Logout(); }

void GCSLoginManagerMenuController::switchUserClicked() {
  mManager().Logout();
  mManager().Login();
}

void GCSLoginManagerMenuController::createAccountClicked() { win::OpenLink(gcs::AccountSiteUrl()); }

void GCSLoginManagerMenuController::didLogin(std::wstring const&) { updateMenu(); }

void GCSLoginManagerMenuController::didLogout() { updateMenu(); }
