/*
 * Picks the manoeuvre code for one junction from the turn angle, the values of the arriving and
 * leaving links and the counted topology of the node. rte_get_maneuver_type asks Decide, which
 * settles restrictions, ferries, rings, sharp turns and ramps in that order and leaves
 * near-straight road-to-road cases to BetweenRoads and its KeepRule. A result of 0 means a quiet
 * node. The two rte_apply functions work on the finished manoeuvre byte, whose low bits are the
 * type and whose high bits carry flags or a ring exit number. Nothing is kept here between calls;
 * the ring counters belong to the caller.
 */
#include "RTE_ManeuverTypes.h"

#include "MDB_RouteConfig.h"
#include "RTE_JunctionTopology.h"

namespace rte_maneuver_types {

bool InRange(uint8_t a, unsigned lo, unsigned hi) { return a >= lo && a <= hi; }
// Angles have 256 steps with 0 straight on, right turns counting up from 1 and left turns down
// from 255, so a band around straight on is two ranges: 32 to the right is 32, 32 to the left is
// 224.
bool Within32(uint8_t a) { return a <= 32 || a >= 224; }
bool Within31(uint8_t a) { return a <= 31 || a >= 225; }
bool Within16(uint8_t a) { return a <= 16 || a >= 240; }
bool SideBand(uint8_t a) { return InRange(a, 32, 48) || InRange(a, 208, 224); }
bool Outside48_208(uint8_t a) { return a < 48 || a > 208; }
// Both 0 and all ones stand for a link without a name.
bool Named(uint32_t name) { return name != 0 && name != 0xFFFFFFFF; }
// The class code of a link type in an adjacency record.
uint8_t ClassCode(MDB_adj_node_info_type const& adj) { return (adj.adj_class >> 2) & 0x1F; }

// The guidance attribute of the nearest competitor at the node, masked with 16; 16 when
// there is none or it cannot be read. Without a map the caller's value.
uint8_t CompetitorAttr(MDB_work_area_tag_type* map, rte_mnvr_links_type const* l, rte_topology_type const* t) {
  if (t->alt_node == 0xFFFFFFFF || t->alt_link == 0xFFFFFFFF) return 16;
  if (map == nullptr) return l->comp_attr & 16;
  uint8_t attr = 0;
  if (get_guidance_seg(map, t->node_id, t->alt_node, t->alt_link, 16, &attr) != 0) return 16;
  return attr & 16;
}

// The keep rule towards one side (right: keep right, its mirror keep left). 0xFF when the
// rule does not apply.
uint8_t KeepRule(bool right, MDB_work_area_tag_type* map, uint8_t a, uint8_t T, rte_mnvr_links_type const* l,
                 rte_topology_type const* t, uint8_t cur_map) {
  // Two unnamed links with equal labels also count as the same road here; callers that need a real
  // name test Named as well.
  bool const same = l->name_in == l->name_out;
  bool const near_branch = t->out_is_near || t->out_left_of_near || t->out_right_of_near;
  uint8_t const spd_gap = l->spd_out > t->oth_max_spd ? l->spd_out - t->oth_max_spd : t->oth_max_spd - l->spd_out;
  uint8_t const far_ramp = right ? t->left_ramp_cnt : t->right_ramp_cnt;
  uint8_t const far_cnt = right ? t->left_cnt : t->right_cnt;
  uint8_t const near_cnt = right ? t->right_cnt : t->left_cnt;
  // Needs a non-ramp branch on the far side and nothing on the near side. The right and left forms
  // therefore exclude each other, and BetweenRoads may try them in either order.
  if (!(far_ramp < far_cnt && near_cnt == 0 && near_branch && Within31(a))) return 0xFF;
  // A clear speed class difference makes the keep needless. Classes 4 against 2 pass the last test
  // because 2 is below 3; classes 5 against 3 do not, since both are at least 3 and the gap of 2
  // is not above 2.
  bool const exempt = spd_gap >= 2 && (same || T != 0 || t->comp_min_dev > 16) && (!same || t->same_name_cnt == 0) &&
                      (l->spd_out < 3 || t->oth_max_spd < 3 || spd_gap > 2);
  if (exempt) return 0xFF;
  uint8_t const keep = right ? RTE_MNVR_KEEP_RIGHT : RTE_MNVR_KEEP_LEFT;
  if (cur_map) return right ? RTE_MNVR_SLIGHT_RIGHT : RTE_MNVR_SLIGHT_LEFT;
  if (!same) return keep;
  uint8_t const comp_attr = CompetitorAttr(map, l, t);
  // An unreadable or absent competitor counts as carrying attribute 16, which leads here: the keep
  // is then given at once if the leaving link carries 16 too, and otherwise the class tests below
  // decide.
  if (l->spd_out < 4 || (comp_attr & 16)) {
    if (l->attr_out & 16) return keep;
  } else if (!(is_hwy_with_non_hwy_alternative(t) && !(l->attr_out & 16))) {
    return keep;
  }
  // From here the road keeps its name and the leaving link lacks attribute 16. The result is 0, a
  // decided quiet node, and not 0xFF, which would let the caller's later rules run.
  if (t->same_name_cnt == 0) return 0;
  unsigned const cls_gap = l->cls_out > t->far_max_cls ? l->cls_out - t->far_max_cls : t->far_max_cls - l->cls_out;
  if (cls_gap >= 2 && l->cls_out == l->cls_in) return 0;
  return (!(comp_attr & 16) && a != 0 && t->far_max_cls != 0) ? keep : 0;
}

// Near-straight between two roads that are neither ramps, ferries nor roundabouts.
uint8_t BetweenRoads(MDB_rte_cfg_type const* cfg, MDB_work_area_tag_type* map, uint8_t a, uint8_t T,
                     rte_mnvr_links_type const* l, rte_topology_type const* t, uint8_t cur_map, uint8_t prev_type,
                     uint32_t prev_len) {
  bool const same = l->name_in == l->name_out;
  bool const named = Named(l->name_in);
  bool const near_branch = t->out_is_near || t->out_left_of_near || t->out_right_of_near;
  if (t->keep_restr) {
    // Ramps are looked at before all branches, so a ramp on one side alone decides the keep even
    // when ordinary roads lie on both sides.
    if (T == 0) {
      if (t->right_ramp_cnt && !t->left_ramp_cnt && !t->same_ramp_cnt) return RTE_MNVR_KEEP_LEFT;
      if (t->left_ramp_cnt && !t->right_ramp_cnt && !t->same_ramp_cnt) return RTE_MNVR_KEEP_RIGHT;
      if (t->right_cnt && !t->left_cnt && !t->same_cnt) return RTE_MNVR_KEEP_LEFT;
      if (t->left_cnt && !t->right_cnt && !t->same_cnt) return RTE_MNVR_KEEP_RIGHT;
    }
  } else {
    if (t->comp_cnt && t->comp_cnt == t->comp_ramp_cnt && near_branch && Within31(a)) return 0;
    if (t->comp_cnt && t->comp_cnt == t->carpool_cnt && near_branch && Within31(a)) return 0;
    // Both negated terms fail when the name changes, so this holds for a road that keeps its name,
    // and with near ties it must also outrank the others. With cls_out 4 the node falls quiet
    // against a class 2 rival (4 >= 2 + 2) but not against class 3.
    if (t->out_is_near && !(t->near_ties && (!same || t->oth_max_cls >= l->cls_out)) && !(t->near_ties == 0 && !same)) {
      if (named && Within32(a) && (l->attr_in == 0 || l->attr_out == 0 || Within16(a) || t->adj_cnt > 1) &&
          (t->oth_max_cls == 0 || l->cls_out >= t->oth_max_cls + 2))
        return 0;
    }
    if (t->far_max_cls == 0 && same && named && t->two_way_cnt > 1 && l->cls_out >= 2 && Within32(a)) return 0;
  }
  uint8_t r = KeepRule(true, map, a, T, l, t, cur_map);
  if (r != 0xFF) return r;
  r = KeepRule(false, map, a, T, l, t, cur_map);
  if (r != 0xFF) return r;
  if (t->out_is_near) {
    // Attributes on both links make a bend of 17 or more count as a turn, ahead of the quiet rules
    // below.
    if (l->attr_in && l->attr_out && InRange(a, 17, 239)) return T;
    bool S = false;
    if (same && t->near_ties == 0) {
      // Decide has already answered 49 to 207, so of the angles it passes on, just 48 and 208 get
      // beyond this test.
      if (Outside48_208(a)) return 0;
      S = true;
    }
    if (same && t->near_ties && t->oth_max_cls <= l->cls_out && t->oth_max_spd <= l->spd_out && Outside48_208(a))
      return 0;
    if (!same && t->near_ties == 0) S = true;
    if (t->near_ties && t->comp_cnt == t->comp_ramp_cnt && Within31(a) && !S) return 0;
    if (S && Within31(a)) return 0;
    if (t->minor_only && ((cfg->guid_opt_j[1] && (Outside48_208(a) || same)) ||
                          (prev_type == RTE_MNVR_JUMP_SECOND && prev_len < 16)))
      return 0;
    if (Within32(a) && S && l->attr_out && !t->right_cnt && !t->left_cnt && !t->comp_cnt && !t->same_cnt) return 0;
    return T;
  }
  if (t->near_found) {
    // A change of name makes even a slight bend worth telling: angle 5 gives slight right, 250
    // slight left, while exactly 0 stays quiet.
    if (T == 0 && !same) {
      if (InRange(a, 1, 16)) return RTE_MNVR_SLIGHT_RIGHT;
      if (a >= 240) return RTE_MNVR_SLIGHT_LEFT;
    }
    return T;
  }
  if (!same) return T;
  return Within32(a) ? 0 : T;
}

uint8_t Decide(MDB_rte_cfg_type const* cfg, MDB_work_area_tag_type* map, uint8_t a, rte_mnvr_links_type const* l,
               rte_topology_type const* t, uint8_t cur_map, uint8_t prev_type, uint32_t prev_len, uint8_t left) {
  uint8_t const T = rte_get_turn_maneuver(a);
  bool const same = l->name_in == l->name_out;
  bool const named = Named(l->name_in);
  // The order of these tests is the priority: a restriction silences even a ferry, and a ferry
  // beats a ring, so a ferry leaving a ring is reported as boarding.
  if (t->no_mnvr_restr) return 0;
  if (l->usage_in == RTE_USAGE_FERRY) return l->usage_out == RTE_USAGE_FERRY ? 0 : RTE_MNVR_FERRY_OFF;
  if (l->usage_out == RTE_USAGE_FERRY) return RTE_MNVR_FERRY_ON;
  if (l->usage_in == RTE_USAGE_RING) {
    if (l->usage_out == RTE_USAGE_RING) return 0;
    // A first guess at the ring's direction, which rte_apply_ring_exit may turn round from the
    // exits counted on the way.
    return t->right_ring_cnt ? RTE_MNVR_RING_EXIT_CW : RTE_MNVR_RING_EXIT_ACW;
  }
  if (l->usage_out == RTE_USAGE_RING) return RTE_MNVR_RING_ENTER;
  if (InRange(a, 49, 207)) {
    // The U-turn band lies on the side away from the driving side: 128 to 159 (back and to the
    // left) when driving on the right, 97 to 128 when driving on the left.
    if (same && l->both_w_b3 && ((!left && InRange(a, 128, 159)) || (left && InRange(a, 97, 128))))
      return RTE_MNVR_UTURN;
    if (cur_map && cfg->guid_opt_j[1] && same && t->minor_only && !InRange(a, 97, 159)) return 0;
    if (cfg->guid_opt_j[1] && same && named && t->minor_only && !(l->attr_out & 1) && !t->keep_restr &&
        !InRange(a, 96, 160))
      return 0;
    return T;
  }
  bool const ramp_in = l->usage_in == RTE_USAGE_RAMP;
  bool const ramp_out = l->usage_out == RTE_USAGE_RAMP;
  bool const near_branch = t->out_is_near || t->out_left_of_near || t->out_right_of_near;
  // Past this point the angle is within 48 steps of straight on, which the ramp rules below rely
  // on.
  if (ramp_in && ramp_out) {
    if (t->comp_ramp_cnt) {
      // Ramps on both sides mean going between them. With ramps on one side the instruction is to
      // keep to the other, and keep right also covers competing ramps that are on neither side.
      if (t->right_ramp_cnt && t->left_ramp_cnt) return RTE_MNVR_STRAIGHT;
      return t->right_ramp_cnt ? RTE_MNVR_KEEP_LEFT : RTE_MNVR_KEEP_RIGHT;
    }
    if (t->out_is_near) {
      if (t->ahead_cnt < 2 || t->ramp_only) return 0;
      if (t->comp_cnt == 0) return RTE_MNVR_STRAIGHT;
      if (t->comp_cnt == t->right_cnt && t->comp_min_dev < 32) return RTE_MNVR_KEEP_LEFT;
      if (t->comp_cnt == t->left_cnt && t->comp_min_dev < 32) return RTE_MNVR_KEEP_RIGHT;
      return RTE_MNVR_STRAIGHT;
    }
    if (InRange(a, 1, 16)) return RTE_MNVR_SLIGHT_RIGHT;
    if (a >= 240) return RTE_MNVR_SLIGHT_LEFT;
    return T;
  }
  if (ramp_in) {
    if (t->ahead_cnt == 1 && t->adj_cnt > 2 && Within32(a)) return RTE_MNVR_LEAVE_RAMP;
    // With no competitors this is trivially true, so both uses below also require a nonzero count.
    bool const one_side = t->comp_cnt == t->left_cnt || t->comp_cnt == t->right_cnt;
    if ((t->comp_cnt && t->comp_ramp_cnt == 0 && one_side) ||
        (!t->out_is_near && Within32(a) && t->comp_ramp_cnt && t->comp_cnt == t->comp_ramp_cnt && one_side))
      return t->comp_cnt == t->left_cnt ? RTE_MNVR_KEEP_RIGHT : RTE_MNVR_KEEP_LEFT;
    if (t->minor_only && t->adj_cnt > 2 && t->near_found &&
        ((t->near_adj.adj_attr_lo & 0x20) || (l->spd_out > 4 && l->cls_out > 2 && Within16(a))))
      return RTE_MNVR_LEAVE_RAMP;
    if (a <= 31 || a >= 225)
      return (t->comp_cnt == 0 && (t->adj_cnt < 3 || (t->ahead_cnt > 1 && Within16(a)))) ? 0 : RTE_MNVR_LEAVE_RAMP;
    // What is left is 208 to 224 on this side and 32 to 48 on the other.
    if (a >= 128) return RTE_MNVR_LEFT;
    return RTE_MNVR_RIGHT;
  }
  if (ramp_out) {
    if (SideBand(a) || t->comp_cnt != t->comp_ramp_cnt) {
      bool const ang = near_branch ? ((t->near_ties == 0 || a == 0) && Within16(a)) : a == 0;
      if (ang && t->comp_ramp_cnt == 0 && t->comp_cnt > 1 && t->left_cnt && t->right_cnt) return RTE_MNVR_STRAIGHT;
      if (Outside48_208(a) && t->ahead_cnt == 1) return 0;
      // Between 33 and 48 steps to a side, the ramp instruction needs a fast, high-class arriving
      // road; otherwise the plain turn is given.
      if (Within32(a) || (l->spd_in > 4 && l->cls_in > 2)) return RTE_MNVR_RAMP;
      return T;
    }
    // Here the bend is under 32 steps and any competitors are all ramps.
    if (t->ahead_cnt == 1) return 0;
    if (t->comp_cnt == 0) return Within16(a) ? RTE_MNVR_STRAIGHT : RTE_MNVR_RAMP;
    if (t->right_ramp_cnt) return t->left_ramp_cnt ? RTE_MNVR_RAMP : RTE_MNVR_KEEP_LEFT;
    return RTE_MNVR_KEEP_RIGHT;
  }
  (void)same;
  (void)named;
  return BetweenRoads(cfg, map, a, T, l, t, cur_map, prev_type, prev_len);
}

}  // namespace rte_maneuver_types

