/*
 * Drives the Vimeo upload service against an HTTP server on the loopback address and checks both
 * what reaches the server and what the delegate hears. An upload passes through up to five
 * requests: a ticket, the transfer of the bytes, a question about how many arrived, the closing of
 * the ticket and the metadata. The fixture answers each from a script that a test changes before
 * it starts, and the test then turns the run loop until the delegate has an outcome. Further tests
 * cover the quota, the user's name, the check of a stored sign-in and the sign-in sheet.
 */
#include "CW_VimeoUploadService.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "AK_Error.h"
#include "BASE_Utf.h"
#include "CW_SignInSheet.h"
#include "KAV_OAuthCredential.h"
#include "FND_PropertyList.h"
#include "FND_RunLoop.h"
#include "KC_Keychain.h"
#include "vimeo/NETWORK_VimeoHttpRequestUtils.h"
#include "OAUTH_Authentication.h"
#include "OAUTH_Error.h"
#include "TLX_HttpServer.h"
#include "TLX_TestFolder.h"

namespace {

using tlx::test::HttpReply_t;
using tlx::test::HttpRequest_t;
using tlx::test::HttpServer_t;

// Records what the service reports and answers the form's questions.
class RecordingDelegate : public VimeoUploadServiceDelegate {
 public:
  // The authentication reports leave done unset, since they end no upload; tests about signing in
  // look at the events instead.
  void authenticationSuccess() override { events.push_back("authenticationSuccess"); }
  void authenticationFailedWithError(UploadError_t error) override {
    events.push_back("authenticationFailed");
    lastError = error;
  }
  void uploadCompleteWithVideoId(const std::optional<std::string>& id) override {
    events.push_back("complete");
    videoId = id;
    // This flag is what RunUntilDone waits for. It is set by the three reports that end an upload
    // with an outcome.
    done = true;
  }
  void uploadCompleteWithVideoIdPostUploadError(const std::optional<std::string>& id, UploadError_t error) override {
    events.push_back("completePostUploadError");
    videoId = id;
    lastError = error;
    done = true;
  }
  void uploadFailedWithError(UploadError_t error) override {
    events.push_back("failed");
    lastError = error;
    done = true;
  }
  // A cancel does not set done, so a test that cancels has to run the loop for a fixed time.
  void uploadCanceled() override { events.push_back("canceled"); }
  // Only the latest figures are kept, so after an upload they show where the progress ended.
  void progressUpdateBytesRead(uint64_t bytesRead, uint64_t total) override {
    lastProgress = bytesRead;
    progressTotal = total;
  }
  void setProgressIndeterminate(bool indeterminate) override {
    events.push_back(indeterminate ? "indeterminate" : "determinate");
  }
  std::wstring fileTitle() override { return title; }
  std::wstring fileDescription() override { return description; }
  PrivacyTag_t filePrivacyTag() override { return privacy; }

  // The reports in the order they came, which lets a test check the first, the last or the whole
  // sequence.
  std::vector<std::string> events;
  UploadError_t lastError;
  std::optional<std::string> videoId;
  bool done = false;
  uint64_t lastProgress = 0;
  uint64_t progressTotal = 0;
  // The accented letter takes two bytes in UTF-8, so the metadata test can tell bytes from
  // characters.
  std::wstring title = L"Ride \u00e9";
  std::wstring description = L"Morning loop";
  PrivacyTag_t privacy = cPrivacyTagPublic;
};

// The site's answers, by step; each test changes the rows it is about.
struct Script_t {
  // The defaults describe an upload that succeeds. The ticket's body is filled in by the fixture,
  // because it must name the server's own address.
  HttpReply_t ticket{201, ""};
  HttpReply_t transfer{200, ""};
  HttpReply_t verify{308, ""};
  // The last part of this path is the video's id, which the delegate is to receive as "4242".
  HttpReply_t close{200, "", {{"Location", "/videos/4242"}}};
  HttpReply_t metadata{204, ""};
  HttpReply_t me{200, ""};
  bool verifyRangeFromBody = true;  // answer the verification with the bytes the PUT brought
};

// Joins one service, signed in with the token "tok", to a scripted server, a keychain held in
// memory and a recording delegate. The service holds plain pointers to the last two, so both must
// outlive it.
class VimeoServiceTest : public ::testing::Test {
 protected:
  VimeoServiceTest()
      : server([this](const HttpRequest_t& request) { return Answer(request); }) {
    // The base addresses belong to the process and not to a service, so they must point at the
    // loopback server before a request goes out.
    network::vimeo::SetBaseUrls(Utf(server.Url("")), Utf(server.Url("")));
    // The ticket names two places: a path on the API's host for closing it, and a full address for
    // the bytes.
    script.ticket.body = "{\"complete_uri\":\"/users/1/uploads/77?video_file_id=9\",\"upload_link_secure\":\"" +
                         server.Url("/upload?ticket_id=abc") + "\"}";
    service = std::make_unique<VimeoUploadService>(&delegate, &keychain);
    oauth::Tokens_t tokens;
    tokens.accessToken = "tok";
    service->auth().SetTokens(tokens);
  }
  ~VimeoServiceTest() override {
    // The service goes first, while the loopback addresses are still in force. After that they are
    // cleared, so that they do not outlast this test's server.
    service.reset();
    network::vimeo::SetBaseUrls(L"", L"");
  }

