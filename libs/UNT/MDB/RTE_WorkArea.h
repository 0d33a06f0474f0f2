// The calculation work area of a route search, as far as the search lists, their memory and
// the cost routines use it: the configuration with the per-category speed tables and fuel
// averages set up at the start of a calculation; the entry heap with its free closed slots, the
// two directions, the results that gate pruning, the statistics and the trace hook; and the
// search state the turn and traffic-control costs look at. The route finder lays it out at the
// head of the caller's buffer and fills these fields before the search.
#pragma once

#include <cstdint>

#include "MDB_Coordinates.h"
#include "MDB_Frame.h"
#include "RTE_MapCache.h"
#include "RTE_SearchLists.h"
#include "RTE_Solutions.h"
#include "RTE_util.h"

struct MDB_rte_cfg_type;
struct MDB_rte_nod_wa_type;
struct MDB_work_area_tag_type;
struct RTE_avoid_readers_type;
struct MDB_jcv_wa_type;
struct RTE_dyn_cost_rec_type;
struct MDB_adj_node_info_type;
struct MDB_lnk_kind_reader_type;
struct scposn_type;
struct MDB_pref_link_wa_type;
struct MDB_rte_node_info_type;
struct MDB_g2s_ssid_list_type;
struct MDB_g2s_wa_type;
struct MDB_g2s_file_op_cb_info_type;
struct MDB_rte_adj_link_cache_type;
struct RTE_adj_seg_list_type;
struct RTE_adj_piece_lists_type;
struct MDB_rte_monetary_cost_wa_t;
struct RTE_detour_cfg_type;
struct MDB_rte_type;
struct MDB_ppd_wa_type;
struct RTE_ptrail_wa_type;
struct MDB_ppd_stats_type;

// The search's counters that the lists and their memory keep.
struct MDB_rte_stats_type {
  uint32_t peak_open;      // largest sum of both directions' open entries
  uint32_t clist_lookups;  // closed-list look-ups by node or segment
  uint32_t defrag_calls;
  uint8_t pruned_hard;  // an aggressive frontier pruning freed something
  uint32_t closed_cnt;  // entries moved into the closed lists
  RTE_map_cache_stats_type map_cache;  // hits and reopenings of the routing map cache
  uint8_t top_lvl = 0;      // highest routing level either direction reached
  uint32_t final_cost = 0;  // the best solution's cost on success
  uint32_t detour_checks = 0;  // avoidable-detour walks made while expanding
  // The straight run from the start: steps taken, and the last one's map, link, expanded
  // node and far node.
  uint32_t straight_steps = 0;
  uint32_t straight_map_id = 0, straight_link = 0, straight_node = 0, straight_far = 0;
  uint32_t gap_searches = 0;  // searches that closed holes of the found path
  uint32_t ppd_cache_hits = 0, ppd_cache_misses = 0;  // the partition estimate's row cache
  // Written by the manoeuvre builder: the route's metres by speed in 5 mph steps (the last
  // bucket also takes every faster speed), and whether the route enters an environmental zone.
  uint32_t spd_dist[32] = {};
  uint8_t env_zone = 0;
};

