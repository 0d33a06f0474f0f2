/*
 * Converts stored records once, behind a gate that compares the version in the user defaults with
 * 2.5.0.0. The projects are loaded a single time, and the same objects pass through saving and
 * renaming and then through the thumbnail step. The running version is stored only after both
 * steps return, so an exception that escapes them leaves the gate open. Failures of single records
 * or folders are gathered into one log text and do not stop the others.
 */
#include "CW_DatabaseMigration.h"

#include <dirent.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "BASE_FileManager.h"
#include "BASE_String.h"
#include "BASE_Utf.h"
#include "BASE_System.h"
#include "FND_PropertyList.h"
#include "FND_UserDefaults.h"
#include "PROJECT_AppFolders.h"
#include "PROJECT_AppRecords.h"
#include "PROJECT_ClipInfo.h"
#include "PROJECT_MusicInfo.h"
#include "PROJECT_ProjectInfo.h"
#include "PROJECT_RawMovieInfo.h"
#include "WIN_SystemInfo.h"
#include "WIN_Version.h"

namespace cw_database_migration {

const std::wstring cLocalized = L"localized";

// The comparison is exact and case-sensitive. It lets the migration run again without adding a
// second suffix.
bool HasLocalizedExtension(const std::wstring& path) { return app::PathExtension(path) == cLocalized; }

// A lone "/" is kept. Without the trimming, adding ".localized" to "Folder/" would name an item
// inside the folder instead of a new name for it.
std::wstring WithoutFinalSlash(std::wstring path) {
  while (path.size() > 1 && path.back() == L'/') path.pop_back();
  return path;
}

// The music entry stored by its file name, relative to the project folder; the entry as
// it was when the name gives no relative path.
std::shared_ptr<MusicInfo> RelativeMusic(const std::shared_ptr<MusicInfo>& music, const std::wstring& rootPath) {
  const std::wstring name = app::LastPathComponent(music->trackURL());
  if (name.empty() || name == L"/" || name == L"." || name == L"..") return music;
  // The entry is rebuilt from its own dictionary with only the track path replaced, so its other
  // stored values carry over. A track at "/Music/Song.mp3" is stored as "Song.mp3".
  fnd::PlistDictionary_t stored = music->serializableInfo();
  stored["TrackPath"] = fnd::PlistValue_t::String(base::string::ToUtf8(name));
  std::shared_ptr<MusicInfo> relative = MusicInfo::initWithDictionary(stored, rootPath);
  return relative ? relative : music;
}

// The regular files at the top of the folder, hidden ones left out.
std::vector<std::wstring> TopLevelFiles(const std::wstring& folder) {
  std::vector<std::wstring> files;
  const std::string path = base::file::platform::SystemPath(WithoutFinalSlash(folder));
  DIR* dir = path.empty() ? nullptr : ::opendir(path.c_str());
  if (dir == nullptr) return files;
  while (const dirent* entry = ::readdir(dir)) {
    // Leaves out "." and ".." along with the hidden files.
    if (entry->d_name[0] == '.') continue;
    const std::string item = path + "/" + entry->d_name;
    base::file::platform::ItemInfo_t info;
    if (!base::file::platform::Stat(item, false, info) || !info.isRegular) continue;
    files.push_back(base::string::FromUtf8(item));
  }
  ::closedir(dir);
  return files;
}

}  // namespace cw_database_migration

