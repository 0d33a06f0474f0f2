/*
 * Turns a computed transit solution into instructions and can replay a stored one from another
 * departure time. Guidance gives each transit node a kind, sends the runs of road nodes between
 * them through the road manoeuvre builder as separate pieces, and then shrinks the node array in
 * place. That order matters: a kind depends on the neighbouring nodes, and the merging reads the
 * manoeuvres and direction bits that the pieces have written back. The solution's nodes are the
 * state all steps share, while the map cache is copied into a temporary work area and copied back.
 * Validation is independent of this: it moves a clock along the nodes and asks the schedules for
 * each ride again.
 */
#include "RTE_TransitGuidance.h"

#include <new>

#include "MDB_Frame.h"
#include "MDB_LinkRouting.h"
#include "MDB_Lines.h"
#include "MDB_MapInfo.h"
#include "MDB_NearestLines.h"
#include "MDB_NearestNodes.h"
#include "MDB_NodeAccess.h"
#include "MDB_NodeAdjacency.h"
#include "MDB_RoadGraph.h"
#include "MDB_RouteConfig.h"
#include "MDB_RouteEnds.h"
#include "MDB_RouteRecord.h"
#include "MDB_Tile.h"
#include "RTE_EdgeNodes.h"
#include "RTE_Guidance.h"
#include "RTE_ManeuverTypes.h"
#include "RTE_MapCache.h"
#include "RTE_RouteManeuvers.h"
#include "RTE_TransitAdjacencies.h"
#include "RTE_TransitSolutions.h"
#include "RTE_WorkArea.h"
#include "RTE_util.h"

namespace rte_transit_guidance {

// Stands for "no id" in transit ids, links, strands and tiles alike. A solution node whose
// solTransitId holds it is a road node.
constexpr uint32_t kNone = 0xFFFFFFFFu;
using Node = _MDB_rte_multi_sol_node_type;
constexpr int32_t kSnapRadius = 30 * 107;  // semicircles: the node lies on its link
constexpr uint16_t kSnapPoints = 0x101;    // up to 257 points of a line are read

// All four predicates answer false for null, so the missing neighbour at either end of the
// solution can be passed straight in. A null node is therefore neither transit nor road, and
// !IsTransit is not the same test as IsRoad.
bool IsTransit(Node const* n) { return n != nullptr && n->solTransitId != kNone; }
bool IsAccess(Node const* n) { return IsTransit(n) && (n->solFlags & kRteSolAccess) != 0; }
bool IsStop(Node const* n) { return IsTransit(n) && (n->solFlags & kRteSolAccess) == 0; }
bool IsRoad(Node const* n) { return n != nullptr && n->solTransitId == kNone; }

// A strand that cannot be looked up gives kNone instead of an error. Two such strands compare as
// the same line in rte_multimodal_guide_kind, which then answers "stay".
uint32_t LineOf(_MDB_multi_nod_wa_type const* transit, uint32_t strand) {
  if (transit == nullptr || strand == kNone) return kNone;
  RTE_multi_strand_type info;
  if (RTE_get_strand_info(strand, transit, &info, nullptr) != MDB_OK) return kNone;
  return info.lineId;
}

// Replaces the low four bits and keeps the high four, except that "leave" also flips bit 5 when a
// high bit is set: 0x10 becomes 0x33. The flip is not idempotent, as a second labelling of 0x33
// gives 0x13.
void SetKind(Node* n, uint8_t kind) {
  if (kind == kRteGuideLeave && n->solGuideFlags >= 16) n->solGuideFlags ^= 32u;
  n->solGuideFlags = static_cast<uint8_t>((n->solGuideFlags & 0xF0u) | kind);
}

// Rounds up to whole minutes: 0 stays 0, 60 gives 1 and 61 gives 2.
uint32_t CeilMinutes(uint32_t seconds) { return (seconds + 59) / 60; }

// Folds node i into node i - 1 (the node before it on the same link).
void Fold(Node* nodes, uint32_t* count, uint32_t i) {
  // Needs 1 <= i < *count. The kept node is changed in place and takes over the leg of the one
  // removed.
  Node& keep = nodes[i - 1];
  Node const& gone = nodes[i];
  // Bit 6 is the direction along the link. Equal bits mean the two legs follow each other and add
  // up; different bits mean the second leg doubles back over the first, so only the difference is
  // left to walk.
  if (((keep.solFlags ^ gone.solFlags) & (1u << 6)) == 0) {
    keep.solLegWalk += gone.solLegWalk;
    keep.solLegTime += gone.solLegTime;
  } else {
    // With 40 kept and 100 going back, 60 remain in the direction of the removed node; with 100
    // and 30, 70 remain in the direction of the kept one. Time is compared separately below, so
    // neither unsigned subtraction can wrap.
    bool const further = gone.solLegWalk > keep.solLegWalk;
    keep.solLegWalk = further ? gone.solLegWalk - keep.solLegWalk : keep.solLegWalk - gone.solLegWalk;
    keep.solLegTime = gone.solLegTime > keep.solLegTime ? gone.solLegTime - keep.solLegTime
                                                        : keep.solLegTime - gone.solLegTime;
    // The net walk now runs the way the removed node did, so its low seven bits, which hold both
    // the angle and the direction bit, replace those of the kept node.
    if (further) {
      keep.solFlags = (keep.solFlags & ~0x7Fu) | (gone.solFlags & 0x7Fu);
    } else if (i + 1 < *count && nodes[i + 1].solGuideFlags >= 16) {
      // The kept direction wins here, so the following node is reached from the opposite way to
      // before. Its bit 5 flips under the same condition that SetKind uses.
      nodes[i + 1].solGuideFlags ^= 32u;
    }
  }
  // Closes the gap by moving the later nodes down one place. Index i then holds the next unvisited
  // node, so a caller looping over the array must not advance after a fold.
  for (uint32_t k = i; k + 1 < *count; ++k) nodes[k] = nodes[k + 1];
  --*count;
}

// The routing graph of a map in the work area's cache; null when it is not there.
MDB_rte_nod_wa_type* Graph(RTE_wa_type* wa, uint32_t map_id) {
  int16_t const ndx = RTE_get_map_cache_idx(&wa->maps, map_id);
  return ndx < 0 ? nullptr : RTE_get_map(wa, ndx, 1);
}

// The road nodes an access stands between (at most two) with its link and side.
struct AccessRoad_t {
  uint32_t nodes[2] = {kNone, kNone};
  uint8_t count = 0;
  uint32_t link = kNone;
  uint8_t side = 0;
};

// Finds the road nodes through the multimodal adjacency reader, with the filter set to road nodes
// alone. MDB_NONE means that the access has none; on a reader failure *out is left as it was.
unsigned AccessRoads(_MDB_multi_nod_wa_type const* transit, MDB_rte_nod_wa_type* nod_wa, uint32_t access_id,
                     AccessRoad_t* out) {
  RTE_multimodal_adj_req_type req;
  req.transit = transit;
  req.nodWa = nod_wa;
  req.mapId = nod_wa->map_id;
  RTE_multimodal_adj_filter_type filter;
  filter.useRoadNodes = 1, filter.useEntrances = 0, filter.useAccessStop = 0, filter.useSegments = 0;
  RTE_multimodal_ride_ctx_type ctx;
  _RTE_multimodal_adj_type adjs[2];
  uint8_t got = 0;
  unsigned const s = RTE_get_multimodal_adjs(&req, access_id, &filter, &ctx, adjs, 2, &got);
  // MDB_NO_ROOM is accepted because the entries that fitted into the two slots are enough here.
  if (s != MDB_OK && s != MDB_NO_ROOM) return s;
  for (uint8_t k = 0; k < got; ++k) out->nodes[k] = adjs[k].targetId;
  out->count = got;
  // Link and side come from the first adjacency only; a second one contributes just its road node.
  if (got != 0) out->link = adjs[0].strandId, out->side = static_cast<uint8_t>(adjs[0].adjFlags & 1u);
  return got == 0 ? MDB_NONE : MDB_OK;
}

// The access a road node walks to or from: the transit neighbour that is an access.
Node const* AccessNeighbour(Node const* prev, Node const* next) {
  // With an access on both sides the next one wins. create_rte_node then finds no road node before
  // this one and leaves the angle unset.
  if (IsAccess(next)) return next;
  if (IsAccess(prev)) return prev;
  return nullptr;
}

}  // namespace rte_transit_guidance

