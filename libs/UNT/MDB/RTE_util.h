// Utilities of the route calculation: the base speeds of the eight speed categories (a link's
// speed is its category's base plus 5 per step of its limit index, in miles or kilometres per
// hour as the link says), conversions between speeds and those codes, the time of an
// adjacency under the host's live speeds and the mean speed of two stretches; the free
// closed-entry slots of the route search, an AVL tree of one record per heap block that still
// has a free slot, keyed by the block's index in the heap; the child-count update of a search
// entry's parent and its earliest ancestor; node, link and adjacency reads of one tile's
// routing graph through the search's caches, an adjacency split into its graph segments or
// its speed-segment ids; a dead-reckoned position; and the progress reports to the host.
#pragma once

#include <cstdint>

#include "MDB_RoadGraph.h"

extern uint8_t const RTE_speed_base_mph[8];
extern uint8_t const RTE_speed_base_kph[8];

struct mdb_blk_heap_wa_type;
struct RTE_wa_type;
struct RTE_srch_wa_type;
struct RTE_list_entry_base_tag;

// The record lives inside one free slot of its block. The first eight bytes belong to the
// owner: byte 0 is the block's slot map (bit i set = slot i holds a live entry; the record's own
// slot has its bit clear), the other seven stay as the freed slot left them.
struct RTE_free_entry_t {
  uint8_t slot_map;
  uint8_t owner[7];
  RTE_free_entry_t* less;
  RTE_free_entry_t* greater;
  int32_t balance;  // height of the greater subtree minus height of the less one, -1..1
};

struct RTE_free_entry_avl {
  mdb_blk_heap_wa_type* heap = nullptr;  // set by the owner; gives the keys
  RTE_free_entry_t* root = nullptr;
};

// Search kinds, a bit set: equal, less (the greatest key below), greater (the least key above).
using UTL_avl_search_type = uint8_t;

void RTE_free_entry_init(RTE_free_entry_avl* avl);
int RTE_free_entry_is_empty(RTE_free_entry_avl const* avl);
// The record now in the tree for the record's block: the record itself, or the one already there
// (the tree then stays as it was).
RTE_free_entry_t* RTE_free_entry_insert(RTE_free_entry_avl* avl, RTE_free_entry_t* rec);
RTE_free_entry_t* RTE_free_entry_search(RTE_free_entry_avl const* avl, RTE_free_entry_t const* probe,
                                        UTL_avl_search_type kind);
RTE_free_entry_t* RTE_free_entry_search_least(RTE_free_entry_avl const* avl);
RTE_free_entry_t* RTE_free_entry_search_greatest(RTE_free_entry_avl const* avl);
// Removes the record of the probe's block (the probe is only used for its address); the removed
// record, or null when the block has none.
RTE_free_entry_t* RTE_free_entry_remove(RTE_free_entry_avl* avl, RTE_free_entry_t const* probe);
// One single or double rotation of a subtree whose root is out of balance by two; the new root.
RTE_free_entry_t* RTE_free_entry_balance(RTE_free_entry_t* node);

// A free slot of the lowest block with one: its highest free slot other than the record's own,
// marked live; the record's own slot (the record leaving the tree) when that is the only one;
// null when no block has a free slot.
void* rte_get_first_free_entry(RTE_free_entry_avl* avl, mdb_blk_heap_wa_type* heap, uint16_t slot_size,
                               uint8_t slots);

// The entry has gone from its parent's child list: decrement the parent's child count, counting
// the list again when the count reads 0 or 7, and restore the parent's place in its closed list.
void rte_update_parent_child_cnt(RTE_wa_type* wa, RTE_srch_wa_type* srch, RTE_list_entry_base_tag* entry);

struct MDB_rte_nod_wa_type;
struct MDB_rte_node_block_type;
struct MDB_rte_node_info_type;
struct MDB_adj_node_info_type;
struct MDB_g2s_ssid_list_type;
struct RTE_adj_seg_list_type;
struct RTE_position_factor_type;
struct RTE_clist_entry_tag;
struct RTE_olist_entry_tag;
struct scposn_type;

