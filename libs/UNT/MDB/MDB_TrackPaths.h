// The path store of the track-to-route conversion: candidate paths as singly linked lists of
// path nodes from the newest back to the oldest, carved from the caller's buffer behind the
// output route. Paths grown from one ancestor share its older nodes, which count how many
// newer nodes point to them. Freed nodes wait in an address-ordered AVL tree for reuse; the
// store compacts in place, fixing pointers from the free nodes' ranks, and the chosen path
// turns into route nodes in place at the output route's end.
#pragma once

#include <cstdint>

#include "MDB_NearestLines.h"
#include "MDB_RouteRecord.h"

// One path node.
struct _trk_path_node_id {
  uint32_t map_id;
  uint16_t link_id;     // low part; with link_id_hi all ones: no link
  uint8_t link_id_hi;
  uint8_t kind;         // low five bits: 0 road node, 4 U-turn, 22 start of a path, 23 raw position
  uint16_t node;        // low part; with node_hi all ones: no node
  uint8_t node_hi;
  uint8_t ref_cnt;      // newer nodes pointing to this one, and the heads ending at it
  uint32_t nl_flags;    // copied from the route node
  uint32_t val[3];      // additive; the first the length in metres
  scposn_type posn;
  uint16_t attr;        // 0x8000 on joined and start nodes
  uint32_t extra;
  uint32_t lnk_pos;     // link position or track index; 0xFFFFFFFF unknown
  union {
    _trk_path_node_id* next;  // the next older node; null at the oldest
    uintptr_t seq;            // while the chosen path is written: 1 the newest, 0 not on it
  };
};

// A freed path node as a node of the free tree. The reference-count byte sits where the path
// node has it and stays 0; the next-pointer slot stays null, so a walk along a path stops at
// a freed node.
struct _trk_path_free_node {
  uint8_t rsrvd[11];
  uint8_t ref_cnt;
  uint32_t rsrvd2;
  _trk_path_free_node* less;
  _trk_path_free_node* greater;
  uint32_t rank;    // during compaction: free nodes at or below this address
  int8_t balance;   // height of greater minus height of less: -1, 0, +1
};
static_assert(sizeof(_trk_path_free_node) <= sizeof(_trk_path_node_id), "a free node fits in a path node");

// The free tree: address order, key the signed 32-bit difference of two addresses.
struct trk_free_avl_avl {
  _trk_path_free_node* root;
};

// One candidate path: the goal it reached, the accumulated score and its newest node. While
// a path is extended, goal holds the position where it currently ends. A head holds a
// reference on its newest node: a head that starts at another's node raises its count.
struct trk_path_head_t {
  MDB_rte_goal_type goal;
  uint32_t map_id;
  uint32_t score;  // metres
  _trk_path_node_id* newest;
  uint8_t superseded;
};

// The conversion's work area as far as the path store uses it: the free tree and counters,
// and the output route with its node cursor and the bytes left behind it.
struct trk_wa_t {
  trk_free_avl_avl free_avl;
  uint32_t alloc_cnt;  // node slots taken from the free space
  uint32_t free_cnt;   // of which in the free tree
  MDB_rte_type* out_rte;
  MDB_rte_node_id_type* out_cursor;
  uint32_t out_left;
};

// An empty store at the start of a matched stretch.
void trk_path_store_reset(trk_wa_t* wa);

_trk_path_free_node* trk_free_avl_remove(trk_free_avl_avl* tree, _trk_path_free_node* node);
_trk_path_free_node* trk_free_avl_balance(_trk_path_free_node* node);
// Puts a node into the tree: 0, or 1 when a different node's address compares equal.
unsigned trk_free_avl_insert(trk_free_avl_avl* tree, _trk_path_free_node* node);
// The node with that address in the tree, or null.
_trk_path_free_node* trk_free_avl_find(trk_free_avl_avl const* tree, void const* address);

// A zeroed node, reused from the free tree's root or taken from the free space: 0; 1 when the
// root cannot be removed; 2 when less than one node of room is left.
unsigned alloc_path_node(trk_wa_t* wa, uint8_t** next_free, uint32_t* left, _trk_path_node_id** out);
// Frees the path's unshared nodes from the newest back: 0, or 1 on an address collision.
unsigned delete_path(trk_wa_t* wa, trk_path_head_t* head);
// Compacts the store in place; the heads whose bit is set in a mask get their node pointers
// moved. 0, or 1 when the free tree is inconsistent.
unsigned defrag_paths(trk_wa_t* wa, uint8_t** next_free, uint32_t* left, trk_path_head_t* heads_a, uint32_t mask_a,
                      trk_path_head_t* heads_b, uint32_t mask_b);
// Extends the head's path with a step's route (cosine: of the latitude, signed 1.31, for the
// U-turn test). 0 or the allocation code.
// With a via point (non-null via, with the step's destination goal to): the step also visits
// it off road, from the step's route node nearest to it, or from the destination when that
// lies nearer than every route node of the step; *via_used (when given) is set to 1.
unsigned create_new_path(trk_wa_t* wa, uint8_t** next_free, uint32_t* left, trk_path_head_t* head,
                         MDB_rte_type* step, int32_t cosine, scposn_type const* via = nullptr,
                         MDB_rte_goal_type const* to = nullptr, uint8_t* via_used = nullptr);
// Appends an excursion to an off-road via point: raw nodes at the road node and at the via
// point, then a start node back at the road node. 0 or the allocation code.
unsigned create_new_path_via(trk_wa_t* wa, uint8_t** next_free, uint32_t* left, trk_path_head_t* head,
                             _trk_path_node_id** newest, scposn_type const* via, MDB_rte_node_id_type const* road,
                             uint32_t lnk_pos);
// The via points the matching skipped (when *pending is set, count of them at vias): each
// is visited off road from the node of the head's path with a routing node nearest to it, the
// visit placed right after that node; *pending is cleared. Without a pending flag nothing
// changes. *newest (when given) receives the head's newest node. 0 or the allocation code.
unsigned insert_skipped_vias(trk_wa_t* wa, trk_path_head_t* head, scposn_type const* vias, uint32_t count,
                             uint8_t** next_free, uint32_t* left, uint8_t* pending, _trk_path_node_id** newest);
// Writes the chosen path into the output route; end is the end of the allocated nodes.
void update_converted_rte(trk_wa_t* wa, uint8_t* end, trk_path_head_t* chosen);
// Sort order of update_converted_rte: by sequence number, descending (true when a comes first).
bool cmp_node_pars(_trk_path_node_id const& a, _trk_path_node_id const& b);
