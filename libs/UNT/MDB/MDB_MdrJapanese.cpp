/*
 * Unpacks each level's directory into bit widths, then uses those widths to decode address records
 * and search them by name. The init call must come first because record reads depend on the widths
 * and count it stores. The caller then sets the level, the 1-based range and the key. A search
 * reads a record and its map label for each probe and leaves the result in position, which the
 * next and previous steps move from. A record's poi value is what the two POI calls take as their
 * position.
 */
#include "MDB_MdrJapanese.h"

#include <algorithm>
#include <cstring>

#include "MDB_Collation.h"
#include "MDB_HostPort.h"
#include "MDB_MdrFile.h"
#include "MDB_MdrLabels.h"
#include "MDB_Search.h"
#include "MDB_SortFile.h"

namespace mdb_mdr_japanese {

constexpr uint32_t kNameSize = 151;
constexpr uint32_t kNoPosition = 0xBFFFFFFFu;

// Assembles the value byte by byte, least significant first, so the result does not depend on the
// host's byte order or on alignment.
uint32_t U32(uint8_t const* p) {
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

// The largest value of a field, which records use to mean none: 5 bits give 31. A width of 64 is
// handled apart because shifting a 64-bit value by 64 is undefined.
uint64_t Ones(unsigned bits) { return bits >= 64 ? ~uint64_t{0} : (uint64_t{1} << bits) - 1; }

// Reads the fields of a bit record one after another.
struct Reader_t {
  MDB_mdr_work_area_type const* wa;
  uint64_t base;
  uint64_t bit;
  unsigned status = MDB_OK;
  // The first failure sticks: later calls return 0 without reading, so a caller can take all its
  // fields and test status once at the end. A width of 0 means an absent field and consumes
  // nothing.
  uint64_t Take(unsigned bits) {
    if (bits == 0 || status != MDB_OK) return 0;
    uint64_t v = 0;
    status = mdb_mdr_read_bits(wa, base, bit, bits, &v);
    bit += bits;
    return status == MDB_OK ? v : 0;
  }
};

// The label a record names (the sort label, else the name label) read from its map.
unsigned get_japan_addr_lbl(MDB_mdr_japan_addr_sws_type const* s, MDB_mdr_japan_addr_type const& r, char* text) {
  // The text is emptied first, so a record with neither label leaves a valid empty string beside
  // MDB_NONE.
  text[0] = 0;
  uint32_t const lbl = r.sort_lbl != 0xFFFFFFFFu ? r.sort_lbl : r.name_lbl;
  if (lbl == 0xFFFFFFFFu) return MDB_NONE;
  MDB_mdr_tmap_lbl_info_type const ref{r.map, lbl};
  // Conversion is switched off because the comparisons work on bytes in the sort file's code page,
  // not on wide characters.
  return MDB_mdr_get_lbl(s->wa, &ref, 7, text, kNameSize, MDB_MDR_LBL_NO_CONVERSION);
}

// The byte length of the character at p in the sort file's code page.
uint32_t sizeof_first_char(char const* p, uint16_t code_page) {
  auto const b = static_cast<uint8_t>(*p);
  uint32_t n = 1;
  if (code_page == 932) {
    n = ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) ? 2 : 1;
  } else if (code_page == 936 || code_page == 949 || code_page == 950) {
    n = (b > 0x80 && b != 0xFF) ? 2 : 1;
  } else if (code_page == 65001) {
    n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 1;
  }
  // A character cut off by the terminator counts only the bytes before it, so stepping by this
  // length cannot jump over the end of the string.
  for (uint32_t i = 1; i < n; ++i) {
    if (p[i] == 0) return i;
  }
  return n;
}

// A full-width digit U+FF10 to U+FF19 in UTF-8: EF BC 90 to EF BC 99.
bool is_utf8_digit(char const* p) {
  auto const* u = reinterpret_cast<uint8_t const*>(p);
  return u[0] == 0xEF && u[1] == 0xBC && u[2] >= 0x90 && u[2] <= 0x99;
}

// The ASCII digit of a digit character, 0 for anything else; bytes receives its length.
char convert_dbcs_digit(char const* p, uint16_t code_page, uint32_t* bytes) {
  *bytes = sizeof_first_char(p, code_page);
  if (*p >= '0' && *p <= '9') return *p;
  if (code_page == 65001 && *bytes == 3 && is_utf8_digit(p)) {
    // U+FF10 + 0x20 = U+FF30: the low byte is the ASCII digit.
    uint32_t const code = 0xFF00u | (static_cast<uint8_t>(p[2]) - 0x80u);
    return static_cast<char>((code + 0x20) & 0xFF);
  }
  return 0;
}

mdb_bscf_rslt_type Answer(int r) { return r < 0 ? MDB_BSCF_KEY_LESS : (r > 0 ? MDB_BSCF_KEY_GREATER : MDB_BSCF_MATCH); }

// Compares the digit runs at *k and *s (past their leading zeros), moving both past them.
// Sets *prefix when the key ends inside a run that the name's run begins with.
int CompareRuns(char const** k, char const** s, uint16_t cp, bool* prefix) {
  // Leading zeros carry no value: 007 and 7 compare equal. They are dropped before counting, since
  // the lengths decide the order below.
  uint32_t n = 0;
  while (convert_dbcs_digit(*k, cp, &n) == '0') *k += n;
  while (convert_dbcs_digit(*s, cp, &n) == '0') *s += n;
  // The first differing digit, kept but not returned at once: it decides only between runs of
  // equal length. For 12 against 9 it is -1, yet the longer run wins and the result is 1.
  int first = 0;
  uint32_t lk = 0, ls = 0;
  for (;;) {
    uint32_t bk = 0, bs = 0;
    char const dk = convert_dbcs_digit(*k, cp, &bk);
    char const ds = convert_dbcs_digit(*s, cp, &bs);
    // One run has ended. The rest of the other is still consumed, both to complete the lengths and
    // to leave both pointers after their runs. With key 1 and name 12 the key is at its end, no
    // digit differed and 1 <= 2, so prefix is set although the lengths differ.
    if (dk == 0 || ds == 0) {
      while (convert_dbcs_digit(*s, cp, &bs) != 0) *s += bs, ++ls;
      while (convert_dbcs_digit(*k, cp, &bk) != 0) *k += bk, ++lk;
      *prefix = **k == 0 && first == 0 && lk <= ls;
      break;
    }
    if (first == 0 && dk != ds) first = dk < ds ? -1 : 1;
    *k += bk, *s += bs, ++lk, ++ls;
  }
  if (lk != ls) return lk < ls ? -1 : 1;
  return first;
}

mdb_bscf_rslt_type Natural(MDB_mdr_japan_addr_sws_type const* sws, char const* k, char const* s) {
  uint16_t const cp = sws->code_page;
  MDB_srt_wa_tag_type* srt = &sws->wa->srt;
  for (;;) {
    // Tested before the name's end, so a key used up together with the name is a match, and an
    // empty key matches every name.
    if (*k == 0) return MDB_BSCF_MATCH;
    if (*s == 0) return MDB_BSCF_KEY_GREATER;
    uint32_t bk = 0, bs = 0;
    bool const dk = convert_dbcs_digit(k, cp, &bk) != 0;
    bool const ds = convert_dbcs_digit(s, cp, &bs) != 0;
    if (dk && ds) {
      bool prefix = false;
      int const r = CompareRuns(&k, &s, cp, &prefix);
      // Must come before the test of r: key 1 against name 12 gives r = -1 but counts as a match
      // while the user is still typing the number.
      if (prefix) return MDB_BSCF_MATCH;
      if (r != 0) return Answer(r);
      // CompareRuns has already moved both pointers past the runs, so the step at the loop's end
      // must be skipped.
      continue;
    }
    // Where only one side has a digit, the digit orders first.
    if (dk) return MDB_BSCF_KEY_LESS;
    if (ds) return MDB_BSCF_KEY_GREATER;
    // One character each, by their weights at levels 0 and 1.
    char a[8] = {}, b[8] = {};
    // At most 7 of the 8 zeroed bytes are filled, so each character stays terminated for the
    // string comparison.
    std::memcpy(a, k, std::min<uint32_t>(bk, 7));
    std::memcpy(b, s, std::min<uint32_t>(bs, 7));
    int const r = mdb_chr_strncmp_lvls(srt, a, b, 0xFFFFFFFFu, 1);
    if (r != 0) return Answer(r);
    k += bk, s += bs;
  }
}

// Carries a read error out of the binary search: the callback can only answer MDB_BSCF_FAIL, and
// the caller finds the reason in status.
struct Context_t {
  MDB_mdr_japan_addr_sws_type* sws;
  bool natural;
  unsigned status;
};

// The comparison callbacks: collation levels over the whole key, or the natural order; a
// name that cannot be read stops the search.
mdb_bscf_rslt_type Compare(Context_t* c, int32_t i) {
  MDB_mdr_japan_addr_type r;
  // The search counts from 0, records from 1.
  c->status = MDB_mdr_get_japan_addr_rec(c->sws, static_cast<uint32_t>(i) + 1, c->sws->level, &r);
  char name[kNameSize];
  if (c->status == MDB_OK) c->status = get_japan_addr_lbl(c->sws, r, name);
  if (c->status != MDB_OK) return MDB_BSCF_FAIL;
  char const* key = c->sws->key != nullptr ? c->sws->key : "";
  if (c->natural) return Natural(c->sws, key, name);
  MDB_srt_wa_tag_type* srt = &c->sws->wa->srt;
  // The comparison is limited to the key's number of collation elements, so a longer name that
  // begins with the key still compares equal.
  int const r2 = mdb_chr_strncmp_lvls(srt, key, name, MDB_chr_coll_elem_cnt(srt, key), 255);
  return Answer(r2);
}

mdb_bscf_rslt_type japan_addr_compare(void* context, int32_t i) { return Compare(static_cast<Context_t*>(context), i); }
mdb_bscf_rslt_type japan_addr_compare_natural(void* context, int32_t i) {
  return Compare(static_cast<Context_t*>(context), i);
}

// Records without bit 0x20 always pass. Flagged ones need ha_by_type and, unless the list is
// empty, one of their two types in it.
bool valid_ha_type(MDB_mdr_japan_addr_sws_type const* s, MDB_mdr_japan_addr_type const& r) {
  if ((r.type & 0x20) == 0) return true;
  if (!s->ha_by_type) return false;
  if (s->ha_type_count == 0) return true;
  uint8_t const* end = s->ha_types + s->ha_type_count;
  return std::find(s->ha_types, end, r.ha_type1) != end || std::find(s->ha_types, end, r.ha_type2) != end;
}

// Moves the 0-based index to a valid housing area: forward within the range, else backward,
// else to the range's end.
unsigned filter_ha(MDB_mdr_japan_addr_sws_type* s, int64_t* index) {
  // Signed 64-bit bounds let the backward walk go below index 0 and end the loop; an unsigned
  // index would wrap around.
  int64_t const lo = int64_t{s->first} - 1, hi = int64_t{s->last} - 1;
  for (int dir : {1, -1}) {
    for (int64_t i = *index; i >= lo && i <= hi; i += dir) {
      MDB_mdr_japan_addr_type r;
      if (unsigned const st = MDB_mdr_get_japan_addr_rec(s, static_cast<uint32_t>(i) + 1, s->level, &r)) return st;
      if (valid_ha_type(s, r)) {
        *index = i;
        return MDB_OK;
      }
    }
  }
  *index = hi;
  // MDB_OK is returned here too, so success alone does not tell that a record passing the filter
  // was found.
  return MDB_OK;
}

// Position is changed before the record is read and passes over records with bit 0x10. A step that
// ends in MDB_NONE or an error may therefore have moved it. The housing area filter is not applied
// here.
unsigned Step(MDB_mdr_japan_addr_sws_type* s, bool forward) {
  if (s == nullptr || s->wa == nullptr) return MDB_FAIL;
  for (;;) {
    if (forward ? s->position >= s->last : s->position <= s->first) return MDB_NONE;
    s->position += forward ? 1 : -1;
    MDB_mdr_japan_addr_type r;
    if (unsigned const st = MDB_mdr_get_japan_addr_rec(s, s->position, s->level, &r)) return st;
    if ((r.type & 0x10) == 0) return MDB_OK;
  }
}

// The POI list at a record's position: its bit base, count width and id width.
unsigned PoiList(MDB_mdr_japan_addr_sws_type const* s, uint32_t position, uint64_t* base, unsigned* count_bits,
                 unsigned* id_bits) {
  if (s == nullptr || s->wa == nullptr) return MDB_FAIL;
  if (position == 0xFFFFFFFFu) return MDB_FAIL;
  // The flags pack three values: bits 0 to 2 the comparison kind, 3 to 8 the count width, 9 to 14
  // the id width. For example 0x1821 gives kind 1, 4 count bits and 12 id bits.
  uint32_t const j = s->wa->japan.flags;
  *count_bits = (j >> 3) & 0x3F;
  *id_bits = (j >> 9) & 0x3F;
  *base = uint64_t{position};
  return MDB_OK;
}

}  // namespace mdb_mdr_japanese

