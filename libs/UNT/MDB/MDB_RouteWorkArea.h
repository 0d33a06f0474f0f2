// The calculation work area of a route search, as far as the cost routines read it: the
// configuration, the per-category speed tables and fuel averages set up at the start of a
// calculation, and the search state the turn and traffic-control costs look at. The route
// finder lays it out at the head of its buffer and fills these fields before the search.
#pragma once

#include <cstdint>

struct MDB_rte_cfg_type;
struct MDB_rte_nod_wa_type;

struct RTE_wa_type {
  MDB_rte_cfg_type const* cfg = nullptr;
  uint16_t class_speed[8] = {};    // 0.1 m/s
  uint16_t class_speed10[8] = {};  // m/s; turns a time cost of the category into metres
  uint16_t class_time[8] = {};     // 10240 / speed
  uint16_t class_ratio[8] = {};
  int32_t cos_lat = 0;             // cosine of the mean latitude of the two ends, signed 1.31
  uint8_t class_mph[8] = {};       // class speeds in miles per hour
  uint8_t class_kph[8] = {};       // class speeds in kilometres per hour
  uint32_t fuel_avg_rates[16] = {};  // mph averages of categories 0-7, then the km/h averages
  // The routing graph of the map that the current map jump leads into; null when none.
  MDB_rte_nod_wa_type const* jump_nod = nullptr;
  uint8_t htf_cost = 0;  // traffic-control costs enabled
};
