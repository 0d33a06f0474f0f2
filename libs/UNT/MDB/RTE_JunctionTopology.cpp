/*
 * Ranks the links at a route node against the road the route takes, and reads guidance attributes
 * and sign presence for a stretch of a link. Headings are eight-bit, 256 steps to the circle, so
 * differences wrap by themselves and adding 128 reverses a direction. The counting first finds the
 * arriving and leaving records, derives the heading straight ahead from them, then makes one pass
 * for the link nearest to it and another for the links competing with the leaving one. Usage kinds
 * and names come through a callback, so the counting itself needs no map. The T junction test uses
 * the same heading arithmetic on the same records.
 */
#include "RTE_JunctionTopology.h"

#include <cstring>

#include "MDB_LinkRouting.h"
#include "MDB_NetLinks.h"
#include "MDB_NodeAccess.h"
#include "MDB_RestrictionCosts.h"
#include "MDB_RoadSigns.h"

namespace rte_junction_topology {

constexpr uint8_t kPedestrian = 4;

uint8_t Fwd(MDB_adj_node_info_type const& a) { return (a.adj_flags & kMdbAdjForward) ? 1 : 0; }
uint8_t ClassCode(MDB_adj_node_info_type const& a) { return (a.adj_class >> 2) & 0x1F; }
uint8_t SpeedClass(MDB_adj_node_info_type const& a) { return (a.adj_flags >> 14) & 7; }
uint8_t RoadClass(MDB_adj_node_info_type const& a) { return (a.adj_flags >> 28) & 7; }
// The unsigned gap between two headings, folded to 0-128.
uint8_t Fold(uint8_t d) { return d > 128 ? static_cast<uint8_t>(256 - d) : d; }
// The limit is inclusive and works across the wrap: heading 250 against centre 10 differs by 240,
// which folds to 16.
bool InWindow(uint8_t heading, uint8_t centre, unsigned half) { return Fold(static_cast<uint8_t>(heading - centre)) <= half; }

}  // namespace rte_junction_topology

unsigned rte_topo_map_link_info(void* ctx, uint32_t link, uint8_t* usage, uint32_t* name) {
  auto* map = static_cast<MDB_work_area_tag_type*>(ctx);
  MDB_KeepLevel_t keep(map);
  map->cur_lvl = map->min_lvl;
  MDB_ulnk_hdr_type hdr;
  hdr.lnk_ofs = link;
  // The name is written once the header is read, so it may be set even when the routing
  // information then fails and its status is returned.
  if (unsigned const s = MDB_get_lnk_hdr(map, &hdr, 0, nullptr, 0)) return s;
  *name = hdr.names[0].lbl_ofs;
  uint8_t road = 0;
  return MDB_get_lnk_rte_info(map, &hdr, &road, nullptr, usage, nullptr, nullptr);
}

