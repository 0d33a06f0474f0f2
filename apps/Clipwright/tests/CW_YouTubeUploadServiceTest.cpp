/*
 * Drives the upload service end to end against a local HTTP server and an in-memory keychain, with
 * a recording delegate in the place of the upload form. A test sets the server's prepared replies
 * and the delegate's answers, starts a call on the service, spins the run loop until an event
 * arrives, then compares events, recorded requests and received bytes. The signed-in account, the
 * service addresses and the sheet maker are static or global state, so the fixture installs them
 * for each test and clears them afterwards. Replies are made on the server's thread, while the
 * delegate is called from the test's side.
 */
#include "CW_YouTubeUploadService.h"

#include <gtest/gtest.h>
#include <unicode/uloc.h>

#include <chrono>
#include <fstream>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "AK_Error.h"
#include "BASE_String.h"
#include "BASE_Utf.h"
#include "CW_SignInSheet.h"
#include "FND_RunLoop.h"
#include "KC_Keychain.h"
#include "NETWORK_Http.h"
#include "OAUTH_Authentication.h"
#include "OAUTH_Error.h"
#include "OAUTH_SignIn.h"
#include "TLX_HttpServer.h"
#include "TLX_TestFolder.h"
#include "VID_YouTubeUtils.h"
#include "youtube/NETWORK_YouTubeAnswers.h"

namespace cw_youtube_upload_service_test {

using tlx::test::HttpReply_t;
using tlx::test::HttpRequest_t;
using tlx::test::HttpServer_t;

// Expected texts come from the same resource table by key, so the comparisons don't depend on the
// wording. A null argument selects the lookup without a placeholder value.
std::wstring Text(const char* key, const char* argument = nullptr) {
  return base::string::FromUtf8(argument ? base::string::Resource("Clipwright", key, __FILE__, __LINE__,
                                                                   std::string(argument))
                                         : base::string::Resource("Clipwright", key, __FILE__, __LINE__));
}

// Records what the service reports and answers the form's questions.
class YouTubeRecordingDelegate : public YouTubeUploadServiceDelegate {
 public:
  // The order in this list is what the tests compare. Each outcome adds one entry, so a vector
  // with a single element also proves that nothing else was reported.
  void authenticationSuccess() override { events.push_back("authenticationSuccess"); }
  void authenticationFailedWithError(UploadError_t error) override {
    events.push_back("authenticationFailed");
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
  // Progress isn't entered in the event list, because the number of calls varies with the transfer
  // and would spoil exact comparisons. The hook runs last, after both values are stored, since it
  // may cancel the upload from inside this call.
  void progressUpdateBytesRead(uint64_t bytesRead, uint64_t total) override {
    lastProgress = bytesRead;
    progressTotal = total;
    if (onProgress) onProgress(bytesRead, total);
  }
  void setProgressIndeterminate(bool) override { events.push_back("indeterminate"); }
  std::wstring fileTitle() override { return title; }
  std::wstring fileDescription() override { return description; }
  PrivacyTag_t filePrivacyTag() override { return privacy; }
  std::wstring fileTags() override { return tags; }
  std::string fileCategory() override { return category; }

  // Looks at the last event alone. A test that starts a second upload must clear the events first,
  // or the old "complete" would end its wait at once. Sign-in events don't count as an end.
  bool Ended() const {
    return !events.empty() && (events.back() == "complete" || events.back() == "failed" || events.back() == "canceled");
  }

  std::vector<std::string> events;
  // Keeps the latest failure: neither a later success nor clearing the events resets it, so it
  // should be read only after a failure event was seen.
  UploadError_t lastError;
  std::optional<std::string> videoId;
  uint64_t lastProgress = 0;
  uint64_t progressTotal = 0;
  std::function<void(uint64_t, uint64_t)> onProgress;
  // The non-ASCII letter makes each upload pass through the conversion from wide text to UTF-8.
  std::wstring title = L"Ride \u00e9";
  std::wstring description;
  std::wstring tags;
  std::string category;
  PrivacyTag_t privacy = cPrivacyTagPublic;
};

// A stand-in of the data API and of Google's token endpoint on 127.0.0.1.
class YouTubeServiceTest : public ::testing::Test {
 protected:
  // The service member is already built when this body runs, so the addresses reach it through
  // static settings and not through its constructor.
  YouTubeServiceTest() : server([this](const HttpRequest_t& request) { return Answer(request); }) {
    network::youtube::SetBaseUrl("http://127.0.0.1:" + std::to_string(server.Port()));
    YouTubeService::SetSignInAddresses(server.Url("/o/oauth2/auth"), server.Url("/o/oauth2/token"));
    kc::SetKeychain(keychain);
  }
  // The service goes first, so that nothing can call the delegate while the rest is taken down.
  // The sign-in is released while the keychain and the addresses are still set, and the global
  // settings are emptied last.
  ~YouTubeServiceTest() override {
    service.reset();
    releaseAll();
    SetSignInSheetMaker(nullptr);
    YouTubeService::SetSignInAddresses("", "");
    network::youtube::SetBaseUrl("");
    kc::SetKeychain(nullptr);
  }