namespace app {

namespace cdm = cw_database_migration;

bool UpdateDatabaseIfNeeded(fnd::UserDefaults_t& defaults, const base::system::Version_t& running,
                            const ProjectLoader_t& loadProjects) {
  try {
    base::system::Version_t last;
    if (const std::optional<std::string> stored = defaults.StringForKey(cLastRanAppVersionKey)) {
      last = win::Version(base::string::WStringWithNSString(*stored));
    }
    if (last < base::system::Version_t(2, 5, 0, 0)) {
      const std::vector<std::shared_ptr<ProjectInfo>> projects = loadProjects();
      MakeDatabaseHumanReadableForProjects(projects);
      CleanThumbnailsForProjects(projects);
    }
    // Written on every call that gets this far, also when there was nothing to migrate.
    defaults.SetObject(fnd::PlistValue_t::String(base::string::ToUtf8(
                           base::system::StringFromVersion(running))),
                       cLastRanAppVersionKey);
    return true;
  } catch (...) {
    win::Log(L"An uncaught exception was thrown while updating the database");
    return false;
  }
}

bool UpdateDatabaseIfNeeded() {
  // The loader is passed as a function so that the folder is read only when the migration is due,
  // and inside the try block, where a failure to load is caught.
  return UpdateDatabaseIfNeeded(fnd::UserDefaults_t::Standard(), base::system::AppMetaData().Version(),
                                [] { return ProjectInfosAtPath(AppProjectInfosPath()); });
}

void MakeDatabaseHumanReadableForProjects(const std::vector<std::shared_ptr<ProjectInfo>>& projects) {
  std::wstring log;
  std::vector<std::wstring> folders;
  for (const std::shared_ptr<RawMovieInfo>& record : RawMovieInfosAtPath(AppRawMovieInfosPath())) {
    bool saved = false;
    try {
      saved = record->serialize();
    } catch (...) {
    }
    // An exception and a false result count alike. The record's folder is then not noted, so it
    // keeps its old name.
    if (!saved) {
      log += L"\nError occurred while serializing RawMovieInfo on database update: " + record->infoPath();
      continue;
    }
    folders.push_back(DeletingLastPathComponent(record->infoPath()));
  }
  for (const std::shared_ptr<ProjectInfo>& project : projects) {
    if (!project) continue;
    bool saved = false;
    try {
      for (const std::shared_ptr<ClipInfo>& clip : project->clips()) {
        const std::shared_ptr<RawMovieInfo> record = clip ? clip->rawMovieInfo() : nullptr;
        // The test also covers clips that share a record, whose identifier must get the suffix
        // only once: "Clip1" becomes "Clip1.localized".
        if (record && !cdm::HasLocalizedExtension(record->uniqueId())) {
          record->setUniqueId(record->uniqueId() + L"." + cdm::cLocalized);
        }
      }
      std::vector<std::shared_ptr<MusicInfo>> music;
      for (const std::shared_ptr<MusicInfo>& entry : project->musicInfos()) {
        // Null entries are passed on, so the list keeps its length and order.
        music.push_back(entry ? cdm::RelativeMusic(entry, project->rootPath()) : entry);
      }
      project->setMusicInfos(std::move(music));
      saved = project->serialize();
    } catch (...) {
    }
    if (!saved) {
      log += L"\nError occurred while serializing ProjectInfo on database update: " + project->infoPath();
      continue;
    }
    folders.push_back(DeletingLastPathComponent(project->infoPath()));
  }
  // The renames wait until all saving is over, since each one moves a folder away from the
  // infoPath it was taken from.
  for (const std::wstring& noted : folders) {
    const std::wstring folder = cdm::WithoutFinalSlash(noted);
    if (cdm::HasLocalizedExtension(folder)) continue;
    const std::string from = base::file::platform::SystemPath(folder);
    const std::string to = base::file::platform::SystemPath(folder + L"." + cdm::cLocalized);
    // A folder of that name already there is not replaced.
    base::file::platform::ItemInfo_t existing;
    // rename can replace an empty folder on POSIX systems, hence the look at the target first. The
    // conditions run from left to right, so the rename is tried only when both paths are usable
    // and the target is free; a target already there is logged like a failure.
    if (from.empty() || to.empty() || base::file::platform::Stat(to, false, existing) ||
        std::rename(from.c_str(), to.c_str()) != 0) {
      log += L"\nError occurred while renaming folder on database update: " + folder;
    }
  }
  if (!log.empty()) win::Log(log);
}

void CleanThumbnailsForProjects(const std::vector<std::shared_ptr<ProjectInfo>>& projects) {
  std::vector<std::wstring> folders;
  // The previews of all projects are gathered before the first deletion, so projects in the same
  // folder keep each other's images. Full paths are compared, so a preview protects only the file
  // in its own project's folder.
  std::set<std::wstring> previews;
  for (const std::shared_ptr<ProjectInfo>& project : projects) {
    if (!project) continue;
    const std::wstring folder = DeletingLastPathComponent(project->infoPath());
    folders.push_back(folder);
    for (const std::shared_ptr<ClipInfo>& clip : project->clips()) {
      if (clip && !clip->previewImageFilename().empty()) {
        previews.insert(JoinPath(folder, clip->previewImageFilename()));
      }
    }
  }
  for (const std::wstring& folder : folders) {
    for (const std::wstring& file : cdm::TopLevelFiles(folder)) {
      if (PathExtension(file) != L"png") continue;
      const std::wstring name = LastPathComponent(file);
      // The extension test above ensures that the name ends in ".png", so four characters can be
      // cut off.
      if (name.substr(0, name.size() - 4) == L"thumb") continue;
      if (previews.count(file) != 0) continue;
      std::remove(base::file::platform::SystemPath(file).c_str());
    }
  }
}

}  // namespace app
