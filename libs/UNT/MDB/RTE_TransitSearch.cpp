#include "RTE_TransitSearch.h"

#include <cstring>
#include <new>

#include "MDB_Dates.h"
#include "MDB_NearestLines.h"
#include "MDB_NodeAccess.h"
#include "MDB_NodeAdjacency.h"
#include "MDB_RouteConfig.h"
#include "MDB_RouteCosts.h"
#include "MDB_TransitRecordCache.h"
#include "RTE_TransitExpansion.h"
#include "RTE_TransitSolutions.h"
#include "RTE_util.h"

namespace rte_transit_search {

constexpr uint32_t kNone = 0xFFFFFFFFu;
constexpr uint32_t kCap = 65535;
constexpr uint32_t kGoalStop = 1u << 26;
constexpr uint8_t kFrontA = 0, kFrontB = 1;
// The largest size class of the record cache a search lends its transit file.
constexpr int kMaxCacheClass = 4;
// The bits of each closed list's filter in size class 0; each class doubles them.
constexpr uint32_t kClosedFilterBits = 4096;

// The bytes lent in a size class: the record cache and the two filters, with alignment.
uint64_t LentBytes(uint32_t size_class) {
  return mdb_mmr_record_cache_bytes(size_class) + 8 + 2 * (kClosedFilterBits << size_class) / 8;
}

uint32_t Slot(_MDB_rte_multi_config_type const* cfg, uint32_t place) { return place >> cfg->nodeIdShift; }
uint32_t Local(_MDB_rte_multi_config_type const* cfg, uint32_t place) {
  return cfg->nodeIdShift >= 32 ? place : place & ((1u << cfg->nodeIdShift) - 1);
}
uint32_t Transfers(_rte_multi_entry_type const* e) { return (e->entryFlags >> 22) & 0xFFu; }

// The origin goal of a front: the goal the other front heads for.
MDB_rte_goal_type const* Origin(_rte_multimodal_ws_type const* ws, uint8_t front) { return ws->targetGoal[front ^ 1]; }

MDB_rte_nod_wa_type* NodWa(_rte_multimodal_ws_type* ws, uint32_t slot) { return rte_multi_tile(ws, slot); }

// The candidates the host's map loader may place at once, and the files the map cache keeps
// open.
constexpr uint16_t kLoaderMaps = 8;
constexpr int16_t kOpenTiles = 4;

// The bytes a search with a map loader keeps for the tiles it brings: the slots of the copies
// the map cache keeps and the loader's buffer of candidates.
uint64_t TileBytes(_RTE_multimodal_wa_type const* wa) {
  if (wa->mapOpenCb == nullptr) return 0;
  return (uint64_t{wa->config->extraNodWa} + kLoaderMaps) * sizeof(MDB_rte_nod_wa_type) + alignof(MDB_rte_nod_wa_type);
}

// The map cache over the ends' tiles, with room for the tiles the map loader brings.
void InitMapCache(_RTE_multimodal_wa_type* wa, _rte_multimodal_ws_type* ws) {
  _MDB_rte_multi_config_type const* cfg = wa->config;
  RTE_map_cache_type& cache = ws->mapCache;
  cache = RTE_map_cache_type{};
  cache.wa_tbl = ws->cacheTbl;
  cache.max_maps = ws->maxMaps > ws->kMaxSlots ? ws->kMaxSlots : ws->maxMaps;
  cache.max_open = kOpenTiles;
  cache.max_buf_maps = kLoaderMaps;
  for (int16_t& n : ws->cacheNdx) n = -1;
  ws->edge = RTE_edge_transit_req_type{};
  ws->edge.cache = &cache;
  ws->edge.cfg = wa->roadConfig;
  ws->edge.aux_map = wa->auxMapWa;
  rte_init_position_factor(&ws->edge.factor,
                           static_cast<int32_t>((int64_t{wa->startGoal->posn.lat} + wa->destGoal->posn.lat) / 2));
  if (ws->tileMemory != nullptr) {
    auto* slots = reinterpret_cast<MDB_rte_nod_wa_type*>(ws->tileMemory);
    for (uint32_t i = 0; i < uint32_t{cfg->extraNodWa} + kLoaderMaps; ++i) new (&slots[i]) MDB_rte_nod_wa_type{};
    cache.map_buf = slots;
    cache.wa_free = slots + kLoaderMaps + cfg->extraNodWa;
    cache.free_bytes = static_cast<uint32_t>(cfg->extraNodWa * sizeof(MDB_rte_nod_wa_type));
    ws->edge.map_cb = wa->mapOpenCb;
    ws->edge.map_ud = wa->mapOpenUser;
  }
}

// The slot of an end's tile: its routing graph joins the map cache when it is the goal's map.
int16_t EndSlot(_rte_multimodal_ws_type* ws, _MDB_rte_multi_config_type const* cfg, MDB_rte_goal_type const* goal,
                MDB_rte_nod_wa_type* nod) {
  int16_t slot = 0;
  if (nod != nullptr && nod->map_id == goal->map_id && rte_multimodal_add_map(ws, nod, cfg, &slot) == MDB_OK) {
    return slot;
  }
  rte_multimodal_add_map(ws, goal->map_id, &slot);
  if (ws->nodWa[slot] == nullptr) ws->nodWa[slot] = nod;
  return slot;
}

// The walking time in seconds of a length in metres at a speed in cm/s, rounded down.
uint32_t WalkTime(uint32_t metres, uint32_t speed) { return speed == 0 ? 0 : metres * 100u / speed; }

void Summarise(_rte_multimodal_ws_type const* ws, _MDB_rte_multi_config_type const* cfg, _rte_multi_entry_type const* e,
               RTE_multi_summary_type* s) {
  *s = RTE_multi_summary_type();
  if (e == nullptr) return;
  uint32_t const slot = Slot(cfg, e->entryNode);
  s->mapId = slot < ws->mapCount ? ws->mapIds[slot] : 0;
  s->linkId = e->entryLink & 0xFFFFFFu;
  s->nodeId = Local(cfg, e->entryNode) & 0xFFFFFFu;
  uint32_t const kind = rte_multi_entry_kind(e);
  s->cls = kind == kRteMultiKindRoadNode ? 1 : 2;
  if (kind == kRteMultiKindAccess || kind == kRteMultiKindRoadAccess) s->flags = 0x80;
  s->elapsed = e->entryTime;
}

// Removes an entry from its open list and closes it (or frees it when the heap runs low and
// nothing hangs on it).
unsigned Close(_rte_multi_entry_type* e, _MDB_rte_multi_config_type const* cfg, _rte_multimodal_ws_type* ws,
               RTE_multi_progress_type const* progress, bool transit_reached) {
  uint8_t const f = ws->fronts.front & 1u;
  unsigned status = MDB_OK;
  if (rte_multimodal_update_progress(1, ws, cfg, e, progress) == 0) status = 1;
  rte_multimodal_olist_remove(&ws->fronts.open[f], e);
  mdb_blk_heap_wa_type const* heap = ws->fronts.heap;
  if (heap->free_cnt >= heap->blk_cnt / 16 || rte_multi_entry_children(e) > 0) {
    e->entryFlags |= kRteMultiEntryClosed;
    rte_multimodal_clist_insert(&ws->fronts.closed[f], e);
  } else {
    mdb_blk_heap_free(ws->fronts.heap, e);
  }
  if (transit_reached) {
    // Front B has reached transit: what is left of it is not needed.
    while (_rte_multi_entry_type* rest = RTE_multi_open_list_search_least(&ws->fronts.open[kFrontB])) {
      rte_multimodal_olist_remove(&ws->fronts.open[kFrontB], rest);
      mdb_blk_heap_free(ws->fronts.heap, rest);
    }
  }
  return status;
}

// The walking successors of a road-node entry, then its transit successors (front A) or the
// note that transit is in reach (front B).
unsigned ExpandRoadNode(_rte_multi_entry_type* e, _MDB_rte_multi_config_type const* cfg, _rte_multimodal_ws_type* ws) {
  uint8_t const f = ws->fronts.front & 1u;
  uint32_t const slot = Slot(cfg, e->entryNode);
  MDB_rte_nod_wa_type* nod = NodWa(ws, slot);
  if (nod == nullptr) return MDB_OK;
  MDB_rte_node_block_type block{};
  MDB_rte_node_info_type node;
  node.node_id = Local(cfg, e->entryNode);
  if (unsigned const s = RTE_get_node_info(nod, &block, &node, nullptr)) return s;
  uint8_t transit_tile = 0;
  if (ws->transitWa != nullptr && ws->transitWa->file != nullptr) {
    MDB_is_multi_rte_map(ws->transitWa, nod->map_id, &transit_tile);
  }
  MDB_adj_node_info_type adjs[_rte_multimodal_ws_type::kMaxRoadAdjs];
  uint8_t n = 0;
  if (unsigned const s = rte_get_pedestrian_adjs(nod, &node, &block, adjs, ws->kMaxRoadAdjs, &n)) return s;
  _rte_multi_entry_type const* parent = e->entryParent;
  MDB_adj_node_info_type const* incoming = nullptr;
  MDB_adj_node_info_type in_rev;
  uint32_t const e_dir = (e->entryFlags >> 5) & 1u;
  if (parent != nullptr) {
    for (uint8_t i = 0; i < n; ++i) {
      if (adjs[i].adj_link == e->entryLink && ((adjs[i].adj_flags >> 2) & 1u) != e_dir) {
        in_rev = adjs[i];
        in_rev.heading = static_cast<uint8_t>(in_rev.heading ^ 128u);
        incoming = &in_rev;
        break;
      }
    }
  }
  // Tile edge: at a border node reached within its tile the walk goes on in the neighbouring
  // tile, heading on as it came.
  uint8_t const own = n;
  int16_t edge_slot = -1;
  if ((node.node_flags & 8u) != 0 && (parent == nullptr || Slot(cfg, parent->entryNode) == slot) &&
      ws->mapCache.wa_tbl != nullptr && uint32_t{n} + 2 <= ws->kMaxRoadAdjs) {
    uint8_t const heading = incoming != nullptr ? incoming->heading : 0;
    MDB_rte_nod_wa_type* edge_wa = nullptr;
    uint8_t more = 0;
    unsigned const s = rte_get_edge_adjacency(&node, nod, incoming != nullptr ? &heading : nullptr, &ws->edge, &edge_wa,
                                              adjs + n, 2, &more);
    if (s == MDB_OK) {
      if (unsigned const t = rte_multimodal_add_map(ws, edge_wa, cfg, &edge_slot)) {
        if (edge_wa != nullptr && edge_wa->wa_flags & 1) MDB_close_rte_nod_work_area(edge_wa);
        return t;
      }
      n = static_cast<uint8_t>(n + more);
    } else if (s != MDB_NONE) {
      return s;
    }
    // Adding a tile may have lent this tile's work area or closed its files.
    if ((nod = NodWa(ws, slot)) == nullptr) return MDB_FAIL;
  }
  MDB_rte_goal_type const* origin = Origin(ws, f);
  MDB_rte_goal_type const* target = ws->targetGoal[f];
  uint32_t const v_walk = ws->modeSpeeds[kRteMultiModeWalk].speed;
  bool const has_schedules = ws->transitWa != nullptr && ws->transitWa->scheduleSize != 0;
  for (uint8_t i = 0; i < n; ++i) {
    MDB_adj_node_info_type const& a = adjs[i];
    if (a.adj_node == kNone) continue;
    if (parent != nullptr && a.adj_link == e->entryLink && ((a.adj_flags >> 2) & 1u) != e_dir) continue;
    uint32_t const place = (i < own ? slot : uint32_t(edge_slot)) << cfg->nodeIdShift | a.adj_node;
    if (parent != nullptr && parent->entryNode == place) continue;
    if (parent == nullptr && origin != nullptr && a.adj_link == origin->lnk &&
        Local(cfg, e->entryNode) == origin->node_a && a.adj_node == origin->node_b) {
      continue;
    }
    if (origin != nullptr && Local(cfg, e->entryNode) == origin->node_b && a.adj_node == origin->node_a &&
        a.adj_link == origin->lnk) {
      continue;
    }
    bool const restricted = ((a.adj_flags >> 21) & 1u) != 0;
    if (restricted && ws->restrictedLinkOk[f] == 0) continue;
    uint32_t length = a.dist_m;
    if (a.adj_flags & (1u << 31)) length = length * a.straightness / 256;
    scposn_type const far = rte_estimate_position(node.posn, a.end_heading, length, ws->cosine);
    uint32_t const heur = rte_multi_straight_time(&far, &ws->targetPos[f], ws->cosine, ws->walkHeurSpeed);
    uint32_t const type = (a.adj_class >> 2) & 31u;
    bool const special = type == 11 || type == 13;
    uint64_t walk = e->entryWalk;
    uint64_t step = 0;
    if (special) {
      uint32_t const v = ws->roadConfig != nullptr ? ws->roadConfig->class_speeds[(a.adj_flags >> 14) & 7u] : 0;
      step = v == 0 ? 0 : (20ull * a.dist_m + 1) / (2ull * v);
    } else {
      walk += a.dist_m;
      step = v_walk == 0 ? 0 : (200ull * a.dist_m + 1) / (2ull * v_walk);
    }
    uint64_t cost = e->entryCost + step + step * cfg->modeWeight[kRteMultiModeWalk] / 128;
    if (!special) {
      cost += step / 10;
      if (cfg->lessWalking) cost += has_schedules ? step : step / 2;
    }
    if ((a.adj_attr_hi & 7u) == 1u && transit_tile) cost += uint64_t{cfg->transitMapWalkFactor} * step;
    // The step into the neighbouring tile stays on the border node: no turn is made there.
    if (incoming != nullptr && i < own) cost += rte_get_ped_turn_cost(incoming, &a, cfg->pedTurnParam);
    if (restricted) cost += 4 * step;
    uint64_t const time = e->entryTime + step;
    if (walk > cfg->maxWalkDistance || walk > kCap || cost > kCap || heur > kCap || time > kCap || heur > ws->maxHeur) {
      continue;
    }
    if (ws->reverse && rte_multi_after_arrival(cfg, static_cast<uint32_t>(time))) continue;
    _rte_multi_entry_type* s = rte_multi_alloc_entry(ws);
    if (s == nullptr) return MDB_NO_ROOM;
    s->entryNode = place;
    s->entryLink = a.adj_link;
    s->entryFlags = uint32_t{kRteMultiKindRoadNode} << 2 | uint32_t{kRteMultiModeWalk} << 16 |
                    ((a.adj_flags >> 2) & 1u) << 5 | ((a.adj_flags >> 14) & 7u) << 13 |
                    (e->entryFlags & kRteMultiEntryTransit) | Transfers(e) << 22;
    s->entryCost = static_cast<uint16_t>(cost);
    s->entryTime = static_cast<uint16_t>(time);
    s->entryWalk = static_cast<uint16_t>(walk);
    s->entryHeur = static_cast<uint16_t>(heur);
    s->entryRides = rte_multi_child_rides(e);
    s->entryParent = e;
    if (rte_multimodal_insert_open_entry(&ws->fronts, s) == 1) {
      rte_multi_entry_add_child(e);
      if (!restricted && target != nullptr && (target->flags & (1u << 11)) == 0) ws->restrictedLinkOk[f] = 0;
    }
  }
  if (ws->transitAllowed && (node.node_flags & 0x80u) != 0 && ws->transitWa != nullptr) {
    if (f == kFrontB) {
      if (rte_is_access_available(nod, &block, &node, nullptr)) ws->otherEndHasTransit = 1;
    } else {
      unsigned const s = expand_multi_adjs(e, &block, &node, cfg, ws, nullptr);
      if (s != MDB_OK && s != MDB_NONE) return s;
    }
  }
  return MDB_OK;
}

// The station allowance of a start-shortcut access reached after `walk_time` seconds.
uint32_t ShortcutAllowance(_MDB_rte_multi_config_type const* cfg, _RTE_multimodal_adj_type const& a, uint32_t walk_time,
                           bool reverse) {
  if (a.adjKind == kRteMultiKindStop) return (walk_time > cfg->minRideSec ? walk_time : cfg->minRideSec) + a.waitSec;
  if (a.adjKind == kRteMultiKindAccess) return walk_time + (reverse ? cfg->boardSec : cfg->alightSec);
  if (a.adjKind == kRteMultiKindRoadAccess) return walk_time + (reverse ? cfg->alightSec : cfg->boardSec);
  return walk_time;
}

// The start link's own accesses as entries of the start goal's front.
unsigned StartShortcut(_RTE_multimodal_wa_type* wa, _rte_multimodal_ws_type* ws) {
  _MDB_rte_multi_config_type const* cfg = wa->config;
  MDB_rte_goal_type const* goal = wa->startGoal;
  MDB_rte_nod_wa_type* nod = wa->startNodWa;
  if (nod == nullptr || ws->transitWa == nullptr || ws->transitWa->file == nullptr) return MDB_OK;
  bool const end_b = goal->node_a == kNone;
  uint32_t const node_id = end_b ? goal->node_b : goal->node_a;
  if (node_id == kNone) return MDB_OK;
  MDB_rte_node_block_type block{};
  MDB_rte_node_info_type node;
  node.node_id = node_id;
  if (unsigned const s = RTE_get_node_info(nod, &block, &node, nullptr)) return s == MDB_NONE ? MDB_OK : s;
  if ((node.node_flags & 0x80u) == 0) return MDB_OK;
  RTE_multimodal_adj_req_type req;
  req.transit = ws->transitWa;
  req.nodWa = nod;
  req.block = &block;
  req.node = &node;
  req.cosine = &ws->cosine;
  RTE_multimodal_adj_filter_type filter;
  filter.useRoadNodes = 0, filter.useSegments = 0, filter.useAccessStop = 0, filter.useEntrances = 1;
  filter.strandFilter = &goal->lnk;
  uint8_t n = 0;
  unsigned s = RTE_get_multimodal_adjs(&req, node_id, &filter, nullptr, ws->transitAdjs,
                                       static_cast<uint8_t>(ws->kMaxTransitAdjs), &n);
  if (s == MDB_NONE) return MDB_OK;
  if (s != MDB_OK && s != MDB_NO_ROOM) return s;
  uint8_t const front = ws->reverse ? kFrontB : kFrontA;
  uint8_t const saved = ws->fronts.front;
  ws->fronts.front = front;
  uint32_t const goal_along = mdb_rte_dist_to_m(end_b ? goal->dist_b : goal->dist_a);
  for (uint8_t i = 0; i < n; ++i) {
    _RTE_multimodal_adj_type const& a = ws->transitAdjs[i];
    uint32_t const side = a.adjFlags & 1u;
    if (side != (end_b ? 0u : 1u)) continue;
    uint32_t const penalty = rte_multi_access_penalty(cfg, a.adjFlags);
    if (penalty == kNone) continue;
    uint32_t const along = a.alongRoad > goal_along ? a.alongRoad - goal_along : goal_along - a.alongRoad;
    uint32_t const walk = a.offRoad + along;
    uint32_t const t = WalkTime(walk, ws->modeSpeeds[kRteMultiModeWalk].speed);
    uint32_t const allowance = ShortcutAllowance(cfg, a, t, ws->reverse != 0);
    uint64_t const time = uint64_t{allowance} + penalty;
    int64_t cost = static_cast<int64_t>(time);
    if (cfg->lessWalking) {
      if (a.adjKind == kRteMultiKindRoadAccess) cost -= cfg->boardSec / 2;
      if (a.adjKind == kRteMultiKindAccess) cost -= cfg->alightSec / 2;
      if (a.adjKind == kRteMultiKindStop) cost -= a.waitSec / 2;
    }
    if (cost < 0) cost = 0;
    uint32_t const heur = rte_multi_straight_time(&a.position, &wa->destGoal->posn, ws->cosine, ws->walkHeurSpeed);
    if (time > kCap || uint64_t(cost) > kCap || walk > kCap || heur > kCap) continue;
    _rte_multi_entry_type* e = rte_multi_alloc_entry(ws);
    if (e == nullptr) {
      ws->fronts.front = saved;
      return MDB_NO_ROOM;
    }
    e->entryNode = uint32_t(ws->targetMapSlot[front ^ 1]) << cfg->nodeIdShift | a.targetId;
    e->entryLink = a.strandId;
    uint32_t flags = kRteMultiEntryTransit | uint32_t(a.adjKind & 3u) << 2 | uint32_t(kRteMultiModeWalk) << 16 | side << 5;
    uint32_t const dir = (a.adjFlags >> 8) & 3u;
    if (dir != 2) {
      bool const goal_before = goal_along < a.alongRoad;
      flags |= 1u << 12 | (goal_before ? (dir & 1u) : (dir == 0 ? 1u : 0u)) << 11;
    }
    e->entryFlags = flags;
    e->entryCost = static_cast<uint16_t>(cost);
    e->entryTime = static_cast<uint16_t>(time);
    e->entryWalk = static_cast<uint16_t>(walk);
    e->entryHeur = static_cast<uint16_t>(heur);
    rte_multimodal_insert_open_entry(&ws->fronts, e);
  }
  ws->fronts.front = saved;
  return MDB_OK;
}

// The root of one end of a front's origin goal; *kept (when given) is the root when the open
// list kept it, else null.
unsigned InitListEntry(_RTE_multimodal_wa_type* wa, _rte_multimodal_ws_type* ws, uint8_t front, bool end_b,
                       _rte_multi_entry_type** kept = nullptr) {
  if (kept != nullptr) *kept = nullptr;
  _MDB_rte_multi_config_type const* cfg = wa->config;
  MDB_rte_goal_type const* goal = Origin(ws, front);
  uint32_t const node = end_b ? goal->node_b : goal->node_a;
  if (node == kNone) return MDB_OK;
  ws->fronts.front = front;
  _rte_multi_entry_type* e = rte_multi_alloc_entry(ws);
  if (e == nullptr) return MDB_NO_ROOM;
  e->entryNode = uint32_t(ws->targetMapSlot[front ^ 1]) << cfg->nodeIdShift | node;
  e->entryLink = goal->lnk;
  bool const stop = (goal->flags & kGoalStop) != 0;
  e->entryFlags = uint32_t(stop ? kRteMultiKindStop : kRteMultiKindRoadNode) << 2 | uint32_t(kRteMultiModeWalk) << 16 |
                  (end_b ? 1u << 5 : 0u);
  if (((goal->flags >> 3) & 7u) == 4) {
    uint32_t const cls = (goal->flags >> (end_b ? 19 : 12)) & 7u;
    uint32_t const v = ws->roadConfig != nullptr ? ws->roadConfig->class_speeds[cls] : 0;
    e->entryWalk = 0;
    e->entryTime = e->entryCost = static_cast<uint16_t>(v);
  } else {
    uint32_t const metres = (end_b ? goal->dist_b : goal->dist_a) / 107;
    e->entryWalk = static_cast<uint16_t>(metres > kCap ? kCap : metres);
    uint32_t const t = WalkTime(metres, ws->modeSpeeds[kRteMultiModeWalk].speed);
    e->entryTime = e->entryCost = static_cast<uint16_t>(t > kCap ? kCap : t);
  }
  uint32_t const heur = rte_multi_straight_time(&goal->posn, &ws->targetPos[front], ws->cosine, ws->walkHeurSpeed);
  e->entryHeur = static_cast<uint16_t>(heur > kCap ? kCap : heur);
  // A root near the day's boundary asks the other day too, as its successors would: a
  // journey that starts at 23:55 can board after midnight.
  if (rte_multi_near_day_boundary(ws, (uint32_t{e->entryTime} + e->entryHeur) / 60)) e->entryFlags |= 1u << 31;
  if (rte_multimodal_insert_open_entry(&ws->fronts, e) == 1 && kept != nullptr) *kept = e;
  return MDB_OK;
}

unsigned Expand(_rte_multi_entry_type* e, _MDB_rte_multi_config_type const* cfg, _rte_multimodal_ws_type* ws) {
  uint8_t const f = ws->fronts.front & 1u;
  if (rte_multi_entry_kind(e) == kRteMultiKindRoadNode) return ExpandRoadNode(e, cfg, ws);
  if (f == kFrontB) {
    // Front B only walks: a stop or an access on it means transit is in reach.
    if (ws->transitAllowed) ws->otherEndHasTransit = 1;
    return MDB_OK;
  }
  if (!ws->transitAllowed) return MDB_OK;
  return expand_multi_adjs(e, nullptr, nullptr, cfg, ws, nullptr);
}

}  // namespace rte_transit_search

