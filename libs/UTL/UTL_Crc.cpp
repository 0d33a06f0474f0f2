/*
 * Builds both lookup tables at compile time and advances a running CRC through them one byte at a
 * time; the 16-bit block routine just repeats the byte step. Nothing is kept between calls, so
 * data may be fed in pieces by passing each result into the next call.
 */
#include "UTL_Crc.h"

#include <array>

#include "BASE_Exception.h"

namespace utl {

namespace UTL_Crc {

// Entry i is the reflected CRC of byte i with start value 0.
template <class T, T Reflected>
constexpr std::array<T, 256> MakeTable() {
  std::array<T, 256> table{};
  for (unsigned i = 0; i < 256; ++i) {
    T value = static_cast<T>(i);
    for (int bit = 0; bit < 8; ++bit) value = static_cast<T>((value & 1) ? (value >> 1) ^ Reflected : value >> 1);
    table[i] = value;
  }
  return table;
}

constexpr std::array<uint16_t, 256> CRC_TBL_8408 = MakeTable<uint16_t, 0x8408>();
constexpr std::array<uint32_t, 256> CRC_CCITT_32 = MakeTable<uint32_t, 0xEDB88320u>();

// A wrong constant or shift direction in the generator stops the build here.
static_assert(CRC_TBL_8408[1] == 0x1189 && CRC_TBL_8408[255] == 0x0F78);
static_assert(CRC_CCITT_32[1] == 0x77073096u && CRC_CCITT_32[255] == 0x2D02EF8Du);

}  // namespace UTL_Crc

uint16_t Crc_t::UpdateCrc16Byte(uint16_t crc, unsigned char byte) {
  return static_cast<uint16_t>((crc >> 8) ^ UTL_Crc::CRC_TBL_8408[(byte ^ crc) & 0xFF]);
}

uint16_t Crc_t::UpdateCrc16(uint16_t crc, const void* data, uint32_t length, uint32_t stride) {
  BASE_ASSERT(stride >= 1);  // a stride of 0 would never advance
  const auto* bytes = static_cast<const unsigned char*>(data);
  // The index is 64 bits wide because a 32-bit one could wrap past a length near the maximum and
  // never end the loop.
  for (uint64_t i = 0; i < length; i += stride) crc = UpdateCrc16Byte(crc, bytes[i]);
  return crc;
}

uint32_t Crc_t::UpdateCrc32Byte(uint32_t crc, unsigned char byte) {
  return (crc >> 8) ^ UTL_Crc::CRC_CCITT_32[(byte ^ crc) & 0xFF];
}

}  // namespace utl
