#include "RTE_util.h"

#include "MDB_NodeAccess.h"

uint8_t const RTE_speed_base_mph[8] = {0, 5, 20, 30, 40, 55, 65, 80};
uint8_t const RTE_speed_base_kph[8] = {0, 10, 30, 50, 70, 90, 100, 130};

namespace rte_util {

// The highest speed of categories 0-6 in each unit; faster is category 7.
constexpr uint8_t kTopKph[7] = {10, 30, 50, 70, 90, 100, 130};
constexpr uint8_t kTopMph[7] = {5, 20, 30, 40, 54, 64, 80};

}  // namespace rte_util

void rte_convert_speed_to_spd_cat_lmt(uint32_t speed, uint8_t is_mph, uint8_t* cat, uint8_t* lim) {
  uint8_t const* top = is_mph ? rte_util::kTopMph : rte_util::kTopKph;
  uint8_t const* base = is_mph ? RTE_speed_base_mph : RTE_speed_base_kph;
  uint8_t c = 0;
  while (c < 7 && speed > top[c]) ++c;
  *cat = c;
  if (c == 7 && speed > (is_mph ? 105u : 155u)) {
    *lim = 5;
  } else {
    *lim = static_cast<uint8_t>((speed - base[c]) / 5);
  }
}

unsigned RTE_get_node_info(MDB_rte_nod_wa_type* nod_wa, MDB_rte_node_block_type* block, MDB_rte_node_info_type* node,
                           RTE_wa_type* wa) {
  MDB_utl_assert_impl(wa == nullptr, "libs/UNT/MDB/RTE_util", __LINE__);
  node->map_id = nod_wa->map_id;
  if (!mdb_nod_is_frmt2(&nod_wa->nod)) return mdb_rte_get_node_info_frmt1(nod_wa, nullptr, block, node);
  block->blk_id = MDB_rte_get_node_blk_id(nod_wa, node->node_id, 0);
  if (unsigned const s = MDB_rte_get_node_block_header(nod_wa, block, nullptr)) return s;
  return mdb_rte_get_node_info_frmt2(&nod_wa->nod, block, node, nod_wa->rsltn_bits);
}

unsigned RTE_get_node_max_rte_lvl(MDB_rte_nod_wa_type* nod_wa, RTE_wa_type* wa, MDB_rte_node_block_type* block,
                                  MDB_rte_node_info_type* node, uint8_t* level) {
  MDB_utl_assert_impl(wa == nullptr, "libs/UNT/MDB/RTE_util", __LINE__);
  if (!mdb_nod_is_frmt2(&nod_wa->nod)) {
    *level = static_cast<uint8_t>(node->node_flags & 7);
    return MDB_OK;
  }
  MDB_adj_node_info_type adjs[30];
  uint8_t count = 0;
  MDB_rte_adj_filter_type filter;
  filter.all_levels = 1;
  unsigned const s = MDB_rte_get_node_adj_list(nod_wa, nullptr, nullptr, node, block, adjs, 30, &count, nullptr, &filter);
  if (s != MDB_OK && s != MDB_NO_ROOM) return s;
  uint8_t best = 0;
  for (uint8_t i = 0; i < count; ++i) {
    auto const a = static_cast<uint8_t>((adjs[i].adj_flags >> 11) & 7);
    auto const b = static_cast<uint8_t>((adjs[i].adj_flags >> 28) & 7);
    if (a > best) best = a;
    if (b > best) best = b;
  }
  *level = best;
  return MDB_OK;
}
