#include "RTE_TransitSolutions.h"

#include <cstring>
#include <new>

#include "MDB_RouteConfig.h"
#include "RTE_TransitExpansion.h"
#include "RTE_TransitSchedules.h"
#include "RTE_TransitSearch.h"

namespace rte_transit_solutions {

constexpr uint32_t kNone = 0xFFFFFFFFu;
using Node = _MDB_rte_multi_sol_node_type;
using Entry = _rte_multi_entry_type;

uint32_t CeilMinutes(uint32_t seconds) { return (seconds + 59) / 60; }

// What the writing needs of the workspace, copied out before the workspace is overwritten.
struct Context_t {
  _MDB_rte_multi_config_type const* cfg = nullptr;
  _MDB_multi_nod_wa_type const* transit = nullptr;
  uint32_t mapIds[_rte_multimodal_ws_type::kMaxSlots] = {};
  uint16_t mapCount = 0;
  mdb_blk_heap_wa_type heap{};
  date_type arriveDate;
  time_type arriveTime;
};

uint32_t Length(Entry const* e) {
  uint32_t n = 0;
  for (; e != nullptr; e = e->entryParent) ++n;
  return n;
}

bool Overlaps(void const* p, size_t size, uint8_t const* lo, uint8_t const* hi) {
  auto const* b = static_cast<uint8_t const*>(p);
  return b < hi && b + size > lo;
}

// Moves every entry of the chain that lies in [lo, hi) into a free heap block outside it,
// repairing the parent links: 0 or 2 when the heap has no such block.
unsigned Relocate(Entry** head, mdb_blk_heap_wa_type* heap, uint8_t const* lo, uint8_t const* hi) {
  Entry* child = nullptr;
  for (Entry* e = *head; e != nullptr; child = e, e = e->entryParent) {
    if (!Overlaps(e, sizeof *e, lo, hi)) continue;
    void* block = nullptr;
    while ((block = mdb_blk_heap_alloc(heap)) != nullptr && Overlaps(block, sizeof *e, lo, hi)) {
    }
    if (block == nullptr) return MDB_NO_ROOM;
    Entry* moved = new (block) Entry(*e);
    if (child == nullptr) {
      *head = moved;
    } else {
      child->entryParent = moved;
    }
    e = moved;
  }
  return MDB_OK;
}

void Fill(Context_t const& c, Entry const* e, Node* n) {
  *n = Node();
  uint32_t const shift = c.cfg->nodeIdShift;
  uint32_t const local = shift >= 32 ? e->entryNode : e->entryNode & ((1u << shift) - 1);
  uint32_t const slot = shift >= 32 ? 0 : e->entryNode >> shift;
  uint32_t const kind = rte_multi_entry_kind(e);
  if (kind == kRteMultiKindRoadNode) {
    n->solRoadNode = local;
  } else {
    n->solTransitId = local;
    if (kind == kRteMultiKindAccess || kind == kRteMultiKindRoadAccess) n->solFlags |= kRteSolAccess;
  }
  n->solLink = e->entryLink;
  n->solMapId = slot < c.mapCount ? c.mapIds[slot] : 0;
  n->solMode = static_cast<uint8_t>((e->entryFlags >> 16) & 31u);
  n->solRoadClass = static_cast<uint8_t>((e->entryFlags >> 13) & 7u);
  if (e->entryFlags & (1u << 5)) n->solFlags |= 1u << 6;
  if (e->entryFlags & (1u << 30)) n->solFlags |= kRteSolNoLater;
}

// Nodes [first, first + count) in route order whose entries were timed forward along the
// route: each leg is the difference to the next node, and each node then takes the link,
// flags (but its own access bit) and mode of the node after it.
void ShiftLegs(Node* nodes, uint32_t count) {
  for (uint32_t i = 0; i + 1 < count; ++i) {
    nodes[i].solLink = nodes[i + 1].solLink;
    nodes[i].solFlags = (nodes[i + 1].solFlags & ~kRteSolAccess) | (nodes[i].solFlags & kRteSolAccess);
    nodes[i].solMode = nodes[i + 1].solMode;
  }
}

// Writes a chain from its meeting entry back to its root, reversed into route order, at
// nodes[0 .. n-1]. An entry's known direction is kept in solGuideFlags bits 6 (known) and 7
// (side) until CarrySides hands it on.
void WriteReversed(Context_t const& c, Entry const* meeting, Node* nodes, uint32_t n) {
  uint32_t i = n;
  uint32_t next_time = 0, next_walk = 0;
  bool last = true;
  for (Entry const* e = meeting; e != nullptr; e = e->entryParent) {
    --i;
    Fill(c, e, &nodes[i]);
    nodes[i].solLegTime = last ? 0 : next_time - e->entryTime;
    nodes[i].solLegWalk = last ? 0 : next_walk - e->entryWalk;
    if (e->entryFlags & (1u << 12)) {
      nodes[i].solGuideFlags = static_cast<uint8_t>(nodes[i].solGuideFlags | 64u | ((e->entryFlags >> 11) & 1u) << 7);
    }
    next_time = e->entryTime, next_walk = e->entryWalk;
    last = false;
  }
}

// The direction of an entry with a known one goes to the next access node, as the side bits.
void CarrySides(Node* nodes, uint32_t n) {
  bool pending = false;
  uint32_t side = 0;
  for (uint32_t i = 0; i < n; ++i) {
    if (nodes[i].solGuideFlags & 64u) pending = true, side = (nodes[i].solGuideFlags >> 7) & 1u;
    nodes[i].solGuideFlags &= 0x3Fu;
    if (pending && (nodes[i].solFlags & kRteSolAccess)) {
      nodes[i].solGuideFlags = static_cast<uint8_t>(nodes[i].solGuideFlags | 16u | side << 5);
      pending = false;
    }
  }
}

// Writes a chain from its meeting entry back to its root in that order: legs are the entry's
// values less its parent's, the link direction is inverted.
void WriteInOrder(Context_t const& c, Entry const* meeting, Node* nodes) {
  uint32_t i = 0;
  for (Entry const* e = meeting; e != nullptr; e = e->entryParent, ++i) {
    Fill(c, e, &nodes[i]);
    Entry const* p = e->entryParent;
    nodes[i].solLegTime = p == nullptr ? e->entryTime : uint32_t(e->entryTime - p->entryTime);
    nodes[i].solLegWalk = p == nullptr ? e->entryWalk : uint32_t(e->entryWalk - p->entryWalk);
    nodes[i].solFlags ^= 1u << 6;
  }
}

// Both chains end at the meeting place: its two nodes become one, the node at `keep` taking
// the leg that leaves the place from the node at `from`, which goes.
void MergeMeeting(Node* nodes, uint32_t* count, uint32_t keep, uint32_t from) {
  Node& k = nodes[keep];
  Node const& f = nodes[from];
  k.solLink = f.solLink;
  k.solLegTime = f.solLegTime;
  k.solLegWalk = f.solLegWalk;
  k.solMode = f.solMode;
  k.solRoadClass = f.solRoadClass;
  uint32_t const leg_bits = (1u << 6) | kRteSolNoLater;
  k.solFlags = (k.solFlags & ~leg_bits) | (f.solFlags & leg_bits);
  for (uint32_t i = from; i + 1 < *count; ++i) nodes[i] = nodes[i + 1];
  --*count;
}

Entry const* Root(Entry const* e) {
  while (e->entryParent != nullptr) e = e->entryParent;
  return e;
}

// Lays the header and the nodes over the start of the block: the header, or null when the
// chains cannot be moved out of the way or the block is too small.
MDB_rte_multi_sol_type* Prepare(_RTE_multimodal_wa_type* wa, _rte_multimodal_ws_type* ws, Entry** a, Entry** b,
                                Context_t* c, uint32_t* count) {
  c->cfg = wa->config;
  c->transit = ws->transitWa;
  std::memcpy(c->mapIds, ws->mapIds, sizeof c->mapIds);
  c->mapCount = ws->mapCount;
  c->heap = ws->heap;
  std::memcpy(&c->arriveDate, c->cfg->arrive, sizeof c->arriveDate);
  std::memcpy(&c->arriveTime, c->cfg->arrive + sizeof c->arriveDate, sizeof c->arriveTime);
  *count = Length(*a) + Length(*b);
  auto const base = reinterpret_cast<uintptr_t>(wa->memBlock);
  auto* start = reinterpret_cast<uint8_t*>((base + 7u) & ~uintptr_t{7});
  uint64_t const need = sizeof(MDB_rte_multi_sol_type) + uint64_t{*count} * sizeof(Node);
  if (start + need > wa->memBlock + wa->memSize) return nullptr;
  uint8_t const* hi = start + need;
  // The search's record cache lies after its workspace: the departure pass may read through it
  // while the solution ends below it.
  if (wa->transitWa.recordCache != nullptr && reinterpret_cast<uint8_t const*>(wa->transitWa.recordCache) < hi) {
    wa->transitWa.recordCache = nullptr;
  }
  if (Relocate(a, &c->heap, start, hi) != MDB_OK || Relocate(b, &c->heap, start, hi) != MDB_OK) return nullptr;
  auto* header = new (start) MDB_rte_multi_sol_type;
  header->solTotalTime = uint32_t{(*a)->entryTime} + (*b)->entryTime;
  header->solTotalWalk = uint32_t{(*a)->entryWalk} + (*b)->entryWalk;
  header->solTransfers = static_cast<uint8_t>(((*a)->entryFlags >> 22) & 0xFFu);
  header->solNodes = reinterpret_cast<Node*>(start + sizeof(MDB_rte_multi_sol_type));
  header->solNodeCount = *count;
  header->solUntimed = c->transit == nullptr || c->transit->scheduleSize == 0 ? 1 : 0;
  return header;
}

void Finish(_RTE_multimodal_wa_type* wa, MDB_rte_multi_sol_type* header) {
  auto* end = reinterpret_cast<uint8_t*>(header->solNodes + header->solNodeCount);
  wa->solutionCount = 1;
  wa->solutions = header;
  wa->freeMem = end;
  wa->freeMemSize = static_cast<uint32_t>(wa->memBlock + wa->memSize - end);
  wa->mapCache = nullptr;
}

}  // namespace rte_transit_solutions

