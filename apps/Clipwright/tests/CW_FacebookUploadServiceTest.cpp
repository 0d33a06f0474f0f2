/*
 * Runs the Facebook upload service against a local HTTP server, an in-memory keychain and a fake
 * sign-in sheet, and checks what reaches the delegate and the wire. A test sets the canned
 * replies, calls the service, turns the current run loop until an answer arrives, then compares
 * recorded events with recorded requests. The fixture starts signed in with the token "tok", so
 * uploads and account queries need no sheet. The base URLs and the sheet maker are set through
 * free functions and outlive a single service, so the fixture sets them on entry and resets them
 * on exit.
 */
#include "CW_FacebookUploadService.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "AK_Error.h"
#include "BASE_String.h"
#include "CW_SignInSheetFakes.h"
#include "FND_PropertyList.h"
#include "FND_RunLoop.h"
#include "KC_Keychain.h"
#include "OAUTH_Authentication.h"
#include "OAUTH_Error.h"
#include "TLX_HttpServer.h"
#include "TLX_Spawn.h"
#include "TLX_TestFolder.h"
#include "facebook/NETWORK_FacebookHttpRequestUtils.h"

namespace facebook_upload_service_test {

using tlx::test::HttpReply_t;
using tlx::test::HttpRequest_t;
using tlx::test::HttpServer_t;

// Keeps every callback in order in `events`, except byte progress, which goes to `progress`.
// `done` is what RunUntilDone waits for. Tests clear the record by assigning a new
// RecordingDelegate to the same object, which keeps the pointer held by the service valid but also
// puts title, description, privacy and onProgress back to their defaults.
class RecordingDelegate : public NativeUploadServiceDelegate {
 public:
  void authenticationSuccess() override {
    events.push_back("authenticationSuccess");
    done = true;
  }
  void authenticationFailedWithError(UploadError_t error) override {
    events.push_back("authenticationFailed");
    lastError = error;
    done = true;
  }
  void uploadCompleteWithVideoId(const std::optional<std::string>& id) override {
    events.push_back("complete");
    videoId = id;
    done = true;
  }
  void uploadFailedWithError(UploadError_t error) override {
    events.push_back("failed");
    lastError = error;
    done = true;
  }
  // Leaves `done` false, so RunUntilDone would wait out its whole time after a cancel. A test that
  // cancels needs a wait condition of its own.
  void uploadCanceled() override { events.push_back("canceled"); }
  void progressUpdateBytesRead(uint64_t bytesRead, uint64_t total) override {
    progress.emplace_back(bytesRead, total);
    if (onProgress) onProgress(bytesRead);
  }
  void setProgressIndeterminate(bool indeterminate) override {
    events.push_back(indeterminate ? "indeterminate" : "determinate");
    // Keeps the byte count of the last progress report made before the first switch to
    // indeterminate. The switch is ignored here while no progress has been recorded, so 0 means
    // that no such switch was seen.
    if (indeterminate && indeterminateAt == 0 && !progress.empty()) indeterminateAt = progress.back().first;
  }
  std::wstring fileTitle() override { return title; }
  std::wstring fileDescription() override { return description; }
  PrivacyTag_t filePrivacyTag() override { return privacy; }

  std::vector<std::string> events;
  UploadError_t lastError;
  std::optional<std::string> videoId;
  bool done = false;
  std::vector<std::pair<uint64_t, uint64_t>> progress;
  uint64_t indeterminateAt = 0;
  // Runs inside the progress callback, after the report was stored, so a test can call back into
  // the service while it is still sending.
  std::function<void(uint64_t)> onProgress;
  std::wstring title = L"Ride \u00e9";
  std::wstring description = L"Morning loop";
  PrivacyTag_t privacy = cPrivacyTagPublic;
};

using cw_sign_in_sheet_fakes::FakeSheet_t;
using cw_sign_in_sheet_fakes::SheetAction_t;

// The maker copies `action`, but what the action captured by reference must live as long as a
// sheet can still run it. The fixture's destructor removes the maker.
void InstallSheet(SheetAction_t action) {
  SetSignInSheetMaker([action](const SignInSheetRequest_t& request) -> std::shared_ptr<SignInSheetIntf_t> {
    return std::make_shared<FakeSheet_t>(request, action);
  });
}

// Makes repeatable binary content: the first bytes are 2, 12 and 21, from 11, 48 and 85 shifted
// right by two. The sequence repeats after 1024 bytes, and 1000 bytes already hold every byte
// value, including zero and line ends, so a text conversion on the way would show.
std::string Pattern(size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 37 + 11) >> 2);
  return bytes;
}

