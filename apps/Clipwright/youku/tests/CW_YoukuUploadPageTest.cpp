// The Youku page and its service in the real web engine, against a stand-in of the hosted
// page served over https on 127.0.0.1 with a certificate made for the test: the calls into
// the page, the page's reports on "console", the token kept from other pages, the share
// from export to finish stage, and a picture of the settings stage on a real X server.
#include <gtest/gtest.h>

#include <QPixmap>
#include <QWidget>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "CW_UploadPageFakes.h"
#include "CW_YoukuService.h"
#include "CW_YoukuUploadViewController.h"
#include "KC_Keychain.h"
#include "OAUTH_Authentication.h"
#include "TLX_Spawn.h"
#include "WK_WebView.h"

namespace cw_youku_upload_page_test {

using namespace cw_upload_page_fakes;
using namespace std::chrono_literals;
using tlx::test::WaitFor;

constexpr char kHostedPath[] = "/apps/Kavo/video_upload/youku/v1/uploadTalvex.html";

// The https server of the stand-in page, started once for the program: a certificate of its
// own made with openssl, the server a small Python program.
class HostedPageServer_t {
 public:
  // Each failure on the way leaves the port at 0, which SetUp turns into a failed test. The
  // constructor itself reports nothing.
  HostedPageServer_t() {
    const char* data = std::getenv("CW_YOUKU_TEST_DATA");
    const std::string source = data ? data : ".";
    cert = (folder.Path() / "cert.pem").string();
    const std::string key = (folder.Path() / "key.pem").string();
    const std::string portFile = (folder.Path() / "port").string();
    int status = -1;
    // The server is reached by IP address, and certificate checks compare an address with the
    // subjectAltName entry, so the common name alone would not do.
    tlx::test::SpawnOutput({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
                            "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", key, "-out", cert},
                           &status);
    // Leaves pid at -1, so the destructor has no process to stop.
    if (status != 0) return;
    pid = fork();
    if (pid == 0) {
      execlp("python3", "python3", (source + "/hosted_page_server.py").c_str(), cert.c_str(), key.c_str(),
             (source + "/uploadTalvex.html").c_str(), portFile.c_str(), static_cast<char*>(nullptr));
      // Reached only when python3 could not be started. _exit ends the child without running the
      // exit handlers and stream flushes it inherited from the test program.
      _exit(127);
    }
    // Waits at most 300 times 50 ms, about 15 seconds, for the file whose path the server got as
    // its last argument.
    for (int i = 0; i < 300 && !std::filesystem::exists(portFile); ++i) std::this_thread::sleep_for(50ms);
    // If the file is missing the read fails and the port stays 0.
    std::ifstream(portFile) >> port;
  }
  ~HostedPageServer_t() {
    // The check matters beyond tidiness: kill with -1 would signal every process this user may
    // signal. waitpid then collects the ended child, so no zombie is left.
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
  }
  std::string Url(const std::string& path) const { return "https://127.0.0.1:" + std::to_string(port) + path; }