// Speeds. rte_convert_speed_to_spd_cat_lmt: a whole speed in km/h (is_mph 0) or mph to its
// category (0-7) and limit index: the category whose range holds the speed, the index the
// number of 5-unit steps above the category's base speed; category 7 above 155 km/h or
// 105 mph gets index 5.
void rte_convert_speed_to_spd_cat_lmt(uint32_t speed, uint8_t is_mph, uint8_t* cat, uint8_t* lim);
// The mph speed of a category and limit index: the category's mph base (nothing is written
// for a category above 7), plus 5 a step; index 7 adds nothing, and category 7 with index 6
// is 80.
void rte_convert_spd_cat_lmt_to_speed(uint32_t cat, uint8_t lim, uint8_t* speed);
// A speed in mph as it is, or km/h turned into mph (x 0.62, truncated).
void rte_convert_speed(uint8_t speed, uint8_t is_mph, uint8_t* out);
// The mph limit of a category and index: index 7 the class speed of the table (0.1 m/s) in
// mph, else the base plus 5 a step (a km/h limit turned into mph x 159 / 256).
uint8_t rte_speed_cat_lmt_to_mph_lmt(uint16_t const* class_speeds, uint8_t cat, uint32_t lim, uint8_t is_mph);
// Sets each adjacency's speed (0.1 m/s, MDB_adj_node_info_type::reserved2) from its speed class
// (flag bits 14-16) and its limit byte (adj_attr_lo: bits 0-2 the index, bit 3 mph): index 7
// the class speed of the table (0 without one), class 7 with index 6 357 (mph) or 361 (km/h),
// else the limit in 0.1 m/s.
void rte_assign_adj_speeds_from_speed_cat_lmt(MDB_adj_node_info_type* adjs, uint8_t count, uint16_t const* class_speeds);
// The length-weighted mean speed of two stretches (see the .cpp for the rules at 0).
uint8_t rte_get_average_hist_speed(uint8_t speed1, uint32_t length1, uint8_t speed2, uint32_t length2);

// The host's live speeds of adjacencies. The request record handed to the callback: the
// callback fills `answer` (0 a new speed in `new_speed`, 1 the road is closed, other values
// no change) and returns 0; a non-zero return changes nothing.
struct MDB_dyn_cost_data_type {
  uint64_t wa_value = 0;
  MDB_rte_nod_wa_type* nod_wa = nullptr;
  uint8_t speed_class = 0;
  uint8_t zero = 0;
  uint8_t host_flag = 0;
  uint8_t by_distance = 0;  // 1 when the calculation costs distance rather than time
  uint32_t link_id = 0;
  uint32_t base_time = 0;  // the adjacency's time at its own speed
  uint32_t from_node = 0;
  uint32_t to_node = 0;
  uint16_t idx_from = 0xFFFF;
  uint16_t idx_to = 0xFFFF;
  void* host1 = nullptr;
  void* host2 = nullptr;
  void* ctx = nullptr;  // the callback's own context, as the work area's source holds it
  uint32_t ctx_u32 = 0;
  uint64_t ctx_a = 0;
  uint64_t ctx_b = 0;
  uint32_t length = 0;     // metres
  uint16_t speed = 0;      // the adjacency's current speed, 0.1 m/s
  uint8_t answer = 0xFF;   // filled by the host
  uint16_t new_speed = 0;  // filled by the host, 0.1 m/s
};
// The live-speed source of a calculation: the callback with its user data and the values
// copied into every request.
struct RTE_dyn_speed_src_type {
  unsigned (*fn)(MDB_dyn_cost_data_type* req, void* user) = nullptr;
  void* user = nullptr;
  uint64_t wa_value = 0;
  void* ctx = nullptr;
  uint32_t ctx_u32 = 0;
  uint64_t ctx_a = 0;
  uint64_t ctx_b = 0;
};
// Asks the work area's live-speed source about one adjacency whose cost is *cost: a closed
// road takes the configuration's closure cost, a new speed goes into the adjacency;
// *changed says whether either happened. Always 0.
unsigned rte_apply_dynamic_speed_to_adj(RTE_wa_type* wa, MDB_rte_nod_wa_type* nod_wa, uint32_t from_node, void* host1,
                                        void* host2, uint8_t host_flag, MDB_adj_node_info_type* adj, uint32_t* cost,
                                        uint8_t* changed);

