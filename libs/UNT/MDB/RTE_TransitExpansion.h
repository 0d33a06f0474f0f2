// The transit successors of a search entry of the transit search: the adjacencies of its
// stop, access or road node asked at the entry's time of day (and on the neighbouring day
// near midnight), admitted by mode, access and path rules, priced with the station
// allowances, access penalties, mode weights and transfers, and offered to the entry's
// front. Also the transit search's straight walking time, its mode folding and the decision
// between a forward and a reverse search.
#pragma once

#include <cstdint>

#include "MDB_Coordinates.h"
#include "MDB_Frame.h"
#include "MDB_TransitFile.h"
#include "RTE_EdgeNodes.h"
#include "RTE_MapCache.h"
#include "RTE_TransitAdjacencies.h"
#include "RTE_TransitLists.h"

struct _MDB_rte_multi_config_type;
struct _RTE_multimodal_wa_type;
struct MDB_rte_cfg_type;
struct MDB_rte_goal_type;
struct MDB_rte_nod_wa_type;
struct date_type;
struct time_type;

// What an expansion takes from the configuration and the speeds.
struct RTE_multi_expansion_config_type {
  uint16_t modeMask = 0;                                        // the admitted modes
  uint8_t foldedMode[RTE_multimodal_ride_ctx_type::kModes] = {};  // the mode each is counted as
  RTE_multimodal_ride_ctx_type rideCtx;                         // all but the current strand
};

// The part of the transit search's workspace that the transit expansion works on. Places are
// named by a slot of a table of map ids; the slots of tiles whose routing graph the search
// reads (the ends' tiles, the tiles a walk enters across a tile edge, the tiles of transit
// targets) are also tiles of its routing map cache, which owns the copies of the tiles the
// host's map loader brought. The road search's fields (the road configuration, road
// adjacencies, the link cache) join it with the walking expansion and the main loop.
struct _rte_multimodal_ws_type {
  static constexpr uint32_t kMaxSlots = 16;
  static constexpr uint32_t kMaxTransitAdjs = 128;
  _MDB_multi_nod_wa_type const* transitWa = nullptr;
  RTE_multi_fronts_type fronts;          // the current front is fronts.front (0: A, 1: B)
  uint8_t restrictedLinkOk[2] = {1, 1};  // per front
  scposn_type targetPos[2] = {};         // the position of the goal each front heads for
  uint32_t targetGoalFlags[2] = {};      // that goal's flags (bit 11 keeps restricted links allowed)
  uint32_t maxHeur = 0xFFFFFFFFu;
  uint32_t straightTime = 0;
  uint32_t walkHeurSpeed = 0, transitHeurSpeed = 0;  // cm/s
  uint16_t startMinutes = 0;
  uint8_t queryDay = 1;  // 1-7, Sunday first
  uint8_t reverse = 0;
  uint8_t transitAllowed = 1;
  uint32_t cosine = 1u << 31;  // of the goals' mean latitude, 2^31 = 1
  RTE_multimodal_speed_type modeSpeeds[RTE_multimodal_ride_ctx_type::kModes] = {};
  uint32_t mapIds[kMaxSlots] = {};
  uint16_t mapCount = 0;
  uint16_t maxMaps = 8;
  _RTE_multimodal_adj_type transitAdjs[kMaxTransitAdjs];
  // What every expansion takes from the configuration, worked out once by the search
  // (rte_multi_hoist_config); while `hoisted` is 0 each expansion works it out itself.
  uint8_t hoisted = 0;
  RTE_multi_expansion_config_type once;

  // The main loop's part: the calculation it serves, the goals of the fronts, the road node
  // work areas by slot (the tiles of the two ends), the progress state and the heap.
  static constexpr uint32_t kMaxRoadAdjs = 30;
  _RTE_multimodal_wa_type* calc = nullptr;
  MDB_rte_cfg_type const* roadConfig = nullptr;
  MDB_rte_goal_type const* targetGoal[2] = {};  // per front; the origin is the other front's target
  int16_t targetMapSlot[2] = {-1, -1};          // the slot of the other front's origin
  MDB_rte_nod_wa_type* nodWa[kMaxSlots] = {};
  uint32_t minHeurSeen = 0xFFFFFFFFu;
  uint8_t percent = 0;
  uint8_t otherEndHasTransit = 0;
  uint8_t stopped = 0;  // a progress cancel was answered
  mdb_blk_heap_wa_type heap{};
  MDB_multi_record_cache_type* recordCache = nullptr;  // in the search's memory; null: none
  // The closed lists' filters, lent with the record cache (null: none).
  uint64_t* closedFilter[2] = {};
  uint32_t closedFilterBits = 0;

