// What passing a node and climbing a link cost the route search beside driving the link: the
// turn from the arriving onto the leaving link, crossing roads of higher speed categories,
// traffic lights and signs, the climb along a link, and the distance from a track the route
// should follow. Costs are in the unit of the cost model (0 distance, 1 time, 2 fuel).
//
// Headings are in 256 steps a turn, clockwise from north. head_in is the heading of the
// arriving link's adjacency at the node (pointing back along that link), head_out the heading
// of the leaving link's adjacency; the turn angle is head_out - (head_in + 128): 0 straight
// on, 64 a right turn, 128 a U-turn. In a search that runs back from the goal (rev set) the
// two links exchange roles.
#pragma once

#include <cstdint>

struct RTE_wa_type;
struct MDB_rte_nod_wa_type;
struct MDB_adj_node_info_type;
struct scposn_type;

// The cost of a turn; *uturn_out (optional) is set to 1 when the turn is a U-turn that the
// node allows (more than two adjacencies, no roundabout, and one-way links or a minimum
// distance configured), else 0.
uint32_t RTE_get_turn_cost(RTE_wa_type const* wa, MDB_rte_nod_wa_type const* nod_wa, uint8_t mode, uint8_t cat_in,
                           uint8_t cat_out, uint8_t lim_in, uint8_t lim_out, uint8_t mph_in, uint8_t mph_out,
                           uint8_t class_in, uint8_t class_out, uint8_t head_in, uint8_t head_out, uint8_t oneway_in,
                           uint8_t oneway_out, uint8_t round_in, uint8_t round_out, uint8_t prio_in, uint8_t prio_out,
                           uint8_t rev, uint8_t adj_cnt, uint8_t* uturn_out);
// The cost of passing a node that other roads cross at about right angles (the node's
// adjacencies adjs, the arriving and leaving links among them).
uint32_t rte_get_node_traversal_cost(RTE_wa_type const* wa, MDB_adj_node_info_type const* adjs, uint8_t adj_cnt,
                                     uint8_t mode, uint8_t head_in, uint8_t head_out, uint8_t class_in,
                                     uint8_t class_out, uint8_t cat_in, uint8_t lim_in, uint8_t mph_in,
                                     uint8_t cat_out, uint8_t lim_out, uint8_t mph_out, uint8_t rev);
// A pedestrian's turn: 0 along the same link, cost when the two adjacencies' headings lie
// within 95 steps of each other, else 0.
uint32_t rte_get_ped_turn_cost(MDB_adj_node_info_type const* from, MDB_adj_node_info_type const* to, uint32_t cost);
// Traffic lights and traffic signs (kinds 2 and 3) at a node whose highest road class is
// class_node; 0 unless traffic-control costs are enabled and the vehicle is no pedestrian.
uint32_t rte_get_traffic_light_cost(RTE_wa_type const* wa, MDB_rte_nod_wa_type const* nod_wa, uint8_t has_light,
                                    uint8_t class_in, uint8_t class_out, uint8_t class_node, uint8_t head_in,
                                    uint8_t head_out, uint8_t rev);
uint32_t rte_get_traffic_sign_cost(RTE_wa_type const* wa, MDB_rte_nod_wa_type const* nod_wa, uint8_t sign_kind,
                                   uint8_t class_in, uint8_t class_out, uint8_t class_node, uint8_t unused_a,
                                   uint8_t unused_b, uint8_t rev);
// Metres from the position to the nearest segment of the configured track; 0 without a track.
uint32_t rte_get_trk_cost(RTE_wa_type const* wa, scposn_type const* posn);
// The climb cost of a link of length metres from elevation elev_from to elev_to; the link's
// speed category, limit index, mph flag and speed (0.1 m/s, 0 unknown) turn it into time.
uint32_t RTE_get_elevation_cost(RTE_wa_type const* wa, int32_t elev_from, int32_t elev_to, uint32_t length,
                                uint8_t cat, uint8_t lim, uint8_t mph, uint16_t speed);