unsigned MDB_mdr_init_japan_addr_sws(MDB_mdr_work_area_type* wa, MDB_mdr_japan_addr_sws_type* s) {
  using namespace mdb_mdr_japanese;
  if (wa == nullptr || s == nullptr) return MDB_FAIL;
  s->wa = wa;
  s->level_count = wa->japan.cnt;
  s->code_page = wa->srt.code_page;
  s->srt_info = 1;
  if (wa->srt.file != nullptr) {
    mdb_srt_info_type info;
    uint16_t n = 0;
    if (mdb_get_srt_file_info(wa->srt.file, &info, 1, &n) == MDB_OK && n == 1) s->srt_info = info.version;
  }
  if (s->level_count == 0) return MDB_NONE;
  if (s->level_count > kMdbMdrJapanMaxLevels) return MDB_FAIL;
  unsigned status = MDB_OK;
  for (uint32_t i = 0; i < s->level_count; ++i) {
    MDB_mdr_packed_japan_addr_dir_type& d = s->levels[i];
    d = MDB_mdr_packed_japan_addr_dir_type{};
    uint8_t bytes[20] = {};
    // A directory record shorter than 20 bytes leaves the rest of the buffer zero, so the fields
    // it lacks get width 0 and are treated as absent. A longer one is read only as far as it is
    // understood, while rec_sz still sets the stride.
    uint32_t const n = std::min<uint32_t>(wa->japan.rec_sz, 20);
    status = mdb_mdr_read(wa, uint64_t{wa->japan.ofs} + uint64_t{i} * wa->japan.rec_sz, bytes, n);
    // The level was cleared above, so after a failed read its count stays 0 and its records answer
    // MDB_NONE; the later levels are still loaded.
    if (status != MDB_OK) continue;
    d.ofs = U32(bytes), d.size = U32(bytes + 4), d.rec_bits = U32(bytes + 8);
    d.width_a = U32(bytes + 12), d.width_b = U32(bytes + 16);
    uint32_t const a = d.width_a, b = d.width_b;
    // Six bits per width, from the low end: 0x58A gives 10 map bits (0x58A & 0x3F) and 22 label
    // bits (0x58A >> 6).
    d.map_bits = a & 0x3F, d.lbl_bits = (a >> 6) & 0x3F, d.coord_bits = (a >> 12) & 0x3F;
    d.parent_bits = (a >> 18) & 0x3F, d.type_bits = (a >> 24) & 0x3F;
    d.has_name = (a >> 30) & 1, d.has_sort = (a >> 31) & 1;
    d.link_bits = b & 0x3F, d.ha1_bits = (b >> 11) & 0x3F, d.ha2_bits = (b >> 17) & 0x3F;
    d.poi_bits = (b >> 23) & 0x3F;
    // Whole records only: 100 bytes of 37-bit records are 800 / 37 = 21. The product is formed in
    // 64 bits because size times 8 can exceed 32.
    d.count = d.rec_bits != 0 ? static_cast<uint32_t>(uint64_t{d.size} * 8 / d.rec_bits) : 0;
  }
  return status;
}

