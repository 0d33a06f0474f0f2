/*
 * Reads city, region and country records from the label sub-file's tables and follows the links
 * between them. A city's parent word names a region or directly a country, and a region names its
 * country, so labels for all three are found by climbing from the city. Records of one place in
 * several languages stand next to each other as a chain, which the lookups walk to find a wanted
 * language. Everything goes through mdb_csc_get_rec, whose field layout depends on the work area's
 * table flags; the functions at the end decode country information and region codes.
 */
#include "MDB_PlaceRecords.h"

#include "MDB_FileBuffers.h"
#include "MDB_HostPort.h"
#include "MDB_Labels.h"
#include "MDB_Points.h"

namespace mdb_place_records {

constexpr uint32_t kNone = 0xFFFFFFFFu;
constexpr uint32_t kMaxRecord = 32;

// The LBL header's table of each kind and the table flags of the work area (lbl_flags):
// bit 0 cities carry a language word, bit 2 regions a language byte, bit 3 countries a
// language byte, bit 4 countries a country-information reference, bit 5 cities a region
// ISO-code reference.
mdb_lbl_rec_type const& Table(MDB_work_area_tag_type const* area, uint8_t kind) {
  // Any kind other than city or region lands on the country table, so mdb_csc_get_rec and
  // mdb_csc_get_base_or_last_rec reject unknown kinds themselves.
  return area->lbl_recs[kind == MDB_CSC_CITY ? 2 : kind == MDB_CSC_REGION ? 1 : 0];
}

uint32_t Le(uint8_t const* p, uint32_t n) {
  uint32_t v = 0;
  for (uint32_t i = 0; i < n && i < 4; ++i) v |= uint32_t{p[i]} << (8 * i);
  return v;
}

// Bytes of a reference that counts up to n.
uint32_t WidthFor(uint64_t n) { return n <= 0xFF ? 1 : n <= 0xFFFF ? 2 : n <= 0xFFFFFF ? 3 : 4; }

// Resets the result fields but leaves kind and num, which are the request. A region's ref is a
// country number, where 0 means none; for the other kinds ref is a point or an offset, where 0 can
// be a real value, so all ones means none.
void Clear(mdb_csc_rec_type* r) {
  r->lang_attr = r->lang = r->chain = 0;
  r->lbl = kNone;
  r->ref = r->kind == MDB_CSC_REGION ? 0 : kNone;
  r->parent = r->iso = 0;
}

// The record's bytes: 0, 3 out of range, or a read status.
unsigned Bytes(MDB_work_area_tag_type* area, mdb_csc_rec_type const* r, uint8_t* out, uint32_t* size) {
  // out must hold kMaxRecord bytes. *size is the record size capped to that, and callers compare
  // it with the fields they expect before using them.
  mdb_lbl_rec_type const& t = Table(area, r->kind);
  if (r->num == 0 || r->num > t.cnt) return MDB_NONE;
  *size = t.rec_sz < kMaxRecord ? t.rec_sz : kMaxRecord;
  // Region and country numbers are 14-bit: their place in the table comes from the low 14
  // bits. City numbers are whole.
  uint32_t const index = r->kind == MDB_CSC_CITY ? r->num : r->num & 0x3FFF;
  uint64_t const at = uint64_t{t.ofs} + (uint64_t{index} - 1u) * t.rec_sz;
  // A number such as 0x4000 has its low 14 bits clear and gives index 0; the test on index rejects
  // it before the wrapped position matters.
  if (index == 0 || at + *size > 0x7FFFFFFFu) return MDB_NONE;
  return mdb_fread(area->lbl_file, static_cast<int32_t>(at), out, *size, nullptr);
}

// The low 6 bits are the language, the top 2 its attribute: 0x85 gives language 5 and attribute 2.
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
  // The reference is as wide as the code table's count requires: 255 entries take 1 byte, 256 take
  // 2.
  uint32_t const iso_width = iso_reference ? WidthFor(iso.cnt) : 0;
  if (size < 5 + (language_word ? 2u : 0u) + iso_width) return MDB_FAIL;
  // Bit 15 of this word tells whether the first three bytes are a point or a label. The other 15
  // bits are the parent, where bit 14 marks a country number instead of a region number.
  uint32_t const word = Le(b + 3, 2);
  r->parent = word & 0x7FFF;
  bool const point = (word & 0x8000) != 0;
  unsigned status = MDB_OK;
  if (point) {
    // The three bytes don't fill the reference in order: byte 0 is the low byte, bytes 1 and 2 go
    // to bits 16-31, and bits 8-15 stay 0 until the language word supplies some of them. Bytes 05
    // 12 00 give 0x00120005.
    r->ref = uint32_t{b[2]} << 24 | uint32_t{b[1]} << 16 | b[0];
  } else {
    r->lbl = b[0] | uint32_t{b[1]} << 8 | uint32_t{b[2] & 0x3Fu} << 16;
  }
  uint32_t at = 5;
  if (language_word) {
    // The word packs several things: its low byte is the language, bits 14-15 the chain position,
    // and bits 8-11 and 13 complete a point reference. 0x6305 gives language 5, chain 1 and, for a
    // point, the added bits 0x8300.
    uint32_t const lw = Le(b + at, 2);
    Language(r, static_cast<uint8_t>(lw));
    r->chain = static_cast<uint8_t>(lw >> 14);
    // Bit 12 must be clear: with it the point's index bits 8-11 stay 0 and the record is bad.
    if (lw & 0x1000) status = MDB_FAIL;
    if (point) r->ref |= ((lw & 0x1000) ? 0u : lw & 0x0F00u) | ((lw & 0x2000u) ? 0x8000u : 0u);
    at += 2;
  }
  // A bad language word doesn't stop the decoding, so the remaining fields are filled even when
  // the status is MDB_FAIL.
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
      // A label takes 22 bits; the two bits above it in the fifth byte are the chain position.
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
      // The reference is stored plus one so that 0 can mean none, hence the width is taken from
      // the section size plus one: a section of 255 bytes already needs 2 bytes.
      uint32_t const info_width = info ? WidthFor(uint64_t{area->lbl_recs[27].sz} + 1) : 0;
      if (size < 3u + (lang ? 1u : 0u) + info_width) return MDB_FAIL;
      uint32_t const v = Le(b, 3);
      r->lbl = v & 0x3FFFFF;
      r->chain = static_cast<uint8_t>(v >> 22);
      uint32_t at = 3;
      if (lang) Language(r, b[at++]);
      if (info) {
        uint32_t const ref = Le(b + at, info_width);
        // A stored 1 becomes offset 0, the form MDB_csc_get_cntry_info expects.
        r->ref = ref == 0 ? kNone : ref - 1;
      }
      return MDB_OK;
    }
    default: return MDB_FAIL;
  }
}

