// Fuel model: the tables' telling rows, cruising rates and averages worked out by hand from
// them, and the speed-up and braking walks checked on small made-up tables whose entries
// show which rows, columns and sections a walk read.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "MDB_RouteConfig.h"
#include "MDB_RouteFuel.h"
#include "RTE_WorkArea.h"
#include "UNT_RouteWorkArea.h"

namespace unt_route_fuel_test {

constexpr unsigned kMphCols = 29, kKphCols = 41, kKphStart = 667;

uint32_t MphRate(unsigned s, unsigned a) { return MDB_rte_fuel_default_consumptions_table[s * kMphCols + a]; }
uint32_t KphRate(unsigned s, unsigned a) {
  return MDB_rte_fuel_default_consumptions_table[kKphStart + s * kKphCols + a];
}

class MdbRouteFuel : public ::testing::Test {
 protected:
  void SetUp() override {
    unt_route_work_area::Fill(&wa_, &cfg_);
  }
  // Points the configuration at a consumption table and derives the averages from it.
  void UseTable(uint32_t const* table) {
    cfg_.fuel_consumptions = table;
    rte_fuel_get_average_rates_for_speed_cats(wa_.fuel_avg_rates, table, 1);
    rte_fuel_get_average_rates_for_speed_cats(wa_.fuel_avg_rates + 8, table, 0);
  }
  // A table of one value everywhere.
  void Fill(uint32_t mph_value, uint32_t kph_value) {
    own_.assign(2020, kph_value);
    for (unsigned i = 0; i < kKphStart; ++i) own_[i] = mph_value;
    UseTable(own_.data());
  }
  uint32_t& Own(bool mph, unsigned s, unsigned a) {
    return mph ? own_[s * kMphCols + a] : own_[kKphStart + s * kKphCols + a];
  }

