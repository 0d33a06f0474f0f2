// Bookmarks of places chosen by the user, kept across runs: the stand-in for the platform's
// security-scoped bookmarks. This system has no application sandbox that enforces them, so a
// bookmark is our own record: the URL as given, the place's absolute path, and the device
// and inode numbers the place had when the bookmark was made. Resolving answers the URL when
// something stands at the path; the bookmark is stale when that is another file (other
// numbers). Starting and ending access do nothing, since nothing here withholds it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fnd {

using BookmarkData_t = std::vector<uint8_t>;

// The options the callers name (the platform's values); the record is the same for all.
inline constexpr unsigned kBookmarkCreationWithSecurityScope = 0x800;
inline constexpr unsigned kBookmarkResolutionWithoutMounting = 0x200;
inline constexpr unsigned kBookmarkResolutionWithSecurityScope = 0x400;

// Records larger than this are refused as damaged.
inline constexpr size_t kMaximumBookmarkSize = 64 * 1024;

// The bookmark of the place at `path` (absolute, UTF-8) for `url`; nothing when nothing
// stands there.
std::optional<BookmarkData_t> CreateBookmarkData(const std::string& url, const std::string& path,
                                                 unsigned options = kBookmarkCreationWithSecurityScope);

struct ResolvedBookmark_t {
  std::string url;
  std::string path;
  bool isStale = false;
};

// Resolves a bookmark: nothing for a damaged record or when nothing stands at its path.
std::optional<ResolvedBookmark_t> ResolveBookmarkData(std::string_view data,
                                                      unsigned options = kBookmarkResolutionWithSecurityScope |
                                                                         kBookmarkResolutionWithoutMounting);

// Access to a bookmarked place: nothing to start or end here (see above); true.
bool StartAccessingSecurityScopedResource(const std::string& url);
void StopAccessingSecurityScopedResource(const std::string& url);

}  // namespace fnd
