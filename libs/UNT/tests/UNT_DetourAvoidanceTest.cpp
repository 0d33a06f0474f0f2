// Main-road test, detour depth, approximate distances and the avoidable-detour verdict.
#include <gtest/gtest.h>

#include <cmath>

#include "MDB_Coordinates.h"
#include "MDB_NodeAdjacency.h"
#include "MDB_RouteConfig.h"
#include "RTE_DetourAvoidance.h"
#include "RTE_SearchLists.h"
#include "RTE_WorkArea.h"

namespace unt_detour_avoidance_test {

struct MainRoadCase_t {
  char const* what;
  uint8_t on, single_on;
  uint16_t single;
  uint8_t vehicle;
  uint8_t road_class, speed_class, offset, mph;
  bool main;
};

TEST(DetourAvoidance, MainRoadTable) {
  // Speeds: km/h category bases 0,10,30,50,70,90,100,130 and mph 0,5,20,30,40,55,65,80, plus
  // 5 a step.
  MainRoadCase_t const cases[] = {
      {"switch off: not even an always-main class", 0, 0, 55, 0, 1, 7, 0, 1, false},
      {"class threshold 255", 1, 0, 55, 0, 0, 7, 0, 1, false},
      {"classes 4-14 default to never", 1, 0, 55, 0, 14, 7, 0, 1, false},
      {"classes above the table", 1, 0, 55, 0, 20, 7, 0, 1, false},
      {"threshold 0 without a speed lookup (bad speed class)", 1, 0, 55, 0, 1, 9, 0, 0, true},
      {"80 km/h counts as 49 mph and meets 49", 1, 0, 55, 0, 2, 4, 2, 0, true},
      {"75 km/h counts as 46 mph", 1, 0, 55, 0, 2, 4, 1, 0, false},
      {"49 mph below 55", 1, 0, 55, 0, 3, 3, 3, 1, false},
      {"55 mph meets 55", 1, 0, 55, 0, 3, 5, 0, 1, true},
      {"failed lookup counts as main", 1, 0, 55, 0, 3, 8, 0, 1, true},
      {"truck on a class with a threshold", 1, 0, 55, 6, 3, 1, 0, 1, true},
      {"single threshold replaces the class's", 1, 1, 40, 0, 3, 4, 0, 1, true},
      {"single threshold, below it", 1, 1, 60, 0, 3, 5, 0, 1, false},
      {"single threshold also over a 0 class", 1, 1, 60, 0, 1, 3, 0, 1, false},
      {"single threshold ignores the truck rule", 1, 1, 60, 6, 3, 3, 0, 1, false},
      {"single threshold still honours 255", 1, 1, 0, 0, 0, 7, 0, 1, false},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.what);
    RTE_detour_cfg_type d;
    rte_init_detour_config(&d);
    d.on = c.on;
    d.single_thresh_on = c.single_on;
    d.single_thresh = c.single;
    MDB_rte_cfg_type cfg{};
    cfg.vehicle_kind = c.vehicle;
    EXPECT_EQ(RTE_is_avoid_detour(&cfg, &d, c.road_class, c.speed_class, c.offset, c.mph), c.main);
  }
}

TEST(DetourAvoidance, Defaults) {
  RTE_detour_cfg_type d;
  rte_init_detour_config(&d);
  EXPECT_EQ(d.on, 1);
  EXPECT_EQ(d.class_thresh[0], 255);
  EXPECT_EQ(d.class_thresh[1], 0);
  EXPECT_EQ(d.class_thresh[2], 49);
  EXPECT_EQ(d.class_thresh[3], 55);
  for (int c = 4; c < 15; ++c) EXPECT_EQ(d.class_thresh[c], 255) << c;
  EXPECT_EQ(d.single_thresh_on, 0);
  EXPECT_EQ(d.single_thresh, 55);
  EXPECT_EQ(d.max_detour_km, 6);
}

