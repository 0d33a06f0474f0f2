// Node expansion of the route search: what of it the map opening already needs.
#pragma once

#include <cstdint>

#include "MDB_Frame.h"

// The lowest routing level that is safe for trucks in the work area's map: 1 when the graph
// flags' bit 23 is set, else the value of its bits 20-21, of which 1 counts as 0.
uint8_t rte_get_min_safe_truck_route_lvl(MDB_rte_nod_wa_type const* nod_wa);

struct scposn_type;

// The straight-line distance estimate of the search in metres: the octagonal distance over
// the latitude difference and the longitude difference scaled by cos_lat (signed 1.31).
uint32_t rte_octagonal_dist_m(scposn_type const* a, scposn_type const* b, int32_t cos_lat);