  // Widens byte by byte, which is right only for ASCII text such as the loopback addresses.
  static std::wstring Utf(const std::string& s) { return std::wstring(s.begin(), s.end()); }

  // Picks the answer from the method alone, except that PUT serves for two steps and is told apart
  // by its Content-Range header.
  HttpReply_t Answer(const HttpRequest_t& request) {
    std::lock_guard<std::mutex> lock(mutex);
    if (request.method == "POST") return script.ticket;
    // This test must come before the plain PUT below. Otherwise the empty verification request
    // would be taken for a transfer and set putBytes to 0.
    if (request.method == "PUT" && request.headers.count("content-range")) {
      HttpReply_t reply = script.verify;
      // The figure after the dash is the count of bytes received, so a file of 300000 bytes is
      // answered with "bytes=0-300000". A row that scripts another status gets no range.
      if (script.verifyRangeFromBody && reply.status == 308)
        reply.headers.push_back({"Range", "bytes=0-" + std::to_string(putBytes)});
      return reply;
    }
    if (request.method == "PUT") {
      putBytes = request.body.size();
      return script.transfer;
    }
    if (request.method == "DELETE") return script.close;
    if (request.method == "PATCH") return script.metadata;
    // What remains is the question about the account, used for the name, the quota and the check
    // of the sign-in.
    return script.me;
  }

  // Each call writes the same "movie.mp4", so a later file replaces the earlier one. The stream is
  // a temporary that closes at the end of its statement, which puts all bytes on disk before the
  // path is returned.
  std::string MakeFile(const std::string& content) {
    const std::string path = (folder.Path() / "movie.mp4").string();
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }

  // Returns quietly when the time runs out; the caller's check of the last event is what then
  // fails.
  void RunUntilDone(int seconds = 10) {
    fnd::RunLoop_t::Current().RunUntil([this] { return delegate.done; },
                                       fnd::RunLoopClock_t::now() + std::chrono::seconds(seconds));
  }

  // The methods in the order of the server's requests, which is enough to show how far an upload
  // got.
  std::vector<std::string> Methods() const {
    std::vector<std::string> methods;
    for (const HttpRequest_t& r : server.Requests()) methods.push_back(r.method);
    return methods;
  }

  // Guards script and putBytes, which Answer uses while the test runs. Tests take it too when they
  // change the script after requests have begun.
  std::mutex mutex;
  Script_t script;
  // The size of the latest transfer's body. Like the script and the mutex it is declared before
  // the server, so it exists before Answer can be called and goes away after the server.
  size_t putBytes = 0;
  HttpServer_t server;
  tlx::test::TempFolder_t folder;
  kc::MemoryKeychain_t keychain;
  RecordingDelegate delegate;
  std::unique_ptr<VimeoUploadService> service;
};

TEST_F(VimeoServiceTest, AWholeShareSendsTheFiveStepsAndNamesTheVideo) {
  std::string content(300000, '\0');
  // Since 7 and 256 have no common factor, every run of 256 bytes holds each byte value once. Zero
  // bytes and line ends are thus among them, and a transfer that treated the file as text would
  // show.
  for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 7 + 3);
  const std::string path = MakeFile(content);
  delegate.privacy = cPrivacyTagUnlisted;  // not offered by Vimeo: sent as "nobody"

  // The service takes a file address here and plain paths in other tests.
  service->uploadFileAtUrl("file://" + path);
  // The upload counts as running from the call itself, before the run loop has turned.
  EXPECT_TRUE(service->isUploadInProgress());
  RunUntilDone();