namespace rtsol = rte_transit_solutions;

unsigned rte_multimodal_process_forward_solution(_RTE_multimodal_wa_type* wa, _rte_multimodal_ws_type* ws,
                                                 _rte_multi_entry_type* a, _rte_multi_entry_type* b) {
  rtsol::Context_t c;
  uint32_t count = 0;
  MDB_rte_multi_sol_type* h = rtsol::Prepare(wa, ws, &a, &b, &c, &count);
  if (h == nullptr) return MDB_NO_ROOM;
  _MDB_rte_multi_config_type const* cfg = c.cfg;
  uint32_t const na = rtsol::Length(a);
  h->solDate = cfg->departDate, h->solTime = cfg->departTime;
  mdb_offset_date_time(&h->solDate, &h->solTime, h->solTotalTime / 60);
  rtsol::Entry const* root = rtsol::Root(a);
  h->solFirstWalk = root->entryWalk, h->solFirstTime = root->entryTime;
  _MDB_rte_multi_sol_node_type* nodes = h->solNodes;
  rtsol::WriteReversed(c, a, nodes, na);
  for (uint32_t i = 0; i < na; ++i) {
    nodes[i].solDate = cfg->departDate, nodes[i].solTime = cfg->departTime;
  }
  // The times of front A's nodes from their entries, read again along the chain.
  {
    uint32_t i = na;
    for (rtsol::Entry const* e = a; e != nullptr; e = e->entryParent) {
      --i;
      mdb_offset_date_time(&nodes[i].solDate, &nodes[i].solTime, rtsol::CeilMinutes(e->entryTime));
    }
  }
  rtsol::ShiftLegs(nodes, na);
  rtsol::CarrySides(nodes, na);
  rtsol::WriteInOrder(c, b, nodes + na);
  rtsol::MergeMeeting(nodes, &count, na - 1, na);
  h->solNodeCount = count;
  for (uint32_t i = na; i < count; ++i) {
    nodes[i].solDate = nodes[i - 1].solDate, nodes[i].solTime = nodes[i - 1].solTime;
    mdb_offset_date_time(&nodes[i].solDate, &nodes[i].solTime, rtsol::CeilMinutes(nodes[i - 1].solLegTime));
  }
  rtsol::Finish(wa, h);
  if (!h->solUntimed) rte_multimodal_get_departure_times(cfg, c.transit, nodes, count, nullptr);
  return MDB_OK;
}

