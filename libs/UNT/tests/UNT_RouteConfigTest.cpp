// Route configuration defaults: the speeds, the pedestrian ratio table, the activities, the
// transit configuration's departure minute and the link-type level lookup.
#include <gtest/gtest.h>

#include <cstddef>

#include "MDB_RouteConfig.h"
#include "MDB_RouteFuel.h"

namespace unt_route_config_test {

// Positions in the record, counted by hand from its field list.
static_assert(offsetof(MDB_rte_cfg_type, timed_oneway_cost) == 16);
static_assert(offsetof(MDB_rte_cfg_type, date) == 96);
static_assert(offsetof(MDB_rte_cfg_type, class_speeds) == 144);
static_assert(offsetof(MDB_rte_cfg_type, guid_table) == 248);
static_assert(offsetof(MDB_rte_cfg_type, fuel_consumptions) == 344);
static_assert(offsetof(MDB_rte_cfg_type, pref_link_key) == 440);
static_assert(offsetof(MDB_rte_cfg_type, link_type_level) == 453);
static_assert(offsetof(MDB_rte_cfg_type, tail_bytes) == 544);
static_assert(offsetof(MDB_rte_cfg_type, dyn_cost_weight) == 628);
static_assert(sizeof(MDB_rte_cfg_type) == 648);
static_assert(offsetof(_MDB_rte_multi_config_type, departTime) == 4);
static_assert(offsetof(_MDB_rte_multi_config_type, accessPenaltyA) == 76);
static_assert(offsetof(_MDB_rte_multi_config_type, blkCacheCap) == 152);
static_assert(sizeof(_MDB_rte_multi_config_type) == 160);

constexpr uint16_t kDefaultSpeeds[8] = {22, 58, 111, 156, 201, 259, 299, 357};

TEST(MdbRouteConfig, DefaultsOfTheCarRecord) {
  MDB_rte_cfg_type cfg;
  MDB_init_route_config(&cfg);
  for (int c = 0; c < 8; ++c) {
    EXPECT_EQ(kDefaultSpeeds[c], cfg.class_speeds[c]) << c;
    EXPECT_EQ(kDefaultSpeeds[c], cfg.custom_speeds[c]) << c;
  }
  EXPECT_EQ(1, cfg.cost_model);
  EXPECT_EQ(255, cfg.vehicle_subkind);
  EXPECT_EQ(0xFFFFFFFFu, cfg.closure_cost);
  for (uint32_t c : cfg.access_cost) EXPECT_EQ(0xFFFFFFFFu, c);
  EXPECT_EQ(4, cfg.max_lvl);
  EXPECT_EQ(27, cfg.time_to_distance);
  EXPECT_EQ(1162144u, cfg.htf_buf_max);
  EXPECT_EQ(2, cfg.node_cost_class);
  EXPECT_EQ(3u, cfg.turn_cost_factor);
  EXPECT_EQ(0xFFFFFFFFu, cfg.max_distance);
  EXPECT_EQ(MDB_rte_fuel_default_consumptions_table.data(), cfg.fuel_consumptions);
  EXPECT_EQ(MDB_rte_fuel_default_accelerations_table.data(), cfg.fuel_accelerations);
  EXPECT_EQ(255, cfg.narrow_level);
  EXPECT_EQ(1200u, cfg.t2_costs[0]);
  EXPECT_EQ(2400u, cfg.t2_costs[2]);
  uint8_t const tail[16] = {1, 255, 0, 49, 55, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(tail[i], cfg.tail_bytes[i]) << i;
  EXPECT_EQ(1800u, cfg.dyn_cost_scale);
  EXPECT_EQ(16, cfg.dyn_cost_weight);
  EXPECT_EQ(nullptr, cfg.date);

  // The initialiser clears what a caller left in the record.
  cfg.ignore_hazmat = 7;
  cfg.link_type_level[3] = 9;
  MDB_init_route_config(&cfg);
  EXPECT_EQ(0, cfg.ignore_hazmat);
  EXPECT_EQ(0, cfg.link_type_level[3]);
}

TEST(MdbRouteConfig, MaximumDistanceAndPedestrian) {
  MDB_rte_cfg_type cfg;
  MDB_init_route_config_max_distance(&cfg, 5000);
  EXPECT_EQ(5000u, cfg.max_distance);
  EXPECT_EQ(0, cfg.cost_model);
  EXPECT_EQ(0, cfg.shortest_penalties);
  EXPECT_EQ(0u, cfg.turn_cost_factor);
  EXPECT_EQ(0u, cfg.node_cost_factor);
  EXPECT_EQ(0u, cfg.ramp_cost);
  EXPECT_EQ(kDefaultSpeeds[7], cfg.class_speeds[7]);

  MDB_init_route_config_ped(&cfg);
  EXPECT_EQ(4, cfg.vehicle_kind);
  EXPECT_EQ(255, cfg.road_class_avoid[3]);
  EXPECT_EQ(128, cfg.road_class_avoid[2]);
  for (int c = 0; c < 8; ++c) {
    EXPECT_EQ(13, cfg.class_speeds[c]);
    EXPECT_EQ(13, cfg.custom_speeds[c]);
  }
  EXPECT_EQ(0, cfg.max_lvl);
  EXPECT_EQ(15, cfg.time_to_distance);
  EXPECT_EQ(0, cfg.avoid_detail);
  EXPECT_EQ(1, cfg.ped_mode);
  EXPECT_EQ(1, cfg.ignore_speed_restr);
  EXPECT_EQ(1, cfg.ignore_type9);
  EXPECT_EQ(1, cfg.ignore_type10);
  EXPECT_EQ(0, cfg.ignore_seasonal);
  EXPECT_EQ(0xFFFFFFFFu, cfg.max_distance);
}

TEST(MdbRouteConfig, PedestrianDistanceRatio) {
  struct Case_t {
    uint32_t a, b;
    uint8_t max_lvl, time_to_distance;
  };
  Case_t const cases[] = {
      {10, 550, 1, 12},  // ratio 55: the rows of 75 and 60 exceed it
      {10, 800, 0, 15},  // ratio 80: no row exceeds it, the pedestrian values stay
      {10, 750, 0, 15},  // a threshold equal to the ratio does not exceed it
      {10, 600, 0, 13},
      {10, 300, 2, 8},
      {10, 200, 3, 8},
      {0, 550, 3, 8},  // a = 0 is ratio 0
      {3, 2, 3, 8},
  };
  for (Case_t const& c : cases) {
    MDB_rte_cfg_type cfg;
    MDB_init_route_config_ped_dist(&cfg, c.a, c.b);
    EXPECT_EQ(c.max_lvl, cfg.max_lvl) << c.a << " " << c.b;
    EXPECT_EQ(c.time_to_distance, cfg.time_to_distance) << c.a << " " << c.b;
    EXPECT_EQ(4, cfg.vehicle_kind);
  }
}

TEST(MdbRouteConfig, Activities) {
  MDB_rte_cfg_type cfg;
  MDB_init_route_config_activity(&cfg, 5, 1);
  EXPECT_EQ(5, cfg.vehicle_kind);
  EXPECT_EQ(1, cfg.vehicle_subkind);
  EXPECT_EQ(22, cfg.class_speeds[0]);
  EXPECT_EQ(22, cfg.custom_speeds[0]);
  for (int c = 1; c < 8; ++c) {
    EXPECT_EQ(67, cfg.class_speeds[c]) << c;
    EXPECT_EQ(67, cfg.custom_speeds[c]) << c;
  }
  EXPECT_EQ(0, cfg.max_lvl);
  EXPECT_EQ(0, cfg.narrow_level);
  EXPECT_EQ(255, cfg.link_type_level[1]);
  EXPECT_EQ(15, cfg.surface_level[1]);
  EXPECT_EQ(254, cfg.surface_level[2]);
  EXPECT_EQ(0, cfg.ped_mode);  // the general defaults, not the pedestrian ones

  MDB_init_route_config_activity(&cfg, 5, 0);
  EXPECT_EQ(63, cfg.surface_level[1]);
  MDB_init_route_config_activity(&cfg, 5, 2);
  EXPECT_EQ(127, cfg.surface_level[0]);
  EXPECT_EQ(0, cfg.surface_level[1]);
  EXPECT_EQ(127, cfg.link_type_level[2]);
  EXPECT_EQ(255, cfg.link_type_level[10]);

  MDB_init_route_config_activity(&cfg, 4, 0);
  EXPECT_EQ(1, cfg.ped_mode);
  EXPECT_EQ(13, cfg.class_speeds[5]);
  EXPECT_EQ(0, cfg.narrow_level);
  EXPECT_EQ(255, cfg.link_type_level[1]);
  EXPECT_EQ(254, cfg.link_type_level[2]);
  MDB_init_route_config_activity(&cfg, 4, 255);
  EXPECT_EQ(0, cfg.narrow_level);
  EXPECT_EQ(0, cfg.link_type_level[1]);
  EXPECT_EQ(255, cfg.vehicle_subkind);

  MDB_init_route_config_activity(&cfg, 11, 0);
  EXPECT_EQ(3, cfg.max_lvl);
  EXPECT_EQ(255, cfg.link_type_level[10]);
  EXPECT_EQ(254, cfg.link_type_level[1]);
  EXPECT_EQ(255, cfg.narrow_level);
  EXPECT_EQ(kDefaultSpeeds[3], cfg.class_speeds[3]);
}

TEST(MdbRouteConfig, TransitConfigurationDeparture) {
  _MDB_rte_multi_config_type m;
  date_type const date{12, 31, 2026};
  time_type const late{23, 59, 7};
  MDB_rte_multi_init_config(&m, &date, &late);
  EXPECT_EQ(2027, m.departDate.year);
  EXPECT_EQ(1, m.departDate.month);
  EXPECT_EQ(1, m.departDate.day);
  EXPECT_EQ(0, m.departTime.hour);
  EXPECT_EQ(0, m.departTime.minute);
  EXPECT_EQ(0, m.departTime.second);

  time_type const whole{8, 15, 0};
  MDB_rte_multi_init_config(&m, &date, &whole);
  EXPECT_EQ(31, m.departDate.day);
  EXPECT_EQ(8, m.departTime.hour);
  EXPECT_EQ(15, m.departTime.minute);

  EXPECT_EQ(10, m.walkHeuristicMph);
  EXPECT_EQ(30, m.nodeIdShift);
  for (int i = 0; i < 11; ++i) {
    EXPECT_EQ(128, m.modeWeight[i]);
    EXPECT_EQ(i <= 7 ? 1 : 0, m.modeEnabled[i]) << i;
  }
  EXPECT_EQ(3, m.modeSpeedMph[1]);
  EXPECT_EQ(35, m.modeSpeedMph[10]);
  EXPECT_EQ(240u, m.boardSec);
  EXPECT_EQ(13000u, m.maxWalkDistance);
  EXPECT_EQ(0xFFFFFFFFu, m.unread_c);
  EXPECT_EQ(4, m.extraNodWa);
}

// The level table covers link types 0-14; a 5-bit link type above that reads link type 0's
// level, never the surface levels and the bytes after the table.
TEST(MdbRouteConfig, LinkTypeLevelsAboveTheTable) {
  MDB_rte_cfg_type cfg;
  MDB_init_route_config(&cfg);
  for (int t = 0; t < 15; ++t) cfg.link_type_level[t] = static_cast<uint8_t>(100 + t);
  for (uint8_t& s : cfg.surface_level) s = 7;
  cfg.ppd_on = 9;
  for (uint8_t t = 0; t < 15; ++t) EXPECT_EQ(100 + t, mdb_rte_link_type_level(&cfg, t)) << int{t};
  for (uint8_t t = 15; t < 32; ++t) EXPECT_EQ(100, mdb_rte_link_type_level(&cfg, t)) << int{t};
}

}  // namespace unt_route_config_test
