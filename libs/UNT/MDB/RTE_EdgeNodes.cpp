/*
 * Carries a route search across the border of a map tile: from a border node's position it finds a
 * neighbouring tile holding that point and turns its node into adjacency records. Candidates come
 * from the map cache first, then from the host's loader, which fills the cache's map buffer. Tiles
 * of the same series and family are matched by an exact lookup in their sorted edge tables, others
 * by a nearest-node search through an auxiliary map work area. Either match is held as a goal,
 * which convert_goal_to_adj turns into records. Loaded candidates that are not taken have to be
 * closed again.
 */
#include "RTE_EdgeNodes.h"

#include <cstdlib>

#include "MDB_HostPort.h"
#include "MDB_Lines.h"
#include "MDB_MapInfo.h"
#include "MDB_Nearest.h"
#include "MDB_NearestNodes.h"
#include "MDB_NodeAccess.h"
#include "MDB_RouteConfig.h"
#include "MDB_RouteEnds.h"
#include "MDB_Tile.h"
#include "MDB_TransitFile.h"
#include "MTH_FixedPoint.h"
#include "RTE_SearchLists.h"
#include "RTE_WorkArea.h"
#include "RTE_util.h"

namespace rte_edge_nodes {

// Assembles n bytes, lowest first, so the result does not depend on the host's byte order. n may
// be at most 4; the reads here use 3 for a field and 0 to 2 for the precision bits.
uint32_t Le(uint8_t const* p, uint32_t n) {
  uint32_t v = 0;
  for (uint32_t i = 0; i < n; ++i) v |= uint32_t{p[i]} << (8 * i);
  return v;
}

// The precision bits per coordinate of a second-format edge record.
uint32_t PrecisionBits(MDB_nod_wa_type const* nod) {
  // Values 0 to 3 of the three-bit field count as 4, so the result lies between 4 and 7.
  // ReadRecord's record size and shifts rely on that range.
  uint32_t const e = (nod->nod_flags >> 10) & 7;
  return e < 4 ? 4 : e;
}

// Reads edge record `index`: its position and node id.
unsigned ReadRecord(MDB_nod_wa_type* nod, uint32_t tbl_ofst, uint32_t index, scposn_type* posn, uint32_t* node_id) {
  // Nine fixed bytes (longitude, latitude and node id, three each) and at most two of precision
  // bits.
  uint8_t rec[11] = {};
  bool const f2 = mdb_nod_is_frmt2(nod);
  uint32_t const e = PrecisionBits(nod);
  // Two coordinates of e bits rounded up to whole bytes: e = 4 gives 1 byte, e = 5 to 7 gives 2.
  uint32_t const extra = f2 ? (2 * e + 7) / 8 : 0;
  // The offset is formed in 64 bits so that a large index cannot wrap; anything beyond the signed
  // 32-bit range mdb_fread is given here fails before the read.
  uint64_t const at = uint64_t{tbl_ofst} + uint64_t{index} * nod->edge_rec_size;
  if (at > 0x7FFFFFFFu) return MDB_FAIL;
  mdb_ltoh_type const hook{ltoh_pckd_edge_node_type, nullptr};
  if (unsigned const s = mdb_fread(nod->file, static_cast<int32_t>(at), rec, 9 + extra, &hook)) return s;
  // The 24 stored bits become the top bits of a 32-bit angle, leaving the low 8 free for the
  // precision bits.
  uint32_t lon = Le(rec, 3) << 8;
  // Latitude keeps 23 of its 24 bits: the shift left by 9 drops the top one, and the arithmetic
  // shift back copies bit 22 into the sign. A stored 0x400000 becomes 0x80000000 and then
  // 0xC0000000, a quarter circle south.
  uint32_t lat = static_cast<uint32_t>(static_cast<int32_t>(Le(rec + 3, 3) << 9) >> 1) & 0xFFFFFF00u;
  if (f2) {
    // Longitude takes the low e bits and latitude the next e, each placed directly below the
    // 24-bit grid. With e = 4 and the byte 0xA3, longitude gains 0x30 and latitude 0xA0.
    uint32_t const bits = Le(rec + 9, extra);
    uint32_t const mask = (1u << e) - 1;
    lon |= (bits & mask) << (8 - e);
    lat |= ((bits >> e) & mask) << (8 - e);
  }
  posn->lon = static_cast<int32_t>(lon);
  posn->lat = static_cast<int32_t>(lat);
  *node_id = Le(rec + 6, 3);
  return MDB_OK;
}

bool Contains(MDB_bbox_type const& box, scposn_type const* posn) {
  uint8_t inside = 0;
  MDB_pnt_in_bbx(&box, posn, &inside);
  return inside != 0;
}

// Both ids have to agree; a tile sharing only one of them counts as another series and goes
// through the nearest-node search.
bool SameSeries(MDB_rte_nod_wa_type const* a, uint16_t series, uint16_t family) {
  return a->series_id == series && a->family_id == family;
}

// The position in the tile's edge tables, as a goal at the border node found: 0, 3 not
// listed, or a read error.
unsigned BorderGoal(MDB_rte_nod_wa_type* wa, scposn_type const* posn, uint8_t level, MDB_rte_goal_type* goal) {
  // Only node_a is filled, as an edge table names a single node for a position. The goal is left
  // untouched when the lookup fails, so a caller can go on to the next tile with the same record.
  uint32_t node = 0;
  if (unsigned const s = RTE_find_edge_node(wa, posn, &node, level)) return s;
  mdb_initialize_goal_type(goal, wa->map_id);
  goal->posn = *posn;
  goal->node_a = node;
  goal->node_b = 0xFFFFFFFF;
  return MDB_OK;
}

// Negating in unsigned arithmetic keeps the most negative value defined: it yields 0x80000000.
uint32_t Abs(int32_t v) { return v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v); }

