/*
 * Reads a bit string in pieces of at most one byte, the read position being shared by pop_uintx,
 * end and reset.
 */
#include "MDR_BitQueue.h"

#include <algorithm>

namespace mdr {

BitQueue_t::BitQueue_t(uint8_t const* data, uint32_t wholeBytes, uint8_t extraBits)
    : mData(data), mBytes(wholeBytes), mExtraBits(static_cast<uint8_t>(extraBits & 7)) {}

void BitQueue_t::reset() {
  mPos = 0;
  mBit = 0;
}

bool BitQueue_t::end() const { return mPos >= mBytes && mBit >= mExtraBits; }

uint32_t BitQueue_t::pop_uintx(uint8_t n, uint8_t& taken) {
  taken = 0;
  if (n > 32) n = 32;
  uint32_t value = 0;
  while (taken < n && !end()) {
    // In the trailing partial byte only the bits before the extra-bit count are valid.
    unsigned const limit = mPos < mBytes ? 8u : mExtraBits;
    // A piece stops at the request or at the byte's limit: with mBit 6 and n 5 in whole bytes it
    // takes 2 bits, then 3 from the next byte, placed from bit 2.
    unsigned const k = std::min<unsigned>(n - taken, limit - mBit);
    uint32_t const bits = (static_cast<uint32_t>(mData[mPos]) >> mBit) & ((1u << k) - 1u);
    value |= bits << taken;
    taken = static_cast<uint8_t>(taken + k);
    mBit = static_cast<uint8_t>(mBit + k);
    if (mBit == 8) {
      mBit = 0;
      ++mPos;
    }
  }
  return value;
}

}  // namespace mdr