// Trace events of the lists: 6 an open entry inserted or kept, 7 before 6 when a duplicate is
// kept, 9 a closed entry, 10 / 11 before 9 when it loses to / replaces a closed entry.
struct RTE_trace_type {
  uint8_t on;
  uint8_t on2;
  uint8_t on_adj;
  int (*fn)(int event, void const* data, uint32_t len);
};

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
  // The expansion's groups of terms the running search leaves out (RTE_EXP_* of
  // RTE_NodeExpansion.h): none, except while a search loop runs with a smaller compiled set
  // chosen for its configuration (0 keeps every term, also in a work area made by zeroing).
  uint8_t exp_idle = 0;
  mdb_blk_heap_wa_type heap;  // 144-byte blocks
  uint32_t reserve;
  RTE_free_entry_avl free_slots;  // blocks with a free closed slot; its heap is &heap
  uint16_t olist_entry_size;      // sizeof(RTE_olist_entry_tag)
  uint16_t clist_entry_size;      // sizeof(RTE_clist_entry_tag)
  uint8_t clist_per_blk;          // closed slots a block
  RTE_closed_list_trp* tmp_clists;  // scratch lists of frontier pruning, as many as a direction has
  RTE_srch_wa_type fwd;
  RTE_srch_wa_type rev;
  uint32_t sol_cnt;
  uint8_t prune_dir;  // direction whose frontier is pruned first: 0 forward, 1 reverse
  MDB_rte_stats_type* stats = nullptr;  // optional
  RTE_trace_type trace;
  uint8_t validate_lists;  // the configuration's switch: check the closed lists after each change

  // Avoidance costs and closing: what the avoidance cost and the closing of entries read
  // beside the configuration. The route finder sets them before the search.
  uint8_t avoid_avg_lvl = 0;  // average of the four road-class group levels (sum / 4)
  RTE_avoid_readers_type const* avoid_rd = nullptr;  // map reads of the section and area tests
  MDB_work_area_tag_type* avoid_map_wa = nullptr;  // map work area handed to the dynamic-cost callback
  // Dynamic cost asked per traversal, with its user data; the second callback only matters by
  // being set (the time and fuel models then leave the first to it).
  uint32_t (*dyn_cost_fn)(RTE_dyn_cost_rec_type const* rec, void* user) = nullptr;
  void* dyn_cost_user = nullptr;
  uint32_t (*dyn_cost_fn2)(RTE_dyn_cost_rec_type const* rec, void* user) = nullptr;
  // Traffic source: a value at a position (0 free flow), its user data and switch.
  uint32_t (*traffic_fn)(scposn_type const* pos, void* user) = nullptr;
  void* traffic_user = nullptr;
  uint8_t traffic_on = 0;
  // Re-evaluation of a meeting of the two directions (the solution search): non-zero when it
  // stopped, a recorded solution raising sol_cnt; null: a meeting stays as it was recorded.
  unsigned (*eval_solution)(RTE_wa_type* wa, RTE_olist_entry_tag* entry, uint8_t fwd) = nullptr;
  // The adjacency from one node to another over a link (0 found); null: never found.
  unsigned (*node_adjacency)(RTE_wa_type* wa, uint32_t from_node, uint32_t to_node, uint32_t link_id,
                             MDB_adj_node_info_type* out) = nullptr;
  // Progress per closed entry; null: none. Non-zero ends the search with that code.
  unsigned (*progress_cb)(RTE_wa_type* wa, uint8_t kind, RTE_list_entry_base_tag const* entry, uint32_t heur) = nullptr;
  uint8_t adj_scratch[1440] = {};  // adjacency scratch area that a solution evaluation may use
  RTE_map_cache_type maps;  // the tiles the calculation touches
  RTE_map_nod_cb_type map_nod_cb = nullptr;  // the host's map loader, and its user data
  void* map_nod_ud = nullptr;

  // Learned preferred links (RTE_PreferredLinks.h): the preferred-link work area opened with the
  // trip's filter and stats (null: preferred links are off), whether adjacency data is by
  // speed-segment id, the planning factor (seconds per metre x 1024; the trip's middle-latitude
  // cosine is cos_lat above), the expanded node's piece lists, and the two list fetchers: an
  // adjacency's speed-segment ids (with the caller's flag) or its graph segments along the link.
  MDB_pref_link_wa_type* pref_links = nullptr;
  uint8_t adj_by_ssid = 0;
  uint32_t dist_time = 0;
  RTE_adj_piece_lists_type* adj_lists = nullptr;
  unsigned (*get_ssids_for_adjacency)(RTE_wa_type* wa, MDB_rte_nod_wa_type* nod, MDB_rte_node_info_type const* from,
                                      MDB_adj_node_info_type const* adj, uint8_t flag,
                                      MDB_g2s_ssid_list_type* out) = nullptr;
  unsigned (*get_segs_for_adjacency)(RTE_wa_type* wa, MDB_rte_nod_wa_type* nod, MDB_rte_node_info_type const* from,
                                     MDB_adj_node_info_type const* adj, RTE_adj_seg_list_type* out) = nullptr;

  // Route result and route finder: the caller's monetary cost work area (null: tolls are not
  // collected), the speed-correction switch (the correction service is a stub here, so the
  // finder always clears it) and the historic-traffic switch that the compaction consults.
  MDB_rte_monetary_cost_wa_t* money_wa = nullptr;
  // The caller's junction-view files, handed to the manoeuvre builder (null: none).
  uint32_t (*jcv_cb)(uint8_t first, MDB_jcv_wa_type* wa, void* user) = nullptr;
  void* jcv_ud = nullptr;
  uint8_t spd_corr_on = 0;
  uint8_t htf_opt1 = 0;
  // Laid out by the route finder: the aligned buffer and its usable length, the speed ratio
  // mark, the distance budget left (metres), the straight start-goal estimate (cost units
  // after the cost model's conversion) and its heuristic class, the progress percent, the map
  // slot of the caller's current map (-1 none), and the traffic and data-source switches.
  uint8_t* buf_base = nullptr;
  uint32_t buf_len = 0;
  uint16_t speed_ratio_set = 0;
  uint32_t budget_dist = 0;
  uint32_t start_goal_est = 0;
  uint8_t long_tail = 0;
  uint8_t heur_class = 4;  // the estimate's class (the truck's off-network extra shifts by it)
  uint8_t progress = 0;
  int16_t stop_map = -1;
  uint8_t htf_opt2 = 0;
  uint8_t g2s_on = 0;
  uint8_t pref_links_on = 0;
  uint8_t elev_cost = 0;
  uint8_t* htf_buf = nullptr;
  uint32_t htf_buf_len = 0;

  // Detour avoidance (RTE_DetourAvoidance.h): the calculation's main-road settings, set by
  // the route finder before the search; null: no road is a main road and no detour is found.
  RTE_detour_cfg_type const* detour_cfg = nullptr;

  // Node and adjacency reads (RTE_util.h): the adjacency link cache the graph readers share
  // (null: none) and the node-information cache beside it; the host's live speeds and
  // progress reports (null: none); the speed-segment index with its file callback.
  MDB_rte_adj_link_cache_type* adj_cache = nullptr;
  RTE_node_info_cache_type node_cache{};
  RTE_dyn_speed_src_type const* dyn_speed = nullptr;
  RTE_progress_report_type const* progress_rpt = nullptr;
  MDB_g2s_wa_type* g2s_wa = nullptr;
  MDB_g2s_file_op_cb_info_type const* g2s_cb = nullptr;

  // Node expansion, turn restrictions and solutions: the destination's position (restriction
  // costs that depend on the distance to it), the nodes the forward search passed straight on
  // (no meeting there), and the solution counters of meetings in the current map (stop_map
  // above). The route finder sets them.
  scposn_type start_posn{};
  scposn_type goal_posn{};
  uint8_t excl_cnt = 0;
  uint32_t excl_nodes[12] = {};
  uint32_t sol_cnt_stop_map = 0;
  uint8_t stop_map_hit = 0;
  // The cheapest solution so far (valid once sol_cnt is non-zero).
  RTE_solution_type best{};
  // Straight ahead from the start (budget_dist above: metres the forward search still follows
  // the road straight on, 0 none): the feature-lookup map work area switched to each node's
  // tile for the link kinds (null: the tile cannot be opened, which ends the straight run at a
  // junction) and the link kind reader (null: every link of kind 0). speed_ratio_set above is
  // 32768 when custom class speed ratios are in force in shortest mode: the start entries
  // carry it so that later negative ratio corrections do not clamp costs at zero.
  MDB_work_area_tag_type* budget_wa = nullptr;
  MDB_lnk_kind_reader_type const* budget_kinds = nullptr;

  // Search loop and path extraction (RTE_SearchLoop.h, RTE_SolutionPath.h): the loop's
  // progress scale (the percent reached at the first solution and the span a reference search
  // covers), the iterations spent after the first solution, the caller's progress and cancel
  // callbacks of five and six arguments with their user data (the per-entry hook progress_cb
  // above is another thing), the direction of an earlier calculation this one must differ
  // from (null none), the caller's own map work area when it takes part, whether the partition
  // heuristic is available, and the route header the finder reserves below the heap.
  uint8_t progress_span = 100;
  uint8_t progress_at_sol = 80;
  uint16_t extra_iter = 0;
  uint8_t (*progress_cb5)(uint8_t event, uint32_t id1, uint32_t id2, uint8_t percent, void* ud) = nullptr;
  uint8_t (*progress_cb6)(uint8_t event, uint32_t id1, uint32_t id2, uint8_t percent, void* ud, uint32_t arg) = nullptr;
  void* progress_ud = nullptr;
  RTE_srch_wa_type* ref_srch = nullptr;
  MDB_work_area_tag_type* stop_map_ctx = nullptr;
  uint8_t ppd_ok = 0;
  MDB_rte_type* rte_hdr = nullptr;

  // The partition heuristic of node expansion and the start entries (used when ppd_ok is set;
  // null none): the partition work area with both ends' partitions and its row caches, and its
  // optional cache counts; the preferred-trail work area (null: no trail is preferred).
  MDB_ppd_wa_type* ppd_wa = nullptr;
  MDB_ppd_stats_type* ppd_stats = nullptr;
  RTE_ptrail_wa_type* ptrail_wa = nullptr;
};

// The other direction of one.
inline RTE_srch_wa_type* rte_other_srch(RTE_wa_type* wa, RTE_srch_wa_type* srch) {
  return srch == &wa->fwd ? &wa->rev : &wa->fwd;
}
