#include "MDB_ExtPoints.h"

#include "MDB_FeatureLists.h"
#include "MDB_Fields.h"
#include "MDB_Geometry.h"
#include "MDB_HostPort.h"
#include "MDB_Points.h"
#include "MPL_Filter.h"

namespace mdb_ext_points {

constexpr uint32_t kNone = 0xFFFFFFFFu;
constexpr uint32_t kHeader = 6;
constexpr uint8_t kLinkPointList = 10;

inline uint32_t U24(uint8_t const* p) { return p[0] | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16; }
inline int16_t S16(uint8_t const* p) { return static_cast<int16_t>(p[0] | p[1] << 8); }

bool Exhausted(MDB_finfo_type const& cursor) { return cursor.cur >= uint32_t{cursor.start} + cursor.len; }

void Rewind(MDB_finfo_type& cursor) {
  cursor.cur = cursor.start;
  cursor.ndx = 1;
}

scposn_type Position(MDB_work_area_tag_type const* area, int16_t lon, int16_t lat) {
  uint32_t const shift = 32u - area->rgn_bits;
  auto scale = [shift](int16_t v) { return shift >= 32 ? 0u : static_cast<uint32_t>(static_cast<int32_t>(v)) << shift; };
  return {static_cast<int32_t>(static_cast<uint32_t>(area->rgn_lat) + scale(lat)),
          static_cast<int32_t>(static_cast<uint32_t>(area->rgn_lon) + scale(lon))};
}

// The types whose class fields embed point information.
bool EmbedsPointInfo(uint16_t type) {
  return (type >= 0x10B && type <= 0x111) || type == 0x114 || (type >= 0x135 && type <= 0x137) || type == 0x139 ||
         type == 0x13A || (type >= 0x13E && type <= 0x143);
}

bool Accepts(MDB_work_area_tag_type const* area, uint16_t type, uint8_t subtype) {
  return area->active_filter == nullptr || area->active_filter->has(type, subtype);
}

// The filter's answer. A refused stadium point is kept, when the map's stadium flags are
// set, for its external information to decide; this build reads no external information,
// and a point without it is dropped, so the filter's answer stands.
bool Passes(MDB_work_area_tag_type const* area, MDB_upnt_type const* point) {
  return Accepts(area, point->type, point->subtype);
}

unsigned Load(MDB_work_area_tag_type* area, uint16_t subdivision) {
  if (area->rgn_num != subdivision) {
    if (unsigned const s = mdb_get_rlrec(area, subdivision, 1)) return s;
  } else if (!area->xloc_loaded) {
    if (unsigned const s = mdb_get_aux_lctn_rec(area, subdivision)) return s;
    area->sect_rgn = 0;
  }
  return mdb_get_rrec(area);
}

}  // namespace mdb_ext_points

unsigned mdb_pnt_needs_external_info_check(MDB_work_area_tag_type const* area, MDB_upnt_type const* point) {
  if (area == nullptr || point == nullptr) return 0;
  return point->type == 0x10D && point->subtype == 22 && mdb_stadium_flags(area) != 0 ? 1 : 0;
}

