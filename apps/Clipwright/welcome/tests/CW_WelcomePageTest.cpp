// The welcome page over the real web engine, with a stand-in of the video's frame page served
// by the test on 127.0.0.1: the page reports the player's state through the bridge, and tells
// the test server what the program asked of it (start, stop, rewind).
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QEventLoop>
#include <QMainWindow>
#include <QTimer>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "CW_WelcomeViewController.h"
#include "FND_UserDefaults.h"
#include "TLX_Application.h"
#include "TLX_HttpServer.h"
#include "USG_AppAnalyticsReg.h"
#include "WK_WebView.h"
#include "TLX_QtWait.h"

namespace cw_welcome_page_test {

using namespace std::chrono_literals;
using Page_t = WelcomeViewController;

using tlx::test::WaitFor;

// The stand-in frame page: its player functions report to the server, and it reports the
// start on load, as the real page does once the player plays.
constexpr char kFramePage[] = R"(<html><body><script>
function tell(what) { var r = new XMLHttpRequest(); r.open('GET', '/event/' + what, true); r.send(); }
var player = { seekTo: function (t) { tell('seek' + t); } };
function startVideo() { tell('start'); app.videoStarted(); }
function stopVideo() { tell('stop'); }
tell('typeof-deleteLater-' + typeof app.deleteLater + '-viewWasPopped-' + typeof app.viewWasPopped);
app.videoStarted();
</script></body></html>)";

class Host_t : public WelcomeHostIntf_t {
 public:
  QWidget* mainWindow() override { return window; }
  void importMovies() override { ++imports; }
  void sendUsageReportOptout() override { ++optOuts; }
  void openUrl(const std::wstring& url) override { opened.push_back(url); }
  QWidget* window = nullptr;
  int imports = 0;
  int optOuts = 0;
  std::vector<std::wstring> opened;
};

class WelcomePage : public ::testing::Test {
 protected:
  WelcomePage()
      : server([this](const tlx::test::HttpRequest_t& request) {
          if (request.target.rfind("/apps/Mapstead/video_iframe.html", 0) == 0)
            return tlx::test::HttpReply_t(200, kFramePage, {{"Content-Type", "text/html"}}, holdPageMs);
          return tlx::test::HttpReply_t(204);
        }) {}

  void SetUp() override {
    fnd::UserDefaults_t::Standard().SetObject(fnd::PlistValue_t::String(server.Url("")), "WelcomeVideoServer");
    fnd::UserDefaults_t::Standard().SetObject(fnd::PlistValue_t::String("intro 1"), "WelcomeVideoId");
    window.setGeometry(100, 80, 1280, 720);
    window.show();
    host.window = &window;
  }
  void TearDown() override {
    page.reset();
    fnd::UserDefaults_t::Standard().RemoveObject("WelcomeVideoServer");
    fnd::UserDefaults_t::Standard().RemoveObject("WelcomeVideoId");
    ::unsetenv("APP_SANDBOX_CONTAINER_ID");
  }

  void Open() { page = std::make_unique<Page_t>(&host); }
  size_t Count(const std::string& target) {
    size_t n = 0;
    for (const auto& request : server.Requests()) n += request.target == target;
    return n;
  }
  size_t PageLoads() {
    size_t n = 0;
    for (const auto& request : server.Requests()) n += request.target.rfind("/apps/Mapstead/video_iframe.html", 0) == 0;
    return n;
  }
  bool Shown() { return page->popUpWindow()->isVisible() && page->popUpWindow()->windowOpacity() >= 1.0; }

  int holdPageMs = 0;
  tlx::test::HttpServer_t server;
  QMainWindow window;
  Host_t host;
  std::unique_ptr<Page_t> page;
};

