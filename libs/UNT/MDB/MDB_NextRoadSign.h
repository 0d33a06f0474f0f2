// The next road sign ahead of a position on the road: the position tied to the road
// network, the junction it drives towards, and the sign there that announces a turn off
// the arriving road, its texts condensed into three strings.
#pragma once

#include <cstdint>

#include "MDB_Frame.h"
#include "MDB_Lines.h"
#include "MDB_NearestLines.h"
#include "MDB_NetLinks.h"
#include "MDB_NodeAdjacency.h"
#include "MDB_RoadSigns.h"
#include "MDB_RouteEnds.h"

// Work space of the along-road search. The caller fills wa (open on the tile), start (the
// position and heading; its cand may point at nrst_linfo) and nrst_linfo.
struct MDB_rte_nxt_sign_sws_type {
  MDB_work_area_tag_type* wa = nullptr;
  MDB_rte_start_info_type start;
  MDB_adj_node_info_type adj[6];
  MDB_ulnk_hdr_type lnk_hdr;
  MDB_nrst_linfo_type nrst_linfo;
  MDB_rte_goal_type nrst;
  MDB_rte_nod_wa_type nod_wa;
  MDB_rte_sign_sws_type sign;
  uint32_t txt[20] = {};
  MDB_uline_type line;
};

// The texts of the next sign ahead, condensed into s1 (numbers and names), s2 (directions)
// and s3 (the third group), each in the system's wide form; *is_ramp is 1 when the link the
// sign announces is a ramp. False on any failure or when no sign is found.
bool MDB_get_nxt_road_sign_along_road(MDB_rte_nxt_sign_sws_type* s, char* s1, uint32_t l1, char* s2, uint32_t l2,
                                      char* s3, uint32_t l3, void const* sep, uint8_t* is_ramp);

// Reads the labels of the n text entries of s->txt into recs (n records): false for null
// outputs, n = 0, a label error or an empty text.
bool mdb_get_all_road_sign_strs(MDB_rte_nxt_sign_sws_type* s, uint32_t n, mdb_road_sign_str_data_type* recs);

// The shape-point index of a routing node on a link, reading the link's header into hdr
// when it holds another link.
unsigned get_node_index(MDB_work_area_tag_type* wa, MDB_rte_nod_wa_type* nod_wa, uint32_t node, uint32_t link,
                        MDB_ulnk_hdr_type* hdr, uint16_t* idx);
