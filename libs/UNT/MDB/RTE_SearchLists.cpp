#include "RTE_SearchLists.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "MDB_Frame.h"
#include "RTE_WorkArea.h"
#include "RTE_util.h"

namespace rte_search_lists {

// rte_compare_seg_id, taken in line by this file's walks and searches.
inline int CompareSeg(RTE_seg_id_type const& a, RTE_seg_id_type const& b) {
  if (a.node_id != b.node_id) return a.node_id < b.node_id ? -1 : 1;
  if (a.from_node_id != b.from_node_id) return a.from_node_id < b.from_node_id ? -1 : 1;
  uint32_t const la = a.link_id & RTE_NO_LINK;
  uint32_t const lb = b.link_id & RTE_NO_LINK;
  if (la != lb) return la < lb ? -1 : 1;
  return 0;
}

// The two trees differ only in their entry type and priority.
struct OpenTree {
  using E = RTE_olist_entry_tag;
  static uint32_t Priority(E const* e) { return rte_olist_priority(e); }
};
struct ClosedTree {
  using E = RTE_clist_entry_tag;
  static uint32_t Priority(E const* e) { return rte_clist_priority(e); }
};

// The order of a key against an entry's key, as rte_compare_seg_id: the entry's parent (which
// holds its from-node) is read only when the nodes are equal, so that a walk down a tree does
// not load one more entry at every step.
inline int CompareKey(RTE_seg_id_type const& key, RTE_list_entry_base_tag const* e) {
  if (key.node_id != e->node_id) return key.node_id < e->node_id ? -1 : 1;
  uint32_t const from = e->parent != nullptr ? e->parent->node_id : RTE_NO_NODE;
  if (key.from_node_id != from) return key.from_node_id < from ? -1 : 1;
  uint32_t const la = key.link_id & RTE_NO_LINK;
  uint32_t const lb = e->link_id & RTE_NO_LINK;
  if (la != lb) return la < lb ? -1 : 1;
  return 0;
}

// Removals by joining the two subtrees (on by default) or by rotations, for the tests.
thread_local bool tJoinRemoval = true;

// Which of several open entries of equal priority the open list hands out first (its root) is
// not a function of the entries it holds, and so no heap ordered by the entries' own values can
// take its place without changing which entry the search expands next:
// - An insert climbs only above a strictly dearer parent, so a newer entry stays below an older
//   one of equal priority: in inserts alone the tie order is the insertion order.
// - A removal rotates the entry down, lifting its left child only when that is strictly cheaper
//   than the right one; of two equal children the right one (the greater key) goes up, whatever
//   their insertion order.
// - Which two entries meet as the children of one entry depends on the keys of entries that
//   have left the tree. Insert X (priority 1), then L (key 1, priority 3), then R (key 3,
//   priority 3), and take X: with X's key 2, L and R hang below X on either side, and R becomes
//   the root; with X's key 5, both hang to X's left, R below L, and L becomes the root. The
//   list then holds the same two entries (keys, priorities, insertion order) with different
//   roots, and the next expansion differs.
// Ties are common: on the weighted grid one removal in ten meets two children of equal
// priority at its first step. Hence the tree: its shape carries the order.
template <class T>
struct Treap {
  using E = typename T::E;

  // Lifts x above its tree parent.
  static void RotateUp(E** root, E* x) {
    E* p = x->tparent;
    E* g = p->tparent;
    if (p->tleft == x) {
      p->tleft = x->tright;
      if (x->tright != nullptr) x->tright->tparent = p;
      x->tright = p;
    } else {
      p->tright = x->tleft;
      if (x->tleft != nullptr) x->tleft->tparent = p;
      x->tleft = p;
    }
    p->tparent = x;
    x->tparent = g;
    if (g == nullptr) {
      *root = x;
    } else if (g->tleft == p) {
      g->tleft = x;
    } else {
      g->tright = x;
    }
  }

  // Climbs while strictly cheaper than the tree parent: equal priorities keep their order.
  static void Climb(E** root, E* e) {
    while (e->tparent != nullptr && T::Priority(e) < T::Priority(e->tparent)) RotateUp(root, e);
  }

  // The child that goes up when e moves down: the left one when strictly cheaper than the right
  // one or alone, else the right one.
  static E* Lifted(E* e) {
    E* l = e->tleft;
    E* r = e->tright;
    return (l != nullptr && (r == nullptr || T::Priority(l) < T::Priority(r))) ? l : r;
  }

  static void Sink(E** root, E* e) {
    for (E* c = Lifted(e); c != nullptr && T::Priority(c) < T::Priority(e); c = Lifted(e)) RotateUp(root, c);
  }

  static E* Insert(E** root, E* e) {
    RTE_seg_id_type const key = rte_entry_key(e);
    E* parent = nullptr;
    E** link = root;
    while (*link != nullptr) {
      parent = *link;
      int const c = CompareKey(key, parent);
      if (c == 0) return parent;
      link = c < 0 ? &parent->tleft : &parent->tright;
    }
    e->tleft = nullptr;
    e->tright = nullptr;
    e->tparent = parent;
    *link = e;
    Climb(root, e);
    return e;
  }

  // Where the insert of the key would hang a new entry: the entry above it (null: the empty
  // tree's root) and whether as its left child; *dup an entry of the key, where one is held.
  static void Where(E* root, RTE_seg_id_type const& key, E** parent, bool* left, E** dup) {
    *parent = nullptr;
    *left = false;
    *dup = nullptr;
    for (E* n = root; n != nullptr;) {
      int const c = CompareKey(key, n);
      if (c == 0) {
        *dup = n;
        return;
      }
      *parent = n;
      *left = c < 0;
      n = c < 0 ? n->tleft : n->tright;
    }
  }

  static void Hang(E** root, E* e, E* parent, bool left) {
    e->tleft = nullptr;
    e->tright = nullptr;
    e->tparent = parent;
    if (parent == nullptr) {
      *root = e;
    } else if (left) {
      parent->tleft = e;
    } else {
      parent->tright = e;
    }
    Climb(root, e);
  }

  // Takes e out by rotating it down to a leaf, the lifted child going up at each step.
  static E* RemoveByRotations(E** root, E* e) {
    while (e->tleft != nullptr || e->tright != nullptr) RotateUp(root, Lifted(e));
    E* p = e->tparent;
    if (p == nullptr) {
      if (*root == e) *root = nullptr;
    } else if (p->tleft == e) {
      p->tleft = nullptr;
    } else {
      p->tright = nullptr;
    }
    e->tparent = nullptr;
    return e;
  }

