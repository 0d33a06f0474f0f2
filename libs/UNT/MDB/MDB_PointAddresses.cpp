/*
 * Reads addresses that stand at single points along a link, from streams that run in step: number
 * ranges, their trailing parts, labels and packed geometry. A range stands for a row of points,
 * side 0's before side 1's; each point takes one geometry record, and ranges of certain formats
 * also take a trail range or a label group per point. mdb_extract_point_addr walks the ranges to
 * the wanted point or segment, moves the other readers past the points it skips, then turns
 * geometry into a road and an address position. A range skipped in one stream but not in the
 * others would pair later points with foreign data. Distances are stored as differences, so
 * records have to be read in order.
 */
#include "MDB_PointAddresses.h"

#include <cstdlib>
#include <memory>
#include <vector>

#include "MDB_AddrPointTable.h"
#include "MDB_AddressData.h"
#include "MDB_AddressSearch.h"
#include "MDB_Huffman.h"
#include "MDB_Lines.h"
#include "MDB_NearestAddress.h"
#include "MDB_HostPort.h"
#include "MDB_Nearest.h"
#include "MDB_NetSpans.h"
#include "MDB_Sublinks.h"
#include "MTH_FixedPoint.h"

namespace mdb_point_addresses {

constexpr uint8_t kPointFormat = 17;

// The low five bits of a format byte are the format and the top three its class. With a nonzero
// parity 0x31 (format 17, class 1) is a trail range, while 0x11 (class 0) and 0xD1 (class 6) are
// not.
bool Trail(uint8_t fmt, uint8_t parity) {
  uint8_t const cls = fmt >> 5;
  return (fmt & 0x1F) == kPointFormat && parity != 0 && cls >= 1 && cls <= 3;
}

// A geometry bit, most significant first; past the capacity the end flag and zero bits.
unsigned Bits(mdb_addr_pnt_geo_stream_state_type* st, uint32_t n, uint32_t* value) {
  *value = 0;
  for (uint32_t i = 0; i < n; ++i) {
    if (st->look_bits == 0) {
      // Running out is no error status: with 3 bits 101 left, a read of 8 gives 10100000, MDB_OK
      // and the end flag. The padding shift can be as wide as n, so n has to stay below 32; the
      // calls here ask for at most 19.
      if (st->consumed >= st->capacity) {
        st->end = 1;
        *value <<= n - i;
        return MDB_OK;
      }
      // A single byte is loaded only when the look-ahead is empty, so bits that Symbol has fetched
      // ahead are used up first and both readers can alternate on one stream.
      uint32_t byte = 0;
      if (unsigned const s = mdb_fbitbuf_fetch(&st->rdr, &byte, 8)) return s;
      st->look = byte;
      st->look_bits = 8;
    }
    --st->look_bits;
    *value = *value << 1 | static_cast<uint32_t>((st->look >> st->look_bits) & 1);
    ++st->consumed;
  }
  return MDB_OK;
}

// A symbol of the table from the next (up to) 32 bits, left-aligned.
unsigned Symbol(mdb_addr_pnt_geo_stream_state_type* st, MDB_huffman_tbl_type const* tbl, uint32_t* symbol) {
  // Top the look-ahead word up with whole bytes while the capacity has them.
  while (st->look_bits <= 56 - 8 && st->consumed + st->look_bits < st->capacity) {
    uint32_t byte = 0;
    if (unsigned const s = mdb_fbitbuf_fetch(&st->rdr, &byte, 8)) return s;
    st->look = st->look << 8 | byte;
    st->look_bits = static_cast<uint8_t>(st->look_bits + 8);
  }
  uint32_t const avail = st->look_bits;
  // Used bits are not cleared from the look-ahead word but stay above look_bits, so they are
  // masked off before the window is built.
  uint64_t const bits = st->look & (avail >= 64 ? ~0ull : ((1ull << avail) - 1));
  // The table lookup takes 32 bits with the next one on top. With 40 bits available the lowest 8
  // are left out of the window; with 12 available they move up by 20 and zeros fill the rest.
  uint32_t const window = avail >= 32 ? static_cast<uint32_t>(bits >> (avail - 32))
                                      : static_cast<uint32_t>(bits << (32 - avail));
  uint8_t len = 0;
  if (unsigned const s = mdb_get_huffman_sym(tbl, window, symbol, &len)) return s;
  // A code longer than the real bits has matched the zero padding, so the stream counts as ended
  // and the remaining bits as consumed.
  if (len > avail) {
    st->end = 1;
    st->consumed += avail;
    st->look_bits = 0;
    return MDB_OK;
  }
  st->look_bits = static_cast<uint8_t>(st->look_bits - len);
  st->consumed += len;
  return MDB_OK;
}

// Reads one optional offset of a geometry record: a presence bit, the sign of the across value, an
// angle flag with its byte, the across size, then an optional along size. Outputs without data are
// left untouched, so the caller has to set them to zero first. Only across can be negative.
unsigned Part(mdb_addr_pnt_geo_stream_state_type* st, int32_t* across, int32_t* along, uint8_t* angle_set,
              int32_t* angle) {
  uint32_t p = 0, neg = 0, a = 0, v = 0;
  if (unsigned const s = Bits(st, 1, &p)) return s;
  if (p == 0) return MDB_OK;
  if (unsigned const s = Bits(st, 1, &neg)) return s;
  if (unsigned const s = Bits(st, 1, &a)) return s;
  // The signed byte is scaled by 2^23, where 2^31 is half a circle: 64 becomes 2^29, or 45
  // degrees, and 0xC0 becomes -45 degrees. The reach is from -90 to just under 90 degrees.
  if (a) {
    if (unsigned const s = Bits(st, 8, &v)) return s;
    *angle_set = 1;
    *angle = static_cast<int32_t>(static_cast<uint32_t>(static_cast<int8_t>(v)) << 23);
  }
  uint32_t m = 0;
  if (unsigned const s = Symbol(st, &st->tbl[0], &m)) return s;
  // The shift is 32 when the level has no bits at all, and shifting a 32-bit value that far is
  // undefined, so the offset becomes 0.
  uint32_t const across_v = st->shift < 32 ? m << st->shift : 0;
  *across = static_cast<int32_t>(neg ? 0u - across_v : across_v);
  uint32_t b = 0;
  if (unsigned const s = Bits(st, 1, &b)) return s;
  if (b) {
    uint32_t n = 0;
    if (unsigned const s = Symbol(st, &st->tbl[1], &n)) return s;
    *along = static_cast<int32_t>(st->shift < 32 ? n << st->shift : 0);
  }
  return MDB_OK;
}

}  // namespace mdb_point_addresses

