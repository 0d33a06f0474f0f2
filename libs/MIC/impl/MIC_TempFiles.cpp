/*
 * Makes and deletes the builders' temporary files, converting the wide path to UTF-8 for the POSIX
 * open.
 */
#include "MIC_TempFiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "BASE_Utf.h"
#include "WIN_FileOps.h"

namespace mic {

void CreateExclusiveFile(std::wstring const& path) {
  std::string const bytes = base::string::ToUtf8(path);
  std::error_code ignored;
  // A failed removal can be ignored: whatever is still at the path makes the O_EXCL open fail, and
  // that is reported.
  std::filesystem::remove(std::filesystem::path(bytes), ignored);
  int const fd = ::open(bytes.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) BASE_THROW(win::FileError_t, L"cannot create the temporary file", path);
  ::close(fd);
}

void RemoveListedFiles(std::vector<std::wstring> const& files) noexcept {
  for (std::wstring const& file : files) {
    try {
      win::RemoveFile(file);
    } catch (...) {
      return;
    }
  }
}

}  // namespace mic