  // The same tree as RemoveByRotations: rotating e down joins its two subtrees along the left
  // one's right spine and the right one's left spine, taking at each step the child that
  // RemoveByRotations lifts (the left one only when strictly cheaper). Joined here directly,
  // each entry of the two spines read once and its priority computed once, where each rotation
  // rewrote six links and computed both children's priorities again.
  static E* Remove(E** root, E* e) {
    E* l = e->tleft;
    E* r = e->tright;
    if ((l == nullptr && r == nullptr) || !tJoinRemoval) return RemoveByRotations(root, e);
    E* up = e->tparent;
    E** link = up == nullptr ? root : (up->tleft == e ? &up->tleft : &up->tright);
    if (l != nullptr && r != nullptr) {
      uint32_t pl = T::Priority(l);
      uint32_t pr = T::Priority(r);
      for (;;) {
        if (pl < pr) {
          *link = l;
          l->tparent = up;
          up = l;
          link = &l->tright;
          l = l->tright;
          if (l == nullptr) break;
          pl = T::Priority(l);
        } else {
          *link = r;
          r->tparent = up;
          up = r;
          link = &r->tleft;
          r = r->tleft;
          if (r == nullptr) break;
          pr = T::Priority(r);
        }
      }
    }
    E* const rest = l != nullptr ? l : r;
    *link = rest;
    if (rest != nullptr) rest->tparent = up;
    e->tparent = nullptr;
    e->tleft = nullptr;
    e->tright = nullptr;
    return e;
  }

  static E* Search(E* n, RTE_seg_id_type const& key, UTL_trp_search_type kind) {
    E* candidate = nullptr;
    while (n != nullptr) {
      int const c = CompareKey(key, n);
      if (c == 0) {
        if (kind & UTL_TRP_EQUAL) return n;
        n = (kind & UTL_TRP_LESS) ? n->tleft : (kind & UTL_TRP_GREATER) ? n->tright : nullptr;
      } else if (c < 0) {
        if (kind & UTL_TRP_GREATER) candidate = n;
        n = n->tleft;
      } else {
        if (kind & UTL_TRP_LESS) candidate = n;
        n = n->tright;
      }
    }
    return candidate;
  }

  static E* Least(E* n) {
    while (n != nullptr && n->tleft != nullptr) n = n->tleft;
    return n;
  }

  static E* Next(E* e) {
    if (e == nullptr) return nullptr;
    if (e->tright != nullptr) return Least(e->tright);
    E* p = e->tparent;
    while (p != nullptr && p->tright == e) {
      e = p;
      p = p->tparent;
    }
    return p;
  }
};

using Open = Treap<OpenTree>;
using Closed = Treap<ClosedTree>;

inline void Trace(RTE_wa_type* wa, int event, void const* data, uint32_t len) {
  if (wa != nullptr && wa->trace.on != 0 && wa->trace.on2 != 0 && wa->trace.fn != nullptr) {
    wa->trace.fn(event, data, len);
  }
}

// Same state as a new entry of key `add` and attribute bits `attr`: the same link, and the same
// previous node, or (the new entry having a link) the same link direction bit.
inline bool SameState(RTE_olist_entry_tag const* old, RTE_seg_id_type const& add, uint32_t attr) {
  if (old->link_id != (add.link_id & RTE_NO_LINK)) return false;
  if (rte_entry_key(old).from_node_id == add.from_node_id) return true;
  return (add.link_id & RTE_NO_LINK) != RTE_NO_LINK && ((old->attr ^ attr) & RTE_ATTR_LINK_DIR) == 0;
}

inline void CountLookup(RTE_wa_type* wa) {
  if (wa != nullptr && wa->stats != nullptr) ++wa->stats->clist_lookups;
}

}  // namespace rte_search_lists

namespace rte_node_index {

// Closed entries by node beside the closed lists, for the search loop running on this thread:
// one bit per direction and hashed node, set when an entry at a node of that hash goes into
// one of the direction's lists, so that a search of a direction's lists by node or by segment
// ends at once where the bit is clear (the trees stay as they are; where the bit is set the
// tree is searched). Bits are never cleared during a loop: an entry that leaves its list only
// makes the bit stay set, and entries that frontier pruning moves between lists were in the
// direction's lists before. Small enough to stay in the processor's cache, unlike the trees.
constexpr uint32_t kBits = 18;
constexpr uint32_t kWords = (1u << kBits) / 64;

struct Index_t {
  uint64_t bits[2][kWords];
  RTE_wa_type const* owner;  // the work area whose loop is indexed; null: none
};

thread_local Index_t* tIndex = nullptr;
thread_local std::unique_ptr<Index_t> tStorage;

// The map slot in the high bits takes part, so that one node id in several tiles spreads.
inline uint32_t Hash(uint32_t node) {
  uint32_t h = node * 0x9E3779B1u;
  return (h ^ (h >> 15)) & ((1u << kBits) - 1);
}

// Which direction's array of the armed work area holds the list: 0, 1, or -1 neither.
inline int DirOf(RTE_wa_type const* wa, RTE_closed_list_trp const* tree) {
  auto const at = reinterpret_cast<uintptr_t>(tree);
  RTE_srch_wa_type const* const dirs[2] = {&wa->fwd, &wa->rev};
  for (int d = 0; d < 2; ++d) {
    auto const first = reinterpret_cast<uintptr_t>(dirs[d]->clists);
    if (first != 0 && at >= first && at <= first + sizeof(RTE_closed_list_trp) * dirs[d]->clist_mask) return d;
  }
  return -1;
}

inline void Set(Index_t* x, int d, uint32_t node) {
  uint32_t const h = Hash(node);
  x->bits[d][h >> 6] |= uint64_t{1} << (h & 63);
}

inline void NoteInsert(RTE_closed_list_trp const* tree, uint32_t node) {
  Index_t* const x = tIndex;
  if (x == nullptr || x->owner == nullptr) return;
  int const d = DirOf(x->owner, tree);
  if (d >= 0) Set(x, d, node);
}

// True when the index vouches that the direction's lists hold no entry at the node.
inline bool Absent(RTE_wa_type const* wa, RTE_srch_wa_type const* srch, RTE_closed_list_trp const* lists, uint32_t node) {
  Index_t const* const x = tIndex;
  if (x == nullptr || x->owner != wa || wa == nullptr || lists == nullptr || lists != srch->clists) return false;
  int const d = srch == &wa->fwd ? 0 : srch == &wa->rev ? 1 : -1;
  if (d < 0) return false;
  uint32_t const h = Hash(node);
  return ((x->bits[d][h >> 6] >> (h & 63)) & 1) == 0;
}

}  // namespace rte_node_index