  // The signed-in account is shared between service objects and would leak into the next test. A
  // short-lived service with its own delegate releases it, which keeps the fixture's delegate free
  // of events.
  void releaseAll() {
    YouTubeRecordingDelegate quiet;
    YouTubeService(&quiet, keychain.get()).releaseAuthentication();
  }

  // Hands finished tokens straight to the service's completion method, with no sheet and no code
  // exchange, so nothing is written to the keychain. The access token "tok" is what later appears
  // as "Bearer tok"; an empty address gives an authorization that doesn't count as signed in.
  void SignInAs(const std::string& email) {
    auto auth = oauth::GoogleAuthentication(server.Url("/o/oauth2/token"), oauth::cGoogleOutOfBandRedirect, "id", "s",
                                            network::youtube::cFullScope);
    oauth::Tokens_t tokens;
    tokens.accessToken = "tok";
    tokens.email = email;
    auth->SetTokens(tokens);
    service->loginFinishedWithAuth(auth, nullptr);
  }

  // Plays both servers, told apart by path and method. It runs on the server's thread, hence the
  // lock around the replies and the received bytes.
  HttpReply_t Answer(const HttpRequest_t& request) {
    std::lock_guard<std::mutex> lock(mutex);
    // Must come before the test for POST: a token request is a POST too and would otherwise empty
    // the received bytes and be answered with an upload address.
    if (request.target.rfind("/o/oauth2/token", 0) == 0) return tokenAnswer;
    if (request.method == "GET") return categories;
    if (request.method == "POST") {
      // A metadata request opens a new upload, which starts with no bytes. A resumed upload sends
      // no POST and therefore keeps what was held.
      held.clear();
      return HttpReply_t(200, "", {{"Location", server.Url("/upload/session?upload_id=u1")}});
    }
    if (request.method == "PUT") {
      const auto range = request.headers.find("content-range");
      if (range != request.headers.end() && range->second.rfind("bytes */", 0) == 0) {
        if (held.empty()) return HttpReply_t(308, "");
        return HttpReply_t(308, "", {{"Range", "bytes=0-" + std::to_string(held.size() - 1)}});
      }
      if (keepHalfAndHold) {
        // An interrupted transfer: the upload keeps what arrived before the break.
        keepHalfAndHold = false;
        // The flag is cleared before this, so just one transfer is cut and the following PUT is
        // taken whole. Integer division rounds down: of 1000003 bytes 500001 stay.
        held += request.body.substr(0, request.body.size() / 2);
        return HttpReply_t(201, R"({"id":"late"})", {}, 3000);
      }
      // Appends instead of replacing, so after a resume the string must equal the whole file; a
      // gap or an overlap would show.
      held += request.body;
      return uploadAnswer;
    }
    return HttpReply_t(405, "");
  }

  // The temporary stream is closed at the end of its statement, so the bytes are on disk before
  // the path is returned. The default name has a non-ASCII letter to take the file address through
  // such a path as well.
  std::string MakeFile(const std::string& content, const std::string& name = "F\u00fchrt.mp4") {
    const std::string path = (folder.Path() / name).string();
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }

  // Returns when the condition holds or the time is up, without telling which, so callers assert
  // the result afterwards. With zero seconds and a condition that never holds it doesn't wait.
  void RunUntil(const std::function<bool()>& done, int seconds = 15) {
    fnd::RunLoop_t::Current().RunUntil(done, fnd::RunLoopClock_t::now() + std::chrono::seconds(seconds));
  }

