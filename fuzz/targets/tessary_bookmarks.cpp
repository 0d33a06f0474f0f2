// The sandbox bookmarks file and single bookmark records from outside: the bytes are read as
// the bookmarks file by a sandboxed store (its bookmarks renewed and resolved), and as one
// bookmark record that is resolved. A damaged record resolves to nothing and stays in its
// list; nothing crashes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "FND_Bookmark.h"
#include "TLX_FuzzSupport.h"
#include "TY_SandboxBookmarks.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  const tlx::fuzz::Scratch_t& scratch = tlx::fuzz::Scratch_t::Get();
  static const bool sandboxed = [] { return ::setenv("APP_SANDBOX_CONTAINER_ID", "com.talvex.fuzz", 1) == 0; }();
  (void)sandboxed;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  // One record.
  if (auto resolved = fnd::ResolveBookmarkData(bytes)) {
    tlx::fuzz::Check(!resolved->path.empty() && resolved->path.front() == '/', "a resolved place has an absolute path");
  }

  // The file.
  std::vector<TYSandboxBookmarks::Bookmark_t> devices;
  std::vector<TYSandboxBookmarks::Bookmark_t> files;
  TYSandboxBookmarks::parseBookmarksFile(bytes, devices, files);
  if (size > 1024 * 1024) return 0;
  scratch.Clear();
  TYSandboxBookmarks::Settings_t settings;
  settings.mediaFolder = (scratch / "media").string();
  settings.appSupportFolder = (scratch / "Talvex").string();
  settings.productName = L"Fuzz";
  std::filesystem::create_directories(scratch / "Talvex" / "Bookmarks");
  tlx::fuzz::WriteFile(scratch / "Talvex" / "Bookmarks" / "Fuzz.plist", data, size);
  TYSandboxBookmarks store(settings);
  // Renewing replaces stale records by new ones; none is lost, damaged ones stay.
  tlx::fuzz::Check(store.deviceBookmarks().size() == devices.size(), "every device record is kept");
  tlx::fuzz::Check(store.fileBookmarks().size() == files.size(), "every file record is kept");
  for (const auto& list : {store.deviceBookmarks(), store.fileBookmarks()}) {
    for (const auto& bookmark : list) {
      bool stale = false;
      (void)store.urlForBookmark(bookmark, stale);
    }
  }
  (void)store.urlForBookmark(TYSandboxBookmarks::Bookmark_t(data, data + size));
  store.refreshBookmarksForDevices();
  return 0;
}
