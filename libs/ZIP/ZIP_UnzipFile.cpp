#include "ZIP_UnzipFile.h"

#include <functional>
#include <string>
#include <vector>

#include "FIL_File.h"
#include "WIN_FileOps.h"
#include "ZIP_Exception.h"
#include "ZIP_LibProxy.h"
#include "ZIP_ProgressMonitor.h"
#include "ZIP_Utilities.h"

namespace zip {

namespace {

constexpr unsigned int cUnzipBufferSize = 8 * 1024;
// The library's answer when an entry's data does not match its recorded checksum.
constexpr int cCrcError = -105;

// Calls visit for the archive's entries in order until it answers false. The classic
// format counts entries in 16 bits: below 65535 that many are walked (or up to the end
// of the list); at 65535 the walk goes on to the end of the list, and a format error
// when stepping past the 65536th entry ends it quietly.
void WalkEntries(ZipLibProxy::UnzHandle_t handle, std::function<bool()> const& visit) {
  const unsigned long long count = ZipLibProxy::PunzGetGlobalInfo(handle);
  if (count == 0) return;
  const bool untilEnd = count >= 65535;
  for (unsigned long long i = 0;; ++i) {
    if (!visit()) return;
    if (!untilEnd && i + 1 >= count) return;
    int r;
    try {
      r = ZipLibProxy::PunzGoToNextFile(handle);
    } catch (InvalidZipFileFormatException_t const&) {
      if (untilEnd && i + 1 >= 65536) return;
      throw;
    }
    if (r == ZipLibProxy::cEndOfListOfFile) return;
  }
}

}  // namespace

// The working state of one Unzip() run.
class UnzipFileImpl_t {
 public:
  UnzipFileImpl_t(UnzipFile_t const& owner, std::wstring const& outputFolder)
      : mArchivePath(owner.mArchivePath),
        mPassword(owner.mPassword),
        mOutputFolder(outputFolder),
        mMonitor(owner.mMonitor),
        mBuffer(cUnzipBufferSize) {}

  void Run() {
    CheckForProblems();
    mDecodeNames = ArchiveAsksForDecoding();
    mMonitor.Processing();
    try {
      if (!ExtractAllFiles()) return;  // cancelled
      SetTimeStamps();
      mMonitor.ProcessingComplete();
    } catch (...) {
      mMonitor.ProcessingFailed();
      throw;
    }
  }

  // Counts the entries and sums the sizes their headers record, reading no data.
  static void GetSizeInfo(std::wstring const& archivePath, unsigned int& fileCount,
                          unsigned long long& totalBytes) {
    fileCount = 0;
    totalBytes = 0;
    UnzHandleGuard_t handle(ZipLibProxy::PunzOpen(archivePath));
    WalkEntries(handle.get(), [&] {
      ZipLibProxy::FileInfo_t info;
      std::wstring name;
      ZipLibProxy::PunzGetCurrentFileInfo(handle.get(), info, name);
      ++fileCount;
      totalBytes += info.uncompressedSize;
      return true;
    });
  }

 private:
  void CheckForProblems() {
    mMonitor.Checking();
    if (!win::FileExists(mArchivePath)) BASE_THROW(InvalidZipFileException_t, mArchivePath);
    if (!win::DirectoryExists(mOutputFolder))
      BASE_THROW(InvalidOutputDirectoryException_t, mOutputFolder);
    CheckZipFileAndGatherInfo();
  }

  // Reads every entry whole, so the count of bytes is the true one whatever the headers
  // claim, and damaged data or a wrong password is found before anything is written.
  void CheckZipFileAndGatherInfo() {
    unsigned int count = 0;
    unsigned long long total = 0;
    {
      UnzHandleGuard_t handle(ZipLibProxy::PunzOpen(mArchivePath));
      WalkEntries(handle.get(), [&] {
        ++count;
        total += GetCurrentFileSize(handle.get());
        return true;
      });
    }
    // Equal is enough: there is no margin.
    if (detail::FreeSpaceAt(mOutputFolder) < total)
      BASE_THROW(NotEnoughSpaceException_t, mOutputFolder);
    mMonitor.CheckingComplete(count, total);
  }

  unsigned long long GetCurrentFileSize(ZipLibProxy::UnzHandle_t handle) {
    ZipLibProxy::PunzOpenCurrentFilePassword(handle, mPassword);
    unsigned long long size = 0;
    for (;;) {
      const int n = ZipLibProxy::PunzReadCurrentFile(handle, mBuffer.data(), cUnzipBufferSize);
      if (n == 0) break;
      size += static_cast<unsigned long long>(n);
    }
    if (ZipLibProxy::PunzCloseCurrentFile(handle) == cCrcError)
      BASE_THROW(InvalidZipFileFormatException_t);
    return size;
  }

  bool ArchiveAsksForDecoding() {
    UnzHandleGuard_t handle(ZipLibProxy::PunzOpen(mArchivePath));
    char comment[257] = {};
    const int n = ZipLibProxy::PunzGetGlobalComment(handle.get(), comment, 256);
    return std::string(comment, static_cast<size_t>(n)).find(cGlobalCommentDecodeUrls) !=
           std::string::npos;
  }

