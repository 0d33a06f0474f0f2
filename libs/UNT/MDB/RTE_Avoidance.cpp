/*
 * Works out what a route configuration charges for one link on top of its base cost.
 * RTE_get_avoidance_cost is the entry: it sums the terms scaled by the base cost and calls
 * rte_get_avoid_cost for sections, areas and the dynamic-cost callback. Those tests read the map
 * through wa->avoid_rd: sections compare line-point index ranges, areas go from cheap box tests to
 * the link's own points. Resolved section indexes are written back into the configuration's
 * records, so a search changes them. rte_avoidance_cost_free and rte_avoid_lookups_on predict when
 * work can be skipped and must be kept in step with the cost terms.
 */
#include "RTE_Avoidance.h"

#include <algorithm>
#include <cstring>

#include "MDB_Frame.h"
#include "MDB_NodeAdjacency.h"
#include "MDB_RouteConfig.h"
#include "MDB_RouteFuel.h"
#include "RTE_WorkArea.h"
#include "RTE_util.h"

namespace rte_avoidance {

// Marks both a failed lookup and a section record whose indexes are not resolved yet, so a record
// that could not be resolved is looked up again at the next traversal.
constexpr uint16_t kNoIdx = 0xFFFF;
constexpr uint32_t kNoNode = 0xFFFFFFFF;
// With 2^31 semicircles to 180 degrees, 16384 is about 0.00137 degrees, roughly 150 m of latitude.
// The margin allows for a link that bends away from the straight line and for a far end that is
// not exact yet.
constexpr int32_t kWiden = 0x4000;  // semicircles added on every side of a box before the straight test
constexpr uint16_t kMaxSublinkPts = 259;
constexpr uint8_t kMaxAdjs = 30;

// The link attribute word as the adjacency carries it: speed-limit index bits 0-2, mph bit 3,
// link type bits 10-14, marked link bit 15.
uint16_t AttrWord(MDB_adj_node_info_type const* adj) {
  return static_cast<uint16_t>(adj->adj_attr_lo | adj->adj_class << 8);
}
// An adj_class of 0x24 puts 0x2400 into the word, and shifting right by 10 gives type 9. The mask
// drops the marked bit, which would otherwise add 32 to the type.
uint8_t LinkType(MDB_adj_node_info_type const* adj) { return static_cast<uint8_t>((AttrWord(adj) >> 10) & 0x1F); }

// The sum stops at 0xFFFFFFFE, so adding finite costs cannot turn into a prohibition by accident.
// The same cap lowers an operand of 0xFFFFFFFF by one, which is why callers handle a prohibiting
// cost before they add.
uint32_t SatAdd(uint32_t a, uint32_t b) {
  uint64_t const s = uint64_t{a} + b;
  return s >= RTE_COST_PROHIBITED ? RTE_COST_PROHIBITED - 1 : static_cast<uint32_t>(s);
}

// The edges belong to the box, so a position exactly on the border counts as inside.
bool InBox(scposn_type const& p, MDB_bbox_type const& b) {
  return p.lat <= b.north && p.lat >= b.south && p.lon <= b.east && p.lon >= b.west;
}

MDB_bbox_type Widened(MDB_bbox_type b) {
  // The sum is formed in 64 bits and clamped, because a box near the end of the coordinate range
  // would otherwise wrap to the opposite side.
  auto const grow = [](int32_t v, int32_t by) {
    int64_t const w = int64_t{v} + by;
    return static_cast<int32_t>(std::clamp<int64_t>(w, INT32_MIN, INT32_MAX));
  };
  b.north = grow(b.north, kWiden);
  b.east = grow(b.east, kWiden);
  b.south = grow(b.south, -kWiden);
  b.west = grow(b.west, -kWiden);
  return b;
}

// The sign tells on which side of the line o-a the point b lies; 0 means the three are in line.
// Widening the first operand of each difference keeps the subtraction out of 32-bit overflow.
int64_t Cross(scposn_type const& o, scposn_type const& a, scposn_type const& b) {
  return (int64_t{a.lon} - o.lon) * (int64_t{b.lat} - o.lat) - (int64_t{a.lat} - o.lat) * (int64_t{b.lon} - o.lon);
}
int Sign(int64_t v) { return (v > 0) - (v < 0); }
// Tests only the extent of a-b, so it is meaningful just for a point already known to be in line
// with a and b, as SegmentsMeet ensures with its zero checks.
bool OnSegment(scposn_type const& p, scposn_type const& a, scposn_type const& b) {
  return std::min(a.lon, b.lon) <= p.lon && p.lon <= std::max(a.lon, b.lon) && std::min(a.lat, b.lat) <= p.lat &&
         p.lat <= std::max(a.lat, b.lat);
}
// Whether the closed segments p1-p2 and q1-q2 share a point.
bool SegmentsMeet(scposn_type const& p1, scposn_type const& p2, scposn_type const& q1, scposn_type const& q2) {
  int const d1 = Sign(Cross(q1, q2, p1)), d2 = Sign(Cross(q1, q2, p2));
  int const d3 = Sign(Cross(p1, p2, q1)), d4 = Sign(Cross(p1, p2, q2));
  // Each segment has its ends strictly on both sides of the other, a plain crossing. Touching ends
  // and overlapping segments in line give a zero sign and are left to the next test.
  if (d1 * d2 < 0 && d3 * d4 < 0) return true;
  return (d1 == 0 && OnSegment(p1, q1, q2)) || (d2 == 0 && OnSegment(p2, q1, q2)) ||
         (d3 == 0 && OnSegment(q1, p1, p2)) || (d4 == 0 && OnSegment(q2, p1, p2));
}

// Seconds to drive dist metres over the adjacency, as the dynamic-cost callback is told.
uint32_t TravelTime(RTE_wa_type const* wa, MDB_adj_node_info_type const* adj) {
  MDB_rte_cfg_type const* cfg = wa->cfg;
  uint16_t const attr = AttrWord(adj);
  uint8_t const lim = attr & 7;
  bool const mph = (attr & 8) != 0;
  uint8_t const cat = (adj->adj_flags >> 14) & 7;
  uint16_t const speed = adj->reserved2;
  uint32_t k;
  // class_time is used directly as k, so its entries are in 1/1024 seconds per metre like the
  // value computed below. The adjacency's speed is passed over for these configurations.
  if ((lim == 7 && speed == 0) || cfg->ped_mode != 0 || cfg->vehicle_kind == 4) {
    k = wa->class_time[cat];
  } else {
    uint32_t s = speed;
    if (s == 0) {
      if (cat == 7 && lim == 6) {
        s = mph ? 357 : 361;
      } else {
        uint32_t const base = mph ? RTE_speed_base_mph[cat] : RTE_speed_base_kph[cat];
        // The factors over 1024 turn km/h or mph into 0.1 m/s: a sum of 50 km/h gives 50 * 2850 >>
        // 10 = 139, that is 13.9 m/s.
        s = ((lim * 5 + base) * (mph ? 4580u : 2850u)) >> 10;
      }
    }
    // k is 1/1024 seconds per metre for a speed in 0.1 m/s; the lower bound of 1 prevents a
    // division by zero. At 250 (25 m/s) k is 40, and 1000 m take (40000 + 512) / 1024 = 39
    // seconds.
    k = 10240 / std::max<uint32_t>(s, 1);
  }
  return static_cast<uint32_t>((uint64_t{k} * adj->dist_m + 512) / 1024);
}

unsigned NodeIdx(RTE_wa_type const* wa, MDB_rte_nod_wa_type* nod_wa, uint32_t link, uint32_t node, uint16_t* idx) {
  RTE_avoid_readers_type const* rd = wa->avoid_rd;
  // A missing reader answers like a failed read, so get_node_indices reports 0xFFFF for it and
  // needs no check of its own.
  if (rd == nullptr || rd->node_segpoint_idx == nullptr) return 1;
  return rd->node_segpoint_idx(rd->ctx, nod_wa, link, node, idx);
}

// A section whose indexes are not neighbours but which has a length: follow the link from its
// first node in the direction of the index order while each piece is shorter than what remains,
// and take the indexes of the first node and the node reached. False when a read fails.
bool IndexesByLength(RTE_wa_type* wa, MDB_rte_nod_wa_type* nod_wa, RTE_avoid_seg_type* rec, uint16_t* ia,
                     uint16_t* ib) {
  RTE_avoid_readers_type const* rd = wa->avoid_rd;
  if (rd == nullptr || rd->node_adjs == nullptr) return false;
  // The order of the two incoming indexes is used only for the direction of travel; the indexes
  // themselves are replaced at the end.
  bool const forward = *ia < *ib;
  uint32_t node = rec->seg_node_a;
  uint32_t left = rec->seg_length;
  MDB_adj_node_info_type adjs[kMaxAdjs];
  // The step limit ends the walk on a link that runs in a ring with a long section length.
  for (unsigned steps = 0; steps < 0xFFFF; ++steps) {
    uint8_t cnt = 0;
    if (rd->node_adjs(rd->ctx, nod_wa, node, adjs, kMaxAdjs, &cnt) != 0) return false;
    MDB_adj_node_info_type const* next = nullptr;
    for (uint8_t i = 0; i < cnt; ++i) {
      if (adjs[i].adj_link == rec->seg_link_id && adjs[i].adj_node != kNoNode &&
          ((adjs[i].adj_flags & kMdbAdjForward) != 0) == forward) {
        next = &adjs[i];
        break;
      }
    }
    // For a length of 250 and pieces of 100 m, 250 falls to 150 and then 50; the third piece is
    // not shorter than 50, so the walk stops at the node after two pieces. Running out of link
    // also ends it there, without an error.
    if (next == nullptr || next->dist_m >= left) break;
    left -= next->dist_m;
    node = next->adj_node;
  }
  get_node_indices(wa, nod_wa, rec->seg_link_id, rec->seg_node_a, node, ia, ib);
  return *ia != kNoIdx && *ib != kNoIdx;
}

// The cost of the first avoided section the traversal uses, 0 none.
uint32_t SectionCost(RTE_wa_type* wa, MDB_rte_nod_wa_type* nod_wa, uint32_t node_id,
                     MDB_adj_node_info_type const* adj) {
  MDB_rte_cfg_type const* cfg = wa->cfg;
  auto* recs = static_cast<RTE_avoid_seg_type*>(cfg->avoid_seg_list);
  if (recs == nullptr) return 0;
  for (uint32_t r = 0; r < cfg->avoid_seg_cnt; ++r) {
    RTE_avoid_seg_type* rec = &recs[r];
    // Line-point indexes mean something only within one link of one map, so both ids must match
    // before any are compared.
    if (rec->seg_map_id != nod_wa->map_id || rec->seg_link_id != adj->adj_link) continue;
    if (rec->seg_idx_a == kNoIdx || rec->seg_idx_b == kNoIdx) {
      uint16_t ia, ib;
      get_node_indices(wa, nod_wa, rec->seg_link_id, rec->seg_node_a, rec->seg_node_b, &ia, &ib);
      if (ia == kNoIdx || ib == kNoIdx) continue;
      // Neighbouring indexes such as 4 and 5 already describe a single piece and need no walk. The
      // additions are done in int, so an index near 0xFFFF does not wrap.
      if (rec->seg_length != 0 && ia + 1 != ib && ib + 1 != ia && !IndexesByLength(wa, nod_wa, rec, &ia, &ib)) {
        continue;
      }
      // Stored in the configuration's own record, so the map reads are not repeated for later
      // traversals of this link.
      rec->seg_idx_a = ia;
      rec->seg_idx_b = ib;
    }
    uint16_t ta = kNoIdx, tb = kNoIdx;
    if (node_id == rec->seg_node_a) ta = rec->seg_idx_a;
    else if (node_id == rec->seg_node_b) ta = rec->seg_idx_b;
    if (adj->adj_node == rec->seg_node_a) tb = rec->seg_idx_a;
    else if (adj->adj_node == rec->seg_node_b) tb = rec->seg_idx_b;
    // An end that is one of the section's nodes took its index from the record; only the ends
    // still open use the map lookup. If one remains unknown, the record is passed over as not
    // used.
    if (ta == kNoIdx || tb == kNoIdx) {
      uint16_t ca, cb;
      get_node_indices(wa, nod_wa, adj->adj_link, node_id, adj->adj_node, &ca, &cb);
      if (ta == kNoIdx) ta = ca;
      if (tb == kNoIdx) tb = cb;
      if (ta == kNoIdx || tb == kNoIdx) continue;
    }
    // Indexes and nodes are swapped together, because the node comparisons above rely on each
    // index staying with its node when the record is used again.
    if (rec->seg_idx_a > rec->seg_idx_b) {
      std::swap(rec->seg_idx_a, rec->seg_idx_b);
      std::swap(rec->seg_node_a, rec->seg_node_b);
    }
    if (ta > tb) std::swap(ta, tb);
    // Both ranges are in ascending order here, and sharing just an end point is no overlap. For a
    // section 3-6, a traversal 5-8 hits (5 < 6 and 3 < 8), while 6-8 does not (6 < 6 fails).
    if (ta < rec->seg_idx_b && rec->seg_idx_a < tb) return rec->seg_cost;
  }
  return 0;
}

// Whether the link's own line between the two positions touches the box; a failing read counts
// as a touch.
bool GeometryHits(RTE_wa_type* wa, MDB_rte_nod_wa_type* nod_wa, MDB_adj_node_info_type const* adj,
                  scposn_type const& from, scposn_type const& to, MDB_bbox_type const& box) {
  RTE_avoid_readers_type const* rd = wa->avoid_rd;
  if (rd == nullptr || rd->sublink_pts == nullptr) return true;
  scposn_type pts[kMaxSublinkPts];
  uint16_t cnt = 0;
  if (rd->sublink_pts(rd->ctx, nod_wa, adj->adj_link, &from, &to, pts, kMaxSublinkPts, &cnt) != 0) return true;
  // Keeps the loop inside pts even if the reader reports more points than the buffer holds.
  cnt = std::min(cnt, kMaxSublinkPts);
  if (cnt == 1) return InBox(pts[0], box);
  for (uint16_t i = 0; i + 1 < cnt; ++i) {
    if (does_seg_cross_box(&pts[i], &pts[i + 1], &box, nullptr) != 0) return true;
  }
  return false;
}

// Whether the traversal from pos to the adjacency's node touches one of the avoided boxes.
// Every box is tested against the straight segment to the far end (exact once read), so a box
// after the first one counts even when the start lies outside it.
bool AreaHit(RTE_wa_type* wa, MDB_rte_nod_wa_type* nod_wa, MDB_adj_node_info_type const* adj,
             scposn_type const& pos, scposn_type const& other_pos, uint16_t* box_out) {
  MDB_rte_cfg_type const* cfg = wa->cfg;
  RTE_avoid_readers_type const* rd = wa->avoid_rd;
  scposn_type far = other_pos;
  bool far_exact = false;
  for (uint16_t i = 0; i < cfg->avoid_area_cnt; ++i) {
    MDB_bbox_type const& box = cfg->avoid_areas[i];
    *box_out = i;
    if (InBox(pos, box)) return true;
    MDB_bbox_type const wide = Widened(box);
    // A cheap rejection before any map read: the far node's position and the link's points are
    // fetched only for boxes that pass it.
    if (does_seg_cross_box(&pos, &far, &wide, nullptr) == 0) continue;
    if (!far_exact) {
      // The exact position is read at most once per traversal, and later boxes are tested with it.
      // If it cannot be read, the area counts as hit, in line with GeometryHits.
      far_exact = true;
      if (rd == nullptr || rd->node_posn == nullptr || rd->node_posn(rd->ctx, nod_wa, adj->adj_node, &far) != 0) {
        return true;
      }
    }
    if (InBox(far, box)) return true;
    if (GeometryHits(wa, nod_wa, adj, pos, far, box)) return true;
  }
  return false;
}

}  // namespace rte_avoidance

