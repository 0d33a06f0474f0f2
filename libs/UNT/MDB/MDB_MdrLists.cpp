#include "MDB_MdrLists.h"

#include "MDB_HostPort.h"
#include "MDB_MdrLabels.h"
#include "MDB_MdrRecords.h"

namespace mdb_mdr_lists {

bool LanguagePasses(MDB_mdr_uspelling_type const& s, uint32_t options, bool all_langs) {
  if (all_langs) return true;
  if ((s.is_base || s.every_lang) && (options & MDB_MDR_LIST_STRICT_LANGUAGE) == 0) return true;
  return s.lang != 0 && s.lang == MDB_get_language();
}

// Whether the spelling n is listed: its language, then (streets only) its base's localities.
unsigned Listed(MDB_mdr_work_area_type* wa, uint32_t n, bool country, uint32_t options, bool all_langs, bool* listed,
                MDB_mdr_uspelling_type* spelling) {
  *listed = false;
  unsigned const s = country ? MDB_mdr_get_cntry_alpha_spl(wa, spelling, n) : MDB_mdr_get_state_alpha_spl(wa, spelling, n);
  if (s != MDB_OK) return s;
  if (!LanguagePasses(*spelling, options, all_langs)) return MDB_OK;
  uint32_t const flags = country ? wa->cntry_spl.flags : wa->state_spl.flags;
  if ((options & MDB_MDR_LIST_STREETS_ONLY) && (flags & 0x2)) {
    MDB_mdr_uspelling_type base;
    unsigned const b = country ? mdb_mdr_get_base_cntry(wa, &base, n) : mdb_mdr_get_base_state(wa, &base, n);
    if (b != MDB_OK) return b;
    bool const streets = country ? (base.lloc != 0 || base.lloc2 != 0) : base.lloc != 0;
    if (!streets) return MDB_OK;
  }
  *listed = true;
  return MDB_OK;
}

uint32_t BaseOf(MDB_mdr_uspelling_type const& s, uint32_t n) { return s.is_base || s.base == 0 ? n : s.base; }

// From position start (inclusive) in the direction, the first listed country spelling.
unsigned StepCountry(MDB_mdr_work_area_type* wa, MDB_mdr_cntry_spell_sws_type* st, int64_t start, bool forward) {
  for (int64_t n = start;; n += forward ? 1 : -1) {
    if (n <= 0 || n > wa->cntry_spl.cnt) {
      st->cur = static_cast<uint32_t>(n < 0 ? 0 : n);
      return MDB_NONE;
    }
    MDB_mdr_uspelling_type s;
    bool listed = false;
    if (unsigned const r = Listed(wa, static_cast<uint32_t>(n), true, st->options, st->all_langs != 0, &listed, &s)) {
      st->cur = static_cast<uint32_t>(n);
      return r;
    }
    if (!listed) continue;
    st->cur = static_cast<uint32_t>(n);
    st->result = BaseOf(s, st->cur);
    if (st->name != nullptr && st->name_sz != 0) {
      return MDB_mdr_get_lbl(wa, &s, 10, st->name, st->name_sz, MDB_MDR_LBL_NO_CONVERSION);
    }
    return MDB_OK;
  }
}

// The names of the current state spelling and of its country.
unsigned LoadStateLabels(MDB_mdr_work_area_type* wa, MDB_mdr_state_spell_sws_type* st, MDB_mdr_uspelling_type const& s) {
  if (st->name != nullptr && st->name_sz != 0) {
    if (unsigned const r = MDB_mdr_get_lbl(wa, &s, 9, st->name, st->name_sz, MDB_MDR_LBL_NO_CONVERSION)) return r;
  }
  if (st->cntry_name == nullptr || st->cntry_name_sz == 0) return MDB_OK;
  st->cntry_name[0] = 0;
  MDB_mdr_ustate_alpha_type list;
  if (unsigned const r = MDB_mdr_get_state_alpha(wa, &list, s.list)) return r;
  uint32_t city = 0, state = 0, country = 0;
  if (unsigned const r = MDB_mdr_get_city_st_cntry(wa, list.map, 0x4000 | list.country, &city, &state, &country, false)) {
    return r;
  }
  if (wa->lbl.sz != 0) return MDB_mdr_get_lbl(wa, &country, 6, st->cntry_name, st->cntry_name_sz, MDB_MDR_LBL_NO_CONVERSION);
  MDB_mdr_tmap_lbl_info_type const label{list.map, country};
  return MDB_mdr_get_lbl(wa, &label, 7, st->cntry_name, st->cntry_name_sz, MDB_MDR_LBL_NO_CONVERSION);
}

// From position start in the direction: over all state spellings, or over the filtered
// country's range of the country state table.
unsigned StepState(MDB_mdr_work_area_type* wa, MDB_mdr_state_spell_sws_type* st, int64_t start, bool forward) {
  bool const filtered = st->cntry_filter != 0 && st->cntry_filter != 0xFFFFFFFF;
  int64_t const lo = filtered ? st->first_pos : 1;
  int64_t const hi = filtered ? st->last_pos : wa->state_spl.cnt;
  for (int64_t p = start;; p += forward ? 1 : -1) {
    if (p < lo || p > hi || p <= 0) {
      uint32_t const at = static_cast<uint32_t>(p < 0 ? 0 : p);
      if (filtered) {
        st->pos = at;
      } else {
        st->cur = at;
      }
      return MDB_NONE;
    }
    uint32_t n = static_cast<uint32_t>(p);
    if (filtered) {
      st->pos = n;
      if (unsigned const r = MDB_mdr_get_cntry_state_id(wa, n, &n)) return r;
    }
    MDB_mdr_uspelling_type s;
    bool listed = false;
    if (unsigned const r = Listed(wa, n, false, st->options, st->all_langs != 0, &listed, &s)) {
      st->cur = n;
      return r;
    }
    if (!listed) continue;
    st->cur = n;
    st->result = BaseOf(s, n);
    return LoadStateLabels(wa, st, s);
  }
}

}  // namespace mdb_mdr_lists

