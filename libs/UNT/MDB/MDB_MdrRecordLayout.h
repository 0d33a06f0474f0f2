// The kept field layouts of the search index's city and street records and the decoders
// that read a record by them (MDB_MdrRecords.cpp works the layouts out), shared by the record
// readers and by the reads of a record together with its name (MDB_MdrLabels.cpp). Internal
// to the index reader.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "MDB_Frame.h"
#include "MDB_HostPort.h"
#include "MDB_MdrFile.h"
#include "MDB_MdrRecords.h"

namespace mdb_mdr_records {

// Status 1 unless 1 <= n <= the table's count.
inline bool InRange(mdb_mdr_tbl_type const& t, uint32_t n) { return n != 0 && n <= t.cnt; }
inline uint64_t RecordAt(mdb_mdr_tbl_type const& t, uint32_t n) {
  return uint64_t{t.ofs} + uint64_t{n - 1} * t.rec_sz;
}

// The prepared layouts of the city and street records: each field's place and width worked
// out once from the table's flags (and the widths and counts the flags bring in), then a
// record decoded by one load a field from the bytes read, in place in the work area's block
// where the record lies whole in one (with room for an 8-byte load after every field).
using Layout_t = mdb_mdr_rec_layout_type;

enum : int { kCityMap, kCityNumber, kCityMapLbl, kCityRegion, kCityLbl, kCityLloc, kCityPos, kCitySpl, kCityByte, kCityAdr };
enum : int { kStreetMap, kStreetMapLbl, kStreetLbl, kStreetByte, kStreetComb };
// Worked out again when a value of the key changed (MDB_MdrRecords.cpp).
[[gnu::noinline]] void BuildCityLayout(MDB_mdr_work_area_type* wa, uint32_t const key[9]);
[[gnu::noinline]] void BuildStreetLayout(MDB_mdr_work_area_type* wa);

inline void CityKey(MDB_mdr_work_area_type const* wa, uint32_t key[9]) {
  key[0] = wa->city.flags, key[1] = wa->map_rnum_sz, key[2] = wa->lbl_sz, key[3] = wa->city.cnt;
  key[4] = wa->city_lloc.cnt, key[5] = wa->city_lloc.sz, key[6] = wa->state_spl.cnt, key[7] = wa->cntry_spl.cnt;
  key[8] = wa->adr_fmt.cnt;
}

// The kept layout, its key compared in line; worked out again when a key value changed.
// (The key's values compared as one test: their differences or'ed together.)
inline Layout_t& CityLayout(MDB_mdr_work_area_type* wa) {
  Layout_t& l = wa->city_layout;
  uint32_t const differ = (l.key[0] ^ wa->city.flags) | (l.key[1] ^ wa->map_rnum_sz) | (l.key[2] ^ wa->lbl_sz) |
                          (l.key[3] ^ wa->city.cnt) | (l.key[4] ^ wa->city_lloc.cnt) | (l.key[5] ^ wa->city_lloc.sz) |
                          (l.key[6] ^ wa->state_spl.cnt) | (l.key[7] ^ wa->cntry_spl.cnt) | (l.key[8] ^ wa->adr_fmt.cnt);
  if (!l.ready || differ != 0) {
    uint32_t key[9];
    CityKey(wa, key);
    BuildCityLayout(wa, key);
  }
  return l;
}

inline Layout_t& StreetLayout(MDB_mdr_work_area_type* wa) {
  Layout_t& l = wa->street_layout;
  if (!l.ready || l.key[0] != wa->street.flags || l.key[1] != wa->map_rnum_sz || l.key[2] != wa->lbl_sz) {
    BuildStreetLayout(wa);
  }
  return l;
}

// The field at its place, little-endian, cut to its width (p holds 8 bytes from every
// field's start).
inline uint64_t Field(Layout_t const& l, uint8_t const* p, int i) {
  uint64_t v = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&v, p + l.start[i], sizeof v);
  } else {
    for (unsigned k = 0; k < 8; ++k) v |= uint64_t{p[l.start[i] + k]} << (8 * k);
  }
  return v & l.mask[i];
}

// The bytes of the record at at that the layout covers: in place in a block, or copied into
// local (zeroed after them) when no block holds them whole with room to load after them.
// 0 and *p set; else the read's status.
inline unsigned RecordBytes(MDB_mdr_work_area_type const* wa, Layout_t& l, uint64_t at, uint8_t* local,
                            uint8_t const** p) {
  // The block the table's last record came from, tested in line (the records of a list are
  // read in order); else the general lookup.
  mdb_mdr_read_buf_type& b = wa->read_buf;
  if (b.file != nullptr && b.file == wa->file && at + l.size <= b.size) {
    // A region held in memory has readable bytes after its end for the loads.
    // (Asked only while a region is held: most reads have none.)
    uint32_t held = 0;
    if ((b.pin_count[0] | b.pin_count[1]) != 0) {
      if (uint8_t const* q = mdb_mdr_pinned(b, at, &held); q != nullptr && l.size <= held) {
        *p = q;
        return MDB_OK;
      }
    }
    auto const a = static_cast<uint32_t>(at);
    uint32_t const k = l.block;
    uint32_t const pos = a - b.start[k];
    if (pos < b.count[k] && l.size <= b.count[k] - pos && pos + l.size + 8 <= mdb_mdr_read_buf_type::kBlockSize) {
      b.used[k] = ++b.clock;
      *p = b.data[k] + pos;
      return MDB_OK;
    }
  }
  uint8_t const* in = nullptr;
  uint32_t const have = mdb_mdr_peek(wa, at, l.size, &in);
  if (have == l.size) {
    auto const from = static_cast<uint32_t>(in - &wa->read_buf.data[0][0]);
    if (from % mdb_mdr_read_buf_type::kBlockSize + l.size + 8 <= mdb_mdr_read_buf_type::kBlockSize) {
      l.block = from / mdb_mdr_read_buf_type::kBlockSize;
      *p = in;
      return MDB_OK;
    }
  }
  std::memset(local, 0, Layout_t::kFields * 8 + 8);
  if (unsigned const s = mdb_mdr_read(wa, at, local, l.size)) return s;
  *p = local;
  return MDB_OK;
}


