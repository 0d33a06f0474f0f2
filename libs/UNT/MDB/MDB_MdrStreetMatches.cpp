/*
 * Turns a street chosen in a locality's list into its per-map matches. Choose selects the list and
 * its range, Find locates the entry's body group and the run of identical names inside it, and the
 * match list walks those positions, run first. An alphabet adds further rounds, in which Variants
 * spells neighbouring names and each one found goes through Find again. Choose may rewrite the
 * entry number, so it has to run before Find. Entry numbers are 1-based while ranges, groups and
 * runs are 0-based, so the code shifts by one wherever the two meet.
 */
#include "MDB_MdrStreetMatches.h"

#include <algorithm>
#include <cstring>

#include "MDB_Collation.h"
#include "MDB_MdrLabels.h"
#include "MDB_Search.h"

namespace mdb_mdr_street_matches {

// Has to stay equal to the literal in mdb_mdr_street_body_bscf, so that the search key and the
// entries it is compared with are read with the same label options.
constexpr uint32_t kBody = 0x800006;
constexpr uint32_t kFullName = 0x800004;

// The list a locality selects, as a street search state without name, and its range.
struct List_t {
  // The default range 0 to -1 is empty, and street_srch finds nothing in it.
  MDB_mdr_street_sws_type view;
  int32_t low = 0, high = -1;
};

// Both ends are inclusive and 0-based. A failed lookup leaves the old range in place.
unsigned Range(MDB_mdr_work_area_type* wa, List_t* l) {
  uint32_t a = 0, b = 0;
  unsigned const s = MDB_mdr_get_csc_lloc_range(wa, l->view.restriction, l->view.list_kind, &a, &b);
  if (s != MDB_OK) return s;
  l->low = static_cast<int32_t>(a), l->high = static_cast<int32_t>(b);
  return MDB_OK;
}

// The restriction 0xFFFFFFFF makes street_srch treat the list as unrestricted. An empty street
// table gives high = -1, again an empty range.
void Streets(MDB_mdr_work_area_type* wa, List_t* l) {
  l->view.list_kind = MDB_MDR_LIST_STREETS;
  l->view.restriction = 0xFFFFFFFFu;
  l->low = 0, l->high = static_cast<int32_t>(wa->street.cnt) - 1;
}

// Chooses the list of the locality; a city block entry is turned into the region locality
// record it stands for.
unsigned Choose(MDB_mdr_work_area_type* wa, MDB_mdr_locality_type loc, uint32_t* entry, List_t* l) {
  // The whole street table is the default; each return of MDB_OK that picks no other list leaves
  // it in force.
  Streets(wa, l);
  if (loc.id == 0 || loc.id == 0xFFFFFFFFu) return MDB_OK;
  auto regional = [&](uint8_t kind, uint32_t id) -> unsigned {
    // A region without a list of its own falls back to the street table, and the entry then counts
    // within that table.
    if (mdb_mdr_lloc_count(wa, kind) == 0) return MDB_OK;
    l->view.list_kind = kind;
    l->view.restriction = id;
    l->view.restriction_kind = kind == MDB_MDR_LIST_STATE ? MDB_MDR_RESTRICT_STATE : MDB_MDR_RESTRICT_COUNTRY;
    return Range(wa, l);
  };
  switch (loc.kind) {
    case 3: return regional(MDB_MDR_LIST_COUNTRY, loc.id);
    case 2: return regional(MDB_MDR_LIST_STATE, loc.id);
    case 1: {
      uint32_t const f = wa->city_lloc.flags;
      // Without 0x40000 the city has ordinary records and is searched like a region. With it, the
      // city is a block of packed positions in a region's list, which also needs 0x20000.
      if (!(f & 0x40000)) {
        if (wa->city_lloc.cnt == 0) return MDB_OK;
        l->view.list_kind = MDB_MDR_LIST_CITY;
        l->view.restriction = loc.id;
        l->view.restriction_kind = MDB_MDR_RESTRICT_CITY;
        return Range(wa, l);
      }
      if (!(f & 0x20000)) return MDB_FAIL;
      MDB_mdr_city_lloc_blk_info_type block;
      if (unsigned const s = MDB_mdr_get_city_lloc_blk_info(wa, loc.id, &block)) return s;
      // The entry is 1-based within the block, so 0 would underflow in the subtraction below.
      // Region 0 is refused because a restriction of 0 means no restriction to the search.
      if (*entry == 0 || *entry > block.count || block.region == 0) return MDB_FAIL;
      uint32_t value = 0;
      if (unsigned const s = MDB_mdr_get_bit_pckd_city_lloc_sc_ndx(wa, &value, block.start, block.bits, *entry - 1))
        return s;
      *entry = value + block.base;
      // The state list is preferred, and the country list serves only when there are no state
      // records. The entry now counts in that list: a packed value of 5 with base 100 becomes
      // entry 105.
      if (wa->state_lloc.cnt != 0) return regional(MDB_MDR_LIST_STATE, block.region);
      if (wa->cntry_lloc.cnt != 0) return regional(MDB_MDR_LIST_COUNTRY, block.region);
      return MDB_FAIL;
    }
    default: return MDB_OK;
  }
}

// First and count of the body group (bf, bc) and of the run of identical names (rf, rc), with
// 0-based firsts.
struct Found_t { uint32_t bf = 0, bc = 0, rf = 0, rc = 0; };

// The names come from the entry itself unless both texts are given. With given texts the label
// stays kMdbMdrNoLabel and the prefix 0, so the body search compares text only; the entry number
// still serves as the position that steers the run search.
unsigned Find(MDB_mdr_work_area_type* wa, List_t const& l, uint32_t entry, bool drop, char const* bodyText,
              char const* fullText, Found_t* out) {
  char body[152] = {}, full[152] = {}, name[152] = {};
  uint32_t label = kMdbMdrNoLabel;
  uint8_t p = 0;
  if (bodyText == nullptr || fullText == nullptr) {
    MDB_mdr_ustreet_type e;
    if (unsigned const s = MDB_mdr_get_lloc_rec(wa, &e, entry, l.view.list_kind, 0, nullptr)) return s;
    label = e.lbl, p = e.byte;
    if (unsigned const s = MDB_mdr_get_lbl(wa, &e, 2, full, 151, kFullName)) return s;
    if (unsigned const s = MDB_mdr_get_lbl(wa, &e, drop ? 8 : 2, body, 151, kBody)) return s;
  } else {
    // Copying at most 151 bytes into zeroed 152-byte buffers keeps the terminator whatever the
    // length of the text.
    std::strncpy(body, bodyText, 151);
    std::strncpy(full, fullText, 151);
  }
  // The search writes into the name buffer of its state, so it gets a copy and the caller's list
  // stays unchanged.
  MDB_mdr_street_sws_type view = l.view;
  view.name = name, view.name_size = 151;
  unsigned status = MDB_OK;
  street_ws_type w;
  w.wa = wa, w.sws = &view, w.status = &status, w.list_kind = view.list_kind;
  // The extra element takes the end of the name into the comparison: "Oak" is compared over 4
  // elements and so does not match "Oakland".
  w.key = body, w.cmp_len = MDB_chr_coll_elem_cnt(&wa->srt, body) + 1;
  w.key_label = label, w.key_prefix = p, w.key_pos = static_cast<int32_t>(entry) - 1;
  // Narrowed by the acceleration table or the locality index as the spell-find's searches are.
  w.compare = &mdb_mdr_street_body_bscf;
  int32_t at = 0;
  int32_t const c = street_srch(&w, l.low, l.high, &at);
  if (status != MDB_OK) return status;
  w.compare = nullptr;
  out->bf = static_cast<uint32_t>(at), out->bc = c > 0 ? static_cast<uint32_t>(c) : 0;
  // This returns before the check for an empty group, so such an entry can have a run even when bc
  // is 0.
  if ((mdb_mdr_lloc_flags(wa, view.list_kind) & 0x2) && p == 0 && bodyText == nullptr) {
    return mdb_mdr_find_exact_strt_mtch_msb(wa, entry, view.list_kind, &out->rf, &out->rc);
  }
  // Without a group the run is empty and placed at the entry itself, which callers can still use
  // as a position.
  if (out->bc == 0) {
    out->rf = entry - 1, out->rc = 0;
    return MDB_OK;
  }
  w.key = full, w.cmp_len = MDB_chr_coll_elem_cnt(&wa->srt, full) + 1;
  // Names within a group need not be in order, so a mismatch is steered by position towards the
  // entry. For entry 12 (position 11), a mismatch at 10 sends the search right and one at 12 sends
  // it left.
  int32_t const r = mdb_binary_search(
      [](void* ctx, int32_t i) { return static_cast<mdb_bscf_rslt_type>(mdb_mdr_exact_street_name_bscf(ctx, i)); },
      &w, static_cast<int32_t>(out->bf), static_cast<int32_t>(out->bf + out->bc) - 1, &at);
  if (status != MDB_OK) return status;
  out->rf = r > 0 ? static_cast<uint32_t>(at) : entry - 1;
  out->rc = r > 0 ? static_cast<uint32_t>(r) : 0;
  return MDB_OK;
}

// Neighbouring names of a variant alphabet: the entry's name counted up like an odometer
// whose digits run through the alphabet, from its last character leftwards; the first
// position changed is the fastest digit, and each change further left puts the characters
// to its right back as they were. Every candidate is searched in prefix mode over the
// locality's list; each one found gives a further round of matches (add). Ends with 0 when
// no position is left, the alphabet has fewer than two characters or a search fails; 2 when
// the output is full; the block position's read failure is returned.
template <typename Add_t>
unsigned Variants(MDB_mdr_work_area_type* wa, MDB_mdr_locality_type loc, List_t const& l, uint32_t entry,
                  char const* alphabet, Add_t add) {
  uint32_t const n = static_cast<uint32_t>(std::strlen(alphabet));
  // With one character there is no successor to change to.
  if (n < 2) return MDB_OK;
  // The block of a city in block form: the found positions turn into region records.
  MDB_mdr_city_lloc_blk_info_type block;
  bool const blockForm = loc.kind == 1 && loc.id != 0 && loc.id != 0xFFFFFFFFu && (wa->city_lloc.flags & 0x40000);
  if (blockForm && MDB_mdr_get_city_lloc_blk_info(wa, loc.id, &block) != MDB_OK) return MDB_OK;
  char working[152] = {}, copy[152] = {};
  MDB_mdr_ustreet_type e;
  if (MDB_mdr_get_lloc_rec(wa, &e, entry, l.view.list_kind, 0, nullptr) != MDB_OK ||
      MDB_mdr_get_lbl(wa, &e, 2, working, 151, kBody) != MDB_OK)
    return MDB_OK;
  std::memcpy(copy, working, sizeof(copy));
  uint32_t first = 0, last = 0;
  if (!blockForm && l.view.list_kind != MDB_MDR_LIST_STREETS &&
      MDB_mdr_get_csc_lloc_range(wa, l.view.restriction, l.view.list_kind, &first, &last) != MDB_OK)
    return MDB_OK;
  // Starting one past the end with k on the last letter makes the first call of next step left
  // onto the last character, as if a digit had just run out.
  uint32_t const len = static_cast<uint32_t>(std::strlen(working));
  uint32_t pos = len, k = n - 1;
  int64_t remembered = -1;
  auto same = [&](char a, char b) {
    char const x[2] = {a, 0}, y[2] = {b, 0};
    return mdb_chr_strncmp_lvls(&wa->srt, x, y, 1, 255) == 0;
  };
  // Produces the next candidate in working, or false when no position is left. With alphabet "ABC"
  // and name "AB" the candidates are AC, BB, BC, CB and CC; the name itself is not among them.
  auto next = [&]() -> bool {
    if (k < n - 1) {
      working[pos] = alphabet[++k];
      return true;
    }
    for (;;) {
      if (pos == 0) return false;
      --pos;
      uint32_t j = 0;
      while (j < n - 1 && !same(working[pos], alphabet[j])) ++j;
      // The scan stops before the last letter, so a character that is last in the alphabet and one
      // that is not in it look alike: neither has a successor, and the carry moves on to the left.
      if (j == n - 1) continue;
      working[pos] = alphabet[j + 1];
      k = j + 1;
      if (remembered < 0) {
        remembered = pos;
      } else if (pos < remembered) {
        // After a change further left, the characters to its right return to the original name and
        // counting restarts at the fastest digit. In the example, AC is followed by BB: the B
        // comes back from copy.
        std::memcpy(working + pos + 1, copy + pos + 1, len - pos - 1);
        pos = static_cast<uint32_t>(remembered) + 1;
        k = n - 1;
      }
      return true;
    }
  };
  // A bound on the candidates of a hostile name and alphabet.
  for (uint32_t tries = 0; tries < 4096 && next(); ++tries) {
    char name[152] = {};
    MDB_mdr_street_sws_type sws;
    // Flags 3 selects prefix mode, where a street matches when it begins with the candidate's
    // name_len elements.
    sws.name = name, sws.name_size = 151, sws.flags = 3;
    sws.name_len = static_cast<uint8_t>(MDB_chr_coll_elem_cnt(&wa->srt, working));
    sws.restriction = loc.id;
    // The kinds for a region or city are the ones the search restricts by. Without a locality the
    // list is chosen before the kind is looked at.
    sws.restriction_kind = loc.id == 0 || loc.id == 0xFFFFFFFFu ? 17u
                           : loc.kind == 3                      ? 10u
                           : loc.kind == 2                      ? 9u
                                                                : 1u;
    unsigned const s = MDB_mdr_splfnd_nrst_street(wa, working, &sws, 0);
    if (s == MDB_NONE) continue;
    // A failed search ends the neighbours quietly, and the matches already written stay valid for
    // the caller.
    if (s != MDB_OK) return MDB_OK;
    uint32_t found = sws.current;
    // The search of a block city answers with a position in the block, while add expects an entry
    // of the region's list, so it is converted as in Choose.
    if (blockForm) {
      uint32_t value = 0;
      if (unsigned const b = MDB_mdr_get_bit_pckd_city_lloc_sc_ndx(wa, &value, block.start, block.bits, found - 1))
        return b;
      found = value + block.base;
    }
    unsigned const r = add(found);
    if (r == MDB_NO_ROOM) return r;
    if (r != MDB_OK) return MDB_OK;
  }
  return MDB_OK;
}

}  // namespace mdb_mdr_street_matches

