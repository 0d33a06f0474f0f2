#include "MDB_Search.h"

#include <array>

namespace mdb_search {

// Which way the main loop of the binary search left off.
enum class Last_t { Greater, Less, Other };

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
  using mdb_search::Last_t;
  // Relative indexes, 64 bits wide so that no range of 32-bit indexes overflows them.
  int64_t lo = 0;
  int64_t hi = int64_t{last} - first;
  auto probe = [&](int64_t relative) { return callback(context, static_cast<int32_t>(first + relative)); };
  auto absolute = [first](int64_t relative) { return static_cast<int32_t>(first + relative); };
  if (hi < 0) {
    *index = first;
    return 0;
  }
  int64_t mid = 0;
  Last_t last_answer = Last_t::Other;
  bool matched = false;
  for (;;) {
    mid = (lo + hi) / 2;
    mdb_bscf_rslt_type const r = probe(mid);
    if (r == MDB_BSCF_KEY_GREATER) {
      lo = mid + 1;
      if (mid >= hi) {
        last_answer = Last_t::Greater;
        break;
      }
    } else if (r == MDB_BSCF_KEY_LESS) {
      hi = mid - 1;
      if (lo > hi) {
        last_answer = Last_t::Less;
        break;
      }
    } else if (r == MDB_BSCF_MATCH) {
      matched = true;
      break;
    } else {
      break;
    }
  }
  if (!matched) {
    *index = absolute(last_answer == Last_t::Greater ? mid + 1 : mid);
    return 0;
  }

  // The top of the run of matches, in (mid, hi], probing upper middles.
  int64_t top = mid;
  {
    int64_t f = mid;
    int64_t h = hi;
    while (f != h) {
      int64_t const g = (f + h + 1) / 2;
      mdb_bscf_rslt_type const r = probe(g);
      if (r == MDB_BSCF_MATCH) {
        f = g;
      } else if (r == MDB_BSCF_KEY_LESS) {
        h = g - 1;
      } else {
        break;
      }
    }
    top = h;
  }

  // The bottom of the run, in [lo, mid].
  int64_t bottom = mid;
  {
    int64_t m = mid;
    for (;;) {
      int64_t const p = (lo + m) / 2;
      mdb_bscf_rslt_type const r = probe(p);
      bottom = p;
      if (r == MDB_BSCF_KEY_GREATER) {
        lo = p + 1;
        if (p >= m) break;
      } else if (r == MDB_BSCF_MATCH) {
        if (m != lo) {
          m = p;
        } else {
          ++lo;
        }
        if (lo > m) break;
      } else {
        break;
      }
    }
  }
  *index = absolute(bottom);
  return static_cast<int32_t>(top - bottom + 1);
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
