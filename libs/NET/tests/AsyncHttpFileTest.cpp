/*
 * Exercises AsyncHttpFile_t against a local HTTP server by comparing the exact sequence of reports
 * a client gets. Send opens and starts a request, and the reports reach Client_t while the current
 * run loop is being run, so a test has to run the loop before it can expect an answer. Tests that
 * look for unwanted late reports run the loop again after the end and compare the list a second
 * time. Most tests hold a second reference to the request in `keep`, so it outlives whatever the
 * client does with its own.
 */
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "FND_RunLoop.h"
#include "NET_AsyncHttpFile.h"
#include "NET_HttpExceptions.h"
#include "NET_ServerSession.h"
#include "TLX_HttpServer.h"

namespace net_asynchttpfiletest {

using tlx::test::HttpReply_t;
using tlx::test::HttpRequest_t;
using tlx::test::HttpServer_t;

// Records every report in order: "response 200", "data", "complete 1", "failed", ...
class Client_t : public net::AsyncHttpClientIntf_t {
 public:
  void ResponseAvailable(net::HttpStatus_t const& status, glo::Optional_t<unsigned long long> const& length) override {
    events.push_back("response " + std::to_string(status.code));
    if (length.IsKnown()) contentLength = static_cast<long long>(length.Value());
    // Send stores the request in `file` before starting it, so the headers can be fetched from
    // inside this report.
    if (file) headers = file->ResponseHeaders();
  }
  void DataAvailable(unsigned char const* bytes, long count) override {
    // Consecutive chunks are noted as one "data", so the expected lists do not depend on how the
    // transfer cuts the body. The bytes themselves are all appended.
    if (events.empty() || events.back() != "data") events.push_back("data");
    body.append(reinterpret_cast<char const*>(bytes), static_cast<size_t>(count));
    // Gives up the client's reference while the request is still in the middle of reporting to it.
    if (dropInData) file = nullptr;
  }
  void DownloadComplete(bool ok) override { End(std::string("complete ") + (ok ? "1" : "0")); }
  void AuthenticationFailed() override { End("authentication"); }
  void ConnectionFailed() override { End("failed"); }
  void ConnectionTimedOut() override { End("timed out"); }
  void RequestCancelled() override { End("cancelled"); }

  // Shared by all the closing reports. A second one would be appended as well, so a comparison of
  // the whole list also shows that the request ended just once. `ended` is not reset, hence one
  // client per request.
  void End(std::string const& event) {
    events.push_back(event);
    ended = true;
  }
  // Runs the loop until the request has ended, or for at most `limit`.
  bool Wait(std::chrono::milliseconds limit = std::chrono::milliseconds(10000)) {
    return fnd::RunLoop_t::Current().RunUntil([this] { return ended; }, fnd::RunLoopClock_t::now() + limit);
  }

