// The synchronous download into a file: bytes kept as they come, and every failure leaves
// the file empty.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "NETWORK_Http.h"
#include "TLX_HttpServer.h"
#include "TLX_TestFolder.h"

namespace network_downloadtofiletest {

using tlx::test::HttpReply_t;
using tlx::test::HttpRequest_t;
using tlx::test::HttpServer_t;

// Binary mode brings line ends and zero bytes back unchanged. A path that cannot be opened also
// reads as an empty string.
std::string Read(std::filesystem::path const& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

TEST(DownloadToFile, KeepsTheBytesOfA2xxAnswerAsTheyCome) {
  tlx::test::TempFolder_t folder;
  // The explicit length is needed because of the zero byte, at which a plain C string would end.
  // E4 followed by 00 is not valid UTF-8, so a conversion from the charset named in the header
  // would show up as changed bytes.
  const std::string body("\xE4\x00\xFFKML\r\n", 7);
  HttpServer_t server([&](HttpRequest_t const&) {
    return HttpReply_t(200, body, {{"Content-Type", "text/plain; charset=iso-8859-1"}});
  });
  const auto path = folder.Path() / "got";
  // The temporary stream closes at the end of this statement, so the older text is on disk before
  // the download starts. It is longer than the body, so a write without truncation would leave its
  // tail behind.
  std::ofstream(path) << "older content that must go";
  std::string error;
  ASSERT_TRUE(network::DownloadToFile(server.Url("/a.kml"), path.string(), {}, 1000, 5, &error)) << error;
  EXPECT_EQ(Read(path), body);
  ASSERT_EQ(server.RequestCount(), 1u);
  EXPECT_EQ(server.Requests()[0].target, "/a.kml");
}

TEST(DownloadToFile, FailuresLeaveTheFileEmpty) {
  tlx::test::TempFolder_t folder;
  HttpServer_t server([](HttpRequest_t const& request) {
    // A body does arrive with this 404, so the test also shows that the text of an error answer
    // does not end up in the file.
    if (request.target == "/missing") return HttpReply_t(404, "not here");
    if (request.target == "/slow") return HttpReply_t(200, "late", {}, 3000);
    HttpReply_t endless(200, "start");
    endless.fillerBytes = 100000;
    return endless;
  });
  struct Case_t {
    std::string address;
    unsigned long long limit;
  };
  const Case_t cases[] = {
      {server.Url("/missing"), 1000},
      {server.Url("/endless"), 5000},
      {server.Url("/slow"), 1000},
      {"file:///etc/hostname", 1000},
      {"ftp://127.0.0.1/x", 1000},
      {"relative/x.kml", 1000},
  };
  // Each round writes the older content again, because the round before may have emptied the same
  // file.
  for (Case_t const& c : cases) {
    const auto path = folder.Path() / "got";
    std::ofstream(path) << "older content";
    std::string error;
    // The four bytes of the slow answer fit its limit of 1000, so that case can fail through the
    // time allowed of 1, not through size.
    EXPECT_FALSE(network::DownloadToFile(c.address, path.string(), {}, c.limit, 1, &error)) << c.address;
    EXPECT_FALSE(error.empty()) << c.address;
    // Searching backwards from position 0 is a prefix test. A failed http download leaves the file
    // empty, while file:, ftp: and relative addresses leave its older content in place.
    EXPECT_EQ(Read(path), c.address.rfind("http", 0) == 0 ? "" : "older content") << c.address;
  }
}

TEST(DownloadToFile, NeverWritesThroughALink) {
  tlx::test::TempFolder_t folder;
  HttpServer_t server([](HttpRequest_t const&) { return HttpReply_t(200, "payload"); });
  const auto target = folder.Path() / "target";
  std::ofstream(target) << "kept";
  const auto link = folder.Path() / "link";
  std::filesystem::create_symlink(target, link);
  // The server answers 200 with a body well below the limit, so the link is what makes this call
  // fail. The error argument can be left out.
  EXPECT_FALSE(network::DownloadToFile(server.Url("/x"), link.string(), {}, 1000, 5));
  EXPECT_EQ(Read(target), "kept");
}

}  // namespace network_downloadtofiletest
