/*
 * Expands one entry of the transit search into new entries and keeps the slot table that names
 * their places. The speeds are seeded first, then the mode folding and transfer times are worked
 * out once; without that second step each expansion repeats the work. An expansion plans at most
 * two timetable queries, collects both answers in one workspace array, and passes each adjacency
 * through path, avoidance, price and limit tests before it allocates an entry. New entries point
 * back to their parent, and later expansions read those parent chains and the packed flag bits to
 * refuse loops and count transfers. Tiles met on the way are added to the map cache, which can
 * lend a work area to another tile, so tile pointers are fetched again through the slot.
 */
#include "RTE_TransitExpansion.h"

#include <cstring>

#include "MDB_Dates.h"
#include "MDB_NodeAccess.h"
#include "MDB_NodeAdjacency.h"
#include "MDB_RouteConfig.h"
#include "RTE_Avoidance.h"

namespace rte_transit_expansion {

// Stands for no value throughout: no strand, no target, no later departure, and a penalty or
// avoidance cost that forbids the step.
constexpr uint32_t kNone = 0xFFFFFFFFu;
constexpr uint32_t kWalkMode = 1;
// Cost, time, walk and estimate are stored in 16 bits; larger values are refused before they are
// narrowed.
constexpr uint32_t kCap = 65535;

// Rounds up to the minute, so 10:15:30 gives 616 and 23:59:30 gives 1440, one past the last minute
// of the day.
uint32_t Minutes(time_type const& t) { return uint32_t(t.hour) * 60 + t.minute + (t.second != 0 ? 1 : 0); }

int CompareDates(date_type const& a, date_type const& b) {
  if (a.year != b.year) return a.year < b.year ? -1 : 1;
  if (a.month != b.month) return a.month < b.month ? -1 : 1;
  if (a.day != b.day) return a.day < b.day ? -1 : 1;
  return 0;
}

void Arrival(_MDB_rte_multi_config_type const* cfg, date_type* date, time_type* time) {
  // The arrival is kept as raw bytes, the date directly followed by the time, so it is copied out
  // rather than read through a cast pointer.
  std::memcpy(date, cfg->arrive, sizeof *date);
  std::memcpy(time, cfg->arrive + sizeof *date, sizeof *time);
}

// In reverse mode: whether the departure advanced by `seconds` lies after the arrival.
bool AfterArrival(_MDB_rte_multi_config_type const* cfg, uint32_t seconds) {
  date_type date = cfg->departDate, arrive_date;
  time_type time = cfg->departTime, arrive_time;
  Arrival(cfg, &arrive_date, &arrive_time);
  // Whole minutes only: 119 seconds advance the departure by one minute.
  mdb_offset_date_time(&date, &time, seconds / 60);
  int const c = CompareDates(date, arrive_date);
  return c > 0 || (c == 0 && Minutes(time) > Minutes(arrive_time));
}

// A place packs the slot above nodeIdShift bits of node id: with a shift of 20, place 0x300005 is
// node 5 of slot 3.
uint32_t Slot(_MDB_rte_multi_config_type const* cfg, uint32_t place) { return place >> cfg->nodeIdShift; }
uint32_t Local(_MDB_rte_multi_config_type const* cfg, uint32_t place) {
  return cfg->nodeIdShift >= 32 ? place : place & ((1u << cfg->nodeIdShift) - 1);
}
// Reads back what expand_multi_adjs packs: the folded mode in bits 16 to 20 and, below, the
// transfers in bits 22 to 29. Both sides must change together.
uint32_t Mode(_rte_multi_entry_type const* e) { return (e->entryFlags >> 16) & 31u; }
uint32_t Transfers(_rte_multi_entry_type const* e) { return (e->entryFlags >> 22) & 0xFFu; }

bool IsRide(_RTE_multimodal_adj_type const& a) { return a.adjMode != kWalkMode && a.strandId != kNone; }

// The access's penalty for its flags, all ones when none applies to a restricted access.
uint32_t AccessPenalty(_MDB_rte_multi_config_type const* cfg, uint16_t flags) {
  // Bits 4 and 5 give the restriction level, and 0 costs nothing. Otherwise the cheapest
  // applicable penalty wins: flags 0x1A mean level 1 with bits 8 and 2 set, giving the smaller of
  // accessPenaltyC and accessPenaltyA.
  uint32_t const restricted = (flags >> 4) & 3u;
  if (restricted == 0) return 0;
  uint32_t p = kNone;
  auto const take = [&](uint32_t v) {
    if (v < p) p = v;
  };
  if (flags & 8u) take(cfg->accessPenaltyC);
  if (flags & 4u) take(cfg->accessPenaltyD);
  if (flags & 2u) take(restricted == 1 ? cfg->accessPenaltyA : cfg->accessPenaltyB);
  return p;
}

uint32_t HeurSpeed(_rte_multimodal_ws_type const* ws, uint32_t mode) {
  return mode == kWalkMode ? ws->walkHeurSpeed : ws->transitHeurSpeed;
}

// The transit queries of one expansion, today and on the neighbouring day.
struct Plan_t {
  bool today = false;
  uint16_t todayTime = 0;
  uint8_t todayDay = 1;
  bool other = false;
  uint16_t otherTime = 0;
  uint8_t otherDay = 1;
  uint32_t otherShift = 0;  // seconds added to the other day's waits
};

// Times are rounded up to minutes. Forward from 1400, an entry at 1750 seconds asks today at 1430
// and, if marked near midnight, the next day at 0 with 600 seconds added to its waits. At 3000
// seconds it asks only the next day, at minute 10.
Plan_t PlanQueries(_rte_multi_entry_type const* e, _rte_multimodal_ws_type const* ws, bool timed) {
  Plan_t p;
  // The entry time fits 16 bits, so this is at most 1093 minutes and no more than one day boundary
  // is crossed.
  uint32_t const el = (uint32_t{e->entryTime} + 59) / 60;
  bool const near_midnight = (e->entryFlags >> 31) != 0;
  uint32_t const start = ws->startMinutes;
  p.todayDay = ws->queryDay;
  if (!ws->reverse) {
    uint32_t const t = start + el;
    p.otherDay = static_cast<uint8_t>(ws->queryDay >= 7 ? 1 : ws->queryDay + 1);
    if (t >= 1440) {
      p.other = true;
      p.otherTime = static_cast<uint16_t>(t - 1440);
    } else {
      p.today = true;
      p.todayTime = static_cast<uint16_t>(t);
      // Waits of the next day count from its midnight, so the rest of today has to be added to
      // them.
      if (near_midnight) p.other = true, p.otherTime = 0, p.otherShift = (1440 - t) * 60;
    }
  } else {
    p.otherDay = static_cast<uint8_t>(ws->queryDay <= 1 ? 7 : ws->queryDay - 1);
    if (start >= el) {
      p.today = true;
      p.todayTime = static_cast<uint16_t>(start - el);
      // Left open: the previous day is asked at 0 here.
      if (near_midnight) p.other = true, p.otherTime = 0;
    } else {
      p.other = true;
      // Counts back across midnight: start 30 with 50 minutes elapsed asks the previous day at
      // 1420.
      p.otherTime = static_cast<uint16_t>(1440 - el + start);
    }
  }
  if (!timed && !p.today) {
    // Untimed places answer the same whenever they are asked.
    p.today = true, p.other = false;
    p.todayTime = p.otherTime, p.todayDay = p.otherDay;
  }
  // A second query would only list the same adjacencies twice.
  if (!timed) p.other = false;
  return p;
}

// Whether a stop with this place is the entry or its nearest stop ancestor.
bool NearestStopIs(_rte_multi_entry_type const* e, uint32_t place) {
  // The walk ends at the first stop it meets, starting with the entry itself. With a path from
  // stop A to stop B, asking for A at B answers false, because B is nearer.
  for (; e != nullptr; e = e->entryParent) {
    if (rte_multi_entry_kind(e) == kRteMultiKindStop) return e->entryNode == place;
  }
  return false;
}

// Whether an ancestor rode this strand in this mode. The entry's summary of its ancestors'
// steps answers most questions without a walk along the path.
bool StrandRidden(_rte_multi_entry_type const* e, uint32_t strand, uint32_t mode) {
  // A clear bit in a complete summary proves that no ancestor rode the strand. A set bit proves
  // nothing yet, so the parent chain decides.
  if (rte_multi_rides_complete(e) && (e->entryRides & rte_multi_ride_bit(strand, mode)) == 0) return false;
  // Starts at the parent, so the entry's own strand is not covered; the caller compares that one
  // itself. Entries store folded modes, so the mode passed in must be folded too.
  for (_rte_multi_entry_type const* a = e->entryParent; a != nullptr; a = a->entryParent) {
    if (a->entryLink == strand && Mode(a) == mode) return true;
  }
  return false;
}

void WorkOut(_rte_multimodal_ws_type const* ws, _MDB_rte_multi_config_type const* cfg,
             RTE_multi_expansion_config_type* out) {
  out->modeMask = rte_multi_mode_mask(cfg);
  for (uint8_t m = 0; m < RTE_multimodal_ride_ctx_type::kModes; ++m) out->foldedMode[m] = rte_multi_fold_mode(cfg, m);
  RTE_multimodal_ride_ctx_type& ctx = out->rideCtx;
  // The seconds are summed before the division: 90 to board and 45 to alight give 2 minutes, where
  // separate roundings would give 1.
  ctx.transferMin = static_cast<uint16_t>((cfg->boardSec + cfg->alightSec) / 60);
  ctx.boardMin = static_cast<uint16_t>(cfg->boardSec / 60);
  ctx.systemChangeMin = static_cast<uint16_t>(cfg->systemChangeSec / 60);
  ctx.companyChangeMin = static_cast<uint16_t>(cfg->companyChangeSec / 60);
  ctx.sameLineMin = static_cast<uint16_t>(cfg->sameLineSec / 60);
  // Copies the speeds as they stand now, so rte_multi_init_speeds has to run before this.
  for (uint32_t m = 0; m < ctx.kModes; ++m) ctx.speeds[m] = ws->modeSpeeds[m];
}

_rte_multi_entry_type* Allocate(_rte_multimodal_ws_type* ws) {
  void* block = mdb_blk_heap_alloc(ws->fronts.heap);
  // A full heap gets one pruning and one retry; null is returned when either fails, and callers
  // must handle it.
  if (block == nullptr && rte_multi_prune_dead_end(nullptr, ws->fronts.heap, &ws->fronts) == MDB_OK) {
    block = mdb_blk_heap_alloc(ws->fronts.heap);
  }
  return block == nullptr ? nullptr : new (block) _rte_multi_entry_type;
}

}  // namespace rte_transit_expansion