namespace rtgd = rte_transit_guidance;

// Headings are bytes with 256 steps a turn, so the subtraction wraps by itself: in 200 and out 10
// give 66, about a quarter turn. When both headings are passed in, neither the map cache nor the
// node is read, and the link arguments are ignored.
unsigned get_turn_angle(RTE_wa_type* wa, uint32_t map_id, uint32_t in_link, uint8_t in_dir, uint32_t node,
                        uint32_t out_link, uint8_t out_dir, uint8_t const* in_heading, uint8_t const* out_heading,
                        uint8_t* angle) {
  uint8_t in = in_heading != nullptr ? *in_heading : 0, out = out_heading != nullptr ? *out_heading : 0;
  if (in_heading == nullptr || out_heading == nullptr) {
    MDB_rte_nod_wa_type* nod = rtgd::Graph(wa, map_id);
    if (nod == nullptr) return MDB_FAIL;
    MDB_rte_node_block_type blk;
    MDB_rte_node_info_type info;
    info.node_id = node;
    if (unsigned const s = RTE_get_node_info(nod, &blk, &info, wa)) return s;
    MDB_adj_node_info_type adjs[30];
    uint8_t cnt = 0;
    unsigned const s = RTE_get_node_adj_list(nod, wa, &info, &blk, 0, adjs, 30, &cnt, nullptr, nullptr, nullptr, 1);
    // At most 30 adjacencies are examined. With MDB_NO_ROOM the search goes on over those read,
    // and a link beyond them counts as not being at the node.
    if (s != MDB_OK && s != MDB_NO_ROOM) return s;
    // The heading on a link in one direction (bit 2 of the adjacency); -1 when none.
    auto const heading = [&](uint32_t link, uint8_t dir) -> int {
      for (uint8_t k = 0; k < cnt; ++k)
        if (adjs[k].adj_link == link && ((adjs[k].adj_flags >> 2) & 1u) == dir) return adjs[k].heading;
      return -1;
    };
    // Adjacency headings point away from the node, so the arriving heading is the opposite
    // direction's entry plus half a turn: 192 becomes 64. If only the entry of the travel
    // direction exists, its heading is used unturned.
    if (in_heading == nullptr) {
      // Arriving along the link: the way back out of the node, turned round.
      int const back = heading(in_link, in_dir ^ 1u), same = heading(in_link, in_dir);
      if (back < 0 && same < 0) return MDB_NONE;
      in = back >= 0 ? static_cast<uint8_t>(back - 128) : static_cast<uint8_t>(same);
    }
    // Leaving needs no turning when the link has an entry in the travel direction. If only the
    // opposite entry exists, it is turned by 128.
    if (out_heading == nullptr) {
      int const fwd = heading(out_link, out_dir), other = heading(out_link, out_dir ^ 1u);
      if (fwd < 0 && other < 0) return MDB_NONE;
      out = fwd >= 0 ? static_cast<uint8_t>(fwd) : static_cast<uint8_t>(other - 128);
    }
  }
  *angle = static_cast<uint8_t>(out - in);
  return MDB_OK;
}

