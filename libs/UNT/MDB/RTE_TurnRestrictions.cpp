/*
 * Decides what restriction records do to the adjacencies a route search is about to expand, and
 * whether a given node path breaks one. For the search, the records listed at an entry's node are
 * matched against the path behind that entry, and a match becomes one-way bits, a lower speed or a
 * cost on the adjacency. Block scans and zone charges follow in a fixed order, because the later
 * steps read marks that the earlier ones leave in arrays parallel to the adjacencies. The path
 * check works on plain arrays of node and map ids instead, and reads the records at one end of the
 * path. Restriction costs are merged by maximum and converted to the unit of the configured cost
 * model.
 */
#include "RTE_TurnRestrictions.h"

#include "MDB_Frame.h"
#include "MDB_NodeAccess.h"
#include "MDB_RestrictionCosts.h"
#include "MDB_RestrictionData.h"
#include "MDB_Restrictions.h"
#include "MDB_RouteConfig.h"
#include "MDB_RouteFuel.h"
#include "MDB_SpeedRestrictions.h"
#include "MTH_FixedPoint.h"
#include "RTE_Avoidance.h"
#include "RTE_Expansion.h"
#include "RTE_SearchLists.h"
#include "RTE_WorkArea.h"
#include "RTE_util.h"

namespace rte_turn_restrictions {

constexpr uint32_t kAll = 0xFFFFFFFF;
// Every type but 7, 12, 13, 16, 18, 21, 25, 26 and 27: lanes, guidance and landmark records
// play no part in the search.
constexpr uint32_t kSearchTypes =
    ~((1u << 7) | (1u << 12) | (1u << 13) | (1u << 16) | (1u << 18) | (1u << 21) | (1u << 25) | (1u << 26) | (1u << 27));

// Node ids carry the map slot in their upper bits and the local id in the lower node_index_bits.
// With 20 bits the mask is 0xFFFFF, so id 0x300005 is local node 5 in slot 3. A width of 32 is
// handled apart because shifting a 32-bit value by 32 is undefined.
uint32_t LocalMask(RTE_wa_type const* wa) {
  unsigned const bits = wa->cfg->node_index_bits;
  return bits >= 32 ? kAll : (1u << bits) - 1;
}

// The path of the search behind an entry, nearest first: step 0 is the entry, step k its
// k-th ancestor, with the link by which step k - 1 was reached from step k. Past a start
// entry on a given segment (whose parent is its anchor at the from-node) the path goes on in
// the direction's previous-adjacency history, record after record, in the current map only.
struct Path_t {
  RTE_wa_type const* wa;
  RTE_srch_wa_type const* srch;
  RTE_list_entry_base_tag const* entry;
  // Kept in place, not shifted down, so that it can be compared with, or joined to, a local id
  // directly.
  uint32_t slot;    // map slot bits of the entry
  uint32_t map_id;  // the entry's map

