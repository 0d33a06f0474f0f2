// The route configuration: what the route calculation optimises (distance, time or fuel) and
// for which vehicle (kind, dimensions, speeds per speed category, avoidance levels per road
// class, link type and surface, the costs of restrictions, the date and time of travel, tuning
// values of the search and its memory sizes). Plain data owned by the caller, filled by one of
// the initialisers below and then adjusted. Also the defaults of the transit configuration.
//
// Units: speeds in 0.1 m/s; costs in the cost model's unit (seconds or metres); distances in
// metres. An avoidance level is a byte: 0 no extra cost, 1-128 a × level × 2 / 128, 129-255
// a + a × (level - 127) × 8 / 128. A cost of 0xFFFFFFFF means prohibited.
#pragma once

#include <cstdint>

#include "MDB_Dates.h"

struct scposn_type;
struct MDB_bbox_type;

struct MDB_rte_cfg_type {
  uint8_t avoid_carpool;
  uint8_t avoid_ferries;
  uint8_t lvl_opt;
  uint8_t prohibit_t20;
  uint8_t toll_factor;
  uint8_t unpaved_factor;
  uint8_t allow_uturns;
  uint8_t cost_model;  // 0 shortest distance, 1 fastest time, 2 least fuel
  uint8_t shortest_penalties;
  uint8_t timed_restr_always;
  uint8_t guid_opt_a;
  uint8_t guid_opt_b;
  uint8_t vehicle_kind;  // bit number in the access words: 0 car, 3 carpool, 4 pedestrian, 5 bicycle, 6 truck
  uint8_t vehicle_subkind;  // activity sub-kind 0-2, 255 none
  uint8_t ignore_car_only;
  uint8_t rsvd_00f;
  uint32_t timed_oneway_cost;
  uint32_t timed_restr_cost;
  uint32_t closure_cost;
  uint32_t ramp_cost;
  uint32_t access_cost_general;
  uint32_t access_cost[12];  // per vehicle kind 0-11
  uint32_t local_access_cost;
  uint32_t local_access_dist;
  uint32_t marked_link_factor;
  date_type const* date;
  time_type const* time;
  time_type const* sunrise;
  time_type const* sunset;
  date_type const* pref_date;
  time_type const* pref_time;
  uint16_t class_speeds[8];
  uint16_t custom_speeds[8];
  uint16_t post_solution_expansions;
  uint8_t max_lvl;
  uint8_t front_switch_interval;
  uint8_t time_to_distance;
  uint8_t max_solutions;
  uint8_t fallback_lvl;
  uint8_t jump_buf_cap;
  uint8_t jump_rel_stall;
  uint8_t rsvd_0b9;
  uint16_t jump_rel_expand;
  uint32_t guid_dist;
  uint8_t expand_factor8;
  uint8_t jump_rel_pct1;
  uint8_t jump_rel_pct2;
  uint8_t heap_low_pct;
  uint8_t step_mod;
  uint8_t blk_cache_cap;
  uint8_t lnk_cache_cap;
  uint8_t third_cache_cap;
  uint32_t ptrail_wa_size;
  uint32_t htf_buf_max;
  uint8_t clist_hash_bits;
  uint8_t node_index_bits;
  uint8_t maps_cached;
  uint8_t rsvd_0d3;
  uint16_t map_slot_cnt;
  uint16_t map_cache_cap2;  // must be non-zero
  uint8_t road_class_avoid[4];  // per road-class group 0-3
  uint32_t ptrail_on;
  uint8_t ptrail_factor;
  uint8_t mixed_families;
  uint8_t no_entry_progress;
  uint8_t rsvd_0e3;
  uint16_t spd_drop_cost;
  uint8_t mem_retry_mark;
  uint8_t avoid_detail;
  uint8_t node_cost_class;
  uint8_t rsvd_0e9[3];
  uint32_t node_cost_factor;
  uint32_t turn_cost_factor;
  uint32_t rsvd_0f4;
  uint8_t const* guid_table;
  uint32_t dist_budget;
  uint32_t rsvd_104;
  void* avoid_seg_list;  // 28-byte avoided link sections; freed by the record's owner
  uint16_t avoid_seg_cnt;
  uint16_t avoid_area_cnt;
  uint32_t avoid_area_cost;
  MDB_bbox_type const* avoid_areas;
  uint8_t rsvd_120;  // 2
  uint8_t rush_hour_mode;
  uint8_t rsvd_122[2];
  uint32_t trk_max_dist;
  scposn_type const* trk_first;
  scposn_type const* trk_end;  // one past the last point
  uint8_t rsvd_138;  // 100
  uint8_t ped_mode;
  uint8_t ignore_speed_restr;
  uint8_t ignore_type9;
  uint8_t ignore_type10;
  uint8_t ignore_seasonal;
  uint8_t guid_opt_d;
  uint8_t no_sharp_check;
  uint8_t guid_opt_f;
  uint8_t g2s_mode;
  uint8_t rsvd_142[2];
  uint32_t min_distance;
  uint32_t max_distance;
  uint8_t keep_detour;
  uint8_t validate_lists;
  uint8_t guid_opt_g;
  uint8_t guid_opt_h;
  uint8_t guid_opt_i;
  uint8_t rsvd_151[7];
  uint32_t const* fuel_consumptions;
  uint8_t const* fuel_accelerations;
  uint32_t fuel_per_dist;
  uint8_t rsvd_16c[4];
  uint8_t is_truck;
  uint8_t ignore_hazmat;
  uint8_t prfrd_local_any;
  uint8_t trailers;
  uint16_t height_cm;
  uint16_t weight_100kg;
  uint16_t weight_10kg;  // used instead of weight_100kg × 10 when non-zero
  uint16_t axle_weight_100kg;
  uint16_t length_cm;
  uint16_t width_cm;
  uint8_t hazmat;  // 0 none, 1 any, 2-10 classes
  uint8_t tunnel_flag;
  uint8_t rsvd_182[2];
  uint32_t trans_cost_10;
  uint32_t trans_cost_5_8;
  uint32_t trans_cost_0_4;
  uint8_t tunnel_cat;
  uint8_t tunnel_sub1;
  uint8_t tunnel_sub2;
  uint8_t rsvd_193;
  uint8_t htf_on;
  uint8_t htf_opt1;
  uint8_t htf_opt2;
  uint8_t rsvd_197;
  uint8_t elevation_mode;  // 0 none, 1 and 2 climb costs, 3 climb time
  uint8_t elev_kind;
  uint8_t guid_elev;
  uint8_t rsvd_19b;
  int16_t elev_step;
  uint8_t rsvd_19e[2];
  uint32_t climb_time_factor;
  uint8_t climb_factor_flat;
  uint8_t climb_factor_mid;
  uint8_t climb_factor_steep;
  uint8_t rsvd_1a7;
  uint8_t log_detail;
  uint8_t log_route_links;
  uint8_t log_options[4];
  uint8_t spd_corr_opt;
  uint8_t rsvd_1af;
  uint8_t pref_links_opt;
  uint8_t pref_link_mode;
  uint8_t rsvd_1b2[6];
  uint64_t pref_link_key;
  uint8_t guid_opt_j[4];
  uint8_t narrow_level;
  uint8_t link_type_level[15];  // per link type 0-14; see mdb_rte_link_type_level
  uint8_t surface_level[4];
  uint8_t ppd_on;
  uint8_t ppd_cnt;
  uint8_t lvl_penalty;
  uint8_t spd_cat_cap;
  uint8_t class_penalty;
  uint8_t class_penalty_max;
  uint8_t rsvd_1de[2];
  uint8_t dyn_cost_on;
  uint8_t guid_opt_k;
  uint8_t rsvd_1e2[2];
  uint32_t dyn_cost_default;
  uint8_t htf_cost_opt;
  uint8_t rsvd_1e9;
  uint8_t light_cost;
  uint8_t rsvd_1eb;
  uint16_t light_class_factor;  // per road-class step, /256
  uint8_t sign_cost_2;
  uint8_t rsvd_1ef;
  uint16_t sign_class_factor_2;
  uint8_t sign_cost_3;
  uint8_t rsvd_1f3;
  uint16_t sign_class_factor_3;
  uint8_t rsvd_1f6[2];
  uint32_t t2_costs[3];
  uint32_t t2_cost_other;
  uint8_t avoid_list_on;
  uint8_t rsvd_209[7];
  void const* avoid_list;  // entries of (u32 id, u8 level, 3 spare bytes)
  uint8_t avoid_list_cnt;
  uint8_t rsvd_219[7];
  uint8_t tail_bytes[16];
  uint8_t tail_byte2;
  uint8_t rsvd_231;
  uint16_t tail_word;
  uint8_t tail_byte;
  uint8_t rsvd_235[3];
  uint8_t env_zone_check;
  uint8_t rsvd_239[3];
  uint32_t env_zone_cost;
  uint8_t zone_border_check;
  uint8_t rsvd_241[3];
  uint32_t zone_group_cost;
  uint32_t zone_border_cost;
  uint8_t guid_opt_l;
  uint8_t rsvd_24d[3];
  uint8_t extra_cost_on;
  uint8_t rsvd_251[3];
  uint32_t extra_cost_factor;
  uint8_t rsvd_258;
  uint8_t rsvd_259[3];
  uint32_t tail_values_a;
  uint32_t tail_values_b;
  uint16_t tail_values_c;
  uint8_t rsvd_266[6];
  uint8_t rsvd_26c;  // 10
  uint8_t rsvd_26d[3];
  uint32_t dyn_cost_scale;
  uint16_t dyn_cost_weight;
  uint8_t rsvd_276[2];
  uint64_t rsvd_278;
  uint16_t rsvd_280;  // 200
  uint8_t rsvd_282[6];
};

