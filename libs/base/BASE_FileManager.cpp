/*
 * Carries out copies, moves, removals and listings with direct system calls and reports failures
 * through return values and optional error texts. CopyItem and MoveItem check the ends first, then
 * rely on the recursive CopyTree and RemoveAt; a move between file systems is a copy followed by a
 * removal. CopyTree leaves partial results behind on failure, and CopyItem is the one that clears
 * them. Nothing here locks, so other processes may change the tree during a walk, which is why
 * several steps accept entries that have vanished.
 */
#include "BASE_FileManager.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "BASE_Utf.h"

namespace base::file::platform {
namespace {

double Seconds(const struct statx_timestamp& t) {
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Takes the error number by value, so the building of the text cannot disturb it. A null error
// means the caller wants no text.
void SetError(std::string* error, int err, const std::string& path) {
  if (error) *error = Describe(err, path);
}

// Closes a descriptor on every path out of a scope.
class Fd_t {
 public:
  explicit Fd_t(int fd) : mFd(fd) {}
  ~Fd_t() {
    if (mFd >= 0) ::close(mFd);
  }
  Fd_t(const Fd_t&) = delete;
  Fd_t& operator=(const Fd_t&) = delete;
  int Get() const { return mFd; }
  // Gives up ownership: the destructor then leaves the descriptor alone, and the caller has to
  // close it.
  int Release() {
    const int fd = mFd;
    mFd = -1;
    return fd;
  }

 private:
  int mFd;
};

bool CopyFileContents(const std::string& from, const std::string& to, const struct stat& st,
                      std::string* error) {
  Fd_t in(::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (in.Get() < 0) {
    SetError(error, errno, from);
    return false;
  }
  // O_EXCL refuses an existing entry instead of overwriting it. The file stays private to its
  // owner until the contents are complete and the source's mode is set.
  Fd_t out(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (out.Get() < 0) {
    SetError(error, errno, to);
    return false;
  }
  std::vector<char> buffer(1 << 16);
  bool ok = true;
  for (;;) {
    const ssize_t got = ::read(in.Get(), buffer.data(), buffer.size());
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      SetError(error, errno, from);
      ok = false;
      break;
    }
    ssize_t done = 0;
    // A write may take fewer bytes than offered: of 65536 bytes it may accept 40000, and the next
    // round offers the remaining 25536.
    while (done < got) {
      const ssize_t wrote = ::write(out.Get(), buffer.data() + done, static_cast<size_t>(got - done));
      if (wrote < 0) {
        if (errno == EINTR) continue;
        SetError(error, errno, to);
        ok = false;
        break;
      }
      done += wrote;
    }
    if (!ok) break;
  }
  if (ok) {
    ::fchmod(out.Get(), st.st_mode & 07777);
    // The times are set after the last write, because writing would move the modification time to
    // now.
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    ::futimens(out.Get(), times);
    // Some file systems report a failed write only at close, so its result decides whether the
    // copy counts. Release keeps the destructor from closing the descriptor a second time.
    if (::close(out.Release()) != 0) {
      SetError(error, errno, to);
      ok = false;
    }
  }
  if (!ok) ::unlink(to.c_str());
  return ok;
}

// Copies one entry by its kind and calls itself for the children of a folder. lstat keeps links as
// links, so the recursion never descends through one. It stops at the first failure.
bool CopyTree(const std::string& from, const std::string& to, std::string* error) {
  struct stat st {};
  if (::lstat(from.c_str(), &st) != 0) {
    SetError(error, errno, from);
    return false;
  }
  if (S_ISLNK(st.st_mode)) {
    // The size of a link is the length of its target, but some file systems report 0; then 255
    // bytes are assumed. The extra byte is for the terminating zero, which readlink does not
    // write.
    std::vector<char> target(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
    const ssize_t n = ::readlink(from.c_str(), target.data(), target.size() - 1);
    if (n < 0) {
      SetError(error, errno, from);
      return false;
    }
    target[static_cast<size_t>(n)] = '\0';
    if (::symlink(target.data(), to.c_str()) != 0) {
      SetError(error, errno, to);
      return false;
    }
    return true;
  }
  if (S_ISREG(st.st_mode)) return CopyFileContents(from, to, st, error);
  // A pipe is made anew, since opening it for reading would wait for a writer.
  if (S_ISFIFO(st.st_mode)) {
    if (::mkfifo(to.c_str(), st.st_mode & 07777) != 0) {
      SetError(error, errno, to);
      return false;
    }
    return true;
  }
  // Sockets and devices end up here and make the whole copy fail.
  if (!S_ISDIR(st.st_mode)) {
    SetError(error, ENOTSUP, from);
    return false;
  }
  // The owner needs write access while the children are created, even if the source folder is
  // read-only; the source's mode follows at the end.
  if (::mkdir(to.c_str(), 0700) != 0) {
    SetError(error, errno, to);
    return false;
  }
  std::vector<std::string> names;
  bool ok = ListFolder(from, names, error);
  for (size_t i = 0; ok && i < names.size(); ++i) {
    ok = CopyTree(JoinPath(from, names[i]), JoinPath(to, names[i]), error);
  }
  if (ok) {
    ::chmod(to.c_str(), st.st_mode & 07777);
    // Creating children changes the folder's modification time, so it is set only once they are
    // all in place.
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    ::utimensat(AT_FDCWD, to.c_str(), times, AT_SYMLINK_NOFOLLOW);
  }
  return ok;
}

// Removes `name` in the folder open as `dirFd`. Sub-folders are opened relative to their
// parent with O_NOFOLLOW, so a link swapped in during the walk is never entered.
bool RemoveAt(int dirFd, const char* name, const std::string& shown, std::string* error) {
  struct stat st {};
  if (::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
    // Gone already is as good as removed.
    if (errno == ENOENT) return true;
    SetError(error, errno, shown);
    return false;
  }
  if (!S_ISDIR(st.st_mode)) {
    if (::unlinkat(dirFd, name, 0) != 0 && errno != ENOENT) {
      SetError(error, errno, shown);
      return false;
    }
    return true;
  }
  const int fd = ::openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    SetError(error, errno, shown);
    return false;
  }
  // From here the stream owns the descriptor, and closedir closes it; only when fdopendir fails
  // must it be closed by hand.
  DIR* dir = ::fdopendir(fd);
  if (!dir) {
    SetError(error, errno, shown);
    ::close(fd);
    return false;
  }
  // The names are collected first, so that deleting entries does not disturb the reading of the
  // folder. The stream stays open during the recursion because the children are removed relative
  // to it, which costs one descriptor per level.
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(dir)) {
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    names.emplace_back(entry->d_name);
  }
  bool ok = true;
  for (const std::string& child : names) {
    if (!RemoveAt(::dirfd(dir), child.c_str(), JoinPath(shown, child), error)) {
      ok = false;
      break;
    }
  }
  ::closedir(dir);
  if (!ok) return false;
  // Works only on an empty folder: an entry added since the names were read makes the removal
  // fail.
  if (::unlinkat(dirFd, name, AT_REMOVEDIR) != 0 && errno != ENOENT) {
    SetError(error, errno, shown);
    return false;
  }
  return true;
}

}  // namespace

std::string SystemPath(const std::wstring& path) {
  // As a C string the path would end at the NUL and name another file: "a", NUL, "b" would become
  // "a".
  if (path.find(L'\0') != std::wstring::npos) return std::string();
  return base::string::ToUtf8(path);
}

bool Stat(const std::string& path, bool followLinks, ItemInfo_t& info) {
  // Cleared first, so a failed call leaves no values of an earlier entry.
  info = ItemInfo_t();
  if (path.empty()) {
    errno = ENOENT;
    return false;
  }
  struct statx stx {};
  const int flags = followLinks ? 0 : AT_SYMLINK_NOFOLLOW;
  if (::statx(AT_FDCWD, path.c_str(), flags, STATX_BASIC_STATS | STATX_BTIME, &stx) != 0) return false;
  info.exists = true;
  info.isDirectory = S_ISDIR(stx.stx_mode);
  info.isLink = S_ISLNK(stx.stx_mode);
  info.isRegular = S_ISREG(stx.stx_mode);
  info.size = stx.stx_size;
  info.mode = stx.stx_mode;
  info.modification = Seconds(stx.stx_mtime);
  // Not every file system records when a file was made; then the modification time
  // stands in, never the current time. A copy cannot be given the birth time of its
  // source, only its modification time, so the earlier of the two is the creation date:
  // a copied movie keeps the date (and the fingerprint) it had before.
  info.creation = info.modification;
  // The mask tells whether the birth time was really delivered; an unset field would otherwise win
  // as the smaller value. A copy born at 200 with modification time 100 gets 100.
  if (stx.stx_mask & STATX_BTIME) info.creation = std::min(info.creation, Seconds(stx.stx_btime));
  info.device = (static_cast<uint64_t>(stx.stx_dev_major) << 32) | stx.stx_dev_minor;
  info.inode = stx.stx_ino;
  return true;
}

bool FolderTrail_t::Enter(const std::string& path) {
  ItemInfo_t info;
  // A folder that cannot be read is entered without an identity: listing it finds nothing.
  std::pair<uint64_t, uint64_t> id{0, 0};
  if (Stat(path, true, info)) id = {info.device, info.inode};
  // The pair 0, 0 stands for an unknown identity and is not compared, so two unreadable folders do
  // not count as the same one.
  if (id != std::pair<uint64_t, uint64_t>{0, 0}) {
    for (const auto& entered : mFolders) {
      if (entered == id) return false;
    }
  }
  // Unknown folders are pushed as well, so that each successful Enter pairs with one Leave.
  mFolders.push_back(id);
  return true;
}

void FolderTrail_t::Leave() {
  if (!mFolders.empty()) mFolders.pop_back();
}

std::string Describe(int error, const std::string& path) {
  return path + ": " + std::strerror(error);
}

bool CopyItem(const std::string& from, const std::string& to, std::string* error) {
  if (from.empty() || to.empty()) {
    SetError(error, ENOENT, from.empty() ? from : to);
    return false;
  }
  struct stat st {};
  // lstat also finds a link whose target is missing. The check protects existing entries from the
  // cleanup below, which removes whatever is at the destination.
  if (::lstat(to.c_str(), &st) == 0) {
    SetError(error, EEXIST, to);
    return false;
  }
  if (CopyTree(from, to, error)) return true;
  // The cleanup passes no error text, so the reason for the failed copy is kept.
  RemoveItem(to, nullptr);
  return false;
}

bool MoveItem(const std::string& from, const std::string& to, std::string* error, bool forceCopy) {
  if (from.empty() || to.empty()) {
    SetError(error, ENOENT, from.empty() ? from : to);
    return false;
  }
  struct stat st {};
  if (::lstat(from.c_str(), &st) != 0) {
    SetError(error, errno, from);
    return false;
  }
  if (!forceCopy) {
    // Never replace what is already at the destination.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    int err = errno;
    if (err == EINVAL || err == ENOSYS) {
      // A file system without the no-replace form.
      if (::lstat(to.c_str(), &st) == 0) {
        SetError(error, EEXIST, to);
        return false;
      }
      if (::rename(from.c_str(), to.c_str()) == 0) return true;
      err = errno;
    }
    // Only a move across file systems falls through to the copy; other failures are final.
    if (err != EXDEV) {
      SetError(error, err, err == EEXIST ? to : from);
      return false;
    }
  }
  // Another file system: copy, then remove the source.
  if (!CopyItem(from, to, error)) return false;
  // When this removal fails the result is false although the finished copy stays at the
  // destination.
  return RemoveItem(from, error);
}

bool RemoveItem(const std::string& path, std::string* error) {
  if (path.empty()) {
    SetError(error, ENOENT, path);
    return false;
  }
  // With AT_FDCWD a relative path starts at the working directory; an absolute path ignores it.
  return RemoveAt(AT_FDCWD, path.c_str(), path, error);
}

bool CreateFolder(const std::string& path, bool withParents, mode_t mode, int* errorCode,
                  std::string* error) {
  if (errorCode) *errorCode = 0;
  auto fail = [&](int err, const std::string& where) {
    if (errorCode) *errorCode = err;
    SetError(error, err, where);
    return false;
  };
  if (path.empty()) return fail(ENOENT, path);
  std::string target = path;
  while (target.size() > 1 && target.back() == '/') target.pop_back();
  std::vector<std::string> steps;
  if (withParents) {
    // The search starts at 1 to pass over a leading "/". "/a/b/c" gives the steps "/a" and "/a/b",
    // and the full path is added below.
    for (size_t pos = target.find('/', 1); pos != std::string::npos; pos = target.find('/', pos + 1)) {
      steps.push_back(target.substr(0, pos));
    }
  }
  steps.push_back(target);
  for (const std::string& step : steps) {
    // A doubled slash yields a step ending in "/", such as "a/" from "a//b"; its folder was
    // already handled as "a".
    if (step.empty() || step.back() == '/') continue;
    if (::mkdir(step.c_str(), mode) == 0) continue;
    // Saved before stat can overwrite it.
    const int err = errno;
    struct stat st {};
    // An existing folder, or a link to one, is accepted, also when another process made it just
    // now. A file in the way is a failure.
    if (err == EEXIST && ::stat(step.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
    return fail(err, step);
  }
  return true;
}

bool ListFolder(const std::string& path, std::vector<std::string>& names, std::string* error) {
  names.clear();
  DIR* dir = path.empty() ? nullptr : ::opendir(path.c_str());
  if (!dir) {
    SetError(error, path.empty() ? ENOENT : errno, path);
    return false;
  }
  while (const dirent* entry = ::readdir(dir)) {
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    names.emplace_back(entry->d_name);
  }
  ::closedir(dir);
  return true;
}

// Slashes are trimmed on both sides of the joint: "/a//" and "/b" give "/a/b", "/" and "b" give
// "/b". With an empty folder the name comes back unchanged.
std::string JoinPath(const std::string& folder, const std::string& name) {
  std::string joined = folder;
  while (joined.size() > 1 && joined.back() == '/') joined.pop_back();
  if (joined.empty()) return name;
  if (joined != "/") joined += '/';
  size_t start = 0;
  while (start < name.size() && name[start] == '/') ++start;
  return joined + name.substr(start);
}

std::string CurrentDateText() {
  const std::time_t now = std::time(nullptr);
  std::tm fields {};
  ::gmtime_r(&now, &fields);
  char text[64];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S +0000", &fields);
  return text;
}

}  // namespace base::file::platform
