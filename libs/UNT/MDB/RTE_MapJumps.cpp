#include "RTE_MapJumps.h"

#include <cstring>

#include "MDB_Frame.h"
#include "MDB_Lines.h"
#include "MDB_NearestLines.h"
#include "MDB_NodeAdjacency.h"
#include "MDB_RouteConfig.h"
#include "RTE_EdgeNodes.h"
#include "RTE_ManeuverBuilder.h"
#include "RTE_ManeuverTypes.h"
#include "RTE_util.h"

namespace rte_map_jumps {

constexpr uint32_t kNone = 0xFFFFFFFF;
// Radius of the snapping into a series map or the open map.
constexpr uint32_t kSeriesRadius = 100;

uint8_t Fwd(MDB_adj_node_info_type const& a) { return (a.adj_flags & kMdbAdjForward) ? 1 : 0; }

void SetLink(MDB_rte_node_id_type* e, uint32_t link) { mdb_rte_set_node_link(e, link & 0xFFFFFF); }

uint8_t Type(MDB_rte_node_id_type const& e) { return e.mnvr & kRteMnvrTypeMask; }
uint8_t Kind(MDB_rte_node_id_type const& e) { return static_cast<uint8_t>(e.mnvr >> 5); }
void SetType(MDB_rte_node_id_type* e, uint8_t type) {
  e->mnvr = static_cast<uint8_t>((e->mnvr & ~kRteMnvrTypeMask) | (type & kRteMnvrTypeMask));
}

// Opens a gap at index at, moving the landmark records' entry indexes along: false without room.
bool OpenGap(RTE_mnvr_route_type* rte, uint32_t at) {
  if (rte->cnt + 1 > rte_mnvr_room(rte)) return false;
  std::memmove(rte->entries + at + 1, rte->entries + at, (rte->cnt - at) * sizeof(MDB_rte_node_id_type));
  ++rte->cnt;
  for (uint32_t k = 0; k < rte->mnvr_cnt; ++k)
    if (rte->mnvrs[k].ng_entry >= at) ++rte->mnvrs[k].ng_entry;
  return true;
}

// Clears an entry to "no node, no link" with no length, time, fuel or flags.
void Clear(MDB_rte_node_id_type* e, bool node_too) {
  SetLink(e, 0xFFFFFF);
  if (node_too) mdb_rte_set_node_node(e, 0xFFFFFF);
  e->dist = e->time = e->fuel = 0;
  e->nl_flags = 0;
}

}  // namespace rte_map_jumps