namespace rtexp = rte_transit_expansion;

uint32_t rte_multi_minutes(time_type const& time) { return rtexp::Minutes(time); }

bool rte_multi_after_arrival(_MDB_rte_multi_config_type const* cfg, uint32_t seconds) {
  return rtexp::AfterArrival(cfg, seconds);
}

uint32_t rte_multi_access_penalty(_MDB_rte_multi_config_type const* cfg, uint16_t flags) {
  return rtexp::AccessPenalty(cfg, flags);
}

_rte_multi_entry_type* rte_multi_alloc_entry(_rte_multimodal_ws_type* ws) { return rtexp::Allocate(ws); }

// The factor is about 44.73 cm/s per mph, cut to a whole number: 3 mph gives 134.
uint32_t rte_multi_speed_cms(uint32_t mph) { return mph * 45800u / 1024u; }

uint32_t rte_multi_straight_time(scposn_type const* a, scposn_type const* b, uint32_t cosine, uint32_t speed) {
  // Avoids a division by zero; the estimate then adds nothing.
  if (speed == 0) return 0;
  // Twice the metres of the straight distance.
  uint64_t const twice = uint64_t{rte_multi_straight_distance(a->lat, a->lon, b->lat, b->lon, cosine)} * 2;
  // Both sides of the division are doubled, and the result is cut to whole seconds: 1000 metres at
  // 134 cm/s is 200001 / 268, or 746.
  return static_cast<uint32_t>((twice * 100 + 1) / (2ull * speed));
}

