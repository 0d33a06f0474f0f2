/*
 * Serves a unit mounted as a volume with ordinary file system calls, decides which paths on it a
 * data type uses, and keeps a local cache folder in step with it. Caller paths, relative or
 * absolute, are first normalised and joined to the root, then checked to lie inside it and matched
 * to existing names in another case of letters, and only then reach the system. Queries treat a
 * path outside the root as absent, while calls that copy, create, remove or rename throw. The
 * location classes turn a data type and format into search patterns and propose a name when the
 * search finds nothing. The two sync functions compare modification dates and rely on the dates
 * being made equal after each copy.
 */
#include "GDX_DeviceXfer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "BASE_Exception.h"
#include "BASE_String.h"
#include "FIL_CachedReadFile.h"
#include "FIL_Exception.h"
#include "FIL_File.h"
#include "GDX_Exception.h"
#include "GLO_Exception.h"
#include "GLO_Time.h"
#include "IOM_Volumes.h"
#include "MPL_FileMedia.h"
#include "THR_Cancel.h"
#include "THR_Progress.h"
#include "TUI_MessageBox.h"
#include "WIN_Error.h"
#include "WIN_FileOps.h"
#include "WIN_ResourceString.h"
#include "impl/GDX_AsciiCase.h"
#include "impl/GDX_FileCopy.h"
#include "impl/GDX_PathConfinement.h"
#include "impl/GDX_TalvexDeviceFileIntf.h"

