// Entries of the route search and the trees that hold them: one open list (a treap by segment,
// heap-ordered by cost plus estimate) and hashed closed lists (treaps heap-ordered by state and
// child count) per search direction. The trees are intrusive: their links live in the entries,
// which live in the caller's buffer; nothing here allocates.
#pragma once

#include <cstddef>
#include <cstdint>

#include "RTE_LevelController.h"
#include "RTE_util.h"

struct RTE_wa_type;
struct MDB_rte_goal_type;

// A state of the search: arriving at a node over a link from a previous node. Compared in this
// order, unsigned; only the low 24 bits of the link count.
struct RTE_seg_id_type {
  uint32_t node_id;
  uint32_t from_node_id;  // 0xFFFFFFFF: no previous node
  uint32_t link_id;       // 0xFFFFFF: no link
};

constexpr uint32_t RTE_NO_NODE = 0xFFFFFFFF;
constexpr uint32_t RTE_NO_LINK = 0xFFFFFF;

// Bits of `entry_flags`.
constexpr uint16_t RTE_EF_CHILD_CNT = 0x0007;
constexpr unsigned RTE_EF_STATE_SHIFT = 3;
constexpr uint16_t RTE_EF_STATE = 0x0038;
constexpr uint16_t RTE_EF_REV_DIR = 0x0040;
constexpr uint16_t RTE_EF_CUT_ABOVE = 0x0080;
constexpr uint16_t RTE_EF_SEG_START = 0x0100;
constexpr unsigned RTE_EF_RTE_LVL_SHIFT = 9;
constexpr uint16_t RTE_EF_RTE_LVL = 0x0E00;
constexpr unsigned RTE_EF_STEP_CNT_SHIFT = 12;
constexpr uint16_t RTE_EF_STEP_CNT = 0xF000;

// Values of the state field.
constexpr unsigned RTE_STATE_OPEN = 0;
constexpr unsigned RTE_STATE_CLOSED = 1;
constexpr unsigned RTE_STATE_CHECKPOINT = 2;  // closed with step count 0
constexpr unsigned RTE_STATE_SOLUTION = 3;    // a meeting of the two directions passes here
constexpr unsigned RTE_STATE_ANCHOR = 4;      // synthetic parent of a start entry

// Bits of `attr` read here.
constexpr uint32_t RTE_ATTR_NO_HEUR = 1u << 4;  // the estimate stays out of the open-list priority
constexpr uint32_t RTE_ATTR_LINK_DIR = 1u << 8;

// The head shared by open and closed entries; closing copies exactly this.
struct RTE_list_entry_base_tag {
  uint32_t node_id;  // global node id: map slot in the high bits, node within the map below
  uint32_t link_id : 24;
  uint32_t aux_cnt : 8;  // avoid-detour depth
  uint32_t cost;         // accumulated cost from the direction's origin
  RTE_list_entry_base_tag* parent;
  RTE_list_entry_base_tag* first_child;
  RTE_list_entry_base_tag* next_sibling;  // newest first
  uint16_t entry_flags;
  int16_t elev;  // 0x8000 unknown
  uint32_t attr;
};

struct RTE_olist_entry_tag : RTE_list_entry_base_tag {
  uint32_t heur;  // estimated remaining cost to the direction's target
  RTE_olist_entry_tag* tparent;
  RTE_olist_entry_tag* tleft;
  RTE_olist_entry_tag* tright;
  uint8_t turn_angle;
  uint8_t node_lvl;
};

struct RTE_clist_entry_tag : RTE_list_entry_base_tag {
  RTE_clist_entry_tag* tleft;
  RTE_clist_entry_tag* tright;
  RTE_clist_entry_tag* tparent;
};

// Block size of the entry heap: one open entry, or two closed ones, a block.
constexpr uint32_t RTE_HEAP_BLK_SIZE = 144;
static_assert(sizeof(RTE_olist_entry_tag) <= RTE_HEAP_BLK_SIZE);
static_assert(2 * sizeof(RTE_clist_entry_tag) <= RTE_HEAP_BLK_SIZE);
static_assert(sizeof(RTE_free_entry_t) <= sizeof(RTE_clist_entry_tag));

