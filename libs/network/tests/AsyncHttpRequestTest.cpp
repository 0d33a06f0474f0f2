/*
 * Drives asynchronous HTTP requests against test servers and compares what the caller was told
 * with what the server recorded. Run starts a request and turns the calling thread's run loop
 * until the completion has run or a limit passes, gathering the reports in an Outcome_t. Requests
 * advance only while that loop turns, so a test that calls Start itself must turn the loop too.
 * The large and the slow uploads go to a sink in another process, which keeps its memory and its
 * pace apart from the request's.
 */
#include "NETWORK_AsyncHttpRequest.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "FND_RunLoop.h"
#include "FND_Stream.h"
#include "NETWORK_MultiStreamWriter.h"
#include "TLX_HttpServer.h"
#include "TLX_Spawn.h"
#include "TLX_TestFolder.h"
#include "TLX_TestPaths.h"
#include "TLX_UploadSink.h"

namespace async_http_request_test {

using network::AsyncHttpErrorKind_t;
using network::AsyncHttpRequest_t;

// What one request reported. The completions are counted, and not just noted, so that a second one
// would show; onLoopThread tells whether the completion ran on the thread that called Run.
struct Outcome_t {
  bool done = false;
  int calls = 0;
  network::AsyncHttpResponse_t response;
  network::AsyncHttpError_t error;
  bool onLoopThread = false;
  std::vector<std::pair<uint64_t, uint64_t>> progress;
};

// Starts the request with a completion that records the outcome, and runs the loop until
// it completes or the limit passes.
Outcome_t Run(const std::shared_ptr<AsyncHttpRequest_t>& request,
              std::chrono::milliseconds limit = std::chrono::seconds(20)) {
  Outcome_t outcome;
  const std::thread::id thread = std::this_thread::get_id();
  request->SetProgress([&outcome](uint64_t sent, uint64_t total) { outcome.progress.emplace_back(sent, total); });
  request->Start([&outcome, thread](const network::AsyncHttpResponse_t& response, const network::AsyncHttpError_t& error) {
    outcome.done = true;
    ++outcome.calls;
    outcome.response = response;
    outcome.error = error;
    outcome.onLoopThread = std::this_thread::get_id() == thread;
  });
  // The limit turns a request that hangs into a failed check of `done`, where the test would
  // otherwise never end.
  fnd::RunLoop_t::Current().RunUntil([&outcome] { return outcome.done; }, fnd::RunLoopClock_t::now() + limit);
  return outcome;
}

// A body stream over a file, counting how often one was made.
network::AsyncHttpRequest_t::BodyStreamFactory_t FileStreams(const std::string& path, std::atomic<int>& made) {
  // The path is copied into the factory but the counter is held by reference, so the counter must
  // outlive the request. A file that cannot be opened gives null, which BodyFailures relies on.
  return [path, &made]() -> std::unique_ptr<std::istream> {
    ++made;
    auto stream = std::make_unique<std::ifstream>(path, std::ios::binary);
    if (!*stream) return nullptr;
    return stream;
  };
}

using Sink_t = tlx::test::UploadSink_t;

// Reads one number from the process's status file, or -1 when no line starts with the field. For
// "VmRSS:" and the line "VmRSS:    5120 kB" the rest is "    5120 kB"; std::stol skips the blanks
// and stops at the unit, giving 5120.
long StatusKiB(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::string(field).size()));
  }
  return -1;
}

}  // namespace async_http_request_test

