#include "MDB_TrackMatcher.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "MDB_Frame.h"
#include "MDB_Geometry.h"
#include "MDB_Lines.h"
#include "MDB_MapInfo.h"
#include "MDB_Nearest.h"
#include "MDB_NearestLines.h"
#include "MDB_NearestNodes.h"
#include "MDB_NodeAccess.h"
#include "MDB_RouteConfig.h"
#include "MDB_RouteEnds.h"
#include "MDB_Tile.h"
#include "MPL_Filter.h"
#include "MPL_MapFactory.h"
#include "MPL_SidFiles.h"
#include "MTH_FixedPoint.h"
#include "RTE_CalcRoute.h"
#include "RTE_EndMaps.h"
#include "RTE_RouteFinder.h"
#include "RTE_WorkArea.h"
#include "RTE_util.h"

namespace mdb_track_matcher {

constexpr uint32_t kNone = 0xFFFFFFFF;
constexpr uint32_t kSemicirclesPerMetre = 107;
constexpr uint16_t kLineRead = 0x101;  // up to 257 points of a line
constexpr uint8_t kVehiclePedestrian = 4;
constexpr uint8_t kVehicleBicycle = 5;
constexpr uint16_t kExpansionsAfterFirst = 20;
constexpr uint16_t kExpansionsWhileSkipped = 100;
// A point marked to skip ahead: the matching passes over this many points after it.
constexpr uint32_t kSkipAhead = 2;
constexpr uint8_t kProgressEvent = 7;
constexpr uint32_t kAllHeads = (1u << kTrkMaxAlternatives) - 1;
// Least room a step's route search is given: its work area and tables with room for a route
// behind them (the finder writes a route on one link behind its tables without checking).
constexpr uint32_t kStepSearchRoom = kRteWaNominalSize + (64u << 10);

// Road continuation: a line within this heading difference of the track (256 per circle,
// undirected) is taken as the road the track runs along, and a later one as its match; a next
// line less than this many semicircles (about 5 m) farther away is looked at instead.
constexpr uint8_t kContinueAlong = 32;
constexpr uint8_t kContinueMatch = 25;
constexpr uint32_t kContinueNear = 535;

// Coverage polygons read by the conversions on this thread.
thread_local uint32_t tPolyReads = 0;
// Whether the nearest-road queries start from the lines found around the points before them,
// and how many of the last conversion's queries did.
thread_local bool tLinesHintOn = true;
thread_local uint64_t tLinesHintReplays = 0;
// Whether a step whose ends lie on one link takes the route finder's direct route without its
// set-up, and how many steps of the last conversion on this thread did.
thread_local bool tLinkRoutesOn = true;
thread_local uint64_t tLinkRoutes = 0;
// Whether the coverage queries start from what the walk around the points before them found,
// and how many of the last conversion's queries were answered without reading.
thread_local bool tClipHintOn = true;
thread_local uint64_t tClipHintSkips = 0;
// Whether the nearest-road queries leave the line record out (the step reads the candidates'
// links itself and uses the record only as scratch).
thread_local bool tNoLineRecordOn = true;
// The held lines' box is wider than a query's by this many search radii on each side.
constexpr uint32_t kHintMargins = 2;

// The road line types the nearest roads are chosen among.
constexpr uint16_t kRoadLineTypes[] = {1,  2,  3,  4,  5,  6,  8,  9,  11, 10, 12, 7, 13,
                                       14, 15, 16, 17, 18, 19, 22, 27, 44, 45, 46, 47};

bool SameMap(trk_alt_t const& a, trk_alt_t const& b) {
  return a.product_id == b.product_id && a.family_id == b.family_id;
}

bool Equal(scposn_type const& a, scposn_type const& b) { return a.lat == b.lat && a.lon == b.lon; }

}  // namespace mdb_track_matcher

// The conversion's state for one call. The map work area lives on the heap for the call; the
// output route, the map records, each step's route and the path store share the route buffer.
struct mdb_trk_matcher_t {
  MDB_rte_srch_wa_type* search = nullptr;
  trk_wa_t* wa = nullptr;
  uint8_t opts = 0;
  uint32_t cnt = 0;
  uint32_t scale = 100;
  MDB_trk_2_arte_steps_type steps;
  std::unique_ptr<MDB_work_area_tag_type> area;
  uint32_t open_id = 0;
  // The lines around the last nearest-road query, which the next query starts from.
  struct HintFree_t {
    void operator()(mdb_nrst_lines_hint_type* hint) const { mdb_free_nrst_lines_hint(hint); }
  };
  std::unique_ptr<mdb_nrst_lines_hint_type, HintFree_t> lines_hint;
  // Whether a box around the last coverage query holds no background area.
  struct ClipHintFree_t {
    void operator()(mdb_clip_poly_hint_type* hint) const { mdb_free_clip_poly_hint(hint); }
  };
  std::unique_ptr<mdb_clip_poly_hint_type, ClipHintFree_t> clip_hint;
  mpl::Filter_t roads{mpl::Filter_t::Inclusive};
  MDB_bbox_type query_box{};
  trk_alt_t alts[kTrkMaxAlternatives];
  uint32_t alt_cnt = 0;
  // The coverage polygon of the detailed map used last, and that map's record.
  std::vector<scposn_type> poly;
  MDB_bbox_type poly_box{};
  MDB_rte_map_info_type poly_map{};
  bool have_poly = false;
  uint32_t poly_reads = 0;  // coverage polygons read from the maps in this call
  // The road continuation while the first road of a stretch is looked for: the road the track
  // runs along (its nearest-line record, the query position and track index it was taken at)
  // and how often a later query found it again.
  bool cont_enabled = true;
  bool cont_followed = false;
  MDB_nrst_linfo_type cont_line{};
  scposn_type cont_posn{};
  uint32_t cont_index = 0;
  uint32_t cont_count = 0;
  uint32_t start_index = 0xFFFFFFFF;  // earliest track index of the stretch's first alternatives
  // The path store: its next free byte and the room up to the buffer's end.
  uint8_t* next_free = nullptr;
  uint8_t* end = nullptr;
  trk_path_head_t heads[2][kTrkMaxAlternatives];
  uint8_t live[2][kTrkMaxAlternatives] = {};
  // Whether each path visited a via point.
  uint8_t via_used[2][kTrkMaxAlternatives] = {};
  // The via points the matching skipped, not yet visited by a path (pending while any).
  std::vector<scposn_type> skipped_vias;
  uint8_t vias_pending = 0;
  // The arguments and statistics of the steps' route searches (see RoutePair).
  RTE_find_route_args_type step_args;
  MDB_rte_stats_type step_stats;
};

