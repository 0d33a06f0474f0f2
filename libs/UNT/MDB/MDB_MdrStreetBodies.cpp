/*
 * Steps through the distinct street bodies of a list, and through the distinct prefixes or
 * suffixes found with one body. Lists are streets or city, state and country localities; where a
 * list's raw entries carry a combined field, its start marks delimit the body groups, otherwise a
 * binary search over body text finds them. A prefix or suffix walk must begin with a "first" call,
 * which finds the body group of an entry and leaves a table of one record number per code in the
 * caller's struct. The next and previous calls move only within that table, and fail without it.
 * Record numbers are 1-based, while search ranges are 0-based, so many steps add or subtract 1.
 */
#include "MDB_MdrStreetBodies.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "MDB_Collation.h"
#include "MDB_MdrLabels.h"
#include "MDB_Search.h"

namespace mdb_mdr_street_bodies {

// These three values are passed to MDB_mdr_get_lbl to pick which part of the street name is
// written: body, prefix or suffix.
constexpr uint32_t kBody = 0x800006;
constexpr uint32_t kPrefixText = 0x820004;
constexpr uint32_t kSuffixText = 0x840004;

// Both 0 and 0xFFFFFFFF stand for "no restriction".
bool Unrestricted(uint32_t r) { return r == 0 || r == 0xFFFFFFFFu; }

// An empty or null map list keeps every map, so a caller without a filter need not build one.
bool Kept(uint32_t const* maps, uint32_t count, uint32_t map) {
  return count == 0 || maps == nullptr || std::find(maps, maps + count, map) != maps + count;
}

// Width of the combined field carried by the raw entries of a list (0 none).
unsigned RawWidth(MDB_mdr_work_area_type const* wa, uint8_t kind) {
  // The width is in bytes, 0 to 7. A result of 0 tells callers that the raw entries hold no start
  // marks, so groups must be found by search.
  uint32_t const f = mdb_mdr_lloc_flags(wa, kind);
  if (kind == MDB_MDR_LIST_STREETS) return (f >> 6) & 7;
  if (kind == MDB_MDR_LIST_CITY && ((f & 0x800) || (f & 0x20000))) return 0;
  if (kind != MDB_MDR_LIST_CITY && (f & 0x1000)) return 0;
  return (f >> 3) & 7;
}

// Width and prefix bits of the combined field of the entries a list's reads end on.
void DerefField(MDB_mdr_work_area_type const* wa, uint8_t kind, unsigned* w, unsigned* k) {
  // The field is described by the table where the reference chain ends, not by the list itself: a
  // city list may lead to the state or country localities, and those in turn to the streets.
  uint32_t const s = wa->street.flags;
  auto street = [&]() { *w = (s >> 6) & 7, *k = (s >> 9) & 0x1F; };
  auto locality = [&](uint32_t f) { *w = (f >> 3) & 7, *k = (f >> 6) & 0x1F; };
  auto region = [&](mdb_mdr_tbl_type const& t) {
    if (t.flags & 0x1000) street(); else locality(t.flags);
  };
  switch (kind) {
    case MDB_MDR_LIST_STREETS: street(); break;
    case MDB_MDR_LIST_CITY: {
      uint32_t const l = wa->city_lloc.flags;
      // Flag 0x20000 is tested before 0x800, so it wins when both are set. State localities are
      // preferred, and country localities serve only when the state table is empty.
      if (l & 0x20000) region(wa->state_lloc.cnt != 0 ? wa->state_lloc : wa->cntry_lloc);
      else if (l & 0x800) street();
      else locality(l);
      break;
    }
    case MDB_MDR_LIST_STATE: region(wa->state_lloc); break;
    default: region(wa->cntry_lloc); break;
  }
  // A table that gives no prefix bit count takes the street table's.
  if (*k == 0) *k = (s >> 9) & 0x1F;
}

unsigned Read(MDB_mdr_work_area_type* wa, uint8_t kind, uint8_t block_form, MDB_mdr_city_lloc_blk_info_type const& b,
              MDB_mdr_ustreet_type* e, uint32_t n) {
  // The block is handed on only in block form; otherwise the reader gets null and n counts through
  // the whole list.
  return MDB_mdr_get_lloc_rec(wa, e, n, kind, block_form, block_form ? &b : nullptr);
}

bool Progress(MDB_mdr_work_area_type* wa, uint32_t current) {
  // The callback runs only when the record number is a multiple of 16, which keeps long walks
  // cheap. A return of 0 from it asks to stop.
  if (current % 16 != 0 || wa->srch_prg_cb == nullptr) return true;
  return wa->srch_prg_cb(0, 0, wa->srch_prg_ctx) != 0;
}

// Writes the prefix or suffix of the entry at ps->current, so current must be set before the call.
unsigned PartText(MDB_mdr_work_area_type* wa, MDB_mdr_prefix_suffix_sws_type* ps, bool prefix) {
  MDB_mdr_ustreet_type e;
  if (unsigned const s = Read(wa, ps->list_kind, ps->block_form, ps->block, &e, ps->current)) return s;
  return MDB_mdr_get_lbl(wa, &e, 8, ps->name, ps->name_size, prefix ? kPrefixText : kSuffixText);
}

}  // namespace mdb_mdr_street_bodies

