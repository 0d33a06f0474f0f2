// What the user avoids reaches the route search: a route request over a built town of 7 x 7
// streets whose best path runs along its middle row, with an avoided box over the town's
// centre (prohibited, or charged per link that touches it), a dynamic-cost callback that
// charges one street, and an avoided link section. Each route's cost is checked against a
// plain Dijkstra over the builder's own model with the same links left out or charged. And
// the straight run from the start, which reads the links' kinds through the same map work
// area of the finder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "MDB_NearestLines.h"
#include "MDB_NodeAccess.h"
#include "MDB_RouteConfig.h"
#include "MDB_RouteEnds.h"
#include "MDB_Tile.h"
#include "MDB_RouteRecord.h"
#include "RTE_Avoidance.h"
#include "RTE_CalcRoute.h"
#include "RTE_NodeExpansion.h"
#include "RTE_RouteFinder.h"
#include "TLX_MapTileFolder.h"
#include "TLX_RouteGrid.h"
#include "UNT_LinkCostConfig.h"

namespace unt_avoided_route_test {

namespace mb = tlx::mapbuild;

constexpr int32_t kLat = 0x10000000, kLon = 0x08000000;
constexpr int32_t kStep = 0x4000;
constexpr uint32_t kSide = 7;
constexpr uint64_t kNone = std::numeric_limits<uint64_t>::max();

uint32_t Metres(uint32_t units) { return static_cast<uint32_t>(((uint64_t{units} * 40076594u >> 31) + 1) >> 1); }

class AvoidedRoute_t : public ::testing::Test {
 protected:
  void SetUp() override {
    Built(false);
    ASSERT_TRUE(mb::routegrid::RoadRefs(&mFolder.Area(), mRoad.netIds, mRefs));
    Built(true);
    mMapId = mFolder.Area().map_id;
    MDB_close(&mFolder.Area());
    unt_link_cost_config::LinkCostOnly(&mCfg);
    // No elevation costs and no routing levels either: a search without avoidances then runs
    // the expansion compiled without its rare terms, and one with them must not.
    mCfg.elevation_mode = 0;
    mCfg.max_lvl = 0;
    MDB_init_rte_srch_wa(&mReq);
    mReq.cfg = &mCfg;
    mReq.start_radius = 500;
    mReq.buf = mBuf.data();
    mReq.buf_size = mBuf.size() * 8;
    mReq.map_enum_cb = Enumerate;
    mReq.map_enum_ud = this;
    // From the west end of the middle row to its east end.
    mReq.start_posn = Near(At(0, 3));
    mReq.goal_posn = Near(At(kSide - 1, 3));
  }
  void Built(bool refs) {
    mb::Built_t const built = mGrid.Build(mRoad, refs ? &mRefs : nullptr);
    mName = built.Name();
    ASSERT_EQ(MDB_OK, mFolder.Open(built));
    mFolder.Area().cur_lvl = mFolder.Area().min_lvl;
    mNodeIds = mb::road::BuildNod(*mRoad.tile.roadGraph).nodeIds;
  }
  static uint8_t Enumerate(uint8_t first, MDB_rte_map_info_type* info, MDB_bbox_type const*, MDB_bbox_type const*,
                           MDB_rte_cfg_type const*, void* ud) {
    auto* self = static_cast<AvoidedRoute_t*>(ud);
    if (first) self->mOffered = 0;
    if (self->mOffered >= 1) return 1;
    ++self->mOffered;
    *info = mb::routegrid::TownMapInfo(self->mMapId, self->mFolder.Host(), self->mName, kLat, kLon, 0x100000);
    return 0;
  }

