// File utilities on wide-text paths: existence tests, copies that keep a dated backup
// until they succeed, moves, removals, folder creation and listing, a recursive search
// for files of one extension and free file names with a " (n)" counter.
//
// The boolean operations log the system's description of a failure to the console log
// and return false; nothing here throws.
#pragma once

#include <list>
#include <set>
#include <string>
#include <vector>

#include "BASE_Optional.h"

namespace base::file {

// An existing entry that is not a folder (links followed).
bool Exists(const std::wstring& path);
// An existing folder (links followed).
bool DirectoryExists(const std::wstring& path);

// Copies a file or a folder with its contents. An existing destination is first moved
// to "<destination><current date>.bak"; when the copy fails it is put back. The backup
// never stays behind.
bool Copy(const std::wstring& source, const std::wstring& destination);
bool Move(const std::wstring& source, const std::wstring& destination);
// Removes a file; true when there is none (folders are never removed by it).
bool Remove(const std::wstring& path);
// Removes a folder with everything in it; true when there is none. Links inside are
// removed, never followed.
bool RemoveDirectory(const std::wstring& path);
// Creates the folder with its missing parents; true when it exists afterwards.
bool CreateDirectory(const std::wstring& path);
// Makes sure the folder part of path exists, unless path names an existing file.
void EnsureValidPath(const std::wstring& path);

// The full paths of the folder's entries that are folders (links followed).
std::vector<std::wstring> EnumerateSubFolders(const std::wstring& path);

// The files below folder whose extension (with its ".") equals `extension` without
// regard to case (all files when none is given), searching at most maxDepth levels and
// skipping folders named in excludedFolders. Within a folder the results of its
// sub-folders come first, the last enumerated at the front.
std::list<std::wstring> RecursiveFindFile(const std::wstring& folder,
                                          const base::containers::optional<std::wstring>& extension,
                                          unsigned int maxDepth,
                                          const std::set<std::wstring>& excludedFolders);

// `name` when folder + "/" + name is no file, else the first free IncrementFileName.
std::wstring UniqueFileName(const std::wstring& name, const std::wstring& folder);
// "clip.mp4" -> "clip (2).mp4", "clip (2).mp4" -> "clip (3).mp4". The folder part of
// the input is dropped.
std::wstring IncrementFileName(const std::wstring& name);

// The POSIX access test (mode R_OK, W_OK, X_OK, F_OK bits) on a UTF-8 path.
bool IsFilePathAccessible(const std::string& path, int mode);

}  // namespace base::file