// Finds the run of entries between low and high whose body equals that of entry n. n is 1-based,
// but low, high and the results are 0-based: entry 5 is position 4.
unsigned get_body_range_by_deref_csc_for_street(MDB_mdr_work_area_type* wa, uint32_t n, int32_t low, int32_t high,
                                                MDB_mdr_street_sws_type const* sws, uint32_t* first, uint32_t* last) {
  using namespace mdb_mdr_street_bodies;
  MDB_mdr_ustreet_type e;
  if (unsigned const s = Read(wa, sws->list_kind, sws->block_form, sws->block, &e, n)) return s;
  char key[152] = {};
  if (unsigned const s = MDB_mdr_get_lbl(wa, &e, 8, key, 151, kBody)) return s;
  // The search works on a copy with its own name buffer, so the caller's struct and name stay as
  // they were. This also lets a caller pass a struct whose name was never set.
  MDB_mdr_street_sws_type copy = *sws;
  char name[152] = {};
  copy.name = name, copy.name_size = 151;
  unsigned status = MDB_OK;
  street_ws_type w;
  w.wa = wa, w.key = key, w.sws = &copy, w.status = &status, w.list_kind = sws->list_kind;
  // Over every collation element of the body and one more, so that a body that goes on
  // from this one is not taken for it (a letter that expands weighs as several elements).
  uint32_t elements = 0;
  mdb_chr_strlen(&wa->srt, key, &elements);
  // A key of 4 elements is compared over 5, so a body of 6 elements that begins with the same 4
  // differs at the fifth.
  w.cmp_len = elements + 1;
  int32_t p = 0;
  int32_t const c = mdb_binary_search(
      [](void* ctx, int32_t i) { return static_cast<mdb_bscf_rslt_type>(street_body_bscf(ctx, i)); }, &w, low, high,
      &p);
  // A read error inside a comparison comes back through status, not through the count, so it is
  // checked before c is used. The count c then gives the run: p = 10 and c = 3 yield 10 to 12.
  if (status != MDB_OK) return status;
  if (c <= 0) return MDB_FAIL;
  *first = static_cast<uint32_t>(p);
  *last = static_cast<uint32_t>(p + c - 1);
  return MDB_OK;
}

