#include "ZIP_UnzipFile.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "FIL_File.h"
#include "WIN_FileOps.h"
#include "ZIP_Exception.h"
#include "ZIP_LibProxy.h"
#include "ZIP_ProgressMonitor.h"
#include "ZIP_Utilities.h"

namespace zip {

namespace zip_unzipfile {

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

// Counts what one pass over the archive produces and stops it at the first bound. Two
// entries whose data overlap (several directory records pointing at one local entry,
// the usual way to make a tiny archive expand enormously) are refused outright.
class Bounds_t {
 public:
  Bounds_t(UnzipLimits_t const& limits, std::wstring const& archivePath)
      : mLimits(limits), mArchivePath(archivePath) {}

  void CountEntry() {
    if (++mEntries > mLimits.maxEntries) BASE_THROW(UnzipLimitExceededException_t, mArchivePath);
  }

  // Before the data of an entry is read: where it lies in the archive file.
  void StartData(unsigned long long offset, unsigned long long compressedSize) {
    const unsigned long long end = offset + std::max<unsigned long long>(compressedSize, 1);
    auto next = mRanges.lower_bound(offset);
    if (next != mRanges.end() && next->first < end) BASE_THROW(InvalidZipFileException_t, mArchivePath);
    if (next != mRanges.begin() && std::prev(next)->second > offset)
      BASE_THROW(InvalidZipFileException_t, mArchivePath);
    mRanges.emplace(offset, end);
    mCompressed = compressedSize;
    mEntryBytes = 0;
  }

  // After n more decompressed bytes of the current entry.
  void Add(unsigned long long n) {
    mEntryBytes += n;
    mTotal += n;
    if (mTotal > mLimits.maxTotalBytes) BASE_THROW(UnzipLimitExceededException_t, mArchivePath);
    if (mEntryBytes > mLimits.ratioGraceBytes &&
        mEntryBytes / std::max<unsigned long long>(mCompressed, 1) > mLimits.maxRatio)
      BASE_THROW(UnzipLimitExceededException_t, mArchivePath);
  }

  unsigned long long Entries() const { return mEntries; }
  unsigned long long Total() const { return mTotal; }

 private:
  UnzipLimits_t const& mLimits;
  std::wstring const& mArchivePath;
  std::map<unsigned long long, unsigned long long> mRanges;  // data start -> data end
  unsigned long long mEntries = 0;
  unsigned long long mTotal = 0;
  unsigned long long mCompressed = 0;
  unsigned long long mEntryBytes = 0;
};

}  // namespace zip_unzipfile

// The working state of one Unzip() run.
class UnzipFileImpl_t {
 public:
  UnzipFileImpl_t(UnzipFile_t const& owner, std::wstring const& outputFolder)
      : mArchivePath(owner.mArchivePath),
        mPassword(owner.mPassword),
        mOutputFolder(outputFolder),
        mMonitor(owner.mMonitor),
        mLimits(owner.mLimits),
        mBuffer(zip_unzipfile::cUnzipBufferSize) {}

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
    zip_unzipfile::WalkEntries(handle.get(), [&] {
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
  // claim, and damaged data or a wrong password is found before anything is written. The
  // reading stops at the first bound, or as soon as the bytes so far pass the free space.
  void CheckZipFileAndGatherInfo() {
    zip_unzipfile::Bounds_t bounds(mLimits, mArchivePath);
    // Equal is enough: there is no margin.
    const uint64_t freeSpace = detail::FreeSpaceAt(mOutputFolder);
    {
      UnzHandleGuard_t handle(ZipLibProxy::PunzOpen(mArchivePath));
      zip_unzipfile::WalkEntries(handle.get(), [&] {
        bounds.CountEntry();
        GetCurrentFileSize(handle.get(), bounds, freeSpace);
        return true;
      });
    }
    mMonitor.CheckingComplete(static_cast<unsigned int>(bounds.Entries()), bounds.Total());
  }

  void GetCurrentFileSize(ZipLibProxy::UnzHandle_t handle, zip_unzipfile::Bounds_t& bounds,
                          uint64_t freeSpace) {
    ZipLibProxy::FileInfo_t info;
    std::wstring name;
    ZipLibProxy::PunzGetCurrentFileInfo(handle, info, name);
    ZipLibProxy::PunzOpenCurrentFilePassword(handle, mPassword);
    bounds.StartData(ZipLibProxy::PunzGetCurrentFileZStreamPos64(handle), info.compressedSize);
    for (;;) {
      const int n = ZipLibProxy::PunzReadCurrentFile(handle, mBuffer.data(), zip_unzipfile::cUnzipBufferSize);
      if (n == 0) break;
      bounds.Add(static_cast<unsigned long long>(n));
      if (bounds.Total() > freeSpace) BASE_THROW(NotEnoughSpaceException_t, mOutputFolder);
    }
    if (ZipLibProxy::PunzCloseCurrentFile(handle) == zip_unzipfile::cCrcError)
      BASE_THROW(InvalidZipFileFormatException_t);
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
    // The bounds hold while writing too, whatever happened to the archive since the check.
    zip_unzipfile::Bounds_t bounds(mLimits, mArchivePath);
    UnzHandleGuard_t handle(ZipLibProxy::PunzOpen(mArchivePath));
    zip_unzipfile::WalkEntries(handle.get(), [&] {
      if (mMonitor.CancellationPending()) {
        cancelled = true;
        return false;
      }
      bounds.CountEntry();
      ExtractCurrentFile(handle.get(), bounds);
      return true;
    });
    return !cancelled;
  }

  void ExtractCurrentFile(ZipLibProxy::UnzHandle_t handle, zip_unzipfile::Bounds_t& bounds) {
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
    if (!win::DirectoryExists(path)) CopyCurrentFile(handle, info, path, bounds);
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

  void CopyCurrentFile(ZipLibProxy::UnzHandle_t handle, ZipLibProxy::FileInfo_t const& info,
                       std::wstring const& path, zip_unzipfile::Bounds_t& bounds) {
    ZipLibProxy::PunzOpenCurrentFilePassword(handle, mPassword);
    bounds.StartData(ZipLibProxy::PunzGetCurrentFileZStreamPos64(handle), info.compressedSize);
    fil::File_t file(path, fil::FileIntf_t::eOpenForWrite);
    for (;;) {
      const int n = ZipLibProxy::PunzReadCurrentFile(handle, mBuffer.data(), zip_unzipfile::cUnzipBufferSize);
      if (n == 0) break;
      bounds.Add(static_cast<unsigned long long>(n));
      file.Write(mBuffer.data(), static_cast<unsigned long>(n));
      mMonitor.FileBytesWritten(static_cast<unsigned long>(n));
    }
    file.Close();
    if (ZipLibProxy::PunzCloseCurrentFile(handle) == zip_unzipfile::cCrcError)
      BASE_THROW(InvalidZipFileFormatException_t);
  }

  // Gives every extracted item the date its entry records. Only the modification time
  // can be set here (Linux keeps no settable creation date). A time that cannot be set
  // is skipped; a failure of the zip library ends this pass quietly.
  void SetTimeStamps() {
    try {
      UnzHandleGuard_t handle(ZipLibProxy::PunzOpen(mArchivePath));
      zip_unzipfile::WalkEntries(handle.get(), [&] {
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
  UnzipLimits_t const& mLimits;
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
  auto unzip = new UnzipFile_t(archivePath);
  unzip->Limits(mLimits);
  return base::memory::chk_unique_ptr<UnzipFileIntf_t>(unzip);
}

}  // namespace zip
