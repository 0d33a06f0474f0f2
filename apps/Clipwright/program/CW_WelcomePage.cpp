/*
 * Joins the welcome page to the application in one object, which passes the application's calls on
 * to the view controller and answers the controller's requests through the delegate, the usage
 * reporter and the desktop's URL handler.
 */
#include "CW_WelcomePage.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

#include "CW_AppDelegate.h"
#include "CW_WelcomeViewController.h"
#include "TY_AnalyticsReporter.h"

namespace cw {

namespace cw_welcome_page {

// The page and what it asks of the application, answered by the delegate.
class WelcomePage_t : public WelcomePageIntf_t, public WelcomeHostIntf_t {
 public:
  explicit WelcomePage_t(::AppDelegate& delegate) : mDelegate(delegate), mPage(this) {}

  // ---- WelcomePageIntf_t ----
  QWidget* view() override { return mPage.view(); }
  bool videoPlayerIsVisible() override { return mPage.videoPlayerIsVisible(); }
  void videoCloseClicked() override { mPage.videoCloseClicked(); }
  void viewWasPopped() override { mPage.viewWasPopped(); }

  // ---- WelcomeHostIntf_t ----
  QWidget* mainWindow() override { return mDelegate.mainWindow(); }
  void importMovies() override { mDelegate.importMovies(); }
  void sendUsageReportOptout() override { TYAnalyticsReporter::sharedInstance().sendUsageReportOptoutWithWait(false); }
  void openUrl(const std::wstring& url) override {
    // Strict parsing turns a malformed address into an invalid QUrl instead of a corrected guess.
    QDesktopServices::openUrl(QUrl(QString::fromStdWString(url), QUrl::StrictMode));
  }

 private:
  ::AppDelegate& mDelegate;
  // Declared after mDelegate, so that the reference is bound before the controller is built with
  // this object as its host.
  WelcomeViewController mPage;
};

}  // namespace cw_welcome_page

std::unique_ptr<WelcomePageIntf_t> MakeWelcomePage(::AppDelegate& delegate) {
  return std::make_unique<cw_welcome_page::WelcomePage_t>(delegate);
}

}  // namespace cw
