#include "RTE_RouteResult.h"

#include <cstring>

#include "MDB_NodeAccess.h"
#include "MDB_NearestLines.h"
#include "MDB_NodeAdjacency.h"
#include "MDB_RouteConfig.h"
#include "MDB_SpeedRestrictions.h"
#include "MDB_TollBooths.h"
#include "RTE_MapCache.h"
#include "RTE_WorkArea.h"
#include "RTE_util.h"

static_assert(sizeof(RTE_map_cache_node_type) == sizeof(_mdb_rte_node_link_t),
              "map cache records and node links are swapped as 56-byte blocks");

namespace rte_route_result {

constexpr unsigned kSkip = 0x100;  // a node without restriction records: nothing to collect

// The link of a node link read in the routing graph: the node it is read at, the adjacency
// towards the other node, and where the node's restriction offsets start.
struct LinkRead_t {
  MDB_rte_nod_wa_type* nod = nullptr;
  MDB_rte_node_block_type blk{};
  MDB_rte_node_info_type node{};
  MDB_adj_node_info_type adj{};
  uint32_t list_end = 0;
};

uint32_t AttrWord(MDB_adj_node_info_type const& adj) { return adj.adj_attr_lo | uint32_t{adj.adj_class} << 8; }

// The one adjacency of node towards to over link: 0 found, kSkip not there, or a read error.
unsigned FindAdj(RTE_wa_type* wa, LinkRead_t* rd, uint32_t to, uint32_t link) {
  MDB_rte_adj_filter_type filter;
  filter.want_node = &to;
  filter.want_link = &link;
  filter.all_levels = 1;
  uint8_t cnt = 0;
  unsigned const s = MDB_rte_get_node_adj_list(rd->nod, nullptr, wa->cfg, &rd->node, &rd->blk, &rd->adj, 1, &cnt,
                                               &rd->list_end, &filter);
  if (s != MDB_OK && s != MDB_NO_ROOM) return s;
  return cnt == 0 ? kSkip : MDB_OK;
}

unsigned ReadNode(RTE_wa_type* wa, LinkRead_t* rd, uint32_t map_id, uint32_t node_id) {
  rd->nod = RTE_get_map(wa, RTE_get_map_cache_idx(&wa->maps, map_id), 1);
  if (rd->nod == nullptr) return MDB_FAIL;
  rd->node = MDB_rte_node_info_type{};
  rd->node.node_id = node_id;
  return RTE_get_node_info(rd->nod, &rd->blk, &rd->node, nullptr);
}

// Reads the link from nl's node to next's node (the other way round when the node link came
// from the reverse search); when the adjacency is not at that node, it is read at the other
// one and the reverse bit of nl is inverted. With need_restr a node without restriction
// records gives kSkip. 0, kSkip, 1 when the map or the adjacency is missing, or a read error.
unsigned ReadLink(RTE_wa_type* wa, _mdb_rte_node_link_t* nl, bool need_restr, LinkRead_t* rd) {
  _mdb_rte_node_link_t const* const next = nl->next;
  bool const rev = (nl->e.nl_flags & kMdbNlReverse) != 0;
  MDB_rte_node_id_type const& from = rev ? next->e : nl->e;
  MDB_rte_node_id_type const& to = rev ? nl->e : next->e;
  uint32_t const link = mdb_rte_node_link(nl->e);
  if (unsigned const s = ReadNode(wa, rd, from.map_id, mdb_rte_node_node(from))) return s;
  if (need_restr && !(rd->node.node_flags & 0x10)) return kSkip;
  unsigned s = FindAdj(wa, rd, mdb_rte_node_node(to), link);
  if (s != kSkip) return s;
  if (unsigned const t = ReadNode(wa, rd, to.map_id, mdb_rte_node_node(to))) return t;
  s = FindAdj(wa, rd, mdb_rte_node_node(from), link);
  if (s == kSkip) return MDB_FAIL;
  if (s == MDB_OK) nl->e.nl_flags ^= kMdbNlReverse;
  return s;
}

// A reader result of the money collection: 3 is success, 2 marks the costs incomplete.
unsigned MoneyResult(MDB_rte_monetary_cost_wa_t* m, unsigned s) {
  if (s == MDB_NONE) return MDB_OK;
  if (s == MDB_NO_ROOM) {
    m->status = kMdbMoneyIncomplete;
    return MDB_OK;
  }
  return s;
}

// The mean of two historic speed classes, either of which may be 0 (none).
uint8_t AverageHistSpeed(uint8_t a, uint8_t b) {
  if (a == 0) return b;
  if (b == 0) return a;
  return static_cast<uint8_t>((a + b + 1) / 2);
}

bool Overlaps(void const* rec, uint8_t const* dest, size_t len) {
  auto const* p = static_cast<uint8_t const*>(rec);
  return p < dest + len && dest < p + sizeof(_mdb_rte_node_link_t);
}

void Swap56(void* a, void* b) {
  uint8_t tmp[sizeof(_mdb_rte_node_link_t)];
  std::memcpy(tmp, a, sizeof tmp);
  std::memcpy(a, b, sizeof tmp);
  std::memcpy(b, tmp, sizeof tmp);
}

// The pointer that holds rec in the map cache's record list.
RTE_map_cache_node_type** CacheLinkTo(RTE_map_cache_type* maps, void const* rec) {
  if (maps->node_list == rec) return &maps->node_list;
  for (RTE_map_cache_node_type* n = maps->node_list; n; n = n->next) {
    if (n->next == rec) return &n->next;
  }
  return nullptr;
}

bool IsCacheRecord(RTE_map_cache_type const* maps, void const* rec) {
  for (RTE_map_cache_node_type const* n = maps->node_list; n; n = n->next) {
    if (n == rec) return true;
  }
  return false;
}

// Swaps the node link at a (being moved) with the record at b that lies in its way, keeping
// both lists intact: the node link afterwards lives at b.
void SwapOut(RTE_wa_type* wa, _mdb_rte_node_link_t* a, void* b) {
  if (IsCacheRecord(&wa->maps, b)) {
    RTE_map_cache_node_type** const link = CacheLinkTo(&wa->maps, b);
    Swap56(a, b);
    if (link) *link = reinterpret_cast<RTE_map_cache_node_type*>(a);
    return;
  }
  auto* const bl = static_cast<_mdb_rte_node_link_t*>(b);
  _mdb_rte_node_link_t* pred = a;
  while (pred->next != bl) pred = pred->next;
  Swap56(a, b);
  // The node link now at b: its successor was b itself when b followed it directly.
  if (bl->next == bl) bl->next = a;
  if (pred != a) pred->next = a;
}

}  // namespace rte_route_result

