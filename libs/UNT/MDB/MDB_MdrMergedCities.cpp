/*
 * Merges the city search and the postal-code finder search into one name-ordered list by holding a
 * current entry of each and showing whichever comes first in the direction of travel. The nearest
 * call places both sides at the typed text; a next or previous call then advances the side that
 * supplied the last entry and chooses again. A side that runs out is marked done and drops out of
 * the comparison. The nearest call has to come first, because the steps rely on the two positions,
 * the done flags and the direction it leaves in the state.
 */
#include "MDB_MdrMergedCities.h"

#include "MDB_Collation.h"
#include "MDB_MdrLabels.h"

namespace mdb_mdr_merged_cities {

constexpr uint32_t kNameOptions = MDB_MDR_LBL_NO_CONVERSION;

// Bits 25 and 26 of the city flags; flags of 0x04000000 give 2, the value that keeps the finders
// out of the list.
uint32_t Marks(MDB_mdr_merged_city_sws_type const* m) { return (m->city_search.flags >> 25) & 3; }

// Whether the finder list of the restriction (kind 9 a state, 10 a country spelling) can be
// walked; any other kind: whether the index has finders.
bool is_pcode_fnd_avail(MDB_mdr_work_area_type* wa, uint32_t kind, uint32_t number) {
  // The range itself is discarded, only the status of the lookup matters.
  uint32_t first = 0, last = 0;
  if (kind == 10) return mdb_mdr_get_cntry_pcode_fndr_range(wa, number, &first, &last) == MDB_OK;
  if (kind == 9) return mdb_mdr_get_state_pcode_fndr_range(wa, number, &first, &last) == MDB_OK;
  return wa->pcode_fndr.cnt != 0;
}

bool Available(MDB_mdr_work_area_type* wa, MDB_mdr_merged_city_sws_type const* m) {
  return is_pcode_fnd_avail(wa, m->finder_search.restriction_kind, m->finder_search.restriction);
}

uint32_t Length(MDB_mdr_work_area_type* wa, char const* s) { return MDB_chr_coll_elem_cnt(&wa->srt, s); }

// The city's name against the finder's over the longer of their lengths.
int CompareNames(MDB_mdr_work_area_type* wa, MDB_mdr_merged_city_sws_type const* m) {
  // Taking the longer length keeps a name that merely begins the other from counting as equal:
  // with one element a letter, "Bad" and "Baden" are compared over 5 elements, not 3.
  char const* a = m->city_search.name;
  char const* b = m->finder_search.name;
  uint32_t const la = Length(wa, a), lb = Length(wa, b);
  return mdb_chr_strncmp_lvls(&wa->srt, a, b, la > lb ? la : lb, 0);
}

// Writes the name of the record already held into the buffer again without moving the search, so a
// comparison does not depend on what the buffer holds by then.
unsigned ReloadCity(MDB_mdr_work_area_type* wa, MDB_mdr_city_sws_type* s) {
  return MDB_mdr_get_lbl(wa, &s->city, 1, s->name, s->name_size, kNameOptions);
}

unsigned ReloadFinder(MDB_mdr_work_area_type* wa, MDB_mdr_pcode_fndr_sws_type* s) {
  return MDB_mdr_get_lbl(wa, &s->finder, 16, s->name, s->name_size, kNameOptions);
}

// One city step over the whole table without wrap; mode0 steps in mode 0 this once.
unsigned StepCity(MDB_mdr_work_area_type* wa, MDB_mdr_city_sws_type* s, bool forward, bool mode0) {
  // The caller's flags come back whatever the step returns; the changes hold for this one step.
  uint32_t const flags = s->flags;
  s->flags &= ~MDB_MDR_CITY_WRAP;
  if (mode0) s->flags &= ~3u;
  unsigned const st = forward ? MDB_mdr_splfnd_nxt_city(wa, s) : MDB_mdr_splfnd_prev_city(wa, s);
  s->flags = flags;
  return st;
}

unsigned StepFinder(MDB_mdr_work_area_type* wa, MDB_mdr_pcode_fndr_sws_type* s, bool forward, void* extra) {
  return forward ? MDB_mdr_splfnd_nxt_pcode_fndr(wa, s, extra) : MDB_mdr_splfnd_prev_pcode_fndr(wa, s, extra);
}

unsigned set_cur_match(MDB_mdr_work_area_type* wa, MDB_mdr_merged_city_sws_type* m) {
  if (m->cities_done && m->finders_done) return MDB_NONE;
  if (m->cities_done) {
    m->finder_current = 1;
  } else if (m->finders_done) {
    m->finder_current = 0;
  } else {
    int const r = CompareNames(wa, m);
    // An equal pair goes to opposite sides in the two directions, so going back retraces the order
    // shown going forward.
    bool const city = m->forward ? r <= 0 : r > 0;
    m->finder_current = city ? 0 : 1;
  }
  return MDB_OK;
}

// Next (forward) or previous: first, on a change of direction, the list that is not current
// is brought to the same side, then the current list moves.
unsigned Move(MDB_mdr_work_area_type* wa, MDB_mdr_merged_city_sws_type* m, bool forward, void* extra) {
  if (wa == nullptr || m == nullptr) return MDB_FAIL;
  MDB_mdr_city_sws_type* c = &m->city_search;
  MDB_mdr_pcode_fndr_sws_type* f = &m->finder_search;
  // The waiting side stands beyond the current entry in the old direction and must get to its
  // other side before the two are compared. In mode 0 with cities A, D and finders B, C, going
  // forward with B current, the city waits at D; turning back steps it to A, the finder finds
  // nothing before B, and A is shown.
  if ((m->forward != 0) != forward) {
    if (!Available(wa, m) || Marks(m) == 2) {
      m->finders_done = 1;
      m->finder_current = 0;
    } else if (!m->finder_current) {
      unsigned st = MDB_OK;
      // A finder that ran off the end still stands on its last record, so a plain step back would
      // skip it. Searching for the current city's name places it afresh, which needs that name in
      // the buffer first.
      if (m->finders_done) {
        st = ReloadCity(wa, c);
        if (st == MDB_OK) st = MDB_mdr_splfnd_nrst_pcode_fndr(wa, c->name, f);
      } else {
        st = StepFinder(wa, f, forward, extra);
      }
      m->finders_done = st != MDB_OK;
    } else if (m->cities_done) {
      // The city side comes back into play only if this step succeeds.
      if (StepCity(wa, c, forward, true) == MDB_OK) m->cities_done = 0;
    } else {
      m->cities_done = StepCity(wa, c, forward, false) != MDB_OK;
    }
    m->forward = forward ? 1 : 0;
  }
  if (m->finder_current) {
    unsigned const st = StepFinder(wa, f, forward, extra);
    if (st == MDB_NONE) {
      m->finders_done = 1;
    } else if (st != MDB_OK) {
      return st;
    }
    if (!m->cities_done) {
      if (unsigned const r = ReloadCity(wa, c)) return r;
      // In mode 3 the first name_len elements of the last finder's name stand in for the typed
      // text, which the state does not keep. A waiting city that differs there lies outside the
      // listing, so the end is reported.
      if (m->finders_done && (c->flags & 3) == 3 &&
          mdb_chr_strncmp_lvls(&wa->srt, c->name, f->name, f->name_len, 0) != 0)
        return MDB_NONE;
    }
  } else {
    unsigned const st = StepCity(wa, c, forward, false);
    if (st == MDB_NONE) {
      m->cities_done = 1;
    } else if (st != MDB_OK) {
      return st;
    }
    if (!m->finders_done && Available(wa, m)) {
      if (unsigned const r = ReloadFinder(wa, f)) return r;
    }
  }
  return set_cur_match(wa, m);
}

}  // namespace mdb_mdr_merged_cities