// For a = 100, level 64 gives 100 * 64 * 2 >> 7 = 100, and level 255 gives 100 + (100 * 128 * 8 >>
// 7) = 900. The largest multiplier is 1024, so the products fit in 32 bits while a is below 2^22.
uint32_t rte_avoid_level_cost(uint8_t level, uint32_t a) {
  if (level == 0) return 0;
  if (level <= 128) return (a * level * 2u) >> 7;
  return a + ((a * (level - 127u) * 8u) >> 7);
}

uint8_t rte_avoid_average_level(MDB_rte_cfg_type const* cfg) {
  unsigned sum = 0;
  for (uint8_t l : cfg->road_class_avoid) sum += l;
  // The division truncates: levels 255, 0, 0, 0 average to 63, and a sum below 4 gives 0.
  return static_cast<uint8_t>(sum / 4);
}

int does_seg_cross_box(scposn_type const* p1, scposn_type const* p2, MDB_bbox_type const* box, uint8_t* inside_out) {
  using namespace rte_avoidance;
  // The ends are tested first because a segment wholly inside the box meets none of its edges.
  // *inside_out is written only here, so a caller that reads it must preset it.
  if (InBox(*p1, *box) || InBox(*p2, *box)) {
    if (inside_out != nullptr) *inside_out = 1;
    return 1;
  }
  scposn_type const nw{box->north, box->west}, ne{box->north, box->east};
  scposn_type const se{box->south, box->east}, sw{box->south, box->west};
  return SegmentsMeet(*p1, *p2, nw, ne) || SegmentsMeet(*p1, *p2, ne, se) || SegmentsMeet(*p1, *p2, se, sw) ||
                 SegmentsMeet(*p1, *p2, sw, nw)
             ? 1
             : 0;
}

