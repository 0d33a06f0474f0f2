// Replacing a file in one step: the new content goes to a temporary file beside the target
// (same folder, so the rename cannot cross file systems), is flushed to disk, and is renamed
// over the target. A reader sees either the old file or the new one, never a mix, and a
// process killed half-way leaves the old file untouched.
//
// Temporaries are named ".<target name>.tmp-<pid>-<random>". A killed save leaves one
// behind; the next save of any file in that folder removes those whose process is gone (or
// that are older than a day), so they do not pile up.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

namespace fnd {

class AtomicFileWriter_t {
 public:
  // Nothing happens until Open(). `mode` is the new file's permission bits.
  explicit AtomicFileWriter_t(std::string targetPath, mode_t mode = 0644);
  // Removes the temporary file unless Commit() succeeded.
  ~AtomicFileWriter_t();
  AtomicFileWriter_t(const AtomicFileWriter_t&) = delete;
  AtomicFileWriter_t& operator=(const AtomicFileWriter_t&) = delete;

  // Creates the temporary file (O_EXCL, no links followed) in the target's folder, which
  // must exist. False with a message in `error` when it cannot.
  bool Open(std::string* error = nullptr);

  // The temporary file's descriptor while open (-1 otherwise), for writers that write
  // through a descriptor.
  int Fd() const { return mFd; }
  // The temporary file's path, for writers that open a file by name (they may close Fd()
  // first with CloseFd(); Commit() reopens the file to flush it).
  const std::string& TempPath() const { return mTempPath; }
  const std::string& TargetPath() const { return mTargetPath; }

  // Writes all of `bytes` to the temporary file. False on a write error.
  bool Write(std::string_view bytes);
  void CloseFd();

  // Flushes the temporary file to disk, renames it over the target and flushes the folder.
  // On failure the temporary file is removed, the target is unchanged, `error` says why.
  // Without `syncFolder` the folder is left to the file system's own flush: after a crash
  // the target is then the new file or still the old one, whole either way, which is
  // enough where the old content is what must not be lost (a flush of the folder costs a
  // journal commit, milliseconds a file on a batch of files).
  bool Commit(std::string* error = nullptr, bool syncFolder = true);
  // Gives up: the temporary file is removed, the target is unchanged.
  void Abort();

 private:
  std::string mTargetPath;
  std::string mTempPath;
  mode_t mMode;
  int mFd = -1;
  bool mCommitted = false;
  bool mWriteFailed = false;
};

// Writes `bytes` to `path` through an AtomicFileWriter_t. False with a message in `error`.
bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string* error = nullptr,
                         mode_t mode = 0644);

// Removes the temporaries of killed saves in `folder` (our own naming only: a dead process
// id, or older than a day). Called by Open(); exposed for tests and for folders that are
// written by other means.
void RemoveStaleTemporaries(const std::string& folder);

}  // namespace fnd
