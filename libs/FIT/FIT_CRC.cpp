/*
 * Folds a buffer through Get16 from 0; an empty buffer gives 0.
 */
#include "FIT_CRC.h"

namespace fit {

uint16_t CRC::Calc16(const void* data, uint8_t size) {
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  uint16_t crc = 0;
  for (uint8_t i = 0; i < size; ++i) crc = Get16(crc, bytes[i]);
  return crc;
}

}  // namespace fit
