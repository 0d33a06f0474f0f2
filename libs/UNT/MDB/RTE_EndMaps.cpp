/*
 * Decides which maps a route's start and goal are tried in; no function here keeps anything
 * between calls. rte_collect_candidate_maps fills the caller's array from a client callback and
 * updates the configuration's map count, cmp_maps orders the records, and rte_choose_base_map
 * picks one base map among them. The skip test and the winner test both read the best-so-far
 * record that rte_take_winner writes, so each winner has to be recorded before the next candidate
 * is judged. The last two functions tell whether the start's and the goal's maps hang together.
 */
#include "RTE_EndMaps.h"

#include "MDB_MapInfo.h"
#include "MDB_Nearest.h"
#include "MDB_RouteConfig.h"

namespace rte_end_maps {

// A candidate whose map_flags lack this bit is passed over before it is counted or compared with
// the others.
constexpr uint32_t kRoutable = 1u << 14;
constexpr uint32_t kBaseMargin = 32100;
constexpr uint32_t kProductMargin = 53500;

bool Overlap(MDB_bbox_type const* a, MDB_bbox_type const* b) {
  uint8_t r = 0;
  MDB_bbxs_ovrlp(a, b, &r);
  return r != 0;
}

bool Contains(MDB_rte_map_info_type const* m) {
  // A record without a sort position counts as not containing it, which lets cmp_maps call this
  // for b after testing only a's pointer.
  if (m->sort_posn == nullptr) return false;
  uint8_t inside = 0;
  MDB_pnt_in_bbx(&m->bbox, m->sort_posn, &inside);
  return inside != 0;
}

// Longitude extent of a box, across 180 degrees too.
uint32_t LonExtent(MDB_bbox_type const& b) { return static_cast<uint32_t>(b.east) - static_cast<uint32_t>(b.west); }

int ProductRank(uint16_t id) { return id == 17 ? 0 : id == 22 ? 1 : 2; }

}  // namespace rte_end_maps

int cmp_maps(MDB_rte_map_info_type const* a, MDB_rte_map_info_type const* b) {
  using namespace rte_end_maps;
  if (a->preferred != b->preferred) return a->preferred ? -1 : 1;
  if (a->is_base != b->is_base) return a->is_base ? 1 : -1;
  if (a->priority != b->priority) return a->priority > b->priority ? -1 : 1;
  if (a->product_id != b->product_id) {
    // The preferred product is read from a alone, so the order is consistent only when all the
    // records being sorted carry the same sort_product.
    if (a->sort_product != nullptr) {
      if (a->product_id == *a->sort_product) return -1;
      if (b->product_id == *a->sort_product) return 1;
    }
    int const ra = ProductRank(a->product_id), rb = ProductRank(b->product_id);
    if (ra != rb) return ra < rb ? -1 : 1;
    return a->product_id < b->product_id ? -1 : 1;
  }
  if (a->family_id != b->family_id) {
    if (a->release != b->release) return a->release > b->release ? -1 : 1;
    return a->family_id > b->family_id ? -1 : 1;
  }
  if (a->sort_posn != nullptr) {
    bool const ia = Contains(a), ib = Contains(b);
    if (ia != ib) return ia ? -1 : 1;
  }
  // Records equal in everything else fall back on their addresses, so two different records do not
  // compare as 0.
  if (a == b) return 0;
  return a < b ? -1 : 1;
}

unsigned rte_collect_candidate_maps(MDB_rte_map_enum_cb_type cb, void* ud, MDB_bbox_type const* start_box,
                                    MDB_bbox_type const* goal_box, MDB_rte_cfg_type* cfg, MDB_rte_map_info_type* out,
                                    uint32_t cap, uint32_t* cnt, MDB_rte_map_pred_type pred, void* pred_ud) {
  using namespace rte_end_maps;
  *cnt = 0;
  cfg->map_slot_cnt = 0;
  bool have_first = false;
  uint16_t first_product = 0, first_family = 0;
  // Counted in the configuration itself as the maps come: a client that sets the number of
  // maps on its last call (when it answers that there are no more) has the last word.
  for (uint8_t first = 1;; first = 0) {
    // The client fills the record in place, so a free one is needed even for the call that answers
    // there are no more: cap must exceed the number of maps kept.
    if (*cnt >= cap) return MDB_NO_ROOM;
    MDB_rte_map_info_type* const m = &out[*cnt];
    MDB_init_rte_map_info(m);
    if (cb(first, m, start_box, goal_box, cfg, ud) != 0) break;
    if (!(m->map_flags & kRoutable)) continue;
    bool seen = false;
    for (uint32_t i = 0; i < *cnt && !seen; ++i) seen = out[i].map_id == m->map_id;
    if (seen) continue;
    if (cfg->map_slot_cnt < 0xFFFF) ++cfg->map_slot_cnt;
    if (pred != nullptr) m->preferred = pred(m, pred_ud) ? 1 : 0;
    if (!m->is_base) {
      // The first detailed map sets the product and family to compare with even if the overlap
      // test below then drops it.
      if (!have_first) {
        have_first = true;
        first_product = m->product_id;
        first_family = m->family_id;
      } else if (m->product_id != first_product || m->family_id != first_family) {
        cfg->mixed_families = 1;
      }
    }
    // A map far from both ends is not kept (the next candidate takes its place).
    if (!Overlap(&m->bbox, start_box) && !Overlap(&m->bbox, goal_box)) continue;
    ++*cnt;
  }
  uint32_t const bits = cfg->node_index_bits;
  // The slot number gets the bits of a 32-bit word that the node index leaves. With 20 index bits
  // that is (1 << 12) - 1 = 4095 slots. The cases 0 and 32 or more are split off because a shift
  // by 32 is undefined and a larger count would wrap.
  uint32_t const max_slots = bits >= 32 ? 0 : bits == 0 ? 0xFFFF : (1u << (32 - bits)) - 1;
  if (cfg->map_slot_cnt > max_slots) cfg->map_slot_cnt = static_cast<uint16_t>(max_slots);
  return MDB_OK;
}

