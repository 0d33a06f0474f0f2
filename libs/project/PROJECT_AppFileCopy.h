// Copying large files with progress and cancel, the size of a file, and the diagnostic
// dump of a movie's common metadata: the file helpers of the editor that the camera import
// and the move of the library use.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "THR_Progress.h"

namespace thr {
class CancelRequested_t;
}

namespace app {

// The progress of one file copy. The counts of the reporter are 32-bit: a file of up to
// 4 GiB - 1 is counted in bytes, a larger one in chunks of 1 MiB. bytesDone() gives the
// position in bytes either way.
class FileCopyProgress_t : public thr::Progress_t {
 public:
  explicit FileCopyProgress_t(uint64_t fileSize);
  uint64_t fileSize() const { return mFileSize; }
  // Adds copied bytes (kept below the file size).
  void addBytes(uint64_t bytes);
  // The bytes copied so far, read under the reporter's lock.
  uint64_t bytesDone() const;

 private:
  const uint64_t mFileSize;
  const uint64_t mUnit;
  uint64_t mBytes = 0;  // guarded by the reporter's lock
};

// Holds the reporter of the copy that runs now. The copying thread replaces and drops it
// while another thread reads it: a reader gets its own reference, so the reporter it
// reads is never freed under it.
class FileCopyProgressHolder_t {
 public:
  void reset(std::shared_ptr<FileCopyProgress_t> progress = nullptr);
  std::shared_ptr<FileCopyProgress_t> get() const;

 private:
  mutable std::mutex mLock;
  std::shared_ptr<FileCopyProgress_t> mProgress;
};

// Copies source to destination (created, or truncated when it exists) in chunks of 1 MiB,
// asking the cancel test before every chunk. A new reporter for this file is put into the
// holder first. A cancelled copy deletes the destination and answers false; any other
// error answers false and leaves what was written. A finished copy gets the source's
// creation date as its modification time (a file's birth time cannot be set here, and the
// creation date of a file is the earlier of the two) and answers true.
bool CopyFile(const std::wstring& source, const std::wstring& destination, FileCopyProgressHolder_t& progress,
              const thr::CancelRequested_t& cancel);

// The size of the file after following links; 0 when it cannot be read.
uint64_t SizeOfFile(const std::wstring& path);

// Writes the common metadata of the movie ("<key>: <value>" a line) to the debug log, on
// the task pool; nothing when the movie cannot be opened.
void LogCommonKeysOfMovieAtUrl(const std::wstring& moviePath);

}  // namespace app