// The transit configuration.
struct _MDB_rte_multi_config_type {
  uint8_t walkHeuristicMph;
  uint8_t transitHeuristicMph;
  uint8_t minWalkHeuristicMph;
  uint8_t maxAttempts;
  time_type departTime;
  date_type departDate;
  uint8_t rsvd_0c[4];
  void const* avoidList;
  uint16_t avoidCount;
  uint8_t nodeIdShift;
  uint8_t listKeyMode;
  uint8_t lessWalking;
  uint8_t modeWeight[11];
  uint8_t modeEnabled[11];
  uint8_t modeSpeedMph[11];
  uint16_t postWalkExpansions;
  uint16_t postRideExpansions;
  uint8_t maxMeetings;
  uint8_t rsvd_43;
  uint32_t unread_a;
  uint32_t unread_b;
  uint32_t accessPenaltyA;
  uint32_t accessPenaltyB;
  uint32_t accessPenaltyC;
  uint32_t accessPenaltyD;
  uint32_t boardSec;
  uint32_t alightSec;
  uint32_t systemChangeSec;
  uint32_t companyChangeSec;
  uint32_t minRideSec;
  uint32_t pedTurnParam;
  uint32_t firstBoardPenalty;
  uint32_t sameLineSec;
  uint8_t transitMapWalkFactor;
  uint8_t rsvd_7d[3];
  uint32_t maxWalkDistance;
  uint32_t unread_c;
  uint8_t maxTransfers;
  uint8_t maxDetourFactor;
  uint8_t arrive[14];  // arriveDate, arriveTime and reserved bytes
  uint8_t blkCacheCap;
  uint8_t lnkCacheCap;
  uint8_t maxMaps;
  uint8_t extraNodWa;
  uint8_t rsvd_9c[4];
};

