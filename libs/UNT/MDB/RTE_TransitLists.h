// The search entries of the transit search and their two lists per front: the open list, a
// treap on the entry key that is a heap on the priority (cost plus estimate), and the closed
// list, an AVL tree on the same key. Entries are blocks of the search's block heap; the
// insertion rule keeps only the best entry per key, and pruning frees closed dead ends when
// the heap runs out.
#pragma once

#include <cstdint>

struct mdb_blk_heap_wa_type;
struct RTE_map_cache_type;

struct _rte_multi_entry_type {
  uint32_t entryNode = 0;  // map slot << nodeIdShift | road node, stop or access id
  uint32_t entryLink = 0xFFFFFFFFu;
  uint32_t entryFlags = 0;
  uint16_t entryCost = 0;
  uint16_t entryTime = 0;  // seconds
  uint16_t entryWalk = 0;  // metres
  uint16_t entryHeur = 0;  // the estimate; in a closed list the AVL balance (s16)
  // The (link, mode) steps of the entry's ancestors in brief, kept in what would be padding:
  // bit 0 set when the summary is complete, then one bit per step's hash (rte_multi_ride_bit).
  uint32_t entryRides = 0;
  _rte_multi_entry_type* entryParent = nullptr;
  _rte_multi_entry_type* treeLeft = nullptr;
  _rte_multi_entry_type* treeRight = nullptr;
  _rte_multi_entry_type* treeUp = nullptr;  // open list only
};

static_assert(sizeof(_rte_multi_entry_type) == 24 + 4 * sizeof(void*), "the summary fills padding only");

// Fields of entryFlags.
constexpr uint32_t kRteMultiEntryClosed = 1u << 0;
constexpr uint32_t kRteMultiEntryTransit = 1u << 4;
inline uint32_t rte_multi_entry_kind(_rte_multi_entry_type const* e) { return (e->entryFlags >> 2) & 3u; }
inline void rte_multi_entry_set_kind(_rte_multi_entry_type* e, uint32_t kind) {
  e->entryFlags = (e->entryFlags & ~0xCu) | (kind & 3u) << 2;
}
inline uint32_t rte_multi_entry_children(_rte_multi_entry_type const* e) { return (e->entryFlags >> 6) & 31u; }
// The bit of a step over this link or strand in this mode in an entry's summary (bits 1-31).
inline uint32_t rte_multi_ride_bit(uint32_t link, uint32_t mode) {
  uint32_t const h = link * 0x9E3779B1u + mode * 0x85EBCA6Bu;
  return 2u << ((h >> 24) % 31);
}
// Whether the entry's summary holds every step of its ancestors (a root has none).
inline bool rte_multi_rides_complete(_rte_multi_entry_type const* e) {
  return e->entryParent == nullptr || (e->entryRides & 1u) != 0;
}
// The summary a successor of e takes: e's with e's own step; incomplete when e's is.
inline uint32_t rte_multi_child_rides(_rte_multi_entry_type const* e) {
  if (!rte_multi_rides_complete(e)) return 0;
  return e->entryRides | 1u | rte_multi_ride_bit(e->entryLink, (e->entryFlags >> 16) & 31u);
}
// One more child; 31 saturates.
void rte_multi_entry_add_child(_rte_multi_entry_type* e);
// One child fewer, only for counts between 1 and 30 (31 is never decremented).
void rte_multi_entry_drop_child(_rte_multi_entry_type* e);

struct RTE_multi_open_list_trp {
  uint8_t owner = 0;
  uint8_t parentDistinct = 0;
  _rte_multi_entry_type* root = nullptr;
};

struct RTE_multi_closed_list_avl {
  uint8_t owner = 0;
  uint8_t parentDistinct = 0;
  _rte_multi_entry_type* root = nullptr;
  // Optional: one bit per hash of (node, link, kind), set by every insertion, so that a search
  // for an equal key that finds its bit clear needs no walk. Removals leave bits set.
  uint64_t* seen = nullptr;
  uint32_t seenBits = 0;  // a power of two
};

struct RTE_multi_open_list_iter {
  RTE_multi_open_list_trp const* list = nullptr;
  _rte_multi_entry_type* current = nullptr;
};

struct RTE_multi_closed_list_iter {
  static constexpr uint32_t kMaxDepth = 64;
  RTE_multi_closed_list_avl const* list = nullptr;
  uint64_t directions = 0;  // bit i: the path went right at depth i
  _rte_multi_entry_type* stack[kMaxDepth] = {};
  uint32_t depth = 0xFFFFFFFFu;  // all ones: finished
};

// Search kinds, combinable: equal, the greatest key below, the least key above.
constexpr uint8_t kRteMultiSearchEqual = 1, kRteMultiSearchBelow = 2, kRteMultiSearchAbove = 4;

// Key order: node, link, kind, then (parent-distinct lists) the parent: none first, then by
// the parent's node. -1, 0 or 1.
int rte_multi_entry_compare(_rte_multi_entry_type const* a, _rte_multi_entry_type const* b, bool parent_distinct);

void RTE_multi_open_list_init(RTE_multi_open_list_trp* list, uint8_t parent_distinct, uint8_t owner);
void rte_multimodal_olist_init(RTE_multi_open_list_trp* list, mdb_blk_heap_wa_type* heap, uint8_t parent_distinct,
                               uint8_t owner);
