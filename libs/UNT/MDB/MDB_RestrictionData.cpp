/*
 * Turns the offsets and packed bits of an already decoded restriction record into lane
 * connections, lane marking bytes and transport information, read from the graph file through a
 * bit buffer. Lane connections go through a reader: one step works out kind and lane count and
 * opens the data, the next delivers connections and can be repeated until all lanes are out.
 * Markings and transport information are read in a single call.
 */
#include "MDB_RestrictionData.h"

#include "MDB_RoadGraph.h"

namespace mdb_restriction_data {

// The transport type: attribute bits 4-7 (bit 8 says whether a limit value follows).
inline uint8_t TransType(MDB_rte_restriction_type const* r) { return static_cast<uint8_t>((r->restr_attr >> 4) & 0xF); }

}  // namespace mdb_restriction_data

unsigned mdb_init_lane_con_read(MDB_nod_wa_type* nod, MDB_rte_restriction_type const* restr,
                                MDB_rte_lane_con_reader_type* reader) {
  *reader = MDB_rte_lane_con_reader_type{};
  reader->restr = restr;
  uint32_t kind = 0, count = 0;
  if (restr->restr_type == 12) {
    kind = restr->restr_attr & 3u;
    // Attribute 0x31 gives kind 1 and (0x31 >> 4) + 1 = 4 lanes.
    count = ((restr->restr_attr >> 4) & 0x3Fu) + 1;
  } else if (restr->restr_type == 26) {
    kind = restr->lanes_byte & 3u;
    count = (restr->lanes_byte >> 2) + 1u;
  } else {
    return MDB_NONE;
  }
  // Kind 0 is let through: with a zero lane_ofst it pairs each lane with itself.
  if (kind == 3) return MDB_NONE;
  reader->kind = static_cast<uint8_t>(kind);
  reader->lane_cnt = static_cast<uint8_t>(count);
  if (restr->lane_ofst != 0) {
    if (unsigned const s = mdb_fbitbuf_init(nod->file, restr->lane_ofst, 0, &reader->fb)) return s;
    reader->has_data = 1;
  }
  return MDB_OK;
}

unsigned mdb_get_lane_cons(MDB_rte_lane_con_reader_type* reader, MDB_rte_lane_con_type* out, uint32_t max,
                           uint32_t* cnt) {
  *cnt = 0;
  // Bits of one lane number. A connection takes two of them, stored counting from 0.
  uint32_t const bits = reader->kind == 1 ? 2 : 5;
  while (reader->lanes_read < reader->lane_cnt && *cnt < max) {
    MDB_rte_lane_con_type c;
    if (reader->has_data) {
      uint32_t from = 0, to = 0;
      if (unsigned const s = mdb_fbitbuf_fetch(&reader->fb, &from, bits)) return s;
      if (unsigned const s = mdb_fbitbuf_fetch(&reader->fb, &to, bits)) return s;
      c.from_lane = static_cast<uint8_t>(from + 1);
      c.to_lane = static_cast<uint8_t>(to + 1);
    } else {
      c.from_lane = c.to_lane = static_cast<uint8_t>(reader->lanes_read + 1);
    }
    out[(*cnt)++] = c;
    ++reader->lanes_read;
  }
  // MDB_NO_ROOM is not a failure here: lanes_read stays in the reader, so the next call goes on
  // with the following lane.
  return reader->lanes_read == reader->lane_cnt ? MDB_OK : MDB_NO_ROOM;
}

unsigned MDB_get_lane_cons_from_restriction(MDB_nod_wa_type* nod, MDB_rte_restriction_type const* restr,
                                            MDB_rte_lane_con_type* out, uint32_t max, uint32_t* cnt) {
  *cnt = 0;
  MDB_rte_lane_con_reader_type reader;
  if (unsigned const s = mdb_init_lane_con_read(nod, restr, &reader)) return s;
  // The reader is local, so a repeated call after MDB_NO_ROOM starts again at lane 1.
  return mdb_get_lane_cons(&reader, out, max, cnt);
}

