/*
 * Decides whether a road restriction counts for a vehicle and route settings, whether its date and
 * time limits hold, and what passing it costs. Two filters share the first question: one compares
 * the access bits of node, restriction and adjacency, the other reads the configuration; a hit in
 * either drops the restriction. The time check reads the date-time records in chunks and carries a
 * small packed state from one chunk to the next, judged at the estimated arrival or over a window
 * around it. The cost function repeats none of these checks, so it prices a restriction as if it
 * applies.
 */
#include "MDB_RestrictionCosts.h"

#include "MDB_Frame.h"
#include "MDB_NodeAccess.h"
#include "MDB_RouteConfig.h"
#include "MDB_TollBooths.h"
#include "MDB_VehicleChecks.h"
#include "MTH_FixedPoint.h"
#include "RTE_Expansion.h"
#include "RTE_WorkArea.h"
#include "RTE_util.h"

namespace mdb_restriction_costs {

// Doubles as a cost value, so it has to be tested before costs are summed: in 32 bits, adding 100
// to it wraps to 99.
constexpr uint32_t kProhibited = 0xFFFFFFFFu;

// Vehicle kinds that never pay toll lanes.
bool TollFree(uint8_t kind) { return kind == 1 || kind == 4 || kind == 5 || kind == 9; }

// The product is formed in 64 bits and capped one below the prohibited mark, so a long, dear
// stretch stays passable. 5000 times 1000000 exceeds 32 bits and gives 4294967294.
uint32_t Scaled(uint32_t factor, uint32_t dist) {
  uint64_t const v = uint64_t{factor} * dist;
  return v >= kProhibited ? kProhibited - 1 : static_cast<uint32_t>(v);
}

// The flat distance in metres: with a cosine given, the octagonal estimate over the scaled
// longitude difference, else the engine's estimate.
uint32_t Metres(int32_t pos_factor, scposn_type const* a, scposn_type const* b) {
  if (pos_factor == 0) return MDB_estimate_distance(a, b);
  // Unsigned subtraction wraps, so two points on either side of the 180 degree meridian get the
  // short difference and not nearly a full turn.
  auto const dlon = static_cast<int32_t>(static_cast<uint32_t>(a->lon) - static_cast<uint32_t>(b->lon));
  int64_t dx = (int64_t{dlon} * pos_factor) >> 31;
  if (dx < 0) dx = -dx;
  int64_t dy = int64_t{a->lat} - b->lat;
  if (dy < 0) dy = -dy;
  int64_t const big = dx > dy ? dx : dy, small = dx > dy ? dy : dx;
  // Seven eighths of the longer side plus half the shorter, but never less than the longer side.
  // Sides 800 and 400 give (400 + 1400) / 2 = 900; sides 800 and 0 give 700, so 800 is used.
  int64_t const oct = (small + 7 * big / 4) / 2;
  uint64_t const sc = static_cast<uint64_t>(oct > big ? oct : big);
  // The shift leaves half metres; adding one and halving rounds to the nearest metre.
  return static_cast<uint32_t>((((sc * 40076594u) >> 31) + 1) / 2);
}

// Months 5 to 9: seasonal closures are open.
bool Summer(date_type const* date) { return date->month >= 5 && date->month <= 9; }

// The configured date and time moved on by minutes.
void Advance(date_type const* date, time_type const* time, uint32_t minutes, date_type* d_out, time_type* t_out) {
  // Whole days carry into the date: 23:50 plus 20 minutes is 1450, which gives the next day at
  // 00:10. The seconds of the start time are dropped.
  uint32_t const total = static_cast<uint32_t>(time->hour) * 60 + time->minute + minutes;
  mdb_ad_days_to_date(mdb_date_to_ad_days(date) + total / 1440, d_out);
  t_out->hour = static_cast<int16_t>(total % 1440 / 60);
  t_out->minute = static_cast<uint8_t>(total % 60);
  t_out->second = 0;
}

// The minutes from the route's start to a restriction at posn: the flat distance in metres
// times the calculation's planning factor (seconds per metre x 1024), rounded, in whole
// minutes. Without a calculation work area (or a position) there is no start to count from.
uint32_t MinutesTo(RTE_wa_type const* wa, scposn_type const* posn) {
  if (wa == nullptr || posn == nullptr) return 0;
  uint64_t const metres = rte_octagonal_dist_m(&wa->start_posn, posn, wa->cos_lat);
  // Adding 512 before the shift rounds to the nearest second. 10000 m at a factor of 41 gives
  // 410512 >> 10 = 400 seconds, and the next line makes that 7 minutes.
  uint64_t const seconds = (metres * wa->dist_time + 512) >> 10;
  return static_cast<uint32_t>((seconds + 30) / 60);
}

}  // namespace mdb_restriction_costs

