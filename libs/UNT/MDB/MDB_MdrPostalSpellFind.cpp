/*
 * Finds postal codes and postal-code finders by typed text, steps through them, and puts a space
 * into text shaped like a two-part code. Each nearest call narrows the range, finds a position by
 * binary search, adjusts it for the mode and loads the record there; the steps go on from the
 * record number or list entry kept in the state. Positions count from 0 and records from 1, hence
 * the + 1 and - 1 between them. Each probe of a search loads its record into the caller's state,
 * so after a search the wanted record has to be loaded again.
 */
#include "MDB_MdrPostalSpellFind.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "GLO_WString.h"
#include "MDB_Collation.h"
#include "MDB_MdrCitySpellFind.h"
#include "MDB_MdrLabels.h"
#include "MDB_Search.h"
#include "MDB_Text.h"

namespace mdb_mdr_postal_spell_find {

// Room for 150 bytes and the terminator; CopyKey cuts longer text.
constexpr uint32_t kKeySize = 151;
constexpr uint32_t kNameOptions = MDB_MDR_LBL_NO_CONVERSION;
// Given as the length where names are to be compared in full.
constexpr uint32_t kWhole = 0xFFFFFFFFu;

// Without a callback the work goes on; a callback that returns 0 stops it.
bool Proceed(MDB_mdr_work_area_type* wa) {
  return wa->srch_prg_cb == nullptr || wa->srch_prg_cb(0, 0, wa->srch_prg_ctx) != 0;
}

mdb_bscf_rslt_type Answer(int r) { return r < 0 ? MDB_BSCF_KEY_LESS : (r > 0 ? MDB_BSCF_KEY_GREATER : MDB_BSCF_MATCH); }

void CopyKey(char* key, char const* text) {
  std::memset(key, 0, kKeySize);
  std::strncpy(key, text, kKeySize - 1);
}

// A trailing byte of value 1 in a key marks a typed text's end; it is not compared.
void DropEnd(char* key) {
  std::size_t const n = std::strlen(key);
  if (n != 0 && key[n - 1] == 1) key[n - 1] = 0;
}

// Brings a position into [low, high]: with wrap to the other end, else to the near one.
int32_t Into(int32_t p, int32_t low, int32_t high, bool wrap) {
  // For the range 3 to 7, position 8 becomes 3 with wrap and 7 without, and position 2 becomes 7
  // or 3.
  if (p < low) return wrap ? high : low;
  if (p > high) return wrap ? low : high;
  return p;
}

bool InMaps(uint32_t const* maps, uint32_t count, uint32_t map) {
  // An empty list means no filter, so it admits every map.
  return count == 0 || std::find(maps, maps + count, map) != maps + count;
}

// Postal codes.
struct PcodeContext_t {
  MDB_mdr_work_area_type* wa;
  MDB_mdr_pcode_sws_type* sws;
  char const* key;
  uint32_t len;
  unsigned status;
};

unsigned LoadPcode(MDB_mdr_work_area_type* wa, MDB_mdr_pcode_sws_type* s, uint32_t n) {
  s->current = n;
  if (unsigned const st = MDB_mdr_get_pcode(wa, &s->code, n)) return st;
  return MDB_mdr_get_lbl(wa, &s->code, 3, s->name, s->name_size, kNameOptions);
}

// Overwrites the state's current record and name at each probe. The reader's status is kept in the
// context, because the result can only say that the probe failed.
mdb_bscf_rslt_type pc_bscf(void* context, int32_t i) {
  auto* c = static_cast<PcodeContext_t*>(context);
  c->status = LoadPcode(c->wa, c->sws, static_cast<uint32_t>(i) + 1);
  if (c->status != MDB_OK) return MDB_BSCF_FAIL;
  return Answer(mdb_chr_strncmp_lvls(&c->wa->srt, c->key, c->sws->name, c->len, 0));
}

unsigned SearchPcode(MDB_mdr_work_area_type* wa, MDB_mdr_pcode_sws_type* s, char const* key, uint32_t len,
                     int32_t low, int32_t high, int32_t* first, int32_t* count) {
  PcodeContext_t c{wa, s, key, len, MDB_OK};
  *count = mdb_binary_search(&pc_bscf, &c, low, high, first);
  return c.status;
}

// Makes the first record of the current name current and counts the records of that name
// within [low, high].
unsigned CountName(MDB_mdr_work_area_type* wa, MDB_mdr_pcode_sws_type* s, int32_t low, int32_t high) {
  char name[kKeySize];
  // The search below loads other names into s->name, so the key has to be a copy.
  CopyKey(name, s->name);
  int32_t first = 0, count = 0;
  if (unsigned const st = SearchPcode(wa, s, name, kWhole, low, high, &first, &count)) return st;
  if (count == 0) return LoadPcode(wa, s, s->current);
  s->match_count = static_cast<uint32_t>(count);
  return LoadPcode(wa, s, static_cast<uint32_t>(first) + 1);
}

// One stop for each name: forward skips the match_count records of the current one. With current
// 11 and match_count 3, start is 10 and the first candidate 13, which is record 14. Backward tries
// position 9, record 10, the last of the name before, and CountName then moves to that name's
// first record. From there on candidates go record by record.
unsigned get_nxt_prev_pcode(MDB_mdr_work_area_type* wa, MDB_mdr_pcode_sws_type* s, bool forward, bool wrap, int32_t low,
                   int32_t high) {
  uint32_t const mode = s->flags & 3;
  char reference[kKeySize] = {};
  // The state keeps no typed text, so the beginning of the current name serves for it; it is
  // copied because the loads below replace it.
  if (mode == 3) {
    if (unsigned const st = LoadPcode(wa, s, s->current)) return st;
    CopyKey(reference, s->name);
  }
  int64_t const start = int64_t{s->current} - 1;
  int64_t cand = forward ? start + std::max<uint32_t>(s->match_count, 1) : start - 1;
  // The bound on the steps ends the loop even when wrap is on and no record passes the map filter.
  for (int64_t steps = 0; steps <= int64_t{high} - low + 1; ++steps, cand += forward ? 1 : -1) {
    if (cand < low || cand > high) {
      if (!wrap) return MDB_NONE;
      cand = forward ? low : high;
    }
    // With wrap, reaching the start again means that the whole range has been tried.
    if (cand == start) return MDB_NONE;
    if (unsigned const st = LoadPcode(wa, s, static_cast<uint32_t>(cand) + 1)) return st;
    // The callback is asked at every sixteenth position only; a stop leaves the state on the
    // record just loaded.
    if (cand % 16 == 0 && !Proceed(wa)) return MDB_STOPPED;
    if (!InMaps(s->maps, s->map_count, s->code.map)) continue;
    if (mode == 3 && mdb_chr_strncmp_lvls(&wa->srt, reference, s->name, s->name_len, 0) != 0) return MDB_NONE;
    // The record found may lie anywhere among those of its name. The move to the first of them and
    // the count take in records of maps outside the filter too.
    return CountName(wa, s, low, high);
  }
  return MDB_NONE;
}

// Postal-code finders.
struct FinderContext_t {
  MDB_mdr_work_area_type* wa;
  MDB_mdr_pcode_fndr_sws_type* sws;
  char const* key;
  uint32_t len;
  unsigned status;
  bool restricted;
};

// Turns an entry of the restriction's finder list into a finder record number. Kind 9 uses the
// state list and any other the country list, so callers make sure that a restriction applies.
unsigned FinderOfEntry(MDB_mdr_work_area_type* wa, MDB_mdr_pcode_fndr_sws_type const* s, uint32_t entry,
                       uint32_t* record) {
  if (s->restriction_kind == 9) return MDB_mdr_get_state_pcode_fndr_id(wa, entry, record);
  return MDB_mdr_get_cntry_pcode_fndr_id(wa, entry, record);
}

unsigned LoadFinder(MDB_mdr_work_area_type* wa, MDB_mdr_pcode_fndr_sws_type* s, uint32_t n) {
  s->current = n;
  if (unsigned const st = MDB_mdr_get_pcode_fndr(wa, &s->finder, n)) return st;
  return MDB_mdr_get_lbl(wa, &s->finder, 16, s->name, s->name_size, kNameOptions);
}

// Here i is a place in the restriction's list or in the whole table. The entry is noted in
// restriction_position, and -1 there tells the step function to walk the table itself.
mdb_bscf_rslt_type pcode_fndr_bscf(void* context, int32_t i) {
  auto* c = static_cast<FinderContext_t*>(context);
  uint32_t const entry = static_cast<uint32_t>(i) + 1;
  uint32_t record = entry;
  c->status = MDB_OK;
  if (c->restricted) {
    c->sws->restriction_position = static_cast<int32_t>(entry);
    c->status = FinderOfEntry(c->wa, c->sws, entry, &record);
  } else {
    c->sws->restriction_position = -1;
  }
  if (c->status == MDB_OK) c->status = LoadFinder(c->wa, c->sws, record);
  if (c->status != MDB_OK) return MDB_BSCF_FAIL;
  return Answer(mdb_chr_strncmp_lvls(&c->wa->srt, c->key, c->sws->name, c->len, 0));
}

// Moves by list entry under a restriction, else by record number; running off either end leaves
// the state on its present record.
unsigned get_nxt_prev_pcode_fndr(MDB_mdr_work_area_type* wa, MDB_mdr_pcode_fndr_sws_type* s, bool forward) {
  MDB_mdr_pcode_fndr_sws_type const saved = *s;
  uint32_t const mode = s->flags & 3;
  char reference[kKeySize] = {};
  if (mode == 3) {
    if (unsigned const st = LoadFinder(wa, s, s->current)) return st;
    CopyKey(reference, s->name);
  }
  uint32_t record = 0;
  if (s->restriction_position != -1) {
    int64_t const p = int64_t{s->restriction_position} + (forward ? 1 : -1);
    if (p < int64_t{s->restriction_first} || p > int64_t{s->restriction_last}) return MDB_NONE;
    s->restriction_position = static_cast<int32_t>(p);
    if (unsigned const st = FinderOfEntry(wa, s, static_cast<uint32_t>(p), &record)) return st;
  } else {
    int64_t const c = int64_t{s->current} + (forward ? 1 : -1);
    if (c < 1 || c > int64_t{s->finder_count} || c == int64_t{saved.current}) return MDB_NONE;
    record = static_cast<uint32_t>(c);
  }
  if (unsigned const st = LoadFinder(wa, s, record)) return st;
  // Asks at records 1, 17, 33 and so on.
  if ((record - 1) % 16 == 0 && !Proceed(wa)) return MDB_STOPPED;
  if (mode == 3 && mdb_chr_strncmp_lvls(&wa->srt, reference, s->name, s->name_len, 0) != 0) {
    *s = saved;
    // The saved state holds only the pointer to the name buffer, so the old name has to be read
    // into it again.
    LoadFinder(wa, s, s->current);
    return MDB_NONE;
  }
  s->nearest = static_cast<int32_t>(s->current) - 1;
  return MDB_OK;
}

// The bytes of the character at p in the code page.
uint32_t CharBytes(char const* p, uint16_t code_page) {
  // In UTF-8 the first byte tells the length: 0xC3 shifted right by 5 is 6, so two bytes. A byte
  // that fits no pattern counts as one. The other code pages listed have characters of one or two
  // bytes.
  auto const b = static_cast<uint8_t>(*p);
  uint32_t n = 1;
  if (code_page == 65001) {
    n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 1;
  } else if (code_page == 932) {
    n = ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) ? 2 : 1;
  } else if (code_page == 936 || code_page == 949 || code_page == 950) {
    n = (b > 0x80 && b != 0xFF) ? 2 : 1;
  }
  // Text cut off inside a character ends at its terminator, which keeps the caller's walk within
  // the string.
  for (uint32_t i = 1; i < n; ++i) {
    if (p[i] == 0) return i;
  }
  return n;
}

