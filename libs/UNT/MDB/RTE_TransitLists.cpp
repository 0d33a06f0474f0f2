/*
 * Keeps the entries of a two-front search in order, with the tree links and balances held inside
 * the entries themselves. Open entries form a treap whose root is the best one to expand; closed
 * entries form an AVL tree behind an optional bit filter, and both trees use the same key
 * comparison. A new entry is checked against the closed list first, then against its rival in the
 * open list, and the loser goes back to the heap. Since both trees use the same link fields, an
 * entry must leave one list before it enters the other. When the heap is full, pruning takes
 * childless entries out of the closed lists.
 */
#include "RTE_TransitLists.h"

#include "MDB_Frame.h"
#include "RTE_MapCache.h"

namespace rte_transit_lists {

using Entry = _rte_multi_entry_type;

// The hot helpers are inline: in position-independent code the compiler does not inline a
// function that another module could replace.
inline int16_t Balance(Entry const* e) { return static_cast<int16_t>(e->entryHeur); }
// The signed balance lives in the unsigned estimate field: -1 is stored as 0xFFFF and reads back
// as -1.
inline void SetBalance(Entry* e, int v) { e->entryHeur = static_cast<uint16_t>(static_cast<int16_t>(v)); }

// Key order: node, link, kind, then (parent-distinct lists) the parent.
inline int Compare(Entry const* a, Entry const* b, bool parent_distinct) {
  if (a->entryNode != b->entryNode) return a->entryNode < b->entryNode ? -1 : 1;
  if (a->entryLink != b->entryLink) return a->entryLink < b->entryLink ? -1 : 1;
  uint32_t const ka = rte_multi_entry_kind(a), kb = rte_multi_entry_kind(b);
  if (ka != kb) return ka < kb ? -1 : 1;
  // Here two entries that differ only in their parents have equal keys, so a list holds one of
  // them.
  if (!parent_distinct) return 0;
  if ((a->entryParent == nullptr) != (b->entryParent == nullptr)) return a->entryParent == nullptr ? -1 : 1;
  if (a->entryParent == nullptr) return 0;
  // The parent is read during comparison, so it must stay readable, with its node unchanged, for
  // as long as the entry is listed. Two parents at the same node count as equal.
  uint32_t const pa = a->entryParent->entryNode, pb = b->entryParent->entryNode;
  return pa < pb ? -1 : pa > pb ? 1 : 0;
}

// The bit of an entry's (node, link, kind) in a closed list's filter.
inline uint32_t SeenBit(Entry const* e, uint32_t bits) {
  // The parent is left out of the hash, so keys that compare equal share a bit in either kind of
  // list. Unequal keys may share one too, which costs a needless walk but no wrong answer.
  uint32_t const h =
      (e->entryNode * 0x9E3779B1u) ^ (e->entryLink * 0x85EBCA6Bu) ^ (rte_multi_entry_kind(e) * 0xC2B2AE35u);
  // The mask works only for a power of two: 1024 bits give positions 0 to 1023. The shift leaves
  // 25 bits of hash, so a filter beyond 2^25 bits gains nothing.
  return ((h ^ (h >> 15)) * 0x2C1B3C6Du >> 7) & (bits - 1);
}

// Priority: smaller f = cost + estimate first; equal f, smaller cost first.
inline bool Better(Entry const* a, Entry const* b) {
  // The sum is taken in 32 bits, so 60000 + 10000 stays 70000 and does not wrap to 4464 as it
  // would in the fields' 16 bits.
  uint32_t const fa = uint32_t{a->entryCost} + a->entryHeur, fb = uint32_t{b->entryCost} + b->entryHeur;
  // With equal sums of 100, cost 40 and estimate 60 goes before cost 70 and estimate 30. Two
  // entries with the same cost and estimate are not better than each other, which stops the
  // lifting on insertion.
  return fa < fb || (fa == fb && a->entryCost < b->entryCost);
}

// Search of a binary tree by key: kinds 1 equal, 2 the greatest below, 4 the least above.
inline Entry* Search(Entry* t, Entry const* key, uint8_t kind, bool distinct) {
  // These hold the tightest bounds met so far: after a left turn all further nodes are smaller
  // than that node, so the last left turn gives the least key above, and the last right turn the
  // greatest below.
  Entry* below = nullptr;
  Entry* above = nullptr;
  while (t != nullptr) {
    int const c = Compare(key, t, distinct);
    if (c == 0) {
      if (kind & kRteMultiSearchEqual) return t;
      // Neighbours of an equal key lie in its subtrees.
      if (kind & kRteMultiSearchBelow) {
        // If this subtree is empty, the bound found on the way down stands, and it is then the
        // true neighbour.
        for (Entry* s = t->treeLeft; s != nullptr; s = s->treeRight) below = s;
      }
      if (kind & kRteMultiSearchAbove) {
        for (Entry* s = t->treeRight; s != nullptr; s = s->treeLeft) above = s;
      }
      break;
    }
    if (c < 0) {
      above = t;
      t = t->treeLeft;
    } else {
      below = t;
      t = t->treeRight;
    }
  }
  // When both neighbours are asked for, the lower one wins. Among keys 10, 20 and 30, a search
  // around 25 gives 20, while one around 5 falls back to 10.
  if (kind & kRteMultiSearchBelow && below != nullptr) return below;
  if (kind & kRteMultiSearchAbove) return above;
  return nullptr;
}

// Treap rotations that lift e above its parent, keeping the up links.
inline void Lift(RTE_multi_open_list_trp* list, Entry* e) {
  // The entry must have a parent, which is read without a check.
  Entry* p = e->treeUp;
  Entry* g = p->treeUp;
  if (p->treeLeft == e) {
    // The right subtree of e holds the keys between e and p, so it can change sides without
    // breaking the key order.
    p->treeLeft = e->treeRight;
    if (e->treeRight != nullptr) e->treeRight->treeUp = p;
    e->treeRight = p;
  } else {
    p->treeRight = e->treeLeft;
    if (e->treeLeft != nullptr) e->treeLeft->treeUp = p;
    e->treeLeft = p;
  }
  p->treeUp = e;
  e->treeUp = g;
  if (g == nullptr) {
    list->root = e;
  } else if (g->treeLeft == p) {
    g->treeLeft = e;
  } else {
    g->treeRight = e;
  }
}

// AVL rotations with the balance (right height minus left height) kept.
inline Entry* RotateRight(Entry* t) {
  // The up links are not kept here, as the closed tree does not use them. The caller must store
  // the returned node in the link that held t.
  Entry* l = t->treeLeft;
  t->treeLeft = l->treeRight;
  l->treeRight = t;
  // The balance of t comes first because that of l is worked out from it. With t at -2 and l at -1
  // both end at 0; with l at 0, t ends at -1 and l at 1, and the height stays as it was.
  int const tb = Balance(t) + 1 - (Balance(l) < 0 ? Balance(l) : 0);
  SetBalance(t, tb);
  SetBalance(l, Balance(l) + 1 + (tb > 0 ? tb : 0));
  return l;
}

// Mirror image of RotateRight: with t at 2 and r at 1, both end at 0.
inline Entry* RotateLeft(Entry* t) {
  Entry* r = t->treeRight;
  t->treeRight = r->treeLeft;
  r->treeLeft = t;
  int const tb = Balance(t) - 1 - (Balance(r) > 0 ? Balance(r) : 0);
  SetBalance(t, tb);
  SetBalance(r, Balance(r) - 1 + (tb < 0 ? tb : 0));
  return r;
}

inline Entry* Rebalance(Entry* t) {
  if (Balance(t) < -1) {
    // A left child that leans right must be turned first: with t at -2 and the child at 1, a
    // single rotation would leave the new top at 2. Turning the child first brings the top to 0.
    if (Balance(t->treeLeft) > 0) t->treeLeft = RotateLeft(t->treeLeft);
    return RotateRight(t);
  }
  if (Balance(t) > 1) {
    if (Balance(t->treeRight) < 0) t->treeRight = RotateRight(t->treeRight);
    return RotateLeft(t);
  }
  return t;
}

// AVL insertion without recursion: down to the leaf position, then back up the path updating
// balances until a subtree stops growing or is rebalanced. The existing entry for an equal key
// is returned and nothing changes.
Entry* Insert(Entry*& root, Entry* e, bool distinct) {
  constexpr int kMaxDepth = 96;  // an AVL tree of 2^32 entries is below 48 levels
  // Addresses of links are stored, not entries, so that a rotation can hang its new top in the
  // parent or the root without looking up where the subtree was attached.
  Entry** path[kMaxDepth];
  int8_t step[kMaxDepth];
  int depth = 0;
  Entry** link = &root;
  while (*link != nullptr) {
    int const c = Compare(e, *link, distinct);
    // Nothing has been written yet, so the tree and e are untouched. Callers recognise the refusal
    // by a result other than e.
    if (c == 0) return *link;
    path[depth] = link;
    step[depth] = static_cast<int8_t>(c < 0 ? -1 : 1);
    ++depth;
    link = c < 0 ? &(*link)->treeLeft : &(*link)->treeRight;
  }
  e->treeLeft = e->treeRight = nullptr;
  SetBalance(e, 0);
  *link = e;
  while (depth-- > 0) {
    Entry*& t = *path[depth];
    SetBalance(t, Balance(t) + step[depth]);
    // The shorter side has caught up, so this subtree is as high as before and no ancestor's
    // balance changes.
    if (Balance(t) == 0) break;
    if (Balance(t) < -1 || Balance(t) > 1) {
      t = Rebalance(t);
      // One rebalancing after an insertion restores the height the subtree had before, so the rest
      // of the path keeps its balances.
      break;
    }
  }
  return e;
}

// After one side of t lost a level (left: the balance goes up), whether t lost one too.
bool Shrunk(Entry*& t, bool left) {
  SetBalance(t, Balance(t) + (left ? 1 : -1));
  // The side that shrank was the taller one, so the whole subtree is now lower.
  if (Balance(t) == 0) return true;
  // The sides were even before, so the other one still holds the height and the ancestors need no
  // update.
  if (Balance(t) == 1 || Balance(t) == -1) return false;
  t = Rebalance(t);
  // A balance other than 0 arises when the taller child was even. With t at 1 losing a level on
  // the left, the rotation leaves t at 1 and its former right child at -1 on top, at the old
  // height.
  return Balance(t) == 0;
}

// Unlinks the smallest entry of a tree that must not be empty. The entry keeps its old links, and
// shrunk tells the caller whether the tree lost a level.
Entry* RemoveLeast(Entry*& t, bool& shrunk) {
  if (t->treeLeft == nullptr) {
    Entry* const m = t;
    t = t->treeRight;
    shrunk = true;
    return m;
  }
  Entry* const m = RemoveLeast(t->treeLeft, shrunk);
  if (shrunk) shrunk = Shrunk(t, true);
  return m;
}

// Works through references to links, so each level can replace its own subtree while the recursion
// unwinds and passes on whether height was lost.
Entry* Remove(Entry*& t, Entry* e, bool distinct, bool& shrunk) {
  shrunk = false;
  if (t == nullptr) return nullptr;
  int const c = Compare(e, t, distinct);
  if (c != 0) {
    Entry* const r = Remove(c < 0 ? t->treeLeft : t->treeRight, e, distinct, shrunk);
    if (shrunk) shrunk = Shrunk(t, c < 0);
    return r;
  }
  // An equal key is not enough: a different entry under the same key stays in place and the result
  // is null. Pruning relies on this when it tries one front's list after the other.
  if (t != e) return nullptr;
  if (t->treeLeft == nullptr || t->treeRight == nullptr) {
    t = t->treeLeft != nullptr ? t->treeLeft : t->treeRight;
    shrunk = true;
    return e;
  }
  bool right_shrunk = false;
  // With two children, the next greater entry takes over the place, which keeps the key order.
  Entry* const m = RemoveLeast(e->treeRight, right_shrunk);
  // The links are copied only after RemoveLeast, because it may have changed e's right link, even
  // to null.
  m->treeLeft = e->treeLeft;
  m->treeRight = e->treeRight;
  // The successor inherits the balance that belongs to this place, still without the loss on the
  // right; Shrunk then accounts for that loss.
  m->entryHeur = e->entryHeur;
  t = m;
  shrunk = right_shrunk ? Shrunk(t, false) : false;
  return e;
}

// Pushes the path from the root to the entry onto the iterator's stack, keeping only the
// nodes still to come in key order (those where the path went left) and the entry itself.
void PathTo(RTE_multi_closed_list_iter* it, Entry* target) {
  it->depth = 0;
  Entry* t = it->list->root;
  bool const distinct = it->list->parentDistinct != 0;
  while (t != nullptr && it->depth < it->kMaxDepth) {
    int const c = Compare(target, t, distinct);
    // For root 20 with children 10 and 30, and 15 to the right of 10, target 15 stacks 20 and 15.
    // The smaller 10 is left out because it comes before the target.
    if (c <= 0) it->stack[it->depth++] = t;
    if (c == 0) return;
    t = c < 0 ? t->treeLeft : t->treeRight;
  }
}

}  // namespace rte_transit_lists

