/*
 * Packs values into a fixed buffer; append empties the whole bytes when the next value would not
 * fit, and finish hands over the rest.
 */
#include "MDR_BitListBuffer.h"

#include "MDR_Trimmer.h"

namespace mdr {

void BitListBuffer_t::flush_whole_bytes() {
  if (mByteIdx == 0) return;
  mSink(mBuf, mByteIdx);
  mWritten += mByteIdx;
  // Saved before the memset, because its low bits have not gone to the sink.
  unsigned char const partial = mBuf[mByteIdx];
  std::memset(mBuf, 0, sizeof mBuf);
  if (mBitPos != 0) mBuf[0] = partial;
  mByteIdx = 0;
}

void BitListBuffer_t::append(uint32_t value, unsigned bits) {
  if (held() + bits > kBits) flush_whole_bytes();
  Trimmer_t::bit_pack_buffer(mBuf, &mByteIdx, &mBitPos, bits, value);
}

void BitListBuffer_t::finish() {
  unsigned const n = mByteIdx + (mBitPos != 0 ? 1 : 0);
  if (n != 0) {
    mSink(mBuf, n);
    mWritten += n;
  }
  std::memset(mBuf, 0, sizeof mBuf);
  mByteIdx = 0;
  mBitPos = 0;
}

}  // namespace mdr
