#include "MDB_FeatureLists.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <utility>
#include <vector>

#include "MDB_Fields.h"
#include "MDB_Areas.h"
#include "MDB_HostPort.h"
#include "MDB_Search.h"
#include "MPL_Filter.h"

namespace mdb_feature_lists {

// One overview list as read: how its records are laid out and where the types go.
struct ListKind_t {
  uint16_t type_mask;
  uint16_t base;
  bool subtypes;      // the records carry a subtype byte
  bool content;       // the records carry a content-bit byte
  bool overrides;     // extended points with override type and page
  bool points;        // extended points: function flags and stadium rows apply
};

// The output arrays of one list operation.
struct Out_t {
  uint16_t* types;
  uint16_t capacity;
  uint16_t count;
  uint32_t* masks;
  MDB_rgn_fltr_type* fltrs;
  uint16_t fltr_capacity;
  uint16_t nfltrs;
};

// The stadium rows: extended point type, subtype, bit of the stadium flags.
using Stadium_t = mdb_stadium_row_type;
constexpr Stadium_t kStadiums[3] = {{0x10D, 24, 0}, {0x10D, 25, 1}, {0x10D, 26, 2}};

uint32_t StadiumFlags(MDB_work_area_tag_type const* area) { return mdb_stadium_flags(area); }

unsigned AddType(Out_t& out, bool with_subtypes, uint16_t type, uint8_t subtype, uint8_t content) {
  uint16_t k = 0;
  while (k < out.count && out.types[k] != type) ++k;
  if (k == out.count) {
    if (out.count == out.capacity) return MDB_NO_ROOM;
    out.types[out.count] = type;
    if (out.masks) out.masks[out.count] = with_subtypes ? 0 : 0xFFFFFFFFu;
    ++out.count;
  }
  uint32_t const bit = with_subtypes ? 1u << (subtype & 31) : 0xFFFFFFFFu;
  if (out.masks && with_subtypes) out.masks[k] |= bit;
  if (out.fltrs == nullptr || content == 0) return MDB_OK;
  auto const content_bit = static_cast<uint8_t>(content - 1);
  for (uint16_t f = 0; f < out.nfltrs; ++f) {
    if (out.fltrs[f].type == static_cast<int16_t>(type) && out.fltrs[f].bit == content_bit) {
      out.fltrs[f].subtypes |= bit;
      return MDB_OK;
    }
  }
  if (out.nfltrs == out.fltr_capacity) return MDB_NO_ROOM;
  out.fltrs[out.nfltrs++] = {static_cast<int16_t>(type), content_bit, bit};
  return MDB_OK;
}

unsigned ReadList(MDB_work_area_tag_type* area, MDB_flist_info_type const& list, ListKind_t const& kind,
                  mpl::Filter_t const* filter, Out_t& out) {
  if (list.ofs == 0) return MDB_NONE;
  if (!MDB_fopen_chk(area->tre_file)) return MDB_FAIL;
  uint32_t const wanted = 2u + (kind.subtypes ? 1 : 0) + (kind.content ? 1 : 0) + (kind.overrides ? 3 : 0);
  uint32_t const take = std::min<uint32_t>(wanted, list.rec_sz);
  for (uint32_t k = 0; k < list.cnt; ++k) {
    uint8_t r[8] = {};
    uint64_t const at = uint64_t{list.ofs} + uint64_t{k} * list.rec_sz;
    if (at + take > 0x7FFFFFFFu) return MDB_FAIL;
    if (unsigned const s = mdb_fread(area->tre_file, static_cast<int32_t>(at), r, take, nullptr)) return s;
    auto const type = static_cast<uint16_t>((r[0] & kind.type_mask) + kind.base);
    uint8_t const level = r[1];
    uint32_t i = 2;
    uint8_t const subtype = kind.subtypes ? r[i++] : 0;
    uint8_t const content = kind.content ? r[i++] : 0;
    if (level < area->cur_lvl) continue;
    if (filter != nullptr && !filter->has(type, subtype)) continue;
    if (kind.overrides) {
      auto const override_type = static_cast<uint16_t>(r[i] | r[i + 1] << 8);
      uint8_t const page = r[i + 2];
      // The override as type byte and subtype (the page), as the point fields keep it.
      auto const value = static_cast<uint16_t>((override_type & 0xFF) + page * 256);
      if (!((override_type & 0xFF) == 0 && page == 0) && mdb_is_type_override_known(value)) continue;
    }
    if (kind.points && !mdb_map_func_is_pnt_enabled(area, type)) continue;
    if (unsigned const s = AddType(out, kind.subtypes, type, subtype, content)) return s;
    if (kind.points && type == 0x10D && subtype == 22) {
      uint32_t const flags = StadiumFlags(area);
      for (Stadium_t const& row : kStadiums) {
        if ((flags >> row.bit) & 1) {
          if (unsigned const s = AddType(out, true, row.type, row.subtype, content)) return s;
        }
      }
    }
  }
  return MDB_OK;
}

// Sorts the (type, mask) pairs by type when they are not strictly ascending.
void SortTypes(Out_t& out) {
  bool ascending = true;
  for (uint16_t k = 1; k < out.count && ascending; ++k) ascending = out.types[k - 1] < out.types[k];
  if (ascending) return;
  std::vector<std::pair<uint16_t, uint32_t>> pairs(out.count);
  for (uint16_t k = 0; k < out.count; ++k) pairs[k] = {out.types[k], out.masks ? out.masks[k] : 0};
  std::stable_sort(pairs.begin(), pairs.end(), [](auto const& a, auto const& b) { return a.first < b.first; });
  for (uint16_t k = 0; k < out.count; ++k) {
    out.types[k] = pairs[k].first;
    if (out.masks) out.masks[k] = pairs[k].second;
  }
}

enum Kind_t { kLines, kAreas, kPoints };

unsigned GetList(MDB_work_area_tag_type* area, Kind_t kind, uint16_t* types, uint16_t capacity, uint16_t* count,
                 uint32_t* masks, MDB_rgn_fltr_type* filters, uint16_t filter_capacity, uint16_t* filter_count) {
  if (area == nullptr || types == nullptr || count == nullptr) return MDB_FAIL;
  uint32_t const flags = area->ext_ofs_flags;
  bool const ext_content = (flags >> 9) & 1;
  ListKind_t classic{}, extended{};
  MDB_flist_info_type const* lists[2] = {};
  mpl::Filter_t const* filter = nullptr;
  switch (kind) {
    case kLines:
      classic = {0x3F, 0, false, ((flags >> 6) & 1) != 0, false, false};
      extended = {0xFF, 0x40, true, ext_content, false, false};
      lists[0] = &area->line_types, lists[1] = &area->ext_line_types, filter = &area->line_filter;
      break;
    case kAreas:
      classic = {0x7F, 0, false, ((flags >> 7) & 1) != 0, false, false};
      extended = {0xFF, 0x80, true, ext_content, false, false};
      lists[0] = &area->area_types, lists[1] = &area->ext_area_types, filter = &area->area_filter;
      break;
    case kPoints:
      classic = {0x7F, 0, true, ((flags >> 8) & 1) != 0, false, false};
      extended = {0xFF, 0x100, true, ext_content, (flags & 0xC0400000u) != 0, true};
      lists[0] = &area->point_types, lists[1] = &area->ext_point_types, filter = &area->point_filter;
      break;
  }
  Out_t out{types, capacity, 0, masks, filters, filters ? filter_capacity : uint16_t{0}, 0};
  unsigned status = ReadList(area, *lists[0], classic, filter, out);
  if (status == MDB_OK || status == MDB_NONE) {
    unsigned const ext = ReadList(area, *lists[1], extended, filter, out);
    if (ext != MDB_OK && ext != MDB_NONE) status = ext;
  }
  SortTypes(out);
  *count = out.count;
  if (filter_count) *filter_count = out.nfltrs;
  return status;
}

bool GrowFilters(MDB_flist_cache_type* cache, uint32_t wanted) {
  if (static_cast<int32_t>(wanted) <= cache->fltr_capacity && cache->fltrs != nullptr) return true;
  void* grown = std::realloc(cache->fltrs, sizeof(MDB_rgn_fltr_type) * wanted);
  if (grown == nullptr) return false;
  cache->fltrs = static_cast<MDB_rgn_fltr_type*>(grown);
  cache->fltr_capacity = static_cast<int16_t>(wanted);
  return true;
}

}  // namespace mdb_feature_lists

