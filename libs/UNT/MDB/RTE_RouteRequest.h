// The settings of a route request between its calculation attempts: the region of the start,
// the tuning of the time-to-distance weight by the straight distance, the normalisation of the
// road-class avoidance levels, the step-by-step loosening of avoidances after a failed attempt,
// the level bounds of an attempt, the repeat of a route that makes a long detour, and the
// repeats after the buffer ran out. The request entry that drives them joins when the search
// loop and the path extraction exist.
#pragma once

#include <cstdint>

struct MDB_rte_cfg_type;
struct scposn_type;

// 0 North America, 1 Europe, 2 Australia, 3 elsewhere (tested in that order).
uint8_t rte_get_region_from_position(scposn_type const* posn);

// Vehicle kind 4 or 5, or road-class group 3 or 2 forbidden: the request treats the route
// like a truck's (tighter levels, other tuning, no partition heuristic).
bool rte_request_is_truck_like(MDB_rte_cfg_type const* cfg);

// The request's buffer: 1 when it is missing, of 4 GiB or more (sizes are 32-bit), or when the
// radius is 0 or the map enumerator has no user data; else 0.
unsigned rte_check_route_request(void const* buf, uint64_t buf_size, uint32_t radius, void const* map_enum_ud);

// time_to_distance by the straight start-goal distance in metres (only with tune_by_dist,
// the fastest cost model and a weight of at least 8).
void rte_tune_time_to_distance(MDB_rte_cfg_type* cfg, uint8_t tune_by_dist, uint32_t dist_m, uint8_t region);

// Equal road-class levels below 255 become 0; four forbidden levels become 0.
void rte_normalize_road_class_avoid(MDB_rte_cfg_type* cfg);

// Loosens the first avoidance that can be loosened, noting it in the three relaxed bytes:
// 1, or 0 when nothing is left to loosen.
uint8_t relax_avoids(MDB_rte_cfg_type* cfg, uint8_t relaxed[3]);

// The level bounds of the attempts: the configured maximum e0 and the bounds u and v.
struct RTE_attempt_state_type {
  uint8_t e0 = 0;
  uint8_t u = 0;
  uint8_t v = 0;
  uint8_t tune_steps = 0;   // memory repeats that lowered time_to_distance
  uint8_t ped_retry = 0;    // the pedestrian memory repeat was made
};

// max_lvl of an attempt: e0, capped for truck-like routes, forbidden tolls and forbidden
// avoid-list items, then held within u and v.
void rte_cap_max_lvl(MDB_rte_cfg_type* cfg, RTE_attempt_state_type const* st);

// Whether a first route of route_m metres is a detour worth one repeat at level 0: longer
// than twice the straight distance plus 10 km, after a cheap level search (memory used below
// the limit, no pruning) without keep_detour. The repeat's settings are applied.
bool rte_repeat_detour(MDB_rte_cfg_type* cfg, RTE_attempt_state_type* st, uint32_t route_m, uint32_t straight_m,
                       uint8_t stats_level, uint32_t pruned, uint32_t mem_used, uint32_t buf_size);

// After an attempt ran out of buffer: applies the first applicable repeat and answers true, or
// false (the calculation ends with 8). maps_joined is cleared by the last step.
bool rte_repeat_after_no_room(MDB_rte_cfg_type* cfg, RTE_attempt_state_type* st, uint8_t tune_by_dist,
                              uint8_t relaxed[3], uint8_t* maps_joined, bool have_base, bool no_lvl_base);