unsigned MDB_mdr_get_japan_addr_rec(MDB_mdr_japan_addr_sws_type* s, uint32_t n, uint32_t level,
                                    MDB_mdr_japan_addr_type* out) {
  using namespace mdb_mdr_japanese;
  if (s == nullptr || s->wa == nullptr || out == nullptr) return MDB_FAIL;
  *out = MDB_mdr_japan_addr_type{};
  if (level >= s->level_count || level >= kMdbMdrJapanMaxLevels) return MDB_NONE;
  MDB_mdr_packed_japan_addr_dir_type const& d = s->levels[level];
  if (n == 0 || n > d.count || uint64_t{n} * d.rec_bits > uint64_t{d.size} * 8) return MDB_NONE;
  // Records are packed without byte alignment: with 37 bits each, record 3 starts at bit 74 of the
  // level.
  Reader_t x{s->wa, d.ofs, uint64_t{n - 1} * d.rec_bits};
  // A label that is not present takes no bits from the record, whereas one that is present but all
  // ones is consumed and means none.
  auto label = [&](bool present) -> uint32_t {
    if (!present) return 0xFFFFFFFFu;
    uint64_t const v = x.Take(d.lbl_bits);
    return v == Ones(d.lbl_bits) ? 0xFFFFFFFFu : static_cast<uint32_t>(v);
  };
  // The calls from here on follow the record's layout. Each one advances the bit position, so
  // changing their order or leaving one out shifts all the fields after it.
  out->map = static_cast<uint32_t>(x.Take(d.map_bits));
  out->sort_lbl = label(d.has_sort != 0);
  out->name_lbl = label(d.has_name != 0);
  out->parent = static_cast<uint32_t>(x.Take(d.parent_bits));
  out->link = static_cast<uint32_t>(x.Take(d.link_bits));
  out->type = static_cast<uint32_t>(x.Take(d.type_bits));
  uint64_t const cx = x.Take(d.coord_bits), cy = x.Take(d.coord_bits);
  out->ha_type1 = static_cast<uint8_t>(x.Take(d.ha1_bits));
  out->ha_type2 = static_cast<uint8_t>(x.Take(d.ha2_bits));
  if (d.poi_bits != 0) {
    uint64_t const p = x.Take(d.poi_bits);
    // The stored value is relative to the POI table; adding the table's offset makes it the file
    // position the POI calls expect.
    if (p != Ones(d.poi_bits)) out->poi = static_cast<uint32_t>(p + s->wa->japan_poi.ofs);
  }
  // The one test for all the fields above; the record is reset so that no partly decoded values
  // reach the caller.
  if (x.status != MDB_OK) {
    unsigned const st = x.status;
    *out = MDB_mdr_japan_addr_type{};
    return st;
  }
  // Without coordinate bits x and y keep their no-position value and no tile is loaded. From here
  // on an error leaves the other fields filled.
  if (d.coord_bits == 0) return MDB_OK;
  // The coordinates are in the tile's resolution: the tile is loaded for it and released.
  if (unsigned const st = MDB_mdr_load_usr_data(s->wa, out->map, 0)) return st;
  // The tile may be looked at only between load and release, so the resolution is taken from it
  // before it is given back.
  auto const* tile = static_cast<MDB_work_area_tag_type const*>(s->wa->cur_map);
  unsigned bits = 0;
  if (tile != nullptr) {
    for (uint8_t b : tile->lvl_bits) bits = std::max<unsigned>(bits, b);
  }
  MDB_mdr_rel_usr_data(s->wa, out->map);
  if (tile == nullptr || bits == 0 || bits > 32) return MDB_FAIL;
  // Moves the value to the top of 32 bits: at 24 bits, 0x123456 is shifted by 8 and becomes
  // 0x12345600.
  out->x = static_cast<uint32_t>(cx << (32 - bits));
  out->y = static_cast<uint32_t>(cy << (32 - bits));
  return MDB_OK;
}

