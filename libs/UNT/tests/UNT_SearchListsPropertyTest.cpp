// Random insert, remove, close and prune steps on both search directions against a plain
// ordered model of the open and closed entries; the closed-list checks stay silent throughout.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <tuple>
#include <vector>

#include "UNT_SearchFixture.h"

namespace {

using unt_search_fixture::Search_t;

using Key = std::tuple<uint32_t, uint32_t, uint32_t>;  // node, from-node, link

// The from-node in a key comes from the entry's parent, so an entry that loses its parent changes
// its key to one with RTE_NO_NODE. PruneFrontier has to rename such entries in the model.
Key KeyOf(RTE_list_entry_base_tag const* e) {
  RTE_seg_id_type const k = rte_entry_key(e);
  return {k.node_id, k.from_node_id, k.link_id};
}

// The parent is held as a key, not a pointer, because defragmentation moves entries and would
// leave a pointer stale.
struct OpenModel {
  uint32_t cost, heur;
  Key parent;
};
// parent is empty for an anchor and for an entry that frontier pruning cut from its parent.
struct ClosedModel {
  unsigned state;
  std::optional<Key> parent;
  uint32_t cost;
};

// The maps sort by node, then from-node, then link, the order in which Compare expects the trees
// to iterate.
struct Direction {
  std::map<Key, OpenModel> open;
  std::map<Key, ClosedModel> closed;
};

// The sum is taken in 64 bits and capped: cost 300 with estimate 0xFFFFFF00 would wrap to 44 in 32
// bits and look like the best entry, but gives 0xFFFFFFFE here.
uint32_t Priority(OpenModel const& o) {
  uint64_t const sum = uint64_t{o.cost} + o.heur;
  return sum > 0xFFFFFFFEu ? 0xFFFFFFFEu : static_cast<uint32_t>(sum);
}

class SearchModel {
 public:
  // indexed: the index of closed entries by node is armed for the work area, as the search loop
  // arms it, so that every look-up by node or segment goes through it.
  explicit SearchModel(bool indexed = false) : s_(40000), indexed_(indexed) {
    s_->validate_lists = 1;
    // A road graph: each node joined to a few others; a link joins one pair of nodes.
    for (uint32_t n = 0; n < kNodes; ++n) {
      for (int i = 0; i < 3; ++i) {
        uint32_t const m = rng_() % kNodes;
        if (m == n) continue;
        adj_[n].insert(m);
        adj_[m].insert(n);
      }
    }
    for (int d = 0; d < 2; ++d) {
      for (int i = 0; i < 3; ++i) {
        // The reverse direction's nodes start at 1000, so the two directions never share a node
        // and a look-up in the wrong one finds nothing.
        uint32_t const node = (rng_() % kNodes) + 1000 * d;
        RTE_clist_entry_tag* a = s_.Closed(node, nullptr, RTE_NO_LINK, RTE_STATE_ANCHOR, Dir(d));
        if (a == nullptr || KeyOf(a) != Key{node, RTE_NO_NODE, RTE_NO_LINK}) continue;
        model_[d].closed[KeyOf(a)] = ClosedModel{RTE_STATE_ANCHOR, std::nullopt, 0};
      }
    }
    // The anchors are already in the lists at this point, so the index must also answer for
    // entries older than itself.
    if (indexed_) rte_node_index_begin(s_.wa.get());
  }
  // The destructor body runs before the members are destroyed, so the work area still exists when
  // its index is ended.
  ~SearchModel() { rte_node_index_end(s_.wa.get()); }

  // Must stay below 1000, or the node ranges of the two directions would overlap and node % 1000
  // would no longer give the graph node.
  static constexpr uint32_t kNodes = 300;

  RTE_srch_wa_type* Dir(int d) { return d == 0 ? &s_->fwd : &s_->rev; }

  // The same number for both ways along a link and a different one for each pair: nodes 3 and 7
  // give 1 + 3 * 300 + 7 = 908. It takes graph nodes, without the direction's offset.
  static uint32_t Link(uint32_t a, uint32_t b) { return 1 + std::min(a, b) * kNodes + std::max(a, b); }

  template <class M>
  Key Pick(M const& m) {
    return std::next(m.begin(), static_cast<long>(rng_() % m.size()))->first;
  }

