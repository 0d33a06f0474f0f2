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

// A route point request: what the route-end checks take of it (whether the end is the
// route's start, whether one-way rules may clear the end nodes' use, the route
// configuration, and the position the route starts from, to estimate when a goal is
// reached; null without one), then where the point lies and how it is to be tied to the
// road network (MDB_get_nrst_nodes).
struct MDB_rte_start_info_type {
  uint8_t is_start = 0;
  uint8_t opt34 = 0;
  MDB_rte_cfg_type const* cfg = nullptr;          // vehicle kind and rush-hour mode
  scposn_type const* owner_start = nullptr;
  scposn_type posn{};                             // the route point
  uint32_t srch_limit = 0;                        // largest search radius, metres
  MDB_nrst_linfo_type const* cand = nullptr;      // the only candidate (no search) when given
  uint32_t lbl = 0;                               // wanted road label; 0 and all ones none
  uint8_t keep_on_link = 0;                       // never move the goal onto a near node
  uint8_t side_flag = 0;                          // against the map's side flag; adds access kind 8
  uint8_t heading = 0;                            // wanted heading of travel (256 a turn)
  uint8_t use_heading = 0;                        // apply the heading rule
  uint8_t check_access = 0;                       // apply the access rule, vehicle kind to the search
  uint32_t side_value = 0;                        // value of a wrong-side direction; all ones forbids it
  uint32_t const* node = nullptr;                 // a routing node already chosen for the point
  wchar_t const* name = nullptr;                  // street name to prefer (empty or null none)
};

// Applies the restrictions of the end's link (between goal->node_a and goal->node_b) to
// goal->flags. opened and spare are not read. 0, or a read error.
unsigned RTE_check_goal_restrictions(MDB_rte_nod_wa_type* nod_wa, MDB_rte_goal_type* goal,
                                     MDB_rte_start_info_type const* start_info, void const* opened, void const* spare);
