// Manoeuvres at route nodes: junctions written by the test map builder (a centre node with
// arms at chosen headings), their adjacency lists read back through the routing graph
// reader, counted into the junction description and decided into manoeuvre types; the
// builder's rules on decided types, landmarks on manoeuvres, elevation comparison, the
// merge and totals passes over route entries, map-jump kinds and snapping, and the
// junction-view selection during the walk.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>
#include <vector>

#include "GLO_SmartPtr.h"
#include "MDB_HostPort.h"
#include "MDB_Landmarks.h"
#include "MDB_NearestLines.h"
#include "MDB_NodeAccess.h"
#include "MDB_NodeAdjacency.h"
#include "MDB_RoadGraph.h"
#include "MDB_RouteConfig.h"
#include "MDB_Tile.h"
#include "RTE_Guidance.h"
#include "RTE_GuidanceLandmarks.h"
#include "RTE_JunctionTopology.h"
#include "RTE_ManeuverBuilder.h"
#include "RTE_ManeuverTypes.h"
#include "MDB_RouteCosts.h"
#include "RTE_WorkArea.h"
#include "MPL_HostPort.h"
#include "TLX_JunctionViewFile.h"
#include "TLX_MapBuilder.h"
#include "TLX_MapTileFolder.h"
#include "TLX_RestrictionRecords.h"
#include "TLX_RoadGraph.h"
#include "TLX_RoadProduct.h"
#include "TLX_TestFolder.h"

namespace unt_maneuvers_test {

namespace mb = tlx::mapbuild;

TEST(ManeuverTypes, TurnClassBoundaries) {
  struct Case {
    uint8_t angle, cls;
  };
  Case const cases[] = {{0, 0},   {15, 0},  {241, 0}, {255, 0}, {16, 1},  {31, 1},  {32, 2},  {96, 2},
                        {97, 3},  {127, 3}, {128, 4}, {129, 5}, {159, 5}, {160, 6}, {224, 6}, {225, 7},
                        {240, 7}};
  for (Case const& c : cases) EXPECT_EQ(rte_get_turn_maneuver(c.angle), c.cls) << int{c.angle};
}

// A route entry in map at node, leaving by link (all ones: none) in its forward direction.
MDB_rte_node_id_type Entry(uint32_t map, uint32_t node, uint32_t link, uint32_t dist, uint8_t road_class) {
  MDB_rte_node_id_type e;
  e.map_id = map;
  e.link_id = static_cast<uint16_t>(link);
  e.link_id_hi = static_cast<uint8_t>(link >> 16);
  e.node = static_cast<uint16_t>(node);
  e.node_hi = static_cast<uint8_t>(node >> 16);
  e.nl_flags = kRteNlFwd;
  e.dist = dist;
  e.road_class = road_class;
  e.speed_class = 7;
  e.lnk_attr = -32768;
  return e;
}

// A routing graph written by the test map builder into a tile folder and opened.
class GraphTest_t : public ::testing::Test {
 public:
  ~GraphTest_t() override { Close(); }
  void Close() {
    mdb_fclose(&mNod.nod.file);
    mdb_fclose(&mNod.nod.file2);
    mNod = MDB_rte_nod_wa_type{};
  }
  void Open(mb::road::Graph_t const& g, char const* name) {
    Close();
    mb::Tile_t tile;
    tile.name = name;
    tile.roadGraph = g;
    mIds = mb::road::BuildNod(g).nodeIds;
    mb::Built_t built = mb::Build(tile);
    mTiles.Place(built);
    ASSERT_EQ(MDB_open_nod_file(&mNod.nod, built.Name().c_str(), mTiles.Host(), nullptr, 0), 0u);
  }

  std::vector<uint32_t> mIds;
  mb::TileFolder_t mTiles;
  MDB_rte_nod_wa_type mNod{};
};

// One arm of a junction: the heading from the centre, the usage kind and name of its link,
// and whether the link is one-way towards the centre.
struct Arm_t {
  uint8_t heading;
  uint8_t usage = 0;
  uint32_t name = 7;
  bool oneWayIn = false;
};

// A junction of arms around node 0, written as a routing graph and opened; the route
// arrives over arm `in` and leaves over arm `out`.
class Junction_t : public GraphTest_t {
 public:
  static uint32_t NetId(std::size_t arm) { return 0x100 + 0x10 * static_cast<uint32_t>(arm); }

  void Write(std::vector<Arm_t> const& arms, uint32_t nodFlags = 0) {
    mArms = arms;
    mb::road::Graph_t g;
    g.nodFlags = nodFlags;
    g.nodes.push_back({0x100000, 0x100000, std::nullopt});
    for (std::size_t i = 0; i < arms.size(); ++i) {
      g.nodes.push_back({0x100000 + static_cast<int32_t>(i + 1) * 0x1000, 0x100000, std::nullopt});
      mb::road::Link_t l;
      // A link one-way towards the centre runs from the arm's node; the others from the centre.
      l.from = arms[i].oneWayIn ? static_cast<uint32_t>(i + 1) : 0;
      l.to = arms[i].oneWayIn ? 0 : static_cast<uint32_t>(i + 1);
      l.oneWay = arms[i].oneWayIn;
      l.netId = NetId(i);
      l.fromHeading = arms[i].oneWayIn ? static_cast<uint8_t>(arms[i].heading + 128) : arms[i].heading;
      l.toHeading = arms[i].oneWayIn ? arms[i].heading : static_cast<uint8_t>(arms[i].heading + 128);
      l.length = 0x10000;
      g.links.push_back(l);
    }
    Open(g, "JUNC");
    if (HasFatalFailure()) return;
    mCnt = 0;
    ASSERT_EQ(MDB_get_node_adj_list(&mNod, mIds[0], mAdj, 30, &mCnt, nullptr, nullptr, 0), 0u);
  }

  static unsigned LinkInfo(void* ctx, uint32_t link, uint8_t* usage, uint32_t* name) {
    auto* self = static_cast<Junction_t*>(ctx);
    for (std::size_t i = 0; i < self->mArms.size(); ++i) {
      if (NetId(i) == link) {
        *usage = self->mArms[i].usage;
        *name = self->mArms[i].name;
        return 0;
      }
    }
    return 1;
  }

  // Counts the junction for the route from arm in to arm out; the turn angle from the
  // arms' headings.
  uint8_t Count(std::size_t in, std::size_t out) {
    mIn = _guidance_link_info_type{};
    mIn.gl_link = NetId(in);
    mIn.gl_fwd = mArms[in].oneWayIn ? 1 : 0;
    mIn.gl_usage = mArms[in].usage;
    mIn.gl_name = mArms[in].name;
    mOut = _guidance_link_info_type{};
    mOut.gl_link = NetId(out);
    mOut.gl_fwd = 1;
    mOut.gl_usage = mArms[out].usage;
    mOut.gl_name = mArms[out].name;
    uint8_t const angle = static_cast<uint8_t>(mArms[out].heading - (mArms[in].heading + 128));
    rte_topo_src_type src{this, LinkInfo};
    rte_topo_node_type setting;
    uint8_t u1 = 0, u2 = 0;
    EXPECT_EQ(rte_count_topology(mAdj, mCnt, mIds[0], angle, &mIn, &mOut, &setting, &src, &mTopo, &u1, &u2), 0u);
    EXPECT_EQ(u1, 1);
    EXPECT_EQ(u2, 1);
    return angle;
  }
  uint8_t Decide(std::size_t in, std::size_t out, bool left = false) {
    uint8_t const angle = Count(in, out);
    rte_mnvr_links_type l;
    l.usage_in = mIn.gl_usage;
    l.usage_out = mOut.gl_usage;
    l.name_in = mIn.gl_name;
    l.name_out = mOut.gl_name;
    l.both_w_b3 = mBothWb3;
    return rte_get_maneuver_type(&mCfg, nullptr, angle, &l, &mTopo, 0, 0, 0, left ? 1 : 0);
  }