namespace gdx {
namespace gdx_device_xfer {

namespace fs = std::filesystem;

// One mebibyte, handed to fil::CopyFile as its block size for both directions of transfer.
constexpr unsigned long kBlockSize = 0x100000;
// Walk counts the start folder as depth 1 and descends only while the depth is below the maximum,
// so 1 means the folder's own files and no subfolders.
constexpr int kFindFilesDepth = 1;
constexpr int kRecursiveFindFilesDepth = 50;
// The largest size a 32-bit count can hold, 4 GB less one byte. The transfer functions refuse
// larger files because progress is counted in an unsigned int.
constexpr unsigned long long kMax32 = 0xFFFFFFFFull;

// "\" becomes "/" (a leading "\\" pair is kept), "/./" becomes "/", "//" collapses.
std::wstring Normalised(const std::wstring& path) {
  // For example "Talvex\GPX\.\a.gpx" becomes "Talvex/GPX/a.gpx". The work is purely textual: ".."
  // segments stay as they are and the disk is not consulted.
  std::wstring text = path;
  const bool uncPrefix = text.rfind(L"\\\\", 0) == 0;
  for (std::size_t i = uncPrefix ? 2 : 0; i < text.size(); ++i) {
    if (text[i] == L'\\') text[i] = L'/';
  }
  // The search restarts from the beginning after each replacement because a replacement can form a
  // new match: "/././" first becomes "/./" and then "/". Each round shortens the text, so the loop
  // ends.
  for (std::size_t at = text.find(L"/./"); at != std::wstring::npos; at = text.find(L"/./")) text.replace(at, 3, L"/");
  // Starts behind a kept leading pair. A run of slashes shrinks by one each round: "///" becomes
  // "//", then "/".
  for (std::size_t at = text.find(L"//", uncPrefix ? 2 : 0); at != std::wstring::npos;
       at = text.find(L"//", uncPrefix ? 2 : 0)) {
    text.replace(at, 2, L"/");
  }
  return text;
}

// An empty prefix matches any text. The length test comes first so that the loop cannot index past
// the end of a shorter text.
bool StartsWithIgnoringAsciiCase(const std::wstring& text, const std::wstring& prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (detail::LowerAscii(text[i]) != detail::LowerAscii(prefix[i])) return false;
  }
  return true;
}

// With equal lengths, a matching prefix is a match of the whole text.
bool EqualIgnoringAsciiCase(const std::wstring& a, const std::wstring& b) {
  return a.size() == b.size() && StartsWithIgnoringAsciiCase(a, b);
}

std::wstring W(const std::string& text) { return base::string::WStringWithNSString(text); }
std::string N(const std::wstring& text) { return base::string::StringWithWString(text); }

// __FILE__ and __LINE__ expand here, so the lookup is given the place of this helper and not that
// of its caller.
std::wstring Text(const wchar_t* key, const std::wstring& a) {
  return win::ResourceString(L"gdx", key, __FILE__, __LINE__, a);
}
std::wstring Text(const wchar_t* key, const std::wstring& a, const std::wstring& b) {
  return win::ResourceString(L"gdx", key, __FILE__, __LINE__, a, b);
}

[[noreturn]] void Missing() { BASE_THROW(CommunicationsError_t, L"File did not exist"); }

// Compared exactly, case included. Walk applies this to the subfolders it meets, not to the folder
// the search starts in.
bool IsSkippedFolder(const std::string& name) {
  return name == "." || name == ".." || name == "Backups.backupdb" || name == ".Trashes" || name == ".spotlight";
}

// The dot is part of the result, to match filters such as ".gpx": "a.b.gpx" gives ".gpx", and a
// name without a dot gives an empty text.
std::wstring Extension(const std::wstring& name) {
  const std::size_t dot = name.find_last_of(L'.');
  return dot == std::wstring::npos ? std::wstring() : name.substr(dot);
}

// The files of the folder and, down to the depth, of its subfolders (the folder counts as
// depth 1); links are not followed.
void Walk(const fs::path& folder, int depth, int maxDepth, const std::wstring& filter, std::vector<std::string>& out) {
  std::error_code error;
  // The error_code forms keep the walk from throwing on a file system error: a folder that cannot
  // be opened adds nothing, and files already collected stay in the list.
  fs::directory_iterator it(folder, error);
  if (error) return;
  for (; it != fs::directory_iterator(); it.increment(error)) {
    if (error) return;
    // The status of the entry itself, not of a link's target. A link is therefore neither a
    // regular file nor a directory here and is passed over, which also keeps the walk out of link
    // cycles.
    const fs::file_status status = it->symlink_status(error);
    if (error) continue;
    const std::string name = it->path().filename().string();
    if (fs::is_regular_file(status)) {
      // An empty filter takes files with any extension or none. Names are appended in the order
      // the directory yields them, which is not sorted.
      if (filter.empty() || EqualIgnoringAsciiCase(Extension(W(name)), filter)) out.push_back(it->path().string());
    } else if (fs::is_directory(status) && depth < maxDepth && !IsSkippedFolder(name)) {
      Walk(it->path(), depth + 1, maxDepth, filter, out);
    }
  }
}

// The empty test matters because SystemPath answers an empty text for a path outside the root;
// callers then see it as a missing file. Links are followed, unlike in Walk.
bool Stat(const std::string& path, struct stat& info) { return !path.empty() && ::stat(path.c_str(), &info) == 0; }

// Removes the file, ignoring a failure: used on the way out of a failed copy.
void Discard(const std::string& path) {
  // The error_code form does not throw on a file system error, so the failure that led here is the
  // one the caller gets to see.
  std::error_code ignored;
  fs::remove(path, ignored);
}

// The bytes from the file's position to its end.
unsigned long long Remaining(fil::File_t& file) {
  const unsigned long size = file.Size();
  const unsigned long position = file.CurrentPosition();
  // The comparison guards the unsigned subtraction: a position beyond the end gives 0 instead of
  // wrapping to a huge number.
  return size > position ? size - position : 0;
}

}  // namespace gdx_device_xfer

namespace dx = gdx_device_xfer;

// The root is stored as given and normalised at each use. AbsolutePath joins it to a path without
// adding a separator, so it has to end in a slash, as in "/media/UNIT/".
DeviceXfer_t::DeviceXfer_t(const std::wstring& root, const std::wstring& displayName)
    : mRoot(root), mDisplayName(displayName) {}

DeviceXfer_t::~DeviceXfer_t() = default;

// With the root "/media/UNIT/", both "Talvex/a.gpx" and "/Talvex/a.gpx" give
// "/media/UNIT/Talvex/a.gpx". A path that already begins with the root, in any case of ASCII
// letters, is returned normalised but with its own spelling; SystemPath later puts in the root's
// spelling.
std::wstring DeviceXfer_t::AbsolutePath(const std::wstring& path) const {
  const std::wstring root = dx::Normalised(mRoot);
  std::wstring normal = dx::Normalised(path);
  if (normal.size() >= root.size() && dx::StartsWithIgnoringAsciiCase(normal, root)) return normal;
  if (!normal.empty() && normal[0] == L'/') normal.erase(0, 1);
  return root + normal;
}