namespace mdb_track_matcher {

using Matcher_t = mdb_trk_matcher_t;

// The map the work area holds, opened when another one is.
bool OpenIn(Matcher_t* m, MDB_rte_map_info_type const& map) {
  if (m->open_id == map.map_id && m->open_id != 0) return true;
  if (m->open_id != 0) MDB_close(m->area.get());
  m->open_id = 0;
  if (MDB_open(m->area.get(), map.file_name, nullptr, map.user_hndl) != MDB_OK) return false;
  m->open_id = map.map_id;
  return true;
}

// Opens the routing graph of a map in a node work area unless it holds it: 0; 3 when the map
// callback does not offer the map or it cannot be opened; the graph's open code.
unsigned EnsureGraph(Matcher_t* m, MDB_rte_nod_wa_type* nod, uint32_t map_id) {
  if (nod->map_id == map_id && map_id != 0) return 0;
  MDB_rte_srch_wa_type* const s = m->search;
  MDB_rte_map_info_type rec;
  bool found = false;
  for (uint8_t first = 1; !found; first = 0) {
    MDB_init_rte_map_info(&rec);
    if (s->map_enum_cb(first, &rec, &m->query_box, &m->query_box, s->cfg, s->map_enum_ud) != 0) break;
    found = rec.map_id == map_id;
  }
  if (!found || !OpenIn(m, rec)) return 3;
  if (nod->map_id != 0) MDB_close_rte_nod_work_area(nod);
  *nod = MDB_rte_nod_wa_type{};
  if (unsigned const rc = MDB_open_rte_nod_work_area(m->area.get(), nod, 1, 0)) return rc;
  nod->map_id = map_id;
  return 0;
}

// Forgets the followed road and enables the continuation again.
void ClearContinuation(Matcher_t* m) {
  m->cont_enabled = true;
  m->cont_followed = false;
  m->cont_count = 0;
}

// Takes a line as the road the track runs along, its counter reset.
void FollowRoad(Matcher_t* m, MDB_nrst_linfo_type const& line, scposn_type const& posn, uint32_t index) {
  m->cont_followed = true;
  m->cont_line = line;
  m->cont_posn = posn;
  m->cont_index = index;
  m->cont_count = 0;
}

// The first track point of a stretch about to start at index: the earliest track point of its
// alternatives (a continued road's match belongs to the point where the road was first taken).
uint32_t StretchStart(uint32_t index, void* ud) {
  auto* const m = static_cast<Matcher_t*>(ud);
  return std::min(index, m->start_index);
}

bool Progress(Matcher_t const* m, uint32_t i) {
  MDB_rte_srch_wa_type* const s = m->search;
  if (s->progress_cb == nullptr) return true;
  auto const percent = static_cast<uint8_t>(uint64_t{i} * m->scale / m->cnt);
  return s->progress_cb(kProgressEvent, 0, 0, percent, s->progress_ud) != 0;
}

unsigned SearchMap(MDB_rte_map_info_type const* map, scposn_type const* posn, uint8_t heading, uint32_t index,
                   uint32_t* found, void* ud) {
  return find_nrst_node_segs(static_cast<Matcher_t*>(ud), map, posn, heading, index, found);
}

// The alternatives while the track is followed: the map used last alone when the position
// lies in its coverage polygon, all maps when that finds nothing.
unsigned FindAlternatives(Matcher_t* m, scposn_type const& posn, uint8_t heading, uint32_t index) {
  uint32_t found = 0;
  m->alt_cnt = 0;
  MDB_calc_srch_bbox(&posn, static_cast<int32_t>(m->search->start_radius * kSemicirclesPerMetre),
                     mdb_fxd_cos_factor(posn.lat), &m->query_box);
  if (m->have_poly &&
      MDB_pnt_in_polygon(m->poly.data(), static_cast<uint32_t>(m->poly.size()), m->poly_box, &posn) == 1) {
    MDB_rte_map_info_type const map = m->poly_map;
    if (unsigned const rc = find_nrst_node_segs(m, &map, &posn, heading, index, &found)) return rc;
    if (found > 0) return 0;
  }
  auto const left = static_cast<uint32_t>(m->end - m->next_free);
  unsigned const rc = find_nrst_road_alternatives(m->search, &m->steps, m->next_free, left, posn, heading, index, &found);
  m->alt_cnt = found;
  return rc;
}

// The route configuration of one step: the defaults with the caller's vehicle kind and second
// speed table, confined to the track from the last matched point to the end of the current leg.
void StepConfig(Matcher_t const* m, scposn_type const* first, scposn_type const* end, MDB_rte_cfg_type* cfg) {
  // While a skipped via point waits for its visit, each step searches further.
  uint16_t const expansions = m->vias_pending ? kExpansionsWhileSkipped : kExpansionsAfterFirst;
  MDB_init_route_config(cfg);
  if (MDB_rte_cfg_type const* const caller = m->search->cfg) {
    cfg->vehicle_kind = caller->vehicle_kind;
    std::memcpy(cfg->custom_speeds, caller->custom_speeds, sizeof cfg->custom_speeds);
  }
  cfg->trk_first = first;
  cfg->trk_end = end;
  cfg->trk_max_dist = 4 * m->search->start_radius;
  cfg->post_solution_expansions = expansions;
}

// Visits the skipped via points on a path, once: 0 (also when a lack of room leaves visits
// out) or another code of the path store.
unsigned VisitSkipped(Matcher_t* m, uint32_t g, uint32_t k) {
  trk_wa_t* const wa = m->wa;
  if (!m->vias_pending) return 0;
  auto left = static_cast<uint32_t>(m->end - m->next_free);
  uint8_t pending = 1;
  unsigned rc = insert_skipped_vias(wa, &m->heads[g][k], m->skipped_vias.data(),
                                    static_cast<uint32_t>(m->skipped_vias.size()), &m->next_free, &left, &pending,
                                    nullptr);
  if (rc == 0) m->via_used[g][k] = 1;
  m->vias_pending = 0;
  m->skipped_vias.clear();
  return rc == 2 ? 0 : rc;
}

// The goal restrictions of a step's end: 0 when the end may be used (or is not checked), 3
// when the check rules it out, another code to end the conversion with.
unsigned CheckEnd(Matcher_t const* m, MDB_rte_cfg_type const* cfg, MDB_rte_nod_wa_type* nod, MDB_rte_goal_type* goal,
                  bool is_start) {
  bool const road_89 = goal->line_type == 8 || goal->line_type == 9;
  if (!(m->opts != 0 || road_89) || cfg->vehicle_kind == kVehiclePedestrian || cfg->vehicle_kind == kVehicleBicycle)
    return 0;
  MDB_rte_start_info_type req;
  req.is_start = is_start ? 1 : 0;
  req.cfg = cfg;
  req.posn = goal->posn;
  unsigned const rc = RTE_check_goal_restrictions(nod, goal, &req, nullptr, nullptr);
  if (rc == 2 || rc == 3) return 3;
  if (rc != 0) return rc;
  uint32_t const use = is_start ? (goal->flags & (kMdbGoalUseA | kMdbGoalUseB)) : 1;
  return use != 0 ? 0 : 3;
}

// The route entries' node positions, read from the routing graph of their map (the searched
// route leaves them unset).
void NodePositions(Matcher_t* m, MDB_rte_type* rte) {
  MDB_rte_srch_wa_type* const s = m->search;
  for (uint32_t i = 0; i < rte->link_cnt; ++i) {
    MDB_rte_node_id_type& e = rte->links[i];
    uint32_t const node = mdb_rte_node_node(e);
    if (node == kMdbRteNoLink) continue;
    MDB_rte_nod_wa_type* const nod = e.map_id == s->goal_nod_wa.map_id ? &s->goal_nod_wa : &s->start_nod_wa;
    if (nod->map_id != e.map_id) continue;
    MDB_rte_node_block_type blk;
    MDB_rte_node_info_type info;
    info.node_id = node;
    if (RTE_get_node_info(nod, &blk, &info, nullptr) == MDB_OK) e.posn = info.posn;
  }
}

// The step between two ends on different two-way links of one map that meet at a node of
// both: through that node, the start's piece to it and the goal's piece from it. The route
// search is not asked here: it can leave such a shared end node only by a detour. False when
// the ends do not meet so or the route does not fit before end.
bool JoinAtNode(MDB_rte_goal_type const& from, MDB_rte_goal_type const& to, MDB_rte_type* at, uint8_t const* end) {
  constexpr uint32_t kBoth = kMdbGoalUseA | kMdbGoalUseB;
  if (from.lnk == to.lnk || from.map_id != to.map_id || (from.flags & kBoth) != kBoth || (to.flags & kBoth) != kBoth)
    return false;
  uint32_t node = kNone, d1 = 0, d2 = 0;
  for (auto [n1, e1] : {std::pair{from.node_a, from.dist_a}, std::pair{from.node_b, from.dist_b}})
    for (auto [n2, e2] : {std::pair{to.node_a, to.dist_a}, std::pair{to.node_b, to.dist_b}})
      if (n1 != kNone && n1 == n2 && node == kNone) node = n1, d1 = e1, d2 = e2;
  if (node == kNone) return false;
  auto* const p = reinterpret_cast<uint8_t*>(at);
  if (end < p || static_cast<size_t>(end - p) < sizeof(MDB_rte_type) + sizeof(MDB_rte_node_id_type)) return false;
  auto* const rte = new (at) MDB_rte_type{};
  rte->link_cnt = 1;
  rte->first_dist = d1 / kSemicirclesPerMetre;
  rte->dist = (d1 + d2) / kSemicirclesPerMetre;
  rte->env_zone_entry = rte->toll_entry = 0;
  rte->ref_c = 0;
  rte->links = reinterpret_cast<MDB_rte_node_id_type*>(p + sizeof(MDB_rte_type));
  auto* const e = new (rte->links) MDB_rte_node_id_type{};
  e->map_id = to.map_id;
  mdb_rte_set_node_link(e, to.lnk);
  mdb_rte_set_node_node(e, node);
  e->dist = rte->dist - rte->first_dist;
  return true;
}

// One pair of a previous path and a new alternative: the corridor route from the path's end to
// the alternative, and the alternative's path when it is the first or strictly cheaper. 0 also
// for a skipped pair; another code ends the conversion.
unsigned RoutePair(Matcher_t* m, uint32_t g, uint32_t hk, uint32_t ak, MDB_rte_cfg_type const* cfg, int32_t cosine,
                   scposn_type const* via) {
  MDB_rte_srch_wa_type* const s = m->search;
  trk_wa_t* const wa = m->wa;
  uint32_t const cur = 1 - g;
  trk_alt_t const& a = m->alts[ak];
  for (int attempt = 0;; ++attempt) {
    trk_path_head_t& h = m->heads[g][hk];
    unsigned rc = EnsureGraph(m, &s->start_nod_wa, h.map_id);
    if (rc == 0) rc = EnsureGraph(m, &s->goal_nod_wa, a.goal.map_id);
    if (rc == 3) return 0;
    if (rc != 0) return rc;
    MDB_rte_goal_type from = h.goal;
    MDB_rte_goal_type to = a.goal;
    if (ak == 0) {
      rc = CheckEnd(m, cfg, &s->start_nod_wa, &from, true);
      if (rc == 3) return 0;
      if (rc != 0) return rc;
    }
    rc = CheckEnd(m, cfg, &s->goal_nod_wa, &to, false);
    if (rc == 3) return 0;
    if (rc != 0) return rc;
    auto const room = static_cast<uint32_t>(m->end - m->next_free);
    auto* rte = reinterpret_cast<MDB_rte_type*>((reinterpret_cast<uintptr_t>(m->next_free) + alignof(RTE_wa_type) - 1) &
                                                ~(uintptr_t{alignof(RTE_wa_type)} - 1));
    if (JoinAtNode(from, to, rte, m->end)) {
      rc = 0;
    } else if (room < kStepSearchRoom) {
      rc = 2;
    } else {
      // The step's arguments: the conversion's callbacks are set once for the call (the
      // argument and statistics records cleared afresh for each of a conversion's thousands of
      // steps took about a third of this function's own time).
      RTE_find_route_args_type& args = m->step_args;
      args.start = &from;
      args.goal = &to;
      args.buf = m->next_free;
      args.buf_size = room;
      args.cfg = cfg;
      // Both ends on one link (nearly every step of a track along a road): the route finder's
      // direct route without its set-up, the same route; anything else the full calculation,
      // with cleared statistics as before (the conversion reads none of them).
      if (tLinkRoutesOn && rte_find_link_route(&args, &rc)) {
        ++tLinkRoutes;
      } else {
        m->step_stats = MDB_rte_stats_type{};
        RTE_find_route_steps_type const steps = rte_find_route_default_steps();
        rc = rte_find_route(&args, &steps);
      }
    }
    if (rc == 0) {
      // The score depends on the route's length alone: a route that does not improve on the
      // alternative's path is dropped before it is moved and its node positions are read.
      uint64_t const score = uint64_t{h.score} + rte->dist + uint64_t{2} * a.dist / kSemicirclesPerMetre;
      auto const score32 = static_cast<uint32_t>(std::min<uint64_t>(score, 0xFFFFFFFE));
      trk_path_head_t& n = m->heads[cur][ak];
      if (m->live[cur][ak] && score32 >= n.score) return 0;
      uint32_t const size = mdb_rte_size(rte);
      // The step's route moves to the top of the free space, out of the way of new path nodes.
      auto* const top = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(m->end) - size) & ~uintptr_t{7});
      if (top > reinterpret_cast<uint8_t*>(rte)) rte = mdb_move_rte(top, rte);
      NodePositions(m, rte);
      if (m->live[cur][ak]) {
        m->live[cur][ak] = 0;
        if (delete_path(wa, &n) != 0) return 1;
      }
      n = trk_path_head_t{};
      n.goal = h.goal;
      n.map_id = h.map_id;
      n.score = score32;
      n.newest = h.newest;
      if (n.newest) ++n.newest->ref_cnt;
      auto const start = reinterpret_cast<uint8_t*>(rte);
      uint32_t left = start > m->next_free ? static_cast<uint32_t>(start - m->next_free) : 0;
      uint8_t used = m->via_used[g][hk];
      rc = create_new_path(wa, &m->next_free, &left, &n, rte, cosine, via, &a.goal, &used);
      if (rc == 0) {
        n.goal = a.goal;
        n.map_id = a.goal.map_id;
        m->live[cur][ak] = 1;
        m->via_used[cur][ak] = used;
        return 0;
      }
      // A path cut short gives its new nodes back.
      if (delete_path(wa, &n) != 0) return 1;
      if (rc != 2) return rc;
    }
    if (rc == 3) return 0;
    if (rc != 2) return rc;
    // Out of room: compact the store and route the pair once more.
    if (attempt > 0 || wa->free_cnt == 0) return 0;
    auto left = static_cast<uint32_t>(m->end - m->next_free);
    if (unsigned const d = defrag_paths(wa, &m->next_free, &left, m->heads[g], kAllHeads, m->heads[cur], kAllHeads))
      return d;
  }
}