TEST(DetourAvoidance, AdjacencyFieldsReachTheTest) {
  RTE_detour_cfg_type d;
  rte_init_detour_config(&d);
  MDB_rte_cfg_type cfg{};
  RTE_wa_type wa;
  wa.cfg = &cfg;
  MDB_adj_node_info_type adj;
  adj.adj_class = 2 << 2;           // road class 2 in attribute bits 10-14
  adj.adj_flags = 4u << 14;         // speed class 4
  adj.adj_attr_lo = 2;              // offset 2, km/h: 80 km/h
  EXPECT_FALSE(RTE_is_adj_avoid_detour(&wa, &adj)) << "no settings: no main road";
  wa.detour_cfg = &d;
  EXPECT_TRUE(RTE_is_adj_avoid_detour(&wa, &adj));
  adj.adj_attr_lo = 1;  // 75 km/h
  EXPECT_FALSE(RTE_is_adj_avoid_detour(&wa, &adj));
  adj.adj_attr_lo = 2 | 8;  // 50 mph
  EXPECT_TRUE(RTE_is_adj_avoid_detour(&wa, &adj));
  d.on = 0;
  EXPECT_FALSE(RTE_is_adj_avoid_detour(&wa, &adj));
}

TEST(DetourAvoidance, DepthFollowsThePathOffTheMainRoad) {
  struct Case_t {
    char const* what;
    bool parent_main, child_main;
    uint8_t parent_depth;
    int32_t marker;
    uint8_t want;
  } const cases[] = {
      {"child on a main road", true, true, 7, 0, 0},
      {"parent off the road for a while", false, false, 3, 0, 4},
      {"parent depth saturates", false, false, 255, 0, 255},
      {"leaves the main road", true, false, 0, 0, 1},
      {"leaves the main road at marker -1", true, false, 0, -1, 0},
      {"never was on one", false, false, 0, 0, 0},
  };
  for (auto const& c : cases) {
    SCOPED_TRACE(c.what);
    RTE_list_entry_base_tag parent{}, child{};
    parent.attr = c.parent_main ? RTE_ATTR_MAIN_ROAD : 0;
    parent.aux_cnt = c.parent_depth;
    child.attr = c.child_main ? RTE_ATTR_MAIN_ROAD : 0;
    child.link_id = 0xABCDEF;
    child.aux_cnt = 9;
    rte_set_avoid_detour_depth(nullptr, &parent, &child, c.marker, 0);
    EXPECT_EQ(child.aux_cnt, c.want);
    EXPECT_EQ(child.link_id, 0xABCDEFu) << "the link id is kept";
  }
}

// Metres along the sphere (haversine), an independent check of the octagonal estimate.
double Haversine(scposn_type const& a, scposn_type const& b) {
  double const k = M_PI / 2147483648.0;
  double const la = a.lat * k, lb = b.lat * k, dl = (b.lon - a.lon) * k;
  double const h = std::sin((lb - la) / 2) * std::sin((lb - la) / 2) +
                   std::cos(la) * std::cos(lb) * std::sin(dl / 2) * std::sin(dl / 2);
  return 2 * 6378137.0 * std::asin(std::sqrt(h));
}

TEST(DetourAvoidance, ApproximateDistanceStaysNearTheTrueOne) {
  scposn_type const o{0x23000000, 0x01000000};  // about 49 degrees north
  // Offsets of a few hundred metres to a few kilometres in several directions.
  int32_t const d[][2] = {{0, 20000}, {20000, 0}, {20000, 20000}, {-30000, 9000}, {5000, -60000}, {-70000, -35000}};
  for (auto const& v : d) {
    scposn_type const p{o.lat + v[0], o.lon + v[1]};
    double const truth = Haversine(o, p);
    uint32_t const est = rte_detour_approx_dist_m(o, p);
    EXPECT_NEAR(est, truth, truth * 0.04) << v[0] << "," << v[1];
    EXPECT_EQ(est, rte_detour_approx_dist_m(p, o)) << "symmetric";
  }
  EXPECT_EQ(rte_detour_approx_dist_m(o, o), 0u);
}

