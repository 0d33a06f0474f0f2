// The box tests of the area walk, inline for the loops that test every area with them: the
// walk's own step and the step over a span of kept records.
#pragma once

#include <cstdint>

#include "MDB_Frame.h"
#include "MDB_MapInfo.h"

namespace mdb_boxes {

// A longitude in the frame of a reference box: its west edge maps to the smallest value.
[[gnu::always_inline]] inline int32_t InFrame(int32_t lon, MDB_bbox_type const* ref) {
  return static_cast<int32_t>(static_cast<uint32_t>(lon) - (static_cast<uint32_t>(ref->west) ^ 0x80000000u));
}

// Whether inner lies wholly inside outer (mdb_rgn_in_bbx).
[[gnu::always_inline]] inline bool Inside(MDB_bbox_type const* outer, MDB_bbox_type const* inner) {
  int32_t const east = InFrame(outer->east, outer);
  int32_t const inner_east = InFrame(inner->east, outer);
  int32_t const inner_west = InFrame(inner->west, outer);
  return inner->north <= outer->north && inner->south >= outer->south && inner_east <= east && inner_west <= east &&
         inner_west <= inner_east;
}

// Whether a box meets the search box and does not lie wholly inside the exclusion box
// (mdb_bbox_in_search_bbox).
[[gnu::always_inline]] inline bool InSearch(MDB_bbox_type const* box, MDB_bbox_type const* search, MDB_bbox_type const* exclusion) {
  uint8_t overlap = 0;
  MDB_bbxs_ovrlp(box, search, &overlap);
  return overlap && !Inside(exclusion, box);
}

}  // namespace mdb_boxes
