// Which maps a route request's start and goal are located in: the candidate maps the client
// enumerates (routable, near the start or the goal, each map once), their order of trial, the
// base map among them, the rule by which a nearer candidate beats the best so far, and whether
// the start's and the goal's maps are joined by a chain of overlapping maps: the decisions
// around the snapping of the ends onto the road (RTE_RouteStart.h).
#pragma once

#include <cstdint>

#include "MDB_Frame.h"

struct MDB_rte_cfg_type;

// The client's map enumeration: fills the next candidate (first is 1 on the first call);
// non-zero when there are no more.
using MDB_rte_map_enum_cb_type = uint8_t (*)(uint8_t first, MDB_rte_map_info_type* info, MDB_bbox_type const* start_box,
                                             MDB_bbox_type const* goal_box, MDB_rte_cfg_type const* cfg, void* ud);
// The client's optional predicate that marks preferred maps.
using MDB_rte_map_pred_type = uint8_t (*)(MDB_rte_map_info_type const* info, void* ud);

// Ordering of candidates (negative: a first): preferred first, base maps last, higher
// priority, the preferred product, products 17 and 22 and then the lower product id, within a
// product the higher release and family, then the map whose bounds contain its sort position,
// then record order.
int cmp_maps(MDB_rte_map_info_type const* a, MDB_rte_map_info_type const* b);

// Enumerates the candidates into out (room for cap): a candidate is kept when it is routable,
// not a map already kept and its bounds overlap a search box; every routable new map counts in
// the configuration's map_slot_cnt (capped by the node index bits), and maps of another
// product or family than the first detailed one set mixed_families. 0, or 2 when a candidate
// does not fit.
unsigned rte_collect_candidate_maps(MDB_rte_map_enum_cb_type cb, void* ud, MDB_bbox_type const* start_box,
                                    MDB_bbox_type const* goal_box, MDB_rte_cfg_type* cfg, MDB_rte_map_info_type* out,
                                    uint32_t cap, uint32_t* cnt, MDB_rte_map_pred_type pred, void* pred_ud);

// The base map to open: the first base candidate, replaced by a later one with smaller bounds
// in both extents or by the start's map; -1 without a base candidate.
int rte_choose_base_map(MDB_rte_map_info_type const* maps, uint32_t cnt, uint32_t start_map_id);

// The best snapped end so far, and one candidate's result, for the winner rule.
struct RTE_end_best_type {
  uint8_t has_best = 0;
  uint32_t dist = 0;  // off-road distance, semicircles
  uint8_t inside = 0;  // the best lies inside its map's bounds
  uint8_t is_base = 0;
  uint16_t product_id = 0;
  uint16_t family_id = 0;
  uint8_t inside_detail_taken = 0;  // a detailed map with the end inside its bounds has won
};
struct RTE_end_candidate_type {
  uint32_t dist = 0;
  uint8_t is_base = 0;
  uint16_t product_id = 0;
  uint16_t family_id = 0;
  uint8_t known_line = 0;  // the caller's known line belongs to this map
};

// Whether a candidate map is skipped before its nearest-node search: with a best end, a base
// map while the best lies within 32101 units of the road, and a map of another product or
// family while the best lies inside its map within 53500 units.
bool rte_skip_candidate_map(RTE_end_best_type const* best, MDB_rte_map_info_type const* map);
// Whether the candidate's end replaces the best: the first and a known-line candidate always
// win, a candidate not nearer never; nearer within the best's product and family wins; a base
// map must be nearer by more than 32100 units and wins only when the best lies outside its map
// and no detailed inside winner was taken; another product wins when the best lies outside its
// map or it is nearer by more than 53500. For the goal (start_product given) a best inside its
// map and of the start map's product stays against a base map or another product.
bool rte_candidate_wins(RTE_end_best_type const* best, RTE_end_candidate_type const* cand,
                        uint16_t const* start_product);
// Records a winner into the best.
void rte_take_winner(RTE_end_best_type* best, RTE_end_candidate_type const* cand, uint8_t inside);

// Whether the start's and the goal's maps count as joined before any chain is built: yes
// without an open base map, when the base map is the start's or the goal's map, or when both
// ends lie in one map; otherwise (0) the chain of overlapping maps decides.
uint8_t rte_maps_joined_at_once(uint8_t have_base, uint32_t base_map_id, uint32_t start_map_id, uint32_t goal_map_id);

// Whether the start's map (index start_ndx of bounds) reaches the goal's bounds through a chain
// of overlapping maps. order is scratch room for cnt indexes.
uint8_t rte_maps_chain_joined(MDB_bbox_type const* bounds, uint32_t cnt, uint32_t start_ndx,
                              MDB_bbox_type const* goal_bounds, uint32_t* order);
