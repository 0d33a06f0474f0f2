// The export page's controller: its writing path, which runs without the page's window.
//
// writeFiles() prepares an export (names, folder, composition, destination checks) and
// starts writeMp4Movie(): the project's composition is read through its video composition
// at the export size and frame rate and through its audio mix, the export's own copies of
// the gauges and titles are drawn into every frame, and H.264 video and AAC sound are
// written into a QuickTime movie named ".mp4" with its index at the front. Beside it go the
// project's track as GPX with a movie time index and, when the preference asks, the overlay
// alone as one PNG per frame. Every run ends in exactly one call of the finished handler.
//
// What an export writes goes to temporary names in the export folder and takes its own
// names only when the export has ended well; a failed or cancelled export removes its
// temporary files and leaves an earlier export's files as they were.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "CG_Geometry.h"

namespace ak {
struct Error_t;
}
namespace av {
class AssetReader_t;
class AssetReaderOutput_t;
class AssetWriter_t;
class AssetWriterInput_t;
class MutableComposition_t;
struct AudioOutputSettings_t;
struct SampleBuffer_t;
}  // namespace av
namespace gdb {
class Track_t;
}
namespace hud {
class WidgetDock_t;
}
class ClipInfo;
class ExportDebugLog;
namespace fnd {
class SerialQueue_t;
}
class ProjectInfo;

// The domain of every export error, also the work queue's label.
inline constexpr char cExportErrorDomain[] = "com.talvex.clipwright.export";

enum ExportErrorCode_t : long {
  cExportErrorFailedCreateDirectory = 100,
  cExportErrorDestinationDiskTooSmall = 101,
  cExportErrorZeroDurationComposition = 104,
  cExportErrorFailedCreateComposition = 105,
  cExportErrorInvalidBitrateVideoSettings = 107,
  cExportErrorMovieNil = 110,
  cExportErrorNoVideoTracks = 111,
  cExportErrorReaderWriterInputOutputCounts = 112,
  cExportErrorAppendBufferFailed = 113,
};

// The user default that asks for the overlay-only image sequence.
inline constexpr char cExportOverlaysDefaultsKey[] = "ExportOverlays";

class ExportViewController {
 public:
  // Called exactly once per run: an error, or null for success and for a user cancel.
  // From the main thread, the work queue or the writer's thread.
  using FinishedHandler_t = std::function<void(std::shared_ptr<const ak::Error_t>)>;
  // The destination checks' inputs, replaceable for tests: the free bytes of the volume
  // holding a path (throws when they cannot be read), and the mount table read for the
  // volume's file system ("/proc/self/mountinfo").
  using FreeSpaceReader_t = std::function<uint64_t(const std::string& path)>;
  // A destination warning's answer: true for "continue".
  using WarningAnswer_t = std::function<void(const ak::Error_t& warning, std::function<void(bool)> answer)>;

  explicit ExportViewController(std::shared_ptr<ProjectInfo> project);
  // Stops a run in progress and waits for its threads.
  ~ExportViewController();
  ExportViewController(const ExportViewController&) = delete;
  ExportViewController& operator=(const ExportViewController&) = delete;

  // ---- What the page sets ----
  // The export frame's size (width may be fractional: aspect ratio times height).
  cg::Size_t exportResolution() const { return mExportResolution; }
  void setExportResolution(cg::Size_t size) { mExportResolution = size; }
  // Frames per second (29.97002997 for the 30 choice).
  double selectedFrameRate() const { return mSelectedFrameRate; }
  void setSelectedFrameRate(double rate) { mSelectedFrameRate = rate; }
  // The export folder (UTF-8 path); its last component is the export's base name.
  const std::string& destinationURL() const { return mDestinationURL; }
  void setDestinationURL(std::string folder) { mDestinationURL = std::move(folder); }
  void setExportFinishedHandler(FinishedHandler_t handler) { mExportFinishedHandler = std::move(handler); }
  // The warning sheet's stand-in until the page shows one; without it a warning is
  // declined.
  void setDestinationWarningHandler(WarningAnswer_t handler) { mWarningHandler = std::move(handler); }
  void setFreeSpaceReader(FreeSpaceReader_t reader) { mFreeSpaceReader = std::move(reader); }
  void setMountTablePath(std::string path) { mMountTablePath = std::move(path); }
  // The folder of the export debug log (the application's data folder unless set).
  void setDebugLogFolder(std::wstring folder) { mDebugLogFolder = std::move(folder); }

  // ---- State ----
  bool isExporting() const { return mIsExporting.load(); }
  void setIsExporting(bool exporting) { mIsExporting = exporting; }
  bool isDestinationDiskWarningIgnored() const { return mIsDestinationDiskWarningIgnored; }
  // Set by the cancel path (any thread); read before every frame.
  void setUserInitiatedCancel(bool cancel);
  bool userInitiatedCancel() const { return mUserInitiatedCancel.load(); }
  const std::string& exportedMovieUrl() const { return mExportedMovieUrl; }
  std::shared_ptr<ExportDebugLog> exportDebugLog() const;
  // The progress view: its title key and the bar's value (0 to 100; negative while
  // indeterminate). Updated on the main thread.
  std::string progressTitle() const;
  double progressValue() const;

