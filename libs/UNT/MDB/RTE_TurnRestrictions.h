// Restrictions met while the route search steps over a node: for every adjacency leaving the
// node, whether a restriction record forbids or charges the move (multi-node records are
// matched against the path by which the search reached the node), whether one changes the
// link's speed or one-way bits, and whether the move enters an environmental zone or a
// restriction group. Also whether a link counts as the truck's preferred network.
#pragma once

#include <cstdint>

struct RTE_wa_type;
struct RTE_srch_wa_type;
struct RTE_olist_entry_tag;
struct MDB_adj_node_info_type;
struct MDB_rte_node_info_type;
struct MDB_rte_node_block_type;
struct MDB_rte_nod_wa_type;
struct MDB_rte_cfg_type;
struct scposn_type;

// Fills the per-adjacency outputs for the `count` adjacencies of the node that `entry` stands
// on: restr_cost[i] is raised to the highest cost found (0xFFFFFFFF prohibited; the caller
// initialises it); the optional markers: zone_mark (0 none, 1 in an environmental zone, 2 a
// zone record that does not apply), group_mark (a restriction-group record applies),
// exempt_mark (an extra-cost exemption applies), avoid_mark (an avoid-list record applies).
// prev_node, when not all ones, is the node before the entry's parent on the path. list_ofst
// is where the node's restriction offsets start; truck_lvl the map's minimum safe truck
// level. 0, or the error of a record read.
unsigned rte_apply_turn_restrictions(RTE_wa_type* wa, RTE_srch_wa_type* srch, RTE_olist_entry_tag const* entry,
                                     MDB_adj_node_info_type* adjs, uint8_t count,
                                     MDB_rte_node_info_type const* node_info, MDB_rte_node_block_type* block,
                                     uint32_t prev_node, uint32_t list_ofst, uint32_t* restr_cost, uint8_t truck_lvl,
                                     uint8_t* zone_mark, uint8_t* group_mark, uint8_t* exempt_mark,
                                     uint8_t* avoid_mark);
// The two costs of crossing a zone border that follow the arriving entry rather than the
// node, as rte_apply_turn_restrictions adds them: a restriction group's cost (with the zone
// border check) before the node's block and graph records are read, and the environmental
// zone's cost (with the zone check) after them, from the zone marks they leave.
void rte_apply_zone_group_costs(RTE_wa_type const* wa, RTE_srch_wa_type const* srch,
                                RTE_olist_entry_tag const* entry, uint8_t count, uint32_t* restr_cost,
                                uint8_t const* group_mark);
void rte_apply_env_zone_costs(RTE_wa_type const* wa, RTE_srch_wa_type const* srch, RTE_olist_entry_tag const* entry,
                              uint8_t count, uint32_t* restr_cost, uint8_t const* zone_mark);

// The same for one adjacency, without the markers.
unsigned rte_is_turn_restricted(RTE_wa_type* wa, RTE_srch_wa_type* srch, RTE_olist_entry_tag const* entry,
                                MDB_adj_node_info_type* adj, MDB_rte_node_info_type const* node_info,
                                MDB_rte_node_block_type* block, uint32_t prev_node, uint32_t list_ofst,
                                uint32_t* cost, uint8_t truck_lvl);

// Area speeds and zones of the block-level and the graph-file-level records for each
// adjacency with a node (speed_found and zone_mark per adjacency). 0 or a read error.
unsigned rte_apply_block_restrictions(RTE_wa_type* wa, MDB_adj_node_info_type* adjs, uint8_t count,
                                      MDB_rte_node_info_type const* node_info, MDB_rte_node_block_type const* block,
                                      MDB_rte_nod_wa_type* nod_wa, uint8_t* speed_found, uint8_t* zone_mark);

struct MDB_rte_restriction_type;
struct MDB_rte_transport_type;

// Where the link-level restriction list of a node starts: reads the node (and its block) and
// its adjacency list; *list_ofst 0 when the node has no restriction list. 0 or a read error.
unsigned rte_node_restriction_list(MDB_rte_nod_wa_type* nod, MDB_rte_cfg_type const* cfg,
                                   MDB_rte_node_block_type* block, MDB_rte_node_info_type* node, uint32_t* list_ofst);
// The transport information of a truck's transport restriction (type 17): *out points at
// trans when there is one, else null. 0 or a read error.
unsigned rte_restriction_transport(MDB_rte_nod_wa_type* nod, MDB_rte_cfg_type const* cfg,
                                   MDB_rte_restriction_type const* r, MDB_rte_transport_type* trans,
                                   MDB_rte_transport_type const** out);

// A cost of a restriction in the unit of the cost model: fuel x the average fuel rate of
// category 0, distance x time_to_distance, time as is; 0 and all ones stay.
uint32_t rte_convert_restriction_cost(RTE_wa_type const* wa, uint32_t cost);

// *preferred_out = 1 when a link with preferred mask prfrd_mask counts as preferred for the
// configured truck at posn on the way to dest. 0.
unsigned RTE_is_preferred(MDB_rte_cfg_type const* cfg, uint32_t prfrd_mask, scposn_type const* posn,
                          scposn_type const* dest, uint8_t* preferred_out);

// Opens (lends) the routing graph work area of a map for the path check: 0, or 3 when the
// map is not in the calculation's map cache. rte_open_cache_map_cb does so from the map
// cache of the calculation work area passed as data.
using RTE_open_map_cb_type = unsigned (*)(uint32_t map_id, MDB_rte_nod_wa_type** out, void* data);
unsigned rte_open_cache_map_cb(uint32_t map_id, MDB_rte_nod_wa_type** out, void* data);

// Restrictions over a path of n nodes (local node ids and their map ids; node all ones
// unknown), in travel order when ascending, else against it: the link-level records of the
// path's first node in travel order whose nodes are the path from there (two-node records
// left out with skip_two_node). A record that prohibits sets *restricted_out; finite costs
// raise *cost_out (with target_idx < n, only records that have that position as an inner
// node). With target_idx2 < n only records that contain that position count. 0; 1 when a
// record for both directions has other than two nodes; or a read error.
unsigned RTE_is_generic_path_restricted(uint32_t const* node_ids, uint32_t const* map_ids, uint32_t n,
                                        uint8_t ascending, uint8_t skip_two_node, uint8_t* restricted_out,
                                        uint32_t* cost_out, uint32_t target_idx, uint32_t target_idx2,
                                        MDB_rte_cfg_type const* cfg, scposn_type const* posn, int32_t pos_factor,
                                        RTE_wa_type* wa, RTE_open_map_cb_type open_map, void* open_map_data);
// The same over positions from..to (inclusive, either order) of a path of global node ids:
// the ids are split into node and map, the check runs from `from`, and the cost comes back
// in the cost model's unit. target_pos, a position of node_ids (outside from..to: none), is
// the place that a record must contain to count, and be an inner node of for its cost. It is
// a place, not a node id: a path can name one node twice (a joined path ends at the far end
// of a route end's link, and that can be a junction the route passed: start on one link of a
// junction, goal on another, the fronts meeting there), and a record counts only when it
// contains the passage asked about, not another one of the same node.
unsigned rte_is_path_restricted(RTE_wa_type* wa, uint32_t const* node_ids, uint32_t from, uint32_t to,
                                uint8_t skip_two_node, uint8_t* restricted_out, uint32_t* cost_out,
                                uint32_t target_pos);
