// The index of the program's FIT folder: the start and end time of every FIT activity file
// in the folder and its direct subfolders, kept in the folder's "fitmeta.kfm" so that a start
// of the program does not decode every file, and the one question asked of it: which FIT
// file of the folder covers a given track?
//
// "fitmeta.kfm" (little-endian): the document header (type "CWFM", header version 102, data
// version 1, the running program's build record and name), an unsigned 32-bit entry count,
// then per entry in key order the path relative to the folder as ASCII text and a NUL, the
// start and the end time as signed 32-bit seconds since 1970-01-01 00:00:00 UTC.
//
// Every public operation holds the manager's lock: the camera's FIT transfer, the full match
// of the library and the clip import may call it from their own threads.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "GLO_Optional.h"
#include "KAV_TrackUtilities.h"

namespace gdb {
class Track_t;
}

namespace kav {

// Time spans by path relative to the folder, in plain character order.
using FitFilesIndex_t = std::map<std::wstring, FitFileMetadata_t>;

class FitFilesManager_t {
 public:
  // Manages the folder (normalised, with a final "/"): loads the index from its metadata
  // file, or rebuilds it from the folder (and writes the file) when that cannot be read.
  // A failed write of the rebuilt index is thrown.
  explicit FitFilesManager_t(std::wstring const& folder);
  ~FitFilesManager_t();
  FitFilesManager_t(FitFilesManager_t const&) = delete;
  FitFilesManager_t& operator=(FitFilesManager_t const&) = delete;

  // The full path of the first file, in key order, whose indexed span holds the track's
  // start and end and whose activity covers the track (FitFileContainsTrack); unset when
  // none does or the track lacks a start or end time. Only files whose span holds the
  // track are decoded; the activity decoded last is kept while its file is unchanged, so
  // that many clips matched against one long activity decode it once.
  glo::Optional_t<std::wstring> FitFilePathForTrack(gdb::Track_t const& track) const;

  // Adds one FIT file of the folder and writes the metadata file.
  bool AddMetadataForFitFileAtPath(std::wstring const& path);
  // Adds one FIT file of the folder; writes the metadata file only when asked (also when
  // the file was indexed already, whose first times stay). False, with nothing changed,
  // for a path outside the folder (logged), a file without times, or one whose times do
  // not fit the metadata file's 32-bit seconds (logged). Write errors are thrown.
  bool AddMetadataForFitFileAtPath(std::wstring const& path, bool writeFile);

  // Replaces the metadata file with the whole index (through a temporary file, so that a
  // failed write keeps the previous file). Throws base::except::OutOfRange_t for a time
  // outside the 32-bit seconds and base::file::Exception_t when the file cannot be written.
  void WriteMetadataFile() const;
  // Loads the index from the metadata file; false (the index unchanged) when it is
  // missing, not an index of data version 1, or damaged.
  bool ReadMetadataFile();
  // Rebuilds the index from the ".fit" files (any case) of the folder and its direct
  // subfolders, then writes the metadata file.
  void LoadMetadataForAllFitFilesInDir();

  std::wstring const& FolderPath() const { return mFolderPath; }
  std::wstring const& MetadataFilePath() const { return mMetadataFilePath; }
  // A copy of the index.
  FitFilesIndex_t Metadata() const;

 private:
  struct DecodedActivity_t;

  bool ReadMetadataFileLocked();
  void LoadMetadataForAllFitFilesInDirLocked();
  bool AddLocked(std::wstring const& path, bool writeFile);
  void WriteLocked() const;
  bool CoversTrack(std::wstring const& path, gdb::Track_t const& track) const;

  mutable std::mutex mMutex;
  FitFilesIndex_t mMetadataByFile;
  std::wstring mFolderPath;
  std::wstring mMetadataFilePath;
  // The activity decoded last, with the identity of its file.
  mutable std::unique_ptr<DecodedActivity_t> mLastActivity;
};

// The bytes of a metadata file holding the index, with the process's header record.
// Throws base::except::OutOfRange_t for a time outside signed 32-bit seconds.
std::vector<uint8_t> FitMetadataFileBytes(FitFilesIndex_t const& index);
// Reads the bytes of a metadata file into index (emptied first). False when the header
// cannot be read or is not that of a FIT index of data version 1, or when the count or an
// entry cannot be read whole. An entry whose path is not a plain path below the folder
// (absolute, empty, or with an empty, "." or ".." part) is left out and logged.
bool ReadFitMetadataFileBytes(std::vector<uint8_t> bytes, FitFilesIndex_t& index);

}  // namespace kav
