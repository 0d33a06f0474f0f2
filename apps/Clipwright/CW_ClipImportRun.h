// The clip import run of the import page: movie files, from the connected camera or chosen
// by hand, become library clips one after another on a background queue. A file that comes
// from the camera, or any file when the user asks for copies, is first copied into the clip
// library folder (through a temporary name, renamed when whole); every file then gets a
// clip record with its thumbnail and, for a camera clip, the camera's GPS log, and is
// announced with "VideoImported". The run shows its progress on the page, can be cancelled
// and takes part in the orderly quit. Also the transfer of the camera's FIT files into the
// FIT folder, which runs on a background thread when a camera connects and which a run
// waits for.
//
// Made, used and destroyed on the main thread; the copy loop hops to the main thread,
// waiting, for every change of the page and every notification. The page's views are
// reached through ImportPageIntf_t, so the run works (and is tested) without a window.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "CW_ApplicationTermination.h"
#include "NOTIFICATION_Center.h"
#include "PROJECT_AppFileCopy.h"
#include "THR_Cancel.h"

class Device;
class RawMovieInfo;
namespace ak {
class Alert_t;
}
namespace fnd {
class RunLoopTimer_t;
}

// Posted on the default notification centre, on the main thread.
inline constexpr char cVideoImportStarted[] = "VideoImportStarted";
// The payload is an ImportedVideoInfo_t carrying the new record.
inline constexpr char cVideoImported[] = "VideoImported";
// Once at the end of every run, also a cancelled one.
inline constexpr char cVideoImportComplete[] = "VideoImportComplete";

// The payload of "VideoImported": the new clip record, which is also the sender.
class ImportedVideoInfo_t : public notification::InfoIntf_t {
 public:
  explicit ImportedVideoInfo_t(std::shared_ptr<RawMovieInfo> record) : mRecord(std::move(record)) {}
  void* Sender() const override { return mRecord.get(); }
  const std::shared_ptr<RawMovieInfo>& record() const { return mRecord; }

 private:
  std::shared_ptr<RawMovieInfo> mRecord;
};

// What the run asks of the import page and of the application delegate's window. Called
// on the main thread.
class ImportPageIntf_t {
 public:
  virtual ~ImportPageIntf_t();
  // The message state, with the text in its message field.
  virtual void showMessageState(const std::wstring& text) = 0;
  // The progress state.
  virtual void showProgressState() = 0;
  // The progress bar: indeterminate or not, animating or not, and its value (0 to 1).
  virtual void setProgressBar(bool indeterminate, bool animating, double value) = 0;
  virtual void setProgressStatusText(const std::wstring& text) = 0;
  virtual void setProgressCountText(const std::wstring& text) = 0;
  virtual void setRemoveButtonHidden(bool hidden) = 0;
  virtual void setCancelButtonEnabled(bool enabled) = 0;
  virtual void setCancelButtonTitle(const std::wstring& title) = 0;
  // Free bytes of the volume that holds the library folder.
  virtual uint64_t byteSizeAvailableInLibrary() = 0;
  // The page after a cancelled run: back to its connected state with a new scan, or to
  // its connect state without a camera.
  virtual void didCancel() = 0;
  // The application delegate's modal mark of the page.
  virtual void setAppIsModal(bool modal) = 0;
  // Shows the alert as a sheet on the page's window without waiting; the handler gets the
  // button's code when the user answers.
  virtual void beginSheet(const std::shared_ptr<ak::Alert_t>& alert, std::function<void(long)> handler) = 0;
};

class ClipImportRun : public ApplicationTerminationDelegate {
 public:
  using BackgroundQueue_t = std::function<void(std::function<void()> block)>;

  struct Settings_t {
    // The queue of the copy loop; none: the process-wide pool of background tasks.
    BackgroundQueue_t backgroundQueue;
    // How often the progress bar is read.
    std::chrono::milliseconds progressInterval{100};
    // The delegate that the quit handshake knows (the page that owns the run); none: the
    // run itself, which then registers with the application delegate.
    ApplicationTerminationDelegate* terminateDelegate = nullptr;
    // Makes the empty file of a movie's temporary copy in the library folder from a
    // mkostemp pattern (ending in "XXXXXX", replaced in place): its open descriptor, or -1
    // with errno set. None: mkostemp. The tests play a library folder that cannot be
    // written with it (they run as root, whom permission bits do not stop).
    std::function<int(char* pattern)> makeTemporaryFile = nullptr;
  };

  ClipImportRun(ImportPageIntf_t& page, AppDelegateTermination& appDelegate);
  ClipImportRun(ImportPageIntf_t& page, AppDelegateTermination& appDelegate, Settings_t settings);
  // Cancels a running copy loop and waits for it to stop.
  ~ClipImportRun() override;
  ClipImportRun(const ClipImportRun&) = delete;
  ClipImportRun& operator=(const ClipImportRun&) = delete;

  // The camera the page keeps (none without a camera).
  void setDevice(std::shared_ptr<Device> device);
  std::shared_ptr<Device> device() const;