  ASSERT_EQ(delegate.events.back(), "complete");
  EXPECT_EQ(delegate.videoId, std::optional<std::string>("4242"));
  EXPECT_FALSE(service->isUploadInProgress());
  const std::vector<HttpRequest_t> requests = server.Requests();
  ASSERT_EQ(Methods(), (std::vector<std::string>{"POST", "PUT", "PUT", "DELETE", "PATCH"}));
  EXPECT_EQ(requests[0].target, "/me/videos?type=streaming");
  for (const HttpRequest_t& r : requests) EXPECT_EQ(r.headers.at("authorization"), "bearer tok");
  EXPECT_EQ(requests[1].target, "/upload?ticket_id=abc");
  EXPECT_EQ(requests[1].headers.at("content-length"), std::to_string(content.size()));
  EXPECT_EQ(requests[1].headers.at("content-type"), "video/mp4");
  // Compared inside EXPECT_TRUE so that a mismatch does not print 300000 bytes.
  EXPECT_TRUE(requests[1].body == content);
  // An empty PUT with this range sends no data; it asks the server how much it holds.
  EXPECT_EQ(requests[2].headers.at("content-range"), "bytes */*");
  EXPECT_EQ(requests[2].headers.at("content-length"), "0");
  EXPECT_EQ(requests[3].target, "/users/1/uploads/77?video_file_id=9");
  EXPECT_EQ(requests[4].target, "/videos/4242");
  EXPECT_EQ(requests[4].headers.at("content-type"), "application/json");
  // The text is compared byte for byte: the accented letter as two UTF-8 bytes, the unlisted
  // setting turned into "nobody", and a newline at the end.
  EXPECT_EQ(requests[4].body,
            "{\"description\":\"Morning loop\",\"name\":\"Ride \xC3\xA9\",\"privacy\":{\"view\":\"nobody\"},"
            "\"review_link\":\"true\"}\n");
  EXPECT_EQ(requests[4].headers.at("content-length"), std::to_string(requests[4].body.size()));
  EXPECT_EQ(delegate.lastProgress, content.size());
  EXPECT_EQ(delegate.progressTotal, content.size());
  // Determinate while the bytes move, indeterminate for the closing steps.
  EXPECT_EQ(delegate.events.front(), "determinate");
  EXPECT_NE(std::find(delegate.events.begin(), delegate.events.end(), "indeterminate"), delegate.events.end());
}

TEST_F(VimeoServiceTest, TheSignInGoesInTheClearOnlyToTheApisOwnHost) {
  // The same loopback server under another host name: an address the ticket named that is
  // neither HTTPS nor the API's host.
  std::string link = server.Url("/upload?ticket_id=abc");
  link.replace(link.find("127.0.0.1"), 9, "localhost");
  script.ticket.body = "{\"complete_uri\":\"/users/1/uploads/77\",\"upload_link_secure\":\"" + link + "\"}";
  service->uploadFileAtUrl(MakeFile("abcdef"));
  RunUntilDone();
  ASSERT_EQ(delegate.events.back(), "complete");
  const std::vector<HttpRequest_t> requests = server.Requests();
  ASSERT_EQ(Methods(), (std::vector<std::string>{"POST", "PUT", "PUT", "DELETE", "PATCH"}));
  EXPECT_EQ(requests[1].body, "abcdef");
  // Requests 1 and 2, the transfer and the verification, go to the address that the ticket named
  // and must carry no token. Requests 0, 3 and 4 go to the API's host and must carry it.
  for (size_t i : {size_t{1}, size_t{2}}) EXPECT_EQ(requests[i].headers.count("authorization"), 0u) << i;
  for (size_t i : {size_t{0}, size_t{3}, size_t{4}}) EXPECT_EQ(requests[i].headers.at("authorization"), "bearer tok");
}

// One way for an upload to go wrong: the change to the script, the requests that should still be
// made and the report that should end it.
struct FailureRow_t {
  const char* name;
  std::function<void(Script_t&)> change;
  std::vector<std::string> methods;  // what reached the server
  std::string outcome;               // the delegate's last report
  long code;                         // 0: no error expected
};