unsigned MDB_mdr_get_first_cntry(MDB_mdr_work_area_type* wa, MDB_mdr_cntry_spell_sws_type* state) {
  if (wa == nullptr || state == nullptr) return MDB_FAIL;
  return mdb_mdr_lists::StepCountry(wa, state, 1, true);
}

unsigned MDB_mdr_get_next_cntry(MDB_mdr_work_area_type* wa, MDB_mdr_cntry_spell_sws_type* state) {
  if (wa == nullptr || state == nullptr) return MDB_FAIL;
  return mdb_mdr_lists::StepCountry(wa, state, int64_t{state->cur} + 1, true);
}

unsigned MDB_mdr_get_prev_cntry(MDB_mdr_work_area_type* wa, MDB_mdr_cntry_spell_sws_type* state) {
  if (wa == nullptr || state == nullptr) return MDB_FAIL;
  return mdb_mdr_lists::StepCountry(wa, state, int64_t{state->cur} - 1, false);
}

unsigned MDB_mdr_get_first_state(MDB_mdr_work_area_type* wa, MDB_mdr_state_spell_sws_type* state) {
  if (wa == nullptr || state == nullptr) return MDB_FAIL;
  if (state->cntry_filter == 0 || state->cntry_filter == 0xFFFFFFFF) {
    return mdb_mdr_lists::StepState(wa, state, 1, true);
  }
  // The country's range of the country state table.
  if (wa->cntry_state.cnt == 0) return MDB_NONE;
  uint32_t first = 0, last = 0;
  unsigned const r = mdb_mdr_get_cntry_state_range(wa, state->cntry_filter, &first, &last);
  if (r != MDB_OK) return r;
  state->first_pos = first;
  state->last_pos = last;
  return mdb_mdr_lists::StepState(wa, state, first, true);
}

unsigned MDB_mdr_get_next_state(MDB_mdr_work_area_type* wa, MDB_mdr_state_spell_sws_type* state) {
  if (wa == nullptr || state == nullptr) return MDB_FAIL;
  bool const filtered = state->cntry_filter != 0 && state->cntry_filter != 0xFFFFFFFF;
  return mdb_mdr_lists::StepState(wa, state, int64_t{filtered ? state->pos : state->cur} + 1, true);
}

unsigned MDB_mdr_get_prev_state(MDB_mdr_work_area_type* wa, MDB_mdr_state_spell_sws_type* state) {
  if (wa == nullptr || state == nullptr) return MDB_FAIL;
  bool const filtered = state->cntry_filter != 0 && state->cntry_filter != 0xFFFFFFFF;
  return mdb_mdr_lists::StepState(wa, state, int64_t{filtered ? state->pos : state->cur} - 1, false);
}
