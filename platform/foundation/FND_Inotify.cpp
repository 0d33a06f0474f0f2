/*
 * Connects an inotify descriptor to the current run loop: when it is readable, the kernel's packed
 * records are unpacked into one batch for the handler. Two free functions open a descriptor on a
 * path and later ask the kernel where that file is now.
 */
#include "FND_Inotify.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "BASE_Exception.h"
#include "FND_RunLoop.h"

namespace fnd {

Inotify_t::Inotify_t(Handler_t handler, const std::string& runLoopMode) : mHandler(std::move(handler)) {
  // Read() loops until read() fails, so a blocking descriptor would hang the run loop once the
  // queue is empty.
  mFd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (mFd < 0) {
    BASE_THROW(base::except::Exception_t, std::string("inotify_init1 failed: ") + strerror(errno));
  }
  mSource = RunLoop_t::Current().AddFdSource(mFd, POLLIN, [this](uint32_t) { Read(); }, runLoopMode);
}

Inotify_t::~Inotify_t() { Close(); }

void Inotify_t::Close() {
  // The source goes before the descriptor, so the loop never polls a closed number that may
  // already be reused. A second call does nothing.
  if (mSource) {
    mSource->Invalidate();
    mSource.reset();
  }
  if (mFd >= 0) {
    close(mFd);
    mFd = -1;
  }
}

int Inotify_t::AddWatch(const std::string& path, uint32_t mask) {
  if (mFd < 0) {
    errno = EBADF;
    return -1;
  }
  // Without IN_MASK_ADD, watching the same file again would replace its earlier mask.
  return inotify_add_watch(mFd, path.c_str(), mask | IN_MASK_ADD);
}

void Inotify_t::RemoveWatch(int wd) {
  if (mFd >= 0 && wd >= 0) inotify_rm_watch(mFd, wd);
}

void Inotify_t::Read() {
  std::vector<InotifyEvent_t> events;
  alignas(inotify_event) char buffer[16384];
  for (;;) {
    const ssize_t length = read(mFd, buffer, sizeof buffer);
    if (length <= 0) break;  // EAGAIN: all read
    for (ssize_t offset = 0; offset + static_cast<ssize_t>(sizeof(inotify_event)) <= length;) {
      const auto* raw = reinterpret_cast<const inotify_event*>(buffer + offset);
      InotifyEvent_t event;
      event.wd = raw->wd;
      event.mask = raw->mask;
      event.cookie = raw->cookie;
      // The kernel pads the name with NULs, and len counts the padding.
      if (raw->len > 0) event.name = std::string(raw->name, strnlen(raw->name, raw->len));
      events.push_back(std::move(event));
      // Records vary in size: a 16-byte header with len 16 advances 32 bytes.
      offset += static_cast<ssize_t>(sizeof(inotify_event) + raw->len);
    }
  }
  if (events.empty()) return;
  // A copy: the handler may destroy this object.
  Handler_t handler = mHandler;
  if (handler) handler(events);
}

int OpenForEvents(const std::string& path) { return open(path.c_str(), O_PATH | O_CLOEXEC); }

std::string CurrentPathOfDescriptor(int fd) {
  if (fd < 0) return std::string();
  struct stat info {};
  // A removed file keeps a descriptor but has no links (and no path) any more.
  if (fstat(fd, &info) != 0 || info.st_nlink == 0) return std::string();
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  char buffer[4096];
  const ssize_t length = readlink(link.c_str(), buffer, sizeof buffer);
  // readlink() cuts silently, so a full buffer may hold a partial path and counts as unknown.
  if (length <= 0 || static_cast<size_t>(length) >= sizeof buffer) return std::string();
  return std::string(buffer, static_cast<size_t>(length));
}

}  // namespace fnd
