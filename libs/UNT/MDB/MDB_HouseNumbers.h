// House numbers as text. The map stores a house number as a signed 32-bit number with an
// 8-bit format code (low 5 bits the format 0 to 17, high 3 bits its class), so that letter
// and compass prefixes, grid addresses, hyphenated, zero-padded and lettered numbers compare
// numerically inside ranges. Typed text decodes into its possible interpretations, and a
// stored number formats back into its text.
#pragma once

#include <cstdint>

struct mdb_adr_fmt_nmbr_type {
  uint8_t fmt = 0;
  int32_t nmbr = 0;
};

// Fills up to capacity interpretations of the typed text, in order of preference; the
// count (at least 1 when there is room, 0 for a capacity of 0).
uint8_t mdb_decode_address_number(char const* text, mdb_adr_fmt_nmbr_type* interpretations, uint8_t capacity);

// Writes the text of the number in its format into destination, which always ends with a
// terminating zero at its last byte and holds at most size - 1 characters. A format above
// 17 or a class without text gives the empty text. The second number and format serve the
// fraction form, the suffix the suffixed form (format 17).
void MDB_bld_adr_nmbr_str_ex(char* destination, uint32_t size, int32_t number, uint8_t format, int32_t number2,
                             uint8_t format2, char const* suffix);
void MDB_bld_adr_nmbr_str(char* destination, uint32_t size, int32_t number, uint8_t format);
