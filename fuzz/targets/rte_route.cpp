// The route finder on a routing graph from outside: the first eight bytes (two little-endian
// words) name the start and the goal node, the rest is a tile's ".NOD" sub-file. Each end lies
// at its node on the node's first link; one route is searched with the default configuration
// in a buffer of 512 KiB, which bounds the search. Only status codes may come out, and a route
// found fits its buffer and walks from an end node of the start's link to one of the goal's.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "MDB_NearestLines.h"
#include "MDB_NodeAccess.h"
#include "MDB_NodeAdjacency.h"
#include "MDB_RouteConfig.h"
#include "MDB_RouteEnds.h"
#include "RTE_RouteFinder.h"
#include "TLX_FuzzSupport.h"
#include "rte_nod_frame.h"

namespace rte_route_fuzz {

constexpr uint32_t kBuffer = 512 * 1024;

// An end at the node, on its first link with a far node; false when the node has none.
bool EndAt(MDB_rte_nod_wa_type& nod, uint32_t node, MDB_rte_goal_type* end) {
  MDB_adj_node_info_type adjs[30];
  uint8_t cnt = 0;
  unsigned const s = MDB_get_node_adj_list(&nod, node, adjs, 30, &cnt, nullptr, nullptr, 1);
  if (s != MDB_OK && s != MDB_NO_ROOM) return false;
  for (uint8_t i = 0; i < cnt; ++i) {
    if (adjs[i].adj_node == 0xFFFFFFFF || adjs[i].adj_link == 0xFFFFFFFF) continue;
    mdb_initialize_goal_type(end, nod.map_id);
    end->node_a = node;
    end->node_b = adjs[i].adj_node;
    end->node_b_num = 1;
    end->lnk = adjs[i].adj_link & 0xFFFFFF;
    end->dist_a = 0;
    end->dist_b = adjs[i].dist;
    end->flags = kMdbGoalUseA | kMdbGoalUseB | (4u << 12) | (4u << 19);
    MDB_rte_node_block_type blk;
    MDB_rte_node_info_type info;
    info.node_id = node;
    if (MDB_get_node_info(&nod, &blk, &info) == MDB_OK) end->posn = end->seg_start = info.posn;
    return true;
  }
  return false;
}

void Route(MDB_rte_nod_wa_type& nod, uint32_t from, uint32_t to) {
  MDB_rte_goal_type start, goal;
  if (!EndAt(nod, from, &start) || !EndAt(nod, to, &goal)) return;
  MDB_rte_cfg_type cfg;
  MDB_init_route_config(&cfg);
  cfg.node_index_bits = 24;
  cfg.map_slot_cnt = 2;
  cfg.map_cache_cap2 = 2;
  std::vector<uint64_t> buf(kBuffer / 8);
  uint32_t const rc = MDB_find_route(&nod, &start, &nod, &goal, nullptr, buf.data(), kBuffer, &cfg, nullptr, nullptr,
                                     nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                     nullptr, nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr,
                                     nullptr, nullptr, nullptr);
  if (rc != 0) return;
  auto const* rte = reinterpret_cast<MDB_rte_type const*>(buf.data());
  tlx::fuzz::Check(mdb_rte_size(rte) <= kBuffer, "the route fits its buffer");
  if (rte->link_cnt == 0) return;
  uint32_t const first = mdb_rte_node_node(rte->links[0]);
  uint32_t const last = mdb_rte_node_node(rte->links[rte->link_cnt - 1]);
  tlx::fuzz::Check(first == (start.node_a & 0xFFFFFF) || first == (start.node_b & 0xFFFFFF), "starts at the start");
  tlx::fuzz::Check(last == (goal.node_a & 0xFFFFFF) || last == (goal.node_b & 0xFFFFFF), "ends at the goal");
}

}  // namespace rte_route_fuzz

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  if (size < 8 || size > (1u << 20)) return 0;
  auto word = [data](std::size_t at) {
    return data[at] | data[at + 1] << 8 | uint32_t{data[at + 2]} << 16 | uint32_t{data[at + 3]} << 24;
  };
  uint32_t const from = word(0) & 0xFFFFFF, to = word(4) & 0xFFFFFF;
  rte_nod_frame_fuzz::WithNod(data + 8, size - 8,
                              [from, to](MDB_rte_nod_wa_type& wa) { rte_route_fuzz::Route(wa, from, to); });
  return 0;
}
