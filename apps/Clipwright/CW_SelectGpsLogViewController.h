// The GPS log selection panel's sources and reads, apart from its window: the sources list
// (the clip library, each connected device or card, the no-devices placeholder, files
// chosen by hand or dropped), the background job that reads GPX and FIT files into a track
// database with cancel, the rule of which tracks may be offered and which fits the clip,
// the device scans with their reads, the prompt for unreadable volumes in the sandbox, and
// the panel's part in the orderly quit.
//
// Made, used and destroyed on the main thread. Reads and device searches run on the
// background queue; their results come back on the main thread's run loop. The window
// part of the panel is reached through SelectGpsLogViewIntf_t.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "CW_ApplicationTermination.h"
#include "CW_GpsLogChooser.h"
#include "CW_GpsLogSource.h"
#include "DEV_MountTable.h"
#include "GDB_Database.h"
#include "GLO_SmartPtr.h"

class RawMovieInfo;
namespace dev {
class VolumeMonitor_t;
}
namespace fnd {
class RunLoopTimer_t;
}
namespace gdx {
class Device_t;
class Finders_t;
class SmartDevices_t;
}  // namespace gdx
namespace iou {
class Notifier_t;
}
namespace thr {
class CancelRequestedFunctor_t;
}

// An open panel as the controller asks the window for one.
struct OpenPanelOptions_t {
  bool canChooseFiles = true;
  bool canChooseDirectories = false;
  bool allowsMultipleSelection = false;
  bool allowsOtherFileTypes = true;
  std::vector<std::wstring> allowedFileTypes;  // extensions; empty: any
  std::wstring title;
  std::wstring prompt;
  std::wstring message;
  std::wstring directory;  // empty: the panel's own choice
};

// What the controller asks of the panel's window.
class SelectGpsLogViewIntf_t {
 public:
  virtual ~SelectGpsLogViewIntf_t();
  // The sources list was replaced: the sources table shows it anew.
  virtual void sourcesDidChange() = 0;
  // An alert with the text, as a sheet on the panel's window.
  virtual void showAlertWithMessageText(const std::wstring& text) = 0;
  // The panel's view is in a window.
  virtual bool isViewInWindow() const = 0;
  // The selected source row changed (the sources table selects it and restyles its rows).
  virtual void sourceSelectionDidChange() {}
  // Shows the content view for the selected source (the loading view's progress indicator
  // runs only while it is shown).
  virtual void showContentView(int contentView) { (void)contentView; }
  // The logs list changed (its rows, its selected row, whether it is shown beside the map).
  virtual void gpsLogsDidChange() {}
  // The selected log row changed.
  virtual void gpsLogSelectionDidChange() {}
  // Slides the panel in as the navigation's top view with the title.
  virtual void showPanel(const std::wstring& title) { (void)title; }
  // Pops the panel when it is the navigation's current view; true when it was.
  virtual bool popPanelIfCurrent() { return false; }
  // An alert sheet with a title, an informative message, a default and an alternate
  // button; the handler gets 1 for the default button and 0 for the alternate one.
  virtual void showAlertSheet(const std::wstring& title, const std::wstring& message, const std::wstring& defaultButton,
                              const std::wstring& alternateButton, std::function<void(int response)> handler) = 0;
  // An open panel as a sheet; the handler gets 1 (OK) with the chosen paths, or 0.
  virtual void showOpenPanelSheet(const OpenPanelOptions_t& options,
                                  std::function<void(int response, const std::vector<std::wstring>& paths)> handler) = 0;
};

// The map beside the logs list: the panel's own map, which shows the track information of
// the selected log.
class SelectGpsLogMapIntf_t {
 public:
  virtual ~SelectGpsLogMapIntf_t();
  // Shows the track (an empty track clears the map).
  virtual void updateForTrack(const gdb::Track_t& track) = 0;
  virtual void hideMarker() = 0;
  // The web view that shows the map's page: the sender of its "MapDidInitialize" notice.
  // None for a map without a page of its own.
  virtual const void* mapWebView() const { return nullptr; }
};