  glo::SmartPtr_t<net::AsyncHttpFile_t> file;
  std::vector<std::string> events;
  std::string body;
  // Stays -1 when the response reports no known length.
  long long contentLength = -1;
  net::AsyncHttpFile_t::HeaderMap_t headers;
  bool ended = false;
  bool dropInData = false;
};

// Keeps the order the request needs: the address is opened first, then the headers are set, then
// it is sent. The request is stored in the client and also returned; a caller that ignores the
// result leaves the client as the holder.
glo::SmartPtr_t<net::AsyncHttpFile_t> Send(Client_t& client, net::HttpConnection_t const& connection,
                                          std::wstring const& address, unsigned timeoutMs = 3000,
                                          net::AsyncHttpFile_t::HeaderMap_t const& headers = {}) {
  client.file = new net::AsyncHttpFile_t(connection, client, timeoutMs, 12000);
  client.file->OpenURL(address, net::HttpCommand_t::Get);
  client.file->RequestHeaders(headers);
  client.file->SendRequest();
  return client.file;
}

// Widens char by char without decoding, which is right for ASCII text such as the server's
// addresses.
std::wstring Wide(std::string const& text) { return std::wstring(text.begin(), text.end()); }

TEST(NetAsyncHttpFile, A200BringsStatusHeadersBodyAndSuccess) {
  HttpServer_t server([](const HttpRequest_t&) {
    // The body is plain text although the header says gzip, and it is expected back unchanged: the
    // bytes are handed on without unpacking. The second header checks that names come back in
    // upper case and that blanks around a value are dropped.
    return HttpReply_t(200, "hello body", {{"Content-Encoding", "gzip"}, {"x-Mixed-Case", " v "}});
  });
  net::ServerSession_t session;
  Client_t client;
  auto keep = Send(client, session.Connection(), Wide(server.Url("/geo?a=1")), 3000,
                   {{L"appid", L"Mac Clipwright"}, {L"protocol", L"proto"}, {L"accept-encoding", L"gzip"}});
  ASSERT_TRUE(client.Wait());
  EXPECT_EQ(client.events, (std::vector<std::string>{"response 200", "data", "complete 1"}));
  EXPECT_EQ(client.body, "hello body");
  EXPECT_EQ(client.contentLength, 10);
  EXPECT_EQ(client.headers[L"CONTENT-ENCODING"], L"gzip");
  EXPECT_EQ(client.headers[L"X-MIXED-CASE"], L"v");
  EXPECT_EQ(keep->ResponseHeaders(), client.headers);
  ASSERT_EQ(server.RequestCount(), 1u);
  auto request = server.Requests()[0];
  EXPECT_EQ(request.target, "/geo?a=1");
  EXPECT_EQ(request.headers["appid"], "Mac Clipwright");
  EXPECT_EQ(request.headers["protocol"], "proto");
  EXPECT_EQ(request.headers["accept-encoding"], "gzip");
}

// An error status is still a finished exchange: the client hears "response 404" and then "complete
// 0", not "failed", and the error page is withheld.
TEST(NetAsyncHttpFile, OtherStatusesGiveNoBodyAndNoSuccess) {
  for (int status : {404, 500}) {
    HttpServer_t server([status](const HttpRequest_t&) { return HttpReply_t(status, "error page"); });
    Client_t client;
    auto keep = Send(client, net::HttpConnection_t(), Wide(server.Url("/x")));
    ASSERT_TRUE(client.Wait());
    EXPECT_EQ(client.events, (std::vector<std::string>{"response " + std::to_string(status), "complete 0"}));
    EXPECT_EQ(client.body, "");
  }
}

TEST(NetAsyncHttpFile, AddressesRelativeToTheServerAndEscaped) {
  HttpServer_t server([](const HttpRequest_t&) { return HttpReply_t(200, "ok"); });
  net::HttpConnection_t connection(L"App", L"3", L"127.0.0.1", server.Port());
  Client_t client;
  // The blanks become %20 and U+00E4 becomes its two UTF-8 bytes, %C3%A4, while "/", "?" and "="
  // keep their meaning. Host and port come from the connection.
  auto keep = Send(client, connection, L"/a b/\u00e4?q=x y");
  ASSERT_TRUE(client.Wait());
  ASSERT_EQ(server.RequestCount(), 1u);
  EXPECT_EQ(server.Requests()[0].target, "/a%20b/%C3%A4?q=x%20y");
  EXPECT_EQ(server.Requests()[0].headers["user-agent"], "App/3");

  Client_t other;
  net::AsyncHttpFile_t file(net::HttpConnection_t(), other, 0, 0);
  // This connection names no server, so there is nothing to complete a relative address with.
  EXPECT_THROW(file.OpenURL(L"/relative/without/server", net::HttpCommand_t::Get), net::InvalidFileUrl_t);
  EXPECT_THROW(file.OpenURL(L"ftp://host/file", net::HttpCommand_t::Get), net::InvalidFileUrl_t);
  EXPECT_THROW(file.SendRequest(), net::InvalidFileUrl_t);  // nothing opened
}

TEST(NetAsyncHttpFile, AnAnswerHeldPastTheTimeOutTimesOut) {
  // The answer is held for 1500 ms while the request allows 300 ms, so the time-out comes first
  // with a wide margin.
  HttpServer_t server([](const HttpRequest_t&) { return HttpReply_t(200, "late", {}, 1500); });
  Client_t client;
  auto keep = Send(client, net::HttpConnection_t(), Wide(server.Url("/slow")), 300);
  ASSERT_TRUE(client.Wait());
  EXPECT_EQ(client.events, (std::vector<std::string>{"timed out"}));
  // Nothing more arrives once the body would have come.
  fnd::RunLoop_t::Current().RunUntil(fnd::RunLoopClock_t::now() + std::chrono::milliseconds(1600));
  EXPECT_EQ(client.events, (std::vector<std::string>{"timed out"}));
}

TEST(NetAsyncHttpFile, NoServerFailsAfterRetrying) {
  // A port that nobody listens on: bound, then closed.
  int port = 0;
  {
    HttpServer_t gone([](const HttpRequest_t&) { return HttpReply_t(); });
    port = gone.Port();
  }
  Client_t client;
  auto keep = Send(client, net::HttpConnection_t(), L"http://127.0.0.1:" + std::to_wstring(port) + L"/x");
  ASSERT_TRUE(client.Wait());
  // However many attempts are made, the client hears of a single failure.
  EXPECT_EQ(client.events, (std::vector<std::string>{"failed"}));
}

TEST(NetAsyncHttpFile, CancellingReportsOnceAndStopsTheTransfer) {
  HttpServer_t server([](const HttpRequest_t&) { return HttpReply_t(200, "late", {}, 500); });
  Client_t client;
  auto keep = Send(client, net::HttpConnection_t(), Wide(server.Url("/slow")));
  // Waits until the server has seen a connection, so that the cancelling hits a transfer under way
  // and not one that has yet to start.
  fnd::RunLoop_t::Current().RunUntil([&] { return server.Connections() > 0; },
                                     fnd::RunLoopClock_t::now() + std::chrono::seconds(5));
  keep->CancelRequest();
  // Compared without running the loop in between: the report is made during CancelRequest itself.
  EXPECT_EQ(client.events, (std::vector<std::string>{"cancelled"}));
  // 700 ms is longer than the 500 ms the answer is held, so a transfer that went on would show up
  // in the list.
  fnd::RunLoop_t::Current().RunUntil(fnd::RunLoopClock_t::now() + std::chrono::milliseconds(700));
  EXPECT_EQ(client.events, (std::vector<std::string>{"cancelled"}));
}

TEST(NetAsyncHttpFile, ARequestNobodyHoldsAnyMoreReportsNothingFurther) {
  HttpServer_t server([](const HttpRequest_t&) { return HttpReply_t(200, "some bytes"); });
  Client_t client;
  client.dropInData = true;
  // The returned reference is dropped at the end of this statement, which leaves client.file as
  // the test's sole hold on the request. The first data report then releases that one too.
  Send(client, net::HttpConnection_t(), Wide(server.Url("/x")));
  // Wait would run to its limit here, since no closing report is expected and `ended` stays false.
  // The emptied pointer is the sign to go on.
  fnd::RunLoop_t::Current().RunUntil([&] { return !client.file; }, fnd::RunLoopClock_t::now() + std::chrono::seconds(5));
  fnd::RunLoop_t::Current().RunUntil(fnd::RunLoopClock_t::now() + std::chrono::milliseconds(200));
  EXPECT_EQ(client.events, (std::vector<std::string>{"response 200", "data"}));
}

TEST(NetAsyncHttpFile, ManyRequestsRunAtOnce) {
  HttpServer_t server([](const HttpRequest_t& request) { return HttpReply_t(200, request.target); });
  // Held by pointer so that each client keeps its address when the vector grows; requests already
  // started report to it.
  std::vector<std::unique_ptr<Client_t>> clients;
  for (int i = 0; i < 12; ++i) {
    clients.push_back(std::make_unique<Client_t>());
    Send(*clients.back(), net::HttpConnection_t(), Wide(server.Url("/n" + std::to_string(i))));
  }
  // All twelve are started before the loop is run for any of them. The server echoes the target,
  // so a body of "/n7" at client 7 shows that answers do not get mixed up between clients.
  for (int i = 0; i < 12; ++i) {
    ASSERT_TRUE(clients[i]->Wait()) << i;
    EXPECT_EQ(clients[i]->body, "/n" + std::to_string(i));
    EXPECT_EQ(clients[i]->events.back(), "complete 1");
  }
}

}  // namespace net_asynchttpfiletest