  static uint32_t At(uint32_t x, uint32_t y) { return y * kSide + x; }
  scposn_type Posn(uint32_t node) const { return {mGrid.nodes[node].lat, mGrid.nodes[node].lon}; }
  // Just east of a node, on the street east from it.
  scposn_type Near(uint32_t node) const { return {mGrid.nodes[node].lat + 40, mGrid.nodes[node].lon + 700}; }
  mb::road::Graph_t const& Model() const { return *mRoad.tile.roadGraph; }
  // The model link between two neighbouring nodes.
  mb::road::Link_t const& LinkOf(uint32_t a, uint32_t b) const {
    for (mb::road::Link_t const& l : Model().links)
      if ((l.from == a && l.to == b) || (l.from == b && l.to == a)) return l;
    ADD_FAILURE() << "no link " << a << "-" << b;
    return Model().links.front();
  }
  // The box over the nodes [x0, x1] x [y0, y1], a quarter step past them on every side.
  MDB_bbox_type Box(uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1) const {
    return {Posn(At(x0, y1)).lat + kStep / 4, Posn(At(x1, y0)).lon + kStep / 4, Posn(At(x0, y0)).lat - kStep / 4,
            Posn(At(x0, y0)).lon - kStep / 4};
  }
  // Whether the straight street of l touches the box (every street runs straight from node
  // to node, along a row or a column).
  bool Touches(mb::road::Link_t const& l, MDB_bbox_type const& b) const {
    scposn_type const p = Posn(l.from), q = Posn(l.to);
    return std::max(p.lat, q.lat) >= b.south && std::min(p.lat, q.lat) <= b.north &&
           std::max(p.lon, q.lon) >= b.west && std::min(p.lon, q.lon) <= b.east;
  }

  // Metres from the start node to the goal node over the model, each link costing its metres
  // plus extra(link) (kNone: left out).
  template <typename Extra>
  uint64_t Dijkstra(uint32_t from, uint32_t to, Extra&& extra) const {
    std::vector<uint64_t> d(mGrid.nodes.size(), kNone);
    std::vector<bool> done(d.size());
    d[from] = 0;
    for (;;) {
      uint32_t best = 0xFFFFFFFF;
      for (uint32_t n = 0; n < d.size(); ++n)
        if (!done[n] && d[n] != kNone && (best == 0xFFFFFFFF || d[n] < d[best])) best = n;
      if (best == 0xFFFFFFFF) break;
      done[best] = true;
      for (mb::road::Link_t const& l : Model().links) {
        if (l.from != best && l.to != best) continue;
        uint64_t const x = extra(l);
        if (x == kNone) continue;
        uint32_t const next = l.from == best ? l.to : l.from;
        d[next] = std::min(d[next], d[best] + Metres(l.length) + x);
      }
    }
    return d[to];
  }

  // The model nodes the route passes, in order.
  std::vector<int> RouteNodes() const {
    std::vector<int> out;
    for (uint32_t i = 0; i < mReq.rte->link_cnt; ++i) {
      uint32_t const id = mdb_rte_node_node(mReq.rte->links[i]);
      auto const it = std::find(mNodeIds.begin(), mNodeIds.end(), id);
      out.push_back(it == mNodeIds.end() ? -1 : static_cast<int>(it - mNodeIds.begin()));
    }
    return out;
  }
  bool Passes(uint32_t a, uint32_t b) const {
    std::vector<int> const n = RouteNodes();
    for (size_t i = 0; i + 1 < n.size(); ++i)
      if ((n[i] == static_cast<int>(a) && n[i + 1] == static_cast<int>(b)) ||
          (n[i] == static_cast<int>(b) && n[i + 1] == static_cast<int>(a)))
        return true;
    return false;
  }

  // Routes the request: its status, with the route's cost against want (the ends lie a few
  // metres east of their nodes, and each link's metres are rounded by the reader).
  void ExpectRouteCosting(uint64_t want) {
    ASSERT_EQ(MDB_calc_route(&mReq), 0u);
    ASSERT_NE(mReq.rte, nullptr);
    EXPECT_EQ(mReq.attempt_cnt, 1) << "routed at the first attempt, nothing loosened";
    EXPECT_NEAR(static_cast<double>(mReq.stats.final_cost), static_cast<double>(want), 24.0);
  }

