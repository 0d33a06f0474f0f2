#include "MDB_Areas.h"

#include "MDB_FeatureLists.h"
#include "MDB_FileBuffers.h"
#include "MDB_KeptAreas.h"
#include "MDB_MapInfo.h"
#include "MDB_Search.h"
#include "MDB_SearchBoxes.h"
#include "MPL_Filter.h"

namespace mdb_areas {
// File-local, so that the walk inlines them (the position-independent build does not inline
// a function another library could interpose).
namespace {

bool Wanted(MDB_work_area_tag_type const* area, MDB_bbox_type const* box) {
  return mdb_boxes::InSearch(box, &area->srch_bbox, &area->excl_bbox);
}

unsigned ReadArea(MDB_work_area_tag_type* area, mdb_ual_type_tag* record, uint16_t request,
                  MDB_aux_info_tag_type* aux) {
  mdb_init_ual(record, record->lctn, 0);
  if (aux != nullptr) *aux = MDB_aux_info_tag_type{};
  unsigned status = MDB_OK;
  if (record->lctn & kMdbLctnExt) {
    status = mdb_aux_get_common(area, &area->xarea_sect, record, request, aux, &area->xarea_refn, 1);
  } else {
    status = mdb_get_common(area, &area->area_sect, record, request, &area->area_refn);
    if (status == MDB_OK) record->lbl &= 0x3FFFFF;
  }
  // An area's vertex count is a 16-bit quantity: a longer list would be taken for another
  // polygon by those who count it so, and is refused rather than cut.
  if (status == MDB_OK && record->pnts.size() > kMdbMaxAreaVertices) return MDB_FAIL;
  return status;
}

bool Exhausted(MDB_finfo_type const& cursor) { return cursor.cur >= uint32_t{cursor.start} + cursor.len; }

// Makes the subdivision the loaded one.
unsigned Load(MDB_work_area_tag_type* area, uint16_t subdivision, uint8_t with_location) {
  if (area->rgn_num != subdivision) return mdb_get_rlrec(area, subdivision, with_location);
  if (with_location && !area->xloc_loaded) return mdb_get_aux_lctn_rec(area, subdivision);
  return MDB_OK;
}

// The walk's next area. With `within` set, the walk stays in the loaded subdivision (3 at
// its end), skips no record and takes no box test: *kept then tells whether the record read
// passed the area filter.
unsigned NextArea(MDB_work_area_tag_type* area, mdb_ual_type_tag* record, uint16_t request,
                  MDB_aux_info_tag_type* aux, bool within = false, uint8_t* kept = nullptr) {
  uint32_t L = area->area_lctn;
  for (;;) {
    auto s = static_cast<uint16_t>(L >> 16);
    uint32_t item = L & kMdbLctnItem;
    if (s != 0 && item != 0) {
      item = (item + 1) & kMdbLctnItem;
      L = (L & ~kMdbLctnItem) | item;
    } else {
      bool chosen = false;
      while (!chosen) {
        if (s == 0) {
          if (within) return MDB_NONE;
          if (unsigned const st = mdb_get_nxt_rgn(area, static_cast<int8_t>(area->cur_lvl))) return st;
          s = area->rgn_num;
          L = (uint32_t{s} << 16) | (L & 0x7000u);
        }
        if ((L & kMdbLctnExt) == 0) {
          if (unsigned const st = Load(area, s, 0)) return st;
          if (area->rgn_kinds & 8) {
            L |= 1;
            chosen = true;
          } else {
            L |= kMdbLctnExt;
          }
          continue;
        }
        if (area->ext_ofs_flags & 1) {
          if (unsigned const st = Load(area, s, 1)) return st;
          if (area->xloc.xarea_len != 0) {
            L |= 1;
            chosen = true;
            continue;
          }
        }
        L &= 0xF000u;
        s = 0;
      }
      item = 1;
    }
    area->area_lctn = L;
    record->lctn = L;
    // Extended areas come from the thread's kept records of the subdivision when it has them
    // (the same records, decoded once); the query by subdivision's callers keep their own.
    bool served = false;
    unsigned status = MDB_OK;
    if ((L & kMdbLctnExt) && !within) status = mdb_kept_area_read(area, record, request, aux, &served);
    if (!served) {
      if (!within) mdb_kept_areas_unkept_read();
      status = ReadArea(area, record, request, aux);
    }
    bool const loaded = area->sect_rgn == (L >> 16);
    MDB_finfo_type const& cursor = (L & kMdbLctnExt) ? area->xarea_sect : area->area_sect;
    bool const done = !loaded || Exhausted(cursor);
    // Item numbers are 12 bits: a section with more items is refused rather than read
    // around to its first item again.
    if (!done && item == kMdbLctnItem) return MDB_FAIL;
    if (done) {
      L = (L & kMdbLctnExt) ? (L & 0x7000u) : ((L & ~kMdbLctnItem) | kMdbLctnExt);
      area->area_lctn = L;
    }
    if (within && (status == MDB_OK || status == MDB_NONE)) {
      *kept = status == MDB_OK ? 1 : 0;
      return MDB_OK;
    }
    if (status == MDB_NONE) continue;
    if (status != MDB_OK) return status;
    if (Wanted(area, &record->bbox)) return MDB_OK;
  }
}

// Subdivision records read in one host read by the walk: sixteen or more.
constexpr uint32_t kRecordRun = 256;

// Advances the walk at one level; see mdb_get_nxt_rgn.
unsigned NextRegion(MDB_work_area_tag_type* area, int level) {
  // The subdivision records of the siblings the walk steps through, read in runs.
  mdb_read_span_scope const records(area->tre_file, kRecordRun);
  int const top = area->max_lvl;
  while (level <= top && area->lvl_first_subdiv[level] == 0) ++level;
  if (level > top || level > 8) return MDB_NONE;
  uint32_t c = area->lvl_rgn[level];
  for (;;) {
    if (c != 0) {
      if (unsigned const s = Load(area, static_cast<uint16_t>(c), 0)) return s;
      if (area->rgn_last) {
        if (level == top) return MDB_NONE;
        do {
          if (unsigned const s = NextRegion(area, level + 1)) return s;
          c = area->rgn_child;
        } while (c == 0);
      } else {
        c = c + 1;
      }
    } else if (level == top) {
      c = area->lvl_first_subdiv[level];
    } else {
      do {
        if (unsigned const s = NextRegion(area, level + 1)) return s;
        c = area->rgn_child;
      } while (c == 0);
    }
    if (c > 0xFFFF) return MDB_FAIL;
    area->lvl_rgn[level] = c;
    if (unsigned const s = Load(area, static_cast<uint16_t>(c), 0)) return s;
    // A child link or a sibling that leaves the level is a broken table.
    if (area->rgn_lvl != level) return MDB_FAIL;
    uint8_t overlap = 0;
    MDB_bbxs_ovrlp(&area->rgn_bbox, &area->srch_bbox, &overlap);
    uint8_t inside = 0;
    mdb_rgn_in_bbx(&area->excl_bbox, &area->rgn_bbox, &inside);
    if (!overlap || inside) continue;
    if (area->rgn_fltr_mask == 0) return MDB_OK;
    unsigned const s = mdb_get_aux_lctn_rec(area, static_cast<uint16_t>(c));
    if (s == MDB_OK && (area->xloc.rgn_cntnt & area->rgn_fltr_mask) == 0) continue;
    return s;
  }
}

}  // namespace
}  // namespace mdb_areas