// Moves sws->current to a neighbouring body group and refreshes map and name from the entry
// reached. MDB_NONE means there is no further group in that direction.
unsigned get_nxt_prev_body(MDB_mdr_work_area_type* wa, MDB_mdr_street_sws_type* sws, bool forward) {
  using namespace mdb_mdr_street_bodies;
  if (wa == nullptr || sws == nullptr || sws->name == nullptr || sws->name_size == 0) return MDB_FAIL;
  if (sws->current == 0 || sws->current == 0xFFFFFFFFu) return MDB_FAIL;
  // The list as the nearest search left it; a list that cannot be chosen is an error here.
  if (sws->list_kind == MDB_MDR_LIST_CITY && !sws->block_form &&
      (!(wa->city.flags & 0x100) || wa->city_lloc.cnt == 0))
    return MDB_FAIL;
  unsigned width = 0;
  if (sws->list_kind == MDB_MDR_LIST_STREETS) {
    width = (wa->street.flags >> 6) & 7;
    // Streets need the combined field, so width 0 is an error for them. A locality list with width
    // 0 goes on to the binary search instead.
    if ((wa->street.flags & 0x4000) || width == 0) return MDB_FAIL;
  } else if (sws->list_kind <= 3) {
    width = RawWidth(wa, sws->list_kind);
  } else {
    return MDB_FAIL;
  }
  // The stored range is 0-based and current is 1-based: positions 0 to 9 become records 1 to 10.
  uint32_t const lo = static_cast<uint32_t>(sws->range_first) + 1, hi = static_cast<uint32_t>(sws->range_last) + 1;
  MDB_mdr_ustreet_type e;
  if (width != 0 && !sws->block_form) {
    // Entries carry body-group start marks: walk to the next marked entry of a kept map.
    for (;;) {
      // The stop request is asked for even at the end of the range and takes precedence over
      // MDB_NONE. Since current moves during the walk, it may rest on the last record visited
      // rather than where the call began.
      if (forward ? sws->current >= hi : sws->current <= lo) {
        if (!Progress(wa, sws->current)) return MDB_STOPPED;
        return MDB_NONE;
      }
      // The -1 is added to an unsigned number and wraps, which amounts to subtracting 1; the bound
      // test above keeps current from passing lo.
      sws->current += forward ? 1 : -1;
      if (!Progress(wa, sws->current)) return MDB_STOPPED;
      if (unsigned const s = mdb_mdr_get_raw_lloc(wa, &e, sws->current, sws->list_kind)) return s;
      // With groups starting at 1, 4 and 9, going forward from 4 gives 9 and going back gives 1.
      // Going back from 6 gives 4, the start of its own group.
      if (!e.flag) continue;
      MDB_mdr_ustreet_type d;
      // The raw entry may not carry the map, so the full record is read for the filter, and only
      // for marked entries to save reads.
      if (unsigned const s = MDB_mdr_get_lloc_rec(wa, &d, sws->current, sws->list_kind, 0, nullptr)) return s;
      if (Kept(sws->maps, sws->map_count, d.map)) break;
    }
  } else {
    // Block form searches the whole block, positions 0 to count - 1; otherwise the range set by
    // the earlier search applies.
    int32_t const low = sws->block_form ? 0 : sws->range_first;
    int32_t const high = sws->block_form ? static_cast<int32_t>(sws->block.count) - 1 : sws->range_last;
    uint32_t g1 = 0, g2 = 0;
    if (unsigned const s = get_body_range_by_deref_csc_for_street(wa, sws->current, low, high, sws, &g1, &g2)) return s;
    g1 += 1, g2 += 1;
    uint32_t candidate = 0;
    if (forward) {
      // Adds the group's size to current, so current has to be the group's first entry: for group
      // 4 to 8, 4 + 5 = 9 starts the next one.
      candidate = sws->current + (g2 - g1 + 1);
      if (candidate > static_cast<uint32_t>(high) + 1) return MDB_NONE;
    } else {
      if (sws->current <= static_cast<uint32_t>(low) + 1) return MDB_NONE;
      uint32_t p1 = 0, p2 = 0;
      // The entry just before current belongs to the previous group, whose start is wanted: from
      // 9, entry 8 lies in 4 to 8, so p1 is 3 and the candidate is 4.
      if (unsigned const s = get_body_range_by_deref_csc_for_street(wa, sws->current - 1, low, high, sws, &p1, &p2))
        return s;
      candidate = p1 + 1;
    }
    // A candidate inside the current group is no new body. Going back from 6 in group 4 to 8 finds
    // 4 and ends here, with current unchanged.
    if (candidate >= g1 && candidate <= g2) return MDB_NONE;
    sws->current = candidate;
    if (!Progress(wa, sws->current)) return MDB_STOPPED;
  }
  if (unsigned const s = Read(wa, sws->list_kind, sws->block_form, sws->block, &e, sws->current)) return s;
  sws->map = e.map;
  return MDB_mdr_get_lbl(wa, &e, 8, sws->name, sws->name_size, kBody);
}

unsigned MDB_mdr_splfnd_nxt_body(MDB_mdr_work_area_type* wa, MDB_mdr_street_sws_type* sws) {
  return get_nxt_prev_body(wa, sws, true);
}
unsigned MDB_mdr_splfnd_prev_body(MDB_mdr_work_area_type* wa, MDB_mdr_street_sws_type* sws) {
  return get_nxt_prev_body(wa, sws, false);
}