  // An end at node `from` of the street to node `to`.
  MDB_rte_goal_type End(uint32_t from, uint32_t to, uint32_t flags) const {
    mb::road::Link_t const& l = LinkOf(from, to);
    MDB_rte_goal_type e;
    mdb_initialize_goal_type(&e, mMapId);
    bool const fwd = l.from == from;
    e.node_a = mNodeIds[l.from];
    e.node_b = mNodeIds[l.to];
    e.node_b_num = 1;
    e.lnk = l.netId;
    e.dist_a = fwd ? 0 : l.length;
    e.dist_b = l.length - e.dist_a;
    e.flags = flags | (4u << 12) | (4u << 19);
    e.posn = Posn(from);
    e.seg_start = e.posn;
    return e;
  }
  // The route finder between two ends, over the built map; its answer.
  uint32_t FindRoute(MDB_rte_goal_type s, MDB_rte_goal_type g, MDB_rte_stats_type* stats) {
    MDB_work_area_tag_type map;
    MDB_create_work_area(&map);
    EXPECT_EQ(MDB_open(&map, mName.c_str(), nullptr, mFolder.Host()), 0u);
    MDB_rte_nod_wa_type start_nod{}, goal_nod{};
    EXPECT_EQ(MDB_open_rte_nod_work_area(&map, &start_nod, 1, 1), 0u);
    EXPECT_EQ(MDB_open_rte_nod_work_area(&map, &goal_nod, 1, 1), 0u);
    uint32_t const rc =
        MDB_find_route(&start_nod, &s, &goal_nod, &g, nullptr, mBuf.data(), static_cast<uint32_t>(mBuf.size() * 8),
                       &mCfg, stats, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                       nullptr, nullptr, nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                       nullptr, nullptr);
    MDB_close_rte_nod_work_area(&start_nod);
    MDB_close_rte_nod_work_area(&goal_nod);
    MDB_close(&map);
    MDB_destroy_work_area(&map);
    return rc;
  }