namespace {

namespace t = async_http_request_test;
using network::AsyncHttpErrorKind_t;
using network::AsyncHttpRequest_t;

TEST(AsyncHttpRequest, SendsHeadersAndBodyAndReadsTheAnswerOnTheLoop) {
  tlx::test::HttpServer_t server([](const tlx::test::HttpRequest_t&) {
    return tlx::test::HttpReply_t(201, "{\"ok\":1}", {{"Location", "/videos/77"}, {"X-Two", "b"}});
  });
  auto request = AsyncHttpRequest_t::Create("POST", server.Url("/me/videos?type=streaming"));
  request->AddHeader("Authorization", "bearer tok");
  request->AddHeader("Content-Type", "application/json");
  request->SetBody("{\"name\":\"abc\"}");
  const t::Outcome_t outcome = t::Run(request);
  ASSERT_TRUE(outcome.done);
  EXPECT_EQ(outcome.calls, 1);
  EXPECT_TRUE(outcome.onLoopThread);
  EXPECT_EQ(outcome.error.kind, AsyncHttpErrorKind_t::None);
  EXPECT_EQ(outcome.response.status, 201);
  EXPECT_EQ(outcome.response.body, "{\"ok\":1}");
  // Asked for in lower case although the server sent "Location": the lookup must not depend on the
  // case of the name.
  EXPECT_EQ(outcome.response.Header("location"), "/videos/77");
  EXPECT_FALSE(outcome.response.HasHeader("Range"));
  ASSERT_FALSE(outcome.progress.empty());
  // The body {"name":"abc"} is 14 bytes long, so the last report must show all 14 of 14 sent; the
  // content-length below is the same number.
  EXPECT_EQ(outcome.progress.back(), std::make_pair(uint64_t{14}, uint64_t{14}));
  EXPECT_FALSE(request->Running());

  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].target, "/me/videos?type=streaming");
  EXPECT_EQ(requests[0].headers.at("authorization"), "bearer tok");
  EXPECT_EQ(requests[0].headers.at("content-type"), "application/json");
  EXPECT_EQ(requests[0].headers.at("content-length"), "14");
  // With an Expect header the client would hold the body back until the server's interim answer.
  EXPECT_EQ(requests[0].headers.count("expect"), 0u);
  EXPECT_EQ(requests[0].body, "{\"name\":\"abc\"}");
}

TEST(AsyncHttpRequest, SendsEachMethod) {
  struct Case_t {
    const char* method;
    std::optional<std::string> body;
    const char* contentLength;  // nullptr: none sent
  };
  // PUT and POST without a body must still announce a length of zero, while GET and DELETE send no
  // length at all. The PATCH body is seven characters and a line feed, hence 8.
  const Case_t cases[] = {
      {"GET", std::nullopt, nullptr},
      {"DELETE", std::nullopt, nullptr},
      {"PUT", std::nullopt, "0"},
      {"POST", std::nullopt, "0"},
      {"PATCH", std::string("{\"a\":1}\n"), "8"},
  };
  for (const Case_t& c : cases) {
    // A new server for each case, so that its list of requests holds this case's request alone.
    // The 308 has no Location, so there is nothing to follow, and the status and the Range header
    // must reach the caller as they are.
    tlx::test::HttpServer_t server([](const tlx::test::HttpRequest_t&) {
      return tlx::test::HttpReply_t(308, "", {{"Range", "bytes=0-1000"}});
    });
    auto request = AsyncHttpRequest_t::Create(c.method, server.Url("/x"));
    if (c.body) request->SetBody(*c.body);
    const t::Outcome_t outcome = t::Run(request);
    ASSERT_TRUE(outcome.done) << c.method;
    EXPECT_EQ(outcome.response.status, 308) << c.method;
    EXPECT_EQ(outcome.response.Header("Range"), "bytes=0-1000") << c.method;
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u) << c.method;
    EXPECT_EQ(requests[0].method, c.method);
    EXPECT_EQ(requests[0].body, c.body.value_or(""));
    if (c.contentLength) {
      // A missing header is compared as an empty text, so it fails the check with the method's
      // name and does not throw from at().
      EXPECT_EQ(requests[0].headers.count("content-length") ? requests[0].headers.at("content-length") : "",
                c.contentLength)
          << c.method;
    } else {
      EXPECT_EQ(requests[0].headers.count("content-length"), 0u) << c.method;
    }
  }
}

TEST(AsyncHttpRequest, ARedirectSendsTheBodyAgainFromAFreshStream) {
  tlx::test::TempFolder_t folder;
  std::string content;
  // The running numbers make 108,890 bytes in which a lost, repeated or misplaced stretch changes
  // the text.
  for (int i = 0; i < 20000; ++i) content += std::to_string(i) + ",";
  folder.MakeTextFile("movie.mp4", content);
  tlx::test::HttpServer_t server([](const tlx::test::HttpRequest_t& request) {
    // A 307 keeps the method and the body, so the client has to send the whole file a second time.
    if (request.target == "/first") return tlx::test::HttpReply_t(307, "", {{"Location", "/second"}});
    return tlx::test::HttpReply_t(200, "stored");
  });
  std::atomic<int> made{0};
  auto request = AsyncHttpRequest_t::Create("PUT", server.Url("/first"));
  request->AddHeader("Content-Type", "video/mp4");
  request->SetBodyStream(t::FileStreams((folder.Path() / "movie.mp4").string(), made), content.size());
  const t::Outcome_t outcome = t::Run(request);
  ASSERT_TRUE(outcome.done);
  EXPECT_EQ(outcome.error.kind, AsyncHttpErrorKind_t::None) << outcome.error.description;
  EXPECT_EQ(outcome.response.status, 200);
  EXPECT_EQ(outcome.response.body, "stored");
  // One stream for each sending: the first one is already partly or wholly read when the redirect
  // arrives, so it cannot serve again.
  EXPECT_EQ(made.load(), 2);
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].target, "/second");
  EXPECT_EQ(requests[1].method, "PUT");
  // The second body must equal the file from its first byte; a stream carried over from the first
  // sending would leave its beginning out.
  EXPECT_EQ(requests[1].body, content);
}

