// The searched route: the route finder seeds both fronts, runs the bidirectional search and
// walks the best solution into route entries, over builder grids. Costs are compared with a
// Dijkstra of Boost.Graph over the builder's own model (independent of the engine's readers),
// and the route entries must walk a connected path between the ends.
#include <gtest/gtest.h>

#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/dijkstra_shortest_paths.hpp>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <string>
#include <memory>
#include <vector>

#include "MDB_AdjBlockCache.h"
#include "MDB_LinkRouting.h"
#include "MDB_NearestLines.h"
#include "MDB_NodeAccess.h"
#include "MDB_NetLinks.h"
#include "MDB_RouteConfig.h"
#include "MDB_RouteEnds.h"
#include "RTE_CalcRoute.h"
#include "RTE_EntryMemory.h"
#include "RTE_Guidance.h"
#include "RTE_ManeuverTypes.h"
#include "RTE_NodeExpansion.h"
#include "RTE_NodeMemo.h"
#include "RTE_SearchLists.h"
#include "RTE_RouteFinder.h"
#include "RTE_RouteStart.h"
#include "RTE_WorkArea.h"
#include "RTE_util.h"
#include "TLX_LinkGeometry.h"
#include "TLX_MapLabels.h"
#include "TLX_MapTileFolder.h"
#include "TLX_RouteGrid.h"
#include "UNT_LinkCostConfig.h"
#include "UNT_RestrictionGraph.h"

namespace unt_route_search_test {

namespace mb = tlx::mapbuild;
constexpr uint32_t X = 0xFFFFFFFF;

uint32_t Metres(uint32_t units) { return static_cast<uint32_t>(((uint64_t{units} * 40076594u >> 31) + 1) >> 1); }

// The builder's weighted grid, some links one-way, plus an island of two nodes that no grid
// node reaches.
mb::road::Graph_t WeightedGrid(uint32_t w, uint32_t h, uint32_t seed) {
  mb::road::Graph_t g = mb::road::WeightedGridGraph(w, h, seed, 9, w);
  uint32_t const island = w * h;
  g.nodes.push_back({0x10000000 - 0x10000, 0x08000000, {}});
  g.nodes.push_back({0x10000000 - 0x10000, 0x08004000, {}});
  mb::road::Link_t k;
  k.from = island;
  k.to = island + 1;
  k.netId = 10 + 3 * static_cast<uint32_t>(g.links.size());
  k.speedCat = 4;
  k.fromHeading = 64;
  k.toHeading = 192;
  k.length = mb::road::ModelLength(g.nodes[island], g.nodes[island + 1]) / 256 * 256 + 256;
  g.links.push_back(k);
  return g;
}

// Appends a straight link of speed category 4 from node `from` to node `to`: its headings from
// the two positions (256 steps a turn), its length the model length rounded up to 256ths.
void JoinStraight(mb::road::Graph_t& g, uint32_t from, uint32_t to) {
  constexpr double kPi = 3.14159265358979323846;
  auto heading = [&](uint32_t a, uint32_t b) {
    double const t = std::atan2(double(g.nodes[b].lon - g.nodes[a].lon), double(g.nodes[b].lat - g.nodes[a].lat));
    return static_cast<uint8_t>(static_cast<int>(std::lround(t * 128 / kPi)) & 255);
  };
  mb::road::Link_t k;
  k.from = from;
  k.to = to;
  k.netId = 10 + 3 * static_cast<uint32_t>(g.links.size());
  k.speedCat = 4;
  k.fromHeading = heading(from, to);
  k.toHeading = heading(to, from);
  k.length = mb::road::ModelLength(g.nodes[from], g.nodes[to]) / 256 * 256 + 256;
  g.links.push_back(k);
}

struct Progress_t {
  uint8_t answer = 1;
  uint32_t calls = 0;
  static uint8_t Cb(uint8_t, uint32_t, uint32_t, uint8_t, void* ud) {
    auto* p = static_cast<Progress_t*>(ud);
    ++p->calls;
    return p->answer;
  }
};

class RouteSearch_t : public unt_restriction_graph::RestrictionGraph_t {
 public:
  RouteSearch_t() : mBuf(size_t{4} << 20 >> 3) {}

  void LinkCostOnly() { RestrictionGraph_t::LinkCostOnly(&mCfg); }

  uint32_t Find(MDB_rte_goal_type* s, MDB_rte_goal_type* g, uint32_t size = 0) {
    mStats = MDB_rte_stats_type{};
    return MDB_find_route(&mWa, s, &mWa, g, nullptr, mBuf.data(), size ? size : static_cast<uint32_t>(mBuf.size() * 8),
                          &mCfg, &mStats, nullptr, nullptr, Progress_t::Cb, &mProgress, nullptr, nullptr, nullptr,
                          nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr,
                          nullptr, nullptr, nullptr, nullptr);
  }
  MDB_rte_type const* Route() const { return reinterpret_cast<MDB_rte_type const*>(mBuf.data()); }

  // Distances in metres over the builder's model from one model node.
  std::vector<uint64_t> Dijkstra(uint32_t from) const {
    using G = boost::adjacency_list<boost::vecS, boost::vecS, boost::directedS, boost::no_property,
                                    boost::property<boost::edge_weight_t, uint64_t>>;
    G bg(mGraph.nodes.size());
    for (mb::road::Link_t const& l : mGraph.links) {
      boost::add_edge(l.from, l.to, uint64_t{Metres(l.length)}, bg);
      if (!l.oneWay) boost::add_edge(l.to, l.from, uint64_t{Metres(l.length)}, bg);
    }
    std::vector<uint64_t> d(mGraph.nodes.size());
    boost::dijkstra_shortest_paths(
        bg, from, boost::distance_map(boost::make_iterator_property_map(d.begin(), boost::get(boost::vertex_index, bg))));
    return d;
  }

  // Every route entry's link joins its node to the next entry's node; the first node is an end
  // node of the start's link and the last of the goal's.
  void ExpectConnected(MDB_rte_goal_type const& s, MDB_rte_goal_type const& g) const {
    std::map<std::pair<uint32_t, uint32_t>, uint32_t> nets;
    for (mb::road::Link_t const& l : mGraph.links) {
      nets[{mWritten.nodeIds[l.from], mWritten.nodeIds[l.to]}] = l.netId;
      nets[{mWritten.nodeIds[l.to], mWritten.nodeIds[l.from]}] = l.netId;
    }
    MDB_rte_type const* r = Route();
    ASSERT_GE(r->link_cnt, 1u);
    uint32_t const n0 = mdb_rte_node_node(r->links[0]);
    EXPECT_TRUE(n0 == s.node_a || n0 == s.node_b) << n0;
    for (uint32_t i = 0; i + 1 < r->link_cnt; ++i) {
      uint32_t const a = mdb_rte_node_node(r->links[i]), b = mdb_rte_node_node(r->links[i + 1]);
      auto const it = nets.find({a, b});
      ASSERT_NE(it, nets.end()) << "entries " << i << " and " << i + 1 << " are not neighbours";
      EXPECT_EQ(mdb_rte_node_link(r->links[i]), it->second) << i;
    }
    uint32_t const nl = mdb_rte_node_node(r->links[r->link_cnt - 1]);
    EXPECT_TRUE(nl == g.node_a || nl == g.node_b) << nl;
    EXPECT_EQ(mdb_rte_node_link(r->links[r->link_cnt - 1]), g.lnk) << "the last entry runs along the goal's link";
  }

  // A search's answer for comparing two ways of running it: its status, statistics and the
  // route's totals and entries (links and nodes).
  struct StepAnswer_t {
    uint32_t rc;
    MDB_rte_stats_type stats;
    std::vector<uint32_t> entries;
  };
  StepAnswer_t SearchAnswer(MDB_rte_goal_type s, MDB_rte_goal_type gl, uint32_t size) {
    return SearchAnswerAt(&s, &gl, size);
  }
  // The same with the ends where the caller keeps them: the work area in the buffer holds
  // their addresses, so searches whose buffers are compared byte for byte pass the same ones.
  StepAnswer_t SearchAnswerAt(MDB_rte_goal_type* s, MDB_rte_goal_type* gl, uint32_t size) {
    std::fill(mBuf.begin(), mBuf.end(), 0);
    StepAnswer_t a{Find(s, gl, size), mStats, {}};
    if (a.rc == 0) {
      MDB_rte_type const* r = Route();
      a.entries = {r->dist, r->time, r->fuel, r->node_cost};
      for (uint32_t i = 0; i < r->link_cnt; ++i)
        a.entries.insert(a.entries.end(), {mdb_rte_node_link(r->links[i]), mdb_rte_node_node(r->links[i])});
    }
    return a;
  }
  // The two searches took the same steps and gave the same route.
  static void ExpectSameSteps(StepAnswer_t const& a, StepAnswer_t const& b) {
    EXPECT_EQ(a.rc, b.rc);
    EXPECT_EQ(a.stats.final_cost, b.stats.final_cost);
    EXPECT_EQ(a.stats.closed_cnt, b.stats.closed_cnt);
    EXPECT_EQ(a.stats.peak_open, b.stats.peak_open);
    EXPECT_EQ(a.stats.clist_lookups, b.stats.clist_lookups);
    EXPECT_EQ(a.stats.defrag_calls, b.stats.defrag_calls);
    EXPECT_EQ(a.stats.gap_searches, b.stats.gap_searches);
    EXPECT_EQ(a.stats.pruned_hard, b.stats.pruned_hard);
    EXPECT_EQ(a.entries, b.entries);
  }

  // What the pairs of OverSmallBufferPairs came to: routes found, searches that moved entries
  // between blocks, frontiers pruned.
  struct PairCounts_t {
    uint32_t routed = 0, defragged = 0, pruned = 0;
  };
  // Calls compare(start, goal, size) for 20 random pairs of the graph's links (from seed) in
  // each buffer from unbounded down to 48 KiB, small enough to make the search free dead ends,
  // prune its frontiers and move entries between blocks; compare runs the search its ways,
  // checks them alike and returns the first way's answer, which the counts add up.
  template <typename Compare>
  PairCounts_t OverSmallBufferPairs(uint32_t seed, Compare&& compare) {
    PairCounts_t n;
    std::mt19937 rnd(seed);
    for (uint32_t const size : {0u, 128u << 10, 96u << 10, 80u << 10, 64u << 10, 48u << 10}) {
      SCOPED_TRACE(testing::Message() << "buffer " << size);
      for (int i = 0; i < 20; ++i) {
        uint32_t const ks = rnd() % mGraph.links.size(), kg = rnd() % mGraph.links.size();
        if (ks == kg) continue;
        SCOPED_TRACE(testing::Message() << "pair " << i);
        StepAnswer_t const a = compare(End(ks, true), End(kg, true), size);
        n.routed += a.rc == 0;
        n.defragged += a.stats.defrag_calls != 0;
        n.pruned += a.stats.pruned_hard;
      }
    }
    return n;
  }

  std::vector<uint64_t> mBuf;
  MDB_rte_cfg_type mCfg{};
  MDB_rte_stats_type mStats{};
  Progress_t mProgress;

  // Fastest routes between 40 random pairs of the open network cost what a Dijkstra over the
  // class times gives.
  void ExpectFastestRoutesMatchDijkstra(uint8_t max_lvl);
  // The "no straight on" restriction through the middle node of a w x w grid.
  void ExpectNoStraightOnHolds(uint32_t w);

