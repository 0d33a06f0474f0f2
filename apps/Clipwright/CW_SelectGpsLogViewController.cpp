/*
 * Finds GPS logs for a clip and keeps the panel's list of sources: the clip library, devices and
 * files chosen by hand. Scans and reads run on a background queue, and their results are posted to
 * the main run loop, where the sources, rows and selection are changed. Background work reaches
 * the controller through the shared block, whose pointer the destructor clears. Each running read
 * has an entry in mCancelFunctorToSource from its start until its completion runs on the main
 * thread. A quit sets the cancel flags of these entries and waits for the map to become empty.
 */
#include "CW_SelectGpsLogViewController.h"

#include "CW_SelectGpsLogShared.h"

#include <algorithm>
#include <cwctype>
#include <exception>
#include <mutex>
#include <utility>

#include "BASE_String.h"
#include "BASE_System.h"
#include "BASE_TaskPool.h"
#include "CW_PlaybackInterfaces.h"
#include "DEV_VolumeMonitor.h"
#include "FITEX_ReadFitFiles.h"
#include "FND_RunLoop.h"
#include "GDB_Registry.h"
#include "GDB_Track.h"
#include "GDX_Device.h"
#include "GDX_Finder.h"
#include "GDX_Gps.h"
#include "GDX_RemovableMedia.h"
#include "GDX_TalvexXmlDevice.h"
#include "GFI_Database.h"
#include "GLO_Exception.h"
#include "IOU_Notifier.h"
#include "NOTIFICATION_Center.h"
#include "PROJECT_ImportGpxFile.h"
#include "PROJECT_RawMovieInfo.h"
#include "THR_Cancel.h"
#include "THR_Progress.h"
#include "TUI_MessageBox.h"
#include "TY_SandboxBookmarks.h"
#include "WIN_FileOps.h"
#include "WIN_ResourceString.h"
#include "WIN_SystemInfo.h"

namespace cw_selectgpslog {

std::wstring Text(const wchar_t* key) { return win::ResourceString(L"Clipwright", key, __FILE__, __LINE__); }

std::wstring Text(const wchar_t* key, const std::wstring& parameter) {
  return win::ResourceString(L"Clipwright", key, __FILE__, __LINE__, parameter);
}

// The file name of a path without its folder, and its extension split off.
void SplitFileName(const std::wstring& path, std::wstring& base, std::wstring& extension) {
  // The folder is cut off first, so dots in folder names do not count. "/logs/ride.2.gpx" gives
  // "ride.2" and "gpx"; a name whose only dot comes first, such as ".gpx", is all base and has no
  // extension.
  const std::size_t slash = path.find_last_of(L'/');
  const std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.find_last_of(L'.');
  if (dot == std::wstring::npos || dot == 0) {
    base = name;
    extension.clear();
  } else {
    base = name.substr(0, dot);
    extension = name.substr(dot + 1);
  }
}

std::wstring LowerCase(std::wstring text) {
  std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
  return text;
}

// Lower case lets callers compare with "gpx" and "fit" and still accept names such as "RIDE.GPX".
std::wstring LowerExtension(const std::wstring& path) {
  std::wstring base;
  std::wstring extension;
  SplitFileName(path, base, extension);
  return LowerCase(extension);
}

void LogError(const std::wstring& what, const std::wstring& name, const char* message) {
  win::Log(L"WARNING: " + what + (name.empty() ? L"" : L" " + name) + L": " +
           base::string::WStringWithNSString(message == nullptr ? "unknown error" : message));
}

// The file system of a volume from the mount table: "msdos" for FAT, writable unless
// mounted read-only.
bool MountTableFileSystemInfo(const std::string& table, const std::wstring& path,
                              SelectGpsLogViewController::FileSystemInfo_t& info) {
  std::vector<dev::MountEntry_t> entries;
  if (table.empty() || !dev::ReadMountTable(table, entries)) return false;
  const std::string mountPoint = base::string::StringWithWString(path);
  // Searched from the end because a later mount on the same mount point covers an earlier one. The
  // path must equal the mount point exactly; a folder inside the volume is not matched.
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    if (it->mountPoint != mountPoint) continue;
    info.writable = !it->readOnly;
    // Both names of the FAT file system become "msdos", the one name newInaccessibleDrives
    // compares with. Other types pass through unchanged.
    info.type = it->fileSystemType == "vfat" || it->fileSystemType == "msdos" ? "msdos" : it->fileSystemType;
    return true;
  }
  // A path that is no mount point has no information, and the drive is then not offered in the
  // access prompt.
  return false;
}

}  // namespace cw_selectgpslog