// A body from a run-loop stream of unknown length goes chunked, waits for its writer while
// the writer's buffer is empty, and is made again from the first byte after a redirect.
TEST(AsyncHttpRequest, AStreamBodyOfUnknownLengthGoesChunkedAndStartsAgainAfterARedirect) {
  tlx::test::TempFolder_t folder;
  std::string content;
  for (int i = 0; i < 60000; ++i) content += std::to_string(i * 7) + ";";
  folder.MakeTextFile("movie.mp4", content);
  tlx::test::HttpServer_t server([](const tlx::test::HttpRequest_t& request) {
    if (request.target == "/first") return tlx::test::HttpReply_t(307, "", {{"Location", "/second"}});
    return tlx::test::HttpReply_t(200, "taken");
  });
  auto writer = network::MultiStreamWriter::Create();
  writer->addData("head|");
  ASSERT_TRUE(writer->addFile((folder.Path() / "movie.mp4").string()));
  writer->addData("|tail");
  int made = 0;
  auto request = AsyncHttpRequest_t::Create("POST", server.Url("/first"));
  request->SetBodyInputStream([&writer, &made]() -> std::shared_ptr<fnd::InputStream_t> {
    ++made;
    // Closing first lets the same writer be opened again after the redirect. The writer and the
    // counter are captured by reference and must outlive the request.
    writer->close();
    return writer->openForInputStream();
  });
  const t::Outcome_t outcome = t::Run(request);
  ASSERT_TRUE(outcome.done);
  EXPECT_EQ(outcome.error.kind, AsyncHttpErrorKind_t::None) << outcome.error.description;
  EXPECT_EQ(outcome.response.body, "taken");
  EXPECT_EQ(made, 2);
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 2u);
  for (const auto& sent : requests) {
    EXPECT_EQ(sent.method, "POST");
    // A length and chunked coding exclude each other, so both are checked, for the redirected
    // request as well.
    EXPECT_EQ(sent.headers.count("content-length"), 0u);
    EXPECT_EQ(sent.headers.at("transfer-encoding"), "chunked");
  }
  EXPECT_EQ(requests[1].body, "head|" + content + "|tail");
  ASSERT_FALSE(outcome.progress.empty());
  EXPECT_EQ(outcome.progress.back().second, 0u) << "the whole is unknown";
  // The 10 are the five bytes of "head|" and the five of "|tail". The count is that of one body,
  // so it starts again with the second sending and does not add the two up.
  EXPECT_EQ(outcome.progress.back().first, content.size() + 10);
}

TEST(AsyncHttpRequest, BodyFailures) {
  tlx::test::HttpServer_t server([](const tlx::test::HttpRequest_t&) { return tlx::test::HttpReply_t(200, ""); });
  // A stream that cannot be made, and a file shorter than announced.
  tlx::test::TempFolder_t folder;
  folder.MakeTextFile("short", "abc");
  std::atomic<int> made{0};
  // For "missing" the factory returns null; for "short" the stream ends after 3 of the 1000 bytes
  // announced. Both must end as BodyFailed with status 0, and not as an answer from the server.
  for (const std::string& path : {(folder.Path() / "missing").string(), (folder.Path() / "short").string()}) {
    auto request = AsyncHttpRequest_t::Create("PUT", server.Url("/up"));
    request->SetBodyStream(t::FileStreams(path, made), 1000);
    const t::Outcome_t outcome = t::Run(request);
    ASSERT_TRUE(outcome.done) << path;
    EXPECT_EQ(outcome.error.kind, AsyncHttpErrorKind_t::BodyFailed) << path;
    EXPECT_EQ(outcome.response.status, 0) << path;
  }
  // A scheme other than http and https is refused, and the refusal comes through the completion
  // like any other failure, so Run needs no special case.
  auto invalid = AsyncHttpRequest_t::Create("GET", "file:///etc/hostname");
  const t::Outcome_t outcome = t::Run(invalid);
  ASSERT_TRUE(outcome.done);
  EXPECT_EQ(outcome.error.kind, AsyncHttpErrorKind_t::InvalidAddress);
}

