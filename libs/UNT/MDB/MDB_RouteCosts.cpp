/*
 * Computes the extra costs of a route beyond plain travel along its links: turns, crossing roads
 * at a node, traffic lights and signs, distance from a given track, and climbs. The functions are
 * independent of each other and, where they need settings, read them through the work area's
 * configuration. Where rev is passed, a non-zero value means that in and out are exchanged
 * relative to the direction of travel. Intermediate values are mostly 64 bits wide and are capped
 * just below all ones, the value that means prohibited. In fuel mode, turn and node values are
 * handed to the fuel functions instead of being returned directly.
 */
#include "MDB_RouteCosts.h"

#include <algorithm>
#include <utility>

#include "MDB_Frame.h"
#include "MDB_Nearest.h"
#include "MDB_NodeAdjacency.h"
#include "MDB_RouteConfig.h"
#include "MDB_RouteFuel.h"
#include "RTE_WorkArea.h"
#include "RTE_util.h"

namespace mdb_route_costs {

// These numbers must match the configuration's cost_model and vehicle_kind values.
constexpr uint8_t kShortest = 0, kFastest = 1, kFuel = 2;
constexpr uint8_t kPedestrian = 4, kBicycle = 5, kTruck = 6;

// The base value p is scaled later by speed and settings; crossing marks turns across the opposing
// traffic, which become cheaper on one-way roads.
struct TurnBase_t {
  uint32_t p;
  bool crossing;
};

// The base value of a turn of angle x (33-223) in right and in left traffic.
TurnBase_t RightTrafficTurn(unsigned x, bool main, bool truck) {
  if (x <= 48) return {1, false};
  if (x <= 80) return {2, false};
  if (x <= 96) return {main ? 4u : 2u, false};
  if (x <= 111) return {truck ? (main ? 30u : 18u) : (main ? 8u : 4u), false};
  if (x <= 144) return {20, false};
  if (x <= 159) return {truck ? (main ? 24u : 12u) : (main ? 10u : 6u), true};
  if (x <= 175) return {main ? 8u : 4u, true};
  if (x <= 207) return {4, true};
  return {2, true};
}

// Mirrors the right-traffic bands: angles from 145 up are now the near-side turns, and those up to
// 111 cross the opposing traffic. The band around 128, a turn back, costs 20 in both.
TurnBase_t LeftTrafficTurn(unsigned x, bool main, bool truck) {
  if (x <= 48) return {2, true};
  if (x <= 80) return {4, true};
  if (x <= 96) return {main ? 6u : 4u, true};
  if (x <= 111) return {truck ? (main ? 24u : 12u) : (main ? 10u : 6u), true};
  if (x <= 144) return {20, false};
  if (x <= 159) return {truck ? (main ? 30u : 18u) : (main ? 8u : 4u), false};
  if (x <= 175) return {main ? 4u : 2u, false};
  if (x <= 207) return {2, false};
  return {1, false};
}

// The turn angle from the arriving onto the leaving link.
unsigned TurnAngle(uint8_t head_in, uint8_t head_out, uint8_t rev) {
  // Headings have 256 steps to a circle and point away from the node, so equal headings give 128,
  // a turn back, and opposite headings give 0, straight on. Arriving with heading 128 and leaving
  // with 64 gives 64, a right turn. The cast wraps negative differences into 0 to 255.
  if (rev) std::swap(head_in, head_out);
  return static_cast<uint8_t>(head_out - head_in - 128);
}

bool LeftTraffic(MDB_rte_nod_wa_type const* nod_wa) { return nod_wa != nullptr && (nod_wa->nod.nod_flags & 0x100) != 0; }

bool Perpendicular(uint8_t a, uint8_t b) {
  // Accepts 64 or 192 steps with 16 to either side, which is 90 degrees give or take 22.5; the
  // unsigned wrap makes the test work across heading 0.
  unsigned const d = static_cast<uint8_t>(a - b);
  return (d >= 48 && d <= 80) || (d >= 176 && d <= 208);
}

// A cost in units of time: value × factor / 1024, rounded.
uint32_t ScaleToTime(uint64_t value, uint32_t factor) {
  // With a factor of 10240 / speed and speeds in 0.1 m/s, metres become seconds: 1000 m at 20 m/s
  // has factor 51 and gives 50.
  return static_cast<uint32_t>(std::min<uint64_t>((value * factor + 512) / 1024, 0xFFFFFFFEu));
}

// The time factor (10240 / speed) of a link for the climb time.
uint32_t LinkTimeFactor(RTE_wa_type const* wa, uint8_t cat, uint8_t lim, uint8_t mph, uint16_t speed) {
  MDB_rte_cfg_type const* cfg = wa->cfg;
  // Pedestrians, and links that have neither a speed nor a usable limit, take the prepared factor
  // of their speed category.
  if ((lim >= 7 && speed == 0) || cfg->ped_mode || cfg->vehicle_kind == kPedestrian) return wa->class_time[cat & 7];
  uint32_t s = speed;
  if (s == 0) {
    if (cat == 7 && lim == 6) {
      s = mph ? 357 : 361;
    } else if (lim >= 7) {
      s = 1;
    } else {
      // The limit counts steps of 5 above the category's base speed, and the result is converted
      // to 0.1 m/s: 50 km/h gives 139 and so a factor of 73.
      uint32_t const v = lim * 5u + (mph ? RTE_speed_base_mph[cat & 7] : RTE_speed_base_kph[cat & 7]);
      s = mph ? v * 4580 >> 10 : v * 2850 >> 10;
    }
  }
  return 10240 / std::max<uint32_t>(s, 1);
}

// The pedestrian's climb time: round(rise × 2.7).
uint32_t PedestrianClimbTime(uint32_t rise) { return (rise * 27 + 5) / 10; }

uint32_t Saturate(uint64_t v) { return static_cast<uint32_t>(std::min<uint64_t>(v, 0xFFFFFFFEu)); }

}  // namespace mdb_route_costs

