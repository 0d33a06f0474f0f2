#include "RTE_ManeuverBuilder.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "MDB_NodeAccess.h"
#include "MDB_NodeAdjacency.h"
#include "MDB_Landmarks.h"
#include "MDB_NearestLines.h"
#include "MDB_NodeElevation.h"
#include "MDB_RestrictionCosts.h"
#include "MDB_Restrictions.h"
#include "MDB_RoadGraph.h"
#include "MDB_RouteConfig.h"
#include "MDB_RouteCosts.h"
#include "MDB_SpeedRestrictions.h"
#include "MDB_StraightAdj.h"
#include "RTE_GuidanceLandmarks.h"
#include "RTE_JunctionTopology.h"
#include "RTE_MapJumps.h"
#include "RTE_WorkArea.h"

namespace rte_maneuver_builder {

constexpr uint32_t kNone24 = 0xFFFFFF;
constexpr uint8_t kMaxAdj = 30;

uint8_t Type(uint8_t m) { return m & kRteMnvrTypeMask; }
uint8_t Fwd(MDB_adj_node_info_type const& a) { return (a.adj_flags & kMdbAdjForward) ? 1 : 0; }
uint8_t EntryFwd(MDB_rte_node_id_type const& e) { return (e.nl_flags & kRteNlFwd) ? 1 : 0; }
bool Named(uint32_t name) { return name != 0 && name != 0xFFFFFFFF; }
// f of the combination rules: slight turns count as turns.
uint8_t F(uint8_t t) { return t == 1 ? 2 : (t == 7 ? 6 : t); }
bool Mid(uint8_t a) { return a >= 16 && a <= 240; }
void Take(uint8_t* prev, uint8_t type) { *prev = static_cast<uint8_t>((*prev & 0xC0) | kRteMnvrSkipName | type); }
bool RightSet(uint8_t t) { return t == 1 || t == 2 || t == 3 || t == 25; }
bool LeftSet(uint8_t t) { return t == 5 || t == 6 || t == 7 || t == 24; }

void SetLink(MDB_rte_node_id_type* e, uint32_t link) {
  e->link_id = static_cast<uint16_t>(link & 0xFFFF);
  e->link_id_hi = static_cast<uint8_t>((link >> 16) & 0xFF);
}
void SetNode(MDB_rte_node_id_type* e, uint32_t node) {
  e->node = static_cast<uint16_t>(node & 0xFFFF);
  e->node_hi = static_cast<uint8_t>((node >> 16) & 0xFF);
}

// The record of link at a node in the direction wanted (fwd bit equal to fwd, or different
// with !same): its index, -1 none.
int Find(MDB_adj_node_info_type const* adj, uint8_t cnt, uint32_t link, uint8_t fwd, bool same) {
  for (int j = 0; j < cnt; ++j)
    if (adj[j].adj_link == link && ((Fwd(adj[j]) == fwd) == same)) return j;
  return -1;
}

// The adjacency list of a node, with its record, block and the end of the list (the start
// of its restriction references).
struct NodeAdj_t {
  uint32_t node = 0xFFFFFFFF;
  MDB_rte_node_info_type info;
  MDB_rte_node_block_type blk;
  MDB_adj_node_info_type adj[kMaxAdj];
  uint8_t cnt = 0;
  uint32_t end = 0;
};
unsigned Load(MDB_rte_nod_wa_type* g, uint32_t node, NodeAdj_t* n) {
  if (n->node == node) return 0;
  n->node = 0xFFFFFFFF;
  n->info = MDB_rte_node_info_type{};
  n->info.node_id = node;
  if (unsigned const s = MDB_get_node_info(g, &n->blk, &n->info)) return s;
  n->cnt = 0;
  unsigned const s = MDB_get_node_adj_list(g, node, n->adj, kMaxAdj, &n->cnt, &n->end, nullptr, 0);
  if (s != 0 && s != 2) return s;
  n->node = node;
  return 0;
}

// The turn and junction costs of passing the node from the arriving adjacency in onto the
// leaving adjacency out in cost model mode.
uint64_t PassingCost(RTE_wa_type const* wa, MDB_rte_nod_wa_type const* g, NodeAdj_t const& here,
                     MDB_adj_node_info_type const& in, MDB_adj_node_info_type const& out, uint8_t mode) {
  auto cat = [](MDB_adj_node_info_type const& a) { return static_cast<uint8_t>((a.adj_flags >> 14) & 7); };
  auto cls = [](MDB_adj_node_info_type const& a) { return static_cast<uint8_t>((a.adj_flags >> 28) & 7); };
  auto lim = [](MDB_adj_node_info_type const& a) { return static_cast<uint8_t>(a.adj_attr_lo & 7); };
  auto mph = [](MDB_adj_node_info_type const& a) { return static_cast<uint8_t>((a.adj_attr_lo >> 3) & 1); };
  auto ring = [](MDB_adj_node_info_type const& a) { return static_cast<uint8_t>(((a.adj_class >> 2) & 31) == 12); };
  auto prio = [](MDB_adj_node_info_type const& a) { return static_cast<uint8_t>((a.adj_type_bits >> 15) & 1); };
  uint64_t c = RTE_get_turn_cost(wa, g, mode, cat(in), cat(out), lim(in), lim(out), mph(in), mph(out), cls(in), cls(out),
                                 in.heading, out.heading, (in.adj_flags & 3) != 0, (out.adj_flags & 3) != 0, ring(in),
                                 ring(out), prio(in), prio(out), 0, here.cnt, nullptr);
  c += rte_get_node_traversal_cost(wa, here.adj, here.cnt, mode, in.heading, out.heading, cls(in), cls(out), cat(in),
                                   lim(in), mph(in), cat(out), lim(out), mph(out), 0);
  return c;
}

uint32_t AddSat(uint32_t a, uint64_t b) { return static_cast<uint32_t>(std::min<uint64_t>(uint64_t{a} + b, 0xFFFFFFFEu)); }

// Inserts an entry for the routing node that the leaving link of entry i reaches before
// the next entry's node. 0; 1 the link is not at the node; 2 no room.
unsigned ExpandAdjacency(RTE_mnvr_route_type* rte, uint32_t i, NodeAdj_t const& here) {
  MDB_rte_node_id_type& e = rte->entries[i];
  int const j = Find(here.adj, here.cnt, mdb_rte_node_link(e), EntryFwd(e), true);
  if (j < 0) return 1;
  MDB_adj_node_info_type const& a = here.adj[j];
  if (a.adj_node == mdb_rte_node_node(rte->entries[i + 1])) return 0;
  if (rte->cnt + 1 > rte_mnvr_room(rte)) return 2;
  std::memmove(rte->entries + i + 2, rte->entries + i + 1, (rte->cnt - i - 1) * sizeof(MDB_rte_node_id_type));
  ++rte->cnt;
  MDB_rte_node_id_type& cur = rte->entries[i];
  MDB_rte_node_id_type& n = rte->entries[i + 1];
  n = cur;
  n.mnvr = 0;
  SetNode(&n, a.adj_node);
  n.node_xmark = 0;
  n.lnk_attr = -32768;
  n.posn = scposn_type{};
  uint32_t flags = cur.nl_flags & kRteNlFwd;
  if (a.adj_attr_lo & 0x20) flags |= kRteNlJumpSide;
  if (a.adj_type_bits & 0x80) flags |= 1u << 19;
  uint8_t const code = (a.adj_class >> 2) & 0x1F;
  if (code == 11 || code == 13) flags |= kRteNlFerry;
  n.nl_flags = flags;
  uint32_t const total = cur.dist;
  uint32_t const first = a.dist < total ? a.dist : total;
  if (cur.corr_time && total) {
    uint32_t const part = static_cast<uint32_t>(uint64_t{cur.corr_time} * first / total);
    n.corr_time = cur.corr_time - part;
    cur.corr_time = part;
  }
  cur.dist = first;
  n.dist = total - first;
  return 0;
}

// Inserts an entry before entry i for the routing node that the arriving link (the link of
// entry i - 1) passes last before entry i's node: its position, elevation and turn, and the
// length of its stretch to entry i's node taken off entry i - 1. 0 (also when there is no
// such node); 1 the link is missing at either node; 2 no room; readers' errors.
unsigned ExpandArriving(MDB_rte_cfg_type const* cfg, MDB_rte_nod_wa_type* g, RTE_mnvr_route_type* rte, uint32_t i,
                        NodeAdj_t const& here) {
  MDB_rte_node_id_type const& p = rte->entries[i - 1];
  uint32_t const link = mdb_rte_node_link(p);
  uint8_t const fwd = EntryFwd(p);
  int const back = Find(here.adj, here.cnt, link, fwd, false);
  if (back < 0) return 1;
  uint32_t const x = here.adj[back].adj_node;
  if (x == mdb_rte_node_node(p)) return 0;
  NodeAdj_t n;
  if (unsigned const s = Load(g, x, &n)) return s;
  int16_t elev = -32768;
  if (cfg->guid_elev) {
    unsigned const s = MDB_get_node_elev(g, x, cfg->elev_kind, &elev, &n.blk, &n.info, &n.end);
    if (s == 3) elev = -32768;
    else if (s != 0) return s;
  }
  int const jo = Find(n.adj, n.cnt, link, fwd, true);
  if (jo < 0) return 1;
  int const ji = Find(n.adj, n.cnt, link, fwd, false);
  MDB_adj_node_info_type const& a = n.adj[jo];
  if (rte->cnt + 1 > rte_mnvr_room(rte)) return 2;
  std::memmove(rte->entries + i + 1, rte->entries + i, (rte->cnt - i) * sizeof(MDB_rte_node_id_type));
  ++rte->cnt;
  MDB_rte_node_id_type& prev = rte->entries[i - 1];
  MDB_rte_node_id_type& ne = rte->entries[i];
  ne = prev;
  ne.mnvr = 0;
  SetNode(&ne, x);
  ne.node_xmark = 0;
  ne.lnk_attr = elev;
  ne.posn = n.info.posn;
  ne.time = 0;
  ne.fuel = 0;
  uint8_t const angle = ji >= 0 ? static_cast<uint8_t>(a.heading - n.adj[ji].heading + 128) : 0;
  uint32_t flags = (angle >> 2) | (fwd ? kRteNlFwd : 0);
  if (a.adj_attr_lo & 0x20) flags |= kRteNlJumpSide;
  if (a.adj_type_bits & 0x80) flags |= 1u << 19;
  uint8_t const code = (a.adj_class >> 2) & 0x1F;
  if (code == 11 || code == 13) flags |= kRteNlFerry;
  ne.nl_flags = flags;
  uint32_t const total = prev.dist;
  uint32_t const take = a.dist < total ? a.dist : total;
  ne.corr_time = 0;
  if (prev.corr_time && total) {
    uint32_t const part = static_cast<uint32_t>(uint64_t{prev.corr_time} * take / total);
    ne.corr_time = part;
    prev.corr_time -= part;
  }
  ne.dist = take;
  prev.dist = total - take;
  return 0;
}

unsigned RingExitSides(rte_mnvr_build_type const* b, MDB_rte_nod_wa_type* g, NodeAdj_t const& n, uint32_t map_id,
                       uint32_t link, int arr, int cont, uint8_t cont_heading, bool final, uint32_t own_exit,
                       uint16_t* ring_right, uint16_t* ring_left);

// Counts the ring exits at the node the ring link of entry i reaches (the next entry's
// node) into the two counters. 0; 1 the ring link is not at that node; readers' errors.
unsigned CountRingExits(rte_mnvr_build_type const* b, RTE_mnvr_route_type* rte, uint32_t i,
                        MDB_rte_nod_wa_type* g, NodeAdj_t* next, uint16_t* ring_right, uint16_t* ring_left) {
  MDB_rte_node_id_type const& e = rte->entries[i];
  MDB_rte_node_id_type const& ne = rte->entries[i + 1];
  if (unsigned const s = Load(g, mdb_rte_node_node(ne), next)) return s;
  uint32_t const link = mdb_rte_node_link(e);
  int const arr = Find(next->adj, next->cnt, link, EntryFwd(e), false);
  if (arr < 0) return 1;
  int cont = Find(next->adj, next->cnt, link, EntryFwd(e), true);
  uint8_t cont_heading = 0;
  if (cont < 0) {
    for (int j = 0; j < next->cnt && cont < 0; ++j) {
      if (next->adj[j].adj_link == link || next->adj[j].adj_link == 0xFFFFFFFF) continue;
      rte_mnvr_link_vals_type v;
      if (unsigned const s = b->src.link_vals(b->src.ctx, ne.map_id, next->adj[j].adj_link, &v)) return s;
      if (v.usage == RTE_USAGE_RING) cont = j;
    }
    cont_heading = cont >= 0 ? next->adj[cont].heading : static_cast<uint8_t>(next->adj[arr].heading + 128);
  } else {
    cont_heading = next->adj[cont].heading;
  }
  return RingExitSides(b, g, *next, ne.map_id, link, -1, cont, cont_heading, true, mdb_rte_node_link(ne), ring_right,
                       ring_left);
}

// Counts the exits at a ring node into the two counters, by their side of the continuing
// ring link (record cont, heading cont_heading): every record but those of the entry's link
// and the arriving (arr) and continuing ring links that the vehicle may take away from the
// node. At the last node examined (final) the route's own exit (own_exit) counts without
// further test and no ring link is an exit.
unsigned RingExitSides(rte_mnvr_build_type const* b, MDB_rte_nod_wa_type* g, NodeAdj_t const& n, uint32_t map_id,
                       uint32_t link, int arr, int cont, uint8_t cont_heading, bool final, uint32_t own_exit,
                       uint16_t* ring_right, uint16_t* ring_left) {
  uint8_t const kind = b->cfg->vehicle_kind;
  uint16_t const mask = g->nod.access_mask;
  bool const left_traffic = g->nod.nod_flags & 0x100;
  bool right = false, left = false;
  for (int j = 0; j < n.cnt; ++j) {
    MDB_adj_node_info_type const& a = n.adj[j];
    if (a.adj_link == link || j == cont || j == arr) continue;
    if (final && a.adj_link != 0xFFFFFFFF) {
      rte_mnvr_link_vals_type v;
      if (unsigned const s = b->src.link_vals(b->src.ctx, map_id, a.adj_link, &v)) return s;
      if (v.usage == RTE_USAGE_RING) continue;
    }
    if (!final || a.adj_link != own_exit) {
      if (kind != 4 && (a.adj_flags & kMdbAdjOneWayAgainst)) continue;
      // A set access bit closes the link to that kind of vehicle.
      uint16_t const acc = rte_adj_access_bits(&a);
      bool open;
      if (kind == 0 || kind == 6 || kind == 8) {
        open = !(mdb_is_access_flag_set(0, acc, mask) && mdb_is_access_flag_set(3, acc, mask) &&
                 mdb_is_access_flag_set(6, acc, mask) && mdb_is_access_flag_set(8, acc, mask));
      } else {
        open = !mdb_is_access_flag_set(kind, acc, mask);
      }
      if (!open) continue;
    }
    uint8_t const d = static_cast<uint8_t>(a.heading - cont_heading);
    if (d < 112) right = true;
    else if (d > 144) left = true;
    else if (left_traffic) left = true;
    else right = true;
  }
  if (right) ++*ring_right;
  if (left) ++*ring_left;
  return 0;
}

// Whether the route follows a restriction over the nodes prev - node - next: 1 when it
// does (*further: the entries it covers after the next one).
bool FollowsRestriction(RTE_mnvr_route_type const* rte, uint32_t i, uint32_t prev, uint32_t node, uint32_t in_link,
                        uint32_t out_link, MDB_rte_restriction_type const& r, uint32_t* further) {
  *further = 0;
  if (r.path_node_cnt < 2) return false;
  if (r.path_node_cnt == 2) {
    if (r.links[0] != in_link) return false;
    return (r.nodes[0] == prev && r.nodes[1] == node) || (r.hdr_bit12 && r.nodes[0] == node && r.nodes[1] == prev);
  }
  if (i + 1 >= rte->cnt) return false;
  if (r.nodes[0] != prev || r.nodes[1] != node || r.nodes[2] != mdb_rte_node_node(rte->entries[i + 1]) ||
      r.links[0] != in_link || r.links[1] != out_link)
    return false;
  // Longer paths: each further restriction link must be the route's link at its node.
  uint32_t k = i + 1;
  for (uint32_t n = 2; n + 1 < r.path_node_cnt; ++n) {
    while (k < rte->cnt && mdb_rte_node_node(rte->entries[k]) != r.nodes[n]) {
      if (mdb_rte_node_link(rte->entries[k]) != r.links[n - 1]) return false;
      ++k;
    }
    if (k >= rte->cnt || mdb_rte_node_link(rte->entries[k]) != r.links[n]) return false;
    ++k;
  }
  *further = r.path_node_cnt - 3u;
  return true;
}

// Whether a restriction with date and time modifiers holds when the route passes entry i:
// the configured departure moved on by the route's time up to the entry (the partial first
// link and the entries before it). 0 with *holds, or the modifier reader's error.
unsigned HoldsAtEntry(MDB_rte_cfg_type const* cfg, RTE_mnvr_route_type const* rte, uint32_t i, MDB_rte_nod_wa_type* g,
                      scposn_type const& posn, MDB_rte_restriction_type const& r, bool* holds) {
  uint64_t secs = rte->first_time;
  for (uint32_t k = 0; k < i; ++k) secs += rte->entries[k].time;
  date_type d = *cfg->date;
  time_type t{};
  if (cfg->time) t = *cfg->time;
  mdb_offset_date_time(&d, &t, static_cast<uint32_t>(std::min<uint64_t>((secs + 30) / 60, 0xFFFFFFFFu)));
  uint8_t h = 0;
  if (unsigned const s = rte_restriction_check_date_time_mods(nullptr, g, &d, cfg->time ? &t : nullptr, cfg->sunrise,
                                                              cfg->sunset, &posn, r.dtm_ofst, 0, &h))
    return s;
  *holds = h != 0;
  return 0;
}

// The link-level restrictions of a node that prescribe guidance: keep (7), no manoeuvre
// (16), type 0 with attribute bit 0, a guidance stretch (18), the kind of node a usage
// restriction marks (21, into *node_kind) and, with a candidate list, stored landmarks (27).
// Restrictions with date and time modifiers count only when they hold as the route passes.
unsigned WalkRestrictions(rte_mnvr_build_type const* b, RTE_mnvr_route_type const* rte, uint32_t i, uint32_t prev,
                          MDB_rte_nod_wa_type* g, NodeAdj_t const& here, uint32_t in_link, uint32_t out_link,
                          rte_topology_type* t, rte_lm_cand_list_type* list, has_lane_info_check_tag_type* lc,
                          uint8_t* node_kind, bool ng_on) {
  MDB_rte_cfg_type const* cfg = b->cfg;
  uint8_t const lane_cover = cfg->guid_opt_i == 1 ? 25 : 13;
  uint8_t const lane_follow = cfg->guid_opt_i == 1 ? 26 : 12;
  uint32_t const node_mask = b->node_bits >= 32 ? 0xFFFFFFFFu : (1u << b->node_bits) - 1;
  MDB_rte_restr_link_iter_type it;
  MDB_rte_restriction_type r;
  unsigned s = MDB_rte_get_first_link_level_restr(g, here.end, &here.blk, &it, &r, nullptr, 0xFFFFFFFF);
  for (; s == 0; s = MDB_rte_get_next_link_level_restr(g, &it, &r, 0xFFFFFFFF)) {
    if (r.dtm_ofst != 0 && !cfg->timed_restr_always && cfg->date) {
      bool holds = false;
      if (unsigned const hs = HoldsAtEntry(cfg, rte, i, g, here.info.posn, r, &holds)) return hs;
      if (!holds) continue;
    }
    bool const lane_free = lc && !lc->lc_flag && !lc->lc_count;
    if (r.restr_type == lane_cover) {
      // A lane restriction that covers the arriving link into this node.
      if (!lane_free || r.path_node_cnt < 2) continue;
      for (uint32_t k = 0; k + 1 < r.path_node_cnt; ++k) {
        if (r.links[k] != in_link) continue;
        if ((r.nodes[k] == prev && r.nodes[k + 1] == here.node) ||
            (r.hdr_bit12 && r.nodes[k] == here.node && r.nodes[k + 1] == prev))
          lc->lc_flag = 1;
      }
      continue;
    }
    bool const lane = r.restr_type == lane_follow && lane_free;
    bool const guidance = r.restr_type == 18 && cfg->guid_opt_d && !t->gdn_restr;
    bool const usage = r.restr_type == 21 && *node_kind == 0 && ng_on;
    if (r.restr_type != 7 && r.restr_type != 16 && r.restr_type != 0 && !(r.restr_type == 27 && list) && !lane &&
        !guidance && !usage)
      continue;
    uint32_t further = 0;
    if (!FollowsRestriction(rte, i, prev, here.node, in_link, out_link, r, &further)) continue;
    if (lane) {
      lc->lc_flag = 1;
      lc->lc_count = further;
    }
    if (guidance) {
      // The manoeuvre over the stretch is given: its code and the last entry it covers.
      t->gdn_restr = 1;
      t->gdn_code = static_cast<uint8_t>((r.restr_attr >> 4) & 0x3F);
      t->gdn_end = i + r.path_node_cnt - 3u;
    }
    if (usage && r.path_node_cnt >= 2) {
      uint32_t const n0 = r.nodes[0] & node_mask, n1 = r.nodes[1] & node_mask;
      uint32_t const p = prev & node_mask, n = here.node & node_mask;
      if ((n0 == p && n1 == n) || (r.hdr_bit12 && n0 == n && n1 == p)) {
        if (r.usage_code == 42) *node_kind = 3;
        else if (r.usage_code == 20) *node_kind = 2;
      }
    }
    if (r.restr_type == 7 && (r.restr_attr != 0 || cfg->guid_opt_b)) t->keep_restr = 1;
    if (r.restr_type == 16) t->no_mnvr_restr = 1;
    if (r.restr_type == 0 && (r.restr_attr & 1)) t->restr0_flag = 1;
    if (r.restr_type == 27) {
      MDB_rte_node_id_type const* p = i > 0 ? &rte->entries[i - 1] : nullptr;
      list->hist_speed = p ? p->hist_speed : 0;
      list->road_class = p ? p->road_class : 0;
      unsigned const found =
          b->src.preposition ? b->src.preposition(b->src.ctx, rte->entries[i].map_id, r.lm_preposition) : 0;
      MDB_rte_natural_guidance_info_type info;
      info.lm_label = r.lm_label;
      info.lm_poi = r.lm_poi;
      info.lm_attrs = static_cast<uint16_t>(((r.lm_flags >> 2) & 0x3F) | ((r.restr_attr & 0x10) ? 0x40 : 0));
      uint8_t kind = 0;
      mdb_set_landmark_type(&kind, r.lm_flags & 3);
      if (unsigned const gs = rte_gather_landmark(list, found, &info, here.node, kind, further)) return gs;
    }
  }
  return s == 3 ? 0 : s;
}

// The toll zones met along the route: each zone id once, with the entry where it was met.
struct TollZones_t {
  std::vector<uint32_t> ids, entries;
};

// The toll zones the route enters at entry i: ticket-entry money records (type 10, toll
// role 2) joining the arriving and leaving links there, in either order, name the zone by
// the ticket key of their first modifier that carries one. Restrictions the configuration
// ignores for the leaving link do not count. 0; 1 the lists could not grow; readers' errors.
unsigned CollectTollZones(rte_mnvr_build_type const* b, uint32_t i, MDB_rte_nod_wa_type* g, NodeAdj_t const& here,
                          uint32_t in_link, uint32_t out_link, MDB_adj_node_info_type const* out_adj, TollZones_t* zones) {
  MDB_rte_restr_link_iter_type it;
  MDB_rte_restriction_type r;
  unsigned s = MDB_rte_get_first_link_level_restr(g, here.end, &here.blk, &it, &r, nullptr, 0xFFFFFFFF);
  for (; s == 0; s = MDB_rte_get_next_link_level_restr(g, &it, &r, 0xFFFFFFFF)) {
    if (r.restr_type != 10 || (r.restr_attr & 3) != 2 || r.path_node_cnt < 3 || r.nodes[1] != here.node) continue;
    bool const joins = (r.links[0] == in_link && r.links[1] == out_link) || (r.links[0] == out_link && r.links[1] == in_link);
    if (!joins || r.dtm_ofst == 0) continue;
    if (rte_ignore_restriction(b->cfg, &r, nullptr, out_adj, g, &here.info.posn)) continue;
    MDB_dtm_type mods[kMdbDtmChunk];
    uint32_t pos = r.dtm_ofst, cnt = 0;
    unsigned const ms = MDB_get_date_time_mods(&g->nod, &pos, mods, kMdbDtmChunk, &cnt);
    if (ms != 0 && ms != 2) return ms;
    for (uint32_t m = 0; m < cnt; ++m) {
      if (!mods[m].dtm_has_ext) continue;
      uint32_t const id = mods[m].dtm_ext1;
      if (std::find(zones->ids.begin(), zones->ids.end(), id) == zones->ids.end()) {
        try {
          if (zones->ids.capacity() == 0) {
            zones->ids.reserve(5);
            zones->entries.reserve(5);
          }
          zones->ids.push_back(id);
          zones->entries.push_back(i);
        } catch (std::bad_alloc const&) {
          return 1;
        }
      }
      break;
    }
  }
  return s == 3 ? 0 : s;
}

// Stores the toll-zone lists below the lowest landmark record (the memory's end when there
// is none): the entry indices just below it, the ids below them. Nothing is stored without
// room.
void StoreTollZones(RTE_mnvr_route_type* rte, TollZones_t const& zones) {
  rte->zone_ids = nullptr;
  rte->zone_entries = nullptr;
  rte->zone_cnt = 0;
  if (zones.ids.empty() || rte->mem_end == nullptr) return;
  uint8_t* const lowest = rte->mnvr_cnt ? reinterpret_cast<uint8_t*>(rte->mnvrs) : rte->mem_end;
  uint8_t const* const end = reinterpret_cast<uint8_t const*>(rte->entries + rte->cnt);
  std::size_t const bytes = 8 * zones.ids.size();
  if (lowest < end || static_cast<std::size_t>(lowest - end) < bytes) return;
  uint8_t* const entries_at = lowest - 4 * zones.ids.size();
  uint8_t* const ids_at = entries_at - 4 * zones.ids.size();
  std::memcpy(entries_at, zones.entries.data(), 4 * zones.entries.size());
  std::memcpy(ids_at, zones.ids.data(), 4 * zones.ids.size());
  rte->zone_entries = reinterpret_cast<uint32_t*>(entries_at);
  rte->zone_ids = reinterpret_cast<uint32_t*>(ids_at);
  rte->zone_cnt = static_cast<uint32_t>(zones.ids.size());
}

// Stores a landmark record below the lowest one: null without room.
MDB_rte_natural_guidance_route_info_type* PushRecord(RTE_mnvr_route_type* rte,
                                                     MDB_rte_natural_guidance_route_info_type const& rec) {
  uint8_t* lowest = rte->mnvr_cnt ? reinterpret_cast<uint8_t*>(rte->mnvrs) : rte->mem_end;
  uint8_t const* end = reinterpret_cast<uint8_t const*>(rte->entries + rte->cnt);
  if (lowest < end || static_cast<std::size_t>(lowest - end) < sizeof rec) return nullptr;
  auto* at = reinterpret_cast<MDB_rte_natural_guidance_route_info_type*>(lowest - sizeof rec);
  std::memcpy(static_cast<void*>(at), &rec, sizeof rec);
  rte->mnvrs = at;
  ++rte->mnvr_cnt;
  return at;
}
// Gives the lowest landmark record back.
void PopRecord(RTE_mnvr_route_type* rte) {
  if (rte->mnvr_cnt == 0) return;
  ++rte->mnvrs;
  --rte->mnvr_cnt;
}

// The arriving or leaving link as the junction analysis takes it.
_guidance_link_info_type GlInfo(uint32_t link, uint8_t fwd, rte_mnvr_link_vals_type const& v, uint8_t attr) {
  _guidance_link_info_type g;
  g.gl_link = link;
  g.gl_fwd = fwd;
  g.gl_usage = v.usage;
  g.gl_name = v.name;
  g.gl_attr = attr;
  g.gl_w_b12 = v.w_b12;
  return g;
}

struct LinkSrcCtx_t {
  rte_mnvr_build_type const* b;
  uint32_t map_id;
};
unsigned TopoLinkInfo(void* ctx, uint32_t link, uint8_t* usage, uint32_t* name) {
  auto const* c = static_cast<LinkSrcCtx_t const*>(ctx);
  rte_mnvr_link_vals_type v;
  if (unsigned const s = c->b->src.link_vals(c->b->src.ctx, c->map_id, link, &v)) return s;
  *usage = v.usage;
  *name = v.name;
  return 0;
}

// The early keep for entry i of type 24 or 25 arriving over topo's in_adj: walks back
// against the direction of travel to the last junction with a real choice within 427999
// units and places the keep there, in entry k + 1 when that is the junction, else in a new
// entry after entry k (*i then grows by one). 0; 2 no room; readers' errors.
unsigned EarlyKeep(rte_mnvr_build_type const* b, RTE_mnvr_route_type* rte, uint32_t* i_io, MDB_rte_nod_wa_type* g,
                   rte_topology_type const& topo) {
  uint32_t const i = *i_io;
  MDB_rte_node_id_type* e = rte->entries;
  uint8_t const type = Type(e[i].mnvr);
  MDB_adj_node_info_type prev_in = topo.in_adj;
  uint8_t straight = topo.near_adj.heading;
  uint32_t x = prev_in.adj_node;
  uint32_t total = prev_in.dist, stretch = prev_in.dist;
  uint32_t k = i - 1;
  NodeAdj_t n;
  for (;;) {
    if (total > 427999 || e[k].map_id != e[k + 1].map_id) return 0;
    uint32_t in_link = mdb_rte_node_link(e[k]), out_link = in_link;
    uint8_t out_fwd = EntryFwd(e[k]);
    if (x == mdb_rte_node_node(e[k])) {
      if (Type(e[k].mnvr) != 0 || k == 0) return 0;
      --k;
      in_link = mdb_rte_node_link(e[k]);
      out_link = mdb_rte_node_link(e[k + 1]);
      out_fwd = EntryFwd(e[k + 1]);
      stretch = 0;
    }
    if (unsigned const s = Load(g, x, &n)) return s;
    rte_mnvr_link_vals_type vin, vout;
    if (unsigned const s = b->src.link_vals(b->src.ctx, e[k].map_id, in_link, &vin)) return s;
    if (unsigned const s = b->src.link_vals(b->src.ctx, e[k].map_id, out_link, &vout)) return s;
    _guidance_link_info_type const gin = GlInfo(in_link, EntryFwd(e[k]), vin, 0);
    _guidance_link_info_type const gout = GlInfo(out_link, out_fwd, vout, 0);
    uint8_t const angle = static_cast<uint8_t>(straight - prev_in.heading + 128);
    LinkSrcCtx_t lctx{b, e[k].map_id};
    rte_topo_src_type const tsrc{&lctx, TopoLinkInfo};
    rte_topo_node_type setting;
    setting.vehicle_kind = b->cfg->vehicle_kind;
    setting.access_mask = g->nod.access_mask;
    rte_topology_type pt;
    uint8_t u1 = 0, u2 = 0;
    MDB_adj_node_info_type sep[kMaxAdj];
    std::copy(n.adj, n.adj + n.cnt, sep);
    if (unsigned const s = rte_separate_equal_headings(g, &n.info.posn, sep, n.cnt)) return s;
    if (unsigned const s = rte_count_topology(sep, n.cnt, x, angle, &gin, &gout, &setting, &tsrc, &pt, &u1, &u2))
      return s;
    if (pt.minor_only || pt.ahead_cnt < 2) {
      if (!pt.in_found) return 0;
      straight = pt.near_adj.heading;
      prev_in = pt.in_adj;
      x = pt.in_adj.adj_node;
      total += pt.in_adj.dist;
      stretch += pt.in_adj.dist;
      continue;
    }
    // The junction: ramps on one side only, among fast roads.
    if (rte_entry_is_jump(e[k]) || (k > 0 && rte_entry_is_jump(e[k - 1]))) return 0;
    if (pt.left_ramp_cnt == pt.right_ramp_cnt || pt.same_ramp_cnt || pt.oth_max_spd <= 2 || pt.oth_max_cls <= 2 ||
        pt.left_cnt != pt.left_ramp_cnt || pt.right_cnt != pt.right_ramp_cnt)
      return 0;
    uint8_t keep = 0;
    if (type == RTE_MNVR_KEEP_RIGHT && pt.left_ramp_cnt == 0) keep = RTE_MNVR_KEEP_LEFT;
    else if (type == RTE_MNVR_KEEP_LEFT && pt.right_ramp_cnt == 0) keep = RTE_MNVR_KEEP_RIGHT;
    if (!keep) return 0;
    if (x == mdb_rte_node_node(e[k + 1])) {
      e[k + 1].mnvr = static_cast<uint8_t>((e[k + 1].mnvr & 0xE0) | keep);
      return 0;
    }
    if (rte->cnt + 1 > rte_mnvr_room(rte)) return 2;
    std::memmove(e + k + 2, e + k + 1, (rte->cnt - k - 1) * sizeof(MDB_rte_node_id_type));
    ++rte->cnt;
    MDB_rte_node_id_type& ne = e[k + 1];
    ne = e[k + 2];
    ne.map_id = e[k].map_id;
    ne.link_id = e[k].link_id;
    ne.link_id_hi = e[k].link_id_hi;
    SetNode(&ne, x);
    ne.mnvr = keep;
    uint32_t flags = (angle >> 2) | (EntryFwd(e[k]) ? kRteNlFwd : 0);
    if (pt.near_adj.adj_attr_lo & 0x20) flags |= kRteNlJumpSide;
    if (pt.near_adj.adj_type_bits & 0x80) flags |= 1u << 19;
    ne.nl_flags = flags;
    ne.dist = stretch;
    ne.time = 0;
    ne.fuel = 0;
    ne.road_class = (pt.near_adj.adj_flags >> 14) & 7;
    ne.speed_class = pt.near_adj.adj_attr_lo & 7;
    ne.mph = (pt.near_adj.adj_attr_lo >> 3) & 1;
    ne.posn = n.info.posn;
    e[k].dist = e[k].dist > stretch ? e[k].dist - stretch : 0;
    for (uint32_t r = 0; r < rte->mnvr_cnt; ++r)
      if (rte->mnvrs[r].ng_entry > k) ++rte->mnvrs[r].ng_entry;
    ++*i_io;
    return 0;
  }
}

// The route as the junction-view matching reads it.
struct RouteView_t {
  RTE_mnvr_route_type const* rte;
  uint32_t start_link;
  uint8_t start_fwd;
};
uint32_t ViewNext(uint32_t* pos, void* user) {
  auto const* v = static_cast<RouteView_t const*>(user);
  if (*pos + 1 >= v->rte->cnt) return 3;
  ++*pos;
  return 0;
}
uint32_t ViewNode(uint32_t pos, mdb_jcv_rte_node_desc_type* d, void* user) {
  auto const* v = static_cast<RouteView_t const*>(user);
  if (pos >= v->rte->cnt) return 3;
  MDB_rte_node_id_type const& e = v->rte->entries[pos];
  d->map_id = e.map_id;
  d->node_id = mdb_rte_node_node(e);
  // An entry whose next node lies in another map names no link (24 bits all ones): the step
  // of a path that crosses the map's edge there names none either.
  uint32_t const out = mdb_rte_node_link(e);
  d->out_lnk = out == kNone24 ? 0xFFFFFFFFu : out;
  d->out_dir = EntryFwd(e);
  d->in_lnk = pos == 0 ? v->start_link : mdb_rte_node_link(v->rte->entries[pos - 1]);
  d->in_dir = pos == 0 ? v->start_fwd : EntryFwd(v->rte->entries[pos - 1]);
  return 0;
}

// Whether a junction view of the arriving link follows the route from entry i: the first
// path that matches it whole. 0 or a reader's error; *jcv and *alt the flags to set.
uint32_t MatchJunctionView(rte_mnvr_build_type const* b, jcv_wa_tag_type* sel, mdb_jcv_path_adj_read_ws_tag_type* walk,
                           RouteView_t* view, uint32_t i, bool* jcv, bool* alt) {
  *jcv = false;
  *alt = false;
  MDB_rte_node_id_type const& e = view->rte->entries[i];
  if (uint32_t const s = update_jcv_map_wa(sel, b->jcv_cb, b->jcv_ud, e.map_id)) return s;
  mdb_jcv_rte_node_desc_type d;
  ViewNode(i, &d, view);
  if (uint32_t const s = update_jcv_link_wa(sel, d.in_lnk)) return s;
  if (!sel->jv_link_ok) return 0;
  mdb_jcv_link_info_ws_tag_type info = sel->jv_link;
  mdb_jcv_path_info_ws_tag_type path;
  for (uint32_t s = mdb_jcv_get_first_path_for_link(&info, &path); s != 3; s = mdb_jcv_get_next_path_for_link(&info, &path)) {
    if (s != 0) return s;
    uint32_t len = 0;
    if (uint32_t const ms = mdb_jcv_path_route_match(&sel->jv_wa, &sel->jv_map, &path, b->open_nod_cb, b->open_nod_ud,
                                                     walk, &d, i, ViewNext, view, ViewNode, view, &len))
      return ms == 3 ? 0 : ms;
    if (len != 0) {
      *jcv = true;
      *alt = !(path.path_flags & 0x20);
      return 0;
    }
  }
  return 0;
}

}  // namespace rte_maneuver_builder