bool RTE_multi_open_list_is_empty(RTE_multi_open_list_trp const* list);
// The entry with an equal key when there is one (nothing changes), else the entry inserted.
_rte_multi_entry_type* RTE_multi_open_list_insert(RTE_multi_open_list_trp* list, _rte_multi_entry_type* entry);
_rte_multi_entry_type* RTE_multi_open_list_remove(RTE_multi_open_list_trp* list, _rte_multi_entry_type* entry);
_rte_multi_entry_type* RTE_multi_open_list_search(RTE_multi_open_list_trp const* list, _rte_multi_entry_type const* key,
                                                  uint8_t kind);
_rte_multi_entry_type* RTE_multi_open_list_search_least(RTE_multi_open_list_trp const* list);
void RTE_multi_open_list_init_iter(RTE_multi_open_list_trp const* list, RTE_multi_open_list_iter* iter);
void RTE_multi_open_list_start_iter_least(RTE_multi_open_list_iter* iter);
_rte_multi_entry_type* RTE_multi_open_list_get_iter(RTE_multi_open_list_iter const* iter);
void RTE_multi_open_list_incr_iter(RTE_multi_open_list_iter* iter);
_rte_multi_entry_type* rte_multimodal_olist_insert(RTE_multi_open_list_trp* list, _rte_multi_entry_type* entry);
_rte_multi_entry_type* rte_multimodal_olist_remove(RTE_multi_open_list_trp* list, _rte_multi_entry_type* entry);
_rte_multi_entry_type* rte_multimodal_olist_swap(RTE_multi_open_list_trp* list, _rte_multi_entry_type* entry,
                                                 _rte_multi_entry_type* old);

void RTE_multi_closed_list_init(RTE_multi_closed_list_avl* list, uint8_t parent_distinct, uint8_t owner);
void rte_multimodal_clist_init(RTE_multi_closed_list_avl* list, uint8_t parent_distinct, uint8_t owner);
bool RTE_multi_closed_list_is_empty(RTE_multi_closed_list_avl const* list);
// Gives the list the bit set of `bits` bits (a power of two, at least 64) at `words`, cleared.
void rte_multimodal_clist_set_filter(RTE_multi_closed_list_avl* list, uint64_t* words, uint32_t bits);
_rte_multi_entry_type* RTE_multi_closed_list_insert(RTE_multi_closed_list_avl* list, _rte_multi_entry_type* entry);
// Clears the balance field, then inserts.
_rte_multi_entry_type* rte_multimodal_clist_insert(RTE_multi_closed_list_avl* list, _rte_multi_entry_type* entry);
// Null when the entry is not in this list.
_rte_multi_entry_type* RTE_multi_closed_list_remove(RTE_multi_closed_list_avl* list, _rte_multi_entry_type* entry);
_rte_multi_entry_type* RTE_multi_closed_list_search(RTE_multi_closed_list_avl const* list,
                                                    _rte_multi_entry_type const* key, uint8_t kind);
_rte_multi_entry_type* RTE_multi_closed_list_search_least(RTE_multi_closed_list_avl const* list);
_rte_multi_entry_type* RTE_multi_closed_list_search_greatest(RTE_multi_closed_list_avl const* list);
_rte_multi_entry_type* rte_multimodal_clist_search(RTE_multi_closed_list_avl const* list,
                                                   _rte_multi_entry_type const* key);
// Positions the iterator at the entry the search of this kind finds; iteration then runs in
// key order.
void RTE_multi_closed_list_start_iter(RTE_multi_closed_list_avl const* list, RTE_multi_closed_list_iter* iter,
                                      _rte_multi_entry_type const* key, uint8_t kind);
_rte_multi_entry_type* RTE_multi_closed_list_get_iter(RTE_multi_closed_list_iter const* iter);
void RTE_multi_closed_list_incr_iter(RTE_multi_closed_list_iter* iter);
_rte_multi_entry_type* rte_multimodal_clist_find_first_node(RTE_multi_closed_list_avl const* list, uint32_t node);
_rte_multi_entry_type* rte_multimodal_clist_find_next_node(RTE_multi_closed_list_avl const* list, uint32_t node,
                                                           _rte_multi_entry_type const* entry);

// The lists of the two fronts and the heap their entries come from: the part of the transit
// search's workspace that the insertion rule and pruning work on.
struct RTE_multi_fronts_type {
  mdb_blk_heap_wa_type* heap = nullptr;
  uint8_t front = 0;  // the front being expanded, 0 or 1
  RTE_multi_open_list_trp open[2];
  RTE_multi_closed_list_avl closed[2];
};

// Keeps the entry in the current front's open list unless an equal key is closed or a
// better entry (cheaper, then faster) is open; 1 when kept. A dropped entry is freed.
int rte_multimodal_insert_open_entry(RTE_multi_fronts_type* ws, _rte_multi_entry_type* entry);
// Frees one closed entry without children that has a parent: 0, or 2 when there is none.
unsigned rte_multi_prune_dead_end(RTE_map_cache_type const* cache, mdb_blk_heap_wa_type* heap, RTE_multi_fronts_type* ws);
