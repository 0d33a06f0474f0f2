#include "RTE_NodeExpansion.h"

#include <cstring>
#include <type_traits>
#include <utility>

#include "MDB_Coordinates.h"
#include "MDB_AdjBlockCache.h"
#include "MDB_Frame.h"
#include "MDB_NearestLines.h"
#include "MDB_NetLinks.h"
#include "MDB_NodeAccess.h"
#include "MDB_RouteConfig.h"
#include "MDB_RouteCosts.h"
#include "MDB_RouteFuel.h"
#include "RTE_Avoidance.h"
#include "RTE_EdgeNodes.h"
#include "RTE_EntryMemory.h"
#include "RTE_Expansion.h"
#include "RTE_ListValidation.h"
#include "RTE_MapCache.h"
#include "RTE_NodeMemo.h"
#include "RTE_SearchLists.h"
#include "RTE_TurnRestrictions.h"
#include "RTE_WorkArea.h"
#include "RTE_clist.h"
#include "RTE_util.h"
#include "MDB_StraightAdj.h"
#include "MDB_NodeElevation.h"
#include "RTE_DetourAvoidance.h"
#include "RTE_PreferredLinks.h"
#include "RTE_PreferredTrails.h"
#include "RTE_SearchLoop.h"
#include "mdb_ppd.h"

namespace rte_node_expansion {

// The idle work is done anyway (tests).
bool gIdleDone = false;
thread_local uint64_t tEdgeSkips = 0;

// File-local, so that the expansion takes the record accessors and helpers in line (a global
// function of position-independent code stays a call, per field read of every adjacency).
namespace {

constexpr uint32_t kAll = 0xFFFFFFFF;
constexpr uint8_t kMaxAdjs = 30;
constexpr uint8_t kPedestrian = 4;
constexpr uint8_t kTruck = 6;
constexpr int16_t kNoElev = static_cast<int16_t>(0x8000);
// Attribute bit of an entry reached over a learned preferred link.
constexpr uint32_t kAttrPrefLink = 1u << 18;
// Progress events of the per-entry hook at a map edge.
constexpr uint8_t kEventEdgeAppended = 4;
constexpr uint8_t kEventEdgeNone = 5;

uint32_t LocalMask(RTE_wa_type const* wa) {
  unsigned const bits = wa->cfg->node_index_bits;
  return bits >= 32 ? kAll : (1u << bits) - 1;
}
int16_t SlotOf(RTE_wa_type const* wa, uint32_t node_id) {
  return static_cast<int16_t>(node_id >> wa->cfg->node_index_bits);
}

// Fields of an adjacency record.
uint8_t RoadClass(MDB_adj_node_info_type const& a) {
  auto const x = static_cast<uint8_t>((a.adj_flags >> 11) & 7), y = static_cast<uint8_t>((a.adj_flags >> 28) & 7);
  return x > y ? x : y;
}
uint8_t LevelClass(MDB_adj_node_info_type const& a) { return static_cast<uint8_t>((a.adj_flags >> 28) & 7); }
uint8_t SpdCat(MDB_adj_node_info_type const& a) { return static_cast<uint8_t>((a.adj_flags >> 14) & 7); }
uint16_t AttrWord(MDB_adj_node_info_type const& a) { return static_cast<uint16_t>(a.adj_attr_lo | a.adj_class << 8); }
uint8_t SpeedStep(MDB_adj_node_info_type const& a) { return static_cast<uint8_t>(AttrWord(a) & 7); }
uint8_t Units(MDB_adj_node_info_type const& a) { return static_cast<uint8_t>((AttrWord(a) >> 3) & 1); }
uint8_t LinkType(MDB_adj_node_info_type const& a) { return static_cast<uint8_t>((AttrWord(a) >> 10) & 31); }
uint8_t LinkDir(MDB_adj_node_info_type const& a) { return static_cast<uint8_t>((a.adj_flags >> 2) & 1); }
// The link's priority bit (the link attribute bit the adjacency reader puts at bit 15 of the
// extra access word): a crossing turn between one-way links costs less when one has it.
uint8_t Priority(MDB_adj_node_info_type const& a) { return static_cast<uint8_t>((a.adj_type_bits >> 15) & 1); }
uint16_t ExplicitSpeed(MDB_adj_node_info_type const& a) { return a.reserved2; }

// Road-class group: 0, 1 (classes 1-2), 2 (higher), 3 (marked, or class 4 on a map without
// graph flag 16).
uint8_t ClassGroup(uint8_t road_class, bool marked, MDB_rte_nod_wa_type const* nod) {
  if (marked || (road_class == 4 && nod != nullptr && ((nod->nod.nod_flags >> 16) & 1) == 0)) return 3;
  return road_class == 0 ? 0 : road_class <= 2 ? 1 : 2;
}

uint32_t Sat(uint64_t v) { return v > 0xFFFFFFFEu ? 0xFFFFFFFEu : static_cast<uint32_t>(v); }

// An estimate of h metres in the unit of the cost model (the configuration's, or one the
// expansion knows already).
uint32_t ConvertEstimate(RTE_wa_type const* wa, uint8_t cost_model, uint64_t h) {
  if (cost_model == 2) return Sat(h * wa->cfg->fuel_per_dist);
  if (cost_model == 1) return Sat(((uint64_t{wa->dist_time} * h >> 9) + 1) >> 1);
  return Sat(h);
}
uint32_t ConvertEstimate(RTE_wa_type const* wa, uint64_t h) { return ConvertEstimate(wa, wa->cfg->cost_model, h); }

// The incoming adjacency: the link the root arrived by, travelled back.
int FindIncoming(MDB_adj_node_info_type const* adjs, uint8_t cnt, RTE_olist_entry_tag const* root) {
  if (root->link_id == RTE_NO_LINK) return -1;
  uint8_t const dir = (root->attr >> 8) & 1;
  for (uint8_t i = 0; i < cnt; ++i)
    if ((adjs[i].adj_link & 0xFFFFFF) == root->link_id && LinkDir(adjs[i]) != dir) return i;
  return -1;
}

// The entry heap can hand out a block without reclaiming memory.
bool HeapHasBlock(RTE_wa_type const* wa) { return wa->heap.first_free != 0 || wa->heap.untouched != 0; }

// What allocating and freeing an open entry leaves behind when the entry is not made at all:
// the peak of open entries and the heap's low-water mark.
void NoteDroppedEntry(RTE_wa_type* wa) {
  if (wa->stats != nullptr && wa->fwd.olist_cnt + wa->rev.olist_cnt + 1 > wa->stats->peak_open)
    wa->stats->peak_open = wa->fwd.olist_cnt + wa->rev.olist_cnt + 1;
  if (wa->heap.free_cnt != 0 && wa->heap.free_cnt - 1 < wa->heap.low_water) wa->heap.low_water = wa->heap.free_cnt - 1;
}

template <bool kOn>
void Trace(RTE_wa_type* wa, int event, MDB_adj_node_info_type const* adj) {
  if (kOn && wa->trace.on && wa->trace.on_adj && wa->trace.fn) wa->trace.fn(event, adj, sizeof *adj);
}

// Closes the root: updates the direction's best distance and stall count, sets its state and
// moves it into the closed lists; afterwards, once the direction reached an open link, the
// waiting entries without estimate get it back, or go when the vehicle has no access penalty.
unsigned CloseRoot(RTE_wa_type* wa, RTE_srch_wa_type* srch, RTE_olist_entry_tag* root, scposn_type const* pos,
                   unsigned state) {
  uint32_t const d = rte_srch_estimate(wa, srch, pos);
  if (d < srch->best_dist) {
    srch->best_dist = d;
    srch->stall_cnt = 0;
  } else if (srch->stall_cnt < 255) {
    ++srch->stall_cnt;
  }
  rte_set_entry_state(root, state);
  unsigned const s = rte_clist_close_root(wa, srch, root);
  if (s != 0) return s;
  if (srch->access_reached && srch->no_heur_pending) {
    srch->no_heur_pending = 0;
    RTE_olist_entry_tag* top = srch->olist.root;
    MDB_rte_cfg_type const* cfg = wa->cfg;
    uint32_t const penalty = cfg->vehicle_kind < 12 ? cfg->access_cost[cfg->vehicle_kind] : kAll;
    RTE_open_list_iter it;
    RTE_open_list_init_iter(&it, &srch->olist);
    RTE_olist_entry_tag* e = RTE_open_list_start_iter_least(&it);
    while (e != nullptr) {
      RTE_olist_entry_tag* const next = RTE_open_list_incr_iter(&it);
      if ((e->attr & RTE_ATTR_NO_HEUR) != 0 && e != top) {
        if (penalty == kAll) {
          RTE_open_list_remove(&srch->olist, e);
          if (e->parent != nullptr) {
            rte_search_lists::UnlinkChild(e->parent, e);
            rte_update_parent_child_cnt(wa, srch, e);
          }
          rte_free_olist_entry(wa, srch, e);
        } else {
          // Dropping the flag raises the priority; the entry keeps its place.
          e->attr &= ~RTE_ATTR_NO_HEUR;
        }
      }
      e = next;
    }
    if (top != nullptr && (top->attr & RTE_ATTR_NO_HEUR)) {
      RTE_open_list_remove(&srch->olist, top);
      top->attr &= ~RTE_ATTR_NO_HEUR;
      RTE_open_list_insert(&srch->olist, top);
    }
  }
  return 0;
}

}  // namespace

}  // namespace rte_node_expansion

