/*
 * Places a typed text among the cities in name order and steps from there to the nearest neighbour
 * that passes the filters. Placement narrows a window by binary search, searches it for the text,
 * shifts the position by the mode and tests the city found; a rejected city is handed to the
 * stepping code that next and previous also use. The caller's search state is shared by all of
 * this, and the search comparator overwrites it at every probe, so a chosen position is loaded
 * again afterwards. Stepping continues from the number, match count and restriction fields that
 * placement left, so placement comes first.
 */
#include "MDB_MdrCitySpellFind.h"

#include <algorithm>
#include <cstring>

#include "MDB_Collation.h"
#include "MDB_HostPort.h"
#include "MDB_MdrAccel.h"
#include "MDB_MdrLabels.h"
#include "MDB_MdrStreets.h"
#include "MDB_Search.h"

namespace mdb_mdr_city_spell_find {

constexpr uint32_t kKeySize = 151;
constexpr uint32_t kNameOptions = MDB_MDR_LBL_NO_CONVERSION;

// Tells which table a search position indexes; for the two lists an entry must first be translated
// to a city number by CityOfEntry.
enum List_t : uint8_t { kCityTable = 1, kCountryCities = 11, kStateCities = 13 };

// Without a callback the search runs on; a callback that returns 0 stops it.
bool Proceed(MDB_mdr_work_area_type* wa) {
  return wa->srch_prg_cb == nullptr || wa->srch_prg_cb(0, 0, wa->srch_prg_ctx) != 0;
}

// The count n is in collation elements, not bytes, so it pairs with name_len and not with strlen.
int Compare(MDB_mdr_work_area_type* wa, char const* a, char const* b, uint32_t n) {
  return mdb_chr_strncmp_lvls(&wa->srt, a, b, n, 0);
}

// The comparator context of the name searches.
struct Context_t {
  MDB_mdr_work_area_type* wa;
  char const* key;
  // Receives the city of every probe, including its name, so the key must not point into this
  // state's name buffer.
  MDB_mdr_city_sws_type* sws;
  // The binary search only learns that a probe failed; the reader's status behind the failure is
  // kept here.
  unsigned status;
  uint32_t len;
  uint8_t list;
};

// The city of a 1-based city-table record, or of a state or country city table record.
unsigned CityOfEntry(MDB_mdr_work_area_type* wa, uint8_t list, uint32_t entry, uint32_t* city) {
  if (list == kStateCities) return MDB_mdr_get_state_city_id(wa, entry, city);
  if (list == kCountryCities) return MDB_mdr_get_cntry_city_id(wa, entry, city);
  *city = entry;
  return MDB_OK;
}

// Makes city n current: its record, base city and name.
unsigned Load(MDB_mdr_work_area_type* wa, MDB_mdr_city_sws_type* s, uint32_t n, char* name, uint32_t size) {
  s->current = n;
  if (unsigned const st = MDB_mdr_get_city(wa, &s->city, n)) return st;
  // A base city is its own base, which lets callers use base_city without testing is_base.
  s->base_city = s->city.is_base ? n : s->city.base;
  return MDB_mdr_get_lbl(wa, &s->city, 1, name, size, kNameOptions);
}

// Loads the probed city into the search state and compares the key with its name. After a search
// the state therefore holds the last probe, which need not be the position found; callers probe
// the chosen position once more to make it current.
mdb_bscf_rslt_type city_bscf(void* context, int32_t i) {
  auto* c = static_cast<Context_t*>(context);
  uint32_t const entry = static_cast<uint32_t>(i) + 1;
  uint32_t n = 0;
  // List entries are 1-based, and -1 marks a search over the city table itself; get_nxt_prev_city
  // uses this to decide which of the two it walks.
  c->sws->restriction_position = c->list == kCityTable ? -1 : static_cast<int32_t>(entry);
  c->status = CityOfEntry(c->wa, c->list, entry, &n);
  if (c->status == MDB_OK) c->status = Load(c->wa, c->sws, n, c->sws->name, c->sws->name_size);
  if (c->status != MDB_OK) return MDB_BSCF_FAIL;
  int const r = Compare(c->wa, c->key, c->sws->name, c->len);
  return r < 0 ? MDB_BSCF_KEY_LESS : (r > 0 ? MDB_BSCF_KEY_GREATER : MDB_BSCF_MATCH);
}

// The names beginning with the key over len elements in [low, high]: the first (or the
// insertion position) and the count. When the city table names an acceleration table and
// the list is the city table itself, its prefix entry narrows the range first; the binary
// search always follows, since an entry found for a key that matches no prefix (one after
// every prefix) stands for a range, not for matches.
unsigned city_srch(Context_t* c, int32_t low, int32_t high, int32_t* first, int32_t* count) {
  MDB_mdr_work_area_type* wa = c->wa;
  // The top three bits of the low flag byte select the acceleration table: flags 0x60 give 3, and
  // 0 means there is none.
  uint32_t const accel = (wa->city.flags & 0xFF) >> 5;
  if (c->list == kCityTable && accel != 0) {
    MDB_mdr_splfnd_tbl_type t;
    uint32_t s = 0, n = 0;
    // A failure here is not an error: the window simply stays as wide as it was and the binary
    // search does all the work.
    if (mdb_mdr_get_splfnd_tbl(wa, accel, wa->city.cnt, &t) == MDB_OK &&
        mdb_mdr_accel_srch(wa, &t, &s, &n, nullptr, c->key, c->len, false) == MDB_OK && s != 0) {
      int32_t const a = static_cast<int32_t>(s) - 1;
      // The entry is 1-based and becomes a 0-based inclusive range: start 11 with count 4 gives 10
      // to 13. A count of 0 is treated as 1 so that the range is never empty.
      int32_t const b = a + static_cast<int32_t>(std::max<uint32_t>(n, 1)) - 1;
      // The narrowing is taken only when it lies wholly inside the caller's window, so the result
      // can never leave that window.
      if (a >= low && b <= high) low = a, high = b;
    }
  }
  c->status = MDB_OK;
  *count = mdb_binary_search(&city_bscf, c, low, high, first);
  // Set by the comparator when a probe could not be read; the count and position are meaningful
  // only when this is MDB_OK.
  return c->status;
}

// The state and country names of the current city into the state's buffers.
unsigned RegionNames(MDB_mdr_work_area_type* wa, MDB_mdr_city_sws_type* s) {
  // Slot 1 is the state and slot 2 the country, hence the k + 1 below.
  uint32_t lbl[3] = {0, 0, 0};
  if (unsigned const st = MDB_mdr_get_city_st_cntry(wa, s->city.map, s->current, &lbl[0], &lbl[1], &lbl[2], true))
    return st;
  char* out[2] = {s->state_name, s->country_name};
  uint16_t const size[2] = {s->state_name_size, s->country_name_size};
  for (int k = 0; k < 2; ++k) {
    if (out[k] == nullptr || size[k] == 0) continue;
    out[k][0] = 0;
    // A reference of 0 leaves the name as the empty text just written.
    if (lbl[k + 1] == 0) continue;
    unsigned st = MDB_OK;
    // With a label area in the index the reference is an index label; without one it is a label of
    // the city's map and needs the map number beside it.
    if (wa->lbl.sz != 0) {
      st = get_mdr_lbl(wa, lbl[k + 1], out[k], size[k], kNameOptions);
    } else {
      MDB_mdr_tmap_lbl_info_type const info{s->city.map, lbl[k + 1]};
      st = MDB_mdr_get_lbl(wa, &info, 7, out[k], size[k], kNameOptions);
    }
    if (st != MDB_OK) return st;
  }
  return MDB_OK;
}

// Whether the current city (record in s->city, number s->current) has streets.
bool HasStreets(MDB_mdr_work_area_type* wa, MDB_mdr_city_sws_type const* s) {
  // A copy, because the base city's record may replace it while the search state has to keep its
  // own.
  MDB_mdr_ucity_type base = s->city;
  if (!base.is_base && MDB_mdr_get_city(wa, &base, s->city.base) != MDB_OK) return false;
  if ((wa->city.flags & 0x100) && base.lloc != 0) return true;
  if ((wa->city.flags & 0x800) && (wa->city_lloc.flags & 0x40000)) {
    MDB_mdr_city_lloc_blk_info_type block;
    // The block table is looked up by the base city's number, matching the record tested above.
    uint32_t const n = s->city.is_base ? s->current : s->city.base;
    return MDB_mdr_get_city_lloc_blk_info(wa, n, &block) == MDB_OK && block.count != 0;
  }
  return false;
}

// The acceptance tests of the current city. *code receives a locality filter's read status.
bool Accept(MDB_mdr_work_area_type* wa, MDB_mdr_city_sws_type* s, uint8_t language, unsigned* code) {
  *code = MDB_OK;
  MDB_mdr_ucity_type const& c = s->city;
  if (s->map_count != 0 && std::find(s->maps, s->maps + s->map_count, c.map) == s->maps + s->map_count) return false;
  MDB_mdr_city_lloc_filter_type const& f = s->filter;
  // Other kinds set no condition on state or country here.
  if (f.kind >= 3 && f.kind <= 6) {
    uint32_t lbl[3] = {0, 0, 0};
    *code = MDB_mdr_get_city_st_cntry(wa, c.map, s->current, &lbl[0], &lbl[1], &lbl[2], true);
    if (*code != MDB_OK) return false;
    if (f.kind == 3 || f.kind == 4) {
      if (lbl[2] != f.second || (f.kind == 3 && lbl[1] != f.first)) return false;
    } else {
      char names[2][kKeySize];
      for (int k = 0; k < 2; ++k) {
        names[k][0] = 0;
        if (lbl[k + 1] == 0) continue;
        if (wa->lbl.sz != 0) {
          *code = get_mdr_lbl(wa, lbl[k + 1], names[k], kKeySize, kNameOptions);
        } else {
          MDB_mdr_tmap_lbl_info_type const info{c.map, lbl[k + 1]};
          *code = MDB_mdr_get_lbl(wa, &info, 7, names[k], kKeySize, kNameOptions);
        }
        if (*code != MDB_OK) return false;
      }
      // A missing wanted name counts as the empty text, so it matches only a city without that
      // name. The state is compared for kind 5 alone.
      if (Compare(wa, names[1], f.country != nullptr ? f.country : "", kKeySize) != 0) return false;
      if (f.kind == 5 && Compare(wa, names[0], f.state != nullptr ? f.state : "", kKeySize) != 0) return false;
    }
  }
  bool const strict = (s->flags & MDB_MDR_CITY_STRICT_LANG) != 0;
  // Without the strict flag a base city or one with flag6 passes in any language. Otherwise the
  // city's value must equal the user's language, and a value of 0 never does.
  if (!(((c.is_base || c.flag6) && !strict) || (c.value == language && c.value != 0))) return false;
  // When the city table has neither 0x100 nor 0x800 it cannot tell about streets, and the streets
  // flag is then ignored instead of rejecting every city.
  if ((s->flags & MDB_MDR_CITY_STREETS) && (wa->city.flags & 0x900) && !HasStreets(wa, s)) return false;
  // Bits 25 and 26 as a number: 0x2000000 gives 1 and 0x4000000 gives 2. With both set the value
  // is 3 and the mark is not tested.
  uint32_t const marks = (s->flags >> 25) & 3;
  if (marks == 1 && !c.flagged) return false;
  if (marks == 2 && c.flagged) return false;
  return true;
}

// Fills the state for an accepted current city: the first of its exact matches, their
// number, the region names and the name.
unsigned Settle(MDB_mdr_work_area_type* wa, MDB_mdr_city_sws_type* s) {
  if (unsigned const st = RegionNames(wa, s)) return st;
  uint32_t first = 0, count = 0;
  if (unsigned const st = MDB_mdr_find_exact_city_matches(wa, s->current, &first, &count)) return st;
  s->current = first;
  s->match_count = count;
  return MDB_OK;
}

// One step forward or backward to the next acceptable place within [low, high] (0-based).
unsigned get_nxt_prev_city(MDB_mdr_work_area_type* wa, MDB_mdr_city_sws_type* s, bool forward, bool wrap, int32_t low,
              int32_t high) {
  uint8_t const language = MDB_get_language();
  uint32_t const mode = s->flags & 3;
  char reference[kKeySize] = {};
  char name[kKeySize] = {};
  // In mode 3 the name at the starting place is kept, since the steps below replace the state's
  // record and the walk must end where names stop sharing its beginning.
  if (mode == 3) {
    MDB_mdr_ucity_type c;
    if (MDB_mdr_get_city(wa, &c, s->current) == MDB_OK) MDB_mdr_get_lbl(wa, &c, 1, reference, kKeySize, kNameOptions);
  }
  bool const restricted = s->restriction_position != -1 && s->restriction_first != -1;
  // Bounds are 1-based and inclusive. A restricted walk counts in list entries and ignores low and
  // high; otherwise the 0-based window is shifted by one.
  int64_t lo = restricted ? s->restriction_first : int64_t{low} + 1;
  int64_t hi = restricted ? s->restriction_last : int64_t{high} + 1;
  int64_t const start = restricted ? s->restriction_position : int64_t{s->current};
  // Forward over the city table the step jumps past all exact matches of the current place:
  // current 7 with 3 matches continues at 10. Backward, and in a restricted list, it moves by one
  // record.
  int64_t cand = restricted ? start + (forward ? 1 : -1)
                            : (forward ? int64_t{s->current} + std::max<uint32_t>(s->match_count, 1) : start - 1);
  // One more than the number of places, which bounds the loop even when the starting place lies
  // outside the range and is never met again.
  int64_t const limit = hi - lo + 2;
  for (int64_t steps = 0; steps <= limit; ++steps, cand += forward ? 1 : -1) {
    if (cand < lo || cand > hi) {
      if (!wrap) return MDB_NONE;
      cand = forward ? lo : hi;
    }
    // Back at the starting place after wrapping: nothing else is acceptable.
    if (cand == start) return MDB_NONE;
    uint32_t n = static_cast<uint32_t>(cand);
    if (restricted) {
      // The entry is stored before it is translated, because the next step starts from this
      // position and not from the city number.
      s->restriction_position = static_cast<int32_t>(cand);
      if (unsigned const st =
              CityOfEntry(wa, s->restriction_kind == 9 ? kStateCities : kCountryCities, n, &n))
        return st;
    }
    s->current = n;
    if (unsigned const st = MDB_mdr_get_city(wa, &s->city, n)) return st;
    s->base_city = s->city.is_base ? n : s->city.base;
    // Asks the progress callback at city numbers 1, 17, 33 and so on, so a long run of rejected
    // cities can be stopped.
    if ((n - 1) % 16 == 0 && !Proceed(wa)) return MDB_STOPPED;
    unsigned code = MDB_OK;
    bool const ok = Accept(wa, s, language, &code);
    if (code != MDB_OK) return code;
    if (!ok) continue;
    if (unsigned const st = MDB_mdr_get_lbl(wa, &s->city, 1, name, kKeySize, kNameOptions)) return st;
    // Names are in order, so the first accepted city that differs within name_len elements shows
    // that the matching names are over.
    if (mode == 3 && Compare(wa, reference, name, s->name_len) != 0) return MDB_NONE;
    if (unsigned const st = Settle(wa, s)) return st;
    s->nearest = static_cast<int32_t>(s->current) - 1;
    if (s->name != nullptr && s->name_size != 0) {
      std::strncpy(s->name, name, s->name_size - 1);
      s->name[s->name_size - 1] = 0;
    }
    return MDB_OK;
  }
  return MDB_NONE;
}

// Past an end, wrapping goes to the opposite end and clamping to the nearer one: position 10 in 0
// to 9 gives 0 with wrap and 9 without.
int32_t Clamp(int32_t p, int32_t low, int32_t high, bool wrap) {
  if (p < low) return wrap ? high : low;
  if (p > high) return wrap ? low : high;
  return p;
}

// The records of a spelling's list in one of the four tables: the spelling's first record
// field names the first, the next spelling with one ends it.
unsigned SpellingRange(MDB_mdr_work_area_type* wa, uint32_t n, uint32_t* first, uint32_t* last, bool country,
                       bool finder) {
  if (wa == nullptr || first == nullptr || last == nullptr) return MDB_FAIL;
  if (n == 0xFFFFFFFFu) {
    *first = *last = 0xFFFFFFFFu;
    return MDB_OK;
  }
  auto read = country ? &MDB_mdr_get_cntry_alpha_spl : &MDB_mdr_get_state_alpha_spl;
  auto field = [finder](MDB_mdr_uspelling_type const& s) { return finder ? s.pcode_fndr : s.city_first; };
  mdb_mdr_tbl_type const& table = finder ? (country ? wa->cntry_pcode_fndr : wa->state_pcode_fndr)
                                         : (country ? wa->cntry_city : wa->state_city);
  MDB_mdr_uspelling_type s;
  if (unsigned const st = read(wa, &s, n)) return st;
  // A first-record field of 0 means this spelling has no records in the table.
  if (field(s) == 0) return MDB_NONE;
  *first = field(s);
  // Spellings without a list are skipped: if spelling 4 starts at 20, 5 has 0 and 6 starts at 31,
  // spelling 4 owns 20 to 30.
  for (uint32_t m = n + 1;; ++m) {
    // Running off the spelling table ends the scan, and the range then reaches the last record.
    if (read(wa, &s, m) != MDB_OK) {
      *last = table.cnt;
      return MDB_OK;
    }
    if (field(s) != 0) {
      *last = field(s) - 1;
      return MDB_OK;
    }
  }
}

}  // namespace mdb_mdr_city_spell_find