unsigned rte_separate_equal_headings(MDB_rte_nod_wa_type* g, scposn_type const* at, MDB_adj_node_info_type* adj,
                                     uint8_t cnt) {
  for (uint8_t j = 0; j < cnt; ++j) {
    for (uint8_t k = j + 1; k < cnt; ++k) {
      if (adj[j].heading != adj[k].heading) continue;
      // The straight-line bearing to a record's far node; a stub keeps its heading.
      auto bearing = [&](MDB_adj_node_info_type const& a, uint8_t* out) -> unsigned {
        *out = a.heading;
        if (a.adj_link == 0xFFFFFFFF || a.adj_node == 0xFFFFFFFF) return 0;
        MDB_rte_node_block_type blk;
        MDB_rte_node_info_type far;
        far.node_id = a.adj_node;
        if (unsigned const s = MDB_get_node_info(g, &blk, &far)) return s;
        *out = mdb_rte_calc_seg_angle(at, &far.posn);
        return 0;
      };
      uint8_t first = 0, second = 0;
      if (unsigned const s = bearing(adj[j], &first)) return s;
      if (unsigned const s = bearing(adj[k], &second)) return s;
      if (first != second)
        adj[j].heading = static_cast<uint8_t>(adj[j].heading + (static_cast<uint8_t>(second - first) < 129 ? -1 : 1));
      return 0;
    }
  }
  return 0;
}