  // Where the route ends of the restriction tests stand on their links: near the middle.
  uint32_t Half(uint32_t k) const { return mGraph.links[k].length / 2 / 256 * 256; }
  // The oracle of routes under banned turns: the metres of the cheapest route from the end at
  // Half(ks) of link ks to the one at Half(kg) of link kg over directed links (state 2k runs
  // from `from` to `to`, 2k + 1 back), without U-turns, never from state a into state b for a
  // pair (a, b) of `banned`. All ones: no route.
  uint64_t BannedTurnsOracle(uint32_t ks, uint32_t kg, std::set<std::pair<uint32_t, uint32_t>> const& banned) const;
};

uint64_t RouteSearch_t::BannedTurnsOracle(uint32_t ks, uint32_t kg,
                                         std::set<std::pair<uint32_t, uint32_t>> const& banned) const {
  auto const links = static_cast<uint32_t>(mGraph.links.size());
  uint64_t const none = std::numeric_limits<uint64_t>::max();
  auto node = [&](uint32_t st) { return st & 1 ? mGraph.links[st / 2].from : mGraph.links[st / 2].to; };
  auto tail = [&](uint32_t st) { return st & 1 ? mGraph.links[st / 2].to : mGraph.links[st / 2].from; };
  std::vector<uint64_t> d(2 * links, none);
  d[2 * ks] = Metres(mGraph.links[ks].length - Half(ks));
  d[2 * ks + 1] = Metres(Half(ks));
  std::vector<bool> done(2 * links);
  for (;;) {
    uint32_t best = X;
    for (uint32_t st = 0; st < 2 * links; ++st)
      if (!done[st] && d[st] != none && (best == X || d[st] < d[best])) best = st;
    if (best == X) break;
    done[best] = true;
    for (uint32_t nx = 0; nx < 2 * links; ++nx) {
      if (nx / 2 == best / 2 || tail(nx) != node(best) || banned.count({best, nx}) != 0) continue;
      uint64_t const c = d[best] + Metres(mGraph.links[nx / 2].length);
      if (c < d[nx]) d[nx] = c;
    }
  }
  uint64_t want = none;
  mb::road::Link_t const& l = mGraph.links[kg];
  for (uint32_t st = 0; st < 2 * links; ++st) {
    if (d[st] == none || st / 2 == kg || (node(st) != l.from && node(st) != l.to)) continue;
    bool const from_side = node(st) == l.from;
    if (banned.count({st, from_side ? 2 * kg : 2 * kg + 1}) != 0) continue;
    want = std::min(want, d[st] + Metres(from_side ? Half(kg) : l.length - Half(kg)));
  }
  return want;
}

TEST_F(RouteSearch_t, LinkCostOnlyRoutesMatchDijkstra) {
  uint32_t const w = 24, h = 24;
  Open(WeightedGrid(w, h, 7));
  LinkCostOnly();
  std::vector<uint32_t> two_way;
  for (uint32_t k = 0; k < mGraph.links.size(); ++k)
    if (!mGraph.links[k].oneWay) two_way.push_back(k);
  uint32_t const island_link = static_cast<uint32_t>(mGraph.links.size() - 1);
  std::mt19937 rnd(11);
  uint32_t exact = 0, routed = 0, pairs = 0;
  for (int i = 0; i < 120; ++i) {
    uint32_t const ks = two_way[rnd() % (two_way.size() - 1)];
    uint32_t const kg = i % 20 == 19 ? island_link : two_way[rnd() % (two_way.size() - 1)];
    if (ks == kg) continue;
    ++pairs;
    MDB_rte_goal_type s = End(ks, true), g = End(kg, true);
    std::vector<uint64_t> const d = Dijkstra(mGraph.links[ks].from);
    uint64_t const want = d[mGraph.links[kg].from];
    uint32_t const rc = Find(&s, &g);
    if (want == std::numeric_limits<uint64_t>::max()) {
      EXPECT_EQ(rc, 3u) << "pair " << i << ": no route";
      continue;
    }
    ASSERT_EQ(rc, 0u) << "pair " << i;
    ++routed;
    EXPECT_GE(uint64_t{mStats.final_cost} + 3, want) << i;
    // Each link's metres are rounded on their own by the reader, and the meeting's turn
    // counts one unit: a few metres of slack above the bound of the estimate.
    EXPECT_LE(static_cast<double>(mStats.final_cost), 1.01 * static_cast<double>(want) + 3) << i;
    if (mStats.final_cost <= want + 3) ++exact;
    ExpectConnected(s, g);
  }
  EXPECT_GT(routed, pairs / 2);
  EXPECT_GT(exact, routed / 2) << "most costs are exact";
}

TEST_F(RouteSearch_t, FastestRoutesOnAPlanarNetworkMatchDijkstraOverClassTimes) {
  // Road classes, link types and one-way links vary; the time of a link is its metres at its
  // category's class speed, as the fastest configuration counts it without turn, junction or
  // avoidance costs. Ferries (link type 11) have speeds of their own and become plain roads;
  // every link has category 4 (with mixed categories the engine's times differ from the class
  // times, see the report of this work).
  mb::road::Graph_t net = mb::road::RandomPlanarGraph(2500, 21);
  for (mb::road::Link_t& l : net.links) {
    if (l.type == 11) l.type = 1;
    l.speedCat = 4;
  }
  Open(net);
  // No routing levels: the links carry levels 0-4 at random, with no connected network of the
  // higher levels, and once the level controller has learned its radii the search would expand
  // only those.
  ExpectFastestRoutesMatchDijkstra(0);
}

void RouteSearch_t::ExpectFastestRoutesMatchDijkstra(uint8_t max_lvl) {
  LinkCostOnly();
  mCfg.cost_model = 1;
  mCfg.max_lvl = max_lvl;
  // Every meeting of the fronts counts as a solution, and the search stops at max_solutions:
  // on this network the first twelve meetings can come before the best one, so the comparison allows
  // as many as the field holds.
  mCfg.max_solutions = 255;
  // Nor the penalty for a lower road class after a higher one.
  mCfg.class_penalty = 0;
  using G = boost::adjacency_list<boost::vecS, boost::vecS, boost::directedS, boost::no_property,
                                  boost::property<boost::edge_weight_t, uint64_t>>;
  G bg(mGraph.nodes.size());
  // A link without a speed limit step runs at its category's class speed.
  auto time = [this](mb::road::Link_t const& l) {
    uint64_t const factor = 10240u / mCfg.class_speeds[l.speedCat & 7];
    return ((uint64_t{Metres(l.length)} * factor >> 9) + 1) >> 1;
  };
  std::vector<uint32_t> two_way;
  for (uint32_t k = 0; k < mGraph.links.size(); ++k) {
    mb::road::Link_t const& l = mGraph.links[k];
    boost::add_edge(l.from, l.to, time(l), bg);
    if (!l.oneWay) {
      boost::add_edge(l.to, l.from, time(l), bg);
      two_way.push_back(k);
    }
  }
  std::mt19937 rnd(4);
  uint32_t routed = 0;
  for (int i = 0; i < 40; ++i) {
    uint32_t const ks = two_way[rnd() % two_way.size()], kg = two_way[rnd() % two_way.size()];
    if (ks == kg) continue;
    MDB_rte_goal_type s = End(ks, true), g = End(kg, true);
    s.flags = (s.flags & ~(0x7Fu << 12 | 0x7Fu << 19)) | uint32_t{mGraph.links[ks].speedCat} << 12 |
              uint32_t{mGraph.links[ks].speedCat} << 19;
    g.flags = (g.flags & ~(0x7Fu << 12 | 0x7Fu << 19)) | uint32_t{mGraph.links[kg].speedCat} << 12 |
              uint32_t{mGraph.links[kg].speedCat} << 19;
    std::vector<uint64_t> d(mGraph.nodes.size());
    boost::dijkstra_shortest_paths(
        bg, mGraph.links[ks].from,
        boost::distance_map(boost::make_iterator_property_map(d.begin(), boost::get(boost::vertex_index, bg))));
    uint64_t const want = d[mGraph.links[kg].from];
    uint32_t const rc = Find(&s, &g);
    if (want == std::numeric_limits<uint64_t>::max()) {
      EXPECT_EQ(rc, 3u) << i;
      continue;
    }
    ASSERT_EQ(rc, 0u) << i;
    ++routed;
    // Times are rounded link by link, and the meeting's turn adds a few seconds.
    EXPECT_GE(uint64_t{mStats.final_cost} + 5, want) << i;
    EXPECT_LE(static_cast<double>(mStats.final_cost), 1.01 * static_cast<double>(want) + 5) << i;
    ExpectConnected(s, g);
  }
  EXPECT_GT(routed, 10u);
}

TEST_F(RouteSearch_t, RoutingLevelsKeepEveryRouteOnALevelledGrid) {
  // A 32 x 32 grid whose every fourth row and column is a level-1 road and every eighth a
  // level-2 road: the higher levels form a connected network, as on a real map. The level
  // controller of each direction starts at level 0 and rises only once it has seen enough
  // connections; every route is found, at most 5 % dearer than the shortest one. Routing by
  // each node's own highest level instead keeps the fronts on the higher roads from the first
  // step (a node on a level-2 row expands only its level-2 links): routes up to half dearer.
  uint32_t const w = 32, h = 32;
  mb::road::Graph_t net = mb::road::WeightedGridGraph(w, h, 5, 0, w);
  auto level = [](uint32_t line) { return static_cast<uint8_t>(line % 8 == 0 ? 2 : line % 4 == 0 ? 1 : 0); };
  for (mb::road::Link_t& l : net.links) l.level = l.to == l.from + 1 ? level(l.from / w) : level(l.from % w);
  Open(net);
  LinkCostOnly();
  mCfg.max_lvl = 4;
  std::mt19937 rnd(8);
  double worst = 1.0;
  uint8_t top = 0;
  for (int i = 0; i < 60; ++i) {
    uint32_t const ks = rnd() % mGraph.links.size(), kg = rnd() % mGraph.links.size();
    if (ks == kg) continue;
    MDB_rte_goal_type s = End(ks, true), g = End(kg, true);
    uint64_t const want = Dijkstra(mGraph.links[ks].from)[mGraph.links[kg].from];
    ASSERT_EQ(Find(&s, &g), 0u) << "pair " << i << " lost";
    EXPECT_GE(uint64_t{mStats.final_cost} + 3, want) << i;
    worst = std::max(worst, static_cast<double>(mStats.final_cost) / static_cast<double>(want + 3));
    top = std::max(top, mStats.top_lvl);
    ExpectConnected(s, g);
  }
  EXPECT_LE(worst, 1.05);
  EXPECT_GT(top, 0u) << "the controller switched levels on the way";
  std::printf("levelled grid: worst cost ratio %.4f, highest level %u\n", worst, unsigned{top});
}

// A "no straight on" turn restriction on a w x w grid (w odd): from the middle row's link A
// west of the middle node c through c onto its east link B, listed at its first node and at
// the junction. Routes between the middle points of every two links cost what a Dijkstra over
// directed-link states gives (no U-turn on a link, the one turn forbidden), and none passes
// c - 1, c, c + 1 in that order; the other way round stays open. On the 5 x 5 grid most paths
// reach A from two nodes or more away, so the restriction is matched against a longer path
// than the start's own steps.
TEST_F(RouteSearch_t, NoStraightOnRestrictionHoldsForEveryPairOfEnds) {
  for (uint32_t w : {3u, 5u}) {
    SCOPED_TRACE(testing::Message() << w << " x " << w);
    ExpectNoStraightOnHolds(w);
    if (HasFatalFailure()) return;
  }
}

void RouteSearch_t::ExpectNoStraightOnHolds(uint32_t w) {
  uint32_t const c = w * w / 2;
  mb::road::Graph_t g = mb::road::WeightedGridGraph(w, w, 5, 0, 32);
  auto linkOf = [&](uint32_t a, uint32_t b) {
    for (uint32_t k = 0; k < g.links.size(); ++k)
      if (g.links[k].from == a && g.links[k].to == b) return k;
    return X;
  };
  uint32_t const la = linkOf(c - 1, c), lb = linkOf(c, c + 1);
  ASSERT_NE(la, X);
  ASSERT_NE(lb, X);
  mb::road::Restriction_t r;
  r.type = 5;
  r.nodes = {c - 1, c, c + 1};
  r.links = {la, lb};
  r.alsoListedAt = {c};
  g.restrictions.push_back(r);
  Open(g);
  LinkCostOnly();
  uint32_t const links = static_cast<uint32_t>(mGraph.links.size());
  auto half = [&](uint32_t k) { return Half(k); };
  // Along A into B at node c.
  std::set<std::pair<uint32_t, uint32_t>> const banned{{2 * la, 2 * lb}};
  auto oracle = [&](uint32_t ks, uint32_t kg) { return BannedTurnsOracle(ks, kg, banned); };
  std::map<uint32_t, uint32_t> model;
  for (uint32_t i = 0; i < mWritten.nodeIds.size(); ++i) model[mWritten.nodeIds[i]] = i;
  uint32_t dearer = 0;
  for (uint32_t ks = 0; ks < links; ++ks)
    for (uint32_t kg = 0; kg < links; ++kg) {
      if (ks == kg) continue;
      SCOPED_TRACE(testing::Message() << "from link " << ks << " to link " << kg);
      MDB_rte_goal_type s = End(ks, true, half(ks)), gl = End(kg, true, half(kg));
      ASSERT_EQ(Find(&s, &gl), 0u);
      uint64_t const want = oracle(ks, kg);
      EXPECT_GE(uint64_t{mStats.final_cost} + 3, want);
      EXPECT_LE(static_cast<double>(mStats.final_cost), 1.01 * static_cast<double>(want) + 3);
      // The model nodes passed, with the start link's far node before and the goal link's
      // after.
      MDB_rte_type const* rte = Route();
      ASSERT_GE(rte->link_cnt, 1u);
      std::vector<uint32_t> path;
      for (uint32_t i = 0; i < rte->link_cnt; ++i) path.push_back(model.at(mdb_rte_node_node(rte->links[i])));
      mb::road::Link_t const &a = mGraph.links[ks], &b = mGraph.links[kg];
      path.insert(path.begin(), path.front() == a.from ? a.to : a.from);
      path.push_back(path.back() == b.from ? b.to : b.from);
      for (uint32_t i = 0; i + 2 < path.size(); ++i)
        EXPECT_FALSE(path[i] == c - 1 && path[i + 1] == c && path[i + 2] == c + 1) << "straight on through node c at " << i;
      if (ks == la && kg == lb) {
        EXPECT_GT(want, Metres(a.length - half(ks)) + Metres(half(kg)) + 3) << "the restriction makes a detour";
        ++dearer;
      }
    }
  EXPECT_EQ(dearer, 1u);
}

// A hub of sixteen spokes whose ends a ring joins: arriving at the hub from one of the first
// seven spokes, the turns into the other spokes but the opposite one are banned, so that the
// hub's ways out (more than eight: the counts of most nodes stay below) are prohibited at some
// arrivals and free at the others, which must not inherit anything of the earlier ones.
TEST_F(RouteSearch_t, BannedTurnsAtAHubOfSixteenWaysHoldOnlyForTheirArrival) {
  constexpr uint32_t kSpokes = 16;
  constexpr uint32_t kBanned = 7;
  constexpr double kPi = 3.14159265358979323846;
  mb::road::Graph_t g;
  int32_t const lat0 = 0x10000000, lon0 = 0x08000000;
  g.nodes.push_back({lat0, lon0, {}});
  for (uint32_t j = 0; j < kSpokes; ++j) {
    double const a = 2 * kPi * j / kSpokes;
    g.nodes.push_back({lat0 + static_cast<int32_t>(std::lround(0x40000 * std::cos(a))) / 16 * 16,
                       lon0 + static_cast<int32_t>(std::lround(0x40000 * std::sin(a))) / 16 * 16, {}});
  }
  auto join = [&](uint32_t from, uint32_t to) { JoinStraight(g, from, to); };
  for (uint32_t j = 1; j <= kSpokes; ++j) join(0, j);                 // spoke link j - 1
  for (uint32_t j = 1; j <= kSpokes; ++j) join(j, j % kSpokes + 1);  // ring links
  g.nodesPerBlock = 32;
  std::set<std::pair<uint32_t, uint32_t>> banned;
  for (uint32_t i = 1; i <= kBanned; ++i)
    for (uint32_t j = 1; j <= kSpokes; ++j) {
      if (j == i || j == (i + kSpokes / 2 - 1) % kSpokes + 1) continue;
      mb::road::Restriction_t r;
      r.type = 5;
      r.nodes = {i, 0, j};
      r.links = {i - 1, j - 1};
      r.alsoListedAt = {0};
      g.restrictions.push_back(r);
      // In along spoke link i - 1 (run backwards), out along spoke link j - 1.
      banned.insert({2 * (i - 1) + 1, 2 * (j - 1)});
    }
  Open(g);
  LinkCostOnly();
  // Every meeting accepted at the hub counts towards the search's stop after a number of
  // solutions; sixteen ways give many, and the default would end some searches before the
  // cheapest detour round the ring meets. The bans are what this asks, not that stop.
  mCfg.max_solutions = 250;
  {
    MDB_rte_node_block_type blk;
    MDB_rte_node_info_type node;
    uint32_t end = 0;
    uint8_t ways = 0;
    Node(0, &blk, &node, &end, nullptr, &ways);
    ASSERT_EQ(ways, kSpokes) << "every spoke is a way out of the hub";
  }
  auto const links = static_cast<uint32_t>(mGraph.links.size());
  uint32_t dearer = 0;
  // A route that starts on a banned arrival's link and heads for the hub is held to the ban
  // as well: the driver arrives along that link. Its other end lies at the hub too, so the
  // joined path of a meeting at the hub names the hub twice; the ban must be matched at the
  // meeting's own passage.
  for (uint32_t ks = 0; ks < links; ++ks)
    for (uint32_t kg = 0; kg < links; ++kg) {
      if (ks == kg) continue;
      SCOPED_TRACE(testing::Message() << "from link " << ks << " to link " << kg);
      MDB_rte_goal_type s = End(ks, true, Half(ks)), gl = End(kg, true, Half(kg));
      ASSERT_EQ(Find(&s, &gl), 0u);
      uint64_t const want = BannedTurnsOracle(ks, kg, banned);
      EXPECT_GE(uint64_t{mStats.final_cost} + 3, want);
      EXPECT_LE(static_cast<double>(mStats.final_cost), 1.01 * static_cast<double>(want) + 3);
      dearer += want > BannedTurnsOracle(ks, kg, {}) + 3;
    }
  EXPECT_GT(dearer, 10u) << "the banned turns make detours";
}

// A timed "no straight on" at node 11 of a road running east, about 12.4 km from the start:
// at 10 m/s the route passes it 21 minutes after a 07:50 departure, at 08:11. A ban from 08:00
// to 09:00 holds there (the route takes the detour north over node 14 in both search
// directions), one from 07:00 to 08:00 does not, though it holds at the departure. The costs
// are what a Dijkstra over directed links gives with the ban as it holds at the passing time.
TEST_F(RouteSearch_t, TimedTurnBansHoldAtTheEstimatedPassingTime) {
  mb::road::Graph_t g;
  int32_t const lat0 = 0x10000000, lon0 = 0x08000000;
  for (int32_t i = 0; i < 14; ++i) g.nodes.push_back({lat0, lon0 + i * 0x20000, {}});
  g.nodes.push_back({lat0 + 0x20000, lon0 + 11 * 0x20000 + 0x10000, {}});  // node 14, north of 11-12
  auto join = [&](uint32_t from, uint32_t to) { JoinStraight(g, from, to); };
  for (uint32_t i = 0; i < 13; ++i) join(i, i + 1);  // link i: node i to i + 1
  join(11, 14);                                       // link 13
  join(14, 12);                                       // link 14
  g.nodesPerBlock = 32;
  uint32_t const la = 10, lb = 11, ks = 0, kg = 12;
  struct Case_t {
    char const* what;
    uint16_t start, end;  // the ban's daily window, minutes
    bool dated, always;
    bool holds;  // at the passing time
  } const cases[] = {
      {"08:00-09:00, passed at 08:11", 480, 540, true, false, true},
      {"07:00-08:00, held at the departure only", 420, 480, true, false, false},
      {"08:00-09:00 without a date", 480, 540, false, false, false},
      {"07:00-08:00, timed bans always hold", 420, 480, true, true, true},
  };
  date_type const day{3, 3, 2027};
  time_type const dep{7, 50, 0};
  for (Case_t const& c : cases) {
    SCOPED_TRACE(c.what);
    mb::road::Graph_t gc = g;
    mb::road::Restriction_t r;
    r.type = 5;
    r.nodes = {10, 11, 12};
    r.links = {la, lb};
    r.alsoListedAt = {11};
    r.mods = {unt_restriction_graph::Window(c.start, c.end)};
    gc.restrictions = {r};
    Open(gc);
    mCfg = MDB_rte_cfg_type{};
    LinkCostOnly();
    // 10 m/s for the passing time; a timed closure then costs 6000 m, more than the detour.
    mCfg.time_to_distance = 10;
    mCfg.date = c.dated ? &day : nullptr;
    mCfg.time = &dep;
    mCfg.timed_restr_always = c.always ? 1 : 0;
    std::set<std::pair<uint32_t, uint32_t>> banned;
    if (c.holds) banned.insert({2 * la, 2 * lb});
    uint64_t const want = BannedTurnsOracle(ks, kg, banned);
    uint64_t const open = BannedTurnsOracle(ks, kg, {});
    if (c.holds) {
      ASSERT_GT(want, open + 1000) << "the detour is longer than the routes' rounding";
    } else {
      ASSERT_EQ(want, open);
    }
    std::map<uint32_t, uint32_t> model;
    for (uint32_t i = 0; i < mWritten.nodeIds.size(); ++i) model[mWritten.nodeIds[i]] = i;
    // Forward along the road, and back from the goal's link to the start's (not banned).
    for (bool const back : {false, true}) {
      SCOPED_TRACE(back ? "backwards" : "forwards");
      MDB_rte_goal_type s = End(back ? kg : ks, true, Half(back ? kg : ks));
      MDB_rte_goal_type gl = End(back ? ks : kg, true, Half(back ? ks : kg));
      ASSERT_EQ(Find(&s, &gl), 0u);
      uint64_t const expect = back ? BannedTurnsOracle(kg, ks, {}) : want;
      EXPECT_GE(uint64_t{mStats.final_cost} + 3, expect);
      EXPECT_LE(static_cast<double>(mStats.final_cost), 1.01 * static_cast<double>(expect) + 3);
      ExpectConnected(s, gl);
      bool detour = false;
      MDB_rte_type const* rte = Route();
      for (uint32_t i = 0; i < rte->link_cnt; ++i) detour |= model.at(mdb_rte_node_node(rte->links[i])) == 14;
      EXPECT_EQ(detour, c.holds && !back);
    }
  }
}

// The test map builder's express grid (rows of two-stretch links whose west nodes' secondary
// entries pass the odd columns' nodes) with its size and a look-up of its links.
struct ExpressGrid_t {
  ExpressGrid_t(uint32_t w, uint32_t h, uint32_t seed) : g(mb::road::ExpressGridGraph(w, h, seed, w * h)), w(w), h(h) {}
  uint32_t At(uint32_t x, uint32_t y) const { return y * w + x; }
  // The model link between two neighbouring nodes (either way); X when none.
  uint32_t LinkOf(uint32_t a, uint32_t b) const {
    for (uint32_t k = 0; k < g.links.size(); ++k)
      if ((g.links[k].from == a && g.links[k].to == b) || (g.links[k].from == b && g.links[k].to == a)) return k;
    return X;
  }
  mb::road::Graph_t g;
  uint32_t w, h;
};

// The metres of the cheapest route from the end hs units along link ks to the one hg units
// along link kg over directed links (2k runs from `from` to `to`, 2k + 1 back), without
// U-turns on a link, never along a banned sequence of three or four nodes (a turn into a
// link, or a run through two junctions, that the bans name as nodes). All ones: no route.
uint64_t SequenceBansOracle(mb::road::Graph_t const& g, uint32_t ks, uint32_t kg, uint32_t hs, uint32_t hg,
                            std::vector<std::vector<uint32_t>> const& bans, bool ends) {
  auto const links = static_cast<uint32_t>(g.links.size());
  uint32_t const none_link = 2 * links;  // no link before the start's
  auto head = [&](uint32_t st) { return st & 1 ? g.links[st / 2].from : g.links[st / 2].to; };
  auto tail = [&](uint32_t st) { return st & 1 ? g.links[st / 2].to : g.links[st / 2].from; };
  // A step from link state cur (after prev) into nx is banned when the nodes it passes end a ban.
  // With `ends`, bans of four nodes also hold where the route's path is not known beyond its
  // ends: when the route's first step passes the ban's last three nodes (the driver may have
  // come along its first link) or its last step the first three (and go on along its last).
  auto banned = [&](uint32_t prev, uint32_t cur, uint32_t nx) {
    for (std::vector<uint32_t> const& b : bans) {
      if (b.size() == 3 && b[0] == tail(cur) && b[1] == head(cur) && b[2] == head(nx)) return true;
      if (b.size() != 4) continue;
      if (prev != none_link && b[0] == tail(prev) && b[1] == tail(cur) && b[2] == head(cur) && b[3] == head(nx))
        return true;
      if (ends && prev == none_link && b[1] == tail(cur) && b[2] == head(cur) && b[3] == head(nx)) return true;
      if (ends && nx / 2 == kg && b[0] == tail(cur) && b[1] == head(cur) && b[2] == head(nx)) return true;
    }
    return false;
  };
  uint64_t const none = std::numeric_limits<uint64_t>::max();
  // State: (link before, link) as prev * (2 links + 1) + cur.
  uint32_t const width = 2 * links + 1;
  std::map<uint64_t, uint64_t> d;
  std::set<std::pair<uint64_t, uint64_t>> open;
  auto relax = [&](uint32_t prev, uint32_t cur, uint64_t c) {
    uint64_t const key = uint64_t{prev} * width + cur;
    auto it = d.find(key);
    if (it != d.end() && it->second <= c) return;
    if (it != d.end()) open.erase({it->second, key});
    d[key] = c;
    open.insert({c, key});
  };
  relax(none_link, 2 * ks, Metres(g.links[ks].length - hs));
  relax(none_link, 2 * ks + 1, Metres(hs));
  uint64_t want = none;
  mb::road::Link_t const& l = g.links[kg];
  std::vector<std::vector<uint32_t>> leaving(g.nodes.size());
  for (uint32_t st = 0; st < 2 * links; ++st) leaving[tail(st)].push_back(st);
  while (!open.empty()) {
    auto const [c, key] = *open.begin();
    open.erase(open.begin());
    auto const prev = static_cast<uint32_t>(key / width), cur = static_cast<uint32_t>(key % width);
    for (uint32_t nx : leaving[head(cur)]) {
      if (nx / 2 == cur / 2 || banned(prev, cur, nx)) continue;
      if (nx / 2 == kg) {
        want = std::min(want, c + Metres(nx == 2 * kg ? hg : l.length - hg));
        continue;
      }
      relax(cur, nx, c + Metres(g.links[nx / 2].length));
    }
  }
  return want;
}

// Whole route searches over the express grid (9 x 5) with turn bans that name the nodes the
// secondary entries pass: arriving at a span's east node from the passed node and turning
// north, or the other way round; arriving at a span's west node from the south and going on
// east towards the passed node (held at the west node through the secondary entry's primary
// node); running on from a span's west node through the passed node and the east node, then
// turning north (four nodes); and plain turns at an odd column. The fronts climb to level 1
// and step over the passed nodes, and where they meet next to a ban the joined path must hold
// it. Against the oracle above over 600 random pairs of links (some from an island link that
// no other reaches), the search finds a route exactly when the oracle does, never along a
// banned sequence (the route's nodes with the passed ones put back) and at the oracle's cost:
// within 1 % and a few metres (each link's metres are rounded on their own, and at level 1
// the search passes over a level-0 road that may be a little shorter), and no lower.
TEST_F(RouteSearch_t, BansThroughPassedNodesHoldOnAnExpressGrid) {
  ExpressGrid_t const eg(9, 5, 3);
  mb::road::Graph_t g = eg.g;
  g.nodFlags |= 2;
  std::vector<std::vector<uint32_t>> bans;
  uint32_t const w = eg.w, h = eg.h;
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x + 2 < w; x += 2) {
      uint32_t const a = eg.At(x, y), m = eg.At(x + 1, y), b = eg.At(x + 2, y);
      uint32_t const v = (x / 2 + y) % 4;
      if (y + 1 < h && v == 0) bans.push_back({m, b, eg.At(x + 2, y + 1)});
      if (y + 1 < h && v == 1) bans.push_back({eg.At(x + 2, y + 1), b, m});
      if (y > 0 && v == 2) bans.push_back({eg.At(x, y - 1), a, m});
      if (y + 1 < h && v == 3) bans.push_back({a, m, b, eg.At(x + 2, y + 1)});
    }
  for (uint32_t y = 1; y + 1 < h; y += 2) bans.push_back({eg.At(3, y - 1), eg.At(3, y), eg.At(4, y)});
  for (std::vector<uint32_t> const& b : bans) {
    mb::road::Restriction_t r;
    r.type = 5;
    r.nodes = b;
    for (uint32_t i = 0; i + 1 < b.size(); ++i) r.links.push_back(eg.LinkOf(b[i], b[i + 1]));
    for (uint32_t i = 1; i + 1 < b.size(); ++i) r.alsoListedAt.push_back(b[i]);
    g.restrictions.push_back(r);
  }
  // The island: two nodes south of the grid, one link.
  uint32_t const island = static_cast<uint32_t>(g.nodes.size());
  g.nodes.push_back({0x10000000 - 0x10000, 0x08000000, {}});
  g.nodes.push_back({0x10000000 - 0x10000, 0x08004000, {}});
  {
    mb::road::Link_t k;
    k.from = island;
    k.to = island + 1;
    k.netId = 7;
    k.speedCat = 4;
    k.fromHeading = 64;
    k.toHeading = 192;
    k.length = mb::road::ModelLength(g.nodes[island], g.nodes[island + 1]) / 256 * 256 + 256;
    g.links.push_back(k);
  }
  g.nodesPerBlock = static_cast<uint32_t>(g.nodes.size());
  Open(g);
  LinkCostOnly();
  mCfg.max_lvl = 1;
  // Every meeting accepted counts towards the stop after a number of solutions (as at the hub).
  mCfg.max_solutions = 250;
  std::map<uint32_t, uint32_t> model;
  for (uint32_t i = 0; i < mWritten.nodeIds.size(); ++i) model[mWritten.nodeIds[i]] = i;
  auto const links = static_cast<uint32_t>(mGraph.links.size());
  uint32_t passed = 0, dearer = 0, none = 0, at_ends = 0;
  uint8_t top = 0;
  std::mt19937 rnd(17);
  for (uint32_t pair = 0; pair < 600; ++pair) {
    uint32_t const ks = pair < 12 ? links - 1 : rnd() % links;
    uint32_t const kg = rnd() % links;
    if (ks == kg) continue;
    SCOPED_TRACE(testing::Message() << "from link " << ks << " to link " << kg);
    MDB_rte_goal_type s = End(ks, true, Half(ks)), gl = End(kg, true, Half(kg));
    // Where a ban of four nodes reaches past a route end, the search holds it in the
    // expansion (the way beyond the end is not known) but not where the fronts meet at the
    // end itself (the joined path names the nodes it has): the cost lies between the
    // oracle that holds such bans and the one that does not.
    uint64_t const want = SequenceBansOracle(mGraph, ks, kg, Half(ks), Half(kg), bans, false);
    uint64_t const most = SequenceBansOracle(mGraph, ks, kg, Half(ks), Half(kg), bans, true);
    uint32_t const rc = Find(&s, &gl);
    if (want == std::numeric_limits<uint64_t>::max()) {
      EXPECT_EQ(rc, 3u) << "no route";
      ++none;
      continue;
    }
    ASSERT_EQ(rc, 0u);
    top = std::max(top, mStats.top_lvl);
    EXPECT_GE(uint64_t{mStats.final_cost} + 3, want);
    EXPECT_LE(static_cast<double>(mStats.final_cost), 1.01 * static_cast<double>(most) + 3);
    dearer += want > SequenceBansOracle(mGraph, ks, kg, Half(ks), Half(kg), {}, false) + 3;
    at_ends += most > want + 3;
    // The nodes passed, with the passed nodes of secondary steps put back, the start link's
    // far node before and the goal link's after.
    MDB_rte_type const* rte = Route();
    ASSERT_GE(rte->link_cnt, 1u);
    std::vector<uint32_t> path;
    for (uint32_t i = 0; i < rte->link_cnt; ++i) {
      uint32_t const n = model.at(mdb_rte_node_node(rte->links[i]));
      if (!path.empty() && eg.LinkOf(path.back(), n) == X) {
        uint32_t const between = (path.back() + n) / 2;
        ASSERT_TRUE(n / w == path.back() / w && std::max(n, path.back()) - std::min(n, path.back()) == 2)
            << "entries " << i - 1 << " and " << i << " are neither neighbours nor a span apart";
        path.push_back(between);
        ++passed;
      }
      path.push_back(n);
    }
    mb::road::Link_t const &a = mGraph.links[ks], &b = mGraph.links[kg];
    path.insert(path.begin(), path.front() == a.from ? a.to : a.from);
    path.push_back(path.back() == b.from ? b.to : b.from);
    for (std::vector<uint32_t> const& ban : bans)
      for (size_t i = 0; i + ban.size() <= path.size(); ++i)
        EXPECT_FALSE(std::equal(ban.begin(), ban.end(), path.begin() + static_cast<std::ptrdiff_t>(i)))
            << "along the ban from node " << ban[0] << " at " << i;
  }
  EXPECT_EQ(top, 1u) << "the fronts climbed to level 1";
  EXPECT_GT(passed, 10u) << "routes stepped over passed nodes";
  EXPECT_GT(dearer, 10u) << "the bans make detours";
  EXPECT_GT(at_ends, 0u) << "bans reach past route ends";
  EXPECT_GT(none, 10u) << "the island's pairs";
  std::printf("express grid: %u steps over passed nodes, %u detours, %u pairs with bans past their ends\n", passed,
              dearer, at_ends);
}

