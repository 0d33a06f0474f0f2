// The routing level controller: sectors, learned connection costs and the radii they give.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <random>
#include <utility>
#include <vector>

#include "MDB_NodeAdjacency.h"
#include "MDB_RoadGraphTypes.h"
#include "RTE_LevelController.h"
#include "RTE_SearchLists.h"

namespace unt_level_controller_test {

constexpr scposn_type kOrigin{0x10000000, 0x08000000};

class LevelController : public ::testing::Test {
 public:
  void Make(rte_routing_level_switching_style_tag style) {
    ASSERT_EQ(rte_routing_level_controller_construct(&mCtl, &kOrigin, style), 0u);
  }

  // Closes an entry of the given level and cost at an offset from the origin, with one
  // adjacency whose two level fields are lvl_a and lvl_b.
  void Close(uint8_t level, uint32_t cost, int32_t dlat, int32_t dlon, uint8_t lvl_a, uint8_t lvl_b = 0) {
    RTE_list_entry_base_tag e{};
    e.cost = cost;
    e.entry_flags = static_cast<uint16_t>(level << RTE_EF_RTE_LVL_SHIFT);
    MDB_rte_node_info_type node;
    node.posn = {kOrigin.lat + dlat, kOrigin.lon + dlon};
    MDB_adj_node_info_type adj;
    adj.adj_flags = uint32_t{lvl_a} << 11 | uint32_t{lvl_b} << 28;
    rte_routing_level_controller_notify_of_closing_node(&mCtl, &e, &node, &adj, 1);
  }

  // Raises the maxima of all 32 sectors (or the first `sectors` of them) to cost, with no
  // connection recorded.
  void Cover(uint32_t cost, unsigned sectors = 32) {
    for (unsigned s = 0; s < sectors; ++s) {
      double const a = (s + 0.5) * 2 * M_PI / 32;
      Close(0, cost, static_cast<int32_t>(100000 * std::sin(a)), static_cast<int32_t>(100000 * std::cos(a)), 0);
    }
  }

  uint8_t LevelAt(uint32_t cost) const {
    RTE_list_entry_base_tag e{};
    e.cost = cost;
    return rte_routing_level_controller_get_routing_level_for_node(&mCtl, &e);
  }

