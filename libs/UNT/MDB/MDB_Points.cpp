/*
 * Reads point records from a map's region data, either one point by its location or the next one
 * that passes a walk's filter and boxes. A location packs the subdivision number into its high 16
 * bits, with an extended flag and an item number counted from 1 below. NextPoint advances the
 * location kept in the work area and hands it to ReadPoint, which loads the subdivision, decodes
 * the record and refines the position. Both use the section cursors in the work area, so ascending
 * reads go on where the last one stopped. A walk starts with MDB_get_1st_pnt and continues with
 * MDB_get_nxt_pnt.
 */
#include "MDB_Points.h"

#include "MDB_Areas.h"
#include "MDB_ExtPoints.h"
#include "MDB_FeatureLists.h"
#include "MDB_Geometry.h"
#include "MDB_HostPort.h"
#include "MDB_Nearest.h"
#include "MDB_Search.h"
#include "MPL_Filter.h"

namespace mdb_points {

// The fixed part of a record: a type byte, three bytes of label and flags, and two 16-bit offsets.
// An ordinary record with bit 23 of the label field set has a ninth byte.
constexpr uint32_t kRecord = 8;

inline uint32_t U24(uint8_t const* p) { return p[0] | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16; }
inline int16_t S16(uint8_t const* p) { return static_cast<int16_t>(p[0] | p[1] << 8); }

bool Exhausted(MDB_finfo_type const& cursor) { return cursor.cur >= uint32_t{cursor.start} + cursor.len; }

// Another subdivision needs the full read; when the right one is current but lacks its extra
// locations, those alone are added.
unsigned Load(MDB_work_area_tag_type* area, uint16_t subdivision, uint8_t with_location) {
  if (area->rgn_num != subdivision) {
    if (unsigned const s = mdb_get_rlrec(area, subdivision, with_location)) return s;
  } else if (with_location && !area->xloc_loaded) {
    if (unsigned const s = mdb_get_aux_lctn_rec(area, subdivision)) return s;
  }
  return mdb_get_rrec(area);
}

// Indexed records have no ninth byte, so the count follows from the length; a cut-off last record
// is not counted (20 bytes give 2).
uint32_t IndexedCount(MDB_work_area_tag_type const* area) { return area->ipnt_sect.len / kRecord; }

// A position from offsets in level units around the subdivision's centre.
scposn_type Position(MDB_work_area_tag_type const* area, int16_t lon, int16_t lat) {
  // At 24 bits the shift is 8, so an offset of -3 becomes -768. A shift of 32 or more is undefined
  // in C++, hence the zero in scale, and the sums are unsigned so that they wrap rather than
  // overflow.
  uint32_t const shift = 32u - area->rgn_bits;
  auto scale = [shift](int16_t v) { return shift >= 32 ? 0u : static_cast<uint32_t>(static_cast<int32_t>(v)) << shift; };
  return {static_cast<int32_t>(static_cast<uint32_t>(area->rgn_lat) + scale(lat)),
          static_cast<int32_t>(static_cast<uint32_t>(area->rgn_lon) + scale(lon))};
}

// Sign-extends a field of the given width: with 3 bits, 6 becomes (6 ^ 4) - 4 = -2, while 3 stays
// 3.
int32_t SignedBits(uint32_t v, uint32_t bits) {
  uint32_t const sign = 1u << (bits - 1);
  return static_cast<int32_t>((v ^ sign) - sign);
}

// Item k's corrections from the classic points' part of the refinement data.
unsigned Refine(MDB_work_area_tag_type* area, MDB_upnt_type* point, uint32_t k) {
  return mdb_refine_pnt(area, point, &area->pnt_refn, k - 1);
}

}  // namespace mdb_points

unsigned mdb_refine_pnt(MDB_work_area_tag_type* area, MDB_upnt_type* point, MDB_finfo_type const* refinement,
                        uint32_t entry) {
  using namespace mdb_points;
  // An entry is two corrections of r + 1 bits, longitude first, with no padding between entries.
  // With r = 2, entry 3 covers bits 18 to 23, so one byte is read, at offset 2, and the field
  // starts at its bit 2.
  uint32_t const r = area->refn_bits;
  uint32_t const width = r + 1;
  uint64_t const first = uint64_t{2 * r + 2} * entry;
  uint64_t const last = first + 2 * width;
  if ((last + 7) / 8 > refinement->len) return MDB_NONE;
  uint8_t bytes[4] = {};
  uint32_t const from = static_cast<uint32_t>(first / 8);
  uint32_t const n = static_cast<uint32_t>((last + 7) / 8 - from);
  // The cursor is relative to the extra-resolution area, as for lines and areas.
  uint64_t const at = uint64_t{mdb_extra_resolution_ofs(area)} + refinement->start + from;
  // The read takes a signed 32-bit offset, so a range that would not fit is refused before the
  // cast.
  if (at + n > 0x7FFFFFFFu) return MDB_FAIL;
  if (unsigned const s = mdb_fread(area->rgn_file, static_cast<int32_t>(at), bytes, n, nullptr)) return s;
  uint32_t const word = bytes[0] | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 | uint32_t{bytes[3]} << 24;
  uint32_t const bit = static_cast<uint32_t>(first % 8);
  uint32_t const mask = (1u << width) - 1;
  int32_t const dlon = SignedBits((word >> bit) & mask, width);
  int32_t const dlat = SignedBits((word >> (bit + width)) & mask, width);
  // The more refinement bits, the finer the step: with r = 2 a correction of -2 moves the position
  // by -2 * 64 = -128.
  point->posn.lon = static_cast<int32_t>(static_cast<uint32_t>(point->posn.lon) + (static_cast<uint32_t>(dlon) << (8 - r)));
  point->posn.lat = static_cast<int32_t>(static_cast<uint32_t>(point->posn.lat) + (static_cast<uint32_t>(dlat) << (8 - r)));
  return MDB_OK;
}