unsigned get_route_money_costs(RTE_wa_type* wa, MDB_rte_type* rte, _mdb_rte_node_link_t* first_link,
                               uint8_t is_first_half) {
  using namespace rte_route_result;
  MDB_rte_monetary_cost_wa_t* const m = wa->money_wa;
  if (m == nullptr || rte->link_cnt == 0 || first_link == nullptr || m->status == kMdbMoneyIncomplete) return MDB_OK;
  if (is_first_half) {
    uint32_t const status = m->status;
    unsigned const s = MoneyResult(m, RTE_get_goal_money_restrs(wa, mdb_rte_node_node(first_link->e), 1));
    m->status = status;
    if (s != MDB_OK) return s;
  }
  _mdb_rte_node_link_t* last = first_link;
  for (_mdb_rte_node_link_t* nl = first_link; nl->next; nl = nl->next) {
    last = nl->next;
    if (mdb_rte_node_link(nl->e) == kMdbRteNoLink) continue;
    LinkRead_t rd;
    unsigned s = ReadLink(wa, nl, true, &rd);
    if (s == kSkip) continue;
    if (s != MDB_OK) return s;
    s = RTE_get_money_restrs(rd.nod, wa, &rd.node, &rd.blk, rd.list_end, &rd.adj,
                             (nl->e.nl_flags & kMdbNlReverse) ? 1 : 0);
    if (unsigned const r = MoneyResult(m, s)) return r;
  }
  if (!is_first_half) {
    if (unsigned const r = MoneyResult(m, RTE_get_goal_money_restrs(wa, mdb_rte_node_node(last->e), 0))) return r;
  }
  return MDB_OK;
}