unsigned rte_multimodal_process_reverse_solution(_RTE_multimodal_wa_type* wa, _rte_multimodal_ws_type* ws,
                                                 _rte_multi_entry_type* a, _rte_multi_entry_type* b) {
  rtsol::Context_t c;
  uint32_t count = 0;
  MDB_rte_multi_sol_type* h = rtsol::Prepare(wa, ws, &a, &b, &c, &count);
  if (h == nullptr) return MDB_NO_ROOM;
  _MDB_rte_multi_config_type const* cfg = c.cfg;
  uint32_t const nb = rtsol::Length(b);
  h->solDate = c.arriveDate, h->solTime = c.arriveTime;
  rtsol::Entry const* root = rtsol::Root(b);
  h->solFirstWalk = root->entryWalk, h->solFirstTime = root->entryTime;
  _MDB_rte_multi_sol_node_type* nodes = h->solNodes;
  // Front B (start to meeting), timed backwards from the arrival.
  rtsol::WriteReversed(c, b, nodes, nb);
  {
    uint32_t i = nb;
    for (rtsol::Entry const* e = b; e != nullptr; e = e->entryParent) {
      --i;
      nodes[i].solFlags |= kRteSolFrontB;
      nodes[i].solDate = c.arriveDate, nodes[i].solTime = c.arriveTime;
      uint32_t const back = uint32_t{a->entryTime} + (b->entryTime - e->entryTime);
      mdb_offset_date_time_signed(&nodes[i].solDate, &nodes[i].solTime, -static_cast<int32_t>(rtsol::CeilMinutes(back)));
    }
  }
  rtsol::ShiftLegs(nodes, nb);
  for (uint32_t i = 0; i < nb; ++i) nodes[i].solFlags |= kRteSolFrontB;
  rtsol::CarrySides(nodes, nb);
  // Front A (meeting to destination) in its own order.
  rtsol::WriteInOrder(c, a, nodes + nb);
  {
    uint32_t i = nb;
    for (rtsol::Entry const* e = a; e != nullptr; e = e->entryParent, ++i) {
      nodes[i].solDate = c.arriveDate, nodes[i].solTime = c.arriveTime;
      mdb_offset_date_time_signed(&nodes[i].solDate, &nodes[i].solTime,
                                  -static_cast<int32_t>(rtsol::CeilMinutes(e->entryTime)));
    }
  }
  rtsol::MergeMeeting(nodes, &count, nb - 1, nb);
  h->solNodeCount = count;
  rtsol::Finish(wa, h);
  if (h->solUntimed) return MDB_OK;
  _RTE_multimodal_adj_type chosen;
  chosen.targetId = rtsol::kNone;
  rte_multimodal_get_departure_times(cfg, c.transit, nodes, count, &chosen);
  // The last ride ends at a stop: its alighting is charged, and its leg is the ride itself.
  uint32_t last = rtsol::kNone;
  for (uint32_t i = 0; i + 1 < count; ++i) {
    if (nodes[i].solTransitId != rtsol::kNone && nodes[i + 1].solTransitId != rtsol::kNone &&
        (nodes[i + 1].solFlags & kRteSolAccess) == 0) {
      last = i;
    }
  }
  if (last != rtsol::kNone && chosen.targetId != rtsol::kNone) {
    uint32_t const old_leg = nodes[last].solLegTime;
    uint32_t const old_total = h->solTotalTime;
    nodes[last + 1].solLegTime += cfg->alightSec;
    nodes[last].solLegTime = chosen.adjCost > chosen.waitSec ? chosen.adjCost - chosen.waitSec : 0;
    int64_t const total = int64_t{chosen.waitSec} + old_total + cfg->alightSec + chosen.adjCost - old_leg;
    h->solTotalTime = static_cast<uint32_t>(total < 0 ? 0 : total);
    // The header's date and time move by the change of the total, in minutes.
    int64_t const change = int64_t{h->solTotalTime} - old_total;
    mdb_offset_date_time_signed(&h->solDate, &h->solTime, static_cast<int32_t>(change / 60));
  }
  return MDB_OK;
}

