// A route point tied to the road network: the nearest roads searched in widening rings, a
// road with the wanted name preferred, and the first candidate taken that leaves a usable
// direction after turn restrictions, vehicle access, heading and side-of-road rules; the
// goal record the route calculation starts from.
#pragma once

#include <cstdint>

#include "MDB_NearestLines.h"

struct MDB_rte_start_info_type;
struct MDB_rte_cfg_type;

// Ties the request's route point to the tile's road network: 0 with the goal filled and
// chosen holding the candidate taken; 3 when no usable road was found; read codes. line is
// scratch. The work area's query level and search boxes are restored.
unsigned MDB_get_nrst_nodes(MDB_work_area_tag_type* area, MDB_rte_start_info_type const* request, MDB_uline_type* line,
                            uint16_t options, MDB_nrst_linfo_type* chosen, MDB_rte_goal_type* goal);

// Walks the candidates in order and takes the first one that leaves a usable direction,
// filling the goal from it and copying it into chosen; found (optional) tells whether one was
// taken. 0 (also for no candidate); 1 when chosen is missing or count is all ones; the first
// error other than 3.
unsigned nrst_lines_filter_take_one(MDB_work_area_tag_type* area, MDB_rte_start_info_type const* request,
                                    MDB_uline_type* line, uint16_t options, MDB_nrst_linfo_type const* candidates,
                                    uint32_t count, MDB_rte_goal_type* goal, MDB_nrst_linfo_type* chosen,
                                    uint8_t* found);

// Orders two line records by distance, ascending: negative, 0 or positive.
int cmp_nrst_lines(void const* a, void const* b);

// While a scope is open on a thread, the nearest-node step keeps, for requests with the scope's
// route configuration, what a candidate's goal takes from its link alone: the link's lines as
// its cross-reference reads them, and per segment of the link the goal after the restrictions
// and the access rule, how its distance along the link is summed, the side-of-road rule's
// reads and the nodes' segment points. A later candidate on the same segment of the same tile
// sets only what depends on its position (the goal's position, offset, line, distance along
// the link and what the rules after the access rule make of them). A track conversion opens one
// for its call: its consecutive points ask the same few links. The configuration must not
// change while the scope is open. The switch (for tests comparing both ways) returns the
// previous setting; the count is of the candidates answered from what was kept.
class mdb_nrst_goal_scope_t {
 public:
  explicit mdb_nrst_goal_scope_t(MDB_rte_cfg_type const* cfg);
  ~mdb_nrst_goal_scope_t();
  mdb_nrst_goal_scope_t(mdb_nrst_goal_scope_t const&) = delete;
  mdb_nrst_goal_scope_t& operator=(mdb_nrst_goal_scope_t const&) = delete;

 private:
  bool prev_open_ = false;
  uint64_t prev_serial_ = 0;
  MDB_rte_cfg_type const* prev_cfg_ = nullptr;
};
bool mdb_set_kept_goals(bool on);
uint64_t mdb_kept_goals_hits();
