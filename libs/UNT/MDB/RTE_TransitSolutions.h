// The solution of a transit search: the two entry chains behind the best meeting written as
// one array of solution nodes in route order, over the no longer needed workspace in the
// caller's memory block, with the scheduled departures of the rides fixed by a second pass.
#pragma once

#include <cstdint>

#include "MDB_Dates.h"

struct _rte_multi_entry_type;
struct _rte_multimodal_ws_type;
struct _RTE_multimodal_wa_type;
struct _RTE_multimodal_adj_type;
struct _MDB_multi_nod_wa_type;
struct _MDB_rte_multi_config_type;

struct _MDB_rte_multi_sol_node_type {
  uint32_t solRoadNode = 0xFFFFFFFFu;   // within its tile; all ones for a stop or access
  uint32_t solTransitId = 0xFFFFFFFFu;  // all ones for a road node
  uint32_t solLink = 0xFFFFFFFFu;       // link or strand of the leg that leaves the node
  uint32_t solMapId = 0;
  uint32_t solFlags = 0;  // bits 0-5 angle, 6 link direction, 13 front B (reverse), 14 no later departure, 15 access
  uint32_t solLegTime = 0;  // seconds
  uint32_t solWait = 0;     // seconds
  uint32_t solLegWalk = 0;  // metres
  date_type solDate;
  time_type solTime;
  date_type solNextDate;
  time_type solNextTime;
  uint8_t solManeuver = 31;  // bits 0-4; 31 none
  uint8_t solGuideFlags = 0;  // bits 0-3 instruction kind, bit 4 side known, bit 5 side
  uint8_t solMode = 0;
  uint8_t solRoadClass = 0;
};

constexpr uint32_t kRteSolFrontB = 1u << 13;
constexpr uint32_t kRteSolNoLater = 1u << 14;
constexpr uint32_t kRteSolAccess = 1u << 15;

struct MDB_rte_multi_sol_type {
  date_type solDate;
  time_type solTime;
  uint32_t solTotalTime = 0;  // seconds
  uint32_t solTotalWalk = 0;  // metres
  uint32_t solFirstWalk = 0, solFirstTime = 0;
  uint8_t solUntimed = 0;
  uint8_t solTransfers = 0;
  uint32_t solNodeCount = 0;
  _MDB_rte_multi_sol_node_type* solNodes = nullptr;
};

// Write the solution of the meeting (front A's entry, front B's entry) into the memory block:
// solutionCount 1, solutions, freeMem and freeMemSize set, the transit work area copied back.
// 0, or 2 when the block cannot hold it.
unsigned rte_multimodal_process_forward_solution(_RTE_multimodal_wa_type* wa, _rte_multimodal_ws_type* ws,
                                                 _rte_multi_entry_type* a, _rte_multi_entry_type* b);
unsigned rte_multimodal_process_reverse_solution(_RTE_multimodal_wa_type* wa, _rte_multimodal_ws_type* ws,
                                                 _rte_multi_entry_type* a, _rte_multi_entry_type* b);
// The departure pass: boarding nodes take their scheduled departure, wait and next departure.
// The last chosen adjacency goes to *chosen when given. Returns the last code of the
// next-departure search.
unsigned rte_multimodal_get_departure_times(_MDB_rte_multi_config_type const* cfg, _MDB_multi_nod_wa_type const* wa,
                                            _MDB_rte_multi_sol_node_type* nodes, uint32_t count,
                                            _RTE_multimodal_adj_type* chosen);