TEST(AsyncHttpRequest, TheTimeOutCountsIdleTimeOnly) {
  // No byte moves: the server holds its answer beyond the idle time-out.
  tlx::test::HttpServer_t silent([](const tlx::test::HttpRequest_t&) {
    // Much longer than the 1 second time-out set below, so the time-out has to end the request
    // before this answer can.
    std::this_thread::sleep_for(std::chrono::milliseconds(3500));
    return tlx::test::HttpReply_t(200, "late");
  });
  auto stalled = AsyncHttpRequest_t::Create("PUT", silent.Url("/up"));
  stalled->SetBody(std::string(1000, 'a'));
  stalled->SetIdleTimeout(1.0);
  const auto before = std::chrono::steady_clock::now();
  const t::Outcome_t timedOut = t::Run(stalled);
  ASSERT_TRUE(timedOut.done);
  EXPECT_EQ(timedOut.error.kind, AsyncHttpErrorKind_t::TimedOut);
  // The bound lies below the server's 3.5 seconds: an end before it can only come from the
  // time-out and not from the late answer.
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(3400));

  // A slow but steady peer: the whole transfer takes well beyond the time-out, yet it
  // completes. The body is far larger than the socket buffers, so bytes keep moving; after
  // the last is written, what still waits in the buffers (the sink keeps its own small) is
  // read in well under a second, while nothing moves. The time-out (whole seconds) leaves
  // room for the peer's process to be held up a while on a loaded machine.
  constexpr size_t kSlowBytes = size_t{48} << 20;
  // The rate makes the sink read slowly, so the 50,331,648 bytes keep moving for longer than the
  // time-out allows for a pause.
  t::Sink_t slow({"--rate", "8000000"});
  ASSERT_GT(slow.Port(), 0);
  auto steady = AsyncHttpRequest_t::Create("PUT", slow.Url("/up"));
  steady->SetBody(std::string(kSlowBytes, 'b'));
  steady->SetIdleTimeout(3.0);
  const auto start = std::chrono::steady_clock::now();
  const t::Outcome_t completed = t::Run(steady);
  ASSERT_TRUE(completed.done);
  EXPECT_EQ(completed.error.kind, AsyncHttpErrorKind_t::None) << completed.error.description;
  EXPECT_EQ(completed.response.status, 200);
  // The sink answers with the byte count, a blank and a hash; only the count, the text before the
  // blank, matters here.
  EXPECT_EQ(completed.response.body.substr(0, completed.response.body.find(' ')), std::to_string(kSlowBytes));
  // Proves that the transfer really outlasted the 3 second time-out; a faster one would pass the
  // checks above without testing anything.
  EXPECT_GT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(3500));
}

TEST(AsyncHttpRequest, ACancelledRequestReportsNothing) {
  tlx::test::HttpServer_t server([](const tlx::test::HttpRequest_t&) {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    return tlx::test::HttpReply_t(200, "x");
  });
  auto request = AsyncHttpRequest_t::Create("PUT", server.Url("/up"));
  request->SetBody("abc");
  bool reported = false;
  request->Start([&reported](const network::AsyncHttpResponse_t&, const network::AsyncHttpError_t&) { reported = true; });
  // Turns the loop until the server has a connection, so that Cancel meets a request under way and
  // not one that has yet to begin.
  fnd::RunLoop_t::Current().RunUntil([&server] { return server.Connections() > 0; },
                                     fnd::RunLoopClock_t::now() + std::chrono::seconds(5));
  request->Cancel();
  EXPECT_FALSE(request->Running());
  // The server answers after 300 ms, so in these 800 ms a report that slipped past Cancel would
  // have time to arrive.
  fnd::RunLoop_t::Current().RunUntil(fnd::RunLoopClock_t::now() + std::chrono::milliseconds(800));
  EXPECT_FALSE(reported);
}

