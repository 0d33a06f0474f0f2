// The device part of the GPS log selection panel's sources: scans for devices, the reads of
// their logs and, in the sandbox, the prompt for removable volumes the program may not read.
#include <exception>
#include <set>
#include <utility>

#include "BASE_String.h"
#include "BASE_System.h"
#include "CW_SelectGpsLogShared.h"
#include "CW_SelectGpsLogViewController.h"
#include "FND_RunLoop.h"
#include "GDB_Track.h"
#include "GDX_Device.h"
#include "GDX_DeviceFiles.h"
#include "GDX_Finder.h"
#include "GDX_Gps.h"
#include "GDX_RemovableMedia.h"
#include "GDX_TalvexXmlDevice.h"
#include "GFI_Database.h"
#include "GLO_Exception.h"
#include "PROJECT_RawMovieInfo.h"
#include "THR_Cancel.h"
#include "THR_Progress.h"
#include "TUI_MessageBox.h"
#include "TY_SandboxBookmarks.h"
#include "WIN_FileCopy.h"
#include "WIN_ResourceString.h"
#include "WIN_SystemInfo.h"

namespace cw_selectgpslogdevices {

std::wstring Text(const wchar_t* key) { return win::ResourceString(L"Clipwright", key, __FILE__, __LINE__); }

std::wstring Text(const wchar_t* key, const std::wstring& parameter) {
  return win::ResourceString(L"Clipwright", key, __FILE__, __LINE__, parameter);
}

// A null message, as the catch-all of ReadDeviceLogs passes, is logged as "unknown error"; the
// conversion needs a real string.
void LogReadError(const gdx::Device_t& device, const char* message) {
  win::Log(L"WARNING: reading the GPS logs of " + device.DisplayName() + L" ended early: " +
           base::string::WStringWithNSString(message == nullptr ? "unknown error" : message));
}

// Reads the device's files at the paths, each through its own collections view over the
// database; files that the device does not hold are skipped, and so is a file read already
// (a description may locate one file twice, by two of its locations: read twice, its
// tracks would be offered twice).
void ReceiveAllData(gdb::Database_t& database, gdx::Device_t& device, const gdx::XferTypes_t& types,
                    const thr::CancelRequested_t& cancel, const std::vector<std::wstring>& paths) {
  // A device without a file transfer interface has no files to look up by path, so nothing is
  // read.
  gdx::DeviceXferIntf_t* transfer = device.GetFileXferIntf();
  if (transfer == nullptr) return;
  std::set<std::wstring> read;
  for (const std::wstring& path : paths) {
    const std::wstring relative = transfer->RelativePath(path);
    if (!transfer->FileExists(relative)) continue;
    // The set holds normalised relative paths, so two spellings of one file count as one. The
    // insert comes after the existence test, so a missing file leaves no entry.
    if (!read.insert(win::NormalizePath(relative)).second) continue;
    const std::wstring absolute = transfer->AbsolutePath(relative);
    // View, progress and message box are made anew for each file, while the tracks of all files
    // gather in the one database behind the views.
    gfi::Database_t collections(database);
    gdx::TransferProgress_t progress;
    tui::MessageBox_t messageBox;
    device.ReceiveDatabase(collections, types, cancel, progress, messageBox, absolute);
  }
}

// Reads every track log of the device into the database (and the FIT files of its tracks
// into the map). Any error ends the read where it happened; what was read stays.
void ReadDeviceLogs(gdx::Device_t& device, gdb::Database_t& database, Source::TrackIdToFilePath_t& map,
                    const thr::CancelRequested_t& cancel) {
  tui::MessageBox_t messageBox;
  const gdx::XferTypes_t tracksOnly(false, false, false, false, true);
  gdx::TransferProgress_t progress;
  try {
    const gdx::Capabilities_t capabilities = device.Capabilities();
    // The first matching type decides how the track logs are read. A Gps_t delivers its database
    // in a single call, while the other two types are read file by file from the locations they
    // describe. A device of none of these types can still deliver fitness data below.
    if (dynamic_cast<gdx::Gps_t*>(&device) != nullptr) {
      device.ReceiveDatabase(database, tracksOnly, cancel, progress, messageBox);
    } else if (auto* described = dynamic_cast<gdx::TalvexXmlDevice_t*>(&device)) {
      // The data type selects which of the description's locations are searched; a device that can
      // sync user data is asked for that type instead of the plain GPS data.
      const wchar_t* dataType =
          capabilities.count(gdx::Capability_t::UserDataSync) ? gdx::gcUserDataSync : gdx::gcGPSData;
      ReceiveAllData(database, device, tracksOnly, cancel,
                     described->LocationsForXfer(dataType, gdx::gcGPX, L"Talvex", L"Temp", 1));
    } else if (auto* media = dynamic_cast<gdx::RemovableMedia_t*>(&device)) {
      ReceiveAllData(database, device, tracksOnly, cancel, media->LocationsForXfer(L"gpx", L"Talvex", L"Temp"));
    }
    // This is a second source of tracks beside the one above, not an alternative to it. An error
    // thrown above skips it, because both share one try block.
    if (capabilities.count(gdx::Capability_t::ReceiveFitnessData)) {
      device.ReceiveFitnessDatabase(database, map, tracksOnly, cancel, progress, messageBox);
    }
  } catch (const glo::CommunicationsError_t& e) {
    LogReadError(device, e.what());
  } catch (const std::exception& e) {
    LogReadError(device, e.what());
  } catch (...) {
    // Nothing thrown may leave this function: readDevice posts the end of the read after it
    // returns, and without that post the source would stay marked as reading and a quit would go
    // on waiting for it.
    LogReadError(device, nullptr);
  }
}

}  // namespace cw_selectgpslogdevices