// A levelled 32 x 32 grid with turn restrictions at some nodes (their matches follow the path),
// a link-level speed record, block-level area speeds and environmental zones.
mb::road::Graph_t RestrictedLevelledGrid() {
  uint32_t const w = 32, h = 32;
  mb::road::Graph_t g = mb::road::WeightedGridGraph(w, h, 7, 11, w);
  auto level = [](uint32_t line) { return static_cast<uint8_t>(line % 8 == 0 ? 2 : line % 4 == 0 ? 1 : 0); };
  for (mb::road::Link_t& l : g.links) l.level = l.to == l.from + 1 ? level(l.from / w) : level(l.from % w);
  auto linkOf = [&](uint32_t a, uint32_t b) {
    for (uint32_t k = 0; k < g.links.size(); ++k)
      if (g.links[k].from == a && g.links[k].to == b) return k;
    return X;
  };
  // "No straight on" from the west through a node of every fifth row onto the east link.
  for (uint32_t y = 2; y < h; y += 5)
    for (uint32_t x = 3; x + 1 < w; x += 6) {
      uint32_t const n = y * w + x, la = linkOf(n - 1, n), lb = linkOf(n, n + 1);
      if (la == X || lb == X) continue;
      mb::road::Restriction_t r;
      r.type = 5;
      r.nodes = {n - 1, n, n + 1};
      r.links = {la, lb};
      r.alsoListedAt = {n};
      g.restrictions.push_back(r);
    }
  // No way east out of a node of every seventh row, whichever way it is reached.
  for (uint32_t y = 4; y < h; y += 7)
    for (uint32_t x = 5; x + 1 < w; x += 7) {
      uint32_t const n = y * w + x, lb = linkOf(n, n + 1);
      if (lb == X) continue;
      mb::road::Restriction_t r;
      r.type = 5;
      r.nodes = {n, n + 1};
      r.links = {lb};
      g.restrictions.push_back(r);
    }
  // A link-level speed of 30 km/h on the first row's first link.
  mb::road::Restriction_t slow = unt_restriction_graph::Step(0, 19);
  slow.payload = {6};
  g.restrictions.push_back(slow);
  // Area speeds on some rows (blocks), zones on others.
  for (uint32_t b = 1; b < h; b += 4) {
    mb::road::HighRestriction_t area;
    area.type = 19;
    area.attr = 0x1E;
    area.payload = {static_cast<uint8_t>(4 + b % 8)};
    g.blockRestrictions[b] = {area};
  }
  for (uint32_t b = 3; b < h; b += 6) {
    mb::road::HighRestriction_t zone;
    zone.type = 28;
    zone.attr = 1;
    g.blockRestrictions[b].push_back(zone);
  }
  return g;
}