namespace rtsrch = rte_transit_search;

uint8_t rte_multimodal_update_progress(uint8_t kind, _rte_multimodal_ws_type const* ws,
                                       _MDB_rte_multi_config_type const* cfg, _rte_multi_entry_type const* entry,
                                       RTE_multi_progress_type const* progress) {
  if (progress == nullptr || progress->cb == nullptr || kind >= 8 || progress->enabled[kind] == 0) return 1;
  RTE_multi_summary_type current, parent;
  rtsrch::Summarise(ws, cfg, entry, &current);
  rtsrch::Summarise(ws, cfg, entry != nullptr ? entry->entryParent : nullptr, &parent);
  return progress->cb(kind, &current, &parent, ws->percent, progress->user);
}

unsigned rte_multimodal_allocate_workspace(_RTE_multimodal_wa_type* wa, _rte_multimodal_ws_type** ws) {
  auto const base = reinterpret_cast<uintptr_t>(wa->memBlock);
  uintptr_t const aligned = (base + alignof(_rte_multimodal_ws_type) - 1) & ~uintptr_t{alignof(_rte_multimodal_ws_type) - 1};
  uint64_t const tiles = rtsrch::TileBytes(wa);
  uint64_t const fixed = aligned - base + sizeof(_rte_multimodal_ws_type) + tiles;
  uint32_t const block = (sizeof(_rte_multi_entry_type) + 7u) & ~7u;
  if (wa->memBlock == nullptr || wa->memSize < fixed + 4ull * block + 64) return MDB_NO_ROOM;
  auto* w = new (reinterpret_cast<void*>(aligned)) _rte_multimodal_ws_type;
  auto* heap_start = reinterpret_cast<uint8_t*>(aligned + sizeof(_rte_multimodal_ws_type));
  if (tiles != 0) {
    // The map loader's candidates and the slots of the map cache's copies.
    uintptr_t const at = (reinterpret_cast<uintptr_t>(heap_start) + alignof(MDB_rte_nod_wa_type) - 1) &
                         ~uintptr_t{alignof(MDB_rte_nod_wa_type) - 1};
    w->tileMemory = reinterpret_cast<uint8_t*>(at);
    heap_start += tiles;
  }
  // With room to spare, a cache of decoded records and the closed lists' filters go before
  // the heap: the expansion reads the same records again and again, and asks the closed list
  // for keys it mostly does not hold. They take at most a quarter of the block, the largest
  // size class that leaves the heap the rest.
  int size_class = -1;
  while (size_class < rtsrch::kMaxCacheClass &&
         wa->memSize >= fixed + 4ull * rtsrch::LentBytes(static_cast<uint32_t>(size_class + 1))) {
    ++size_class;
  }
  if (size_class >= 0) {
    auto const c = static_cast<uint32_t>(size_class);
    w->recordCache = mdb_mmr_record_cache_create(heap_start, c);
    heap_start += mdb_mmr_record_cache_bytes(c);
    heap_start = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(heap_start) + 7u) & ~uintptr_t{7});
    w->closedFilterBits = rtsrch::kClosedFilterBits << c;
    for (uint64_t*& filter : w->closedFilter) {
      filter = reinterpret_cast<uint64_t*>(heap_start);
      heap_start += w->closedFilterBits / 8;
    }
  }
  heap_start = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(heap_start) + 7u) & ~uintptr_t{7});
  auto const room = static_cast<uint32_t>(wa->memBlock + wa->memSize - heap_start);
  if (mdb_create_blk_heap(&w->heap, heap_start, room - room % block, block) != MDB_OK || w->heap.blk_cnt < 4) {
    return MDB_NO_ROOM;
  }
  w->fronts.heap = &w->heap;
  *ws = w;
  return MDB_OK;
}

