#include "RTE_RouteFinder.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "MDB_Nearest.h"
#include "MDB_NearestLines.h"
#include "MDB_NodeAccess.h"
#include "MDB_NodeAdjacency.h"
#include "MDB_RouteConfig.h"
#include "MDB_RouteEnds.h"
#include "MDB_RouteFuel.h"
#include "MDB_SideFiles.h"
#include "MDB_StraightAdj.h"
#include "MDB_Tile.h"
#include "RTE_Avoidance.h"
#include "MTH_FixedPoint.h"
#include "RTE_Expansion.h"
#include "RTE_Guidance.h"
#include "RTE_MapReaders.h"
#include "RTE_RouteManeuvers.h"
#include "RTE_RouteResult.h"
#include "RTE_SearchLists.h"
#include "RTE_SearchLoop.h"
#include "RTE_SolutionGaps.h"
#include "RTE_SolutionPath.h"
#include "RTE_Solutions.h"
#include "RTE_StartEntries.h"
#include "RTE_WorkArea.h"
#include "RTE_util.h"
#include "mdb_ppd.h"

namespace rte_route_finder {

constexpr uint32_t kNoNode = 0xFFFFFFFF;
constexpr uint32_t kLvlMapFlag = 1u << 27;

// The default configuration, for class speeds and for a call without one.
MDB_rte_cfg_type const& Defaults() {
  static MDB_rte_cfg_type const cfg = [] {
    MDB_rte_cfg_type c;
    MDB_init_route_config(&c);
    return c;
  }();
  return cfg;
}

// The time table's value of a class speed (0: no speed).
uint16_t ClassTimeOf(uint16_t speed) { return static_cast<uint16_t>(speed == 0 ? 0 : 10240 / speed); }

// Seconds of a piece of l metres at a class's time table value.
uint32_t PieceTimeAt(uint32_t l, uint16_t class_time) {
  return static_cast<uint32_t>(((uint64_t{l} * class_time >> 9) + 1) >> 1);
}

// Seconds of a piece of l metres at the time of road class k.
uint32_t PieceTime(RTE_wa_type const* wa, uint32_t l, uint32_t k) { return PieceTimeAt(l, wa->class_time[k & 7]); }

uint32_t Bits(uint32_t flags, int shift) { return (flags >> shift) & 7; }

// Whether the configuration asks for any search log.
bool LogOptionsSet(MDB_rte_cfg_type const& cfg) {
  return std::any_of(std::begin(cfg.log_options), std::end(cfg.log_options), [](uint8_t v) { return v != 0; }) ||
         cfg.log_route_links;
}

// The configuration check: levels, list hash, map cache, fuel tables and avoid list usable.
bool ConfigUsable(MDB_rte_cfg_type const& cfg) {
  return cfg.max_lvl <= 5 && cfg.clist_hash_bits <= 8 && cfg.map_cache_cap2 != 0 && cfg.fuel_consumptions != nullptr &&
         cfg.fuel_accelerations != nullptr && (cfg.avoid_list_cnt == 0 || cfg.avoid_list != nullptr);
}

// The room a direct route keeps beyond its header for the manoeuvre builder: entries it may
// split off the route's own, and landmark records.
constexpr std::size_t kRteDirectRouteEntries = 16;
constexpr std::size_t kRteDirectRouteLandmarks = 8;

// Makes n closed-list heads empty lists of the work area wa in one pass: each head is written
// whole (owner, then a null root), as RTE_closed_list_init leaves it with its owner set.
void ReadyHeads(RTE_closed_list_trp* heads, size_t n, RTE_wa_type* wa) {
  RTE_closed_list_trp const empty{wa, nullptr};
  std::fill(heads, heads + n, empty);
}

// Whether the partition estimate's set-up asks the side files for a partition file before it
// opens one (off: every set-up opens and closes, for tests comparing both), and how many
// set-ups on this thread found none listed.
thread_local bool tPpdListingOff = false;
thread_local uint64_t tPpdUnlisted = 0;

// A carve position moving up through the buffer.
struct Carve_t {
  uint8_t* at;
  uint8_t* end;
  template <class T>
  T* Take(size_t n) {
    uintptr_t const a = (reinterpret_cast<uintptr_t>(at) + alignof(T) - 1) & ~(uintptr_t{alignof(T)} - 1);
    auto* p = reinterpret_cast<uint8_t*>(a);
    if (p > end || static_cast<size_t>(end - p) / sizeof(T) < n) return nullptr;
    at = p + sizeof(T) * n;
    return reinterpret_cast<T*>(p);
  }
};

// Closes the partition work area of a calculation once, on whichever path the calculation
// ends (the buffer it lies in may be reused after that: the route moves to its start).
struct PpdCloser_t {
  MDB_ppd_wa_type* wa = nullptr;
  void Close() {
    if (wa != nullptr) MDB_close_ppd_wa(wa);
    wa = nullptr;
  }
  ~PpdCloser_t() { Close(); }
};

// Cleans up the map cache of a calculation once, on whichever path the calculation ends: the
// routing graphs the search opened into the buffer are closed, and the ends' work areas the
// caller lent get their files back. A failed search left them as they were, so the files of
// the tiles it walked into stayed open and the caller's work areas closed.
struct MapCacheCloser_t {
  RTE_map_cache_type* cache = nullptr;
  void Close() {
    if (cache != nullptr) rte_cleanup_map_cache(cache, nullptr, 0);
    cache = nullptr;
  }
  ~MapCacheCloser_t() { Close(); }
};

// The feature-lookup work area of a calculation, laid out in its buffer when the search reads
// the maps behind its graphs: for avoided sections and areas and the dynamic cost (the
// avoidance readers, whose work area the callback is handed too), and for the straight run
// from the start (its link kinds). One map work area serves all of them; each read switches it
// to the map of the graph it asks about.
struct LookupArea_t {
  MDB_work_area_tag_type map;
  RTE_avoid_readers_type readers;
  MDB_lnk_kind_reader_type kinds;
};

// The straight run's distance budget left from the start: the configured budget less the way
// from the start to the end of its link it leaves by (0: none; a start free to leave by both
// ends has none).
uint32_t StartBudget(MDB_rte_cfg_type const& cfg, MDB_rte_goal_type const& start) {
  if (cfg.dist_budget == 0 || ((start.flags & kMdbGoalUseA) && (start.flags & kMdbGoalUseB))) return 0;
  uint32_t const to_end = ((start.flags & kMdbGoalUseA) ? start.dist_a : start.dist_b) / 107;
  return cfg.dist_budget > to_end ? cfg.dist_budget - to_end : 0;
}

// Whether a calculation lays the feature-lookup work area out: its avoidances are looked at per
// traversal, or the forward search starts with a straight run.
bool LookupAreaNeeded(MDB_rte_cfg_type const& cfg, RTE_dyn_cost_cb_type dyn_cost_cb, uint32_t budget_dist) {
  return rte_avoid_lookups_on(&cfg, dyn_cost_cb != nullptr) || budget_dist != 0;
}

// Closes the feature-lookup work area once, on whichever path the calculation ends, and before
// the route moves to the buffer's start (the work area lies in the buffer).
struct LookupCloser_t {
  LookupArea_t* area = nullptr;
  void Close() {
    if (area == nullptr) return;
    MDB_close(&area->map);
    MDB_destroy_work_area(&area->map);
    area->~LookupArea_t();
    area = nullptr;
  }
  ~LookupCloser_t() { Close(); }
};

// The partition estimate: the partition work area of the start's map family, used when both
// ends lie inside its box, with ppd_cnt row slots of one block side per direction carved from
// the buffer and the first row of each direction read: the start partition's row over the
// goal's block and the goal partition's column over the start's block. Any failure (no file,
// an end outside, no room, a read) leaves the estimate off.
void SetUpPartitions(RTE_wa_type* wa, Carve_t* carve, MDB_rte_nod_wa_type const* start_nod,
                     MDB_rte_goal_type const* start, MDB_rte_goal_type const* goal, MDB_rte_stats_type* stats,
                     PpdCloser_t* closer) {
  MDB_rte_cfg_type const* cfg = wa->cfg;
  if (!cfg->ppd_on || cfg->ppd_cnt == 0) return;
  auto* ppd = carve->Take<MDB_ppd_wa_type>(1);
  if (ppd == nullptr) return;
  new (ppd) MDB_ppd_wa_type{};
  MDB_init_ppd_wa(ppd);
  // The open looks for a partition file among the thread's side files; when they hold none it
  // finds nothing, and the close leaves the work area cleared as it is now. Asked first, so
  // that a map without partition files (and so every direct route there) neither makes the
  // open's two work areas nor takes this one down again: the layout, the estimate left off
  // and the bytes of the work area are those of the open that fails.
  if (!rte_route_finder::tPpdListingOff) {
    uint32_t first = 0;
    MDB_sid_init_hndl(&first);
    if (MDB_sid_iterate_first(kMdbPpdSideFileKind, &first) == MDB_NONE) {
      ++rte_route_finder::tPpdUnlisted;
      return;
    }
  }
  closer->wa = ppd;
  if (MDB_open_ppd_wa_with_family_id(ppd, &start->posn, start_nod->family_id) != MDB_OK) {
    closer->Close();
    return;
  }
  uint8_t start_in = 0, goal_in = 0;
  MDB_pnt_in_bbx(&ppd->header.box, &start->posn, &start_in);
  MDB_pnt_in_bbx(&ppd->header.box, &goal->posn, &goal_in);
  uint32_t const side = ppd->header.block_side;
  if (!start_in || !goal_in || side == 0 || side > ppd->header.partition_count) {
    closer->Close();
    return;
  }
  // The row slots: both directions' row records, then their values.
  uint8_t const cnt = cfg->ppd_cnt;
  uint8_t* const mark = carve->at;
  auto* rows = carve->Take<MDB_ppd_row_type>(2 * size_t{cnt});
  uint32_t* values = rows != nullptr ? carve->Take<uint32_t>(2 * size_t{cnt} * side) : nullptr;
  if (values == nullptr) {
    carve->at = mark;
    closer->Close();
    return;
  }
  for (uint32_t i = 0; i < 2u * cnt; ++i) rows[i] = MDB_ppd_row_type{0, values + size_t{i} * side};
  ppd->capacity = cnt;
  ppd->cache[0] = {rows, 0};
  ppd->cache[1] = {rows + cnt, 0};
  ppd->far_end[0] = MDB_ppd_find_partition(ppd, &start->posn);
  ppd->far_end[1] = MDB_ppd_find_partition(ppd, &goal->posn);
  if (ppd->far_end[0] != ppd->far_end[1]) {
    // A miss of each direction at the other end's partition reads the row the search needs
    // first; a read that fails keeps no row.
    MDB_ppd_heuristic(&goal->posn, 0, ppd, nullptr);
    MDB_ppd_heuristic(&start->posn, 1, ppd, nullptr);
    if (ppd->cache[0].count == 0 || ppd->cache[1].count == 0) {
      closer->Close();
      return;
    }
  }
  if (stats != nullptr) {
    auto* counts = carve->Take<MDB_ppd_stats_type>(1);
    if (counts != nullptr) wa->ppd_stats = new (counts) MDB_ppd_stats_type{};
  }
  wa->ppd_wa = ppd;
  wa->ppd_ok = 1;
}

// The direct route of both ends on one link: whether it is taken, its length in metres and its
// road class. mean_lat: the latitude whose cosine measures a piece when both ends lie on one
// segment without a node to measure from (the work area's cos_lat).
bool SameLink(uint8_t vehicle_kind, int32_t mean_lat, MDB_rte_goal_type const& s, MDB_rte_goal_type const& g,
              uint32_t* len, uint32_t* cls) {
  if (s.lnk != g.lnk) return false;
  bool ahead = false;
  if (g.node_a_num + 1 == s.node_b_num) {
    if (g.line_num > s.line_num) {
      ahead = true;
    } else if (g.line_num == s.line_num) {
      if (g.seg_num > s.seg_num) {
        ahead = true;
      } else if (g.seg_num == s.seg_num) {
        if (s.node_a != kNoNode) {
          ahead = s.dist_a < g.dist_a;
        } else if (s.node_b != kNoNode) {
          ahead = g.dist_b < s.dist_b;
        } else {
          int32_t const cos_lat = mdb_fxd_cos_factor(mean_lat);
          ahead = rte_octagonal_dist_m(&s.posn, &s.seg_start, cos_lat) <=
                  rte_octagonal_dist_m(&g.posn, &g.seg_start, cos_lat);
        }
      }
    }
  }
  bool take;
  uint8_t const kind = vehicle_kind;
  if (!(s.flags & kMdbGoalOneWayAtoB) || kind == 4 || kind == 5) {
    bool const dirs_ok = ahead ? ((s.flags & kMdbGoalUseB) && (g.flags & kMdbGoalUseA))
                               : ((s.flags & kMdbGoalUseA) && (g.flags & kMdbGoalUseB));
    take = s.node_a == g.node_a && s.node_b == g.node_b && (s.node_a == kNoNode || s.node_b == kNoNode || dirs_ok);
  } else {
    take = ahead;
  }
  if (!take) return false;
  int64_t d;
  if (ahead) {
    d = s.node_a != kNoNode ? int64_t{g.dist_a} - s.dist_a : int64_t{s.dist_b} - g.dist_b;
  } else {
    d = s.node_b != kNoNode ? int64_t{g.dist_b} - s.dist_b : int64_t{s.dist_a} - g.dist_a;
  }
  // Ends whose distances contradict the direction found are taken as one point.
  *len = d > 0 ? static_cast<uint32_t>(d / 107) : 0;
  *cls = Bits(s.flags, ahead ? 19 : 12);
  return true;
}

// The plain node N of the start's link that the start may only leave towards and the goal only
// be reached from: 0 with *n and which ends (0 node_a, 1 node_b), 3 none, or a read error.
unsigned ThroughNode(RTE_wa_type* wa, MDB_rte_nod_wa_type* nod, MDB_rte_goal_type const& s,
                     MDB_rte_goal_type const& g, uint32_t* n, uint8_t* s_end, uint8_t* g_end) {
  bool const s_a = (s.flags & kMdbGoalUseA) != 0, s_b = (s.flags & kMdbGoalUseB) != 0;
  bool const g_a = (g.flags & kMdbGoalUseA) != 0, g_b = (g.flags & kMdbGoalUseB) != 0;
  for (uint8_t se = 0; se < 2; ++se) {
    uint32_t const node_id = se == 0 ? s.node_a : s.node_b;
    // The start allows only this node.
    if (node_id == kNoNode || (se == 0 ? !(s_a && !s_b) : !(s_b && !s_a))) continue;
    MDB_rte_node_block_type blk;
    MDB_rte_node_info_type node;
    node.node_id = node_id;
    if (unsigned const e = RTE_get_node_info(nod, &blk, &node, nullptr)) return e;
    MDB_adj_node_info_type adjs[30];
    uint8_t cnt = 0;
    uint32_t end = 0;
    unsigned const e = MDB_rte_get_node_adj_list(nod, nullptr, wa->cfg, &node, &blk, adjs, 30, &cnt, &end, nullptr);
    if (e != MDB_OK && e != MDB_NO_ROOM) return e;
    uint32_t counted = cnt;
    if (cnt >= 2) {
      counted = 0;
      for (uint8_t i = 0; i < cnt; ++i)
        if (adjs[i].adj_node != kNoNode) ++counted;
    }
    if (counted > 2 || (node.node_flags & 0x10)) continue;
    for (uint8_t ge = 0; ge < 2; ++ge) {
      uint32_t const gn = ge == 0 ? g.node_a : g.node_b;
      if (gn != node_id || (ge == 0 ? !(g_a && !g_b) : !(g_b && !g_a))) continue;
      *n = node_id;
      *s_end = se;
      *g_end = ge;
      return MDB_OK;
    }
  }
  return MDB_NONE;
}

// Lays the direct route at the carve position and moves it to the buffer's start.
MDB_rte_type* DirectRoute(RTE_wa_type* wa, uint8_t* at, MDB_rte_goal_type const& s, MDB_rte_goal_type const& g,
                          uint32_t link_cnt, uint32_t dist, uint32_t time, uint32_t first_dist, uint32_t first_time,
                          MDB_rte_node_id_type const* entry) {
  auto* rte = new (at) MDB_rte_type{};
  rte->link_cnt = link_cnt;
  rte->dist = dist;
  rte->time = time;
  rte->first_dist = first_dist;
  rte->first_time = first_time;
  rte->env_zone_entry = rte->toll_entry = 0;
  rte->ref_c = 0;
  if (wa->cfg->lvl_opt) {
    rte->start_lvl_map = (s.flags & kLvlMapFlag) ? 1 : 0;
    rte->goal_lvl_map = (g.flags & kLvlMapFlag) ? 1 : 0;
  }
  rte->links = reinterpret_cast<MDB_rte_node_id_type*>(at + sizeof(MDB_rte_type));
  if (entry) std::memcpy(static_cast<void*>(rte->links), entry, sizeof *entry);
  return rte;
}

// The adjacency from one global node to another over a link, read from the node's map.
unsigned NodeAdjacency(RTE_wa_type* wa, uint32_t from, uint32_t to, uint32_t link, MDB_adj_node_info_type* out) {
  uint8_t const bits = wa->cfg->node_index_bits;
  uint32_t const mask = bits >= 32 ? kNoNode : (1u << bits) - 1;
  auto const slot = static_cast<int16_t>(bits >= 32 ? 0 : from >> bits);
  MDB_rte_nod_wa_type* nod = RTE_get_map(wa, slot, 1);
  if (nod == nullptr) return MDB_NONE;
  MDB_adj_node_info_type adjs[30];
  uint8_t cnt = 0;
  unsigned const e = MDB_get_node_adj_list(nod, from & mask, adjs, 30, &cnt, nullptr, nullptr, 1);
  if (e != MDB_OK && e != MDB_NO_ROOM) return e;
  for (uint8_t i = 0; i < cnt; ++i)
    if (adjs[i].adj_node == (to & mask) && (adjs[i].adj_link & 0xFFFFFF) == (link & 0xFFFFFF)) {
      *out = adjs[i];
      return MDB_OK;
    }
  return MDB_NONE;
}

// The search steps of this build: a start entry at an end node goes into its front's open
// list; the bidirectional loop; the path walk with the route result.
unsigned Seed(RTE_wa_type* wa, RTE_srch_wa_type* srch, MDB_rte_goal_type* end, uint8_t at_b, void*) {
  RTE_olist_entry_tag* e = nullptr;
  if (unsigned const s = RTE_init_goal_entry(wa, srch, at_b ? end->node_b : end->node_a, &e)) return s;
  if (RTE_olist_add_entry(wa, srch, e) != e) {
    rte_search_lists::UnlinkChild(e->parent, e);
    --srch->olist_cnt;
    mdb_blk_heap_free(&wa->heap, e);
  }
  return MDB_OK;
}

unsigned Search(RTE_wa_type* wa, void*) {
  unsigned const s = RTE_calc_route(wa);
  if (wa->stats != nullptr) {
    wa->stats->top_lvl = std::max(wa->fwd.top_lvl, wa->rev.top_lvl);
    if (s == MDB_OK && wa->sol_cnt != 0) wa->stats->final_cost = wa->best.total;
  }
  if (s == MDB_OK && wa->sol_cnt == 0) return MDB_NONE;
  return s;
}

unsigned Build(RTE_wa_type* wa, MDB_rte_type** rte, uint8_t** mem_end, void*) {
  _mdb_rte_node_link_t* first = nullptr;
  if (unsigned const s = rte_close_solution_gaps(wa)) return s;
  // The route's memory reaches as many entries as heap blocks were free when the path walk
  // began: the manoeuvre builder splits entries off the found ones into that room.
  uint32_t const free_blocks = wa->heap.free_cnt;
  MDB_rte_type* const hdr = wa->rte_hdr;
  if (unsigned const s = rte_extract_solution_path(wa, hdr, &first)) return s;
  // The map-transition records lie between the header and the entries, cleared once the node
  // links have left that room; guidance fills them at the route's map jumps.
  uint16_t const transitions = rte_count_map_transitions(wa, first);
  auto* const trans = reinterpret_cast<uint8_t*>(hdr) + sizeof(MDB_rte_type);
  hdr->trans = transitions != 0 ? trans : nullptr;
  hdr->trans_cnt = transitions;
  hdr->links = reinterpret_cast<MDB_rte_node_id_type*>(trans + kMdbRteTransSize * transitions);
  // The reserve stops below the map cache's records, which move to the buffer's top.
  uint8_t const* const top = wa->heap.mem + wa->heap.mem_sz;
  uint32_t records = 0;
  for (RTE_map_cache_node_type const* c = wa->maps.node_list; c; c = c->next) ++records;
  uint8_t const* const room_end = top - std::min<std::size_t>(top - reinterpret_cast<uint8_t const*>(hdr->links),
                                                              records * sizeof(RTE_map_cache_node_type));
  auto const fit = static_cast<uint32_t>((room_end - reinterpret_cast<uint8_t const*>(hdr->links)) /
                                         sizeof(MDB_rte_node_id_type));
  uint32_t const reserve = std::max(hdr->link_cnt, std::min(free_blocks, fit));
  if (unsigned const s = reorg_rte_heap(wa, first, hdr, reserve, mem_end)) return s;
  if (transitions != 0) std::memset(trans, 0, kMdbRteTransSize * transitions);
  *rte = hdr;
  return MDB_OK;
}

}  // namespace rte_route_finder