  std::vector<HttpRequest_t> RequestsBy(const std::string& method) const {
    std::vector<HttpRequest_t> found;
    for (const HttpRequest_t& r : server.Requests())
      if (r.method == method) found.push_back(r);
    return found;
  }

  std::mutex mutex;
  HttpReply_t categories{200, ""};
  HttpReply_t uploadAnswer{201, R"({"kind":"youtube#video","id":"vid42"})"};
  HttpReply_t tokenAnswer{200, ""};
  bool keepHalfAndHold = false;
  std::string held;
  // Declared after the mutex, the replies and the held bytes: members are built in this order and
  // destroyed in reverse, so the server's thread never sees those fields before they exist or
  // after they are gone.
  HttpServer_t server;
  tlx::test::TempFolder_t folder;
  std::shared_ptr<kc::MemoryKeychain_t> keychain = std::make_shared<kc::MemoryKeychain_t>();
  YouTubeRecordingDelegate delegate;
  // Must stay below the delegate and the keychain, since its initializer uses both.
  std::unique_ptr<YouTubeService> service = std::make_unique<YouTubeService>(&delegate, keychain.get());
};

TEST_F(YouTubeServiceTest, TheFactoryGivesTheServiceForTypeZero) {
  auto made = UploadServiceFactory::sharedFactory().createForSharingService(app::kSharingServiceYouTube, &delegate);
  EXPECT_NE(dynamic_cast<YouTubeService*>(made.get()), nullptr);
  EXPECT_EQ(service->privacyTags(), (std::vector<PrivacyTag_t>{0, 1, 2}));
  // Starts as true so that the check also fails if the handler isn't called, or is called only
  // later.
  bool restricted = true;
  service->movieRestrictionsWithCompletionHandler([&](const MovieRestrictions_t& r) { restricted = !r.empty(); });
  EXPECT_FALSE(restricted);
  // A known extension wins over the passed type; a name without an extension falls back to it.
  EXPECT_EQ(YouTubeService::MIMETypeForFilename("a.mov", "video/mp4"), "video/quicktime");
  EXPECT_EQ(YouTubeService::MIMETypeForFilename("a", "video/mp4"), "video/mp4");
}

TEST_F(YouTubeServiceTest, NotSignedInTheQuestionsAnswerAtOnceWith300) {
  EXPECT_FALSE(service->isLoggedIn());
  int answers = 0;
  service->fetchCategoriesWithHandler([&](const auto& categories, UploadError_t error) {
    ++answers;
    EXPECT_FALSE(categories);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, cUploadServiceNotLoggedIn);
    EXPECT_EQ(error->localizedDescription, Text("cannot_upload"));
    EXPECT_EQ(error->localizedFailureReason, Text("not_logged_into_service", "YouTube"));
  });
  service->fetchUserNameWithHandler([&](const auto& name, UploadError_t error) {
    ++answers;
    EXPECT_FALSE(name);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, cUploadServiceNotLoggedIn);
  });
  EXPECT_EQ(answers, 2);  // at once, without the loop
  // An empty handler must be accepted in the signed-out case too. The short turn of the loop then
  // gives a wrongly started request the chance to show up in the count.
  service->fetchCategoriesWithHandler(nullptr);
  service->fetchUserNameWithHandler(nullptr);
  RunUntil([] { return false; }, 0);
  EXPECT_EQ(server.RequestCount(), 0u);

