#include "XML_MemoryManager.h"

#include <malloc.h>

#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <map>
#include <new>

#include <boost/pool/pool.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/PlatformUtils.hpp>

#include "GLO_HugePages.h"

namespace xml {

// The blocks of all pools of one manager, by start address, each with the pool that owns
// it. The pools' blocks never overlap, so the block that holds an address names the one
// pool that owns it.
class MemoryManager_t::Blocks_t {
 public:
  void Add(char* begin, std::size_t bytes, Pool_t* pool) { mBlocks[begin] = Block_t{begin + bytes, pool}; }
  // The pool whose block holds `p`, or null when no pool's block does.
  Pool_t* Owner(void* p) const {
    auto next = mBlocks.upper_bound(static_cast<char*>(p));
    if (next == mBlocks.begin()) return nullptr;
    const auto& [begin, block] = *std::prev(next);
    return static_cast<char*>(p) < block.end ? block.pool : nullptr;
  }

 private:
  struct Block_t {
    char* end;
    Pool_t* pool;
  };
  std::map<char*, Block_t> mBlocks;
};

// One fixed-size chunk pool; its first block holds 4096 chunks, every later block
// twice as many as the one before.
class MemoryManager_t::Pool_t {
 public:
  Pool_t(std::size_t chunkSize, Blocks_t& blocks)
      : mChunkSize(chunkSize), mBlocks(blocks), mPool(chunkSize, mcFirstBlockChunks, 0) {}
  std::size_t ChunkSize() const { return mChunkSize; }
  // A free chunk; a pool without one grows by its next block, which is entered in the
  // manager's block list.
  void* Take() {
    tGrowing = this;
    void* p = mPool.malloc();
    tGrowing = nullptr;
    return p;
  }
  void Give(void* p) { mPool.free(p); }

 private:
  // The blocks come from new[] and go back with delete[], as with boost's new/delete
  // allocator; a new block is entered in the block list of the pool that grows.
  struct BlockAllocator_t {
    typedef std::size_t size_type;
    typedef std::ptrdiff_t difference_type;
    static char* malloc(size_type bytes) {
      char* block = new (std::nothrow) char[bytes];
      if (block == nullptr || tGrowing == nullptr) return block;
      try {
        tGrowing->mBlocks.Add(block, bytes, tGrowing);
      } catch (const std::bad_alloc&) {
        delete[] block;
        return nullptr;  // the pool cannot grow
      }
      // A pool fills a new block at once (every chunk is linked into its free list), and
      // touching hundreds of megabytes of a large document's pools page by page costs more
      // than the parse of the pages' contents.
      glo::OfferHugePages(block, bytes);
      return block;
    }
    static void free(char* block) { delete[] block; }
  };

  // The pool that is taking a chunk on this thread (under the manager's lock).
  static thread_local Pool_t* tGrowing;

  std::size_t mChunkSize;
  Blocks_t& mBlocks;
  boost::pool<BlockAllocator_t> mPool;
};

thread_local MemoryManager_t::Pool_t* MemoryManager_t::Pool_t::tGrowing = nullptr;

MemoryManager_t::MemoryManager_t() : mBlocks(std::make_unique<Blocks_t>()) {
  for (std::size_t i = 0; i < mcPoolCount; ++i) {
    mPools[i] = std::make_unique<Pool_t>((i + 1) * mcChunkStep, *mBlocks);
  }
}

// The pools free all their blocks when they go.
MemoryManager_t::~MemoryManager_t() = default;

xercesc::MemoryManager* MemoryManager_t::getExceptionMemoryManager() {
  return xercesc::XMLPlatformUtils::fgMemoryManager;
}

void MemoryManager_t::Fail() {
  mHeadroom = mcHeadroom;
  throw xercesc::OutOfMemoryException();
}

void* MemoryManager_t::allocate(XMLSize_t size) {
  win::SmartCriticalSection_t guard(&mLock);
  if (mBytesInUse > mcLimit + mHeadroom) Fail();
  if (mBytesInUse <= mcLimit - mcHeadroom - 1) mHeadroom = 0;

  void* p = nullptr;
  if (size <= mcPoolCount * mcChunkStep) {
    const std::size_t index = size == 0 ? 0 : (size - 1) / mcChunkStep;
    Pool_t& pool = *mPools[index];
    try {
      p = pool.Take();
    } catch (const std::bad_alloc&) {
      p = nullptr;
    }
    if (p == nullptr) Fail();
    mBytesInUse += pool.ChunkSize();
  } else {
    p = std::malloc(size);
    if (p == nullptr) Fail();
    mBytesInUse += malloc_usable_size(p);
  }
  if (mPeakBytes < mBytesInUse) mPeakBytes = mBytesInUse;
  return p;
}

void MemoryManager_t::deallocate(void* p) {
  if (p == nullptr) return;
  win::SmartCriticalSection_t guard(&mLock);
  if (Pool_t* pool = mBlocks->Owner(p)) {
    pool->Give(p);
    mBytesInUse -= pool->ChunkSize();
    return;
  }
  mBytesInUse -= malloc_usable_size(p);
  std::free(p);
}

uint64_t MemoryManager_t::BytesInUse() const {
  win::SmartCriticalSection_t guard(&mLock);
  return mBytesInUse;
}

uint64_t MemoryManager_t::PeakBytes() const {
  win::SmartCriticalSection_t guard(&mLock);
  return mPeakBytes;
}

uint64_t MemoryManager_t::Headroom() const {
  win::SmartCriticalSection_t guard(&mLock);
  return mHeadroom;
}

}  // namespace xml
