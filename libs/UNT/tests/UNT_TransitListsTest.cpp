// The transit search's entry lists: key order with and without parents, the treap's heap
// order and the AVL tree's balance under random inserts and removals against a sorted model,
// searches and iteration in key order, the rule that keeps the best entry per key, child
// counts that saturate, and the pruning of closed dead ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <vector>

#include "MDB_Frame.h"
#include "RTE_MapCache.h"
#include "RTE_TransitLists.h"

namespace unt_transit_lists_test {

using Entry = _rte_multi_entry_type;

Entry Make(uint32_t node, uint32_t link, uint32_t kind, uint16_t cost = 0, uint16_t heur = 0) {
  Entry e;
  e.entryNode = node, e.entryLink = link, e.entryCost = cost, e.entryHeur = heur;
  rte_multi_entry_set_kind(&e, kind);
  return e;
}

uint32_t F(Entry const* e) { return uint32_t{e->entryCost} + e->entryHeur; }

// Heap order over the treap and consistent up links; the number of entries.
int CheckTreap(Entry const* t, Entry const* up) {
  if (t == nullptr) return 0;
  EXPECT_EQ(t->treeUp, up);
  for (Entry const* c : {t->treeLeft, t->treeRight}) {
    if (c != nullptr) {
      EXPECT_TRUE(F(t) < F(c) || (F(t) == F(c) && t->entryCost <= c->entryCost));
    }
  }
  return 1 + CheckTreap(t->treeLeft, t) + CheckTreap(t->treeRight, t);
}

// The height, with every balance field checked against the subtree heights.
int CheckAvl(Entry const* t) {
  if (t == nullptr) return 0;
  int const l = CheckAvl(t->treeLeft), r = CheckAvl(t->treeRight);
  EXPECT_EQ(static_cast<int16_t>(t->entryHeur), r - l);
  EXPECT_LE(std::abs(r - l), 1);
  return 1 + std::max(l, r);
}

TEST(TransitLists, KeyOrderAndParents) {
  Entry p1 = Make(5, 0, 2), p2 = Make(9, 0, 2);
  Entry a = Make(7, 1, 2), b = Make(7, 1, 2), root = Make(7, 1, 2);
  a.entryParent = &p2, b.entryParent = &p1;
  EXPECT_EQ(rte_multi_entry_compare(&a, &b, false), 0);
  EXPECT_EQ(rte_multi_entry_compare(&a, &b, true), 1);
  EXPECT_EQ(rte_multi_entry_compare(&root, &b, true), -1);  // no parent first
  Entry k3 = Make(7, 1, 3), l0 = Make(7, 0, 3), n6 = Make(6, 9, 3);
  EXPECT_EQ(rte_multi_entry_compare(&k3, &a, false), 1);
  EXPECT_EQ(rte_multi_entry_compare(&l0, &a, false), -1);
  EXPECT_EQ(rte_multi_entry_compare(&n6, &l0, false), -1);
  // In a parent-distinct list the three are three entries, the root first.
  RTE_multi_closed_list_avl list;
  RTE_multi_closed_list_init(&list, 1, 0);
  for (Entry* e : {&a, &b, &root}) EXPECT_EQ(rte_multimodal_clist_insert(&list, e), e);
  EXPECT_EQ(RTE_multi_closed_list_search_least(&list), &root);
  EXPECT_EQ(RTE_multi_closed_list_search_greatest(&list), &a);
  EXPECT_EQ(rte_multimodal_clist_find_first_node(&list, 7), &root);
  EXPECT_EQ(rte_multimodal_clist_find_next_node(&list, 7, &root), &b);
  EXPECT_EQ(rte_multimodal_clist_find_next_node(&list, 7, &a), nullptr);
  EXPECT_EQ(rte_multimodal_clist_find_next_node(&list, 8, &a), nullptr);
  EXPECT_EQ(rte_multimodal_clist_find_first_node(&list, 6), nullptr);
  // Not parent-distinct: the second equal key is not inserted.
  RTE_multi_open_list_trp open;
  RTE_multi_open_list_init(&open, 0, 0);
  Entry c = Make(7, 1, 2), d = Make(7, 1, 2);
  EXPECT_EQ(RTE_multi_open_list_insert(&open, &c), &c);
  EXPECT_EQ(RTE_multi_open_list_insert(&open, &d), &c);
  EXPECT_EQ(open.root, &c);
  EXPECT_EQ(c.treeLeft, nullptr);
  EXPECT_EQ(c.treeRight, nullptr);
  // Removing an entry the list does not hold.
  RTE_multi_closed_list_avl other;
  RTE_multi_closed_list_init(&other, 0, 0);
  EXPECT_EQ(RTE_multi_closed_list_remove(&other, &a), nullptr);
}

TEST(TransitLists, TreapRootIsTheBestPriority) {
  RTE_multi_open_list_trp open;
  RTE_multi_open_list_init(&open, 0, 0);
  Entry a = Make(1, 0, 2, 10, 40), b = Make(2, 0, 2, 30, 10), c = Make(3, 0, 2, 20, 20);  // f 50, 40, 40
  RTE_multi_open_list_insert(&open, &a);
  RTE_multi_open_list_insert(&open, &b);
  RTE_multi_open_list_insert(&open, &c);
  EXPECT_EQ(open.root, &c);
  EXPECT_EQ(CheckTreap(open.root, nullptr), 3);
  RTE_multi_open_list_remove(&open, &c);
  EXPECT_EQ(open.root, &b);
  RTE_multi_open_list_remove(&open, &b);
  EXPECT_EQ(open.root, &a);
  RTE_multi_open_list_remove(&open, &a);
  EXPECT_TRUE(RTE_multi_open_list_is_empty(&open));
}

TEST(TransitLists, RandomAgainstASortedModel) {
  std::mt19937 rng(140);
  std::vector<Entry> pool(600);
  RTE_multi_open_list_trp open;
  RTE_multi_closed_list_avl closed;
  RTE_multi_open_list_init(&open, 0, 0);
  RTE_multi_closed_list_init(&closed, 0, 1);
  std::map<std::tuple<uint32_t, uint32_t, uint32_t>, Entry*> in_open, in_closed;
  auto key = [](Entry const& e) { return std::tuple{e.entryNode, e.entryLink, rte_multi_entry_kind(&e)}; };
  for (int step = 0; step < 4000; ++step) {
    Entry& e = pool[rng() % pool.size()];
    bool const to_open = rng() % 2 == 0;
    auto& model = to_open ? in_open : in_closed;
    bool const held = std::any_of(model.begin(), model.end(), [&](auto const& kv) { return kv.second == &e; });
    bool const elsewhere = !held && (std::any_of(in_open.begin(), in_open.end(), [&](auto const& kv) { return kv.second == &e; }) ||
                                     std::any_of(in_closed.begin(), in_closed.end(), [&](auto const& kv) { return kv.second == &e; }));
    if (elsewhere) continue;
    if (held && rng() % 3 != 0) {
      Entry* const r = to_open ? RTE_multi_open_list_remove(&open, &e) : RTE_multi_closed_list_remove(&closed, &e);
      ASSERT_EQ(r, &e);
      model.erase(key(e));
    } else if (!held) {
      e = Make(rng() % 40, rng() % 3, rng() % 4, static_cast<uint16_t>(rng() % 100), static_cast<uint16_t>(rng() % 50));
      Entry* const r = to_open ? RTE_multi_open_list_insert(&open, &e) : rte_multimodal_clist_insert(&closed, &e);
      auto const it = model.find(key(e));
      if (it != model.end()) {
        ASSERT_EQ(r, it->second);
      } else {
        ASSERT_EQ(r, &e);
        model[key(e)] = &e;
      }
    }
  }
  ASSERT_EQ(CheckTreap(open.root, nullptr), static_cast<int>(in_open.size()));
  CheckAvl(closed.root);
  // Both iterate in key order.
  RTE_multi_open_list_iter oi;
  RTE_multi_open_list_init_iter(&open, &oi);
  RTE_multi_open_list_start_iter_least(&oi);
  for (auto const& kv : in_open) {
    ASSERT_EQ(RTE_multi_open_list_get_iter(&oi), kv.second);
    RTE_multi_open_list_incr_iter(&oi);
  }
  EXPECT_EQ(RTE_multi_open_list_get_iter(&oi), nullptr);
  ASSERT_FALSE(in_closed.empty());
  Entry const low = Make(0, 0, 0);
  RTE_multi_closed_list_iter ci;
  RTE_multi_closed_list_start_iter(&closed, &ci, &low, kRteMultiSearchEqual | kRteMultiSearchAbove);
  for (auto const& kv : in_closed) {
    ASSERT_EQ(RTE_multi_closed_list_get_iter(&ci), kv.second);
    RTE_multi_closed_list_incr_iter(&ci);
  }
  EXPECT_EQ(RTE_multi_closed_list_get_iter(&ci), nullptr);
  // Searches of every kind against the model, at keys in and between the entries.
  for (uint32_t node = 0; node < 41; ++node) {
    for (uint32_t link = 0; link < 3; ++link) {
      Entry const probe = Make(node, link, 1);
      auto const k = key(probe);
      auto const ge = in_closed.lower_bound(k), gt = in_closed.upper_bound(k);
      Entry* const eq = ge != in_closed.end() && ge->first == k ? ge->second : nullptr;
      Entry* const below = ge == in_closed.begin() ? nullptr : std::prev(ge)->second;
      EXPECT_EQ(RTE_multi_closed_list_search(&closed, &probe, kRteMultiSearchEqual), eq);
      EXPECT_EQ(RTE_multi_closed_list_search(&closed, &probe, kRteMultiSearchBelow), below);
      EXPECT_EQ(RTE_multi_closed_list_search(&closed, &probe, kRteMultiSearchAbove),
                gt == in_closed.end() ? nullptr : gt->second);
      EXPECT_EQ(RTE_multi_closed_list_search(&closed, &probe, kRteMultiSearchEqual | kRteMultiSearchBelow),
                eq != nullptr ? eq : below);
    }
  }
}

class TransitFronts : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(mdb_create_blk_heap(&heap, memory, sizeof memory, 144), MDB_OK);
    ws.heap = &heap;
    for (int f = 0; f < 2; ++f) {
      rte_multimodal_olist_init(&ws.open[f], &heap, 0, static_cast<uint8_t>(f));
      rte_multimodal_clist_init(&ws.closed[f], 0, static_cast<uint8_t>(f));
    }
  }
  Entry* New(uint32_t node, uint16_t cost, uint16_t time) {
    auto* e = new (mdb_blk_heap_alloc(&heap)) Entry(Make(node, 1, 2, cost, 0));
    e->entryTime = time;
    return e;
  }
  alignas(8) uint8_t memory[144 * 40];
  mdb_blk_heap_wa_type heap;
  RTE_multi_fronts_type ws;
};