SelectGpsLogViewIntf_t::~SelectGpsLogViewIntf_t() = default;

// Builds the finders for one search. In the sandbox the bookmarks are refreshed first, so a volume
// the user has just allowed is in the readable set.
glo::SmartPtr_t<gdx::Finders_t> SelectGpsLogViewController::Shared_t::Finders() const {
  std::set<std::wstring> readable;
  if (base::system::IsAppSandboxed()) {
    TYSandboxBookmarks::sharedBookmarks().refreshBookmarksForDevices();
    readable = TYSandboxBookmarks::sharedBookmarks().accessibleDevices();
  }
  glo::SmartPtr_t<gdx::Finders_t> finders = makeFinders ? makeFinders(readable) : glo::SmartPtr_t<gdx::Finders_t>();
  // A missing or null factory result becomes an empty list, which lets FindLocked loop without a
  // test and simply find nothing.
  return finders ? finders : glo::SmartPtr_t<gdx::Finders_t>(new gdx::Finders_t());
}

gdx::SmartDevices_t SelectGpsLogViewController::Shared_t::FindLocked() const {
  tui::MessageBox_t messageBox;
  gdx::SmartDevices_t devices;
  glo::SmartPtr_t<gdx::Finders_t> finders = Finders();
  for (const std::unique_ptr<gdx::FinderIntf_t>& finder : *finders) {
    if (!finder) continue;
    // An error of any kind ends this finder's turn; the devices earlier finders appended
    // stay, and the next finder is asked.
    try {
      // Reset comes first, so the finder starts its search from the beginning. Devices are
      // appended to the one list that all finders share.
      finder->ResetFindState();
      finder->AppendSmartDevices(devices, messageBox);
    } catch (const glo::CommunicationsError_t& e) {
      cw_selectgpslog::LogError(L"A device search failed", L"", e.what());
    } catch (const std::exception& e) {
      cw_selectgpslog::LogError(L"A device search failed with an unexpected error", L"", e.what());
    } catch (...) {
      cw_selectgpslog::LogError(L"A device search failed with an unexpected error", L"", nullptr);
    }
  }
  return devices;
}

// Delegates to the other constructor with the program's own finders and USB notifier; that
// constructor also fills in a background queue and a file system lookup where the settings have
// none.
SelectGpsLogViewController::SelectGpsLogViewController(AppDelegateTermination& appDelegate)
    : SelectGpsLogViewController(appDelegate, [] {
        Settings_t settings;
        settings.makeFinders = &SelectGpsLogViewController::programDeviceFinders;
        settings.makeUsbNotifier = [] { return std::make_unique<iou::Notifier_t>(); };
        return settings;
      }()) {}

