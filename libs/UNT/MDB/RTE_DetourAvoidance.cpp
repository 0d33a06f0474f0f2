#include "RTE_DetourAvoidance.h"

#include <algorithm>
#include <cstdlib>

#include "MDB_Coordinates.h"
#include "MDB_NodeAccess.h"
#include "MDB_NodeAdjacency.h"
#include "MDB_RestrictionCosts.h"
#include "MDB_RoadGraphTypes.h"
#include "MDB_RouteConfig.h"
#include "MDB_SpeedLimits.h"
#include "MTH_FixedPoint.h"
#include "RTE_Avoidance.h"
#include "RTE_SearchLists.h"
#include "RTE_WorkArea.h"

namespace rte_detour_avoidance {

constexpr uint8_t kNever = 255;
constexpr uint8_t kTruck = 6;

// Semicircles a metre: 2^32 to 40076594 m.
constexpr double kSemisPerM = 4294967296.0 / 40076594.0;
constexpr uint32_t kProhibited = 0xFFFFFFFF;
constexpr unsigned kMaxSteps = 255;
constexpr uint8_t kMaxAdj = 4;

// Whether the vehicle may use the adjacency: a set access bit closes the link to the kind (as
// node expansion reads it), unless carpool lanes are not avoided and the link's access differs
// from the map's mask only in the carpool and bus bits.
bool AccessOk(MDB_rte_cfg_type const* cfg, MDB_rte_nod_wa_type const* nod, MDB_adj_node_info_type const& adj) {
  uint16_t const bits = rte_adj_access_bits(&adj);
  uint16_t const mask = nod->nod.access_mask;
  if (!mdb_is_access_flag_set(cfg->vehicle_kind, bits, mask)) return true;
  if (cfg->avoid_carpool != 0) return false;
  uint16_t const own = bits & mask;
  return own == (mask & 0xFDF1u) || own == (mask & 0xFDF5u);
}

}  // namespace rte_detour_avoidance

void rte_init_detour_config(RTE_detour_cfg_type* dcfg) {
  *dcfg = {};
  dcfg->on = 1;
  std::fill(std::begin(dcfg->class_thresh), std::end(dcfg->class_thresh), rte_detour_avoidance::kNever);
  dcfg->class_thresh[1] = 0;
  dcfg->class_thresh[2] = 49;
  dcfg->class_thresh[3] = 55;
  dcfg->single_thresh_on = 0;
  dcfg->single_thresh = 55;
  dcfg->max_detour_km = 6;
  dcfg->quiet_progress = 1;
}

bool RTE_is_avoid_detour(MDB_rte_cfg_type const* cfg, RTE_detour_cfg_type const* dcfg, uint8_t road_class,
                         uint8_t speed_class, uint8_t limit_offset, uint8_t mph) {
  if (dcfg == nullptr || dcfg->on == 0) return false;
  // The table covers classes 0-14; the higher classes of the five-bit field are never main roads.
  if (road_class >= sizeof dcfg->class_thresh) return false;
  uint8_t const t = dcfg->class_thresh[road_class];
  if (t == rte_detour_avoidance::kNever) return false;
  if (t == 0 && dcfg->single_thresh_on == 0) return true;
  uint8_t speed = 0;
  if (MDB_get_speed_lmt(speed_class, limit_offset, mph, &speed) != 0) return true;
  uint32_t limit_mph = mph ? speed : speed * 159u / 256u;
  if (dcfg->single_thresh_on) return limit_mph >= dcfg->single_thresh;
  if (cfg != nullptr && cfg->vehicle_kind == rte_detour_avoidance::kTruck) return true;
  return limit_mph >= t;
}

bool RTE_is_adj_avoid_detour(RTE_wa_type* wa, MDB_adj_node_info_type const* adj) {
  auto const road_class = static_cast<uint8_t>((adj->adj_class >> 2) & 31);
  auto const speed_class = static_cast<uint8_t>((adj->adj_flags >> 14) & 7);
  auto const offset = static_cast<uint8_t>(adj->adj_attr_lo & 7);
  auto const mph = static_cast<uint8_t>((adj->adj_attr_lo >> 3) & 1);
  return RTE_is_avoid_detour(wa->cfg, wa->detour_cfg, road_class, speed_class, offset, mph);
}