unsigned mdb_aux_get_pnt(MDB_work_area_tag_type* area, MDB_upnt_type* point, MDB_aux_info_tag_type* aux) {
  using namespace mdb_ext_points;
  if (area == nullptr || point == nullptr) return MDB_FAIL;
  point->lbl = 0;
  mdb_init_lcl_flds(&point->lcl_flds, 4);
  auto const subdivision = static_cast<uint16_t>(point->lctn >> 16);
  uint32_t const item = point->lctn & kMdbLctnItem;
  if (subdivision == 0 || item == 0) return MDB_FAIL;
  if (unsigned const s = Load(area, subdivision)) return s;
  MDB_finfo_type& cursor = area->xpnt_sect;
  if (cursor.len == 0) return MDB_NONE;
  if (item != cursor.ndx) {
    Rewind(cursor);
    Rewind(area->xpnt_refn);
  }
  if (cursor.cur == cursor.start) {
    area->xpnt_count = 0;
    area->lpl_active = 0;
    area->lpl_len = area->lpl_cnt = 0;
  }
  uint32_t const* table = area->ext_point_blk;
  // Bit 5 of the local mask allows field 6, the replacement type.
  bool const overrides = (table[4] >> 5) & 1;
  uint64_t const part = uint64_t{table[0]} + area->xloc.xpnt_ofs;
  uint32_t const end = uint32_t{cursor.start} + cursor.len;
  while (item >= cursor.ndx) {
    if (Exhausted(cursor)) return MDB_NONE;
    bool const wanted = cursor.ndx == item;
    uint64_t const at = part + cursor.cur;
    if (cursor.cur + kHeader > end || at + kHeader > 0x7FFFFFFFu) return MDB_FAIL;
    uint8_t h[kHeader];
    if (unsigned const s = mdb_fread(area->rgn_file, static_cast<int32_t>(at), h, kHeader, nullptr)) return s;
    bool const link = h[0] == kLinkPointList;
    if (!link) ++area->xpnt_count;
    bool kept = false;
    bool pending = false;
    if (wanted) {
      point->type = static_cast<uint16_t>(0x100 + h[0]);
      point->subtype = static_cast<uint8_t>(h[1] & 0x1F);
      point->posn = Position(area, S16(h + 2), S16(h + 4));
      pending = overrides && (h[1] & 0x40) != 0;
      kept = pending || Passes(area, point);
    }
    bool const reading = wanted && kept;
    auto pos = static_cast<uint32_t>(at + kHeader);
    if (h[1] & 0x20) {
      if (reading) {
        uint8_t label[3];
        if (unsigned const s = mdb_fread(area->rgn_file, static_cast<int32_t>(pos), label, 3, nullptr)) return s;
        point->lbl = label[2] >= 0x40 ? 0 : U24(label);
      }
      pos += 3;
    }
    if (h[1] & 0x80) {
      uint32_t const begin = pos;
      auto const type = static_cast<uint16_t>(0x100 + h[0]);
      auto const subtype = static_cast<uint8_t>(h[1] & 0x1F);
      if (unsigned const s = mdb_get_class_flds(area, kMdbClassKindPoint, type, subtype, &pos, reading ? aux : nullptr))
        return s;
      if (reading && EmbedsPointInfo(point->type)) {
        point->pinfo = begin;
        point->lbl = aux != nullptr ? aux->data.value.aux_value : kNone;
      } else if (reading && point->type == 0x144) {
        point->xtra_info = static_cast<int32_t>(begin);
      }
    }
    if (h[1] & 0x40) {
      if (unsigned const s = mdb_get_lcl_flds(area, table, &pos, reading ? &point->lcl_flds : nullptr)) return s;
    }
    if (table[3] != 0) mdb_get_gbl_flds(area, table, &pos);
    if (reading && pending) {
      uint16_t const value = point->lcl_flds.type_override;
      if (point->type != 0x10A && value != 0 && value != 0xFFFF) {
        point->orig_type = point->type;
        point->orig_subtype = point->subtype;
        point->type = static_cast<uint16_t>(0x100 + (value & 0xFF));
        point->subtype = static_cast<uint8_t>((value >> 8) & 0x1F);
      }
      kept = Passes(area, point);
    }
    uint64_t const next = uint64_t{cursor.cur} + (pos - at);
    if (next > end) return MDB_FAIL;
    // A link point list's points come from the road network's link records: the list is
    // stepped over as one record, and reading it is refused.
    if (link) area->lpl_len = static_cast<uint32_t>(next - cursor.cur);
    cursor.cur = static_cast<uint32_t>(next);
    ++cursor.ndx;
    if (!wanted) continue;
    if (link) return MDB_FAIL;
    if (!kept) return MDB_NONE;
    if (point->type != 0x10A && !mdb_map_func_is_pnt_enabled(area, point->type)) return MDB_NONE;
    if (area->refn_bits != 0) {
      if (unsigned const s = mdb_refine_pnt(area, point, &area->xpnt_refn, area->xpnt_count - 1)) return s;
    }
    return MDB_OK;
  }
  return MDB_NONE;
}
