/*
 * Fills the route and transit configuration records with defaults. The route initialisers are
 * layered: each starts from the general defaults, directly or through the pedestrian ones, and
 * then overwrites the fields in which it differs. That first step clears the whole record, so a
 * caller's own settings must come after the initialiser or they are lost. The pointers to dates,
 * times, areas and lists stay null until the caller sets them.
 */
#include "MDB_RouteConfig.h"

#include <type_traits>

#include "MDB_RouteFuel.h"

// The sizes assume 8-byte pointers. A new field has to take the place of reserved bytes, or the
// build stops here.
static_assert(sizeof(MDB_rte_cfg_type) == 648, "the route configuration is a 648-byte record");
static_assert(sizeof(_MDB_rte_multi_config_type) == 160, "the transit configuration is a 160-byte record");
static_assert(std::is_trivially_copyable_v<MDB_rte_cfg_type>);

uint8_t const MDB_rte_dflt_speeds_mph[8] = {5, 13, 25, 35, 45, 58, 67, 80};

namespace mdb_route_config {

// Pedestrian routing by the ratio of the two distances: (threshold, max_lvl, time_to_distance).
struct PedRatioRow_t {
  uint32_t threshold;
  uint8_t max_lvl, time_to_distance;
};
// Rows must stay in descending order of threshold, because the reader stops at the first row that
// the ratio reaches.
constexpr PedRatioRow_t ped_ratio_table[5] = {{75, 0, 13}, {60, 1, 12}, {50, 2, 10}, {40, 2, 8}, {30, 3, 8}};

// Writes the same speed to both speed tables from category first upwards; lower categories keep
// what they had.
void SetSpeeds(MDB_rte_cfg_type* cfg, unsigned first, uint16_t speed) {
  for (unsigned c = first; c < 8; ++c) cfg->class_speeds[c] = cfg->custom_speeds[c] = speed;
}

}  // namespace mdb_route_config

