#include "MDB_PointTypeIndex.h"

#include <cstring>

#include "MDB_Areas.h"
#include "MDB_Geometry.h"
#include "MDB_HostPort.h"
#include "MDB_MapInfo.h"
#include "MDB_Search.h"
#include "MPL_Filter.h"

namespace mdb_point_type_index {

// Regions with fewer records than this are scanned, never searched by type.
constexpr uint32_t kSearchFrom = 10;
// The longest record the fields can fill: 14 bits of type, flag and subtype, then at most
// 32 + 16 + 16 bits.
constexpr uint32_t kMaxRecordBytes = 10;

struct Record_t {
  uint8_t type_byte = 0;
  uint8_t flag = 0;
  uint8_t subtype = 0;
  uint32_t offset = 0, start = 0, count = 0;

  uint16_t Type() const { return static_cast<uint16_t>(type_byte + (flag ? 256 : 0)); }
};

// Reads the record's first bytes: the head alone (two bytes) or the whole record.
unsigned Read(MDB_work_area_tag_type* area, uint32_t number, bool whole, Record_t* r) {
  if (number == 0 || area->pti_rec_sz < 2) return MDB_FAIL;
  uint64_t const at = uint64_t{number - 1} * area->pti_rec_sz;
  if (at + area->pti_rec_sz > area->pti_size) return MDB_FAIL;
  uint32_t const widths = area->pti_widths;
  uint32_t const wo = (widths & 0x1F) + 1, ws = ((widths >> 5) & 0xF) + 1, wc = ((widths >> 9) & 0xF) + 1;
  uint32_t const bits = 14 + (whole ? wo + ws + wc : 0);
  uint32_t const bytes = (bits + 7) / 8;
  if (bytes > area->pti_rec_sz || bytes > kMaxRecordBytes) return MDB_FAIL;
  uint8_t b[kMaxRecordBytes] = {};
  if (unsigned const s = mdb_fread(area->rgn_file, static_cast<int32_t>(area->pti_start + at), b, bytes, nullptr))
    return s;
  uint32_t pos = 0;
  auto take = [&](uint32_t n) {
    uint64_t v = 0;
    for (uint32_t i = 0; i < n; ++i, ++pos) v = (v << 1) | ((b[pos >> 3] >> (7 - (pos & 7))) & 1u);
    return static_cast<uint32_t>(v);
  };
  r->type_byte = static_cast<uint8_t>(take(8));
  r->flag = static_cast<uint8_t>(take(1));
  r->subtype = static_cast<uint8_t>(take(5));
  if (whole) {
    r->offset = take(wo);
    r->start = take(ws);
    r->count = take(wc);
  }
  return MDB_OK;
}

// The type byte an element's 9-bit type is filed under.
uint8_t WantedByte(uint16_t type) { return static_cast<uint8_t>(type >= 256 ? type - 256 : type); }

struct Context_t {
  MDB_work_area_tag_type* area;
  MDB_pti_sws_type const* state;
  unsigned status;
};

}  // namespace mdb_point_type_index

// The binary search's comparison of the sought type byte with the probed record's.
mdb_bscf_rslt_type type_bscf(void* context, int32_t index) {
  using namespace mdb_point_type_index;
  auto* c = static_cast<Context_t*>(context);
  Record_t r;
  if (unsigned const s = Read(c->area, static_cast<uint32_t>(index), false, &r)) {
    c->status = s;
    return MDB_BSCF_FAIL;
  }
  uint8_t const wanted = WantedByte(c->state->type);
  if (wanted < r.type_byte) return MDB_BSCF_KEY_LESS;
  if (wanted > r.type_byte) return MDB_BSCF_KEY_GREATER;
  return MDB_BSCF_MATCH;
}

bool mdb_pti_exists(MDB_work_area_tag_type const* area) { return area != nullptr && area->pti_size != 0; }

void mdb_pti_reset_sws(MDB_pti_sws_type* state) {
  if (state != nullptr) *state = MDB_pti_sws_type{};
}