bool rte_multi_is_reverse(date_type const* depart_date, time_type const* depart_time, date_type const* arrive_date,
                          time_type const* arrive_time) {
  int const c = rtexp::CompareDates(*depart_date, *arrive_date);
  // Equal moments run forward. Times compare as rounded-up minutes, so 10:00:10 and 10:00:50 on
  // one date count as equal.
  return c < 0 || (c == 0 && rtexp::Minutes(*depart_time) < rtexp::Minutes(*arrive_time));
}

// The order of the tests sets the preference: mode 6 tries 8 before 4, mode 9 only 8, mode 8 only
// 4, and mode 10 only 7. Mode 2 is the last resort and is returned without looking at whether it
// is enabled; modes above 10 pass unchanged.
uint8_t rte_multi_fold_mode(_MDB_rte_multi_config_type const* cfg, uint8_t mode) {
  if (mode > 10 || cfg->modeEnabled[mode]) return mode;
  if ((mode == 6 || mode == 9) && cfg->modeEnabled[8]) return 8;
  if ((mode == 6 || mode == 8) && cfg->modeEnabled[4]) return 4;
  if (mode == 10 && cfg->modeEnabled[7]) return 7;
  return 2;
}

uint16_t rte_multi_mode_mask(_MDB_rte_multi_config_type const* cfg) {
  uint16_t mask = 0;
  for (uint8_t m = 0; m <= 10; ++m) {
    // A weight of 255 shuts a mode out, and the weight looked at is that of the folded mode: if 9
    // folds to 8 and 8 weighs 255, bit 9 stays clear.
    if (cfg->modeWeight[rte_multi_fold_mode(cfg, m)] != 255) mask = static_cast<uint16_t>(mask | 1u << m);
  }
  return mask;
}

