/*
 * Reads, bounds and groups the sorted street lists that the index keeps for the whole product and
 * for its cities, states and countries. A list's range is worked out from the city or spelling
 * record that owns it and ends just before the next owner's list; its entries are then read one by
 * one, and a compact entry is followed to the record it names, from city list to region list to
 * street. Runs of equal names or equal cities are found by walking between run-start marks, or,
 * for cities without marks, by a binary search near the city. Ranges are 0-based and inclusive
 * while record numbers are 1-based, so the two must not be mixed. The tables and their flags live
 * in the caller's work area, and a nonzero return ends an operation.
 */
#include "MDB_MdrStreets.h"

#include <algorithm>
#include <memory>

#include "MDB_Collation.h"
#include "MDB_MdrFile.h"
#include "MDB_MdrLabels.h"
#include "MDB_MdrRecords.h"
#include "MDB_Search.h"

namespace mdb_mdr_streets {

// City records carry the same bit in their map label, so street runs and city runs share this
// constant.
constexpr uint32_t kRunStart = 0x800000;  // bit 23 of a 3-byte label field

// With either bit the city list's record holds a number instead of a street: an entry of the
// region list with 0x20000, which is tested first when reading, or a street record with 0x800.
bool CityLocalityCompact(uint32_t l) { return (l & 0x800) || (l & 0x20000); }

// Replaces a compact state or country entry by the street it names.
unsigned Dereference(MDB_mdr_work_area_type* wa, MDB_mdr_ustreet_type* out, uint8_t kind) {
  if (mdb_mdr_lloc_flags(wa, kind) & 0x1000) {
    // The number is copied out first because the read writes its result into the same record that
    // holds it.
    uint32_t const street = out->street;
    return MDB_mdr_get_street(wa, out, street);
  }
  return MDB_OK;
}

// Entry r of the state locality table, or of the country locality table when the index has
// no state localities, as a street.
unsigned ReadRegionEntry(MDB_mdr_work_area_type* wa, MDB_mdr_ustreet_type* out, uint32_t r) {
  uint8_t kind = MDB_MDR_LIST_STATE;
  if (wa->state_lloc.cnt == 0) {
    if (wa->cntry_lloc.cnt == 0) return MDB_FAIL;
    kind = MDB_MDR_LIST_COUNTRY;
  }
  // r was passed by value, so a caller may hand in out->street although this read overwrites out.
  if (unsigned const s = mdb_mdr_get_raw_lloc(wa, out, r, kind)) return s;
  return Dereference(wa, out, kind);
}

// The end (1-based, inclusive) of a spelling's list: just before the first record of the
// next base spelling that has one, else the table's count.
unsigned SpellingEnd(MDB_mdr_work_area_type* wa, uint32_t n, bool country, uint32_t count, uint32_t* end) {
  mdb_mdr_tbl_type const& t = country ? wa->cntry_spl : wa->state_spl;
  *end = count;
  // Spellings without a list, and those that are not a base, do not end it. If this list starts at
  // record 101 and the next base spelling with a list starts at 141, the end is 140.
  for (uint32_t i = n + 1; i <= t.cnt; ++i) {
    MDB_mdr_uspelling_type s;
    unsigned const st = country ? MDB_mdr_get_cntry_alpha_spl(wa, &s, i) : MDB_mdr_get_state_alpha_spl(wa, &s, i);
    if (st != MDB_OK) return st;
    if (s.lloc != 0 && s.is_base) {
      *end = s.lloc - 1;
      return MDB_OK;
    }
  }
  return MDB_OK;
}

// Turns a 1-based first and last record into the 0-based inclusive range the callers return, so
// 101 to 140 becomes 100 to 139. A start of 0, a start past the table, or an end before the start
// (the next list begins at the same record) gives MDB_NONE and leaves the outputs untouched.
unsigned Finish(uint32_t s, uint32_t end, uint32_t count, uint32_t* first, uint32_t* last) {
  if (s == 0 || end < s || s > count) return MDB_NONE;
  *first = s - 1;
  *last = end - 1;
  return MDB_OK;
}

// The search state of the exact city search.
struct ExactCity_t {
  MDB_mdr_work_area_type* wa;
  uint32_t n;
  // Chooses how cities are compared: by their three labels when the index has label data, else by
  // name.
  bool labels;
  uint32_t city, state, country;  // labels of the key city
  char name[3][152];              // names of the key city without labels
  // The callback can only answer with a comparison result, so the read status that stopped it is
  // kept here for the caller of the search.
  unsigned status;
};

// Produces what identifies a city in the comparison: three labels, or names. With labels the names
// array is left untouched, so it must not be read then; without labels the three numbers stay 0.
unsigned CityKeys(MDB_mdr_work_area_type* wa, uint32_t n, MDB_mdr_ucity_type const& c, bool labels, uint32_t* city,
                  uint32_t* state, uint32_t* country, char (*names)[152]) {
  *city = *state = *country = 0;
  if (labels) {
    // A failed lookup is not an error here: the city falls back to its own label with no state and
    // country, and the search goes on.
    if (MDB_mdr_get_city_st_cntry(wa, c.map, n, city, state, country, true) != MDB_OK) {
      *city = c.lbl, *state = 0, *country = 0;
    }
    return MDB_OK;
  }
  for (int i = 0; i < 3; ++i) names[i][0] = 0;
  // The whole label goes into the first name; the other two stay empty.
  return MDB_mdr_get_lbl(wa, &c, 1, names[0], 152, MDB_MDR_LBL_NO_CONVERSION);
}

}  // namespace mdb_mdr_streets