int rte_choose_base_map(MDB_rte_map_info_type const* maps, uint32_t cnt, uint32_t start_map_id) {
  using rte_end_maps::LonExtent;
  int chosen = -1;
  for (uint32_t i = 0; i < cnt; ++i) {
    MDB_rte_map_info_type const& m = maps[i];
    if (!m.is_base) continue;
    if (chosen < 0) {
      chosen = static_cast<int>(i);
      continue;
    }
    MDB_rte_map_info_type const& c = maps[chosen];
    // Both extents must shrink; a map narrower but taller does not replace the choice. Longitude
    // is subtracted unsigned so that a box across 180 degrees gives its true width, and latitude
    // in 64 bits so that the difference cannot overflow.
    bool const smaller = LonExtent(m.bbox) < LonExtent(c.bbox) &&
                         static_cast<int64_t>(m.bbox.north) - m.bbox.south <
                             static_cast<int64_t>(c.bbox.north) - c.bbox.south;
    if (smaller || m.map_id == start_map_id) chosen = static_cast<int>(i);
  }
  return chosen;
}

bool rte_skip_candidate_map(RTE_end_best_type const* best, MDB_rte_map_info_type const* map) {
  if (!best->has_best) return false;
  // rte_candidate_wins asks a base map to gain more than 32100, and the gain cannot exceed the
  // best's own distance, so at 32100 or less the search could not win on distance.
  if (map->is_base && best->dist < rte_end_maps::kBaseMargin + 1) return true;
  bool const other = map->product_id != best->product_id || map->family_id != best->family_id;
  return other && best->dist <= rte_end_maps::kProductMargin && best->inside;
}

bool rte_candidate_wins(RTE_end_best_type const* best, RTE_end_candidate_type const* cand,
                        uint16_t const* start_product) {
  using namespace rte_end_maps;
  if (!best->has_best || cand->known_line) return true;
  if (cand->dist >= best->dist) return false;
  // A base map is left out here even with equal product and family numbers, so that it still has
  // to pass the base margin below.
  bool const same = cand->product_id == best->product_id && cand->family_id == best->family_id && !cand->is_base;
  if (same) return true;
  if (cand->is_base || cand->product_id != best->product_id) {
    // This guards only against a base map or another product; another family of the same product
    // goes on to win by being nearer.
    if (start_product != nullptr && best->inside && best->product_id == *start_product) return false;
  }
  uint32_t const gain = best->dist - cand->dist;
  // With the best at 60000, a base map at 27900 gains exactly 32100 and loses, while one at 27899
  // can win.
  if (cand->is_base) return gain > kBaseMargin && !best->inside && !best->inside_detail_taken;
  // Against a best of 60000 inside its map, another product at 6500 gains 53500 and loses, and at
  // 6499 it wins.
  if (cand->product_id != best->product_id) return !best->inside || gain > kProductMargin;
  // The same product in another family.
  return true;
}

void rte_take_winner(RTE_end_best_type* best, RTE_end_candidate_type const* cand, uint8_t inside) {
  best->has_best = 1;
  best->dist = cand->dist;
  best->inside = inside;
  best->is_base = cand->is_base;
  best->product_id = cand->product_id;
  best->family_id = cand->family_id;
  // The flag is set and not cleared when a later winner lies outside its map, so base maps stay
  // shut out for the rest of the trial.
  if (inside && !cand->is_base) best->inside_detail_taken = 1;
}

uint8_t rte_maps_joined_at_once(uint8_t have_base, uint32_t base_map_id, uint32_t start_map_id, uint32_t goal_map_id) {
  if (!have_base || base_map_id == start_map_id || base_map_id == goal_map_id) return 1;
  return start_map_id == goal_map_id ? 1 : 0;
}

uint8_t rte_maps_chain_joined(MDB_bbox_type const* bounds, uint32_t cnt, uint32_t start_ndx,
                              MDB_bbox_type const* goal_bounds, uint32_t* order) {
  using rte_end_maps::Overlap;
  if (start_ndx >= cnt) return 0;
  // order[0, chained) is the chain, order[chained, cnt) the maps not yet reached.
  for (uint32_t i = 0; i < cnt; ++i) order[i] = i;
  // Swapping the start to the front keeps order a permutation: with cnt 4 and start_ndx 2 it
  // becomes 2, 1, 0, 3.
  order[0] = start_ndx;
  order[start_ndx] = 0;
  uint32_t chained = 1;
  for (uint32_t c = 0; c < chained; ++c) {
    if (Overlap(&bounds[order[c]], goal_bounds)) return 1;
    // The chain doubles as a breadth-first queue. The map swapped out to position j was already
    // tested against this chain member, so going on with j + 1 misses none, and a map enters the
    // chain once at most, which ends the outer loop.
    for (uint32_t j = chained; j < cnt; ++j) {
      if (!Overlap(&bounds[order[j]], &bounds[order[c]])) continue;
      uint32_t const t = order[j];
      order[j] = order[chained];
      order[chained++] = t;
    }
  }
  return 0;
}
