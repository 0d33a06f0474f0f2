// The track conversion's path store: shared path nodes freed only when no newer node points
// to them, compaction in place with free nodes at both ends, route steps folded into path
// nodes, the chosen path written as route nodes, and random add, share, delete and compact
// steps checked against a plain model of paths as vectors of node ids.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <vector>

#include "MDB_TrackPaths.h"

namespace unt_track_paths_test {

constexpr uint32_t kNode = sizeof(_trk_path_node_id);

class Store_t {
 public:
  explicit Store_t(uint32_t nodes) : mem_(nodes * kNode / 8 + sizeof(MDB_rte_type) / 8 + 16) {
    rte_ = new (mem_.data()) MDB_rte_type{};
    rte_->links = reinterpret_cast<MDB_rte_node_id_type*>(mem_.data() + sizeof(MDB_rte_type) / 8);
    start_ = reinterpret_cast<uint8_t*>(rte_->links);
    next_ = start_;
    left_ = nodes * kNode;
    wa_ = trk_wa_t{};
    trk_path_store_reset(&wa_);
    wa_.out_rte = rte_;
    wa_.out_cursor = rte_->links;
    wa_.out_left = left_;
  }
  // A new node holding id in its third value, in front of the head's newest node.
  unsigned Push(trk_path_head_t* head, uint32_t id) {
    _trk_path_node_id* node = nullptr;
    unsigned const rc = alloc_path_node(&wa_, &next_, &left_, &node);
    if (rc != 0) return rc;
    node->val[2] = id;
    node->val[0] = id;
    node->next = head->newest;
    node->ref_cnt = 1;
    head->newest = node;
    return 0;
  }
  // The path's ids, oldest first.
  static std::vector<uint32_t> Ids(trk_path_head_t const& head) {
    std::vector<uint32_t> ids;
    for (auto const* n = head.newest; n; n = n->next) ids.insert(ids.begin(), n->val[2]);
    return ids;
  }
  trk_wa_t wa_{};
  uint8_t* start_ = nullptr;
  uint8_t* next_ = nullptr;
  uint32_t left_ = 0;
  MDB_rte_type* rte_ = nullptr;