// Builds the code table for the body group of entry n and returns the text for the lowest code
// that passes the filters. The entry chosen need not be n itself.
unsigned get_first_prefix_suffix(MDB_mdr_work_area_type* wa, uint32_t n, MDB_mdr_prefix_suffix_sws_type* ps,
                                 bool prefix) {
  using namespace mdb_mdr_street_bodies;
  if (wa == nullptr || ps == nullptr) return MDB_FAIL;
  if (n == 0xFFFFFFFFu) {
    if (ps->name != nullptr && ps->name_size != 0) ps->name[0] = 0;
    return MDB_FAIL;
  }
  if (ps->name == nullptr || ps->name_size == 0) return MDB_FAIL;
  ps->name[0] = 0;
  ps->block_form = 0;
  // The list.
  ps->list_kind = MDB_MDR_LIST_STREETS;
  // The list must be the one n was counted in. Without a restriction, or when the country or state
  // has no usable locality table, that is the street list.
  if (Unrestricted(ps->restriction)) {
    ps->current = 0xFFFFFFFFu;
  } else if (ps->restriction_kind == MDB_MDR_RESTRICT_COUNTRY || ps->restriction_kind == MDB_MDR_RESTRICT_STATE) {
    bool const country = ps->restriction_kind == MDB_MDR_RESTRICT_COUNTRY;
    mdb_mdr_tbl_type const& spl = country ? wa->cntry_spl : wa->state_spl;
    mdb_mdr_tbl_type const& lloc = country ? wa->cntry_lloc : wa->state_lloc;
    if ((spl.flags & 0x2) && lloc.cnt != 0) ps->list_kind = country ? MDB_MDR_LIST_COUNTRY : MDB_MDR_LIST_STATE;
    else ps->current = 0xFFFFFFFFu;
  } else if (ps->restriction_kind == MDB_MDR_RESTRICT_CITY) {
    // In block form n counts entries within the city's block, so the block is looked up before
    // anything is read.
    if (wa->city_lloc.flags & 0x40000) {
      ps->list_kind = MDB_MDR_LIST_CITY;
      ps->block_form = 1;
      if (unsigned const s = MDB_mdr_get_city_lloc_blk_info(wa, ps->restriction, &ps->block)) return s;
    } else if ((wa->city.flags & 0x100) && wa->city_lloc.cnt != 0) {
      ps->list_kind = MDB_MDR_LIST_CITY;
    }
  } else {
    return MDB_FAIL;
  }
  if (ps->list_kind == MDB_MDR_LIST_STREETS && (wa->street.flags & 0x4000)) return MDB_FAIL;
  unsigned w = 0, k = 0;
  DerefField(wa, ps->list_kind, &w, &k);
  if (w == 0) return MDB_FAIL;
  // One bit of the field is the start mark, k bits are the prefix code and the rest the suffix
  // code: 2 bytes with k = 5 leave 16 - 5 - 1 = 10 suffix bits.
  unsigned const m = 8 * w - k - 1;
  MDB_mdr_ustreet_type base;
  if (unsigned const s = Read(wa, ps->list_kind, ps->block_form, ps->block, &base, n)) return s;
  // The body group of n.
  uint32_t g1 = n, g2 = n;
  MDB_mdr_street_sws_type view;
  view.list_kind = ps->list_kind, view.block_form = ps->block_form, view.block = ps->block;
  view.restriction = ps->restriction, view.restriction_kind = ps->restriction_kind;
  uint32_t rangeLo = 1, rangeHi = mdb_mdr_lloc_count(wa, ps->list_kind);
  // Locality lists hold the entries of many places, so the group must not run past those of the
  // restriction. The range returned is 0-based.
  if (ps->list_kind != MDB_MDR_LIST_STREETS && !ps->block_form) {
    uint32_t a = 0, b = 0;
    if (unsigned const s = MDB_mdr_get_csc_lloc_range(wa, ps->restriction, ps->list_kind, &a, &b)) return s;
    rangeLo = a + 1, rangeHi = b + 1;
  }
  uint32_t const l = wa->city_lloc.flags;
  // These city lists have no start marks in their raw entries, or are in block form, so the group
  // is found by comparing bodies.
  bool const search = ps->list_kind == MDB_MDR_LIST_CITY && (ps->block_form || (l & 0x20000) || (l & 0x800));
  if (search) {
    int32_t const low = ps->block_form ? 0 : static_cast<int32_t>(rangeLo) - 1;
    int32_t const high = ps->block_form ? static_cast<int32_t>(ps->block.count) - 1 : static_cast<int32_t>(rangeHi) - 1;
    uint32_t a = 0, b = 0;
    if (unsigned const s = get_body_range_by_deref_csc_for_street(wa, n, low, high, &view, &a, &b)) return s;
    g1 = a + 1, g2 = b + 1;
  } else {
    if (RawWidth(wa, ps->list_kind) == 0) return MDB_FAIL;
    MDB_mdr_ustreet_type e;
    // Walks back to the marked entry that opens the group, then forward to just before the next
    // mark. With marks at 4 and 9, entry 6 gives 4 to 8. A range whose first entry is reached
    // unmarked fails.
    for (;;) {
      if (unsigned const s = mdb_mdr_get_raw_lloc(wa, &e, g1, ps->list_kind)) return s;
      if (e.flag) break;
      if (g1 <= rangeLo) return MDB_FAIL;
      --g1;
    }
    while (g2 < rangeHi) {
      if (unsigned const s = mdb_mdr_get_raw_lloc(wa, &e, g2 + 1, ps->list_kind)) return s;
      if (e.flag) break;
      ++g2;
    }
  }
  ps->group_first = g1, ps->group_last = g2;
  // The code table: the first entry of the group with each code, codes below `size`. Codes of
  // fewer than 9 bits are bounded by their width; wider ones by one past the group's largest
  // code, which every code of the group but 0xFFFFFFFF (whose bound wraps to 0) lies below, so
  // that bound is taken without reading the group twice.
  unsigned const bits = prefix ? k : m;
  uint32_t const size = bits < 9 ? 1u << bits : 0xFFFFFFFFu;
  // The entries that pass, as (code, record number) pairs: the table then takes room for the
  // codes the group carries, not for every code up to the largest one (which a damaged entry
  // may put near 2^32).
  ps->code_count = 0;
  std::vector<std::pair<uint32_t, uint32_t>> passing;
  bool const sameOther = (ps->flags & MDB_MDR_PS_SAME_OTHER_PART) != 0;
  for (uint32_t i = g1; i <= g2; ++i) {
    MDB_mdr_ustreet_type e;
    if (unsigned const s = Read(wa, ps->list_kind, ps->block_form, ps->block, &e, i)) {
      // The count is already 0 here, so a later next or previous call refuses any older table
      // still held in codes_memory.
      ps->codes = nullptr;
      return s;
    }
    uint32_t const c = prefix ? e.low : e.high;
    uint32_t const other = prefix ? e.high : e.low, baseOther = prefix ? base.high : base.low;
    // With MDB_MDR_PS_SAME_OTHER_PART, a prefix counts only if its entry has the same suffix as n,
    // and the reverse for suffixes.
    if (c < size && (!sameOther || other == baseOther) && Kept(ps->maps, ps->map_count, e.map)) passing.emplace_back(c, i);
  }
  // In code order, the first entry with each code.
  std::sort(passing.begin(), passing.end());
  // Pairs sort by code, then record number, so the lowest record survives: (3,7), (1,9), (3,5)
  // become (1,9), (3,5).
  passing.erase(std::unique(passing.begin(), passing.end(), [](auto const& a, auto const& b) { return a.first == b.first; }),
                passing.end());
  // The struct owns this table between calls. codes_memory must be null or come from std::malloc
  // before the first use, and the last table is left for the caller to free.
  std::free(ps->codes_memory);
  // Room for at least one entry is requested because malloc(0) may return null, which would look
  // like a lack of memory.
  ps->codes_memory = static_cast<uint32_t*>(std::malloc(sizeof(uint32_t) * std::max<std::size_t>(passing.size(), 1)));
  ps->code_count = 0;
  if (ps->codes_memory == nullptr) return MDB_FAIL;
  ps->codes = ps->codes_memory;
  for (auto const& [code, record] : passing) ps->codes[ps->code_count++] = record;
  if (ps->code_count == 0) {
    ps->codes = nullptr;
    return MDB_FAIL;
  }
  ps->current = ps->codes[0];
  // codes points at the table only while a call runs; codes_memory keeps it for the next step.
  ps->codes = nullptr;
  return PartText(wa, ps, prefix);
}

