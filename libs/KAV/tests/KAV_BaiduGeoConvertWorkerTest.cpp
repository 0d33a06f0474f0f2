/*
 * Runs the convert worker against HTTP servers on this machine and checks what its client is told.
 * The first test feeds the shared reply samples straight to the parser, without any request. The
 * others start a request, run the run loop until the client has its first event, then compare the
 * events, the reply and the job with what the server was set to do. Cancelling is the exception,
 * as its event is expected without running the loop.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "BASE_System.h"
#include "BASE_Utf.h"
#include "FND_RunLoop.h"
#include "KAV_BaiduGeoConvertWorker.h"
#include "KAV_BaiduReplySamples.h"
#include "KAV_BaiduTestSupport.h"
#include "TLX_HttpServer.h"

namespace kav_baidugeoconvertworkertest {

using tlx::test::HttpReply_t;
using tlx::test::HttpRequest_t;
using tlx::test::HttpServer_t;

// Writes down each callback as a word, in order. Tests compare the whole list, so a second or a
// wrong report fails them too. The reply and the job are copied, which lets a test read them after
// the callback has returned.
class Client_t : public kav::BaiduGeoConverterClientIntf_t {
 public:
  void ResponseReceived(bool success_, std::string const& reply_, kav::BaiduGeoConvertJob_t& job_) override {
    events.push_back(success_ ? "success" : "failure");
    reply = reply_;
    job = job_;
  }
  void AuthenticationFailed() override { events.push_back("authentication"); }
  void ConnectionFailed() override { events.push_back("connection failed"); }
  void ConnectionTimedOut() override { events.push_back("timed out"); }
  void RequestCancelled() override { events.push_back("cancelled"); }

  // Returns at once if an event is already there. The limit of 10 seconds leaves room for the 3000
  // ms timeout that one test waits for.
  bool Wait() {
    return fnd::RunLoop_t::Current().RunUntil([this] { return !events.empty(); },
                                              fnd::RunLoopClock_t::now() + std::chrono::seconds(10));
  }

  std::vector<std::string> events;
  std::string reply;
  kav::BaiduGeoConvertJob_t job;
};

// The texts "before" are markers: a test sees from them whether a failed reply left the job alone.
// The default batch 2 has to match the number in the log lines of the reply samples.
kav::BaiduGeoConvertJob_t JobFor(std::string const& url, uint32_t batch = 2) {
  kav::BaiduGeoConvertJob_t job;
  job.segment = 1;
  job.batch = batch;
  job.requestUrl = base::string::FromUtf8(url);
  job.jobId = 7;
  job.lats = L"before";
  job.lons = L"before";
  return job;
}

TEST(KavBaiduGeoConvertWorker, ReadsTheReplyTable) {
  Client_t client;
  // This worker is never started, so its address needs no server behind it.
  kav::BaiduGeoConvertWorker_t worker(JobFor("http://127.0.0.1:1/x"), client, 3000, 12000);
  for (const kav_baidu_test::ReplySample_t& c : kav_baidu_test::ReplySamples()) {
    SCOPED_TRACE(c.name);
    kav::BaiduGeoConvertJob_t job = JobFor("http://127.0.0.1:1/x");
    testing::internal::CaptureStderr();
    EXPECT_EQ(worker.ParsingJsonResponse(c.reply, job), c.ok);
    // The comparison is exact, so a sample with an empty log also demands that the parser writes
    // nothing.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.log);
    EXPECT_EQ(job.lats, c.lats);
    EXPECT_EQ(job.lons, c.lons);
  }
}

TEST(KavBaiduGeoConvertWorker, SendsItsHeadersAndReadsPlainAndGzipReplies) {
  const std::string json = R"({"status":0,"result":[{"x":116.40387,"y":39.91503}]})";
  struct Case_t {
    const char* name;
    HttpReply_t reply;
    bool success;
    std::string replyText;
  };
  // The last row sends valid JSON with status 500 and still expects a failure with an empty reply:
  // the HTTP status counts before the body. In the "GZIP" row the undecoded bytes do reach the
  // client, because there it is the parsing that fails.
  const Case_t cases[] = {
      {"plain", HttpReply_t(200, json), true, json},
      {"gzip", HttpReply_t(200, kav_baidu_test::Gzip(json), {{"Content-Encoding", "gzip"}}), true, json},
      // Only the exact value means gzip: these bytes are read as they came, and are no JSON.
      {"GZIP", HttpReply_t(200, kav_baidu_test::Gzip(json), {{"Content-Encoding", "GZIP"}}), false,
       kav_baidu_test::Gzip(json)},
      {"damaged gzip", HttpReply_t(200, "not gzip at all", {{"Content-Encoding", "gzip"}}), false, ""},
      {"empty body", HttpReply_t(200, ""), false, ""},
      {"server error", HttpReply_t(500, json), false, ""},
  };
  for (const Case_t& c : cases) {
    SCOPED_TRACE(c.name);
    HttpServer_t server([&](const HttpRequest_t&) { return c.reply; });
    Client_t client;
    kav::BaiduGeoConvertWorker_t worker(JobFor(server.Url("/geoconv/v1/?coords=1,2")), client, 3000, 12000);
    worker.StartAsyncRequest();
    // The request counts as running as soon as it is started, before the run loop has turned.
    EXPECT_EQ(worker.Running(), 1);
    ASSERT_TRUE(client.Wait());
    EXPECT_EQ(worker.Running(), 0);
    EXPECT_EQ(client.events, std::vector<std::string>{c.success ? "success" : "failure"});
    EXPECT_EQ(client.reply, c.replyText);
    // y becomes the latitude text and x the longitude text; after a failure both keep their
    // marker.
    EXPECT_EQ(client.job.lats, c.success ? L"39.91503" : L"before");
    EXPECT_EQ(client.job.lons, c.success ? L"116.40387" : L"before");
    EXPECT_EQ(client.job.jobId, 7u);
    // An assertion that ends the test here keeps the next line from indexing an empty list.
    ASSERT_EQ(server.RequestCount(), 1u);
    auto request = server.Requests()[0];
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.target, "/geoconv/v1/?coords=1,2");
    EXPECT_EQ(request.headers["appid"], "Mac " + base::string::ToUtf8(base::system::AppMetaData().ProductName()));
    EXPECT_EQ(request.headers["protocol"], "proto");
    EXPECT_EQ(request.headers["accept-encoding"], "gzip");
  }
}

TEST(KavBaiduGeoConvertWorker, ForwardsTransferFailuresAndCancelling) {
  // The reply is held back for 4000 ms, longer than the worker's 3000 ms, so the timeout comes
  // first.
  HttpServer_t slow([](const HttpRequest_t&) { return HttpReply_t(200, "{}", {}, 4000); });
  {
    // Declared before the worker and so destroyed after it, since the worker reports to this
    // object.
    Client_t client;
    kav::BaiduGeoConvertWorker_t worker(JobFor(slow.Url("/held")), client, 3000, 12000);
    const auto start = std::chrono::steady_clock::now();
    worker.StartAsyncRequest();
    ASSERT_TRUE(client.Wait());
    EXPECT_EQ(client.events, std::vector<std::string>{"timed out"});
    // The lower bound shows that the time really ran out; 100 ms of slack allow for timer
    // inaccuracy.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2900));
    EXPECT_EQ(worker.Running(), 0);
  }
  {
    Client_t client;
    kav::BaiduGeoConvertWorker_t worker(JobFor(slow.Url("/held")), client, 3000, 12000);
    worker.StartAsyncRequest();
    worker.CancelRequest();
    // There is no wait before this check: the cancel call itself must have delivered the event.
    EXPECT_EQ(client.events, std::vector<std::string>{"cancelled"});
    EXPECT_EQ(worker.Running(), 0);
  }
  int port = 0;
  {
    HttpServer_t gone([](const HttpRequest_t&) { return HttpReply_t(); });
    // The server is destroyed at the end of this block and only its port number is kept, so the
    // connection below finds no listener.
    port = gone.Port();
  }
  Client_t client;
  kav::BaiduGeoConvertWorker_t worker(JobFor("http://127.0.0.1:" + std::to_string(port) + "/x"), client, 3000, 12000);
  worker.StartAsyncRequest();
  ASSERT_TRUE(client.Wait());
  EXPECT_EQ(client.events, std::vector<std::string>{"connection failed"});
}

TEST(KavBaiduGeoConvertWorker, AStartWithANewJobTakesItsAddress) {
  HttpServer_t server([](const HttpRequest_t& request) { return HttpReply_t(200, kav_baidu_test::FakeReply(request.target)); });
  Client_t client;
  kav::BaiduGeoConvertWorker_t worker(JobFor(server.Url("/old?coords=1,2")), client, 3000, 12000);
  kav::BaiduGeoConvertJob_t next = JobFor(server.Url("/new?coords=10.5,20.5;11,21"), 3);
  worker.StartAsyncRequest(next);
  ASSERT_TRUE(client.Wait());
  ASSERT_EQ(server.RequestCount(), 1u);
  EXPECT_EQ(server.Requests()[0].target, "/new?coords=10.5,20.5;11,21");
  EXPECT_EQ(client.job.batch, 3u);
  // The request names lon,lat pairs and the fake service adds 0.5 to the longitude and 0.25 to the
  // latitude: 10.5,20.5 becomes 11 and 20.75, and 11,21 becomes 11.5 and 21.25. Batch 3 differs
  // from the default, which shows that the new job replaced the first one.
  EXPECT_EQ(client.job.lats, L"20.75,21.25");
  EXPECT_EQ(client.job.lons, L"11,11.5");
}

}  // namespace kav_baidugeoconvertworkertest