// Takes a base value from the turn angle, multiplies it by the mean speed category and the
// configured factor, and then adjusts it for vehicle, one-way roads, roundabouts and road class.
// For a car in right traffic, angle 64 between class 1 links of categories 4 and 2 gives 2 × 3 × 3
// = 18 in time mode.
uint32_t RTE_get_turn_cost(RTE_wa_type const* wa, MDB_rte_nod_wa_type const* nod_wa, uint8_t mode, uint8_t cat_in,
                           uint8_t cat_out, uint8_t lim_in, uint8_t lim_out, uint8_t mph_in, uint8_t mph_out,
                           uint8_t class_in, uint8_t class_out, uint8_t head_in, uint8_t head_out, uint8_t oneway_in,
                           uint8_t oneway_out, uint8_t round_in, uint8_t round_out, uint8_t prio_in, uint8_t prio_out,
                           uint8_t rev, uint8_t adj_cnt, uint8_t* uturn_out) {
  using namespace mdb_route_costs;
  MDB_rte_cfg_type const* cfg = wa->cfg;
  if (uturn_out) *uturn_out = 0;
  bool const pedestrian = cfg->vehicle_kind == kPedestrian;
  // Pedestrians go on only when a minimum distance is set and U-turns are not allowed; uturn_out
  // has already been cleared by then.
  if (pedestrian && (cfg->min_distance == 0 || cfg->allow_uturns)) return 0;
  unsigned const x = TurnAngle(head_in, head_out, rev);
  unsigned const speed_index = (cat_in + cat_out) / 2u;
  bool const main = !(class_in == 0 && class_out == 0 && speed_index < 3);
  bool const left = LeftTraffic(nod_wa);
  bool const roundabout_transition = (round_in != 0) != (round_out != 0);
  uint64_t p = 0;
  bool crossing = false;
  if (x >= 33 && x <= 223) {
    bool const truck = cfg->is_truck == 1;
    TurnBase_t const base = left ? LeftTrafficTurn(x, main, truck) : RightTrafficTurn(x, main, truck);
    p = base.p;
    crossing = base.crossing;
    // A turn back is reported only off roundabouts and at nodes with more than two links, and then
    // only if a minimum distance is set or both links are one-way.
    if (x >= 112 && x <= 144 && uturn_out && !round_in && !round_out && adj_cnt > 2 &&
        (cfg->min_distance != 0 || (oneway_in && oneway_out))) {
      *uturn_out = 1;
    }
  } else if (roundabout_transition) {
    p = 1;
  }
  if (cfg->turn_cost_factor != 0) {
    p = speed_index * p * cfg->turn_cost_factor;
    // The value so far behaves like a time; multiplying by a speed turns it into a distance.
    if (mode == kShortest) p *= wa->class_speed10[speed_index & 7];
    // With is_truck at 1 the base values of two angle bands were already raised, so the multiplier
    // is 1.5 instead of 4.
    if (cfg->vehicle_kind == kTruck) p = cfg->is_truck ? p * 3 / 2 : p * 4;
    if (crossing && (oneway_in || oneway_out)) {
      if (oneway_in && oneway_out && !prio_in && !prio_out) {
        p /= 2;
      } else if (oneway_in && oneway_out && (prio_in != 0) != (prio_out != 0)) {
        p = p * 5 / 8;
      } else {
        p = p * 3 / 4;
      }
      // A mean category of 0 makes the product zero; this keeps such a crossing turn from being
      // free before the roundabout rules apply.
      if (p == 0) p = 1;
    }
    if (roundabout_transition) {
      p /= 2;
    } else if (round_in && round_out) {
      p = cfg->vehicle_kind == kTruck && cfg->is_truck ? p / 2 : 0;
    }
    // Turns in the jump node's map are reduced, rounding up: to a quarter when a high class is
    // involved, otherwise to three quarters.
    if (wa->jump_nod && nod_wa && wa->jump_nod->map_id == nod_wa->map_id) {
      p = class_in > 3 || class_out > 3 || (class_in > 2 && class_out > 2) ? (p + 3) / 4 : (3 * p + 3) / 4;
    }
    if (class_in == 0 && class_out == 0 && main) p = mode == kShortest ? p / 4 : p * 3 / 4;
  }
  if (mode == kFuel) {
    if (pedestrian) return 0;
    return rte_fuel_get_cost_to_decelerate_accelerate(wa, cat_in, lim_in, mph_in, cat_out, lim_out, mph_out, rev,
                                                      Saturate(p));
  }
  return Saturate(p);
}