  MDB_rte_cfg_type mCfg = [] {
    MDB_rte_cfg_type c{};
    MDB_init_route_config(&c);
    return c;
  }();
  std::vector<Arm_t> mArms;
  MDB_adj_node_info_type mAdj[30];
  uint8_t mCnt = 0;
  _guidance_link_info_type mIn, mOut;
  rte_topology_type mTopo{};
  uint8_t mBothWb3 = 0;
};

TEST_F(Junction_t, ClearTurnsAtAJunctionOfThree) {
  // Arriving from the south (arm at heading 128), a side road at heading 224 (west-ish) and
  // the arm the route takes at the heading under test. Names differ so no rule keeps quiet.
  struct Case {
    uint8_t out_heading, type;
  };
  Case const cases[] = {{96, RTE_MNVR_RIGHT}, {97, RTE_MNVR_SHARP_RIGHT}, {128 + 31, RTE_MNVR_SHARP_LEFT},
                        {49, RTE_MNVR_RIGHT}, {160, RTE_MNVR_LEFT},        {207, RTE_MNVR_LEFT}};
  for (Case const& c : cases) {
    // The turn angle equals the out heading: the arriving link's straight ahead is north.
    Write({{128, 0, 1}, {c.out_heading, 0, 2}, {c.out_heading == 207 ? uint8_t{100} : uint8_t{224}, 0, 3}});
    EXPECT_EQ(Decide(0, 1), c.type) << int{c.out_heading};
    EXPECT_EQ(mTopo.choice_cnt, 2);
  }
}

TEST_F(Junction_t, UTurnOnlyAtAngle128AndMirroredOnLeftTraffic) {
  // The route arrives from the south and goes back south on a parallel link: same name,
  // both with w_b3.
  mBothWb3 = 1;
  Write({{128, 0, 5}, {0, 0, 9}, {128, 0, 5}});
  // Straight back (angle 128) is the U-turn by its turn class.
  EXPECT_EQ(rte_get_turn_maneuver(Count(0, 2)), RTE_MNVR_UTURN);
  struct Case {
    uint8_t heading;
    bool left;
    uint8_t type;
  };
  // Same road both ways: 128-159 is a U-turn where traffic keeps right, 97-128 where it
  // keeps left; otherwise the plain turn class.
  Case const cases[] = {{150, false, RTE_MNVR_UTURN}, {150, true, RTE_MNVR_SHARP_LEFT},
                        {100, true, RTE_MNVR_UTURN},  {100, false, RTE_MNVR_SHARP_RIGHT}};
  for (Case const& c : cases) {
    Write({{128, 0, 5}, {0, 0, 9}, {c.heading, 0, 5}});
    EXPECT_EQ(Decide(0, 2, c.left), c.type) << int{c.heading} << (c.left ? " left" : " right");
  }
}

TEST_F(Junction_t, FerriesAndRoundabouts) {
  struct Case {
    uint8_t in_usage, out_usage, type;
  };
  Case const cases[] = {
      {RTE_USAGE_FERRY, RTE_USAGE_FERRY, 0},
      {RTE_USAGE_FERRY, 0, RTE_MNVR_FERRY_OFF},
      {0, RTE_USAGE_FERRY, RTE_MNVR_FERRY_ON},
      {0, RTE_USAGE_RING, RTE_MNVR_RING_ENTER},
      {RTE_USAGE_RING, RTE_USAGE_RING, 0},
  };
  for (Case const& c : cases) {
    // Whatever the angle: the route turns sharply right.
    Write({{128, c.in_usage, 1}, {110, c.out_usage, 2}, {0, 0, 3}});
    EXPECT_EQ(Decide(0, 1), c.type) << int{c.in_usage} << "->" << int{c.out_usage};
  }
  // Leaving a ring: 16 when the ring goes on to the right of the exit, else 15.
  Write({{128, RTE_USAGE_RING, 1}, {0, 0, 2}, {40, RTE_USAGE_RING, 1}});
  EXPECT_EQ(Decide(0, 1), RTE_MNVR_RING_EXIT_CW);
  EXPECT_EQ(mTopo.right_ring_cnt, 1);
  Write({{128, RTE_USAGE_RING, 1}, {0, 0, 2}, {216, RTE_USAGE_RING, 1}});
  EXPECT_EQ(Decide(0, 1), RTE_MNVR_RING_EXIT_ACW);
  EXPECT_EQ(mTopo.left_ring_cnt, 1);
}

TEST_F(Junction_t, OnlyArrivingAndLeavingLinks) {
  Write({{128, 0, 1}, {100, 0, 2}});
  EXPECT_EQ(Decide(0, 1), 0) << "one choice: no instruction";
  EXPECT_EQ(mTopo.choice_cnt, 1);
  EXPECT_EQ(mTopo.comp_cnt, 0);
  EXPECT_EQ(mTopo.adj_cnt, 2);
  ASSERT_EQ(mTopo.near_found, 1);
  EXPECT_EQ(mTopo.near_adj.adj_link, NetId(1));
  EXPECT_EQ(mTopo.out_is_near, 1);
  EXPECT_EQ(mTopo.in_found, 1);
  // Without the one-choice rule the turn is named.
  mCfg.guid_opt_j[1] = 0;
  EXPECT_EQ(Decide(0, 1), RTE_MNVR_SHARP_RIGHT);
}

TEST_F(Junction_t, LeavingARoundaboutEveryOtherLinkButTheReverseCompetes) {
  // Exit at heading 64; other links at 0, 150, 200, 250 and the exact reverse 192.
  Write({{128, RTE_USAGE_RING, 1}, {64, 0, 2}, {0, 0, 3}, {150, 0, 4}, {192, 0, 5}, {200, RTE_USAGE_RING, 1}, {250, 0, 6}});
  Count(0, 1);
  EXPECT_EQ(mTopo.comp_cnt, 4);
  EXPECT_EQ(mTopo.alt_link, NetId(2)) << "heading 0 is the straightest competitor";
  EXPECT_EQ(mTopo.right_ring_cnt + mTopo.left_ring_cnt, 1);
  // An ordinary road arriving counts only those within 32 steps of the exit or within 16 of
  // straight ahead: the links at headings 0 and 250.
  mArms[0].usage = 0;
  Write(mArms);
  Count(0, 1);
  EXPECT_EQ(mTopo.comp_cnt, 2);
}

TEST_F(Junction_t, OneWayAgainstIsNoChoiceAndSidesOfCompetitors) {
  // A fork ahead: the route keeps right (heading 10), another road at 240 and one at 30;
  // a one-way road arriving at heading 20 is not usable.
  Write({{128, 0, 1}, {10, 0, 2}, {240, 0, 3}, {30, 0, 4}, {20, 0, 5, true}});
  Count(0, 1);
  EXPECT_EQ(mTopo.choice_cnt, 4);
  EXPECT_EQ(mTopo.two_way_cnt, 3);
  EXPECT_EQ(mTopo.ahead_cnt, 3);
  EXPECT_EQ(mTopo.comp_cnt, 2);
  EXPECT_EQ(mTopo.left_cnt, 1);
  EXPECT_EQ(mTopo.right_cnt, 1);
  EXPECT_EQ(mTopo.comp_min_dev, 16) << "heading 240 is 16 from straight";
  EXPECT_EQ(mTopo.near_adj.adj_link, NetId(1));
  EXPECT_EQ(mTopo.out_is_near, 1);
}

TEST_F(Junction_t, KeepRestrictionTurnsStraightIntoEight) {
  // A cross: straight on along the same road.
  Write({{128, 0, 1}, {0, 0, 1}, {64, 0, 2}, {192, 0, 3}});
  EXPECT_EQ(Decide(0, 1), 0);
  uint8_t const angle = Count(0, 1);
  rte_mnvr_links_type l;
  l.name_in = l.name_out = 1;
  mTopo.keep_restr = 1;
  // With the third guidance option set (the default) the straight result stays.
  EXPECT_EQ(rte_get_maneuver_type(&mCfg, nullptr, angle, &l, &mTopo, 0, 0, 0, 0), 0);
  mCfg.guid_opt_j[2] = 0;
  EXPECT_EQ(rte_get_maneuver_type(&mCfg, nullptr, angle, &l, &mTopo, 0, 0, 0, 0), RTE_MNVR_STRAIGHT);
  // A slight turn under a keep restriction keeps its turn class.
  EXPECT_EQ(rte_get_maneuver_type(&mCfg, nullptr, 20, &l, &mTopo, 0, 0, 0, 0), RTE_MNVR_SLIGHT_RIGHT);
}

TEST(JunctionTopology, TJunctionOnADualCarriageway) {
  auto rec = [](uint8_t heading, bool against = false, bool dual = false) {
    MDB_adj_node_info_type a;
    a.adj_link = heading;
    a.heading = heading;
    a.adj_flags = against ? kMdbAdjOneWayAgainst : 0;
    a.adj_type_bits = dual ? 0x8000 : 0;
    return a;
  };
  struct Case {
    char const* what;
    std::vector<MDB_adj_node_info_type> adj;
    std::vector<uint8_t> bit0;
    uint8_t result, out_ndx;
  };
  // The reference (record 0) arrives from the south; the cross road runs east and west.
  std::vector<Case> const cases = {
      {"straight across marked", {rec(128), rec(64), rec(192), rec(0)}, {0, 0, 0, 1}, 1, 3},
      {"a fifth record", {rec(128), rec(64), rec(192), rec(0), rec(100)}, {0, 0, 0, 1, 0}, 0, 3},
      {"a fifth, opposite one-way", {rec(128, false, true), rec(64), rec(192), rec(0), rec(120, true, true)},
       {0, 0, 0, 1, 0}, 1, 3},
      {"the reference marked, three records", {rec(128), rec(64), rec(192)}, {1, 0, 0}, 1, 0},
      {"one cross link only", {rec(128), rec(64), rec(30), rec(0)}, {0, 0, 0, 1}, 0, 3},
      {"nothing marked", {rec(128), rec(64), rec(192), rec(0)}, {0, 0, 0, 0}, 0, 0},
  };
  for (Case const& c : cases) {
    uint8_t in_out = 1, out = 0, ndx = 0;
    EXPECT_EQ(is_qualified_for_doubly_digitized_t_junc(c.adj.data(), static_cast<uint8_t>(c.adj.size()), c.bit0.data(), 0,
                                                       0, &in_out, &out, &ndx),
              c.result)
        << c.what;
    if (c.result) { EXPECT_EQ(ndx, c.out_ndx) << c.what; }
  }
}

TEST_F(Junction_t, KeepAtAForkAndItsMirror) {
  struct Case {
    uint8_t out_heading, other_heading;
    uint32_t out_name;
    uint8_t attr_out, cur_map, type;
  };
  Case const cases[] = {
      {8, 248, 2, 0, 0, RTE_MNVR_KEEP_RIGHT},      // the name changes: keep right
      {248, 8, 2, 0, 0, RTE_MNVR_KEEP_LEFT},       // mirrored
      {8, 248, 2, 0, 1, RTE_MNVR_SLIGHT_RIGHT},    // in the current map: slight right
      {248, 8, 2, 0, 1, RTE_MNVR_SLIGHT_LEFT},
      {8, 248, 1, 0x10, 0, RTE_MNVR_KEEP_RIGHT},   // the same road, marked by its attribute
      {8, 248, 1, 0, 0, 0},                        // the same road without the mark
  };
  for (Case const& c : cases) {
    Write({{128, 0, 1}, {c.out_heading, 0, c.out_name}, {c.other_heading, 0, 3}});
    uint8_t const angle = Count(0, 1);
    EXPECT_EQ(mTopo.near_ties, 1);
    rte_mnvr_links_type l;
    l.name_in = 1;
    l.name_out = c.out_name;
    l.attr_out = c.attr_out;
    EXPECT_EQ(rte_get_maneuver_type(&mCfg, nullptr, angle, &l, &mTopo, c.cur_map, 0, 0, 0), c.type)
        << int{c.out_heading} << " name " << c.out_name << " attr " << int{c.attr_out} << " cur " << int{c.cur_map};
  }
}

TEST_F(Junction_t, RampsOffAndOnAMotorway) {
  // Leaving the motorway (straight on at 0) onto a ramp at 20: a ramp manoeuvre.
  Write({{128, 0, 1}, {20, RTE_USAGE_RAMP, 2}, {0, 0, 1}});
  EXPECT_EQ(Decide(0, 1), RTE_MNVR_RAMP);
  // From the ramp onto the road (the road also goes on behind): leaving the ramp.
  Write({{128, RTE_USAGE_RAMP, 2}, {5, 0, 1}, {160, 0, 1}});
  EXPECT_EQ(Decide(0, 1), RTE_MNVR_LEAVE_RAMP);
  // Ramp splitting into two ramps, the route keeps left: the competitor ramp is on the right.
  Write({{128, RTE_USAGE_RAMP, 2}, {250, RTE_USAGE_RAMP, 3}, {12, RTE_USAGE_RAMP, 4}});
  EXPECT_EQ(Decide(0, 1), RTE_MNVR_KEEP_LEFT);
  EXPECT_EQ(mTopo.right_ramp_cnt, 1);
}

TEST(ManeuverRules, RoundaboutExitNumbers) {
  struct Case {
    uint8_t type;
    uint16_t right, left;
    uint8_t mnvr;
  };
  Case const cases[] = {
      {15, 0, 0, 15},
      {15, 1, 0, 15},
      {15, 4, 0, 15 | 3 << 6},
      {15, 5, 0, 18},
      {15, 8, 0, 18 | 3 << 6},
      {15, 9, 0, RTE_MNVR_RIGHT},
      {16, 0, 9, RTE_MNVR_LEFT},
      {16, 0, 6, 19 | 1 << 6},
      {16, 3, 0, 15 | 2 << 6},  // the side flips with exits on the right only
      {15, 0, 2, 16 | 1 << 6},
  };
  for (Case const& c : cases) {
    uint8_t m = c.type | kRteMnvrSkipName;
    uint16_t r = c.right, l = c.left;
    rte_apply_ring_exit(&m, &r, &l);
    EXPECT_EQ(m, c.mnvr | kRteMnvrSkipName) << int{c.type} << " " << c.right << "/" << c.left;
    EXPECT_EQ(r + l, 0);
  }
}

TEST(ManeuverRules, NodeRulesAfterTheDecision) {
  MDB_rte_cfg_type cfg{};
  MDB_init_route_config(&cfg);
  rte_topology_type t{};
  rte_mnvr_links_type l;
  rte_mnvr_rule_ctx_type ctx;
  t.restr0_flag = 1;
  EXPECT_EQ(rte_apply_node_rules(&cfg, 2, 64, &l, &t, &ctx), RTE_MNVR_RESTR0);
  t.restr0_flag = 0;
  // A link attribute change on an otherwise quiet node; side bit when it becomes 0.
  ctx.w_b12_in = 1;
  EXPECT_EQ(rte_apply_node_rules(&cfg, 0, 0, &l, &t, &ctx), RTE_MNVR_ATTR_CHANGE | kRteMnvrSideBit);
  t.no_mnvr_restr = 1;
  EXPECT_EQ(rte_apply_node_rules(&cfg, 0, 0, &l, &t, &ctx), 0);
  t.no_mnvr_restr = 0;
  ctx.w_b12_in = 0;
  // Straight on onto a ramp after a quiet node is an exit; after a turn it falls quiet.
  l.usage_out = RTE_USAGE_RAMP;
  l.attr_in = 1;
  EXPECT_EQ(rte_apply_node_rules(&cfg, RTE_MNVR_STRAIGHT, 0, &l, &t, &ctx), RTE_MNVR_STRAIGHT | kRteMnvrExitBit);
  ctx.prev_type = RTE_MNVR_RIGHT;
  EXPECT_EQ(rte_apply_node_rules(&cfg, RTE_MNVR_STRAIGHT, 0, &l, &t, &ctx), 0);
  // A ramp to the left of a road with links on both sides, from a fast road: an exit.
  t.right_cnt = 1;
  t.left_cnt = 1;
  l.spd_in = 5;
  l.cls_in = 3;
  EXPECT_EQ(rte_apply_node_rules(&cfg, RTE_MNVR_RAMP, 230, &l, &t, &ctx),
            RTE_MNVR_RAMP | kRteMnvrSideBit | kRteMnvrExitBit);
  // The straight-through hint.
  cfg.guid_opt_a = 1;
  ctx.w_b7_out = 1;
  EXPECT_EQ(rte_apply_node_rules(&cfg, 0, 0, &l, &t, &ctx), RTE_MNVR_STRAIGHT);
}

TEST(GuidanceLandmarks, ElevationComparison) {
  MDB_rte_cfg_type cfg{};
  MDB_init_route_config(&cfg);
  EXPECT_EQ(compare_elevations(-32768, -32768, &cfg), 0);
  EXPECT_EQ(compare_elevations(-32768, 100, &cfg), 1);
  EXPECT_EQ(compare_elevations(100, -32768, &cfg), 1);
  EXPECT_EQ(compare_elevations(100, 119, &cfg), 0);
  EXPECT_EQ(compare_elevations(100, 120, &cfg), 1);
  EXPECT_EQ(compare_elevations(120, 100, &cfg), 1);
}

TEST(GuidanceLandmarks, GatherFilterSortAndCopy) {
  rte_lm_cand_list_type list;
  MDB_rte_natural_guidance_info_type info;
  // Eleven stored landmarks at one node: the eleventh is not gathered.
  for (uint32_t i = 0; i < 11; ++i) {
    info.lm_label = 1000 + i;
    info.lm_poi = 100 + i;
    EXPECT_EQ(rte_gather_landmark(&list, 0, &info, 42, 1, 0), 0u);
  }
  EXPECT_EQ(list.lm_cand_cnt, 10);
  EXPECT_EQ(list.lm_cand[9].ng_id, 1009u);
  EXPECT_EQ(list.lm_cand[0].ng_node, 42u);
  EXPECT_EQ(list.lm_cand[0].ng_attrs & 0x1000, 0x1000);
  // None in the wanted language is skipped; a reader error is passed on.
  rte_lm_cand_list_type other;
  EXPECT_EQ(rte_gather_landmark(&other, 3, &info, 42, 1, 0), 0u);
  EXPECT_EQ(other.lm_cand_cnt, 0);
  EXPECT_EQ(rte_gather_landmark(&other, 1, &info, 42, 1, 2), 1u);

  // The largest four are copied; a kind-6 junction landmark gives way.
  MDB_rte_natural_guidance_route_info_type rec;
  rec.ng_slots[0].ng_kind = 6;
  rec.ng_cnt = 1;
  list.lm_entry = 5;
  EXPECT_EQ(rte_attach_landmarks(&list, &rec, 5, RTE_MNVR_RIGHT), 0);
  ASSERT_EQ(rec.ng_cnt, 4);
  EXPECT_EQ(rec.ng_slots[0].ng_poi, 109u);
  EXPECT_EQ(rec.ng_slots[3].ng_poi, 106u);
  EXPECT_EQ(rec.ng_entry, 5);

  // A landmark of value 50 survives on a slow stretch and is dropped on a fast one.
  for (uint8_t hist : {uint8_t{20}, uint8_t{40}}) {
    rte_lm_cand_list_type l;
    info.lm_poi = 50;
    ASSERT_EQ(rte_gather_landmark(&l, 0, &info, 7, 1, 0), 0u);
    l.hist_speed = hist;
    MDB_rte_natural_guidance_route_info_type r;
    uint8_t const give_back = rte_attach_landmarks(&l, &r, 1, RTE_MNVR_LEFT);
    EXPECT_EQ(r.ng_cnt, hist == 20 ? 1 : 0) << int{hist};
    EXPECT_EQ(give_back, hist == 20 ? 0 : 1);
  }
  // A quiet entry gives its record back and counts the pending landmarks down.
  rte_lm_cand_list_type l;
  ASSERT_EQ(rte_gather_landmark(&l, 0, &info, 7, 1, 2), 0u);
  EXPECT_EQ(l.lm_pending, 3u);
  EXPECT_EQ(rte_attach_landmarks(&l, &rec, 2, 0), 1);
  EXPECT_EQ(l.lm_pending, 2u);
}

TEST(GuidanceLandmarks, JunctionLandmarks) {
  struct Case {
    char const* what;
    rte_jlm_input_type in;
    std::vector<std::pair<uint8_t, uint16_t>> kinds;  // kind and position code
  };
  auto base = [] {
    rte_jlm_input_type in;
    in.node = 9;
    in.entry = 3;
    in.in_link = 100;
    in.out_link = 200;
    in.choice_cnt = 3;
    return in;
  };
  std::vector<Case> cases;
  {
    Case c{"node kind and attribute bit 6", base(), {{4, 1}, {6, 7}}};
    c.in.node_kind = 2;
    c.in.out_attr = 0x40;
    cases.push_back(c);
  }
  {
    Case c{"w_b12 on both", base(), {{7, 4}}};
    c.in.in_w_b12 = c.in.out_w_b12 = 1;
    cases.push_back(c);
  }
  {
    Case c{"onto a class-9 link", base(), {{13, 7}}};
    c.in.out_class = 9;
    cases.push_back(c);
  }
  {
    Case c{"two choices, both ahead", base(), {{8, 1}}};
    c.in.choice_cnt = 2;
    c.in.ahead_far_cnt = 2;
    c.in.in_attr = 0x40;  // no kind 6 after the kind 8
    cases.push_back(c);
  }
  {
    Case c{"two choices on a roundabout", base(), {{6, 3}}};
    c.in.choice_cnt = 2;
    c.in.ahead_far_cnt = 2;
    c.in.in_ring = 1;
    c.in.in_attr = 0x40;
    cases.push_back(c);
  }
  for (Case const& c : cases) {
    MDB_rte_natural_guidance_route_info_type rec;
    rte_add_junction_landmarks(&rec, &c.in);
    ASSERT_EQ(rec.ng_cnt, c.kinds.size()) << c.what;
    for (std::size_t k = 0; k < c.kinds.size(); ++k) {
      EXPECT_EQ(rec.ng_slots[k].ng_kind, c.kinds[k].first) << c.what;
      EXPECT_EQ(rec.ng_slots[k].ng_attrs >> 9, c.kinds[k].second) << c.what;
      EXPECT_EQ(rec.ng_slots[k].ng_valid, 1) << c.what;
      EXPECT_EQ(rec.ng_slots[k].ng_node, 9u) << c.what;
    }
    EXPECT_EQ(rec.ng_entry, 3) << c.what;
  }
}

// A route of entries on links of one map, with the work area's class speeds.
class RouteEntries_t : public ::testing::Test {
 protected:
  void SetUp() override {
    MDB_init_route_config(&mCfg);
    mWa.cfg = &mCfg;
    for (int c = 0; c < 8; ++c) {
      mWa.class_speed[c] = static_cast<uint16_t>(100 + 50 * c);
      mWa.class_time[c] = static_cast<uint16_t>(10240 / mWa.class_speed[c]);
    }
    mRte.entries = mEntries.data();
    mRte.cap = static_cast<uint32_t>(mEntries.size());
    mWa.stats = nullptr;
  }
  MDB_rte_node_id_type& Add(uint32_t link, uint32_t node, uint32_t dist) {
    MDB_rte_node_id_type& e = mEntries[mRte.cnt++];
    e = Entry(1, node, link, dist, 3);
    return e;
  }
  MDB_rte_cfg_type mCfg{};
  RTE_wa_type mWa;
  std::array<MDB_rte_node_id_type, 16> mEntries{};
  RTE_mnvr_route_type mRte;
};

TEST_F(RouteEntries_t, OneEntryTotalsAreTheFirstLinkPlusItsOwn) {
  MDB_rte_node_id_type& e = Add(5, 9, 120);
  e.time = 17;
  e.fuel = 3;
  mRte.first_dist = 1000;
  mRte.first_time = 50;
  mRte.first_fuel = 4;
  mRte.node_cost = 6;
  rte_mnvr_totals(&mWa, &mRte, nullptr, nullptr);
  EXPECT_EQ(mRte.dist, 1120u) << "the last entry is already in metres";
  EXPECT_EQ(mRte.time, 67u);
  EXPECT_EQ(mRte.fuel, 13u);
  EXPECT_EQ(mEntries[0].road_class | mEntries[0].speed_class | mEntries[0].mph | mEntries[0].hist_speed, 0)
      << "the delay, 0, replaces the class bytes";
}

TEST_F(RouteEntries_t, StatisticsCountTheMetresBySpeed) {
  // The partial first link: category 3 at limit step 2 (30 + 10 mph). Then a stretch of
  // category 3 at step 2, one with a historical speed of 55 mph, one of 200 mph and the last
  // entry (in metres already) of category 3 without a limit (its class speed, 30 mph).
  MDB_rte_stats_type stats{};
  stats.spd_dist[0] = 77;  // from an earlier route
  mWa.stats = &stats;
  mRte.first_dist = 100;
  mRte.first_cat = 3;
  mRte.first_lim = 2;
  Add(5, 1, 107u * 1000).speed_class = 2;
  Add(6, 2, 107u * 500).hist_speed = 55;
  Add(7, 3, 107u * 500).hist_speed = 200;
  Add(8, 4, 20);
  rte_mnvr_totals(&mWa, &mRte, nullptr, nullptr);
  std::array<uint32_t, 32> want{};
  want[40 / 5] = 100 + 998;
  want[55 / 5] = 499;
  want[31] = 499;  // the last bucket takes every faster speed
  want[30 / 5] = 20;
  EXPECT_EQ(std::vector<uint32_t>(std::begin(stats.spd_dist), std::end(stats.spd_dist)),
            std::vector<uint32_t>(want.begin(), want.end()));
  EXPECT_EQ(mRte.dist, 100u + 998 + 499 + 499 + 20);
  mWa.stats = nullptr;
}

TEST_F(RouteEntries_t, LengthsInMetresAndTimesFromSpeeds) {
  // 2^32 units are 40076594 m: 107 units about a metre.
  Add(5, 1, 107u * 1000).hist_speed = 0;
  Add(6, 2, 107u * 500).hist_speed = 100;
  Add(7, 3, 0);
  rte_mnvr_totals(&mWa, &mRte, nullptr, nullptr);
  EXPECT_EQ(mEntries[0].dist, 998u);
  EXPECT_EQ(mEntries[1].dist, 499u);
  // Class time at 25 m/s (class 3): 10240 / 250 = 40, (((40 * 998) >> 9) + 1) >> 1 = 39 s.
  EXPECT_EQ(mEntries[0].time, 39u);
  // The historical speed 100 is 447 (0.1 m/s): 10240 / 447 = 22 -> 11 s for 499 m.
  EXPECT_EQ(mEntries[1].time, 11u);
  EXPECT_EQ(mRte.time, 50u);
  EXPECT_EQ(mRte.dist, 998u + 499u);
  // A delay of all ones makes the route's time all ones.
  mRte.cnt = 0;
  Add(5, 1, 107u * 1000);
  Add(7, 3, 0);
  mCfg.guid_opt_k = 1;
  rte_mnvr_totals(&mWa, &mRte, [](void*, uint32_t, MDB_rte_node_id_type const*) { return 0xFFFFFFFFu; }, nullptr);
  EXPECT_EQ(mRte.time, 0xFFFFFFFFu);
}

TEST_F(RouteEntries_t, SameRoadEntriesCollapse) {
  Add(5, 1, 100).time = 1;
  MDB_rte_node_id_type& b = Add(5, 2, 200);
  b.time = 2;
  b.fuel = 7;
  b.corr_time = 3;
  MDB_rte_node_id_type& c = Add(5, 3, 300);
  c.time = 4;
  c.corr_time = 5;
  // A different road class, a manoeuvre and an elevation step keep their entries.
  Add(5, 4, 10).road_class = 4;
  Add(5, 5, 20).mnvr = RTE_MNVR_RIGHT;
  Add(5, 6, 30).lnk_attr = 400;
  Add(6, 7, 0);
  rte_merge_same_road(&mRte, &mCfg);
  ASSERT_EQ(mRte.cnt, 5u);
  EXPECT_EQ(mEntries[0].dist, 600u);
  EXPECT_EQ(mEntries[0].time, 7u);
  EXPECT_EQ(mEntries[0].fuel, 7u);
  EXPECT_EQ(mEntries[0].corr_time, 8u);
  EXPECT_EQ(mdb_rte_node_node(mEntries[1]), 4u);
  EXPECT_EQ(mdb_rte_node_node(mEntries[2]), 5u);
  EXPECT_EQ(mdb_rte_node_node(mEntries[3]), 6u);
  // Historical speeds merge into the one that takes as long: 1000 units at 10 and 1000 at 30
  // take 100 + 33 time units, 2000 / 133 = 15 (not the mean 20); a stretch without one takes
  // the other's.
  struct HistCase {
    uint8_t a, b, merged;
  };
  for (HistCase const c : {HistCase{10, 30, 15}, HistCase{0, 30, 30}, HistCase{40, 0, 40}}) {
    mRte.cnt = 0;
    Add(5, 1, 1000).hist_speed = c.a;
    Add(5, 2, 1000).hist_speed = c.b;
    Add(6, 3, 0);
    rte_merge_same_road(&mRte, &mCfg);
    ASSERT_EQ(mRte.cnt, 2u);
    EXPECT_EQ(mEntries[0].hist_speed, c.merged) << int{c.a} << " " << int{c.b};
    EXPECT_EQ(mEntries[0].dist, 2000u);
  }
  // Without merging by the configuration nothing changes.
  mRte.cnt = 0;
  Add(5, 1, 100);
  Add(5, 2, 100);
  Add(5, 3, 100);
  mCfg.guid_opt_f = 1;
  rte_merge_same_road(&mRte, &mCfg);
  EXPECT_EQ(mRte.cnt, 3u);
}

TEST_F(RouteEntries_t, LoneMapEntriesAreDoubled) {
  Add(5, 1, 100);
  Add(6, 2, 200).map_id = 2;
  Add(7, 3, 300).map_id = 3;
  Add(8, 4, 0).map_id = 3;
  ASSERT_EQ(rte_double_lone_map_entries(&mRte), 0u);
  ASSERT_EQ(mRte.cnt, 5u);
  EXPECT_EQ(mEntries[1].map_id, 2u);
  EXPECT_EQ(mEntries[1].dist, 0u) << "the first copy carries no stretch";
  EXPECT_EQ(mEntries[2].map_id, 2u);
  EXPECT_EQ(mEntries[2].dist, 200u);
  mRte.cap = mRte.cnt;
  Add(9, 5, 0).map_id = 4;
  mRte.cap = mRte.cnt;
  Add(9, 6, 0).map_id = 5;
  mRte.cap = mRte.cnt;
  EXPECT_EQ(rte_double_lone_map_entries(&mRte), 2u) << "no room";
}

TEST(MapJumps, KindsAndSnapping) {
  rte_jump_maps_type m;
  m.series_a = m.series_b = 3;
  m.family_a = m.family_b = 1;
  EXPECT_EQ(rte_map_jump_kind(&m, 10, 0xFFFFFFFF, 24, 0), 0) << "two tiles of one series";
  m.series_b = 4;
  m.has_cur = 1;
  m.b_is_cur = 1;
  EXPECT_EQ(rte_map_jump_kind(&m, 10, 0xFFFFFFFF, 24, 0), 1);
  m.a_is_cur = 1;
  EXPECT_EQ(rte_map_jump_kind(&m, 10, 0xFFFFFFFF, 24, 0), 2);
  m.has_cur = 0;
  EXPECT_EQ(rte_map_jump_kind(&m, 10, 0xFFFFFFFF, 24, 0), 3);
  EXPECT_EQ(rte_map_jump_kind(&m, 10, 0xFFFFFFFF, 24, kRteNlJumpFlag13), 4);
  EXPECT_EQ(rte_map_jump_kind(&m, 0x0100000A, 0x0A, 24, 0), 4) << "the jump node under the index mask";

  MDB_rte_goal_type goal;
  goal.node_a = 11;
  goal.node_b = 12;
  goal.dist_a = 500;
  goal.dist_b = 700;
  goal.heading_a = 30;
  goal.heading_b = 158;
  goal.seg_num = 4;
  goal.lnk = 0x123;
  goal.flags = 2u << 19 | 5u << 22 | 1u << 25;
  MDB_rte_node_id_type e;
  MDB_rte_jump_type trans;
  uint8_t angle = 0;
  ASSERT_EQ(rte_take_jump_goal(&goal, 12, &e, &trans, &angle), 0u);
  EXPECT_EQ(mdb_rte_node_link(e), 0x123u);
  EXPECT_EQ(e.dist, 700u);
  EXPECT_EQ(angle, 158);
  EXPECT_EQ(trans.jump_seg_ndx, 5);
  EXPECT_EQ(trans.jump_flags, 0x40u);
  EXPECT_EQ(e.road_class, 2);
  EXPECT_EQ(e.speed_class, 5);
  EXPECT_EQ(e.mph, 1);
  // The snapped link misses the next route node.
  EXPECT_EQ(rte_take_jump_goal(&goal, 13, &e, &trans, &angle), 1u);
}

TEST(JunctionViewSelection, AMapWithoutFilesGivesNoViewsAndNoError) {
  jcv_wa_tag_type sel;
  rte_jcv_sel_init(&sel);
  uint32_t calls = 0;
  auto none = [](uint8_t, MDB_jcv_wa_type*, void* user) -> uint32_t {
    ++*static_cast<uint32_t*>(user);
    return 3;
  };
  EXPECT_EQ(update_jcv_map_wa(&sel, none, &calls, 100), 0u);
  EXPECT_EQ(sel.jv_map_ok, 0);
  uint32_t const after = calls;
  EXPECT_GT(after, 0u);
  // The same map again is not looked up; its links have no views.
  EXPECT_EQ(update_jcv_map_wa(&sel, none, &calls, 100), 0u);
  EXPECT_EQ(calls, after);
  EXPECT_EQ(update_jcv_link_wa(&sel, 0x100), 0u);
  EXPECT_EQ(sel.jv_link_ok, 0);
  MDB_jcv_close_wa(&sel.jv_wa);
}

// A road network written by the test map builder and a route over it: nodes at positions,
// links with headings and routing values by network id, the route as the nodes it passes.
class BuilderRoute_t : public GraphTest_t {
 public:
  struct Road_t {
    uint32_t from, to;
    uint8_t heading;  // leaving from
    uint8_t usage = 1;
    uint32_t name = 1;
    bool oneWay = false;
    uint32_t netId = 0;  // 0: its own
    uint8_t spd = 0;     // speed class
    bool wb3 = false;    // the routing flag that lets two turns count as a U-turn
    bool toll = false;
  };
  uint32_t NetId(std::size_t r) const { return mRoads[r].netId ? mRoads[r].netId : 0x200 + 0x10 * static_cast<uint32_t>(r); }

