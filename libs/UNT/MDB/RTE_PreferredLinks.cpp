/*
 * Lowers the cost of ways out that run over links the driver has used before. For a position, the
 * code looks up the direction's cache of preferred links and refills it from the database once the
 * position leaves the box it was filled for. The adjacency is then split into pieces, each
 * carrying a share of the cost, and the shares of pieces found in the cache are reduced before
 * they are summed up again. The piece lists stay in the work area, so repeated looks at one
 * adjacency index reuse them.
 */
#include "RTE_PreferredLinks.h"

#include <algorithm>
#include <cstdlib>

#include "MDB_Frame.h"
#include "MDB_Lines.h"
#include "MDB_MapInfo.h"
#include "MDB_Nearest.h"
#include "MDB_PreferredLinks.h"
#include "MDB_RouteConfig.h"
#include "MTH_FixedPoint.h"
#include "RTE_WorkArea.h"

namespace rte_preferred_links {

constexpr int64_t kMinRadius = 2140000;  // semicircles, about 20 km

// Minutes the trip needs from its reference position to p: an octagonal distance with the
// longitude scaled by the trip's middle-latitude cosine, turned into metres and then into
// seconds with the planning factor, rounded to whole minutes.
uint32_t MinutesFrom(RTE_wa_type const* wa, scposn_type const& ref, scposn_type const& p) {
  int64_t const dlat = std::llabs(int64_t(ref.lat) - p.lat);
  // The wrapping difference keeps two points on either side of the 180 degree meridian close
  // together; the product needs 64 bits before the 2^31 scale of the cosine is divided out.
  int64_t const dlon = std::llabs(int64_t(mdb_fxd_wrap_sub(ref.lon, p.lon)) * wa->cos_lat / (int64_t(1) << 31));
  int64_t const hi = std::max(dlat, dlon), lo = std::min(dlat, dlon);
  // Equal legs of 1000 give max(1000, (1750 + 1000) / 2) = 1375, against a true 1414; with lo at 0
  // the result is hi itself.
  int64_t const dist = std::max(hi, (7 * hi / 4 + lo) / 2);
  // A full circle is 2^32 units and 40076594 m; dividing by 2^31, adding 1 and halving rounds to
  // the nearest metre.
  int64_t const metres = ((dist * 40076594 / (int64_t(1) << 31)) + 1) / 2;
  int64_t const seconds = ((metres * wa->dist_time / 512) + 1) / 2;
  return static_cast<uint32_t>((seconds + 30) / 60);
}

// The reduction of a preferred piece's share off the trip's learned route: its weight w
// against the strongest link's W. False when there is no divisor (W of 0, or a weight of 0).
bool WeightedReduction(uint32_t travel_count, uint32_t route_count, MDB_preferred_link_stats_type const& stats,
                       uint32_t share, uint32_t* reduction) {
  // Five travels are taken off and each route use counts as five, so a link travelled 3 times with
  // no route use is clamped to weight 0 instead of going negative.
  int64_t const w = std::max<int64_t>(0, int64_t(travel_count) + 5 * int64_t(route_count) - 5);
  int64_t const W = std::max<int64_t>(0, int64_t(stats.max_travel_count) + 5 * int64_t(stats.max_route_count) - 5);
  // With W = 100 and a share of 1000, w = 100 gives d = 100 and a reduction of 200, w = 40 gives d
  // = 80 and 100, and w = 20 gives d = 26 and 154.
  int64_t const d = 4 * w <= W ? 4 * w / 3 : std::min(2 * w, W);
  if (d == 0) return false;
  *reduction = static_cast<uint32_t>((static_cast<uint32_t>(w) * share * 20u / static_cast<uint64_t>(d) + 50) / 100);
  return true;
}

}  // namespace rte_preferred_links