unsigned mdb_csc_get_nxt_prv(MDB_work_area_tag_type* area, mdb_csc_rec_type* r, bool next) {
  if (area == nullptr || r == nullptr) return MDB_FAIL;
  // Chain positions are 1 for the first record, 2 for one in the middle, 3 for the last and 0 for
  // a record that stands alone. r must have been read already, since its chain field decides
  // whether a neighbour exists.
  bool const allowed = next ? (r->chain == 1 || r->chain == 2) : (r->chain == 2 || r->chain == 3);
  if (!allowed) return MDB_NONE;
  mdb_csc_rec_type neighbour;
  neighbour.kind = r->kind;
  neighbour.num = next ? r->num + 1 : r->num - 1;
  // Reading into a separate record leaves *r as it was when the neighbour can't be read. Stepping
  // back from number 1 asks for number 0, which gives MDB_NONE.
  if (unsigned const s = mdb_csc_get_rec(area, &neighbour)) return s;
  *r = neighbour;
  return MDB_OK;
}

unsigned mdb_csc_get_base_or_last_rec(MDB_work_area_tag_type* area, mdb_csc_rec_type* r, bool first) {
  using namespace mdb_place_records;
  if (area == nullptr || r == nullptr) return MDB_FAIL;
  if (r->kind < MDB_CSC_CITY || r->kind > MDB_CSC_COUNTRY) return MDB_FAIL;
  // The table's count bounds the walk, so chain marks that never reach an end still stop it.
  uint32_t const steps = Table(area, r->kind).cnt;
  for (uint32_t i = 0; i < steps; ++i) {
    unsigned const s = mdb_csc_get_nxt_prv(area, r, !first);
    // Running out of neighbours is the normal way to finish: *r is then the first or last record
    // of its chain.
    if (s == MDB_NONE) return MDB_OK;
    if (s != MDB_OK) return s;
  }
  return MDB_OK;
}

