/*
 * Drives YoukuService from outside, with fakes in place of the web view, the delegate, the sign-in
 * sheet and the keychain, and a local HTTP server in place of the web service. A fixture owns
 * these parts and points the service's endpoints at the server; each test using it builds the
 * service with Make() once its settings are in place. Control then enters through the service's
 * own methods or through the handlers it installed in the fake view, and results are read back
 * from the delegate's event list and the view's recorded calls. Network answers arrive through the
 * run loop, so tests that wait for them must pump it with RunUntil.
 */
#include "CW_YoukuService.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "AK_Error.h"
#include "CW_SignInSheetFakes.h"
#include "FND_RunLoop.h"
#include "KC_Keychain.h"
#include "OAUTH_Authentication.h"
#include "OAUTH_Error.h"
#include "TLX_HttpServer.h"

namespace cw_youku_service_test {

using tlx::test::HttpReply_t;
using tlx::test::HttpRequest_t;
using tlx::test::HttpServer_t;

constexpr char kPage[] = "https://developer.example/apps/Kavo/video_upload/youku/v1/uploadTalvex.html";

// A web view that records what the service asks of it.
class FakeWebView_t : public UploadWebViewIntf_t {
 public:
  // Only notes the address: neither `shown` nor `loadFinished` is touched, so a load stays pending
  // until the test calls Finish.
  void loadUrl(const std::string& url) override { loads.push_back(url); }
  std::string currentUrl() const override { return shown; }
  bool isInWindow() const override { return inWindow; }
  void clearCache() override { ++cacheClears; }
  void callFunction(const std::string& function, const std::string& argumentsJson) override {
    // Name and JSON arguments are joined without a separator, so a call of startUpload with an
    // empty argument list is recorded as "startUpload[]".
    calls.push_back(function + argumentsJson);
  }
  void publishBridge(const std::string& name, const std::vector<std::string>& operations,
                     std::function<void(const std::string&, const std::string&)> handler,
                     std::function<bool(const std::string&)> pageFilter) override {
    bridgeName = name;
    bridgeOperations = operations;
    bridge = std::move(handler);
    filter = std::move(pageFilter);
  }
  void setLoadFinishedHandler(std::function<void(bool)> handler) override { loadFinished = std::move(handler); }
  void setScriptAlertHandler(std::function<void(const std::string&)> handler) override { alert = std::move(handler); }
  void setFileChooser(std::function<std::vector<std::string>()> chooser) override { fileChooser = std::move(chooser); }
  void trustCertificates(const std::string& pemFile) override { trusted = pemFile; }

  // The page at `url` finished loading.
  void Finish(const std::string& url) {
    // The address must change before the handler runs, because the service decides what to send by
    // the page the view shows at that moment.
    shown = url;
    if (loadFinished) loadFinished(true);
  }

  std::vector<std::string> loads;
  // Script calls in the order made. Tests compare the whole vector, so an extra call or a changed
  // order fails them; they clear it first to look at one step alone.
  std::vector<std::string> calls;
  std::string shown;
  bool inWindow = false;
  int cacheClears = 0;
  std::string bridgeName;
  std::vector<std::string> bridgeOperations;
  std::function<void(const std::string&, const std::string&)> bridge;
  std::function<bool(const std::string&)> filter;
  std::function<void(bool)> loadFinished;
  std::function<void(const std::string&)> alert;
  std::function<std::vector<std::string>()> fileChooser;
  std::string trusted;
};

// Turns each callback into a short word in `events`, so that one vector comparison checks which
// outcomes were reported, how many and in what order.
class RecordingDelegate_t : public WebUploadServiceDelegate {
 public:
  void authenticationSuccess() override { events.push_back("signedIn"); }
  void authenticationFailedWithError(UploadError_t error) override {
    events.push_back("signInFailed");
    lastError = error;
  }
  void uploadCompleteWithVideoId(const std::optional<std::string>& id) override {
    events.push_back("complete");
    videoId = id;
  }
  void uploadFailedWithError(UploadError_t error) override {
    events.push_back("failed");
    lastError = error;
  }
  void uploadCanceled() override { events.push_back("canceled"); }
  void readyForExport() override { events.push_back("export"); }
  void uploadFailedValidationWithError(UploadError_t error) override {
    events.push_back("invalid");
    lastError = error;
  }
  // The view is a member, so the pointer is good only as long as the delegate lives; the service
  // has to be destroyed first.
  UploadWebViewIntf_t* webView() override { return &view; }