// An unknown kind counts as an empty list, so loops bounded by the count do nothing.
uint32_t mdb_mdr_lloc_count(MDB_mdr_work_area_type const* wa, uint8_t kind) {
  switch (kind) {
    case MDB_MDR_LIST_STREETS: return wa->street.cnt;
    case MDB_MDR_LIST_CITY: return wa->city_lloc.cnt;
    case MDB_MDR_LIST_STATE: return wa->state_lloc.cnt;
    case MDB_MDR_LIST_COUNTRY: return wa->cntry_lloc.cnt;
    default: return 0;
  }
}

uint32_t mdb_mdr_lloc_flags(MDB_mdr_work_area_type const* wa, uint8_t kind) {
  switch (kind) {
    case MDB_MDR_LIST_STREETS: return wa->street.flags;
    case MDB_MDR_LIST_CITY: return wa->city_lloc.flags;
    case MDB_MDR_LIST_STATE: return wa->state_lloc.flags;
    case MDB_MDR_LIST_COUNTRY: return wa->cntry_lloc.flags;
    default: return 0;
  }
}

// Leaves a compact entry as stored, which the run search needs: once an entry is replaced by its
// street, the list's own run mark is lost.
unsigned mdb_mdr_get_raw_lloc(MDB_mdr_work_area_type* wa, MDB_mdr_ustreet_type* out, uint32_t n, uint8_t kind) {
  switch (kind) {
    case MDB_MDR_LIST_STREETS: return MDB_mdr_get_street(wa, out, n);
    case MDB_MDR_LIST_CITY: return MDB_mdr_get_city_lloc(wa, out, n);
    case MDB_MDR_LIST_STATE: return MDB_mdr_get_state_lloc(wa, out, n);
    case MDB_MDR_LIST_COUNTRY: return MDB_mdr_get_cntry_lloc(wa, out, n);
    default: return MDB_FAIL;
  }
}

// A full entry carries the mark in its map label; a compact one as its first flag bit.
bool mdb_mdr_lloc_run_start(MDB_mdr_work_area_type const* wa, MDB_mdr_ustreet_type const& raw, uint8_t kind) {
  using namespace mdb_mdr_streets;
  uint32_t const f = mdb_mdr_lloc_flags(wa, kind);
  // The street table is never compact, whatever its 0x1000 bit says; city lists have their own two
  // flag bits, and state and country lists use 0x1000.
  bool const compact = kind == MDB_MDR_LIST_CITY ? CityLocalityCompact(f) : kind != MDB_MDR_LIST_STREETS && (f & 0x1000);
  if (compact) return (raw.flags & 1) != 0;
  return (raw.map_lbl & kRunStart) != 0;
}

