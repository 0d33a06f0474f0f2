// Landmarks on manoeuvres: the landmark slots a manoeuvre carries (junction landmarks and
// stored landmarks of its node), the candidate list they are gathered in, how candidates
// are filtered, ordered and copied onto a manoeuvre, and the elevation comparison that
// decides whether two route entries may merge.
#pragma once

#include <cstdint>

struct MDB_rte_cfg_type;
struct MDB_rte_natural_guidance_info_type;

struct MDB_rte_natural_guidance_node_type {
  uint32_t ng_id = 0;
  uint32_t ng_node = 0xFFFFFFFF;
  uint32_t ng_poi = 0;
  uint16_t ng_attrs = 0;
  uint8_t ng_kind = 0;
  uint8_t ng_valid = 0;
};
static_assert(sizeof(MDB_rte_natural_guidance_node_type) == 16, "a landmark slot is 16 bytes");

// The landmarks of one route entry, stored downwards from the end of the route's memory.
struct MDB_rte_natural_guidance_route_info_type {
  MDB_rte_natural_guidance_node_type ng_slots[4];
  uint16_t ng_entry = 0;
  uint8_t ng_cnt = 0;
  uint8_t ng_rsrvd = 0;  // the record's last byte: named, so that a copied record carries no stray byte
};
static_assert(sizeof(MDB_rte_natural_guidance_route_info_type) == 68, "a landmark record is 68 bytes");

constexpr uint8_t kRteLandmarkCandMax = 10;

// The candidates gathered at a node, waiting for the manoeuvre they belong to.
struct rte_lm_cand_list_type {
  MDB_rte_natural_guidance_node_type lm_cand[kRteLandmarkCandMax];
  uint8_t lm_cand_cnt = 0;
  uint16_t lm_entry = 0;   // the route entry the candidates belong to
  uint32_t lm_pending = 0; // route entries still covered by their restriction, plus one
  uint8_t hist_speed = 0;  // of the stretch before the node
  uint8_t road_class = 0;
};

// What the junction landmarks of a route node are derived from.
struct rte_jlm_input_type {
  uint32_t node = 0xFFFFFFFF;
  uint16_t entry = 0;
  uint8_t node_kind = 0;  // 1 from the node extension, 2 and 3 from a usage restriction
  uint32_t in_link = 0xFFFFFFFF, out_link = 0xFFFFFFFF;
  uint8_t in_w_b12 = 0, out_w_b12 = 0;
  uint8_t in_class = 0, out_class = 0;      // class codes of the link types
  uint32_t in_flags = 0, out_flags = 0;     // adj_flags of their records at the node
  uint8_t in_attr = 0, out_attr = 0;        // guidance attributes at the node
  uint8_t in_ring = 0, out_ring = 0;        // roundabout links
  uint8_t choice_cnt = 0, dual_t = 0, ramp_others = 0, no_mnvr_restr = 0, ahead_far_cnt = 0;
};
// Adds the junction landmarks of the node to rec (while slots are free).
void rte_add_junction_landmarks(MDB_rte_natural_guidance_route_info_type* rec, rte_jlm_input_type const* in);

// Ordering for a sort: by point-of-interest value when both have one, else by attribute
// bits 0-3.
int compare_landmarks(MDB_rte_natural_guidance_node_type const* a, MDB_rte_natural_guidance_node_type const* b);

// 1 when the two elevations (-32768 unknown) differ: exactly one unknown, or both known and
// at least the configuration's elevation step apart; else 0.
uint8_t compare_elevations(int16_t a, int16_t b, MDB_rte_cfg_type const* cfg);

// Gathers a stored landmark of the node: status is the landmark read's result (3: none in
// the wanted language, skipped). Beyond ten candidates nothing is gathered. further: the
// route entries the landmark's restriction still covers (0 none). 0 or status.
unsigned rte_gather_landmark(rte_lm_cand_list_type* list, unsigned status,
                             MDB_rte_natural_guidance_info_type const* info, uint32_t node, uint8_t kind,
                             uint32_t further);

// Attaches the candidates to route entry `entry` of manoeuvre type `type` whose record is
// rec: filtered, sorted, the largest copied into the free slots. Returns 1 when the record
// is to be given back (type 0, or no landmark in it afterwards).
uint8_t rte_attach_landmarks(rte_lm_cand_list_type* list, MDB_rte_natural_guidance_route_info_type* rec,
                             uint16_t entry, uint8_t type);