// Radius of the nearest-node search in a tile of another series or family.
constexpr uint32_t kSeriesRadius = 100;
// Metres the position is moved along the heading when no same-series tile continues it.
constexpr uint32_t kEstimateMetres = 10;
// Changes into another series or family a direction makes from links of road class 0.
constexpr uint8_t kMaxSeriesChanges = 3;

// An inclusive line filter of the given types, every subtype.
mpl::Filter_t TypeFilter(uint16_t const* types, uint32_t count) {
  // Subtype 0 is only a placeholder here, since All() widens the element to every subtype before
  // it is inserted.
  mpl::Filter_t f(mpl::Filter_t::Inclusive);
  for (uint32_t i = 0; i < count; ++i) {
    mpl::FilterElement_t e(types[i], 0);
    e.All();
    f.insert(e);
  }
  return f;
}

// Puts a work area's line filter back on every way out.
struct KeepLineFilter_t {
  // The work area must outlive the guard, as the destructor writes to it. Copying is deleted
  // because a second guard would restore the filter a second time, possibly over a newer one.
  MDB_work_area_tag_type* map;
  mpl::Filter_t saved;
  explicit KeepLineFilter_t(MDB_work_area_tag_type* m) : map(m), saved(m->line_filter) {}
  ~KeepLineFilter_t() { map->line_filter = saved; }
  KeepLineFilter_t(KeepLineFilter_t const&) = delete;
  KeepLineFilter_t& operator=(KeepLineFilter_t const&) = delete;
};

// The nearest node of tile wa through the map work area switched to it, within the series
// radius (roads only for road class 0): 0 with the goal, 3 none, or an error of the opening.
unsigned SeriesNode(MDB_rte_nod_wa_type const* wa, MDB_work_area_tag_type* map_wa, MDB_rte_cfg_type const* cfg,
                    scposn_type const* posn, uint8_t road_class, MDB_rte_goal_type* goal) {
  // An opening error is passed on and ends the caller's search, while a failed nearest-node search
  // counts as none, so the next candidate is tried. A search that succeeds without naming a node
  // is none as well.
  if (unsigned const s = RTE_open_series_map(wa, map_wa)) return s;
  MDB_uline_type line;
  unsigned const s = rte_find_nrst_node(cfg, &line, map_wa, posn, goal, 1, 0, 0, kSeriesRadius,
                                        road_class == 0 ? 1 : 0, 0);
  if (s != MDB_OK) return MDB_NONE;
  return goal->node_a != 0xFFFFFFFF || goal->node_b != 0xFFFFFFFF ? MDB_OK : MDB_NONE;
}

// Whether the transit file (when one is given) serves the map: 0 yes, 3 no, or the check's error.
unsigned Served(_MDB_multi_nod_wa_type const* transit, uint32_t map_id) {
  // Without a transit file there is no restriction, so each map passes.
  if (transit == nullptr) return MDB_OK;
  uint8_t found = 0;
  unsigned const s = MDB_is_multi_rte_map(transit, map_id, &found);
  if (s != MDB_OK) return s;
  return found ? MDB_OK : MDB_NONE;
}

// Closes the loaded candidates of the map buffer that the loader lets the caller close, but
// the one kept.
void CloseLoaded(RTE_map_cache_type* cache, uint8_t loaded, MDB_rte_nod_wa_type const* kept) {
  // Bit 0 of wa_flags marks the work areas that may be closed here. With kept null, every marked
  // candidate is closed.
  for (uint8_t i = 0; i < loaded; ++i)
    if (&cache->map_buf[i] != kept && (cache->map_buf[i].wa_flags & 1)) MDB_close_rte_nod_work_area(&cache->map_buf[i]);
}

// Whether the direction may change into another series or family from a link of this class.
bool MayChangeSeries(RTE_srch_wa_type const* srch, uint8_t road_class) {
  // Class 0 passes at counts 0, 1 and 2 and is refused from 3 on; higher classes are not limited.
  // rte_get_multi_map_adjacency raises the count, and only for class 0.
  return road_class > 0 || srch->series_chg_cnt < kMaxSeriesChanges;
}

bool Listed(uint32_t map_id, uint32_t const* ids, uint8_t cnt) {
  for (uint8_t i = 0; i < cnt; ++i)
    if (ids[i] == map_id) return true;
  return false;
}

// The first tile of the cache's use order of the current tile's series and family, other than
// the current tile, the caller's map and the maps `skip` lists, whose box holds the position
// and whose edge tables list it: 0 with the index and the goal, 3 none, or an error.
unsigned CacheSameSeries(scposn_type const* posn, MDB_rte_nod_wa_type const* cur, uint8_t level,
                         RTE_map_cache_type* cache, MDB_work_area_tag_type const* caller_map,
                         RTE_map_cache_stats_type* stats, uint32_t const* skip, uint8_t skip_cnt, int16_t* ndx,
                         MDB_rte_goal_type* goal, _MDB_multi_nod_wa_type const* transit = nullptr,
                         scposn_type const* edge_posn = nullptr) {
  // Two positions may be in play: posn picks tiles by their boxes, while the edge tables are
  // searched for edge_posn when it is given. The table lookup needs the exact border position, so
  // a point moved ahead would not match there.
  scposn_type const* lookup = edge_posn != nullptr ? edge_posn : posn;
  bool const caller_open = caller_map != nullptr && MDB_fopen_chk(caller_map->tre_file);
  // Opening a tile reorders the node list; walk a snapshot of the order found on entry.
  int16_t order[512];
  // At most 512 matching tiles are remembered; further ones in the use order are not tried.
  uint32_t count = 0;
  for (RTE_map_cache_node_type const* n = cache->node_list; n != nullptr && count < 512; n = n->next) {
    if (n->map_id == cur->map_id || n->series_id != cur->series_id || n->family_id != cur->family_id) continue;
    if ((caller_open && n->map_id == caller_map->map_id) || Listed(n->map_id, skip, skip_cnt)) continue;
    if (!Contains(n->map_bbox, posn)) continue;
    // An error of the transit check passes the tile over here just like a plain no;
    // BufferSameSeries returns it instead.
    if (Served(transit, n->map_id) != MDB_OK) continue;
    order[count++] = n->cache_ndx;
  }
  for (uint32_t i = 0; i < count; ++i) {
    // A tile that cannot be fetched is skipped and does not end the search.
    MDB_rte_nod_wa_type* wa = rte_get_map(cache, order[i], 1, stats);
    if (wa == nullptr) continue;
    // A tile that does not list the position lets the search go on, while a hit or a read error
    // ends it. The slot is written only on a hit, so a caller's initial -1 still means that
    // nothing was found.
    unsigned const s = BorderGoal(wa, lookup, level, goal);
    if (s == MDB_NONE) continue;
    if (s == MDB_OK) *ndx = order[i];
    return s;
  }
  return MDB_NONE;
}

