// The manoeuvre builder's passes that work on the route entries alone: lone map entries
// doubled, same-road entries merged, the totals, lengths in metres, times and fuel of the
// entries; the map-jump kind of a map change and the snapping of a jump onto the map
// entered; the junction-view map and link selection while the route is walked.
#pragma once

#include <cstdint>

#include "MDB_Coordinates.h"
#include "MDB_JunctionViewFile.h"
#include "MDB_JunctionViewPaths.h"
#include "MDB_RouteRecord.h"

struct MDB_rte_cfg_type;
struct MDB_rte_goal_type;
struct MDB_rte_natural_guidance_route_info_type;
struct MDB_rte_jump_type;
struct RTE_wa_type;

// What the builder passes here read and write of the route: its entries (growing up to
// cap) and the header's totals.
struct RTE_mnvr_route_type {
  MDB_rte_node_id_type* entries = nullptr;
  uint32_t cnt = 0;
  uint32_t cap = 0;  // entries that fit below the lowest record stored from the memory's end
  uint32_t first_dist = 0, first_time = 0, first_fuel = 0;  // the partial first link
  uint8_t first_cat = 0, first_lim = 7;  // its speed category and speed-limit step
  uint32_t node_cost = 0;
  uint32_t dist = 0, time = 0, fuel = 0;  // totals written
  // The end of the route's memory (null: nothing is stored below it) and the landmark
  // records stored downwards from there, the newest lowest.
  uint8_t* mem_end = nullptr;
  MDB_rte_natural_guidance_route_info_type* mnvrs = nullptr;
  uint32_t mnvr_cnt = 0;
  // The route's map-transition records: room for trans_cap, trans_cnt written by the jumps.
  MDB_rte_jump_type* trans = nullptr;
  uint32_t trans_cap = 0;
  uint32_t trans_cnt = 0;
  // The first entry whose leaving link lies in an environmental zone.
  uint8_t env_zone_hit = 0;
  uint32_t env_zone_entry = 0xFFFFFFFF;
  // The toll zones met (ids and the entries where each was met), stored below the lowest
  // landmark record; null and 0 when none or without room.
  uint32_t* zone_ids = nullptr;
  uint32_t* zone_entries = nullptr;
  uint32_t zone_cnt = 0;
  // The first entry whose leaving link is a toll link.
  uint8_t toll_hit = 0;
  uint32_t toll_entry = 0xFFFFFFFF;
};

// The entries that fit: cap, and below the lowest record stored from the memory's end.
uint32_t rte_mnvr_room(RTE_mnvr_route_type const* rte);
// Removes the landmark record of entry i (if any) and lowers the entry index of every record
// beyond it, for an entry that is removed.
void rte_mnvr_drop_entry_records(RTE_mnvr_route_type* rte, uint32_t i);

// Bits of a route entry's nl_flags.
constexpr uint32_t kRteNlTurnAngle = 0x3F;
constexpr uint32_t kRteNlFwd = 1u << 6;
constexpr uint32_t kRteNlPreMark = 1u << 7;
constexpr uint32_t kRteNlJumpSide = 1u << 8;
constexpr uint32_t kRteNlLaneShift = 10;
constexpr uint32_t kRteNlLaneMask = 3u << kRteNlLaneShift;
constexpr uint32_t kRteNlJcv = 1u << 12;
constexpr uint32_t kRteNlJumpFlag13 = 1u << 13;
constexpr uint32_t kRteNlFerry = 1u << 16;

// The entry lies in a guidance-restriction stretch whose manoeuvre is given.
bool rte_entry_fixed(MDB_rte_node_id_type const& e);
// The entry is a map-jump entry (type 20 or 21).
bool rte_entry_is_jump(MDB_rte_node_id_type const& e);

// Pass 1: every map the route passes for one node only gets a second entry. 0; 2 no room.
unsigned rte_double_lone_map_entries(RTE_mnvr_route_type* rte);

// Merges entry i into entry i - 1 (lengths, times, fuel and time corrections summed; the
// historical speed averaged by length) and removes it with its landmark record.
void rte_merge_into_previous(RTE_mnvr_route_type* rte, uint32_t i);
// The same-road merge after the main pass: consecutive entries on one link of one road class
// with no manoeuvre, junction view, lane mark or elevation change collapse.
void rte_merge_same_road(RTE_mnvr_route_type* rte, MDB_rte_cfg_type const* cfg);

// Pass 4: lengths to metres, times and fuel from the speeds, and the route's totals. delay
// (may be null) gives the delay of entry i.
using rte_entry_delay_fn = uint32_t (*)(void* user, uint32_t i, MDB_rte_node_id_type const* e);
void rte_mnvr_totals(RTE_wa_type const* wa, RTE_mnvr_route_type* rte, rte_entry_delay_fn delay, void* user);

// The statistics bucket of a speed in mph: 5 mph a bucket, the last one open-ended.
uint8_t rte_spd_dist_bucket(uint32_t mph);

// The travel time in seconds of l metres at s (0.1 m/s).
uint32_t rte_time_at_speed(uint32_t l, uint32_t s);

// A map-transition record of the route.
struct MDB_rte_jump_type {
  scposn_type jump_posn{};
  uint32_t jump_line = 0;
  uint16_t jump_seg_flags = 0;
  uint16_t jump_seg_ndx = 0;
  uint32_t jump_flags = 0;
};
static_assert(sizeof(MDB_rte_jump_type) == 20, "a map-transition record is 20 bytes");

// What the kind of a map jump depends on.
struct rte_jump_maps_type {
  uint16_t series_a = 0, family_a = 0;  // the map of the jump's entry
  uint16_t series_b = 0, family_b = 0;  // the map of the next entry
  uint8_t has_cur = 0;                  // the calculation has a current map
  uint8_t a_is_cur = 0, b_is_cur = 0;
};
// The jump kind 0-4 of a map-jump entry at node (jump_node forces 4; node_bits the graph's
// node index bits).
uint8_t rte_map_jump_kind(rte_jump_maps_type const* maps, uint32_t node, uint32_t jump_node, uint8_t node_bits,
                          uint32_t nl_flags);

// Takes a jump snapped onto a link of the map entered (goal) into entry e and the transition
// record: target is the node the jump reaches. 0, with *angle the snapped link's heading
// from that node; 1 when target is neither end of the snapped link.
unsigned rte_take_jump_goal(MDB_rte_goal_type const* goal, uint32_t target, MDB_rte_node_id_type* e,
                            MDB_rte_jump_type* trans, uint8_t* angle);

// The junction-view selection while the route is walked.
struct jcv_wa_tag_type {
  MDB_jcv_wa_type jv_wa;
  MDB_jcv_map_wa_type jv_map;
  uint8_t jv_map_ok = 0;
  mdb_jcv_link_info_ws_tag_type jv_link;
  uint8_t jv_link_ok = 0;
};
// Initialises sel for a walk (no map looked up yet).
void rte_jcv_sel_init(jcv_wa_tag_type* sel);
// Looks the map up when it differs from the last one: 0 (also when the map has no junction
// views) or the reader's error; the link selection is reset.
uint32_t update_jcv_map_wa(jcv_wa_tag_type* sel, MDB_jcv_file_cb_type file_cb, void* user, uint32_t map_id);
// Looks the link up when it differs from the last one: 0 (also when it has no paths) or the
// reader's error.
uint32_t update_jcv_link_wa(jcv_wa_tag_type* sel, uint32_t link_id);