bool rte_combine_with_previous(uint8_t* prev, uint8_t* cur, uint8_t a, uint8_t pa, rte_mnvr_combine_type const* c) {
  using namespace rte_maneuver_builder;
  uint8_t const P = Type(*prev);
  uint8_t const C = Type(*cur);
  if (P == 8) {
    if (C == 0) return false;
    *prev &= static_cast<uint8_t>(~kRteMnvrExitBit);
    Take(prev, 0);
    return true;
  }
  if (C == RTE_MNVR_LEAVE_RAMP) {
    if (c->prev_ramp_only || c->prev_keep_restr || c->in_sign) return false;
    *cur &= static_cast<uint8_t>(~kRteMnvrTypeMask);
    uint8_t x;
    if (P == RTE_MNVR_KEEP_RIGHT) x = RTE_MNVR_RIGHT;
    else if (P == RTE_MNVR_KEEP_LEFT) x = RTE_MNVR_LEFT;
    else if (Mid(pa)) x = F(rte_get_turn_maneuver(pa));
    else x = F(rte_get_turn_maneuver(a));
    Take(prev, x);
    return true;
  }
  if (P == RTE_MNVR_LEAVE_RAMP) {
    Take(prev, 0);
    if (C != RTE_MNVR_STRAIGHT) {
      uint8_t const x = Mid(a) ? rte_get_turn_maneuver(a) : (Mid(pa) ? rte_get_turn_maneuver(pa) : 0);
      *cur = static_cast<uint8_t>((*cur & ~kRteMnvrTypeMask) | x);
    }
    return true;
  }
  if (c->in_ramp && c->out_ramp) return false;
  if (P == 15 || P == 16 || P == 18 || P == 19) {
    Take(prev, P);
    *cur &= static_cast<uint8_t>(~kRteMnvrTypeMask);
    return true;
  }
  if ((RightSet(C) && RightSet(P)) || (LeftSet(C) && LeftSet(P))) {
    if ((pa < 80 && a < 80) || (pa > 176 && a > 176)) {
      Take(prev, F(C));
      *cur &= static_cast<uint8_t>(~kRteMnvrTypeMask);
      return true;
    }
    return false;
  }
  if (C == RTE_MNVR_RAMP && P >= 2 && P <= 6) {
    Take(prev, P);
    *cur &= static_cast<uint8_t>(~kRteMnvrTypeMask);
    return true;
  }
  if (C == RTE_MNVR_RING_ENTER && ((P == RTE_MNVR_KEEP_LEFT && !c->drive_left) || (P == RTE_MNVR_KEEP_RIGHT && c->drive_left)))
    return false;
  if (C >= 10 && C != 11 && C != 24 && C != 25 && (P < 10 || P == 24 || P == 25)) {
    Take(prev, C);
    if (C == RTE_MNVR_RAMP) {
      *prev = static_cast<uint8_t>((*prev & 0x3F) | (*cur & 0xC0));
      if (P == 7 || P == 24) *prev |= kRteMnvrSideBit;
    }
    *cur = 0;
    return true;
  }
  return false;
}

