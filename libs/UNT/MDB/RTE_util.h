// Speed utilities of the route calculation: a whole speed turned into the speed pair
// (speed category and limit index) that links and restrictions carry.
#pragma once

#include <cstdint>

// Speed in whole km/h (is_mph 0) or mph to its category (0-7) and limit index: the
// category whose range holds the speed, the index the number of 5-unit steps above the
// category's base speed; category 7 above 155 km/h or 105 mph gets index 5.
void rte_convert_speed_to_spd_cat_lmt(uint32_t speed, uint8_t is_mph, uint8_t* cat, uint8_t* lim);
