/*
 * Keeps one mounted camera as the current one and has its GPS logs read on a background queue. A
 * change of the mounted volumes leads to lookForDevices, which makes a Device for each readable
 * camera volume, takes the first as current, queues a log read and posts a notification. The
 * queued work holds only the shared state, so it can outlast the controller. On quitting, the log
 * reads are cancelled, and the last one to end reports to the application delegate from the main
 * thread.
 */
#include "CW_DeviceController.h"

#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <exception>
#include <mutex>
#include <vector>

#include "BASE_TaskPool.h"
#include "BASE_Utf.h"
#include "CW_Device.h"
#include "DEV_VolumeMonitor.h"
#include "FND_RunLoop.h"
#include "GLO_Exception.h"
#include "NOTIFICATION_Center.h"
#include "THR_Cancel.h"
#include "TY_AppUsageDBManager.h"
#include "TY_AppUsageUtility.h"
#include "TY_SandboxBookmarks.h"
#include "USG_DevicesInfoData.h"
#include "WIN_FileOps.h"
#include "WIN_SystemInfo.h"

namespace cw_device_controller {

std::string Joined(const std::string& folder, const std::string& relative) {
  if (!folder.empty() && folder.back() == '/') return folder + relative;
  return folder + "/" + relative;
}

}  // namespace cw_device_controller

// Owned jointly by the controller and every queued block. A block that ends after the controller
// is gone still finds valid state here, and the null controller pointer tells it to notify nobody.
struct DeviceController::Shared_t {
  // Hands out a copy of the pointer, so a caller keeps its camera alive even when a scan replaces
  // or drops it meanwhile.
  std::shared_ptr<Device> Current() const {
    std::lock_guard<std::mutex> lock(deviceLock);
    return device;
  }

  mutable std::mutex deviceLock;
  std::shared_ptr<Device> device;  // guarded by deviceLock
  // Handed to every log read; set when the program quits, never cleared.
  thr::CancelRequestedFunctor_t cancelRequested;
  // Log reads queued or running. A read counts from its queueing until its end has been
  // handled on the main thread, so a quit never misses one that has not started yet.
  std::atomic<int> readsRunning{0};
  std::atomic<bool> appTerminating{false};
  // Main thread only: the controller while it lives, and its application delegate.
  DeviceController* controller = nullptr;
  AppDelegateTermination* appDelegate = nullptr;
};

DeviceController::DeviceController(AppDelegateTermination& appDelegate)
    : DeviceController(appDelegate, Settings_t()) {}

DeviceController::DeviceController(AppDelegateTermination& appDelegate, Settings_t settings)
    : mAppDelegate(appDelegate), mSettings(std::move(settings)), mShared(std::make_shared<Shared_t>()) {
  // Filled in before the monitor exists, because the monitor's callback can reach
  // ReadLogsInBackground, which calls the queue without testing it.
  if (!mSettings.backgroundQueue) mSettings.backgroundQueue = &base::thread::RunOnTaskPool;
  mShared->controller = this;
  mShared->appDelegate = &appDelegate;
  mHasDeviceNotAccessible = false;
  try {
    mVolumeMonitor = std::make_unique<dev::VolumeMonitor_t>(
        [this](const std::vector<std::string>&, const std::vector<std::string>&) { lookForDevices(); },
        mSettings.mountTablePath, mSettings.debounce);
  } catch (const base::except::Exception_t& e) {
    win::Log(std::string("WARNING: DeviceController cannot watch the mounted volumes: ") + e.what());
  }
  mAppDelegate.addApplicationTerminateDelegate(this);
}

DeviceController::~DeviceController() {
  mAppDelegate.removeApplicationTerminateDelegate(this);
  // The monitor's callback captures the bare controller, so the monitor goes first. Reads still
  // under way are cancelled but not waited for.
  mVolumeMonitor.reset();
  mShared->controller = nullptr;
  mShared->cancelRequested.Set();
}

std::shared_ptr<Device> DeviceController::device() const { return mShared->Current(); }

bool DeviceController::isReadingDevice() const { return mShared->readsRunning.load() > 0; }

