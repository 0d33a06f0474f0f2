// Truck routing: the vehicle of the route configuration (dimensions, weights, trailers,
// hazardous goods, tunnel category) against the limits that restrictions carry, as
// transport information of a transport restriction or as transport modifiers of an area
// speed; and the accessors that turn a transport value into a number for display.
#pragma once

#include <cstdint>

#include "MDB_RestrictionData.h"

struct MDB_rte_cfg_type;

// What a transport value holds.
enum : uint8_t {
  MDB_TRANS_VALUE_NONE = 0,
  MDB_TRANS_VALUE_WEIGHT = 1,
  MDB_TRANS_VALUE_LENGTH = 2,
  MDB_TRANS_VALUE_PACKED_HAZARD = 3,
  MDB_TRANS_VALUE_SPEED = 4,
  MDB_TRANS_VALUE_PERCENT = 5,
};

uint8_t MDB_get_transport_value_type(MDB_rte_transport_type const* trans);
float MDB_get_transport_value_as_weight(MDB_rte_transport_type const* trans);  // tonnes
float MDB_get_transport_value_as_length(MDB_rte_transport_type const* trans, uint8_t* unit_out);  // metres
uint8_t MDB_get_transport_value_as_packed_hazard(MDB_rte_transport_type const* trans);
uint8_t MDB_get_transport_value_as_speed(MDB_rte_transport_type const* trans, uint8_t* unit_out);
int8_t MDB_get_transport_value_as_percent(MDB_rte_transport_type const* trans);

// The vehicle's tunnel restriction level 12-15, or 0.
uint8_t MDB_get_transport_tunnel_category_restriction_level(MDB_rte_cfg_type const* cfg);

// One transport modifier: *cost_out 0 when the vehicle passes, 0xFFFFFFFF when restricted.
void get_trans_mod_cost(mdb_rte_trans_mod_type_tag const* mod, MDB_rte_cfg_type const* cfg, uint32_t* cost_out);

// Whether a truck with hazardous goods ignored ignores the restriction (usage, speed,
// money and hazard records); 1 ignore.
uint8_t rte_hazmat_ignores_restriction(MDB_rte_cfg_type const* cfg, MDB_rte_restriction_type const* restr,
                                       MDB_rte_transport_type const* trans);
// Whether a transport restriction (type 17) does not concern the configured vehicle at the
// position checked (trans may be null: no transport information); 1 ignore, 0 applies.
uint8_t rte_transport_restriction_ignored(MDB_rte_cfg_type const* cfg, MDB_rte_restriction_type const* restr,
                                          MDB_rte_transport_type const* trans, scposn_type const* posn);