// Tells whether the access bits mark the configured vehicle, looking just at bits the node's mask
// declares meaningful.
uint8_t rte_restr_marks_vehicle(MDB_rte_cfg_type const* cfg, MDB_rte_nod_wa_type const* nod_wa, uint16_t bits) {
  uint16_t const mask = nod_wa->nod.access_mask;
  if (cfg->avoid_carpool == 0) {
    uint16_t const own = bits & mask;
    // Both comparisons are exact. With a mask of 0xFFF, the patterns 0xDF1 and 0xDF5 mark nobody
    // while carpool avoidance is off; one bit more or less goes to the ordinary flag test.
    if (own == (mask & ~0x20Eu) || own == (mask & ~0x20Au)) return 0;
  }
  return mdb_is_access_flag_set(cfg->vehicle_kind, bits, mask);
}

// Brings the adjacency's access marks into the layout of a restriction's access field: bits 17 to
// 26 of the flags become bits 0 to 9, and the low six type bits become bits 10 to 15. The cast
// cuts off higher type bits.
uint16_t rte_adj_access_bits(MDB_adj_node_info_type const* adj) {
  return static_cast<uint16_t>(((adj->adj_flags >> 17) & 0x3FFu) | uint32_t{adj->adj_type_bits} << 10);
}

// Returns 1 when the restriction does not count here. A vehicle marked in the restriction's access
// field is let off, unless the adjacency marks it as well. The adjacency may be null; then the
// restriction's own bits decide and the type 19 comparison is skipped.
uint8_t rte_adj_disqualifies_restriction(MDB_rte_nod_wa_type const* nod_wa, MDB_rte_cfg_type const* cfg,
                                         MDB_rte_restriction_type const* restr, MDB_adj_node_info_type const* adj) {
  if (restr->restr_type == 6) {
    // Type 6 is tested on the inverted field, within its 12 bits, so that adjacency marks can be
    // merged in before one single test. Access 0xFBF without an adjacency leaves 0x040.
    uint32_t bits = ~uint32_t{restr->access} & 0xFFFu;
    if (adj) bits |= rte_adj_access_bits(adj);
    if (!rte_restr_marks_vehicle(cfg, nod_wa, static_cast<uint16_t>(bits))) return 1;
  } else if (rte_restr_marks_vehicle(cfg, nod_wa, restr->access)) {
    if (!adj || !rte_restr_marks_vehicle(cfg, nod_wa, rte_adj_access_bits(adj))) return 1;
  }
  if (restr->restr_type == 19 && restr->path_node_cnt == 0 && adj) {
    uint32_t const attr = restr->restr_attr;
    uint32_t const flags = nod_wa->nod.nod_flags;
    uint32_t const word = adj->adj_attr_lo | uint32_t{adj->adj_class} << 8;
    auto has = [attr](uint32_t bit) { return ((attr >> bit) & 1) != 0; };
    // If the node flag is set, the adjacency's own bit selects which attribute bit must be
    // present. If it is clear, the node makes no such distinction and the restriction must carry
    // both bits. The next pair follows the same rule.
    if (flags & (1u << 16)) {
      if (!has((adj->adj_attr_lo & 0x20) ? 7 : 8)) return 1;
    } else if (!has(7) || !has(8)) {
      return 1;
    }
    if (flags & (1u << 24)) {
      if (!has((word & 0x200) ? 6 : 5)) return 1;
    } else if (!has(5) || !has(6)) {
      return 1;
    }
    uint32_t const type = (word >> 10) & 0x1F;
    bool const bit15 = (adj->adj_type_bits & 0x8000) != 0;
    // Attribute bits 9 and 10 choose the group of adjacency types the restriction is meant for. A
    // word of 0x0C00 has type 3, so it fits group 1 with the top type bit set and group 2 with it
    // clear.
    switch ((attr >> 9) & 3) {
      case 0:
        if (type != 1) return 1;
        break;
      case 1:
        if (type < 2 || type > 3 || !bit15) return 1;
        break;
      case 2:
        if (type < 2 || type > 3 || bit15) return 1;
        break;
      default:
        if (type < 4 || type > 12 || type == 11) return 1;
        break;
    }
  }
  return 0;
}