TEST_F(VimeoServiceTest, EachFailureRowEndsAsTheSiteAnswered) {
  const std::vector<FailureRow_t> rows = {
      {"ticket refused", [](Script_t& s) { s.ticket = HttpReply_t(403, "{}"); }, {"POST"}, "failed",
       cUploadServiceUploadTicketNotAllowed},
      {"ticket status", [](Script_t& s) { s.ticket = HttpReply_t(500, "{}"); }, {"POST"}, "failed",
       cUploadServiceUnexpectedHttpStatusCode},
      {"ticket without fields", [](Script_t& s) { s.ticket = HttpReply_t(201, "{\"complete_uri\":\"\"}"); },
       {"POST"}, "failed", cUploadServiceUploadTicketParseFailed},
      {"verification not 308", [](Script_t& s) { s.verify = HttpReply_t(200, ""); },
       {"POST", "PUT", "PUT", "DELETE"}, "complete", 0},
      {"verification not 308 and no video named",
       [](Script_t& s) {
         // With neither a verified size nor a Location from the closing step, nothing names a
         // video, so the upload fails. In the row above the Location is still there, and the same
         // verification answer ends as complete.
         s.verify = HttpReply_t(200, "");
         s.close = HttpReply_t(200, "");
       },
       {"POST", "PUT", "PUT", "DELETE"}, "failed", cUploadServiceVerifyUploadInvalidResponse},
      {"range short of the file",
       [](Script_t& s) {
         // The automatic range is switched off so that the fixed one counts: it accounts for 10
         // bytes of a file of 5000.
         s.verifyRangeFromBody = false;
         s.verify = HttpReply_t(308, "", {{"Range", "bytes=0-10"}});
       },
       {"POST", "PUT", "PUT", "DELETE"}, "failed", cUploadServiceResponseParseFailed},
      // Every byte arrived, but the ticket was never closed (no answer at all): nothing
      // shows that the site made the video, so it is no success, and no metadata is sent.
      {"ticket close unanswered", [](Script_t& s) { s.close.noAnswer = true; }, {"POST", "PUT", "PUT", "DELETE"},
       "failed", cVimeoUrlErrorNetworkConnectionLost},
      {"metadata refused", [](Script_t& s) { s.metadata = HttpReply_t(500, ""); },
       {"POST", "PUT", "PUT", "DELETE", "PATCH"}, "completePostUploadError", cUploadServiceUploadTicketParseFailed},
  };
  for (const FailureRow_t& row : rows) {
    SCOPED_TRACE(row.name);
    // A new server for each row starts with an empty list of requests, so the methods compared
    // below are this row's alone.
    HttpServer_t rowServer([this](const HttpRequest_t& request) { return Answer(request); });
    {
      std::lock_guard<std::mutex> lock(mutex);
      // Starting from the defaults keeps one row's change from leaking into the next. The row's
      // own change comes last, so it can replace even the ticket set here.
      script = Script_t();
      script.ticket.body = "{\"complete_uri\":\"/users/1/uploads/77\",\"upload_link_secure\":\"" +
                           rowServer.Url("/upload") + "\"}";
      row.change(script);
    }
    network::vimeo::SetBaseUrls(Utf(rowServer.Url("")), Utf(rowServer.Url("")));
    // Assigned in place, because the service keeps the address of this object.
    delegate = RecordingDelegate();
    const std::string path = MakeFile(std::string(5000, 'm'));
    service->uploadFileAtUrl(path);
    RunUntilDone();
    std::vector<std::string> methods;
    for (const HttpRequest_t& r : rowServer.Requests()) methods.push_back(r.method);
    EXPECT_EQ(methods, row.methods);
    ASSERT_FALSE(delegate.events.empty());
    EXPECT_EQ(delegate.events.back(), row.outcome);
    if (row.code) {
      ASSERT_TRUE(delegate.lastError);
      EXPECT_EQ(delegate.lastError->code, row.code);
    } else {
      // The one row without an error completes without an id, although the closing step named a
      // video, and sends no metadata.
      EXPECT_FALSE(delegate.videoId);
    }
    EXPECT_FALSE(service->isUploadInProgress());
  }
}

TEST_F(VimeoServiceTest, AnEmptyFileCountsAsCompleteWithoutARange) {
  // The 308 then comes with no Range header, which for a file of no bytes means that nothing is
  // missing.
  script.verifyRangeFromBody = false;
  service->uploadFileAtUrl(MakeFile(""));
  RunUntilDone();
  EXPECT_EQ(delegate.events.back(), "complete");
  EXPECT_EQ(Methods(), (std::vector<std::string>{"POST", "PUT", "PUT", "DELETE", "PATCH"}));
}

