// A video link from outside (a GPX file's link, say), read for its video id through the URL
// splitting and the query reader: never an error but the query reader's own for a nameless
// pair; an id only for a link on the site's domains; the thumbnail address holds the id and
// is empty exactly when there is none. Nothing is downloaded.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>

#include "BASE_Utf.h"
#include "NETWORK_Exception.h"
#include "NET_Url.h"
#include "TLX_FuzzSupport.h"
#include "VID_YouTubeUtils.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<char const*>(data), size);
  std::wstring url;
  if (!base::string::TryFromUtf8(bytes, url)) {
    url.resize(size / sizeof(wchar_t));
    if (!url.empty()) std::memcpy(url.data(), data, url.size() * sizeof(wchar_t));
  }
  std::wstring id;
  try {
    id = vid::YouTubeVideoId(url);
  } catch (net::Exception_t const&) {
    return 0;
  }
  std::wstring host, folder, file, query;
  const bool cracked = net::CrackUrl(url, host, folder, file, query);
  if (!id.empty()) {
    tlx::fuzz::Check(cracked, "an id comes from a link that splits");
    if (!query.empty()) {
      const std::map<std::wstring, std::wstring> pairs = net::ParseQuery(query);
      const auto found = pairs.find(L"v");
      tlx::fuzz::Check(found != pairs.end() && found->second == id, "a query's id is its first v");
    } else {
      tlx::fuzz::Check(id == file, "a link without a query names its video by its last segment");
    }
  }
  const std::wstring thumbnail = vid::YouTubeThumbnailUrl(url);
  tlx::fuzz::Check(thumbnail.empty() == id.empty(), "a thumbnail address exactly for a link with an id");
  const std::wstring tail = L"/vi/" + id + L"/default.jpg";
  if (!id.empty()) {
    tlx::fuzz::Check(thumbnail.size() > tail.size() && thumbnail.compare(0, 7, L"http://") == 0 &&
                         thumbnail.compare(thumbnail.size() - tail.size(), tail.size(), tail) == 0,
                     "the thumbnail address holds the id");
  }
  (void)vid::YouTubeEmbedUrl(id);
  return 0;
}