  // False when cancelled.
  bool ExtractAllFiles() {
    bool cancelled = false;
    UnzHandleGuard_t handle(ZipLibProxy::PunzOpen(mArchivePath));
    WalkEntries(handle.get(), [&] {
      if (mMonitor.CancellationPending()) {
        cancelled = true;
        return false;
      }
      ExtractCurrentFile(handle.get());
      return true;
    });
    return !cancelled;
  }

  void ExtractCurrentFile(ZipLibProxy::UnzHandle_t handle) {
    ZipLibProxy::FileInfo_t info;
    std::wstring name;
    ZipLibProxy::PunzGetCurrentFileInfo(handle, info, name);
    mMonitor.FileStarting(name, info.uncompressedSize);

    std::wstring path;
    // An entry that climbs out of the output folder, or would be written through a link
    // that leads out of it, fails the whole run before it is written.
    if (!detail::EntryOutputPath(mOutputFolder, name, mDecodeNames, path) ||
        !detail::StaysInsideFolder(mOutputFolder, path))
      BASE_THROW(InvalidZipFileException_t, mArchivePath);

    EnsureOutputDirectoryStructureIsPresent(path);
    // Entries are always written as plain files: an entry recorded as a link gets its
    // target text as contents, and no link is ever made.
    if (!win::DirectoryExists(path)) CopyCurrentFile(handle, path);
    mMonitor.FileComplete();
  }

  void EnsureOutputDirectoryStructureIsPresent(std::wstring const& path) {
    const size_t slash = path.rfind(L'/');
    if (slash == std::wstring::npos) return;
    const std::wstring folder = path.substr(0, slash);
    if (folder.empty()) return;
    try {
      win::CreateDirectoryEx(folder);
    } catch (base::except::Exception_t const&) {
      BASE_THROW(CreateDirectoryException_t, folder);
    }
    if (!win::DirectoryExists(folder)) BASE_THROW(CreateDirectoryException_t, folder);
  }

  void CopyCurrentFile(ZipLibProxy::UnzHandle_t handle, std::wstring const& path) {
    ZipLibProxy::PunzOpenCurrentFilePassword(handle, mPassword);
    fil::File_t file(path, fil::FileIntf_t::eOpenForWrite);
    for (;;) {
      const int n = ZipLibProxy::PunzReadCurrentFile(handle, mBuffer.data(), cUnzipBufferSize);
      if (n == 0) break;
      file.Write(mBuffer.data(), static_cast<unsigned long>(n));
      mMonitor.FileBytesWritten(static_cast<unsigned long>(n));
    }
    file.Close();
    if (ZipLibProxy::PunzCloseCurrentFile(handle) == cCrcError)
      BASE_THROW(InvalidZipFileFormatException_t);
  }

  // Gives every extracted item the date its entry records. Only the modification time
  // can be set here (Linux keeps no settable creation date). A time that cannot be set
  // is skipped; a failure of the zip library ends this pass quietly.
  void SetTimeStamps() {
    try {
      UnzHandleGuard_t handle(ZipLibProxy::PunzOpen(mArchivePath));
      WalkEntries(handle.get(), [&] {
        if (mMonitor.CancellationPending()) return false;
        ZipLibProxy::FileInfo_t info;
        std::wstring name;
        ZipLibProxy::PunzGetCurrentFileInfo(handle.get(), info, name);
        std::wstring path;
        if (detail::EntryOutputPath(mOutputFolder, name, mDecodeNames, path) &&
            detail::StaysInsideFolder(mOutputFolder, path))
          ChangeOutputFileDate(path, info.dosDate);
        return true;
      });
    } catch (glo::Exception_t const&) {
    }
  }

  std::wstring const& mArchivePath;
  std::wstring const& mPassword;
  std::wstring mOutputFolder;
  ProgressMonitorManager_t mMonitor;
  std::vector<unsigned char> mBuffer;
  bool mDecodeNames = false;
};

UnzipFileIntf_t::~UnzipFileIntf_t() = default;

UnzipFile_t::UnzipFile_t(std::wstring const& archivePath) : mArchivePath(archivePath) {}

void UnzipFile_t::Password(std::wstring const& password) { mPassword = password; }

void UnzipFile_t::ProgressMonitor(ProgressMonitorIntf_t& monitor) { mMonitor = &monitor; }

void UnzipFile_t::Unzip(std::wstring const& outputFolder) { UnzipFileImpl_t(*this, outputFolder).Run(); }

void UnzipFile_t::GetSizeInfo(unsigned int& fileCount, unsigned long long& totalBytes) {
  UnzipFileImpl_t::GetSizeInfo(mArchivePath, fileCount, totalBytes);
}

FactoryIntf_t::~FactoryIntf_t() = default;

base::memory::chk_unique_ptr<UnzipFileIntf_t> Factory_t::CreateUnzipFile(
    std::wstring const& archivePath) const {
  return base::memory::chk_unique_ptr<UnzipFileIntf_t>(new UnzipFile_t(archivePath));
}

}  // namespace zip
