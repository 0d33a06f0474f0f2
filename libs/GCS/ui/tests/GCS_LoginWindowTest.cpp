// The login window and the account menu, offscreen: the forms, the modal session, the
// error bubble, and the menu's items through a login manager with a fake window and storer.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AK_Modal.h"
#include "BASE_Utf.h"
#include "GCS_LoginManagerMenuController.h"
#include "GCS_LoginWindowController.h"
#include "GUI_CustomDrawnControls.h"
#include "GUI_PopUpWindowController.h"
#include "NOTIFICATION_Center.h"
#include "TLX_Application.h"
#include "TLX_RecordingDesktop.h"
#include "WIN_ResourceString.h"

namespace gcs::loginwindowtest {

std::string Text(wchar_t const* key) { return base::string::ToUtf8(win::ResourceString(L"gcs", key)); }

class Client_t : public LoginGuiControllerCallbackIntf_t {
 public:
  void LoginCredentialsEntered(LoginCredentials_t const& c, bool remember) override {
    events.push_back("login " + base::string::ToUtf8(c.mUserName) + "/" + base::string::ToUtf8(c.mPassword) + " " +
                     (remember ? "remember" : "forget"));
  }
  void DisplayNameEntered(std::wstring const& name) override { events.push_back("name " + base::string::ToUtf8(name)); }
  void UserCanceled() override { events.push_back("cancel"); }
  std::vector<std::string> events;
};

// Runs `step` inside the modal session that `show` starts, then closes the window.
void InsideModal(GCSLoginWindowController& window, std::function<void()> const& show, std::function<void()> step) {
  QTimer::singleShot(0, [&window, step] {
    step();
    window.close();
  });
  show();
}

double VerticalCentre(QDialog* dialog) { return dialog->geometry().y() + dialog->geometry().height() / 2.0; }

TEST(GcsLoginWindow, LoginIsEnabledOnlyForACompleteFormAndTheFormsSwapInOneModalSession) {
  Client_t client;
  GCSLoginWindowController window(&client);
  std::vector<bool> complete;
  window.setFormCompleteObserver([&complete](bool value) { complete.push_back(value); });
  int depthInside = 0;
  bool modalInside = false;
  double centreBefore = 0;
  double centreAfter = 0;
  bool switchedForm = false;
  QTimer::singleShot(0, [&] {
    modalInside = window.isModalSessionRunning();
    depthInside = ak::ModalDepth();
    EXPECT_EQ(window.currentSubview(), window.loginView());
    EXPECT_FALSE(window.loginButton()->isEnabled());
    window.usernameTextField()->setText(QStringLiteral("alice"));
    emit window.usernameTextField()->textEdited(QStringLiteral("alice"));
    EXPECT_FALSE(window.loginButton()->isEnabled());
    window.setPassword(L"pa55word");
    EXPECT_TRUE(window.isFormComplete());
    EXPECT_TRUE(window.loginButton()->isEnabled());
    complete.clear();
    centreBefore = VerticalCentre(window.window());
    // After a failed display-name fetch: the other form, in the same session.
    window.showDisplayNameWindow();
    switchedForm = window.currentSubview() == window.displayNameView();
    EXPECT_EQ(ak::ModalDepth(), 1);
    EXPECT_FALSE(window.isFormComplete());
    EXPECT_FALSE(window.loginButton()->isEnabled());
    window.setDisplayName(L"Ally");
    EXPECT_TRUE(window.loginButton()->isEnabled());
    window.setUsername(L"");  // the login form's fields do not matter here
    EXPECT_TRUE(window.isFormComplete());
    QTimer::singleShot(400, [&] {  // the height animation has run
      centreAfter = VerticalCentre(window.window());
      window.loginButton()->click();
      window.close();
    });
  });
  window.showAuthWindow();
  EXPECT_TRUE(modalInside);
  EXPECT_EQ(depthInside, 1);
  EXPECT_TRUE(switchedForm);
  ASSERT_FALSE(complete.empty());
  EXPECT_FALSE(complete.front());  // announced when the form switched
  EXPECT_NEAR(centreAfter, centreBefore, 1.0);
  EXPECT_EQ(client.events, std::vector<std::string>{"name Ally"});
  // Closing ended the session and emptied the fields.
  EXPECT_FALSE(window.isModalSessionRunning());
  EXPECT_EQ(ak::ModalDepth(), 0);
  EXPECT_TRUE(window.displayName().empty());
  EXPECT_TRUE(window.displayNameTextField()->text().isEmpty());
}

TEST(GcsLoginWindow, LoginSendsTheTypedCredentialsAndErrorsShowInTheBubble) {
  Client_t client;
  GCSLoginWindowController window(&client);
  InsideModal(window, [&] { window.showAuthWindow(); }, [&] {
    EXPECT_TRUE(window.shouldRememberCredentials());
    EXPECT_TRUE(window.checkboxLabel()->isChecked());
    window.setUsername(L"alice");
    window.setPassword(L"pa55word");
    window.loginButton()->click();
    EXPECT_TRUE(window.isWaiting());
    EXPECT_FALSE(window.loginButton()->isEnabled());

    window.displayErrorMessage(L"Wrong password");
    EXPECT_FALSE(window.isWaiting());
    ASSERT_NE(window.popupCntrl(), nullptr);
    EXPECT_EQ(window.popupErrorTextField()->text(), QStringLiteral("Wrong password"));
    EXPECT_EQ(window.popupCntrl()->parentWindow(), window.window());
    window.displayErrorMessage(L"Service not reachable");
    ASSERT_NE(window.popupCntrl(), nullptr);
    EXPECT_EQ(window.popupErrorTextField()->text(), QStringLiteral("Service not reachable"));
    window.setError(L"");
    EXPECT_EQ(window.popupCntrl(), nullptr);

    window.displayErrorMessage(L"Again");
    window.checkboxLabel()->setChecked(false);
    window.loginButton()->click();  // clears the error
    EXPECT_EQ(window.popupCntrl(), nullptr);
    EXPECT_TRUE(window.error().empty());
    window.cancelButton()->click();
  });
  EXPECT_EQ(client.events,
            (std::vector<std::string>{"login alice/pa55word remember", "login alice/pa55word forget", "cancel"}));
  EXPECT_TRUE(window.username().empty());
  EXPECT_TRUE(window.password().empty());
}

// Escape and the window's own close act as Cancel: the client hears of it once, so a
// login manager never waits for a window that is gone. The client's own close does not.
TEST(GcsLoginWindow, EscapeAndTheWindowsCloseCancelLikeTheCancelButton) {
  Client_t client;
  GCSLoginWindowController window(&client);
  const std::vector<std::pair<const char*, std::function<void()>>> closes = {
      {"escape",
       [&] {
         QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
         QCoreApplication::sendEvent(window.window(), &escape);
       }},
      {"window closed", [&] { window.window()->close(); }},
  };
  for (const auto& entry : closes) {
    const char* name = entry.first;
    const std::function<void()>& closeIt = entry.second;
    for (bool displayNameForm : {false, true}) {
      client.events.clear();
      bool hidden = false;
      QTimer::singleShot(0, [&] {
        if (displayNameForm) window.showDisplayNameWindow();
        window.setUsername(L"alice");
        closeIt();
        hidden = !window.window()->isVisible();
        if (!hidden) window.close();
      });
      window.showAuthWindow();
      EXPECT_TRUE(hidden) << name;
      EXPECT_EQ(client.events, std::vector<std::string>{"cancel"}) << name << " " << displayNameForm;
      EXPECT_FALSE(window.isModalSessionRunning()) << name;
      EXPECT_TRUE(window.username().empty()) << name;
    }
  }
  client.events.clear();
  InsideModal(window, [&] { window.showAuthWindow(); }, [] {});
  EXPECT_TRUE(client.events.empty());
}

TEST(GcsLoginWindow, TheLinksOpenTheAccountSites) {
  tlx::test::RecordingDesktop_t desktop;
  Client_t client;
  GCSLoginWindowController window(&client);
  InsideModal(window, [&] { window.showAuthWindow(); }, [&] {
    static_cast<QPushButton*>(window.createAccountButton()->view())->click();
  });
  InsideModal(window, [&] { window.showHarborlogAuthWindow(); }, [&] {
    static_cast<QPushButton*>(window.createAccountButton()->view())->click();
    static_cast<QPushButton*>(window.forgotPasswordButton()->view())->click();
    EXPECT_EQ(window.window()->windowTitle().toStdString(), Text(L"IDS_GCS_HARBORLOG"));
  });
  const std::string site = base::string::ToUtf8(AccountSiteUrl());
  const std::string harborlog = base::string::ToUtf8(HarborlogSiteUrl());
  EXPECT_EQ(desktop.urls, (std::vector<std::string>{site, harborlog + "/register.php", harborlog + "/lostPwd.php"}));
}

// ---- The account menu ----------------------------------------------------------------

class FakeWindow_t : public LoginGuiControllerIntf_t {
 public:
  explicit FakeWindow_t(std::vector<std::string>& events) : mEvents(events) {}
  void ShowAuthWindow() override { mEvents.emplace_back("window: login form"); }
  void CredentialsInvalid(std::wstring const&) override {}
  void ShowDisplayNameWindow() override {}
  void DisplayNameInvalid(std::wstring const&) override {}
  void ShowHarborlogAuthWindow() override {}
  void CloseWindow() override { mEvents.push_back("window: close"); }