class FacebookServiceTest : public ::testing::Test {
 protected:
  // The base URLs must point at the local server before a request is made. The token is set
  // directly on the service's authentication, which signs it in without touching the keychain.
  FacebookServiceTest() : server([this](const HttpRequest_t& request) { return Answer(request); }) {
    network::facebook::SetBaseUrls(Wide(server.Url("")), Wide(server.Url("")));
    SetSignInSheetMaker(nullptr);
    service = std::make_unique<FacebookUploadService>(&delegate, &keychain);
    oauth::Tokens_t tokens;
    tokens.accessToken = "tok";
    service->auth().SetTokens(tokens);
  }
  // The service goes first, while the delegate, keychain and server it works with still exist.
  // Only then are the shared settings reset for the next test.
  ~FacebookServiceTest() override {
    service.reset();
    SetSignInSheetMaker(nullptr);
    network::facebook::SetBaseUrls(L"", L"");
  }

  // Widens byte by byte without decoding UTF-8, which is right for ASCII text such as the server's
  // URL.
  static std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

  // Chooses the reply by method first, so a POST to whatever path gets `upload`. The permission
  // check is known by its path without the query, the two account queries by their `fields` value.
  // Anything else gets a 404. The lock matches the one a test takes to exchange `permissions`
  // between requests.
  HttpReply_t Answer(const HttpRequest_t& request) {
    std::lock_guard<std::mutex> lock(mutex);
    const std::string path = request.target.substr(0, request.target.find('?'));
    if (request.method == "POST") return upload;
    if (path == "/me/permissions") return permissions;
    if (request.target.find("fields=verified") != std::string::npos) return verified;
    if (request.target.find("fields=name") != std::string::npos) return name;
    return HttpReply_t(404, "");
  }

  // The default name has a space and a two-byte UTF-8 letter, to exercise the file name in the
  // multipart header. The temporary stream closes at the end of its statement, so the content is
  // on disk before the path is returned.
  std::string MakeFile(const std::string& content, const std::string& name = "M\xC3\xBCnster ride.mp4") {
    const std::string path = (folder.Path() / name).string();
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }

  // Returns without a failure when the time runs out, so the caller has to check the recorded
  // events afterwards. `done` must be false beforehand, which is why loops assign a fresh delegate
  // for each row.
  void RunUntilDone(int seconds = 20) {
    fnd::RunLoop_t::Current().RunUntil([this] { return delegate.done; },
                                       fnd::RunLoopClock_t::now() + std::chrono::seconds(seconds));
  }
  // Turns the loop for a fixed time, for tests that must show that nothing more happens.
  void Spin(int ms) { fnd::RunLoop_t::Current().RunUntil(fnd::RunLoopClock_t::now() + std::chrono::milliseconds(ms)); }

  // Builds the expected start of the body with the same function the network code offers, using
  // the delegate's current description. Comparing against it proves that the right values were
  // passed and sent whole, not that the multipart layout itself is correct.
  std::string Prefix(const std::wstring& title, const std::wstring& fileName, const std::wstring& privacy) const {
    return base::string::StringWithWString(network::facebook::VideoUploadHttpRequestBodyPrefix(
        title, delegate.description, fileName, privacy, L"video/mp4"));
  }
  static std::string Suffix() {
    return base::string::StringWithWString(network::facebook::VideoUploadHttpRequestBodySuffix());
  }

