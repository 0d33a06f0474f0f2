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

uint8_t EntryLevel(RTE_list_entry_base_tag const* e) {
  return static_cast<uint8_t>((e->entry_flags & RTE_EF_RTE_LVL) >> RTE_EF_RTE_LVL_SHIFT);
}

// The sector maxima in ascending order with their running sums: the covered share at any
// cost a is then the sum of the maxima below a plus a for each of the others, found by a
// short walk from where the previous, larger cost left off.
struct Sectors_t {
  uint32_t sorted[RTE_ROUTING_LEVEL_SECTORS];
  uint64_t below[RTE_ROUTING_LEVEL_SECTORS + 1];  // below[j]: the sum of the j smallest
};

void SortSectors(rte_routing_level_controller_tag const* ctl, Sectors_t* out) {
  std::copy(std::begin(ctl->sector_max), std::end(ctl->sector_max), out->sorted);
  std::sort(std::begin(out->sorted), std::end(out->sorted));
  out->below[0] = 0;
  for (unsigned s = 0; s < RTE_ROUTING_LEVEL_SECTORS; ++s) out->below[s + 1] = out->below[s] + out->sorted[s];
}

// The share of the directions the search has covered up to cost a (the sum over the sectors
// of min(maximum, a) against 32 x a), as a Q31 fraction saturating at 1. *j comes in as the
// number of sectors whose maximum is below the cost asked before (32 at first) and leaves as
// the number below a; a level's costs are asked largest first, so it only moves down. The
// quotient is taken in 64 bits so that 32 x a cannot wrap for costs above 2^27.
int32_t Coverage(Sectors_t const& sectors, uint32_t a, unsigned* j) {
  while (*j < RTE_ROUTING_LEVEL_SECTORS && sectors.sorted[*j] < a) ++*j;
  while (*j > 0 && sectors.sorted[*j - 1] >= a) --*j;
  uint64_t const sum = sectors.below[*j] + uint64_t{RTE_ROUTING_LEVEL_SECTORS - *j} * a;
  uint64_t const whole = uint64_t{RTE_ROUTING_LEVEL_SECTORS} * a;
  if (whole == 0 || sum >= whole) return INT32_MAX;
  return static_cast<int32_t>((sum << 31) / whole);
}

// One level's radius over the sorted sector maxima.
void UpdateRadius(rte_routing_level_controller_tag* ctl, uint8_t level, Sectors_t const& sectors) {
  ctl->radius[level] = RTE_ROUTING_LEVEL_RADIUS_UNKNOWN;
  uint32_t const count = ctl->conn_cnt[level];
  uint32_t const needed = ctl->needed[level];
  MDB_utl_assert_impl(ctl->slice_start[level] + count <= RTE_ROUTING_LEVEL_COST_SLOTS, kFile, __LINE__);
  uint32_t const* const costs = ctl->conn_cost + ctl->slice_start[level];
  unsigned j = RTE_ROUTING_LEVEL_SECTORS;
  for (uint32_t k = 0; k < count; ++k) {
    uint32_t const a = costs[k];
    uint32_t const n = count - k;
    int32_t const coverage = Coverage(sectors, a, &j);
    // n over the covered share: the connections to expect over all directions.
    auto const estimate = static_cast<uint32_t>(mdb_fxd_div_s32(static_cast<int32_t>(n), coverage));
    if (estimate < needed || n < needed / 3) break;
    ctl->radius[level] = a;
  }
}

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
  Sectors_t sectors;
  SortSectors(ctl, &sectors);
  UpdateRadius(ctl, level, sectors);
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
  if (cost > ctl->sector_max[sector]) {
    ctl->sector_max[sector] = cost;
    // All four radii over one sorting of the maxima.
    Sectors_t sectors;
    SortSectors(ctl, &sectors);
    for (uint8_t l = 0; l < RTE_ROUTING_LEVEL_CNT; ++l) UpdateRadius(ctl, l, sectors);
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
