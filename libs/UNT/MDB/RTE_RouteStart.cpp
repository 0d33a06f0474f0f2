/*
 * Ties the start and the goal of a route request to a road each, working inside the request's own
 * buffer: an aligned map work area at its head, the candidate map records after it. Both ends go
 * through the same search, the start first, because the product of its map steers the ranking for
 * the goal. One work area serves the candidates in turn, and a running map id tells which map it
 * holds. The base map is opened last, so that it is the one left open for the caller.
 */
#include "RTE_RouteStart.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "MDB_Frame.h"
#include "MDB_Lines.h"
#include "MDB_MapInfo.h"
#include "MDB_Nearest.h"
#include "MDB_NearestNodes.h"
#include "MDB_NodeAccess.h"
#include "MDB_RouteConfig.h"
#include "MDB_RouteEnds.h"
#include "MDB_Tile.h"
#include "MTH_FixedPoint.h"
#include "RTE_CalcRoute.h"
#include "RTE_EndMaps.h"

namespace rte_route_start {

constexpr uint32_t kBaseWaNominal = 4184;
constexpr uint32_t kAll = 0xFFFFFFFF;

// The map work area at the buffer's head and the candidate records after it.
struct Layout_t {
  MDB_work_area_tag_type* area;
  MDB_rte_map_info_type* maps;
  uint32_t cap;
};

// The bounds are inclusive: boxes that only share an edge or a corner count as overlapping.
bool Overlap(MDB_bbox_type const& a, MDB_bbox_type const& b) {
  return a.west <= b.east && b.west <= a.east && a.south <= b.north && b.south <= a.north;
}

MDB_bbox_type Box(scposn_type const& at, uint32_t radius_units) {
  MDB_bbox_type box;
  // A factor of 0 is replaced by the largest value before it reaches the box calculation, and the
  // radius is capped at the largest signed value, since the cast would otherwise turn it negative.
  int32_t cos = mdb_fxd_cos_factor(at.lat);
  if (cos == 0) cos = 0x7FFFFFFF;
  MDB_calc_srch_bbox(&at, static_cast<int32_t>(std::min<uint32_t>(radius_units, 0x7FFFFFFF)), cos, &box);
  return box;
}

// The map the work area holds, opened when another one is.
bool OpenIn(MDB_work_area_tag_type* area, uint32_t* open_id, MDB_rte_map_info_type const& map) {
  if (*open_id == map.map_id && *open_id != 0) return true;
  // The id goes back to 0 between close and open, so a failed open leaves no map on record and
  // nobody closes one twice.
  if (*open_id != 0) MDB_close(area);
  *open_id = 0;
  if (MDB_open(area, map.file_name, nullptr, map.user_hndl) != MDB_OK) return false;
  *open_id = map.map_id;
  return true;
}

// Ties one end to the road network of the best candidate map: true with the end's goal record,
// node work area and off-road distance set.
// start_product: the start map's product, set when the start is found and preferred for the goal.
bool FindEnd(MDB_rte_srch_wa_type* s, Layout_t const& lay, uint32_t cnt, uint32_t* open_id, bool is_start,
             MDB_bbox_type const& first_box, uint16_t* start_product) {
  scposn_type const& at = is_start ? s->start_posn : s->goal_posn;
  // cmp_maps sees just two records, so the position and product to rank by are stored in each.
  // They must be set anew for the goal, or the records would still point at the start.
  for (uint32_t i = 0; i < cnt; ++i) {
    lay.maps[i].sort_posn = &at;
    lay.maps[i].sort_product = is_start ? nullptr : start_product;
  }
  // Insertion sort: stable, and the comparison is a preference rather than a strict order.
  for (uint32_t i = 1; i < cnt; ++i)
    for (uint32_t j = i; j > 0 && cmp_maps(&lay.maps[j], &lay.maps[j - 1]) < 0; --j)
      std::swap(lay.maps[j], lay.maps[j - 1]);
  MDB_rte_start_info_type req;
  req.posn = at;
  req.srch_limit = s->start_radius;
  req.cfg = s->cfg;
  req.is_start = is_start ? 1 : 0;
  req.owner_start = is_start ? nullptr : &s->start_posn;
  req.check_access = s->cfg->vehicle_kind == 0 || s->cfg->vehicle_kind == 6 || s->cfg->vehicle_kind == 8;
  MDB_rte_goal_type* const goal = is_start ? &s->start_goal : &s->dest_goal;
  MDB_rte_nod_wa_type* const nod = is_start ? &s->start_nod_wa : &s->goal_nod_wa;
  MDB_bbox_type box = first_box;
  RTE_end_best_type best;
  for (uint32_t i = 0; i < cnt; ++i) {
    MDB_rte_map_info_type const& m = lay.maps[i];
    if (!Overlap(m.bbox, box)) continue;
    if (best.has_best && rte_skip_candidate_map(&best, &m)) continue;
    // Base maps come last and are coarse: one met while no detailed map found a road is
    // searched with twice the radius.
    if (!best.has_best && m.is_base) req.srch_limit = req.srch_limit > 0x7FFFFFFFu ? 0xFFFFFFFFu : req.srch_limit * 2;
    if (!OpenIn(lay.area, open_id, m)) continue;
    MDB_uline_type line;
    MDB_nrst_linfo_type chosen;
    // Filled apart from the end's goal record, so that a map that loses the comparison leaves the
    // earlier winner's result alone.
    MDB_rte_goal_type found;
    // Up to 257 points of a line are read.
    if (MDB_get_nrst_nodes(lay.area, &req, &line, 0x101, &chosen, &found) != MDB_OK) continue;
    RTE_end_candidate_type cand;
    cand.dist = found.line_dist;
    cand.is_base = m.is_base;
    cand.product_id = m.product_id;
    cand.family_id = m.family_id;
    if (!rte_candidate_wins(&best, &cand, is_start ? nullptr : start_product)) continue;
    uint8_t inside = 0;
    MDB_pnt_in_bbx(&m.bbox, &at, &inside);
    rte_take_winner(&best, &cand, inside);
    *goal = found;
    // Must follow the copy, which overwrites the whole record.
    goal->map_id = m.map_id;
    (is_start ? s->start_off_road : s->goal_off_road) = found.line_dist;
    // From here on a map matters only if it reaches within the distance just found. The limit is
    // that distance in steps of 107, rounded up: 1000 gives 9 + 1 = 10, which still covers 1070.
    box = Box(at, found.line_dist);
    req.srch_limit = found.line_dist / 107 + 1;
    // A non-zero map_id means the node work area is open, be it from an earlier winner or as
    // handed in with the request, which is not reset here. Unlike a candidate that fails to open,
    // a failure here or in the open below ends the search for this end.
    if (nod->map_id != 0 && MDB_close_rte_nod_work_area(nod) != 0) return false;
    *nod = MDB_rte_nod_wa_type{};
    if (MDB_open_rte_nod_work_area(lay.area, nod, 1, 0) != MDB_OK) return false;
    nod->map_id = m.map_id;
    if (is_start) *start_product = m.product_id;
  }
  return best.has_best != 0;
}

}  // namespace rte_route_start