  tlx::test::TempFolder_t folder;
  std::string cert;
  pid_t pid = -1;
  int port = 0;
};

HostedPageServer_t& Server() {
  // Started by the first caller and shared by the tests after it; the destructor stops the server
  // when the program exits.
  static HostedPageServer_t server;
  return server;
}

// Holds what the page points to (exporter, host, keychain) as members, so that these outlive it.
// The service belongs to the page once MakePage has handed it over, and the raw pointer is valid
// only while the page lives.
class YoukuPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so no test waits on a server that
    // is not there.
    ASSERT_GT(Server().port, 0) << "the stand-in page's https server did not start";
    usg::SetAnalyticsCollector(&usage);
    project = ProjectInfo::init();
    project->setName(L"Morning R\u00fcn");
    // The project gets a file of its own in the temporary folder before it is written.
    project->setInfoPath(FromUtf8((folder.Path() / "project.plist").string()));
    project->serialize();
  }
  void TearDown() override {
    // The page goes first, while the collector, exporter, host and window it works with still
    // exist.
    page.reset();
    usg::SetAnalyticsCollector(nullptr);
    if (!exporter.folder.empty()) {
      std::error_code ignored;
      fs::remove_all(exporter.folder, ignored);
    }
  }

  YoukuEndpoints_t Endpoints() const {
    YoukuEndpoints_t endpoints;
    endpoints.authorizationPage = Server().Url("/v2/oauth2/authorize");
    endpoints.tokenUrl = Server().Url("/v2/oauth2/token");
    endpoints.redirectUrl = "http://developer.example/apps/Kavo/video_upload/youku/oauth_result.html";
    endpoints.userInfoUrl = Server().Url("/v2/users/myinfo.json?client_id=");
    endpoints.uploadPageUrl = Server().Url(kHostedPath);
    endpoints.clientId = "0123456789abcdef";
    endpoints.clientSecret = "0123456789abcdef0123456789abcdef";
    // The test certificate signs itself, so naming it as the authority file is what lets the
    // service's requests accept the server.
    endpoints.tls.caFile = Server().cert;
    return endpoints;
  }

  // Makes the page with a real service; signed in with the token "tok" when asked.
  void MakePage(bool signedIn) {
    // The token is put in the keychain before the service is made, so the service can find it
    // there from the start.
    if (signedIn) {
      oauth::Authentication_t saved(L"Youku Service", "", "", "", "");
      oauth::Tokens_t tokens;
      tokens.accessToken = "tok";
      tokens.refreshToken = "ref";
      saved.SetTokens(tokens);
      saved.SaveToKeychain(cYoukuKeychainItemName, keychain);
    }
    auto owned = std::make_unique<YoukuService>(nullptr, &keychain, Endpoints());
    // The pointer is taken before the move, since `owned` is empty afterwards.
    service = owned.get();
    page = std::make_unique<YoukuUploadViewController>(CreateUploadViewControllerData(app::kSharingServiceYouku),
                                                       &exporter, &host, std::move(owned));
  }

  wk::WebView_t& View() { return *page->settingsWebView(); }
  // The result is JSON text, so a string comes back with its quotes: complete is compared as
  // "\"complete\"".
  std::string Evaluate(const std::wstring& expression) { return View().EvaluateJson(expression, 10s).json; }
  // `received` is the test page's list of the calls made into it. The whole list is compared, so
  // an extra, missing or reordered call fails as well.
  bool WaitForReceived(const std::string& json) {
    return WaitFor([&] { return Evaluate(L"received") == json; }, 30s);
  }
  // Shows the page in a window, as the main window does during a share.
  void ShowInWindow() {
    window.resize(900, 640);
    // setParent hides a widget, so the window is shown last and brings the page up with it. From
    // then on the adapter's isInWindow answers true.
    page->view()->setParent(&window);
    page->view()->setGeometry(0, 0, 900, 640);
    window.show();
  }

  RecordingCollector usage;
  FakeHost host;
  FakeExport exporter;
  kc::MemoryKeychain_t keychain;
  tlx::test::TempFolder_t folder;
  std::shared_ptr<ProjectInfo> project;
  QWidget window;
  YoukuService* service = nullptr;
  std::unique_ptr<YoukuUploadViewController> page;
};

