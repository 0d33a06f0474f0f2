/*
 * Saves go through a temporary file that ends up renamed over the target or unlinked. A writer is
 * used in the order Open, Write (or a write by descriptor or by name), Commit; mFd and mTempPath
 * say which stage it has reached, and each failure after Open leads back through Abort. Open also
 * sweeps the target's folder, using the process id that TempOwner reads from a name to tell an
 * abandoned temporary from one still in use.
 */
#include "FND_AtomicFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace fnd {

namespace fnd_atomic_file {

constexpr const char* kTempMarker = ".tmp-";
// A name cut to 200 gives at most 1 + 200 + 5 + 10 + 1 + 6 = 223 bytes with a ten-digit process
// id, under Linux's limit of 255.
constexpr size_t kMaxNameInTemp = 200;  // keeps the temporary's name below NAME_MAX
constexpr time_t kStaleAge = 24 * 60 * 60;

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The process id of one of our temporaries ("." name ".tmp-" pid "-" six characters), or
// -1 when `name` is not of that form.
long TempOwner(const std::string& name) {
  // The last marker counts, since the target's own name may contain one. In
  // ".a.txt.tmp-123-AbC9xZ" the marker is at 6, the digits start at 11, the dash is at 14, and 21
  // - 14 - 1 = 6 characters follow.
  if (name.size() < 2 || name[0] != '.') return -1;
  const size_t marker = name.rfind(kTempMarker);
  if (marker == std::string::npos || marker == 0) return -1;
  const size_t pidStart = marker + std::strlen(kTempMarker);
  const size_t dash = name.find('-', pidStart);
  if (dash == std::string::npos || dash == pidStart || name.size() - dash - 1 != 6) return -1;
  long pid = 0;
  for (size_t i = pidStart; i < dash; ++i) {
    // Checked before multiplying, so the result is at most 1000000009 and still fits pid_t.
    if (name[i] < '0' || name[i] > '9' || pid > 100000000) return -1;
    pid = pid * 10 + (name[i] - '0');
  }
  return pid;
}

void SetError(std::string* error, const std::string& what, const std::string& path, int err) {
  if (error) *error = what + " " + path + ": " + std::strerror(err);
}

void SyncFolder(const std::string& folder) {
  const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) return;
  ::fsync(dirFd);
  ::close(dirFd);
}

}  // namespace fnd_atomic_file

void RemoveStaleTemporaries(const std::string& folder) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  const time_t now = ::time(nullptr);
  const int dirFd = ::dirfd(dir);
  while (dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    const long pid = fnd_atomic_file::TempOwner(name);
    if (pid < 0) continue;
    struct stat st{};
    // A symbolic link bearing such a name is not followed, and fails the regular-file test.
    if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
    if (st.st_uid != ::geteuid()) continue;
    // Process id 0 must not reach kill, where it means the caller's whole process group. Only
    // ESRCH proves the owner gone; EPERM means it lives under another user.
    const bool ownerGone = pid == 0 || (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH);
    // Age decides as well, because a dead owner's id may since have been given to another process.
    const bool old = now - st.st_mtime > fnd_atomic_file::kStaleAge;
    if (static_cast<pid_t>(pid) == ::getpid() && !old) continue;
    if (ownerGone || old) ::unlinkat(dirFd, name.c_str(), 0);
  }
  ::closedir(dir);
}

AtomicFileWriter_t::AtomicFileWriter_t(std::string targetPath, mode_t mode)
    : mTargetPath(std::move(targetPath)), mMode(mode) {}

AtomicFileWriter_t::~AtomicFileWriter_t() {
  if (!mCommitted) Abort();
}

bool AtomicFileWriter_t::Open(std::string* error) {
  // Reopening a writer first drops the temporary of the earlier round.
  Abort();
  mCommitted = false;
  mWriteFailed = false;
  const std::string folder = fnd_atomic_file::FolderOf(mTargetPath);
  std::string name = fnd_atomic_file::NameOf(mTargetPath);
  if (name.empty()) {
    if (error) *error = "no file name in " + mTargetPath;
    return false;
  }
  RemoveStaleTemporaries(folder);
  if (name.size() > fnd_atomic_file::kMaxNameInTemp) name.resize(fnd_atomic_file::kMaxNameInTemp);
  std::string temp = (folder == "/" ? std::string() : folder) + "/." + name + fnd_atomic_file::kTempMarker +
                     std::to_string(::getpid()) + "-XXXXXX";
  // The X's are replaced inside `temp` itself, so it holds the real path only after this call. The
  // file starts out private to its owner, and fchmod then sets mMode without the umask applying.
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) {
    fnd_atomic_file::SetError(error, "cannot create a temporary file beside", mTargetPath, errno);
    return false;
  }
  ::fchmod(fd, mMode);
  mFd = fd;
  mTempPath = temp;
  return true;
}

bool AtomicFileWriter_t::Write(std::string_view bytes) {
  if (mFd < 0) return false;
  size_t done = 0;
  while (done < bytes.size()) {
    // A write may take only part of the bytes, so the loop goes on from `done`.
    const ssize_t n = ::write(mFd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      mWriteFailed = true;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

void AtomicFileWriter_t::CloseFd() {
  if (mFd >= 0) ::close(mFd);
  mFd = -1;
}

bool AtomicFileWriter_t::Commit(std::string* error, bool syncFolder) {
  if (mTempPath.empty()) {
    if (error) *error = "nothing to save for " + mTargetPath;
    return false;
  }
  // A failed Write is remembered, so a caller that ignored its result still cannot put a truncated
  // file in place. The original errno is gone by now, hence EIO.
  if (mWriteFailed) {
    fnd_atomic_file::SetError(error, "cannot write", mTargetPath, EIO);
    Abort();
    return false;
  }
  int fd = mFd;
  // After CloseFd the file is reopened just for the flush; fsync also covers data written through
  // other descriptors.
  if (fd < 0) fd = ::open(mTempPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0 || ::fsync(fd) != 0) {
    const int err = errno;
    if (fd >= 0 && fd != mFd) ::close(fd);
    fnd_atomic_file::SetError(error, "cannot write", mTargetPath, err);
    Abort();
    return false;
  }
  const bool closeFailed = ::close(fd) != 0;
  const int closeErr = errno;
  // Cleared even when close failed, since Linux has released the number by then and a second close
  // in Abort could hit an unrelated file.
  mFd = -1;
  if (closeFailed) {
    fnd_atomic_file::SetError(error, "cannot write", mTargetPath, closeErr);
    Abort();
    return false;
  }
  if (::rename(mTempPath.c_str(), mTargetPath.c_str()) != 0) {
    // The message is built before Abort, whose own calls may change errno.
    fnd_atomic_file::SetError(error, "cannot replace", mTargetPath, errno);
    Abort();
    return false;
  }
  mTempPath.clear();
  mCommitted = true;
  if (syncFolder) fnd_atomic_file::SyncFolder(fnd_atomic_file::FolderOf(mTargetPath));
  return true;
}

void AtomicFileWriter_t::Abort() {
  CloseFd();
  if (!mTempPath.empty()) ::unlink(mTempPath.c_str());
  mTempPath.clear();
}

bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string* error, mode_t mode) {
  AtomicFileWriter_t writer(path, mode);
  if (!writer.Open(error)) return false;
  if (!writer.Write(bytes)) {
    // Relies on errno as the failed write left it; the writer's destructor removes the temporary.
    fnd_atomic_file::SetError(error, "cannot write", path, errno);
    return false;
  }
  return writer.Commit(error);
}

}  // namespace fnd