void rte_make_speed_tables(RTE_wa_type* wa, MDB_rte_cfg_type const* cfg) {
  MDB_rte_cfg_type const& def = rte_route_finder::Defaults();
  wa->speed_ratio_set = 0;
  for (int k = 0; k < 8; ++k) {
    uint16_t const d = def.class_speeds[k], c = cfg->class_speeds[k];
    uint16_t speed = d;
    wa->class_ratio[k] = 0;
    if (c != 0) {
      if (cfg->cost_model == 0) {
        uint32_t const r = uint32_t{d} * 128 / c;
        wa->class_ratio[k] = static_cast<uint16_t>(r == 128 ? 0 : r);
        if (r != 128) wa->speed_ratio_set = 0x8000;
      }
      speed = c;
    }
    wa->class_speed[k] = speed;
    wa->class_speed10[k] = static_cast<uint16_t>((speed + 5) / 10);
    wa->class_time[k] = rte_route_finder::ClassTimeOf(speed);
    wa->class_mph[k] = static_cast<uint8_t>(uint32_t{wa->class_speed10[k]} * 2291 >> 10);
    wa->class_kph[k] = static_cast<uint8_t>(uint32_t{wa->class_speed10[k]} * 3686 >> 10);
  }
  if (cfg->fuel_consumptions != nullptr) {
    rte_fuel_get_average_rates_for_speed_cats(wa->fuel_avg_rates, cfg->fuel_consumptions, 1);
    rte_fuel_get_average_rates_for_speed_cats(wa->fuel_avg_rates + 8, cfg->fuel_consumptions, 0);
  }
}

