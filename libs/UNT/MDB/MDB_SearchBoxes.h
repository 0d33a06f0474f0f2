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
// The overlap test is MDB_bbxs_ovrlp's on values (the wider box's west edge and arc, the
// other's edges), so that the box stays in registers.
[[gnu::always_inline]] inline bool InSearch(MDB_bbox_type const* box, MDB_bbox_type const* search, MDB_bbox_type const* exclusion) {
  MDB_bbox_type const b = *box;
  MDB_bbox_type const s = *search;
  bool const lat = b.south <= s.north && s.south <= b.north;
  uint32_t const width_b = static_cast<uint32_t>(b.east) - static_cast<uint32_t>(b.west);
  uint32_t const width_s = static_cast<uint32_t>(s.east) - static_cast<uint32_t>(s.west);
  bool const search_wide = width_s > width_b;
  uint32_t const west = static_cast<uint32_t>(search_wide ? s.west : b.west);
  uint32_t const span = search_wide ? width_s : width_b;
  uint32_t const other_west = static_cast<uint32_t>(search_wide ? b.west : s.west);
  uint32_t const other_east = static_cast<uint32_t>(search_wide ? b.east : s.east);
  bool const overlap = lat && (other_west - west <= span || other_east - west <= span);
  return overlap && !Inside(exclusion, &b);
}

}  // namespace mdb_boxes
