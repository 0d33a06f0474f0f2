#include "ZIP_ZipFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <vector>

#include "BASE_Path.h"
#include "BASE_Utf.h"
#include "FIL_File.h"
#include "NET_UriParam.h"
#include "WIN_FileOps.h"
#include "ZIP_Exception.h"
#include "ZIP_LibProxy.h"
#include "ZIP_ProgressMonitor.h"

namespace zip {

namespace {

constexpr unsigned long cZipBufferSize = 16 * 1024;

std::string SystemPath(std::wstring const& path) {
  std::string narrow;
  fil::detail::ToSystemPath(path, narrow);
  return narrow;
}

// The permission bits a newly created file gets from the process's file mode mask.
mode_t NewFileMode() {
  mode_t mask = 022;
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("Umask:", 0) == 0) {
      mask = static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
      break;
    }
  }
  return 0666 & ~mask;
}

// The archive is written to a new file beside its final place and renamed over it when
// it is complete, so a failed run leaves any earlier archive as it was.
class PendingArchive_t {
 public:
  explicit PendingArchive_t(std::wstring const& archivePath) : mArchivePath(archivePath) {
    std::wstring folder;
    std::wstring name;
    base::file::detail::SplitLastComponent(archivePath, folder, name);
    std::wstring pattern = (folder.empty() ? std::wstring() : RemoveTrailingSlash(folder) + L"/") +
                           L"." + name + L".XXXXXX";
    std::string narrow = SystemPath(pattern);
    std::vector<char> buffer(narrow.begin(), narrow.end());
    buffer.push_back('\0');
    const int fd = ::mkstemp(buffer.data());
    if (fd < 0) BASE_THROW(InvalidZipFileException_t, archivePath);
    ::fchmod(fd, NewFileMode());
    ::close(fd);
    mTempSystemPath = buffer.data();
    mTempPath = base::string::FromUtf8(mTempSystemPath);
  }
  ~PendingArchive_t() {
    if (!mTempSystemPath.empty()) ::unlink(mTempSystemPath.c_str());
  }
  PendingArchive_t(PendingArchive_t const&) = delete;
  PendingArchive_t& operator=(PendingArchive_t const&) = delete;

  std::wstring const& Path() const { return mTempPath; }

  void Commit() {
    if (::rename(mTempSystemPath.c_str(), SystemPath(mArchivePath).c_str()) != 0)
      BASE_THROW(InvalidZipFileException_t, mArchivePath);
    mTempSystemPath.clear();
  }

 private:
  std::wstring mArchivePath;
  std::wstring mTempPath;
  std::string mTempSystemPath;
};

}  // namespace

// The working state of one Zip() run.
class ZipFileImpl_t {
 public:
  explicit ZipFileImpl_t(ZipFile_t& owner)
      : mOwner(owner), mFiles(owner.mFiles), mMonitor(owner.mProgressMonitor), mBuffer(cZipBufferSize) {}

  void Run() {
    CheckForProblems();
    ZipAllFiles();
  }

 private:
  void CheckForProblems() {
    mMonitor.Checking();
    if (!mOwner.mPassword.empty() && !ZipLibProxy::PasswordsSupported())
      BASE_THROW(InvalidZipFileFormatException_t);
    CheckAllFilesAndGatherInfo();
    std::wstring const& archive = mOwner.mArchivePath;
    if (win::FileExists(archive)) {
      if (!mOwner.mOverwriteExisting) BASE_THROW(FileAlreadyExistsException_t, archive);
    } else {
      std::wstring folder;
      std::wstring name;
      base::file::detail::SplitLastComponent(archive, folder, name);
      if (win::DirectoryExists(archive) || (!folder.empty() && !win::DirectoryExists(folder)))
        BASE_THROW(InvalidZipFileException_t, archive);
    }
    mMonitor.CheckingComplete(mFileCount, mTotalBytes);
  }

  void CheckAllFilesAndGatherInfo() {
    for (auto it = mFiles.begin(); it != mFiles.end();) {
      if (mMonitor.CancellationPending()) break;
      if (win::FileExists(it->first)) {
        mTotalBytes += win::FileSize(it->first);
        ++mFileCount;
        ++it;
      } else if (mOwner.mIgnoreMissingFiles) {
        it = mFiles.erase(it);
      } else {
        BASE_THROW(InvalidFileException_t, it->first);
      }
    }
  }