TEST_F(VimeoServiceTest, ATransferThatStallsFailsWithATimeOutAndLeavesTheTicketOpen) {
  // The transfer's answer is held back longer than the service waits on a silent connection. The
  // bound of 20 seconds below leaves room for the time-out to come first.
  script.transfer = HttpReply_t(200, "late", {}, 8000);
  service->uploadFileAtUrl(MakeFile("abc"));
  RunUntilDone(20);
  ASSERT_EQ(delegate.events.back(), "failed");
  ASSERT_TRUE(delegate.lastError);
  EXPECT_EQ(delegate.lastError->code, cVimeoUrlErrorTimedOut);
  // No verification and no DELETE follow the time-out.
  EXPECT_EQ(Methods(), (std::vector<std::string>{"POST", "PUT"}));
  EXPECT_FALSE(service->isUploadInProgress());
}

TEST_F(VimeoServiceTest, ASlowButSteadyTransferLongerThanTheIdleTimeOutCompletes) {
  // 24 MiB taken in at about 4 MiB a second: some six seconds, with bytes moving all along.
  server.ReadBodiesSlowly(256 * 1024, 60);
  std::string content(24u << 20, '\0');
  for (size_t i = 0; i < content.size(); i += 4096) content[i] = static_cast<char>(i / 4096);
  const auto start = std::chrono::steady_clock::now();
  service->uploadFileAtUrl(MakeFile(content));
  RunUntilDone(60);
  const auto took = std::chrono::steady_clock::now() - start;
  ASSERT_EQ(delegate.events.back(), "complete");
  // Checks the test's own premise: had the server taken the body faster, completion would say
  // nothing about the idle time-out.
  EXPECT_GT(took, std::chrono::seconds(5));
  EXPECT_EQ(putBytes, content.size());
  EXPECT_EQ(Methods(), (std::vector<std::string>{"POST", "PUT", "PUT", "DELETE", "PATCH"}));
}

TEST_F(VimeoServiceTest, ACancelWhileTheTicketIsOutStartsNoTransferAndReportsOnlyTheCancel) {
  script.ticket.holdBodyMs = 500;
  service->uploadFileAtUrl(MakeFile("abc"));
  // Waiting for the connection makes sure that the cancel falls while the ticket request is under
  // way, not before it was sent.
  fnd::RunLoop_t::Current().RunUntil([this] { return server.Connections() > 0; },
                                     fnd::RunLoopClock_t::now() + std::chrono::seconds(5));
  service->cancelUpload();
  // Longer than the 500 ms for which the ticket's answer is held, so a late answer has time to
  // arrive and would show up as a PUT or a second report.
  fnd::RunLoop_t::Current().RunUntil(fnd::RunLoopClock_t::now() + std::chrono::milliseconds(1200));
  EXPECT_EQ(delegate.events, (std::vector<std::string>{"canceled"}));
  EXPECT_EQ(Methods(), (std::vector<std::string>{"POST"}));
  EXPECT_FALSE(service->isUploadInProgress());
}

TEST_F(VimeoServiceTest, ASecondUploadDuringATransferChangesNothing) {
  script.transfer.holdBodyMs = 400;
  service->uploadFileAtUrl(MakeFile(std::string(1000, 'a')));
  // The second request is the transfer, whose answer is held for 400 ms, so the upload is still
  // busy when the next call comes.
  fnd::RunLoop_t::Current().RunUntil([this] { return server.RequestCount() >= 2; },
                                     fnd::RunLoopClock_t::now() + std::chrono::seconds(5));
  // The path does not exist, so if this call replaced the running upload or were tried beside it,
  // a failure would be likely to show.
  service->uploadFileAtUrl("/nonexistent/other.mp4");
  RunUntilDone();
  EXPECT_EQ(delegate.events.back(), "complete");
  EXPECT_EQ(Methods(), (std::vector<std::string>{"POST", "PUT", "PUT", "DELETE", "PATCH"}));
}

// Turns the callback into a return value by running the loop until it has answered.
fnd::PlistDictionary_t Restrictions(VimeoUploadService& service) {
  std::optional<fnd::PlistDictionary_t> result;
  service.movieRestrictionsWithCompletionHandler([&result](const MovieRestrictions_t& r) { result = r; });
  fnd::RunLoop_t::Current().RunUntil([&result] { return result.has_value(); },
                                     fnd::RunLoopClock_t::now() + std::chrono::seconds(5));
  // An empty dictionary is a valid answer that means no limits, so a missing answer gets a key of
  // its own to tell the two apart.
  return result.value_or(fnd::PlistDictionary_t{{"timed out", fnd::PlistValue_t::Boolean(true)}});
}

