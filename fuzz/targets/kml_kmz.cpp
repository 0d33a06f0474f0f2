// A KMZ archive from outside imported as devices and adventures import overlay files: the
// archive unpacked into the import root, its KML read (network links answered only by a
// stand-in download that fails), its overlays inserted into a scratch database and the
// images kept. Everything lands below the fuzzer's scratch folder: the import root and the
// workspace are there, and nothing may appear beside the scratch folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdlib.h>
#include <filesystem>
#include <set>
#include <string>

#include "BASE_Exception.h"
#include "BASE_Utf.h"
#include "FND_Bundle.h"
#include "GDB_Database.h"
#include "GDB_Name.h"
#include "GDB_SideFileFolders.h"
#include "KML_Exception.h"
#include "KML_Import.h"
#include "KML_Reader.h"
#include "TLX_FuzzSupport.h"
#include "WIN_Workspace.h"
#include "XML_Lib.h"

namespace kml_kmz {

// The entries beside the scratch folder (in the process's own temporary folder), less the
// user's temporary folder that the import's staging uses.
std::set<std::string> EntriesBeside(const std::filesystem::path& folder) {
  std::set<std::string> names;
  std::error_code error;
  for (auto it = std::filesystem::directory_iterator(folder.parent_path(), error);
       it != std::filesystem::directory_iterator(); it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name.rfind("talvex-", 0) != 0) names.insert(name);
  }
  return names;
}

}  // namespace kml_kmz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // A temporary folder of this process's own, so that what other programs do in the shared
  // one is not taken for a file that the import wrote beside the scratch folder.
  static std::string own;
  char const* tmp = std::getenv("TMPDIR");
  own = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/kml-kmz-XXXXXX";
  if (::mkdtemp(own.data()) == nullptr) std::abort();
  ::setenv("TMPDIR", own.c_str(), 1);
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(own, ignored);
  });
  static const xml::Lib_t lease;
  if (char const* source = std::getenv("TLX_SOURCE_DIR"); source != nullptr && *source != '\0') {
    fnd::Bundle_t::ResetMainForTesting(std::string(source) + "/resources");
  }
  // Links are allowed, so that every link reaches the stand-in download.
  kml::SetNetworkLinkPermission([](const std::wstring&, const std::wstring&) { return true; });
  kml::SetDownloader([](const std::wstring&, const std::wstring&) {
    BASE_THROW(kml::Exception_t, L"No network while fuzzing");
  });
  // A decompression bomb stops at the cap.
  tlx::fuzz::LimitFileSize(64u << 20);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  using tlx::fuzz::Scratch_t;
  Scratch_t const& scratch = Scratch_t::Get();
  scratch.Clear();
  const std::set<std::string> beside = kml_kmz::EntriesBeside(scratch.Path());
  win::SetAppWorkspace(base::string::FromUtf8((scratch / "workspace").string()) + L"/");
  std::filesystem::create_directories(scratch / "source");
  const auto input = scratch / "source" / "Fuzz.kmz";
  tlx::fuzz::WriteFile(input, data, size);
  gdb::Database_t database(gdb::Name_t(L"Fuzz"), 20);
  try {
    kml::ImportImagery(base::string::FromUtf8(input.string()), gdb::gcKmlOverlaysFolder, database,
                       base::string::FromUtf8((scratch / "root").string()) + L"/", {});
  } catch (const kml::InvalidKmlFile_t&) {
  }
  tlx::fuzz::Check(kml_kmz::EntriesBeside(scratch.Path()) == beside, "nothing is written beside the scratch folder");
  for (const auto& entry : std::filesystem::directory_iterator(scratch.Path())) {
    const std::string name = entry.path().filename().string();
    tlx::fuzz::Check(name == "workspace" || name == "source" || name == "root", "nothing lands outside the import");
  }
  return 0;
}