// Counts the numbers of a range, both ends included, in either direction. Parities 1 and 2 take
// every second number: 101 to 109 gives 8 / 2 + 1 = 5, while parity 3 gives 9. Parity 0 gives 0,
// and other values leave *count as it was. The 64-bit difference keeps ends of opposite sign from
// overflowing.
void mdb_get_point_addr_rng_cnt(int32_t start, int32_t end, uint8_t parity, uint32_t* count) {
  int64_t const d = start > end ? int64_t{start} - end : int64_t{end} - start;
  if (parity == 1 || parity == 2) {
    *count = static_cast<uint32_t>((d >> 1) + 1);
  } else if (parity == 3) {
    *count = static_cast<uint32_t>(d + 1);
  } else if (parity == 0) {
    *count = 0;
  }
}

// Gives the number of point k, counted from 0 in the range's own direction; k has to be below the
// range's count. A falling range is counted up from its end: for 109 to 101 with parity 1 the
// count is 5, so k = 0 gives 101 + 4 * 2 = 109 and k = 4 gives 101.
int32_t mdb_point_addr_nmbr(int32_t start, int32_t end, uint8_t parity, uint32_t k) {
  uint32_t count = 0;
  mdb_get_point_addr_rng_cnt(start, end, parity, &count);
  int64_t const step = parity == 3 ? 1 : 2;
  if (start <= end) return static_cast<int32_t>(start + int64_t{k} * step);
  return static_cast<int32_t>(end + (int64_t{count} - 1 - k) * step);
}

// One trail side is enough to make the whole range a trail range.
bool mdb_is_point_addr_trail(mdb_strm_state_type const* st) {
  using mdb_point_addresses::Trail;
  return Trail(st->fmt[1], st->out_par[1]) || Trail(st->fmt[0], st->out_par[0]);
}

// Steps to the next range that has points and passes over trail ranges, which own none. It stops
// on a trail range only where the item or the stream ends there; *trail_rng is then 1 and both
// counts are 0. The flags trail_a and trail_b say that each point of that side has its own range
// in the trail stream.
unsigned mdb_get_next_point_addr(MDB_work_area_tag_type* area, mdb_fbuf_type* fbuf, mdb_strm_state_type* st,
                                 uint8_t* trail_a, uint8_t* trail_b, uint8_t* trail_rng) {
  using namespace mdb_point_addresses;
  if (st == nullptr || trail_a == nullptr || trail_b == nullptr) return MDB_FAIL;
  *trail_a = *trail_b = 0;
  bool trail = false;
  do {
    // The points of the range being left are added before the next is read, so pnt_before is the
    // index of the new range's first point. Trail ranges add 0. The counts have to be 0 before the
    // first call.
    st->pnt_before += st->pnt_a + st->pnt_b;
    if (unsigned const s = mdb_get_nxt_anum_rng(area, st, fbuf, 1)) return s;
    trail = mdb_is_point_addr_trail(st);
    if (trail) {
      st->pnt_a = st->pnt_b = 0;
    } else {
      st->pnt_a = st->pnt_b = 0;
      mdb_get_point_addr_rng_cnt(st->start[0], st->end[0], st->out_par[0], &st->pnt_a);
      mdb_get_point_addr_rng_cnt(st->start[1], st->end[1], st->out_par[1], &st->pnt_b);
    }
  } while (trail && !st->item_end && !st->eos);
  if (!trail) {
    *trail_a = (st->fmt[0] & 0x1F) == kPointFormat && (st->fmt[0] >> 5) == 0 && st->pnt_a > 0;
    *trail_b = (st->fmt[1] & 0x1F) == kPointFormat && (st->fmt[1] >> 5) == 0 && st->pnt_b > 0;
  }
  if (trail_rng != nullptr) *trail_rng = trail ? 1 : 0;
  return MDB_OK;
}

// Moves the separate trail reader to its next trail range, ignoring ranges of other kinds. The end
// of the stream also gives MDB_OK, so eos tells the two apart.
unsigned mdb_get_next_point_addr_trail(MDB_work_area_tag_type* area, mdb_fbuf_type* fbuf, mdb_strm_state_type* st) {
  if (st == nullptr) return MDB_FAIL;
  // The limit of 65536 ranges ends the search with MDB_FAIL on data that yields neither a trail
  // range nor an end.
  for (uint32_t guard = 0; guard < 0x10000; ++guard) {
    if (unsigned const s = mdb_get_nxt_anum_rng(area, st, fbuf, 1)) return s;
    if (mdb_is_point_addr_trail(st) || st->eos) return MDB_OK;
  }
  return MDB_FAIL;
}