unsigned MDB_mdr_find_nrst_japan_addr(MDB_mdr_japan_addr_sws_type* s) {
  using namespace mdb_mdr_japanese;
  if (s == nullptr || s->wa == nullptr) return MDB_FAIL;
  uint32_t const kind = s->wa->japan.flags & 7;
  if (kind > 1 || (kind == 1 && s->wa->srt.file == nullptr)) return MDB_FAIL;
  if (s->first == 0 || s->last < s->first) return MDB_NONE;
  Context_t c{s, kind == 1, MDB_OK};
  int32_t index = 0;
  int32_t const matches =
      mdb_binary_search(kind == 1 ? &japan_addr_compare_natural : &japan_addr_compare, &c,
                        static_cast<int32_t>(s->first) - 1, static_cast<int32_t>(s->last) - 1, &index);
  // Tested before the index is used, since a search stopped by a failed read has no meaningful
  // result.
  if (c.status != MDB_OK) return c.status;
  s->match_count = static_cast<uint32_t>(matches);
  // Kept within the range, so an index past the last record still names one that can be read.
  // Finding no match is not an error: match_count tells it, and position is set all the same.
  int64_t i = std::min<int64_t>(index, int64_t{s->last} - 1);
  MDB_mdr_japan_addr_type r;
  if (unsigned const st = MDB_mdr_get_japan_addr_rec(s, static_cast<uint32_t>(i) + 1, s->level, &r)) return st;
  // The filter runs only when the search landed on a flagged housing area; other records are taken
  // as they are.
  if ((r.type & 0x20) && !s->no_ha_filter) {
    if (unsigned const st = filter_ha(s, &i)) return st;
  }
  s->position = static_cast<uint32_t>(std::min<int64_t>(i, int64_t{s->last} - 1)) + 1;
  return MDB_OK;
}

