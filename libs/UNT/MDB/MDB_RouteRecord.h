// The route record of a route calculation: one contiguous block of a 112-byte header, the
// map-transition records, the route entries and, below the end of the route's memory, the
// toll-zone lists and natural-guidance records that the manoeuvre builder stores. Pointers in
// the header are absolute addresses inside the block, so a block that moves is rebased
// (mdb_move_rte). Also the monetary cost work area that collects the tolls met along a route.
#pragma once

#include <cstdint>

#include "MDB_Coordinates.h"

// One route entry: the node passed, the link leaving it along the route, the manoeuvre byte and
// the link's length, time and fuel with its road attributes.
struct MDB_rte_node_id_type {
  uint32_t map_id = 0;
  uint16_t link_id = 0xFFFF;  // 24-bit link id: low part
  uint8_t link_id_hi = 0xFF;  // high part; all ones: no link, or the next node lies in another map
  uint8_t mnvr = 0;           // low five bits: the node's kind or manoeuvre code
  uint16_t node = 0xFFFF;     // 24-bit node id: low part
  uint8_t node_hi = 0xFF;     // high part; all ones: no node
  uint8_t rsrvd = 0;
  uint32_t nl_flags = 0;
  uint32_t dist = 0;  // distance units; the last link's partial length in metres
  uint32_t time = 0;
  uint32_t fuel = 0;
  uint8_t road_class = 0;
  uint8_t speed_class = 0;
  uint8_t mph = 0;
  uint8_t hist_speed = 0;
  int16_t lnk_attr = 0;
  uint8_t node_xmark = 0;
  uint8_t rsrvd2 = 0;
  uint32_t corr_time = 0;
  scposn_type posn{};
};
static_assert(sizeof(MDB_rte_node_id_type) == 48, "a route entry is 48 bytes");

constexpr uint8_t kMdbRteKindMask = 0x1F;
constexpr uint32_t kMdbRteNoLink = 0xFFFFFF;

// Bits of nl_flags that the route result writes.
constexpr uint32_t kMdbNlForward = 1u << 6;   // the route runs along the link's forward direction
constexpr uint32_t kMdbNlMark = 1u << 8;      // bit 5 of the adjacency attribute half-word
constexpr uint32_t kMdbNlReverse = 1u << 13;  // from the reverse search: the link is read from the next node
constexpr uint32_t kMdbNlRamp = 1u << 16;     // link type 11 or 13
constexpr uint32_t kMdbNlTypeBit7 = 1u << 19;  // bit 7 of adj_type_bits

inline uint32_t mdb_rte_node_link(MDB_rte_node_id_type const& n) {
  return n.link_id | (uint32_t{n.link_id_hi} << 16);
}
inline uint32_t mdb_rte_node_node(MDB_rte_node_id_type const& n) { return n.node | (uint32_t{n.node_hi} << 16); }
inline void mdb_rte_set_node_link(MDB_rte_node_id_type* n, uint32_t link) {
  n->link_id = static_cast<uint16_t>(link);
  n->link_id_hi = static_cast<uint8_t>(link >> 16);
}
inline void mdb_rte_set_node_node(MDB_rte_node_id_type* n, uint32_t node) {
  n->node = static_cast<uint16_t>(node);
  n->node_hi = static_cast<uint8_t>(node >> 16);
}

// A node link of a path while it is built: a route entry and the chain pointer.
struct _mdb_rte_node_link_t {
  MDB_rte_node_id_type e;
  _mdb_rte_node_link_t* next = nullptr;
};
static_assert(sizeof(_mdb_rte_node_link_t) == 56, "a node link is 56 bytes");

// The header of the route block.
struct MDB_rte_type {
  uint32_t link_cnt = 0;   // route entries
  uint16_t trans_cnt = 0;  // map-transition records (20 bytes each)
  uint16_t rsrvd0 = 0;
  uint32_t zone_cnt = 0;  // toll zones met (written by the manoeuvre builder)
  uint8_t start_lvl_map = 0;
  uint8_t goal_lvl_map = 0;
  uint8_t direct = 0;
  uint8_t rsrvd1 = 0;
  uint32_t dist = 0;  // metres
  uint32_t time = 0;
  uint32_t fuel = 0;
  uint32_t node_cost = 0;
  uint32_t first_dist = 0;  // the partial first link from the start position
  uint32_t first_time = 0;
  uint32_t first_fuel = 0;
  uint32_t rsrvd2 = 0;
  uint8_t* trans = nullptr;
  uint32_t* zone_ids = nullptr;
  uint32_t* zone_entries = nullptr;
  MDB_rte_node_id_type* links = nullptr;
  uint8_t env_zone_hit = 0;
  uint8_t toll_hit = 0;
  uint16_t rsrvd3 = 0;
  uint32_t env_zone_entry = 0xFFFFFFFF;
  uint32_t toll_entry = 0xFFFFFFFF;
  uint32_t mnvr_cnt = 0;  // natural-guidance records, 68 bytes each
  uint8_t* mnvrs = nullptr;
  uint32_t ref_c = 0xFFFFFFFF;
  uint32_t rsrvd4 = 0;
};
static_assert(sizeof(MDB_rte_type) == 112, "the route header is 112 bytes");

constexpr uint32_t kMdbRteTransSize = 20;
constexpr uint32_t kMdbRteNatGuidSize = 68;

// Byte size of a finished route block: header, map-transition records, route entries, the
// toll-zone lists and natural-guidance records, and the gap between the entries and the data
// stored at the end.
uint32_t mdb_rte_size(MDB_rte_type const* rte);
// Moves the block to dst (overlap-safe), rebasing its pointers; dst's header is the result.
MDB_rte_type* mdb_move_rte(void* dst, MDB_rte_type* rte);

// One line of the fee table: the fees of one currency and kind added up. A line with
// currency 0 and kind 0 is free.
struct MDB_detailed_fee_info_t {
  uint32_t fee_total = 0;
  uint16_t fee_currency = 0;
  uint8_t fee_kind = 0;  // 1 from the fee database, 2 fixed fee of a toll point, 3 ticket exit
  uint8_t spare = 0;
};
static_assert(sizeof(MDB_detailed_fee_info_t) == 8, "fee lines are 8 bytes");

// The tolls of a route: the ticket keys recorded at ticket entries (two sorted runs: those of
// earlier calculation attempts below mark, then this attempt's), the fee sum and count, and the
// caller's fee table.
struct MDB_rte_monetary_cost_wa_t {
  uint64_t* items = nullptr;  // owned by this work area
  uint32_t cnt = 0;
  uint32_t mark = 0;
  uint32_t cap = 0;
  uint32_t status = 0;  // sum of the fees; 0xFFFFFFFF: incomplete
  uint16_t currency = 0;
  uint16_t fee_cnt = 0;  // saturates at 0xFFFF
  MDB_detailed_fee_info_t* fee_infos = nullptr;  // the caller's table
  uint64_t fee_info_cnt = 0;
};

constexpr uint32_t kMdbMoneyIncomplete = 0xFFFFFFFF;

// Clears the keys, counts and sums, and the fee table reference.
void MDB_rte_init_monetary_cost_wa(MDB_rte_monetary_cost_wa_t* wa);
// Frees the keys; returns the fee sum (status).
uint32_t MDB_rte_destroy_monetary_cost_wa(MDB_rte_monetary_cost_wa_t* wa);