// Follows up to two references. A city entry may name region entry 250, and that entry may in turn
// name street 9000, whose record is then returned. In block form n counts within the city's block
// and not within the city table.
unsigned MDB_mdr_get_lloc_rec(MDB_mdr_work_area_type* wa, MDB_mdr_ustreet_type* out, uint32_t n, uint8_t kind,
                              uint8_t block_flag, MDB_mdr_city_lloc_blk_info_type const* block) {
  using namespace mdb_mdr_streets;
  if (wa == nullptr || out == nullptr || kind > 3) return MDB_FAIL;
  switch (kind) {
    case MDB_MDR_LIST_STREETS: return MDB_mdr_get_street(wa, out, n);
    case MDB_MDR_LIST_CITY: {
      uint32_t const l = wa->city_lloc.flags;
      // The block flag matters for city lists only, and without a block the entry is read from the
      // table in the ordinary way.
      if (block_flag && block != nullptr) {
        // Positions are numbered from 1 here and from 0 in the packed data, so n = 0 must be
        // refused before n - 1 is formed.
        if (!(l & 0x20000) || n == 0 || n > block->count) return MDB_FAIL;
        uint32_t value = 0;
        if (unsigned const s = MDB_mdr_get_bit_pckd_city_lloc_sc_ndx(wa, &value, block->start, block->bits, n - 1))
          return s;
        // A stored position is an offset from the first record of the region's list: with base
        // 500, value 0 is record 500 and value 3 is record 503.
        return ReadRegionEntry(wa, out, value + block->base);
      }
      if (unsigned const s = MDB_mdr_get_city_lloc(wa, out, n)) return s;
      if (!(l & 0x20000)) {
        if (l & 0x800) {
          uint32_t const street = out->street;
          return MDB_mdr_get_street(wa, out, street);
        }
        return MDB_OK;
      }
      return ReadRegionEntry(wa, out, out->street);
    }
    default:
      if (unsigned const s = mdb_mdr_get_raw_lloc(wa, out, n, kind)) return s;
      return Dereference(wa, out, kind);
  }
}

unsigned set_city_lloc_range(MDB_mdr_work_area_type* wa, uint32_t city, uint32_t* first, uint32_t* last) {
  using namespace mdb_mdr_streets;
  MDB_mdr_ucity_type c;
  if (unsigned const s = MDB_mdr_get_city(wa, &c, city)) return s;
  if (c.lloc == 0 || wa->city_lloc.cnt == 0) return MDB_NONE;
  // Cities of the same name, state and country stand next to each other, so the search for the
  // next list starts behind the whole run. For a run of 4 that begins at city 10, the scan starts
  // at city 14.
  uint32_t run = city, runCount = 1;
  if (unsigned const s = MDB_mdr_find_exact_city_matches(wa, city, &run, &runCount)) return s;
  uint32_t end = wa->city_lloc.cnt;
  for (uint32_t i = run + runCount; i <= wa->city.cnt; ++i) {
    MDB_mdr_ucity_type next;
    if (unsigned const s = MDB_mdr_get_city(wa, &next, i)) return s;
    // Only a base city with a list of its own bounds this one. If there is none, the list reaches
    // to the end of the table.
    if (next.lloc != 0 && next.is_base) {
      end = next.lloc - 1;
      break;
    }
  }
  return Finish(c.lloc, end, wa->city_lloc.cnt, first, last);
}

unsigned set_state_lloc_range(MDB_mdr_work_area_type* wa, uint32_t spelling, uint32_t* first, uint32_t* last) {
  using namespace mdb_mdr_streets;
  MDB_mdr_uspelling_type s;
  if (unsigned const st = MDB_mdr_get_state_alpha_spl(wa, &s, spelling)) return st;
  // The spelling must have a list and the table must have entries; either lacking is reported as
  // no list, not as a failure.
  if (s.lloc == 0 || wa->state_lloc.cnt == 0) return MDB_NONE;
  uint32_t end = 0;
  if (unsigned const st = SpellingEnd(wa, spelling, false, wa->state_lloc.cnt, &end)) return st;
  return Finish(s.lloc, end, wa->state_lloc.cnt, first, last);
}