namespace rtlist = rte_transit_lists;

void rte_multi_entry_add_child(_rte_multi_entry_type* e) {
  uint32_t const n = rte_multi_entry_children(e);
  // The count fills bits 6 to 10. The old value is masked out first so that the other flags
  // survive.
  if (n < 31) e->entryFlags = (e->entryFlags & ~(31u << 6)) | (n + 1) << 6;
}

void rte_multi_entry_drop_child(_rte_multi_entry_type* e) {
  uint32_t const n = rte_multi_entry_children(e);
  // At 31 the true number is no longer known, so the count stays there and pruning passes the
  // entry over from then on.
  if (n >= 1 && n <= 30) e->entryFlags = (e->entryFlags & ~(31u << 6)) | (n - 1) << 6;
}

int rte_multi_entry_compare(_rte_multi_entry_type const* a, _rte_multi_entry_type const* b, bool parent_distinct) {
  return rtlist::Compare(a, b, parent_distinct);
}

void RTE_multi_open_list_init(RTE_multi_open_list_trp* list, uint8_t parent_distinct, uint8_t owner) {
  list->owner = owner;
  // The setting is part of the key order, so it must not change while the list holds entries.
  list->parentDistinct = parent_distinct;
  list->root = nullptr;
}

void rte_multimodal_olist_init(RTE_multi_open_list_trp* list, mdb_blk_heap_wa_type* heap, uint8_t parent_distinct,
                               uint8_t owner) {
  (void)heap;
  RTE_multi_open_list_init(list, parent_distinct, owner);
}

