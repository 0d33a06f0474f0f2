/*
 * Finds the restriction records that change the speed of one way out of a node or put it in a
 * zone, and converts their speeds to category and limit pairs. Records are looked up from fine to
 * coarse: the node's own list, then the block, then the whole graph file, and an area speed or
 * zone found at one level closes the coarser ones. Holds decides whether a record applies now, the
 * cnvrt functions read its speed, and Apply writes a pair into the adjacency. Results travel in
 * the callers' in/out arguments, which therefore need starting values.
 */
#include "MDB_SpeedRestrictions.h"

#include "MDB_NodeAccess.h"
#include "MDB_RestrictionCosts.h"
#include "MDB_RouteConfig.h"
#include "MDB_SpeedLimits.h"
#include "MDB_VehicleChecks.h"
#include "RTE_util.h"

namespace mdb_speed_restrictions {

// Limit 7 stands for "no speed yet". A pair still in this state must not reach Apply, which
// asserts on it.
struct Pair_t {
  uint8_t cat = 7, lim = 7, mph = 0;
};

bool Lower(uint8_t c1, uint8_t l1, uint8_t c2, uint8_t l2) { return rte_speed_pair_lower(c1, l1, c2, l2); }

// Bit 7 of the old byte survives. Category 4, limit 2, mph gives 4 + 16 + 64 = 84.
uint8_t Pack(Pair_t const& p, uint8_t keep) {
  return static_cast<uint8_t>((keep & 0x80) | (p.cat & 7) | (p.lim & 7) << 3 | (p.mph & 1) << 6);
}

// The category and limit index an adjacency has now.
uint8_t AdjCat(MDB_adj_node_info_type const* adj) { return static_cast<uint8_t>((adj->adj_flags >> 14) & 7); }
uint8_t AdjLim(MDB_adj_node_info_type const* adj) { return static_cast<uint8_t>(adj->adj_attr_lo & 7); }

// Writes a speed pair into the adjacency: category, limit index, unit and speed value.
void Apply(MDB_adj_node_info_type* adj, uint8_t cat, uint8_t lim, uint8_t mph) {
  MDB_utl_assert_impl(cat < 8 && lim != 7, "libs/UNT/MDB/RTE_pub_lib", 2133);
  adj->adj_flags = (adj->adj_flags & ~(7u << 14)) | uint32_t{cat} << 14;
  adj->adj_attr_lo = static_cast<uint8_t>((adj->adj_attr_lo & ~0x0Fu) | lim | (mph ? 8u : 0u));
  // Category 7 with limit 6 is summed like any other pair here; the special value 254 belongs to
  // MDB_get_speed_lmt.
  auto const v = static_cast<uint8_t>(lim * 5 + (mph ? RTE_speed_base_mph : RTE_speed_base_kph)[cat]);
  // The two factors bring both units to one scale, so stored values compare directly: 50 mph gives
  // 223 and 80 km/h gives 222. The product is formed before the shift, which drops the fraction.
  adj->reserved2 = static_cast<uint16_t>(mph ? v * 4580u >> 10 : v * 2850u >> 10);
}

void Midpoint(uint8_t c0, uint8_t* cat, uint8_t* lim) { rte_speed_midpoint(c0, cat, lim); }

// Whether a record holds at the time of travel and for the vehicle's dimensions: its date
// and time modifiers (a timed record needs a configured date unless timed restrictions
// always hold), then its transport modifiers, each of which must restrict the vehicle.
unsigned Holds(MDB_rte_nod_wa_type* nod_wa, RTE_wa_type const* wa, MDB_rte_cfg_type const* cfg,
               MDB_rte_restriction_type const* r, scposn_type const* posn, uint8_t windowed, bool* holds) {
  *holds = false;
  // With timed_restr_always set, the date and time modifiers are not read at all and a timed
  // record counts as in force; its transport modifiers are still checked below.
  if (r->dtm_ofst != 0 && !cfg->timed_restr_always) {
    if (!cfg->date) return MDB_OK;
    uint8_t h = 0;
    if (unsigned const s = rte_restriction_check_date_time_mods(wa, nod_wa, cfg->date, cfg->time, cfg->sunrise,
                                                                cfg->sunset, posn, r->dtm_ofst, windowed, &h))
      return s;
    if (!h) return MDB_OK;
  }
  if (r->trans_mod_ofst != 0) {
    uint32_t pos = r->trans_mod_ofst;
    // Bit 0x10 marks the last modifier. The bound ends the walk on a list without that mark, and
    // the record then holds if all 256 entries restricted the vehicle.
    for (uint32_t i = 0; i < 256; ++i) {
      mdb_rte_trans_mod_type_tag mod;
      if (unsigned const s = MDB_rte_get_trans_mod(&pos, nod_wa->nod.file, &mod)) return s;
      uint32_t cost = 0;
      get_trans_mod_cost(&mod, cfg, &cost);
      // The cost 0xFFFFFFFF means the modifier forbids this vehicle. One modifier with another
      // cost is enough for the record not to hold.
      if (cost != 0xFFFFFFFFu) return MDB_OK;
      if (mod.mod_flags & 0x10) break;
    }
  }
  *holds = true;
  return MDB_OK;
}

// A high-level scan: block level (level 1) or graph-file level (2).
unsigned Scan(MDB_rte_nod_wa_type* nod_wa, RTE_wa_type const* wa, MDB_rte_cfg_type const* cfg,
              MDB_rte_node_info_type const* node_info, MDB_rte_node_block_type const* block, uint8_t windowed,
              MDB_adj_node_info_type const* adj, uint8_t* area_cat, uint8_t* area_lim, uint8_t* area_mph,
              uint8_t* area_found, uint8_t* zone_out, uint8_t level) {
  // Taken once on entry, so a finer level's result is final, while records within this level still
  // compete: the lowest area speed is kept, and a later zone record overwrites an earlier one.
  bool const area_known = *area_found == 1, zone_known = *zone_out != 0;
  MDB_rte_restr_high_iter_type it;
  MDB_rte_restriction_type r;
  unsigned s = level == 1 ? MDB_rte_get_first_block_restr(nod_wa, block, &it, &r)
                          : MDB_rte_get_first_nod_restr(nod_wa, block, &it, &r);
  for (; s == MDB_OK;
       s = level == 1 ? MDB_rte_get_next_block_restr(nod_wa, &it, &r) : MDB_rte_get_next_nod_restr(nod_wa, &it, &r)) {
    // Type 19 is an area speed and type 28 a zone; a type whose answer is already known is skipped
    // like all the others, before the costlier checks.
    if (r.restr_type == 19 ? area_known : r.restr_type == 28 ? zone_known : true) continue;
    if (rte_adj_disqualifies_restriction(nod_wa, cfg, &r, adj)) continue;
    bool holds = false;
    if (unsigned const e = Holds(nod_wa, wa, cfg, &r, node_info ? &node_info->posn : nullptr, windowed, &holds)) return e;
    if (!holds) continue;
    if (r.restr_type == 19) {
      uint8_t c = 7, l = 7;
      // The comparison needs one unit, so the record's speed is converted to that of the pair held
      // so far. If it wins, fetch_admin_speed stores it again in the record's own unit, without
      // the rounding of the conversion.
      if (cnvrt_admin_speed(&r, cfg, nod_wa, &c, &l, *area_mph)) {
        *area_found = 1;
        if (Lower(c, l, *area_cat, *area_lim)) fetch_admin_speed(&r, area_cat, area_lim, area_mph);
      }
    } else if (level == 1) {
      *zone_out = (r.restr_attr & 0x10) ? 1 : 2;
    } else {
      // Graph-level zone records are always "inside"; the bit is not trusted to say so.
      *zone_out = 1;
    }
  }
  // MDB_NONE is the normal end of the records; another status is a failure.
  return s == MDB_NONE ? MDB_OK : s;
}

}  // namespace mdb_speed_restrictions