// Reads one label group: entries of a last-entry bit, a language code and a label id, the latter
// two in the widths the state gives. The label in the wanted language is taken, else that of the
// first entry.
unsigned mdb_get_point_addr_lbl(mdb_addr_pnt_lbl_state_type const* st, uint8_t lang,
                                mdb_addr_pnt_lbl_strm_state_type* rdr) {
  if (st == nullptr || rdr == nullptr) return MDB_FAIL;
  rdr->lbl = -1;
  rdr->lang = 0;
  // The stream ends at a byte: the padding bits of its last byte hold no entry.
  auto at_end = [&] { return (uint64_t{rdr->rdr.pos} * 8 - rdr->rdr.bits + 7) / 8 >= st->end_ofs; };
  // With no group left the status is still MDB_OK; the label -1 is what tells the caller.
  if (at_end()) return MDB_OK;
  // Language 0, or a stream that stores no languages, accepts the first entry.
  bool const any = lang == 0 || st->lang_bits == 0;
  bool matched = false, first = true;
  int32_t first_lbl = -1;
  uint8_t first_lang = 0;
  for (uint32_t last = 0; last == 0 && !at_end();) {
    uint32_t code = 0, id = 0;
    if (unsigned const s = mdb_fbitbuf_fetch(&rdr->rdr, &last, 1)) return s;
    if (st->lang_bits) {
      if (unsigned const s = mdb_fbitbuf_fetch(&rdr->rdr, &code, st->lang_bits)) return s;
    }
    if (st->id_bits) {
      if (unsigned const s = mdb_fbitbuf_fetch(&rdr->rdr, &id, st->id_bits)) return s;
    }
    if (first) first_lbl = static_cast<int32_t>(id), first = false;
    if (first_lang == 0 && code != 0) first_lang = static_cast<uint8_t>(code);
    // The loop goes on to the group's last entry even after a match, because the next call has to
    // start at the following group.
    if (!matched && (any || code == lang)) {
      rdr->lbl = static_cast<int32_t>(id);
      rdr->lang = static_cast<uint8_t>(code);
      matched = true;
    }
  }
  if (!matched) {
    rdr->lbl = first_lbl;
    rdr->lang = first_lang;
  }
  return MDB_OK;
}

// Reads count groups one after another and keeps only the result of group wanted, counted from 0.
// The reader ends behind the last group read, so a wanted at or above count just skips, leaving
// *lbl and *lang_out unchanged.
unsigned mdb_get_point_addr_lbl_ex(mdb_addr_pnt_lbl_state_type const* st, uint8_t lang, uint32_t wanted,
                                   uint32_t count, mdb_addr_pnt_lbl_strm_state_type* rdr, int32_t* lbl,
                                   uint8_t* lang_out) {
  unsigned status = MDB_OK;
  for (uint32_t j = 0; j < count; ++j) {
    status = mdb_get_point_addr_lbl(st, lang, rdr);
    if (status != MDB_OK) break;
    if (j == wanted) {
      if (lbl != nullptr) *lbl = rdr->lbl;
      if (lang_out != nullptr) *lang_out = rdr->lang;
    }
  }
  return status;
}

// Opens the geometry stream at a byte offset: two code tables, the unit of the offsets, the bit
// reader and the stream's size. On failure it has already released what it took, so only a
// successful call needs mdb_destroy_point_address_geo_stream.
unsigned mdb_init_point_address_geo_stream(MDB_work_area_tag_type* area, uint32_t offset,
                                           mdb_addr_pnt_geo_stream_state_type* st, mdb_apt_adr_srch_wa_type* apt) {
  using namespace mdb_point_addresses;
  if (area == nullptr || st == nullptr) return MDB_FAIL;
  *st = mdb_addr_pnt_geo_stream_state_type{};
  st->area = area;
  uint32_t const flags = area->net.v55;
  // Bits 6-9 of the flags choose the table for across sizes and bits 10-13 the one for along
  // sizes, in the order Part uses them.
  if (unsigned const s = mdb_get_huffman_tbl(area, (flags >> 6) & 0xF, &st->tbl[0])) return s;
  if (unsigned const s = mdb_get_huffman_tbl(area, (flags >> 10) & 0xF, &st->tbl[1])) {
    mdb_destroy_point_address_geo_stream(st);
    return s;
  }
  // Map units of the most detailed level, with its extra precision, to semicircles.
  uint8_t bits = 0;
  for (uint8_t l = 0; l < 9; ++l) {
    if (area->net.lvl_map[l] == 0) {
      bits = area->lvl_bits[l];
      break;
    }
  }
  uint32_t const used = bits + ((area->ext_ofs_flags >> 11) & 7);
  // With 24 level bits and 2 extra ones the shift is 6, so one stored unit is 64 semicircles. From
  // 32 bits on the stored values need no scaling.
  st->shift = static_cast<uint8_t>(used >= 32 ? 0 : 32 - used);
  unsigned s = MDB_OK;
  // An address table's own file is read through the buffer inside the stream state, so the state
  // has to stay where it is while the reader is in use.
  if (apt != nullptr && apt->wa.sid.file != nullptr) {
    s = mdb_init_multi_read_bitbuf_user_hndl(apt->wa.sid.file, &st->apt_buf);
    if (s == MDB_OK)
      s = mdb_fbitbuf_init_custom(apt->wa.sid.file, offset, 0, mdb_fbitbuf_in_mem_mutli_read_rebuf, &st->apt_buf,
                                  &st->rdr);
  } else {
    s = mdb_fbitbuf_init(area->net_file, offset, 0, &st->rdr);
  }
  uint32_t n = 0;
  if (s == MDB_OK) s = mdb_fbitbuf_get_var_sz(&st->rdr, &n);
  if (s != MDB_OK) {
    mdb_destroy_point_address_geo_stream(st);
    return s;
  }
  // The stored size is in bytes and the capacity in bits: 10 bytes give 80. Sizes whose product
  // would overflow 32 bits are held at the maximum.
  st->capacity = n > 0x1FFFFFFFu ? 0xFFFFFFFFu : n * 8;
  return MDB_OK;
}

