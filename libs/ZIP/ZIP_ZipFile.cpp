/*
 * Writes a zip archive in two passes: the first checks the sources and the destination and adds up
 * file count and bytes, the second compresses each file into a temporary archive and renames it
 * into place. The passes must run in that order, because the check may drop entries from the
 * owner's file list, which the second pass then walks. One buffer serves every read, so the
 * checksum pass over a file must end before its compression starts.
 */
#include "ZIP_ZipFile.h"

#include <vector>

#include "BASE_Path.h"
#include "BASE_Utf.h"
#include "FIL_File.h"
#include "FND_AtomicFile.h"
#include "NET_UriParam.h"
#include "WIN_FileOps.h"
#include "ZIP_Exception.h"
#include "ZIP_LibProxy.h"
#include "ZIP_ProgressMonitor.h"

namespace zip {

namespace zip_zipfile {

constexpr unsigned long cZipBufferSize = 16 * 1024;

// The archive is written to a temporary file beside its final place and renamed over it
// when it is complete, so a failed run leaves any earlier archive as it was.
class PendingArchive_t {
 public:
  explicit PendingArchive_t(std::wstring const& archivePath)
      : mArchivePath(archivePath), mWriter(SystemPath(archivePath), detail::NewFileMode()) {
    // The zip library opens the file by name and writes it itself.
    if (!mWriter.Open()) BASE_THROW(InvalidZipFileException_t, archivePath);
    mWriter.CloseFd();
    mTempPath = base::string::FromUtf8(mWriter.TempPath());
  }

  std::wstring const& Path() const { return mTempPath; }

  // Call this only after the zip library has closed the archive; an earlier rename would put a
  // file without its central directory in place.
  void Commit() {
    if (!mWriter.Commit()) BASE_THROW(InvalidZipFileException_t, mArchivePath);
  }

 private:
  static std::string SystemPath(std::wstring const& path) {
    std::string narrow;
    fil::detail::ToSystemPath(path, narrow);
    return narrow;
  }

  std::wstring mArchivePath;
  fnd::AtomicFileWriter_t mWriter;
  std::wstring mTempPath;
};

}  // namespace zip_zipfile

// The working state of one Zip() run.
class ZipFileImpl_t {
 public:
  explicit ZipFileImpl_t(ZipFile_t& owner)
      : mOwner(owner),
        mFiles(owner.mFiles),
        mMonitor(owner.mProgressMonitor),
        mBuffer(zip_zipfile::cZipBufferSize) {}

  void Run() {
    CheckForProblems();
    ZipAllFiles();
  }

 private:
  void CheckForProblems() {
    mMonitor.Checking();
    // Refused before any source is looked at or a temporary file is made.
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
      // An empty folder part is accepted without a check; a folder that is named must already
      // exist, as none is created here.
      if (win::DirectoryExists(archive) || (!folder.empty() && !win::DirectoryExists(folder)))
        BASE_THROW(InvalidZipFileException_t, archive);
    }
    mMonitor.CheckingComplete(mFileCount, mTotalBytes);
  }

  void CheckAllFilesAndGatherInfo() {
    for (auto it = mFiles.begin(); it != mFiles.end();) {
      // A cancel here only ends the counting: the destination is still checked, and ZipAllFiles()
      // asks again before its first file.
      if (mMonitor.CancellationPending()) break;
      if (win::FileExists(it->first)) {
        mTotalBytes += win::FileSize(it->first);
        ++mFileCount;
        ++it;
      } else if (mOwner.mIgnoreMissingFiles) {
        // erase() returns the entry after the dropped one, so the iterator must not be advanced as
        // well.
        it = mFiles.erase(it);
      } else {
        BASE_THROW(InvalidFileException_t, it->first);
      }
    }
  }