// The same over the first n work areas of the cache's map buffer (with skip_goal, tiles whose
// box holds goal_posn are passed over): 0 with the buffer index, 3 none, or an error.
unsigned BufferSameSeries(scposn_type const* posn, MDB_rte_nod_wa_type const* cur, uint8_t level,
                          RTE_map_cache_type* cache, uint8_t n, uint8_t skip_goal, scposn_type const* goal_posn,
                          uint32_t const* skip, uint8_t skip_cnt, int16_t* buf_ndx, MDB_rte_goal_type* goal,
                          _MDB_multi_nod_wa_type const* transit = nullptr, scposn_type const* edge_posn = nullptr) {
  scposn_type const* lookup = edge_posn != nullptr ? edge_posn : posn;
  for (uint8_t i = 0; i < n; ++i) {
    MDB_rte_nod_wa_type* wa = &cache->map_buf[i];
    if (wa->map_id == cur->map_id || !SameSeries(wa, cur->series_id, cur->family_id)) continue;
    if (Listed(wa->map_id, skip, skip_cnt)) continue;
    // Passes over the goal's own tile when asked to, even if it would continue the road.
    if (skip_goal && goal_posn != nullptr && Contains(wa->map_bbox, goal_posn)) continue;
    if (!Contains(wa->map_bbox, posn)) continue;
    unsigned const served = Served(transit, wa->map_id);
    if (served == MDB_NONE) continue;
    if (served != MDB_OK) return served;
    unsigned const s = BorderGoal(wa, lookup, level, goal);
    if (s == MDB_NONE) continue;
    if (s == MDB_OK) *buf_ndx = i;
    return s;
  }
  return MDB_NONE;
}

}  // namespace rte_edge_nodes

// The line types accepted by a nearest-node search that is not limited to roads. The filter is
// built with a literal count of 16, which has to change along with this table.
uint16_t const map_jump_typs[16] = {1, 2, 3, 4, 5, 8, 9, 11, 12, 13, 14, 15, 16, 17, 18, 19};

// Narrows the map's line filter for one search and leaves the choice of line and end nodes to
// MDB_get_nrst_nodes. Both goal nodes are cleared first, so a failure does not leave nodes of an
// earlier search behind. The guard restores the filter on each return.
unsigned rte_find_nrst_node(MDB_rte_cfg_type const* cfg, MDB_uline_type* line, MDB_work_area_tag_type* map,
                            scposn_type const* posn, MDB_rte_goal_type* goal, uint8_t forward, uint8_t heading,
                            uint8_t heading_set, uint32_t radius, uint8_t road_types, uint8_t usable_only) {
  using namespace rte_edge_nodes;
  KeepLineFilter_t const keep(map);
  goal->node_a = goal->node_b = 0xFFFFFFFF;
  MDB_rte_start_info_type start;
  start.posn = *posn;
  start.is_start = forward;
  start.heading = heading;
  start.use_heading = heading_set;
  start.srch_limit = radius;
  start.cfg = cfg;
  if (line == nullptr) return MDB_FAIL;
  map->line_filter = road_types ? TypeFilter(MDB_get_rd_line_typs(), 25) : TypeFilter(map_jump_typs, 16);
  MDB_nrst_linfo_type chosen;
  // Up to 257 points of a line are read.
  unsigned const s = MDB_get_nrst_nodes(map, &start, line, 0x101, &chosen, goal);
  // Drops the ends whose use flag is not set. The result stays MDB_OK even when both are dropped,
  // so a caller has to look at node_a and node_b as well as the code.
  if (s == MDB_OK && usable_only) {
    if (!(goal->flags & kMdbGoalUseA)) goal->node_a = 0xFFFFFFFF;
    if (!(goal->flags & kMdbGoalUseB)) goal->node_b = 0xFFFFFFFF;
  }
  return s;
}

// Tries the loaded candidates of another series or family in buffer order. Each one tried switches
// map_wa to its map, so on return that work area stands on the last candidate tried and not on
// what the caller had open.
unsigned search_map_buff_for_diff_series_adj(scposn_type const* posn, MDB_rte_nod_wa_type const* cur,
                                             RTE_map_cache_type* cache, uint8_t n, uint8_t skip,
                                             scposn_type const* skip_posn, MDB_work_area_tag_type* map_wa,
                                             MDB_rte_cfg_type const* cfg, uint8_t road_class, int16_t* buf_ndx,
                                             MDB_rte_goal_type* goal, _MDB_multi_nod_wa_type const* transit) {
  using namespace rte_edge_nodes;
  for (uint8_t i = 0; i < n; ++i) {
    MDB_rte_nod_wa_type* wa = &cache->map_buf[i];
    if (skip && skip_posn != nullptr && Contains(wa->map_bbox, skip_posn)) continue;
    if (!Contains(wa->map_bbox, posn)) continue;
    if (SameSeries(wa, cur->series_id, cur->family_id)) continue;
    if (Served(transit, wa->map_id) != MDB_OK) continue;
    unsigned const s = SeriesNode(wa, map_wa, cfg, posn, road_class, goal);
    if (s == MDB_NONE) continue;
    if (s == MDB_OK) *buf_ndx = i;
    return s;
  }
  return MDB_NONE;
}