inline unsigned rte_child_cnt(RTE_list_entry_base_tag const* e) { return e->entry_flags & RTE_EF_CHILD_CNT; }
inline void rte_set_child_cnt(RTE_list_entry_base_tag* e, unsigned n) {
  e->entry_flags = static_cast<uint16_t>((e->entry_flags & ~RTE_EF_CHILD_CNT) | (n & RTE_EF_CHILD_CNT));
}
// Counts up to 7, which then stands for seven or more.
inline void rte_incr_child_cnt(RTE_list_entry_base_tag* e) {
  unsigned const n = rte_child_cnt(e);
  if (n < 7) rte_set_child_cnt(e, n + 1);
}
inline unsigned rte_entry_state(RTE_list_entry_base_tag const* e) {
  return (e->entry_flags & RTE_EF_STATE) >> RTE_EF_STATE_SHIFT;
}
inline void rte_set_entry_state(RTE_list_entry_base_tag* e, unsigned state) {
  e->entry_flags =
      static_cast<uint16_t>((e->entry_flags & ~RTE_EF_STATE) | ((state << RTE_EF_STATE_SHIFT) & RTE_EF_STATE));
}

// The key an entry sorts by: its node, its parent's node (or none), its link.
inline RTE_seg_id_type rte_entry_key(RTE_list_entry_base_tag const* e) {
  return {e->node_id, e->parent != nullptr ? e->parent->node_id : RTE_NO_NODE, e->link_id};
}
// -1, 0 or 1 as a sorts before, with or after b.
int rte_compare_seg_id(RTE_seg_id_type const& a, RTE_seg_id_type const& b);

// Open-list priority: cost plus estimate (cost alone with `no_heur`). A sum past 32 bits
// saturates at 0xFFFFFFFE, below the prohibited cost, so that a hopeless entry never wraps to
// the front of the list.
inline uint32_t rte_olist_priority(RTE_olist_entry_tag const* e) {
  uint64_t sum = e->cost;
  if ((e->attr & RTE_ATTR_NO_HEUR) == 0) sum += e->heur;
  return sum > 0xFFFFFFFEu ? 0xFFFFFFFEu : static_cast<uint32_t>(sum);
}
// Closed-list priority: state first, then, in state 1, the child count; smaller is nearer the
// root, so a list that holds a dead end (state 1, no children) has one at its root.
inline uint32_t rte_clist_priority(RTE_clist_entry_tag const* e) {
  unsigned const state = rte_entry_state(e);
  return (state << 3) | (state == RTE_STATE_CLOSED ? rte_child_cnt(e) : 0u);
}

// Search kinds, a bit set: 1 equal, 2 less (the greatest key below), 4 greater (the least key
// above); 3 less or equal, 5 greater or equal.
using UTL_trp_search_type = uint8_t;
constexpr UTL_trp_search_type UTL_TRP_EQUAL = 1;
constexpr UTL_trp_search_type UTL_TRP_LESS = 2;
constexpr UTL_trp_search_type UTL_TRP_GREATER = 4;

struct RTE_open_list_trp {
  RTE_olist_entry_tag* root;
};
struct RTE_closed_list_trp {
  RTE_wa_type* owner;
  RTE_clist_entry_tag* root;
};
struct RTE_open_list_iter {
  RTE_open_list_trp* tree;
  RTE_olist_entry_tag* cur;
};
struct RTE_closed_list_iter {
  RTE_closed_list_trp* tree;
  RTE_clist_entry_tag* cur;
};

void RTE_open_list_init(RTE_open_list_trp* tree);
int RTE_open_list_is_empty(RTE_open_list_trp const* tree);
// The entry, or the one already present with an equal key (the tree then stays as it was).
RTE_olist_entry_tag* RTE_open_list_insert(RTE_open_list_trp* tree, RTE_olist_entry_tag* entry);
RTE_olist_entry_tag* RTE_open_list_remove(RTE_open_list_trp* tree, RTE_olist_entry_tag* entry);
RTE_olist_entry_tag* RTE_open_list_search(RTE_open_list_trp const* tree, RTE_seg_id_type const* key,
                                          UTL_trp_search_type kind);
RTE_olist_entry_tag* RTE_open_list_search_least(RTE_open_list_trp const* tree);
// Restores the heap order after the entry's priority fell.
void RTE_open_list_propagate(RTE_open_list_trp* tree, RTE_olist_entry_tag* entry);
void RTE_open_list_init_iter(RTE_open_list_iter* iter, RTE_open_list_trp* tree);
RTE_olist_entry_tag* RTE_open_list_start_iter_least(RTE_open_list_iter* iter);
RTE_olist_entry_tag* RTE_open_list_start_iter_node(RTE_open_list_iter* iter, RTE_olist_entry_tag* entry);
RTE_olist_entry_tag* RTE_open_list_get_iter(RTE_open_list_iter const* iter);
RTE_olist_entry_tag* RTE_open_list_incr_iter(RTE_open_list_iter* iter);

