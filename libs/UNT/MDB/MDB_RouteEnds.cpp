#include "MDB_RouteEnds.h"

#include "MDB_Lines.h"
#include "MDB_NodeAccess.h"
#include "MDB_RestrictionCosts.h"
#include "MDB_RouteConfig.h"
#include "MDB_SpeedRestrictions.h"
#include "MDB_TimeModifiers.h"
#include "RTE_util.h"

namespace mdb_route_ends {

struct Speed_t {
  uint8_t cat = 7, lim = 7;
};

// The speed pair (and unit) of one side of the end's flag word.
void Write(uint32_t* flags, uint32_t shift, uint8_t cat, uint8_t lim, uint8_t mph) {
  *flags = (*flags & ~(0x7Fu << shift)) | (uint32_t{cat} & 7) << shift | (uint32_t{lim} & 7) << (shift + 3) |
           (uint32_t{mph} & 1) << (shift + 6);
}

// Whether a timed record holds when the end is passed: at the configured date and time
// for the start (or without a time or start position), at the estimated arrival for the
// goal. 0 or a read error.
unsigned Holds(MDB_rte_nod_wa_type const* nod_wa, MDB_rte_cfg_type const* cfg, MDB_rte_goal_type const* goal,
               MDB_rte_start_info_type const* info, uint32_t dtm_pos, bool* holds) {
  *holds = false;
  bool const estimate = !info->is_start && cfg->time && info->owner_start;
  uint32_t minutes = 0;
  if (estimate && cfg->time_to_distance != 0) {
    uint64_t const sc = MDB_flat_dist(&goal->posn, info->owner_start);
    uint64_t const m = (sc * 40076594u + (1ull << 31)) >> 32;
    uint64_t const per = 10240u / cfg->time_to_distance / 10u;
    minutes = static_cast<uint32_t>(((per * m >> 10) + 31) / 60);
  }
  MDB_dtm_type chunk[kMdbDtmChunk];
  uint32_t pos = dtm_pos;
  uint8_t mode = estimate ? 15 : 3;
  uint8_t packed = 0;
  for (;;) {
    uint32_t count = 0;
    unsigned const s = MDB_get_date_time_mods(&nod_wa->nod, &pos, chunk, kMdbDtmChunk, &count);
    if (s != MDB_OK && s != MDB_NO_ROOM) return s;
    if (estimate) {
      packed = windowed_is_time_restricted(cfg->date, cfg->time, cfg->sunrise, cfg->sunset, chunk, count, minutes, mode);
      mode = packed;
    } else {
      uint8_t const r = mdb_is_time_in_dtm_range(cfg->date, cfg->time, nullptr, cfg->sunrise, cfg->sunset, chunk, count,
                                                 mode);
      mode = r;
      packed = static_cast<uint8_t>(r | r << 2);
    }
    if (packed == 10 || s == MDB_OK) break;
  }
  *holds = (packed & 3) == 1 || ((packed >> 2) & 3) == 1;
  return MDB_OK;
}

}  // namespace mdb_route_ends