// Does nothing on purpose: ReadRecord assembles the fields byte by byte, so the record has to
// arrive in file order. Swapping bytes here would break Le.
void ltoh_pckd_edge_node_type(void*, void*) {}

// Compares longitude first and latitude second, both signed, so the table has to be sorted that
// way for the search to work. Only an exactly equal position matches. A read failure is left in
// status and stops the search, which lets the caller tell it from a position that is not listed.
mdb_bscf_rslt_type edge_node_bscf(void* srch, int32_t index) {
  auto* s = static_cast<rte_edge_node_srch_type*>(srch);
  scposn_type rec;
  uint32_t node = 0;
  s->status = rte_edge_nodes::ReadRecord(s->nod, s->tbl_ofst, static_cast<uint32_t>(index), &rec, &node);
  if (s->status != MDB_OK) return MDB_BSCF_FAIL;
  if (s->posn.lon < rec.lon) return MDB_BSCF_KEY_LESS;
  if (s->posn.lon > rec.lon) return MDB_BSCF_KEY_GREATER;
  if (s->posn.lat < rec.lat) return MDB_BSCF_KEY_LESS;
  if (s->posn.lat > rec.lat) return MDB_BSCF_KEY_GREATER;
  s->node_id = node;
  return MDB_BSCF_MATCH;
}

unsigned RTE_find_edge_node(MDB_rte_nod_wa_type* wa, scposn_type const* posn, uint32_t* node_id, uint8_t level) {
  MDB_nod_wa_type* nod = &wa->nod;
  // The second table serves searches at edge_lvl or above when it has any bytes; otherwise the
  // first is used at every level. With edge_lvl 3 and a filled second table, level 2 reads the
  // first and level 3 the second.
  bool const second = level >= nod->edge_lvl && nod->edge_tbl2_len != 0;
  uint32_t const ofst = second ? nod->edge_tbl2_ofst : nod->edge_tbl_ofst;
  uint32_t const len = second ? nod->edge_tbl2_len : nod->edge_tbl_len;
  if (ofst == 0) return MDB_NONE;
  // A zero record size would divide by zero below, so it is reported as a failure and not as an
  // empty table.
  if (nod->edge_rec_size == 0) return MDB_FAIL;
  uint32_t const count = len / nod->edge_rec_size;
  if (count == 0) return MDB_NONE;
  rte_edge_node_srch_type s;
  s.nod = nod;
  s.tbl_ofst = ofst;
  s.posn = *posn;
  int32_t index = 0;
  int32_t const last = count > 0x7FFFFFFFu ? 0x7FFFFFFE : static_cast<int32_t>(count - 1);
  int32_t const n = mdb_binary_search(&edge_node_bscf, &s, 0, last, &index);
  // Checked before the match count, since a failed read also ends the search without a match and
  // would otherwise pass for none.
  if (s.status != MDB_OK) return s.status;
  if (n <= 0) return MDB_NONE;
  *node_id = s.node_id;
  return MDB_OK;
}

// Repeated lookups in the same tile reuse the open map. Otherwise the map that was open is closed
// first, so it is gone even when the new opening fails.
unsigned RTE_open_series_map(MDB_rte_nod_wa_type const* wa, MDB_work_area_tag_type* map_wa) {
  if (MDB_fopen_chk(map_wa->tre_file) && map_wa->map_id == wa->map_id) return MDB_OK;
  MDB_close(map_wa);
  if (unsigned const s = MDB_open(map_wa, wa->map_name, nullptr, wa->user_hndl)) return s;
  // Reached only after a fresh opening; a map found open above keeps the resolution it already
  // has.
  MDB_set_rsltn(map_wa, 24, 0);
  return MDB_OK;
}

// Searches without a list of maps to skip; rte_get_corner_adjacency calls the inner function
// directly because it has one.
unsigned search_cache_for_same_series_adj(scposn_type const* posn, MDB_rte_nod_wa_type const* cur, uint8_t level,
                                          RTE_map_cache_type* cache, MDB_work_area_tag_type const* caller_map,
                                          RTE_map_cache_stats_type* stats, int16_t* ndx, MDB_rte_goal_type* goal,
                                          _MDB_multi_nod_wa_type const* transit, scposn_type const* edge_posn) {
  return rte_edge_nodes::CacheSameSeries(posn, cur, level, cache, caller_map, stats, nullptr, 0, ndx, goal, transit,
                                         edge_posn);
}

unsigned search_map_buff_for_same_series_adj(scposn_type const* posn, MDB_rte_nod_wa_type const* cur, uint8_t level,
                                             RTE_map_cache_type* cache, uint8_t n, uint8_t skip,
                                             scposn_type const* skip_posn, int16_t* buf_ndx, MDB_rte_goal_type* goal,
                                             _MDB_multi_nod_wa_type const* transit, scposn_type const* edge_posn) {
  return rte_edge_nodes::BufferSameSeries(posn, cur, level, cache, n, skip, skip_posn, nullptr, 0, buf_ndx, goal,
                                          transit, edge_posn);
}