void rte_multi_hoist_config(_rte_multimodal_ws_type* ws, _MDB_rte_multi_config_type const* cfg) {
  // Later changes to the configuration or the speeds go unnoticed until this is called again.
  rtexp::WorkOut(ws, cfg, &ws->once);
  ws->hoisted = 1;
}

void rte_multi_init_speeds(_rte_multimodal_ws_type* ws, _MDB_rte_multi_config_type const* cfg) {
  for (uint32_t m = 0; m < RTE_multimodal_ride_ctx_type::kModes; ++m) {
    ws->modeSpeeds[m] = {static_cast<uint16_t>(rte_multi_speed_cms(cfg->modeSpeedMph[m])), 100};
  }
  ws->walkHeurSpeed = rte_multi_speed_cms(cfg->walkHeuristicMph);
  ws->transitHeurSpeed = rte_multi_speed_cms(cfg->transitHeuristicMph);
}

unsigned rte_multimodal_add_map(_rte_multimodal_ws_type* ws, uint32_t map_id, int16_t* slot) {
  for (uint16_t i = 0; i < ws->mapCount; ++i) {
    if (ws->mapIds[i] == map_id) {
      *slot = static_cast<int16_t>(i);
      return MDB_OK;
    }
  }
  if (ws->mapCount >= ws->maxMaps || ws->mapCount >= ws->kMaxSlots) return MDB_NO_ROOM;
  // Only the id is recorded. The slot has no tile yet, and the overload taking a tile can fill it
  // in later.
  ws->mapIds[ws->mapCount] = map_id;
  *slot = static_cast<int16_t>(ws->mapCount++);
  return MDB_OK;
}