unsigned MDB_mdr_splfnd_nrst_city(MDB_mdr_work_area_type* wa, char const* text, MDB_mdr_city_sws_type* s,
                                  uint8_t use_cache) {
  using namespace mdb_mdr_city_spell_find;
  // The name buffer is required, unlike the state and country buffers, because the comparator
  // reads the city names into it.
  if (wa == nullptr || text == nullptr || s == nullptr || s->name == nullptr || s->name_size == 0) return MDB_FAIL;
  s->current = 0xFFFFFFFFu;
  s->restriction_first = s->restriction_last = s->restriction_position = -1;
  uint8_t const language = MDB_get_language();
  // Both -1 and 0 stand for no restriction.
  bool const restricted = s->restriction != -1 && s->restriction != 0;
  if (restricted) {
    if (s->restriction_kind == 10) {
      if ((wa->cntry_spl.flags & 0x4) == 0) return MDB_FAIL;
    } else if (s->restriction_kind == 9) {
      if ((wa->state_spl.flags & 0x4) == 0) return MDB_FAIL;
    } else {
      return MDB_FAIL;
    }
  }
  char key[kKeySize] = {};
  std::strncpy(key, text, kKeySize - 1);
  s->city_count = wa->city.cnt;
  if (s->city_count == 0) return MDB_NONE;
  uint32_t const mode = s->flags & 3;
  bool const wrap = (s->flags & MDB_MDR_CITY_WRAP) != 0;
  int32_t low = 0, high = static_cast<int32_t>(s->city_count) - 1;
  Context_t c{wa, key, s, MDB_OK, 0, kCityTable};
  mdb_mdr_name_cache_type& cache = wa->city_cache;
  if (restricted) {
    uint32_t first = 0, last = 0;
    unsigned const st = s->restriction_kind == 9
                            ? mdb_mdr_get_state_city_range(wa, static_cast<uint32_t>(s->restriction), &first, &last)
                            : mdb_mdr_get_cntry_city_range(wa, static_cast<uint32_t>(s->restriction), &first, &last);
    if (st != MDB_OK) return st;
    if (last < first) return MDB_NONE;
    s->restriction_first = static_cast<int32_t>(first);
    s->restriction_last = static_cast<int32_t>(last);
    s->restriction_position = static_cast<int32_t>(first);
    // List entries are 1-based and search positions 0-based: entries 21 to 30 become 20 to 29.
    low = static_cast<int32_t>(first) - 1, high = static_cast<int32_t>(last) - 1;
    c.list = s->restriction_kind == 9 ? kStateCities : kCountryCities;
    // The remembered narrowing holds city-table positions, so a search over a list neither uses
    // nor keeps it.
    cache.valid = 0;
  } else if (s->name_len != 0 && mode != 0 && !(s->name_len == 1 && mode != 3)) {
    // Mode 3 narrows by the whole text. The others leave out the last element so that neighbours
    // before and after the text stay in the window: with 4 elements, 3 are used. For a single
    // element nothing would be left to narrow by, which is why the condition above excludes it.
    uint32_t const n = mode == 3 ? s->name_len : s->name_len - 1u;
    int32_t first = 0, count = 0;
    // The cached range is reused only for the same number of elements and an equal beginning;
    // typing a different last letter in mode 1 or 2 thus needs no new narrowing.
    if ((use_cache & 1) && cache.valid && cache.key_len == n && Compare(wa, key, cache.key, n) == 0) {
      first = cache.first, count = cache.count;
    } else {
      c.len = n;
      if (unsigned const st = city_srch(&c, low, high, &first, &count)) return st;
      cache.valid = 1;
      std::memcpy(cache.key, key, kKeySize);
      cache.key_len = n, cache.first = first, cache.count = count;
    }
    if (count == 0) return MDB_NONE;
    low = first, high = first + count - 1;
  } else {
    cache.valid = 0;
  }
  std::size_t const length = std::strlen(key);
  // The trailing byte is still present for the narrowing and the cached key; only the positioning
  // search below runs without it.
  if (length != 0 && key[length - 1] == 1) key[length - 1] = 0;
  if (!Proceed(wa)) return MDB_STOPPED;
  c.len = s->name_len;
  int32_t pos = 0, count = 0;
  if (unsigned const st = city_srch(&c, low, high, &pos, &count)) return st;
  if (count == 0 && mode == 3) return MDB_NONE;
  s->match_count = static_cast<uint32_t>(count);
  // Without a match the position may be one past the window, so it is brought inside before the
  // mode shifts it.
  pos = Clamp(pos, low, high, wrap);
  // Mode 1 goes past all matches and mode 2 to just before them: matches at 5 to 7 give 8 or 4.
  // The second Clamp handles a shift over the window's edge.
  if (mode == 1) pos += count;
  if (mode == 2) pos -= 1;
  pos = Clamp(pos, low, high, wrap);
  s->nearest = pos;
  // Loads the chosen city, as the search left its last probe in the state.
  if (city_bscf(&c, pos) == MDB_BSCF_FAIL) return c.status;
  bool const forward = mode != 2;
  unsigned code = MDB_OK;
  bool placed = Accept(wa, s, language, &code);
  if (code != MDB_OK) return code;
  if (!placed) {
    // The walk writes each candidate into the state, so a copy is needed to try the other
    // direction from the original place.
    MDB_mdr_city_sws_type const saved = *s;
    // With the typed text's match count the forward step would jump over that many cities; 1 makes
    // it start with the very next.
    s->match_count = 1;
    unsigned st = get_nxt_prev_city(wa, s, forward, wrap, low, high);
    if (st == MDB_NONE && !wrap) {
      *s = saved;
      s->match_count = 1;
      return get_nxt_prev_city(wa, s, !forward, false, low, high);
    }
    if (st != MDB_OK) return st;
  }
  // A city reached by stepping was already settled in get_nxt_prev_city; only one accepted in
  // place still needs it.
  bool settle = placed;
  // True for mode 2 without the last-city flag, which moves to the first city of an equal name,
  // and for the other modes with the flag, which move to the last. Mode 2 with the flag already
  // stands on the last one.
  if ((s->flags & 7) == 2 || (mode != 2 && (s->flags & MDB_MDR_CITY_LAST))) {
    char name[kKeySize];
    // The name found becomes the new key and must be copied, because probing overwrites the
    // state's name buffer.
    std::memcpy(name, s->name, std::min<std::size_t>(kKeySize, s->name_size));
    name[kKeySize - 1] = 0;
    Context_t d{wa, name, s, MDB_OK, s->name_len, c.list};
    int32_t p = 0, n = 0;
    if (unsigned const st = city_srch(&d, low, high, &p, &n)) return st;
    // With 3 equal names from position 12 the last one is 14.
    if (n > 0 && (s->flags & MDB_MDR_CITY_LAST)) p += n - 1;
    p = Clamp(p, low, high, false);
    s->nearest = p;
    if (city_bscf(&d, p) == MDB_BSCF_FAIL) return d.status;
    if (!Accept(wa, s, language, &code)) {
      if (code != MDB_OK) return code;
      s->match_count = 1;
      // Steps back into the run of equal names: forward from its first city in mode 2, backward
      // from its last city otherwise.
      return get_nxt_prev_city(wa, s, mode == 2, false, low, high);
    }
    settle = true;
  }
  if (settle) return Settle(wa, s);
  return MDB_OK;
}