  void ZipAllFiles() {
    mMonitor.Processing();
    PendingArchive_t pending(mOwner.mArchivePath);
    try {
      ZipHandleGuard_t handle(ZipLibProxy::PzipOpen(pending.Path(), 0));
      bool cancelled = false;
      for (auto const& pair : mFiles) {
        if (mMonitor.CancellationPending()) {
          cancelled = true;
          break;
        }
        AddFileToZip(handle.get(), pair.first, pair.second);
      }
      // The central directory is written by the close: a failure there loses the archive.
      if (handle.Close() != 0) BASE_THROW(InvalidZipFileFormatException_t);
      pending.Commit();
      if (!cancelled) mMonitor.ProcessingComplete();
    } catch (...) {
      mMonitor.ProcessingFailed();
      throw;
    }
  }

  void AddFileToZip(ZipLibProxy::ZipHandle_t handle, std::wstring const& source,
                    std::wstring const& archiveFolder) {
    if (!win::FileExists(source)) BASE_THROW(Exception_t, source);
    const unsigned long long size = win::FileSize(source);
    mMonitor.FileStarting(source, size);

    std::tm localTime{};
    unsigned long dosDate = 0;
    GetFileTime(source, localTime, dosDate);

    unsigned long crc = 0;
    if (!mOwner.mPassword.empty()) crc = FileCrc(source);

    const std::wstring encoded = net::UriEncodeParam(base::file::Path_t(source).BaseExtension());
    const std::wstring name =
        archiveFolder.empty() ? encoded : RemoveTrailingSlash(archiveFolder) + L"/" + encoded;

    const int level = mOwner.mCompressionLevel;
    ZipLibProxy::PzipOpenNewFileInZip3(handle, name, dosDate, level != 0 ? 8 : 0, level, 0, -15, 8, 0,
                                       mOwner.mPassword, crc);
    WriteFileDataToZipFile(handle, source);
    ZipLibProxy::PzipCloseFileInZip(handle);
    mMonitor.FileComplete();
  }

  void WriteFileDataToZipFile(ZipLibProxy::ZipHandle_t handle, std::wstring const& source) {
    fil::File_t file(source, fil::FileIntf_t::eOpenForRead);
    for (;;) {
      const unsigned long n = file.Read(mBuffer.data(), mBuffer.size());
      if (n == 0) break;
      ZipLibProxy::PzipWriteInFileInZip(handle, mBuffer.data(), static_cast<unsigned int>(n));
      mMonitor.FileBytesWritten(n);
    }
  }

  unsigned long FileCrc(std::wstring const& source) {
    fil::File_t file(source, fil::FileIntf_t::eOpenForRead);
    unsigned long crc = 0;
    for (;;) {
      const unsigned long n = file.Read(mBuffer.data(), mBuffer.size());
      if (n == 0) break;
      crc = ZipLibProxy::Crc32(crc, mBuffer.data(), static_cast<unsigned int>(n));
    }
    return crc;
  }

  ZipFile_t& mOwner;
  FileList_t& mFiles;
  ProgressMonitorManager_t mMonitor;
  std::vector<unsigned char> mBuffer;
  unsigned int mFileCount = 0;
  unsigned long long mTotalBytes = 0;
};

ZipFile_t::ZipFile_t(std::wstring const& archivePath) : mArchivePath(archivePath) {}

void ZipFile_t::AddFile(std::wstring const& sourcePath, std::wstring const& archiveFolder) {
  mFiles.emplace_back(sourcePath, archiveFolder);
}

void ZipFile_t::AddDirectory(std::wstring const& folder, std::wstring const& archiveFolder,
                             std::wstring const& pattern) {
  ProgressMonitorManager_t monitor(mProgressMonitor);
  GetAllFilesInDirectory(monitor, mFiles, folder, archiveFolder, pattern);
}

void ZipFile_t::Zip() { ZipFileImpl_t(*this).Run(); }

}  // namespace zip
