// The learned preferred-links database: the routes a user drove (start, end, weekday, time of
// day, how often) and the links each used, with how often. The route search counts the links
// that qualify for a trip and loads the best of them into caches searched by binary search;
// the recorders add drives. The database is the first class-6 file of the calling thread's
// SQL registry. Links are named by speed-segment id (SSID mode) or by engine identities (node
// mode), fixed per work area. Result codes: 0 success, 1 failure, 2 no cache, 3 nothing found.
#pragma once

#include <cstdint>

#include "MDB_Coordinates.h"
#include "MDB_Dates.h"
#include "MDB_Sql.h"

constexpr uint32_t kMdbPreferredLinksClass = 6;

struct MDB_preferred_link_filter_type {
  MDB_bbox_type bbox;
  scposn_type const* ref_posn = nullptr;
  uint32_t const* min_traveled_time = nullptr;  // absent: 0
  uint32_t const* route_id = nullptr;           // present: only this route's links qualify
  uint32_t min_travel_count = 0;
  uint32_t tod_from = 0, tod_to = 0;  // seconds of the day
  uint8_t day_of_week = 0;            // 1 Sunday to 7 Saturday
  uint8_t arrival_day_of_week = 0;    // not used by the queries
};

struct MDB_preferred_link_stats_type {
  uint32_t link_count = 0;
  uint32_t max_route_count = 0;
  uint32_t max_travel_count = 0;
};

struct MDB_preferred_ssid_link_type {
  uint32_t low_ssid = 0;
  uint32_t high_ssid_dir = 0;  // SSID bits 32 to 62 in bits 0 to 30, the direction in bit 31
  uint32_t route_count = 0;
  uint32_t travel_count = 0;
};
static_assert(sizeof(MDB_preferred_ssid_link_type) == 16);

struct MDB_preferred_node_link_type {
  uint32_t map_id = 0, node_id = 0, from_node_id = 0, link_id = 0;
  uint32_t route_count = 0;
  uint32_t travel_count = 0;
};
static_assert(sizeof(MDB_preferred_node_link_type) == 24);

struct MDB_preferred_link_cache_type {
  MDB_bbox_type srch_bbox;
  MDB_bbox_type link_bbox;
  uint32_t count = 0;
  uint32_t capacity = 0;
  void* links = nullptr;  // capacity records of the mode, owned by the caller
};

struct MDB_pref_link_wa_type {
  SQL_dbhndl_struct* db = nullptr;
  SQL_stmt_struct* by_route_count = nullptr;
  SQL_stmt_struct* by_travel_count = nullptr;
  SQL_stmt_struct* link_count = nullptr;
  SQL_stmt_struct* route_link_count = nullptr;
  SQL_stmt_struct* link_list = nullptr;
  SQL_stmt_struct* route_link_list = nullptr;
  SQL_stmt_struct* link_position = nullptr;
  MDB_preferred_link_cache_type cache[2];  // one per search direction
  uint32_t cache_capacity = 0;
  MDB_preferred_link_stats_type stats;
  MDB_preferred_link_filter_type trip;  // the whole trip; its route id is kept by init
  uint8_t arrival_day_of_week = 0;
  bool single_cache = false;  // every qualifying link fits one cache (set by the route search)
  bool ssid_mode = false;
};

unsigned MDB_init_preferred_link_wa(MDB_pref_link_wa_type* wa, uint32_t const* route_id, bool use_route_id,
                                    bool ssid_mode);
unsigned MDB_close_preferred_link_wa(MDB_pref_link_wa_type* wa);
unsigned MDB_count_preferred_links(SQL_dbhndl_struct* db, MDB_preferred_link_filter_type const* filter,
                                   MDB_preferred_link_stats_type* stats, MDB_pref_link_wa_type* wa);
unsigned MDB_find_preferred_ssid_links(SQL_dbhndl_struct* db, MDB_preferred_link_filter_type const* filter,
                                       MDB_preferred_link_cache_type* cache, MDB_pref_link_wa_type* wa);
unsigned MDB_find_preferred_node_links(SQL_dbhndl_struct* db, MDB_preferred_link_filter_type const* filter,
                                       MDB_preferred_link_cache_type* cache, MDB_pref_link_wa_type* wa);
unsigned MDB_count_preferred_ssid_links_wo_filter(SQL_dbhndl_struct* db, MDB_bbox_type const* box, uint32_t* count);
unsigned MDB_count_preferred_node_links_wo_filter(SQL_dbhndl_struct* db, MDB_bbox_type const* box, uint32_t* count);
unsigned MDB_find_preferred_ssid_links_wo_filter(SQL_dbhndl_struct* db, MDB_bbox_type const* box,
                                                 MDB_preferred_link_cache_type* cache);
unsigned MDB_find_preferred_node_links_wo_filter(SQL_dbhndl_struct* db, MDB_bbox_type const* box,
                                                 MDB_preferred_link_cache_type* cache);
unsigned MDB_get_preferred_ssid_link(MDB_preferred_link_cache_type const* cache, MDB_preferred_ssid_link_type* link);
unsigned MDB_get_preferred_node_link(MDB_preferred_link_cache_type const* cache, MDB_preferred_node_link_type* link);
// qsort-style orders of the caches (all fields unsigned).
int mdb_compare_preferred_ssid_links(void const* a, void const* b);
int mdb_compare_preferred_node_links(void const* a, void const* b);

// Records one drive: its route id, 0xFFFFFFFF on failure.
uint32_t MDB_add_preferred_route(SQL_dbhndl_struct* db, scposn_type const* start, scposn_type const* end,
                                 date_type const* start_date, time_type const* start_time, uint32_t minutes);
// ssid_dir: bits 0 to 31 the low SSID word, bits 32 to 63 the high word with the direction.
unsigned MDB_add_preferred_ssid_segment(SQL_dbhndl_struct* db, uint64_t ssid_dir, scposn_type const* posn,
                                        uint32_t route_id);
unsigned MDB_add_preferred_node_link_segment(SQL_dbhndl_struct* db, uint32_t map_id, uint32_t node_id,
                                             uint32_t from_node_id, uint32_t link_id, scposn_type const* posn,
                                             uint32_t route_id);