unsigned set_cntry_lloc_range(MDB_mdr_work_area_type* wa, uint32_t spelling, uint32_t* first, uint32_t* last) {
  using namespace mdb_mdr_streets;
  MDB_mdr_uspelling_type s;
  if (unsigned const st = MDB_mdr_get_cntry_alpha_spl(wa, &s, spelling)) return st;
  if (wa->cntry_lloc.cnt == 0) return MDB_NONE;
  // A country can point to its list by either of two record numbers. The first wins; the second is
  // used only when the first is 0.
  if (s.lloc != 0) {
    uint32_t end = 0;
    if (unsigned const st = SpellingEnd(wa, spelling, true, wa->cntry_lloc.cnt, &end)) return st;
    return Finish(s.lloc, end, wa->cntry_lloc.cnt, first, last);
  }
  if (s.lloc2 == 0) return MDB_NONE;
  // A list by the second record ends before the next such list, else at the stored count.
  uint32_t end = wa->lloc2_end;
  for (uint32_t i = spelling + 1; i <= wa->cntry_spl.cnt; ++i) {
    MDB_mdr_uspelling_type next;
    if (unsigned const st = MDB_mdr_get_cntry_alpha_spl(wa, &next, i)) return st;
    // Only spellings that also depend on their second record number can bound such a list; those
    // with a first record number are passed over.
    if (next.is_base && next.lloc == 0 && next.lloc2 != 0) {
      end = next.lloc2 - 1;
      break;
    }
  }
  return Finish(s.lloc2, end, wa->cntry_lloc.cnt, first, last);
}

unsigned MDB_mdr_get_csc_lloc_range(MDB_mdr_work_area_type* wa, uint32_t restriction, uint8_t kind, uint32_t* first,
                                    uint32_t* last) {
  if (wa == nullptr || first == nullptr || last == nullptr) return MDB_FAIL;
  switch (kind) {
    case MDB_MDR_LIST_STREETS:
      // An empty table must leave before the last position is computed, because 0 - 1 would wrap
      // to the largest unsigned value.
      if (wa->street.cnt == 0) return MDB_NONE;
      *first = 0;
      *last = wa->street.cnt - 1;
      return MDB_OK;
    case MDB_MDR_LIST_CITY: return set_city_lloc_range(wa, restriction, first, last);
    case MDB_MDR_LIST_STATE: return set_state_lloc_range(wa, restriction, first, last);
    case MDB_MDR_LIST_COUNTRY: return set_cntry_lloc_range(wa, restriction, first, last);
    default: return MDB_FAIL;
  }
}

unsigned MDB_mdr_get_city_lloc_blk_info(MDB_mdr_work_area_type* wa, uint32_t city,
                                        MDB_mdr_city_lloc_blk_info_type* block) {
  if (wa == nullptr || block == nullptr) return MDB_FAIL;
  *block = MDB_mdr_city_lloc_blk_info_type{};
  uint32_t const l = wa->city_lloc.flags, t = wa->city.flags;
  // Block form needs all five of these table flags together; without one of them the city has no
  // block to describe and the output stays cleared.
  if (!(l & 0x20000) || !(l & 0x40000) || !(t & 0x10) || !(t & 0x800) || !(t & 0x400)) return MDB_FAIL;
  if (city == 0 || city > wa->city.cnt) return MDB_FAIL;
  MDB_mdr_ucity_type c;
  if (unsigned const s = MDB_mdr_get_city(wa, &c, city)) return s;
  uint32_t at = city;
  // A city that is not a base shares the block of its base, so the record is read again from there
  // and the scan for the end starts behind the base.
  if (!c.is_base && c.base != 0) {
    at = c.base;
    if (unsigned const s = MDB_mdr_get_city(wa, &c, at)) return s;
  }
  block->start = c.lloc_pos;
  block->region = c.region_spl;
  uint32_t end = wa->city_lloc.sz;
  for (uint32_t i = at + 1; i <= wa->city.cnt; ++i) {
    MDB_mdr_ucity_type next;
    if (unsigned const s = MDB_mdr_get_city(wa, &next, i)) return s;
    // The block ends where the block of the next base city that starts a run begins, or at the end
    // of the table if none follows.
    if ((next.map_lbl & 0x800000) && next.is_base) {
      end = next.lloc_pos;
      break;
    }
  }
  block->size = end > block->start ? end - block->start : 0;
  bool const state = wa->state_spl.cnt != 0;
  if (!state && wa->cntry_spl.cnt == 0) return MDB_FAIL;
  uint32_t g = 0;
  MDB_mdr_uspelling_type r;
  unsigned const rs = state ? MDB_mdr_get_state_alpha_spl(wa, &r, c.region_spl) : MDB_mdr_get_cntry_alpha_spl(wa, &r, c.region_spl);
  if (rs != MDB_OK) return rs;
  // Without a region list g stays 0, and so does the base.
  if (r.lloc != 0 && r.is_base) {
    block->base = r.lloc;
    uint32_t const count = state ? wa->state_lloc.cnt : wa->cntry_lloc.cnt;
    uint32_t end2 = count;
    if (unsigned const s = mdb_mdr_streets::SpellingEnd(wa, c.region_spl, !state, count, &end2)) return s;
    // Both ends belong to the list: records 201 to 300 give 100 entries.
    g = end2 + 1 - r.lloc;
  }
  // The width of a position depends on the length of the region's list, so the same bytes are read
  // wrongly if that length is taken from another region.
  block->bits = static_cast<uint8_t>(mdb_mdr_get_offset_bit_sz(g));
  if (block->bits != 0 && block->size != 0) {
    // Only whole positions count: 10 bytes at 7 bits hold 80 / 7 = 11. The product is formed in 64
    // bits because eight times a large size would overflow 32.
    block->count = static_cast<uint32_t>(uint64_t{block->size} * 8 / block->bits);
    // Below 8 bits the padding of the last byte can look like one or more positions. Three
    // positions of 4 bits fill 12 bits but occupy 2 bytes, which gives a count of 4. Zeros at the
    // end are therefore dropped, but one position is kept, since a lone 0 can be the region's
    // first entry.
    if (block->bits <= 7 && block->count >= 2) {
      while (block->count > 1) {
        uint32_t value = 0;
        if (unsigned const s = MDB_mdr_get_bit_pckd_city_lloc_sc_ndx(wa, &value, block->start, block->bits,
                                                                     block->count - 1))
          return s;
        if (value != 0) break;
        --block->count;
      }
    }
  }
  return MDB_OK;
}

