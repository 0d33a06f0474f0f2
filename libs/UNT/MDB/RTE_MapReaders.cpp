/*
 * Fills the reader tables through which the route search asks one open map, or a series of maps,
 * about links, nodes and shape points. The four functions at the end pair callbacks from the
 * namespace with a context pointer, which the callbacks that need it cast back to the map work
 * area. Link reads set that work area to the map's min_lvl and fetch a fresh link header before
 * asking for details. Node reads for avoidance go through the node work area passed with each
 * call. The series variants switch the context's map first and then run the single-map code.
 */
#include "RTE_MapReaders.h"

#include <algorithm>

#include "MDB_Frame.h"
#include "MDB_LinkLines.h"
#include "MDB_LinkRouting.h"
#include "MDB_Lines.h"
#include "MDB_NetLinks.h"
#include "MDB_NodeAccess.h"
#include "MDB_Sublinks.h"
#include "RTE_EdgeNodes.h"

namespace rte_map_readers {

// The line read options: every line of the link, without node marks.
constexpr uint16_t kLineOpts = 0x7FFF;

// ctx has lost its type, so the compiler cannot check it: a table using these callbacks must carry
// an MDB_work_area_tag_type pointer.
MDB_work_area_tag_type* MapOf(void* ctx) { return static_cast<MDB_work_area_tag_type*>(ctx); }

unsigned ReadHeader(MDB_work_area_tag_type* map_wa, uint32_t link, MDB_ulnk_hdr_type* hdr) {
  *hdr = MDB_ulnk_hdr_type{};
  // Set after the reset, which would otherwise wipe the link to be read.
  hdr->lnk_ofs = link;
  return MDB_get_lnk_hdr(map_wa, hdr, 0, nullptr, 0);
}

unsigned Kind(void*, MDB_work_area_tag_type* map_wa, MDB_ulnk_hdr_type* hdr, uint32_t link_id, uint8_t* kind) {
  // Constructed before cur_lvl changes, so that it sees the caller's level and not min_lvl.
  MDB_KeepLevel_t keep(map_wa);
  map_wa->cur_lvl = map_wa->min_lvl;
  if (unsigned const s = ReadHeader(map_wa, link_id, hdr)) return s;
  // A class is asked too, so that a link without node data still answers by its line type.
  uint8_t road = 0;
  return MDB_get_lnk_rte_info(map_wa, hdr, &road, nullptr, kind, nullptr, nullptr);
}

unsigned RoadAdjs(void*, MDB_work_area_tag_type* map_wa, uint32_t node, MDB_adj_node_info_type* out, uint8_t cap,
                  uint8_t* cnt) {
  *cnt = 0;
  MDB_rte_nod_wa_type wa{};
  if (unsigned const s = MDB_open_rte_nod_work_area(map_wa, &wa, 0, 0)) return s;
  unsigned const s = MDB_get_node_adj_list(&wa, node, out, cap, cnt, nullptr, nullptr, 0);
  // A full buffer counts as success: the caller gets the adjacencies that fitted and no sign that
  // there were more.
  return s == MDB_NO_ROOM ? MDB_OK : s;
}

unsigned SegpointIdx(void* ctx, MDB_rte_nod_wa_type*, uint32_t link_id, uint32_t node_id, uint16_t* idx) {
  MDB_work_area_tag_type* map_wa = MapOf(ctx);
  MDB_KeepLevel_t keep(map_wa);
  map_wa->cur_lvl = map_wa->min_lvl;
  MDB_ulnk_hdr_type hdr;
  if (unsigned const s = ReadHeader(map_wa, link_id, &hdr)) return s;
  return MDB_get_node_segpoint_idx(map_wa, node_id, &hdr, idx, nullptr);
}

unsigned NodePosn(void*, MDB_rte_nod_wa_type* nod_wa, uint32_t node_id, scposn_type* posn) {
  MDB_rte_node_info_type info;
  info.node_id = node_id;
  MDB_rte_node_block_type blk;
  // On failure *posn stays untouched.
  if (unsigned const s = MDB_get_node_info(nod_wa, &blk, &info)) return s;
  *posn = info.posn;
  return MDB_OK;
}

unsigned NodeAdjs(void*, MDB_rte_nod_wa_type* nod_wa, uint32_t node_id, MDB_adj_node_info_type* out, uint8_t cap,
                  uint8_t* cnt) {
  unsigned const s = MDB_get_node_adj_list(nod_wa, node_id, out, cap, cnt, nullptr, nullptr, 0);
  return s == MDB_NO_ROOM ? MDB_OK : s;
}

// The points of the stretch between the two positions: the first position, the shape points
// from the start's line point to the end's in the link's line order, the last position.
unsigned SublinkPts(void* ctx, MDB_rte_nod_wa_type*, uint32_t link_id, scposn_type const* from,
                    scposn_type const* to, scposn_type* pts, uint16_t cap, uint16_t* cnt) {
  *cnt = 0;
  // Both end positions are always stored, so two slots are the minimum.
  if (cap < 2) return MDB_FAIL;
  MDB_work_area_tag_type* map_wa = MapOf(ctx);
  MDB_KeepLevel_t keep(map_wa);
  map_wa->cur_lvl = map_wa->min_lvl;
  scposn_type const positions[2] = {*from, *to};
  uint32_t flags = 0;
  MDB_sublink_type sub;
  MDB_uline_type line;
  if (unsigned const s = MDB_get_sublink(map_wa, &line, kLineOpts, link_id, positions, &flags, &sub)) return s;
  uint16_t line_a = sub.first_line == 0xFFFF ? sub.last_line : sub.first_line;
  uint16_t line_b = sub.last_line;
  uint16_t pnt_a = sub.first_pnt, pnt_b = sub.last_pnt;
  if (line_a > line_b || (line_a == line_b && pnt_a > pnt_b)) std::swap(line_a, line_b), std::swap(pnt_a, pnt_b);
  MDB_ulnk_hdr_type hdr;
  if (unsigned const s = ReadHeader(map_wa, link_id, &hdr)) return s;
  pts[(*cnt)++] = *from;
  // li is wider than the 16-bit bounds, so the loop can end even when line_b is 65535.
  for (uint32_t li = line_a; li <= line_b; ++li) {
    if (unsigned const s = MDB_get_line_from_lnk_feat_ndx(map_wa, &hdr, li, &line, kLineOpts)) return s;
    std::vector<scposn_type> const& v = line.ual.pnts;
    size_t const begin = li == line_a ? pnt_a : 0;
    size_t const end = li == line_b ? std::min<size_t>(pnt_b + 1u, v.size()) : v.size();
    // One slot stays free for the last position: with cap 4, at most two shape points are stored
    // and further ones are dropped without an error.
    for (size_t i = begin; i < end && *cnt + 1 < cap; ++i) pts[(*cnt)++] = v[i];
  }
  pts[(*cnt)++] = *to;
  return MDB_OK;
}

// The same two reads in the map of the routing graph they are asked about: the work area in
// ctx is switched to that graph's map first (a graph opened without its map cannot be read).
unsigned SeriesSegpointIdx(void* ctx, MDB_rte_nod_wa_type* nod_wa, uint32_t link_id, uint32_t node_id,
                           uint16_t* idx) {
  if (nod_wa == nullptr) return MDB_FAIL;
  // The context's work area stays on this map after the call, as nothing here switches it back.
  if (unsigned const s = RTE_open_series_map(nod_wa, MapOf(ctx))) return s;
  return SegpointIdx(ctx, nod_wa, link_id, node_id, idx);
}

unsigned SeriesSublinkPts(void* ctx, MDB_rte_nod_wa_type* nod_wa, uint32_t link_id, scposn_type const* from,
                          scposn_type const* to, scposn_type* pts, uint16_t cap, uint16_t* cnt) {
  *cnt = 0;
  if (nod_wa == nullptr) return MDB_FAIL;
  if (unsigned const s = RTE_open_series_map(nod_wa, MapOf(ctx))) return s;
  return SublinkPts(ctx, nod_wa, link_id, from, to, pts, cap, cnt);
}

}  // namespace rte_map_readers

MDB_lnk_kind_reader_type RTE_map_lnk_kind_reader() { return {&rte_map_readers::Kind, nullptr}; }

MDB_road_readers_type RTE_map_road_readers(MDB_work_area_tag_type* map_wa) {
  return {nullptr, &rte_map_readers::RoadAdjs, RTE_map_lnk_kind_reader(), map_wa};
}

RTE_avoid_readers_type RTE_map_avoid_readers(MDB_work_area_tag_type* map_wa) {
  return {&rte_map_readers::SegpointIdx, &rte_map_readers::NodePosn, &rte_map_readers::NodeAdjs,
          &rte_map_readers::SublinkPts, map_wa};
}

RTE_avoid_readers_type RTE_series_avoid_readers(MDB_work_area_tag_type* map_wa) {
  // The node callbacks are shared with the single-map table because they ignore ctx and read only
  // through the graph passed in.
  return {&rte_map_readers::SeriesSegpointIdx, &rte_map_readers::NodePosn, &rte_map_readers::NodeAdjs,
          &rte_map_readers::SeriesSublinkPts, map_wa};
}