bool RTE_multi_open_list_is_empty(RTE_multi_open_list_trp const* list) { return list->root == nullptr; }

// Cost and estimate must be final before the call and stay unchanged while the entry is listed,
// since its place in the heap depends on them.
_rte_multi_entry_type* RTE_multi_open_list_insert(RTE_multi_open_list_trp* list, _rte_multi_entry_type* entry) {
  bool const distinct = list->parentDistinct != 0;
  _rte_multi_entry_type* parent = nullptr;
  _rte_multi_entry_type** slot = &list->root;
  while (*slot != nullptr) {
    int const c = rtlist::Compare(entry, *slot, distinct);
    if (c == 0) return *slot;
    parent = *slot;
    slot = c < 0 ? &parent->treeLeft : &parent->treeRight;
  }
  entry->treeLeft = entry->treeRight = nullptr;
  // The entry starts as a leaf at its key position; the rotations then raise it past worse parents
  // without changing the key order. With a sum of 50 below parents of 60 and then 40, it is lifted
  // once.
  entry->treeUp = parent;
  *slot = entry;
  while (entry->treeUp != nullptr && rtlist::Better(entry, entry->treeUp)) rtlist::Lift(list, entry);
  return entry;
}

// The entry must be in this list: its own links are followed and no search checks that it is
// there.
_rte_multi_entry_type* RTE_multi_open_list_remove(RTE_multi_open_list_trp* list, _rte_multi_entry_type* entry) {
  // Rotating the entry down, always lifting its better child (the right one unless the left is
  // strictly better), until it is a leaf: done as a merge of its two subtrees along that same
  // path, which leaves the same tree with fewer writes.
  _rte_multi_entry_type* parent = entry->treeUp;
  _rte_multi_entry_type** slot =
      parent == nullptr ? &list->root : parent->treeLeft == entry ? &parent->treeLeft : &parent->treeRight;
  _rte_multi_entry_type* l = entry->treeLeft;
  _rte_multi_entry_type* r = entry->treeRight;
  for (;;) {
    // With one side used up, the other is already a valid treap and is attached whole.
    if (l == nullptr || r == nullptr) {
      _rte_multi_entry_type* const rest = l != nullptr ? l : r;
      *slot = rest;
      if (rest != nullptr) rest->treeUp = parent;
      break;
    }
    if (rtlist::Better(l, r)) {
      *slot = l;
      l->treeUp = parent;
      // The left part of l is final. Only its right part must still be merged with r, as those
      // keys lie between l and r.
      parent = l, slot = &l->treeRight, l = l->treeRight;
    } else {
      *slot = r;
      r->treeUp = parent;
      parent = r, slot = &r->treeLeft, r = r->treeLeft;
    }
  }
  entry->treeUp = entry->treeLeft = entry->treeRight = nullptr;
  return entry;
}

