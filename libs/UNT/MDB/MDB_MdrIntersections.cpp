/*
 * Finds the crossings of two streets given as two lists of street matches. Two matches are
 * searched together only when they lie on the same map: the map is loaded, the locality is worked
 * out for it, the tile is searched into per_map, and the map is released. The crossings are then
 * merged into found, which stays ordered by key across maps. The per_map buffer is shared by all
 * pairs, so each merge has to come before the next search. A key of 0xFF ends a result list and
 * marks a free place in found, and map 0 in its first record means that nothing has been stored
 * yet.
 */
#include "MDB_MdrIntersections.h"

#include <cstring>
#include <vector>

#include "MDB_Frame.h"
#include "MDB_HostPort.h"
#include "MDB_MdrAddressSearch.h"
#include "MDB_MdrFile.h"
#include "MDB_MdrRecords.h"
#include "MDB_Search.h"

namespace mdb_mdr_intersections {

constexpr uint32_t kNone = 0xFFFFFFFFu;
constexpr uint8_t kEmpty = 0xFF;

// True when the crossing is among the found ones of its key. The found ones are ordered by
// key, so those of the same key form one run; it is searched whole, since the previous
// result of the same map may have been placed behind some of it.
bool AlreadyFound(MDB_mdr_iinfo_type const* found, uint16_t count, MDB_iinfo_type const& result) {
  // The scan ends at the first larger key: with keys 1, 2, 2, 5 and a result of key 2, three
  // records are looked at and the 5 stops it.
  for (uint32_t k = 0; k < count && found[k].iinfo.key <= result.key; ++k) {
    if (found[k].iinfo.key == result.key && do_iinfos_match(&found[k].iinfo, &result)) return true;
  }
  return false;
}

}  // namespace mdb_mdr_intersections

// Expects the results in ascending key order, since the first batch is copied as it stands and
// each later insertion starts behind the previous one. The list keeps its length: what is pushed
// past count is dropped.
void mdb_mdr_merge_iinfo(MDB_mdr_iinfo_type* found, uint16_t count, uint32_t map, MDB_iinfo_type const* results,
                         uint16_t n) {
  using namespace mdb_mdr_intersections;
  if (found == nullptr || results == nullptr || count == 0) return;
  // The list is still empty, so the results go in directly, with nothing to compare or move.
  if (found[0].map == 0) {
    for (uint16_t i = 0; i < n && i < count && results[i].key != kEmpty; ++i) {
      found[i].map = map;
      found[i].iinfo = results[i];
    }
    return;
  }
  uint32_t from = 0;
  for (uint16_t i = 0; i < n && results[i].key != kEmpty; ++i) {
    if (AlreadyFound(found, count, results[i])) return;
    uint32_t at = from;
    while (at < count && found[at].iinfo.key <= results[i].key) ++at;
    // Each record in the list has a key no larger than this one. The remaining results have keys
    // at least as large, so none of them could find a place either.
    if (at >= count) return;
    // Makes room by moving the tail up one place, which drops the last record. With keys 1, 3, 3,
    // 5 and a new key 3, at is 3, nothing is moved and the 5 is replaced; a new key 2 gives at 1
    // and 1, 2, 3, 3.
    std::memmove(&found[at + 1], &found[at], sizeof(MDB_mdr_iinfo_type) * (count - 1 - at));
    found[at] = MDB_mdr_iinfo_type{};
    found[at].map = map;
    found[at].iinfo = results[i];
    from = at + 1;
  }
}

// The positions must be exactly equal, while the two labels may come in either order: labels 7 and
// 9 match 9 and 7 at the same point. The map is not compared.
uint8_t do_iinfos_match(MDB_iinfo_type const* a, MDB_iinfo_type const* b) {
  if (a->posn.lat != b->posn.lat || a->posn.lon != b->posn.lon) return 0;
  bool const same = a->lbl1 == b->lbl1 && a->lbl2 == b->lbl2;
  bool const swapped = a->lbl1 == b->lbl2 && a->lbl2 == b->lbl1;
  return same || swapped ? 1 : 0;
}

