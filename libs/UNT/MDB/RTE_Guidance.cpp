#include "RTE_Guidance.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "MDB_NearestLines.h"
#include "MDB_RouteConfig.h"
#include "MDB_RouteFuel.h"
#include "RTE_GuidanceLandmarks.h"
#include "RTE_ManeuverTypes.h"
#include "RTE_WorkArea.h"
#include "RTE_util.h"

namespace rte_guidance {

constexpr uint32_t kNone24 = 0xFFFFFF;

uint8_t Type(MDB_rte_node_id_type const& e) { return e.mnvr & kRteMnvrTypeMask; }

// Opens a gap at index at (entries from there move up one place): false without room.
bool OpenGap(RTE_mnvr_route_type* rte, uint32_t at) {
  if (rte->cnt + 1 > rte_mnvr_room(rte)) return false;
  std::memmove(rte->entries + at + 1, rte->entries + at, (rte->cnt - at) * sizeof(MDB_rte_node_id_type));
  ++rte->cnt;
  return true;
}

// The limit speed of a speed class on a road class, in 0.1 m/s.
uint32_t LimitSpeed(uint8_t road_class, uint8_t speed_class, uint8_t mph) {
  uint32_t const base = mph ? RTE_speed_base_mph[road_class & 7] : RTE_speed_base_kph[road_class & 7];
  return ((speed_class * 5u + base) * (mph ? 4580u : 2850u)) >> 10;
}

// The class time of l metres on a road class: the work area's per-category factor, 1 for
// categories 8 and above.
uint32_t ClassTime(RTE_wa_type const* wa, uint8_t road_class, uint32_t l) {
  uint64_t const factor = road_class < 8 ? wa->class_time[road_class] : 1;
  return static_cast<uint32_t>((((factor * l) >> 9) + 1) >> 1);
}

}  // namespace rte_guidance

uint32_t rte_mnvr_room(RTE_mnvr_route_type const* rte) {
  if (rte->mem_end == nullptr) return rte->cap;
  uint8_t const* lowest = rte->mnvr_cnt ? reinterpret_cast<uint8_t const*>(rte->mnvrs) : rte->mem_end;
  uint8_t const* start = reinterpret_cast<uint8_t const*>(rte->entries);
  uint32_t const fit = lowest > start ? static_cast<uint32_t>((lowest - start) / sizeof(MDB_rte_node_id_type)) : 0;
  return std::min(rte->cap, fit);
}

void rte_mnvr_drop_entry_records(RTE_mnvr_route_type* rte, uint32_t i) {
  for (uint32_t k = 0; k < rte->mnvr_cnt; ++k) {
    if (rte->mnvrs[k].ng_entry != i) continue;
    // The records below it (newer, lower) move up one place.
    std::memmove(rte->mnvrs + 1, rte->mnvrs, k * sizeof(MDB_rte_natural_guidance_route_info_type));
    ++rte->mnvrs;
    --rte->mnvr_cnt;
    break;
  }
  for (uint32_t k = 0; k < rte->mnvr_cnt; ++k)
    if (rte->mnvrs[k].ng_entry > i) --rte->mnvrs[k].ng_entry;
}

bool rte_entry_fixed(MDB_rte_node_id_type const& e) {
  uint8_t const t = rte_guidance::Type(e);
  return (e.mnvr & kRteMnvrSideBit) && (t <= 9 || t == 11 || t == 24 || t == 25);
}

bool rte_entry_is_jump(MDB_rte_node_id_type const& e) {
  uint8_t const t = rte_guidance::Type(e);
  return t == RTE_MNVR_JUMP_FIRST || t == RTE_MNVR_JUMP_SECOND;
}

unsigned rte_double_lone_map_entries(RTE_mnvr_route_type* rte) {
  for (uint32_t i = 2; i < rte->cnt; ++i) {
    MDB_rte_node_id_type* e = rte->entries;
    if (e[i - 2].map_id == e[i - 1].map_id || e[i - 1].map_id == e[i].map_id) continue;
    if (!rte_guidance::OpenGap(rte, i)) return 2;
    e[i] = e[i - 1];
    MDB_rte_node_id_type& first = e[i - 1];
    first.dist = first.time = first.fuel = 0;
    first.road_class = first.speed_class = first.mph = first.hist_speed = 0;
    first.corr_time = 0;
  }
  return 0;
}

void rte_merge_into_previous(RTE_mnvr_route_type* rte, uint32_t i) {
  MDB_rte_node_id_type& p = rte->entries[i - 1];
  MDB_rte_node_id_type const& e = rte->entries[i];
  // The merged stretch's historical speed is the one that takes as long over both lengths as
  // the two speeds over their own (a stretch without one takes the other's).
  if (p.hist_speed || e.hist_speed) p.hist_speed = rte_get_average_hist_speed(p.hist_speed, p.dist, e.hist_speed, e.dist);
  p.dist += e.dist;
  p.corr_time += e.corr_time;
  p.time += e.time;
  p.fuel += e.fuel;
  std::memmove(rte->entries + i, rte->entries + i + 1, (rte->cnt - i - 1) * sizeof(MDB_rte_node_id_type));
  --rte->cnt;
  rte_mnvr_drop_entry_records(rte, i);
}

