#include "MDB_MdrAddressSearch.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "MDB_Collation.h"
#include "MDB_Frame.h"
#include "MDB_HostPort.h"
#include "MDB_MdrLabels.h"
#include "MDB_MdrRecords.h"
#include "MDB_MdrStreets.h"
#include "MDB_Search.h"

namespace mdb_mdr_address_search {

constexpr uint32_t kNone = 0xFFFFFFFFu;
constexpr uint32_t kTextSize = 151;

// The key of the postal-code run search.
struct Pcode_t {
  MDB_mdr_work_area_type* wa = nullptr;
  char name[kTextSize] = {};
  uint32_t lbl = kNone;
  uint32_t len = 0;
  unsigned status = MDB_OK;
};

unsigned Name(MDB_mdr_work_area_type* wa, MDB_mdr_upcode_type const& p, char* text) {
  text[0] = 0;
  return MDB_mdr_get_lbl(wa, &p, 3, text, kTextSize, MDB_MDR_LBL_NO_CONVERSION);
}

}  // namespace mdb_mdr_address_search

MDB_mdr_locality_prep_type::~MDB_mdr_locality_prep_type() { std::free(countries); }

unsigned mdb_mdr_prep_locality(MDB_mdr_work_area_type* wa, MDB_mdr_locality_type locality, uint32_t pcode,
                               MDB_mdr_locality_prep_type* prep) {
  using mdb_mdr_address_search::kNone;
  if (pcode != kNone) {
    prep->has_pcode = true;
    if (unsigned const s = mdb_mdr_find_exact_pcode_matches(wa, pcode, &prep->pcode_first, &prep->pcode_count))
      return s;
  }
  bool const has_locality = locality.id != 0 && locality.id != kNone && locality.kind >= 1 && locality.kind <= 3;
  if (!has_locality) return MDB_OK;
  prep->kind = locality.kind;
  if (prep->kind == 3) {
    unsigned const s = mdb_mdr_get_cntry_alpha_range(wa, locality.id, &prep->countries, &prep->country_count);
    if (s == MDB_OK && prep->countries == nullptr) return MDB_FAIL;
    return s;
  }
  if (prep->kind == 2) return mdb_mdr_get_state_spell_range(wa, locality.id, &prep->first, &prep->count);
  return MDB_mdr_find_exact_city_matches(wa, locality.id, &prep->first, &prep->count);
}

unsigned mdb_mdr_map_locality(MDB_mdr_work_area_type* wa, uint32_t map, MDB_mdr_locality_prep_type const* prep,
                              MDB_mdr_map_locality_type* out) {
  using mdb_mdr_address_search::kNone;
  *out = MDB_mdr_map_locality_type{};
  if (prep->has_pcode) {
    if (unsigned const s = mdb_mdr_get_tmap_id_for_map(wa, map, prep->pcode_first, prep->pcode_count, &out->pcode, 3,
                                                       nullptr, nullptr, nullptr))
      return s;
    if (out->pcode == kNone) {
      out->skip = true;
      return MDB_OK;
    }
  }
  if (prep->kind == 3) {
    uint32_t first = 0, last = 0;
    unsigned const s = mdb_mdr_get_tmap_cntry_ids_for_maps(wa, map, prep->countries, prep->country_count, &first, &last);
    if (s == MDB_NONE) {
      out->skip = true;
      return MDB_OK;
    }
    if (s != MDB_OK) return s;
    for (uint32_t i = first; i <= last && i < prep->country_count; ++i) out->cscs.push_back({prep->countries[i].number, 3});
  } else if (prep->kind == 2) {
    uint32_t number = kNone;
    if (unsigned const s = mdb_mdr_get_tmap_id_for_map(wa, map, prep->first, prep->count, &number, 9, nullptr, nullptr,
                                                       nullptr))
      return s;
    if (number == kNone) out->skip = true;
    else out->cscs.push_back({number, 2});
  } else if (prep->kind == 1) {
    uint32_t number = kNone;
    uint8_t flag = 0;
    if (unsigned const s = mdb_mdr_get_tmap_id_for_map(wa, map, prep->first, prep->count, &number, 1, &flag,
                                                       &out->first_city, &out->city_count))
      return s;
    if (number == kNone) {
      out->skip = true;
    } else if (flag) {
      // A flagged city stands for a postal code of the map.
      out->flagged = true;
      out->pcode = number;
    } else {
      out->cscs.push_back({number, 1});
    }
  }
  return MDB_OK;
}

