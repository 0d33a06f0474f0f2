// The server session against a loopback HTTPS server that speaks the protocol: request
// bodies are read back by `protoc --decode_raw` (field numbers, not our schemas), answers
// are built by `protoc --encode` from text, some gzip-encoded by the gzip tool.
#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <fstream>
#include <memory>
#include <mutex>
#include <regex>
#include <string>
#include <vector>

#include "ADV_AdventureSummary.h"
#include "BASE_System.h"
#include "BASE_Utf.h"
#include "FND_RunLoop.h"
#include "GCS_AdventureRequests.h"
#include "GCS_AnswerTexts.h"
#include "GCS_ProtocTools.h"
#include "GCS_ServerSession.h"
#include "NET_HttpExceptions.h"
#include "NET_ServerSession.h"
#include "TLX_HttpsServer.h"
#include "TLX_Spawn.h"
#include "TLX_TestFolder.h"
#include "WIN_DebugServer.h"
#include "WIN_RegValue.h"
#include "adventure.pb.h"
#include "transaction.pb.h"

namespace gcs::sessiontest {

using tlx::test::HttpReply_t;
using tlx::test::HttpRequest_t;

using protoc::DecodeRaw;
using protoc::Encode;
using protoc::Gzip;
using protoc::HasLine;

// Every report of the session in order, with the last answer.
class Client_t : public ServerSessionClientIntf_t {
 public:
  // The flag prints as 1 or 0 and both statuses as their enum numbers, so a good start reads
  // "started 1 0 0". The tests compare these strings literally, so a renumbered enum value would
  // break them.
  void SessionStarted(bool started, TransactionStatus_t t, ActivityStatus_t a) override {
    events.push_back("started " + std::to_string(started) + " " + std::to_string(t) + " " + std::to_string(a));
  }
  // The answer is copied, so tests can read it after the callback has returned. The other reports
  // leave it alone, so it may belong to an earlier request.
  void ResponseReceived(bool ok, CSM::Proto::TransactionResponse const& response, TransactionStatus_t t,
                        ActivityStatus_t a) override {
    events.push_back("response " + std::to_string(ok) + " " + std::to_string(t) + " " + std::to_string(a));
    last = response;
  }
  void AuthenticationFailed() override { events.push_back("authentication"); }
  void ConnectionFailed() override { events.push_back("failed"); }
  void ConnectionTimedOut() override { events.push_back("timed out"); }
  void RequestCancelled() override { events.push_back("cancelled"); }

  // Runs the main run loop until `count` reports have come.
  bool WaitFor(size_t count, std::chrono::milliseconds limit = std::chrono::milliseconds(20000)) {
    // The count is the total since the client was made, not the number of new reports: after one
    // report, WaitFor(2) waits for one more. Reports beyond the count pass as well, so tests that
    // forbid extra ones check events.size() themselves.
    return fnd::RunLoop_t::Current().RunUntil([&] { return events.size() >= count; },
                                               fnd::RunLoopClock_t::now() + limit);
  }

  std::vector<std::string> events;
  CSM::Proto::TransactionResponse last;
};

// Joins a session, a recording client and a loopback HTTPS server that hands out queued answers. A
// test queues answers, posts, runs the loop through WaitFor, and then looks at the client's events
// and at the requests the server kept.
class GcsServerSession : public ::testing::Test {
 protected:
  void SetUp() override {
    mServer = std::make_unique<tlx::test::HttpsServer_t>(mFolder.Path().string(), [this](HttpRequest_t const&) {
      // Answer() changes the same queue from the test's side, so both take the mutex.
      std::lock_guard<std::mutex> lock(mMutex);
      // With no answer queued the reply is an empty body with status 200. That parses as an empty
      // response and is reported as "response 1 0 0", so tests about requests need not queue
      // anything.
      if (mAnswers.empty()) return HttpReply_t(200, "");
      HttpReply_t reply = mAnswers.front();
      mAnswers.pop_front();
      return reply;
    });
    mSession = std::make_unique<ServerSession_t>(base::string::FromUtf8(mServer->Url("/gcs-adventures/search")));
    // The session has to accept the test server's own certificate before its first request, or the
    // HTTPS connection would be refused.
    mSession->Connection().SetTrustedCertificates(mServer->CertificateFile());
    mSession->SetClient(mClient);
  }

