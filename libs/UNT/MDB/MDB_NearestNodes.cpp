#include "MDB_NearestNodes.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>

#include "MDB_Frame.h"
#include "MDB_HostPort.h"
#include "MDB_LinkRouting.h"
#include "MDB_LinkXref.h"
#include "MDB_Lines.h"
#include "MDB_MapInfo.h"
#include "MDB_NetLinks.h"
#include "MDB_NodeAccess.h"
#include "MDB_RouteConfig.h"
#include "MDB_RouteEnds.h"
#include "MDB_ThreadSlots.h"

namespace mdb_nearest_nodes {

constexpr uint32_t kNone = 0xFFFFFFFFu;
constexpr uint16_t kCandidates = 4;
constexpr uint64_t kMetre = 107;             // semicircles taken for a metre
constexpr uint32_t kNamedFirstRing = 107000;  // 1 km
constexpr uint32_t kFirstRing = 42800;        // 400 m
constexpr uint32_t kNamePreference = 1070;    // 10 m
constexpr uint32_t kOntoNode = 0x17F;         // a goal this near a node moves onto it
constexpr uint32_t kSideAttr = 0x20;          // guidance attribute: the side of the road counts
constexpr uint32_t kMapSideFlag = 1u << 8;    // routing header flag: the map's side of the road
constexpr uint32_t kLevelFlag = 1u << 22;     // routing header flag: attribute bit 23 is kept

bool InRange(uint8_t d, uint8_t lo, uint8_t hi) { return d >= lo && d <= hi; }

// The kind of a link as the goal flags carry it.
uint32_t LinkKind(uint16_t line_type, uint8_t usage) {
  if (line_type == 12) return 2;
  if (line_type == 8 || line_type == 9) return 3;
  if (line_type == 27) return 4;
  return usage & 7u;
}

// The goal flags from the link's routing attributes (the direction bits stay clear).
unsigned GoalAttributes(MDB_work_area_tag_type* area, MDB_rte_start_info_type const* request, MDB_ulnk_hdr_type* hdr,
                        MDB_nrst_linfo_type const& c, uint32_t* flags) {
  uint8_t usage = 0;
  MDB_lnk_rte_info_ex_wa_t ex;
  ex.usage_out = &usage;
  if (unsigned const s = MDB_get_lnk_rte_info_ex(area, hdr, &ex)) return s;
  uint32_t speed = ex.spd_cls & 7u, third = ex.spd_code & 7u;
  MDB_rte_cfg_type const* cfg = request->cfg;
  if (cfg != nullptr && cfg->rush_hour_mode != 0) {
    uint8_t cat = 0, cat2 = 0;
    if (unsigned const s = MDB_get_lnk_rush_hour_info(area, hdr, &cat, &cat2)) return s;
    third = 7;
    if (cfg->rush_hour_mode == 2) speed = cat & 7u;
  }
  uint32_t f = uint32_t{ex.w_b3} & 1u;
  f |= LinkKind(c.line_type, usage) << 3;
  f |= (uint32_t{ex.road_cls} & 7u) << 6;
  f |= (uint32_t{ex.w_b13} & 1u) << 11;
  f |= speed << 12 | speed << 19;
  f |= third << 15 | third << 22;
  f |= (uint32_t{ex.w_b11} & 1u) << 18 | (uint32_t{ex.w_b11} & 1u) << 25;
  if (area->nod.nod_flags & kLevelFlag) f |= (uint32_t{ex.w_b23} & 1u) << 27;
  f |= (uint32_t{ex.x_b2} & 1u) << 28;
  f |= (uint32_t{ex.x_b4} & 1u) << 31;
  *flags = f;
  return MDB_OK;
}

// The access rule: clears a direction whose adjacencies are all closed to road vehicles.
unsigned AccessRule(MDB_rte_nod_wa_type* nodes, MDB_rte_start_info_type const* request, uint8_t vehicle,
                    MDB_rte_goal_type* goal) {
  uint8_t kinds[4] = {0, 3, 6, 8};
  uint8_t const n_kinds = (request->side_flag != 0 || vehicle == 8) ? 4 : 3;
  uint16_t const mask = nodes->nod.access_mask;
  bool const both = goal->node_a != kNone && goal->node_b != kNone;
  for (int toward_b = 0; toward_b < 2; ++toward_b) {
    uint32_t const bit = toward_b ? kMdbGoalUseB : kMdbGoalUseA;
    uint32_t const here = toward_b ? goal->node_b : goal->node_a;
    if (!both && here == kNone) continue;
    MDB_adj_node_info_type adjs[30];
    uint8_t cnt = 0;
    unsigned s;
    if (both) {
      uint32_t const from = toward_b ? goal->node_a : goal->node_b;
      s = RTE_get_node_adjacency(nodes, from, here, &adjs[0]);
      if (s == MDB_OK) cnt = 1;
    } else {
      s = mdb_get_nrst_node_adjs(nodes, here, adjs, 30, &cnt);
    }
    if (s == MDB_NONE) continue;
    if (s != MDB_OK) return s;
    if (cnt == 0 || mdb_adjs_access_set(adjs, cnt, kinds, n_kinds, mask)) goal->flags &= ~bit;
  }
  return MDB_OK;
}

// The heading rule: keeps the directions that agree with the wanted heading of travel.
void HeadingRule(MDB_rte_start_info_type const* request, MDB_nrst_linfo_type const& c, MDB_rte_goal_type* goal) {
  auto const d = static_cast<uint8_t>(request->heading - mdb_rte_calc_seg_angle(&c.seg_a, &c.seg_b));
  if (goal->node_a != kNone && goal->node_b != kNone) {
    if (!(InRange(d, 208, 255) || InRange(d, 0, 48))) goal->flags &= ~kMdbGoalUseB;
    if (!InRange(d, 80, 176)) goal->flags &= ~kMdbGoalUseA;
    return;
  }
  if (!(InRange(d, 225, 255) || InRange(d, 0, 31) || InRange(d, 97, 159))) goal->flags &= ~(kMdbGoalUseA | kMdbGoalUseB);
}

// Whether the side-of-road rule applies to the link's segment (its guidance attributes mark
// the side of the road as counting): 0 or a read code.
unsigned SideApplies(MDB_work_area_tag_type* area, MDB_ulnk_hdr_type* hdr, uint16_t node_count, bool* applies) {
  *applies = false;
  uint32_t pos = 0;
  uint8_t kind = 0, signs = 0;
  if (unsigned const s = MDB_get_seg_guidance_offset(area, hdr, &pos, &kind, &signs)) return s;
  if (kind == 0) return MDB_OK;
  uint8_t attrs = 0;
  if (unsigned const s = MDB_get_seg_guidance_attrs(area, pos, kind, node_count, &attrs)) return s;
  *applies = (attrs & kSideAttr) != 0;
  return MDB_OK;
}

// The side-of-road rule for a route point off the line, where it applies.
void SideRule(MDB_work_area_tag_type const* area, MDB_rte_start_info_type const* request, MDB_nrst_linfo_type const& c,
              MDB_rte_goal_type* goal) {
  bool const s = c.side != 0;
  bool const t = (request->side_flag != 0) != ((area->nod.nod_flags & kMapSideFlag) != 0);
  bool const toward_a = s == t;
  if (request->side_value == kNone) {
    goal->flags &= ~(toward_a ? kMdbGoalUseA : kMdbGoalUseB);
  } else {
    auto const v = static_cast<uint8_t>(std::min<uint32_t>(request->side_value, 255));
    (toward_a ? goal->side_a : goal->side_b) = v;
  }
}

// What a candidate's goal takes from its link, its segment and the request alone, kept for a
// conversion (see mdb_nrst_goal_scope_t): the goal after the restrictions and the access rule
// with its position-dependent fields to be set, how its distance along the link is summed,
// and, once read, the side-of-road rule's applying and the nodes' segment points.
struct KeptGoal_t {
  MDB_rte_goal_type goal;
  MDB_ulnk_hdr_type hdr;
  uint16_t node_count = 0;
  mdb_goal_walk_type walk;
  bool side_known = false, side_applies = false;
  bool points_known[2] = {false, false};
  scposn_type point[2]{};
  uint32_t point_dist[2] = {0, 0};
  // The nodes' headings where the node's adjacency along the link gave them (they then depend
  // on the tile, the node, the link and the goal's two nodes alone, as the heading reader's
  // own kept values do); a heading taken from the line's geometry depends on the position.
  bool heading_known[2] = {false, false};
  uint8_t heading[2] = {0, 0};
};

// The rules that follow the restrictions and the access rule, and the nodes' headings and
// distances. With kept (the candidate's kept goal), the side rule's reads and the segment
// points are taken from it, read into it the first time.
unsigned Finish(MDB_work_area_tag_type* area, MDB_rte_start_info_type const* request, MDB_uline_type* line,
                uint16_t options, MDB_nrst_linfo_type const& c, MDB_ulnk_hdr_type* hdr, uint16_t node_count,
                MDB_rte_goal_type* goal, KeptGoal_t* kept) {
  if (request->use_heading) HeadingRule(request, c, goal);
  if (c.metric != 0) {
    bool applies = false;
    if (kept != nullptr && kept->side_known) {
      applies = kept->side_applies;
    } else {
      if (unsigned const s = SideApplies(area, hdr, node_count, &applies)) return s;
      if (kept != nullptr) kept->side_known = true, kept->side_applies = applies;
    }
    if (applies) SideRule(area, request, c, goal);
  }
  if (!(goal->flags & (kMdbGoalUseA | kMdbGoalUseB))) return MDB_NONE;
  // The nodes' headings and distances along the link from the goal.
  scposn_type at[2];
  for (int i = 0; i < 2; ++i) {
    uint32_t const node = i == 0 ? goal->node_a : goal->node_b;
    if (node == kNone) continue;
    MDB_rte_aseg_info_tag_type point;
    if (kept != nullptr && kept->points_known[i]) {
      point.pnt = kept->point[i];
      point.dist = kept->point_dist[i];
    } else {
      point.link = goal->lnk;
      point.node = node;
      if (unsigned const s = MDB_get_node_segpoint(area, line, options, &point)) return s;
      if (kept != nullptr) kept->points_known[i] = true, kept->point[i] = point.pnt, kept->point_dist[i] = point.dist;
    }
    at[i] = point.pnt;
    uint8_t heading = 0;
    if (kept != nullptr && kept->heading_known[i]) {
      heading = kept->heading[i];
    } else {
      // The reader writes the segment point only where it takes the heading from the line.
      MDB_rte_aseg_info_tag_type probe;
      probe.link = kNone;
      if (unsigned const s = get_node_angle(area, node, hdr, goal, line, options, &heading, &probe)) return s;
      if (kept != nullptr && probe.link == kNone && goal->node_a != kNone && goal->node_b != kNone)
        kept->heading_known[i] = true, kept->heading[i] = heading;
    }
    if (i == 0) {
      goal->heading_a = heading;
      goal->dist_a = goal->lnk_dist > point.dist ? goal->lnk_dist - point.dist : 0;
    } else {
      goal->heading_b = heading;
      goal->dist_b = point.dist > goal->lnk_dist ? point.dist - goal->lnk_dist : 0;
    }
  }
  if (!request->keep_on_link) {
    // A goal near a node it may leave towards moves onto that node, the other direction gone.
    auto onto = [goal](uint32_t use, uint32_t other, uint32_t node, uint32_t* dist, uint32_t* forget,
                       scposn_type const& at_node) {
      if (!(goal->flags & use) || node == kNone || *dist > kOntoNode) return;
      goal->flags &= ~other;
      if (*dist != 0) goal->flags |= kMdbGoalOnNode;
      *dist = 0;
      *forget = kNone;
      goal->posn = at_node;
    };
    onto(kMdbGoalUseA, kMdbGoalUseB, goal->node_a, &goal->dist_a, &goal->node_b, at[0]);
    onto(kMdbGoalUseB, kMdbGoalUseA, goal->node_b, &goal->dist_b, &goal->node_a, at[1]);
  }
  return MDB_OK;
}

// A candidate up to its restrictions and access rule: the goal from the link's cross-reference,
// its routing attributes and nodes. 0 or a read code.
// The link's segment nearest to a candidate's position as the cross-reference finds it, found
// in the link's kept lines (the same lines, read with the same options at the same resolution,
// searched in the same order with the same ties).
struct KnownSeg_t {
  uint32_t line_no = 0;
  uint16_t seg_ndx = 0;
  scposn_type seg_a{};
};

// The goal's fields from the candidate, its link's segment as known and the link's header: what
// mdb_fill_goal_from_linfo writes without a node given, its cross-reference not walked again.
unsigned FillFromKnown(MDB_work_area_tag_type* area, MDB_nrst_linfo_type const& c, KnownSeg_t const& known,
                       MDB_rte_goal_type* goal, MDB_ulnk_hdr_type* hdr) {
  goal->posn = c.posn;
  goal->offset = c.metric;
  goal->line_id = c.line_id;
  goal->lnk = c.lnk_ofs;
  goal->line_num = static_cast<uint16_t>(known.line_no);
  goal->seg_num = known.seg_ndx;
  goal->seg_start = known.seg_a;
  MDB_ulnk_hdr_type header;
  header.lnk_ofs = c.lnk_ofs;
  if (unsigned const s = MDB_get_lnk_hdr(area, &header, 0, nullptr, 0)) return s;
  goal->road_lbl = header.names[0].lbl_ofs;
  *hdr = header;
  return MDB_OK;
}

unsigned Start(MDB_work_area_tag_type* area, MDB_rte_start_info_type const* request, MDB_uline_type* line,
               uint16_t options, MDB_nrst_linfo_type const& c, MDB_rte_goal_type* goal, MDB_ulnk_hdr_type* hdr,
               uint16_t* node_count, mdb_goal_walk_type* walk, KnownSeg_t const* known = nullptr) {
  mdb_initialize_goal_type(goal, area->map_id);
  if (known != nullptr && request->node == nullptr) {
    if (unsigned const s = FillFromKnown(area, c, *known, goal, hdr)) return s;
  } else if (unsigned const s = mdb_fill_goal_from_linfo(area, request, line, options, &c, goal, nullptr, hdr)) {
    return s;
  }
  if (unsigned const s = GoalAttributes(area, request, hdr, c, &goal->flags)) return s;
  if (unsigned const s = mdb_fill_goal_nodes_from_address_segment(area, hdr, line, options, goal, node_count, walk))
    return s;
  if (goal->node_a != kNone) goal->flags |= kMdbGoalUseA;
  if (goal->node_b != kNone) goal->flags |= kMdbGoalUseB;
  bool const both = goal->node_a != kNone && goal->node_b != kNone;
  if (both || request->check_access) {
    MDB_rte_nod_wa_type nodes;
    if (unsigned const s = MDB_open_rte_nod_work_area(area, &nodes, 0, 0)) return s;
    unsigned s = MDB_OK;
    if (both) s = RTE_check_goal_restrictions(&nodes, goal, request, nullptr, nullptr);
    uint8_t const vehicle = request->cfg != nullptr ? request->cfg->vehicle_kind : 0;
    if (s == MDB_OK && request->check_access && (vehicle == 0 || vehicle == 6 || vehicle == 8))
      s = AccessRule(&nodes, request, vehicle, goal);
    MDB_close_rte_nod_work_area(&nodes);
    if (s != MDB_OK) return s;
  }
  return MDB_OK;
}

// The kept candidates of the open conversion on this thread: a link's lines as its
// cross-reference reads them, and the kept goal of a link's segment. Their keys hold the
// conversion, the work area, its tile (both files and the host port's open-and-close count),
// the read options, and of the request what the goal's first part reads of it; the route
// configuration is the conversion's own for its whole call.
struct KeptScope_t {
  bool open = false;
  uint64_t serial = 0;
  MDB_rte_cfg_type const* cfg = nullptr;
};
thread_local KeptScope_t tScope;
thread_local uint64_t tScopeSerial = 0;
thread_local bool tKeptOn = true;
thread_local uint64_t tKeptHits = 0;

struct TileKey_t {
  uint64_t serial = 0;
  void const* area = nullptr;
  void const* net_file = nullptr;
  void const* nod_file = nullptr;
  uint32_t generation = 0, map_id = 0, link = 0;
  uint16_t opts = 0;
  bool operator==(TileKey_t const&) const = default;
};

struct LinkSlot_t {
  TileKey_t key;
  bool used = false;
  mdb_lnk_xref_lines_type lines;
};

struct GoalKey_t {
  TileKey_t tile;
  uint32_t line_no = 0;
  uint16_t seg_ndx = 0, line_type = 0;
  uint8_t check_access = 0, side_flag = 0, is_start = 0;
  bool operator==(GoalKey_t const&) const = default;
};

struct GoalSlot_t {
  GoalKey_t key;
  bool used = false;
  KeptGoal_t kept;
};

constexpr uint32_t kLinkSlots = 256;
constexpr uint32_t kGoalSlots = 512;

uint64_t Mix(uint64_t h) { return mdb_slot_mix(h); }

template <class Slot, uint32_t N>
Slot& KeptSlot(uint64_t hash) {
  thread_local std::unique_ptr<Slot[]> table;
  if (!table) table = std::make_unique<Slot[]>(N);
  return table[hash % N];
}

// Whether the goal's first part depends on the request only through what the keys hold: no
// node given, no one-way choice by the start flag, no arrival estimate from an owner's start.
bool Keepable(MDB_rte_start_info_type const* request) {
  return tKeptOn && tScope.open && request->cfg == tScope.cfg && request->node == nullptr && request->opt34 == 0 &&
         request->owner_start == nullptr;
}

// One candidate: 0 when it leaves a usable direction (the goal filled), 3 when rejected,
// else a read code.
unsigned TryCandidate(MDB_work_area_tag_type* area, MDB_rte_start_info_type const* request, MDB_uline_type* line,
                      uint16_t options, MDB_nrst_linfo_type const& c, MDB_rte_goal_type* goal) {
  MDB_ulnk_hdr_type hdr;
  uint16_t node_count = 0;
  if (!Keepable(request) || c.lnk_ofs == kNone) {
    if (unsigned const s = Start(area, request, line, options, c, goal, &hdr, &node_count, nullptr)) return s;
    return Finish(area, request, line, options, c, &hdr, node_count, goal, nullptr);
  }
  TileKey_t const tile{tScope.serial, area,      area->net_file, area->nod.file, mdb_file_generation(), area->map_id,
                       c.lnk_ofs,     options};
  LinkSlot_t& link = KeptSlot<LinkSlot_t, kLinkSlots>(Mix(uint64_t{c.lnk_ofs} << 16 ^ options ^ tile.generation));
  if (!(link.used && link.key == tile)) {
    link.used = false;
    (void)mdb_read_lnk_xref_lines(area, c.lnk_ofs, line, options, &link.lines);
    link.key = tile;
    link.used = true;
  }
  GoalKey_t key;
  scposn_type seg_a{};
  bool const found = link.lines.status == MDB_OK &&
                     mdb_lnk_xref_in_lines(link.lines, &c.posn, &key.line_no, &key.seg_ndx, &seg_a);
  if (!found) {
    if (unsigned const s = Start(area, request, line, options, c, goal, &hdr, &node_count, nullptr)) return s;
    return Finish(area, request, line, options, c, &hdr, node_count, goal, nullptr);
  }
  key.tile = tile;
  key.line_type = c.line_type;
  key.check_access = request->check_access;
  key.side_flag = request->side_flag;
  key.is_start = request->is_start;
  GoalSlot_t& slot = KeptSlot<GoalSlot_t, kGoalSlots>(
      Mix(uint64_t{c.lnk_ofs} << 32 ^ uint64_t{key.line_no} << 16 ^ key.seg_ndx ^ uint64_t{key.check_access} << 63 ^
          tile.generation * 0x9E3779B97F4A7C15ull));
  if (slot.used && slot.key == key) {
    ++tKeptHits;
    KeptGoal_t& kept = slot.kept;
    *goal = kept.goal;
    goal->posn = c.posn;
    goal->offset = c.metric;
    goal->line_id = c.line_id;
    goal->lnk_dist = kept.walk.before + mdb_goal_piece_length(kept.walk.from, goal->posn, kept.walk.cosine);
    return Finish(area, request, line, options, c, &kept.hdr, kept.node_count, goal, &kept);
  }
  mdb_goal_walk_type walk;
  KnownSeg_t const known{key.line_no, key.seg_ndx, seg_a};
  if (unsigned const s =
          Start(area, request, line, options, c, goal, &hdr, &node_count, &walk, &known))
    return s;
  // Kept only where the cross-reference read afresh found the segment the kept lines give.
  if (goal->lnk != c.lnk_ofs || goal->line_num != key.line_no || goal->seg_num != key.seg_ndx ||
      goal->seg_start.lat != seg_a.lat || goal->seg_start.lon != seg_a.lon)
    return Finish(area, request, line, options, c, &hdr, node_count, goal, nullptr);
  slot.key = key;
  slot.used = true;
  slot.kept = KeptGoal_t{};
  slot.kept.goal = *goal;
  slot.kept.hdr = hdr;
  slot.kept.node_count = node_count;
  slot.kept.walk = walk;
  return Finish(area, request, line, options, c, &slot.kept.hdr, node_count, goal, &slot.kept);
}

// Whether the link carries the label among its four names: 0 or the header read's code.
unsigned Carries(MDB_work_area_tag_type* area, uint32_t link, uint32_t label, bool* carries) {
  *carries = false;
  if (link == kNone) return MDB_OK;
  MDB_ulnk_hdr_type hdr;
  hdr.lnk_ofs = link;
  if (unsigned const s = MDB_get_lnk_hdr(area, &hdr, 0, nullptr, 0)) return s;
  for (auto const& name : hdr.names) *carries = *carries || name.lbl_ofs == label;
  return MDB_OK;
}

// The candidates of the ring search around the route point; 0 or 3 or a read code.
unsigned Search(MDB_work_area_tag_type* area, MDB_rte_start_info_type const* request, MDB_uline_type* line,
                uint16_t options, MDB_nrst_linfo_type* found) {
  bool const named = request->name != nullptr && request->name[0] != 0;
  auto const limit =
      static_cast<uint32_t>(std::min<uint64_t>(uint64_t{request->srch_limit} * kMetre, INT32_MAX));
  uint32_t outer = std::min(limit, named ? kNamedFirstRing : kFirstRing);
  uint32_t inner = 0;
  uint8_t const vehicle = request->cfg != nullptr ? request->cfg->vehicle_kind : 0;
  MDB_bbox_type const box = area->srch_bbox, excl = area->excl_bbox;
  unsigned s = MDB_NONE;
  for (;;) {
    MDB_set_srch_bbox(area, &request->posn, static_cast<int32_t>(outer), static_cast<int32_t>(inner));
    s = mdb_get_nrst_lines_ex(area, &request->posn, line, options, found, kCandidates, nullptr,
                              request->check_access ? &vehicle : nullptr, named ? request->name : nullptr);
    if (s == MDB_OK && found[0].metric > outer) s = MDB_NONE;
    if (s != MDB_NONE || outer >= limit) break;
    inner = outer;
    outer = static_cast<uint32_t>(std::min<uint64_t>(uint64_t{outer} * 5, limit));
  }
  area->srch_bbox = box;
  area->excl_bbox = excl;
  return s;
}

}  // namespace mdb_nearest_nodes

