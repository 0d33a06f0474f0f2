/*
 * Positions a caller on a city in the name-sorted city table and steps on from there.
 * MDB_splfnd_nrst_city narrows the table to names that share the text's beginning, applies the
 * country or state restriction, binary searches for the text and moves to a city that Acceptable
 * passes. Progress lives in MDB_city_sws_type: current is the number of the city last looked at,
 * and the restriction and city_count left by that search steer the later next and previous calls,
 * so it has to run first.
 */
#include "MDB_CitySpellFind.h"

#include <cstring>

#include "MDB_Collation.h"
#include "MDB_Labels.h"
#include "MDB_PlaceRecords.h"
#include "MDB_Points.h"
#include "MDB_Search.h"

namespace mdb_city_spell_find {

// Room for 150 bytes of text and a terminator; longer text is cut.
constexpr uint32_t kKeySize = 151;

bool GoOn(MDB_work_area_tag_type* area) {
  // A callback that returns 0 stops the search, which the callers report as MDB_STOPPED.
  return area->srch_prg_cb == nullptr || area->srch_prg_cb(1, 0, area->srch_prg_ctx) != 0;
}

// The city record of the number, moved to its chain's first record.
unsigned ReadBase(MDB_work_area_tag_type* area, uint32_t number, mdb_csc_rec_type* r) {
  *r = mdb_csc_rec_type{};
  r->kind = MDB_CSC_CITY, r->num = number;
  if (unsigned const s = mdb_csc_get_rec(area, r)) return s;
  return mdb_csc_get_base_or_last_rec(area, r, true);
}

// The city's name into the state's buffer: its label, or the label of the point it is.
unsigned LoadName(MDB_work_area_tag_type* area, MDB_city_sws_type* sws, mdb_csc_rec_type const& r) {
  // A caller that wants no name passes no buffer, and then no label is read.
  if (sws->name == nullptr || sws->name_size == 0) return MDB_OK;
  sws->name[0] = 0;
  if (r.ref != 0xFFFFFFFFu) {
    MDB_upnt_type local;
    MDB_upnt_type* p = sws->point ? sws->point : &local;
    MDB_init_pnt(p, r.ref);
    if (unsigned const s = MDB_get_pnt(area, p, nullptr)) return s;
    return MDB_get_lbl_id_ex(area, p, 4, sws->name, sws->name_size, MDB_LBL_MAP_CODE_PAGE, nullptr);
  }
  return mdb_get_lbl_offset(area, r.lbl, sws->name, sws->name_size, MDB_LBL_MAP_CODE_PAGE, nullptr, nullptr);
}

// Where the city's region reference stands against the restriction: 0 inside, 1 after it
// (the key sorts before), 2 before it.
mdb_bscf_rslt_type RegionOrder(MDB_city_sws_type const* sws, uint32_t parent) {
  // With -1 in both fields there is no restriction, so the name alone decides a search.
  if (sws->country == -1 && sws->state == -1) return MDB_BSCF_MATCH;
  uint32_t const number = parent & 0x3FFF;
  // A state_count of 0xFFFF marks a restriction to a single state rather than a run of a country's
  // states.
  bool const one_state = sws->state_count == 0xFFFF;
  if (number == 0 || (parent & 0x4000)) {
    // A country reference; a city without reference counts as after every country.
    if (number == 0) return MDB_BSCF_KEY_LESS;
    auto const f = static_cast<int32_t>(number);
    // A city that refers only to the country itself never matches a single state; it counts as
    // placed after that country's states.
    if (one_state) return f < sws->country ? MDB_BSCF_KEY_GREATER : MDB_BSCF_KEY_LESS;
    if (f == sws->country) return MDB_BSCF_MATCH;
    return f < sws->country ? MDB_BSCF_KEY_GREATER : MDB_BSCF_KEY_LESS;
  }
  auto const e = static_cast<int32_t>(number);
  if (e < sws->state) return MDB_BSCF_KEY_GREATER;
  if (one_state) return e == sws->state ? MDB_BSCF_MATCH : MDB_BSCF_KEY_LESS;
  if (sws->state_count == 0) return e == sws->state ? MDB_BSCF_KEY_GREATER : MDB_BSCF_KEY_LESS;
  // With state 12 and state_count 3 the states 12, 13 and 14 match, while 11 lies before the range
  // and 15 after it.
  return e < sws->state + sws->state_count ? MDB_BSCF_MATCH : MDB_BSCF_KEY_LESS;
}

// What the comparator needs, plus a way out for errors: the search itself can only be told to
// stop, so the read status is kept here and has to be checked before the search result is used.
struct Context_t {
  MDB_work_area_tag_type* area;
  MDB_city_sws_type* sws;
  char const* key;  // null: the region test alone
  uint32_t length;  // collation elements compared
  unsigned status;
};

// Orders by name first and by region among equal names, which is the order the table must have for
// the search to work. Each probe overwrites sws->current and the name buffer, so after a search
// they describe the last probe, not the result, and the result has to be read again.
mdb_bscf_rslt_type CityCompare(void* context, int32_t index) {
  auto* c = static_cast<Context_t*>(context);
  MDB_city_sws_type* sws = c->sws;
  sws->current = static_cast<uint32_t>(index) + 1;
  mdb_csc_rec_type r;
  if (unsigned const s = ReadBase(c->area, sws->current, &r)) {
    c->status = s;
    return MDB_BSCF_FAIL;
  }
  if (unsigned const s = LoadName(c->area, sws, r)) {
    c->status = s;
    return MDB_BSCF_FAIL;
  }
  if (c->key != nullptr) {
    int const order = mdb_chr_strncmp_lvls(&c->area->srt, c->key, sws->name ? sws->name : "", c->length, 0);
    if (order < 0) return MDB_BSCF_KEY_LESS;
    if (order > 0) return MDB_BSCF_KEY_GREATER;
  }
  return RegionOrder(sws, r.parent);
}

struct StateContext_t {
  MDB_work_area_tag_type* area;
  int32_t country;
  unsigned status;
};

// Works on a region table ordered by country, where the states of one country form a single run of
// matches.
mdb_bscf_rslt_type StateCompare(void* context, int32_t index) {
  auto* c = static_cast<StateContext_t*>(context);
  mdb_csc_rec_type r;
  r.kind = MDB_CSC_REGION, r.num = static_cast<uint32_t>(index) + 1;
  unsigned s = mdb_csc_get_rec(c->area, &r);
  if (s == MDB_OK) s = mdb_csc_get_base_or_last_rec(c->area, &r, true);
  if (s != MDB_OK) {
    c->status = s;
    return MDB_BSCF_FAIL;
  }
  auto const country = static_cast<int32_t>(r.ref);
  if (c->country < country) return MDB_BSCF_KEY_LESS;
  if (c->country > country) return MDB_BSCF_KEY_GREATER;
  return MDB_BSCF_MATCH;
}

// Reads city `number` into the state's current record: whether it is a result (its region
// passes, it starts its chain or stands alone, and it is a point when only points count).
unsigned Acceptable(MDB_work_area_tag_type* area, MDB_city_sws_type* sws, uint32_t number, bool* ok,
                    mdb_csc_rec_type* out) {
  // Set before any test, so current moves even when the city is refused or cannot be read.
  sws->current = number;
  mdb_csc_rec_type r;
  r.kind = MDB_CSC_CITY, r.num = number;
  if (unsigned const s = mdb_csc_get_rec(area, &r)) return s;
  *ok = (r.chain == 0 || r.chain == 1) && RegionOrder(sws, r.parent) == MDB_BSCF_MATCH &&
        (!sws->points_only || r.ref != 0xFFFFFFFFu);
  *out = r;
  return MDB_OK;
}

// One step to the next acceptable city within [low, high] (numbers from 1).
unsigned Step(MDB_work_area_tag_type* area, MDB_city_sws_type* sws, bool forward, bool wrap, uint32_t low, uint32_t high) {
  // The starting city is not tested itself. Coming back to it under wrap ends the search, and the
  // loop makes at most city_count attempts. On MDB_NONE, current stays on the last city tested,
  // which need not be the starting one.
  uint32_t const start = sws->current;
  uint32_t candidate = start;
  for (uint32_t i = 0; i < sws->city_count; ++i) {
    if (!GoOn(area)) return MDB_STOPPED;
    candidate = forward ? candidate + 1 : candidate - 1;
    if (candidate < low || candidate > high) {
      if (!wrap) return MDB_NONE;
      // With cities 4 to 9, a forward step from 9 goes on at 4 and a backward step from 4 at 9.
      candidate = forward ? low : high;
    }
    if (candidate == start) return MDB_NONE;
    bool ok = false;
    mdb_csc_rec_type r;
    if (unsigned const s = Acceptable(area, sws, candidate, &ok, &r)) return s;
    if (ok) {
      if (unsigned const s = LoadName(area, sws, r)) return s;
      sws->nearest = static_cast<int32_t>(sws->current);
      return MDB_OK;
    }
  }
  return MDB_NONE;
}

// Brings a 0-based position into [first, last]: below to the start (the end under wrap),
// above to the end (the start under wrap).
int32_t IntoRange(int32_t pos, int32_t first, int32_t last, bool wrap) {
  if (pos < first) return wrap ? last : first;
  if (pos > last) return wrap ? first : last;
  return pos;
}

}  // namespace mdb_city_spell_find

