#include "WIN_Watcher.h"

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdlib>

#include "BASE_System.h"
#include "FND_Inotify.h"
#include "FND_RunLoop.h"

namespace {

// The delay with which collected events are reported, and the wait before a rename is
// judged (the file may come back under its name meanwhile).
constexpr std::chrono::milliseconds kLatency(1000);
constexpr std::chrono::milliseconds kRenameWait(1000);

// Changes of entries inside a watched folder that concern the watched paths.
constexpr uint32_t kFolderMask = IN_MODIFY | IN_ATTRIB | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;

std::string StripTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

void SplitPath(const std::string& path, std::string& folder, std::string& name) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) {
    folder = ".";
    name = path;
  } else {
    folder = slash == 0 ? "/" : path.substr(0, slash);
    name = path.substr(slash + 1);
  }
}

bool Exists(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0;
}

void CloseDescriptor(int fd, const char* function, const std::string& path) {
  if (fd < 0) return;
  if (close(fd) != 0) base::system::Log(0, "WARNING %s file descriptor close failed: %s", function, path.c_str());
}

}  // namespace

// ---- File watcher --------------------------------------------------------------------------

WINFileWatcher::WINFileWatcher(WINFileWatcherDelegate* delegate, Mode_t mode, bool ignoreSelf)
    : mDelegate(delegate), mMode(mode), mIgnoreSelf(ignoreSelf), mAlive(std::make_shared<bool>(true)) {}

std::unique_ptr<WINFileWatcher> WINFileWatcher::initFSEventsMonitorWithDelegate(
    WINFileWatcherDelegate* delegate, const std::vector<std::string>& watchPaths, bool ignoreSelf) {
  std::unique_ptr<WINFileWatcher> watcher(new WINFileWatcher(delegate, Mode_t::Stream, ignoreSelf));
  watcher->Watch(watchPaths);
  return watcher;
}

std::unique_ptr<WINFileWatcher> WINFileWatcher::initGCDEventsMonitorWithDelegate(
    WINFileWatcherDelegate* delegate, const std::vector<std::string>& watchPaths) {
  std::unique_ptr<WINFileWatcher> watcher(new WINFileWatcher(delegate, Mode_t::PerFile, false));
  watcher->Watch(watchPaths);
  return watcher;
}

WINFileWatcher::~WINFileWatcher() {
  *mAlive = false;
  shutdown();
}

void WINFileWatcher::Watch(const std::vector<std::string>& watchPaths) {
  // Stream messages come in the default mode, per-file messages in every common mode.
  const char* mode = mMode == Mode_t::Stream ? fnd::kDefaultRunLoopMode : fnd::kCommonRunLoopModes;
  mInotify = std::make_unique<fnd::Inotify_t>(
      [this](const std::vector<fnd::InotifyEvent_t>& events) { HandleEvents(events); }, mode);
  for (const auto& given : watchPaths) {
    const std::string path = StripTrailingSlashes(given);
    std::string folder, name;
    SplitPath(path, folder, name);
    // The folder holding the path is watched, so that the path stays watched when its
    // file is replaced or comes back.
    const int wd = mInotify->AddWatch(folder, kFolderMask);
    if (wd < 0) {
      base::system::Log(0, "WARNING %s failed to create dispatch source for monitoring file '%s'", __func__,
                        path.c_str());
      mFileDescriptors[path].push_back(fnd::OpenForEvents(path));
      continue;
    }
    mFolders[wd] = folder;
    // The descriptor follows the file when it is renamed; it tells the file's new path.
    mFileDescriptors[path].push_back(fnd::OpenForEvents(path));
  }
}

void WINFileWatcher::stopMonitoring() { shutdown(); }

void WINFileWatcher::shutdown() {
  if (mLatencyTimer) {
    mLatencyTimer->Invalidate();
    mLatencyTimer.reset();
  }
  for (auto& timer : mRenameTimers) timer->Invalidate();
  mRenameTimers.clear();
  if (mInotify) {
    mInotify->Close();
    mInotify.reset();
  }
  for (auto& [path, fds] : mFileDescriptors) {
    for (int fd : fds) CloseDescriptor(fd, __func__, path);
  }
  mFileDescriptors.clear();
  mFolders.clear();
  mBatch.clear();
  mDelegate = nullptr;
}