namespace rte_setup_tables {

// The speed and fuel tables of the last configuration this thread searched with, keyed by every
// value they are made from: the class speeds, the cost model and, when the configuration has a
// consumption table, the rates the averages sum (the defaults' class speeds are fixed). The
// built-in consumption table is a constant, so its rates are known by its address; any other
// table is compared rate by rate. A search with the same values copies the tables instead of
// making them again.
enum Fuel_t : uint8_t { kFuelNone, kFuelBuiltIn, kFuelOther };
struct Kept_t {
  bool valid = false;
  Fuel_t fuel = kFuelNone;
  uint8_t cost_model = 0;
  uint16_t class_speeds[8] = {};
  uint32_t fuel_in[kRteFuelAverageInputs] = {};
  uint16_t speed_ratio_set = 0;
  uint16_t class_speed[8] = {};
  uint16_t class_speed10[8] = {};
  uint16_t class_time[8] = {};
  uint16_t class_ratio[8] = {};
  uint8_t class_mph[8] = {};
  uint8_t class_kph[8] = {};
  uint32_t fuel_avg_rates[16] = {};
};
thread_local Kept_t tKept;
thread_local bool tOff = false;
thread_local uint64_t tHits = 0;

}  // namespace rte_setup_tables

void rte_init_speed_tables(RTE_wa_type* wa, MDB_rte_cfg_type const* cfg) {
  using namespace rte_setup_tables;
  if (tOff) {
    rte_make_speed_tables(wa, cfg);
    return;
  }
  Kept_t& k = tKept;
  Fuel_t const fuel = cfg->fuel_consumptions == nullptr                                     ? kFuelNone
                      : cfg->fuel_consumptions == MDB_rte_fuel_default_consumptions_table.data() ? kFuelBuiltIn
                                                                                              : kFuelOther;
  uint32_t in[kRteFuelAverageInputs];
  if (fuel == kFuelOther) rte_fuel_get_average_inputs(in, cfg->fuel_consumptions);
  if (k.valid && k.fuel == fuel && k.cost_model == cfg->cost_model &&
      std::memcmp(k.class_speeds, cfg->class_speeds, sizeof k.class_speeds) == 0 &&
      (fuel != kFuelOther || std::memcmp(k.fuel_in, in, sizeof in) == 0)) {
    ++tHits;
    wa->speed_ratio_set = k.speed_ratio_set;
    std::memcpy(wa->class_speed, k.class_speed, sizeof k.class_speed);
    std::memcpy(wa->class_speed10, k.class_speed10, sizeof k.class_speed10);
    std::memcpy(wa->class_time, k.class_time, sizeof k.class_time);
    std::memcpy(wa->class_ratio, k.class_ratio, sizeof k.class_ratio);
    std::memcpy(wa->class_mph, k.class_mph, sizeof k.class_mph);
    std::memcpy(wa->class_kph, k.class_kph, sizeof k.class_kph);
    if (fuel != kFuelNone) std::memcpy(wa->fuel_avg_rates, k.fuel_avg_rates, sizeof k.fuel_avg_rates);
    return;
  }
  rte_make_speed_tables(wa, cfg);
  k.valid = true;
  k.fuel = fuel;
  k.cost_model = cfg->cost_model;
  std::memcpy(k.class_speeds, cfg->class_speeds, sizeof k.class_speeds);
  if (fuel == kFuelOther) std::memcpy(k.fuel_in, in, sizeof in);
  k.speed_ratio_set = wa->speed_ratio_set;
  std::memcpy(k.class_speed, wa->class_speed, sizeof k.class_speed);
  std::memcpy(k.class_speed10, wa->class_speed10, sizeof k.class_speed10);
  std::memcpy(k.class_time, wa->class_time, sizeof k.class_time);
  std::memcpy(k.class_ratio, wa->class_ratio, sizeof k.class_ratio);
  std::memcpy(k.class_mph, wa->class_mph, sizeof k.class_mph);
  std::memcpy(k.class_kph, wa->class_kph, sizeof k.class_kph);
  if (fuel != kFuelNone) std::memcpy(k.fuel_avg_rates, wa->fuel_avg_rates, sizeof k.fuel_avg_rates);
}