  // Entries are looked up afresh from their key at each step, since a pointer kept from an earlier
  // step may no longer be valid.
  RTE_clist_entry_tag* FindClosed(int d, Key const& k) {
    RTE_seg_id_type const key{std::get<0>(k), std::get<1>(k), std::get<2>(k)};
    return RTE_clist_find_seg(s_.wa.get(), Dir(d), &key);
  }
  RTE_olist_entry_tag* FindOpen(int d, Key const& k) {
    RTE_seg_id_type const key{std::get<0>(k), std::get<1>(k), std::get<2>(k)};
    return RTE_open_list_search(&Dir(d)->olist, &key, UTL_TRP_EQUAL);
  }

  // Grows the open list by one neighbour of a random closed entry. Several closed entries can
  // stand at one node, and their children over the same link share a key, so a duplicate may well
  // come from another parent than the entry it meets.
  void Add(int d) {
    if (s_->heap.free_cnt < 2) return;
    Key const pk = Pick(model_[d].closed);
    RTE_clist_entry_tag* parent = FindClosed(d, pk);
    ASSERT_NE(nullptr, parent);
    uint32_t const node = std::get<0>(pk) % 1000;
    if (adj_[node].empty()) return;
    uint32_t const next = *std::next(adj_[node].begin(), static_cast<long>(rng_() % adj_[node].size()));
    RTE_olist_entry_tag* e = rte_alloc_olist_entry(s_.wa.get(), Dir(d));
    ASSERT_NE(nullptr, e);
    e->node_id = next + 1000 * d;
    e->link_id = Link(node, next);
    e->parent = parent;
    e->cost = parent->cost + 1 + rng_() % 100;
    // About one estimate in fifty lies within 256 of the 32-bit limit, so that sums with the cost
    // can overflow and the cap in Priority is exercised.
    e->heur = rng_() % 50 == 0 ? 0xFFFFFF00u + rng_() % 0x100 : rng_() % 1000;
    Key const k = KeyOf(e);
    RTE_olist_entry_tag* kept = RTE_olist_add_entry(s_.wa.get(), Dir(d), e);
    auto const old = model_[d].open.find(k);
    // On equal cost the old entry stays. The refused entry still belongs to the caller, who frees
    // it and leaves the parent's child count alone.
    if (old != model_[d].open.end() && old->second.cost <= e->cost) {
      ++counts_.kept;
      ASSERT_NE(e, kept);
      rte_free_olist_entry(s_.wa.get(), Dir(d), e);
      return;
    }
    ASSERT_EQ(e, kept);
    if (old != model_[d].open.end()) ++counts_.replaced;
    // Adding has linked the entry below its parent but not counted it; without this call the
    // parent's count and its place in the closed tree would be wrong.
    Search_t::Counted(Dir(d), parent);
    model_[d].open[k] = OpenModel{e->cost, e->heur, pk};
  }

  void Remove(int d) {
    if (model_[d].open.empty()) return;
    Key const k = Pick(model_[d].open);
    RTE_olist_entry_tag* e = FindOpen(d, k);
    ASSERT_NE(nullptr, e);
    RTE_open_list_remove(&Dir(d)->olist, e);
    // Unlink before updating the count: a count saturated at 7 is found again by counting the
    // children, and an entry still in the chain would be included.
    rte_search_lists::UnlinkChild(e->parent, e);
    rte_update_parent_child_cnt(s_.wa.get(), Dir(d), e);
    rte_free_olist_entry(s_.wa.get(), Dir(d), e);
    model_[d].open.erase(k);
  }

