#include "XML_MemoryManager.h"

#include <malloc.h>

#include <cstdlib>
#include <new>

#include <boost/pool/pool.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/PlatformUtils.hpp>

namespace xml {

// One fixed-size chunk pool; its first block holds 4096 chunks, every later block
// twice as many as the one before.
class MemoryManager_t::Pool_t {
 public:
  explicit Pool_t(std::size_t chunkSize)
      : mChunkSize(chunkSize), mPool(chunkSize, mcFirstBlockChunks, 0) {}
  std::size_t ChunkSize() const { return mChunkSize; }
  void* Take() { return mPool.malloc(); }
  bool Owns(void* p) { return mPool.is_from(p); }
  void Give(void* p) { mPool.free(p); }

 private:
  std::size_t mChunkSize;
  boost::pool<boost::default_user_allocator_new_delete> mPool;
};

MemoryManager_t::MemoryManager_t() {
  for (std::size_t i = 0; i < mcPoolCount; ++i) {
    mPools[i] = std::make_unique<Pool_t>((i + 1) * mcChunkStep);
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
  for (auto& pool : mPools) {
    if (pool->Owns(p)) {
      pool->Give(p);
      mBytesInUse -= pool->ChunkSize();
      return;
    }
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
