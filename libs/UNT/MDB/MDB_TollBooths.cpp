/*
 * Decides whether the toll booths on a restriction's path cost nothing, and adds up the tolls of a
 * route step by step. Both jobs read the restriction records reached through the offset where a
 * node's adjacency list ends, so that list is read first. RTE_get_goal_money_restrs finds the goal
 * link's entry at a node and hands it to RTE_get_money_restrs, which picks the toll records of
 * that step and passes those that count to ApplyToll. Total, currency, fee count, fee lines and
 * recorded keys live in wa->money_wa. Keys recorded earlier decide whether later records charge,
 * so the order of steps matters.
 */
#include "MDB_TollBooths.h"

#include <cstdlib>
#include <cstring>

#include "MDB_NodeAccess.h"
#include "MDB_NodeAdjacency.h"
#include "MDB_RouteEnds.h"
#include "MDB_TollFees.h"
#include "RTE_WorkArea.h"
#include "MDB_RestrictionCosts.h"
#include "MDB_RouteConfig.h"
#include "RTE_util.h"

namespace mdb_toll_booths {

// A two-node record along the step from node a to node b over link: stored from a to b, or
// either way when it is stored for both directions.
bool OnStep(MDB_rte_restriction_type const& r, uint32_t a, uint32_t b, uint32_t link) {
  if (r.path_node_cnt != 2 || r.links[0] != link) return false;
  if (r.nodes[0] == a && r.nodes[1] == b) return true;
  return r.hdr_bit12 && r.nodes[0] == b && r.nodes[1] == a;
}

}  // namespace mdb_toll_booths

// Walks the path node by node and stops at the first exempting record or the first booth record
// that holds. The path is free when a record exempts it, or when at least one booth record was met
// and none held; a path without booth records gives 0. On an error return free_out is left
// unwritten.
unsigned rte_is_non_costed_toll_booth(RTE_wa_type const* wa, MDB_rte_cfg_type const* cfg, MDB_rte_nod_wa_type* nod_wa,
                                      MDB_rte_restriction_type const* restr, uint8_t* free_out) {
  using mdb_toll_booths::OnStep;
  bool exempt = false, present = false, held = false;
  for (uint32_t i = 0; i + 1 < restr->path_node_cnt && !exempt && !(present && held); ++i) {
    uint32_t const a = restr->nodes[i], b = restr->nodes[i + 1], link = restr->links[i];
    MDB_rte_node_block_type blk;
    MDB_rte_node_info_type node;
    node.node_id = a;
    if (unsigned const s = RTE_get_node_info(nod_wa, &blk, &node, nullptr)) return s;
    MDB_rte_adj_filter_type filter;
    filter.want_node = &b;
    filter.want_link = &link;
    filter.all_levels = 1;
    MDB_adj_node_info_type adj;
    uint8_t cnt = 0;
    uint32_t list_end = 0;
    unsigned const s = MDB_rte_get_node_adj_list(nod_wa, nullptr, cfg, &node, &blk, &adj, 1, &cnt, &list_end, &filter);
    // There is room for one entry only and one is enough, so MDB_NO_ROOM counts as success here.
    if (s != MDB_OK && s != MDB_NO_ROOM) return s;
    // A step whose link is not in the node's list fails the call, even at a node whose flag 0x10
    // is clear, because this test comes before the flag is looked at.
    if (cnt == 0) return MDB_FAIL;
    if (!(node.node_flags & 0x10)) continue;
    MDB_rte_restr_link_iter_type it;
    MDB_rte_restriction_type r;
    for (unsigned t = MDB_rte_get_first_restr(nod_wa, list_end, &blk, &it, &r, nullptr, 0xFFFFFFFF); t != MDB_NONE;
         t = MDB_rte_get_next_restr(nod_wa, &it, &r, 0xFFFFFFFF)) {
      if (t != MDB_OK) return t;
      if (cfg->avoid_list_on && r.restr_type == 10 && r.t10_value6 != 0 && OnStep(r, a, b, link)) {
        exempt = true;
        break;
      }
      if (r.restr_type != 4 || r.restr_attr != 10 || !OnStep(r, a, b, link)) continue;
      present = true;
      uint8_t const kind = cfg->vehicle_kind;
      // For these four kinds a booth is marked present but never held, so meeting one is enough to
      // make the path free.
      if (kind == 1 || kind == 4 || kind == 5 || kind == 9) continue;
      if (rte_ignore_restriction(cfg, &r, nullptr, &adj, nod_wa, &node.posn)) continue;
      // The booth holds unless its time modifiers say otherwise; they are consulted only when the
      // record has some, a date is given and timed restrictions are not forced on.
      uint8_t holds = 1;
      if (r.dtm_ofst != 0 && !cfg->timed_restr_always && cfg->date) {
        holds = 0;
        if (unsigned const e = rte_restriction_check_date_time_mods(wa, nod_wa, cfg->date, cfg->time, cfg->sunrise,
                                                                    cfg->sunset, &node.posn, r.dtm_ofst, 1, &holds))
          return e;
      }
      if (holds) {
        held = true;
        break;
      }
    }
  }
  *free_out = (exempt || (present && !held)) ? 1 : 0;
  return MDB_OK;
}