  // A sign-in that names no account authorizes, yet is not signed in.
  SignInAs("");
  EXPECT_FALSE(service->isLoggedIn());
  // Here the service gives neither a name nor an error, so callers can't take a missing error as
  // proof that a name is there.
  service->fetchUserNameWithHandler([&](const auto& name, UploadError_t error) {
    ++answers;
    EXPECT_FALSE(name);
    EXPECT_FALSE(error);
  });
  EXPECT_EQ(answers, 3);
  SignInAs("rider@example.com");
  EXPECT_TRUE(service->isLoggedIn());
  service->fetchUserNameWithHandler([&](const auto& name, UploadError_t) {
    ++answers;
    EXPECT_EQ(name, std::optional<std::wstring>(L"rider@example.com"));
  });
  EXPECT_EQ(answers, 4);
}

TEST_F(YouTubeServiceTest, CategoriesAreFilteredAndSortedAndAskedInTheUsersLanguageAndRegion) {
  SignInAs("rider@example.com");
  // Of the eight entries 30, 18, 21 and 44 must be dropped. The rest sorts by language rules and
  // not by code: "Äpfel" comes before "Autos" and "bikes" before "Zebra", where a plain comparison
  // would put both after "Zebra". The id "abc" shows that ids needn't be numbers.
  categories.body =
      R"({"items":[{"id":"30","snippet":{"title":"Movies"}},{"id":"29","snippet":{"title":"Zebra"}},)"
      R"({"id":"18","snippet":{"title":"Shorts"}},{"id":"17","snippet":{"title":"bikes"}},)"
      R"({"id":"21","snippet":{"title":"Videoblogging"}},{"id":"abc","snippet":{"title":"\u00c4pfel"}},)"
      R"({"id":"2","snippet":{"title":"Autos"}},{"id":"44","snippet":{"title":"Trailers"}}]})";
  const std::string oldLocale = uloc_getDefault();
  UErrorCode status = U_ZERO_ERROR;
  uloc_setDefault("de_AT", &status);
  std::optional<std::vector<VideoCategory_t>> menu;
  UploadError_t error;
  bool done = false;
  service->fetchCategoriesWithHandler([&](const auto& list, UploadError_t failure) {
    menu = list;
    error = failure;
    done = true;
  });
  // Restored before the loop runs, so the region has to be read during the call itself; "AT" in
  // the expected address can only come from the temporary locale.
  uloc_setDefault(oldLocale.c_str(), &status);
  RunUntil([&] { return done; });
  ASSERT_TRUE(menu) << (error ? base::string::ToUtf8(ak::ErrorDescription(*error)) : "");
  std::vector<std::string> ids;
  std::vector<std::wstring> titles;
  for (const VideoCategory_t& item : *menu) {
    ids.push_back(item.id);
    titles.push_back(item.title);
  }
  EXPECT_EQ(titles, (std::vector<std::wstring>{L"\u00c4pfel", L"Autos", L"bikes", L"Zebra"}));
  EXPECT_EQ(ids, (std::vector<std::string>{"abc", "2", "17", "29"}));
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].target, "/youtube/v3/videoCategories?part=snippet%2Cid&hl=" +
                                    base::string::ToUtf8(vid::YouTubeVideoCategoryLangId()) + "&regionCode=AT");
  EXPECT_EQ(requests[0].headers.at("authorization"), "Bearer tok");

  // A failed query hands the client's error on.
  categories = HttpReply_t(403, R"({"error":{"message":"Forbidden"}})");
  done = false;
  service->fetchCategoriesWithHandler([&](const auto& list, UploadError_t failure) {
    menu = list;
    error = failure;
    done = true;
  });
  RunUntil([&] { return done; });
  EXPECT_FALSE(menu);
  ASSERT_TRUE(error);
  // The HTTP status is the code itself here, unlike a failed upload, where the service wraps the
  // client's error in its own.
  EXPECT_EQ(error->code, 403);
  EXPECT_EQ(*std::get<fnd::PlistValue_t>(error->userInfo.at("error")).GetString(), "Forbidden");

  // A run-out token is renewed first, and the renewed one signs the query.
  auto auth = YouTubeService::authorizer();
  // The tokens are copied, changed and set back on the shared authorizer. The access token stays
  // "tok", so the renewal is caused by the expiry and not by a missing token, and the refresh
  // token is what makes it possible.
  oauth::Tokens_t tokens = auth->Tokens();
  tokens.refreshToken = "r1";
  tokens.expiresAt = 1000;
  auth->SetTokens(tokens);
  tokenAnswer = HttpReply_t(200, R"({"access_token":"renewed","expires_in":3600})");
  categories = HttpReply_t(200, R"({"items":[]})");
  done = false;
  service->fetchCategoriesWithHandler([&](const auto& list, UploadError_t failure) {
    menu = list;
    error = failure;
    done = true;
  });
  RunUntil([&] { return done; });
  ASSERT_TRUE(menu);
  const auto after = server.Requests();
  ASSERT_GE(after.size(), 2u);
  // Counted from the end, because the two earlier queries are in the list as well: the renewal has
  // to come directly before the query.
  EXPECT_EQ(after[after.size() - 2].target, "/o/oauth2/token");
  EXPECT_EQ(after.back().headers.at("authorization"), "Bearer renewed");
  // The renewal's reply names no account, so the address must be carried over from the old tokens;
  // without it the service would no longer count as signed in.
  EXPECT_EQ(YouTubeService::authorizer()->Tokens().email, "rider@example.com");
}

