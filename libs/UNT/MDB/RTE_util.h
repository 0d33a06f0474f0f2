// Speed utilities of the route calculation: the base speeds of the eight speed categories. A
// link's speed is its category's base plus 5 per step of its limit index, in miles or
// kilometres per hour as the link says.
#pragma once

#include <cstdint>

extern uint8_t const RTE_speed_base_mph[8];
extern uint8_t const RTE_speed_base_kph[8];
