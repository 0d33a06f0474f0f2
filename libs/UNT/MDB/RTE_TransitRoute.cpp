#include "RTE_TransitRoute.h"

#include <cstring>

#include "MDB_NodeAccess.h"
#include "MDB_RouteConfig.h"
#include "MDB_Tile.h"
#include "MDB_TransitFile.h"
#include "RTE_CalcRoute.h"
#include "RTE_EdgeNodes.h"
#include "RTE_RouteStart.h"
#include "RTE_TransitAdjacencies.h"
#include "RTE_MapCache.h"
#include "RTE_TransitGuidance.h"
#include "RTE_TransitSearch.h"
#include "RTE_TransitSolutions.h"
#include "RTE_util.h"

namespace rte_transit_route {

constexpr uint32_t kNone = 0xFFFFFFFFu;
constexpr uint32_t kLeastHalving = 3219;  // metres: a walking limit below this is not halved
constexpr uint32_t kMostWalking = 96560;  // metres

// Moves the start onto the nearest stop of its link's ends (or the preset stop) and marks the
// start goal as a transit goal.
unsigned MoveStartOntoStop(MDB_rte_srch_wa_type* s, uint32_t const* preset) {
  MDB_rte_goal_type& goal = s->start_goal;
  _MDB_multi_nod_wa_type transit;
  uint8_t opened = 0;
  uint32_t const map_id = s->start_nod_wa.map_id;
  unsigned status = s->aux_cb == nullptr ? MDB_NONE : s->aux_cb(&goal, &map_id, &transit, 1, &opened, s->aux_ud);
  if (status == MDB_OK && !opened) status = MDB_NONE;
  if (status == MDB_OK) {
    if (preset != nullptr) {
      goal.node_a = *preset;
      goal.lnk = kNone;
    } else {
      uint32_t const ends[2] = {goal.node_a, goal.node_b};
      for (uint32_t end : ends) {
        if (end == kNone) continue;
        MDB_rte_node_block_type block{};
        MDB_rte_node_info_type node;
        node.node_id = end;
        if ((status = RTE_get_node_info(&s->start_nod_wa, &block, &node, nullptr)) != MDB_OK) break;
        RTE_multimodal_adj_req_type req;
        req.transit = &transit;
        req.nodWa = &s->start_nod_wa;
        req.block = &block;
        req.node = &node;
        _RTE_multimodal_adj_type stop;
        uint32_t distance = 0;
        status = RTE_get_nearest_stop(&req, &goal.posn, &stop, &distance);
        if (status == MDB_NONE) {
          status = MDB_OK;
          continue;
        }
        if (status != MDB_OK) break;
        // The second end's stop wins when both ends reach one.
        goal.node_a = stop.targetId;
        goal.lnk = stop.strandId;
      }
    }
    if (status == MDB_OK) {
      goal.dist_a = 0;
      goal.offset = 0;
      goal.lnk_dist = 0;
      goal.map_id = map_id;
      goal.flags = 0x4000002u;
      goal.node_b = kNone;
    }
  }
  MDB_close_multimodal_wa(&transit);
  return status;
}

// The tiles the guidance of a journey reads: the two ends' and, for a walk that goes on in a
// tile neither end stands on, that tile, asked of the host's map loader at the position of
// the node the walk comes from: the border node before it (a border node lies in both
// tiles), or the stop or access it leaves. The search has closed the tiles it loaded by the
// time the solution is written; those kept here are closed after the guidance.
struct GuidanceTiles_t {
  static constexpr int16_t kMost = 8;
  MDB_rte_srch_wa_type* s;
  MDB_rte_nod_wa_type* table[kMost] = {};
  MDB_rte_nod_wa_type kept[kMost];
  MDB_rte_nod_wa_type candidates[kMost];
  RTE_map_cache_type cache;

  explicit GuidanceTiles_t(MDB_rte_srch_wa_type* srch) : s(srch) {
    table[0] = &s->start_nod_wa, table[1] = &s->goal_nod_wa;
    cache.wa_tbl = table;
    cache.map_cnt = 2;
    cache.max_maps = kMost;
  }

  MDB_rte_nod_wa_type* Held(uint32_t map_id) {
    int16_t const ndx = RTE_get_map_cache_idx(&cache, map_id);
    return ndx < 0 ? nullptr : cache.wa_tbl[ndx];
  }

