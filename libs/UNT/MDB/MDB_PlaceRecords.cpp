#include "MDB_PlaceRecords.h"

#include "MDB_HostPort.h"

namespace mdb_place_records {

constexpr uint32_t kNone = 0xFFFFFFFFu;
constexpr uint32_t kMaxRecord = 32;

// The LBL header's table of each kind and the table flags of the work area (lbl_flags):
// bit 0 cities carry a language word, bit 2 regions a language byte, bit 3 countries a
// language byte, bit 4 countries a country-information reference, bit 5 cities a region
// ISO-code reference.
mdb_lbl_rec_type const& Table(MDB_work_area_tag_type const* area, uint8_t kind) {
  return area->lbl_recs[kind == MDB_CSC_CITY ? 2 : kind == MDB_CSC_REGION ? 1 : 0];
}

uint32_t Le(uint8_t const* p, uint32_t n) {
  uint32_t v = 0;
  for (uint32_t i = 0; i < n && i < 4; ++i) v |= uint32_t{p[i]} << (8 * i);
  return v;
}

// Bytes of a reference that counts up to n.
uint32_t WidthFor(uint64_t n) { return n <= 0xFF ? 1 : n <= 0xFFFF ? 2 : n <= 0xFFFFFF ? 3 : 4; }

void Clear(mdb_csc_rec_type* r) {
  r->lang_attr = r->lang = r->chain = 0;
  r->lbl = kNone;
  r->ref = r->kind == MDB_CSC_REGION ? 0 : kNone;
  r->parent = r->iso = 0;
}

// The record's bytes: 0, 3 out of range, or a read status.
unsigned Bytes(MDB_work_area_tag_type* area, mdb_csc_rec_type const* r, uint8_t* out, uint32_t* size) {
  mdb_lbl_rec_type const& t = Table(area, r->kind);
  if (r->num == 0 || r->num > t.cnt) return MDB_NONE;
  *size = t.rec_sz < kMaxRecord ? t.rec_sz : kMaxRecord;
  uint64_t const at = uint64_t{t.ofs} + uint64_t{(r->num & 0x3FFF) - 1u} * t.rec_sz;
  if ((r->num & 0x3FFF) == 0 || at + *size > 0x7FFFFFFFu) return MDB_NONE;
  return mdb_fread(area->lbl_file, static_cast<int32_t>(at), out, *size, nullptr);
}

void Language(mdb_csc_rec_type* r, uint8_t b) {
  r->lang = b & 0x3F;
  r->lang_attr = static_cast<uint8_t>(b >> 6);
}

}  // namespace mdb_place_records

unsigned csc_get_city(MDB_work_area_tag_type* area, mdb_csc_rec_type* r, bool language_word, bool iso_reference) {
  using namespace mdb_place_records;
  if (area == nullptr || r == nullptr) return MDB_FAIL;
  Clear(r);
  uint8_t b[kMaxRecord] = {};
  uint32_t size = 0;
  if (unsigned const s = Bytes(area, r, b, &size)) return s;
  mdb_lbl_rec_type const& iso = area->lbl_recs[36];
  uint32_t const iso_width = iso_reference ? WidthFor(iso.cnt) : 0;
  if (size < 5 + (language_word ? 2u : 0u) + iso_width) return MDB_FAIL;
  uint32_t const word = Le(b + 3, 2);
  r->parent = word & 0x7FFF;
  bool const point = (word & 0x8000) != 0;
  unsigned status = MDB_OK;
  if (point) {
    r->ref = uint32_t{b[2]} << 24 | uint32_t{b[1]} << 16 | b[0];
  } else {
    r->lbl = b[0] | uint32_t{b[1]} << 8 | uint32_t{b[2] & 0x3Fu} << 16;
  }
  uint32_t at = 5;
  if (language_word) {
    uint32_t const lw = Le(b + at, 2);
    Language(r, static_cast<uint8_t>(lw));
    r->chain = static_cast<uint8_t>(lw >> 14);
    // Bit 12 must be clear: with it the point's index bits 8-11 stay 0 and the record is bad.
    if (lw & 0x1000) status = MDB_FAIL;
    if (point) r->ref |= ((lw & 0x1000) ? 0u : lw & 0x0F00u) | ((lw & 0x2000u) ? 0x8000u : 0u);
    at += 2;
  }
  if (iso_reference) r->iso = Le(b + at, iso_width);
  return status;
}

