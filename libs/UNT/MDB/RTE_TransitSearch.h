// The transit search: two fronts over one set of search entries in the caller's memory block.
// Front A starts at the origin of the time query (the start, or the destination when the
// search runs backwards from an arrival time) and walks and rides; front B starts at the other
// end and only walks, until it reaches a road node with transit accesses. A route is found
// when the entry about to be expanded on one front stands where the other front has closed an
// entry of the same kind. Also the calculation work area that the transit routing entry fills.
#pragma once

#include <cstdint>

#include "MDB_TransitFile.h"
#include "RTE_MapCache.h"

struct _rte_multi_entry_type;
struct MDB_work_area_tag_type;
struct _rte_multimodal_ws_type;
struct _MDB_rte_multi_config_type;
struct MDB_rte_cfg_type;
struct MDB_rte_goal_type;
struct MDB_rte_nod_wa_type;
struct MDB_rte_multi_sol_type;

// What a progress report tells of an entry (all zero without one).
struct RTE_multi_summary_type {
  uint32_t mapId = 0;
  uint32_t linkId = 0;  // 24 bits
  uint32_t nodeId = 0;  // 24 bits, within the map
  uint8_t cls = 0;      // 1 road node, 2 stop or access
  uint8_t flags = 0;    // bit 7: an access
  uint32_t elapsed = 0;  // seconds
};

// Progress kinds: 1 an entry was expanded, 3 the fronts met, 7 the percentage of work done.
using RTE_multi_progress_cb_type = uint8_t (*)(uint8_t kind, RTE_multi_summary_type const* current,
                                               RTE_multi_summary_type const* parent, uint8_t percent, void* user);

struct RTE_multi_progress_type {
  RTE_multi_progress_cb_type cb = nullptr;
  void* user = nullptr;
  uint8_t enabled[8] = {};  // per kind
};

// Opens the transit data file of the map with the id into the work area (open flag 1) and
// sets *opened when the map has one. The context is the search work area for the map filter,
// the start goal elsewhere, and null for validation.
using RTE_transit_file_cb_type = unsigned (*)(void* context, uint32_t const* map_id, _MDB_multi_nod_wa_type* wa,
                                              uint8_t open, uint8_t* opened, void* user);

// The transit calculation work area.
struct _RTE_multimodal_wa_type {
  uint8_t* memBlock = nullptr;
  uint32_t memSize = 0;
  MDB_rte_nod_wa_type* startNodWa = nullptr;
  MDB_rte_goal_type* startGoal = nullptr;
  MDB_rte_nod_wa_type* destNodWa = nullptr;
  MDB_rte_goal_type* destGoal = nullptr;
  _MDB_rte_multi_config_type* config = nullptr;
  MDB_rte_cfg_type const* roadConfig = nullptr;
  RTE_transit_file_cb_type transitFileCb = nullptr;
  void* transitFileUser = nullptr;
  // The host's map loader for the tiles a walk enters across a tile edge and the tiles of
  // transit targets (none: only the ends' tiles), and its user data.
  RTE_map_nod_cb_type mapOpenCb = nullptr;
  void* mapOpenUser = nullptr;
  // A map work area for tiles of another series or family across a tile edge (none: those
  // are not searched).
  MDB_work_area_tag_type* auxMapWa = nullptr;
  RTE_multi_progress_type progress;
  void* mapCache = nullptr;
  _MDB_multi_nod_wa_type transitWa;
  uint8_t solutionCount = 0;
  MDB_rte_multi_sol_type* solutions = nullptr;
  uint8_t* freeMem = nullptr;
  uint32_t freeMemSize = 0;
};

// 0 with the solution in the work area; 1 cancelled; 2 memory exhausted; 3 no route or no
// usable transit data; other codes from the readers and the transit-file callback.
unsigned RTE_multimodal_calc(_RTE_multimodal_wa_type* wa);

// Lays the workspace and the block heap out in the memory block: 2 when it is too small.
unsigned rte_multimodal_allocate_workspace(_RTE_multimodal_wa_type* wa, _rte_multimodal_ws_type** ws);
void rte_multimodal_init_workspace(_RTE_multimodal_wa_type* wa, _rte_multimodal_ws_type* ws);
// The roots of both fronts and the start shortcut: 0, 1 cancelled, 2 memory, or a reader's code.
unsigned rte_multimodal_init_lists(_RTE_multimodal_wa_type* wa, _rte_multimodal_ws_type* ws);
// 1 without a callback or with the kind disabled, else the callback's answer (0 cancels).
uint8_t rte_multimodal_update_progress(uint8_t kind, _rte_multimodal_ws_type const* ws,
                                       _MDB_rte_multi_config_type const* cfg, _rte_multi_entry_type const* entry,
                                       RTE_multi_progress_type const* progress);
// Expands one entry of the current front and closes it: 0, 1 cancelled, 2 memory, or a
// reader's code (3 from a reader counts as 0).
unsigned rte_expand_multi_open_root(_rte_multi_entry_type* entry, _MDB_rte_multi_config_type const* cfg,
                                    _rte_multimodal_ws_type* ws, RTE_multi_progress_type const* progress);
