// dsk::PrivPartition_t: an open partition of a disk image (boot record, block cache, free
// map, root file and directory tree), and dsk::DiskImpl_t, the state of an open disk.
// Internal to the disk code.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "DSK_Cache.h"
#include "DSK_Disk.h"
#include "DSK_FirstImageSector.h"

namespace dsk {

class DirectoryImpl_t;
class FileBuffer_t;

class PrivPartition_t : public Partition_t, public glo::NonCopyable_t {
 public:
  // A partition as it is on the medium: reads its root records and directory tree.
  static std::unique_ptr<PrivPartition_t> Open(DiskImpl_t& disk, unsigned index, const BootRecord_t& boot,
                                               uint64_t startSector);
  // A new partition whose first sector is written into block 0; not yet formatted.
  static std::unique_ptr<PrivPartition_t> Create(DiskImpl_t& disk, unsigned index, const BootRecord_t& boot,
                                                 uint64_t startSector, const unsigned char* firstSector);
  ~PrivPartition_t() override;

  void Format(uint16_t rootDirectoryBlocks) override;
  void Format(const std::vector<unsigned long>& fileSizes) override;
  void FormatForUserData() override;
  Directory_t RootDirectory() const override;
  uint64_t AvailableSpace() const override;
  uint64_t UsedSpace() const override;
  std::wstring Label() const override;

  // Blocks of files: they must be allocated (a broken precondition otherwise).
  void ReadBlock(uint16_t n, unsigned char* out) const;
  void WriteBlock(uint16_t n, const unsigned char* in);
  // Whole allocated blocks, in the order given (see Cache_t::ReadBlocks).
  void ReadBlocks(const uint16_t* numbers, std::size_t count, unsigned char* out) const;
  // The cached block for reading part of it (allocated blocks only).
  const Block_t& GetBlock(uint16_t n) const;
  bool BlockIsAllocated(uint16_t n) const;
  // The first free block from the hint upwards (dsk::DiskFull_t when there is none).
  uint16_t AllocateBlock();
  // Marks a block of a directory being read allocated (dsk::BadImageHeader_t outside).
  // A damaged image may list one block more than once (in two files, or twice in one):
  // each listing is counted.
  void AllocateBlock(uint16_t n);
  // Gives up one listing of an allocated block; the last one frees it and fills it with
  // 0xFF, so that a block another file still lists stays allocated and keeps its bytes.
  void ReleaseBlock(uint16_t n);
  // Records that a directory's file uses the blocks; false when one of them belongs to
  // another directory already (a damaged image whose directories would loop).
  bool ClaimDirectoryBlocks(const std::vector<uint16_t>& blocks);

  // Formats with a root of n blocks, read-only or not.
  void FormatWithRoot(uint16_t rootBlocks, bool readOnly);
  // Cuts the partition to its used blocks; the number of blocks given up (0 when none).
  uint16_t ShrinkToUsedBlocks();

  Cache_t& Cache() const { return *mCache; }
  BootRecord_t& Boot() { return mBoot; }
  const BootRecord_t& Boot() const { return mBoot; }
  uint64_t BlockSize() const { return mBoot.BlockSize(); }
  uint8_t BlockExponent() const { return mBoot.BlockExponent(); }
  FileBuffer_t* RootFile() const { return mRootFile.get(); }
  DirectoryImpl_t* Root() const { return mRoot.get(); }
  unsigned Index() const { return mIndex; }
  DiskImpl_t& Disk() const { return mDisk; }

 private:
  PrivPartition_t(DiskImpl_t& disk, unsigned index, const BootRecord_t& boot, uint64_t startSector);
  void ReadRoot();
  void ResetFreeMap();

  DiskImpl_t& mDisk;
  unsigned mIndex;
  BootRecord_t mBoot;
  std::unique_ptr<Cache_t> mCache;
  std::unique_ptr<FileBuffer_t> mRootFile;
  std::unique_ptr<DirectoryImpl_t> mRoot;
  std::vector<bool> mFree;
  // Listings beyond the first of each allocated block (see AllocateBlock).
  std::vector<uint16_t> mExtraListings;
  std::vector<bool> mDirectoryBlocks;
  uint32_t mNextFree = 0;
};

class DiskImpl_t {
 public:
  DiskImpl_t(const glo::SmartPtr_t<Media_t>& media, uint64_t cacheCapacity, uint8_t mask);
  DiskImpl_t(const glo::SmartPtr_t<Media_t>& media, uint64_t cacheCapacity, const Geometry_t& geometry);
  DiskImpl_t(const DiskImpl_t& source, const glo::SmartPtr_t<Media_t>& media);
  // Writes the first sector when a partition was written, then closes the partitions from
  // the last to the first (their caches write back); errors are swallowed.
  ~DiskImpl_t();
  // What the destructor writes, with errors passed on: the first sector when a partition
  // was written, then every dirty cached block of the open partitions.
  void Flush();

  Media_t& Media() const { return *mMedia; }
  glo::SmartPtr_t<Media_t>& MediaPtr() { return mMedia; }
  uint64_t CacheCapacity() const { return mCacheCapacity; }
  FirstImageSector_t& FirstSector() { return mFirst; }
  const FirstImageSector_t& FirstSector() const { return mFirst; }
  unsigned long PartitionCount() const { return mFirst.Partitions().Descriptors().size(); }
  // Opens partition i on first use.
  PrivPartition_t& Partition(unsigned long i);
  // Null while partition i is not open.
  PrivPartition_t* OpenPartition(unsigned long i) const { return i < 4 ? mPartitions[i].get() : nullptr; }

  PrivPartition_t& CreatePartition(const std::wstring& label, const PartitionParams_t& params, bool userImage);
  void PartitionMagic();
  // Writes the first sector of partition i: for partition 0 the first image sector, which
  // goes through block 0 of the partition's cache when the partition is open, so that the
  // two never disagree.
  void Write1stSectorOfPartition(unsigned long i);

 private:
  // Whether a partition holds blocks not yet written: the first sector is then written too.
  bool AnyPartitionDirty() const;
  glo::SmartPtr_t<Media_t> mMedia;
  uint64_t mCacheCapacity;
  FirstImageSector_t mFirst;
  std::array<std::unique_ptr<PrivPartition_t>, 4> mPartitions;
};

}  // namespace dsk