// The closing node on the chosen path's last alternative: its map and link, no node, the
// straight distance in metres to the last matched track point.
void AppendClosing(Matcher_t* m, trk_path_head_t* head, scposn_type const& last_point) {
  trk_wa_t* const wa = m->wa;
  _trk_path_node_id* node = nullptr;
  auto left = static_cast<uint32_t>(m->end - m->next_free);
  unsigned rc = alloc_path_node(wa, &m->next_free, &left, &node);
  if (rc == 2 && wa->free_cnt > 0 &&
      defrag_paths(wa, &m->next_free, &left, m->heads[0], kAllHeads, m->heads[1], kAllHeads) == 0)
    rc = alloc_path_node(wa, &m->next_free, &left, &node);
  if (rc != 0) return;
  node->map_id = head->goal.map_id;
  node->link_id = static_cast<uint16_t>(head->goal.lnk);
  node->link_id_hi = static_cast<uint8_t>(head->goal.lnk >> 16);
  node->kind = 0;
  node->node = 0xFFFF;
  node->node_hi = 0xFF;
  node->val[0] = MDB_flat_dist(&head->goal.posn, &last_point) / kSemicirclesPerMetre;
  node->posn = head->goal.posn;
  node->lnk_pos = kNone;
  node->next = head->newest;
  node->ref_cnt = 1;
  head->newest = node;
}