  mb::routegrid::Grid_t mGrid{kLat, kLon, kStep, kSide, kSide, 0};
  std::vector<uint32_t> mNodeIds;
  mb::Bytes mRefs;
  mb::linkgeo::RoadTile_t mRoad;
  mb::TileFolder_t mFolder;
  std::string mName;
  uint32_t mMapId = 0;
  int mOffered = 0;
  MDB_rte_cfg_type mCfg{};
  MDB_rte_srch_wa_type mReq;
  std::vector<uint64_t> mBuf = std::vector<uint64_t>(size_t{2} << 20 >> 3);
};

uint64_t NoExtra(mb::road::Link_t const&) { return 0; }

TEST_F(AvoidedRoute_t, AProhibitedBoxKeepsTheRouteOutAndAChargedOneCostsWhatItSays) {
  uint32_t const s = At(0, 3), g = At(kSide - 1, 3);
  // Without a box the route runs along the middle row, searched by the expansion without its
  // rare terms.
  uint64_t const lean = rte_expansion_searches(0);
  ExpectRouteCosting(Dijkstra(s, g, NoExtra));
  EXPECT_TRUE(Passes(At(3, 3), At(4, 3)));
  EXPECT_EQ(rte_expansion_searches(0), lean + 1);

  // The box over the centre's 3 x 3 nodes, as the user sets it: the route goes round it,
  // over streets a whole step from its edges (their straight lines lie within the widened
  // box, their real lines outside the box), as long as a Dijkstra without the box's streets.
  MDB_bbox_type const box = Box(2, 2, 4, 4);
  mCfg.avoid_areas = &box;
  mCfg.avoid_area_cnt = 1;
  ASSERT_EQ(mCfg.avoid_area_cost, RTE_COST_PROHIBITED);
  uint64_t const around = Dijkstra(s, g, [&](mb::road::Link_t const& l) { return Touches(l, box) ? kNone : 0; });
  ASSERT_GE(around, Dijkstra(s, g, NoExtra) + 3 * Metres(LinkOf(At(0, 0), At(1, 0)).length));
  uint64_t const whole = rte_expansion_searches(RTE_EXP_ALL);
  ExpectRouteCosting(around);
  EXPECT_EQ(rte_expansion_searches(RTE_EXP_ALL), whole + 1) << "the box needs the expansion with every term";
  for (int n : RouteNodes()) {
    ASSERT_GE(n, 0);
    EXPECT_FALSE(Posn(n).lat >= box.south && Posn(n).lat <= box.north && Posn(n).lon >= box.west &&
                 Posn(n).lon <= box.east)
        << "node " << n << " inside the box";
  }
  EXPECT_EQ(mReq.relaxed, 0);

  // Charged, not prohibited: each traversal of a street touching the box pays the area cost
  // (in the distance model times time_to_distance). A small charge keeps the middle row,
  // a large one sends the route round.
  for (uint32_t const cost : {2u, 40u}) {
    SCOPED_TRACE(cost);
    mCfg.avoid_area_cost = cost;
    uint64_t const charge = uint64_t{cost} * mCfg.time_to_distance;
    uint64_t const want = Dijkstra(s, g, [&](mb::road::Link_t const& l) { return Touches(l, box) ? charge : 0; });
    ExpectRouteCosting(want);
    EXPECT_EQ(Passes(At(3, 3), At(4, 3)), want < around) << "through the box only while that is cheaper";
  }
}

// A dynamic-cost callback that charges one street of the middle row: the route leaves it for
// the cheapest way round, as a Dijkstra with that street charged gives.
TEST_F(AvoidedRoute_t, ADynamicCostMovesTheRouteOffTheChargedStreet) {
  uint32_t const s = At(0, 3), g = At(kSide - 1, 3);
  struct Charge_t {
    uint32_t link = 0, answer = 0;
    uint32_t asked = 0;
  } charge;
  charge.link = LinkOf(At(3, 3), At(4, 3)).netId;
  charge.answer = 8 * 60;  // distance model: an eighth of it, times time_to_distance
  mReq.dyn_cost_cb = [](RTE_dyn_cost_rec_type const* rec, void* ud) -> uint32_t {
    auto* c = static_cast<Charge_t*>(ud);
    ++c->asked;
    return (rec->link_id & 0xFFFFFF) == c->link ? c->answer : 0;
  };
  mReq.dyn_cost_ud = &charge;
  ASSERT_EQ(mCfg.dyn_cost_on, 1);
  uint64_t const extra = uint64_t{charge.answer / 8} * mCfg.time_to_distance;
  uint64_t const want = Dijkstra(s, g, [&](mb::road::Link_t const& l) { return l.netId == charge.link ? extra : 0; });
  ASSERT_GT(want, Dijkstra(s, g, NoExtra));
  ExpectRouteCosting(want);
  EXPECT_GT(charge.asked, 0u);
  EXPECT_FALSE(Passes(At(3, 3), At(4, 3)));
  // Switched off in the configuration, the callback is not asked.
  mCfg.dyn_cost_on = 0;
  charge.asked = 0;
  ExpectRouteCosting(Dijkstra(s, g, NoExtra));
  EXPECT_EQ(charge.asked, 0u);
  EXPECT_TRUE(Passes(At(3, 3), At(4, 3)));
}

// An avoided link section over a whole street of the middle row (from one of its nodes to the
// other): its cost is paid when the route uses it, so a high one sends the route round.
TEST_F(AvoidedRoute_t, AnAvoidedSectionIsPaidWhereTheRouteUsesIt) {
  uint32_t const s = At(0, 3), g = At(kSide - 1, 3);
  mb::road::Link_t const& l = LinkOf(At(3, 3), At(4, 3));
  RTE_avoid_seg_type seg{mMapId, l.netId, mNodeIds[l.from], mNodeIds[l.to], 0, 0, 0xFFFF, 0xFFFF};
  mCfg.avoid_seg_list = &seg;
  mCfg.avoid_seg_cnt = 1;
  for (uint32_t const cost : {1u, 30u}) {
    SCOPED_TRACE(cost);
    seg.seg_cost = cost;
    uint64_t const extra = uint64_t{cost} * mCfg.time_to_distance;
    uint64_t const want = Dijkstra(s, g, [&](mb::road::Link_t const& k) { return k.netId == l.netId ? extra : 0; });
    ExpectRouteCosting(want);
    EXPECT_NE(seg.seg_idx_a, 0xFFFF) << "the section's line-point indexes are stored back";
    EXPECT_EQ(Passes(At(3, 3), At(4, 3)), cost == 1u);
  }
}

// The straight run from the start: a start that may only leave east along the middle row,
// with a distance budget of three and a half streets beyond its first one, follows the row
// straight over the crossings (the finder's map work area gives the straight-on test the
// links' kinds) before the search spreads out.
TEST_F(AvoidedRoute_t, TheStraightRunFromTheStartGoesOnOverTheCrossings) {
  uint32_t const street = Metres(LinkOf(At(0, 3), At(1, 3)).length);
  mCfg.dist_budget = street * 9 / 2;
  MDB_rte_stats_type stats{};
  EXPECT_EQ(FindRoute(End(At(0, 3), At(1, 3), kMdbGoalUseB), End(At(3, 6), At(4, 6), kMdbGoalUseA | kMdbGoalUseB),
                      &stats),
            0u);
  EXPECT_GE(stats.straight_steps, 3u) << "over the crossings at nodes 2, 3 and 4 of the row";
  EXPECT_EQ(stats.straight_map_id, mMapId);
  EXPECT_TRUE(stats.straight_node == mNodeIds[At(3, 3)] || stats.straight_node == mNodeIds[At(4, 3)])
      << "the run's last step was taken from a node of the row";
}

// An avoided area over the middle of the row's street from node 4 to node 5, just past the
// straight run from the start (which ends at node 4): the route still goes round it, as long
// as a Dijkstra without that street, not straight on along the row.
TEST_F(AvoidedRoute_t, AnAreaPastTheStraightRunIsStillAvoided) {
  uint32_t const street = Metres(LinkOf(At(0, 3), At(1, 3)).length);
  mCfg.dist_budget = street * 7 / 2;
  scposn_type const a = Posn(At(4, 3));
  MDB_bbox_type const box{a.lat + kStep / 8, a.lon + kStep * 5 / 8, a.lat - kStep / 8, a.lon + kStep * 3 / 8};
  mCfg.avoid_areas = &box;
  mCfg.avoid_area_cnt = 1;
  ASSERT_EQ(mCfg.avoid_area_cost, RTE_COST_PROHIBITED);
  uint32_t const s = At(0, 3), g = At(6, 3);
  uint64_t const around = Dijkstra(s, g, [&](mb::road::Link_t const& l) { return Touches(l, box) ? kNone : 0; });
  ASSERT_GE(around, Dijkstra(s, g, NoExtra) + street) << "the way round is longer by two cross streets";
  MDB_rte_stats_type stats{};
  ASSERT_EQ(FindRoute(End(s, At(1, 3), kMdbGoalUseB), End(g, At(5, 3), kMdbGoalUseA | kMdbGoalUseB), &stats), 0u);
  EXPECT_GE(stats.straight_steps, 3u) << "the run went on over nodes 1, 2 and 3";
  EXPECT_NEAR(static_cast<double>(stats.final_cost), static_cast<double>(around), 24.0);
}

}  // namespace unt_avoided_route_test