// Unlike street_body_bscf, this leaves current, map and label of the state alone and writes only
// its name buffer. It also checks the position against the list's size before reading.
uint8_t mdb_mdr_street_body_bscf(void* context, int32_t i) {
  auto* w = static_cast<street_ws_type*>(context);
  MDB_mdr_street_sws_type* sws = w->sws;
  uint32_t const n = static_cast<uint32_t>(i) + 1;
  uint32_t const total = sws->block_form ? sws->block.count : mdb_mdr_lloc_count(w->wa, sws->list_kind);
  if (i < 0 || n > total) {
    *w->status = MDB_FAIL;
    return MDB_BSCF_FAIL;
  }
  MDB_mdr_ustreet_type e;
  *w->status = MDB_mdr_get_lloc_rec(w->wa, &e, n, sws->list_kind, sws->block_form, sws->block_form ? &sws->block : nullptr);
  if (*w->status != MDB_OK) return MDB_BSCF_FAIL;
  // Equal index labels are equal names: no text needs reading.
  if (e.lbl != kMdbMdrNoLabel && e.lbl == w->key_label && e.byte == 0) return MDB_BSCF_MATCH;
  if ((*w->status = MDB_mdr_get_lbl(w->wa, &e, 8, sws->name, sws->name_size, 0x800006)) != MDB_OK) return MDB_BSCF_FAIL;
  int const r = mdb_chr_strncmp_lvls(&w->wa->srt, w->key, sws->name, w->cmp_len, 0);
  if (r < 0) return MDB_BSCF_KEY_LESS;
  if (r > 0) return MDB_BSCF_KEY_GREATER;
  return MDB_BSCF_MATCH;
}

