#include "RTE_RouteManeuvers.h"

#include <cstring>
#include <memory>

#include "MDB_Frame.h"
#include "MDB_HostPort.h"
#include "MDB_LinkRouting.h"
#include "MDB_NearestLines.h"
#include "MDB_NetLinks.h"
#include "MDB_Tile.h"
#include "MDB_RouteConfig.h"
#include "MDB_RouteRecord.h"
#include "RTE_EdgeNodes.h"
#include "RTE_ManeuverBuilder.h"
#include "RTE_MapCache.h"
#include "RTE_WorkArea.h"

namespace rte_route_maneuvers {

// The builder's source over one calculation: graphs from its map cache, link values read
// through a map work area of the builder's own (the last link read is kept), and the work area
// series maps are opened in. Both work areas are made when first asked for: most routes read
// no link record and jump into no other product, and a work area is large to make and close.
struct Source_t {
  RTE_wa_type* wa = nullptr;
  std::unique_ptr<MDB_work_area_tag_type> map_area, series_area;
  bool have_last = false;
  uint32_t last_map = 0, last_link = 0;
  rte_mnvr_link_vals_type last_vals;

  static MDB_work_area_tag_type* Made(std::unique_ptr<MDB_work_area_tag_type>& area) {
    if (!area) {
      area = std::make_unique<MDB_work_area_tag_type>();
      MDB_create_work_area(area.get());
    }
    return area.get();
  }
  static void Close(std::unique_ptr<MDB_work_area_tag_type>& area) {
    if (!area) return;
    MDB_close(area.get());
    MDB_destroy_work_area(area.get());
  }
  MDB_work_area_tag_type* MapArea() { return Made(map_area); }
};

MDB_work_area_tag_type* SeriesArea(void* ctx) {
  auto* src = static_cast<Source_t*>(ctx);
  return Source_t::Made(src->series_area);
}

MDB_rte_nod_wa_type* Graph(void* ctx, uint32_t map_id) {
  auto* src = static_cast<Source_t*>(ctx);
  int16_t const ndx = RTE_get_map_cache_idx(&src->wa->maps, map_id);
  if (ndx < 0) return nullptr;
  return RTE_get_map(src->wa, ndx, 1);
}

unsigned LinkVals(void* ctx, uint32_t map_id, uint32_t link, rte_mnvr_link_vals_type* out) {
  auto* src = static_cast<Source_t*>(ctx);
  if (src->have_last && src->last_map == map_id && src->last_link == link) {
    *out = src->last_vals;
    return 0;
  }
  MDB_rte_nod_wa_type* nod = Graph(ctx, map_id);
  if (nod == nullptr) return 1;
  rte_mnvr_link_vals_type v;
  // A routing graph with no map behind it (opened from its graph file alone) has no link
  // records to read: its links count as plain unnamed roads.
  if (nod->map_name[0] == '\0') {
    *out = v;
    return 0;
  }
  MDB_work_area_tag_type* const area = src->MapArea();
  if (unsigned const s = RTE_open_series_map(nod, area)) return s;
  MDB_ulnk_hdr_type hdr;
  hdr.lnk_ofs = link;
  if (unsigned const s = MDB_get_lnk_hdr(area, &hdr, 0, nullptr, 0)) return s;
  MDB_lnk_rte_info_ex_wa_t ex;
  uint8_t usage = 0;
  ex.usage_out = &usage;
  if (unsigned const s = MDB_get_lnk_rte_info_ex(area, &hdr, &ex)) return s;
  // A pedestrian walks a roundabout as a plain road.
  v.usage = src->wa->cfg->vehicle_kind == 4 && usage == 2 ? 0 : usage;
  v.spd_cls = ex.spd_cls;
  v.name = hdr.names[0].lbl_ofs == 0xFFFFFFFF ? 0 : hdr.names[0].lbl_ofs;
  v.w_b3 = ex.w_b3, v.w_b7 = ex.w_b7, v.w_b12 = ex.w_b12, v.w_b24 = ex.w_b24;
  src->have_last = true, src->last_map = map_id, src->last_link = link, src->last_vals = v;
  *out = v;
  return 0;
}

// The map work area of a map, opened on it (the builder's own, shared with the link reads).
MDB_work_area_tag_type* Map(void* ctx, uint32_t map_id) {
  auto* src = static_cast<Source_t*>(ctx);
  MDB_rte_nod_wa_type* nod = Graph(ctx, map_id);
  if (nod == nullptr || nod->map_name[0] == '\0') return nullptr;
  MDB_work_area_tag_type* const area = src->MapArea();
  if (RTE_open_series_map(nod, area) != 0) return nullptr;
  return area;
}

}  // namespace rte_route_maneuvers

