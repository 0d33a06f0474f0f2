// dsk::DirectoryImpl_t: one directory of a partition in memory (its entries by normalised
// name, its sub-directories), read from the directory's file and written back to it as
// 512-byte directory records. Internal to the disk code.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "GLO_NonCopyable.h"
#include "GLO_Optional.h"

namespace bin {
class istream;
class ostream;
}  // namespace bin

namespace dsk {

class FileBuffer_t;
class PrivPartition_t;

// The records a file of that many blocks takes: 240 blocks a record, at least 1, at most
// 255 (base::except::OutOfRange_t beyond).
uint32_t DirRecordsNeeded(uint64_t blocks);

// One 512-byte directory record.
class DirectoryRecord_t {
 public:
  static constexpr std::size_t mcSize = 512;
  static constexpr std::size_t mcBlocksPerRecord = 240;

  DirectoryRecord_t() = default;
  // Record `part` of the file.
  DirectoryRecord_t(const FileBuffer_t& file, uint8_t part);
  // Fills an empty record (a broken precondition otherwise) as record `part` of the file,
  // with the read-only attribute overridden when given.
  void Allocate(const FileBuffer_t& file, uint8_t part, const glo::Optional_t<bool>& readOnly = {});

  // 512 bytes; a record without blocks reads as free.
  void Read(bin::istream& in);
  // 512 bytes; a record without blocks is written as a free record.
  void Write(bin::ostream& out) const;
  // Appends the record's blocks (a record that lists none is a broken precondition).
  void AppendBlockList(std::vector<uint16_t>& blocks) const;

  const std::wstring& Name() const { return mName; }
  uint32_t Size() const { return mSize; }
  bool IsDirectory() const { return mIsDirectory; }
  bool IsReadOnly() const { return mReadOnly; }
  uint8_t Part() const { return mPart; }
  const std::vector<uint16_t>& Blocks() const { return mBlocks; }

  // By name, then part; a record without blocks is never less than another.
  bool operator<(const DirectoryRecord_t& other) const;

 private:
  void Initialize(const std::wstring& name, uint64_t size, bool isDirectory, bool readOnly, uint8_t part,
                  const std::vector<uint16_t>& blocks);

  std::wstring mName;
  uint32_t mSize = 0;
  bool mIsDirectory = false;
  bool mReadOnly = false;
  uint8_t mPart = 0;
  std::vector<uint16_t> mBlocks;
};

class DirectoryImpl_t : public glo::NonCopyable_t {
 public:
  using Entries_t = std::map<std::wstring, std::unique_ptr<FileBuffer_t>>;
  class SubDirList_t : public std::map<std::wstring, std::unique_ptr<DirectoryImpl_t>> {
   public:
    virtual ~SubDirList_t();
  };

  // Reads the directory from its file (fil::BadFile_t when the file is no directory or its
  // size no multiple of 512). `depth` counts the directories above it.
  DirectoryImpl_t(FileBuffer_t& file, DirectoryImpl_t* parent, unsigned depth = 0);
  ~DirectoryImpl_t();

  FileBuffer_t& File() const { return mFile; }
  DirectoryImpl_t* Parent() const { return mParent; }
  bool IsRoot() const { return mParent == nullptr; }
  const Entries_t& Entries() const { return mEntries; }
  const SubDirList_t& SubDirectories() const { return mSubDirectories; }
  // The entry of that normalised name, or null.
  FileBuffer_t* GetFileBuffer(const std::wstring& name) const;
  DirectoryImpl_t* GetSubDirectory(const std::wstring& name) const;

  // A new empty entry filed under the normalised name; writes the directory.
  FileBuffer_t* CreateFileBuffer(const std::wstring& name, bool isDirectory);
  DirectoryImpl_t* CreateDirectory(const std::wstring& name);
  void RemoveFile(const std::wstring& name);
  void RemoveDirectory(const std::wstring& name);

  // Writes the directory back to its file (nothing while suspended).
  void Flush();
  void SuspendFlush() { mFlushSuspended = true; }
  void ResumeFlush() { mFlushSuspended = false; }

 private:
  void Read(unsigned depth);
  void FlushRoot();
  void FlushSubDirectory();

  FileBuffer_t& mFile;
  DirectoryImpl_t* mParent;
  Entries_t mEntries;
  SubDirList_t mSubDirectories;
  bool mFlushSuspended = false;
};

}  // namespace dsk
