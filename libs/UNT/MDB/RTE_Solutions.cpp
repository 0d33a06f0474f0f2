#include "RTE_Solutions.h"

#include <algorithm>

#include "RTE_DetourAvoidance.h"

#include "MDB_Frame.h"
#include "MDB_NodeAccess.h"
#include "MDB_NodeElevation.h"
#include "MDB_RestrictionCosts.h"
#include "MDB_RestrictionData.h"
#include "MDB_Restrictions.h"
#include "MDB_RouteConfig.h"
#include "MDB_RouteCosts.h"
#include "MDB_RouteFuel.h"
#include "MDB_SpeedRestrictions.h"
#include "RTE_MapCache.h"
#include "RTE_SearchLists.h"
#include "RTE_TurnRestrictions.h"
#include "RTE_WorkArea.h"
#include "RTE_clist.h"
#include "RTE_util.h"

namespace rte_solutions {

constexpr uint32_t kAll = 0xFFFFFFFF;

uint32_t Mask(RTE_wa_type const* wa) {
  unsigned const bits = wa->cfg->node_index_bits;
  return bits >= 32 ? kAll : (1u << bits) - 1;
}
int16_t Slot(RTE_wa_type const* wa, uint32_t id) { return static_cast<int16_t>(id >> wa->cfg->node_index_bits); }
uint32_t Sat(uint64_t v) { return v > 0xFFFFFFFEu ? 0xFFFFFFFEu : static_cast<uint32_t>(v); }

uint8_t LevelClass(MDB_adj_node_info_type const& a) { return static_cast<uint8_t>((a.adj_flags >> 28) & 7); }
uint8_t RoadClass(MDB_adj_node_info_type const& a) {
  auto const x = static_cast<uint8_t>((a.adj_flags >> 11) & 7), y = LevelClass(a);
  return x > y ? x : y;
}
uint8_t SpdCat(MDB_adj_node_info_type const& a) { return static_cast<uint8_t>((a.adj_flags >> 14) & 7); }
uint16_t AttrWord(MDB_adj_node_info_type const& a) { return static_cast<uint16_t>(a.adj_attr_lo | a.adj_class << 8); }
uint8_t LinkType(MDB_adj_node_info_type const& a) { return static_cast<uint8_t>((AttrWord(a) >> 10) & 31); }
// The link's priority bit (bit 15 of the extra access word), which the turn cost weighs.
uint8_t Priority(MDB_adj_node_info_type const& a) { return static_cast<uint8_t>((a.adj_type_bits >> 15) & 1); }
uint8_t Group(uint8_t cls, bool marked, MDB_rte_nod_wa_type const* nod) {
  if (marked || (cls == 4 && nod != nullptr && ((nod->nod.nod_flags >> 16) & 1) == 0)) return 3;
  return cls == 0 ? 0 : cls <= 2 ? 1 : 2;
}

uint32_t NodeOf(RTE_list_entry_base_tag const* e) { return e != nullptr ? e->node_id : kAll; }

// A cost of the joint in the cost model's unit, as the zone and group costs are converted.
uint64_t Convert(RTE_wa_type const* wa, uint32_t cost) {
  MDB_rte_cfg_type const* cfg = wa->cfg;
  if (cfg->cost_model == 2) return uint64_t{cost} * RTE_fuel_get_consumption_rate(wa, 0, 8, 1);
  if (cfg->cost_model == 0) return uint64_t{cost} * cfg->time_to_distance;
  return cost;
}

// The road-change cost, full or half, in the cost model's unit.
uint64_t Ramp(RTE_wa_type const* wa, uint8_t cat, bool half) {
  MDB_rte_cfg_type const* cfg = wa->cfg;
  if (cfg->cost_model == 0)
    return half ? cfg->ramp_cost >> (wa->class_speed10[cat] & 31) : uint64_t{cfg->ramp_cost} * wa->class_speed10[cat];
  uint64_t r = half ? cfg->ramp_cost / 2 : cfg->ramp_cost;
  if (cfg->cost_model == 2) r *= RTE_fuel_get_consumption_rate(wa, cat, 7, 1);
  return r;
}

unsigned AncestorCount(RTE_list_entry_base_tag const* e) {
  unsigned n = 0;
  for (RTE_list_entry_base_tag const* p = e->parent; p != nullptr && n < 30; p = p->parent) ++n;
  return n;
}

// A sharp double turn at one side of the meeting: the turn S at the meeting and the turn Y at
// that side's previous node, in the ranges of the map's traffic side.
bool DoubleTurn(RTE_wa_type const* wa, uint8_t s, uint8_t y, bool bit8) {
  MDB_rte_cfg_type const* cfg = wa->cfg;
  unsigned const sum = static_cast<uint8_t>(s + y - 112);
  auto in = [](uint8_t v, unsigned lo, unsigned hi) { return v >= lo && v <= hi; };
  if (cfg->is_truck)
    return sum <= 48 && (bit8 ? in(s, 48, 80) && in(y, 48, 80) : in(s, 160, 224) && in(y, 160, 224));
  return sum <= 32 && (bit8 ? in(s, 44, 84) && in(y, 44, 84) : in(s, 172, 212) && in(y, 172, 212));
}

// One meeting of the open entry e with the closed entry c of the other direction: 0 (accepted
// or rejected) or an error.
unsigned Candidate(RTE_wa_type* wa, RTE_olist_entry_tag* e, RTE_clist_entry_tag* c, bool fwd, bool special) {
  MDB_rte_cfg_type const* cfg = wa->cfg;
  RTE_srch_wa_type* own = fwd ? &wa->fwd : &wa->rev;
  RTE_srch_wa_type* other = fwd ? &wa->rev : &wa->fwd;
  RTE_list_entry_base_tag* const hf = fwd ? static_cast<RTE_list_entry_base_tag*>(e) : c;  // forward half
  RTE_list_entry_base_tag* const hr = fwd ? static_cast<RTE_list_entry_base_tag*>(c) : e;
  RTE_solution_type sol{};
  sol.meet_node = e->node_id;
  uint64_t total = uint64_t{c->cost} + e->cost;
  sol.fwd_from = NodeOf(hf->parent);
  sol.rev_from = NodeOf(hr->parent);
  sol.fwd_link = hf->link_id;
  sol.rev_link = hr->link_id;
  bool const e_seg = (e->entry_flags & RTE_EF_SEG_START) != 0;
  bool const c_seg = !e_seg && (c->entry_flags & RTE_EF_SEG_START) != 0;
  bool const rev_read_f = fwd ? e_seg : c_seg;  // the forward half is read reversed
  bool const rev_read_r = fwd ? c_seg : e_seg;
  if ((own->drop_unexpanded && AncestorCount(e) < 30) || (other->drop_unexpanded && AncestorCount(c) < 30))
    return MDB_OK;

  MDB_rte_nod_wa_type* meet_nod = RTE_get_map(wa, Slot(wa, e->node_id), 1);
  if (meet_nod == nullptr) return MDB_NONE;
  uint32_t const mask = Mask(wa);

  // Path restrictions that span the meeting, checked outwards from it on each side.
  uint32_t path_cost = 0;
  if (((meet_nod->nod.nod_flags >> 1) & 1) && hf->link_id != RTE_NO_LINK && hr->link_id != RTE_NO_LINK) {
    uint32_t nodes[RTE_SOL_WINDOW], links[RTE_SOL_WINDOW - 1];
    for (uint32_t& v : nodes) v = kAll;
    for (uint32_t& v : links) v = kAll;
    uint32_t lo = 0, hi = 0;
    unsigned st = fill_solution_restriction_list(wa, 1, hf, links, nodes, &lo);
    if (st == MDB_OK) st = fill_solution_restriction_list(wa, 0, hr, links, nodes, &hi);
    if (st == MDB_NONE) return MDB_OK;
    if (st != MDB_OK) return st;
    uint8_t restricted = 0;
    for (uint32_t p = RTE_SOL_MEET; p-- > lo && !restricted;)
      if (unsigned const r = rte_is_path_restricted(wa, nodes, p, hi - 1, 1, &restricted, &path_cost, RTE_SOL_MEET))
        return r;
    for (uint32_t q = RTE_SOL_MEET + 1; q < hi && !restricted; ++q)
      if (unsigned const r = rte_is_path_restricted(wa, nodes, q, lo, 1, &restricted, &path_cost, RTE_SOL_MEET))
        return r;
    if (restricted) return MDB_OK;
  }

  // A half that left a main road which the other half joins again soon: an avoidable detour.
  {
    uint8_t avoidable = 0;
    if (unsigned const r = rte_is_sol_avoidable_detour(wa, own, e, c, &avoidable)) return r;
    if (avoidable) return MDB_OK;
  }

  // Environmental zone at the joint.
  if (cfg->env_zone_check) {
    bool const e_zone = (e->attr >> 23) & 1;
    if ((fwd && !e_zone) || (!fwd && e_zone)) {
      uint8_t zone = 0;
      if (c->link_id != RTE_NO_LINK && c->parent != nullptr && c->parent->node_id != kAll) {
        MDB_rte_nod_wa_type* nod = RTE_get_map(wa, Slot(wa, c->node_id), 1);
        if (nod == nullptr) return MDB_NONE;
        if (unsigned const s = RTE_find_env_zone_restr(nod, cfg, c->node_id & mask, c->parent->node_id & mask,
                                                       c->link_id, &zone))
          return s;
      }
      if (fwd ? zone == 1 : zone != 1) total += cfg->env_zone_cost;
    }
  }
  if (cfg->cost_model == 0 && ((cfg->min_distance != 0 && total < cfg->min_distance) ||
                               (cfg->max_distance != kAll && total > cfg->max_distance)))
    return MDB_OK;
  // Restriction groups.
  if (cfg->zone_border_check && ((e->attr >> 24) & 1) == (fwd ? 0u : 1u)) {
    RTE_list_entry_base_tag const* l = c->link_id != RTE_NO_LINK ? c : nullptr;
    if (l == nullptr && c->parent != nullptr && c->parent->link_id != RTE_NO_LINK) l = c->parent;
    bool pays = !fwd;
    if (l != nullptr && l->parent != nullptr) {
      uint8_t in = 0;
      if (unsigned const s = rte_is_seg_in_restr_group(wa, Slot(wa, l->node_id), l->node_id & mask,
                                                       l->parent->node_id & mask, l->link_id, &in))
        return s;
      pays = fwd ? in != 0 : in == 0;
    }
    if (pays) total += Convert(wa, cfg->zone_group_cost);
  }
  // The meeting adjacencies over each half's link.
  MDB_adj_node_info_type af{}, ar{};
  bool const has_f = sol.fwd_link != RTE_NO_LINK && sol.fwd_from != kAll;
  bool const has_r = sol.rev_link != RTE_NO_LINK && sol.rev_from != kAll;
  // A half's adjacency from its from-node to the meeting (from the meeting when read
  // reversed): its link and direction bit go into the solution.
  auto read_half = [&](uint32_t from, bool reversed, bool invert_when_reversed, MDB_adj_node_info_type* a,
                       uint32_t* link, uint8_t* dir) -> unsigned {
    unsigned const st = reversed ? get_adjacency_between_list_entry_nodes(wa, sol.meet_node, from, *link, a)
                                 : get_adjacency_between_list_entry_nodes(wa, from, sol.meet_node, *link, a);
    if (st != MDB_OK) return st;
    *link = a->adj_link & 0xFFFFFF;
    *dir = static_cast<uint8_t>(((a->adj_flags >> 2) & 1) ^ (reversed == invert_when_reversed ? 1 : 0));
    return MDB_OK;
  };
  if (has_f)
    if (unsigned const st = read_half(sol.fwd_from, rev_read_f, true, &af, &sol.fwd_link, &sol.fwd_dir)) return st;
  if (has_r)
    if (unsigned const st = read_half(sol.rev_from, rev_read_r, false, &ar, &sol.rev_link, &sol.rev_dir)) return st;
  if (cfg->vehicle_kind == 6 && cfg->zone_border_check) {
    // A half without a link at the meeting (it came over a map jump) takes the zone bit of the
    // link that led to it: the open entry carries it; for the closed entry it is the link into
    // its parent, none when there is no such link.
    auto zone_bit = [&](bool has, MDB_adj_node_info_type const& a, RTE_list_entry_base_tag const* half,
                        bool* bit) -> unsigned {
      if (has) {
        *bit = a.adj_bits2 & 1;
      } else if (half == e) {
        *bit = (e->attr >> 25) & 1;
      } else {
        MDB_adj_node_info_type into;
        unsigned const st = get_list_entry_parent_to_grandparent_adjacency(wa, half, &into);
        if (st != MDB_OK && st != MDB_NONE) return st;
        *bit = st == MDB_OK && (into.adj_bits2 & 1) != 0;
      }
      return MDB_OK;
    };
    bool f = false, r = false;
    if (unsigned const st = zone_bit(has_f, af, hf, &f)) return st;
    if (unsigned const st = zone_bit(has_r, ar, hr, &r)) return st;
    if (!f && r) total += Convert(wa, cfg->zone_border_cost);
  }
  // Costs of the joint: the road change and the turn between the two meeting links.
  if (has_f && has_r && (wa->sol_cnt == 0 || total < wa->best.total)) {
    MDB_adj_node_info_type mf, mr;  // at the meeting node, along each link
    if (get_adjacency_between_list_entry_nodes(wa, sol.meet_node, sol.fwd_from, sol.fwd_link, &mf) == MDB_OK &&
        get_adjacency_between_list_entry_nodes(wa, sol.meet_node, sol.rev_from, sol.rev_link, &mr) == MDB_OK) {
      MDB_adj_node_info_type const& closed_side = fwd ? mr : mf;
      uint8_t const e_class = e->attr & 7;
      bool const differ = LevelClass(closed_side) != e_class ||
                          Group(LevelClass(closed_side), (AttrWord(closed_side) >> 5) & 1, meet_nod) !=
                              Group(e_class, (e->attr >> 11) & 1, meet_nod) ||
                          ((AttrWord(closed_side) >> 5) & 1) != ((e->attr >> 11) & 1) ||
                          (LinkType(closed_side) == 8) != (((e->attr >> 16) & 1) != 0);
      uint8_t const cat = SpdCat(closed_side);
      if (differ && LevelClass(mf) > 2) {
        total += Ramp(wa, cat, false);
      } else if (e->link_id != (closed_side.adj_link & 0xFFFFFF) &&
                 (((AttrWord(closed_side) >> 5) & 1) || LevelClass(closed_side) > 2) &&
                 (((e->attr >> 11) & 1) || e_class > 2)) {
        total += Ramp(wa, cat, true);
      }
      MDB_adj_node_info_type list[30];
      uint8_t cnt = 0;
      MDB_get_node_adj_list(meet_nod, sol.meet_node & mask, list, 30, &cnt, nullptr, nullptr, 0);
      uint8_t uturn = 0;
      // The forward half arrives along mf (its heading points back along it) and leaves along mr.
      uint64_t turn = RTE_get_turn_cost(wa, meet_nod, cfg->cost_model, SpdCat(mf), SpdCat(mr),
                                        static_cast<uint8_t>(mf.adj_attr_lo & 7), static_cast<uint8_t>(mr.adj_attr_lo & 7),
                                        (mf.adj_attr_lo >> 3) & 1, (mr.adj_attr_lo >> 3) & 1, LevelClass(mf),
                                        LevelClass(mr), mf.heading, mr.heading, (mf.adj_flags & 3) != 0,
                                        (mr.adj_flags & 3) != 0, LinkType(mf) == 12, LinkType(mr) == 12, Priority(mf),
                                        Priority(mr), 0, cnt, &uturn);
      if (cfg->cost_model == 0) turn = turn * 5 / 8;
      total += turn;
      // The wait at a signalled meeting node, as the expansion reads the node's extension.
      if (wa->htf_cost) {
        MDB_rte_node_block_type blk;
        MDB_rte_node_info_type node;
        node.node_id = sol.meet_node & mask;
        if (unsigned const st = RTE_get_node_info(meet_nod, &blk, &node, nullptr)) return st;
        if ((node.node_flags & 0x80) != 0) {
          MDB_rte_node_ext_info_type ext;
          if (unsigned const st = MDB_rte_get_node_ext_info_frmt2(meet_nod, node.node_id, &blk, &node, &ext, nullptr))
            return st;
          if ((ext.xnode_flags & 0x80) != 0 && (ext.xflags & 0x80) != 0 && (ext.xbyte2 & 0x0E) != 0) {
            uint8_t node_class = 0;
            for (uint8_t i = 0; i < cnt; ++i) node_class = std::max(node_class, RoadClass(list[i]));
            total += rte_get_traffic_light_cost(wa, meet_nod, 1, LevelClass(mf), LevelClass(mr), node_class, mf.heading,
                                                mr.heading, 0);
          }
        }
      }
      bool const same = mf.adj_node == mr.adj_node && (mf.adj_link & 0xFFFFFF) == (mr.adj_link & 0xFFFFFF);
      if (!cfg->allow_uturns && (uturn || (same && !special))) return MDB_OK;
      if (!(cfg->no_sharp_check && ((AttrWord(mf) >> 8) & 1))) {
        uint8_t const s = static_cast<uint8_t>(mr.heading - mf.heading - 128);
        uint32_t const short_len = cfg->is_truck && cfg->length_cm / 50u > 30u ? cfg->length_cm / 50u : 30u;
        bool const bit8 = (meet_nod->nod.nod_flags >> 8) & 1;
        for (int side = 0; side < 2; ++side) {
          MDB_adj_node_info_type const& a = side == 0 ? mf : mr;
          RTE_list_entry_base_tag* const half = side == 0 ? hf : hr;
          if (a.dist_m >= short_len) continue;
          uint8_t crosses = 0;
          list_entry_crosses_roundabout(wa, half, &mf, &mr, &crosses);
          if (crosses) continue;
          uint8_t const y = half == e ? e->turn_angle : get_clist_entry_turn_angle(wa, half, fwd ? 0 : 1);
          if (!DoubleTurn(wa, s, y, bit8)) continue;
          if (cfg->allow_uturns) {
            total += 3 * turn;
          } else if (cfg->is_truck || cfg->min_distance != 0) {
            return MDB_OK;
          } else {
            total += 15 * turn;
          }
          break;
        }
      }
    }
  }
  if (!has_f && !has_r && sol.fwd_from != kAll && sol.rev_from != kAll &&
      Slot(wa, sol.fwd_from) == Slot(wa, sol.rev_from))
    return MDB_OK;

  sol.total = Sat(total + path_cost);
  if (wa->sol_cnt == 0 || sol.total < wa->best.total) wa->best = sol;
  rte_clist_mark_solution(wa, other, c);
  ++wa->sol_cnt;
  if (special) ++wa->sol_cnt_stop_map;
  if (wa->progress_cb != nullptr && !cfg->no_entry_progress) {
    if (unsigned const r = wa->progress_cb(wa, 3, e, 0)) return r;
  }
  return MDB_OK;
}

// One half of the restriction window, filled from the meeting outwards one position a step;
// `end` as the caller reads it: forward, the outermost filled position; reverse, the position
// just past the outermost one.
struct WindowHalf_t {
  uint32_t* nodes;
  uint32_t* links;
  int step;  // -1 forward (positions 29 down to 0), +1 reverse (31 up to 61)
  int end;

