/*
 * Records a run's usage figures with the analytics collector, passes on the internet check, and
 * finds the folders of clip movies that need access. Both folder functions start from the clip
 * records and pass over records without a movie path. One tests each folder itself; the other
 * hands the movie paths to a folder-access page and reads the folders back from it.
 */
#include "CW_AppServices.h"

#include <unistd.h>

#include <cmath>
#include <set>

#include "FND_UserDefaults.h"
#include "NET_Reachability.h"
#include "PROJECT_AppFolders.h"
#include "PROJECT_AppRecords.h"
#include "PROJECT_RawMovieInfo.h"
#include "BASE_FileManager.h"
#include "BASE_System.h"
#include "TY_FileMigrationViewController.h"
#include "USG_AnalyticsCollector.h"
#include "WIN_Folders.h"
#include "WIN_ResourceString.h"
#include "WIN_SystemInfo.h"

namespace cw_app_services {

std::wstring WholePoints(double value) {
  // Converting NaN or infinity to an integer is undefined, so these give "0" first. The fraction
  // is cut, not rounded: 1440.9 gives "1440".
  if (!std::isfinite(value)) return L"0";
  return std::to_wstring(static_cast<long long>(std::trunc(value)));
}

}  // namespace cw_app_services

namespace app {

void CollectAnalytics(const RunUsage_t& usage, const fnd::UserDefaults_t& defaults) {
  usg::AnalyticsCollector_t& collector = usg::AnalyticsCollector();
  collector.RecordSettingsData(L"machine_screen_resolution", cw_app_services::WholePoints(usage.screenWidth) + L"x" +
                                                                 cw_app_services::WholePoints(usage.screenHeight));
  collector.RecordSettingsData(L"app_store", L"FALSE");
  collector.RecordSettingsData(L"prefered_map", defaults.IntegerForKey("Map") != 0 ? L"Google" : L"Bing");
  collector.RecordCounter(L"gallery_videos", usage.galleryItems - 1);
  collector.RecordCounter(L"total_video_clips", usage.totalClips);
  collector.RecordCounter(L"manual_imported_video_clips", usage.manualImportedClips);
  collector.RecordCounter(L"device_imported_video_clips", usage.deviceImportedClips);
  collector.RecordCounter(L"custom_gauges", usage.customGauges);
}

bool IsConnectedToInternet() { return net::IsInternetAvailable(); }

std::vector<std::wstring> UnreadableVideoFolders(const std::wstring& recordsFolder) {
  std::vector<std::wstring> folders;
  std::set<std::wstring> seen;
  for (const std::shared_ptr<RawMovieInfo>& record : RawMovieInfosAtPath(recordsFolder)) {
    const std::wstring movie = record->moviePath();
    if (movie.empty()) continue;
    const std::wstring folder = DeletingLastPathComponent(movie);
    // The set lets each folder through once, while the vector keeps record order: clips
    // "/v/a/1.mp4" and "/v/a/2.mp4" lead to one test and at most one entry.
    if (folder.empty() || !seen.insert(folder).second) continue;
    const std::string path = base::file::platform::SystemPath(folder);
    // Listing a folder needs read permission and reaching the files in it needs search permission,
    // so both are asked for. A folder that no longer exists fails the test too and is reported.
    if (path.empty() || ::access(path.c_str(), R_OK | X_OK) != 0) folders.push_back(folder);
  }
  return folders;
}

std::vector<std::wstring> CheckIfVideoFilePathsAccessible() {
  // Returns before the clip records are read, so the call costs little outside a sandbox.
  if (!win::IsAppSandboxed()) return {};
  Links_t links;
  for (const std::shared_ptr<RawMovieInfo>& record : RawMovieInfosAtPath(AppRawMovieInfosPath())) {
    if (!record->moviePath().empty()) links.push_back(record->moviePath());
  }
  auto page = std::make_shared<TYFileMigrationViewController>(
      links,
      win::ResourceString(L"Clipwright",
                          L"the_following_folders_have_videos_that_require_your_permission_to_be_accessed_by_param_you_"
                          L"will_only_be_asked_for_this_once",
                          __FILE__, __LINE__, base::system::AppMetaData().ProductName()),
      win::ResourceString(L"Clipwright", L"video_access", __FILE__, __LINE__));
  // Taken before the assistant runs: the result tells which folders were asked for, not which were
  // granted.
  std::vector<std::wstring> folders;
  for (const auto& item : page->pathItems()) folders.push_back(item->dirPath());
  if (!folders.empty()) {
    TYAssistantWindowController assistant(nullptr, win::ResourceString(L"Clipwright", L"done", __FILE__, __LINE__));
    assistant.addAssistantViewController(page);
    assistant.runAndIsModal(true);
  }
  return folders;
}

}  // namespace app
