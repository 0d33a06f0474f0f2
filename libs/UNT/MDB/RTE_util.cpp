#include "RTE_util.h"

uint8_t const RTE_speed_base_mph[8] = {0, 5, 20, 30, 40, 55, 65, 80};
uint8_t const RTE_speed_base_kph[8] = {0, 10, 30, 50, 70, 90, 100, 130};

namespace rte_util {

// The highest speed of categories 0-6 in each unit; faster is category 7.
constexpr uint8_t kTopKph[7] = {10, 30, 50, 70, 90, 100, 130};
constexpr uint8_t kTopMph[7] = {5, 20, 30, 40, 54, 64, 80};

}  // namespace rte_util

void rte_convert_speed_to_spd_cat_lmt(uint32_t speed, uint8_t is_mph, uint8_t* cat, uint8_t* lim) {
  uint8_t const* top = is_mph ? rte_util::kTopMph : rte_util::kTopKph;
  uint8_t const* base = is_mph ? RTE_speed_base_mph : RTE_speed_base_kph;
  uint8_t c = 0;
  while (c < 7 && speed > top[c]) ++c;
  *cat = c;
  if (c == 7 && speed > (is_mph ? 105u : 155u)) {
    *lim = 5;
  } else {
    *lim = static_cast<uint8_t>((speed - base[c]) / 5);
  }
}