// Keeps one line per pair of currency and kind; a line with both at 0 is free. With lines (5, 1,
// 200) and (0, 0, 0), adding 50 for (5, 1) makes the first 250, and adding 30 for (5, 2) then
// fills the second. The whole table is searched for a match before a free line is taken. When
// neither is found the fee is left out of the table.
void set_detailed_fee_info(MDB_detailed_fee_info_t* fee_infos, uint32_t fee_info_cnt, uint16_t currency, uint8_t kind,
                           uint32_t fee) {
  MDB_detailed_fee_info_t* free_line = nullptr;
  for (uint32_t i = 0; i < fee_info_cnt; ++i) {
    MDB_detailed_fee_info_t& line = fee_infos[i];
    if (line.fee_currency == currency && line.fee_kind == kind) {
      line.fee_total += fee;
      return;
    }
    if (!free_line && line.fee_currency == 0 && line.fee_kind == 0) free_line = &line;
  }
  if (!free_line) return;
  free_line->fee_currency = currency;
  free_line->fee_kind = kind;
  free_line->fee_total = fee;
}

namespace mdb_toll_booths {

// The first index of items[lo, hi) whose key is not below key.
uint32_t LowerBound(uint64_t const* items, uint32_t lo, uint32_t hi, uint64_t key) {
  // Needs items[lo, hi) in ascending order and returns hi when every key is below. For keys 3, 7,
  // 9 and key 7: mid 1 gives hi = 1, mid 0 gives lo = 1, and the result is 1.
  while (lo < hi) {
    uint32_t const mid = lo + (hi - lo) / 2;
    if (items[mid] < key) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return lo;
}

// Whether the key was recorded, in either run; else where it goes in the current run.
bool HasKey(MDB_rte_monetary_cost_wa_t const* m, uint64_t key, uint32_t* insert_at) {
  // The array holds two separately sorted runs, [0, mark) and [mark, cnt), so each needs its own
  // search. insert_at is written only when the key is in neither, and is then never below mark.
  uint32_t at = LowerBound(m->items, 0, m->mark, key);
  if (at < m->mark && m->items[at] == key) return true;
  at = LowerBound(m->items, m->mark, m->cnt, key);
  if (at < m->cnt && m->items[at] == key) return true;
  *insert_at = at;
  return false;
}

// Inserts key at its sorted place, growing the array by 20 keys when full: false when the
// array cannot grow.
bool InsertKey(MDB_rte_monetary_cost_wa_t* m, uint32_t at, uint64_t key) {
  if (m->cnt == m->cap) {
    uint32_t const cap = m->cap + 20;
    // The new block is filled before the old one is freed, so a failed allocation leaves the keys
    // and counts as they were.
    auto* grown = static_cast<uint64_t*>(std::malloc(sizeof(uint64_t) * cap));
    if (grown == nullptr) return false;
    if (m->cnt > 0) std::memcpy(grown, m->items, sizeof(uint64_t) * m->cnt);
    std::free(m->items);
    m->items = grown;
    m->cap = cap;
  }
  // Only keys from at onwards move, which leaves the run before mark untouched. The ranges
  // overlap, hence memmove; at == cnt moves nothing and appends.
  std::memmove(m->items + at + 1, m->items + at, sizeof(uint64_t) * (m->cnt - at));
  m->items[at] = key;
  ++m->cnt;
  return true;
}

void AddFee(MDB_rte_monetary_cost_wa_t* m, uint16_t currency, uint8_t kind, uint32_t fee) {
  // Once the status is kMdbMoneyIncomplete it stays so and no longer serves as a total; the
  // detailed lines are still filled.
  if (m->status != kMdbMoneyIncomplete) m->status += fee;
  if (m->fee_infos != nullptr) {
    set_detailed_fee_info(m->fee_infos, static_cast<uint32_t>(m->fee_info_cnt), currency, kind, fee);
  }
}

void CountFee(MDB_rte_monetary_cost_wa_t* m) {
  // The count stops at 65535 instead of wrapping to 0.
  if (m->fee_cnt != 0xFFFF) ++m->fee_cnt;
}

// The toll of one record for one modifier that counts (dtm null: a record without modifiers).
unsigned ApplyToll(RTE_wa_type const* wa, MDB_rte_monetary_cost_wa_t* m, MDB_rte_restriction_type const& r,
                   MDB_dtm_type const* dtm, scposn_type const* posn) {
  // The low two bits choose the role: 3 charges by itself, 2 records a key, 1 charges only if its
  // key was recorded before. The high four bits equal to 7 send role 3 to the fee lookup: 0x73
  // gives role 3 with a looked-up fee.
  uint8_t const role = r.restr_attr & 3;
  bool const from_db = ((r.restr_attr >> 4) & 0xF) == 7;
  if (role == 3) {
    if (from_db) {
      uint32_t fee = 0;
      uint16_t currency = m->currency;
      if (MDB_dtf_get_fee(wa->cfg, r.t10_value7, posn, &fee, &currency) == MDB_OK) {
        // The currency found becomes the current one, so later fees taken from modifiers are
        // booked under it.
        m->currency = currency;
        AddFee(m, currency, 1, fee);
      }
      // Counted even when the lookup gave no fee, so fee_cnt can exceed the number of amounts
      // added.
      CountFee(m);
    } else if (dtm != nullptr) {
      AddFee(m, m->currency, 2, dtm->dtm_ext2);
      CountFee(m);
    }
    return MDB_OK;
  }
  // Roles 1 and 2 work by the key in dtm_ext1, which is filled only when dtm_has_ext is set.
  if (dtm == nullptr || !dtm->dtm_has_ext) return MDB_OK;
  uint32_t at = 0;
  bool const known = HasKey(m, dtm->dtm_ext1, &at);
  // If a role 2 record stored key 500, a later role 1 modifier with key 500 and dtm_ext2 350 adds
  // 350. The key stays recorded, and a role 1 modifier with an unknown key adds nothing.
  if (role == 1 && known) {
    AddFee(m, m->currency, 3, dtm->dtm_ext2);
    CountFee(m);
  } else if (role == 2 && !known && !InsertKey(m, at, dtm->dtm_ext1)) {
    return MDB_FAIL;
  }
  return MDB_OK;
}

}  // namespace mdb_toll_booths

// Adds the tolls of the single step from node_info to adj's node. list_ofst must be the end of
// that node's adjacency list. An error can return after some fees were already added.
unsigned RTE_get_money_restrs(MDB_rte_nod_wa_type* nod_wa, RTE_wa_type* wa, MDB_rte_node_info_type const* node_info,
                              MDB_rte_node_block_type const* block, uint32_t list_ofst,
                              MDB_adj_node_info_type const* adj, uint8_t reverse) {
  using mdb_toll_booths::ApplyToll;
  MDB_utl_assert_impl(wa != nullptr && wa->money_wa != nullptr, "libs/UNT/mdb_pub_lib_eplt", 185);
  MDB_rte_monetary_cost_wa_t* const m = wa->money_wa;
  MDB_rte_cfg_type const* const cfg = wa->cfg;
  // The key array is created on first use and then kept in the work area, so keys survive from one
  // step to the next.
  if (m->items == nullptr) {
    m->items = static_cast<uint64_t*>(std::malloc(sizeof(uint64_t) * 20));
    if (m->items == nullptr) return MDB_FAIL;
    m->cap = 20;
  }
  scposn_type const* const goal_posn = wa->fwd.goal != nullptr ? &wa->fwd.goal->posn : nullptr;
  uint32_t const here = node_info->node_id, there = adj->primary_node;
  MDB_rte_restr_link_iter_type it;
  MDB_rte_restriction_type r;
  for (unsigned t = MDB_rte_get_first_restr(nod_wa, list_ofst, block, &it, &r, nullptr, 0xFFFFFFFF); t != MDB_NONE;
       t = MDB_rte_get_next_restr(nod_wa, &it, &r, 0xFFFFFFFF)) {
    if (t != MDB_OK) return t;
    if (r.path_node_cnt != 2 || r.restr_type != 10 || cfg->ignore_type10 || (r.restr_attr & 3) == 0) continue;
    bool const from_db = ((r.restr_attr >> 4) & 0xF) == 7;
    // Without modifiers a record has neither an amount nor a key of its own, so only one with a
    // looked-up fee can still charge.
    if (r.dtm_ofst == 0 && !from_db) continue;
    bool const along = r.nodes[0] == here && r.nodes[1] == there;
    bool const against = r.nodes[0] == there && r.nodes[1] == here;
    // A reverse search goes against the travel direction. A one-way record from 7 to 9 counts
    // forwards at node 7 towards 9, and in reverse at node 9 towards 7.
    if (!(r.hdr_bit12 ? (along || against) : (reverse ? against : along))) continue;
    if (rte_ignore_restriction(cfg, &r, nullptr, adj, nod_wa, goal_posn)) continue;
    if (r.dtm_ofst == 0) {
      if (unsigned const s = ApplyToll(wa, m, r, nullptr, &node_info->posn)) return s;
      continue;
    }
    uint32_t pos = r.dtm_ofst;
    for (;;) {
      MDB_dtm_type dtm;
      uint32_t n = 0;
      // Modifiers are read one at a time, with pos moving on after each; MDB_NO_ROOM means more
      // follow. Their parts all take whole bytes, so a byte position is enough to resume. Each
      // modifier that counts is applied, so one record can charge several times.
      unsigned const s = MDB_get_date_time_mods(&nod_wa->nod, &pos, &dtm, 1, &n);
      if (s != MDB_OK && s != MDB_NO_ROOM) return s;
      if (n == 0) break;
      bool counts = cfg->timed_restr_always != 0;
      if (!counts && cfg->date != nullptr) {
        // The travel time to the node is not estimated here (no calculation work area is
        // handed to the time test yet): the modifier is tested at the departure.
        uint8_t const res = check_time_restrictions(nullptr, cfg->date, cfg->time, cfg->sunrise, cfg->sunset,
                                                    &node_info->posn, 1, &dtm, 1, 15);
        // The answer holds two 2-bit results, and a 1 in either is enough: 1 and 4 both count, 2
        // does not. With no date and timed restrictions not forced on, counts stays false.
        counts = (res & 3) == 1 || ((res >> 2) & 3) == 1;
      }
      if (counts) {
        if (unsigned const e = ApplyToll(wa, m, r, &dtm, &node_info->posn)) return e;
      }
      if (s == MDB_OK) break;
    }
  }
  return MDB_OK;
}

// Adds the tolls of the part of the goal's link between node_id and the goal. A node that is
// neither end of that link adds nothing and returns MDB_OK.
unsigned RTE_get_goal_money_restrs(RTE_wa_type* wa, uint32_t node_id, uint8_t reverse) {
  MDB_rte_goal_type const* const goal = reverse ? wa->rev.goal : wa->fwd.goal;
  if (goal == nullptr) return MDB_FAIL;
  uint8_t want_dir = 0;
  if (node_id == goal->node_a) {
    // With distance 0 from this end, and the goal not flagged as on a node, no part of the link is
    // travelled, so there is no toll.
    if (!(goal->flags & kMdbGoalOnNode) && goal->dist_a == 0) return MDB_OK;
    // From node_a the link is travelled forwards; from node_b want_dir stays 0 and an entry
    // without the forward flag is wanted.
    want_dir = 1;
  } else if (node_id == goal->node_b) {
    if (!(goal->flags & kMdbGoalOnNode) && goal->dist_b == 0) return MDB_OK;
  } else {
    return MDB_OK;
  }
  MDB_rte_nod_wa_type* const nod = RTE_get_map(wa, RTE_get_map_cache_idx(&wa->maps, goal->map_id), 1);
  if (nod == nullptr) return MDB_FAIL;
  MDB_rte_node_block_type blk;
  MDB_rte_node_info_type node;
  node.node_id = node_id;
  if (unsigned const s = RTE_get_node_info(nod, &blk, &node, nullptr)) return s;
  if (!(node.node_flags & 0x10)) return MDB_OK;
  MDB_rte_adj_filter_type filter;
  filter.want_link = &goal->lnk;
  filter.all_levels = 1;
  MDB_adj_node_info_type adj[2];
  uint8_t cnt = 0;
  uint32_t list_end = 0;
  unsigned const s = MDB_rte_get_node_adj_list(nod, nullptr, wa->cfg, &node, &blk, adj, 2, &cnt, &list_end, &filter);
  if (s != MDB_OK && s != MDB_NO_ROOM) return s;
  for (uint8_t i = 0; i < cnt; ++i) {
    // The filter fixes the link but not the direction, so entries pointing the other way are
    // passed over. The first fitting entry is the only one charged.
    if (((adj[i].adj_flags & kMdbAdjForward) != 0) != (want_dir != 0)) continue;
    unsigned const r = RTE_get_money_restrs(nod, wa, &node, &blk, list_end, &adj[i], reverse);
    return r == MDB_NONE ? MDB_OK : r;
  }
  return MDB_OK;
}