TEST(DetourAvoidance, VerdictFromTheWalk) {
  // Along a parallel road west to east at 49 degrees north: one metre is about 163 semicircles
  // of longitude there, 107 of latitude.
  scposn_type const start{0x23000000, 0};
  scposn_type const exit{0x23000000, 163 * 1000};    // about 1000 m east
  scposn_type const short_of{0x23000000, 163 * 800};  // reached point short of the exit
  scposn_type const beyond{0x23000000, 163 * 1300};   // reached point beyond it
  uint32_t len = 0;
  // Short of the exit: walked + the rest to the exit.
  EXPECT_TRUE(rte_detour_is_avoidable(start, exit, short_of, 900, 6000, &len));
  EXPECT_NEAR(len, 900 + 200, 10);
  // Beyond the exit: the overshoot is taken off the walk.
  EXPECT_TRUE(rte_detour_is_avoidable(start, exit, beyond, 1500, 6000, &len));
  EXPECT_NEAR(len, 1500 - 300, 10);
  // Beyond it on the first step: the straight distance to the exit.
  EXPECT_TRUE(rte_detour_is_avoidable(start, exit, beyond, 0, 6000, &len));
  EXPECT_NEAR(len, 1000, 10);
  // The length must be below the maximum.
  EXPECT_FALSE(rte_detour_is_avoidable(start, exit, short_of, 5900, 6000, &len));
  EXPECT_FALSE(rte_detour_is_avoidable(start, exit, beyond, 0, 900, &len)) << len;
}

}  // namespace unt_detour_avoidance_test

#include "UNT_RestrictionGraph.h"

namespace unt_detour_avoidance_test {

namespace mb = tlx::mapbuild;

// n nodes west to east about a kilometre apart, link i from node i to i + 1 with netId 10 + 3i.
// The builder writes no access bits on links; with an access mask of 0 the map marks no
// vehicle, which passes a car unless carpool lanes are avoided.
mb::road::Graph_t KilometreRow(uint32_t n) {
  mb::road::Graph_t g = unt_restriction_graph::Row(n);
  g.accessMask = 0;
  for (uint32_t i = 0; i < n; ++i) g.nodes[i].lon = static_cast<int32_t>(0x08000000 + i * 0x1C000);
  for (uint32_t i = 0; i + 1 < n; ++i) {
    g.links[i].length = mb::road::ModelLength(g.nodes[i], g.nodes[i + 1]) / 256 * 256 + 256;
  }
  return g;
}

class DetourWalk : public unt_restriction_graph::RestrictionGraph_t {
 public:
  void SetUp() override {
    rte_init_detour_config(&mDcfg);
    mWa.cfg = &mCfg;
    mWa.detour_cfg = &mDcfg;
  }

  // Starts at node 0 on link 0 and walks forward to the exit on link `exit_link` (at the node
  // where that link starts); the verdict, or -1 for a failed walk.
  // With exit_at_start the exit lies where the walk starts, as on a road that loops back.
  int Walk(uint32_t exit_link, uint32_t stop_link = 0xFFFFFFFF, bool exit_at_start = false) {
    path_node_info_type start, exit;
    start.node_id = mWritten.nodeIds[0];
    start.link_id = mGraph.links[0].netId;
    EXPECT_EQ(get_node_pos(&mWa, &mNod(), start.node_id, &start.posn), 0u);
    exit.node_id = mWritten.nodeIds[exit_link];
    exit.link_id = mGraph.links[exit_link].netId;
    EXPECT_EQ(get_node_pos(&mWa, &mNod(), exit.node_id, &exit.posn), 0u);
    if (exit_at_start) exit.posn = start.posn;
    uint8_t verdict = 7;
    unsigned const s = search_avoid_detour_path(&mWa, &mNod(), &start, &exit, 1, stop_link, &verdict);
    return s == 0 ? verdict : -1;
  }
  MDB_rte_nod_wa_type& mNod() { return RestrictionGraph_t::mWa; }
  uint32_t Net(uint32_t link) const { return mGraph.links[link].netId; }