unsigned rte_mnvr_snap_jump(rte_mnvr_build_type const* b, RTE_mnvr_route_type* rte, uint32_t i, uint8_t kind,
                            rte_jump_node_type const* here, MDB_rte_nod_wa_type* next_graph, uint32_t in_link,
                            uint8_t in_fwd, uint8_t* kept) {
  namespace self = rte_map_jumps;
  if (rte->trans == nullptr || rte->trans_cnt >= rte->trans_cap) return 2;
  MDB_rte_node_id_type* e = &rte->entries[i];
  MDB_rte_node_id_type const& n = rte->entries[i + 1];
  MDB_rte_jump_type* trans = &rte->trans[rte->trans_cnt];
  *trans = MDB_rte_jump_type{};
  MDB_rte_cfg_type const* cfg = b->cfg;
  MDB_uline_type line;
  MDB_rte_goal_type goal;
  mdb_initialize_goal_type(&goal, 0);
  uint8_t angle = 0;
  if (kind == 1 || kind == 3) {
    // This node into the next map: the current map within guid_dist, or the next map opened
    // as a series map within 100, searched forward along the arriving link's heading.
    MDB_work_area_tag_type* map = kind == 1                                           ? b->cur_map_wa
                                  : b->series_wa != nullptr || b->src.series_area == nullptr ? b->series_wa
                                                                                            : b->src.series_area(b->src.ctx);
    if (map == nullptr || next_graph == nullptr) return 1;
    if (kind == 3) {
      if (unsigned const s = RTE_open_series_map(next_graph, map)) return s;
    }
    uint8_t level = 0;
    if (unsigned const s = RTE_get_node_max_rte_lvl(here->graph, nullptr, here->blk, here->info, &level)) return s;
    uint8_t out_angle = 0, heading_set = 0;
    for (uint8_t j = 0; j < here->cnt; ++j) {
      if (here->adj[j].adj_link != in_link || self::Fwd(here->adj[j]) == in_fwd) continue;
      out_angle = static_cast<uint8_t>(here->adj[j].heading - 128);
      heading_set = 1;
      break;
    }
    uint32_t const radius = kind == 1 ? cfg->guid_dist : self::kSeriesRadius;
    if (unsigned const s = rte_find_nrst_node(cfg, &line, map, &here->info->posn, &goal, 1, out_angle, heading_set,
                                              radius, level == 0 ? 1 : 0, 0))
      return s;
    if (rte_take_jump_goal(&goal, mdb_rte_node_node(n), e, trans, &angle)) return 1;
    *kept = angle;
    return 0;
  }
  // The next node back into this entry's map: the current map within guid_dist, or the open
  // map within 100, searched backward without a heading.
  MDB_work_area_tag_type* map = kind == 2 ? b->cur_map_wa : (b->src.map ? b->src.map(b->src.ctx, e->map_id) : nullptr);
  if (map == nullptr || next_graph == nullptr) return 1;
  MDB_rte_node_info_type info;
  info.node_id = mdb_rte_node_node(n);
  MDB_rte_node_block_type blk;
  if (unsigned const s = MDB_get_node_info(next_graph, &blk, &info)) return s;
  uint8_t level = 0;
  if (unsigned const s = RTE_get_node_max_rte_lvl(next_graph, nullptr, &blk, &info, &level)) return s;
  uint32_t const radius = kind == 2 ? cfg->guid_dist : self::kSeriesRadius;
  if (unsigned const s = rte_find_nrst_node(cfg, &line, map, &info.posn, &goal, 0, 0, 0, radius, level == 0 ? 1 : 0, 0))
    return s;
  if (rte_take_jump_goal(&goal, mdb_rte_node_node(*e), e, trans, &angle)) return 1;
  *kept = static_cast<uint8_t>(angle + 128);
  return 0;
}

unsigned get_outgoing_bearing(rte_mnvr_build_type const* b, RTE_mnvr_route_type const* rte, uint32_t i, uint8_t dir,
                              uint8_t* bearing) {
  namespace self = rte_map_jumps;
  MDB_rte_node_id_type const* e = rte->entries;
  bool const last = i + 1 == rte->cnt;
  uint32_t const node_i = mdb_rte_node_node(e[i]);
  auto goal_angle = [&](uint32_t a, uint32_t bn, uint8_t ha, uint8_t hb, uint8_t add) -> unsigned {
    if (node_i == (a & 0xFFFFFF)) {
      *bearing = static_cast<uint8_t>(ha + add);
    } else if (node_i == (bn & 0xFFFFFF)) {
      *bearing = static_cast<uint8_t>(hb + add);
    } else {
      *bearing = 128;
      return 1;
    }
    return 0;
  };
  if (dir == 0 && i == 0) return goal_angle(b->start_node_a, b->start_node_b, b->start_angle_a, b->start_angle_b, 0);
  if (dir == 1 && last) return goal_angle(b->dest_node_a, b->dest_node_b, b->dest_angle_a, b->dest_angle_b, 128);
  // The link, its direction, the node it is read at and the map it is read in.
  uint32_t link = 0, node = node_i, map = e[i].map_id;
  uint8_t fwd = 0;
  if (dir == 0) {
    map = e[i - 1].map_id;
    if (e[i - 1].map_id != e[i].map_id) {
      if (i < 2) {
        *bearing = 128;
        return 3;
      }
      link = mdb_rte_node_link(e[i - 2]);
      fwd = (e[i - 2].nl_flags & kRteNlFwd) ? 1 : 0;
      node = mdb_rte_node_node(e[i - 1]);
    } else {
      link = mdb_rte_node_link(e[i - 1]);
      fwd = (e[i - 1].nl_flags & kRteNlFwd) ? 1 : 0;
    }
  } else {
    link = mdb_rte_node_link(e[i]);
    fwd = (e[i].nl_flags & kRteNlFwd) ? 1 : 0;
  }
  *bearing = 128;
  MDB_rte_nod_wa_type* g = b->src.graph(b->src.ctx, map);
  if (g == nullptr) return 1;
  MDB_adj_node_info_type adj[30];
  uint8_t cnt = 0;
  unsigned const s = MDB_get_node_adj_list(g, node, adj, 30, &cnt, nullptr, nullptr, 0);
  if (s != 0 && s != 2) return s;
  for (uint8_t j = 0; j < cnt; ++j) {
    if ((adj[j].adj_link & 0xFFFFFF) != (link & 0xFFFFFF)) continue;
    // Arriving: the record pointing back along the link; leaving: the one along it.
    if (dir == 0 && self::Fwd(adj[j]) != fwd) {
      *bearing = static_cast<uint8_t>(adj[j].heading - 128);
      return 0;
    }
    if (dir == 1 && self::Fwd(adj[j]) == fwd) {
      *bearing = adj[j].heading;
      return 0;
    }
  }
  return 3;
}