  // The local node id at step k >= 1 and the link between it and step k - 1; false when
  // the path is not known that far.
  bool Step(unsigned k, uint32_t* node, uint32_t* link) const {
    uint32_t const mask = LocalMask(wa);
    RTE_list_entry_base_tag const* e = entry;
    for (unsigned i = 1; i <= k; ++i) {
      // The anchor itself is still read through the parent link below, so the history takes over
      // only for steps beyond it. If the entry is itself a start entry and k is 3, then i is 1 and
      // j is 1: the anchor is step 1, record 0 is step 2 and record 1 is step 3.
      if (e->entry_flags & RTE_EF_SEG_START) {
        // e's parent (step i) is the anchor; history record j is step i + 1 + j.
        if (i < k) {
          unsigned const j = k - i - 1;
          if (j >= RTE_PREV_ADJ_CNT) return false;
          RTE_prev_adj_type const& p = srch->prev_adjs[j];
          // History records name their map by id, not by slot, which is why the entry's map id is
          // kept beside its slot bits.
          if (p.node_id == kAll || p.map_id != map_id) return false;
          *node = p.node_id & mask;
          *link = rte_prev_adj_link(p);
          return true;
        }
      }
      *link = e->link_id;
      e = e->parent;
      if (e == nullptr || e->node_id == kAll) return false;
      if (i == k) {
        // Record nodes are local to one map, so an ancestor in another slot could share a local id
        // without being the same node. The path counts as unknown from there on.
        if ((e->node_id & ~mask) != slot) return false;
        *node = e->node_id & mask;
        return true;
      }
    }
    return false;
  }
};

// Whether the record's path is the search's path up to the adjacency's far node. Forward:
// the record's last node is the far node, the one before the entry's node, and so on back;
// reverse: the same from the record's first node.
bool PathMatches(RTE_wa_type* wa, RTE_srch_wa_type const* srch, RTE_olist_entry_tag const* entry,
                 MDB_adj_node_info_type const* adj, MDB_rte_restriction_type const* r, uint32_t prev_node, bool fwd) {
  // Positions are counted from the far node: position 0 is the adjacency's node, position 1 the
  // entry's node, and position p the search path's step p - 1. For a forward search and a record
  // of nodes 10, 20, 30, the adjacency must lead to 30, the entry must stand at 20 and its parent
  // must be 10. A reverse search reads the same record from 10 upwards.
  uint32_t const mask = LocalMask(wa);
  uint32_t const here = entry->node_id & mask;
  uint32_t const adj_link = adj->adj_link & 0xFFFFFF;
  unsigned const n = r->path_node_cnt;
  if (n < 2 || n > 32) return false;
  // Such a record has no direction: it matches when its two nodes are the entry's node and the far
  // node in either order, over the same link.
  if (r->hdr_bit12) {
    if (n != 2 || (r->links[0] & 0xFFFFFF) != adj_link) return false;
    return (r->nodes[0] == here && r->nodes[1] == adj->primary_node) ||
           (r->nodes[1] == here && r->nodes[0] == adj->primary_node);
  }
  // Node and link at path position p counted from the far node (p = 0), in record order.
  auto rec_node = [&](unsigned p) { return fwd ? r->nodes[n - 1 - p] : r->nodes[p]; };
  // The record's link between positions p and p + 1.
  auto rec_link = [&](unsigned p) { return (fwd ? r->links[n - 2 - p] : r->links[p]) & 0xFFFFFF; };
  // The last hop is compared first, since it needs no walk back along the path and rules out
  // records that belong to other adjacencies.
  if (rec_node(0) != adj->primary_node || rec_node(1) != here || rec_link(0) != adj_link) return false;
  MDB_rte_nod_wa_type const* nod = RTE_get_map(wa, static_cast<int16_t>(entry->node_id >> wa->cfg->node_index_bits), 0);
  Path_t const path{wa, srch, entry, entry->node_id & ~mask, nod != nullptr ? nod->map_id : kAll};
  for (unsigned p = 2; p < n; ++p) {
    uint32_t node = kAll, link = kAll;
    // The verdict falls here: everything nearer has already matched, and record positions farther
    // out than p are not compared.
    if (!path.Step(p - 1, &node, &link)) {
      // The first record node beyond the known path: it must reach its neighbour over the
      // record's link.
      if (wa->node_adjacency == nullptr) return false;
      MDB_adj_node_info_type a;
      uint32_t const slot = entry->node_id & ~mask;
      if (wa->node_adjacency(wa, slot | rec_node(p), slot | rec_node(p - 1), rec_link(p - 1), &a) != 0) return false;
      return a.primary_node == rec_node(p - 1);
    }
    if (node != rec_node(p) || (link & 0xFFFFFF) != rec_link(p - 1)) return false;
  }
  // The node before the entry's parent, when given, must be the third node from the far end.
  if (n >= 3) {
    // A caller that knows the node before the entry can give it here, and it then takes the place
    // of the comparison with the entry's parents. The id may carry slot bits, which are masked
    // off.
    if (prev_node != kAll) {
      if ((prev_node & mask) != rec_node(2)) return false;
    } else if (n >= 4 && entry->parent != nullptr) {
      if ((entry->parent->node_id & mask) != rec_node(2)) return false;
      if (n >= 5 && (entry->entry_flags & RTE_EF_SEG_START) == 0 && entry->parent->parent != nullptr &&
          (entry->parent->parent->node_id & mask) != rec_node(3))
        return false;
    }
  }
  return true;
}

// The one-way bits of the adjacency from a one-way rule.
void ApplyOneWay(MDB_adj_node_info_type* adj, MDB_rte_restriction_type const* r) {
  // Bit 0 is set when travel to the adjacency's node agrees with the rule, and bit 1 when it runs
  // against it. With attr 0 the rule points to nodes[1], with attr 1 to nodes[0]; so attr 1 and an
  // adjacency leading to nodes[1] give 2. Other attr values clear both bits.
  uint32_t bits = 0;
  unsigned const attr = r->restr_attr & 3;
  bool const to_second = adj->adj_node == r->nodes[1];
  bool const to_first = adj->adj_node == r->nodes[0];
  if (attr == 0) bits = (to_second ? 1u : 0u) | (to_first ? 2u : 0u);
  if (attr == 1) bits = (to_second ? 2u : 0u) | (to_first ? 1u : 0u);
  adj->adj_flags = (adj->adj_flags & ~3u) | bits;
}

// A speed record lowers the adjacency's speed pair; an area speed marks the adjacency and
// lowers its category and limit index. True when the record gave a speed of either kind.
bool ApplySpeed(MDB_rte_cfg_type const* cfg, MDB_rte_nod_wa_type* nod, MDB_rte_restriction_type const* r,
                MDB_adj_node_info_type* adj, uint8_t* speed_found) {
  // The adjacency's speed is a pair: the category in bits 14-16 of adj_flags and the limit index
  // in the low three bits of adj_attr_lo, with bit 3 there telling mph from km/h. A record changes
  // the pair only when its own is lower, so the order of the records does not raise a speed again.
  uint8_t const cat = static_cast<uint8_t>((adj->adj_flags >> 14) & 7);
  uint8_t const lim = static_cast<uint8_t>(adj->adj_attr_lo & 7);
  uint8_t const mph = static_cast<uint8_t>((adj->adj_attr_lo >> 3) & 1);
  uint8_t c = 7, l = 7, m = 0;
  if (cnvrt_speed(r, cfg, nod, &c, &l, &m, 0)) {
    if (r->restr_type == 8 && (r->restr_attr & 0xF) == 0 && cat >= 4) rte_speed_midpoint(cat, &c, &l);
    if (l != 7 && rte_speed_pair_lower(c, l, cat, lim)) rte_set_adj_speed_pair(adj, c, l, m);
    // True even when the adjacency was already slower: the record is used up as a speed and must
    // not go on to be charged as a cost.
    return true;
  }
  if (cnvrt_admin_speed(r, cfg, nod, &c, &l, mph)) {
    *speed_found = 1;
    // The unit bit is left alone here, because the conversion was given the adjacency's unit.
    if (rte_speed_pair_lower(c, l, cat, lim)) {
      adj->adj_flags = (adj->adj_flags & ~(7u << 14)) | uint32_t{c} << 14;
      adj->adj_attr_lo = static_cast<uint8_t>((adj->adj_attr_lo & ~7u) | (l & 7));
    }
    return true;
  }
  return false;
}

// An area speed pair (category, limit index) of one unit as the pair of the other unit,
// converted as an area speed is: mph to km/h x 1648 >> 10 in byte arithmetic, km/h to mph
// x 64 x 0x9F1165F >> 34.
void AreaPairInUnit(uint8_t* cat, uint8_t* lim, uint8_t from_mph, uint8_t to_mph) {
  // The pair stands for the category's base speed plus 5 per limit index. From a base of 30 mph
  // and index 2 the speed is 40, and 40 x 1648 >> 10 gives 64 km/h. The result is cut to a byte,
  // which holds up to 159 mph (255 km/h). The other way, 100 km/h gives 62 mph, and the product
  // needs 64 bits.
  uint8_t const* base = from_mph ? RTE_speed_base_mph : RTE_speed_base_kph;
  uint32_t const own = uint32_t{base[*cat & 7]} + 5u * *lim;
  uint32_t const speed = from_mph ? static_cast<uint8_t>((own & 0xFF) * 1648 >> 10)
                                  : static_cast<uint32_t>(uint64_t{own} * 64 * 0x9F1165Fu >> 34);
  rte_convert_speed_to_spd_cat_lmt(speed, to_mph, cat, lim);
}

void TraceProhibited(RTE_wa_type* wa, MDB_adj_node_info_type const* adj) {
  if (wa->trace.on && wa->trace.on_adj && wa->trace.fn) wa->trace.fn(12, adj, 48);
}

}  // namespace rte_turn_restrictions