 private:
  std::vector<std::string>& mEvents;
};

class FakeStorer_t : public CredentialsStorerIntf_t {
 public:
  explicit FakeStorer_t(glo::Optional_t<Credentials_t> remembered) : mRemembered(remembered) {}
  glo::Optional_t<Credentials_t> RetrieveStoredCredentials() override { return mRemembered; }
  glo::Optional_t<Credentials_t> RetrieveStoredHarborlogCredentials() override { return {}; }
  void ClearStoredCredentials() override {}
  void ClearStoredHarborlogCredentials() override {}
  void StoreCredentials(Credentials_t const&) override {}
  void StoreHarborlogCredentials(Credentials_t const&) override {}

 private:
  glo::Optional_t<Credentials_t> mRemembered;
};

class Harborlog_t : public GCSHarborlogPanelProtocol {
 public:
  void showHarborlogPanel() override { ++shown; }
  int shown = 0;
};

class GcsAccountMenu : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* title : {"File", "Edit", "Window", "Help"}) mBar.addMenu(QString::fromLatin1(title));
  }
  void Make(glo::Optional_t<Credentials_t> remembered, GCSHarborlogPanelProtocol* harborlog = nullptr) {
    LoginManagerParts_t parts;
    parts.mWindow = [this](LoginGuiControllerCallbackIntf_t&) { return new FakeWindow_t(mEvents); };
    parts.mStorer = [remembered] { return new FakeStorer_t(remembered); };
    // Addresses that carry no credentials: the start-up validation ends at once.
    parts.mTokenUrl = parts.mValidationUrl = parts.mAdventuresUrl = parts.mSearchUrl =
        std::wstring(L"http://127.0.0.1:9/");
    mManager = std::make_unique<LoginManager_t>(parts);
    mMenu = std::make_unique<GCSLoginManagerMenuController>([this] { return &mBar; }, harborlog,
                                                             [this]() -> LoginManager_t& { return *mManager; });
  }
  void TearDown() override {
    mMenu.reset();
    mManager.reset();
  }
  // The menu bar's titles, in order.
  std::vector<std::string> Titles() const {
    std::vector<std::string> titles;
    for (QAction* action : mBar.actions()) titles.push_back(action->text().toStdString());
    return titles;
  }
  static std::vector<std::string> Items(QMenu* menu) {
    std::vector<std::string> items;
    for (QAction* action : menu->actions()) items.push_back(action->isSeparator() ? "---" : action->text().toStdString());
    return items;
  }
  static void Launch() {
    notification::DefaultCenter().PostNotification(GCSLoginManagerMenuController::kApplicationDidFinishLaunching,
                                                   nullptr);
  }

  QMenuBar mBar;
  std::vector<std::string> mEvents;
  std::unique_ptr<LoginManager_t> mManager;
  std::unique_ptr<GCSLoginManagerMenuController> mMenu;
};