void rte_set_kept_speed_tables(bool on) {
  rte_setup_tables::tOff = !on;
  rte_setup_tables::tKept.valid = false;
}

uint64_t rte_kept_speed_tables_hits() { return rte_setup_tables::tHits; }

bool rte_set_ppd_listing_check(bool on) { return !std::exchange(rte_route_finder::tPpdListingOff, !on); }

uint64_t rte_ppd_unlisted_setups() { return rte_route_finder::tPpdUnlisted; }

uint32_t rte_htf_buf_size(uint32_t usable, uint32_t htf_buf_max, uint8_t htf_opt1, uint8_t htf_opt2) {
  if (!htf_opt1 && !htf_opt2) return 0;
  if (usable <= 844143) return 0;
  uint32_t const s = (usable >= 1253745 && !(htf_opt1 && !htf_opt2)) ? usable - 921600 : 332144;
  return std::min(htf_buf_max, s);
}

void init_search_work_areas(RTE_wa_type* wa, MDB_rte_goal_type* start, int16_t start_slot, MDB_rte_goal_type* goal,
                            int16_t goal_slot, bool clear_lists) {
  MDB_rte_cfg_type const* cfg = wa->cfg;
  wa->fwd.goal = goal;
  wa->fwd.goal_map = goal_slot;
  wa->rev.goal = start;
  wa->rev.goal_map = start_slot;
  uint32_t const est_m = rte_octagonal_dist_m(&start->posn, &goal->posn, wa->cos_lat);
  wa->long_tail = est_m > 250000 ? 1 : 0;
  wa->heur_class = 4;
  static uint32_t const kRows[5][3] = {
      {144, 3219, 0}, {576, 12875, 1}, {4608, 102999, 2}, {18432, 411993, 3}, {73728, 1647969, 4}};
  uint32_t est = est_m;
  if (cfg->time_to_distance && wa->pref_links_on) wa->dist_time = 10240u / (cfg->time_to_distance + 10u) / 10;
  if (cfg->cost_model == 2) {
    est = static_cast<uint32_t>(std::min<uint64_t>(uint64_t{est_m} * cfg->fuel_per_dist, 0xFFFFFFFF));
  } else if (cfg->cost_model == 1) {
    est = static_cast<uint32_t>(((uint64_t{est_m} * wa->dist_time >> 8) + 1) >> 1);
    for (auto const& r : kRows)
      if (r[0] > est) {
        wa->heur_class = static_cast<uint8_t>(r[2]);
        break;
      }
  } else {
    for (auto const& r : kRows)
      if (r[1] > est) {
        wa->heur_class = static_cast<uint8_t>(r[2]);
        break;
      }
  }
  wa->start_goal_est = est;
  wa->start_posn = start->posn;
  wa->goal_posn = goal->posn;
  // Each direction starts afresh: counters cleared, closed lists emptied.
  for (RTE_srch_wa_type* d : {&wa->fwd, &wa->rev}) {
    d->olist_cnt = 0;
    d->top_lvl = 0;
    d->access_reached = 0;
    d->no_heur_pending = 0;
    d->use_rte_levels = cfg->lvl_opt;
    d->best_dist = est;
    d->expand_cnt = 0;
    d->stall_cnt = 0;
    d->jumps_released = 0;
    d->jump_cnt = 0;
    d->drop_unexpanded = 0;
    d->in_cur_map = (wa->stop_map >= 0 && d->goal_map == wa->stop_map) ? 1 : 0;
    if (clear_lists) rte_route_finder::ReadyHeads(d->clists, size_t{d->clist_mask} + 1, wa);
  }
  // One level controller per direction, learning outward from the direction's start; highway
  // avoidance switches to the style that needs more connections before the levels rise.
  rte_routing_level_switching_style_tag const style =
      cfg->vehicle_kind == 4 || cfg->vehicle_kind == 5 || cfg->road_class_avoid[2] == 255 ||
              cfg->road_class_avoid[3] == 255
          ? RTE_ROUTING_LEVEL_SWITCHING_AVOID_HIGHWAYS
          : RTE_ROUTING_LEVEL_SWITCHING_STANDARD;
  rte_routing_level_controller_construct(&wa->fwd.lvl_ctl, &wa->start_posn, style);
  rte_routing_level_controller_construct(&wa->rev.lvl_ctl, &wa->goal_posn, style);
}