// Returns 1 when type or settings rule the restriction out, whatever the adjacency. Types that get
// through the switch still face the hazmat test, and type 17 is settled last by the transport
// test.
uint8_t rte_config_ignores_restriction(MDB_rte_cfg_type const* cfg, MDB_rte_restriction_type const* restr,
                                       MDB_rte_transport_type const* trans, MDB_rte_nod_wa_type const* nod_wa,
                                       scposn_type const* posn) {
  uint8_t const type = restr->restr_type;
  switch (type) {
    case 7:
    case 12:
    case 13:
    case 16:
    case 18:
    case 25:
    case 26:
    case 27: return 1;
    case 1:
      if (!(restr->restr_attr & 1)) return 1;
      break;
    case 8:
      if (cfg->ignore_speed_restr) return 1;
      break;
    case 9:
      if (cfg->ignore_type9) return 1;
      break;
    default: break;
  }
  if (type == 10 || (type == 4 && restr->restr_attr == 10)) {
    if (cfg->ignore_type10 && !cfg->avoid_list_on) return 1;
    uint16_t const mask = nod_wa->nod.access_mask;
    // Drops a restriction that marks kind 0 but not kind 6, provided the node carries the flag for
    // it.
    if (cfg->ignore_car_only && (nod_wa->nod.restr_flags & 0x40) && mdb_is_access_flag_set(0, restr->access, mask) &&
        !mdb_is_access_flag_set(6, restr->access, mask))
      return 1;
  }
  if (rte_hazmat_ignores_restriction(cfg, restr, trans)) return 1;
  if (type == 17) return rte_transport_restriction_ignored(cfg, restr, trans, posn);
  return 0;
}

uint8_t rte_ignore_restriction(MDB_rte_cfg_type const* cfg, MDB_rte_restriction_type const* restr,
                               MDB_rte_transport_type const* trans, MDB_adj_node_info_type const* adj,
                               MDB_rte_nod_wa_type const* nod_wa, scposn_type const* posn) {
  if (rte_adj_disqualifies_restriction(nod_wa, cfg, restr, adj)) return 1;
  return rte_config_ignores_restriction(cfg, restr, trans, nod_wa, posn);
}