// Finds where the node's restriction list starts. The caller sets node->node_id first; block and
// node are filled on the way and are needed afterwards to walk the list. An offset of 0 with
// MDB_OK means that the node has no list.
unsigned rte_node_restriction_list(MDB_rte_nod_wa_type* nod, MDB_rte_cfg_type const* cfg,
                                   MDB_rte_node_block_type* block, MDB_rte_node_info_type* node, uint32_t* list_ofst) {
  *list_ofst = 0;
  if (unsigned const s = RTE_get_node_info(nod, block, node, nullptr)) return s;
  if ((node->node_flags & 0x10) == 0) return MDB_OK;
  MDB_adj_node_info_type adjs[30];
  uint8_t cnt = 0;
  MDB_rte_adj_filter_type filter;
  filter.all_levels = 1;
  // The adjacencies are read just for the list offset that comes with them, so running out of room
  // in the array is no failure.
  unsigned const s = MDB_rte_get_node_adj_list(nod, nullptr, cfg, node, block, adjs, 30, &cnt, list_ofst, &filter);
  if (s != MDB_OK && s != MDB_NO_ROOM) {
    *list_ofst = 0;
    return s;
  }
  return MDB_OK;
}

// Gives the transport data of a type 17 record when routing a truck. *out points into the caller's
// trans, which must therefore live as long as *out is used. A record without such data is no
// error: *out stays null and the code is MDB_OK.
unsigned rte_restriction_transport(MDB_rte_nod_wa_type* nod, MDB_rte_cfg_type const* cfg,
                                   MDB_rte_restriction_type const* r, MDB_rte_transport_type* trans,
                                   MDB_rte_transport_type const** out) {
  *out = nullptr;
  if (!cfg->is_truck || r->restr_type != 17) return MDB_OK;
  unsigned const t = MDB_rte_get_transport_info(nod->nod.file, r, trans);
  if (t == MDB_OK) *out = trans;
  return t == MDB_NONE ? MDB_OK : t;
}