unsigned MDB_get_lane_markings_from_restriction(MDB_nod_wa_type* nod, MDB_rte_restriction_type const* restr,
                                                uint8_t* out, uint32_t n) {
  uint32_t const count = restr->t29_byte & 0x3Fu;
  if (restr->restr_type != 29 || restr->t29_ofst == 0xFFFFFFFFu || count == 0) return MDB_FAIL;
  // The reversal below is right only over the complete set, so a smaller or larger n is refused.
  if (n != count) return MDB_NO_ROOM;
  mdb_fbitbuf_tag_type fb;
  if (unsigned const s = mdb_fbitbuf_init(nod->file, restr->t29_ofst, 0, &fb)) return s;
  if (unsigned const s = mdb_fbitbuf_fetch_bytes(&fb, out, n)) return s;
  if (nod->nod_flags & 0x100) {
    for (uint32_t i = 0, j = n - 1; i < j; ++i, --j) {
      uint8_t const t = out[i];
      out[i] = out[j];
      out[j] = t;
    }
  }
  return MDB_OK;
}

unsigned mdb_rte_get_transport_info_with_end_location(mdb_file_type file, MDB_rte_restriction_type const* restr,
                                                      MDB_rte_transport_type* out, uint32_t* end_ofst) {
  if (restr->restr_type != 17 || restr->trans_info_ofst == 0) return MDB_NONE;
  *out = MDB_rte_transport_type{};
  out->trans_type = mdb_restriction_data::TransType(restr);
  mdb_fbitbuf_tag_type fb;
  unsigned s = mdb_fbitbuf_init(file, restr->trans_info_ofst, 0, &fb);
  bool const opened = s == MDB_OK;
  // Once a read fails, s keeps that error and later calls read nothing, so the first error is what
  // the caller gets.
  auto take = [&](uint32_t* v, uint32_t n) {
    if (s == MDB_OK) s = mdb_fbitbuf_fetch(&fb, v, n);
    return s == MDB_OK;
  };
  uint32_t sub = 0, lat = 0, lon = 0, metric = 0, value = 0;
  if (take(&sub, 8) && take(&lat, 24) && take(&lon, 24)) {
    out->trans_subtype = static_cast<uint8_t>(sub);
    // The file holds the upper 24 bits of a coordinate; the shift brings the sign to bit 31, so
    // 0xFFFFFF becomes -256.
    out->trans_end.lat = static_cast<int32_t>(lat << 8);
    out->trans_end.lon = static_cast<int32_t>(lon << 8);
    if (restr->restr_attr & 0x100) {
      uint8_t const t = out->trans_type;
      uint32_t bits = 0;
      bool with_metric = true;
      // The value's width depends on the type, for types 5 and 10 also on the subtype. Type 5 with
      // subtype 16 must be tested before t <= 8, which would read a unit bit and 14 value bits
      // instead.
      if (t == 0 || t == 3 || t == 4) {
        bits = 15;
      } else if (t == 5 && sub == 16) {
        bits = 4;
        with_metric = false;
      } else if (t == 9) {
        bits = 7;
      } else if (t == 10) {
        with_metric = false;
        bits = (sub == 17 || sub == 18) ? 8 : 0;
      } else if (t <= 8) {
        bits = 14;
      } else {
        with_metric = false;
      }
      if (with_metric && take(&metric, 1)) out->trans_metric = static_cast<uint8_t>(metric);
      // The 4-bit field of type 5, subtype 16 is stored less one: 0 to 15 give 1 to 16.
      if (bits != 0 && take(&value, bits)) out->trans_value = (t == 5 && sub == 16) ? value + 1 : value;
    }
  }
  // Rounds up to a whole byte: data from byte 100 with 56 + 1 + 14 bits ends at bit 871, so the
  // next byte is 109.
  if (end_ofst) *end_ofst = opened ? static_cast<uint32_t>((mdb_nod_bit_pos(&fb) + 7) / 8) : restr->trans_info_ofst;
  return s;
}

unsigned MDB_rte_get_transport_info(mdb_file_type file, MDB_rte_restriction_type const* restr,
                                    MDB_rte_transport_type* out) {
  return mdb_rte_get_transport_info_with_end_location(file, restr, out, nullptr);
}
