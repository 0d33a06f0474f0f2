// The neighbours of one place of the transit search: the rides and walks of a stop's or an
// access's segment list, the road nodes an access stands on, the accesses standing on a road
// node and the stop behind an access, merged under a filter; scheduled rides are timed
// against their departure schedules, transfers priced and walking lengths turned into times.
// Also the nearest stop of a road node's accesses.
#pragma once

#include <cstdint>

#include "MDB_Coordinates.h"

struct _MDB_multi_nod_wa_type;
struct MDB_nod_wa_type;
struct MDB_rte_nod_wa_type;
struct MDB_rte_node_block_type;
struct MDB_rte_node_info_type;

// What a place of the transit search is.
enum : uint8_t {
  kRteMultiKindRoadAccess = 0,  // an access reached from a road node
  kRteMultiKindAccess = 1,
  kRteMultiKindStop = 2,
  kRteMultiKindRoadNode = 3,  // a road node reached from an access
};

// The transit mode of walking.
constexpr uint8_t kRteMultiModeWalk = 1;

// An adjacency as a source produces it.
struct _rte_prv_multimodal_adj {
  uint32_t targetId = 0;
  uint32_t targetMapId = 0;
  uint32_t strandId = 0xFFFFFFFFu;
  uint32_t strandRef = 0;
  uint32_t cost = 0;        // seconds for rides, metres for walks
  uint32_t roadOffset = 0;  // metres between the road and the access
  scposn_type position{};
  uint32_t scheduleRef = 0xFFFFFFFFu;
  uint16_t accessFlags = 0;
  uint8_t kind = 0;
  uint8_t sideFlag = 0;
  uint8_t mode = 0;
  uint8_t walkFlag = 0;
  uint8_t travelDir = 0;
};

// A road access record of the routing graph's access section.
struct _rte_entrance_record_type {
  uint8_t accFlags = 0;  // bit 0 along a link, bit 1 side, bits 2-3 direction, bits 4-5 offset exponent
  uint32_t nodeId = 0;
  uint8_t linkNumber = 0;  // the index in the node's block of the link that carries the access
  uint32_t offRoad = 0;  // metres between the road and the access
  uint32_t along = 0;    // metres along the link from the node
  scposn_type position{};
};

// The state of the walk over a road node's access list.
struct _rte_prv_transit_adj_wa {
  uint32_t pos = 0;    // file offset of the next index
  uint32_t left = 0;   // indices still to read
  uint32_t width = 0;  // bytes of one index
};

struct RTE_multimodal_adj_req_type {
  _MDB_multi_nod_wa_type const* transit = nullptr;  // may be absent
  MDB_rte_nod_wa_type* nodWa = nullptr;
  MDB_rte_node_block_type* block = nullptr;  // of the place when it is a road node
  MDB_rte_node_info_type* node = nullptr;
  uint32_t const* cosine = nullptr;  // of the search's mean latitude, 2^31 = 1
  uint32_t const* adjEnd = nullptr;  // file offset after the node's adjacency list, when known
  uint32_t mapId = 0;                // map of a stop or access place without a road node work area
};

struct RTE_multimodal_adj_filter_type {
  uint16_t modeMask = 0xFFFF;  // bit m admits mode m
  uint16_t timeOfDay = 0;      // minutes
  uint8_t dayOfWeek = 1;       // 1-7, Sunday first
  uint8_t useRoadNodes = 1, useEntrances = 1, useSegments = 1, useAccessStop = 1;
  uint8_t wantSchedules = 0;
  uint8_t reverse = 0;
  uint32_t const* targetFilter = nullptr;
  uint32_t const* strandFilter = nullptr;
};

struct RTE_multimodal_speed_type {
  uint16_t speed = 0;
  uint16_t unitsPerMetre = 0;
};

struct RTE_multimodal_ride_ctx_type {
  static constexpr uint32_t kModes = 11;
  uint32_t curStrand = 0xFFFFFFFFu;
  uint16_t transferMin = 0, boardMin = 0, systemChangeMin = 0, companyChangeMin = 0, sameLineMin = 0;
  RTE_multimodal_speed_type speeds[kModes] = {};  // modes above 10 use mode 2's pair
};