// Turns a cost in time into the unit of the cost model: with model 0 and a factor of 20, a cost of
// 30 becomes 600. Zero and the prohibited value are markers and pass unchanged. The product is
// made in 64 bits and held one below the prohibited value, so that a merely high cost cannot turn
// into a ban.
uint32_t rte_convert_restriction_cost(RTE_wa_type const* wa, uint32_t cost) {
  if (cost == 0 || cost == RTE_COST_PROHIBITED) return cost;
  uint64_t v = cost;
  switch (wa->cfg->cost_model) {
    case 0: v *= wa->cfg->time_to_distance; break;
    case 2: v *= RTE_fuel_get_consumption_rate(wa, 0, 8, 1); break;
    default: break;
  }
  return v >= RTE_COST_PROHIBITED ? RTE_COST_PROHIBITED - 1 : static_cast<uint32_t>(v);
}

// Runs the node's records over the adjacencies and leaves the outcome in adjs and restr_cost.
// restr_cost must be set by the caller, since it is only raised or added to here. At most 30
// adjacencies may be passed, the size of the local mark arrays. The mark arrays may be null; zone
// marks are then kept locally, because the zone charge at the end still needs them. On an error,
// changes already made stay in place.
unsigned rte_apply_turn_restrictions(RTE_wa_type* wa, RTE_srch_wa_type* srch, RTE_olist_entry_tag const* entry,
                                     MDB_adj_node_info_type* adjs, uint8_t count,
                                     MDB_rte_node_info_type const* node_info, MDB_rte_node_block_type* block,
                                     uint32_t prev_node, uint32_t list_ofst, uint32_t* restr_cost, uint8_t truck_lvl,
                                     uint8_t* zone_mark, uint8_t* group_mark, uint8_t* exempt_mark,
                                     uint8_t* avoid_mark) {
  using namespace rte_turn_restrictions;
  MDB_rte_cfg_type const* cfg = wa->cfg;
  // The direction is told by which of the work area's searches is passed: any other pointer than
  // &wa->fwd is treated as reverse.
  bool const fwd = srch == &wa->fwd;
  int16_t const slot = static_cast<int16_t>(entry->node_id >> cfg->node_index_bits);
  MDB_rte_nod_wa_type* nod = RTE_get_map(wa, slot, 1);
  if (nod == nullptr) return MDB_NONE;
  scposn_type const* dest = &wa->goal_posn;
  uint8_t speed_found[30] = {};
  uint8_t local_zone[30] = {};
  if (zone_mark == nullptr) zone_mark = local_zone;
  unsigned status = MDB_OK;

  if ((node_info->node_flags & 0x10) && list_ofst != 0) {
    MDB_rte_restr_link_iter_type it;
    MDB_rte_restriction_type r;
    unsigned s = MDB_rte_get_first_restr(nod, list_ofst, block, &it, &r, nullptr, kSearchTypes);
    for (; s == MDB_OK; s = MDB_rte_get_next_restr(nod, &it, &r, kSearchTypes)) {
      MDB_rte_transport_type trans;
      MDB_rte_transport_type const* tp = nullptr;
      if (unsigned const t = rte_restriction_transport(nod, cfg, &r, &trans, &tp)) return t;
      if (rte_config_ignores_restriction(cfg, &r, tp, nod, dest)) continue;
      for (uint8_t i = 0; i < count; ++i) {
        MDB_adj_node_info_type* adj = &adjs[i];
        if (adj->adj_node == kAll) continue;
        // One charged record of type 30 marks the adjacency, and later ones of that type then pass
        // it by.
        if (r.restr_type == 30 && exempt_mark != nullptr && exempt_mark[i]) continue;
        if (rte_adj_disqualifies_restriction(nod, cfg, &r, adj)) continue;
        if (!PathMatches(wa, srch, entry, adj, &r, prev_node, fwd)) continue;
        // Whether the record is in force is asked last, for records that already fit the adjacency
        // and the path.
        uint8_t holds = 0;
        if (unsigned const e = rte_restriction_holds(nod, wa, cfg, &r, &node_info->posn, 0, &holds)) return e;
        if (!holds) continue;
        bool const timed = r.dtm_ofst != 0 || r.trans_mod_ofst != 0;
        // A one-way record in force sets direction bits and costs nothing. A timed one under
        // timed_restr_always goes on to the cost step instead, so its direction is not fixed in
        // the bits.
        if (r.restr_type == 3 && (!timed || !cfg->timed_restr_always)) {
          if (cfg->vehicle_kind != 0 || (r.access & 0x80) == 0) ApplyOneWay(adj, &r);
          continue;
        }
        if (ApplySpeed(cfg, nod, &r, adj, &speed_found[i])) continue;
        uint32_t cost = get_restriction_time_cost(cfg, wa->cos_lat, &node_info->posn, &r, tp, nod, adj, dest,
                                                  truck_lvl, &zone_mark[i]);
        // Converted before the comparison below, since restr_cost holds values in the cost model's
        // unit.
        cost = rte_convert_restriction_cost(wa, cost);
        if (r.group_flag && group_mark != nullptr) group_mark[i] = 1;
        if (r.restr_type == 30 && exempt_mark != nullptr) exempt_mark[i] = 1;
        if (r.restr_type == 10 && r.t10_value6 != 0 && avoid_mark != nullptr) avoid_mark[i] = 1;
        // With border checking on, a group's cost is due once, on crossing into the group, and not
        // at each node inside it. The mark set above lets rte_apply_zone_group_costs charge it; a
        // prohibition still takes effect here.
        if (r.group_flag && cost != RTE_COST_PROHIBITED && cfg->zone_border_check) continue;
        // The highest cost counts, not the sum: records of 30 and 50 on one adjacency leave 50.
        if (cost > restr_cost[i]) {
          if (cost == RTE_COST_PROHIBITED) TraceProhibited(wa, adj);
          restr_cost[i] = cost;
        }
      }
    }
    // MDB_NONE is the normal end of the list; another code stops the later steps and goes back to
    // the caller.
    if (s != MDB_NONE) status = s;
  }

  if (status == MDB_OK && group_mark != nullptr) rte_apply_zone_group_costs(wa, srch, entry, count, restr_cost, group_mark);
  // Must run before the environmental zone charge, because the block scans can still change
  // zone_mark.
  if (status == MDB_OK) status = rte_apply_block_restrictions(wa, adjs, count, node_info, block, nod, speed_found, zone_mark);
  if (status == MDB_OK) rte_apply_env_zone_costs(wa, srch, entry, count, restr_cost, zone_mark);
  return status;
}

