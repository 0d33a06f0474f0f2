/*
 * Copies a file in chunks while reporting progress, and offers the size lookup and metadata dump
 * that go with it. A copy first publishes a new reporter through the holder, then reads, checks
 * for cancel, writes and counts each chunk. After the last chunk it flushes, sets the date and
 * closes, in that order, and only then reports success. Descriptors close themselves on every
 * early return.
 */
#include "PROJECT_AppFileCopy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>
#include <vector>

#include "AV_Asset.h"
#include "BASE_FileManager.h"
#include "BASE_String.h"
#include "BASE_Utf.h"
#include "BASE_TaskPool.h"
#include "FND_RegularFile.h"
#include "THR_Cancel.h"
#include "WIN_DebugServer.h"
#include "WIN_FileOps.h"
#include "WIN_SystemInfo.h"
#include "WIN_Lock.h"

namespace project_app_file_copy {

constexpr size_t kChunk = 1048576;

// Closes a descriptor when the scope ends.
struct Fd_t {
  int fd = -1;
  ~Fd_t() {
    if (fd >= 0) ::close(fd);
  }
};

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    // A write may take only part of the data: if 600000 of 1048576 bytes go out, the loop
    // continues with the remaining 448576. An interrupted call is repeated.
    const ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

// The creation date of the open file as the file system keeps it: the earlier of its
// birth time (where one is recorded) and its modification time.
bool CreationTime(int fd, struct timespec& time) {
  struct statx stx {};
  // The empty path with AT_EMPTY_PATH asks about the open descriptor itself, so a rename of the
  // file in between cannot change the answer.
  if (::statx(fd, "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_BTIME, &stx) != 0) return false;
  struct statx_timestamp chosen = stx.stx_mtime;
  // The mask tells whether the file system supplied a birth time. A file copied here today but
  // last modified a year ago keeps the year-old date.
  if ((stx.stx_mask & STATX_BTIME) &&
      (stx.stx_btime.tv_sec < chosen.tv_sec ||
       (stx.stx_btime.tv_sec == chosen.tv_sec && stx.stx_btime.tv_nsec < chosen.tv_nsec))) {
    chosen = stx.stx_btime;
  }
  time.tv_sec = chosen.tv_sec;
  time.tv_nsec = chosen.tv_nsec;
  return true;
}

// Reads errno, so it must be called straight after the call that failed.
void Fail(const std::wstring& what, const std::string& path) {
  win::Log(L"WARNING: app::CopyFile: " + what + L" " + base::string::FromUtf8(path) + L": " +
           base::string::FromUtf8(std::strerror(errno)));
}

}  // namespace project_app_file_copy

namespace app {

FileCopyProgress_t::FileCopyProgress_t(uint64_t fileSize)
    : mFileSize(fileSize),
      mUnit(fileSize > std::numeric_limits<uint32_t>::max() ? project_app_file_copy::kChunk : 1) {
  // Rounded up so that a last partial chunk counts: 5000000000 bytes make 4769 units of 1 MiB.
  const uint64_t units = (fileSize + mUnit - 1) / mUnit;
  Total(static_cast<unsigned int>(units));
}

void FileCopyProgress_t::addBytes(uint64_t bytes) {
  win::SmartCriticalSection_t guard(&Lock());
  // A file that grows during the copy can deliver more than its first size; the count stops there.
  mBytes = std::min(mFileSize, mBytes + bytes);
  // At the end the total is reported directly, because dividing 5000000000 bytes would round down
  // to 4768 and never reach 4769.
  Completed(static_cast<unsigned int>(mBytes == mFileSize ? Total() : mBytes / mUnit));
}

uint64_t FileCopyProgress_t::bytesDone() const {
  win::SmartCriticalSection_t guard(&Lock());
  return mBytes;
}

void FileCopyProgressHolder_t::reset(std::shared_ptr<FileCopyProgress_t> progress) {
  // Declared before the guard, so it is destroyed after the unlock: the old reporter is never
  // freed while the lock is held.
  std::shared_ptr<FileCopyProgress_t> old;
  std::lock_guard<std::mutex> guard(mLock);
  old.swap(mProgress);
  mProgress = std::move(progress);
}

std::shared_ptr<FileCopyProgress_t> FileCopyProgressHolder_t::get() const {
  std::lock_guard<std::mutex> guard(mLock);
  return mProgress;
}

bool CopyFile(const std::wstring& source, const std::wstring& destination, FileCopyProgressHolder_t& progress,
              const thr::CancelRequested_t& cancel) {
  using namespace project_app_file_copy;
  const std::string from = base::file::platform::SystemPath(source);
  const std::string to = base::file::platform::SystemPath(destination);
  auto reporter = std::make_shared<FileCopyProgress_t>(SizeOfFile(source));
  progress.reset(reporter);
  if (from.empty() || to.empty()) return false;

  Fd_t in;
  // Only a regular file is copied: a named pipe or a device would block the copy or never end.
  in.fd = fnd::OpenRegularFile(from, O_RDONLY);
  if (in.fd < 0) {
    Fail(L"cannot open", from);
    return false;
  }
  struct timespec created {};
  if (!CreationTime(in.fd, created)) {
    Fail(L"cannot read the attributes of", from);
    return false;
  }
  Fd_t out;
  // O_NOFOLLOW makes the open fail when the destination name is a symbolic link, so its target is
  // not overwritten.
  out.fd = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (out.fd < 0) {
    Fail(L"cannot create", to);
    return false;
  }
  ::posix_fadvise(in.fd, 0, 0, POSIX_FADV_SEQUENTIAL);

  std::vector<char> buffer(kChunk);
  bool cancelled = false;
  for (;;) {
    ssize_t got = ::read(in.fd, buffer.data(), buffer.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      Fail(L"cannot read", from);
      return false;
    }
    if (got == 0) break;
    if (cancel()) {
      cancelled = true;
      break;
    }
    if (!WriteAll(out.fd, buffer.data(), static_cast<size_t>(got))) {
      Fail(L"cannot write", to);
      return false;
    }
    reporter->addBytes(static_cast<uint64_t>(got));
  }
  // Asked once more, since a cancel during the last write, or for an empty source, would otherwise
  // go unnoticed.
  if (cancelled || cancel()) {
    ::close(out.fd);
    // Marks the descriptor as closed; a second close by the destructor could hit a number already
    // reused elsewhere.
    out.fd = -1;
    ::unlink(to.c_str());
    return false;
  }
  // The bytes must be on the disk before the caller renames the copy into place.
  if (::fsync(out.fd) != 0 && errno != EINVAL) {
    Fail(L"cannot flush", to);
    return false;
  }
  // Set after all the writing, which would change the modification time again. The access time is
  // left alone.
  const struct timespec times[2] = {{0, UTIME_OMIT}, created};
  if (::futimens(out.fd, times) != 0) {
    Fail(L"cannot set the date of", to);
    return false;
  }
  // Closed by hand because close can still report a failed write, which the destructor would
  // swallow.
  const int closed = ::close(out.fd);
  out.fd = -1;
  if (closed != 0) {
    Fail(L"cannot close", to);
    return false;
  }
  return true;
}

uint64_t SizeOfFile(const std::wstring& path) {
  base::file::platform::ItemInfo_t info;
  // An unreadable file and an empty one both give 0, so callers cannot tell them apart by size.
  if (!base::file::platform::Stat(base::file::platform::SystemPath(path), true, info)) return 0;
  return info.size;
}

void LogCommonKeysOfMovieAtUrl(const std::wstring& moviePath) {
  // The path is captured by value because the task can outlive this call.
  base::thread::RunOnTaskPool([moviePath] {
    const std::string path = base::file::platform::SystemPath(moviePath);
    fnd::RegularFileName_t file(path);
    if (!file.IsRegular()) return;
    try {
      const av::Asset_t asset(file.Name());
      for (const av::MetadataItem_t& item : asset.commonMetadata()) {
        const std::wstring line = base::string::FromUtf8(item.key) + L": " + item.stringValue + L"\n";
        win::DebugServer().PrintStr(line.c_str());
      }
    } catch (const std::exception&) {
      // A file that is no movie has no metadata to show.
    }
  });
}

}  // namespace app