TEST_F(TransitFronts, KeepsTheCheaperThenTheFaster) {
  Entry parent = Make(1, 0, 2);
  for (int i = 0; i < 3; ++i) rte_multi_entry_add_child(&parent);
  Entry* a = New(4, 50, 100);
  a->entryParent = &parent;
  uint32_t const free0 = heap.free_cnt;
  EXPECT_EQ(rte_multimodal_insert_open_entry(&ws, a), 1);
  EXPECT_EQ(rte_multimodal_insert_open_entry(&ws, New(4, 60, 10)), 0);  // dearer: freed
  EXPECT_EQ(heap.free_cnt, free0);
  EXPECT_EQ(rte_multimodal_insert_open_entry(&ws, New(4, 50, 100)), 0);  // as cheap, as fast
  Entry* faster = New(4, 50, 99);
  EXPECT_EQ(rte_multimodal_insert_open_entry(&ws, faster), 1);
  EXPECT_EQ(ws.open[0].root, faster);
  EXPECT_EQ(rte_multi_entry_children(&parent), 2u);  // the replaced entry's parent lost a child
  EXPECT_EQ(heap.free_cnt, free0);
  Entry* cheaper = New(4, 49, 500);
  EXPECT_EQ(rte_multimodal_insert_open_entry(&ws, cheaper), 1);
  EXPECT_EQ(ws.open[0].root, cheaper);
  // A closed equal key refuses the entry; the other front is separate.
  RTE_multi_open_list_remove(&ws.open[0], cheaper);
  rte_multimodal_clist_insert(&ws.closed[0], cheaper);
  EXPECT_EQ(rte_multimodal_insert_open_entry(&ws, New(4, 1, 1)), 0);
  ws.front = 1;
  EXPECT_EQ(rte_multimodal_insert_open_entry(&ws, New(4, 1, 1)), 1);
}