void rte_expansion_idle_skips_enable(bool on) { rte_node_expansion::gIdleDone = !on; }
uint64_t rte_expansion_idle_edge_skips() { return rte_node_expansion::tEdgeSkips; }

uint32_t rte_link_time_factor(RTE_wa_type const* wa, uint8_t cat, uint8_t step, uint8_t mph, uint16_t explicit_speed) {
  MDB_rte_cfg_type const* cfg = wa->cfg;
  if ((step == 7 && explicit_speed == 0) || cfg->ped_mode || cfg->vehicle_kind == rte_node_expansion::kPedestrian)
    return wa->class_time[cat & 7];
  if (explicit_speed != 0) return 10240u / explicit_speed;
  if (cat == 7 && step == 6) return 10240u / (mph ? 357u : 361u);
  uint32_t const base = (mph ? RTE_speed_base_mph : RTE_speed_base_kph)[cat & 7];
  uint32_t const v = ((step & 7) * 5u + base) * (mph ? 4580u : 2850u) >> 10;
  return 10240u / (v == 0 ? 1 : v);
}

uint32_t rte_link_time(RTE_wa_type const* wa, uint32_t length, uint8_t cat, uint8_t step, uint8_t mph,
                       uint16_t explicit_speed) {
  uint64_t const per = rte_link_time_factor(wa, cat, step, mph, explicit_speed);
  return rte_node_expansion::Sat(((uint64_t{length} * per >> 9) + 1) >> 1);
}

uint32_t rte_srch_estimate(RTE_wa_type const* wa, RTE_srch_wa_type const* srch, scposn_type const* pos) {
  scposn_type const* target = srch == &wa->fwd ? &wa->goal_posn : &wa->start_posn;
  return rte_node_expansion::ConvertEstimate(wa, rte_octagonal_dist_m(pos, target, wa->cos_lat));
}

unsigned rte_get_global_node_posn(RTE_wa_type* wa, uint32_t node_id, scposn_type* out) {
  using namespace rte_node_expansion;
  MDB_rte_nod_wa_type* nod = RTE_get_map(wa, SlotOf(wa, node_id), 1);
  if (nod == nullptr) return MDB_NONE;
  return RTE_get_node_posn(nod, node_id & LocalMask(wa), out);
}

