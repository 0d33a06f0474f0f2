// The route step's default map readers over one open map: the routing kind of a link for the
// straight-on tests, and for the avoidance tests a node's line-point index on a link, a node's
// position and adjacencies, and the points of a link between two positions. The map's work area
// stays the caller's and must outlive the readers that point at it.
#pragma once

#include "MDB_StraightAdj.h"
#include "RTE_Avoidance.h"

// The routing kind is the link's usage kind from its routing information.
MDB_lnk_kind_reader_type RTE_map_lnk_kind_reader();

// The road walk's node adjacencies through node access, with the kind reader above. The start
// placement (the nearest-node search) is not filled: place stays null.
MDB_road_readers_type RTE_map_road_readers(MDB_work_area_tag_type* map_wa);

// The avoidance readers of map_wa: line-point indexes from the link's routing nodes, node
// positions and adjacencies from the node work area the step passes, the link's points between
// two positions from its sublink.
RTE_avoid_readers_type RTE_map_avoid_readers(MDB_work_area_tag_type* map_wa);

// The same readers for a search over several maps: before a link is read, map_wa (the search's
// own work area, created by the caller) is switched to the map of the routing graph asked about.
RTE_avoid_readers_type RTE_series_avoid_readers(MDB_work_area_tag_type* map_wa);
