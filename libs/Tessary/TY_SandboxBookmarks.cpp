/*
 * Keeps two lists of bookmarks, for devices and for files, in one property list and turns them
 * back into accessible URLs at the start of a run. Create settles the file's place, parses it,
 * renews stale entries and resolves the rest through Resolve, which also starts the access. The
 * add methods create a bookmark and rewrite the file at once, while refreshBookmarksForDevices
 * tries the device list again later. mUrls records the URLs whose access is to be ended, and
 * mDevicePaths is what the device search sees. One recursive lock guards this state, because
 * locked methods call others that lock again.
 */
#include "TY_SandboxBookmarks.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cwctype>
#include <fstream>
#include <iterator>
#include <memory>

#include "BASE_System.h"
#include "BASE_Utf.h"
#include "FND_Bookmark.h"
#include "FND_PropertyList.h"
#include "GLO_Uri.h"
#include "WIN_FileOps.h"
#include "WIN_Folders.h"
#include "WIN_SystemInfo.h"

namespace ty_sandbox_bookmarks {

// A bookmarks file larger than this is not read (it counts as unreadable).
constexpr off_t kMaximumFileSize = 16 * 1024 * 1024;

// A URL's scheme (small letters) and its path (escapes undone).
struct Place_t {
  // HasUrl compares scheme and path only; text is what bookmarks are made from and what addFileUrl
  // records.
  std::wstring scheme;
  std::wstring path;
  std::wstring text;  // the URL as given, or the file URL of a plain path
};

std::optional<Place_t> PlaceOf(const std::wstring& url) {
  if (url.empty()) return std::nullopt;
  if (url.front() == L'/') return Place_t{L"file", url, glo::EncodeUri(L"file://" + url)};
  const size_t separator = url.find(L"://");
  if (separator == std::wstring::npos || separator == 0) return std::nullopt;
  Place_t place;
  for (wchar_t c : url.substr(0, separator)) place.scheme.push_back(static_cast<wchar_t>(std::towlower(c)));
  const size_t slash = url.find(L'/', separator + 3);
  const std::wstring escaped = slash == std::wstring::npos ? L"/" : url.substr(slash);
  // A URL text is escaped ASCII; one with other letters is taken as it stands.
  const bool plain = std::any_of(escaped.begin(), escaped.end(), [](wchar_t c) { return c > 0x7F; });
  // Undoing escapes is meant for ASCII text only: in a text that already holds other letters, a
  // percent sign counts as itself.
  place.path = plain ? escaped : glo::DecodeUri(escaped);
  if (place.path.empty() || place.path.front() != L'/') return std::nullopt;
  place.text = url;
  return place;
}

// An empty prefix matches nothing, so an unset folder does not let every path through.
// "/Media/Anna/STICK" starts with "/media/anna" here.
bool StartsWithIgnoringCase(const std::wstring& text, const std::wstring& prefix) {
  if (prefix.empty() || text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (std::towlower(text[i]) != std::towlower(prefix[i])) return false;
  }
  return true;
}

std::string DefaultMediaFolder() {
  std::string user;
  // The name is copied at once, since getpwuid returns storage that a later call may overwrite.
  // With no entry the name stays empty.
  if (const passwd* entry = ::getpwuid(::geteuid())) user = entry->pw_name;
  struct stat info{};
  const std::string run = "/run/media/" + user;
  // The test for an empty name matters because "/run/media/" itself may exist and would then be
  // taken for the user's folder.
  if (!user.empty() && ::stat(run.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return run;
  return "/media/" + user;
}

// stat follows symbolic links, so a link to a regular file counts too. A missing file and a failed
// call both give false.
bool IsRegularFile(const std::string& path) {
  struct stat info{};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// A static inside a function is built on its first use, so it is ready whichever of
// setSharedSettings and sharedBookmarks comes first.
TYSandboxBookmarks::Settings_t& SharedSettings() {
  static TYSandboxBookmarks::Settings_t settings;
  return settings;
}

}  // namespace ty_sandbox_bookmarks

using namespace ty_sandbox_bookmarks;

TYSandboxBookmarks& TYSandboxBookmarks::sharedBookmarks() {
  // Made once, under the lock of the static's initialisation, and kept for the whole
  // process, so that the access it restored lasts until the process ends.
  static TYSandboxBookmarks* shared = new TYSandboxBookmarks(SharedSettings());
  return *shared;
}

// Has no effect on a shared store that exists already, since the constructor reads the settings
// once.
void TYSandboxBookmarks::setSharedSettings(const Settings_t& settings) { SharedSettings() = settings; }

TYSandboxBookmarks::TYSandboxBookmarks(const Settings_t& settings) {
  // Set before the sandbox check, so mediaFolder() gives the configured folder outside the sandbox
  // too.
  mMediaFolder = settings.mediaFolder.value_or(std::string());
  if (!base::system::IsAppSandboxed()) return;
  Create(settings);
}

TYSandboxBookmarks::~TYSandboxBookmarks() { stopAccessingUrls(); }

void TYSandboxBookmarks::Create(const Settings_t& settings) {
  std::lock_guard<std::recursive_mutex> lock(mLock);
  if (mMediaFolder.empty()) mMediaFolder = DefaultMediaFolder();
  const std::wstring media = base::string::FromUtf8(mMediaFolder);
  // These fixed names may be searched without any bookmark: two spellings, each bare and with the
  // numbers 1 to 5, which makes 12 paths. The numbered names have a space before the digit.
  for (const wchar_t* name : {L"Talvex", L"TALVEX"}) mDevicePaths.insert(media + L"/" + name);
  for (int number = 1; number <= 5; ++number) {
    for (const wchar_t* name : {L"Talvex ", L"TALVEX "}) mDevicePaths.insert(media + L"/" + name + std::to_wstring(number));
  }

  // The file's place: "<Application Support>/Talvex/Bookmarks/<product>.plist"; a file at
  // the earlier "<Application Support>/Talvex/<product>/Bookmarks.plist" moves there, or
  // goes when there is one already.
  const std::optional<std::string> support =
      settings.appSupportFolder ? settings.appSupportFolder : win::UsersAppSupportPath(std::wstring());
  const std::wstring product = settings.productName.value_or(base::system::AppMetaData().ProductName());
  // Without a support folder or product name mBookmarkFile stays empty. Reading and writing are
  // then skipped, and the lists live in memory only.
  if (support && !support->empty() && !product.empty()) {
    const std::string folder = *support + "/Bookmarks";
    win::CreateDirectoryEx(base::string::FromUtf8(folder));
    mBookmarkFile = folder + "/" + base::string::ToUtf8(product) + ".plist";
    const std::string earlier = *support + "/" + base::string::ToUtf8(product) + "/Bookmarks.plist";
    if (IsRegularFile(earlier)) {
      // The check comes first because rename would replace an existing file, and the one at the
      // current place wins. The whole move has to precede the read below, or this run would start
      // without the earlier bookmarks.
      if (IsRegularFile(mBookmarkFile)) {
        std::remove(earlier.c_str());
      } else if (std::rename(earlier.c_str(), mBookmarkFile.c_str()) != 0) {
        win::Log(L"TYSandboxBookmarks: the bookmarks file could not be moved from " + base::string::FromUtf8(earlier));
      }
    }
  }

  mUrls.clear();
  if (!mBookmarkFile.empty()) {
    struct stat info{};
    if (::stat(mBookmarkFile.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= kMaximumFileSize) {
      std::ifstream in(mBookmarkFile, std::ios::binary);
      const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      parseBookmarksFile(bytes, mDeviceBookmarks, mFileBookmarks);
    }
  }
  // Renewed bookmarks reach the file with the next added one.
  updateStaleBookmarks(mDeviceBookmarks);
  updateStaleBookmarks(mFileBookmarks);
  // Resolved after the renewal, so that mUrls holds what the renewed bookmarks point to. A device
  // that does not resolve keeps its bookmark, and refreshBookmarksForDevices can try it again.
  for (const Bookmark_t& bookmark : mDeviceBookmarks) {
    if (std::optional<std::wstring> url = Resolve(bookmark, nullptr)) {
      mUrls.push_back(*url);
      if (std::optional<Place_t> place = PlaceOf(*url)) mDevicePaths.insert(place->path);
    }
  }
  for (const Bookmark_t& bookmark : mFileBookmarks) {
    if (std::optional<std::wstring> url = Resolve(bookmark, nullptr)) mUrls.push_back(*url);
  }
}

void TYSandboxBookmarks::parseBookmarksFile(std::string_view bytes, std::vector<Bookmark_t>& devices,
                                            std::vector<Bookmark_t>& files) {
  // Cleared before parsing, so that unusable contents leave empty lists and not the caller's old
  // entries.
  devices.clear();
  files.clear();
  const std::optional<fnd::PlistValue_t> contents = fnd::ParsePropertyList(bytes);
  // The pointer refers into contents, which must therefore live until both take calls are done.
  const fnd::PlistDictionary_t* dictionary = contents ? contents->GetDictionary() : nullptr;
  if (!dictionary) return;
  // A missing key or a value that is no array adds nothing, and items that are not data are passed
  // over: data, string, data gives two bookmarks.
  auto take = [dictionary](const char* key, std::vector<Bookmark_t>& into) {
    auto found = dictionary->find(key);
    if (found == dictionary->end() || !found->second.GetArray()) return;
    for (const fnd::PlistValue_t& item : *found->second.GetArray()) {
      if (const fnd::PlistData_t* data = item.GetData()) into.push_back(*data);
    }
  };
  take("Devices", devices);
  take("Files", files);
}

// Both sides go through PlaceOf, so an absolute path matches its escaped file URL, and the case of
// the scheme does not matter.
bool TYSandboxBookmarks::HasUrl(const std::wstring& url) const {
  const std::optional<Place_t> wanted = PlaceOf(url);
  if (!wanted) return false;
  for (const std::wstring& known : mUrls) {
    const std::optional<Place_t> place = PlaceOf(known);
    if (place && place->scheme == wanted->scheme && place->path == wanted->path) return true;
  }
  return false;
}

// The flags ask for security-scoped access and for no volume to be mounted just to resolve a
// bookmark. isStale is written only on success, so callers set it beforehand.
std::optional<std::wstring> TYSandboxBookmarks::Resolve(const Bookmark_t& bookmark, bool* isStale) {
  const std::optional<fnd::ResolvedBookmark_t> resolved = fnd::ResolveBookmarkData(
      std::string_view(reinterpret_cast<const char*>(bookmark.data()), bookmark.size()),
      fnd::kBookmarkResolutionWithSecurityScope | fnd::kBookmarkResolutionWithoutMounting);
  if (!resolved) return std::nullopt;
  if (isStale) *isStale = resolved->isStale;
  // Started on every resolution, also of a bookmark resolved before.
  fnd::StartAccessingSecurityScopedResource(resolved->url);
  return base::string::FromUtf8(resolved->url);
}

std::optional<std::wstring> TYSandboxBookmarks::urlForBookmark(const Bookmark_t& bookmark) {
  return Resolve(bookmark, nullptr);
}

std::optional<std::wstring> TYSandboxBookmarks::urlForBookmark(const Bookmark_t& bookmark, bool& isStale) {
  return Resolve(bookmark, &isStale);
}

std::optional<TYSandboxBookmarks::Bookmark_t> TYSandboxBookmarks::bookmarkForUrl(const std::wstring& url) {
  const std::optional<Place_t> place = PlaceOf(url);
  if (!place) return std::nullopt;
  // A plain path is handed over as the file URL that PlaceOf built from it. No access is started
  // here.
  return fnd::CreateBookmarkData(base::string::ToUtf8(place->text), base::string::ToUtf8(place->path),
                                 fnd::kBookmarkCreationWithSecurityScope);
}

// Works in two passes, so that the list does not change while it is walked. With B and D stale, A
// B C D becomes A C B' D'. A stale bookmark for which no new one can be made leaves the list.
// Nothing is written to the file here.
void TYSandboxBookmarks::updateStaleBookmarks(std::vector<Bookmark_t>& bookmarks) {
  std::lock_guard<std::recursive_mutex> lock(mLock);
  std::vector<std::wstring> renewedUrls;
  std::vector<size_t> staleIndexes;
  for (size_t i = 0; i < bookmarks.size(); ++i) {
    bool stale = false;
    const std::optional<std::wstring> url = Resolve(bookmarks[i], &stale);
    if (!url || !stale) continue;
    const std::optional<Place_t> place = PlaceOf(*url);
    win::Log(L"Found stale bookmark for url: " + (place ? place->path : *url));
    renewedUrls.push_back(*url);
    staleIndexes.push_back(i);
  }
  // Erased from the back so that the remaining indexes stay right: with 1 and 3 stale, erasing 1
  // first would move the other to 2.
  for (auto index = staleIndexes.rbegin(); index != staleIndexes.rend(); ++index)
    bookmarks.erase(bookmarks.begin() + static_cast<std::ptrdiff_t>(*index));
  for (const std::wstring& url : renewedUrls) {
    if (std::optional<Bookmark_t> renewed = bookmarkForUrl(url)) bookmarks.push_back(std::move(*renewed));
  }
}

void TYSandboxBookmarks::addDeviceUrl(const std::wstring& url) {
  if (!base::system::IsAppSandboxed()) return;
  std::lock_guard<std::recursive_mutex> lock(mLock);
  const std::optional<Place_t> place = PlaceOf(url);
  if (!place) return;
  // Create fills this for a sandboxed store; the line covers one whose constructor returned before
  // Create.
  if (mMediaFolder.empty()) mMediaFolder = DefaultMediaFolder();
  if (!StartsWithIgnoringCase(place->path, base::string::FromUtf8(mMediaFolder))) return;
  if (HasUrl(url)) return;
  std::optional<Bookmark_t> bookmark = bookmarkForUrl(url);
  if (!bookmark) return;
  // The URL is not put into mUrls here. It gets there when refreshBookmarksForDevices resolves
  // this bookmark.
  mDeviceBookmarks.push_back(std::move(*bookmark));
  WriteLocked();
  // The open panel granted access for this run already: the URL is not started here.
  mDevicePaths.insert(place->path);
}

void TYSandboxBookmarks::addFileUrl(const std::wstring& url) {
  if (!base::system::IsAppSandboxed()) return;
  std::lock_guard<std::recursive_mutex> lock(mLock);
  const std::optional<Place_t> place = PlaceOf(url);
  if (!place || HasUrl(url)) return;
  std::optional<Bookmark_t> bookmark = bookmarkForUrl(url);
  if (!bookmark) return;
  // Unlike a device, a file enters mUrls at once, so a second add in the same run is refused by
  // HasUrl and stopAccessingUrls covers it. The lists are changed only after the bookmark was
  // made, so a failure leaves them as they were.
  mUrls.push_back(place->text);
  mFileBookmarks.push_back(std::move(*bookmark));
  WriteLocked();
}

void TYSandboxBookmarks::refreshBookmarksForDevices() {
  if (!base::system::IsAppSandboxed()) return;
  std::lock_guard<std::recursive_mutex> lock(mLock);
  for (const Bookmark_t& bookmark : mDeviceBookmarks) {
    const std::optional<std::wstring> url = Resolve(bookmark, nullptr);
    // Skips volumes that are still absent and those already listed, so mUrls gains no duplicates.
    // The bookmarks themselves do not change, and so the file is not written.
    if (!url || HasUrl(*url)) continue;
    mUrls.push_back(*url);
    if (std::optional<Place_t> place = PlaceOf(*url)) mDevicePaths.insert(place->path);
  }
}

// Returns a copy made under the lock, so the search thread can walk it while the main thread adds
// paths. Paths are only ever added to the set, so one may name a volume that is not mounted now.
std::set<std::wstring> TYSandboxBookmarks::accessibleDevices() const {
  std::lock_guard<std::recursive_mutex> lock(mLock);
  return mDevicePaths;
}

void TYSandboxBookmarks::stopAccessingUrls() {
  std::lock_guard<std::recursive_mutex> lock(mLock);
  // The entries stay in mUrls, so urls() still lists them after their access has ended.
  for (const std::wstring& url : mUrls) fnd::StopAccessingSecurityScopedResource(base::string::ToUtf8(url));
}

void TYSandboxBookmarks::writeBookmarksToFile() {
  std::lock_guard<std::recursive_mutex> lock(mLock);
  WriteLocked();
}

// The caller must hold mLock. Both lists are written even when one is empty, and the two keys must
// match those that parseBookmarksFile looks up, or the next run would not find its bookmarks.
void TYSandboxBookmarks::WriteLocked() {
  if (mBookmarkFile.empty()) return;
  auto array = [](const std::vector<Bookmark_t>& bookmarks) {
    fnd::PlistArray_t items;
    for (const Bookmark_t& bookmark : bookmarks) items.push_back(fnd::PlistValue_t::Data(bookmark));
    return fnd::PlistValue_t::Array(std::move(items));
  };
  fnd::PlistDictionary_t contents;
  contents["Devices"] = array(mDeviceBookmarks);
  contents["Files"] = array(mFileBookmarks);
  // Written again whole, atomically; a failed write is not reported.
  (void)fnd::WritePropertyListFile(mBookmarkFile, fnd::PlistValue_t::Dictionary(std::move(contents)),
                                   fnd::PlistFormat_t::kXml);
}

std::vector<std::wstring> TYSandboxBookmarks::urls() const {
  std::lock_guard<std::recursive_mutex> lock(mLock);
  return mUrls;
}

std::vector<TYSandboxBookmarks::Bookmark_t> TYSandboxBookmarks::deviceBookmarks() const {
  std::lock_guard<std::recursive_mutex> lock(mLock);
  return mDeviceBookmarks;
}

std::vector<TYSandboxBookmarks::Bookmark_t> TYSandboxBookmarks::fileBookmarks() const {
  std::lock_guard<std::recursive_mutex> lock(mLock);
  return mFileBookmarks;
}
