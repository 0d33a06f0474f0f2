// The FIT file check: CRC-16/ARC (reflected polynomial 0xA001, initial value 0, no final
// inversion), computed four bits at a time with a 16-entry table.
#pragma once

#include <cstdint>

namespace fit {

class CRC {
 public:
  // The CRC updated by one byte: low nibble first, then the high nibble.
  static uint16_t Get16(uint16_t crc, uint8_t byte);
  // The CRC of `size` bytes at data, starting from 0.
  static uint16_t Calc16(const void* data, uint8_t size);
};

}  // namespace fit
