// Services of the application that are not pages: the usage data of a run recorded at
// quit, the internet check of the upload pages, and the access request for clip folders
// inside an application sandbox.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace fnd {
class UserDefaults_t;
}

namespace app {

// What the usage data of a run counts, gathered by the application from its pages.
struct RunUsage_t {
  double screenWidth = 0;   // the main screen's frame, in points
  double screenHeight = 0;
  int64_t galleryItems = 0;  // the gallery's items, its create-video item included
  int64_t totalClips = 0;
  int64_t manualImportedClips = 0;
  int64_t deviceImportedClips = 0;
  int64_t customGauges = 0;
};

// Records, in this order, the settings "machine_screen_resolution" ("<w>x<h>", whole
// points), "app_store" ("FALSE") and "prefered_map" ("Google" when the preference "Map" is
// not 0, else "Bing"), then the counters "gallery_videos" (items less the create-video
// item), "total_video_clips", "manual_imported_video_clips", "device_imported_video_clips"
// and "custom_gauges", through the usage collector in use.
void CollectAnalytics(const RunUsage_t& usage, const fnd::UserDefaults_t& defaults);

// Whether the computer reaches the internet: net::IsInternetAvailable, a passive check (no
// request leaves the computer) that tests replace with net::SetInternetAvailabilityCheck.
bool IsConnectedToInternet();

// The folders that hold the movie files (`moviePath`) of the clip records under the
// clip-records folder and cannot be read by this process, each once, in record order.
std::vector<std::wstring> UnreadableVideoFolders(const std::wstring& recordsFolder);
// Inside an application sandbox, asks for access to the unreadable folders of the clips'
// movies: the folder-access page as the only page of a modal assistant, shown only when it
// lists a folder. Outside, does nothing. Returns the folders listed.
std::vector<std::wstring> CheckIfVideoFilePathsAccessible();

}  // namespace app
