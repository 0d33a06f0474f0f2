#include "PROJECT_AppRecords.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "BASE_FileManager.h"
#include "BASE_Utf.h"
#include "FND_PropertyList.h"
#include "PROJECT_AppFolders.h"
#include "FND_RegularFile.h"
#include "PROJECT_MovieInfo.h"
#include "PROJECT_ProjectInfo.h"
#include "PROJECT_RawMovieInfo.h"

namespace project_app_records {

// One record file found by the walk, read and parsed where it was found. Clips are made
// there too; projects are made afterwards on the calling thread (a project builds its
// titles and gauges, which are not made on other threads).
struct Found_t {
  std::wstring path;
  app::MovieRecord_t record;
  std::optional<fnd::PlistValue_t> projectValue;
};

// A folder's entries in the order the file system lists them, hidden ones left out. The
// kind of each comes with the listing where the file system gives it (one status call per
// entry saved, which counts in a library of thousands of clip folders).
using Entries_t = std::vector<std::pair<std::string, unsigned char>>;

Entries_t List(DIR* dir) {
  Entries_t entries;
  while (const dirent* entry = ::readdir(dir)) {
    if (entry->d_name[0] == '.') continue;  // ".", ".." and hidden entries
    entries.emplace_back(entry->d_name, entry->d_type);
  }
  return entries;
}

// Parses a record file's bytes: a clip is made at once, a project's dictionary kept for
// the calling thread. False when the bytes hold neither.
bool Read(const std::string& bytes, const std::wstring& path, Found_t& entry) {
  entry.path = path;
  std::optional<fnd::PlistValue_t> value = fnd::ParsePropertyList(bytes);
  if (!value || !value->GetDictionary()) return false;
  const fnd::PlistDictionary_t& dictionary = *value->GetDictionary();
  const auto kind = dictionary.find(::cMovieTypeKey);
  if (kind == dictionary.end() || !kind->second.GetString()) return false;
  if (*kind->second.GetString() == ::cMovieTypeRawMovie) {
    // The dictionary read once serves the record (a library of thousands of clips is read
    // at every start, and the gallery reads every project).
    entry.record.clip = ::RawMovieInfo::initWithInfoDictionary(dictionary, path);
    return entry.record.clip != nullptr;
  }
  if (*kind->second.GetString() == ::cMovieTypeProject) {
    entry.projectValue = std::move(value);
    return true;
  }
  return false;
}

// Makes the project of an entry that holds one's dictionary; false when it cannot be made.
bool MakeProject(Found_t& entry) {
  if (!entry.projectValue) return true;
  entry.record.project = ::ProjectInfo::initWithInfoDictionary(*entry.projectValue->GetDictionary(), entry.path, false);
  return entry.record.project != nullptr;
}

void Walk(int fd, const std::string& folder, std::vector<Found_t>& found, int depth);

// One entry of the folder open at `at`: a folder is walked, a record file read and parsed.
// Folders and records are opened relative to the open folder above them, so the system
// resolves one name for each instead of the whole path.
void Visit(int at, const std::string& folder, const std::string& name, unsigned char type,
           std::vector<Found_t>& found, int depth) {
  bool isDirectory = type == DT_DIR;
  bool isRegular = type == DT_REG;
  if (type == DT_UNKNOWN) {
    struct stat status {};
    if (::fstatat(at, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 || S_ISLNK(status.st_mode)) return;
    isDirectory = S_ISDIR(status.st_mode);
    isRegular = S_ISREG(status.st_mode);
  }
  if (isDirectory) {
    const int sub = ::openat(at, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (sub >= 0) Walk(sub, folder + "/" + name, found, depth + 1);
    return;
  }
  if (!isRegular || name.size() <= 6 || name.compare(name.size() - 6, 6, ".plist") != 0) return;
  std::string bytes;
  // Record files are small; a larger file is no record.
  if (!fnd::ReadRegularFileAt(at, name, bytes, 64u << 20)) return;
  Found_t entry;
  if (!Read(bytes, base::string::FromUtf8(folder + "/" + name), entry)) return;
  found.push_back(std::move(entry));
}

// Depth first, in the order the file system lists each folder; hidden entries and links
// are skipped, and a folder that cannot be listed adds nothing. Takes over the descriptor
// `fd` of `folder`.
void Walk(int fd, const std::string& folder, std::vector<Found_t>& found, int depth) {
  if (depth > 64) {
    ::close(fd);
    return;
  }
  DIR* dir = ::fdopendir(fd);
  if (!dir) {
    ::close(fd);
    return;
  }
  const Entries_t entries = List(dir);
  for (const auto& [name, type] : entries) Visit(::dirfd(dir), folder, name, type, found, depth);
  ::closedir(dir);
}

// The walk of the top folder, its entries shared out among worker threads when there are
// many (a library holds one folder per clip, thousands of them): each entry's records land
// in the entry's own slot, so the order is the single walk's.
std::vector<Found_t> WalkTop(int fd, const std::string& folder) {
  std::vector<Found_t> found;
  DIR* dir = ::fdopendir(fd);
  if (!dir) {
    ::close(fd);
    return found;
  }
  const Entries_t entries = List(dir);
  const int at = ::dirfd(dir);
  constexpr size_t kEntriesPerThread = 64;
  constexpr unsigned kMostThreads = 8;
  const unsigned threads = static_cast<unsigned>(std::min<size_t>(
      {std::max(1u, std::thread::hardware_concurrency()), kMostThreads, entries.size() / kEntriesPerThread}));
  if (threads <= 1) {
    for (const auto& [name, type] : entries) Visit(at, folder, name, type, found, 0);
  } else {
    std::vector<std::vector<Found_t>> slots(entries.size());
    std::atomic<size_t> next{0};
    const auto work = [&] {
      for (size_t i = next++; i < entries.size(); i = next++) {
        Visit(at, folder, entries[i].first, entries[i].second, slots[i], 0);
      }
    };
    std::vector<std::thread> workers;
    workers.reserve(threads - 1);
    for (unsigned t = 1; t < threads; ++t) workers.emplace_back(work);
    work();
    for (std::thread& worker : workers) worker.join();
    for (std::vector<Found_t>& slot : slots) {
      for (Found_t& entry : slot) found.push_back(std::move(entry));
    }
  }
  ::closedir(dir);
  return found;
}

}  // namespace project_app_records

namespace app {

std::vector<MovieRecord_t> MovieInfosAtPath(const std::wstring& folder) {
  std::vector<MovieRecord_t> records;
  std::string path = base::file::platform::SystemPath(folder);
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  if (path.empty()) return records;
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return records;
  std::vector<project_app_records::Found_t> found = project_app_records::WalkTop(fd, path);
  records.reserve(found.size());
  for (project_app_records::Found_t& entry : found) {
    if (project_app_records::MakeProject(entry)) records.push_back(std::move(entry.record));
  }
  return records;
}

MovieRecord_t CreateMovieInfo(const std::wstring& path) {
  std::string bytes;
  // Record files are small; a larger file is no record.
  if (!fnd::ReadRegularFile(base::file::platform::SystemPath(path), bytes, 64u << 20)) return MovieRecord_t();
  return CreateMovieInfoFromBytes(bytes, path);
}

MovieRecord_t CreateMovieInfoFromBytes(const std::string& bytes, const std::wstring& path) {
  project_app_records::Found_t entry;
  if (!project_app_records::Read(bytes, path, entry) || !project_app_records::MakeProject(entry)) return MovieRecord_t();
  return std::move(entry.record);
}

std::vector<std::shared_ptr<RawMovieInfo>> RawMovieInfosAtPath(const std::wstring& folder) {
  std::vector<std::shared_ptr<RawMovieInfo>> clips;
  for (MovieRecord_t& record : MovieInfosAtPath(folder)) {
    if (record.clip) clips.push_back(std::move(record.clip));
  }
  return clips;
}

std::vector<std::shared_ptr<ProjectInfo>> ProjectInfosAtPath(const std::wstring& folder) {
  std::vector<std::shared_ptr<ProjectInfo>> projects;
  for (MovieRecord_t& record : MovieInfosAtPath(folder)) {
    if (record.project) projects.push_back(std::move(record.project));
  }
  return projects;
}

bool RemoveMovieInfo(const std::wstring& recordPath) {
  if (recordPath.empty()) return false;
  const std::wstring folder = DeletingLastPathComponent(recordPath);
  if (folder.empty()) return false;
  std::string path = base::file::platform::SystemPath(folder);
  // Without its closing "/": a link to a folder is then looked at as the link itself (with
  // the "/" the system resolves it and the folder it points to would be emptied).
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  base::file::platform::ItemInfo_t info;
  if (path.empty() || !base::file::platform::Stat(path, false, info) || !info.isDirectory || info.isLink) return false;
  std::error_code error;
  std::filesystem::remove_all(path, error);
  return !error;
}

std::vector<std::wstring> AppAllowedMovieFileExtensions() { return {L"MP4", L"mp4"}; }
std::vector<std::wstring> AppAllowedMusicFileExtensions() { return {L"mp3", L"m4a", L"mp4"}; }

}  // namespace app
