#include "MDB_TollBooths.h"

#include "MDB_NodeAccess.h"
#include "MDB_RestrictionCosts.h"
#include "MDB_RouteConfig.h"
#include "RTE_util.h"

namespace mdb_toll_booths {

// A two-node record along the step from node a to node b over link: stored from a to b, or
// either way when it is stored for both directions.
bool OnStep(MDB_rte_restriction_type const& r, uint32_t a, uint32_t b, uint32_t link) {
  if (r.path_node_cnt != 2 || r.links[0] != link) return false;
  if (r.nodes[0] == a && r.nodes[1] == b) return true;
  return r.hdr_bit12 && r.nodes[0] == b && r.nodes[1] == a;
}

}  // namespace mdb_toll_booths

unsigned rte_is_non_costed_toll_booth(RTE_wa_type const* wa, MDB_rte_cfg_type const* cfg, MDB_rte_nod_wa_type* nod_wa,
                                      MDB_rte_restriction_type const* restr, uint8_t* free_out) {
  using mdb_toll_booths::OnStep;
  bool exempt = false, present = false, held = false;
  for (uint32_t i = 0; i + 1 < restr->path_node_cnt && !exempt && !(present && held); ++i) {
    uint32_t const a = restr->nodes[i], b = restr->nodes[i + 1], link = restr->links[i];
    MDB_rte_node_block_type blk;
    MDB_rte_node_info_type node;
    node.node_id = a;
    if (unsigned const s = RTE_get_node_info(nod_wa, &blk, &node, nullptr)) return s;
    MDB_rte_adj_filter_type filter;
    filter.want_node = &b;
    filter.want_link = &link;
    filter.all_levels = 1;
    MDB_adj_node_info_type adj;
    uint8_t cnt = 0;
    uint32_t list_end = 0;
    unsigned const s = MDB_rte_get_node_adj_list(nod_wa, nullptr, cfg, &node, &blk, &adj, 1, &cnt, &list_end, &filter);
    if (s != MDB_OK && s != MDB_NO_ROOM) return s;
    if (cnt == 0) return MDB_FAIL;
    if (!(node.node_flags & 0x10)) continue;
    MDB_rte_restr_link_iter_type it;
    MDB_rte_restriction_type r;
    for (unsigned t = MDB_rte_get_first_restr(nod_wa, list_end, &blk, &it, &r, nullptr, 0xFFFFFFFF); t != MDB_NONE;
         t = MDB_rte_get_next_restr(nod_wa, &it, &r, 0xFFFFFFFF)) {
      if (t != MDB_OK) return t;
      if (cfg->avoid_list_on && r.restr_type == 10 && r.t10_value6 != 0 && OnStep(r, a, b, link)) {
        exempt = true;
        break;
      }
      if (r.restr_type != 4 || r.restr_attr != 10 || !OnStep(r, a, b, link)) continue;
      present = true;
      uint8_t const kind = cfg->vehicle_kind;
      if (kind == 1 || kind == 4 || kind == 5 || kind == 9) continue;
      if (rte_ignore_restriction(cfg, &r, nullptr, &adj, nod_wa, &node.posn)) continue;
      uint8_t holds = 1;
      if (r.dtm_ofst != 0 && !cfg->timed_restr_always && cfg->date) {
        holds = 0;
        if (unsigned const e = rte_restriction_check_date_time_mods(wa, nod_wa, cfg->date, cfg->time, cfg->sunrise,
                                                                    cfg->sunset, &node.posn, r.dtm_ofst, 1, &holds))
          return e;
      }
      if (holds) {
        held = true;
        break;
      }
    }
  }
  *free_out = (exempt || (present && !held)) ? 1 : 0;
  return MDB_OK;
}

void set_detailed_fee_info(MDB_detailed_fee_info_t* fee_infos, uint32_t fee_info_cnt, uint16_t currency, uint8_t kind,
                           uint32_t fee) {
  MDB_detailed_fee_info_t* free_line = nullptr;
  for (uint32_t i = 0; i < fee_info_cnt; ++i) {
    MDB_detailed_fee_info_t& line = fee_infos[i];
    if (line.fee_currency == currency && line.fee_kind == kind) {
      line.fee_total += fee;
      return;
    }
    if (!free_line && line.fee_currency == 0 && line.fee_kind == 0) free_line = &line;
  }
  if (!free_line) return;
  free_line->fee_currency = currency;
  free_line->fee_kind = kind;
  free_line->fee_total = fee;
}