unsigned mdb_mdr_find_exact_strt_mtch_msb(MDB_mdr_work_area_type* wa, uint32_t n, uint8_t kind, uint32_t* first,
                                          uint32_t* count) {
  if (wa == nullptr || first == nullptr || count == nullptr || kind > 3) return MDB_FAIL;
  // Without run-start marks the table cannot answer, and a count of 0 goes with the failure.
  if (!(mdb_mdr_lloc_flags(wa, kind) & 0x2)) {
    *first = n - 1;
    *count = 0;
    return MDB_FAIL;
  }
  uint32_t const total = mdb_mdr_lloc_count(wa, kind);
  MDB_mdr_ustreet_type e;
  unsigned status = mdb_mdr_get_raw_lloc(wa, &e, n, kind);
  uint32_t lo = n;
  if (status == MDB_OK) {
    // Walks back until an entry carries the mark; entry 1 starts a run even without one. With
    // marks on 5 and 9 and n = 7, lo stops at 5 and hi below at 8, so first is 4 and the count 4.
    // The cost grows with the length of the run.
    while (lo > 1 && !mdb_mdr_lloc_run_start(wa, e, kind)) {
      if ((status = mdb_mdr_get_raw_lloc(wa, &e, lo - 1, kind)) != MDB_OK) break;
      --lo;
    }
  }
  uint32_t hi = n;
  // The walk forward begins behind n, so a mark on n itself does not end the run. After a failed
  // read the part found so far is still stored, together with the status.
  while (status == MDB_OK && hi < total) {
    if ((status = mdb_mdr_get_raw_lloc(wa, &e, hi + 1, kind)) != MDB_OK) break;
    if (mdb_mdr_lloc_run_start(wa, e, kind)) break;
    ++hi;
  }
  *first = lo - 1;
  *count = hi - lo + 1;
  return status;
}

unsigned find_exact_strt_mtch_msb(MDB_mdr_work_area_type* wa, uint32_t n, uint32_t* first, uint32_t* count) {
  return mdb_mdr_find_exact_strt_mtch_msb(wa, n, MDB_MDR_LIST_STREETS, first, count);
}
unsigned mdb_mdr_find_exact_city_lloc_mtch_msb(MDB_mdr_work_area_type* wa, uint32_t n, uint32_t* first,
                                               uint32_t* count) {
  return mdb_mdr_find_exact_strt_mtch_msb(wa, n, MDB_MDR_LIST_CITY, first, count);
}
unsigned mdb_mdr_find_exact_state_lloc_mtch_msb(MDB_mdr_work_area_type* wa, uint32_t n, uint32_t* first,
                                                uint32_t* count) {
  return mdb_mdr_find_exact_strt_mtch_msb(wa, n, MDB_MDR_LIST_STATE, first, count);
}
unsigned mdb_mdr_find_exact_cntry_lloc_mtch_msb(MDB_mdr_work_area_type* wa, uint32_t n, uint32_t* first,
                                                uint32_t* count) {
  return mdb_mdr_find_exact_strt_mtch_msb(wa, n, MDB_MDR_LIST_COUNTRY, first, count);
}