unsigned MDB_splfnd_nrst_city(MDB_work_area_tag_type* area, char const* text, uint8_t points_only, uint32_t country,
                              uint32_t state, MDB_city_sws_type* sws, uint32_t* count) {
  using namespace mdb_city_spell_find;
  if (area == nullptr || sws == nullptr || text == nullptr) return MDB_FAIL;
  sws->points_only = points_only;
  sws->nearest = 0;
  char key[kKeySize] = {};
  std::strncpy(key, text, kKeySize - 1);
  uint32_t const cities = area->lbl_recs[2].cnt;
  // Point results need bit 1 of lbl_flags; without it no city is looked at.
  if ((points_only && (area->lbl_flags & 2) == 0) || cities == 0) return MDB_NONE;
  sws->city_count = cities;
  uint32_t const mode = sws->flags & 3;
  uint32_t const end = (sws->flags >> 3) & 7;
  bool const wrap = end == 1, stop = end == 0;
  // Narrowing to the cities whose names begin with the text, without restriction.
  sws->country = sws->state = -1;
  sws->state_count = 0;
  int32_t first = 0, last = static_cast<int32_t>(cities) - 1;
  int32_t matched = 0;
  // Mode 3 narrows by the full length, modes 1 and 2 by one element less: a name_len of 5 keeps
  // the cities that agree in the first 4. The restriction is still off here, so the result is one
  // unbroken run of names. No match at all ends the query.
  if (sws->name_len > 1 && mode != 0) {
    Context_t c{area, sws, key, mode == 3 ? sws->name_len : sws->name_len - 1u, MDB_OK};
    int32_t at = 0;
    int32_t const n = mdb_binary_search(CityCompare, &c, first, last, &at);
    if (c.status != MDB_OK) return c.status;
    if (n == 0) return MDB_NONE;
    first = at, last = at + n - 1;
  }
  // The restriction.
  sws->country = static_cast<int32_t>(country);
  // The casts turn 0xFFFFFFFF into -1, which means no restriction.
  sws->state = static_cast<int32_t>(state);
  if (sws->state != -1) {
    sws->state_count = 0xFFFF;
    mdb_csc_rec_type r;
    r.kind = MDB_CSC_REGION, r.num = state;
    if (unsigned const s = mdb_csc_get_rec(area, &r)) return s;
    // A given state overrides the country argument: the country is taken from the state's own
    // record.
    sws->country = static_cast<int32_t>(r.ref);
  } else if (sws->country != -1) {
    StateContext_t c{area, sws->country, MDB_OK};
    int32_t at = 0;
    int32_t const n = mdb_binary_search(StateCompare, &c, 0, static_cast<int32_t>(area->lbl_recs[1].cnt) - 1, &at);
    if (c.status != MDB_OK) return c.status;
    // The country becomes a run of state numbers: matches at indexes 11 to 13 give state 12 and
    // state_count 3.
    sws->state_count = static_cast<uint16_t>(n);
    sws->state = at + 1;
  }
  if (!GoOn(area)) return MDB_STOPPED;
  size_t const key_len = std::strlen(key);
  if (key_len > 0 && key[key_len - 1] == 1) key[key_len - 1] = 0;
  // The position of the text among the names (then regions) of the range.
  Context_t c{area, sws, key, sws->name_len, MDB_OK};
  int32_t pos = 0;
  // pos is the first match or, when nothing matches, the place where the text would be inserted.
  // That can be one past the end, hence the clamp that follows.
  matched = mdb_binary_search(CityCompare, &c, first, last, &pos);
  if (c.status != MDB_OK) return c.status;
  pos = IntoRange(pos, first, last, wrap);
  // Mode 1 moves behind the matches and mode 2 in front of them: for a run at 20 to 22 they land
  // on 23 and 19, while the other modes stay on 20. Either move can leave the range, so it is
  // clamped once more.
  if (mode == 1) pos += matched;
  if (mode == 2) pos -= 1;
  pos = IntoRange(pos, first, last, wrap);
  if (!GoOn(area)) return MDB_STOPPED;
  sws->nearest = pos;
  uint32_t const low = static_cast<uint32_t>(first) + 1, high = static_cast<uint32_t>(last) + 1;
  bool ok = false;
  mdb_csc_rec_type r;
  if (unsigned const s = Acceptable(area, sws, static_cast<uint32_t>(pos) + 1, &ok, &r)) return s;
  if (ok) {
    if (unsigned const s = LoadName(area, sws, r)) return s;
  }
  bool second_stage = ok;
  if (!ok) {
    // A failed Step has moved current, so the state is kept to let the opposite direction start
    // from the same city.
    MDB_city_sws_type const saved = *sws;
    unsigned s = Step(area, sws, mode != 2, wrap, low, high);
    if (s == MDB_NONE && stop) {
      *sws = saved;
      // Nothing was found in the wanted direction, so the other one is tried without wrap. A city
      // found this way keeps second_stage false and is returned as it is.
      s = Step(area, sws, mode == 2, false, low, high);
      if (s != MDB_OK) return s;
    } else if (s != MDB_OK) {
      return s;
    } else {
      second_stage = true;
    }
  }
  if (second_stage && ((sws->flags & 7) == 2 || (mode != 2 && (sws->flags & MDB_CITY_SWS_LAST)))) {
    // The first (or last) city of the name found.
    char name[kKeySize] = {};
    // The name is copied because the probes of the next search overwrite sws->name.
    if (sws->name) std::strncpy(name, sws->name, kKeySize - 1);
    Context_t n{area, sws, name, sws->name_len, MDB_OK};
    int32_t at = 0;
    matched = mdb_binary_search(CityCompare, &n, first, last, &at);
    if (n.status != MDB_OK) return n.status;
    // For equal names at 20 to 22 the search gives 20, and the last one is 20 + 3 - 1 = 22.
    if (matched > 0 && (sws->flags & MDB_CITY_SWS_LAST)) at += matched - 1;
    at = IntoRange(at, first, last, false);
    sws->nearest = at;
    if (unsigned const s = Acceptable(area, sws, static_cast<uint32_t>(at) + 1, &ok, &r)) return s;
    if (ok) {
      if (unsigned const s = LoadName(area, sws, r)) return s;
    } else if (unsigned const s = Step(area, sws, mode == 2, false, low, high)) {
      return s;
    }
  }
  // Replaces the 0-based position stored earlier with the city's number, which counts from 1.
  sws->nearest = static_cast<int32_t>(sws->current);
  // Counts the matches of the latest search: those of the city's name if the step above ran,
  // otherwise those of the text, which may be 0.
  if (count) *count = static_cast<uint32_t>(matched);
  return MDB_OK;
}

