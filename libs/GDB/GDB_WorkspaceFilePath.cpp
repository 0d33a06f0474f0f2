/*
 * Translates file paths between the form stored in documents and absolute paths in the workspace,
 * and deletes files and folders there. Paths read from a document are refused when they hold a
 * ".." component, and a refused path comes back empty. Deletion checks where the path really
 * leads, with links resolved, before it removes anything.
 */
#include "GDB_WorkspaceFilePath.h"

#include <filesystem>
#include <system_error>

#include "BASE_FsPath.h"
#include "DOC_Document.h"
#include "GDB_PathNesting.h"
#include "GDB_Versioned.h"
#include "WIN_FileOps.h"
#include "WIN_Workspace.h"

namespace gdb {

namespace gdb_workspace_file_path {

// The first data version whose stored paths are relative to the workspace.
constexpr unsigned short gcFirstRelativeVersion = 166;

bool IsSeparator(wchar_t c) { return c == L'/' || c == L'\\'; }

// Whether `inner` is `outer` or lies below it, component by component.
bool IsWithin(std::filesystem::path const& inner, std::filesystem::path const& outer) {
  return ComponentsBelow(inner, outer) >= 0;
}

}  // namespace gdb_workspace_file_path

// Looks at whole components split at either separator: "a/../b" and "a\..\b" match, while "a..b"
// and "..." do not.
bool HoldsParentReference(std::wstring const& path) {
  using gdb_workspace_file_path::IsSeparator;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = start;
    while (end < path.size() && !IsSeparator(path[end])) ++end;
    if (end - start == 2 && path[start] == L'.' && path[start + 1] == L'.') return true;
    start = end + 1;
  }
  return false;
}

// A document without a folder gets the path unchanged.
void WriteWorkspaceFilePath(std::wstring const& path, doc::Output_t& out) {
  // An empty path stays empty under every workspace: most items name no file, and the
  // workspace lookup (its settings read each time) is then skipped.
  out.Stream() << (out.Folder().empty() || path.empty() ? path : win::wsp::AbsoluteToRelativePath(path));
}

void WriteOptionalWorkspaceFilePath(glo::Optional_t<std::wstring> const& path, doc::Output_t& out) {
  if (path.IsKnown()) {
    out.Stream() << true;
    WriteWorkspaceFilePath(path.Value(), out);
    return;
  }
  out.Stream() << false;
  // Some documents keep a string even after a false flag. The reader tests the same condition, so
  // both must agree or later fields are read from the wrong place.
  if (HasPlaceholders(out)) out.Stream() << std::wstring();
}

std::wstring ConvertStreamPathToWorkspaceFilePath(std::wstring const& path, doc::Input_t const& in) {
  using namespace gdb_workspace_file_path;
  // Tested before the conversion and again on its result, as the joined path could hold ".." as
  // well.
  if (HoldsParentReference(path)) return std::wstring();
  if (in.Folder().empty() || path.empty()) return path;
  const std::wstring converted = DataVersion(in) >= gcFirstRelativeVersion ? win::wsp::RelativeToAbsolutePath(path)
                                                                         : win::wsp::ToWorkspaceAbsolutePath(path);
  return HoldsParentReference(converted) ? std::wstring() : converted;
}

// Empty stands for three cases here: a failed stream, a refused path and a path stored empty.
std::wstring ReadWorkspaceFilePath(doc::Input_t& in) {
  std::wstring path;
  in.Stream() >> path;
  if (!in.Stream().good()) return std::wstring();
  return ConvertStreamPathToWorkspaceFilePath(path, in);
}

glo::Optional_t<std::wstring> ReadOptionalWorkspaceFilePath(doc::Input_t& in) {
  bin::istream& s = in.Stream();
  bool present = false;
  s >> present;
  std::wstring path;
  // The placeholder string is read even when the flag is false, to move the stream past it.
  if (s.good() && (present || HasPlaceholders(in))) s >> path;
  glo::Optional_t<std::wstring> result;
  if (!s.good() || !present) return result;
  const std::wstring converted = ConvertStreamPathToWorkspaceFilePath(path, in);
  // A refused path is absent; an empty one stays an empty path.
  if (!converted.empty() || path.empty()) result.Value(converted);
  return result;
}

bool RemoveWorkspaceFile(std::wstring const& path) {
  namespace fs = std::filesystem;
  const std::wstring workspace = win::AppWorkspace();
  if (path.empty() || workspace.empty() || HoldsParentReference(path)) return false;
  const fs::path target = base::file::FsPath(path);
  if (!target.is_absolute() || !target.has_filename()) return false;
  std::error_code error;
  const fs::path root = fs::weakly_canonical(base::file::FsPath(workspace), error);
  if (error) return false;
  // Only the parent folder is resolved, not the last component. If the file is itself a link, the
  // link is removed and its target stays.
  const fs::path folder = fs::weakly_canonical(target.parent_path(), error);
  if (error || !gdb_workspace_file_path::IsWithin(folder, root)) return false;
  const fs::path file = folder / target.filename();
  const fs::file_status status = fs::symlink_status(file, error);
  // Folders and special files are refused, and so is a name that does not exist.
  if (error || !(fs::is_regular_file(status) || fs::is_symlink(status))) return false;
  return fs::remove(file, error) && !error;
}

bool RemoveWorkspaceFolder(std::wstring const& folder, std::wstring const& workspace) {
  namespace fs = std::filesystem;
  if (folder.empty() || workspace.empty() || HoldsParentReference(folder)) return false;
  fs::path target = base::file::FsPath(folder);
  if (!target.is_absolute()) return false;
  std::error_code error;
  // Compared without trailing separators, so that "<workspace>/" is the workspace itself.
  const auto resolved = [&error](fs::path path) {
    path = fs::weakly_canonical(path, error);
    while (!path.has_filename() && path.has_parent_path() && path != path.root_path()) path = path.parent_path();
    return path;
  };
  const fs::path root = resolved(base::file::FsPath(workspace));
  if (error) return false;
  const fs::path inner = resolved(target);
  // The workspace itself is refused; only a folder below it may go.
  if (error || inner == root || !gdb_workspace_file_path::IsWithin(inner, root)) return false;
  // A path that names a plain file or nothing at all ends here.
  if (!fs::is_directory(fs::symlink_status(target, error)) || error) return false;
  win::RemoveFolderAndContents(folder);
  return true;
}

}  // namespace gdb