void rte_mnvr_corrections(MDB_rte_cfg_type const* cfg, RTE_mnvr_route_type* rte) {
  using namespace rte_maneuver_builder;
  if (cfg->vehicle_kind == 4) return;
  MDB_rte_node_id_type* e = rte->entries;
  // A keep and, within 31 m, a turn to the other side that together go straight on.
  for (uint32_t i = 1; i < rte->cnt; ++i) {
    MDB_rte_node_id_type& p = e[i - 1];
    if (rte_entry_fixed(p) || !(p.nl_flags & (1u << 21)) || p.dist >= 31) continue;
    uint8_t const pa = static_cast<uint8_t>((p.nl_flags & kRteNlTurnAngle) << 2);
    uint8_t const a = static_cast<uint8_t>((e[i].nl_flags & kRteNlTurnAngle) << 2);
    uint8_t const sum = static_cast<uint8_t>(pa + a);
    if (sum > 15 && sum < 241) continue;
    uint8_t const P = Type(p.mnvr), C = Type(e[i].mnvr);
    uint8_t keep = 0;
    if ((P == RTE_MNVR_RIGHT || P == RTE_MNVR_KEEP_RIGHT) && pa >= 1 && pa <= 79 && C == RTE_MNVR_LEFT)
      keep = RTE_MNVR_KEEP_RIGHT;
    else if ((P == RTE_MNVR_LEFT || P == RTE_MNVR_KEEP_LEFT) && pa > 176 && C == RTE_MNVR_RIGHT)
      keep = RTE_MNVR_KEEP_LEFT;
    if (!keep) continue;
    p.mnvr = static_cast<uint8_t>((p.mnvr & ~kRteMnvrTypeMask) | kRteMnvrSkipName | keep);
    e[i].mnvr &= 0xE0;
    ++i;
  }
  // A keep to the side of a turn that follows within 60 m of quiet entries is dropped.
  for (uint32_t i = 1; i < rte->cnt; ++i) {
    uint8_t const t = Type(e[i].mnvr);
    if (t != RTE_MNVR_RIGHT && t != RTE_MNVR_LEFT) continue;
    uint8_t const keep = t == RTE_MNVR_RIGHT ? RTE_MNVR_KEEP_RIGHT : RTE_MNVR_KEEP_LEFT;
    uint32_t sum = 0;
    for (uint32_t j = i; j-- > 0;) {
      sum += e[j].dist;
      if (sum > 60) break;
      if (Type(e[j].mnvr) == keep) {
        e[j].mnvr = 0;
        break;
      }
      if (Type(e[j].mnvr) != 0) break;
    }
  }
  // A quiet node with a junction view says straight on.
  if (!cfg->guid_opt_j[3]) {
    for (uint32_t i = 0; i < rte->cnt; ++i)
      if (Type(e[i].mnvr) == 0 && !rte_entry_fixed(e[i]) && (e[i].nl_flags & kRteNlJcv)) e[i].mnvr = RTE_MNVR_STRAIGHT_JCV;
  }
}

