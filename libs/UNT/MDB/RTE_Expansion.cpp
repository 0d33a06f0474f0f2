#include "RTE_Expansion.h"

uint8_t rte_get_min_safe_truck_route_lvl(MDB_rte_nod_wa_type const* nod_wa) {
  uint32_t const flags = nod_wa->nod.nod_flags;
  if ((flags >> 23) & 1) return 1;
  uint32_t const v = (flags >> 20) & 3;
  return static_cast<uint8_t>(v == 1 ? 0 : v);
}