  void Write(uint32_t nodes, std::vector<Road_t> const& roads, uint32_t nodFlags = 0,
             std::vector<mb::road::Restriction_t> restrictions = {}, std::map<uint32_t, int16_t> elevations = {}) {
    mRoads = roads;
    mb::road::Graph_t g;
    g.nodFlags = nodFlags;
    for (uint32_t n = 0; n < nodes; ++n) {
      g.nodes.push_back({0x100000 + static_cast<int32_t>(n) * 0x1000, 0x100000, std::nullopt});
      if (mPositions.count(n)) {
        g.nodes.back().lat = mPositions[n].first;
        g.nodes.back().lon = mPositions[n].second;
      }
      if (elevations.count(n)) g.nodes.back().elevation = elevations[n];
    }
    for (std::size_t r = 0; r < roads.size(); ++r) {
      mb::road::Link_t l;
      l.from = roads[r].from;
      l.to = roads[r].to;
      l.oneWay = roads[r].oneWay;
      l.netId = NetId(r);
      l.speedCat = roads[r].spd;
      l.toll = roads[r].toll;
      l.level = roads[r].spd;
      l.fromHeading = roads[r].heading;
      l.toHeading = static_cast<uint8_t>(roads[r].heading + 128);
      l.length = 107u * 256 * 4;  // about 1 km
      g.links.push_back(l);
    }
    g.restrictions = std::move(restrictions);
    Open(g, "ROUT");
  }

