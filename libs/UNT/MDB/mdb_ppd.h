// The partition heuristic side file (kind 4): a binary space-partition tree divides the map
// product's box into partitions, and an N x N matrix in B x B blocks holds a precomputed
// lower bound of the cost between every two partitions, the route search's A* estimate. The
// tree is decoded once per file; rows of the matrix are kept in per-direction caches that
// the search carves from its own memory.
#pragma once

#include <cstdint>

#include "MDB_Coordinates.h"
#include "MDB_Frame.h"
#include "MDB_SideFiles.h"

struct mdb_fbitbuf_tag_type;

// The side-file kind of partition heuristic files.
constexpr uint16_t kMdbPpdSideFileKind = 4;
constexpr uint32_t kMdbPpdHeaderSize = 60;

struct MDB_ppd_header_type {
  MDB_bbox_type box;
  uint32_t partition_count;
  uint32_t block_side;
  uint32_t value_format;        // bits 0-3 value width - 8, 4-5 base bytes - 1, 6-8 block length
  uint32_t block_table_offset;  // absolute once read
  uint32_t unread_32;
  uint32_t block_stride;
  uint32_t tree_format;  // bits 0-2 node header width - 1, 3-5 leaf id width / 4 (0: implicit)
  uint32_t tree_node_count;
  uint32_t tree_offset;  // absolute once read
  uint32_t tree_size;
  uint16_t family_id;  // 0: any
  uint16_t unread_58;
};
static_assert(sizeof(MDB_ppd_header_type) == kMdbPpdHeaderSize);

// One node of the loaded tree, in heap order: kind 0 leaf (value: partition id), 1 split on
// latitude, 2 on longitude (value: coordinate >> 4).
struct MDB_partition_tree_tag {
  uint8_t kind;
  int32_t value;
};

// One cached row: the first partition of its block (a multiple of B) and B values.
struct MDB_ppd_row_type {
  uint32_t first = 0;
  uint32_t* values = nullptr;
};

struct MDB_ppd_cache_type {
  MDB_ppd_row_type* rows = nullptr;  // capacity rows, carved by the search
  uint8_t count = 0;
};

// The heuristic's cache counts, kept in the search's statistics.
struct MDB_ppd_stats_type {
  uint32_t cache_hits = 0;
  uint32_t cache_misses = 0;
};

struct MDB_ppd_wa_type {
  uint8_t capacity = 0;  // rows per direction
  uint8_t open = 0;
  MDB_sid_wa sid;
  MDB_ppd_header_type header = {};
  MDB_ppd_cache_type cache[2];
  uint32_t far_end[2] = {0, 0};  // the partitions of the search's two ends
  // The loaded tree: a copy of the box of the header it came from, then the nodes.
  void* tree = nullptr;
};

void MDB_init_ppd_wa(MDB_ppd_wa_type* wa);
// Among the kind-4 side files whose family matches (0 on either side matches any) and whose
// box holds the position, the one with the smallest box diagonal (the first of equals); its
// tree loaded. 3 when none, else the load's result; other enumeration codes as they come.
unsigned MDB_open_ppd_wa_with_family_id(MDB_ppd_wa_type* wa, scposn_type const* position, uint16_t family_id);
unsigned MDB_open_ppd_wa(MDB_ppd_wa_type* wa, scposn_type const* position);
// Opens side file number index into the work area (its side file and header; the offsets
// made absolute): 0 or the read's code.
unsigned MDB_read_ppd_header(MDB_ppd_wa_type* wa, uint32_t index);
void ltoh_ppd_header(void* header, void* context);
// Closes the side file, frees the tree and clears the work area: the close's code.
unsigned MDB_close_ppd_wa(MDB_ppd_wa_type* wa);
// Nothing when the loaded tree came from this header's file; else reads and decodes the
// tree: 0, 1 for lack of memory or an invalid node, or the read's code.
unsigned MDB_ppd_load_partition_tree(MDB_ppd_wa_type* wa);
unsigned ppd_load_partition_tree_node(mdb_fbitbuf_tag_type* fb, uint32_t tree_format, uint32_t index, uint32_t depth,
                                      MDB_partition_tree_tag* nodes, uint32_t node_count);
// The partition of the position (the leaf the tree leads to); 0 without a tree.
uint32_t MDB_ppd_find_partition(MDB_ppd_wa_type const* wa, scposn_type const* position);
uint32_t MDB_get_ppd_block_table_offset(uint32_t row, uint32_t column, MDB_ppd_header_type const* header);
// The estimate for a node at the position: direction 0 from the first far end to the node,
// 1 from the node to the second far end; 0 in one partition, 0xFFFFFFFF for no connection,
// 0 when a read fails.
uint32_t MDB_ppd_heuristic(scposn_type const* position, uint8_t direction, MDB_ppd_wa_type* wa,
                           MDB_ppd_stats_type* stats);
uint32_t MDB_ppd_heuristic_wo_cache(uint32_t row, uint32_t column, MDB_ppd_header_type const* header,
                                    mdb_file_type file);
