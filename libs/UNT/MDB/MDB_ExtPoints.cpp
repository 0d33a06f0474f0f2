/*
 * Finds one point of a subdivision's extended-point section by its number, and decodes the point
 * information embedded in some of those records. mdb_aux_get_pnt walks records of unmarked length
 * from a cursor kept in the work area: a call for the number the cursor stands at goes on there, a
 * different number starts over. It applies the filter and leaves in the point the position and
 * label from which mdb_get_embedded_epnt_info works. That function reads a bit stream whose fields
 * follow one another without markers, so each must be consumed in order and in full, even when its
 * value is not wanted.
 */
#include "MDB_ExtPoints.h"

#include <cstdio>
#include <cstring>

#include "MDB_FeatureLists.h"
#include "MDB_Fields.h"
#include "MDB_Geometry.h"
#include "MDB_HostPort.h"
#include "MDB_Labels.h"
#include "MDB_LinkPois.h"
#include "MDB_PointFields.h"
#include "MDB_PointInfo.h"
#include "MDB_Points.h"
#include "MDB_Text.h"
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
  // The stored offset is a signed count of units of 2 to the power of shift: with 24 region bits,
  // -2 becomes -512. The work is done unsigned so that a sum may wrap, and a shift of 32,
  // undefined in C++, gives 0.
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

// The filter's answer.
bool Passes(MDB_work_area_tag_type const* area, MDB_upnt_type const* point) {
  return Accepts(area, point->type, point->subtype);
}

// The filter's answer for a point read with its fields: a stadium point the filter refuses
// is decided, when the map's stadium flags are set, by its external information, and
// dropped without it.
unsigned Decide(MDB_work_area_tag_type* area, MDB_upnt_type const* point, bool* kept) {
  *kept = Passes(area, point);
  if (*kept || !mdb_pnt_needs_external_info_check(area, point) || point->lcl_flds.pos_d == kNone) return MDB_OK;
  uint8_t keep = 0;
  if (unsigned const s = mdb_pnt_is_in_filter_with_external_info(area, area->active_filter, point, &keep)) return s;
  *kept = keep != 0;
  return MDB_OK;
}

