// The bookmarks of a sandboxed program: the places outside its sandbox that the user chose
// (device volumes under the desktop's media folder, and files or folders), kept in a
// property-list file so that access to them is restored at the start of every run; stale
// bookmarks are renewed, and the device search is told which volume paths it may read.
//
// The program counts as sandboxed exactly when the environment holds
// "APP_SANDBOX_CONTAINER_ID" (no Linux desktop sets it). Outside the sandbox the store does
// nothing: no file is read or written and every list stays empty. A bookmark is the
// platform layer's record (FND_Bookmark.h).
//
// A URL here is a wide text "scheme://host/path" with percent escapes, or an absolute path
// (taken as a file URL). Used from the main thread; the device search reads
// accessibleDevices from its own thread, so the lists are guarded by a lock.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class TYSandboxBookmarks {
 public:
  using Bookmark_t = std::vector<uint8_t>;

  // Where the store keeps its file and looks for volumes; each unset one takes the
  // program's own.
  struct Settings_t {
    // The desktop's folder of mounted volumes: "/run/media/<user>" when it exists, else
    // "/media/<user>".
    std::optional<std::string> mediaFolder;
    // "<Application Support>/Talvex" (win::UsersAppSupportPath).
    std::optional<std::string> appSupportFolder;
    // The program's bundle name.
    std::optional<std::wstring> productName;
  };

  // The process-wide store, made on first use (under a lock).
  static TYSandboxBookmarks& sharedBookmarks();
  // The settings the process-wide store is made with (tests; before its first use).
  static void setSharedSettings(const Settings_t& settings);

  // A store of its own (tests); the program uses sharedBookmarks(). Sandboxed, the
  // bookmarks file is settled, read and its bookmarks renewed and resolved. Throws the file
  // error of win::CreateDirectoryEx when the "Bookmarks" folder cannot be made.
  explicit TYSandboxBookmarks(const Settings_t& settings);
  // Ends the access to every URL the store started.
  ~TYSandboxBookmarks();
  TYSandboxBookmarks(const TYSandboxBookmarks&) = delete;
  TYSandboxBookmarks& operator=(const TYSandboxBookmarks&) = delete;

  // Keeps a bookmark of a device volume the user chose (a place in the media folder).
  void addDeviceUrl(const std::wstring& url);
  // Keeps a bookmark of a file or folder the user chose.
  void addFileUrl(const std::wstring& url);
  // Restores access to the device bookmarks not yet restored (volumes mounted since).
  void refreshBookmarksForDevices();
  // The volume paths the device search may read (empty outside the sandbox), sorted.
  std::set<std::wstring> accessibleDevices() const;
  // Ends the access to every URL in the list of started ones.
  void stopAccessingUrls();

  // Resolves a bookmark and starts access to its URL; none when it does not resolve.
  std::optional<std::wstring> urlForBookmark(const Bookmark_t& bookmark);
  std::optional<std::wstring> urlForBookmark(const Bookmark_t& bookmark, bool& isStale);
  // The bookmark of a URL; none when the platform gives none.
  std::optional<Bookmark_t> bookmarkForUrl(const std::wstring& url);
  // Writes the bookmarks file (atomically); errors are not reported.
  void writeBookmarksToFile();
  // Replaces the stale bookmarks of the list by renewed ones at its end; bookmarks that do
  // not resolve stay as they are.
  void updateStaleBookmarks(std::vector<Bookmark_t>& bookmarks);

  // What the store holds.
  std::vector<std::wstring> urls() const;
  std::vector<Bookmark_t> deviceBookmarks() const;
  std::vector<Bookmark_t> fileBookmarks() const;
  const std::string& bookmarkFile() const { return mBookmarkFile; }
  const std::string& mediaFolder() const { return mMediaFolder; }

  // The bookmarks of a bookmarks file's contents: the data items of its arrays "Devices"
  // and "Files" in order. Contents that are no property list give empty lists.
  static void parseBookmarksFile(std::string_view bytes, std::vector<Bookmark_t>& devices,
                                 std::vector<Bookmark_t>& files);

 private:
  void Create(const Settings_t& settings);
  bool HasUrl(const std::wstring& url) const;  // same scheme and path; mLock held
  std::optional<std::wstring> Resolve(const Bookmark_t& bookmark, bool* isStale);
  void WriteLocked();

  mutable std::recursive_mutex mLock;
  std::vector<std::wstring> mUrls;
  std::set<std::wstring> mDevicePaths;
  std::string mBookmarkFile;
  std::string mMediaFolder;
  std::vector<Bookmark_t> mDeviceBookmarks;
  std::vector<Bookmark_t> mFileBookmarks;
};
