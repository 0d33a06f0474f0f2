#include "MDB_RouteRecord.h"

#include <cstdlib>
#include <cstring>

namespace mdb_route_record {

template <class T>
void Rebase(T** p, std::ptrdiff_t delta) {
  if (*p != nullptr) *p = reinterpret_cast<T*>(reinterpret_cast<uint8_t*>(*p) + delta);
}

}  // namespace mdb_route_record

uint32_t mdb_rte_size(MDB_rte_type const* rte) {
  auto const* entries_end = reinterpret_cast<uint8_t const*>(rte->links + rte->link_cnt);
  uint8_t const* p = entries_end;
  if (rte->zone_ids != nullptr) {
    p = reinterpret_cast<uint8_t const*>(rte->zone_ids);
  } else if (rte->mnvrs != nullptr) {
    p = rte->mnvrs;
  }
  uint32_t const gap = p > entries_end ? static_cast<uint32_t>(p - entries_end) : 0;
  return static_cast<uint32_t>(sizeof(MDB_rte_type)) + 48 * rte->link_cnt + kMdbRteTransSize * rte->trans_cnt +
         8 * rte->zone_cnt + kMdbRteNatGuidSize * rte->mnvr_cnt + gap;
}

MDB_rte_type* mdb_move_rte(void* dst, MDB_rte_type* rte) {
  using mdb_route_record::Rebase;
  uint32_t const size = mdb_rte_size(rte);
  std::ptrdiff_t const delta = static_cast<uint8_t*>(dst) - reinterpret_cast<uint8_t*>(rte);
  Rebase(&rte->links, delta);
  Rebase(&rte->trans, delta);
  Rebase(&rte->zone_ids, delta);
  Rebase(&rte->zone_entries, delta);
  Rebase(&rte->mnvrs, delta);
  std::memmove(dst, rte, size);
  return static_cast<MDB_rte_type*>(dst);
}

void MDB_rte_init_monetary_cost_wa(MDB_rte_monetary_cost_wa_t* wa) {
  wa->items = nullptr;
  wa->cnt = wa->mark = wa->cap = wa->status = 0;
  wa->currency = wa->fee_cnt = 0;
  wa->fee_infos = nullptr;
  wa->fee_info_cnt = 0;
}

uint32_t MDB_rte_destroy_monetary_cost_wa(MDB_rte_monetary_cost_wa_t* wa) {
  if (wa->items != nullptr) std::free(wa->items);
  wa->items = nullptr;
  return wa->status;
}
