#include "PROJECT_AppRecords.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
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

// Depth first, in the order the file system lists each folder; hidden entries and links
// are skipped, and a folder that cannot be listed adds nothing. The kind of each entry comes
// with the listing where the file system gives it (one status call per entry saved, which
// counts in a library of thousands of clip folders), else from the entry's status. Folders
// and records are opened relative to the open folder above them, so the system resolves one
// name for each instead of the whole path. Takes over the descriptor `fd` of `folder`.
void Walk(int fd, const std::string& folder, std::vector<app::MovieRecord_t>& records, int depth) {
  if (depth > 64) {
    ::close(fd);
    return;
  }
  DIR* dir = ::fdopendir(fd);
  if (!dir) {
    ::close(fd);
    return;
  }
  std::vector<std::pair<std::string, unsigned char>> entries;
  while (const dirent* entry = ::readdir(dir)) {
    if (entry->d_name[0] == '.') continue;  // ".", ".." and hidden entries
    entries.emplace_back(entry->d_name, entry->d_type);
  }
  const int at = ::dirfd(dir);
  for (const auto& [name, type] : entries) {
    bool isDirectory = type == DT_DIR;
    bool isRegular = type == DT_REG;
    if (type == DT_UNKNOWN) {
      struct stat status {};
      if (::fstatat(at, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 || S_ISLNK(status.st_mode)) continue;
      isDirectory = S_ISDIR(status.st_mode);
      isRegular = S_ISREG(status.st_mode);
    }
    if (isDirectory) {
      const int sub = ::openat(at, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (sub >= 0) Walk(sub, folder + "/" + name, records, depth + 1);
    } else if (isRegular && name.size() > 6 && name.compare(name.size() - 6, 6, ".plist") == 0) {
      std::string bytes;
      // Record files are small; a larger file is no record.
      if (!fnd::ReadRegularFileAt(at, name, bytes, 64u << 20)) continue;
      app::MovieRecord_t record = app::CreateMovieInfoFromBytes(bytes, base::string::FromUtf8(folder + "/" + name));
      if (record.clip || record.project) records.push_back(std::move(record));
    }
  }
  ::closedir(dir);
}

}  // namespace project_app_records

namespace app {

std::vector<MovieRecord_t> MovieInfosAtPath(const std::wstring& folder) {
  std::vector<MovieRecord_t> records;
  std::string path = base::file::platform::SystemPath(folder);
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  if (path.empty()) return records;
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) project_app_records::Walk(fd, path, records, 0);
  return records;
}

MovieRecord_t CreateMovieInfo(const std::wstring& path) {
  std::string bytes;
  // Record files are small; a larger file is no record.
  if (!fnd::ReadRegularFile(base::file::platform::SystemPath(path), bytes, 64u << 20)) return MovieRecord_t();
  return CreateMovieInfoFromBytes(bytes, path);
}

MovieRecord_t CreateMovieInfoFromBytes(const std::string& bytes, const std::wstring& path) {
  MovieRecord_t record;
  const std::optional<fnd::PlistValue_t> value = fnd::ParsePropertyList(bytes);
  if (!value || !value->GetDictionary()) return record;
  const fnd::PlistDictionary_t& dictionary = *value->GetDictionary();
  const auto type = dictionary.find(cMovieTypeKey);
  if (type == dictionary.end() || !type->second.GetString()) return record;
  if (*type->second.GetString() == cMovieTypeRawMovie) {
    // The dictionary read once serves the record (a library of thousands of clips is read
    // at every start, and the gallery reads every project).
    record.clip = RawMovieInfo::initWithInfoDictionary(dictionary, path);
  } else if (*type->second.GetString() == cMovieTypeProject) {
    record.project = ProjectInfo::initWithInfoDictionary(dictionary, path, false);
  }
  return record;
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
  const std::string path = base::file::platform::SystemPath(folder);
  base::file::platform::ItemInfo_t info;
  if (path.empty() || !base::file::platform::Stat(path, false, info) || !info.isDirectory || info.isLink) return false;
  std::error_code error;
  std::filesystem::remove_all(path, error);
  return !error;
}

std::vector<std::wstring> AppAllowedMovieFileExtensions() { return {L"MP4", L"mp4"}; }
std::vector<std::wstring> AppAllowedMusicFileExtensions() { return {L"mp3", L"m4a", L"mp4"}; }

}  // namespace app
