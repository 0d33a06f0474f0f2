#include "DSK_PartitionParams.h"

#include "BASE_Exception.h"
#include "DSK_Exception.h"

namespace dsk {

namespace DSK_PartitionParams {

constexpr uint64_t kMaxSectors = 8388608;
constexpr uint64_t kMaxCount = 65535;

uint64_t CeilDiv(uint64_t a, uint64_t b) { return (a + b - 1) / b; }

uint8_t ShiftOfBlockSize(uint64_t blockSize) {
  if (blockSize < 1024) return 0;
  uint8_t shift = 1;
  for (uint64_t q = blockSize >> 9; q > 3; q /= 2) ++shift;
  return shift;
}

}  // namespace DSK_PartitionParams

PartitionParams_t::PartitionParams_t(uint32_t sectors) : mBlockCount(0), mBlockShift(0) {
  if (sectors < 65536) {
    mBlockCount = static_cast<uint16_t>(sectors);
    return;
  }
  uint8_t shift = 1;
  while ((sectors >> shift) > 65535) ++shift;
  mBlockShift = shift;
  mBlockCount = static_cast<uint16_t>(sectors >> shift);
}

UsedBlocks_t::UsedBlocks_t(const std::vector<unsigned long>& fileSizes, uint8_t blockShift) {
  Compute(fileSizes, blockShift);
}

UsedBlocks_t::UsedBlocks_t(const std::vector<unsigned long>& fileSizes, uint64_t blockSize) {
  Compute(fileSizes, DSK_PartitionParams::ShiftOfBlockSize(blockSize));
}

UsedBlocks_t::UsedBlocks_t(const std::vector<unsigned long>& fileSizes) {
  using namespace DSK_PartitionParams;
  uint64_t sectors = 0;
  for (unsigned long size : fileSizes) sectors += CeilDiv(size, 512);
  uint8_t first = 0;
  while (CeilDiv(sectors, uint64_t{1} << first) > kMaxCount) ++first;
  const uint64_t quotient = kMaxSectors / (fileSizes.size() + 1);
  uint8_t last = 0;
  while (quotient > 1 && (uint64_t{2} << last) <= quotient) ++last;
  Compute(fileSizes, last);
  uint64_t best = static_cast<uint64_t>(mTotalBlocks) << last;
  UsedBlocks_t chosen = *this;
  for (uint8_t shift = first; shift < last; ++shift) {
    try {
      UsedBlocks_t candidate(fileSizes, shift);
      const uint64_t used = static_cast<uint64_t>(candidate.mTotalBlocks) << shift;
      if (used < best) {
        best = used;
        chosen = candidate;
      }
    } catch (const DiskFull_t&) {
    }
  }
  *this = chosen;
  if (best > kMaxSectors) BASE_THROW(ExceededMaxDiskSize_t);
}

void UsedBlocks_t::Compute(const std::vector<unsigned long>& fileSizes, uint8_t blockShift) {
  using namespace DSK_PartitionParams;
  const uint64_t perBlock = uint64_t{1} << blockShift;
  uint64_t fileBlocks = 0;
  uint64_t records = 0;
  for (unsigned long size : fileSizes) {
    const uint64_t blocks = size == 0 ? 0 : CeilDiv(CeilDiv(size, 512), perBlock);
    if (blocks > kMaxCount) BASE_THROW(DiskFull_t);
    fileBlocks += blocks;
    records += blocks == 0 ? 1 : CeilDiv(blocks, 240);
  }
  uint64_t own = 0;
  uint64_t rootBlocks = 0;
  for (;;) {
    const uint64_t next = CeilDiv(own + records + 8, perBlock);
    own = CeilDiv(next, 240);
    if (next == rootBlocks) break;
    rootBlocks = next;
  }
  if (rootBlocks > kMaxCount) BASE_THROW(DiskFull_t);
  if (fileBlocks + rootBlocks > kMaxCount) BASE_THROW(DiskFull_t);
  mTotalBlocks = static_cast<uint16_t>(fileBlocks + rootBlocks);
  mRootDirectoryBlocks = static_cast<uint16_t>(rootBlocks);
  mBlockShift = blockShift;
}

}  // namespace dsk