TEST_F(YouTubeServiceTest, TheVideoCarriesTheFormsAnswers) {
  struct Case_t {
    PrivacyTag_t privacy;
    std::wstring description;
    std::wstring tags;
    std::string category;
    std::string body;
  };
  // Empty answers leave their key out instead of sending an empty value. Tags are split at commas
  // and not trimmed, so "a, b" gives "a" and " b". Tag 3 lies outside the offered 0 to 2 and falls
  // back to private. The body is compared as text, so the order of the keys matters.
  const std::vector<Case_t> cases = {
      {0, L"", L"", "",
       R"({"snippet":{"title":"Ride \u00e9"},"status":{"privacyStatus":"public"}})"},
      {1, L"Morning", L"a, b", "17",
       R"({"snippet":{"categoryId":"17","description":"Morning","tags":["a"," b"],"title":"Ride \u00e9"},)"
       R"("status":{"privacyStatus":"unlisted"}})"},
      {2, L"", L"x", "", R"({"snippet":{"tags":["x"],"title":"Ride \u00e9"},"status":{"privacyStatus":"private"}})"},
      {3, L"", L"", "", R"({"snippet":{"title":"Ride \u00e9"},"status":{"privacyStatus":"private"}})"},
  };
  SignInAs("rider@example.com");
  const std::string path = MakeFile("movie bytes");
  for (const Case_t& c : cases) {
    SCOPED_TRACE(c.privacy);
    delegate.privacy = c.privacy;
    delegate.description = c.description;
    delegate.tags = c.tags;
    delegate.category = c.category;
    delegate.events.clear();
    // Each finished upload must be followed by a fresh metadata request. The difference is checked
    // because the server's list grows over all the cases.
    const size_t before = RequestsBy("POST").size();
    service->uploadFileAtUrl("file://" + path);
    RunUntil([&] { return delegate.Ended(); });
    ASSERT_EQ(delegate.events.back(), "complete");
    const auto posts = RequestsBy("POST");
    ASSERT_EQ(posts.size(), before + 1);
    // The JSON writer keeps "é" as UTF-8 bytes.
    std::string expected;
    // The raw strings hold the escape as six characters, hence the step of 6; each is replaced by
    // the two bytes C3 A9. The loop ends when no escape is left, and the remainder is added after
    // it.
    std::string_view rest = c.body;
    for (size_t at; (at = rest.find("\\u00e9")) != std::string_view::npos; rest.remove_prefix(at + 6)) {
      expected.append(rest.substr(0, at)).append("\xC3\xA9");
    }
    expected.append(rest);
    EXPECT_EQ(posts.back().body, expected);
  }
}

