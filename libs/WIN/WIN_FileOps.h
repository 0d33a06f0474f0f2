// File and folder operations of the platform layer on wide POSIX paths: existence,
// sizes and dates, the locked flag, folder creation and removal, moves, free space,
// plain streams, a folder-tree search, file-name cleaning and a bitmap reader.
//
// Where a failure must be visible these throw file errors carrying the offending path;
// their source position is the fixed one of this module ("libs/WIN/mac/impl/WIN_Utilities"
// and the line of each failure), which callers and logs use to tell the failures apart.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <list>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "BASE_Exception.h"
#include "GLO_Optional.h"
#include "GLO_Time.h"

namespace win {

// A failed file operation, with its path.
class FileError_t : public base::file::Exception_t {
 public:
  FileError_t(const char* file, uint16_t line, const std::wstring& path);
  FileError_t(const char* file, uint16_t line, const std::wstring& message, const std::wstring& path);
};

// The one attribute flag with a meaning: the file is locked against changes.
constexpr uint32_t gcFileAttributeReadOnly = 1;

// ---- Existence and kind (links followed) ----
bool FileExists(const std::wstring& path);
bool FileExists(const std::string& path);
bool DirectoryExists(const std::wstring& path);
bool DirectoryExists(const std::string& path);
bool IsDirectory(const std::wstring& path);
// True when no file lies anywhere below the folder (empty sub-folders do not count).
bool IsDirectoryEmpty(const std::wstring& path);
// The locked state of the item; false when its attributes cannot be read.
bool FileIsReadOnly(const std::wstring& path);

// ---- Sizes and dates ----
uint64_t FileSize(const std::wstring& path);
// The sizes of everything below the folder that is not a folder; links are counted as
// themselves and not followed.
uint64_t DirectorySize(const std::wstring& path);
// Whole seconds; time 0 for a missing file.
glo::Time_t FileModificationDate(const std::wstring& path);
// Linux keeps no settable creation date: this always answers false and changes nothing.
// Readers take the birth time where the file system records one, else the modification
// time (see CloneTimeStamps).
bool SetFileCreationTimeStamp(const std::wstring& path, const glo::Time_t& time);
bool SetFileWriteTimeStamp(const std::wstring& path, const glo::Time_t& time);
// Gives target the modification time of source (links of source resolved); the birth
// time cannot be set here, so a copy keeps its source's modification time only.
bool CloneTimeStamps(const std::wstring& source, const std::wstring& target);
bool CloneTimeStamps(const std::string& source, const std::string& target);
// The path whose item was modified last (the later path of the list on equal dates);
// empty when none of them has a date.
std::wstring MostRecentlyEditedFile(const std::vector<std::wstring>& paths);
// Sets the item's times to now, creating an empty file when there is none.
void TouchFile(const std::wstring& path);

// ---- The locked flag ----
// The immutable flag of Linux file systems needs a privilege (CAP_LINUX_IMMUTABLE) that
// the programs do not have, so the locked state is kept in the permission bits: a
// locked item has no write permission for anybody; unlocking gives the owner write
// permission back. Failures are ignored.
void MakeFileWritable(const std::wstring& path);
void AddFileAttributes(const std::wstring& path, uint32_t flags);
void StripFileAttributes(const std::wstring& path, uint32_t flags);

// ---- Creating folders ----
// False when the folder exists; otherwise creates it without missing parents. Throws
// fil::FileWriteProtectError_t (read-only volume) or win::FileError_t.
bool CreateDirectory(const std::wstring& path);
bool CreateDirectory(const std::string& path);
// The same, creating missing parents. A failure is noted in the crash context buffer and
// thrown as an error; showing it is left to the user interface.
bool CreateDirectoryEx(const std::wstring& path);
void EnsureValidPath(const std::wstring& path);
// folder must be an existing folder (else win::FileError_t); then the folder part of
// folder + relative is made.
void EnsureValidPath(const std::wstring& folder, const std::wstring& relative);

// ---- Removing ----
// False for a missing item or a folder; throws base::file::Exception_t when removal fails.
bool RemoveFile(const std::wstring& path);
bool RemoveFile(const std::wstring& path, uint32_t flags);
// Removes the files directly in folder whose names match "*." + extension, case ignored.
bool RemoveFiles(const std::wstring& folder, const std::wstring& extension);
// Removes the folder with everything in it (nothing when there is no folder). Links in
// the tree are removed themselves, never followed.
void RemoveFolderAndContents(const std::wstring& path);
void RemoveFolder(const std::wstring& path);

namespace detail {
void RemoveFolderTree(const std::wstring& path, uint32_t flags,
                      const std::function<void(unsigned int)>& increment);
}  // namespace detail

// Removes the tree file by file: the flags are stripped from each file first and each
// file's size is reported with progress->Increment(size). Progress is the progress
// record of the task layer (any type with Increment(unsigned int)); null for none.
template <class Progress>
void RemoveFolderAndContents(const std::wstring& path, uint32_t flags, Progress* progress) {
  std::function<void(unsigned int)> increment;
  if (progress) increment = [progress](unsigned int n) { progress->Increment(n); };
  detail::RemoveFolderTree(path, flags, increment);
}

// ---- Moving, renaming, copying ----
bool MoveFile(const std::wstring& from, const std::wstring& to);
bool RenameFile(const std::wstring& from, const std::wstring& to);
bool ReplaceFile(const std::wstring& source, const std::wstring& target);
// Copies a folder to target, replacing what is there; throws with a localised text when
// the source cannot be found, space is short or the old target cannot be removed.
void CopyBundle(const std::wstring& source, const std::wstring& target);

// ---- Disk space (of the volume holding path, or its parent folder when path is missing) ----
uint64_t GetFreeDiskSpacePath(const std::wstring& path);
uint64_t GetFreeDiskSpacePath(const std::string& path);
uint64_t GetFreeDiskSpace(const std::wstring& path);
uint64_t GetFreeDiskSpace(const std::string& path);
uint64_t GetDiskCapacity(const std::wstring& path);
uint64_t GetUsedDiskSpace(const std::wstring& path);
// Free bytes of the volume holding path's folder plus the size of the file at path
// (which will be replaced) cover bytes.
bool SufficientSpaceOnVolume(uint64_t bytes, const std::wstring& path);

namespace detail {
// The sufficiency rule on its own: free bytes plus the size being replaced cover bytes.
bool SufficientSpace(uint64_t bytes, uint64_t freeBytes, uint64_t replacedBytes);
}  // namespace detail

// ---- Streams (returned also when the file cannot be opened, with the fail state set) ----
std::unique_ptr<std::ofstream> CreateOutputFileStream(const std::wstring& path);
std::unique_ptr<std::ifstream> CreateInputFileStream(const std::wstring& path);

// ---- Searching and names ----
// "Backups.backupdb", ".Trashes", ".spotlight".
const std::set<std::wstring>& SystemFolderNameIgnores();
// The files below folder (which ends with "/") whose extension (with its ".") equals
// extension without regard to case, at most maxDepth levels deep, skipping folders named
// in ignoredNames. Sub-folder results come first, the last enumerated at the very front.
std::list<std::wstring> RecursiveFindFile(const std::wstring& folder,
                                          const glo::Optional_t<std::wstring>& extension,
                                          unsigned int maxDepth,
                                          const std::set<std::wstring>& ignoredNames);
// Drops < > ? * : " / \ | from name, or replaces each by replacement when it is not 0.
std::wstring RemoveInvalidFilenameCharacters(const std::wstring& name, wchar_t replacement = 0);

// Reads a BMP file: header gets the bytes between the 14-byte file header and the pixel
// data, pixels the pixel data. Throws base::file::Exception_t for anything malformed.
void OpenBitmap(const std::wstring& path, std::vector<uint8_t>& header, std::vector<uint8_t>& pixels);

}  // namespace win