class SelectGpsLogViewController : public ApplicationTerminationDelegate, public cw::GpsLogChooserIntf_t {
 public:
  // The content views of the selected source.
  enum ContentView_t : int {
    kContentNone = 0,
    kContentLoading,
    kContentGpsLogsAndMap,
    kContentNoDevices,
    kContentManualSelection,
    kContentEmptyDevice,
  };
  // Row heights of the two lists.
  static constexpr double kManualSelectionRowHeight = 30;
  static constexpr double kSourceRowHeight = 88;
  static constexpr double kGpsLogRowHeight = 24;
  // The end of a choice: the path of the hand-back file, empty when none could be made.
  using ChooseCompletion_t = std::function<void(const std::wstring& path)>;

  using BackgroundQueue_t = std::function<void(std::function<void()> block)>;
  using TrackIdToFilePath_t = Source::TrackIdToFilePath_t;
  // Volume path to volume name.
  using VolumeMap_t = std::map<std::wstring, std::wstring>;
  using CancelFunctor_t = std::shared_ptr<thr::CancelRequestedFunctor_t>;
  // The end of a reading job: whether at least one file was read, and the database and map
  // handed back.
  using ReadCompletion_t = std::function<void(bool success, std::unique_ptr<gdb::Database_t> database,
                                              std::unique_ptr<TrackIdToFilePath_t> map)>;

  // What a volume's file system is, for the sandbox's access prompt.
  struct FileSystemInfo_t {
    bool writable = false;
    std::string type;  // "msdos" for a FAT volume
  };

  struct Settings_t {
    // The queue of reads and device searches; none: the process-wide pool of tasks.
    BackgroundQueue_t backgroundQueue;
    // The device finders in the order they are asked; none: no finder. The program's
    // panel asks programDeviceFinders.
    std::function<glo::SmartPtr_t<gdx::Finders_t>(const std::set<std::wstring>& readable)> makeFinders;
    // The mounted removable volumes the last search found outside the readable paths;
    // none: no volume.
    std::function<VolumeMap_t()> inaccessibleDevices;
    // The file system of a volume; none: from the mount table below.
    std::function<bool(const std::wstring& path, FileSystemInfo_t& info)> fileSystemInfo;
    // The mount table whose changes start scans; empty: mounts are not watched.
    std::string mountTablePath = dev::kMountTablePath;
    // How long after a mount or unmount the scan starts.
    std::chrono::milliseconds mountScanDelay{1000};
    // The notifier of link-protocol units on USB; none: not watched.
    std::function<std::unique_ptr<iou::Notifier_t>()> makeUsbNotifier;
    // The clip records of the library, loaded at each opening; none: the records in the
    // program's record folder.
    std::function<std::vector<std::shared_ptr<RawMovieInfo>>()> loadRawMovieInfos;
    // The folder of the hand-back files "track.gpx" and "track.fit"; empty: the program's
    // private temporary folder.
    std::wstring handBackFolder;
    // How long after the panel is popped its lists are emptied (the slide's duration).
    std::chrono::milliseconds closeResetDelay{300};
  };

  explicit SelectGpsLogViewController(AppDelegateTermination& appDelegate);
  SelectGpsLogViewController(AppDelegateTermination& appDelegate, Settings_t settings);
  // Cancels every running read; their results are dropped.
  ~SelectGpsLogViewController() override;
  SelectGpsLogViewController(const SelectGpsLogViewController&) = delete;
  SelectGpsLogViewController& operator=(const SelectGpsLogViewController&) = delete;

  void setView(SelectGpsLogViewIntf_t* view) { mView = view; }
  void setMap(SelectGpsLogMapIntf_t* map) { mMap = map; }

  // ---- The panel ----
  // Opens the panel for the clip; the completion gets the chosen log's hand-back file when
  // the user adds one (it is never called when the user leaves otherwise).
  void chooseGpsLogForRawMovie(const std::shared_ptr<RawMovieInfo>& clip, ChooseCompletion_t completion) override;
  // Hands the selected log back as a file ("track.fit", a copy of the log's FIT file, or
  // "track.gpx" written from its track) and closes the panel.
  void addGpsClicked();
  // Pops the panel; its lists are emptied once the slide is over.
  void close();
  void reset();