void rte_apply_zone_group_costs(RTE_wa_type const* wa, RTE_srch_wa_type const* srch,
                                RTE_olist_entry_tag const* entry, uint8_t count, uint32_t* restr_cost,
                                uint8_t const* group_mark) {
  MDB_rte_cfg_type const* cfg = wa->cfg;
  if (!cfg->zone_border_check) return;
  bool const fwd = srch == &wa->fwd;
  bool const in_group = (entry->attr >> 24) & 1;
  uint32_t const cost = rte_convert_restriction_cost(wa, cfg->zone_group_cost);
  for (uint8_t i = 0; i < count; ++i) {
    // The charge is for travelling into the group. A forward search enters it when the entry is
    // outside and the adjacency is marked. A reverse search expands against the travel direction,
    // so going from a marked entry to an unmarked adjacency is the same crossing.
    if (fwd ? (!in_group && group_mark[i]) : (in_group && !group_mark[i]))
      if (cost > restr_cost[i]) restr_cost[i] = cost;
  }
}

void rte_apply_env_zone_costs(RTE_wa_type const* wa, RTE_srch_wa_type const* srch, RTE_olist_entry_tag const* entry,
                              uint8_t count, uint32_t* restr_cost, uint8_t const* zone_mark) {
  MDB_rte_cfg_type const* cfg = wa->cfg;
  if (!cfg->env_zone_check) return;
  bool const fwd = srch == &wa->fwd;
  bool const in_zone = (entry->attr >> 23) & 1;
  uint32_t const cost = rte_convert_restriction_cost(wa, cfg->env_zone_cost);
  for (uint8_t i = 0; i < count; ++i) {
    // Only the value 1 counts as inside the zone. As with the groups, the test is mirrored for the
    // reverse search.
    bool const enters = fwd ? (zone_mark[i] == 1 && !in_zone) : (zone_mark[i] != 1 && in_zone);
    // A prohibited adjacency must be passed over: adding to it would run into the clamp below and
    // leave it one under the prohibited value, which is passable.
    if (!enters || restr_cost[i] == RTE_COST_PROHIBITED) continue;
    // This charge comes on top of the turn's own cost: 50 for the turn and 200 for the zone make
    // 250.
    uint64_t const sum = uint64_t{restr_cost[i]} + cost;
    restr_cost[i] = sum >= RTE_COST_PROHIBITED ? RTE_COST_PROHIBITED - 1 : static_cast<uint32_t>(sum);
  }
}