  FakeWebView_t view;
  std::vector<std::string> events;
  // Holds just the latest error and is not cleared by success events, so a test that reuses the
  // delegate resets it itself.
  UploadError_t lastError;
  std::optional<std::string> videoId;
};

using cw_sign_in_sheet_fakes::FakeSheet_t;
using cw_sign_in_sheet_fakes::SheetAction_t;

// Members are built in the order they are declared, and that order matters: what Answer reads and
// writes comes before `server`, so it exists before the first request and outlives the server.
// `service` comes last because it points at `delegate` and `keychain`.
class YoukuServiceTest : public ::testing::Test {
 protected:
  YoukuServiceTest() : server([this](const HttpRequest_t& request) { return Answer(request); }) {
    // The sheet maker is set through a free function rather than on the service, so it is cleared
    // both here and in the destructor. Otherwise a maker that captured one test's locals could be
    // called in the next test.
    SetSignInSheetMaker(nullptr);
    endpoints.authorizationPage = server.Url("/v2/oauth2/authorize");
    endpoints.tokenUrl = server.Url("/v2/oauth2/token");
    endpoints.redirectUrl = "http://developer.example/apps/Kavo/video_upload/youku/oauth_result.html";
    // Ends at the equals sign because the service appends the client id, giving
    // "/v2/users/myinfo.json?client_id=0123456789abcdef" as the request target.
    endpoints.userInfoUrl = server.Url("/v2/users/myinfo.json?client_id=");
    endpoints.uploadPageUrl = kPage;
    endpoints.clientId = "0123456789abcdef";
    endpoints.clientSecret = "0123456789abcdef0123456789abcdef";
  }
  ~YoukuServiceTest() override {
    service.reset();
    SetSignInSheetMaker(nullptr);
  }

  // Kept apart from the constructor so that a test can change `endpoints` first, as the
  // reachability test does.
  void Make() { service = std::make_unique<YoukuService>(&delegate, &keychain, endpoints); }
  // Puts tokens straight into the service's authentication object, with no sheet involved. Needs
  // Make() first, since it dereferences `service`.
  void SignIn() {
    oauth::Tokens_t tokens;
    tokens.accessToken = "tok";
    tokens.refreshToken = "ref";
    service->auth().SetTokens(tokens);
  }

  HttpReply_t Answer(const HttpRequest_t& request) {
    // Guards `requests`, which the server's callback fills and the test body reads; a test that
    // inspects the list takes the same lock.
    std::lock_guard<std::mutex> lock(mutex);
    requests.push_back(request);
    // Compares only the start of the target, because the real one carries a query. Every other
    // path gets `page`.
    if (request.target.rfind("/v2/users/myinfo.json", 0) == 0) return userInfo;
    return page;
  }

  template <typename Done_t>
  void RunUntil(Done_t done, int seconds = 20) {
    // Returns when `done` holds or when the time is up, without saying which, so callers must
    // assert their own flag afterwards.
    fnd::RunLoop_t::Current().RunUntil(done, fnd::RunLoopClock_t::now() + std::chrono::seconds(seconds));
  }

