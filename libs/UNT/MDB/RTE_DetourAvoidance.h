// Detour avoidance of the route search: whether a road is a main road (one the configuration
// says to stay on), the detour depth that follows a path for a few steps after it leaves a
// main road, and the verdict on whether the road the path reached leads back to the main road
// within the maximum detour length, so that the detour was avoidable.
#pragma once

#include <cstdint>

struct MDB_rte_cfg_type;
struct MDB_adj_node_info_type;
struct RTE_wa_type;
struct RTE_list_entry_base_tag;
struct RTE_srch_wa_type;
struct MDB_rte_nod_wa_type;

#include "MDB_Coordinates.h"

// The main-road settings of a calculation. Defaults from rte_init_detour_config.
struct RTE_detour_cfg_type {
  uint8_t on;                  // detour avoidance switch
  uint8_t class_thresh[15];    // per road class: 255 never a main road, 0 always, else minimum mph
  uint8_t single_thresh_on;    // use single_thresh instead of the per-class values
  uint16_t single_thresh;      // mph
  uint8_t max_detour_km;       // maximum detour length
  uint8_t quiet_progress;      // silences the detailed progress report of an avoidable detour
};

void rte_init_detour_config(RTE_detour_cfg_type* dcfg);

// Attribute bit of a search entry whose arriving link is a main road (bits 5-7 hold the
// link's speed category).
constexpr uint32_t RTE_ATTR_MAIN_ROAD = 1u << 22;
// Progress kind of an avoidable detour.
constexpr uint8_t RTE_PROGRESS_AVOIDABLE_DETOUR = 9;

// Whether a road of this class, speed class, limit offset and unit is a main road. Vehicle
// kind 6 (truck) takes every road of a class with a threshold as a main road.
bool RTE_is_avoid_detour(MDB_rte_cfg_type const* cfg, RTE_detour_cfg_type const* dcfg, uint8_t road_class,
                         uint8_t speed_class, uint8_t limit_offset, uint8_t mph);
// The same with the search's settings and the adjacency's road class (attribute bits 10-14),
// speed class (flag bits 14-16), limit offset and mph bit. False without detour settings.
bool RTE_is_adj_avoid_detour(RTE_wa_type* wa, MDB_adj_node_info_type const* adj);

// The child's detour depth (its link id is kept): 0 on a main road; the parent's depth + 1
// when the parent has one (saturating at 255); 1 when the parent lies on a main road and the
// marker is not -1; else 0.
void rte_set_avoid_detour_depth(RTE_wa_type* wa, RTE_list_entry_base_tag const* parent, RTE_list_entry_base_tag* child,
                                int32_t adj_marker, uint32_t ignored);

// The approximate distance in metres between two positions: max(M, 7/8 M + 1/2 m) of the
// latitude difference and the cosine-scaled longitude difference, rounded.
uint32_t rte_detour_approx_dist_m(scposn_type const& a, scposn_type const& b);

// The verdict once a walk from start along the road reached the exit's link after walked_m
// metres, with the estimated point the last step reached: the detour length and whether it is
// below max_m.
bool rte_detour_is_avoidable(scposn_type const& start, scposn_type const& exit, scposn_type const& reached,
                             uint32_t walked_m, uint32_t max_m, uint32_t* detour_m);

// A node of a path: its local node id (0xFFFFFFFF none), the link it was reached over
// (0xFFFFFFFF none), its map and position.
struct path_node_info_type {
  uint32_t node_id = 0xFFFFFFFF;
  uint32_t link_id = 0xFFFFFFFF;
  uint32_t map_idx = 0;
  scposn_type posn{};
};

// Reads the node and gives its position; the read's code.
unsigned get_node_pos(RTE_wa_type* wa, MDB_rte_nod_wa_type* nod, uint32_t node_id, scposn_type* out);

// The point reached from pos after len_m metres along a heading (256 a circle, clockwise
// from north), on a flat earth scaled by the cosine of the latitude.
scposn_type rte_detour_estimate_position(scposn_type const& pos, uint8_t heading, uint32_t len_m);

// Walks from the start along its road (adjacencies of the given direction, 1 forward, on the
// current link, or the only one) towards the exit's link, at most 255 steps and the maximum
// detour length; on reaching it, sets *avoidable when the detour length is below the maximum.
// A walk that cannot go on (no adjacency, access denied, an avoided step, a step into another
// map) ends without a verdict. The walk stays in the start's map (map_idx). 0, or a read code
// other than 2 and 3.
unsigned search_avoid_detour_path(RTE_wa_type* wa, MDB_rte_nod_wa_type* nod, path_node_info_type const* start,
                                  path_node_info_type const* exit, uint8_t dir, uint32_t stop_link,
                                  uint8_t* avoidable);

// Where the path of the entry left the main road: the ancestor the entry's detour depth
// leads back to (the entry itself at depth 0 when it lies on a main road), with its local
// node, the link it was reached over, its map slot and position. The record keeps no node and
// no link when there is none. 0, or the node read's code.
unsigned get_last_avoid_detour_info(RTE_wa_type* wa, RTE_srch_wa_type const* srch, RTE_list_entry_base_tag const* entry,
                                    path_node_info_type* out);

// The check while the entry is expanded over an adjacency that is a main road (the
// adjacency's far node lies in map slot map_idx at end_posn): for an entry off the main road,
// whether walking back along the reached road from the adjacency's end meets the link the
// path left the main road by within the maximum detour length. With a verdict of avoidable
// the per-entry progress hook hears of it (kind 9) unless the settings silence it. The walk's
// code, or the hook's non-zero answer.
unsigned rte_is_avoidable_detour(RTE_wa_type* wa, RTE_srch_wa_type* srch, RTE_list_entry_base_tag const* entry,
                                 MDB_adj_node_info_type const* adj, int32_t map_idx, scposn_type const* end_posn,
                                 uint8_t* avoidable);

// The check on a solution: the meeting entry's half left a main road; the other half
// (closed, from the meeting node back to its origin) is followed to its first link that is a
// main road, and the road is walked back from that link's far end towards the exit. 0 (a
// node that cannot be read counts as 0), the walk's code or the hook's non-zero answer.
unsigned rte_is_sol_avoidable_detour(RTE_wa_type* wa, RTE_srch_wa_type* srch, RTE_list_entry_base_tag const* entry,
                                     RTE_list_entry_base_tag const* closed, uint8_t* avoidable);