namespace rte_seg_index {

// Closed entries by node beside the closed trees, for the search loop running on this thread:
// an open-addressing table per direction (linear probing on the node id, the link id kept in
// the slot) holding every entry of that direction's closed lists, kept in step with every
// insert, removal and move of an entry while the loop runs. A look-up by segment or by node
// then reads the entries at that node alone instead of walking a tree whose priorities are
// nearly all equal (a tree in insertion order). The trees stay exactly as they are: their
// order serves the walks over a node's entries and the roots serve the dead-end pruning. An
// entry's node id does not change while it is in a list (the callers that change it take it
// out first); its key's other parts are read from the entry at each look-up, as the tree
// reads them. Whatever the table cannot vouch for (no room, an entry it does not hold) turns
// it off for the rest of the loop, and the trees answer alone.
struct Slot_t {
  uint32_t node;
  uint32_t link;              // the entry's link id as inserted: a look-up by segment skips others
  RTE_clist_entry_tag* entry;  // null: empty
};

struct Table_t {
  std::unique_ptr<Slot_t[]> slots;
  uint32_t mask = 0;  // capacity - 1
  uint32_t count = 0;
  // Every entry of the table is an item of the direction's orders and the other way round
  // (false once the index went off during a loop, when the two may differ).
  bool tidy = false;
};

// At most 2^21 slots (32 MiB) a direction: room for a million entries, what a 64 MiB search
// buffer holds; a search past that is answered by the trees alone.
constexpr uint32_t kMinSlots = 1u << 10;
constexpr uint32_t kMaxSlots = 1u << 21;
// A table up to this size (1 MiB) is kept from loop to loop: the next loop of a similar
// search then does not grow it again by doubling, placing every entry anew each time.
constexpr uint32_t kKeptSlots = 1u << 16;

// Each list's entries in the tree's order (the key order), beside the table: an insert finds
// its in-order neighbours there by a binary search and hangs the new entry at the free link
// between them, which is where the tree's own walk from the root ends.
// The key is held as its node and from-node in one word, the node above, and its link, so that
// the binary search compares two numbers a step instead of three fields.
struct Item_t {
  uint64_t nodes;
  uint32_t link;
  RTE_clist_entry_tag* entry;
};

inline uint64_t ItemNodes(RTE_seg_id_type const& key) { return uint64_t{key.node_id} << 32 | key.from_node_id; }
inline Item_t MakeItem(RTE_seg_id_type const& key, RTE_clist_entry_tag* e) {
  return Item_t{ItemNodes(key), key.link_id & RTE_NO_LINK, e};
}

constexpr uint32_t kMaxLists = 256;

struct Index_t {
  Table_t dir[2];
  std::vector<Item_t> order[2][kMaxLists];
  RTE_wa_type const* owner = nullptr;  // the work area whose loop is indexed; null: none
  // The work area whose loop a frontier pruning holds the index off for (owner null meanwhile).
  RTE_wa_type const* paused = nullptr;
};

// The index is owned by tSegStorage and reached through the plain pointer: a thread-local with
// a destructor is reached through a call that checks its initialisation, which the look-up of
// every arrival would pay.
thread_local std::unique_ptr<Index_t> tSegStorage;
thread_local Index_t* tIndex = nullptr;
thread_local bool tEnabled = true;
thread_local uint64_t tHits = 0;
thread_local bool tCheck = false;
thread_local uint64_t tMismatches = 0;
thread_local uint64_t tOrdered = 0;

// A frontier pruning's walks over ancestors: the direction whose table answers them (-1: the
// trees do), whether the table may (for tests), and the look-ups it answered on this thread.
// While they run, a slot whose entry a walk took into the scratch lists has this bit in its
// link (link ids have 24 bits).
constexpr uint32_t kTakenBit = 0x80000000u;
thread_local int tWalkDir = -1;
thread_local bool tWalkOn = true;
thread_local uint64_t tWalkHits = 0;

inline uint32_t Home(Table_t const& t, uint32_t node) {
  return static_cast<uint32_t>((uint64_t{node} * 0x9E3779B97F4A7C15ull) >> 32) & t.mask;
}

bool Alloc(Table_t* t, uint32_t cap) {
  std::unique_ptr<Slot_t[]> fresh(new (std::nothrow) Slot_t[cap]);
  if (fresh == nullptr) return false;
  std::memset(static_cast<void*>(fresh.get()), 0, sizeof(Slot_t) * cap);
  t->slots = std::move(fresh);
  t->mask = cap - 1;
  t->count = 0;
  return true;
}

inline void Place(Table_t* t, uint32_t node, uint32_t link, RTE_clist_entry_tag* e) {
  uint32_t i = Home(*t, node);
  while (t->slots[i].entry != nullptr) i = (i + 1) & t->mask;
  t->slots[i] = {node, link, e};
  ++t->count;
}

// Room for one more at a load of at most a half; false when the table cannot grow.
inline bool Reserve(Table_t* t) {
  if ((t->count + 1) * 2 <= t->mask + 1) return true;
  uint32_t const cap = (t->mask + 1) * 2;
  if (cap > kMaxSlots) return false;
  std::unique_ptr<Slot_t[]> old = std::move(t->slots);
  uint32_t const old_cap = t->mask + 1;
  if (!Alloc(t, cap)) {
    t->slots = std::move(old);
    return false;
  }
  for (uint32_t i = 0; i < old_cap; ++i)
    if (old[i].entry != nullptr) Place(t, old[i].node, old[i].link, old[i].entry);
  return true;
}

// The slot holding the entry, or -1.
inline int64_t Find(Table_t const& t, RTE_clist_entry_tag const* e) {
  for (uint32_t i = Home(t, e->node_id); t.slots[i].entry != nullptr; i = (i + 1) & t.mask)
    if (t.slots[i].entry == e) return i;
  return -1;
}

// Empties slot i, moving later slots of the run back so that no probe stops short.
inline void Erase(Table_t* t, uint32_t i) {
  for (uint32_t j = (i + 1) & t->mask; t->slots[j].entry != nullptr; j = (j + 1) & t->mask) {
    uint32_t const k = Home(*t, t->slots[j].node);
    bool const stays = i <= j ? (i < k && k <= j) : (i < k || k <= j);
    if (stays) continue;
    t->slots[i] = t->slots[j];
    i = j;
  }
  t->slots[i].entry = nullptr;
  --t->count;
}

void Off() {
  tIndex->owner = nullptr;
  tIndex->dir[0].tidy = false;
  tIndex->dir[1].tidy = false;
}

inline uint32_t ListMask(int d) {
  RTE_wa_type const* const wa = tIndex->owner;
  return d == 0 ? wa->fwd.clist_mask : wa->rev.clist_mask;
}

// The first item whose key is not below the key.
inline size_t LowerBound(std::vector<Item_t> const& v, RTE_seg_id_type const& key) {
  uint64_t const nodes = ItemNodes(key);
  uint32_t const link = key.link_id & RTE_NO_LINK;
  Item_t const* const items = v.data();
  size_t lo = 0, len = v.size();
  while (len != 0) {
    size_t const half = len / 2;
    Item_t const& m = items[lo + half];
    bool const below = m.nodes < nodes || (m.nodes == nodes && m.link < link);
    lo = below ? lo + half + 1 : lo;
    len = below ? len - half - 1 : half;
  }
  return lo;
}

// The item of the entry in its list's order, or -1 (the key as it is now, else a scan).
inline int64_t ItemOf(std::vector<Item_t> const& v, RTE_clist_entry_tag const* e) {
  size_t const p = LowerBound(v, rte_entry_key(e));
  if (p < v.size() && v[p].entry == e) return static_cast<int64_t>(p);
  for (size_t i = 0; i < v.size(); ++i)
    if (v[i].entry == e) return static_cast<int64_t>(i);
  return -1;
}

thread_local uint64_t tPlaced = 0;

// Inserts as the tree's insert does, its place found from the list's order: an entry of the
// same key is answered as held; else the new entry hangs as the right child of its in-order
// predecessor when that link is free, else as the left child of its successor (in a search
// tree exactly one of the two is free).
RTE_clist_entry_tag* Insert(int d, RTE_closed_list_trp* tree, RTE_clist_entry_tag* e) {
  using rte_search_lists::Closed;
  std::vector<Item_t>& v = tIndex->order[d][e->node_id & ListMask(d)];
  RTE_seg_id_type const key = rte_entry_key(e);
  size_t const p = LowerBound(v, key);
  RTE_clist_entry_tag* dup = nullptr;
  RTE_clist_entry_tag* parent = nullptr;
  bool left = false;
  bool placed = true;
  if (p < v.size() && v[p].nodes == ItemNodes(key) && v[p].link == (key.link_id & RTE_NO_LINK)) {
    dup = v[p].entry;
  } else {
    RTE_clist_entry_tag* const pred = p != 0 ? v[p - 1].entry : nullptr;
    RTE_clist_entry_tag* const succ = p < v.size() ? v[p].entry : nullptr;
    if (pred != nullptr && pred->tright == nullptr) {
      parent = pred;
    } else if (succ != nullptr && succ->tleft == nullptr) {
      parent = succ;
      left = true;
    } else {
      placed = pred == nullptr && succ == nullptr && tree->root == nullptr;
    }
  }
  if (!placed || tCheck) {
    RTE_clist_entry_tag* walked_parent = nullptr;
    RTE_clist_entry_tag* walked_dup = nullptr;
    bool walked_left = false;
    Closed::Where(tree->root, key, &walked_parent, &walked_left, &walked_dup);
    if (!placed || walked_dup != dup || (dup == nullptr && (walked_parent != parent || walked_left != left))) {
      ++tMismatches;
      Off();
      return Closed::Insert(&tree->root, e);
    }
  }
  if (dup != nullptr) return dup;
  Closed::Hang(&tree->root, e, parent, left);
  ++tPlaced;
  try {
    v.insert(v.begin() + static_cast<std::ptrdiff_t>(p), MakeItem(key, e));
  } catch (...) {
    Off();
  }
  return e;
}

void NoteOrderRemove(int d, RTE_clist_entry_tag const* e) {
  std::vector<Item_t>& v = tIndex->order[d][e->node_id & ListMask(d)];
  int64_t const i = ItemOf(v, e);
  if (i < 0) return Off();
  v.erase(v.begin() + i);
}

// The direction of the armed loop whose closed lists hold the tree: 0, 1, or -1.
inline int DirOf(RTE_closed_list_trp const* tree) {
  if (tIndex == nullptr || tIndex->owner == nullptr) return -1;
  return rte_node_index::DirOf(tIndex->owner, tree);
}

inline void NoteInsert(int d, RTE_clist_entry_tag* e) {
  Table_t* const t = &tIndex->dir[d];
  if (!Reserve(t)) return Off();
  Place(t, e->node_id, e->link_id & RTE_NO_LINK, e);
}

inline void NoteRemove(int d, RTE_clist_entry_tag const* e) {
  Table_t* const t = &tIndex->dir[d];
  int64_t const i = Find(*t, e);
  if (i < 0) return Off();
  Erase(t, static_cast<uint32_t>(i));
  NoteOrderRemove(d, e);
}

// The table of the direction when it answers for these lists of the work area, else null.
inline Table_t const* For(RTE_wa_type const* wa, RTE_srch_wa_type const* srch, RTE_closed_list_trp const* lists) {
  Index_t const* const x = tIndex;
  if (x == nullptr || x->owner != wa || wa == nullptr || lists == nullptr || lists != srch->clists) return nullptr;
  int const d = srch == &wa->fwd ? 0 : srch == &wa->rev ? 1 : -1;
  return d < 0 ? nullptr : &x->dir[d];
}

inline RTE_clist_entry_tag* FindSeg(Table_t const& t, RTE_seg_id_type const& key) {
  ++tHits;
  uint32_t const link = key.link_id & RTE_NO_LINK;
  for (uint32_t i = Home(t, key.node_id); t.slots[i].entry != nullptr; i = (i + 1) & t.mask) {
    Slot_t const& s = t.slots[i];
    if (s.node == key.node_id && s.link == link && rte_search_lists::CompareKey(key, s.entry) == 0) return s.entry;
  }
  return nullptr;
}

// The entry of least key at the node, as the tree's search from (node, 0, 0) finds it.
inline RTE_clist_entry_tag* FirstAt(Table_t const& t, uint32_t node) {
  ++tHits;
  RTE_clist_entry_tag* best = nullptr;
  RTE_seg_id_type best_key{};
  for (uint32_t i = Home(t, node); t.slots[i].entry != nullptr; i = (i + 1) & t.mask) {
    Slot_t const& s = t.slots[i];
    if (s.node != node) continue;
    RTE_seg_id_type const k = rte_entry_key(s.entry);
    if (best == nullptr || rte_search_lists::CompareSeg(k, best_key) < 0) {
      best = s.entry;
      best_key = k;
    }
  }
  return best;
}

uint32_t CountAll(RTE_srch_wa_type const* srch) {
  uint32_t held = 0;
  if (srch->clists != nullptr)
    for (uint32_t i = 0; i <= srch->clist_mask; ++i)
      for (RTE_clist_entry_tag* e = rte_search_lists::Closed::Least(srch->clists[i].root); e != nullptr;
           e = rte_search_lists::Closed::Next(e))
        ++held;
  return held;
}

// Empties the direction's table. A tidy table holding few entries for its size is emptied
// through its orders: each item's run of slots from its home on is emptied up to the first
// empty slot, which takes every slot of the table that holds an entry (an entry's slot lies in
// the run from its home, and whatever stops a later walk short was emptied by a walk that
// went on over the rest of that run). Else every slot is.
void Clear(Index_t* x, int d) {
  Table_t* const t = &x->dir[d];
  if (t->tidy && t->count <= (t->mask + 1) / 8) {
    for (std::vector<Item_t> const& v : x->order[d])
      for (Item_t const& item : v)
        for (uint32_t i = Home(*t, static_cast<uint32_t>(item.nodes >> 32)); t->slots[i].entry != nullptr; i = (i + 1) & t->mask)
          t->slots[i].entry = nullptr;
  } else {
    std::memset(static_cast<void*>(t->slots.get()), 0, sizeof(Slot_t) * (t->mask + 1));
  }
  t->count = 0;
  t->tidy = false;
}

// Fills the direction's table and orders from its lists; false when the orders found no room.
bool PlaceAll(Index_t* x, int d, RTE_srch_wa_type const* srch) {
  Table_t* const t = &x->dir[d];
  for (std::vector<Item_t>& v : x->order[d]) v.clear();
  if (srch->clists == nullptr) return true;
  try {
    for (uint32_t i = 0; i <= srch->clist_mask; ++i)
      for (RTE_clist_entry_tag* e = rte_search_lists::Closed::Least(srch->clists[i].root); e != nullptr;
           e = rte_search_lists::Closed::Next(e)) {
        Place(t, e->node_id, e->link_id & RTE_NO_LINK, e);
        x->order[d][i].push_back(MakeItem(rte_entry_key(e), e));
      }
  } catch (...) {
    return false;
  }
  return true;
}

// Arms the tables for the work area's loop with the entries its lists hold now.
void Begin(RTE_wa_type* wa) {
  if (!tEnabled) {
    if (tIndex != nullptr) tIndex->owner = nullptr;
    return;
  }
  if (tIndex == nullptr) {
    tSegStorage.reset(new (std::nothrow) Index_t);
    tIndex = tSegStorage.get();
    if (tIndex == nullptr) return;
  }
  Index_t* const x = tIndex;
  x->owner = nullptr;
  x->paused = nullptr;
  tWalkDir = -1;
  if (wa->fwd.clist_mask >= kMaxLists || wa->rev.clist_mask >= kMaxLists) return;
  RTE_srch_wa_type const* const dirs[2] = {&wa->fwd, &wa->rev};
  for (int d = 0; d < 2; ++d) {
    uint32_t const held = CountAll(dirs[d]);
    uint32_t cap = kMinSlots;
    while (cap < 2 * held && cap < kMaxSlots) cap *= 2;
    if (cap < 2 * held) return;
    Table_t* const t = &x->dir[d];
    // A table much larger than this loop starts with and than the tables kept is made again
    // small, so that a loop after a large one does not clear the large one's room; one too
    // small for the entries held is made again large enough.
    if (t->slots == nullptr || t->mask + 1 < cap || t->mask + 1 > std::max(4 * cap, kKeptSlots)) {
      t->tidy = false;
      if (!Alloc(t, cap)) return;
    } else {
      Clear(x, d);
    }
    if (!PlaceAll(x, d, dirs[d])) return;
  }
  x->dir[0].tidy = x->dir[1].tidy = true;
  x->owner = wa;
}

}  // namespace rte_seg_index