// Appends up to two records behind the *cnt already in out, so the caller sets *cnt beforehand and
// provides room for two more. Ends whose highest routing level is below min_level are left out
// without an error. On a read error *cnt may already include the first end.
unsigned convert_goal_to_adj(MDB_rte_goal_type const* goal, MDB_rte_nod_wa_type* wa,
                             RTE_position_factor_type const* factor, scposn_type const* posn, uint8_t min_level,
                             RTE_wa_type* calc, MDB_adj_node_info_type* out, uint8_t* cnt) {
  using namespace rte_edge_nodes;
  uint32_t const ends[2] = {goal->node_a, goal->node_b};
  for (uint32_t end = 0; end < 2; ++end) {
    if (ends[end] == 0xFFFFFFFF) continue;
    MDB_rte_node_info_type node;
    node.node_id = ends[end];
    MDB_rte_node_block_type blk;
    if (unsigned const s = RTE_get_node_info(wa, &blk, &node, calc)) return s;
    uint8_t level = 0;
    if (unsigned const s = RTE_get_node_max_rte_lvl(wa, calc, &blk, &node, &level)) return s;
    if (level < min_level) continue;
    MDB_adj_node_info_type& rec = out[*cnt];
    rec = MDB_adj_node_info_type{};
    rec.adj_node = ends[end];
    // A jump between tiles runs over no link, hence the "none" values for the link and its index.
    rec.adj_link = 0xFFFFFFFF;
    rec.adj_link_ndx = 0xFF;
    rec.primary_node = 0;
    rec.straightness = 0;
    // The goal holds a speed class per end, bits 12-14 for node_a and 19-21 for node_b; either
    // lands in bits 14-16 of the adjacency flags. The node's level is written twice, at bit 11 and
    // at bit 28.
    uint32_t const speed = end == 0 ? (goal->flags >> 12) & 7 : (goal->flags >> 19) & 7;
    rec.adj_flags = uint32_t{level} << 11 | uint32_t{level} << 28 | speed << 14;
    // Only the record for node_b is marked forward, and only when the goal lies on a link. An
    // edge-table goal has no node_b and so never gets the mark.
    if (end == 1 && goal->lnk != 0xFFFFFFFF) rec.adj_flags |= kMdbAdjForward;
    // Subtracting as unsigned makes the difference wrap, so two points either side of the 180
    // degree meridian are close together and not a full circle apart.
    int32_t const dlon = static_cast<int32_t>(static_cast<uint32_t>(node.posn.lon) - static_cast<uint32_t>(posn->lon));
    int32_t const dlat = static_cast<int32_t>(static_cast<uint32_t>(node.posn.lat) - static_cast<uint32_t>(posn->lat));
    uint32_t const x = Abs(mdb_fxd_mul_s32(dlon, factor->cos_lat)), y = Abs(dlat);
    // Approximates the straight distance as the larger of b and 7/8 b + sm/2. For 800 and 600 that
    // is (1400 + 600) / 2 = 1000; for 800 and 0 the formula gives 700, so b itself, 800, is taken.
    // The 64-bit type keeps 7 * b from overflowing.
    uint64_t const b = x > y ? x : y, sm = x > y ? y : x;
    uint64_t const oct = (7 * b / 4 + sm) / 2;
    uint64_t const dist = oct > b ? oct : b;
    rec.dist_m = mdb_rte_dist_to_m(dist > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(dist));
    ++*cnt;
  }
  return MDB_OK;
}