void rte_merge_same_road(RTE_mnvr_route_type* rte, MDB_rte_cfg_type const* cfg) {
  if (cfg->guid_opt_f || rte->cnt < 2) return;
  uint32_t i = 1;
  while (i + 1 < rte->cnt) {
    MDB_rte_node_id_type const& p = rte->entries[i - 1];
    MDB_rte_node_id_type const& e = rte->entries[i];
    bool const merge = (!rte_entry_fixed(e) || (e.mnvr & kRteMnvrSkipName)) && rte_guidance::Type(e) == 0 &&
                       mdb_rte_node_link(e) == mdb_rte_node_link(p) && e.road_class == p.road_class &&
                       !(e.nl_flags & kRteNlJcv) && !(e.nl_flags & kRteNlLaneMask) &&
                       compare_elevations(e.lnk_attr, p.lnk_attr, cfg) == 0 && !rte_entry_is_jump(p);
    if (merge) rte_merge_into_previous(rte, i);
    else ++i;
  }
}

uint32_t rte_time_at_speed(uint32_t l, uint32_t s) {
  if (s == 0) s = 1;
  return static_cast<uint32_t>(((((10240u / s) * uint64_t{l}) >> 9) + 1) >> 1);
}

uint8_t rte_spd_dist_bucket(uint32_t mph) { return static_cast<uint8_t>(std::min<uint32_t>(mph / 5, 31)); }

void rte_mnvr_totals(RTE_wa_type const* wa, RTE_mnvr_route_type* rte, rte_entry_delay_fn delay_fn, void* user) {
  using rte_guidance::ClassTime;
  using rte_guidance::LimitSpeed;
  MDB_rte_cfg_type const* cfg = wa->cfg;
  rte->dist = rte->first_dist;
  rte->time = rte->first_time;
  MDB_rte_stats_type* const stats = wa->stats;
  // The metres of each stretch go into the bucket of its historical speed, or of the speed
  // its category and limit step stand for.
  auto count = [stats](uint32_t metres, uint8_t hist, uint8_t cat, uint8_t lim) {
    if (stats == nullptr) return;
    uint8_t speed = hist;
    if (speed == 0) rte_convert_spd_cat_lmt_to_speed(cat, lim, &speed);
    uint32_t& bucket = stats->spd_dist[rte_spd_dist_bucket(speed)];
    bucket = static_cast<uint32_t>(std::min<uint64_t>(uint64_t{bucket} + metres, 0xFFFFFFFFu));
  };
  if (stats != nullptr) {
    std::fill(std::begin(stats->spd_dist), std::end(stats->spd_dist), 0u);
    count(rte->first_dist, 0, rte->first_cat, rte->first_lim);
  }
  rte->fuel = rte->node_cost + rte->first_fuel;
  bool const slow_kind = cfg->vehicle_kind == 4 || cfg->vehicle_kind == 5;
  for (uint32_t i = 0; i < rte->cnt; ++i) {
    MDB_rte_node_id_type& e = rte->entries[i];
    bool const last = i + 1 == rte->cnt;
    uint32_t delay = 0;
    if (!last) {
      uint32_t const l = static_cast<uint32_t>((((uint64_t{e.dist} * 40076594u) >> 31) + 1) >> 1);
      e.dist = l;
      if (delay_fn && cfg->guid_opt_k && mdb_rte_node_link(e) != rte_guidance::kNone24 &&
          mdb_rte_node_node(rte->entries[i + 1]) != rte_guidance::kNone24)
        delay = delay_fn(user, i, &e);
      uint8_t const rc = e.road_class;
      uint32_t const tc = ClassTime(wa, rc, l);
      uint32_t tl = 0;
      if (cfg->is_truck) {
        uint32_t const s = e.speed_class == 7 ? cfg->custom_speeds[rc & 7] : LimitSpeed(rc, e.speed_class, e.mph);
        tl = rte_time_at_speed(l, s);
      }
      bool const ferry = e.nl_flags & kRteNlFerry;
      uint32_t add;
      if (delay == 0 && e.hist_speed) {
        uint32_t const s = std::max<uint32_t>(1, (e.hist_speed * 4580u) >> 10);
        add = rte_time_at_speed(l, s);
        if (cfg->is_truck) add = std::max({add, tc, tl});
      } else if (slow_kind && ferry) {
        add = rte_time_at_speed(l, (MDB_rte_dflt_speeds_mph[rc & 7] * 4580u) >> 10);
      } else {
        add = cfg->is_truck ? std::max(tc, tl) : tc;
      }
      e.time += add;
      if (ferry) {
        e.fuel = 0;
      } else {
        uint32_t s;
        bool const class_speed = e.speed_class == 7 || cfg->ped_mode || cfg->vehicle_kind == 4;
        if (class_speed) s = wa->class_speed[rc & 7];
        else if ((rc & 7) == 7 && e.speed_class == 6) s = e.mph ? 357 : 361;
        else s = LimitSpeed(rc, e.speed_class, e.mph);
        e.fuel = rte_time_at_speed(l, s) * RTE_fuel_get_consumption_rate(wa, rc, e.speed_class, e.mph);
      }
    }
    rte->time = (rte->time == 0xFFFFFFFF || e.time == 0xFFFFFFFF) ? 0xFFFFFFFF : rte->time + e.time;
    rte->dist += e.dist;
    rte->fuel += e.fuel;
    count(e.dist, e.hist_speed, e.road_class, e.speed_class);
    // From here the four class and speed bytes hold the entry's delay.
    std::memcpy(&e.road_class, &delay, sizeof delay);
    if (rte->time != 0xFFFFFFFF) rte->time = delay == 0xFFFFFFFF ? 0xFFFFFFFF : rte->time + delay;
  }
}