TEST_F(WelcomePage, PlayLoadsOnceFadesInOverTheContentAndReplayRewinds) {
  Open();
  EXPECT_EQ(page->currentTab(), Page_t::cInitialTab);
  EXPECT_EQ(Page_t::videoFrameUrl(), QString::fromStdString(server.Url("/apps/Mapstead/video_iframe.html?id=intro%201")).toStdWString());
  page->playClicked();
  EXPECT_EQ(page->currentTab(), Page_t::cLoadingTab);
  EXPECT_FALSE(page->videoPlayerIsVisible());
  ASSERT_TRUE(WaitFor([&] { return Shown(); }));
  EXPECT_TRUE(page->videoPlayerIsVisible());
  EXPECT_EQ(page->popUpWindow()->geometry(), window.geometry());
  // Only the four operations are on the page's object.
  ASSERT_TRUE(WaitFor([&] { return Count("/event/typeof-deleteLater-undefined-viewWasPopped-undefined") == 1; }));

  // The window grows: the pop-up follows it.
  window.resize(1400, 800);
  ASSERT_TRUE(WaitFor([&] { return page->popUpWindow()->geometry() == window.geometry(); }, 5s));

  // The page reports the end: the actions state, the pop-up fades out.
  page->mWebView->RunScript(L"app.videoHasEnded();");
  ASSERT_TRUE(WaitFor([&] { return page->currentTab() == Page_t::cActionsTab && !page->popUpWindow()->isVisible(); }));
  EXPECT_FALSE(page->videoPlayerIsVisible());

  page->replayClicked();
  ASSERT_TRUE(WaitFor([&] { return Count("/event/start") == 1 && Count("/event/seek0") == 1; }));
  ASSERT_TRUE(WaitFor([&] { return Shown(); }));
  EXPECT_EQ(PageLoads(), 1u);

  // The pop-up's close button stops the player.
  page->videoCloseClicked();
  ASSERT_TRUE(WaitFor([&] { return Count("/event/stop") == 1; }));
  EXPECT_EQ(page->currentTab(), Page_t::cActionsTab);
}

TEST_F(WelcomePage, SkipWhileLoadingLeavesThePopUpHiddenAndStopsALateStart) {
  holdPageMs = 1500;
  Open();
  page->playClicked();
  page->skipClicked();
  EXPECT_EQ(page->currentTab(), Page_t::cActionsTab);
  ASSERT_TRUE(WaitFor([&] { return Count("/event/stop") == 1; }));
  WaitFor([] { return false; }, 500ms);
  EXPECT_FALSE(page->popUpWindow()->isVisible());
  EXPECT_FALSE(page->videoPlayerIsVisible());
}

TEST_F(WelcomePage, LeavingStoresTheUsageChoiceAndSendsTheOptOutOnce) {
  usg::AppAnalyticsReg().Set(false);
  Open();
  EXPECT_FALSE(page->mAnalyticsCheckbox->isChecked());
  page->mAnalyticsCheckbox->setChecked(true);
  page->viewWasPopped();
  EXPECT_TRUE(usg::AppAnalyticsReg().Get());
  EXPECT_EQ(host.optOuts, 0);
  page->mAnalyticsCheckbox->setChecked(false);
  page->viewWasPopped();
  page->viewWasPopped();
  EXPECT_FALSE(usg::AppAnalyticsReg().Get());
  EXPECT_EQ(host.optOuts, 1);
  page->importClicked();
  EXPECT_EQ(host.imports, 1);
}

// The box starts as the stored choice: a "yes" given on an earlier run is shown again, and so
// is a "no", which leaving the page then keeps.
TEST_F(WelcomePage, TheUsageBoxStartsAsTheStoredChoice) {
  usg::AppAnalyticsReg().Set(true);
  Open();
  EXPECT_TRUE(page->mAnalyticsCheckbox->isChecked());
  page.reset();
  usg::AppAnalyticsReg().Set(false);
  Open();
  EXPECT_FALSE(page->mAnalyticsCheckbox->isChecked());
  page->viewWasPopped();
  EXPECT_FALSE(usg::AppAnalyticsReg().Get());
}

TEST_F(WelcomePage, InTheSandboxTheUsageBoxStartsOff) {
  ::setenv("APP_SANDBOX_CONTAINER_ID", "test", 1);
  Open();
  EXPECT_FALSE(page->mAnalyticsCheckbox->isChecked());
}

}  // namespace cw_welcome_page_test