// Sorts the angle into sectors that mirror left and right around 128, the exact reversal: 64 gives
// 2, its mirror 192 gives 6. Sector 0 is also the quiet code, so callers wanting a spoken straight
// on must substitute RTE_MNVR_STRAIGHT.
uint8_t rte_get_turn_maneuver(uint8_t a) {
  if (a <= 15 || a >= 241) return 0;
  if (a <= 31) return 1;
  if (a <= 96) return 2;
  if (a <= 127) return 3;
  if (a == 128) return 4;
  if (a <= 159) return 5;
  if (a <= 224) return 6;
  return 7;
}

// Compares link class codes: the nearest branch must share the arriving link's class, from 1 to 3,
// while the alternative is of type 4 to 12 other than 11.
uint8_t is_hwy_with_non_hwy_alternative(rte_topology_type const* topo) {
  uint8_t const near = rte_maneuver_types::ClassCode(topo->near_adj);
  uint8_t const in = rte_maneuver_types::ClassCode(topo->in_adj);
  return near == in && near >= 1 && near <= 3 && topo->alt_type >= 4 && topo->alt_type <= 12 && topo->alt_type != 11;
}

uint8_t rte_get_maneuver_type(MDB_rte_cfg_type const* cfg, MDB_work_area_tag_type* map, uint8_t angle,
                              rte_mnvr_links_type const* links, rte_topology_type const* topo, uint8_t cur_map,
                              uint8_t prev_type, uint32_t prev_len, uint8_t drive_left) {
  uint8_t r =
      rte_maneuver_types::Decide(cfg, map, angle, links, topo, cur_map, prev_type, prev_len, drive_left);
  uint8_t const T = rte_get_turn_maneuver(angle);
  // With a single choice the instruction is dropped, ring manoeuvres included; U-turns and ferries
  // stay.
  if (cfg->guid_opt_j[1] && r != 0 && r != RTE_MNVR_UTURN && r != RTE_MNVR_FERRY_ON && r != RTE_MNVR_FERRY_OFF &&
      topo->choice_cnt == 1 && !topo->keep_restr)
    r = 0;
  // A keep restriction brings back an instruction even where Decide returned 0 for no_mnvr_restr.
  // Angle 10 has sector 0 and so becomes straight on.
  if (topo->keep_restr && r == 0 && !cfg->guid_opt_j[2]) r = T != 0 ? T : uint8_t{RTE_MNVR_STRAIGHT};
  return r;
}