unsigned MDB_get_area_flist(MDB_work_area_tag_type* area, uint16_t* types, uint16_t capacity, uint16_t* count,
                            uint32_t* masks, MDB_rgn_fltr_type* filters, uint16_t filter_capacity,
                            uint16_t* filter_count) {
  return mdb_feature_lists::GetList(area, mdb_feature_lists::kAreas, types, capacity, count, masks, filters,
                                    filter_capacity, filter_count);
}

unsigned MDB_get_line_flist(MDB_work_area_tag_type* area, uint16_t* types, uint16_t capacity, uint16_t* count,
                            uint32_t* masks, MDB_rgn_fltr_type* filters, uint16_t filter_capacity,
                            uint16_t* filter_count) {
  return mdb_feature_lists::GetList(area, mdb_feature_lists::kLines, types, capacity, count, masks, filters,
                                    filter_capacity, filter_count);
}

unsigned MDB_get_pnt_flist(MDB_work_area_tag_type* area, uint16_t* types, uint16_t capacity, uint16_t* count,
                           uint32_t* masks, MDB_rgn_fltr_type* filters, uint16_t filter_capacity,
                           uint16_t* filter_count) {
  return mdb_feature_lists::GetList(area, mdb_feature_lists::kPoints, types, capacity, count, masks, filters,
                                    filter_capacity, filter_count);
}

