/*
 * Opens files by descriptor and accepts only regular ones, then reads them whole or lends them a
 * name. The path forms pass AT_FDCWD to the At forms, so OpenRegularFileAt makes the one check, on
 * the open descriptor rather than the path. Errors travel in errno, which is saved wherever a
 * later call could overwrite it.
 */
#include "FND_RegularFile.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace fnd {

int OpenRegularFile(const std::string& path, int flags, mode_t mode) {
  return OpenRegularFileAt(AT_FDCWD, path, flags, mode);
}

int OpenRegularFileAt(int folder, const std::string& name, int flags, mode_t mode) {
  const int fd = ::openat(folder, name.c_str(), flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, mode);
  if (fd < 0) return -1;
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    const int error = S_ISDIR(status.st_mode) ? EISDIR : EINVAL;
    ::close(fd);
    errno = error;
    return -1;
  }
  // A regular file never blocks; the flag would only change how a later reader sees it.
  if ((flags & O_NONBLOCK) == 0) {
    const int current = ::fcntl(fd, F_GETFL);
    if (current >= 0) ::fcntl(fd, F_SETFL, current & ~O_NONBLOCK);
  }
  return fd;
}

bool ReadRegularFile(const std::string& path, std::string& bytes, size_t maxBytes, int flags) {
  return ReadRegularFileAt(AT_FDCWD, path, bytes, maxBytes, flags);
}

bool ReadRegularFileAt(int folder, const std::string& name, std::string& bytes, size_t maxBytes, int flags) {
  const int fd = OpenRegularFileAt(folder, name, O_RDONLY | flags);
  if (fd < 0) return false;
  std::string read;
  struct stat status {};
  if (::fstat(fd, &status) == 0 && status.st_size > 0) {
    // Refuses early by the reported size; the loop checks again, since a file can grow or report
    // size 0.
    if (static_cast<uintmax_t>(status.st_size) > maxBytes) {
      ::close(fd);
      errno = EFBIG;
      return false;
    }
    read.reserve(static_cast<size_t>(status.st_size));
  }
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      ::close(fd);
      errno = error;
      return false;
    }
    // read.size() never exceeds maxBytes, so the subtraction cannot wrap: with maxBytes 10 and 8
    // bytes held, a read of 3 exceeds the 2 left and fails.
    if (static_cast<size_t>(n) > maxBytes - read.size()) {
      ::close(fd);
      errno = EFBIG;
      return false;
    }
    read.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  bytes = std::move(read);
  return true;
}

RegularFileName_t::RegularFileName_t(const std::string& path) : mFd(OpenRegularFile(path, O_RDONLY)), mName(path) {
  if (mFd < 0) return;
  const int error = errno;
  std::string held = "/proc/self/fd/" + std::to_string(mFd);
  // A failed access() sets errno, hence the restore below. The /proc name works only while mFd is
  // open, so only during this object's life.
  if (::access(held.c_str(), R_OK) == 0) mName = std::move(held);
  errno = error;
}

RegularFileName_t::~RegularFileName_t() {
  if (mFd >= 0) ::close(mFd);
}

}  // namespace fnd