// Works out the heading from the road node towards the access first, and turns it round at the end
// when far is set. road_node is expected to be one of the access's road nodes; with two of them,
// any other id would be paired with the first.
unsigned get_access_bearing(RTE_wa_type* wa, MDB_rte_nod_wa_type* nod_wa, _MDB_multi_nod_wa_type const* transit,
                            uint32_t road_node, uint32_t access_id, uint8_t far, uint8_t* heading,
                            MDB_work_area_tag_type* map_wa) {
  (void)map_wa;
  rtgd::AccessRoad_t roads;
  if (unsigned const s = rtgd::AccessRoads(transit, nod_wa, access_id, &roads)) return s;
  uint8_t h = 0;
  if (roads.count == 2) {
    // Along the link between the access's two road nodes; on the near side the other way.
    uint32_t const other = roads.nodes[0] == road_node ? roads.nodes[1] : roads.nodes[0];
    MDB_adj_node_info_type adj;
    if (unsigned const s = RTE_get_node_adjacency(wa, nod_wa, road_node, other, roads.link, false, &adj)) return s;
    h = roads.side != 0 ? adj.heading : static_cast<uint8_t>(adj.heading - 128);
  } else {
    MDB_adj_node_info_type adj;
    // With a single road node there is no second node to aim at, so the link and side alone pick
    // the adjacency. If that side has none, the other side is tried and its heading turned half
    // round; codes other than MDB_NONE are returned at once.
    unsigned s = RTE_get_node_adjacency_along_link(wa, nod_wa, road_node, roads.link, roads.side, &adj);
    if (s == MDB_OK) {
      h = adj.heading;
    } else if (s == MDB_NONE &&
               (s = RTE_get_node_adjacency_along_link(wa, nod_wa, road_node, roads.link, roads.side ^ 1u, &adj)) ==
                   MDB_OK) {
      h = static_cast<uint8_t>(adj.heading - 128);
    } else {
      return s;
    }
  }
  // The walk from the access back to the road runs the other way.
  *heading = far ? static_cast<uint8_t>(h - 128) : h;
  return MDB_OK;
}

// Fills *goal with a plain goal at the node first and replaces it only when snapping succeeds
// completely. The early MDB_OK returns therefore leave a usable goal. A null or transit node gives
// MDB_FAIL.
unsigned create_goal(MDB_rte_nod_wa_type* nod_wa, MDB_work_area_tag_type* map_wa, _MDB_rte_multi_sol_node_type const* node,
                     MDB_uline_type* line, MDB_rte_goal_type* goal) {
  if (!rtgd::IsRoad(node)) return MDB_FAIL;
  MDB_rte_node_block_type blk;
  MDB_rte_node_info_type info;
  info.node_id = node->solRoadNode;
  if (unsigned const s = MDB_get_node_info(nod_wa, &blk, &info)) return s;
  // Without the tile's map, or when no line of the node's link lies at the node, the goal
  // stands at the node on that link.
  *goal = MDB_rte_goal_type();
  goal->posn = info.posn;
  goal->node_a = node->solRoadNode;
  goal->lnk = node->solLink;
  goal->map_id = node->solMapId;
  if (map_wa == nullptr || line == nullptr || node->solLink == rtgd::kNone) return MDB_OK;
  // The node's position snapped onto the network, only the lines of the node's link asked.
  MDB_KeepLevel_t const keep(map_wa);
  map_wa->cur_lvl = map_wa->min_lvl;
  // Setting the search box overwrites the work area's own boxes. Both are saved here and put back
  // right after the line search, before its result is checked, so the failure returns restore them
  // too.
  MDB_bbox_type const box = map_wa->srch_bbox, excl = map_wa->excl_bbox;
  MDB_set_srch_bbox(map_wa, &info.posn, rtgd::kSnapRadius, 0);
  mdb_dsrd_id_info_type only;
  only.kind = 1;
  only.id = node->solLink;
  MDB_nrst_linfo_type cand;
  unsigned s = mdb_get_nrst_lines(map_wa, &info.posn, line, rtgd::kSnapPoints, &cand, 1, &only);
  map_wa->srch_bbox = box, map_wa->excl_bbox = excl;
  if (s == MDB_NONE) return MDB_OK;
  if (s != MDB_OK) return s;
  MDB_rte_start_info_type req;
  req.posn = info.posn;
  req.cand = &cand;
  MDB_nrst_linfo_type chosen;
  // Snapping writes to a separate goal, so a node search that fails halfway cannot damage the
  // fallback already in *goal.
  MDB_rte_goal_type snapped;
  s = MDB_get_nrst_nodes(map_wa, &req, line, rtgd::kSnapPoints, &chosen, &snapped);
  if (s == MDB_NONE) return MDB_OK;
  if (s != MDB_OK) return s;
  snapped.map_id = node->solMapId;
  *goal = snapped;
  return MDB_OK;
}

