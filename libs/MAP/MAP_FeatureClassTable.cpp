/*
 * Expands each row into one map entry per type and subtype bit, so a lookup needs at most two
 * searches.
 */
#include "MAP_FeatureClassTable.h"

namespace map {

FeatureClassTable_t::FeatureClassTable_t(std::initializer_list<Row_t> rows, uint32_t defaultClass)
    : mDefault(defaultClass) {
  // A later entry of the same key replaces the earlier one.
  for (Row_t const& row : rows) {
    // The counter is wider than last, so a row ending at 0xFFFF still ends the loop.
    for (unsigned type = row.first; type <= row.last; ++type) {
      for (unsigned subtype = 0; subtype < 32; ++subtype) {
        if ((row.subtypes & (1u << subtype)) == 0) continue;
        mTable[(static_cast<uint32_t>(type) << 16) | subtype] = row.cls;
      }
    }
  }
}

uint32_t FeatureClassTable_t::LookupClass(uint16_t type, uint8_t subtype) const {
  // Type 0x0010 with subtype 3 tries 0x00100003, then 0x00100000.
  uint32_t const key = static_cast<uint32_t>(type) << 16;
  auto found = mTable.find(key | subtype);
  if (found != mTable.end()) return found->second;
  found = mTable.find(key);
  return found != mTable.end() ? found->second : mDefault;
}

}  // namespace map
