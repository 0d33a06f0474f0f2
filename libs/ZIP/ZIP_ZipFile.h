// zip::ZipFile_t: writes a zip archive of a list of files, each placed in a folder of
// the archive. The file-name part of every entry name is percent-encoded and the
// archive gets the comment "Decode Filenames", so the names come back exactly on
// extraction.
#pragma once

#include <string>

#include "ZIP_Utilities.h"

namespace zip {

class ProgressMonitorIntf_t;

class ZipFile_t {
 public:
  explicit ZipFile_t(std::wstring const& archivePath);
  ZipFile_t(ZipFile_t const&) = delete;
  ZipFile_t& operator=(ZipFile_t const&) = delete;

  // Adds one file; archiveFolder is the folder inside the archive ("" for the top).
  void AddFile(std::wstring const& sourcePath, std::wstring const& archiveFolder);
  // Adds every file below folder whose name matches pattern, keeping the sub-folders
  // below archiveFolder.
  void AddDirectory(std::wstring const& folder, std::wstring const& archiveFolder,
                    std::wstring const& pattern);
  // Writes the archive. Errors: InvalidFileException_t (a missing source),
  // FileAlreadyExistsException_t, InvalidZipFileException_t (no place for the archive),
  // InvalidZipFileFormatException_t (the zip library failed), Exception_t (a source
  // vanished meanwhile). A cancelled run leaves a valid archive of the files added so far.
  void Zip();

  std::wstring const& ArchivePath() const { return mArchivePath; }
  FileList_t const& Files() const { return mFiles; }

 private:
  friend class ZipFileImpl_t;
  std::wstring mArchivePath;

 public:
  // Options, set directly before Zip().
  std::wstring mPassword;          // empty: no encryption
  int mCompressionLevel = -1;      // zlib's level; -1 its default, 0 stores
  bool mIgnoreMissingFiles = false;
  bool mOverwriteExisting = false;

 private:
  FileList_t mFiles;

 public:
  ProgressMonitorIntf_t* mProgressMonitor = nullptr;
};

}  // namespace zip
