// mdr::BitListBuffer_t: the 1024-byte buffer through which the second-layout packers write
// bit-packed index lists. Values go in least significant bit first; before a value would
// take the buffer past 8192 bits, the whole bytes held are handed to the sink and the
// partial last byte moves to the front, so a list of any length needs no larger buffer.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>

namespace mdr {

class BitListBuffer_t {
 public:
  static constexpr unsigned kBytes = 1024;
  static constexpr unsigned kBits = 8 * kBytes;
  // The sink receives whole bytes in order.
  using Sink_t = std::function<void(unsigned char const* data, unsigned count)>;

  explicit BitListBuffer_t(Sink_t sink) : mSink(std::move(sink)) {}

  // Appends the low `bits` bits of value (bits at most 32).
  void append(uint32_t value, unsigned bits);
  // Hands over what is held, the last byte padded with zero bits; the buffer is then empty.
  void finish();
  // Bits held now.
  unsigned held() const { return 8 * mByteIdx + mBitPos; }
  // Bytes handed to the sink so far.
  uint64_t written() const { return mWritten; }

 private:
  void flush_whole_bytes();

  Sink_t mSink;
  unsigned char mBuf[kBytes + 8] = {};
  unsigned mByteIdx = 0;
  unsigned char mBitPos = 0;
  uint64_t mWritten = 0;
};

}  // namespace mdr
