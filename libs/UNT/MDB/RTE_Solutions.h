// Meetings of the two search fronts: when the cheapest open entry of one direction stands on
// a node the other direction has closed, the two half-paths may join into a route. Each join
// is checked (U-turns, distance limits, zones and restriction groups at the joint), charged
// with the costs that only appear there (the turn between the meeting links, the road
// change) and counted; the cheapest becomes the calculation's best solution.
#pragma once

#include <cstdint>

struct RTE_wa_type;
struct RTE_olist_entry_tag;
struct RTE_list_entry_base_tag;
struct MDB_adj_node_info_type;

// A solution: the node before the meeting on each half (all ones none), the meeting node, the
// total cost, each half's meeting link (0xFFFFFF none) and its direction bit.
struct RTE_solution_type {
  uint32_t fwd_from;
  uint32_t meet_node;
  uint32_t rev_from;
  uint32_t total;
  uint32_t fwd_link;
  uint32_t rev_link;
  uint8_t fwd_dir;
  uint8_t rev_dir;
};
static_assert(sizeof(RTE_solution_type) == 28);

// Evaluates every meeting of the open entry (of the forward direction when fwd) with the
// closed entries of the other direction at its node: 0, or the error of a map or
// restriction read or of a progress report.
unsigned rte_eval_solution(RTE_wa_type* wa, RTE_olist_entry_tag* entry, uint8_t fwd);

// The restriction window of a meeting: 62 node ids and 61 links (link i between nodes i and
// i + 1; all ones none), the meeting node at position 30.
constexpr unsigned RTE_SOL_WINDOW = 62;
constexpr unsigned RTE_SOL_MEET = 30;
// Fills one half of the window from the half's entry at the meeting: the forward half
// positions 29 down, the reverse half 31 up, each parent's node and link one position
// further out, until the half's origin anchor or the window's edge. 0 with *end the lowest
// filled position (forward) or one past the highest (reverse); 3 when the half stops before
// either (a cut entry, a segment start, a missing parent).
unsigned fill_solution_restriction_list(RTE_wa_type* wa, uint8_t fwd, RTE_list_entry_base_tag const* entry,
                                        uint32_t* links, uint32_t* nodes, uint32_t* end);

// The adjacency between two global node ids over a link: 0; 3 when a node is all ones or
// the link 0xFFFFFF; 1 when the map is unknown; else the read's result.
unsigned get_adjacency_between_list_entry_nodes(RTE_wa_type* wa, uint32_t from, uint32_t to, uint32_t link,
                                                MDB_adj_node_info_type* adj);
// The adjacency from the entry's grandparent's node to its parent's node over the parent's link.
unsigned get_list_entry_parent_to_grandparent_adjacency(RTE_wa_type* wa, RTE_list_entry_base_tag const* entry,
                                                        MDB_adj_node_info_type* adj);
// The heading change at the entry's parent (256 steps a turn; negated for the reverse
// direction); 0 when a read fails.
uint8_t get_clist_entry_turn_angle(RTE_wa_type* wa, RTE_list_entry_base_tag const* entry, uint8_t fwd);
// *crosses = 1 when the parent's link, or either adjacency given, is a roundabout (type 12).
void list_entry_crosses_roundabout(RTE_wa_type* wa, RTE_list_entry_base_tag const* entry,
                                   MDB_adj_node_info_type const* adj1, MDB_adj_node_info_type const* adj2,
                                   uint8_t* crosses);
// Whether the link from from_node to node_id lies in a restriction group (a record with the
// group flag that holds); *in_group_out on success and on 3 (counted as 0). 1 when no map is
// in the cache for the slot.
unsigned rte_is_seg_in_restr_group(RTE_wa_type* wa, int16_t map_slot, uint32_t node_id, uint32_t from_node,
                                   uint32_t link_id, uint8_t* in_group_out);