TEST_F(TransitFronts, ChildCountsAndPruning) {
  Entry* root = New(1, 0, 0);
  Entry* full = New(2, 1, 1);
  full->entryParent = root;
  for (int i = 0; i < 40; ++i) rte_multi_entry_add_child(full);
  EXPECT_EQ(rte_multi_entry_children(full), 31u);
  rte_multi_entry_drop_child(full);
  EXPECT_EQ(rte_multi_entry_children(full), 31u);  // 31 stays
  Entry* leaf = New(3, 2, 2);
  leaf->entryParent = root;
  rte_multi_entry_add_child(root);
  rte_multi_entry_add_child(root);
  Entry* open_leaf = New(5, 2, 2);
  open_leaf->entryParent = root;
  for (Entry* e : {root, full, leaf}) {
    e->entryFlags |= kRteMultiEntryClosed;
  }
  rte_multimodal_clist_insert(&ws.closed[0], root);
  rte_multimodal_clist_insert(&ws.closed[0], full);
  rte_multimodal_clist_insert(&ws.closed[1], leaf);
  // A map cache node in the heap is never taken for an entry.
  auto* node = new (mdb_blk_heap_alloc(&heap)) RTE_map_cache_node_type;
  // Its bytes read as a closed dead end: only the cache's list keeps it.
  auto* as_entry = reinterpret_cast<Entry*>(node);
  as_entry->entryFlags = kRteMultiEntryClosed;
  as_entry->entryParent = root;
  RTE_map_cache_type cache;
  cache.node_list = node;
  uint32_t const free0 = heap.free_cnt;
  ASSERT_EQ(rte_multi_prune_dead_end(&cache, &heap, &ws), MDB_OK);  // the leaf, from the second front
  EXPECT_EQ(heap.free_cnt, free0 + 1);
  EXPECT_TRUE(RTE_multi_closed_list_is_empty(&ws.closed[1]));
  EXPECT_EQ(rte_multi_entry_children(root), 1u);
  // The root has no parent and the full entry keeps its 31 children: nothing more.
  EXPECT_EQ(rte_multi_prune_dead_end(&cache, &heap, &ws), MDB_NO_ROOM);
}

