/*
 * Carries out file and folder operations for callers that mostly hold wide-text paths, handing the
 * work to the platform file layer or to POSIX calls. Simple queries about size, date or existence
 * answer with zero or false for an item that cannot be read, while creating and removing report
 * failures mainly by exceptions with a fixed source position. The folder walks list entries
 * through FoundFile_t and recurse with paths built by plain concatenation, so slashes matter.
 * Locking a file means nothing more than changing its write permission bits. No results are
 * cached, so an answer holds only for the moment of the call.
 */
#include "WIN_FileOps.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>

#include "BASE_File.h"
#include "BASE_FileManager.h"
#include "BASE_Path.h"
#include "BASE_String.h"
#include "BASE_System.h"
#include "BASE_Utf.h"
#include "FIL_Exception.h"
#include "FIL_File.h"
#include "GLO_Blackbox.h"
#include "WIN_DebugServer.h"
#include "WIN_FileCopy.h"
#include "WIN_FoundFile.h"

namespace win {
namespace {

namespace bfp = base::file::platform;
using base::string::FromUtf8;
using base::string::ToUtf8;

// The fixed source position of the failures of this module.
constexpr const char* kSource = "libs/WIN/mac/impl/WIN_Utilities";

std::string Sys(const std::wstring& path) { return bfp::SystemPath(path); }

bool StatOf(const std::string& path, bool follow, bfp::ItemInfo_t& info) {
  return bfp::Stat(path, follow, info);
}

std::wstring ParentFolder(const std::wstring& path) {
  std::wstring folder, name;
  base::file::detail::SplitLastComponent(path, folder, name);
  return folder;
}

bool VolumeOf(const std::wstring& path, struct statvfs& vfs, std::wstring& queried) {
  // A file about to be written does not exist yet, so its parent stands in for it, one level up
  // and no further. queried is set even on failure, because the callers name it in their
  // exception.
  queried = path;
  bfp::ItemInfo_t info;
  if (!StatOf(Sys(path), true, info)) {
    queried = ParentFolder(path);
    if (!StatOf(Sys(queried), true, info)) return false;
  }
  return ::statvfs(Sys(queried).c_str(), &vfs) == 0;
}

uint64_t FreeBytes(const std::wstring& path) {
  struct statvfs vfs {};
  std::wstring queried;
  if (!VolumeOf(path, vfs, queried)) throw fil::FileNotFound_t(kSource, 827, queried);
  // f_bavail leaves out the blocks reserved for the superuser. Blocks are counted in units of
  // f_frsize, and the cast keeps the product in 64 bits.
  return static_cast<uint64_t>(vfs.f_bavail) * vfs.f_frsize;
}

void SetLocked(const std::wstring& path, bool locked) {
  const std::string p = Sys(path);
  struct stat st {};
  if (::stat(p.c_str(), &st) != 0) return;
  // Locking takes the write bit from owner, group and others, but unlocking gives it back to the
  // owner alone: 0664 becomes 0444 and then 0644, so the pair does not restore the old mode.
  const mode_t mode = locked ? (st.st_mode & ~static_cast<mode_t>(0222)) : (st.st_mode | S_IWUSR);
  ::chmod(p.c_str(), mode & 07777);
}

uint64_t TreeSize(const std::string& folder) {
  std::vector<std::string> names;
  // A folder that cannot be listed counts as 0, so the total may be too low but the walk goes on.
  if (!bfp::ListFolder(folder, names, nullptr)) return 0;
  uint64_t total = 0;
  for (const std::string& name : names) {
    const std::string path = bfp::JoinPath(folder, name);
    bfp::ItemInfo_t info;
    // Links are measured as links and not entered, which keeps a link to a parent folder from
    // causing endless recursion.
    if (!StatOf(path, false, info)) continue;
    total += info.isDirectory ? TreeSize(path) : info.size;
  }
  return total;
}

bool SetModificationTime(const std::string& path, const struct timespec& when) {
  // The first entry is the access time; UTIME_OMIT leaves it as it is on disk.
  const struct timespec times[2] = {{0, UTIME_OMIT}, when};
  return ::utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

std::string Localized(const char* key) { return base::string::Resource("win", key, __FILE__, __LINE__); }

bool MakeFolder(const std::wstring& path, bool withParents) {
  // False means the folder was already there and true that it was created now; every other outcome
  // throws.
  if (DirectoryExists(path)) return false;
  int code = 0;
  std::string error;
  if (bfp::CreateFolder(Sys(path), withParents, 0777, &code, &error)) return true;
  // A code of 0 is a failure without a system error number. A read-only volume gets its own
  // exception type, so callers can tell it from other failures. This branch adds nothing to the
  // Blackbox, unlike the one for creation with parents below.
  if (!withParents) {
    if (code == 0) throw FileError_t(kSource, 554, path);
    if (code == EROFS) throw fil::FileWriteProtectError_t(kSource, 558, path);
    throw FileError_t(kSource, 562, FromUtf8(error), path);
  }
  const std::string shown = ToUtf8(path);
  if (code == 0) {
    glo::Blackbox().Add("CreateDirectory Failed: " + shown);
    throw FileError_t(kSource, 600, path);
  }
  if (code == EROFS) {
    glo::Blackbox().Add("CreateDirectory Failed with VolumeReadOnlyError: " + shown);
    throw fil::FileWriteProtectError_t(kSource, 605, path);
  }
  // The system gives a description and no separate failure reason.
  const std::string details = std::string(std::strerror(code)) + " / ";
  glo::Blackbox().Add("CreateDirectory Failed with error " + std::to_string(code) + ", '" + details +
                      "' for path: " + shown);
  // Library code shows nothing: the error carries the description and the path, and the
  // user interface that catches it decides what to show.
  throw FileError_t(kSource, 636, FromUtf8(error), path);
}

void FindFiles(const std::wstring& folder, const glo::Optional_t<std::wstring>& extension,
               unsigned int maxDepth, const std::set<std::wstring>& ignored, unsigned int depth,
               bfp::FolderTrail_t& trail, std::list<std::wstring>& result) {
  // folder must end in a slash, since the pattern, the subfolder paths and the results are all
  // made by appending to it.
  for (FoundFile_t found(folder + L"*"); found.IsValid(); ++found) {
    const std::wstring name = found.Name();
    if (found.IsDirectory()) {
      if (name == L"." || name == L"..") continue;
      // The start folder has depth 1, so a maxDepth of 0 or 1 searches it alone and 2 adds its
      // direct subfolders.
      if (ignored.count(name) != 0 || depth >= maxDepth) continue;
      const std::wstring sub = folder + name + L"/";
      // A folder the trail refuses is skipped without a Leave; only a successful Enter is paired
      // with one after the recursion.
      if (!trail.Enter(Sys(sub))) continue;
      std::list<std::wstring> inner;
      FindFiles(sub, extension, maxDepth, ignored, depth + 1, trail, inner);
      trail.Leave();
      // Subfolder results go to the front. With subfolders a and then b listed, the order is the
      // files of b, those of a, and last the folder's own files.
      result.splice(result.begin(), inner);
      continue;
    }
    if (extension.IsKnown()) {
      // The extension includes its dot and starts at the last one, so x.tar.gz is compared as .gz.
      // A name without a dot matches only an empty extension.
      const size_t dot = name.rfind(L'.');
      const std::wstring own = dot == std::wstring::npos ? std::wstring() : name.substr(dot);
      if (!base::string::NoCaseEqual(own, extension.Value())) continue;
    }
    result.push_back(folder + name);
  }
}

uint32_t ReadLe32(const uint8_t* p) {
  // Each byte is widened before the shift, because a promoted int would overflow for a top byte of
  // 0x80 or more. The bytes 36 04 00 00 give 0x436, which is 1078, on a host of either byte order.
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace

FileError_t::FileError_t(const char* file, uint16_t line, const std::wstring& path)
    : base::file::Exception_t(file, line, path) {}

FileError_t::FileError_t(const char* file, uint16_t line, const std::wstring& message,
                         const std::wstring& path)
    : base::file::Exception_t(file, line, message, path) {}

// ---- Existence and kind ----

bool FileExists(const std::string& path) {
  bfp::ItemInfo_t info;
  // Links are followed, so a link with no target does not exist here. Whatever is not a folder
  // counts as a file, devices and pipes included.
  return StatOf(path, true, info) && !info.isDirectory;
}

bool FileExists(const std::wstring& path) { return FileExists(Sys(path)); }

bool DirectoryExists(const std::string& path) {
  bfp::ItemInfo_t info;
  return StatOf(path, true, info) && info.isDirectory;
}

bool DirectoryExists(const std::wstring& path) { return DirectoryExists(Sys(path)); }

bool IsDirectory(const std::wstring& path) { return DirectoryExists(path); }

bool IsDirectoryEmpty(const std::wstring& path) {
  if (path.empty()) ::base::except::Assert_t(kSource, 664);
  std::wstring folder = path;
  if (folder.back() != L'/' && folder.back() != L'\\') folder += L'/';
  for (FoundFile_t found(folder + L"*"); found.IsValid(); ++found) {
    const std::wstring name = found.Name();
    if (name == L"." || name == L"..") continue;
    if (found.IsDirectory()) {
      // Subfolders are allowed as long as they hold no files at any depth: a tree made only of
      // folders counts as empty.
      if (!IsDirectoryEmpty(folder + name)) return false;
    } else {
      return false;
    }
  }
  return true;
}

bool FileIsReadOnly(const std::wstring& path) {
  bfp::ItemInfo_t info;
  // Looks at the mode bits alone, not at what this process may do: 0444 is read-only, while 0464
  // is not, since the group can write. A missing file answers false.
  return StatOf(Sys(path), true, info) && (info.mode & 0222) == 0;
}

// ---- Sizes and dates ----

uint64_t FileSize(const std::wstring& path) {
  bfp::ItemInfo_t info;
  // A result of 0 does not tell a missing file from an empty one.
  return StatOf(Sys(path), true, info) ? info.size : 0;
}

uint64_t DirectorySize(const std::wstring& path) { return TreeSize(Sys(path)); }

glo::Time_t FileModificationDate(const std::wstring& path) {
  bfp::ItemInfo_t info;
  if (!StatOf(Sys(path), true, info)) return glo::Time_t(0L);
  // The stored time can carry a fraction of a second, which the integer cast cuts off.
  return glo::Time_t(static_cast<long>(static_cast<int64_t>(info.modification)));
}

bool SetFileCreationTimeStamp(const std::wstring&, const glo::Time_t&) {
  // No Linux file system lets a program set the birth time of a file.
  return false;
}

bool SetFileWriteTimeStamp(const std::wstring& path, const glo::Time_t& time) {
  // mktime reads its fields as local time, which is why Local() supplies them, and it normalises
  // them in place, so it needs a variable of its own.
  tm fields = time.Local();
  const time_t seconds = std::mktime(&fields);
  return SetModificationTime(Sys(path), {seconds, 0});
}

bool CloneTimeStamps(const std::string& source, const std::string& target) {
  struct stat st {};
  if (::stat(source.c_str(), &st) != 0) return false;
  // Both access and modification time are carried over, with their nanoseconds.
  const struct timespec times[2] = {st.st_atim, st.st_mtim};
  return ::utimensat(AT_FDCWD, target.c_str(), times, 0) == 0;
}

bool CloneTimeStamps(const std::wstring& source, const std::wstring& target) {
  return CloneTimeStamps(Sys(source), Sys(target));
}

std::wstring MostRecentlyEditedFile(const std::vector<std::wstring>& paths) {
  std::wstring latest;
  double latestTime = 0.0;
  bool found = false;
  for (const std::wstring& path : paths) {
    bfp::ItemInfo_t info;
    if (!StatOf(Sys(path), true, info)) continue;
    // With equal times the later path in the list wins. The found flag, rather than a start time
    // of 0, lets a file dated before 1970 be chosen, since its time is negative.
    if (!found || info.modification >= latestTime) {
      latest = path;
      latestTime = info.modification;
      found = true;
    }
  }
  return latest;
}

void TouchFile(const std::wstring& path) {
  // What the system tool "touch" does, without starting a process.
  const std::string p = Sys(path);
  if (p.empty()) return;
  // Without O_TRUNC an existing file keeps its contents. O_NONBLOCK keeps the open from hanging on
  // a pipe that has no reader. If opening fails, the time is set by path instead, which can still
  // work for an owner who lacks write permission. Null times stand for the present moment.
  const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd >= 0) {
    ::futimens(fd, nullptr);
    ::close(fd);
  } else {
    ::utimensat(AT_FDCWD, p.c_str(), nullptr, 0);
  }
}

// ---- The locked flag ----

void MakeFileWritable(const std::wstring& path) { SetLocked(path, false); }

void AddFileAttributes(const std::wstring& path, uint32_t flags) {
  // Other flags are accepted and have no effect.
  if (flags & gcFileAttributeReadOnly) SetLocked(path, true);
}

void StripFileAttributes(const std::wstring& path, uint32_t flags) {
  if (flags & gcFileAttributeReadOnly) SetLocked(path, false);
}

// ---- Creating folders ----

bool CreateDirectory(const std::wstring& path) { return MakeFolder(path, false); }

bool CreateDirectory(const std::string& path) { return MakeFolder(FromUtf8(path), false); }

bool CreateDirectoryEx(const std::wstring& path) { return MakeFolder(path, true); }

void EnsureValidPath(const std::wstring& path) { base::file::EnsureValidPath(path); }

// The two parts are joined as they stand, so folder must end in a slash or relative must begin
// with one. folder itself must already exist.
void EnsureValidPath(const std::wstring& folder, const std::wstring& relative) {
  if (!DirectoryExists(folder)) throw FileError_t(kSource, 507, folder);
  base::file::EnsureValidPath(folder + relative);
}

// ---- Removing ----

bool RemoveFile(const std::wstring& path) {
  if (!FileExists(path)) return false;
  std::string error;
  if (bfp::RemoveItem(Sys(path), &error)) return true;
  // False therefore has two meanings: no such file, or a failure that came without a description.
  // A described failure is recorded and thrown.
  if (error.empty()) return false;
  glo::Blackbox().Add("Error removing file: " + error + "\n");
  throw base::file::Exception_t(kSource, 771, FromUtf8(error), path);
}

bool RemoveFile(const std::wstring& path, uint32_t flags) {
  StripFileAttributes(path, flags);
  return RemoveFile(path);
}

bool RemoveFiles(const std::wstring& folder, const std::wstring& extension) {
  if (folder.empty() || extension.empty()) ::base::except::Assert_t(kSource, 1292);
  // Both jpg and .jpg lead to the pattern *.jpg.
  const std::wstring pattern = extension.front() == L'.' ? L"*" + extension : L"*." + extension;
  std::vector<std::wstring> files;
  // The names are gathered first, so the listing is finished before the first file is removed.
  for (FoundFile_t found(folder + L"/" + pattern); found.IsValid(); ++found) {
    if (!found.IsDirectory()) files.push_back(folder + L"/" + found.Name());
  }
  bool all = true;
  for (const std::wstring& file : files) {
    // A false result does not stop the loop, but an exception from RemoveFile does and leaves the
    // remaining files in place. With no matching file the answer is true.
    if (!RemoveFile(file)) all = false;
  }
  return all;
}

void RemoveFolderAndContents(const std::wstring& path) {
  if (!DirectoryExists(path)) return;
  std::string error;
  if (!bfp::RemoveItem(Sys(path), &error) && !error.empty()) {
    throw base::file::Exception_t(kSource, 1188, FromUtf8(error), path);
  }
}

void RemoveFolder(const std::wstring& path) { RemoveFolderAndContents(path); }

namespace detail {

// Works depth first, because rmdir takes only an empty folder. increment, when given, receives the
// size of every entry that is not a folder, after its removal; folders themselves are not
// reported.
void RemoveFolderTree(const std::wstring& path, uint32_t flags,
                      const std::function<void(unsigned int)>& increment) {
  if (path.empty()) ::base::except::Assert_t(kSource, 1203);
  std::wstring folder = path;
  if (folder.back() != L'/') folder += L'/';
  bfp::ItemInfo_t self;
  if (StatOf(Sys(path), false, self) && self.isLink) {
    // A link that stands for the folder: remove the link, not what it points at.
    if (::unlink(Sys(path).c_str()) != 0) throw FileError_t(kSource, 1254, path);
    return;
  }
  for (FoundFile_t found(folder + L"*"); found.IsValid(); ++found) {
    const std::wstring name = found.Name();
    if (name == L"." || name == L"..") continue;
    const std::wstring entry = folder + name;
    bfp::ItemInfo_t info;
    // Judged without following links, so a link to a folder outside the tree is
    // removed as a link and its target is never entered.
    const bool known = StatOf(Sys(entry), false, info);
    if (known && info.isDirectory) {
      RemoveFolderTree(entry, flags, increment);
      continue;
    }
    // Changing the mode follows links, so stripping a link would alter its target, which may lie
    // outside the tree.
    if (!info.isLink) StripFileAttributes(entry, flags);
    // Saved now, because the next check overwrites info and the entry is gone afterwards.
    const uint64_t size = known ? info.size : 0;
    // An entry that vanished in the meantime, before this check or between it and the unlink, is
    // what was wanted and so no error. The rmdir at the end is treated alike.
    if (StatOf(Sys(entry), false, info) && ::unlink(Sys(entry).c_str()) != 0 && errno != ENOENT) {
      throw FileError_t(kSource, 1237, entry);
    }
    if (increment) {
      // The callback takes 32 bits: a file of 4294967296 bytes would be reported as 0, so it
      // throws instead. The file has already been removed by then.
      if (size > 0xFFFFFFFFull) throw base::except::OutOfRange_t(kSource, 1243, entry);
      increment(static_cast<unsigned int>(size));
    }
  }
  if (StatOf(Sys(path), false, self) && ::rmdir(Sys(path).c_str()) != 0 && errno != ENOENT) {
    throw FileError_t(kSource, 1254, path);
  }
}

bool SufficientSpace(uint64_t bytes, uint64_t freeBytes, uint64_t replacedBytes) {
  // Replacing a file gives its room back: 100 bytes fit with 60 free when the old file holds 50,
  // since 110 is enough.
  return freeBytes + replacedBytes >= bytes;
}

}  // namespace detail

// ---- Moving, renaming, copying ----

bool MoveFile(const std::wstring& from, const std::wstring& to) {
  std::string error;
  if (bfp::MoveItem(Sys(from), Sys(to), &error)) return true;
  Log("Error moving file " + ToUtf8(from) + " to " + ToUtf8(to) + ": " + error);
  return false;
}

bool RenameFile(const std::wstring& from, const std::wstring& to) {
  // rename puts the file in place of an existing target in one step and fails between different
  // file systems. Unlike MoveFile, this logs nothing.
  return ::rename(ToUtf8(from).c_str(), ToUtf8(to).c_str()) == 0;
}

bool ReplaceFile(const std::wstring& source, const std::wstring& target) {
  // Without this test the removal below would delete the source itself.
  if (source == target) return true;
  // Without a source there is nothing to put in the target's place: removing the target
  // first would lose it and report failure.
  bfp::ItemInfo_t info;
  if (!StatOf(Sys(source), false, info)) return false;
  // The result is ignored, as a missing target is fine; a described failure throws and leaves the
  // source untouched.
  RemoveFile(target);
  if (MoveFile(source, target)) return true;
  // The fallback when the move is refused. After a copy the source is still there, whereas after a
  // move it is not.
  return CopyFile(source, target);
}

void CopyBundle(const std::wstring& source, const std::wstring& target) {
  base::file::EnsureValidPath(target);
  // A missing source is reported as an error before the kind of the source is judged,
  // so that it never ends the process.
  bfp::ItemInfo_t info;
  if (!StatOf(Sys(source), true, info)) {
    throw base::except::Exception_t(
        kSource, 712, Localized("there_was_a_problem_opening_the_file_to_be_transferred_to_the_device"));
  }
  // The source must be a folder. This check and the one for space come before the removal, so when
  // they fail the existing target is still intact.
  if (!info.isDirectory) ::base::except::Assert_t(kSource, 708);
  if (!SufficientSpaceOnVolume(FileSize(source), target)) {
    throw base::except::Exception_t(
        kSource, 717, Localized("there_is_not_enough_free_space_on_the_volume_to_continue_with_the_update"));
  }
  bfp::ItemInfo_t existing;
  // Checked without following links, so that a link in the target's place is found even when it
  // points nowhere.
  if (StatOf(Sys(target), false, existing) && !bfp::RemoveItem(Sys(target), nullptr)) {
    throw base::except::Exception_t(
        kSource, 733, Localized("there_was_a_problem_deleting_a_preexisting_file_on_the_device"));
  }
  std::string error;
  if (!bfp::CopyItem(Sys(source), Sys(target), &error)) throw base::except::Exception_t(kSource, 745, error);
}

// ---- Disk space ----

uint64_t GetFreeDiskSpacePath(const std::wstring& path) { return FreeBytes(path); }
uint64_t GetFreeDiskSpacePath(const std::string& path) { return FreeBytes(FromUtf8(path)); }
uint64_t GetFreeDiskSpace(const std::wstring& path) { return FreeBytes(path); }
uint64_t GetFreeDiskSpace(const std::string& path) { return FreeBytes(FromUtf8(path)); }

uint64_t GetDiskCapacity(const std::wstring& path) {
  struct statvfs vfs {};
  std::wstring queried;
  if (!VolumeOf(path, vfs, queried)) throw fil::FileNotFound_t(kSource, 858, queried);
  // f_blocks covers the whole file system, including blocks that are reserved or in use.
  return static_cast<uint64_t>(vfs.f_blocks) * vfs.f_frsize;
}

// Reserved blocks count as used, because the free figure leaves them out: with a capacity of 100,
// 40 unused and 5 of those reserved, the result is 65.
uint64_t GetUsedDiskSpace(const std::wstring& path) { return GetDiskCapacity(path) - GetFreeDiskSpace(path); }

bool SufficientSpaceOnVolume(uint64_t bytes, const std::wstring& path) {
  uint64_t freeBytes = 0;
  try {
    freeBytes = FreeBytes(ParentFolder(path));
  } catch (const base::except::Exception_t&) {
    // A volume that cannot be queried counts as full, so the answer then depends only on the size
    // of the file being replaced.
    freeBytes = 0;
  }
  return detail::SufficientSpace(bytes, freeBytes, FileExists(path) ? FileSize(path) : 0);
}

// ---- Streams ----

std::unique_ptr<std::ofstream> CreateOutputFileStream(const std::wstring& path) {
  // The pointer is never null, even when opening fails; the caller has to test the stream.
  // Existing contents are discarded on opening.
  return std::make_unique<std::ofstream>(ToUtf8(path), std::ios::out | std::ios::trunc);
}

std::unique_ptr<std::ifstream> CreateInputFileStream(const std::wstring& path) {
  return std::make_unique<std::ifstream>(ToUtf8(path), std::ios::in);
}

// ---- Searching and names ----

const std::set<std::wstring>& SystemFolderNameIgnores() {
  // The search compares these with the bare folder name, in full and with regard to case.
  static const std::set<std::wstring> names = {L"Backups.backupdb", L".Trashes", L".spotlight"};
  return names;
}

std::list<std::wstring> RecursiveFindFile(const std::wstring& folder,
                                          const glo::Optional_t<std::wstring>& extension,
                                          unsigned int maxDepth,
                                          const std::set<std::wstring>& ignoredNames) {
  std::list<std::wstring> result;
  bfp::FolderTrail_t trail;
  // The start folder goes on the trail as well, before any of its subfolders. It needs no Leave,
  // as the trail ends with this call.
  trail.Enter(Sys(folder));
  FindFiles(folder, extension, maxDepth, ignoredNames, 1, trail, result);
  return result;
}

std::wstring RemoveInvalidFilenameCharacters(const std::wstring& name, wchar_t replacement) {
  static const std::wstring kInvalid = L"<>?*:\"/\\|";
  // A replacement that is itself forbidden would leave the result invalid. The value 0 means to
  // drop characters: a:b? becomes ab, and with an underscore it becomes a_b_.
  if (replacement != 0 && kInvalid.find(replacement) != std::wstring::npos) {
    ::base::except::Assert_t(kSource, 1341);
  }
  std::wstring result;
  result.reserve(name.size());
  for (wchar_t c : name) {
    if (kInvalid.find(c) == std::wstring::npos) {
      result += c;
    } else if (replacement != 0) {
      result += replacement;
    }
  }
  return result;
}

// Reads the file front to back without seeking, so the order of the three reads matters. header
// receives what lies between the 14-byte file header and the pixels. A throw on the pixel part
// leaves header already filled.
void OpenBitmap(const std::wstring& path, std::vector<uint8_t>& header, std::vector<uint8_t>& pixels) {
  fil::File_t file(path, fil::FileIntf_t::eOpenForRead);
  const unsigned long fileSize = file.Size();
  uint8_t fileHeader[14];
  if (file.Read(fileHeader, sizeof fileHeader) < sizeof fileHeader || fileHeader[0] != 'B' ||
      fileHeader[1] != 'M') {
    throw base::file::Exception_t(kSource, 1004, path);
  }
  // The bitmap format stores the total size at byte 2 and the start of the pixel data at byte 10,
  // both little-endian.
  const uint32_t offset = ReadLe32(fileHeader + 10);
  const uint32_t size = ReadLe32(fileHeader + 2);
  // The pixel data cannot start inside the file header, nor beyond the end of the file.
  if (offset < sizeof fileHeader || offset > fileSize) throw base::file::Exception_t(kSource, 1015, path);
  header.assign(offset - sizeof fileHeader, 0);
  if (file.Read(header.data(), header.size()) < header.size()) throw base::file::Exception_t(kSource, 1015, path);
  // With a size of 1078 and an offset of 54, header holds 40 bytes and pixels 1024. If size is
  // below offset the difference wraps, and the next line rejects it before use. Comparing with the
  // real file size also bounds the allocation.
  const uint32_t count = size - offset;
  if (size < offset || fileSize < count) throw base::file::Exception_t(kSource, 1025, path);
  pixels.assign(count, 0);
  if (file.Read(pixels.data(), count) < count) throw base::file::Exception_t(kSource, 1033, path);
}

}  // namespace win
