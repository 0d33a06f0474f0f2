/*
 * Builds the record of an imported KML overlay from new or older data, moves it to and from the
 * versioned stream, and deletes its folder on disk. Write and Read handle the fields in the same
 * order and test the same version constants, so a change to one needs the matching change in the
 * other. Read fills a local record and commits it at the end. The cleanup resolves the paths it
 * compares first, because the helpers judge nesting by path components.
 */
#include "GDB_KmlOverlayData.h"

#include <climits>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <system_error>

#include "BASE_Exception.h"
#include "BASE_FsPath.h"
#include "BASE_Utf.h"
#include "BIN_Stream.h"
#include "DOC_Document.h"
#include "GDB_OldOverlay.h"
#include "GDB_OptionalTime.h"
#include "GDB_PathNesting.h"
#include "GDB_Versioned.h"
#include "GDB_WorkspaceFilePath.h"
#include "GEO_BoxWithAlt.h"
#include "WIN_Encoding.h"
#include "WIN_FileOps.h"
#include "WIN_Workspace.h"

namespace gdb {

namespace gdb_kml_overlay_data {

namespace fs = std::filesystem;

// From this data version on the box has no altitude flags.
constexpr unsigned short gcPlainBoxVersion = 144;
constexpr unsigned short gcDrawOrderVersion = 147;
constexpr unsigned short gcExtensionsVersion = 188;

// The path without trailing separators ("/a/b/" is the folder "/a/b").
fs::path FolderOf(std::wstring const& text) {
  // "/a/b/" has no filename, so one step to its parent gives "/a/b" and the loop ends. A bare root
  // is its own parent; the has_relative_path test keeps it from looping forever.
  fs::path path = base::file::FsPath(text);
  while (!path.has_filename() && path.has_relative_path()) path = path.parent_path();
  return path;
}

// The path with the links of its folders resolved; its last component is kept as it is,
// so that a link there is seen as a link. Empty when it cannot be resolved.
fs::path ResolveFolders(fs::path const& path) {
  std::error_code error;
  // weakly_canonical accepts a path whose last parts do not exist, so a folder that is already
  // gone still resolves.
  const fs::path folder = fs::weakly_canonical(path.parent_path(), error);
  if (error) return fs::path();
  return folder / path.filename();
}

// Tested in both directions, since either path may be the outer one.
bool Nested(fs::path const& a, fs::path const& b) { return ComponentsBelow(a, b) >= 0 || ComponentsBelow(b, a) >= 0; }

}  // namespace gdb_kml_overlay_data

KmlOverlayData_t::KmlOverlayData_t(GroundOverlayList_t const& groundOverlays, geo::Box_t const& box,
                                   std::wstring const& folderPath)
    : mBox(box), mFolderPath(folderPath), mDownloadsFinished(true) {
  for (auto const& [key, overlay] : groundOverlays) {
    mGroundOverlays.insert(key);
    // Counts list entries, whereas the set above keeps a repeated key once. An empty list leaves
    // the count at 0 and the downloads finished.
    if (overlay.IsDownloadable()) ++mDownloadableCount;
    if (overlay.DownloadState() < KmlGroundOverlay_t::cancelled) mDownloadsFinished = false;
  }
}

// The draw order and the extensions are not taken from the old record; they keep their defaults,
// 20 for the draw order.
KmlOverlayData_t::KmlOverlayData_t(OldOverlayData_t const& old)
    : mBox(old.box),
      mFolderPath(old.path),
      mDownloadableCount(old.downloadableCount),
      mDownloadsFinished(old.downloadsFinished),
      mAddedTime(old.addedTime) {
  BASE_ASSERT(!old.jnxMetadata.IsKnown());
  for (OldGroundOverlayId_t const& key : old.groundOverlays) mGroundOverlays.insert(KmlGroundOverlayId_t(key));
}

void KmlOverlayData_t::CleanupFilesOnDisk(std::vector<std::wstring> const& foldersInUse) const {
  using namespace gdb_kml_overlay_data;
  // Must come before the path is resolved, as resolving folds parent references away.
  if (mFolderPath.empty() || HoldsParentReference(mFolderPath)) return;
  try {
    const std::wstring workspace = win::AppWorkspace();
    const fs::path folder = FolderOf(mFolderPath);
    if (workspace.empty() || !folder.is_absolute() || !folder.has_filename()) return;
    std::error_code error;
    const fs::path root = fs::weakly_canonical(FolderOf(workspace), error);
    // Unlike the root, the target keeps its last component unresolved. Were a link there followed,
    // the checks and the deletion would apply to the folder it points to.
    const fs::path target = ResolveFolders(folder);
    // The workspace and its top-level folders (the folders of all overlays, photos,
    // databases) are shared; an overlay's own folder lies at least one level further down.
    if (error || target.empty() || ComponentsBelow(target, root) < 2) return;
    // One folder in use that cannot be resolved stops the whole cleanup, because overlap with it
    // cannot be ruled out.
    for (std::wstring const& used : foldersInUse) {
      if (used.empty()) continue;
      const fs::path other = fs::weakly_canonical(FolderOf(used), error);
      if (error || Nested(other, target)) return;
    }
    // symlink_status does not follow a link, so the link branch can be reached. A target that is
    // neither link nor directory is left alone.
    const fs::file_status status = fs::symlink_status(target, error);
    if (error) return;
    if (fs::is_symlink(status)) {
      fs::remove(target, error);
    } else if (fs::is_directory(status)) {
      win::RemoveFolderAndContents(base::file::WidePath(target));
    }
  } catch (...) {
    // Whatever could not be deleted stays.
  }
}

void KmlOverlayData_t::Write(doc::Output_t& out) const {
  using namespace gdb_kml_overlay_data;
  bin::ostream& s = out.Stream();
  if (DataVersion(out) >= gcPlainBoxVersion) {
    out << mBox;
  } else {
    out << geo::BoxWithAlt_t(mBox);
  }
  WriteWorkspaceFilePath(mFolderPath, out);
  s << mDownloadableCount << mDownloadsFinished;
  if (mAddedTime.IsKnown()) {
    // The stream holds the time in 32 bits, while long is wider on some platforms.
    const long seconds = mAddedTime.Value().Seconds();
    if (seconds > INT32_MAX || seconds < INT32_MIN) BASE_THROW(base::except::OutOfRange_t, L"");
  }
  out << mAddedTime;
  if (mGroundOverlays.size() > UINT32_MAX) BASE_THROW(base::except::OutOfRange_t, L"");
  s << static_cast<uint32_t>(mGroundOverlays.size());
  for (KmlGroundOverlayId_t const& key : mGroundOverlays) key.Write(out);
  if (DataVersion(out) >= gcDrawOrderVersion) s << mDrawOrder;
  if (DataVersion(out) >= gcExtensionsVersion) mExtensions.Write(out);
}

void KmlOverlayData_t::Read(doc::Input_t& in) {
  using namespace gdb_kml_overlay_data;
  bin::istream& s = in.Stream();
  if (!s.good()) return;
  // Fields that an older data version lacks keep the defaults of this fresh record.
  KmlOverlayData_t f;
  if (DataVersion(in) >= gcPlainBoxVersion) {
    in >> f.mBox;
  } else {
    geo::BoxWithAlt_t box;
    in >> box;
    f.mBox = geo::Box_t(box);
  }
  f.mFolderPath = ReadWorkspaceFilePath(in);
  s >> f.mDownloadableCount >> f.mDownloadsFinished;
  in >> f.mAddedTime;
  uint32_t count = 0;
  s >> count;
  // The count comes from the stream and may be damaged, so the first failed read ends the loop.
  for (uint32_t i = 0; i < count && s.good(); ++i) {
    KmlGroundOverlayId_t key;
    key.Read(in);
    if (s.good()) f.mGroundOverlays.insert(std::move(key));
  }
  if (DataVersion(in) >= gcDrawOrderVersion) s >> f.mDrawOrder;
  if (DataVersion(in) >= gcExtensionsVersion) f.mExtensions.Read(in);
  CommitIfGood(in, *this, std::move(f));
}

KmlOverlayDataId_t::KmlOverlayDataId_t(OldOverlayDataId_t const& old) : mName(old.Name()) {}

std::wstring KmlOverlayDataId_t::String() const { return L"KML overlay: " + mName.Str(); }

}  // namespace gdb