// prefix must match the "first" call that built the table, since the table does not record which
// part its codes stand for.
unsigned get_nxt_prev_prefix_suffix(MDB_mdr_work_area_type* wa, MDB_mdr_prefix_suffix_sws_type* ps, bool forward,
                                    bool prefix) {
  using namespace mdb_mdr_street_bodies;
  if (wa == nullptr || ps == nullptr || ps->name == nullptr || ps->name_size == 0 || ps->list_kind > 3) return MDB_FAIL;
  if (ps->list_kind == MDB_MDR_LIST_STREETS && (wa->street.flags & 0x4000)) return MDB_FAIL;
  unsigned w = 0, k = 0;
  DerefField(wa, ps->list_kind, &w, &k);
  if (w == 0 || ps->codes_memory == nullptr || ps->code_count == 0) return MDB_FAIL;
  ps->codes = ps->codes_memory;
  MDB_mdr_ustreet_type e;
  if (unsigned const s = Read(wa, ps->list_kind, ps->block_form, ps->block, &e, ps->current)) {
    ps->codes = nullptr;
    return s;
  }
  uint32_t p = prefix ? e.low : e.high;
  // The table has no gaps for absent codes, so the place is found by record number: codes 1 and 3
  // sit at places 0 and 1.
  for (uint32_t i = 0; i < ps->code_count; ++i) {
    if (ps->codes[i] == ps->current) p = i;
  }
  // A current entry with no place in the table starts from the table's end.
  if (p >= ps->code_count) p = ps->code_count - 1;
  // From place 2 of 3, a forward step goes to 0 with wrapping and otherwise returns MDB_NONE,
  // leaving current and name unchanged. With a single entry, wrapping returns that entry again.
  bool const wrap = (ps->flags & MDB_MDR_PS_WRAP) != 0;
  uint32_t q = 0;
  if (forward) {
    if (p + 1 < ps->code_count) q = p + 1;
    else if (wrap) q = 0;
    else return ps->codes = nullptr, MDB_NONE;
  } else {
    if (p > 0) q = p - 1;
    else if (wrap) q = ps->code_count - 1;
    else return ps->codes = nullptr, MDB_NONE;
  }
  ps->current = ps->codes[q];
  ps->codes = nullptr;
  return PartText(wa, ps, prefix);
}