// Despite its name, reserved2 holds the speed on the common scale that Apply uses, so mph and km/h
// values can be compared.
uint16_t rte_adj_speed_value(MDB_adj_node_info_type const* adj) { return adj->reserved2; }

// The pair must be a real speed: category below 8 and a limit other than 7.
void rte_set_adj_speed_pair(MDB_adj_node_info_type* adj, uint8_t cat, uint8_t lim, uint8_t mph) {
  mdb_speed_restrictions::Apply(adj, cat, lim, mph);
}

unsigned rte_restriction_holds(MDB_rte_nod_wa_type* nod_wa, RTE_wa_type const* wa, MDB_rte_cfg_type const* cfg,
                               MDB_rte_restriction_type const* restr, scposn_type const* posn, uint8_t windowed,
                               uint8_t* holds_out) {
  bool holds = false;
  unsigned const s = mdb_speed_restrictions::Holds(nod_wa, wa, cfg, restr, posn, windowed, &holds);
  *holds_out = holds ? 1 : 0;
  return s;
}

void rte_speed_midpoint(uint8_t c0, uint8_t* cat, uint8_t* lim) {
  if (c0 >= 4 && *cat < c0) {
    // Moves a much lower category only half way down from the original one, rounding down. With c0
    // = 6, category 3 and limit 4, the result is category 4 and limit 2; with c0 = 4 and category
    // 3 the mean is 3 again and the limit stays.
    auto const n = static_cast<uint8_t>((c0 + *cat) / 2);
    if (*cat < n && *lim != 7) *lim = static_cast<uint8_t>(*lim / 2);
    *cat = n;
  }
}