void get_node_indices(RTE_wa_type* wa, MDB_rte_nod_wa_type* nod_wa, uint32_t link_id, uint32_t node_a,
                      uint32_t node_b, uint16_t* idx_a_out, uint16_t* idx_b_out) {
  using namespace rte_avoidance;
  uint16_t ia = kNoIdx, ib = kNoIdx;
  // The index is reset after a failed read, so whatever the reader may have written does not pass
  // for a result.
  if (node_a != kNoNode && NodeIdx(wa, nod_wa, link_id, node_a, &ia) != 0) ia = kNoIdx;
  if (node_b != kNoNode && NodeIdx(wa, nod_wa, link_id, node_b, &ib) != 0) ib = kNoIdx;
  // One end is no node: give it the index beside the other end.
  auto const complete = [](uint16_t* unknown, uint16_t* known) {
    // Index 0 has no predecessor: subtracting 1 would wrap to 0xFFFF, the mark for an unknown
    // index.
    if (*known > 0) {
      *unknown = static_cast<uint16_t>(*known - 1);
      *known = static_cast<uint16_t>(*known + 1);
    } else {
      *unknown = 1;
    }
  };
  if (node_a == kNoNode && ib != kNoIdx) complete(&ia, &ib);
  else if (node_b == kNoNode && ia != kNoIdx) complete(&ib, &ia);
  *idx_a_out = ia;
  *idx_b_out = ib;
}

