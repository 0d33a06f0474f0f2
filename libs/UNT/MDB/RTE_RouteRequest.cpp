/*
 * Rewrites a route configuration in place, so that a request that failed, ran out of buffer or
 * gave a long detour can be tried again with other settings. Two objects carry state between
 * attempts: the configuration, where loosened values stay loosened, and the attempt state, whose
 * bounds u and v are moved by the repeat functions and turned into max_lvl by rte_cap_max_lvl.
 * That function has to run after a repeat that raised u, or the next attempt keeps its old level.
 * The no-room repeat falls back on relax_avoids once its earlier steps no longer apply.
 */
#include "RTE_RouteRequest.h"

#include <algorithm>
#include <iterator>

#include "MDB_Nearest.h"
#include "MDB_RouteConfig.h"

namespace rte_route_request {

constexpr uint8_t kForbid = 255;
// One below kForbid, so the tests for 255 no longer match and the same level is not loosened
// twice.
constexpr uint8_t kLoosened = 254;
constexpr uint32_t kProhibited = 0xFFFFFFFF;

// The avoid list reaches a forbidden item when scanned from its first entry.
bool AvoidListForbids(MDB_rte_cfg_type const* cfg) {
  if (cfg->avoid_list == nullptr) return false;
  auto const* items = static_cast<uint8_t const*>(cfg->avoid_list);
  // Items are 8 bytes long with the level in byte 4.
  for (uint8_t i = 0; i < cfg->avoid_list_cnt; ++i) {
    if (items[8 * i + 4] == kForbid) return true;
  }
  return false;
}

// Every forbidden level of the range becomes the loosened one: whether any did.
bool Loosen(uint8_t* levels, int n) {
  bool any = false;
  for (int i = 0; i < n; ++i) {
    if (levels[i] == kForbid) {
      levels[i] = kLoosened;
      any = true;
    }
  }
  return any;
}

}  // namespace rte_route_request

uint8_t rte_get_region_from_position(scposn_type const* posn) {
  // The row index is the region code returned, and rte_tune_time_to_distance tests for 1 and 3, so
  // rows cannot be reordered alone.
  static MDB_bbox_type const kBoxes[3] = {
      {1 << 30, -500000000, 150000000, INT32_MIN},     // North America
      {1 << 30, 530000000, 400000000, -400000000},     // Europe
      {-100000000, INT32_MAX, -570000000, 1300000000},  // Australia
  };
  for (uint8_t r = 0; r < 3; ++r) {
    uint8_t inside = 0;
    MDB_pnt_in_bbx(&kBoxes[r], posn, &inside);
    if (inside) return r;
  }
  return 3;
}

// Reads the current settings, so the answer can change between attempts: once relax_avoids has
// turned levels 2 and 3 into 254, only vehicle kinds 4 and 5 still count.
bool rte_request_is_truck_like(MDB_rte_cfg_type const* cfg) {
  return cfg->vehicle_kind == 4 || cfg->vehicle_kind == 5 || cfg->road_class_avoid[3] == 255 ||
         cfg->road_class_avoid[2] == 255;
}

unsigned rte_check_route_request(void const* buf, uint64_t buf_size, uint32_t radius, void const* map_enum_ud) {
  if (buf == nullptr || buf_size == 0 || buf_size > 0xFFFFFFFFu || radius == 0 || map_enum_ud == nullptr) return 1;
  return 0;
}

// Replaces the weight rather than scaling it: e up to distance h, e - f beyond g, and a linear
// fall between them. Truck-like in region 1 at 575000 m: 25 - 6 * 325000 / 650000 = 22.
void rte_tune_time_to_distance(MDB_rte_cfg_type* cfg, uint8_t tune_by_dist, uint32_t dist_m, uint8_t region) {
  if (!tune_by_dist || cfg->cost_model != 1 || cfg->time_to_distance < 8) return;
  uint32_t h, g, e, f;
  if (rte_request_is_truck_like(cfg)) {
    if (region == 1) {
      h = 250000, g = 900000, e = 25, f = 6;
    } else if (region == 3) {
      h = 1000000, g = 3000000, e = 27, f = 3;
    } else {
      h = 500000, g = 1000000, e = 27, f = 3;
    }
  } else if (cfg->toll_factor == 255) {
    if (region == 1) {
      h = 600000, g = 2000000, e = 27, f = 7;
    } else {
      h = 1000000, g = 3000000, e = 27, f = 3;
    }
  } else {
    return;
  }
  uint32_t t = e;
  if (dist_m > g) {
    t = e - f;
  } else if (dist_m > h && dist_m < g) {
    t = e - static_cast<uint32_t>(uint64_t{f} * (dist_m - h) / (g - h));
  }
  cfg->time_to_distance = static_cast<uint8_t>(t);
}

