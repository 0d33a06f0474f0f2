// Guidance of a transit solution: every transit node gets its instruction (enter or leave a
// station, board, stay on, change, alight), nodes that guidance does not need are merged; and
// the validation that re-times a stored solution for a new departure and tells whether its
// rides still run.
#pragma once

#include <cstdint>

#include "MDB_Dates.h"
#include "RTE_TransitSearch.h"

struct MDB_rte_multi_sol_type;
struct _MDB_rte_multi_sol_node_type;
struct MDB_rte_goal_type;
struct MDB_rte_cfg_type;
struct MDB_rte_nod_wa_type;
struct MDB_uline_type;

// Instruction kinds (solGuideFlags bits 0-3).
enum : uint8_t {
  kRteGuideStay = 0,
  kRteGuideEnter = 2,
  kRteGuideLeave = 3,
  kRteGuideBoard = 4,
  kRteGuideAlight = 5,
  kRteGuideChange = 6,
  kRteGuideStopOnly = 8,
};

struct RTE_map_cache_type;
struct RTE_wa_type;
struct MDB_rte_node_id_type;
struct MDB_work_area_tag_type;

// Labels the transit nodes, builds the walking pieces' manoeuvres with the road manoeuvre
// builder over the tiles of the map cache (without one the road nodes keep manoeuvre 0) and
// merges the nodes guidance does not need: 0; 2 when the scratch memory cannot hold the
// calculation work area and one route node per solution node (the solution is then only
// labelled and merged); or the failure of a piece.
unsigned RTE_get_multimodal_guidance(RTE_map_cache_type* map_cache, _MDB_multi_nod_wa_type const* transit,
                                     MDB_rte_multi_sol_type* sol,
                                     MDB_rte_goal_type const* start, MDB_rte_goal_type const* dest,
                                     MDB_rte_cfg_type const* road_cfg, _MDB_rte_multi_config_type const* cfg,
                                     uint8_t* scratch, uint32_t scratch_size);
// The goal of a road node of the solution: standing on the node, on the link the solution
// leaves it by (the node is a routing node already, so no snapping onto the network is done;
// map_wa and line are not used). 1 for a node that is not a road node; the node read's codes.
unsigned create_goal(MDB_rte_nod_wa_type* nod_wa, MDB_work_area_tag_type* map_wa, _MDB_rte_multi_sol_node_type const* node,
                     MDB_uline_type* line, MDB_rte_goal_type* goal);
// One route node of a walking piece from a road node of the solution (prev and next: its
// neighbours in the solution, null at the ends; goal: the piece's goal at this end, or null).
// Its angle, divided by 4, goes into the route node's flags and the solution node's bits 0-5.
unsigned create_rte_node(RTE_wa_type* wa, _MDB_multi_nod_wa_type const* transit, _MDB_rte_multi_sol_node_type* node,
                         _MDB_rte_multi_sol_node_type const* prev, _MDB_rte_multi_sol_node_type const* next,
                         MDB_rte_node_id_type* out, MDB_rte_goal_type const* goal, MDB_work_area_tag_type* map_wa);
// The heading (256 steps a turn, 0 north) of the walk between the road node and the access:
// along the link between the access's two road nodes (reversed on the near side), or along the
// node's adjacency on the access's link on the access's side. far: the walk leaves the access
// for the road node. 0; 3 when the access has no road node or the node no adjacency on its
// link (the snapping of the access onto the network is not done here); readers' codes.
unsigned get_access_bearing(RTE_wa_type* wa, MDB_rte_nod_wa_type* nod_wa, _MDB_multi_nod_wa_type const* transit,
                            uint32_t road_node, uint32_t access_id, uint8_t far, uint8_t* heading,
                            MDB_work_area_tag_type* map_wa);
// The turn at the node from the incoming link (travelled in direction in_dir, the adjacency
// direction bit) onto the outgoing one, 256 steps a turn (0 straight on): given headings are
// used as they are, missing ones read from the node's adjacencies. 0; 3 when a link is not at
// the node; 1 when the map is not in the work area's cache; readers' codes.
unsigned get_turn_angle(RTE_wa_type* wa, uint32_t map_id, uint32_t in_link, uint8_t in_dir, uint32_t node,
                        uint32_t out_link, uint8_t out_dir, uint8_t const* in_heading, uint8_t const* out_heading,
                        uint8_t* angle);

// The instruction kind of a transit node between its neighbours (null at the ends).
uint8_t rte_multimodal_guide_kind(_MDB_multi_nod_wa_type const* transit, _MDB_rte_multi_sol_node_type const* prev,
                                  _MDB_rte_multi_sol_node_type const* node, _MDB_rte_multi_sol_node_type const* next);

using RTE_validate_nod_cb_type = unsigned (*)(uint32_t map_id, MDB_rte_nod_wa_type* nod_wa, void* user);

struct MDB_rte_validate_wa_type {
  RTE_validate_nod_cb_type nodCb = nullptr;
  void* nodUser = nullptr;
  RTE_transit_file_cb_type transitCb = nullptr;
  void* transitUser = nullptr;
  _MDB_rte_multi_config_type const* config = nullptr;
};

// 0 with the arrival in *time and *date; 3 with fewer than 3 nodes or a ride that no longer
// runs (the time reached so far returned); or a callback or reader failure.
unsigned RTE_multimodal_validate(MDB_rte_validate_wa_type* wa, _MDB_rte_multi_sol_node_type* nodes, uint32_t count,
                                 uint32_t extra_sec, time_type* time, date_type* date);
unsigned MDB_multimodal_validate(MDB_rte_validate_wa_type* wa, _MDB_rte_multi_sol_node_type* nodes, uint32_t count,
                                 uint32_t extra_sec, time_type* time, date_type* date);