// The reverse of AbsolutePath: "/media/UNIT/Talvex/a.gpx" gives "Talvex/a.gpx". A path that does
// not begin with the root is only normalised, so a relative path can be passed too.
std::wstring DeviceXfer_t::RelativePath(const std::wstring& path) const {
  const std::wstring root = dx::Normalised(mRoot);
  const std::wstring normal = dx::Normalised(path);
  if (dx::StartsWithIgnoringAsciiCase(normal, root)) return normal.substr(root.size());
  return normal;
}

// Resolves a caller's path to the name used for system calls, or to an empty text when it would
// leave the root. Callers must handle the empty result or go through ConfinedSystemPath.
std::string DeviceXfer_t::SystemPath(const std::wstring& path) const {
  std::wstring absolute = AbsolutePath(path);
  // A path that names the root in other letters (the units' file systems ignore case)
  // is taken below the root as it is spelled.
  const std::wstring root = dx::Normalised(mRoot);
  if (dx::StartsWithIgnoringAsciiCase(absolute, root)) absolute = root + absolute.substr(root.size());
  // Tested before the disk is touched, since normalising leaves ".." segments in the path.
  if (!detail::PathStaysInside(dx::Normalised(mRoot), absolute)) return {};
  const std::string exact = dx::N(absolute);
  std::error_code error;
  // The exact spelling wins when it exists, so two names that differ only in case stay distinct. A
  // link counts as existing even when its target is gone.
  if (std::filesystem::exists(std::filesystem::symlink_status(exact, error))) return exact;
  // Units keep their folders in any case of letters; a file system that tells cases apart
  // still finds "Talvex/GPX" as "Talvex/gpx".
  const std::wstring relative = RelativePath(absolute);
  const std::string found = iom::ExistingPathIgnoringCase(dx::N(dx::Normalised(mRoot)), dx::N(relative));
  // The name found on disk can differ from the one tested above, so it has to pass the same test
  // again.
  if (!found.empty() && detail::PathStaysInside(dx::Normalised(mRoot), dx::W(found))) return found;
  // Nothing exists under this name in any case of letters. The name is still returned, because
  // writing calls need it to create the file.
  return exact;
}

// The throwing form of SystemPath, for operations that must not quietly treat an outside path as a
// missing file. RemoveFile, for instance, would otherwise take it for a file already gone.
std::string DeviceXfer_t::ConfinedSystemPath(const std::wstring& path) const {
  const std::string system = SystemPath(path);
  if (system.empty()) {
    BASE_THROW(CommunicationsError_t, L"The path " + path + L" leads outside the device " + mDisplayName + L".");
  }
  return system;
}

// Creates the folders above the last slash, not the last component: "Talvex/GPX/a.gpx" creates
// "Talvex/GPX". To create a folder itself, end the path with a slash.
void DeviceXfer_t::CreateDirectory(const std::wstring& path) const {
  const std::string target = ConfinedSystemPath(path);
  struct stat info;
  // A regular file already at the path proves that its folders exist.
  if (dx::Stat(target, info) && S_ISREG(info.st_mode)) return;
  const std::size_t slash = target.find_last_of('/');
  if (slash == std::string::npos) return;
  std::error_code error;
  std::filesystem::create_directories(target.substr(0, slash + 1), error);
  if (!error) return;
  // A read-only mount gets a message the user can act on; other failures carry an empty message.
  if (error.value() == EROFS) {
    BASE_THROW(CommunicationsError_t, dx::Text(L"IDS_GDX_WRITE_PROTECT_ERROR", AbsolutePath(path), mDisplayName));
  }
  BASE_THROW(CommunicationsError_t, std::wstring());
}

std::wstring DeviceXfer_t::DisplayName() const { return mDisplayName; }

// True only for a regular file, after following links. A folder, a missing file and a path outside
// the root all give false; the date, media and read-only open calls use this as their guard.
bool DeviceXfer_t::FileExists(const std::wstring& path) const {
  struct stat info;
  return dx::Stat(SystemPath(path), info) && S_ISREG(info.st_mode);
}

bool DeviceXfer_t::DirectoryExists(const std::wstring& path) const {
  struct stat info;
  return dx::Stat(SystemPath(path), info) && S_ISDIR(info.st_mode);
}