namespace rte_node_expansion {
namespace {

// The expansion, with the terms the search's configuration leaves idle left out at compile
// time (F: the RTE_EXP_* groups kept; RTE_EXP_ALL keeps every one). Every instantiation answers
// as the one with all terms wherever rte_expansion_terms allows it.
template <unsigned F>
unsigned ExpandRoot(RTE_wa_type* wa, RTE_srch_wa_type* srch) {
  constexpr bool kJ = (F & RTE_EXP_JUNCTIONS) != 0;
  constexpr bool kL = (F & RTE_EXP_LEVELS) != 0;
  constexpr bool kE = (F & RTE_EXP_EXTRAS) != 0;
  MDB_rte_cfg_type const* cfg = wa->cfg;
  // Without the costs group the search's costs are the links' lengths (cost model 0).
  uint8_t const cost_model = (F & RTE_EXP_COSTS) != 0 ? cfg->cost_model : 0;
  RTE_olist_entry_tag* root = srch->olist.root;
  if (root == nullptr) return MDB_NONE;
  bool const fwd = srch == &wa->fwd;
  uint32_t const mask = LocalMask(wa);
  int16_t const slot = SlotOf(wa, root->node_id);
  uint32_t const slot_bits = root->node_id & ~mask;
  MDB_rte_nod_wa_type* nod = RTE_get_map(wa, slot, 1);
  if (nod == nullptr) return MDB_NONE;

  // The routing level: the direction's level controller answers from the root's cost, capped
  // by the configuration.
  uint8_t const node_lvl = rte_routing_level_controller_get_routing_level_for_node(&srch->lvl_ctl, root);
  root->node_lvl = node_lvl;
  uint8_t lvl = node_lvl;
  if (lvl >= cfg->max_lvl) {
    lvl = cfg->max_lvl;
    if (lvl != 0 && (cfg->vehicle_kind == 4 || cfg->vehicle_kind == 5 || cfg->road_class_avoid[2] == 255 ||
                     cfg->road_class_avoid[3] == 255))
      --lvl;
  }
  if (lvl > srch->top_lvl) srch->top_lvl = lvl;
  uint8_t const root_class = root->attr & 7;
  uint8_t const root_group = ClassGroup(root_class, (root->attr >> 11) & 1, nod);
  // What an earlier arrival at the node read at this level, where the expansion reads only
  // that: not with detour avoidance or speed corrections (they reorder or change the list
  // first) nor on the forward straight run from the start (it reorders the list).
  bool const memo_on =
      (!kE || (wa->detour_cfg == nullptr && !wa->spd_corr_on && !(fwd && wa->budget_dist != 0))) &&
      rte_node_memo_armed(wa);
  RTE_node_memo_type* memo = memo_on ? rte_node_memo_find(wa, nod, root->node_id & mask, lvl) : nullptr;
  MDB_rte_node_block_type blk;
  MDB_rte_node_info_type node;
  node.node_id = root->node_id & mask;
  // Without an earlier arrival's reading, the node, its block header and its list at the
  // level used come from one read of the thread's block entries where they hold them (the
  // same values as the node read and the list read below).
  // Raw room: every reader of a list writes each record it hands out whole, and only the
  // records below the count are read, so the thirty records are not constructed at every
  // expansion (with the continuations' below, about a quarter of the expansion's own time
  // when they were).
  static_assert(std::is_trivially_copyable_v<MDB_adj_node_info_type> &&
                std::is_trivially_destructible_v<MDB_adj_node_info_type>);
  alignas(MDB_adj_node_info_type) unsigned char adjs_room[kMaxAdjs * sizeof(MDB_adj_node_info_type)];
  auto* const adjs = reinterpret_cast<MDB_adj_node_info_type*>(adjs_room);
  uint8_t cnt = 0;
  uint32_t list_end = 0;
  bool const read_whole =
      memo == nullptr && mdb_adj_block_node(nod, cfg, lvl, 0, &blk, &node, adjs, kMaxAdjs, &cnt, &list_end);
  if (memo != nullptr) {
    node = memo->node;
    blk = memo->blk;
  } else if (!read_whole) {
    if (unsigned const s = RTE_get_node_info(nod, &blk, &node, nullptr)) return s;
  }
  bool const at_edge = (node.node_flags & 8) != 0;
  bool const jumped = root->parent != nullptr && root->parent->node_id != kAll &&
                      SlotOf(wa, root->parent->node_id) != slot;
  bool const in_cur_map = wa->stop_map >= 0 && slot == wa->stop_map;

  // Track following: beyond the allowed distance from the track the root closes unexpanded.
  if (kE && cfg->trk_first != nullptr && cfg->trk_max_dist != 0 && rte_get_trk_cost(wa, &node.posn) > cfg->trk_max_dist)
    return CloseRoot(wa, srch, root, &node.posn, RTE_STATE_CLOSED);

  // The adjacency list at the level used.
  unsigned s = MDB_OK;
  if (memo != nullptr) {
    cnt = memo->cnt;
    list_end = memo->list_end;
    s = memo->list_status;
    std::copy(memo->adjs, memo->adjs + cnt, adjs);
  } else if (!read_whole) {
    MDB_rte_adj_filter_type filter;
    filter.min_level = lvl;
    s = MDB_rte_get_node_adj_list(nod, nullptr, cfg, &node, &blk, adjs, kMaxAdjs, &cnt, &list_end, &filter);
    if (s != MDB_OK && s != MDB_NO_ROOM && s != MDB_NONE) return s;
  }
  unsigned const list_status = s;
  uint8_t const own_cnt = cnt;
  // Every way out is looked up below in the closed lists' index, the kept positions and (once
  // it is the root) the kept expansions: the places each look-up reads first are asked for now,
  // all at once, so that their misses overlap instead of coming one after another. Nothing the
  // search reads changes.
  if (!rte_prefetch::gOff && own_cnt != 0) {
    uint32_t local[kMaxAdjs], global[kMaxAdjs], unknown[kMaxAdjs];
    unsigned n = 0, n_unknown = 0;
    for (uint8_t i = 0; i < own_cnt; ++i) {
      uint32_t const far = adjs[i].adj_node;
      if (far == kAll) continue;
      local[n] = far;
      global[n++] = slot_bits | far;
      if (memo == nullptr || ((memo->far_known >> i) & 1) == 0) unknown[n_unknown++] = far;
    }
    rte_clist_prefetch_nodes(wa, srch, global, n);
    RTE_prefetch_node_posns(nod, unknown, n_unknown);
    rte_node_memo_prefetch(wa, nod, local, n);
    mdb_adj_block_node_prefetch_heads(nod, local, n);
  }
  if (wa->adj_lists != nullptr) wa->adj_lists->fetched = 0;
  // Main roads first, the others in their order: leaving a main road counts as a detour only
  // where the main road goes on from the node (the entry on it was made first).
  bool detour[kMaxAdjs] = {};
  if (kE && wa->detour_cfg != nullptr && cnt != 0) {
    MDB_adj_node_info_type sorted[kMaxAdjs];
    uint8_t n = 0;
    for (int pass = 0; pass < 2; ++pass)
      for (uint8_t i = 0; i < cnt; ++i)
        if (RTE_is_adj_avoid_detour(wa, &adjs[i]) == (pass == 0)) {
          detour[n] = pass == 0;
          sorted[n++] = adjs[i];
        }
    std::copy(sorted, sorted + cnt, adjs);
  }
  // Speed corrections around the node, when the calculation has them (the correction
  // service's answer is not used).
  if (kE && wa->spd_corr_on && cnt != 0 && rte_update_speed_correction_cache(wa) == MDB_OK)
    rte_apply_speed_corrections(wa);
  int const in_ndx = FindIncoming(adjs, cnt, root);
  MDB_adj_node_info_type const* in_adj = in_ndx >= 0 ? &adjs[in_ndx] : nullptr;
  MDB_adj_node_info_type in_copy;
  if (in_adj != nullptr) {
    in_copy = *in_adj;
    in_adj = &in_copy;
  } else if (jumped && at_edge && root->parent->parent != nullptr && root->parent->parent->node_id != kAll) {
    // A root that came over a map jump arrived at its parent's node (the same place in the
    // other map) over the parent's link: that link, read at the parent back towards the
    // grandparent, is the arriving link. Unknown when it cannot be read.
    RTE_list_entry_base_tag const* const p = root->parent;
    RTE_list_entry_base_tag const* const gp = p->parent;
    int16_t const p_slot = SlotOf(wa, p->node_id);
    MDB_rte_nod_wa_type* p_nod = p->link_id != RTE_NO_LINK && SlotOf(wa, gp->node_id) == p_slot
                                     ? RTE_get_map(wa, p_slot, 1)
                                     : nullptr;
    MDB_adj_node_info_type towards;
    if (p_nod != nullptr &&
        RTE_get_node_adjacency(wa, p_nod, gp->node_id & mask, p->node_id & mask, p->link_id, false, &towards) ==
            MDB_OK &&
        RTE_get_node_adjacency_along_link(wa, p_nod, p->node_id & mask, p->link_id, LinkDir(towards) ^ 1, &in_copy) ==
            MDB_OK)
      in_adj = &in_copy;
  }
  uint8_t const in_cat = in_adj ? SpdCat(*in_adj) : static_cast<uint8_t>((root->attr >> 5) & 7);
  uint8_t const in_step = in_adj ? SpeedStep(*in_adj) : static_cast<uint8_t>((root->attr >> 12) & 7);
  uint8_t const in_mph = in_adj ? Units(*in_adj) : static_cast<uint8_t>((root->attr >> 15) & 1);
  uint8_t const in_class = in_adj ? LevelClass(*in_adj) : root_class;
  uint8_t const in_heading = in_adj ? static_cast<uint8_t>(in_adj->heading + 128) : 0;
  bool const in_type12 = in_adj && LinkType(*in_adj) == 12;
  // Traffic signals, from the node's extended information (read only with traffic-control
  // costs): an extension whose second flag byte follows and names a signal kind (bits 1-3)
  // makes every way out wait at the light, unless the root arrived over a link shorter than
  // 30 m.
  bool signalled = false;
  if (kJ && wa->htf_cost && (node.node_flags & 0x80) != 0) {
    MDB_rte_node_ext_info_type ext;
    if (unsigned const s = MDB_rte_get_node_ext_info_frmt2(nod, node.node_id, &blk, &node, &ext, nullptr)) return s;
    signalled = (ext.xnode_flags & 0x80) != 0 && (ext.xflags & 0x80) != 0 && (ext.xbyte2 & 0x0E) != 0 &&
                !(in_adj != nullptr && in_adj->dist_m < 30);
  }
  bool const in_type8 = in_adj ? LinkType(*in_adj) == 8 : ((root->attr >> 16) & 1) != 0;

  // Restrictions of the node's own adjacencies.
  uint32_t restr_cost[kMaxAdjs] = {};
  uint8_t zone_mark[kMaxAdjs] = {}, group_mark[kMaxAdjs] = {}, exempt_mark[kMaxAdjs] = {}, avoid_mark[kMaxAdjs] = {};
  // The root's previous node: the one its parent stands on (a restriction's third node from
  // the far end).
  uint32_t const prev_node = root->parent != nullptr ? root->parent->node_id : kAll;
  // A node without restriction records of its own: its ways out get the same speeds and zone
  // marks from its block and graph records at every arrival; only the zone crossings' costs
  // follow the arriving entry.
  bool const own_records = (node.node_flags & 0x10) != 0 && list_end != 0;
  if (memo != nullptr && memo->fixed) {
    for (uint8_t i = 0; i < cnt; ++i) {
      adjs[i].adj_flags = memo->flags[i];
      adjs[i].adj_attr_lo = memo->attr_lo[i];
      zone_mark[i] = memo->zone[i];
    }
    if (cfg->zone_border_check) rte_apply_zone_group_costs(wa, srch, root, cnt, restr_cost, group_mark);
    if (cfg->env_zone_check) rte_apply_env_zone_costs(wa, srch, root, cnt, restr_cost, zone_mark);
  } else {
    // The list as read, for the memory (raw room: filled by copying, nothing constructed on
    // the way through).
    alignas(MDB_adj_node_info_type) unsigned char read_room[kMaxAdjs * sizeof(MDB_adj_node_info_type)];
    auto* const read = reinterpret_cast<MDB_adj_node_info_type*>(read_room);
    if (memo_on && memo == nullptr) std::memcpy(static_cast<void*>(read), adjs, cnt * sizeof *adjs);
    s = rte_apply_turn_restrictions(wa, srch, root, adjs, cnt, &node, &blk, prev_node, list_end, restr_cost,
                                    rte_get_min_safe_truck_route_lvl(nod), zone_mark, group_mark, exempt_mark,
                                    avoid_mark);
    if (s != MDB_OK) return s;
    if (memo_on && memo == nullptr) {
      RTE_node_memo_type reads;
      uint32_t flags[kMaxAdjs];
      uint8_t attr_lo[kMaxAdjs];
      for (uint8_t i = 0; i < cnt; ++i) {
        flags[i] = adjs[i].adj_flags;
        attr_lo[i] = adjs[i].adj_attr_lo;
      }
      reads.node = node;
      reads.blk = blk;
      reads.list_end = list_end;
      reads.list_status = list_status;
      reads.cnt = cnt;
      reads.fixed = own_records ? 0 : 1;
      reads.adjs = read;
      reads.flags = flags;
      reads.attr_lo = attr_lo;
      reads.zone = zone_mark;
      memo = rte_node_memo_store(wa, nod, lvl, reads);
    }
  }
  // The level controller's radii only choose the routing level, which the configuration caps;
  // capped at level 0, what it records decides nothing.
  if (kL && (cfg->max_lvl != 0 || gIdleDone))
    rte_routing_level_controller_notify_of_closing_node(&srch->lvl_ctl, root, &node, adjs, cnt);

  // At a tile edge, the continuations in the neighbouring tile follow the node's own. A root
  // that came over a map jump goes on only at a corner of its tile, into a tile at the corner
  // that the jumps leading to it have not been in: a node where four tiles meet reaches them
  // all, one jump at a time, so that the two fronts can meet there in whichever tile.
  int16_t edge_slot = -1;
  bool const entry_progress = wa->progress_cb != nullptr && !cfg->no_entry_progress;
  bool const corner = jumped && at_edge && rte_edge_node_at_tile_corner(nod, &node.posn);
  if (at_edge && !in_cur_map && (!jumped || corner) && cnt < kMaxAdjs) {
    uint8_t more = 0;
    // Raw room as the list's: the continuations are written whole where they are found.
    alignas(MDB_adj_node_info_type) unsigned char extra_room[kMaxAdjs * sizeof(MDB_adj_node_info_type)];
    auto* const extra = reinterpret_cast<MDB_adj_node_info_type*>(extra_room);
    if (!jumped) {
      if (!gIdleDone && !rte_multi_map_adjacency_possible(wa, nod)) {
        s = MDB_NONE;
        ++tEdgeSkips;
      } else {
        s = rte_get_multi_map_adjacency(wa, srch, extra, &node, root_class, lvl, nod, &more, &edge_slot, in_heading, 0);
      }
    } else {
      int16_t passed[8];
      uint8_t passed_cnt = 0;
      for (RTE_list_entry_base_tag const* p = root; p->link_id == RTE_NO_LINK && p->parent != nullptr &&
                                                    p->parent->node_id != kAll && passed_cnt < 8;
           p = p->parent) {
        int16_t const from = SlotOf(wa, p->parent->node_id);
        if (from == SlotOf(wa, p->node_id)) break;
        passed[passed_cnt++] = from;
      }
      s = rte_get_corner_adjacency(wa, srch, extra, &node, lvl, nod, passed, passed_cnt, &more, &edge_slot);
    }
    if (s != MDB_OK && s != MDB_NONE) return s;
    if (s == MDB_NONE) more = 0;
    // Continuations into the caller's current map are left out where the node's own roads
    // already go on the way the root arrived (or along its link).
    if (more != 0 && wa->stop_map >= 0 && edge_slot == wa->stop_map && in_adj != nullptr) {
      for (uint8_t i = 0; i < own_cnt; ++i) {
        if (static_cast<int>(i) == in_ndx) continue;
        auto const dh = static_cast<uint8_t>(adjs[i].heading - in_heading);
        if (dh <= 32 || dh >= 224 || (adjs[i].adj_link & 0xFFFFFF) == (in_adj->adj_link & 0xFFFFFF)) {
          more = 0;
          break;
        }
      }
    }
    for (uint8_t i = 0; i < more && cnt < kMaxAdjs; ++i) {
      extra[i].heading = in_heading;
      if (in_adj != nullptr) {
        extra[i].adj_flags = (extra[i].adj_flags & ~(0x3FFu << 17)) | (in_adj->adj_flags & (0x3FFu << 17));
        extra[i].adj_type_bits = static_cast<uint16_t>((extra[i].adj_type_bits & ~0x3Fu) | (in_adj->adj_type_bits & 0x3F));
      }
      group_mark[cnt] = (root->attr >> 24) & 1;
      detour[cnt] = RTE_is_adj_avoid_detour(wa, &extra[i]);
      adjs[cnt++] = extra[i];
    }
    // Progress at the map edge: 4 with the node the last continuation leads to, 5 none.
    if (entry_progress) {
      RTE_list_entry_base_tag far{};
      far.node_id = cnt > own_cnt ? static_cast<uint32_t>(edge_slot) << cfg->node_index_bits | adjs[cnt - 1].adj_node
                                  : RTE_NO_NODE;
      far.link_id = RTE_NO_LINK;
      far.parent = root;
      if (unsigned const r = wa->progress_cb(wa, cnt > own_cnt ? kEventEdgeAppended : kEventEdgeNone, &far, 0))
        return r;
    }
  }
  MDB_rte_nod_wa_type* edge_nod = edge_slot >= 0 ? RTE_get_map(wa, edge_slot, 1) : nullptr;

  // Straight ahead: while the forward search still has distance to follow the road, one
  // adjacency is the continuation (moved to the front of the list).
  int cont = -1;
  if (kE && fwd && wa->budget_dist != 0) {
    if (cnt > own_cnt) {
      cont = cnt - 1;
    } else if (in_ndx >= 0) {
      MDB_ulnk_hdr_type hdr;
      uint8_t out = cnt;
      if (wa->budget_wa != nullptr && RTE_open_series_map(nod, wa->budget_wa) == MDB_OK &&
          MDB_find_straight_adj(wa->budget_wa, adjs, own_cnt, &hdr, static_cast<uint8_t>(in_ndx), &out, 0,
                                wa->budget_kinds) &&
          out < own_cnt)
        cont = out;
    } else if (own_cnt == 1) {
      cont = 0;
    }
    if (cont >= 0 && in_type12 && LinkType(adjs[cont]) == 12) cont = -1;
    if (cont < 0) {
      wa->budget_dist = 0;
    } else if (cont < own_cnt && cont != 0) {
      std::swap(adjs[0], adjs[cont]);
      std::swap(restr_cost[0], restr_cost[cont]);
      std::swap(zone_mark[0], zone_mark[cont]);
      std::swap(group_mark[0], group_mark[cont]);
      std::swap(exempt_mark[0], exempt_mark[cont]);
      std::swap(avoid_mark[0], avoid_mark[cont]);
      std::swap(detour[0], detour[cont]);
      cont = 0;
    }
  }
  // Where the incoming adjacency stands after the exchange.
  int const in_pos = FindIncoming(adjs, own_cnt, root);

  uint8_t node_class = 0;
  for (uint8_t i = 0; i < cnt; ++i)
    if (RoadClass(adjs[i]) > node_class) node_class = RoadClass(adjs[i]);
  uint8_t path_class = static_cast<uint8_t>((root->attr >> 19) & 7);
  if (node_class > path_class) path_class = node_class;

  bool const pedestrian = cfg->vehicle_kind == kPedestrian;
  // Whether a candidate may be merged into an open entry of its state before it is costed: only
  // where costing it could have no other effect (no trace hook, elevation read, learned
  // preferred links or preferred trails, no straight run from the start).
  bool const early_merge = !kE || ((wa->trace.on == 0 || wa->trace.fn == nullptr) && !wa->elev_cost &&
                                   !(wa->pref_links_on && wa->pref_links != nullptr) &&
                                   !(cfg->ptrail_on && cfg->ptrail_factor != 0) && cont < 0);
  // Whether the ways out are looked at one by one for avoided sections, areas and the dynamic
  // cost (given their far ends), and whether the configuration avoids nothing a way out's
  // avoidance cost could charge for.
  bool const avoid_lookups = kE && rte_avoid_lookups_on(cfg, wa->dyn_cost_fn != nullptr);
  bool const avoid_free = !kE || (!gIdleDone && !avoid_lookups && rte_avoidance_cost_free(cfg));
  unsigned result = MDB_OK;
  // The cheapest priority of a main-road entry made here; all ones none.
  uint32_t best_detour = kAll;
  for (uint8_t i = 0; i < cnt && result == MDB_OK; ++i) {
    MDB_adj_node_info_type const& adj = adjs[i];
    bool const own = i < own_cnt;
    MDB_rte_nod_wa_type* far_nod = own ? nod : edge_nod;
    uint32_t const far_slot = own ? slot_bits : (static_cast<uint32_t>(edge_slot) << cfg->node_index_bits);
    uint16_t const attr = AttrWord(adj);
    uint8_t const type = LinkType(adj);
    uint8_t const lclass = LevelClass(adj);
    uint8_t const cat = SpdCat(adj);
    bool const exempt = (adj.adj_type_bits >> 12) & 1;
    // Filters.
    if (own && static_cast<int>(i) == in_pos && !cfg->allow_uturns && !(in_cur_map && in_cat > 4)) {
      Trace<kE>(wa, 13, &adj);
      continue;
    }
    if (kE && cont >= 0 && static_cast<int>(i) != cont && wa->budget_dist != 0) {
      // The continuation reaching an end of the search's target ends the straight run.
      MDB_adj_node_info_type const& c = adjs[cont];
      MDB_rte_goal_type const* target = srch->goal;
      bool const at_target = target != nullptr && srch->goal_map == (cont < own_cnt ? slot : edge_slot) &&
                             (c.adj_node == target->node_a || c.adj_node == target->node_b);
      if (!at_target) continue;
      wa->budget_dist = 0;
      wa->excl_cnt = 0;
    }
    if (adj.adj_node == kAll) {
      Trace<kE>(wa, 14, &adj);
      continue;
    }
    if (own && restr_cost[i] == RTE_COST_PROHIBITED) continue;
    bool const flagged =
        kL && cfg->lvl_opt && far_nod != nullptr && ((far_nod->nod.nod_flags >> 22) & 1) && ((attr >> 7) & 1);
    if (flagged && srch->use_rte_levels) {
      Trace<kE>(wa, 15, &adj);
      continue;
    }
    uint16_t const access_bits = static_cast<uint16_t>(((adj.adj_flags >> 17) & 0x3FF) | (adj.adj_type_bits & 0x3F) << 10);
    uint16_t const map_mask = far_nod != nullptr ? far_nod->nod.access_mask : 0;
    // The access bits mark the vehicle kinds the link is closed to.
    bool closed = mdb_is_access_flag_set(cfg->vehicle_kind, access_bits, map_mask) != 0;
    if (closed && !cfg->avoid_carpool &&
        ((map_mask & 0xFDF1) == (access_bits & map_mask) || (map_mask & 0xFDF5) == (access_bits & map_mask)))
      closed = false;
    uint32_t penalty = 0;
    bool local_access = false;
    if (closed) {
      penalty = kAll;
      for (unsigned k = 0; k < 12; ++k)
        if (((access_bits >> k) & 1) == 0 && cfg->access_cost[k] < penalty) penalty = cfg->access_cost[k];
      if (kE && cfg->vehicle_kind == kTruck && far_nod != nullptr && far_nod->min_truck_lvl != 1 &&
          (access_bits & 0x140) == 0x40) {
        int64_t d = int64_t{node.posn.lat} - wa->goal_posn.lat;
        if (d < 0) d = -d;
        if (((static_cast<uint64_t>(d) * 40076594u >> 31) + 1) >> 1 < cfg->local_access_dist) {
          local_access = true;
          penalty = 0;
        }
      }
    }
    if (kE && cfg->zone_border_check && cfg->vehicle_kind == kTruck) {
      bool const zone = adj.adj_bits2 & 1;
      if (zone) penalty = closed ? 0 : penalty;
      bool const root_zone = (root->attr >> 25) & 1;
      if (penalty != kAll && (fwd ? (zone && !root_zone) : (!zone && root_zone))) penalty = cfg->zone_border_cost;
    }
    if ((type <= 14 && cfg->link_type_level[type] == 255 && !exempt) ||
        (cfg->narrow_level == 255 && ((adj.adj_type_bits >> 6) & 1)) ||
        (cfg->surface_level[(adj.adj_flags >> 3) & 3] == 255 && !exempt) ||
        (cfg->surface_level[3] == 255 && ((attr >> 4) & 1) && !exempt))
      continue;
    uint8_t const group = ClassGroup(lclass, (attr >> 5) & 1, far_nod);
    if (group != root_group && cfg->road_class_avoid[group] == 255 && !exempt) {
      Trace<kE>(wa, 16, &adj);
      continue;
    }
    if (srch->access_reached && closed && penalty == kAll) {
      Trace<kE>(wa, 17, &adj);
      continue;
    }
    bool const zone_kind = cfg->vehicle_kind == 0 || cfg->vehicle_kind == 6 || cfg->vehicle_kind == 10;
    bool const restricted_zone = zone_kind && ((adj.adj_flags >> 24) & 1);
    if (restricted_zone && ((root->attr >> 17) & 1) == 0) {
      Trace<kE>(wa, 18, &adj);
      continue;
    }
    if (((adj.adj_flags >> 27) & 1) && cfg->toll_factor == 255 && !exempt && !(cfg->avoid_list_on && avoid_mark[i])) {
      Trace<kE>(wa, 19, &adj);
      continue;
    }
    if ((type == 13 || type == 11) && cfg->avoid_ferries && !exempt) continue;
    if (cfg->marked_link_factor == 255 && ((attr >> 15) & 1)) continue;
    if (!pedestrian && (adj.adj_flags & (fwd ? 2u : 1u))) {
      Trace<kE>(wa, 20, &adj);
      continue;
    }
    uint32_t const link_id = adj.adj_link == kAll ? RTE_NO_LINK : (adj.adj_link & 0xFFFFFF);
    RTE_seg_id_type const key{far_slot | adj.adj_node, root->node_id, link_id};
    RTE_clist_entry_tag* closed_seg = RTE_clist_find_seg(wa, srch, &key);
    // A search that must differ from an earlier one takes no segment closed already, nor one
    // of the earlier search's kept path (seen from the other side when it was the other
    // direction's).
    if (RTE_srch_wa_type* const ref = wa->ref_srch; ref != nullptr) {
      if (closed_seg != nullptr) continue;
      RTE_seg_id_type const ref_key = ref == srch ? key : RTE_seg_id_type{root->node_id, key.node_id, link_id};
      if (RTE_clist_find_seg_in_lists(wa, ref, ref->alt_clists, &ref_key) != nullptr) continue;
    }
    if (closed_seg != nullptr && root->cost >= closed_seg->cost) continue;
    // When the open entry of the same state costs no more than the root, the new entry would
    // cost at least as much (no cost below can fall under the root's here) and would be merged
    // into it and freed: it is dropped before it is costed. Nothing between this test and the
    // adding below changes the open list, so the entry found is the one the adding merges with.
    RTE_olist_entry_tag* held = nullptr;
    RTE_olist_place_type place;
    bool const looked = closed_seg == nullptr && early_merge && srch->access_reached &&
                        (!kL || !cfg->lvl_opt || srch->use_rte_levels) && !(kE && detour[i] && root->aux_cnt != 0) &&
                        !(cost_model == 0 && wa->class_ratio[cat] != 0) &&
                        !(!own && wa->stop_map >= 0 && edge_slot == wa->stop_map && !srch->jumps_released) &&
                        HeapHasBlock(wa);
    if (looked) {
      held = rte_olist_find_same_state_placed(srch, key, uint32_t{LinkDir(adj)} << 8, &place);
      if (held != nullptr && held->cost <= (root->cost < 0xFFFFFFFEu ? root->cost : 0xFFFFFFFEu)) {
        NoteDroppedEntry(wa);
        continue;
      }
    }
    scposn_type far_pos = node.posn;
    if (own && memo != nullptr && ((memo->far_known >> i) & 1) != 0) {
      far_pos = memo->far[i];
    } else if (far_nod != nullptr) {
      scposn_type read_pos;
      if (RTE_get_node_posn(far_nod, adj.adj_node, &read_pos) == MDB_OK) far_pos = read_pos;
      if (own && memo != nullptr) {
        memo->far[i] = far_pos;
        memo->far_known |= 1u << i;
      }
    }
    // Back onto a main road after leaving one: skipped when the main road led here anyway.
    if (kE && detour[i] && root->aux_cnt != 0) {
      uint8_t avoid = 0;
      if (unsigned const r = rte_is_avoidable_detour(wa, srch, root, &adj, own ? slot : edge_slot, &far_pos, &avoid))
        return r;
      if (wa->stats != nullptr) ++wa->stats->detour_checks;
      if (avoid) continue;
    }

    // The entry and its cost.
    RTE_olist_entry_tag* e = rte_alloc_olist_entry(wa, srch);
    if (e == nullptr) return MDB_NO_ROOM;
    uint8_t preferred = 0;
    if (kE && cfg->is_truck) RTE_is_preferred(cfg, adj.adj_prfrd_mask, &node.posn, &wa->goal_posn, &preferred);
    uint32_t const len = adj.dist_m;
    uint8_t const step = SpeedStep(adj), mph = Units(adj);
    bool const ferry = type == 13 || type == 11;
    uint64_t b = 0;
    if (cost_model == 0) {
      b = len;
    } else {
      uint8_t c = cat, st = step, u = mph;
      uint16_t xs = ExplicitSpeed(adj);
      if (flagged) c = in_cat, st = in_step, u = in_mph, xs = 0;
      if (cost_model == 1 && lclass == 0 && st == 7 && adj.adj_byte == 0 && c > cfg->spd_cat_cap) c = cfg->spd_cat_cap;
      if (cost_model == 1 && adj.adj_byte != 0 && !pedestrian) {
        uint32_t v = adj.adj_byte * (mph ? 4580u : 2850u) >> 10;
        if (v == 0) v = 1;
        b = ((uint64_t{len} * (10240u / v) >> 9) + 1) >> 1;
      } else if ((pedestrian || cfg->vehicle_kind == 5) && ferry) {
        b = rte_link_time(wa, len, c, 7, 1, 0);
      } else {
        b = rte_link_time(wa, len, c, st, u, xs);
      }
      if (cost_model == 1) {
        uint64_t const b0 = b;
        if (kL && lclass < cfg->max_lvl) b += b0 * (cfg->max_lvl - lclass) * cfg->lvl_penalty >> 8;
        // The highest road class met along the path before this node.
        uint8_t const met = static_cast<uint8_t>((root->attr >> 19) & 7);
        if (lclass < met && met <= cfg->class_penalty_max) b += b0 * (met - lclass) * cfg->class_penalty >> 8;
      } else {
        b *= RTE_fuel_get_consumption_rate(wa, c, st, u);
        if (ferry) b >>= 1;
      }
    }
    uint64_t w = 0;
    if (closed && penalty != kAll) {
      w = penalty;
      if (cost_model == 2) w *= RTE_fuel_get_consumption_rate(wa, cat, step, mph);
      else if (cost_model == 0) w *= wa->class_speed10[cat];
    }
    if (kE && local_access) w = 4 * b;
    if (in_cur_map && wa->maps.map_cnt >= 2) b = static_cast<uint32_t>(b) * uint32_t{cfg->expand_factor8} >> 3;
    uint32_t const base = Sat(b);
    uint8_t const grp_from = root_group;
    // The far end goes with the node's own ways out, but not with the straight continuation
    // (the one way the run may take). Where the run ends at the target, the other ways out
    // are free choices and are tested like any other.
    bool const far_end = avoid_lookups && own && static_cast<int>(i) != cont;
    uint32_t v = avoid_free ? 0
                            : RTE_get_avoidance_cost(wa, node.node_id, &node.posn, &adj, base, grp_from, group,
                                                     fwd ? 0 : 1, avoid_mark[i], far_end ? nod : nullptr,
                                                     far_end ? &far_pos : nullptr);
    if (v == RTE_COST_PROHIBITED) {
      rte_free_olist_entry(wa, srch, e);
      Trace<kE>(wa, 21, &adj);
      continue;
    }
    int64_t vv = v;
    if (kE && cfg->extra_cost_on && !exempt_mark[i]) vv += int64_t{cfg->extra_cost_factor} * base >> 5;
    vv += static_cast<int64_t>(w);

    uint64_t t = 0;
    // Road change.
    if (kJ && own) {
      bool const same = lclass == root_class && group == root_group && (type == 8) == in_type8 &&
                        ((attr >> 5) & 1) == ((root->attr >> 11) & 1);
      bool const mild = (!fwd || root_class <= 2) && !(!fwd && lclass > 2);
      if (!same && !mild) {
        uint64_t r = cfg->ramp_cost;
        if (cost_model == 2) r *= RTE_fuel_get_consumption_rate(wa, cat, 7, 1);
        if (cost_model == 0) r *= wa->class_speed10[cat];
        t += r;
      } else if (link_id != root->link_id && (((attr >> 5) & 1) || lclass > 2) &&
                 (((root->attr >> 11) & 1) || root_class > 2)) {
        uint64_t r = cfg->ramp_cost / 2;
        if (cost_model == 2) r *= RTE_fuel_get_consumption_rate(wa, cat, 7, 1);
        if (cost_model == 0) r = cfg->ramp_cost >> (wa->class_speed10[cat] & 31);
        t += r;
      }
    }
    // Traffic control at the node: at a signalled junction every way out waits at the light
    // (kind 1); elsewhere a road of the lowest level class arriving where a higher road class
    // meets it waits at a sign (kind 2). The wait is paid with the turn or the junction
    // traversal below, once the root has a parent.
    uint64_t ctrl = 0;
    if (kJ && wa->htf_cost && root->parent != nullptr && root->parent->node_id != kAll) {
      if (signalled) {
        ctrl = rte_get_traffic_light_cost(wa, nod, 1, in_class, lclass, node_class,
                                          in_adj ? in_adj->heading : static_cast<uint8_t>(in_heading - 128),
                                          adj.heading, fwd ? 0 : 1);
      } else if (in_class == 0 && node_class > 0) {
        ctrl = rte_get_traffic_sign_cost(wa, nod, 2, in_class, lclass, node_class, 0, 0, fwd ? 0 : 1);
      }
    }
    // Turn.
    uint64_t turn = 0;
    uint8_t turn_d = 0;
    if (kJ && cfg->turn_cost_factor != 0 && ((own && in_adj != nullptr) || (jumped && at_edge)) &&
        adj.heading != in_heading) {
      uint8_t uturn = 0;
      turn = ctrl + RTE_get_turn_cost(wa, nod, cost_model, in_cat, cat, in_step, step, in_mph, mph, in_class, lclass,
                               in_adj ? in_adj->heading : static_cast<uint8_t>(in_heading - 128), adj.heading,
                               in_adj ? (in_adj->adj_flags & 3) != 0 : 0, (adj.adj_flags & 3) != 0, in_type12,
                               type == 12, in_adj ? Priority(*in_adj) : 0, Priority(adj), fwd ? 0 : 1, own_cnt,
                               &uturn);
      if (uturn && (cfg->is_truck || !(cfg->allow_uturns || (in_cur_map && in_cat > 4)))) {
        rte_free_olist_entry(wa, srch, e);
        Trace<kE>(wa, 13, &adj);
        continue;
      }
    }
    if (in_adj != nullptr) {
      int d = static_cast<uint8_t>(adj.heading - in_heading);
      if (!fwd) d = static_cast<uint8_t>(-d);
      turn_d = static_cast<uint8_t>(d);
    }
    // A sharp double turn over a short link: refused for a truck that may not turn round,
    // else charged as a multiple of the turn.
    if (kJ && ((root->attr >> 9) & 1) && turn != 0 && type != 12) {
      uint8_t const a = root->turn_angle, d = turn_d;
      bool const bit8 = far_nod != nullptr && ((far_nod->nod.nod_flags >> 8) & 1);
      auto in = [](uint8_t v, unsigned lo, unsigned hi) { return v >= lo && v <= hi; };
      uint8_t const sum_ad = static_cast<uint8_t>(a + d - 112);
      if (cfg->is_truck && !cfg->allow_uturns) {
        bool const sharp = sum_ad <= 48 && (bit8 ? static_cast<uint8_t>(d - 48) <= 32 && in(a, 48, 80)
                                                 : static_cast<uint8_t>(d + 96) <= 64 && in(a, 160, 224));
        if (sharp) {
          rte_free_olist_entry(wa, srch, e);
          continue;
        }
      } else if (!cfg->is_truck && !(cfg->no_sharp_check && in_adj != nullptr && ((AttrWord(*in_adj) >> 8) & 1))) {
        bool const sharp = sum_ad <= 32 && (bit8 ? static_cast<uint8_t>(d - 44) <= 40 && in(a, 44, 84)
                                                 : static_cast<uint8_t>(d + 84) <= 40 && in(a, 172, 212));
        if (sharp) vv += static_cast<int64_t>((cfg->allow_uturns ? 3 : 15) * turn);
      }
    }
    // Junction traversal.
    uint64_t junction = 0;
    if (kJ && (cost_model == 1 || cost_model == 2) && cfg->node_cost_factor != 0 && !in_cur_map && in_adj) {
      bool const truck12 = cfg->vehicle_kind == kTruck && cfg->is_truck == 1 && in_type12 && type == 12;
      if (truck12)
        junction = rte_get_node_traversal_cost(wa, adjs, own_cnt, cost_model, in_adj->heading, adj.heading,
                                               in_class, lclass, in_cat, in_step, in_mph, cat, step, mph, fwd ? 0 : 1);
      else if (turn == 0 && !in_type12 && type != 12)
        junction = ctrl + rte_get_node_traversal_cost(wa, adjs, own_cnt, cost_model, in_adj->heading, adj.heading,
                                               in_class, lclass, in_cat, in_step, in_mph, cat, step, mph, fwd ? 0 : 1);
    }
    // Mode penalties.
    if (!pedestrian && cfg->vehicle_kind != 5) {
      // A drop of more than one speed category: in shortest mode, and in fastest mode when
      // the two highest road-class groups are avoided (there from a road above category 3,
      // at twelve times the time of the drop cost's metres).
      if (in_cat > cat + 1) {
        if (cost_model == 0)
          t += cfg->spd_drop_cost;
        else if (cost_model == 1 && cfg->road_class_avoid[2] == 255 && cfg->road_class_avoid[3] == 255 &&
                 in_cat > 3)
          t += 12u * uint64_t{rte_link_time(wa, cfg->spd_drop_cost, cat, step, mph, ExplicitSpeed(adj))};
      }
      if (cost_model == 0 && cfg->shortest_penalties) {
        static uint8_t const kShortFactors[3] = {51, 51, 12};
        if (kJ && lclass == 0 && in_class != 0) t += turn;
        if (lclass == 0 && cat <= 2) t += uint64_t{base} * kShortFactors[cat] >> 8;
      }
      if (cost_model == 0 && wa->class_ratio[cat] != 0)
        vv += (int64_t{wa->class_ratio[cat]} * base >> 7) - base;
      if (kE && cfg->vehicle_kind == kTruck && !preferred && !ferry) {
        static uint16_t const kLvl[3] = {460, 307, 153};
        static uint16_t const kCat[5] = {1024, 768, 384, 128, 64};
        if (lclass < 3) t += uint64_t{base} * kLvl[lclass] >> 8;
        if (cat < 5) t += uint64_t{base} * kCat[cat] >> 8;
      }
    }
    if (kJ && cost_model == 0) turn = turn * 5 / 8;
    // The far node's elevation and the climb to it (in the sense of travel).
    int16_t elev = kNoElev;
    if (kE && wa->elev_cost && far_nod != nullptr) {
      int16_t v = kNoElev;
      unsigned const r = MDB_get_node_elev(far_nod, adj.adj_node, cfg->elev_kind, &v, nullptr, nullptr, nullptr);
      if (r == MDB_OK) {
        elev = v;
      } else if (r != MDB_NONE) {
        rte_free_olist_entry(wa, srch, e);
        return r;
      }
    }
    uint64_t climb = 0;
    if (kE && elev != kNoElev && root->elev != kNoElev && len != 0)
      climb = fwd ? RTE_get_elevation_cost(wa, root->elev, elev, len, cat, step, mph, ExplicitSpeed(adj))
                  : RTE_get_elevation_cost(wa, elev, root->elev, len, cat, step, mph, ExplicitSpeed(adj));
    uint64_t sum = junction + (own ? restr_cost[i] : 0) + turn + t;
    // Learned preferred links lower the link's cost, or the whole step's after one.
    uint8_t pref_found = 0;
    bool const pref = kE && own && wa->pref_links_on && wa->pref_links != nullptr;
    if (pref && (root->attr & kAttrPrefLink) == 0) {
      uint32_t q = base;
      rte_preferred_link_adjacency_cost(wa, nod, &node, &adj, i, 0, &far_pos, fwd ? 0 : 1, &q, &pref_found);
      sum += q;
    } else {
      sum += base;
      if (pref) {
        uint32_t q = Sat(sum);
        rte_preferred_link_adjacency_cost(wa, nod, &node, &adj, i, 0, &far_pos, fwd ? 0 : 1, &q, &pref_found);
        sum = q;
      }
    }
    // A preferred trail divides the step's cost and pays no climb.
    bool const ptrails = kE && cfg->ptrail_on && cfg->ptrail_factor != 0;
    uint8_t on_trail = 0;
    if (ptrails && wa->ptrail_wa != nullptr && far_nod != nullptr &&
        RTE_ptrail_adj_is_ptrail(wa->ptrail_wa, nod->map_id, node.node_id, adj.adj_node, link_id, node.posn.lat,
                                 node.posn.lon, &on_trail) != MDB_OK)
      on_trail = 0;
    if (on_trail)
      sum /= cfg->ptrail_factor;
    else
      sum += climb;
    // A junction of minor roads only (three ways or more) costs a sign's wait.
    if (kJ && wa->htf_cost && cnt >= 3 && node_class == 0 && cost_model != 0) {
      uint64_t j = cfg->sign_cost_2;
      if (cost_model == 2) j *= RTE_fuel_get_consumption_rate(wa, 0, 0, 0);
      if (in_adj != nullptr && adj.heading == in_heading)
        j = j * 3 >> 2;
      else if (cnt == 3)
        j = j * 7 >> 3;
      sum += j;
    }
    uint64_t const step_sum = sum;
    sum += root->cost;
    if (cost_model == 0 && sum > cfg->max_distance) {
      rte_free_olist_entry(wa, srch, e);
      continue;
    }
    // Trucks: links off the preferred network, without the truck marker or below the
    // map's safe routing level cost more.
    if (kE && cfg->is_truck && own) {
      int64_t const av = static_cast<int64_t>(step_sum) + vv;
      uint64_t const a = av > 0 ? static_cast<uint64_t>(av) : 0;
      uint32_t const lat = static_cast<uint32_t>(node.posn.lat) - 596530426u;
      uint32_t const lon = static_cast<uint32_t>(node.posn.lon) + 132465094u;
      bool const region = lat <= 112736528u && lon < 159752794u;
      unsigned const b_lvl = far_nod != nullptr && far_nod->min_truck_lvl != 0 ? far_nod->min_truck_lvl - 1u
                             : region                                           ? 2u
                                                                                : 1u;
      uint64_t first = (adj.adj_flags >> 6) & 1 ? 0 : (a >> 5 > 1 ? a >> 5 : 1);
      if (region) first *= 4;
      uint64_t const second = preferred ? 0 : ((a >> wa->heur_class) > 2 ? a >> wa->heur_class : 2);
      uint64_t const third = lclass < b_lvl ? uint64_t{base} << (2 * (b_lvl - lclass) + 3) : 0;
      sum += first + second + third;
    }
    int64_t cost = static_cast<int64_t>(Sat(sum)) + vv;
    if (cost < 0) cost = 0;

    e->node_id = far_slot | adj.adj_node;
    e->link_id = link_id;
    e->aux_cnt = 0;
    e->parent = root;
    e->first_child = e->next_sibling = nullptr;
    e->cost = Sat(static_cast<uint64_t>(cost));
    e->elev = elev;
    unsigned const step_cnt_next = (((root->entry_flags & RTE_EF_STEP_CNT) >> RTE_EF_STEP_CNT_SHIFT) + 1u) %
                                   (cfg->step_mod > 15 ? 15u : (cfg->step_mod == 0 ? 1u : cfg->step_mod));
    e->entry_flags = static_cast<uint16_t>((lvl & 7u) << RTE_EF_RTE_LVL_SHIFT | step_cnt_next << RTE_EF_STEP_CNT_SHIFT |
                                           (fwd ? 0u : RTE_EF_REV_DIR));
    // The estimate: straight-line distance plus the way back to the track, none with preferred
    // trails; in fastest mode at least the partition heuristic when there is one.
    {
      uint64_t h = rte_octagonal_dist_m(&far_pos, fwd ? &wa->goal_posn : &wa->start_posn, wa->cos_lat);
      if (kE && cfg->trk_first != nullptr) h += rte_get_trk_cost(wa, &far_pos);
      if (ptrails) h = 0;
      e->heur = ConvertEstimate(wa, cost_model, h);
      if (kE && cost_model == 1 && wa->ppd_ok && wa->ppd_wa != nullptr) {
        uint32_t const p = MDB_ppd_heuristic(&far_pos, fwd ? 1 : 0, wa->ppd_wa, wa->ppd_stats);
        if (p > e->heur) e->heur = p;
      }
    }
    uint32_t const short_len = kE && cfg->is_truck ? (cfg->length_cm / 50u > 30u ? cfg->length_cm / 50u : 30u) : 30u;
    bool const shortlink = len < short_len && type != 12 && !in_type12;
    e->attr = (RoadClass(adj) & 7u) | (fwd ? 1u << 3 : 0u) | uint32_t{cat} << 5 | uint32_t{LinkDir(adj)} << 8 |
              (shortlink ? 1u << 9 : 0u) | uint32_t{(attr >> 5) & 1u} << 11 | uint32_t{step} << 12 |
              uint32_t{mph} << 15 | (type == 8 ? 1u << 16 : 0u) | (restricted_zone ? 1u << 17 : 0u) |
              uint32_t{path_class} << 19 | uint32_t{zone_mark[i] == 1} << 23 | uint32_t{group_mark[i] != 0} << 24 |
              (own ? uint32_t{adj.adj_bits2 & 1u} << 25 : root->attr & (1u << 25)) |
              (pref_found ? kAttrPrefLink : 0u) | (detour[i] ? RTE_ATTR_MAIN_ROAD : 0u);
    rte_set_avoid_detour_depth(wa, root, e, static_cast<int32_t>(best_detour), 0);
    e->turn_angle = own ? turn_d : root->turn_angle;
    e->node_lvl = 0;

    // A closed segment reached more cheaply is repaired in place. The closed entry is looked up
    // again: making the new entry may have reclaimed memory (a full heap moves closed entries
    // into other blocks and frees dead ends), and the entry found above may have moved or gone,
    // its old block perhaps the very one that now holds the new entry.
    if (closed_seg != nullptr) closed_seg = RTE_clist_find_seg(wa, srch, &key);
    if (closed_seg != nullptr) {
      if (e->cost >= closed_seg->cost) {
        rte_free_olist_entry(wa, srch, e);
        continue;
      }
      RTE_clist_entry_tag* repl = rte_alloc_closed_entry_aggressively(wa);
      if (repl == nullptr) {
        rte_free_olist_entry(wa, srch, e);
        return MDB_NO_ROOM;
      }
      RTE_clist_entry_tag* again = RTE_clist_find_seg(wa, srch, &key);
      if (again != nullptr) {
        std::memcpy(static_cast<void*>(repl), static_cast<RTE_list_entry_base_tag const*>(e),
                    sizeof(RTE_list_entry_base_tag));
        repl->tleft = repl->tright = repl->tparent = nullptr;
        rte_set_entry_state(repl, step_cnt_next == 0 ? RTE_STATE_CHECKPOINT : RTE_STATE_CLOSED);
        rte_free_olist_entry(wa, srch, e);
        rte_incr_child_cnt(root);
        rte_search_lists::LinkChild(root, repl);
        rte_replace_closed_entry(wa, srch, again, repl);
        continue;
      }
      rte_free_closed_entry(wa, repl);
    }
    // Access tracking.
    if (!srch->access_reached && SlotOf(wa, e->node_id) == slot) {
      if (!closed || penalty != kAll) {
        srch->access_reached = 1;
      } else {
        e->attr |= RTE_ATTR_NO_HEUR;
        srch->no_heur_pending = 1;
      }
    }
    if (kL && cfg->lvl_opt && !flagged) srch->use_rte_levels = 1;
    if (kE && static_cast<int>(i) == cont && wa->budget_dist != 0) {
      wa->budget_dist = len < wa->budget_dist ? wa->budget_dist - len : 0;
      if (wa->excl_cnt < 12) wa->excl_nodes[wa->excl_cnt++] = root->node_id;
      if (MDB_rte_stats_type* st = wa->stats) {
        ++st->straight_steps;
        st->straight_map_id = far_nod != nullptr ? far_nod->map_id : nod->map_id;
        st->straight_link = link_id;
        st->straight_node = root->node_id;
        st->straight_far = e->node_id;
      }
    }

    // A continuation into the caller's current map waits in the jump buffer until the
    // search releases it (all at once when the buffer is full).
    if (!own && wa->stop_map >= 0 && edge_slot == wa->stop_map && !srch->jumps_released) {
      if (srch->jump_buf == nullptr || cfg->jump_buf_cap == 0) {
        rte_free_olist_entry(wa, srch, e);
        return MDB_FAIL;
      }
      rte_search_lists::LinkChild(root, e);
      rte_incr_child_cnt(root);
      srch->jump_buf[srch->jump_cnt++] = e;
      if (srch->jump_cnt >= cfg->jump_buf_cap) result = rte_add_bmap_jumps_to_open_list(wa, srch);
      continue;
    }
    RTE_olist_entry_tag* kept =
        looked ? rte_olist_merge_entry_placed(wa, srch, e, held, place) : RTE_olist_add_entry(wa, srch, e);
    if (kept == e) {
      rte_incr_child_cnt(root);
      if (detour[i] && rte_olist_priority(e) < best_detour) best_detour = rte_olist_priority(e);
      if (entry_progress) result = wa->progress_cb(wa, 0, e, e->heur);
    } else {
      rte_free_olist_entry(wa, srch, e);
    }
  }
  if (result != MDB_OK) return result;
  result = CloseRoot(wa, srch, root, &node.posn,
                     (root->entry_flags & RTE_EF_STEP_CNT) == 0 ? RTE_STATE_CHECKPOINT : RTE_STATE_CLOSED);
  if (result == MDB_OK && wa->validate_lists)
    MDB_utl_assert_impl(rte_validate_clist_for_srch_wa(wa, srch, false), "libs/UNT/MDB/RTE_olist", 4086);
  // The direction's next root is known now: its meeting test in the other direction's lists and
  // its kept expansion (in this map) are asked for before the loop comes back to it.
  if (result == MDB_OK && !rte_prefetch::gOff) {
    if (RTE_olist_entry_tag const* const next = srch->olist.root; next != nullptr && next->node_id != kAll) {
      uint32_t const next_id = next->node_id;
      rte_clist_prefetch_nodes(wa, fwd ? &wa->rev : &wa->fwd, &next_id, 1);
      if (SlotOf(wa, next->node_id) == slot) {
        // Its record in the thread's node layout, where its expansion is not kept.
        if (!memo_on || !rte_node_memo_prefetch_record(wa, nod, next->node_id & mask))
          mdb_adj_block_node_prefetch(nod, next->node_id & mask);
      }
    }
  }
  return result;
}

// The compiled sets, smallest first, each holding the one before (only those the searches of
// the benchmarked paths choose: every instantiation is a copy of the whole expansion's code),
// and each one's searches.
constexpr uint8_t kCompiledSets[] = {0, RTE_EXP_ALL};
int gForced = -1;
thread_local uint64_t tSearches[RTE_EXP_ALL + 1] = {};

}  // namespace
}  // namespace rte_node_expansion

