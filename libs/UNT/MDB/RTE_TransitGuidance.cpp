#include "RTE_TransitGuidance.h"

#include "MDB_NodeAccess.h"
#include "MDB_RoadGraph.h"
#include "MDB_RouteConfig.h"
#include "RTE_TransitAdjacencies.h"
#include "RTE_TransitSolutions.h"

namespace rte_transit_guidance {

constexpr uint32_t kNone = 0xFFFFFFFFu;
using Node = _MDB_rte_multi_sol_node_type;

bool IsTransit(Node const* n) { return n != nullptr && n->solTransitId != kNone; }
bool IsAccess(Node const* n) { return IsTransit(n) && (n->solFlags & kRteSolAccess) != 0; }
bool IsStop(Node const* n) { return IsTransit(n) && (n->solFlags & kRteSolAccess) == 0; }
bool IsRoad(Node const* n) { return n != nullptr && n->solTransitId == kNone; }

uint32_t LineOf(_MDB_multi_nod_wa_type const* transit, uint32_t strand) {
  if (transit == nullptr || strand == kNone) return kNone;
  RTE_multi_strand_type info;
  if (RTE_get_strand_info(strand, transit, &info, nullptr) != MDB_OK) return kNone;
  return info.lineId;
}

void SetKind(Node* n, uint8_t kind) {
  if (kind == kRteGuideLeave && n->solGuideFlags >= 16) n->solGuideFlags ^= 32u;
  n->solGuideFlags = static_cast<uint8_t>((n->solGuideFlags & 0xF0u) | kind);
}

uint32_t CeilMinutes(uint32_t seconds) { return (seconds + 59) / 60; }

// Folds node i into node i - 1 (the node before it on the same link).
void Fold(Node* nodes, uint32_t* count, uint32_t i) {
  Node& keep = nodes[i - 1];
  Node const& gone = nodes[i];
  if (((keep.solFlags ^ gone.solFlags) & (1u << 6)) == 0) {
    keep.solLegWalk += gone.solLegWalk;
    keep.solLegTime += gone.solLegTime;
  } else {
    bool const further = gone.solLegWalk > keep.solLegWalk;
    keep.solLegWalk = further ? gone.solLegWalk - keep.solLegWalk : keep.solLegWalk - gone.solLegWalk;
    keep.solLegTime = gone.solLegTime > keep.solLegTime ? gone.solLegTime - keep.solLegTime
                                                        : keep.solLegTime - gone.solLegTime;
    if (further) {
      keep.solFlags = (keep.solFlags & ~0x7Fu) | (gone.solFlags & 0x7Fu);
    } else if (i + 1 < *count && nodes[i + 1].solGuideFlags >= 16) {
      nodes[i + 1].solGuideFlags ^= 32u;
    }
  }
  for (uint32_t k = i; k + 1 < *count; ++k) nodes[k] = nodes[k + 1];
  --*count;
}

}  // namespace rte_transit_guidance

namespace rtgd = rte_transit_guidance;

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
    if (in == out || in == rtgd::kNone || out == rtgd::kNone) return kRteGuideStay;
    if (node->solWait >= 300) return kRteGuideChange;
    uint32_t const a = rtgd::LineOf(transit, in), b = rtgd::LineOf(transit, out);
    return a != b ? kRteGuideChange : kRteGuideStay;
  }
  if (after) return kRteGuideBoard;
  if (before) return kRteGuideAlight;
  return kRteGuideStopOnly;
}

unsigned RTE_get_multimodal_guidance(void* map_cache, _MDB_multi_nod_wa_type const* transit, MDB_rte_multi_sol_type* sol,
                                     MDB_rte_goal_type const* start, MDB_rte_goal_type const* dest,
                                     MDB_rte_cfg_type const* road_cfg, _MDB_rte_multi_config_type const* cfg,
                                     uint8_t* scratch, uint32_t scratch_size) {
  (void)map_cache, (void)start, (void)dest, (void)road_cfg, (void)cfg, (void)scratch, (void)scratch_size;
  rtgd::Node* nodes = sol->solNodes;
  uint32_t count = sol->solNodeCount;
  for (uint32_t i = 0; i < count; ++i) {
    rtgd::Node* n = &nodes[i];
    if (rtgd::IsTransit(n)) {
      rtgd::SetKind(n, rte_multimodal_guide_kind(transit, i > 0 ? &nodes[i - 1] : nullptr, n,
                                                 i + 1 < count ? &nodes[i + 1] : nullptr));
      n->solManeuver = 31;
    } else {
      n->solManeuver &= 0xE0u;
    }
  }
  // Road nodes without a manoeuvre on the link of the road node before them are folded into it.
  for (uint32_t i = 1; i + 1 < count;) {
    rtgd::Node const& prev = nodes[i - 1];
    rtgd::Node const& n = nodes[i];
    bool const same_link = rtgd::IsRoad(&n) && rtgd::IsRoad(&prev) && n.solLink == prev.solLink;
    bool const plain = same_link && (n.solManeuver & 31u) == 0 &&
                       ((n.solFlags ^ prev.solFlags) & (1u << 6)) == 0;
    bool const turned = same_link && rtgd::IsTransit(&nodes[i + 1]) && i >= 1 &&
                        ((n.solFlags ^ prev.solFlags) & (1u << 6)) != 0;
    if (plain || turned) {
      rtgd::Fold(nodes, &count, i);
    } else {
      ++i;
    }
  }
  // A last road node on the link of the transit node before it.
  if (count >= 2 && rtgd::IsTransit(&nodes[count - 2]) && rtgd::IsRoad(&nodes[count - 1]) &&
      nodes[count - 2].solLink == nodes[count - 1].solLink) {
    uint32_t const before = nodes[count - 2].solLegTime + nodes[count - 1].solLegTime;
    rtgd::Fold(nodes, &count, count - 1);
    int64_t const change = int64_t{nodes[count - 1].solLegTime} - before;
    sol->solTotalTime = static_cast<uint32_t>(int64_t{sol->solTotalTime} + change);
    mdb_offset_date_time_signed(&sol->solDate, &sol->solTime, static_cast<int32_t>(change / 60));
  }
  sol->solNodeCount = count;
  return MDB_OK;
}