// Tries its sources in a fixed order and stops at the first hit: cached tiles of the same series,
// loaded ones of the same series, cached tiles of another series, loaded ones of another series,
// and last the caller's map. found holds the cache slot and stays -1 until a step succeeds. An
// error in one step keeps the later ones from running, but the loaded candidates are still closed.
unsigned rte_get_multi_map_adjacency(RTE_wa_type* wa, RTE_srch_wa_type* srch, MDB_adj_node_info_type* out,
                                     MDB_rte_node_info_type const* border_node, uint8_t road_class, uint8_t level,
                                     MDB_rte_nod_wa_type* tile, uint8_t* cnt, int16_t* ndx, uint8_t heading,
                                     uint8_t estimate) {
  using namespace rte_edge_nodes;
  *cnt = 0;
  RTE_map_cache_type* cache = &wa->maps;
  MDB_rte_cfg_type const* cfg = wa->cfg;
  MDB_work_area_tag_type* aux = wa->budget_wa;
  MDB_work_area_tag_type* caller = wa->stop_map_ctx;
  bool const caller_open = caller != nullptr && MDB_fopen_chk(caller->tre_file);
  scposn_type posn = border_node->posn;
  MDB_rte_goal_type goal;
  mdb_initialize_goal_type(&goal, 0);
  RTE_map_cache_stats_type* stats = wa->stats != nullptr ? &wa->stats->map_cache : nullptr;
  int16_t found = -1;
  unsigned error = MDB_OK;
  unsigned s = search_cache_for_same_series_adj(&posn, tile, level, cache, caller_open ? caller : nullptr, stats, &found,
                                                &goal);
  if (s != MDB_OK && s != MDB_NONE) error = s;
  if (found < 0 && estimate && aux != nullptr && error == MDB_OK) {
    RTE_position_factor_type factor;
    rte_init_position_factor(&factor, posn.lat);
    scposn_type const from = posn;
    rte_estimate_position(&factor, &from, heading, kEstimateMetres, &posn);
  }
  uint16_t const max_maps = cfg != nullptr ? cfg->map_slot_cnt : cache->max_maps;
  uint8_t loaded = 0;
  int16_t added_buf = -1;
  RTE_srch_wa_type const* other = rte_other_srch(wa, srch);
  scposn_type const* skip_posn = srch->goal != nullptr ? &srch->goal->posn : nullptr;
  if (found < 0 && error == MDB_OK && wa->map_nod_cb != nullptr && cache->map_buf != nullptr &&
      cache->map_cnt < static_cast<int32_t>(max_maps)) {
    // The loader may offer no more maps than there are free slots, nor more than maps_cached per
    // call. With 10 slots, 7 in use and maps_cached 2, room is 3 and then 2. Without a
    // configuration the limit is 0 and the loader is not called.
    int32_t room = static_cast<int32_t>(max_maps) - cache->map_cnt;
    uint8_t const per_call = cfg != nullptr ? cfg->maps_cached : 0;
    if (room > per_call) room = per_call;
    if (room > 0) {
      loaded = wa->map_nod_cb(&posn, cache->node_list, cache->map_buf, static_cast<uint8_t>(room), tile->series_id,
                              wa->map_nod_ud);
      // Caps the host's answer, so a count above the room offered cannot lead the loops past the
      // work areas it was allowed to fill.
      if (loaded > room) loaded = static_cast<uint8_t>(room);
      int16_t buf_ndx = -1;
      s = search_map_buff_for_same_series_adj(&posn, tile, level, cache, loaded, other->in_cur_map, skip_posn,
                                              &buf_ndx, &goal);
      if (s == MDB_OK) {
        // Only a candidate that joined the cache is remembered in added_buf. If adding fails, it
        // is closed with the rest further down.
        s = RTE_add_map(wa, &cache->map_buf[buf_ndx], &found, 1);
        if (s == MDB_OK) added_buf = buf_ndx;
        else error = s;
      } else if (s != MDB_NONE) {
        error = s;
      }
    }
  }
  // Another series or family, through the auxiliary map work area: the cache's tiles first.
  if (found < 0 && error == MDB_OK && aux != nullptr && MayChangeSeries(srch, road_class)) {
    // A snapshot for the same reason as in CacheSameSeries: fetching a tile changes the order of
    // the list being walked.
    int16_t order[512];
    uint32_t count = 0;
    for (RTE_map_cache_node_type const* n = cache->node_list; n != nullptr && count < 512; n = n->next) {
      if (n->series_id == tile->series_id && n->family_id == tile->family_id) continue;
      if (caller_open && n->map_id == caller->map_id) continue;
      if (!Contains(n->map_bbox, &posn)) continue;
      order[count++] = n->cache_ndx;
    }
    for (uint32_t i = 0; i < count && found < 0 && error == MDB_OK; ++i) {
      MDB_rte_nod_wa_type* other_tile = rte_get_map(cache, order[i], 1, stats);
      if (other_tile == nullptr) continue;
      s = SeriesNode(other_tile, aux, cfg, &posn, road_class, &goal);
      if (s == MDB_OK) {
        found = order[i];
        // Counted only after a hit, so failed tries do not use up the changes MayChangeSeries
        // allows.
        if (road_class == 0) ++srch->series_chg_cnt;
      } else if (s != MDB_NONE) {
        error = s;
      }
    }
  }
  // Then the loaded candidates of another series or family.
  if (found < 0 && error == MDB_OK && loaded > 0 && aux != nullptr && MayChangeSeries(srch, road_class)) {
    int16_t buf_ndx = -1;
    s = search_map_buff_for_diff_series_adj(&posn, tile, cache, loaded, other->in_cur_map, skip_posn, aux, cfg,
                                            road_class, &buf_ndx, &goal);
    if (s == MDB_OK) {
      s = RTE_add_map(wa, &cache->map_buf[buf_ndx], &found, 1);
      if (s == MDB_OK) {
        added_buf = buf_ndx;
        if (road_class == 0) ++srch->series_chg_cnt;
      } else {
        error = s;
      }
    } else if (s != MDB_NONE) {
      error = s;
    }
  }
  // Has to wait until both buffer searches are done, because the second one still reads the loaded
  // candidates.
  CloseLoaded(cache, loaded, added_buf >= 0 ? &cache->map_buf[added_buf] : nullptr);
  // Last, the nearest node in the caller's map.
  if (found < 0 && error == MDB_OK && caller_open && wa->stop_map >= 0 && cfg != nullptr && level >= cfg->fallback_lvl) {
    MDB_uline_type line;
    if (rte_find_nrst_node(cfg, &line, caller, &posn, &goal, 1, 0, 0, cfg->guid_dist, road_class == 0 ? 1 : 0, 0) ==
        MDB_OK)
      found = wa->stop_map;
  }
  if (error == MDB_OK && found >= 0 && (goal.node_a != 0xFFFFFFFF || goal.node_b != 0xFFFFFFFF)) {
    MDB_rte_nod_wa_type* target = RTE_get_map(wa, found, 1);
    if (target == nullptr) return MDB_FAIL;
    // Uses the cosine held for the whole calculation, not one computed for the border node's
    // latitude.
    RTE_position_factor_type const factor{wa->cos_lat};
    error = convert_goal_to_adj(&goal, target, &factor, &posn, level, nullptr, out, cnt);
    if (error == MDB_OK) *ndx = found;
  }
  if (error != MDB_OK) return error;
  // A tile may be found and still give no record, when its nodes lie below the requested level;
  // that counts as none.
  return *cnt == 0 ? MDB_NONE : MDB_OK;
}

bool rte_multi_map_adjacency_possible(RTE_wa_type const* wa, MDB_rte_nod_wa_type const* tile) {
  // The steps of rte_get_multi_map_adjacency in turn (its estimate and the other series need
  // the auxiliary work area, its last step the caller's map).
  if (wa->budget_wa != nullptr || wa->stop_map_ctx != nullptr) return true;
  // Without the two map work areas only the cache and the loader can supply a neighbour. The
  // checks open no tile: true means a try is worthwhile and promises nothing, while false means
  // rte_get_multi_map_adjacency has no source left.
  RTE_map_cache_type const* cache = &wa->maps;
  uint16_t const max_maps = wa->cfg != nullptr ? wa->cfg->map_slot_cnt : cache->max_maps;
  if (wa->map_nod_cb != nullptr && cache->map_buf != nullptr && cache->map_cnt < static_cast<int32_t>(max_maps))
    return true;
  for (RTE_map_cache_node_type const* n = cache->node_list; n != nullptr; n = n->next)
    if (n->map_id != tile->map_id) return true;
  return false;
}

