#include "MDB_PointAddresses.h"

#include <cstdlib>
#include <vector>

#include "MDB_AddrPointTable.h"
#include "MDB_AddressData.h"
#include "MDB_AddressSearch.h"
#include "MDB_Huffman.h"
#include "MDB_Lines.h"
#include "MDB_Nearest.h"
#include "MTH_FixedPoint.h"

namespace mdb_point_addresses {

constexpr uint8_t kPointFormat = 17;

bool Trail(uint8_t fmt, uint8_t parity) {
  uint8_t const cls = fmt >> 5;
  return (fmt & 0x1F) == kPointFormat && parity != 0 && cls >= 1 && cls <= 3;
}

// A geometry bit, most significant first; past the capacity the end flag and zero bits.
unsigned Bits(mdb_addr_pnt_geo_stream_state_type* st, uint32_t n, uint32_t* value) {
  *value = 0;
  for (uint32_t i = 0; i < n; ++i) {
    if (st->look_bits == 0) {
      if (st->consumed >= st->capacity) {
        st->end = 1;
        *value <<= n - i;
        return MDB_OK;
      }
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
  uint64_t const bits = st->look & (avail >= 64 ? ~0ull : ((1ull << avail) - 1));
  uint32_t const window = avail >= 32 ? static_cast<uint32_t>(bits >> (avail - 32))
                                      : static_cast<uint32_t>(bits << (32 - avail));
  uint8_t len = 0;
  if (unsigned const s = mdb_get_huffman_sym(tbl, window, symbol, &len)) return s;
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

unsigned Part(mdb_addr_pnt_geo_stream_state_type* st, int32_t* across, int32_t* along, uint8_t* angle_set,
              int32_t* angle) {
  uint32_t p = 0, neg = 0, a = 0, v = 0;
  if (unsigned const s = Bits(st, 1, &p)) return s;
  if (p == 0) return MDB_OK;
  if (unsigned const s = Bits(st, 1, &neg)) return s;
  if (unsigned const s = Bits(st, 1, &a)) return s;
  if (a) {
    if (unsigned const s = Bits(st, 8, &v)) return s;
    *angle_set = 1;
    *angle = static_cast<int32_t>(static_cast<uint32_t>(static_cast<int8_t>(v)) << 23);
  }
  uint32_t m = 0;
  if (unsigned const s = Symbol(st, &st->tbl[0], &m)) return s;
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

int32_t mdb_point_addr_nmbr(int32_t start, int32_t end, uint8_t parity, uint32_t k) {
  uint32_t count = 0;
  mdb_get_point_addr_rng_cnt(start, end, parity, &count);
  int64_t const step = parity == 3 ? 1 : 2;
  if (start <= end) return static_cast<int32_t>(start + int64_t{k} * step);
  return static_cast<int32_t>(end + (int64_t{count} - 1 - k) * step);
}

bool mdb_is_point_addr_trail(mdb_strm_state_type const* st) {
  using mdb_point_addresses::Trail;
  return Trail(st->fmt[1], st->out_par[1]) || Trail(st->fmt[0], st->out_par[0]);
}

unsigned mdb_get_next_point_addr(MDB_work_area_tag_type* area, mdb_fbuf_type* fbuf, mdb_strm_state_type* st,
                                 uint8_t* trail_a, uint8_t* trail_b, uint8_t* trail_rng) {
  using namespace mdb_point_addresses;
  if (st == nullptr || trail_a == nullptr || trail_b == nullptr) return MDB_FAIL;
  *trail_a = *trail_b = 0;
  bool trail = false;
  do {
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

unsigned mdb_get_next_point_addr_trail(MDB_work_area_tag_type* area, mdb_fbuf_type* fbuf, mdb_strm_state_type* st) {
  if (st == nullptr) return MDB_FAIL;
  for (uint32_t guard = 0; guard < 0x10000; ++guard) {
    if (unsigned const s = mdb_get_nxt_anum_rng(area, st, fbuf, 1)) return s;
    if (mdb_is_point_addr_trail(st) || st->eos) return MDB_OK;
  }
  return MDB_FAIL;
}

unsigned mdb_get_point_addr_lbl(mdb_addr_pnt_lbl_state_type const* st, uint8_t lang,
                                mdb_addr_pnt_lbl_strm_state_type* rdr) {
  if (st == nullptr || rdr == nullptr) return MDB_FAIL;
  rdr->lbl = -1;
  rdr->lang = 0;
  // The stream ends at a byte: the padding bits of its last byte hold no entry.
  auto at_end = [&] { return (uint64_t{rdr->rdr.pos} * 8 - rdr->rdr.bits + 7) / 8 >= st->end_ofs; };
  if (at_end()) return MDB_OK;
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

unsigned mdb_init_point_address_geo_stream(MDB_work_area_tag_type* area, uint32_t offset,
                                           mdb_addr_pnt_geo_stream_state_type* st, mdb_apt_adr_srch_wa_type* apt) {
  using namespace mdb_point_addresses;
  if (area == nullptr || st == nullptr) return MDB_FAIL;
  *st = mdb_addr_pnt_geo_stream_state_type{};
  st->area = area;
  uint32_t const flags = area->net.v55;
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
  st->shift = static_cast<uint8_t>(used >= 32 ? 0 : 32 - used);
  unsigned s = MDB_OK;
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
  st->capacity = n > 0x1FFFFFFFu ? 0xFFFFFFFFu : n * 8;
  return MDB_OK;
}

unsigned mdb_get_nxt_point_address_geo(mdb_addr_pnt_geo_stream_state_type* st, mdb_addr_pnt_geo_info_type* info) {
  using namespace mdb_point_addresses;
  if (st == nullptr || info == nullptr) return MDB_FAIL;
  *info = mdb_addr_pnt_geo_info_type{};
  uint32_t u = 0;
  if (unsigned const s = Bits(st, 1, &u)) return s;
  if (u) {
    uint32_t e = 0;
    if (unsigned const s = Bits(st, 3, &e)) return s;
    st->dist_width = static_cast<uint8_t>(e == 0 ? 0 : 2 * e + 5);
  }
  if (st->dist_width != 0) {
    uint32_t d = 0;
    if (unsigned const s = Bits(st, st->dist_width, &d)) return s;
    uint32_t const v = d << (21 - st->dist_width);
    info->dist = static_cast<int32_t>((v & 0x100000) ? v | 0xFFE00000u : v);
  }
  if (unsigned const s = Part(st, &info->across1, &info->along1, &info->angle1_set, &info->angle1)) return s;
  return Part(st, &info->across2, &info->along2, &info->angle2_set, &info->angle2);
}

void mdb_destroy_point_address_geo_stream(mdb_addr_pnt_geo_stream_state_type* st) {
  if (st == nullptr) return;
  for (MDB_huffman_tbl_type& t : st->tbl) {
    if (t.data != nullptr && !t.cached) std::free(t.data);
    t = MDB_huffman_tbl_type{};
  }
}

namespace mdb_point_addresses {

struct Direction_t {
  int32_t n = 0, e = 0, len = 0;
};

int32_t Cos(int32_t lat) {
  int32_t const c = mdb_fxd_cos_s32(lat);
  return c == 0 ? 1 : c;
}

// P moved along and across (to the left of) the direction.
unsigned Rotate(scposn_type const& p, int32_t along, int32_t across, Direction_t const& d, scposn_type* out) {
  if (along == 0 && across == 0) {
    *out = p;
    return MDB_OK;
  }
  if (d.len == 0) return MDB_FAIL;
  mdb_fxd_rot_to_latlon(&p, along, across, d.e, d.n, d.len, Cos(p.lat), out);
  return MDB_OK;
}

Direction_t Bearing(int32_t angle) { return {mdb_fxd_cos_s32(angle), mdb_fxd_sin_s32(angle), 0x7FFFFFFF}; }

}  // namespace mdb_point_addresses

unsigned mdb_convert_point_address_geo_pnt(MDB_work_area_tag_type* area, MDB_sublnk_list_type const* sublinks,
                                           MDB_uline_type const* line, uint16_t line_opts, uint32_t seg_len,
                                           mdb_addr_pnt_geo_info_type const* record, scposn_type* road,
                                           scposn_type* address) {
  using namespace mdb_point_addresses;
  (void)area;
  (void)line_opts;
  if (line == nullptr || record == nullptr || road == nullptr || address == nullptr) return MDB_FAIL;
  // Sections read sublink by sublink need the routing graph's sublink reader.
  if (sublinks != nullptr) return MDB_FAIL;
  std::vector<scposn_type> const& pts = line->ual.pnts;
  if (pts.size() < 2) return MDB_FAIL;
  int32_t const scaled = MDB_scale_s32(static_cast<int32_t>(seg_len > 0x7FFFFFFFu ? 0x7FFFFFFFu : seg_len),
                                       record->dist, 1 << 20);
  uint32_t rest = static_cast<uint32_t>(scaled);
  for (size_t i = 0; i + 1 < pts.size(); ++i) {
    scposn_type const& a = pts[i];
    scposn_type const& b = pts[i + 1];
    int32_t const dlat = static_cast<int32_t>(static_cast<uint32_t>(b.lat) - static_cast<uint32_t>(a.lat));
    int32_t const dlon = static_cast<int32_t>(static_cast<uint32_t>(b.lon) - static_cast<uint32_t>(a.lon));
    int32_t const c = Cos(static_cast<int32_t>((int64_t{a.lat} + b.lat) / 2));
    uint32_t const len = mdb_seglen(dlon, dlat, c);
    if (rest >= len) {
      rest -= len;
      continue;
    }
    int32_t const l = static_cast<int32_t>(len > 0x7FFFFFFFu ? 0x7FFFFFFFu : len);
    scposn_type base;
    base.lat = static_cast<int32_t>(static_cast<uint32_t>(a.lat) +
                                    static_cast<uint32_t>(MDB_scale_s32(static_cast<int32_t>(rest), dlat, l)));
    base.lon = static_cast<int32_t>(static_cast<uint32_t>(a.lon) +
                                    static_cast<uint32_t>(MDB_scale_s32(static_cast<int32_t>(rest), dlon, l)));
    Direction_t dir{dlat, mdb_fxd_mul_s32(dlon, c), l};
    if (record->angle1_set) dir = Bearing(record->angle1);
    if (unsigned const s = Rotate(base, record->along1, record->across1, dir, road)) return s;
    if (record->angle2_set) dir = Bearing(record->angle2);
    return Rotate(*road, record->along2, record->across2, dir, address);
  }
  return MDB_FAIL;
}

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
      int64_t const to_first = v > first ? int64_t{v} - first : int64_t{first} - v;
      int64_t const to_last = v > last ? int64_t{v} - last : int64_t{last} - v;
      v = to_last < to_first ? last : first;
    }
  }
  uint8_t const f = info->fmt;
  uint32_t p = 0;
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