void rte_set_avoid_detour_depth(RTE_wa_type* /*wa*/, RTE_list_entry_base_tag const* parent,
                                RTE_list_entry_base_tag* child, int32_t adj_marker, uint32_t /*ignored*/) {
  if (child->attr & RTE_ATTR_MAIN_ROAD) {
    child->aux_cnt = 0;
  } else if (parent->aux_cnt >= 1) {
    child->aux_cnt = parent->aux_cnt == 255 ? 255u : parent->aux_cnt + 1u;
  } else if ((parent->attr & RTE_ATTR_MAIN_ROAD) && adj_marker != -1) {
    child->aux_cnt = 1;
  } else {
    child->aux_cnt = 0;
  }
}

uint32_t rte_detour_approx_dist_m(scposn_type const& a, scposn_type const& b) {
  int64_t const dlat = std::llabs(int64_t{mdb_fxd_wrap_sub(a.lat, b.lat)});
  int64_t const dlon = std::llabs(int64_t{mdb_fxd_wrap_sub(a.lon, b.lon)});
  auto const mean = static_cast<int32_t>((int64_t{a.lat} + b.lat) / 2);
  int64_t const dx = dlon * mdb_fxd_cos_factor(mean) >> 31;
  int64_t const big = std::max(dlat, dx);
  int64_t const small = std::min(dlat, dx);
  int64_t const approx = std::max(big, big * 7 / 8 + small / 2);
  // Semicircles are distance units here: 2^32 of them round the equator.
  return mdb_rte_dist_to_m(static_cast<uint32_t>(approx));
}

bool rte_detour_is_avoidable(scposn_type const& start, scposn_type const& exit, scposn_type const& reached,
                             uint32_t walked_m, uint32_t max_m, uint32_t* detour_m) {
  uint32_t const f = rte_detour_approx_dist_m(start, exit);
  uint32_t const g = rte_detour_approx_dist_m(start, reached);
  uint32_t const i = rte_detour_approx_dist_m(exit, reached);
  uint32_t len;
  if (f < g) {
    // The estimated point lies beyond the exit: the walk overshot by about I.
    len = walked_m != 0 ? (walked_m > i ? walked_m - i : 0u) : f;
  } else {
    len = walked_m + i;
  }
  if (detour_m != nullptr) *detour_m = len;
  return len < max_m;
}

unsigned get_node_pos(RTE_wa_type* /*wa*/, MDB_rte_nod_wa_type* nod, uint32_t node_id, scposn_type* out) {
  MDB_rte_node_block_type blk{};
  MDB_rte_node_info_type node{};
  node.node_id = node_id;
  unsigned const s = RTE_get_node_info(nod, &blk, &node, nullptr);
  if (s == 0) *out = node.posn;
  return s;
}

scposn_type rte_detour_estimate_position(scposn_type const& pos, uint8_t heading, uint32_t len_m) {
  // The heading as a semicircle angle: 256 steps are 2^32.
  auto const angle = static_cast<int32_t>(uint32_t{heading} << 24);
  double const len = len_m * rte_detour_avoidance::kSemisPerM;
  double const north = len * mdb_fxd_cos_s32(angle) / 2147483648.0;
  double const east = len * mdb_fxd_sin_s32(angle) / mdb_fxd_cos_factor(pos.lat);
  scposn_type out = pos;
  out.lat = static_cast<int32_t>(static_cast<uint32_t>(pos.lat) + static_cast<uint32_t>(static_cast<int64_t>(north)));
  out.lon = static_cast<int32_t>(static_cast<uint32_t>(pos.lon) + static_cast<uint32_t>(static_cast<int64_t>(east)));
  return out;
}