// Starts a scan on the background queue and installs its result on the main thread. The work
// captures the shared block instead of this, because the controller may be destroyed before the
// scan ends. recomputeBestFit is passed as true when the clip has changed, so that sources already
// listed choose their best track again.
void SelectGpsLogViewController::updateDeviceSources(bool recomputeBestFit) {
  if (base::system::IsAppSandboxed()) mHandleInaccessibleDevices = true;
  // Counted up here and down again when the result arrives, both on the main thread, so
  // overlapping scans are counted correctly.
  ++mScansRunning;
  std::shared_ptr<Shared_t> shared = mShared;
  mSettings.backgroundQueue([shared, recomputeBestFit] {
    auto found = std::make_shared<gdx::SmartDevices_t>();
    auto inaccessible = std::make_shared<VolumeMap_t>();
    {
      // The lock covers the device search and the drive list together, so scans that overlap run
      // one after the other. It is released before the result is posted.
      std::lock_guard<std::mutex> lock(shared->scanLock);
      *found = shared->FindLocked();
      if (shared->inaccessibleDevices) *inaccessible = shared->inaccessibleDevices();
    }
    fnd::RunLoop_t::Main().Post([shared, found, inaccessible, recomputeBestFit] {
      SelectGpsLogViewController* self = shared->controller;
      // The controller pointer is cleared by the destructor, also on the main thread, so this test
      // cannot race with it.
      if (self == nullptr) return;
      --self->mScansRunning;
      // Must be stored before the sources are installed: updateSources, which InstallDeviceSources
      // ends with, compares this list with the drives already asked about.
      self->mLatestInaccessibleDevices = *inaccessible;
      self->InstallDeviceSources(*found, recomputeBestFit);
    });
  });
}

// Searches on the caller's thread and blocks while a background scan holds the lock.
gdx::SmartDevices_t SelectGpsLogViewController::devices() {
  std::lock_guard<std::mutex> lock(mShared->scanLock);
  return mShared->FindLocked();
}

glo::SmartPtr_t<gdx::Finders_t> SelectGpsLogViewController::deviceFinders() const { return mShared->Finders(); }

// The order here is the order in which FindLocked asks the finders, and so the order of the
// devices in its result. The set of readable volumes comes from the sandbox bookmarks and is empty
// outside the sandbox.
glo::SmartPtr_t<gdx::Finders_t> SelectGpsLogViewController::programDeviceFinders(const std::set<std::wstring>& readable) {
  glo::SmartPtr_t<gdx::Finders_t> finders(new gdx::Finders_t());
  finders->Append(gdx::TalvexMassStorageFinder_t(readable));
  finders->Append(gdx::RemovableMediaFinder_t(true, readable));
  finders->Append(gdx::UsbFinder_t());
  finders->Append(gdx::ProxyTalvexMassStorageFinder_t(gdx::ProxyDevicePath()));
  finders->Append(gdx::MtpDeviceFinder_t(false));
  return finders;
}