// Levels {255, 3, 3, 255} become {255, 0, 0, 255}, while {255, 2, 3, 255} stays as it is, since
// there the levels still rank the open classes.
void rte_normalize_road_class_avoid(MDB_rte_cfg_type* cfg) {
  uint8_t* const lv = cfg->road_class_avoid;
  int open = -1;
  bool equal = true;
  for (int i = 0; i < 4; ++i) {
    if (lv[i] == 255) continue;
    if (open < 0) {
      open = lv[i];
    } else if (lv[i] != open) {
      equal = false;
    }
  }
  if (open < 0) {
    std::fill(lv, lv + 4, uint8_t{0});
  } else if (equal) {
    for (int i = 0; i < 4; ++i)
      if (lv[i] != 255) lv[i] = 0;
  }
}

// Makes one step per call and returns, so the order of the tests is the order in which avoidances
// are given up. Each step must make its own condition false, or repeated calls would never reach
// the next one.
uint8_t relax_avoids(MDB_rte_cfg_type* cfg, uint8_t relaxed[3]) {
  using namespace rte_route_request;
  if (cfg->avoid_area_cost == kProhibited && cfg->avoid_area_cnt != 0) {
    cfg->avoid_area_cost = 1800;
    relaxed[0] |= 0x01;
    return 1;
  }
  uint8_t* const rc = cfg->road_class_avoid;
  if (rc[0] == kForbid || rc[1] == kForbid || rc[2] == kForbid || rc[3] == kForbid) {
    // The bits are noted before Loosen runs, because it overwrites the 255s they are read from.
    if (rc[3] == kForbid) relaxed[1] |= 0x02;
    if (rc[2] == kForbid) relaxed[0] |= 0x40;
    if (rc[1] == kForbid) relaxed[0] |= 0x80;
    if (rc[0] == kForbid) relaxed[1] |= 0x01;
    Loosen(rc, 4);
    return 1;
  }
  if (cfg->avoid_ferries) {
    cfg->avoid_ferries = 0;
    // Loosened together with the flag; otherwise this entry would stay forbidden until the general
    // link-type step further down.
    if (cfg->link_type_level[13] == kForbid) cfg->link_type_level[13] = kLoosened;
    relaxed[0] |= 0x08;
    return 1;
  }
  if (cfg->toll_factor == kForbid) {
    cfg->toll_factor = 5;
    relaxed[0] |= 0x10;
    return 1;
  }
  if (cfg->avoid_list_on && cfg->avoid_list_cnt != 0 && AvoidListForbids(cfg)) {
    // Writes into the list itself, not a copy, so whatever else points to this list sees the
    // loosened level too.
    auto* items = static_cast<uint8_t*>(const_cast<void*>(cfg->avoid_list));
    for (uint8_t i = 0; i < cfg->avoid_list_cnt; ++i)
      if (items[8 * i + 4] == kForbid) items[8 * i + 4] = 5;
    relaxed[2] |= 0x02;
    return 1;
  }
  if (cfg->is_truck && cfg->trans_cost_5_8 == kProhibited) {
    cfg->trans_cost_5_8 = 1800;
    relaxed[1] |= 0x04;
    return 1;
  }
  if (cfg->avoid_carpool) {
    cfg->avoid_carpool = 0;
    relaxed[1] |= 0x10;
    return 1;
  }
  if (Loosen(cfg->link_type_level, 15)) {
    relaxed[1] |= 0x20;
    return 1;
  }
  if (Loosen(cfg->surface_level, 3)) {
    relaxed[1] |= 0x40;
    return 1;
  }
  if (cfg->surface_level[3] == kForbid) {
    cfg->surface_level[3] = kLoosened;
    relaxed[2] |= 0x01;
    return 1;
  }
  uint8_t const kind = cfg->vehicle_kind;
  if (cfg->access_cost_general == kProhibited || (kind < 12 && cfg->access_cost[kind] == kProhibited)) {
    // The loosened access costs prohibit some kinds again (kind 9; a truck's non-truck kinds).
    // For a request of such a kind the step would hold again at every call and a calculation
    // without a route would never end: it counts only while it changes something, and the
    // last step then opens every kind.
    uint32_t costs[12];
    std::copy(std::begin(cfg->access_cost), std::end(cfg->access_cost), costs);
    for (int k = 0; k <= 3; ++k) costs[k] = 600;
    if (cfg->is_truck) {
      for (int k : {6, 7, 8}) costs[k] = 600;
      for (int k : {4, 5, 9, 10, 11}) costs[k] = kProhibited;
    } else {
      for (int k : {4, 5, 6, 7, 8, 10, 11}) costs[k] = 600;
      costs[9] = kProhibited;
    }
    if (cfg->access_cost_general != 600 || !std::equal(std::begin(costs), std::end(costs), cfg->access_cost)) {
      cfg->access_cost_general = 600;
      std::copy(std::begin(costs), std::end(costs), cfg->access_cost);
      relaxed[0] |= 0x02;
      return 1;
    }
  }
  if (cfg->is_truck && cfg->trans_cost_0_4 == kProhibited) {
    cfg->trans_cost_0_4 = 3600;
    relaxed[1] |= 0x08;
    return 1;
  }
  if (cfg->closure_cost == kProhibited || !cfg->allow_uturns) {
    // The bits record which of the two settings was in force, but both are then set, so a finite
    // closure cost is also replaced by 120.
    if (cfg->closure_cost == kProhibited) relaxed[0] |= 0x04;
    if (!cfg->allow_uturns) relaxed[0] |= 0x20;
    cfg->closure_cost = 120;
    cfg->allow_uturns = 1;
    return 1;
  }
  if (cfg->dyn_cost_on && cfg->dyn_cost_default == kProhibited) {
    cfg->dyn_cost_default = 1800;
    relaxed[1] |= 0x80;
    return 1;
  }
  // Looks at all kinds, not just the request's own, so kinds the access step above left prohibited
  // still count as something to loosen.
  bool any = false;
  for (uint32_t& c : cfg->access_cost) any = any || c == kProhibited;
  if (any) {
    for (uint32_t& c : cfg->access_cost) c = 600;
    relaxed[0] |= 0x02;
    return 1;
  }
  return 0;
}