  // Declaration order matters from here on: the mutex and replies are built before the server that
  // reads them and destroyed after it. The delegate and keychain likewise come before the service,
  // which receives pointers to both.
  std::mutex mutex;
  HttpReply_t upload{200, "{\"id\":\"10150\"}"};
  HttpReply_t permissions{200, R"({"data":[{"permission":"publish_actions","status":"granted"}]})"};
  HttpReply_t verified{200, R"({"verified":true,"id":"1"})"};
  HttpReply_t name{200, R"({"name":"Ann Lee","id":"1"})"};
  HttpServer_t server;
  tlx::test::TempFolder_t folder;
  kc::MemoryKeychain_t keychain;
  RecordingDelegate delegate;
  std::unique_ptr<FacebookUploadService> service;
};

// ---- Sign-in ----

TEST_F(FacebookServiceTest, ASignInSavedEarlierHoldsRightAfterCreation) {
  oauth::Authentication_t saved(L"Facebook Service", "", "", "", "");
  oauth::Tokens_t tokens;
  tokens.accessToken = "kept";
  saved.SetTokens(tokens);
  // Must happen before `restored` is created, since the test expects the constructor to pick up
  // the saved tokens. No run loop turn lies between creation and the checks, so the sign-in has to
  // be there at once.
  ASSERT_EQ(saved.SaveToKeychain(cFacebookKeychainItemName, keychain), kc::Status_t::kOk);
  bool sheetShown = false;
  InstallSheet([&sheetShown](const SignInSheetRequest_t&, SignInSheetCompletion_t) { sheetShown = true; });
  FacebookUploadService restored(&delegate, &keychain);
  EXPECT_TRUE(restored.isLoggedIn());
  EXPECT_EQ(restored.auth().AccessToken(), "kept");
  EXPECT_FALSE(sheetShown);
  EXPECT_EQ(restored.privacyTags(), (std::vector<PrivacyTag_t>{0, 3, 2}));
}

TEST_F(FacebookServiceTest, ClosingTheSheetReportsTheClientsErrorAndKeepsNothing) {
  SignInSheetRequest_t shown;
  InstallSheet([this, &shown](const SignInSheetRequest_t& sheet, SignInSheetCompletion_t done) {
    // Copied so that the request can be examined after the sheet has finished.
    shown = sheet;
    // What the real sheet does when the user ticks "keep": the tokens go to the keychain
    // as they arrive, then the user closes the window before the sign-in ends.
    oauth::Tokens_t tokens;
    tokens.accessToken = "half";
    sheet.auth->SetTokens(tokens);
    sheet.auth->SaveToKeychain(sheet.keychainItemName, keychain);
    oauth::Error_t error;
    error.code = oauth::kErrorWindowClosed;
    done(sheet.auth, error);
  });
  service->authenticateForWindow(nullptr);
  // No run loop turn comes before this check, so the failure has to be reported before
  // authenticateForWindow returns.
  ASSERT_EQ(delegate.events, std::vector<std::string>{"authenticationFailed"});
  ASSERT_TRUE(delegate.lastError);
  EXPECT_EQ(delegate.lastError->domain, oauth::kErrorDomain);
  EXPECT_EQ(delegate.lastError->code, oauth::kErrorWindowClosed);
  EXPECT_FALSE(service->isLoggedIn());
  // The sheet had already saved "half", so a count of zero means the service removed the item
  // again when the sign-in failed.
  EXPECT_EQ(keychain.Count(), 0u);
  EXPECT_EQ(shown.keychainItemName, "Kavo: Facebook");
  EXPECT_EQ(shown.auth->Scope(), "publish_actions");
  EXPECT_NE(shown.authorizationPage.find("?display=popup"), std::string::npos);
  EXPECT_EQ(shown.keepSignInTitle, L"Stay signed in to this account");
  EXPECT_EQ(shown.clientIdSettingName, L"VideoSites/FacebookClientId");

  // A program without sign-in sheets: the sign-in fails at once.
  SetSignInSheetMaker(nullptr);
  delegate = RecordingDelegate();
  service->authenticateForWindow(nullptr);
  EXPECT_EQ(delegate.events, std::vector<std::string>{"authenticationFailed"});
}