// Answers for a restriction on its own, without an adjacency from the caller. The configuration is
// tested first, which spares the node reads for ignored types. On failure the output is left
// unwritten, so check the result code before using it.
unsigned RTE_restr_applies_to_cfg(MDB_rte_cfg_type const* cfg, MDB_rte_nod_wa_type* nod_wa,
                                  MDB_rte_restriction_type const* restr, MDB_rte_transport_type const* trans,
                                  scposn_type const* posn, uint8_t* applies_out) {
  if (rte_config_ignores_restriction(cfg, restr, trans, nod_wa, posn)) {
    *applies_out = 0;
    return MDB_OK;
  }
  if (restr->path_node_cnt != 2) {
    *applies_out = rte_adj_disqualifies_restriction(nod_wa, cfg, restr, nullptr) ? 0 : 1;
    return MDB_OK;
  }
  // A two-node path names one particular link, so its adjacency is fetched from the first node to
  // let its access marks take part in the test.
  MDB_rte_node_block_type blk;
  MDB_rte_node_info_type node;
  node.node_id = restr->nodes[0];
  if (RTE_get_node_info(nod_wa, &blk, &node, nullptr) != MDB_OK) return MDB_FAIL;
  MDB_rte_adj_filter_type filter;
  filter.want_node = &restr->nodes[1];
  filter.want_link = &restr->links[0];
  filter.all_levels = 1;
  MDB_adj_node_info_type adj;
  uint8_t cnt = 0;
  unsigned const s = MDB_rte_get_node_adj_list(nod_wa, nullptr, nullptr, &node, &blk, &adj, 1, &cnt, nullptr, &filter);
  // The list has room for one entry, so a report of no room still means the wanted adjacency was
  // filled in. An empty list is a failure.
  if ((s != MDB_OK && s != MDB_NO_ROOM) || cnt == 0) return MDB_FAIL;
  *applies_out = rte_adj_disqualifies_restriction(nod_wa, cfg, restr, &adj) ? 0 : 1;
  return MDB_OK;
}

// Tests a span of arrival times rather than one moment, opening at about 70 percent of the
// estimate and lasting about 90 percent of it. For 100 minutes it opens after 69 and lasts 89. The
// result packs the first day in bits 0 and 1 and the second in bits 2 and 3.
uint8_t windowed_is_time_restricted(date_type const* date, time_type const* time, time_type const* sunrise,
                                    time_type const* sunset, MDB_dtm_type const* dtm, uint32_t count,
                                    uint32_t minutes, uint8_t mode) {
  using namespace mdb_restriction_costs;
  uint32_t const open = minutes * 2867 / 4096;
  uint32_t length = minutes * 3686 / 4096;
  // Capping the length at one day keeps the window within two calendar days, which is all the
  // packed state can hold.
  if (length > 1440) length = 1440;
  date_type day1;
  time_type from;
  Advance(date, time, open, &day1, &from);
  uint32_t const start = static_cast<uint32_t>(from.hour) * 60 + from.minute;
  uint32_t const close = start + length;
  uint8_t const mode1 = mode & 3, mode2 = (mode >> 2) & 3;
  if (close < 1440) {
    time_type to{static_cast<int16_t>(close / 60), static_cast<uint8_t>(close % 60), 0};
    uint8_t const r = mdb_is_time_in_dtm_range(&day1, &from, &to, sunrise, sunset, dtm, count, mode1);
    // A window inside one day has a single answer, copied to both pairs so that the next chunk can
    // start from either.
    return static_cast<uint8_t>(r | r << 2);
  }
  // The first day runs to 24:00 and the second starts at 0:00, leaving no gap. A start at 23:00
  // with 89 minutes ends at 1469, so the second day is tested up to 00:29.
  time_type const midnight{24, 0, 0}, zero{0, 0, 0};
  uint8_t const r1 = mdb_is_time_in_dtm_range(&day1, &from, &midnight, sunrise, sunset, dtm, count, mode1);
  date_type day2;
  mdb_ad_days_to_date(mdb_date_to_ad_days(&day1) + 1, &day2);
  uint32_t const end2 = close - 1440;
  time_type const to2{static_cast<int16_t>(end2 / 60), static_cast<uint8_t>(end2 % 60), 0};
  uint8_t const r2 = mdb_is_time_in_dtm_range(&day2, &zero, &to2, sunrise, sunset, dtm, count, mode2);
  return static_cast<uint8_t>(r1 | r2 << 2);
}

