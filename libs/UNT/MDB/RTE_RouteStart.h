// The route start of a request: the maps the client offers near the two ends are collected,
// each end is tied to the road network of the best of them (the nearest-node search, tried
// map by map in their order of preference), the winners' routing graphs are opened, and a
// base map is chosen and opened for routes between maps that do not overlap.
#pragma once

#include <cstdint>

#include "RTE_EndMaps.h"

struct MDB_rte_srch_wa_type;
struct RTE_located_type;

// Bytes the base map work area takes at the head of the request's buffer.
uint32_t rte_base_wa_size();

// Locates both ends of the request: 0 with start_goal, dest_goal, their node work areas and
// off-road distances set and out filled; 1 a bad request; 2 the buffer cannot hold the
// candidate maps; 5 no road found for the start; 6 none for the goal. pred, when given, marks
// the candidates it answers non-zero for (called with pred_ud) as preferred: they are tried
// first for both ends.
unsigned mdb_init_route_search(MDB_rte_srch_wa_type* srch, RTE_located_type* out, MDB_rte_map_pred_type pred,
                               void* pred_ud);