  // The link between the node at pos and the next one outwards.
  uint32_t& LinkOut(int pos) { return links[step < 0 ? pos - 1 : pos]; }
  bool Filled(int pos) const { return step < 0 ? pos >= end : pos < end; }
  // Puts node between the node at inner and the next one outwards, both joined to it by
  // link: the outer part, nodes and links, moves one position outwards, its outermost node
  // dropping off the window's edge, and the end moves with it unless it is at the edge.
  void Insert(int inner, uint32_t node, uint32_t link) {
    int const at = inner + step;
    int const last = static_cast<int>(RTE_SOL_WINDOW) - 1;
    if (step < 0) {
      // Filled: end .. inner; link k joins nodes k and k + 1.
      for (int p = end > 0 ? end - 1 : 0; p < at; ++p) {
        nodes[p] = nodes[p + 1];
        links[p] = links[p + 1];
      }
      if (end > 0) --end;
    } else {
      // Filled: inner .. end - 1; link k joins nodes k and k + 1.
      for (int p = end <= last ? end : last; p > at; --p) {
        nodes[p] = nodes[p - 1];
        links[p - 1] = links[p - 2];
      }
      if (end <= last) ++end;
    }
    nodes[at] = node;
    LinkOut(inner) = link;
  }
};

// The node reached from `outer` along `link` towards `inner` (local ids of one map), read as
// the adjacency between them or, failing that, as the first step along the link in the
// opposite sense of the inner node's adjacency towards the outer one; dir receives that sense.
unsigned FirstStepTowards(RTE_wa_type* wa, MDB_rte_nod_wa_type* nod, uint32_t outer, uint32_t inner, uint32_t link,
                          MDB_adj_node_info_type* out, uint8_t* dir) {
  unsigned s = RTE_get_node_adjacency(wa, nod, outer, inner, link, false, out);
  if (s != MDB_NONE) {
    *dir = static_cast<uint8_t>((out->adj_flags >> 2) & 1);
    return s;
  }
  MDB_adj_node_info_type back;
  s = RTE_get_node_adjacency(wa, nod, inner, outer, link, false, &back);
  if (s == MDB_NONE) return MDB_FAIL;
  if (s != MDB_OK) return s;
  *dir = static_cast<uint8_t>(((back.adj_flags >> 2) & 1) ^ 1);
  s = RTE_get_node_adjacency_along_link(wa, nod, outer, link, *dir, out);
  return s == MDB_NONE ? MDB_FAIL : s;
}

// Completes the filled half along its links from the meeting outwards: a node that a link
// passes between two window nodes of one map without a junction of the path is put into the
// window between them.
unsigned CompleteAlongLinks(RTE_wa_type* wa, WindowHalf_t* h) {
  uint32_t const mask = Mask(wa);
  for (int inner = static_cast<int>(RTE_SOL_MEET); h->Filled(inner + h->step);) {
    int const outer_pos = inner + h->step;
    uint32_t const in_id = h->nodes[inner], out_id = h->nodes[outer_pos], link = h->LinkOut(inner);
    if (in_id == kAll || out_id == kAll || link == kAll || (link & 0xFFFFFF) == RTE_NO_LINK ||
        Slot(wa, in_id) != Slot(wa, out_id)) {
      inner = outer_pos;
      continue;
    }
    MDB_rte_nod_wa_type* nod = RTE_get_map(wa, Slot(wa, in_id), 1);
    if (nod == nullptr) return MDB_FAIL;
    uint32_t const hi_bits = in_id & ~mask;
    MDB_adj_node_info_type adj;
    uint8_t dir = 0;
    if (unsigned const s = FirstStepTowards(wa, nod, out_id & mask, in_id & mask, link, &adj, &dir)) return s;
    // The nodes passed, each put next to the inner node; a walk that does not come back to it
    // within the window's length is a broken link.
    unsigned passed = 0;
    while ((adj.adj_node & mask) != (in_id & mask)) {
      if (++passed >= RTE_SOL_WINDOW) return MDB_FAIL;
      uint32_t const node = adj.adj_node & mask;
      h->Insert(inner, hi_bits | node, link);
      unsigned const s = RTE_get_node_adjacency_along_link(wa, nod, node, link, dir, &adj);
      if (s != MDB_OK) return s == MDB_NONE ? MDB_FAIL : s;
    }
    inner += h->step * static_cast<int>(passed + 1);
  }
  return MDB_OK;
}

}  // namespace rte_solutions