unsigned RTE_check_goal_restrictions(MDB_rte_nod_wa_type* nod_wa, MDB_rte_goal_type* goal,
                                     MDB_rte_start_info_type const* start_info, void const* /*opened*/,
                                     void const* /*spare*/) {
  using namespace mdb_route_ends;
  MDB_rte_cfg_type const* cfg = start_info ? start_info->cfg : nullptr;
  uint32_t const entry = goal->flags;
  uint8_t v = (entry & kMdbGoalOneWayAtoB) ? 1 : 0;
  Speed_t toward_a, toward_b;
  uint8_t zone = 0;
  bool on[2] = {false, false};
  MDB_rte_node_block_type blk;
  MDB_rte_node_info_type node;
  MDB_adj_node_info_type adjs[30];
  uint8_t cnt = 0;
  for (uint32_t pass = 0; pass < 2; ++pass) {
    uint32_t const here = pass == 0 ? goal->node_a : goal->node_b;
    uint32_t const other = pass == 0 ? goal->node_b : goal->node_a;
    node = MDB_rte_node_info_type{};
    node.node_id = here;
    if (unsigned const s = RTE_get_node_info(nod_wa, &blk, &node, nullptr)) return s;
    on[pass] = node.posn.lat == goal->posn.lat && node.posn.lon == goal->posn.lon;
    MDB_rte_adj_filter_type filter;
    filter.want_node = &other;
    filter.all_levels = 1;
    uint32_t list_end = 0;
    unsigned const s = MDB_rte_get_node_adj_list(nod_wa, nullptr, cfg, &node, &blk, adjs, 30, &cnt, &list_end, &filter);
    if (s != MDB_OK && s != MDB_NO_ROOM) return s;
    if (!cfg || !(node.node_flags & 0x10)) continue;
    MDB_adj_node_info_type const* last = cnt ? &adjs[cnt - 1] : nullptr;
    MDB_rte_restr_link_iter_type it;
    MDB_rte_restriction_type r;
    unsigned t = MDB_rte_get_first_restr(nod_wa, list_end, &blk, &it, &r, nullptr, 0xFFFFFFFF);
    for (; t == MDB_OK; t = MDB_rte_get_next_restr(nod_wa, &it, &r, 0xFFFFFFFF)) {
      if (r.path_node_cnt != 2) continue;
      bool const ab = r.nodes[0] == goal->node_a && r.nodes[1] == goal->node_b;
      bool const ba = r.nodes[0] == goal->node_b && r.nodes[1] == goal->node_a;
      if (!ab && !ba) continue;
      MDB_rte_transport_type trans;
      MDB_rte_transport_type const* tp = nullptr;
      if (cfg->is_truck && r.restr_type == 17) {
        unsigned const e = MDB_rte_get_transport_info(nod_wa->nod.file, &r, &trans);
        if (e == MDB_OK) {
          tp = &trans;
        } else if (e != MDB_NONE) {
          return e;
        }
      }
      if (rte_ignore_restriction(cfg, &r, tp, last, nod_wa, &goal->seg_start)) continue;
      bool const timed = r.dtm_ofst != 0 && !cfg->timed_restr_always;
      if (timed) {
        if (!cfg->date) continue;
        bool holds = false;
        if (unsigned const e = Holds(nod_wa, cfg, goal, start_info, r.dtm_ofst, &holds)) return e;
        if (!holds) continue;
      }
      goal->flags = (goal->flags & ~kMdbGoalGroup) | (r.group_flag ? kMdbGoalGroup : 0u);
      if (r.restr_type == 3 && !timed) {
        bool const first_a = r.nodes[0] == goal->node_a;
        if (r.restr_attr == 0) v = first_a ? 1 : 2;
        else if (r.restr_attr == 1) v = first_a ? 2 : 1;
        else if (r.restr_attr == 2) v = 0;
      }
      uint8_t c = 7, l = 7, mph = 0;
      if (cnvrt_speed(&r, cfg, nod_wa, &c, &l, &mph, 0)) {
        bool const sub0 = r.restr_type == 8 && (r.restr_attr & 0xF) == 0;
        for (uint32_t side = 0; side < 2; ++side) {
          uint32_t const end_node = side == 0 ? goal->node_a : goal->node_b;
          if (!r.hdr_bit12 && r.nodes[1] != end_node) continue;
          uint32_t const shift = side == 0 ? kMdbGoalSpeedShiftA : kMdbGoalSpeedShiftB;
          auto const k = static_cast<uint8_t>((entry >> shift) & 7);
          uint8_t n = c, nl = l;
          if (sub0) rte_speed_midpoint(k, &n, &nl);
          Speed_t& so_far = side == 0 ? toward_a : toward_b;
          if (rte_speed_pair_lower(n, nl, so_far.cat, so_far.lim)) {
            so_far = {n, nl};
            Write(&goal->flags, shift, n, nl, mph);
          }
        }
      }
      if (r.restr_type == 28) zone = (r.restr_attr & 0x10) ? 1 : 2;
    }
    if (t != MDB_NONE) return t;
  }
  if (zone == 0 && cfg) {
    MDB_adj_node_info_type const* last = cnt ? &adjs[cnt - 1] : nullptr;
    uint8_t cat = 7, lim = 7, mph = 0, found = 0;
    if (unsigned const e = RTE_find_block_restr(nod_wa, nullptr, cfg, &node, &blk, 1, last, &cat, &lim, &mph, &found, &zone))
      return e;
    if (zone == 0) {
      if (unsigned const e = RTE_find_nod_restr(nod_wa, nullptr, cfg, &node, &blk, 1, last, &cat, &lim, &mph, &found, &zone))
        return e;
    }
  }
  if (zone == 1) goal->flags |= kMdbGoalInZone;
  if (v != 0 && start_info && start_info->opt34) {
    bool const start = start_info->is_start != 0;
    if ((v == 1) == start) {
      if (!on[0]) goal->flags &= ~kMdbGoalUseA;
    } else {
      if (!on[1]) goal->flags &= ~kMdbGoalUseB;
    }
  }
  return MDB_OK;
}