unsigned rte_mnvr_turn_corrections(rte_mnvr_build_type const* b, RTE_mnvr_route_type* rte) {
  using namespace rte_maneuver_builder;
  MDB_rte_cfg_type const* cfg = b->cfg;
  if (cfg->vehicle_kind == 4) return 0;
  bool const solved = b->wa != nullptr && b->wa->sol_cnt != 0;
  MDB_rte_node_id_type* e = rte->entries;
  // The heading leaving entry i minus the heading arriving at entry i - 1: 0 with *d; 3 when
  // either is unknown.
  auto turn_over = [&](uint32_t i, uint8_t* d) -> unsigned {
    uint8_t leave = 0, arrive = 0;
    unsigned s = get_outgoing_bearing(b, rte, i, 1, &leave);
    if (s == 0) s = get_outgoing_bearing(b, rte, i - 1, 0, &arrive);
    if (s != 0) return s == 1 || s == 3 ? 3 : s;
    *d = static_cast<uint8_t>(leave - arrive);
    return 0;
  };
  for (uint32_t i = 1; i < rte->cnt; ++i) {
    MDB_rte_node_id_type& p = e[i - 1];
    if (rte_entry_fixed(p)) continue;
    MDB_rte_nod_wa_type* g = b->src.graph(b->src.ctx, p.map_id);
    bool const drive_left = g != nullptr && (g->nod.nod_flags & 0x100);
    uint8_t const P = Type(p.mnvr), C = Type(e[i].mnvr);
    // Two turns making a U-turn: (A) the way out reverses the way in; (B) a short stretch
    // between a near-side turn and another turn summing to about 128 onto a road that allows it.
    bool uturn = false, by_heading = false;
    if (cfg->no_sharp_check && solved && (p.nl_flags & (1u << 17))) {
      uint8_t d = 0;
      unsigned const s = turn_over(i, &d);
      if (s != 0 && s != 3) return s;
      by_heading = s == 0 && mdb_heading_deviation(d, 128) <= 16;
      uturn = by_heading;
    }
    if (!uturn && p.dist <= 30) {
      uint8_t const near_side = drive_left ? RTE_MNVR_RIGHT : RTE_MNVR_LEFT;
      uint8_t const sum = static_cast<uint8_t>(((p.nl_flags & kRteNlTurnAngle) << 2) + ((e[i].nl_flags & kRteNlTurnAngle) << 2));
      if ((P == near_side || C == near_side) && sum >= 112 && sum <= 144 && mdb_rte_node_link(e[i]) != kNone24) {
        rte_mnvr_link_vals_type v;
        if (unsigned const s = b->src.link_vals(b->src.ctx, e[i].map_id, mdb_rte_node_link(e[i]), &v)) return s;
        uturn = v.w_b3 != 0;
      }
    }
    if (uturn) {
      uint8_t m = RTE_MNVR_UTURN | kRteMnvrSkipName;
      if (by_heading && !(p.nl_flags & (1u << 21))) m |= kRteMnvrExitBit;
      p.mnvr = static_cast<uint8_t>((p.mnvr & ~(kRteMnvrTypeMask | kRteMnvrSkipName)) | m);
      e[i].mnvr &= 0xC0;
      continue;
    }
    // A short connector: the turn is the one to the side the route finally leaves by.
    bool const turn_type = (P >= 1 && P <= 9) || P == RTE_MNVR_KEEP_LEFT || P == RTE_MNVR_KEEP_RIGHT;
    if (!solved || p.dist >= 100 || !(p.nl_flags & (1u << 18)) || !turn_type) continue;
    if (mdb_rte_node_link(p) == kNone24 || mdb_rte_node_link(e[i]) == kNone24) continue;
    uint8_t d = 0;
    unsigned const s = turn_over(i, &d);
    if (s == 3) continue;
    if (s != 0) return s;
    uint8_t type = 0;
    if (!drive_left && d >= 48 && d <= 96) type = RTE_MNVR_RIGHT;
    if (drive_left && d >= 160 && d <= 208) type = RTE_MNVR_LEFT;
    if (!type) continue;
    p.mnvr = static_cast<uint8_t>((p.mnvr & ~kRteMnvrTypeMask) | kRteMnvrSkipName | type);
    e[i].mnvr &= 0xC0;
  }
  return 0;
}

void rte_mnvr_lane_stretches(RTE_mnvr_route_type* rte) {
  using namespace rte_maneuver_builder;
  MDB_rte_node_id_type* e = rte->entries;
  auto mark = [&](uint32_t u) { return (e[u].nl_flags & kRteNlLaneMask) >> kRteNlLaneShift; };
  auto set = [&](uint32_t u, uint32_t m) { e[u].nl_flags = (e[u].nl_flags & ~kRteNlLaneMask) | m << kRteNlLaneShift; };
  uint32_t u = 0;
  while (u < rte->cnt) {
    if (mark(u) != 1) {
      ++u;
      continue;
    }
    uint32_t end = u + 1;  // past the entries inside the stretch
    bool any = Type(e[u].mnvr) != 0;
    while (end < rte->cnt && mark(end) == 2) any = any || Type(e[end++].mnvr) != 0;
    if (any) {
      if (u > 0 && mark(u - 1) == 0) set(u - 1, 3);
      ++u;
      continue;
    }
    uint32_t const before = u > 0 ? mark(u - 1) : 0;
    set(u, before == 1 || before == 2 ? 3 : 0);
    if (u > 0 && before == 3) {
      uint32_t const b2 = u > 1 ? mark(u - 2) : 0;
      if (u < 2 || (b2 != 1 && b2 != 2)) set(u - 1, 0);
    }
    for (uint32_t k = u + 1; k < end; ++k) set(k, 0);
    uint32_t last = end - 1;
    if (end < rte->cnt && mark(end) == 3) {
      set(end, 0);
      last = end;
    }
    u = last + 1;
  }
}