uint8_t mdb_mdr_exact_pcode_bscf(void* context, int32_t i) {
  using namespace mdb_mdr_address_search;
  auto* k = static_cast<Pcode_t*>(context);
  if (i < 0 || static_cast<uint32_t>(i) >= k->wa->pcode.cnt) {
    k->status = MDB_FAIL;
    return MDB_BSCF_FAIL;
  }
  MDB_mdr_upcode_type p;
  if ((k->status = MDB_mdr_get_pcode(k->wa, &p, static_cast<uint32_t>(i) + 1)) != MDB_OK) return MDB_BSCF_FAIL;
  if (k->lbl != kNone && k->lbl == p.lbl) return MDB_BSCF_MATCH;
  char text[kTextSize];
  if ((k->status = Name(k->wa, p, text)) != MDB_OK) return MDB_BSCF_FAIL;
  int const c = mdb_chr_strncmp_lvls(&k->wa->srt, k->name, text, k->len, 0);
  return c < 0 ? MDB_BSCF_KEY_LESS : c > 0 ? MDB_BSCF_KEY_GREATER : MDB_BSCF_MATCH;
}

unsigned mdb_mdr_find_exact_pcode_matches(MDB_mdr_work_area_type* wa, uint32_t n, uint32_t* first, uint32_t* count) {
  using namespace mdb_mdr_address_search;
  if (wa == nullptr || first == nullptr || count == nullptr) return MDB_FAIL;
  if (n == kNone || n == 0 || n > wa->pcode.cnt || wa->pcode.cnt > 0x7FFFFFFFu) return MDB_FAIL;
  MDB_mdr_upcode_type p;
  if (unsigned const s = MDB_mdr_get_pcode(wa, &p, n)) return s;
  Pcode_t k;
  Pcode_t* key = &k;
  key->wa = wa;
  if (unsigned const s = Name(wa, p, key->name)) return s;
  key->lbl = (wa->pcode.flags & 0x4) ? p.lbl : kNone;
  key->len = mdb_chr_strlen(&wa->srt, key->name, nullptr) + 1;
  int32_t at = 0;
  int32_t const found = mdb_binary_search(
      [](void* c, int32_t i) { return static_cast<mdb_bscf_rslt_type>(mdb_mdr_exact_pcode_bscf(c, i)); }, key, 0,
      static_cast<int32_t>(wa->pcode.cnt) - 1, &at);
  if (key->status != MDB_OK) return key->status;
  *first = static_cast<uint32_t>(at) + 1;
  *count = static_cast<uint32_t>(found);
  return MDB_OK;
}

unsigned MDB_mdr_get_addr_frmt_info(MDB_mdr_work_area_type* wa, uint32_t n, uint64_t* value) {
  if (wa == nullptr || value == nullptr) return MDB_FAIL;
  *value = 0;
  mdb_mdr_tbl_type const& t = wa->adr_fmt;
  if (n == 0 || n > t.cnt) return MDB_NONE;
  uint64_t const at = t.ofs + uint64_t{n - 1} * t.rec_sz;
  uint32_t pos = 0;
  for (uint32_t bit = 0; bit < 2; ++bit) {
    if ((t.flags & (1u << bit)) == 0) continue;
    uint8_t b[4] = {};
    if (at + pos > 0x7FFFFFFF) return MDB_FAIL;
    if (unsigned const s = mdb_fread(wa->file, static_cast<int32_t>(at + pos), b, 4, nullptr)) return s;
    uint64_t const v = b[0] | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24;
    *value |= bit == 0 ? v : v << 32;
    pos += 4;
  }
  return MDB_OK;
}

namespace mdb_mdr_address_search {

// The merge of found addresses: more(i) gives the i-th new record (false past the last).
template <class More>
void Merge(MDB_mdr_ainfo_type* found, uint16_t count, uint16_t more_count, More more) {
  if (found == nullptr || count == 0) return;
  MDB_mdr_ainfo_type next;
  if (found[0].map == 0) {
    for (uint16_t i = 0; i < more_count && i < count && more(i, &next); ++i) found[i] = next;
    return;
  }
  uint32_t from = 0;
  for (uint16_t i = 0; i < more_count && more(i, &next); ++i) {
    uint32_t at = from;
    while (at < count && found[at].ainfo.key < next.ainfo.key) ++at;
    if (at >= count) return;
    std::memmove(&found[at + 1], &found[at], sizeof(MDB_mdr_ainfo_type) * (count - 1 - at));
    found[at] = next;
    from = at + 1;
  }
}

}  // namespace mdb_mdr_address_search

void mdb_mdr_merge_ainfo(MDB_mdr_ainfo_type* found, uint16_t count, uint32_t map, MDB_ainfo_type const* results,
                         uint16_t result_count) {
  if (results == nullptr) return;
  mdb_mdr_address_search::Merge(found, count, result_count, [&](uint16_t i, MDB_mdr_ainfo_type* out) {
    if (results[i].nmbr < 0) return false;
    *out = MDB_mdr_ainfo_type{};
    out->map = map;
    out->ainfo = results[i];
    return true;
  });
}