  // Where the walk to road node n leaves node p: 0 with the position, 3 when it is not to be
  // had (p's tile not held, no transit file), or a read's error.
  unsigned From(_MDB_rte_multi_sol_node_type const& p, _MDB_multi_nod_wa_type const* transit, scposn_type* at) {
    if (p.solTransitId == kNone) {
      MDB_rte_nod_wa_type* from = Held(p.solMapId);
      if (from == nullptr) return MDB_NONE;
      MDB_rte_node_block_type block{};
      MDB_rte_node_info_type node;
      node.node_id = p.solRoadNode;
      if (unsigned const st = MDB_get_node_info(from, &block, &node)) return st;
      *at = node.posn;
      return MDB_OK;
    }
    if (transit == nullptr || transit->file == nullptr) return MDB_NONE;
    if (p.solFlags & kRteSolAccess) {
      RTE_multi_access_node_type access;
      if (unsigned const st = RTE_get_access_info(transit, p.solTransitId, p.solMapId, &access)) return st;
      *at = scposn_type{access.lat, access.lon};
    } else {
      _MDB_multi_stop_node_type stop;
      if (unsigned const st = RTE_get_stop_info(transit, p.solTransitId, p.solMapId, &stop)) return st;
      *at = scposn_type{stop.lat, stop.lon};
    }
    return MDB_OK;
  }

  // 0, or a node read's error; a tile the loader does not bring is left to the guidance,
  // which answers for it.
  unsigned Gather(MDB_rte_multi_sol_type const& sol, _MDB_multi_nod_wa_type const* transit) {
    for (uint32_t i = 1; i < sol.solNodeCount; ++i) {
      _MDB_rte_multi_sol_node_type const& n = sol.solNodes[i];
      _MDB_rte_multi_sol_node_type const& p = sol.solNodes[i - 1];
      if (n.solTransitId != kNone || (p.solTransitId == kNone && n.solMapId == p.solMapId)) continue;
      if (Held(n.solMapId) != nullptr || cache.map_cnt >= kMost || s->map_nod_cb == nullptr) continue;
      scposn_type at{};
      unsigned const st = From(p, transit, &at);
      if (st == MDB_NONE) continue;
      if (st != MDB_OK) return st;
      RTE_map_cache_type loader;
      loader.map_buf = candidates;
      loader.max_maps = static_cast<uint16_t>(kMost - cache.map_cnt);
      MDB_rte_nod_wa_type* found = nullptr;
      if (rte_get_matching_map(n.solMapId, &at, &loader, s->map_nod_cb, s->map_nod_ud, &found) != MDB_OK) {
        continue;
      }
      MDB_rte_nod_wa_type* slot = &kept[cache.map_cnt];
      *slot = *found;
      cache.wa_tbl[cache.map_cnt++] = slot;
    }
    return MDB_OK;
  }

  void Close() {
    for (int16_t i = 2; i < cache.map_cnt; ++i) {
      if (cache.wa_tbl[i]->wa_flags & 1) MDB_close_rte_nod_work_area(cache.wa_tbl[i]);
    }
    cache.map_cnt = 2;
  }
};

struct Attempt_t {
  _RTE_multimodal_wa_type* wa = nullptr;
};

unsigned RunSearch(void* user) {
  auto* a = static_cast<Attempt_t*>(user);
  unsigned const s = RTE_multimodal_calc(a->wa);
  if (s != MDB_OK) MDB_close_multimodal_wa(&a->wa->transitWa);
  return s;
}

}  // namespace rte_transit_route

namespace rtrte = rte_transit_route;

unsigned rte_multimodal_attempts(_MDB_rte_multi_config_type* cfg, RTE_multimodal_attempt_type attempt, void* user) {
  enum class Change { None, Speed, Halving, Doubling };
  Change last_memory = Change::None, last_limit = Change::None;
  bool doubled = false;
  uint32_t const attempts = cfg->maxAttempts == 0 ? 1 : cfg->maxAttempts;
  unsigned s = MDB_OK;
  for (uint32_t n = 1;; ++n) {
    s = attempt(user);
    if (s != MDB_NO_ROOM && s != MDB_NONE) return s;
    // Each failure is handled, the last one too; then the attempts may be used up.
    if (s == MDB_NO_ROOM) {
      bool const halve = last_memory == Change::Speed && !doubled;
      if (!halve && cfg->walkHeuristicMph >= cfg->minWalkHeuristicMph + 2) {
        cfg->walkHeuristicMph = static_cast<uint8_t>(cfg->walkHeuristicMph - 2);
        last_memory = Change::Speed;
      } else {
        if (cfg->maxWalkDistance < rtrte::kLeastHalving) return MDB_NO_ROOM;
        cfg->maxWalkDistance /= 2;
        last_memory = last_limit = Change::Halving;
      }
    } else {
      if (last_limit == Change::Halving) return MDB_NONE;
      if (cfg->maxWalkDistance >= rtrte::kMostWalking) return MDB_NONE;
      cfg->maxWalkDistance = cfg->maxWalkDistance * 2 > rtrte::kMostWalking ? rtrte::kMostWalking : cfg->maxWalkDistance * 2;
      last_limit = Change::Doubling;
      doubled = true;
    }
    if (n >= attempts) return s;
  }
}