SelectGpsLogViewController::SelectGpsLogViewController(AppDelegateTermination& appDelegate, Settings_t settings)
    : mAppDelegate(appDelegate), mSettings(std::move(settings)), mShared(std::make_shared<Shared_t>()) {
  if (!mSettings.backgroundQueue) mSettings.backgroundQueue = &base::thread::RunOnTaskPool;
  // The shared block gets copies of what background work needs, because such work may outlive the
  // controller and its settings. The queue default is therefore chosen before the copy.
  mShared->controller = this;
  mShared->queue = mSettings.backgroundQueue;
  mShared->makeFinders = mSettings.makeFinders;
  mShared->inaccessibleDevices = mSettings.inaccessibleDevices;
  if (!mSettings.fileSystemInfo) {
    const std::string table = mSettings.mountTablePath.empty() ? std::string(dev::kMountTablePath) : mSettings.mountTablePath;
    // The table path is captured by value, since the function is called long after this
    // constructor has returned.
    mSettings.fileSystemInfo = [table](const std::wstring& path, FileSystemInfo_t& info) {
      return cw_selectgpslog::MountTableFileSystemInfo(table, path, info);
    };
  }
  // These three sources are made once and recognised by pointer comparison throughout the class,
  // so replacing one would break the tests for its row.
  mClipLibrarySource = Source::sourceWithType(kav::kSourceTypeClipLibrary);
  mNoDevicesSource = Source::sourceWithType(kav::kSourceTypeNoDevices);
  mManualSelectionSource = Source::sourceWithType(kav::kSourceTypeManualSelection);
  // Volumes are watched only if a mount table path was set; the lookup above falls back to the
  // default table, the monitor does not. If the monitor cannot be made, the panel still works with
  // the scans made on opening and by USB notices.
  if (!mSettings.mountTablePath.empty()) {
    try {
      mVolumeMonitor = std::make_unique<dev::VolumeMonitor_t>(
          [this](const std::vector<std::string>&, const std::vector<std::string>&) { deviceMountDidChange(); },
          mSettings.mountTablePath);
    } catch (const std::exception& e) {
      win::Log(std::string("WARNING: the GPS log panel cannot watch the mounted volumes: ") + e.what());
    }
  }
  if (mSettings.makeUsbNotifier) {
    try {
      mUsbNotifier = mSettings.makeUsbNotifier();
      if (mUsbNotifier) {
        // The callbacks get a plain pointer to this controller, so the notifier must be gone
        // before the controller's members are; the destructor sees to that.
        mUsbNotifier->SetDetachCallback(&SelectGpsLogViewController::UsbCallback, this);
        mUsbNotifier->SetAttachCallback(&SelectGpsLogViewController::UsbCallback, this);
      }
    } catch (const std::exception& e) {
      // A computer whose USB library offers no hot-plug notices: units are found by the
      // searches alone.
      mUsbNotifier.reset();
      win::Log(std::string("WARNING: the GPS log panel cannot watch USB units: ") + e.what());
    }
  }
  // The map's page ignores what it is told before it is ready: once it is, the selected
  // log is shown again. Only the notice of this panel's own map counts.
  notification::DefaultCenter().AddObserver(cw::cMapDidInitializeNotification, this,
                                            [this](const notification::Center_t::InfoPtr_t& info) {
                                              // Several maps may post this notice, and this panel
                                              // may have no map yet, so the map and its page are
                                              // tested before the sender is compared.
                                              if (info && mMap && mMap->mapWebView() &&
                                                  info->Sender() == mMap->mapWebView()) {
                                                mapWebViewDidInitialize();
                                              }
                                            });
  // Registered last, when the members that the terminate calls use are set up.
  mAppDelegate.addApplicationTerminateDelegate(this);
}

// First cuts the ways in from outside, then clears the shared pointer, so results already posted
// find no controller and are dropped. Running reads are told to stop but not waited for; they keep
// the shared block and their own data alive until they finish.
SelectGpsLogViewController::~SelectGpsLogViewController() {
  notification::DefaultCenter().RemoveObserver(this);
  mAppDelegate.removeApplicationTerminateDelegate(this);
  mShared->controller = nullptr;
  for (auto& [cancel, source] : mCancelFunctorToSource) cancel->Set();
  for (const std::shared_ptr<fnd::RunLoopTimer_t>& timer : mMountScanTimers) timer->Invalidate();
  // The notifier and the monitor hold plain pointers to this object. They are destroyed here,
  // while the members their callbacks would touch still exist.
  mUsbNotifier.reset();
  mVolumeMonitor.reset();
}