  void Close(int d) {
    RTE_srch_wa_type* srch = Dir(d);
    RTE_olist_entry_tag* root = srch->olist.root;
    if (root == nullptr) return;
    Key const k = KeyOf(root);
    uint32_t best = 0xFFFFFFFF;
    for (auto const& [key, o] : model_[d].open) best = std::min(best, Priority(o));
    // Only the priority is compared. Among ties the tree's shape decides which entry is the root,
    // and the model follows that choice through k.
    ASSERT_EQ(best, rte_olist_priority(root));
    RTE_open_list_remove(&srch->olist, root);
    RTE_list_entry_base_tag* parent = root->parent;
    rte_search_lists::UnlinkChild(parent, root);
    // The from-node is left out on purpose. After a cut, (12, 5, 1513) is held as (12,
    // RTE_NO_NODE, 1513); closing (12, 5, 1513) again beside it would make two entries that a
    // later cut gives the same key.
    bool taken = false;
    for (auto const& [key, c] : model_[d].closed) {
      taken |= std::get<0>(key) == std::get<0>(k) && std::get<2>(key) == std::get<2>(k);
    }
    model_[d].open.erase(k);
    if (taken) {
      rte_update_parent_child_cnt(s_.wa.get(), srch, root);
      rte_free_olist_entry(s_.wa.get(), srch, root);
      return;
    }
    RTE_clist_entry_tag* c = rte_alloc_closed_entry(s_.wa.get());
    ASSERT_NE(nullptr, c);
    // Copies the shared part, including parent and cost, so the closed entry has the key k. It
    // must happen before root is freed, and after root has left the parent's chain.
    static_cast<RTE_list_entry_base_tag&>(*c) = static_cast<RTE_list_entry_base_tag const&>(*root);
    rte_free_olist_entry(s_.wa.get(), srch, root);
    unsigned const roll = rng_() % 20;
    // Of 20 rolls, 15 give a closed entry, 4 a checkpoint and 1 a solution. Only plain closed
    // entries can be dead ends.
    unsigned const state = roll < 15 ? RTE_STATE_CLOSED : roll < 19 ? RTE_STATE_CHECKPOINT : RTE_STATE_SOLUTION;
    rte_set_entry_state(c, state);
    ASSERT_EQ(c, rte_clist_add_entry(s_.wa.get(), srch, c));
    // The parent's child count is left as it is, because the closed entry takes the place of the
    // open one that was counted.
    rte_search_lists::LinkChild(parent, c);
    model_[d].closed[k] = ClosedModel{state, KeyOf(parent), c->cost};
  }

  // Open and closed children both count. An entry without children has no element in the map,
  // which is what the dead-end test relies on.
  std::map<Key, unsigned> Children(int d) {
    std::map<Key, unsigned> n;
    for (auto const& [k, o] : model_[d].open) ++n[o.parent];
    for (auto const& [k, c] : model_[d].closed) {
      if (c.parent) ++n[*c.parent];
    }
    return n;
  }

  void PruneDeadEnds(int d, bool thorough) {
    auto& closed = model_[d].closed;
    bool const freed = rte_clist_prune_deadends(s_.wa.get(), Dir(d), thorough);
    auto dead = [&](std::map<Key, unsigned> const& kids, Key const& k, ClosedModel const& c) {
      return c.state == RTE_STATE_CLOSED && kids.count(k) == 0;
    };
    // A prune that is not thorough frees at most one entry, and the tree chooses which. The model
    // finds the missing key by look-up, then checks that it was a dead end, or that none existed
    // if nothing was freed.
    if (!thorough) {
      auto const kids = Children(d);
      std::vector<Key> gone;
      for (auto const& [k, c] : closed) {
        if (FindClosed(d, k) == nullptr) gone.push_back(k);
      }
      ASSERT_EQ(freed ? 1u : 0u, gone.size());
      if (freed) {
        ASSERT_TRUE(dead(kids, gone[0], closed[gone[0]]));
        closed.erase(gone[0]);
      } else {
        for (auto const& [k, c] : closed) ASSERT_FALSE(dead(kids, k, c));
      }
      return;
    }
    bool any = false;
    // Removing a leaf can make its parent a dead end, so rounds repeat until one removes nothing:
    // a closed chain A, B, C loses C, then B, then A, and a fourth round ends the loop.
    for (bool more = true; more;) {
      more = false;
      auto const kids = Children(d);
      for (auto it = closed.begin(); it != closed.end();) {
        if (dead(kids, it->first, it->second)) {
          it = closed.erase(it);
          more = any = true;
        } else {
          ++it;
        }
      }
    }
    ASSERT_EQ(any, freed);
    counts_.dead_ends += any ? 1 : 0;
  }

