// The route record of a route search and its route nodes, as far as the track-to-route
// conversion writes and reads them: the node count, the three summary totals, the position
// list of the nodes without a node id and the node array. The route finder's further header
// fields join this record when the finder is built.
#pragma once

#include <cstdint>

#include "MDB_Coordinates.h"

// One route node: the node passed, the link leaving it along the route, its kind or
// manoeuvre byte and three additive values (the first the length in metres).
struct MDB_rte_node_id_type {
  uint32_t map_id = 0;
  uint16_t link_id = 0xFFFF;  // 24-bit link id: low part
  uint8_t link_id_hi = 0xFF;  // high part; all ones: no link
  uint8_t mnvr = 0;           // low five bits: the node's kind or manoeuvre code
  uint16_t node = 0xFFFF;     // 24-bit node id: low part
  uint8_t node_hi = 0xFF;     // high part; all ones: no node
  uint8_t rsrvd = 0;
  uint32_t nl_flags = 0;
  uint32_t dist = 0;  // metres
  uint32_t time = 0;  // seconds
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
static_assert(sizeof(MDB_rte_node_id_type) == 48, "a route node is 48 bytes");

constexpr uint8_t kMdbRteKindMask = 0x1F;

inline uint32_t mdb_rte_node_link(MDB_rte_node_id_type const& n) {
  return n.link_id | (uint32_t{n.link_id_hi} << 16);
}
inline uint32_t mdb_rte_node_node(MDB_rte_node_id_type const& n) { return n.node | (uint32_t{n.node_hi} << 16); }

// The route record: its header, then its nodes.
struct MDB_rte_type {
  uint32_t link_cnt = 0;    // route nodes
  uint16_t trans_cnt = 0;   // map-jump entries
  uint32_t totals[3] = {};  // summed lengths (metres), second values, third values
  uint32_t start_time = 0;  // the start goal's travel time, whole seconds
  scposn_type* posns = nullptr;  // positions of the nodes without a node id, in node order
  uint32_t posn_cnt = 0;
  MDB_rte_node_id_type* links = nullptr;
};
