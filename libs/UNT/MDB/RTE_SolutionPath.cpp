#include "RTE_SolutionPath.h"

#include <new>

#include "MDB_Frame.h"
#include "MDB_NearestLines.h"
#include "MDB_RoadGraph.h"
#include "MDB_RouteConfig.h"
#include "MDB_RouteFuel.h"
#include "MDB_RouteRecord.h"
#include "RTE_EntryMemory.h"
#include "RTE_ListValidation.h"
#include "RTE_MapCache.h"
#include "RTE_NodeExpansion.h"
#include "RTE_RouteResult.h"
#include "RTE_SearchLists.h"
#include "RTE_WorkArea.h"
#include "RTE_util.h"

namespace rte_solution_path {

constexpr char kSource[] = "libs/UNT/MDB/mdb_rte";
constexpr uint32_t kAll = 0xFFFFFFFF;

uint32_t Mask(RTE_wa_type const* wa) {
  uint8_t const bits = wa->cfg->node_index_bits;
  return bits >= 32 ? kAll : (1u << bits) - 1;
}
int16_t SlotOf(RTE_wa_type const* wa, uint32_t node_id) {
  uint8_t const bits = wa->cfg->node_index_bits;
  return bits >= 32 ? 0 : static_cast<int16_t>(node_id >> bits);
}
uint32_t MapIdOf(RTE_wa_type* wa, uint32_t node_id) {
  MDB_rte_nod_wa_type const* nod = RTE_get_map(wa, SlotOf(wa, node_id), 0);
  return nod != nullptr ? nod->map_id : 0;
}
uint32_t Metres(uint32_t semicircles) {
  return static_cast<uint32_t>(((uint64_t{semicircles} * 40076594u >> 31) + 1) >> 1);
}

// Whether a root entry stands at an end node of the end record, in the end's map slot. An end
// moved onto a node keeps no far node: its start entry's origin anchor has none either (all
// ones), and the start entry below it (`below`) stands at the end's own node instead.
bool AtEnd(RTE_wa_type const* wa, RTE_list_entry_base_tag const* root, RTE_list_entry_base_tag const* below,
           RTE_srch_wa_type const* end_dir) {
  MDB_rte_goal_type const* g = end_dir->goal;
  if (g == nullptr) return false;
  if (root->node_id == kAll && rte_entry_state(root) == RTE_STATE_ANCHOR && below != nullptr) root = below;
  if (root->node_id == kAll || SlotOf(wa, root->node_id) != end_dir->goal_map) return false;
  uint32_t const n = root->node_id & Mask(wa);
  return n == g->node_a || n == g->node_b;
}

// One walk of a direction's half: from the meeting entry up to the root, each entry with a
// parent gives a node link. Forward, the links go in front of *head (the start comes first);
// reverse, behind *tail, the first one reusing *tail (the meeting node). The link id of a node
// link is that of the link towards the next node of the route, 0xFFFFFF across a map border.
unsigned Walk(RTE_wa_type* wa, RTE_srch_wa_type* srch, RTE_clist_entry_tag* e, MDB_rte_type* rte,
              _mdb_rte_node_link_t** head, _mdb_rte_node_link_t** tail, uint32_t* freed) {
  bool const fwd = srch == &wa->fwd;
  uint32_t saved_link = kMdbRteNoLink;
  bool reuse = !fwd;
  // The node of the last entry walked (the root's child), as the entry itself is freed.
  RTE_list_entry_base_tag below{};
  bool walked = false;
  while (e->parent != nullptr) {
    if (rte->link_cnt >= wa->heap.free_cnt + *freed) return MDB_NO_ROOM;
    auto* const p = static_cast<RTE_clist_entry_tag*>(e->parent);
    uint32_t const own_link = SlotOf(wa, p->node_id) == SlotOf(wa, e->node_id) ? e->link_id : kMdbRteNoLink;
    _mdb_rte_node_link_t* nl = nullptr;
    if (reuse) {
      nl = *tail;
      reuse = false;
      mdb_rte_set_node_link(&nl->e, own_link);
    } else {
      void* const blk = mdb_blk_heap_alloc(&wa->heap);
      if (blk == nullptr) return MDB_NO_ROOM;
      nl = new (blk) _mdb_rte_node_link_t{};
      if (e->entry_flags & RTE_EF_REV_DIR) nl->e.nl_flags |= kMdbNlReverse;
      mdb_rte_set_node_node(&nl->e, e->node_id & Mask(wa));
      nl->e.map_id = MapIdOf(wa, e->node_id);
      mdb_rte_set_node_link(&nl->e, fwd ? saved_link : own_link);
      if (fwd) {
        nl->next = *head;
        *head = nl;
        if (*tail == nullptr) *tail = nl;
      } else {
        (*tail)->next = nl;
        *tail = nl;
      }
      ++rte->link_cnt;
    }
    saved_link = own_link;
    below.node_id = e->node_id;
    walked = true;
    RTE_clist_entry_tag* victim = e;
    e = p;
    *freed += free_clist_entry(wa, srch, &victim);
  }
  RTE_srch_wa_type const* end_dir = fwd ? &wa->rev : &wa->fwd;
  if (!AtEnd(wa, e, walked ? &below : nullptr, end_dir)) return rte->link_cnt < wa->heap.free_cnt + *freed ? MDB_FAIL : MDB_NO_ROOM;
  return MDB_OK;
}

// Where tiles meet at a corner, the search reaches the tiles there one map jump at a time,
// so a path may go from one tile into a third through a second without a link of the
// second: the node links of the second (no link, between node links on other maps, all at
// the one node) are no part of the route, and go. The route crosses from the first tile
// into the third at that node, as a crossing between neighbours is recorded.
void DropPassesThrough(RTE_wa_type* wa, MDB_rte_type* rte, _mdb_rte_node_link_t* head) {
  for (_mdb_rte_node_link_t* prev = head; prev != nullptr && prev->next != nullptr;) {
    _mdb_rte_node_link_t* const nl = prev->next;
    bool const passes = nl->next != nullptr && mdb_rte_node_link(nl->e) == kMdbRteNoLink &&
                        nl->e.map_id != prev->e.map_id && nl->e.map_id != nl->next->e.map_id;
    if (!passes) {
      prev = nl;
      continue;
    }
    prev->next = nl->next;
    --rte->link_cnt;
    mdb_blk_heap_free(&wa->heap, nl);
  }
}

}  // namespace rte_solution_path