uint8_t rte_mnvr_jump_angle(uint8_t kind, uint8_t kept, uint8_t arriving, uint8_t leaving) {
  auto const angle = static_cast<uint8_t>(kind == 1 || kind == 3 ? leaving - kept : kept - arriving);
  return angle < 32 || angle > 224 ? 0 : angle;
}

unsigned rte_mnvr_complete_jumps(RTE_mnvr_route_type* rte) {
  namespace self = rte_map_jumps;
  uint32_t k = 0;
  for (uint32_t i = 1; i < rte->cnt; ++i) {
    MDB_rte_node_id_type const& e = rte->entries[i];
    if (self::Type(e) != RTE_MNVR_JUMP_SECOND) continue;
    uint8_t const kind = self::Kind(e);
    if (kind == 0 || kind > 4) continue;
    if (rte->trans == nullptr || k >= rte->trans_cnt) return 1;
    uint32_t const flags = rte->trans[k].jump_flags;
    uint8_t const turn = rte_get_turn_maneuver(static_cast<uint8_t>((flags & kRteNlTurnAngle) << 2));
    bool const after = kind == 1 || kind == 3;
    if (!self::OpenGap(rte, after ? i + 1 : i)) return 2;
    MDB_rte_node_id_type* p = &rte->entries[i - 1];
    // The copy: of this entry after it, or of the entry before it in front of it.
    if (after) rte->entries[i + 1] = rte->entries[i];
    else rte->entries[i] = *p;
    if (after) {
      // The turn after the jump is an entry of its own after the stretch across it.
      MDB_rte_node_id_type* c = &rte->entries[i];
      MDB_rte_node_id_type* copy = &rte->entries[i + 1];
      copy->nl_flags &= ~kRteNlPreMark;
      self::SetType(copy, turn);
      c->link_id = p->link_id;
      c->link_id_hi = p->link_id_hi;
      mdb_rte_set_node_node(c, 0xFFFFFF);
      c->nl_flags = flags;
      c->dist = p->dist, c->time = p->time, c->fuel = p->fuel;
      self::Clear(p, false);
    } else {
      // The turn at the jump's node is the entry before it; the stretch across the jump a copy.
      MDB_rte_node_id_type* copy = &rte->entries[i];
      MDB_rte_node_id_type* old = &rte->entries[i + 1];
      copy->nl_flags = flags;
      self::SetType(p, turn);
      self::Clear(old, true);
      ++i;
    }
    ++k;
  }
  return 0;
}