unsigned fill_solution_restriction_list(RTE_wa_type* wa, uint8_t fwd, RTE_list_entry_base_tag const* entry,
                                        uint32_t* links, uint32_t* nodes, uint32_t* end) {
  using namespace rte_solutions;
  int const step = fwd ? -1 : 1;
  RTE_srch_wa_type const* srch = fwd ? &wa->fwd : &wa->rev;
  int pos = static_cast<int>(RTE_SOL_MEET);
  nodes[pos] = entry->node_id;
  RTE_list_entry_base_tag const* e = entry;
  auto inside = [](int p) { return p >= 0 && p < static_cast<int>(RTE_SOL_WINDOW); };
  WindowHalf_t h{nodes, links, step, 0};
  bool complete = false;
  while (!complete && inside(pos + step)) {
    RTE_list_entry_base_tag const* p = e->parent;
    if (p == nullptr || (e->entry_flags & RTE_EF_CUT_ABOVE) != 0) break;
    h.LinkOut(pos) = e->link_id == RTE_NO_LINK ? kAll : e->link_id;
    pos += step;
    nodes[pos] = p->node_id;
    if ((e->entry_flags & RTE_EF_SEG_START) != 0) {
      // The parent is the anchor at the segment's from-node; the path before it stands in
      // the direction's history of previous adjacencies, nearest first, until an empty
      // record.
      complete = true;
      for (RTE_prev_adj_type const& r : srch->prev_adjs) {
        if (r.node_id == kAll || !inside(pos + step)) break;
        h.LinkOut(pos) = rte_prev_adj_link(r);
        pos += step;
        nodes[pos] = r.node_id;
      }
      break;
    }
    if (rte_entry_state(p) == RTE_STATE_ANCHOR) complete = true;
    e = p;
  }
  if (!complete && inside(pos + step)) return MDB_NONE;
  h.end = fwd ? pos : pos + 1;
  if (unsigned const s = CompleteAlongLinks(wa, &h)) return s;
  *end = static_cast<uint32_t>(h.end);
  return MDB_OK;
}