uint32_t rte_get_multimodal_avoid_cost(RTE_wa_type*, MDB_rte_cfg_type const*, uint32_t node_id,
                                       MDB_adj_node_info_type const* adj, RTE_avoid_seg_type const* records,
                                       uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) {
    RTE_avoid_seg_type const& r = records[i];
    // The match is directed: a record from A to B does not charge the way from B to A, unlike
    // SectionCost, which ignores direction.
    if (r.seg_link_id == adj->adj_link && r.seg_node_a == node_id && r.seg_node_b == adj->adj_node) return r.seg_cost;
  }
  return 0;
}

uint32_t rte_get_avoid_cost(RTE_wa_type* wa, MDB_rte_nod_wa_type* nod_wa, uint32_t node_id,
                            MDB_adj_node_info_type const* adj, scposn_type const* pos, scposn_type const* other_pos,
                            uint8_t fwd) {
  using namespace rte_avoidance;
  MDB_rte_cfg_type const* cfg = wa->cfg;
  uint32_t d = 0;
  if (cfg->avoid_seg_cnt > 0) d = SectionCost(wa, nod_wa, node_id, adj);
  uint16_t box = 0;
  if (cfg->avoid_area_cnt > 0 && cfg->avoid_areas != nullptr && AreaHit(wa, nod_wa, adj, *pos, *other_pos, &box)) {
    // A prohibiting area cost is assigned and not added, since SatAdd would reduce it to
    // 0xFFFFFFFE and the link would be merely expensive.
    d = cfg->avoid_area_cost == RTE_COST_PROHIBITED ? RTE_COST_PROHIBITED : SatAdd(d, cfg->avoid_area_cost);
  }
  bool const prohibited = d == RTE_COST_PROHIBITED;
  if (cfg->cost_model == 0 && prohibited) return RTE_COST_PROHIBITED;
  // Under cost model 0 the callback is asked whenever it is set; under the other models only if
  // nothing has prohibited the link and no second callback is present.
  if (cfg->dyn_cost_on != 0 && wa->dyn_cost_fn != nullptr &&
      (cfg->cost_model == 0 || (!prohibited && wa->dyn_cost_fn2 == nullptr))) {
    // The record lives on this stack frame, so the callback must not keep its address. Its
    // idx_from and idx_to can be 0xFFFF when the lookup fails.
    RTE_dyn_cost_rec_type rec{};
    rec.map_wa = wa->avoid_map_wa;
    rec.nod_wa = nod_wa;
    rec.spd_cat = static_cast<uint8_t>((adj->adj_flags >> 14) & 7);
    rec.speed = adj->reserved2;
    rec.fwd = fwd;
    rec.detail_inv = cfg->avoid_detail != 0 ? 0 : 1;
    rec.link_id = adj->adj_link;
    rec.dist = adj->dist_m;
    rec.time = TravelTime(wa, adj);
    rec.node_from = node_id;
    rec.node_to = adj->adj_node;
    get_node_indices(wa, nod_wa, adj->adj_link, node_id, adj->adj_node, &rec.idx_from, &rec.idx_to);
    rec.from_pos = *pos;
    rec.to_pos = *other_pos;
    rec.wa = wa;
    uint32_t answer = wa->dyn_cost_fn(&rec, wa->dyn_cost_user);
    // All ones from the callback means no answer, so the configured default replaces it. Only a
    // default that is all ones as well prohibits the link.
    if (answer == RTE_COST_PROHIBITED) answer = cfg->dyn_cost_default;
    if (answer == RTE_COST_PROHIBITED) return RTE_COST_PROHIBITED;
    // The eighth is rounded up in 64 bits: an answer near all ones stays near prohibitive.
    uint32_t const add = cfg->cost_model == 0 ? static_cast<uint32_t>((uint64_t{answer} + 7) / 8) : answer;
    if (d != RTE_COST_PROHIBITED) d = SatAdd(d, add);
  }
  // Converts the sum into the unit of the cost model; models other than 0 and 2 keep it as it is.
  // The product is formed in 64 bits and capped, so a large cost neither wraps to a small one nor
  // becomes a prohibition.
  if (d != 0 && d != RTE_COST_PROHIBITED) {
    if (cfg->cost_model == 2) d = SatAdd(0, static_cast<uint32_t>(std::min<uint64_t>(
                                               uint64_t{d} * RTE_fuel_get_consumption_rate(wa, 0, 0, 0), 0xFFFFFFFE)));
    else if (cfg->cost_model == 0) d = SatAdd(0, static_cast<uint32_t>(std::min<uint64_t>(
                                                    uint64_t{d} * cfg->time_to_distance, 0xFFFFFFFE)));
  }
  return d;
}