uint8_t rte_expansion_terms(RTE_wa_type const* wa) {
  using namespace rte_node_expansion;
  MDB_rte_cfg_type const* cfg = wa->cfg;
  // With the idle work done anyway (tests), everything is kept.
  if (gIdleDone) return RTE_EXP_ALL;
  uint8_t t = 0;
  if (cfg->turn_cost_factor != 0 || cfg->node_cost_factor != 0 || cfg->ramp_cost != 0 || wa->htf_cost)
    t |= RTE_EXP_JUNCTIONS;
  if (cfg->lvl_opt || cfg->max_lvl != 0) t |= RTE_EXP_LEVELS;
  if (cfg->cost_model != 0) t |= RTE_EXP_COSTS;
  if (cfg->trk_first != nullptr || wa->detour_cfg != nullptr || wa->spd_corr_on || wa->budget_dist != 0 ||
      wa->elev_cost || (wa->pref_links_on && wa->pref_links != nullptr) ||
      (cfg->ptrail_on && cfg->ptrail_factor != 0) || cfg->is_truck || cfg->vehicle_kind == kTruck ||
      cfg->extra_cost_on || !rte_avoidance_cost_free(cfg) || rte_avoid_lookups_on(cfg, wa->dyn_cost_fn != nullptr) ||
      wa->trace.on ||
      (cfg->cost_model == 1 && wa->ppd_ok && wa->ppd_wa != nullptr))
    t |= RTE_EXP_EXTRAS;
  return t;
}

