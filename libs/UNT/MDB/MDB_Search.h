// The plumbing every search of the map engine shares: the one binary search over sorted
// tables (which asks a comparison callback about one entry at a time), the lowest-set-bit
// scan, the reset of a work area's object iteration and the search progress callback.
#pragma once

#include <cstdint>

#include "MDB_Frame.h"

// What a comparison callback answers about one probed entry. Any other value stops a
// search like MDB_BSCF_FAIL.
enum mdb_bscf_rslt_type : uint8_t {
  MDB_BSCF_MATCH = 0,        // the entry matches the key
  MDB_BSCF_KEY_LESS = 1,     // the key sorts before the entry
  MDB_BSCF_KEY_GREATER = 2,  // the key sorts after the entry
  MDB_BSCF_FAIL = 3          // the entry could not be read or compared
};

// (context, entry index): the callback's context holds the key, the table and, where
// reading can fail, the caller's status cell.
using mdb_bscf_type = mdb_bscf_rslt_type (*)(void* context, int32_t index);

// (progress valid, percent done, context): non-zero to go on, 0 to stop.
using MDB_srch_prg_cb_type = uint8_t (*)(uint8_t valid, uint8_t percent, void* context);

// Searches entries first to last (inclusive; last < first is an empty range). Returns the
// number of consecutive matching entries and writes the first one's index; with no match
// returns 0 and writes the insertion position (first for an empty range).
int32_t mdb_binary_search(mdb_bscf_type callback, void* context, int32_t first, int32_t last, int32_t* index);

// The bit number of the lowest set bit, 32 for 0.
uint32_t mdb_bsf(uint32_t value);

// Clears the per-level subdivision cursors and the point, line and area cursors, so that
// the next get-next call starts from the beginning of the search area. Always 0.
unsigned mdb_reset_srch_wa(MDB_work_area_tag_type* area);

// Stores the progress callback and its context in the work area; either may be empty.
void MDB_set_srch_prg_cb(MDB_work_area_tag_type* area, MDB_srch_prg_cb_type callback, void* context);