// Writes the counted exit number into a ring exit's byte and resets both counters. For other types
// it returns early, leaving the counters to go on adding up along the ring.
void rte_apply_ring_exit(uint8_t* mnvr, uint16_t* ring_right, uint16_t* ring_left) {
  uint8_t type = *mnvr & kRteMnvrTypeMask;
  if (type != RTE_MNVR_RING_EXIT_ACW && type != RTE_MNVR_RING_EXIT_CW) return;
  // When exits were counted on one side alone, that side settles the direction; with both or
  // neither counted the type stands.
  if (type == RTE_MNVR_RING_EXIT_CW && *ring_right && !*ring_left) type = RTE_MNVR_RING_EXIT_ACW;
  else if (type == RTE_MNVR_RING_EXIT_ACW && !*ring_right && *ring_left) type = RTE_MNVR_RING_EXIT_CW;
  unsigned const n = type == RTE_MNVR_RING_EXIT_ACW ? *ring_right : *ring_left;
  uint8_t const high = *mnvr & kRteMnvrSkipName;
  // The top two bits hold the number within a group of four: exit 3 is stored as 2, exit 6 as 1
  // with the far type. A count of 0 gives the same byte as exit 1, and from 9 on a plain turn
  // replaces the ring exit.
  if (n == 0) {
    *mnvr = high | type;
  } else if (n <= 4) {
    *mnvr = static_cast<uint8_t>(high | type | ((n - 1) << 6));
  } else if (n <= 8) {
    uint8_t const far = type == RTE_MNVR_RING_EXIT_ACW ? RTE_MNVR_RING_EXIT_ACW_FAR : RTE_MNVR_RING_EXIT_CW_FAR;
    *mnvr = static_cast<uint8_t>(high | far | ((n - 5) << 6));
  } else {
    *mnvr = static_cast<uint8_t>(high | (type == RTE_MNVR_RING_EXIT_ACW ? uint8_t{RTE_MNVR_RIGHT} : uint8_t{RTE_MNVR_LEFT}));
  }
  *ring_right = 0;
  *ring_left = 0;
}