int WINFileWatcher::FirstDescriptor(const std::string& path) const {
  auto it = mFileDescriptors.find(path);
  return it == mFileDescriptors.end() || it->second.empty() ? -1 : it->second.front();
}

void WINFileWatcher::Reopen(const std::string& path) {
  auto& fds = mFileDescriptors[path];
  for (int fd : fds) CloseDescriptor(fd, __func__, path);
  fds.assign(1, fnd::OpenForEvents(path));
}

void WINFileWatcher::HandleEvents(const std::vector<fnd::InotifyEvent_t>& events) {
  std::shared_ptr<bool> alive = mAlive;
  for (const auto& event : events) {
    if (!*alive || !mDelegate) return;
    auto folder = mFolders.find(event.wd);
    if (folder == mFolders.end()) continue;
    if (event.mask & IN_IGNORED) {
      mFolders.erase(folder);
      continue;
    }
    if (event.name.empty()) continue;
    const std::string path = folder->second == "/" ? "/" + event.name : folder->second + "/" + event.name;
    if (mFileDescriptors.find(path) == mFileDescriptors.end()) continue;

    Change_t change;
    if (event.mask & IN_MODIFY) {
      change = Change_t::Modified;
    } else if (event.mask & IN_ATTRIB) {
      // Metadata changes count as modifications in stream mode only; the per-file mode
      // reports writes and extensions.
      if (mMode != Mode_t::Stream) continue;
      change = Change_t::Modified;
    } else if (event.mask & IN_DELETE) {
      change = Change_t::Removed;
    } else if (event.mask & IN_MOVED_FROM) {
      change = Change_t::RenamedAway;
    } else if (event.mask & IN_MOVED_TO) {
      change = Change_t::RenamedOnto;
    } else {
      continue;  // a creation alone is not reported
    }

    if (mMode == Mode_t::PerFile) {
      HandlePerFile(path, change);
      continue;
    }
    // Stream mode: collect, folding a repeat of the path's last change into it (one
    // save writes many times), and report after the latency.
    bool repeat = false;
    for (auto it = mBatch.rbegin(); it != mBatch.rend(); ++it) {
      if (it->path == path) {
        repeat = it->change == change;
        break;
      }
    }
    if (!repeat) mBatch.push_back({path, change});
    if (!mLatencyTimer) {
      mLatencyTimer = fnd::RunLoop_t::Current().AddTimer(kLatency, false, [this] { DeliverBatch(); },
                                                          fnd::kDefaultRunLoopMode);
    }
  }
}

void WINFileWatcher::DeliverBatch() {
  mLatencyTimer.reset();
  std::vector<Pending_t> batch;
  batch.swap(mBatch);
  std::shared_ptr<bool> alive = mAlive;
  for (const auto& pending : batch) {
    if (!*alive || !mDelegate) return;
    const std::string& path = pending.path;
    switch (pending.change) {
      case Change_t::Modified:
        mDelegate->fileModified(this, path);
        break;
      case Change_t::Removed:
        mDelegate->fileRemoved(this, path);
        break;
      case Change_t::RenamedAway: {
        const std::string now = fnd::CurrentPathOfDescriptor(FirstDescriptor(path));
        if (!now.empty() && now != path) {
          mDelegate->fileRenamed(this, path, now);
        } else {
          Reopen(path);
          mDelegate->fileAdded(this, path);
        }
        break;
      }
      case Change_t::RenamedOnto:
        // Another file took the path (a save through a temporary file). The recorded
        // descriptor belongs to the file that was there before, so it cannot tell
        // anything about this one: record the new file and report it as added.
        Reopen(path);
        mDelegate->fileAdded(this, path);
        break;
    }
  }
}