// Looks for roads that cross the travelled path at about right angles and prices the node by the
// fastest and the highest-class of them. With factor 4, one crossing road of category 4, a leaving
// link of category 3 and equal classes, the value is 16 + 4 = 20, halved to 10 for a single road,
// and halved again to 5 if that road is two-way without the priority bit.
uint32_t rte_get_node_traversal_cost(RTE_wa_type const* wa, MDB_adj_node_info_type const* adjs, uint8_t adj_cnt,
                                     uint8_t mode, uint8_t head_in, uint8_t head_out, uint8_t class_in,
                                     uint8_t class_out, uint8_t cat_in, uint8_t lim_in, uint8_t mph_in,
                                     uint8_t cat_out, uint8_t lim_out, uint8_t mph_out, uint8_t rev) {
  using namespace mdb_route_costs;
  MDB_rte_cfg_type const* cfg = wa->cfg;
  // The arriving and leaving roles, in the direction of travel.
  uint8_t a_class = class_in, l_cat = cat_out;
  if (rev) {
    a_class = class_out;
    l_cat = cat_in;
  }
  // The roads that cross the node at about right angles.
  unsigned n = 0;
  // This start value never reaches the formula, since a road that is counted has at least category
  // node_cost_class.
  int highest_cat = static_cast<int>(cfg->node_cost_class) - 1;
  unsigned highest_class = 0;
  bool all_priority = true, open = false;
  for (unsigned i = 0; i < adj_cnt; ++i) {
    MDB_adj_node_info_type const& a = adjs[i];
    unsigned const cat = (a.adj_flags >> 14) & 7;
    // Links with the heading of either travelled link are left out, so the path does not count as
    // its own crossing road.
    if (cat < cfg->node_cost_class || a.heading == head_in || a.heading == head_out) continue;
    if (!Perpendicular(a.heading, head_in) && !Perpendicular(a.heading, head_out)) continue;
    ++n;
    highest_cat = std::max(highest_cat, static_cast<int>(cat));
    highest_class = std::max(highest_class, (a.adj_flags >> 28) & 7);
    if ((a.adj_type_bits & 0x8000) == 0) all_priority = false;
    if ((a.adj_flags & (kMdbAdjOneWayAlong | kMdbAdjOneWayAgainst)) == 0) open = true;
  }
  uint64_t r = 0;
  if (n > 0) {
    uint64_t const f = cfg->node_cost_factor;
    auto const a = static_cast<unsigned>(highest_cat);
    r = f * a;
    if (a > l_cat) r += f;
    // The values are unsigned, so this and the class reduction below stop at 0 instead of wrapping
    // round.
    if (a < l_cat) r = r > f ? r - f : 0;
    if (highest_class > a_class) r += f * (highest_class - a_class + 1);
    if (highest_class < a_class) {
      uint64_t const less = f * (a_class - highest_class);
      r = r > less ? r - less : 0;
    }
    if (mode == kShortest) r *= wa->class_speed10[a & 7];
    if (class_in == 0 && class_out == 0 && a <= 2 && l_cat <= 2) r = (r + 1) / 2;
    if (n == 1) r = (r + 1) / 2;
    if (open) r = all_priority ? r * 3 / 4 : (r + 1) / 2;
  }
  if (mode == kFuel) {
    uint32_t cost = 0;
    if (n > 0) {
      cost = rte_fuel_get_cost_to_decelerate_accelerate(wa, cat_in, lim_in, mph_in, cat_out, lim_out, mph_out, rev,
                                                        Saturate(r));
    }
    // Without a crossing road, or when the first calculation yields 0, the fuel for the change of
    // speed between the two links is still charged.
    if (cost == 0) cost = rte_fuel_get_cost_to_accelerate(wa, cat_in, lim_in, mph_in, cat_out, lim_out, mph_out, rev);
    return cost;
  }
  return Saturate(r);
}