// ---- Sources ----

void SelectGpsLogViewController::updateSources(std::vector<std::shared_ptr<Source>> sources) {
  // Replaces the rows while keeping the user's selection. The selected source is remembered as an
  // object before the list changes, because the row number may mean another source afterwards.
  const std::shared_ptr<Source> selected = selectedSource();
  // The "no devices" row counts as a device row, so the selection can pass between it and real
  // devices in both directions.
  const auto isDeviceRow = [this](const std::shared_ptr<Source>& source) {
    return source->isDevice() || source == mNoDevicesSource;
  };
  // Row 0 is the fallback. If the selected unit was unplugged and the new rows are library,
  // another unit and manual selection, the result is row 1, the other unit. If "no devices" was
  // selected and a unit arrives, the selection moves to the unit.
  int row = 0;
  if (selected) {
    const auto same = std::find(sources.begin(), sources.end(), selected);
    if (same != sources.end()) {
      row = static_cast<int>(same - sources.begin());
    } else if (isDeviceRow(selected)) {
      const auto device = std::find_if(sources.begin(), sources.end(), isDeviceRow);
      if (device != sources.end()) row = static_cast<int>(device - sources.begin());
    }
  }
  // The view may call selectSourceRow while it reloads. The flag keeps that from rebuilding the
  // content half way; the content is updated once below, after the rows and the selection are
  // final.
  mIgnoreSourceSelectionChange = true;
  mSources = std::move(sources);
  mSelectedSourceRow = mSources.empty() ? -1 : row;
  if (mView) mView->sourcesDidChange();
  mIgnoreSourceSelectionChange = false;
  if (mView) mView->sourceSelectionDidChange();
  updateContainerView();
  // The flag is set by updateDeviceSources in the sandbox; elsewhere there are no drives to ask
  // about.
  if (!mHandleInaccessibleDevices) return;
  const VolumeMap_t latest = mLatestInaccessibleDevices;
  const VolumeMap_t added = newInaccessibleDrives(latest);
  // Remembers the drives now being asked about, so the next scan does not ask again, and forgets
  // those no longer in the latest list. A card that was skipped stays quiet while it is plugged
  // in, but removing it, with a scan in between, and inserting it again brings the prompt back.
  mInaccessibleDevices.insert(added.begin(), added.end());
  for (auto it = mInaccessibleDevices.begin(); it != mInaccessibleDevices.end();) {
    it = latest.count(it->first) ? std::next(it) : mInaccessibleDevices.erase(it);
  }
  promptForDeviceAccess(added);
}

bool SelectGpsLogViewController::ViewInWindow() const { return mView != nullptr && mView->isViewInWindow(); }

// ---- Reading log files ----

std::unique_ptr<gdb::Database_t> SelectGpsLogViewController::NewTrackDatabase() {
  const gdb::Registry_t& settings = gdb::Registry();
  return std::make_unique<gdb::Database_t>(settings.DatabaseName(), settings.DatabaseWaypointNameLength());
}