// 'N' for a digit, 'A' for a letter, 0 for anything else.
char Classify(char const* p, uint32_t bytes, uint16_t code_page) {
  // At most 7 bytes go into the zeroed array, so the copy is always terminated.
  char one[8] = {};
  std::memcpy(one, p, std::min<uint32_t>(bytes, 7));
  wchar_t wide[4] = {};
  int32_t written = 0;
  // A character that cannot be converted counts as neither digit nor letter.
  if (UNI_cnvrt_to_sys(one, code_page, sizeof wide - sizeof(wchar_t), wide, &written) == 0 || written == 0) return 0;
  if (wide[0] >= L'0' && wide[0] <= L'9') return 'N';
  if (glo::IsAlpha(wide[0])) return 'A';
  return 0;
}

// The characters of the second group for a shape, 0 for none.
uint32_t SecondGroup(std::string const& shape) {
  // Each shape with two characters in the second group is one from the first table with one more
  // typed, and those with three extend the second in the same way. The space therefore stays put
  // as the group is completed: "B12", "B12C" and "B12CD" give "B1 2", "B1 2C" and "B1 2CD". No
  // shape is in two tables, so their order does not matter.
  static char const* const kOne[] = {"ANN", "ANNN", "AANN", "AANNN", "ANAN", "AANAN", "NNNN"};
  static char const* const kTwo[] = {"ANNA", "ANNNA", "AANNA", "AANNNA", "ANANA", "AANANA", "NNNNN"};
  static char const* const kThree[] = {"ANNAA", "ANNNAA", "AANNAA", "AANNNAA", "ANANAA", "AANANAA"};
  for (char const* s : kOne) {
    if (shape == s) return 1;
  }
  for (char const* s : kTwo) {
    if (shape == s) return 2;
  }
  for (char const* s : kThree) {
    if (shape == s) return 3;
  }
  return 0;
}

}  // namespace mdb_mdr_postal_spell_find

