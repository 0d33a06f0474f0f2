// Node elevations of a second-format routing graph: which kinds (0 to 2) a tile and a node
// block carry, the node extension behind a node's adjacency list and restriction
// references, and the small signed offsets it holds over the block's base per kind.
#pragma once

#include <cstdint>

#include "MDB_RoadGraph.h"

struct mdb_fbitbuf_tag_type;

// 1 when the tile (or the block) has elevations of the kind, else 0.
uint8_t MDB_check_elev_in_map(MDB_nod_wa_type const* nod, uint8_t kind);
uint8_t MDB_check_elev_in_node_block(MDB_rte_node_block_type const* blk, uint8_t kind);

// 0 with the elevation; 3 when the node has none of that kind; or an error. Block, node and
// the file offset after the node's adjacency list are read when not given.
unsigned MDB_get_node_elev(MDB_rte_nod_wa_type* wa, uint32_t node_id, uint8_t kind, int16_t* elev,
                           MDB_rte_node_block_type const* blk, MDB_rte_node_info_type const* node,
                           uint32_t const* adj_end);
// The file offset after the node's adjacency list: the adjacency read's result.
unsigned mdb_move_past_adjacencies(MDB_rte_nod_wa_type* wa, MDB_rte_node_block_type const* blk,
                                   MDB_rte_node_info_type const* node, uint32_t* pos);
// Moves *pos past the node's restriction references: 0 or a read error.
unsigned mdb_move_past_restrictions(MDB_rte_nod_wa_type* wa, MDB_rte_node_block_type const* blk, uint32_t* pos);
// The offsets present after the extension's flag bytes, up to the wanted kind: 0, 3 (kind
// not stored), or a read error.
unsigned mdb_get_node_elev_from_buffer(mdb_fbitbuf_tag_type* fb, uint8_t kind, uint8_t xflags, uint8_t xbyte2,
                                       MDB_rte_node_block_type const* blk, int16_t* elev);
unsigned read_node_elevation_offset(mdb_fbitbuf_tag_type* fb, int16_t* offset);

// The node's extension flags and, when ext->xwant_elev is set, one elevation: 0 (also for a
// first-format graph, with the record cleared), 1, or a read error.
unsigned MDB_rte_get_node_ext_info_frmt2(MDB_rte_nod_wa_type* wa, uint32_t node_id, MDB_rte_node_block_type const* blk,
                                         MDB_rte_node_info_type const* node, MDB_rte_node_ext_info_type* ext,
                                         uint32_t const* adj_end);