// Translates one solution node into the road router's format and works out the turn at it. The
// angle is also stored in the solution node, which is why node is not const.
unsigned create_rte_node(RTE_wa_type* wa, _MDB_multi_nod_wa_type const* transit, _MDB_rte_multi_sol_node_type* node,
                         _MDB_rte_multi_sol_node_type const* prev, _MDB_rte_multi_sol_node_type const* next,
                         MDB_rte_node_id_type* out, MDB_rte_goal_type const* goal, MDB_work_area_tag_type* map_wa) {
  *out = MDB_rte_node_id_type();
  out->map_id = node->solMapId;
  // The id is split into 16 low and 8 high bits: 0x123456 becomes 0x3456 and 0x12. Finish joins
  // them again to match route nodes with solution nodes, so both places must keep the same split.
  out->node = static_cast<uint16_t>(node->solRoadNode);
  out->node_hi = static_cast<uint8_t>(node->solRoadNode >> 16);
  // The link has to fit into 24 bits as well, so the 32-bit "none" is replaced by the route
  // format's own value and real ids are masked.
  uint32_t const link = node->solLink == rtgd::kNone ? kMdbRteNoLink : node->solLink & kMdbRteNoLink;
  out->link_id = static_cast<uint16_t>(link);
  out->link_id_hi = static_cast<uint8_t>(link >> 16);
  out->nl_flags = node->solFlags & kRteNlFwd;
  out->time = node->solLegTime;
  out->dist = node->solLegWalk * 107u;
  out->road_class = node->solRoadClass;
  out->speed_class = 7;
  out->mph = 0;
  uint8_t angle = 0;
  // Stays false when a bearing or turn lookup fails. That is not reported as an error: the route
  // node then has no angle, and the solution node keeps its old bits 0-5.
  bool have = false;
  // An access neighbour takes precedence over the goal, so a goal passed for such a node is used
  // only when transit is null.
  if (rtgd::Node const* access = rtgd::AccessNeighbour(prev, next); access != nullptr && transit != nullptr) {
    // Next to an access: the walk's heading to or from the access against the road's.
    MDB_rte_nod_wa_type* nod = rtgd::Graph(wa, node->solMapId);
    uint8_t walk = 0;
    if (nod != nullptr &&
        get_access_bearing(wa, nod, transit, node->solRoadNode, access->solTransitId, access == prev, &walk, map_wa) ==
            MDB_OK) {
      uint8_t const dir = (node->solFlags & kRteNlFwd) ? 1 : 0;
      // Access ahead: the turn is from the previous road node's link onto the walk. The outgoing
      // link is passed as 0 because its heading is already given.
      if (access == next && prev != nullptr && rtgd::IsRoad(prev)) {
        uint8_t const pdir = (prev->solFlags & kRteNlFwd) ? 1 : 0;
        have = get_turn_angle(wa, node->solMapId, prev->solLink, pdir, node->solRoadNode, 0, 0, nullptr, &walk, &angle) ==
               MDB_OK;
      } else if (access == prev && node->solLink != rtgd::kNone) {
        // Access behind: the walk from the access is the incoming heading, and the node's own link
        // is the way out.
        have = get_turn_angle(wa, node->solMapId, 0, 0, node->solRoadNode, node->solLink, dir, &walk, nullptr, &angle) ==
               MDB_OK;
      }
    }
  } else if (goal != nullptr) {
    // At an end of the route: the goal's heading on the side of this node.
    angle = goal->node_b == node->solRoadNode ? goal->heading_b : goal->heading_a;
    // For vehicle kind 4, which RTE_get_multimodal_guidance sets in its default walking
    // configuration, a half turn at an end of the route counts as straight on.
    if (angle == 128 && wa->cfg != nullptr && wa->cfg->vehicle_kind == 4) angle = 0;
    have = true;
  }
  if (have) {
    // Six bits are left for the angle, so it is stored in steps of four: 67 becomes 16 and reads
    // back as 64.
    out->nl_flags |= static_cast<uint32_t>(angle >> 2) & kRteNlTurnAngle;
    node->solFlags = (node->solFlags & ~0x3Fu) | ((angle >> 2) & 0x3Fu);
  }
  return MDB_OK;
}