struct _RTE_multimodal_adj_type {
  uint32_t targetId = 0;
  uint32_t strandId = 0xFFFFFFFFu;
  uint32_t targetMapId = 0;
  uint32_t adjCost = 0;
  uint32_t departSec = 0;
  uint32_t nextDepartSec = 0xFFFFFFFFu;
  uint32_t waitSec = 0;
  uint32_t alongRoad = 0;
  uint32_t offRoad = 0;
  scposn_type position{};
  uint8_t adjMode = 0;
  uint8_t adjDay = 0;
  uint8_t adjKind = 0;
  uint16_t adjFlags = 0;
};

// The place's adjacencies: 0, 3 (none), 2 (room 0, or full after compaction), or a reader's
// failure (the records appended stay).
unsigned RTE_get_multimodal_adjs(RTE_multimodal_adj_req_type const* req, uint32_t place_id,
                                 RTE_multimodal_adj_filter_type const* filter, RTE_multimodal_ride_ctx_type const* ctx,
                                 _RTE_multimodal_adj_type* out, uint8_t room, uint8_t* count);

// One record of the stop's forward or reverse segment list per call (the first call also
// reads the stop and stores its position in origin); 3 at the end of the list.
unsigned get_next_adjacency_segment(bool first, _MDB_multi_nod_wa_type const* wa, uint32_t stop_id, uint32_t map_id,
                                    bool reverse, uint32_t cosine, scposn_type* origin, _rte_prv_multimodal_adj* adj,
                                    uint32_t* next);
// One access of the road node's access list per call; 3 without an access section, without
// the node's extension, or at the list's end.
unsigned get_next_adjacency_entrance(bool first, RTE_multimodal_adj_req_type const* req, uint32_t node_id,
                                     _rte_prv_multimodal_adj* adj, _rte_prv_transit_adj_wa* state);
// The stop behind an access.
unsigned get_adjacency_access(_MDB_multi_nod_wa_type const* wa, uint32_t access_id, uint32_t map_id,
                              _rte_prv_multimodal_adj* adj);
unsigned read_nod_access_record(MDB_nod_wa_type const* nod, uint32_t index, _rte_entrance_record_type* record);
// The width in bits of one access index for a graph with this many access records.
uint32_t rte_node_access_index_bits(uint32_t records);
// The count of a node's access list from its count byte and, for 31, the byte after it.
uint32_t rte_node_access_count(uint8_t count_byte, uint8_t next_byte);
bool rte_is_access_available(MDB_rte_nod_wa_type* nod_wa, MDB_rte_node_block_type const* block,
                             MDB_rte_node_info_type const* node, uint32_t const* adj_end);
// 0 with the nearest stop behind the road node's accesses, else the failure (3 for none).
unsigned RTE_get_nearest_stop(RTE_multimodal_adj_req_type const* req, scposn_type const* position,
                              _RTE_multimodal_adj_type* result, uint32_t* distance);
// The node's road adjacencies without any route-configuration filtering (room full counts as
// success).
struct MDB_adj_node_info_type;
unsigned rte_get_pedestrian_adjs(MDB_rte_nod_wa_type* nod_wa, MDB_rte_node_info_type const* node,
                                 MDB_rte_node_block_type* block, MDB_adj_node_info_type* out, uint8_t room,
                                 uint8_t* count);
// The position reached from a position along a heading (256 steps a turn, clockwise from
// north) over a length in metres, longitudes stretched by the cosine (2^31 = 1).
scposn_type rte_estimate_position(scposn_type from, uint8_t heading, uint32_t metres, uint32_t cosine);
// The cosine of a latitude in semicircles, 2^31 = 1.
uint32_t rte_multi_cosine(int32_t lat);
// The sort order of result records: target, strand, mode, then cost plus wait.
int cmp_RTE_multimodal_adj(void const* a, void const* b);