unsigned rte_multimodal_add_map(_rte_multimodal_ws_type* ws, MDB_rte_nod_wa_type* tile,
                                _MDB_rte_multi_config_type const* cfg, int16_t* slot) {
  RTE_map_cache_type* cache = &ws->mapCache;
  if (cache->wa_tbl == nullptr || tile == nullptr) return MDB_FAIL;
  // A value equal to mapCount means a new slot is needed; the loop replaces it when the map
  // already has a slot without a tile, and the room check then does not apply.
  uint16_t at = ws->mapCount;
  for (uint16_t i = 0; i < ws->mapCount; ++i) {
    if (ws->mapIds[i] != tile->map_id) continue;
    if (ws->cacheNdx[i] >= 0) {
      *slot = static_cast<int16_t>(i);
      return MDB_OK;
    }
    at = i;  // a slot of the map that has no tile yet
    break;
  }
  if (at == ws->mapCount && (ws->mapCount >= ws->maxMaps || ws->mapCount >= ws->kMaxSlots)) return MDB_NO_ROOM;
  // A candidate of the map buffer is overwritten by the loader's next call: the cache copies it.
  bool const loaded = cache->map_buf != nullptr && tile >= cache->map_buf && tile < cache->map_buf + cache->max_buf_maps;
  uint8_t const bits = cfg->nodeIdShift > 31 ? 31 : cfg->nodeIdShift;
  int16_t ndx = -1;
  // The cache's node comes from the workspace, indexed by the cache's own count; null is passed
  // once kMaxSlots of them are used.
  RTE_map_cache_node_type* node =
      cache->map_cnt < static_cast<int32_t>(ws->kMaxSlots) ? &ws->cacheNodes[cache->map_cnt] : nullptr;
  if (unsigned const s = rte_add_map_with_mem(cache, tile, &ndx, loaded ? 1 : 0, nullptr, bits, node)) return s;
  // The slot table changes only after the cache has accepted the tile, so a refusal leaves the ids
  // and the count as they were.
  if (at == ws->mapCount) {
    ws->mapIds[at] = tile->map_id;
    ++ws->mapCount;
  }
  ws->cacheNdx[at] = ndx;
  ws->nodWa[at] = cache->wa_tbl[ndx];
  *slot = static_cast<int16_t>(at);
  return MDB_OK;
}

MDB_rte_nod_wa_type* rte_multi_tile(_rte_multimodal_ws_type* ws, uint32_t slot) {
  if (slot >= ws->kMaxSlots) return nullptr;
  int16_t const ndx = ws->cacheNdx[slot];
  // Without copies no work area is ever lent to another tile: the table's pointer holds.
  if (ndx < 0 || ws->mapCache.wa_cnt == 0) return ws->nodWa[slot];
  // The cache may answer with a different work area than last time, so the slot's pointer is
  // refreshed along with it.
  MDB_rte_nod_wa_type* wa = rte_get_map(&ws->mapCache, ndx, 1, nullptr);
  ws->nodWa[slot] = wa;
  return wa;
}

void rte_multi_release_tiles(_rte_multimodal_ws_type* ws) {
  RTE_map_cache_type* cache = &ws->mapCache;
  if (cache->wa_tbl == nullptr || cache->wa_free == nullptr) return;
  // The copies live in the carved slots, side by side from the lowest one up (a slot lent
  // to another tile holds that tile's files).
  for (int16_t i = 0; i < cache->wa_cnt; ++i) {
    MDB_rte_nod_wa_type* slot = cache->wa_free + i;
    if (slot->wa_flags & 2) MDB_close_rte_nod_work_area(slot);
  }
}