TEST_F(VimeoServiceTest, TheQuotaBecomesTheExportsRestrictions) {
  struct Row_t {
    const char* quota;
    // In both optional fields, no value means that the restriction must be absent; a value of 0 is
    // a restriction that must be present.
    std::optional<int64_t> size;
    std::optional<int64_t> resolution;
  };
  // With both sd and hd allowed there is no limit on resolution. With sd alone it is 480, and
  // without sd it is 0 whatever hd says. The last row has 2147483648 bytes free, one more than a
  // signed 32-bit number holds, and gets no size limit at all.
  const std::vector<Row_t> rows = {
      {R"({"space":{"free":1000},"quota":{"sd":true,"hd":true}})", 1000, std::nullopt},
      {R"({"space":{"free":5},"quota":{"sd":true,"hd":false}})", 5, 480},
      {R"({"space":{"free":0},"quota":{"sd":false,"hd":true}})", 0, 0},
      {R"({"space":{"free":7},"quota":{"sd":false,"hd":false}})", 7, 0},
      {R"({"space":{"free":2147483648},"quota":{"sd":true,"hd":true}})", std::nullopt, std::nullopt},
  };
  for (const Row_t& row : rows) {
    SCOPED_TRACE(row.quota);
    {
      std::lock_guard<std::mutex> lock(mutex);
      script.me = HttpReply_t(200, std::string(R"({"name":"Ann","upload_quota":)") + row.quota + "}");
    }
    // The quota is asked for anew each time, so the changed script takes effect with the same
    // service. The user's name, by contrast, is kept.
    const fnd::PlistDictionary_t r = Restrictions(*service);
    ASSERT_EQ(r.count("timed out"), 0u);
    if (row.size) {
      ASSERT_TRUE(r.count(cMovieFileSizeRestriction));
      EXPECT_EQ(*r.at(cMovieFileSizeRestriction).GetInteger(), *row.size);
    } else {
      EXPECT_TRUE(r.empty());
    }
    if (row.resolution) {
      ASSERT_TRUE(r.count(cMovieResolutionRestriction));
      EXPECT_EQ(*r.at(cMovieResolutionRestriction).GetInteger(), *row.resolution);
    } else {
      EXPECT_EQ(r.count(cMovieResolutionRestriction), 0u);
    }
  }
  // Signed out, the service answers with no restrictions.
  service->releaseAuthentication();
  EXPECT_TRUE(Restrictions(*service).empty());
}

TEST_F(VimeoServiceTest, TheNameIsReadOnceAndKeptUntilSignOut) {
  script.me = HttpReply_t(200, R"({"name":"Ann Rider"})");
  std::vector<std::optional<std::wstring>> names;
  std::vector<long> codes;
  // Asks once and notes both parts of the answer, with 0 standing for no error, so the three calls
  // can be compared as lists.
  auto ask = [&] {
    bool answered = false;
    service->fetchUserNameWithHandler([&](const std::optional<std::wstring>& name, UploadError_t error) {
      names.push_back(name);
      codes.push_back(error ? error->code : 0);
      answered = true;
    });
    fnd::RunLoop_t::Current().RunUntil([&] { return answered; },
                                       fnd::RunLoopClock_t::now() + std::chrono::seconds(5));
  };
  ask();
  ask();  // from the kept reply
  EXPECT_EQ(server.RequestCount(), 1u);
  // Signing out drops the kept name, so the third question goes to the server again.
  service->releaseAuthentication();
  {
    std::lock_guard<std::mutex> lock(mutex);
    // A reply whose name is the word "error" counts as one without a usable name and gives the
    // parse error.
    script.me = HttpReply_t(200, R"({"name":"error"})");
  }
  service->auth().SetTokens(oauth::Tokens_t{"tok2", "", "", "", ""});
  ask();
  EXPECT_EQ(names, (std::vector<std::optional<std::wstring>>{L"Ann Rider", L"Ann Rider", std::nullopt}));
  EXPECT_EQ(codes, (std::vector<long>{0, 0, cUploadServiceFetchUserInfoParseFailed}));
}