// The node-information cache of a calculation: the most recently read node records, the
// latest first; a slot whose map id is 0 is empty. The owner points `slots` at `cap` records
// and zeroes them when a search starts.
struct RTE_node_info_cache_type {
  MDB_rte_node_info_type* slots = nullptr;
  uint16_t cap = 0;
  uint32_t hits = 0;
  uint32_t misses = 0;
};

// Node access over one tile's routing graph. The calculation work area is optional except
// where said: with one, reads go through its node-information and adjacency link caches and
// adjacency lists through its configuration.
// Reads the node whose id is in node (and its block header): 0 or the reader's code (a failed
// read is not cached).
unsigned RTE_get_node_info(MDB_rte_nod_wa_type* nod_wa, MDB_rte_node_block_type* block, MDB_rte_node_info_type* node,
                           RTE_wa_type* wa);
// The position of the node (local id) alone, as RTE_get_node_info without a work area reads
// it: 0 or the reader's code. A second-format graph's positions are kept per thread by graph
// file, open-and-close count, resolution and node, in slots of their own (32 bytes, four
// times the nodes of the decoded records' table in less room), since the search reads a far
// node for its position once from every node it is reached from.
unsigned RTE_get_node_posn(MDB_rte_nod_wa_type* nod_wa, uint32_t node_id, scposn_type* posn);
// Asks the processor for the kept position's slot of each node (local ids), which a later
// RTE_get_node_posn reads first. Reads and writes nothing the search sees.
void RTE_prefetch_node_posns(MDB_rte_nod_wa_type const* nod_wa, uint32_t const* node_ids, unsigned cnt);
// The expansion's requests to the processor for the places its neighbours' look-ups read (the
// closed lists' index, the kept positions, the kept expansions): on by default; tests switch
// them off (set only while no search runs) to show that the searches do not depend on them.
namespace rte_prefetch {
extern bool gOff;
}
void rte_prefetch_enable(bool on);
// For tests: the kept positions on or off for this thread (on by default), the reads they
// answered on this thread, and 2^bits slots of the table used (at most its size, the default),
// emptied.
void rte_node_posn_cache_enable(bool on);
void rte_node_posn_cache_slot_bits(uint8_t bits);
uint64_t rte_node_posn_cache_hits();
// The header of the block that holds the node, through the work area's link cache (the work
// area is required: 1 without one); the reader's code.
unsigned RTE_get_cached_node_blk_by_node(uint32_t node_id, MDB_rte_nod_wa_type* nod_wa, MDB_rte_node_block_type* block,
                                         RTE_wa_type* wa);
// The id of the link with index link_ndx at the node, or 0xFFFFFFFF (index 255, a failed node
// read or lookup). The block comes from the node id when forced or in the second format, else
// from a node read.
uint32_t RTE_get_link_id_from_node(RTE_wa_type* wa, MDB_rte_nod_wa_type* nod_wa, uint32_t node_id, uint8_t link_ndx,
                                   uint8_t blk_ext, bool force_blk);
// The adjacency from the node to adj_node over the link (a link index in the low 8 bits when
// by_index): 0; 1 an unknown link index; 3 not adjacent over it; the reader's code.
unsigned RTE_get_node_adjacency(RTE_wa_type* wa, MDB_rte_nod_wa_type* nod_wa, uint32_t node_id, uint32_t adj_node,
                                uint32_t link, bool by_index, MDB_adj_node_info_type* out);
// The node's adjacency along the link in direction dir (the direction bit: 1 against the
// link's stored direction): 0; 3 none; the reader's code.
unsigned RTE_get_node_adjacency_along_link(RTE_wa_type* wa, MDB_rte_nod_wa_type* nod_wa, uint32_t node_id,
                                           uint32_t link_id, uint8_t dir, MDB_adj_node_info_type* out);
