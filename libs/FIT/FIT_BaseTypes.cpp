#include "FIT_BaseTypes.h"

#include <bit>

namespace fit {

// The invalid values are stored as native numbers and written byte by byte as little-endian
// data, which holds only on a little-endian machine.
static_assert(std::endian::native == std::endian::little, "FIT values are handled as little-endian bytes");

const uint8_t baseTypeSizes[BASE_TYPES] = {1, 1, 1, 2, 2, 4, 4, 1, 4, 8, 1, 2, 4, 1};

const void* const baseTypeInvalids[BASE_TYPES] = {
    &enumInvalid,   &sint8Invalid,   &uint8Invalid,   &sint16Invalid, &uint16Invalid,
    &sint32Invalid, &uint32Invalid,  &stringInvalid,  &float32Invalid, &float64Invalid,
    &uint8zInvalid, &uint16zInvalid, &uint32zInvalid, &byteInvalid};

uint8_t GetArch() { return 0; }

}  // namespace fit
