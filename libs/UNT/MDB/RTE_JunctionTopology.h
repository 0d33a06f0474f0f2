// The junction at a route node as the manoeuvre decision needs it: which other roads leave
// the node, on which side of the route's road they lie, whether they are ramps or roundabout
// links and how the route's road ranks against them; with the guidance attributes and sign
// presence of a link stretch between two nodes.
#pragma once

#include <cstdint>

#include "RTE_ManeuverTypes.h"

struct MDB_ulnk_hdr_type;
struct MDB_work_area_tag_type;

// The arriving or the leaving link of the route at a node.
struct _guidance_link_info_type {
  uint32_t gl_link = 0xFFFFFFFF;
  uint32_t gl_name = 0;  // first name label
  uint8_t gl_fwd = 0;    // the route uses the link's forward adjacency
  uint8_t gl_usage = 0;  // usage kind
  uint8_t gl_attr = 0;   // guidance attribute at this node, masked with 0x51
  uint8_t gl_w_b12 = 0;
};

// What the counting needs of another link than its adjacency record: its usage kind and
// first name label. 0 or the reader's error.
struct rte_topo_src_type {
  void* ctx = nullptr;
  unsigned (*link_info)(void* ctx, uint32_t link, uint8_t* usage, uint32_t* name) = nullptr;
};
// The source over a map work area (ctx): the link header and its routing information.
unsigned rte_topo_map_link_info(void* map_wa, uint32_t link, uint8_t* usage, uint32_t* name);

// The node's setting for the counting.
struct rte_topo_node_type {
  uint8_t vehicle_kind = 0;     // the configuration's vehicle kind (4 pedestrian)
  uint16_t access_mask = 0x3FF; // the routing graph's access mask
  uint16_t restr6_bits = 0;     // access bits of a type-6 restriction at the node (carpool test)
  uint8_t dual_t = 0;           // the node is a T junction on a dual carriageway
};

// Fills topo from the node's adjacency list (cnt records) for the route arriving over in and
// leaving over out with the turn angle; in_unique and out_unique tell whether exactly one
// record carries each link. The restriction fields (keep_restr and the like) are left 0 for
// the restriction walk. 0 or the source's error.
unsigned rte_count_topology(MDB_adj_node_info_type const* adj, uint8_t cnt, uint32_t node, uint8_t angle,
                            _guidance_link_info_type const* in, _guidance_link_info_type const* out,
                            rte_topo_node_type const* setting, rte_topo_src_type const* src, rte_topology_type* topo,
                            uint8_t* in_unique, uint8_t* out_unique);

// Whether the node is a T junction on a dual carriageway, seen from the reference record
// ref (the arriving link): exactly two cross links and 4 records (5 with an opposite one-way
// link) while *in_out stays set, 3 (or 4) once the reference's own guidance bit cleared it.
// gdn_bit0: bit 0 of each record's guidance attribute at the node. *out_flag and *out_ndx:
// the record straight across that carries the bit. 1 or 0.
uint8_t is_qualified_for_doubly_digitized_t_junc(MDB_adj_node_info_type const* adj, uint8_t cnt, uint8_t const* gdn_bit0,
                                                 uint8_t ref, uint8_t vehicle_kind, uint8_t* in_out, uint8_t* out_flag,
                                                 uint8_t* out_ndx);

// The guidance attributes (masked) and sign presence of the link stretch between nodes a and
// b: the sign flag, the segment index at each node and the attribute at each node (0 none).
// The link header is read; 0 or a reader's status.
unsigned is_guidance_seg(MDB_work_area_tag_type* map, MDB_ulnk_hdr_type* hdr, uint32_t a, uint32_t b, uint8_t mask,
                         uint8_t* sign, uint16_t* seg_a, uint16_t* seg_b, uint8_t* attr_a, uint8_t* attr_b);
// Reads the header of link and gives the attribute at node a: the header read's status (the
// attribute read's own status is not returned; *attr_a stays 0 then).
unsigned get_guidance_seg(MDB_work_area_tag_type* map, uint32_t a, uint32_t b, uint32_t link, uint8_t mask,
                          uint8_t* attr_a);
