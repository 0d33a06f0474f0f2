/*
 * Builds the editor's folder paths as text and provides the path helpers that other code joins,
 * splits and normalises them with. Each database path extends the one above it, so a change to the
 * data folder moves them all. The library paths start from a stored user default and pass through
 * the same normalising as other paths. The helpers work on the characters alone; the disk is
 * touched only when a folder's shown name is written.
 */
#include "PROJECT_AppFolders.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>

#include "BASE_FileManager.h"
#include "BASE_FsPath.h"
#include "BASE_String.h"
#include "BASE_System.h"
#include "BASE_UserFolders.h"
#include "FND_AtomicFile.h"
#include "FND_UserDefaults.h"
#include "WIN_Folders.h"
#include "WIN_SystemInfo.h"

namespace project_app_folders {

// True when the path, its closing "/" characters aside, has no empty, "." or ".."
// component (a leading "/" aside), so that normalising it changes nothing.
bool IsNormalForm(const std::wstring& path) {
  // Trailing "/" characters are left out of the check, since StandardizePath trims them itself:
  // "/a/b//" is judged as "/a/b".
  size_t end = path.size();
  while (end > 1 && path[end - 1] == L'/') --end;
  size_t start = path[0] == L'/' ? 1 : 0;
  if (start == 1 && end == 1) return true;  // the root
  // Runs once more when `start` equals `end`, so an empty path meets a component of length 0 and
  // gives false. After the last component `slash` is `end`, which puts `start` past it and ends
  // the loop.
  while (start <= end) {
    size_t slash = path.find(L'/', start);
    if (slash == std::wstring::npos || slash > end) slash = end;
    const size_t length = slash - start;
    if (length == 0) return false;
    if (path[start] == L'.' && (length == 1 || (length == 2 && path[start + 1] == L'.'))) return false;
    start = slash + 1;
  }
  return true;
}


// Relies on wchar_t holding a whole code point, as on Linux; the byte order mark comes first.
std::string Utf16LittleEndianWithMark(const std::wstring& text) {
  std::string bytes = "\xFF\xFE";
  auto unit = [&bytes](uint32_t u) {
    bytes.push_back(static_cast<char>(u & 0xFF));
    bytes.push_back(static_cast<char>((u >> 8) & 0xFF));
  };
  for (wchar_t c : text) {
    const uint32_t code = static_cast<uint32_t>(c);
    if (code >= 0x10000 && code <= 0x10FFFF) {
      // A code point above 0xFFFF becomes a surrogate pair: 0x1F600 less 0x10000 is 0xF600, whose
      // upper bits give 0xD83D and whose lower ten give 0xDE00.
      unit(0xD800 + ((code - 0x10000) >> 10));
      unit(0xDC00 + ((code - 0x10000) & 0x3FF));
    } else {
      unit(code > 0x10FFFF ? 0xFFFD : code);
    }
  }
  return bytes;
}

// Quotes and backslashes get a backslash before them, so that neither can end or alter the quoted
// string: a"b becomes "a\"b".
std::wstring Quoted(const std::wstring& text) {
  std::wstring out = L"\"";
  for (wchar_t c : text) {
    if (c == L'"' || c == L'\\') out.push_back(L'\\');
    out.push_back(c);
  }
  return out + L"\"";
}

}  // namespace project_app_folders