  // Files and folders chosen by hand or opened with the program: finds their movies and
  // imports them, asking first whether to copy when a chosen item lies neither in the
  // library nor on the camera.
  void importMoviesAtUrls(const std::vector<std::wstring>& urls);
  // The supported movies in the files and folders, depth first (hidden entries skipped).
  std::vector<std::wstring> movieUrlsAtUrls(const std::vector<std::wstring>& urls) const;
  // The extension is one of the allowed movie extensions ("MP4", "mp4"), in any case.
  static bool isUrlSupported(const std::wstring& url);
  // A camera is kept and the path's text begins with the camera's path.
  bool isFileUrlOnDevice(const std::wstring& url) const;
  // The standardised path lies within the clip library folder.
  static bool isFileUrlInClipLibrary(const std::wstring& url);
  // The URLs, in order, that are not in the library and are on the camera or, with the
  // flag, anywhere.
  std::vector<std::wstring> urlsThatWillBeCopiedFromUrls(const std::vector<std::wstring>& urls,
                                                         bool alwaysCopyIfNotInLibrary) const;
  // Checks the space and starts a run (waiting first for a running camera FIT transfer).
  void importMovieUrls(const std::vector<std::wstring>& urls, bool alwaysCopy);
  void displayInsufficientSpaceAlertForMovieUrls(const std::vector<std::wstring>& urls);
  // Clears the new-clip mark of every library record.
  void resetClipsIsNewFlag();
  void progressTimerFired();
  // The end of a run, also a cancelled one.
  void videoImportComplete();
  // Asks, then removes the last run's files from the camera.
  void removeFromDevice();
  void removeTransferredFilesFromDevice();
  // The camera FIT transfer: copies the camera's FIT files that the FIT folder does not
  // hold yet into "<FIT folder>/<unit id>/" and hands each to the FIT match sheet. Runs on
  // the calling (background) thread.
  void importFITWithDevice();

  // The page's cancel during a run: the current copy stops at its next chunk and the run
  // before its next file.
  void cancelImport();

  bool isImporting() const { return mIsImporting.load() || mIsImportingDeviceFIT.load() > 0; }
  bool isImportingDeviceFIT() const { return mIsImportingDeviceFIT.load() > 0; }
  bool isCancelled() const { return mIsCancelled.load(); }
  // A run's start waits for the camera FIT transfer, with the main loop turning (main
  // thread only).
  bool isStartingRun() const { return mStartingRun; }
  // The last run's camera files, and the camera GPS logs whose copies were linked.
  std::vector<std::wstring> transferredMovieUrls() const;
  std::vector<std::wstring> transferredGpsUrls() const;
  int importedDeviceClipsCount() const { return mImportedDeviceClipsCount.load(); }
  int importedNonDeviceClipsCount() const { return mImportedNonDeviceClipsCount.load(); }

  // The quit handshake: always YES; then YES when neither a run nor a FIT transfer is
  // going on, else NO and the report follows when the last of them ends.
  bool applicationCanTerminate() override;
  bool readyForApplicationTerminate() override;

  // The temporary copies in the library folder that a killed run left, and clip folders
  // without their record file: both removed when a run starts.
  static void removeLeftoversOfKilledRuns();

 private:
  void CopyLoop(std::vector<std::wstring> urls, bool alwaysCopy);
  // Copies (or finds) the movie in the library folder; the path there, or none when the
  // clip is skipped.
  std::optional<std::wstring> PlaceInLibrary(const std::wstring& source, const std::wstring& name);
  // Copies the camera's GPS log into the record's folder and links it; false when it could
  // not be copied (nothing linked).
  bool LinkCameraLog(const std::shared_ptr<RawMovieInfo>& record, const std::wstring& log);
  void OnMain(const std::function<void()>& work);
  // Reports to the application delegate when a quit has come and nothing runs any more.
  void ReportReadyIfDone();
  void SetBar(bool indeterminate, bool animating, double value);
  ApplicationTerminationDelegate* TerminateDelegate() { return mSettings.terminateDelegate ? mSettings.terminateDelegate : this; }

  ImportPageIntf_t& mPage;
  AppDelegateTermination& mAppDelegate;
  Settings_t mSettings;

  mutable std::mutex mDeviceLock;
  std::shared_ptr<Device> mDevice;  // guarded by mDeviceLock

  mutable std::mutex mTransferredLock;
  std::vector<std::wstring> mTransferredMovieUrls;  // guarded by mTransferredLock
  std::vector<std::wstring> mTransferredGpsUrls;    // guarded by mTransferredLock

  std::shared_ptr<fnd::RunLoopTimer_t> mProgressTimer;
  std::atomic<uint64_t> mTotalFilesSize{0};
  std::atomic<uint64_t> mTotalCopiedSize{0};
  app::FileCopyProgressHolder_t mProgress;
  // Shared by the run and the quit: set by a cancel or a quit, cleared when a run starts.
  thr::CancelRequestedFunctor_t mCancelRequested;
  // Set only by the quit: stops the camera FIT transfer (a cancel left over from a
  // cancelled run does not).
  thr::CancelRequestedFunctor_t mQuitRequested;
  std::atomic<bool> mIsCancelled{false};
  std::atomic<bool> mIsImporting{false};
  std::atomic<int> mImportedDeviceClipsCount{0};
  std::atomic<int> mImportedNonDeviceClipsCount{0};
  // The camera FIT transfers going on (a second camera may connect during one).
  std::atomic<int> mIsImportingDeviceFIT{0};
  std::atomic<bool> mIsAppTerminating{false};
  // A run is being started (waiting for the FIT transfer): a second start is refused.
  bool mStartingRun = false;
  // The quit's report has been made (main thread only).
  bool mReadyReported = false;
  bool mBarIndeterminate = true;
  bool mBarAnimating = false;
  double mBarValue = 0;

  // The copy loop runs: the destructor waits for it.
  std::mutex mLoopLock;
  std::condition_variable mLoopEnded;
  bool mLoopRunning = false;  // guarded by mLoopLock
  // Lives as long as the run: work posted to the main loop checks it first.
  std::shared_ptr<int> mAlive = std::make_shared<int>(0);
};