bool rte_avoid_lookups_on(MDB_rte_cfg_type const* cfg, bool dyn_cost_cb) {
  // A count without its list does not switch the lookups on, matching the null checks made before
  // the records and boxes are read.
  return (cfg->avoid_seg_cnt != 0 && cfg->avoid_seg_list != nullptr) ||
         (cfg->avoid_area_cnt != 0 && cfg->avoid_areas != nullptr) || (cfg->dyn_cost_on != 0 && dyn_cost_cb);
}

bool rte_avoidance_cost_free(MDB_rte_cfg_type const* cfg) {
  // The terms of RTE_get_avoidance_cost without sections, areas and traffic: the groups' levels,
  // the toll, unpaved and marked factors (the marked one also brings the narrow and surface
  // levels) and the link types' levels.
  // Asked once a node: the levels are read as words (the types' fifteen in two overlapping ones).
  static_assert(sizeof cfg->road_class_avoid == 4 && sizeof cfg->link_type_level == 15);
  uint32_t groups = 0;
  uint64_t types_lo = 0, types_hi = 0;
  std::memcpy(&groups, cfg->road_class_avoid, 4);
  std::memcpy(&types_lo, cfg->link_type_level, 8);
  // Bytes 0-7 and 7-14 are read, with byte 7 in both; this does no harm, as the words are only
  // combined and compared with zero.
  std::memcpy(&types_hi, cfg->link_type_level + 7, 8);
  // All-zero group levels also rule out the charge for a step between groups. The factors are
  // compared with 2 because the cost function ignores 0 and 1.
  return (groups | types_lo | types_hi) == 0 && cfg->toll_factor < 2 && cfg->unpaved_factor < 2 &&
         cfg->marked_link_factor < 2;
}

