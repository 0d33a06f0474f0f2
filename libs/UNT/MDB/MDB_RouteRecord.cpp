#include "MDB_RouteRecord.h"

#include <cstddef>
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
  auto* const from = reinterpret_cast<uint8_t*>(rte);
  auto* const to = static_cast<uint8_t*>(dst);
  // The free room between the route entries and the data the manoeuvre builder stored at the
  // end of the route's memory counts in the size but holds nothing of the route, and after a
  // search it is most of the calculation buffer. Where the header, the map-transition records
  // and the entries lie one after the other, they and the stored data move as two pieces and
  // that room is not copied: every byte of the route lands where the whole block's move puts it.
  auto const head_end = reinterpret_cast<uintptr_t>(rte->links + rte->link_cnt);
  uintptr_t const data = rte->zone_ids != nullptr ? reinterpret_cast<uintptr_t>(rte->zone_ids)
                         : rte->mnvrs != nullptr  ? reinterpret_cast<uintptr_t>(rte->mnvrs)
                                                  : head_end;
  std::size_t const head = sizeof(MDB_rte_type) + std::size_t{kMdbRteTransSize} * rte->trans_cnt +
                           sizeof(MDB_rte_node_id_type) * rte->link_cnt;
  auto const start = reinterpret_cast<uintptr_t>(from);
  bool const apart = data > head_end && head_end - start == head && data - start < size;
  std::ptrdiff_t const delta = to - from;
  Rebase(&rte->links, delta);
  Rebase(&rte->trans, delta);
  Rebase(&rte->zone_ids, delta);
  Rebase(&rte->zone_entries, delta);
  Rebase(&rte->mnvrs, delta);
  if (!apart) {
    std::memmove(dst, rte, size);
    return static_cast<MDB_rte_type*>(dst);
  }
  // Each piece's source is read before the other piece's move can reach it: moving down, the
  // head's destination ends below the stored data's source; moving up, the data's destination
  // starts above the head's source.
  std::size_t const tail_at = data - start;
  std::size_t const tail = size - tail_at;
  if (to < from) {
    std::memmove(to, from, head);
    std::memmove(to + tail_at, from + tail_at, tail);
  } else {
    std::memmove(to + tail_at, from + tail_at, tail);
    std::memmove(to, from, head);
  }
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