  std::mutex mutex;
  std::vector<HttpRequest_t> requests;
  HttpReply_t userInfo{200, R"({"id":7,"name":"\u5f20\u4e09"})"};
  HttpReply_t page{200, "<html></html>"};
  HttpServer_t server;
  YoukuEndpoints_t endpoints;
  kc::MemoryKeychain_t keychain;
  RecordingDelegate_t delegate;
  std::unique_ptr<YoukuService> service;
};

// ---- The bridge ----

TEST_F(YoukuServiceTest, TheBridgeIsConsoleWithExactlyTheSixNamesAndOnlyTheHostedHttpsPageMayUseIt) {
  Make();
  service->webViewReady();
  FakeWebView_t& view = delegate.view;
  EXPECT_EQ(view.bridgeName, "console");
  EXPECT_EQ(view.bridgeOperations, (std::vector<std::string>{"log", "StartExportVideo", "UploadComplete",
                                                              "CancelUpload", "ValidationFailed", "UploadFailed"}));
  // Must stop the test here: calling an empty std::function throws.
  ASSERT_TRUE(view.filter);
  EXPECT_TRUE(view.filter(kPage));
  // A query and a fragment after the page's address do not stop it from matching.
  EXPECT_TRUE(view.filter(std::string(kPage) + "?lang=zh#top"));
  // The next three addresses each differ from the page in one part: the scheme, then the host,
  // then the last path segment. Each part must therefore be compared by itself.
  EXPECT_FALSE(view.filter("http://developer.example/apps/Kavo/video_upload/youku/v1/uploadTalvex.html"));
  EXPECT_FALSE(view.filter("https://elsewhere.example/apps/Kavo/video_upload/youku/v1/uploadTalvex.html"));
  EXPECT_FALSE(view.filter("https://developer.example/apps/Kavo/video_upload/youku/v1/other.html"));
  // A hosted-page setting that is not https trusts no page at all.
  endpoints.uploadPageUrl = "http://developer.example/apps/Kavo/video_upload/youku/v1/uploadTalvex.html";
  YoukuService plain(&delegate, &keychain, endpoints);
  // The address asked about is the very text of the setting, so a plain comparison would accept
  // it; the refusal can come only from the scheme.
  EXPECT_FALSE(plain.isHostedPageUrl(endpoints.uploadPageUrl));
}

TEST_F(YoukuServiceTest, ThePagesReportsBecomeTheUploadPagesOutcomes) {
  Make();
  // One bridge call and its expected outcome. A `code` of 0 means that no error is expected, and
  // `reason` is then not looked at.
  struct Case_t {
    const char* operation;
    const char* arguments;
    const char* event;
    long code;
    std::wstring reason;
  };
  // Nested deeper than the JSON reader's limit, past which it throws.
  const std::string deep = std::string(2000, '[') + std::string(2000, ']');
  // The table keeps plain character pointers, so `deep` has to be a named string that lives as
  // long as the table.
  const std::vector<Case_t> cases = {
      {"StartExportVideo", "[]", "export", 0, L""},
      {"UploadComplete", R"(["XMTIzNDU2"])", "complete", 0, L""},
      {"CancelUpload", "[]", "canceled", 0, L""},
      {"ValidationFailed", R"(["\u6807\u9898\u592a\u957f"])", "invalid", cUploadServiceFailedValidation,
       L"\u6807\u9898\u592a\u957f"},
      {"UploadFailed", R"(["quota"])", "failed", cUploadServiceFailedUpload, L"quota"},
      // Arguments of other kinds: a number is read as its text, anything else as none.
      {"UploadFailed", "[404]", "failed", cUploadServiceFailedUpload, L"404"},
      {"UploadFailed", R"([{"a":1}])", "failed", cUploadServiceFailedUpload, L""},
      {"ValidationFailed", "not json", "invalid", cUploadServiceFailedValidation, L""},
      {"UploadFailed", deep.c_str(), "failed", cUploadServiceFailedUpload, L""},
  };
  for (const Case_t& c : cases) {
    SCOPED_TRACE(std::string(c.operation) + c.arguments);
    delegate.events.clear();
    delegate.lastError.reset();
    service->uploadFileAtUrl("/tmp/a.mp4");
    // Shows that an upload really was running, so that the later check for none running proves
    // that the bridge call ended it.
    ASSERT_TRUE(service->isUploadInProgress());
    service->handleBridgeCall(c.operation, c.arguments);
    EXPECT_EQ(delegate.events, std::vector<std::string>{c.event});
    // StartExportVideo is left out because it asks for the movie to be exported and is not an
    // outcome that ends the upload.
    if (std::string(c.operation) != "StartExportVideo") { EXPECT_FALSE(service->isUploadInProgress()); }
    if (c.code) {
      ASSERT_TRUE(delegate.lastError);
      EXPECT_EQ(delegate.lastError->domain, L"com.talvex.clipwright.upload.service");
      EXPECT_EQ(delegate.lastError->code, c.code);
      EXPECT_EQ(delegate.lastError->localizedFailureReason, c.reason);
    }
  }
  // Still the id from the second case: the loop resets the events and the error but not the id,
  // and no later case reports a completion.
  EXPECT_EQ(delegate.videoId, std::optional<std::string>("XMTIzNDU2"));
  // An id that is no text is no id.
  service->handleBridgeCall("UploadComplete", "[null]");
  EXPECT_EQ(delegate.videoId, std::nullopt);
  // Unknown names and "log" report nothing.
  delegate.events.clear();
  service->handleBridgeCall("log", R"(["hello"])");
  service->handleBridgeCall("startUpload", "[]");
  service->handleBridgeCall("toString", "[]");
  EXPECT_TRUE(delegate.events.empty());
}

TEST_F(YoukuServiceTest, AScriptAlertEndsTheUploadAsFailedWithItsMessageAndTheFileButtonGetsTheMovie) {
  Make();
  service->webViewReady();
  service->loadSettingsViewWithTitle(L"Ride", "/tmp/movie folder/Ride.mp4", nullptr);
  ASSERT_TRUE(delegate.view.fileChooser);
  // The movie's path, even before the movie has been written.
  EXPECT_EQ(delegate.view.fileChooser(), std::vector<std::string>{"/tmp/movie folder/Ride.mp4"});
  service->uploadFileAtUrl("/tmp/movie folder/Ride.mp4");
  ASSERT_TRUE(delegate.view.alert);
  // Plays the page's script calling alert(). The text goes in as a narrow string and is expected
  // back as a wide one, so the conversion of non-ASCII characters is covered too.
  delegate.view.alert("\u7f51\u7edc\u9519\u8bef");
  ASSERT_EQ(delegate.events, std::vector<std::string>{"failed"});
  EXPECT_EQ(delegate.lastError->code, cUploadServiceFailedUpload);
  EXPECT_EQ(delegate.lastError->localizedFailureReason, L"\u7f51\u7edc\u9519\u8bef");
  EXPECT_FALSE(service->isUploadInProgress());
}

// ---- Loading the hosted page ----

TEST_F(YoukuServiceTest, TheFirstLoadGoesAheadOutOfAWindowAShareWaitsForTheWindow) {
  Make();
  FakeWebView_t& view = delegate.view;
  service->webViewReady();
  // `inWindow` is still false here, yet webViewReady loads the page at once.
  EXPECT_EQ(view.loads, std::vector<std::string>{kPage});
  EXPECT_EQ(view.cacheClears, 1);
  bool handled = false;
  service->loadSettingsViewWithTitle(L"M\u00fcnster", "/tmp/x/M.mp4", [&handled](UploadError_t) { handled = true; });
  // Still the one load from webViewReady. The share's title, file and handler are stored, as the
  // checks below show, and the handler is not called while the view is outside a window.
  EXPECT_EQ(view.loads.size(), 1u);
  EXPECT_EQ(service->loadSettingsTitle(), L"M\u00fcnster");
  EXPECT_EQ(service->uploadFileUrl(), "/tmp/x/M.mp4");
  EXPECT_TRUE(service->hasTestUploadConnectionHandler());
  EXPECT_FALSE(handled);
}

TEST_F(YoukuServiceTest, TheHostedPageGetsItsTitleAndTheTokenOnlyWhenSignedInAndOnlyOnTheHostedPage) {
  Make();
  FakeWebView_t& view = delegate.view;
  service->webViewReady();
  view.Finish(kPage);
  // No title has been given and nobody is signed in, so the page gets an empty title and a
  // disabled button, and no token call at all.
  EXPECT_EQ(view.calls, (std::vector<std::string>{R"(initializeSetting[""])", "enableUploadButton[false]"}));

  SignIn();
  view.calls.clear();
  // Without this the share's load would wait for the window.
  view.inWindow = true;
  service->loadSettingsViewWithTitle(L"Ride \"1\"", "/tmp/r.mp4", nullptr);
  view.Finish(kPage);
  // The order is part of the check: title, then token and client id, then the button. The title is
  // passed as JSON text, so the quotes in Ride "1" reach the page escaped.
  EXPECT_EQ(view.calls, (std::vector<std::string>{R"(initializeSetting["Ride \"1\""])",
                                                  R"(setAccessTokenAndClientId["tok","0123456789abcdef"])",
                                                  "enableUploadButton[true]"}));
  // A page reached by navigating elsewhere gets nothing, not even the title.
  view.calls.clear();
  view.Finish("https://elsewhere.example/");
  // Finish has set the shown address to another site, so even an explicit upload must not call
  // startUpload there.
  service->uploadFileAtUrl("/tmp/r.mp4");
  EXPECT_TRUE(view.calls.empty());
}