// Rebuilds the rows from a scan: the clip library if it was listed, then the devices or the row
// that says there are none, then the manual selection. With a library and two units the rows are 0
// library, 1 and 2 units, 3 manual selection. A unit that is gone drops out because it is not in
// the scan; a read still running for it keeps its source alive through mCancelFunctorToSource
// until the read ends.
void SelectGpsLogViewController::InstallDeviceSources(const gdx::SmartDevices_t& devices, bool recomputeBestFit) {
  std::vector<std::shared_ptr<Source>> deviceSources;
  for (std::size_t i = 0; i < devices.size(); ++i) {
    const glo::SmartPtr_t<gdx::Device_t>& device = devices[i];
    if (!device) continue;
    // A unit hidden by its marker file is not offered.
    if (device->SupportsHideableIntf() && device->GetHideableIntf().IsHidden()) continue;
    // A removable volume is offered only as the card of a listed unit.
    if (dynamic_cast<gdx::RemovableMedia_t*>(device.Get()) != nullptr && !devices.ParentDevice(i).IsKnown()) continue;
    std::shared_ptr<Source> source;
    const glo::Optional_t<win::UniqueDeviceId_t> id = device->UniqueDeviceId();
    if (id.IsKnown()) {
      // A unit already listed keeps its source, and with it the logs read so far or the read in
      // progress. A device without a known id matches nothing and gets a new source and a new
      // read.
      for (const std::shared_ptr<Source>& listed : mSources) {
        const glo::Optional_t<win::UniqueDeviceId_t> listedId = listed->uniqueDeviceId();
        if (listedId.IsKnown() && listedId.Value() == id.Value()) {
          source = listed;
          break;
        }
      }
    }
    if (source) {
      // If the source is still being read, DeviceReadDidEnd chooses again with the clip that is
      // current by then.
      if (recomputeBestFit) source->determineBestFitTrackForRawMovie(mRawMovieInfo.get());
    } else {
      source = Source::sourceWithDevice(*device);
      readDevice(device, source);
    }
    // The camera itself is not offered: its logs come with its clips.
    if (source->type() != kav::kSourceTypeKavoCamera) deviceSources.push_back(source);
  }
  std::vector<std::shared_ptr<Source>> sources;
  // Membership is carried over, not decided here: chooseGpsLogForRawMovie adds the library row,
  // and reset removes it together with the others.
  if (std::find(mSources.begin(), mSources.end(), mClipLibrarySource) != mSources.end()) {
    sources.push_back(mClipLibrarySource);
  }
  if (deviceSources.empty()) {
    sources.push_back(mNoDevicesSource);
  } else {
    sources.insert(sources.end(), deviceSources.begin(), deviceSources.end());
  }
  sources.push_back(mManualSelectionSource);
  updateSources(std::move(sources));
}

// Reads a device in the background into a database of its own, which reaches the source on the
// main thread when the read has ended. The captured smart pointer keeps the device alive for that
// time.
void SelectGpsLogViewController::readDevice(const glo::SmartPtr_t<gdx::Device_t>& device,
                                            const std::shared_ptr<Source>& source) {
  auto cancel = std::make_shared<thr::CancelRequestedFunctor_t>();
  // The entry marks the read as running. A quit waits until the map is empty, so the entry must
  // exist before the work is queued.
  mCancelFunctorToSource[cancel] = source;
  source->setIsReading(true);
  std::shared_ptr<Shared_t> shared = mShared;
  mSettings.backgroundQueue([shared, device, cancel] {
    auto result = std::make_shared<ReadResult_t>();
    result->database = NewTrackDatabase();
    result->map = std::make_unique<TrackIdToFilePath_t>();
    cw_selectgpslogdevices::ReadDeviceLogs(*device, *result->database, *result->map, *cancel);
    fnd::RunLoop_t::Main().Post([shared, cancel, result] {
      if (shared->controller != nullptr) shared->controller->DeviceReadDidEnd(cancel, *result);
    });
  });
}

// Ends a device read on the main thread. The results of a cancelled read are dropped, but its
// entry and reading mark are cleared all the same.
void SelectGpsLogViewController::DeviceReadDidEnd(const CancelFunctor_t& cancel, ReadResult_t& result) {
  auto entry = mCancelFunctorToSource.find(cancel);
  if (entry == mCancelFunctorToSource.end()) return;
  const std::shared_ptr<Source> source = entry->second;
  if (!(*cancel)()) {
    source->setDatabase(std::move(result.database));
    source->setTrackIdToFilePath(std::move(result.map));
    source->determineBestFitTrackForRawMovie(mRawMovieInfo.get());
  }
  mCancelFunctorToSource.erase(entry);
  source->setIsReading(false);
  updateContainerView();
  // Comes after the erase, since it reports readiness to quit once no entry is left.
  ReadyIfLastReadEnded();
}

