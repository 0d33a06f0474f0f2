/*
 * Decides whether a vehicle's size, weight, trailers or hazard class keeps it off a road, by
 * comparing the routing configuration with limits from map records. One path prices a compact
 * modifier record as free or restricted. The other tells whether a full restriction with its
 * transport record can be ignored, with a separate test for vehicles set to ignore hazard rules.
 * Both convert imperial limits to the vehicle's units before comparing. The small getters decode
 * the raw transport value, whose form depends on the record's type. No state is kept between
 * calls.
 */
#include "MDB_VehicleChecks.h"

#include "MDB_RouteConfig.h"
#include "MTH_FixedPoint.h"

namespace mdb_vehicle_checks {

constexpr uint32_t kRestricted = 0xFFFFFFFFu;

// Imperial limits: hundredths of a foot and (after × 10) short-ton units to the vehicle's.
uint32_t FeetToCm(uint32_t v) { return static_cast<uint32_t>(v * 0.3048); }
// A limit of 40.0 short tons is stored as 400 and arrives here as 4000; it becomes 3628 units of
// 10 kg. The fraction is cut off, so a converted limit never comes out too high.
uint32_t ShortToMetric(uint32_t v) { return static_cast<uint32_t>(v * 0.9072); }

// The finer weight wins when given; otherwise the coarser one is scaled to the same unit. With
// neither set the result is 0, which the limit checks treat as not passing.
uint32_t VehicleWeight(MDB_rte_cfg_type const* cfg) {
  return cfg->weight_10kg != 0 ? cfg->weight_10kg : uint32_t{cfg->weight_100kg} * 10;
}

// These values are also the return value of rte_transport_restriction_ignored, so kIgnore must
// stay 1.
enum Verdict_t : uint8_t { kApplies = 0, kIgnore = 1 };

// Weight or dimension: within the limit ignores (a vehicle value of 0 is over every limit);
// over it applies, unless the record is timed and the stretch ends near.
Verdict_t Compare(uint32_t a, uint32_t b, bool timed_and_near) {
  // A vehicle exactly at the limit passes here, whereas get_trans_mod_cost demands a value
  // strictly below it.
  if (a != 0 && a <= b) return kIgnore;
  return timed_and_near ? kIgnore : kApplies;
}

// Here a is the vehicle's class or tunnel level and b the record's. A record of 1 hits any
// non-zero class, 12 to 15 hit vehicles whose level is not above them, and other values need an
// exact match. A vehicle of level 13 ignores 12 but is held by 13, 14 and 15.
Verdict_t Hazard(uint32_t a, uint32_t b) {
  if (b == 1) return a == 0 ? kIgnore : kApplies;
  if (b >= 12 && b <= 15) return b < a ? kIgnore : kApplies;
  return b != a ? kIgnore : kApplies;
}

}  // namespace mdb_vehicle_checks

// Tells which getter fits trans_value, since the same bits hold different forms. Types 5 and 10
// also need the subtype.
uint8_t MDB_get_transport_value_type(MDB_rte_transport_type const* trans) {
  switch (trans->trans_type) {
    case 0:
    case 3:
    case 4: return MDB_TRANS_VALUE_LENGTH;
    case 1:
    case 2:
    case 6:
    case 7:
    case 8: return MDB_TRANS_VALUE_WEIGHT;
    case 5: return trans->trans_subtype == 16 ? MDB_TRANS_VALUE_PACKED_HAZARD : MDB_TRANS_VALUE_WEIGHT;
    case 9: return MDB_TRANS_VALUE_SPEED;
    case 10:
      return (trans->trans_subtype == 17 || trans->trans_subtype == 18) ? MDB_TRANS_VALUE_PERCENT : MDB_TRANS_VALUE_NONE;
    default: return MDB_TRANS_VALUE_NONE;
  }
}

float MDB_get_transport_value_as_weight(MDB_rte_transport_type const* trans) {
  // Stored in tenths: 405 reads as 40.5. Unlike length and speed, no unit is handed back.
  return static_cast<float>(trans->trans_value & 0x3FFF) / 10.0f;
}