TEST_F(YoukuServiceTest, UploadingWithAnotherFileWarnsAndUploadsTheGivenFile) {
  Make();
  service->webViewReady();
  // Makes the hosted page the one shown; startUpload is sent only to that page.
  delegate.view.Finish(kPage);
  delegate.view.calls.clear();
  service->loadSettingsViewWithTitle(L"A", "/tmp/a.mp4", nullptr);
  service->uploadFileAtUrl("/tmp/b.mp4");
  EXPECT_EQ(service->uploadFileUrl(), "/tmp/b.mp4");
  EXPECT_TRUE(service->isUploadInProgress());
  EXPECT_EQ(delegate.view.calls, std::vector<std::string>{"startUpload[]"});
  // The chooser must answer with the file given to uploadFileAtUrl, not with the one named when
  // the settings were loaded.
  EXPECT_EQ(delegate.view.fileChooser(), std::vector<std::string>{"/tmp/b.mp4"});
  // A load clears the upload.
  service->loadSettingsViewWithTitle(L"A", "/tmp/a.mp4", nullptr);
  EXPECT_FALSE(service->isUploadInProgress());
}

TEST_F(YoukuServiceTest, TheReachabilityTestGivesNoErrorFor200AndError303OtherwiseOrWithoutNetwork) {
  // Set before Make() so that the service's test request reaches the local server, where Answer
  // returns whatever `page` holds.
  endpoints.uploadPageUrl = server.Url("/apps/Kavo/video_upload/youku/v1/uploadTalvex.html");
  Make();
  service->webViewReady();
  // The test of the connection waits for the window just as the load does, so the handler would
  // not be called without this.
  delegate.view.inWindow = true;
  struct Case_t {
    int status;
    bool failed;
  };
  for (const Case_t& c : {Case_t{200, false}, Case_t{404, true}}) {
    page = HttpReply_t(c.status, "x");
    bool answered = false;
    UploadError_t result;
    service->loadSettingsViewWithTitle(L"T", "/tmp/t.mp4", [&](UploadError_t error) {
      answered = true;
      result = error;
    });
    RunUntil([&] { return answered; });
    ASSERT_TRUE(answered);
    // The running flag must already be down once the handler has been called; the next round
    // starts another test on the same service.
    EXPECT_FALSE(service->reachabilityTestRunning());
    if (!c.failed) {
      EXPECT_FALSE(result);
      continue;
    }
    ASSERT_TRUE(result);
    EXPECT_EQ(result->code, cUploadServiceConnectionFailed);
    EXPECT_EQ(result->localizedDescription, L"Cannot Upload");
    // The reason is built from the status: 404 gives "404 not found". The server did answer, so
    // there is no underlying error, unlike the case without a connection below.
    EXPECT_EQ(result->localizedFailureReason, L"404 not found");
    EXPECT_FALSE(result->underlyingError);
  }
  // No server at all.
  endpoints.uploadPageUrl = "http://127.0.0.1:1/uploadTalvex.html";
  YoukuService offline(&delegate, &keychain, endpoints);
  bool answered = false;
  UploadError_t result;
  offline.loadSettingsViewWithTitle(L"T", "/tmp/t.mp4", [&](UploadError_t error) {
    answered = true;
    result = error;
  });
  RunUntil([&] { return answered; });
  // Covers both ways to go wrong: a handler that was never called and one called without an error
  // each leave `result` empty.
  ASSERT_TRUE(result);
  EXPECT_EQ(result->code, cUploadServiceConnectionFailed);
  EXPECT_EQ(result->localizedFailureReason, L"There is no network connection.");
  EXPECT_TRUE(result->underlyingError);
}