// Looks only at the direct neighbours, so it has to run before any node is merged away. An access
// between two stops counts as "leave", because the previous neighbour is tested first.
uint8_t rte_multimodal_guide_kind(_MDB_multi_nod_wa_type const* transit, _MDB_rte_multi_sol_node_type const* prev,
                                  _MDB_rte_multi_sol_node_type const* node, _MDB_rte_multi_sol_node_type const* next) {
  if (rtgd::IsAccess(node)) {
    if (rtgd::IsStop(prev)) return kRteGuideLeave;
    if (rtgd::IsStop(next)) return kRteGuideEnter;
    return kRteGuideStopOnly;
  }
  bool const before = rtgd::IsStop(prev), after = rtgd::IsStop(next);
  if (before && after) {
    uint32_t const in = prev->solLink, out = node->solLink;
    // The same strand in and out means the rider stays seated. A missing strand is treated
    // likewise, since a change cannot be shown.
    if (in == out || in == rtgd::kNone || out == rtgd::kNone) return kRteGuideStay;
    // A wait of 300 or more is announced as a change even when the line stays the same; at 299 the
    // lines of the two strands decide.
    if (node->solWait >= 300) return kRteGuideChange;
    uint32_t const a = rtgd::LineOf(transit, in), b = rtgd::LineOf(transit, out);
    return a != b ? kRteGuideChange : kRteGuideStay;
  }
  if (after) return kRteGuideBoard;
  if (before) return kRteGuideAlight;
  return kRteGuideStopOnly;
}

namespace rte_transit_guidance {

// The walking pieces of a solution built as road routes and handed to the manoeuvre builder.
struct Pieces_t {
  // No pointer in this struct is owned. One object serves all pieces of a solution in turn, and n
  // == 0 means that no piece is open.
  RTE_wa_type* wa = nullptr;
  _MDB_multi_nod_wa_type const* transit = nullptr;
  Node* nodes = nullptr;
  uint32_t count = 0;
  MDB_rte_node_id_type* route = nullptr;  // room for one route node per solution node and more
  uint8_t* end = nullptr;                 // of the scratch memory
  uint32_t first = kNone;                 // the piece's first solution node
  uint32_t n = 0;                         // its route nodes
  // Set when a piece opens and read when Finish closes it.
  MDB_rte_goal_type start{};

  // The manoeuvres of the finished piece back into its solution nodes.
  unsigned Finish(MDB_rte_goal_type const& goal) {
    if (n == 0) return MDB_OK;
    uint32_t const first_node = first, pieces = n;
    // Cleared before any work that can fail or return early, so the next piece starts again at
    // route[0] and reuses the same buffer.
    first = kNone, n = 0;
    // A single node makes no route for the builder. Its manoeuvre comes straight from the stored
    // angle, shifted back to 256 steps. The upper three bits of solManeuver are kept here and
    // below.
    if (pieces == 1) {
      Node& only = nodes[first_node];
      uint8_t const angle = static_cast<uint8_t>((route[0].nl_flags & kRteNlTurnAngle) << 2);
      only.solManeuver = static_cast<uint8_t>((only.solManeuver & 0xE0u) | (rte_get_turn_maneuver(angle) & 31u));
      return MDB_OK;
    }
    MDB_rte_type rte;
    rte.links = route;
    rte.link_cnt = pieces;
    // The builder may insert route nodes and raise link_cnt, using the scratch memory up to end.
    // Indices into route therefore no longer match those of the solution nodes.
    if (unsigned const s = RTE_get_route_maneuvers(wa, &rte, &start, &goal, kNone, end)) return s;
    // In step: a solution node takes the manoeuvre of the next route node on its road node;
    // route nodes the builder added between them are passed over.
    uint32_t r = 0;
    for (uint32_t j = first_node; j < first_node + pieces; ++j) {
      Node& sn = nodes[j];
      // The search starts behind the last match. For solution nodes A, B and a route A, X, B, node
      // A takes entry 0, X is skipped and B takes entry 2. A road node visited twice thus gets two
      // different entries.
      uint32_t k = r;
      while (k < rte.link_cnt && (uint32_t{route[k].node} | uint32_t{route[k].node_hi} << 16) != sn.solRoadNode) ++k;
      if (k == rte.link_cnt) {
        // Without a match the node gets manoeuvre 0. Since r does not move, the nodes after it can
        // still find theirs.
        sn.solManeuver &= 0xE0u;
        continue;
      }
      sn.solManeuver = static_cast<uint8_t>((sn.solManeuver & 0xE0u) | (route[k].mnvr & 31u));
      sn.solFlags = (sn.solFlags & ~0x3Fu) | (route[k].nl_flags & kRteNlTurnAngle);
      r = k + 1;
    }
    return MDB_OK;
  }

  // The goal of a piece's end at a road node, snapped in the node's tile through a map work
  // area of its own, closed and destroyed afterwards. A tile whose map does not open gets
  // the goal at the node.
  unsigned Goal(Node const& node, MDB_rte_goal_type* goal) {
    MDB_rte_nod_wa_type* nod = Graph(wa, node.solMapId);
    if (nod == nullptr) return MDB_FAIL;
    MDB_work_area_tag_type map;
    MDB_create_work_area(&map);
    MDB_uline_type line;
    // Failing to open the map is not an error: create_goal gets null instead and returns the goal
    // at the node itself.
    bool const opened = RTE_open_series_map(nod, &map) == MDB_OK;
    unsigned const s = create_goal(nod, opened ? &map : nullptr, &node, &line, goal);
    MDB_close(&map);
    MDB_destroy_work_area(&map);
    return s;
  }