TEST_F(VimeoServiceTest, ValidationSignsOutOnlyWhenTheSiteRejectsTheSignIn) {
  // Returns the pair of valid and network failure, or nothing if no answer came within ten
  // seconds.
  auto validate = [this] {
    std::optional<std::pair<bool, bool>> result;
    service->validateAuthenticationWithCompletionHandler(
        [&result](bool valid, bool networkFailure) { result = std::make_pair(valid, networkFailure); });
    fnd::RunLoop_t::Current().RunUntil([&result] { return result.has_value(); },
                                       fnd::RunLoopClock_t::now() + std::chrono::seconds(10));
    return result;
  };
  // The sign-in restored from the keychain.
  oauth::Authentication_t stored(L"Vimeo Service", "", "", "", "");
  stored.SetTokens(oauth::Tokens_t{"kept", "", "", "", ""});
  stored.SaveToKeychain(cVimeoKeychainItemName, keychain);
  // The new service finds the stored item while it is constructed; no token is set on it by hand.
  service = std::make_unique<VimeoUploadService>(&delegate, &keychain);
  ASSERT_TRUE(service->isLoggedIn());

  script.me = HttpReply_t(200, R"({"name":"Ann"})");
  EXPECT_EQ(validate(), std::make_optional(std::make_pair(true, false)));
  EXPECT_EQ(server.Requests().back().headers.at("authorization"), "bearer kept");

  // No answer at all: the sign-in is kept and the page hears of a network failure.
  network::vimeo::SetBaseUrls(L"http://127.0.0.1:1", L"");
  // Connecting to port 1 of the loopback address stands for a site that cannot be reached. The
  // pair is then false and true, which tells the caller that the sign-in was not judged.
  EXPECT_EQ(validate(), std::make_optional(std::make_pair(false, true)));
  EXPECT_TRUE(service->isLoggedIn());
  std::string secret;
  EXPECT_EQ(keychain.Find(cVimeoKeychainItemName, secret), kc::Status_t::kOk);

  // The site answers and the answer shows the sign-in unusable.
  network::vimeo::SetBaseUrls(Utf(server.Url("")), L"");
  {
    std::lock_guard<std::mutex> lock(mutex);
    script.me = HttpReply_t(401, R"({"error":"invalid token"})");
  }
  EXPECT_EQ(validate(), std::make_optional(std::make_pair(false, false)));
  EXPECT_FALSE(service->isLoggedIn());
  // A rejected sign-in is removed from the keychain too, so the next service does not pick it up
  // again.
  EXPECT_EQ(keychain.Find(cVimeoKeychainItemName, secret), kc::Status_t::kNotFound);

  // Signed out: answered at once without a request.
  const size_t before = server.RequestCount();
  EXPECT_EQ(validate(), std::make_optional(std::make_pair(false, false)));
  EXPECT_EQ(server.RequestCount(), before);
}

TEST_F(VimeoServiceTest, ATicketRequestWithoutAnAnswerFailsWithTheTransportError) {
  network::vimeo::SetBaseUrls(L"http://127.0.0.1:1", L"");
  service->uploadFileAtUrl(MakeFile("abc"));
  RunUntilDone();
  // The list is compared whole: the upload fails before any progress report is made.
  ASSERT_EQ(delegate.events, (std::vector<std::string>{"failed"}));
  EXPECT_EQ(delegate.lastError->domain, L"NSURLErrorDomain");
  EXPECT_FALSE(service->isUploadInProgress());
  // A failure of the network says nothing about the token, so it stays.
  EXPECT_TRUE(service->isLoggedIn());
}

TEST_F(VimeoServiceTest, ASignInSucceedsOnlyWithTheScopesTheUploadNeeds) {
  struct Row_t {
    const char* scope;
    bool success;
  };
  // The scopes are one string parted by spaces. "public upload" already allows uploading but lacks
  // what the later steps need, and an empty scope is refused as well.
  for (const Row_t& row : std::vector<Row_t>{{"public upload edit private", true}, {"public upload", false}, {"", false}}) {
    SCOPED_TRACE(row.scope);
    delegate = RecordingDelegate();
    // Each row starts signed out, so isLoggedIn afterwards reflects this sign-in alone.
    service->releaseAuthentication();
    auto auth = std::make_shared<oauth::Authentication_t>(L"Vimeo Service", "", "", "", "");
    oauth::Tokens_t tokens;
    tokens.accessToken = "fresh";
    tokens.scope = row.scope;
    auth->SetTokens(tokens);
    service->loginFinishedWithAuth(auth, nullptr);
    // Exactly one report per sign-in, which also makes the index 0 below valid.
    ASSERT_EQ(delegate.events.size(), 1u);
    EXPECT_EQ(service->isLoggedIn(), row.success);
    if (row.success) {
      EXPECT_EQ(delegate.events[0], "authenticationSuccess");
    } else {
      EXPECT_EQ(delegate.events[0], "authenticationFailed");
      ASSERT_TRUE(delegate.lastError);
      EXPECT_EQ(delegate.lastError->code, cUploadServicePermissionsRevoked);
      EXPECT_NE(delegate.lastError->localizedDescription.find(L"Vimeo"), std::wstring::npos);
    }
  }
  // A sign-in that ended with the client's error signs out and passes the error on.
  oauth::Error_t closed;
  closed.code = oauth::kErrorWindowClosed;
  delegate = RecordingDelegate();
  service->loginFinishedWithAuth(nullptr, &closed);
  EXPECT_FALSE(service->isLoggedIn());
  ASSERT_TRUE(delegate.lastError);
  EXPECT_EQ(delegate.lastError->code, oauth::kErrorWindowClosed);
}