void mdb_mdr_merge_found_ainfo(MDB_mdr_ainfo_type* found, uint16_t count, MDB_mdr_ainfo_type const* more,
                               uint16_t more_count) {
  if (more == nullptr) return;
  mdb_mdr_address_search::Merge(found, count, more_count, [&](uint16_t i, MDB_mdr_ainfo_type* out) {
    if (more[i].map == 0) return false;
    *out = more[i];
    return true;
  });
}

unsigned MDB_mdr_adr_srch(MDB_mdr_work_area_type* wa, MDB_mdr_strt_mtch_type const* matches, uint32_t match_count,
                          char const* nmbr, MDB_mdr_locality_type locality, uint32_t pcode, MDB_mdr_ainfo_type* found,
                          uint16_t count, MDB_uline_type* line, uint16_t line_opts, MDB_ainfo_type* per_map,
                          uint16_t per_map_count, uint8_t full_name, uint8_t* found_list, uint32_t found_list_size) {
  return MDB_mdr_adr_srch_ex(wa, matches, match_count, nmbr, locality, pcode, found, count, line, line_opts, per_map,
                             per_map_count, full_name, found_list, found_list_size, nullptr);
}

unsigned MDB_mdr_adr_srch_ex(MDB_mdr_work_area_type* wa, MDB_mdr_strt_mtch_type const* matches, uint32_t match_count,
                             char const* nmbr, MDB_mdr_locality_type locality, uint32_t pcode,
                             MDB_mdr_ainfo_type* found, uint16_t count, MDB_uline_type* line, uint16_t line_opts,
                             MDB_ainfo_type* per_map, uint16_t per_map_count, uint8_t full_name, uint8_t* found_list,
                             uint32_t found_list_size, MDB_adr_lnk_cache_hook_type* extra) {
  using namespace mdb_mdr_address_search;
  if (wa == nullptr || (found == nullptr && count != 0) || (matches == nullptr && match_count != 0)) return MDB_FAIL;
  for (uint16_t i = 0; i < count; ++i) {
    found[i] = MDB_mdr_ainfo_type{};  // map 0, number -1, key 0x7FFFFFFF
  }
  // The locality and postal code in the index.
  MDB_mdr_locality_prep_type loc;
  if (unsigned const s = mdb_mdr_prep_locality(wa, locality, pcode, &loc)) return s;

  unsigned code = MDB_OK;
  MDB_mdr_map_locality_type mine;
  for (uint32_t m = 0; m < match_count && code == MDB_OK; ++m) {
    MDB_mdr_strt_mtch_type const& match = matches[m];
    if ((code = MDB_mdr_load_usr_data(wa, match.map, 0)) != MDB_OK) break;
    // The map's own numbers of the locality and the postal code; every city of the run
    // that the map holds.
    code = mdb_mdr_map_locality(wa, match.map, &loc, &mine);
    bool const skip = mine.skip;
    std::vector<MDB_csc_type>& cscs = mine.cscs;
    uint32_t const map_pcode = mine.pcode;
    if (code == MDB_OK && !skip && loc.kind == 1 && !mine.flagged && mine.city_count > 1) {
      cscs.clear();
      for (uint32_t i = 0; i < mine.city_count && code == MDB_OK; ++i) {
        MDB_mdr_ucity_type c;
        code = MDB_mdr_get_city(wa, &c, mine.first_city + i);
        if (code == MDB_OK) cscs.push_back({c.number, 1});
      }
    }
    bool searched = false;
    if (code == MDB_OK && !skip) {
      MDB_dsrd_adr_type d;
      d.nmbr = nmbr;
      d.street = match.street;
      d.cscs = cscs.empty() ? nullptr : cscs.data();
      d.csc_cnt = static_cast<uint32_t>(cscs.size());
      d.pcode = map_pcode;
      d.exact = match.exact;
      d.cache = extra;
      auto* tile = static_cast<MDB_work_area_tag_type*>(wa->cur_map);
      code = tile == nullptr ? MDB_FAIL
                             : MDB_adr_srch(tile, &d, line, line_opts, per_map, per_map_count,
                                            match.prefixed ? 1 : full_name, found_list, found_list_size);
      searched = code == MDB_OK;
    }
    unsigned const released = MDB_mdr_rel_usr_data(wa, match.map);
    if (code == MDB_OK) code = released;
    if (code != MDB_OK) break;
    if (wa->srch_prg_cb != nullptr) {
      uint8_t const percent = static_cast<uint8_t>(static_cast<uint32_t>((m + 1.0) / match_count * 100.0 + 0.5));
      if (wa->srch_prg_cb(1, percent, wa->srch_prg_ctx) == 0) {
        code = MDB_STOPPED;
        break;
      }
    }
    if (searched) mdb_mdr_merge_ainfo(found, count, match.map, per_map, per_map_count);
  }
  return code;
}