// Each table keeps the number as three bits at a different place in its flags, so 0 to 7 can come
// back.
uint32_t mdb_mdr_get_lloc_acc_tbl_num(MDB_mdr_work_area_type const* wa, uint8_t kind) {
  if (wa == nullptr) return 0;
  switch (kind) {
    case MDB_MDR_LIST_STREETS: return (wa->street.flags >> 2) & 7;
    case MDB_MDR_LIST_CITY: return (wa->city_lloc.flags >> 12) & 7;
    case MDB_MDR_LIST_STATE: return (wa->state_lloc.flags >> 13) & 7;
    case MDB_MDR_LIST_COUNTRY: {
      // The country table has two such fields, and bits 13 to 15 win over bits 18 to 20. Flags of
      // 0xC000 give 6; flags of 0x80000 have nothing in the first field and give 2 from the
      // second.
      uint32_t const t = (wa->cntry_lloc.flags >> 13) & 7;
      return t != 0 ? t : (wa->cntry_lloc.flags >> 18) & 7;
    }
    default: return 0;
  }
}

unsigned mdb_mdr_get_lloc_ndx_key(MDB_mdr_work_area_type* wa, uint32_t i, char* key) {
  mdb_mdr_tbl_type const& t = wa->lloc_ndx;
  // Cut to 150 so that the key and its terminator fit the caller's 151 bytes.
  uint32_t const len = std::min<uint32_t>((t.flags >> 8) & 0xFF, 150);
  key[0] = 0;
  if (i >= t.cnt || len > t.rec_sz) return MDB_FAIL;
  // The position is computed in 64 bits, since record number times record size may pass 32 bits.
  if (unsigned const s = mdb_mdr_read(wa, uint64_t{t.ofs} + uint64_t{i} * t.rec_sz, key, len)) return s;
  key[len] = 0;
  return MDB_OK;
}

unsigned mdb_mdr_get_lloc_ndx_lloc_ids(MDB_mdr_work_area_type* wa, uint32_t i, uint32_t* first, uint32_t* next) {
  if (wa == nullptr || first == nullptr || next == nullptr) return MDB_FAIL;
  mdb_mdr_tbl_type const& t = wa->lloc_ndx;
  // The full key length is used here, not the one cut to 150, because the street number starts
  // right behind the stored key.
  uint32_t const keyLen = (t.flags >> 8) & 0xFF;
  if (i >= t.cnt || keyLen >= t.rec_sz || t.rec_sz - keyLen > 4) return MDB_FAIL;
  auto street = [&](uint32_t at, uint32_t* out) -> unsigned {
    uint8_t b[4] = {};
    uint32_t const w = t.rec_sz - keyLen;
    if (unsigned const s = mdb_mdr_read(wa, uint64_t{t.ofs} + uint64_t{at} * t.rec_sz + keyLen, b, w)) return s;
    *out = 0;
    // The number takes the 1 to 4 bytes left in the record, lowest byte first: 0x10, 0x27, 0x00
    // give 10000.
    for (uint32_t k = 0; k < w; ++k) *out |= uint32_t{b[k]} << (8 * k);
    return MDB_OK;
  };
  if (unsigned const s = street(i, first)) return s;
  // The last entry has no successor to read, so the street count stands in for the next entry's
  // street.
  if (i + 1 >= t.cnt) {
    *next = wa->street.cnt;
    return MDB_OK;
  }
  return street(i + 1, next);
}