  static MDB_rte_nod_wa_type* Graph(void* ctx, uint32_t map_id) {
    return map_id == 1 ? &static_cast<BuilderRoute_t*>(ctx)->mNod : nullptr;
  }
  static unsigned Vals(void* ctx, uint32_t, uint32_t link, rte_mnvr_link_vals_type* out) {
    auto* self = static_cast<BuilderRoute_t*>(ctx);
    for (std::size_t r = 0; r < self->mRoads.size(); ++r) {
      if (self->NetId(r) != link) continue;
      *out = rte_mnvr_link_vals_type{};
      out->usage = self->mRoads[r].usage;
      out->name = self->mRoads[r].name;
      out->spd_cls = self->mRoads[r].spd;
      out->w_b3 = self->mRoads[r].wb3 ? 1 : 0;
      return 0;
    }
    return 1;
  }

  // Builds the manoeuvres of the route over roads (each taken forward) starting on road
  // `start` and ending on road `dest`.
  unsigned Build(std::size_t start, std::vector<std::size_t> const& via, std::size_t dest) {
    mRte = RTE_mnvr_route_type{};
    mRte.entries = mEntries.data();
    mRte.cap = static_cast<uint32_t>(mEntries.size());
    for (std::size_t r : via) {
      mEntries[mRte.cnt] = Entry(1, mIds[mRoads[r].from], NetId(r), mEntryDist, 2);
      mEntries[mRte.cnt++].time = mEntryTime;
    }
    mEntries[mRte.cnt++] = Entry(1, mIds[mRoads[dest].from], 0xFFFFFFFF, 300, 0);
    rte_mnvr_build_type b;
    b.cfg = &mCfg;
    b.src = rte_mnvr_src_type{this, Graph, Vals, nullptr};
    b.start_link = NetId(start);
    b.start_node_a = mIds[mRoads[start].from];
    b.start_node_b = mIds[mRoads[start].to];
    b.dest_link = NetId(dest);
    b.cur_map_id = mCurMap;
    b.wa = mWa;
    b.jump_node = mJumpNode;
    b.start_ring_arrival = mStartRingArrival;
    if (mRoom) mRte.mem_end = reinterpret_cast<uint8_t*>(mEntries.data() + mRte.cnt) + mRoom;
    return rte_build_maneuvers(&b, &mRte);
  }
  std::vector<uint8_t> Types() const {
    std::vector<uint8_t> t;
    for (uint32_t i = 0; i < mRte.cnt; ++i) t.push_back(mEntries[i].mnvr & kRteMnvrTypeMask);
    return t;
  }