mdb_stadium_row_type const* mdb_stadium_rows(uint32_t* count) {
  if (count != nullptr) *count = static_cast<uint32_t>(std::size(mdb_feature_lists::kStadiums));
  return mdb_feature_lists::kStadiums;
}

uint32_t mdb_stadium_flags(MDB_work_area_tag_type const* area) {
  uint8_t const* b = area->rgn_ext.b2 + 12;
  return (uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24) & 7;
}

unsigned mdb_map_func_is_pnt_enabled(MDB_work_area_tag_type const* area, uint16_t type) {
  uint32_t const flags = area->func_flags;
  switch (type) {
    case 0x139: return flags & 1;
    case 0x13A: return (flags >> 1) & 1;
    case 0x140: return (flags >> 2) & 1;
    case 0x13D: return (flags >> 3) & 1;
    default: return 1;
  }
}

unsigned mdb_type_in_map(uint16_t type, uint32_t subtypes, uint16_t const* types, uint32_t const* masks, uint16_t count,
                         uint16_t* index) {
  if (types == nullptr) return MDB_FAIL;
  uint16_t const* end = types + count;
  uint16_t const* at = std::lower_bound(types, end, type);
  if (at == end || *at != type) return MDB_NONE;
  auto const k = static_cast<uint16_t>(at - types);
  if (index) *index = k;
  if (masks != nullptr && (masks[k] & subtypes) == 0) return MDB_NONE;
  return MDB_OK;
}

uint16_t mdb_rgn_fltr_capacity(MDB_work_area_tag_type const* area, MDB_flist_info_type const* classic,
                               MDB_flist_info_type const* extended, uint32_t classic_flag) {
  uint32_t n = 0;
  if (area->ext_ofs_flags & classic_flag) n += classic->cnt;
  if (area->ext_ofs_flags & 0x200) n += extended->cnt;
  return static_cast<uint16_t>(std::min<uint32_t>(n, 0x7FFF));
}

