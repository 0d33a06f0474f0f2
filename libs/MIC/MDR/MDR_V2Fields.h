// Field helpers shared by the second-layout packers: the byte width a count needs, a
// little-endian field appended to a record, and an index label read in a given text form.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "MDB_MdrFile.h"
#include "MDB_MdrLabels.h"
#include "MDR_Exception.h"

namespace mdr::v2_fields {

// Bytes (1 to 4) for the values 0 to count, as the index readers size their fields.
inline uint8_t Width(uint32_t count) {
  uint8_t w = 0;
  if (mdb_mdr_get_rnum_fld_sz(count, &w) != 0) MDR_THROW("");
  return w;
}

// Appends the low `width` bytes of value (at most 4), least significant first.
inline void Append(std::vector<uint8_t>& out, uint64_t value, unsigned width) {
  MDR_ASSERT(width <= 4);
  for (unsigned i = 0; i < width; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// The index label at offset lbl in the text form of the label options; unreadable: throws.
inline std::string Label(MDB_mdr_work_area_type* wa, uint32_t lbl, uint32_t form, uint32_t size = 151) {
  std::vector<char> text(size, '\0');
  if (MDB_mdr_get_lbl(wa, &lbl, 6, text.data(), size, form) != 0) MDR_THROW("");
  text.back() = '\0';
  return text.data();
}

}  // namespace mdr::v2_fields