// The sheet's sign-in succeeds: the permission check decides.
TEST_F(FacebookServiceTest, ASignInCountsOnlyWithThePublishingPermissionGranted) {
  struct Row_t {
    const char* what;
    HttpReply_t permissions;
    bool success;
  };
  // The granted row comes first and leaves one keychain item, so the declined row after it also
  // shows that a failed check clears an earlier good sign-in. A numeric status is not the text
  // "granted" and counts as refused, and so does an HTTP error.
  const std::vector<Row_t> rows = {
      {"granted", HttpReply_t(200, R"({"data":[{"permission":"publish_actions","status":"granted"}]})"), true},
      {"declined", HttpReply_t(200, R"({"data":[{"permission":"publish_actions","status":"declined"}]})"), false},
      {"status no text", HttpReply_t(200, R"({"data":[{"permission":"publish_actions","status":1}]})"), false},
      {"error answer", HttpReply_t(400, R"({"error":{"message":"expired"}})"), false},
  };
  InstallSheet([this](const SignInSheetRequest_t& sheet, SignInSheetCompletion_t done) {
    oauth::Tokens_t tokens;
    tokens.accessToken = "fresh+/token";
    sheet.auth->SetTokens(tokens);
    sheet.auth->SaveToKeychain(sheet.keychainItemName, keychain);
    done(sheet.auth, std::nullopt);
  });
  for (const Row_t& row : rows) {
    SCOPED_TRACE(row.what);
    {
      std::lock_guard<std::mutex> lock(mutex);
      permissions = row.permissions;
    }
    delegate = RecordingDelegate();
    // The server's request list grows over all rows, so each row measures its own single request
    // against this count.
    const size_t before = server.RequestCount();
    service->authenticateForWindow(nullptr);
    RunUntilDone();
    // The sheet's success alone must not be reported: exactly one event may arrive, and it comes
    // from the permission check.
    ASSERT_EQ(delegate.events.size(), 1u);
    const std::vector<HttpRequest_t> requests = server.Requests();
    ASSERT_EQ(requests.size(), before + 1);
    // The check uses the tokens the sheet just filled in, percent-encoded in the query.
    EXPECT_EQ(requests.back().target.rfind("/me/permissions?access_token=fresh%2B%2Ftoken&client_id=", 0), 0u)
        << requests.back().target;
    if (row.success) {
      EXPECT_EQ(delegate.events[0], "authenticationSuccess");
      EXPECT_TRUE(service->isLoggedIn());
      EXPECT_EQ(keychain.Count(), 1u);
    } else {
      EXPECT_EQ(delegate.events[0], "authenticationFailed");
      ASSERT_TRUE(delegate.lastError);
      EXPECT_EQ(delegate.lastError->code, cUploadServicePermissionsRevoked);
      EXPECT_NE(delegate.lastError->localizedDescription.find(L"Facebook"), std::wstring::npos);
      EXPECT_FALSE(service->isLoggedIn());
      EXPECT_EQ(keychain.Count(), 0u);
    }
  }
}