bool DeviceXfer_t::IsDirectory(const std::wstring& path) const { return DirectoryExists(path); }

// A folder is treated like a missing file and throws, so a returned 0 means an empty file.
uint64_t DeviceXfer_t::FileSize(const std::wstring& path) const {
  struct stat info;
  if (!dx::Stat(SystemPath(path), info) || !S_ISREG(info.st_mode)) dx::Missing();
  return static_cast<uint64_t>(info.st_size);
}

uint64_t DeviceXfer_t::DirectorySize(const std::wstring& path) const {
  std::vector<std::string> files;
  const std::string folder = SystemPath(path);
  if (folder.empty()) return 0;
  // The depth limit of 1 << 20 (1,048,576) stands for no practical limit. Links and the folders
  // named in IsSkippedFolder do not count towards the total.
  dx::Walk(folder, 1, 1 << 20, std::wstring(), files);
  uint64_t total = 0;
  for (const std::string& file : files) {
    struct stat info;
    // A file that vanished since the walk is left out instead of failing the sum. File lengths are
    // added, not the disk blocks they occupy.
    if (dx::Stat(file, info)) total += static_cast<uint64_t>(info.st_size);
  }
  return total;
}

void DeviceXfer_t::Find(const std::wstring& pattern, std::vector<std::wstring>& files, int maxDepth) const {
  const std::wstring absolute = AbsolutePath(pattern);
  const std::size_t star = absolute.find(L'*');
  if (star == std::wstring::npos) {
    // Without a star the pattern names one file, reported in the caller's own spelling.
    if (FileExists(pattern)) files.push_back(pattern);
    return;
  }
  const std::wstring folder = absolute.substr(0, star);
  std::wstring filter = absolute.substr(star + 1);
  // "*.*" means the same as "*", so files without an extension are found as well.
  if (filter == L".*") filter.clear();
  const std::string system = SystemPath(folder);
  if (system.empty()) return;
  std::vector<std::string> found;
  dx::Walk(system, 1, maxDepth, filter, found);
  const std::string rootText = dx::N(dx::Normalised(mRoot));
  for (const std::string& file : found) {
    // The search folder may have been found in another case of letters: name the files
    // by their place below the root.
    files.push_back(file.rfind(rootText, 0) == 0 ? dx::W(file.substr(rootText.size())) : RelativePath(dx::W(file)));
  }
}

void DeviceXfer_t::FindFiles(const std::wstring& pattern, std::vector<std::wstring>& files) const {
  Find(pattern, files, dx::kFindFilesDepth);
}

void DeviceXfer_t::RecursiveFindFiles(const std::wstring& pattern, std::vector<std::wstring>& files) const {
  Find(pattern, files, dx::kRecursiveFindFilesDepth);
}

uint64_t DeviceXfer_t::FreeSpace() const {
  struct statvfs info;
  // Both casts widen before multiplying, so that large volumes do not overflow a narrower type.
  // f_bavail counts blocks open to ordinary users in units of f_frsize: 1000 blocks of 4096 bytes
  // give 4,096,000. A failed query gives 0, the same answer as a full volume.
  if (::statvfs(dx::N(mRoot).c_str(), &info) != 0) return 0;
  return static_cast<uint64_t>(info.f_bavail) * static_cast<uint64_t>(info.f_frsize);
}

uint64_t DeviceXfer_t::FreeSpace(const std::wstring& path) const {
  const uint64_t free = FreeSpace();
  struct stat info;
  // A regular file already at the path counts as available: 10 MB free and a 3 MB file give 13 MB.
  // A free space of 0 is passed on unchanged, since it may also mean that the query failed.
  if (free != 0 && dx::Stat(SystemPath(path), info) && S_ISREG(info.st_mode)) {
    return free + static_cast<uint64_t>(info.st_size);
  }
  return free;
}

