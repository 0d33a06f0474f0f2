// The route finder: one route between two network ends, each in a map whose routing graph is
// open in a node work area. It lays out the calculation work area and the tables of the search
// in the caller's buffer, derives the speed tables from the configuration, builds the route
// directly when both ends lie on one link or on two links joined by a plain node, and
// otherwise prepares the two search fronts and runs the search. The search steps (seeding the
// fronts, the bidirectional loop, the path walk into route entries) are reached through
// RTE_find_route_steps_type; MDB_find_route passes the search of this build.
#pragma once

#include <cstdint>

#include "MDB_RouteRecord.h"
#include "RTE_MapCache.h"

struct MDB_rte_cfg_type;
struct MDB_rte_goal_type;
struct MDB_rte_nod_wa_type;
struct MDB_work_area_tag_type;
struct MDB_rte_stats_type;
struct MDB_g2s_file_op_cb_info_type;
struct MDB_route_log_wa_type;
struct MDB_rte_round_trip_wa_type;
struct RTE_dyn_cost_rec_type;
struct RTE_wa_type;
struct RTE_srch_wa_type;
struct MDB_jcv_wa_type;

// Progress and cancel: (event, id, id, percent, user); 0 cancels.
using RTE_progress_cb_type = uint8_t (*)(uint8_t event, uint32_t id1, uint32_t id2, uint8_t percent, void* ud);
using RTE_dyn_cost_cb_type = uint32_t (*)(RTE_dyn_cost_rec_type const* rec, void* ud);
// Callbacks the finder only hands on to services outside this build (junction views, time,
// side files, host handles).
using RTE_host_cb_type = void (*)();
// The caller's enumerator of junction-view files (as declared with the junction-view reader):
// first 1 opens the first file into the work area, 0 the next; 3 when there is none.
using MDB_jcv_file_cb_type = uint32_t (*)(uint8_t first, MDB_jcv_wa_type* wa, void* user);

// The calculation work area's nominal size: smaller buffers are refused with 2.
constexpr uint32_t kRteWaNominalSize = 23784;

// Progress events of the finder.
constexpr uint8_t kRteEventGapSearch = 8;
constexpr uint8_t kRteEventDone = 7;

// The search steps of a calculation. seed: one start entry of a direction at the end's
// node_a (at_b 0) or node_b; search: the bidirectional loop (0 solutions found, 3 none, 2 out
// of memory, or its error); build: the path walk, gap searches and route result, giving the
// route header and the end of the route's memory.
struct RTE_find_route_steps_type {
  unsigned (*seed)(RTE_wa_type* wa, RTE_srch_wa_type* srch, MDB_rte_goal_type* end, uint8_t at_b, void* ud) = nullptr;
  unsigned (*search)(RTE_wa_type* wa, void* ud) = nullptr;
  unsigned (*build)(RTE_wa_type* wa, MDB_rte_type** rte, uint8_t** mem_end, void* ud) = nullptr;
  void* ud = nullptr;
};

// Everything MDB_find_route takes, in its order.
struct RTE_find_route_args_type {
  MDB_rte_nod_wa_type* start_nod = nullptr;
  MDB_rte_goal_type* start = nullptr;
  MDB_rte_nod_wa_type* goal_nod = nullptr;
  MDB_rte_goal_type* goal = nullptr;
  MDB_work_area_tag_type* cur_map = nullptr;
  void* buf = nullptr;
  uint32_t buf_size = 0;
  MDB_rte_cfg_type const* cfg = nullptr;
  MDB_rte_stats_type* stats = nullptr;
  RTE_map_nod_cb_type map_nod_cb = nullptr;
  void* map_nod_ud = nullptr;
  RTE_progress_cb_type progress_cb = nullptr;
  void* progress_ud = nullptr;
  RTE_dyn_cost_cb_type dyn_cost_cb = nullptr;
  void* dyn_cost_ud = nullptr;
  RTE_dyn_cost_cb_type dyn_cost2_cb = nullptr;
  void* dyn_cost2_ud = nullptr;
  MDB_rte_monetary_cost_wa_t* money = nullptr;
  MDB_jcv_file_cb_type jcv_cb = nullptr;
  void* jcv_ud = nullptr;
  MDB_g2s_file_op_cb_info_type const* g2s = nullptr;
  uint32_t* pref_store = nullptr;
  uint8_t pref_opt = 0;
  MDB_route_log_wa_type* log_wa = nullptr;
  RTE_host_cb_type time_cb = nullptr;
  void* time_ud = nullptr;
  RTE_host_cb_type file_open_cb = nullptr;
  void* file_open_ud = nullptr;
  RTE_host_cb_type hndl_open_cb = nullptr;
  void* hndl_open_ud = nullptr;
  MDB_rte_round_trip_wa_type* round_trip = nullptr;
};