void rte_multimodal_init_workspace(_RTE_multimodal_wa_type* wa, _rte_multimodal_ws_type* ws) {
  _MDB_rte_multi_config_type const* cfg = wa->config;
  date_type arrive_date;
  time_type arrive_time;
  std::memcpy(&arrive_date, cfg->arrive, sizeof arrive_date);
  std::memcpy(&arrive_time, cfg->arrive + sizeof arrive_date, sizeof arrive_time);
  ws->calc = wa;
  ws->roadConfig = wa->roadConfig;
  ws->reverse = rte_multi_is_reverse(&cfg->departDate, &cfg->departTime, &arrive_date, &arrive_time) ? 1 : 0;
  ws->maxMaps = cfg->maxMaps == 0 ? 1 : cfg->maxMaps;
  ws->cosine = rte_multi_cosine(
      static_cast<int32_t>((int64_t{wa->startGoal->posn.lat} + wa->destGoal->posn.lat) / 2));
  rte_multi_init_speeds(ws, cfg);
  ws->straightTime = rte_multi_straight_time(&wa->startGoal->posn, &wa->destGoal->posn, ws->cosine, ws->walkHeurSpeed);
  ws->minHeurSeen = rtsrch::kNone;
  ws->maxHeur = ws->straightTime * uint32_t{cfg->maxDetourFactor};
  // The ends' tiles: the start's in slot 0, the destination's in slot 1 when it differs.
  ws->mapCount = 0;
  rtsrch::InitMapCache(wa, ws);
  int16_t const start_slot = rtsrch::EndSlot(ws, cfg, wa->startGoal, wa->startNodWa);
  int16_t const dest_slot = rtsrch::EndSlot(ws, cfg, wa->destGoal, wa->destNodWa);
  ws->targetMapSlot[rtsrch::kFrontA] = dest_slot;
  ws->targetMapSlot[rtsrch::kFrontB] = start_slot;
  if (!ws->reverse) {
    ws->queryDay = mdb_get_day_of_week(&cfg->departDate);
    ws->startMinutes = static_cast<uint16_t>(rte_multi_minutes(cfg->departTime));
    ws->targetGoal[rtsrch::kFrontA] = wa->destGoal;
    ws->targetGoal[rtsrch::kFrontB] = wa->startGoal;
  } else {
    ws->queryDay = mdb_get_day_of_week(&arrive_date);
    ws->startMinutes = static_cast<uint16_t>(rte_multi_minutes(arrive_time));
    ws->targetGoal[rtsrch::kFrontA] = wa->startGoal;
    ws->targetGoal[rtsrch::kFrontB] = wa->destGoal;
    std::swap(ws->targetMapSlot[0], ws->targetMapSlot[1]);
  }
  for (uint8_t f = 0; f < 2; ++f) {
    ws->targetPos[f] = ws->targetGoal[f]->posn;
    ws->targetGoalFlags[f] = ws->targetGoal[f]->flags;
    ws->restrictedLinkOk[f] = 1;
  }
  ws->percent = 0;
  ws->fronts.front = rtsrch::kFrontB;
  ws->otherEndHasTransit = 0;
  ws->transitAllowed = 0;
  for (uint32_t m = 2; m <= 10; ++m) {
    if (cfg->modeWeight[m] != 255) ws->transitAllowed = 1;
  }
  rte_multi_hoist_config(ws, cfg);
}