void rte_node_index_begin(RTE_wa_type* wa) {
  using namespace rte_node_index;
  if (tIndex == nullptr) {
    tStorage.reset(new (std::nothrow) Index_t);
    tIndex = tStorage.get();
    if (tIndex == nullptr) return;
  }
  Index_t* const x = tIndex;
  std::memset(x->bits, 0, sizeof x->bits);
  x->owner = wa;
  RTE_srch_wa_type const* const dirs[2] = {&wa->fwd, &wa->rev};
  for (int d = 0; d < 2; ++d) {
    if (dirs[d]->clists == nullptr) continue;
    for (uint32_t i = 0; i <= dirs[d]->clist_mask; ++i)
      for (RTE_clist_entry_tag* e = rte_search_lists::Closed::Least(dirs[d]->clists[i].root); e != nullptr;
           e = rte_search_lists::Closed::Next(e))
        Set(x, d, e->node_id);
  }
  rte_seg_index::Begin(wa);
}

void rte_node_index_end(RTE_wa_type const* wa) {
  if (rte_node_index::tIndex != nullptr && rte_node_index::tIndex->owner == wa) rte_node_index::tIndex->owner = nullptr;
  if (rte_seg_index::tIndex != nullptr && rte_seg_index::tIndex->owner == wa) rte_seg_index::tIndex->owner = nullptr;
}