_rte_multi_entry_type* RTE_multi_open_list_search(RTE_multi_open_list_trp const* list, _rte_multi_entry_type const* key,
                                                  uint8_t kind) {
  return rtlist::Search(list->root, key, kind, list->parentDistinct != 0);
}

// Gives the least key, not the best priority; the best entry is the root.
_rte_multi_entry_type* RTE_multi_open_list_search_least(RTE_multi_open_list_trp const* list) {
  _rte_multi_entry_type* t = list->root;
  while (t != nullptr && t->treeLeft != nullptr) t = t->treeLeft;
  return t;
}

void RTE_multi_open_list_init_iter(RTE_multi_open_list_trp const* list, RTE_multi_open_list_iter* iter) {
  iter->list = list;
  iter->current = nullptr;
}

void RTE_multi_open_list_start_iter_least(RTE_multi_open_list_iter* iter) {
  iter->current = RTE_multi_open_list_search_least(iter->list);
}

_rte_multi_entry_type* RTE_multi_open_list_get_iter(RTE_multi_open_list_iter const* iter) { return iter->current; }

// Moves on through the entry's own links. Removing the current entry clears them, so the next step
// would end the iteration early.
void RTE_multi_open_list_incr_iter(RTE_multi_open_list_iter* iter) {
  _rte_multi_entry_type* t = iter->current;
  if (t == nullptr) return;
  if (t->treeRight != nullptr) {
    t = t->treeRight;
    while (t->treeLeft != nullptr) t = t->treeLeft;
    iter->current = t;
    return;
  }
  while (t->treeUp != nullptr && t->treeUp->treeRight == t) t = t->treeUp;
  // The climb skips ancestors that come earlier in key order. From the greatest entry it runs past
  // the root, and null ends the iteration.
  iter->current = t->treeUp;
}

