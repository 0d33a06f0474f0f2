#include "DEV_VolumeMonitor.h"

#include <fcntl.h>
#include <sys/epoll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "BASE_Exception.h"
#include "FND_Inotify.h"
#include "FND_RunLoop.h"

namespace dev_volume_monitor {

bool IsProcFile(const std::string& path) { return path.rfind("/proc/", 0) == 0; }

// The elements of `from` missing in `in`, in the order of `from`.
std::vector<std::string> Missing(const std::vector<std::string>& from, const std::vector<std::string>& in) {
  std::vector<std::string> missing;
  for (const std::string& path : from) {
    if (std::find(in.begin(), in.end(), path) == in.end()) missing.push_back(path);
  }
  return missing;
}

}  // namespace dev_volume_monitor

namespace dev {

VolumeMonitor_t::VolumeMonitor_t(Handler_t handler, std::string mountTablePath, std::chrono::milliseconds debounce)
    : mHandler(std::move(handler)), mPath(std::move(mountTablePath)), mDebounce(debounce) {
  mVolumes = MountedVolumePaths(mPath);
  if (dev_volume_monitor::IsProcFile(mPath)) {
    // The kernel marks its mount table exceptional (POLLPRI) after every change; the mark
    // is cleared by the poll that reports it.
    mTableFd = ::open(mPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (mTableFd < 0) {
      BASE_THROW(base::except::Exception_t, "cannot open the mount table " + mPath + ": " + std::strerror(errno));
    }
    mTableSource = fnd::RunLoop_t::Current().AddFdSource(
        mTableFd, EPOLLPRI | EPOLLERR, [this](uint32_t) { Changed(); }, fnd::kCommonRunLoopModes);
    return;
  }
  const std::size_t slash = mPath.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : mPath.substr(0, slash);
  const std::string name = slash == std::string::npos ? mPath : mPath.substr(slash + 1);
  mInotify = std::make_unique<fnd::Inotify_t>(
      [this, name](const std::vector<fnd::InotifyEvent_t>& events) {
        for (const fnd::InotifyEvent_t& event : events) {
          if (event.wd == -1 || event.name == name) {
            Changed();
            return;
          }
        }
      },
      fnd::kCommonRunLoopModes);
  if (mInotify->AddWatch(folder, IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE | IN_DELETE | IN_MOVED_FROM) < 0) {
    BASE_THROW(base::except::Exception_t, "cannot watch the mount table " + mPath + ": " + std::strerror(errno));
  }
}

VolumeMonitor_t::~VolumeMonitor_t() {
  if (mTimer) mTimer->Invalidate();
  if (mTableSource) mTableSource->Invalidate();
  if (mTableFd >= 0) ::close(mTableFd);
  if (mInotify) mInotify->Close();
}

void VolumeMonitor_t::Changed() {
  // Every change restarts the wait, so a burst of changes is read once after it ends.
  if (mTimer) mTimer->Invalidate();
  mTimer = fnd::RunLoop_t::Current().AddTimer(
      mDebounce, false, [this] { Reread(); }, fnd::kCommonRunLoopModes);
}

void VolumeMonitor_t::Reread() {
  std::vector<MountEntry_t> entries;
  // A table that cannot be read now (being replaced) is read at the next change.
  if (!ReadMountTable(mPath, entries)) return;
  std::vector<std::string> volumes = VolumePaths(entries);
  const std::vector<std::string> mounted = dev_volume_monitor::Missing(volumes, mVolumes);
  const std::vector<std::string> unmounted = dev_volume_monitor::Missing(mVolumes, volumes);
  mVolumes = std::move(volumes);
  if ((!mounted.empty() || !unmounted.empty()) && mHandler) mHandler(mounted, unmounted);
}

}  // namespace dev