unsigned rte_count_topology(MDB_adj_node_info_type const* adj, uint8_t cnt, uint32_t node, uint8_t angle,
                            _guidance_link_info_type const* in, _guidance_link_info_type const* out,
                            rte_topo_node_type const* setting, rte_topo_src_type const* src, rte_topology_type* t,
                            uint8_t* in_unique, uint8_t* out_unique) {
  using namespace rte_junction_topology;
  *t = rte_topology_type{};
  t->node_id = node;
  t->alt_node = 0xFFFFFFFF;
  t->alt_link = 0xFFFFFFFF;
  t->oth_min_cls = 5;
  // 128 is the largest folded gap and the later test is strict, so a competitor exactly opposite
  // to straight ahead never becomes the alternative.
  t->comp_min_dev = 128;
  t->adj_cnt = cnt;
  *in_unique = 0;
  *out_unique = 0;
  bool const ped = setting->vehicle_kind == kPedestrian;

  int in_ndx = -1, out_ndx = -1;
  unsigned in_links = 0, out_links = 0;
  for (int j = 0; j < cnt; ++j) {
    if (adj[j].adj_link == in->gl_link) {
      ++in_links;
      // Records describe links as seen leaving this node, so the arriving link shows the opposite
      // direction flag to the route's, while the leaving link shows the same one. The counts
      // ignore direction, so a link listed twice is not unique.
      if (in_ndx < 0 && Fwd(adj[j]) != in->gl_fwd) in_ndx = j;
    }
    if (adj[j].adj_link == out->gl_link) {
      ++out_links;
      if (out_ndx < 0 && Fwd(adj[j]) == out->gl_fwd) out_ndx = j;
    }
  }
  *in_unique = in_links == 1;
  *out_unique = out_links == 1;
  uint8_t const out_heading = out_ndx >= 0 ? adj[out_ndx].heading : 0;
  uint8_t inc = 0;  // the heading straight ahead
  if (in_ndx >= 0) {
    t->in_adj = adj[in_ndx];
    t->in_found = 1;
    // The arriving record points back along the route, hence the half turn. Without it the heading
    // is rebuilt from the turn: leaving at 80 with angle 64 gives 16.
    inc = static_cast<uint8_t>(adj[in_ndx].heading + 128);
  } else if (out_ndx >= 0) {
    inc = static_cast<uint8_t>(out_heading - angle);
  }

  // The window around the leaving heading in which other links compete with it.
  bool const ring_in = in->gl_usage == RTE_USAGE_RING, ring_out = out->gl_usage == RTE_USAGE_RING;
  // Later lines override earlier ones, so leaving a ring by a ramp uses 127, not 48. At 127 every
  // heading competes except the one exactly opposite to the leaving road.
  unsigned half = 32;
  if (out->gl_usage == RTE_USAGE_RAMP) half = 48;
  if (ring_in && !ring_out) half = 127;
  if (ring_in && ring_out) half = 32;
  unsigned const wide = half + 16;

  // Counting over every record but the arriving one.
  for (int j = 0; j < cnt; ++j) {
    if (j == in_ndx) continue;
    MDB_adj_node_info_type const& a = adj[j];
    ++t->choice_cnt;
    bool const against = !ped && (a.adj_flags & kMdbAdjOneWayAgainst);
    bool const usable = !against;
    if (usable) ++t->two_way_cnt;
    uint8_t const d = Fold(static_cast<uint8_t>(a.heading - inc));
    if (d <= 80) {
      if (usable) ++t->ahead_cnt;
      // On a dual carriageway T, records with type bit 0x8000 count even against their one-way
      // direction, so both halves of the crossing road are seen. A link exactly straight ahead
      // enters neither the near nor the far count.
      bool const considered = usable || (setting->dual_t && (a.adj_type_bits & 0x8000));
      if (considered && a.heading != inc) {
        if (d <= 48) ++t->ahead_near_cnt;
        else ++t->ahead_far_cnt;
      }
    }
    if (!usable) continue;
    uint8_t const best = Fold(static_cast<uint8_t>(t->near_adj.heading - inc));
    if (!t->near_found || d < best) {
      t->near_adj = a;
      t->near_found = 1;
      t->near_ties = 0;
    } else if (d == best) {
      ++t->near_ties;
      // On a tie the leaving link takes over as nearest, so that out_is_near holds for it whatever
      // the record order.
      if (j == out_ndx) t->near_adj = a;
    }
  }
  // With no usable link to leave by, the fields below keep their initial values, minor_only and
  // ramp_only included.
  if (!t->near_found) return 0;

  // The difference wraps: leaving at 10 with the nearest at 250 gives 16, which is to the right.
  // Values from 225 are 1 to 31 steps to the left; larger gaps set none of the three flags.
  uint8_t const rel = static_cast<uint8_t>(out_heading - t->near_adj.heading);
  t->out_is_near = rel == 0;
  t->out_right_of_near = rel >= 1 && rel <= 31;
  t->out_left_of_near = rel >= 225;
  // Assumed until a link passes the filters below; the leaving ramp itself is included in
  // ramp_oth_cnt.
  t->minor_only = 1;
  if (out->gl_usage == RTE_USAGE_RAMP) {
    t->ramp_only = 1;
    ++t->ramp_oth_cnt;
  }
  bool any_wide = false;
  for (int j = 0; j < cnt; ++j) {
    if (j == in_ndx || j == out_ndx) continue;
    MDB_adj_node_info_type const& a = adj[j];
    if (!ped && (a.adj_flags & kMdbAdjOneWayAgainst)) continue;
    // A set access bit closes the link to that kind of vehicle.
    uint16_t const acc = rte_adj_access_bits(&a);
    // For vehicle kinds 0 and 6, a class 14 link closed to both is passed over before it can clear
    // minor_only or enter a count.
    if (ClassCode(a) == 14 && (setting->vehicle_kind == 0 || setting->vehicle_kind == 6) &&
        mdb_is_access_flag_set(0, acc, setting->access_mask) && mdb_is_access_flag_set(6, acc, setting->access_mask))
      continue;
    t->minor_only = 0;
    uint8_t const spd = SpeedClass(a), cls = RoadClass(a);
    if (spd > t->oth_max_spd) t->oth_max_spd = spd;
    if (cls > t->oth_max_cls) t->oth_max_cls = cls;
    if (cls < t->oth_min_cls) t->oth_min_cls = cls;
    uint8_t const d = Fold(static_cast<uint8_t>(a.heading - inc));
    // The wider window feeds only far_max_cls and any_wide. It contains the narrow one, so every
    // competitor has also been counted here.
    if (InWindow(a.heading, out_heading, wide) || d <= 16) {
      any_wide = true;
      if (cls > t->far_max_cls) t->far_max_cls = cls;
    }
    if (!(InWindow(a.heading, out_heading, half) || d <= 16)) continue;
    ++t->comp_cnt;
    bool ramp = false, ring = false;
    if (a.adj_link == 0xFFFFFFFF) {
      // A record without a link cannot be shown to be a ramp, yet it still competes and gets a
      // side below.
      t->ramp_only = 0;
    } else {
      uint8_t usage = 0;
      uint32_t name = 0;
      if (src && src->link_info) {
        // An error leaves the topology partly filled.
        if (unsigned const s = src->link_info(src->ctx, a.adj_link, &usage, &name)) return s;
      }
      ramp = usage == RTE_USAGE_RAMP;
      ring = usage == RTE_USAGE_RING;
      if (ramp) ++t->comp_ramp_cnt;
      else t->ramp_only = 0;
      if (in->gl_name == out->gl_name && out->gl_name == name) ++t->same_name_cnt;
    }
    uint16_t const mask = setting->access_mask;
    uint16_t const word = static_cast<uint16_t>((acc | setting->restr6_bits) & mask);
    // With mask 0x3FF the two patterns are 0x1F1 and 0x1F5: every bit closed except 1, 3 and 9,
    // with bit 2 either way.
    if (word == (mask & 0xFDF1) || word == (mask & 0xFDF5)) ++t->carpool_cnt;
    // The gap is measured from straight ahead, not from the leaving road, and the first of equal
    // gaps is kept.
    if (d < t->comp_min_dev) {
      t->comp_min_dev = d;
      t->alt_node = a.adj_node;
      t->alt_link = a.adj_link;
      t->alt_type = ClassCode(a);
    }
    uint8_t const side = static_cast<uint8_t>(a.heading - out_heading);
    if (side == 0) {
      ++t->same_cnt;
      if (ramp) ++t->same_ramp_cnt;
    } else if (side > 128) {
      ++t->left_cnt;
      if (ramp) ++t->left_ramp_cnt;
      if (ring) ++t->left_ring_cnt;
    } else {
      ++t->right_cnt;
      if (ramp) ++t->right_ramp_cnt;
      if (ring) ++t->right_ring_cnt;
    }
  }

  // Among ramps only: every other link is checked, and without competitors the side counts
  // take any usable ramp close to the leaving link or to straight ahead.
  if (t->ramp_only) {
    // This pass also looks at links the filters above skipped, such as those closed by one-way
    // direction. A missing link or source leaves usage 0 and ends the ramp-only state.
    for (int j = 0; j < cnt && t->ramp_only; ++j) {
      if (j == in_ndx || j == out_ndx) continue;
      uint8_t usage = 0;
      uint32_t name = 0;
      if (adj[j].adj_link != 0xFFFFFFFF && src && src->link_info) {
        if (unsigned const s = src->link_info(src->ctx, adj[j].adj_link, &usage, &name)) return s;
      }
      if (usage == RTE_USAGE_RAMP) ++t->ramp_oth_cnt;
      else t->ramp_only = 0;
    }
    if (t->ramp_only && any_wide && t->comp_cnt == 0) {
      for (int j = 0; j < cnt; ++j) {
        if (j == in_ndx || j == out_ndx) continue;
        MDB_adj_node_info_type const& a = adj[j];
        if (!ped && (a.adj_flags & kMdbAdjOneWayAgainst)) continue;
        uint8_t const d = Fold(static_cast<uint8_t>(a.heading - inc));
        // Wider around straight ahead than the competitor test: a ramp 24 from straight ahead and
        // 60 from the leaving one failed that test (16 and 48) but is taken here. No usage check
        // is needed, since ramp_only has established that the others are ramps.
        if (!(InWindow(a.heading, out_heading, 48) || d <= 32)) continue;
        uint8_t const side = static_cast<uint8_t>(a.heading - out_heading);
        if (side == 0) {
          ++t->same_cnt;
          ++t->same_ramp_cnt;
        } else if (side > 128) {
          ++t->left_cnt;
          ++t->left_ramp_cnt;
        } else {
          ++t->right_cnt;
          ++t->right_ramp_cnt;
        }
      }
    }
  }
  return 0;
}