  // The selected rows: -1 for none.
  int selectedSourceRow() const { return mSelectedSourceRow; }
  std::shared_ptr<Source> selectedSource() const;
  // A click in the sources list: the manual selection row is not taken this way.
  void selectSourceRow(int row);
  void selectManualSelectionSource();
  bool isManualSelectionSelected() const;

  const std::vector<std::shared_ptr<GpsLog>>& gpsLogs() const { return mGpsLogs; }
  int selectedGpsLogRow() const { return mSelectedGpsLogRow; }
  std::shared_ptr<GpsLog> selectedGpsLog() const;
  void selectGpsLogRow(int row);
  // The logs list is shown beside the map (more than one log, or the clip library).
  bool isGpsLogsListShown() const { return mGpsLogsListShown; }

  // The content view for the selected source, and the empty device view's text.
  ContentView_t containerSubview() const;
  std::wstring emptyDeviceText() const;
  // Shows the content view of the selected source and rebuilds the logs list.
  void updateContainerView();
  void updateGpsLogs();
  // Shows the selected log on the map, or clears the map.
  void updateMap();
  // The map's page became ready for tracks: what was shown before it was ready (and so
  // dropped) is shown again.
  void mapWebViewDidInitialize() { updateMap(); }

  // Row heights; 0 for a sources row out of range.
  double heightOfSourceRow(int row) const;
  static double heightOfGpsLogRow() { return kGpsLogRowHeight; }

  // The clip the log is chosen for, and the clip records whose camera logs make up the
  // clip library source.
  std::shared_ptr<RawMovieInfo> rawMovieInfo() const { return mRawMovieInfo; }
  void setRawMovieInfo(std::shared_ptr<RawMovieInfo> clip) { mRawMovieInfo = std::move(clip); }
  void setRawMovieInfos(std::vector<std::shared_ptr<RawMovieInfo>> records) { mRawMovieInfos = std::move(records); }

  // ---- Sources ----
  const std::vector<std::shared_ptr<Source>>& sources() const { return mSources; }
  const std::shared_ptr<Source>& clipLibrarySource() const { return mClipLibrarySource; }
  const std::shared_ptr<Source>& noDevicesSource() const { return mNoDevicesSource; }
  const std::shared_ptr<Source>& manualSelectionSource() const { return mManualSelectionSource; }
  // Installs a sources list and selects the row that follows the selected source (the
  // same source, else the first device or no-devices row for a device, else row 0); in the
  // sandbox, then offers access to new unreadable volumes.
  void updateSources(std::vector<std::shared_ptr<Source>> sources);

  // ---- Reading log files ----
  // Reads the files on the background queue, FIT by their extension and the others as
  // GPX, into the database, and maps each track key to the first file that brought it.
  // A cancel skips the files not begun. The completion runs on the main thread.
  void readTrackUrls(std::vector<std::wstring> urls, std::unique_ptr<gdb::Database_t> database,
                     std::unique_ptr<TrackIdToFilePath_t> map, CancelFunctor_t cancel, ReadCompletion_t completion);
  // An empty database named as the program's working databases.
  static std::unique_ptr<gdb::Database_t> NewTrackDatabase();

  // A track may be offered when it has at least two points and its first and last points
  // carry a time.
  static bool isTrackEligible(const gdb::Track_t& track);
  static bool hasEligibleTracksInDatabase(const gdb::Database_t& database);
  static std::vector<gdb::trk_iterator> eligibleTracksFromDatabase(const gdb::Database_t& database);

  // Whether any clip record has a reachable camera log, and reading them all.
  bool hasClipLibraryTracks() const;
  void updateClipLibrarySource();

  // The manual selection: reading chosen or dropped files (a newer read cancels the
  // running one), its row's button, the browse button and its open panel.
  void readInTrackFileUrls(const std::vector<std::wstring>& urls);
  void manualSelectionClicked();
  void browseForFileClicked();
  static OpenPanelOptions_t trackFileOpenPanel();
  // The dropped paths that are log files ("fit" or "gpx", any case), in order.
  static std::vector<std::wstring> trackFileUrlsFromDraggingSource(const std::vector<std::wstring>& paths);
  // A drop on the manual selection's drop box: false (refused) when it holds no log file,
  // else reads the log files, selects the manual selection and answers true.
  bool performDragOperation(const std::vector<std::wstring>& paths);