uint8_t rte_map_jump_kind(rte_jump_maps_type const* m, uint32_t node, uint32_t jump_node, uint8_t node_bits,
                          uint32_t nl_flags) {
  if (m->series_a == m->series_b && m->family_a == m->family_b) return 0;
  if (m->has_cur) {
    if (m->a_is_cur) return 2;
    if (m->b_is_cur) return 1;
  }
  uint32_t const mask = node_bits >= 32 ? 0xFFFFFFFFu : (1u << node_bits) - 1;
  if (jump_node != 0xFFFFFFFF && (node & mask) == (jump_node & mask)) return 4;
  return static_cast<uint8_t>(3 + ((nl_flags & kRteNlJumpFlag13) ? 1 : 0));
}

unsigned rte_take_jump_goal(MDB_rte_goal_type const* goal, uint32_t target, MDB_rte_node_id_type* e,
                            MDB_rte_jump_type* trans, uint8_t* angle) {
  trans->jump_posn = goal->posn;
  trans->jump_line = goal->line_id;
  trans->jump_seg_flags = 0;
  trans->jump_seg_ndx = goal->seg_num;
  e->link_id = static_cast<uint16_t>(goal->lnk & 0xFFFF);
  e->link_id_hi = static_cast<uint8_t>((goal->lnk >> 16) & 0xFF);
  uint32_t const f = goal->flags;
  if (target == goal->node_a) {
    e->dist = goal->dist_a;
    *angle = goal->heading_a;
    e->road_class = (f >> 12) & 7;
    e->speed_class = (f >> 15) & 7;
    e->mph = (f >> 18) & 1;
  } else if (target == goal->node_b) {
    e->dist = goal->dist_b;
    trans->jump_seg_ndx = static_cast<uint16_t>(goal->seg_num + 1);
    *angle = goal->heading_b;
    trans->jump_flags |= 0x40;
    e->road_class = (f >> 19) & 7;
    e->speed_class = (f >> 22) & 7;
    e->mph = (f >> 25) & 1;
  } else {
    return 1;
  }
  return 0;
}

void rte_jcv_sel_init(jcv_wa_tag_type* sel) {
  *sel = jcv_wa_tag_type{};
  sel->jv_map.map_id = 0xFFFFFFFF;
  sel->jv_link.lnk_id = 0xFFFFFFFF;
}

uint32_t update_jcv_map_wa(jcv_wa_tag_type* sel, MDB_jcv_file_cb_type file_cb, void* user, uint32_t map_id) {
  if (sel->jv_map.map_id == map_id) return 0;
  uint32_t const s = file_cb ? MDB_jcv_find_jcv_map_wa(map_id, &sel->jv_wa, &sel->jv_map, file_cb, user) : 3;
  sel->jv_map.map_id = map_id;
  sel->jv_map_ok = s == 0;
  sel->jv_link.lnk_id = 0xFFFFFFFF;
  sel->jv_link_ok = 0;
  return (s == 0 || s == 3) ? 0 : s;
}

uint32_t update_jcv_link_wa(jcv_wa_tag_type* sel, uint32_t link_id) {
  if (!sel->jv_map_ok) {
    sel->jv_link.lnk_id = 0xFFFFFFFF;
    sel->jv_link_ok = 0;
    return 0;
  }
  if (sel->jv_link.lnk_id == link_id) return 0;
  uint32_t const s = mdb_jcv_find_info_for_link(&sel->jv_wa, &sel->jv_map, link_id, &sel->jv_link);
  sel->jv_link.lnk_id = link_id;
  sel->jv_link_ok = s == 0;
  return (s == 0 || s == 3) ? 0 : s;
}
