/*
 * Lists folders for an archive, converts file times to and from the packed DOS date, and decides
 * where an entry may be written. For extraction the order matters: EntryOutputPath builds the path
 * and judges it as text, then StaysInsideFolder resolves links on disk, and ChangeOutputFileDate
 * comes after the data is written. Wide paths pass through SystemPath before the system calls see
 * them. The one piece of shared state is the free-space query, which SetFreeSpaceQuery replaces
 * for the whole process.
 */
#include "ZIP_Utilities.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <set>

#include "BASE_Utf.h"
#include "FIL_File.h"
#include "NET_UriParam.h"
#include "WIN_FileOps.h"
#include "WIN_FoundFile.h"
#include "ZIP_Exception.h"
#include "ZIP_ProgressMonitor.h"

namespace zip {

namespace zip_utilities {

// A path that cannot be converted comes back empty, and the system calls below then fail on it as
// on a missing file.
std::string SystemPath(std::wstring const& path) {
  std::string narrow;
  if (!fil::detail::ToSystemPath(path, narrow)) return std::string();
  return narrow;
}

bool IsAbsolute(std::wstring const& p) { return !p.empty() && p[0] == L'/'; }

// The named parts of a path: empty parts and "." dropped, ".." kept.
std::vector<std::wstring> Components(std::wstring const& p) {
  // "/a//./b/../c" gives a, b, .., c. The leading slash leaves no trace, so callers compare
  // IsAbsolute separately.
  std::vector<std::wstring> parts;
  size_t start = 0;
  while (start <= p.size()) {
    size_t end = p.find(L'/', start);
    if (end == std::wstring::npos) end = p.size();
    std::wstring part = p.substr(start, end - start);
    if (!part.empty() && part != L".") parts.push_back(std::move(part));
    start = end + 1;
  }
  return parts;
}

bool BeginsWith(std::vector<std::wstring> const& whole, std::vector<std::wstring> const& head) {
  return whole.size() >= head.size() && std::equal(head.begin(), head.end(), whole.begin());
}

uint64_t VolumeFreeSpace(std::wstring const& folder) { return win::GetFreeDiskSpacePath(folder); }
detail::FreeSpaceQuery_t gFreeSpaceQuery = &VolumeFreeSpace;

using FolderId_t = std::pair<dev_t, ino_t>;

// Takes two passes over a folder: the first lists files matching pattern, the second visits
// subfolders with "*", because a pattern such as "*.txt" would miss their names.
void WalkFolder(ProgressMonitorIntf_t& monitor, FileList_t& list, std::wstring const& root,
                std::wstring const& current, std::wstring const& archiveFolder,
                std::wstring const& pattern, std::set<FolderId_t>& ancestors, bool& stop) {
  for (win::FoundFile_t f(current + L"/" + pattern); f.IsValid(); ++f) {
    const std::wstring name = f.Name();
    if (name == L"." || name == L"..") continue;
    if (monitor.CancellationPending()) {
      stop = true;
      return;
    }
    if (f.IsDirectory()) continue;
    const std::wstring full = current + L"/" + name;
    if (full.size() <= root.size() + 1) BASE_THROW(win::FileError_t, full);
    // With root "/data", "/data/a/b.txt" gives "a/b.txt" and the folder part "a/"; a file directly
    // in root has an empty folder part.
    const std::wstring relative = full.substr(root.size() + 1);
    const size_t slash = relative.rfind(L'/');
    const std::wstring folderPart =
        slash == std::wstring::npos ? std::wstring() : relative.substr(0, slash + 1);
    list.emplace_back(full, archiveFolder + L"/" + folderPart);
  }
  for (win::FoundFile_t f(current + L"/*"); f.IsValid(); ++f) {
    const std::wstring name = f.Name();
    if (name == L"." || name == L"..") continue;
    if (monitor.CancellationPending()) return;
    if (!f.IsDirectory()) continue;
    const std::wstring sub = current + L"/" + name;
    struct stat st {};
    // stat follows links, so a linked folder gets the identity of its target, which is what the
    // loop test needs. A link without a target is skipped.
    if (::stat(SystemPath(sub).c_str(), &st) != 0) continue;
    const FolderId_t id{st.st_dev, st.st_ino};
    // A link back to a folder that is being walked would never end.
    if (!ancestors.insert(id).second) continue;
    WalkFolder(monitor, list, root, sub, archiveFolder, pattern, ancestors, stop);
    // Only folders on the current path stay in the set, so one reached by two separate routes is
    // listed under both.
    ancestors.erase(id);
    if (stop) return;
  }
}

}  // namespace zip_utilities


// Drops one slash at most: "a//" becomes "a/", and "/" becomes empty text.
std::wstring RemoveTrailingSlash(std::wstring const& text) {
  if (!text.empty() && (text.back() == L'/' || text.back() == L'\\'))
    return text.substr(0, text.size() - 1);
  return text;
}

void GetFileTime(std::wstring const& path, std::tm& localTime, unsigned long& dosDate) {
  struct stat st {};
  if (::stat(zip_utilities::SystemPath(path).c_str(), &st) != 0) BASE_THROW(InvalidFileException_t, path);
  const time_t seconds = st.st_mtim.tv_sec;
  localTime = std::tm{};
  ::localtime_r(&seconds, &localTime);
  dosDate = detail::DosDateTime(localTime);
}

// False when the date has no time_t form or the system refuses it. A link at path gets the date
// itself; its target is left alone.
bool ChangeOutputFileDate(std::wstring const& path, unsigned long dosDate) {
  std::tm fields = detail::LocalTimeOfDosDate(dosDate);
  const time_t seconds = std::mktime(&fields);
  if (seconds == static_cast<time_t>(-1)) return false;
  // The access time stays; Linux has no creation date to set.
  const struct timespec times[2] = {{0, UTIME_OMIT}, {seconds, 0}};
  return ::utimensat(AT_FDCWD, zip_utilities::SystemPath(path).c_str(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

void GetAllFilesInDirectory(ProgressMonitorIntf_t& monitor, FileList_t& list,
                            std::wstring const& folder, std::wstring const& archiveFolder,
                            std::wstring const& pattern) {
  if (folder.empty()) return;
  const std::wstring root = RemoveTrailingSlash(folder);
  const std::wstring archive = RemoveTrailingSlash(archiveFolder);
  std::set<zip_utilities::FolderId_t> ancestors;
  struct stat st {};
  // The root "/" was trimmed to empty text, which keeps the joined paths right but cannot be
  // passed to stat. Recording the start folder stops a link back to it from being walked again.
  if (::stat(zip_utilities::SystemPath(root.empty() ? L"/" : root).c_str(), &st) == 0)
    ancestors.insert({st.st_dev, st.st_ino});
  bool stop = false;
  zip_utilities::WalkFolder(monitor, list, root, root, archive, pattern, ancestors, stop);
}

namespace detail {

// Packs the date above the time: 2024-03-15 10:30:45 gives date 44*512 + 3*32 + 15 = 22639 and
// time 10*2048 + 30*32 + 22 = 21462. Seconds are halved, so 45 reads back as 44.
unsigned long DosDateTime(std::tm const& t) {
  const int year = t.tm_year + 1900;
  unsigned long date;
  unsigned long time;
  // The year field has seven bits counted from 1980. Earlier dates become its first moment, later
  // ones the last, 2107-12-31 23:59:58.
  if (year < 1980) {
    date = (0u << 9) | (1u << 5) | 1u;
    time = 0;
  } else if (year > 2107) {
    date = (127u << 9) | (12u << 5) | 31u;
    time = (23u << 11) | (59u << 5) | 29u;
  } else {
    date = static_cast<unsigned long>(year - 1980) * 512 + static_cast<unsigned long>(t.tm_mon + 1) * 32 +
           static_cast<unsigned long>(t.tm_mday);
    time = static_cast<unsigned long>(t.tm_hour) * 2048 + static_cast<unsigned long>(t.tm_min) * 32 +
           static_cast<unsigned long>(t.tm_sec) / 2;
  }
  return date * 65536 + time;
}

std::tm LocalTimeOfDosDate(unsigned long dosDate) {
  std::tm t{};
  const unsigned long date = (dosDate >> 16) & 0xFFFF;
  const unsigned long time = dosDate & 0xFFFF;
  t.tm_year = static_cast<int>(date >> 9) + 80;
  // tm counts months from 0. A recorded month of 0 gives -1, which mktime later carries into
  // December of the year before.
  t.tm_mon = static_cast<int>((date >> 5) & 0x0F) - 1;
  t.tm_mday = static_cast<int>(date & 0x1F);
  t.tm_hour = static_cast<int>(time >> 11);
  t.tm_min = static_cast<int>((time >> 5) & 0x3F);
  t.tm_sec = static_cast<int>(time & 0x1F) * 2;
  // Lets mktime work out whether summer time applied on that date.
  t.tm_isdst = -1;
  return t;
}

// Puts "a/b.txt" under "/out" as "/out/a/b.txt". On false, out is left untouched.
bool EntryOutputPath(std::wstring const& outputFolder, std::wstring const& name, bool decode,
                     std::wstring& out) {
  const std::vector<std::wstring> folderParts = zip_utilities::Components(outputFolder);
  const std::vector<std::wstring> nameParts = zip_utilities::Components(name);
  // A name that already is a path inside the output folder is taken as it stands. This is
  // decided on whole components: "/out_evil/x" does not lie inside "/out".
  const bool inside = name.size() > outputFolder.size() &&
                      zip_utilities::IsAbsolute(name) == zip_utilities::IsAbsolute(outputFolder) &&
                      nameParts.size() > folderParts.size() &&
                      zip_utilities::BeginsWith(nameParts, folderParts);
  std::wstring path = inside ? name : RemoveTrailingSlash(outputFolder) + L"/" + name;
  if (decode) {
    // Only the last part of the path is decoded, and before the checks below, so they judge the
    // text that will really be used.
    const size_t slash = path.rfind(L'/');
    const size_t start = slash == std::wstring::npos ? 0 : slash + 1;
    path = path.substr(0, start) + net::UriDecodeParam(path.substr(start));
  }
  // Whatever the name held, the result must lie below the output folder and must not
  // climb out of it.
  const std::vector<std::wstring> pathParts = zip_utilities::Components(path);
  if (zip_utilities::IsAbsolute(path) != zip_utilities::IsAbsolute(outputFolder) ||
      !zip_utilities::BeginsWith(pathParts, folderParts))
    return false;
  // Starts after the output folder's own parts, so ".." is allowed there. In the rest it is
  // refused even where it would stay inside, as in "a/../b".
  for (size_t i = folderParts.size(); i < pathParts.size(); ++i)
    if (pathParts[i] == L"..") return false;
  out = path;
  return true;
}

// Climbs from path to the nearest item that exists and compares its real location with the
// folder's. If "/out/a" is a link to "/etc", "/out/a/new/x" stops at "/out/a", resolves to "/etc"
// and is refused. The missing tail is not examined, so ".." must have been ruled out by
// EntryOutputPath first.
bool StaysInsideFolder(std::wstring const& folder, std::wstring const& path) {
  char* realFolder = ::realpath(zip_utilities::SystemPath(folder).c_str(), nullptr);
  if (realFolder == nullptr) return false;
  const std::wstring base = base::string::FromUtf8(realFolder);
  std::free(realFolder);

  std::wstring probe = path;
  for (;;) {
    struct stat st {};
    const std::string narrow = zip_utilities::SystemPath(probe);
    // lstat also sees a link whose target is missing; stat would pass over it and climb to the
    // parent.
    if (!narrow.empty() && ::lstat(narrow.c_str(), &st) == 0) {
      char* real = ::realpath(narrow.c_str(), nullptr);
      if (real == nullptr) return false;  // a link that leads nowhere
      const std::wstring resolved = base::string::FromUtf8(real);
      std::free(real);
      return zip_utilities::BeginsWith(zip_utilities::Components(resolved), zip_utilities::Components(base));
    }
    const size_t slash = RemoveTrailingSlash(probe).rfind(L'/');
    if (slash == std::wstring::npos || slash == 0) return false;
    probe = probe.substr(0, slash);
  }
}

// Null restores the real volume query.
void SetFreeSpaceQuery(FreeSpaceQuery_t query) {
  zip_utilities::gFreeSpaceQuery = query ? query : &zip_utilities::VolumeFreeSpace;
}

uint64_t FreeSpaceAt(std::wstring const& folder) { return zip_utilities::gFreeSpaceQuery(folder); }

// Reads the mask from /proc because umask() can only report it by changing it, for all threads at
// once. "Umask: 0022" is parsed as octal and gives 0644; 022 is assumed when the line cannot be
// read.
mode_t NewFileMode() {
  mode_t mask = 022;
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("Umask:", 0) == 0) {
      mask = static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
      break;
    }
  }
  return 0666 & ~mask;
}

}  // namespace detail

}  // namespace zip
