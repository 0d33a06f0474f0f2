// The settings of a route request between attempts: regions, distance tuning, road-class
// normalisation, loosening of avoidances, level caps and the repeats after a detour or an
// exhausted buffer.
#include <gtest/gtest.h>

#include "MDB_Coordinates.h"
#include "MDB_RouteConfig.h"
#include "RTE_RouteRequest.h"

namespace unt_route_request_test {

// Degrees to semicircles.
scposn_type At(double lat, double lon) {
  return {static_cast<int32_t>(lat / 180.0 * 2147483648.0), static_cast<int32_t>(lon / 180.0 * 2147483648.0)};
}

TEST(RouteRequest, RegionsOfTheStart) {
  struct Case_t {
    double lat, lon;
    uint8_t region;
  };
  for (Case_t const c : {Case_t{40.7, -74.0, 0}, Case_t{48.1, 11.6, 1}, Case_t{-33.9, 151.2, 2},
                         Case_t{35.7, 139.7, 3}, Case_t{-23.5, -46.6, 3},
                         Case_t{-35.0, -15.0, 3}, Case_t{40.0, -20.0, 1}}) {
    scposn_type const p = At(c.lat, c.lon);
    EXPECT_EQ(rte_get_region_from_position(&p), c.region) << c.lat << "," << c.lon;
  }
}

TEST(RouteRequest, TimeToDistanceFollowsTheStraightDistance) {
  struct Case_t {
    uint8_t vehicle, toll_factor, region;
    uint32_t dist;
    uint8_t want;
  };
  // Europe, car, tolls forbidden: 27 up to 600 km, 20 beyond 2000 km, interpolated between.
  for (Case_t const c : {Case_t{0, 255, 1, 1300000, 24}, Case_t{0, 255, 1, 500000, 27}, Case_t{0, 255, 1, 2100000, 20},
                         Case_t{0, 255, 3, 2000000, 26}, Case_t{0, 5, 1, 2100000, 16},
                         Case_t{6, 5, 1, 950000, 16}, Case_t{4, 5, 1, 950000, 19}, Case_t{4, 5, 0, 750000, 26}}) {
    MDB_rte_cfg_type cfg;
    MDB_init_route_config(&cfg);
    cfg.cost_model = 1;
    cfg.time_to_distance = 16;
    cfg.vehicle_kind = c.vehicle;
    cfg.toll_factor = c.toll_factor;
    rte_tune_time_to_distance(&cfg, 1, c.dist, c.region);
    EXPECT_EQ(cfg.time_to_distance, c.want) << int{c.vehicle} << " " << c.dist;
  }
  // Off without the switch, in the shortest model, or with a weight below 8.
  MDB_rte_cfg_type cfg;
  MDB_init_route_config(&cfg);
  cfg.cost_model = 1;
  cfg.toll_factor = 255;
  cfg.time_to_distance = 7;
  rte_tune_time_to_distance(&cfg, 1, 1300000, 1);
  EXPECT_EQ(cfg.time_to_distance, 7);
  cfg.time_to_distance = 16;
  rte_tune_time_to_distance(&cfg, 0, 1300000, 1);
  EXPECT_EQ(cfg.time_to_distance, 16);
}

TEST(RouteRequest, RoadClassLevelsAreNormalised) {
  struct Case_t {
    uint8_t in[4], out[4];
  };
  for (Case_t const c : {Case_t{{128, 128, 255, 128}, {0, 0, 255, 0}}, Case_t{{255, 255, 255, 255}, {0, 0, 0, 0}},
                         Case_t{{1, 2, 255, 3}, {1, 2, 255, 3}}, Case_t{{9, 9, 9, 9}, {0, 0, 0, 0}}}) {
    MDB_rte_cfg_type cfg;
    MDB_init_route_config(&cfg);
    for (int i = 0; i < 4; ++i) cfg.road_class_avoid[i] = c.in[i];
    rte_normalize_road_class_avoid(&cfg);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(cfg.road_class_avoid[i], c.out[i]) << i;
  }
}

TEST(RouteRequest, AvoidancesLoosenOneStepAtATime) {
  MDB_rte_cfg_type cfg;
  MDB_init_route_config(&cfg);
  cfg.road_class_avoid[3] = 255;
  cfg.toll_factor = 255;
  cfg.allow_uturns = 1;
  cfg.closure_cost = 100;
  cfg.avoid_ferries = 0;
  cfg.avoid_carpool = 0;
  uint8_t relaxed[3] = {};
  ASSERT_EQ(relax_avoids(&cfg, relaxed), 1);
  EXPECT_EQ(cfg.road_class_avoid[3], 254);
  EXPECT_EQ(cfg.toll_factor, 255) << "the road classes first";
  EXPECT_EQ(relaxed[1], 0x02);
  ASSERT_EQ(relax_avoids(&cfg, relaxed), 1);
  EXPECT_EQ(cfg.toll_factor, 5);
  EXPECT_EQ(relaxed[0], 0x10);
  // Loosen until nothing is left: every step counts, and the result stays stable.
  int steps = 0;
  while (relax_avoids(&cfg, relaxed) && steps < 40) ++steps;
  EXPECT_LT(steps, 40);
  EXPECT_EQ(relax_avoids(&cfg, relaxed), 0);
  for (uint32_t c : cfg.access_cost) EXPECT_NE(c, 0xFFFFFFFFu);
  EXPECT_EQ(cfg.closure_cost == 0xFFFFFFFFu, false);
  // A closure that is prohibited with U-turns off: both in one step, both noted.
  MDB_rte_cfg_type c2;
  MDB_init_route_config(&c2);
  uint8_t r2[3] = {};
  while (relax_avoids(&c2, r2)) {
  }
  c2.closure_cost = 0xFFFFFFFF;
  c2.allow_uturns = 0;
  r2[0] = 0;
  ASSERT_EQ(relax_avoids(&c2, r2), 1);
  EXPECT_EQ(c2.closure_cost, 120u);
  EXPECT_EQ(c2.allow_uturns, 1);
  EXPECT_EQ(r2[0], 0x24);
}

// The access loosening prohibits some vehicle kinds again (kind 9, or the non-truck kinds of a
// truck); a request for such a kind must still run out of loosenings, or a calculation
// without a route would repeat forever.
TEST(RouteRequest, AccessLooseningEndsForEveryVehicleKind) {
  struct Case_t {
    uint8_t kind;
    uint8_t truck;
  };
  for (Case_t const c : {Case_t{9, 0}, Case_t{10, 1}, Case_t{4, 1}, Case_t{0, 0}}) {
    MDB_rte_cfg_type cfg;
    MDB_init_route_config(&cfg);
    cfg.vehicle_kind = c.kind;
    cfg.is_truck = c.truck;
    cfg.access_cost_general = 0xFFFFFFFF;
    uint8_t relaxed[3] = {};
    int steps = 0;
    while (relax_avoids(&cfg, relaxed) && steps < 40) ++steps;
    EXPECT_LT(steps, 40) << "kind " << int{c.kind} << " truck " << int{c.truck};
    EXPECT_NE(cfg.access_cost_general, 0xFFFFFFFFu);
    EXPECT_NE(cfg.access_cost[c.kind], 0xFFFFFFFFu) << "kind " << int{c.kind};
    EXPECT_NE(relaxed[0] & 0x02, 0);
  }
}

TEST(RouteRequest, RepeatsAfterADetourAndAnExhaustedBuffer) {
  MDB_rte_cfg_type cfg;
  MDB_init_route_config(&cfg);
  cfg.max_lvl = 4;
  cfg.time_to_distance = 16;
  cfg.keep_detour = 0;
  RTE_attempt_state_type st;
  st.e0 = 4;
  st.v = 4;
  // 2 x 100 km + 10 km is no detour; a metre more is.
  EXPECT_FALSE(rte_repeat_detour(&cfg, &st, 210000, 100000, 2, 0, 1000, 2000000));
  EXPECT_FALSE(rte_repeat_detour(&cfg, &st, 300000, 100000, 0, 0, 1000, 2000000)) << "no level search";
  EXPECT_FALSE(rte_repeat_detour(&cfg, &st, 300000, 100000, 2, 0, 500000, 2000000)) << "memory above the limit";
  ASSERT_TRUE(rte_repeat_detour(&cfg, &st, 210001, 100000, 2, 0, 1000, 2000000));
  EXPECT_EQ(cfg.max_lvl, 0);
  EXPECT_EQ(cfg.time_to_distance, 12);
  EXPECT_EQ(st.u, 0);
  EXPECT_EQ(st.v, 0);

  // A pedestrian out of memory: one more half of the solutions, once.
  MDB_rte_cfg_type ped;
  MDB_init_route_config(&ped);
  ped.vehicle_kind = 4;
  ped.max_solutions = 12;
  ped.mem_retry_mark = 0;
  ped.avoid_ferries = 0;
  RTE_attempt_state_type ps;
  uint8_t relaxed[3] = {};
  uint8_t joined = 1;
  ASSERT_TRUE(rte_repeat_after_no_room(&ped, &ps, 0, relaxed, &joined, false, true));
  EXPECT_EQ(ped.max_solutions, 18);
  EXPECT_EQ(ped.mem_retry_mark, 1);
  // Then the level bounds move up while below the configured maximum.
  ps.e0 = 3;
  ped.max_lvl = 1;
  ASSERT_TRUE(rte_repeat_after_no_room(&ped, &ps, 0, relaxed, &joined, false, true));
  EXPECT_EQ(ped.max_solutions, 18);
  EXPECT_EQ(ps.u, 2);
  EXPECT_EQ(ps.v, 2);
  rte_cap_max_lvl(&ped, &ps);
  EXPECT_EQ(ped.max_lvl, 2);
}

TEST(RouteRequest, BuffersOfFourGibibytesAreRefused) {
  int ud = 0;
  char buf[8] = {};
  EXPECT_EQ(rte_check_route_request(buf, 1u << 20, 500, &ud), 0u);
  EXPECT_EQ(rte_check_route_request(buf, 0xFFFFFFFFull, 500, &ud), 0u);
  EXPECT_EQ(rte_check_route_request(buf, 0x100000000ull, 500, &ud), 1u);
  EXPECT_EQ(rte_check_route_request(nullptr, 1u << 20, 500, &ud), 1u);
  EXPECT_EQ(rte_check_route_request(buf, 1u << 20, 0, &ud), 1u);
  EXPECT_EQ(rte_check_route_request(buf, 1u << 20, 500, nullptr), 1u);
}

}  // namespace unt_route_request_test
