// The route tests' link-cost-only configuration: costs in metres of the links alone, without
// avoidance levels, link-type, toll or unpaved extras, turn or node costs, or routing levels
// (the test map builder's, which the automatic-routing tests share).
#pragma once

#include "MDB_RouteConfig.h"
#include "TLX_RouteGrid.h"

namespace unt_link_cost_config {

inline void LinkCostOnly(MDB_rte_cfg_type* cfg) { tlx::mapbuild::routegrid::LinkCostsOnly(*cfg); }

}  // namespace unt_link_cost_config
