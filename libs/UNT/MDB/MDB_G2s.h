// The speed-segment index ("TALVEX G2S"): maps a routing adjacency (a link leaving a node)
// and a drawable road line of a map region to the lists of speed-segment ids (SSIDs) that
// cover them, in travel order, with the share of the link each covers. Three perfect-hash
// tables (map, node block, adjacency) find the bit-packed records; three 32-slot caches
// with move-to-front keep hot node blocks, maps and regions. Files are borrowed from the
// caller's file-operation callback and closed only by MDB_g2s_close_wa; no heap memory.
#pragma once

#include <cstdint>

#include "MDB_FileBuffers.h"
#include "MDB_Frame.h"
#include "MDB_Mph.h"

// The file header as stored (at most 109 bytes are read).
struct __attribute__((packed)) mdb_g2s_packed_header_type {
  uint16_t header_length;
  char signature[10];
  uint16_t format_flag;
  uint8_t unread_14[7];
  char part_number[12];
  uint8_t byte_33;
  uint8_t byte_34;
  uint32_t block_index_format;
  uint16_t block_header_size;
  uint16_t mph_header_size;
  uint16_t mph_version;
  uint32_t block_mph_offset;
  uint32_t unread_49;
  uint32_t block_index_offset;
  uint32_t unread_57;
  uint32_t map_id_base;
  uint32_t part_table_offset;
  uint32_t unread_69;
  uint16_t part_record_size;
  uint16_t part_count;
  uint32_t map_info_offset;
  uint32_t unread_81;
  uint32_t map_info_count;
  uint32_t map_index_format;
  uint32_t map_mph_offset;
  uint32_t unread_97;
  uint32_t map_index_offset;
  uint8_t unread_105[4];
};
static_assert(sizeof(mdb_g2s_packed_header_type) == 109);

struct __attribute__((packed)) mdb_g2s_packed_node_block_header_type {
  uint32_t list_format;
  uint32_t adj_mph_offset;     // relative to this header
  uint32_t adj_record_offset;  // relative to this header
  uint32_t list_offset;        // relative to this header
  uint64_t ssid_base;
  uint32_t extra_format;
};
static_assert(sizeof(mdb_g2s_packed_node_block_header_type) == 28);

struct __attribute__((packed)) mdb_g2s_packed_road_feature_header_type {
  uint32_t line_format;
  uint32_t first_line;
  uint32_t line_record_offset;  // relative to this header
  uint8_t unread_12[2];
  uint32_t list_offset;  // relative to this header
  uint64_t ssid_base;
  uint32_t extra_format;
};
static_assert(sizeof(mdb_g2s_packed_road_feature_header_type) == 30);

constexpr uint32_t kMdbG2sHeaderSize = 109;
constexpr uint32_t kMdbG2sMaxItems = 50;
constexpr uint32_t kMdbG2sCacheSlots = 32;
constexpr uint32_t kMdbG2sNoBlock = 0xFFFFFFFFu;

// One SSID with its direction: the low word is SSID bits 0-31, the high word bits 0-30 are
// SSID bits 32-62 and bit 31 the direction flag.
struct MDB_ssid_direction_type {
  uint32_t low_ssid = 0;
  uint32_t high_ssid_dir = 0;
};

struct MDB_g2s_ssid_item_type {
  MDB_ssid_direction_type ssid;
  uint16_t fraction = 0;             // of the link, in 1/65535
  uint32_t extra = 0xFFFFFFFFu;      // 0xFFFFFFFF: none
};

struct MDB_g2s_ssid_list_type {
  MDB_g2s_ssid_item_type items[kMdbG2sMaxItems];
  uint8_t count = 0;
};

struct MDB_g2s_line_ssid_item_type {
  MDB_ssid_direction_type ssid;
  uint16_t split_index = 0xFFFFu;
  uint16_t split_fraction = 0xFFFFu;
  uint32_t extra = 0xFFFFFFFFu;
};

struct MDB_g2s_line_ssid_list_type {
  MDB_g2s_line_ssid_item_type items[kMdbG2sMaxItems];
  uint8_t count = 0;
  uint16_t trailing = 0xFFFFu;
};

// The first list runs in the line's own direction, the second the other way.
struct MDB_g2s_line_ssid_lists_type {
  MDB_g2s_line_ssid_list_type lists[2];
};

// A node block's header unpacked, offsets absolute.
struct MDB_g2s_node_block_header_type {
  uint8_t ssid_width = 0, fraction_width = 0, extra_width = 0, adj_record_width = 0, list_pos_width = 0;
  uint32_t adj_mph_offset = 0, adj_record_offset = 0, list_offset = 0;
  uint64_t ssid_base = 0;
  uint32_t extra_base = 0;
  uint8_t extra_value_bits = 0;
};

// A region's road-feature header unpacked, offsets absolute.
struct MDB_g2s_road_feature_header_type {
  uint8_t ssid_width = 0, split_index_width = 0, extra_width = 0, list_pos_width = 0, line_record_width = 0,
          split_fraction_width = 0;
  uint32_t first_line = 0, line_record_offset = 0, list_offset = 0;
  uint64_t ssid_base = 0;
  uint32_t extra_base = 0;
  uint8_t extra_value_bits = 0;
};

