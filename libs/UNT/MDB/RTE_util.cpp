#include "RTE_util.h"

uint8_t const RTE_speed_base_mph[8] = {0, 5, 20, 30, 40, 55, 65, 80};
uint8_t const RTE_speed_base_kph[8] = {0, 10, 30, 50, 70, 90, 100, 130};