unsigned mdb_pti_get_next_point_range(MDB_work_area_tag_type* area, mpl::Filter_t const* filter,
                                      MDB_pti_sws_type* state, uint32_t* first, uint32_t* last, uint32_t* offset) {
  using namespace mdb_point_type_index;
  if (area == nullptr || filter == nullptr || state == nullptr || first == nullptr || last == nullptr ||
      offset == nullptr)
    return MDB_FAIL;
  if (filter->empty() && !filter->exclusive()) return MDB_NONE;
  uint32_t const f = area->xloc.pti_ofs;
  uint32_t const k = area->xloc.pti_len;
  if (k == 0 || f == 0) return MDB_NONE;
  uint32_t const end = f + k - 1;
  bool const scan = k < kSearchFrom || filter->exclusive();
  Record_t r;
  for (;;) {
    if (scan) {
      if (state->current == 0) {
        state->current = f;
        state->run_end = end;
      } else if (state->current < state->run_end) {
        ++state->current;
      } else {
        return MDB_NONE;
      }
      if (unsigned const s = Read(area, state->current, false, &r)) return s;
      state->subtype = r.subtype;
      if (!filter->has(r.Type(), r.subtype)) continue;
    } else {
      if (state->current != 0 && state->current < state->run_end) {
        ++state->current;
      } else {
        // The next element of the filter whose type byte the region holds.
        bool fresh = state->current == 0;
        for (;;) {
          if (!fresh) ++state->filter_pos;
          fresh = false;
          if (state->filter_pos >= filter->size()) return MDB_NONE;
          mpl::FilterElement_t const& e = *(filter->begin() + state->filter_pos);
          state->type = e.Type();
          state->subtype_mask = e.Subtypes();
          if (e.Type() > 0x1FF) continue;  // no record can hold it
          Context_t c{area, state, MDB_OK};
          int32_t at = 0;
          int32_t const n = mdb_binary_search(type_bscf, &c, static_cast<int32_t>(f), static_cast<int32_t>(end), &at);
          if (c.status != MDB_OK) return c.status;
          if (n <= 0) continue;
          state->current = static_cast<uint32_t>(at);
          state->run_end = static_cast<uint32_t>(at + n - 1);
          break;
        }
      }
      if (unsigned const s = Read(area, state->current, false, &r)) return s;
      state->subtype = r.subtype;
      bool const wanted_ext = state->type >= 256;
      if ((state->subtype_mask & (1u << r.subtype)) == 0 || (r.flag != 0) != wanted_ext) continue;
    }
    if (unsigned const s = Read(area, state->current, true, &r)) return s;
    uint32_t const ext = r.flag ? 0x8000u : 0u;
    *first = (*first & 0xFFFF7000u) | ext | (r.start & 0xFFFu);
    *last = (*first & 0xFFFF0000u) | (*last & 0x7000u) | ext | ((r.start + r.count - 1) & 0xFFFu);
    *offset = r.offset;
    return MDB_OK;
  }
}

unsigned mdb_pti_get_types_in_rgn(MDB_work_area_tag_type* area, uint16_t* types, uint32_t* masks, uint32_t capacity,
                                  uint32_t* count) {
  using namespace mdb_point_type_index;
  if (area == nullptr || types == nullptr || masks == nullptr || count == nullptr) return MDB_FAIL;
  uint32_t const f = area->xloc.pti_ofs;
  uint32_t const k = area->xloc.pti_len;
  if (capacity == 0 || !mdb_pti_exists(area) || k == 0 || f == 0) return MDB_NONE;
  uint32_t at = 0;  // the entry the previous record found
  for (uint32_t n = f; n < f + k; ++n) {
    Record_t r;
    if (unsigned const s = Read(area, n, false, &r)) return s;
    uint16_t const type = r.Type();
    uint32_t& c = *count;
    if (!(at < c && types[at] == type)) {
      if (c == 0 || types[c - 1] < type) {
        at = c;
      } else {
        if (at >= c) at = c - 1;
        while (at > 0 && type < types[at]) --at;
        while (at < c && types[at] < type) ++at;
      }
      if (!(at < c && types[at] == type)) {
        if (c >= capacity) continue;
        std::memmove(types + at + 1, types + at, (c - at) * sizeof *types);
        std::memmove(masks + at + 1, masks + at, (c - at) * sizeof *masks);
        types[at] = type;
        masks[at] = 0;
        ++c;
      }
    }
    masks[at] |= 1u << r.subtype;
  }
  return MDB_OK;
}

unsigned MDB_pti_get_types_in_bbox(MDB_work_area_tag_type* area, uint16_t* types, uint32_t* masks, uint32_t capacity,
                                   uint32_t* count, MDB_bbox_type const* box, MDB_bbox_type* box_out) {
  if (area == nullptr || types == nullptr || masks == nullptr || count == nullptr || box == nullptr) return MDB_FAIL;
  if (box_out != nullptr && *count == 0) *box_out = MDB_get_invalid_bbox();
  MDB_bbox_type const saved_box = area->srch_bbox;
  uint32_t const saved_mask = area->rgn_fltr_mask;
  area->srch_bbox = *box;
  area->excl_bbox = MDB_get_invalid_bbox();
  area->rgn_fltr_mask = 0;
  unsigned status = MDB_OK;
  uint16_t region = 0;
  for (unsigned s = MDB_get_1st_rgn(area, &region); s != MDB_NONE; s = MDB_get_nxt_rgn(area, &region)) {
    if (s != MDB_OK) {
      status = s;
      break;
    }
    MDB_bbox_type region_box;
    if (unsigned const e = MDB_get_rgn_bbox(area, &region_box, region)) {
      status = e;
      break;
    }
    if (!area->xloc_loaded || area->rgn_num != region) {
      unsigned const e = mdb_get_aux_lctn_rec(area, region);
      if (e == MDB_NONE) continue;
      if (e != MDB_OK) {
        status = e;
        break;
      }
    }
    unsigned const e = mdb_pti_get_types_in_rgn(area, types, masks, capacity, count);
    if (e == MDB_NONE) continue;
    if (e != MDB_OK) {
      status = e;
      break;
    }
    if (box_out == nullptr) {
      status = MDB_FAIL;
      break;
    }
    if (box_out->north == static_cast<int32_t>(0xBFFFFFFFu) || box_out->south == static_cast<int32_t>(0xBFFFFFFFu)) {
      *box_out = region_box;
    } else {
      MDB_bbox_type const before = *box_out;
      MDB_add_bbxs(box_out, &before, &region_box);
    }
  }
  area->srch_bbox = saved_box;
  area->rgn_fltr_mask = saved_mask;
  return status;
}