std::shared_ptr<dsk::Media_t> DeviceXfer_t::MediaPointer(const std::wstring& path, bool readOnly, const std::wstring&,
                                                         const thr::CancelRequested_t& cancel) const {
  // Tested first so that a missing file, a folder and an outside path all end in the same
  // exception, which names the absolute path.
  if (!FileExists(path)) BASE_THROW(FileNotFound_t, AbsolutePath(path));
  try {
    return std::make_shared<mpl::FileMedia_t>(dx::W(SystemPath(path)), readOnly, std::wstring(), cancel);
  } catch (const fil::FileNotFound_t&) {
    BASE_THROW(FileNotFound_t, AbsolutePath(path));
  } catch (const win::Error_t&) {
    BASE_THROW(CommunicationsError_t, std::wstring());
  }
}

glo::Time_t DeviceXfer_t::ModificationDate(const std::wstring& path) const {
  if (!FileExists(path)) dx::Missing();
  return win::FileModificationDate(dx::W(SystemPath(path)));
}

bool DeviceXfer_t::ModificationDate(const std::wstring& path, const glo::Time_t& time) const {
  if (!FileExists(path)) dx::Missing();
  return win::SetFileWriteTimeStamp(dx::W(SystemPath(path)), time);
}

glo::Time_t DeviceXfer_t::CreationDate(const std::wstring& path) const {
  if (!FileExists(path)) dx::Missing();
  struct statx info;
  const std::string system = SystemPath(path);
  // The kernel sets STATX_BTIME in the returned mask only when the file system supplied a creation
  // time. Without that bit the field holds nothing usable, and the modification date is returned
  // instead.
  if (::statx(AT_FDCWD, system.c_str(), 0, STATX_BTIME | STATX_MTIME, &info) == 0 && (info.stx_mask & STATX_BTIME)) {
    return glo::Time_t(static_cast<long>(info.stx_btime.tv_sec));
  }
  return win::FileModificationDate(dx::W(system));
}

bool DeviceXfer_t::CreationDate(const std::wstring& path, const glo::Time_t& time) const {
  if (!FileExists(path)) dx::Missing();
  return win::SetFileCreationTimeStamp(dx::W(SystemPath(path)), time);
}

void DeviceXfer_t::ReceiveFile(const std::wstring& path, const std::wstring& localPath,
                               thr::PhasedProgress_t<thr::TransferPhase_t>& progress,
                               const thr::CancelRequested_t& cancel) const {
  const std::string source = ConfinedSystemPath(path);
  fil::File_t in;
  try {
    // Opened before the local side is touched, so a source that cannot be read leaves an existing
    // local file as it was.
    in.Open(dx::W(source), fil::FileIntf_t::eOpenForRead);
  } catch (const base::file::Exception_t& error) {
    BASE_THROW(CommunicationsError_t, error.Message());
  }
  const unsigned long long size = in.Size();
  // Also tested before the local file is opened for writing.
  if (size > dx::kMax32) BASE_THROW(base::except::OutOfRange_t, L"The file " + path + L" exceeds 4 GB.");
  progress.Phase(13, static_cast<unsigned int>(size + 2));
  const std::string target = dx::N(localPath);
  const std::size_t slash = target.find_last_of('/');
  // A bare file name has no folder to create, and for "/a.gpx" the slash is at 0, where the folder
  // is the file system root. A failure to create folders is ignored here because opening the
  // target then reports it.
  if (slash != std::string::npos && slash > 0) {
    std::error_code ignored;
    std::filesystem::create_directories(target.substr(0, slash), ignored);
  }
  bool complete = false;
  try {
    // Writes straight into the target, without a temporary file, so after a failed or stopped copy
    // the target is removed and its earlier content is gone. SendFile works differently.
    fil::File_t out(localPath, fil::FileIntf_t::eOpenForWrite);
    complete = fil::CopyFile(in, out, progress, cancel, dx::kBlockSize);
    // Closed inside the try block so that a file exception raised by closing also removes the
    // target and reaches the caller as a CommunicationsError_t.
    out.Close();
  } catch (const base::file::Exception_t& error) {
    dx::Discard(target);
    BASE_THROW(CommunicationsError_t, error.Message());
  }
  // A copy that ends early without an exception is taken as a cancelled one: the partial file goes
  // and glo::Terminate_t unwinds the caller.
  if (!complete) {
    dx::Discard(target);
    BASE_THROW(glo::Terminate_t);
  }
}

void DeviceXfer_t::ReceiveFileIfNeeded(const std::wstring&, thr::PhasedProgress_t<thr::TransferPhase_t>&,
                                       const thr::CancelRequested_t&) const {}

