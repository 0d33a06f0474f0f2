// The FIT base types: their type bytes, sizes and invalid values (an invalid value means that
// there is no value), the sub-field selectors, and the architecture byte of written definitions.
#pragma once

#include <cstdint>

namespace fit {

// Base type bytes as a definition message carries them: bits 4-0 are the base type number,
// 0x80 marks a type wider than one byte (its byte order follows the definition's architecture).
constexpr uint8_t BASE_TYPE_ENUM = 0x00;
constexpr uint8_t BASE_TYPE_SINT8 = 0x01;
constexpr uint8_t BASE_TYPE_UINT8 = 0x02;
constexpr uint8_t BASE_TYPE_SINT16 = 0x83;
constexpr uint8_t BASE_TYPE_UINT16 = 0x84;
constexpr uint8_t BASE_TYPE_SINT32 = 0x85;
constexpr uint8_t BASE_TYPE_UINT32 = 0x86;
constexpr uint8_t BASE_TYPE_STRING = 0x07;
constexpr uint8_t BASE_TYPE_FLOAT32 = 0x88;
constexpr uint8_t BASE_TYPE_FLOAT64 = 0x89;
constexpr uint8_t BASE_TYPE_UINT8Z = 0x0A;
constexpr uint8_t BASE_TYPE_UINT16Z = 0x8B;
constexpr uint8_t BASE_TYPE_UINT32Z = 0x8C;
constexpr uint8_t BASE_TYPE_BYTE = 0x0D;
constexpr uint8_t BASE_TYPE_NUM_MASK = 0x1F;
constexpr uint8_t BASE_TYPE_ENDIAN_FLAG = 0x80;
constexpr uint8_t BASE_TYPES = 14;

// Invalid values. The float ones are the all-ones integers converted to floating point
// (2^32 and 2^64), not all-ones bit patterns.
constexpr uint8_t enumInvalid = 0xFF;
constexpr int8_t sint8Invalid = 0x7F;
constexpr uint8_t uint8Invalid = 0xFF;
constexpr int16_t sint16Invalid = 0x7FFF;
constexpr uint16_t uint16Invalid = 0xFFFF;
constexpr int32_t sint32Invalid = 0x7FFFFFFF;
constexpr uint32_t uint32Invalid = 0xFFFFFFFF;
constexpr char stringInvalid = 0x00;
constexpr float float32Invalid = 4294967296.0f;
constexpr double float64Invalid = 18446744073709551616.0;
constexpr uint8_t uint8zInvalid = 0x00;
constexpr uint16_t uint16zInvalid = 0x0000;
constexpr uint32_t uint32zInvalid = 0x00000000;
constexpr uint8_t byteInvalid = 0xFF;

// Size in bytes of each base type number, and a pointer to its invalid value (whose bytes are
// the stored little-endian bytes of the invalid value).
extern const uint8_t baseTypeSizes[BASE_TYPES];
extern const void* const baseTypeInvalids[BASE_TYPES];

// Sub-field selectors: the field's own reading, and whichever sub-field the message's reference
// fields select. Values 0 to 0xFFFD select a sub-field by position.
constexpr uint16_t SUBFIELD_INDEX_MAIN_FIELD = 0xFFFF;
constexpr uint16_t SUBFIELD_INDEX_ACTIVE_SUBFIELD = 0xFFFE;

// The architecture byte of definitions this machine writes: 0, little-endian.
uint8_t GetArch();

}  // namespace fit