// ---- Sign-in and the user name ----

TEST_F(YoukuServiceTest, ASignInEnablesTheUploadButtonWithoutANewTokenAndASignOutForgetsIt) {
  Make();
  service->webViewReady();
  delegate.view.Finish(kPage);
  delegate.view.calls.clear();
  SignInSheetRequest_t shown;
  SetSignInSheetMaker([this, &shown](const SignInSheetRequest_t& request) -> std::shared_ptr<SignInSheetIntf_t> {
    return std::make_shared<FakeSheet_t>(request, [this, &shown](const SignInSheetRequest_t& sheet,
                                                                 SignInSheetCompletion_t done) {
      // Keeps a copy of the request so that the item name, scope and provider can be checked after
      // the sheet is gone.
      shown = sheet;
      oauth::Tokens_t tokens;
      tokens.accessToken = "new";
      tokens.refreshToken = "r";
      sheet.auth->SetTokens(tokens);
      // Saved under the name the service asked for, because a new service looks there for the
      // sign-in; the `restored` check below depends on it.
      sheet.auth->SaveToKeychain(sheet.keychainItemName, keychain);
      done(sheet.auth, std::nullopt);
    });
  });
  service->authenticateForWindow(nullptr);
  EXPECT_EQ(shown.keychainItemName, "Kavo: Youku");
  EXPECT_EQ(shown.auth->Scope(), "read");
  EXPECT_EQ(shown.auth->ServiceProvider(), L"Youku Service");
  // Checked without pumping the run loop: the fake sheet's completion has to reach the delegate
  // before authenticateForWindow returns.
  EXPECT_EQ(delegate.events, std::vector<std::string>{"signedIn"});
  EXPECT_TRUE(service->isLoggedIn());
  // The button is the one thing sent; there is no setAccessTokenAndClientId call here, as that
  // belongs to the moment the page finishes loading.
  EXPECT_EQ(delegate.view.calls, std::vector<std::string>{"enableUploadButton[true]"});
  // A new service restores the sign-in from the keychain.
  YoukuService restored(&delegate, &keychain, endpoints);
  EXPECT_TRUE(restored.isLoggedIn());

  delegate.view.calls.clear();
  service->releaseAuthentication();
  EXPECT_FALSE(service->isLoggedIn());
  // Signing out must also remove the stored item; if it only dropped the tokens in memory, the
  // next service would restore the sign-in.
  EXPECT_EQ(keychain.Count(), 0u);
  EXPECT_EQ(delegate.view.calls, std::vector<std::string>{"enableUploadButton[false]"});
}