uint32_t rte_get_ped_turn_cost(MDB_adj_node_info_type const* from, MDB_adj_node_info_type const* to, uint32_t cost) {
  if (from->adj_link == to->adj_link) return 0;
  // The signed byte gives the shorter way round: headings 250 and 20 differ by 26. Both point away
  // from the node, so a difference near 128 is straight on and free, while anything up to 95 is a
  // real change of direction and costs the given amount.
  int const d = static_cast<int8_t>(static_cast<uint8_t>(to->heading - from->heading));
  return d >= -95 && d <= 95 ? cost : 0;
}

uint32_t rte_get_traffic_light_cost(RTE_wa_type const* wa, MDB_rte_nod_wa_type const* nod_wa, uint8_t has_light,
                                    uint8_t class_in, uint8_t class_out, uint8_t class_node, uint8_t head_in,
                                    uint8_t head_out, uint8_t rev) {
  using namespace mdb_route_costs;
  MDB_rte_cfg_type const* cfg = wa->cfg;
  if (!wa->htf_cost || cfg->vehicle_kind == kPedestrian || !has_light || cfg->light_cost == 0) return 0;
  uint8_t const arriving_class = rev ? class_out : class_in;
  unsigned const g = class_node > arriving_class ? class_node - arriving_class : 0u;
  unsigned const x = TurnAngle(head_in, head_out, rev);
  // Turns across the opposing traffic, turning back included, pay one and a half times the light
  // cost.
  bool const across = LeftTraffic(nod_wa) ? (x >= 33 && x <= 144) : (x >= 112 && x <= 223);
  uint64_t t = across ? cfg->light_cost * 3u / 2 : cfg->light_cost;
  t = std::max<uint64_t>(t, 1);
  // Grows with each class by which the node exceeds the arriving road: 45 with two classes and
  // factor 64 adds 22 and gives 67, which a truck then doubles.
  if (g > 0 && cfg->light_class_factor > 0) t += g * cfg->light_class_factor * t / 256;
  if (cfg->vehicle_kind == kTruck) t *= 2;
  return Saturate(t);
}

uint32_t rte_get_traffic_sign_cost(RTE_wa_type const* wa, MDB_rte_nod_wa_type const* /*nod_wa*/, uint8_t sign_kind,
                                   uint8_t class_in, uint8_t class_out, uint8_t class_node, uint8_t /*unused_a*/,
                                   uint8_t /*unused_b*/, uint8_t rev) {
  using namespace mdb_route_costs;
  MDB_rte_cfg_type const* cfg = wa->cfg;
  if (!wa->htf_cost || cfg->vehicle_kind == kPedestrian || (sign_kind != 2 && sign_kind != 3)) return 0;
  uint8_t const arriving_class = rev ? class_out : class_in;
  unsigned const g = class_node > arriving_class ? class_node - arriving_class : 0u;
  uint64_t const base = sign_kind == 3 ? cfg->sign_cost_3 : cfg->sign_cost_2;
  uint64_t const factor = sign_kind == 3 ? cfg->sign_class_factor_3 : cfg->sign_class_factor_2;
  // With the defaults, kind 2 and a node two classes above the arriving road cost 40 + 10 = 50,
  // and three times that for a truck.
  uint64_t t = base + g * factor * base / 256;
  if (cfg->vehicle_kind == kTruck) t *= 3;
  return Saturate(t);
}

