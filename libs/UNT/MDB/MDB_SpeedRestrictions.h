// Speed restrictions and environmental zones of a link: the restriction records of the
// three levels (the node's own list, its block, the graph file) that concern the vehicle and
// hold at the time of travel lower the speed pair of an adjacency (category, limit index,
// mph flag), and zone records tell whether a link lies in a low-emission zone.
//
// Speed pairs: category 0-7, limit index 0-6 (7: none); (c1, l1) is lower than (c2, l2)
// when c1 < c2, or c1 = c2 and l1 < l2. Packed speed bytes: bits 0-2 category, bits 3-5
// limit index, bit 6 mph, bit 7 kept as the caller had it. Zone results: 0 no zone record,
// 1 in a zone, 2 a zone record exists but the link is outside (or the vehicle is exempt).
#pragma once

#include <cstdint>

#include "MDB_RestrictionData.h"

struct MDB_rte_cfg_type;
struct MDB_adj_node_info_type;
struct RTE_wa_type;

// Whether the pair (c1, l1) is lower than (c2, l2).
inline bool rte_speed_pair_lower(uint8_t c1, uint8_t l1, uint8_t c2, uint8_t l2) {
  return c1 < c2 || (c1 == c2 && l1 < l2);
}
// The midpoint rule of a subtype-0 speed restriction (cat, lim) on a link of category c0 of
// at least 4: a slower category is met halfway, and the limit index halved when the
// restriction's category is below the middle (index 7 stays 7).
void rte_speed_midpoint(uint8_t c0, uint8_t* cat, uint8_t* lim);

// The adjacency's speed value in 0.1 m/s (0: none), in the record's first reserved
// 16-bit field.
uint16_t rte_adj_speed_value(MDB_adj_node_info_type const* adj);

// Writes a speed pair into the adjacency: category, limit index, unit and the speed value
// (0.1 m/s) of that pair.
void rte_set_adj_speed_pair(MDB_adj_node_info_type* adj, uint8_t cat, uint8_t lim, uint8_t mph);
// Whether a record holds at the time of travel (at posn) and for the vehicle: its date and
// time modifiers (a timed record needs a configured date unless timed restrictions always
// hold), then its transport modifiers, each of which must restrict the vehicle. wa: the
// calculation whose start and planning speed give the time posn is passed at (null: the
// departure time). 0 with *holds_out set, or a read error.
unsigned rte_restriction_holds(MDB_rte_nod_wa_type* nod_wa, RTE_wa_type const* wa, MDB_rte_cfg_type const* cfg,
                               MDB_rte_restriction_type const* restr, scposn_type const* posn, uint8_t windowed,
                               uint8_t* holds_out);

// The speed of a speed restriction (type 8) or of a truck's transport restriction with a
// speed (type 17): 1 with a pair, else 0.
uint8_t cnvrt_speed(MDB_rte_restriction_type const* restr, MDB_rte_cfg_type const* cfg, MDB_rte_nod_wa_type* nod_wa,
                    uint8_t* cat_out, uint8_t* lim_out, uint8_t* mph_out, uint8_t include_timed);
// An area speed (type 19) in the unit asked for: 1 with a pair, else 0.
uint8_t cnvrt_admin_speed(MDB_rte_restriction_type const* restr, MDB_rte_cfg_type const* cfg,
                          MDB_rte_nod_wa_type const* nod_wa, uint8_t* cat_out, uint8_t* lim_out, uint8_t want_mph);
// An area speed in its own unit.
void fetch_admin_speed(MDB_rte_restriction_type const* restr, uint8_t* cat_out, uint8_t* lim_out, uint8_t* mph_out);

// Applies the speed restrictions of all levels to adj (the node's link-level list at
// list_ofst). lower_link: speed restrictions of subtype 0 lower the adjacency too;
// apply_area: the area speed found lowers it. Optional packed outputs: the lowest subtype-0
// speed of the link and the area speed. 0, or a read error.
unsigned RTE_find_speed_restr(MDB_rte_nod_wa_type* nod_wa, RTE_wa_type const* wa, MDB_rte_cfg_type const* cfg,
                              MDB_rte_node_info_type const* node_info, MDB_rte_node_block_type const* block,
                              uint32_t list_ofst, uint8_t windowed, uint8_t lower_link, uint8_t apply_area,
                              MDB_adj_node_info_type* adj, uint8_t* link_speed_out, uint8_t* area_speed_out);
