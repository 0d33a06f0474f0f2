// Kernel change notifications (inotify) read on a run loop, and the current path of an
// open descriptor.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace fnd {

class RunLoopFdSource_t;

struct InotifyEvent_t {
  int wd = -1;          // the watch it belongs to; -1 for a queue overflow
  uint32_t mask = 0;    // IN_* bits
  uint32_t cookie = 0;  // pairs IN_MOVED_FROM with IN_MOVED_TO
  std::string name;     // the entry's name inside a watched folder, else empty
};

// One inotify instance whose events are read on the run loop of the thread that made
// it, in the mode given, and handed to the handler in kernel order. Make, use and
// destroy it on that thread.
class Inotify_t {
 public:
  using Handler_t = std::function<void(const std::vector<InotifyEvent_t>&)>;

  // Throws base::except::Exception_t when no instance can be made.
  Inotify_t(Handler_t handler, const std::string& runLoopMode);
  ~Inotify_t();
  Inotify_t(const Inotify_t&) = delete;
  Inotify_t& operator=(const Inotify_t&) = delete;

  // The watch descriptor, or -1 (errno set) when the path cannot be watched. Watching
  // the same file again returns the same descriptor with the masks combined.
  int AddWatch(const std::string& path, uint32_t mask);
  void RemoveWatch(int wd);
  // Stops reading and closes the instance; no handler call follows.
  void Close();

 private:
  void Read();

  int mFd = -1;
  Handler_t mHandler;
  std::shared_ptr<RunLoopFdSource_t> mSource;
};

// A descriptor for watching a file or folder only (no read or write access), or -1.
int OpenForEvents(const std::string& path);
// The path a descriptor's file has now, or empty when it has none (the file was
// removed) or the system cannot tell.
std::string CurrentPathOfDescriptor(int fd);

}  // namespace fnd