  void PruneFrontier(int d, bool aggressive) {
    auto& m = model_[d];
    std::set<Key> needed;
    for (auto const& [k, o] : m.open) {
      std::optional<Key> a = o.parent;
      // Each open entry protects its parent and up to 30 ancestors above that; anything further up
      // may be dropped unless another open entry reaches it.
      for (int step = 0; a && step < 31; ++step) {
        needed.insert(*a);
        a = m.closed.at(*a).parent;
      }
    }
    std::map<Key, std::vector<Key>> kids;
    for (auto const& [k, c] : m.closed) {
      if (c.parent) kids[*c.parent].push_back(k);
    }
    auto has_checkpoint_child = [&](Key const& k) {
      for (Key const& c : kids[k]) {
        if (m.closed.at(c).state == RTE_STATE_CHECKPOINT) return true;
      }
      return false;
    };
    std::set<Key> dropped, cut;
    for (auto const& [k, c] : m.closed) {
      if (needed.count(k)) continue;
      // The gentle prune keeps a closed entry that has a checkpoint child, but detaches it from
      // its own parent.
      bool const spare = !aggressive && c.state == RTE_STATE_CLOSED && has_checkpoint_child(k);
      bool const drop = aggressive ? (c.state == RTE_STATE_CLOSED || c.state == RTE_STATE_CHECKPOINT)
                                   : (c.state == RTE_STATE_CLOSED && !spare);
      if (drop) dropped.insert(k);
      if (spare) cut.insert(k);
    }
    for (auto const& [k, c] : m.closed) {
      // A survivor whose parent is dropped must lose its parent link too, or it would point to a
      // freed entry.
      if (c.parent && dropped.count(*c.parent) && !dropped.count(k)) cut.insert(k);
    }
    bool const freed = rte_clist_prune_frontier(s_.wa.get(), Dir(d), aggressive);
    ASSERT_EQ(!dropped.empty(), freed);
    counts_.frontier_dropped += dropped.size();
    counts_.frontier_cut += cut.size();
    std::map<Key, ClosedModel> next;
    std::map<Key, Key> renamed;
    for (auto const& [k, c] : m.closed) {
      if (dropped.count(k)) continue;
      if (cut.count(k)) {
        Key const nk{std::get<0>(k), RTE_NO_NODE, std::get<2>(k)};
        renamed[k] = nk;
        next[nk] = ClosedModel{c.state, std::nullopt, c.cost};
      } else {
        next[k] = c;
      }
    }
    // Parents are renamed in a second pass, since a child can come before its parent in key order.
    // The children's own keys stay the same, as the parent's node does not change.
    for (auto& [k, c] : next) {
      if (c.parent && renamed.count(*c.parent)) c.parent = renamed[*c.parent];
    }
    for (auto& [k, o] : m.open) {
      if (renamed.count(o.parent)) o.parent = renamed[o.parent];
    }
    m.closed = std::move(next);
  }

  // The trees against the model: keys in order, costs, states and parents.
  void Compare() {
    ++compares_;
    ASSERT_TRUE(rte_validate_clists(s_.wa.get(), false));
    for (int d = 0; d < 2; ++d) {
      RTE_srch_wa_type* srch = Dir(d);
      ASSERT_EQ(model_[d].open.size(), srch->olist_cnt);
      auto it = model_[d].open.begin();
      RTE_open_list_iter oi;
      RTE_open_list_init_iter(&oi, &srch->olist);
      for (RTE_olist_entry_tag* e = RTE_open_list_start_iter_least(&oi); e != nullptr; e = RTE_open_list_incr_iter(&oi)) {
        ASSERT_NE(model_[d].open.end(), it);
        ASSERT_EQ(it->first, KeyOf(e));
        ASSERT_EQ(it->second.cost, e->cost);
        ASSERT_EQ(it->second.heur, e->heur);
        ASSERT_EQ(it->second.parent, KeyOf(e->parent));
        ++it;
      }
      ASSERT_EQ(model_[d].open.end(), it);
      size_t seen = 0;
      for (uint32_t i = 0; i <= srch->clist_mask; ++i) {
        std::vector<Key> want;
        for (auto const& [k, c] : model_[d].closed) {
          // The low bits of the node select the list: with 64 lists, node 1005 belongs to list 45.
          if ((std::get<0>(k) & srch->clist_mask) == i) want.push_back(k);
        }
        std::vector<Key> got;
        RTE_closed_list_iter ci;
        RTE_closed_list_init_iter(&ci, &srch->clists[i]);
        for (RTE_clist_entry_tag* e = RTE_closed_list_start_iter_least(&ci); e != nullptr;
             e = RTE_closed_list_incr_iter(&ci)) {
          got.push_back(KeyOf(e));
          ClosedModel const& c = model_[d].closed.at(KeyOf(e));
          ASSERT_EQ(c.state, rte_entry_state(e));
          ASSERT_EQ(c.cost, e->cost);
          ASSERT_EQ(c.parent.has_value(), e->parent != nullptr);
          if (c.parent) { ASSERT_EQ(*c.parent, KeyOf(e->parent)); }
        }
        ASSERT_EQ(want, got) << "list " << i;
        seen += got.size();
      }
      ASSERT_EQ(model_[d].closed.size(), seen);
      // Look-ups by node find an entry exactly where the model holds one (the nodes of both
      // directions and some never used), at every fourth comparison.
      if (compares_ % 4 != 0) continue;
      std::set<uint32_t> at;
      for (auto const& [k, c] : model_[d].closed) at.insert(std::get<0>(k));
      // The walk covers 0 to 310, jumps by 690 to 1000 and ends at 1309, so 300 to 310 and 1300 to
      // 1309 are nodes no entry uses.
      for (uint32_t node = 0; node < 1000 + kNodes + 10; node += node == kNodes + 10 ? 1000 - kNodes - 10 : 1) {
        ASSERT_EQ(at.count(node) != 0, rte_clist_find_first_node(s_.wa.get(), srch, node) != nullptr)
            << "direction " << d << " node " << node;
      }
    }
  }