unsigned compact_route(RTE_wa_type* wa, MDB_rte_type* rte, _mdb_rte_node_link_t* first_link, uint8_t /*is_rev_half*/) {
  using namespace rte_route_result;
  if (first_link == nullptr) return MDB_OK;
  if (first_link->next == nullptr) {
    MDB_rte_node_id_type& e = first_link->e;
    e.road_class = 8;
    e.speed_class = 7;
    e.mph = 0;
    e.hist_speed = 0;
    e.lnk_attr = static_cast<int16_t>(0x8000);
    e.node_xmark = 0;
    e.corr_time = 0;
  }
  _mdb_rte_node_link_t* prev = nullptr;
  _mdb_rte_node_link_t* nl = first_link;
  while (nl->next) {
    // A step across a map border has no link to read: it keeps no length and is never merged.
    if (mdb_rte_node_link(nl->e) == kMdbRteNoLink) {
      prev = nl;
      nl = nl->next;
      continue;
    }
    LinkRead_t rd;
    if (unsigned const s = ReadLink(wa, nl, false, &rd)) return s == kSkip ? MDB_FAIL : s;
    // Speed corrections (wa->spd_corr_on) and historic speeds (wa->htf_opt1) come from
    // services that are empty in this system: they change nothing and produce no value.
    uint8_t link_speed = 0, area_speed = 0;
    if (unsigned const s = RTE_find_speed_restr(rd.nod, nullptr, wa->cfg, &rd.node, &rd.blk, rd.list_end, 0, 1, 0,
                                                &rd.adj, &link_speed, &area_speed))
      return s;
    MDB_rte_node_id_type& e = nl->e;
    uint32_t const attr = AttrWord(rd.adj);
    uint32_t const link_type = (attr >> 10) & 0x1F;
    bool const rev = (e.nl_flags & kMdbNlReverse) != 0;
    bool const fwd = ((rd.adj.adj_flags & kMdbAdjForward) != 0) != rev;
    e.nl_flags &= ~(kMdbNlForward | kMdbNlMark | kMdbNlRamp | kMdbNlTypeBit7);
    if (fwd) e.nl_flags |= kMdbNlForward;
    if (attr & 0x20) e.nl_flags |= kMdbNlMark;
    if (link_type == 11 || link_type == 13) e.nl_flags |= kMdbNlRamp;
    if (rd.adj.adj_type_bits & 0x80) e.nl_flags |= kMdbNlTypeBit7;
    e.dist = rd.adj.dist;
    e.road_class = static_cast<uint8_t>((rd.adj.adj_flags >> 14) & 7);
    e.speed_class = static_cast<uint8_t>(attr & 7);
    e.mph = static_cast<uint8_t>((attr >> 3) & 1);
    _mdb_rte_node_link_t* const next = nl->next;
    if (prev && !wa->cfg->guid_opt_f) {
      MDB_rte_node_id_type& p = prev->e;
      uint32_t const link = mdb_rte_node_link(e);
      if (link != kMdbRteNoLink && link == mdb_rte_node_link(p) &&
          (e.nl_flags & kMdbNlForward) == (p.nl_flags & kMdbNlForward) && e.road_class == p.road_class &&
          e.speed_class == p.speed_class && e.mph == p.mph) {
        p.dist += e.dist;
        if (p.hist_speed || e.hist_speed) p.hist_speed = AverageHistSpeed(p.hist_speed, e.hist_speed);
        prev->next = next;
        mdb_blk_heap_free(&wa->heap, nl);
        if (rte->link_cnt > 0) --rte->link_cnt;
        nl = next;
        continue;
      }
    }
    prev = nl;
    nl = next;
  }
  // The last entry runs along its link's forward direction when the path ends at the goal
  // end's node_a.
  if (wa->fwd.goal != nullptr && mdb_rte_node_node(nl->e) == (wa->fwd.goal->node_a & 0xFFFFFF)) {
    nl->e.nl_flags |= kMdbNlForward;
  }
  return MDB_OK;
}