// The memory of what a node's expansion read at an earlier arrival changes no step of any
// search: over a levelled grid with turn restrictions at some nodes (their matches follow the
// path), a link-level speed record, block-level area speeds and environmental zones, each
// route is searched with the memory and without it, in three configurations (link costs
// only; with routing levels, so that one node is expanded at several levels; fastest with the
// zone costs), and both give the same answer, cost, closed entries, open peak, list look-ups,
// highest level and route entries.
TEST_F(RouteSearch_t, KeptExpansionsChangeNoSearchStep) {
  mb::road::Graph_t const g = RestrictedLevelledGrid();
  Open(g);
  struct Config_t {
    char const* what;
    uint8_t cost_model, max_lvl;
    bool zones;
  } const configs[] = {{"link costs only", 0, 0, false}, {"routing levels", 0, 4, false}, {"fastest with zones", 1, 0, true}};
  struct Answer_t {
    uint32_t rc;
    MDB_rte_stats_type stats;
    std::vector<uint32_t> entries;
  };
  auto search = [&](MDB_rte_goal_type s, MDB_rte_goal_type gl, bool kept) {
    rte_node_memo_enable(kept);
    std::fill(mBuf.begin(), mBuf.end(), 0);
    Answer_t a{Find(&s, &gl), {}, {}};
    rte_node_memo_enable(true);
    a.stats = mStats;
    if (a.rc == 0) {
      MDB_rte_type const* r = Route();
      a.entries = {r->dist, r->time, r->fuel, r->node_cost};
      for (uint32_t i = 0; i < r->link_cnt; ++i) {
        MDB_rte_node_id_type const& e = r->links[i];
        a.entries.insert(a.entries.end(), {e.map_id, mdb_rte_node_link(e), mdb_rte_node_node(e), e.mnvr, e.nl_flags});
      }
    }
    return a;
  };
  uint64_t const hits_before = rte_node_memo_hits();
  for (Config_t const& c : configs) {
    SCOPED_TRACE(c.what);
    LinkCostOnly();
    mCfg.cost_model = c.cost_model;
    mCfg.max_lvl = c.max_lvl;
    mCfg.env_zone_check = c.zones ? 1 : 0;
    mCfg.env_zone_cost = 600;
    std::mt19937 rnd(12);
    uint32_t routed = 0;
    uint8_t top = 0;
    for (int i = 0; i < 40; ++i) {
      uint32_t const ks = rnd() % mGraph.links.size(), kg = rnd() % mGraph.links.size();
      if (ks == kg) continue;
      SCOPED_TRACE(testing::Message() << "pair " << i);
      MDB_rte_goal_type const s = End(ks, true), gl = End(kg, true);
      Answer_t const with = search(s, gl, true), without = search(s, gl, false);
      ASSERT_EQ(with.rc, without.rc);
      routed += with.rc == 0;
      EXPECT_EQ(with.stats.final_cost, without.stats.final_cost);
      EXPECT_EQ(with.stats.closed_cnt, without.stats.closed_cnt);
      EXPECT_EQ(with.stats.peak_open, without.stats.peak_open);
      EXPECT_EQ(with.stats.clist_lookups, without.stats.clist_lookups);
      EXPECT_EQ(with.stats.top_lvl, without.stats.top_lvl);
      EXPECT_EQ(with.entries, without.entries);
      top = std::max(top, with.stats.top_lvl);
    }
    EXPECT_GT(routed, 30u);
    if (c.max_lvl != 0) {
      EXPECT_GT(top, 0u) << "routes rose to higher levels";
    }
  }
  EXPECT_GT(rte_node_memo_hits(), hits_before) << "later arrivals took kept expansions";
}

// The index by segment beside the closed lists answers every look-up and places every insert
// as the trees do: a search with the index off takes the same steps, and with the check on
// each answer and place it gives is compared with the tree's walk. The small buffers make the search free dead ends, prune its
// frontiers and move entries between blocks while the index follows them.
// The finish frees a search's closed entries reading them from the index's arrays of each
// list's entries (asked for ahead) where the index holds them, and along the trees flattened
// into chains where it does not: both free the same entries in the same order and leave the
// same links, so that the buffer after each search is the same to the byte, and the gap
// searches and later attempts that allocate from what the finish left take the same steps.
// With the check on, each list's array is compared with the tree's walk first.
TEST_F(RouteSearch_t, ClosedListIndexChangesNoSearchStep) {
  Open(WeightedGrid(40, 40, 5));
  LinkCostOnly();
  // The ends are copied to the same two places for every search: the work area in the buffer
  // keeps their addresses.
  MDB_rte_goal_type start_at{}, goal_at{};
  auto search = [&](MDB_rte_goal_type s, MDB_rte_goal_type gl, uint32_t size, bool indexed, bool checked,
                    std::vector<uint64_t>* buffer) {
    rte_clist_index_enable(indexed);
    rte_clist_index_check(checked);
    start_at = s;
    goal_at = gl;
    StepAnswer_t const a = SearchAnswerAt(&start_at, &goal_at, size);
    rte_clist_index_enable(true);
    rte_clist_index_check(false);
    *buffer = mBuf;
    return a;
  };
  uint64_t const hits_before = rte_clist_index_hits(), mismatches_before = rte_clist_index_mismatches();
  uint64_t const placed_before = rte_clist_index_placements(), ordered_before = rte_clist_index_ordered();
  uint32_t buffers_differ = 0;
  PairCounts_t const n = OverSmallBufferPairs(31, [&](MDB_rte_goal_type s, MDB_rte_goal_type gl, uint32_t size) {
    // With the index's own answers, without the index, and with each of its answers checked.
    std::vector<uint64_t> with_buffer, without_buffer, checked_buffer;
    StepAnswer_t const with = search(s, gl, size, true, false, &with_buffer);
    StepAnswer_t const without = search(s, gl, size, false, false, &without_buffer);
    StepAnswer_t const checked = search(s, gl, size, true, true, &checked_buffer);
    ExpectSameSteps(with, without);
    ExpectSameSteps(checked, without);
    buffers_differ += with_buffer != without_buffer || checked_buffer != without_buffer;
    return with;
  });
  EXPECT_EQ(rte_clist_index_mismatches(), mismatches_before) << "the index answered as the trees";
  EXPECT_EQ(buffers_differ, 0u) << "the buffers after the searches are the same";
  EXPECT_GT(rte_clist_index_hits(), hits_before) << "the index answered look-ups";
  EXPECT_GT(rte_clist_index_placements(), placed_before) << "the index placed inserts";
  EXPECT_GT(rte_clist_index_ordered() - ordered_before, 10000u) << "the finishes freed from the arrays";
  EXPECT_GT(n.routed, 60u);
  EXPECT_GT(n.defragged, 0u) << "entries were moved between blocks";
  std::printf("routed %u, defragmented %u, pruned hard %u\n", n.routed, n.defragged, n.pruned);
}

