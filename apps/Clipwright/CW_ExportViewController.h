// The export page's controller: the page (the choices of size and frame rate, the
// estimates, the start, the end of every export with cancel, stall detection, errors and the
// quit) and its writing path, which runs without the page's window. The page's views are
// built over the toolkit elsewhere and reached through ExportPageViewsIntf_t; without views
// the writing path runs alone (its tests).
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
#include "CW_ApplicationTermination.h"
#include "CW_ExportUploadNavDelegate.h"
#include "CW_ExportViewControllerInterface.h"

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
  cExportErrorDestionDiskOutOfSpace = 102,  // reserved
  cExportErrorCancelHang = 103,
  cExportErrorZeroDurationComposition = 104,
  cExportErrorFailedCreateComposition = 105,
  cExportErrorFailedConstructAudioSettings = 106,  // reserved
  cExportErrorInvalidBitrateVideoSettings = 107,
  cExportErrorCorruptProject = 108,
  cExportErrorReinterpretAllocationFailure = 109,
  cExportErrorMovieNil = 110,
  cExportErrorNoVideoTracks = 111,
  cExportErrorReaderWriterInputOutputCounts = 112,
  cExportErrorAppendBufferFailed = 113,
  cExportErrorMissingProject = 114,
};

// The platform error numbers the end of an export tells apart.
inline constexpr char cAVFoundationErrorDomain[] = "AVFoundationErrorDomain";
inline constexpr char cOSStatusErrorDomain[] = "NSOSStatusErrorDomain";
inline constexpr char cPOSIXErrorDomain[] = "NSPOSIXErrorDomain";
inline constexpr char cURLErrorDomain[] = "NSURLErrorDomain";
inline constexpr long cAVErrorUnknown = -11800;
inline constexpr long cAVErrorOutOfMemory = -11801;
inline constexpr long cOSStatusUnknown12417 = -12417;
inline constexpr long cOSStatusUnknown12917 = -12917;
inline constexpr long cOSStatusAllocationFailed = -6662;

// The user default that asks for the overlay-only image sequence.
inline constexpr char cExportOverlaysDefaultsKey[] = "ExportOverlays";