// The same evaluation for a single adjacency. It can change the adjacency's one-way bits and speed
// as well as the cost. Without a group_mark the group border charge is left out, while the
// environmental zone charge still applies through the local marks.
unsigned rte_is_turn_restricted(RTE_wa_type* wa, RTE_srch_wa_type* srch, RTE_olist_entry_tag const* entry,
                                MDB_adj_node_info_type* adj, MDB_rte_node_info_type const* node_info,
                                MDB_rte_node_block_type* block, uint32_t prev_node, uint32_t list_ofst,
                                uint32_t* cost, uint8_t truck_lvl) {
  return rte_apply_turn_restrictions(wa, srch, entry, adj, 1, node_info, block, prev_node, list_ofst, cost, truck_lvl,
                                     nullptr, nullptr, nullptr, nullptr);
}

// Adds what the block-level and map-level scans find for each adjacency. speed_found and zone_mark
// carry the results of the node's own records in and the combined results out. When a scan fails,
// the adjacencies before it are already updated and the current one is untouched.
unsigned rte_apply_block_restrictions(RTE_wa_type* wa, MDB_adj_node_info_type* adjs, uint8_t count,
                                      MDB_rte_node_info_type const* node_info, MDB_rte_node_block_type const* block,
                                      MDB_rte_nod_wa_type* nod_wa, uint8_t* speed_found, uint8_t* zone_mark) {
  MDB_rte_cfg_type const* cfg = wa->cfg;
  bool const second = mdb_nod_is_frmt2(&nod_wa->nod);
  for (uint8_t i = 0; i < count; ++i) {
    MDB_adj_node_info_type* adj = &adjs[i];
    if (adj->adj_node == rte_turn_restrictions::kAll) continue;
    // Both scans work on these copies, the second going on from what the first left, and the
    // adjacency is written once afterwards.
    uint8_t cat = static_cast<uint8_t>((adj->adj_flags >> 14) & 7);
    uint8_t lim = static_cast<uint8_t>(adj->adj_attr_lo & 7);
    uint8_t mph = static_cast<uint8_t>((adj->adj_attr_lo >> 3) & 1);
    uint8_t found = speed_found[i];
    uint8_t zone = zone_mark[i];
    if (second) {
      if (unsigned const s = RTE_find_block_restr(nod_wa, wa, cfg, node_info, block, 0, adj, &cat, &lim, &mph,
                                                  &found, &zone))
        return s;
    }
    if (unsigned const s =
            RTE_find_nod_restr(nod_wa, wa, cfg, node_info, block, 0, adj, &cat, &lim, &mph, &found, &zone))
      return s;
    // An area speed from the node's own records takes precedence: with speed_found already set,
    // the scans' speed is not written.
    if (found && !speed_found[i]) {
      // The scans leave the lowest area speed in the record's own unit; the adjacency keeps
      // its unit, so the pair is taken over in that unit.
      uint8_t const adj_mph = static_cast<uint8_t>((adj->adj_attr_lo >> 3) & 1);
      if (mph != adj_mph && lim != 7) rte_turn_restrictions::AreaPairInUnit(&cat, &lim, mph, adj_mph);
      if (rte_speed_pair_lower(cat, lim, static_cast<uint8_t>((adj->adj_flags >> 14) & 7),
                               static_cast<uint8_t>(adj->adj_attr_lo & 7))) {
        adj->adj_flags = (adj->adj_flags & ~(7u << 14)) | uint32_t{cat} << 14;
        adj->adj_attr_lo = static_cast<uint8_t>((adj->adj_attr_lo & ~7u) | (lim & 7));
      }
    }
    speed_found[i] |= found;
    zone_mark[i] = zone;
  }
  return MDB_OK;
}