// Refills the cache with the preferred links around posn, filtered for the time at which the trip
// would get there. Answers 2 for a null cache, MDB_FAIL when the work area lacks its data or a
// start date or time, else the database search's result.
unsigned rte_update_preferred_link_cache(RTE_wa_type* wa, scposn_type const* posn, MDB_preferred_link_cache_type* cache,
                                         uint8_t direction) {
  if (wa == nullptr || posn == nullptr || wa->pref_links == nullptr || wa->cfg == nullptr) return MDB_FAIL;
  MDB_pref_link_wa_type* const pl = wa->pref_links;
  if (cache == nullptr) return 2;
  MDB_preferred_link_filter_type const& trip = pl->trip;

  int32_t const c = mdb_fxd_cos_factor(posn->lat);
  scposn_type const ne{trip.bbox.north, trip.bbox.east}, sw{trip.bbox.south, trip.bbox.west};
  // Half the diagonal of the trip's box becomes the search radius, so long trips refill less
  // often; short trips fall back to the minimum.
  uint32_t const d = MDB_flat_dist(&ne, &sw);
  int32_t const radius = d >= 2 * rte_preferred_links::kMinRadius ? static_cast<int32_t>(d / 2)
                                                                  : static_cast<int32_t>(rte_preferred_links::kMinRadius);
  MDB_calc_srch_bbox(posn, radius, c, &cache->srch_bbox);

  uint32_t const minutes = trip.ref_posn != nullptr ? rte_preferred_links::MinutesFrom(wa, *trip.ref_posn, *posn) : 0;
  // The presence of pref_time selects date and time together, so the two never come from different
  // pairs.
  bool const second = wa->cfg->pref_time != nullptr;
  date_type const* const date0 = second ? wa->cfg->pref_date : wa->cfg->date;
  time_type const* const time0 = second ? wa->cfg->pref_time : wa->cfg->time;
  if (date0 == nullptr || time0 == nullptr) return MDB_FAIL;
  // Copies are shifted, as the configuration's own start time must stay unchanged for the next
  // refill.
  date_type date = *date0;
  time_type time = *time0;
  mdb_offset_date_time(&date, &time, minutes);

  MDB_preferred_link_filter_type filter;
  filter.bbox = cache->srch_bbox;
  filter.ref_posn = posn;
  filter.min_traveled_time = trip.min_traveled_time;
  filter.route_id = trip.route_id;
  filter.min_travel_count = trip.min_travel_count;
  // Seconds of the day, with a started minute rounded up: 07:59:30 becomes 480 minutes, or 28800.
  filter.tod_from = (uint32_t(time.hour) * 60 + time.minute + (time.second != 0 ? 1 : 0)) * 60;
  filter.tod_to = trip.tod_to;
  // Taken after the shift, so a trip that runs past midnight is filtered by the new day.
  filter.day_of_week = mdb_get_day_of_week(&date);
  filter.arrival_day_of_week = trip.arrival_day_of_week;

  unsigned const found = pl->ssid_mode ? MDB_find_preferred_ssid_links(pl->db, &filter, cache, pl)
                                       : MDB_find_preferred_node_links(pl->db, &filter, cache, pl);
  if (found != MDB_OK) return found;
  // The two modes store records of different types in links, so element size and comparison must
  // follow the same ssid_mode as the search above.
  if (cache->count > 0) {
    if (pl->ssid_mode) {
      std::qsort(cache->links, cache->count, sizeof(MDB_preferred_ssid_link_type), mdb_compare_preferred_ssid_links);
    } else {
      std::qsort(cache->links, cache->count, sizeof(MDB_preferred_node_link_type), mdb_compare_preferred_node_links);
    }
  }
  if (pl->single_cache) {
    MDB_preferred_link_cache_type& own = pl->cache[direction != 0 ? 1 : 0];
    own.link_bbox = cache->link_bbox;
    own.count = cache->count;
  }
  return MDB_OK;
}