unsigned search_avoid_detour_path(RTE_wa_type* wa, MDB_rte_nod_wa_type* nod, path_node_info_type const* start,
                                  path_node_info_type const* exit, uint8_t dir, uint32_t stop_link,
                                  uint8_t* avoidable) {
  using namespace rte_detour_avoidance;
  *avoidable = 0;
  if (start->link_id == stop_link) return 0;
  if (wa->detour_cfg == nullptr) return 0;
  uint32_t const max_m = uint32_t{wa->detour_cfg->max_detour_km} * 1000u;
  uint32_t walked = 0;
  uint32_t node_id = start->node_id;
  uint32_t link = start->link_id;
  uint8_t const want_dir = dir;
  uint8_t const want_mark = 0;
  MDB_rte_adj_filter_type filter;
  filter.all_levels = 1;
  filter.want_dir = &want_dir;
  filter.want_mark = &want_mark;
  for (unsigned step = 0;; ++step) {
    MDB_rte_node_block_type blk{};
    MDB_rte_node_info_type node{};
    node.node_id = node_id;
    unsigned s = RTE_get_node_info(nod, &blk, &node, nullptr);
    if (s != 0) return s == 2 || s == 3 ? 0u : s;
    MDB_adj_node_info_type adjs[kMaxAdj];
    uint8_t cnt = 0;
    s = MDB_rte_get_node_adj_list(nod, nullptr, wa->cfg, &node, &blk, adjs, kMaxAdj, &cnt, nullptr, &filter);
    if (s != 0 && s != 2) return s == 3 ? 0u : s;
    MDB_adj_node_info_type const* adj = cnt == 1 ? &adjs[0] : nullptr;
    for (uint8_t i = 0; adj == nullptr && i < cnt; ++i) {
      if (adjs[i].adj_link == link) adj = &adjs[i];
    }
    // The road continuing into another map is not followed here: the walk ends.
    if (adj == nullptr) return 0;
    if (!AccessOk(wa->cfg, nod, *adj)) return 0;
    scposn_type const reached = rte_detour_estimate_position(node.posn, adj->heading, adj->dist_m);
    if (rte_get_avoid_cost(wa, nod, node_id, adj, &node.posn, &reached, dir) == kProhibited) return 0;
    if (step != 0) walked += adj->dist_m;
    if (adj->adj_link == exit->link_id && start->map_idx == exit->map_idx) {
      *avoidable = rte_detour_is_avoidable(start->posn, exit->posn, reached, walked, max_m, nullptr) ? 1 : 0;
      return 0;
    }
    node_id = adj->adj_node;
    link = adj->adj_link;
    if (step + 1 > kMaxSteps || walked > max_m || link == stop_link) return 0;
  }
}

namespace rte_detour_avoidance {

constexpr unsigned kMaxChain = 256;

// The map slot and local node of a global node id.
int16_t SlotOf(RTE_wa_type const* wa, uint32_t node_id) {
  return static_cast<int16_t>(node_id >> wa->cfg->node_index_bits);
}
uint32_t LocalOf(RTE_wa_type const* wa, uint32_t node_id) {
  unsigned const bits = wa->cfg->node_index_bits;
  return bits >= 32 ? node_id : node_id & ((1u << bits) - 1);
}

// Walks back along the road from the far end of a main-road adjacency (its node in map slot
// map_idx at end_posn) towards the exit; stop_link ends the walk. Reports an avoidable detour
// to the per-entry progress hook.
unsigned WalkBack(RTE_wa_type* wa, RTE_list_entry_base_tag const* entry, MDB_adj_node_info_type const* adj,
                  int32_t map_idx, scposn_type const* end_posn, path_node_info_type const* exit, uint32_t stop_link,
                  uint8_t* avoidable) {
  MDB_rte_nod_wa_type* nod = RTE_get_map(wa, static_cast<int16_t>(map_idx), 1);
  if (nod == nullptr) return 0;
  path_node_info_type start;
  start.node_id = adj->adj_node;
  start.link_id = adj->adj_link;
  start.map_idx = static_cast<uint32_t>(map_idx);
  start.posn = *end_posn;
  auto const dir = static_cast<uint8_t>(((adj->adj_flags >> 2) & 1) ^ 1);
  unsigned const s = search_avoid_detour_path(wa, nod, &start, exit, dir, stop_link, avoidable);
  if (s != 0 || *avoidable == 0) return s;
  if (wa->progress_cb != nullptr && wa->detour_cfg->quiet_progress == 0)
    return wa->progress_cb(wa, RTE_PROGRESS_AVOIDABLE_DETOUR, entry, 0);
  return 0;
}

// An entry's link as the walk compares it with adjacency links.
uint32_t LinkOf(RTE_list_entry_base_tag const* e) { return e->link_id == RTE_NO_LINK ? 0xFFFFFFFF : e->link_id; }

}  // namespace rte_detour_avoidance