void RTE_closed_list_init(RTE_closed_list_trp* tree);
int RTE_closed_list_is_empty(RTE_closed_list_trp const* tree);
RTE_clist_entry_tag* RTE_closed_list_insert(RTE_closed_list_trp* tree, RTE_clist_entry_tag* entry);
RTE_clist_entry_tag* RTE_closed_list_remove(RTE_closed_list_trp* tree, RTE_clist_entry_tag* entry);
RTE_clist_entry_tag* RTE_closed_list_search(RTE_closed_list_trp const* tree, RTE_seg_id_type const* key,
                                            UTL_trp_search_type kind);
RTE_clist_entry_tag* RTE_closed_list_search_least(RTE_closed_list_trp const* tree);
// Re-establishes the heap order after the entry's state or child count changed: it climbs while
// its priority is below its tree parent's and sinks while a tree child's is below its own.
void RTE_closed_list_propagate(RTE_closed_list_trp* tree, RTE_clist_entry_tag* entry);
void RTE_closed_list_init_iter(RTE_closed_list_iter* iter, RTE_closed_list_trp* tree);
RTE_clist_entry_tag* RTE_closed_list_start_iter_least(RTE_closed_list_iter* iter);
RTE_clist_entry_tag* RTE_closed_list_start_iter_node(RTE_closed_list_iter* iter, RTE_clist_entry_tag* entry);
RTE_clist_entry_tag* RTE_closed_list_get_iter(RTE_closed_list_iter const* iter);
RTE_clist_entry_tag* RTE_closed_list_incr_iter(RTE_closed_list_iter* iter);

// One link that precedes a direction's origin on an earlier route (12 bytes).
struct RTE_prev_adj_type {
  uint32_t node_id;    // all ones: empty
  uint8_t link_id[3];  // 24 bits, little-endian; all ones: empty
  uint8_t attr;        // bit 0 avoidable detour, bit 1 link direction, bits 2-4 level class, bit 5 link type 8
  uint32_t map_id;
};
static_assert(sizeof(RTE_prev_adj_type) == 12);
// A history record's link id; all ones (0xFFFFFFFF) when the record holds none.
inline uint32_t rte_prev_adj_link(RTE_prev_adj_type const& r) {
  uint32_t const l = r.link_id[0] | uint32_t{r.link_id[1]} << 8 | uint32_t{r.link_id[2]} << 16;
  return l == 0xFFFFFF ? 0xFFFFFFFFu : l;
}

constexpr unsigned RTE_PREV_ADJ_CNT = 29;

// One direction of the search. The routing level controller joins it with node expansion.
struct RTE_srch_wa_type {
  RTE_open_list_trp olist;
  RTE_closed_list_trp* clists;      // 2^clist_hash_bits lists
  RTE_closed_list_trp* alt_clists;  // the same number: a reference route's entries
  uint32_t clist_mask;              // an entry lives in list node_id AND clist_mask
  uint32_t olist_cnt;               // open entries, deferred jump entries included
  MDB_rte_goal_type* goal;
  int16_t goal_map;
  RTE_prev_adj_type prev_adjs[RTE_PREV_ADJ_CNT];
  uint32_t best_dist;
  uint8_t top_lvl;
  uint8_t access_reached;
  uint8_t no_heur_pending;
  uint8_t use_rte_levels;
  RTE_olist_entry_tag** jump_buf;  // deferred map-jump entries
  uint16_t expand_cnt;
  uint8_t stall_cnt;
  uint8_t jumps_released;
  uint8_t in_cur_map;
  uint8_t jump_cnt;
  uint8_t drop_unexpanded;
  uint8_t series_chg_cnt;  // changes into another series or family from links of road class 0
  // The direction's routing level controller: from which cost on only the higher road levels
  // are expanded. Set up by the route finder with the direction's start as origin.
  rte_routing_level_controller_tag lvl_ctl;
};

// Adds a new open entry, merging it with an open entry of the same state: that one is kept and
// returned when it costs no more (the caller then frees the new one), else it goes and the new
// one is inserted. The parent's child count is the caller's to raise.
RTE_olist_entry_tag* RTE_olist_add_entry(RTE_wa_type* wa, RTE_srch_wa_type* srch, RTE_olist_entry_tag* entry);
// The same with the entry of the same state already looked up (rte_olist_find_same_state, the
// open list unchanged since): the caller that looked it up for its own test saves the second
// search.
RTE_olist_entry_tag* rte_olist_merge_entry(RTE_wa_type* wa, RTE_srch_wa_type* srch, RTE_olist_entry_tag* entry,
                                           RTE_olist_entry_tag* old);