unsigned mdb_mdr_find_street_matches(MDB_mdr_work_area_type* wa, uint32_t entry, uint8_t kind, uint32_t restriction,
                                     uint32_t* body_first, uint32_t* body_count, uint32_t* run_first,
                                     uint32_t* run_count, uint8_t drop_prefix, char const* body, char const* full) {
  using namespace mdb_mdr_street_matches;
  if (wa == nullptr || body_first == nullptr || body_count == nullptr || run_first == nullptr ||
      run_count == nullptr || kind > 3)
    return MDB_FAIL;
  List_t l;
  Streets(wa, &l);
  if (kind != MDB_MDR_LIST_STREETS) {
    l.view.list_kind = kind, l.view.restriction = restriction;
    l.view.restriction_kind = kind == 1 ? MDB_MDR_RESTRICT_CITY : kind == 2 ? MDB_MDR_RESTRICT_STATE : MDB_MDR_RESTRICT_COUNTRY;
    if (unsigned const s = Range(wa, &l)) return s;
  }
  Found_t f;
  // The outputs are written only after success, so a failure leaves the caller's values as they
  // were.
  if (unsigned const s = Find(wa, l, entry, drop_prefix != 0, body, full, &f)) return s;
  *body_first = f.bf, *body_count = f.bc, *run_first = f.rf, *run_count = f.rc;
  return MDB_OK;
}