void rte_cap_max_lvl(MDB_rte_cfg_type* cfg, RTE_attempt_state_type const* st) {
  uint8_t lvl = st->e0;
  if (rte_request_is_truck_like(cfg)) {
    lvl = (cfg->road_class_avoid[2] == 255 && st->e0 >= 3) ? 2 : std::min<uint8_t>(lvl, 3);
  } else if (cfg->toll_factor == 255 || rte_route_request::AvoidListForbids(cfg)) {
    lvl = std::min<uint8_t>(lvl, 3);
  }
  // The lower bound beats the caps above, and v beats u. With e0 5 and tolls forbidden the cap
  // gives 3; after a no-room repeat sets u to 4, the result is 4.
  lvl = std::max(lvl, st->u);
  lvl = std::min(lvl, st->v);
  cfg->max_lvl = lvl;
}

bool rte_repeat_detour(MDB_rte_cfg_type* cfg, RTE_attempt_state_type* st, uint32_t route_m, uint32_t straight_m,
                       uint8_t stats_level, uint32_t pruned, uint32_t mem_used, uint32_t buf_size) {
  uint32_t const cap = cfg->road_class_avoid[3] == 255 ? 700000 : 400000;
  // A 600000-byte buffer gives a limit of 300000; from twice the cap upwards the cap decides.
  uint32_t const limit = std::min(buf_size / 2, cap);
  if (stats_level == 0 || pruned != 0 || mem_used >= limit || cfg->keep_detour) return false;
  // With 20000 m straight, a route of 50000 m is kept and one of 50001 m is repeated.
  if (uint64_t{route_m} <= 2 * uint64_t{straight_m} + 10000) return false;
  cfg->max_lvl = 0;
  if (cfg->time_to_distance >= 5) cfg->time_to_distance = static_cast<uint8_t>(cfg->time_to_distance - 4);
  // Both bounds at 0 hold rte_cap_max_lvl at level 0; without this it would raise max_lvl again
  // from e0.
  st->u = st->v = 0;
  return true;
}

// The first step that applies returns at once, so later and more drastic changes wait until the
// earlier ones are used up.
bool rte_repeat_after_no_room(MDB_rte_cfg_type* cfg, RTE_attempt_state_type* st, uint8_t tune_by_dist,
                              uint8_t relaxed[3], uint8_t* maps_joined, bool have_base, bool no_lvl_base) {
  bool const truck_like = rte_request_is_truck_like(cfg);
  if (!st->ped_retry && (cfg->vehicle_kind == 4 || cfg->vehicle_kind == 5) && !cfg->mem_retry_mark) {
    st->ped_retry = 1;
    cfg->mem_retry_mark = 1;
    // Adds half, rounded up: 5 becomes 8. The two marks keep this from being applied again.
    cfg->max_solutions = static_cast<uint8_t>(cfg->max_solutions + (cfg->max_solutions + 1) / 2);
    return true;
  }
  if (cfg->avoid_ferries && cfg->ppd_on) {
    cfg->ppd_on = 0;
    return true;
  }
  if (tune_by_dist && cfg->cost_model == 1 && st->tune_steps < 4) {
    ++st->tune_steps;
    if (st->tune_steps == 4 || truck_like) {
      // The weight never reaches 0: from 6 up it loses 5, from 3 to 5 it loses 2, and below 3 it
      // stays. A truck-like request starting at 22 goes through 17, 12, 7 and 2.
      if (cfg->time_to_distance >= 6) {
        cfg->time_to_distance = static_cast<uint8_t>(cfg->time_to_distance - 5);
      } else if (cfg->time_to_distance >= 3) {
        cfg->time_to_distance = static_cast<uint8_t>(cfg->time_to_distance - 2);
      }
    }
    return true;
  }
  if (cfg->max_lvl < st->e0) {
    // Forces the next attempt one level higher, and v is lifted along with u so that it cannot
    // clip the new bound. This ends when max_lvl reaches e0.
    st->u = static_cast<uint8_t>(cfg->max_lvl + 1);
    st->v = std::max(st->v, st->u);
    return true;
  }
  if (relax_avoids(cfg, relaxed)) return true;
  if (*maps_joined && have_base && no_lvl_base) {
    *maps_joined = 0;
    return true;
  }
  return false;
}
