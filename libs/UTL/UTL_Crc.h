// utl::Crc_t: stateless table-driven CRC routines. The caller holds the running value,
// chooses the start value and applies the completion.
//
//   CRC-16, reflected CCITT polynomial 0x1021 (constant 0x8408): start 0x0000 and stride 1
//   give CRC-16/KERMIT; start 0xFFFF with the result inverted by the caller, CRC-16/X-25.
//   CRC-32 of IEEE 802.3, reflected (constant 0xEDB88320): start 0xFFFFFFFF, one step per
//   byte, then CompleteCrc32Byte, gives the standard CRC-32.
#pragma once

#include <cstdint>

namespace utl {

class Crc_t {
 public:
  // Feeds the bytes at positions 0, stride, 2 * stride, ... below length (stride >= 1).
  static uint16_t UpdateCrc16(uint16_t crc, const void* data, uint32_t length, uint32_t stride);
  static uint16_t UpdateCrc16Byte(uint16_t crc, unsigned char byte);
  static uint32_t UpdateCrc32Byte(uint32_t crc, unsigned char byte);
  // The final value: all bits of the running value inverted.
  static uint32_t CompleteCrc32Byte(uint32_t crc) { return ~crc; }
};

}  // namespace utl