_rte_multi_entry_type* rte_multimodal_olist_insert(RTE_multi_open_list_trp* list, _rte_multi_entry_type* entry) {
  return RTE_multi_open_list_insert(list, entry);
}

_rte_multi_entry_type* rte_multimodal_olist_remove(RTE_multi_open_list_trp* list, _rte_multi_entry_type* entry) {
  return RTE_multi_open_list_remove(list, entry);
}

_rte_multi_entry_type* rte_multimodal_olist_swap(RTE_multi_open_list_trp* list, _rte_multi_entry_type* entry,
                                                 _rte_multi_entry_type* old) {
  // The old entry must go first: while its equal key is in the tree, the insertion would return it
  // and leave the new one out.
  RTE_multi_open_list_remove(list, old);
  return RTE_multi_open_list_insert(list, entry);
}

void RTE_multi_closed_list_init(RTE_multi_closed_list_avl* list, uint8_t parent_distinct, uint8_t owner) {
  list->owner = owner;
  list->parentDistinct = parent_distinct;
  list->root = nullptr;
  list->seen = nullptr;
  list->seenBits = 0;
}

void rte_multimodal_clist_set_filter(RTE_multi_closed_list_avl* list, uint64_t* words, uint32_t bits) {
  // Attach the filter while the list is empty. Entries inserted earlier have no bit set, so an
  // equal search would report them missing.
  for (uint32_t i = 0; i < bits / 64; ++i) words[i] = 0;
  list->seen = words;
  list->seenBits = bits;
}

void rte_multimodal_clist_init(RTE_multi_closed_list_avl* list, uint8_t parent_distinct, uint8_t owner) {
  RTE_multi_closed_list_init(list, parent_distinct, owner);
}

bool RTE_multi_closed_list_is_empty(RTE_multi_closed_list_avl const* list) { return list->root == nullptr; }