TEST_F(YouTubeServiceTest, AnUploadReportsProgressAndTheVideoOrItsFailure) {
  SignInAs("rider@example.com");
  std::string content(400000, '\0');
  // Neighbouring bytes differ, so a shifted or lost piece would be noticed when the received bytes
  // are compared with the file.
  for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 31 + 7);
  const std::string path = MakeFile(content);
  service->uploadFileAtUrl("file://" + path);
  // True before the loop has run: the state is set by the call and not by the first reply.
  EXPECT_TRUE(service->isUploadInProgress());
  RunUntil([&] { return delegate.Ended(); });
  ASSERT_EQ(delegate.events.back(), "complete");
  EXPECT_EQ(delegate.videoId, std::optional<std::string>("vid42"));
  EXPECT_FALSE(service->isUploadInProgress());
  // A finished upload drops its address, or the next file would be sent to a session that has
  // already ended.
  EXPECT_EQ(service->uploadLocationUrl(), "");
  EXPECT_TRUE(held == content);
  EXPECT_EQ(delegate.lastProgress, content.size());
  EXPECT_EQ(delegate.progressTotal, content.size());
  EXPECT_EQ(RequestsBy("PUT").back().headers.at("content-type"), "video/mp4");
  EXPECT_EQ(std::count(delegate.events.begin(), delegate.events.end(), "indeterminate"), 0);

  struct Failure_t {
    HttpReply_t answer;
    std::wstring description;
    std::wstring reason;
  };
  const std::wstring noChannel =
      Text("either_no_youtube_account_is_linked_to_this_googlecom_account_or_no_youtube_channel_has_been_created");
  const std::wstring noChannelReason =
      Text("in_order_to_upload_a_video_please_go_to_youtubecom_and_link_an_account_or_create_a_youtube_channel");
  const std::wstring generic = Text("service_upload_error", "YouTube");
  // Status 401 alone selects the text about the missing channel, whether "error" is an object or a
  // plain string. Other statuses get the general text with no reason, even if the body isn't JSON.
  const std::vector<Failure_t> failures = {
      {HttpReply_t(401, R"({"error":{"code":401,"message":"Unauthorized"}})"), noChannel, noChannelReason},
      {HttpReply_t(401, R"({"error":"UNAUTHORIZED"})"), noChannel, noChannelReason},
      {HttpReply_t(403, R"({"error":{"message":"Forbidden"}})"), generic, L""},
      {HttpReply_t(400, "no json"), generic, L""},
  };
  for (const Failure_t& f : failures) {
    SCOPED_TRACE(f.answer.body);
    uploadAnswer = f.answer;
    delegate.events.clear();
    service->uploadFileAtUrl("file://" + path);
    RunUntil([&] { return delegate.Ended(); });
    ASSERT_EQ(delegate.events.back(), "failed");
    EXPECT_EQ(delegate.lastError->code, cUploadServiceFailedUpload);
    EXPECT_EQ(delegate.lastError->localizedDescription, f.description);
    EXPECT_EQ(delegate.lastError->localizedFailureReason, f.reason);
    ASSERT_TRUE(delegate.lastError->underlyingError);
    // The outer code is the service's own; the HTTP status survives only in the underlying error.
    EXPECT_EQ(delegate.lastError->underlyingError->code, f.answer.status);
    EXPECT_FALSE(service->isUploadInProgress());
  }

  // A success that names no video is reported without an id.
  uploadAnswer = HttpReply_t(200, "{}");
  delegate.events.clear();
  service->uploadFileAtUrl("file://" + path);
  RunUntil([&] { return delegate.Ended(); });
  ASSERT_EQ(delegate.events.back(), "complete");
  EXPECT_EQ(delegate.videoId, std::nullopt);

  // A file that cannot be opened fails at once, with the file's error underneath.
  const size_t requests = server.RequestCount();
  delegate.events.clear();
  service->uploadFileAtUrl("file://" + (folder.Path() / "missing.mp4").string());
  // Compared without running the loop, so the failure must be reported inside the call, and no
  // request may follow.
  ASSERT_EQ(delegate.events, std::vector<std::string>{"failed"});
  EXPECT_EQ(delegate.lastError->code, cUploadServiceFailedUpload);
  EXPECT_EQ(delegate.lastError->localizedDescription, generic);
  ASSERT_TRUE(delegate.lastError->underlyingError);
  EXPECT_FALSE(service->isUploadInProgress());
  // A cancel with no upload running is still reported to the delegate.
  service->cancelUpload();
  EXPECT_EQ(delegate.events.back(), "canceled");
  RunUntil([] { return false; }, 0);
  EXPECT_EQ(server.RequestCount(), requests);
}