// Signed out, the page gets no token call at all, and the upload button stays disabled.
TEST_F(YoukuPageTest, AtStartThePageGetsAnEmptyTitleAndADisabledButtonAndConsoleKeepsItsOwnMembers) {
  MakePage(false);
  ASSERT_TRUE(WaitForReceived(R"([["initializeSetting",""],["enableUploadButton",false]])"))
      << Evaluate(L"received") << " url " << View().URL() << " html " << Evaluate(L"document.documentElement.outerHTML.slice(0, 400)");
  // The page's console keeps its own functions and gains exactly the six names.
  EXPECT_EQ(Evaluate(L"typeof console.error + ' ' + typeof console.warn"), "\"function function\"");
  EXPECT_EQ(Evaluate(L"['log','StartExportVideo','UploadComplete','CancelUpload','ValidationFailed','UploadFailed']"
                     L".map(function (n) { return typeof console[n]; }).join(' ')"),
            "\"function function function function function function\"");
  // These two names must not be visible to the page; the bridge offers only the names it was
  // given.
  EXPECT_EQ(Evaluate(L"typeof console.startExportVideoNative + ' ' + typeof console.uploadFileAtUrl"),
            "\"undefined undefined\"");
}

TEST_F(YoukuPageTest, TheHostedPagesReportsReachThePageAndAnAlertIsAFailureWithoutAPanel) {
  MakePage(false);
  ASSERT_TRUE(WaitForReceived(R"([["initializeSetting",""],["enableUploadButton",false]])"));
  // The page's own validation: an empty title.
  View().RunScript(L"document.getElementById('upload').disabled = false; document.getElementById('upload').click();");
  // The first load had no project, so the title field is empty and the page's own check refuses
  // the click.
  ASSERT_TRUE(WaitFor([&] { return !host.errors.empty(); }, 20s));
  EXPECT_EQ(host.errors.back().code, cUploadServiceFailedValidation);
  EXPECT_EQ(host.errors.back().localizedFailureReason, L"A title is needed.");
  // Emptied so that the next wait cannot be met by the validation error.
  host.errors.clear();
  // The alert's text arrives through the script alert handler and becomes the reason of a failed
  // upload, both on the host and in the usage row.
  View().RunScript(L"alert('\u7f51\u7edc\u9519\u8bef')");
  ASSERT_TRUE(WaitFor([&] { return !host.errors.empty(); }, 20s));
  EXPECT_EQ(host.errors.back().code, cUploadServiceFailedUpload);
  EXPECT_EQ(host.errors.back().localizedFailureReason, L"\u7f51\u7edc\u9519\u8bef");
  ASSERT_FALSE(usage.rows.empty());
  EXPECT_EQ(usage.rows.back().first, L"youku_upload_failure");
  EXPECT_EQ(usage.rows.back().second, std::optional<std::wstring>(L"\u7f51\u7edc\u9519\u8bef"));
}

TEST_F(YoukuPageTest, AShareLoadsThePageWithTheTokenExportsOnItsCallAndEndsInTheFinishStage) {
  MakePage(true);
  // This is the load made during construction, before any project is known, hence the empty title.
  ASSERT_TRUE(WaitForReceived(
      R"([["initializeSetting",""],["setAccessTokenAndClientId","tok","0123456789abcdef"],["enableUploadButton",true]])"));
  ShowInWindow();
  page->shareProject(project);
  ASSERT_TRUE(exporter.prepared);
  // Plays the exporter's answer that the export is prepared. The page then loads the hosted page
  // anew, this time with the project's name.
  exporter.prepared(exporter.folder + "/movie.mp4");
  // A raw literal would not process the escapes, so the title stands in an ordinary one. C3 BC is
  // the UTF-8 form of the u with two dots.
  ASSERT_TRUE(WaitForReceived(
      "[[\"initializeSetting\",\"Morning R\xC3\xBCn\"],"
      R"(["setAccessTokenAndClientId","tok","0123456789abcdef"],["enableUploadButton",true]])"))
      << Evaluate(L"received");
  if (const char* dir = std::getenv("TLX_SCREENSHOT_DIR")) {
    // A condition that is never met makes this a plain one-second wait, which gives the page time
    // to paint before the picture is taken.
    WaitFor([] { return false; }, 1s);
    std::filesystem::create_directories(dir);
    window.grab().save(QString::fromStdString(std::string(dir) + "/clipwright-youku-upload.png"));
  }
  View().RunScript(L"document.getElementById('upload').click();");
  // The click travels from the page over the bridge to the service, then through readyForExport to
  // startExport, and so to one render.
  ASSERT_TRUE(WaitFor([&] { return exporter.renders == 1; }, 20s));
  // Hands over a written movie with no error; the service answers by calling startUpload in the
  // page.
  exporter.rendered(exporter.WriteMovie(), nullptr);
  ASSERT_TRUE(WaitFor([&] { return Evaluate(L"received[received.length - 1][0]") == "\"startUpload\""; }, 20s));
  EXPECT_TRUE(service->isUploadInProgress());
  // The test makes the page's report itself, so the id checked below is known beforehand.
  View().RunScript(L"console.UploadComplete('XMTIzNDU2')");
  ASSERT_TRUE(WaitFor([&] { return page->uploadSucceeded; }, 20s));
  EXPECT_FALSE(service->isUploadInProgress());
  EXPECT_EQ(project->youkuId(), std::optional<std::wstring>(L"XMTIzNDU2"));
  EXPECT_TRUE(page->finishImageView()->isHidden());
  // After a success this button opens the video, whose address is built from the id just stored in
  // the project.
  page->finishAltButton()->click();
  EXPECT_EQ(host.openedUrls, std::vector<std::string>{"http://v.youku.com/v_show/id_XMTIzNDU2.html"});
  EXPECT_EQ(usage.rows.back().first, L"youku_upload_success");
}

