// The migration of the clip and project records that versions before 2.5.0.0 wrote: run
// once at start-up, before the main window exists. Records are saved again in the current
// format, record folders and clip identifiers get the ".localized" extension, music tracks
// are stored relative to their project folder, and stale PNG thumbnails in project folders
// are removed.
#pragma once

#include <functional>
#include <memory>
#include <vector>

class ProjectInfo;
namespace base::system {
class Version_t;
}
namespace fnd {
class UserDefaults_t;
}

namespace app {

// The user default that holds the version of the last run ("2.5.0.0").
inline constexpr const char* cLastRanAppVersionKey = "LastRanAppVersion";

// The projects of the projects folder, loaded without media.
using ProjectLoader_t = std::function<std::vector<std::shared_ptr<ProjectInfo>>()>;

// When "LastRanAppVersion" (absent: 0.0.0.0) is below 2.5.0.0, loads the projects and runs
// the two steps below; then stores the running version. Any error outside the steps' own
// loops logs "An uncaught exception was thrown while updating the database" and leaves
// "LastRanAppVersion" as it was, so the next start tries again. True when the version was
// stored.
bool UpdateDatabaseIfNeeded(fnd::UserDefaults_t& defaults, const base::system::Version_t& running,
                            const ProjectLoader_t& loadProjects);
// The same over the standard defaults, the program's version and the projects folder.
bool UpdateDatabaseIfNeeded();

// Saves every clip record of the clip-records folder and every project again (clip
// identifiers and project music made current first) and renames their folders to end in
// ".localized". A record or folder that fails is logged and skipped.
void MakeDatabaseHumanReadableForProjects(const std::vector<std::shared_ptr<ProjectInfo>>& projects);

// Deletes the PNG files at the top of each project's folder (as it was loaded) other than
// "thumb.png" and the preview images of the project's clips. Failures are ignored.
void CleanThumbnailsForProjects(const std::vector<std::shared_ptr<ProjectInfo>>& projects);

}  // namespace app