unsigned get_adjacency_between_list_entry_nodes(RTE_wa_type* wa, uint32_t from, uint32_t to, uint32_t link,
                                                MDB_adj_node_info_type* adj) {
  using namespace rte_solutions;
  if (from == kAll || to == kAll || (link & 0xFFFFFF) == RTE_NO_LINK) return MDB_NONE;
  if (RTE_get_map(wa, Slot(wa, from), 0) == nullptr || wa->node_adjacency == nullptr) return MDB_FAIL;
  return wa->node_adjacency(wa, from, to, link & 0xFFFFFF, adj);
}

unsigned get_list_entry_parent_to_grandparent_adjacency(RTE_wa_type* wa, RTE_list_entry_base_tag const* entry,
                                                        MDB_adj_node_info_type* adj) {
  RTE_list_entry_base_tag const* p = entry->parent;
  if (p == nullptr || p->parent == nullptr) return MDB_NONE;
  return get_adjacency_between_list_entry_nodes(wa, p->parent->node_id, p->node_id, p->link_id, adj);
}

uint8_t get_clist_entry_turn_angle(RTE_wa_type* wa, RTE_list_entry_base_tag const* entry, uint8_t fwd) {
  if (entry->parent == nullptr) return 0;
  MDB_adj_node_info_type out, in;
  if (get_adjacency_between_list_entry_nodes(wa, entry->parent->node_id, entry->node_id, entry->link_id, &out) !=
          MDB_OK ||
      get_list_entry_parent_to_grandparent_adjacency(wa, entry, &in) != MDB_OK)
    return 0;
  auto const d = static_cast<uint8_t>(out.heading - in.heading - 128);
  return fwd ? d : static_cast<uint8_t>(-d);
}