// The frontier pruning's walks over the open entries' ancestors are answered by the closed
// lists' index (an entry a walk took into the scratch lists marked in its slot) instead of a
// search of the direction's tree and then of the scratch tree: over 120 pairs of an 80 x 80
// grid in buffers small enough to prune frontiers again and again, searches with the index's answers, with the
// trees' answers, and with every answer of the index compared with the trees' take the same
// steps and leave the same buffers byte for byte.
TEST_F(RouteSearch_t, PruningWalksAnsweredByTheIndexChangeNoSearchStep) {
  Open(WeightedGrid(80, 80, 5));
  LinkCostOnly();
  // The ends at the same two places for every search: the work area in the buffer keeps their
  // addresses.
  MDB_rte_goal_type start_at{}, goal_at{};
  auto search = [&](MDB_rte_goal_type s, MDB_rte_goal_type gl, uint32_t size, bool indexed, bool checked,
                    std::vector<uint64_t>* buffer) {
    rte_clist_prune_walks_enable(indexed);
    rte_clist_index_check(checked);
    start_at = s;
    goal_at = gl;
    StepAnswer_t const a = SearchAnswerAt(&start_at, &goal_at, size);
    rte_clist_prune_walks_enable(true);
    rte_clist_index_check(false);
    *buffer = mBuf;
    return a;
  };
  uint64_t const mismatches_before = rte_clist_index_mismatches();
  uint64_t answered = 0;
  uint32_t walked_searches = 0, buffers_differ = 0;
  PairCounts_t const n = OverSmallBufferPairs(37, [&](MDB_rte_goal_type s, MDB_rte_goal_type gl, uint32_t size) {
    std::vector<uint64_t> with_buffer, without_buffer, checked_buffer;
    uint64_t const hits_before = rte_clist_prune_walk_hits();
    StepAnswer_t const with = search(s, gl, size, true, false, &with_buffer);
    uint64_t const hits = rte_clist_prune_walk_hits() - hits_before;
    answered += hits;
    walked_searches += hits != 0;
    StepAnswer_t const without = search(s, gl, size, false, false, &without_buffer);
    EXPECT_EQ(rte_clist_prune_walk_hits() - hits_before, hits) << "the trees answered the walks";
    StepAnswer_t const checked = search(s, gl, size, true, true, &checked_buffer);
    ExpectSameSteps(with, without);
    ExpectSameSteps(checked, without);
    buffers_differ += with_buffer != without_buffer || checked_buffer != without_buffer;
    return with;
  });
  EXPECT_EQ(rte_clist_index_mismatches(), mismatches_before) << "the index answered the walks as the trees";
  EXPECT_EQ(buffers_differ, 0u) << "the buffers after the searches are the same";
  EXPECT_GT(walked_searches, 60u) << "searches pruned their frontiers";
  EXPECT_GT(answered, 300000u) << "the index answered the walks' look-ups";
  EXPECT_GT(n.routed, 20u);
  EXPECT_GT(n.pruned, 0u) << "frontiers were pruned aggressively";
  std::printf("searches that pruned %u, walk look-ups answered %llu, routed %u, pruned hard %u\n", walked_searches,
              static_cast<unsigned long long>(answered), n.routed, n.pruned);
}

// Two ways an arrival at a neighbour saves waiting: the expansion asks the processor for every
// neighbour's first places in the closed lists' index, the kept positions and the kept
// expansions as soon as it has read the node's list (and the heads of their buckets in the
// thread's node layout, then the next root's record there), and an insert into the open tree hangs the
// new entry where the merge test's walk ended instead of walking again from the root. Neither
// may change a step: searches with both, with neither, and with every noted place checked
// against the tree's own walk take the same steps over 120 pairs in buffers small enough to
// free dead ends, prune frontiers and move entries between blocks.
TEST_F(RouteSearch_t, NeighbourPrefetchesAndNotedPlacesChangeNoSearchStep) {
  Open(WeightedGrid(40, 40, 5));
  LinkCostOnly();
  auto search = [&](MDB_rte_goal_type s, MDB_rte_goal_type gl, uint32_t size, bool on, bool checked) {
    rte_prefetch_enable(on);
    mdb_adj_block_node_prefetch_enable(on);
    rte_olist_place_enable(on);
    rte_olist_place_check(checked);
    StepAnswer_t const a = SearchAnswer(s, gl, size);
    rte_prefetch_enable(true);
    mdb_adj_block_node_prefetch_enable(true);
    rte_olist_place_enable(true);
    rte_olist_place_check(false);
    return a;
  };
  uint64_t const mismatches_before = rte_olist_place_mismatches();
  uint64_t hung = 0, records_asked = 0;
  PairCounts_t const n = OverSmallBufferPairs(59, [&](MDB_rte_goal_type s, MDB_rte_goal_type gl, uint32_t size) {
    uint64_t const hangs_before = rte_olist_place_hangs();
    uint64_t const asked_before = mdb_adj_block_node_prefetches();
    StepAnswer_t const with = search(s, gl, size, true, false);
    hung += rte_olist_place_hangs() - hangs_before;
    records_asked += mdb_adj_block_node_prefetches() - asked_before;
    StepAnswer_t const without = search(s, gl, size, false, false);
    StepAnswer_t const checked = search(s, gl, size, true, true);
    ExpectSameSteps(with, without);
    ExpectSameSteps(checked, without);
    return with;
  });
  EXPECT_EQ(rte_olist_place_mismatches(), mismatches_before) << "every noted place is where the tree's walk ends";
  EXPECT_GT(hung, 10000u) << "inserts hung at noted places";
  EXPECT_GT(records_asked, 10000u) << "next roots' records asked for in the node layouts";
  EXPECT_GT(n.routed, 60u);
  EXPECT_GT(n.defragged, 0u) << "entries were moved between blocks";
}

// The expansion passes over work the configuration leaves without effect: on a single tile,
// the search for a border node's continuation in other tiles (no tile can be had), and on
// level 0 the level controller's record of the closed nodes. On a grid whose higher-level roads
// would give the controller connections to record, searches held on level 0 and searches with
// routing levels take the same steps with the skips as without them over pairs in buffers
// small enough to free dead ends, prune frontiers and move entries between blocks.
TEST_F(RouteSearch_t, IdleExpansionWorkPassedOverChangesNoSearchStep) {
  uint32_t const w = 32;
  mb::road::Graph_t net = mb::road::WeightedGridGraph(w, w, 5, 0, w);
  auto level = [](uint32_t line) { return static_cast<uint8_t>(line % 8 == 0 ? 2 : line % 4 == 0 ? 1 : 0); };
  for (mb::road::Link_t& l : net.links) l.level = l.to == l.from + 1 ? level(l.from / w) : level(l.from % w);
  Open(net);
  auto search = [&](MDB_rte_goal_type s, MDB_rte_goal_type gl, uint32_t size, bool on) {
    rte_expansion_idle_skips_enable(on);
    StepAnswer_t const a = SearchAnswer(s, gl, size);
    rte_expansion_idle_skips_enable(true);
    return a;
  };
  // Held on level 0, with routing levels, and held on level 0 avoiding the higher road-class
  // groups (whose avoidance costs the skip must not pass over).
  for (int const kind : {0, 1, 2}) {
    uint8_t const max_lvl = kind == 1 ? 4 : 0;
    SCOPED_TRACE(testing::Message() << "case " << kind);
    LinkCostOnly();
    mCfg.max_lvl = max_lvl;
    if (kind == 2) {
      mCfg.road_class_avoid[1] = 60;
      mCfg.road_class_avoid[2] = 140;
    }
    uint64_t const skips_before = rte_expansion_idle_edge_skips();
    uint8_t top = 0;
    PairCounts_t const n = OverSmallBufferPairs(61, [&](MDB_rte_goal_type s, MDB_rte_goal_type gl, uint32_t size) {
      StepAnswer_t const with = search(s, gl, size, true);
      StepAnswer_t const without = search(s, gl, size, false);
      ExpectSameSteps(with, without);
      EXPECT_EQ(with.stats.top_lvl, without.stats.top_lvl);
      top = std::max(top, with.stats.top_lvl);
      return with;
    });
    EXPECT_GT(rte_expansion_idle_edge_skips() - skips_before, 10000u) << "continuation searches passed over";
    EXPECT_EQ(top > 0, max_lvl > 0) << "the controller switched levels only where the search may";
    EXPECT_GT(n.routed, 60u);
    EXPECT_GT(n.defragged, 0u) << "entries were moved between blocks";
  }
}

// The expansion is compiled for sets of its groups of terms (none of them; all), and a search
// runs the smallest set that holds every group its configuration uses. Over a levelled grid
// with turn restrictions, speed records and zones, each configuration of the table (one that
// leaves every group idle, zone costs that every set keeps, then each group in use) runs the
// set it is expected to choose and gives, with it and with every larger compiled set, the same
// steps and route as the set of all terms, in buffers down to 48 KiB; where a group is in use,
// searches run with the set of none go otherwise (the table's configurations decide steps).
TEST_F(RouteSearch_t, ExpansionsCompiledForIdleTermsAnswerAsTheWholeOne) {
  Open(RestrictedLevelledGrid());
  constexpr uint8_t kAll = RTE_EXP_ALL;
  struct Config_t {
    char const* what;
    void (*set)(MDB_rte_cfg_type*);
    uint8_t chosen;  // the compiled set the search runs
    bool decides = true;  // the groups in use decide steps on this grid
  } const configs[] = {
      {"link costs only", [](MDB_rte_cfg_type*) {}, 0},
      {"zone costs", [](MDB_rte_cfg_type* c) { c->env_zone_check = 1; c->env_zone_cost = 600; }, 0},
      {"fastest", [](MDB_rte_cfg_type* c) { c->cost_model = 1; }, kAll},
      {"fastest with zone costs",
       [](MDB_rte_cfg_type* c) {
         c->env_zone_check = 1;
         c->env_zone_cost = 600;
         c->cost_model = 1;
       },
       kAll},
      {"turn costs", [](MDB_rte_cfg_type* c) { c->turn_cost_factor = 3; }, kAll},
      {"junction costs", [](MDB_rte_cfg_type* c) { c->node_cost_factor = 4; c->cost_model = 1; }, kAll},
      // No road of the grid changes class where shortest mode would charge it.
      {"road-change costs", [](MDB_rte_cfg_type* c) { c->ramp_cost = 400; }, kAll, false},
      {"routing levels", [](MDB_rte_cfg_type* c) { c->max_lvl = 4; }, kAll},
      {"fastest with levels", [](MDB_rte_cfg_type* c) {
         c->cost_model = 1; c->turn_cost_factor = 3; c->node_cost_factor = 4; c->ramp_cost = 2;
         c->max_lvl = 4; c->lvl_opt = 1; c->lvl_penalty = 40; }, kAll},
      {"avoided road classes",
       [](MDB_rte_cfg_type* c) {
         c->road_class_avoid[1] = 60;
         c->road_class_avoid[2] = 140;
       },
       kAll},
      {"extra costs", [](MDB_rte_cfg_type* c) { c->extra_cost_on = 1; c->extra_cost_factor = 200; }, kAll},
      {"truck", [](MDB_rte_cfg_type* c) { c->vehicle_kind = 6; c->is_truck = 1; c->cost_model = 1; }, kAll},
  };
  uint8_t const compiled[] = {0, kAll};
  auto runs = [](uint8_t set) { return rte_expansion_searches(set); };
  auto search = [&](MDB_rte_goal_type s, MDB_rte_goal_type gl, uint32_t size, int set) {
    rte_expansion_force(set);
    StepAnswer_t const a = SearchAnswer(s, gl, size);
    rte_expansion_force(-1);
    return a;
  };
  for (Config_t const& c : configs) {
    SCOPED_TRACE(c.what);
    LinkCostOnly();
    mCfg.max_lvl = 0;
    c.set(&mCfg);
    std::mt19937 rnd(23);
    uint32_t routed = 0, differ = 0;
    uint64_t chosen_runs = 0;
    for (uint32_t const size : {0u, 80u << 10, 64u << 10, 48u << 10}) {
      SCOPED_TRACE(testing::Message() << "buffer " << size);
      for (int i = 0; i < 15; ++i) {
        uint32_t const ks = rnd() % mGraph.links.size(), kg = rnd() % mGraph.links.size();
        if (ks == kg) continue;
        SCOPED_TRACE(testing::Message() << "pair " << i);
        MDB_rte_goal_type const s = End(ks, true), gl = End(kg, true);
        uint64_t before[RTE_EXP_ALL + 1];
        for (uint8_t k = 0; k <= RTE_EXP_ALL; ++k) before[k] = runs(k);
        StepAnswer_t const as_chosen = search(s, gl, size, -1);
        for (uint8_t k = 0; k <= RTE_EXP_ALL; ++k)
          if (k != c.chosen) {
            EXPECT_EQ(runs(k), before[k]) << "no search ran set " << unsigned{k};
          }
        chosen_runs += runs(c.chosen) - before[c.chosen];
        StepAnswer_t const whole = search(s, gl, size, kAll);
        ExpectSameSteps(as_chosen, whole);
        EXPECT_EQ(as_chosen.stats.top_lvl, whole.stats.top_lvl);
        for (uint8_t const set : compiled)
          if ((c.chosen & ~set) == 0 && set != kAll && set != c.chosen) {
            SCOPED_TRACE(testing::Message() << "set " << unsigned{set});
            ExpectSameSteps(search(s, gl, size, set), whole);
          }
        // Where the configuration uses a group, the set without any leaves out terms that
        // decide steps: searches with it go otherwise.
        if (c.chosen != 0) {
          StepAnswer_t const bare = search(s, gl, size, 0);
          differ += bare.rc != whole.rc || bare.stats.final_cost != whole.stats.final_cost ||
                    bare.stats.closed_cnt != whole.stats.closed_cnt || bare.entries != whole.entries;
        }
        routed += as_chosen.rc == 0;
      }
    }
    EXPECT_GT(chosen_runs, 0u) << "searches ran the chosen set";
    if (c.chosen != 0 && c.decides) {
      EXPECT_GT(differ, 0u) << "the groups in use decide steps";
    }
    EXPECT_GT(routed, 20u);
  }
}

