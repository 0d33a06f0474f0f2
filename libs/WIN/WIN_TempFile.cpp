#include "WIN_TempFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "BASE_FileManager.h"
#include "BASE_Utf.h"
#include "WIN_FileOps.h"
#include "WIN_Folders.h"
#include "WIN_Guid.h"
#include "WIN_Lock.h"

namespace win {
namespace {

CriticalSection_t& sSmartTempFileCriticalSection() {
  static CriticalSection_t section;
  return section;
}

std::wstring CreateTempFile(const std::wstring& prefix, const std::wstring& suffix) {
  SmartCriticalSection_t guard(&sSmartTempFileCriticalSection());
  std::wstring folder = TempPath();
  if (!folder.empty() && folder.back() == L'/') folder.pop_back();
  std::wstring path = folder + L"/" + prefix + std::to_wstring(::getpid()) + suffix;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string system = base::file::platform::SystemPath(path);
    const int fd = ::open(system.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
      ::close(fd);
      return path;
    }
    if (errno != EEXIST) break;
    path += base::string::FromUtf8(CreateGUID());
  }
  BASE_THROW(FileError_t, base::string::FromUtf8(std::strerror(errno)), path);
}

}  // namespace

SmartTempFile_t::SmartTempFile_t(const std::wstring& prefix, unsigned int)
    : mPath(CreateTempFile(prefix, std::wstring())) {}

SmartTempFile_t::SmartTempFile_t(const std::wstring& prefix, const std::wstring& suffix, unsigned int)
    : mPath(CreateTempFile(prefix, suffix)) {}

SmartTempFile_t::~SmartTempFile_t() { ::unlink(base::file::platform::SystemPath(mPath).c_str()); }

const std::wstring& SmartTempFile_t::RootPath() {
  static const std::wstring root = AppTempPath();
  return root;
}

SmartTempFileList_t::~SmartTempFileList_t() { clear(); }

std::wstring SmartTempFileList_t::CreateFile(const std::wstring& prefix, unsigned int flags) {
  mFiles.emplace_back(new SmartTempFile_t(prefix, flags));
  return mFiles.back()->Path();
}

std::vector<std::wstring> SmartTempFileList_t::Names() const {
  std::vector<std::wstring> names;
  for (const auto& file : mFiles) names.push_back(file->Path());
  return names;
}

void SmartTempFileList_t::clear() {
  while (!mFiles.empty()) mFiles.pop_back();
}

}  // namespace win