unsigned rte_multimodal_get_departure_times(_MDB_rte_multi_config_type const* cfg, _MDB_multi_nod_wa_type const* wa,
                                            _MDB_rte_multi_sol_node_type* nodes, uint32_t count,
                                            _RTE_multimodal_adj_type* chosen) {
  unsigned last = MDB_OK;
  for (uint32_t i = 0; i + 1 < count; ++i) {
    rtsol::Node& n = nodes[i];
    rtsol::Node const& next = nodes[i + 1];
    bool const ride = n.solTransitId != rtsol::kNone && next.solTransitId != rtsol::kNone &&
                      (n.solFlags & kRteSolAccess) == 0 && (next.solFlags & kRteSolAccess) == 0 &&
                      n.solLink != rtsol::kNone;
    if (!ride) {
      n.solDate = date_type(), n.solTime = time_type();
      n.solNextDate = date_type(), n.solNextTime = time_type();
      continue;
    }
    uint32_t const t = uint32_t(n.solTime.hour) * 60 + n.solTime.minute + (n.solTime.second != 0 ? 1 : 0);
    if (t >= 1440 || wa == nullptr) continue;
    RTE_multimodal_adj_req_type req;
    req.transit = wa;
    req.mapId = n.solMapId;
    RTE_multimodal_adj_filter_type filter;
    filter.useRoadNodes = 0, filter.useEntrances = 0, filter.useAccessStop = 0, filter.useSegments = 1;
    filter.wantSchedules = 1;
    filter.reverse = 0;
    filter.timeOfDay = static_cast<uint16_t>(t);
    filter.dayOfWeek = mdb_get_day_of_week(&n.solDate);
    filter.targetFilter = &next.solTransitId;
    filter.strandFilter = &n.solLink;
    RTE_multimodal_ride_ctx_type ctx;
    ctx.curStrand = n.solLink;
    ctx.transferMin = static_cast<uint16_t>((cfg->boardSec + cfg->alightSec) / 60);
    _RTE_multimodal_adj_type adjs[30];
    uint8_t got = 0;
    unsigned const s = RTE_get_multimodal_adjs(&req, n.solTransitId, &filter, &ctx, adjs, 30, &got);
    if (s != MDB_OK && s != MDB_NO_ROOM && s != MDB_NONE) continue;
    if (s == MDB_NONE) got = 0;
    // Within an hour of midnight the ride may leave on the next day, as the search's
    // expansion asks it: the next day from 00:00, its waits counted from node i's time. The
    // day's own departures come first; only a departure of the next day moves the date.
    uint8_t const today = got;
    if (t > 1379 && got < 30) {
      filter.timeOfDay = 0;
      filter.dayOfWeek = static_cast<uint8_t>(filter.dayOfWeek % 7 + 1);
      uint8_t more = 0;
      unsigned const s2 = RTE_get_multimodal_adjs(&req, n.solTransitId, &filter, &ctx, adjs + got,
                                                  static_cast<uint8_t>(30 - got), &more);
      if (s2 == MDB_OK || s2 == MDB_NO_ROOM) {
        for (uint8_t k = got; k < got + more; ++k) adjs[k].waitSec += (1440 - t) * 60;
        got = static_cast<uint8_t>(got + more);
      }
    }
    for (uint8_t k = 0; k < got; ++k) {
      if (uint64_t{adjs[k].adjCost} + adjs[k].waitSec > n.solLegTime) continue;
      n.solWait = adjs[k].waitSec;
      n.solTime = time_type();
      mdb_offset_date_time(&n.solDate, &n.solTime, adjs[k].departSec / 60 + (k >= today ? 1440 : 0));
      if (chosen != nullptr) *chosen = adjs[k];
      n.solNextDate = n.solDate, n.solNextTime = n.solTime;
      mdb_offset_date_time(&n.solNextDate, &n.solNextTime, 1);
      last = RTE_get_multi_adj_next_time(wa, &n.solNextDate, &n.solNextTime, n.solMapId, n.solTransitId,
                                         &next.solTransitId, &n.solLink);
      break;
    }
  }
  return last;
}
