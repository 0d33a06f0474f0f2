#include "FIT_CRC.h"

namespace fit {

namespace fit_crc {

// CRC of each nibble value under the reflected polynomial 0xA001.
constexpr uint16_t cTable[16] = {0x0000, 0xCC01, 0xD801, 0x1400, 0xF001, 0x3C00, 0x2800, 0xE401,
                                 0xA001, 0x6C00, 0x7800, 0xB401, 0x5000, 0x9C01, 0x8801, 0x4400};

}  // namespace fit_crc

uint16_t CRC::Get16(uint16_t crc, uint8_t byte) {
  uint16_t tmp = fit_crc::cTable[crc & 0xF];
  crc = static_cast<uint16_t>((crc >> 4) & 0x0FFF);
  crc = static_cast<uint16_t>(crc ^ tmp ^ fit_crc::cTable[byte & 0xF]);
  tmp = fit_crc::cTable[crc & 0xF];
  crc = static_cast<uint16_t>((crc >> 4) & 0x0FFF);
  crc = static_cast<uint16_t>(crc ^ tmp ^ fit_crc::cTable[(byte >> 4) & 0xF]);
  return crc;
}

uint16_t CRC::Calc16(const void* data, uint8_t size) {
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  uint16_t crc = 0;
  for (uint8_t i = 0; i < size; ++i) crc = Get16(crc, bytes[i]);
  return crc;
}

}  // namespace fit