void rte_clist_index_moved(RTE_clist_entry_tag const* old, RTE_clist_entry_tag* now) {
  using namespace rte_seg_index;
  if (tIndex == nullptr || tIndex->owner == nullptr) return;
  for (int d = 0; d < 2; ++d) {
    Table_t& t = tIndex->dir[d];
    // The copy has the old entry's node id and key: its slot and item are found by them.
    for (uint32_t i = Home(t, now->node_id); t.slots[i].entry != nullptr; i = (i + 1) & t.mask)
      if (t.slots[i].entry == old) {
        t.slots[i].entry = now;
        std::vector<Item_t>& v = tIndex->order[d][now->node_id & ListMask(d)];
        int64_t const k = ItemOf(v, old);
        if (k < 0) return Off();
        v[static_cast<size_t>(k)].entry = now;
        return;
      }
  }
}

void rte_clist_index_reload(RTE_wa_type const* wa, RTE_srch_wa_type const* srch) {
  using namespace rte_seg_index;
  if (tIndex == nullptr || tIndex->owner == nullptr || tIndex->owner != wa) return;
  int const d = srch == &wa->fwd ? 0 : srch == &wa->rev ? 1 : -1;
  if (d < 0) return;
  Table_t* const t = &tIndex->dir[d];
  uint32_t const held = CountAll(srch);
  if (2 * held > t->mask + 1) {
    uint32_t cap = t->mask + 1;
    while (cap < 2 * held && cap < kMaxSlots) cap *= 2;
    if (cap < 2 * held || !Alloc(t, cap)) return Off();
  } else {
    std::memset(static_cast<void*>(t->slots.get()), 0, sizeof(Slot_t) * (t->mask + 1));
    t->count = 0;
  }
  if (!PlaceAll(tIndex, d, srch)) Off();
}

bool rte_clist_prune_walks_begin(RTE_wa_type const* wa, RTE_srch_wa_type const* srch) {
  using namespace rte_seg_index;
  tWalkDir = -1;
  if (!tWalkOn) return false;
  Table_t const* const t = For(wa, srch, srch->clists);
  if (t == nullptr) return false;
  tWalkDir = t == &tIndex->dir[0] ? 0 : 1;
  tIndex->paused = wa;
  tIndex->owner = nullptr;
  return true;
}

namespace rte_seg_index {
// The slot of the entry of the key in the walks' table: one still in the direction's lists
// before one a walk took into the scratch lists; -1 when neither holds the key.
int64_t FindForWalk(Table_t const& t, RTE_seg_id_type const& key) {
  uint32_t const link = key.link_id & RTE_NO_LINK;
  int64_t taken = -1;
  for (uint32_t i = Home(t, key.node_id); t.slots[i].entry != nullptr; i = (i + 1) & t.mask) {
    Slot_t const& s = t.slots[i];
    if (s.node != key.node_id || (s.link & RTE_NO_LINK) != link || rte_search_lists::CompareKey(key, s.entry) != 0)
      continue;
    if ((s.link & kTakenBit) == 0) return i;
    if (taken < 0) taken = i;
  }
  return taken;
}
}  // namespace rte_seg_index