uint8_t check_time_restrictions(RTE_wa_type const* wa, date_type const* date, time_type const* time,
                                time_type const* sunrise, time_type const* sunset, scposn_type const* posn,
                                uint8_t windowed, MDB_dtm_type const* dtm, uint32_t count, uint8_t mode) {
  using namespace mdb_restriction_costs;
  uint32_t const m = MinutesTo(wa, posn);
  uint8_t r;
  if (!time) {
    // Without a time of day the date is tested as given and not moved on by the travel time.
    r = mdb_is_time_in_dtm_range(date, nullptr, nullptr, sunrise, sunset, dtm, count, mode & 3);
  } else if (!windowed) {
    date_type d;
    time_type t;
    Advance(date, time, m, &d, &t);
    r = mdb_is_time_in_dtm_range(&d, &t, nullptr, sunrise, sunset, dtm, count, mode & 3);
  } else {
    return windowed_is_time_restricted(date, time, sunrise, sunset, dtm, count, m, mode);
  }
  return static_cast<uint8_t>(r | r << 2);
}

// Sets the output to 1 when the limits hold and otherwise leaves it alone, so the caller must
// clear it first. Without a date nothing is checked and the call succeeds.
unsigned rte_restriction_check_date_time_mods(RTE_wa_type const* wa, MDB_rte_nod_wa_type const* nod_wa,
                                              date_type const* date, time_type const* time,
                                              time_type const* sunrise, time_type const* sunset,
                                              scposn_type const* posn, uint32_t dtm_pos, uint8_t windowed,
                                              uint8_t* holds_out) {
  if (!date) return MDB_OK;
  MDB_dtm_type chunk[kMdbDtmChunk];
  uint32_t pos = dtm_pos;
  // Both day pairs start at 3, the state before any record has been read.
  uint8_t mode = 15;
  for (;;) {
    uint32_t count = 0;
    unsigned const s = MDB_get_date_time_mods(&nod_wa->nod, &pos, chunk, kMdbDtmChunk, &count);
    // No room means more records follow; the position moved on by the call lets the next round
    // continue there.
    if (s != MDB_OK && s != MDB_NO_ROOM) return s;
    mode = check_time_restrictions(wa, date, time, sunrise, sunset, posn, windowed, chunk, count, mode);
    // 10 is the value 2 in both pairs. It ends the reading early, and as only a pair equal to 1
    // counts below, the restriction then does not hold.
    if (mode == 10 || s == MDB_OK) break;
  }
  if ((mode & 3) == 1 || ((mode >> 2) & 3) == 1) *holds_out = 1;
  return MDB_OK;
}