uint8_t cnvrt_speed(MDB_rte_restriction_type const* restr, MDB_rte_cfg_type const* cfg, MDB_rte_nod_wa_type* nod_wa,
                    uint8_t* cat_out, uint8_t* lim_out, uint8_t* mph_out, uint8_t include_timed) {
  // A return of 0 means the record gives this vehicle no speed; the outputs then must not be used.
  if (rte_restr_marks_vehicle(cfg, nod_wa, restr->access)) return 0;
  if (restr->restr_type == 8) {
    uint32_t const s = restr->restr_attr & 0xF;
    // Leaves subtypes 0, 1, 4, 5 and 8.
    if (s > 8 || s == 2 || s == 3 || s == 6 || s == 7) return 0;
    // Subtypes 1, 4 and 5 without date and time modifiers count only when include_timed is set.
    if ((s == 1 || s == 4 || s == 5) && restr->dtm_ofst == 0 && !include_timed) return 0;
    *mph_out = static_cast<uint8_t>((restr->restr_attr >> 9) & 1);
    // Five bits in steps of five: 12 means 60. Zero means unlimited, given as category 7 with
    // limit 6.
    uint32_t const v = (restr->restr_attr >> 4) & 0x1F;
    if (v != 0) {
      rte_convert_speed_to_spd_cat_lmt(v * 5, *mph_out, cat_out, lim_out);
    } else {
      *cat_out = 7;
      *lim_out = 6;
    }
    return 1;
  }
  if (restr->restr_type == 17 && cfg->is_truck && (restr->restr_attr & 0xF0) == 0x90) {
    MDB_rte_transport_type t;
    // A failed read is reported as "no speed", not as an error, since the return value has no room
    // for a status.
    if (MDB_rte_get_transport_info(nod_wa->nod.file, restr, &t) != MDB_OK) return 0;
    *mph_out = t.trans_metric ? 0 : 1;
    // Unlike the type 8 field, this byte is the speed itself, not a count of fives.
    uint32_t const v = t.trans_value & 0xFF;
    if (v == 0) return 0;
    rte_convert_speed_to_spd_cat_lmt(v, *mph_out, cat_out, lim_out);
    return 1;
  }
  return 0;
}

uint8_t cnvrt_admin_speed(MDB_rte_restriction_type const* restr, MDB_rte_cfg_type const* cfg,
                          MDB_rte_nod_wa_type const* nod_wa, uint8_t* cat_out, uint8_t* lim_out, uint8_t want_mph) {
  if (restr->restr_type != 19 || rte_restr_marks_vehicle(cfg, nod_wa, restr->access)) return 0;
  uint32_t const v = restr->speed_byte & 0x1F;
  uint8_t const mph = (restr->speed_byte >> 5) & 1;
  // Limit 7 serves the comparison only; fetch_admin_speed turns the same zero into limit 6, which
  // can be applied and shown as a speed.
  if (v == 0) {
    *cat_out = 7;
    *lim_out = 7;
    return 1;
  }
  auto const five = static_cast<uint8_t>(5 * v);
  uint32_t speed = five;
  if (mph && !want_mph) {
    // Miles to kilometres, rounded down: 50 becomes 80. The largest input, 155, becomes 249 and
    // still fits the byte.
    speed = static_cast<uint8_t>(uint32_t{five} * 1648 >> 10);
  } else if (!mph && want_mph) {
    // Kilometres to miles, rounded down: 80 becomes 49. The product outgrows 32 bits, hence the
    // 64-bit operand.
    speed = static_cast<uint32_t>(uint64_t{five} * 64 * 0x9F1165Fu >> 34);
  }
  rte_convert_speed_to_spd_cat_lmt(speed, want_mph ? 1 : 0, cat_out, lim_out);
  return 1;
}