TEST(TransitLists, ClosedListFilterAnswersAsTheTree) {
  // With a filter the equal-key search gives what the tree gives, after random insertions and
  // removals (a removed key's bit stays set: the walk then finds nothing).
  std::mt19937 rng(31);
  std::vector<Entry> entries(600);
  for (uint32_t i = 0; i < entries.size(); ++i) entries[i] = Make(rng() % 150, rng() % 4, rng() % 4);
  std::vector<uint64_t> words(2, ~uint64_t{0});  // 128 bits: many keys share one
  RTE_multi_closed_list_avl plain, filtered;
  rte_multimodal_clist_init(&plain, 0, 0);
  rte_multimodal_clist_init(&filtered, 0, 0);
  rte_multimodal_clist_set_filter(&filtered, words.data(), 128);
  EXPECT_EQ(words[0], 0u) << "the bits start clear";
  std::vector<Entry> copies = entries;
  std::vector<bool> in(entries.size(), false);
  for (int step = 0; step < 3000; ++step) {
    uint32_t const i = rng() % entries.size();
    if (!in[i] && rng() % 3 != 0) {
      Entry* const a = rte_multimodal_clist_insert(&plain, &entries[i]);
      Entry* const b = rte_multimodal_clist_insert(&filtered, &copies[i]);
      in[i] = a == &entries[i];
      ASSERT_EQ(b == &copies[i], in[i]);
    } else if (in[i]) {
      ASSERT_EQ(RTE_multi_closed_list_remove(&plain, &entries[i]), &entries[i]);
      ASSERT_EQ(RTE_multi_closed_list_remove(&filtered, &copies[i]), &copies[i]);
      in[i] = false;
    }
    Entry const key = Make(rng() % 150, rng() % 4, rng() % 4);
    Entry const* const a = rte_multimodal_clist_search(&plain, &key);
    Entry const* const b = rte_multimodal_clist_search(&filtered, &key);
    ASSERT_EQ(a == nullptr, b == nullptr) << step;
    if (a != nullptr) { EXPECT_EQ(a - entries.data(), b - copies.data()); }
  }
  // A key never inserted is answered from its clear bit alone, even on a broken tree.
  RTE_multi_closed_list_avl empty;
  rte_multimodal_clist_init(&empty, 0, 0);
  uint64_t bits[1];
  rte_multimodal_clist_set_filter(&empty, bits, 64);
  Entry garbage = Make(1, 2, 3);
  garbage.treeLeft = garbage.treeRight = &garbage;
  empty.root = &garbage;
  Entry const key = Make(1, 2, 3);
  EXPECT_EQ(rte_multimodal_clist_search(&empty, &key), nullptr);
}