  MDB_rte_cfg_type cfg_;
  RTE_wa_type wa_;
  std::vector<uint32_t> own_;
};

TEST_F(MdbRouteFuel, TellingRowsOfTheDefaultTables) {
  uint32_t const mph_cruise[23] = {24,  29,  38,  43,  53,  58,  68,  77,  87,  87,  97,  107,
                                   126, 131, 155, 180, 204, 233, 267, 301, 340, 379, 423};
  uint32_t const kph_cruise[33] = {24, 29, 34, 38, 43, 48, 48, 53, 58, 63, 68, 73, 82, 87, 92, 92, 97,
                                   102, 111, 121, 131, 136, 141, 160, 175, 189, 204, 219, 233, 248, 262, 277, 292};
  uint32_t const standing[29] = {24, 23, 22, 21, 20, 19, 19, 20, 20, 22, 24, 27, 30, 35, 40,
                                 47, 54, 63, 73, 84, 97, 111, 127, 144, 163, 184, 206, 231, 257};
  for (unsigned s = 0; s < 23; ++s) EXPECT_EQ(mph_cruise[s], MphRate(s, 10)) << s;
  for (unsigned s = 0; s < 33; ++s) EXPECT_EQ(kph_cruise[s], KphRate(s, 12)) << s;
  for (unsigned a = 0; a < 29; ++a) EXPECT_EQ(standing[a], MphRate(0, a)) << a;
  for (unsigned a = 0; a < 7; ++a) EXPECT_EQ(0u, MphRate(22, a)) << a;
  EXPECT_GT(MphRate(22, 7), 0u);
  // Rising with speed and with acceleration when speeding up.
  for (unsigned s = 1; s < 23; ++s) {
    for (unsigned a = 11; a < 29; ++a) {
      EXPECT_GT(MphRate(s, a), MphRate(s, a - 1));
      EXPECT_GT(MphRate(s, a), MphRate(s - 1, a));
    }
  }
  for (unsigned s = 1; s < 33; ++s) {
    for (unsigned a = 13; a < 41; ++a) {
      EXPECT_GT(KphRate(s, a), KphRate(s, a - 1));
      EXPECT_GT(KphRate(s, a), KphRate(s - 1, a));
    }
  }
  auto const& acc = MDB_rte_fuel_default_accelerations_table;
  struct Pair_t {
    unsigned index, up, down;
  };
  for (Pair_t p : {Pair_t{0, 15, 6}, {7, 15, 6}, {8, 15, 8}, {9, 15, 8}, {10, 13, 8}, {22, 13, 8}}) {
    EXPECT_EQ(p.up, acc[2 * p.index]) << p.index;
    EXPECT_EQ(p.down, acc[2 * p.index + 1]) << p.index;
  }
  for (Pair_t p : {Pair_t{0, 20, 5}, {12, 20, 5}, {13, 20, 8}, {16, 20, 8}, {17, 17, 8}, {32, 17, 8}}) {
    EXPECT_EQ(p.up, acc[46 + 2 * p.index]) << p.index;
    EXPECT_EQ(p.down, acc[46 + 2 * p.index + 1]) << p.index;
  }
}

TEST_F(MdbRouteFuel, CruisingRatesAndAverages) {
  // Means of the cruising column over each category's rows, worked out from the rows above.
  uint32_t const mph_avg[8] = {24, 36, 55, 72, 90, 116, 155, 287};
  uint32_t const kph_avg[8] = {26, 40, 55, 77, 95, 116, 155, 240};
  for (int c = 0; c < 8; ++c) {
    EXPECT_EQ(mph_avg[c], wa_.fuel_avg_rates[c]) << c;
    EXPECT_EQ(kph_avg[c], wa_.fuel_avg_rates[8 + c]) << c;
  }
  for (uint8_t lim = 0; lim < 8; ++lim) {
    EXPECT_EQ(0u, RTE_fuel_get_consumption_rate(&wa_, 8, lim, 1));
    EXPECT_EQ(0u, RTE_fuel_get_consumption_rate(&wa_, 8, lim, 0));
  }
  EXPECT_EQ(36u, RTE_fuel_get_consumption_rate(&wa_, 1, 7, 1));  // the average, not a row
  EXPECT_EQ(240u, RTE_fuel_get_consumption_rate(&wa_, 7, 7, 0));
  EXPECT_EQ(58u, RTE_fuel_get_consumption_rate(&wa_, 2, 1, 1));   // 25 mph, row 5
  EXPECT_EQ(82u, RTE_fuel_get_consumption_rate(&wa_, 3, 2, 0));   // 60 km/h, row 12
  EXPECT_EQ(423u, RTE_fuel_get_consumption_rate(&wa_, 7, 6, 1));  // 110 mph, the last row
  EXPECT_EQ(292u, RTE_fuel_get_consumption_rate(&wa_, 7, 6, 0));  // 160 km/h, the last row
}

TEST_F(MdbRouteFuel, SpeedIndexesAndConversions) {
  struct Case_t {
    uint8_t s, mph, cat, lim;
  };
  for (Case_t c : {Case_t{0, 1, 0, 0}, {3, 1, 1, 2}, {4, 1, 2, 0}, {21, 1, 7, 5}, {22, 1, 7, 6}, {40, 1, 7, 6},
                   {1, 0, 0, 1}, {25, 0, 6, 5}, {26, 0, 7, 0}, {31, 0, 7, 5}, {32, 0, 7, 6}}) {
    uint8_t cat = 99, lim = 99;
    get_speed_cat_lmt_from_speed_idx(c.s, c.mph, &cat, &lim);
    EXPECT_EQ(c.cat, cat) << int{c.s} << " " << int{c.mph};
    EXPECT_EQ(c.lim, lim) << int{c.s} << " " << int{c.mph};
  }
  // 20 mph is about 32 km/h, 55 mph about 88 km/h; 110 mph lies above the km/h table.
  struct Conv_t {
    uint8_t cat, lim, kcat, klim;
  };
  for (Conv_t c : {Conv_t{2, 0, 2, 0}, {4, 3, 5, 0}, {7, 6, 7, 6}, {0, 0, 0, 0}}) {
    uint8_t cat = 99, lim = 99;
    convert_speed_cat_lmt_from_mph_to_kph(&wa_, c.cat, c.lim, &cat, &lim);
    EXPECT_EQ(c.kcat, cat) << int{c.cat} << "/" << int{c.lim};
    EXPECT_EQ(c.klim, lim) << int{c.cat} << "/" << int{c.lim};
  }
  EXPECT_EQ(-10, MDB_rte_fuel_get_acceleration_from_idx(0, 1));
  EXPECT_EQ(0, MDB_rte_fuel_get_acceleration_from_idx(12, 0));
  EXPECT_EQ(28, MDB_rte_fuel_get_acceleration_from_idx(40, 0));
  EXPECT_EQ(0, MDB_rte_fuel_get_acceleration_idx(-11, 1));
  EXPECT_EQ(10, MDB_rte_fuel_get_acceleration_idx(0, 1));
  EXPECT_EQ(28, MDB_rte_fuel_get_acceleration_idx(19, 1));
  EXPECT_EQ(40, MDB_rte_fuel_get_acceleration_idx(28, 0));
  EXPECT_EQ(40, MDB_rte_fuel_get_acceleration_idx(29, 0));
}

TEST_F(MdbRouteFuel, SpeedingUp) {
  // Equal speeds, and a faster link before a slower one, cost nothing either way round.
  EXPECT_EQ(0u, rte_fuel_get_cost_to_accelerate(&wa_, 3, 2, 0, 3, 2, 0, 0));
  EXPECT_EQ(0u, rte_fuel_get_cost_to_accelerate(&wa_, 5, 0, 1, 2, 0, 1, 0));
  EXPECT_EQ(0u, rte_fuel_get_cost_to_accelerate(&wa_, 2, 0, 1, 5, 0, 1, 1));
  EXPECT_GT(rte_fuel_get_cost_to_accelerate(&wa_, 2, 0, 1, 5, 0, 1, 0), 0u);
  EXPECT_EQ(rte_fuel_get_cost_to_accelerate(&wa_, 2, 0, 1, 5, 0, 1, 0),
            rte_fuel_get_cost_to_accelerate(&wa_, 5, 0, 1, 2, 0, 1, 1));

  // Rate = 100 × speed index + column in the mph section: 105 to 110 mph in four steps of
  // 1.5 mph through rows 21, 21, 22, 22, the last at the cruising column.
  own_.assign(2020, 0);
  for (unsigned s = 0; s < 23; ++s) {
    for (unsigned a = 0; a < kMphCols; ++a) Own(true, s, a) = 100 * s + a;
  }
  UseTable(own_.data());
  EXPECT_EQ(2113u + 2163u + 2213u + 2211u, rte_fuel_get_cost_to_accelerate(&wa_, 7, 5, 1, 7, 6, 1, 0));
}

TEST_F(MdbRouteFuel, MixedUnitsRunInKilometresPerHour) {
  // Every km/h step costs 1, every mph step 1000: the result counts km/h steps of 4 km/h.
  Fill(1000, 1);
  // 20 mph is 64 doubled km/h (20 × 3296 / 1024); to 50 km/h (100): 64, 72, ..., 104.
  EXPECT_EQ(5u, rte_fuel_get_cost_to_accelerate(&wa_, 2, 0, 1, 3, 0, 0, 0));
  // 10 km/h (20) to 20 mph (64): 20, 28, ..., 68.
  EXPECT_EQ(6u, rte_fuel_get_cost_to_accelerate(&wa_, 1, 0, 0, 2, 0, 1, 0));
  EXPECT_EQ(0u, rte_fuel_get_cost_to_accelerate(&wa_, 3, 0, 0, 2, 0, 1, 0));
  EXPECT_EQ(0u, rte_fuel_get_cost_to_accelerate(&wa_, 1, 0, 0, 1, 0, 1, 0));  // 10 km/h is above 5 mph
  // Both in mph: the mph section.
  EXPECT_EQ(6000u, rte_fuel_get_cost_to_accelerate(&wa_, 1, 0, 1, 1, 3, 1, 0));  // 5 to 20 mph by 2.5
}

TEST_F(MdbRouteFuel, BrakingStandingAndSpeedingUpAgain) {
  // Only standing costs: a 10 km/h link brakes to 0 in three steps of 3.5 km/h (20, 13, 6, 0);
  // the other 47 steps stand at the idle rate of 24.
  own_.assign(2020, 0);
  Own(false, 0, 12) = 24;
  Own(true, 0, 10) = 24;
  UseTable(own_.data());
  EXPECT_EQ(47u * 24, rte_fuel_get_cost_to_decelerate_accelerate(&wa_, 1, 0, 0, 0, 0, 0, 0, 50));
  // No steps, or no speed, brake nothing; a standing vehicle idles every step.
  EXPECT_EQ(0u, rte_fuel_get_cost_to_decelerate_accelerate(&wa_, 1, 0, 0, 0, 0, 0, 0, 0));
  EXPECT_EQ(10u * 24, rte_fuel_get_cost_to_decelerate_accelerate(&wa_, 0, 0, 0, 0, 0, 0, 0, 10));
  // In reverse the out-link brakes: 20 mph down to 0 in ten steps of 2 mph, then 90 idle
  // steps.
  EXPECT_EQ(0u + (100 - 10) * 24, rte_fuel_get_cost_to_decelerate_accelerate(&wa_, 0, 0, 0, 2, 0, 1, 1, 100));

  // All rates 1 but idle 24: 30 km/h brakes to 0 in nine steps (9), speeds up again to
  // 30 km/h in eight steps of 4 km/h (8) less the eight cruising steps (8), and stands for the
  // remaining 100 - 9 - 8 steps.
  Fill(1, 1);
  Own(false, 0, 12) = 24;
  UseTable(own_.data());
  EXPECT_EQ(9u + 8u - 8u + 83u * 24, rte_fuel_get_cost_to_decelerate_accelerate(&wa_, 2, 0, 0, 2, 0, 0, 0, 100));

  // The cruising fuel subtracted outweighs the rest: the result stays 0.
  Fill(1, 1);
  Own(false, 6, 12) = 1000;  // cruising at 30 km/h
  UseTable(own_.data());
  EXPECT_EQ(0u, rte_fuel_get_cost_to_decelerate_accelerate(&wa_, 1, 0, 0, 2, 0, 0, 0, 1));
}

TEST_F(MdbRouteFuel, SpeedsAboveTheLastRowUseIt) {
  // Rate = 100 × speed index + column (mph). A class speed of 75 mph for limit index 7 of
  // category 7 lies within the table; 130 mph lies above it and brakes on row 22.
  own_.assign(2020, 0);
  for (unsigned s = 0; s < 23; ++s) {
    for (unsigned a = 0; a < kMphCols; ++a) Own(true, s, a) = 100 * s + a;
  }
  UseTable(own_.data());
  wa_.class_mph[7] = 130;
  EXPECT_EQ(2208u, rte_fuel_get_cost_to_decelerate_accelerate(&wa_, 7, 7, 1, 7, 7, 1, 0, 1));
  wa_.class_mph[7] = 75;  // 150 doubled, row 15; one braking step of 1 mph to 148, row 15
  EXPECT_EQ(1508u, rte_fuel_get_cost_to_decelerate_accelerate(&wa_, 7, 7, 1, 7, 7, 1, 0, 1));
}

}  // namespace unt_route_fuel_test