TEST_F(YoukuServiceTest, AFailedSignInReportsTheClientsErrorAndAMissingClientIdOpensNoSheet) {
  Make();
  SetSignInSheetMaker([](const SignInSheetRequest_t& request) -> std::shared_ptr<SignInSheetIntf_t> {
    return std::make_shared<FakeSheet_t>(request, [](const SignInSheetRequest_t& sheet, SignInSheetCompletion_t done) {
      oauth::Error_t error;
      error.code = oauth::kErrorWindowClosed;
      done(sheet.auth, error);
    });
  });
  service->authenticateForWindow(nullptr);
  ASSERT_EQ(delegate.events, std::vector<std::string>{"signInFailed"});
  // The sheet's error code passes through to the delegate unchanged and is not replaced by one of
  // the service's own.
  EXPECT_EQ(delegate.lastError->code, oauth::kErrorWindowClosed);
  EXPECT_FALSE(service->isLoggedIn());

  delegate.events.clear();
  endpoints.clientSecret.clear();
  YoukuService unregistered(&delegate, &keychain, endpoints);
  unregistered.authenticateForWindow(nullptr);
  // The maker that fails every sign-in is still installed, so a sheet that opened would have added
  // "signInFailed". The empty list shows that none did.
  EXPECT_TRUE(delegate.events.empty());
}

