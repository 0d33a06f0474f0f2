// Mount and unmount events of volumes: the mount table is watched for changes, a burst of
// changes is waited out (debounced), then the table is read again and the volumes that came
// and went are handed over on the run loop of the thread that made the monitor (in the
// programs, the main thread's loop).
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DEV_MountTable.h"

namespace fnd {
class Inotify_t;
class RunLoopFdSource_t;
class RunLoopTimer_t;
}  // namespace fnd

namespace dev {

class VolumeMonitor_t {
 public:
  // Volumes mounted and unmounted since the last call, each in table order.
  using Handler_t =
      std::function<void(const std::vector<std::string>& mounted, const std::vector<std::string>& unmounted)>;

  // Reads the table at once (Volumes()) and starts watching it. The kernel's table is
  // watched by polling it for changes; a table in a plain file (the tests') by watching
  // its folder, so that a rewrite or a replacement by rename is seen. Make, use and destroy
  // it on one thread, whose run loop delivers the events. Throws base::except::Exception_t
  // when the table cannot be watched.
  explicit VolumeMonitor_t(Handler_t handler, std::string mountTablePath = kMountTablePath,
                           std::chrono::milliseconds debounce = std::chrono::milliseconds(250));
  ~VolumeMonitor_t();
  VolumeMonitor_t(const VolumeMonitor_t&) = delete;
  VolumeMonitor_t& operator=(const VolumeMonitor_t&) = delete;

  // The volumes as of the last reading of the table, in table order.
  const std::vector<std::string>& Volumes() const { return mVolumes; }

 private:
  void Changed();
  void Reread();

  Handler_t mHandler;
  const std::string mPath;
  const std::chrono::milliseconds mDebounce;
  std::vector<std::string> mVolumes;
  int mTableFd = -1;
  std::shared_ptr<fnd::RunLoopFdSource_t> mTableSource;
  std::unique_ptr<fnd::Inotify_t> mInotify;
  std::shared_ptr<fnd::RunLoopTimer_t> mTimer;
};

}  // namespace dev
