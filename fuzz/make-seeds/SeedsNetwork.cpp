// Seeds of the HTTP transport's answer reading: the answers the transport tests' server
// sends, formatted by that server, for whole and resumed transfers and their failures, and
// an answer that would fill memory: a gzip bomb.
#include "FUZZ_Seeds.h"
#include "TLX_GzipBomb.h"
#include "TLX_HttpServer.h"

namespace tlx::fuzz {

Seeds_t NetworkDownloadSeeds() {
  using tlx::test::HttpReply_t;
  const std::vector<std::pair<std::string, HttpReply_t>> replies = {
      {"whole.http", HttpReply_t(200, "new whole")},
      {"resumed.http", HttpReply_t(206, "tial rest", {{"Content-Range", "bytes 7-15/16"}})},
      {"beyond.http", HttpReply_t(206, "xyz", {{"Content-Range", "bytes 70-72/73"}})},
      {"zero.http", HttpReply_t(206, "", {{"Content-Range", "bytes 11-10/0"}})},
      {"complete.http", HttpReply_t(416, "")},
      {"error.http", HttpReply_t(500, "oops")},
      {"latin1.http", HttpReply_t(200, "caf\xe9", {{"Content-Type", "text/plain; charset=ISO-8859-1"}})},
      {"redirect.http", HttpReply_t(302, "", {{"Location", "file:///etc/hostname"}})},
      {"gzip-bomb.http", HttpReply_t(200, tlx::test::GzipOfZeros(size_t{64} << 20), {{"Content-Encoding", "gzip"}})},
  };
  Seeds_t seeds;
  for (auto const& [name, reply] : replies) {
    seeds.emplace_back(name, BytesOf(tlx::test::HttpServer_t::Head(reply) + reply.body));
  }
  return seeds;
}

}  // namespace tlx::fuzz
