// Speed utilities of the route calculation: the base speeds of the eight speed categories. A
// link's speed is its category's base plus 5 per step of its limit index, in miles or
// kilometres per hour as the link says. And a whole speed turned into that speed pair.
#pragma once

#include <cstdint>

extern uint8_t const RTE_speed_base_mph[8];
extern uint8_t const RTE_speed_base_kph[8];

// Speed in whole km/h (is_mph 0) or mph to its category (0-7) and limit index: the
// category whose range holds the speed, the index the number of 5-unit steps above the
// category's base speed; category 7 above 155 km/h or 105 mph gets index 5.
void rte_convert_speed_to_spd_cat_lmt(uint32_t speed, uint8_t is_mph, uint8_t* cat, uint8_t* lim);