unsigned mdb_csc_get_rec(MDB_work_area_tag_type* area, mdb_csc_rec_type* r) {
  using namespace mdb_place_records;
  if (area == nullptr || r == nullptr) return MDB_FAIL;
  uint8_t const flags = area->lbl_flags;
  switch (r->kind) {
    case MDB_CSC_CITY: return csc_get_city(area, r, (flags & 1) != 0, (flags & 0x20) != 0);
    case MDB_CSC_REGION: {
      Clear(r);
      uint8_t b[kMaxRecord] = {};
      uint32_t size = 0;
      if (unsigned const s = Bytes(area, r, b, &size)) return s;
      bool const lang = (flags & 4) != 0;
      if (size < 5u + (lang ? 1u : 0u)) return MDB_FAIL;
      r->ref = Le(b, 2);
      r->lbl = Le(b + 2, 2) | uint32_t{b[4] & 0x3Fu} << 16;
      r->chain = static_cast<uint8_t>(b[4] >> 6);
      if (lang) Language(r, b[5]);
      return MDB_OK;
    }
    case MDB_CSC_COUNTRY: {
      Clear(r);
      uint8_t b[kMaxRecord] = {};
      uint32_t size = 0;
      if (unsigned const s = Bytes(area, r, b, &size)) return s;
      bool const lang = (flags & 8) != 0, info = (flags & 0x10) != 0;
      uint32_t const info_width = info ? WidthFor(uint64_t{area->lbl_recs[27].sz} + 1) : 0;
      if (size < 3u + (lang ? 1u : 0u) + info_width) return MDB_FAIL;
      uint32_t const v = Le(b, 3);
      r->lbl = v & 0x3FFFFF;
      r->chain = static_cast<uint8_t>(v >> 22);
      uint32_t at = 3;
      if (lang) Language(r, b[at++]);
      if (info) {
        uint32_t const ref = Le(b + at, info_width);
        r->ref = ref == 0 ? kNone : ref - 1;
      }
      return MDB_OK;
    }
    default: return MDB_FAIL;
  }
}

unsigned mdb_csc_get_nxt_prv(MDB_work_area_tag_type* area, mdb_csc_rec_type* r, bool next) {
  if (area == nullptr || r == nullptr) return MDB_FAIL;
  bool const allowed = next ? (r->chain == 1 || r->chain == 2) : (r->chain == 2 || r->chain == 3);
  if (!allowed) return MDB_NONE;
  mdb_csc_rec_type neighbour;
  neighbour.kind = r->kind;
  neighbour.num = next ? r->num + 1 : r->num - 1;
  if (unsigned const s = mdb_csc_get_rec(area, &neighbour)) return s;
  *r = neighbour;
  return MDB_OK;
}

unsigned mdb_csc_get_base_or_last_rec(MDB_work_area_tag_type* area, mdb_csc_rec_type* r, bool first) {
  using namespace mdb_place_records;
  if (area == nullptr || r == nullptr) return MDB_FAIL;
  if (r->kind < MDB_CSC_CITY || r->kind > MDB_CSC_COUNTRY) return MDB_FAIL;
  uint32_t const steps = Table(area, r->kind).cnt;
  for (uint32_t i = 0; i < steps; ++i) {
    unsigned const s = mdb_csc_get_nxt_prv(area, r, !first);
    if (s == MDB_NONE) return MDB_OK;
    if (s != MDB_OK) return s;
  }
  return MDB_OK;
}

unsigned mdb_csc_get_lang(MDB_work_area_tag_type* area, mdb_csc_rec_type* r, uint8_t language) {
  if (area == nullptr || r == nullptr) return MDB_FAIL;
  if (language == 0) language = MDB_get_language();
  if (unsigned const s = mdb_csc_get_base_or_last_rec(area, r, true)) return s;
  mdb_csc_rec_type walk = *r;
  for (uint32_t i = 0; i <= mdb_place_records::Table(area, r->kind).cnt; ++i) {
    if (walk.lang == language) {
      *r = walk;
      return MDB_OK;
    }
    if (walk.chain == 0 || walk.chain == 3) return MDB_OK;
    unsigned const s = mdb_csc_get_nxt_prv(area, &walk, true);
    if (s == MDB_NONE) return MDB_OK;
    if (s != MDB_OK) return s;
  }
  return MDB_OK;
}

unsigned mdb_get_st_cntry_ex(MDB_work_area_tag_type* area, uint32_t reference, uint32_t* country, uint32_t* region,
                             bool use_language) {
  using namespace mdb_place_records;
  if (area == nullptr || country == nullptr || region == nullptr) return MDB_FAIL;
  *country = *region = 0;
  uint32_t const index = reference & 0x3FFF;
  if (index == 0) return MDB_OK;
  uint32_t country_index = 0;
  // The label of a record, in the engine's language when asked and found.
  auto label = [area, use_language](mdb_csc_rec_type& r, uint32_t* out) -> unsigned {
    if (unsigned const s = mdb_csc_get_rec(area, &r)) return s;
    *out = r.lbl;
    if (use_language) {
      mdb_csc_rec_type local = r;
      if (mdb_csc_get_lang(area, &local, 0) == MDB_OK) *out = local.lbl;
    }
    return MDB_OK;
  };
  if (reference & 0x4000) {
    country_index = index;
  } else {
    if (index > Table(area, MDB_CSC_REGION).cnt) {
      *region = kNone;
      return MDB_NONE;
    }
    mdb_csc_rec_type r;
    r.num = index, r.kind = MDB_CSC_REGION;
    if (unsigned const s = label(r, region)) return s;
    country_index = r.ref;
  }
  if (country_index == 0) return MDB_OK;
  if (country_index > Table(area, MDB_CSC_COUNTRY).cnt) {
    *country = kNone;
    return MDB_NONE;
  }
  mdb_csc_rec_type c;
  c.num = country_index, c.kind = MDB_CSC_COUNTRY;
  return label(c, country);
}

unsigned mdb_get_st_cntry(MDB_work_area_tag_type* area, uint32_t reference, uint32_t* country, uint32_t* region) {
  return mdb_get_st_cntry_ex(area, reference, country, region, false);
}