// Steps 4-6 of the conversion: follows the track from the alternatives found at point index,
// writes the best path and judges it.
unsigned Follow(trk_wa_t* wa, scposn_type const* points, uint32_t cnt, uint32_t index, uint32_t* last,
                uint8_t* discarded, void* ud) {
  auto* const m = static_cast<Matcher_t*>(ud);
  m->wa = wa;
  m->cont_enabled = false;
  trk_path_store_reset(wa);
  m->next_free = reinterpret_cast<uint8_t*>(wa->out_cursor);
  m->end = m->next_free + wa->out_left;
  uint32_t g = 0;
  for (uint32_t k = 0; k < kTrkMaxAlternatives; ++k) {
    m->heads[0][k] = m->heads[1][k] = trk_path_head_t{};
    m->live[0][k] = m->live[1][k] = 0;
    m->via_used[0][k] = m->via_used[1][k] = 0;
  }
  m->skipped_vias.clear();
  m->vias_pending = 0;
  for (uint32_t k = 0; k < m->alt_cnt; ++k) {
    m->heads[0][k].goal = m->alts[k].goal;
    m->heads[0][k].map_id = m->alts[k].goal.map_id;
    m->heads[0][k].score = m->alts[k].dist / kSemicirclesPerMetre;
    m->live[0][k] = 1;
  }
  uint32_t matched = index;
  for (;;) {
    uint32_t p = matched + 1;
    // After a point marked to skip ahead, the next two points are passed over (a point marked
    // as the end of a skip, or as a break, is not); a via point among them waits to be visited.
    if ((points[matched].lat & kTrkMarkMask) == kTrkMarkSkip) {
      for (uint32_t n = 0; n < kSkipAhead && p + 1 < cnt && (points[p].lat & kTrkMarkSkipEnd) == 0 &&
                           (points[p].lat & kTrkMarkMask) != kTrkMarkBreak;
           ++n, ++p) {
        if ((points[p].lat & kTrkMarkMask) != kTrkMarkVia) continue;
        m->skipped_vias.push_back({points[p].lat & ~kTrkMarkBits, points[p].lon});
        m->vias_pending = 1;
      }
    }
    while (p < cnt && Equal(points[p], points[matched])) ++p;
    uint32_t q = p + 1;
    while (q < cnt && Equal(points[q], points[p])) ++q;
    if (q >= cnt) break;
    // A break mark ends the matched stretch.
    if ((points[p].lat & kTrkMarkMask) == kTrkMarkBreak) break;
    // A via point is looked for where it lies, not at the leg's midpoint, and visited.
    bool const is_via = (points[p].lat & kTrkMarkMask) == kTrkMarkVia;
    scposn_type const via{points[p].lat & ~kTrkMarkBits, points[p].lon};
    scposn_type const mid = is_via ? via : mdb_trk_leg_midpoint(points[p], points[q]);
    int32_t const cosine = mdb_fxd_cos_factor(points[q].lat);
    uint8_t const heading = mdb_cmpt_angle(mdb_fxd_wrap_sub(points[q].lon, points[p].lon),
                                           mdb_fxd_wrap_sub(points[q].lat, points[p].lat), cosine);
    unsigned rc = FindAlternatives(m, mid, heading, p);
    if (rc == 2 || rc == 3) m->alt_cnt = 0;
    else if (rc != 0) return rc;
    if (m->alt_cnt == 0) break;
    uint32_t const cur = 1 - g;
    MDB_rte_cfg_type cfg;
    StepConfig(m, points + matched, points + q + 1, &cfg);
    for (uint32_t hk = 0; hk < kTrkMaxAlternatives; ++hk) {
      if (!m->live[g][hk]) continue;
      for (uint32_t ak = 0; ak < m->alt_cnt; ++ak)
        if ((rc = RoutePair(m, g, hk, ak, &cfg, cosine, is_via ? &via : nullptr)) != 0) return rc;
      if (!Progress(m, p)) return 1;
    }
    bool reached = false;
    for (uint32_t k = 0; k < kTrkMaxAlternatives; ++k) reached = reached || m->live[cur][k];
    if (!reached) break;
    for (uint32_t k = 0; k < kTrkMaxAlternatives; ++k) {
      if (!m->live[g][k]) continue;
      m->live[g][k] = 0;
      if (delete_path(wa, &m->heads[g][k]) != 0) return 1;
    }
    if (wa->alloc_cnt < 2 * wa->free_cnt) {
      auto left = static_cast<uint32_t>(m->end - m->next_free);
      if (unsigned const d = defrag_paths(wa, &m->next_free, &left, nullptr, 0, m->heads[cur], kAllHeads)) return d;
    }
    // One path left: it visits the skipped via points.
    uint32_t alive = 0, only = 0;
    for (uint32_t k = 0; k < kTrkMaxAlternatives; ++k)
      if (m->live[cur][k]) ++alive, only = k;
    if (alive == 1)
      if (unsigned const v = VisitSkipped(m, cur, only)) return v;
    g = cur;
    matched = p;
  }

  // The end of the stretch: the cheapest live path with its closing node.
  int best = -1;
  for (uint32_t k = 0; k < kTrkMaxAlternatives; ++k)
    if (m->live[g][k] && (best < 0 || m->heads[g][k].score < m->heads[g][best].score)) best = static_cast<int>(k);
  uint32_t const first = wa->out_rte->link_cnt;
  if (best >= 0)
    if (unsigned const v = VisitSkipped(m, g, static_cast<uint32_t>(best))) return v;
  bool const via_used = best >= 0 && m->via_used[g][best] != 0;
  if (best >= 0) {
    trk_path_head_t* const chosen = &m->heads[g][best];
    AppendClosing(m, chosen, points[matched]);
    update_converted_rte(wa, m->next_free, chosen);
  }
  trk_path_store_reset(wa);
  *discarded = 0;
  if (mdb_trk_discard_stretch(wa->out_rte, first, via_used)) {
    mdb_trk_drop_stretch(wa, first);
    *discarded = 1;
  } else {
    mdb_trk_clean_stretch(wa, first);
  }
  m->have_poly = false;
  m->poly.clear();
  ClearContinuation(m);
  *last = matched;
  return 0;
}

}  // namespace mdb_track_matcher