namespace net_asynchttpfiletest {

// A binary body goes out whole with its type and length; basic credentials are refused
// for any address that is not https, before anything is sent.
TEST(NetAsyncHttpFile, BinaryBodyAndCredentialsOnlyOverHttps) {
  HttpServer_t server([](const HttpRequest_t&) { return HttpReply_t(200, "ok"); });
  net::ServerSession_t session;
  Client_t client;
  client.file = new net::AsyncHttpFile_t(session.Connection(), client, 3000, 12000);
  // Without an address there is no scheme to judge, so credentials are refused here just as they
  // are for the http address below.
  EXPECT_THROW(client.file->AddAuthentication(L"u", L"p"), net::InvalidFileUrl_t);  // nothing opened
  client.file->OpenURL(Wide(server.Url("/post")), net::HttpCommand_t::Post);
  EXPECT_THROW(client.file->AddAuthentication(L"u", L"p"), net::InvalidFileUrl_t);
  // Zero bytes in the middle and at the end: handled as a C string, the body would stop after its
  // first byte instead of having length 5.
  const unsigned char body[] = {0x12, 0x00, 0x41, 0xff, 0x00};
  client.file->RequestBody(L"application/x-www-form-urlencoded", body, static_cast<int>(sizeof body));
  client.file->SendRequest();
  ASSERT_TRUE(client.Wait());
  ASSERT_EQ(server.RequestCount(), 1u);
  const HttpRequest_t request = server.Requests()[0];
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.body, std::string(reinterpret_cast<char const*>(body), sizeof body));
  EXPECT_EQ(request.headers.at("content-type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(request.headers.at("content-length"), "5");
  // The refused credentials left no trace in the request, which could still be sent.
  EXPECT_EQ(request.headers.count("authorization"), 0u);
}

}  // namespace net_asynchttpfiletest