void list_entry_crosses_roundabout(RTE_wa_type* wa, RTE_list_entry_base_tag const* entry,
                                   MDB_adj_node_info_type const* adj1, MDB_adj_node_info_type const* adj2,
                                   uint8_t* crosses) {
  using rte_solutions::LinkType;
  *crosses = 0;
  if ((adj1 != nullptr && LinkType(*adj1) == 12) || (adj2 != nullptr && LinkType(*adj2) == 12)) {
    *crosses = 1;
    return;
  }
  MDB_adj_node_info_type p;
  if (get_list_entry_parent_to_grandparent_adjacency(wa, entry, &p) == MDB_OK && LinkType(p) == 12) *crosses = 1;
}

unsigned rte_is_seg_in_restr_group(RTE_wa_type* wa, int16_t map_slot, uint32_t node_id, uint32_t from_node,
                                   uint32_t link_id, uint8_t* in_group_out) {
  MDB_rte_cfg_type const* cfg = wa->cfg;
  MDB_rte_nod_wa_type* nod = RTE_get_map(wa, map_slot, 1);
  if (nod == nullptr) return MDB_FAIL;
  MDB_rte_node_block_type blk;
  MDB_rte_node_info_type node;
  node.node_id = node_id;
  *in_group_out = 0;
  uint32_t end = 0;
  if (unsigned const e = rte_node_restriction_list(nod, cfg, &blk, &node, &end)) return e == MDB_NONE ? MDB_OK : e;
  if (end == 0) return MDB_OK;
  MDB_rte_restr_link_iter_type it;
  MDB_rte_restriction_type r;
  unsigned s = MDB_OK;
  for (s = MDB_rte_get_first_restr(nod, end, &blk, &it, &r, nullptr, 0xFFFFFFFF); s == MDB_OK && !*in_group_out;
       s = MDB_rte_get_next_restr(nod, &it, &r, 0xFFFFFFFF)) {
    if (!r.group_flag || r.path_node_cnt != 2 || (r.links[0] & 0xFFFFFF) != (link_id & 0xFFFFFF)) continue;
    MDB_rte_transport_type trans;
    MDB_rte_transport_type const* tp = nullptr;
    if (unsigned const t = rte_restriction_transport(nod, cfg, &r, &trans, &tp)) return t;
    if (rte_ignore_restriction(cfg, &r, tp, nullptr, nod, &wa->goal_posn)) continue;
    bool const match = (r.nodes[0] == from_node && r.nodes[1] == node_id) ||
                       (r.hdr_bit12 && r.nodes[0] == node_id && r.nodes[1] == from_node);
    if (!match) continue;
    if (r.dtm_ofst == 0 || cfg->timed_restr_always) {
      *in_group_out = 1;
    } else {
      uint8_t holds = 0;
      if (unsigned const e = rte_restriction_holds(nod, wa, cfg, &r, &node.posn, 1, &holds)) return e;
      *in_group_out = holds;
    }
  }
  return s == MDB_NONE || s == MDB_OK ? MDB_OK : s;
}