void DeviceXfer_t::RemoveFile(const std::wstring& path) const {
  const std::string target = ConfinedSystemPath(path);
  // A file that is already gone counts as removed. errno has to be read before another call can
  // overwrite it.
  if (::unlink(target.c_str()) == 0 || errno == ENOENT) return;
  if (errno == EROFS) {
    BASE_THROW(CommunicationsError_t, dx::Text(L"IDS_GDX_WRITE_PROTECT_ERROR", AbsolutePath(path), mDisplayName));
  }
  BASE_THROW(CommunicationsError_t, std::wstring());
}

void DeviceXfer_t::RemoveFolderAndContents(const std::wstring& path) const {
  const std::string target = ConfinedSystemPath(path);
  // The root itself is never removed.
  if (dx::Normalised(dx::W(target) + L"/") == dx::Normalised(mRoot)) {
    BASE_THROW(CommunicationsError_t, std::wstring());
  }
  std::error_code error;
  // A folder that does not exist is no error for remove_all, so removing it twice succeeds.
  std::filesystem::remove_all(target, error);
  if (error) BASE_THROW(CommunicationsError_t, std::wstring());
}

// Both paths are resolved before anything changes. An existing file at the new name is replaced,
// as rename does on POSIX systems, and the target's folder must already exist.
void DeviceXfer_t::RenameFile(const std::wstring& from, const std::wstring& to) const {
  const std::string source = ConfinedSystemPath(from);
  const std::string target = ConfinedSystemPath(to);
  if (std::rename(source.c_str(), target.c_str()) != 0) BASE_THROW(CommunicationsError_t, std::wstring());
}

void DeviceXfer_t::SendFile(fil::File_t& file, const std::wstring& path,
                            thr::PhasedProgress_t<thr::TransferPhase_t>& progress,
                            const thr::CancelRequested_t& cancel) const {
  // Checked before anything is written, so that nothing is left behind.
  if (dx::Remaining(file) > dx::kMax32) BASE_THROW(base::except::OutOfRange_t, L"The file exceeds 4 GB.");
  // Has to come before the temporary file is opened, which needs its folder. The target is
  // resolved afterwards and so sees the folders as they now exist.
  CreateDirectory(path);
  const std::string target = ConfinedSystemPath(path);
  // The temporary file lies beside the target, as in "a.gpx_tmp" for "a.gpx", so the final rename
  // stays within one folder. Until that rename, a file already on the unit keeps its content.
  const std::string temporary = ConfinedSystemPath(path + L"_tmp");
  bool complete = false;
  try {
    fil::File_t out;
    try {
      out.Open(dx::W(temporary), fil::FileIntf_t::eOpenForWrite);
    } catch (const fil::FileWriteProtectError_t& error) {
      BASE_THROW(CommunicationsError_t, dx::Text(L"IDS_GDX_WRITE_PROTECT_ERROR", error.Path(), mDisplayName));
    }
    complete = fil::CopyFile(file, out, progress, cancel, dx::kBlockSize);
    out.Close();
  } catch (const base::file::Exception_t& error) {
    dx::Discard(temporary);
    BASE_THROW(CommunicationsError_t, error.Message());
  } catch (...) {
    dx::Discard(temporary);
    throw;
  }
  if (!complete) {
    dx::Discard(temporary);
    BASE_THROW(glo::Terminate_t);
  }
  // Puts the finished copy in place in one step, replacing an earlier file; a reader finds either
  // the old content or the new.
  if (std::rename(temporary.c_str(), target.c_str()) != 0) {
    dx::Discard(temporary);
    BASE_THROW(CommunicationsError_t, L"The file " + AbsolutePath(path) + L" could not be replaced.");
  }
}

std::unique_ptr<fil::FileIntf_t> DeviceXfer_t::OpenReadOnlyFile(const std::wstring& path) const {
  // A missing file gives null rather than an exception, so callers must test the result. The
  // returned object belongs to the caller.
  if (!FileExists(path)) return nullptr;
  return std::make_unique<fil::CachedReadFile_t>(dx::W(SystemPath(path)), fil::CachedReadFile_t::kDefaultPageCount);
}

// ---- Locations ----