// The adjacency reader with a filter of the minimum level, the all-levels flag and the
// optional adjacent node and link conditions; its result unchanged (2 the list was cut at
// cap). end_ofst: the reader's file position after the list.
unsigned RTE_get_node_adj_list(MDB_rte_nod_wa_type* nod_wa, RTE_wa_type* wa, MDB_rte_node_info_type const* node,
                               MDB_rte_node_block_type* block, uint8_t min_lvl, MDB_adj_node_info_type* out,
                               uint8_t cap, uint8_t* count, uint32_t* end_ofst, uint32_t const* want_node,
                               uint32_t const* want_link, uint8_t all_levels);
// The node's highest routing level: first format, the node flags' low three bits; second
// format, the largest of the two levels over up to 30 adjacencies (0 without any). 0, or the
// adjacency reader's error (level not written).
unsigned RTE_get_node_max_rte_lvl(MDB_rte_nod_wa_type* nod_wa, RTE_wa_type* wa, MDB_rte_node_block_type* block,
                                  MDB_rte_node_info_type* node, uint8_t* level);

// The entry's ancestor just below the root of its search tree (the entry itself when it is
// the root or a child of it).
RTE_clist_entry_tag* RTE_get_earliest_ancestor(RTE_wa_type* wa, RTE_srch_wa_type* srch, RTE_clist_entry_tag* entry);

// The graph segments of an adjacency along its link, from the node `from` to the adjacency's
// far node: 0; 1 when the link has more than 50 segments; a read's code (3 when the chain
// breaks off).
unsigned rte_get_segs_for_adjacency(RTE_wa_type* wa, MDB_rte_nod_wa_type* nod_wa, MDB_rte_node_info_type const* from,
                                    MDB_adj_node_info_type const* adj, RTE_adj_seg_list_type* out);
// The speed-segment ids of an adjacency from the calculation's speed-segment index (the
// holder's block is the from-node's when the direction bit is set, else the far node's): 0;
// 1 without an index or a block; 3 none (count 0); the index's code.
unsigned rte_get_ssids_for_adjacency(RTE_wa_type* wa, MDB_rte_nod_wa_type* nod_wa, MDB_rte_node_info_type const* from,
                                     MDB_adj_node_info_type const* adj, uint8_t flag, MDB_g2s_ssid_list_type* out);

// Fills the position factors of a latitude: its cosine, the sines and cosines of the 17
// headings 0, 4, ..., 64 (Q31) and the longitude stretch 1 / cosine (unsigned Q31).
void rte_init_position_factor(RTE_position_factor_type* factor, int32_t lat);
// The position `distance` metres from `from` along the heading (256 steps a turn, 0 north,
// clockwise), by the factor table.
void rte_estimate_position(RTE_position_factor_type const* factor, scposn_type const* from, uint8_t heading,
                           int32_t distance, scposn_type* out);

// Progress reports. Each entry becomes one node record: the map id of its key's map slot and
// its local node id; no link; the report fields as each report says.
struct RTE_progress_node_type {
  uint32_t map_id = 0;
  uint16_t link_lo = 0xFFFF;
  uint8_t link_hi = 0xFF;
  uint8_t rsrvd0 = 0;
  uint16_t node_lo = 0xFFFF;
  uint8_t node_hi = 0xFF;
  uint8_t zero = 0;
  uint32_t flags = 0;
  uint32_t zero2 = 0;
  uint32_t unset1 = 0;
  uint32_t unset2 = 0;
  uint32_t cost = 0;
  uint16_t entry_flags = 0;
  uint32_t value = 0;
};
// The host's progress callback: answers true to continue.
struct RTE_progress_report_type {
  bool (*fn)(uint8_t kind, RTE_progress_node_type const* first, RTE_progress_node_type const* second,
             uint8_t report_byte, void* user) = nullptr;
  void* user = nullptr;
  uint8_t report_byte = 0;
};
// Each gives 1 when the host asks the search to stop, else 0 (also without a callback).
unsigned rte_update_progress(RTE_wa_type* wa, uint8_t kind, RTE_list_entry_base_tag const* entry,
                             RTE_list_entry_base_tag const* other);
unsigned rte_update_progress_with_base_entry(RTE_wa_type* wa, uint8_t kind, RTE_list_entry_base_tag const* entry,
                                             uint32_t value);
unsigned rte_update_progress_with_olist_entry(RTE_wa_type* wa, uint8_t kind, RTE_olist_entry_tag const* entry);