  MDB_rte_cfg_type mCfg = [] {
    MDB_rte_cfg_type c{};
    MDB_init_route_config(&c);
    return c;
  }();
  std::vector<Road_t> mRoads;
  uint32_t mCurMap = 0xFFFFFFFF;
  RTE_wa_type const* mWa = nullptr;  // the calculation: totals and costs (none: neither)
  uint32_t mJumpNode = 0xFFFFFFFF;
  uint8_t mStartRingArrival = 0;  // the start lies off the first node
  std::size_t mRoom = 0;  // bytes after the entries for landmark records; 0 none
  uint32_t mEntryTime = 0;  // the search's time of each entry but the last, seconds
  uint32_t mEntryDist = 107u * 1000;  // and its length, map units
  // Node positions other than the default row (node n at latitude 0x100000 + n * 0x1000).
  std::map<uint32_t, std::pair<int32_t, int32_t>> mPositions;
  std::array<MDB_rte_node_id_type, 32> mEntries{};
  RTE_mnvr_route_type mRte;
};

TEST_F(BuilderRoute_t, TurnAtAJunctionOfThree) {
  // 0 -> 1 north, 1 -> 2 north, then at 2 right to 3 (east) or left to 4; 3 -> 5 east.
  Write(7, {{0, 1, 0, 1, 1}, {1, 2, 0, 1, 1}, {2, 3, 64, 1, 2}, {2, 4, 192, 1, 3}, {3, 5, 64, 1, 2}, {4, 6, 192, 1, 3}});
  ASSERT_EQ(Build(0, {1, 2}, 4), 0u);
  // Node 1 has one way on (no instruction), node 2 a right turn, the last node none.
  EXPECT_EQ(Types(), (std::vector<uint8_t>{0, RTE_MNVR_RIGHT, 0}));
  EXPECT_EQ(mEntries[1].nl_flags & kRteNlTurnAngle, 64u >> 2);
  EXPECT_NE(mEntries[1].posn.lat, 0) << "the node's position";
  // Left instead.
  ASSERT_EQ(Build(0, {1, 3}, 5), 0u);
  EXPECT_EQ(Types()[1], RTE_MNVR_LEFT);
}

TEST_F(BuilderRoute_t, ALinkLeadingRoundInACircleEndsTheBuild) {
  // Link 0x900 leaves node 0 for node 1, and node 1 for node 0 again (a damaged graph): the
  // walk along it over quiet nodes towards node 3 never arrives, and the build says so.
  Write(4, {{2, 0, 0, 1, 1}, {0, 1, 0, 1, 1, false, 0x900}, {1, 0, 0, 1, 1, false, 0x900}, {3, 2, 0, 1, 1}});
  EXPECT_EQ(Build(0, {1}, 3), 1u);
}

TEST_F(BuilderRoute_t, TurnsInTheCurrentMapOntoOrOffFastRoads) {
  struct Case {
    uint8_t spd_in, spd_out;
    uint32_t cur_map;
    uint8_t mnvr;
  };
  Case const cases[] = {
      {6, 2, 1, RTE_MNVR_CUR_MAP_TURN | kRteMnvrSideBit},
      {5, 2, 1, RTE_MNVR_CUR_MAP_TURN},
      {2, 5, 1, RTE_MNVR_CUR_MAP_TURN},
      {2, 4, 1, RTE_MNVR_RIGHT},
      {6, 2, 0xFFFFFFFF, RTE_MNVR_RIGHT},
  };
  for (Case const& c : cases) {
    Write(7, {{0, 1, 0, 1, 1},
              {1, 2, 0, 1, 1, false, 0, c.spd_in},
              {2, 3, 64, 1, 2, false, 0, c.spd_out},
              {2, 4, 192, 1, 3},
              {3, 5, 64, 1, 2}});
    mCurMap = c.cur_map;
    ASSERT_EQ(Build(0, {1, 2}, 4), 0u);
    EXPECT_EQ(mEntries[1].mnvr, c.mnvr) << int{c.spd_in} << "->" << int{c.spd_out};
  }
}

TEST_F(BuilderRoute_t, AnUnlistedNodeGainsAnEntryThatMergesBack) {
  // Road 1 runs 1 -> 2 -> 3 as one network link with a side road at 2.
  Write(6, {{0, 1, 0}, {1, 2, 0, 1, 1, false, 0x500}, {2, 3, 0, 1, 1, false, 0x500}, {2, 4, 64, 1, 2}, {3, 5, 0}});
  mCfg.guid_opt_f = 1;
  ASSERT_EQ(Build(0, {1}, 4), 0u);
  ASSERT_EQ(mRte.cnt, 3u) << "node 2 inserted";
  EXPECT_EQ(mdb_rte_node_node(mEntries[1]), mIds[2]);
  EXPECT_EQ(mEntries[0].dist + mEntries[1].dist, 107u * 1000) << "the lengths add up to the old one";
  mCfg.guid_opt_f = 0;
  ASSERT_EQ(Build(0, {1}, 4), 0u);
  EXPECT_EQ(mRte.cnt, 2u) << "quiet on one link: merged again";
  EXPECT_EQ(mEntries[0].dist, 107u * 1000);
  // With node elevations compared, a climb of 20 keeps the node; one of 19 does not.
  for (int16_t climb : {int16_t{19}, int16_t{20}}) {
    Write(6, {{0, 1, 0}, {1, 2, 0, 1, 1, false, 0x500}, {2, 3, 0, 1, 1, false, 0x500}, {2, 4, 64, 1, 2}, {3, 5, 0}}, 0,
          {}, {{1, 100}, {2, static_cast<int16_t>(100 + climb)}, {3, 100}});
    mCfg.guid_elev = 1;
    ASSERT_EQ(Build(0, {1}, 4), 0u);
    EXPECT_EQ(mRte.cnt, climb == 20 ? 3u : 2u) << climb;
    EXPECT_EQ(mEntries[0].lnk_attr, 100);
  }
}

// A roundabout of four ring nodes (1 south, 2 east, 3 north, 4 west) with an approach from
// node 0 and an exit road at every other ring node; mirrored, it is driven clockwise.
class Roundabout_t : public BuilderRoute_t, public ::testing::WithParamInterface<bool> {
 protected:
  // Anticlockwise: south -> east (32), east -> north (224), north -> west (160), west -> south (96).
  void WriteRing(bool mirror) {
    auto h = [mirror](int v) { return static_cast<uint8_t>(mirror ? 256 - v : v); };
    uint8_t const R = RTE_USAGE_RING;
    Write(9,
          {{0, 1, 0, 1, 1},
           {1, 2, h(32), R, 9, true},
           {2, 3, h(224), R, 9, true},
           {3, 4, h(160), R, 9, true},
           {4, 1, h(96), R, 9, true},
           {2, 5, h(64), 1, 2},
           {3, 6, 0, 1, 3},
           {4, 7, h(192), 1, 4},
           {6, 8, 0, 1, 3}},
          mirror ? 0x100 : 0);
  }
};

TEST_P(Roundabout_t, ExitNumberCountsRingNodesWithExits) {
  bool const mirror = GetParam();
  WriteRing(mirror);
  ASSERT_EQ(Build(0, {1, 2, 6}, 8), 0u);
  std::vector<uint8_t> const t = Types();
  ASSERT_EQ(t.size(), 4u);
  EXPECT_EQ(t[0], RTE_MNVR_RING_ENTER);
  EXPECT_EQ(t[1], 0);
  // The second exit: node 2 has one, node 3 the route's own.
  EXPECT_EQ(t[2], mirror ? RTE_MNVR_RING_EXIT_CW : RTE_MNVR_RING_EXIT_ACW);
  EXPECT_EQ(mEntries[2].mnvr >> 6, 1) << "exit 2";
}

TEST_P(Roundabout_t, ARouteStartingOnTheRingCountsItsFirstNode) {
  bool const mirror = GetParam();
  WriteRing(mirror);
  // From the ring link 4 -> 1 over nodes 1 and 2 out at node 3. Started on node 1 itself its
  // approach road is not passed: the exit is the second (node 2, node 3); started before it
  // on the ring, node 1's approach road is the first exit.
  for (uint8_t arrival : {uint8_t{0}, uint8_t{1}}) {
    mStartRingArrival = arrival;
    ASSERT_EQ(Build(4, {1, 2, 6}, 8), 0u);
    std::vector<uint8_t> const t = Types();
    ASSERT_EQ(t.size(), 4u);
    EXPECT_EQ(t[2], mirror ? RTE_MNVR_RING_EXIT_CW : RTE_MNVR_RING_EXIT_ACW) << int{arrival};
    EXPECT_EQ(mEntries[2].mnvr >> 6, arrival ? 2 : 1) << int{arrival};
  }
}

INSTANTIATE_TEST_SUITE_P(BothWays, Roundabout_t, ::testing::Values(false, true));

TEST_F(BuilderRoute_t, KeepRestrictionAtACross) {
  // Straight on across node 1 along one road; a keep restriction over 0 - 1 - 2.
  std::vector<Road_t> const roads = {{0, 1, 0}, {1, 2, 0}, {1, 3, 64, 1, 2}, {1, 4, 192, 1, 3}, {2, 5, 0}};
  Write(6, roads);
  mCfg.guid_opt_j[2] = 0;
  ASSERT_EQ(Build(0, {1}, 4), 0u);
  EXPECT_EQ(Types()[0], 0);
  mb::road::Restriction_t keep;
  keep.type = 7;
  keep.attr = 1;
  keep.nodes = {0, 1, 2};
  keep.links = {0, 1};
  keep.alsoListedAt = {1};
  Write(6, roads, 0, {keep});
  ASSERT_EQ(Build(0, {1}, 4), 0u);
  EXPECT_EQ(Types()[0], RTE_MNVR_STRAIGHT);
}

TEST_F(BuilderRoute_t, EnvironmentalZoneEnteredAtItsFirstNode) {
  // North from 0 over 1 and 2 to 3; the road from 2 to 3 lies in a zone (inside or outside).
  std::vector<Road_t> const roads = {{0, 1, 0}, {1, 2, 0}, {2, 3, 0}, {3, 4, 0}};
  struct Case_t {
    char const* what;
    int attr;  // -1: no zone record
    uint8_t hit;
  } const cases[] = {{"no zone", -1, 0}, {"outside", 0, 0}, {"inside", 1, 1}};
  for (Case_t const& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<mb::road::Restriction_t> restr;
    if (c.attr >= 0) {
      mb::road::Restriction_t zone;
      zone.type = 28;
      zone.nodes = {2, 3};
      zone.links = {2};
      zone.attr = static_cast<uint16_t>(c.attr);
      restr.push_back(zone);
    }
    Write(5, roads, 0, restr);
    // The calculation's statistics record notes the zone.
    auto wa = std::make_unique<RTE_wa_type>();
    wa->cfg = &mCfg;
    MDB_rte_stats_type stats{};
    wa->stats = &stats;
    mWa = wa.get();
    ASSERT_EQ(Build(0, {1, 2}, 3), 0u);
    mWa = nullptr;
    EXPECT_EQ(mRte.env_zone_hit, c.hit);
    EXPECT_EQ(mRte.env_zone_entry, c.hit ? 1u : 0xFFFFFFFFu) << "the entry of node 2";
    EXPECT_EQ(stats.env_zone, c.hit);
  }
}

TEST_F(BuilderRoute_t, FirstTollLinkMarksTheRoute) {
  // North from 0 over 1, 2 and 3 to 4; the roads from 2 on are toll roads (or none is).
  for (bool toll : {false, true}) {
    SCOPED_TRACE(toll ? "toll" : "free");
    std::vector<Road_t> roads = {{0, 1, 0}, {1, 2, 0}, {2, 3, 0}, {3, 4, 0}, {4, 5, 0}};
    roads[2].toll = roads[3].toll = toll;
    Write(6, roads);
    ASSERT_EQ(Build(0, {1, 2, 3}, 4), 0u);
    EXPECT_EQ(mRte.toll_hit, toll ? 1 : 0);
    EXPECT_EQ(mRte.toll_entry, toll ? 1u : 0xFFFFFFFFu) << "the entry of node 2, the first toll road";
  }
}

TEST_F(BuilderRoute_t, FirstCallRefreshesTheCostsOfTurns) {
  // North from 0 over 1 (straight on) to 2, right there to 3, on roads of speed class 3.
  Write(7, {{0, 1, 0, 1, 1, false, 0, 3}, {1, 2, 0, 1, 1, false, 0, 3}, {2, 3, 64, 1, 2, false, 0, 3},
            {2, 4, 192, 1, 3, false, 0, 3}, {3, 5, 64, 1, 2}, {4, 6, 192, 1, 3}});
  auto wa = std::make_unique<RTE_wa_type>();
  wa->cfg = &mCfg;
  mCfg.turn_cost_factor = 2;
  mCfg.node_cost_factor = 3;
  mWa = wa.get();
  ASSERT_EQ(Build(0, {1, 2}, 4), 0u);
  uint32_t const time_straight = mEntries[0].time, time_turn = mEntries[1].time, cost = mRte.node_cost;
  EXPECT_EQ(cost, 0u) << "the second call (no jump node) leaves the node cost";
  mJumpNode = 0xFFFFFE;
  ASSERT_EQ(Build(0, {1, 2}, 4), 0u);
  ASSERT_EQ(Types(), (std::vector<uint8_t>{0, RTE_MNVR_RIGHT, 0}));
  EXPECT_EQ(mEntries[0].time, time_straight) << "straight on costs no time";
  // The turn and junction costs at node `at` from the road arriving from `from` onto the road
  // to `to`, read from the node's adjacency records.
  auto passing = [&](uint32_t from, uint32_t at, uint32_t to, uint8_t mode) -> uint32_t {
    MDB_adj_node_info_type adj[8];
    uint8_t cnt = 0;
    EXPECT_EQ(MDB_get_node_adj_list(&mNod, mIds[at], adj, 8, &cnt, nullptr, nullptr, 0), 0u);
    MDB_adj_node_info_type in{}, out{};
    for (uint8_t k = 0; k < cnt; ++k) {
      if (adj[k].adj_node == mIds[from]) in = adj[k];
      if (adj[k].adj_node == mIds[to]) out = adj[k];
    }
    uint8_t const ci = (in.adj_flags >> 14) & 7, co = (out.adj_flags >> 14) & 7;
    uint8_t const li = in.adj_attr_lo & 7, lo = out.adj_attr_lo & 7;
    uint8_t const mi = (in.adj_attr_lo >> 3) & 1, mo = (out.adj_attr_lo >> 3) & 1;
    uint8_t const ki = (in.adj_flags >> 28) & 7, ko = (out.adj_flags >> 28) & 7;
    return RTE_get_turn_cost(mWa, &mNod, mode, ci, co, li, lo, mi, mo, ki, ko, in.heading, out.heading,
                             (in.adj_flags & 3) != 0, (out.adj_flags & 3) != 0, 0, 0, 0, 0, 0, cnt, nullptr) +
           rte_get_node_traversal_cost(mWa, adj, cnt, mode, in.heading, out.heading, ki, ko, ci, li, mi, co, lo, mo, 0);
  };
  // At node 2 the turn costs time on its entry; every node passed adds its fuel-model cost to
  // the route's node cost.
  uint32_t const turn = passing(1, 2, 3, 1);
  EXPECT_GT(turn, 0u);
  EXPECT_EQ(mEntries[1].time, time_turn + turn);
  EXPECT_EQ(mRte.node_cost, passing(0, 1, 2, 2) + passing(1, 2, 3, 2));
}

TEST_F(BuilderRoute_t, FirstCallAddsTheClimbTime) {
  // North from 0 over 1 (100 m high) and 2 (110 m) to 3 (105 m).
  Write(5, {{0, 1, 0}, {1, 2, 0}, {2, 3, 0}, {3, 4, 0}}, 0, {}, {{0, 100}, {1, 100}, {2, 110}, {3, 105}});
  auto wa = std::make_unique<RTE_wa_type>();
  wa->cfg = &mCfg;
  mCfg.turn_cost_factor = 0;
  mCfg.guid_elev = 1;
  mCfg.guid_opt_f = 1;  // keep every entry
  mWa = wa.get();
  ASSERT_EQ(Build(0, {1, 2}, 3), 0u);
  ASSERT_EQ(mRte.cnt, 3u);
  uint32_t const before[3] = {mEntries[0].time, mEntries[1].time, mEntries[2].time};
  mJumpNode = 0xFFFFFE;
  ASSERT_EQ(Build(0, {1, 2}, 3), 0u);
  EXPECT_EQ(mEntries[0].time, before[0]);
  EXPECT_EQ(mEntries[1].time, before[1] + 27) << "10 m up to node 2";
  EXPECT_EQ(mEntries[2].time, before[2]) << "downhill costs nothing";
}

TEST_F(BuilderRoute_t, TwoTurnsCorrectedIntoOne) {
  // North from 0 to 1; there west to 2 and south from 2 to 3 (two left turns), or north-east
  // to 4 and east from 4 to 5 (two slight right turns).
  Write(8, {{0, 1, 0}, {1, 2, 192}, {2, 3, 128, 1, 1, false, 0, 0, true}, {1, 4, 32}, {4, 5, 64}, {3, 6, 128},
            {5, 7, 64}});
  auto wa = std::make_unique<RTE_wa_type>();
  struct Case_t {
    char const* what;
    bool connector;  // the route by 4, else by 2
    uint32_t dist;   // metres from the first turn to the second
    uint32_t flags;  // of the first turn's entry
    bool sharp_check, solved, wb3;
    uint8_t first, second;  // manoeuvre bytes after the corrections
  } const cases[] = {
      {"two near-side turns close together", false, 20, 0, false, false, true, RTE_MNVR_UTURN | kRteMnvrSkipName, 0},
      {"the road does not allow it", false, 20, 0, false, false, false, RTE_MNVR_LEFT, RTE_MNVR_LEFT},
      {"too far apart", false, 40, 0, false, false, true, RTE_MNVR_LEFT, RTE_MNVR_LEFT},
      {"the way out reverses the way in", false, 40, 1u << 17, true, true, false,
       RTE_MNVR_UTURN | kRteMnvrSkipName | kRteMnvrExitBit, 0},
      {"a short connector", true, 50, 1u << 18, false, true, false, RTE_MNVR_RIGHT | kRteMnvrSkipName, 0},
      {"a connector before any solution", true, 50, 1u << 18, false, false, false, RTE_MNVR_SLIGHT_RIGHT,
       RTE_MNVR_SLIGHT_RIGHT},
  };
  for (Case_t const& c : cases) {
    SCOPED_TRACE(c.what);
    mRoads[2].wb3 = c.wb3;
    mCfg.no_sharp_check = c.sharp_check ? 1 : 0;
    wa->sol_cnt = c.solved ? 1 : 0;
    uint8_t const type = c.connector ? RTE_MNVR_SLIGHT_RIGHT : RTE_MNVR_LEFT;
    uint8_t const angle = c.connector ? 32 : 192;
    std::size_t const a = c.connector ? 3 : 1, b2 = c.connector ? 4 : 2;
    mRte = RTE_mnvr_route_type{};
    mRte.entries = mEntries.data();
    mRte.cap = static_cast<uint32_t>(mEntries.size());
    mEntries[0] = Entry(1, mIds[1], NetId(a), c.dist, 2);
    mEntries[1] = Entry(1, mIds[mRoads[b2].from], NetId(b2), 500, 2);
    mEntries[2] = Entry(1, mIds[mRoads[b2].to], 0xFFFFFFFF, 0, 0);
    for (int k = 0; k < 2; ++k) {
      mEntries[k].mnvr = type;
      mEntries[k].nl_flags |= angle >> 2;
    }
    mEntries[0].nl_flags |= c.flags;
    mRte.cnt = 3;
    rte_mnvr_build_type b;
    b.cfg = &mCfg;
    b.wa = wa.get();
    b.src = rte_mnvr_src_type{this, Graph, Vals, nullptr};
    b.start_link = NetId(0);
    b.start_node_a = mIds[0];
    b.start_node_b = mIds[1];
    b.start_angle_b = 0;  // arriving at node 1 heading north
    ASSERT_EQ(rte_mnvr_turn_corrections(&b, &mRte), 0u);
    EXPECT_EQ(mEntries[0].mnvr, c.first);
    EXPECT_EQ(mEntries[1].mnvr, c.second);
  }
}

TEST_F(BuilderRoute_t, StoredLandmarksGoOntoTheManoeuvre) {
  std::vector<Road_t> const roads = {{0, 1, 0, 1, 1},     {1, 2, 0, 1, 1}, {2, 3, 64, 1, 2},
                                     {2, 4, 192, 1, 3},   {3, 5, 64, 1, 2}};
  auto landmark = [](uint32_t a, uint32_t poi) {
    mb::road::Restriction_t r;
    r.type = 27;
    r.nodes = {a - 1, a, a + 1};
    r.links = {a - 1, a};
    r.alsoListedAt = {a};
    r.payload = mb::road::EncodeLandmark(1 | 2u << 2, poi);
    return r;
  };
  mCfg.guid_opt_l = 1;
  mRoom = 10 * 68;
  // At node 2, where the route turns right at a T: the record holds the junction's own
  // landmark (kind 8, a T junction) and then the stored one.
  Write(6, roads, 0, {landmark(2, 100)});
  ASSERT_EQ(Build(0, {1, 2}, 4), 0u);
  EXPECT_EQ(Types()[1], RTE_MNVR_RIGHT);
  ASSERT_EQ(mRte.mnvr_cnt, 1u);
  MDB_rte_natural_guidance_route_info_type const* rec = mRte.mnvrs;
  EXPECT_EQ(reinterpret_cast<uint8_t*>(const_cast<MDB_rte_natural_guidance_route_info_type*>(rec)) + 68, mRte.mem_end);
  EXPECT_EQ(rec->ng_entry, 1);
  ASSERT_EQ(rec->ng_cnt, 2);
  EXPECT_EQ(rec->ng_slots[0].ng_kind, 8);
  EXPECT_EQ(rec->ng_slots[0].ng_attrs >> 9, 1);
  EXPECT_EQ(rec->ng_slots[1].ng_poi, 100u);
  EXPECT_EQ(rec->ng_slots[1].ng_node, mIds[2]);
  EXPECT_EQ(rec->ng_slots[1].ng_attrs, 0x1000 | 2);
  uint8_t kind = 0;
  mdb_set_landmark_type(&kind, 1);
  EXPECT_EQ(rec->ng_slots[1].ng_kind, kind);
  // At node 1, where the route goes straight on without an instruction, its record is
  // given back: only the T junction's record stays.
  Write(6, roads, 0, {landmark(1, 100)});
  ASSERT_EQ(Build(0, {1, 2}, 4), 0u);
  ASSERT_EQ(mRte.mnvr_cnt, 1u);
  EXPECT_EQ(mRte.mnvrs->ng_entry, 1);
  ASSERT_EQ(mRte.mnvrs->ng_cnt, 1);
  EXPECT_EQ(mRte.mnvrs->ng_slots[0].ng_kind, 8);
  // Too little room after the entries: no landmarks, the route is still built.
  Write(6, roads, 0, {landmark(2, 100)});
  mRoom = 100;
  ASSERT_EQ(Build(0, {1, 2}, 4), 0u);
  EXPECT_EQ(mRte.mnvr_cnt, 0u);
  EXPECT_EQ(Types()[1], RTE_MNVR_RIGHT);
}

TEST_F(BuilderRoute_t, LaneGuidanceStretch) {
  // Straight on 1 - 2 - 3 - 4; a lane restriction followed from node 1 over 0 - 1 - 2 - 3.
  mb::road::Restriction_t lanes;
  lanes.type = 12;
  lanes.nodes = {0, 1, 2, 3};
  lanes.links = {0, 1, 2};
  lanes.alsoListedAt = {1};
  auto marks = [this] {
    std::vector<uint32_t> m;
    for (uint32_t i = 0; i < mRte.cnt; ++i) m.push_back((mEntries[i].nl_flags & kRteNlLaneMask) >> kRteNlLaneShift);
    return m;
  };
  for (uint8_t turn : {uint8_t{0}, uint8_t{64}}) {
    Write(7, {{0, 1, 0}, {1, 2, 0}, {2, 3, turn, 1, 1}, {3, 4, turn}, {4, 5, turn}, {2, 6, 192, 1, 2}}, 0, {lanes});
    mCfg.guid_opt_g = 1;
    mCfg.guid_opt_h = 0;
    ASSERT_EQ(Build(0, {1, 2, 3}, 4), 0u);
    // Begin at node 1, inside at node 2, end at node 3.
    EXPECT_EQ(marks(), (std::vector<uint32_t>{1, 2, 3, 0})) << int{turn};
    // The stretch is cleaned up: without a manoeuvre in it, its marks go.
    mCfg.guid_opt_h = 1;
    ASSERT_EQ(Build(0, {1, 2, 3}, 4), 0u);
    if (turn == 0) EXPECT_EQ(marks(), (std::vector<uint32_t>{0, 0, 0, 0}));
    else EXPECT_EQ(marks(), (std::vector<uint32_t>{1, 2, 3, 0})) << "the turn at node 2 keeps the stretch";
  }
}

TEST_F(BuilderRoute_t, LaneCheckGivesTheArrivingLinksLastNodeAnEntry) {
  // One network link runs 1 - 2 - 3 (a side road at 2); the route takes it from node 1 and
  // goes on at node 3. Node 2 gains an entry and, quiet on one link, merges back; a lane
  // restriction covering the link's stretch 2 - 3 into node 3 gives it back its entry,
  // where the stretch begins.
  std::vector<Road_t> const roads = {{0, 1, 0}, {1, 2, 0, 1, 1, false, 0x500}, {2, 3, 0, 1, 1, false, 0x500},
                                     {2, 4, 64, 1, 2}, {3, 5, 0}, {5, 6, 0}};
  mb::road::Restriction_t lanes;
  lanes.type = 13;
  lanes.nodes = {2, 3};
  lanes.links = {2};
  lanes.alsoListedAt = {3};
  Write(7, roads, 0, {lanes});
  mEntryDist = 2 * 107u * 256 * 4;  // the two stretches of the link
  auto nodes = [this] {
    std::vector<uint32_t> n;
    for (uint32_t i = 0; i < mRte.cnt; ++i) n.push_back(mdb_rte_node_node(mEntries[i]));
    return n;
  };
  ASSERT_EQ(Build(0, {1, 4}, 5), 0u);
  EXPECT_EQ(nodes(), (std::vector<uint32_t>{mIds[1], mIds[3], mIds[5]})) << "without lane checks: merged";
  mCfg.guid_opt_g = 1;
  mCfg.guid_opt_h = 0;
  ASSERT_EQ(Build(0, {1, 4}, 5), 0u);
  ASSERT_EQ(nodes(), (std::vector<uint32_t>{mIds[1], mIds[2], mIds[3], mIds[5]}));
  std::vector<uint32_t> marks;
  for (uint32_t i = 0; i < mRte.cnt; ++i) marks.push_back((mEntries[i].nl_flags & kRteNlLaneMask) >> kRteNlLaneShift);
  EXPECT_EQ(marks, (std::vector<uint32_t>{0, 3, 1, 3}));
  EXPECT_EQ(mEntries[0].dist, 107u * 256 * 4);
  EXPECT_EQ(mEntries[1].dist, 107u * 256 * 4) << "the stretch from node 2 to node 3";
  EXPECT_EQ(mEntries[1].posn.lat, 0x100000 + 2 * 0x1000);
  EXPECT_EQ(mdb_rte_node_link(mEntries[1]), 0x500u);
  EXPECT_TRUE(mEntries[1].nl_flags & kRteNlFwd);
  mCfg.guid_opt_g = 0;
  mEntryDist = 107u * 1000;
}

TEST_F(BuilderRoute_t, EarlyKeepAtTheRampBefore) {
  // A fast road north 0 - 1 - 2 - 3 with a ramp off to the right at node 1; at node 3 the
  // route keeps right onto another name while a road goes on to the left.
  Write(9, {{8, 0, 0, 1, 1, false, 0, 4},
            {0, 1, 0, 1, 1, false, 0, 4},
            {1, 2, 0, 1, 1, false, 0, 4},
            {2, 3, 0, 1, 1, false, 0, 4},
            {3, 4, 8, 1, 3, false, 0, 4},
            {3, 6, 248, 1, 2, false, 0, 4},
            {1, 5, 20, RTE_USAGE_RAMP, 4, false, 0, 4},
            {4, 7, 8, 1, 3, false, 0, 4}});
  ASSERT_EQ(Build(0, {1, 2, 3, 4}, 7), 0u);
  std::vector<uint8_t> const t = Types();
  ASSERT_EQ(t.size(), 5u);
  EXPECT_EQ(t[3], RTE_MNVR_KEEP_RIGHT);
  // Keeping right there means keeping left of the ramp before it.
  EXPECT_EQ(t[1], RTE_MNVR_KEEP_LEFT);
  EXPECT_EQ(t[2], 0);
  // An ordinary road instead of the ramp: the junction before has no ramps, nothing is placed.
  mRoads[6] = {1, 5, 20, 1, 4, false, 0, 4};
  std::vector<Road_t> const roads = mRoads;
  Write(9, roads);
  ASSERT_EQ(Build(0, {1, 2, 3, 4}, 7), 0u);
  EXPECT_EQ(Types()[3], RTE_MNVR_KEEP_RIGHT);
  EXPECT_EQ(Types()[1], 0);
}

TEST_F(BuilderRoute_t, FirstNodeMustBeOnTheStartLink) {
  Write(4, {{0, 1, 0}, {1, 2, 0}, {2, 3, 0}});
  ASSERT_EQ(Build(2, {1}, 2), 1u);
}

TEST_F(BuilderRoute_t, TimedRestrictionsCountWhenTheRoutePasses) {
  // Straight on across node 2 (north 0 - 1 - 2 - 3, side roads at 2); a keep restriction over
  // 1 - 2 - 3 holds from 7:00 to 9:00. Each entry takes 15 minutes, so the route reaches
  // node 2 a quarter of an hour after it leaves.
  std::vector<Road_t> const roads = {{0, 1, 0}, {1, 2, 0}, {2, 3, 0}, {2, 4, 64, 1, 2}, {2, 5, 192, 1, 3}, {3, 6, 0}};
  mb::road::Restriction_t keep;
  keep.type = 7;
  keep.attr = 1;
  keep.nodes = {1, 2, 3};
  keep.links = {1, 2};
  keep.alsoListedAt = {2};
  mb::DateTimeMod_t window;
  window.window = mb::DateTimeMod_t::kTimes;
  window.startMin = 7 * 60;
  window.endMin = 9 * 60;
  keep.mods = {window};
  Write(7, roads, 0, {keep});
  mCfg.guid_opt_j[2] = 0;
  mEntryTime = 15 * 60;
  date_type const day{3, 3, 2027};
  struct Case_t {
    char const* what;
    bool dated;
    time_type leave;
    uint8_t always;
    uint8_t type;
  } const cases[] = {
      {"passes at 7:05", true, {6, 50, 0}, 0, RTE_MNVR_STRAIGHT},
      {"passes at 9:15", true, {9, 0, 0}, 0, 0},
      {"passes at 6:55", true, {6, 40, 0}, 0, 0},
      {"timed restrictions always hold", true, {9, 0, 0}, 1, RTE_MNVR_STRAIGHT},
      {"no date: not checked", false, {9, 0, 0}, 0, RTE_MNVR_STRAIGHT},
  };
  for (Case_t const& c : cases) {
    SCOPED_TRACE(c.what);
    mCfg.date = c.dated ? &day : nullptr;
    mCfg.time = &c.leave;
    mCfg.timed_restr_always = c.always;
    ASSERT_EQ(Build(0, {1, 2}, 5), 0u);
    EXPECT_EQ(Types()[1], c.type);
  }
  mCfg.date = nullptr;
  mCfg.time = nullptr;
}

TEST_F(BuilderRoute_t, GuidanceRestrictionGivesTheStretchItsManoeuvre) {
  // North 0 - 1 - 2 - 3 - 4 with side roads at 1 and 2; a guidance restriction over
  // 0 - 1 - 2 - 3 prescribes a right turn (code 2) at node 1 and covers the entry of node 2.
  std::vector<Road_t> const roads = {{0, 1, 0}, {1, 2, 0}, {2, 3, 0}, {3, 4, 0}, {1, 5, 64, 1, 2}, {2, 6, 192, 1, 3}};
  mb::road::Restriction_t gdn;
  gdn.type = 18;
  gdn.attr = RTE_MNVR_RIGHT;
  gdn.nodes = {0, 1, 2, 3};
  gdn.links = {0, 1, 2};
  gdn.alsoListedAt = {1};
  Write(7, roads, 0, {gdn});
  for (uint8_t on : {uint8_t{0}, uint8_t{1}}) {
    SCOPED_TRACE(on ? "guidance restrictions on" : "off");
    mCfg.guid_opt_d = on;
    ASSERT_EQ(Build(0, {1, 2}, 3), 0u);
    ASSERT_EQ(mRte.cnt, 3u);
    if (on) {
      EXPECT_EQ(mEntries[0].mnvr, RTE_MNVR_RIGHT | 0x60) << "the code, fixed, the road not named";
      EXPECT_EQ(mEntries[1].mnvr, 0x40) << "the last entry covered: fixed, quiet";
      EXPECT_TRUE(rte_entry_fixed(mEntries[0]));
      EXPECT_TRUE(rte_entry_fixed(mEntries[1]));
    } else {
      EXPECT_EQ(Types(), (std::vector<uint8_t>{0, 0, 0}));
      EXPECT_FALSE(rte_entry_fixed(mEntries[0]));
    }
  }
  mCfg.guid_opt_d = 0;
}

TEST_F(BuilderRoute_t, UsageRestrictionMarksTheNodeForLandmarks) {
  // The right turn at the T of node 2; a usage restriction over 1 - 2 (the arriving road).
  std::vector<Road_t> const roads = {{0, 1, 0, 1, 1}, {1, 2, 0, 1, 1}, {2, 3, 64, 1, 2}, {2, 4, 192, 1, 3},
                                     {3, 5, 64, 1, 2}};
  mCfg.guid_opt_l = 1;
  mRoom = 10 * 68;
  struct Case_t {
    int code;  // -1: no restriction
    std::vector<uint8_t> kinds;
  } const cases[] = {{-1, {8}}, {42, {5, 8}}, {20, {4, 8}}, {7, {8}}};
  for (Case_t const& c : cases) {
    SCOPED_TRACE(c.code);
    std::vector<mb::road::Restriction_t> restr;
    if (c.code >= 0) {
      mb::road::Restriction_t usage;
      usage.type = 21;
      usage.nodes = {1, 2};
      usage.links = {1};
      usage.alsoListedAt = {2};
      usage.payload = {static_cast<uint8_t>(c.code)};
      restr.push_back(usage);
    }
    Write(6, roads, 0, restr);
    ASSERT_EQ(Build(0, {1, 2}, 4), 0u);
    ASSERT_EQ(mRte.mnvr_cnt, 1u);
    std::vector<uint8_t> kinds;
    for (uint8_t k = 0; k < mRte.mnvrs->ng_cnt; ++k) kinds.push_back(mRte.mnvrs->ng_slots[k].ng_kind);
    EXPECT_EQ(kinds, c.kinds);
  }
  mCfg.guid_opt_l = 0;
}

TEST_F(BuilderRoute_t, TollZonesMetAlongTheRoute) {
  // North 0 - 1 - 2 - 3 - 4 - 5. Ticket-entry records name toll zones by their tickets' key:
  // at node 2 (zone 0xBEEF), again at node 3 (the same zone, in the other order of links),
  // and at node 3 a zone 0x77; a ticket exit (role 1) at node 4 names none.
  auto zone = [](std::vector<uint32_t> nodes, std::vector<uint32_t> links, uint8_t role, uint32_t key,
                 uint32_t at) {
    mb::road::Restriction_t r;
    r.type = 10;
    r.subtype = role;
    r.nodes = std::move(nodes);
    r.links = std::move(links);
    r.alsoListedAt = {at};
    mb::DateTimeMod_t m;
    m.ext1Size = 1;
    m.ext1 = key;
    m.ext2Size = 1;
    m.ext2 = 5;
    r.mods = {m};
    return r;
  };
  std::vector<Road_t> const roads = {{0, 1, 0}, {1, 2, 0}, {2, 3, 0}, {3, 4, 0}, {4, 5, 0}};
  Write(6, roads, 0,
        {zone({1, 2, 3}, {1, 2}, 2, 0xBEEF, 2), zone({4, 3, 2}, {3, 2}, 2, 0xBEEF, 3),
         zone({2, 3, 4}, {2, 3}, 2, 0x77, 3), zone({3, 4, 5}, {3, 4}, 1, 0x99, 4)});
  mRoom = 64;
  ASSERT_EQ(Build(0, {1, 2, 3}, 4), 0u);
  ASSERT_EQ(mRte.zone_cnt, 2u);
  EXPECT_EQ(mRte.zone_ids[0], 0xBEEFu);
  EXPECT_EQ(mRte.zone_ids[1], 0x77u);
  EXPECT_EQ(mRte.zone_entries[0], 1u) << "the entry of node 2";
  EXPECT_EQ(mRte.zone_entries[1], 2u);
  // Stored at the memory's end: the entry indices just below it, the ids below them.
  EXPECT_EQ(reinterpret_cast<uint8_t*>(mRte.zone_entries) + 8, mRte.mem_end);
  EXPECT_EQ(mRte.zone_ids + 2, mRte.zone_entries);
  // Without room for 8 bytes a zone, the lists are not stored and the route is still built.
  mRoom = 12;
  ASSERT_EQ(Build(0, {1, 2, 3}, 4), 0u);
  EXPECT_EQ(mRte.zone_cnt, 0u);
  EXPECT_EQ(mRte.zone_ids, nullptr);
  mRoom = 0;
}

TEST_F(BuilderRoute_t, EqualHeadingsAtAJunctionAreToldApart) {
  // North into node 1 under a keep restriction; the route goes on north to node 2 while
  // another road leaves at the same stored heading towards node 3 north-east of node 1.
  // Told apart, that road lies to the right: keep left.
  mPositions[3] = {0x101000, 0x101000};
  mb::road::Restriction_t keep;
  keep.type = 7;
  keep.attr = 1;
  keep.nodes = {0, 1, 2};
  keep.links = {0, 1};
  keep.alsoListedAt = {1};
  Write(5, {{0, 1, 0}, {1, 2, 8}, {1, 3, 8, 1, 2}, {2, 4, 0}}, 0, {keep});
  mCfg.guid_opt_j[2] = 0;
  ASSERT_EQ(Build(0, {1}, 3), 0u);
  EXPECT_EQ(Types()[0], RTE_MNVR_KEEP_LEFT);
  mPositions.clear();
}

TEST_F(GraphTest_t, EqualHeadingsAreSeparatedByTheBearingsToTheFarNodes) {
  // From node 0 two links leave at the same stored heading 40 towards far nodes that lie
  // north-east (bearing 32) and east (64), or both north-east.
  struct Case_t {
    char const* what;
    std::pair<int32_t, int32_t> far1, far2;  // latitude and longitude steps of 0x1000
    int moved1, moved2;                      // the headings' change, by link
  } const cases[] = {
      {"north-east then east: the first turns anticlockwise", {1, 1}, {0, 1}, -1, 0},
      {"east then north-east: the first turns clockwise", {0, 1}, {1, 1}, 1, 0},
      {"one bearing: both kept", {1, 1}, {2, 2}, 0, 0},
  };
  for (Case_t const& c : cases) {
    SCOPED_TRACE(c.what);
    mb::road::Graph_t g;
    int32_t const o = 0x100000;
    g.nodes.push_back({o, o, std::nullopt});
    g.nodes.push_back({o + c.far1.first * 0x1000, o + c.far1.second * 0x1000, std::nullopt});
    g.nodes.push_back({o + c.far2.first * 0x1000, o + c.far2.second * 0x1000, std::nullopt});
    for (uint32_t far : {1u, 2u}) {
      mb::road::Link_t l;
      l.from = 0;
      l.to = far;
      l.netId = 0x100 * far;
      l.fromHeading = 40;
      l.toHeading = 168;
      l.length = 0x10000;
      g.links.push_back(l);
    }
    Open(g, "HEAD");
    if (HasFatalFailure()) return;
    MDB_adj_node_info_type adj[30];
    uint8_t cnt = 0;
    ASSERT_EQ(MDB_get_node_adj_list(&mNod, mIds[0], adj, 30, &cnt, nullptr, nullptr, 0), 0u);
    ASSERT_EQ(cnt, 2);
    // The records in the order of the links.
    if (adj[0].adj_link != 0x100) std::swap(adj[0], adj[1]);
    scposn_type const at{o, o};
    ASSERT_EQ(rte_separate_equal_headings(&mNod, &at, adj, cnt), 0u);
    EXPECT_EQ(adj[0].heading, 40 + c.moved1);
    EXPECT_EQ(adj[1].heading, 40 + c.moved2);
  }
}

TEST(ManeuverRules, CombinationWithThePreviousEntry) {
  rte_mnvr_combine_type c;
  struct Case {
    uint8_t prev, cur, a, pa;
    uint8_t prev_after, cur_after;
  };
  uint8_t const S = kRteMnvrSkipName;
  Case const cases[] = {
      // Two right turns close together: the previous says right, this one is quiet.
      {RTE_MNVR_SLIGHT_RIGHT, RTE_MNVR_RIGHT, 60, 20, uint8_t(S | RTE_MNVR_RIGHT), 0},
      // Opposite sides stay apart.
      {RTE_MNVR_RIGHT, RTE_MNVR_LEFT, 190, 60, RTE_MNVR_RIGHT, RTE_MNVR_LEFT},
      // Leaving a ramp after a keep right: the previous turns right.
      {RTE_MNVR_KEEP_RIGHT, RTE_MNVR_LEAVE_RAMP, 0, 10, uint8_t(S | RTE_MNVR_RIGHT), 0},
      // After leaving a ramp, this node takes the turn.
      {RTE_MNVR_LEAVE_RAMP, 0, 64, 0, S, RTE_MNVR_RIGHT},
      // A roundabout exit keeps its instruction and the next falls quiet.
      {RTE_MNVR_RING_EXIT_ACW, RTE_MNVR_LEFT, 190, 30, uint8_t(S | RTE_MNVR_RING_EXIT_ACW), 0},
      // A ramp after a turn: the turn names it.
      {RTE_MNVR_LEFT, RTE_MNVR_RAMP, 10, 190, uint8_t(S | RTE_MNVR_LEFT), 0},
      // A straight-on before a turn falls quiet.
      {RTE_MNVR_STRAIGHT, RTE_MNVR_RIGHT, 64, 0, S, RTE_MNVR_RIGHT},
  };
  for (Case const& k : cases) {
    uint8_t p = k.prev, m = k.cur;
    rte_combine_with_previous(&p, &m, k.a, k.pa, &c);
    EXPECT_EQ(p, k.prev_after) << int{k.prev} << "/" << int{k.cur};
    EXPECT_EQ(m, k.cur_after) << int{k.prev} << "/" << int{k.cur};
  }
  // Entering a roundabout after a keep left on a right-driving map stays as it is.
  uint8_t p = RTE_MNVR_KEEP_LEFT, m = RTE_MNVR_RING_ENTER;
  EXPECT_FALSE(rte_combine_with_previous(&p, &m, 0, 240, &c));
  c.drive_left = 1;
  EXPECT_TRUE(rte_combine_with_previous(&p, &m, 0, 240, &c));
  EXPECT_EQ(p, S | RTE_MNVR_RING_ENTER);
}

// The star junction of the junction-view writer with one junction-view file: the route
// arrives at node 0 on link 0x100 and its view covers the way out by 0x120 and on by 0x150.
class BuilderJunctionView_t : public GraphTest_t {
 public:
  BuilderJunctionView_t() : mFolder("unt_mnvr_jcv_"), mHost(new MDB_user_hndl_type_struct) {
    mHost->folder = base::string::FromUtf8(mFolder.Path().string() + "/");
  }
  void SetUp() override {
    Open(mb::jcv::StarGraph(), "STAR");
    if (HasFatalFailure()) return;
    mb::jcv::Path_t const path =
        mb::jcv::StepsPath(mIds[0], {mb::jcv::StepIndex(2, 5), mb::jcv::StepIndex(1, 2)}, 4);
    std::vector<uint8_t> const file = mb::jcv::BuildJcv(mb::jcv::PathsFile({path}));
    mFolder.MakeFile("F0.JCV", tlx::test::Bytes(file.begin(), file.end()));
  }
  static uint32_t Files(uint8_t first, MDB_jcv_wa_type* wa, void* user) {
    auto* self = static_cast<BuilderJunctionView_t*>(user);
    MDB_jcv_close_wa(wa);
    if (!first) return 3;
    if (standard_fopen(self->mHost.Get(), &wa->file, "F0.JCV") != MDB_OK) return 1;
    return MDB_jcv_open_wa(wa);
  }
  static MDB_rte_nod_wa_type* Graph(void* ctx, uint32_t map_id) {
    return map_id == 100 ? &static_cast<BuilderJunctionView_t*>(ctx)->mNod : nullptr;
  }
  static uint32_t OpenNod(uint32_t map_id, MDB_rte_nod_wa_type** nod, void* ctx) {
    *nod = Graph(ctx, map_id);
    return *nod ? 0 : 3;
  }
  static unsigned Vals(void*, uint32_t, uint32_t, rte_mnvr_link_vals_type* out) {
    *out = rte_mnvr_link_vals_type{};
    out->usage = 1;
    out->name = 1;
    return 0;
  }
  // The route from node 0 out by `out` to its far node and on by `on` (all ones: ends there).
  unsigned Build(uint32_t out, uint32_t out_node, uint32_t on, uint32_t on_node) {
    mRte = RTE_mnvr_route_type{};
    mRte.entries = mEntries.data();
    mRte.cap = static_cast<uint32_t>(mEntries.size());
    auto add = [&](uint32_t node, uint32_t link, uint32_t dist) { mEntries[mRte.cnt++] = Entry(100, node, link, dist, 2); };
    add(mIds[0], out, 0x1000);
    add(mIds[out_node], on, on == 0xFFFFFFFF ? 10 : 0x1000);
    if (on != 0xFFFFFFFF) add(mIds[on_node], 0xFFFFFFFF, 10);
    mWa.cfg = &mCfg;
    rte_mnvr_build_type b;
    b.cfg = &mCfg;
    b.wa = &mWa;
    b.src = rte_mnvr_src_type{this, Graph, Vals, nullptr};
    b.start_link = 0x100;
    b.start_node_a = mIds[0];
    b.start_node_b = mIds[1];
    b.dest_link = mRte.cnt == 3 ? on : out;
    b.jcv_cb = Files;
    b.jcv_ud = this;
    b.open_nod_cb = OpenNod;
    b.open_nod_ud = this;
    return rte_build_maneuvers(&b, &mRte);
  }