uint8_t is_multimodal_supporting_map(MDB_rte_map_info_type const* info, void* context) {
  auto* s = static_cast<MDB_rte_srch_wa_type*>(context);
  if (s == nullptr || s->aux_cb == nullptr) return 0;
  _MDB_multi_nod_wa_type transit;
  uint8_t opened = 0, found = 0;
  if (s->aux_cb(s, &info->map_id, &transit, 1, &opened, s->aux_ud) == MDB_OK && opened) {
    MDB_is_multi_rte_map(&transit, info->map_id, &found);
  }
  MDB_close_multimodal_wa(&transit);
  return found ? 1 : 0;
}

unsigned MDB_multimodal_route(MDB_rte_srch_wa_type* s) {
  // Both ends are located over the maps whose transit file lists them, which are tried first.
  RTE_multimodal_locate_type const locate = [](MDB_rte_srch_wa_type* srch, RTE_located_type* out, void*) {
    return mdb_init_route_search(srch, out, is_multimodal_supporting_map, srch);
  };
  return rte_multimodal_route(s, locate, nullptr);
}

unsigned rte_multimodal_route(MDB_rte_srch_wa_type* s, RTE_multimodal_locate_type locate, void* ud) {
  if (s->start_posn.lat == s->goal_posn.lat && s->start_posn.lon == s->goal_posn.lon) return 1;
  if (s->transit_cfg == nullptr || locate == nullptr) return 1;
  _MDB_rte_multi_config_type const saved = *s->transit_cfg;
  // A preset start stop is kept out of the location of the ends and put back for the move
  // onto it.
  uint32_t const* const preset = s->start_multi_sol;
  bool const hide_preset = s->transit_start && preset != nullptr;
  if (hide_preset) s->start_multi_sol = nullptr;
  RTE_located_type loc;
  unsigned status = locate(s, &loc, ud);
  if (hide_preset) s->start_multi_sol = preset;
  // The base map work area the set-up leaves at the buffer's head stays there until the end;
  // the search's block begins after it.
  auto* block = static_cast<uint8_t*>(s->buf);
  uint64_t block_size = s->buf_size;
  if (status == MDB_OK && loc.base_wa != nullptr) {
    uint64_t const skip =
        (((reinterpret_cast<uintptr_t>(block) + 7) & ~uintptr_t{7}) - reinterpret_cast<uintptr_t>(block)) +
        rte_base_wa_size();
    if (skip >= block_size) {
      status = MDB_NO_ROOM;
    } else {
      block += skip;
      block_size -= skip;
    }
  }
  _RTE_multimodal_wa_type wa;
  if (status == MDB_OK && s->transit_start) status = rtrte::MoveStartOntoStop(s, s->start_multi_sol);
  if (status == MDB_OK) {
    wa.memBlock = block;
    wa.memSize = block_size > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(block_size);
    wa.startNodWa = &s->start_nod_wa, wa.startGoal = &s->start_goal;
    wa.destNodWa = &s->goal_nod_wa, wa.destGoal = &s->dest_goal;
    wa.config = s->transit_cfg;
    wa.roadConfig = s->cfg;
    wa.transitFileCb = s->aux_cb, wa.transitFileUser = s->aux_ud;
    wa.mapOpenCb = s->map_nod_cb, wa.mapOpenUser = s->map_nod_ud;
    wa.progress.cb = s->transit_progress_cb, wa.progress.user = s->transit_progress_ud;
    bool const entries = s->cfg == nullptr || s->cfg->no_entry_progress == 0;
    wa.progress.enabled[0] = wa.progress.enabled[1] = wa.progress.enabled[3] = entries ? 1 : 0;
    wa.progress.enabled[7] = 1;
    rtrte::Attempt_t attempt;
    attempt.wa = &wa;
    status = rte_multimodal_attempts(s->transit_cfg, rtrte::RunSearch, &attempt);
  }
  if (status == MDB_OK) {
    if (s->cfg != nullptr) s->cfg->vehicle_kind = 4;
    // The walking pieces' manoeuvres are built over the tiles of the two ends and those of
    // the walks between them that the host's map loader brings.
    rtrte::GuidanceTiles_t tiles(s);
    for (uint8_t j = 0; j < wa.solutionCount && status == MDB_OK; ++j) {
      status = tiles.Gather(wa.solutions[j], &wa.transitWa);
      if (status == MDB_OK) {
        status = RTE_get_multimodal_guidance(&tiles.cache, &wa.transitWa, &wa.solutions[j], &s->start_goal,
                                             &s->dest_goal, s->cfg, s->transit_cfg, wa.freeMem, wa.freeMemSize);
      }
    }
    tiles.Close();
    if (status == MDB_OK) {
      s->transit_sol_cnt = wa.solutionCount;
      s->transit_sols = wa.solutions;
    }
  }
  MDB_close_multimodal_wa(&wa.transitWa);
  MDB_close_rte_nod_work_area(&s->start_nod_wa);
  MDB_close_rte_nod_work_area(&s->goal_nod_wa);
  if (loc.base_wa != nullptr) {
    MDB_close(loc.base_wa);
    MDB_destroy_work_area(loc.base_wa);
  }
  *s->transit_cfg = saved;
  return status;
}