namespace mdb_points {

// The caller sets point->lctn; the other fields are reset before decoding. MDB_NONE stands for an
// absent item or one that is filtered out, which NextPoint skips, while other failures end its
// walk.
unsigned ReadPoint(MDB_work_area_tag_type* area, MDB_upnt_type* point, MDB_aux_info_tag_type* aux) {
  uint32_t const location = point->lctn;
  MDB_init_pnt(point, location);
  if (aux != nullptr) *aux = MDB_aux_info_tag_type{};
  auto const subdivision = static_cast<uint16_t>(location >> 16);
  uint32_t const k = location & kMdbLctnItem;
  if (subdivision == 0 || k == 0) return MDB_FAIL;
  bool const extended = (location & kMdbLctnExt) != 0;
  if (unsigned const s = Load(area, subdivision, extended ? 1 : 0)) return s;
  // Extended points leave here, so the refinement and filter steps below apply to the classic ones
  // only.
  if (extended) return mdb_aux_get_pnt(area, point, aux);
  if ((area->rgn_kinds & 3) == 0) return MDB_NONE;
  uint32_t const indexed = IndexedCount(area);
  uint32_t const data = area->rgn_data_ofs + area->rgn_off;
  uint8_t r[9] = {};
  if (k <= indexed) {
    uint32_t const at = area->ipnt_sect.start + (k - 1) * kRecord;
    if (unsigned const s = mdb_fread(area->rgn_file, static_cast<int32_t>(data + at), r, kRecord, nullptr)) return s;
    point->type = r[0];
    point->lbl = U24(r + 1) & 0x3FFFFF;
    point->posn = Position(area, S16(r + 4), S16(r + 6));
    area->ipnt_sect.cur = at + kRecord;
    area->ipnt_sect.ndx = static_cast<uint16_t>(k + 1);
    // The ordinary section follows the indexed one, so starting on item 1 also rewinds its cursor
    // for the items that come after.
    if (k == 1) area->pnt_sect.cur = area->pnt_sect.start, area->pnt_sect.ndx = 1;
  } else {
    uint32_t const j = k - indexed;
    MDB_finfo_type& cursor = area->pnt_sect;
    // Ordinary records vary in size and can only be reached by stepping over those before them.
    // The cursor's ndx is the number of the next record, so a target already passed means starting
    // over.
    if (cursor.ndx > j || cursor.ndx == 0) cursor.cur = cursor.start, cursor.ndx = 1;
    for (;;) {
      uint32_t const end = uint32_t{cursor.start} + cursor.len;
      if (cursor.cur + kRecord > end) return MDB_NONE;
      if (unsigned const s = mdb_fread(area->rgn_file, static_cast<int32_t>(data + cursor.cur), r, kRecord, nullptr))
        return s;
      uint32_t size = kRecord;
      uint32_t const field = U24(r + 1);
      if (field & 0x800000u) {
        if (cursor.cur + 9 > end) return MDB_FAIL;
        if (unsigned const s = mdb_fread(area->rgn_file, -1, r + 8, 1, nullptr)) return s;
        size = 9;
      }
      // The cursor moves past the record before the match is tested, so after a hit it stands on
      // record j + 1 and the next item needs no rescan.
      cursor.cur += size;
      if (cursor.ndx++ == j) {
        point->type = r[0];
        // Bit 22 decides what the low 22 bits mean; the field not chosen keeps its absent value.
        if (field & 0x400000u) {
          point->pinfo = field & 0x3FFFFF;
        } else {
          point->lbl = field & 0x3FFFFF;
        }
        if (field & 0x800000u) point->subtype = r[8] & 0x3F;
        point->posn = Position(area, S16(r + 4), S16(r + 6));
        break;
      }
    }
  }
  if (area->refn_bits != 0) {
    if (unsigned const s = Refine(area, point, k)) return s;
  }
  // MDB_get_nxt_pnt sets the active filter for the length of its walk step and clears it
  // afterwards.
  if (area->active_filter != nullptr && !area->active_filter->has(point->type, point->subtype)) return MDB_NONE;
  return MDB_OK;
}

unsigned NextPoint(MDB_work_area_tag_type* area, MDB_upnt_type* point, MDB_aux_info_tag_type* aux) {
  uint32_t L = area->pnt_lctn;
  for (;;) {
    auto s = static_cast<uint16_t>(L >> 16);
    uint32_t item = L & kMdbLctnItem;
    if (s != 0 && item != 0) {
      item = (item + 1) & kMdbLctnItem;
      // The item number has wrapped, and item 0 would name no point.
      if (item == 0) return MDB_FAIL;
      L = (L & ~kMdbLctnItem) | item;
    } else {
      bool chosen = false;
      while (!chosen) {
        if (s == 0) {
          if (unsigned const st = mdb_get_nxt_rgn(area, static_cast<int8_t>(area->cur_lvl))) return st;
          s = area->rgn_num;
          L = (uint32_t{s} << 16) | (L & 0x7000u);
        }
        // Within a subdivision the classic points come first. Without any, the extended flag is
        // set and the loop turns again to try the extended ones.
        if ((L & kMdbLctnExt) == 0) {
          if (unsigned const st = Load(area, s, 0)) return st;
          if (area->rgn_kinds & 3) {
            L |= 1;
            chosen = true;
          } else {
            L |= kMdbLctnExt;
          }
          continue;
        }
        // If any of these conditions fails, the load included, the walk moves on to the next
        // subdivision.
        if ((area->ext_ofs_flags & 4) && Load(area, s, 1) == MDB_OK && area->xloc.xpnt_len != 0) {
          L |= 1;
          chosen = true;
          continue;
        }
        L &= 0x7000u;
        s = 0;
      }
    }
    // Stored before the read, so that a call after a failure goes on with the following item.
    area->pnt_lctn = L;
    point->lctn = L;
    unsigned const status = ReadPoint(area, point, aux);
    // The cursors describe this subdivision only if its sections were loaded. When they are used
    // up, the saved location is moved on now, to the extended points or to the next subdivision,
    // while the point keeps its own location.
    bool const loaded = area->sect_rgn == (L >> 16);
    if (L & kMdbLctnExt) {
      if (!loaded || Exhausted(area->xpnt_sect)) {
        L &= 0x7000u;
        area->pnt_lctn = L;
      }
    } else if (!loaded || ((L & kMdbLctnItem) >= IndexedCount(area) && Exhausted(area->pnt_sect))) {
      L = (L & ~kMdbLctnItem) | kMdbLctnExt;
      area->pnt_lctn = L;
    }
    if (status == MDB_NONE) continue;
    if (status != MDB_OK) return status;
    uint8_t in_search = 0, in_excl = 0;
    MDB_pnt_in_bbx(&area->srch_bbox, &point->posn, &in_search);
    MDB_pnt_in_bbx(&area->excl_bbox, &point->posn, &in_excl);
    if (in_search && !in_excl) return MDB_OK;
  }
}

}  // namespace mdb_points