TEST_F(YouTubeServiceTest, AfterACancelTheNextUploadResumesWhereTheServerStopped) {
  SignInAs("rider@example.com");
  std::string content(1000003, '\0');
  for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>((i * 131) >> 3);
  const std::string path = MakeFile(content);
  // Has to be set before the upload starts, as the server reads it when the PUT arrives.
  keepHalfAndHold = true;
  delegate.onProgress = [&](uint64_t sent, uint64_t total) {
    // Cancels when the whole body has been handed over but its reply is still held back, so the
    // client can't know how much was kept. Asking whether an upload is running avoids a second
    // cancel if progress is reported again.
    if (sent == total && service->isUploadInProgress()) service->cancelUpload();
  };
  service->uploadFileAtUrl("file://" + path);
  RunUntil([&] { return delegate.Ended(); });
  ASSERT_EQ(delegate.events.back(), "canceled");
  EXPECT_FALSE(service->isUploadInProgress());
  const std::string location = server.Url("/upload/session?upload_id=u1");
  EXPECT_EQ(service->uploadLocationUrl(), location);  // kept through the cancel
  const size_t half = content.size() / 2;
  // The stand-in takes the body in on its own thread: looked at every 20 ms.
  const auto deadline = fnd::RunLoopClock_t::now() + std::chrono::seconds(15);
  // The cancel ends only the client's side, perhaps before the server has stored its half;
  // resuming too early would find nothing held and start from byte 0. The lock is released before
  // each turn of the loop so that the server can take it, and the deadline leaves a stuck run to
  // the assertion below.
  for (;;) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      if (held.size() == half || fnd::RunLoopClock_t::now() > deadline) break;
    }
    fnd::RunLoop_t::Current().RunUntil(fnd::RunLoopClock_t::now() + std::chrono::milliseconds(20));
  }
  {
    std::lock_guard<std::mutex> lock(mutex);
    ASSERT_EQ(held.size(), half);
  }

  // Left in place, the hook would cancel the resumed upload too when it reaches its last byte.
  delegate.onProgress = nullptr;
  delegate.events.clear();
  const size_t before = server.RequestCount();
  service->uploadFileAtUrl("file://" + path);
  RunUntil([&] { return delegate.Ended(); });
  ASSERT_EQ(delegate.events.back(), "complete");
  EXPECT_EQ(delegate.videoId, std::optional<std::string>("vid42"));
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), before + 2);  // no new metadata request
  EXPECT_EQ(requests[before].target, "/upload/session?upload_id=u1");
  EXPECT_EQ(requests[before].headers.at("content-range"), "bytes */" + std::to_string(content.size()));
  EXPECT_EQ(requests[before + 1].headers.at("content-range"),
            "bytes " + std::to_string(half) + "-" + std::to_string(content.size() - 1) + "/" +
                std::to_string(content.size()));
  EXPECT_EQ(requests[before + 1].body.size(), content.size() - half);
  EXPECT_TRUE(held == content);
  EXPECT_EQ(service->uploadLocationUrl(), "");

  // Signing out forgets the resume address.
  keepHalfAndHold = true;
  // The previous upload finished and dropped its address, so this one opens a new session, and
  // cancelling it leaves an address for the sign-out to clear.
  delegate.onProgress = [&](uint64_t sent, uint64_t total) {
    if (sent == total && service->isUploadInProgress()) service->cancelUpload();
  };
  delegate.events.clear();
  service->uploadFileAtUrl("file://" + path);
  RunUntil([&] { return delegate.Ended(); });
  EXPECT_FALSE(service->uploadLocationUrl().empty());
  service->releaseAuthentication();
  EXPECT_EQ(service->uploadLocationUrl(), "");
}

