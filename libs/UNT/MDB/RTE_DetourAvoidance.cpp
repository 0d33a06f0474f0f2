#include "RTE_DetourAvoidance.h"

#include <algorithm>
#include <cstdlib>

#include "MDB_Coordinates.h"
#include "MDB_NodeAdjacency.h"
#include "MDB_RouteConfig.h"
#include "MDB_SpeedLimits.h"
#include "MTH_FixedPoint.h"
#include "RTE_SearchLists.h"
#include "RTE_WorkArea.h"

namespace rte_detour_avoidance {

constexpr uint8_t kNever = 255;
constexpr uint8_t kTruck = 6;

// Semicircles to metres: 2^32 of them round the equator, 40076594 metres.
uint32_t SemisToM(uint64_t semis) { return static_cast<uint32_t>((semis * 40076594u + (uint64_t{1} << 31)) >> 32); }

}  // namespace rte_detour_avoidance

void rte_init_detour_config(RTE_detour_cfg_type* dcfg) {
  *dcfg = {};
  dcfg->on = 1;
  std::fill(std::begin(dcfg->class_thresh), std::end(dcfg->class_thresh), rte_detour_avoidance::kNever);
  dcfg->class_thresh[1] = 0;
  dcfg->class_thresh[2] = 49;
  dcfg->class_thresh[3] = 55;
  dcfg->single_thresh_on = 0;
  dcfg->single_thresh = 55;
  dcfg->max_detour_km = 6;
  dcfg->quiet_progress = 1;
}

bool RTE_is_avoid_detour(MDB_rte_cfg_type const* cfg, RTE_detour_cfg_type const* dcfg, uint8_t road_class,
                         uint8_t speed_class, uint8_t limit_offset, uint8_t mph) {
  if (dcfg == nullptr || dcfg->on == 0) return false;
  // The table covers classes 0-14; the higher classes of the five-bit field are never main roads.
  if (road_class >= sizeof dcfg->class_thresh) return false;
  uint8_t const t = dcfg->class_thresh[road_class];
  if (t == rte_detour_avoidance::kNever) return false;
  if (t == 0 && dcfg->single_thresh_on == 0) return true;
  uint8_t speed = 0;
  if (MDB_get_speed_lmt(speed_class, limit_offset, mph, &speed) != 0) return true;
  uint32_t limit_mph = mph ? speed : speed * 159u / 256u;
  if (dcfg->single_thresh_on) return limit_mph >= dcfg->single_thresh;
  if (cfg != nullptr && cfg->vehicle_kind == rte_detour_avoidance::kTruck) return true;
  return limit_mph >= t;
}

bool RTE_is_adj_avoid_detour(RTE_wa_type* wa, MDB_adj_node_info_type const* adj) {
  auto const road_class = static_cast<uint8_t>((adj->adj_class >> 2) & 31);
  auto const speed_class = static_cast<uint8_t>((adj->adj_flags >> 14) & 7);
  auto const offset = static_cast<uint8_t>(adj->adj_attr_lo & 7);
  auto const mph = static_cast<uint8_t>((adj->adj_attr_lo >> 3) & 1);
  return RTE_is_avoid_detour(wa->cfg, wa->detour_cfg, road_class, speed_class, offset, mph);
}

void rte_set_avoid_detour_depth(RTE_wa_type* /*wa*/, RTE_list_entry_base_tag const* parent,
                                RTE_list_entry_base_tag* child, int32_t adj_marker, uint32_t /*ignored*/) {
  if (child->attr & RTE_ATTR_MAIN_ROAD) {
    child->aux_cnt = 0;
  } else if (parent->aux_cnt >= 1) {
    child->aux_cnt = parent->aux_cnt == 255 ? 255u : parent->aux_cnt + 1u;
  } else if ((parent->attr & RTE_ATTR_MAIN_ROAD) && adj_marker != -1) {
    child->aux_cnt = 1;
  } else {
    child->aux_cnt = 0;
  }
}

uint32_t rte_detour_approx_dist_m(scposn_type const& a, scposn_type const& b) {
  int64_t const dlat = std::llabs(int64_t{mdb_fxd_wrap_sub(a.lat, b.lat)});
  int64_t const dlon = std::llabs(int64_t{mdb_fxd_wrap_sub(a.lon, b.lon)});
  auto const mean = static_cast<int32_t>((int64_t{a.lat} + b.lat) / 2);
  int64_t const dx = dlon * mdb_fxd_cos_factor(mean) >> 31;
  int64_t const big = std::max(dlat, dx);
  int64_t const small = std::min(dlat, dx);
  int64_t const approx = std::max(big, big * 7 / 8 + small / 2);
  return rte_detour_avoidance::SemisToM(static_cast<uint64_t>(approx));
}

bool rte_detour_is_avoidable(scposn_type const& start, scposn_type const& exit, scposn_type const& reached,
                             uint32_t walked_m, uint32_t max_m, uint32_t* detour_m) {
  uint32_t const f = rte_detour_approx_dist_m(start, exit);
  uint32_t const g = rte_detour_approx_dist_m(start, reached);
  uint32_t const i = rte_detour_approx_dist_m(exit, reached);
  uint32_t len;
  if (f < g) {
    // The estimated point lies beyond the exit: the walk overshot by about I.
    len = walked_m != 0 ? (walked_m > i ? walked_m - i : 0u) : f;
  } else {
    len = walked_m + i;
  }
  if (detour_m != nullptr) *detour_m = len;
  return len < max_m;
}