TEST(AsyncHttpRequest, StartAndWaitGivesTheAnswerOrCancelsAtTheDeadline) {
  tlx::test::HttpServer_t server([](const tlx::test::HttpRequest_t& r) {
    // Only "/slow" is held back, for longer than the 300 ms deadline of the second request;
    // "/fast" is answered at once.
    if (r.target == "/slow") std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    return tlx::test::HttpReply_t(202, "taken");
  });
  auto request = AsyncHttpRequest_t::Create("POST", server.Url("/fast"));
  request->SetBody("a=1");
  network::AsyncHttpResponse_t answer;
  network::AsyncHttpError_t error;
  ASSERT_TRUE(network::StartAndWait(*request, std::chrono::steady_clock::now() + std::chrono::seconds(20), answer, error));
  EXPECT_EQ(error.kind, AsyncHttpErrorKind_t::None);
  EXPECT_EQ(answer.status, 202);
  EXPECT_EQ(answer.body, "taken");

  // The deadline comes first: no answer, the request stopped, and nothing reported later.
  auto slow = AsyncHttpRequest_t::Create("POST", server.Url("/slow"));
  network::AsyncHttpResponse_t late;
  // No answer has the status -1, so finding it unchanged at the end shows that nothing was written
  // to `late`, neither at the deadline nor afterwards.
  late.status = -1;
  EXPECT_FALSE(
      network::StartAndWait(*slow, std::chrono::steady_clock::now() + std::chrono::milliseconds(300), late, error));
  EXPECT_FALSE(slow->Running());
  // The 300 ms already waited and these 1800 ms together pass the server's 1500 ms, so its late
  // answer falls within the time the loop is turned.
  fnd::RunLoop_t::Current().RunUntil(fnd::RunLoopClock_t::now() + std::chrono::milliseconds(1800));
  EXPECT_EQ(late.status, -1);
}

// The streaming upload keeps memory flat: 512 MiB of a sparse file go to a sink in another
// process, which hashes what arrives, while this process's peak memory grows by far less.
// (The test program runs with a small ASan quarantine, so freed buffers do not count.)
TEST(AsyncHttpRequest, StreamsALargeFileWithBoundedMemory) {
  tlx::test::TempFolder_t folder;
  const std::string path = (folder.Path() / "large.mp4").string();
  constexpr uint64_t kSize = uint64_t{512} << 20;
  {
    // The inner block closes the file, and so writes out its buffer, before the file is resized
    // and hashed.
    std::ofstream file(path, std::ios::binary);
    // Marks at a few places, so that bytes sent out of order change the hash.
    for (uint64_t at : {uint64_t{0}, uint64_t{1} << 20, uint64_t{300} << 20, kSize - 5}) {
      // Seeking past the end leaves a hole that reads as zeros, so the file takes little room on
      // disk. The last mark starts 5 bytes before kSize, and its five characters end exactly
      // there.
      file.seekp(static_cast<std::streamoff>(at));
      file << "mark" << at % 10;
    }
  }
  std::filesystem::resize_file(path, kSize);
  std::string md5sum = tlx::test::SpawnOutput({"md5sum", path});
  // md5sum prints 32 hexadecimal digits and then the file's name; only the digits are compared
  // with the sink's answer.
  md5sum = md5sum.substr(0, 32);
  ASSERT_EQ(md5sum.size(), 32u);

  t::Sink_t sink;
  ASSERT_GT(sink.Port(), 0);
  // Peak memory from here on: the kernel's high-water mark starts again at the present use.
  { std::ofstream("/proc/self/clear_refs") << "5"; }
  // Taken after the reset and before the request exists, so that the difference from the later
  // peak is what the upload itself added.
  const long rssBefore = t::StatusKiB("VmRSS:");
  std::atomic<int> made{0};
  auto request = AsyncHttpRequest_t::Create("PUT", sink.Url("/upload?ticket=1"));
  request->AddHeader("Content-Type", "video/mp4");
  request->SetBodyStream(t::FileStreams(path, made), kSize);
  request->SetIdleTimeout(5.0);
  // The default limit of 20 seconds is meant for small bodies; half a gibibyte, hashed on arrival,
  // gets three minutes.
  const t::Outcome_t outcome = t::Run(request, std::chrono::minutes(3));
  // Read straight after the run, before the checks below use memory of their own.
  const long peak = t::StatusKiB("VmHWM:");
  RecordProperty("peak_growth_kib", std::to_string(peak - rssBefore));
  ASSERT_TRUE(outcome.done);
  EXPECT_EQ(outcome.error.kind, AsyncHttpErrorKind_t::None) << outcome.error.description;
  EXPECT_EQ(outcome.response.status, 200);
  // The size and the hash together show that every byte arrived, in order; a body cut short or put
  // together wrongly changes one or both.
  EXPECT_EQ(outcome.response.body, std::to_string(kSize) + " " + md5sum);
  EXPECT_EQ(made.load(), 1);
  ASSERT_FALSE(outcome.progress.empty());
  EXPECT_EQ(outcome.progress.back().first, kSize);
  // More than two reports show that progress comes during the upload and not just at its start and
  // end.
  EXPECT_GT(outcome.progress.size(), 2u);
  // Both values are in KiB, so the limit is 64 MiB, an eighth of the file: a request that gathered
  // the whole body in memory would go far beyond it.
  EXPECT_LT(peak - rssBefore, 64 * 1024) << "peak " << peak << " KiB, before " << rssBefore << " KiB";
}

}  // namespace
