// Whether a restriction record of the routing graph concerns the configured vehicle and the
// link it is met on, whether it holds at the time the route passes it (its date and time
// modifiers against the configured departure, advanced by the estimated travel time), and
// what it costs when it holds: cost units of the cost model, or 0xFFFFFFFF (prohibited).
#pragma once

#include <cstdint>

#include "MDB_RestrictionData.h"
#include "MDB_TimeModifiers.h"

struct MDB_rte_cfg_type;
struct MDB_adj_node_info_type;
struct RTE_wa_type;

// Whether the configured vehicle kind is marked in an access word, with the carpool rule:
// unless carpool lanes are avoided, a word that names every supported kind but the
// carpool-like ones (kinds 1, 2, 3 and 9, or 1, 3 and 9) marks nobody.
uint8_t rte_restr_marks_vehicle(MDB_rte_cfg_type const* cfg, MDB_rte_nod_wa_type const* nod_wa, uint16_t bits);
// The access bits of an adjacency: adj_flags bits 17-26, then the link's type bits above.
uint16_t rte_adj_access_bits(MDB_adj_node_info_type const* adj);

// 1 when the adjacency (may be null) or the vehicle kind makes the restriction irrelevant.
uint8_t rte_adj_disqualifies_restriction(MDB_rte_nod_wa_type const* nod_wa, MDB_rte_cfg_type const* cfg,
                                         MDB_rte_restriction_type const* restr, MDB_adj_node_info_type const* adj);
// 1 when the configuration makes the restriction irrelevant: types never used by the
// search, switches, the hazardous-goods switch and the truck checks (trans may be null;
// posn is where the restriction is met).
uint8_t rte_config_ignores_restriction(MDB_rte_cfg_type const* cfg, MDB_rte_restriction_type const* restr,
                                       MDB_rte_transport_type const* trans, MDB_rte_nod_wa_type const* nod_wa,
                                       scposn_type const* posn);
// The first if it answers 1, else the second.
uint8_t rte_ignore_restriction(MDB_rte_cfg_type const* cfg, MDB_rte_restriction_type const* restr,
                               MDB_rte_transport_type const* trans, MDB_adj_node_info_type const* adj,
                               MDB_rte_nod_wa_type const* nod_wa, scposn_type const* posn);
// Whether a restriction concerns the configured vehicle; a two-node restriction is judged
// with the adjacency along its path. 0 with *applies_out set; 1 (applies_out untouched)
// when that adjacency is missing or cannot be read.
unsigned RTE_restr_applies_to_cfg(MDB_rte_cfg_type const* cfg, MDB_rte_nod_wa_type* nod_wa,
                                  MDB_rte_restriction_type const* restr, MDB_rte_transport_type const* trans,
                                  scposn_type const* posn, uint8_t* applies_out);

// The time tests. Results of one chunk of modifiers: day-1 part | day-2 part << 2, each 0
// (no modifier made the restriction hold), 1 (it holds) or 2 (an exception window holds).
// minutes: the estimated travel time to the restriction; the window of a windowed test opens
// at 0.7 of it after the departure and lasts 0.9 of it (at most a day).
uint8_t windowed_is_time_restricted(date_type const* date, time_type const* time, time_type const* sunrise,
                                    time_type const* sunset, MDB_dtm_type const* dtm, uint32_t count,
                                    uint32_t minutes, uint8_t mode);
// One chunk, at the configured date and time advanced by the travel time to posn: the flat
// distance from the calculation's start at its planning speed (0 without a calculation work
// area or without posn).
uint8_t check_time_restrictions(RTE_wa_type const* wa, date_type const* date, time_type const* time,
                                time_type const* sunrise, time_type const* sunset, scposn_type const* posn,
                                uint8_t windowed, MDB_dtm_type const* dtm, uint32_t count, uint8_t mode);
// Reads the modifier list at dtm_pos in chunks of 12; *holds_out = 1 when the restriction
// holds (only ever set, never cleared; without a date it does not hold). 0 or a read or
// format error.
unsigned rte_restriction_check_date_time_mods(RTE_wa_type const* wa, MDB_rte_nod_wa_type const* nod_wa,
                                              date_type const* date, time_type const* time,
                                              time_type const* sunrise, time_type const* sunset,
                                              scposn_type const* posn, uint32_t dtm_pos, uint8_t windowed,
                                              uint8_t* holds_out);

// The cost of a restriction that holds. pos_factor: the cosine (signed 1.31) for the flat
// distance from posn to dest, 0 for the estimate; truck_lvl the map's minimum safe truck
// level; *zone_out (optional) 1 inside an environmental zone, 2 outside.
uint32_t get_restriction_time_cost(MDB_rte_cfg_type const* cfg, int32_t pos_factor, scposn_type const* posn,
                                   MDB_rte_restriction_type const* restr, MDB_rte_transport_type const* trans,
                                   MDB_rte_nod_wa_type* nod_wa, MDB_adj_node_info_type const* adj,
                                   scposn_type const* dest, uint8_t truck_lvl, uint8_t* zone_out);