// Tells whether a preference mask applies to the configured truck; one fitting bit is enough. Bits
// 3 to 8 depend on the hazmat value: bit 4 fits any non-zero value but 8, so 3 is preferred and 8
// is not, while bit 5 rejects 3. Without a truck, with hazmat ignored or with an empty mask the
// answer is 0.
unsigned RTE_is_preferred(MDB_rte_cfg_type const* cfg, uint32_t prfrd_mask, scposn_type const* posn,
                          scposn_type const* dest, uint8_t* preferred_out) {
  *preferred_out = 0;
  if (!cfg->is_truck || cfg->ignore_hazmat || prfrd_mask == 0) return MDB_OK;
  uint8_t const h = cfg->hazmat;
  auto bit = [&](unsigned b) { return ((prfrd_mask >> b) & 1) != 0; };
  bool pref = bit(0) || bit(1) || bit(2) || (bit(3) && h != 0) || (bit(4) && h != 0 && h != 8) ||
              (bit(5) && (h == 1 || h == 2 || h == 4 || h == 5)) || (bit(6) && (h == 1 || h == 11)) ||
              (bit(8) && (h == 1 || h == 8));
  // Bit 10 is looked at when no other bit has decided. It fits if the configuration allows it
  // anywhere, if the position is nearer to the destination than local_access_dist, or if the
  // vehicle is within the size limits. A missing position leads on to the size test, whose bounds
  // are inclusive: one trailer, 4.30 m high, 2.50 m wide, 26 m long and 62.5 t still passes.
  if (!pref && bit(10)) {
    if (cfg->prfrd_local_any) {
      pref = true;
    } else if (cfg->local_access_dist != 0 && posn != nullptr && dest != nullptr &&
               rte_octagonal_dist_m(posn, dest, mdb_fxd_cos_s32(posn->lat)) < cfg->local_access_dist) {
      pref = true;
    } else if (cfg->trailers == 1 && cfg->height_cm <= 430 && cfg->width_cm <= 250 && cfg->length_cm <= 2600 &&
               cfg->weight_100kg <= 625) {
      pref = true;
    }
  }
  *preferred_out = pref ? 1 : 0;
  return MDB_OK;
}

// Lets the generic path check open maps through the search's map cache; data must be the
// RTE_wa_type. A map id without an index in the cache gives MDB_NONE, which the path check takes
// as nothing to test.
unsigned rte_open_cache_map_cb(uint32_t map_id, MDB_rte_nod_wa_type** out, void* data) {
  auto* wa = static_cast<RTE_wa_type*>(data);
  int16_t const ndx = RTE_get_map_cache_idx(&wa->maps, map_id);
  if (ndx < 0) return MDB_NONE;
  *out = RTE_get_map(wa, ndx, 1);
  return *out != nullptr ? MDB_OK : MDB_NONE;
}

// Tests the path against the records listed at its start node, which is index 0 when ascending and
// n - 1 otherwise. An unknown start node, a map change on the first hop or a map that cannot be
// opened gives MDB_OK and no restriction. *cost_out is only raised, so the caller must set it, and
// it is in the unit of get_restriction_time_cost, not yet converted. A target index of n or more
// switches its filter off.
unsigned RTE_is_generic_path_restricted(uint32_t const* node_ids, uint32_t const* map_ids, uint32_t n,
                                        uint8_t ascending, uint8_t skip_two_node, uint8_t* restricted_out,
                                        uint32_t* cost_out, uint32_t target_idx, uint32_t target_idx2,
                                        MDB_rte_cfg_type const* cfg, scposn_type const* posn, int32_t pos_factor,
                                        RTE_wa_type* wa, RTE_open_map_cb_type open_map, void* open_map_data) {
  using rte_turn_restrictions::kAll;
  *restricted_out = 0;
  if (n < 2) return MDB_OK;
  uint32_t const start = ascending ? 0 : n - 1;
  uint32_t const next = ascending ? 1 : n - 2;
  if (node_ids[start] == kAll || map_ids[start] != map_ids[next]) return MDB_OK;
  MDB_rte_nod_wa_type* nod = nullptr;
  if (open_map == nullptr || open_map(map_ids[start], &nod, open_map_data) != MDB_OK || nod == nullptr) return MDB_OK;
  MDB_rte_node_block_type blk;
  MDB_rte_node_info_type node;
  node.node_id = node_ids[start];
  uint32_t end = 0;
  if (unsigned const e = rte_node_restriction_list(nod, cfg, &blk, &node, &end)) return e;
  if (end == 0) return MDB_OK;
  MDB_rte_restr_link_iter_type it;
  MDB_rte_restriction_type r;
  unsigned s = MDB_OK;
  for (s = MDB_rte_get_first_restr(nod, end, &blk, &it, &r, nullptr, 0xFFFFFFFF); s == MDB_OK && !*restricted_out;
       s = MDB_rte_get_next_restr(nod, &it, &r, 0xFFFFFFFF)) {
    MDB_rte_transport_type trans;
    MDB_rte_transport_type const* tp = nullptr;
    if (unsigned const t = rte_restriction_transport(nod, cfg, &r, &trans, &tp)) return t;
    if (rte_ignore_restriction(cfg, &r, tp, nullptr, nod, posn)) continue;
    uint32_t const cnt_nodes = r.path_node_cnt;
    // The path positions the record covers, in array order.
    uint32_t first = 0, last = 0;
    if (r.hdr_bit12) {
      if (cnt_nodes != 2) return MDB_FAIL;
      bool const has_start = r.nodes[0] == node_ids[start] || r.nodes[1] == node_ids[start];
      bool const has_next = r.nodes[0] == node_ids[next] || r.nodes[1] == node_ids[next];
      // Equal ids are ruled out because one record node would then satisfy both tests.
      if (!has_start || !has_next || node_ids[start] == node_ids[next]) continue;
      first = start < next ? start : next;
      last = first + 1;
    } else {
      // A record longer than the path cannot match, and the bound also keeps the subtraction below
      // from wrapping.
      if (cnt_nodes < 2 || cnt_nodes > n) continue;
      // The record's nodes are compared in array order in both directions. For n = 5 descending,
      // start is 4 and a three-node record covers positions 2 to 4.
      first = ascending ? start : start + 1 - cnt_nodes;
      last = first + cnt_nodes - 1;
      bool match = true;
      for (uint32_t k = 0; k < cnt_nodes && match; ++k)
        match = r.nodes[k] == node_ids[first + k] && map_ids[first + k] == map_ids[start];
      if (!match) continue;
    }
    // Records that do not cover the second target are dropped altogether, prohibitions included.
    if (target_idx2 < n && (target_idx2 < first || target_idx2 > last)) continue;
    bool const timed = r.dtm_ofst != 0;
    // Under timed_restr_always the time is not tested, and the record counts as in force.
    if (timed && !cfg->timed_restr_always) {
      uint8_t holds = 0;
      // Tested when the route passes the record's node: its time counted from the
      // calculation's start to that node (posn is the goal's, for the costs).
      if (unsigned const e = rte_restriction_holds(nod, wa, cfg, &r, &node.posn, 1, &holds)) return e;
      if (!holds) continue;
    }
    if (r.restr_type == 3 && !(timed && cfg->timed_restr_always)) continue;
    if (skip_two_node && cnt_nodes == 2) continue;
    uint32_t const cost =
        get_restriction_time_cost(cfg, pos_factor, posn, &r, tp, nod, nullptr, posn, nod->min_truck_lvl, nullptr);
    // A prohibition ends the walk before the first target is looked at, so that target limits
    // costs alone.
    if (cost == RTE_COST_PROHIBITED) {
      *restricted_out = 1;
      break;
    }
    // A cost counts when the target lies strictly inside the record: for positions 2 to 4 just
    // target 3 qualifies, not the ends.
    if (target_idx < n && !(target_idx > first && target_idx < last && map_ids[target_idx] == map_ids[start])) continue;
    if (cost > *cost_out) *cost_out = cost;
  }
  return s == MDB_NONE || s == MDB_OK ? MDB_OK : s;
}