uint32_t rte_find_route(RTE_find_route_args_type const* a, RTE_find_route_steps_type const* steps) {
  using namespace rte_route_finder;
  MDB_rte_cfg_type const* const cfg = a->cfg != nullptr ? a->cfg : &Defaults();
  // 1. Validation.
  bool const log_opts = LogOptionsSet(*cfg);
  if ((log_opts && !cfg->log_detail) || (cfg->log_detail && a->log_wa == nullptr)) return 1;
  if (!a->start || !a->goal || !a->start_nod || !a->goal_nod || !a->buf) return 1;
  if ((a->start->node_a == kNoNode && a->start->node_b == kNoNode) ||
      (a->goal->node_a == kNoNode && a->goal->node_b == kNoNode))
    return 3;
  if (a->buf_size < kRteWaNominalSize) return 2;
  // The work area needs its own alignment (it holds pointers), so the buffer start is rounded
  // up to it rather than to 4 bytes.
  uintptr_t const raw = reinterpret_cast<uintptr_t>(a->buf);
  uintptr_t const aligned = (raw + alignof(RTE_wa_type) - 1) & ~(uintptr_t{alignof(RTE_wa_type)} - 1);
  uint32_t const skip = static_cast<uint32_t>(aligned - raw);
  if (a->buf_size - skip < std::max<uint32_t>(kRteWaNominalSize, sizeof(RTE_wa_type))) return 2;
  uint8_t* const base = reinterpret_cast<uint8_t*>(aligned);
  uint32_t const usable = (a->buf_size - skip) & ~3u;
  auto* wa = new (base) RTE_wa_type{};
  wa->buf_base = base;
  wa->buf_len = usable;
  wa->cfg = cfg;
  wa->stats = a->stats;
  wa->money_wa = a->money;
  wa->jcv_cb = a->jcv_cb;
  wa->jcv_ud = a->jcv_ud;
  wa->map_nod_cb = a->map_nod_cb;
  wa->map_nod_ud = a->map_nod_ud;
  wa->dyn_cost_fn = a->dyn_cost_cb;
  wa->dyn_cost_user = a->dyn_cost_ud;
  wa->dyn_cost_fn2 = a->dyn_cost2_cb;
  // 2. Derived values.
  wa->prune_dir = 1;
  wa->avoid_avg_lvl = static_cast<uint8_t>((cfg->road_class_avoid[0] + cfg->road_class_avoid[1] +
                                            cfg->road_class_avoid[2] + cfg->road_class_avoid[3]) /
                                           4);
  wa->budget_dist = StartBudget(*cfg, *a->start);
  // 3. Speed tables; 4. the configuration check (answered after the layout).
  rte_init_speed_tables(wa, cfg);
  bool const cfg_ok = ConfigUsable(*cfg);
  wa->dist_time = cfg->time_to_distance == 0 ? 0 : 10240u / cfg->time_to_distance / 10;
  // 5. Data sources. Speed corrections and historic traffic are services that report failure
  // in this system, so both end up off (the traffic buffer is still laid out).
  wa->g2s_on = (cfg->g2s_mode && a->g2s != nullptr) ? 1 : 0;
  if (cfg->date && cfg->time && !(cfg->g2s_mode && !wa->g2s_on)) {
    wa->htf_opt1 = cfg->htf_on ? 1 : cfg->htf_opt1;
    wa->htf_opt2 = cfg->htf_on ? 1 : cfg->htf_opt2;
  }
  wa->pref_links_on = (cfg->pref_links_opt && cfg->pref_date && cfg->pref_time) ? 1 : 0;
  // 6. Layout.
  // The work area takes its nominal size at least, so that buffer sizes mean the same whatever
  // this build's record holds.
  Carve_t carve{base + std::max<size_t>(kRteWaNominalSize, sizeof(RTE_wa_type)), base + usable};
  uint32_t const lists = 1u << std::min<uint8_t>(cfg->clist_hash_bits, 8);
  RTE_closed_list_trp* heads = carve.Take<RTE_closed_list_trp>(4 * size_t{lists});
  if (!heads) return 2;
  // The heads (and the scratch heads below) are made empty lists only when the search runs: a
  // direct route never reads them.
  wa->fwd.clists = heads;
  wa->rev.clists = heads + lists;
  wa->fwd.alt_clists = heads + 2 * lists;
  wa->rev.alt_clists = heads + 3 * lists;
  wa->fwd.clist_mask = wa->rev.clist_mask = lists - 1;
  uint16_t const slots = std::max<uint16_t>(cfg->map_slot_cnt, 2);
  auto** slot_tbl = carve.Take<MDB_rte_nod_wa_type*>(slots);
  if (!slot_tbl) return 2;
  std::fill(slot_tbl, slot_tbl + slots, nullptr);
  // The link cache's three tables.
  if (!carve.Take<uint8_t>(size_t{cfg->blk_cache_cap} * 76 + size_t{cfg->lnk_cache_cap} * 36 +
                           size_t{cfg->third_cache_cap} * 32))
    return 2;
  if (uint32_t const htf = rte_htf_buf_size(usable, cfg->htf_buf_max, wa->htf_opt1, wa->htf_opt2)) {
    wa->htf_buf = carve.Take<uint8_t>(htf);
    if (!wa->htf_buf) return 2;
    wa->htf_buf_len = htf;
  } else {
    wa->htf_opt1 = wa->htf_opt2 = 0;
  }
  wa->tmp_clists = carve.Take<RTE_closed_list_trp>(lists);
  if (!wa->tmp_clists) return 2;
  // The map loader's candidate work areas for tiles beyond the ends' maps.
  if (a->map_nod_cb != nullptr && cfg->maps_cached != 0) {
    wa->maps.map_buf = carve.Take<MDB_rte_nod_wa_type>(cfg->maps_cached);
    if (!wa->maps.map_buf) return 2;
    for (uint8_t i = 0; i < cfg->maps_cached; ++i) new (&wa->maps.map_buf[i]) MDB_rte_nod_wa_type{};
  }
  // The feature-lookup work area, its readers and the straight run's link kinds.
  LookupCloser_t lookup_closer;
  if (LookupAreaNeeded(*cfg, a->dyn_cost_cb, wa->budget_dist)) {
    auto* const area = carve.Take<LookupArea_t>(1);
    if (!area) return 2;
    new (area) LookupArea_t{};
    MDB_create_work_area(&area->map);
    lookup_closer.area = area;
    area->readers = RTE_series_avoid_readers(&area->map);
    area->kinds = RTE_map_lnk_kind_reader();
    if (rte_avoid_lookups_on(cfg, a->dyn_cost_cb != nullptr)) {
      wa->avoid_rd = &area->readers;
      wa->avoid_map_wa = &area->map;
    }
    if (wa->budget_dist != 0) {
      wa->budget_wa = &area->map;
      wa->budget_kinds = &area->kinds;
    }
  }
  // 9. The partition estimate (its row tables come before the heap).
  PpdCloser_t ppd_closer;
  if (cfg_ok) SetUpPartitions(wa, &carve, a->start_nod, a->start, a->goal, a->stats, &ppd_closer);
  if (!cfg_ok) return 1;
  // 12. The mean latitude's cosine.
  int32_t const mean_lat = static_cast<int32_t>((int64_t{a->start->posn.lat} + a->goal->posn.lat) / 2);
  wa->cos_lat = mdb_fxd_cos_factor(mean_lat);
  wa->spd_corr_on = 0;
  // 14 (for both paths). The block heap over what is left, and the ends' maps.
  MapCacheCloser_t maps_closer;
  int16_t start_slot = -1, goal_slot = -1;
  auto heap_and_maps = [&]() -> unsigned {
    if (!carve.Take<MDB_rte_nod_wa_type>(0)) return 2;  // the heap starts (and ends) aligned for work areas
    uint32_t const rest = static_cast<uint32_t>(carve.end - carve.at) / 88 * 88;
    if (mdb_create_blk_heap(&wa->heap, carve.at, rest, RTE_HEAP_BLK_SIZE) != MDB_OK) return 2;
    // Work areas of the tiles the search walks into are carved downwards from the heap's end,
    // which gives up the room (the heap's end stays aligned: rest is a multiple of 88).
    wa->maps.wa_free = reinterpret_cast<MDB_rte_nod_wa_type*>(carve.at + rest);
    wa->maps.free_bytes = 0;
    wa->reserve = wa->heap.free_cnt * 2 / 18;
    wa->free_slots.heap = &wa->heap;
    wa->olist_entry_size = sizeof(RTE_olist_entry_tag);
    wa->clist_entry_size = sizeof(RTE_clist_entry_tag);
    wa->clist_per_blk = 2;
    wa->maps.wa_tbl = slot_tbl;
    wa->maps.max_maps = slots;
    wa->maps.max_open = static_cast<int16_t>(cfg->map_cache_cap2);
    maps_closer.cache = &wa->maps;
    if (unsigned const e = RTE_add_map(wa, a->start_nod, &start_slot, 0)) return e;
    if (a->goal_nod->map_id == a->start_nod->map_id) {
      goal_slot = start_slot;
    } else if (unsigned const e = RTE_add_map(wa, a->goal_nod, &goal_slot, 0)) {
      return e;
    }
    wa->stop_map = -1;
    return MDB_OK;
  };
  // 13. The direct route.
  if (a->start_nod->map_id == a->goal_nod->map_id && cfg->min_distance == 0) {
    uint32_t len = 0, cls = 0;
    MDB_rte_type* rte = nullptr;
    // A direct route has its header and entry, room for the entries the manoeuvre builder
    // splits off them and for its landmark records, then the heap that holds the map cache's
    // records: the builder reads the route's graph from the map cache.
    constexpr std::size_t kDirectRoom =
        kRteDirectRouteEntries * sizeof(MDB_rte_node_id_type) + kRteDirectRouteLandmarks * kMdbRteNatGuidSize;
    auto direct_memory = [&]() -> uint8_t* {
      auto* const hdr = carve.Take<MDB_rte_type>(1);
      if (hdr == nullptr || carve.Take<uint8_t>(kDirectRoom) == nullptr) return nullptr;
      return reinterpret_cast<uint8_t*>(hdr);
    };
    uint8_t* at = nullptr;
    if (SameLink(cfg->vehicle_kind, mean_lat, *a->start, *a->goal, &len, &cls)) {
      if ((at = direct_memory()) == nullptr) return 2;
      uint32_t const t = PieceTime(wa, len, cls);
      rte = DirectRoute(wa, at, *a->start, *a->goal, 0, len, t, len, t, nullptr);
    } else {
      uint32_t n = 0;
      uint8_t se = 0, ge = 0;
      if (ThroughNode(wa, a->start_nod, *a->start, *a->goal, &n, &se, &ge) == MDB_OK) {
        if ((at = direct_memory()) == nullptr) return 2;
        MDB_rte_goal_type const& s = *a->start;
        MDB_rte_goal_type const& g = *a->goal;
        uint32_t const sd = se == 0 ? s.dist_a : s.dist_b, gd = ge == 0 ? g.dist_a : g.dist_b;
        uint32_t const sm = sd / 107, total = static_cast<uint32_t>((uint64_t{sd} + gd) / 107), gm = total - sm;
        uint32_t const ks = Bits(s.flags, (s.flags & kMdbGoalUseB) ? 19 : 12);
        uint32_t const kg = Bits(g.flags, (g.flags & kMdbGoalUseA) ? 19 : 12);
        uint32_t const ts = PieceTime(wa, sm, ks), tg = PieceTime(wa, gm, kg);
        MDB_rte_node_id_type e;
        e.map_id = g.map_id;
        mdb_rte_set_node_link(&e, g.lnk & kMdbRteNoLink);
        mdb_rte_set_node_node(&e, n);
        e.dist = gm;
        // The goal part's time goes with its entry, as a searched route's last piece does, so
        // that the manoeuvre builder's totals keep it.
        e.time = tg;
        uint8_t const gh = ge == 0 ? g.heading_a : g.heading_b, sh = se == 0 ? s.heading_a : s.heading_b;
        e.nl_flags = static_cast<uint32_t>((static_cast<int8_t>(static_cast<uint8_t>(gh - sh)) + 128) >> 2) & 0x3F;
        if (g.flags & kMdbGoalUseA) e.nl_flags |= kMdbNlForward;
        if (g.flags & (1u << 11)) e.nl_flags |= kMdbNlMark;
        if (g.flags & (1u << 28)) e.nl_flags |= kMdbNlTypeBit7;
        rte = DirectRoute(wa, at, s, g, 1, total, ts + tg, sm, ts, &e);
      }
    }
    if (rte != nullptr) {
      ppd_closer.Close();
      wa->ppd_wa = nullptr;
      wa->ppd_ok = 0;
      if (unsigned const e = heap_and_maps()) return e;
      // 19. The manoeuvres within the route's own memory; the route moves to the buffer's start.
      uint8_t* const mem_end = at + sizeof(MDB_rte_type) + kDirectRoom;
      if (unsigned const e = RTE_get_route_maneuvers(wa, rte, a->start, a->goal, kNoNode, mem_end)) return e;
      maps_closer.Close();
      lookup_closer.Close();
      mdb_move_rte(base, rte);
      if (a->progress_cb && !a->progress_cb(kRteEventDone, 0, 0, 100, a->progress_ud)) return 1;
      return 0;
    }
  }
  // 14. The route header of a searched route stays below the heap, so that its entries can
  // take the heap's place when the search is over.
  wa->rte_hdr = carve.Take<MDB_rte_type>(1);
  if (!wa->rte_hdr) return 2;
  if (unsigned const e = heap_and_maps()) return e;
  // 15. The two directions.
  wa->validate_lists = cfg->validate_lists;
  wa->node_adjacency = NodeAdjacency;
  wa->eval_solution = rte_eval_solution;
  wa->progress_cb5 = a->progress_cb;
  wa->progress_ud = a->progress_ud;
  wa->progress_span = 100;
  wa->progress_at_sol = 80;
  // Every closed-list head an empty list of this work area, in one pass; the directions' lists
  // need no second clearing.
  ReadyHeads(heads, 4 * size_t{lists}, wa);
  ReadyHeads(wa->tmp_clists, lists, wa);
  init_search_work_areas(wa, a->start, start_slot, a->goal, goal_slot, false);
  // 16.-18. Seeding, the search and the route result: the search steps.
  if (steps == nullptr || !steps->seed || !steps->search || !steps->build) return 1;
  MDB_rte_goal_type* ends[2] = {a->start, a->goal};
  RTE_srch_wa_type* dirs[2] = {&wa->fwd, &wa->rev};
  for (int i = 0; i < 2; ++i) {
    MDB_rte_goal_type* const end = ends[i];
    if ((end->flags & kMdbGoalUseA) && end->node_a != kNoNode) {
      if (unsigned const e = steps->seed(wa, dirs[i], end, 0, steps->ud)) return e;
    }
    if ((end->flags & kMdbGoalUseB) && end->node_b != kNoNode) {
      if (unsigned const e = steps->seed(wa, dirs[i], end, 1, steps->ud)) return e;
    }
  }
  if (unsigned const e = steps->search(wa, steps->ud)) return e;
  MDB_rte_type* rte = nullptr;
  uint8_t* mem_end = nullptr;
  if (unsigned const e = steps->build(wa, &rte, &mem_end, steps->ud)) return e;
  // 19. Finishing: the partition work area closed (its counts kept in the statistics); the manoeuvres of the route within the memory the route result left it;
  // the map cache closes what it opened; the route moves to the buffer's start.
  if (wa->stats != nullptr && wa->ppd_stats != nullptr) {
    wa->stats->ppd_cache_hits = wa->ppd_stats->cache_hits;
    wa->stats->ppd_cache_misses = wa->ppd_stats->cache_misses;
  }
  ppd_closer.Close();
  wa->ppd_wa = nullptr;
  wa->ppd_ok = 0;
  if (unsigned const e = RTE_get_route_maneuvers(wa, rte, a->start, a->goal, kNoNode, mem_end)) return e;
  maps_closer.Close();
  lookup_closer.Close();
  mdb_move_rte(base, rte);
  if (a->progress_cb && !a->progress_cb(kRteEventDone, 0, 0, 100, a->progress_ud)) return 1;
  return 0;
}