unsigned mdb_csc_get_lang(MDB_work_area_tag_type* area, mdb_csc_rec_type* r, uint8_t language) {
  if (area == nullptr || r == nullptr) return MDB_FAIL;
  // Language 0 stands for the engine's current language.
  if (language == 0) language = MDB_get_language();
  // The search starts from the chain's first record, whichever one came in. If records 7, 8 and 9
  // form a chain and 9 is passed, *r goes back to 7 and the walk then tries 7, 8 and 9.
  if (unsigned const s = mdb_csc_get_base_or_last_rec(area, r, true)) return s;
  mdb_csc_rec_type walk = *r;
  for (uint32_t i = 0; i <= mdb_place_records::Table(area, r->kind).cnt; ++i) {
    if (walk.lang == language) {
      *r = walk;
      return MDB_OK;
    }
    // Without a match *r stays on the chain's first record and the result is still MDB_OK, so a
    // caller who needs the exact language must compare r->lang.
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
  // Bit 14 of the reference selects the table and the low 14 bits the record: 0x4003 is country 3
  // with no region, 0x0003 is region 3, whose own record names the country. Index 0 means no place
  // and succeeds with both labels 0.
  uint32_t const index = reference & 0x3FFF;
  if (index == 0) return MDB_OK;
  uint32_t country_index = 0;
  // The label of a record, in the engine's language when asked and found.
  auto label = [area, use_language](mdb_csc_rec_type& r, uint32_t* out) -> unsigned {
    if (unsigned const s = mdb_csc_get_rec(area, &r)) return s;
    *out = r.lbl;
    if (use_language) {
      // The language search runs on a copy because the caller still needs r.ref of the numbered
      // record. If the search fails, that record's own label stands.
      mdb_csc_rec_type local = r;
      if (mdb_csc_get_lang(area, &local, 0) == MDB_OK) *out = local.lbl;
    }
    return MDB_OK;
  };
  if (reference & 0x4000) {
    country_index = index;
  } else {
    // A number beyond the table is reported twice, by MDB_NONE and by an all-ones label, which
    // sets it apart from the 0 of a place that has none.
    if (index > Table(area, MDB_CSC_REGION).cnt) {
      *region = kNone;
      return MDB_NONE;
    }
    mdb_csc_rec_type r;
    r.num = index, r.kind = MDB_CSC_REGION;
    if (unsigned const s = label(r, region)) return s;
    // r was filled by the call above, so the country number comes from the region record just
    // read.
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

namespace mdb_place_records {

// The record of a kind and number, read.
unsigned ReadRecord(MDB_work_area_tag_type* area, uint8_t kind, uint32_t number, mdb_csc_rec_type* r) {
  *r = mdb_csc_rec_type{};
  r->kind = kind, r->num = number;
  return mdb_csc_get_rec(area, r);
}

// The label of a record in the language: its chain's record in it, else the chain's first.
unsigned LabelIn(MDB_work_area_tag_type* area, mdb_csc_rec_type r, uint8_t language, uint32_t* label) {
  // r is passed by value, so moving along the chain doesn't disturb the caller's record.
  if (unsigned const s = mdb_csc_get_lang(area, &r, language)) return s;
  *label = r.lbl;
  return MDB_OK;
}

// Fields of up to 32 bits from the bit reader, least significant bit first; 8 bits or fewer
// when narrow.
template <typename T>
unsigned Bits(mdb_fbitbuf_tag_type* fb, uint32_t n, T* out) {
  // The value is cut to T, so n must not exceed the width of T.
  uint32_t v = 0;
  if (unsigned const s = mdb_fbitbuf_fetch(fb, &v, n)) return s;
  *out = static_cast<T>(v);
  return MDB_OK;
}

}  // namespace mdb_place_records

// Each output pointer may be null, which skips that part. The three labels are zeroed first and
// stay 0 where the city has no region or country, while *point is written only once the city's
// record has been found. Region and country records are read before any label is translated, so a
// broken parent fails the call even if its label isn't wanted.
unsigned mdb_csc_get_lang_lbl_ids(MDB_work_area_tag_type* area, uint32_t city, uint32_t* point, uint32_t* city_label,
                                  uint32_t* state_label, uint32_t* country_label, uint8_t language) {
  using namespace mdb_place_records;
  if (area == nullptr) return MDB_FAIL;
  if (city_label) *city_label = 0;
  if (state_label) *state_label = 0;
  if (country_label) *country_label = 0;
  mdb_csc_rec_type c, st, cn;
  if (unsigned const s = ReadRecord(area, MDB_CSC_CITY, city, &c)) return s;
  // Taken before the language search below, which may replace c with another record of its chain.
  uint32_t const parent = c.parent & 0x3FFF;
  bool have_state = false, have_country = false;
  if (parent != 0) {
    uint32_t country = parent;
    if ((c.parent & 0x4000) == 0) {
      if (unsigned const s = ReadRecord(area, MDB_CSC_REGION, parent, &st)) return s;
      have_state = true;
      country = st.ref;
    }
    if (country != 0) {
      if (unsigned const s = ReadRecord(area, MDB_CSC_COUNTRY, country, &cn)) return s;
      have_country = true;
    }
  }
  if (city_label || point) {
    // Label and point both come from the record in the wanted language, so they belong together.
    if (unsigned const s = mdb_csc_get_lang(area, &c, language)) return s;
    if (city_label) *city_label = c.lbl;
    if (point) *point = c.ref;
  }
  if (have_state && state_label) {
    if (unsigned const s = LabelIn(area, st, language, state_label)) return s;
  }
  if (have_country && country_label) {
    if (unsigned const s = LabelIn(area, cn, language, country_label)) return s;
  }
  return MDB_OK;
}

unsigned MDB_get_city_info(MDB_work_area_tag_type* area, MDB_ucity_type* city, bool user_language) {
  using namespace mdb_place_records;
  if (area == nullptr || city == nullptr) return MDB_FAIL;
  city->pnt = city->lbl = kNone;
  city->state_lbl = city->cntry_lbl = 0;
  mdb_csc_rec_type c;
  if (unsigned const s = ReadRecord(area, MDB_CSC_CITY, city->city, &c)) return s;
  city->lbl = c.lbl;
  city->pnt = c.ref;
  // With user_language all the names are looked up in the engine's language. Otherwise the city
  // keeps the label and point just read, and region and country follow the language of that
  // record; if that is 0, the lookup turns to the engine's language after all.
  unsigned const s = user_language
                         ? mdb_csc_get_lang_lbl_ids(area, city->city, &city->pnt, &city->lbl, &city->state_lbl,
                                                    &city->cntry_lbl, 0)
                         : mdb_csc_get_lang_lbl_ids(area, city->city, nullptr, nullptr, &city->state_lbl,
                                                    &city->cntry_lbl, c.lang);
  if (s != MDB_OK) return s;
  if (city->lbl == kNone && city->pnt != kNone) {
    // A city that is a map point is named by the point, or by its point information.
    MDB_upnt_type p;
    MDB_init_pnt(&p, city->pnt);
    if (unsigned const ps = MDB_get_pnt(area, &p, nullptr)) return ps;
    city->lbl = p.lbl;
    // The point information is the last resort, used when the point itself has no label.
    if (city->lbl == kNone) {
      if (unsigned const is = mdb_pinfo2lbl_id(area, p.pinfo, &city->lbl)) return is;
    }
  }
  return MDB_OK;
}

unsigned mdb_get_city_sc_info(MDB_work_area_tag_type* area, uint32_t city, uint16_t* state, uint16_t* country) {
  using namespace mdb_place_records;
  if (area == nullptr || state == nullptr || country == nullptr) return MDB_FAIL;
  *state = *country = 0;
  mdb_csc_rec_type c;
  if (unsigned const s = ReadRecord(area, MDB_CSC_CITY, city, &c)) return s;
  // Numbers are returned here, not labels. A city without a parent has 0 in this place, and
  // reading region 0 gives MDB_NONE with both outputs left at 0.
  uint16_t const parent = static_cast<uint16_t>(c.parent & 0x3FFF);
  if (c.parent & 0x4000) {
    *country = parent;
    return MDB_OK;
  }
  mdb_csc_rec_type st;
  if (unsigned const s = ReadRecord(area, MDB_CSC_REGION, parent, &st)) return s;
  *state = parent;
  *country = static_cast<uint16_t>(st.ref);
  return MDB_OK;
}

unsigned mdb_city_has_csc(MDB_work_area_tag_type* area, uint32_t city, mdb_csc_rec_type const* locality,
                          uint8_t* answer) {
  if (area == nullptr || locality == nullptr || answer == nullptr) return MDB_FAIL;
  *answer = 0;
  // 0 and all ones stand for no city; they are answered with no before the kinds are compared.
  if (city == 0 || city == 0xFFFFFFFFu) return MDB_OK;
  switch (locality->kind) {
    case MDB_CSC_CITY: *answer = city == locality->num ? 1 : 0; return MDB_OK;
    case MDB_CSC_REGION:
    case MDB_CSC_COUNTRY: {
      // A city without a region or country (3) lies in none: the answer stays no.
      uint16_t state = 0, country = 0;
      unsigned const s = mdb_get_city_sc_info(area, city, &state, &country);
      if (s == MDB_NONE) return MDB_OK;
      if (s != MDB_OK) return s;
      // The test for 0 keeps a missing region or country from matching a locality numbered 0.
      uint32_t const mine = locality->kind == MDB_CSC_REGION ? state : country;
      *answer = mine != 0 && mine == locality->num ? 1 : 0;
      return MDB_OK;
    }
    default: return MDB_OK;
  }
}

unsigned MDB_csc_get_cntry_info(MDB_work_area_tag_type* area, uint32_t offset, MDB_cntry_info_type* info) {
  using mdb_place_records::Bits;
  if (area == nullptr || info == nullptr) return MDB_FAIL;
  *info = MDB_cntry_info_type{};
  mdb_lbl_rec_type const& section = area->lbl_recs[27];
  // offset is counted from the start of the section and is the ref of a country record; all ones
  // there means the country has no information.
  if (offset == mdb_place_records::kNone || offset >= section.sz) return MDB_NONE;
  mdb_fbitbuf_tag_type fb;
  if (unsigned const s = mdb_fbitbuf_init(area->lbl_file, section.ofs + offset, 0, &fb)) return s;
  // The fields are packed without byte alignment, so every read must have its exact width and
  // place: one wrong width shifts all that follow.
  uint8_t flags = 0, low = 0, high = 0;
  if (unsigned const s = Bits(&fb, 8, &flags)) return s;
  if (unsigned const s = Bits(&fb, 4, &low)) return s;
  if (unsigned const s = Bits(&fb, 22, &info->v22)) return s;
  if (unsigned const s = Bits(&fb, 3, &high)) return s;
  // The 7-bit value is stored in two pieces on either side of the 22-bit field: low 0xA and high 5
  // give 0x5A.
  info->bits = static_cast<uint8_t>((low & 0x0F) | (high & 7) << 4);
  if (unsigned const s = Bits(&fb, 16, &info->v16)) return s;
  if (flags & 1) {
    // A count byte c announces c + 1 language entries, 255 none; the first is kept.
    uint8_t count = 0;
    if (unsigned const s = Bits(&fb, 8, &count)) return s;
    info->lang_cnt = count == 255 ? 0 : 1;
    if (unsigned const s = Bits(&fb, 8, &info->lang_entry.lang)) return s;
    if (unsigned const s = Bits(&fb, 4, &info->lang_entry.value)) return s;
  }
  // The optional tail depends on flags of the whole section, the same for each country, while the
  // language part above depends on the record's own flag byte.
  uint32_t const presence = section.flags;
  if (presence & 1) {
    uint32_t v = 0;
    if (unsigned const s = Bits(&fb, 24, &v)) return s;
    info->v24_lo = static_cast<uint16_t>(v), info->v24_hi = static_cast<uint8_t>(v >> 16);
  }
  if (presence & 2) {
    if (unsigned const s = Bits(&fb, 16, &info->v16b)) return s;
  }
  if (presence & 4) {
    if (unsigned const s = Bits(&fb, 10, &info->v10)) return s;
  }
  return MDB_OK;
}

unsigned MDB_csc_get_region_iso_code(MDB_work_area_tag_type* area, uint32_t number, MDB_region_iso_code_rec_type* out) {
  if (area == nullptr || out == nullptr) return MDB_FAIL;
  *out = MDB_region_iso_code_rec_type{};
  mdb_lbl_rec_type const& section = area->lbl_recs[36];
  if (number == 0) return MDB_NONE;
  // Numbers count from 1, so number times record size is the end of the record and must lie within
  // the section. The product is taken in 64 bits so that a large number can't wrap past the test.
  // A number too high is an error here, not MDB_NONE as for the place tables.
  if (uint64_t{number} * section.rec_sz > section.sz) return MDB_FAIL;
  mdb_fbitbuf_tag_type fb;
  uint64_t const at = uint64_t{section.ofs} + uint64_t{number - 1} * section.rec_sz;
  if (at > 0xFFFFFFFFu) return MDB_FAIL;
  if (unsigned const s = mdb_fbitbuf_init(area->lbl_file, static_cast<uint32_t>(at), 0, &fb)) return s;
  uint32_t v = 0;
  if (unsigned const s = mdb_fbitbuf_fetch(&fb, &v, 24)) return s;
  // The 24-bit code is split into 16 and 8 bits: 0x123456 gives lo 0x3456 and hi 0x12.
  out->lo = static_cast<uint16_t>(v), out->hi = static_cast<uint8_t>(v >> 16);
  return MDB_OK;
}
