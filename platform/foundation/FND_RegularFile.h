// Opening files that come from outside (records, projects, gauges, logs, pictures) without
// blocking: a named pipe, a device, a socket or a folder where a file is expected is
// refused at once. Opening a named pipe that no one writes to would otherwise wait for
// ever, and reading a device may never end.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace fnd {

// Opens the regular file at the path (UTF-8 bytes) with the open(2) flags given;
// O_NONBLOCK, O_CLOEXEC and O_NOCTTY are added while opening and the descriptor returned
// blocks as usual. -1 with errno set when the file cannot be opened or is not a regular
// file (EISDIR for a folder, EINVAL for anything else, which is then not left open).
int OpenRegularFile(const std::string& path, int flags, mode_t mode = 0666);

// Reads the whole regular file at the path into `bytes`. False with errno set when it
// cannot be opened, is not a regular file, cannot be read or holds more than `maxBytes`
// (EFBIG); `bytes` is then left as it was. `flags` are added to O_RDONLY (O_NOFOLLOW: a
// link at the path is refused with ELOOP).
bool ReadRegularFile(const std::string& path, std::string& bytes, size_t maxBytes = SIZE_MAX, int flags = 0);

// The same for a name relative to the folder open as the descriptor `folder` (AT_FDCWD: the
// working folder), as openat(2) resolves it: a walk of many folders spares the lookup of
// every folder above.
int OpenRegularFileAt(int folder, const std::string& name, int flags, mode_t mode = 0666);
bool ReadRegularFileAt(int folder, const std::string& name, std::string& bytes, size_t maxBytes = SIZE_MAX,
                       int flags = 0);

// For a library that opens files only by name: the regular file at a path, held open, and a
// name under which that very file opens ("/proc/self/fd/<n>"), so a named pipe put at the
// path after the check is not opened in its place. Where /proc is missing the name is the
// path itself.
class RegularFileName_t {
 public:
  explicit RegularFileName_t(const std::string& path);
  ~RegularFileName_t();
  RegularFileName_t(const RegularFileName_t&) = delete;
  RegularFileName_t& operator=(const RegularFileName_t&) = delete;

  // False (errno as OpenRegularFile left it) when the path holds no regular file; the name
  // must then not be opened.
  bool IsRegular() const { return mFd >= 0; }
  const std::string& Name() const { return mName; }

 private:
  int mFd;
  std::string mName;
};

}  // namespace fnd