unsigned MDB_mdr_splfnd_nrst_pcode(MDB_mdr_work_area_type* wa, char const* text, MDB_mdr_pcode_sws_type* s) {
  using namespace mdb_mdr_postal_spell_find;
  if (wa == nullptr || text == nullptr || s == nullptr || s->name == nullptr || s->name_size == 0) return MDB_FAIL;
  char key[kKeySize];
  CopyKey(key, text);
  s->pcode_count = wa->pcode.cnt;
  if (s->pcode_count == 0) return MDB_NONE;
  s->match_count = 0, s->nearest = 0;
  uint32_t const mode = s->flags & 3;
  bool const wrap = (s->flags & MDB_MDR_PCODE_ENDS) == MDB_MDR_PCODE_WRAP;
  int32_t low = 0, high = static_cast<int32_t>(s->pcode_count) - 1;
  // Mode 3 keeps to names that share all name_len elements, modes 1 and 2 to those that share all
  // but the last. With 3 elements typed in mode 1, the record after the match is sought only among
  // names with the same first 2. One element in mode 1 or 2 leaves nothing to narrow by.
  if (s->name_len != 0 && mode != 0 && !(s->name_len == 1 && mode != 3)) {
    int32_t first = 0, count = 0;
    uint32_t const n = mode == 3 ? s->name_len : s->name_len - 1u;
    if (unsigned const st = SearchPcode(wa, s, key, n, low, high, &first, &count)) return st;
    if (count == 0) return MDB_NONE;
    low = first, high = first + count - 1;
  }
  DropEnd(key);
  int32_t pos = 0, count = 0;
  if (unsigned const st = SearchPcode(wa, s, key, s->name_len, low, high, &pos, &count)) return st;
  // Text that sorts after the whole range can give a position one past high, so it is brought
  // inside before the mode moves it.
  pos = Into(pos, low, high, wrap);
  if (!Proceed(wa)) return MDB_STOPPED;
  // With matches at positions 5 to 7, pos is 5 and count 3: mode 1 goes to 8, the first after
  // them, mode 2 to 4, the last before them, and modes 0 and 3 stay at 5. The move can leave the
  // range again, hence the second Into.
  if (mode == 1) pos += count;
  if (mode == 2) pos -= 1;
  pos = Into(pos, low, high, wrap);
  s->nearest = pos;
  if (unsigned const st = LoadPcode(wa, s, static_cast<uint32_t>(pos) + 1)) return st;
  bool const forward = mode != 2;
  if (!InMaps(s->maps, s->map_count, s->code.map)) {
    MDB_mdr_pcode_sws_type const saved = *s;
    // A count of 1 makes a forward step try the very next record, which may have the same name on
    // a listed map; a larger count would jump over it.
    s->match_count = 1;
    unsigned const st = get_nxt_prev_pcode(wa, s, forward, wrap, low, high);
    if (st == MDB_NONE && (s->flags & MDB_MDR_PCODE_ENDS) == 0) {
      // Looking back instead: the record found there is the answer as it stands.
      *s = saved;
      s->match_count = 1;
      return get_nxt_prev_pcode(wa, s, !forward, false, low, high);
    }
    if (st != MDB_OK) return st;
    // A record of a listed map ahead: placed within its name like any other below.
  } else if (unsigned const st = CountName(wa, s, low, high)) {
    return st;
  }
  // Mode 2 without the last bit goes to the first record that agrees with the found name over
  // name_len elements, the other modes with that bit to the last. Four such records from position
  // 10 give 10 or 13. Mode 2 with the bit stays where it is.
  if ((s->flags & 7) == 2 || (mode != 2 && (s->flags & MDB_MDR_PCODE_LAST))) {
    char name[kKeySize];
    CopyKey(name, s->name);
    int32_t p = 0, n = 0;
    if (unsigned const st = SearchPcode(wa, s, name, s->name_len, low, high, &p, &n)) return st;
    if (n > 0 && (s->flags & MDB_MDR_PCODE_LAST)) p += n - 1;
    p = Into(p, low, high, false);
    s->nearest = p;
    return LoadPcode(wa, s, static_cast<uint32_t>(p) + 1);
  }
  return MDB_OK;
}

