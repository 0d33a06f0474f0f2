// A client's route request and its calculation: the request record, the preparation of the
// configuration by the straight distance and the ends' road groups, the calculation attempts
// with the route finder and the loosening between them, and the route handed back at the
// start of the caller's buffer. Locating the ends on the road (the nearest-node search of the
// end maps) is reached through RTE_calc_route_steps_type, as is the finder for tests.
#pragma once

#include <cstdint>

#include "MDB_Frame.h"
#include "MDB_NearestLines.h"
#include "MDB_RouteRecord.h"
#include "RTE_EndMaps.h"
#include "RTE_RouteFinder.h"
#include "RTE_TransitSearch.h"
#include "RTE_WorkArea.h"

// Results of a calculation beyond the finder's.
constexpr uint32_t kRteStartNotFound = 5;
constexpr uint32_t kRteGoalNotFound = 6;
constexpr uint32_t kRteNoRoute = 7;
constexpr uint32_t kRteNoRoomInSearch = 8;
constexpr uint8_t kRteEventAttempt = 11;

// The request (MDB_init_rte_srch_wa clears it). The client sets at least the start position
// and radius, the goal position, the buffer, the configuration and the map enumeration.
struct MDB_rte_srch_wa_type {
  scposn_type start_posn{};
  uint32_t start_radius = 0;  // metres; also sizes the map search boxes
  uint32_t start_map_id = 0;
  scposn_type goal_posn{};
  void* buf = nullptr;
  // Bytes of the buffer. The calculation works in 32-bit sizes; the field is wider so that a
  // buffer of 4 GiB or more is refused (result 1) instead of wrapping.
  uint64_t buf_size = 0;
  MDB_rte_cfg_type* cfg = nullptr;  // changed in place by the attempts
  MDB_rte_map_enum_cb_type map_enum_cb = nullptr;
  void* map_enum_ud = nullptr;
  RTE_map_nod_cb_type map_nod_cb = nullptr;
  void* map_nod_ud = nullptr;
  RTE_progress_cb_type progress_cb = nullptr;
  void* progress_ud = nullptr;
  RTE_dyn_cost_cb_type dyn_cost_cb = nullptr;
  void* dyn_cost_ud = nullptr;
  RTE_dyn_cost_cb_type dyn_cost2_cb = nullptr;
  void* dyn_cost2_ud = nullptr;
  MDB_jcv_file_cb_type jcv_cb = nullptr;  // the junction-view files, passed on to the finder
  void* jcv_ud = nullptr;
  uint8_t tune_by_dist = 0;
  MDB_rte_monetary_cost_wa_t* money_wa = nullptr;
  MDB_rte_round_trip_wa_type* round_trip_wa = nullptr;
  MDB_rte_nod_wa_type start_nod_wa{};
  MDB_rte_nod_wa_type goal_nod_wa{};
  MDB_rte_goal_type start_goal{};
  MDB_rte_goal_type dest_goal{};
  MDB_rte_goal_type via_goal{};
  MDB_rte_stats_type stats{};
  MDB_rte_type* rte = nullptr;
  uint32_t rte_size = 0;
  uint32_t start_off_road = 0;
  uint32_t goal_off_road = 0;
  uint8_t relaxed = 0, relaxed2 = 0, relaxed3 = 0;
  uint8_t attempt_cnt = 0;

  // Transit routing (MDB_multimodal_route): the transit configuration, the start moved onto a
  // stop (a preset stop id in start_multi_sol), the transit-file callback, the transit
  // search's progress callback, and the solutions handed back.
  _MDB_rte_multi_config_type* transit_cfg = nullptr;
  uint8_t transit_start = 0;
  uint32_t const* start_multi_sol = nullptr;
  RTE_transit_file_cb_type aux_cb = nullptr;
  void* aux_ud = nullptr;
  RTE_multi_progress_cb_type transit_progress_cb = nullptr;
  void* transit_progress_ud = nullptr;
  uint8_t transit_sol_cnt = 0;
  MDB_rte_multi_sol_type* transit_sols = nullptr;
};

void MDB_init_rte_srch_wa(MDB_rte_srch_wa_type* srch);

// What locating the ends reports: the base map work area (null without), whether a base map is
// open in it and its map id, whether the start's and the goal's maps are joined without it,
// and the routing-level flag of the map left open there.
struct RTE_located_type {
  MDB_work_area_tag_type* base_wa = nullptr;
  uint8_t have_base = 0;
  uint32_t base_map_id = 0;
  uint8_t maps_joined = 1;
  uint8_t base_lvl = 0;
};

// One finder run's figures that the detour rule reads.
struct RTE_attempt_report_type {
  uint8_t level = 0;     // highest routing level the search used
  uint32_t pruned = 0;   // the pruning word
  uint32_t mem_used = 0;  // bytes the search used
};

// locate: snaps both ends (the request's start_goal, dest_goal and node work areas and the
// off-road distances): 0, or 1, 2, 5, 6. find: one finder run over the search buffer, with the
// base map work area or null. ud is passed to both.
struct RTE_calc_route_steps_type {
  unsigned (*locate)(MDB_rte_srch_wa_type* srch, RTE_located_type* out, void* ud) = nullptr;
  unsigned (*find)(MDB_rte_srch_wa_type* srch, MDB_work_area_tag_type* base_wa, void* buf, uint32_t size,
                   RTE_attempt_report_type* report, void* ud) = nullptr;
  void* ud = nullptr;
};

// The calculation with its steps. 0 route found (srch->rte at the buffer's start, rte_size its
// bytes); 1 bad request or a finder failure; 2 buffer too small while locating; 5 start not
// found; 6 goal not found; 7 no route; 8 buffer too small during the search.
uint32_t rte_calc_route(MDB_rte_srch_wa_type* srch, RTE_calc_route_steps_type const* steps);
// The calculation: the ends located by mdb_init_route_search (RTE_RouteStart.h), the route
// found by MDB_find_route.
uint32_t MDB_calc_route(MDB_rte_srch_wa_type* srch);