  bool Indexed() const { return rte_node_index_armed(s_.wa.get()); }

  // Out of 100 draws, 46 add, 6 remove, 36 close, 6 prune dead ends, 2 prune the frontier and 4
  // defragment.
  void Run(int steps) {
    for (int step = 0; step < steps; ++step) {
      int const d = static_cast<int>(rng_() % 2);
      unsigned const op = rng_() % 100;
      SCOPED_TRACE(testing::Message() << "step " << step << " op " << op);
      if (op < 46) {
        Add(d);
      } else if (op < 52) {
        Remove(d);
      } else if (op < 88) {
        Close(d);
      } else if (op < 94) {
        PruneDeadEnds(d, rng_() % 2 == 0);
      } else if (op < 96) {
        PruneFrontier(d, rng_() % 3 == 0);
      } else {
        // The model is not touched: moving entries must leave every key, cost, state and parent as
        // it was, which Compare then confirms.
        counts_.defragged += rte_clist_defrag_block(s_.wa.get()) == 0 ? 1 : 0;
      }
      // A failed ASSERT only leaves the helper it stands in, so the loop has to stop here before
      // it works on with a model that no longer matches.
      if (testing::Test::HasFatalFailure()) return;
      Compare();
      if (testing::Test::HasFatalFailure()) return;
      peak_ = std::max(peak_, model_[0].closed.size() + model_[1].closed.size() + model_[0].open.size() +
                                  model_[1].open.size());
    }
  }

  size_t peak_ = 0;
  struct {
    size_t kept, replaced, dead_ends, frontier_dropped, frontier_cut, defragged;
  } counts_{};

 private:
  Search_t s_;
  bool indexed_;
  unsigned compares_ = 0;
  // The fixed seed makes a failing step repeatable. Graph, anchors and steps share this generator,
  // so one extra draw anywhere changes all that follows.
  std::mt19937 rng_{20261220};
  std::map<uint32_t, std::set<uint32_t>> adj_;
  Direction model_[2];
};

TEST(RteSearchListsProperty, RandomStepsKeepTheTreesEqualToTheModel) {
  SearchModel model;
  model.Run(10000);
  // Every kind of change happened often enough to matter.
  EXPECT_GT(model.peak_, 100u);
  EXPECT_GT(model.counts_.kept, 20u);
  EXPECT_GT(model.counts_.replaced, 20u);
  EXPECT_GT(model.counts_.dead_ends, 20u);
  EXPECT_GT(model.counts_.frontier_dropped, 20u);
  EXPECT_GT(model.counts_.frontier_cut, 20u);
  EXPECT_GT(model.counts_.defragged, 20u);
  std::printf("peak %zu kept %zu replaced %zu dead-end prunes %zu dropped %zu cut %zu defragmented %zu\n",
              model.peak_, model.counts_.kept, model.counts_.replaced, model.counts_.dead_ends,
              model.counts_.frontier_dropped, model.counts_.frontier_cut, model.counts_.defragged);
}

TEST(RteSearchListsProperty, TheIndexByNodeFollowsEveryStep) {
  // The same steps with the index of closed entries by node armed: the look-ups by node and
  // segment that it answers still find what the model holds, through frontier pruning (which
  // replaces a direction's lists whole) and defragmentation (which moves entries), and the
  // index never had to give up.
  SearchModel model(true);
  model.Run(4000);
  EXPECT_GT(model.counts_.frontier_dropped, 20u);
  EXPECT_GT(model.counts_.defragged, 20u);
  // Compare does not look at whether the index is armed, so this check alone shows that it was
  // still in use at the end.
  EXPECT_TRUE(model.Indexed());
}

}  // namespace