struct MDB_g2s_node_block_slot_type {
  mdb_file_type file = nullptr;
  MDB_g2s_node_block_header_type header;
  uint32_t map_id = 0;
  uint32_t node_block_id = kMdbG2sNoBlock;  // empty slot
  MDB_mph_wa_type adj_mph;
};

struct MDB_g2s_map_slot_type {
  uint32_t map_id = 0;  // 0: empty slot
  uint32_t region_table_offset = 0;
};

struct MDB_g2s_region_slot_type {
  mdb_file_type file = nullptr;
  MDB_g2s_road_feature_header_type header;
  uint32_t map_id = 0;  // 0: empty slot
  uint16_t region = 0;
};

struct MDB_g2s_wa_type {
  mdb_file_type file = nullptr;
  char part_number[13] = {};
  uint8_t byte_33 = 0, byte_34 = 0;
  uint8_t block_index_width = 0, map_id_width = 0, block_header_offset_width = 0, map_info_width = 0;
  uint8_t map_index_width = 0, region_table_offset_width = 0;
  uint16_t block_header_size = 0, mph_header_size = 0, mph_version = 0;
  uint16_t part_record_size = 0, part_count = 0;
  uint32_t block_mph_offset = 0, block_index_offset = 0, map_id_base = 0, part_table_offset = 0;
  uint32_t map_info_offset = 0, map_info_count = 0, map_mph_offset = 0, map_index_offset = 0;
  uint32_t file_size = 0;
  MDB_mph_wa_type block_mph;
  MDB_mph_wa_type map_mph;
  MDB_g2s_node_block_slot_type blocks[kMdbG2sCacheSlots];
  MDB_g2s_map_slot_type maps[kMdbG2sCacheSlots];
  MDB_g2s_region_slot_type regions[kMdbG2sCacheSlots];
  // The bit reader's 16-byte window with its file and size.
  mdb_mbitbuf_multi_read_user_type window;
};

// Operation 0: open a first file into the work area (through MDB_g2s_open_wa); 1: the next
// candidate after the current one; 2: close. A non-zero result stops the search for a file
// and is passed on; 3 says that no further file exists.
struct MDB_g2s_file_op_cb_info_type {
  unsigned (*func)(MDB_g2s_wa_type* wa, uint8_t operation, void* user) = nullptr;
  void* user = nullptr;
};

void MDB_g2s_init_wa(MDB_g2s_wa_type* wa);
// Reads and checks the header (tag, format flag), opens the node-block table and takes the
// file: 0, a read error, or 1 (the work area unchanged). Cache slots are kept.
unsigned MDB_g2s_open_wa(mdb_file_type file, MDB_g2s_wa_type* wa);
unsigned mdb_g2s_read_packed_header(mdb_file_type file, mdb_g2s_packed_header_type* header);
// Closes the work area's file and empties it: 0.
unsigned MDB_g2s_close_wa(MDB_g2s_wa_type* wa);
unsigned MDB_g2s_find_wa_for_map_node_block(MDB_g2s_wa_type* wa, MDB_g2s_file_op_cb_info_type const* cb,
                                            uint32_t map_id, uint32_t node_block_id);
unsigned MDB_g2s_find_wa_for_map_region(MDB_g2s_wa_type* wa, MDB_g2s_file_op_cb_info_type const* cb,
                                        uint32_t map_id, uint16_t region);
// The SSIDs of an adjacency. holder_flag set: the lists are held by this node's block (the
// node block id is the holder's); travel_flag against it says whether to read them reversed.
unsigned MDB_g2s_get_ssids_for_adjacency(MDB_g2s_wa_type* wa, MDB_g2s_file_op_cb_info_type const* cb,
                                         uint32_t map_id, uint32_t link_id, bool holder_flag, bool travel_flag,
                                         uint32_t this_node_id, uint32_t that_node_id, uint32_t node_block_id,
                                         MDB_g2s_ssid_list_type* list);
// The SSID lists of a road line (region in bits 16-31, bit 13 set, line index in bits 0-11).
unsigned MDB_g2s_get_ssids_for_line(MDB_g2s_wa_type* wa, MDB_g2s_file_op_cb_info_type const* cb, uint32_t map_id,
                                    uint32_t line_id, bool one_direction, MDB_g2s_line_ssid_lists_type* lists);
unsigned MDB_g2s_map_info_get_first(MDB_g2s_wa_type* wa, uint32_t* map_id, uint32_t* index);
unsigned MDB_g2s_map_info_get_next(MDB_g2s_wa_type* wa, uint32_t* map_id, uint32_t* index);
// text: 13 bytes, terminated.
unsigned MDB_g2s_htf_part_number_get_first(MDB_g2s_wa_type* wa, char* text, uint16_t* index);
unsigned MDB_g2s_htf_part_number_get_next(MDB_g2s_wa_type* wa, char* text, uint16_t* index);
// The bit reader's refill: the next min(file size - position, 16) bytes into the window.
unsigned rebuffer_bitbuf(mdb_fbitbuf_tag_type* fb);
void ltoh_g2s_header(void* data, void* ctx);
void ltoh_g2s_node_block_header(void* data, void* ctx);
void ltoh_g2s_road_feature_header(void* data, void* ctx);