unsigned reorg_rte_heap(RTE_wa_type* wa, _mdb_rte_node_link_t* first_link, MDB_rte_type* rte, uint32_t reserve_links,
                        uint8_t** mem_end) {
  using namespace rte_route_result;
  auto* const base = reinterpret_cast<uint8_t*>(rte->links);
  uint8_t* const top = wa->heap.mem + wa->heap.mem_sz;
  constexpr size_t kEntry = sizeof(MDB_rte_node_id_type);
  uint32_t i = 0;
  for (_mdb_rte_node_link_t* nl = first_link; nl; ++i) {
    uint8_t* const dest = base + kEntry * i;
    if (dest + kEntry > top) return MDB_NO_ROOM;
    // At most one record of 56 bytes lies in a 48-byte destination (records sit at the starts
    // of 144-byte blocks); it is swapped with the node link first.
    void* occupier = nullptr;
    for (_mdb_rte_node_link_t* o = nl->next; o && !occupier; o = o->next) {
      if (Overlaps(o, dest, kEntry)) occupier = o;
    }
    for (RTE_map_cache_node_type* c = wa->maps.node_list; c && !occupier; c = c->next) {
      if (Overlaps(c, dest, kEntry)) occupier = c;
    }
    MDB_utl_assert_impl(!(occupier && Overlaps(nl, dest, kEntry)), "libs/UNT/MDB/RTE_RouteResult", __LINE__);
    if (occupier) {
      SwapOut(wa, nl, occupier);
      nl = static_cast<_mdb_rte_node_link_t*>(occupier);
    }
    _mdb_rte_node_link_t* const next = nl->next;
    std::memmove(dest, &nl->e, kEntry);
    nl = next;
  }
  uint8_t* const entries_end = base + kEntry * i;
  *mem_end = base + kEntry * reserve_links;
  // The map cache's records go to the top, one below the other, highest record first: each
  // then moves up into room that no record still to be moved reaches.
  uint8_t* low = top;
  for (;;) {
    RTE_map_cache_node_type* highest = nullptr;
    for (RTE_map_cache_node_type* c = wa->maps.node_list; c; c = c->next) {
      if (reinterpret_cast<uint8_t*>(c) < low && (!highest || c > highest)) highest = c;
    }
    if (!highest) break;
    uint8_t* const dest = low - sizeof(RTE_map_cache_node_type);
    if (dest < entries_end || dest < *mem_end) return MDB_NO_ROOM;
    RTE_map_cache_node_type** const link = CacheLinkTo(&wa->maps, highest);
    std::memmove(dest, highest, sizeof(RTE_map_cache_node_type));
    if (link) *link = reinterpret_cast<RTE_map_cache_node_type*>(dest);
    low = dest;
  }
  // The heap now lies between the route's memory and the lowest moved record; what it held
  // (the node links and the search entries) is gone. It is rebuilt over that room even when
  // it started above the route's memory, since the moves above overwrote its free lists.
  uint8_t* const start = wa->heap.mem > *mem_end ? wa->heap.mem : *mem_end;
  uint32_t const blk = wa->heap.blk_sz != 0 ? wa->heap.blk_sz : 144;
  if (low > start) {
    mdb_create_blk_heap(&wa->heap, start, static_cast<uint32_t>(low - start), blk);
  } else {
    wa->heap = mdb_blk_heap_wa_type{};
  }
  return MDB_OK;
}

uint16_t rte_count_map_transitions(RTE_wa_type const* wa, _mdb_rte_node_link_t const* first_link) {
  uint16_t cnt = 0;
  for (_mdb_rte_node_link_t const* nl = first_link; nl && nl->next; nl = nl->next) {
    uint32_t const a = nl->e.map_id, b = nl->next->e.map_id;
    if (a == b) continue;
    RTE_map_cache_node_type const* const ma = rte_get_map_cache_info(&wa->maps, a);
    RTE_map_cache_node_type const* const mb = rte_get_map_cache_info(&wa->maps, b);
    if (ma && mb && ma->series_id == mb->series_id && ma->family_id == mb->family_id) continue;
    ++cnt;
  }
  return cnt;
}
