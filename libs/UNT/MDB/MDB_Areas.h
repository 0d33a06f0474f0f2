// Area queries and the walk over subdivisions ("regions") that every feature query shares.
// A query returns, one call at a time, the areas at the work area's level whose box meets
// the search box (and does not lie wholly inside the exclusion box) and whose type passes
// the area filter: subdivision by subdivision, depth first under their ancestors, classic
// areas before extended ones, in file order. An ancestor that fails the box or content test
// is never returned, so its subtree is skipped.
#pragma once

#include <cstddef>
#include <cstdint>

#include "MDB_Frame.h"
#include "MDB_Geometry.h"

// The most vertices an area holds; a record with more is refused (status 1).
constexpr std::size_t kMdbMaxAreaVertices = 65535;

// The search box and the exclusion box, as the box tests take them.
struct MDB_dbl_bbox_type {
  MDB_bbox_type srch;
  MDB_bbox_type excl;
};

// 0 an area returned; 3 no (more) areas; another failure. The vertex request as for the
// record readers; aux may be null.
unsigned MDB_get_1st_area(MDB_work_area_tag_type* area, mdb_ual_type_tag* record, uint16_t request,
                          MDB_aux_info_tag_type* aux);
unsigned MDB_get_nxt_area(MDB_work_area_tag_type* area, mdb_ual_type_tag* record, uint16_t request,
                          MDB_aux_info_tag_type* aux);
// The same query subdivision by subdivision, for callers that keep what they read of a
// subdivision: MDB_get_1st_area_rgn starts the query and moves to the first subdivision the
// query's walk visits, MDB_get_nxt_area_rgn to the next one (0 with it loaded; 3 when there
// is none; another failure). MDB_get_rgn_area then reads the loaded subdivision's records in
// the query's order, every record, without the box test: 0 a record read (*kept 1 when it
// passed the area filter, 0 when the filter refused it and the record holds what was read
// of it); 3 at the subdivision's end; another failure. The query's areas are those records
// that were kept and whose boxes pass the box test (mdb_bbox_in_search_bbox), in this order.
unsigned MDB_get_1st_area_rgn(MDB_work_area_tag_type* area);
unsigned MDB_get_nxt_area_rgn(MDB_work_area_tag_type* area);
unsigned MDB_get_rgn_area(MDB_work_area_tag_type* area, mdb_ual_type_tag* record, uint16_t request,
                          MDB_aux_info_tag_type* aux, uint8_t* kept);
// Reads the area that record->lctn names, without filter or box test.
unsigned MDB_get_area(MDB_work_area_tag_type* area, mdb_ual_type_tag* record, uint16_t request,
                      MDB_aux_info_tag_type* aux);
void MDB_init_area(mdb_ual_type_tag* record, uint32_t location);

// A walk over the regions at the work area's level, without content filter.
unsigned MDB_get_1st_rgn(MDB_work_area_tag_type* area, uint16_t* subdivision);
unsigned MDB_get_nxt_rgn(MDB_work_area_tag_type* area, uint16_t* subdivision);
unsigned MDB_get_rgn_bbox(MDB_work_area_tag_type* area, MDB_bbox_type* box, uint16_t subdivision);
// Advances the walk at the level, leaving the found subdivision loaded.
unsigned mdb_get_nxt_rgn(MDB_work_area_tag_type* area, int8_t level);
// The content mask that stands for the filter, 0 when regions cannot be filtered by it.
uint32_t mdb_bld_rgn_fltr_mask(MDB_work_area_tag_type* area, MDB_flist_cache_type const* cache,
                               mpl::Filter_t const* filter);
// flag 1 when inner lies wholly inside outer (longitudes in outer's frame, across 180).
void mdb_rgn_in_bbx(MDB_bbox_type const* outer, MDB_bbox_type const* inner, uint8_t* flag);
// 1 when the box meets the search box and does not lie wholly inside the exclusion box.
uint8_t mdb_bbox_in_search_bbox(MDB_bbox_type const* box, MDB_dbl_bbox_type const* boxes);