float MDB_get_transport_value_as_length(MDB_rte_transport_type const* trans, uint8_t* unit_out) {
  if (unit_out) *unit_out = trans->trans_metric;
  return static_cast<float>(trans->trans_value & 0x7FFF) / 100.0f;
}

uint8_t MDB_get_transport_value_as_packed_hazard(MDB_rte_transport_type const* trans) {
  return static_cast<uint8_t>(trans->trans_value & 0xFF);
}

uint8_t MDB_get_transport_value_as_speed(MDB_rte_transport_type const* trans, uint8_t* unit_out) {
  if (unit_out) *unit_out = trans->trans_metric;
  return static_cast<uint8_t>(trans->trans_value & 0x7F);
}

int8_t MDB_get_transport_value_as_percent(MDB_rte_transport_type const* trans) {
  // The low byte is taken as signed, so 0xF6 reads as -10.
  return static_cast<int8_t>(static_cast<uint8_t>(trans->trans_value & 0xFF));
}

// Turns the vehicle's tunnel category into a level from 12 to 15 on the scale of the record
// values; a lower level is held by more records. Some categories depend on a sub-setting: category
// 6 gives 13 if tunnel_sub2 is 1, else 14. An unknown category gives 0, which the caller treats as
// no restriction.
uint8_t MDB_get_transport_tunnel_category_restriction_level(MDB_rte_cfg_type const* cfg) {
  uint8_t const s1 = cfg->tunnel_sub1, s2 = cfg->tunnel_sub2;
  switch (cfg->tunnel_cat) {
    case 1: return 12;
    case 2: return s2 == 1 ? 12 : 13;
    case 3: return s1 == 1 ? 12 : 14;
    case 4: return s1 == 1 ? 12 : 15;
    case 5: return 13;
    case 6: return s2 == 1 ? 13 : 14;
    case 7: return s1 == 1 ? 13 : 14;
    case 8: return s1 == 1 ? 13 : 15;
    case 9: return 14;
    case 10: return (s1 == 1 || s1 == 2) ? 14 : 15;
    case 11: return 15;
    default: return 0;
  }
}

void get_trans_mod_cost(mdb_rte_trans_mod_type_tag const* mod, MDB_rte_cfg_type const* cfg, uint32_t* cost_out) {
  using namespace mdb_vehicle_checks;
  // Starts as restricted, so an unknown kind or a vehicle value of 0 stays restricted unless a
  // case clears it.
  uint32_t cost = kRestricted;
  uint32_t const v = mod->mod_value;
  bool const imperial = (mod->mod_flags & 8) != 0;
  auto passes_below = [&cost](uint32_t a, uint32_t limit) {
    if (a != 0 && a < limit) cost = 0;
  };
  switch (mod->mod_kind) {
    case 0: passes_below(cfg->height_cm, imperial ? FeetToCm(v) : v); break;
    case 1: passes_below(VehicleWeight(cfg), imperial ? ShortToMetric(v * 10) : v * 10); break;
    case 2:
      if (cfg->trailers < v) cost = 0;
      break;
    case 3:
      // This kind works the other way round: free unless the classes clash. A record of 1 hits any
      // vehicle with a class, and a vehicle of class 1 is hit by every record.
      cost = 0;
      if (cfg->ignore_hazmat == 0 && ((v == 1 && cfg->hazmat != 0) || v == cfg->hazmat || cfg->hazmat == 1))
        cost = kRestricted;
      break;
    case 4: passes_below(cfg->length_cm, imperial ? FeetToCm(v) : v); break;
    default: break;
  }
  *cost_out = cost;
}

uint8_t rte_hazmat_ignores_restriction(MDB_rte_cfg_type const* cfg, MDB_rte_restriction_type const* restr,
                                       MDB_rte_transport_type const* trans) {
  if (!cfg->is_truck || !cfg->ignore_hazmat) return 0;
  // The usage code alone decides for this type; the listed codes still bind.
  if (restr->restr_type == 21) {
    uint8_t const u = restr->usage_code;
    return (u == 20 || u == 27 || u == 28 || u == 29 || u == 33 || u == 42) ? 0 : 1;
  }
  if (restr->restr_type == 17 && ((restr->restr_attr >> 4) & 0xF) == 9) return 1;
  if (trans) {
    uint8_t const sub = trans->trans_subtype;
    // For type 10 only subtypes 17 to 21 and 23 keep the restriction in force.
    if (restr->restr_type == 10 && (sub < 17 || sub > 23 || sub == 22)) return 1;
    if (sub == 9 || sub == 10 || sub == 11 || sub == 16) return 1;
  }
  return 0;
}