class ExportViewController final : public ExportViewControllerInterface,
                                   public ExportUploadNavDelegate,
                                   public ApplicationTerminationDelegate {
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

  // The writing path alone, for the project.
  explicit ExportViewController(std::shared_ptr<ProjectInfo> project);
  // The page: created once for the run of the program; registers with the host's quit.
  explicit ExportViewController(ExportPageHostIntf_t* host);
  // Stops a run in progress and waits for its threads.
  ~ExportViewController() override;
  ExportViewController(const ExportViewController&) = delete;
  ExportViewController& operator=(const ExportViewController&) = delete;

  // ---- What the page sets ----
  // The export frame's size (width may be fractional: aspect ratio times height): the
  // chosen resolution's, or the size set directly.
  cg::Size_t exportResolution() const;
  void setExportResolution(cg::Size_t size);
  // Frames per second (29.97002997 for the 30 choice): the chosen rate's, or the rate set.
  double selectedFrameRate() const;
  void setSelectedFrameRate(double rate);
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

  // ---- The page (main thread) ----
  // Builds nothing itself: the views are handed over once, right after creation.
  void setViews(std::unique_ptr<ExportPageViewsIntf_t> views);
  ExportPageViewsIntf_t* views() const { return mViews.get(); }
  QWidget* view() const;

  void exportProject(const std::shared_ptr<ProjectInfo>& project, ExportProjectHandler_t handler) override;
  void prepareExportForProject(const std::shared_ptr<ProjectInfo>& project, const std::string& folderUrl,
                               ExportUploadPageIntf_t* uploadViewController,
                               const MovieRestrictions_t& movieRestrictions, PrepareExportHandler_t handler) override;
  void startExportWithUploadServiceName(const std::wstring& serviceName, ExportProjectHandler_t handler) override;
  bool isWaitingForAppTerminate() const override { return mIsWaitingForAppTerminate; }
  // Forgets the project (the page has been left); nothing while an export runs.
  void setProjectInfo(const std::shared_ptr<ProjectInfo>& project);
  const std::shared_ptr<ProjectInfo>& projectInfo() const { return mProject; }

  // The choices. Heights of the resolution cells, highest first, and the rate tags of the
  // two families, the higher first.
  static constexpr long kResolutionTags[4] = {1080, 960, 720, 480};
  static constexpr long kNtscTags[2] = {60, 30};
  static constexpr long kPalTags[2] = {50, 25};
  void updateMatrices();
  const std::vector<ExportPageViewsIntf_t::Cell_t>& resolutionCells() const { return mResolutionCells; }
  const std::vector<ExportPageViewsIntf_t::Cell_t>& frameRateCells() const { return mFrameRateCells; }
  // The selected height (0: none) and rate tag.
  long selectedResolution() const { return mSelectedResolution; }
  long selectedFrameRateTag() const { return mSelectedFrameRateTag; }
  static double frameRateForTag(long tag);
  // The height as text ("720").
  std::wstring exportResolutionIdentifier() const;
  // "<height>|<clips>|<music tracks>".
  std::wstring exportUsageInfo() const;
  bool isExportForUpload() const { return mUploadViewController != nullptr; }
  bool displayEstimatedUploadDuration() const { return mDisplayEstimatedUploadDuration; }
  // The size in bytes divided by 102400 bytes per second, in whole seconds.
  static uint64_t durationForUploadOfByteSize(uint64_t bytes);
  // The estimates text's lines, as last shown.
  const std::vector<ExportPageViewsIntf_t::Line_t>& supplementaryInfo() const { return mSupplementaryInfo; }
  void updateSupplementaryInfoLabel();

  // ---- Actions of the page's controls ----
  void exportClicked();
  void exportResolutionMatrixClicked(long tag);
  void exportFrameRateMatrixClicked(long tag);
  void finishAltButtonClicked();
  void doneClicked();
  void progressCancelButtonClicked(QAbstractButton* sender) override;
  void switchToView(ExportPageViewsIntf_t::View_t view);
  ExportPageViewsIntf_t::View_t currentView() const;
  void updateProgressBar(double value);

  // ---- The end of an export ----
  // From any thread: the fields at once, everything visible on the main thread.
  void exportFinishedWithError(std::shared_ptr<const ak::Error_t> error, const std::wstring& serviceName,
                               ExportProjectHandler_t handler);
  static std::shared_ptr<const ak::Error_t> translateError(const std::shared_ptr<const ak::Error_t>& error);
  std::shared_ptr<const ak::Error_t> exportHungError() const;
  void displayExportError(const std::shared_ptr<const ak::Error_t>& error);
  // Sends the debug log's error report unless the error is one not worth reporting; true
  // when sent.
  bool sendErrorReport();
  bool isIgnorablePosixError(const ak::Error_t* error) const;
  // The decision behind sendErrorReport for the debug log's error e: false for errors
  // not worth a report (the folder could not be made, a full disk or a FAT volume's size
  // limit after the user chose "continue", out of memory, the project's own errors, a file
  // that cannot be created, the platform's unknown-status causes).
  static bool errorReportIsDue(const ak::Error_t* e, bool warningIgnored, const std::string& fileSystemType);
  static bool isIgnorableAVFoundationError(const ak::Error_t* error);
  static bool isIgnorableProjectError(const ak::Error_t* error);
  // "Export error. domain:<domain> code:<code>".
  static std::wstring analyticsFailText(const ak::Error_t* error);
  const std::shared_ptr<const ak::Error_t>& exportError() const { return mExportError; }
  bool wasExportSuccessful() const { return mWasExportSuccessful; }
  bool exportHangDetected() const { return mExportHangDetected; }
  // The debug log's report, replaceable for tests (called instead of sending).
  void setErrorReportSenderForTesting(std::function<void(ExportDebugLog&)> sender) { mReportSender = std::move(sender); }

  // ---- The quit ----
  bool applicationCanTerminate() override;
  bool readyForApplicationTerminate() override;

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
  // the frame is drawn. Each run keeps the observer it started with.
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

  void initPage();
  void showExportView(const std::wstring& serviceName);
  void prepareExportSettingsView();
  void initMovie();
  void updateResolutionMatrix();
  void updateFrameRateMatrix();
  void selectFolder();
  void endOnMainThread(std::shared_ptr<const ak::Error_t> error, std::wstring serviceName,
                       ExportProjectHandler_t handler, uint64_t generation);
  void removePartialOutput();
  void runMainLoopFor(double seconds);
  void abandonRun();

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
    // The page's progress bar, told each value on the main thread.
    std::function<void(double)> sink;
  };
  std::shared_ptr<ProgressView_t> mProgressView = std::make_shared<ProgressView_t>();

  std::unique_ptr<fnd::SerialQueue_t> mExportWorkQueue;
  // Work queues of stalled runs, each with its run: kept until the run's blocked pass has
  // left, so that the queue's thread can end.
  std::vector<std::pair<std::unique_ptr<fnd::SerialQueue_t>, std::shared_ptr<Run_t>>> mAbandonedQueues;

  // ---- The page ----
  ExportPageHostIntf_t* mHost = nullptr;
  std::unique_ptr<ExportPageViewsIntf_t> mViews;
  ExportUploadPageIntf_t* mUploadViewController = nullptr;
  MovieRestrictions_t mMovieRestrictions;
  PrepareExportHandler_t mPrepareExportHandler;
  ExportProjectHandler_t mExportProjectHandler;
  std::shared_ptr<const ak::Error_t> mExportError;
  std::vector<ExportPageViewsIntf_t::Cell_t> mResolutionCells;
  std::vector<ExportPageViewsIntf_t::Cell_t> mFrameRateCells;
  std::vector<ExportPageViewsIntf_t::Line_t> mSupplementaryInfo;
  long mSelectedResolution = 0;
  long mSelectedFrameRateTag = 0;
  double mAspectRatio = 16.0 / 9.0;
  cg::Size_t mMovieSize{0, 0};
  bool mDisplayEstimatedUploadDuration = false;
  bool mWasExportSuccessful = false;
  std::atomic<bool> mExportHangDetected{false};
  bool mIsWaitingForAppTerminate = false;
  // The quit is waiting for this page to remove its partial output.
  bool mQuitWaitsForCleanup = false;
  std::wstring mAnalyticsExportFailReason;
  // Whether this export made its folder (it is then removed with a failed export's output).
  bool mCreatedDestinationFolder = false;
  std::string mExportFolder;
  // Counts the exports started; an end that arrives for an earlier one changes nothing.
  std::atomic<uint64_t> mExportGeneration{0};
  std::function<void(ExportDebugLog&)> mReportSender;
  std::shared_ptr<bool> mAlive = std::make_shared<bool>(true);
};