unsigned RTE_multimodal_validate(MDB_rte_validate_wa_type* wa, _MDB_rte_multi_sol_node_type* nodes, uint32_t count,
                                 uint32_t extra_sec, time_type* time, date_type* date) {
  if (count < 3) return MDB_NONE;
  _MDB_rte_multi_config_type const* cfg = wa->config;
  date_type d = cfg->departDate;
  time_type t = cfg->departTime;
  uint32_t sum = extra_sec;
  _MDB_multi_nod_wa_type transit;
  MDB_rte_nod_wa_type nod;
  bool nod_open = false;
  uint32_t tile = rtgd::kNone;
  unsigned status = MDB_OK;
  auto const advance = [&](uint32_t seconds) { mdb_offset_date_time(&d, &t, rtgd::CeilMinutes(seconds)); };
  if (rtgd::IsStop(&nodes[0]) && rtgd::IsStop(&nodes[1])) {
    advance(sum + cfg->boardSec);
    sum = 0;
  } else if (rtgd::IsAccess(&nodes[0]) && rtgd::IsStop(&nodes[1])) {
    sum += cfg->boardSec;
  }
  RTE_multimodal_speed_type speeds[RTE_multimodal_ride_ctx_type::kModes];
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
    if (rtgd::IsAccess(&n)) {
      if (rtgd::IsStop(next)) {
        advance(sum + n.solLegTime);
        sum = 0;
      } else {
        sum += n.solLegTime;
      }
      continue;
    }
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
      if (status == MDB_OK && !opened) status = MDB_NONE;
      if (status != MDB_OK) break;
      if (wa->nodCb != nullptr) {
        nod = MDB_rte_nod_wa_type();
        if ((status = wa->nodCb(tile, &nod, wa->nodUser)) != MDB_OK) break;
        nod_open = true;
      }
    }
    if (i > 0 && rtgd::IsStop(&nodes[i - 1]) && nodes[i - 1].solLink != n.solLink) advance(cfg->boardSec + cfg->alightSec);
    RTE_multimodal_adj_req_type req;
    req.transit = &transit;
    req.mapId = n.solMapId;
    RTE_multimodal_adj_filter_type filter;
    filter.useRoadNodes = 0, filter.useEntrances = 0, filter.useAccessStop = 0, filter.useSegments = 1;
    filter.modeMask = 0x7FF;
    filter.wantSchedules = 1;
    filter.timeOfDay = static_cast<uint16_t>(t.hour * 60 + t.minute + (t.second != 0 ? 1 : 0));
    filter.dayOfWeek = mdb_get_day_of_week(&d);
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
      if (best == nullptr || uint64_t{adjs[k].adjCost} + adjs[k].waitSec < uint64_t{best->adjCost} + best->waitSec) {
        best = &adjs[k];
      }
    }
    if (best == nullptr) {
      status = MDB_NONE;
      break;
    }
    n.solDate = d, n.solTime = t;
    mdb_offset_date_time(&n.solDate, &n.solTime, rtgd::CeilMinutes(best->waitSec));
    advance(best->adjCost + best->waitSec);
  }
  if (status == MDB_OK) advance(sum);
  if (tile != rtgd::kNone) MDB_close_multimodal_wa(&transit);
  if (nod_open) MDB_close_rte_nod_work_area(&nod);
  *time = t, *date = d;
  return status;
}

unsigned MDB_multimodal_validate(MDB_rte_validate_wa_type* wa, _MDB_rte_multi_sol_node_type* nodes, uint32_t count,
                                 uint32_t extra_sec, time_type* time, date_type* date) {
  return RTE_multimodal_validate(wa, nodes, count, extra_sec, time, date);
}