TEST_F(GcsAccountMenu, SignedOutAndSignedInItemsBeforeTheLastTwoMenus) {
  tlx::test::RecordingDesktop_t desktop;
  Make({});
  EXPECT_EQ(mBar.actions().size(), 4);  // nothing before launching has finished
  Launch();
  EXPECT_EQ(Titles(), (std::vector<std::string>{"File", "Edit", Text(L"IDS_GCS_SIGN_IN"), "Window", "Help"}));
  EXPECT_EQ(Items(mMenu->isSignedOutMenuItem()),
            (std::vector<std::string>{Text(L"IDS_GCS_SIGN_IN_MYTALVEX"), Text(L"IDS_GCS_CREATE_MYTALVEX_ACCOUNT")}));

  // A cancelled login changes nothing.
  mMenu->isSignedOutMenuItem()->actions()[0]->trigger();
  EXPECT_EQ(mEvents, std::vector<std::string>{"window: login form"});
  static_cast<LoginGuiControllerCallbackIntf_t&>(*mManager).UserCanceled();
  EXPECT_EQ(Titles()[2], Text(L"IDS_GCS_SIGN_IN"));

  // Signed in with a display name, then without one.
  mManager->DisplayNameCreateSuccess({L"ALICE", L"pw", L"T", L"P", L"Ally"});
  EXPECT_EQ(Titles(), (std::vector<std::string>{"File", "Edit", "Ally", "Window", "Help"}));
  EXPECT_EQ(Items(mMenu->isSignedInMenuItem()),
            (std::vector<std::string>{Text(L"IDS_GCS_SWITCH_USER"), Text(L"IDS_GCS_SIGN_OUT")}));
  mManager->DisplayNameCreateSuccess({L"ALICE", L"pw", L"T", L"P", L""});
  EXPECT_EQ(Titles()[2], Text(L"IDS_GCS_MYTALVEX"));
  // A display name is shown as it is written: an "&" in it marks no shortcut.
  mManager->DisplayNameCreateSuccess({L"ALICE", L"pw", L"T", L"P", L"Tom & Jerry&Co"});
  EXPECT_EQ(mBar.actions()[2]->iconText().toStdString(), "Tom & Jerry&Co");

  // Sign out.
  mMenu->isSignedInMenuItem()->actions()[1]->trigger();
  EXPECT_FALSE(mManager->IsLoggedIn());
  EXPECT_EQ(Titles(), (std::vector<std::string>{"File", "Edit", Text(L"IDS_GCS_SIGN_IN"), "Window", "Help"}));

  // Create account opens the account site.
  mMenu->isSignedOutMenuItem()->actions()[1]->trigger();
  EXPECT_EQ(desktop.urls, std::vector<std::string>{base::string::ToUtf8(AccountSiteUrl())});
}

