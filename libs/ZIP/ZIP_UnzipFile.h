// Extraction of zip archives: zip::UnzipFileIntf_t, made by zip::Factory_t, extracts an
// archive into an existing folder with progress reports, cancellation between entries,
// an optional password and a free-space check before anything is written. Entries never
// land outside the output folder.
#pragma once

#include <string>

#include "BASE_ChkPtr.h"

namespace zip {

class ProgressMonitorIntf_t;

class UnzipFileIntf_t {
 public:
  virtual ~UnzipFileIntf_t();
  virtual void Password(std::wstring const& password) = 0;
  virtual void ProgressMonitor(ProgressMonitorIntf_t& monitor) = 0;
  // Errors: InvalidZipFileException_t (no archive, or an entry that would leave the
  // output folder), InvalidOutputDirectoryException_t, NotEnoughSpaceException_t,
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

 private:
  friend class UnzipFileImpl_t;
  std::wstring mArchivePath;
  std::wstring mPassword;
  ProgressMonitorIntf_t* mMonitor = nullptr;
};

class FactoryIntf_t {
 public:
  virtual ~FactoryIntf_t();
  virtual base::memory::chk_unique_ptr<UnzipFileIntf_t> CreateUnzipFile(
      std::wstring const& archivePath) const = 0;
};

class Factory_t : public FactoryIntf_t {
 public:
  base::memory::chk_unique_ptr<UnzipFileIntf_t> CreateUnzipFile(
      std::wstring const& archivePath) const override;
};

}  // namespace zip