void fetch_admin_speed(MDB_rte_restriction_type const* restr, uint8_t* cat_out, uint8_t* lim_out, uint8_t* mph_out) {
  uint32_t const v = restr->speed_byte & 0x1F;
  *mph_out = (restr->speed_byte >> 5) & 1;
  // Limit 6, not 7, because this pair may end up in Apply or in MDB_get_speed_lmt, and both refuse
  // 7.
  if (v == 0) {
    *cat_out = 7;
    *lim_out = 6;
    return;
  }
  rte_convert_speed_to_spd_cat_lmt(5 * v, *mph_out, cat_out, lim_out);
}

unsigned RTE_find_block_restr(MDB_rte_nod_wa_type* nod_wa, RTE_wa_type const* wa, MDB_rte_cfg_type const* cfg,
                              MDB_rte_node_info_type const* node_info, MDB_rte_node_block_type const* block,
                              uint8_t windowed, MDB_adj_node_info_type const* adj, uint8_t* area_cat,
                              uint8_t* area_lim, uint8_t* area_mph, uint8_t* area_found, uint8_t* zone_out) {
  // With no block records to scan the outputs stay as they were, so the caller can go on to the
  // graph level with the same variables.
  if (!mdb_nod_is_frmt2(&nod_wa->nod) || block->blk_restr_len == 0) return MDB_OK;
  return mdb_speed_restrictions::Scan(nod_wa, wa, cfg, node_info, block, windowed, adj, area_cat, area_lim, area_mph,
                                      area_found, zone_out, 1);
}

unsigned RTE_find_nod_restr(MDB_rte_nod_wa_type* nod_wa, RTE_wa_type const* wa, MDB_rte_cfg_type const* cfg,
                            MDB_rte_node_info_type const* node_info, MDB_rte_node_block_type const* block,
                            uint8_t windowed, MDB_adj_node_info_type const* adj, uint8_t* area_cat, uint8_t* area_lim,
                            uint8_t* area_mph, uint8_t* area_found, uint8_t* zone_out) {
  // A graph without graph-level records: the scan would find none (its iterator and record
  // made for nothing, once for every way out of every node the search reads).
  if (nod_wa->nod.nod_restr_len == 0) return MDB_OK;
  return mdb_speed_restrictions::Scan(nod_wa, wa, cfg, node_info, block, windowed, adj, area_cat, area_lim, area_mph,
                                      area_found, zone_out, 2);
}