TEST_F(YoukuPageTest, APageReachedElsewhereGetsNeitherTheTokenNorTheBridge) {
  MakePage(true);
  ASSERT_TRUE(WaitForReceived(
      R"([["initializeSetting",""],["setAccessTokenAndClientId","tok","0123456789abcdef"],["enableUploadButton",true]])"));
  // Same server and same certificate, so the load succeeds and the path is what tells this page
  // from the hosted one.
  View().LoadURL(base::string::FromUtf8(Server().Url("/elsewhere/page.html")));
  ASSERT_TRUE(WaitFor([&] { return View().URL().find("/elsewhere/") != std::string::npos &&
                                   Evaluate(L"document.readyState") == "\"complete\""; }, 20s));
  // Nothing is expected to arrive, so the test allows a fixed time in which a wrong call could
  // still show up.
  WaitFor([] { return false; }, 500ms);
  EXPECT_EQ(Evaluate(L"received"), "[]");
  // One call would start a render and the other would show an error, so both checks below would
  // notice a bridge that answers here.
  View().RunScript(L"console.StartExportVideo(); console.UploadFailed('x');");
  WaitFor([] { return false; }, 1s);
  EXPECT_EQ(exporter.renders, 0);
  EXPECT_TRUE(host.errors.empty());
}

TEST_F(YoukuPageTest, AnUnreachableHostedPageIsError303) {
  auto endpoints = Endpoints();
  // The server does answer, with status 404, so this checks that an HTTP error is reported as a
  // failed connection.
  endpoints.uploadPageUrl = Server().Url("/missing.html");
  auto owned = std::make_unique<YoukuService>(nullptr, &keychain, endpoints);
  page = std::make_unique<YoukuUploadViewController>(CreateUploadViewControllerData(app::kSharingServiceYouku),
                                                     &exporter, &host, std::move(owned));
  ShowInWindow();
  // Calls the service directly with a callback of the test's own, which passes the error on to the
  // host's list.
  page->youkuUploadService()->loadSettingsViewWithTitle(L"T", "", [this](UploadError_t error) {
    if (error) host.displayError(*error);
  });
  ASSERT_TRUE(WaitFor([&] { return !host.errors.empty(); }, 20s));
  EXPECT_EQ(host.errors.back().code, cUploadServiceConnectionFailed);
  EXPECT_EQ(host.errors.back().localizedFailureReason, L"404 not found");
}

}  // namespace cw_youku_upload_page_test