// The assignment zeroes everything first, so only the defaults that differ from zero are listed.
// Options, lists and vehicle dimensions that do not appear below therefore start at 0 or null.
void MDB_init_route_config(MDB_rte_cfg_type* cfg) {
  *cfg = MDB_rte_cfg_type{};
  cfg->avoid_carpool = 1;
  cfg->lvl_opt = 1;
  cfg->toll_factor = 1;
  cfg->unpaved_factor = 1;
  cfg->cost_model = 1;
  cfg->shortest_penalties = 1;
  cfg->timed_restr_always = 1;
  cfg->guid_opt_b = 1;
  cfg->vehicle_subkind = 255;
  cfg->timed_oneway_cost = 30;
  cfg->timed_restr_cost = 600;
  // All ones marks a cost as prohibited, so closures, as well as the access restrictions below,
  // block the way until a caller lowers the value.
  cfg->closure_cost = 0xFFFFFFFF;
  cfg->ramp_cost = 2;
  cfg->access_cost_general = 0xFFFFFFFF;
  for (uint32_t& c : cfg->access_cost) c = 0xFFFFFFFF;
  cfg->local_access_cost = 300;
  cfg->marked_link_factor = 3;
  for (unsigned c = 0; c < 8; ++c) {
    // Converts miles per hour to 0.1 m/s with 4580 / 1024, rounded down: 5 mph gives 22 and 80 mph
    // gives 357.
    cfg->class_speeds[c] = cfg->custom_speeds[c] = static_cast<uint16_t>(MDB_rte_dflt_speeds_mph[c] * 4580u >> 10);
  }
  cfg->post_solution_expansions = 4000;
  cfg->max_lvl = 4;
  cfg->front_switch_interval = 20;
  cfg->time_to_distance = 27;
  cfg->max_solutions = 12;
  cfg->fallback_lvl = 2;
  cfg->jump_buf_cap = 15;
  cfg->jump_rel_stall = 250;
  cfg->jump_rel_expand = 1024;
  cfg->guid_dist = 1000;
  cfg->expand_factor8 = 10;
  cfg->jump_rel_pct1 = 50;
  cfg->jump_rel_pct2 = 75;
  cfg->heap_low_pct = 75;
  cfg->step_mod = 15;
  cfg->blk_cache_cap = 32;
  cfg->lnk_cache_cap = 32;
  cfg->third_cache_cap = 32;
  cfg->ptrail_wa_size = 5120;
  cfg->htf_buf_max = 1162144;
  cfg->clist_hash_bits = 6;
  cfg->node_index_bits = 24;
  cfg->maps_cached = 4;
  cfg->map_slot_cnt = 48;
  cfg->map_cache_cap2 = 16;
  for (uint8_t& l : cfg->road_class_avoid) l = 128;
  cfg->ptrail_factor = 12;
  cfg->no_entry_progress = 1;
  cfg->spd_drop_cost = 50;
  cfg->avoid_detail = 1;
  cfg->node_cost_class = 2;
  cfg->node_cost_factor = 4;
  cfg->turn_cost_factor = 3;
  cfg->avoid_area_cost = 0xFFFFFFFF;
  cfg->rsvd_120 = 2;
  cfg->rsvd_138 = 100;
  cfg->g2s_mode = 1;
  // No 32-bit distance exceeds all ones, so by default the limit drops nothing.
  cfg->max_distance = 0xFFFFFFFF;
  // The record only borrows these shared default tables; whoever disposes of the record must not
  // free them.
  cfg->fuel_consumptions = MDB_rte_fuel_default_consumptions_table.data();
  cfg->fuel_accelerations = MDB_rte_fuel_default_accelerations_table.data();
  cfg->fuel_per_dist = 4;
  cfg->trans_cost_5_8 = 0xFFFFFFFF;
  cfg->trans_cost_0_4 = 0xFFFFFFFF;
  cfg->elev_step = 20;
  cfg->climb_time_factor = 20;
  cfg->climb_factor_mid = 1;
  cfg->climb_factor_steep = 3;
  cfg->spd_corr_opt = 1;
  cfg->pref_links_opt = 1;
  cfg->pref_link_mode = 3;
  for (uint8_t& o : cfg->guid_opt_j) o = 1;
  cfg->narrow_level = 255;
  cfg->ppd_on = 1;
  cfg->ppd_cnt = 16;
  cfg->spd_cat_cap = 7;
  cfg->class_penalty_max = 1;
  cfg->dyn_cost_on = 1;
  cfg->guid_opt_k = 1;
  cfg->dyn_cost_default = 0xFFFFFFFF;
  cfg->light_cost = 30;
  cfg->light_class_factor = 64;
  cfg->sign_cost_2 = 40;
  cfg->sign_class_factor_2 = 32;
  cfg->sign_cost_3 = 10;
  cfg->sign_class_factor_3 = 64;
  cfg->t2_costs[0] = 1200;
  cfg->t2_costs[1] = 600;
  cfg->t2_costs[2] = 2400;
  cfg->t2_cost_other = 600;
  uint8_t const tail[5] = {1, 255, 0, 49, 55};
  // The first five bytes come from the table and the other eleven are 255.
  for (unsigned i = 0; i < 16; ++i) cfg->tail_bytes[i] = i < 5 ? tail[i] : 255;
  cfg->tail_word = 55;
  cfg->tail_byte = 6;
  cfg->env_zone_cost = 1800;
  cfg->zone_border_check = 1;
  cfg->zone_group_cost = 1800;
  cfg->zone_border_cost = 1800;
  cfg->guid_opt_l = 1;
  cfg->extra_cost_factor = 200;
  cfg->tail_values_a = 5000;
  cfg->tail_values_b = 1000;
  cfg->tail_values_c = 2000;
  cfg->rsvd_26c = 10;
  cfg->dyn_cost_scale = 1800;
  cfg->dyn_cost_weight = 16;
  cfg->rsvd_280 = 200;
}

void MDB_init_route_config_max_distance(MDB_rte_cfg_type* cfg, uint32_t max_distance) {
  // Has to run first, since it would reset max_distance and the cost model set below.
  MDB_init_route_config(cfg);
  cfg->max_distance = max_distance;
  cfg->cost_model = 0;
  cfg->shortest_penalties = 0;
  cfg->turn_cost_factor = 0;
  cfg->node_cost_factor = 0;
  cfg->ramp_cost = 0;
}

void MDB_init_route_config_ped(MDB_rte_cfg_type* cfg) {
  MDB_init_route_config(cfg);
  cfg->vehicle_kind = 4;
  cfg->road_class_avoid[3] = 255;
  // 13 is 1.3 m/s, used for all eight speed categories.
  mdb_route_config::SetSpeeds(cfg, 0, 13);
  cfg->max_lvl = 0;
  cfg->time_to_distance = 15;
  cfg->avoid_detail = 0;
  cfg->ped_mode = 1;
  cfg->ignore_speed_restr = 1;
  cfg->ignore_type9 = 1;
  cfg->ignore_type10 = 1;
  cfg->ignore_seasonal = 0;
}

// The ratio is a whole number, and each row whose threshold lies above it replaces the values of
// the row before. A ratio of 55 passes 75 and 60 and stops at 50, which leaves level 1 and factor
// 12. From 75 upwards no row applies and the pedestrian defaults, level 0 and factor 15, remain.
// When a is 0, every row passes and the result is level 3 and factor 8.
void MDB_init_route_config_ped_dist(MDB_rte_cfg_type* cfg, uint32_t a, uint32_t b) {
  MDB_init_route_config_ped(cfg);
  uint32_t const ratio = a == 0 ? 0 : b / a;
  for (mdb_route_config::PedRatioRow_t const& row : mdb_route_config::ped_ratio_table) {
    if (row.threshold <= ratio) break;
    cfg->max_lvl = row.max_lvl;
    cfg->time_to_distance = row.time_to_distance;
  }
}