void mdb_rgn_in_bbx(MDB_bbox_type const* outer, MDB_bbox_type const* inner, uint8_t* flag) {
  *flag = mdb_boxes::Inside(outer, inner) ? 1 : 0;
}

uint8_t mdb_bbox_in_search_bbox(MDB_bbox_type const* box, MDB_dbl_bbox_type const* boxes) {
  return mdb_boxes::InSearch(box, &boxes->srch, &boxes->excl) ? 1 : 0;
}

unsigned mdb_get_nxt_rgn(MDB_work_area_tag_type* area, int8_t level) {
  if (area == nullptr || level < 0) return MDB_FAIL;
  return mdb_areas::NextRegion(area, level);
}

uint32_t mdb_bld_rgn_fltr_mask(MDB_work_area_tag_type* area, MDB_flist_cache_type const* cache,
                               mpl::Filter_t const* filter) {
  if (area == nullptr || cache == nullptr || filter == nullptr || filter->empty() || filter->exclusive()) return 0;
  if ((area->ext_ofs_flags & 0x400) == 0 || cache->nfilters <= 0 || cache->types == nullptr || cache->fltrs == nullptr ||
      cache->level != area->cur_lvl) {
    return 0;
  }
  auto const count = static_cast<uint16_t>(cache->count);
  uint32_t result = 0;
  for (mpl::FilterElement_t const& element : *filter) {
    uint16_t const t = element.Type();
    uint32_t m = element.Subtypes() ? element.Subtypes() : 0xFFFFFFFFu;
    uint16_t index = 0;
    if (mdb_type_in_map(t, m, cache->types, cache->masks, count, &index) != MDB_OK) continue;
    uint32_t const present = cache->masks ? cache->masks[index] : 0xFFFFFFFFu;
    bool expressed = false;
    for (int16_t f = 0; f < cache->nfilters && !expressed; ++f) {
      MDB_rgn_fltr_type const& entry = cache->fltrs[f];
      if (entry.type != static_cast<int16_t>(t)) continue;
      if ((m & entry.subtypes) != 0 && entry.bit < 32) result |= 1u << entry.bit;
      m &= ~entry.subtypes;
      expressed = m == 0 || (m & present) == 0;
    }
    if (!expressed) return 0;
  }
  return result;
}