_rte_multi_entry_type* RTE_multi_closed_list_insert(RTE_multi_closed_list_avl* list, _rte_multi_entry_type* entry) {
  if (list->seen != nullptr) {
    uint32_t const bit = rtlist::SeenBit(entry, list->seenBits);
    // Bit 130, for example, is bit 2 of word 2.
    list->seen[bit / 64] |= uint64_t{1} << (bit % 64);
  }
  return rtlist::Insert(list->root, entry, list->parentDistinct != 0);
}

_rte_multi_entry_type* rte_multimodal_clist_insert(RTE_multi_closed_list_avl* list, _rte_multi_entry_type* entry) {
  // The estimate is lost here even if an equal key is found and the entry is not inserted.
  entry->entryHeur = 0;
  return RTE_multi_closed_list_insert(list, entry);
}

_rte_multi_entry_type* RTE_multi_closed_list_remove(RTE_multi_closed_list_avl* list, _rte_multi_entry_type* entry) {
  bool shrunk = false;
  _rte_multi_entry_type* const r = rtlist::Remove(list->root, entry, list->parentDistinct != 0, shrunk);
  // Remove leaves the old child links in the entry, and they would still lead into the tree.
  if (r != nullptr) r->treeLeft = r->treeRight = nullptr;
  return r;
}

_rte_multi_entry_type* RTE_multi_closed_list_search(RTE_multi_closed_list_avl const* list,
                                                    _rte_multi_entry_type const* key, uint8_t kind) {
  // The filter can answer only a search for an equal key alone. A neighbour may exist though the
  // key itself is absent, so combined kinds walk the tree.
  if (kind == kRteMultiSearchEqual && list->seen != nullptr) {
    uint32_t const bit = rtlist::SeenBit(key, list->seenBits);
    if (((list->seen[bit / 64] >> (bit % 64)) & 1u) == 0) return nullptr;
  }
  return rtlist::Search(list->root, key, kind, list->parentDistinct != 0);
}

_rte_multi_entry_type* RTE_multi_closed_list_search_least(RTE_multi_closed_list_avl const* list) {
  _rte_multi_entry_type* t = list->root;
  while (t != nullptr && t->treeLeft != nullptr) t = t->treeLeft;
  return t;
}

_rte_multi_entry_type* RTE_multi_closed_list_search_greatest(RTE_multi_closed_list_avl const* list) {
  _rte_multi_entry_type* t = list->root;
  while (t != nullptr && t->treeRight != nullptr) t = t->treeRight;
  return t;
}

_rte_multi_entry_type* rte_multimodal_clist_search(RTE_multi_closed_list_avl const* list,
                                                   _rte_multi_entry_type const* key) {
  return RTE_multi_closed_list_search(list, key, kRteMultiSearchEqual);
}

// The stack records the path as the tree stands now, so inserting or removing entries during the
// iteration can make it stale.
void RTE_multi_closed_list_start_iter(RTE_multi_closed_list_avl const* list, RTE_multi_closed_list_iter* iter,
                                      _rte_multi_entry_type const* key, uint8_t kind) {
  iter->list = list;
  iter->directions = 0;
  iter->depth = 0xFFFFFFFFu;
  _rte_multi_entry_type* const start = RTE_multi_closed_list_search(list, key, kind);
  if (start != nullptr) rtlist::PathTo(iter, start);
}

_rte_multi_entry_type* RTE_multi_closed_list_get_iter(RTE_multi_closed_list_iter const* iter) {
  if (iter->depth == 0xFFFFFFFFu || iter->depth == 0) return nullptr;
  return iter->stack[iter->depth - 1];
}

void RTE_multi_closed_list_incr_iter(RTE_multi_closed_list_iter* iter) {
  if (iter->depth == 0xFFFFFFFFu || iter->depth == 0) return;
  // The next key is the leftmost entry of the right subtree. If there is no such subtree, it is
  // the ancestor already on top of the stack.
  _rte_multi_entry_type* t = iter->stack[--iter->depth]->treeRight;
  for (; t != nullptr && iter->depth < iter->kMaxDepth; t = t->treeLeft) iter->stack[iter->depth++] = t;
  if (iter->depth == 0) iter->depth = 0xFFFFFFFFu;
}