// Decodes the next point's record: its distance along the segment as a difference from the point
// before, then the offset to the road position and the one from there to the address. Callers have
// to sum the distances themselves and read every record in order.
unsigned mdb_get_nxt_point_address_geo(mdb_addr_pnt_geo_stream_state_type* st, mdb_addr_pnt_geo_info_type* info) {
  using namespace mdb_point_addresses;
  if (st == nullptr || info == nullptr) return MDB_FAIL;
  *info = mdb_addr_pnt_geo_info_type{};
  uint32_t u = 0;
  if (unsigned const s = Bits(st, 1, &u)) return s;
  if (u) {
    uint32_t e = 0;
    if (unsigned const s = Bits(st, 3, &e)) return s;
    // The width stays in the state for later records until another one replaces it. Codes 1 to 7
    // give 7, 9 and so on up to 19 bits; code 0 means no distance bits, so the difference is 0.
    st->dist_width = static_cast<uint8_t>(e == 0 ? 0 : 2 * e + 5);
  }
  if (st->dist_width != 0) {
    uint32_t d = 0;
    if (unsigned const s = Bits(st, st->dist_width, &d)) return s;
    // Every width is brought to a signed 21-bit value in which 2^20 is the whole segment. At 7
    // bits, 32 becomes 32 << 14 = 524288, half the segment; 96 becomes 0x180000, whose top bit is
    // set, so it is -524288.
    uint32_t const v = d << (21 - st->dist_width);
    info->dist = static_cast<int32_t>((v & 0x100000) ? v | 0xFFE00000u : v);
  }
  if (unsigned const s = Part(st, &info->across1, &info->along1, &info->angle1_set, &info->angle1)) return s;
  return Part(st, &info->across2, &info->along2, &info->angle2_set, &info->angle2);
}

// Frees the code tables the stream owns; cached ones are left alone. Clearing the entries makes a
// second call harmless.
void mdb_destroy_point_address_geo_stream(mdb_addr_pnt_geo_stream_state_type* st) {
  if (st == nullptr) return;
  for (MDB_huffman_tbl_type& t : st->tbl) {
    if (t.data != nullptr && !t.cached) std::free(t.data);
    t = MDB_huffman_tbl_type{};
  }
}

namespace mdb_point_addresses {

// A direction as north and east components together with the length they are measured against.
struct Direction_t {
  int32_t n = 0, e = 0, len = 0;
};

// A cosine of 0 is replaced by 1, so the calculations here never receive 0.
int32_t Cos(int32_t lat) {
  int32_t const c = mdb_fxd_cos_s32(lat);
  return c == 0 ? 1 : c;
}

// P moved along and across (to the left of) the direction.
unsigned Rotate(scposn_type const& p, int32_t along, int32_t across, Direction_t const& d, scposn_type* out) {
  // Without an offset no direction is needed, so a zero-length direction fails only when there is
  // something to move.
  if (along == 0 && across == 0) {
    *out = p;
    return MDB_OK;
  }
  if (d.len == 0) return MDB_FAIL;
  mdb_fxd_rot_to_latlon(&p, along, across, d.e, d.n, d.len, Cos(p.lat), out);
  return MDB_OK;
}

// The angle runs clockwise from north: 0 points north and 2^30, a quarter circle, east. The length
// is the largest fixed-point value, matching sine and cosine.
Direction_t Bearing(int32_t angle) { return {mdb_fxd_cos_s32(angle), mdb_fxd_sin_s32(angle), 0x7FFFFFFF}; }

}  // namespace mdb_point_addresses