// The finder with its search steps. 0 route built (the route at the buffer's first aligned
// byte); 1 bad arguments, invalid configuration or cancelled; 2 buffer too small; 3 an end
// without nodes, or no route; other values of the search or the map cache.
uint32_t rte_find_route(RTE_find_route_args_type const* args, RTE_find_route_steps_type const* steps);
// The direct route of two ends on one link as rte_find_route answers it (route and statistics
// byte for byte, the progress callback's last call), without the calculation's set-up, where
// every step of that set-up is known to succeed and to leave the caller's graphs as they were:
// true with *status (0, or 1 when the callback cancels) and the route at the buffer's first
// aligned byte, the rest of the buffer not written; false, with nothing written, where only
// the full calculation answers (any other route, a failure, a partition file listed, a graph
// the map cache would close, room not known to suffice).
bool rte_find_link_route(RTE_find_route_args_type const* args, uint32_t* status);
// The search steps of this build, as MDB_find_route passes them.
RTE_find_route_steps_type rte_find_route_default_steps();

uint32_t MDB_find_route(MDB_rte_nod_wa_type* start_nod, MDB_rte_goal_type* start, MDB_rte_nod_wa_type* goal_nod,
                        MDB_rte_goal_type* goal, MDB_work_area_tag_type* cur_map, void* buf, uint32_t buf_size,
                        MDB_rte_cfg_type const* cfg, MDB_rte_stats_type* stats, RTE_map_nod_cb_type map_nod_cb,
                        void* map_nod_ud, RTE_progress_cb_type progress_cb, void* progress_ud,
                        RTE_dyn_cost_cb_type dyn_cost_cb, void* dyn_cost_ud, RTE_dyn_cost_cb_type dyn_cost2_cb,
                        void* dyn_cost2_ud, MDB_rte_monetary_cost_wa_t* money, MDB_jcv_file_cb_type jcv_cb, void* jcv_ud,
                        MDB_g2s_file_op_cb_info_type const* g2s, uint32_t* pref_store, uint8_t pref_opt,
                        MDB_route_log_wa_type* log_wa, RTE_host_cb_type time_cb, void* time_ud,
                        RTE_host_cb_type file_open_cb, void* file_open_ud, RTE_host_cb_type hndl_open_cb,
                        void* hndl_open_ud, MDB_rte_round_trip_wa_type* round_trip);

// The speed tables of the work area from the configuration (null: the defaults). The tables
// of the thread's last configuration are kept and copied when every value they are made from
// is the same; rte_make_speed_tables always makes them afresh.
void rte_init_speed_tables(RTE_wa_type* wa, MDB_rte_cfg_type const* cfg);
void rte_make_speed_tables(RTE_wa_type* wa, MDB_rte_cfg_type const* cfg);
// Switches the thread's kept speed tables on (the default) or off, forgetting what was kept;
// the count of searches on this thread that copied them.
void rte_set_kept_speed_tables(bool on);
uint64_t rte_kept_speed_tables_hits();
// Whether the partition estimate's set-up asks the thread's side files for a partition file
// before opening one (on by default; off opens and closes the estimate's work area for every
// search, for tests comparing both ways): returns the previous setting.
bool rte_set_ppd_listing_check(bool on);
// The set-ups on this thread that found no partition file listed and left the estimate off.
uint64_t rte_ppd_unlisted_setups();
// Size of the traffic buffer for a usable buffer length (0: traffic switched off).
uint32_t rte_htf_buf_size(uint32_t usable, uint32_t htf_buf_max, uint8_t htf_opt1, uint8_t htf_opt2);

// Prepares both search directions between two ends (the forward one towards goal in map slot
// goal_slot, the reverse one towards start): targets, the start-goal estimate and its class,
// each direction's counters and closed lists cleared, and the level controllers.
// clear_lists false: the directions' closed lists are known to be empty heads of wa already.
void init_search_work_areas(RTE_wa_type* wa, MDB_rte_goal_type* start, int16_t start_slot, MDB_rte_goal_type* goal,
                            int16_t goal_slot, bool clear_lists = true);