  // ---- Preparation ----
  // Main thread: prepares the export and starts writing, or finishes at once.
  void writeFiles();
  // True when the free-space check and then the volume-type check pass; the first
  // failing check fills the warning.
  bool verifyDestinationDiskWithError(std::shared_ptr<const ak::Error_t>* error);
  bool verifyDestinationDiskSpaceWithError(std::shared_ptr<const ak::Error_t>* error);
  bool verifyDestinationVolumeTypeWithError(std::shared_ptr<const ak::Error_t>* error);
  // Adds the movie time index of the project's clips to a copy of the project's track.
  void addMovieTimeIndexToTrack(gdb::Track_t& track);
  // "<base>.mp4".
  static std::string movieFileNameWithBaseName(const std::string& baseName);

  // ---- Writing ----
  // Main thread: starts the movie export of the composition to the path.
  void writeMp4Movie(const std::string& url, std::shared_ptr<const av::MutableComposition_t> movie, bool addOverlay);
  static av::AudioOutputSettings_t audioOutputSettings();
  static std::string movieFileType();
  // Whether the overlay-only image sequence is asked for (the user default).
  static bool exportOverlaysEnabled();
  // Draws the docks into the frame in place; false when it could not draw.
  bool drawOverlayOnBuffer(av::SampleBuffer_t& frame, bool drawGaugesDock);

  // ---- Test seams ----
  // Fails the run at a named point: "counts" pairs the inputs and outputs wrongly (112),
  // "append" makes an append fail without a writer error (113).
  void setInjectedFailureForTesting(std::string point) { mInjectedFailure = std::move(point); }
  // Replaces the project's estimates of the disk space needed and of the movie's size.
  void setEstimatesForTesting(std::function<double(bool diskSpace)> estimates) { mEstimates = std::move(estimates); }
  // Replaces the project's highest clip bit rate, which the systems before Mountain Lion
  // hand the writer.
  void setVideoBitRateForTesting(std::function<double()> bitRate) { mVideoBitRate = std::move(bitRate); }
  // Called on the work queue with each video frame's clip and value map time, before
  // the frame is drawn.
  void setFrameObserverForTesting(std::function<void(double seconds)> observer) {
    mFrameObserver = std::move(observer);
  }
  // Called on the work queue with each video frame's time and the export's own gauges and
  // titles docks (null when it has none) once they have received that frame's values.
  using DockObserver_t =
      std::function<void(double seconds, const hud::WidgetDock_t* gauges, const hud::WidgetDock_t* titles)>;
  void setDockObserverForTesting(DockObserver_t observer) { mDockObserver = std::move(observer); }
  // Handed to every debug log this controller makes: called with each export step as it is set.
  void setStepObserverForTesting(std::function<void(const std::string& step)> observer) {
    mStepObserver = std::move(observer);
  }

 private:
  struct Run_t;

  void finish(const std::shared_ptr<Run_t>& run, std::shared_ptr<const ak::Error_t> error);
  void startWriting();
  void writeGpxTrack();
  void setAssetWriterCommonKeyMetadata(Run_t& run);
  void requestMediaDataForInputsWithTotalDuration(const std::shared_ptr<Run_t>& run, double totalDuration);
  void pullLoop(const std::shared_ptr<Run_t>& run, std::size_t index);
  void endLoop(const std::shared_ptr<Run_t>& run, std::size_t index);
  void prepareOverlay(Run_t& run, av::SampleBuffer_t& frame);
  bool drawOverlayOnBuffer(Run_t& run, av::SampleBuffer_t& frame, bool drawGaugesDock);
  void outputPNGSequence(Run_t& run);
  // Posts the overall fraction to the progress view on the main thread, without waiting.
  void postProgress(double fraction);
  void setProgressTitle(const std::string& key);

  std::shared_ptr<ProjectInfo> mProject;
  cg::Size_t mExportResolution{1920, 1080};
  double mSelectedFrameRate = 30000.0 / 1001;
  std::string mDestinationURL;
  std::string mExportedMovieUrl;
  std::string mGpxUrl;
  std::string mBaseName;
  FinishedHandler_t mExportFinishedHandler;
  WarningAnswer_t mWarningHandler;
  FreeSpaceReader_t mFreeSpaceReader;
  std::string mMountTablePath = "/proc/self/mountinfo";
  std::wstring mDebugLogFolder;
  std::string mInjectedFailure;
  std::function<void(double)> mFrameObserver;
  DockObserver_t mDockObserver;
  std::function<void(const std::string&)> mStepObserver;
  std::function<double(bool)> mEstimates;
  std::function<double()> mVideoBitRate;

  std::atomic<bool> mIsExporting{false};
  std::atomic<bool> mUserInitiatedCancel{false};
  bool mIsDestinationDiskWarningIgnored = false;
  std::shared_ptr<const av::MutableComposition_t> mMovieToExport;
  // The current run: its reader, writer, dock copies and temporary files.
  std::shared_ptr<Run_t> mRun;

  mutable std::mutex mLock;  // the debug log
  std::shared_ptr<ExportDebugLog> mExportDebugLog;
  bool mFinished = true;
  // The progress view's state, shared with the updates posted to the main thread so that a
  // post that runs after the controller is gone touches nothing of it.
  struct ProgressView_t {
    std::mutex lock;
    std::string title;
    double value = -1;
  };
  std::shared_ptr<ProgressView_t> mProgressView = std::make_shared<ProgressView_t>();

  std::unique_ptr<fnd::SerialQueue_t> mExportWorkQueue;
};