bool mdb_trk_alt_goes_before(trk_alt_t const& add, trk_alt_t const& at) {
  bool const base_ok = !add.is_base || at.is_base;
  if (!(base_ok && at.dist >= add.dist)) return false;
  if (!(!at.covered || add.covered)) return false;
  bool const other_map = !mdb_track_matcher::SameMap(add, at);
  if (!(other_map || add.dist < at.dist)) return false;
  if (at.covered && add.covered && other_map && uint64_t{add.dist} * 4 > uint64_t{at.dist} * 3) return false;
  return true;
}

uint8_t mdb_trk_insert_alt(trk_alt_t* table, uint32_t* cnt, trk_alt_t const& add) {
  for (uint32_t i = 0; i < *cnt; ++i) {
    if (!mdb_trk_alt_goes_before(add, table[i])) continue;
    uint32_t const n = std::min(*cnt + 1, kTrkMaxAlternatives);
    for (uint32_t j = n - 1; j > i; --j) table[j] = table[j - 1];
    table[i] = add;
    *cnt = n;
    return 1;
  }
  if (*cnt >= kTrkMaxAlternatives) return 0;
  table[(*cnt)++] = add;
  return 1;
}

uint32_t mdb_trk_clip_poly_reads() { return mdb_track_matcher::tPolyReads; }
bool mdb_trk_set_lines_hint(bool on) { return std::exchange(mdb_track_matcher::tLinesHintOn, on); }
uint64_t mdb_trk_lines_hint_replays() { return mdb_track_matcher::tLinesHintReplays; }
bool mdb_trk_set_link_routes(bool on) { return std::exchange(mdb_track_matcher::tLinkRoutesOn, on); }
uint64_t mdb_trk_link_routes() { return mdb_track_matcher::tLinkRoutes; }
bool mdb_trk_set_clip_hint(bool on) { return std::exchange(mdb_track_matcher::tClipHintOn, on); }
uint64_t mdb_trk_clip_hint_skips() { return mdb_track_matcher::tClipHintSkips; }
bool mdb_trk_set_no_line_record(bool on) { return std::exchange(mdb_track_matcher::tNoLineRecordOn, on); }