TEST(YoukuUserName, TheNameMemberDecides) {
  struct Case_t {
    const char* body;
    std::optional<std::wstring> name;
  };
  // An object without the member gives "unknown", while a member that is not text, such as 12 or
  // null, gives no name. So does an answer that is not an object or not JSON. A leading comment
  // line is accepted.
  const std::vector<Case_t> cases = {
      {R"({"name":"Ann"})", L"Ann"},
      {R"({"id":1})", L"unknown"},
      {R"({"name":12})", std::nullopt},
      {R"({"name":null})", std::nullopt},
      {R"(["name"])", std::nullopt},
      {"not json", std::nullopt},
      {"", std::nullopt},
      {"// note\n{\"name\":\"C\"}", L"C"},
  };
  for (const Case_t& c : cases) EXPECT_EQ(YoukuUserNameFromAnswer(c.body), c.name) << c.body;
  // Nested deeper than the JSON reader's limit, past which it throws: no name.
  EXPECT_EQ(YoukuUserNameFromAnswer("{\"a\":" + std::string(2000, '[') + std::string(2000, ']') + "}"), std::nullopt);
}

TEST_F(YoukuServiceTest, TheUserNameComesFromTheUserInformationAnswerWhenItArrives) {
  Make();
  UploadError_t error;
  std::optional<std::wstring> name;
  // With nobody signed in the handler is called before this returns, which is why the error can be
  // checked without running the loop. The signed-in calls below answer later.
  service->fetchUserNameWithHandler([&](const std::optional<std::wstring>& n, UploadError_t e) {
    name = n;
    error = e;
  });
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code, cUploadServiceNotLoggedIn);
  EXPECT_EQ(error->localizedFailureReason, L"You are not signed in to Youku.");

  SignIn();
  struct Case_t {
    HttpReply_t reply;
    std::optional<std::wstring> name;
    long code;
  };
  const std::vector<Case_t> cases = {
      {HttpReply_t(200, R"({"id":7,"name":"\u5f20\u4e09"})"), L"\u5f20\u4e09", 0},
      // The status is not examined; a missing name is "unknown".
      {HttpReply_t(500, R"({"id":7})"), L"unknown", 0},
      {HttpReply_t(200, R"({"name":7})"), std::nullopt, cUploadServiceFetchUserInfoParseFailed},
      {HttpReply_t(200, "null"), std::nullopt, cUploadServiceFetchUserInfoParseFailed},
  };
  for (const Case_t& c : cases) {
    // Must be set before the fetch, since Answer returns whatever it holds when the request
    // arrives.
    userInfo = c.reply;
    bool answered = false;
    // Clears the previous round's result, so that an old name or error cannot pass for this one.
    error.reset();
    name.reset();
    service->fetchUserNameWithHandler([&](const std::optional<std::wstring>& n, UploadError_t e) {
      answered = true;
      name = n;
      error = e;
    });
    // The handler runs later, from the run loop.
    EXPECT_FALSE(answered);
    RunUntil([&] { return answered; });
    ASSERT_TRUE(answered);
    EXPECT_EQ(name, c.name);
    if (c.code) {
      ASSERT_TRUE(error);
      EXPECT_EQ(error->code, c.code);
      // The same message is expected for both unusable answers, the name that is a number and the
      // body that is just null.
      EXPECT_EQ(error->localizedFailureReason, L"\u83b7\u53d6\u5ba2\u6237AccessToken\u51fa\u9519.");
      EXPECT_FALSE(error->underlyingError);
    } else {
      EXPECT_FALSE(error);
    }
  }
  std::lock_guard<std::mutex> lock(mutex);
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ(requests.back().target, "/v2/users/myinfo.json?client_id=0123456789abcdef");
  // The header is looked up in lower case. "tok" is the access token that SignIn set, so this ties
  // the request to the signed-in user.
  EXPECT_EQ(requests.back().headers["authorization"], "Bearer tok");
}

}  // namespace cw_youku_service_test
