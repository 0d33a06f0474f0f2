// dsk::File_t: a file of a map disk image, read (and written) like any other
// fil::FileIntf_t file. It keeps its disk alive while it exists.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "FIL_FileIntf.h"
#include "GLO_Optional.h"
#include "GLO_SmartPtr.h"

namespace dsk {

class Directory_t;
class Disk_t;
class FileBuffer_t;

class File_t : public fil::FileIntf_t {
 public:
  enum OpenMode_t { eRead = 0, eWrite = 1, eAppend = 2 };

  // Bound to no file.
  File_t();
  // Opens the file of that name in the directory. Reading a missing file throws
  // fil::FileNotFound_t; writing and appending create it.
  File_t(const std::wstring& name, const Directory_t& directory, OpenMode_t mode);
  // The same, keeping the disk alive while the object exists.
  File_t(const std::wstring& name, const Directory_t& directory, OpenMode_t mode, const glo::SmartPtr_t<Disk_t>& disk);
  // Opens the same file for reading.
  File_t(const File_t& other);
  File_t& operator=(const File_t&) = delete;
  ~File_t() override;

  void Open(OpenMode_t mode);
  // Points the object at another file of the directory (closing the previous one), then opens.
  void Open(const std::wstring& name, const Directory_t& directory, OpenMode_t mode);
  bool IsOpen() const { return mOpen; }
  void Close();

  // Need a file, not an open one (fil::FileNotOpen_t without one).
  const std::wstring& Name() const;
  unsigned long Size() const override;
  bool IsReadOnly() const;
  bool IsDirectory() const;

  // Read throws fil::BadFilePosition_t past the end; it returns the count asked for.
  unsigned long Read(void* dst, unsigned long n) override;
  unsigned long ReadAt(unsigned long position, void* dst, unsigned long n) override;
  bool EndOfFile() const;
  unsigned long CurrentPosition() const override;
  unsigned long RelativeSeek(long delta) override;
  void AbsoluteSeek(unsigned long position) override;
  OpenMode_t OpenMode() const;
  // Up to 512 bytes of the file around the position, without copying (Algorithms of the
  // read window): 0 with a null pointer for a file not open for reading.
  unsigned int GetBuffer(unsigned char const** ptr, unsigned int* backCount) override;
  File_t* CloneForRead() const override;

  // Writes at the position and advances it (fil::BadFile_t unless open for writing).
  void Write(void const* src, unsigned long n) override;
  // Cuts the file at the position.
  void Truncate();
  // Overwrites this file from its start with the source's bytes.
  void CopyFrom(File_t& source);

  // The name in its normalised 8.3 form (fil::BadFileName_t when it has no such form).
  static std::wstring Make8Dot3(const std::wstring& name);

  // An unopened object bound to the file buffer (directory iteration).
  explicit File_t(FileBuffer_t* buffer);
  FileBuffer_t* Buffer() const { return mBuffer; }

 private:
  FileBuffer_t& RequireOpen() const;
  void Bind(const std::wstring& name, const Directory_t& directory, OpenMode_t mode);

  glo::SmartPtr_t<Disk_t> mDisk;
  FileBuffer_t* mBuffer = nullptr;
  uint64_t mPosition = 0;
  OpenMode_t mMode = eRead;
  bool mOpen = false;
  glo::Optional_t<unsigned long> mWindowStart;
  std::array<unsigned char, 512> mWindow{};
  bool mHasWindow = false;
};

// Copies a file of the image to a new host file (base::file::Exception_t when it cannot
// be made).
void CopyDskFile(File_t& file, const std::wstring& path);
// Copies a host file into the image file, which must be open for writing or appending.
void CopyDskFile(const std::wstring& path, File_t& file);

}  // namespace dsk
