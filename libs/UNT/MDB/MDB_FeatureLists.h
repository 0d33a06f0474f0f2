// The feature types a tile holds at the search level, from its TRE overview lists: per type
// the subtypes present and the region filter entries (content-mask bits) that the region
// walk uses to skip subdivisions, and the test that opens every query: can any type the
// query's filter lets through occur here at all?
#pragma once

#include <cstdint>

#include "MDB_Frame.h"

// Each reads the classic list, then the extended list into the rest of the arrays, at the
// work area's level and through the work area's filter of that kind: 0; 2 when an array is
// too small; 3 when the classic list is absent; or a read failure.
unsigned MDB_get_area_flist(MDB_work_area_tag_type* area, uint16_t* types, uint16_t capacity, uint16_t* count,
                            uint32_t* masks, MDB_rgn_fltr_type* filters, uint16_t filter_capacity,
                            uint16_t* filter_count);
unsigned MDB_get_line_flist(MDB_work_area_tag_type* area, uint16_t* types, uint16_t capacity, uint16_t* count,
                            uint32_t* masks, MDB_rgn_fltr_type* filters, uint16_t filter_capacity,
                            uint16_t* filter_count);
unsigned MDB_get_pnt_flist(MDB_work_area_tag_type* area, uint16_t* types, uint16_t capacity, uint16_t* count,
                           uint32_t* masks, MDB_rgn_fltr_type* filters, uint16_t filter_capacity,
                           uint16_t* filter_count);

// Whether a query with the filter can match anything (true also when that cannot be told).
bool mdb_filter_in_flist(MDB_work_area_tag_type* area, mpl::Filter_t const* filter, MDB_flist_info_type const* classic,
                         MDB_flist_info_type const* extended, uint16_t filter_entries, MDB_flist_cache_type* cache);

// 0 when the type occurs with a subtype of the set (all bits: any); 3 when not; 1 without
// a types array. The types must be ascending.
unsigned mdb_type_in_map(uint16_t type, uint32_t subtypes, uint16_t const* types, uint32_t const* masks, uint16_t count,
                         uint16_t* index);

// The stadium flags: the low 3 bits of the u32 at offset 14 of the RGN extended header.
uint32_t mdb_stadium_flags(MDB_work_area_tag_type const* area);
// The stadium rows: an extended point type and subtype that a stadium point (type 0x10D,
// subtype 22) stands for, and the bit that stands for the row in the stadium flags and in
// a stadium point's external record of kind 3.
struct mdb_stadium_row_type {
  uint16_t type;
  uint8_t subtype;
  uint8_t bit;
};
// The rows (*count of them).
mdb_stadium_row_type const* mdb_stadium_rows(uint32_t* count);
// Whether the map's function flags leave the extended point type switched on.
unsigned mdb_map_func_is_pnt_enabled(MDB_work_area_tag_type const* area, uint16_t type);

// The number of region filter entries a kind's overview lists can give: their records when
// they carry content bits, else 0.
uint16_t mdb_rgn_fltr_capacity(MDB_work_area_tag_type const* area, MDB_flist_info_type const* classic,
                               MDB_flist_info_type const* extended, uint32_t classic_flag);

// The start shared by the area, line and point queries: 3 when the filter can match nothing
// in the lists; otherwise the region filter mask is built from the cache, the search state
// reset and 0 returned.
unsigned mdb_start_feature_query(MDB_work_area_tag_type* area, mpl::Filter_t const* filter,
                                 MDB_flist_info_type const* classic, MDB_flist_info_type const* extended,
                                 MDB_flist_cache_type* cache);