uint32_t get_restriction_time_cost(MDB_rte_cfg_type const* cfg, int32_t pos_factor, scposn_type const* posn,
                                   MDB_rte_restriction_type const* restr, MDB_rte_transport_type const* trans,
                                   MDB_rte_nod_wa_type* nod_wa, MDB_adj_node_info_type const* adj,
                                   scposn_type const* dest, uint8_t truck_lvl, uint8_t* zone_out) {
  using namespace mdb_restriction_costs;
  bool const timed = restr->dtm_ofst != 0;
  // Without an adjacency the length is 0, so costs scaled by distance come out as 0.
  uint32_t const adj_dist = adj ? adj->dist_m : 0;
  switch (restr->restr_type) {
    case 0: {
      if (cfg->toll_factor < 2) return 0;
      uint8_t free_booth = 0;
      // Asked before the prohibiting factor, so a booth that costs nothing stays passable even
      // with tolls forbidden. If the lookup fails, the toll is charged.
      if (restr->path_node_cnt > 1 && rte_is_non_costed_toll_booth(nullptr, cfg, nod_wa, restr, &free_booth) == MDB_OK &&
          free_booth)
        return 0;
      if (cfg->toll_factor == 255) return kProhibited;
      return 40u * cfg->toll_factor;
    }
    case 1: return restr->restr_attr != 0 ? 900 : 0;
    case 2: return restr->restr_attr <= 2 ? cfg->t2_costs[restr->restr_attr] : cfg->t2_cost_other;
    case 3: return timed ? cfg->timed_oneway_cost : kProhibited;
    case 4:
      if (restr->restr_attr == 10) {
        if (TollFree(cfg->vehicle_kind)) return 0;
        if (cfg->toll_factor == 255) return kProhibited;
        // Factor 1 is neutral: factor 3 over 500 m adds 2 * 500 = 1000.
        return cfg->toll_factor == 0 ? 0 : Scaled(cfg->toll_factor - 1u, adj_dist);
      }
      if (cfg->vehicle_kind == 3) return 0;
      return cfg->avoid_carpool ? cfg->closure_cost : 0;
    case 5: return timed ? cfg->timed_restr_cost : cfg->closure_cost;
    case 6: {
      bool const seasonal = (restr->restr_attr & 1) != 0;
      // With no destination the distance is the largest value, so the local access rates below
      // cannot apply.
      uint32_t const d = dest ? Metres(pos_factor, posn, dest) : 0xFFFFFFFFu;
      if (cfg->vehicle_kind == 6 && truck_lvl != 1 && d < cfg->local_access_dist) {
        if (seasonal && cfg->ignore_seasonal == 0) {
          if (cfg->date) return Summer(cfg->date) ? 0 : cfg->access_cost[6];
          return cfg->timed_restr_always ? cfg->access_cost[6] : 0;
        }
        uint32_t b = ~uint32_t{restr->access} & 0xFFFu;
        if (adj) b |= rte_adj_access_bits(adj);
        // Bit 6 without bit 8 earns the local rate; both together cost the full rate. Access 0xFBF
        // gives 0x040 and the local cost, 0xEBF gives 0x140 and the full one.
        if ((b & 0x140) == 0x40) return cfg->local_access_cost;
        return (b & 0x40) ? cfg->access_cost[6] : 0;
      }
      if (seasonal && cfg->ignore_seasonal) return 0;
      // Comes before the summer test, so a restriction with time limits keeps its cost in the open
      // months too.
      if (timed) return cfg->timed_restr_cost;
      if (seasonal && cfg->date && Summer(cfg->date)) return 0;
      return cfg->vehicle_kind < 12 ? cfg->access_cost[cfg->vehicle_kind] : cfg->access_cost_general;
    }
    case 10: {
      if (!cfg->avoid_list_on || cfg->avoid_list_cnt == 0 || !cfg->avoid_list) return 0;
      auto const* list = static_cast<uint8_t const*>(cfg->avoid_list);
      for (uint32_t i = 0; i < cfg->avoid_list_cnt; ++i) {
        uint8_t const* e = list + 8 * i;
        // Entries are 8 bytes, with the id lowest byte first and the level in the fifth. Reading
        // by bytes needs no alignment: 2C 01 00 00 is 300. The first matching entry decides.
        uint32_t const id = e[0] | uint32_t{e[1]} << 8 | uint32_t{e[2]} << 16 | uint32_t{e[3]} << 24;
        if (id != restr->t10_value6) continue;
        uint8_t const level = e[4];
        if (level < 2) return 0;
        if (level == 255) return kProhibited;
        return Scaled(level - 1u, adj_dist);
      }
      return 0;
    }
    case 17: {
      // The kind sits in attribute bits 4 to 7, so 0x53 gives 5. Values 9 and 11 to 15 cost
      // nothing.
      uint32_t const t = (restr->restr_attr >> 4) & 15;
      if (t <= 4) return cfg->trans_cost_0_4;
      if (t == 5) return (trans && trans->trans_subtype >= 12 && trans->trans_subtype <= 15) ? 5000 : cfg->trans_cost_5_8;
      if (t <= 8) return cfg->trans_cost_5_8;
      if (t == 10) return cfg->trans_cost_10;
      return 0;
    }
    case 20: return cfg->prohibit_t20 ? kProhibited : 0;
    case 28:
      // Reports a zone through the output instead of a cost; other types leave that output
      // untouched.
      if (zone_out) *zone_out = (restr->restr_attr & 0x10) ? 1 : 2;
      return 0;
    default: return 0;
  }
}