TEST_F(FacebookServiceTest, TheUserNameNeedsASignInAndIsEmptyWhenUnreadable) {
  std::vector<std::pair<std::optional<std::wstring>, UploadError_t>> answers;
  // These answers go to a handler and not to the delegate, so `done` never changes and each wait
  // counts the collected answers instead.
  auto record = [&answers](const std::optional<std::wstring>& n, UploadError_t e) { answers.emplace_back(n, e); };
  service->fetchUserNameWithHandler(record);
  fnd::RunLoop_t::Current().RunUntil([&] { return answers.size() == 1; },
                                     fnd::RunLoopClock_t::now() + std::chrono::seconds(10));
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].first, std::optional<std::wstring>(L"Ann Lee"));
  EXPECT_FALSE(answers[0].second);
  // Searching backwards from position 0 can match only at the start, so a result of 0 means the
  // target begins with this text. The rest, from the client id's value on, is left open.
  EXPECT_EQ(server.Requests().back().target.rfind("/me?fields=name&access_token=tok&client_id=", 0), 0u);

  // Well-formed JSON whose name contains the letters "error". The expected result is an empty name
  // without an error, so callers must tell an empty name from a failed fetch, which carries no
  // name and an error.
  name = HttpReply_t(200, R"({"name":"Terror"})");
  service->fetchUserNameWithHandler(record);
  fnd::RunLoop_t::Current().RunUntil([&] { return answers.size() == 2; },
                                     fnd::RunLoopClock_t::now() + std::chrono::seconds(10));
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(answers[1].first, std::optional<std::wstring>(L""));
  EXPECT_FALSE(answers[1].second);

  service->fetchUserNameWithHandler(nullptr);  // nothing happens
  service->releaseAuthentication();
  // Taken after signing out, so the last check shows that the refused fetch sent no request.
  const size_t requests = server.RequestCount();
  service->fetchUserNameWithHandler(record);
  ASSERT_EQ(answers.size(), 3u) << "answered at once";
  EXPECT_FALSE(answers[2].first);
  ASSERT_TRUE(answers[2].second);
  EXPECT_EQ(answers[2].second->code, cUploadServiceNotLoggedIn);
  EXPECT_EQ(answers[2].second->localizedDescription, L"Cannot Upload");
  EXPECT_EQ(answers[2].second->localizedFailureReason, L"You are not signed in to Facebook.");
  EXPECT_EQ(server.RequestCount(), requests);
}

TEST_F(FacebookServiceTest, AVerifiedAccountGetsTheLargerLimits) {
  struct Row_t {
    const char* what;
    HttpReply_t reply;
    double bytes;
    double seconds;
  };
  // The larger limits are 1 GiB (1024 * 1024 * 1024 bytes) and 20 minutes, the smaller 100 MiB
  // (100 * 1024 * 1024) and 10 minutes. Only the JSON boolean true earns the larger pair: the text
  // "true" and a server error fall back to the smaller one and still produce an answer.
  const std::vector<Row_t> rows = {
      {"verified", HttpReply_t(200, R"({"verified":true})"), 1073741824, 1200},
      {"not verified", HttpReply_t(200, R"({"verified":false})"), 104857600, 600},
      {"text", HttpReply_t(200, R"({"verified":"true"})"), 104857600, 600},
      {"error", HttpReply_t(500, R"({"error":{}})"), 104857600, 600},
  };
  for (const Row_t& row : rows) {
    SCOPED_TRACE(row.what);
    verified = row.reply;
    // Declared inside the loop so that each row waits for its own answer and not for one left from
    // the row before.
    std::optional<MovieRestrictions_t> got;
    service->movieRestrictionsWithCompletionHandler([&got](const MovieRestrictions_t& r) { got = r; });
    fnd::RunLoop_t::Current().RunUntil([&] { return got.has_value(); },
                                       fnd::RunLoopClock_t::now() + std::chrono::seconds(10));
    ASSERT_TRUE(got);
    EXPECT_EQ(got->size(), 2u) << "no resolution key";
    // Makes sure the entry holds a real number before the next line dereferences it.
    ASSERT_TRUE(got->at(cMovieFileSizeRestriction).GetReal());
    EXPECT_EQ(*got->at(cMovieFileSizeRestriction).GetReal(), row.bytes);
    ASSERT_TRUE(got->at(cMovieDurationRestriction).GetReal());
    EXPECT_EQ(*got->at(cMovieDurationRestriction).GetReal(), row.seconds);
  }
  // A request that finds no server at all gives the smaller limits too.
  network::facebook::SetBaseUrls(L"http://127.0.0.1:1", L"http://127.0.0.1:1");
  std::optional<MovieRestrictions_t> got;
  service->movieRestrictionsWithCompletionHandler([&got](const MovieRestrictions_t& r) { got = r; });
  fnd::RunLoop_t::Current().RunUntil([&] { return got.has_value(); },
                                     fnd::RunLoopClock_t::now() + std::chrono::seconds(10));
  ASSERT_TRUE(got);
  ASSERT_TRUE(got->at(cMovieFileSizeRestriction).GetReal());
  EXPECT_EQ(*got->at(cMovieFileSizeRestriction).GetReal(), 104857600);
}