unsigned MDB_mdr_splfnd_nrst_merged_city(MDB_mdr_work_area_type* wa, char const* text,
                                         MDB_mdr_merged_city_sws_type* m, uint8_t use_cache) {
  using namespace mdb_mdr_merged_cities;
  if (wa == nullptr || text == nullptr || m == nullptr) return MDB_FAIL;
  m->cities_done = m->finders_done = 0;
  m->forward = 1;
  if (wa->city.cnt != 0) {
    unsigned const st = MDB_mdr_splfnd_nrst_city(wa, text, &m->city_search, use_cache);
    if (st == MDB_NONE) {
      m->cities_done = 1;
    } else if (st != MDB_OK) {
      return st;
    }
  } else {
    m->cities_done = 1;
  }
  if (wa->pcode_fndr.cnt != 0) {
    if (Marks(m) == 2) {
      m->finders_done = 1;
    } else {
      unsigned const st = MDB_mdr_splfnd_nrst_pcode_fndr(wa, text, &m->finder_search);
      if (st == MDB_NONE) {
        m->finders_done = 1;
      } else if (st != MDB_OK) {
        return st;
      }
    }
  } else {
    m->finders_done = 1;
  }
  // A search past its last name can settle on an entry before the text. Such a side is dropped
  // when the other is not before it: for "M", city "Z" and finder "C" start the list at "Z".
  if (!m->cities_done && !m->finders_done) {
    uint32_t const n = Length(wa, text);
    bool const cityBefore = mdb_chr_strncmp_lvls(&wa->srt, m->city_search.name, text, n, 0) < 0;
    bool const finderBefore = mdb_chr_strncmp_lvls(&wa->srt, m->finder_search.name, text, n, 0) < 0;
    if (cityBefore && !finderBefore) {
      m->cities_done = 1;
    } else if (finderBefore && !cityBefore) {
      m->finders_done = 1;
    } else if (cityBefore && finderBefore) {
      // With both before the text the later name is the nearer and stays: city "B" and finder "C"
      // for "M" leave the finder. On equal names the city stays.
      if (CompareNames(wa, m) < 0) {
        m->cities_done = 1;
      } else {
        m->finders_done = 1;
      }
    }
  }
  return set_cur_match(wa, m);
}

unsigned MDB_mdr_splfnd_nxt_merged_city(MDB_mdr_work_area_type* wa, MDB_mdr_merged_city_sws_type* m, void* extra) {
  return mdb_mdr_merged_cities::Move(wa, m, true, extra);
}

unsigned MDB_mdr_splfnd_prev_merged_city(MDB_mdr_work_area_type* wa, MDB_mdr_merged_city_sws_type* m, void* extra) {
  return mdb_mdr_merged_cities::Move(wa, m, false, extra);
}