TEST_F(GcsAccountMenu, RememberedUserSwitchUserAndTheHarborlogItem) {
  Harborlog_t harborlog;
  Make(glo::Optional_t<Credentials_t>(Credentials_t{L"ALICE", L"pw", L"T", L"P", L"Ally"}), &harborlog);
  Launch();
  EXPECT_EQ(Titles()[2], "Ally");
  EXPECT_EQ(Items(mMenu->isSignedInMenuItem()),
            (std::vector<std::string>{Text(L"IDS_GCS_SWITCH_USER"), Text(L"IDS_GCS_SIGN_OUT"), "---", "Harborlog"}));
  EXPECT_EQ(Items(mMenu->isSignedOutMenuItem()).back(), "Harborlog");
  mMenu->isSignedInMenuItem()->actions()[3]->trigger();
  EXPECT_EQ(harborlog.shown, 1);

  // Switch user: logged out, then the login form.
  mMenu->isSignedInMenuItem()->actions()[0]->trigger();
  EXPECT_FALSE(mManager->IsLoggedIn());
  EXPECT_EQ(mEvents, std::vector<std::string>{"window: login form"});
  EXPECT_EQ(Titles()[2], Text(L"IDS_GCS_SIGN_IN"));
}

}  // namespace gcs::loginwindowtest
