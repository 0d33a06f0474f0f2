// The restrictions on the link of a route end from builder graphs: one-way rules against
// the end's use of its two nodes, speeds of the partial links, zones and the arrival
// estimate of timed records at the goal.
#include <gtest/gtest.h>

#include "MDB_RouteConfig.h"
#include "MDB_RouteEnds.h"
#include "UNT_RestrictionGraph.h"

namespace unt_route_ends_test {

namespace mb = tlx::mapbuild;
using unt_restriction_graph::RestrictionGraph_t;
using unt_restriction_graph::Row;
using unt_restriction_graph::Step;
using unt_restriction_graph::Window;

class RouteEnds_t : public RestrictionGraph_t {
 public:
  void SetUp() override {
    MDB_init_route_config(&mCfg);
    mCfg.timed_restr_always = 0;
    mInfo.cfg = &mCfg;
    mInfo.opt34 = 1;
  }
  // An end in the middle of the link from model node 0 (node_a) to model node 1 (node_b),
  // or on one of them.
  MDB_rte_goal_type End(int on = -1) {
    MDB_rte_goal_type g;
    g.node_a = mWritten.nodeIds[0];
    g.node_b = mWritten.nodeIds[1];
    g.lnk = 10;
    g.flags = kMdbGoalUseA | kMdbGoalUseB | 7u << 12 | 7u << 15 | 7u << 19 | 7u << 22;
    mb::road::Node_t const& a = mGraph.nodes[0];
    mb::road::Node_t const& b = mGraph.nodes[1];
    g.posn = on == 0 ? scposn_type{a.lat, a.lon} : on == 1 ? scposn_type{b.lat, b.lon} : scposn_type{a.lat, (a.lon + b.lon) / 2};
    g.seg_start = {a.lat, a.lon};
    return g;
  }
  uint32_t Check(MDB_rte_goal_type* g, bool start) {
    mInfo.is_start = start ? 1 : 0;
    EXPECT_EQ(RTE_check_goal_restrictions(&mWa, g, &mInfo, nullptr, nullptr), 0u);
    return g->flags;
  }
  MDB_rte_cfg_type mCfg;
  MDB_rte_start_info_type mInfo;
};

TEST_F(RouteEnds_t, OneWayRulesAndTheEndNodes) {
  // A one-way rule from node_b to node_a (stored at node_b).
  mb::road::Graph_t g = Row(3);
  mb::road::Restriction_t rule = Step(0, 3, 0);
  rule.nodes = {1, 0};
  g.restrictions = {rule};
  Open(g);
  struct Case_t {
    bool start;
    int on;
    uint32_t use;
  } const cases[] = {
      {true, -1, kMdbGoalUseA},   // the start may only be left towards node_a
      {false, -1, kMdbGoalUseB},  // the goal is only reached from node_b
      {true, 1, kMdbGoalUseA | kMdbGoalUseB},  // a start on node_b keeps it
      {false, 0, kMdbGoalUseA | kMdbGoalUseB},
      {true, 0, kMdbGoalUseA},
  };
  for (Case_t const& c : cases) {
    MDB_rte_goal_type e = End(c.on);
    EXPECT_EQ(Check(&e, c.start) & (kMdbGoalUseA | kMdbGoalUseB), c.use) << c.start << " " << c.on;
  }
  // Without opt34 the one-way rule clears nothing; without a configuration nothing is read.
  mInfo.opt34 = 0;
  MDB_rte_goal_type e = End();
  EXPECT_EQ(Check(&e, true) & (kMdbGoalUseA | kMdbGoalUseB), kMdbGoalUseA | kMdbGoalUseB);
  // The one-way input bit alone (from node_a to node_b).
  mInfo.opt34 = 1;
  Open(Row(3));
  e = End();
  e.flags |= kMdbGoalOneWayAtoB;
  EXPECT_EQ(Check(&e, true) & (kMdbGoalUseA | kMdbGoalUseB), kMdbGoalUseB);
  e = End();
  e.flags |= kMdbGoalOneWayAtoB;
  EXPECT_EQ(Check(&e, false) & (kMdbGoalUseA | kMdbGoalUseB), kMdbGoalUseA);
  // A rule of attribute 2 cancels it; attribute 1 turns it round.
  for (uint8_t attr : {2, 1}) {
    mb::road::Graph_t g2 = Row(3);
    g2.restrictions = {Step(0, 3, attr)};
    Open(g2);
    e = End();
    e.flags |= kMdbGoalOneWayAtoB;
    uint32_t const use = Check(&e, true) & (kMdbGoalUseA | kMdbGoalUseB);
    EXPECT_EQ(use, attr == 2 ? kMdbGoalUseA | kMdbGoalUseB : kMdbGoalUseA) << int{attr};
  }
}

TEST_F(RouteEnds_t, SpeedsZonesAndTimedRecords) {
  mb::road::Graph_t g = Row(3, 6);
  // 40 km/h towards node_b only; a zone; a timed closure-like speed (subtype 1, 30 km/h)
  // both ways in the morning, in the group.
  mb::road::Restriction_t toward_b = Step(0, 8, 0);
  toward_b.attr = 8;
  mb::road::Restriction_t zone = Step(0, 28);
  zone.attr = 1;
  mb::road::Restriction_t morning = Step(0, 8, 1);
  morning.attr = 6;
  morning.bothWays = true;
  mb::DateTimeMod_t w = Window(480, 540);
  morning.mods = {w};
  g.trailingFlags = true;
  morning.trailing = 1;
  g.restrictions = {toward_b, zone, morning};
  Open(g);
  date_type const day{3, 3, 2027};
  time_type const early{7, 30, 0};
  mCfg.date = &day;
  mCfg.time = &early;
  MDB_rte_goal_type e = End();
  uint32_t const entry = e.flags;
  uint32_t f = Check(&e, true);
  // Towards node_b only: 40 km/h (2, 2) met halfway from the entry's category 7: (4, 1).
  EXPECT_EQ((f >> 12) & 0x7F, (entry >> 12) & 0x7F);
  EXPECT_EQ((f >> 19) & 7, 4u);
  EXPECT_EQ((f >> 22) & 7, 1u);
  EXPECT_NE(f & kMdbGoalInZone, 0u);
  EXPECT_EQ(f & kMdbGoalGroup, 0u);  // the timed record does not hold at 7:30
  // At the goal, 100 km from the start: the arrival window (about an hour on) meets the
  // morning record, which holds both ways: 30 km/h (1, 4) on both sides, and its group flag.
  scposn_type const far{e.posn.lat + 10717000, e.posn.lon};
  mInfo.owner_start = &far;
  e = End();
  f = Check(&e, false);
  EXPECT_NE(f & kMdbGoalGroup, 0u);
  EXPECT_EQ((f >> 12) & 7, 1u);
  EXPECT_EQ((f >> 15) & 7, 4u);
  EXPECT_EQ((f >> 19) & 7, 1u);
  EXPECT_EQ((f >> 22) & 7, 4u);
  // The start end tests the departure itself.
  e = End();
  f = Check(&e, true);
  EXPECT_EQ(f & kMdbGoalGroup, 0u);
  // Without a date a timed record is dropped.
  mCfg.date = nullptr;
  e = End();
  f = Check(&e, false);
  EXPECT_EQ(f & kMdbGoalGroup, 0u);
  EXPECT_EQ((f >> 12) & 0x7F, (entry >> 12) & 0x7F);
}

TEST_F(RouteEnds_t, ZonesOfBlockAndGraphLevel) {
  mb::road::Graph_t g = Row(3);
  mb::road::HighRestriction_t outside;
  outside.type = 28;
  g.blockRestrictions[0] = {outside};
  mb::road::HighRestriction_t inside = outside;
  inside.attr = 1;
  g.fileRestrictions = {inside};
  Open(g);
  MDB_rte_goal_type e = End();
  EXPECT_EQ(Check(&e, true) & kMdbGoalInZone, 0u);  // the block's record says outside
  g.blockRestrictions.clear();
  Open(g);
  e = End();
  EXPECT_NE(Check(&e, true) & kMdbGoalInZone, 0u);
}

}  // namespace unt_route_ends_test
