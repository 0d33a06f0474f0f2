#include "RTE_LevelController.h"

#include <algorithm>

#include "MDB_Frame.h"
#include "MDB_NodeAdjacency.h"
#include "MDB_RoadGraphTypes.h"
#include "MTH_FixedPoint.h"
#include "RTE_SearchLists.h"

uint32_t const STANDARD_NEEDED_ROUTING_LEVEL_CONNECTION_COUNTS[RTE_ROUTING_LEVEL_CNT] = {110, 35, 80, 60};
uint32_t const STANDARD_NEEDED_ROUTING_LEVEL_CONNECTION_INDICES[RTE_ROUTING_LEVEL_CNT] = {0, 110, 145, 225};
uint32_t const AVOID_HIGHWAY_NEEDED_ROUTING_LEVEL_CONNECTION_COUNTS[RTE_ROUTING_LEVEL_CNT] = {110, 100, 80, 60};
uint32_t const AVOID_HIGHWAY_NEEDED_ROUTING_LEVEL_CONNECTION_INDICES[RTE_ROUTING_LEVEL_CNT] = {0, 110, 210, 290};

namespace rte_level_controller {

constexpr char kFile[] = "libs/UNT/MDB/RTE_LevelController";
constexpr uint8_t kTopLevel = 4;

// File-local, so that the radius update takes them in line (a global function of
// position-independent code stays a call).
namespace {

uint8_t EntryLevel(RTE_list_entry_base_tag const* e) {
  return static_cast<uint8_t>((e->entry_flags & RTE_EF_RTE_LVL) >> RTE_EF_RTE_LVL_SHIFT);
}

// The share of the directions the search has covered up to cost a, as a Q31 fraction
// saturating at 1. The quotient is taken in 64 bits so that 32 x a cannot wrap for costs
// above 2^27.
int32_t Coverage(rte_routing_level_controller_tag const* ctl, uint32_t a) {
  uint64_t sum = 0;
  for (unsigned s = 0; s < RTE_ROUTING_LEVEL_SECTORS; s += 4) {
    sum += std::min(ctl->sector_max[s], a) + uint64_t{std::min(ctl->sector_max[s + 1], a)} +
           std::min(ctl->sector_max[s + 2], a) + std::min(ctl->sector_max[s + 3], a);
  }
  uint64_t const whole = uint64_t{RTE_ROUTING_LEVEL_SECTORS} * a;
  if (whole == 0 || sum >= whole) return INT32_MAX;
  return static_cast<int32_t>((sum << 31) / whole);
}

}  // namespace

}  // namespace rte_level_controller

unsigned rte_routing_level_controller_construct(rte_routing_level_controller_tag* ctl, scposn_type const* origin,
                                                rte_routing_level_switching_style_tag style) {
  using namespace rte_level_controller;
  MDB_utl_assert_impl(style == RTE_ROUTING_LEVEL_SWITCHING_STANDARD || style == RTE_ROUTING_LEVEL_SWITCHING_AVOID_HIGHWAYS,
                      kFile, __LINE__);
  ctl->origin = *origin;
  bool const standard = style == RTE_ROUTING_LEVEL_SWITCHING_STANDARD;
  ctl->needed = standard ? STANDARD_NEEDED_ROUTING_LEVEL_CONNECTION_COUNTS : AVOID_HIGHWAY_NEEDED_ROUTING_LEVEL_CONNECTION_COUNTS;
  ctl->slice_start =
      standard ? STANDARD_NEEDED_ROUTING_LEVEL_CONNECTION_INDICES : AVOID_HIGHWAY_NEEDED_ROUTING_LEVEL_CONNECTION_INDICES;
  uint32_t total = 0;
  for (unsigned l = 0; l < RTE_ROUTING_LEVEL_CNT; ++l) {
    MDB_utl_assert_impl(ctl->slice_start[l] == total, kFile, __LINE__);
    total += ctl->needed[l];
  }
  MDB_utl_assert_impl(total <= RTE_ROUTING_LEVEL_COST_SLOTS, kFile, __LINE__);
  std::fill(std::begin(ctl->sector_max), std::end(ctl->sector_max), 0u);
  std::fill(std::begin(ctl->conn_cnt), std::end(ctl->conn_cnt), 0u);
  std::fill(std::begin(ctl->conn_cost), std::end(ctl->conn_cost), 0u);
  std::fill(std::begin(ctl->radius), std::end(ctl->radius), RTE_ROUTING_LEVEL_RADIUS_UNKNOWN);
  return 0;
}

uint8_t rte_routing_level_controller_get_routing_level_for_node(rte_routing_level_controller_tag const* ctl,
                                                                RTE_list_entry_base_tag const* entry) {
  uint8_t level = 0;
  while (level < RTE_ROUTING_LEVEL_CNT && entry->cost >= ctl->radius[level]) ++level;
  return level;
}