unsigned MDB_mdr_splfnd_nxt_pcode(MDB_mdr_work_area_type* wa, MDB_mdr_pcode_sws_type* s) {
  if (wa == nullptr || s == nullptr || s->name == nullptr || wa->pcode.cnt == 0) return MDB_FAIL;
  // The steps run over the whole table, not the range the nearest search narrowed to; in mode 3
  // the comparison of names is what ends them.
  return mdb_mdr_postal_spell_find::get_nxt_prev_pcode(wa, s, true, false, 0, static_cast<int32_t>(wa->pcode.cnt) - 1);
}

unsigned MDB_mdr_splfnd_prev_pcode(MDB_mdr_work_area_type* wa, MDB_mdr_pcode_sws_type* s) {
  if (wa == nullptr || s == nullptr || s->name == nullptr || wa->pcode.cnt == 0) return MDB_FAIL;
  return mdb_mdr_postal_spell_find::get_nxt_prev_pcode(wa, s, false, false, 0, static_cast<int32_t>(wa->pcode.cnt) - 1);
}

unsigned MDB_mdr_splfnd_nrst_pcode_fndr(MDB_mdr_work_area_type* wa, char const* text,
                                        MDB_mdr_pcode_fndr_sws_type* s) {
  using namespace mdb_mdr_postal_spell_find;
  if (wa == nullptr || text == nullptr || s == nullptr || s->name == nullptr || s->name_size == 0) return MDB_FAIL;
  // Cleared first, so that an early return does not leave an entry of an earlier restriction
  // behind.
  s->restriction_position = -1;
  char key[kKeySize];
  CopyKey(key, text);
  s->finder_count = wa->pcode_fndr.cnt;
  if (s->finder_count == 0) {
    s->nearest = 0;
    return MDB_NONE;
  }
  uint32_t const mode = s->flags & 3;
  int32_t low = 0, high = static_cast<int32_t>(s->finder_count) - 1;
  // Both a number and one of the two known kinds are needed; otherwise the whole table is
  // searched.
  bool const restricted = s->restriction != 0xFFFFFFFFu && (s->restriction_kind == 9 || s->restriction_kind == 10);
  FinderContext_t c{wa, s, key, 0, MDB_OK, restricted};
  if (restricted) {
    uint32_t first = 0, last = 0;
    unsigned const st = s->restriction_kind == 9 ? mdb_mdr_get_state_pcode_fndr_range(wa, s->restriction, &first, &last)
                                                 : mdb_mdr_get_cntry_pcode_fndr_range(wa, s->restriction, &first, &last);
    if (st != MDB_OK) return st;
    if (last < first) return MDB_NONE;
    s->restriction_first = first, s->restriction_last = last;
    s->current = first;
    s->restriction_position = static_cast<int32_t>(first);
    // The range counts list entries from 1, while the search works with positions from 0 and the
    // callback adds the 1 back.
    low = static_cast<int32_t>(first) - 1, high = static_cast<int32_t>(last) - 1;
  } else if (s->name_len != 0 && mode != 0 && !(s->name_len == 1 && mode != 3)) {
    c.len = mode == 3 ? s->name_len : s->name_len - 1u;
    int32_t first = 0;
    int32_t const count = mdb_binary_search(&pcode_fndr_bscf, &c, low, high, &first);
    if (c.status != MDB_OK) return c.status;
    if (count == 0) return MDB_NONE;
    low = first, high = first + count - 1;
  }
  DropEnd(key);
  if (!Proceed(wa)) return MDB_STOPPED;
  c.len = s->name_len;
  int32_t pos = 0;
  int32_t const count = mdb_binary_search(&pcode_fndr_bscf, &c, low, high, &pos);
  if (c.status != MDB_OK) return c.status;
  // A restricted search has not been narrowed by the text, so in mode 3 a lack of matches shows
  // only here.
  if (count == 0 && mode == 3) return MDB_NONE;
  s->match_count = static_cast<uint32_t>(count);
  pos = Into(pos, low, high, false);
  if (mode == 1) pos += count;
  if (mode == 2) pos -= 1;
  pos = Into(pos, low, high, false);
  s->nearest = pos;
  // The callback does the final load, because under a restriction pos is a list entry that must be
  // turned into a record and noted in restriction_position. Of its answer only failure counts.
  if (pcode_fndr_bscf(&c, pos) == MDB_BSCF_FAIL) return c.status;
  return MDB_OK;
}