unsigned MDB_mdr_splfnd_nxt_city(MDB_mdr_work_area_type* wa, MDB_mdr_city_sws_type* s) {
  using namespace mdb_mdr_city_spell_find;
  if (wa == nullptr || s == nullptr || wa->city.cnt == 0) return MDB_FAIL;
  // The whole table is passed as the window; a restriction stored in the state takes precedence
  // inside the step.
  return get_nxt_prev_city(wa, s, true, (s->flags & MDB_MDR_CITY_WRAP) != 0, 0, static_cast<int32_t>(wa->city.cnt) - 1);
}

unsigned MDB_mdr_splfnd_prev_city(MDB_mdr_work_area_type* wa, MDB_mdr_city_sws_type* s) {
  using namespace mdb_mdr_city_spell_find;
  if (wa == nullptr || s == nullptr || wa->city.cnt == 0) return MDB_FAIL;
  return get_nxt_prev_city(wa, s, false, (s->flags & MDB_MDR_CITY_WRAP) != 0, 0, static_cast<int32_t>(wa->city.cnt) - 1);
}

// The four range functions differ only in the spelling table read and in which of its first-record
// fields is followed.
unsigned mdb_mdr_get_state_city_range(MDB_mdr_work_area_type* wa, uint32_t n, uint32_t* first, uint32_t* last) {
  return mdb_mdr_city_spell_find::SpellingRange(wa, n, first, last, false, false);
}
unsigned mdb_mdr_get_cntry_city_range(MDB_mdr_work_area_type* wa, uint32_t n, uint32_t* first, uint32_t* last) {
  return mdb_mdr_city_spell_find::SpellingRange(wa, n, first, last, true, false);
}
unsigned mdb_mdr_get_state_pcode_fndr_range(MDB_mdr_work_area_type* wa, uint32_t n, uint32_t* first,
                                            uint32_t* last) {
  return mdb_mdr_city_spell_find::SpellingRange(wa, n, first, last, false, true);
}
unsigned mdb_mdr_get_cntry_pcode_fndr_range(MDB_mdr_work_area_type* wa, uint32_t n, uint32_t* first,
                                            uint32_t* last) {
  return mdb_mdr_city_spell_find::SpellingRange(wa, n, first, last, true, true);
}

bool MDB_mdr_splfnd_city_has_streets(MDB_mdr_work_area_type* wa, MDB_mdr_city_sws_type const* sws) {
  if (wa == nullptr || sws == nullptr) return false;
  return mdb_mdr_city_spell_find::HasStreets(wa, sws);
}