unsigned MDB_mdr_intrsctn_srch(MDB_mdr_work_area_type* wa, MDB_mdr_strt_mtch_type const* matches1, uint32_t count1,
                               MDB_mdr_strt_mtch_type const* matches2, uint32_t count2, MDB_mdr_locality_type locality,
                               uint32_t pcode, MDB_uline_type* line1, MDB_uline_type* line2, uint16_t line_opts,
                               MDB_mdr_iinfo_type* found, uint16_t count, MDB_iinfo_type* per_map,
                               uint16_t per_map_count, uint8_t* cache, uint32_t cache_size) {
  using namespace mdb_mdr_intersections;
  if (wa == nullptr || (found == nullptr && count != 0) || (matches1 == nullptr && count1 != 0) ||
      (matches2 == nullptr && count2 != 0) || (per_map == nullptr && per_map_count != 0))
    return MDB_FAIL;
  for (uint16_t i = 0; i < count; ++i) {
    found[i] = MDB_mdr_iinfo_type{};
    // The key must be set by hand, because the merge and the duplicate scan recognise free places
    // by it.
    found[i].iinfo.key = kEmpty;
  }
  MDB_mdr_locality_prep_type loc;
  if (unsigned const s = mdb_mdr_prep_locality(wa, locality, pcode, &loc)) return s;
  unsigned code = MDB_OK;
  MDB_mdr_map_locality_type mine;
  // Computed as double because the product of two 32-bit counts can exceed 32 bits: 100000 by
  // 100000 is 10000000000.
  double const pairs = static_cast<double>(count1) * count2;
  for (uint32_t i = 0; i < count1 && code == MDB_OK; ++i) {
    for (uint32_t j = 0; j < count2 && code == MDB_OK; ++j) {
      MDB_mdr_strt_mtch_type const& a = matches1[i];
      MDB_mdr_strt_mtch_type const& b = matches2[j];
      // Pairs on different maps are passed over without a progress call, so the percentages can
      // jump and need not reach 100.
      if (a.map != b.map) continue;
      if ((code = MDB_mdr_load_usr_data(wa, a.map, 0)) != MDB_OK) break;
      code = mdb_mdr_map_locality(wa, a.map, &loc, &mine);
      // A skipped map is not searched, but it is still released and still counts in the progress.
      bool const skip = mine.skip;
      bool searched = false;
      if (code == MDB_OK && !skip) {
        auto* tile = static_cast<MDB_work_area_tag_type*>(wa->cur_map);
        MDB_dsrd_int_type d{};
        d.street1 = a.street;
        d.street2 = b.street;
        d.cscs = mine.cscs.empty() ? nullptr : mine.cscs.data();
        d.csc_cnt = static_cast<uint32_t>(mine.cscs.size());
        d.pcode = mine.pcode;
        // Bit 0 stands for the first street and bit 1 for the second: 1 when only the first match
        // is exact, 2 when only the second is, 3 for both.
        d.exact = static_cast<uint8_t>((a.exact ? 1 : 0) | (b.exact ? 2 : 0));
        if (tile == nullptr) {
          code = MDB_FAIL;
        } else {
          MDB_set_srch_prg_cb(tile, wa->srch_prg_cb, wa->srch_prg_ctx);
          code = MDB_intrsctn_srch(tile, &d, line1, line2, line_opts, per_map, per_map_count, cache, cache_size);
          // The other cities of the run in this map, one at a time, until one gives a crossing.
          bool const nothing = per_map_count == 0 || per_map[0].key == kEmpty;
          if (code == MDB_OK && loc.kind == 1 && !mine.flagged && mine.city_count >= 2 && nothing) {
            // Starts at 1, so the run's first city is not looked up here: with first_city 40 and
            // city_count 3, cities 41 and 42 are tried.
            for (uint32_t k = 1; k < mine.city_count && code == MDB_OK; ++k) {
              MDB_mdr_ucity_type c;
              if ((code = MDB_mdr_get_city(wa, &c, mine.first_city + k)) != MDB_OK) break;
              MDB_csc_type const one{c.number, 1};
              d.cscs = &one;
              d.csc_cnt = 1;
              code = MDB_intrsctn_srch(tile, &d, line1, line2, line_opts, per_map, per_map_count, cache, cache_size);
              if (code == MDB_OK && per_map[0].key != kEmpty) break;
            }
          }
          searched = code == MDB_OK;
        }
      }
      // Runs after a failed or skipped search too, since the load succeeded. The crossings in
      // per_map are merged only after this.
      unsigned const released = MDB_mdr_rel_usr_data(wa, a.map);
      if (code == MDB_OK) code = released;
      if (code != MDB_OK) break;
      if (wa->srch_prg_cb != nullptr) {
        // Counts all pairs up to this one, those on different maps included: with count1 2 and
        // count2 4, the pair i = 1, j = 0 is the 5th of 8, 62.5 percent, reported as 63.
        double const done = static_cast<double>(i) * count2 + j + 1;
        auto const percent = static_cast<uint8_t>(static_cast<uint32_t>(done / pairs * 100.0 + 0.5));
        // Cancelling leaves before the merge, so found holds the crossings of the earlier pairs
        // but not of this one.
        if (wa->srch_prg_cb(1, percent, wa->srch_prg_ctx) == 0) {
          code = MDB_STOPPED;
          break;
        }
      }
      if (searched) mdb_mdr_merge_iinfo(found, count, a.map, per_map, per_map_count);
    }
  }
  return code;
}