// ---- Upload ----

TEST_F(FacebookServiceTest, AnUploadIsOneStreamedMultipartPost) {
  const std::string content = Pattern(1000);
  const std::string path = MakeFile(content);
  delegate.privacy = cPrivacyTagUnlisted;  // not offered: sent as "SELF"
  delegate.title = L"Gipfel \U0001F3D4 ride";  // beyond the BMP: sent whole
  // The first piece is `{"id":` and the second `"10150"}`, so the service has to join the pieces
  // before it parses the reply.
  upload.splitBodyAt = 6;  // the id arrives in two pieces

  // The path is appended as it is, with its space and UTF-8 bytes not percent-encoded.
  service->uploadFileAtUrl("file://" + path);
  EXPECT_TRUE(service->isUploadInProgress());
  service->uploadFileAtUrl("file://" + path);  // a second upload starts nothing
  RunUntilDone();

  ASSERT_EQ(delegate.events.back(), "complete");
  EXPECT_EQ(delegate.videoId, std::optional<std::string>("10150"));
  EXPECT_FALSE(service->isUploadInProgress());
  const std::vector<HttpRequest_t> requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  const HttpRequest_t& post = requests[0];
  EXPECT_EQ(post.method, "POST");
  EXPECT_EQ(post.target.rfind("/me/videos?access_token=tok&client_id=", 0), 0u) << post.target;
  EXPECT_EQ(post.headers.at("content-type"), "multipart/form-data; boundary=" + std::string(24, '-'));
  // The body is streamed in chunks, and HTTP does not allow a content length beside a chunked
  // transfer encoding.
  EXPECT_EQ(post.headers.count("content-length"), 0u);
  EXPECT_EQ(post.headers.at("transfer-encoding"), "chunked");

  // Only the movie's name travels, not its folders.
  const std::string prefix = Prefix(delegate.title, L"M\u00fcnster ride.mp4", L"SELF");
  EXPECT_NE(prefix.find("Gipfel \xF0\x9F\x8F\x94 ride"), std::string::npos);
  EXPECT_EQ(post.body.find(folder.Path().string()), std::string::npos);
  // Stops the test on a wrong length, because the slices below rely on these offsets: prefix, then
  // 1000 bytes of movie, then suffix.
  ASSERT_EQ(post.body.size(), prefix.size() + content.size() + Suffix().size());
  EXPECT_EQ(post.body.substr(0, prefix.size()), prefix);
  EXPECT_EQ(post.body.substr(prefix.size() + content.size()), Suffix());
  // The file part, against md5sum of the file.
  const std::string part = (folder.Path() / "part.bin").string();
  std::ofstream(part, std::ios::binary) << post.body.substr(prefix.size(), content.size());
  // md5sum prints 32 hex digits followed by the file name. Only the digits are compared, since the
  // two names differ.
  EXPECT_EQ(tlx::test::SpawnOutput({"md5sum", part}).substr(0, 32), tlx::test::SpawnOutput({"md5sum", path}).substr(0, 32));

  // Progress: the whole body's length, indeterminate from the report that reaches it.
  const uint64_t total = prefix.size() + content.size() + Suffix().size();
  ASSERT_FALSE(delegate.progress.empty());
  // The total counts the multipart text around the movie as well, and it must stay the same in
  // every report.
  for (const auto& [sent, whole] : delegate.progress) EXPECT_EQ(whole, total);
  EXPECT_EQ(delegate.progress.back().first, total);
  EXPECT_EQ(delegate.indeterminateAt, total);
  EXPECT_EQ(delegate.events.front(), "determinate");
}

