// The size of a new partition (dsk::PartitionParams_t) and what a set of files needs in
// one partition (dsk::UsedBlocks_t).
#pragma once

#include <cstdint>
#include <vector>

namespace dsk {

// A block count (16 bits) and a block shift s: blocks of 512 << s bytes, count << s sectors.
class PartitionParams_t {
 public:
  PartitionParams_t(uint16_t blockCount, uint8_t blockShift) : mBlockCount(blockCount), mBlockShift(blockShift) {}
  // Shift 0 below 65,536 sectors, else the smallest shift that brings the count to 65,535
  // or less (the sectors beyond count << s are left out).
  explicit PartitionParams_t(uint32_t sectors);

  uint16_t BlockCount() const { return mBlockCount; }
  uint8_t BlockShift() const { return mBlockShift; }

 private:
  uint16_t mBlockCount;
  uint8_t mBlockShift;
};

// The blocks of a set of files plus the root directory that lists them.
class UsedBlocks_t {
 public:
  // At the block shift; dsk::DiskFull_t when a count exceeds 65,535.
  UsedBlocks_t(const std::vector<unsigned long>& fileSizes, uint8_t blockShift);
  // At the shift of a block size in bytes.
  UsedBlocks_t(const std::vector<unsigned long>& fileSizes, uint64_t blockSize);
  // At the shift that uses the fewest sectors; dsk::ExceededMaxDiskSize_t beyond
  // 8,388,608 sectors.
  explicit UsedBlocks_t(const std::vector<unsigned long>& fileSizes);

  uint16_t TotalBlocks() const { return mTotalBlocks; }
  uint16_t RootDirectoryBlocks() const { return mRootDirectoryBlocks; }
  uint8_t BlockShift() const { return mBlockShift; }
  operator PartitionParams_t() const { return PartitionParams_t(mTotalBlocks, mBlockShift); }  // NOLINT

 private:
  void Compute(const std::vector<unsigned long>& fileSizes, uint8_t blockShift);

  uint16_t mTotalBlocks = 0;
  uint16_t mRootDirectoryBlocks = 0;
  uint8_t mBlockShift = 0;
};

}  // namespace dsk