unsigned rte_eval_solution(RTE_wa_type* wa, RTE_olist_entry_tag* entry, uint8_t fwd) {
  using namespace rte_solutions;
  MDB_rte_cfg_type const* cfg = wa->cfg;
  RTE_srch_wa_type* other = fwd ? &wa->rev : &wa->fwd;
  bool const special = wa->stop_map >= 0 && Slot(wa, entry->node_id) == wa->stop_map;
  if (special && wa->maps.map_cnt >= 2 && !wa->fwd.in_cur_map && !wa->rev.in_cur_map &&
      wa->sol_cnt_stop_map + 1 == cfg->max_solutions) {
    wa->stop_map_hit = 1;
    return MDB_OK;
  }
  if (!fwd)
    for (uint8_t i = 0; i < wa->excl_cnt && i < 12; ++i)
      if (wa->excl_nodes[i] == entry->node_id) return MDB_OK;
  // A search that must differ from an earlier one meets nowhere the other front has been
  // over the entry's own link the other way.
  if (wa->ref_srch != nullptr && entry->parent != nullptr) {
    RTE_seg_id_type const back{entry->parent->node_id, entry->node_id, entry->link_id};
    if (RTE_clist_find_seg(wa, other, &back) != nullptr) return MDB_OK;
  }
  RTE_clist_entry_tag* c = rte_clist_find_first_node(wa, other, entry->node_id);
  while (c != nullptr && wa->sol_cnt < cfg->max_solutions) {
    RTE_clist_entry_tag* const next = rte_clist_find_next_node(wa, other, entry->node_id, c);
    // An origin anchor stands for the far end of the other front's end link, not for a state
    // reached at its cost: a meeting there would leave out the end piece.
    if (rte_entry_state(c) == RTE_STATE_ANCHOR) {
      c = next;
      continue;
    }
    if (unsigned const s = Candidate(wa, entry, c, fwd != 0, special)) return s;
    c = next;
  }
  return MDB_OK;
}