// The location comes by value, so a caller may pass the point's own lctn although the reset clears
// it.
void MDB_init_pnt(MDB_upnt_type* point, uint32_t location) {
  if (point == nullptr) return;
  *point = MDB_upnt_type{};
  point->lctn = location;
  mdb_init_lcl_flds(&point->lcl_flds, 4);
}

unsigned MDB_get_1st_pnt(MDB_work_area_tag_type* area, MDB_upnt_type* point, MDB_aux_info_tag_type* aux) {
  if (area == nullptr || point == nullptr) return MDB_FAIL;
  if (unsigned const s = mdb_start_feature_query(area, &area->point_filter, &area->point_types, &area->ext_point_types,
                                                 &area->pnt_flist))
    return s;
  return MDB_get_nxt_pnt(area, point, aux);
}

unsigned MDB_get_nxt_pnt(MDB_work_area_tag_type* area, MDB_upnt_type* point, MDB_aux_info_tag_type* aux) {
  if (area == nullptr || point == nullptr) return MDB_FAIL;
  area->active_filter = &area->point_filter;
  unsigned const status = mdb_points::NextPoint(area, point, aux);
  area->active_filter = nullptr;
  return status;
}

// Leaves the walk's saved location alone but may move the section cursors, which ReadPoint
// repositions as needed.
unsigned MDB_get_pnt(MDB_work_area_tag_type* area, MDB_upnt_type* point, MDB_aux_info_tag_type* aux) {
  if (area == nullptr || point == nullptr) return MDB_FAIL;
  return mdb_points::ReadPoint(area, point, aux);
}