  void cancelFileReadsForSource(const std::shared_ptr<Source>& source);
  // A read of any source runs.
  bool isReading() const { return !mCancelFunctorToSource.empty(); }

  bool applicationCanTerminate() override;
  // Cancels every read; true when none runs, else the application delegate hears
  // delegateReadyForApplicationTerminate once the last has ended.
  bool readyForApplicationTerminate() override;

  // ---- Device sources ----
  // Starts a scan for devices; with the flag, sources already listed recompute their best
  // fit for the clip.
  void updateDeviceSources(bool recomputeBestFit = false);
  // The devices the finders find now, in finder order. Two calls never search at once.
  // Called on the background queue.
  gdx::SmartDevices_t devices();
  glo::SmartPtr_t<gdx::Finders_t> deviceFinders() const;
  // The program's finders, in the order they are asked: mass-storage units and removable
  // volumes below the readable paths (all when the set is empty), link-protocol units on
  // USB, the proxy mirrors of mass-storage units, MTP units (known ones kept).
  static glo::SmartPtr_t<gdx::Finders_t> programDeviceFinders(const std::set<std::wstring>& readable);
  // Starts reading one device's logs into the source.
  void readDevice(const glo::SmartPtr_t<gdx::Device_t>& device, const std::shared_ptr<Source>& source);
  // A volume was mounted or unmounted: a scan one moment later while the panel shows.
  void deviceMountDidChange();
  // A link-protocol unit was attached or detached: a scan now while the panel shows.
  void usbDeviceDidChange();
  // Scans started and not yet installed.
  int scansRunning() const { return mScansRunning; }

  // The unreadable volumes not offered yet that are writable or FAT.
  VolumeMap_t newInaccessibleDrives(const VolumeMap_t& drives);
  // Asks the user for access to the volumes (in the sandbox, when there are any).
  void promptForDeviceAccess(const VolumeMap_t& drives);

 private:
  struct Shared_t;

  struct ReadResult_t;
  static void UsbCallback(std::string registryPath, void* controller);
  void DeviceReadDidEnd(const CancelFunctor_t& cancel, ReadResult_t& result);
  void ReadyIfLastReadEnded();
  void InstallDeviceSources(const gdx::SmartDevices_t& devices, bool recomputeBestFit);
  bool ViewInWindow() const;

  AppDelegateTermination& mAppDelegate;
  Settings_t mSettings;
  std::shared_ptr<Shared_t> mShared;
  SelectGpsLogViewIntf_t* mView = nullptr;
  SelectGpsLogMapIntf_t* mMap = nullptr;
  ChooseCompletion_t mChooseGpsCompletionHandler;
  int mSelectedSourceRow = -1;
  std::vector<std::shared_ptr<GpsLog>> mGpsLogs;
  int mSelectedGpsLogRow = -1;
  bool mGpsLogsListShown = false;
  bool mIgnoreSourceSelectionChange = false;
  std::shared_ptr<fnd::RunLoopTimer_t> mResetTimer;
  std::shared_ptr<RawMovieInfo> mRawMovieInfo;
  std::vector<std::shared_ptr<RawMovieInfo>> mRawMovieInfos;

  std::vector<std::shared_ptr<Source>> mSources;
  std::shared_ptr<Source> mClipLibrarySource;
  std::shared_ptr<Source> mNoDevicesSource;
  std::shared_ptr<Source> mManualSelectionSource;

  std::map<CancelFunctor_t, std::shared_ptr<Source>> mCancelFunctorToSource;
  bool mIsAppTerminating = false;
  bool mHandleInaccessibleDevices = false;
  VolumeMap_t mInaccessibleDevices;
  VolumeMap_t mLatestInaccessibleDevices;
  int mScansRunning = 0;

  std::unique_ptr<dev::VolumeMonitor_t> mVolumeMonitor;
  std::vector<std::shared_ptr<fnd::RunLoopTimer_t>> mMountScanTimers;
  std::unique_ptr<iou::Notifier_t> mUsbNotifier;
};
