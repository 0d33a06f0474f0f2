/*
 * Chooses the way on from a node by heading in two scans: the first keeps the adjacency that turns
 * least, the second looks for a rival about as straight and gives the choice up when it finds one.
 * One matcher derives the direction of travel from the adjacency the road arrives by, the other is
 * handed a heading. The road walk places its start through the caller's readers, then feeds each
 * node's adjacencies to the first matcher until the distance is used up or no clear way on
 * remains. Nothing is kept between calls.
 */
#include "MDB_StraightAdj.h"

#include "MDB_NetLinks.h"
#include "MDB_NodeAdjacency.h"

namespace mdb_straight_adj {

// All ones stands for no link as well as for no node.
constexpr uint32_t kNone = 0xFFFFFFFF;
constexpr uint8_t kSpecialKind = 3;
constexpr uint8_t kMaxAdjs = 30;

// 0 and the kind, or the reader's error.
unsigned KindOf(MDB_work_area_tag_type* map_wa, MDB_ulnk_hdr_type* hdr, MDB_lnk_kind_reader_type const* kinds,
                uint32_t link, uint8_t* kind) {
  *kind = 0;
  if (kinds == nullptr || kinds->fn == nullptr) return 0;
  return kinds->fn(kinds->ctx, map_wa, hdr, link, kind);
}

// The class is the three bits 28 to 30 of the flags, so 0 to 7.
uint8_t LinkClass(MDB_adj_node_info_type const& a) { return static_cast<uint8_t>((a.adj_flags >> 28) & 7); }

// The direction of use decides which one-way flag bars an adjacency: forwards the one against,
// backwards the one along.
bool Unusable(MDB_adj_node_info_type const& a, bool use_rev) {
  return (a.adj_flags & (use_rev ? kMdbAdjOneWayAlong : kMdbAdjOneWayAgainst)) != 0;
}

}  // namespace mdb_straight_adj

uint8_t mdb_heading_deviation(uint8_t h1, uint8_t h2) {
  // The difference wraps modulo 256, so both orders give the same result: 10 and 250 give 16
  // directly, 250 and 10 give 240, folded to 256 - 240 = 16.
  uint8_t const d = static_cast<uint8_t>(h1 - h2);
  return d > 128 ? static_cast<uint8_t>(256 - d) : d;
}