uint32_t rte_local_node_mask(RTE_wa_type const* wa) { return rte_solution_path::Mask(wa); }
int16_t rte_node_slot(RTE_wa_type const* wa, uint32_t node_id) { return rte_solution_path::SlotOf(wa, node_id); }

RTE_end_piece_type rte_end_piece(RTE_wa_type const* wa, uint32_t semicircles, uint32_t goal_flags, bool side_a) {
  unsigned const shift = side_a ? 12 : 19;
  uint8_t const cat = static_cast<uint8_t>((goal_flags >> shift) & 7);
  uint8_t const step = static_cast<uint8_t>((goal_flags >> (shift + 3)) & 7);
  uint8_t const mph = static_cast<uint8_t>((goal_flags >> (shift + 6)) & 1);
  RTE_end_piece_type p{};
  p.cat = cat;
  p.dist = rte_solution_path::Metres(semicircles);
  bool const ferry = ((goal_flags >> 3) & 7) == 4;
  uint64_t factor;
  if (ferry) {
    uint32_t const v = uint32_t{MDB_rte_dflt_speeds_mph[cat]} * 4580u >> 10;
    factor = 10240u / (v == 0 ? 1 : v);
  } else {
    factor = rte_link_time_factor(wa, cat, step, mph, 0);
  }
  uint64_t const t = ((uint64_t{p.dist} * factor / 512) + 1) / 2;
  p.time = t > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(t);
  if (!ferry) {
    uint64_t const f = t * RTE_fuel_get_consumption_rate(wa, cat, step, mph);
    p.fuel = f > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(f);
  }
  return p;
}

void get_frontier_entries(RTE_wa_type* wa, uint8_t dir, RTE_clist_entry_tag** ancestor, RTE_clist_entry_tag** seg) {
  RTE_srch_wa_type* srch = dir == 0 ? &wa->fwd : &wa->rev;
  RTE_seg_id_type const key{wa->best.meet_node, dir == 0 ? wa->best.fwd_from : wa->best.rev_from,
                            dir == 0 ? wa->best.fwd_link : wa->best.rev_link};
  RTE_clist_entry_tag* const found = RTE_clist_find_seg(wa, srch, &key);
  *seg = found;
  if (ancestor == nullptr) return;
  *ancestor = nullptr;
  if (found == nullptr) return;
  // The entry just below the root of the chain.
  RTE_list_entry_base_tag* e = found;
  while (e->parent != nullptr && e->parent->parent != nullptr) e = e->parent;
  *ancestor = static_cast<RTE_clist_entry_tag*>(e);
}

unsigned free_clist_entry(RTE_wa_type* wa, RTE_srch_wa_type* srch, RTE_clist_entry_tag** entry) {
  RTE_clist_entry_tag* const e = *entry;
  MDB_utl_assert_impl(e->first_child == nullptr && rte_child_cnt(e) == 0, rte_solution_path::kSource, __LINE__);
  if (e->parent != nullptr) {
    rte_search_lists::UnlinkChild(e->parent, e);
    rte_update_parent_child_cnt(wa, srch, e);
  }
  rte_clist_remove_entry(wa, srch, e);
  uint32_t const before = wa->heap.free_cnt;
  rte_free_closed_entry(wa, e);
  *entry = nullptr;
  return wa->heap.free_cnt > before ? wa->heap.free_cnt - before : 0;
}

