// The route search's entries and trees: keys, search kinds, heap order, duplicate states,
// child counts and the closed-list look-ups by node.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "UNT_SearchFixture.h"

namespace {

using unt_search_fixture::OpenKeys;
using unt_search_fixture::Search_t;

TEST(RteSearchLists, RecordSizesOnThisBuild) {
  // Held in the entry heap's 144-byte blocks: one open entry, or two closed ones.
  EXPECT_EQ(48u, sizeof(RTE_list_entry_base_tag));
  EXPECT_EQ(88u, sizeof(RTE_olist_entry_tag));
  EXPECT_EQ(72u, sizeof(RTE_clist_entry_tag));
  EXPECT_EQ(16u, sizeof(RTE_closed_list_trp));
}

TEST(RteSearchLists, AnEqualKeyReturnsTheFirstEntryAndLeavesEitherTreeUnchanged) {
  Search_t s(64);
  RTE_clist_entry_tag* anchor = s.Closed(100, nullptr, RTE_NO_LINK, RTE_STATE_ANCHOR);
  std::vector<RTE_olist_entry_tag*> open;
  for (uint32_t link : {5u, 3u, 9u, 1u}) open.push_back(s.Open(7, anchor, link, 10 * link));
  auto const before = OpenKeys(&s->fwd.olist);
  RTE_olist_entry_tag* root = s->fwd.olist.root;
  RTE_olist_entry_tag twin{};
  twin.node_id = 7;
  twin.link_id = 9;
  twin.parent = anchor;
  twin.cost = 1;
  EXPECT_EQ(open[2], RTE_open_list_insert(&s->fwd.olist, &twin));
  EXPECT_EQ(before, OpenKeys(&s->fwd.olist));
  EXPECT_EQ(root, s->fwd.olist.root);
  EXPECT_EQ(nullptr, twin.tparent);

  RTE_clist_entry_tag* a = s.Closed(64, anchor, 2);
  RTE_clist_entry_tag* b = s.Closed(128, anchor, 3);
  RTE_closed_list_trp* list = &s->fwd.clists[0];
  RTE_clist_entry_tag* croot = list->root;
  RTE_clist_entry_tag ctwin{};
  ctwin.node_id = 128;
  ctwin.link_id = 3;
  ctwin.parent = anchor;
  EXPECT_EQ(b, RTE_closed_list_insert(list, &ctwin));
  EXPECT_EQ(croot, list->root);
  EXPECT_EQ(nullptr, ctwin.tparent);
  (void)a;
  EXPECT_TRUE(rte_validate_clists(s.wa.get(), false));
}

TEST(RteSearchLists, SearchKindsFindEqualLessAndGreater) {
  Search_t s(16);
  RTE_clist_entry_tag* anchor = s.Closed(1, nullptr, RTE_NO_LINK, RTE_STATE_ANCHOR);
  for (uint32_t node : {20u, 10u, 30u}) s.Open(node, anchor, 4, node);
  struct Case {
    uint32_t node;
    UTL_trp_search_type kind;
    uint32_t found;  // 0: none
  } const cases[] = {
      {20, 1, 20}, {20, 2, 10}, {20, 3, 20}, {20, 4, 30}, {20, 5, 20}, {25, 1, 0}, {25, 2, 20}, {25, 3, 20},
      {25, 4, 30}, {25, 5, 30}, {5, 2, 0},  {5, 4, 10},  {35, 4, 0},  {35, 3, 30}, {10, 2, 0}, {30, 4, 0},
  };
  for (Case const& c : cases) {
    RTE_seg_id_type const key{c.node, 1, 4};
    RTE_olist_entry_tag* e = RTE_open_list_search(&s->fwd.olist, &key, c.kind);
    EXPECT_EQ(c.found, e == nullptr ? 0u : e->node_id) << c.node << " kind " << int(c.kind);
  }
  EXPECT_EQ(10u, RTE_open_list_search_least(&s->fwd.olist)->node_id);
}

TEST(RteSearchLists, OpenRootIsTheCheapestAndATieStaysBelow) {
  Search_t s(16);
  RTE_clist_entry_tag* anchor = s.Closed(1, nullptr, RTE_NO_LINK, RTE_STATE_ANCHOR);
  RTE_olist_entry_tag* first = s.Open(50, anchor, 1, 40, 60);
  RTE_olist_entry_tag* tie = s.Open(60, anchor, 1, 90, 10);  // 100 as well, inserted below
  EXPECT_EQ(first, s->fwd.olist.root);
  EXPECT_EQ(first, tie->tparent);
  RTE_olist_entry_tag* cheaper = s.Open(70, anchor, 1, 99, 0);
  EXPECT_EQ(cheaper, s->fwd.olist.root);
  // The estimate stays out with no_heur.
  RTE_olist_entry_tag* bare = s.Open(80, anchor, 1, 98, 1000, nullptr, RTE_ATTR_NO_HEUR);
  EXPECT_EQ(bare, s->fwd.olist.root);
  // A cost repair lowers a priority and the entry climbs.
  tie->cost = 1;
  RTE_open_list_propagate(&s->fwd.olist, tie);
  EXPECT_EQ(tie, s->fwd.olist.root);
  EXPECT_EQ(tie, RTE_open_list_remove(&s->fwd.olist, tie));
  EXPECT_EQ(nullptr, tie->tparent);
  EXPECT_EQ(nullptr, tie->tleft);
  EXPECT_EQ(nullptr, tie->tright);
  EXPECT_EQ(bare, s->fwd.olist.root);
}

// The mend of the open-list priority: a sum past 32 bits saturates below the prohibited cost
// instead of wrapping to a small value that would put a hopeless entry first.
TEST(RteSearchLists, OpenPrioritiesSaturateInsteadOfWrapping) {
  RTE_olist_entry_tag e{};
  e.cost = 0xFFFFFFF0u;
  e.heur = 0x20;
  EXPECT_EQ(0xFFFFFFFEu, rte_olist_priority(&e));
  e.heur = 0x0E;
  EXPECT_EQ(0xFFFFFFFEu, rte_olist_priority(&e));
  e.heur = 0x0D;
  EXPECT_EQ(0xFFFFFFFDu, rte_olist_priority(&e));
  e.cost = 0xFFFFFFFFu;
  e.attr = RTE_ATTR_NO_HEUR;
  EXPECT_EQ(0xFFFFFFFEu, rte_olist_priority(&e));

  Search_t s(16);
  RTE_clist_entry_tag* anchor = s.Closed(1, nullptr, RTE_NO_LINK, RTE_STATE_ANCHOR);
  RTE_olist_entry_tag* cheap = s.Open(10, anchor, 1, 100, 0);
  RTE_olist_entry_tag* hopeless = s.Open(20, anchor, 1, 0xFFFFFFF0u, 0x20);  // would wrap to 16
  EXPECT_EQ(cheap, s->fwd.olist.root);
  EXPECT_EQ(cheap, hopeless->tparent);
}

// The least key of a node, (node, 0, 0), is an entry that arrived from node 0 over link 0: the
// first entry at its node all the same (skipped, a front's meeting there was never seen).
TEST(RteSearchLists, FindFirstNodeFindsTheKeyNodeZeroZero) {
  Search_t s(16);
  RTE_clist_entry_tag* zero = s.Closed(0, nullptr, RTE_NO_LINK, RTE_STATE_ANCHOR);
  RTE_olist_entry_tag* first = s.Open(7, zero, 0, 5);  // key (7, 0, 0)
  EXPECT_EQ(first, find_first_node(&s->fwd, 7));
  RTE_olist_entry_tag* next = s.Open(7, zero, 1, 5);
  EXPECT_EQ(first, find_first_node(&s->fwd, 7));
  RTE_seg_id_type const least{7, 0, 0};
  EXPECT_EQ(next, RTE_open_list_search(&s->fwd.olist, &least, UTL_TRP_GREATER));
  s.Open(8, zero, 0, 5);
  EXPECT_EQ(nullptr, find_first_node(&s->fwd, 9));
  // The closed lists alike.
  RTE_clist_entry_tag* closed = s.Closed(16, zero, 0);
  EXPECT_EQ(closed, rte_clist_find_first_node(s.wa.get(), &s->fwd, 16));
  EXPECT_EQ(nullptr, rte_clist_find_first_node(s.wa.get(), &s->fwd, 17));
}

// A cheaper second entry of the key (node, 0, 0) (a parent at node 0 over link 0) replaces
// the first: the parent's children then hold the new entry alone. When the walk over the
// node's entries missed that key, the insert refused the new entry after it had been made a
// child, the caller freed it, and the children's chain later closed on itself.
TEST(RteSearchLists, ACheaperEntryOfKeyNodeZeroZeroReplacesTheFirst) {
  Search_t s(16);
  RTE_clist_entry_tag* zero = s.Closed(0, nullptr, RTE_NO_LINK, RTE_STATE_ANCHOR);
  s.Open(7, zero, 0, 50);  // key (7, 0, 0)
  RTE_olist_entry_tag* add = rte_alloc_olist_entry(s.wa.get(), &s->fwd);
  add->node_id = 7;
  add->link_id = 0;
  add->parent = zero;
  add->cost = 20;
  EXPECT_EQ(add, RTE_olist_add_entry(s.wa.get(), &s->fwd, add));
  Search_t::Counted(&s->fwd, zero);  // the caller's share
  EXPECT_EQ(add, zero->first_child);
  EXPECT_EQ(nullptr, add->next_sibling);
  EXPECT_EQ(1u, s->fwd.olist_cnt);
  EXPECT_TRUE(rte_validate_clists(s.wa.get(), false));
}

// Two open entries at one node over one link are one state (the cheaper survives) when they
// come from the same node, or from different nodes while the new one has a link and both agree
// in the link-direction bit.
TEST(RteSearchLists, DuplicateStatesKeepTheCheaperEntry) {
  struct Case {
    char const* what;
    uint32_t link;
    uint32_t old_attr, new_attr;
    bool same_from;
    uint32_t old_cost, new_cost;
    int open_after;  // entries left at the node
    bool new_wins;
  } const cases[] = {
      {"same from, old cheaper", 4, 0, 0, true, 10, 20, 1, false},
      {"same from, equal cost keeps the old", 4, 0, 0, true, 10, 10, 1, false},
      {"same from, new cheaper", 4, 0, 0, true, 20, 10, 1, true},
      {"other from, new cheaper", 4, 0, 0, false, 20, 10, 1, true},
      {"other from, old cheaper", 4, RTE_ATTR_LINK_DIR, RTE_ATTR_LINK_DIR, false, 10, 20, 1, false},
      {"other from, no link", RTE_NO_LINK, 0, 0, false, 10, 20, 2, true},
      {"other from, other direction bit", 4, 0, RTE_ATTR_LINK_DIR, false, 10, 20, 2, true},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    Search_t s(32);
    std::vector<int> events;
    static std::vector<int>* sink;
    sink = &events;
    s->trace = {1, 1, 0, [](int event, void const*, uint32_t) {
                  sink->push_back(event);
                  return 0;
                }};
    RTE_clist_entry_tag* p1 = s.Closed(3, nullptr, RTE_NO_LINK, RTE_STATE_ANCHOR);
    RTE_clist_entry_tag* p2 = c.same_from ? p1 : s.Closed(4, nullptr, RTE_NO_LINK, RTE_STATE_ANCHOR);
    RTE_olist_entry_tag* old = s.Open(9, p1, c.link, c.old_cost, 0, nullptr, c.old_attr);
    uint32_t const free_before = s->heap.free_cnt;
    events.clear();
    RTE_olist_entry_tag* add = rte_alloc_olist_entry(s.wa.get(), &s->fwd);
    add->node_id = 9;
    add->link_id = c.link;
    add->parent = p2;
    add->cost = c.new_cost;
    add->attr = c.new_attr;
    RTE_olist_entry_tag* kept = RTE_olist_add_entry(s.wa.get(), &s->fwd, add);
    if (c.new_wins) {
      EXPECT_EQ(add, kept);
      EXPECT_EQ(std::vector<int>{6}, events);
    } else {
      EXPECT_EQ(old, kept);
      EXPECT_EQ((std::vector<int>{7, 6}), events);
      rte_free_olist_entry(s.wa.get(), &s->fwd, add);
    }
    if (kept == add) Search_t::Counted(&s->fwd, p2);  // the caller's share
    std::vector<RTE_olist_entry_tag*> at_node;
    RTE_open_list_iter it;
    RTE_open_list_init_iter(&it, &s->fwd.olist);
    for (RTE_olist_entry_tag* e = RTE_open_list_start_iter_least(&it); e != nullptr; e = RTE_open_list_incr_iter(&it)) {
      if (e->node_id == 9) at_node.push_back(e);
    }
    EXPECT_EQ(static_cast<size_t>(c.open_after), at_node.size());
    EXPECT_EQ(static_cast<uint32_t>(c.open_after), s->fwd.olist_cnt);
    EXPECT_EQ(free_before - (c.open_after - 1), s->heap.free_cnt);
    if (c.open_after == 1) {
      // The loser is gone: from the list, from its parent's children, and its block is back.
      EXPECT_EQ(kept, at_node[0]);
      EXPECT_EQ(c.new_wins && c.same_from ? 1u : c.new_wins ? 0u : 1u, rte_child_cnt(p1));
    }
    EXPECT_TRUE(rte_validate_clists(s.wa.get(), false));
  }
}

TEST(RteSearchLists, SevenChildrenSaturateAndTheNextDecrementRecounts) {
  for (unsigned children : {7u, 8u}) {
    Search_t s(32);
    RTE_clist_entry_tag* p = s.Closed(1, nullptr, RTE_NO_LINK, RTE_STATE_ANCHOR);
    RTE_clist_entry_tag* parent = s.Closed(2, p, 1);
    std::vector<RTE_clist_entry_tag*> kids;
    for (unsigned i = 0; i < children; ++i) kids.push_back(s.Closed(100 + i, parent, 7));
    EXPECT_EQ(7u, rte_child_cnt(parent));
    EXPECT_TRUE(rte_validate_clists(s.wa.get(), false));
    // One child goes: the 7 is counted again.
    rte_clist_remove_entry(s.wa.get(), &s->fwd, kids[0]);
    rte_search_lists::UnlinkChild(parent, kids[0]);
    rte_update_parent_child_cnt(s.wa.get(), &s->fwd, kids[0]);
    kids[0]->parent = nullptr;
    rte_clist_add_entry(s.wa.get(), &s->fwd, kids[0]);
    EXPECT_EQ(children == 7 ? 6u : 7u, rte_child_cnt(parent));
    EXPECT_TRUE(rte_validate_clists(s.wa.get(), false));
  }
}

TEST(RteSearchLists, ClosedRootsAreTheFewestChildrenInStateOne) {
  Search_t s(32, 0);  // one list
  RTE_clist_entry_tag* anchor = s.Closed(1, nullptr, RTE_NO_LINK, RTE_STATE_ANCHOR);
  RTE_clist_entry_tag* a = s.Closed(2, anchor, 1);
  RTE_clist_entry_tag* b = s.Closed(3, a, 1);
  EXPECT_EQ(b, s->fwd.clists[0].root);  // (1, 0) before (1, 1) and (4)
  s.Closed(4, b, 1, RTE_STATE_CHECKPOINT);
  RTE_clist_entry_tag* dead = s.Closed(5, a, 2);
  EXPECT_EQ(dead, s->fwd.clists[0].root);
  EXPECT_TRUE(rte_validate_clists(s.wa.get(), false));
}

TEST(RteSearchLists, ClosedLookupsByNodeStayWithinTheNode) {
  Search_t s(32);
  RTE_clist_entry_tag* anchor = s.Closed(2, nullptr, RTE_NO_LINK, RTE_STATE_ANCHOR);
  RTE_clist_entry_tag* other = s.Closed(3, nullptr, RTE_NO_LINK, RTE_STATE_ANCHOR);
  RTE_clist_entry_tag* a = s.Closed(5, anchor, 1);
  RTE_clist_entry_tag* b = s.Closed(5, other, 1);
  RTE_clist_entry_tag* c = s.Closed(69, anchor, 1);  // same list, next node
  s.stats = MDB_rte_stats_type{};
  EXPECT_EQ(a, rte_clist_find_first_node(s.wa.get(), &s->fwd, 5));
  EXPECT_EQ(a, rte_clist_find_next_node(s.wa.get(), &s->fwd, 5, nullptr));
  EXPECT_EQ(b, rte_clist_find_next_node(s.wa.get(), &s->fwd, 5, a));
  EXPECT_EQ(nullptr, rte_clist_find_next_node(s.wa.get(), &s->fwd, 5, b));
  EXPECT_EQ(nullptr, rte_clist_find_next_node(s.wa.get(), &s->fwd, 5, c));
  EXPECT_EQ(c, rte_clist_find_first_node(s.wa.get(), &s->fwd, 69));
  EXPECT_EQ(nullptr, rte_clist_find_first_node(s.wa.get(), &s->fwd, 6));
  RTE_seg_id_type const key{5, 3, 1};
  EXPECT_EQ(b, RTE_clist_find_seg(s.wa.get(), &s->fwd, &key));
  RTE_seg_id_type const absent{5, 4, 1};
  EXPECT_EQ(nullptr, RTE_clist_find_seg_in_lists(s.wa.get(), &s->fwd, s->fwd.clists, &absent));
  EXPECT_EQ(nullptr, RTE_clist_find_seg_in_lists(s.wa.get(), &s->fwd, s->fwd.alt_clists, &key));
  EXPECT_EQ(7u, s.stats.clist_lookups);
}

// A removal joins the entry's two subtrees instead of rotating it down to a leaf; the tree it
// leaves must be the rotations' tree, shape and all, since the shape decides which of several
// entries of equal priority comes up next. Two copies of one tree of many ties take the same
// random inserts, removals (mostly of the root) and priority changes made in place without
// the heap order restored (as dropping the estimate's flag does), one removing by the join and
// the other by rotations, and are compared link by link after every step.
template <class E, class Tree>
void ExpectJoinedRemovalsAsRotations(uint32_t seed, void (*set_priority)(E*, unsigned),
                                     E* (*insert)(Tree*, E*), E* (*remove)(Tree*, E*)) {
  constexpr int kEntries = 400;
  std::mt19937 rnd(seed);
  std::vector<E> ways[2] = {std::vector<E>(kEntries), std::vector<E>(kEntries)};
  Tree trees[2]{};
  std::vector<bool> held(kEntries, false);
  auto index = [&](int w, E const* e) { return e == nullptr ? -1 : static_cast<int>(e - ways[w].data()); };
  auto same = [&]() {
    if (index(0, trees[0].root) != index(1, trees[1].root)) return false;
    for (int i = 0; i < kEntries; ++i) {
      E const& a = ways[0][i];
      E const& b = ways[1][i];
      if (index(0, a.tleft) != index(1, b.tleft) || index(0, a.tright) != index(1, b.tright) ||
          index(0, a.tparent) != index(1, b.tparent))
        return false;
    }
    return true;
  };
  for (int i = 0; i < kEntries; ++i) {
    uint32_t const node = 1 + static_cast<uint32_t>(rnd() % 997) * 7;
    for (int w = 0; w < 2; ++w) {
      ways[w][i].node_id = node;
      ways[w][i].link_id = static_cast<uint32_t>(i);
    }
  }
  int joins = 0;
  for (int step = 0; step < 6000; ++step) {
    unsigned const op = rnd() % 8;
    int const i = static_cast<int>(rnd() % kEntries);
    unsigned const pri = rnd() % 4;  // few priorities: ties at almost every step
    for (int w = 0; w < 2; ++w) {
      rte_list_join_removal_enable(w == 0);
      E* const e = &ways[w][i];
      if (op < 4 && !held[i]) {
        set_priority(e, pri);
        insert(&trees[w], e);
      } else if (op < 7 && trees[w].root != nullptr) {
        E* const root = trees[w].root;
        if (w == 0) joins += root->tleft != nullptr && root->tright != nullptr;
        remove(&trees[w], op == 6 && held[i] ? e : root);
      } else if (held[i]) {
        set_priority(e, pri);
      }
    }
    rte_list_join_removal_enable(true);
    for (int k = 0; k < kEntries; ++k) held[k] = ways[1][k].tparent != nullptr || trees[1].root == &ways[1][k];
    ASSERT_TRUE(same()) << "step " << step;
  }
  EXPECT_GT(joins, 1000);
}

TEST(RteSearchLists, RemovalsByJoiningSubtreesLeaveTheRotationsTree) {
  ExpectJoinedRemovalsAsRotations<RTE_olist_entry_tag, RTE_open_list_trp>(
      7, [](RTE_olist_entry_tag* e, unsigned p) { e->cost = 100 + p; }, RTE_open_list_insert, RTE_open_list_remove);
  // Closed priorities: the state, and in state 1 the child count.
  ExpectJoinedRemovalsAsRotations<RTE_clist_entry_tag, RTE_closed_list_trp>(
      11,
      [](RTE_clist_entry_tag* e, unsigned p) {
        rte_set_entry_state(e, p < 3 ? RTE_STATE_CLOSED : RTE_STATE_SOLUTION);
        rte_set_child_cnt(e, p);
      },
      RTE_closed_list_insert, RTE_closed_list_remove);
}

// The closed index places an insert from its list's key order: entries of one node from one
// previous node over parallel links, from another previous node, at other nodes of the same
// list, and an entry of a key already held (answered as held, the tree unchanged), inserted in
// a scrambled order, leave the tree an unindexed insert leaves, and the placement check finds
// no place that differs from the tree's own walk.
TEST(RteSearchLists, TheClosedIndexPlacesParallelLinksAndHeldKeysAsTheTree) {
  struct Step {
    uint32_t node, from, link;  // from: 2 or 3, the anchors' nodes
  } const steps[] = {{5, 2, 7}, {69, 2, 4}, {5, 3, 4}, {5, 2, 3}, {133, 3, 1}, {5, 2, 9}, {5, 3, 2},
                     {5, 2, 1}, {69, 3, 4}, {5, 2, 5}, {5, 2, 3}, {5, 3, 8}, {69, 2, 2}, {5, 2, 8}};
  auto build = [&](bool indexed) {
    Search_t s(64);
    RTE_clist_entry_tag* anchors[2] = {s.Closed(2, nullptr, RTE_NO_LINK, RTE_STATE_ANCHOR),
                                       s.Closed(3, nullptr, RTE_NO_LINK, RTE_STATE_ANCHOR)};
    rte_clist_index_check(true);
    if (indexed) rte_node_index_begin(s.wa.get());
    std::vector<RTE_clist_entry_tag*> made;
    for (Step const& st : steps) made.push_back(s.Closed(st.node, anchors[st.from - 2], st.link));
    rte_node_index_end(s.wa.get());
    rte_clist_index_check(false);
    // The list of node 5 (64 lists): every entry's tree links as indexes into the steps.
    auto at = [&](RTE_clist_entry_tag const* e) {
      for (size_t i = 0; i < made.size(); ++i)
        if (made[i] == e) return static_cast<int>(i);
      return e == nullptr ? -1 : -2;
    };
    std::vector<int> shape{at(s->fwd.clists[5].root)};
    for (RTE_clist_entry_tag const* e : made) {
      shape.push_back(at(e->tleft));
      shape.push_back(at(e->tright));
      shape.push_back(at(e->tparent));
    }
    return shape;
  };
  uint64_t const placed = rte_clist_index_placements(), mismatches = rte_clist_index_mismatches();
  std::vector<int> const indexed = build(true);
  EXPECT_GE(rte_clist_index_placements(), placed + 12) << "the index placed the inserts";
  EXPECT_EQ(rte_clist_index_mismatches(), mismatches) << "every place as the tree's walk";
  EXPECT_EQ(build(false), indexed);
}

}  // namespace