void SelectGpsLogViewController::readTrackUrls(std::vector<std::wstring> urls, std::unique_ptr<gdb::Database_t> database,
                                               std::unique_ptr<TrackIdToFilePath_t> map, CancelFunctor_t cancel,
                                               ReadCompletion_t completion) {
  // The shared result carries the two move-only pointers to the worker and back to the main
  // thread. Until the completion runs, nobody but the worker touches the database in it.
  auto result = std::make_shared<ReadResult_t>();
  result->database = std::move(database);
  result->map = std::move(map);
  mSettings.backgroundQueue([urls = std::move(urls), result, cancel, completion = std::move(completion)] {
    namespace here = cw_selectgpslog;
    gdb::Database_t& database = *result->database;
    fitex::ReadFitFiles_t fitReader;
    for (const std::wstring& url : urls) {
      // Cancelling is noticed between files here, and within a GPX import through the functor
      // passed to it. The completion is posted in either case, so callers must test the flag
      // themselves.
      if ((*cancel)()) break;
      std::wstring base;
      std::wstring extension;
      here::SplitFileName(url, base, extension);
      bool read = false;
      try {
        if (here::LowerCase(extension) == L"fit") {
          if (std::unique_ptr<gdb::Track_t> track = fitReader.ReadTrackFromRecordFitFile(url)) {
            // A FIT track is named after its file. The key goes through trk_unique_key before the
            // insert, because files from two folders may share a name, such as two called
            // "ride.fit".
            gdb::TrackId_t key(gdb::Name_t(base), gdb::TrackType_t::Type_t(0));
            database.trk_unique_key(key);
            database.trk_insert(key, std::move(*track));
            read = true;
          }
        } else {
          read = app::ImportGpxFileToDatabase(url, database, *cancel);
        }
      } catch (const std::exception& e) {
        // A file that cannot be read is logged and skipped; the remaining files are still read.
        here::LogError(L"Cannot read the log file", url, e.what());
        read = false;
      }
      if (!read) continue;
      // The first file that brought a track keeps it.
      for (gdb::trk_iterator it = database.trk_begin(); it != database.trk_end(); ++it) {
        // All tracks are walked after each file, but emplace leaves existing entries alone. If the
        // first file brought two tracks and the second one, the second pass adds a single entry.
        result->map->emplace(it->first, url);
      }
      // One readable file is enough for success, even if others failed. With no files, or none
      // readable, it stays false.
      result->success = true;
    }
    fnd::RunLoop_t::Main().Post([result, completion] {
      completion(result->success, std::move(result->database), std::move(result->map));
    });
  });
}

// A track is offered if it can be placed in time: at least two points, a known start and end, and
// a time on its first point. The last is tested separately, because a known start time of the
// track does not prove that the first point has one.
bool SelectGpsLogViewController::isTrackEligible(const gdb::Track_t& track) {
  // The point count and times below come from the statistics, so stale ones are recalculated
  // first.
  if (!track.StatsValid()) track.RecalcStats();
  if (track.PointCount() < 2 || !track.StartTime().IsKnown()) return false;
  if (track.empty()) return false;
  const gdb::Trackpoint_t& first = *track.begin();
  const glo::Optional_t<glo::Time_t> last = track.EndTime();
  return first.Time.IsKnown() && last.IsKnown();
}

bool SelectGpsLogViewController::hasEligibleTracksInDatabase(const gdb::Database_t& database) {
  for (gdb::trk_iterator it = database.trk_begin(); it != database.trk_end(); ++it) {
    if (isTrackEligible(it->second)) return true;
  }
  return false;
}

// Keeps the order of the database, on which the rows of the log list rest. The iterators point
// into the database and are valid only while it exists.
std::vector<gdb::trk_iterator> SelectGpsLogViewController::eligibleTracksFromDatabase(const gdb::Database_t& database) {
  std::vector<gdb::trk_iterator> tracks;
  for (gdb::trk_iterator it = database.trk_begin(); it != database.trk_end(); ++it) {
    if (isTrackEligible(it->second)) tracks.push_back(it);
  }
  return tracks;
}

// Looks for files on disk without opening them, so a library whose logs hold no usable track still
// gets its row.
bool SelectGpsLogViewController::hasClipLibraryTracks() const {
  return std::any_of(mRawMovieInfos.begin(), mRawMovieInfos.end(), [](const std::shared_ptr<RawMovieInfo>& record) {
    return record && win::FileExists(record->defaultKavoGpxFileUrl());
  });
}