// The variant driven by a request record and not by a route calculation. *out_wa is either a
// cached tile or a loaded candidate still in the map buffer; the latter stays open, and adding or
// closing it falls to the caller. It is also set with MDB_NO_ROOM, so the caller then holds a tile
// without records.
unsigned rte_get_edge_adjacency(MDB_rte_node_info_type const* border, MDB_rte_nod_wa_type* tile,
                                uint8_t const* heading, RTE_edge_transit_req_type* req, MDB_rte_nod_wa_type** out_wa,
                                MDB_adj_node_info_type* out, uint8_t mode, uint8_t* cnt) {
  using namespace rte_edge_nodes;
  *cnt = 0;
  *out_wa = nullptr;
  RTE_map_cache_type* cache = req->cache;
  if (cache == nullptr) return MDB_NONE;
  // The border node's position is what the neighbour's edge tables list; the position ahead
  // only chooses the tiles (every tile along the border holds the border itself).
  scposn_type const edge = border->posn;
  scposn_type posn = edge;
  if (heading != nullptr) rte_estimate_position(&req->factor, &edge, *heading, kEstimateMetres, &posn);
  MDB_rte_goal_type goal;
  mdb_initialize_goal_type(&goal, 0);
  // Cleared explicitly because the nodes are tested below to see whether a search filled them.
  goal.node_a = goal.node_b = 0xFFFFFFFF;
  MDB_rte_nod_wa_type* found = nullptr;
  MDB_rte_nod_wa_type* loaded_hit = nullptr;  // a candidate of the map buffer
  if (cache->node_list != nullptr) {
    int16_t ndx = -1;
    unsigned const s =
        search_cache_for_same_series_adj(&posn, tile, 0, cache, nullptr, nullptr, &ndx, &goal, req->transit, &edge);
    if (s == MDB_OK) {
      // If the tile cannot be fetched after all, found stays null and the loader gets its turn.
      found = rte_get_map(cache, ndx, 1, nullptr);
    } else if (s != MDB_NONE) {
      return s;
    }
  }
  if (found == nullptr && req->map_cb != nullptr && cache->map_buf != nullptr) {
    // The loader fills the cache's map buffer; whether the tile found may join the cache is
    // the caller's to answer (a full cache refuses it there).
    int32_t room = cache->max_buf_maps != 0 ? int32_t{cache->max_buf_maps}
                                            : static_cast<int32_t>(cache->max_maps) - cache->map_cnt;
    // The loader takes the room as one byte; without the cap, 256 would be passed as 0.
    if (room > 255) room = 255;
    if (room > 0) {
      uint8_t loaded = req->map_cb(&posn, cache->node_list, cache->map_buf, static_cast<uint8_t>(room),
                                   tile->series_id, req->map_ud);
      if (loaded > room) loaded = static_cast<uint8_t>(room);
      int16_t buf_ndx = -1;
      unsigned s = search_map_buff_for_same_series_adj(&posn, tile, 0, cache, loaded, 0, nullptr, &buf_ndx, &goal,
                                                       req->transit, &edge);
      if (s == MDB_NONE && req->aux_map != nullptr) {
        // A walk goes on along roads: the road line types, as from a link of road class 0.
        s = search_map_buff_for_diff_series_adj(&posn, tile, cache, loaded, 0, nullptr, req->aux_map, req->cfg, 0,
                                                &buf_ndx, &goal, req->transit);
      }
      if (s == MDB_OK) loaded_hit = found = &cache->map_buf[buf_ndx];
      // Closing comes before the error return so that a failed search leaves no unused candidate
      // open.
      CloseLoaded(cache, loaded, loaded_hit);
      if (s != MDB_OK && s != MDB_NONE) return s;
    }
  }
  // Gives up a result: a loaded candidate is closed, while a cached tile stays with the cache. The
  // error path below calls it for the closing alone and returns its own code.
  auto const nothing = [&]() {
    if (loaded_hit != nullptr && (loaded_hit->wa_flags & 1)) MDB_close_rte_nod_work_area(loaded_hit);
    return MDB_NONE;
  };
  if (found == nullptr) return MDB_NONE;
  bool const a = goal.node_a != 0xFFFFFFFF, b = goal.node_b != 0xFFFFFFFF;
  if (!a && !b) return nothing();
  *out_wa = found;
  // mode acts as the number of records the caller has room for: 0 refuses any result, 1 refuses a
  // goal with two nodes, and larger values take both.
  if (mode == 0 || (mode == 1 && a && b)) return MDB_NO_ROOM;
  // Distances are measured from the border node itself, not from the point moved ahead, and level
  // 0 lets nodes of every level through.
  if (unsigned const s = convert_goal_to_adj(&goal, found, &req->factor, &edge, 0, nullptr, out, cnt)) {
    *out_wa = nullptr;
    nothing();
    return s;
  }
  if (*cnt == 0) {
    *out_wa = nullptr;
    return nothing();
  }
  return MDB_OK;
}

// Both a north or south side and an east or west side have to be near; being close to one side
// alone is just an edge.
uint8_t rte_edge_node_at_tile_corner(MDB_rte_nod_wa_type const* tile, scposn_type const* posn) {
  // Box sides lie on the 24-bit grid; a border node's precision bits may put it up to one unit
  // of that grid off its side.
  constexpr int64_t kSideReach = 0x100;
  MDB_bbox_type const& b = tile->map_bbox;
  auto near = [](int32_t v, int32_t side) {
    // The 64-bit difference cannot overflow for positions at opposite ends of the range. The
    // limits are exclusive: 0xFF units off a side is near, 0x100 is not.
    int64_t const d = int64_t{v} - side;
    return d > -kSideReach && d < kSideReach;
  };
  bool const ns = near(posn->lat, b.north) || near(posn->lat, b.south);
  bool const ew = near(posn->lon, b.east) || near(posn->lon, b.west);
  return ns && ew ? 1 : 0;
}