// Both *in_out and *out_flag are read before they are necessarily written, so they must be set
// before the call.
uint8_t is_qualified_for_doubly_digitized_t_junc(MDB_adj_node_info_type const* adj, uint8_t cnt, uint8_t const* gdn_bit0,
                                                 uint8_t ref, uint8_t vehicle_kind, uint8_t* in_out, uint8_t* out_flag,
                                                 uint8_t* out_ndx) {
  using rte_junction_topology::Fold;
  if (ref >= cnt) return 0;
  MDB_adj_node_info_type const& r = adj[ref];
  uint8_t const ahead = static_cast<uint8_t>(r.heading + 128);
  bool const ped = vehicle_kind == rte_junction_topology::kPedestrian;
  unsigned cross = 0;
  bool opposite = false;
  for (uint8_t j = 0; j < cnt; ++j) {
    bool const bit0 = gdn_bit0 && (gdn_bit0[j] & 1);
    if (j == ref) {
      if (bit0) {
        *in_out = 0;
        *out_flag = 1;
        *out_ndx = ref;
      }
      continue;
    }
    MDB_adj_node_info_type const& a = adj[j];
    bool const usable = ped || !(a.adj_flags & kMdbAdjOneWayAgainst);
    uint8_t const d = Fold(static_cast<uint8_t>(a.heading - ahead));
    // The same 49 to 80 band as ahead_far_cnt, on either side of straight ahead.
    if ((usable || (a.adj_type_bits & 0x8000)) && d >= 49 && d <= 80) ++cross;
    // Folded gaps end at 128, so this means within 16 of the reference's own heading: the other
    // carriageway beside it.
    if (d >= 112 && d <= 143 && (a.adj_type_bits & 0x8000) && (r.adj_type_bits & 0x8000)) opposite = true;
    if (usable && bit0 && d <= 16) {
      // A further marked record toggles the flag, so two candidates cancel each other and the node
      // does not qualify.
      if (!*out_flag) {
        *out_flag = 1;
        *out_ndx = j;
      } else {
        *out_flag = 0;
      }
    }
  }
  // The record count must match exactly: two cross links, the reference, one more road while
  // *in_out is set, and the opposite carriageway if found.
  unsigned const want = (*in_out ? 4u : 3u) + (opposite ? 1u : 0u);
  return cross == 2 && *out_flag && cnt == want ? 1 : 0;
}

