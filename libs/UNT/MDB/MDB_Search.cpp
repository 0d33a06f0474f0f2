#include "MDB_Search.h"

#include <array>

#include "MDB_BinarySearch.h"

namespace mdb_search {

constexpr uint32_t kBsfMultiplier = 0x0450FBAFu;

// The bit number of each isolated bit, indexed by the top six bits of its product with the
// multiplier; 32 where no single bit lands (the value 0 included).
constexpr std::array<uint8_t, 64> MakeBsfTable() {
  std::array<uint8_t, 64> table{};
  for (auto& entry : table) entry = 32;
  for (uint32_t bit = 0; bit < 32; ++bit) table[((uint32_t{1} << bit) * kBsfMultiplier) >> 26] = static_cast<uint8_t>(bit);
  return table;
}

constexpr std::array<uint8_t, 64> kBsfTable = MakeBsfTable();

}  // namespace mdb_search

int32_t mdb_binary_search(mdb_bscf_type callback, void* context, int32_t first, int32_t last, int32_t* index) {
  return mdb_binary_search_with([callback, context](int32_t i) { return callback(context, i); }, first, last, index);
}

uint32_t mdb_bsf(uint32_t value) {
  uint32_t const lowest = value & (0u - value);
  return mdb_search::kBsfTable[(lowest * mdb_search::kBsfMultiplier) >> 26];
}

unsigned mdb_reset_srch_wa(MDB_work_area_tag_type* area) {
  for (auto& cursor : area->lvl_rgn) cursor = 0;
  area->pnt_lctn = 0;
  area->line_lctn = 0;
  area->area_lctn = 0;
  return MDB_OK;
}

void MDB_set_srch_prg_cb(MDB_work_area_tag_type* area, MDB_srch_prg_cb_type callback, void* context) {
  area->srch_prg_cb = callback;
  area->srch_prg_ctx = context;
}