  MDB_rte_cfg_type mCfg{};
  RTE_detour_cfg_type mDcfg{};
  RTE_wa_type mWa{};
};

TEST_F(DetourWalk, PositionsAreKilometresApart) {
  ASSERT_NO_FATAL_FAILURE(Open(KilometreRow(3)));
  scposn_type a, b;
  ASSERT_EQ(get_node_pos(&mWa, &mNod(), mWritten.nodeIds[0], &a), 0u);
  ASSERT_EQ(get_node_pos(&mWa, &mNod(), mWritten.nodeIds[1], &b), 0u);
  EXPECT_NEAR(Haversine(a, b), 990, 15);
  // One kilometre east along heading 64 lands near the next node.
  scposn_type const est = rte_detour_estimate_position(a, 64, 990);
  EXPECT_LT(Haversine(est, b), 10);
  EXPECT_LT(Haversine(rte_detour_estimate_position(a, 0, 500), scposn_type{a.lat + 53585, a.lon}), 2) << "north";
}

TEST_F(DetourWalk, ReachesTheExitWithinTheMaximum) {
  ASSERT_NO_FATAL_FAILURE(Open(KilometreRow(10)));
  EXPECT_EQ(Walk(3), 1) << "about 2 km back to the main road";
  EXPECT_EQ(Walk(0), 1) << "exit on the first step";
}

TEST_F(DetourWalk, AWalkLongerThanTheMaximumEndsWithoutAVerdict) {
  ASSERT_NO_FATAL_FAILURE(Open(KilometreRow(10)));
  // The walk to link 8 passes 7 km before it gets there: over the default 6 km. Had it gone
  // on, the exit lying back at the start would make the overshoot cancel the walk.
  EXPECT_EQ(Walk(8, 0xFFFFFFFF, true), 0);
  EXPECT_EQ(Walk(6, 0xFFFFFFFF, true), 1) << "arrives after 6 km, within the maximum";
  // With a larger maximum the longer walk arrives too.
  mDcfg.max_detour_km = 9;
  EXPECT_EQ(Walk(8, 0xFFFFFFFF, true), 1);
}

TEST_F(DetourWalk, StopLinkEndsTheWalk) {
  ASSERT_NO_FATAL_FAILURE(Open(KilometreRow(6)));
  EXPECT_EQ(Walk(3, Net(0)), 0) << "a start on the stop link gives 0 at once";
  EXPECT_EQ(Walk(3, Net(2)), 0) << "the stop link lies before the exit";
  EXPECT_EQ(Walk(3, Net(4)), 1) << "a stop link beyond the exit is never reached";
}

TEST_F(DetourWalk, DeniedAccessEndsTheWalk) {
  // A set access bit closes a link to that vehicle kind, as node expansion reads it.
  auto g = KilometreRow(6);
  g.accessMask = 0x3FF;
  g.links[2].access = 1;  // closed to cars
  ASSERT_NO_FATAL_FAILURE(Open(g));
  EXPECT_EQ(Walk(1), 1) << "the exit lies before the closed link";
  EXPECT_EQ(Walk(2), 0) << "the exit's own link is closed";
  EXPECT_EQ(Walk(3), 0) << "the walk would pass the closed link";
  // A link closed to every kind but the carpool and bus kinds stays open to cars unless
  // carpool lanes are avoided.
  g.links[2].access = 0x3FF & 0xFDF1;
  ASSERT_NO_FATAL_FAILURE(Open(g));
  EXPECT_EQ(Walk(3), 1);
  mCfg.avoid_carpool = 1;
  EXPECT_EQ(Walk(3), 0);
}

}  // namespace unt_detour_avoidance_test

#include "MDB_RouteRecord.h"
#include "RTE_RouteFinder.h"
#include "RTE_RouteResult.h"
#include "RTE_SolutionPath.h"

namespace unt_detour_avoidance_test {

// A main road west to east, A (1) - B (2) - C (3) - D (4) - E (5), one network link (10) that
// bends north through C, about a kilometre a stretch, reached from Z (0) over link 5; and a
// service road (link 40, a class that is never a main road) straight from B through S (6) to
// D, some 230 m shorter than the main road's bend.
mb::road::Graph_t ServiceRoad() {
  mb::road::Graph_t g;
  int32_t const lat = 0x10000000, lon = 0x08000000, km = 0x1C000, north = 0x7000;
  g.accessMask = 0;
  g.nodes = {{lat, lon - km, {}},         {lat, lon, {}},          {lat, lon + km, {}},
             {lat + north, lon + 2 * km, {}}, {lat, lon + 3 * km, {}}, {lat, lon + 4 * km, {}},
             {lat, lon + 2 * km, {}}};
  auto link = [&](uint32_t from, uint32_t to, uint32_t net, uint8_t type, uint8_t h1) {
    mb::road::Link_t k;
    k.from = from;
    k.to = to;
    k.netId = net;
    k.type = type;
    k.speedCat = 4;
    k.fromHeading = h1;
    k.toHeading = static_cast<uint8_t>(h1 + 128);
    k.length = mb::road::ModelLength(g.nodes[from], g.nodes[to]) / 256 * 256 + 256;
    g.links.push_back(k);
  };
  link(0, 1, 5, 1, 64);
  link(1, 2, 10, 1, 64);
  link(2, 3, 10, 1, 45);
  link(3, 4, 10, 1, 83);
  link(4, 5, 10, 1, 64);
  link(2, 6, 40, 6, 64);
  link(6, 4, 40, 6, 64);
  g.nodesPerBlock = 32;
  return g;
}

// Routes from Z to E through the route finder with the search steps of the build, the
// detour settings given to the search.
class ServiceRoad_t : public unt_restriction_graph::RestrictionGraph_t {
 public:
  ServiceRoad_t() : mBuf(size_t{4} << 20 >> 3) {}

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(Open(ServiceRoad()));
    LinkCostOnly(&mCfg);
    rte_init_detour_config(&mDcfg);
  }

