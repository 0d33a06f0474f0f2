// Extraction of zip archives: zip::UnzipFileIntf_t, made by zip::Factory_t, extracts an
// archive into an existing folder with progress reports, cancellation between entries,
// an optional password and a free-space check before anything is written. Entries never
// land outside the output folder, and an archive that would expand beyond the caller's
// bounds (UnzipLimits_t) is refused while it is being read, not after.
#pragma once

#include <string>

#include "BASE_ChkPtr.h"

namespace zip {

class ProgressMonitorIntf_t;

// Bounds on what one extraction may produce. They are checked while the entries are
// decompressed, in the check before anything is written and again while extracting,
// so a small archive that expands to far more than its size is stopped early.
struct UnzipLimits_t {
  // The decompressed bytes of all entries together.
  unsigned long long maxTotalBytes = 4ull * 1024 * 1024 * 1024;
  // The count of entries (files and folders).
  unsigned long long maxEntries = 100000;
  // Decompressed bytes per compressed byte of one entry, checked once the entry has
  // given more than ratioGraceBytes (small, very regular files compress far better).
  unsigned long long maxRatio = 200;
  unsigned long long ratioGraceBytes = 1024 * 1024;
};

class UnzipFileIntf_t {
 public:
  virtual ~UnzipFileIntf_t();
  virtual void Password(std::wstring const& password) = 0;
  virtual void ProgressMonitor(ProgressMonitorIntf_t& monitor) = 0;
  // Errors: InvalidZipFileException_t (no archive, an entry that would leave the output
  // folder, or two entries that share their data), UnzipLimitExceededException_t (one of
  // the bounds), InvalidOutputDirectoryException_t, NotEnoughSpaceException_t (found as
  // soon as the decompressed bytes pass the free space),
  // CreateDirectoryException_t, InvalidZipFileFormatException_t (the zip library failed,
  // a wrong password or damaged data), and the file layer's errors.
  virtual void Unzip(std::wstring const& outputFolder) = 0;
  // The entry count and the sum of the sizes the entries' headers record.
  virtual void GetSizeInfo(unsigned int& fileCount, unsigned long long& totalBytes) = 0;
};

class UnzipFile_t : public UnzipFileIntf_t {
 public:
  explicit UnzipFile_t(std::wstring const& archivePath);
  UnzipFile_t(UnzipFile_t const&) = delete;
  UnzipFile_t& operator=(UnzipFile_t const&) = delete;

  void Password(std::wstring const& password) override;
  void ProgressMonitor(ProgressMonitorIntf_t& monitor) override;
  void Unzip(std::wstring const& outputFolder) override;
  void GetSizeInfo(unsigned int& fileCount, unsigned long long& totalBytes) override;

  // Replaces the default bounds for the following Unzip() runs.
  void Limits(UnzipLimits_t const& limits) { mLimits = limits; }
  UnzipLimits_t const& Limits() const { return mLimits; }

 private:
  friend class UnzipFileImpl_t;
  std::wstring mArchivePath;
  std::wstring mPassword;
  ProgressMonitorIntf_t* mMonitor = nullptr;
  UnzipLimits_t mLimits;
};

class FactoryIntf_t {
 public:
  virtual ~FactoryIntf_t();
  virtual base::memory::chk_unique_ptr<UnzipFileIntf_t> CreateUnzipFile(
      std::wstring const& archivePath) const = 0;
};

// Makes UnzipFile_t objects with the factory's bounds.
class Factory_t : public FactoryIntf_t {
 public:
  explicit Factory_t(UnzipLimits_t const& limits = UnzipLimits_t()) : mLimits(limits) {}
  base::memory::chk_unique_ptr<UnzipFileIntf_t> CreateUnzipFile(
      std::wstring const& archivePath) const override;

 private:
  UnzipLimits_t mLimits;
};

}  // namespace zip
