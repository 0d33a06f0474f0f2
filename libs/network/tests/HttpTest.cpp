/*
 * Checks the HTTP requests, file downloads and TLS rules of the network library against servers
 * started on the loopback address. A test sets up a canned reply, asks a factory for a request or
 * a downloader, then compares the outcome with what the server recorded or what lies on disk.
 * Requests block and hand back a response, while downloads report to a delegate whose wait runs
 * the run loop, so a download test has to start the transfer and then wait. TLS cases need a real
 * HTTPS peer, which runs as a child process with a certificate made on the spot. Servers, folders
 * and delegates are locals, so their order of declaration decides what outlives what.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "FND_RunLoop.h"
#include "NETWORK_Http.h"
#include "TLX_GzipBomb.h"
#include "TLX_HttpServer.h"
#include "TLX_Spawn.h"
#include "TLX_TestFolder.h"

// POSIX leaves it to the program to declare this variable; it is handed to posix_spawn so that the
// child gets the same environment as the test.
extern char** environ;

namespace network_httptest {

using tlx::test::GzipOfZeros;
using tlx::test::HttpReply_t;
using tlx::test::HttpRequest_t;
using tlx::test::HttpServer_t;

// Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty string,
// just as an empty file does, so comparing with "" does not prove that the file exists.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Replaces whatever the file held. The stream is a temporary that is destroyed at the end of the
// statement, so the text is flushed and the file closed before the caller goes on.
void WriteFile(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// A port on 127.0.0.1 that nothing listens on.
int ClosedPort() {
  // The server is there to be given a free port. The return value is read before the local server
  // is destroyed, so the number outlives the listener.
  HttpServer_t server([](const HttpRequest_t&) { return HttpReply_t{}; });
  return server.Port();
}

// Waits until the server has read a request (it does not wake the run loop).
void WaitForRequest(const HttpServer_t& server) {
  // Gives up quietly after about 10 seconds (1000 rounds of 10 ms), so returning is no proof that
  // a request came.
  for (int i = 0; i < 1000 && server.RequestCount() == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

TEST(HttpRequest, GetSendsTheTwoHeadersAndReadsStatusAndBody) {
  HttpServer_t server([](const HttpRequest_t& request) {
    // The reply depends on the target alone, so one server covers both the found and the missing
    // case.
    if (request.target == "/missing") return HttpReply_t{404, "not here"};
    return HttpReply_t{200, "[1,2]"};
  });
  network::Factory_t factory;
  auto response = factory.CreateHttpRequest(server.Url("/search?type=gauge"), network::HttpMethod_t::Get, "")
                      ->SendSynchronously(10);
  ASSERT_TRUE(response);
  EXPECT_EQ(200u, response->StatusCode());
  EXPECT_EQ("[1,2]", response->Data());
  // This is a copy taken before the second request is sent, which is why exactly one entry is
  // expected.
  const auto requests = server.Requests();
  ASSERT_EQ(1u, requests.size());
  EXPECT_EQ("GET", requests[0].method);
  EXPECT_EQ("/search?type=gauge", requests[0].target);
  // Header names are looked up in lower case. A missing header makes at() throw, which gtest
  // reports as a failure of this test.
  EXPECT_EQ("*", requests[0].headers.at("accept-encoding"));
  EXPECT_EQ("*", requests[0].headers.at("accept-language"));

  auto missing = factory.CreateHttpRequest(server.Url("/missing"), network::HttpMethod_t::Get, "")->SendSynchronously(10);
  ASSERT_TRUE(missing);
  // An HTTP error is still an answer: the status and the body of the error page both reach the
  // caller, unlike a failed connection, which gives status 0.
  EXPECT_EQ(404u, missing->StatusCode());
  EXPECT_EQ("not here", missing->Data());
}

TEST(HttpRequest, MethodsAndBodies) {
  // Echoing the method and body lets one comparison check both. The two bytes c3 a9 are one UTF-8
  // character, so a body that was re-encoded or cut on its way would not match.
  HttpServer_t server([](const HttpRequest_t& request) { return HttpReply_t{200, request.method + ":" + request.body}; });
  network::Factory_t factory;
  const std::vector<std::pair<network::HttpMethod_t, std::string>> cases = {
      {network::HttpMethod_t::Post, "POST:caf\xc3\xa9"},
      {network::HttpMethod_t::Put, "PUT:caf\xc3\xa9"},
      {network::HttpMethod_t::Delete, "DELETE:caf\xc3\xa9"},
  };
  for (const auto& [method, expected] : cases) {
    auto response = factory.CreateHttpRequest(server.Url("/x"), method, "caf\xc3\xa9")->SendSynchronously(10);
    ASSERT_TRUE(response);
    EXPECT_EQ(expected, response->Data());
  }
}

// Long texts are converted a block at a time: characters that straddle the blocks, and
// the closing shift of a stateful encoding, come out whole.
TEST(HttpRequest, BodyIsConvertedFromTheNamedCharacterSet) {
  // Each Latin-1 byte e9 becomes the two bytes c3 a9, so 100001 input bytes must come out as
  // 200002.
  std::string longText;
  for (int i = 0; i < 100001; ++i) longText += "\xc3\xa9";
  // The UTF-16 body is built with an explicit length of 4, because a plain literal would end at
  // its first zero byte. In the stateful row, ESC $ B switches to two-byte characters, 24 22 is
  // one of them, and ESC ( B switches back to ASCII before the "!". The last two rows expect the
  // raw bytes back: "abc" is an odd number of bytes for UTF-16, and the last set has no known
  // name. The quoted lower-case name must work like the bare one.
  const struct {
    const char* name;
    std::string charset;
    std::string body;
    std::string text;
  } cases[] = {
      {"Latin-1", "ISO-8859-1", "caf\xe9", "caf\xc3\xa9"},
      {"long Latin-1", "\"iso-8859-1\"", std::string(100001, '\xe9'), longText},
      {"UTF-16", "UTF-16LE", std::string("h\0\xe9\0", 4), "h\xc3\xa9"},
      {"stateful", "ISO-2022-JP", "\x1b$B$\"\x1b(B!", "\xe3\x81\x82!"},
      {"cut short", "UTF-16LE", "abc", "abc"},
      {"unknown", "x-no-such-set", "caf\xe9", "caf\xe9"},
  };
  network::Factory_t factory;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Capturing the loop's case by reference is fine here, since the server is destroyed at the
    // end of the same round.
    HttpServer_t server([&](const HttpRequest_t&) {
      return HttpReply_t{200, c.body, {{"Content-Type", "text/plain; charset=" + c.charset}}};
    });
    auto response = factory.CreateHttpRequest(server.Url("/"), network::HttpMethod_t::Get, "")->SendSynchronously(10);
    ASSERT_TRUE(response);
    EXPECT_EQ(c.text, response->Data());
  }
}

// Two outcomes are kept apart: a fetch that was tried and failed gives a response object with
// status 0 and no data, while an address that is not fetched at all gives no response object.
TEST(HttpRequest, NoAnswerGivesStatusZeroAndOtherSchemesNoResponse) {
  network::Factory_t factory;
  auto refused = factory.CreateHttpRequest("http://127.0.0.1:" + std::to_string(ClosedPort()) + "/",
                                           network::HttpMethod_t::Get, "")
                     ->SendSynchronously(5);
  ASSERT_TRUE(refused);
  EXPECT_EQ(0u, refused->StatusCode());
  EXPECT_EQ("", refused->Data());

  // The body is held back for 5000 ms while the request is allowed 1 second. The result must be
  // status 0 rather than the 200 from the headers, so a partly received answer does not pass for a
  // good one.
  HttpServer_t slow([](const HttpRequest_t&) { return HttpReply_t{200, "late", {}, 5000}; });
  auto timedOut = factory.CreateHttpRequest(slow.Url("/"), network::HttpMethod_t::Get, "")->SendSynchronously(1);
  ASSERT_TRUE(timedOut);
  EXPECT_EQ(0u, timedOut->StatusCode());
  EXPECT_EQ("", timedOut->Data());

  // A redirect is followed only to http and https: one to a file gives no answer.
  HttpServer_t redirecting([](const HttpRequest_t&) {
    return HttpReply_t{302, "", {{"Location", "file:///etc/hostname"}}};
  });
  auto redirected = factory.CreateHttpRequest(redirecting.Url("/"), network::HttpMethod_t::Get, "")->SendSynchronously(5);
  ASSERT_TRUE(redirected);
  EXPECT_EQ(0u, redirected->StatusCode());
  EXPECT_EQ("", redirected->Data());

  // Only http and https are fetched: an address from a service answer never reads files.
  for (const char* address : {"file:///etc/hostname", "ftp://127.0.0.1/x", "not a url"}) {
    // The result itself must be empty here, in contrast to the redirect above, where an http fetch
    // had begun and therefore gives a response with status 0.
    EXPECT_FALSE(factory.CreateHttpRequest(address, network::HttpMethod_t::Get, "")->SendSynchronously(5)) << address;
  }
}

// Answers are cut off at the answer limit, counted on the bytes after decompression: a
// small gzip stream that expands far beyond it, or a body that does not end, gives no
// answer rather than filling memory.
TEST(HttpRequest, AnswersAreLimitedAfterDecompression) {
  // Taken from the default limits, the ones a default-built factory is expected to use, so the
  // cases follow if that default changes.
  const size_t limit = network::TransferLimits_t{}.answerBytes;
  struct Case_t {
    const char* name;
    HttpReply_t reply;
    unsigned status;
    size_t size;
  };
  // The size is that of the data once unpacked. The limit and the limit plus one differ by a
  // single zero byte after decompression, which pins the border exactly.
  auto gzipped = [](size_t size) {
    return HttpReply_t{200, GzipOfZeros(size), {{"Content-Encoding", "gzip"}}};
  };
  auto endless = [] {
    HttpReply_t reply{200, "begin"};
    // Asks the server for 64 MiB of filler in addition to the short text, so that the transfer has
    // to be broken off while data is still coming.
    reply.fillerBytes = 64ull << 20;
    return reply;
  };
  const std::vector<Case_t> cases = {
      {"gzip stream of the limit", gzipped(limit), 200, limit},
      {"gzip stream one byte beyond", gzipped(limit + 1), 0, 0},
      {"gzip bomb", gzipped(size_t{64} << 20), 0, 0},
      {"plain body beyond the limit", {200, std::string(limit + 1, 'a')}, 0, 0},
      {"body without end", endless(), 0, 0},
  };
  network::Factory_t factory;
  for (const Case_t& c : cases) {
    SCOPED_TRACE(c.name);
    HttpServer_t server([&](const HttpRequest_t&) { return c.reply; });
    auto response = factory.CreateHttpRequest(server.Url("/"), network::HttpMethod_t::Get, "")->SendSynchronously(30);
    ASSERT_TRUE(response);
    // Going over the limit drops what was already received: both the status and the size are 0,
    // not a body shortened to the limit.
    EXPECT_EQ(c.status, response->StatusCode());
    EXPECT_EQ(c.size, response->Data().size());
  }
}

// Records the downloader's report and runs the run loop until it came.
class Delegate_t : public network::HttpFileDownloaderDelegateIntf_t {
 public:
  // Either report raises the call count, which is what ends Wait, so a test must still check
  // whether the download completed or failed.
  void DownloadCompleted(std::string const& id, std::string const& path) override {
    ++calls;
    completed = true;
    reportedId = id;
    reportedPath = path;
  }
  void DownloadFailed(std::string const& id, ErrorType_t type, std::string const& text) override {
    ++calls;
    reportedId = id;
    error = type;
    description = text;
  }
  // Counted apart from the final reports, so progress alone does not end Wait.
  void DownloadProgressChanged(std::string const&, double) override { ++progressCalls; }

  // Returns false if no report came within the limit. Reports are received while this runs the
  // current run loop, so a test that skips it sees nothing.
  bool Wait(std::chrono::seconds limit = std::chrono::seconds(20)) {
    return fnd::RunLoop_t::Current().RunUntil([this] { return calls > 0; },
                                              fnd::RunLoopClock_t::now() + limit);
  }

  // Counts completions and failures together, which lets a test check that a download reports
  // exactly once.
  int calls = 0;
  int progressCalls = 0;
  bool completed = false;
  std::string reportedId;
  std::string reportedPath;
  // Stays empty unless a failure was reported. Comparing it with an error type therefore also
  // fails when the download completed or said nothing.
  std::optional<ErrorType_t> error;
  std::string description;
};

TEST(HttpFileDownloader, FreshDownloadCreatesFoldersAndFile) {
  HttpServer_t server([](const HttpRequest_t&) { return HttpReply_t{200, "archive bytes"}; });
  tlx::test::TempFolder_t folder;
  const auto path = folder.Path() / "a" / "b" / "data.zip";
  network::Factory_t factory;
  // Two downloaders for the same address and path must still get different ids, so an id stands
  // for the downloader and not for the file.
  auto downloader = factory.CreateHttpFileDownloader(server.Url("/data.zip"), path.string());
  auto other = factory.CreateHttpFileDownloader(server.Url("/data.zip"), path.string());
  EXPECT_EQ(36u, downloader->Id().size());
  EXPECT_NE(downloader->Id(), other->Id());
  EXPECT_EQ(0u, server.RequestCount());  // nothing starts before Start

  Delegate_t delegate;
  downloader->Start(delegate);
  ASSERT_TRUE(delegate.Wait());
  EXPECT_TRUE(delegate.completed);
  EXPECT_EQ(downloader->Id(), delegate.reportedId);
  EXPECT_EQ(path.string(), delegate.reportedPath);
  EXPECT_EQ(0, delegate.progressCalls);
  EXPECT_EQ("archive bytes", ReadFile(path));
  // With no file at the path there is nothing to resume, so the request must ask for the whole
  // file.
  EXPECT_EQ(0u, server.Requests()[0].headers.count("range"));
}

TEST(HttpFileDownloader, ExistingFileIsResumedWithRange) {
  const std::string whole = "0123456789";
  HttpServer_t server([&](const HttpRequest_t& request) {
    const auto range = request.headers.find("range");
    if (range == request.headers.end()) return HttpReply_t{200, whole};
    // Skips the six characters of "bytes=" and lets stoul stop at the dash: "bytes=4-" gives 4.
    // The reply is then "456789" with the range "bytes 4-9/10".
    const size_t from = std::stoul(range->second.substr(6));
    return HttpReply_t{206, whole.substr(from),
                       {{"Content-Range", "bytes " + std::to_string(from) + "-9/10"}}};
  });
  tlx::test::TempFolder_t folder;
  const auto path = folder.Path() / "data.zip";
  // Four bytes on disk mean the next one wanted is at offset 4, hence the "bytes=4-" expected
  // below.
  WriteFile(path, "0123");
  network::Factory_t factory;
  auto downloader = factory.CreateHttpFileDownloader(server.Url("/data.zip"), path.string());
  Delegate_t delegate;
  downloader->Start(delegate);
  ASSERT_TRUE(delegate.Wait());
  EXPECT_TRUE(delegate.completed) << delegate.description;
  EXPECT_EQ("bytes=4-", server.Requests().at(0).headers.at("range"));
  // Shows that the part was appended to the old bytes: "0123" followed by "456789". Writing the
  // part from the start would leave a wrong file.
  EXPECT_EQ(whole, ReadFile(path));
}

// How the downloader reports each answer to a resumed request of a file holding "old".
TEST(HttpFileDownloader, AnswersToAResumedRequest) {
  struct Case_t {
    const char* name;
    HttpReply_t reply;
    bool completed;
    const char* description;
    std::string file;
  };
  // The file holds 3 bytes, so a fitting part has to begin at offset 3. A 200 carries the whole
  // file and replaces the old bytes, and a 416 counts as finished. A part that begins at 7 would
  // leave a gap, so it is refused, and the text of an error page must not end up in the file.
  const std::vector<Case_t> cases = {
      {"server ignores the range", {200, "new whole"}, true, "", "new whole"},
      {"nothing left to fetch", {416, ""}, true, "", "old"},
      {"zero-size part", {206, "", {{"Content-Range", "bytes 3-2/0"}}}, false, network::kZeroFileSizeText, "old"},
      {"server error", {500, "oops"}, false, network::kUnexpectedStatusText, "old"},
      {"not found", {404, "gone"}, false, network::kUnexpectedStatusText, "old"},
      {"part beyond the file", {206, "xyz", {{"Content-Range", "bytes 7-9/10"}}}, false, network::kUnexpectedStatusText, "old"},
  };
  for (const Case_t& c : cases) {
    SCOPED_TRACE(c.name);
    HttpServer_t server([&](const HttpRequest_t&) { return c.reply; });
    tlx::test::TempFolder_t folder;
    const auto path = folder.Path() / "data.zip";
    WriteFile(path, "old");
    network::Factory_t factory;
    auto downloader = factory.CreateHttpFileDownloader(server.Url("/d"), path.string());
    Delegate_t delegate;
    downloader->Start(delegate);
    ASSERT_TRUE(delegate.Wait());
    EXPECT_EQ(1, delegate.calls);
    EXPECT_EQ(c.completed, delegate.completed);
    // The expected error and description are compared just for failures, since a completion sets
    // neither.
    if (!c.completed) {
      EXPECT_EQ(network::HttpFileDownloaderDelegateIntf_t::Failed, delegate.error);
      EXPECT_EQ(c.description, delegate.description);
    }
    EXPECT_EQ(c.file, ReadFile(path));
  }
}

// A download never makes the file larger than the download limit, whatever the answer
// announces or keeps sending; an announced size beyond the limit writes nothing.
TEST(HttpFileDownloader, FileNeverGrowsBeyondTheLimit) {
  const unsigned long long limit = 1 << 20;
  struct Case_t {
    const char* name;
    std::string existing;  // the partial file before the download; none when empty
    HttpReply_t reply;
    bool completed;
    size_t fileSize;  // after a failure, the most the file may hold
  };
  // Nothing in this reply's setup announces an excessive size, so the limit has to be applied
  // while the bytes arrive. The next reply is the reverse: five bytes of body under a header that
  // claims 1048577.
  HttpReply_t endless{200, "begin"};
  endless.fillerBytes = 64ull << 20;
  HttpReply_t announced{200, "small", {{"Content-Length", std::to_string(limit + 1)}}};
  const std::vector<Case_t> cases = {
      {"whole file of the limit", "", {200, std::string(limit, 'a')}, true, limit},
      {"body without end", "", endless, false, limit},
      {"announced beyond the limit", "", announced, false, 0},
      {"resumed part beyond the limit", std::string(limit - 2, 'a'),
       {206, "bcd", {{"Content-Range", "bytes " + std::to_string(limit - 2) + "-" + std::to_string(limit) + "/*"}}},
       false, limit - 2},
  };
  // The first limit is just 1024 bytes. The case that completes with 1 MiB therefore shows that
  // downloads are measured against the second limit.
  network::Factory_t factory(network::TlsOptions_t{}, network::TransferLimits_t{1 << 10, limit});
  for (const Case_t& c : cases) {
    SCOPED_TRACE(c.name);
    HttpServer_t server([&](const HttpRequest_t&) { return c.reply; });
    tlx::test::TempFolder_t folder;
    const auto path = folder.Path() / "d";
    if (!c.existing.empty()) WriteFile(path, c.existing);
    auto downloader = factory.CreateHttpFileDownloader(server.Url("/d"), path.string());
    Delegate_t delegate;
    downloader->Start(delegate);
    ASSERT_TRUE(delegate.Wait(std::chrono::seconds(60)));
    EXPECT_EQ(c.completed, delegate.completed) << delegate.description;
    if (c.completed) {
      EXPECT_EQ(c.fileSize, std::filesystem::file_size(path));
    } else {
      // After a failure the size is an upper bound, because an endless body may be stopped at any
      // point up to the limit. file_size throws if the path is missing, so the file must exist
      // even when nothing was written to it.
      EXPECT_EQ(network::kTooLargeText, delegate.description);
      EXPECT_LE(std::filesystem::file_size(path), c.fileSize);
    }
  }
}

TEST(HttpFileDownloader, AnnouncedSizeBeyondTheFreeSpaceWritesNothing) {
  HttpServer_t server([](const HttpRequest_t&) {
    return HttpReply_t{200, "first bytes", {{"Content-Length", std::to_string(1ull << 60)}}};
  });
  tlx::test::TempFolder_t folder;
  const auto path = folder.Path() / "d";
  // The download limit is raised to the largest value so that the announced 2^60 bytes pass it.
  // The refusal then has to come from the check of free space, as the expected text confirms.
  network::Factory_t factory(network::TlsOptions_t{}, network::TransferLimits_t{1 << 10, ~0ull});
  auto downloader = factory.CreateHttpFileDownloader(server.Url("/d"), path.string());
  Delegate_t delegate;
  downloader->Start(delegate);
  ASSERT_TRUE(delegate.Wait());
  EXPECT_FALSE(delegate.completed);
  EXPECT_EQ(network::kNoSpaceText, delegate.description);
  EXPECT_EQ(0u, std::filesystem::file_size(path));
}

// A new file is the user's alone; a link planted at the path is never written through.
TEST(HttpFileDownloader, FilesAreCreatedPrivateAndNeverThroughALink) {
  HttpServer_t server([](const HttpRequest_t&) { return HttpReply_t{200, "archive bytes"}; });
  tlx::test::TempFolder_t folder;
  network::Factory_t factory;
  const auto fresh = folder.Path() / "fresh";
  auto downloader = factory.CreateHttpFileDownloader(server.Url("/d"), fresh.string());
  Delegate_t delegate;
  downloader->Start(delegate);
  ASSERT_TRUE(delegate.Wait());
  ASSERT_TRUE(delegate.completed) << delegate.description;
  struct stat info {};
  ASSERT_EQ(0, ::stat(fresh.c_str(), &info));
  // The mask keeps the set-id and sticky bits besides the permissions, so the mode must be exactly
  // read and write for the owner.
  EXPECT_EQ(0600u, info.st_mode & 07777);

  const auto victim = folder.Path() / "victim";
  WriteFile(victim, "precious");
  // One link leads to an existing file and the other to nothing. The first could let a download
  // overwrite the target, the second could let it create one, and both must be reported as
  // failures.
  for (const char* target : {"victim", "missing"}) {
    SCOPED_TRACE(target);
    const auto link = folder.Path() / (std::string("link-to-") + target);
    std::filesystem::create_symlink(folder.Path() / target, link);
    auto linked = factory.CreateHttpFileDownloader(server.Url("/d"), link.string());
    Delegate_t refused;
    linked->Start(refused);
    ASSERT_TRUE(refused.Wait());
    EXPECT_FALSE(refused.completed);
    EXPECT_EQ(network::HttpFileDownloaderDelegateIntf_t::Failed, refused.error);
  }
  EXPECT_EQ("precious", ReadFile(victim));
  EXPECT_FALSE(std::filesystem::exists(folder.Path() / "missing"));
}

TEST(HttpFileDownloader, ConnectionFailureIsReportedWithTheSystemText) {
  tlx::test::TempFolder_t folder;
  network::Factory_t factory;
  auto downloader = factory.CreateHttpFileDownloader(
      "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/d", (folder.Path() / "d").string());
  Delegate_t delegate;
  downloader->Start(delegate);
  ASSERT_TRUE(delegate.Wait());
  EXPECT_FALSE(delegate.completed);
  EXPECT_EQ(network::HttpFileDownloaderDelegateIntf_t::Failed, delegate.error);
  // The text comes from the system and may differ between machines, so the test asks just that
  // there is one.
  EXPECT_FALSE(delegate.description.empty());
}

TEST(HttpFileDownloader, CancelStopsTheTransferItself) {
  // The server sends its headers, then holds the body back for a minute.
  HttpServer_t server([](const HttpRequest_t&) { return HttpReply_t{200, "late body", {}, 60000}; });
  tlx::test::TempFolder_t folder;
  network::Factory_t factory;
  auto downloader = factory.CreateHttpFileDownloader(server.Url("/d"), (folder.Path() / "d").string());
  Delegate_t delegate;
  downloader->Start(delegate);
  // Makes sure the request has reached the server, so that Cancel meets a transfer in progress and
  // not one that has yet to start.
  WaitForRequest(server);
  downloader->Cancel();
  // The report comes long before the held body would have.
  ASSERT_TRUE(delegate.Wait(std::chrono::seconds(20)));
  EXPECT_EQ(network::HttpFileDownloaderDelegateIntf_t::Cancelled, delegate.error);
  EXPECT_EQ(network::kDownloadCanceledText, delegate.description);
}

TEST(HttpFileDownloader, DestroyedDownloaderReportsNothing) {
  HttpServer_t server([](const HttpRequest_t&) { return HttpReply_t{200, "late body", {}, 60000}; });
  tlx::test::TempFolder_t folder;
  network::Factory_t factory;
  // Declared outside the block so that it outlives the downloader; a late report would then be
  // counted here instead of reaching a dead object.
  Delegate_t delegate;
  {
    auto downloader = factory.CreateHttpFileDownloader(server.Url("/d"), (folder.Path() / "d").string());
    downloader->Start(delegate);
    WaitForRequest(server);
  }
  // Running the loop for a second gives a stray report the chance to arrive. A false result is the
  // success, as it means that none did.
  EXPECT_FALSE(delegate.Wait(std::chrono::seconds(1)));
  EXPECT_EQ(0, delegate.calls);
}

// An HTTPS server with a self-signed certificate for 127.0.0.1, run by python3's standard
// library in a child process.
class TlsServer_t {
 public:
  // "/to-other" answers with a redirect to `other`, "/to-self" with one to "/".
  explicit TlsServer_t(const std::filesystem::path& folder, const std::string& other = "http://127.0.0.1:1/") {
    // Creates the key and certificate, starts the server and waits for its port. If a step fails,
    // the object is still built but stays not ready, so a test must check Ready() before using the
    // address. The certificate names the IP address as a subject alternative name, since clients
    // connect by address and not by host name.
    mCert = (folder / "cert.pem").string();
    const std::string key = (folder / "key.pem").string();
    const int made = tlx::test::Spawn({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key,
                                       "-out", mCert, "-days", "2", "-subj", "/CN=127.0.0.1", "-addext",
                                       "subjectAltName=IP:127.0.0.1"});
    if (made != 0) return;
    mPort = ClosedPort();
    const std::string script = (folder / "serve.py").string();
    WriteFile(script,
              "import http.server, ssl, sys\n"
              "class H(http.server.BaseHTTPRequestHandler):\n"
              "    def do_GET(self):\n"
              "        if self.path in ('/to-other', '/to-self'):\n"
              "            self.send_response(302)\n"
              "            self.send_header('Location', sys.argv[4] if self.path == '/to-other' else '/')\n"
              "            self.send_header('Content-Length', '0')\n"
              "            self.end_headers()\n"
              "            return\n"
              "        self.send_response(200)\n"
              "        self.send_header('Content-Length', '6')\n"
              "        self.end_headers()\n"
              "        self.wfile.write(b'secure')\n"
              "    def log_message(self, *a):\n"
              "        pass\n"
              "s = http.server.HTTPServer(('127.0.0.1', int(sys.argv[1])), H)\n"
              "c = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)\n"
              "c.load_cert_chain(sys.argv[2], sys.argv[3])\n"
              "s.socket = c.wrap_socket(s.socket, server_side=True)\n"
              "s.serve_forever()\n");
    // Python sees the script as sys.argv[0], so the port is 1, the certificate 2, the key 3 and
    // the redirect target 4. The script reads them by these numbers, so the order here must match.
    std::vector<std::string> args = {"/usr/bin/python3", script, std::to_string(mPort), mCert, key, other};
    // posix_spawn takes an array of char pointers ended by a null. They point into the strings of
    // args, which must stay unchanged until the call is done.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // A nonzero result is the error itself. The pid is then set to 0 so that the loop below and
    // the destructor both know there is no child.
    if (posix_spawn(&mPid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) mPid = 0;
    // Ready once it accepts a connection.
    for (int i = 0; i < 200 && mPid; ++i) {
      // Each try uses a new socket, as one whose connect failed cannot be relied on for another.
      // The probe does no TLS handshake; it just learns that the port is open. With 200 tries 50
      // ms apart, the wait lasts about 10 seconds at most.
      const int fd = socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in address{};
      address.sin_family = AF_INET;
      address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      address.sin_port = htons(static_cast<uint16_t>(mPort));
      const bool up = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
      close(fd);
      if (up) {
        mReady = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  ~TlsServer_t() {
    // The guard matters because kill with pid 0 would signal the test's whole process group.
    if (mPid > 0) {
      kill(mPid, SIGTERM);
      // Reaps the child so that no zombie is left. In the tests the server is declared after the
      // folder, so the child is gone before the folder holding its script and key is.
      waitpid(mPid, nullptr, 0);
    }
  }
  bool Ready() const { return mReady; }
  std::string Url(const std::string& target = "/") const {
    return "https://127.0.0.1:" + std::to_string(mPort) + target;
  }
  // Gives the path of the PEM file, not its contents.
  const std::string& Certificate() const { return mCert; }

 private:
  std::string mCert;
  int mPort = 0;
  pid_t mPid = 0;
  bool mReady = false;
};

TEST(HttpTls, SelfSignedCertificateIsRefusedUnlessTrusted) {
  tlx::test::TempFolder_t folder;
  TlsServer_t server(folder.Path());
  ASSERT_TRUE(server.Ready());

  // This factory was not told about the certificate, so the same address must fail for a request
  // and for a download. The later success with the certificate shows that the refusal was about
  // trust and not about a broken server.
  network::Factory_t plain;
  auto refused = plain.CreateHttpRequest(server.Url(), network::HttpMethod_t::Get, "")->SendSynchronously(10);
  ASSERT_TRUE(refused);
  EXPECT_EQ(0u, refused->StatusCode());
  EXPECT_EQ("", refused->Data());

  Delegate_t refusedDownload;
  auto downloader = plain.CreateHttpFileDownloader(server.Url(), (folder.Path() / "d").string());
  downloader->Start(refusedDownload);
  ASSERT_TRUE(refusedDownload.Wait());
  EXPECT_EQ(network::HttpFileDownloaderDelegateIntf_t::Failed, refusedDownload.error);

  network::Factory_t trusting(network::TlsOptions_t{server.Certificate()});
  auto accepted = trusting.CreateHttpRequest(server.Url(), network::HttpMethod_t::Get, "")->SendSynchronously(10);
  ASSERT_TRUE(accepted);
  EXPECT_EQ(200u, accepted->StatusCode());
  EXPECT_EQ("secure", accepted->Data());
}

// A request made over TLS is never sent on in clear text: a redirect from https to http
// is refused before the plain server hears anything, while https to https and http to
// https are followed.
TEST(HttpTls, RedirectsNeverLeaveTls) {
  // Must exist before the TLS server, whose constructor needs this address as its redirect target.
  HttpServer_t plain([](const HttpRequest_t& request) {
    return HttpReply_t{200, "clear text " + request.target};
  });
  tlx::test::TempFolder_t folder;
  TlsServer_t server(folder.Path(), plain.Url("/leaked"));
  ASSERT_TRUE(server.Ready());
  // Covers the opposite direction: a plain http server that sends the client on to the TLS one.
  HttpServer_t upgrading([&](const HttpRequest_t&) { return HttpReply_t{302, "", {{"Location", server.Url()}}}; });
  network::Factory_t factory(network::TlsOptions_t{server.Certificate()});

  struct Case_t {
    const char* name;
    std::string address;
    unsigned status;
    const char* body;
  };
  const std::vector<Case_t> cases = {
      {"https to http", server.Url("/to-other"), 0, ""},
      {"https to https", server.Url("/to-self"), 200, "secure"},
      {"http to https", upgrading.Url("/"), 200, "secure"},
  };
  for (const Case_t& c : cases) {
    SCOPED_TRACE(c.name);
    auto response = factory.CreateHttpRequest(c.address, network::HttpMethod_t::Get, "")->SendSynchronously(10);
    ASSERT_TRUE(response);
    EXPECT_EQ(c.status, response->StatusCode());
    EXPECT_EQ(c.body, response->Data());
  }

  Delegate_t delegate;
  const auto path = folder.Path() / "d";
  // Downloads must keep to the same redirect rule as requests, so the refused case is repeated
  // with a downloader.
  auto downloader = factory.CreateHttpFileDownloader(server.Url("/to-other"), path.string());
  downloader->Start(delegate);
  ASSERT_TRUE(delegate.Wait());
  EXPECT_FALSE(delegate.completed);
  EXPECT_EQ(network::HttpFileDownloaderDelegateIntf_t::Failed, delegate.error);
  EXPECT_EQ("", ReadFile(path));
  // Checked last, so that it covers the request and the download together. Status 0 alone would
  // not show whether the plain server had been contacted.
  EXPECT_EQ(0u, plain.RequestCount());
}

}  // namespace network_httptest