  // The build's own steps, the detour settings in force from the start entries on.
  static unsigned Seed(RTE_wa_type* wa, RTE_srch_wa_type* srch, MDB_rte_goal_type* end, uint8_t at_b, void* ud) {
    auto* self = static_cast<ServiceRoad_t*>(ud);
    wa->detour_cfg = self->mDetour ? &self->mDcfg : nullptr;
    return rte_find_route_default_steps().seed(wa, srch, end, at_b, nullptr);
  }
  static unsigned Build(RTE_wa_type* wa, MDB_rte_type** rte, uint8_t** mem_end, void*) {
    _mdb_rte_node_link_t* first = nullptr;
    if (unsigned const s = rte_extract_solution_path(wa, wa->rte_hdr, &first)) return s;
    // Room behind the entries for the manoeuvres' split entries.
    if (unsigned const s = reorg_rte_heap(wa, first, wa->rte_hdr, 2 * wa->rte_hdr->link_cnt + 8, mem_end)) return s;
    *rte = wa->rte_hdr;
    return 0;
  }

  // The network links of the route from Z to E, in order, one per change.
  std::vector<uint32_t> Route(bool detour) {
    mDetour = detour;
    MDB_rte_goal_type s = End(0, true), g = End(4, false);
    RTE_find_route_args_type a;
    a.start_nod = &mWa;
    a.start = &s;
    a.goal_nod = &mWa;
    a.goal = &g;
    a.buf = mBuf.data();
    a.buf_size = static_cast<uint32_t>(mBuf.size() * 8);
    a.cfg = &mCfg;
    a.stats = &mStats;
    RTE_find_route_steps_type steps = rte_find_route_default_steps();
    steps.seed = &Seed;
    steps.build = &Build;
    steps.ud = this;
    std::vector<uint32_t> links;
    unsigned const rc = rte_find_route(&a, &steps);
    EXPECT_EQ(rc, 0u);
    if (rc != 0) return links;
    auto const* r = reinterpret_cast<MDB_rte_type const*>(mBuf.data());
    for (uint32_t i = 0; i < r->link_cnt; ++i) {
      uint32_t const l = mdb_rte_node_link(r->links[i]);
      if (links.empty() || links.back() != l) links.push_back(l);
    }
    return links;
  }

  std::vector<uint64_t> mBuf;
  MDB_rte_cfg_type mCfg{};
  MDB_rte_stats_type mStats{};
  RTE_detour_cfg_type mDcfg{};
  bool mDetour = false;
};

TEST_F(ServiceRoad_t, DetourAvoidanceKeepsTheRouteOnTheMainRoad) {
  // Shortest mode: without detour avoidance the service road saves the bend.
  EXPECT_EQ(Route(false), (std::vector<uint32_t>{10, 40, 10}));
  EXPECT_EQ(mStats.detour_checks, 0u);
  // With it, the service road rejoins the main road a kilometre or two after leaving it:
  // avoidable, so the route stays on the main road.
  EXPECT_EQ(Route(true), (std::vector<uint32_t>{10}));
  EXPECT_GT(mStats.detour_checks, 0u);
  // A maximum detour length below the two kilometres lets the service road be taken again.
  mDcfg.max_detour_km = 1;
  EXPECT_EQ(Route(true), (std::vector<uint32_t>{10, 40, 10}));
  // The switch off: no road is a main road.
  mDcfg.max_detour_km = 6;
  mDcfg.on = 0;
  EXPECT_EQ(Route(true), (std::vector<uint32_t>{10, 40, 10}));
}

}  // namespace unt_detour_avoidance_test