RTE_clist_entry_tag* rte_clist_prune_walk_take(RTE_srch_wa_type* srch, RTE_closed_list_trp* scratch,
                                               RTE_seg_id_type const& key, bool* moved) {
  using namespace rte_seg_index;
  using rte_search_lists::Closed;
  RTE_closed_list_trp* const list = &srch->clists[key.node_id & srch->clist_mask];
  RTE_closed_list_trp* const kept = &scratch[key.node_id & srch->clist_mask];
  *moved = false;
  if (tWalkDir >= 0) {
    Table_t& t = tIndex->dir[tWalkDir];
    ++tWalkHits;
    int64_t const i = FindForWalk(t, key);
    RTE_clist_entry_tag* const found = i >= 0 ? t.slots[i].entry : nullptr;
    bool const taken = i >= 0 && (t.slots[i].link & kTakenBit) != 0;
    bool agrees = true;
    if (tCheck) {
      RTE_clist_entry_tag* const in_list = Closed::Search(list->root, key, UTL_TRP_EQUAL);
      RTE_clist_entry_tag* const in_kept = in_list == nullptr ? Closed::Search(kept->root, key, UTL_TRP_EQUAL) : nullptr;
      agrees = (in_list != nullptr ? in_list : in_kept) == found && (in_kept != nullptr) == taken;
      if (!agrees) {
        // The trees answer for the rest of this pruning; its end takes the lists again whole.
        ++tMismatches;
        tWalkDir = -1;
      }
    }
    if (agrees) {
      if (found == nullptr || taken) return found;
      t.slots[i].link |= kTakenBit;
      RTE_closed_list_remove(list, found);
      RTE_closed_list_insert(kept, found);
      *moved = true;
      return found;
    }
  }
  if (RTE_clist_entry_tag* const found = RTE_closed_list_search(list, &key, UTL_TRP_EQUAL)) {
    RTE_closed_list_remove(list, found);
    RTE_closed_list_insert(kept, found);
    *moved = true;
    return found;
  }
  return RTE_closed_list_search(kept, &key, UTL_TRP_EQUAL);
}

void rte_clist_prune_walks_end(RTE_wa_type const* wa, RTE_srch_wa_type const* srch) {
  using namespace rte_seg_index;
  tWalkDir = -1;
  if (tIndex != nullptr && tIndex->paused == wa) {
    tIndex->paused = nullptr;
    tIndex->owner = wa;
  }
  rte_clist_index_reload(wa, srch);
}

void rte_clist_prune_walks_enable(bool on) { rte_seg_index::tWalkOn = on; }
uint64_t rte_clist_prune_walk_hits() { return rte_seg_index::tWalkHits; }

void rte_clist_prefetch_nodes(RTE_wa_type const* wa, RTE_srch_wa_type const* srch, uint32_t const* node_ids,
                              unsigned cnt) {
  if (rte_prefetch::gOff) return;
  int const d = srch == &wa->fwd ? 0 : srch == &wa->rev ? 1 : -1;
  if (d < 0) return;
  if (rte_node_index::Index_t const* const x = rte_node_index::tIndex; x != nullptr && x->owner == wa)
    for (unsigned i = 0; i < cnt; ++i) __builtin_prefetch(&x->bits[d][rte_node_index::Hash(node_ids[i]) >> 6]);
  if (rte_seg_index::Index_t const* const x = rte_seg_index::tIndex; x != nullptr && x->owner == wa) {
    rte_seg_index::Table_t const& t = x->dir[d];
    for (unsigned i = 0; i < cnt; ++i) __builtin_prefetch(&t.slots[rte_seg_index::Home(t, node_ids[i])]);
  }
}

bool rte_clist_index_order(RTE_wa_type const* wa, RTE_srch_wa_type const* srch, uint32_t list,
                           RTE_clist_order_type* order) {
  using namespace rte_seg_index;
  *order = RTE_clist_order_type{};
  Table_t const* const t = For(wa, srch, srch->clists);
  if (t == nullptr || list > srch->clist_mask) return false;
  std::vector<Item_t> const& v = tIndex->order[t == &tIndex->dir[0] ? 0 : 1][list];
  if (tCheck) {
    size_t i = 0;
    for (RTE_clist_entry_tag* e = rte_search_lists::Closed::Least(srch->clists[list].root); e != nullptr;
         e = rte_search_lists::Closed::Next(e), ++i)
      if (i >= v.size() || v[i].entry != e) {
        ++tMismatches;
        return false;
      }
    if (i != v.size()) {
      ++tMismatches;
      return false;
    }
  }
  if (!v.empty())
    *order = RTE_clist_order_type{reinterpret_cast<unsigned char const*>(v.data()) + offsetof(Item_t, entry), v.size(),
                                  sizeof(Item_t)};
  tOrdered += v.size();
  return true;
}

void rte_clist_index_forget(RTE_wa_type const* wa, RTE_srch_wa_type const* srch) {
  using namespace rte_seg_index;
  Table_t const* const t = For(wa, srch, srch->clists);
  if (t == nullptr) return;
  int const d = t == &tIndex->dir[0] ? 0 : 1;
  // A table past the size kept from loop to loop is made small again here rather than cleared
  // (the next loop's start would make it small again anyway).
  if (t->mask + 1 > kKeptSlots) {
    if (!Alloc(&tIndex->dir[d], kMinSlots)) return Off();
  } else {
    Clear(tIndex, d);
  }
  for (std::vector<Item_t>& v : tIndex->order[d]) v.clear();
  // Both empty: every entry of the table is an item of the orders again.
  tIndex->dir[d].tidy = true;
}

void rte_clist_index_enable(bool on) { rte_seg_index::tEnabled = on; }
uint64_t rte_clist_index_hits() { return rte_seg_index::tHits; }
uint64_t rte_clist_index_placements() { return rte_seg_index::tPlaced; }
void rte_clist_index_check(bool on) { rte_seg_index::tCheck = on; }
uint64_t rte_clist_index_mismatches() { return rte_seg_index::tMismatches; }
uint64_t rte_clist_index_ordered() { return rte_seg_index::tOrdered; }

bool rte_node_index_armed(RTE_wa_type const* wa) {
  return wa != nullptr && rte_node_index::tIndex != nullptr && rte_node_index::tIndex->owner == wa;
}

int rte_compare_seg_id(RTE_seg_id_type const& a, RTE_seg_id_type const& b) { return rte_search_lists::CompareSeg(a, b); }