// The default speeds in miles per hour for speed categories 0-7.
extern uint8_t const MDB_rte_dflt_speeds_mph[8];

// Clears the whole record, then sets every default.
void MDB_init_route_config(MDB_rte_cfg_type* cfg);
// Shortest distance without turn, node and road-change costs, entries farther than
// max_distance dropped.
void MDB_init_route_config_max_distance(MDB_rte_cfg_type* cfg, uint32_t max_distance);
// Pedestrian defaults.
void MDB_init_route_config_ped(MDB_rte_cfg_type* cfg);
// Pedestrian defaults with the routing level and time-to-distance factor chosen from the ratio
// b / a (0 when a is 0).
void MDB_init_route_config_ped_dist(MDB_rte_cfg_type* cfg, uint32_t a, uint32_t b);
// Defaults for an activity: a vehicle kind (4 pedestrian, 5 bicycle, 11 and others) and its
// sub-kind (0-2, 255 none).
void MDB_init_route_config_activity(MDB_rte_cfg_type* cfg, uint8_t kind, uint8_t subkind);
// Fills the transit configuration for a departure; a time whose fourth byte is non-zero is
// moved one minute on (across midnight into the next day) and that byte cleared.
void MDB_rte_multi_init_config(_MDB_rte_multi_config_type* mcfg, date_type const* date, time_type const* time);

// The avoidance level of a link type (5 bits). The table holds link types 0-14; higher link
// types read the level of link type 0, the default level.
uint8_t mdb_rte_link_type_level(MDB_rte_cfg_type const* cfg, uint8_t link_type);
