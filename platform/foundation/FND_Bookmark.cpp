/*
 * A bookmark is a binary property list with four entries, written by CreateBookmarkData and read
 * back by ResolveBookmarkData. Both stat the path, so a place must exist when it is recorded and
 * again when it is resolved. The device and inode numbers affect only the staleness flag, never
 * whether resolving succeeds.
 */
#include "FND_Bookmark.h"

#include <sys/stat.h>

#include "FND_PropertyList.h"

namespace fnd {
namespace fnd_bookmark {

constexpr const char* kUrl = "URL";
constexpr const char* kPath = "Path";
constexpr const char* kDevice = "Device";
constexpr const char* kInode = "Inode";

bool UsablePath(const std::string& path) {
  // An embedded NUL would make stat look at a shorter path than the one recorded.
  return !path.empty() && path.front() == '/' && path.find('\0') == std::string::npos;
}

const PlistValue_t* Find(const PlistDictionary_t& dictionary, const char* key) {
  auto found = dictionary.find(key);
  return found == dictionary.end() ? nullptr : &found->second;
}

}  // namespace fnd_bookmark

std::optional<BookmarkData_t> CreateBookmarkData(const std::string& url, const std::string& path, unsigned) {
  using namespace fnd_bookmark;
  if (!UsablePath(path) || url.find('\0') != std::string::npos) return std::nullopt;
  struct stat info{};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  PlistDictionary_t record;
  record[kUrl] = PlistValue_t::String(url);
  record[kPath] = PlistValue_t::String(path);
  // The numbers are stored as signed 64-bit values; resolving applies the same cast, so large
  // unsigned ones still compare equal.
  record[kDevice] = PlistValue_t::Integer(static_cast<int64_t>(info.st_dev));
  record[kInode] = PlistValue_t::Integer(static_cast<int64_t>(info.st_ino));
  const std::string bytes = SerializePropertyList(PlistValue_t::Dictionary(std::move(record)), PlistFormat_t::kBinary);
  return BookmarkData_t(bytes.begin(), bytes.end());
}

std::optional<ResolvedBookmark_t> ResolveBookmarkData(std::string_view data, unsigned) {
  using namespace fnd_bookmark;
  // The size limit is applied before any parsing.
  if (data.empty() || data.size() > kMaximumBookmarkSize) return std::nullopt;
  const std::optional<PlistValue_t> value = ParsePropertyList(data);
  const PlistDictionary_t* record = value ? value->GetDictionary() : nullptr;
  if (!record) return std::nullopt;
  const PlistValue_t* url = Find(*record, kUrl);
  const PlistValue_t* path = Find(*record, kPath);
  const PlistValue_t* device = Find(*record, kDevice);
  const PlistValue_t* inode = Find(*record, kInode);
  // An entry that is absent or of another type refuses the whole record.
  if (!url || !url->GetString() || !path || !path->GetString() || !device || !device->GetInteger() || !inode ||
      !inode->GetInteger())
    return std::nullopt;
  if (!UsablePath(*path->GetString())) return std::nullopt;
  struct stat info{};
  if (::stat(path->GetString()->c_str(), &info) != 0) return std::nullopt;
  ResolvedBookmark_t resolved;
  resolved.url = *url->GetString();
  resolved.path = *path->GetString();
  // A file replaced by a rename keeps its path but gets another inode: recorded 100, now 205,
  // gives a stale result that still carries the URL and path.
  resolved.isStale = static_cast<int64_t>(info.st_dev) != *device->GetInteger() ||
                     static_cast<int64_t>(info.st_ino) != *inode->GetInteger();
  return resolved;
}

// No sandbox here withholds access to a place, so there is nothing to start or end.
bool StartAccessingSecurityScopedResource(const std::string&) { return true; }
void StopAccessingSecurityScopedResource(const std::string&) {}

}  // namespace fnd