bool rte_find_link_route(RTE_find_route_args_type const* a, uint32_t* status) {
  using namespace rte_route_finder;
  MDB_rte_cfg_type const* const cfg = a->cfg != nullptr ? a->cfg : &Defaults();
  // rte_find_route's validation, each failure left to it.
  bool const log_opts = LogOptionsSet(*cfg);
  if (log_opts || cfg->log_detail) return false;
  if (!a->start || !a->goal || !a->start_nod || !a->goal_nod || !a->buf) return false;
  MDB_rte_goal_type const& s = *a->start;
  MDB_rte_goal_type const& g = *a->goal;
  if ((s.node_a == kNoNode && s.node_b == kNoNode) || (g.node_a == kNoNode && g.node_b == kNoNode)) return false;
  bool const cfg_ok = ConfigUsable(*cfg);
  if (!cfg_ok) return false;
  // Its direct route on one link: both ends in one map, no least distance.
  if (a->start_nod->map_id != a->goal_nod->map_id || cfg->min_distance != 0) return false;
  int32_t const mean_lat = static_cast<int32_t>((int64_t{s.posn.lat} + g.posn.lat) / 2);
  uint32_t len = 0, cls = 0;
  if (!SameLink(cfg->vehicle_kind, mean_lat, s, g, &len, &cls)) return false;
  // The set-up that direct route passes through, each step known to succeed and to leave
  // nothing behind but the route: the traffic buffer off (it is carved only with a date and a
  // time); the partition estimate left off with no partition file listed (its work area
  // carved and nothing opened); the start's graph taken into the map cache (a slot is free,
  // its node ids fit the configured bits, the heap gives a block) and given back untouched
  // (a graph the cache would close after use, wa_flags 3, is left to the full path); the
  // manoeuvres of a route without entries change no entry.
  if (cfg->date && cfg->time) return false;
  bool const ppd = cfg->ppd_on && cfg->ppd_cnt != 0;
  if (ppd) {
    if (tPpdListingOff) return false;
    uint32_t first = 0;
    MDB_sid_init_hndl(&first);
    if (MDB_sid_iterate_first(kMdbPpdSideFileKind, &first) != MDB_NONE) return false;
  }
  if (cfg->map_slot_cnt == 0 || (a->start_nod->wa_flags & 3) == 3) return false;
  MDB_nod_wa_type const& nod = a->start_nod->nod;
  uint64_t const node_len = nod.f2_node_len != 0 ? nod.f2_node_len : nod.f1_node_len;
  if (cfg->node_index_bits < 64 && (node_len >> nod.node_shift) >= (uint64_t{1} << cfg->node_index_bits)) return false;
  // Room: at least what every piece carved before the heap takes with its alignment, and a
  // heap of two blocks (one for the bitmap, one for the map cache's record).
  auto piece = [](std::size_t align, std::size_t bytes) -> uint64_t { return uint64_t{align} - 1 + bytes; };
  uint32_t const lists = 1u << std::min<uint8_t>(cfg->clist_hash_bits, 8);
  uint16_t const slots = std::max<uint16_t>(cfg->map_slot_cnt, 2);
  constexpr std::size_t kDirectRoom =
      kRteDirectRouteEntries * sizeof(MDB_rte_node_id_type) + kRteDirectRouteLandmarks * kMdbRteNatGuidSize;
  uint64_t need = piece(alignof(RTE_wa_type), std::max<std::size_t>(kRteWaNominalSize, sizeof(RTE_wa_type))) + 3;
  need += piece(alignof(RTE_closed_list_trp), 4 * sizeof(RTE_closed_list_trp) * lists);
  need += piece(alignof(MDB_rte_nod_wa_type*), sizeof(MDB_rte_nod_wa_type*) * slots);
  need += uint64_t{cfg->blk_cache_cap} * 76 + uint64_t{cfg->lnk_cache_cap} * 36 + uint64_t{cfg->third_cache_cap} * 32;
  need += piece(alignof(RTE_closed_list_trp), sizeof(RTE_closed_list_trp) * lists);
  if (a->map_nod_cb != nullptr && cfg->maps_cached != 0)
    need += piece(alignof(MDB_rte_nod_wa_type), sizeof(MDB_rte_nod_wa_type) * cfg->maps_cached);
  if (LookupAreaNeeded(*cfg, a->dyn_cost_cb, StartBudget(*cfg, s))) need += piece(alignof(LookupArea_t), sizeof(LookupArea_t));
  if (ppd) need += piece(alignof(MDB_ppd_wa_type), sizeof(MDB_ppd_wa_type));
  need += piece(alignof(MDB_rte_type), sizeof(MDB_rte_type)) + kDirectRoom;
  need += piece(alignof(MDB_rte_nod_wa_type), 2 * RTE_HEAP_BLK_SIZE + 87);
  if (a->buf_size < kRteWaNominalSize || a->buf_size < need) return false;

  // The route as the manoeuvre builder leaves a direct route without entries, at the
  // buffer's first aligned byte: its totals the piece's length and time, no fuel, no zones.
  uintptr_t const raw = reinterpret_cast<uintptr_t>(a->buf);
  auto* const base = reinterpret_cast<uint8_t*>((raw + alignof(RTE_wa_type) - 1) & ~(uintptr_t{alignof(RTE_wa_type)} - 1));
  uint16_t const speed = cfg->class_speeds[cls & 7] != 0 ? cfg->class_speeds[cls & 7] : Defaults().class_speeds[cls & 7];
  uint32_t const t = PieceTimeAt(len, ClassTimeOf(speed));
  auto* const rte = new (base) MDB_rte_type{};
  rte->dist = rte->first_dist = len;
  rte->time = rte->first_time = t;
  rte->ref_c = 0;
  if (cfg->lvl_opt) {
    rte->start_lvl_map = (s.flags & kLvlMapFlag) ? 1 : 0;
    rte->goal_lvl_map = (g.flags & kLvlMapFlag) ? 1 : 0;
  }
  rte->links = reinterpret_cast<MDB_rte_node_id_type*>(base + sizeof(MDB_rte_type));
  // The builder's totals count the piece's metres at the speed of category 0 and limit step 7.
  if (MDB_rte_stats_type* const stats = a->stats) {
    std::fill(std::begin(stats->spd_dist), std::end(stats->spd_dist), 0u);
    RTE_mnvr_route_type const plain;
    uint8_t bucket_speed = 0;
    rte_convert_spd_cat_lmt_to_speed(plain.first_cat, plain.first_lim, &bucket_speed);
    uint32_t& bucket = stats->spd_dist[rte_spd_dist_bucket(bucket_speed)];
    bucket = static_cast<uint32_t>(std::min<uint64_t>(uint64_t{bucket} + len, 0xFFFFFFFFu));
  }
  *status = a->progress_cb && !a->progress_cb(kRteEventDone, 0, 0, 100, a->progress_ud) ? 1 : 0;
  return true;
}