uint32_t rte_base_wa_size() {
  return static_cast<uint32_t>((std::max<size_t>(rte_route_start::kBaseWaNominal, sizeof(MDB_work_area_tag_type)) + 7) &
                               ~size_t{7});
}

unsigned mdb_init_route_search(MDB_rte_srch_wa_type* s, RTE_located_type* out, MDB_rte_map_pred_type pred,
                               void* pred_ud) {
  using namespace rte_route_start;
  *out = RTE_located_type{};
  s->start_goal = MDB_rte_goal_type{};
  s->dest_goal = MDB_rte_goal_type{};
  s->via_goal = MDB_rte_goal_type{};
  s->via_goal.map_id = 0;
  s->stats = MDB_rte_stats_type{};
  s->rte = nullptr;
  s->rte_size = 0;
  s->start_off_road = s->goal_off_road = 0;
  if (s->buf == nullptr || s->cfg == nullptr || s->map_enum_cb == nullptr) return 1;
  // Rounds the buffer's address up to a multiple of 8: for 0x1003 the head is 0x1008 and 5 bytes
  // are skipped.
  uintptr_t const raw = reinterpret_cast<uintptr_t>(s->buf);
  uintptr_t const head = (raw + 7) & ~uintptr_t{7};
  uint64_t const skip = head - raw;
  uint64_t const base = rte_base_wa_size();
  // There must be room for at least one candidate record. Up to here no work area exists, so these
  // returns bypass done.
  if (s->buf_size < skip + base + sizeof(MDB_rte_map_info_type)) return 2;
  Layout_t lay;
  lay.area = reinterpret_cast<MDB_work_area_tag_type*>(head);
  new (lay.area) MDB_work_area_tag_type{};
  MDB_create_work_area(lay.area);
  lay.maps = reinterpret_cast<MDB_rte_map_info_type*>(head + base);
  lay.cap = static_cast<uint32_t>((s->buf_size - skip - base) / sizeof(MDB_rte_map_info_type));
  MDB_bbox_type const start_box = Box(s->start_posn, s->start_radius * 107);
  MDB_bbox_type const goal_box = Box(s->goal_posn, s->start_radius * 107);
  uint32_t cnt = 0;
  uint32_t open_id = 0;
  // Every exit after the work area is created goes through here. Only success with a base map
  // keeps the area open and passes it to the caller; otherwise its map is closed before the area
  // is destroyed. The node work areas are not touched.
  auto done = [&](unsigned rc) {
    if (rc != 0 || !out->have_base) {
      if (open_id != 0) MDB_close(lay.area);
      MDB_destroy_work_area(lay.area);
      out->base_wa = nullptr;
      out->have_base = 0;
    }
    return rc;
  };
  if (unsigned const e = rte_collect_candidate_maps(s->map_enum_cb, s->map_enum_ud, &start_box, &goal_box, s->cfg,
                                                    lay.maps, lay.cap, &cnt, pred, pred_ud))
    return done(e);
  uint16_t start_product = 0;
  if (!FindEnd(s, lay, cnt, &open_id, true, start_box, &start_product)) return done(kRteStartNotFound);
  if (!FindEnd(s, lay, cnt, &open_id, false, goal_box, &start_product)) return done(kRteGoalNotFound);
  // The base map, left open in the work area at the buffer's head.
  int const b = rte_choose_base_map(lay.maps, cnt, s->start_goal.map_id);
  // When the base map does not open, have_base stays 0 and the request still succeeds, without a
  // base map.
  if (b >= 0 && OpenIn(lay.area, &open_id, lay.maps[b])) {
    out->base_wa = lay.area;
    out->have_base = 1;
    out->base_map_id = lay.maps[b].map_id;
    out->base_lvl = (lay.area->nod.nod_flags >> 22) & 1;
  }
  out->maps_joined =
      rte_maps_joined_at_once(out->have_base, out->base_map_id, s->start_goal.map_id, s->dest_goal.map_id);
  // The scratch arrays lie in the unused record slots, one box and one number per candidate, which
  // together fit in one record. With room for 100 records, up to 50 candidates qualify; above that
  // the chain is not tried and maps_joined stays 0.
  if (!out->maps_joined && cnt <= lay.cap / 2) {
    // The chain of overlapping detailed maps over the candidates, the start's map first.
    auto* bounds = reinterpret_cast<MDB_bbox_type*>(lay.maps + cnt);
    auto* order = reinterpret_cast<uint32_t*>(bounds + cnt);
    uint32_t n = 0, start_ndx = 0;
    MDB_bbox_type goal_bounds{};
    for (uint32_t i = 0; i < cnt; ++i) {
      if (lay.maps[i].is_base) continue;
      // Counts in bounds, where base maps are left out, not in the candidate array: for a detailed
      // map, a base map and then the start's map, the index is 1, not 2.
      if (lay.maps[i].map_id == s->start_goal.map_id) start_ndx = n;
      if (lay.maps[i].map_id == s->dest_goal.map_id) goal_bounds = lay.maps[i].bbox;
      bounds[n++] = lay.maps[i].bbox;
    }
    out->maps_joined = rte_maps_chain_joined(bounds, n, start_ndx, &goal_bounds, order);
  }
  return done(0);
}
