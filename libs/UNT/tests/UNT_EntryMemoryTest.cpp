// Memory of the route search's entries: the free-slot tree, closed slots, defragmentation,
// block moves, dead-end and frontier pruning, reclaiming, and the closed-list checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <vector>

#include "BASE_Exception.h"
#include "MPL_Exception.h"
#include "RTE_SearchLoop.h"
#include "UNT_SearchFixture.h"

namespace {

using unt_search_fixture::Search_t;

// Height of an AVL subtree, -1 when its balance factors are wrong.
int CheckedHeight(RTE_free_entry_t const* n) {
  if (n == nullptr) return 0;
  int const l = CheckedHeight(n->less);
  int const g = CheckedHeight(n->greater);
  if (l < 0 || g < 0 || g - l != n->balance || n->balance < -1 || n->balance > 1) return -1;
  return 1 + std::max(l, g);
}

void InOrder(RTE_free_entry_t const* n, std::vector<RTE_free_entry_t const*>* out) {
  if (n == nullptr) return;
  InOrder(n->less, out);
  out->push_back(n);
  InOrder(n->greater, out);
}

TEST(RteFreeEntryTree, RandomInsertsAndRemovesStayBalancedAndOrdered) {
  constexpr uint32_t kBlocks = 600;
  std::vector<uint64_t> memory(kBlocks * 144 / 8);
  mdb_blk_heap_wa_type heap{};
  heap.mem = reinterpret_cast<uint8_t*>(memory.data());
  heap.blk_sz = 144;
  RTE_free_entry_avl avl{&heap, nullptr};
  auto rec = [&](uint32_t block, unsigned slot) {
    return reinterpret_cast<RTE_free_entry_t*>(heap.mem + block * 144 + slot * 72);
  };
  std::map<uint32_t, unsigned> held;  // block -> slot of its record
  std::set<uint32_t> model;
  std::mt19937 rng(129);
  for (int step = 0; step < 4000; ++step) {
    uint32_t const block = rng() % kBlocks;
    if (rng() % 3 != 0) {
      // A second record of a block (never the one in the tree) finds the first.
      auto const it = held.find(block);
      unsigned const slot = it == held.end() ? rng() % 2 : 1 - it->second;
      RTE_free_entry_t* got = RTE_free_entry_insert(&avl, rec(block, slot));
      if (it == held.end()) {
        ASSERT_EQ(rec(block, slot), got);
        held[block] = slot;
        model.insert(block);
      } else {
        ASSERT_EQ(rec(block, it->second), got);
      }
    } else {
      RTE_free_entry_t* got = RTE_free_entry_remove(&avl, rec(block, 0));
      ASSERT_EQ(model.erase(block) == 1, got != nullptr);
      if (got != nullptr) {
        EXPECT_EQ(rec(block, held[block]), got);
        held.erase(block);
      }
    }
    ASSERT_GE(CheckedHeight(avl.root), 0);
  }
  std::vector<RTE_free_entry_t const*> order;
  InOrder(avl.root, &order);
  ASSERT_EQ(model.size(), order.size());
  auto it = model.begin();
  for (RTE_free_entry_t const* n : order) {
    EXPECT_EQ(*it++, static_cast<uint32_t>((reinterpret_cast<uint8_t const*>(n) - heap.mem) / 144));
  }
  ASSERT_FALSE(model.empty());
  EXPECT_EQ(*model.begin(), (reinterpret_cast<uint8_t*>(RTE_free_entry_search_least(&avl)) - heap.mem) / 144);
  EXPECT_EQ(*model.rbegin(), (reinterpret_cast<uint8_t*>(RTE_free_entry_search_greatest(&avl)) - heap.mem) / 144);
  // Search kinds against the model.
  for (uint32_t probe = 0; probe < kBlocks; probe += 7) {
    auto below = model.lower_bound(probe);
    RTE_free_entry_t* less = RTE_free_entry_search(&avl, rec(probe, 0), 2);
    EXPECT_EQ(below == model.begin() ? nullptr : rec(*std::prev(below), 0),
              less == nullptr ? nullptr : rec(static_cast<uint32_t>((reinterpret_cast<uint8_t*>(less) - heap.mem) / 144), 0));
    RTE_free_entry_t* ge = RTE_free_entry_search(&avl, rec(probe, 1), 5);
    EXPECT_EQ(below == model.end(), ge == nullptr);
  }
}

TEST(RteFreeEntryTree, TheFirstFreeSlotIsTheHighestAndTheRecordsOwnLast) {
  std::vector<uint64_t> memory(4 * 288 / 8);
  mdb_blk_heap_wa_type heap{};
  heap.mem = reinterpret_cast<uint8_t*>(memory.data());
  heap.blk_sz = 288;  // four slots of 72 bytes
  RTE_free_entry_avl avl{&heap, nullptr};
  EXPECT_EQ(nullptr, rte_get_first_free_entry(&avl, &heap, 72, 4));
  auto* rec = reinterpret_cast<RTE_free_entry_t*>(heap.mem + 288 + 72);  // block 1, slot 1
  RTE_free_entry_insert(&avl, rec);
  rec->slot_map = 0b0001;
  EXPECT_EQ(heap.mem + 288 + 3 * 72, rte_get_first_free_entry(&avl, &heap, 72, 4));
  EXPECT_EQ(heap.mem + 288 + 2 * 72, rte_get_first_free_entry(&avl, &heap, 72, 4));
  EXPECT_EQ(0b1101, rec->slot_map);
  EXPECT_EQ(static_cast<void*>(rec), rte_get_first_free_entry(&avl, &heap, 72, 4));
  EXPECT_TRUE(RTE_free_entry_is_empty(&avl));
}

TEST(RteEntryMemory, BothSlotsOfABlockFreedReturnTheBlock) {
  Search_t s(4);
  RTE_clist_entry_tag* a = rte_alloc_closed_entry(s.wa.get());
  RTE_clist_entry_tag* b = rte_alloc_closed_entry(s.wa.get());
  ASSERT_NE(nullptr, b);
  EXPECT_EQ(reinterpret_cast<uint8_t*>(a) + 72, reinterpret_cast<uint8_t*>(b));
  EXPECT_EQ(3u, s->heap.free_cnt);
  EXPECT_TRUE(RTE_free_entry_is_empty(&s->free_slots));
  rte_free_closed_entry(s.wa.get(), a);
  // One of two freed: the block stays, with a record in the freed slot.
  EXPECT_EQ(3u, s->heap.free_cnt);
  RTE_free_entry_t* rec = RTE_free_entry_search_least(&s->free_slots);
  ASSERT_EQ(static_cast<void*>(a), static_cast<void*>(rec));
  EXPECT_EQ(0b10, rec->slot_map);
  EXPECT_EQ(0xFF, rec->owner[0]);
  rte_free_closed_entry(s.wa.get(), b);
  EXPECT_EQ(4u, s->heap.free_cnt);
  EXPECT_TRUE(RTE_free_entry_is_empty(&s->free_slots));
  // A slot comes zeroed and is taken from the free-slot record first.
  RTE_clist_entry_tag* c = rte_alloc_closed_entry(s.wa.get());
  rte_free_closed_entry(s.wa.get(), rte_alloc_closed_entry(s.wa.get()));
  RTE_clist_entry_tag* d = rte_alloc_closed_entry(s.wa.get());
  EXPECT_EQ(3u, s->heap.free_cnt);
  EXPECT_EQ(0u, d->node_id);
  EXPECT_EQ(nullptr, d->parent);
  EXPECT_NE(c, d);
}

TEST(RteEntryMemory, DefragmentingTheOnlyHalfUsedBlockFindsNoRoom) {
  Search_t s(4);
  RTE_clist_entry_tag* anchor = s.Closed(1, nullptr, RTE_NO_LINK, RTE_STATE_ANCHOR);
  ASSERT_NE(nullptr, anchor);
  RTE_free_entry_t* rec = RTE_free_entry_search_least(&s->free_slots);
  ASSERT_NE(nullptr, rec);
  EXPECT_EQ(2u, rte_clist_defrag_block(s.wa.get()));
  EXPECT_EQ(rec, RTE_free_entry_search_greatest(&s->free_slots));
  EXPECT_EQ(1u, s.stats.defrag_calls);
  // Nothing half used at all.
  s.Closed(2, anchor, 1);
  EXPECT_EQ(2u, rte_clist_defrag_block(s.wa.get()));
}

// Entries of the highest half-used block move into lower blocks, and every reference follows:
// the parent's child list, the children's parent, the tree links and a list root.
TEST(RteEntryMemory, DefragmentationMovesAnEntryAndRepairsItsReferences) {
  Search_t s(8, 0);
  s->validate_lists = 1;
  RTE_clist_entry_tag* anchor = s.Closed(1, nullptr, RTE_NO_LINK, RTE_STATE_ANCHOR);  // block 0
  RTE_clist_entry_tag* a = s.Closed(2, anchor, 5);                                  // block 0
  RTE_clist_entry_tag* b = s.Closed(3, a, 5);                                       // block 1
  RTE_clist_entry_tag* c = s.Closed(4, b, 5);                                       // block 1
  RTE_olist_entry_tag* o = s.Open(9, c, 5, 100);
  RTE_clist_entry_tag* d = s.Closed(5, a, 6);  // block 2
  RTE_clist_entry_tag* e = s.Closed(6, d, 6);  // block 2
  // Blocks 1 and 2 become half used: c and e go.
  RTE_open_list_remove(&s->fwd.olist, o);
  rte_search_lists::UnlinkChild(c, o);
  rte_update_parent_child_cnt(s.wa.get(), &s->fwd, o);
  rte_free_olist_entry(s.wa.get(), &s->fwd, o);
  remove_deadend(s.wa.get(), &s->fwd, c, false);
  remove_deadend(s.wa.get(), &s->fwd, e, false);
  ASSERT_TRUE(rte_validate_clists(s.wa.get(), false));
  // Give d a child again, an open one, to see its parent follow.
  RTE_olist_entry_tag* o2 = s.Open(7, d, 6, 50);
  uint32_t const free_before = s->heap.free_cnt;
  uint8_t* const d_block = reinterpret_cast<uint8_t*>(d) - (reinterpret_cast<uint8_t*>(d) - s->heap.mem) % 144;
  EXPECT_EQ(0u, rte_clist_defrag_block(s.wa.get()));
  EXPECT_EQ(free_before + 1, s->heap.free_cnt);
  RTE_seg_id_type const key{5, 2, 6};
  RTE_clist_entry_tag* moved = RTE_clist_find_seg(s.wa.get(), &s->fwd, &key);
  ASSERT_NE(nullptr, moved);
  EXPECT_LT(reinterpret_cast<uint8_t*>(moved), d_block);
  EXPECT_EQ(moved, o2->parent);
  bool listed = false;
  for (RTE_list_entry_base_tag* k = a->first_child; k != nullptr; k = k->next_sibling) listed |= k == moved;
  EXPECT_TRUE(listed);
  EXPECT_TRUE(rte_validate_clists(s.wa.get(), false));
  EXPECT_EQ(2u, rte_clist_defrag_block(s.wa.get()));
}

TEST(RteEntryMemory, SwapBlocksMovesLiveSlotsAndFreesTheRest) {
  Search_t s(8, 0);
  s->validate_lists = 1;
  RTE_clist_entry_tag* anchor = s.Closed(1, nullptr, RTE_NO_LINK, RTE_STATE_ANCHOR);
  RTE_clist_entry_tag* a = s.Closed(2, anchor, 5);  // same block as the anchor, its child
  RTE_olist_entry_tag* o = s.Open(3, a, 5, 10);
  void* to = mdb_blk_heap_alloc(&s->heap);
  uint8_t* const from = reinterpret_cast<uint8_t*>(anchor);
  swap_blocks(s.wa.get(), from, to);
  auto* na = reinterpret_cast<RTE_clist_entry_tag*>(static_cast<uint8_t*>(to));
  auto* nb = reinterpret_cast<RTE_clist_entry_tag*>(static_cast<uint8_t*>(to) + 72);
  EXPECT_EQ(1u, na->node_id);
  EXPECT_EQ(2u, nb->node_id);
  EXPECT_EQ(na, nb->parent);
  EXPECT_EQ(nb, na->first_child);
  EXPECT_EQ(nb, o->parent);
  EXPECT_TRUE(rte_validate_clists(s.wa.get(), false));
  mdb_blk_heap_free(&s->heap, from);
  // A block with one live slot: the other slot of the target becomes its free record.
  RTE_clist_entry_tag* lone = s.Closed(8, nb, 9);  // a block of its own, half used
  void* to2 = mdb_blk_heap_alloc(&s->heap);
  uint8_t* const lone_block = reinterpret_cast<uint8_t*>(lone);
  swap_blocks(s.wa.get(), lone_block, to2);
  EXPECT_EQ(8u, static_cast<RTE_clist_entry_tag*>(to2)->node_id);
  RTE_free_entry_t* rec = RTE_free_entry_search(&s->free_slots, static_cast<RTE_free_entry_t*>(to2), 1);
  ASSERT_NE(nullptr, rec);
  EXPECT_EQ(static_cast<uint8_t*>(to2) + 72, reinterpret_cast<uint8_t*>(rec));
  EXPECT_EQ(0b01, rec->slot_map);
  EXPECT_TRUE(rte_validate_clists(s.wa.get(), false));
}

// anchor(4) <- a(2) <- b(1) <- c(1) <- d(1): thorough pruning frees d, c and b and stops at the
// checkpoint; an ancestor with another child stops it too.
TEST(RteEntryMemory, DeadEndPruningFreesAChainUpToACheckpoint) {
  Search_t s(32);
  s->validate_lists = 1;
  RTE_clist_entry_tag* anchor = s.Closed(1, nullptr, RTE_NO_LINK, RTE_STATE_ANCHOR);
  RTE_clist_entry_tag* a = s.Closed(2, anchor, 1, RTE_STATE_CHECKPOINT);
  RTE_clist_entry_tag* b = s.Closed(3, a, 1);
  RTE_clist_entry_tag* c = s.Closed(4, b, 1);
  s.Closed(5, c, 1);
  RTE_clist_entry_tag* x = s.Closed(10, anchor, 2);
  RTE_clist_entry_tag* y = s.Closed(11, x, 2);
  s.Open(12, y, 2, 7);  // y keeps a child
  RTE_clist_entry_tag* z = s.Closed(13, x, 3);
  s.Closed(14, z, 3);
  // Not thorough: exactly one dead end goes.
  EXPECT_TRUE(rte_clist_prune_deadends(s.wa.get(), &s->fwd, false));
  RTE_seg_id_type const k14{14, 13, 3};
  RTE_seg_id_type const k5{5, 4, 1};
  bool const first_was_5 = RTE_clist_find_seg(s.wa.get(), &s->fwd, &k5) == nullptr;
  EXPECT_NE(first_was_5, RTE_clist_find_seg(s.wa.get(), &s->fwd, &k14) == nullptr);
  EXPECT_TRUE(rte_clist_prune_deadends(s.wa.get(), &s->fwd, true));
  for (uint32_t node : {3u, 4u, 5u, 13u, 14u}) EXPECT_EQ(nullptr, rte_clist_find_first_node(s.wa.get(), &s->fwd, node)) << node;
  for (uint32_t node : {1u, 2u, 10u, 11u}) EXPECT_NE(nullptr, rte_clist_find_first_node(s.wa.get(), &s->fwd, node)) << node;
  EXPECT_EQ(0u, rte_child_cnt(a));
  EXPECT_EQ(1u, rte_child_cnt(x));
  EXPECT_FALSE(rte_clist_prune_deadends(s.wa.get(), &s->fwd, true));
  EXPECT_TRUE(rte_validate_clists(s.wa.get(), false));
}

// anchor <- a <- b <- open o, and a side branch a <- c <- d with nothing open below: frontier
// pruning frees c and d, keeps the path of o, and marks the direction.
TEST(RteEntryMemory, FrontierPruningKeepsThePathsOfOpenEntries) {
  for (bool aggressive : {false, true}) {
    SCOPED_TRACE(aggressive);
    Search_t s(64);
    s->validate_lists = 1;
    RTE_clist_entry_tag* anchor = s.Closed(1, nullptr, RTE_NO_LINK, RTE_STATE_ANCHOR);
    RTE_clist_entry_tag* a = s.Closed(2, anchor, 1);
    RTE_clist_entry_tag* b = s.Closed(3, a, 1);
    RTE_olist_entry_tag* o = s.Open(4, b, 1, 30);
    RTE_clist_entry_tag* c = s.Closed(5, a, 2);
    s.Closed(6, c, 2);
    // A state-1 entry whose child is a checkpoint, nothing open below.
    RTE_clist_entry_tag* e = s.Closed(7, a, 3);
    s.Closed(8, e, 3, RTE_STATE_CHECKPOINT);
    EXPECT_TRUE(rte_clist_prune_frontier(s.wa.get(), &s->fwd, aggressive));
    EXPECT_EQ(1, s->fwd.drop_unexpanded);
    for (uint32_t node : {1u, 2u, 3u}) EXPECT_NE(nullptr, rte_clist_find_first_node(s.wa.get(), &s->fwd, node));
    for (uint32_t node : {5u, 6u}) EXPECT_EQ(nullptr, rte_clist_find_first_node(s.wa.get(), &s->fwd, node));
    EXPECT_EQ(b, o->parent);
    EXPECT_EQ(0, o->entry_flags & RTE_EF_CUT_ABOVE);
    RTE_clist_entry_tag* e2 = rte_clist_find_first_node(s.wa.get(), &s->fwd, 7);
    RTE_clist_entry_tag* f2 = rte_clist_find_first_node(s.wa.get(), &s->fwd, 8);
    if (aggressive) {
      EXPECT_EQ(nullptr, e2);
      EXPECT_EQ(nullptr, f2);
      EXPECT_EQ(1u, rte_child_cnt(a));
    } else {
      // Spared for its checkpoint child, but cut from its parent (and so re-keyed).
      ASSERT_NE(nullptr, e2);
      EXPECT_EQ(nullptr, e2->parent);
      ASSERT_NE(nullptr, f2);
      EXPECT_EQ(e2, f2->parent);
      EXPECT_EQ(1u, rte_child_cnt(a));
    }
    EXPECT_TRUE(rte_validate_clists(s.wa.get(), false));
    // Nothing left to free the second time (without aggression).
    EXPECT_FALSE(rte_clist_prune_frontier(s.wa.get(), &s->fwd, false));
  }
}

// An open entry 40 steps from its anchor: the walk keeps 31 ancestors, the oldest kept one is
// marked cut, and the entries above it go; its key loses the from-node.
TEST(RteEntryMemory, FrontierPruningCutsLongPathsAfterThirtyOneAncestors) {
  Search_t s(64);
  s->validate_lists = 1;
  std::vector<RTE_clist_entry_tag*> chain{s.Closed(1000, nullptr, RTE_NO_LINK, RTE_STATE_ANCHOR)};
  for (uint32_t i = 1; i <= 40; ++i) chain.push_back(s.Closed(1000 + i, chain.back(), i));
  RTE_olist_entry_tag* o = s.Open(2000, chain.back(), 77, 5);
  EXPECT_TRUE(rte_clist_prune_frontier(s.wa.get(), &s->fwd, false));
  RTE_list_entry_base_tag* top = o;
  int kept = 0;
  while (top->parent != nullptr) {
    top = top->parent;
    ++kept;
  }
  EXPECT_EQ(31, kept);
  EXPECT_EQ(1000u + 40 - 30, top->node_id);
  EXPECT_NE(0, top->entry_flags & RTE_EF_CUT_ABOVE);
  // The anchor stays (state 4 is never dropped); the entries between it and the cut go.
  EXPECT_NE(nullptr, rte_clist_find_first_node(s.wa.get(), &s->fwd, 1000));
  for (uint32_t node = 1001; node <= 1009; ++node) EXPECT_EQ(nullptr, rte_clist_find_first_node(s.wa.get(), &s->fwd, node));
  EXPECT_EQ(0u, rte_child_cnt(chain[0]));
  EXPECT_TRUE(rte_validate_clists(s.wa.get(), false));
}

// A dropped entry's child whose key without a from-node is taken merges into the entry that
// holds it: the children move over and the duplicate goes.
TEST(RteEntryMemory, FrontierPruningMergesAChildIntoAnEntryWithItsNewKey) {
  Search_t s(32);
  s->validate_lists = 1;
  RTE_clist_entry_tag* anchor = s.Closed(1, nullptr, RTE_NO_LINK, RTE_STATE_ANCHOR);
  RTE_clist_entry_tag* dropped = s.Closed(5, anchor, 2);
  RTE_clist_entry_tag* child = s.Closed(9, dropped, 4, RTE_STATE_SOLUTION);
  RTE_clist_entry_tag* grandchild = s.Closed(12, child, 6, RTE_STATE_SOLUTION);
  RTE_clist_entry_tag* holder = s.Closed(9, nullptr, 4, RTE_STATE_SOLUTION);  // key (9, none, 4)
  EXPECT_TRUE(rte_clist_prune_frontier(s.wa.get(), &s->fwd, false));
  EXPECT_EQ(nullptr, rte_clist_find_first_node(s.wa.get(), &s->fwd, 5));
  RTE_clist_entry_tag* at9 = rte_clist_find_first_node(s.wa.get(), &s->fwd, 9);
  EXPECT_EQ(holder, at9);
  EXPECT_EQ(nullptr, rte_clist_find_next_node(s.wa.get(), &s->fwd, 9, at9));
  EXPECT_EQ(holder, grandchild->parent);
  EXPECT_EQ(1u, rte_child_cnt(holder));
  EXPECT_EQ(0u, rte_child_cnt(anchor));
  EXPECT_TRUE(rte_validate_clists(s.wa.get(), false));
}

// The old entry's parent counts its children after the old entry left them: with seven
// children the recount gives six, not the seven it read before.
TEST(RteSearchLists, AReplacedOpenEntryLeavesItsParentsCountExact) {
  Search_t s(32);
  s->validate_lists = 1;
  RTE_clist_entry_tag* anchor = s.Closed(1, nullptr, RTE_NO_LINK, RTE_STATE_ANCHOR);
  RTE_clist_entry_tag* p = s.Closed(2, anchor, 1);
  RTE_clist_entry_tag* q = s.Closed(3, anchor, 2);
  for (uint32_t i = 0; i < 6; ++i) s.Open(100 + i, p, 7, 50);
  s.Open(9, p, 4, 50);
  EXPECT_EQ(7u, rte_child_cnt(p));
  RTE_olist_entry_tag* cheaper = s.Open(9, q, 4, 20);  // one state with the one from p
  EXPECT_EQ(cheaper, find_first_node(&s->fwd, 9));
  EXPECT_EQ(6u, rte_count_list_entry_children(p));
  EXPECT_EQ(6u, rte_child_cnt(p));
  EXPECT_TRUE(rte_validate_clists(s.wa.get(), false));
}

TEST(RteEntryMemory, ReclaimingForAnOpenEntryPrunesAndFailsOnlyWhenNothingGoes) {
  Search_t s(3);
  RTE_clist_entry_tag* anchor = s.Closed(1, nullptr, RTE_NO_LINK, RTE_STATE_ANCHOR);
  RTE_clist_entry_tag* a = s.Closed(2, anchor, 1);  // block 0 full
  RTE_olist_entry_tag* o = s.Open(3, a, 1, 5);      // block 1
  RTE_clist_entry_tag* dead = s.Closed(4, a, 2);    // block 2, a dead end
  ASSERT_NE(nullptr, dead);
  EXPECT_EQ(0u, s->heap.free_cnt);
  // A dead end goes and its block comes back.
  RTE_olist_entry_tag* o2 = rte_alloc_olist_entry(s.wa.get(), &s->rev);
  ASSERT_NE(nullptr, o2);
  EXPECT_EQ(1u, s->rev.olist_cnt);
  EXPECT_EQ(nullptr, rte_clist_find_first_node(s.wa.get(), &s->fwd, 4));
  EXPECT_EQ(2u, s.stats.peak_open);
  // Now nothing is a dead end (a has the open child) and with a solution nothing is pruned.
  s->sol_cnt = 1;
  EXPECT_EQ(nullptr, rte_alloc_olist_entry(s.wa.get(), &s->fwd));
  EXPECT_EQ(1u, s->fwd.olist_cnt);
  EXPECT_EQ(nullptr, rte_alloc_closed_entry_aggressively(s.wa.get()));
  (void)o;
}

TEST(RteEntryMemory, ReclaimingPrunesTheFrontierWhenNoDeadEndIsLeft) {
  Search_t s(3);
  RTE_clist_entry_tag* anchor = s.Closed(1, nullptr, RTE_NO_LINK, RTE_STATE_ANCHOR);
  RTE_clist_entry_tag* a = s.Closed(2, anchor, 1);
  RTE_clist_entry_tag* b = s.Closed(3, a, 2);
  RTE_clist_entry_tag* c = s.Closed(4, b, 2, RTE_STATE_SOLUTION);  // not a dead end, no open below
  RTE_olist_entry_tag* o = s.Open(5, a, 1, 5);
  ASSERT_NE(nullptr, c);
  ASSERT_NE(nullptr, o);
  EXPECT_EQ(0u, s->heap.free_cnt);
  // Mode 0 frees b (state 1, nothing open below); c is kept without its parent.
  RTE_clist_entry_tag* slot = rte_alloc_closed_entry_aggressively(s.wa.get());
  ASSERT_NE(nullptr, slot);
  EXPECT_EQ(0, s.stats.pruned_hard);
  RTE_clist_entry_tag* c2 = rte_clist_find_first_node(s.wa.get(), &s->fwd, 4);
  ASSERT_NE(nullptr, c2);
  EXPECT_EQ(nullptr, c2->parent);
  EXPECT_EQ(1, s->fwd.drop_unexpanded);
  EXPECT_EQ(0, s->prune_dir);  // the reverse direction had nothing; the forward one went next
}

// Only a checkpoint could go: the gentle frontier pruning spares it, the aggressive one frees
// it and says so in the statistics.
TEST(RteEntryMemory, ReclaimingTurnsAggressiveWhenTheGentlePruningFreesNothing) {
  Search_t s(3);
  RTE_clist_entry_tag* anchor = s.Closed(1, nullptr, RTE_NO_LINK, RTE_STATE_ANCHOR);
  RTE_clist_entry_tag* a = s.Closed(2, anchor, 1);
  s.Open(3, a, 1, 5);
  s.Closed(4, anchor, 2, RTE_STATE_CHECKPOINT);
  EXPECT_EQ(0u, s->heap.free_cnt);
  RTE_olist_entry_tag* o = rte_alloc_olist_entry(s.wa.get(), &s->rev);
  ASSERT_NE(nullptr, o);
  EXPECT_EQ(1, s.stats.pruned_hard);
  EXPECT_EQ(nullptr, rte_clist_find_first_node(s.wa.get(), &s->fwd, 4));
  EXPECT_NE(nullptr, rte_clist_find_first_node(s.wa.get(), &s->fwd, 2));
  EXPECT_EQ(1u, rte_child_cnt(anchor));
  EXPECT_TRUE(rte_validate_clists(s.wa.get(), false));
}

// The search's finish over a random forest of 3,000 closed entries in eight lists: the
// best path's half stays (cut where pruning cut above it, so its top loses its parent and is
// found under its new key), every other entry's slot goes back (the heap compacts to the
// kept entries and two entries of the reference lists), and what stays points at nothing freed.
TEST(RteEntryMemory, TheFinishKeepsTheBestPathAndFreesEveryOtherEntry) {
  for (uint32_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    Search_t s(2000, 3);
    uint32_t const free_before = s->heap.free_cnt;
    std::vector<RTE_clist_entry_tag*> all;
    std::vector<unsigned> depth;
    RTE_clist_entry_tag* const anchor = s.Closed(1, nullptr, RTE_NO_LINK, RTE_STATE_ANCHOR);
    all.push_back(anchor);
    depth.push_back(0);
    // Parents mostly among the newest entries, so the trees grow long paths; unique links keep
    // every key unique.
    for (uint32_t i = 1; i < 3000; ++i) {
      size_t const back = std::min<size_t>(all.size(), 1 + rng() % 8);
      size_t const p = all.size() - back + rng() % back;
      all.push_back(s.Closed(2 + rng() % 500, all[p], i));
      depth.push_back(depth[p] + 1);
    }
    // The meeting entry: the deepest; pruning cut above the fourth entry up its path.
    size_t const m = static_cast<size_t>(std::max_element(depth.begin(), depth.end()) - depth.begin());
    ASSERT_GE(depth[m], 8u);
    std::vector<RTE_clist_entry_tag*> path;
    for (RTE_list_entry_base_tag* e = all[m]; path.size() < 4; e = e->parent) path.push_back(static_cast<RTE_clist_entry_tag*>(e));
    RTE_clist_entry_tag* const top = path.back();
    top->entry_flags |= RTE_EF_CUT_ABOVE;
    s->fwd.drop_unexpanded = 1;
    // Entries of the reference lists: one below an entry that goes, one above one.
    auto* const going = static_cast<RTE_clist_entry_tag*>(top->parent);
    RTE_clist_entry_tag* const below = rte_alloc_closed_entry(s.wa.get());
    below->node_id = 7;
    below->link_id = 9001;
    below->parent = going;
    rte_search_lists::LinkChild(going, below);
    RTE_closed_list_insert(&s->fwd.alt_clists[below->node_id & s->fwd.clist_mask], below);
    RTE_clist_entry_tag* const above = rte_alloc_closed_entry(s.wa.get());
    above->node_id = 8;
    above->link_id = 9002;
    RTE_closed_list_insert(&s->fwd.alt_clists[above->node_id & s->fwd.clist_mask], above);
    RTE_clist_entry_tag* child = nullptr;
    for (size_t i = all.size() / 2; child == nullptr; ++i) {
      if (std::find(path.begin(), path.end(), all[i]) == path.end() && all[i] != going) child = all[i];
    }
    RTE_closed_list_trp* const child_list = &s->fwd.clists[child->node_id & s->fwd.clist_mask];
    RTE_closed_list_remove(child_list, child);
    rte_search_lists::UnlinkChild(child->parent, child);
    child->parent = above;
    rte_search_lists::LinkChild(above, child);
    RTE_closed_list_insert(child_list, child);

    s->sol_cnt = 1;
    s->best.meet_node = all[m]->node_id;
    s->best.fwd_from = all[m]->parent->node_id;
    s->best.fwd_link = all[m]->link_id;
    uint32_t const top_node = top->node_id, top_link = top->link_id;
    release_clist_entries(s.wa.get(), &s->fwd);
    while (!RTE_free_entry_is_empty(&s->free_slots)) {
      if (rte_clist_defrag_block(s.wa.get()) != 0) break;
    }

    // The lists hold the path alone, each entry with its one kept child; the top has no parent.
    std::vector<RTE_clist_entry_tag*> held;
    for (uint32_t i = 0; i <= s->fwd.clist_mask; ++i) {
      RTE_closed_list_iter it;
      RTE_closed_list_init_iter(&it, &s->fwd.clists[i]);
      for (RTE_clist_entry_tag* e = RTE_closed_list_start_iter_least(&it); e != nullptr; e = RTE_closed_list_incr_iter(&it))
        held.push_back(e);
    }
    ASSERT_EQ(held.size(), path.size());
    RTE_seg_id_type const meet{s->best.meet_node, s->best.fwd_from, s->best.fwd_link};
    RTE_clist_entry_tag* e = RTE_clist_find_seg(s.wa.get(), &s->fwd, &meet);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(nullptr, e->first_child);
    for (size_t k = 1; k < path.size(); ++k) {
      auto* const p = static_cast<RTE_clist_entry_tag*>(e->parent);
      ASSERT_NE(p, nullptr) << k;
      EXPECT_EQ(e, p->first_child) << k;
      EXPECT_EQ(nullptr, e->next_sibling) << k;
      EXPECT_EQ(1u, rte_child_cnt(p)) << k;
      e = p;
    }
    EXPECT_EQ(nullptr, e->parent);
    RTE_seg_id_type const top_key{top_node, RTE_NO_NODE, top_link};
    EXPECT_EQ(e, RTE_clist_find_seg(s.wa.get(), &s->fwd, &top_key)) << "the top is found under its new key";
    EXPECT_TRUE(rte_validate_clist_for_srch_wa(s.wa.get(), &s->fwd, false));
    // The reference entries stay, cut loose from the freed ones.
    RTE_seg_id_type const below_key{7, RTE_NO_NODE, 9001}, above_key{8, RTE_NO_NODE, 9002};
    RTE_clist_entry_tag* const b = RTE_closed_list_search(&s->fwd.alt_clists[7 & s->fwd.clist_mask], &below_key, UTL_TRP_EQUAL);
    RTE_clist_entry_tag* const a = RTE_closed_list_search(&s->fwd.alt_clists[8 & s->fwd.clist_mask], &above_key, UTL_TRP_EQUAL);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(nullptr, b->parent);
    EXPECT_EQ(nullptr, a->first_child);
    // Every other slot went back: the kept entries and the two fill (size + 1) / 2 blocks.
    uint32_t const live = static_cast<uint32_t>(path.size()) + 2;
    EXPECT_EQ(free_before - s->heap.free_cnt, (live + 1) / 2);
  }
}

TEST(RteListValidation, BrokenListsFail) {
  Search_t s(32);
  RTE_clist_entry_tag* anchor = s.Closed(1, nullptr, RTE_NO_LINK, RTE_STATE_ANCHOR);
  RTE_clist_entry_tag* p = s.Closed(2, anchor, 1);
  std::vector<RTE_clist_entry_tag*> kids;
  for (uint32_t i = 0; i < 7; ++i) kids.push_back(s.Closed(200 + 64 * i, p, 3));
  EXPECT_EQ(7u, rte_child_cnt(p));
  EXPECT_TRUE(rte_validate_clists(s.wa.get(), false));
  EXPECT_TRUE(rte_validate_clists(s.wa.get(), true));
  // Seven or more children with a count of 6.
  rte_set_child_cnt(p, 6);
  EXPECT_FALSE(rte_validate_clists(s.wa.get(), false));
  rte_set_child_cnt(p, 7);
  // A root with a tree parent.
  RTE_closed_list_trp* list = &s->fwd.clists[200 & 63];
  RTE_clist_entry_tag* root = list->root;
  RTE_clist_entry_tag fake{};
  root->tparent = &fake;
  EXPECT_FALSE(rte_validate_clists(s.wa.get(), false));
  root->tparent = nullptr;
  // An entry in the wrong list.
  kids[0]->node_id ^= 1;
  EXPECT_FALSE(rte_validate_clist_for_srch_wa(s.wa.get(), &s->fwd, false));
  kids[0]->node_id ^= 1;
  // A child missing from its parent's list (the count agreeing with the list).
  rte_search_lists::UnlinkChild(p, kids[3]);
  rte_set_child_cnt(p, 6);
  EXPECT_FALSE(rte_validate_clists(s.wa.get(), false));
  rte_search_lists::LinkChild(p, kids[3]);
  rte_set_child_cnt(p, 7);
  EXPECT_TRUE(rte_validate_clists(s.wa.get(), false));
  // A parent that is open is not looked up.
  RTE_olist_entry_tag* o = s.Open(9, p, 4, 1);
  s.Closed(10, o, 4);
  EXPECT_TRUE(rte_validate_clists(s.wa.get(), false));
  // Heap order: a state-3 entry above state-1 ones.
  rte_set_entry_state(list->root, RTE_STATE_SOLUTION);
  EXPECT_FALSE(rte_validate_clists(s.wa.get(), false));
}

TEST(RteListValidationDeathTest, TheSwitchRaisesTheEngineAssertion) {
  Search_t s(32);
  RTE_clist_entry_tag* anchor = s.Closed(1, nullptr, RTE_NO_LINK, RTE_STATE_ANCHOR);
  RTE_clist_entry_tag* a = s.Closed(2, anchor, 1);
  RTE_clist_entry_tag* b = s.Closed(3, anchor, 2);
  rte_set_child_cnt(anchor, 5);  // wrong
  rte_free_closed_entry(s.wa.get(), rte_alloc_closed_entry(s.wa.get()));  // unchecked: the switch is off
  s->validate_lists = 1;
  EXPECT_DEATH(rte_free_closed_entry(s.wa.get(), rte_alloc_closed_entry(s.wa.get())), "");
  (void)a;
  (void)b;
}

}  // namespace