int cmp_nrst_lines(void const* a, void const* b) {
  uint32_t const x = static_cast<MDB_nrst_linfo_type const*>(a)->metric;
  uint32_t const y = static_cast<MDB_nrst_linfo_type const*>(b)->metric;
  return x < y ? -1 : x > y ? 1 : 0;
}

unsigned nrst_lines_filter_take_one(MDB_work_area_tag_type* area, MDB_rte_start_info_type const* request,
                                    MDB_uline_type* line, uint16_t options, MDB_nrst_linfo_type const* candidates,
                                    uint32_t count, MDB_rte_goal_type* goal, MDB_nrst_linfo_type* chosen,
                                    uint8_t* found) {
  using namespace mdb_nearest_nodes;
  if (found != nullptr) *found = 0;
  if (chosen == nullptr || count == kNone) return MDB_FAIL;
  auto const opts = static_cast<uint16_t>(options & 0x7FFF);
  for (uint32_t i = 0; i < count; ++i) {
    unsigned const s = TryCandidate(area, request, line, opts, candidates[i], goal);
    if (s == MDB_NONE) continue;
    if (s != MDB_OK) return s;
    *chosen = candidates[i];
    if (found != nullptr) *found = 1;
    return MDB_OK;
  }
  return MDB_OK;
}