namespace app {

std::wstring AppDataPath() { return win::AppDataPath(base::system::AppMetaData().ProductName()); }

std::wstring AppDatabasePath() { return AppDataPath() + L"Database/0/"; }

std::optional<std::wstring> UserMoviesPath() {
  const std::wstring videos = base::system::UserVideosPath();
  // Stops here, since appending to an empty text would give the relative path "Talvex/".
  if (videos.empty()) return std::nullopt;
  return videos + L"Talvex/";
}

std::wstring AppProjectInfosPath() { return AppDatabasePath() + L"Projects/"; }
std::wstring AppRawMovieInfosPath() { return AppDatabasePath() + L"RawMovies/"; }
std::wstring AppFITPath() { return AppDatabasePath() + L"FIT/"; }

std::wstring LibraryUrl() {
  const std::optional<std::string> stored = fnd::UserDefaults_t::Standard().StringForKey("LibraryPath");
  if (!stored || stored->empty()) return std::wstring();
  // The added "/" marks the text as a folder for StandardizePath, which keeps just one at the end:
  // a stored "/clips/" becomes "/clips//" and then "/clips/".
  return StandardizePath(base::string::WStringWithNSString(*stored) + L"/");
}

std::wstring LibraryPath() {
  std::wstring path = LibraryUrl();
  while (path.size() > 1 && path.back() == L'/') path.pop_back();
  return path;
}

// The key on the left of the line is the folder's own name on disk, so it has to be written again
// after the folder is renamed.
bool UpdateFolderDisplayName(const std::wstring& folder, const std::wstring& name) {
  std::wstring folderName = LastPathComponent(folder);
  const std::wstring suffix = L".localized";
  // The suffix is cut from the key only; the paths below still use the full name. "Trip.localized"
  // gives the key "Trip".
  if (folderName.size() >= suffix.size() && folderName.compare(folderName.size() - suffix.size(), suffix.size(), suffix) == 0) {
    folderName.resize(folderName.size() - suffix.size());
  }
  const std::wstring line = project_app_folders::Quoted(folderName) + L" = " + project_app_folders::Quoted(name) + L";";
  const std::string subfolder = base::file::platform::SystemPath(JoinPath(folder, L".localized"));
  const std::string file = base::file::platform::SystemPath(JoinPath(JoinPath(folder, L".localized"), L"en.strings"));
  if (file.empty() || subfolder.empty()) return false;
  std::string error;
  // The subfolder has to exist before the file can be written into it.
  if (!base::file::platform::CreateFolder(subfolder, true, 0755, nullptr, &error)) {
    win::Log(L"Failed to make the folder for the shown name: " + base::string::WStringWithNSString(error));
    return false;
  }
  if (!fnd::WriteFileAtomically(file, project_app_folders::Utf16LittleEndianWithMark(line), &error)) {
    win::Log(L"Failed to write the folder's shown name: " + base::string::WStringWithNSString(error));
    return false;
  }
  // Touch the folder so that file viewers notice the new name.
  ::utimensat(AT_FDCWD, base::file::platform::SystemPath(folder).c_str(), nullptr, 0);
  // The result of the touch is not checked, so true means that the strings file was written,
  // whatever became of the modification time.
  return true;
}

std::wstring StandardizePath(const std::wstring& path) {
  if (path.empty()) return path;
  // Noted before any trimming, because both branches below drop the final "/" and put it back only
  // if it was there.
  const bool folder = path.back() == L'/';
  // Most paths are already in normal form (no empty, "." or ".." components): they keep
  // their text without the round trip through the file system library, which a library of
  // thousands of clips would pay several times for every record.
  if (project_app_folders::IsNormalForm(path)) {
    std::wstring normal = path;
    while (normal.size() > 1 && normal.back() == L'/') normal.pop_back();
    if (folder && normal != L"/") normal.push_back(L'/');
    return normal;
  }
  // Works on the text alone and follows no links: "/a/../b/" becomes "/b/" even where "/a" is a
  // link to another place.
  std::wstring normal = base::file::WidePath(base::file::FsPath(path).lexically_normal());
  while (normal.size() > 1 && normal.back() == L'/') normal.pop_back();
  if (folder && normal != L"/") normal.push_back(L'/');
  return normal;
}

// Strips the separators on both sides of the joint: "/a//" and "//b" give "/a/b". With an empty
// folder the name comes back untouched, its leading "/" included; with an empty name the folder
// comes back ending in "/".
std::wstring JoinPath(const std::wstring& folder, const std::wstring& name) {
  if (folder.empty()) return name;
  std::wstring joined = folder;
  while (joined.size() > 1 && joined.back() == L'/') joined.pop_back();
  std::size_t start = 0;
  while (start < name.size() && name[start] == L'/') ++start;
  // The root already ends in its separator; a second one would give "//b".
  if (joined != L"/") joined.push_back(L'/');
  return joined + name.substr(start);
}

std::wstring LastPathComponent(const std::wstring& path) {
  std::wstring trimmed = path;
  while (trimmed.size() > 1 && trimmed.back() == L'/') trimmed.pop_back();
  const std::size_t slash = trimmed.find_last_of(L'/');
  // The root has no part after its "/", so it is returned as its own last component rather than as
  // an empty text.
  if (slash == std::wstring::npos || trimmed == L"/") return trimmed;
  return trimmed.substr(slash + 1);
}

// The result keeps its closing "/": "/a/b/" gives "/a/". A bare name such as "b" gives an empty
// text, and both "/b" and "/" give "/".
std::wstring DeletingLastPathComponent(const std::wstring& path) {
  std::wstring trimmed = path;
  while (trimmed.size() > 1 && trimmed.back() == L'/') trimmed.pop_back();
  const std::size_t slash = trimmed.find_last_of(L'/');
  if (slash == std::wstring::npos) return std::wstring();
  return slash == 0 ? L"/" : trimmed.substr(0, slash + 1);
}

std::wstring PathExtension(const std::wstring& path) {
  const std::wstring name = LastPathComponent(path);
  const std::size_t dot = name.find_last_of(L'.');
  // A dot in first place marks a hidden file, not an extension: ".profile" gives nothing, while
  // "x.tar.gz" gives "gz".
  if (dot == std::wstring::npos || dot == 0) return std::wstring();
  return name.substr(dot + 1);
}

bool PlainFileName(const std::wstring& stored, std::wstring& name, const std::wstring& context) {
  std::wstring plain = stored;
  const std::size_t slash = plain.find_last_of(L'/');
  // Unlike LastPathComponent, a final "/" is not ignored here: "clips/" leaves an empty name,
  // which is refused below.
  if (slash != std::wstring::npos) plain = plain.substr(slash + 1);
  if (plain.empty() || plain == L"." || plain == L"..") {
    win::Log(L"WARNING: " + context + L": refused the file name \"" + stored + L"\", which names no file of its folder");
    return false;
  }
  if (plain != stored) {
    win::Log(L"WARNING: " + context + L": the file name \"" + stored + L"\" was cut to \"" + plain + L"\"");
  }
  // Assigned only on success, so a refused name leaves the caller's `name` as it was. Coming after
  // the last use of `stored`, it also allows both arguments to be the same string.
  name = plain;
  return true;
}

}  // namespace app