void RTE_open_list_init(RTE_open_list_trp* tree) { tree->root = nullptr; }
int RTE_open_list_is_empty(RTE_open_list_trp const* tree) { return tree->root == nullptr ? 1 : 0; }
RTE_olist_entry_tag* RTE_open_list_insert(RTE_open_list_trp* tree, RTE_olist_entry_tag* entry) {
  return rte_search_lists::Open::Insert(&tree->root, entry);
}
RTE_olist_entry_tag* RTE_open_list_remove(RTE_open_list_trp* tree, RTE_olist_entry_tag* entry) {
  return rte_search_lists::Open::Remove(&tree->root, entry);
}
RTE_olist_entry_tag* RTE_open_list_search(RTE_open_list_trp const* tree, RTE_seg_id_type const* key,
                                          UTL_trp_search_type kind) {
  return rte_search_lists::Open::Search(tree->root, *key, kind);
}
RTE_olist_entry_tag* RTE_open_list_search_least(RTE_open_list_trp const* tree) {
  return rte_search_lists::Open::Least(tree->root);
}
void RTE_open_list_propagate(RTE_open_list_trp* tree, RTE_olist_entry_tag* entry) {
  rte_search_lists::Open::Climb(&tree->root, entry);
}
void RTE_open_list_init_iter(RTE_open_list_iter* iter, RTE_open_list_trp* tree) {
  iter->tree = tree;
  iter->cur = nullptr;
}
RTE_olist_entry_tag* RTE_open_list_start_iter_least(RTE_open_list_iter* iter) {
  iter->cur = rte_search_lists::Open::Least(iter->tree->root);
  return iter->cur;
}
RTE_olist_entry_tag* RTE_open_list_start_iter_node(RTE_open_list_iter* iter, RTE_olist_entry_tag* entry) {
  iter->cur = entry;
  return entry;
}
RTE_olist_entry_tag* RTE_open_list_get_iter(RTE_open_list_iter const* iter) { return iter->cur; }
RTE_olist_entry_tag* RTE_open_list_incr_iter(RTE_open_list_iter* iter) {
  iter->cur = rte_search_lists::Open::Next(iter->cur);
  return iter->cur;
}

void RTE_closed_list_init(RTE_closed_list_trp* tree) { tree->root = nullptr; }
int RTE_closed_list_is_empty(RTE_closed_list_trp const* tree) { return tree->root == nullptr ? 1 : 0; }
RTE_clist_entry_tag* RTE_closed_list_insert(RTE_closed_list_trp* tree, RTE_clist_entry_tag* entry) {
  int d = rte_seg_index::DirOf(tree);
  RTE_clist_entry_tag* const held =
      d >= 0 ? rte_seg_index::Insert(d, tree, entry) : rte_search_lists::Closed::Insert(&tree->root, entry);
  if (held == entry) {
    rte_node_index::NoteInsert(tree, entry->node_id);
    if (d >= 0 && rte_seg_index::DirOf(tree) == d) rte_seg_index::NoteInsert(d, entry);
  }
  return held;
}
RTE_clist_entry_tag* RTE_closed_list_remove(RTE_closed_list_trp* tree, RTE_clist_entry_tag* entry) {
  int const d = rte_seg_index::DirOf(tree);
  if (d >= 0) rte_seg_index::NoteRemove(d, entry);
  return rte_search_lists::Closed::Remove(&tree->root, entry);
}
RTE_clist_entry_tag* RTE_closed_list_search(RTE_closed_list_trp const* tree, RTE_seg_id_type const* key,
                                            UTL_trp_search_type kind) {
  return rte_search_lists::Closed::Search(tree->root, *key, kind);
}
RTE_clist_entry_tag* RTE_closed_list_search_least(RTE_closed_list_trp const* tree) {
  return rte_search_lists::Closed::Least(tree->root);
}
void RTE_closed_list_propagate(RTE_closed_list_trp* tree, RTE_clist_entry_tag* entry) {
  rte_search_lists::Closed::Climb(&tree->root, entry);
  rte_search_lists::Closed::Sink(&tree->root, entry);
}
void RTE_closed_list_init_iter(RTE_closed_list_iter* iter, RTE_closed_list_trp* tree) {
  iter->tree = tree;
  iter->cur = nullptr;
}
RTE_clist_entry_tag* RTE_closed_list_start_iter_least(RTE_closed_list_iter* iter) {
  iter->cur = rte_search_lists::Closed::Least(iter->tree->root);
  return iter->cur;
}
RTE_clist_entry_tag* RTE_closed_list_start_iter_node(RTE_closed_list_iter* iter, RTE_clist_entry_tag* entry) {
  iter->cur = entry;
  return entry;
}
RTE_clist_entry_tag* RTE_closed_list_get_iter(RTE_closed_list_iter const* iter) { return iter->cur; }
RTE_clist_entry_tag* RTE_closed_list_incr_iter(RTE_closed_list_iter* iter) {
  iter->cur = rte_search_lists::Closed::Next(iter->cur);
  return iter->cur;
}

unsigned rte_count_list_entry_children(RTE_list_entry_base_tag const* entry) {
  unsigned n = 0;
  for (RTE_list_entry_base_tag const* c = entry->first_child; c != nullptr; c = c->next_sibling) ++n;
  return n;
}

// The least key at a node is (node_id, 0, 0) itself, the key of an entry that arrived from
// node 0 over link 0: the search takes it too (greater or equal), or such an entry is missed
// by every walk over the entries of its node (its meetings and its merges).
RTE_olist_entry_tag* find_first_node(RTE_srch_wa_type* srch, uint32_t node_id) {
  RTE_seg_id_type const key{node_id, 0, 0};
  RTE_olist_entry_tag* e = RTE_open_list_search(&srch->olist, &key, UTL_TRP_GREATER | UTL_TRP_EQUAL);
  return (e != nullptr && e->node_id == node_id) ? e : nullptr;
}

RTE_clist_entry_tag* rte_clist_find_first_node(RTE_wa_type* wa, RTE_srch_wa_type* srch, uint32_t node_id) {
  rte_search_lists::CountLookup(wa);
  if (rte_node_index::Absent(wa, srch, srch->clists, node_id)) return nullptr;
  rte_seg_index::Table_t const* const t = rte_seg_index::For(wa, srch, srch->clists);
  RTE_clist_entry_tag* const indexed = t != nullptr ? rte_seg_index::FirstAt(*t, node_id) : nullptr;
  if (t != nullptr && !rte_seg_index::tCheck) return indexed;
  RTE_seg_id_type const key{node_id, 0, 0};
  RTE_clist_entry_tag* e = RTE_closed_list_search(&srch->clists[node_id & srch->clist_mask], &key,
                                                  UTL_TRP_GREATER | UTL_TRP_EQUAL);
  if (e != nullptr && e->node_id != node_id) e = nullptr;
  if (t != nullptr && e != indexed) ++rte_seg_index::tMismatches;
  return e;
}

RTE_clist_entry_tag* rte_clist_find_next_node(RTE_wa_type* wa, RTE_srch_wa_type* srch, uint32_t node_id,
                                              RTE_clist_entry_tag* entry) {
  if (entry == nullptr) return rte_clist_find_first_node(wa, srch, node_id);
  if (entry->node_id != node_id) return nullptr;
  RTE_clist_entry_tag* next = rte_search_lists::Closed::Next(entry);
  return (next != nullptr && next->node_id == node_id) ? next : nullptr;
}