bool mdb_filter_in_flist(MDB_work_area_tag_type* area, mpl::Filter_t const* filter, MDB_flist_info_type const* classic,
                         MDB_flist_info_type const* extended, uint16_t filter_entries, MDB_flist_cache_type* cache) {
  using namespace mdb_feature_lists;
  if (area == nullptr || area->map_id == 0 || !MDB_fopen_chk(area->tre_file)) return false;
  if (filter == nullptr || filter->empty()) return true;
  if (classic->cnt == 0 && extended->cnt == 0) return true;
  Kind_t const kind = classic == &area->line_types ? kLines : classic == &area->area_types ? kAreas : kPoints;
  if (cache->level != area->cur_lvl || cache->types == nullptr) {
    uint32_t capacity = uint32_t{classic->cnt} + extended->cnt;
    if (kind == kPoints) capacity += static_cast<uint32_t>(__builtin_popcount(StadiumFlags(area)));
    if (capacity == 0) return false;
    if (capacity > 0x7FFF) return true;
    if (static_cast<int32_t>(capacity) > cache->capacity || cache->types == nullptr) {
      void* types = std::realloc(cache->types, sizeof(uint16_t) * capacity);
      if (types == nullptr) return true;
      cache->types = static_cast<uint16_t*>(types);
      void* masks = std::realloc(cache->masks, sizeof(uint32_t) * capacity);
      if (masks == nullptr) return true;
      cache->masks = static_cast<uint32_t*>(masks);
      cache->capacity = static_cast<int16_t>(capacity);
    }
    if (filter_entries > 0 && !GrowFilters(cache, filter_entries)) return true;
    mpl::Filter_t& own = kind == kLines ? area->line_filter : kind == kAreas ? area->area_filter : area->point_filter;
    mpl::Filter_t everything(mpl::Filter_t::Exclusive);
    std::swap(own, everything);
    uint16_t count = 0, nfilters = 0;
    auto build = kind == kLines ? MDB_get_line_flist : kind == kAreas ? MDB_get_area_flist : MDB_get_pnt_flist;
    unsigned const status = build(area, cache->types, static_cast<uint16_t>(cache->capacity), &count, cache->masks,
                                  filter_entries > 0 ? cache->fltrs : nullptr,
                                  static_cast<uint16_t>(filter_entries > 0 ? cache->fltr_capacity : 0), &nfilters);
    std::swap(own, everything);
    // A map without a classic list of the kind still lists its extended types completely
    // (status 3 says only that the classic part is absent), so that list serves.
    if (status != MDB_OK && status != MDB_NONE) {
      cache->level = 0xFF;
      return true;
    }
    cache->count = static_cast<int16_t>(count);
    cache->nfilters = static_cast<int16_t>(nfilters);
    cache->level = area->cur_lvl;
  }
  auto const count = static_cast<uint16_t>(cache->count);
  if (!filter->exclusive()) {
    for (mpl::FilterElement_t const& element : *filter) {
      uint32_t const set = element.Subtypes() ? element.Subtypes() : 0xFFFFFFFFu;
      if (mdb_type_in_map(element.Type(), set, cache->types, cache->masks, count, nullptr) == MDB_OK) return true;
    }
    return false;
  }
  if (count == 0) return false;
  uint16_t const extended_from = kind == kLines ? 0x40 : kind == kAreas ? 0x80 : 0x100;
  for (uint16_t k = 0; k < count; ++k) {
    uint16_t const type = cache->types[k];
    bool const by_subtype = type >= extended_from || (kind == kPoints && cache->masks != nullptr);
    if (!by_subtype) {
      if (filter->has(type, 0)) return true;
      continue;
    }
    uint32_t const mask = cache->masks ? cache->masks[k] : 0xFFFFFFFFu;
    for (unsigned s = 0; s < 32; ++s) {
      if (((mask >> s) & 1) && filter->has(type, static_cast<uint8_t>(s))) return true;
    }
  }
  return false;
}

unsigned mdb_start_feature_query(MDB_work_area_tag_type* area, mpl::Filter_t const* filter,
                                 MDB_flist_info_type const* classic, MDB_flist_info_type const* extended,
                                 MDB_flist_cache_type* cache) {
  // The classic list of each kind says by its own flag bit whether it carries content bits:
  // bit 6 for lines, bit 7 for areas, bit 8 for points.
  uint32_t const classic_flag = classic == &area->line_types ? 0x40u : classic == &area->point_types ? 0x100u : 0x80u;
  uint16_t const entries = mdb_rgn_fltr_capacity(area, classic, extended, classic_flag);
  if (!mdb_filter_in_flist(area, filter, classic, extended, entries, cache)) return MDB_NONE;
  area->rgn_fltr_mask = mdb_bld_rgn_fltr_mask(area, cache, filter);
  mdb_reset_srch_wa(area);
  return MDB_OK;
}