// Refines a decided manoeuvre with what the previous entry and the link attributes add. The rules
// run in order, and those testing for type 0 fill nodes that earlier steps left quiet.
uint8_t rte_apply_node_rules(MDB_rte_cfg_type const* cfg, uint8_t mnvr, uint8_t angle,
                             rte_mnvr_links_type const* l, rte_topology_type const* t,
                             rte_mnvr_rule_ctx_type const* ctx) {
  using rte_maneuver_types::Within32;
  uint8_t type = mnvr & kRteMnvrTypeMask;
  uint8_t high = mnvr & ~kRteMnvrTypeMask;
  if (t->restr0_flag) type = RTE_MNVR_RESTR0;
  if (type == 0 && ctx->prev_type == RTE_MNVR_LEAVE_RAMP && !cfg->guid_opt_j[0] && ctx->prev_len_m < 500) {
    // After leaving a ramp with a right turn, ramps on the right alone call for keeping left, and
    // the mirror for a left turn; a previous angle of exactly 128 gives neither.
    if (t->left_ramp_cnt == 0 && t->right_ramp_cnt && ctx->prev_angle < 128) type = RTE_MNVR_KEEP_LEFT;
    else if (t->right_ramp_cnt == 0 && t->left_ramp_cnt && ctx->prev_angle >= 129) type = RTE_MNVR_KEEP_RIGHT;
  }
  if (type == RTE_MNVR_STRAIGHT && l->usage_out == RTE_USAGE_RAMP) {
    if (ctx->prev_type == 0 || ctx->prev_type == RTE_MNVR_LEAVE_RAMP || l->attr_in == 0) {
      high |= kRteMnvrExitBit;
    } else {
      // Falling quiet here still lets the attribute rules at the end give the node a new type.
      type = 0;
    }
  }
  if (type == RTE_MNVR_RAMP) {
    bool side;
    // Non-ramp branches on both sides, or no side branches, leave the angle to choose the side,
    // with the bit set for left. Otherwise a non-ramp branch on the right sets it: one road on the
    // right and none on the left gives left.
    if ((t->right_ramp_cnt < t->right_cnt && t->left_ramp_cnt < t->left_cnt) || (!t->right_cnt && !t->left_cnt))
      side = angle >= 129;
    else
      side = t->right_ramp_cnt < t->right_cnt || (!t->left_cnt && !t->same_cnt && t->right_cnt);
    bool const exit = (l->spd_in > 4 || (l->spd_in > 3 && l->cls_in > 1)) &&
                      (Within32(angle) || (l->spd_in > 4 && l->cls_in > 2));
    // Rebuilds the flags, so earlier side and exit bits are dropped and just the skip-name bit
    // survives.
    high = static_cast<uint8_t>((high & kRteMnvrSkipName) | (side ? kRteMnvrSideBit : 0) | (exit ? kRteMnvrExitBit : 0));
  }
  if (type == 0 && ctx->w_b12_out != ctx->w_b12_in && !t->no_mnvr_restr) {
    type = RTE_MNVR_ATTR_CHANGE;
    // The side bit marks the end of the attribute; without it the attribute begins or changes
    // value.
    if (ctx->w_b12_out == 0) high |= kRteMnvrSideBit;
  }
  if (type == 0 && cfg->guid_opt_a && ctx->w_b7_out && !ctx->w_b7_in && !t->no_mnvr_restr) type = RTE_MNVR_STRAIGHT;
  return static_cast<uint8_t>(high | type);
}