 private:
  std::vector<uint64_t> mem_;
};

TEST(MdbTrackPaths, DeletingAPathFreesOnlyItsUnsharedNodes) {
  Store_t s(16);
  trk_path_head_t a{}, b{};
  for (uint32_t id : {1u, 2u, 3u}) ASSERT_EQ(s.Push(&a, id), 0u);
  _trk_path_node_id* const shared = a.newest;
  ASSERT_EQ(s.Push(&a, 4), 0u);
  b.newest = shared;  // b grew from a's older half
  ++shared->ref_cnt;
  for (uint32_t id : {10u, 11u}) ASSERT_EQ(s.Push(&b, id), 0u);
  ASSERT_EQ(shared->ref_cnt, 2);

  ASSERT_EQ(delete_path(&s.wa_, &b), 0u);
  EXPECT_EQ(b.newest, nullptr);
  EXPECT_EQ(s.wa_.free_cnt, 2u);
  EXPECT_EQ(s.wa_.alloc_cnt, 6u);
  EXPECT_EQ(shared->ref_cnt, 1);
  EXPECT_EQ(Store_t::Ids(a), (std::vector<uint32_t>{1, 2, 3, 4}));

  // The freed nodes come back before new room is taken.
  trk_path_head_t c{};
  ASSERT_EQ(s.Push(&c, 20), 0u);
  ASSERT_EQ(s.Push(&c, 21), 0u);
  EXPECT_EQ(s.wa_.free_cnt, 0u);
  EXPECT_EQ(s.wa_.alloc_cnt, 6u);
  ASSERT_EQ(s.Push(&c, 22), 0u);
  EXPECT_EQ(s.wa_.alloc_cnt, 7u);
  EXPECT_EQ(Store_t::Ids(c), (std::vector<uint32_t>{20, 21, 22}));
}

TEST(MdbTrackPaths, NoRoomGivesTwoAndCountsNothing) {
  Store_t s(2);
  trk_path_head_t a{};
  ASSERT_EQ(s.Push(&a, 1), 0u);
  ASSERT_EQ(s.Push(&a, 2), 0u);
  EXPECT_EQ(s.Push(&a, 3), 2u);
  EXPECT_EQ(s.wa_.alloc_cnt, 2u);
  EXPECT_EQ(s.left_, 0u);
}

TEST(MdbTrackPaths, CompactingWithFreeNodesAtBothEndsKeepsPathsAndGivesRoomBack) {
  Store_t s(16);
  trk_path_head_t heads[6] = {};
  ASSERT_EQ(s.Push(&heads[0], 100), 0u);  // lowest address, freed below
  ASSERT_EQ(s.Push(&heads[1], 1), 0u);
  ASSERT_EQ(s.Push(&heads[2], 5), 0u);
  ASSERT_EQ(s.Push(&heads[1], 2), 0u);
  ASSERT_EQ(s.Push(&heads[0], 101), 0u);
  ASSERT_EQ(s.Push(&heads[2], 6), 0u);
  ASSERT_EQ(s.Push(&heads[1], 3), 0u);
  ASSERT_EQ(s.Push(&heads[3], 200), 0u);  // highest address, freed below
  ASSERT_EQ(delete_path(&s.wa_, &heads[0]), 0u);
  ASSERT_EQ(delete_path(&s.wa_, &heads[3]), 0u);
  ASSERT_EQ(s.wa_.free_cnt, 3u);
  uint32_t const left = s.left_;

  ASSERT_EQ(defrag_paths(&s.wa_, &s.next_, &s.left_, heads, 0x3F, nullptr, 0), 0u);
  EXPECT_EQ(s.left_, left + 3 * kNode);
  EXPECT_EQ(s.next_, s.start_ + 5 * kNode);
  EXPECT_EQ(s.wa_.alloc_cnt, 5u);
  EXPECT_EQ(s.wa_.free_cnt, 0u);
  EXPECT_EQ(s.wa_.free_avl.root, nullptr);
  EXPECT_EQ(Store_t::Ids(heads[1]), (std::vector<uint32_t>{1, 2, 3}));
  EXPECT_EQ(Store_t::Ids(heads[2]), (std::vector<uint32_t>{5, 6}));
  for (auto const& h : {heads[1], heads[2]}) {
    for (auto const* n = h.newest; n; n = n->next) {
      auto const* p = reinterpret_cast<uint8_t const*>(n);
      EXPECT_TRUE(p >= s.start_ && p < s.next_);
      EXPECT_EQ(n->val[0], n->val[2]);  // contents moved whole
    }
  }
}

MDB_rte_node_id_type RouteNode(uint32_t link, uint8_t kind, uint32_t dist, scposn_type posn) {
  MDB_rte_node_id_type n{};
  n.map_id = 9;
  n.link_id = static_cast<uint16_t>(link);
  n.link_id_hi = static_cast<uint8_t>(link >> 16);
  n.mnvr = kind;
  n.node = 7;
  n.node_hi = 0;
  n.dist = dist;
  n.time = dist * 2;
  n.fuel = dist * 3;
  n.posn = posn;
  return n;
}

TEST(MdbTrackPaths, StepNodesOnOneLinkOfKindZeroBecomeOnePathNode) {
  Store_t s(16);
  MDB_rte_node_id_type nodes[4] = {RouteNode(0x10007, 0, 10, {0, 100}), RouteNode(0x10007, 0, 5, {0, 200}),
                                   RouteNode(0x10007, 3, 4, {0, 300}), RouteNode(8, 0, 6, {0, 400})};
  MDB_rte_type step{};
  step.link_cnt = 4;
  step.links = nodes;
  step.dist = 25;
  trk_path_head_t head{};
  ASSERT_EQ(create_new_path(&s.wa_, &s.next_, &s.left_, &head, &step, 0x7FFFFFFF), 0u);

  std::vector<_trk_path_node_id const*> path;
  for (auto const* n = head.newest; n; n = n->next) path.insert(path.begin(), n);
  ASSERT_EQ(path.size(), 4u);
  EXPECT_EQ(path[0]->kind, 22);  // start of the path
  EXPECT_EQ(path[0]->attr, 0x8000);
  EXPECT_EQ(path[1]->val[0], 15u);
  EXPECT_EQ(path[1]->val[1], 30u);
  EXPECT_EQ(path[1]->val[2], 45u);
  EXPECT_EQ(path[1]->attr, 0x8000);
  EXPECT_EQ(path[1]->posn.lon, 100);
  EXPECT_EQ(path[2]->kind, 3);  // a node with a kind stands on its own, even on the same link
  EXPECT_EQ(path[3]->val[0], 6u);
  EXPECT_EQ(path[3]->lnk_pos, 0xFFFFFFFFu);
  EXPECT_EQ(path[0]->ref_cnt, 1);
  EXPECT_EQ(path[3]->ref_cnt, 1);  // the head's hold
}

TEST(MdbTrackPaths, AViaPointIsVisitedFromTheNearestRouteNodeOrFromTheDestination) {
  // A step north over nodes at latitudes 100, 200 and 300 to a destination at 400.
  struct Case_t {
    scposn_type via;
    int32_t road_lat;  // where the visit leaves the road
    bool inside;       // after a route node (else after the path's last node)
  };
  for (Case_t const c : {Case_t{{190, 50}, 200, true}, Case_t{{110, -40}, 100, true}, Case_t{{390, 30}, 400, false}}) {
    Store_t s(32);
    MDB_rte_node_id_type nodes[3] = {RouteNode(5, 0, 10, {100, 0}), RouteNode(6, 0, 10, {200, 0}),
                                     RouteNode(7, 0, 10, {300, 0})};
    MDB_rte_type step{};
    step.link_cnt = 3;
    step.links = nodes;
    MDB_rte_goal_type to{};
    to.posn = {400, 0};
    to.map_id = 9;
    to.lnk = 8;
    to.lnk_dist = 77;
    trk_path_head_t head{};
    uint8_t used = 0;
    ASSERT_EQ(create_new_path(&s.wa_, &s.next_, &s.left_, &head, &step, 0x7FFFFFFF, &c.via, &to, &used), 0u);
    EXPECT_EQ(used, 1);
    std::vector<_trk_path_node_id const*> path;
    for (auto const* n = head.newest; n; n = n->next) path.insert(path.begin(), n);
    ASSERT_EQ(path.size(), 7u) << c.via.lat;
    // The visit: a raw node on the road, a raw node at the point, a start node back on the road.
    auto const at = std::find_if(path.begin(), path.end(), [&](auto const* n) { return n->posn.lat == c.via.lat; });
    ASSERT_NE(at, path.end());
    std::size_t const i = static_cast<std::size_t>(at - path.begin());
    ASSERT_TRUE(i >= 2 && i + 1 < path.size() + (c.inside ? 0 : 1));
    EXPECT_EQ(path[i]->kind, 23);
    EXPECT_EQ(path[i]->posn.lon, c.via.lon);
    EXPECT_EQ(path[i - 1]->kind, 23);
    EXPECT_EQ(path[i - 1]->posn.lat, c.road_lat);
    EXPECT_EQ(path[i + 1]->kind, 22);
    EXPECT_EQ(path[i + 1]->posn.lat, c.road_lat);
    if (c.inside) {
      // Right after the route node it leaves from, with that node's link and node; the path
      // keeps its last node as its end.
      EXPECT_EQ(path[i - 2]->posn.lat, c.road_lat);
      EXPECT_EQ(path[i - 1]->link_id, path[i - 2]->link_id);
      EXPECT_EQ(path[i - 1]->node, 7);
      EXPECT_EQ(path.back()->posn.lat, 300);
      EXPECT_EQ(path[i + 2]->next, path[i + 1]);
    } else {
      // From the destination: its link and link position, no node, as the path's end.
      EXPECT_EQ(path[i + 1], head.newest);
      EXPECT_EQ(path[i - 1]->link_id, 8);
      EXPECT_EQ(path[i - 1]->node, 0xFFFF);
      EXPECT_EQ(path[i - 1]->lnk_pos, 77u);
      EXPECT_EQ(path[i + 1]->lnk_pos, 77u);
    }
    for (auto const* n : path) EXPECT_EQ(n->ref_cnt, 1);
  }
}

TEST(MdbTrackPaths, AStepBackTheWayThePathCameIsJoinedByAUTurn) {
  struct Case_t {
    int32_t next_lat, next_lon;
    uint8_t kind;
  };
  // The path ran north to (1000, 0); the step starts there.
  for (Case_t const c : {Case_t{0, 0, 4}, Case_t{200, -60, 4}, Case_t{2000, 0, 0}, Case_t{1000, 1000, 0},
                         Case_t{1000, 0, 0}}) {
    Store_t s(16);
    MDB_rte_node_id_type first[1] = {RouteNode(1, 0, 10, {0, 0})};
    MDB_rte_type one{};
    one.link_cnt = 1;
    one.links = first;
    trk_path_head_t head{};
    ASSERT_EQ(create_new_path(&s.wa_, &s.next_, &s.left_, &head, &one, 0x7FFFFFFF), 0u);
    head.goal.posn = {1000, 0};
    MDB_rte_node_id_type second[1] = {RouteNode(2, 0, 10, {c.next_lat, c.next_lon})};
    MDB_rte_type step{};
    step.link_cnt = 1;
    step.links = second;
    ASSERT_EQ(create_new_path(&s.wa_, &s.next_, &s.left_, &head, &step, 0x7FFFFFFF), 0u);
    EXPECT_EQ(head.newest->next->kind, c.kind) << c.next_lat << "," << c.next_lon;
  }
}

TEST(MdbTrackPaths, TheChosenPathBecomesRouteNodesOldestFirst) {
  Store_t s(16);
  trk_path_head_t a{}, b{};
  for (uint32_t id : {1u, 2u}) ASSERT_EQ(s.Push(&a, id), 0u);
  b.newest = a.newest;
  ++b.newest->ref_cnt;
  ASSERT_EQ(s.Push(&b, 30), 0u);
  ASSERT_EQ(s.Push(&a, 3), 0u);
  ASSERT_EQ(s.Push(&b, 31), 0u);
  a.newest->val[1] = 7;
  update_converted_rte(&s.wa_, s.next_, &a);
  ASSERT_EQ(s.rte_->link_cnt, 3u);
  for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(s.rte_->links[i].dist, i + 1);
  EXPECT_EQ(s.rte_->dist, 6u);
  EXPECT_EQ(s.rte_->time, 7u);
  EXPECT_EQ(s.wa_.out_cursor, s.rte_->links + 3);

  // A path of one node gives one route node with its length in the first total.
  Store_t t(4);
  trk_path_head_t one{};
  ASSERT_EQ(t.Push(&one, 42), 0u);
  update_converted_rte(&t.wa_, t.next_, &one);
  ASSERT_EQ(t.rte_->link_cnt, 1u);
  EXPECT_EQ(t.rte_->links[0].dist, 42u);
  EXPECT_EQ(t.rte_->dist, 42u);
}

// Random steps against paths held as vectors of ids; after each step every live path reads
// back as its model, every node's count is the number of live nodes pointing to it, and the
// store's counts add up.
TEST(MdbTrackPaths, RandomStepsMatchAModelOfPaths) {
  constexpr int kHeads = 12;
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    std::mt19937 rng(seed);
    Store_t s(40);
    trk_path_head_t heads[kHeads] = {};
    std::vector<std::vector<uint32_t>> model(kHeads);
    std::vector<bool> live(kHeads, false);
    uint32_t next_id = 1;
    for (int step = 0; step < 400; ++step) {
      int const op = static_cast<int>(rng() % 10);
      int const slot = static_cast<int>(rng() % kHeads);
      if (op < 5 && !live[slot]) {
        // A new path, or one grown from a live path (sharing its nodes).
        int const from = static_cast<int>(rng() % kHeads);
        trk_path_head_t head{};
        std::vector<uint32_t> ids;
        if (live[from] && rng() % 3 != 0) {
          head.newest = heads[from].newest;
          ++head.newest->ref_cnt;
          ids = model[from];
        }
        size_t const shared = ids.size();
        int const grow = 1 + static_cast<int>(rng() % 3);
        for (int g = 0; g < grow; ++g) {
          unsigned rc = s.Push(&head, next_id);
          if (rc == 2 && s.wa_.free_cnt > 0) {
            // The path being built moves too: it waits in its slot while the store compacts.
            heads[slot] = head;
            uint32_t mask = 1u << slot;
            for (int h = 0; h < kHeads; ++h) mask |= live[h] ? 1u << h : 0u;
            ASSERT_EQ(defrag_paths(&s.wa_, &s.next_, &s.left_, heads, mask & 0x3F, heads + 6, mask >> 6), 0u);
            head = heads[slot];
            rc = s.Push(&head, next_id);
          }
          if (rc == 2) break;  // full: keep what was added
          ASSERT_EQ(rc, 0u);
          ids.push_back(next_id++);
        }
        if (ids.size() == shared) {
          ASSERT_EQ(delete_path(&s.wa_, &head), 0u);  // nothing added: drop the shared hold
          continue;
        }
        heads[slot] = head;
        model[slot] = ids;
        live[slot] = true;
      } else if (op < 8 && live[slot]) {
        ASSERT_EQ(delete_path(&s.wa_, &heads[slot]), 0u);
        live[slot] = false;
        model[slot].clear();
      } else if (op >= 8) {
        uint32_t mask = 0;
        for (int h = 0; h < kHeads; ++h) mask |= live[h] ? 1u << h : 0u;
        uint32_t const free_before = s.wa_.free_cnt;
        uint32_t const left_before = s.left_;
        ASSERT_EQ(defrag_paths(&s.wa_, &s.next_, &s.left_, heads, mask & 0x3F, heads + 6, mask >> 6), 0u);
        EXPECT_EQ(s.left_, left_before + free_before * kNode);
        EXPECT_EQ(s.wa_.free_cnt, 0u);
      }

      std::map<_trk_path_node_id const*, int> pointed;
      std::set<_trk_path_node_id const*> nodes;
      for (int h = 0; h < kHeads; ++h) {
        if (!live[h]) continue;
        ++pointed[heads[h].newest];
        ASSERT_EQ(Store_t::Ids(heads[h]), model[h]) << "seed " << seed << " step " << step << " head " << h;
        for (auto const* n = heads[h].newest; n; n = n->next) {
          if (!nodes.insert(n).second) break;
          if (n->next) ++pointed[n->next];
        }
      }
      for (auto const* n : nodes) {
        auto const* p = reinterpret_cast<uint8_t const*>(n);
        ASSERT_TRUE(p >= s.start_ && p < s.next_);
        ASSERT_EQ(n->ref_cnt, pointed[n]) << "seed " << seed << " step " << step;
      }
      ASSERT_EQ(nodes.size() + s.wa_.free_cnt, s.wa_.alloc_cnt) << "seed " << seed << " step " << step;
      ASSERT_EQ(s.next_, s.start_ + s.wa_.alloc_cnt * kNode);
    }
  }
}

}  // namespace unt_track_paths_test
