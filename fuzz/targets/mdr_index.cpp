// Bytes as a product's search index: opened through the host's maps database, the Huffman
// table loaded into a 64 KiB buffer, then the first and the last records of every table read
// (and one past the last), ranges, zones, map numbers and feature types looked up, closed.
// Only status codes may come out, and the map layer's error for a name kept in a map of a
// family that no map index lists (the index stands alone here); nothing is left open or
// allocated.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "GLO_SmartPtr.h"
#include "MDB_MdrAccel.h"
#include "MDB_MdrAddressSearch.h"
#include "MDB_MdrBloom.h"
#include "MDB_MdrFile.h"
#include "MDB_MdrIntersections.h"
#include "MDB_MdrLabels.h"
#include "MDB_MdrLists.h"
#include "MDB_MdrRecords.h"
#include "MDB_MdrStreetBodies.h"
#include "MDB_MdrStreetMatches.h"
#include "MDB_MdrStreetSpellFind.h"
#include "MDB_MdrStreets.h"
#include "MDB_Lines.h"
#include "MPL_Exception.h"
#include "MPL_HostPort.h"
#include "TLX_FuzzSupport.h"
#include "TLX_MapHost.h"
#include "mdr_fuzz_index.h"

namespace mdr_index_fuzz {

void Status(unsigned s) { tlx::fuzz::Check(s <= MDB_STOPPED, "status code"); }

// Record numbers 1, 2, the last and one past it.
std::vector<uint32_t> Probes(uint32_t count) {
  std::vector<uint32_t> n = {0, 1, 2};
  if (count > 2) n.push_back(count);
  n.push_back(count + 1);
  return n;
}

// The work area's blocks taken away while it stands, put back when it goes (also when a map
// label's tile throws), so that reads take the plain path.
struct BlocksOff_t {
  explicit BlocksOff_t(MDB_mdr_work_area_type* area) : wa(area), file(area->read_buf.file) {
    wa->read_buf.file = nullptr;
  }
  ~BlocksOff_t() { wa->read_buf.file = file; }
  BlocksOff_t(BlocksOff_t const&) = delete;
  BlocksOff_t& operator=(BlocksOff_t const&) = delete;
  MDB_mdr_work_area_type* wa;
  mdb_file_type file;
};

// The name of a record as the plain read without the work area's blocks gives it.
unsigned PlainLabel(MDB_mdr_work_area_type* wa, void const* record, uint8_t kind, char* text, uint32_t size,
                    uint32_t options) {
  BlocksOff_t const blocks_off(wa);
  return MDB_mdr_get_lbl(wa, record, kind, text, size, options);
}

// The name of a record of the kind, plain and with the street and base options, into a
// small and a large buffer: terminated inside it, nothing written past it.
void Label(MDB_mdr_work_area_type* wa, void const* record, uint8_t kind) {
  for (uint32_t size : {1u, 12u, 200u}) {
    for (uint32_t options : {0u, 0x2u | 0x800000u, 0x20000u, 0x100000u}) {
      std::vector<char> text(size + 8, 0x55);
      Status(MDB_mdr_get_lbl(wa, record, kind, text.data(), size, options));
      for (uint32_t i = size; i < size + 8; ++i) tlx::fuzz::Check(text[i] == 0x55, "nothing past the buffer");
    }
  }
  // Read from the work area's blocks (printable names widened straight from them) and by
  // the plain read without them: the same status and the same bytes.
  for (uint32_t options : {0u, 0x20000u}) {
    std::vector<char> blocks(200, 0x55), plain(200, 0x55);
    unsigned const s = MDB_mdr_get_lbl(wa, record, kind, blocks.data(), 200, options);
    unsigned const t = PlainLabel(wa, record, kind, plain.data(), 200, options);
    tlx::fuzz::Check(s == t && (s != MDB_OK || blocks == plain), "names from the blocks as the plain read");
  }
}

// The label area's first names, then the first records of the city and street tables, read
// in order with their names as the city and street lists read them (the name checks kept between reads, the blocks of the last
// record and name tried first, names running on into the next block), the option word and
// the buffer size changing from one name to the next: each name as the plain read without the
// blocks gives it.
void NamesInOrder(MDB_mdr_work_area_type* wa) {
  std::vector<char> blocks(300), plain(300);
  uint32_t const options[] = {0u, 0u, 0x80u, 0u, 0x100000u, 0x800000u};
  uint32_t const sizes[] = {300u, 40u, 300u, 7u};
  uint32_t step = 0;
  auto same = [&](void const* record, uint8_t kind) {
    uint32_t const o = options[step % 6], size = sizes[step % 4];
    ++step;
    std::fill(blocks.begin(), blocks.end(), 0x55);
    std::fill(plain.begin(), plain.end(), 0x55);
    unsigned const s = MDB_mdr_get_lbl(wa, record, kind, blocks.data(), size, o);
    unsigned const t = PlainLabel(wa, record, kind, plain.data(), size, o);
    bool const text = (o & 0x800000u) != 0;
    tlx::fuzz::Check(s == t && (s != MDB_OK || (text ? std::strcmp(blocks.data(), plain.data()) == 0 : blocks == plain)),
                     "names read in order as the plain read");
  };
  // The label area's first names one after the other (through the name window once they
  // follow one another, across its ends), then backwards, then in order once more.
  uint32_t offset = 0;
  std::vector<uint32_t> offsets;
  for (int i = 0; i < 400 && offset < wa->lbl.sz; ++i) {
    same(&offset, 6);
    offsets.push_back(offset);
    char raw[300];
    if (MDB_mdr_get_lbl(wa, &offset, 6, raw, sizeof raw, 0x800000u) != MDB_OK) break;
    offset += static_cast<uint32_t>(std::strlen(raw)) + 1;
  }
  for (std::size_t i = offsets.size(); i-- > 0;) same(&offsets[i], 6);
  for (uint32_t const& o : offsets) same(&o, 6);
  for (uint32_t n = 1; n <= wa->city.cnt && n <= 64; ++n) {
    MDB_mdr_ucity_type r;
    if (MDB_mdr_get_city(wa, &r, n) == MDB_OK) same(&r, 1);
  }
  for (uint32_t n = 1; n <= wa->street.cnt && n <= 64; ++n) {
    MDB_mdr_ustreet_type r;
    if (MDB_mdr_get_street(wa, &r, n) == MDB_OK) same(&r, 2);
  }
}

// The city and street readers' prepared layouts against the general readers, which lay the
// fields out by the table's flags on every call: the same status and the same fields.
bool SameCityFields(MDB_mdr_ucity_type const& a, MDB_mdr_ucity_type const& b) {
  return a.map == b.map && a.number == b.number && a.map_lbl == b.map_lbl && a.region == b.region && a.lbl == b.lbl &&
         a.flagged == b.flagged && a.lloc == b.lloc && a.lloc_pos == b.lloc_pos && a.region_spl == b.region_spl &&
         a.base == b.base && a.is_base == b.is_base && a.flag6 == b.flag6 && a.value == b.value &&
         a.adr_fmt == b.adr_fmt;
}
bool SameStreetFields(MDB_mdr_ustreet_type const& a, MDB_mdr_ustreet_type const& b) {
  return a.map == b.map && a.map_lbl == b.map_lbl && a.lbl == b.lbl && a.byte == b.byte && a.flag == b.flag &&
         a.low == b.low && a.high == b.high && a.flags == b.flags && a.street == b.street;
}
void SameCity(MDB_mdr_work_area_type* wa, MDB_mdr_ucity_type const& r, uint32_t n) {
  MDB_mdr_ucity_type a, g;
  unsigned const s = MDB_mdr_get_city(wa, &a, n), t = mdb_mdr_get_city_by_flags(wa, &g, n);
  tlx::fuzz::Check(s == t && SameCityFields(a, g) && SameCityFields(a, r), "cities as the general reader");
}
void SameStreet(MDB_mdr_work_area_type* wa, MDB_mdr_ustreet_type const& r, uint32_t n) {
  MDB_mdr_ustreet_type a, g;
  unsigned const s = MDB_mdr_get_street(wa, &a, n), t = mdb_mdr_get_street_by_flags(wa, &g, n);
  tlx::fuzz::Check(s == t && SameStreetFields(a, g) && SameStreetFields(a, r), "streets as the general reader");
}

// The first city and street records read with their names in one call, in order (the
// options and buffer size changing from one record to the next), then backwards, against the
// separate record and name calls without the blocks: the same statuses and fields, and the
// same name up to its terminator (the combined call leaves the buffer after it).
void NamedInOrder(MDB_mdr_work_area_type* wa) {
  std::vector<char> got(300), plain(300);
  uint32_t const options[] = {0u, 0u, 0x80u, 0u, 0x100000u, 0x800000u, 0x20000u};
  uint32_t const sizes[] = {300u, 40u, 300u, 7u, 256u};
  uint32_t step = 0;
  auto same = [&](uint32_t n, bool city) {
    uint32_t const o = options[step % 7], size = sizes[step % 5];
    ++step;
    std::fill(got.begin(), got.end(), 0x55);
    std::fill(plain.begin(), plain.end(), 0x55);
    MDB_mdr_ucity_type c, pc;
    MDB_mdr_ustreet_type t, pt;
    unsigned name = 99, plain_name = 99;
    unsigned const s = city ? MDB_mdr_get_city_named(wa, &c, n, got.data(), size, o, &name)
                            : MDB_mdr_get_street_named(wa, &t, n, got.data(), size, o, &name);
    BlocksOff_t const blocks_off(wa);
    unsigned const r = city ? MDB_mdr_get_city(wa, &pc, n) : MDB_mdr_get_street(wa, &pt, n);
    if (r == MDB_OK) {
      plain_name = MDB_mdr_get_lbl(wa, city ? static_cast<void const*>(&pc) : &pt, city ? 1 : 2, plain.data(), size, o);
    }
    tlx::fuzz::Check(s == r && (city ? SameCityFields(c, pc) : SameStreetFields(t, pt)), "named records as the separate reads");
    if (r != MDB_OK) return;
    tlx::fuzz::Check(name == plain_name, "named statuses as the separate reads");
    if (name != MDB_OK) return;
    std::size_t end = 0;
    if (o & 0x800000u) {
      end = strnlen(plain.data(), size) + 1;
    } else {
      for (wchar_t w = 1; w != 0 && end + sizeof w <= size; end += sizeof w) std::memcpy(&w, &plain[end], sizeof w);
    }
    if (end > size) end = size;
    tlx::fuzz::Check(std::memcmp(got.data(), plain.data(), end) == 0, "named names as the separate reads");
  };
  uint32_t const cities = wa->city.cnt < 64 ? wa->city.cnt : 64, streets = wa->street.cnt < 64 ? wa->street.cnt : 64;
  // In the index's own code page and in one whose wide names the fast paths widen, each time
  // after the label area's first names were read in order as own text (which fills the name
  // window, so that the in-order case of the combined call is reached).
  uint16_t const own = wa->code_page;
  for (uint16_t code_page : {own, uint16_t{1252}}) {
    wa->code_page = code_page;
    uint32_t offset = 0;
    for (int i = 0; i < 200 && offset < wa->lbl.sz; ++i) {
      char raw[300];
      if (MDB_mdr_get_lbl(wa, &offset, 6, raw, sizeof raw, 0x800000u) != MDB_OK) break;
      offset += static_cast<uint32_t>(std::strlen(raw)) + 1;
    }
    for (uint32_t n = 1; n <= cities + 1; ++n) same(n, true);
    for (uint32_t n = 1; n <= streets + 1; ++n) same(n, false);
    for (uint32_t n = streets; n >= 1; --n) same(n, false);
    for (uint32_t n = cities; n >= 1; --n) same(n, true);
  }
  wa->code_page = own;
}

// The first acceleration tables: their entries, searches before, inside and after them, and
// the region variants for the first state and country spellings.
void Accel(MDB_mdr_work_area_type* wa) {
  for (uint32_t n = 1; n <= 4; ++n) {
    MDB_mdr_splfnd_tbl_type t;
    if (mdb_mdr_get_splfnd_tbl(wa, n, wa->city.cnt, &t) != MDB_OK) continue;
    for (uint32_t e : Probes(t.cnt < 1000 ? t.cnt : 1000)) {
      MDB_mdr_splfnd_entry_type entry;
      if (mdb_mdr_get_splfnd_entry(wa, &t, &entry, e) == MDB_OK) {
        tlx::fuzz::Check(std::char_traits<char>::length(entry.prefix) <= 16, "prefix inside its field");
      }
    }
    for (char const* key : {"", "A", "MU", "ZZZZ"}) {
      uint32_t first = 0, count = 0, position = 0, last = 0;
      uint32_t const len = static_cast<uint32_t>(std::char_traits<char>::length(key));
      Status(mdb_mdr_accel_srch(wa, &t, &first, &count, &position, key, len, false));
      Status(mdb_mdr_accel_srch(wa, &t, &first, &count, &position, key, len, true));
      for (uint8_t kind : {9, 10}) {
        for (uint32_t region : {1u, 2u}) {
          Status(mdb_mdr_csc_accel_srch(wa, &t, &first, &count, &position, key, len, region, kind, false, &last));
        }
      }
    }
  }
}

// The Bloom filters, from the file and loaded, and the land-survey records with their
// child ranges.
void BloomAndSurvey(MDB_mdr_work_area_type* wa) {
  for (uint8_t kind = 0; kind < 4; ++kind) {
    for (int pass = 0; pass < 2; ++pass) {
      for (char const* name : {"", "MUNICH", "RUE DE RIVOLI"}) {
        uint8_t const entry = MDB_blm_lookup_hash_code(wa, MDB_blm_get_hash_code(name), kind);
        (void)entry;
      }
      Status(MDB_blm_open_filter(wa, kind));
    }
  }
  MDB_blm_close_filter(wa, 1);
  for (uint32_t n : Probes(wa->lsurvey[0].cnt < 64 ? wa->lsurvey[0].cnt : 64)) {
    MDB_mdr_pls_ustate_type r;
    Status(MDB_mdr_get_pls_state(wa, n, &r));
    uint32_t first = 0, last = 0;
    Status(MDB_mdr_get_pls_state_range(wa, n, &first, &last));
    Status(MDB_mdr_get_pls_township_range(wa, n, &first, &last));
    Status(MDB_mdr_get_pls_range_range(wa, n, &first, &last));
    Status(MDB_mdr_get_pls_section_range(wa, n, &first, &last));
    MDB_mdr_pls_uobj_type o;
    Status(MDB_mdr_get_pls_obj(wa, n, &o));
  }
}

// The country and state lists stepped through (bounded), both ways, whole and by country.
void Lists(MDB_mdr_work_area_type* wa) {
  char name[24], country[24];
  for (uint32_t options : {0u, 0x1000000u, 0x10000000u}) {
    MDB_mdr_cntry_spell_sws_type c;
    c.name = name, c.name_sz = sizeof(name), c.options = options;
    unsigned s = MDB_mdr_get_first_cntry(wa, &c);
    for (int i = 0; i < 64 && s == MDB_OK; ++i) s = MDB_mdr_get_next_cntry(wa, &c);
    Status(s);
    Status(MDB_mdr_get_prev_cntry(wa, &c));
    for (uint32_t filter : {0u, 1u, 2u}) {
      MDB_mdr_state_spell_sws_type st;
      st.name = name, st.name_sz = sizeof(name), st.cntry_name = country, st.cntry_name_sz = sizeof(country);
      st.options = options, st.cntry_filter = filter;
      s = MDB_mdr_get_first_state(wa, &st);
      for (int i = 0; i < 64 && s == MDB_OK; ++i) s = MDB_mdr_get_next_state(wa, &st);
      Status(s);
      Status(MDB_mdr_get_prev_state(wa, &st));
    }
  }
}

// The crossings of a street's matches with themselves within a locality, without and with
// a postal code: the locality's and the postal code's records resolved, then each pair's
// map tile loaded, which fails with the map layer's error (no map is installed beside the
// index here). Unused results stay empty.
void Intersections(MDB_mdr_work_area_type* wa, MDB_mdr_strt_mtch_type const* matches, uint32_t count,
                   MDB_mdr_locality_type locality) {
  for (uint32_t pcode : {0xFFFFFFFFu, 1u, wa->pcode.cnt}) {
    MDB_uline_type line1, line2;
    MDB_mdr_iinfo_type found[4];
    MDB_iinfo_type per_map[4];
    uint8_t cache[256];
    try {
      Status(MDB_mdr_intrsctn_srch(wa, matches, count, matches, count, locality, pcode, &line1, &line2, 0x7FFF, found,
                                   4, per_map, 4, cache, sizeof cache));
    } catch (mpl::MapException_t const&) {
      tlx::fuzz::Check(wa->cur_map == nullptr, "no map loaded");
    }
    for (MDB_mdr_iinfo_type const& f : found) tlx::fuzz::Check(f.map != 0 || f.iinfo.key == 0xFF, "unused slots empty");
  }
}

// The street lists: their ranges and blocks, runs of identical names and cities, the
// locality index, the street spell-find in every mode with and without restriction (bounded
// walks both ways), body browsing, the prefixes and suffixes of a body group and the match
// lists of the entry found, and the crossings of its matches. Names end inside their buffers.
void Streets(MDB_mdr_work_area_type* wa) {
  for (uint8_t kind = 0; kind <= 4; ++kind) {
    for (uint32_t n : Probes(mdb_mdr_lloc_count(wa, kind) < 64 ? mdb_mdr_lloc_count(wa, kind) : 64)) {
      MDB_mdr_ustreet_type r;
      Status(MDB_mdr_get_lloc_rec(wa, &r, n, kind, 0, nullptr));
      uint32_t first = 0, last = 0;
      Status(MDB_mdr_get_csc_lloc_range(wa, n, kind, &first, &last));
      Status(mdb_mdr_find_exact_strt_mtch_msb(wa, n, kind, &first, &last));
    }
  }
  for (uint32_t n : Probes(wa->city.cnt < 64 ? wa->city.cnt : 64)) {
    MDB_mdr_city_lloc_blk_info_type block;
    if (MDB_mdr_get_city_lloc_blk_info(wa, n, &block) == MDB_OK) {
      for (uint32_t e : Probes(block.count < 64 ? block.count : 64)) {
        MDB_mdr_ustreet_type r;
        Status(MDB_mdr_get_lloc_rec(wa, &r, e, 1, 1, &block));
      }
    }
    uint32_t first = 0, count = 0;
    Status(MDB_mdr_find_exact_city_matches(wa, n, &first, &count));
  }
  for (uint32_t i : Probes(wa->lloc_ndx.cnt < 64 ? wa->lloc_ndx.cnt : 64)) {
    uint32_t first = 0, next = 0;
    Status(mdb_mdr_get_lloc_ndx_lloc_ids(wa, i, &first, &next));
  }
  struct Restriction_t { uint32_t id, kind; };
  for (Restriction_t const r : {Restriction_t{0, 0}, {1, 1}, {2, 1}, {2, 9}, {3, 9}, {3, 10}, {4, 10}}) {
    for (uint32_t flags : {0u, 1u, 2u, 3u, 0x4u, 0xBu}) {
      for (char const* text : {"", "B", "HA", "RUE-DE", "ZZZ"}) {
        char name[151 + 8];
        std::memset(name + 151, 0x55, 8);
        MDB_mdr_street_sws_type sws;
        sws.name = name, sws.name_size = 151, sws.flags = flags, sws.delimiters = " -";
        sws.name_len = static_cast<uint8_t>(std::char_traits<char>::length(text));
        sws.restriction = r.id, sws.restriction_kind = r.kind;
        unsigned s = MDB_mdr_splfnd_nrst_street(wa, text, &sws, flags & 0x4 ? 0x6u : 0u);
        Status(s);
        if (s != MDB_OK) continue;
        tlx::fuzz::Check(std::char_traits<char>::length(name) < 151, "name inside its buffer");
        uint32_t const entry = sws.current;
        MDB_mdr_street_sws_type back = sws;
        for (int i = 0; i < 20 && s == MDB_OK; ++i) s = MDB_mdr_splfnd_nxt_street(wa, &sws);
        Status(s);
        s = MDB_OK;
        for (int i = 0; i < 20 && s == MDB_OK; ++i) s = MDB_mdr_splfnd_prev_street(wa, &back);
        Status(s);
        if (text[0] != 'B') continue;
        MDB_mdr_street_sws_type body = sws;
        body.current = entry;
        s = MDB_OK;
        for (int i = 0; i < 8 && s == MDB_OK; ++i) s = MDB_mdr_splfnd_nxt_body(wa, &body);
        Status(s);
        s = MDB_OK;
        for (int i = 0; i < 8 && s == MDB_OK; ++i) s = MDB_mdr_splfnd_prev_body(wa, &body);
        Status(s);
        for (uint8_t prefix : {0, 1}) {
          char part[24];
          MDB_mdr_prefix_suffix_sws_type ps;
          ps.name = part, ps.name_size = sizeof(part), ps.flags = flags << 1;
          ps.restriction = r.id, ps.restriction_kind = r.kind;
          s = prefix ? MDB_mdr_splfnd_first_prefix(wa, entry, &ps) : MDB_mdr_splfnd_first_suffix(wa, entry, &ps);
          Status(s);
          for (int i = 0; i < 8 && s == MDB_OK; ++i) s = MDB_mdr_splfnd_nxt_prefix_suffix(wa, &ps, prefix);
          Status(s);
          Status(MDB_mdr_splfnd_prev_prefix_suffix(wa, &ps, prefix));
          std::free(ps.codes_memory);
        }
        MDB_mdr_strt_mtch_type matches[8];
        uint32_t count = 0;
        MDB_mdr_locality_type locality;
        locality.id = r.id, locality.kind = static_cast<uint8_t>(r.kind == 9 ? 2 : r.kind == 10 ? 3 : r.kind);
        for (uint8_t whole : {0, 1}) {
          Status(MDB_mdr_get_street_mtch_list(wa, entry, matches, &count, 8, nullptr, 0, 0, locality, whole,
                                              whole ? "AE" : nullptr));
          tlx::fuzz::Check(count <= 8, "matches inside the output");
          if (whole) Intersections(wa, matches, count, locality);
          Status(MDB_mdr_get_max_street_mtch_cnt(wa, entry, 0, locality, whole, &count));
        }
      }
    }
  }
}

void ReadAll(MDB_mdr_work_area_type* wa) {
  // Before the street searches hold regions of the index (which send the combined call's
  // in-order case to the full path), and again after them.
  NamedInOrder(wa);
  Accel(wa);
  Streets(wa);
  Lists(wa);
  BloomAndSurvey(wa);
  char delims[16];
  Status(MDB_mdr_get_delims(wa, delims, sizeof(delims)));
  for (uint32_t offset : {0u, 1u, wa->lbl.sz - 1, wa->lbl.sz}) Label(wa, &offset, 6);
  for (uint32_t n : Probes(wa->cntry.cnt)) {
    MDB_mdr_ucountry_type r;
    if (MDB_mdr_get_country(wa, &r, n) == MDB_OK) Label(wa, &r, 4);
  }
  for (uint32_t n : Probes(wa->state.cnt)) {
    MDB_mdr_ustate_type r;
    Status(MDB_mdr_get_state(wa, &r, n));
  }
  for (uint32_t n : Probes(wa->cntry_alpha.cnt)) {
    MDB_mdr_ucntry_alpha_type r;
    Status(MDB_mdr_get_cntry_alpha(wa, &r, n));
  }
  for (uint32_t n : Probes(wa->state_alpha.cnt)) {
    MDB_mdr_ustate_alpha_type r;
    Status(MDB_mdr_get_state_alpha(wa, &r, n));
  }
  for (uint32_t n : Probes(wa->cntry_spl.cnt)) {
    MDB_mdr_ucntry_alpha_spl_type r;
    Status(MDB_mdr_get_cntry_alpha_spl(wa, &r, n));
    Status(mdb_mdr_get_base_cntry(wa, &r, n));
    uint8_t flag = 0;
    Status(MDB_mdr_cntry_has_city(wa, n, &flag));
    Status(MDB_mdr_cntry_has_pcode(wa, n, &flag));
    uint32_t first = 0, last = 0;
    Status(mdb_mdr_get_cntry_state_range(wa, n, &first, &last));
    MDB_mdr_ucntry_alpha_type* list = nullptr;
    uint32_t count = 0;
    unsigned const s = mdb_mdr_get_cntry_alpha_range(wa, n, &list, &count);
    Status(s);
    tlx::fuzz::Check(s == MDB_OK || list == nullptr, "no array on a failure");
    // A plain spelling's records come in file order, which only a sound file keeps by map.
    if (count != 0) Status(mdb_mdr_get_tmap_cntry_ids_for_maps(wa, list[0].map, list, count, &first, &last));
    std::free(list);
  }
  for (uint32_t n : Probes(wa->state_spl.cnt)) {
    MDB_mdr_ustate_alpha_spl_type r;
    Status(MDB_mdr_get_state_alpha_spl(wa, &r, n));
    Status(mdb_mdr_get_base_state(wa, &r, n));
    uint8_t flag = 0;
    Status(MDB_mdr_state_has_city(wa, n, &flag));
    uint32_t first = 0, count = 0;
    Status(mdb_mdr_get_state_spell_range(wa, n, &first, &count));
  }
  uint32_t id = 0;
  for (uint32_t n : Probes(wa->cntry_city.cnt)) Status(MDB_mdr_get_cntry_city_id(wa, n, &id));
  for (uint32_t n : Probes(wa->cntry_state.cnt)) Status(MDB_mdr_get_cntry_state_id(wa, n, &id));
  for (uint32_t n : Probes(wa->state_city.cnt)) Status(MDB_mdr_get_state_city_id(wa, n, &id));
  for (uint32_t n : Probes(wa->cntry_pcode_fndr.cnt)) Status(MDB_mdr_get_cntry_pcode_fndr_id(wa, n, &id));
  for (uint32_t n : Probes(wa->state_pcode_fndr.cnt)) Status(MDB_mdr_get_state_pcode_fndr_id(wa, n, &id));
  for (uint32_t n : Probes(wa->cntry_zone.cnt)) {
    uint32_t pair[2];
    Status(MDB_mdr_get_cntry_zone(wa, n, pair));
  }
  NamesInOrder(wa);
  NamedInOrder(wa);
  for (uint32_t n : Probes(wa->city.cnt)) {
    MDB_mdr_ucity_type r;
    Status(MDB_mdr_get_city(wa, &r, n));
    SameCity(wa, r, n);
    Label(wa, &r, 1);
    uint32_t city = 0, state = 0, country = 0;
    Status(MDB_mdr_get_city_st_cntry(wa, r.map, n, &city, &state, &country, true));
    uint32_t number = 0, first = 0, count = 0;
    uint8_t flag = 0;
    Status(mdb_mdr_get_tmap_id_for_map(wa, r.map, n, 3, &number, 1, &flag, &first, &count));
  }
  for (uint32_t n : Probes(wa->street.cnt)) {
    MDB_mdr_ustreet_type r;
    Status(MDB_mdr_get_street(wa, &r, n));
    SameStreet(wa, r, n);
    Label(wa, &r, 2);
    Label(wa, &r, 8);
  }
  for (uint32_t n : Probes(wa->city_lloc.cnt)) {
    MDB_mdr_ustreet_type r;
    Status(MDB_mdr_get_city_lloc(wa, &r, n));
    Status(MDB_mdr_get_state_lloc(wa, &r, n));
    Status(MDB_mdr_get_cntry_lloc(wa, &r, n));
    uint32_t v = 0;
    Status(MDB_mdr_get_bit_pckd_city_lloc_sc_ndx(wa, &v, n, 1 + n % 32, n));
  }
  for (uint32_t n : Probes(wa->feat.cnt)) {
    MDB_mdr_ufeat_type r;
    Status(MDB_mdr_get_feat(wa, &r, n));
    Label(wa, &n, 0);
    Status(MDB_mdr_get_feat_ex(wa, &r, n, false));
    uint8_t type = 0, subtype = 0;
    uint32_t group = 0;
    Status(MDB_mdr_get_grp_stype_for_feat_id(wa, n, &type, &subtype, &group));
    MDB_mdr_feat_grp_type g;
    Status(MDB_mdr_get_feat_grp_rec(wa, &g, n));
  }
  for (uint32_t n : Probes(wa->feat_hdr.cnt)) {
    MDB_mdr_feat_hdr_type r;
    Status(MDB_mdr_get_feat_hdr_rec(wa, &r, n));
  }
  for (uint32_t n : Probes(wa->pcode.cnt)) {
    MDB_mdr_upcode_type r;
    Status(MDB_mdr_get_pcode(wa, &r, n));
    uint32_t first = 0, count = 0;
    if (mdb_mdr_find_exact_pcode_matches(wa, n, &first, &count) == MDB_OK)
      tlx::fuzz::Check(first >= 1 && count <= wa->pcode.cnt && first - 1 + count <= wa->pcode.cnt,
                       "postal-code run inside the table");
  }
  for (uint32_t n : Probes(wa->adr_fmt.cnt)) {
    uint64_t value = 1;
    unsigned const s = MDB_mdr_get_addr_frmt_info(wa, n, &value);
    Status(s);
    if (s == MDB_NONE) tlx::fuzz::Check(value == 0, "no address format leaves the value cleared");
  }
  for (uint32_t n : Probes(wa->pcode_fndr.cnt)) {
    MDB_mdr_upcode_fndr_type r;
    Status(MDB_mdr_get_pcode_fndr(wa, &r, n));
  }
  for (uint32_t n : Probes(wa->map.cnt)) {
    unsigned const s = MDB_mdr_map_rnum_to_id(wa, n, &id);
    Status(s);
    uint32_t back = 0;
    if (s == MDB_OK) Status(MDB_mdr_map_id_to_rnum(wa, id, &back));
  }
}

}  // namespace mdr_index_fuzz

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  mdr_fuzz_index::OpenedIndex_t opened(data, size);
  MDB_mdr_work_area_type& wa = opened.wa;
  unsigned const s = opened.status;
  mdr_index_fuzz::Status(s);
  if (s == MDB_OK) {
    tlx::fuzz::Check(wa.map_rnum_sz >= 1 && wa.map_rnum_sz <= 4, "map number width");
    tlx::fuzz::Check(wa.lbl_sz == 3 || wa.lbl_sz == 4, "label width");
    tlx::fuzz::Check(wa.bloom_delims == nullptr || wa.bloom_delims_sz <= 255, "delimiter bound");
    mdr_index_fuzz::Status(opened.InitHuffman());
    try {
      mdr_index_fuzz::ReadAll(&wa);
    } catch (mpl::MapException_t const&) {
      tlx::fuzz::Check(wa.cur_map == nullptr, "no map loaded");
    }
  } else {
    tlx::fuzz::Check(wa.file == nullptr && wa.bloom_delims == nullptr, "closed after a failure");
  }
  MDB_mdr_close(&wa);
  tlx::fuzz::Check(wa.file == nullptr && wa.bloom_img[0] == nullptr && wa.bloom_img[2] == nullptr, "closed");
  return 0;
}