uint8_t MDB_find_straight_adj_bidirectional(MDB_work_area_tag_type* map_wa, MDB_adj_node_info_type const* adjs,
                                            uint8_t cnt, MDB_ulnk_hdr_type* hdr, uint8_t in_ndx, uint8_t* out_ndx,
                                            uint8_t allow_unknown, uint8_t max_dev, uint8_t use_rev,
                                            MDB_lnk_kind_reader_type const* kinds, uint8_t* dev_out) {
  using namespace mdb_straight_adj;
  *out_ndx = cnt;
  if (cnt == 0 || in_ndx >= cnt) return 0;
  MDB_adj_node_info_type const& in = adjs[in_ndx];
  uint8_t kind_in;
  if (KindOf(map_wa, hdr, kinds, in.adj_link, &kind_in) != 0) return 0;
  // Headings point away from the node, so travel through it goes half a turn from the arriving
  // adjacency's heading: 0x20 becomes 0xA0.
  uint8_t const target = in.heading ^ 0x80;
  uint8_t const class_in = LinkClass(in);
  uint8_t best_dev = 128, best_class = 0;
  bool best_on_link = false;
  for (uint8_t j = 0; j < cnt; ++j) {
    MDB_adj_node_info_type const& c = adjs[j];
    if (j == in_ndx || (c.adj_node == kNone && allow_unknown == 0) || Unusable(c, use_rev != 0)) continue;
    uint8_t const dev = mdb_heading_deviation(c.heading, target);
    bool const on_link = c.adj_link == in.adj_link;
    // With two adjacencies the other one is the only way on, so the limit of 32 (45 degrees) is
    // lifted; a deviation of exactly 128 still loses to the starting best_dev unless it is on the
    // same link.
    bool const close = dev <= 32 || cnt == 2;
    // An adjacency of the arriving link itself beats a straighter one found earlier, and the break
    // below keeps later ones from replacing it.
    if (!(close && (dev < best_dev || on_link))) continue;
    uint8_t kind = kind_in, cls = class_in;
    if (!on_link && c.adj_link != kNone) {
      // A link whose kind cannot be read is no candidate here, but the rival scan below counts it
      // as kind 0, so it can still refuse the choice.
      if (KindOf(map_wa, hdr, kinds, c.adj_link, &kind) != 0) continue;
      cls = LinkClass(c);
    }
    if (kind == kSpecialKind && kind_in != kSpecialKind) continue;
    *out_ndx = j;
    best_dev = dev;
    best_class = cls;
    best_on_link = on_link;
    if (on_link) break;
  }
  if (*out_ndx == cnt) return 0;
  // Another way out about as straight makes the choice ambiguous.
  for (uint8_t k = 0; k < cnt; ++k) {
    MDB_adj_node_info_type const& c = adjs[k];
    if (k == in_ndx || k == *out_ndx || (c.adj_flags & kMdbAdjOneWayAgainst) != 0) continue;
    uint8_t const dev = mdb_heading_deviation(c.heading, target);
    // A rival turns off no straighter than the choice (a straighter one lost in the scan) and
    // by at most the tolerance more.
    if (dev < best_dev || dev > best_dev + max_dev || dev >= 48) continue;
    uint8_t kind = kind_in, cls = class_in;
    if (c.adj_link != in.adj_link && c.adj_link != kNone) {
      if (KindOf(map_wa, hdr, kinds, c.adj_link, &kind) != 0) kind = 0;
      cls = LinkClass(c);
    }
    // The kind and class tests spare a rival only when the choice stays on the arriving link;
    // otherwise an adjacency that gets this far refuses it.
    bool const rivals = (kind != kSpecialKind || kind_in == kSpecialKind) && cls >= best_class;
    if (rivals || !best_on_link) {
      *out_ndx = cnt;
      return 0;
    }
  }
  // Written on success only; after a refusal the caller's value is untouched.
  if (dev_out != nullptr) *dev_out = best_dev;
  return 1;
}

uint8_t MDB_find_straight_adj(MDB_work_area_tag_type* map_wa, MDB_adj_node_info_type const* adjs, uint8_t cnt,
                              MDB_ulnk_hdr_type* hdr, uint8_t in_ndx, uint8_t* out_ndx, uint8_t allow_unknown,
                              MDB_lnk_kind_reader_type const* kinds) {
  return MDB_find_straight_adj_bidirectional(map_wa, adjs, cnt, hdr, in_ndx, out_ndx, allow_unknown, 32, 0, kinds);
}

uint8_t MDB_map_transition_best_match_adj_ex(MDB_work_area_tag_type* map_wa, MDB_adj_node_info_type const* adjs,
                                             uint8_t cnt, MDB_ulnk_hdr_type* hdr, uint8_t kind_in, uint8_t heading,
                                             uint8_t /*class_in*/, uint8_t use_rev, uint8_t* out_ndx,
                                             MDB_lnk_kind_reader_type const* kinds) {
  using namespace mdb_straight_adj;
  *out_ndx = cnt;
  uint8_t best_dev = 128, best_class = 0;
  // The class here is the higher of two three-bit fields, bits 28 to 30 and bits 11 to 13.
  auto const class_of = [](MDB_adj_node_info_type const& a) {
    uint8_t const c1 = LinkClass(a), c2 = static_cast<uint8_t>((a.adj_flags >> 11) & 7);
    return c1 > c2 ? c1 : c2;
  };
  for (uint8_t j = 0; j < cnt; ++j) {
    MDB_adj_node_info_type const& c = adjs[j];
    if (c.adj_node == kNone || Unusable(c, use_rev != 0)) continue;
    uint8_t const dev = mdb_heading_deviation(c.heading, heading);
    // Of equal deviations the first is kept, but the tie then shows up as a rival in the second
    // scan.
    if (dev >= best_dev || !(dev <= 32 || cnt == 2)) continue;
    uint8_t kind;
    if (KindOf(map_wa, hdr, kinds, c.adj_link, &kind) != 0) continue;
    if (kind == kSpecialKind && kind_in != kSpecialKind) continue;
    *out_ndx = j;
    best_dev = dev;
    best_class = class_of(c);
  }
  if (*out_ndx == cnt) return 0;
  for (uint8_t k = 0; k < cnt; ++k) {
    MDB_adj_node_info_type const& c = adjs[k];
    if (k == *out_ndx || c.adj_node == kNone || Unusable(c, use_rev != 0)) continue;
    uint8_t const dev = mdb_heading_deviation(c.heading, heading);
    // With a best deviation of 5, rivals lie from 5 to 37; with 20 the upper end would be 52, but
    // the limit of 48 cuts it to 47.
    if (dev < best_dev || dev > best_dev + 32 || dev >= 48) continue;
    uint8_t kind;
    if (KindOf(map_wa, hdr, kinds, c.adj_link, &kind) != 0) kind = 0;
    bool const tolerated = (kind == kSpecialKind && kind_in != kSpecialKind) || class_of(c) < best_class;
    if (!tolerated) {
      *out_ndx = cnt;
      return 0;
    }
  }
  return 1;
}