unsigned MDB_mdr_splfnd_nxt_pcode_fndr(MDB_mdr_work_area_type* wa, MDB_mdr_pcode_fndr_sws_type* s, void*) {
  if (wa == nullptr || s == nullptr || s->name == nullptr || wa->pcode_fndr.cnt == 0) return MDB_FAIL;
  return mdb_mdr_postal_spell_find::get_nxt_prev_pcode_fndr(wa, s, true);
}

unsigned MDB_mdr_splfnd_prev_pcode_fndr(MDB_mdr_work_area_type* wa, MDB_mdr_pcode_fndr_sws_type* s, void*) {
  if (wa == nullptr || s == nullptr || s->name == nullptr || wa->pcode_fndr.cnt == 0) return MDB_FAIL;
  return mdb_mdr_postal_spell_find::get_nxt_prev_pcode_fndr(wa, s, false);
}

unsigned MDB_mdr_get_poss_pcode_str(MDB_mdr_work_area_type* wa, char const* text, void*, uint8_t* found, char* out,
                                    uint32_t out_size) {
  using namespace mdb_mdr_postal_spell_find;
  if (wa == nullptr || text == nullptr || found == nullptr || out == nullptr || out_size == 0) return MDB_FAIL;
  *found = 0;
  // Cleared before the text is looked at, so each return from here on that finds no shape leaves
  // the output empty.
  out[0] = 0;
  std::string shape;
  std::vector<uint32_t> starts;
  for (char const* p = text; *p != 0;) {
    uint32_t const bytes = CharBytes(p, wa->code_page);
    char const kind = Classify(p, bytes, wa->code_page);
    // A space is neither digit nor letter, so text that already has its separator ends here.
    if (kind == 0) return MDB_NONE;
    starts.push_back(static_cast<uint32_t>(p - text));
    shape.push_back(kind);
    p += bytes;
  }
  uint32_t const group = SecondGroup(shape);
  if (group == 0) return MDB_OK;
  std::size_t const length = std::strlen(text);
  // The starts are byte offsets, so the split falls between whole characters even where some take
  // several bytes. "B12CD" has the shape ANNAA and a second group of 3: entry 5 - 3 = 2 is offset
  // 2, giving "B1 2CD". Each listed shape is longer than its group, which keeps the index in
  // range.
  uint32_t const split = starts[shape.size() - group];
  // The result needs the text, the space and the terminator: 7 bytes for a text of 5.
  if (length + 2 > out_size) return MDB_FAIL;
  std::memcpy(out, text, split);
  out[split] = ' ';
  std::memcpy(out + split + 1, text + split, length - split);
  out[length + 1] = 0;
  *found = 1;
  return MDB_OK;
}