// Where an insert into the open tree would hang a new entry (its tree parent, null in an empty
// tree, and the side), known when the node of its key holds no open entry: the walk of the look-up
// below then passes the same entries as the insert's walk would (every entry it meets is at
// another node, so the key of the node alone orders them alike) and ends at the same free link.
struct RTE_olist_place_type {
  RTE_olist_entry_tag* parent = nullptr;
  uint8_t left = 0;
  uint8_t known = 0;
};
// rte_olist_find_same_state, noting the place when the node holds no open entry.
RTE_olist_entry_tag* rte_olist_find_same_state_placed(RTE_srch_wa_type* srch, RTE_seg_id_type const& key,
                                                      uint32_t attr, RTE_olist_place_type* place);
// rte_olist_merge_entry with the place noted by that look-up (the open list unchanged since):
// without an entry to merge with, the new entry hangs there and climbs as the insert would make
// it, without a second walk from the root.
RTE_olist_entry_tag* rte_olist_merge_entry_placed(RTE_wa_type* wa, RTE_srch_wa_type* srch, RTE_olist_entry_tag* entry,
                                                  RTE_olist_entry_tag* old, RTE_olist_place_type const& place);
// For tests: an entry leaves its tree by a join of its two subtrees (on by default) or by the
// rotations that give the same tree.
void rte_list_join_removal_enable(bool on);
// For tests: the noted places used (on by default; off, every insert walks from the root), and a
// check that walks the tree beside every noted place and counts those that differ (the walk's
// place is then used); inserts hung at a noted place on this thread.
void rte_olist_place_enable(bool on);
void rte_olist_place_check(bool on);
uint64_t rte_olist_place_mismatches();
uint64_t rte_olist_place_hangs();
// The open entry that a new entry of this key and attribute bits would be merged with (the
// first of its node, in key order, in the same state), or null.
RTE_olist_entry_tag* rte_olist_find_same_state(RTE_srch_wa_type* srch, RTE_seg_id_type const& key, uint32_t attr);
// The open entry with the least key from (node_id, 0, 0) on when it is at that node.
RTE_olist_entry_tag* find_first_node(RTE_srch_wa_type* srch, uint32_t node_id);
RTE_clist_entry_tag* rte_clist_find_first_node(RTE_wa_type* wa, RTE_srch_wa_type* srch, uint32_t node_id);
RTE_clist_entry_tag* rte_clist_find_next_node(RTE_wa_type* wa, RTE_srch_wa_type* srch, uint32_t node_id,
                                              RTE_clist_entry_tag* entry);
RTE_clist_entry_tag* RTE_clist_find_seg(RTE_wa_type* wa, RTE_srch_wa_type* srch, RTE_seg_id_type const* key);
RTE_clist_entry_tag* RTE_clist_find_seg_in_lists(RTE_wa_type* wa, RTE_srch_wa_type* srch,
                                                 RTE_closed_list_trp* lists, RTE_seg_id_type const* key);
RTE_clist_entry_tag* rte_clist_add_entry(RTE_wa_type* wa, RTE_srch_wa_type* srch, RTE_clist_entry_tag* entry);
void rte_clist_remove_entry(RTE_wa_type* wa, RTE_srch_wa_type* srch, RTE_clist_entry_tag* entry);
unsigned rte_count_list_entry_children(RTE_list_entry_base_tag const* entry);

// The index of closed entries by node that lets the search loop's look-ups by node and by
// segment skip the tree where a direction holds nothing at the node (kept per thread, for one
// loop at a time): armed for the work area's loop with the entries its lists hold, and
// dropped at the loop's end.
void rte_node_index_begin(RTE_wa_type* wa);
void rte_node_index_end(RTE_wa_type const* wa);
// Whether the index is armed for the work area's lists now.
bool rte_node_index_armed(RTE_wa_type const* wa);
// Asks the processor for the places a later look-up of the node in the direction's closed
// lists reads first (the node's bit and its home slot of the index by segment), so that an
// expansion can ask for every neighbour's places at once when it has read the node's list
// instead of waiting for each in turn. Reads and writes nothing the search sees.
void rte_clist_prefetch_nodes(RTE_wa_type const* wa, RTE_srch_wa_type const* srch, uint32_t const* node_ids,
                              unsigned cnt);
