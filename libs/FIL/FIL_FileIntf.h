// fil::FileIntf_t: random access to one file. Sizes, offsets and counts are unsigned
// 64-bit. Implementations: fil::File_t (read-write, over stdio) and
// fil::CachedReadFile_t (read-only, served from a cache of fixed-size pages).
#pragma once

#include "GLO_NonCopyable.h"
#include "GLO_SmartPtr.h"

namespace fil {

class FileIntf_t : public glo::RefCounter_t, public glo::NonCopyable_t {
 public:
  // How a file is opened; the values are stored and passed as numbers.
  enum OpenFor_t {
    eOpenForRead = 0,               // "rb": an existing file, position 0
    eOpenForWrite = 1,              // "wb": created or truncated, position 0
    eOpenForAppend = 2,             // "ab": created when missing, position at the end
    eOpenForReadWrite = 3,          // "r+b": an existing file, position 0
    eOpenForReadWriteCreate = 4,    // "w+b": created or truncated, position 0
    eOpenForReadAppend = 5          // "a+b": reads anywhere, writes at the end
  };
  // Sharing with other openers; it has no effect on this platform.
  enum ShareMode_t { eShareNone = 0, eShareRead = 1, eShareWrite = 2, eShareReadWrite = 3 };

  ~FileIntf_t() override;

  virtual unsigned long Size() const = 0;
  // Up to n bytes at the position; fewer at the end of the file. Returns the count.
  virtual unsigned long Read(void* dst, unsigned long n) = 0;
  virtual unsigned long ReadAt(unsigned long offset, void* dst, unsigned long n) = 0;
  virtual void Write(void const* src, unsigned long n) = 0;
  virtual unsigned long CurrentPosition() const = 0;
  // Returns the new position.
  virtual unsigned long RelativeSeek(long delta) = 0;
  virtual void AbsoluteSeek(unsigned long offset) = 0;
  // Direct access to the bytes around the position without moving it: *ptr points at
  // the current byte, the return value counts the bytes readable from there forwards
  // and *backCount (when asked) the bytes from the buffer's start up to and including
  // the current one.
  virtual unsigned int GetBuffer(unsigned char const** ptr, unsigned int* backCount) = 0;
  // A new, independent reader of the same file, owned by the caller.
  virtual FileIntf_t* CloneForRead() const = 0;

 protected:
  FileIntf_t() = default;
};

}  // namespace fil
