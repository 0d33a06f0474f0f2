/*
 * Links JNX files on disk with raster overlays in the geodata database. Importing and registering
 * both parse a file's header and supplemental block and pass them through MakeOverlay, which
 * builds the record that points to the file. Questions about a file's version or downloads open
 * the file afresh on every call. CompactJnxData goes the other way: for overlays without a file
 * path, CompactOverlay writes one file from the tiles, updates the record and only then removes
 * the tile images. Wherever a catch-all swallows failures, glo::ExitThread_t is rethrown first, so
 * a thread can still be ended.
 */
#include "JNX_Import.h"

#include <filesystem>
#include <map>
#include <system_error>
#include <vector>

#include "BASE_Exception.h"
#include "BASE_Path.h"
#include "BASE_Utf.h"
#include "GDB_Database.h"
#include "GDB_JnxOverlayData.h"
#include "GDB_JnxTile.h"
#include "GDB_WorkspaceFilePath.h"
#include "JNX_File.h"
#include "WIN_DebugServer.h"
#include "WIN_Error.h"
#include "WIN_FileOps.h"
#include "WIN_ResourceString.h"
#include "WIN_Workspace.h"

namespace jnx {

namespace jnx_import {

namespace fs = std::filesystem;

// Paths are wide strings in this code, while std::filesystem is given their UTF-8 bytes. Build
// each fs::path through this function, so that the same text names the same file everywhere.
fs::path Sys(const std::wstring& path) { return fs::path(base::string::ToUtf8(path)); }

// A name read from a file or record names a file inside the folder only when it is a
// plain name: not empty, no separator, not "." or "..".
bool IsPlainName(const std::wstring& name) {
  // The zero character is refused too, because a system call would end the path there and use a
  // shorter name than the one checked.
  return !name.empty() && name != L"." && name != L".." && name.find(L'/') == std::wstring::npos &&
         name.find(L'\0') == std::wstring::npos;
}

gdb::JnxOverlayData_t MakeOverlay(const File_t& file, const std::wstring& path, int32_t total, int32_t complete,
                                  int32_t failed, uint32_t drawOrder) {
  const SupplementalInfo_t& s = file.Supplemental();
  const gdb::JnxOverlayData_t::ProviderLayers_t providers(s.mProviders.begin(), s.mProviders.end());
  return gdb::JnxOverlayData_t(path, s.mText1, s.mText2, s.mText3, s.mText4, s.mValue, file.Box(), providers, false,
                               total, complete, failed, drawOrder);
}

// The folder resolved (links followed, no trailing separator), compared by its components.
fs::path ResolvedFolder(const fs::path& folder) {
  // weakly_canonical also accepts a path whose last parts do not exist. If it fails, the path is
  // only tidied as text, with links left unresolved.
  std::error_code error;
  fs::path resolved = fs::weakly_canonical(folder, error);
  if (error) resolved = folder.lexically_normal();
  // A path ending in a separator has an empty last component, which FolderIsWithin would compare
  // as if it were a name. "/w/tiles/" becomes "/w/tiles"; the root has no file name either, so the
  // root test ends the loop there.
  while (!resolved.has_filename() && resolved.has_parent_path() && resolved != resolved.root_path())
    resolved = resolved.parent_path();
  return resolved;
}

// Comparing whole components avoids false matches on text prefixes: "/w/tiles/5" lies within
// "/w/tiles", but "/w/tiles2" does not. A folder counts as within itself. Both paths should come
// from ResolvedFolder.
bool FolderIsWithin(const fs::path& inner, const fs::path& outer) {
  auto i = inner.begin();
  for (auto o = outer.begin(); o != outer.end(); ++o, ++i) {
    if (i == inner.end() || *i != *o) return false;
  }
  return true;
}

// Whether an overlay still waiting for compaction (one without a JNX file) keeps a tile
// image in the folder or below it. Such an overlay reads its images when its own turn
// comes, so the folder must stay until then.
bool HoldsImagesOfLegacyOverlays(const gdb::Database_t& database, const std::wstring& folder) {
  const fs::path candidate = ResolvedFolder(Sys(folder));
  std::map<std::wstring, bool> inside;  // by image folder text: few folders, many tiles
  for (auto it = database.jovl_begin(); it != database.jovl_end(); ++it) {
    if ((*it).second.JnxFilePath().IsKnown()) continue;
    gdb::JnxTiles_t tiles;
    database.JdtsFromJovl((*it).second, tiles);
    for (const auto& [tileKey, tile] : tiles) {
      const base::file::Path_t image(tile.ImagePath());
      const std::wstring imageFolder = image.Prefix() + image.Folder();
      // Resolving a folder asks the file system about links, so the answer is kept per folder text
      // and the other tiles of that folder reuse it.
      auto known = inside.find(imageFolder);
      if (known == inside.end()) {
        known = inside.emplace(imageFolder, FolderIsWithin(ResolvedFolder(Sys(imageFolder)), candidate)).first;
      }
      if (known->second) return true;
    }
  }
  return false;
}

int32_t Count32(std::size_t n) {
  // Overlay counts are signed 32-bit. A count such as 2147483648 raises here instead of turning
  // negative in the record.
  if (n > INT32_MAX) BASE_THROW(base::except::OutOfRange_t, L"");
  return static_cast<int32_t>(n);
}

}  // namespace jnx_import

glo::Optional_t<gdb::JnxOverlayDataId_t> ImportJnxFile(const std::wstring& sourcePath, gdb::Database_t& database,
                                                       const std::wstring& storePath,
                                                       const glo::Optional_t<std::wstring>& name) {
  namespace fs = std::filesystem;
  try {
    std::error_code error;
    const fs::path store = jnx_import::Sys(storePath);
    // An existing file at the store path wins: the source is then not copied, and everything
    // except the key's default name comes from the stored file.
    if (!fs::exists(store, error)) {
      // The error from creating the folders is not looked at here. If the folder is missing, the
      // copy on the next line fails and reports it.
      if (store.has_parent_path()) fs::create_directories(store.parent_path(), error);
      if (!fs::copy_file(jnx_import::Sys(sourcePath), store, error) || error) return {};
    }
    File_t file;
    file.ReadHeader(storePath, true);
    gdb::JnxOverlayDataId_t key(gdb::Name_t(base::file::Path_t(sourcePath).BaseName()));
    if (name.IsKnown()) {
      key = gdb::JnxOverlayDataId_t(gdb::Name_t(name.Value()));
      database.jovl_unique_key(key);
    }
    std::size_t complete = 0;
    std::size_t failed = 0;
    for (const auto& info : file.Supplemental().mTileInfos) {
      // TileInfo_t::Read lets only states 0 to 4 through, so a larger value cannot come from a
      // parsed file.
      BASE_ASSERT(info->mState <= eDownloadComplete);
      if (info->mState == eDownloadComplete) ++complete;
      if (info->mState == eDownloadFailed) ++failed;
    }
    // Waiting, started and cancelled records enter neither count. Five records with three complete
    // and one failed give total 0, complete 3, failed 1; ReadMapJnxFile would store 5, 5, 0 for
    // the same file.
    const gdb::JnxOverlayData_t overlay =
        jnx_import::MakeOverlay(file, storePath, 0, jnx_import::Count32(complete), jnx_import::Count32(failed),
                                file.Header().mDrawOrder);
    database.jovl_insert(key, overlay);
    database.transaction_complete();
    return key;
  } catch (glo::ExitThread_t&) {
    throw;
  } catch (...) {
    return {};
  }
}

void ReadMapJnxFile(const std::wstring& path, gdb::Database_t& database, const std::wstring& name) {
  try {
    File_t file;
    file.ReadHeader(path, true);
    gdb::JnxOverlayDataId_t key{gdb::Name_t(name)};
    database.jovl_unique_key(key);
    const int32_t records = jnx_import::Count32(file.Supplemental().mTileInfos.size());
    // The records' states are not examined: each one counts as complete. The draw order is stored
    // as 0, whatever the header holds.
    database.jovl_insert(key, jnx_import::MakeOverlay(file, path, records, records, 0, 0));
    database.transaction_complete();
  } catch (glo::ExitThread_t&) {
    throw;
  } catch (...) {
  }
}

std::wstring ImportJnxFilePath(const std::wstring& sourcePath, const std::wstring& folder) {
  try {
    File_t file;
    file.Read(sourcePath);
    const std::wstring& stem = file.Supplemental().mText1;
    // The text comes from the file: it may only name a file inside the folder.
    if (!jnx_import::IsPlainName(stem)) return {};
    // The parts are joined as plain text, so the folder must end with a separator: "/maps/" and
    // "Alps" give "/maps/Alps.jnx".
    return folder + stem + L".jnx";
  } catch (glo::ExitThread_t&) {
    throw;
  } catch (...) {
    return {};
  }
}

std::wstring JnxFileExportPath(const gdb::JnxOverlayDataId_t& key, const std::wstring& folder) {
  return folder + key.Name().Str() + L".jnx";
}

bool JnxProviderId(const std::wstring& path, uint32_t& id) {
  try {
    File_t file;
    // The id is assigned only after a successful read, so the caller's variable keeps its value
    // when the result is false. Exceptions other than FileException_t pass to the caller.
    file.ReadHeader(path, false);
    id = file.Header().mProviderId;
    return true;
  } catch (FileException_t&) {
    return false;
  }
}

bool IsUserDataJnxFile(uint32_t providerId) { return providerId < 10000; }

bool JnxFileVersion(const gdb::JnxOverlayData_t& overlay, uint32_t& version) {
  BASE_ASSERT(overlay.JnxFilePath().IsKnown());
  try {
    File_t file;
    file.ReadHeader(overlay.JnxFilePath().Value(), false);
    version = file.Header().mVersion;
    return true;
  } catch (FileException_t&) {
    return false;
  }
}

bool HasFailedDownloads(const gdb::JnxOverlayData_t& overlay) {
  BASE_ASSERT(overlay.JnxFilePath().IsKnown());
  try {
    File_t file;
    // The download states lie in the supplemental block, so the header fields alone would not
    // answer this. The first failed record settles it.
    file.Read(overlay.JnxFilePath().Value());
    for (const auto& info : file.Supplemental().mTileInfos)
      if (info->mState == eDownloadFailed) return true;
    return false;
  } catch (Exception_t&) {
    return true;
  }
}

bool HasUnsupportedFileVersion(const gdb::JnxOverlayData_t& overlay, const std::set<uint32_t>& versions) {
  BASE_ASSERT(overlay.JnxFilePath().IsKnown());
  try {
    File_t file;
    file.Read(overlay.JnxFilePath().Value());
    // An empty set supports no version, so the answer is true even for a readable file.
    return versions.empty() || versions.count(file.Version()) == 0;
  } catch (Exception_t&) {
    return true;
  }
}

void WriteJnxFile(const gdb::JnxOverlayData_t& overlay, const std::wstring& destination) {
  namespace fs = std::filesystem;
  if (!overlay.JnxFilePath().IsKnown()) return;
  std::error_code error;
  fs::copy_file(jnx_import::Sys(overlay.JnxFilePath().Value()), jnx_import::Sys(destination),
                fs::copy_options::overwrite_existing, error);
  if (error) BASE_THROW(FileWriteException_t, destination);
  File_t copy;
  // Reading the copy back shows whether the destination holds a file that parses. If this raises,
  // the copy stays at the destination.
  copy.Read(destination);
}

bool LegacyFilesFound(const gdb::Database_t& database) {
  for (auto it = database.jovl_begin(); it != database.jovl_end(); ++it)
    if (!(*it).second.JnxFilePath().IsKnown()) return true;
  return false;
}

namespace jnx_import {

// Compacts one legacy overlay; false when it has no tiles.
bool CompactOverlay(gdb::Database_t& database, const gdb::JnxOverlayDataId_t& key, const std::wstring& folder,
                    thr::PhasedProgressBase_t<std::wstring>& phasedProgress) {
  auto found = database.jovl_find(key);
  BASE_ASSERT(found != database.jovl_end());
  gdb::JnxOverlayData_t overlay = (*found).second;
  // The text becomes a file name inside the folder, so it must pass the same test as a text read
  // from a file. A refused overlay stays as it was.
  if (!IsPlainName(overlay.Text1())) return false;
  const std::wstring target = folder + overlay.Text1() + L".jnx";
  gdb::JnxTiles_t tiles;
  database.JdtsFromJovl(overlay, tiles);
  if (tiles.size() > UINT32_MAX) BASE_THROW(base::except::OutOfRange_t, L"");
  phasedProgress.Phase(win::ResourceString(L"crl", L"IDS_CRL_321", __FILE__, __LINE__, key.Name().Str()),
                       static_cast<unsigned int>(tiles.size()));
  // Past this point there is at least one tile, which the image folder lookup at the end relies on
  // when it takes the first one.
  if (tiles.empty()) return false;
  if (win::FileExists(target)) {
    overlay.TileKeys().clear();
    overlay.JnxFilePath(target);
    database.jovl_update_with_compact_version(key, overlay);
    // No file is written in this branch, so nothing else reports the tiles; the whole phase is
    // advanced at once.
    phasedProgress.Increment(static_cast<unsigned int>(tiles.size()));
  } else {
    // The estimate is 1000 bytes plus 232 per tile on top of the image sizes. Two tiles of 10000
    // and 20000 bytes need 1000 + 10232 + 20232 = 31464. The 64-bit sum does not wrap for large
    // overlays.
    uint64_t needed = 1000;
    for (const auto& [tileKey, tile] : tiles) needed += uint64_t(tile.ImageFileSize()) + 232;
    win::EnsureValidPath(target);
    if (!win::SufficientSpaceOnVolume(needed, target)) BASE_THROW(win::InsufficientDiskSpace_t, needed);
    File_t file(0, gcLatestVersion, overlay);
    // Tiles are added in the order of the overlay's key list, not in the order of the tile map.
    // The list must therefore stay filled until the file is written.
    for (const gdb::JnxTileId_t& tileKey : overlay.TileKeys()) {
      auto tile = tiles.find(tileKey);
      BASE_ASSERT(tile != tiles.end());
      file.AddTile(tile->second);
    }
    file.WriteMigration(target, phasedProgress);
    overlay.TileKeys().clear();
    overlay.JnxFilePath(target);
    // The record is switched only after the file has been written. If writing raises, the overlay
    // still lists its tiles, its images are untouched, and a later run can take it up again.
    database.jovl_update_with_compact_version(key, overlay);
  }
  // The tiles' image folder goes once the file holds them, if it lies strictly below the
  // workspace's tile folder: a tile image lying in the tile folder itself (or anywhere
  // else in the workspace) must not take the images of every other overlay with it. A
  // folder where an overlay not yet compacted keeps images stays for that overlay.
  static const std::wstring workspace = win::AppWorkspace();
  static const std::wstring tileFolder =
      workspace + (workspace.empty() || workspace.back() == L'/' ? L"" : L"/") + gdb::gcGcsOverlaysFolder + L"/";
  const base::file::Path_t imagePath(tiles.begin()->second.ImagePath());
  const std::wstring imageFolder = imagePath.Prefix() + imagePath.Folder();
  // This test must follow the database update: an overlay whose record still lacks a file path
  // would count as a user of its own folder and keep it.
  if (win::DirectoryExists(imageFolder) && !HoldsImagesOfLegacyOverlays(database, imageFolder)) {
    gdb::RemoveWorkspaceFolder(imageFolder, tileFolder);
  }
  return true;
}

}  // namespace jnx_import

bool CompactJnxData(gdb::Database_t& database, const std::wstring& folder,
                    thr::PhasedProgressBase_t<std::wstring>& phasedProgress, thr::Progress_t& progress) {
  win::DebugServer().PrintStr(L"jnx::CompactDownloadedJnxData begin.\n");
  // The keys are collected first because converting an overlay updates its database record, which
  // should not happen while an iterator is running over the same records.
  std::vector<gdb::JnxOverlayDataId_t> keys;
  for (auto it = database.jovl_begin(); it != database.jovl_end(); ++it) {
    if ((*it).second.JnxFilePath().IsKnown()) continue;
    if ((*it).second.TileKeys().size() > UINT32_MAX) BASE_THROW(base::except::OutOfRange_t, L"");
    keys.push_back((*it).first);
  }
  if (keys.size() > UINT32_MAX) BASE_THROW(base::except::OutOfRange_t, L"");
  progress.Total(static_cast<unsigned int>(keys.size()));
  bool result = true;
  for (const gdb::JnxOverlayDataId_t& key : keys) {
    try {
      if (!jnx_import::CompactOverlay(database, key, folder, phasedProgress)) result = false;
    } catch (win::InsufficientDiskSpace_t&) {
      throw;
    } catch (glo::ExitThread_t&) {
      throw;
    } catch (...) {
      result = false;
    }
    // Failed and skipped overlays count as progress too, so the bar reaches its total whenever the
    // loop runs to its end.
    progress.Increment(1);
  }
  win::DebugServer().PrintStr(L"jnx::CompactDownloadedJnxData end.\n");
  return result;
}

}  // namespace jnx
