// The point-type index of a tile: for each region a list of records, ordered by type byte,
// that name a type (9 bits: the flag marks extended points), a subtype and the run of the
// region's points of that type (its point-data offset, its first point index and its point
// count), so that a filtered point reading jumps to the wanted runs. Each record is one bit
// string read from the most significant bit of its first byte on: type byte (8), flag (1),
// subtype (5), then offset, start and count in the widths of the index's field-width word.
#pragma once

#include <cstdint>

#include "MDB_Frame.h"
#include "MDB_Search.h"

namespace mpl {
class Filter_t;
}

// Whether the work area is given and its tile has an index.
bool mdb_pti_exists(MDB_work_area_tag_type const* area);
// Clears the search state (nothing for none).
void mdb_pti_reset_sws(MDB_pti_sws_type* state);
// The next run of the current region's points whose type and subtype pass the filter: first
// keeps its bits 12-31 except bit 15 and takes the run's first index; last takes bits 16-31
// of first, keeps its bits 12-14 and takes the run's last index (mod 4096); bit 15 of both is
// the record's extended flag; offset the run's point-data offset. 0; 1 a missing argument; 3
// no further run; else a read status. Regions of fewer than 10 records and exclusive filters
// are scanned in record order; an inclusive filter over a larger region is searched by type,
// in the order of its elements.
unsigned mdb_pti_get_next_point_range(MDB_work_area_tag_type* area, mpl::Filter_t const* filter,
                                      MDB_pti_sws_type* state, uint32_t* first, uint32_t* last, uint32_t* offset);
// Adds the types and subtypes of the current region to a type list (types ascending without
// repeats, masks with bit s for subtype s, at most capacity entries: a new type that finds
// the list full is dropped). 0; 1 a missing argument; 3 capacity 0, no index or no records.
unsigned mdb_pti_get_types_in_rgn(MDB_work_area_tag_type* area, uint16_t* types, uint32_t* masks, uint32_t capacity,
                                  uint32_t* count);
// The same over every region of the work area's level that meets the box, widening box_out
// by the boxes of the regions that added to the list (a count of 0 starts a new list and an
// invalid box). The work area's search box and region filter mask are kept; its inner box is
// left invalid. 0; 1 a missing argument; else a read status.
unsigned MDB_pti_get_types_in_bbox(MDB_work_area_tag_type* area, uint16_t* types, uint32_t* masks, uint32_t capacity,
                                   uint32_t* count, MDB_bbox_type const* box, MDB_bbox_type* box_out);
// The binary search's comparison (MDB_Search.h) of the search state's type byte (its type
// less 256 for an extended type) with that of record `index`; the context is the reader's.
mdb_bscf_rslt_type type_bscf(void* context, int32_t index);