unsigned find_nrst_node_segs(mdb_trk_matcher_t* m, MDB_rte_map_info_type const* map, scposn_type const* posn,
                             uint8_t heading, uint32_t index, uint32_t* found) {
  using namespace mdb_track_matcher;
  if (*found == 0) m->start_index = kNone;
  m->alt_cnt = std::min(*found, kTrkMaxAlternatives);
  if (!OpenIn(m, *map)) return 0;
  MDB_work_area_tag_type* const area = m->area.get();
  MDB_rte_srch_wa_type* const s = m->search;
  uint32_t const radius = s->start_radius * kSemicirclesPerMetre;
  MDB_set_rsltn(area, 24, 0);
  area->line_filter = m->roads;
  MDB_set_srch_bbox(area, posn, static_cast<int32_t>(radius), 0);

  // Coverage: a map whose clip polygons do not hold the position does not cover it; without a
  // clip polygon here the map counts as one without clip polygons, which covers it. A position
  // inside the cached polygon of this map needs no new read.
  uint8_t const covered = 1;
  bool inside = false;
  if (m->have_poly && m->poly_map.map_id == map->map_id &&
      MDB_pnt_in_polygon(m->poly.data(), static_cast<uint32_t>(m->poly.size()), m->poly_box, posn) == 1) {
    inside = true;
  } else {
    mdb_ual_type_tag clip;
    // Consecutive track points lie close: where a walk of a box around the points before found
    // no background area, the query has the same answer (none) without reading.
    if (tClipHintOn && m->clip_hint == nullptr) {
      m->clip_hint.reset(
          mdb_new_clip_poly_hint(static_cast<int32_t>(std::min<uint32_t>(radius, INT32_MAX / 8) * (kHintMargins + 1))));
    }
    mdb_clip_poly_hint_type* const hint = tClipHintOn ? m->clip_hint.get() : nullptr;
    uint64_t const skipped = mdb_clip_poly_hint_skips(hint);
    unsigned const got = mdb_get_nrst_clip_poly_hinted(area, posn, &clip, kLineRead, nullptr, hint);
    if (mdb_clip_poly_hint_skips(hint) != skipped) {
      tClipHintSkips = mdb_clip_poly_hint_skips(hint);
    } else {
      ++m->poly_reads;
      ++tPolyReads;
    }
    if (got != MDB_OK && got != MDB_NONE) return got;
    inside = got == MDB_OK && !clip.pnts.empty() &&
             MDB_pnt_in_polygon(clip.pnts.data(), static_cast<uint32_t>(clip.pnts.size()), clip.bbox, posn) == 1;
    if (!map->is_base && inside) {
      m->poly = std::move(clip.pnts);
      m->poly_box = clip.bbox;
      m->poly_map = *map;
      m->have_poly = true;
    }
  }
  bool const in_detailed = !map->is_base && inside;

  MDB_nrst_linfo_type lines[kTrkMaxAlternatives];
  MDB_uline_type uline;
  // Consecutive track points lie close: each query starts from the lines the walk found
  // around the points before it (a box wider than the query's by kHintMargins radii), with the
  // same answers as the full walk.
  if (tLinesHintOn && m->lines_hint == nullptr) {
    m->lines_hint.reset(mdb_new_nrst_lines_hint(static_cast<int32_t>(std::min<uint32_t>(radius, INT32_MAX / 8) * kHintMargins)));
  }
  // The step does not read the query's line record (uline is scratch for the nearest-node
  // reads below), so a query answered from the held lines need not read the first result's
  // line again.
  unsigned rc = mdb_get_nrst_lines_hinted(area, posn, tNoLineRecordOn ? nullptr : &uline, kLineRead, lines,
                                          kTrkMaxAlternatives, tLinesHintOn ? m->lines_hint.get() : nullptr);
  if (m->lines_hint != nullptr) tLinesHintReplays = mdb_nrst_lines_hint_replays(m->lines_hint.get());
  if (rc != MDB_OK && rc != MDB_NONE) return rc;
  // Inside a detailed map's polygon with no road near: the continuation starts over.
  if (in_detailed && (rc == MDB_NONE || lines[0].lnk_ofs == kNone || lines[0].metric > radius)) ClearContinuation(m);
  if (rc == MDB_NONE) return 0;
  MDB_rte_cfg_type const* const cfg = s->cfg;
  uint8_t const vehicle = cfg ? cfg->vehicle_kind : 0;
  for (MDB_nrst_linfo_type const& line : lines) {
    if (line.line_id == kNone || line.lnk_ofs == kNone || line.metric > radius) break;
    trk_alt_t alt;
    alt.line = line;
    alt.dist = line.metric;
    alt.index = index;
    alt.product_id = map->product_id;
    alt.family_id = map->family_id;
    alt.covered = covered;
    alt.is_base = map->is_base;
    if (m->alt_cnt >= kTrkMaxAlternatives && !mdb_trk_alt_goes_before(alt, m->alts[kTrkMaxAlternatives - 1])) break;
    MDB_nrst_linfo_type const* cand = &line;
    scposn_type query = *posn;
    if (m->opts == 0 && in_detailed && m->cont_enabled) {
      // Road continuation: a stretch starts only once a later query finds the track still
      // along the road it first ran along, at the track point where it did so first.
      int32_t const cosine = mdb_fxd_cos_factor(line.seg_a.lat);
      uint8_t const road = mdb_cmpt_angle(mdb_fxd_wrap_sub(line.seg_b.lon, line.seg_a.lon),
                                          mdb_fxd_wrap_sub(line.seg_b.lat, line.seg_a.lat), cosine);
      uint8_t const d = mdb_trk_line_heading_diff(road, heading);
      size_t const k = static_cast<size_t>(&line - lines);
      if (!m->cont_followed) {
        if (d < kContinueAlong) {
          FollowRoad(m, line, *posn, index);
          break;
        }
        bool const next_near = k + 1 < kTrkMaxAlternatives && lines[k + 1].line_id != kNone &&
                               lines[k + 1].metric < line.metric + kContinueNear;
        if (next_near) continue;
        break;
      }
      if (line.lnk_ofs != m->cont_line.lnk_ofs) {
        FollowRoad(m, line, *posn, index);
        break;
      }
      ++m->cont_count;
      if (m->cont_line.metric >= line.metric && line.metric >= kContinueNear + 1) {
        uint32_t const count = m->cont_count;
        FollowRoad(m, line, *posn, index);
        m->cont_count = count;
        break;
      }
      if (!(d <= kContinueMatch && m->cont_count > 0)) break;
      cand = &m->cont_line;
      query = m->cont_posn;
      alt.line = m->cont_line;
      alt.dist = m->cont_line.metric;
      alt.index = m->cont_index;
    }
    MDB_rte_start_info_type req;
    req.posn = query;
    req.srch_limit = s->start_radius;
    req.cfg = cfg;
    req.cand = cand;
    // The match stays where the line is nearest, on its link between both of its nodes.
    req.keep_on_link = 1;
    req.check_access = cfg != nullptr && (vehicle == 0 || vehicle == 6 || vehicle == 8);
    MDB_nrst_linfo_type chosen;
    rc = MDB_get_nrst_nodes(area, &req, &uline, kLineRead, &chosen, &alt.goal);
    if (rc == MDB_NONE) continue;
    if (rc != MDB_OK) return rc;
    alt.goal.map_id = map->map_id;
    alt.dist = alt.goal.line_dist;
    alt.diff_a = mdb_trk_heading_diff(heading, alt.goal.heading_a);
    alt.diff_b = mdb_trk_heading_diff(heading, alt.goal.heading_b);
    // A one-way road is passed over when the track runs nearer to its closed direction.
    bool const one_way = line.dir >= 1 && line.dir <= 9;
    if (m->opts == 0 && one_way && alt.goal.line_type != 8 && alt.goal.line_type != 9 &&
        vehicle != kVehiclePedestrian) {
      bool const to_a = alt.goal.flags & kMdbGoalUseA, to_b = alt.goal.flags & kMdbGoalUseB;
      if (to_a != to_b && (to_a ? alt.diff_b < alt.diff_a : alt.diff_a < alt.diff_b)) continue;
    }
    if (mdb_trk_insert_alt(m->alts, &m->alt_cnt, alt)) m->start_index = std::min(m->start_index, alt.index);
  }
  *found = m->alt_cnt;
  return 0;
}