uint32_t MDB_find_route(MDB_rte_nod_wa_type* start_nod, MDB_rte_goal_type* start, MDB_rte_nod_wa_type* goal_nod,
                        MDB_rte_goal_type* goal, MDB_work_area_tag_type* cur_map, void* buf, uint32_t buf_size,
                        MDB_rte_cfg_type const* cfg, MDB_rte_stats_type* stats, RTE_map_nod_cb_type map_nod_cb,
                        void* map_nod_ud, RTE_progress_cb_type progress_cb, void* progress_ud,
                        RTE_dyn_cost_cb_type dyn_cost_cb, void* dyn_cost_ud, RTE_dyn_cost_cb_type dyn_cost2_cb,
                        void* dyn_cost2_ud, MDB_rte_monetary_cost_wa_t* money, MDB_jcv_file_cb_type jcv_cb, void* jcv_ud,
                        MDB_g2s_file_op_cb_info_type const* g2s, uint32_t* pref_store, uint8_t pref_opt,
                        MDB_route_log_wa_type* log_wa, RTE_host_cb_type time_cb, void* time_ud,
                        RTE_host_cb_type file_open_cb, void* file_open_ud, RTE_host_cb_type hndl_open_cb,
                        void* hndl_open_ud, MDB_rte_round_trip_wa_type* round_trip) {
  RTE_find_route_args_type const args{start_nod,    start,        goal_nod,    goal,        cur_map,     buf,
                                      buf_size,     cfg,          stats,       map_nod_cb,  map_nod_ud,  progress_cb,
                                      progress_ud,  dyn_cost_cb,  dyn_cost_ud, dyn_cost2_cb, dyn_cost2_ud, money,
                                      jcv_cb,       jcv_ud,       g2s,         pref_store,  pref_opt,    log_wa,
                                      time_cb,      time_ud,      file_open_cb, file_open_ud, hndl_open_cb,
                                      hndl_open_ud, round_trip};
  RTE_find_route_steps_type const steps = rte_find_route_default_steps();
  return rte_find_route(&args, &steps);
}

RTE_find_route_steps_type rte_find_route_default_steps() {
  RTE_find_route_steps_type steps;
  steps.seed = rte_route_finder::Seed;
  steps.search = rte_route_finder::Search;
  steps.build = rte_route_finder::Build;
  return steps;
}
