// One step of the route search: the cheapest open entry of a direction is expanded. Its node's
// adjacencies are read from the routing graph (and, at a tile edge, the continuations in the
// neighbouring tile), every adjacency the vehicle may take becomes an open entry with the
// cost of getting there (link cost, turn and junction costs, restrictions, avoidances) and an
// estimate of the cost still to go, and the expanded entry moves into the closed lists.
#pragma once

#include <cstdint>

struct RTE_wa_type;
struct RTE_srch_wa_type;
struct RTE_list_entry_base_tag;
struct scposn_type;

// Expands the root (the cheapest entry) of the direction's open list: 0; 2 when no memory could be had for a new
// entry; 3 when the open list is empty; or the error of a node, map or progress service (the
// root then stays open unless it was closed already).
unsigned rte_olist_expand_root(RTE_wa_type* wa, RTE_srch_wa_type* srch);

// Groups of the expansion's terms that a search's configuration may leave idle. The expansion
// is one template over them, compiled for the sets the searches choose (none of the groups, as
// link-cost-only searches; all), and a search runs the smallest compiled set that holds every
// group its configuration uses: the left-out terms' tests and loads are gone, the answers the
// same.
enum : uint8_t {
  // Turn costs, traffic control, junction traversal and road-change costs.
  RTE_EXP_JUNCTIONS = 1,
  // Routing levels: the level controller's records, level-flagged links, level penalties.
  RTE_EXP_LEVELS = 2,
  // Track following, detour avoidance, speed corrections, the straight run from the start,
  // elevation, learned preferred links and preferred trails, truck terms, extra costs,
  // avoidance costs, the trace hook and the partition estimate.
  RTE_EXP_EXTRAS = 4,
  // Costs in time or fuel (a cost model other than the links' lengths).
  RTE_EXP_COSTS = 8,
  RTE_EXP_ALL = 15,
};
// The groups the search of wa uses (its configuration and data sources as set up).
uint8_t rte_expansion_terms(RTE_wa_type const* wa);
// Chooses the compiled set the search of wa runs (wa->exp_idle then holds the groups it leaves
// out) and returns it; called when a search loop starts, after everything its groups depend on
// is set up. Outside a loop the expansion keeps all terms.
uint8_t rte_expansion_choose(RTE_wa_type* wa);
// Tests: every search runs the compiled set `set` (-1: as chosen). Set only while no search runs.
void rte_expansion_force(int set);
// Searches this thread ran with the compiled set `set`.
uint64_t rte_expansion_searches(uint8_t set);

// Work the configuration leaves without effect, passed over by the expansion: the search for a
// border node's continuation in another tile where no other tile can be had, the level
// controller's record of the closed nodes when the search stays on level 0 (its answer is then
// capped to 0), and the avoidance cost of every way out when the configuration avoids nothing
// it could charge for. On by default; tests switch it off (set only while no search runs) to show that
// the searches do not depend on it.
void rte_expansion_idle_skips_enable(bool on);
// Border continuation searches this thread has passed over so far.
uint64_t rte_expansion_idle_edge_skips();

// The time factor 10240 / speed (0.1 m/s) of a link of speed category cat, limit step and
// units (mph) with an explicit speed (0.1 m/s, 0 none): the class time for step 7 without
// explicit speed and for pedestrians, else the explicit speed, else the category's base
// speed plus 5 a step.
uint32_t rte_link_time_factor(RTE_wa_type const* wa, uint8_t cat, uint8_t step, uint8_t mph, uint16_t explicit_speed);
// The time of `length` metres on such a link: ((length x factor >> 9) + 1) >> 1.
uint32_t rte_link_time(RTE_wa_type const* wa, uint32_t length, uint8_t cat, uint8_t step, uint8_t mph,
                       uint16_t explicit_speed);
// The straight-line estimate from pos to the direction's target (the destination for the
// forward direction, the start for the reverse one) in the cost model's unit.
uint32_t rte_srch_estimate(RTE_wa_type const* wa, RTE_srch_wa_type const* srch, scposn_type const* pos);

// The position of the node of a global node id (map slot in the high bits): 0, or the error
// of the map or node read.
unsigned rte_get_global_node_posn(RTE_wa_type* wa, uint32_t node_id, scposn_type* out);

// Hangs the closed path of src that starts at `start` the other way round below new_parent,
// into the reference lists (alt_clists) of dst: each entry takes its parent's node, so the
// links are travelled back. At the top: 1 when the path ends at an origin anchor that is no
// end node of src's origin, or at another root whose last inserted entry is no segment start;
// else 0. The top entry is freed.
unsigned rte_flip_reverse_entries(RTE_wa_type* wa, RTE_srch_wa_type* src, RTE_srch_wa_type* dst,
                                  RTE_list_entry_base_tag* new_parent, RTE_list_entry_base_tag* start);