unsigned rte_multimodal_init_lists(_RTE_multimodal_wa_type* wa, _rte_multimodal_ws_type* ws) {
  _MDB_rte_multi_config_type const* cfg = wa->config;
  uint8_t const parent_distinct = cfg->listKeyMode != 0 ? 1 : 0;
  uint8_t const owner = cfg->listKeyMode == 2 ? 1 : 0;
  for (uint8_t f = 0; f < 2; ++f) {
    rte_multimodal_olist_init(&ws->fronts.open[f], ws->fronts.heap, parent_distinct, owner);
    rte_multimodal_clist_init(&ws->fronts.closed[f], parent_distinct, owner);
    if (ws->closedFilter[f] != nullptr) {
      rte_multimodal_clist_set_filter(&ws->fronts.closed[f], ws->closedFilter[f], ws->closedFilterBits);
    }
  }
  if (unsigned const s = rtsrch::InitListEntry(wa, ws, rtsrch::kFrontA, false)) return s;
  if (unsigned const s = rtsrch::InitListEntry(wa, ws, rtsrch::kFrontA, true)) return s;
  // Each root of front B is expanded as soon as it is made, until front B reaches transit;
  // a root made after that is closed unexpanded. Both ends of the goal stay in the closed
  // list, so front A meets the goal from either side.
  for (bool end_b : {false, true}) {
    _rte_multi_entry_type* root = nullptr;
    if (unsigned const s = rtsrch::InitListEntry(wa, ws, rtsrch::kFrontB, end_b, &root)) return s;
    if (root == nullptr) continue;
    bool const before = ws->otherEndHasTransit != 0;
    if (!before) {
      unsigned const s = rtsrch::Expand(root, cfg, ws);
      if (s != MDB_OK && s != MDB_NONE) return s;
    }
    if (unsigned const s = rtsrch::Close(root, cfg, ws, &wa->progress, !before && ws->otherEndHasTransit != 0)) return s;
  }
  if (ws->transitAllowed && (wa->startGoal->flags & rtsrch::kGoalStop) == 0) {
    if (unsigned const s = rtsrch::StartShortcut(wa, ws)) return s;
  }
  return MDB_OK;
}