void MDB_init_route_config_activity(MDB_rte_cfg_type* cfg, uint8_t kind, uint8_t subkind) {
  if (kind == 4) {
    MDB_init_route_config_ped(cfg);
  } else {
    MDB_init_route_config(cfg);
  }
  // Set after the base defaults, which write their own vehicle kind and a sub-kind of 255. Kinds
  // without a case below keep the general defaults apart from these two fields.
  cfg->vehicle_kind = kind;
  cfg->vehicle_subkind = subkind;
  switch (kind) {
    case 4:
      cfg->narrow_level = 0;
      // Sub-kind 255 (none) fails this test and keeps both link types at level 0.
      if (subkind <= 2) {
        cfg->link_type_level[1] = 255;
        cfg->link_type_level[2] = 254;
      }
      break;
    case 11:
      cfg->max_lvl = 3;
      cfg->link_type_level[10] = 255;
      cfg->narrow_level = 255;
      cfg->link_type_level[1] = 254;
      break;
    case 5:
      // Starts at category 1, so category 0 keeps its default of 2.2 m/s while the others get 6.7
      // m/s.
      mdb_route_config::SetSpeeds(cfg, 1, 67);
      cfg->max_lvl = 0;
      cfg->narrow_level = 0;
      cfg->link_type_level[1] = 255;
      if (subkind == 0) {
        cfg->surface_level[1] = 63;
        cfg->surface_level[2] = 254;
      } else if (subkind == 1) {
        cfg->surface_level[1] = 15;
        cfg->surface_level[2] = 254;
      } else if (subkind == 2) {
        cfg->surface_level[0] = 127;
        cfg->link_type_level[2] = 127;
        cfg->link_type_level[10] = 255;
      }
      break;
    default:
      break;
  }
}

// A null date or time leaves that field zero.
void MDB_rte_multi_init_config(_MDB_rte_multi_config_type* mcfg, date_type const* date, time_type const* time) {
  *mcfg = _MDB_rte_multi_config_type{};
  mcfg->walkHeuristicMph = 10;
  mcfg->transitHeuristicMph = 17;
  mcfg->minWalkHeuristicMph = 3;
  mcfg->maxAttempts = 4;
  if (date) mcfg->departDate = *date;
  if (time) mcfg->departTime = *time;
  mcfg->nodeIdShift = 30;
  uint8_t const speeds[11] = {50, 3, 40, 45, 80, 80, 25, 35, 45, 35, 35};
  for (unsigned m = 0; m < 11; ++m) {
    mcfg->modeWeight[m] = 128;
    // Modes 0 to 7 are switched on and 8 to 10 off, though all eleven receive a weight and a
    // speed.
    mcfg->modeEnabled[m] = m <= 7 ? 1 : 0;
    mcfg->modeSpeedMph[m] = speeds[m];
  }
  mcfg->postWalkExpansions = 100;
  mcfg->postRideExpansions = 100;
  mcfg->maxMeetings = 12;
  mcfg->unread_a = 10;
  mcfg->unread_b = 5;
  mcfg->accessPenaltyA = 20;
  mcfg->accessPenaltyB = 15;
  mcfg->accessPenaltyC = 15;
  mcfg->accessPenaltyD = 20;
  mcfg->boardSec = 240;
  mcfg->alightSec = 120;
  mcfg->systemChangeSec = 120;
  mcfg->companyChangeSec = 120;
  mcfg->minRideSec = 5;
  mcfg->pedTurnParam = 3;
  mcfg->firstBoardPenalty = 180;
  mcfg->transitMapWalkFactor = 2;
  mcfg->maxWalkDistance = 13000;
  mcfg->unread_c = 0xFFFFFFFF;
  mcfg->maxTransfers = 12;
  mcfg->maxDetourFactor = 2;
  mcfg->blkCacheCap = 5;
  mcfg->lnkCacheCap = 7;
  mcfg->maxMaps = 8;
  mcfg->extraNodWa = 4;
  // A departure time that carries a fourth byte is taken as the next whole minute.
  if (mcfg->departTime.second != 0) {
    // The byte is cleared before the offset of one minute is applied to date and time together, so
    // that 23:59 rolls over into the next day.
    mcfg->departTime.second = 0;
    mdb_offset_date_time(&mcfg->departDate, &mcfg->departTime, 1);
  }
}

// The field of five bits can hold up to 31 but the table has 15 entries; the test keeps types 15
// to 31 from reading past its end.
uint8_t mdb_rte_link_type_level(MDB_rte_cfg_type const* cfg, uint8_t link_type) {
  return link_type < 15 ? cfg->link_type_level[link_type] : cfg->link_type_level[0];
}