// The list trees take an entry out by joining its two subtrees, which must leave the tree the
// rotations down to a leaf leave (its shape decides which of equal priorities goes next):
// searches with the join and with the rotations take the same steps over 120 pairs in buffers
// small enough to free dead ends, prune frontiers and move entries between blocks.
TEST_F(RouteSearch_t, ListRemovalsByJoinChangeNoSearchStep) {
  Open(WeightedGrid(40, 40, 5));
  LinkCostOnly();
  auto search = [&](MDB_rte_goal_type s, MDB_rte_goal_type gl, uint32_t size, bool joined) {
    rte_list_join_removal_enable(joined);
    StepAnswer_t const a = SearchAnswer(s, gl, size);
    rte_list_join_removal_enable(true);
    return a;
  };
  PairCounts_t const n = OverSmallBufferPairs(61, [&](MDB_rte_goal_type s, MDB_rte_goal_type gl, uint32_t size) {
    StepAnswer_t const with = search(s, gl, size, true), without = search(s, gl, size, false);
    ExpectSameSteps(with, without);
    return with;
  });
  EXPECT_GT(n.routed, 60u);
  EXPECT_GT(n.defragged, 0u) << "entries were moved between blocks";
  EXPECT_GT(n.pruned, 0u) << "frontiers were pruned";
}

// The finish frees its closed entries through a bit table of the blocks with a free slot and
// makes the free-slot tree again from it: a search with the table takes the same steps as one
// through the tree (the small buffers make the gap searches and the next attempts allocate
// from what the finish left, and move entries between blocks), and with the check on every
// free's decision is compared with the tree's, the two sets at the end, and the tree made from
// the table checked for its order and balances before the search goes on with it.
TEST_F(RouteSearch_t, FinishFreesThroughTheBlockTableAsThroughTheTree) {
  Open(WeightedGrid(40, 40, 5));
  LinkCostOnly();
  auto search = [&](MDB_rte_goal_type s, MDB_rte_goal_type gl, uint32_t size, bool batched, bool checked) {
    rte_free_slots_batch_enable(batched);
    rte_free_slots_batch_check(checked);
    StepAnswer_t const a = SearchAnswer(s, gl, size);
    rte_free_slots_batch_enable(true);
    rte_free_slots_batch_check(false);
    return a;
  };
  uint64_t const mismatches_before = rte_free_slots_batch_mismatches();
  uint64_t batched_frees = 0;
  PairCounts_t const n = OverSmallBufferPairs(47, [&](MDB_rte_goal_type s, MDB_rte_goal_type gl, uint32_t size) {
    uint64_t const frees_before = rte_free_slots_batch_frees();
    StepAnswer_t const with = search(s, gl, size, true, false);
    batched_frees += rte_free_slots_batch_frees() - frees_before;
    StepAnswer_t const without = search(s, gl, size, false, false);
    StepAnswer_t const checked = search(s, gl, size, true, true);
    ExpectSameSteps(with, without);
    ExpectSameSteps(checked, without);
    return with;
  });
  EXPECT_EQ(rte_free_slots_batch_mismatches(), mismatches_before) << "the table decided as the tree";
  EXPECT_GT(batched_frees, 10000u) << "the finishes freed through the table";
  EXPECT_GT(n.routed, 60u);
  EXPECT_GT(n.defragged, 0u) << "entries were moved between blocks";
}

// The far nodes' positions kept per thread answer as the node reader: two graphs open at once
// whose node ids coincide and whose positions differ, read in turn, at another resolution, and
// after one of them is closed and another graph opened in its place (its handle may be the
// closed one's); and searches with the kept positions on and off take the same steps.
TEST_F(RouteSearch_t, KeptNodePositionsAnswerAsTheNodeReader) {
  Open(WeightedGrid(30, 30, 5));
  LinkCostOnly();
  // The first graph moved north: the same records and ids, other positions.
  // (Built and placed first, and the graph it replaces closed just before it opens, so that
  // its handle is likely the closed one's.)
  auto open_other = [&](MDB_rte_nod_wa_type* wa, int32_t north, char const* name, bool replace) {
    mb::Tile_t tile;
    tile.name = name;
    mb::road::Graph_t g = mGraph;
    for (mb::road::Node_t& n : g.nodes) n.lat += north;
    tile.roadGraph = g;
    ASSERT_EQ(mb::road::BuildNod(*tile.roadGraph).nodeIds, mWritten.nodeIds) << "the same node ids";
    mb::Built_t const built = mb::Build(tile);
    mFolder.Place(built);
    if (replace) {
      mdb_fclose(&wa->nod.file);
      mdb_fclose(&wa->nod.file2);
    }
    *wa = MDB_rte_nod_wa_type{};
    wa->map_id = 78;
    ASSERT_EQ(MDB_open_nod_file(&wa->nod, built.Name().c_str(), mFolder.Host(), nullptr, 0), 0u);
  };
  MDB_rte_nod_wa_type other;
  open_other(&other, 0x2000, "ROADB", false);
  // Each node read from the graphs in turn: the kept answer against the node reader's.
  auto expect_as_read = [&](std::vector<MDB_rte_nod_wa_type*> const& was, char const* what) {
    uint32_t differ = 0;
    for (uint32_t id : mWritten.nodeIds)
      for (MDB_rte_nod_wa_type* wa : was) {
        MDB_rte_node_block_type blk;
        MDB_rte_node_info_type node;
        node.node_id = id;
        ASSERT_EQ(RTE_get_node_info(wa, &blk, &node, nullptr), 0u);
        scposn_type kept{};
        ASSERT_EQ(RTE_get_node_posn(wa, id, &kept), 0u);
        differ += kept.lat != node.posn.lat || kept.lon != node.posn.lon;
      }
    EXPECT_EQ(differ, 0u) << what;
  };
  // The whole table, then a single slot, so that every read meets the slot of another graph's
  // node of the same id.
  for (uint8_t const bits : {uint8_t{14}, uint8_t{0}}) {
    SCOPED_TRACE(testing::Message() << "slot bits " << int{bits});
    rte_node_posn_cache_slot_bits(bits);
    uint64_t const hits = rte_node_posn_cache_hits();
    for (int round = 0; round < 2; ++round) expect_as_read({&mWa, &other}, "two graphs");
    if (bits != 0) {
      EXPECT_GT(rte_node_posn_cache_hits(), hits + mWritten.nodeIds.size()) << "answered kept";
    }
    // Another graph in the second one's place, its first node read right after the second
    // graph's (the new file's handle may be the closed one's).
    scposn_type p{};
    ASSERT_EQ(RTE_get_node_posn(&other, mWritten.nodeIds[0], &p), 0u);
    open_other(&other, bits != 0 ? 0x5000 : 0x7000, bits != 0 ? "ROADC" : "ROADD", true);
    expect_as_read({&other}, "a graph opened in the closed one's place");
  }
  // Positions the table does not hold (a single slot, met by the other graph's nodes in turn)
  // taken from the node layouts of both graphs once their nodes were read; none of a node
  // the graph's layout does not hold.
  mdb_adj_block_cache_clear();
  auto read_nodes = [&](MDB_rte_nod_wa_type* wa) {
    for (uint32_t id : mWritten.nodeIds) {
      MDB_rte_node_block_type blk;
      MDB_rte_node_info_type node;
      node.node_id = id;
      MDB_adj_node_info_type recs[30];
      uint8_t cnt = 0;
      uint32_t end = 0;
      ASSERT_TRUE(mdb_adj_block_node(wa, nullptr, 0, 0, &blk, &node, recs, 30, &cnt, &end));
    }
  };
  read_nodes(&mWa);
  scposn_type none{};
  EXPECT_FALSE(mdb_adj_block_node_posn(&other, mWritten.nodeIds[1], &none)) << "no layout of that graph yet";
  read_nodes(&other);
  uint64_t const posns = mdb_adj_block_node_posns();
  expect_as_read({&mWa, &other}, "positions from the node layouts");
  EXPECT_GE(mdb_adj_block_node_posns() - posns, 2 * mWritten.nodeIds.size());
  rte_node_posn_cache_slot_bits(14);
  mdb_fclose(&other.nod.file);
  mdb_fclose(&other.nod.file2);

  std::mt19937 rnd(53);
  for (int i = 0; i < 20; ++i) {
    uint32_t const ks = rnd() % mGraph.links.size(), kg = rnd() % mGraph.links.size();
    if (ks == kg) continue;
    SCOPED_TRACE(testing::Message() << "pair " << i);
    MDB_rte_goal_type s1 = End(ks, true), g1 = End(kg, true), s2 = s1, g2 = g1;
    uint32_t const rc_kept = Find(&s1, &g1);
    MDB_rte_stats_type const kept = mStats;
    rte_node_posn_cache_enable(false);
    uint32_t const rc_read = Find(&s2, &g2);
    rte_node_posn_cache_enable(true);
    ASSERT_EQ(rc_kept, rc_read);
    EXPECT_EQ(kept.final_cost, mStats.final_cost);
    EXPECT_EQ(kept.closed_cnt, mStats.closed_cnt);
    EXPECT_EQ(kept.peak_open, mStats.peak_open);
    EXPECT_EQ(kept.clist_lookups, mStats.clist_lookups);
  }
}

TEST_F(RouteSearch_t, StartAndGoalAtOneNodeMeetAtOnce) {
  Open(WeightedGrid(5, 5, 3));
  LinkCostOnly();
  // Links 0 (0-1) and 1 (0-5) both touch node 0: start at node 0 on one, goal at node 0 on the other.
  MDB_rte_goal_type s = End(0, true), g = End(1, true);
  ASSERT_EQ(Find(&s, &g), 0u);
  EXPECT_LE(mStats.final_cost, 1u) << "a start exactly on a node costs its extra alone (0) and the meeting's turn";
  EXPECT_EQ(mdb_rte_node_node(Route()->links[0]), mWritten.nodeIds[0]);
}

TEST_F(RouteSearch_t, DirectRoutesInBuffersOfEverySizeStayInsideThem) {
  // Start and goal on one link, and on two links through one node, route without a search;
  // in a buffer of exactly the size given (no slack behind it, so that a write past its end
  // is caught) the route comes out or the call answers 2.
  Open(WeightedGrid(5, 5, 3));
  LinkCostOnly();
  MDB_rte_goal_type const oneLinkS = End(0, true, 100), oneLinkG = End(0, false, 100);
  MDB_rte_goal_type const throughS = End(0, false, 100), throughG = End(1, false, 100);
  for (auto const& [start, goal] : {std::pair{oneLinkS, oneLinkG}, std::pair{throughS, throughG}}) {
    MDB_rte_goal_type s = start, g = goal;
    ASSERT_EQ(Find(&s, &g), 0u);
    uint32_t routed = 0;
    for (uint32_t size = kRteWaNominalSize - 64; size < kRteWaNominalSize + 65536; size += 8) {
      std::unique_ptr<uint64_t[]> exact(new uint64_t[size / 8]);
      MDB_rte_goal_type s2 = start, g2 = goal;
      unsigned const rc = MDB_find_route(&mWa, &s2, &mWa, &g2, nullptr, exact.get(), size, &mCfg, &mStats, nullptr,
                                         nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                         nullptr, nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr,
                                         nullptr, nullptr, nullptr);
      ASSERT_TRUE(rc == 0 || rc == 2) << rc << " at " << size;
      routed += rc == 0;
    }
    EXPECT_GT(routed, 0u);
  }
}

TEST_F(RouteSearch_t, TightBuffersGiveARouteOrRunOutOfRoom) {
  // From the smallest buffer that routes a long pair upwards, every buffer gives a connected
  // route no cheaper than the roomy one, and the buffer below gives 2: near the smallest size
  // the search reclaims and prunes its entries, and memory that runs out after a first
  // solution ends the search with it.
  Open(WeightedGrid(16, 16, 9));
  LinkCostOnly();
  MDB_rte_goal_type s = End(0, true), g = End(static_cast<uint32_t>(mGraph.links.size() - 3), false);
  ASSERT_EQ(Find(&s, &g), 0u);
  uint32_t const best = mStats.final_cost;
  uint32_t lo = kRteWaNominalSize, hi = 4u << 20;
  while (hi - lo > 256) {
    uint32_t const mid = lo + (hi - lo) / 2;
    uint32_t const rc = Find(&s, &g, mid);
    ASSERT_TRUE(rc == 0 || rc == 2) << rc << " at " << mid;
    (rc == 0 ? hi : lo) = mid;
  }
  for (uint32_t size = hi; size < hi + 16 * 1024; size += 1024) {
    ASSERT_EQ(Find(&s, &g, size), 0u) << size;
    EXPECT_GE(mStats.final_cost, best) << size;
    ExpectConnected(s, g);
  }
  EXPECT_EQ(Find(&s, &g, lo), 2u);
}