unsigned MDB_get_1st_area(MDB_work_area_tag_type* area, mdb_ual_type_tag* record, uint16_t request,
                          MDB_aux_info_tag_type* aux) {
  if (area == nullptr || record == nullptr) return MDB_FAIL;
  mdb_kept_areas_check(area);
  if (unsigned const s = mdb_start_feature_query(area, &area->area_filter, &area->area_types, &area->ext_area_types,
                                                 &area->area_flist))
    return s;
  return MDB_get_nxt_area(area, record, request, aux);
}

// MDB_get_nxt_area is the kept walk's (MDB_KeptAreas.cpp): its common step in the call itself.

unsigned mdb_next_area_read(MDB_work_area_tag_type* area, mdb_ual_type_tag* record, uint16_t request,
                            MDB_aux_info_tag_type* aux) {
  area->active_filter = &area->area_filter;
  unsigned const status = mdb_areas::NextArea(area, record, request, aux);
  area->active_filter = nullptr;
  return status;
}

unsigned MDB_get_1st_area_rgn(MDB_work_area_tag_type* area) {
  if (area == nullptr) return MDB_FAIL;
  if (unsigned const s = mdb_start_feature_query(area, &area->area_filter, &area->area_types, &area->ext_area_types,
                                                 &area->area_flist))
    return s;
  return MDB_get_nxt_area_rgn(area);
}

unsigned MDB_get_nxt_area_rgn(MDB_work_area_tag_type* area) {
  if (area == nullptr) return MDB_FAIL;
  area->active_filter = &area->area_filter;
  unsigned const status = mdb_get_nxt_rgn(area, static_cast<int8_t>(area->cur_lvl));
  area->active_filter = nullptr;
  // The subdivision's areas start from its first, as the query's walk reads them.
  if (status == MDB_OK) area->area_lctn = (uint32_t{area->rgn_num} << 16) | (area->area_lctn & 0x7000u);
  return status;
}

unsigned MDB_get_rgn_area(MDB_work_area_tag_type* area, mdb_ual_type_tag* record, uint16_t request,
                          MDB_aux_info_tag_type* aux, uint8_t* kept) {
  if (area == nullptr || record == nullptr || kept == nullptr) return MDB_FAIL;
  area->active_filter = &area->area_filter;
  unsigned const status = mdb_areas::NextArea(area, record, request, aux, true, kept);
  area->active_filter = nullptr;
  return status;
}

unsigned MDB_get_area(MDB_work_area_tag_type* area, mdb_ual_type_tag* record, uint16_t request,
                      MDB_aux_info_tag_type* aux) {
  if (area == nullptr || record == nullptr) return MDB_FAIL;
  return mdb_areas::ReadArea(area, record, request, aux);
}

void MDB_init_area(mdb_ual_type_tag* record, uint32_t location) { mdb_init_ual(record, location, 0); }

unsigned MDB_get_1st_rgn(MDB_work_area_tag_type* area, uint16_t* subdivision) {
  if (area == nullptr) return MDB_FAIL;
  area->rgn_fltr_mask = 0;
  mdb_reset_srch_wa(area);
  if (subdivision == nullptr) return MDB_FAIL;
  return MDB_get_nxt_rgn(area, subdivision);
}

unsigned MDB_get_nxt_rgn(MDB_work_area_tag_type* area, uint16_t* subdivision) {
  if (area == nullptr || subdivision == nullptr) return MDB_FAIL;
  unsigned const status = mdb_get_nxt_rgn(area, static_cast<int8_t>(area->cur_lvl));
  if (status == MDB_OK) *subdivision = area->rgn_num;
  return status;
}

unsigned MDB_get_rgn_bbox(MDB_work_area_tag_type* area, MDB_bbox_type* box, uint16_t subdivision) {
  if (area == nullptr || box == nullptr) return MDB_FAIL;
  if (unsigned const s = mdb_areas::Load(area, subdivision, 0)) return s;
  *box = area->rgn_bbox;
  return MDB_OK;
}