// Reads the GPX files of all clips into the library source. The source is marked as reading and
// the entry made before the work is queued, so both the loading view and a quit know of the read
// from the start.
void SelectGpsLogViewController::updateClipLibrarySource() {
  std::vector<std::wstring> urls;
  for (const std::shared_ptr<RawMovieInfo>& record : mRawMovieInfos) {
    if (!record) continue;
    const std::wstring url = record->defaultKavoGpxFileUrl();
    if (win::FileExists(url)) urls.push_back(url);
  }
  mClipLibrarySource->setIsReading(true);
  auto cancel = std::make_shared<thr::CancelRequestedFunctor_t>();
  mCancelFunctorToSource[cancel] = mClipLibrarySource;
  std::shared_ptr<Shared_t> shared = mShared;
  readTrackUrls(std::move(urls), NewTrackDatabase(), std::make_unique<TrackIdToFilePath_t>(), cancel,
                [shared, cancel](bool, std::unique_ptr<gdb::Database_t> database, std::unique_ptr<TrackIdToFilePath_t> map) {
                  SelectGpsLogViewController* self = shared->controller;
                  if (self == nullptr) return;
                  // The entry goes first, because ReadyIfLastReadEnded tests whether the map is
                  // empty. During a quit the logs are dropped and only the readiness is reported.
                  self->mCancelFunctorToSource.erase(cancel);
                  if (self->mIsAppTerminating) {
                    self->ReadyIfLastReadEnded();
                    return;
                  }
                  if ((*cancel)()) return;
                  const std::shared_ptr<Source>& source = self->mClipLibrarySource;
                  source->setDatabase(std::move(database));
                  source->setTrackIdToFilePath(std::move(map));
                  // Uses the clip current now, not the one current when the read began.
                  source->determineBestFitTrackForRawMovie(self->mRawMovieInfo.get());
                  source->setIsReading(false);
                  self->updateContainerView();
                });
}

void SelectGpsLogViewController::readInTrackFileUrls(const std::vector<std::wstring>& urls) {
  // Once a quit has begun, a new read would add an entry after the existing ones were cancelled,
  // and the quit would have to wait for it.
  if (mIsAppTerminating) return;
  const std::shared_ptr<Source>& manual = mManualSelectionSource;
  // A new choice replaces the old one: an earlier read still running is cancelled, and its
  // completion discards its logs because of the flag.
  cancelFileReadsForSource(manual);
  manual->setIsReading(true);
  manual->setDatabase(nullptr);
  updateContainerView();
  auto cancel = std::make_shared<thr::CancelRequestedFunctor_t>();
  mCancelFunctorToSource[cancel] = manual;
  std::shared_ptr<Shared_t> shared = mShared;
  readTrackUrls(
      urls, NewTrackDatabase(), std::make_unique<TrackIdToFilePath_t>(), cancel,
      [shared, cancel](bool success, std::unique_ptr<gdb::Database_t> database, std::unique_ptr<TrackIdToFilePath_t> map) {
        namespace here = cw_selectgpslog;
        SelectGpsLogViewController* self = shared->controller;
        if (self == nullptr) return;
        self->mCancelFunctorToSource.erase(cancel);
        if (self->mIsAppTerminating) {
          self->ReadyIfLastReadEnded();
          return;
        }
        const std::shared_ptr<Source>& manual = self->mManualSelectionSource;
        // A cancelled read shows no alert, since the user has already moved on to other files.
        if (!(*cancel)()) {
          std::wstring alert;
          // The tests go from general to specific: no file readable, no track at all, no track
          // with usable times. With one of these alerts the database is not stored, so no unusable
          // log is offered. If at least one track is eligible there is no alert, even when other
          // files failed.
          if (!success) {
            alert = here::Text(L"failed_to_read_file");
          } else if (database->trk_begin() == database->trk_end()) {
            alert = here::Text(L"file_does_not_contain_a_gps_log");
          } else if (!hasEligibleTracksInDatabase(*database)) {
            alert = here::Text(L"file_does_not_contain_a_gps_log_with_timestamps");
          } else {
            manual->setDatabase(std::move(database));
            manual->setTrackIdToFilePath(std::move(map));
          }
          if (!alert.empty() && self->mView) self->mView->showAlertWithMessageText(alert);
        }
        manual->determineBestFitTrackForRawMovie(self->mRawMovieInfo.get());
        manual->setIsReading(false);
        self->updateContainerView();
      });
}

