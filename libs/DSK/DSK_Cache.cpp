#include "DSK_Cache.h"

#include <algorithm>
#include <cstring>

#include "BASE_Exception.h"
#include "DSK_FirstImageSector.h"
#include "DSK_Media.h"
#include "FIL_Exception.h"
#include "GLO_MRUCache.h"

namespace dsk {

// --- block

Block_t::Block_t(uint16_t number, uint8_t exponent, Media_t& media, Enigma_t<unsigned char> mask, uint64_t base,
                 bool load)
    : mNumber(number),
      mPosition(base + (static_cast<uint64_t>(number) << exponent)),
      mBytes(std::size_t{1} << exponent),
      mMedia(media),
      mMask(mask) {
  if (load) Load();
}

Block_t::~Block_t() {
  try {
    WriteBack();
  } catch (...) {
  }
}

void Block_t::Load() {
  mMedia.Seek(mPosition);
  uint64_t got = mMedia.Read(mBytes.data(), mBytes.size());
  got = std::min<uint64_t>(got, mBytes.size());
  std::memset(mBytes.data() + got, gcNoData, mBytes.size() - got);
  mMask.Apply(mBytes.data(), got);
}

void Block_t::Reset(uint16_t number, uint64_t position, bool load) {
  BASE_ASSERT(!mDirty);
  mNumber = number;
  mPosition = position;
  if (load) Load();
}

void Block_t::WriteBack() {
  if (!mDirty) return;
  mMask.Apply(mBytes.data(), mBytes.size());
  try {
    const uint64_t size = mMedia.Size();
    if (size < mPosition) {
      // The medium ends before the block: pad it with (masked) filler up to the block.
      std::vector<unsigned char> filler(static_cast<std::size_t>(std::min<uint64_t>(mPosition - size, 1 << 16)),
                                        static_cast<unsigned char>(gcNoData ^ mMask.Mask()));
      mMedia.Seek(size);
      for (uint64_t left = mPosition - size; left > 0;) {
        const uint64_t n = std::min<uint64_t>(left, filler.size());
        mMedia.Write(filler.data(), n);
        left -= n;
      }
    } else {
      mMedia.Seek(mPosition);
    }
    mMedia.Write(mBytes.data(), mBytes.size());
  } catch (...) {
    mMask.Apply(mBytes.data(), mBytes.size());
    throw;
  }
  mMask.Apply(mBytes.data(), mBytes.size());
  mDirty = false;
}

// --- cache

namespace DSK_Cache {
// A block that leaves the cache is written back at once, so that a later load of the same
// number reads what was written.
struct WriteBackOnRemoval_t {
  static void Removing(uint16_t const&, Block_t* block) {
    if (!block) return;
    try {
      block->WriteBack();
    } catch (...) {
    }
  }
};
}  // namespace DSK_Cache

struct Cache_t::Blocks_t {
  explicit Blocks_t(std::size_t capacity) : cache(capacity) {}
  glo::PointerMRUCache_t<uint16_t, Block_t, DSK_Cache::WriteBackOnRemoval_t> cache;
};

Cache_t::Cache_t(Media_t& media, const BootRecord_t& boot, uint64_t capacity, uint8_t mask, uint64_t startSector)
    : mMedia(media),
      mBlocks(std::make_unique<Blocks_t>(capacity)),
      mCapacity(capacity),
      mExtent(boot.BlockCount()),
      mExponent(boot.BlockExponent()),
      mMask(mask),
      mBase(startSector * gcSectorSize) {}

Cache_t::Cache_t(const Cache_t& other, Media_t& media)
    : mMedia(media),
      mBlocks(std::make_unique<Blocks_t>(other.mCapacity)),
      mCapacity(other.mCapacity),
      mExtent(other.mExtent),
      mExponent(other.mExponent),
      mMask(other.mMask),
      mBase(other.mBase) {}

Cache_t::~Cache_t() {
  try {
    mBlocks->cache.clear();
  } catch (...) {
  }
}

void Cache_t::RequireWritable() const {
  if (mMedia.IsReadOnly()) BASE_THROW(fil::BadFile_t, std::wstring());
}

Block_t& Cache_t::Fetch(uint16_t n, bool load) {
  if (mLastBlock && mLastBlock->Number() == n) return *mLastBlock;
  auto* node = mBlocks->cache.FindImpl(n);
  if (node) {
    mLastBlock = node->GetValue();
    return *mLastBlock;
  }
  // Loaded before it enters the cache, so that a failed read leaves the cache as it was; a
  // full cache then gives up its least recently used block, written back as it leaves, and
  // keeps it for the next miss.
  std::unique_ptr<Block_t> block;
  if (mRecycled) {
    mRecycled->Reset(n, mBase + (static_cast<uint64_t>(n) << mExponent), load);
    block = std::move(mRecycled);
  } else {
    block = std::make_unique<Block_t>(n, mExponent, mMedia, mMask, mBase, load);
  }
  mBlocks->cache.InsertImpl(n, block.get());
  mLastBlock = block.release();
  if (Block_t* spare = mBlocks->cache.TakeSpare()) {
    if (spare->IsDirty()) {
      delete spare;  // its write-back failed as it left: it is given up with its data
    } else {
      mRecycled.reset(spare);
    }
  }
  return *mLastBlock;
}

Block_t& Cache_t::GetBlock(uint16_t n) { return Fetch(n, true); }

Block_t& Cache_t::GetBlockForWriting(uint16_t n) {
  RequireWritable();
  BASE_ASSERT(n <= mExtent);
  Block_t& block = Fetch(n, true);
  block.MarkDirty();
  if (n == mExtent) ++mExtent;
  mDirty = true;
  return block;
}

void Cache_t::ReadBlock(uint16_t n, unsigned char* out) {
  BASE_ASSERT(n <= mExtent);
  if (n == mExtent) {
    RequireWritable();
    ++mExtent;
  }
  const Block_t& block = GetBlock(n);
  std::memcpy(out, block.Bytes(), block.Size());
}

void Cache_t::ReadBlocks(const uint16_t* numbers, std::size_t count, unsigned char* out) {
  const uint64_t size = BlockSize();
  for (std::size_t i = 0; i < count;) {
    BASE_ASSERT(numbers[i] < mExtent);
    auto* node = mBlocks->cache.FindImpl(numbers[i]);
    if (node) {
      std::memcpy(out, node->GetValue()->Bytes(), size);
      out += size;
      ++i;
      continue;
    }
    std::size_t run = 1;
    while (i + run < count && numbers[i + run] == numbers[i] + run && numbers[i + run] < mExtent &&
           !mBlocks->cache.FindImpl(numbers[i + run])) {
      ++run;
    }
    const uint64_t bytes = run * size;
    mMedia.Seek(mBase + (static_cast<uint64_t>(numbers[i]) << mExponent));
    const uint64_t got = std::min<uint64_t>(mMedia.Read(out, bytes), bytes);
    std::memset(out + got, gcNoData, bytes - got);
    mMask.Apply(out, got);
    out += bytes;
    i += run;
  }
}

void Cache_t::WriteBlock(uint16_t n, const unsigned char* in) {
  RequireWritable();
  BASE_ASSERT(n <= mExtent);
  // The whole block is replaced: a block not yet cached is not read first.
  Block_t& block = Fetch(n, false);
  std::memcpy(block.Bytes(), in, block.Size());
  block.MarkDirty();
  if (n == mExtent) ++mExtent;
  mDirty = true;
}

void Cache_t::Shrink(uint32_t extent) {
  for (auto const* node = mBlocks->cache.MostRecent(); node; node = decltype(mBlocks->cache)::Older(node)) {
    if (node->GetValue()->Number() >= extent) node->GetValue()->MarkClean();
  }
  mExtent = extent;
}

void Cache_t::Flush() {
  for (auto const* node = mBlocks->cache.MostRecent(); node; node = decltype(mBlocks->cache)::Older(node)) {
    node->GetValue()->WriteBack();
  }
}

}  // namespace dsk