TEST_F(FacebookServiceTest, TheEndOfAnUploadFollowsWhatArrivedBeforeIt) {
  // 24 MiB is far more than the 4096 bytes the server reads in the last two rows, so there the
  // answer or the close comes while most of the body is still unsent.
  const std::string path = MakeFile(Pattern(size_t{24} << 20));
  struct Row_t {
    const char* what;
    HttpReply_t reply;
    size_t readLimit;
    std::string outcome;
    long code;  // of the failure, 0 for a success
  };
  HttpReply_t silent(200, "");
  silent.noAnswer = true;
  // The rows pair up to show that the outcome depends on how much was sent. The same silent close
  // is a success without an id once the whole body has gone, and a lost connection before that. A
  // refusal with an error message fails even after the whole body.
  const std::vector<Row_t> rows = {
      {"no id after the whole body", HttpReply_t(200, "{\"success\":true}"), SIZE_MAX, "complete", 0},
      {"closed without an answer after the whole body", silent, SIZE_MAX, "complete", 0},
      {"a refusal after the whole body", HttpReply_t(400, R"({"error":{"message":"Invalid video"}})"), SIZE_MAX,
       "failed", cUploadServiceResponseParseFailed},
      {"an answer without id before the whole body", HttpReply_t(400, "{}"), 4096, "failed",
       cUploadServiceResponseParseFailed},
      {"a connection lost before the whole body", silent, 4096, "failed", cUploadUrlErrorNetworkConnectionLost},
  };
  // A token of its own, to look for in the log.
  oauth::Tokens_t tokens;
  tokens.accessToken = "EAAtoken0secret9";
  service->auth().SetTokens(tokens);
  for (const Row_t& row : rows) {
    SCOPED_TRACE(row.what);
    upload = row.reply;
    server.ReadBodyLimit(row.readLimit);
    delegate = RecordingDelegate();
    // Only one capture can be open at a time, so it is ended right after the wait and before the
    // first check that could leave the test.
    testing::internal::CaptureStderr();
    service->uploadFileAtUrl("file://" + path);
    RunUntilDone(60);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log.find("EAAtoken0secret9"), std::string::npos) << log;
    // A connection that fails leaves one line: the error's domain, code and description.
    if (row.reply.noAnswer) {
      // Expected in both silent rows, including the one that ends as "complete": the connection
      // error is logged even when it does not fail the upload.
      EXPECT_NE(log.find("connection error: NSURLErrorDomain -1005 "), std::string::npos) << log;
    }
    // Shows that the token really was in the request, without which its absence from the log would
    // prove nothing.
    EXPECT_NE(server.Requests().back().target.find("access_token=EAAtoken0secret9"), std::string::npos);
    ASSERT_TRUE(delegate.done);
    // Exactly one outcome is allowed, so an early answer followed by a broken connection must not
    // be reported twice.
    EXPECT_EQ(std::count(delegate.events.begin(), delegate.events.end(), row.outcome), 1);
    EXPECT_EQ(delegate.events.back(), row.outcome);
    if (row.code == 0) {
      EXPECT_FALSE(delegate.videoId);
    } else {
      ASSERT_TRUE(delegate.lastError);
      EXPECT_EQ(delegate.lastError->code, row.code) << base::string::StringWithWString(delegate.lastError->domain);
    }
    EXPECT_FALSE(service->isUploadInProgress());
  }
}