TEST_F(RouteSearch_t, CancelAndTooSmallBuffers) {
  Open(WeightedGrid(8, 8, 5));
  LinkCostOnly();
  MDB_rte_goal_type s = End(0, true), g = End(static_cast<uint32_t>(mGraph.links.size() - 3), false);
  mProgress.answer = 0;
  EXPECT_EQ(Find(&s, &g), 1u) << "cancelled at the first report";
  EXPECT_EQ(mStats.closed_cnt, 0u) << "before any expansion";
  mProgress.answer = 1;
  EXPECT_EQ(Find(&s, &g, kRteWaNominalSize - 1), 2u);
  // A heap too small for any solution: 2, or a route when the search still fits.
  uint32_t const rc = Find(&s, &g, kRteWaNominalSize + 40000);
  EXPECT_TRUE(rc == 0 || rc == 2) << rc;
  ASSERT_EQ(Find(&s, &g), 0u);
  EXPECT_GT(mProgress.calls, 0u);
  // With the closed lists checked after every change the same route comes out.
  uint32_t const cost = mStats.final_cost;
  mCfg.validate_lists = 1;
  ASSERT_EQ(Find(&s, &g), 0u);
  EXPECT_EQ(mStats.final_cost, cost);
}

// A square grid of n x n with a corridor of len links running east from the middle of its
// east edge.
mb::road::Graph_t GridAndCorridor(uint32_t n, uint32_t len) {
  mb::road::Graph_t g = mb::road::WeightedGridGraph(n, n, 5, 0, n);
  uint32_t prev = (n / 2) * n + n - 1;
  for (uint32_t i = 0; i < len; ++i) {
    mb::road::Node_t const& p = g.nodes[prev];
    g.nodes.push_back({p.lat, p.lon + 0x4000, {}});
    mb::road::Link_t k;
    k.from = prev;
    k.to = static_cast<uint32_t>(g.nodes.size() - 1);
    k.netId = 10 + 3 * static_cast<uint32_t>(g.links.size());
    k.speedCat = 4;
    k.fromHeading = 64;
    k.toHeading = 192;
    k.length = mb::road::ModelLength(g.nodes[k.from], g.nodes[k.to]) / 256 * 256 + 256;
    g.links.push_back(k);
    prev = k.to;
  }
  return g;
}

TEST_F(RouteSearch_t, HolesOfAPrunedPathAreClosedByGapSearches) {
  // From a grid corner to the far end of a long corridor. In a tight buffer the reverse front
  // (the corridor) drops its older closed entries while the forward front fills the grid, and
  // goes on for more than 30 links into the grid before the fronts meet: its half of the
  // path has a hole between the piece near the meeting and the goal. Without the gap search
  // the path walk ends at that hole (result 1).
  Open(GridAndCorridor(24, 90));
  LinkCostOnly();
  MDB_rte_goal_type s = End(0, true), g = End(static_cast<uint32_t>(mGraph.links.size() - 1), false);
  ASSERT_EQ(Find(&s, &g), 0u);
  EXPECT_EQ(mStats.gap_searches, 0u) << "a roomy buffer drops nothing";
  uint32_t const best = mStats.final_cost;
  uint32_t const want = static_cast<uint32_t>(Dijkstra(0)[mGraph.links.back().to]);
  uint32_t closed = 0;
  for (uint8_t validate : {0, 1}) {
    mCfg.validate_lists = validate;
    for (uint32_t size = 116000; size <= 121000; size += 500) {
      uint32_t const rc = Find(&s, &g, size);
      ASSERT_TRUE(rc == 0 || rc == 2) << rc << " at " << size;
      if (rc != 0 || mStats.gap_searches == 0) continue;
      ++closed;
      ExpectConnected(s, g);
      // The route's metres: every entry's link plus the partial first one, as far as Dijkstra's.
      MDB_rte_type const* r = Route();
      EXPECT_GE(r->dist + 3 * r->link_cnt, want) << size;
      EXPECT_LE(r->dist, want + want / 50 + 3 * r->link_cnt) << size;
      EXPECT_GE(uint64_t{mStats.final_cost} + 3, best);
    }
  }
  EXPECT_GT(closed, 0u) << "some buffer needed a gap search";
}

// The grid and corridor above with a second corridor of len links west from the middle of the
// grid's west side.
mb::road::Graph_t GridAndTwoCorridors(uint32_t n, uint32_t len) {
  mb::road::Graph_t g = GridAndCorridor(n, len);
  uint32_t prev = (n / 2) * n;
  for (uint32_t i = 0; i < len; ++i) {
    mb::road::Node_t const& p = g.nodes[prev];
    g.nodes.push_back({p.lat, p.lon - 0x4000, {}});
    mb::road::Link_t k;
    k.from = prev;
    k.to = static_cast<uint32_t>(g.nodes.size() - 1);
    k.netId = 10 + 3 * static_cast<uint32_t>(g.links.size());
    k.speedCat = 4;
    k.fromHeading = 192;
    k.toHeading = 64;
    k.length = mb::road::ModelLength(g.nodes[k.from], g.nodes[k.to]) / 256 * 256 + 256;
    g.links.push_back(k);
    prev = k.to;
  }
  return g;
}

TEST_F(RouteSearch_t, GapSearchesOfSeveralRoundsEndInARouteOrNoRoom) {
  // From the far end of the west corridor to the far end of the east one. In tight buffers
  // both fronts drop entries in their corridors, gap searches run in several rounds (the piece
  // one round finds is joined into the saved path before the next round searches), and the
  // buffer runs out at last. Every result is a route or 2. (The finish of each search emptied
  // the free-slot tree, forgetting a block whose live entry had found no other slot; the next
  // free of that entry made a record that took the forgotten record for a live entry, and the
  // next gap search's defragmentation moved it as one: a crash, on the 24 x 24 grid. And a
  // meeting entry on which pruning had cut the chain lost its parent when the lists were cut
  // to the best path, so the gap step could not find it by its key: 1, on the 16 x 16 grid.)
  uint32_t const len = 90;
  uint32_t rounds = 0;
  for (uint32_t n : {16u, 24u}) {
    Open(GridAndTwoCorridors(n, len));
    LinkCostOnly();
    auto const links = static_cast<uint32_t>(mGraph.links.size());
    MDB_rte_goal_type s = End(links - 1, false), g = End(links - len - 1, false);
    ASSERT_EQ(Find(&s, &g), 0u);
    for (uint8_t validate : {0, 1}) {
      mCfg.validate_lists = validate;
      for (uint32_t size = 44000; size <= 80000; size += 1000) {
        uint32_t const rc = Find(&s, &g, size);
        ASSERT_TRUE(rc == 0 || rc == 2) << rc << " at " << size << " on the grid of " << n;
        rounds = std::max(rounds, mStats.gap_searches);
        if (rc == 0) ExpectConnected(s, g);
      }
    }
    mCfg.validate_lists = 0;
  }
  EXPECT_GE(rounds, 2u) << "a buffer in which a second round of gap searches ran";
}

// A route request end to end over a built tile: a 4 x 3 grid of named streets whose links
// the subdivision names by road references, offered by the client's map enumeration.
class CalcRoute_t : public ::testing::Test {
 protected:
  static constexpr int32_t kLat = 0x10000000, kLon = 0x08000000;
  static constexpr int32_t kStep = 0x4000;
  void SetUp() override {
    // The streets the test keeps, as it changes them.
    std::vector<mb::linkgeo::Link_t> kept;
    for (mb::linkgeo::Link_t& l : mGrid.links) {
      if (!Keep(l.nodes.front(), l.nodes.back())) continue;
      Adjust(&l);
      kept.push_back(l);
    }
    mGrid.links = kept;
    Built(false);
    ASSERT_TRUE(mb::routegrid::RoadRefs(&mFolder.Area(), mRoad.netIds, mRefs));
    Built(true);
    mMapId = mFolder.Area().map_id;
    MDB_close(&mFolder.Area());
    MDB_init_route_config_max_distance(&mCfg, X);
    mCfg.node_index_bits = 24;
    mCfg.map_cache_cap2 = 4;
    MDB_init_rte_srch_wa(&mReq);
    mReq.cfg = &mCfg;
    mReq.start_radius = 500;
    mReq.buf = mBuf.data();
    mReq.buf_size = mBuf.size() * 8;
    mReq.map_enum_cb = Enumerate;
    mReq.map_enum_ud = this;
  }
  // Whether the grid street from node a to node b is built (all of them here).
  virtual bool Keep(uint32_t, uint32_t) const { return true; }
  // Changes a grid street before it is built (none here).
  virtual void Adjust(mb::linkgeo::Link_t*) const {}
  void Built(bool refs) {
    mb::Built_t const built = mGrid.Build(mRoad, refs ? &mRefs : nullptr);
    mName = built.Name();
    ASSERT_EQ(MDB_OK, mFolder.Open(built));
    mFolder.Area().cur_lvl = mFolder.Area().min_lvl;
    mNodeIds = mb::road::BuildNod(*mRoad.tile.roadGraph).nodeIds;
  }
  // The one routable tile, offered once (twice when mTwice: kept once all the same).
  static uint8_t Enumerate(uint8_t first, MDB_rte_map_info_type* info, MDB_bbox_type const*, MDB_bbox_type const*,
                           MDB_rte_cfg_type const*, void* ud) {
    auto* self = static_cast<CalcRoute_t*>(ud);
    if (first) self->mOffered = 0;
    if (self->mOffered >= (self->mTwice ? 2 : 1)) return 1;
    ++self->mOffered;
    *info = tlx::mapbuild::routegrid::TownMapInfo(self->mMapId, self->mFolder.Host(), self->mName, kLat, kLon,
                                                  0x100000);
    info->is_base = self->mAsBase ? 1 : 0;
    return 0;
  }
  // The node and manoeuvre byte of each entry of the calculated route.
  std::vector<std::pair<uint32_t, int>> Manoeuvres() const {
    std::vector<std::pair<uint32_t, int>> out;
    for (uint32_t i = 0; i < mReq.rte->link_cnt; ++i)
      out.emplace_back(mdb_rte_node_node(mReq.rte->links[i]), mReq.rte->links[i].mnvr);
    return out;
  }
  scposn_type Near(uint32_t node) const { return {mNodes[node].lat + 40, mNodes[node].lon + 700}; }

  mb::routegrid::Grid_t mGrid{kLat, kLon, kStep};
  std::vector<mb::road::Node_t> const& mNodes = mGrid.nodes;
  std::vector<uint32_t> mNodeIds;
  mb::Bytes mRefs;
  mb::linkgeo::RoadTile_t mRoad;
  mb::TileFolder_t mFolder;
  std::string mName;
  uint32_t mMapId = 0;
  int mOffered = 0;
  bool mTwice = false;
  bool mAsBase = false;  // the tile offered as a base map
  MDB_rte_cfg_type mCfg{};
  MDB_rte_srch_wa_type mReq;
  std::vector<uint64_t> mBuf = std::vector<uint64_t>(size_t{2} << 20 >> 3);
};

TEST_F(CalcRoute_t, ARequestIsRoutedFromEndToEnd) {
  mReq.start_posn = Near(0);
  mReq.goal_posn = Near(10);
  mTwice = true;
  ASSERT_EQ(MDB_calc_route(&mReq), 0u);
  EXPECT_EQ(mCfg.map_slot_cnt, 1u) << "a map offered twice counts once";
  ASSERT_NE(mReq.rte, nullptr);
  EXPECT_EQ(static_cast<void*>(mReq.rte), static_cast<void*>(mBuf.data())) << "the route at the buffer's start";
  MDB_rte_type const* r = mReq.rte;
  ASSERT_GE(r->link_cnt, 2u);
  // The first entry is an end node of the start's link, the last one of the goal's; each
  // entry's node is a grid neighbour of the next one.
  auto model = [&](uint32_t id) {
    for (uint32_t i = 0; i < mNodeIds.size(); ++i)
      if (mNodeIds[i] == id) return static_cast<int>(i);
    return -1;
  };
  int const first = model(mdb_rte_node_node(r->links[0]));
  int const last = model(mdb_rte_node_node(r->links[r->link_cnt - 1]));
  EXPECT_TRUE(first == 0 || first == 1) << first;
  EXPECT_TRUE(last == 10 || last == 11) << last;
  for (uint32_t i = 0; i + 1 < r->link_cnt; ++i) {
    int const a = model(mdb_rte_node_node(r->links[i])), b = model(mdb_rte_node_node(r->links[i + 1]));
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    int const d = std::abs(a - b);
    EXPECT_TRUE(d == 1 || d == 4) << a << " " << b;
  }
  // Start near node 0 and goal near node 10 (two east, two north): at least four blocks.
  EXPECT_GE(r->dist, 4u * 140);
  EXPECT_LE(r->dist, 6u * 160);
}

TEST_F(CalcRoute_t, BothEndsInOneMapNeedNoBaseMap) {
  mReq.start_posn = Near(0);
  mReq.goal_posn = Near(10);
  RTE_located_type out;
  ASSERT_EQ(mdb_init_route_search(&mReq, &out, nullptr, nullptr), 0u);
  EXPECT_EQ(out.maps_joined, 1);
  EXPECT_EQ(out.have_base, 0);
  EXPECT_EQ(out.base_wa, nullptr);
  EXPECT_EQ(mReq.start_goal.map_id, mMapId);
  EXPECT_EQ(mReq.dest_goal.map_id, mMapId);
  EXPECT_EQ(mReq.start_nod_wa.map_id, mMapId) << "the start's routing graph is open";
  EXPECT_EQ(mReq.goal_nod_wa.map_id, mMapId);
  EXPECT_GT(mReq.start_off_road, 0u);
  // The start lies east of node 0 on the link to node 1: both are its end nodes.
  EXPECT_EQ(mReq.start_goal.node_a, mNodeIds[0]);
  MDB_close_rte_nod_work_area(&mReq.start_nod_wa);
  MDB_close_rte_nod_work_area(&mReq.goal_nod_wa);
}

