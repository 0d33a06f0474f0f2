// dsk::Block_t, one block of a partition held in memory, and dsk::Cache_t, the block cache
// of an open partition: blocks by number, most recently used first, written back to the
// medium (masked) when they leave the cache or the cache is destroyed.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "DSK_Enigma.h"

namespace dsk {

class BootRecord_t;
class Media_t;

class Block_t {
 public:
  // Loads the block from the medium (when `load`): bytes beyond its end read as 0xFF.
  Block_t(uint16_t number, uint8_t exponent, Media_t& media, Enigma_t<unsigned char> mask, uint64_t base,
          bool load = true);
  // Writes the block back when dirty; errors are swallowed.
  ~Block_t();
  Block_t(const Block_t&) = delete;
  Block_t& operator=(const Block_t&) = delete;

  // Points the clean block at another number and loads it (when `load`).
  void Reset(uint16_t number, uint64_t position, bool load);

  // Writes the block to the medium when dirty (padding a shorter medium with 0xFF up to
  // it) and marks it clean; errors pass.
  void WriteBack();

  uint16_t Number() const { return mNumber; }
  unsigned char* Bytes() { return mBytes.data(); }
  const unsigned char* Bytes() const { return mBytes.data(); }
  uint64_t Size() const { return mBytes.size(); }
  bool IsDirty() const { return mDirty; }
  void MarkDirty() { mDirty = true; }
  // Gives up the unwritten changes: the block is not written back.
  void MarkClean() { mDirty = false; }

 private:
  void Load();

  uint16_t mNumber;
  uint64_t mPosition;
  std::vector<unsigned char> mBytes;
  bool mDirty = false;
  Media_t& mMedia;
  Enigma_t<unsigned char> mMask;
};

class Cache_t {
 public:
  Cache_t(Media_t& media, const BootRecord_t& boot, uint64_t capacity, uint8_t mask, uint64_t startSector);
  // An empty cache over another medium with this one's capacity, extent, exponent, mask and base.
  Cache_t(const Cache_t& other, Media_t& media);
  // Writes back the dirty blocks; errors are swallowed.
  ~Cache_t();
  Cache_t(const Cache_t&) = delete;
  Cache_t& operator=(const Cache_t&) = delete;

  // Copies block n out. n above the extent is a broken precondition; n equal to it grows
  // the extent (fil::BadFile_t on a read-only medium).
  void ReadBlock(uint16_t n, unsigned char* out);
  // Copies whole blocks out, in the order given: cached blocks from the cache, runs of
  // adjacent uncached blocks straight from the medium in one read each (they are not
  // cached). Every number must lie below the extent.
  void ReadBlocks(const uint16_t* numbers, std::size_t count, unsigned char* out);
  // Copies a whole block in and marks it dirty (fil::BadFile_t on a read-only medium).
  void WriteBlock(uint16_t n, const unsigned char* in);
  // Block n, loaded on a miss.
  Block_t& GetBlock(uint16_t n);
  // Marks block n dirty after its bytes were changed in place (fil::BadFile_t on a
  // read-only medium, before anything changes: call it before the change).
  Block_t& GetBlockForWriting(uint16_t n);
  // Writes back every dirty block now; errors pass.
  void Flush();

  bool IsDirty() const { return mDirty; }
  uint32_t Extent() const { return mExtent; }
  // The partition now ends at `extent` blocks: cached blocks behind it are never written
  // back, since those sectors may be given to another partition.
  void Shrink(uint32_t extent);
  uint8_t Exponent() const { return mExponent; }
  uint64_t BlockSize() const { return uint64_t{1} << mExponent; }
  uint64_t Base() const { return mBase; }
  Media_t& Media() const { return mMedia; }

 private:
  struct Blocks_t;
  Block_t& Fetch(uint16_t n, bool load);
  void RequireWritable() const;

  Media_t& mMedia;
  std::unique_ptr<Blocks_t> mBlocks;
  // The block that last left the cache, refilled for the next miss instead of a new one.
  std::unique_ptr<Block_t> mRecycled;
  uint64_t mCapacity;
  uint32_t mExtent;
  uint8_t mExponent;
  bool mDirty = false;
  Enigma_t<unsigned char> mMask;
  uint64_t mBase;
  Block_t* mLastBlock = nullptr;
};

}  // namespace dsk
