// Toll booths on a restricted path: whether the toll lanes along the path are closed to
// the configured vehicle at the time of travel, so that the booth costs nothing.
#pragma once

#include <cstdint>

struct RTE_wa_type;
struct MDB_rte_cfg_type;
struct MDB_rte_nod_wa_type;
struct MDB_rte_restriction_type;

// *free_out = 1 when the path is exempt (an avoid-list record on it) or has toll lanes of
// which none holds for the vehicle at the travel time, else 0. 0; 1 when a step of the path
// has no adjacency; or a read error.
unsigned rte_is_non_costed_toll_booth(RTE_wa_type const* wa, MDB_rte_cfg_type const* cfg, MDB_rte_nod_wa_type* nod_wa,
                                      MDB_rte_restriction_type const* restr, uint8_t* free_out);