uint8_t rte_expansion_choose(RTE_wa_type* wa) {
  using namespace rte_node_expansion;
  uint8_t set = RTE_EXP_ALL;
  if (gForced >= 0) {
    set = static_cast<uint8_t>(gForced);
  } else {
    uint8_t const t = rte_expansion_terms(wa);
    for (uint8_t const c : kCompiledSets)
      if ((t & ~c) == 0) {
        set = c;
        break;
      }
  }
  wa->exp_idle = static_cast<uint8_t>(RTE_EXP_ALL & ~set);
  ++tSearches[set];
  return set;
}

void rte_expansion_force(int set) { rte_node_expansion::gForced = set; }
uint64_t rte_expansion_searches(uint8_t set) { return set <= RTE_EXP_ALL ? rte_node_expansion::tSearches[set] : 0; }

unsigned rte_olist_expand_root(RTE_wa_type* wa, RTE_srch_wa_type* srch) {
  using namespace rte_node_expansion;
  switch (RTE_EXP_ALL & ~wa->exp_idle) {
    case 0:
      return ExpandRoot<0>(wa, srch);
    default:
      return ExpandRoot<RTE_EXP_ALL>(wa, srch);
  }
}

unsigned rte_flip_reverse_entries(RTE_wa_type* wa, RTE_srch_wa_type* src, RTE_srch_wa_type* dst,
                                  RTE_list_entry_base_tag* new_parent, RTE_list_entry_base_tag* start) {
  RTE_list_entry_base_tag* e = start;
  RTE_clist_entry_tag* last = nullptr;
  while (e != nullptr && e->parent != nullptr) {
    RTE_list_entry_base_tag* const p = e->parent;
    auto* ce = static_cast<RTE_clist_entry_tag*>(e);
    rte_clist_remove_entry(wa, src, ce);
    e->node_id = p->node_id;
    rte_search_lists::UnlinkChild(p, e);
    rte_search_lists::DecrementChildCount(p);
    e->parent = new_parent;
    if (new_parent != nullptr && new_parent != e) {
      rte_search_lists::LinkChild(new_parent, e);
      rte_incr_child_cnt(new_parent);
    }
    RTE_clist_entry_tag* inserted = nullptr;
    if (p->parent == nullptr && rte_entry_state(p) == RTE_STATE_ANCHOR) {
      RTE_seg_id_type const key{e->node_id, new_parent != nullptr ? new_parent->node_id : RTE_NO_NODE, e->link_id};
      RTE_clist_entry_tag* f = RTE_clist_find_seg_in_lists(wa, dst, dst->alt_clists, &key);
      if (f != nullptr) {
        RTE_list_entry_base_tag* const fp = f->parent;
        RTE_closed_list_remove(&dst->alt_clists[f->node_id & dst->clist_mask], f);
        if (fp != nullptr) {
          auto* cfp = static_cast<RTE_clist_entry_tag*>(fp);
          RTE_closed_list_remove(&dst->alt_clists[fp->node_id & dst->clist_mask], cfp);
          rte_search_lists::UnlinkChild(fp, f);
          rte_free_closed_entry(wa, cfp);
        }
        f->parent = e->parent;
        if (e->parent != nullptr) {
          rte_search_lists::UnlinkChild(e->parent, e);
          rte_search_lists::LinkChild(e->parent, f);
        }
        rte_free_closed_entry(wa, ce);
        RTE_closed_list_insert(&dst->alt_clists[f->node_id & dst->clist_mask], f);
        inserted = f;
      }
    } else {
      RTE_closed_list_insert(&dst->alt_clists[e->node_id & dst->clist_mask], ce);
      inserted = ce;
    }
    if (inserted != nullptr) {
      new_parent = inserted;
      last = inserted;
    }
    e = p;
  }
  if (e == nullptr) return 1;
  unsigned flag = 0;
  if (rte_entry_state(e) == RTE_STATE_ANCHOR) {
    MDB_rte_goal_type const* origin = rte_other_srch(wa, src)->goal;
    uint32_t const mask = rte_node_expansion::LocalMask(wa);
    uint32_t const local = e->node_id & mask;
    flag = (origin == nullptr || (local != origin->node_a && local != origin->node_b)) ? 1 : 0;
  } else {
    flag = (last == nullptr || (last->entry_flags & RTE_EF_SEG_START) == 0) ? 1 : 0;
  }
  rte_clist_remove_entry(wa, src, static_cast<RTE_clist_entry_tag*>(e));
  rte_free_closed_entry(wa, static_cast<RTE_clist_entry_tag*>(e));
  if (wa->validate_lists) rte_validate_clist_for_srch_wa(wa, dst, true);
  return flag;
}