  // A piece opens at the first road node after a transit node, or at the start of the solution,
  // and closes at the next transit node or at the end. The first failure stops the build, and
  // manoeuvres already written for earlier pieces stay.
  unsigned Build(MDB_rte_goal_type const* search_start, MDB_rte_goal_type const* dest) {
    for (uint32_t i = 0; i < count; ++i) {
      Node* node = &nodes[i];
      Node const* prev = i > 0 ? &nodes[i - 1] : nullptr;
      Node const* next = i + 1 < count ? &nodes[i + 1] : nullptr;
      if (IsTransit(node)) {
        // A transit node after road nodes ends their piece at the last of them.
        if (n != 0) {
          // An open piece implies that nodes[i - 1] exists and is a road node, so i is at least 1
          // here.
          MDB_rte_goal_type goal;
          if (unsigned const s = Goal(nodes[i - 1], &goal)) return s;
          if (unsigned const s = Finish(goal)) return s;
        }
        continue;
      }
      MDB_rte_goal_type const* end_goal = nullptr;
      if (n == 0) {
        first = i;
        if (i == 0) {
          start = *search_start;
        } else if (unsigned const s = Goal(*node, &start)) {
          return s;
        }
        if (i == 0) end_goal = search_start;
      }
      // Comes after the start case on purpose: if the solution is a single road node, the
      // destination's heading is used.
      if (next == nullptr) end_goal = dest;
      // n never exceeds i, so one route slot per solution node is enough at this stage. Piece ends
      // inside the solution pass no goal.
      if (unsigned const s = create_rte_node(wa, transit, node, prev, next, &route[n], end_goal, nullptr)) return s;
      ++n;
      if (next == nullptr) return Finish(*dest);
    }
    // Reached when the last node is a transit node, whose own pass has already closed any open
    // piece.
    return MDB_OK;
  }
};

}  // namespace rte_transit_guidance

// Labelling and merging take place even when building the pieces fails; the returned status
// reports only the pieces. Nodes and count are rewritten in place, so indices into the old
// solution are no longer valid afterwards.
unsigned RTE_get_multimodal_guidance(RTE_map_cache_type* map_cache, _MDB_multi_nod_wa_type const* transit,
                                     MDB_rte_multi_sol_type* sol, MDB_rte_goal_type const* start,
                                     MDB_rte_goal_type const* dest, MDB_rte_cfg_type const* road_cfg,
                                     _MDB_rte_multi_config_type const* cfg, uint8_t* scratch, uint32_t scratch_size) {
  (void)cfg;
  rtgd::Node* nodes = sol->solNodes;
  uint32_t count = sol->solNodeCount;
  for (uint32_t i = 0; i < count; ++i) {
    rtgd::Node* n = &nodes[i];
    if (rtgd::IsTransit(n)) {
      rtgd::SetKind(n, rte_multimodal_guide_kind(transit, i > 0 ? &nodes[i - 1] : nullptr, n,
                                                 i + 1 < count ? &nodes[i + 1] : nullptr));
      n->solManeuver = 31;
    } else {
      // Clears old manoeuvres. If the pieces are not built, road nodes stay at 0 and the merging
      // below treats them as needing no instruction.
      n->solManeuver &= 0xE0u;
    }
  }
  // The walking pieces, over the tiles of the map cache lent to a calculation work area at
  // the head of the scratch memory, the route nodes behind it.
  unsigned status = MDB_OK;
  if (map_cache != nullptr && start != nullptr && dest != nullptr && count != 0) {
    uintptr_t const base = reinterpret_cast<uintptr_t>(scratch);
    // The caller's scratch memory may start at any address, so it is rounded up to the type's
    // alignment: with 8, 0x1003 becomes 0x1008. The padding counts against scratch_size in the
    // check below.
    uintptr_t const wa_at = (base + alignof(RTE_wa_type) - 1) & ~(uintptr_t{alignof(RTE_wa_type)} - 1);
    uintptr_t const route_at = (wa_at + sizeof(RTE_wa_type) + alignof(MDB_rte_node_id_type) - 1) &
                               ~(uintptr_t{alignof(MDB_rte_node_id_type)} - 1);
    uintptr_t const end = base + scratch_size;
    if (scratch == nullptr || route_at + uint64_t{count} * sizeof(MDB_rte_node_id_type) > end) {
      status = MDB_NO_ROOM;
    } else {
      MDB_rte_cfg_type walking;
      // The work area keeps a pointer to this local configuration, so it must be destroyed before
      // the block ends.
      if (road_cfg == nullptr) {
        MDB_init_route_config(&walking);
        walking.vehicle_kind = 4;
        road_cfg = &walking;
      }
      // Built inside the caller's memory, hence the explicit destructor call and no delete.
      auto* wa = new (reinterpret_cast<void*>(wa_at)) RTE_wa_type();
      wa->cfg = road_cfg;
      // The cache works as a copy during the build and is written back whatever the status, so
      // that the caller's cache reflects what the build did to it.
      wa->maps = *map_cache;
      rtgd::Pieces_t pieces;
      pieces.wa = wa;
      pieces.transit = transit;
      pieces.nodes = nodes;
      pieces.count = count;
      pieces.route = reinterpret_cast<MDB_rte_node_id_type*>(route_at);
      pieces.end = reinterpret_cast<uint8_t*>(end);
      status = pieces.Build(start, dest);
      *map_cache = wa->maps;
      wa->~RTE_wa_type();
    }
  }
  // Road nodes without a manoeuvre on the link of the road node before them are folded into
  // it; so is a road node before a transit node that the walk reached along the link of the
  // node before it (a road or a transit node) and leaves back along it: what remains is the
  // walk between those two nodes.
  for (uint32_t i = 1; i + 1 < count;) {
    rtgd::Node const& prev = nodes[i - 1];
    rtgd::Node const& n = nodes[i];
    bool const on_link = rtgd::IsRoad(&n) && n.solLink == prev.solLink;
    bool const same_link = on_link && rtgd::IsRoad(&prev);
    bool const plain = same_link && (n.solManeuver & 31u) == 0 &&
                       ((n.solFlags ^ prev.solFlags) & (1u << 6)) == 0;
    // Here the walk overshoots on the link and comes back to the transit node. Folding subtracts
    // one leg from the other instead of adding them, and the manoeuvre at the turning point
    // disappears with its node.
    bool const turned = on_link && rtgd::IsTransit(&nodes[i + 1]) && ((n.solFlags ^ prev.solFlags) & (1u << 6)) != 0;
    if (plain || turned) {
      // i stays put because the next node has moved into this place and needs the same test
      // against the kept node.
      rtgd::Fold(nodes, &count, i);
    } else {
      ++i;
    }
  }
  // A last road node on the link of the transit node before it.
  if (count >= 2 && rtgd::IsTransit(&nodes[count - 2]) && rtgd::IsRoad(&nodes[count - 1]) &&
      nodes[count - 2].solLink == nodes[count - 1].solLink) {
    // The sum is taken before the fold because legs in opposite directions shrink: 90 and 30
    // become 60, so the change is -60 and the arrival moves one minute earlier. With equal
    // directions the change is 0. Signed 64-bit arithmetic carries the negative value.
    uint32_t const before = nodes[count - 2].solLegTime + nodes[count - 1].solLegTime;
    rtgd::Fold(nodes, &count, count - 1);
    int64_t const change = int64_t{nodes[count - 1].solLegTime} - before;
    sol->solTotalTime = static_cast<uint32_t>(int64_t{sol->solTotalTime} + change);
    mdb_offset_date_time_signed(&sol->solDate, &sol->solTime, static_cast<int32_t>(change / 60));
  }
  sol->solNodeCount = count;
  return status;
}