unsigned RTE_find_speed_restr(MDB_rte_nod_wa_type* nod_wa, RTE_wa_type const* wa, MDB_rte_cfg_type const* cfg,
                              MDB_rte_node_info_type const* node_info, MDB_rte_node_block_type const* block,
                              uint32_t list_ofst, uint8_t windowed, uint8_t lower_link, uint8_t apply_area,
                              MDB_adj_node_info_type* adj, uint8_t* link_speed_out, uint8_t* area_speed_out) {
  using namespace mdb_speed_restrictions;
  // Three separate results: area is the lowest area speed, link the lowest subtype 0 speed as
  // recorded, and applied the pair last written into the adjacency.
  Pair_t area, link, applied;
  uint8_t area_found = 0, zone = 0;
  // Read before the loop, because Apply changes the category and Midpoint must work from the
  // original one.
  uint8_t const c0 = AdjCat(adj);
  if (node_info->node_flags & 0x10) {
    MDB_rte_restr_link_iter_type it;
    MDB_rte_restriction_type r;
    // The node's records are reached through list_ofst, so it must be the end offset that
    // MDB_rte_get_node_adj_list returned for this same node.
    unsigned s = MDB_rte_get_first_restr(nod_wa, list_ofst, block, &it, &r, nullptr, 0xFFFFFFFF);
    for (; s == MDB_OK; s = MDB_rte_get_next_restr(nod_wa, &it, &r, 0xFFFFFFFF)) {
      uint8_t const type = r.restr_type;
      bool const speed17 = type == 17 && (r.restr_attr & 0xF0) == 0x90;
      if (type != 8 && type != 19 && !speed17) continue;
      // Speeds are taken from records that cover just this link, from one node to the next, not
      // from longer paths.
      if (r.path_node_cnt != 2 || r.links[0] != adj->adj_link) continue;
      bool const along = r.nodes[0] == node_info->node_id && r.nodes[1] == adj->primary_node;
      // A record stored for the opposite direction counts too if hdr_bit12 is set.
      bool const back = r.hdr_bit12 && r.nodes[0] == adj->primary_node && r.nodes[1] == node_info->node_id;
      if (!along && !back) continue;
      MDB_rte_transport_type trans;
      MDB_rte_transport_type const* tp = nullptr;
      if (type == 17 && cfg->is_truck) {
        if (unsigned const e = MDB_rte_get_transport_info(nod_wa->nod.file, &r, &trans)) {
          // A record without transport data goes on with a null tp; other failures end the search.
          if (e != MDB_NONE) return e;
        } else {
          tp = &trans;
        }
      }
      if (rte_ignore_restriction(cfg, &r, tp, adj, nod_wa, nullptr)) continue;
      bool holds = false;
      if (unsigned const e = Holds(nod_wa, wa, cfg, &r, &node_info->posn, windowed, &holds)) return e;
      if (!holds) continue;
      uint8_t c = 7, l = 7, mph = 0;
      if (cnvrt_speed(&r, cfg, nod_wa, &c, &l, &mph, 0)) {
        // Types other than 8 get subtype 8, so a truck speed is neither softened by Midpoint nor
        // made to depend on lower_link.
        uint8_t const sub = type == 8 ? (r.restr_attr & 0xF) : 8;
        uint8_t n = c, nl = l;
        if (type == 8 && sub == 0) Midpoint(c0, &n, &nl);
        // The comparison is with earlier records, not with the adjacency's own speed, so the first
        // accepted record may replace a lower one. Subtype 0 changes the adjacency only when the
        // caller set lower_link.
        if (Lower(n, nl, applied.cat, applied.lim) && (sub != 0 || lower_link)) {
          Apply(adj, n, nl, mph);
          applied = {n, nl, mph};
        }
        // Keeps the recorded speed before Midpoint, and does so even when lower_link is off, so a
        // caller can show a limit that was not applied.
        if (type == 8 && sub == 0 && Lower(c, l, link.cat, link.lim)) link = {c, l, mph};
      }
      uint8_t ac = 7, al = 7;
      if (cnvrt_admin_speed(&r, cfg, nod_wa, &ac, &al, area.mph)) {
        // Set even if the speed loses the comparison: an area speed on the link itself closes the
        // block and graph levels.
        area_found = 1;
        if (Lower(ac, al, area.cat, area.lim)) fetch_admin_speed(&r, &area.cat, &area.lim, &area.mph);
      }
    }
    if (s != MDB_NONE) return s;
  }
  if (mdb_nod_is_frmt2(&nod_wa->nod)) {
    if (unsigned const s = RTE_find_block_restr(nod_wa, wa, cfg, node_info, block, windowed, adj, &area.cat, &area.lim,
                                                &area.mph, &area_found, &zone))
      return s;
  }
  if (unsigned const s = RTE_find_nod_restr(nod_wa, wa, cfg, node_info, block, windowed, adj, &area.cat, &area.lim,
                                            &area.mph, &area_found, &zone))
    return s;
  // The old byte is read for its bit 7, so the caller must have initialised it.
  if (link_speed_out) *link_speed_out = Pack(link, *link_speed_out);
  if (area_speed_out) *area_speed_out = Pack(area, *area_speed_out);
  // Compared with the adjacency as the link records left it, so an area speed can only lower the
  // result. The test for limit 7 also keeps an empty pair away from the assertion in Apply.
  if (apply_area && area.lim != 7 && Lower(area.cat, area.lim, AdjCat(adj), AdjLim(adj)))
    Apply(adj, area.cat, area.lim, area.mph);
  return MDB_OK;
}

unsigned rte_find_block_level_env_zone_restr(RTE_wa_type const* wa, MDB_rte_cfg_type const* cfg,
                                             MDB_rte_nod_wa_type* nod_wa, MDB_rte_node_info_type const* node_info,
                                             MDB_rte_node_block_type const* block, MDB_adj_node_info_type const* adj,
                                             uint8_t* zone_out) {
  // The scan also evaluates area speeds; these locals receive them and are dropped. The caller
  // must set zone_out to 0 first, since another value makes the scan skip zone records. Afterwards
  // 1 means bit 4 of the zone record was set, 2 that it was clear, and 0 that none was found.
  uint8_t cat = 7, lim = 7, mph = 0, found = 0;
  return RTE_find_block_restr(nod_wa, wa, cfg, node_info, block, 1, adj, &cat, &lim, &mph, &found, zone_out);
}