// The first click selects the row. A click while it is selected drops the chosen logs, which
// brings back the view for choosing files.
void SelectGpsLogViewController::manualSelectionClicked() {
  if (isManualSelectionSelected()) {
    mManualSelectionSource->setDatabase(nullptr);
    mManualSelectionSource->setIsReading(false);
    updateContainerView();
  } else {
    selectManualSelectionSource();
  }
}

void SelectGpsLogViewController::browseForFileClicked() {
  if (!mView) return;
  std::shared_ptr<Shared_t> shared = mShared;
  mView->showOpenPanelSheet(trackFileOpenPanel(), [shared](int response, const std::vector<std::wstring>& paths) {
    // The sheet may be answered after the controller is gone, so the call goes through the shared
    // block. Any answer other than 1 leaves the present logs untouched.
    if (response == 1 && shared->controller != nullptr) shared->controller->readInTrackFileUrls(paths);
  });
}

OpenPanelOptions_t SelectGpsLogViewController::trackFileOpenPanel() {
  OpenPanelOptions_t options;
  options.canChooseFiles = true;
  options.canChooseDirectories = false;
  options.allowsMultipleSelection = true;
  options.allowsOtherFileTypes = false;
  options.allowedFileTypes = {L"gpx", L"fit"};
  return options;
}

// Keeps the paths that end in one of the two extensions the open panel allows, in any letter case.
// From "a.GPX", "b.txt" and "c.fit" the first and the last remain.
std::vector<std::wstring> SelectGpsLogViewController::trackFileUrlsFromDraggingSource(
    const std::vector<std::wstring>& paths) {
  std::vector<std::wstring> logs;
  for (const std::wstring& path : paths) {
    const std::wstring extension = cw_selectgpslog::LowerExtension(path);
    if (extension == L"fit" || extension == L"gpx") logs.push_back(path);
  }
  return logs;
}

bool SelectGpsLogViewController::performDragOperation(const std::vector<std::wstring>& paths) {
  const std::vector<std::wstring> logs = trackFileUrlsFromDraggingSource(paths);
  if (logs.empty()) return false;
  // The read starts before the row is selected, so the selection shows the loading view at once
  // instead of the empty manual view. If the row is selected already, the read has updated the
  // content itself.
  readInTrackFileUrls(logs);
  selectManualSelectionSource();
  return true;
}

// Sets the flags but leaves the entries in the map; each is erased by the completion of its read,
// which a quit counts on.
void SelectGpsLogViewController::cancelFileReadsForSource(const std::shared_ptr<Source>& source) {
  for (auto& [cancel, reading] : mCancelFunctorToSource) {
    if (reading == source) cancel->Set();
  }
}

// This panel has nothing to ask the user, so it does not refuse a quit; running reads are dealt
// with in the next step.
bool SelectGpsLogViewController::applicationCanTerminate() { return true; }

// Cancels the running reads and answers whether there were none. When the answer is false, the
// quit waits until ReadyIfLastReadEnded reports. The flag is set first, so completions that arrive
// later know that a quit is under way.
bool SelectGpsLogViewController::readyForApplicationTerminate() {
  mIsAppTerminating = true;
  for (auto& [cancel, source] : mCancelFunctorToSource) cancel->Set();
  return mCancelFunctorToSource.empty();
}

// Called by the read completions after they have erased their entry. With two reads running, the
// first to end finds one entry left and stays silent, and the second sends the report.
void SelectGpsLogViewController::ReadyIfLastReadEnded() {
  if (mIsAppTerminating && mCancelFunctorToSource.empty()) mAppDelegate.delegateReadyForApplicationTerminate(this);
}