uint8_t mdb_mdr_exact_city_bscf(void* context, int32_t i) {
  using namespace mdb_mdr_streets;
  auto* x = static_cast<ExactCity_t*>(context);
  uint32_t const n = static_cast<uint32_t>(i) + 1;
  MDB_mdr_ucity_type c;
  if ((x->status = MDB_mdr_get_city(x->wa, &c, n)) != MDB_OK) return MDB_BSCF_FAIL;
  uint32_t city = 0, state = 0, country = 0;
  char names[3][152];
  if ((x->status = CityKeys(x->wa, n, c, x->labels, &city, &state, &country, names)) != MDB_OK) return MDB_BSCF_FAIL;
  // Labels tell only whether two cities are equal, not which sorts first. An unequal city before
  // the key city therefore sends the search up and one after it sends it down, which works because
  // equal cities lie together around the key.
  uint8_t const before = n < x->n ? MDB_BSCF_KEY_GREATER : MDB_BSCF_KEY_LESS;
  if (x->labels) {
    if (city != x->city || state != x->state || country != x->country) return before;
    return MDB_BSCF_MATCH;
  }
  // Names do have an order, so the first name that differs decides the direction.
  for (int k = 0; k < 3; ++k) {
    int const r = mdb_chr_strncmp_lvls(&x->wa->srt, x->name[k], names[k], 0xFFFFFFFFu, 255);
    if (r < 0) return MDB_BSCF_KEY_LESS;
    if (r > 0) return MDB_BSCF_KEY_GREATER;
  }
  return MDB_BSCF_MATCH;
}

// The first city is returned 1-based, unlike the street runs, whose first entry is 0-based.
unsigned MDB_mdr_find_exact_city_matches(MDB_mdr_work_area_type* wa, uint32_t n, uint32_t* first, uint32_t* count) {
  using namespace mdb_mdr_streets;
  if (wa == nullptr || first == nullptr || count == nullptr) return MDB_FAIL;
  MDB_mdr_ucity_type c;
  if (unsigned const s = MDB_mdr_get_city(wa, &c, n)) return s;
  if (wa->city.flags & 0x10) {
    unsigned status = MDB_OK;
    uint32_t lo = n;
    MDB_mdr_ucity_type e = c;
    // The marks bound the run without comparing any names, and city 1 starts a run even without
    // one.
    while (lo > 1 && !(e.map_lbl & kRunStart)) {
      if ((status = MDB_mdr_get_city(wa, &e, lo - 1)) != MDB_OK) break;
      --lo;
    }
    uint32_t hi = n;
    while (status == MDB_OK && hi < wa->city.cnt) {
      if ((status = MDB_mdr_get_city(wa, &e, hi + 1)) != MDB_OK || (e.map_lbl & kRunStart)) break;
      ++hi;
    }
    *first = lo;
    *count = hi - lo + 1;
    return status;
  }
  // Owned here: a label read that fails with the map layer's error (a map not installed)
  // leaves through the search.
  std::unique_ptr<ExactCity_t> const owned(new ExactCity_t{});
  ExactCity_t* const x = owned.get();
  x->wa = wa, x->n = n, x->labels = wa->lbl.sz != 0, x->status = MDB_OK;
  unsigned status = CityKeys(wa, n, c, x->labels, &x->city, &x->state, &x->country, x->name);
  if (status == MDB_OK) {
    uint32_t const m = c.map, maps = wa->map.cnt;
    // A run holds one city per map in map order, so at most m - 1 of its cities precede this one
    // and maps - m follow. For n = 100, m = 3 and 10 maps the window is 97 to 107, 0-based. Signed
    // 64-bit values let n - m fall below 0 before it is limited.
    int64_t const lo = std::max<int64_t>(0, int64_t{n} - m);
    int64_t const hi = std::min<int64_t>(int64_t{n} + maps - m, int64_t{wa->city.cnt} - 1);
    int32_t at = 0;
    int32_t const matches = mdb_binary_search(
        [](void* ctx, int32_t i) { return static_cast<mdb_bscf_rslt_type>(mdb_mdr_exact_city_bscf(ctx, i)); }, x,
        static_cast<int32_t>(lo), static_cast<int32_t>(hi), &at);
    // The number of matches cannot tell a failed read from an empty result, so the status left by
    // the callback decides whether the outputs are set. With no match the city counts as a run of
    // one.
    status = x->status;
    if (status == MDB_OK) {
      *first = matches > 0 ? static_cast<uint32_t>(at) + 1 : n;
      *count = matches > 0 ? static_cast<uint32_t>(matches) : 1;
    }
  }
  return status;
}