unsigned MDB_mdr_splfnd_first_prefix(MDB_mdr_work_area_type* wa, uint32_t n, MDB_mdr_prefix_suffix_sws_type* ps) {
  return get_first_prefix_suffix(wa, n, ps, true);
}
unsigned MDB_mdr_splfnd_first_suffix(MDB_mdr_work_area_type* wa, uint32_t n, MDB_mdr_prefix_suffix_sws_type* ps) {
  return get_first_prefix_suffix(wa, n, ps, false);
}
unsigned MDB_mdr_splfnd_nxt_prefix(MDB_mdr_work_area_type* wa, MDB_mdr_prefix_suffix_sws_type* ps) {
  return get_nxt_prev_prefix_suffix(wa, ps, true, true);
}
unsigned MDB_mdr_splfnd_prev_prefix(MDB_mdr_work_area_type* wa, MDB_mdr_prefix_suffix_sws_type* ps) {
  return get_nxt_prev_prefix_suffix(wa, ps, false, true);
}
unsigned MDB_mdr_splfnd_nxt_suffix(MDB_mdr_work_area_type* wa, MDB_mdr_prefix_suffix_sws_type* ps) {
  return get_nxt_prev_prefix_suffix(wa, ps, true, false);
}
unsigned MDB_mdr_splfnd_prev_suffix(MDB_mdr_work_area_type* wa, MDB_mdr_prefix_suffix_sws_type* ps) {
  return get_nxt_prev_prefix_suffix(wa, ps, false, false);
}
// The part is chosen at run time here: any nonzero prefix value walks prefixes, 0 walks suffixes.
unsigned MDB_mdr_splfnd_nxt_prefix_suffix(MDB_mdr_work_area_type* wa, MDB_mdr_prefix_suffix_sws_type* ps,
                                          uint8_t prefix) {
  return get_nxt_prev_prefix_suffix(wa, ps, true, prefix != 0);
}
unsigned MDB_mdr_splfnd_prev_prefix_suffix(MDB_mdr_work_area_type* wa, MDB_mdr_prefix_suffix_sws_type* ps,
                                           uint8_t prefix) {
  return get_nxt_prev_prefix_suffix(wa, ps, false, prefix != 0);
}