  // Answers leave in the order they were queued, one per request. An authorise request takes one
  // too, so its answer must be queued before those of the posts that follow.
  void Answer(HttpReply_t const& reply) {
    std::lock_guard<std::mutex> lock(mMutex);
    mAnswers.push_back(reply);
  }

  // A search request as the adventure client posts it.
  static CSM::Proto::TransactionRequest SearchMessage() {
    return SearchRequest_t(L"lake", L"", geo::Box_t(), glo::Optional_t<PointRadius_t>(), {}, {}, {},
                           glo::Optional_t<RatingSearch_t>(), {}, OrderByMetadata_t::Rating, 15, 15)
        .TransactionRequest();
  }

  // The message is gone when Post returns, while the answer arrives later in the run loop. Callers
  // therefore follow it with WaitFor.
  void Post() {
    CSM::Proto::TransactionRequest request = SearchMessage();
    mSession->StartRequest(request);
  }

  // The index is the order of arrival at the server, starting at 0 and counting authorise
  // requests. An index too high gives an empty text, so a HasLine check fails instead of reading
  // past the end.
  std::string Body(size_t index) const {
    const auto requests = mServer->Requests();
    return index < requests.size() ? DecodeRaw(requests[index].body) : std::string();
  }

  // Members are destroyed in reverse order, so this order matters: the session goes before the
  // client it reports to, and the server before the queue and mutex its handler uses. The folder,
  // whose path the server was given, goes last.
  tlx::test::TempFolder_t mFolder{"gcs_session_"};
  std::mutex mMutex;
  std::deque<HttpReply_t> mAnswers;
  std::unique_ptr<tlx::test::HttpsServer_t> mServer;
  Client_t mClient;
  std::unique_ptr<ServerSession_t> mSession;
};

TEST_F(GcsServerSession, EnvelopeCountsTransactionsAndFramesThePost) {
  mSession->StartSession();
  EXPECT_EQ(mSession->State(), ServerSession_t::SessionOpen);
  EXPECT_TRUE(mServer->Requests().empty());  // opening sends nothing
  Post();
  ASSERT_TRUE(mClient.WaitFor(1));
  Post();
  ASSERT_TRUE(mClient.WaitFor(2));
  EXPECT_EQ(mClient.events, (std::vector<std::string>{"response 1 0 0", "response 1 0 0"}));
  // An answer does not set the state back: both requests are finished and it is still
  // RequestUnderWay. The second Post was accepted in that state, so it does not mean that an
  // answer is outstanding.
  EXPECT_EQ(mSession->State(), ServerSession_t::RequestUnderWay);

  const auto requests = mServer->Requests();
  ASSERT_EQ(requests.size(), 2u);
  const std::string first = DecodeRaw(requests[0].body);
  const std::string version = base::string::ToUtf8(base::system::AppMetaData().FormattedVersion());
  EXPECT_TRUE(HasLine(first, "2: 65")) << first;
  EXPECT_TRUE(HasLine(first, "3: \"" + version + "\"")) << first;
  // HasLine compares whole lines with their indentation, so this matches the top-level field 4 and
  // no nested one. The line exists although the value is zero, so the count is written out
  // explicitly.
  EXPECT_TRUE(HasLine(first, "4: 0")) << first;
  // Field 1 carries the session key once a session is authorised. Without authorisation it must be
  // absent altogether, not empty.
  EXPECT_FALSE(std::regex_search(first, std::regex("(^|\n)1: "))) << first;
  EXPECT_TRUE(HasLine(first, "7 {")) << first;
  EXPECT_TRUE(HasLine(first, "  95 {")) << first;        // adventures_request
  // Six blanks mean three levels down: inside 7, inside 95, inside the search request.
  EXPECT_TRUE(HasLine(first, "      4: \"lake\"")) << first;  // search_request.search_term
  EXPECT_TRUE(HasLine(DecodeRaw(requests[1].body), "4: 1"));

  const HttpRequest_t& post = requests[0];
  EXPECT_EQ(post.method, "POST");
  EXPECT_EQ(post.target, "/gcs-adventures/search");
  // A header that is missing makes at() throw, which fails the test too.
  EXPECT_EQ(post.headers.at("appid"), "Mac " + base::string::ToUtf8(base::system::AppMetaData().ProductName()));
  EXPECT_EQ(post.headers.at("protocol"), "proto");
  EXPECT_EQ(post.headers.at("accept-encoding"), "gzip");
  // The body is binary protobuf all the same; the form type is what the session sends and what
  // this check holds it to.
  EXPECT_EQ(post.headers.at("content-type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(post.headers.at("content-length"), std::to_string(post.body.size()));
  EXPECT_EQ(post.headers.count("authorization"), 0u);
}

TEST_F(GcsServerSession, AuthoriseAnswerGivesTheKeyUntilTheSessionEnds) {
  Answer(HttpReply_t(200, Encode(answers::kAuthorised)));
  // The id is above 2147483647, the largest signed 32-bit number. Passing through a signed int
  // would turn it into -268435455, and the check of the sent text below would fail.
  ASSERT_TRUE(mSession->StartSession(4026531841u));
  EXPECT_EQ(mSession->State(), ServerSession_t::Authorizing);
  ASSERT_TRUE(mClient.WaitFor(1));
  EXPECT_EQ(mClient.events[0], "started 1 0 0");
  EXPECT_EQ(mSession->State(), ServerSession_t::SessionOpen);
  const std::string authorise = Body(0);
  // The authorise request takes number 0 of the session, so the posts after it carry 1 and 2.
  EXPECT_TRUE(HasLine(authorise, "4: 0")) << authorise;
  EXPECT_TRUE(HasLine(authorise, "        1: \"4026531841\"")) << authorise;  // 7.47.1.1.1 unit_id

  Post();
  ASSERT_TRUE(mClient.WaitFor(2));
  Post();
  ASSERT_TRUE(mClient.WaitFor(3));
  // The index of the body and the expected count are the same number because the authorise request
  // was body 0.
  for (size_t i : {1u, 2u}) {
    const std::string body = Body(i);
    EXPECT_TRUE(HasLine(body, "1: \"KEY-1\"")) << body;
    EXPECT_TRUE(HasLine(body, "4: " + std::to_string(i))) << body;
  }

  mSession->EndSession();
  EXPECT_EQ(mSession->State(), ServerSession_t::SessionClosed);
  mSession->StartSession();
  Post();
  ASSERT_TRUE(mClient.WaitFor(4));
  const std::string afterEnd = Body(3);
  EXPECT_FALSE(std::regex_search(afterEnd, std::regex("(^|\n)1: "))) << afterEnd;
  // The count starts again with the new session. This line also proves that a body was found,
  // since an empty text would pass the check for the missing key.
  EXPECT_TRUE(HasLine(afterEnd, "4: 0")) << afterEnd;

  // By description: the same request with field 5 of the device id.
  std::wstring description = L"Cam \u00e9";
  ASSERT_TRUE(mSession->StartSession(description));
  ASSERT_TRUE(mClient.WaitFor(5));
  // The é is sent as UTF-8, the bytes C3 A9, which protoc prints in octal as \303\251.
  EXPECT_TRUE(HasLine(Body(4), "        5: \"Cam \\303\\251\"")) << Body(4);
}

TEST_F(GcsServerSession, AuthoriseWithoutAKeyOrWithABadStatusClosesTheSession) {
  const char* answers[] = {
      answers::kAuthorisedWithoutKey,
      answers::kDeviceNotFound,
      answers::kKeyInSecondResponse,
  };
  // Runs on through the loop and the case after it, because the client's events add up: the waits
  // are for 1, 2, 3 and then 4 reports.
  size_t count = 0;
  for (const char* text : answers) {
    Answer(HttpReply_t(200, Encode(text)));
    // The true result says no more than that the authorise request got under way. Whether the
    // session opened comes later through SessionStarted, here as a refusal, although the HTTP
    // status was 200.
    ASSERT_TRUE(mSession->StartSession(7u));
    ASSERT_TRUE(mClient.WaitFor(++count));
    EXPECT_EQ(mClient.events.back(), "started 0 0 0") << text;
    EXPECT_EQ(mSession->State(), ServerSession_t::SessionClosed) << text;
  }
  // A failed HTTP status closes it too.
  Answer(HttpReply_t(503, ""));
  ASSERT_TRUE(mSession->StartSession(7u));
  ASSERT_TRUE(mClient.WaitFor(++count));
  EXPECT_EQ(mClient.events.back(), "started 0 0 0");
}

TEST_F(GcsServerSession, CredentialsGoWithTheFirstRequestAndOnlyOverHttps) {
  mSession->StartSession(L"", L"p\u00e4ss");
  Post();
  ASSERT_TRUE(mClient.WaitFor(1));
  // Basic base64(":päss") with the password in UTF-8.
  EXPECT_EQ(mServer->Requests().at(0).headers.at("authorization"), "Basic OnDDpHNz");

  // The same session on a plain-http address: refused while the request is prepared.
  tlx::test::HttpServer_t plain([](HttpRequest_t const&) { return HttpReply_t(200, ""); });
  mSession->SetServerUrl(base::string::FromUtf8(plain.Url("/gcs")));
  // The exception comes straight out of Post, before anything is sent; the request count of the
  // plain server at the end confirms it.
  EXPECT_THROW(Post(), net::Exception_t);
  // An address that cannot be parsed is refused the same way, and an anonymous session
  // may use plain http (a loopback test server).
  mSession->SetServerUrl(L"::not a url");
  EXPECT_THROW(Post(), net::Exception_t);
  // Starting anew without credentials drops the earlier ones. Otherwise the next post to the plain
  // address would be refused again.
  mSession->StartSession();
  mSession->SetServerUrl(base::string::FromUtf8(plain.Url("/gcs")));
  Post();
  ASSERT_TRUE(mClient.WaitFor(2));
  // One request means that just the anonymous post arrived and the refused one never did.
  EXPECT_EQ(plain.RequestCount(), 1u);
  EXPECT_EQ(plain.Requests()[0].headers.count("authorization"), 0u);
}

TEST_F(GcsServerSession, FailedStatusAndEncodings) {
  const std::string search = Encode(answers::kSearchOne);
  // The five answers are used up in this order by the five posts below, so adding a case means
  // adding both an answer and a post.
  Answer(HttpReply_t(500, "ignored"));
  Answer(HttpReply_t(200, search));
  Answer(HttpReply_t(200, Gzip(search), {{"Content-Encoding", "gzip"}}));
  Answer(HttpReply_t(200, Gzip(search), {{"Content-Encoding", "GZIP"}}));
  Answer(HttpReply_t(200, "\x01\x02 not a gzip body", {{"Content-Encoding", "gzip"}}));
  mSession->StartSession();

  Post();
  ASSERT_TRUE(mClient.WaitFor(1));
  EXPECT_EQ(mClient.events[0], "response 0 0 0");
  // The body of a failed status is not parsed; the client gets an empty message with ok set to 0.
  EXPECT_EQ(mClient.last.ByteSizeLong(), 0u);

  Post();
  ASSERT_TRUE(mClient.WaitFor(2));
  EXPECT_EQ(mClient.events[1], "response 1 0 0");
  // Kept as the reference for the packed answer below, which must give the same message byte for
  // byte.
  const std::string plainAnswer = mClient.last.SerializeAsString();
  EXPECT_EQ(mClient.last.service_response(0).adventures_response().search_response().metadata(0).unique_id(), "A");

  Post();
  ASSERT_TRUE(mClient.WaitFor(3));
  EXPECT_EQ(mClient.events[2], "response 1 0 0");
  EXPECT_EQ(mClient.last.SerializeAsString(), plainAnswer);

  Post();  // "GZIP" is not decoded: the packed bytes do not parse
  ASSERT_TRUE(mClient.WaitFor(4));
  // Here ok is 1 because the HTTP exchange worked, and the parse failure shows in the two
  // statuses. A body that fails to unpack, as in the next case, gives ok 0 with both statuses 0.
  EXPECT_EQ(mClient.events[3], "response 1 3 2");

  Post();  // a body that cannot be gunzipped fails the transaction
  ASSERT_TRUE(mClient.WaitFor(5));
  EXPECT_EQ(mClient.events[4], "response 0 0 0");
}

TEST_F(GcsServerSession, AnIncompleteSearchAnswerIsHandedOnWithWhatParsed) {
  Answer(HttpReply_t(200, Encode(answers::kSearchWithIncompleteEntry)));
  mSession->StartSession();
  Post();
  ASSERT_TRUE(mClient.WaitFor(1));
  // The same report as for bytes that do not parse at all, but the message still holds what could
  // be read. A client must not throw the answer away on these statuses alone.
  EXPECT_EQ(mClient.events[0], "response 1 3 2");
  const auto& found = mClient.last.service_response(0).adventures_response().search_response();
  ASSERT_EQ(found.metadata_size(), 2);
  EXPECT_EQ(SearchResponse_t(found.metadata(0)).AdventureSummary()->ServerId(), "A");
  EXPECT_EQ(found.metadata(1).mod_metadata().name(), "no id");
  // The entry without an id is refused when it is wrapped, not when the answer is parsed, so code
  // that walks the results must expect the exception for single entries.
  EXPECT_THROW(SearchResponse_t{found.metadata(1)}, BadMetaData_t);
}

TEST_F(GcsServerSession, FailuresAndCancelReachTheClientOnceEach) {
  mSession->CancelRequest();  // nothing under way: nothing happens
  EXPECT_TRUE(mClient.events.empty());

  Answer(HttpReply_t(200, "late", {}, 5000));
  mSession->StartSession();
  Post();
  // Waits until the server has the request, so that the cancel meets one that is really under way.
  ASSERT_TRUE(fnd::RunLoop_t::Current().RunUntil([&] { return mServer->Requests().size() == 1; },
                                                  fnd::RunLoopClock_t::now() + std::chrono::seconds(10)));
  mSession->CancelRequest();
  // No run loop turn lies between the cancel and this check, so the report is made inside
  // CancelRequest itself.
  EXPECT_EQ(mClient.events, (std::vector<std::string>{"cancelled"}));
  // The result is left unused because the wait is expected to run out. It gives a stray second
  // report the chance to arrive before the size is checked.
  mClient.WaitFor(2, std::chrono::milliseconds(500));
  EXPECT_EQ(mClient.events.size(), 1u);

  // A port nobody listens on: the connection fails after its retries.
  const int closedPort = [] {
    // The server takes a port and gives it up when the lambda returns, which leaves a port number
    // with no listener behind it.
    tlx::test::HttpServer_t gone([](HttpRequest_t const&) { return HttpReply_t(); });
    return gone.Port();
  }();
  mSession->SetServerUrl(L"http://127.0.0.1:" + std::to_wstring(closedPort) + L"/gcs");
  // There is no new StartSession here: a cancelled request leaves the session usable for the next
  // one.
  Post();
  ASSERT_TRUE(mClient.WaitFor(2));
  EXPECT_EQ(mClient.events.back(), "failed");
  mClient.WaitFor(3, std::chrono::milliseconds(300));
  EXPECT_EQ(mClient.events.size(), 2u);

  // The time-outs of the HTTP layer, and its failed authentication, pass through as they
  // are reported; the session's state stays.
  const auto state = mSession->State();
  // The handlers are called directly, which spares the test a real time-out, and they pass the
  // report on at once, without the run loop.
  mSession->ConnectionTimedOut();
  mSession->AuthenticationFailed();
  EXPECT_EQ(mClient.events, (std::vector<std::string>{"cancelled", "failed", "timed out", "authentication"}));
  EXPECT_EQ(mSession->State(), state);
}

// In a process of its own with the debug log on: the log shows each request and answer in
// the text format, and never the session key.
void LogTranscript(std::string const& home) {
  std::filesystem::create_directories(home + "/config");
  std::filesystem::create_directories(home + "/data");
  // Config and data are pointed below home before the registry and the debug log are first used in
  // this function, so that the run keeps away from the user's own settings.
  setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
  setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
  win::Registry().ShowDebug().Set(true);
  // Each exit code names the step that failed: 3 for a log that is not on, 4 for authorisation, 5
  // for the second answer and 1 for wrong log contents.
  if (!win::DebugServer().IsOn()) std::exit(3);

  tlx::test::TempFolder_t folder;
  std::deque<std::string> answers = {
      Encode("service_response { auth_response { authorize_response { txn_key: \"SECRET-KEY\" } } }"),
      Encode(answers::kServiceError)};
  std::mutex mutex;
  tlx::test::HttpsServer_t server(folder.Path().string(), [&](HttpRequest_t const&) {
    std::lock_guard<std::mutex> lock(mutex);
    std::string body = answers.empty() ? std::string() : answers.front();
    if (!answers.empty()) answers.pop_front();
    return HttpReply_t(200, body);
  });
  ServerSession_t session(base::string::FromUtf8(server.Url("/gcs")));
  session.Connection().SetTrustedCertificates(server.CertificateFile());
  Client_t client;
  session.SetClient(client);
  // Authorising first puts a key into the session, so the request that follows would show it in
  // the log if it were not kept out.
  if (!session.StartSession(42u) || !client.WaitFor(1)) std::exit(4);
  CSM::Proto::TransactionRequest request;
  request.add_service_request()->mutable_adventures_request()->mutable_get_display_name_request();
  session.StartRequest(request);
  if (!client.WaitFor(2)) std::exit(5);
  win::DebugServer().PrintStr("\n");

  std::ifstream in(base::string::ToUtf8(win::DebugServer().Path()));
  const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A death test captures stderr and prints it when the exit code is wrong, so the whole log is at
  // hand after a failure.
  std::fputs(log.c_str(), stderr);
  // The log must contain the address, both requests and both answers, and neither the key's value
  // nor the name of its field. Since "authorize_response {" must still be there, leaving out the
  // whole authorise answer would not pass.
  const bool ok = log.find("gcs::ServerSession_t::StartAsyncRequest server URL: " + server.Url("/gcs")) !=
                      std::string::npos &&
                  log.find("unit_id: \"42\"") != std::string::npos && log.find("transaction_count: 1") != std::string::npos &&
                  log.find("get_display_name_request {") != std::string::npos &&
                  log.find("service_status: DATA_UNAVAILABLE") != std::string::npos &&
                  log.find("authorize_response {") != std::string::npos && log.find("SECRET-KEY") == std::string::npos &&
                  log.find("transaction_key") == std::string::npos;
  // Has to come before std::exit, which does not return.
  std::filesystem::remove_all(home);
  std::exit(ok ? 0 : 1);
}

TEST(GcsServerSessionLog, RequestsAndAnswersInTextFormWithoutTheKey) {
  // The threadsafe style starts the test program afresh for the child, so the registry and debug
  // log there have not been set up by earlier tests.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const char* tmp = std::getenv("TMPDIR");
  // The child runs this line again and gets its own process id, so runs side by side use different
  // folders. An empty TMPDIR counts as unset.
  const std::string home = std::string(tmp && *tmp ? tmp : "/tmp") + "/gcs-log-" + std::to_string(getpid());
  EXPECT_EXIT(LogTranscript(home), testing::ExitedWithCode(0), "");
}

}  // namespace gcs::sessiontest