// A city record from its fields, as both decoders extract them (`get` takes the field's
// place in the city layout's order: map, number, map label, region, label, locality,
// locality position, region spelling, flags byte, address format): the number's flagged
// bit, the flags byte's base mark and the base city it names.
template <typename Get>
void CityFromFields(MDB_mdr_work_area_type const* wa, uint32_t f, Get const& get, MDB_mdr_ucity_type* out) {
  out->map = static_cast<uint32_t>(get(kCityMap));
  uint64_t number = get(kCityNumber);
  uint64_t const top = uint64_t{1} << (8 * ((f & 3) + 1) - 1);
  if ((f & 0x200) && (number & top)) {
    out->flagged = 1;
    number &= ~top;
  }
  out->number = static_cast<uint32_t>(number);
  out->map_lbl = static_cast<uint32_t>(get(kCityMapLbl));
  out->region = static_cast<uint32_t>(get(kCityRegion));
  if (f & 8) out->lbl = static_cast<uint32_t>(get(kCityLbl));
  out->lloc = static_cast<uint32_t>(get(kCityLloc));
  out->lloc_pos = static_cast<uint32_t>(get(kCityPos));
  out->region_spl = static_cast<uint32_t>(get(kCitySpl));
  if ((f & 0x1000) == 0) {
    out->is_base = 1, out->flag6 = 1;
  } else {
    uint8_t const b = static_cast<uint8_t>(get(kCityByte));
    out->is_base = (b >> 7) & 1;
    out->flag6 = (b >> 6) & 1;
    out->value = b & 0x3F;
    if (!out->is_base) {
      if (f & 0x100) {
        out->base = out->lloc;
        out->lloc = 0;
      } else if (f & 0x800) {
        out->base = out->lloc_pos;
      }
    }
  }
  if (f & 0x2000) out->adr_fmt = wa->adr_fmt.cnt == 1 ? 1 : static_cast<uint32_t>(get(kCityAdr));
}

// City record n by the kept layout (the output cleared first): MDB_mdr_get_city.
[[gnu::always_inline]] inline unsigned CityByLayout(MDB_mdr_work_area_type* wa, MDB_mdr_ucity_type* out, uint32_t n) {
  *out = MDB_mdr_ucity_type{};
  mdb_mdr_tbl_type const& t = wa->city;
  if (!InRange(t, n)) return MDB_FAIL;
  Layout_t& l = CityLayout(wa);
  if (l.bad) return MDB_FAIL;
  uint8_t local[Layout_t::kFields * 8 + 8];
  uint8_t const* p = nullptr;
  if (unsigned const s = RecordBytes(wa, l, RecordAt(t, n), local, &p)) return s;
  CityFromFields(wa, t.flags, [&](int k) { return Field(l, p, k); }, out);
  return MDB_OK;
}

// A street record from its bytes by the layout (the output cleared first; p holds 8 bytes
// from every field's start).
[[gnu::always_inline]] inline void StreetFromBytes(MDB_mdr_work_area_type const* wa, Layout_t const& l,
                                                   uint8_t const* p, MDB_mdr_ustreet_type* out) {
  *out = MDB_mdr_ustreet_type{};
  uint32_t const f = wa->street.flags;
  out->map = static_cast<uint32_t>(Field(l, p, kStreetMap));
  out->map_lbl = static_cast<uint32_t>(Field(l, p, kStreetMapLbl));
  if (f & 1) out->lbl = static_cast<uint32_t>(Field(l, p, kStreetLbl));
  out->byte = static_cast<uint8_t>(Field(l, p, kStreetByte));
  if (unsigned const k = (f >> 9) & 0x1F; (f >> 6) & 7) {
    uint64_t const v = Field(l, p, kStreetComb);
    out->flag = v & 1;
    uint64_t const rest = v >> 1;
    out->low = k == 0 ? 0 : static_cast<uint32_t>(rest & ((uint64_t{1} << k) - 1));
    out->high = static_cast<uint32_t>(k == 0 ? rest : rest >> k);
  }
}

// Street record n by the kept layout (the output cleared first): MDB_mdr_get_street.
[[gnu::always_inline]] inline unsigned StreetByLayout(MDB_mdr_work_area_type* wa, MDB_mdr_ustreet_type* out,
                                                      uint32_t n) {
  *out = MDB_mdr_ustreet_type{};
  if (!InRange(wa->street, n)) return MDB_FAIL;
  Layout_t& l = StreetLayout(wa);
  if (l.bad) return MDB_FAIL;
  uint8_t local[Layout_t::kFields * 8 + 8];
  uint8_t const* p = nullptr;
  if (unsigned const s = RecordBytes(wa, l, RecordAt(wa->street, n), local, &p)) return s;
  StreetFromBytes(wa, l, p, out);
  return MDB_OK;
}

}  // namespace mdb_mdr_records