unsigned rte_mnvr_current_map_turns(rte_mnvr_build_type const* b, RTE_mnvr_route_type* rte) {
  using namespace rte_maneuver_builder;
  if (b->cur_map_id == 0xFFFFFFFF) return 0;
  uint32_t prev_link = 0xFFFFFFFF;
  rte_mnvr_link_vals_type prev_vals;
  for (uint32_t i = 0; i < rte->cnt; ++i) {
    MDB_rte_node_id_type& e = rte->entries[i];
    uint8_t const t = Type(e.mnvr);
    if (e.map_id != b->cur_map_id || !(t == 2 || t == 3 || t == 5 || t == 6)) continue;
    uint32_t in_link = 0xFFFFFFFF;
    if (i == 0) in_link = b->start_link;
    else if (rte->entries[i - 1].map_id == e.map_id) in_link = mdb_rte_node_link(rte->entries[i - 1]);
    uint32_t const out_link = mdb_rte_node_link(e);
    if (in_link == 0xFFFFFFFF || in_link == kNone24 || out_link == kNone24) continue;
    rte_mnvr_link_vals_type in_vals, out_vals;
    if (in_link == prev_link) {
      in_vals = prev_vals;
    } else if (unsigned const s = b->src.link_vals(b->src.ctx, e.map_id, in_link, &in_vals)) {
      return s;
    }
    if (unsigned const s = b->src.link_vals(b->src.ctx, e.map_id, out_link, &out_vals)) return s;
    prev_link = out_link;
    prev_vals = out_vals;
    if (in_vals.spd_cls >= 5) e.mnvr = static_cast<uint8_t>(RTE_MNVR_CUR_MAP_TURN | (in_vals.spd_cls >= 6 ? kRteMnvrSideBit : 0));
    else if (out_vals.spd_cls >= 5) e.mnvr = RTE_MNVR_CUR_MAP_TURN;
  }
  return 0;
}

