// The route tests' link-cost-only configuration: costs in metres of the links alone, without
// avoidance levels, link-type, toll or unpaved extras, turn or node costs, or routing levels.
#pragma once

#include <cstdint>

#include "MDB_RouteConfig.h"

namespace unt_link_cost_config {

inline void LinkCostOnly(MDB_rte_cfg_type* cfg) {
  MDB_init_route_config_max_distance(cfg, 0xFFFFFFFF);
  for (uint8_t& l : cfg->road_class_avoid) l = 0;
  for (uint8_t& l : cfg->link_type_level) l = 0;
  cfg->marked_link_factor = 0;
  cfg->toll_factor = 0;
  cfg->unpaved_factor = 0;
  cfg->turn_cost_factor = 0;
  cfg->node_cost_factor = 0;
  cfg->lvl_opt = 0;
  cfg->node_index_bits = 24;
}

}  // namespace unt_link_cost_config