  // The routing map cache (unused while its table is null), its index of each slot (-1: the
  // slot has no tile in it), its table and nodes, and the tile-edge step's request.
  RTE_map_cache_type mapCache;
  int16_t cacheNdx[kMaxSlots] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  MDB_rte_nod_wa_type* cacheTbl[kMaxSlots] = {};
  RTE_map_cache_node_type cacheNodes[kMaxSlots];
  RTE_edge_transit_req_type edge;
  uint8_t* tileMemory = nullptr;  // the map loader's candidates, then the copies' slots
};

// mph to cm/s, as the search keeps its speeds.
uint32_t rte_multi_speed_cms(uint32_t mph);
// The straight walking time in seconds between two positions at a speed in cm/s (0 for 0).
uint32_t rte_multi_straight_time(scposn_type const* a, scposn_type const* b, uint32_t cosine, uint32_t speed);
// Whether the search runs backwards from the arrival: the departure lies before it.
bool rte_multi_is_reverse(date_type const* depart_date, time_type const* depart_time, date_type const* arrive_date,
                          time_type const* arrive_time);
// The mode a ride of mode m is counted as: m when it is enabled, else its substitute.
uint8_t rte_multi_fold_mode(_MDB_rte_multi_config_type const* cfg, uint8_t mode);
// The modes whose rides are admitted (bit m), directly or folded.
uint16_t rte_multi_mode_mask(_MDB_rte_multi_config_type const* cfg);
// Works out once, for a search whose configuration does not change, what every expansion
// takes from it (the workspace's speeds are set first).
void rte_multi_hoist_config(_rte_multimodal_ws_type* ws, _MDB_rte_multi_config_type const* cfg);
// Seeds the workspace's speeds from the configuration.
void rte_multi_init_speeds(_rte_multimodal_ws_type* ws, _MDB_rte_multi_config_type const* cfg);
// Minutes of the day of a time, one more when its seconds are not 0.
uint32_t rte_multi_minutes(time_type const& time);
// In reverse mode: whether the departure advanced by `seconds` lies after the arrival.
bool rte_multi_after_arrival(_MDB_rte_multi_config_type const* cfg, uint32_t seconds);
// Whether an entry `ahead` minutes (its time plus estimate) from the search's start lies near
// the day's boundary, so that its expansion also asks the other day (entry flag bit 31):
// forward past 23:00, reverse before 01:00.
inline bool rte_multi_near_day_boundary(_rte_multimodal_ws_type const* ws, uint32_t ahead) {
  return ws->reverse ? ws->startMinutes <= ahead + 60 : ws->startMinutes + ahead > 1379;
}
// The penalty of an access with these adjacency flags; all ones when a restricted access has
// no configured penalty.
uint32_t rte_multi_access_penalty(_MDB_rte_multi_config_type const* cfg, uint16_t flags);
// A search entry from the workspace's heap, a closed dead end freed first when it is full.
_rte_multi_entry_type* rte_multi_alloc_entry(_rte_multimodal_ws_type* ws);
// The slot of a map in the workspace, adding it: 0, or 2 when maxMaps maps are held.
unsigned rte_multimodal_add_map(_rte_multimodal_ws_type* ws, uint32_t map_id, int16_t* slot);
// The slot of a tile whose routing graph the search reads, adding the tile to the search's
// map cache (as a copy when it is a candidate of the cache's map buffer): 0; 2 when maxMaps
// maps are held; or the cache's refusal.
unsigned rte_multimodal_add_map(_rte_multimodal_ws_type* ws, MDB_rte_nod_wa_type* tile,
                                _MDB_rte_multi_config_type const* cfg, int16_t* slot);
// The routing graph of a slot (through the map cache for its tiles, reopened as needed); null
// when the slot has none.
MDB_rte_nod_wa_type* rte_multi_tile(_rte_multimodal_ws_type* ws, uint32_t slot);
// Closes the work areas the search's map cache copied (the tiles the host's loader brought).
void rte_multi_release_tiles(_rte_multimodal_ws_type* ws);

// The transit successors of the entry, offered to the current front: 0 or a failure code
// (2: memory or map slots exhausted).
unsigned expand_multi_adjs(_rte_multi_entry_type* entry, MDB_rte_node_block_type* block, MDB_rte_node_info_type* node,
                           _MDB_rte_multi_config_type const* cfg, _rte_multimodal_ws_type* ws, void* unused);
