#include "RTE_CalcRoute.h"

#include <algorithm>
#include <cstring>

#include "MDB_Lines.h"
#include "MDB_NodeAccess.h"
#include "MDB_RouteConfig.h"
#include "MDB_Tile.h"
#include "RTE_RouteRequest.h"
#include "RTE_RouteStart.h"

namespace rte_calc_route_file {

// The road group of a route end: 0 for class 0, 1 for classes 1 and 2, 2 above; 3 for a
// major road, or class 4 in a map without bit 16 of its graph flags.
uint8_t RoadGroup(MDB_rte_goal_type const& g, MDB_rte_nod_wa_type const& nod) {
  uint32_t const cls = (g.flags >> 6) & 7;
  if ((g.flags & (1u << 11)) || (cls == 4 && !(nod.nod.nod_flags & (1u << 16)))) return 3;
  return cls == 0 ? 0 : cls <= 2 ? 1 : 2;
}

// The default finder run: MDB_find_route with the request's ends and callbacks.
unsigned Find(MDB_rte_srch_wa_type* s, MDB_work_area_tag_type* base_wa, void* buf, uint32_t size,
              RTE_attempt_report_type* /*report*/, void* /*ud*/) {
  return MDB_find_route(&s->start_nod_wa, &s->start_goal, &s->goal_nod_wa, &s->dest_goal, base_wa, buf, size, s->cfg,
                        &s->stats, s->map_nod_cb, s->map_nod_ud, s->progress_cb, s->progress_ud, s->dyn_cost_cb,
                        s->dyn_cost_ud, s->dyn_cost2_cb, s->dyn_cost2_ud, s->money_wa, s->jcv_cb, s->jcv_ud, nullptr,
                        nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, s->round_trip_wa);
}

}  // namespace rte_calc_route_file

void MDB_init_rte_srch_wa(MDB_rte_srch_wa_type* srch) { *srch = MDB_rte_srch_wa_type{}; }