// A sign-in sheet that the test ends by hand.
class FakeSheet : public SignInSheetIntf_t {
 public:
  // Keeps the completion instead of calling it, so the sign-in stays open until the test ends it.
  void begin(QWidget* shownOver, SignInSheetCompletion_t done) override {
    window = shownOver;
    completion = std::move(done);
  }
  QWidget* window = nullptr;
  SignInSheetCompletion_t completion;
};

TEST_F(VimeoServiceTest, TheSignInShowsTheInstalledSheetAndItsOutcomePassesTheScopeCheck) {
  std::vector<SignInSheetRequest_t> requests;
  std::shared_ptr<FakeSheet> sheet;
  // The maker holds references to this test's locals; it is taken out again further down by the
  // call with nullptr. Keeping the sheet in a shared pointer lets the test reach it after the
  // service has begun it.
  SetSignInSheetMaker([&](const SignInSheetRequest_t& request) {
    requests.push_back(request);
    sheet = std::make_shared<FakeSheet>();
    return sheet;
  });
  int windowStandIn = 0;
  auto* window = reinterpret_cast<QWidget*>(&windowStandIn);  // never looked into
  service->releaseAuthentication();
  service->authenticateForWindow(window);
  // A second request while the sheet shows opens no second sheet.
  service->authenticateForWindow(window);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(sheet->window, window);
  // The request carries all that the sheet needs: where to store the sign-in, which page to open
  // and which scopes to ask for.
  EXPECT_EQ(requests[0].keychainItemName, "Kavo: Vimeo");
  EXPECT_EQ(requests[0].authorizationPage, base::string::ToUtf8(kav::GetVimeoAuthUrl()));
  EXPECT_EQ(requests[0].auth->Scope(), base::string::ToUtf8(network::vimeo::cPermissionScope));
  EXPECT_FALSE(requests[0].clientIdSettingName.empty());

  // The user closes the window: the client's own error reaches the page unchanged.
  oauth::Error_t closed;
  closed.code = oauth::kErrorWindowClosed;
  sheet->completion(nullptr, closed);
  EXPECT_EQ(delegate.events, std::vector<std::string>{"authenticationFailed"});
  ASSERT_TRUE(delegate.lastError);
  EXPECT_EQ(delegate.lastError->domain, oauth::kErrorDomain);
  EXPECT_EQ(delegate.lastError->code, oauth::kErrorWindowClosed);
  // The condition is never true, so this runs the loop for the full 20 ms and gives work left over
  // from the closed sheet its turn before the next sign-in.
  fnd::RunLoop_t::Current().RunUntil([] { return false; }, fnd::RunLoopClock_t::now() + std::chrono::milliseconds(20));

  // The next sign-in succeeds with the scopes the upload needs.
  delegate = RecordingDelegate();
  service->authenticateForWindow(window);
  ASSERT_EQ(requests.size(), 2u);
  oauth::Tokens_t tokens;
  tokens.accessToken = "fresh";
  // The scopes come in another order than in the scope test above and still pass, so their order
  // does not matter.
  tokens.scope = "public private upload edit";
  // The tokens go into the request's own authentication object, which the completion then hands
  // back to the service.
  requests[1].auth->SetTokens(tokens);
  sheet->completion(requests[1].auth, std::nullopt);
  EXPECT_EQ(delegate.events, std::vector<std::string>{"authenticationSuccess"});
  EXPECT_TRUE(service->isLoggedIn());
  EXPECT_EQ(service->auth().AccessToken(), "fresh");

  // Without a sheet maker the sign-in fails at once with error 306 and says why.
  SetSignInSheetMaker(nullptr);
  delegate = RecordingDelegate();
  fnd::RunLoop_t::Current().RunUntil([] { return false; }, fnd::RunLoopClock_t::now() + std::chrono::milliseconds(20));
  service->authenticateForWindow(window);
  ASSERT_TRUE(delegate.lastError);
  EXPECT_EQ(delegate.lastError->code, cUploadServiceUserLoginError);
  EXPECT_FALSE(delegate.lastError->localizedFailureReason.empty());
}

}  // namespace