void WINFileWatcher::HandlePerFile(const std::string& path, Change_t change) {
  switch (change) {
    case Change_t::Modified:
      mDelegate->fileModified(this, path);
      break;
    case Change_t::Removed:
    case Change_t::RenamedOnto:
      // The file at the path went away (deleted, or replaced by another file renamed
      // onto it). A file there again means it was saved anew; keep watching that one.
      if (Exists(path)) {
        Reopen(path);
        mDelegate->fileModified(this, path);
      } else {
        mDelegate->fileRemoved(this, path);
      }
      break;
    case Change_t::RenamedAway: {
      // Judged one second later: the file may come back under its name meanwhile. A
      // timer instead of a nested one-second run keeps the thread's other sources
      // flowing in their usual order without re-entering this watcher.
      for (auto it = mRenameTimers.begin(); it != mRenameTimers.end();) {
        it = (*it)->IsValid() ? it + 1 : mRenameTimers.erase(it);
      }
      mRenameTimers.push_back(fnd::RunLoop_t::Current().AddTimer(
          kRenameWait, false, [this, path] { HandleFileRenameEventWithOriginalFilePath(path); },
          fnd::kCommonRunLoopModes));
      break;
    }
  }
}

void WINFileWatcher::HandleFileRenameEventWithOriginalFilePath(const std::string& path) {
  if (!mDelegate) return;
  if (Exists(path)) {
    mDelegate->fileModified(this, path);
    return;
  }
  const std::string now = fnd::CurrentPathOfDescriptor(FirstDescriptor(path));
  if (!now.empty()) {
    mDelegate->fileRenamed(this, path, now);
    return;
  }
  Reopen(path);
  mDelegate->fileAdded(this, path);
}

// ---- Folder watcher ------------------------------------------------------------------------

WINFolderWatcher::WINFolderWatcher(WINFolderWatcherDelegate* delegate, const std::string& path)
    : mPath(path), mDelegate(delegate), mAlive(std::make_shared<bool>(true)) {}

std::unique_ptr<WINFolderWatcher> WINFolderWatcher::initWithDelegate(WINFolderWatcherDelegate* delegate,
                                                                     const std::string& watchLocation) {
  std::unique_ptr<WINFolderWatcher> watcher(new WINFolderWatcher(delegate, watchLocation));
  WINFolderWatcher* self = watcher.get();
  self->mFileDescriptor = open(watchLocation.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // The folder's own path as the system writes it, to tell a move from a change.
  char resolved[PATH_MAX];
  self->mResolvedPath = realpath(watchLocation.c_str(), resolved) ? resolved : StripTrailingSlashes(watchLocation);
  self->mInotify = std::make_unique<fnd::Inotify_t>(
      [self](const std::vector<fnd::InotifyEvent_t>&) {
        if (!self->mLatencyTimer) {
          self->mLatencyTimer = fnd::RunLoop_t::Current().AddTimer(kLatency, false, [self] { self->Deliver(); },
                                                                   fnd::kDefaultRunLoopMode);
        }
      },
      fnd::kDefaultRunLoopMode);
  const int wd = self->mInotify->AddWatch(watchLocation, IN_MODIFY | IN_ATTRIB | IN_CREATE | IN_DELETE |
                                                             IN_MOVED_FROM | IN_MOVED_TO | IN_MOVE_SELF |
                                                             IN_DELETE_SELF);
  if (wd < 0) base::system::Log(0, "WARNING %s cannot watch folder '%s'", __func__, watchLocation.c_str());
  return watcher;
}

WINFolderWatcher::~WINFolderWatcher() {
  *mAlive = false;
  shutdown();
  if (mFileDescriptor >= 0) close(mFileDescriptor);
}

void WINFolderWatcher::shutdown() {
  if (mLatencyTimer) {
    mLatencyTimer->Invalidate();
    mLatencyTimer.reset();
  }
  if (mInotify) {
    mInotify->Close();
    mInotify.reset();
  }
}

void WINFolderWatcher::Deliver() {
  mLatencyTimer.reset();
  if (!mDelegate) return;
  const std::string now = fnd::CurrentPathOfDescriptor(mFileDescriptor);
  if (now.empty()) return;
  if (now == mResolvedPath) {
    mDelegate->folderContentsChanged(this);
  } else {
    mDelegate->folderMoved(this, now);
  }
}
