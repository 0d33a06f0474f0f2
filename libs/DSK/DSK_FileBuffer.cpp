/*
 * Translates byte positions of a file into blocks of its partition: byte p lies in mBlocks[p >>
 * mBlockExponent] at offset p & mBlockMask. Open admits many readers or one writer; growing or
 * cutting the file sets mDirty, and the last Close then flushes the directory that records size
 * and blocks. A buffer without mDirectory is a root directory, which has no parent to flush and
 * must keep its blocks adjacent. The two streams at the end add a position and stream state to a
 * buffer that somebody else has opened.
 */
#include "DSK_FileBuffer.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "BASE_Exception.h"
#include "DSK_DirectoryImpl.h"
#include "DSK_Enigma.h"
#include "DSK_Exception.h"
#include "DSK_PrivPartition.h"
#include "FIL_Exception.h"

namespace dsk {

FileBuffer_t::FileBuffer_t(const std::wstring& name, bool isDirectory, bool readOnly, uint64_t size,
                           const std::vector<uint16_t>& blocks, PrivPartition_t& partition,
                           DirectoryImpl_t* directory)
    : mName(name),
      mReadOnly(readOnly),
      mIsDirectory(isDirectory),
      mSize(size),
      mBlocks(blocks),
      mPartition(partition),
      mDirectory(directory),
      mBlockSize(partition.BlockSize()),
      mBlockExponent(partition.BlockExponent()) {
  if (mBlockSize - 1 > std::numeric_limits<uint32_t>::max()) {
    BASE_THROW(base::except::OutOfRange_t, L"block size");
  }
  mBlockMask = static_cast<uint32_t>(mBlockSize - 1);
  // Claims the listed blocks, so that a file that grows later is not given one of them. A number
  // outside the partition ends the construction with an exception.
  for (uint16_t block : mBlocks) partition.AllocateBlock(block);
}

FileBuffer_t::~FileBuffer_t() = default;

void FileBuffer_t::Open(AccessMode_t mode) {
  if (mOpenCount != 0) {
    // Further openings are possible only between readers, so mMode stays right for all of them
    // while the count is above zero.
    if (mMode == eWrite || mode == eWrite) BASE_THROW(fil::FileIsOpen_t, mName);
    ++mOpenCount;
    return;
  }
  if (mode == eWrite && mReadOnly) BASE_THROW(fil::BadFile_t, mName);
  mMode = mode;
  mOpenCount = 1;
  // One block of working space for partial writes and cuts; only a writer needs it, and the last
  // Close frees it.
  if (mode == eWrite) mScratch.assign(mBlockSize, 0);
}

void FileBuffer_t::Close() {
  if (mOpenCount == 0) BASE_THROW(fil::FileNotOpen_t, mName);
  if (--mOpenCount != 0) return;
  if (mDirty && mDirectory) {
    // Count and flag are settled before the flush: if Flush throws, the buffer is already closed
    // and no longer marked as changed.
    mDirty = false;
    mScratch.clear();
    mScratch.shrink_to_fit();
    mDirectory->Flush();
    return;
  }
  mScratch.clear();
  mScratch.shrink_to_fit();
}

void FileBuffer_t::Read(void* dst, uint64_t n, uint64_t& position) {
  if (mOpenCount == 0) BASE_THROW(fil::FileNotOpen_t, mName);
  if (n == 0) return;
  const uint64_t start = position;
  if ((start >> mBlockExponent) >= mBlocks.size()) BASE_THROW(fil::BadFilePosition_t, mName, start);
  const uint64_t end = start + n;
  position = end;
  // The first test catches a sum that wrapped around 64 bits and would otherwise look like a
  // small, valid end.
  if (end < start || end > mSize) BASE_THROW(fil::BadFilePosition_t, mName, end);
  // A size larger than the blocks listed (a damaged directory) ends the file early.
  if (((end - 1) >> mBlockExponent) >= mBlocks.size()) BASE_THROW(fil::BadFilePosition_t, mName, end);
  CopyOut(start, dst, n);
}

// With 512-byte blocks, 1500 bytes from position 700 start in list entry 1 at offset 188: 324
// bytes come from there, entries 2 and 3 follow as two whole blocks, and the last 152 come from
// entry 4.
void FileBuffer_t::CopyOut(uint64_t position, void* dst, uint64_t n) const {
  auto* out = static_cast<unsigned char*>(dst);
  uint64_t index = position >> mBlockExponent;
  uint64_t offset = position & mBlockMask;
  while (n > 0) {
    if (offset == 0 && n >= mBlockSize) {
      // Whole blocks go to the caller in one piece (runs of adjacent ones in one read).
      const uint64_t whole = n >> mBlockExponent;
      mPartition.ReadBlocks(mBlocks.data() + index, whole, out);
      out += whole << mBlockExponent;
      n -= whole << mBlockExponent;
      index += whole;
      continue;
    }
    const uint64_t count = std::min<uint64_t>(n, mBlockSize - offset);
    const Block_t& block = mPartition.GetBlock(mBlocks[index]);
    std::memcpy(out, block.Bytes() + offset, count);
    out += count;
    n -= count;
    offset = 0;
    ++index;
  }
}

// The argument is the total the file should have, not the number to add. If the partition runs out
// midway, the blocks gained so far stay in the list, and mDirty makes the last Close record them.
void FileBuffer_t::AllocateUpTo(uint64_t blocks) {
  const std::size_t before = mBlocks.size();
  while (mBlocks.size() < blocks) {
    mBlocks.push_back(mPartition.AllocateBlock());
    mDirty = true;
  }
  // A root directory's blocks must follow each other: its records are found by position.
  // Blocks that do not are given back, so that a later write cannot put records where a
  // reader never looks.
  if (!mDirectory && mBlocks.size() > before) {
    // Starts at the first new block and compares it with the last old one; in an empty list the
    // first block has nothing to follow. A root holding blocks 0 and 1 that is given block 5
    // returns it and throws.
    for (std::size_t i = std::max<std::size_t>(before, 1); i < mBlocks.size(); ++i) {
      if (mBlocks[i] == mBlocks[i - 1] + 1) continue;
      while (mBlocks.size() > before) {
        mPartition.ReleaseBlock(mBlocks.back());
        mBlocks.pop_back();
      }
      BASE_THROW(RootDirFull_t);
    }
  }
}

void FileBuffer_t::Write(const void* src, uint64_t n, uint64_t& position) {
  if (mOpenCount == 0) BASE_THROW(fil::FileNotOpen_t, mName);
  if (n == 0) return;
  const uint64_t start = position;
  const uint64_t end = start + n;
  // Sizes are 32 bits in the directory records.
  if (end < start || end > std::numeric_limits<uint32_t>::max()) {
    BASE_THROW(base::except::OutOfRange_t, L"file size");
  }
  position = end;
  // Rounds up to whole blocks: an end at 1025 needs three blocks of 512. Allocation comes before
  // the size changes, so a full partition leaves mSize as it was.
  AllocateUpTo((end + mBlockSize - 1) >> mBlockExponent);
  // A larger size must reach the directory record too, also when no block was added.
  if (end > mSize) {
    mSize = end;
    mDirty = true;
  }
  BASE_ASSERT(mMode == eWrite && !mScratch.empty());
  const auto* in = static_cast<const unsigned char*>(src);
  uint64_t index = start >> mBlockExponent;
  uint64_t offset = start & mBlockMask;
  while (n > 0) {
    const uint64_t count = std::min<uint64_t>(n, mBlockSize - offset);
    if (count == mBlockSize) {
      mPartition.WriteBlock(mBlocks[index], in);
    } else {
      // A partly covered block is read first, because blocks are written whole and the bytes
      // around the new ones must survive.
      mPartition.ReadBlock(mBlocks[index], mScratch.data());
      std::memcpy(mScratch.data() + offset, in, count);
      mPartition.WriteBlock(mBlocks[index], mScratch.data());
    }
    in += count;
    n -= count;
    offset = 0;
    ++index;
  }
}

void FileBuffer_t::Truncate(uint64_t length) {
  if (mOpenCount == 0) BASE_THROW(fil::FileNotOpen_t, mName);
  if (mReadOnly) BASE_THROW(fil::BadFile_t, mName);
  // An unchanged length returns before the check of the mode and leaves the file unmarked.
  if (length == mSize) return;
  BASE_ASSERT(mMode == eWrite && length <= mSize);
  const uint64_t offset = length & mBlockMask;
  // A size beyond the listed blocks (a damaged directory) has no block to fill there.
  if (offset != 0 && (length >> mBlockExponent) < mBlocks.size()) {
    const uint16_t block = mBlocks[length >> mBlockExponent];
    mPartition.ReadBlock(block, mScratch.data());
    // Fills the rest of the last kept block: a cut to 700 with 512-byte blocks overwrites block
    // entry 1 from offset 188 and keeps two blocks.
    std::memset(mScratch.data() + offset, gcNoData, mBlockSize - offset);
    mPartition.WriteBlock(block, mScratch.data());
  }
  const uint64_t keep = (length + mBlockSize - 1) >> mBlockExponent;
  while (mBlocks.size() > keep) {
    mPartition.ReleaseBlock(mBlocks.back());
    mBlocks.pop_back();
    mDirty = true;
  }
  // Set even when no block was released, as the directory record must still receive the new size.
  mDirty = true;
  mSize = length;
}

// The attribute is flushed at once, since the file has to be closed and no later Close would write
// it. A root directory has no parent, so only the flag in memory changes.
void FileBuffer_t::SetReadOnly() {
  if (mOpenCount != 0) BASE_THROW(fil::FileIsOpen_t, mName);
  if (mReadOnly) return;
  mReadOnly = true;
  if (mDirectory) mDirectory->Flush();
}

void FileBuffer_t::ClearReadOnly() {
  if (mOpenCount != 0) BASE_THROW(fil::FileIsOpen_t, mName);
  if (!mReadOnly) return;
  mReadOnly = false;
  if (mDirectory) mDirectory->Flush();
}

// --- input stream

IFileBufStream_t::IFileBufStream_t(FileBuffer_t& file, uint64_t position) : mFile(file), mPosition(position) {}

IFileBufStream_t::~IFileBufStream_t() = default;

// All or nothing: a request beyond the end copies no byte, leaves the position and sets
// overrunbit. Reading exactly up to the end succeeds and sets endbit; the next read then overruns.
void IFileBufStream_t::BinInput(void* dst, unsigned long n) {
  if (!mFile.IsOpen() || !good()) return;
  if (eof() || mPosition + n > mFile.Size()) {
    setstate(overrunbit);
    return;
  }
  // FileBuffer_t::Read can move its argument and still throw; working on a copy keeps mPosition at
  // the last good place.
  uint64_t position = mPosition;
  mFile.Read(dst, n, position);
  mPosition = position;
  if (mPosition == mFile.Size()) setstate(endbit);
}

void IFileBufStream_t::ignore(unsigned long n) {
  if (!mFile.IsOpen() || !good() || n == 0) return;
  if (eof()) {
    setstate(overrunbit);
    return;
  }
  // Unlike BinInput, a skip that is too long stops at the end: skipping 100 bytes with 40 left
  // sets endbit, and only a further skip sets overrunbit.
  mPosition = std::min<uint64_t>(mFile.Size(), mPosition + n);
  if (mPosition == mFile.Size()) setstate(endbit);
}

// Appends to `out` without clearing it, up to a zero byte that is consumed but not stored. If the
// file ends first, the characters read so far remain in `out` and overrunbit is set.
void IFileBufStream_t::StringInput(std::string& out) {
  if (!mFile.IsOpen() || !good()) return;
  for (;;) {
    if (mPosition >= mFile.Size()) {
      setstate(overrunbit);
      return;
    }
    unsigned char c = 0;
    uint64_t position = mPosition;
    mFile.Read(&c, 1, position);
    mPosition = position;
    if (c == 0) break;
    out.push_back(static_cast<char>(c));
  }
  if (mPosition == mFile.Size()) setstate(endbit);
}

// Goes through StringInput, so position and state bits end up the same as for a string that is
// kept.
void IFileBufStream_t::ignore_string() {
  std::string dropped;
  StringInput(dropped);
}

int IFileBufStream_t::peek() {
  if (!mFile.IsOpen() || !good() || eof() || mPosition >= mFile.Size()) return -1;
  // Read, not copied out directly: a size beyond the listed blocks (a damaged directory)
  // is refused there instead of reading past the block list.
  unsigned char c = 0;
  uint64_t position = mPosition;
  mFile.Read(&c, 1, position);
  return c;
}

void IFileBufStream_t::seekg(unsigned long position) {
  if (!mFile.IsOpen() || !good()) return;
  if (position > mFile.Size()) {
    setstate(overrunbit);
    return;
  }
  mPosition = position;
}

unsigned long IFileBufStream_t::tellg() const { return good() ? mPosition : static_cast<unsigned long>(-1); }

unsigned long IFileBufStream_t::RemainingSize() const {
  // Compared first, because the subtraction is unsigned and the file may have been cut below this
  // position.
  return mPosition >= mFile.Size() ? 0 : mFile.Size() - mPosition;
}

// --- output stream

OFileBufStream_t::OFileBufStream_t(FileBuffer_t& file, uint64_t position) : mFile(file), mPosition(position) {}

OFileBufStream_t::~OFileBufStream_t() = default;

void OFileBufStream_t::seekp(unsigned long position) {
  if (!mFile.IsOpen() || !good()) return;
  // The end itself is allowed, as that is where the file grows; going beyond it would leave a gap
  // of unwritten bytes.
  if (position > mFile.Size()) {
    setstate(overrunbit);
    return;
  }
  mPosition = position;
}

unsigned long OFileBufStream_t::tellp() const {
  return mFile.IsOpen() && good() ? mPosition : static_cast<unsigned long>(-1);
}

void OFileBufStream_t::BinOutput(void const* src, unsigned long n) {
  if (!mFile.IsOpen() || !good()) return;
  // The copy keeps mPosition in place when Write throws, for instance on a full partition.
  uint64_t position = mPosition;
  mFile.Write(src, n, position);
  mPosition = position;
}

}  // namespace dsk