uint32_t RTE_get_route_maneuvers(RTE_wa_type* wa, MDB_rte_type* rte, MDB_rte_goal_type const* start,
                                 MDB_rte_goal_type const* dest, uint32_t jump_node, void* mem_end) {
  namespace rm = rte_route_maneuvers;
  if (wa == nullptr || wa->cfg == nullptr || rte == nullptr || start == nullptr || dest == nullptr) return 1;
  auto* const end = static_cast<uint8_t*>(mem_end);
  auto* const first = reinterpret_cast<uint8_t*>(rte->links);
  if (rte->link_cnt != 0 && (end == nullptr || end < first + std::size_t{rte->link_cnt} * sizeof(MDB_rte_node_id_type)))
    return 2;
  // The route record's entries and totals, in place, as the builder's record.
  RTE_mnvr_route_type r;
  r.entries = rte->links;
  r.cnt = rte->link_cnt;
  r.cap = end == nullptr ? r.cnt : static_cast<uint32_t>((end - first) / sizeof(MDB_rte_node_id_type));
  r.first_dist = rte->first_dist, r.first_time = rte->first_time, r.first_fuel = rte->first_fuel;
  // The partial first link's category and limit step, on the side travelled towards the
  // first node.
  if (rte->link_cnt != 0) {
    bool const to_b = mdb_rte_node_node(rte->links[0]) == start->node_b;
    uint32_t const f = start->flags;
    r.first_cat = static_cast<uint8_t>((f >> (to_b ? 19 : 12)) & 7);
    r.first_lim = static_cast<uint8_t>((f >> (to_b ? 22 : 15)) & 7);
  }
  r.node_cost = rte->node_cost;
  r.dist = rte->dist, r.time = rte->time, r.fuel = rte->fuel;
  r.mem_end = end;
  r.trans = reinterpret_cast<MDB_rte_jump_type*>(rte->trans);
  r.trans_cap = rte->trans != nullptr ? rte->trans_cnt : 0;

  rm::Source_t src;
  src.wa = wa;
  rte_mnvr_build_type b;
  b.cfg = wa->cfg;
  b.wa = wa;
  b.src = rte_mnvr_src_type{&src, rm::Graph, rm::LinkVals, nullptr, nullptr, rm::Map, rm::SeriesArea};
  // Jumps into another product snap into the calculation's current map or a series map.
  if (wa->stop_map_ctx != nullptr && MDB_fopen_chk(wa->stop_map_ctx->tre_file)) {
    b.cur_map_wa = wa->stop_map_ctx;
    b.cur_map_id = wa->stop_map_ctx->map_id;
  }
  b.jump_node = jump_node;
  b.jcv_cb = wa->jcv_cb;
  b.jcv_ud = wa->jcv_ud;
  b.node_bits = wa->cfg->node_index_bits != 0 ? wa->cfg->node_index_bits : 24;
  b.start_link = start->lnk;
  b.start_node_a = start->node_a, b.start_node_b = start->node_b;
  if (rte->link_cnt != 0) {
    bool const to_b = mdb_rte_node_node(rte->links[0]) == start->node_b;
    b.start_ring_arrival = ((start->flags >> 10) & 1) != 0 || (to_b ? start->dist_b : start->dist_a) != 0;
  }
  b.dest_link = dest->lnk;
  b.start_angle_a = start->heading_a, b.start_angle_b = start->heading_b;
  b.dest_node_a = dest->node_a, b.dest_node_b = dest->node_b;
  b.dest_angle_a = dest->heading_a, b.dest_angle_b = dest->heading_b;
  unsigned const s = rte_build_maneuvers(&b, &r);
  rm::Source_t::Close(src.map_area);
  rm::Source_t::Close(src.series_area);

  // Back into the route record: the entries were changed in place.
  rte->link_cnt = r.cnt;
  rte->dist = r.dist, rte->time = r.time, rte->fuel = r.fuel;
  rte->node_cost = r.node_cost;
  rte->mnvr_cnt = r.mnvr_cnt;
  rte->env_zone_hit = r.env_zone_hit;
  rte->env_zone_entry = r.env_zone_entry;
  rte->toll_hit = r.toll_hit;
  rte->toll_entry = r.toll_entry;
  rte->mnvrs = r.mnvr_cnt != 0 ? reinterpret_cast<uint8_t*>(r.mnvrs) : nullptr;
  rte->zone_ids = r.zone_ids;
  rte->zone_entries = r.zone_entries;
  rte->zone_cnt = r.zone_cnt;
  return s;
}