RTE_clist_entry_tag* RTE_clist_find_seg_in_lists(RTE_wa_type* wa, RTE_srch_wa_type* srch,
                                                 RTE_closed_list_trp* lists, RTE_seg_id_type const* key) {
  rte_search_lists::CountLookup(wa);
  if (rte_node_index::Absent(wa, srch, lists, key->node_id)) return nullptr;
  rte_seg_index::Table_t const* const t = rte_seg_index::For(wa, srch, lists);
  RTE_clist_entry_tag* const indexed = t != nullptr ? rte_seg_index::FindSeg(*t, *key) : nullptr;
  if (t != nullptr && !rte_seg_index::tCheck) return indexed;
  RTE_clist_entry_tag* const e = RTE_closed_list_search(&lists[key->node_id & srch->clist_mask], key, UTL_TRP_EQUAL);
  if (t != nullptr && e != indexed) ++rte_seg_index::tMismatches;
  return e;
}

RTE_clist_entry_tag* RTE_clist_find_seg(RTE_wa_type* wa, RTE_srch_wa_type* srch, RTE_seg_id_type const* key) {
  return RTE_clist_find_seg_in_lists(wa, srch, srch->clists, key);
}

RTE_clist_entry_tag* rte_clist_add_entry(RTE_wa_type*, RTE_srch_wa_type* srch, RTE_clist_entry_tag* entry) {
  return RTE_closed_list_insert(&srch->clists[entry->node_id & srch->clist_mask], entry);
}

void rte_clist_remove_entry(RTE_wa_type*, RTE_srch_wa_type* srch, RTE_clist_entry_tag* entry) {
  RTE_closed_list_remove(&srch->clists[entry->node_id & srch->clist_mask], entry);
  entry->tleft = nullptr;
  entry->tright = nullptr;
  entry->tparent = nullptr;
}


namespace rte_olist_place {
thread_local bool tOn = true;
thread_local bool tCheck = false;
thread_local uint64_t tMismatches = 0;
thread_local uint64_t tHangs = 0;
}  // namespace rte_olist_place

void rte_list_join_removal_enable(bool on) { rte_search_lists::tJoinRemoval = on; }
void rte_olist_place_enable(bool on) { rte_olist_place::tOn = on; }
void rte_olist_place_check(bool on) { rte_olist_place::tCheck = on; }
uint64_t rte_olist_place_mismatches() { return rte_olist_place::tMismatches; }
uint64_t rte_olist_place_hangs() { return rte_olist_place::tHangs; }

RTE_olist_entry_tag* rte_olist_find_same_state_placed(RTE_srch_wa_type* srch, RTE_seg_id_type const& key,
                                                      uint32_t attr, RTE_olist_place_type* place) {
  using namespace rte_search_lists;
  place->known = 0;
  // The walk of find_first_node's search (the least key from (node, 0, 0) on), with the last
  // entry passed and the side taken from it.
  RTE_seg_id_type const first{key.node_id, 0, 0};
  RTE_olist_entry_tag* candidate = nullptr;
  RTE_olist_entry_tag* last = nullptr;
  bool left = false;
  bool exact = false;
  for (RTE_olist_entry_tag* n = srch->olist.root; n != nullptr;) {
    int const c = CompareKey(first, n);
    if (c == 0) {
      candidate = n;
      exact = true;
      break;
    }
    last = n;
    left = c < 0;
    if (c < 0) {
      candidate = n;
      n = n->tleft;
    } else {
      n = n->tright;
    }
  }
  if (candidate == nullptr || candidate->node_id != key.node_id) {
    if (!exact && rte_olist_place::tOn) {
      place->parent = last;
      place->left = left ? 1 : 0;
      place->known = 1;
    }
    return nullptr;
  }
  for (RTE_olist_entry_tag* old = candidate; old != nullptr && old->node_id == key.node_id; old = Open::Next(old))
    if (SameState(old, key, attr)) return old;
  return nullptr;
}

RTE_olist_entry_tag* rte_olist_merge_entry_placed(RTE_wa_type* wa, RTE_srch_wa_type* srch, RTE_olist_entry_tag* entry,
                                                  RTE_olist_entry_tag* old, RTE_olist_place_type const& place) {
  using namespace rte_search_lists;
  if (old != nullptr || !place.known || !rte_olist_place::tOn) return rte_olist_merge_entry(wa, srch, entry, old);
  RTE_olist_entry_tag* parent = place.parent;
  bool left = place.left != 0;
  if (rte_olist_place::tCheck) {
    RTE_olist_entry_tag* walked_parent = nullptr;
    RTE_olist_entry_tag* walked_dup = nullptr;
    bool walked_left = false;
    Open::Where(srch->olist.root, rte_entry_key(entry), &walked_parent, &walked_left, &walked_dup);
    if (walked_dup != nullptr || walked_parent != parent || walked_left != left) {
      ++rte_olist_place::tMismatches;
      return rte_olist_merge_entry(wa, srch, entry, old);
    }
  }
  if (entry->parent != nullptr && entry->parent != entry) LinkChild(entry->parent, entry);
  entry->tparent = nullptr;
  entry->tleft = nullptr;
  entry->tright = nullptr;
  Open::Hang(&srch->olist.root, entry, parent, left);
  ++rte_olist_place::tHangs;
  Trace(wa, 6, entry, sizeof *entry);
  return entry;
}

// The same walk as the placed look-up's, the place not wanted.
RTE_olist_entry_tag* rte_olist_find_same_state(RTE_srch_wa_type* srch, RTE_seg_id_type const& key, uint32_t attr) {
  RTE_olist_place_type unused;
  return rte_olist_find_same_state_placed(srch, key, attr, &unused);
}

RTE_olist_entry_tag* RTE_olist_add_entry(RTE_wa_type* wa, RTE_srch_wa_type* srch, RTE_olist_entry_tag* entry) {
  return rte_olist_merge_entry(wa, srch, entry, rte_olist_find_same_state(srch, rte_entry_key(entry), entry->attr));
}

RTE_olist_entry_tag* rte_olist_merge_entry(RTE_wa_type* wa, RTE_srch_wa_type* srch, RTE_olist_entry_tag* entry,
                                           RTE_olist_entry_tag* old) {
  using namespace rte_search_lists;
  if (old != nullptr) {
    if (old->cost <= entry->cost) {
      uint32_t const zero = 0;
      Trace(wa, 7, &zero, sizeof zero);
      Trace(wa, 6, old, sizeof *old);
      return old;
    }
    // The new entry is cheaper: the old one leaves the list and its parent's children. The
    // count is taken after the unlink so that a recount sees the list as it now is.
    RTE_open_list_remove(&srch->olist, old);
    if (old->parent != nullptr) {
      UnlinkChild(old->parent, old);
      rte_update_parent_child_cnt(wa, srch, old);
    }
    --srch->olist_cnt;
    mdb_blk_heap_free(&wa->heap, old);
  }
  if (entry->parent != nullptr && entry->parent != entry) LinkChild(entry->parent, entry);
  entry->tparent = nullptr;
  entry->tleft = nullptr;
  entry->tright = nullptr;
  RTE_olist_entry_tag* result = RTE_open_list_insert(&srch->olist, entry);
  Trace(wa, 6, result, sizeof *result);
  return result;
}