int MDB_project_dist_along_road(MDB_work_area_tag_type* map_wa, uint32_t dist, scposn_type const* start,
                                MDB_uline_type* line_buf, uint16_t max_pts, uint32_t* link, uint32_t* from_node,
                                uint32_t* node, MDB_road_readers_type const* readers) {
  using namespace mdb_straight_adj;
  *link = *from_node = *node = kNone;
  if (readers == nullptr || readers->place == nullptr || readers->node_adjs == nullptr) return 1;
  MDB_road_place_type place{};
  if (unsigned const status = readers->place(readers->ctx, map_wa, start, line_buf, max_pts, &place)) {
    return static_cast<int>(status);
  }
  // Both ends usable or neither gives no single direction: success, with the outputs left all
  // ones.
  if ((place.use_a != 0) == (place.use_b != 0)) return 0;
  uint32_t piece;
  *link = place.link;
  if (place.use_a != 0) {
    *node = place.node_a;
    *from_node = place.node_b;
    // Brings 1/107 m down to whole metres, rounding down: 1069 gives 9.
    piece = place.dist_a / 107;
  } else {
    *node = place.node_b;
    *from_node = place.node_a;
    piece = place.dist_b / 107;
  }
  if (piece >= dist) return 0;
  uint32_t left = dist - piece;
  MDB_adj_node_info_type adjs[kMaxAdjs];
  MDB_ulnk_hdr_type scratch;
  MDB_ulnk_hdr_type* const hdr = &scratch;
  while (left > 0) {
    uint8_t cnt = 0;
    if (unsigned const status = readers->node_adjs(readers->ctx, map_wa, *node, adjs, kMaxAdjs, &cnt)) {
      return static_cast<int>(status);
    }
    // The way in is matched on link and far node together, since one link can appear twice among a
    // node's adjacencies.
    uint8_t in = cnt;
    for (uint8_t i = 0; i < cnt; ++i) {
      if (adjs[i].adj_link == *link && adjs[i].adj_node == *from_node) {
        in = i;
        break;
      }
    }
    if (in == cnt) break;
    uint8_t out;
    // An ambiguous or missing way on is no error: the walk ends with the last link travelled in
    // the outputs. Unknown nodes are not admitted, so the next node can be read.
    if (MDB_find_straight_adj_bidirectional(map_wa, adjs, cnt, hdr, in, &out, 0, 32, 0, &readers->kinds) == 0) break;
    MDB_adj_node_info_type const& next = adjs[out];
    // A short link that the remaining distance does not cover ends the walk before it.
    if (!(next.dist_m < left || next.dist_m > 30)) break;
    *link = next.adj_link;
    *from_node = *node;
    *node = next.adj_node;
    // A link longer than 30 m is entered even when the walk ends within it, hence the clamp: 20 m
    // left and a 40 m link give 0 instead of wrapping, while a 25 m link would have ended the walk
    // above.
    left = left > next.dist_m ? left - next.dist_m : 0;
  }
  return 0;
}