uint8_t rte_transport_restriction_ignored(MDB_rte_cfg_type const* cfg, MDB_rte_restriction_type const* restr,
                                          MDB_rte_transport_type const* trans, scposn_type const* posn) {
  using namespace mdb_vehicle_checks;
  if (!cfg->is_truck || !trans) return kIgnore;
  // Says whether the stored value is to be compared. When clear, types 0 to 4 are ignored, while
  // types 6 to 8 apply without a weight check.
  bool const x = (restr->restr_attr & 0x100) != 0;
  uint32_t const b0 = trans->trans_value;
  bool const metric = trans->trans_metric != 0;
  uint8_t const sub = trans->trans_subtype;
  bool near = false;
  if (posn && (restr->access & 0x100)) {
    uint32_t const d = MDB_estimate_distance(posn, &trans->trans_end);
    near = d < cfg->local_access_dist;
  }
  // Excuses a vehicle over a limit only if the restriction has a time record and the end of the
  // stretch is near.
  bool const timed_near = restr->dtm_ofst != 0 && near;
  auto weight = [&]() {
    uint32_t b = b0 * 10;
    if (!metric) b = ShortToMetric(b);
    return Compare(VehicleWeight(cfg), b, timed_near);
  };
  auto like_type6 = [&]() -> Verdict_t {
    Verdict_t v = x ? weight() : kApplies;
    if (sub == 8 && cfg->trailers == 0) v = kIgnore;
    return v;
  };
  Verdict_t v = kApplies;
  switch (trans->trans_type) {
    case 0:
    case 3:
    case 4: {
      if (!x) return kIgnore;
      uint32_t const a = trans->trans_type == 0 ? cfg->height_cm : trans->trans_type == 3 ? cfg->length_cm : cfg->width_cm;
      v = Compare(a, metric ? b0 : FeetToCm(b0), timed_near);
      break;
    }
    case 1:
    case 2: {
      if (!x) return kIgnore;
      if (trans->trans_type == 1) {
        v = weight();
      } else {
        // Axle weight is compared in units of 100 kg, so the limit is not multiplied by 10 as in
        // the total weight check.
        v = Compare(cfg->axle_weight_100kg, metric ? b0 : ShortToMetric(b0), timed_near);
      }
      break;
    }
    case 6:
    case 7:
    case 8: v = like_type6(); break;
    case 5:
      if (sub == 8) {
        v = cfg->trailers == 0 ? kIgnore : like_type6();
      } else if (sub == 9 || sub == 11) {
        v = Hazard(cfg->hazmat, 1);
      } else if (sub >= 12 && sub <= 15) {
        v = cfg->tunnel_flag == 1 ? kIgnore : like_type6();
      } else if (sub == 16) {
        if (b0 >= 12 && b0 <= 15) {
          uint8_t const lvl = MDB_get_transport_tunnel_category_restriction_level(cfg);
          v = (!x || cfg->tunnel_cat == 0 || lvl == 0) ? kIgnore : Hazard(lvl, b0);
        } else {
          v = (!x || cfg->hazmat == 0) ? kIgnore : Hazard(cfg->hazmat, b0);
        }
      } else {
        v = like_type6();
      }
      // Being near is enough for these subtypes, even without a time record.
      if (sub >= 9 && sub <= 16 && near) v = kIgnore;
      break;
    default: return kApplies;
  }
  // Runs last and overrides an applying verdict: subtype 10 binds only vehicles of class 2, 4 or
  // 5.
  if (v == kApplies && sub == 10) {
    uint8_t const h = cfg->hazmat;
    v = (h == 2 || h == 4 || h == 5) ? kApplies : kIgnore;
  }
  return v;
}
