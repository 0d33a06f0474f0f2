// The restrictions on the link of a route end (start or goal): from which end node the
// start may be left and the goal reached under one-way rules, the speeds of the two
// partial links under speed restrictions, and whether the end lies in an environmental
// zone. The answers go into the end's flag word.
#pragma once

#include <cstdint>

#include "MDB_NearestLines.h"

struct MDB_rte_cfg_type;
struct MDB_rte_nod_wa_type;

// Bits of a route end's flag word that these checks read and write.
constexpr uint32_t kMdbGoalOneWayAtoB = 1u << 0;  // input: one-way from node_a towards node_b
constexpr uint32_t kMdbGoalUseA = 1u << 1;
constexpr uint32_t kMdbGoalUseB = 1u << 2;
constexpr uint32_t kMdbGoalOnNode = 1u << 10;
constexpr uint32_t kMdbGoalInZone = 1u << 29;
constexpr uint32_t kMdbGoalGroup = 1u << 30;
// Speed pair towards node_a: category bits 12-14, limit index 15-17, mph 18; towards
// node_b: bits 19-21, 22-24, 25.
constexpr uint32_t kMdbGoalSpeedShiftA = 12, kMdbGoalSpeedShiftB = 19;

// What the route-end checks take of the start-location record of a search: whether the end
// is the route's start, whether one-way rules may clear the end nodes' use, the route
// configuration, and the position the route starts from (to estimate when a goal is
// reached; null without one).
struct MDB_rte_start_info_type {
  uint8_t is_start = 0;
  uint8_t opt34 = 0;
  MDB_rte_cfg_type const* cfg = nullptr;
  scposn_type const* owner_start = nullptr;
};

// Applies the restrictions of the end's link (between goal->node_a and goal->node_b) to
// goal->flags. opened and spare are not read. 0, or a read error.
unsigned RTE_check_goal_restrictions(MDB_rte_nod_wa_type* nod_wa, MDB_rte_goal_type* goal,
                                     MDB_rte_start_info_type const* start_info, void const* opened, void const* spare);
