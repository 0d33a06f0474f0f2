// Shows the login window on a real X server (run under xvfb-run): the login form with a
// rejected password's error bubble at the Login button, then the display-name form after a
// failed display-name fetch, each saved as a screenshot for a person to look at.
// Usage: gcs_login_screenshot LOGIN.png DISPLAYNAME.png
#include <QDialog>
#include <QGuiApplication>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <cstdio>
#include <string>
#include <vector>

#include "AK_Application.h"
#include "GCS_LoginGuiController.h"
#include "GCS_LoginWindowController.h"
#include "GUI_PopUpWindowController.h"
#include "TLX_ProgramArguments.h"
#include "WIN_ResourceString.h"

namespace gcs_login_screenshot {

class Client_t : public gcs::LoginGuiControllerCallbackIntf_t {
 public:
  void LoginCredentialsEntered(gcs::LoginCredentials_t const&, bool) override {}
  void DisplayNameEntered(std::wstring const&) override {}
  void UserCanceled() override {}
};

bool Save(QString const& path) { return QGuiApplication::primaryScreen()->grabWindow(0).save(path); }

}  // namespace gcs_login_screenshot

int main(int argc, char** argv) {
  const std::vector<std::string> operands = tlx::program::Operands(
      argc, argv, "gcs_login_screenshot",
      "usage: gcs_login_screenshot LOGIN.png DISPLAYNAME.png\n"
      "Shows the account login window on the X server: the login form with an error bubble,\n"
      "then the display-name form, and saves a screenshot of the screen for each.\n"
      "Without a desktop: xvfb-run -a gcs_login_screenshot ...\n",
      2, 2);
  if (!tlx::program::XServerNamed("gcs_login_screenshot")) return 1;
  ak::Application_t application(argc, argv);
  if (QGuiApplication::platformName() != QLatin1String("xcb")) {
    std::fprintf(stderr, "not on an X server (platform %s)\n", qPrintable(QGuiApplication::platformName()));
    return 1;
  }
  const QString login = QString::fromLocal8Bit(operands[0].c_str());
  const QString names = QString::fromLocal8Bit(operands[1].c_str());
  gcs_login_screenshot::Client_t client;
  GCSLoginWindowController window(&client);
  bool ok = true;
  QTimer::singleShot(500, [&] {
    window.setUsername(L"alice@example.com");
    window.setPassword(L"wrong");
    window.loginButton()->click();
    window.displayErrorMessage(win::ResourceString(L"gcs", L"IDS_GCS_USERNAME_OR_PASS_INCORRECT"));
    ok = ok && window.popupCntrl() != nullptr;
    QTimer::singleShot(1000, [&] {
      ok = gcs_login_screenshot::Save(login) && ok;
      window.showDisplayNameWindow();
      window.setDisplayName(L"Alice on the Trail");
      QTimer::singleShot(1000, [&] {
        ok = gcs_login_screenshot::Save(names) && ok;
        window.close();
      });
    });
  });
  window.showAuthWindow();
  if (!ok) std::fprintf(stderr, "a screenshot was not saved or the bubble did not open\n");
  return ok ? 0 : 1;
}
