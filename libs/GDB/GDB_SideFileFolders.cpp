/*
 * Works out where overlay and photo files lie in the application's workspace and copies them there
 * when an overlay moves. File names taken from keys or from old paths are made plain or tested
 * before they are joined to a folder. A move copies files and deletes none, and it returns a
 * changed copy of the record, leaving the caller's own untouched. The caller therefore has to look
 * at the returned flag and store the new record itself.
 */
#include "GDB_SideFileFolders.h"

#include <filesystem>
#include <system_error>

#include "BASE_FsPath.h"
#include "BASE_Path.h"
#include "GDB_JnxOverlayDataId.h"
#include "GDB_PathNesting.h"
#include "GDB_WorkspaceFilePath.h"
#include "WIN_FileCopy.h"
#include "WIN_FileOps.h"
#include "WIN_Workspace.h"

namespace gdb {

namespace gdb_side_file_folders {

namespace fs = std::filesystem;

// The closing slash matters: callers append a file name directly.
std::wstring WorkspaceFolder(wchar_t const* name) { return win::AppWorkspace() + name + L"/"; }

// A name with a separator would lead into another folder, and one with a null character would be
// cut short wherever it is passed on as a C string.
bool IsPlainName(std::wstring const& name) {
  return !name.empty() && name != L"." && name != L".." && name.find_first_of(L"/\\") == std::wstring::npos &&
         name.find(L'\0') == std::wstring::npos;
}

// The path with the links of its existing folders resolved and the rest appended as it is.
fs::path Resolved(std::wstring const& path) {
  std::error_code error;
  // Failure is reported through the error code rather than by an exception; the empty path
  // returned then makes LiesBelow answer false.
  fs::path resolved = fs::weakly_canonical(base::file::FsPath(path), error);
  if (error) return fs::path();
  return resolved;
}

// Whether `target` lies below `folder`, compared component by component once the links of
// the folders that exist are resolved. A target that holds ".." never does.
bool LiesBelow(std::wstring const& target, std::wstring const& folder) {
  if (HoldsParentReference(target) || HoldsParentReference(folder)) return false;
  const fs::path inner = Resolved(base::file::Path_t(target).Folder());
  const fs::path outer = Resolved(folder);
  if (inner.empty() || outer.empty()) return false;
  // Zero has to pass too, because a file placed directly in the new folder has that folder itself
  // as its parent.
  return ComponentsBelow(inner, outer) >= 0;
}

// Where a file of the old folder goes in the new one: below the same sub-folder when it
// lies below the old folder, else directly in the new folder. Empty when the file has no
// plain name.
std::wstring TargetPath(std::wstring const& path, std::wstring const& oldFolder, std::wstring const& newFolder) {
  // An empty old folder would be found at position 0 of any path, and the whole old path would
  // then be appended to the new folder, so it is treated as not found.
  const std::size_t at = oldFolder.empty() ? std::wstring::npos : path.find(oldFolder);
  // The rest is joined without a separator, so both folders must end alike. With old folder
  // "D:/old/" and new folder "D:/new/", "D:/old/img/a.png" becomes "D:/new/img/a.png".
  if (at != std::wstring::npos) return win::NormalizePath(newFolder + path.substr(at + oldFolder.size()));
  const std::wstring name = base::file::Path_t(path).BaseExtension();
  if (!IsPlainName(name)) return std::wstring();
  return win::NormalizePath(newFolder + L"/" + name);
}

// Copies `path` to its place below the new folder; the new path when it was copied.
glo::Optional_t<std::wstring> CopyBelow(std::wstring const& path, std::wstring const& oldFolder,
                                        std::wstring const& newFolder) {
  glo::Optional_t<std::wstring> copied;
  const std::wstring target = TargetPath(path, oldFolder, newFolder);
  // All tests come before anything touches the disk, so a refused target leaves no trace. A target
  // equal to the path needs no copy, and the result stays unset as it does for a failure.
  if (target.empty() || target == path || !LiesBelow(target, newFolder)) return copied;
  win::EnsureValidPath(target);
  if (win::CopyFile(path, target)) copied.Value(target);
  return copied;
}

}  // namespace gdb_side_file_folders

// Built on the first call and kept for the life of the program, so the reference stays valid but a
// later change of the workspace is not picked up. The three getters below work the same way.
std::wstring const& JnxFilesPath() {
  static const std::wstring path = gdb_side_file_folders::WorkspaceFolder(gcJnxOverlaysFolder);
  return path;
}

std::wstring const& GeoTaggedPhotosFilePath() {
  static const std::wstring path = gdb_side_file_folders::WorkspaceFolder(gcGeotaggedPhotosFolder);
  return path;
}

std::wstring const& SonarRecordingsFolderPath() {
  static const std::wstring path = gdb_side_file_folders::WorkspaceFolder(gcRecordedSonarFolder);
  return path;
}

std::wstring const& KmlFilesPath() {
  static const std::wstring path = gdb_side_file_folders::WorkspaceFolder(gcKmlOverlaysFolder);
  return path;
}

// Turns any name into one that IsPlainName accepts: "a/b" gives "a_b", ".." gives "_.." and an
// empty name gives "_".
std::wstring PlainFileName(std::wstring const& name) {
  std::wstring plain = name;
  for (wchar_t& c : plain) {
    if (c == L'/' || c == L'\\' || c == L'\0') c = L'_';
  }
  if (plain.empty() || plain == L"." || plain == L"..") plain.insert(0, 1, L'_');
  return plain;
}

std::wstring JnxFilePath(JnxOverlayDataId_t const& key, std::wstring const& prefix, std::wstring const& folder,
                         std::wstring const& extension) {
  return win::NormalizePath(prefix + folder + L"/" + PlainFileName(key.Name().Str()) + extension);
}

std::wstring KmlOverlayPath(KmlOverlayDataId_t const& key, std::wstring const& prefix, std::wstring const& folder) {
  return win::NormalizePath(prefix + folder + L"/" + PlainFileName(key.Name().Str()) + L"/");
}

std::wstring KmlOverlayFolderPath(KmlOverlayDataId_t const& key, KmlOverlayData_t const& overlay) {
  std::wstring const& folder = overlay.FolderPath();
  // Undoes KmlOverlayPath: for the key name "Trip", "D:/kml/Trip/" gives "D:/kml/". The slash in
  // the search text keeps "Trip" from matching a folder "Trip2". The name must go through
  // PlainFileName as it did when the path was built.
  const std::size_t at = folder.find(PlainFileName(key.Name().Str()) + L"/");
  return at == std::wstring::npos ? folder : folder.substr(0, at);
}

glo::Optional_t<std::wstring> AdjustGeotaggedPhotoPath(std::wstring const& path) {
  glo::Optional_t<std::wstring> result;
  if (path.empty()) return result;
  const std::wstring name = base::file::Path_t(path).BaseExtension();
  if (!gdb_side_file_folders::IsPlainName(name)) return result;
  // Only the file name of the old path counts; its folder is ignored. The result is set only when
  // a file of that name already lies in the photo folder, and nothing is copied.
  const std::wstring candidate = GeoTaggedPhotosFilePath() + name;
  if (win::FileExists(candidate)) result.Value(candidate);
  return result;
}

std::pair<bool, JnxOverlayData_t> MoveJnx(JnxOverlayData_t const& overlay, std::wstring const& source,
                                          std::wstring const& destination) {
  win::EnsureValidPath(destination);
  // On failure the returned overlay is an empty one, not the caller's, so it must not be stored.
  if (!win::CopyFile(source, destination)) return {false, JnxOverlayData_t()};
  JnxOverlayData_t moved = overlay;
  moved.JnxFilePath(destination);
  return {true, moved};
}

std::tuple<bool, KmlOverlayData_t, GroundOverlayMap_t> MoveKmlOverlay(KmlOverlayData_t const& overlay,
                                                                      GroundOverlayMap_t const& groundOverlays,
                                                                      std::wstring const& oldFolder,
                                                                      std::wstring const& newFolder) {
  using namespace gdb_side_file_folders;
  // Nothing to move. The overlay and map returned with false are empty, and the caller keeps its
  // own.
  if (overlay.FolderPath() == newFolder) return {false, KmlOverlayData_t(), GroundOverlayMap_t()};
  win::EnsureValidPath(newFolder);
  KmlOverlayData_t moved = overlay;
  moved.FolderPath(newFolder);
  GroundOverlayMap_t movedGrounds;
  for (auto const& [key, ground] : groundOverlays) {
    KmlGroundOverlay_t copy = ground;
    // File and image are copied independently. One that cannot be copied keeps its old path in the
    // new record, and the move still counts as done, so true does not mean that every file was
    // copied.
    const glo::Optional_t<std::wstring> file = CopyBelow(win::NormalizePath(ground.FilePath()), oldFolder, newFolder);
    if (file.IsKnown()) copy.FilePath(file.Value());
    const glo::Optional_t<std::wstring> image = CopyBelow(win::NormalizePath(ground.ImagePath()), oldFolder, newFolder);
    if (image.IsKnown()) copy.ImagePath(image.Value(), false, false);
    movedGrounds.emplace(key, std::move(copy));
  }
  return {true, std::move(moved), std::move(movedGrounds)};
}

}  // namespace gdb
