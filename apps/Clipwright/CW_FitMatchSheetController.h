// Gives imported clips the FIT activity file that covers their GPS track, through the FIT
// file manager over the program's FIT folder. The first start of the program with this
// feature matches the whole clip library on a background thread while a progress sheet
// covers the main window and the main loop keeps turning; later starts only make the
// manager. Single clips are matched on request from any thread, and the camera FIT
// transfer hands over every FIT file it copied into the folder.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "PROJECT_AppDelegate.h"

class IndeterminateProgressSheetIntf_t;
class RawMovieInfo;
namespace ak {
class Window_t;
}
namespace kav {
class FitFilesManager_t;
}

// The user default that marks the full match as done, and the value it gets then.
inline constexpr char cFitMetaAppVersionKey[] = "KAVO-FitMetaAppVersion";
inline constexpr int cFitMetaAppVersion = 2400;

class FitMatchSheetController : public app::FitMatchSheetControllerIntf_t {
 public:
  // The program's progress sheet with the text of "matching_your_video_and_gps_data". No
  // manager yet.
  FitMatchSheetController();
  // The same with another progress sheet (tests give their own).
  explicit FitMatchSheetController(std::unique_ptr<IndeterminateProgressSheetIntf_t> sheet);
  ~FitMatchSheetController() override;
  FitMatchSheetController(const FitMatchSheetController&) = delete;
  FitMatchSheetController& operator=(const FitMatchSheetController&) = delete;

  // The start-up step, on the main thread: with the default at 2400 or more only makes the
  // manager; else shows the sheet over the window, runs the full match on a thread of its
  // own while turning the main loop in slices of 0.1 s, ends the sheet and stores 2400.
  void startupModalForWindow(ak::Window_t* window);
  // The full match of every clip record (on a background thread). Errors are logged.
  void matchAllRawMovies();
  // Links the FIT file that covers the clip's track, when one does; the caller saves.
  void matchRawMovieInfo(const std::shared_ptr<RawMovieInfo>& clip) override;
  // Adds a FIT file of the folder to the index and writes the index.
  void addMetadataForFitFileAtPath(const std::wstring& path) override;

  bool isMatchingAllRawMovies() const { return mIsMatchingAllRawMovies.load(); }
  // The manager, once made (null before).
  kav::FitFilesManager_t* fitFilesManager() const;

 private:
  // Makes the manager over the FIT folder unless it exists. Throws what the manager throws.
  kav::FitFilesManager_t& Manager();

  mutable std::mutex mManagerLock;
  std::unique_ptr<kav::FitFilesManager_t> mFitFilesManager;  // guarded by mManagerLock
  std::unique_ptr<IndeterminateProgressSheetIntf_t> mProgressSheetController;
  std::atomic<bool> mIsMatchingAllRawMovies{false};
};