unsigned rte_extract_solution_path(RTE_wa_type* wa, MDB_rte_type* rte, _mdb_rte_node_link_t** first) {
  using namespace rte_solution_path;
  MDB_rte_cfg_type const* cfg = wa->cfg;
  *first = nullptr;
  // Custom class speeds replace the table's.
  for (int k = 0; k < 8; ++k) {
    uint16_t const s = cfg->custom_speeds[k];
    if (s == 0) continue;
    wa->class_speed[k] = s;
    wa->class_speed10[k] = static_cast<uint16_t>((s + 5) / 10);
    wa->class_time[k] = static_cast<uint16_t>(10240 / s);
  }
  if (wa->validate_lists) MDB_utl_assert_impl(rte_validate_clists(wa, false), kSource, __LINE__);
  new (rte) MDB_rte_type{};
  rte->env_zone_entry = rte->toll_entry = 0;
  rte->ref_c = 0;
  rte->links = reinterpret_cast<MDB_rte_node_id_type*>(reinterpret_cast<uint8_t*>(rte) + sizeof(MDB_rte_type));
  RTE_clist_entry_tag* fwd_meet = nullptr;
  RTE_clist_entry_tag* rev_meet = nullptr;
  get_frontier_entries(wa, 0, nullptr, &fwd_meet);
  get_frontier_entries(wa, 1, nullptr, &rev_meet);
  if (fwd_meet == nullptr || rev_meet == nullptr) return MDB_FAIL;

  // The forward half.
  uint32_t freed = 0;
  _mdb_rte_node_link_t* head = nullptr;
  _mdb_rte_node_link_t* tail = nullptr;
  // A meeting entry is never an origin anchor: each half has at least its start entry.
  if (fwd_meet->parent == nullptr || rev_meet->parent == nullptr) return MDB_FAIL;
  if (unsigned const e = Walk(wa, &wa->fwd, fwd_meet, rte, &head, &tail, &freed)) return e;
  if (wa->money_wa != nullptr) {
    if (unsigned const e = get_route_money_costs(wa, rte, head, 1)) return e;
  }
  if (rte->link_cnt >= 2) {
    if (unsigned const e = compact_route(wa, rte, head, 0)) return e;
  }
  // compaction may have merged the tail away: find it again.
  for (tail = head; tail->next != nullptr; tail = tail->next) {
  }
  --rte->link_cnt;  // the meeting node is counted once

  // The reverse half.
  _mdb_rte_node_link_t* const meet_link = tail;
  uint32_t const before = rte->link_cnt;
  ++rte->link_cnt;  // the reused meeting link is counted again
  if (unsigned const e = Walk(wa, &wa->rev, rev_meet, rte, &head, &tail, &freed)) return e;
  if (rte->link_cnt > before + 1) {
    if (wa->money_wa != nullptr) {
      if (unsigned const e = get_route_money_costs(wa, rte, meet_link, 0)) return e;
    }
    if (unsigned const e = compact_route(wa, rte, meet_link, 1)) return e;
  }
  tail->next = nullptr;
  rte_solution_path::DropPassesThrough(wa, rte, head);

  // The end pieces.
  MDB_rte_goal_type const* s = wa->rev.goal;
  MDB_rte_goal_type const* g = wa->fwd.goal;
  uint32_t const n_first = mdb_rte_node_node(head->e);
  RTE_end_piece_type p1{};
  if (n_first == (s->node_a & 0xFFFFFF)) {
    p1 = rte_end_piece(wa, s->dist_a, s->flags, true);
  } else if (n_first == (s->node_b & 0xFFFFFF)) {
    p1 = rte_end_piece(wa, s->dist_b, s->flags, false);
  } else {
    return MDB_FAIL;
  }
  rte->first_dist = p1.dist;
  rte->first_time = p1.time;
  rte->first_fuel = p1.fuel;
  _mdb_rte_node_link_t* last = head;
  uint64_t dist = p1.dist, time = p1.time, fuel = p1.fuel;
  for (; last->next != nullptr; last = last->next) {
    // The links between the ends: their whole lengths at their own speeds.
    uint32_t const m = Metres(last->e.dist);
    dist += m;
    time += rte_link_time(wa, m, last->e.speed_class, 0, last->e.mph, 0);
  }
  uint32_t const n_last = mdb_rte_node_node(last->e);
  RTE_end_piece_type p2{};
  if (n_last == (g->node_a & 0xFFFFFF)) {
    p2 = rte_end_piece(wa, g->dist_a, g->flags, false);
    last->e.nl_flags |= kMdbNlForward;
  } else if (n_last == (g->node_b & 0xFFFFFF)) {
    p2 = rte_end_piece(wa, g->dist_b, g->flags, true);
    last->e.nl_flags &= ~kMdbNlForward;
  } else {
    return MDB_FAIL;
  }
  last->e.dist = p2.dist;
  last->e.time = p2.time;
  last->e.fuel = p2.fuel;
  dist += p2.dist;
  time += p2.time;
  fuel += p2.fuel;
  rte->dist = dist > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(dist);
  rte->time = time > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(time);
  rte->fuel = fuel > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(fuel);
  *first = head;
  return MDB_OK;
}
