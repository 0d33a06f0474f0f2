#include "DSK_PrivPartition.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "BASE_Exception.h"
#include "BIN_MemStream.h"
#include "DSK_Directory.h"
#include "DSK_DirectoryImpl.h"
#include "DSK_Exception.h"
#include "DSK_FileBuffer.h"
#include "DSK_Media.h"
#include "DSK_PartitionParams.h"
#include "FIL_Exception.h"

namespace dsk {

Partition_t::~Partition_t() = default;

PrivPartition_t::PrivPartition_t(DiskImpl_t& disk, unsigned index, const BootRecord_t& boot, uint64_t startSector)
    : mDisk(disk),
      mIndex(index),
      mBoot(boot),
      mCache(std::make_unique<Cache_t>(disk.Media(), boot, disk.CacheCapacity(), disk.FirstSector().Mask(),
                                       startSector)) {}

PrivPartition_t::~PrivPartition_t() {
  // The directory tree and the root file go first, then the cache writes back its blocks.
  mRoot.reset();
  mRootFile.reset();
  mCache.reset();
}

std::unique_ptr<PrivPartition_t> PrivPartition_t::Open(DiskImpl_t& disk, unsigned index, const BootRecord_t& boot,
                                                       uint64_t startSector) {
  std::unique_ptr<PrivPartition_t> partition(new PrivPartition_t(disk, index, boot, startSector));
  partition->ResetFreeMap();
  partition->ReadRoot();
  return partition;
}

std::unique_ptr<PrivPartition_t> PrivPartition_t::Create(DiskImpl_t& disk, unsigned index, const BootRecord_t& boot,
                                                         uint64_t startSector, const unsigned char* firstSector) {
  std::unique_ptr<PrivPartition_t> partition(new PrivPartition_t(disk, index, boot, startSector));
  std::vector<unsigned char> block(partition->BlockSize(), 0);
  std::memcpy(block.data(), firstSector, gcSectorSize);
  partition->mCache->WriteBlock(0, block.data());
  return partition;
}

void PrivPartition_t::ResetFreeMap() {
  mFree.assign(mBoot.BlockCount(), true);
  mExtraListings.assign(mBoot.BlockCount(), 0);
  mDirectoryBlocks.assign(mBoot.BlockCount(), false);
  mNextFree = 0;
}

void PrivPartition_t::ReadRoot() {
  // Records cannot start inside the partition's first sector: a root found there would be
  // written over it (a damaged boot record).
  if (mBoot.FirstDirectorySector() == 0) BASE_THROW(BadStream_t);
  const uint64_t blockSize = BlockSize();
  uint64_t p = uint64_t{mBoot.FirstDirectorySector()} * DirectoryRecord_t::mcSize;
  uint8_t part = 0;
  uint32_t size = 0;
  std::vector<uint16_t> blocks;
  const Block_t* block = nullptr;
  for (;;) {
    const uint64_t index = p / blockSize;
    // The root's records run to the end of the partition: the image is damaged.
    if (index >= mBoot.BlockCount()) BASE_THROW(BadStream_t);
    if (!block || p % blockSize == 0 || block->Number() != index) block = &mCache->GetBlock(static_cast<uint16_t>(index));
    bin::imemstream in(block->Bytes() + p % blockSize);
    DirectoryRecord_t record;
    record.Read(in);
    if (record.Blocks().empty() || !record.Name().empty()) break;
    if (record.Part() != part) BASE_THROW(BadStream_t);
    if (part == 0) size = record.Size();
    record.AppendBlockList(blocks);
    if (part == 255) BASE_THROW(BadStream_t);
    ++part;
    p += DirectoryRecord_t::mcSize;
  }
  mRootFile = std::make_unique<FileBuffer_t>(std::wstring(), true, true, size, blocks, *this, nullptr);
  mRoot = std::make_unique<DirectoryImpl_t>(*mRootFile, nullptr);
}

Directory_t PrivPartition_t::RootDirectory() const {
  BASE_ASSERT(mRoot != nullptr);
  return Directory_t(mRoot.get());
}

uint64_t PrivPartition_t::AvailableSpace() const {
  BASE_ASSERT(mRoot != nullptr);
  return static_cast<uint64_t>(std::count(mFree.begin(), mFree.end(), true)) * BlockSize();
}

uint64_t PrivPartition_t::UsedSpace() const {
  BASE_ASSERT(mRoot != nullptr);
  return static_cast<uint64_t>(std::count(mFree.begin(), mFree.end(), false)) * BlockSize();
}

std::wstring PrivPartition_t::Label() const { return mBoot.Label(); }

bool PrivPartition_t::BlockIsAllocated(uint16_t n) const {
  BASE_ASSERT(n < mFree.size());
  return !mFree[n];
}

void PrivPartition_t::ReadBlock(uint16_t n, unsigned char* out) const {
  BASE_ASSERT(BlockIsAllocated(n));
  mCache->ReadBlock(n, out);
}

void PrivPartition_t::ReadBlocks(const uint16_t* numbers, std::size_t count, unsigned char* out) const {
  for (std::size_t i = 0; i < count; ++i) BASE_ASSERT(BlockIsAllocated(numbers[i]));
  mCache->ReadBlocks(numbers, count, out);
}

const Block_t& PrivPartition_t::GetBlock(uint16_t n) const {
  BASE_ASSERT(BlockIsAllocated(n));
  return mCache->GetBlock(n);
}

void PrivPartition_t::WriteBlock(uint16_t n, const unsigned char* in) {
  BASE_ASSERT(BlockIsAllocated(n));
  mCache->WriteBlock(n, in);
}

uint16_t PrivPartition_t::AllocateBlock() {
  for (uint32_t n = mNextFree; n < mFree.size(); ++n) {
    if (mFree[n]) {
      mFree[n] = false;
      mNextFree = n + 1;
      return static_cast<uint16_t>(n);
    }
  }
  BASE_THROW(DiskFull_t);
}

void PrivPartition_t::AllocateBlock(uint16_t n) {
  if (n >= mFree.size()) BASE_THROW(BadImageHeader_t);
  if (!mFree[n]) {
    if (mExtraListings[n] < std::numeric_limits<uint16_t>::max()) ++mExtraListings[n];
    return;
  }
  mFree[n] = false;
}

void PrivPartition_t::ReleaseBlock(uint16_t n) {
  BASE_ASSERT(BlockIsAllocated(n));
  if (mExtraListings[n] != 0) {
    // Refused on a read-only medium like the filler below, before anything changes.
    if (mDisk.Media().IsReadOnly()) BASE_THROW(fil::BadFile_t, std::wstring());
    --mExtraListings[n];
    return;
  }
  // The filler first: on a read-only medium this fails before anything changes.
  const std::vector<unsigned char> filler(BlockSize(), gcNoData);
  mCache->WriteBlock(n, filler.data());
  mFree[n] = true;
  mNextFree = std::min<uint32_t>(mNextFree, n);
  if (n < mDirectoryBlocks.size()) mDirectoryBlocks[n] = false;
}

bool PrivPartition_t::ClaimDirectoryBlocks(const std::vector<uint16_t>& blocks) {
  for (uint16_t n : blocks) {
    if (n >= mDirectoryBlocks.size() || mDirectoryBlocks[n]) return false;
    mDirectoryBlocks[n] = true;
  }
  return true;
}

void PrivPartition_t::Format(uint16_t rootDirectoryBlocks) { FormatWithRoot(rootDirectoryBlocks, true); }

void PrivPartition_t::Format(const std::vector<unsigned long>& fileSizes) {
  FormatWithRoot(UsedBlocks_t(fileSizes, BlockSize()).RootDirectoryBlocks(), true);
}

void PrivPartition_t::FormatForUserData() {
  if (BlockSize() > std::numeric_limits<uint32_t>::max()) BASE_THROW(base::except::OutOfRange_t, L"block size");
  const uint64_t perBlock = BlockSize() / gcSectorSize;
  const double blocks = mBoot.BlockCount();
  uint64_t sectors = 240;
  uint64_t n = (sectors + perBlock - 1) / perBlock;
  while (sectors > 0 && static_cast<double>(n) / blocks > 0.1) {
    --sectors;
    n = (sectors + perBlock - 1) / perBlock;
  }
  // A partition too small to spare a tenth of its blocks for the root holds no user data.
  if (n == 0) BASE_THROW(DiskFull_t);
  FormatWithRoot(static_cast<uint16_t>(n), false);
}

void PrivPartition_t::FormatWithRoot(uint16_t rootBlocks, bool readOnly) {
  BASE_ASSERT(rootBlocks != 0);
  const uint64_t blockSize = BlockSize();
  if (blockSize > std::numeric_limits<uint32_t>::max()) BASE_THROW(base::except::OutOfRange_t, L"block size");
  const uint64_t firstRecord = uint64_t{mBoot.FirstDirectorySector()} * DirectoryRecord_t::mcSize;
  const uint64_t rootBytes = uint64_t{rootBlocks} * blockSize;
  const uint32_t ownRecords = DirRecordsNeeded(rootBlocks);
  // A root too small for its own records could not be found again.
  if (rootBytes < firstRecord + ownRecords * DirectoryRecord_t::mcSize) BASE_THROW(RootDirFull_t);
  if (rootBlocks > mBoot.BlockCount()) BASE_THROW(DiskFull_t);

  mRoot.reset();
  mRootFile.reset();
  ResetFreeMap();
  mRootFile = std::make_unique<FileBuffer_t>(std::wstring(), true, false, 0, std::vector<uint16_t>(), *this, nullptr);
  FileBuffer_t& root = *mRootFile;
  root.Open(FileBuffer_t::eWrite);
  {
    const std::vector<unsigned char> zeros(firstRecord - gcSectorSize, 0);
    uint64_t position = gcSectorSize;
    root.Write(zeros.data(), zeros.size(), position);
    const std::vector<unsigned char> filler(rootBytes - firstRecord, gcNoData);
    root.Write(filler.data(), filler.size(), position);
    OFileBufStream_t out(root, firstRecord);
    glo::Optional_t<bool> attribute;
    attribute.Value(readOnly);
    for (uint32_t part = 0; part < ownRecords; ++part) {
      DirectoryRecord_t record;
      record.Allocate(root, static_cast<uint8_t>(part), attribute);
      record.Write(out);
    }
    const DirectoryRecord_t free;
    for (uint64_t p = firstRecord + ownRecords * DirectoryRecord_t::mcSize; p < rootBytes; p += DirectoryRecord_t::mcSize) {
      free.Write(out);
    }
  }
  root.Close();
  root.SetReadOnlyFlag(readOnly);
  mRoot = std::make_unique<DirectoryImpl_t>(root, nullptr);
  mRoot->Flush();
}

uint16_t PrivPartition_t::ShrinkToUsedBlocks() {
  // The partition keeps every block up to its highest used one: blocks are cut only from
  // its end, so no used block is lost, even when free blocks lie below a used one.
  uint32_t keep = static_cast<uint32_t>(mFree.size());
  while (keep > 0 && mFree[keep - 1]) --keep;
  const uint16_t cut = static_cast<uint16_t>(mFree.size() - keep);
  if (cut == 0) return 0;
  mFree.resize(keep);
  mExtraListings.resize(keep);
  mDirectoryBlocks.resize(keep);
  mNextFree = std::min<uint32_t>(mNextFree, keep);
  mBoot.SetBlockCount(static_cast<uint16_t>(keep));
  mCache->Shrink(keep);
  return cut;
}

// --- the disk's state

DiskImpl_t::DiskImpl_t(const glo::SmartPtr_t<Media_t>& media, uint64_t cacheCapacity, uint8_t mask)
    : mMedia(media), mCacheCapacity(cacheCapacity), mFirst(*media, mask) {}

DiskImpl_t::DiskImpl_t(const glo::SmartPtr_t<Media_t>& media, uint64_t cacheCapacity, const Geometry_t& geometry)
    : mMedia(media), mCacheCapacity(cacheCapacity), mFirst(geometry) {}

DiskImpl_t::DiskImpl_t(const DiskImpl_t& source, const glo::SmartPtr_t<Media_t>& media)
    : mMedia(media), mCacheCapacity(source.mCacheCapacity), mFirst(source.mFirst) {}

bool DiskImpl_t::AnyPartitionDirty() const {
  return std::any_of(mPartitions.begin(), mPartitions.end(),
                     [](const auto& partition) { return partition && partition->Cache().IsDirty(); });
}

DiskImpl_t::~DiskImpl_t() {
  if (AnyPartitionDirty()) {
    try {
      Write1stSectorOfPartition(0);
    } catch (...) {
    }
  }
  for (auto it = mPartitions.rbegin(); it != mPartitions.rend(); ++it) {
    try {
      it->reset();
    } catch (...) {
    }
  }
}

void DiskImpl_t::Flush() {
  if (AnyPartitionDirty()) Write1stSectorOfPartition(0);
  for (const auto& partition : mPartitions) {
    if (partition) partition->Cache().Flush();
  }
}

PrivPartition_t& DiskImpl_t::Partition(unsigned long i) {
  BASE_ASSERT(i < PartitionCount());
  if (!mPartitions[i]) {
    const uint32_t start = mFirst.Partitions().Descriptors()[i].Start();
    const BootRecord_t boot =
        i == 0 ? mFirst.Boot() : FirstPartitionSector_t(*mMedia, start, mFirst.Mask()).Boot();
    mPartitions[i] = PrivPartition_t::Open(*this, static_cast<unsigned>(i), boot, start);
  }
  return *mPartitions[i];
}

PrivPartition_t& DiskImpl_t::CreatePartition(const std::wstring& label, const PartitionParams_t& params,
                                             bool userImage) {
  const uint64_t sectors = static_cast<uint64_t>(params.BlockCount()) << params.BlockShift();
  if (mFirst.UnpartitionedSectors() < sectors) BASE_THROW(DiskFull_t);
  const unsigned long index = PartitionCount();
  BASE_ASSERT(index < 4);
  mFirst.AppendPartition(static_cast<uint32_t>(sectors), userImage);
  const Geometry_t& geometry = mFirst.Header().Geometry();
  const BootRecord_t boot(params.BlockCount(), label, geometry, params.BlockShift());
  const uint32_t start = mFirst.Partitions().Descriptors()[index].Start();
  unsigned char sector[gcSectorSize];
  if (index == 0) {
    mFirst.Boot() = boot;
    mFirst.Write(sector);
  } else {
    FirstPartitionSector_t(boot).Write(sector);
  }
  mPartitions[index] = PrivPartition_t::Create(*this, static_cast<unsigned>(index), boot, start, sector);
  return *mPartitions[index];
}

void DiskImpl_t::PartitionMagic() {
  BASE_ASSERT(PartitionCount() > 0);
  const unsigned long last = PartitionCount() - 1;
  PrivPartition_t& partition = Partition(last);
  const uint16_t cut = partition.ShrinkToUsedBlocks();
  if (cut == 0) BASE_THROW(DiskFull_t);
  const uint16_t count = partition.Boot().BlockCount();
  if (last == 0) mFirst.Boot().SetBlockCount(count);
  mFirst.Partitions().Descriptors()[last].Resize(static_cast<uint32_t>(count) << partition.Boot().BlockShift(),
                                                 mFirst.Header().Geometry());
  if (last != 0) Write1stSectorOfPartition(0);
  Write1stSectorOfPartition(last);
}

void DiskImpl_t::Write1stSectorOfPartition(unsigned long i) {
  BASE_ASSERT(i < PartitionCount());
  unsigned char sector[gcSectorSize];
  if (i == 0) {
    mFirst.Write(sector);
    if (PrivPartition_t* partition = mPartitions[0].get()) {
      Block_t& block = partition->Cache().GetBlockForWriting(0);
      std::memcpy(block.Bytes(), sector, gcSectorSize);
      return;
    }
    // No cached copy of block 0 exists: the sector goes straight to the medium.
    if (mMedia->IsReadOnly()) BASE_THROW(fil::BadFile_t, std::wstring());
    Enigma_t<unsigned char>(mFirst.Mask()).Apply(sector, gcSectorSize);
    mMedia->Seek(0);
    mMedia->Write(sector, gcSectorSize);
    return;
  }
  PrivPartition_t* partition = mPartitions[i].get();
  BASE_ASSERT(partition != nullptr);
  FirstPartitionSector_t(partition->Boot()).Write(sector);
  Block_t& block = partition->Cache().GetBlockForWriting(0);
  std::memcpy(block.Bytes(), sector, gcSectorSize);
}

}  // namespace dsk
