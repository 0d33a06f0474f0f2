// Which Kavo camera is connected. The controller scans the mounted volumes when asked
// (once after launch) and after every mount and unmount, keeps the first camera it finds
// as the current Device, reads that camera's GPS logs in the background, records the camera
// in the usage data and announces every change with "DeviceConnectionChanged". It also
// notices a camera volume that the sandbox does not let the program read, and takes part in
// the orderly quit.
//
// Made, used and destroyed on the main thread, whose run loop delivers the mount events
// and the ends of the background reads.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "CW_ApplicationTermination.h"
#include "DEV_MountTable.h"
#include "KAV_DeviceUtilities.h"

class Device;
namespace dev {
class VolumeMonitor_t;
}

// Posted on the default notification centre, with no sender, after every scan that did not
// find the current camera still mounted.
inline constexpr char kDeviceConnectionChangedNotification[] = "DeviceConnectionChanged";

class DeviceController : public ApplicationTerminationDelegate {
 public:
  // Runs a block on a background queue.
  using BackgroundQueue_t = std::function<void(std::function<void()> block)>;

  struct Settings_t {
    // The mount table whose volumes are scanned and watched.
    std::string mountTablePath = dev::kMountTablePath;
    // The sandbox's readability test of a volume.
    app::VolumeReadableTest_t isReadable = &app::IsVolumeReadable;
    // How long a burst of mount table changes is waited out.
    std::chrono::milliseconds debounce{250};
    // The queue of the log reads; none: the process-wide pool of background tasks.
    BackgroundQueue_t backgroundQueue;
  };

  // Registers with the application delegate as a terminate delegate and starts watching
  // the volumes. Does not scan: the creator calls lookForDevices.
  explicit DeviceController(AppDelegateTermination& appDelegate);
  DeviceController(AppDelegateTermination& appDelegate, Settings_t settings);
  // Cancels running log reads (they end at their next cancel test) and unregisters.
  ~DeviceController() override;
  DeviceController(const DeviceController&) = delete;
  DeviceController& operator=(const DeviceController&) = delete;

  // The current camera, or nullptr.
  std::shared_ptr<Device> device() const;
  // The last scan met a camera volume that the sandbox forbids reading.
  bool hasDeviceNotAccessible() const { return mHasDeviceNotAccessible; }
  // A background read of a camera's logs is queued or running.
  bool isReadingDevice() const;

  // Scans the volumes (main thread).
  void lookForDevices();

  // The root of the first mounted volume (other than "/net") that carries the camera's
  // marker file, whether or not its description can be read; none when no volume does.
  static std::optional<std::string> possibleKavoDeviceUrl(const std::string& mountTablePath = dev::kMountTablePath);

  // Records the camera in the usage database: a digest of its unit id, never the id itself.
  void logDevice(const Device& device);

  // Always agrees to a quit.
  bool applicationCanTerminate() override;
  // Cancels the log reads; true when none runs, else the application delegate hears
  // delegateReadyForApplicationTerminate once the last has stopped.
  bool readyForApplicationTerminate() override;

 private:
  // What the background reads share with the controller; outlives it while a read runs.
  struct Shared_t;

  void ReadLogsInBackground();

  AppDelegateTermination& mAppDelegate;
  Settings_t mSettings;
  std::shared_ptr<Shared_t> mShared;
  bool mHasDeviceNotAccessible = false;
  std::unique_ptr<dev::VolumeMonitor_t> mVolumeMonitor;
};