unsigned rte_find_nod_level_env_zone_restr(RTE_wa_type const* wa, MDB_rte_cfg_type const* cfg,
                                           MDB_rte_nod_wa_type* nod_wa, MDB_rte_node_info_type const* node_info,
                                           MDB_rte_node_block_type const* block, MDB_adj_node_info_type const* adj,
                                           uint8_t* zone_out) {
  // Called after the block lookup with the same zone_out, this leaves a zone found there
  // unchanged.
  uint8_t cat = 7, lim = 7, mph = 0, found = 0;
  return RTE_find_nod_restr(nod_wa, wa, cfg, node_info, block, 1, adj, &cat, &lim, &mph, &found, zone_out);
}

unsigned rte_find_env_zone_restr(RTE_wa_type const* wa, MDB_rte_nod_wa_type* nod_wa, MDB_rte_cfg_type const* cfg,
                                 uint32_t node_id, uint32_t* far_node, uint32_t link_id, uint8_t const* dir,
                                 uint8_t* zone_out) {
  MDB_rte_node_block_type blk;
  MDB_rte_node_info_type node;
  node.node_id = node_id;
  // An unknown node is not an error, but zone_out is then left as the caller set it.
  if (unsigned const s = RTE_get_node_info(nod_wa, &blk, &node, nullptr)) return s == MDB_NONE ? MDB_OK : s;
  MDB_adj_node_info_type adjs[30];
  uint8_t cnt = 0;
  uint32_t list_end = 0;
  MDB_rte_adj_filter_type filter;
  filter.want_link = &link_id;
  filter.all_levels = 1;
  unsigned const s = MDB_rte_get_node_adj_list(nod_wa, nullptr, cfg, &node, &blk, adjs, 30, &cnt, &list_end, &filter);
  // A full list is accepted; the search below uses the entries that fitted.
  if (s != MDB_OK && s != MDB_NO_ROOM) return s == MDB_NONE ? MDB_OK : s;
  if (cnt == 0) return MDB_FAIL;
  MDB_adj_node_info_type const* adj = nullptr;
  for (uint8_t i = 0; i < cnt && !adj; ++i) {
    // With dir given, the way out is chosen by its direction bit and its far node is handed back
    // through far_node; without it, far_node is the input that selects the way out.
    if (dir ? ((adjs[i].adj_flags >> 2) & 1) == *dir : adjs[i].adj_node == *far_node) adj = &adjs[i];
  }
  // Stays 0 if no way out matches, which is returned with MDB_OK.
  uint8_t zone = 0;
  if (adj) {
    if (dir) *far_node = adj->adj_node;
    if (node.node_flags & 0x10) {
      MDB_rte_restr_link_iter_type it;
      MDB_rte_restriction_type r;
      unsigned t = MDB_rte_get_first_restr(nod_wa, list_end, &blk, &it, &r, nullptr, 0xFFFFFFFF);
      for (; t == MDB_OK; t = MDB_rte_get_next_restr(nod_wa, &it, &r, 0xFFFFFFFF)) {
        if (r.restr_type != 28 || r.path_node_cnt != 2 || r.links[0] != link_id) continue;
        // Either order of the end nodes is accepted, without asking for hdr_bit12 as the speed
        // records do.
        bool const ends = (r.nodes[0] == node_id && r.nodes[1] == *far_node) ||
                          (r.nodes[0] == *far_node && r.nodes[1] == node_id);
        if (!ends) continue;
        // Bit 4 set gives 2 - 1 = 1, clear gives 2. A record ignored for this vehicle also gives
        // 2, which still stops the block and graph lookups. The last matching record decides.
        zone = rte_ignore_restriction(cfg, &r, nullptr, adj, nod_wa, nullptr) ? 2 : static_cast<uint8_t>(2 - ((r.restr_attr >> 4) & 1));
      }
      if (t != MDB_NONE) return t;
    }
    uint8_t cat = 7, lim = 7, mph = 0, found = 0;
    if (zone == 0) {
      if (unsigned const e = RTE_find_block_restr(nod_wa, wa, cfg, &node, &blk, 1, adj, &cat, &lim, &mph, &found, &zone))
        return e;
    }
    if (zone == 0) {
      if (unsigned const e = RTE_find_nod_restr(nod_wa, wa, cfg, &node, &blk, 1, adj, &cat, &lim, &mph, &found, &zone))
        return e;
    }
  }
  *zone_out = zone;
  return MDB_OK;
}