// The entry at `old` was copied to `now` (the block defragmentation): the index by segment
// follows it.
void rte_clist_index_moved(RTE_clist_entry_tag const* old, RTE_clist_entry_tag* now);
// The direction's lists were replaced whole (their trees copied from other lists): the index
// by segment takes their entries again.
void rte_clist_index_reload(RTE_wa_type const* wa, RTE_srch_wa_type const* srch);
// The entries of the direction's closed list `list` in the list's order (the order of a walk
// over its tree), from the index by segment while it is armed for the work area's loop, so that
// a walk over all of a direction's entries reads an array whose later entries it can ask for
// ahead instead of climbing the trees; false when the index cannot vouch for them. With the
// index's check on, the array is compared with the tree's walk first (a difference is counted
// and answered with false). The array is the index's own items, an entry's pointer in each.
struct RTE_clist_order_type {
  unsigned char const* at = nullptr;  // the first entry's pointer, `stride` bytes before the next one's
  size_t count = 0;
  size_t stride = 0;
  RTE_clist_entry_tag* operator[](size_t i) const {
    RTE_clist_entry_tag* e;
    __builtin_memcpy(&e, at + i * stride, sizeof e);
    return e;
  }
};
bool rte_clist_index_order(RTE_wa_type const* wa, RTE_srch_wa_type const* srch, uint32_t list,
                           RTE_clist_order_type* order);
// The direction's lists were emptied and their entries freed without the index being told
// entry by entry (the finish): its table and orders are emptied too, and it stays armed for
// what the lists take from then on.
void rte_clist_index_forget(RTE_wa_type const* wa, RTE_srch_wa_type const* srch);
// Frontier pruning's walks over the ancestors of the open entries, answered by the index by
// segment while it is armed for the work area's loop: for one pruning of the direction, the
// index stops following the lists (the walks move entries into the scratch lists and the
// pruning then empties the direction's lists whole) and its table answers the walks instead,
// an entry a walk took marked in its slot; rte_clist_prune_walks_end takes the lists again
// whole and arms the index for them. False when the trees answer the walks (the index not
// armed, or the walks' use of it off).
bool rte_clist_prune_walks_begin(RTE_wa_type const* wa, RTE_srch_wa_type const* srch);
// One step of a walk: the entry of the key in the direction's lists, moved into the scratch
// list of its node (*moved true); else the entry of the key in the scratch lists (taken by an
// earlier walk); else null. The answers of the two trees' searches, in that order: the keys of
// a list are unique, and every entry of the scratch lists came from the direction's list of the
// same node during this pruning, so a key is held once in both together and the table, which
// held the direction's entries when the walks began, holds it in the same place.
RTE_clist_entry_tag* rte_clist_prune_walk_take(RTE_srch_wa_type* srch, RTE_closed_list_trp* scratch,
                                               RTE_seg_id_type const& key, bool* moved);
// The pruning replaced the direction's lists: the index takes them again whole (as
// rte_clist_index_reload) and is armed again when the walks held it off.
void rte_clist_prune_walks_end(RTE_wa_type const* wa, RTE_srch_wa_type const* srch);
// For tests: the walks' use of the index on or off (on by default; off, the trees answer them
// and the index follows every move), and the walks' look-ups the index answered on this
// thread. The index's check (below) has every such answer compared with the trees' searches.
void rte_clist_prune_walks_enable(bool on);
uint64_t rte_clist_prune_walk_hits();
// For tests: the index by segment on or off for this thread's later loops (on by default);
// look-ups it answered on this thread; and a check that has every look-up and insert it
// answers also walk the tree, counting the answers (and places) that differ.
void rte_clist_index_enable(bool on);
uint64_t rte_clist_index_hits();
// Inserts whose place in the tree the index found.
uint64_t rte_clist_index_placements();
void rte_clist_index_check(bool on);
uint64_t rte_clist_index_mismatches();
// Entries handed out in rte_clist_index_order's arrays on this thread.
uint64_t rte_clist_index_ordered();

// Child lists, shared by the list and memory code.
namespace rte_search_lists {

inline void LinkChild(RTE_list_entry_base_tag* parent, RTE_list_entry_base_tag* child) {
  child->next_sibling = parent->first_child;
  parent->first_child = child;
}

inline void UnlinkChild(RTE_list_entry_base_tag* parent, RTE_list_entry_base_tag* child) {
  for (RTE_list_entry_base_tag** link = &parent->first_child; *link != nullptr; link = &(*link)->next_sibling) {
    if (*link == child) {
      *link = child->next_sibling;
      child->next_sibling = nullptr;
      return;
    }
  }
}

// After a child left the list: one less, or a fresh count when the count reads 0 (never
// counted) or 7 (seven or more).
inline void DecrementChildCount(RTE_list_entry_base_tag* parent) {
  unsigned count = rte_child_cnt(parent);
  if (count == 0 || count == 7) {
    count = rte_count_list_entry_children(parent);
    if (count > 7) count = 7;
  } else {
    --count;
  }
  rte_set_child_cnt(parent, count);
}

}  // namespace rte_search_lists