  tlx::test::TempFolder_t mFolder;
  glo::SmartPtr_t<MDB_user_hndl_type_struct> mHost;
  MDB_rte_cfg_type mCfg = [] {
    MDB_rte_cfg_type c{};
    MDB_init_route_config(&c);
    return c;
  }();
  RTE_wa_type mWa;
  std::array<MDB_rte_node_id_type, 8> mEntries{};
  RTE_mnvr_route_type mRte;
};

TEST_F(BuilderJunctionView_t, TheViewWhosePathFollowsTheRoute) {
  mCfg.guid_opt_f = 1;  // keep every entry
  ASSERT_EQ(Build(0x120, 3, 0x150, 6), 0u);
  EXPECT_TRUE(mEntries[0].nl_flags & kRteNlJcv);
  EXPECT_FALSE(mEntries[1].nl_flags & kRteNlJcv) << "no view for the link arriving at node 3";
  // Another way out: the path leaves the route.
  ASSERT_EQ(Build(0x130, 4, 0xFFFFFFFF, 0), 0u);
  EXPECT_FALSE(mEntries[0].nl_flags & kRteNlJcv);
  // The route ends after the first step: the path's second step is one too many.
  ASSERT_EQ(Build(0x120, 3, 0xFFFFFFFF, 0), 0u);
  EXPECT_FALSE(mEntries[0].nl_flags & kRteNlJcv);
}

TEST_F(RouteEntries_t, CorrectionsAfterTheTotals) {
  // A keep right 20 m before a left turn that together go straight on: the keep stays, the
  // turn falls quiet.
  MDB_rte_node_id_type& k = Add(5, 1, 20);
  k.mnvr = RTE_MNVR_RIGHT;
  k.nl_flags = 1u << 21 | (40 >> 2);
  MDB_rte_node_id_type& t = Add(6, 2, 500);
  t.mnvr = RTE_MNVR_LEFT;
  t.nl_flags = (216 >> 2);
  Add(7, 3, 10);
  rte_mnvr_corrections(&mCfg, &mRte);
  EXPECT_EQ(mEntries[0].mnvr, RTE_MNVR_KEEP_RIGHT | kRteMnvrSkipName);
  EXPECT_EQ(mEntries[1].mnvr, 0);
  // A keep left 60 m before a left turn over a quiet entry is dropped; at 61 m it stays.
  for (uint32_t gap : {35u, 36u}) {
    mRte.cnt = 0;
    Add(5, 1, gap).mnvr = RTE_MNVR_KEEP_LEFT;
    Add(5, 2, 25);
    Add(6, 3, 500).mnvr = RTE_MNVR_LEFT;
    Add(7, 4, 10);
    rte_mnvr_corrections(&mCfg, &mRte);
    EXPECT_EQ(mEntries[0].mnvr, gap == 35 ? 0 : RTE_MNVR_KEEP_LEFT) << gap;
  }
  // A quiet node with a junction view says straight on when the option asks for it.
  mRte.cnt = 0;
  Add(5, 1, 100).nl_flags = kRteNlJcv;
  Add(7, 2, 10);
  rte_mnvr_corrections(&mCfg, &mRte);
  EXPECT_EQ(mEntries[0].mnvr, 0) << "the default keeps it quiet";
  mCfg.guid_opt_j[3] = 0;
  rte_mnvr_corrections(&mCfg, &mRte);
  EXPECT_EQ(mEntries[0].mnvr, RTE_MNVR_STRAIGHT_JCV);
}

// Two tiles of one series side by side (lattice of 5 x 3 nodes, the middle column in both);
// the route runs north into the west tile's node (0, 1), turns east along the middle row
// and crosses the border at node (2, 1).
class BuilderTiles_t : public ::testing::Test {
 public:
  ~BuilderTiles_t() override {
    for (MDB_rte_nod_wa_type& n : mNod) {
      mdb_fclose(&n.nod.file);
      mdb_fclose(&n.nod.file2);
    }
  }
  void SetUp() override {
    mProduct = mb::road::GridRoadProduct(2, 1, 3, 7, 0x0102, 301);
    PlaceTiles();
  }
  // Places the product's two tiles and opens their routing graphs.
  void PlaceTiles() {
    for (std::size_t t = 0; t < 2; ++t) {
      mb::road::ProductTile_t const& tile = mProduct.tiles[t];
      mTiles.Place(tile.built);
      ASSERT_EQ(MDB_open_nod_file(&mNod[t].nod, tile.built.Name().c_str(), mTiles.Host(), nullptr, 0), 0u);
      mNod[t].map_id = tile.mapId;
      mNod[t].series_id = 7;
      mNod[t].family_id = 0x0102;
    }
  }
  static MDB_rte_nod_wa_type* Graph(void* ctx, uint32_t map_id) {
    auto* self = static_cast<BuilderTiles_t*>(ctx);
    for (MDB_rte_nod_wa_type& n : self->mNod)
      if (n.map_id == map_id) return &n;
    return nullptr;
  }
  static unsigned Vals(void*, uint32_t, uint32_t, rte_mnvr_link_vals_type* out) {
    *out = rte_mnvr_link_vals_type{};
    out->usage = 1;
    out->name = 1;
    return 0;
  }
  // The link of tile t from lattice node a to b and its direction.
  std::pair<uint32_t, uint8_t> Link(std::size_t t, uint32_t ax, uint32_t ay, uint32_t bx, uint32_t by) {
    mb::road::ProductTile_t const& tile = mProduct.tiles[t];
    uint32_t const a = mProduct.NodeId(tile, ax, ay), b = mProduct.NodeId(tile, bx, by);
    MDB_adj_node_info_type adj[30];
    uint8_t cnt = 0;
    EXPECT_EQ(MDB_get_node_adj_list(&mNod[t], a, adj, 30, &cnt, nullptr, nullptr, 0), 0u);
    for (uint8_t j = 0; j < cnt; ++j)
      if (adj[j].adj_node == b) return {adj[j].adj_link, (adj[j].adj_flags & kMdbAdjForward) ? 1 : 0};
    ADD_FAILURE() << "no link";
    return {0xFFFFFFFF, 0};
  }
  void Add(std::size_t t, uint32_t x, uint32_t y, std::pair<uint32_t, uint8_t> link) {
    MDB_rte_node_id_type e = Entry(mProduct.tiles[t].mapId, mProduct.NodeId(mProduct.tiles[t], x, y), link.first,
                                   0x4000, 2);
    if (!link.second) e.nl_flags &= ~kRteNlFwd;
    mEntries[mRte.cnt++] = e;
  }