// Steps through the whole table, not just the narrowed names, so it can run on into names that do
// not begin with the text. The restriction still applies, and the end of the table gives MDB_NONE.
unsigned MDB_splfnd_nxt_city(MDB_work_area_tag_type* area, MDB_city_sws_type* sws, uint8_t) {
  if (area == nullptr || sws == nullptr) return MDB_FAIL;
  return mdb_city_spell_find::Step(area, sws, true, false, 1, sws->city_count);
}

// The mirror of MDB_splfnd_nxt_city: it ends with MDB_NONE before city 1.
unsigned MDB_splfnd_prev_city(MDB_work_area_tag_type* area, MDB_city_sws_type* sws, uint8_t) {
  if (area == nullptr || sws == nullptr) return MDB_FAIL;
  return mdb_city_spell_find::Step(area, sws, false, false, 1, sws->city_count);
}

// Goes straight to a city by its number, counted from 1, under the restriction held in sws. A
// refused city gives MDB_NONE with the name buffer unchanged, but current has already moved to it,
// so a later step starts from there.
unsigned mdb_get_city_with_idx(MDB_work_area_tag_type* area, MDB_city_sws_type* sws, uint8_t, uint32_t city) {
  using namespace mdb_city_spell_find;
  if (area == nullptr || sws == nullptr) return MDB_FAIL;
  bool ok = false;
  mdb_csc_rec_type r;
  if (unsigned const s = Acceptable(area, sws, city, &ok, &r)) return s;
  if (!ok) return MDB_NONE;
  if (unsigned const s = LoadName(area, sws, r)) return s;
  sws->nearest = static_cast<int32_t>(sws->current);
  return MDB_OK;
}
