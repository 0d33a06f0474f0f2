#include "RTE_Expansion.h"
#include "MDB_Coordinates.h"

uint8_t rte_get_min_safe_truck_route_lvl(MDB_rte_nod_wa_type const* nod_wa) {
  uint32_t const flags = nod_wa->nod.nod_flags;
  if ((flags >> 23) & 1) return 1;
  uint32_t const v = (flags >> 20) & 3;
  return static_cast<uint8_t>(v == 1 ? 0 : v);
}

uint32_t rte_octagonal_dist_m(scposn_type const* a, scposn_type const* b, int32_t cos_lat) {
  int64_t dy = int64_t{a->lat} - b->lat;
  if (dy < 0) dy = -dy;
  auto const dlon = static_cast<int32_t>(static_cast<uint32_t>(a->lon) - static_cast<uint32_t>(b->lon));
  int64_t dx = (int64_t{dlon} * cos_lat) >> 31;
  if (dx < 0) dx = -dx;
  uint64_t const big = static_cast<uint64_t>(dx > dy ? dx : dy), small = static_cast<uint64_t>(dx > dy ? dy : dx);
  uint64_t const oct = ((7 * big >> 2) + small) >> 1;
  uint64_t const x = oct > big ? oct : big;
  return static_cast<uint32_t>(((x * 40076594u >> 31) + 1) >> 1);
}
