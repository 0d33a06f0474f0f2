// The FIT file check: CRC-16/ARC (reflected polynomial 0xA001, initial value 0, no final
// inversion). The definition works four bits at a time with a 16-entry table, low nibble
// first; a CRC of this kind is linear, so two nibble steps are one step through a 256-entry
// table made from the 16-entry one, which gives the same CRC with one lookup per byte. The
// decoder runs it on every byte of a file, twice per file read.
#pragma once

#include <array>
#include <cstdint>

namespace fit {

namespace fit_crc {

// CRC of each nibble value under the reflected polynomial 0xA001.
inline constexpr uint16_t cNibbleTable[16] = {0x0000, 0xCC01, 0xD801, 0x1400, 0xF001, 0x3C00, 0x2800, 0xE401,
                                              0xA001, 0x6C00, 0x7800, 0xB401, 0x5000, 0x9C01, 0x8801, 0x4400};

// The nibble steps for one byte: low nibble, then high nibble.
constexpr uint16_t NibbleSteps(uint16_t crc, uint8_t byte) {
  uint16_t tmp = cNibbleTable[crc & 0xF];
  crc = static_cast<uint16_t>((crc >> 4) & 0x0FFF);
  crc = static_cast<uint16_t>(crc ^ tmp ^ cNibbleTable[byte & 0xF]);
  tmp = cNibbleTable[crc & 0xF];
  crc = static_cast<uint16_t>((crc >> 4) & 0x0FFF);
  crc = static_cast<uint16_t>(crc ^ tmp ^ cNibbleTable[(byte >> 4) & 0xF]);
  return crc;
}

constexpr std::array<uint16_t, 256> MakeByteTable() {
  std::array<uint16_t, 256> table{};
  for (unsigned i = 0; i < 256; ++i) table[i] = NibbleSteps(0, static_cast<uint8_t>(i));
  return table;
}

inline constexpr std::array<uint16_t, 256> cByteTable = MakeByteTable();

}  // namespace fit_crc

class CRC {
 public:
  // The CRC updated by one byte (the same as its low nibble, then its high nibble).
  static uint16_t Get16(uint16_t crc, uint8_t byte) {
    return static_cast<uint16_t>((crc >> 8) ^ fit_crc::cByteTable[(crc ^ byte) & 0xFF]);
  }
  // The CRC of `size` bytes at data, starting from 0.
  static uint16_t Calc16(const void* data, uint8_t size);
};

}  // namespace fit