namespace rte_maneuver_builder {

// A run of merged nodes, checked for coming back to a node (Brent's cycle test).
struct MergedRun_t {
  uint32_t kept = 0xFFFFFFFFu;
  uint32_t steps = 0;
  uint32_t power = 1;
  void Clear() { *this = MergedRun_t{}; }
  // Whether the run, now at `node`, has come back to a node it passed.
  bool Repeats(uint32_t node) {
    if (node == kept) return true;
    if (++steps == power) {
      kept = node;
      power *= 2;
      steps = 0;
    }
    return false;
  }
};

unsigned BuildPasses(rte_mnvr_build_type const* b, RTE_mnvr_route_type* rte, TollZones_t* zones) {
  MDB_rte_cfg_type const* cfg = b->cfg;
  for (uint32_t i = 0; i < rte->cnt; ++i) {
    rte->entries[i].mnvr = 0;
    rte->entries[i].posn = scposn_type{};
  }
  // Natural guidance needs room for at least one landmark record beyond the entries.
  rte->mnvr_cnt = 0;
  rte->mnvrs = nullptr;
  bool const ng_on = cfg->guid_opt_l && rte->mem_end &&
                     reinterpret_cast<uint8_t const*>(rte->entries + rte->cnt) <= rte->mem_end &&
                     static_cast<std::size_t>(rte->mem_end - reinterpret_cast<uint8_t const*>(rte->entries + rte->cnt)) >= 116;
  rte_lm_cand_list_type list;
  has_lane_info_check_tag_type lane_rec;
  has_lane_info_check_tag_type* const lane_check = cfg->guid_opt_g ? &lane_rec : nullptr;
  if (rte->cnt == 0) {
    if (b->wa) rte_mnvr_totals(b->wa, rte, nullptr, nullptr);
    return 0;
  }
  uint32_t const first_node = mdb_rte_node_node(rte->entries[0]);
  if (first_node != b->start_node_a && first_node != b->start_node_b) return 1;
  uint8_t const start_fwd = first_node == b->start_node_b ? 1 : 0;
  SetLink(&rte->entries[rte->cnt - 1], b->dest_link);
  if (unsigned const s = rte_double_lone_map_entries(rte)) return s;

  NodeAdj_t here, next;
  jcv_wa_tag_type sel;
  rte_jcv_sel_init(&sel);
  mdb_jcv_path_adj_read_ws_tag_type walk;
  RouteView_t view{rte, b->start_link, start_fwd};
  // The junction-view file is closed on every way out.
  struct CloseJcv_t {
    jcv_wa_tag_type* sel;
    ~CloseJcv_t() { MDB_jcv_close_wa(&sel->jv_wa); }
  } const close_jcv{&sel};
  uint16_t ring_right = 0, ring_left = 0;
  // Values of the arriving link carried from the entry before.
  rte_mnvr_link_vals_type in_vals;
  uint32_t in_map = rte->entries[0].map_id;
  if (unsigned const s = b->src.link_vals(b->src.ctx, in_map, b->start_link, &in_vals)) return s;
  uint8_t in_attr = 0, in_sign = 0;
  uint32_t prev_node = first_node == b->start_node_b ? b->start_node_a : b->start_node_b;
  rte_topology_type prev_topo{};
  uint32_t prev_len = 0;
  // The link the route arrives by (over map-jump entries: the last link before them) and,
  // after a jump between tiles of one series, the straight-ahead heading at the jump.
  uint32_t in_link = b->start_link;
  uint8_t in_fwd = start_fwd;
  bool jump_inc_set = false;
  uint8_t jump_inc = 0;
  // The bearing a jump into another product keeps for its second half.
  uint8_t jump_kept = 0;
  // The current run of quiet nodes merged away along one link. The walk along a link is fixed
  // by its node, link and direction, so a run that comes back to a node is a damaged graph
  // whose link leads round in a circle: the walk would never end. Told by Brent's test (a
  // node kept at each power of two of the run's steps and compared with the nodes after it),
  // in constant room and one comparison a merged node, however long the run.
  MergedRun_t merged_run;
  for (uint32_t i = 0; i < rte->cnt; ++i) {
    MDB_rte_node_id_type* e = &rte->entries[i];
    bool const last = i + 1 == rte->cnt;
    bool const fixed = rte_entry_fixed(*e);
    MDB_rte_nod_wa_type* g = b->src.graph(b->src.ctx, e->map_id);
    if (g == nullptr) return 1;
    uint32_t const node = mdb_rte_node_node(*e);
    uint32_t const link = mdb_rte_node_link(*e);
    if (unsigned const s = Load(g, node, &here)) return s;
    if (link == kNone24 && !last && !fixed) {
      // A map-jump entry.
      MDB_rte_node_id_type const& n = rte->entries[i + 1];
      e->posn = here.info.posn;
      if (i > 0 && (rte->entries[i - 1].nl_flags & kRteNlJumpSide)) e->nl_flags |= kRteNlJumpSide;
      if (n.map_id != e->map_id) {
        MDB_rte_nod_wa_type const* gb = b->src.graph(b->src.ctx, n.map_id);
        if (gb == nullptr) return 1;
        rte_jump_maps_type maps;
        maps.series_a = g->series_id;
        maps.family_a = g->family_id;
        maps.series_b = gb->series_id;
        maps.family_b = gb->family_id;
        maps.has_cur = b->cur_map_id != 0xFFFFFFFF;
        maps.a_is_cur = e->map_id == b->cur_map_id;
        maps.b_is_cur = n.map_id == b->cur_map_id;
        uint8_t const kind = rte_map_jump_kind(&maps, node, b->jump_node, b->node_bits, e->nl_flags);
        int const ji = Find(here.adj, here.cnt, in_link, in_fwd, false);
        jump_inc_set = ji >= 0;
        if (ji >= 0) jump_inc = static_cast<uint8_t>(here.adj[ji].heading + 128);
        // A jump into another product is snapped onto a link of the map entered.
        if (kind != 0) {
          rte_jump_node_type const at{g, &here.info, &here.blk, here.adj, here.cnt};
          if (unsigned const s = rte_mnvr_snap_jump(b, rte, i, kind, &at, b->src.graph(b->src.ctx, n.map_id), in_link, in_fwd,
                                                    &jump_kept))
            return s;
        }
        e->mnvr = static_cast<uint8_t>(RTE_MNVR_JUMP_FIRST | kind << 5);
      } else {
        if (i == 0 || i + 2 >= rte->cnt || node != mdb_rte_node_node(n)) return 1;
        MDB_rte_node_id_type const& p = rte->entries[i - 1];
        e->link_id = p.link_id;
        e->link_id_hi = p.link_id_hi;
        e->mnvr = static_cast<uint8_t>(RTE_MNVR_JUMP_SECOND | (p.mnvr & 0xE0));
        // The second half of a jump into another product takes up its transition record.
        if (Type(p.mnvr) == RTE_MNVR_JUMP_FIRST && (p.mnvr >> 5) != 0) {
          if (rte->trans == nullptr || rte->trans_cnt >= rte->trans_cap) return 2;
          ++rte->trans_cnt;
        }
      }
      merged_run.Clear();
      continue;
    }
    // The second half of a jump into another product: its turn goes into the jump's
    // transition record and the entry itself is completed after the main pass.
    if (i > 0 && !fixed && Type(rte->entries[i - 1].mnvr) == RTE_MNVR_JUMP_FIRST && (rte->entries[i - 1].mnvr >> 5) != 0) {
      uint8_t const kind = static_cast<uint8_t>(rte->entries[i - 1].mnvr >> 5);
      int const jo = Find(here.adj, here.cnt, link, EntryFwd(*e), true);
      uint8_t const leaving = jo >= 0 ? here.adj[jo].heading : jump_kept;
      uint8_t const angle = rte_mnvr_jump_angle(kind, jump_kept, jump_inc, leaving);
      if (rte->trans == nullptr || rte->trans_cnt >= rte->trans_cap) return 2;
      MDB_rte_jump_type& t = rte->trans[rte->trans_cnt++];
      t.jump_flags = (t.jump_flags & ~kRteNlTurnAngle) | (angle >> 2);
      e->posn = here.info.posn;
      e->mnvr = static_cast<uint8_t>(RTE_MNVR_JUMP_SECOND | kind << 5);
      jump_inc_set = false;
      if (unsigned const s = b->src.link_vals(b->src.ctx, e->map_id, link, &in_vals)) return s;
      in_link = link;
      in_fwd = EntryFwd(*e);
      in_attr = 0;
      in_sign = 0;
      prev_node = node;
      prev_len = e->dist;
      merged_run.Clear();
      continue;
    }
    if (!last) {
      if (unsigned const s = ExpandAdjacency(rte, i, here)) return s;
      e = &rte->entries[i];
    }
    e->posn = here.info.posn;
    // The node's elevation, for the merge rules, and its landmark mark.
    if ((cfg->guid_elev || ng_on) && (here.info.node_flags & 0x80)) {
      MDB_rte_node_ext_info_type ext;
      ext.xwant_elev = cfg->guid_elev;
      ext.xelev_kind = cfg->elev_kind;
      unsigned const s = MDB_rte_get_node_ext_info_frmt2(g, node, &here.blk, &here.info, &ext, &here.end);
      if (s != 0 && s != 3) return s;
      if (cfg->guid_elev) e->lnk_attr = s == 0 ? ext.xelev : int16_t{-32768};
      if (ng_on) e->node_xmark = s == 0 && (ext.xflags & 0x80) && (ext.xbyte2 & 0x0E) ? 1 : 0;
    }
    rte_mnvr_link_vals_type out_vals;
    if (unsigned const s = b->src.link_vals(b->src.ctx, e->map_id, link, &out_vals)) return s;
    uint8_t const out_fwd = EntryFwd(*e);
    int const ji = Find(here.adj, here.cnt, in_link, in_fwd, false);
    int const jo = Find(here.adj, here.cnt, link, out_fwd, true);
    uint8_t angle = 0;
    if (ji >= 0 && jo >= 0) angle = static_cast<uint8_t>(here.adj[jo].heading - (here.adj[ji].heading + 128));
    else if (ji < 0 && jo >= 0 && jump_inc_set) angle = static_cast<uint8_t>(here.adj[jo].heading - jump_inc);
    jump_inc_set = false;
    e->nl_flags = (e->nl_flags & ~kRteNlTurnAngle) | (angle >> 2);
    // On the search's first call (a jump node given) the costs of passing the node are
    // refreshed: the fuel-model cost goes into the route's node cost, the time of a turn from
    // one link onto another into the entry's time.
    if (b->jump_node != 0xFFFFFFFF && b->wa != nullptr && ji >= 0 && jo >= 0) {
      rte->node_cost = AddSat(rte->node_cost, PassingCost(b->wa, g, here, here.adj[ji], here.adj[jo], 2));
      if (in_link != link && cfg->turn_cost_factor != 0 && angle != 0)
        e->time = AddSat(e->time, PassingCost(b->wa, g, here, here.adj[ji], here.adj[jo], 1));
    }
    // With node elevations, the climb from the previous node costs 2.7 s a metre.
    if (b->jump_node != 0xFFFFFFFF && cfg->guid_elev && i > 0) {
      int16_t const up = e->lnk_attr, from = rte->entries[i - 1].lnk_attr;
      if (up != -32768 && from != -32768 && up > from)
        e->time = AddSat(e->time, (uint64_t(up - from) * 2700 + 500) / 1000);
    }
    uint32_t const next_node = last ? 0xFFFFFFFF : mdb_rte_node_node(rte->entries[i + 1]);
    uint8_t out_sign = 0, out_attr = 0, far_attr = 0;
    if (!last && b->src.guidance) {
      if (unsigned const s = b->src.guidance(b->src.ctx, e->map_id, link, node, next_node, &out_sign, &out_attr, &far_attr))
        return s;
    }
    // Roundabout exits met on the stretch along the ring. A route that starts on the ring
    // passes its first node too: its exits count, the start link arriving there.
    if (out_vals.usage == RTE_USAGE_RING && !fixed && !last) {
      if (i == 0 && b->start_ring_arrival && in_vals.usage == RTE_USAGE_RING) {
        // The ring arrives by the entry's own link when the node lies inside it, else by the
        // start link.
        int arr = Find(here.adj, here.cnt, link, out_fwd, false);
        if (arr < 0) arr = ji;
        if (arr < 0 || jo < 0) return 1;
        if (unsigned const s = RingExitSides(b, g, here, e->map_id, link, arr, jo, here.adj[jo].heading, false,
                                             0xFFFFFFFF, &ring_right, &ring_left))
          return s;
      }
      if (unsigned const s = CountRingExits(b, rte, i, g, &next, &ring_right, &ring_left)) return s;
    }
    // The junction.
    _guidance_link_info_type const gin = GlInfo(in_link, in_fwd, in_vals, in_attr);
    _guidance_link_info_type const gout = GlInfo(link, out_fwd, out_vals, out_attr);
    LinkSrcCtx_t lctx{b, e->map_id};
    rte_topo_src_type const tsrc{&lctx, TopoLinkInfo};
    rte_topo_node_type setting;
    setting.vehicle_kind = cfg->vehicle_kind;
    setting.access_mask = g->nod.access_mask;
    // Two records of one heading are told apart by the bearings to their far nodes.
    MDB_adj_node_info_type sep[kMaxAdj];
    std::copy(here.adj, here.adj + here.cnt, sep);
    if (unsigned const s = rte_separate_equal_headings(g, &here.info.posn, sep, here.cnt)) return s;
    // A T junction on a dual carriageway, from the guidance bits of the records at the node.
    if (b->src.guidance && ji >= 0 && jo >= 0 && here.adj[ji].adj_link != 0xFFFFFFFF) {
      uint8_t bit0[kMaxAdj] = {};
      for (int j = 0; j < here.cnt; ++j) {
        MDB_adj_node_info_type const& a = here.adj[j];
        if (a.adj_link == 0xFFFFFFFF || a.adj_node == 0xFFFFFFFF) continue;
        uint8_t sign = 0, at_node = 0, at_far = 0;
        if (b->src.guidance(b->src.ctx, e->map_id, a.adj_link, node, a.adj_node, &sign, &at_node, &at_far) == 0)
          bit0[j] = at_node & 1;
      }
      uint8_t in_out = 1, out_flag = 0, out_ndx = 0;
      setting.dual_t = is_qualified_for_doubly_digitized_t_junc(sep, here.cnt, bit0, static_cast<uint8_t>(ji),
                                                                cfg->vehicle_kind, &in_out, &out_flag, &out_ndx);
    }
    rte_topology_type topo;
    uint8_t u1 = 0, u2 = 0;
    if (ng_on && list.lm_pending == 0) list = rte_lm_cand_list_type{};
    if (lane_check) lane_check->lc_flag = 0;
    if (unsigned const s = rte_count_topology(sep, here.cnt, node, angle, &gin, &gout, &setting, &tsrc, &topo, &u1, &u2))
      return s;
    uint8_t node_kind = e->node_xmark ? 1 : 0;
    if ((here.info.node_flags & 0x10) && in_vals.usage != 0) {
      if (unsigned const s = WalkRestrictions(b, rte, i, prev_node, g, here, in_link, link, &topo, ng_on ? &list : nullptr,
                                              lane_check, &node_kind, ng_on))
        return s;
    }
    // The lane-guidance code of the entry.
    {
      uint32_t mark = 0;
      uint32_t const prev_mark = i > 0 ? (rte->entries[i - 1].nl_flags & kRteNlLaneMask) >> kRteNlLaneShift : 0;
      if (lane_check && lane_check->lc_flag) mark = 1;
      else if (lane_check && lane_check->lc_count) mark = 2;
      else if (prev_mark == 1 || prev_mark == 2) mark = 3;
      e->nl_flags = (e->nl_flags & ~kRteNlLaneMask) | mark << kRteNlLaneShift;
    }
    // Landmarks of the junction and those stored at the node get a record of their own.
    MDB_rte_natural_guidance_route_info_type* ng_rec = nullptr;
    if (ng_on) {
      if (list.lm_cand_cnt && list.lm_pending == 0) list.lm_entry = static_cast<uint16_t>(i);
      rte_jlm_input_type jl;
      jl.node = node;
      jl.entry = static_cast<uint16_t>(i);
      jl.node_kind = node_kind;
      jl.in_link = in_link;
      jl.out_link = link;
      jl.in_w_b12 = in_vals.w_b12;
      jl.out_w_b12 = out_vals.w_b12;
      if (ji >= 0) {
        jl.in_class = (here.adj[ji].adj_class >> 2) & 0x1F;
        jl.in_flags = here.adj[ji].adj_flags;
      }
      if (jo >= 0) {
        jl.out_class = (here.adj[jo].adj_class >> 2) & 0x1F;
        jl.out_flags = here.adj[jo].adj_flags;
      }
      jl.in_attr = in_attr;
      jl.out_attr = out_attr;
      jl.in_ring = in_vals.usage == RTE_USAGE_RING;
      jl.out_ring = out_vals.usage == RTE_USAGE_RING;
      jl.choice_cnt = topo.choice_cnt;
      jl.dual_t = setting.dual_t;
      jl.no_mnvr_restr = topo.no_mnvr_restr;
      jl.ahead_far_cnt = topo.ahead_far_cnt;
      if (jl.choice_cnt == 2 && jl.ahead_far_cnt == 2) {
        for (int j = 0; j < here.cnt && !jl.ramp_others; ++j) {
          if (j == ji || j == jo || here.adj[j].adj_link == 0xFFFFFFFF) continue;
          rte_mnvr_link_vals_type v;
          if (unsigned const s = b->src.link_vals(b->src.ctx, e->map_id, here.adj[j].adj_link, &v)) return s;
          jl.ramp_others = v.usage == RTE_USAGE_RAMP;
        }
      }
      MDB_rte_natural_guidance_route_info_type rec;
      rte_add_junction_landmarks(&rec, &jl);
      if (rec.ng_cnt || list.lm_cand_cnt) {
        ng_rec = PushRecord(rte, rec);
        if (ng_rec == nullptr) list = rte_lm_cand_list_type{};
      }
    }
    uint8_t const drive_left = (g->nod.nod_flags & 0x100) ? 1 : 0;
    // A guidance restriction gives the manoeuvre of the stretch it covers, up to entry k: the
    // links passing unlisted nodes inside it gain their entries first, then entry i carries
    // the restriction's code and every entry up to k is fixed.
    bool given = false;
    if (topo.gdn_restr && topo.gdn_end < rte->cnt) {
      uint32_t const k = topo.gdn_end;
      NodeAdj_t inner;
      for (uint32_t j = i + 1; j < k && j + 1 < rte->cnt; ++j) {
        MDB_rte_nod_wa_type* gj = b->src.graph(b->src.ctx, rte->entries[j].map_id);
        if (gj == nullptr) return 1;
        inner.node = 0xFFFFFFFF;
        if (unsigned const s = Load(gj, mdb_rte_node_node(rte->entries[j]), &inner)) return s;
        if (unsigned const s = ExpandAdjacency(rte, j, inner)) return s;
      }
      e = &rte->entries[i];
      if (i <= k) {
        for (uint32_t j = i; j <= k; ++j) {
          uint8_t m = static_cast<uint8_t>(rte->entries[j].mnvr & 0xA0);
          if (j == i) m |= topo.gdn_code & kRteMnvrTypeMask;
          m |= j == k ? 0x40 : 0x60;
          rte->entries[j].mnvr = m;
        }
        given = true;
      }
    }
    bool combined = false;
    if (!fixed && !given) {
      rte_mnvr_links_type l;
      l.usage_in = in_vals.usage;
      l.usage_out = out_vals.usage;
      l.name_in = in_vals.name;
      l.name_out = out_vals.name;
      l.attr_in = in_attr;
      l.attr_out = out_attr;
      l.both_w_b3 = in_vals.w_b3 && out_vals.w_b3;
      // Speed and road classes from the two links' records at the node.
      if (ji >= 0) {
        l.spd_in = (here.adj[ji].adj_flags >> 14) & 7;
        l.cls_in = (here.adj[ji].adj_flags >> 28) & 7;
      }
      if (jo >= 0) {
        l.spd_out = (here.adj[jo].adj_flags >> 14) & 7;
        l.cls_out = (here.adj[jo].adj_flags >> 28) & 7;
      }
      if (b->src.guidance && topo.alt_link != 0xFFFFFFFF && topo.alt_node != 0xFFFFFFFF) {
        uint8_t sign = 0, at_node = 0, at_far = 0;
        if (b->src.guidance(b->src.ctx, e->map_id, topo.alt_link, node, topo.alt_node, &sign, &at_node, &at_far) == 0)
          l.comp_attr = at_node & 16;
      }
      uint8_t const prev_type = i > 0 ? Type(rte->entries[i - 1].mnvr) : 0;
      uint8_t const cur_map = e->map_id == b->cur_map_id ? 1 : 0;
      uint8_t type = rte_get_maneuver_type(cfg, nullptr, angle, &l, &topo, cur_map, prev_type, prev_len, drive_left);
      rte_mnvr_rule_ctx_type ctx;
      ctx.prev_type = prev_type;
      ctx.prev_len_m = static_cast<uint32_t>((((uint64_t{prev_len} * 40076594u) >> 31) + 1) >> 1);
      ctx.prev_angle = i > 0 ? static_cast<uint8_t>((rte->entries[i - 1].nl_flags & kRteNlTurnAngle) << 2) : 0;
      ctx.w_b12_in = in_vals.w_b12;
      ctx.w_b12_out = out_vals.w_b12;
      ctx.w_b7_in = in_vals.w_b7;
      ctx.w_b7_out = out_vals.w_b7;
      uint8_t m = rte_apply_node_rules(cfg, type, angle, &l, &topo, &ctx);
      // The decided type restarted from the rules above; now against the previous entry.
      MDB_rte_node_id_type* p = i > 0 ? &rte->entries[i - 1] : nullptr;
      if (p && !rte_entry_is_jump(*p) && in_attr != 0 && prev_type != 0 && prev_type != RTE_MNVR_RING_ENTER &&
          prev_type != RTE_MNVR_ATTR_CHANGE && (in_vals.usage == RTE_USAGE_RAMP || !Named(in_vals.name))) {
        rte_mnvr_combine_type c;
        c.drive_left = drive_left;
        c.in_ramp = in_vals.usage == RTE_USAGE_RAMP;
        c.in_named = Named(in_vals.name);
        c.in_attr = in_attr;
        c.in_sign = in_sign;
        c.out_ramp = out_vals.usage == RTE_USAGE_RAMP;
        c.prev_ramp_only = prev_topo.ramp_only;
        c.prev_keep_restr = prev_topo.keep_restr;
        combined = rte_combine_with_previous(&p->mnvr, &m, angle, ctx.prev_angle, &c);
      } else if (p && !rte_entry_is_jump(*p) && in_attr == 0 && prev_type != 0 && prev_type != RTE_MNVR_RING_ENTER &&
                 prev_type != RTE_MNVR_ATTR_CHANGE && (in_vals.usage == RTE_USAGE_RAMP || !Named(in_vals.name))) {
        combined = true;  // every condition but the attribute: marked all the same
      }
      rte_apply_ring_exit(&m, &ring_right, &ring_left);
      e->mnvr = m;
    }
    // The first node where the route enters an environmental zone: the zone of the leaving
    // link towards the next node (1 inside).
    if (!rte->env_zone_hit && !last && link != kNone24) {
      uint32_t far = next_node;
      uint8_t zone = 0;
      unsigned const zs = rte_find_env_zone_restr(b->wa, g, cfg, node, &far, link, nullptr, &zone);
      if (zs != 0 && zs != 1) return zs;
      if (zs == 0 && zone == 1) {
        rte->env_zone_hit = 1;
        rte->env_zone_entry = i;
      }
    }
    if (rte->env_zone_hit && b->wa != nullptr && b->wa->stats != nullptr) b->wa->stats->env_zone = 1;
    // Toll zones entered here.
    if ((here.info.node_flags & 0x10) && !last && link != kNone24) {
      if (unsigned const s = CollectTollZones(b, i, g, here, in_link, link, jo >= 0 ? &here.adj[jo] : nullptr, zones))
        return s;
    }
    // The first toll booth: a leaving link marked as a toll link.
    if (!rte->toll_hit && jo >= 0 && (here.adj[jo].adj_flags & (1u << 27))) {
      rte->toll_hit = 1;
      rte->toll_entry = i;
    }
    // The candidates go onto the manoeuvre, or their record is given back.
    if (ng_rec && list.lm_cand_cnt) {
      if (rte_attach_landmarks(&list, ng_rec, static_cast<uint16_t>(i), Type(e->mnvr))) PopRecord(rte);
    }
    uint32_t flags = e->nl_flags & ~((1u << 9) | (1u << 17) | (1u << 18) | (1u << 21) | kRteNlJcv | (1u << 20));
    if (b->jcv_cb) {
      bool jcv = false, alt = false;
      if (uint32_t const s = MatchJunctionView(b, &sel, &walk, &view, i, &jcv, &alt)) return s;
      if (jcv) flags |= kRteNlJcv;
      if (alt) flags |= 1u << 20;
    }
    if (out_vals.w_b7) flags |= 1u << 9;
    if (out_vals.w_b24) flags |= 1u << 17;
    if (far_attr & 0x10) flags |= 1u << 18;
    if (far_attr & 0x01) flags |= 1u << 21;
    e->nl_flags = flags;
    // A quiet node on the same link merges into the entry before.
    uint32_t const stretch = e->dist;
    bool merged = false;
    if (!cfg->guid_opt_f && i > 0 && !last && in_link == link) {
      MDB_rte_node_id_type const& p = rte->entries[i - 1];
      if (e->road_class == p.road_class && !rte_entry_is_jump(p) && Type(e->mnvr) == 0 &&
          !(e->nl_flags & kRteNlLaneMask) && !(e->nl_flags & kRteNlJcv) &&
          compare_elevations(e->lnk_attr, p.lnk_attr, cfg) == 0) {
        if (merged_run.Repeats(node)) return 1;
        rte_merge_into_previous(rte, i);
        if (list.lm_pending) --list.lm_pending;
        merged = true;
      }
    }
    if (!merged) merged_run.Clear();
    if (!merged && i > 0) {
      uint8_t const t = Type(e->mnvr);
      MDB_rte_node_id_type& p = rte->entries[i - 1];
      if ((t == 0 || t == RTE_MNVR_STRAIGHT) && Type(p.mnvr) != 0 && Named(out_vals.name) &&
          ((in_attr & 0x10) || !Named(in_vals.name)))
        p.mnvr |= kRteMnvrSkipName;
    }
    // A keep placed early, at the last junction with a real choice before this one.
    if (!merged && i > 0 && !combined) {
      uint8_t const t = Type(e->mnvr);
      if ((t == RTE_MNVR_KEEP_LEFT || t == RTE_MNVR_KEEP_RIGHT) && topo.in_found && topo.in_adj.dist_m < 428000 &&
          in_vals.spd_cls > 2 && in_vals.usage < 4 && in_vals.usage != 2) {
        if (unsigned const s = EarlyKeep(b, rte, &i, g, topo)) return s;
        e = &rte->entries[i];
      }
    }
    // The lane check: the entry before a covered arriving link closes a stretch there.
    if (lane_check && !merged) {
      if (lane_check->lc_flag && i > 0) {
        // The node the arriving link passes last before this one, merged away or never
        // listed, gets an entry of its own: the stretch begins there.
        if (in_link != 0xFFFFFFFF && in_link != kNone24 && mdb_rte_node_link(rte->entries[i - 1]) == in_link) {
          uint32_t const before = rte->cnt;
          if (unsigned const s = ExpandArriving(cfg, g, rte, i, here)) return s;
          if (rte->cnt > before) {
            for (uint32_t r = 0; r < rte->mnvr_cnt; ++r)
              if (rte->mnvrs[r].ng_entry == i) rte->mnvrs[r].ng_entry = static_cast<uint16_t>(i + 1);
            ++i;
            e = &rte->entries[i];
          }
        }
        MDB_rte_node_id_type& p = rte->entries[i - 1];
        if (!(p.nl_flags & kRteNlLaneMask)) p.nl_flags |= 3u << kRteNlLaneShift;
      } else if (!lane_check->lc_flag && lane_check->lc_count) {
        --lane_check->lc_count;
      }
    }
    in_vals = out_vals;
    in_link = link;
    in_fwd = out_fwd;
    in_attr = far_attr;
    in_sign = out_sign;
    prev_topo = topo;
    prev_node = node;
    prev_len = stretch;
    if (merged) --i;
  }
  if (cfg->guid_opt_g && cfg->guid_opt_h) rte_mnvr_lane_stretches(rte);
  rte_merge_same_road(rte, cfg);
  if (b->wa) {
    rte_mnvr_totals(b->wa, rte, nullptr, nullptr);
    if (unsigned const s = rte_mnvr_turn_corrections(b, rte)) return s;
    rte_mnvr_corrections(cfg, rte);
  }
  if (unsigned const s = rte_mnvr_complete_jumps(rte)) return s;
  return rte_mnvr_current_map_turns(b, rte);
}

}  // namespace rte_maneuver_builder

unsigned rte_build_maneuvers(rte_mnvr_build_type const* b, RTE_mnvr_route_type* rte) {
  using namespace rte_maneuver_builder;
  TollZones_t zones;
  unsigned const s = BuildPasses(b, rte, &zones);
  // The toll-zone lists are stored also after a failed pass.
  StoreTollZones(rte, zones);
  return s;
}
