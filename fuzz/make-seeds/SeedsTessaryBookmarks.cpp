// Seeds of the sandbox bookmarks: the files a sandboxed store writes as its tests use it
// (a device volume and files, and an empty store), and single records of places that
// exist everywhere.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "BASE_Utf.h"
#include "FND_Bookmark.h"
#include "FUZZ_Seeds.h"
#include "TLX_FuzzSupport.h"
#include "TY_SandboxBookmarks.h"

namespace tlx::fuzz {

// Builds a small media tree under the scratch folder, lets a store write its file there twice,
// then adds records made without a store. The container variable is set before the store is
// constructed and cleared only after the inner block has destroyed it.
Seeds_t TessaryBookmarksSeeds() {
  Seeds_t seeds;
  const Scratch_t& scratch = Scratch_t::Get();
  const std::filesystem::path root = scratch / "bookmarks-seeds";
  std::filesystem::create_directories(root / "media" / "u" / "CAM");
  std::filesystem::create_directories(root / "Clips \xc3\xa4");
  std::ofstream(root / "song.mp3") << "x";
  ::setenv("APP_SANDBOX_CONTAINER_ID", "com.talvex.seeds", 1);
  {
    TYSandboxBookmarks::Settings_t settings;
    settings.mediaFolder = (root / "media" / "u").string();
    settings.appSupportFolder = (root / "Talvex").string();
    settings.productName = L"Seeds";
    TYSandboxBookmarks store(settings);
    // Nothing has been added yet, so this call puts an empty store on disk for the first read.
    store.writeBookmarksToFile();
    // Opens the file afresh on each call, so a later read sees what the store has written since.
    auto read = [&store] {
      std::ifstream in(store.bookmarkFile(), std::ios::binary);
      return SeedBytes_t((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    seeds.emplace_back("empty-store", read());
    const std::wstring song = base::string::FromUtf8((root / "song.mp3").string());
    store.addDeviceUrl(L"file://" + base::string::FromUtf8((root / "media" / "u" / "CAM").string()));
    store.addFileUrl(song);
    store.addFileUrl(L"x-test://" + song);
    // No write call stands between the additions and this read, so the seed relies on the add
    // calls updating the file themselves.
    seeds.emplace_back("device-and-files", read());
  }
  ::unsetenv("APP_SANDBOX_CONTAINER_ID");
  for (const char* place : {"/", "/tmp"}) {
    // A place for which no record can be made is skipped and adds no seed.
    if (auto record = fnd::CreateBookmarkData(std::string("file://") + place, place)) {
      // The second character picks the name: "/" ends there and gives "record-root", while "/tmp"
      // has a 't' and gives "record-tmp".
      seeds.emplace_back(std::string("record") + (place[1] ? "-tmp" : "-root"), SeedBytes_t(record->begin(), record->end()));
    }
  }
  std::error_code ignored;
  std::filesystem::remove_all(root, ignored);
  return seeds;
}

}  // namespace tlx::fuzz
