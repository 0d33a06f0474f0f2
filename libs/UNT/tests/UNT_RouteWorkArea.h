// A calculation work area for the cost tests: the default configuration and round class
// speeds (category c: 5c m/s, 10 + 40c tenths of m/s for the time table, 10c + 5 mph,
// 16c + 8 km/h), with the fuel averages of the configured consumption table.
#pragma once

#include "MDB_RouteConfig.h"
#include "MDB_RouteFuel.h"
#include "RTE_WorkArea.h"

namespace unt_route_work_area {

inline void Fill(RTE_wa_type* wa, MDB_rte_cfg_type* cfg) {
  MDB_init_route_config(cfg);
  wa->cfg = cfg;
  for (int c = 0; c < 8; ++c) {
    wa->class_speed10[c] = static_cast<uint16_t>(5 * c);
    wa->class_time[c] = static_cast<uint16_t>(10240 / (10 + 40 * c));
    wa->class_mph[c] = static_cast<uint8_t>(10 * c + 5);
    wa->class_kph[c] = static_cast<uint8_t>(16 * c + 8);
  }
  rte_fuel_get_average_rates_for_speed_cats(wa->fuel_avg_rates, cfg->fuel_consumptions, 1);
  rte_fuel_get_average_rates_for_speed_cats(wa->fuel_avg_rates + 8, cfg->fuel_consumptions, 0);
}

}  // namespace unt_route_work_area