unsigned MDB_trk_2_arte_opt(MDB_rte_srch_wa_type* search, scposn_type* points, uint32_t count,
                            MDB_rte_trk_2_arte_opts_type* opts) {
  using namespace mdb_track_matcher;
  // The thread's map factory and its side files are held for the call: each step's route
  // search looks up the side files (the partition files), and a factory nobody holds is made and
  // taken down again for every lookup, its side-file list with it; held, the lookups reach its
  // side files without finding the factory through the threads cache each time.
  mpl::HeldSideFiles_t const side_files;
  // The nearest-node step keeps what each candidate's goal takes from its link for the call:
  // consecutive track points ask the same few links.
  mdb_nrst_goal_scope_t const kept_goals(search->cfg);
  auto m = std::make_unique<mdb_trk_matcher_t>();
  m->search = search;
  m->opts = opts ? opts->flags : 0;
  m->cnt = count & ~kTrkCountScale25;
  m->scale = (count & kTrkCountScale25) ? 25 : 100;
  m->steps.search_map = SearchMap;
  m->steps.follow = Follow;
  m->steps.stretch_start = StretchStart;
  m->cont_enabled = m->cnt == 0 || (points[0].lat & kTrkMarkMask) != 8;
  tPolyReads = 0;
  tLinesHintReplays = 0;
  tLinkRoutes = 0;
  tClipHintSkips = 0;
  m->steps.ud = m.get();
  RTE_find_route_args_type& args = m->step_args;
  args.start_nod = &search->start_nod_wa;
  args.goal_nod = &search->goal_nod_wa;
  args.stats = &m->step_stats;
  args.map_nod_cb = search->map_nod_cb;
  args.map_nod_ud = search->map_nod_ud;
  args.dyn_cost_cb = search->dyn_cost_cb;
  args.dyn_cost_ud = search->dyn_cost_ud;
  args.dyn_cost2_cb = search->dyn_cost2_cb;
  args.dyn_cost2_ud = search->dyn_cost2_ud;
  for (uint16_t type : kRoadLineTypes) {
    mpl::FilterElement_t road(type, nullptr, 0);
    road.All();
    m->roads.insert(road);
  }
  m->area = std::make_unique<MDB_work_area_tag_type>();
  MDB_create_work_area(m->area.get());
  MDB_rte_trk_2_arte_opts_type const none{};
  unsigned const rc = mdb_trk_2_arte_run(search, points, count, opts ? opts : &none, &m->steps);
  if (m->open_id != 0) MDB_close(m->area.get());
  MDB_destroy_work_area(m->area.get());
  for (MDB_rte_nod_wa_type* nod : {&search->start_nod_wa, &search->goal_nod_wa}) {
    if (nod->map_id == 0) continue;
    MDB_close_rte_nod_work_area(nod);
    nod->map_id = 0;
  }
  return rc;
}