unsigned RTE_find_env_zone_restr(MDB_rte_nod_wa_type* nod_wa, MDB_rte_cfg_type const* cfg, uint32_t node_id,
                                 uint32_t far_node, uint32_t link_id, uint8_t* zone_out) {
  // With a null dir the far node is input only, so the address of the local parameter is enough.
  return rte_find_env_zone_restr(nullptr, nod_wa, cfg, node_id, &far_node, link_id, nullptr, zone_out);
}

unsigned RTE_get_speed_restr_typ_lmt_ex(MDB_rte_nod_wa_type* nod_wa, MDB_rte_node_info_type const* node_info,
                                        MDB_rte_restriction_type const* restr, MDB_adj_node_info_type const* adj,
                                        void const* /*spare*/, MDB_rte_cfg_type const* cfg, uint8_t* type_out,
                                        uint8_t* lmt_out, uint8_t* unit_out, uint8_t include_timed,
                                        uint8_t* timed_out) {
  using namespace mdb_speed_restrictions;
  if (!type_out || !lmt_out || !unit_out || (include_timed && !timed_out)) return MDB_FAIL;
  *lmt_out = 0;
  if (timed_out) *timed_out = 0;
  // From here on MDB_NONE means that this record has nothing to report for the adjacency, so a
  // caller can move on to its next record.
  if (restr->restr_type != 8 || restr->path_node_cnt != 2 || restr->links[0] != adj->adj_link) return MDB_NONE;
  bool const along = restr->nodes[0] == node_info->node_id && restr->nodes[1] == adj->primary_node;
  bool const back = restr->hdr_bit12 && restr->nodes[0] == adj->primary_node && restr->nodes[1] == node_info->node_id;
  if ((!along && !back) || rte_ignore_restriction(cfg, restr, nullptr, adj, nod_wa, nullptr)) return MDB_NONE;
  bool const timed = restr->dtm_ofst != 0;
  // Without include_timed the function reports records with date and time modifiers only; with it,
  // untimed ones as well, and timed_out tells them apart.
  if (!timed && !include_timed) return MDB_NONE;
  if (timed) {
    if (!cfg->date) return MDB_NONE;
    uint8_t h = 0;
    if (unsigned const s = rte_restriction_check_date_time_mods(nullptr, nod_wa, cfg->date, cfg->time, cfg->sunrise,
                                                                cfg->sunset, &node_info->posn, restr->dtm_ofst, 1, &h))
      return s;
    if (!h) return MDB_NONE;
  }
  uint8_t c = 7, l = 7, mph = 0;
  if (!cnvrt_speed(restr, cfg, nod_wa, &c, &l, &mph, include_timed)) return MDB_NONE;
  uint8_t const sub = restr->restr_attr & 0xF;
  // Subtype 0 is reported after the same softening that the route search applies, so the value can
  // be higher than the recorded one.
  if (sub == 0) Midpoint(AdjCat(adj), &c, &l);
  *type_out = sub;
  *unit_out = mph;
  if (timed_out) *timed_out = timed ? 1 : 0;
  // A pair without a speed, such as limit 7, is turned into "nothing to report"; the type and unit
  // outputs are already written by then.
  if (MDB_get_speed_lmt(c, l, mph, lmt_out) != MDB_OK) {
    *lmt_out = 0;
    return MDB_NONE;
  }
  return MDB_OK;
}

unsigned RTE_get_speed_restr_typ_lmt(MDB_rte_nod_wa_type* nod_wa, MDB_rte_node_info_type const* node_info,
                                     MDB_rte_restriction_type const* restr, MDB_adj_node_info_type const* adj,
                                     void const* spare, MDB_rte_cfg_type const* cfg, uint8_t* type_out,
                                     uint8_t* lmt_out, uint8_t* unit_out) {
  // A null timed_out is allowed because include_timed is 0.
  return RTE_get_speed_restr_typ_lmt_ex(nod_wa, node_info, restr, adj, spare, cfg, type_out, lmt_out, unit_out, 0,
                                        nullptr);
}