namespace mdb_point_addresses {

// Walks the line's segments with *rest still to go: places the point on the segment where
// rest ends (*placed set, the status of the offsets returned), else takes the line's length
// off *rest.
unsigned PlaceOnLine(std::vector<scposn_type> const& pts, uint32_t* rest, mdb_addr_pnt_geo_info_type const* record,
                     scposn_type* road, scposn_type* address, bool* placed) {
  *placed = false;
  if (pts.size() < 2) return MDB_FAIL;
  for (size_t i = 0; i + 1 < pts.size(); ++i) {
    scposn_type const& a = pts[i];
    scposn_type const& b = pts[i + 1];
    // Unsigned subtraction wraps, so a segment across the 180 degree meridian keeps its short
    // difference: from 0x7FFFFFF0 to 0x80000010 is +32.
    int32_t const dlat = static_cast<int32_t>(static_cast<uint32_t>(b.lat) - static_cast<uint32_t>(a.lat));
    int32_t const dlon = static_cast<int32_t>(static_cast<uint32_t>(b.lon) - static_cast<uint32_t>(a.lon));
    int32_t const c = Cos(static_cast<int32_t>((int64_t{a.lat} + b.lat) / 2));
    uint32_t const len = mdb_seglen(dlon, dlat, c);
    // A rest equal to the length belongs to the start of the next segment. Zero-length segments
    // are thus passed over, and len is above 0 where it divides below.
    if (*rest >= len) {
      *rest -= len;
      continue;
    }
    *placed = true;
    int32_t const l = static_cast<int32_t>(len > 0x7FFFFFFFu ? 0x7FFFFFFFu : len);
    scposn_type base;
    base.lat = static_cast<int32_t>(static_cast<uint32_t>(a.lat) +
                                    static_cast<uint32_t>(MDB_scale_s32(static_cast<int32_t>(*rest), dlat, l)));
    base.lon = static_cast<int32_t>(static_cast<uint32_t>(a.lon) +
                                    static_cast<uint32_t>(MDB_scale_s32(static_cast<int32_t>(*rest), dlon, l)));
    // East is scaled by the cosine of the middle latitude, so both components are in the same
    // ground unit as the length.
    Direction_t dir{dlat, mdb_fxd_mul_s32(dlon, c), l};
    if (record->angle1_set) dir = Bearing(record->angle1);
    if (unsigned const s = Rotate(base, record->along1, record->across1, dir, road)) return s;
    // Without an angle of its own the second offset uses the direction of the first, be it the
    // record's first angle or the road segment.
    if (record->angle2_set) dir = Bearing(record->angle2);
    return Rotate(*road, record->along2, record->across2, dir, address);
  }
  return MDB_OK;
}

}  // namespace mdb_point_addresses

// Turns a record into a road and an address position; its dist has to be the summed distance from
// the segment's start. With null sublinks only the points already in line are walked, and area and
// line_opts are not used. Otherwise the stretch is read line by line into line, which loses its
// former contents.
unsigned mdb_convert_point_address_geo_pnt(MDB_work_area_tag_type* area, MDB_sublnk_list_type const* sublinks,
                                           MDB_uline_type* line, uint16_t line_opts, uint32_t seg_len,
                                           mdb_addr_pnt_geo_info_type const* record, scposn_type* road,
                                           scposn_type* address) {
  using namespace mdb_point_addresses;
  if (line == nullptr || record == nullptr || road == nullptr || address == nullptr) return MDB_FAIL;
  // A seg_len of 4000 with dist 524288 gives a rest of 2000. A negative distance turns into a very
  // large unsigned rest, so it does not land near the start.
  int32_t const scaled = MDB_scale_s32(static_cast<int32_t>(seg_len > 0x7FFFFFFFu ? 0x7FFFFFFFu : seg_len),
                                       record->dist, 1 << 20);
  uint32_t rest = static_cast<uint32_t>(scaled);
  bool placed = false;
  if (sublinks == nullptr) {
    unsigned const s = PlaceOnLine(line->ual.pnts, &rest, record, road, address, &placed);
    return s != MDB_OK ? s : placed ? MDB_OK : MDB_FAIL;
  }
  // The section read line by line from the link's stretch.
  if (area == nullptr) return MDB_FAIL;
  auto dsc = std::make_unique<MDB_lnk_dscrptr_type>();
  dsc->sub = *sublinks;
  dsc->sub.kind = 1;
  MDB_netline_ws_type ws;
  unsigned s = MDB_get_1st_net_line(area, line, static_cast<uint16_t>(line_opts & 0x7FFF), dsc.get(), &ws);
  while (s == MDB_OK) {
    s = PlaceOnLine(line->ual.pnts, &rest, record, road, address, &placed);
    if (s != MDB_OK || placed) return s;
    s = MDB_get_nxt_net_line(area, line, static_cast<uint16_t>(line_opts & 0x7FFF), dsc.get(), &ws);
  }
  // Running out of lines before the rest is used up means that the point does not lie on the
  // stretch.
  return s == MDB_NONE ? MDB_FAIL : s;
}

// Picks the first nonzero number whose format equals the range's, or a plain number (format bits
// 0) when the range has format 17 and a class other than 7. If none fits, *number keeps its value,
// so the caller has to set it beforehand.
void mdb_get_best_adr_num_to_match_with_point_adr(MDB_ainfo_type const* info, mdb_adr_fmt_nmbr_type const* numbers,
                                                  uint8_t count, int32_t* number) {
  if (info == nullptr || numbers == nullptr || number == nullptr) return;
  uint8_t const f = info->fmt;
  bool const plain_ok = (f & 0x1F) == 17 && (f >> 5) != 7;
  for (uint8_t i = 0; i < count; ++i) {
    if (numbers[i].nmbr == 0) continue;
    if (numbers[i].fmt == f || ((numbers[i].fmt & 0x1F) == 0 && plain_ok)) {
      *number = numbers[i].nmbr;
      return;
    }
  }
}