// Replaces *cost by the sum of its pieces' shares, reduced where a piece is preferred. *cost is
// written only after the last piece, so every early return leaves it whole. After a full pass the
// return value is just the last piece's look-up result.
unsigned rte_apply_preferred_link_cost(RTE_wa_type* wa, MDB_rte_nod_wa_type* nod, MDB_preferred_link_cache_type* cache,
                                       MDB_rte_node_info_type const* node, MDB_adj_node_info_type const* adj,
                                       uint8_t adj_index, uint8_t travel_flag, uint32_t* cost, uint8_t* found) {
  if (wa == nullptr || wa->pref_links == nullptr || wa->adj_lists == nullptr || cache == nullptr || cost == nullptr ||
      found == nullptr || adj_index >= kRteAdjListCount) {
    return MDB_FAIL;
  }
  RTE_adj_piece_lists_type& lists = *wa->adj_lists;
  bool const by_ssid = wa->adj_by_ssid != 0;
  MDB_g2s_ssid_list_type& ssids = lists.ssids[adj_index];
  RTE_adj_seg_list_type& segs = lists.segs[adj_index];
  uint32_t const bit = 1u << adj_index;
  unsigned result = MDB_OK;
  if ((lists.fetched & bit) == 0) {
    if (by_ssid) {
      ssids.count = 0;
      result = wa->get_ssids_for_adjacency != nullptr
                   ? wa->get_ssids_for_adjacency(wa, nod, node, adj, travel_flag, &ssids)
                   : MDB_FAIL;
    } else {
      segs.count = 0;
      result = wa->get_segs_for_adjacency != nullptr ? wa->get_segs_for_adjacency(wa, nod, node, adj, &segs) : MDB_FAIL;
    }
    // MDB_NONE also marks the list as fetched, so an adjacency without pieces is not asked for
    // again.
    if (result == MDB_OK || result == MDB_NONE) {
      lists.fetched |= bit;
    } else {
      return result;  // a list that did not come is retried at the next look
    }
  }
  // The count is capped at kRteAdjSegMax to keep the loop within the lists.
  uint32_t const count = std::min<uint32_t>(by_ssid ? ssids.count : segs.count, kRteAdjSegMax);
  if (count == 0) return result;

  MDB_pref_link_wa_type const& pl = *wa->pref_links;
  bool const on_route = pl.trip.route_id != nullptr;
  uint32_t const q = *cost;
  uint32_t sum = 0;
  uint8_t flag = 0;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t share = 0, travel_count = 0, route_count = 0;
    if (by_ssid) {
      MDB_g2s_ssid_item_type const& item = ssids.items[i];
      share = uint32_t(item.fraction) * q / 65535u;
      // The counts start at 0, so a look-up that fills nothing in leaves the piece at its full
      // share.
      MDB_preferred_ssid_link_type probe{item.ssid.low_ssid, item.ssid.high_ssid_dir, 0, 0};
      result = MDB_get_preferred_ssid_link(cache, &probe);
      travel_count = probe.travel_count, route_count = probe.route_count;
    } else {
      // Shares are cut to whole units: a cost of 10 over pieces of 33, 33 and 34 percent sums to 9
      // even with no preferred piece.
      share = uint32_t(segs.percent[i]) * q / 100u;
      MDB_preferred_node_link_type probe{segs.map_id, segs.node_id[i], segs.from_node_id[i], segs.link_id, 0, 0};
      result = MDB_get_preferred_node_link(cache, &probe);
      travel_count = probe.travel_count, route_count = probe.route_count;
    }
    if (result == MDB_OK && travel_count != 0) {
      // Only a trip with a route id reports a find; otherwise the cost can drop while *found stays
      // 0.
      flag = on_route ? 1 : 0;
      uint32_t reduction = 0;
      if (on_route) {
        // On a learned route a preferred piece keeps about a quarter: a share of 200 loses 150.
        reduction = (75u * share + 50u) / 100u;
      } else if (!rte_preferred_links::WeightedReduction(travel_count, route_count, pl.stats, share, &reduction)) {
        // No divisor: the trip's weights say nothing about this link, the adjacency keeps its cost.
        *found = flag;
        // Reductions already made for earlier pieces are dropped with it, since sum has not
        // reached *cost.
        return result;
      }
      share -= std::min(reduction, share);  // a piece never costs less than nothing
    }
    sum += share;
  }
  *found = flag;
  *cost = sum;
  return result;
}

// Entry point for one adjacency. Failures are not reported: the cost then simply stays as the
// caller passed it.
void rte_preferred_link_adjacency_cost(RTE_wa_type* wa, MDB_rte_nod_wa_type* nod, MDB_rte_node_info_type const* node,
                                       MDB_adj_node_info_type const* adj, uint8_t adj_index, uint8_t travel_flag,
                                       scposn_type const* posn, uint8_t direction, uint32_t* cost, uint8_t* found) {
  if (wa == nullptr || wa->pref_links == nullptr || posn == nullptr) return;
  MDB_preferred_link_cache_type* const cache = &wa->pref_links->cache[direction != 0 ? 1 : 0];
  uint8_t inside = 0;
  MDB_pnt_in_bbx(&cache->srch_bbox, posn, &inside);
  // Positions inside the box reuse the cache, which saves a database search for each adjacency.
  if (inside == 0 && rte_update_preferred_link_cache(wa, posn, cache, direction) != MDB_OK) return;
  if (cache->count == 0) return;
  rte_apply_preferred_link_cost(wa, nod, cache, node, adj, adj_index, travel_flag, cost, found);
}