unsigned is_guidance_seg(MDB_work_area_tag_type* map, MDB_ulnk_hdr_type* hdr, uint32_t a, uint32_t b, uint8_t mask,
                         uint8_t* sign, uint16_t* seg_a, uint16_t* seg_b, uint8_t* attr_a, uint8_t* attr_b) {
  *sign = 0;
  *seg_a = 0xFFFF;
  *seg_b = 0xFFFF;
  *attr_a = 0;
  *attr_b = 0;
  uint32_t pos = 0;
  uint8_t kind = 0, has_signs = 0;
  if (unsigned const s = MDB_get_seg_guidance_offset(map, hdr, &pos, &kind, &has_signs)) return s;
  // With nothing stored, the segment indices stay 0xFFFF, and the point lookups are saved.
  if (kind == 0 && !has_signs) return 0;
  uint16_t ia = 0, ib = 0;
  if (unsigned const s = MDB_get_node_segpoint_idx(map, a, hdr, &ia, nullptr)) return s;
  if (unsigned const s = MDB_get_node_segpoint_idx(map, b, hdr, &ib, nullptr)) return s;
  *seg_a = ia;
  *seg_b = ib;
  // Attributes are looked up in ascending point order and handed back in the order of a and b. For
  // a at 5 and b at 2, segments 2 and 4 are read and a gets the value of segment 4.
  bool const swapped = ib < ia;
  uint16_t const lo = swapped ? ib : ia, hi = swapped ? ia : ib;
  uint8_t lo_attr = 0, hi_attr = 0;
  if (kind != 0) {
    uint8_t x = 0;
    if (unsigned const s = MDB_get_seg_guidance_attrs(map, pos, kind, lo, &x)) return s;
    if (x & mask) lo_attr = x & mask;
    // Neighbouring points share one segment, so a second read would give the same value.
    if (hi == lo + 1) {
      hi_attr = lo_attr;
    } else if (hi != 0) {
      // hi is at least 1 here; at 0, hi - 1 would wrap to 65535.
      x = 0;
      if (unsigned const s = MDB_get_seg_guidance_attrs(map, pos, kind, static_cast<uint16_t>(hi - 1), &x)) return s;
      if (x & mask) hi_attr = x & mask;
    }
  }
  *attr_a = swapped ? hi_attr : lo_attr;
  *attr_b = swapped ? lo_attr : hi_attr;
  if (has_signs) {
    MDB_rte_sign_sws_type sws;
    sws.lo_pnt_idx = lo;
    sws.hi_pnt_idx = hi;
    sws.lnk_id = hdr->lnk_ofs;
    // Any status other than 0 counts as no sign and is not passed on.
    if (MDB_get_1st_road_sign(map, &sws) == 0) *sign = 1;
  }
  return 0;
}

unsigned get_guidance_seg(MDB_work_area_tag_type* map, uint32_t a, uint32_t b, uint32_t link, uint8_t mask,
                          uint8_t* attr_a) {
  *attr_a = 0;
  MDB_ulnk_hdr_type hdr;
  hdr.lnk_ofs = link;
  if (unsigned const s = MDB_get_lnk_hdr(map, &hdr, 0, nullptr, 0)) return s;
  uint8_t sign = 0, attr_b = 0;
  uint16_t sa = 0, sb = 0;
  if (is_guidance_seg(map, &hdr, a, b, mask, &sign, &sa, &sb, attr_a, &attr_b) != 0) *attr_a = 0;
  return 0;
}
