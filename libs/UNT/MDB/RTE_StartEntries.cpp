#include "RTE_StartEntries.h"

#include "RTE_DetourAvoidance.h"

#include "MDB_Frame.h"
#include "MDB_NearestLines.h"
#include "MDB_NodeAdjacency.h"
#include "MDB_NodeElevation.h"
#include "MDB_RouteConfig.h"
#include "MDB_RouteFuel.h"
#include "RTE_EntryMemory.h"
#include "RTE_MapCache.h"
#include "RTE_NodeExpansion.h"
#include "RTE_SearchLists.h"
#include "RTE_WorkArea.h"
#include "RTE_util.h"
#include "mdb_ppd.h"

namespace rte_start_entries {

constexpr uint32_t kAll = 0xFFFFFFFF;

uint32_t Sat(uint64_t v) { return v > 0xFFFFFFFEu ? 0xFFFFFFFEu : static_cast<uint32_t>(v); }

// A side's speed fields of the goal flags: category, limit step and units from bit `shift`.
struct Side_t {
  uint8_t cat, step, mph;
};
Side_t SideOf(uint32_t flags, unsigned shift) {
  return {static_cast<uint8_t>((flags >> shift) & 7), static_cast<uint8_t>((flags >> (shift + 3)) & 7),
          static_cast<uint8_t>((flags >> (shift + 6)) & 1)};
}

// The attribute bits a start entry takes from its origin: road class, the major-road mark,
// the group and zone bits, link type 8 and 9, the side's speed fields.
uint32_t OriginAttr(MDB_rte_goal_type const* g, Side_t const& side, bool fwd) {
  uint32_t const f = g->flags;
  uint32_t attr = ((f >> 6) & 7) | (fwd ? 1u << 3 : 0u) | uint32_t{side.cat} << 5 | uint32_t{side.step} << 12 |
                  uint32_t{side.mph} << 15 | ((f >> 30) & 3) << 24;
  if (g->line_type == 8 || g->line_type == 9) attr |= 1u << 16;
  return attr;
}

// The start's estimate and cost in the cost model's unit: time at the speed of the start
// link's side, or fuel at that speed.
void Convert(RTE_wa_type const* wa, RTE_olist_entry_tag* e, Side_t const& side) {
  MDB_rte_cfg_type const* cfg = wa->cfg;
  if (cfg->cost_model == 0) return;
  uint64_t const factor = rte_link_time_factor(wa, side.cat, side.step, side.mph, 0);
  if (cfg->cost_model == 2) {
    uint64_t const t = (uint64_t{e->cost} * factor + 512) >> 10;
    e->cost = Sat(t * RTE_fuel_get_consumption_rate(wa, side.cat, side.step, side.mph));
  } else {
    e->cost = Sat(((uint64_t{e->cost} * factor >> 9) + 1) >> 1);
  }
}

// In fastest mode, once the direction has left level 0, the estimate is at least the
// partition heuristic's (from the start's partition to the node for the reverse direction,
// from the node to the destination's for the forward one).
uint32_t RaiseToPartitions(RTE_wa_type* wa, RTE_srch_wa_type const* srch, scposn_type const* pos, uint32_t heur) {
  if (wa->cfg->cost_model != 1 || !wa->ppd_ok || wa->ppd_wa == nullptr || srch->top_lvl == 0) return heur;
  uint32_t const p = MDB_ppd_heuristic(pos, srch == &wa->fwd ? 1 : 0, wa->ppd_wa, wa->ppd_stats);
  return p > heur ? p : heur;
}

// The entry's elevation: 0x8000 (none) unless elevation costs are on, else the node's of the
// configured kind; a node without one keeps 0x8000. 0 or the read's error.
unsigned Elevation(RTE_wa_type* wa, MDB_rte_nod_wa_type* nod, uint32_t node, MDB_rte_node_block_type const* blk,
                   MDB_rte_node_info_type const* info, int16_t* elev) {
  *elev = static_cast<int16_t>(0x8000);
  if (!wa->elev_cost) return MDB_OK;
  if (nod == nullptr) return MDB_NONE;
  int16_t v = 0;
  unsigned const s = MDB_get_node_elev(nod, node, wa->cfg->elev_kind, &v, blk, info, nullptr);
  if (s == MDB_NONE) return MDB_OK;
  if (s != MDB_OK) return s;
  *elev = v;
  return MDB_OK;
}

}  // namespace rte_start_entries