namespace gdx_device_xfer {

bool OneOf(const std::wstring& value, std::initializer_list<const wchar_t*> choices) {
  for (const wchar_t* choice : choices) {
    // Compares the characters, not the pointers, and with case.
    if (value == choice) return true;
  }
  return false;
}

// The patterns' search and the proposal from the first pattern.
void SearchOrPropose(const DeviceXferIntf_t& transfer, const std::vector<std::wstring>& patterns,
                     const std::wstring& baseName, std::vector<std::wstring>& out) {
  out.clear();
  // Without patterns the result is empty, meaning the data type is not supported; with at least
  // one pattern the result has at least one entry.
  if (patterns.empty()) return;
  for (const std::wstring& pattern : patterns) {
    const thr::CancelRequestedFunctor_t neverSet;
    std::vector<std::wstring> found;
    transfer.RecursiveFindFiles(pattern, found, neverSet);
    out.insert(out.end(), found.begin(), found.end());
  }
  if (!out.empty()) return;
  const std::wstring& first = patterns.front();
  const std::size_t star = first.find(L'*');
  out.push_back(star == std::wstring::npos ? first : first.substr(0, star) + baseName + first.substr(star + 1));
}

}  // namespace gdx_device_xfer

std::wstring RemovableMediaLocations_t::LocationForXfer(const std::wstring& dataType, const std::wstring& identifier,
                                                        const std::wstring&, const std::wstring& baseName,
                                                        XferDirection_t) const {
  // Exact, case-sensitive comparisons pick one fixed path; an unknown pair gives an empty text.
  // User data has a fixed file name, so the base name plays no part there.
  const bool userData = dx::OneOf(dataType, {gcGPSData, gcUserDataSync});
  if (userData && identifier == gcGPX) return L"Talvex/GPX/userdata.gpx";
  if (userData && identifier == gcADM) return L"Talvex/userdata/userdata.adm";
  if (dataType == gcGeotaggedPhotos && identifier == gcJPG) return L"Talvex/JPEG/" + baseName + L".jpg";
  if (dataType == gcFITLocations && identifier == gcFIT) return L"Talvex/Locations/Locations.fit";
  if (dataType == gcFITActivities && identifier == gcFIT) return L"Talvex/Activities/" + baseName + L".fit";
  if (dataType == gcKmlOverlays && identifier == gcKML) return L"Talvex/CustomMaps/" + baseName + L".kml";
  if (dataType == gcJnxOverlays && dx::OneOf(identifier, {gcJNX, gcJNX4})) return L"Talvex/Skyview/" + baseName + L".jnx";
  return {};
}

std::vector<std::wstring> RemovableMediaLocations_t::Patterns(const std::wstring& dataType,
                                                              const std::wstring& identifier,
                                                              XferDirection_t direction) {
  const bool userData = dx::OneOf(dataType, {gcGPSData, gcUserDataSync});
  if (userData && identifier == gcGPX) return {L"Talvex/gpx/*.gpx"};
  if (userData && identifier == gcADM) return {L"Talvex/userdata/*.adm"};
  if (dataType == gcGeotaggedPhotos && identifier == gcJPG) {
    // Receiving also looks in the DCIM folder, and as it is listed first, the proposal after an
    // empty search is "DCIM/" plus the base name. For sending, the proposal lies in "Talvex/JPEG".
    if (direction == Receive) return {L"DCIM/*.jpg", L"Talvex/JPEG/*.jpg"};
    return {L"Talvex/JPEG/*.jpg"};
  }
  if (dataType == gcFITLocations && identifier == gcFIT) return {L"Talvex/Locations/*.fit"};
  if (dataType == gcFITActivities && identifier == gcFIT) return {L"Talvex/Activities/*.fit"};
  // The .kml pattern stands first so that a proposed name gets that extension.
  if (dataType == gcKmlOverlays && identifier == gcKML) return {L"Talvex/CustomMaps/*.kml", L"Talvex/CustomMaps/*.kmz"};
  if (dataType == gcJnxOverlays && dx::OneOf(identifier, {gcJNX, gcJNX4})) return {L"Talvex/Skyview/*.jnx"};
  if (dataType == gcSonarRecordings && identifier == gcRSD) return {L"Talvex/Sonar_Recordings/*.rsd"};
  return {};
}

