/*
 * Checks which server address a session derives from host and port, and what DownloadBinaryFile
 * leaves on disk, in the log and as an exception. The downloads run against a local server and
 * into a temporary folder, with stderr captured around each call because the log line is written
 * there. A failed download has to show in all three places: an HttpCommError_t, one log line, and
 * a folder left as it was.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "BASE_Utf.h"
#include "NET_HttpExceptions.h"
#include "NET_ServerSession.h"
#include "TLX_HttpServer.h"
#include "TLX_TestFolder.h"

namespace net_serversessiontest {

using tlx::test::HttpReply_t;
using tlx::test::HttpRequest_t;
using tlx::test::HttpServer_t;

// The leading bytes mark these as JPEG and PNG; what follows is plain text, so neither is a
// picture that could be decoded.
const std::string kJpeg("\xFF\xD8\xFF\xE0 jpeg picture bytes", 22);
const std::string kPng("\x89PNG\r\n\x1A\n png picture bytes", 26);

TEST(NetServerSession, ConnectionsNameTheirServer) {
  EXPECT_EQ(net::ServerSession_t().Connection().ServerUrl(), L"");
  // Port 80 is not carried over into the https address, whereas 8443 below is written out.
  EXPECT_EQ(net::ServerSession_t(L"App", L"1.0", L"img.example.com", 80).Connection().ServerUrl(),
            L"https://img.example.com");  // never plain http to another machine
  EXPECT_EQ(net::ServerSession_t(L"App", L"1.0", L"img.example.com", 8443).Connection().ServerUrl(),
            L"https://img.example.com:8443");
  EXPECT_EQ(net::ServerSession_t(L"App", L"1.0", L"127.0.0.1", 8080).Connection().ServerUrl(),
            L"http://127.0.0.1:8080");
  EXPECT_EQ(net::ServerSession_t(L"App", L"1.0", L"h", 0).Connection().UserAgent(), L"App/1.0");
  EXPECT_TRUE(net::IsLoopbackHost(L"LocalHost"));
  // Any address in 127.x.x.x counts, not just 127.0.0.1.
  EXPECT_TRUE(net::IsLoopbackHost(L"127.1.2.3"));
  EXPECT_TRUE(net::IsLoopbackHost(L"::1"));
  // Beginning like a loopback address is not enough: this is an ordinary host name that may belong
  // to another machine.
  EXPECT_FALSE(net::IsLoopbackHost(L"127.0.0.1.example.com"));
  EXPECT_FALSE(net::IsLoopbackHost(L"128.0.0.1"));
}

TEST(NetServerSession, DownloadKeepsOnlyPicturesOfA200) {
  struct Case_t {
    const char* name;
    HttpReply_t reply;
    bool kept;
  };
  // The "png" reply has no Content-Type and is kept, so the header is not required; the 404
  // carries proper picture bytes and is refused for its status alone.
  const Case_t cases[] = {
      {"jpeg", HttpReply_t(200, kJpeg, {{"Content-Type", "image/jpeg"}}), true},
      {"png", HttpReply_t(200, kPng), true},
      {"404 with a picture", HttpReply_t(404, kJpeg), false},
      {"html page", HttpReply_t(200, "<html>not found</html>", {{"Content-Type", "text/html"}}), false},
      {"empty", HttpReply_t(200, ""), false},
  };
  for (const Case_t& c : cases) {
    SCOPED_TRACE(c.name);
    // A new server and folder for each case, so the request count and the directory listing below
    // speak of this case alone.
    HttpServer_t server([&](const HttpRequest_t&) { return c.reply; });
    tlx::test::TempFolder_t folder;
    const std::wstring target = folder.PathOf("thumb.jpg");
    net::ServerSession_t session(L"Clipwright", L"2.1", L"127.0.0.1", server.Port());
    // Has to be matched by GetCapturedStderr before the next capture, as GoogleTest allows one at
    // a time.
    testing::internal::CaptureStderr();
    if (c.kept) {
      session.DownloadBinaryFile(L"/vi/abc/default.jpg", target);
    } else {
      EXPECT_THROW(session.DownloadBinaryFile(L"/vi/abc/default.jpg", target),
                   net::HttpCommError_t);
    }
    const std::string log = testing::internal::GetCapturedStderr();
    // Holds for the refused replies too: a bad answer is not asked for again.
    ASSERT_EQ(server.RequestCount(), 1u);
    EXPECT_EQ(server.Requests()[0].target, "/vi/abc/default.jpg");
    EXPECT_EQ(server.Requests()[0].headers["user-agent"], "Clipwright/2.1");
    EXPECT_EQ(std::filesystem::exists(folder.Path() / "thumb.jpg"), c.kept);
    if (c.kept) {
      EXPECT_EQ(folder.ReadTextFile("thumb.jpg"), c.reply.body);
      EXPECT_EQ(log, "");
    } else {
      EXPECT_EQ(log, "Log: Error downloading file: http://127.0.0.1:" + std::to_string(server.Port()) +
                         "/vi/abc/default.jpg\n");
    }
    // Nothing else is left in the folder: no temporary file either.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), c.kept ? 1 : 0);
  }
}

TEST(NetServerSession, AFailedDownloadLeavesAnEarlierFileAsItWas) {
  // The target exists beforehand, so this shows that a failure neither empties nor removes it.
  HttpServer_t server([](const HttpRequest_t&) { return HttpReply_t(500, "oops"); });
  tlx::test::TempFolder_t folder;
  const std::wstring target = folder.PathOf("thumb.jpg");
  folder.MakeTextFile("thumb.jpg", "earlier");
  net::ServerSession_t session(L"App", L"1", L"localhost", server.Port());
  testing::internal::CaptureStderr();
  EXPECT_THROW(session.DownloadBinaryFile(L"/x.jpg", target), net::HttpCommError_t);
  // Called to end the capture; the text is not looked at here.
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(folder.ReadTextFile("thumb.jpg"), "earlier");
}

TEST(NetServerSession, NoServerNoDownload) {
  tlx::test::TempFolder_t folder;
  net::ServerSession_t session;
  testing::internal::CaptureStderr();
  EXPECT_THROW(session.DownloadBinaryFile(L"/x.jpg", folder.PathOf("x")),
               net::HttpCommError_t);
  // With no server to put in front, the log names the path just as it was passed.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Log: Error downloading file: /x.jpg\n");
}

}  // namespace net_serversessiontest
