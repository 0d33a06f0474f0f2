// Whether a volume's folder may be written: not on a file system mounted read-only, and
// the process passes the write-access test. Paths are UTF-8.
#pragma once

#include <string>

namespace dev {

// False for a missing path, a read-only mount (statvfs ST_RDONLY) or a folder the
// process may not write (access W_OK).
bool IsWritablePath(const std::string& path);

}  // namespace dev