// Looks for a further tile at a corner, where more than two can meet. Only tiles of the same
// series and family are considered, always at the exact border position, and those in passed are
// left out.
unsigned rte_get_corner_adjacency(RTE_wa_type* wa, RTE_srch_wa_type* srch, MDB_adj_node_info_type* out,
                                  MDB_rte_node_info_type const* border_node, uint8_t level, MDB_rte_nod_wa_type* tile,
                                  int16_t const* passed, uint8_t passed_cnt, uint8_t* cnt, int16_t* ndx) {
  using namespace rte_edge_nodes;
  *cnt = 0;
  RTE_map_cache_type* cache = &wa->maps;
  MDB_rte_cfg_type const* cfg = wa->cfg;
  scposn_type const posn = border_node->posn;
  RTE_map_cache_stats_type* stats = wa->stats != nullptr ? &wa->stats->map_cache : nullptr;
  // The map ids of the tiles passed (the loaded candidates are not in the cache yet).
  uint32_t passed_ids[8];
  // Slots are turned into map ids because loaded candidates have no slot to compare. At most eight
  // are kept, and a slot without a cache entry is skipped.
  uint8_t id_cnt = 0;
  for (uint8_t i = 0; i < passed_cnt && id_cnt < 8; ++i)
    if (RTE_map_cache_node_type const* n = rte_get_map_cache_node(cache, passed[i])) passed_ids[id_cnt++] = n->map_id;
  MDB_rte_goal_type goal;
  mdb_initialize_goal_type(&goal, 0);
  int16_t found = -1;
  unsigned s = CacheSameSeries(&posn, tile, level, cache, wa->stop_map_ctx, stats, passed_ids, id_cnt, &found, &goal);
  if (s != MDB_OK && s != MDB_NONE) return s;
  // Else the candidates the host loads.
  uint16_t const max_maps = cfg != nullptr ? cfg->map_slot_cnt : cache->max_maps;
  if (found < 0 && wa->map_nod_cb != nullptr && cache->map_buf != nullptr &&
      cache->map_cnt < static_cast<int32_t>(max_maps)) {
    int32_t room = static_cast<int32_t>(max_maps) - cache->map_cnt;
    uint8_t const per_call = cfg != nullptr ? cfg->maps_cached : 0;
    if (room > per_call) room = per_call;
    uint8_t loaded = 0;
    if (room > 0)
      loaded = wa->map_nod_cb(&posn, cache->node_list, cache->map_buf, static_cast<uint8_t>(room), tile->series_id,
                              wa->map_nod_ud);
    if (loaded > room) loaded = static_cast<uint8_t>(room);
    scposn_type const* goal_posn = srch->goal != nullptr ? &srch->goal->posn : nullptr;
    int16_t buf_ndx = -1;
    s = BufferSameSeries(&posn, tile, level, cache, loaded, rte_other_srch(wa, srch)->in_cur_map, goal_posn,
                         passed_ids, id_cnt, &buf_ndx, &goal);
    if (s == MDB_OK) s = RTE_add_map(wa, &cache->map_buf[buf_ndx], &found, 1);
    // The chosen candidate is spared only if it also joined the cache; after a failed lookup or a
    // failed add, every candidate marked for closing is closed. The error is returned only after
    // this loop.
    for (uint8_t i = 0; i < loaded; ++i)
      if ((s != MDB_OK || i != buf_ndx) && (cache->map_buf[i].wa_flags & 1))
        MDB_close_rte_nod_work_area(&cache->map_buf[i]);
    if (s != MDB_OK && s != MDB_NONE) return s;
  }
  if (found < 0 || (goal.node_a == 0xFFFFFFFF && goal.node_b == 0xFFFFFFFF)) return MDB_NONE;
  MDB_rte_nod_wa_type* target = RTE_get_map(wa, found, 1);
  if (target == nullptr) return MDB_FAIL;
  RTE_position_factor_type const factor{wa->cos_lat};
  if (unsigned const e = convert_goal_to_adj(&goal, target, &factor, &posn, level, nullptr, out, cnt)) return e;
  *ndx = found;
  return *cnt == 0 ? MDB_NONE : MDB_OK;
}

// Finds one particular map, in the cache or through the loader. A map that was just loaded is
// handed back from the map buffer, still open and not added to the cache, so the caller has to add
// or close it.
unsigned rte_get_matching_map(uint32_t map_id, scposn_type const* posn, RTE_map_cache_type* cache,
                              RTE_map_nod_cb_type callback, void* user_data, MDB_rte_nod_wa_type** out) {
  // A map the cache knows but cannot supply is reported as none; the loader is not asked for it
  // again.
  if (rte_get_map_cache_info(cache, map_id) != nullptr) {
    *out = rte_get_map_by_id(cache, map_id, 1, nullptr);
    return *out != nullptr ? MDB_OK : MDB_NONE;
  }
  int32_t room = static_cast<int32_t>(cache->max_maps) - cache->map_cnt;
  if (callback == nullptr || cache->map_buf == nullptr || room <= 0) return MDB_NONE;
  // Starts from the free slots and lowers them to the buffer's own limit, if one is set, and to
  // what one byte holds. With 300 free slots and no buffer limit, 255 are offered.
  if (cache->max_buf_maps != 0 && room > cache->max_buf_maps) room = cache->max_buf_maps;
  if (room > 255) room = 255;
  uint8_t const n = callback(posn, cache->node_list, cache->map_buf, static_cast<uint8_t>(room), 0, user_data);
  MDB_rte_nod_wa_type* found = nullptr;
  for (uint8_t i = 0; i < n && i < room; ++i) {
    MDB_rte_nod_wa_type* wa = &cache->map_buf[i];
    // The first candidate with the wanted id is kept. The others are closed if marked, including a
    // second one with the same id.
    if (found == nullptr && wa->map_id == map_id) {
      found = wa;
    } else if (wa->wa_flags & 1) {
      MDB_close_rte_nod_work_area(wa);
    }
  }
  if (found == nullptr) return MDB_NONE;
  *out = found;
  return MDB_OK;
}