// Gives the index of the point in a range that matches the request's number; base_a and base_b are
// the indexes of the first points of side 0 and side 1. A missing range, or a side other than
// these two, gives index 0.
unsigned mdb_get_point_adr_match_idx(MDB_ainfo_type const* info, mdb_adr_fmt_nmbr_type const* numbers, uint8_t count,
                                     uint32_t base_a, uint32_t base_b, uint8_t exact, uint32_t* index) {
  if (index == nullptr) return MDB_OK;
  *index = 0;
  if (info == nullptr) return MDB_OK;
  int32_t v = 0;
  mdb_get_best_adr_num_to_match_with_point_adr(info, numbers, count, &v);
  int32_t const first = info->first, last = info->last;
  if (!exact) {
    int32_t const lo = first < last ? first : last, hi = first < last ? last : first;
    if (v >= lo && v <= hi) {
      ++v;
    } else {
      // A number outside the range moves to the nearer end: 150 against 101 to 109 becomes 109,
      // and with parity 1 that is d = 8, p = 5 and index base + 4.
      int64_t const to_first = v > first ? int64_t{v} - first : int64_t{first} - v;
      int64_t const to_last = v > last ? int64_t{v} - last : int64_t{last} - v;
      v = to_last < to_first ? last : first;
    }
  }
  uint8_t const f = info->fmt;
  uint32_t p = 0;
  // For classes 3 and 4 the number plays no part, and the range's first point is taken.
  if ((f & 0x1F) == 17 && ((f >> 5) == 3 || (f >> 5) == 4)) {
    p = 1;
  } else {
    uint32_t const d = static_cast<uint32_t>(v > first ? int64_t{v} - first : int64_t{first} - v);
    if (info->parity == 3) p = d + 1;
    else if (info->parity == 1 || info->parity == 2) p = d / 2 + 1;
  }
  if (info->side == 0) *index = base_a + p - 1;
  else if (info->side == 1) *index = base_b + p - 1;
  return MDB_OK;
}

namespace mdb_point_addresses {

// Format 17 with class 6: each point of such a side has one group in the label stream.
constexpr uint8_t kNamedPoints = 0xD1;

// The readers of one extraction; the geometry reader is released when it was opened.
struct Extraction_t {
  // The readers are set up over the buffers beside them, so the object must not be moved once they
  // are open.
  mdb_fbuf_type pa, trail;
  uint8_t pa_buf[16] = {}, trail_buf[16] = {};
  mdb_addr_pnt_lbl_state_type lbl;
  mdb_addr_pnt_lbl_strm_state_type lbl_rdr;
  bool labels = false;
  mdb_addr_pnt_geo_stream_state_type geo;
  bool geo_open = false;
  // Every early return after the geometry stream has been opened releases its tables here;
  // geo_open is set only after a successful open.
  ~Extraction_t() {
    if (geo_open) mdb_destroy_point_address_geo_stream(&geo);
  }
};

// Takes n trail ranges, one per point; the last one read stays in h->pa_trail for the caller.
unsigned AdvanceTrail(MDB_work_area_tag_type* area, Extraction_t& x, mdb_uadr_hdr_type* h, uint32_t n) {
  for (uint32_t i = 0; i < n; ++i) {
    if (unsigned const s = mdb_get_next_point_addr_trail(area, &x.trail, &h->pa_trail)) return s;
  }
  return MDB_OK;
}

// Reads count label groups (language 0 skips them); the label of group wanted into *label.
unsigned LabelGroups(Extraction_t& x, uint8_t lang, uint32_t wanted, uint32_t count, uint32_t* label) {
  if (!x.labels) return MDB_FAIL;
  int32_t lbl = -1;
  unsigned const s = mdb_get_point_addr_lbl_ex(&x.lbl, lang, wanted, count, &x.lbl_rdr, &lbl, nullptr);
  if (label != nullptr) *label = static_cast<uint32_t>(lbl);
  return s;
}

// The point of the segment (its first range now read) whose address position lies nearest
// to the request's position, on each side.
unsigned NearestPoint(MDB_work_area_tag_type* area, Extraction_t& x, mdb_uadr_hdr_type& h, uint8_t trail[2],
                      MDB_uline_type* line, uint16_t line_opts, mdb_extract_adr_type const* request,
                      MDB_sublnk_list_type const* sublinks, MDB_nrst_adrs_type* record) {
  // The section's road geometry once, so that each point walks one line.
  uint16_t const opts = static_cast<uint16_t>(line_opts & 0x7FFF);
  auto dsc = std::make_unique<MDB_lnk_dscrptr_type>();
  dsc->sub = *sublinks;
  MDB_netline_ws_type ws;
  MDB_uline_type work;
  std::vector<scposn_type>& pts = work.ual.pnts;
  bool full = false;
  unsigned s = MDB_get_1st_net_line(area, line, opts, dsc.get(), &ws);
  while (s == MDB_OK && !full) {
    for (scposn_type const& p : line->ual.pnts) {
      // Neighbouring lines share their joint point, which is kept once.
      if (!pts.empty() && pts.back().lat == p.lat && pts.back().lon == p.lon) continue;
      // At most 257 points are collected; a longer road is marked full and is read again from the
      // map for each point instead.
      if (pts.size() > 256) {
        full = true;
        break;
      }
      pts.push_back(p);
    }
    if (!full) s = MDB_get_nxt_net_line(area, line, opts, dsc.get(), &ws);
  }
  if (s != MDB_OK && s != MDB_NONE && s != 2) return s;
  bool const whole = s == MDB_NONE && !full;
  MDB_sublnk_list_type const* const walk_list = whole ? nullptr : sublinks;
  MDB_uline_type* const walk_line = whole ? &work : line;
  uint16_t const walk_opts = whole ? 257 : line_opts;
  uint32_t best[2] = {0xFFFFFFFFu, 0xFFFFFFFFu};
  int64_t label_ndx[2] = {-1, -1};
  uint32_t labels = 0;
  int32_t cum = 0;
  for (;;) {
    uint32_t const count[2] = {h.pa.pnt_a, h.pa.pnt_b};
    for (int side = 0; side < 2; ++side) {
      bool const named = h.pa.fmt[side] == kNamedPoints;
      for (uint32_t k = 0; k < count[side]; ++k) {
        mdb_addr_pnt_geo_info_type geo;
        if (unsigned const st = mdb_get_nxt_point_address_geo(&x.geo, &geo)) return st;
        // Each record holds only the step from the point before, so the sum is what gets
        // converted. It starts at 0 because the geometry reader stands at the segment's first
        // point.
        cum = static_cast<int32_t>(static_cast<uint32_t>(cum) + static_cast<uint32_t>(geo.dist));
        geo.dist = cum;
        scposn_type road, adr;
        if (unsigned const st = mdb_convert_point_address_geo_pnt(area, walk_list, walk_line, walk_opts,
                                                                  record->seg_len, &geo, &road, &adr)) {
          return st;
        }
        if (trail[side]) {
          // The trail moves on for every point, nearer or not, or the next point would get this
          // one's trailing number.
          if (unsigned const st = AdvanceTrail(area, x, &h, 1)) return st;
        }
        uint32_t const d = MDB_flat_dist(&adr, &request->posn);
        if (d < best[side]) {
          best[side] = d;
          // The ordinal of the label group is noted now and the group read later. A nearer point
          // without a name sets it back to -1, so the earlier point's label is not used.
          label_ndx[side] = named ? int64_t{labels} : int64_t{-1};
          MDB_nrst_adr_side_type& out = record->side[side];
          out.road_posn = road, out.adr_posn = adr;
          out.fmt = h.pa.fmt[side];
          out.nmbr = mdb_point_addr_nmbr(h.pa.start[side], h.pa.end[side], h.pa.out_par[side], k);
          if (trail[side]) out.nmbr2 = h.pa_trail.start[side], out.fmt2 = h.pa_trail.fmt[side];
        }
        if (named) ++labels;
      }
    }
    if (h.pa.item_end || h.pa.eos) break;
    uint8_t trail_rng = 0;
    if (unsigned const st = mdb_get_next_point_addr(area, &x.pa, &h.pa, &trail[0], &trail[1], &trail_rng)) return st;
    if (trail_rng || h.pa.eos) break;
  }
  if (label_ndx[0] == -1 && label_ndx[1] == -1) return MDB_OK;
  if (!x.labels) return MDB_FAIL;
  uint8_t const lang = MDB_get_language();
  bool done[2] = {label_ndx[0] == -1, label_ndx[1] == -1};
  // The label reader still stands at the segment's first named point, so one forward pass reaches
  // the groups of both sides. A read error ends it without failing the positions already found.
  for (int64_t j = 0; !(done[0] && done[1]); ++j) {
    if (mdb_get_point_addr_lbl(&x.lbl, lang, &x.lbl_rdr) != MDB_OK) break;
    for (int side = 0; side < 2; ++side) {
      if (!done[side] && j == label_ndx[side]) {
        record->side[side].pnt_lbl = static_cast<uint32_t>(x.lbl_rdr.lbl);
        done[side] = true;
      }
    }
  }
  return MDB_OK;
}

}  // namespace mdb_point_addresses