unsigned MDB_mdr_get_street_mtch_list(MDB_mdr_work_area_type* wa, uint32_t entry, MDB_mdr_strt_mtch_type* matches,
                                      uint32_t* count, uint32_t capacity, uint32_t const* maps, uint32_t map_count,
                                      uint8_t exact_only, MDB_mdr_locality_type locality, uint8_t whole_names,
                                      char const* alphabet) {
  using namespace mdb_mdr_street_matches;
  // A null output is accepted only with capacity 0, where the first match to be written ends the
  // call with MDB_NO_ROOM.
  if (wa == nullptr || count == nullptr || (matches == nullptr && capacity != 0)) return MDB_FAIL;
  *count = 0;
  List_t l;
  if (unsigned const s = Choose(wa, locality, &entry, &l)) return s;
  Found_t f;
  if (unsigned const s = Find(wa, l, entry, whole_names == 0, nullptr, nullptr, &f)) return s;
  uint32_t roundStart = *count;
  // Adds the entries from..to, with to exclusive. The map filter and the one-per-map rule apply to
  // unprefixed entries; each prefixed entry gets its own match unless whole names are asked for,
  // when it is skipped.
  auto pass = [&](uint32_t from, uint32_t to, bool run) -> unsigned {
    for (uint32_t e = from; e < to; ++e) {
      MDB_mdr_ustreet_type s;
      if (unsigned const st = MDB_mdr_get_lloc_rec(wa, &s, e + 1, l.view.list_kind, 0, nullptr)) return st;
      bool const prefixed = s.byte != 0;
      if (prefixed && whole_names) continue;
      if (!prefixed) {
        if (map_count != 0 && maps != nullptr && std::find(maps, maps + map_count, s.map) == maps + map_count) continue;
        bool held = false;
        // Only the current round is searched, so a map may appear again in the round of a
        // neighbouring name.
        for (uint32_t i = roundStart; i < *count; ++i) held = held || (matches[i].map == s.map && !matches[i].prefixed_too);
        if (held) continue;
      }
      // Tested after the filters, so a full output is reported only when another match really
      // needs a place.
      if (*count >= capacity) return MDB_NO_ROOM;
      MDB_mdr_strt_mtch_type& m = matches[(*count)++];
      m.map = s.map;
      m.street = s.map_lbl & 0x3FFFFFu;
      m.exact = run && whole_names ? 1 : 0;
      m.prefixed = m.prefixed_too = prefixed ? 1 : 0;
    }
    return MDB_OK;
  };
  // One round: the run of the entry, then the rest of its body group before and after it.
  auto round = [&](Found_t const& g) -> unsigned {
    roundStart = *count;
    if (unsigned const s = pass(g.rf, g.rf + g.rc, true)) return s;
    if (!exact_only && g.bc != 0) {
      // With a group at 10 to 19 and a run at 13 to 15, the passes cover 13-15, 10-12 and 16-19.
      // The max calls keep both passes from starting before the group when the run does. An empty
      // run makes the two passes cover the whole group.
      if (unsigned const s = pass(g.bf, std::max(g.bf, g.rf), false)) return s;
      if (unsigned const s = pass(std::max(g.bf, g.rf + g.rc), g.bf + g.bc, false)) return s;
    }
    return MDB_OK;
  };
  if (unsigned const s = round(f)) return s;
  if (alphabet == nullptr) return MDB_OK;
  return Variants(wa, locality, l, entry, alphabet, [&](uint32_t next) -> unsigned {
    // Each neighbour gets its own group and run, and round moves roundStart so that duplicates are
    // judged afresh.
    Found_t g;
    if (unsigned const s = Find(wa, l, next, whole_names == 0, nullptr, nullptr, &g)) return s;
    return round(g);
  });
}