uint32_t rte_calc_route(MDB_rte_srch_wa_type* s, RTE_calc_route_steps_type const* steps) {
  using namespace rte_calc_route_file;
  if (rte_check_route_request(s->buf, s->buf_size, s->start_radius, s->map_enum_ud) || s->cfg == nullptr) return 1;
  MDB_rte_cfg_type* const cfg = s->cfg;
  // 1. Tolls and the monetary costs of earlier calculations.
  if (cfg->toll_factor >= 2) cfg->toll_factor = 255;
  uint32_t const money_status = s->money_wa ? s->money_wa->status : 0;
  if (s->money_wa) s->money_wa->mark = s->money_wa->cnt;
  // 2.-3. The ends.
  s->rte = nullptr;
  s->rte_size = 0;
  s->relaxed = s->relaxed2 = s->relaxed3 = 0;
  s->attempt_cnt = 0;
  if (steps == nullptr || steps->locate == nullptr) return kRteStartNotFound;
  RTE_located_type loc;
  void const* const caller_avoid_list = cfg->avoid_list;
  uint32_t result = steps->locate(s, &loc, steps->ud);
  auto finish = [&](uint32_t rc) {
    // The base map closes before the route moves over its work area.
    if (loc.base_wa != nullptr) {
      MDB_close(loc.base_wa);
      MDB_destroy_work_area(loc.base_wa);
      loc.base_wa = nullptr;
    }
    MDB_close_rte_nod_work_area(&s->start_nod_wa);
    MDB_close_rte_nod_work_area(&s->goal_nod_wa);
    cfg->avoid_list = caller_avoid_list;
    if (rc == 0 && s->rte != nullptr) {
      s->rte_size = mdb_rte_size(s->rte);
      // The route header holds pointers: its start is the buffer's first 8-aligned byte.
      auto* const start = reinterpret_cast<void*>((reinterpret_cast<uintptr_t>(s->buf) + 7) & ~uintptr_t{7});
      s->rte = mdb_move_rte(start, s->rte);
      MDB_rte_monetary_cost_wa_t* const m = s->money_wa;
      if (m && m->items && m->cnt > m->mark) std::sort(m->items, m->items + m->cnt);
    }
    return rc;
  };
  if (result != 0) return finish(result);
  loc.base_lvl = cfg->lvl_opt ? loc.base_lvl : 0;
  bool const no_lvl_base = !loc.base_lvl && s->round_trip_wa == nullptr;
  if (!no_lvl_base) {
    loc.maps_joined = 1;
    if (loc.have_base &&
        (loc.base_map_id == s->start_nod_wa.map_id || loc.base_map_id == s->goal_nod_wa.map_id))
      return finish(kRteNoRoute);
  }
  // 4. The search buffer, with the avoid list copied to its head.
  auto* buf = static_cast<uint8_t*>(s->buf);
  auto size = static_cast<uint32_t>(s->buf_size);
  if (loc.base_wa != nullptr) {
    // The base map work area stays at the buffer's head (its nominal size, or this build's
    // record when larger).
    uint32_t const skip =
        static_cast<uint32_t>(((reinterpret_cast<uintptr_t>(buf) + 7) & ~uintptr_t{7}) - reinterpret_cast<uintptr_t>(buf)) +
        rte_base_wa_size();
    if (skip >= size) return finish(2);
    buf += skip;
    size -= skip;
  }
  if (cfg->avoid_list != nullptr) {
    uint32_t const bytes = uint32_t{cfg->avoid_list_cnt} * 8;
    uint32_t const room = (bytes + 7) & ~7u;
    if (room > size) return finish(2);
    std::memmove(buf, cfg->avoid_list, bytes);
    cfg->avoid_list = buf;
    buf += room;
    size -= room;
  }
  // 5.-9. The configuration by distance, road groups and vehicle.
  uint32_t const straight_m = MDB_flat_dist(&s->start_posn, &s->goal_posn) / 107;
  rte_tune_time_to_distance(cfg, s->tune_by_dist, straight_m, rte_get_region_from_position(&s->start_posn));
  rte_normalize_road_class_avoid(cfg);
  uint8_t const gs = RoadGroup(s->start_goal, s->start_nod_wa), gg = RoadGroup(s->dest_goal, s->goal_nod_wa);
  if (gs >= 2 && gg >= 2) {
    if (cfg->road_class_avoid[gs] == 255) cfg->road_class_avoid[gs] = 0;
    if (cfg->road_class_avoid[gg] == 255) cfg->road_class_avoid[gg] = 0;
  }
  if (cfg->unpaved_factor >= 2) cfg->unpaved_factor = cfg->extra_cost_on ? 255 : 20;
  if (rte_request_is_truck_like(cfg)) cfg->ppd_on = 0;
  s->stats = MDB_rte_stats_type{};
  RTE_attempt_state_type st;
  st.e0 = cfg->max_lvl;
  st.u = 0;
  st.v = st.e0;
  uint8_t relaxed[3] = {};
  auto find = steps->find != nullptr ? steps->find : Find;
  for (;;) {
    ++s->attempt_cnt;
    if (!cfg->no_entry_progress && s->progress_cb) s->progress_cb(kRteEventAttempt, 0, 0, 0, s->progress_ud);
    rte_cap_max_lvl(cfg, &st);
    if (s->money_wa) {
      s->money_wa->status = money_status;
      s->money_wa->cnt = s->money_wa->mark;
    }
    bool const ped_retry_attempt = st.ped_retry == 1;
    RTE_attempt_report_type report;
    result = find(s, loc.maps_joined ? nullptr : loc.base_wa, buf, size, &report, steps->ud);
    if (ped_retry_attempt) {
      st.ped_retry = 2;
      if (cfg->max_lvl == st.e0) cfg->mem_retry_mark = 0;
    }
    bool repeat = false;
    if (result == 0) {
      auto* rte = reinterpret_cast<MDB_rte_type*>(
          (reinterpret_cast<uintptr_t>(buf) + alignof(RTE_wa_type) - 1) & ~(uintptr_t{alignof(RTE_wa_type)} - 1));
      if (s->attempt_cnt == 1 && rte_repeat_detour(cfg, &st, rte->dist, straight_m, report.level, report.pruned,
                                                   report.mem_used, static_cast<uint32_t>(s->buf_size))) {
        repeat = true;
      } else {
        s->rte = rte;
      }
    } else if (result == 3) {
      if (cfg->max_distance == 0xFFFFFFFF && relax_avoids(cfg, relaxed)) {
        repeat = true;
      } else if (loc.maps_joined && loc.have_base && cfg->max_distance == 0xFFFFFFFF && no_lvl_base) {
        loc.maps_joined = 0;
        repeat = true;
      } else {
        // The base map fallback needs the nearest-node search in the base map, which this
        // build does not have: no route.
        result = kRteNoRoute;
      }
    } else if (result == 2) {
      if (rte_repeat_after_no_room(cfg, &st, s->tune_by_dist, relaxed, &loc.maps_joined, loc.have_base != 0,
                                   no_lvl_base)) {
        repeat = true;
      } else {
        result = kRteNoRoomInSearch;
      }
    }
    s->relaxed |= relaxed[0];
    s->relaxed2 |= relaxed[1];
    s->relaxed3 |= relaxed[2];
    if (!repeat) break;
  }
  return finish(result);
}

uint32_t MDB_calc_route(MDB_rte_srch_wa_type* srch) {
  RTE_calc_route_steps_type steps;
  steps.locate = [](MDB_rte_srch_wa_type* s, RTE_located_type* out, void*) { return mdb_init_route_search(s, out, nullptr, nullptr); };
  return rte_calc_route(srch, &steps);
}
