// fil::File_t: a read-write random-access file over the stdio stream functions.
#pragma once

#include <string>

#include "FIL_FileIntf.h"

namespace fil {

class FileImpl_t;

class File_t : public FileIntf_t {
 public:
  // No file open.
  File_t();
  File_t(std::wstring const& path, OpenFor_t openFor, ShareMode_t share = eShareNone);
  // Opens folder + "/" + name; no "/" is added when the folder is empty or already ends
  // in "/" or "\".
  File_t(std::wstring const& name, std::wstring const& folder, OpenFor_t openFor,
         ShareMode_t share = eShareNone);
  // A new reader (mode read) of the same path; closed when other is closed.
  File_t(File_t const& other);
  File_t& operator=(File_t const&) = delete;
  ~File_t() override;

  // Closes any open file first. Errors: FileNotFound_t, FilePermissionError_t,
  // FileWriteProtectError_t, base::file::Exception_t; the file stays closed after one.
  void Open(std::wstring const& path, OpenFor_t openFor, ShareMode_t share = eShareNone);
  void Close();
  bool IsOpen() const;
  // The path as opened; empty when closed.
  std::wstring const& Name() const;

  unsigned long Size() const override;
  unsigned long Read(void* dst, unsigned long n) override;
  unsigned long ReadAt(unsigned long offset, void* dst, unsigned long n) override;
  void Write(void const* src, unsigned long n) override;
  // Starts the system writing the bytes at [from, to) of the file from its cache to the
  // disk, and returns without waiting; bytes still in this object's buffer are not yet
  // the system's and wait for a later flush. It uses nothing of this object but the open
  // file's descriptor, so another thread may call it while this one writes (not while
  // it opens or closes the file). Nothing happens without an open file; a failure is
  // left to the flush that must follow anyway (fsync), which reports it.
  void StartWriteback(unsigned long from, unsigned long to) const;
  unsigned long CurrentPosition() const override;
  unsigned long RelativeSeek(long delta) override;
  // An offset past the end is allowed.
  void AbsoluteSeek(unsigned long offset) override;
  // A window of 512 bytes aligned to a multiple of 512.
  unsigned int GetBuffer(unsigned char const** ptr, unsigned int* backCount) override;
  File_t* CloneForRead() const override;

 private:
  FileImpl_t* mImpl;
};

namespace detail {
// folder + "/" + name; no "/" is added when the folder is empty or already ends in "/"
// or "\".
std::wstring JoinFolderAndName(std::wstring const& folder, std::wstring const& name);
// The path as the narrow text the system calls take; false when it cannot name a file
// (an embedded NUL would silently cut it short).
bool ToSystemPath(std::wstring const& path, std::string& out);
}  // namespace detail

}  // namespace fil