// A mount change leads to a scan after mountScanDelay, not at once. Each change gets its own
// timer, so three changes in a row give three scans. Changes are ignored while the panel is not in
// a window; opening the panel scans anyway.
void SelectGpsLogViewController::deviceMountDidChange() {
  if (!ViewInWindow()) return;
  std::shared_ptr<Shared_t> shared = mShared;
  // Timers that fired are dropped from the list when the next one is made.
  std::erase_if(mMountScanTimers, [](const std::shared_ptr<fnd::RunLoopTimer_t>& timer) { return !timer->IsValid(); });
  mMountScanTimers.push_back(fnd::RunLoop_t::Main().AddTimer(mSettings.mountScanDelay, false, [shared] {
    if (shared->controller != nullptr) shared->controller->updateDeviceSources();
  }));
}

void SelectGpsLogViewController::usbDeviceDidChange() {
  if (ViewInWindow()) updateDeviceSources();
}

// The notifier hands back the pointer given at registration, which was a
// SelectGpsLogViewController pointer, so the cast restores exactly that type. Attach and detach
// share this callback because a full scan answers both.
void SelectGpsLogViewController::UsbCallback(std::string, void* controller) {
  static_cast<SelectGpsLogViewController*>(controller)->usbDeviceDidChange();
}

// Picks the drives worth asking about: not asked about before, and either writable or FAT. A
// read-only FAT card passes, a read-only disc with another file system does not.
SelectGpsLogViewController::VolumeMap_t SelectGpsLogViewController::newInaccessibleDrives(const VolumeMap_t& drives) {
  VolumeMap_t added;
  for (const auto& [path, name] : drives) {
    if (mInaccessibleDevices.count(path)) continue;
    FileSystemInfo_t info;
    // A drive without file system information is left out and not remembered, so the next scan
    // looks at it again.
    if (!mSettings.fileSystemInfo(path, info)) continue;
    if (info.writable || info.type == "msdos") added.emplace(path, name);
  }
  return added;
}

// Asks in two steps: an alert explains the need, then an open panel lets the user select the
// volumes, which become bookmarks. One drive is named in the title and the panel opens on it; for
// several the title is general and the panel opens on their parent folder.
void SelectGpsLogViewController::promptForDeviceAccess(const VolumeMap_t& drives) {
  namespace here = cw_selectgpslogdevices;
  if (!base::system::IsAppSandboxed() || drives.empty() || !mView) return;
  const std::wstring appName = base::system::AppMetaData().ProductName();
  const bool one = drives.size() == 1;
  const std::wstring title =
      one ? here::Text(L"param_detected", drives.begin()->second) : here::Text(L"devices_detected");
  const std::wstring message = one ? here::Text(L"param_needs_your_permission_to_use_this_device", appName)
                                   : here::Text(L"param_needs_your_permission_to_use_these_devices", appName);
  OpenPanelOptions_t options;
  options.canChooseFiles = false;
  options.canChooseDirectories = true;
  options.allowsMultipleSelection = true;
  options.title = here::Text(L"allow_access");
  options.prompt = here::Text(L"allow");
  if (one) {
    options.directory = drives.begin()->first;
  } else {
    options.message = here::Text(L"please_select_devices_to_use_in_param", appName);
    options.directory = L"/media";
  }
  std::shared_ptr<Shared_t> shared = mShared;
  mView->showAlertSheet(title, message, here::Text(L"allow"), here::Text(L"skip"), [shared, options](int response) {
    if (response != 1) return;
    // The open panel is shown from a later turn of the run loop, not from inside the alert's own
    // callback. The controller and its view may be gone by then, hence the second test.
    fnd::RunLoop_t::Main().Post([shared, options] {
      SelectGpsLogViewController* self = shared->controller;
      if (self == nullptr || self->mView == nullptr) return;
      self->mView->showOpenPanelSheet(options, [shared](int answer, const std::vector<std::wstring>& paths) {
        if (answer != 1 || shared->controller == nullptr) return;
        for (const std::wstring& path : paths) TYSandboxBookmarks::sharedBookmarks().addDeviceUrl(path);
        // The new scan builds its finders from the refreshed bookmarks, so the volumes just
        // allowed are included in the readable set.
        shared->controller->updateDeviceSources();
      });
    });
  });
}