// Fills the record for one point index of the link (nearest 0) or for the nearest point on each
// side of the segment in record->seg. The ranges and trail in hdr are moved forward, so it has to
// be set up anew before another extraction. All streams have to start at the link's first point.
unsigned mdb_extract_point_addr(MDB_work_area_tag_type* area, mdb_uadr_hdr_type* hdr, MDB_uline_type* line,
                                uint16_t line_opts, uint8_t nearest, mdb_extract_adr_type const* request,
                                MDB_nrst_adrs_type* record, mdb_apt_adr_srch_wa_type* apt) {
  using namespace mdb_point_addresses;
  if (area == nullptr || hdr == nullptr || line == nullptr || request == nullptr || record == nullptr) return MDB_FAIL;
  mdb_uadr_hdr_type& h = *hdr;
  // 1. The target: a point index, or the points of the record's segment.
  uint32_t target = 0xFFFFFFFFu, limit = 0xFFFF;
  if (nearest == 0) {
    if (request->pnt_ndx == -1) return MDB_FAIL;
    target = static_cast<uint32_t>(request->pnt_ndx);
  } else {
    if (record->seg == 0xFFFF) return MDB_FAIL;
    limit = record->seg;
  }
  // 2. The readers of the range stream, the trail and the labels.
  if (h.pa_file == nullptr || h.pa.ofs > 0x7FFFFFFFu || h.pa_trail.ofs > 0x7FFFFFFFu) return MDB_FAIL;
  // Owns all readers of this call, so every return below also releases them.
  Extraction_t x;
  if (unsigned const s = mdb_fbuf_init(&x.pa, h.pa_file, static_cast<int32_t>(h.pa.ofs), x.pa_buf, 16)) return s;
  if (unsigned const s = mdb_fbuf_init(&x.trail, h.pa_file, static_cast<int32_t>(h.pa_trail.ofs), x.trail_buf, 16)) {
    return s;
  }
  if (h.pa_lbl_open) {
    x.labels = true;
    x.lbl.start_ofs = h.pa_lbl_byte, x.lbl.start_bit = h.pa_lbl_bit;
    x.lbl.id_bits = h.pa_lbl_id_bits, x.lbl.lang_bits = h.pa_lbl_lang_bits, x.lbl.end_ofs = h.pa_lbl_end;
    x.lbl_rdr.rdr = h.pa_lbl_rdr;
  }
  // 3. and 4. The range of the target, its segment and the segment's first point.
  uint8_t trail[2] = {0, 0};
  if (unsigned const s = mdb_get_next_point_addr(area, &x.pa, &h.pa, &trail[0], &trail[1], nullptr)) return s;
  uint32_t seg = 0, first = 0;
  while (!h.pa.eos) {
    uint32_t const n = h.pa.pnt_before + h.pa.pnt_a + h.pa.pnt_b;
    if (n > target || seg >= limit) break;
    // The next segment's first point index is the number of points so far. With 5 points in
    // segment 0 and 4 in segment 1, target 6 passes the first range (5 is not above 6), sets first
    // = 5 and seg = 1, and stops at 9.
    if (h.pa.item_end) first = n, ++seg;
    // Every skipped point with a trailing part or a name has to be skipped in its own stream too,
    // or the target would read an earlier point's data.
    if (trail[0]) {
      if (unsigned const s = AdvanceTrail(area, x, &h, h.pa.pnt_a)) return s;
    }
    if (trail[1]) {
      if (unsigned const s = AdvanceTrail(area, x, &h, h.pa.pnt_b)) return s;
    }
    uint32_t const named = (h.pa.fmt[0] == kNamedPoints ? h.pa.pnt_a : 0) + (h.pa.fmt[1] == kNamedPoints ? h.pa.pnt_b : 0);
    if (named > 0) {
      if (unsigned const s = LabelGroups(x, 0, named, named, nullptr)) return s;
    }
    if (unsigned const s = mdb_get_next_point_addr(area, &x.pa, &h.pa, &trail[0], &trail[1], nullptr)) return s;
  }
  uint32_t const before = h.pa.pnt_before, count_a = h.pa.pnt_a, count_b = h.pa.pnt_b;
  // An index past the link's last point has no point to answer with.
  if (nearest == 0 && (h.pa.eos || target >= before + count_a + count_b)) return MDB_FAIL;
  // 5. The records before the target, with distances summed from the segment's first point.
  mdb_apt_adr_srch_wa_type* const table = h.pa_file != area->net_file ? apt : nullptr;
  if (unsigned const s = mdb_init_point_address_geo_stream(area, h.pa_geo_ofs, &x.geo, table)) return s;
  x.geo_open = true;
  // Here the records before the segment are only read past; NearestPoint starts its own sum at 0.
  if (nearest != 0) target = before;
  int32_t sum = 0;
  mdb_addr_pnt_geo_info_type geo;
  for (uint32_t i = 0; i < target; ++i) {
    if (unsigned const s = mdb_get_nxt_point_address_geo(&x.geo, &geo)) return s;
    // The sum starts afresh at the segment's first point, since distances count from the segment's
    // start.
    if (i == first) sum = 0;
    sum = static_cast<int32_t>(static_cast<uint32_t>(sum) + static_cast<uint32_t>(geo.dist));
  }
  // 6. The segment's stretch of the link and its length.
  record->seg = static_cast<uint16_t>(seg);
  // The segment lies between its own ordinal on the link and the following one.
  uint16_t const ords[2] = {static_cast<uint16_t>(seg), static_cast<uint16_t>(seg + 1)};
  scposn_type ends[2];
  MDB_sublink_type span;
  if (unsigned const s = MDB_get_sublink_aseg_idxs(area, line, line_opts, request->lnk, ords, ends, &span)) return s;
  // The low four bits of the field are not part of the length.
  record->seg_len = span.len_lvl >> 4;
  MDB_sublnk_list_type sublinks{};
  sublinks.kind = 1;
  sublinks.start = ends[0], sublinks.end = ends[1];
  sublinks.lnk = request->lnk;
  // The list only points at the local span, so it must not outlive this call.
  sublinks.span = &span;
  if (nearest != 0) return NearestPoint(area, x, h, trail, line, line_opts, request, &sublinks, record);
  // 8. The target point on its side.
  if (unsigned const s = mdb_get_nxt_point_address_geo(&x.geo, &geo)) return s;
  // For the segment's first point the sum still holds the distances of earlier segments, so it is
  // left out.
  if (target != first) geo.dist = static_cast<int32_t>(static_cast<uint32_t>(geo.dist) + static_cast<uint32_t>(sum));
  int const side = target < before + count_a ? 0 : 1;
  // Side 0's points come first: with before = 5 and count_a = 3, target 6 is k = 1 on side 0 and
  // target 9 is k = 1 on side 1.
  uint32_t const k = side == 0 ? target - before : target - before - count_a;
  MDB_nrst_adr_side_type& out = record->side[side];
  out.fmt = h.pa.fmt[side];
  out.nmbr = mdb_point_addr_nmbr(h.pa.start[side], h.pa.end[side], h.pa.out_par[side], k);
  if (trail[side]) {
    // Side 0's trail ranges come before side 1's, so they are passed over when that side has any.
    // The further k + 1 steps end on the range of point k itself.
    uint32_t const skip = side == 1 && trail[0] ? count_a : 0;
    if (unsigned const s = AdvanceTrail(area, x, &h, skip + k + 1)) return s;
    out.nmbr2 = h.pa_trail.start[side];
    out.fmt2 = h.pa_trail.fmt[side];
  }
  if (out.fmt == kNamedPoints) {
    // Label groups follow the same order, and those of side 0 count only if that side is named as
    // well.
    uint32_t const skip = side == 1 && h.pa.fmt[0] == kNamedPoints ? count_a : 0;
    if (unsigned const s = LabelGroups(x, MDB_get_language(), skip + k, skip + k + 1, &out.pnt_lbl)) return s;
  }
  return mdb_convert_point_address_geo_pnt(area, &sublinks, line, line_opts, record->seg_len, &geo, &out.road_posn,
                                           &out.adr_posn);
}