  rte_routing_level_controller_tag mCtl{};
};

TEST_F(LevelController, TablesAndConstruction) {
  EXPECT_EQ(STANDARD_NEEDED_ROUTING_LEVEL_CONNECTION_INDICES[3], 225u);
  EXPECT_EQ(AVOID_HIGHWAY_NEEDED_ROUTING_LEVEL_CONNECTION_INDICES[3], 290u);
  Make(RTE_ROUTING_LEVEL_SWITCHING_AVOID_HIGHWAYS);
  EXPECT_EQ(mCtl.needed[1], 100u);
  for (uint32_t r : mCtl.radius) EXPECT_EQ(r, RTE_ROUTING_LEVEL_RADIUS_UNKNOWN);
}

TEST_F(LevelController, BadStyleLevelOrSlotIsAnAssertionFailure) {
  Make(RTE_ROUTING_LEVEL_SWITCHING_STANDARD);
  EXPECT_DEATH(rte_routing_level_controller_construct(&mCtl, &kOrigin,
                                                      static_cast<rte_routing_level_switching_style_tag>(2)),
               "");
  EXPECT_DEATH(routing_level_controller_get_connection_cost(&mCtl, 4, 0), "");
  EXPECT_DEATH(routing_level_controller_get_connection_cost(&mCtl, 3, 125), "") << "slot 350";
  EXPECT_EQ(routing_level_controller_get_connection_cost(&mCtl, 3, 124), 0u) << "slot 349";
}

TEST_F(LevelController, EveryNodeGetsLevelZeroBeforeAnyConnection) {
  Make(RTE_ROUTING_LEVEL_SWITCHING_STANDARD);
  Cover(5000);
  for (uint32_t cost : {0u, 1000u, 0xFFFFFFFEu}) EXPECT_EQ(LevelAt(cost), 0) << cost;
}

TEST_F(LevelController, SectorsRunFromEastTowardsNorth) {
  Make(RTE_ROUTING_LEVEL_SWITCHING_STANDARD);
  struct {
    int32_t dlat, dlon;
    unsigned sector;
  } const cases[] = {{0, 1000, 0}, {1000, 1000, 4}, {1000, 0, 8}, {0, -1000, 16}, {-1000, 0, 24}, {-1000, 1000, 28}};
  uint32_t cost = 100;
  for (auto const& c : cases) {
    Close(0, ++cost, c.dlat, c.dlon, 0);
    EXPECT_EQ(mCtl.sector_max[c.sector], cost) << c.dlat << "," << c.dlon;
  }
  Close(0, 50, 0, 1000, 0);
  EXPECT_EQ(mCtl.sector_max[0], 101u) << "a smaller cost keeps the maximum";
}

TEST_F(LevelController, LevelOneNeedsItsStyleCountOfConnections) {
  for (auto [style, needed] : {std::pair{RTE_ROUTING_LEVEL_SWITCHING_STANDARD, 35u},
                               std::pair{RTE_ROUTING_LEVEL_SWITCHING_AVOID_HIGHWAYS, 100u}}) {
    SCOPED_TRACE(needed);
    Make(style);
    Cover(1000000);  // every sector beyond any connection: coverage 1, the estimate is n
    for (uint32_t i = 0; i < needed; ++i) {
      EXPECT_EQ(mCtl.radius[1], RTE_ROUTING_LEVEL_RADIUS_UNKNOWN) << i;
      Close(1, 2000 + 10 * i, 500, 500, 2);
    }
    // The radius is the smallest cost that still leaves the needed count at or above it.
    EXPECT_EQ(mCtl.radius[1], 2000 + 10 * (needed - 1));
    EXPECT_EQ(mCtl.conn_cnt[1], needed);
    EXPECT_EQ(routing_level_controller_get_connection_cost(&mCtl, 1, 0), 2000 + 10 * (needed - 1));
    EXPECT_EQ(routing_level_controller_get_connection_cost(&mCtl, 1, needed - 1), 2000u);
    // A smaller cost replaces the largest and the radius shrinks to the new largest.
    Close(1, 1500, 500, 500, 2);
    EXPECT_EQ(mCtl.radius[1], 2000 + 10 * (needed - 2));
    EXPECT_EQ(routing_level_controller_get_connection_cost(&mCtl, 1, needed - 1), 1500u);
  }
}

TEST_F(LevelController, ConnectionsScaleUpForUncoveredDirections) {
  Make(RTE_ROUTING_LEVEL_SWITCHING_STANDARD);
  // Half the sectors reach far; the others not at all: coverage one half, so 18 connections
  // stand for 36, enough for level 1's 35; 17 stand for 34.
  Cover(1000000, 16);
  for (uint32_t i = 0; i < 17; ++i) Close(1, 3000 + i, 500, 500, 2);
  EXPECT_EQ(mCtl.radius[1], RTE_ROUTING_LEVEL_RADIUS_UNKNOWN);
  Close(1, 2900, 500, 500, 2);
  EXPECT_EQ(mCtl.radius[1], 3016u);
  // Sectors that reach half way to the largest cost cover a quarter more there.
  Make(RTE_ROUTING_LEVEL_SWITCHING_STANDARD);
  Cover(1000000, 8);
  Cover(2000, 32);  // the other 24 sectors reach 2000
  // Coverage at cost 4000: (8 x 4000 + 24 x 2000) / (32 x 4000) = 5/8; 22 connections give 35.2.
  for (uint32_t i = 0; i < 21; ++i) Close(1, 4000, 500, 500, 2);
  EXPECT_EQ(mCtl.radius[1], RTE_ROUTING_LEVEL_RADIUS_UNKNOWN);
  Close(1, 4000, 500, 500, 2);
  EXPECT_EQ(mCtl.radius[1], 4000u);
}

TEST_F(LevelController, OwnLevelRoadsChangeOnlyTheSectorMaxima) {
  Make(RTE_ROUTING_LEVEL_SWITCHING_STANDARD);
  Close(2, 700, 0, 1000, 2, 1);
  Close(3, 800, 1000, 0, 0, 0);
  Close(4, 900, 0, -1000, 7, 7);  // above the top level: limited to 4, no connection
  for (uint32_t c : mCtl.conn_cnt) EXPECT_EQ(c, 0u);
  EXPECT_EQ(mCtl.sector_max[0], 700u);
  EXPECT_EQ(mCtl.sector_max[8], 800u);
  EXPECT_EQ(mCtl.sector_max[16], 900u);
  // The second level field counts too, and a level above 4 is taken as 4.
  Close(3, 600, 0, 1000, 0, 6);
  EXPECT_EQ(mCtl.conn_cnt[3], 1u);
}

TEST_F(LevelController, FullSliceIgnoresACostEqualToItsLargest) {
  Make(RTE_ROUTING_LEVEL_SWITCHING_STANDARD);
  Cover(1000000);
  for (uint32_t i = 0; i < 60; ++i) Close(3, 100 + i, 500, 500, 4);  // level 3 holds 60
  ASSERT_EQ(mCtl.conn_cnt[3], 60u);
  Close(3, 159, 500, 500, 4);
  EXPECT_EQ(routing_level_controller_get_connection_cost(&mCtl, 3, 0), 159u);
  EXPECT_EQ(routing_level_controller_get_connection_cost(&mCtl, 3, 1), 158u);
  Close(3, 158, 500, 500, 4);  // smaller than the largest: it goes in, 159 goes out
  EXPECT_EQ(routing_level_controller_get_connection_cost(&mCtl, 3, 0), 158u);
  EXPECT_EQ(routing_level_controller_get_connection_cost(&mCtl, 3, 1), 158u);
  EXPECT_EQ(mCtl.conn_cnt[3], 60u);
  // The slices do not overlap: level 2's slots stay empty.
  EXPECT_EQ(mCtl.conn_cnt[2], 0u);
  EXPECT_EQ(routing_level_controller_get_connection_cost(&mCtl, 2, 79), 0u);
}

TEST_F(LevelController, LevelForNodeCountsReachedRadii) {
  Make(RTE_ROUTING_LEVEL_SWITCHING_STANDARD);
  mCtl.radius[0] = 100;
  mCtl.radius[1] = 300;
  mCtl.radius[2] = 200;  // below level 1's: only counted once level 1's is reached
  struct {
    uint32_t cost;
    uint8_t level;
  } const cases[] = {{99, 0}, {100, 1}, {250, 1}, {300, 3}, {0xFFFFFFFE, 3}};
  for (auto const& c : cases) EXPECT_EQ(LevelAt(c.cost), c.level) << c.cost;
  mCtl.radius[3] = 400;
  EXPECT_EQ(LevelAt(400), 4);
}

// A level's radius by the rule itself: its stored costs tried from the largest down, each
// with the connections at or below it scaled up by the uncovered share of the 32 sectors,
// until one no longer meets the needed count.
uint32_t PlainRadius(rte_routing_level_controller_tag const& c, unsigned level) {
  uint32_t radius = RTE_ROUTING_LEVEL_RADIUS_UNKNOWN;
  uint32_t const count = c.conn_cnt[level];
  for (uint32_t k = 0; k < count; ++k) {
    uint32_t const a = c.conn_cost[c.slice_start[level] + k];
    uint32_t const n = count - k;
    uint64_t sum = 0;
    for (uint32_t m : c.sector_max) sum += std::min(m, a);
    uint64_t const whole = 32 * uint64_t{a};
    int64_t const coverage = whole == 0 || sum >= whole ? 0x7FFFFFFF : int64_t((sum << 31) / whole);
    int64_t const estimate = n < coverage ? (int64_t{n} << 31) / coverage : 0x7FFFFFFF;
    if (estimate < c.needed[level] || n < c.needed[level] / 3) break;
    radius = a;
  }
  return radius;
}

// The radii against a plain model of the rule: after every closing of a random search (costs
// mostly growing, positions all around the origin or only on one side, connections to random
// higher levels), each level's radius is the smallest of its stored costs, tried from the
// largest down, at which the connections scaled up by the uncovered share of the 32 sectors
// still meet the needed count.
TEST_F(LevelController, RadiiFollowThePlainRuleOverRandomSearches) {
  auto const model = PlainRadius;
  std::mt19937 rnd(7);
  unsigned known = 0;
  for (int search = 0; search < 12; ++search) {
    Make(search % 2 ? RTE_ROUTING_LEVEL_SWITCHING_AVOID_HIGHWAYS : RTE_ROUTING_LEVEL_SWITCHING_STANDARD);
    // Every fourth search stays in one half plane, so that half the sectors stay uncovered.
    bool const one_side = search % 4 == 3;
    uint32_t cost = 0;
    for (int i = 0; i < 1500; ++i) {
      cost += rnd() % 40;
      uint32_t const c = rnd() % 8 == 0 ? cost / 2 + rnd() % (cost / 2 + 1) : cost;
      int32_t const dlat = static_cast<int32_t>(rnd() % 200001) - 100000;
      int32_t dlon = static_cast<int32_t>(rnd() % 200001) - 100000;
      if (one_side) dlon = std::abs(dlon) + 1;
      auto const level = static_cast<uint8_t>(rnd() % 4);
      auto const up = static_cast<uint8_t>(rnd() % 3 == 0 ? level + 1 + rnd() % 2 : level);
      Close(level, c, dlat, dlon, up);
      for (unsigned l = 0; l < 4; ++l) {
        ASSERT_EQ(mCtl.radius[l], model(mCtl, l)) << search << " " << i << " " << l;
        known += mCtl.radius[l] != RTE_ROUTING_LEVEL_RADIUS_UNKNOWN;
      }
    }
  }
  EXPECT_GT(known, 1000u) << "radii were learned";
}

// The radius of any state, not only those a search reaches: sector maxima of every size
// (none, far beyond the costs, costs near the top of the range, where 32 x a needs more than
// 32 bits), slices with long runs of equal costs and a cost 0, each level at every count.
TEST_F(LevelController, RadiusOfAnyStateFollowsThePlainRule) {
  std::mt19937 rnd(11);
  unsigned known = 0, mid = 0;
  for (int round = 0; round < 3000; ++round) {
    Make(round % 2 ? RTE_ROUTING_LEVEL_SWITCHING_AVOID_HIGHWAYS : RTE_ROUTING_LEVEL_SWITCHING_STANDARD);
    uint32_t const scale = round % 5 == 4 ? 0xFFFFFFFFu : 1u + rnd() % 100000;
    for (uint32_t& m : mCtl.sector_max) {
      switch (rnd() % 4) {
        case 0: m = 0; break;
        case 1: m = scale; break;
        default: m = static_cast<uint32_t>(rnd() % (uint64_t{scale} + 1)); break;
      }
    }
    auto const level = static_cast<uint8_t>(rnd() % 4);
    uint32_t const count = rnd() % (mCtl.needed[level] + 1);
    uint32_t* slice = mCtl.conn_cost + mCtl.slice_start[level];
    for (uint32_t k = 0; k < count; ++k)
      slice[k] = rnd() % 3 == 0 && k > 0 ? slice[k - 1] : static_cast<uint32_t>(rnd() % (uint64_t{scale} + 1));
    std::sort(slice, slice + count, std::greater<>());
    if (count > 0 && rnd() % 4 == 0) slice[count - 1] = 0;
    mCtl.conn_cnt[level] = count;
    routing_level_controller_update_search_radius(&mCtl, level);
    uint32_t const want = PlainRadius(mCtl, level);
    ASSERT_EQ(mCtl.radius[level], want) << round << " level " << int{level} << " count " << count;
    known += want != RTE_ROUTING_LEVEL_RADIUS_UNKNOWN;
    mid += count > 0 && want != RTE_ROUTING_LEVEL_RADIUS_UNKNOWN && want != slice[count - 1] && want != slice[0];
  }
  EXPECT_GT(known, 300u);
  EXPECT_GT(mid, 100u) << "radii that end inside the slice";
}

}  // namespace unt_level_controller_test
