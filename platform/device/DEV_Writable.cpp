#include "DEV_Writable.h"

#include <sys/statvfs.h>
#include <unistd.h>

namespace dev {

bool IsWritablePath(const std::string& path) {
  struct statvfs vfs {};
  if (path.empty() || ::statvfs(path.c_str(), &vfs) != 0) return false;
  // Root passes the access test on a read-only mount's files, so the mount flag comes first.
  if ((vfs.f_flag & ST_RDONLY) != 0) return false;
  return ::access(path.c_str(), W_OK) == 0;
}

}  // namespace dev
