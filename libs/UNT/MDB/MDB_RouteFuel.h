// The fuel model of the least-fuel route: consumption rates per speed and acceleration, the
// cruising rate of a link, and the fuel spent speeding up between two links or braking for a
// turn or a stop and speeding up again.
//
// A link's speed is a speed category (0-7; 8 a link without a speed), a limit index (0-6, 7
// no posted limit: the category's class speed) and whether it counts in miles or kilometres
// per hour. The tables are indexed by the speed index (speed / 5, rounded; 0-22 mph, 0-32
// km/h) and an acceleration index (a change of (a - 10) half-mph or (a - 12) half-km/h per
// time step).
#pragma once

#include <array>
#include <cstdint>

struct RTE_wa_type;

// Consumption rates per time step: the mph section (23 speed rows of 29 acceleration columns)
// and then the km/h section (33 rows of 41 columns).
extern std::array<uint32_t, 2020> const MDB_rte_fuel_default_consumptions_table;
// Per speed index the acceleration index used when speeding up and the one used when braking:
// 23 mph pairs, then 33 km/h pairs.
extern std::array<uint8_t, 112> const MDB_rte_fuel_default_accelerations_table;

// Fills rates[0..7] with the mean cruising rate of each speed category of one section of a
// consumption table.
void rte_fuel_get_average_rates_for_speed_cats(uint32_t* rates, uint32_t const* table, uint8_t is_mph);
// The rates of a consumption table that the averages of both sections are made from: the
// cruise column of every row they sum, the mile-per-hour rows first. Writes
// kRteFuelAverageInputs values.
constexpr unsigned kRteFuelAverageInputs = 54;
void rte_fuel_get_average_inputs(uint32_t* out, uint32_t const* table);
// The cruising rate of a link: 0 for category 8, the category's average for limit index 7.
uint32_t RTE_fuel_get_consumption_rate(RTE_wa_type const* wa, uint8_t cat, uint8_t lim, uint8_t is_mph);
// Fuel spent speeding up from the link before the node to the link after it (from the link
// after to the link before when reverse is set: a search running back from the goal).
uint32_t rte_fuel_get_cost_to_accelerate(RTE_wa_type const* wa, uint8_t in_cat, uint8_t in_lim, uint8_t in_is_mph,
                                         uint8_t out_cat, uint8_t out_lim, uint8_t out_is_mph, uint8_t reverse);
// Fuel spent braking for steps time steps at the node and then speeding up to the next link's
// speed, less the cruising fuel those speed-up steps would have cost; never below 0.
uint32_t rte_fuel_get_cost_to_decelerate_accelerate(RTE_wa_type const* wa, uint8_t in_cat, uint8_t in_lim,
                                                    uint8_t in_is_mph, uint8_t out_cat, uint8_t out_lim,
                                                    uint8_t out_is_mph, uint8_t reverse, uint32_t steps);
// The change per time step of an acceleration column, and the column of a change.
int32_t MDB_rte_fuel_get_acceleration_from_idx(uint8_t a, uint8_t is_mph);
uint8_t MDB_rte_fuel_get_acceleration_idx(int32_t accel, uint8_t is_mph);
// The category and limit index of a speed index.
void get_speed_cat_lmt_from_speed_idx(uint8_t s, uint8_t is_mph, uint8_t* cat_out, uint8_t* lim_out);
// The km/h category and limit index nearest to an mph one.
void convert_speed_cat_lmt_from_mph_to_kph(RTE_wa_type const* wa, uint8_t cat, uint8_t lim, uint8_t* cat_out,
                                           uint8_t* lim_out);