TEST_F(FacebookServiceTest, ACancelDuringTheBodyReportsOnlyTheCancel) {
  // Large enough that the first progress report comes well before the end of the body, which
  // leaves something to cancel.
  const std::string path = MakeFile(Pattern(size_t{48} << 20));
  bool cancelled = false;
  delegate.onProgress = [this, &cancelled](uint64_t sent) {
    if (!cancelled && sent > 0) {
      // Set before the call, so that a progress report made from within cancelUpload would not
      // cancel a second time.
      cancelled = true;
      service->cancelUpload();
    }
  };
  service->uploadFileAtUrl("file://" + path);
  // Waits on the local flag because a cancel does not set the delegate's `done`.
  fnd::RunLoop_t::Current().RunUntil([&] { return cancelled; }, fnd::RunLoopClock_t::now() + std::chrono::seconds(20));
  ASSERT_TRUE(cancelled);
  // Gives a late completion or connection error time to arrive. If one did, the last event would
  // no longer be "canceled".
  Spin(500);
  EXPECT_EQ(delegate.events.back(), "canceled");
  EXPECT_EQ(std::count(delegate.events.begin(), delegate.events.end(), "complete") +
                std::count(delegate.events.begin(), delegate.events.end(), "failed"),
            0);
  EXPECT_FALSE(service->isUploadInProgress());
  // The last report lies below the total, which confirms that the cancel hit a body still being
  // sent.
  EXPECT_LT(delegate.progress.back().first, delegate.progress.back().second);
}

TEST_F(FacebookServiceTest, AMovieThatCannotBeReadIsNotSent) {
  service->uploadFileAtUrl("file://" + (folder.Path() / "gone.mp4").string());
  // The failure must come before uploadFileAtUrl returns and be the only event, so not even the
  // "determinate" that opens a normal upload may precede it.
  ASSERT_EQ(delegate.events, std::vector<std::string>{"failed"});
  ASSERT_TRUE(delegate.lastError);
  EXPECT_EQ(delegate.lastError->code, cUploadServiceFailedUpload);
  EXPECT_EQ(delegate.lastError->localizedFailureReason, L"The file could not be read.");
  EXPECT_FALSE(service->isUploadInProgress());
  // Lets the loop run briefly, so that a request started in spite of the failure would have a
  // chance to reach the server and be counted.
  Spin(100);
  EXPECT_EQ(server.RequestCount(), 0u);
}

TEST_F(FacebookServiceTest, TextsHoldingTheBoundaryLineAreNotSent) {
  const std::string path = MakeFile("movie");
  // A multipart delimiter line is two hyphens plus the boundary, here 2 + 24 = 26 hyphens. With
  // that line in the description, a receiver would end the field there and read the rest as
  // another form field.
  delegate.description = L"line one\r\n--" + std::wstring(24, L'-') + L"\r\nContent-Disposition: form-data; name=\"x\"";
  service->uploadFileAtUrl("file://" + path);
  ASSERT_EQ(delegate.events, std::vector<std::string>{"failed"});
  ASSERT_TRUE(delegate.lastError);
  EXPECT_EQ(delegate.lastError->code, cUploadServiceFailedUpload);
  EXPECT_NE(delegate.lastError->localizedFailureReason.find(L"26 hyphens"), std::wstring::npos);
  EXPECT_FALSE(service->isUploadInProgress());
  Spin(100);
  EXPECT_EQ(server.RequestCount(), 0u);
  // Fewer hyphens are ordinary text.
  delegate = RecordingDelegate();
  // One hyphen short of the delimiter's 26, so it must pass. It is set after the new delegate is
  // assigned, which would otherwise restore the default description.
  delegate.description = std::wstring(25, L'-');
  service->uploadFileAtUrl("file://" + path);
  RunUntilDone();
  EXPECT_EQ(delegate.events.back(), "complete");
}

}  // namespace facebook_upload_service_test
