// Watchers that report changes of files and of a folder to a delegate, on the run loop
// of the thread that made them. Make, use and destroy a watcher on one thread, and run
// that thread's run loop to receive its messages.
//
// Both are built on kernel change notifications of the folders that hold the watched
// paths, so a path stays watched when its file is replaced (a save that writes a
// temporary file and renames it over the old one). Watching paths through the event
// stream (the "stream" mode) reports after a latency of one second, collecting what
// happened meanwhile; the per-file mode reports at once, and a rename one second later.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace fnd {
class Inotify_t;
class RunLoopTimer_t;
struct InotifyEvent_t;
}  // namespace fnd

class WINFileWatcher;
class WINFolderWatcher;

// Messages of a file watcher; the first argument is always the watcher.
class WINFileWatcherDelegate {
 public:
  virtual ~WINFileWatcherDelegate() = default;
  virtual void fileModified(WINFileWatcher* watcher, const std::string& path) {}
  virtual void fileRemoved(WINFileWatcher* watcher, const std::string& path) {}
  virtual void fileAdded(WINFileWatcher* watcher, const std::string& path) {}
  virtual void fileRenamed(WINFileWatcher* watcher, const std::string& fromPath, const std::string& toPath) {}
};

class WINFolderWatcherDelegate {
 public:
  virtual ~WINFolderWatcherDelegate() = default;
  virtual void folderContentsChanged(WINFolderWatcher* watcher) {}
  virtual void folderMoved(WINFolderWatcher* watcher, const std::string& toLocation) {}
};

class WINFileWatcher {
 public:
  // Stream mode: events are collected for one second and then reported in order.
  // `ignoreSelf` asks to leave out changes this process made itself. The kernel's change
  // notifications do not say which process made a change, so that cannot be done here:
  // every change is reported, and a delegate that must not react to its own saves has
  // to recognise them itself (for example by the file's modification time).
  static std::unique_ptr<WINFileWatcher> initFSEventsMonitorWithDelegate(WINFileWatcherDelegate* delegate,
                                                                         const std::vector<std::string>& watchPaths,
                                                                         bool ignoreSelf);
  // Per-file mode: writes, removals and renames of each path, reported at once (a
  // rename after one second).
  static std::unique_ptr<WINFileWatcher> initGCDEventsMonitorWithDelegate(WINFileWatcherDelegate* delegate,
                                                                          const std::vector<std::string>& watchPaths);
  ~WINFileWatcher();
  WINFileWatcher(const WINFileWatcher&) = delete;
  WINFileWatcher& operator=(const WINFileWatcher&) = delete;

  // Both end all watching; no message follows. A second call does nothing.
  void stopMonitoring();
  void shutdown();

  // Watched path -> the descriptors opened on it for watching (-1 where opening failed).
  const std::map<std::string, std::vector<int>>& fileDescriptors() const { return mFileDescriptors; }
  bool ignoresSelf() const { return mIgnoreSelf; }

 private:
  enum class Mode_t { Stream, PerFile };
  enum class Change_t { Modified, Removed, RenamedAway, RenamedOnto };
  struct Pending_t {
    std::string path;
    Change_t change;
  };

  WINFileWatcher(WINFileWatcherDelegate* delegate, Mode_t mode, bool ignoreSelf);
  void Watch(const std::vector<std::string>& watchPaths);
  void HandleEvents(const std::vector<fnd::InotifyEvent_t>& events);
  void DeliverBatch();
  void HandlePerFile(const std::string& path, Change_t change);
  void HandleFileRenameEventWithOriginalFilePath(const std::string& path);
  void Reopen(const std::string& path);
  int FirstDescriptor(const std::string& path) const;

  WINFileWatcherDelegate* mDelegate;
  const Mode_t mMode;
  const bool mIgnoreSelf;
  std::unique_ptr<fnd::Inotify_t> mInotify;
  std::map<std::string, std::vector<int>> mFileDescriptors;
  std::map<int, std::string> mFolders;  // watch descriptor -> folder of watched paths
  std::vector<Pending_t> mBatch;
  std::shared_ptr<fnd::RunLoopTimer_t> mLatencyTimer;
  std::vector<std::shared_ptr<fnd::RunLoopTimer_t>> mRenameTimers;
  std::shared_ptr<bool> mAlive;
};

class WINFolderWatcher {
 public:
  // Watches the folder for changes of its contents and for being moved; messages come
  // one second after the first change, one per collected batch.
  static std::unique_ptr<WINFolderWatcher> initWithDelegate(WINFolderWatcherDelegate* delegate,
                                                            const std::string& watchLocation);
  ~WINFolderWatcher();
  WINFolderWatcher(const WINFolderWatcher&) = delete;
  WINFolderWatcher& operator=(const WINFolderWatcher&) = delete;

  void shutdown();

  // The path given at creation (not changed when the folder moves).
  const std::string& path() const { return mPath; }
  WINFolderWatcherDelegate* delegate() const { return mDelegate; }
  void setDelegate(WINFolderWatcherDelegate* delegate) { mDelegate = delegate; }
  int fileDescriptor() const { return mFileDescriptor; }

 private:
  WINFolderWatcher(WINFolderWatcherDelegate* delegate, const std::string& path);
  void Deliver();

  std::string mPath;
  std::string mResolvedPath;
  WINFolderWatcherDelegate* mDelegate;
  int mFileDescriptor = -1;
  std::unique_ptr<fnd::Inotify_t> mInotify;
  std::shared_ptr<fnd::RunLoopTimer_t> mLatencyTimer;
  std::shared_ptr<bool> mAlive;
};