unsigned Load(MDB_work_area_tag_type* area, uint16_t subdivision) {
  // A subdivision that is already current is not read again, except for its auxiliary location
  // record when that is still wanting. Both ways then go on to mdb_get_rrec.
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

unsigned mdb_pnt_is_in_filter_with_external_info(MDB_work_area_tag_type* area, mpl::Filter_t const* filter,
                                                 MDB_upnt_type const* point, uint8_t* keep) {
  using namespace mdb_ext_points;
  if (area == nullptr || point == nullptr || keep == nullptr) return MDB_FAIL;
  *keep = 0;
  MDB_utl_assert_impl(point->lcl_flds.pos_d != kNone, "libs/UNT/MDB/mdb_aux_get_pnt", __LINE__);
  if (point->lcl_flds.pos_d == kNone) return MDB_FAIL;
  if (filter == nullptr || filter->has(point->type, point->subtype)) {
    *keep = 1;
    return MDB_OK;
  }
  if (!mdb_pnt_needs_external_info_check(area, point)) return MDB_OK;
  MDB_external_info_sws_type walk;
  if (unsigned const s = MDB_get_lcl_pnt_extrnal_info(area, point->lcl_flds.pos_d, &walk.info)) return s;
  uint32_t count = 0;
  mdb_stadium_row_type const* const rows = mdb_stadium_rows(&count);
  unsigned s = MDB_get_1st_external_record(area, &walk);
  for (; s == MDB_OK; s = MDB_get_nxt_external_record(area, &walk)) {
    // Only records of kind 3 count. Each row ties one bit of their value to a type and subtype,
    // and one set bit whose type the filter accepts keeps the point: the value 5 brings in the
    // rows for bits 0 and 2.
    if (walk.ext_kind != 3) continue;
    for (uint32_t r = 0; r < count; ++r) {
      if (((walk.ext_value >> rows[r].bit) & 1) && filter->has(rows[r].type, rows[r].subtype)) {
        *keep = 1;
        return MDB_OK;
      }
    }
  }
  // Running out of records is the normal way to a refusal, with keep still 0; other codes are
  // failures.
  return s == MDB_NONE ? MDB_OK : s;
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
  // Records have no index and differ in length, so a number can be reached only by stepping over
  // those before it. With the cursor at 8, item 8 is read directly, while 5 or 12 start again from
  // the first record.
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
  // ndx counts points while cur counts bytes: a link point list is one record but takes as many
  // numbers as it has points, so cur stays on an open list until its last point is read.
  while (item >= cursor.ndx) {
    if (area->lpl_active) {
      // The next point of the link point list being walked; after its last the cursor
      // steps past the list's record.
      bool const wanted = cursor.ndx == item;
      MDB_upnt_type other;
      MDB_upnt_type* const target = wanted ? point : &other;
      if (mdb_get_nxt_lpl_pnt(area, target, aux) != MDB_OK) {
        cursor.cur += area->lpl_len;
        continue;
      }
      ++cursor.ndx;
      if (!area->lpl_active) cursor.cur += area->lpl_len;
      if (!wanted) continue;
      return Passes(area, point) ? MDB_OK : MDB_NONE;
    }
    if (Exhausted(cursor)) return MDB_NONE;
    bool const wanted = cursor.ndx == item;
    uint64_t const at = part + cursor.cur;
    if (cursor.cur + kHeader > end || at + kHeader > 0x7FFFFFFFu) return MDB_FAIL;
    uint8_t h[kHeader];
    if (unsigned const s = mdb_fread(area->rgn_file, static_cast<int32_t>(at), h, kHeader, nullptr)) return s;
    bool const link = h[0] == kLinkPointList;
    // Counts ordinary records, wanted or not. Less 1 it is the index given to mdb_refine_pnt
    // below, so the records stepped over must be counted too.
    if (!link) ++area->xpnt_count;
    bool kept = false;
    bool pending = false;
    bool external = false;
    if (wanted) {
      point->type = static_cast<uint16_t>(0x100 + h[0]);
      point->subtype = static_cast<uint8_t>(h[1] & 0x1F);
      point->posn = Position(area, S16(h + 2), S16(h + 4));
      // The local fields may replace the type, so the filter cannot judge by the header yet. The
      // record is read as if accepted, and Decide rules once the final type is known.
      pending = overrides && (h[1] & 0x40) != 0;
      kept = pending || Passes(area, point);
      // A refused stadium point is kept for its external information to decide.
      if (!kept && mdb_pnt_needs_external_info_check(area, point)) kept = external = true;
    }
    // No record stores its length. For an unwanted or refused point the fields are still parsed,
    // with null targets, because only that finds where the next record begins.
    bool const reading = wanted && kept;
    auto pos = static_cast<uint32_t>(at + kHeader);
    if (h[1] & 0x20) {
      if (reading) {
        uint8_t label[3];
        if (unsigned const s = mdb_fread(area->rgn_file, static_cast<int32_t>(pos), label, 3, nullptr)) return s;
        // A label offset has 22 bits; if either of the two bits above it is set, the point counts
        // as having no label.
        point->lbl = label[2] >= 0x40 ? 0 : U24(label);
      }
      pos += 3;
    }
    uint32_t const fields_at = pos;
    if (h[1] & 0x80) {
      uint32_t const begin = pos;
      auto const type = static_cast<uint16_t>(0x100 + h[0]);
      auto const subtype = static_cast<uint8_t>(h[1] & 0x1F);
      if (unsigned const s = mdb_get_class_flds(area, kMdbClassKindPoint, type, subtype, &pos, reading ? aux : nullptr))
        return s;
      // Such a point keeps the place where its class fields begin, and its label comes from the
      // auxiliary value instead of the header; mdb_get_embedded_epnt_info starts from both.
      // Without aux the label is unknown, kNone. The test uses the header's type, as a replacement
      // type is applied only further down.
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
      // The low byte is the new type and bits 8 to 12 the subtype: 0x1605 turns the point into
      // type 0x105, subtype 22. The values 0 and 0xFFFF mean no replacement.
      if (point->type != 0x10A && value != 0 && value != 0xFFFF) {
        point->orig_type = point->type;
        point->orig_subtype = point->subtype;
        point->type = static_cast<uint16_t>(0x100 + (value & 0xFF));
        point->subtype = static_cast<uint8_t>((value >> 8) & 0x1F);
      }
    }
    if (reading && (pending || external)) {
      if (unsigned const s = Decide(area, point, &kept)) return s;
    }
    uint64_t const next = uint64_t{cursor.cur} + (pos - at);
    if (next > end) return MDB_FAIL;
    if (link) {
      // A link point list: its class fields hold the group of points, which the list's
      // reader opens when the wanted point lies in it, or skips.
      area->lpl_len = static_cast<uint32_t>(next - cursor.cur);
      // The subtype bits of a list hold its count less 1: 4 means 5 points. With ndx at 10 these
      // are 10 to 14, so a search for item 15 may go on behind a list without class fields, while
      // item 12 fails because its point cannot be read.
      uint32_t const count = (h[1] & 0x1Fu) + 1;
      if ((h[1] & 0x80) == 0) {
        // Without its group the list can only be stepped over, by the count it announces.
        if (count == 32 || item < uint32_t{cursor.ndx} + count) return MDB_FAIL;
        cursor.cur = static_cast<uint32_t>(next);
        cursor.ndx = static_cast<uint16_t>(cursor.ndx + count);
        continue;
      }
      MDB_upnt_type other;
      MDB_upnt_type* const target = wanted ? point : &other;
      target->lctn = point->lctn;
      target->type = static_cast<uint16_t>(0x100 + h[0]);
      target->subtype = static_cast<uint8_t>(h[1] & 0x1F);
      target->posn = Position(area, S16(h + 2), S16(h + 4));
      // lpl_pos is the reader's answer. If it is still 0 after the call, the list was passed over
      // and lpl_cnt tells how many numbers it took; otherwise the list was opened and target holds
      // the point with number ndx.
      target->lpl_pos = 0;
      area->lpl_ndx = cursor.ndx;
      if (unsigned const s = mdb_init_or_skip_lpl_traversal(area, target, aux, fields_at)) return s;
      if (target->lpl_pos == 0) {
        cursor.cur = static_cast<uint32_t>(next);
        cursor.ndx = static_cast<uint16_t>(cursor.ndx + area->lpl_cnt);
        continue;
      }
      ++cursor.ndx;
      if (!area->lpl_active) cursor.cur = static_cast<uint32_t>(next);
      if (!wanted) continue;
      return Passes(area, point) ? MDB_OK : MDB_NONE;
    }
    // The cursor moves on before the verdict, so that a refused point leaves it at the next record
    // and the caller can go on with item + 1. MDB_NONE stands both for a refusal and for the end
    // of the section.
    cursor.cur = static_cast<uint32_t>(next);
    ++cursor.ndx;
    if (!wanted) continue;
    if (!kept) return MDB_NONE;
    if (point->type != 0x10A && !mdb_map_func_is_pnt_enabled(area, point->type)) return MDB_NONE;
    if (area->refn_bits != 0) {
      if (unsigned const s = mdb_refine_pnt(area, point, &area->xpnt_refn, area->xpnt_count - 1)) return s;
    }
    return MDB_OK;
  }
  return MDB_NONE;
}

namespace mdb_ext_points {

// Two symbols share seven bits, 11 times the first plus the second. Values from 121 to 127 give a
// first symbol of 11, which is why the table has a twelfth character.
constexpr char kSymbols[] = "0123456789-?";
constexpr char const* kDesignators[8] = {"# ", "APT ", "BLDG ", "DEPT ", "FL ", "RM ", "STE ", "UNIT "};

// Bits for an index over n records, read as the index minus 1: 0 bits for one record.
uint32_t IndexBits(uint32_t n) {
  uint32_t bits = 0;
  while (bits < 32 && (uint64_t{1} << bits) < n) ++bits;
  return bits;
}

// An index after its presence bit: 1 when the map has no records of the kind.
unsigned Index(mdb_fbitbuf_tag_type* fb, uint32_t count, uint32_t* out) {
  uint32_t present = 0;
  if (unsigned const s = mdb_fbitbuf_fetch(fb, &present, 1)) return s;
  if (!present) return MDB_OK;
  if (count == 0) return MDB_FAIL;
  uint32_t const bits = IndexBits(count);
  // With a single record no bits follow and v stays 0, so the index is 1. An absent index leaves
  // *out as the caller set it.
  uint32_t v = 0;
  if (bits > 0) {
    if (unsigned const s = mdb_fbitbuf_fetch(fb, &v, bits)) return s;
  }
  *out = v + 1;
  return MDB_OK;
}

// The house number after its presence bit into text (152 bytes).
unsigned HouseNumber(MDB_work_area_tag_type* area, mdb_fbitbuf_tag_type* fb, char* text) {
  uint32_t present = 0;
  if (unsigned const s = mdb_fbitbuf_fetch(fb, &present, 1)) return s;
  if (!present) return MDB_OK;
  uint32_t b = 0;
  if (unsigned const s = mdb_fbitbuf_fetch(fb, &b, 8)) return s;
  // A clear top bit means a label: six bits of this byte are the low end of a 22-bit offset and
  // the next 16 bits the rest.
  if ((b & 0x80) == 0) {
    uint32_t rest = 0;
    if (unsigned const s = mdb_fbitbuf_fetch(fb, &rest, 16)) return s;
    uint32_t const label = (b & 0x3F) | rest << 6;
    return mdb_get_lbl_offset(area, label, text, 152, MDB_LBL_MAP_CODE_PAGE, nullptr, nullptr);
  }
  uint32_t n = 0;
  // The top bit of the first byte has already chosen this form, so only from the second byte on
  // does it mark the end. The number 12 can be coded as 0x8D, 0xF8: 13 gives 1 and 2, 120 gives
  // two dashes, which are padding and are cut off. Symbols beyond 151 are dropped, but their bytes
  // are still read to keep the fields after them in step.
  for (bool first = true;; first = false) {
    if (!first) {
      if (unsigned const s = mdb_fbitbuf_fetch(fb, &b, 8)) return s;
    }
    uint32_t const v = b & 0x7F;
    for (uint32_t symbol : {v / 11, v % 11}) {
      if (n < 151) text[n++] = kSymbols[symbol];
    }
    if (!first && (b & 0x80)) break;
  }
  while (n > 0 && text[n - 1] == '-') --n;
  text[n] = 0;
  return MDB_OK;
}

// The bit position of the reader: the bytes still unread in its word end at pos.
uint64_t BitPos(mdb_fbitbuf_tag_type const& fb) { return uint64_t{fb.pos} * 8 - fb.bits; }

// Skips n bits.
unsigned Skip(mdb_fbitbuf_tag_type* fb, uint64_t n) {
  uint32_t v = 0;
  for (; n >= 32; n -= 32) {
    if (unsigned const s = mdb_fbitbuf_fetch(fb, &v, 32)) return s;
  }
  return n ? mdb_fbitbuf_fetch(fb, &v, static_cast<uint32_t>(n)) : MDB_OK;
}

// A list of 32-bit entries by language: the label of the last entry of the language.
unsigned LanguageList(mdb_fbitbuf_tag_type* fb, uint8_t language, uint32_t* label) {
  for (int k = 0; k < 256; ++k) {
    uint32_t e = 0;
    if (unsigned const s = mdb_fbitbuf_fetch(fb, &e, 32)) return s;
    // Bits 0 to 21 are the label, bits 24 to 27 the language, and the top four bits end the list
    // when they are 0. The ending entry is itself a candidate, so the match comes before that
    // test. The cap of 256 stops a list that has no end mark.
    if (((e >> 24) & 0xF) == language) *label = e & 0x3FFFFF;
    if ((e >> 28) == 0) return MDB_OK;
  }
  return MDB_FAIL;
}

// A variable-size block after its presence bit: its byte position and bit offset, stepped over.
unsigned Block(mdb_fbitbuf_tag_type* fb, bool* present, uint32_t* pos, uint32_t* bit, uint32_t* length) {
  uint32_t p = 0;
  if (unsigned const s = mdb_fbitbuf_fetch(fb, &p, 1)) return s;
  *present = p != 0;
  if (!p) return MDB_OK;
  if (unsigned const s = mdb_fbitbuf_get_var_sz(fb, length)) return s;
  // Only the presence bit and the size have been consumed: the reader stands at the block's first
  // bit, which need not start a byte of the file, and the caller moves past the length bytes
  // itself. Bit 820 becomes byte 102, bit 4.
  uint64_t const at = BitPos(*fb);
  *pos = static_cast<uint32_t>(at / 8);
  *bit = static_cast<uint32_t>(at % 8);
  return MDB_OK;
}

}  // namespace mdb_ext_points

unsigned mdb_get_phone_format(MDB_work_area_tag_type* area, mdb_fbitbuf_tag_type* fb, char const* phone,
                              char* formatted) {
  using namespace mdb_ext_points;
  if (area == nullptr || fb == nullptr || phone == nullptr || formatted == nullptr) return MDB_FAIL;
  constexpr uint32_t kSize = 152;
  std::snprintf(formatted, kSize, "%s", phone);
  mdb_lbl_rec_type const& table = area->lbl_recs[31];
  uint32_t bit = 0, k = 0;
  if (unsigned const s = mdb_fbitbuf_fetch(fb, &bit, 1)) return s;
  if (bit) {
    // k is a record number from 1, with 0 meaning none. This form codes it as that many 1 bits and
    // a 0: 1110 is 3. The other form, below, starts with the bits 0 and 1 and gives n bits, to
    // which 7 is added.
    for (k = 1;; ++k) {
      if (unsigned const s = mdb_fbitbuf_fetch(fb, &bit, 1)) return s;
      if (!bit) break;
      if (k > 64) return MDB_FAIL;
    }
  } else if (uint32_t const n = (table.flags >> 1) & 0x3F) {
    if (unsigned const s = mdb_fbitbuf_fetch(fb, &bit, 1)) return s;
    if (bit) {
      uint32_t v = 0;
      if (unsigned const s = mdb_fbitbuf_fetch(fb, &v, n)) return s;
      k = v + 7;
    }
  }
  char pattern[kSize] = {};
  if (k != 0) {
    uint64_t const at = uint64_t{k - 1} * table.rec_sz;
    if (table.rec_sz < 3 || at + 3 > table.sz) return MDB_FAIL;
    uint8_t r[3];
    if (unsigned const s = mdb_fread(area->lbl_file, static_cast<int32_t>(table.ofs + at), r, 3, nullptr)) return s;
    uint32_t const label = (r[0] | uint32_t{r[1]} << 8 | uint32_t{r[2]} << 16) & 0x3FFFFF;
    if (unsigned const s = mdb_get_lbl_offset(area, label, pattern, kSize, MDB_LBL_MAP_CODE_PAGE, nullptr, nullptr))
      return s;
    // The pattern's characters, a digit d from 1 to 9 taking the next d digits of the number.
    std::size_t const length = std::strlen(phone);
    std::size_t out = 0, from = 0;
    for (char const* c = pattern; *c != 0 && out + 1 < kSize; ++c) {
      if (*c == '0') continue;
      if (*c < '1' || *c > '9') {
        formatted[out++] = *c;
        continue;
      }
      // With the pattern (3) 3-4 and the number 555-123-4567 the result is (555) 123-4567:
      // separators in the number are passed over without using up d, and a 0 in the pattern stands
      // for nothing.
      for (int d = *c - '0'; d > 0 && from < length && out + 1 < kSize;) {
        char const p = phone[from++];
        if (p < '0' || p > '9') continue;
        formatted[out++] = p;
        --d;
      }
    }
    formatted[out] = 0;
  } else if (table.flags & 1) {
    // Without a pattern record the stream can hold the label of a text that replaces the plain
    // number as a whole.
    if (unsigned const s = mdb_fbitbuf_fetch(fb, &bit, 1)) return s;
    if (bit) {
      uint32_t label = 0;
      if (unsigned const s = mdb_fbitbuf_fetch(fb, &label, 22)) return s;
      if (unsigned const s = mdb_get_lbl_offset(area, label, formatted, kSize, MDB_LBL_MAP_CODE_PAGE, nullptr, nullptr))
        return s;
    }
  }
  return MDB_OK;
}

unsigned mdb_read_opening_dtm_offsets(mdb_fbitbuf_tag_type* fb, uint64_t end, uint32_t flags, uint32_t* pos,
                                      uint32_t* bit) {
  using namespace mdb_ext_points;
  if (fb == nullptr || pos == nullptr || bit == nullptr) return MDB_FAIL;
  *pos = *bit = kNone;
  // The end is tested as well as the flag, because the flags are shared by the table's records
  // while a single record may stop before its later fields.
  if ((flags >> 25 & 1) == 0 || BitPos(*fb) >= end) return MDB_OK;
  bool present = false;
  uint32_t length = 0;
  if (unsigned const s = Block(fb, &present, pos, bit, &length)) return s;
  if (!present) return MDB_OK;
  return Skip(fb, uint64_t{length} * 8);
}

unsigned mdb_read_pinfo_ext_flags(mdb_fbitbuf_tag_type* fb, uint64_t end, uint32_t flags, uint32_t* out) {
  using namespace mdb_ext_points;
  if (fb == nullptr || out == nullptr) return MDB_FAIL;
  *out = 0;
  if ((flags >> 26 & 1) == 0 || BitPos(*fb) >= end) return MDB_OK;
  uint32_t present = 0, n = 0;
  if (unsigned const s = mdb_fbitbuf_fetch(fb, &present, 1)) return s;
  if (!present) return MDB_OK;
  if (unsigned const s = mdb_fbitbuf_fetch(fb, &n, 2)) return s;
  return mdb_fbitbuf_fetch(fb, out, 8 * n + 8);
}

unsigned mdb_split_epnt_addr(MDB_work_area_tag_type* area, char* street, char* unit, uint32_t capacity) {
  using namespace mdb_ext_points;
  if (area == nullptr || street == nullptr || unit == nullptr || capacity == 0) return MDB_FAIL;
  unit[0] = 0;
  std::size_t out = 0;
  for (std::size_t i = 0; street[i] != 0;) {
    // The street is rewritten in place, which works because out does not get ahead of i. A double
    // dash stands for a real one; a single dash ends the number and starts the unit, its first
    // digit choosing the designator: 12--14-16B gives 12-14 and APT 6B. After a different
    // character the rest is dropped.
    if (street[i] != '-') {
      street[out++] = street[i++];
      continue;
    }
    if (street[i + 1] == '-') {
      street[out++] = '-';
      i += 2;
      continue;
    }
    char const c = street[i + 1];
    if (c >= '0' && c <= '7') {
      char const* designator = kDesignators[c - '0'];
      char const* rest = street + i + 2;
      std::size_t const need = std::strlen(designator) + std::strlen(rest) + 1;
      if (need > capacity) {
        street[out] = 0;
        return MDB_NO_ROOM;
      }
      std::memcpy(unit, designator, std::strlen(designator));
      std::memcpy(unit + std::strlen(designator), rest, std::strlen(rest) + 1);
    }
    break;
  }
  street[out] = 0;
  return MDB_OK;
}

unsigned mdb_compose_epnt_street(MDB_work_area_tag_type* area, char* number, MDB_upinfo_tag_type* info) {
  using namespace mdb_ext_points;
  if (area == nullptr || number == nullptr || info == nullptr) return MDB_FAIL;
  char unit[152] = {};
  if (unsigned const s = mdb_split_epnt_addr(area, number, unit, sizeof unit)) return s;
  char name[152] = {};
  if (info->street_lbl_id != kNone) {
    if (unsigned const s = mdb_get_lbl_offset(area, info->street_lbl_id, name, sizeof name, MDB_LBL_MAP_CODE_PAGE,
                                              nullptr, nullptr))
      return s;
  }
  std::size_t const n = std::strlen(number), m = std::strlen(name), u = std::strlen(unit);
  // A separating space counts only between two parts that exist: 12, MAIN ST and APT 6B need 2 + 1
  // + 7 + 1 + 6 = 17. At most 151 leaves room for the final 0 and lets the three lengths fit in 8
  // bits.
  std::size_t const total = n + (m ? (n ? 1 : 0) + m : 0) + (u ? ((n || m) ? 1 : 0) + u : 0);
  if (total > 151) return MDB_NO_ROOM;
  std::size_t at = 0;
  auto append = [info, &at](char const* text, std::size_t len) {
    std::memcpy(info->street + at, text, len);
    at += len;
  };
  append(number, n);
  if (m) {
    if (at) append(" ", 1);
    append(name, m);
  }
  if (u) {
    if (at) append(" ", 1);
    append(unit, u);
  }
  info->street[at] = 0;
  info->num_len = static_cast<uint8_t>(n);
  info->street_len = static_cast<uint8_t>(m);
  info->line_len = static_cast<uint8_t>(u);
  return MDB_OK;
}

unsigned mdb_get_embedded_epnt_info(MDB_work_area_tag_type* area, MDB_upnt_type const* point,
                                    MDB_upinfo_tag_type* info, uint32_t options) {
  using namespace mdb_ext_points;
  if (area == nullptr || point == nullptr || info == nullptr) return MDB_FAIL;
  *info = MDB_upinfo_tag_type{};
  info->lbl_id = point->lbl;
  info->pinfo_ofs = point->pinfo;
  if (point->pinfo == kNone) return MDB_FAIL;
  mdb_fbitbuf_tag_type fb;
  if (unsigned const s = mdb_fbitbuf_init(area->rgn_file, point->pinfo, 0, &fb)) return s;
  uint32_t first = 0, length = 0;
  if (unsigned const s = mdb_fbitbuf_fetch(&fb, &first, 8)) return s;
  if (first < 0xF0) return MDB_FAIL;
  if (unsigned const s = mdb_fbitbuf_get_var_sz(&fb, &length)) return s;
  // end limits the optional fields, so it is set anew when the stream moves. With bit 0 set, the
  // fields are in the first extra-data item of the point's label; otherwise they go on here after
  // 22 bits that count towards the length.
  uint64_t end = BitPos(fb) + uint64_t{length} * 8;
  if (first & 1) {
    // The rest continues where the point's label puts its extra data.
    char text[152];
    MDB_lbl_extra_data_list_type extra;
    if (unsigned const s = mdb_get_lbl_offset(area, point->lbl, text, sizeof text, MDB_LBL_MAP_CODE_PAGE, nullptr, &extra))
      return s;
    if (extra.count == 0) return MDB_FAIL;
    mdb_file_type const file = extra.items[0].source == 2 ? area->rgn_file : area->lbl_file;
    if (unsigned const s = mdb_fbitbuf_init(file, extra.items[0].offset, 0, &fb)) return s;
    end = BitPos(fb) + uint64_t{extra.items[0].length} * 8;
  } else {
    if (unsigned const s = Skip(&fb, 22)) return s;
  }
  // The fields up to the phone number are read without this test, each behind its presence bit.
  // Later ones may be cut off by the end, so they are asked for only while bits remain.
  auto more = [&fb, end] { return BitPos(fb) < end; };
  char number[152] = {};
  if (unsigned const s = HouseNumber(area, &fb, number)) return s;
  uint32_t present = 0;
  if (unsigned const s = mdb_fbitbuf_fetch(&fb, &present, 1)) return s;
  if (present) {
    if (unsigned const s = mdb_fbitbuf_fetch(&fb, &info->street_lbl_id, 22)) return s;
  }
  if (unsigned const s = Index(&fb, area->lbl_recs[2].cnt, &info->city_idx)) return s;
  if (unsigned const s = Index(&fb, area->lbl_recs[6].cnt, &info->zip_idx)) return s;
  if (unsigned const s = mdb_fbitbuf_fetch(&fb, &present, 1)) return s;
  if (present) {
    uint32_t bits = 0;
    if (unsigned const s = mdb_get_phone_num(area, &fb, info->phone, sizeof info->phone, &bits)) return s;
    std::memcpy(info->phone_fmt, info->phone, sizeof info->phone);
  }
  // The optional fields the point-information table's flags announce.
  uint32_t const flags = area->lbl_recs[4].flags;
  uint8_t const language = MDB_get_language();
  // The brand field has no flag of its own; the table's flags give just its width, 1 to 32 bits.
  if (more()) {
    if (unsigned const s = mdb_fbitbuf_fetch(&fb, &present, 1)) return s;
    if (present) {
      if (unsigned const s = mdb_fbitbuf_fetch(&fb, &info->brand_id, ((flags >> 14) & 0x1F) + 1)) return s;
    }
  }
  if (more() && (flags >> 13 & 1)) {
    if (unsigned const s = mdb_fbitbuf_fetch(&fb, &present, 1)) return s;
    if (present) {
      if (unsigned const s = mdb_fbitbuf_fetch(&fb, &info->alt_lbl_id, 22)) return s;
    }
  }
  if (more() && (flags >> 22 & 1)) {
    if (unsigned const s = mdb_get_phone_format(area, &fb, info->phone, info->phone_fmt)) return s;
  }
  if (more() && (flags >> 8 & 1)) {
    bool block = false;
    uint32_t pos = 0, bit = 0, size = 0;
    if (unsigned const s = Block(&fb, &block, &pos, &bit, &size)) return s;
    // tail_pos and the low three bits of tail_flags locate the block's first byte, which is also
    // handed out as tail_byte. Those 8 bits are already consumed, hence the 8 taken off the skip;
    // an empty block is left out, as the subtraction would wrap.
    if (block && size > 0) {
      uint32_t b = 0;
      if (unsigned const s = mdb_fbitbuf_fetch(&fb, &b, 8)) return s;
      info->tail_byte = static_cast<uint8_t>(b);
      info->tail_flags = static_cast<uint8_t>(bit + 8);
      info->tail_pos = pos;
      if (unsigned const s = Skip(&fb, uint64_t{size} * 8 - 8)) return s;
    }
  }
  // Text in the current language replaces what was read before: bit 20 the house number, bit 21
  // the street label. Both lists must be settled before mdb_compose_epnt_street joins the parts.
  // With no entry for the language the earlier value stays.
  for (uint32_t bit : {20u, 21u}) {
    if (!more() || (flags >> bit & 1) == 0) continue;
    if (unsigned const s = mdb_fbitbuf_fetch(&fb, &present, 1)) return s;
    if (!present) continue;
    uint32_t label = kNone;
    if (unsigned const s = LanguageList(&fb, language, &label)) return s;
    if (label == kNone) continue;
    if (bit == 21) {
      info->street_lbl_id = label;
    } else if (unsigned const s = mdb_get_lbl_offset(area, label, number, sizeof number, MDB_LBL_MAP_CODE_PAGE,
                                                     nullptr, nullptr)) {
      return s;
    }
  }
  if (unsigned const s = mdb_compose_epnt_street(area, number, info)) return s;
  // Then the later fields.
  if (more() && (flags >> 23 & 1)) {
    if (unsigned const s = mdb_get_phone_format(area, &fb, info->phone, info->phone_fmt)) return s;
  }
  if (more() && (flags >> 24 & 1)) {
    if (unsigned const s = mdb_fbitbuf_fetch(&fb, &present, 1)) return s;
    if (present) {
      if (unsigned const s = mdb_fbitbuf_fetch(&fb, &info->ext_val24, 24)) return s;
    }
  }
  if (unsigned const s = mdb_read_opening_dtm_offsets(&fb, end, flags, &info->hours_pos, &info->hours_bit)) return s;
  info->hours_flag = info->hours_pos != kNone ? 1 : 0;
  if (unsigned const s = mdb_read_pinfo_ext_flags(&fb, end, flags, &info->pinfo_xflags)) return s;
  uint8_t const* w = area->rgn_ext.b90 + 8;  // the u32 at offset 98 of the RGN extended header
  // Bits 10 to 13 and 14 to 17 hold two field widths less 1, for ext_value and for the list after
  // it.
  uint32_t const widths = w[0] | uint32_t{w[1]} << 8 | uint32_t{w[2]} << 16 | uint32_t{w[3]} << 24;
  if (info->pinfo_xflags & 2) {
    if (unsigned const s = mdb_fbitbuf_fetch(&fb, &info->ext_value, ((widths >> 10) & 0xF) + 1)) return s;
  }
  // Both bits must be set. Each value has a stop bit behind it; the first ten values are kept and
  // the others read only to reach the stop. After 4096 values the loop ends without a failure.
  if ((info->pinfo_xflags & 0xC) == 0xC) {
    uint32_t const width = ((widths >> 14) & 0xF) + 1;
    for (uint32_t k = 0; k < 4096; ++k) {
      uint32_t value = 0, stop = 0;
      if (unsigned const s = mdb_fbitbuf_fetch(&fb, &value, width)) return s;
      if (k < 10) info->ext_values[k] = value;
      if (unsigned const s = mdb_fbitbuf_fetch(&fb, &stop, 1)) return s;
      if (stop) break;
    }
  }
  // The texts have stayed in the map's code page up to here. Conversion comes last, since the
  // steps above look for plain digits and dashes in them.
  if ((options & (MDB_LBL_MAP_CODE_PAGE | MDB_LBL_PHONETIC)) == 0) {
    mdb_cnvt_str_to_sys_frmt(info->street, sizeof info->street, area->code_page);
    mdb_cnvt_str_to_sys_frmt(info->phone, sizeof info->phone, area->code_page);
    mdb_cnvt_str_to_sys_frmt(info->phone_fmt, sizeof info->phone_fmt, area->code_page);
  }
  return MDB_OK;
}