// Area speeds and zones of the block-level and the graph-file-level records, updating the
// values given. 0 or a read error.
unsigned RTE_find_block_restr(MDB_rte_nod_wa_type* nod_wa, RTE_wa_type const* wa, MDB_rte_cfg_type const* cfg,
                              MDB_rte_node_info_type const* node_info, MDB_rte_node_block_type const* block,
                              uint8_t windowed, MDB_adj_node_info_type const* adj, uint8_t* area_cat,
                              uint8_t* area_lim, uint8_t* area_mph, uint8_t* area_found, uint8_t* zone_out);
unsigned RTE_find_nod_restr(MDB_rte_nod_wa_type* nod_wa, RTE_wa_type const* wa, MDB_rte_cfg_type const* cfg,
                            MDB_rte_node_info_type const* node_info, MDB_rte_node_block_type const* block,
                            uint8_t windowed, MDB_adj_node_info_type const* adj, uint8_t* area_cat, uint8_t* area_lim,
                            uint8_t* area_mph, uint8_t* area_found, uint8_t* zone_out);

// The zone alone from the block-level or from the graph-file-level records (a scratch area
// speed, windowed time checks): *zone_out is updated as those scans do. 0 or a read error.
unsigned rte_find_block_level_env_zone_restr(RTE_wa_type const* wa, MDB_rte_cfg_type const* cfg,
                                             MDB_rte_nod_wa_type* nod_wa, MDB_rte_node_info_type const* node_info,
                                             MDB_rte_node_block_type const* block, MDB_adj_node_info_type const* adj,
                                             uint8_t* zone_out);
unsigned rte_find_nod_level_env_zone_restr(RTE_wa_type const* wa, MDB_rte_cfg_type const* cfg,
                                           MDB_rte_nod_wa_type* nod_wa, MDB_rte_node_info_type const* node_info,
                                           MDB_rte_node_block_type const* block, MDB_adj_node_info_type const* adj,
                                           uint8_t* zone_out);

// The zone of the link link_id at node node_id: the adjacency towards *far_node, or (dir
// given) the one whose direction bit is *dir, whose far node then goes to *far_node.
// 0 (zone 0 when no such adjacency); 1 when the node has no adjacency along the link; or a
// read error.
unsigned rte_find_env_zone_restr(RTE_wa_type const* wa, MDB_rte_nod_wa_type* nod_wa, MDB_rte_cfg_type const* cfg,
                                 uint32_t node_id, uint32_t* far_node, uint32_t link_id, uint8_t const* dir,
                                 uint8_t* zone_out);
unsigned RTE_find_env_zone_restr(MDB_rte_nod_wa_type* nod_wa, MDB_rte_cfg_type const* cfg, uint32_t node_id,
                                 uint32_t far_node, uint32_t link_id, uint8_t* zone_out);

// The limit of one speed restriction record on the adjacency from the node: 0 with its
// subtype (8 for other types), its limit (MDB_get_speed_lmt), unit and whether it is timed;
// 3 when it gives none; 1 for missing outputs. Untimed records count only with
// include_timed (their speed is already the adjacency's).
unsigned RTE_get_speed_restr_typ_lmt_ex(MDB_rte_nod_wa_type* nod_wa, MDB_rte_node_info_type const* node_info,
                                        MDB_rte_restriction_type const* restr, MDB_adj_node_info_type const* adj,
                                        void const* spare, MDB_rte_cfg_type const* cfg, uint8_t* type_out,
                                        uint8_t* lmt_out, uint8_t* unit_out, uint8_t include_timed,
                                        uint8_t* timed_out);
unsigned RTE_get_speed_restr_typ_lmt(MDB_rte_nod_wa_type* nod_wa, MDB_rte_node_info_type const* node_info,
                                     MDB_rte_restriction_type const* restr, MDB_adj_node_info_type const* adj,
                                     void const* spare, MDB_rte_cfg_type const* cfg, uint8_t* type_out,
                                     uint8_t* lmt_out, uint8_t* unit_out);