unsigned RTE_init_goal_entry(RTE_wa_type* wa, RTE_srch_wa_type* srch, uint32_t node, RTE_olist_entry_tag** entry) {
  using namespace rte_start_entries;
  MDB_rte_cfg_type const* cfg = wa->cfg;
  RTE_srch_wa_type const* other = rte_other_srch(wa, srch);
  MDB_rte_goal_type const* g = other->goal;
  bool const fwd = srch == &wa->fwd;
  *entry = nullptr;
  if (g == nullptr) return MDB_FAIL;
  bool const at_a = node == g->node_a;
  if (!at_a && node != g->node_b) return MDB_FAIL;
  uint32_t const dist = at_a ? g->dist_a : g->dist_b;
  uint8_t const cost_byte = at_a ? g->cost_a : g->cost_b;
  Side_t const side = SideOf(g->flags, at_a ? 12 : 19);
  uint32_t const far = at_a ? g->node_b : g->node_a;
  uint32_t const slot = static_cast<uint32_t>(other->goal_map) << cfg->node_index_bits;
  MDB_rte_goal_type const* own = srch->goal;
  bool const own_zone = own != nullptr && ((own->flags >> 29) & 1);

  // The extra start cost.
  uint64_t h = cost_byte;
  if (fwd && cfg->env_zone_check && own_zone) h += cfg->env_zone_cost;
  h *= cfg->time_to_distance;
  if (cfg->min_distance == 0 && cfg->max_distance == kAll) h += wa->speed_ratio_set;

  // The start link from its far end.
  MDB_adj_node_info_type adj;
  uint32_t link = RTE_NO_LINK;
  bool restricted = false;
  uint8_t road_class = 0;
  MDB_rte_nod_wa_type* nod = RTE_get_map(wa, other->goal_map, 1);
  if (nod == nullptr) return MDB_NONE;
  if (far != kAll) {
    if (wa->node_adjacency == nullptr) return MDB_NONE;
    if (unsigned const s = wa->node_adjacency(wa, slot | far, slot | node, g->lnk, &adj)) return s;
    link = adj.adj_link == kAll ? RTE_NO_LINK : (adj.adj_link & 0xFFFFFF);
    uint8_t const kind = cfg->vehicle_kind;
    restricted = (kind == 0 || kind == 6 || kind == 10) && ((adj.adj_flags >> 24) & 1);
    uint8_t const c1 = (adj.adj_flags >> 11) & 7, c2 = (adj.adj_flags >> 28) & 7;
    road_class = c1 > c2 ? c1 : c2;
    if (cfg->lvl_opt && srch->use_rte_levels && ((nod->nod.nod_flags >> 22) & 1) && ((adj.adj_attr_lo >> 7) & 1))
      srch->use_rte_levels = 0;
  }
  MDB_rte_node_block_type blk;
  MDB_rte_node_info_type info;
  info.node_id = node;
  if (unsigned const s = RTE_get_node_info(nod, &blk, &info, nullptr)) return s;
  int16_t elev = 0;
  if (unsigned const s = Elevation(wa, nod, node, &blk, &info, &elev)) return s;

  RTE_olist_entry_tag* e = rte_alloc_olist_entry(wa, srch);
  if (e == nullptr) return MDB_NO_ROOM;
  RTE_clist_entry_tag* anchor = rte_alloc_closed_entry(wa);
  if (anchor == nullptr) {
    rte_free_olist_entry(wa, srch, e);
    return MDB_NO_ROOM;
  }
  anchor->node_id = far == kAll ? kAll : (slot | far);
  anchor->link_id = RTE_NO_LINK;
  rte_set_entry_state(anchor, RTE_STATE_ANCHOR);
  rte_incr_child_cnt(anchor);
  rte_clist_add_entry(wa, srch, anchor);
  e->node_id = slot | node;
  e->link_id = link;
  e->aux_cnt = 0;
  e->parent = anchor;  // the caller's open-list insert links it below the anchor
  e->first_child = e->next_sibling = nullptr;
  e->entry_flags = fwd ? 0 : RTE_EF_REV_DIR;
  e->elev = elev;
  e->cost = Sat(h + (((uint64_t{dist} * 40076594u >> 31) + 1) >> 1));
  e->heur = rte_srch_estimate(wa, srch, &info.posn);
  e->attr = OriginAttr(g, side, fwd) | ((g->flags >> 11) & 1) << 11 | (restricted ? 1u << 17 : 0u) |
            uint32_t{road_class} << 19 | (at_a ? 0u : 1u << 8) | 1u << 10 | (own_zone ? 1u << 23 : 0u) |
            (far != kAll && RTE_is_adj_avoid_detour(wa, &adj) ? RTE_ATTR_MAIN_ROAD : 0u);
  e->turn_angle = 0;
  e->node_lvl = 0;
  Convert(wa, e, side);
  e->heur = RaiseToPartitions(wa, srch, &info.posn, e->heur);
  *entry = e;
  return MDB_OK;
}

