#include "MDB_SpeedLimits.h"

#include "MDB_Frame.h"
#include "RTE_util.h"

namespace mdb_speed_limits {

// The speed range of a category on a link without a limit.
void Range(uint8_t cat, uint8_t mph, uint8_t* lo, uint8_t* hi) {
  uint8_t const* base = mph ? RTE_speed_base_mph : RTE_speed_base_kph;
  bool const plus_one = !mph || cat == 1 || cat == 2 || cat == 3 || cat == 4 || cat == 7;
  *lo = static_cast<uint8_t>(cat == 0 ? 0 : base[cat] + (plus_one ? 1 : 0));
  if (cat == 7) {
    *hi = 254;
  } else {
    *hi = static_cast<uint8_t>(base[cat + 1] - ((mph && (cat == 4 || cat == 5)) ? 1 : 0));
  }
}

// A conditional limit: 255 for step 7, else its speed.
unsigned Conditional(uint8_t cat, uint8_t step, uint8_t mph, uint8_t* lmt, uint8_t* lmt_mph) {
  if (step == 7) {
    *lmt = 255;
    return MDB_OK;
  }
  *lmt_mph = mph;
  return MDB_get_speed_lmt(cat, step, mph, lmt);
}

}  // namespace mdb_speed_limits

unsigned MDB_get_speed_lmt(uint8_t cat, uint8_t step, uint8_t mph, uint8_t* speed) {
  if (cat >= 8 || step >= 7 || !speed) return MDB_FAIL;
  if (cat == 7 && step == 6) {
    *speed = 254;
    return MDB_OK;
  }
  *speed = static_cast<uint8_t>(5 * step + (mph ? RTE_speed_base_mph : RTE_speed_base_kph)[cat]);
  return MDB_OK;
}

unsigned get_speed_lmt_info(uint8_t cat, uint8_t step, uint8_t mph, uint8_t cat2, uint8_t step2, uint8_t mph2,
                            uint8_t cat3, uint8_t step3, uint8_t mph3, MDB_speed_lmt_info_type* out) {
  out->spd_mph = mph;
  if (cat == 8) {
    out->spd_min = 0;
    out->spd_max = 255;
  } else if (cat > 8) {
    return MDB_FAIL;
  } else if (step == 7) {
    mdb_speed_limits::Range(cat, mph, &out->spd_min, &out->spd_max);
  } else {
    uint8_t v = 0;
    unsigned const s = MDB_get_speed_lmt(cat, step, mph, &v);
    out->spd_max = v;
    out->spd_min = v >= 254 ? 0 : v;
    if (s != MDB_OK) return s;
  }
  if (unsigned const s = mdb_speed_limits::Conditional(cat2, step2, mph2, &out->lmt2, &out->lmt2_mph)) return s;
  return mdb_speed_limits::Conditional(cat3, step3, mph3, &out->lmt3, &out->lmt3_mph);
}