// Replays the solution from the configured departure. The nodes are written to: each ride gets its
// new departure, and those already set remain when a later ride fails. With fewer than three
// nodes, *time and *date are left untouched.
unsigned RTE_multimodal_validate(MDB_rte_validate_wa_type* wa, _MDB_rte_multi_sol_node_type* nodes, uint32_t count,
                                 uint32_t extra_sec, time_type* time, date_type* date) {
  if (count < 3) return MDB_NONE;
  _MDB_rte_multi_config_type const* cfg = wa->config;
  date_type d = cfg->departDate;
  time_type t = cfg->departTime;
  // Seconds walked but not yet on the clock. The clock moves in whole minutes, rounded up, so legs
  // are gathered first: three of 40 seconds make 2 minutes, whereas rounding each would make 3.
  uint32_t sum = extra_sec;
  _MDB_multi_nod_wa_type transit;
  MDB_rte_nod_wa_type nod;
  bool nod_open = false;
  uint32_t tile = rtgd::kNone;
  unsigned status = MDB_OK;
  auto const advance = [&](uint32_t seconds) { mdb_offset_date_time(&d, &t, rtgd::CeilMinutes(seconds)); };
  // A solution that begins at a stop pays the boarding time on the clock at once. After a leading
  // access it joins the pending seconds and is rounded together with the access's own leg.
  if (rtgd::IsStop(&nodes[0]) && rtgd::IsStop(&nodes[1])) {
    advance(sum + cfg->boardSec);
    sum = 0;
  } else if (rtgd::IsAccess(&nodes[0]) && rtgd::IsStop(&nodes[1])) {
    sum += cfg->boardSec;
  }
  RTE_multimodal_speed_type speeds[RTE_multimodal_ride_ctx_type::kModes];
  // One entry per mode, in mode order. The integer conversion truncates: 50 becomes 22 and 3
  // becomes 1.
  static uint8_t const kDefaultMph[RTE_multimodal_ride_ctx_type::kModes] = {50, 3, 40, 45, 80, 80, 25, 35, 45, 35, 35};
  for (uint32_t m = 0; m < RTE_multimodal_ride_ctx_type::kModes; ++m) {
    speeds[m] = {static_cast<uint16_t>(kDefaultMph[m] * 458u / 1024u), 1};
  }
  for (uint32_t i = 0; i < count && status == MDB_OK; ++i) {
    rtgd::Node& n = nodes[i];
    rtgd::Node const* next = i + 1 < count ? &nodes[i + 1] : nullptr;
    if (rtgd::IsRoad(&n)) {
      sum += n.solLegTime;
      continue;
    }
    // Before a stop the pending seconds must go onto the clock, since the ride lookup that follows
    // uses it as the time of arrival at the stop.
    if (rtgd::IsAccess(&n)) {
      if (rtgd::IsStop(next)) {
        advance(sum + n.solLegTime);
        sum = 0;
      } else {
        sum += n.solLegTime;
      }
      continue;
    }
    // The ride is over or the solution ends here, so the leg is ordinary walking time and waits in
    // sum.
    if (!rtgd::IsStop(next)) {
      sum += n.solLegTime;
      continue;
    }
    // A ride.
    if (n.solMapId != tile) {
      if (tile != rtgd::kNone) MDB_close_multimodal_wa(&transit);
      if (nod_open) MDB_close_rte_nod_work_area(&nod), nod_open = false;
      tile = n.solMapId;
      uint8_t opened = 0;
      status = wa->transitCb != nullptr ? wa->transitCb(nullptr, &tile, &transit, 1, &opened, wa->transitUser) : 3;
      // A callback that succeeds without opening the tile is treated like a ride that does not
      // run.
      if (status == MDB_OK && !opened) status = MDB_NONE;
      if (status != MDB_OK) break;
      if (wa->nodCb != nullptr) {
        nod = MDB_rte_nod_wa_type();
        if ((status = wa->nodCb(tile, &nod, wa->nodUser)) != MDB_OK) break;
        nod_open = true;
      }
    }
    // Changing strands between two rides costs alighting plus boarding time before the next
    // departure is looked up; staying on the same strand costs nothing.
    if (i > 0 && rtgd::IsStop(&nodes[i - 1]) && nodes[i - 1].solLink != n.solLink) advance(cfg->boardSec + cfg->alightSec);
    RTE_multimodal_adj_req_type req;
    req.transit = &transit;
    req.mapId = n.solMapId;
    RTE_multimodal_adj_filter_type filter;
    filter.useRoadNodes = 0, filter.useEntrances = 0, filter.useAccessStop = 0, filter.useSegments = 1;
    filter.modeMask = 0x7FF;
    filter.wantSchedules = 1;
    // Rounded up to the next minute so that a departure already gone is not offered: 8:15:30
    // becomes 496, that is 8:16. The weekday comes from the running date, so it is right after
    // midnight too.
    filter.timeOfDay = static_cast<uint16_t>(t.hour * 60 + t.minute + (t.second != 0 ? 1 : 0));
    filter.dayOfWeek = mdb_get_day_of_week(&d);
    // Restricts the answer to segments that lead to the solution's next stop.
    filter.targetFilter = &next->solTransitId;
    RTE_multimodal_ride_ctx_type ctx;
    ctx.curStrand = n.solLink;
    ctx.transferMin = static_cast<uint16_t>((cfg->boardSec + cfg->alightSec) / 60);
    ctx.boardMin = static_cast<uint16_t>(cfg->boardSec / 60);
    for (uint32_t m = 0; m < ctx.kModes; ++m) ctx.speeds[m] = speeds[m];
    _RTE_multimodal_adj_type adjs[20];
    uint8_t got = 0;
    unsigned const s = RTE_get_multimodal_adjs(&req, n.solTransitId, &filter, &ctx, adjs, 20, &got);
    if (s != MDB_OK && s != MDB_NO_ROOM && s != MDB_NONE) {
      status = s;
      break;
    }
    _RTE_multimodal_adj_type const* best = nullptr;
    for (uint8_t k = 0; k < got; ++k) {
      if (adjs[k].strandId != n.solLink) continue;
      // The earliest arrival wins, not the earliest departure: waiting 600 and riding 300 beats
      // leaving at once and riding 1000. Ties keep the first entry, and the 64-bit sums cannot
      // wrap.
      if (best == nullptr || uint64_t{adjs[k].adjCost} + adjs[k].waitSec < uint64_t{best->adjCost} + best->waitSec) {
        best = &adjs[k];
      }
    }
    if (best == nullptr) {
      status = MDB_NONE;
      break;
    }
    // The node is stamped with the clock plus the wait, which is the departure and not the arrival
    // at the stop.
    n.solDate = d, n.solTime = t;
    mdb_offset_date_time(&n.solDate, &n.solTime, rtgd::CeilMinutes(best->waitSec));
    // Wait and ride are rounded together: 30 and 90 seconds move the clock 2 minutes, not 3.
    advance(best->adjCost + best->waitSec);
  }
  // After a failure the pending seconds are left out, and the returned time is the clock as it
  // stood when the replay stopped.
  if (status == MDB_OK) advance(sum);
  // The loop leaves by break and never by return, so what is still open gets closed here on
  // failure as well.
  if (tile != rtgd::kNone) MDB_close_multimodal_wa(&transit);
  if (nod_open) MDB_close_rte_nod_work_area(&nod);
  *time = t, *date = d;
  return status;
}

// Second entry point that forwards its arguments and result unchanged.
unsigned MDB_multimodal_validate(MDB_rte_validate_wa_type* wa, _MDB_rte_multi_sol_node_type* nodes, uint32_t count,
                                 uint32_t extra_sec, time_type* time, date_type* date) {
  return RTE_multimodal_validate(wa, nodes, count, extra_sec, time, date);
}