  mb::road::RoadProduct_t mProduct;
  mb::TileFolder_t mTiles;
  MDB_rte_nod_wa_type mNod[2];
  MDB_rte_cfg_type mCfg = [] {
    MDB_rte_cfg_type c{};
    MDB_init_route_config(&c);
    return c;
  }();
  std::array<MDB_rte_node_id_type, 16> mEntries{};
  RTE_mnvr_route_type mRte;
};

TEST_F(BuilderTiles_t, AJumpBetweenTilesOfOneSeriesIsKindZero) {
  mRte.entries = mEntries.data();
  mRte.cap = static_cast<uint32_t>(mEntries.size());
  std::pair<uint32_t, uint8_t> const start = Link(0, 0, 0, 0, 1);
  Add(0, 0, 1, Link(0, 0, 1, 1, 1));
  Add(0, 1, 1, Link(0, 1, 1, 2, 1));
  Add(0, 2, 1, {0xFFFFFF, 1});
  Add(1, 2, 1, Link(1, 2, 1, 3, 1));
  std::pair<uint32_t, uint8_t> const dest = Link(1, 3, 1, 4, 1);
  Add(1, 3, 1, dest);
  mCfg.guid_opt_f = 1;  // keep every entry
  rte_mnvr_build_type b;
  b.cfg = &mCfg;
  b.src = rte_mnvr_src_type{this, Graph, Vals, nullptr};
  b.start_link = start.first;
  b.start_node_a = mProduct.NodeId(mProduct.tiles[0], start.second ? 0 : 0, start.second ? 0 : 1);
  b.start_node_b = mProduct.NodeId(mProduct.tiles[0], 0, start.second ? 1 : 0);
  b.dest_link = dest.first;
  ASSERT_EQ(rte_build_maneuvers(&b, &mRte), 0u);
  ASSERT_EQ(mRte.cnt, 5u);
  EXPECT_EQ(mEntries[0].mnvr & kRteMnvrTypeMask, RTE_MNVR_RIGHT) << "north, then east";
  EXPECT_EQ(mEntries[1].mnvr & kRteMnvrTypeMask, 0);
  EXPECT_EQ(mEntries[2].mnvr, RTE_MNVR_JUMP_FIRST) << "kind 0 in bits 5-7";
  EXPECT_NE(mEntries[2].posn.lat, 0);
  // Across the border the turn is measured from the heading arriving in the west tile.
  EXPECT_EQ(mEntries[3].mnvr & kRteMnvrTypeMask, 0);
  uint8_t const angle = static_cast<uint8_t>((mEntries[3].nl_flags & kRteNlTurnAngle) << 2);
  EXPECT_TRUE(angle <= 4 || angle >= 252) << int{angle};
}

// A junction view whose path runs over the tile border: at the west tile's edge node the
// path crosses into the east tile (a step without a link), where the route's jump entry
// names no link either, and the view belongs to the junction before the border.
TEST_F(BuilderTiles_t, AJunctionViewAcrossTheTileBorder) {
  // The border node (2, 1) is an edge node of the west tile: its record there carries the
  // fine bits of its position.
  for (MDB_rte_nod_wa_type& n : mNod) {
    mdb_fclose(&n.nod.file);
    mdb_fclose(&n.nod.file2);
    n = MDB_rte_nod_wa_type{};
  }
  mProduct = mb::road::GridRoadProduct(2, 1, 3, 7, 0x0102, 301, 0, false,
                                       [](mb::road::ProductTile_t const& tile, mb::road::Graph_t& g) {
                                         if (tile.col == 0) g.nodes.at(1 * 3 + 2).lon += 16;
                                       });
  PlaceTiles();
  mRte.entries = mEntries.data();
  mRte.cap = static_cast<uint32_t>(mEntries.size());
  std::pair<uint32_t, uint8_t> const start = Link(0, 0, 0, 0, 1);
  std::pair<uint32_t, uint8_t> const in = Link(0, 0, 1, 1, 1);
  std::pair<uint32_t, uint8_t> const west = Link(0, 1, 1, 2, 1);
  std::pair<uint32_t, uint8_t> const east = Link(1, 2, 1, 3, 1);
  std::pair<uint32_t, uint8_t> const dest = Link(1, 3, 1, 4, 1);
  Add(0, 0, 1, in);
  Add(0, 1, 1, west);
  Add(0, 2, 1, {0xFFFFFF, 1});
  Add(1, 2, 1, east);
  Add(1, 3, 1, dest);
  // The step that takes a link among a node's ways out.
  auto choose = [&](std::size_t t, uint32_t x, uint32_t y, uint32_t link) {
    MDB_adj_node_info_type adj[30];
    uint8_t cnt = 0;
    EXPECT_EQ(MDB_get_node_adj_list(&mNod[t], mProduct.NodeId(mProduct.tiles[t], x, y), adj, 30, &cnt, nullptr,
                                    nullptr, 0),
              0u);
    for (uint8_t j = 0; j < cnt; ++j)
      if (adj[j].adj_link == link) return mb::jcv::StepIndex(j, cnt);
    ADD_FAILURE() << "no link";
    return mb::jcv::Bits_t{};
  };
  uint32_t const east_id = mProduct.tiles[1].mapId;
  mb::jcv::Path_t path = mb::jcv::StepsPath(
      mProduct.NodeId(mProduct.tiles[0], 1, 1),
      {choose(0, 1, 1, west.first), {east_id, 32}, {mProduct.NodeId(mProduct.tiles[1], 2, 1), 24},
       choose(1, 2, 1, east.first)});
  path.stepCnt = 2;
  path.dir = in.second;
  mb::jcv::File_t file = mb::jcv::PathsFile({path});
  file.maps[0].mapId = mProduct.tiles[0].mapId;
  file.maps[0].links[0].link = in.first;
  std::vector<uint8_t> const bytes = mb::jcv::BuildJcv(file);
  tlx::test::TempFolder_t folder("unt_mnvr_jcv_tiles_");
  folder.MakeFile("F0.JCV", tlx::test::Bytes(bytes.begin(), bytes.end()));
  struct Files_t {
    glo::SmartPtr_t<MDB_user_hndl_type_struct> host{new MDB_user_hndl_type_struct};
    static uint32_t Next(uint8_t first, MDB_jcv_wa_type* wa, void* user) {
      MDB_jcv_close_wa(wa);
      if (!first) return 3;
      if (standard_fopen(static_cast<Files_t*>(user)->host.Get(), &wa->file, "F0.JCV") != MDB_OK) return 1;
      return MDB_jcv_open_wa(wa);
    }
  } files;
  files.host->folder = base::string::FromUtf8(folder.Path().string() + "/");
  mCfg.guid_opt_f = 1;  // keep every entry
  rte_mnvr_build_type b;
  b.cfg = &mCfg;
  b.src = rte_mnvr_src_type{this, Graph, Vals, nullptr};
  b.start_link = start.first;
  b.start_node_a = mProduct.NodeId(mProduct.tiles[0], 0, 0);
  b.start_node_b = mProduct.NodeId(mProduct.tiles[0], 0, 1);
  b.dest_link = dest.first;
  b.jcv_cb = Files_t::Next;
  b.jcv_ud = &files;
  b.open_nod_cb = [](uint32_t map_id, MDB_rte_nod_wa_type** nod, void* ctx) -> uint32_t {
    *nod = Graph(ctx, map_id);
    return *nod ? 0 : 3;
  };
  b.open_nod_ud = this;
  ASSERT_EQ(rte_build_maneuvers(&b, &mRte), 0u);
  ASSERT_EQ(mRte.cnt, 5u);
  EXPECT_TRUE(mEntries[1].nl_flags & kRteNlJcv) << "the path follows the route over the border";
  EXPECT_FALSE(mEntries[0].nl_flags & kRteNlJcv);
}

}  // namespace unt_maneuvers_test