void DeviceController::lookForDevices() {
  TYSandboxBookmarks::sharedBookmarks().refreshBookmarksForDevices();
  // Describes the latest scan only, so each scan starts it afresh.
  mHasDeviceNotAccessible = false;
  std::vector<std::shared_ptr<Device>> found;
  for (const std::string& volume : dev::MountedVolumePaths(mSettings.mountTablePath)) {
    if (app::IsTalvexDeviceWithVideoSupport(volume, mSettings.isReadable)) {
      found.push_back(std::make_shared<Device>(volume));
    } else if (app::IsTalvexDeviceWithVideoSupportNotAccessible(volume, mSettings.isReadable)) {
      mHasDeviceNotAccessible = true;
    }
  }
  if (!found.empty()) {
    // The current camera still mounted: nothing changes, nothing is announced.
    if (const std::shared_ptr<Device> current = device()) {
      // Any match keeps the current camera, not just the first one found. With /media/u/B current
      // and A and B both mounted, the scan returns here and B keeps the logs it has read.
      for (const std::shared_ptr<Device>& camera : found) {
        if (camera->devicePath() == current->devicePath()) return;
      }
    }
    {
      std::lock_guard<std::mutex> lock(mShared->deviceLock);
      mShared->device = found.front();
    }
    // Must come after the new camera is stored, since the queued block asks for the current camera
    // only when it runs.
    ReadLogsInBackground();
    logDevice(*found.front());
  } else {
    std::lock_guard<std::mutex> lock(mShared->deviceLock);
    mShared->device.reset();
  }
  notification::DefaultCenter().PostNotification(kDeviceConnectionChangedNotification,
                                                 std::make_shared<notification::Info_t>(nullptr));
}

void DeviceController::ReadLogsInBackground() {
  std::shared_ptr<Shared_t> shared = mShared;
  // Raised before the block is queued, so a quit that comes right after already counts this read.
  ++shared->readsRunning;
  mSettings.backgroundQueue([shared] {
    try {
      // The camera current when the block runs.
      if (const std::shared_ptr<Device> camera = shared->Current()) camera->receiveDatabaseIfNeeded(&shared->cancelRequested);
    } catch (const glo::ExitThread_t&) {
      // Abandoned quietly.
    } catch (const std::exception& e) {
      win::Log(std::string("WARNING: DeviceController could not read the camera's GPS logs: ") + e.what());
    } catch (...) {
      win::Log("WARNING: DeviceController could not read the camera's GPS logs.");
    }
    fnd::RunLoop_t::Main().Post([shared] {
      // The decrement stands first so that it happens whatever the other tests say. With two reads
      // pending, the first end leaves 1 and stays silent; the second reaches 0 and, during a quit,
      // releases the waiting application.
      if (--shared->readsRunning == 0 && shared->appTerminating.load() && shared->controller != nullptr) {
        shared->appDelegate->delegateReadyForApplicationTerminate(shared->controller);
      }
    });
  });
}

std::optional<std::string> DeviceController::possibleKavoDeviceUrl(const std::string& mountTablePath) {
  for (const std::string& volume : dev::MountedVolumePaths(mountTablePath)) {
    // Passed over before the stat call, so this mount point is neither touched nor logged.
    if (volume == "/net") continue;
    struct stat info {};
    if (::stat(volume.c_str(), &info) != 0) {
      win::Log(std::string("Error detecting possible KAVO device: ") + std::strerror(errno));
      continue;
    }
    // The marker file alone decides, and the first volume that has it wins; no description is read
    // here.
    if (win::FileExists(cw_device_controller::Joined(volume, app::kTalvexDeviceMarkerPath))) return volume;
  }
  return std::nullopt;
}

void DeviceController::logDevice(const Device& camera) {
  const std::wstring digest = TYAppUsageUtility::uuidForString(camera.deviceId(), false).value_or(L"");
  // Keeps an absent value distinct from an empty text by passing it on as an unknown optional.
  const auto known = [](const std::optional<std::wstring>& value) {
    return value ? glo::Optional_t<std::wstring>(*value) : glo::Optional_t<std::wstring>();
  };
  usg::DevicesInfoData_t row(digest, camera.deviceName(), known(camera.deviceSoftwareVersion()),
                             known(camera.devicePartNumber()));
  TYAppUsageDBManager::sharedInstance().saveDeviceInfoData(&row);
}

bool DeviceController::applicationCanTerminate() { return true; }

bool DeviceController::readyForApplicationTerminate() {
  // The flag is set before the count is read, so a read that ends after a false answer sees it and
  // reports to the delegate. Reads still queued run too, but stop at their first folder entry.
  mShared->appTerminating = true;
  mShared->cancelRequested.Set();
  return mShared->readsRunning.load() == 0;
}
