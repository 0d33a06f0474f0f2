// A reader of a bit string held in a caller-owned byte buffer, least significant bit of each
// byte first: the whole bytes, then the given number of low bits of one more byte.
#pragma once

#include <cstdint>

namespace mdr {

class BitQueue_t {
 public:
  // A bit address in a file: byte offset and bit number within that byte (0 = least
  // significant).
  struct BitAddr_t {
    uint32_t mByte = 0;
    uint8_t mBit = 0;
  };

  BitQueue_t(uint8_t const* data, uint32_t wholeBytes, uint8_t extraBits);

  void reset();
  bool end() const;
  // The next n bits (n at most 32), bit 0 of the result being the first bit read; taken
  // tells how many bits were read (fewer at the end of the string, 0 there or for n = 0).
  uint32_t pop_uintx(uint8_t n, uint8_t& taken);

 private:
  uint8_t const* mData;
  uint32_t mBytes;
  uint32_t mPos = 0;
  uint8_t mExtraBits;
  uint8_t mBit = 0;
};

}  // namespace mdr