// The removal as the treap's rotations do it: lift the better child (the right one unless the
// left is strictly better) until the entry is a leaf, then unlink it.
void RotateOut(RTE_multi_open_list_trp* list, Entry* e) {
  auto const better = [](Entry const* a, Entry const* b) {
    return F(a) < F(b) || (F(a) == F(b) && a->entryCost < b->entryCost);
  };
  auto const lift = [list](Entry* c) {
    Entry* p = c->treeUp;
    Entry* g = p->treeUp;
    if (p->treeLeft == c) {
      p->treeLeft = c->treeRight;
      if (c->treeRight != nullptr) c->treeRight->treeUp = p;
      c->treeRight = p;
    } else {
      p->treeRight = c->treeLeft;
      if (c->treeLeft != nullptr) c->treeLeft->treeUp = p;
      c->treeLeft = p;
    }
    p->treeUp = c;
    c->treeUp = g;
    if (g == nullptr) {
      list->root = c;
    } else if (g->treeLeft == p) {
      g->treeLeft = c;
    } else {
      g->treeRight = c;
    }
  };
  while (e->treeLeft != nullptr || e->treeRight != nullptr) {
    Entry* l = e->treeLeft;
    Entry* r = e->treeRight;
    lift(r == nullptr || (l != nullptr && better(l, r)) ? l : r);
  }
  Entry* p = e->treeUp;
  if (p == nullptr) {
    list->root = nullptr;
  } else if (p->treeLeft == e) {
    p->treeLeft = nullptr;
  } else {
    p->treeRight = nullptr;
  }
  e->treeUp = nullptr;
}

// Whether two treaps over copies of one entry array have the same shape.
bool SameShape(Entry const* a, Entry const* b, Entry const* base_a, Entry const* base_b) {
  if (a == nullptr || b == nullptr) return a == b;
  if (a - base_a != b - base_b) return false;
  if ((a->treeUp == nullptr) != (b->treeUp == nullptr)) return false;
  if (a->treeUp != nullptr && a->treeUp - base_a != b->treeUp - base_b) return false;
  return SameShape(a->treeLeft, b->treeLeft, base_a, base_b) && SameShape(a->treeRight, b->treeRight, base_a, base_b);
}

TEST(TransitLists, RemovalLeavesTheTreeTheRotationsWould) {
  // Many equal priorities (f and cost from small ranges): which entry ends up at the root among
  // equals depends on the shape, so the removal must leave exactly the rotations' tree.
  std::mt19937 rng(47);
  for (int run = 0; run < 20; ++run) {
    std::vector<Entry> a(300), b;
    for (uint32_t i = 0; i < a.size(); ++i) {
      auto const cost = static_cast<uint16_t>(rng() % 6), heur = static_cast<uint16_t>(rng() % 4);
      a[i] = Make(rng() % 1000, rng() % 3, rng() % 4, cost, heur);
    }
    b = a;
    RTE_multi_open_list_trp la, lb;
    RTE_multi_open_list_init(&la, 0, 0);
    RTE_multi_open_list_init(&lb, 0, 0);
    std::vector<bool> in(a.size(), false);
    for (int step = 0; step < 1500; ++step) {
      uint32_t const i = rng() % a.size();
      if (!in[i]) {
        in[i] = RTE_multi_open_list_insert(&la, &a[i]) == &a[i];
        ASSERT_EQ(RTE_multi_open_list_insert(&lb, &b[i]) == &b[i], in[i]);
      } else {
        // The root most of the time, as the search takes it.
        uint32_t const k = rng() % 3 != 0 && la.root != nullptr ? static_cast<uint32_t>(la.root - a.data()) : i;
        if (!in[k]) continue;
        ASSERT_EQ(RTE_multi_open_list_remove(&la, &a[k]), &a[k]);
        RotateOut(&lb, &b[k]);
        in[k] = false;
        EXPECT_EQ(a[k].treeLeft, nullptr);
        EXPECT_EQ(a[k].treeRight, nullptr);
      }
      ASSERT_TRUE(SameShape(la.root, lb.root, a.data(), b.data())) << run << " " << step;
    }
    CheckTreap(la.root, nullptr);
  }
}

}  // namespace unt_transit_lists_test