unsigned RTE_init_clist_goal_entry(RTE_wa_type* wa, RTE_srch_wa_type* srch, RTE_seg_id_type const* seg,
                                   RTE_olist_entry_tag** entry) {
  using namespace rte_start_entries;
  MDB_rte_cfg_type const* cfg = wa->cfg;
  MDB_rte_goal_type const* g = rte_other_srch(wa, srch)->goal;
  bool const fwd = srch == &wa->fwd;
  *entry = nullptr;
  uint32_t const mask = cfg->node_index_bits >= 32 ? kAll : (1u << cfg->node_index_bits) - 1;
  int16_t elev = static_cast<int16_t>(0x8000);
  if (wa->elev_cost) {
    int16_t const slot = cfg->node_index_bits >= 32 ? 0 : static_cast<int16_t>(seg->node_id >> cfg->node_index_bits);
    if (unsigned const s = Elevation(wa, RTE_get_map(wa, slot, 1), seg->node_id & mask, nullptr, nullptr, &elev))
      return s;
  }
  auto* e = static_cast<RTE_olist_entry_tag*>(mdb_blk_heap_alloc(&wa->heap));
  if (e == nullptr) return MDB_NO_ROOM;
  RTE_clist_entry_tag* anchor = rte_alloc_closed_entry(wa);
  if (anchor == nullptr) {
    mdb_blk_heap_free(&wa->heap, e);
    return MDB_NO_ROOM;
  }
  *e = RTE_olist_entry_tag{};
  anchor->node_id = seg->from_node_id;
  anchor->link_id = RTE_NO_LINK;
  rte_set_entry_state(anchor, RTE_STATE_ANCHOR);
  rte_incr_child_cnt(anchor);
  rte_clist_add_entry(wa, srch, anchor);
  e->node_id = seg->node_id;
  e->link_id = seg->link_id & 0xFFFFFF;
  e->parent = anchor;
  e->cost = 0;
  e->entry_flags = RTE_EF_SEG_START;
  e->elev = elev;
  bool const from_a = g != nullptr && (seg->from_node_id & mask) == g->node_a;
  e->attr = fwd ? 1u << 3 : 0u;
  bool main_road = false;
  if (g != nullptr) {
    Side_t const side = SideOf(g->flags, from_a ? 19 : 12);
    main_road = RTE_is_avoid_detour(cfg, wa->detour_cfg, mdb_rte_link_type_class(g->line_type), side.cat, side.step, side.mph);
    e->attr |= OriginAttr(g, side, fwd) | (from_a ? 1u << 8 : 0u) | (main_road ? RTE_ATTR_MAIN_ROAD : 0u);
  }
  // A start on a main road begins no detour; else the depth counts from the earlier route's
  // first avoidable detour.
  e->aux_cnt = 0;
  for (unsigned i = 0; i < RTE_PREV_ADJ_CNT && !main_road; ++i)
    if (srch->prev_adjs[i].attr & 1) {
      e->aux_cnt = static_cast<uint8_t>(i + 1);
      break;
    }
  e->heur = g != nullptr ? RaiseToPartitions(wa, srch, &g->posn, rte_srch_estimate(wa, srch, &g->posn)) : 0;
  *entry = e;
  return MDB_OK;
}
