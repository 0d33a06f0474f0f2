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

// 0, or a reader's failure. The walking pieces are left to the road manoeuvres of a later
// build: road nodes keep manoeuvre 0.
unsigned RTE_get_multimodal_guidance(void* map_cache, _MDB_multi_nod_wa_type const* transit, MDB_rte_multi_sol_type* sol,
                                     MDB_rte_goal_type const* start, MDB_rte_goal_type const* dest,
                                     MDB_rte_cfg_type const* road_cfg, _MDB_rte_multi_config_type const* cfg,
                                     uint8_t* scratch, uint32_t scratch_size);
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