// Checks the stretch between two positions of a search path, both included; from > to means the
// descending direction. Above 64 nodes it returns MDB_FAIL without setting the outputs.
unsigned rte_is_path_restricted(RTE_wa_type* wa, uint32_t const* node_ids, uint32_t from, uint32_t to,
                                uint8_t skip_two_node, uint8_t* restricted_out, uint32_t* cost_out,
                                uint32_t target_pos) {
  using namespace rte_turn_restrictions;
  MDB_rte_cfg_type const* cfg = wa->cfg;
  uint32_t const lo = from < to ? from : to, hi = from < to ? to : from;
  uint32_t const n = hi - lo + 1;
  if (n > 64) return MDB_FAIL;
  uint32_t nodes[64], maps[64];
  uint32_t const mask = LocalMask(wa);
  for (uint32_t k = 0; k < n; ++k) {
    uint32_t const id = node_ids[lo + k];
    if (id == kAll) {
      // An unknown node keeps its place, so that positions still line up, and its all-ones id ends
      // the check if it is the start.
      nodes[k] = maps[k] = kAll;
      continue;
    }
    nodes[k] = id & mask;
    RTE_map_cache_node_type const* info = rte_get_map_cache_node(&wa->maps, static_cast<int16_t>(id >> cfg->node_index_bits));
    maps[k] = info != nullptr ? info->map_id : kAll;
  }
  // A target outside the stretch becomes all ones, which is beyond n and so turns both target
  // filters off.
  uint32_t const target = target_pos >= lo && target_pos <= hi ? target_pos - lo : kAll;
  uint32_t cost = 0;
  unsigned const s = RTE_is_generic_path_restricted(nodes, maps, n, from < to ? 1 : 0, skip_two_node, restricted_out,
                                                    &cost, target, target, cfg, &wa->goal_posn, wa->cos_lat, wa,
                                                    &rte_open_cache_map_cb, wa);
  // The generic check reports its highest cost unconverted, so it is brought into the cost model's
  // unit here before it is merged with the caller's value.
  cost = rte_convert_restriction_cost(wa, cost);
  if (cost > *cost_out) *cost_out = cost;
  return s;
}