unsigned MDB_mdr_get_max_street_mtch_cnt(MDB_mdr_work_area_type* wa, uint32_t entry, uint32_t,
                                         MDB_mdr_locality_type locality, uint8_t whole_names, uint32_t* count) {
  using namespace mdb_mdr_street_matches;
  if (wa == nullptr || count == nullptr) return MDB_FAIL;
  *count = wa->map.cnt;
  // Prefixed entries are counted on top of the maps, because the one-per-map rule does not limit
  // them. When no list carries prefixes, or whole names are wanted, the map count alone is
  // returned.
  bool const prefixes = (wa->street.flags & 0x20) || (wa->state_lloc.flags & 0x4) || (wa->cntry_lloc.flags & 0x4);
  if (wa->srt.file == nullptr || whole_names || !prefixes) return MDB_OK;
  List_t l;
  // A locality whose list cannot be chosen does not fail the count; the street table is used
  // instead.
  if (Choose(wa, locality, &entry, &l) != MDB_OK) Streets(wa, &l);
  Found_t f;
  if (unsigned const s = Find(wa, l, entry, true, nullptr, nullptr, &f)) return s;
  for (uint32_t e = f.bf; e < f.bf + f.bc; ++e) {
    MDB_mdr_ustreet_type s;
    if (unsigned const st = MDB_mdr_get_lloc_rec(wa, &s, e + 1, l.view.list_kind, 0, nullptr)) return st;
    if (s.byte != 0) ++*count;
  }
  return MDB_OK;
}