  void ZipAllFiles() {
    mMonitor.Processing();
    try {
      // Declared before the handle, so that when an exception unwinds, the handle is destroyed
      // first and the pending archive after it.
      zip_zipfile::PendingArchive_t pending(mOwner.mArchivePath);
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
      // A cancelled run that meets no error still commits its archive but reports neither
      // completion nor failure.
      if (!cancelled) mMonitor.ProcessingComplete();
    } catch (...) {
      mMonitor.ProcessingFailed();
      throw;
    }
  }

  void AddFileToZip(ZipLibProxy::ZipHandle_t handle, std::wstring const& source,
                    std::wstring const& archiveFolder) {
    // A source that vanishes after the check ends the run even with mIgnoreMissingFiles set, since
    // only the check looks at that option.
    if (!win::FileExists(source)) BASE_THROW(Exception_t, source);
    const unsigned long long size = win::FileSize(source);
    mMonitor.FileStarting(source, size);

    std::tm localTime{};
    unsigned long dosDate = 0;
    GetFileTime(source, localTime, dosDate);

    unsigned long crc = 0;
    // Zip encryption needs the checksum before the data is written, so an encrypted file is read
    // twice; otherwise crc stays 0.
    if (!mOwner.mPassword.empty()) crc = FileCrc(source);

    const std::wstring encoded = net::UriEncodeParam(base::file::Path_t(source).BaseExtension());
    // Folder "maps/" and encoded name "a.gpx" give "maps/a.gpx"; the folder part itself is not
    // encoded.
    const std::wstring name =
        archiveFolder.empty() ? encoded : RemoveTrailingSlash(archiveFolder) + L"/" + encoded;

    const int level = mOwner.mCompressionLevel;
    // Method 8 is deflate and 0 is store, so the default level -1 deflates too. The window bits of
    // -15 ask for raw deflate data without a zlib header, as the zip format requires.
    ZipLibProxy::PzipOpenNewFileInZip3(handle, name, dosDate, level != 0 ? 8 : 0, level, 0, -15, 8, 0,
                                       mOwner.mPassword, crc);
    WriteFileDataToZipFile(handle, source);
    ZipLibProxy::PzipCloseFileInZip(handle);
    mMonitor.FileComplete();
  }

  void WriteFileDataToZipFile(ZipLibProxy::ZipHandle_t handle, std::wstring const& source) {
    fil::File_t file(source, fil::FileIntf_t::eOpenForRead);
    for (;;) {
      // A file of 40000 bytes arrives as 16384, 16384 and 7232 bytes, then 0 ends the loop.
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
      // Each block continues from the previous value, so the result equals one checksum over the
      // whole file.
      crc = ZipLibProxy::Crc32(crc, mBuffer.data(), static_cast<unsigned int>(n));
    }
    return crc;
  }

  ZipFile_t& mOwner;
  // Refers to the owner's list: entries dropped by the check are gone from ZipFile_t::Files() as
  // well.
  FileList_t& mFiles;
  ProgressMonitorManager_t mMonitor;
  std::vector<unsigned char> mBuffer;
  unsigned int mFileCount = 0;
  unsigned long long mTotalBytes = 0;
};

ZipFile_t::ZipFile_t(std::wstring const& archivePath) : mArchivePath(archivePath) {}

// Nothing is checked here: a missing file shows up in Zip(), and a file added twice is listed
// twice.
void ZipFile_t::AddFile(std::wstring const& sourcePath, std::wstring const& archiveFolder) {
  mFiles.emplace_back(sourcePath, archiveFolder);
}

void ZipFile_t::AddDirectory(std::wstring const& folder, std::wstring const& archiveFolder,
                             std::wstring const& pattern) {
  // The monitor is taken at this call, so one set afterwards cannot cancel this walk.
  ProgressMonitorManager_t monitor(mProgressMonitor);
  GetAllFilesInDirectory(monitor, mFiles, folder, archiveFolder, pattern);
}

// Counters start afresh on each call but the file list stays, so a second call to the same path
// needs mOverwriteExisting.
void ZipFile_t::Zip() { ZipFileImpl_t(*this).Run(); }

}  // namespace zip