_rte_multi_entry_type* rte_multimodal_clist_find_first_node(RTE_multi_closed_list_avl const* list, uint32_t node) {
  // The least key of the node: link 0, kind 0, no parent.
  _rte_multi_entry_type key;
  key.entryNode = node;
  // The default link is all ones, the greatest value, and would skip the node's entries with
  // smaller links.
  key.entryLink = 0;
  // Searching above alone would miss an entry whose key equals this one. The result may belong to
  // a later node, hence the check that follows.
  _rte_multi_entry_type* const e = RTE_multi_closed_list_search(list, &key, kRteMultiSearchEqual | kRteMultiSearchAbove);
  return e != nullptr && e->entryNode == node ? e : nullptr;
}

_rte_multi_entry_type* rte_multimodal_clist_find_next_node(RTE_multi_closed_list_avl const* list, uint32_t node,
                                                           _rte_multi_entry_type const* entry) {
  if (entry == nullptr) return rte_multimodal_clist_find_first_node(list, node);
  if (entry->entryNode != node) return nullptr;
  // The entry serves only as a key, so it need not be in the list but must still be readable.
  _rte_multi_entry_type* const e = RTE_multi_closed_list_search(list, entry, kRteMultiSearchAbove);
  return e != nullptr && e->entryNode == node ? e : nullptr;
}

int rte_multimodal_insert_open_entry(RTE_multi_fronts_type* ws, _rte_multi_entry_type* entry) {
  uint8_t const f = ws->front & 1u;
  // A closed key wins even over a cheaper newcomer; closed entries are not reopened here.
  if (rte_multimodal_clist_search(&ws->closed[f], entry) != nullptr) {
    mdb_blk_heap_free(ws->heap, entry);
    return 0;
  }
  _rte_multi_entry_type* const old = RTE_multi_open_list_insert(&ws->open[f], entry);
  if (old == entry) return 1;
  // At equal cost 50, a time of 280 replaces one of 300; a full tie keeps the old entry.
  if (entry->entryCost < old->entryCost || (entry->entryCost == old->entryCost && entry->entryTime < old->entryTime)) {
    rte_multimodal_olist_swap(&ws->open[f], entry, old);
    // The replaced entry no longer counts as a child of its parent. Refused entries leave their
    // parent's count alone, which fits counting a child only once it has been kept.
    if (old->entryParent != nullptr) rte_multi_entry_drop_child(old->entryParent);
    mdb_blk_heap_free(ws->heap, old);
    return 1;
  }
  mdb_blk_heap_free(ws->heap, entry);
  return 0;
}

// Takes the first match in block order, not the worst entry, and frees one per call.
unsigned rte_multi_prune_dead_end(RTE_map_cache_type const* cache, mdb_blk_heap_wa_type* heap, RTE_multi_fronts_type* ws) {
  for (uint32_t i = heap->bitmap_blks; i < heap->blk_cnt; ++i) {
    if (!mdb_blk_heap_block_in_use(heap, i)) continue;
    uint8_t* const block = heap->mem + static_cast<std::size_t>(i) * heap->blk_sz;
    bool cache_block = false;
    // The map cache's nodes are blocks of the same heap and must not be read as entries.
    for (RTE_map_cache_node_type const* n = cache != nullptr ? cache->node_list : nullptr; n != nullptr; n = n->next) {
      if (reinterpret_cast<uint8_t const*>(n) == block) {
        cache_block = true;
        break;
      }
    }
    if (cache_block) continue;
    auto* e = reinterpret_cast<_rte_multi_entry_type*>(block);
    // Open entries, entries that others still name as parent, and roots all stay.
    if ((e->entryFlags & kRteMultiEntryClosed) == 0 || rte_multi_entry_children(e) != 0 || e->entryParent == nullptr) {
      continue;
    }
    // This may leave the parent childless, so repeated calls can eat a dead branch back from its
    // tip.
    rte_multi_entry_drop_child(e->entryParent);
    // The block does not tell which front it belongs to, so both lists are tried. It must be out
    // of the tree before it is freed, or the links would point into a free block.
    if (RTE_multi_closed_list_remove(&ws->closed[0], e) == nullptr) RTE_multi_closed_list_remove(&ws->closed[1], e);
    mdb_blk_heap_free(heap, e);
    return MDB_OK;
  }
  return MDB_NO_ROOM;
}