unsigned rte_expand_multi_open_root(_rte_multi_entry_type* entry, _MDB_rte_multi_config_type const* cfg,
                                    _rte_multimodal_ws_type* ws, RTE_multi_progress_type const* progress) {
  bool const before = ws->otherEndHasTransit != 0;
  unsigned s = rtsrch::Expand(entry, cfg, ws);
  if (s == MDB_NONE) s = MDB_OK;
  if (s != MDB_OK) return s;
  return rtsrch::Close(entry, cfg, ws, progress, !before && ws->otherEndHasTransit != 0);
}

unsigned RTE_multimodal_calc(_RTE_multimodal_wa_type* wa) {
  _MDB_rte_multi_config_type const* cfg = wa->config;
  _rte_multimodal_ws_type* ws = nullptr;
  if (unsigned const s = rte_multimodal_allocate_workspace(wa, &ws)) return s;
  rte_multimodal_init_workspace(wa, ws);
  RTE_multi_progress_type const* progress = &wa->progress;
  // The transit file of the start tile.
  MDB_close_multimodal_wa(&wa->transitWa);
  uint8_t opened = 0;
  unsigned status = MDB_OK;
  if (wa->transitFileCb != nullptr) {
    status = wa->transitFileCb(wa->startGoal, &wa->startGoal->map_id, &wa->transitWa, 1, &opened, wa->transitFileUser);
  }
  bool const one_tile = wa->startGoal->map_id == wa->destGoal->map_id;
  if (status != MDB_OK && one_tile) return status;
  bool usable = status == MDB_OK && opened != 0;
  if (usable && !one_tile) {
    uint8_t found = 0;
    usable = MDB_is_multi_rte_map(&wa->transitWa, wa->destGoal->map_id, &found) == MDB_OK && found != 0;
  }
  if (!usable) {
    MDB_close_multimodal_wa(&wa->transitWa);
    if (ws->transitAllowed) return MDB_NONE;
    ws->transitWa = nullptr;
  } else {
    if (ws->reverse && wa->transitWa.revSegmentSize == 0) {
      MDB_close_multimodal_wa(&wa->transitWa);
      return MDB_NONE;
    }
    ws->transitWa = &wa->transitWa;
    wa->transitWa.recordCache = ws->recordCache;
  }
  ws->edge.transit = ws->transitWa;
  // The cache lives in the search's memory, which the solution and then guidance overwrite:
  // the solution gives it up when it reaches it, and no return leaves it behind.
  struct DropCache_t {
    _MDB_multi_nod_wa_type* transit;
    ~DropCache_t() { transit->recordCache = nullptr; }
  } drop_cache{&wa->transitWa};
  status = rte_multimodal_init_lists(wa, ws);
  _rte_multi_entry_type* best_a = nullptr;
  _rte_multi_entry_type* best_b = nullptr;
  _rte_multi_entry_type* held = nullptr;  // the closed entry of the best meeting
  uint32_t best_cost = rtsrch::kNone;
  uint32_t meetings = 0, post_walk = 0, post_ride = 0;
  uint32_t const interval = ws->roadConfig != nullptr && ws->roadConfig->front_switch_interval != 0
                                ? ws->roadConfig->front_switch_interval
                                : 1;
  uint32_t steps = 0;
  ws->fronts.front = rtsrch::kFrontA;
  while (status == MDB_OK) {
    uint8_t f = ws->fronts.front;
    if (ws->otherEndHasTransit) {
      f = rtsrch::kFrontA;
    } else if (steps >= interval) {
      f ^= 1u;
      steps = 0;
    }
    if (RTE_multi_open_list_is_empty(&ws->fronts.open[f])) {
      if (RTE_multi_open_list_is_empty(&ws->fronts.open[f ^ 1]) || (f == rtsrch::kFrontA && ws->otherEndHasTransit)) {
        break;
      }
      f ^= 1u;
      steps = 0;
    }
    ws->fronts.front = f;
    ++steps;
    // The root of the open list is its entry of the smallest cost plus estimate.
    _rte_multi_entry_type* e = ws->fronts.open[f].root;
    if (e->entryHeur < ws->minHeurSeen) {
      ws->minHeurSeen = e->entryHeur;
      int64_t const p = ws->straightTime == 0 ? 0 : 90 - int64_t{e->entryHeur} * 90 / ws->straightTime;
      ws->percent = static_cast<uint8_t>(p < 0 ? 0 : p);
      if (rte_multimodal_update_progress(7, ws, cfg, e, progress) == 0) {
        status = 1;
        break;
      }
    }
    // Meetings with the other front's closed entries at this place.
    bool met = false, stop = false, dropped = false;
    RTE_multi_closed_list_avl const* other = &ws->fronts.closed[f ^ 1];
    for (_rte_multi_entry_type* k = rte_multimodal_clist_find_first_node(other, e->entryNode); k != nullptr;
         k = rte_multimodal_clist_find_next_node(other, e->entryNode, k)) {
      if (rte_multi_entry_kind(k) != rte_multi_entry_kind(e)) continue;
      if (ws->reverse && rte_multi_after_arrival(cfg, uint32_t{e->entryTime} + k->entryTime)) {
        if (!met) {
          rte_multimodal_olist_remove(&ws->fronts.open[f], e);
          mdb_blk_heap_free(ws->fronts.heap, e);
        }
        dropped = true;
        break;
      }
      uint32_t const sum = uint32_t{e->entryCost} + k->entryCost;
      if (best_a == nullptr || sum < best_cost) {
        // The other front's entry of the best meeting is closed and may have no successors:
        // it is held as a child of its own so that pruning does not free it (and its path)
        // while the search goes on. A meeting it loses lets it go.
        if (held != nullptr) rte_multi_entry_drop_child(held);
        rte_multi_entry_add_child(k);
        held = k;
        best_cost = sum;
        best_a = f == rtsrch::kFrontA ? e : k;
        best_b = f == rtsrch::kFrontA ? k : e;
      }
      if (rte_multimodal_update_progress(3, ws, cfg, e, progress) == 0) {
        status = 1;
        break;
      }
      ++meetings;
      if (!met) rte_multimodal_olist_remove(&ws->fronts.open[f], e);
      met = true;
      if (meetings >= (cfg->maxMeetings & 0xFFu)) {
        stop = true;
        break;
      }
    }
    if (status != MDB_OK || stop) break;
    if (met || dropped) continue;
    bool const transit_path = (e->entryFlags & kRteMultiEntryTransit) != 0;
    status = rte_expand_multi_open_root(e, cfg, ws, progress);
    if (status != MDB_OK) break;
    if (best_a != nullptr) {
      ++(transit_path ? post_ride : post_walk);
      uint32_t const limits = uint32_t{cfg->postWalkExpansions} + cfg->postRideExpansions;
      uint32_t const p = limits == 0 ? 100 : 100 - (post_walk + post_ride) * 10 / limits;
      if (p > ws->percent) ws->percent = static_cast<uint8_t>(p > 100 ? 100 : p);
      if (rte_multimodal_update_progress(7, ws, cfg, e, progress) == 0) {
        status = 1;
        break;
      }
      if (post_walk >= cfg->postWalkExpansions || post_ride >= cfg->postRideExpansions) break;
    }
  }
  // The solution is laid over the workspace: the tiles the map loader brought are closed first.
  rte_multi_release_tiles(ws);
  if (status == MDB_OK && best_a != nullptr) {
    return ws->reverse ? rte_multimodal_process_reverse_solution(wa, ws, best_a, best_b)
                       : rte_multimodal_process_forward_solution(wa, ws, best_a, best_b);
  }
  wa->mapCache = nullptr;
  if (status != MDB_OK) return status;
  return MDB_NONE;
}
