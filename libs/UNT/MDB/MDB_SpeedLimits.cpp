/*
 * Turns category, step and unit codes into speeds, either for one way out of a graph node or for a
 * link alone. The adjacency path unpacks the codes, lets RTE_find_speed_restr look for conditional
 * limits on copies of the caller's data, and passes everything to get_speed_lmt_info, which fills
 * the output; the link path feeds the same function from the link's own record. No state is kept
 * between calls. The output is written piece by piece, so it counts only when the status is 0.
 */
#include "MDB_SpeedLimits.h"

#include "MDB_Frame.h"
#include "MDB_LinkRouting.h"
#include "MDB_NetLinks.h"
#include "MDB_NodeAccess.h"
#include "MDB_RouteConfig.h"
#include "MDB_SpeedRestrictions.h"
#include "RTE_util.h"

namespace mdb_speed_limits {

// The speed range of a category on a link without a limit.
void Range(uint8_t cat, uint8_t mph, uint8_t* lo, uint8_t* hi) {
  uint8_t const* base = mph ? RTE_speed_base_mph : RTE_speed_base_kph;
  // Neighbouring ranges meet without overlapping. Mph categories 5 and 6 start at their base
  // itself, so 4 and 5 end one below the next base; elsewhere the next range starts one above its
  // base and this one ends on it.
  bool const plus_one = !mph || cat == 1 || cat == 2 || cat == 3 || cat == 4 || cat == 7;
  *lo = static_cast<uint8_t>(cat == 0 ? 0 : base[cat] + (plus_one ? 1 : 0));
  if (cat == 7) {
    *hi = 254;
  } else {
    *hi = static_cast<uint8_t>(base[cat + 1] - ((mph && (cat == 4 || cat == 5)) ? 1 : 0));
  }
}

// A conditional limit: 255 for step 7, else its speed.
unsigned Conditional(uint8_t cat, uint8_t step, uint8_t mph, uint8_t* lmt, uint8_t* lmt_mph) {
  // Step is tested before the category, so callers may pass category 8 with step 7 for "none". The
  // unit byte then keeps its old value.
  if (step == 7) {
    *lmt = 255;
    return MDB_OK;
  }
  *lmt_mph = mph;
  return MDB_get_speed_lmt(cat, step, mph, lmt);
}

}  // namespace mdb_speed_limits

unsigned MDB_get_speed_lmt(uint8_t cat, uint8_t step, uint8_t mph, uint8_t* speed) {
  if (cat >= 8 || step >= 7 || !speed) return MDB_FAIL;
  // The top pair means unlimited, so it must be caught before the sum: step 3 adds 15 to the base,
  // but this one does not add 30.
  if (cat == 7 && step == 6) {
    *speed = 254;
    return MDB_OK;
  }
  *speed = static_cast<uint8_t>(5 * step + (mph ? RTE_speed_base_mph : RTE_speed_base_kph)[cat]);
  return MDB_OK;
}

unsigned get_speed_lmt_info(uint8_t cat, uint8_t step, uint8_t mph, uint8_t cat2, uint8_t step2, uint8_t mph2,
                            uint8_t cat3, uint8_t step3, uint8_t mph3, MDB_speed_lmt_info_type* out) {
  out->spd_mph = mph;
  if (cat == 8) {
    out->spd_min = 0;
    out->spd_max = 255;
  } else if (cat > 8) {
    return MDB_FAIL;
  } else if (step == 7) {
    mdb_speed_limits::Range(cat, mph, &out->spd_min, &out->spd_max);
  } else {
    uint8_t v = 0;
    unsigned const s = MDB_get_speed_lmt(cat, step, mph, &v);
    out->spd_max = v;
    // An unlimited road gets the range 0 to 254, not 254 twice.
    out->spd_min = v >= 254 ? 0 : v;
    if (s != MDB_OK) return s;
  }
  if (unsigned const s = mdb_speed_limits::Conditional(cat2, step2, mph2, &out->lmt2, &out->lmt2_mph)) return s;
  return mdb_speed_limits::Conditional(cat3, step3, mph3, &out->lmt3, &out->lmt3_mph);
}

unsigned MDB_get_link_speed_lmt_info(MDB_work_area_tag_type* map_wa, uint32_t link_id, MDB_speed_lmt_info_type* out) {
  if (!map_wa || !out) return MDB_FAIL;
  MDB_ulnk_hdr_type hdr;
  hdr.lnk_ofs = link_id;
  if (unsigned const s = MDB_get_lnk_hdr(map_wa, &hdr, 0, nullptr, 0)) return s;
  MDB_lnk_rte_info_ex_wa_t ex;
  if (unsigned const s = MDB_get_lnk_rte_info_ex(map_wa, &hdr, &ex)) return s;
  return get_speed_lmt_info(ex.spd_cls, ex.spd_code, ex.w_b11, 8, 7, 0, 8, 7, 0, out);
}

unsigned MDB_get_speed_lmt_info(MDB_work_area_tag_type* map_wa, MDB_rte_nod_wa_type* nod_wa,
                                MDB_rte_cfg_type const* cfg, MDB_adj_node_info_type const* adj,
                                MDB_rte_node_block_type const* blk, MDB_rte_node_info_type const* node,
                                uint32_t link_id, time_type const* time, MDB_speed_lmt_info_type* out) {
  if (adj->adj_node == 0xFFFFFFFFu) return MDB_get_link_speed_lmt_info(map_wa, link_id, out);
  auto const cat = static_cast<uint8_t>((adj->adj_flags >> 14) & 7);
  auto step = static_cast<uint8_t>(adj->adj_attr_lo & 7);
  auto const mph = static_cast<uint8_t>((adj->adj_attr_lo >> 3) & 1);
  if (cfg && cfg->ped_mode) step = 7;
  // Same layout as Pack in MDB_SpeedRestrictions.cpp: category in bits 0-2, step in bits 3-5, unit
  // in bit 6.
  uint8_t second = 7 << 3, third = 7 << 3;  // step 7: none
  if (cfg && ((node->node_flags & 0x10) || blk->blk_restr_len != 0 || nod_wa->nod.nod_restr_len != 0)) {
    // The node's restriction list follows its adjacency list.
    MDB_rte_node_block_type own = *blk;
    MDB_adj_node_info_type list[30];
    uint8_t cnt = 0;
    uint32_t list_end = 0;
    MDB_rte_adj_filter_type filter;
    filter.all_levels = 1;
    unsigned const s = MDB_rte_get_node_adj_list(nod_wa, nullptr, nullptr, node, &own, list, 30, &cnt, &list_end, &filter);
    if (s != MDB_OK && s != MDB_NO_ROOM) return s;
    // The conditions at the time asked for.
    MDB_rte_cfg_type at = *cfg;
    if (time) at.time = time;
    // The lookup may write a new speed into the adjacency it is given, so it works on a copy.
    MDB_adj_node_info_type copy = *adj;
    if (unsigned const e = RTE_find_speed_restr(nod_wa, nullptr, &at, node, &own, list_end, 0, 0, 0, &copy, &second, &third))
      return e;
  }
  return get_speed_lmt_info(cat, step, mph, second & 7, (second >> 3) & 7, (second >> 6) & 1, third & 7,
                            (third >> 3) & 7, (third >> 6) & 1, out);
}