uint32_t rte_get_trk_cost(RTE_wa_type const* wa, scposn_type const* posn) {
  MDB_rte_cfg_type const* cfg = wa->cfg;
  scposn_type const* first = cfg->trk_first;
  scposn_type const* end = cfg->trk_end;
  if (first == nullptr || end == nullptr || end <= first) return 0;
  scposn_type nearest{};
  // Measuring against the first point alone gives a start value and also covers a track of a
  // single point, for which the loop does not run.
  uint32_t best = mdb_nearest_segpnt(first, first, posn, &nearest, wa->cos_lat);
  for (scposn_type const* p = first; p + 1 < end && best != 0; ++p) {
    best = std::min(best, mdb_nearest_segpnt(p, p + 1, posn, &nearest, wa->cos_lat));
  }
  // Scales by 40076594 / 2^32, about 0.0093, with half added for rounding: 1000 becomes 9. The
  // product stays below 2^58, so it cannot overflow.
  return static_cast<uint32_t>((uint64_t{best} * 40076594u + (uint64_t{1} << 31)) >> 32);
}

uint32_t RTE_get_elevation_cost(RTE_wa_type const* wa, int32_t elev_from, int32_t elev_to, uint32_t length,
                                uint8_t cat, uint8_t lim, uint8_t mph, uint16_t speed) {
  using namespace mdb_route_costs;
  MDB_rte_cfg_type const* cfg = wa->cfg;
  // Taken in 64 bits because the difference of two 32-bit elevations can overflow. Level and
  // downhill links cost nothing.
  int64_t const rise = int64_t{elev_to} - elev_from;
  if (rise <= 0) return 0;
  auto const d = static_cast<uint32_t>(std::min<int64_t>(rise, 0xFFFF));
  uint8_t const kind = cfg->vehicle_kind, sub = cfg->vehicle_subkind;
  switch (cfg->elevation_mode) {
    case 3: {
      uint64_t const c = uint64_t{d} * cfg->climb_time_factor;
      // Only the fastest-time model converts the climb to time; the other two take the product as
      // it is.
      if (cfg->cost_model != kFastest) return Saturate(c);
      return ScaleToTime(c, LinkTimeFactor(wa, cat, lim, mph, speed));
    }
    case 1:
      return kind == kPedestrian && cfg->cost_model == kFastest && sub != 2 ? PedestrianClimbTime(d) : 0;
    case 2: {
      // The grade is a percentage rounded down, so a rise of 15 over 200 is 7. For bicycle
      // sub-kind 0 that selects the steep factor, by default 3, and adds 600 in distance mode. A
      // zero length counts as flat, which avoids a division by zero.
      uint64_t const grade = length == 0 ? 0 : uint64_t{d} * 100 / length;
      // Any other vehicle or sub-kind, 255 included, keeps the flat factor, which is 0 by default.
      uint8_t factor = cfg->climb_factor_flat;
      if (kind == kBicycle) {
        if (sub == 0 && grade >= 6) factor = cfg->climb_factor_steep;
        if (sub == 1 && grade >= 6 && grade <= 9) factor = cfg->climb_factor_mid;
        if (sub == 1 && grade >= 10) factor = cfg->climb_factor_steep;
        if (sub == 2 && grade > 15) factor = cfg->climb_factor_mid;
      } else if (kind == kPedestrian) {
        if (sub == 0 && grade > 2) factor = cfg->climb_factor_steep;
        if (sub == 1 && grade > 5) factor = cfg->climb_factor_mid;
      }
      uint64_t const c = uint64_t{length} * factor;
      if (cfg->cost_model == kShortest) return Saturate(c);
      uint32_t const time = ScaleToTime(c, LinkTimeFactor(wa, cat, lim, mph, speed));
      if (cfg->cost_model == kFuel) return Saturate(uint64_t{time} * RTE_fuel_get_consumption_rate(wa, cat, lim, mph));
      // Reached only for fastest time, where pedestrians other than sub-kind 2 also pay for the
      // height gained.
      uint64_t const climb = kind == kPedestrian && sub != 2 ? PedestrianClimbTime(d) : 0;
      return Saturate(time + climb);
    }
    default:
      return 0;
  }
}