void RemovableMediaLocations_t::LocationsForXfer(const std::wstring& dataType, const std::wstring& identifier,
                                                 const std::wstring&, const std::wstring& baseName,
                                                 XferDirection_t direction, std::vector<std::wstring>& out) const {
  dx::SearchOrPropose(mTransfer, Patterns(dataType, identifier, direction), baseName, out);
}

XmlDeviceLocations_t::XmlDeviceLocations_t(const glo::SmartPtr_t<TalvexDeviceFileIntf_t>& descriptionFile,
                                           DeviceXferIntf_t& transfer)
    : mDescriptionFile(descriptionFile), mTransfer(transfer) {}

XmlDeviceLocations_t::~XmlDeviceLocations_t() = default;

std::wstring XmlDeviceLocations_t::LocationForXfer(const std::wstring& dataType, const std::wstring& identifier,
                                                   const std::wstring& defaultPath, const std::wstring& baseName,
                                                   XferDirection_t direction) const {
  const std::vector<std::wstring> locations =
      mDescriptionFile->LocationForXfer(dataType, identifier, defaultPath, baseName, direction);
  // The first location in the unit's description is taken as the preferred one; an empty text
  // means it lists none.
  return locations.empty() ? std::wstring() : locations.front();
}

void XmlDeviceLocations_t::LocationsForXfer(const std::wstring& dataType, const std::wstring& identifier,
                                            const std::wstring& defaultPath, const std::wstring& baseName,
                                            XferDirection_t direction, std::vector<std::wstring>& out) const {
  // This overload is called without the base name, which SearchOrPropose puts in place of a star
  // when no file is found.
  dx::SearchOrPropose(mTransfer, mDescriptionFile->LocationForXfer(dataType, identifier, defaultPath, direction),
                      baseName, out);
}

// ---- The cache folder ----

bool SyncDeviceFileToCacheFile(const DeviceXferIntf_t& transfer, const std::wstring& devicePath,
                               const std::wstring& cachePath, const thr::CancelRequested_t& cancel,
                               thr::PhasedProgress_t<thr::TransferPhase_t>& progress) {
  const bool cached = win::FileExists(cachePath);
  const glo::Time_t deviceTime = transfer.ModificationDate(devicePath);
  // Dates are compared for equality, not for newer or older, so a unit file restored with an older
  // date is fetched too.
  if (cached && win::FileModificationDate(cachePath) == deviceTime) return false;
  transfer.ReceiveFile(devicePath, cachePath, progress, cancel);
  // Gives the copy the unit's date, which is what makes the next call return false. Without it the
  // file would be fetched again each time.
  win::SetFileWriteTimeStamp(cachePath, deviceTime);
  return true;
}

bool SyncCacheFileToDevice(const DeviceXferIntf_t& transfer, const std::wstring& cachePath,
                           const std::wstring& devicePath, const thr::CancelRequested_t& cancel,
                           thr::PhasedProgress_t<thr::TransferPhase_t>& progress, tui::MessageBoxIntf_t& messageBox) {
  const bool onDevice = transfer.FileExists(devicePath);
  const glo::Time_t cacheTime = win::FileModificationDate(cachePath);
  if (onDevice && transfer.ModificationDate(devicePath) == cacheTime) return false;
  fil::File_t file(cachePath, fil::FileIntf_t::eOpenForRead);
  const unsigned long long size = file.Size();
  // Tested before sending, so a lack of space is shown to the user and nothing is written. The
  // exception then ends the work instead of returning false, which would mean that both sides
  // already match.
  if (size > transfer.FreeSpace(devicePath)) {
    messageBox.Ask(dx::Text(L"IDS_GDX_48", transfer.DisplayName()), 48);
    throw glo::ExitThread_t();
  }
  // Keeps the cast to unsigned int below from cutting the size.
  if (size > dx::kMax32) BASE_THROW(base::except::OutOfRange_t, L"The file " + cachePath + L" exceeds 4 GB.");
  progress.Phase(13, static_cast<unsigned int>(size));
  transfer.SendFile(file, devicePath, progress, cancel);
  // Here the cache file takes the unit's date, read back after sending: a cache file of 12:00 sent
  // at 12:05 is stamped 12:05. Reading it back also picks up any rounding by the unit's file
  // system, so the next comparison finds equal dates.
  win::SetFileWriteTimeStamp(cachePath, transfer.ModificationDate(devicePath));
  return true;
}

}  // namespace gdx