unsigned get_last_avoid_detour_info(RTE_wa_type* wa, RTE_srch_wa_type const* /*srch*/,
                                    RTE_list_entry_base_tag const* entry, path_node_info_type* out) {
  using namespace rte_detour_avoidance;
  *out = path_node_info_type{};
  RTE_list_entry_base_tag const* e = entry;
  unsigned const depth = entry->aux_cnt;
  if (depth == 0) {
    if ((entry->attr & RTE_ATTR_MAIN_ROAD) == 0) return 0;
  } else {
    // Map jumps are steps of their own here (an entry across a map edge is reached over the
    // neighbouring map's link), so the depth counts them like any other step.
    for (unsigned i = 0; i < depth && e != nullptr; ++i) e = e->parent;
  }
  if (e == nullptr || e->node_id == RTE_NO_NODE) return 0;
  uint32_t const local = LocalOf(wa, e->node_id);
  if (LocalOf(wa, RTE_NO_NODE) == local) return 0;
  int16_t const slot = SlotOf(wa, e->node_id);
  MDB_rte_nod_wa_type* nod = RTE_get_map(wa, slot, 1);
  if (nod == nullptr) return 0;
  scposn_type posn{};
  if (unsigned const s = get_node_pos(wa, nod, local, &posn)) return s;
  out->node_id = local;
  out->link_id = LinkOf(e);
  out->map_idx = static_cast<uint32_t>(slot);
  out->posn = posn;
  return 0;
}

unsigned rte_is_avoidable_detour(RTE_wa_type* wa, RTE_srch_wa_type* srch, RTE_list_entry_base_tag const* entry,
                                 MDB_adj_node_info_type const* adj, int32_t map_idx, scposn_type const* end_posn,
                                 uint8_t* avoidable) {
  using namespace rte_detour_avoidance;
  *avoidable = 0;
  if (wa->detour_cfg == nullptr || entry->aux_cnt == 0 || adj->adj_link == 0xFFFFFFFF) return 0;
  if (entry->aux_cnt == 1 && entry->link_id == RTE_NO_LINK) return 0;
  path_node_info_type exit;
  if (unsigned const s = get_last_avoid_detour_info(wa, srch, entry, &exit)) return s == 2 || s == 3 ? 0u : s;
  if (exit.link_id == 0xFFFFFFFF) return 0;
  return WalkBack(wa, entry, adj, map_idx, end_posn, &exit, LinkOf(entry), avoidable);
}

unsigned rte_is_sol_avoidable_detour(RTE_wa_type* wa, RTE_srch_wa_type* srch, RTE_list_entry_base_tag const* entry,
                                     RTE_list_entry_base_tag const* closed, uint8_t* avoidable) {
  using namespace rte_detour_avoidance;
  *avoidable = 0;
  if (wa->detour_cfg == nullptr || wa->detour_cfg->on == 0 || wa->node_adjacency == nullptr) return 0;
  path_node_info_type exit;
  if (unsigned const s = get_last_avoid_detour_info(wa, srch, entry, &exit)) return s == 3 || s == 2 ? 0u : s;
  if (exit.link_id == 0xFFFFFFFF) return 0;
  // The walk stops on the side road that led to the main road: the meeting entry's link, or
  // the other half's last link off the main road.
  uint32_t stop = entry->link_id != RTE_NO_LINK ? LinkOf(entry) : (closed != nullptr ? LinkOf(closed) : 0xFFFFFFFF);
  // Along the other half from the meeting to its first main-road link. A meeting entry on a
  // main road (its own exit) whose other half goes on along a main road at once made no
  // detour, whatever the link ids: walking back from there would take the straight road for
  // one.
  bool left = entry->aux_cnt != 0;
  RTE_list_entry_base_tag const* c = closed;
  for (unsigned step = 0; c != nullptr && c->parent != nullptr && step < kMaxChain; ++step, c = c->parent) {
    RTE_list_entry_base_tag const* next = c->parent;
    if (c->link_id == RTE_NO_LINK || next->node_id == RTE_NO_NODE) continue;
    MDB_adj_node_info_type adj;
    unsigned const s = wa->node_adjacency(wa, c->node_id, next->node_id, c->link_id, &adj);
    if (s == 3 || s == 2) continue;
    if (s != 0) return s;
    if (!RTE_is_adj_avoid_detour(wa, &adj)) {
      left = true;
      stop = LinkOf(c);
      continue;
    }
    if (!left) return 0;
    int16_t const slot = SlotOf(wa, next->node_id);
    MDB_rte_nod_wa_type* nod = RTE_get_map(wa, slot, 1);
    if (nod == nullptr) return 0;
    scposn_type posn{};
    if (unsigned const r = get_node_pos(wa, nod, LocalOf(wa, next->node_id), &posn)) return r == 2 || r == 3 ? 0u : r;
    return WalkBack(wa, entry, &adj, slot, &posn, &exit, stop, avoidable);
  }
  return 0;
}