unsigned MDB_get_nrst_nodes(MDB_work_area_tag_type* area, MDB_rte_start_info_type const* request, MDB_uline_type* line,
                            uint16_t options, MDB_nrst_linfo_type* chosen, MDB_rte_goal_type* goal) {
  using namespace mdb_nearest_nodes;
  MDB_KeepLevel_t const keep(area);
  area->cur_lvl = area->min_lvl;
  MDB_nrst_linfo_type cands[kCandidates];
  uint32_t count = 0;
  if (request->cand != nullptr) {
    cands[0] = *request->cand;
    count = 1;
  } else {
    unsigned const s = Search(area, request, line, options, cands);
    if (s != MDB_OK && s != MDB_NONE) return s;
    if (s == MDB_OK) {
      while (count < kCandidates && cands[count].line_id != kNone) ++count;
    }
    // A road carrying the wanted label within 10 m of the point comes first.
    if (s == MDB_OK && count >= 2 && request->lbl != 0 && request->lbl != kNone) {
      uint32_t floor = 0;
      for (uint32_t i = 0; i < count; ++i) {
        bool carries = false;
        unsigned const e = Carries(area, cands[i].lnk_ofs, request->lbl, &carries);
        if (carries) {
          uint32_t d = cands[i].metric > kNamePreference ? cands[i].metric - kNamePreference : 0;
          if (d <= floor) d = ++floor;
          cands[i].metric = d;
        }
        if (e != MDB_OK) break;
      }
      if (floor > 0)
        std::stable_sort(cands, cands + count, [](MDB_nrst_linfo_type const& a, MDB_nrst_linfo_type const& b) {
          return cmp_nrst_lines(&a, &b) < 0;
        });
    }
  }
  if (count == 0) return MDB_NONE;
  MDB_rte_start_info_type req = *request;
  uint8_t found = 0;
  unsigned s = nrst_lines_filter_take_one(area, &req, line, options, cands, count, goal, chosen, &found);
  if (s == MDB_OK && !found && request->check_access) {
    req.check_access = 0;
    s = nrst_lines_filter_take_one(area, &req, line, options, cands, count, goal, chosen, &found);
    req = *request;
  }
  if (s == MDB_OK && !found && request->use_heading) {
    req.check_access = 0;
    req.use_heading = 0;
    s = nrst_lines_filter_take_one(area, &req, line, options, cands, count, goal, chosen, &found);
  }
  if (s != MDB_OK) return s;
  if (!found) return MDB_NONE;
  goal->line_dist = chosen->metric;
  return MDB_OK;
}

mdb_nrst_goal_scope_t::mdb_nrst_goal_scope_t(MDB_rte_cfg_type const* cfg) {
  using namespace mdb_nearest_nodes;
  prev_open_ = tScope.open;
  prev_serial_ = tScope.serial;
  prev_cfg_ = tScope.cfg;
  tScope.open = true;
  tScope.serial = ++tScopeSerial;
  tScope.cfg = cfg;
}

mdb_nrst_goal_scope_t::~mdb_nrst_goal_scope_t() {
  using namespace mdb_nearest_nodes;
  tScope.open = prev_open_;
  tScope.serial = prev_serial_;
  tScope.cfg = prev_cfg_;
}

bool mdb_set_kept_goals(bool on) { return std::exchange(mdb_nearest_nodes::tKeptOn, on); }
uint64_t mdb_kept_goals_hits() { return mdb_nearest_nodes::tKeptHits; }