// A failure part of the way through does not take back successors already offered to the front.
unsigned expand_multi_adjs(_rte_multi_entry_type* entry, MDB_rte_node_block_type* block, MDB_rte_node_info_type* node,
                           _MDB_rte_multi_config_type const* cfg, _rte_multimodal_ws_type* ws, void* unused) {
  (void)unused;
  _MDB_multi_nod_wa_type const* wa = ws->transitWa;
  if (wa == nullptr) return MDB_OK;
  uint32_t const kind = rte_multi_entry_kind(entry);
  uint32_t const slot = rtexp::Slot(cfg, entry->entryNode);
  uint32_t const map_id = slot < ws->mapCount ? ws->mapIds[slot] : 0;
  RTE_multimodal_adj_req_type req;
  req.transit = wa;
  req.block = block;
  req.node = node;
  req.cosine = &ws->cosine;
  req.mapId = map_id;
  // A road node's accesses and an access's road nodes are read from the tile's routing graph.
  if (kind == kRteMultiKindRoadNode || kind == kRteMultiKindAccess) req.nodWa = rte_multi_tile(ws, slot);
  // Each kind of entry asks for one kind of step: an access for road nodes, a road node for
  // entrances, a stop for ride segments, a road access for its stop.
  RTE_multimodal_adj_filter_type filter;
  filter.useRoadNodes = kind == kRteMultiKindAccess;
  filter.useEntrances = kind == kRteMultiKindRoadNode;
  filter.useSegments = kind == kRteMultiKindStop;
  filter.useAccessStop = kind == kRteMultiKindRoadAccess;
  RTE_multi_expansion_config_type worked_out;
  if (!ws->hoisted) rtexp::WorkOut(ws, cfg, &worked_out);
  RTE_multi_expansion_config_type const& once = ws->hoisted ? ws->once : worked_out;
  filter.modeMask = once.modeMask;
  bool const schedules = wa->scheduleSize != 0;
  filter.wantSchedules = schedules;
  filter.reverse = ws->reverse;
  // Copied because the current strand differs per entry while the hoisted part is shared.
  RTE_multimodal_ride_ctx_type ctx = once.rideCtx;
  ctx.curStrand = entry->entryLink;

  bool const timed = kind == kRteMultiKindStop && schedules;
  rtexp::Plan_t const plan = rtexp::PlanQueries(entry, ws, timed);
  _RTE_multimodal_adj_type* const adjs = ws->transitAdjs;
  uint8_t today = 0, other = 0;
  unsigned status = MDB_NONE;
  if (plan.today) {
    filter.timeOfDay = plan.todayTime, filter.dayOfWeek = plan.todayDay;
    status = RTE_get_multimodal_adjs(&req, rtexp::Local(cfg, entry->entryNode), &filter, &ctx, adjs,
                                     static_cast<uint8_t>(ws->kMaxTransitAdjs), &today);
    // A full array is not a failure: the adjacencies that fitted are used.
    if (status == MDB_NO_ROOM) status = MDB_OK;
    if (status != MDB_OK && status != MDB_NONE) return status;
  }
  // The second answer goes behind the first in the same array and gets only the room that is left.
  if (plan.other && (status == MDB_OK || status == MDB_NONE) && today < ws->kMaxTransitAdjs) {
    filter.timeOfDay = plan.otherTime, filter.dayOfWeek = plan.otherDay;
    unsigned const s = RTE_get_multimodal_adjs(&req, rtexp::Local(cfg, entry->entryNode), &filter, &ctx, adjs + today,
                                               static_cast<uint8_t>(ws->kMaxTransitAdjs - today), &other);
    if (s != MDB_OK && s != MDB_NONE && s != MDB_NO_ROOM) return s;
    for (uint8_t i = today; i < today + other; ++i) {
      if (adjs[i].adjKind == kRteMultiKindStop) adjs[i].waitSec += plan.otherShift;
    }
    // A ride with no later departure today leaves again early on the other day.
    for (uint8_t i = 0; i < today; ++i) {
      if (adjs[i].nextDepartSec != rtexp::kNone) continue;
      for (uint8_t k = today; k < today + other; ++k) {
        if (adjs[k].targetId == adjs[i].targetId && adjs[k].strandId == adjs[i].strandId && adjs[k].departSec < 3600) {
          // Departures of the other day count from its own midnight, so a day is added: 1200
          // becomes 87600. The entry made below then does not get bit 30, the mark for no later
          // departure.
          adjs[i].nextDepartSec = adjs[k].departSec + 86400;
          break;
        }
      }
    }
  }

  uint8_t const f = ws->fronts.front & 1u;
  _rte_multi_entry_type const* parent = entry->entryParent;
  for (uint32_t i = 0; i < uint32_t{today} + other; ++i) {
    _RTE_multimodal_adj_type const& a = adjs[i];
    if (a.targetId == rtexp::kNone) continue;
    uint32_t const penalty = rtexp::AccessPenalty(cfg, a.adjFlags);
    if (penalty == rtexp::kNone) continue;
    // A stop entered from outside transit must be followed by a ride; leaving at once through an
    // access would be a detour without travel.
    if (a.adjKind == kRteMultiKindAccess && kind == kRteMultiKindStop && parent != nullptr &&
        rte_multi_entry_kind(parent) != kRteMultiKindStop) {
      continue;
    }
    // The target's slot: the entry's, a slot of the map already held, else the tile the
    // host's map loader brings for the map id (none: the adjacency is passed over).
    int16_t target_slot = static_cast<int16_t>(slot);
    if (a.targetMapId != map_id) {
      target_slot = -1;
      for (uint16_t k = 0; k < ws->mapCount && target_slot < 0; ++k) {
        if (ws->mapIds[k] == a.targetMapId) target_slot = static_cast<int16_t>(k);
      }
      if (target_slot < 0) {
        MDB_rte_nod_wa_type* tile = nullptr;
        if (ws->mapCache.wa_tbl == nullptr ||
            rte_get_matching_map(a.targetMapId, &a.position, &ws->mapCache, ws->edge.map_cb, ws->edge.map_ud, &tile) !=
                MDB_OK) {
          continue;
        }
        // A refused tile did not enter the cache, so it is closed here when its flag asks for
        // that.
        if (unsigned const s = rte_multimodal_add_map(ws, tile, cfg, &target_slot)) {
          if (tile->wa_flags & 1) MDB_close_rte_nod_work_area(tile);
          return s;
        }
      }
    }
    uint32_t const place = uint32_t(target_slot) << cfg->nodeIdShift | a.targetId;
    // Refuses a step straight back to the parent. The kind is compared as well because the same
    // number can name places of different kinds; kinds 0 and 1 count as one.
    if (parent != nullptr && parent->entryNode == place) {
      uint32_t const pk = rte_multi_entry_kind(parent);
      if (pk == a.adjKind || (pk <= 1 && a.adjKind <= 1)) continue;
    }
    if (a.adjKind == kRteMultiKindStop && rtexp::NearestStopIs(entry, place)) continue;
    uint8_t const mode = a.adjMode <= 10 ? once.foldedMode[a.adjMode] : a.adjMode;
    // Staying on the current strand is allowed, but returning to one left earlier on the path is
    // not.
    if (rtexp::IsRide(a) && a.strandId != entry->entryLink && rtexp::StrandRidden(entry, a.strandId, mode)) continue;
    uint32_t avoid = 0;
    if (cfg->avoidCount > 0 && cfg->avoidList != nullptr) {
      MDB_adj_node_info_type step;
      step.adj_link = a.strandId;
      step.adj_node = a.targetId;
      avoid = rte_get_multimodal_avoid_cost(nullptr, nullptr, rtexp::Local(cfg, entry->entryNode), &step,
                                            static_cast<RTE_avoid_seg_type const*>(cfg->avoidList), cfg->avoidCount);
      if (avoid == rtexp::kNone) continue;
    }
    // Station allowance and costs.
    uint64_t const c = a.adjCost, w = a.waitSec;
    uint64_t allowance = c;
    if (a.adjKind == kRteMultiKindStop) {
      // Short rides are charged the minimum, with the wait on top: a 40 second ride with a minimum
      // of 60 and a wait of 300 counts 360.
      allowance = (c > cfg->minRideSec ? c : cfg->minRideSec) + w;
    } else if (a.adjKind == kRteMultiKindRoadAccess) {
      // A reverse search builds the path from the arrival, so boarding and alighting change places
      // here and in the next case.
      allowance = c + (ws->reverse ? cfg->alightSec : cfg->boardSec);
    } else if (a.adjKind == kRteMultiKindAccess) {
      allowance = c + (ws->reverse ? cfg->boardSec : cfg->alightSec);
    }
    uint64_t const time = entry->entryTime + allowance + penalty;
    // Avoidance, the discounts and the mode weight below act on the cost alone; the time stays
    // what the traveller really spends.
    int64_t cost = static_cast<int64_t>(entry->entryCost + avoid + allowance + penalty);
    if (cfg->lessWalking) {
      if (a.adjKind == kRteMultiKindRoadAccess) cost -= cfg->boardSec / 2;
      if (a.adjKind == kRteMultiKindAccess) cost -= cfg->alightSec / 2;
      if (a.adjKind == kRteMultiKindStop) cost -= static_cast<int64_t>(w / 2);
    }
    // The weight comes on top of the ride already counted: 600 seconds at weight 64 add 300, and
    // at 128 they add another 600. Modes above 10 use 128.
    cost += static_cast<int64_t>(c * (mode <= 10 ? cfg->modeWeight[mode] : 128) / 128);
    if (parent == nullptr && a.adjKind == kRteMultiKindAccess) cost += cfg->firstBoardPenalty;
    // The discounts can exceed what was added, and the cost is stored unsigned.
    if (cost < 0) cost = 0;
    uint32_t const heur = rte_multi_straight_time(&a.position, &ws->targetPos[f], ws->cosine, rtexp::HeurSpeed(ws, mode));
    uint64_t const walk = uint64_t{entry->entryWalk} + a.alongRoad + a.offRoad;
    uint32_t transfers = rtexp::Transfers(entry);
    // Only steps that are not walks can add a transfer. After a walk it counts when the entry
    // carries the transit flag; between rides it counts when the mode or the strand changes.
    if (a.adjMode != rtexp::kWalkMode) {
      uint32_t const from = rtexp::Mode(entry);
      if (from == rtexp::kWalkMode) {
        if (entry->entryFlags & kRteMultiEntryTransit) ++transfers;
      } else if (from != mode || a.strandId != entry->entryLink) {
        ++transfers;
      }
    }
    // Tested on the wide values, since the casts below would wrap. The time limit of 65535 seconds
    // is a little over 18 hours.
    if (walk > cfg->maxWalkDistance || walk > rtexp::kCap || uint64_t(cost) > rtexp::kCap || heur > rtexp::kCap ||
        time > rtexp::kCap || heur > ws->maxHeur || transfers > cfg->maxTransfers) {
      continue;
    }
    if (ws->reverse && rtexp::AfterArrival(cfg, static_cast<uint32_t>(time))) continue;
    // Allocated only after the last test, so refused adjacencies take nothing from the heap.
    _rte_multi_entry_type* s = rtexp::Allocate(ws);
    if (s == nullptr) return MDB_NO_ROOM;
    s->entryNode = place;
    s->entryLink = a.strandId;
    uint32_t flags = kRteMultiEntryTransit | uint32_t(a.adjKind & 3u) << 2 | uint32_t(mode & 31u) << 16 |
                     (transfers & 0xFFu) << 22 | (a.adjFlags & 1u) << 5;
    if (w != 0) flags |= 1u << 21;
    uint32_t const dir = (a.adjFlags >> 8) & 3u;
    // Direction 2 leaves bits 11 and 12 clear. Otherwise bit 12 says a direction is present and
    // bit 11 holds it: 0 gives 0x1000, 1 gives 0x1800.
    if (dir != 2) flags |= 1u << 12 | (dir & 1u) << 11;
    if (a.nextDepartSec == rtexp::kNone) flags |= 1u << 30;
    uint32_t const ahead = static_cast<uint32_t>((time + heur) / 60);
    // PlanQueries reads this bit when the new entry is expanded. The estimate is included, so the
    // mark comes early: 1500 seconds plus 900 is 40 minutes ahead, and a forward start at 1350
    // gives 1390, past the limit of 1379.
    if (rte_multi_near_day_boundary(ws, ahead)) flags |= 1u << 31;
    s->entryFlags = flags;
    s->entryCost = static_cast<uint16_t>(cost);
    s->entryTime = static_cast<uint16_t>(time);
    s->entryWalk = static_cast<uint16_t>(walk);
    s->entryHeur = static_cast<uint16_t>(heur);
    // Carries the summary of ridden strands down the path, which lets StrandRidden skip most
    // walks.
    s->entryRides = rte_multi_child_rides(entry);
    s->entryParent = entry;
    // The parent's child count and the front's restricted link state change only when the insert
    // answers 1, so other entries leave both untouched.
    if (rte_multimodal_insert_open_entry(&ws->fronts, s) == 1) {
      rte_multi_entry_add_child(entry);
      if (a.adjKind == kRteMultiKindStop && (ws->targetGoalFlags[f] & (1u << 11)) == 0) ws->restrictedLinkOk[f] = 0;
    }
  }
  return MDB_OK;
}