TEST_F(CalcRoute_t, EndsWithoutRoadOrMaps) {
  mReq.start_posn = {kLat - 0x80000, kLon};  // far from every road
  mReq.goal_posn = Near(10);
  EXPECT_EQ(MDB_calc_route(&mReq), kRteStartNotFound);
  mReq.start_posn = Near(0);
  mReq.goal_posn = {kLat + 0x80000, kLon};
  EXPECT_EQ(MDB_calc_route(&mReq), kRteGoalNotFound);
  mReq.start_radius = 0;
  EXPECT_EQ(MDB_calc_route(&mReq), 1u) << "radius 0";
}

// A base map is searched with twice the radius when no map before it found a road: a start
// 700 m from the nearest street, with a radius of 500 m, is found in the tile as a base map
// and not in the same tile as a detailed map.
TEST_F(CalcRoute_t, ABaseMapIsSearchedWithTwiceTheRadius) {
  mReq.start_posn = {kLat - 700 * 107, kLon + 700};
  mReq.goal_posn = Near(10);
  EXPECT_EQ(MDB_calc_route(&mReq), kRteStartNotFound);
  mAsBase = true;
  ASSERT_EQ(MDB_calc_route(&mReq), 0u);
  EXPECT_GT(mReq.start_off_road, 500u * 107);
  EXPECT_LT(mReq.start_off_road, 1000u * 107);
}

// The manoeuvres of a calculated route over the grid without the street north from node 0:
// from the start east of node 0 the only way north is a left turn at node 1 (a T junction),
// straight over the crossing at node 5, and a right turn at node 9 (a T junction again) onto
// the goal's street east of it.
class CalcRouteT_t : public CalcRoute_t {
 protected:
  bool Keep(uint32_t a, uint32_t b) const override { return !(a == 0 && b == 4); }
};

TEST_F(CalcRouteT_t, TurnsAtTJunctionsAndTheTotals) {
  mReq.start_posn = Near(0);
  mReq.goal_posn = Near(9);
  ASSERT_EQ(MDB_calc_route(&mReq), 0u);
  MDB_rte_type const* r = mReq.rte;
  ASSERT_NE(r, nullptr);
  std::vector<std::pair<uint32_t, int>> const want = {
      {mNodeIds[1], RTE_MNVR_LEFT}, {mNodeIds[5], 0}, {mNodeIds[9], RTE_MNVR_RIGHT}};
  EXPECT_EQ(Manoeuvres(), want);
  // The totals: the partial first link plus every entry's metres; times from the speeds.
  uint64_t dist = r->first_dist;
  for (uint32_t i = 0; i < r->link_cnt; ++i) dist += r->links[i].dist;
  EXPECT_EQ(r->dist, dist);
  EXPECT_GE(r->dist, 3u * 140) << "three blocks, less the part of the first, plus the part of the last";
  EXPECT_LE(r->dist, 4u * 160);
  EXPECT_GT(r->time, r->first_time);
}

// The request's junction-view files reach the manoeuvres: the enumerator is asked, with the
// request's user data, when the route's map is looked up in them; without a file the route's
// manoeuvres stay as they are.
TEST_F(CalcRouteT_t, TheRequestsJunctionViewFilesAreAskedForTheRoutesMap) {
  struct Asked_t {
    int first = 0, next = 0;
  } asked;
  mReq.start_posn = Near(0);
  mReq.goal_posn = Near(9);
  mReq.jcv_cb = [](uint8_t first, MDB_jcv_wa_type*, void* user) -> uint32_t {
    auto* a = static_cast<Asked_t*>(user);
    ++(first ? a->first : a->next);
    return 3;
  };
  mReq.jcv_ud = &asked;
  ASSERT_EQ(MDB_calc_route(&mReq), 0u);
  EXPECT_GE(asked.first, 1);
  std::vector<std::pair<uint32_t, int>> const want = {
      {mNodeIds[1], RTE_MNVR_LEFT}, {mNodeIds[5], 0}, {mNodeIds[9], RTE_MNVR_RIGHT}};
  EXPECT_EQ(Manoeuvres(), want);
  for (uint32_t i = 0; i < mReq.rte->link_cnt; ++i) EXPECT_FALSE(mReq.rte->links[i].nl_flags & kRteNlJcv);
}

// The square of nodes 1, 2, 6 and 5 as a roundabout (one way, anticlockwise seen from
// above), without the street north from node 0.
class CalcRouteRing_t : public CalcRoute_t {
 protected:
  bool Keep(uint32_t a, uint32_t b) const override { return !(a == 0 && b == 4); }
  void Adjust(mb::linkgeo::Link_t* l) const override {
    uint32_t const a = l->nodes[0], b = l->nodes[1];
    bool const ring = (a == 1 && (b == 2 || b == 5)) || (a == 2 && b == 6) || (a == 5 && b == 6);
    if (!ring) return;
    l->type = 12;
    l->oneWay = true;
    if ((a == 1 && b == 5) || (a == 5 && b == 6)) l->nodes = {b, a};
  }
};

TEST_F(CalcRouteRing_t, EnteringAndLeavingARoundaboutByItsSecondExit) {
  mReq.start_posn = Near(0);
  mReq.goal_posn = Near(10);
  ASSERT_EQ(MDB_calc_route(&mReq), 0u);
  ASSERT_NE(mReq.rte, nullptr);
  // In at node 1, round by node 2 (its street east is the first exit), out at node 6 by the
  // second exit (north), and right at node 10 onto the goal's street.
  std::vector<std::pair<uint32_t, int>> const want = {{mNodeIds[1], RTE_MNVR_RING_ENTER},
                                                      {mNodeIds[2], 0},
                                                      {mNodeIds[6], RTE_MNVR_RING_EXIT_ACW | 1 << 6},
                                                      {mNodeIds[10], RTE_MNVR_RIGHT}};
  EXPECT_EQ(Manoeuvres(), want);
}

// Ends on two streets that meet at a node: the route is the two pieces through that node, one
// entry at the node along the goal's street, for every pair of streets of the town and ends
// near either node of each street and in its middle. (The finder missed the meeting at the
// node when a front arrived there from node 0 over link 0, the least key of the node, and
// went round the block.)
TEST_F(CalcRoute_t, EndsOnTwoStreetsMeetingAtANodeRouteThroughIt) {
  double const cos_lat = std::cos(kLat / 2147483648.0 * M_PI);
  auto metres = [&](scposn_type const& a, scposn_type const& b) {
    double const dy = a.lat - b.lat, dx = (a.lon - b.lon) * cos_lat;
    return std::sqrt(dx * dx + dy * dy) * 40076594.0 / 4294967296.0;
  };
  auto along = [&](mb::linkgeo::Link_t const& l, double f) {
    auto const& a = mNodes[l.nodes.front()];
    auto const& b = mNodes[l.nodes.back()];
    return scposn_type{static_cast<int32_t>(a.lat + f * (b.lat - a.lat)), static_cast<int32_t>(a.lon + f * (b.lon - a.lon))};
  };
  int pairs = 0;
  for (auto const& l1 : mGrid.links)
    for (auto const& l2 : mGrid.links) {
      uint32_t n = X;
      for (uint32_t a : {l1.nodes.front(), l1.nodes.back()})
        for (uint32_t b : {l2.nodes.front(), l2.nodes.back()})
          if (&l1 != &l2 && a == b) n = a;
      if (n == X) continue;
      ++pairs;
      scposn_type const at{mNodes[n].lat, mNodes[n].lon};
      for (double f1 : {0.1, 0.5, 0.9})
        for (double f2 : {0.1, 0.5, 0.9}) {
          mReq.start_posn = along(l1, f1);
          mReq.goal_posn = along(l2, f2);
          SCOPED_TRACE(::testing::Message() << "streets " << l1.nodes.front() << "-" << l1.nodes.back() << " at " << f1
                                            << " and " << l2.nodes.front() << "-" << l2.nodes.back() << " at " << f2);
          ASSERT_EQ(MDB_calc_route(&mReq), 0u);
          MDB_rte_type const* r = mReq.rte;
          ASSERT_EQ(r->link_cnt, 1u);
          EXPECT_EQ(mdb_rte_node_node(r->links[0]), mNodeIds[n]) << "the shared node";
          EXPECT_EQ(mdb_rte_node_link(r->links[0]), mReq.dest_goal.lnk) << "on along the goal's street";
          EXPECT_EQ(r->dist, r->first_dist + r->links[0].dist);
          EXPECT_NEAR(r->first_dist, metres(mReq.start_posn, at), 2.0);
          EXPECT_NEAR(r->links[0].dist, metres(at, mReq.goal_posn), 2.0);
        }
    }
  EXPECT_EQ(pairs, 68) << "ordered pairs of the 17 streets that meet at a node";
}

// Ends on the two streets of the town's corner node 3 (its only streets, to node 2 and to
// node 7), the start allowed to leave only towards that node and the goal to be reached only
// from it: the route is direct, through the node, without a search. It gets the manoeuvres
// the same path gets when it is searched (a minimum distance rules the direct route out):
// the one entry at the corner, with the corner's position and the builder's manoeuvre byte.
// (The direct route was handed back before the map cache the manoeuvre builder reads its
// graphs from was laid out, so its entry kept no position and no manoeuvre.)
TEST_F(CalcRoute_t, ADirectRouteThroughANodeGetsTheManoeuvresOfTheSearchedOne) {
  uint32_t corner = mNodeIds[3];
  RTE_calc_route_steps_type steps;
  steps.ud = &corner;
  steps.locate = [](MDB_rte_srch_wa_type* s, RTE_located_type* out, void* ud) -> unsigned {
    unsigned const rc = mdb_init_route_search(s, out, nullptr, nullptr);
    if (rc != 0) return rc;
    uint32_t const n = *static_cast<uint32_t*>(ud);
    for (MDB_rte_goal_type* g : {&s->start_goal, &s->dest_goal}) {
      if (g->node_a == n) g->flags &= ~kMdbGoalUseB;
      if (g->node_b == n) g->flags &= ~kMdbGoalUseA;
    }
    return 0;
  };
  auto between = [&](uint32_t a, uint32_t b) {
    return scposn_type{(mNodes[a].lat + mNodes[b].lat) / 2, (mNodes[a].lon + mNodes[b].lon) / 2};
  };
  struct Entry_t {
    uint32_t node, link;
    int mnvr;
    int32_t lat, lon;
    bool operator==(Entry_t const&) const = default;
  };
  struct Route_t {
    std::vector<Entry_t> entries;
    uint32_t dist = 0, mnvr_cnt = 0;
  };
  auto route = [&](uint32_t min_distance) {
    mCfg.min_distance = min_distance;
    mReq.start_posn = between(2, 3);
    mReq.goal_posn = between(3, 7);
    Route_t out;
    EXPECT_EQ(rte_calc_route(&mReq, &steps), 0u) << "minimum distance " << min_distance;
    if (mReq.rte == nullptr) return out;
    MDB_rte_type const* r = mReq.rte;
    for (uint32_t i = 0; i < r->link_cnt; ++i) {
      MDB_rte_node_id_type const& e = r->links[i];
      out.entries.push_back({mdb_rte_node_node(e), mdb_rte_node_link(e), e.mnvr, e.posn.lat, e.posn.lon});
    }
    out.dist = r->dist;
    out.mnvr_cnt = r->mnvr_cnt;
    return out;
  };
  Route_t const direct = route(0);
  Route_t const searched = route(1);
  ASSERT_EQ(direct.entries.size(), 1u);
  EXPECT_EQ(direct.entries[0].node, corner);
  EXPECT_NEAR(direct.entries[0].lat, mNodes[3].lat, 256) << "the corner's position";
  EXPECT_NEAR(direct.entries[0].lon, mNodes[3].lon, 256);
  EXPECT_EQ(direct.entries, searched.entries);
  EXPECT_EQ(direct.mnvr_cnt, searched.mnvr_cnt);
  EXPECT_NEAR(direct.dist, searched.dist, 2.0);
}

// Ends exactly on a node move onto it and forget the street's other node: routes from and to
// them are built (the path walk took the start entry's origin anchor, which has no node then,
// for a chain that missed the end and answered 1). Every pair of town nodes, against the
// town's block lengths.
TEST_F(CalcRoute_t, EndsMovedOntoNodesAreRouted) {
  for (uint32_t a = 0; a < mNodes.size(); ++a)
    for (uint32_t b = 0; b < mNodes.size(); ++b) {
      if (a == b) continue;
      mReq.start_posn = {mNodes[a].lat, mNodes[a].lon};
      mReq.goal_posn = {mNodes[b].lat, mNodes[b].lon};
      SCOPED_TRACE(::testing::Message() << "nodes " << a << " to " << b);
      ASSERT_EQ(MDB_calc_route(&mReq), 0u);
      EXPECT_TRUE(mReq.start_goal.node_a == X || mReq.start_goal.node_b == X) << "the start keeps its node alone";
      EXPECT_TRUE(mReq.dest_goal.node_a == X || mReq.dest_goal.node_b == X) << "the goal keeps its node alone";
      MDB_rte_type const* r = mReq.rte;
      ASSERT_GE(r->link_cnt, 1u);
      EXPECT_EQ(mdb_rte_node_node(r->links[0]), mNodeIds[a]);
      EXPECT_EQ(mdb_rte_node_node(r->links[r->link_cnt - 1]), mNodeIds[b]);
      // Blocks of 141 m east-west and 153 m north-south; no part of a street at either end.
      uint32_t const dx = static_cast<uint32_t>(std::abs(int(a % 4) - int(b % 4)));
      uint32_t const dy = static_cast<uint32_t>(std::abs(int(a / 4) - int(b / 4)));
      EXPECT_EQ(r->first_dist, 0u);
      EXPECT_NEAR(r->dist, dx * 141.5 + dy * 153.0, 2.0 * (dx + dy));
    }
}

}  // namespace unt_route_search_test
