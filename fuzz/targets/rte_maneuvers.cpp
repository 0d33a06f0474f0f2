// Manoeuvres built over a routing graph: the bytes as a tile's ".NOD" sub-file; from each of
// the first nodes of its first blocks a route is walked along the adjacency lists (up to 24
// entries, not back along the link it came by where another way on exists) and its
// manoeuvres built, with every fifth link a roundabout link and every seventh a ramp, and
// node elevations compared, guidance, lane and timed restrictions and landmarks on. Only
// status codes come out; the entries and the toll-zone lists stay inside their buffer and
// the manoeuvre types within 0-27.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "MDB_Dates.h"
#include "MDB_NodeAccess.h"
#include "MDB_RouteConfig.h"
#include "RTE_ManeuverBuilder.h"
#include "RTE_WorkArea.h"
#include "rte_nod_frame.h"

namespace rte_maneuvers_fuzz {

constexpr uint32_t kEntries = 24;

MDB_rte_nod_wa_type* Graph(void* ctx, uint32_t map_id) {
  return map_id == 1 ? static_cast<MDB_rte_nod_wa_type*>(ctx) : nullptr;
}

unsigned Vals(void*, uint32_t, uint32_t link, rte_mnvr_link_vals_type* out) {
  *out = rte_mnvr_link_vals_type{};
  out->usage = link % 5 == 0 ? 2 : (link % 7 == 0 ? 3 : 1);
  out->name = link % 3;
  out->spd_cls = static_cast<uint8_t>(link % 8);
  out->w_b12 = (link >> 3) & 1;
  return 0;
}

// A walk from node over up to kEntries links, built into manoeuvres.
void Route(MDB_rte_nod_wa_type& wa, MDB_rte_cfg_type const& cfg, uint32_t node) {
  MDB_adj_node_info_type adj[30];
  uint8_t cnt = 0;
  if (MDB_get_node_adj_list(&wa, node, adj, 30, &cnt, nullptr, nullptr, 0) > 2 || cnt == 0) return;
  if (adj[0].adj_link == 0xFFFFFFFF || adj[0].adj_node == 0xFFFFFFFF) return;
  uint32_t const start_link = adj[0].adj_link;
  uint32_t const start_other = adj[0].adj_node;
  std::vector<MDB_rte_node_id_type> entries(kEntries * 3);
  uint32_t n = 0, here = node, came = start_link;
  while (n < kEntries) {
    if (MDB_get_node_adj_list(&wa, here, adj, 30, &cnt, nullptr, nullptr, 0) > 2 || cnt == 0) break;
    int pick = -1;
    for (int j = 0; j < cnt; ++j)
      if (adj[j].adj_link != 0xFFFFFFFF && adj[j].adj_node != 0xFFFFFFFF && (pick < 0 || adj[j].adj_link != came))
        pick = j;
    if (pick < 0) break;
    MDB_rte_node_id_type& e = entries[n++];
    e.map_id = 1;
    e.link_id = static_cast<uint16_t>(adj[pick].adj_link);
    e.link_id_hi = static_cast<uint8_t>(adj[pick].adj_link >> 16);
    e.node = static_cast<uint16_t>(here);
    e.node_hi = static_cast<uint8_t>(here >> 16);
    e.nl_flags = (adj[pick].adj_flags & kMdbAdjForward) ? kRteNlFwd : 0;
    e.dist = adj[pick].dist;
    e.road_class = static_cast<uint8_t>(n % 8);
    e.speed_class = 7;
    e.lnk_attr = -32768;
    came = adj[pick].adj_link;
    here = adj[pick].adj_node;
  }
  if (n == 0) return;
  MDB_rte_node_id_type& last = entries[n++];
  last = entries[n - 2];
  last.node = static_cast<uint16_t>(here);
  last.node_hi = static_cast<uint8_t>(here >> 16);
  RTE_wa_type calc;
  calc.cfg = &cfg;
  for (int c = 0; c < 8; ++c) calc.class_time[c] = 40;
  RTE_mnvr_route_type rte;
  rte.entries = entries.data();
  rte.cnt = n;
  rte.cap = static_cast<uint32_t>(entries.size());
  // Landmark records and toll-zone lists are stored from the buffer's end downwards.
  auto* const end = reinterpret_cast<uint8_t*>(entries.data() + entries.size());
  rte.mem_end = end;
  rte_mnvr_build_type b;
  b.cfg = &cfg;
  b.wa = &calc;
  b.src = rte_mnvr_src_type{&wa, Graph, Vals, nullptr};
  b.start_link = start_link;
  b.start_node_a = start_other;
  b.start_node_b = node;
  b.dest_link = came;
  b.cur_map_id = node % 2 ? 1 : 0xFFFFFFFF;
  rte_build_maneuvers(&b, &rte);
  if (rte.cnt > rte.cap) std::abort();
  auto* const begin = reinterpret_cast<uint8_t*>(entries.data() + rte.cnt);
  if (rte.zone_cnt != 0 && (reinterpret_cast<uint8_t*>(rte.zone_ids) < begin ||
                            reinterpret_cast<uint8_t*>(rte.zone_entries + rte.zone_cnt) > end))
    std::abort();
  for (uint32_t i = 0; i < rte.cnt; ++i)
    if ((entries[i].mnvr & kRteMnvrTypeMask) > 27) std::abort();
}

}  // namespace rte_maneuvers_fuzz

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  using namespace rte_maneuvers_fuzz;
  if (size > (1u << 18)) return 0;
  static MDB_rte_cfg_type const cfg = [] {
    MDB_rte_cfg_type c{};
    MDB_init_route_config(&c);
    c.guid_elev = 1;
    c.guid_opt_j[3] = 0;
    // Guidance and lane restrictions, landmarks, and restrictions timed at a departure.
    c.guid_opt_d = 1;
    c.guid_opt_g = 1;
    c.guid_opt_l = 1;
    static date_type const day{3, 3, 2027};
    static time_type const leave{8, 0, 0};
    c.date = &day;
    c.time = &leave;
    c.timed_restr_always = 0;
    return c;
  }();
  rte_nod_frame_fuzz::WithNod(data, size, [&](MDB_rte_nod_wa_type& wa) {
    MDB_nod_wa_type* nod = &wa.nod;
    if (!mdb_nod_is_frmt2(nod)) return;
    uint32_t const blocks = nod->blk_tbl_rec_size ? nod->blk_tbl_len / nod->blk_tbl_rec_size : 0;
    for (uint32_t i = 0; i < blocks && i < 4; ++i) {
      MDB_rte_blk_lctn_type l;
      if (mdb_get_blk_lctn_type_frmt2(nod, &l, i) != MDB_OK) continue;
      uint32_t tried = 0;
      for (uint64_t off = l.lctn_start; off < l.lctn_end && tried < 8; off += uint64_t{1} << nod->node_shift, ++tried)
        Route(wa, cfg, static_cast<uint32_t>(off >> nod->node_shift));
    }
  });
  return 0;
}