uint32_t routing_level_controller_get_connection_cost(rte_routing_level_controller_tag const* ctl, uint8_t level,
                                                      uint32_t index) {
  using namespace rte_level_controller;
  MDB_utl_assert_impl(level < RTE_ROUTING_LEVEL_CNT, kFile, __LINE__);
  uint32_t const slot = ctl->slice_start[level] + index;
  MDB_utl_assert_impl(index < RTE_ROUTING_LEVEL_COST_SLOTS && slot < RTE_ROUTING_LEVEL_COST_SLOTS, kFile, __LINE__);
  return ctl->conn_cost[slot];
}

void routing_level_controller_update_search_radius(rte_routing_level_controller_tag* ctl, uint8_t level) {
  using namespace rte_level_controller;
  MDB_utl_assert_impl(level < RTE_ROUTING_LEVEL_CNT, kFile, __LINE__);
  uint32_t const count = ctl->conn_cnt[level];
  uint32_t const needed = ctl->needed[level];
  // The level's stored costs, read in place (the slots the accessor checks: the slice lies
  // inside the table, as the construction asserts, and count never exceeds needed).
  uint32_t const* const slice = ctl->conn_cost + ctl->slice_start[level];
  MDB_utl_assert_impl(ctl->slice_start[level] + count <= RTE_ROUTING_LEVEL_COST_SLOTS, kFile, __LINE__);
  // The costs are tried from the largest down, k = 0, 1, ..., with n = count - k of them at or
  // below the k-th; the first k that fails ends the trial and the radius is the cost before
  // it. Failing only gets more likely as k grows: n falls, and the covered share
  // (min(maximum, a) / a summed over the sectors) can only grow as a falls, so the estimate
  // n / share falls too (the fixed-point steps keep that order). So the first failing k is
  // found by halving instead of trying every cost, each try summing the 32 sectors.
  //
  // k passes without the share while n is at least the needed count (the share is at most 1,
  // so the estimate is never below n), and fails once n is below a third of it.
  uint32_t const third = needed / 3;
  // From lo on n is below the needed count; from hi on below a third of it (or past the last
  // cost).
  uint32_t hi = std::min(count >= third ? count - third + 1 : 0, count);
  uint32_t lo = std::min(count >= needed ? count - needed + 1 : 0, hi);
  while (lo < hi) {
    uint32_t const k = lo + (hi - lo) / 2;
    uint32_t const n = count - k;
    auto const estimate = static_cast<uint32_t>(mdb_fxd_div_s32(static_cast<int32_t>(n), Coverage(ctl, slice[k])));
    if (estimate < needed)
      hi = k;
    else
      lo = k + 1;
  }
  ctl->radius[level] = lo == 0 ? RTE_ROUTING_LEVEL_RADIUS_UNKNOWN : slice[lo - 1];
}

void rte_routing_level_controller_notify_of_closing_node(rte_routing_level_controller_tag* ctl,
                                                         RTE_list_entry_base_tag const* entry,
                                                         MDB_rte_node_info_type const* node,
                                                         MDB_adj_node_info_type const* adjacencies, uint32_t count) {
  using namespace rte_level_controller;
  // The direction from the origin, east towards north, without a cosine correction.
  int32_t const east = mdb_fxd_wrap_sub(node->posn.lon, ctl->origin.lon);
  int32_t const north = mdb_fxd_wrap_sub(node->posn.lat, ctl->origin.lat);
  int32_t sector = mdb_fxd_atan2_s32(east, north) >> 27;
  if (sector < 0) sector += 32;
  uint32_t const cost = entry->cost;
  uint32_t const before = ctl->sector_max[sector];
  if (cost > before) {
    ctl->sector_max[sector] = cost;
    // A level's radius depends on the maxima only through min(maximum, a) for its stored
    // costs a; when the sector's old maximum already reached the largest of them, none of
    // those changes and the radius stays as it is (a level without costs has none).
    for (uint8_t l = 0; l < RTE_ROUTING_LEVEL_CNT; ++l)
      if (ctl->conn_cnt[l] != 0 && before < ctl->conn_cost[ctl->slice_start[l]])
        routing_level_controller_update_search_radius(ctl, l);
  }

  uint8_t const base = EntryLevel(entry);
  uint8_t top = base;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t const f = adjacencies[i].adj_flags;
    top = std::max({top, static_cast<uint8_t>((f >> 11) & 7), static_cast<uint8_t>((f >> 28) & 7)});
  }
  top = std::min(top, kTopLevel);
  if (base >= top) return;

  // A connection from level base upwards: keep the slice's needed count of the smallest costs
  // in descending order.
  uint32_t* slice = ctl->conn_cost + ctl->slice_start[base];
  uint32_t& n = ctl->conn_cnt[base];
  uint32_t const needed = ctl->needed[base];
  if (n >= needed) {
    if (cost >= slice[0]) return;
    std::copy(slice + 1, slice + n, slice);
    --n;
  }
  uint32_t at = 0;
  while (at < n && slice[at] >= cost) ++at;
  std::copy_backward(slice + at, slice + n, slice + n + 1);
  slice[at] = cost;
  ++n;
  routing_level_controller_update_search_radius(ctl, base);
}
