// dsk::FileBuffer_t: the state of one file or directory of a partition (name, attributes,
// size, block list, openings), with the binary streams the directory code reads and writes
// it through. Internal to the disk code.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "BIN_Stream.h"
#include "GLO_NonCopyable.h"

namespace dsk {

class DirectoryImpl_t;
class PrivPartition_t;

class FileBuffer_t : public glo::NonCopyable_t {
 public:
  enum AccessMode_t { eRead = 0, eWrite = 1 };

  // The listed blocks become allocated in the partition (dsk::BadImageHeader_t for a number
  // outside it).
  FileBuffer_t(const std::wstring& name, bool isDirectory, bool readOnly, uint64_t size,
               const std::vector<uint16_t>& blocks, PrivPartition_t& partition, DirectoryImpl_t* directory);
  ~FileBuffer_t();

  const std::wstring& Name() const { return mName; }
  bool IsReadOnly() const { return mReadOnly; }
  bool IsDirectory() const { return mIsDirectory; }
  uint64_t Size() const { return mSize; }
  const std::vector<uint16_t>& Blocks() const { return mBlocks; }
  PrivPartition_t& Partition() const { return mPartition; }
  DirectoryImpl_t* Directory() const { return mDirectory; }
  bool IsDirty() const { return mDirty; }
  bool IsOpen() const { return mOpenCount != 0; }
  AccessMode_t Mode() const { return mMode; }
  uint64_t BlockSize() const { return mBlockSize; }
  uint8_t BlockExponent() const { return mBlockExponent; }

  // Any number of readers or one writer (fil::FileIsOpen_t otherwise; fil::BadFile_t for
  // writing a read-only file).
  void Open(AccessMode_t mode);
  // The last close of a changed file writes the directory that lists it.
  void Close();

  // Reads n bytes at the position, which moves to the end of the read (fil::FileNotOpen_t,
  // fil::BadFilePosition_t).
  void Read(void* dst, uint64_t n, uint64_t& position);
  // Copies n bytes at the position out; the caller has checked the range.
  void CopyOut(uint64_t position, void* dst, uint64_t n) const;
  // Writes n bytes at the position, allocating blocks as the file grows.
  void Write(const void* src, uint64_t n, uint64_t& position);
  // Cuts the file to the length (at most the size).
  void Truncate(uint64_t length);
  // Changes the attribute and writes the directory (fil::FileIsOpen_t while open).
  void SetReadOnly();
  void ClearReadOnly();
  // Size and blocks of another buffer of the same file (the root directory's own entry,
  // which shows the root file); the blocks are allocated already.
  void Describe(uint64_t size, const std::vector<uint16_t>& blocks) {
    mSize = size;
    mBlocks = blocks;
  }
  // The attribute alone, for writing a read-only root directory back.
  void SetReadOnlyFlag(bool readOnly) { mReadOnly = readOnly; }

 private:
  void AllocateUpTo(uint64_t blocks);

  std::wstring mName;
  bool mReadOnly;
  bool mIsDirectory;
  uint64_t mSize;
  std::vector<uint16_t> mBlocks;
  PrivPartition_t& mPartition;
  DirectoryImpl_t* mDirectory;
  bool mDirty = false;
  uint64_t mOpenCount = 0;
  AccessMode_t mMode = eRead;
  std::vector<unsigned char> mScratch;
  uint64_t mBlockSize;
  uint8_t mBlockExponent;
  uint32_t mBlockMask;
};

// Reads a file buffer from a position of its own (the directory reader).
class IFileBufStream_t : public glo::NonCopyable_t, public bin::istream {
 public:
  IFileBufStream_t(FileBuffer_t& file, uint64_t position);
  ~IFileBufStream_t() override;

  bool isopen() const { return mFile.IsOpen(); }
  void ignore(unsigned long n) override;
  void ignore_string() override;
  int peek() override;
  void seekg(unsigned long position) override;
  unsigned long tellg() const override;
  void BinInput(void* dst, unsigned long n) override;
  void StringInput(std::string& out) override;
  unsigned long RemainingSize() const override;

 private:
  FileBuffer_t& mFile;
  uint64_t mPosition;
};

// Writes a file buffer at a position of its own, growing it (the directory writer).
class OFileBufStream_t : public glo::NonCopyable_t, public bin::ostream {
 public:
  OFileBufStream_t(FileBuffer_t& file, uint64_t position);
  ~OFileBufStream_t() override;

  bool isopen() const { return mFile.IsOpen(); }
  void seekp(unsigned long position) override;
  unsigned long tellp() const override;
  void BinOutput(void const* src, unsigned long n) override;

 private:
  FileBuffer_t& mFile;
  uint64_t mPosition;
};

}  // namespace dsk
