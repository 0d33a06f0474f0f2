// A route point tied to the road network: the nearest roads searched in widening rings, a
// road with the wanted name preferred, and the first candidate taken that leaves a usable
// direction after turn restrictions, vehicle access, heading and side-of-road rules; the
// goal record the route calculation starts from.
#pragma once

#include <cstdint>

#include "MDB_NearestLines.h"

struct MDB_rte_start_info_type;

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