uint32_t RTE_get_avoidance_cost(RTE_wa_type* wa, uint32_t from_node, scposn_type const* from,
                                MDB_adj_node_info_type const* adj, uint32_t a, uint8_t grp_from, uint8_t grp_to,
                                uint8_t rev, uint8_t no_toll_list, MDB_rte_nod_wa_type* nod_wa,
                                scposn_type const* other_pos) {
  using namespace rte_avoidance;
  MDB_rte_cfg_type const* cfg = wa->cfg;
  uint8_t const lvl_from = cfg->road_class_avoid[grp_from & 3];
  uint8_t const lvl_to = cfg->road_class_avoid[grp_to & 3];
  uint8_t level = lvl_from;
  uint32_t h = 0;
  // rte_get_avoid_cost dereferences both positions, so all three pointers are required together.
  if (nod_wa != nullptr && other_pos != nullptr && from != nullptr) {
    h = rte_get_avoid_cost(wa, nod_wa, from_node, adj, from, other_pos, rev != 0 ? 0 : 1);
    // A link touched by a section, an area or the dynamic cost is charged at least the average
    // group level, even if its own group is not avoided.
    if (h != 0) level = std::max(level, wa->avoid_avg_lvl);
  }
  uint32_t extra = rte_avoid_level_cost(level, a);
  // A step into a more avoided road-class group costs a little on its own.
  int const diff = rev != 0 ? int{lvl_from} - int{lvl_to} : int{lvl_to} - int{lvl_from};
  // A difference of 1 gives 240 >> 8 = 0, 2 gives 360 >> 8 = 1, and the largest, 255, gives 120.
  // The charge does not depend on the link's base cost.
  if (diff > 0) extra += static_cast<uint32_t>((diff * 120 + 120) >> 8);
  uint16_t const attr = AttrWord(adj);
  uint8_t const type = LinkType(adj);
  uint32_t const surface = (adj->adj_flags >> 3) & 3;
  // The charge is waived only when avoid_list_on and no_toll_list are both set. The base cost is
  // counted elsewhere, so a factor of 3 adds 2 * a here.
  if (cfg->toll_factor >= 2 && (adj->adj_flags & (1u << 27)) != 0 && (cfg->avoid_list_on == 0 || no_toll_list == 0)) {
    extra += a * (cfg->toll_factor - 1u);
  }
  if (cfg->unpaved_factor >= 2 && (type == 9 || surface != 0)) extra += a * (cfg->unpaved_factor - 1u);
  if (cfg->marked_link_factor >= 2 && (attr & 0x8000) != 0) {
    extra += a * (cfg->marked_link_factor - 1u);
    if ((adj->adj_type_bits & (1u << 6)) != 0) extra += rte_avoid_level_cost(cfg->narrow_level, a);
    extra += rte_avoid_level_cost(cfg->surface_level[surface], a);
  }
  extra += rte_avoid_level_cost(mdb_rte_link_type_level(cfg, type), a);
  if (wa->traffic_fn != nullptr && wa->traffic_on != 0 && other_pos != nullptr) {
    uint64_t const v = wa->traffic_fn(other_pos, wa->traffic_user);
    uint64_t const b = (v * cfg->dyn_cost_weight * 65536u) / 65535u + 65536u;
    uint64_t u = (uint64_t{cfg->dyn_cost_scale} << 32) / (b * b);
    if (cfg->cost_model == 2) u *= RTE_fuel_get_consumption_rate(wa, 0, 8, 1);
    else if (cfg->cost_model == 0) u *= cfg->time_to_distance;
    extra = SatAdd(extra, static_cast<uint32_t>(std::min<uint64_t>(u, 0xFFFFFFFE)));
  }
  // Checked before the sum because SatAdd would turn the prohibition into 0xFFFFFFFE, leaving the
  // link usable at a high cost.
  if (h == RTE_COST_PROHIBITED) return RTE_COST_PROHIBITED;
  return SatAdd(h, extra);
}