unsigned MDB_mdr_find_nxt_japan_addr(MDB_mdr_japan_addr_sws_type* s) { return mdb_mdr_japanese::Step(s, true); }
unsigned MDB_mdr_find_prev_japan_addr(MDB_mdr_japan_addr_sws_type* s) { return mdb_mdr_japanese::Step(s, false); }

unsigned MDB_mdr_get_japan_addr_to_poi_count(MDB_mdr_japan_addr_sws_type* s, uint32_t position, uint32_t* count) {
  using namespace mdb_mdr_japanese;
  if (count == nullptr) return MDB_FAIL;
  *count = 0;
  uint64_t base = 0;
  unsigned cb = 0, ib = 0;
  if (unsigned const st = PoiList(s, position, &base, &cb, &ib)) return st;
  if (cb == 0) return MDB_NONE;
  uint64_t v = 0;
  // The stored number is one less than the count, so a list has at least one entry: a field of 2
  // means 3 points.
  if (unsigned const st = mdb_mdr_read_bits(s->wa, base, 0, cb, &v)) return st;
  *count = static_cast<uint32_t>(v) + 1;
  return MDB_OK;
}

unsigned MDB_mdr_get_japan_addr_to_poi_id(MDB_mdr_japan_addr_sws_type* s, uint32_t position, uint32_t index,
                                          uint32_t* id) {
  using namespace mdb_mdr_japanese;
  if (id == nullptr) return MDB_FAIL;
  *id = 0xFFFFFFFFu;
  uint64_t base = 0;
  unsigned cb = 0, ib = 0;
  if (unsigned const st = PoiList(s, position, &base, &cb, &ib)) return st;
  if (cb == 0 || ib == 0) return MDB_NONE;
  uint32_t count = 0;
  if (unsigned const st = MDB_mdr_get_japan_addr_to_poi_count(s, position, &count)) return st;
  if (index == 0 || index > count) return MDB_NONE;
  uint64_t g = 0;
  // The ids follow the count field without gaps: with 4 count bits and 12-bit ids, the third
  // starts at bit 2 * 12 + 4 = 28. The value is then spread out: its low 12 bits stay, the bits
  // from 12 up move to 16 up, and bit 31 becomes bit 15. So 0x5123 yields 0x50123.
  if (unsigned const st = mdb_mdr_read_bits(s->wa, base, uint64_t{index - 1} * ib + cb, ib, &g)) return st;
  *id = static_cast<uint32_t>((g & 0xFFF) + ((g >> 12) << 16) + ((g >> 16) & 0x8000));
  return MDB_OK;
}

uint32_t MDB_prefecture_addr_get_next_level(uint32_t code) {
  // Bits 6 to 8 take precedence when set and are offset by 6: 0x83 gives 2 + 6 = 8, while 0x03
  // gives 3.
  return (code & 0x1C0) ? ((code >> 6) & 7) + 6 : code & 7;
}

uint8_t mdb_mdr_japan_natural_cmp(MDB_mdr_japan_addr_sws_type const* sws, char const* key, char const* name) {
  // Unlike the search, which takes a null key as empty, this call fails on one.
  if (sws == nullptr || sws->wa == nullptr || key == nullptr || name == nullptr) return MDB_BSCF_FAIL;
  return mdb_mdr_japanese::Natural(sws, key, name);
}
