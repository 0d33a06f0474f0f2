// The binary search of mdb_binary_search (MDB_Search.h) over a comparator the compiler can
// inline: the same probes in the same order and the same answer, for the searches whose
// probes are cheap enough that the call through a pointer would cost as much as the probe.
#pragma once

#include <cstdint>

#include "MDB_Search.h"

template <typename Probe>
int32_t mdb_binary_search_with(Probe&& compare, int32_t first, int32_t last, int32_t* index) {
  // Which way the main loop left off.
  enum class Last_t { Greater, Less, Other };
  // Relative indexes, 64 bits wide so that no range of 32-bit indexes overflows them.
  int64_t lo = 0;
  int64_t hi = int64_t{last} - first;
  auto probe = [&](int64_t relative) -> mdb_bscf_rslt_type { return compare(static_cast<int32_t>(first + relative)); };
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
