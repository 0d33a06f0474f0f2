// The pooled memory manager that the XML parser library allocates from. Includes the
// parser library's headers: include it only where the manager itself is needed.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include <xercesc/framework/MemoryManager.hpp>

#include "WIN_Lock.h"

namespace xml {

class MemoryManager_t : public xercesc::MemoryManager {
 public:
  // Chunk sizes of the pools: 16, 32, ..., 256 bytes.
  static constexpr std::size_t mcChunkStep = 16;
  static constexpr std::size_t mcPoolCount = 16;
  static constexpr std::size_t mcFirstBlockChunks = 4096;
  // Allocation fails once more than this many bytes are in use (plus the headroom).
  static constexpr uint64_t mcLimit = 1000000000ULL;
  // The extra room granted while an out-of-memory failure unwinds.
  static constexpr uint64_t mcHeadroom = 1000000ULL;

  MemoryManager_t();
  ~MemoryManager_t() override;
  MemoryManager_t(const MemoryManager_t&) = delete;
  MemoryManager_t& operator=(const MemoryManager_t&) = delete;

  xercesc::MemoryManager* getExceptionMemoryManager() override;
  void* allocate(XMLSize_t size) override;
  void deallocate(void* p) override;

  uint64_t BytesInUse() const;
  uint64_t PeakBytes() const;
  uint64_t Headroom() const;

 private:
  class Pool_t;
  class Blocks_t;
  [[noreturn]] void Fail();

  mutable win::CriticalSection_t mLock;
  // The pools' blocks by address, so that a deallocation finds its pool at once; declared
  // before the pools, which give their blocks back when they go.
  std::unique_ptr<Blocks_t> mBlocks;
  std::array<std::unique_ptr<Pool_t>, mcPoolCount> mPools;
  uint64_t mBytesInUse = 0;
  uint64_t mPeakBytes = 0;
  uint64_t mHeadroom = 0;
};

}  // namespace xml
