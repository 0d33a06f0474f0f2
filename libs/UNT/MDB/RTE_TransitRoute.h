// The engine's entry for a journey by public transport and on foot: the request's ends are
// located by the shared route set-up over the maps that carry transit data, the start is
// optionally moved onto a stop, and the transit search runs
// with retries that widen the walking limit when nothing is found and lower the memory
// demands when the memory runs out; every solution then gets its guidance.
#pragma once

#include <cstdint>

struct MDB_rte_srch_wa_type;
struct MDB_rte_map_info_type;
struct RTE_located_type;
struct _MDB_rte_multi_config_type;

// 0 routes found; 1 start and destination are one position (or a failure passed through);
// 2 out of memory after all retries; 3 no route or no transit data; the set-up's codes (1, 2,
// 5 start not found, 6 goal not found) and other codes pass through. The caller's transit
// configuration is unchanged afterwards.
unsigned MDB_multimodal_route(MDB_rte_srch_wa_type* srch);

// The entry with its location step: locate ties both ends to the road network (start_goal,
// dest_goal and their node work areas) and reports the base map work area it left open at the
// head of the buffer, as mdb_init_route_search does (MDB_multimodal_route's step, with the
// transit map filter); ud is passed to it. The ends' work areas and the base map work area
// are closed before the call returns, on every path.
using RTE_multimodal_locate_type = unsigned (*)(MDB_rte_srch_wa_type* srch, RTE_located_type* out, void* ud);
unsigned rte_multimodal_route(MDB_rte_srch_wa_type* srch, RTE_multimodal_locate_type locate, void* ud);

// The map filter of the route set-up (context: the search work area): 1 when the map's
// transit file lists the map.
uint8_t is_multimodal_supporting_map(MDB_rte_map_info_type const* info, void* context);

// The retry policy: runs the attempt up to maxAttempts times while it answers 2 or 3,
// changing the configuration in place between attempts; the last result.
using RTE_multimodal_attempt_type = unsigned (*)(void* user);
unsigned rte_multimodal_attempts(_MDB_rte_multi_config_type* cfg, RTE_multimodal_attempt_type attempt, void* user);
