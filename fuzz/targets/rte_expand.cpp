// The route search's node expansion on a routing graph from outside: the first four bytes
// (little-endian) name the start node in their low 24 bits, and bit 24 switches detour
// avoidance on (main roads and the walks back along them); the rest is a tile's ".NOD"
// sub-file, opened and put into a calculation's map cache; one start entry at that node is
// expanded, forward search, until the open list is empty or 10,000 steps have run (fastest
// mode with turn, junction and restriction costs). Only status codes may come out, and the
// closed lists stay valid.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "MDB_Frame.h"
#include "MDB_NearestLines.h"
#include "MDB_RouteConfig.h"
#include "MDB_RouteFuel.h"
#include "MTH_FixedPoint.h"
#include "RTE_Avoidance.h"
#include "RTE_DetourAvoidance.h"
#include "RTE_EntryMemory.h"
#include "RTE_ListValidation.h"
#include "RTE_MapCache.h"
#include "RTE_NodeExpansion.h"
#include "RTE_SearchLists.h"
#include "RTE_WorkArea.h"
#include "TLX_FuzzSupport.h"
#include "rte_nod_frame.h"

namespace rte_expand_fuzz {

constexpr uint32_t kBlocks = 4000;
constexpr unsigned kListBits = 6;

void Expand(MDB_rte_nod_wa_type& nod, uint32_t start) {
  MDB_rte_cfg_type cfg;
  MDB_init_route_config(&cfg);
  cfg.node_index_bits = 24;
  cfg.map_slot_cnt = 2;
  cfg.map_cache_cap2 = 2;
  auto wa = std::make_unique<RTE_wa_type>();
  wa->cfg = &cfg;
  for (int c = 0; c < 8; ++c) {
    wa->class_speed10[c] = static_cast<uint16_t>(5 * c + 1);
    wa->class_time[c] = static_cast<uint16_t>(10240 / (10 + 40 * c));
  }
  rte_fuel_get_average_rates_for_speed_cats(wa->fuel_avg_rates, cfg.fuel_consumptions, 1);
  rte_fuel_get_average_rates_for_speed_cats(wa->fuel_avg_rates + 8, cfg.fuel_consumptions, 0);
  wa->avoid_avg_lvl = rte_avoid_average_level(&cfg);
  wa->cos_lat = mdb_fxd_cos_factor(0x10000000);
  wa->dist_time = 512;
  wa->goal_posn = {0x10000000, 0x09000000};
  RTE_detour_cfg_type detour;
  rte_init_detour_config(&detour);
  if ((start >> 24) & 1) wa->detour_cfg = &detour;
  std::vector<uint64_t> memory((kBlocks + 2) * RTE_HEAP_BLK_SIZE / 8);
  mdb_create_blk_heap(&wa->heap, memory.data(), static_cast<uint32_t>(memory.size() * 8), RTE_HEAP_BLK_SIZE);
  wa->free_slots.heap = &wa->heap;
  wa->olist_entry_size = sizeof(RTE_olist_entry_tag);
  wa->clist_entry_size = sizeof(RTE_clist_entry_tag);
  wa->clist_per_blk = 2;
  uint32_t const lists = 1u << kListBits;
  std::vector<RTE_closed_list_trp> heads(5 * lists, RTE_closed_list_trp{wa.get(), nullptr});
  RTE_srch_wa_type* dirs[2] = {&wa->fwd, &wa->rev};
  for (int d = 0; d < 2; ++d) {
    dirs[d]->clists = &heads[(2 * d) * lists];
    dirs[d]->alt_clists = &heads[(2 * d + 1) * lists];
    dirs[d]->clist_mask = lists - 1;
    dirs[d]->best_dist = 0xFFFFFFFF;
  }
  wa->tmp_clists = &heads[4 * lists];
  MDB_rte_goal_type start_goal, dest_goal;
  mdb_initialize_goal_type(&start_goal, nod.map_id);
  mdb_initialize_goal_type(&dest_goal, nod.map_id);
  wa->fwd.goal = &dest_goal;
  wa->rev.goal = &start_goal;
  for (RTE_srch_wa_type* d : dirs)
    rte_routing_level_controller_construct(&d->lvl_ctl, &wa->goal_posn, RTE_ROUTING_LEVEL_SWITCHING_STANDARD);
  MDB_rte_nod_wa_type* table[2] = {};
  RTE_map_cache_node_type cache_node;
  wa->maps.wa_tbl = table;
  wa->maps.max_open = 2;
  wa->maps.max_maps = 2;
  int16_t ndx = -1;
  if (rte_add_map_with_mem(&wa->maps, &nod, &ndx, 0, nullptr, 24, &cache_node) != MDB_OK) return;

  RTE_clist_entry_tag* anchor = rte_alloc_closed_entry(wa.get());
  RTE_olist_entry_tag* entry = rte_alloc_olist_entry(wa.get(), &wa->fwd);
  tlx::fuzz::Check(anchor != nullptr && entry != nullptr, "room for the start");
  anchor->node_id = 0xFFFFFFFF;
  anchor->link_id = RTE_NO_LINK;
  rte_set_entry_state(anchor, RTE_STATE_ANCHOR);
  rte_clist_add_entry(wa.get(), &wa->fwd, anchor);
  entry->node_id = start & 0xFFFFFF;
  entry->link_id = RTE_NO_LINK;
  entry->parent = anchor;
  entry->attr = 1u << 3;
  RTE_olist_add_entry(wa.get(), &wa->fwd, entry);
  rte_incr_child_cnt(anchor);

  for (unsigned step = 0; step < 10000 && !RTE_open_list_is_empty(&wa->fwd.olist); ++step) {
    if (rte_olist_expand_root(wa.get(), &wa->fwd) != MDB_OK) break;
  }
  tlx::fuzz::Check(rte_validate_clist_for_srch_wa(wa.get(), &wa->fwd, false), "closed lists stay valid");
}

}  // namespace rte_expand_fuzz

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  if (size < 4 || size > (1u << 20)) return 0;
  uint32_t const start = data[0] | data[1] << 8 | uint32_t{data[2]} << 16 | uint32_t{data[3]} << 24;
  rte_nod_frame_fuzz::WithNod(data + 4, size - 4, [start](MDB_rte_nod_wa_type& wa) { rte_expand_fuzz::Expand(wa, start); });
  return 0;
}