TEST_F(YouTubeServiceTest, TheSignInSheetSignsInWithTheAccountsAddressKeptInTheKeychain) {
  // Without a window layer the sign-in fails at once.
  service->authenticateForWindow(nullptr);
  ASSERT_EQ(delegate.events, std::vector<std::string>{"authenticationFailed"});

  // The sheet as the window layer shows it: the page's redirect caught, the code exchanged.
  struct Sheet_t : SignInSheetIntf_t {
    // Builds the sign-in from what the service passed in the request, so the page address and
    // keychain name checked later are the service's own.
    Sheet_t(const SignInSheetRequest_t& request, network::Factory_t& factory, const std::string& query)
        : request(request), query(query) {
      oauth::SignIn_t::Options_t options;
      options.authorizationPage = request.authorizationPage;
      options.keychainItemName = request.keychainItemName;
      options.factory = &factory;
      signIn = std::make_unique<oauth::SignIn_t>(request.auth, options);
    }
    void begin(QWidget*, SignInSheetCompletion_t completion) override {
      auto auth = request.auth;
      // On an error the completion gets no authentication, so the service can't adopt a
      // half-finished one. The returned page is kept for the test to inspect.
      page = signIn->Begin([auth, completion](auto signedIn, std::optional<oauth::Error_t> error) {
        completion(error ? nullptr : signedIn, error);
      });
      // An empty query stands for a closed window. Otherwise a redirect is made up with the
      // sign-in's own state value, so that it is recognized as the answer to this very request.
      if (query.empty()) {
        signIn->WindowClosed();
      } else {
        signIn->WillLoad(auth->RedirectUrl() + "?" + query + "&state=" + signIn->State());
      }
    }
    SignInSheetRequest_t request;
    std::string query;
    std::unique_ptr<oauth::SignIn_t> signIn;
    std::optional<std::string> page;
  };
  std::shared_ptr<Sheet_t> sheet;
  network::Factory_t factory;
  std::string redirectQuery;
  // The query is captured by reference and read whenever a sheet is made, so setting it before a
  // call chooses the outcome. The outer pointer keeps the latest sheet for the checks.
  SetSignInSheetMaker([&](const SignInSheetRequest_t& request) -> std::shared_ptr<SignInSheetIntf_t> {
    sheet = std::make_shared<Sheet_t>(request, factory, redirectQuery);
    return sheet;
  });

  // Closed by the user: the client's error, nothing signed out or stored.
  SignInAs("before@example.com");
  delegate.events.clear();
  service->authenticateForWindow(nullptr);
  RunUntil([&] { return !delegate.events.empty(); });
  ASSERT_EQ(delegate.events, std::vector<std::string>{"authenticationFailed"});
  EXPECT_EQ(delegate.lastError->code, oauth::kErrorWindowClosed);
  // The earlier account survives the failed attempt. The keychain is still empty because that
  // account was set directly and never stored.
  EXPECT_TRUE(service->isLoggedIn());
  EXPECT_EQ(keychain->Count(), 0u);
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->request.authorizationPage, server.Url("/o/oauth2/auth"));
  EXPECT_EQ(sheet->request.keychainItemName, "Kavo: YouTube");
  ASSERT_TRUE(sheet->page);
  EXPECT_NE(sheet->page->find("scope=https%3A%2F%2Fwww.googleapis.com%2Fauth%2Fyoutube%20email"), std::string::npos);

  // A completed sign-in whose identity token names the account.
  auto base64 = [](const std::string& in) {
    static const char d[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string out;
    unsigned bits = 0;
    int n = 0;
    for (unsigned char c : in) {
      bits = (bits << 8) | c;
      n += 8;
      while (n >= 6) out += d[(bits >> (n -= 6)) & 63];
    }
    if (n) out += d[(bits << (6 - n)) & 63];
    return out;
  };
  // The token has three parts joined by dots; the middle one carries the address that makes the
  // sign-in count.
  tokenAnswer = HttpReply_t(200, R"({"access_token":"ya29.new","refresh_token":"r","expires_in":3600,"id_token":")" +
                                     base64("{}") + "." + base64(R"({"email":"rider@example.com"})") + ".sig\"}");
  redirectQuery = "code=abc";
  delegate.events.clear();
  service->authenticateForWindow(nullptr);
  RunUntil([&] { return !delegate.events.empty(); });
  ASSERT_EQ(delegate.events, std::vector<std::string>{"authenticationSuccess"});
  EXPECT_TRUE(service->isLoggedIn());
  EXPECT_EQ(YouTubeService::authorizer()->AccessToken(), "ya29.new");
  EXPECT_EQ(keychain->Count(), 1u);

  // A new service restores the sign-in without a sheet; signing out removes it.
  delegate.events.clear();
  // The new service is built before the old one is destroyed, and its constructor restores the
  // account without telling the delegate.
  service = std::make_unique<YouTubeService>(&delegate, keychain.get());
  EXPECT_TRUE(service->isLoggedIn());
  EXPECT_TRUE(delegate.events.empty());
  service->releaseAuthentication();
  EXPECT_FALSE(service->isLoggedIn());
  EXPECT_EQ(keychain->Count(), 0u);
  // Another fresh service proves that the sign-out also removed what could be restored, not just
  // the state of the object that signed out.
  EXPECT_FALSE(YouTubeService(&delegate, keychain.get()).isLoggedIn());

  // A sign-in without an e-mail address is no sign-in.
  tokenAnswer = HttpReply_t(200, R"({"access_token":"ya29.x"})");
  delegate.events.clear();
  service->authenticateForWindow(nullptr);
  RunUntil([&] { return !delegate.events.empty(); });
  EXPECT_FALSE(service->isLoggedIn());
}

}  // namespace cw_youtube_upload_service_test
