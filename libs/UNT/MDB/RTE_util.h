// Utilities of the route calculation: the base speeds of the eight speed categories (a link's
// speed is its category's base plus 5 per step of its limit index, in miles or kilometres per
// hour as the link says) and a whole speed turned into that speed pair; the free closed-entry
// slots of the route search, an AVL tree of one record per heap block that still has a free
// slot, keyed by the block's index in the heap; the child-count update of a search entry's
// parent; and, over one tile's routing graph, a node read and the node's highest routing level.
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

// Over one tile's routing graph: a node read and the node's highest routing level.
struct MDB_rte_nod_wa_type;
struct MDB_rte_node_block_type;
struct MDB_rte_node_info_type;
// Speed in whole km/h (is_mph 0) or mph to its category (0-7) and limit index: the
// category whose range holds the speed, the index the number of 5-unit steps above the
// category's base speed; category 7 above 155 km/h or 105 mph gets index 5.
void rte_convert_speed_to_spd_cat_lmt(uint32_t speed, uint8_t is_mph, uint8_t* cat, uint8_t* lim);

// Reads the node whose id is in node (and its block header). The calculation work area,
// when given, lends its node and link caches; this build has no calculation work area yet,
// so callers pass none (a work area given is refused by the engine assertion).
unsigned RTE_get_node_info(MDB_rte_nod_wa_type* nod_wa, MDB_rte_node_block_type* block, MDB_rte_node_info_type* node,
                           RTE_wa_type* wa);

// The node's highest routing level: first format, the node flags' low three bits; second
// format, the largest adjacency level or link level over up to 30 adjacencies (0 without
// any). 0, or the adjacency reader's error (level not written).
unsigned RTE_get_node_max_rte_lvl(MDB_rte_nod_wa_type* nod_wa, RTE_wa_type* wa, MDB_rte_node_block_type* block,
                                  MDB_rte_node_info_type* node, uint8_t* level);
