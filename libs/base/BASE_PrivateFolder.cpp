/*
 * Makes the folder first and then inspects what stands at the path, so new and existing folders
 * pass the same tests. UserTempFolder applies this to the per-user name and falls back on mkdtemp.
 * The folder it finds is kept in a static guarded by a mutex.
 */
#include "BASE_PrivateFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>

namespace base::file::platform {

bool MakePrivateFolder(const std::string& path) {
  if (path.empty()) return false;
  ::mkdir(path.c_str(), 0700);
  struct stat info {};
  // The result of mkdir is not needed, since the folder may already exist; lstat examines a link
  // itself, which then fails S_ISDIR.
  if (::lstat(path.c_str(), &info) != 0) return false;
  if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) return false;
  if ((info.st_mode & 077) != 0 && ::chmod(path.c_str(), info.st_mode & 0700) != 0) return false;
  return true;
}

std::string UserTempFolderName() {
  std::string base = "/tmp";
  if (const char* env = std::getenv("TMPDIR"); env && env[0] == '/') base = env;
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  if (base == "/") base.clear();
  return base + "/talvex-" + std::to_string(::getuid());
}

std::string UserTempFolder(int* errorCode) {
  // Found once: a fresh folder made in place of a taken name must be the same for every
  // caller of the process.
  static std::mutex lock;
  static std::string found;
  std::lock_guard<std::mutex> guard(lock);
  // After a failure `found` stays empty, so the next call tries again.
  if (!found.empty()) return found;
  const std::string folder = UserTempFolderName();
  if (MakePrivateFolder(folder)) {
    found = folder;
  } else {
    std::string unique = folder + "-XXXXXX";
    if (::mkdtemp(unique.data()) != nullptr) {
      found = unique;
    } else if (errorCode) {
      *errorCode = errno;
    }
  }
  return found;
}

}  // namespace base::file::platform
