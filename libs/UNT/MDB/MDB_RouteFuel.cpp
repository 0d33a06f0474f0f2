#include "MDB_RouteFuel.h"

#include <algorithm>

#include "MDB_RouteConfig.h"
#include "RTE_WorkArea.h"
#include "RTE_util.h"

namespace mdb_route_fuel {

constexpr uint8_t kMphStart[8] = {0, 1, 4, 6, 8, 11, 13, 16};
constexpr uint8_t kKphStart[8] = {0, 2, 6, 10, 14, 18, 20, 26};

// The two sections of the tables.
constexpr unsigned kMphRows = 23, kMphCols = 29, kMphCruise = 10;
constexpr unsigned kKphRows = 33, kKphCols = 41, kKphCruise = 12;
constexpr unsigned kKphTableStart = kMphRows * kMphCols;  // 667 rates
constexpr unsigned kKphPairsStart = 2 * kMphRows;         // byte 46

constexpr uint32_t kMphCruiseRates[kMphRows] = {24,  29,  38,  43,  53,  58,  68,  77,  87,  87,  97,  107,
                                                126, 131, 155, 180, 204, 233, 267, 301, 340, 379, 423};
constexpr uint32_t kKphCruiseRates[kKphRows] = {24,  29,  34,  38,  43,  48,  48,  53,  58,  63,  68,
                                                73,  82,  87,  92,  92,  97,  102, 111, 121, 131, 136,
                                                141, 160, 175, 189, 204, 219, 233, 248, 262, 277, 292};
// Standing (speed index 0) in the mph section.
constexpr uint32_t kMphStandingRates[kMphCols] = {24, 23, 22, 21, 20, 19, 19, 20,  20,  22,  24,  27,  30,  35,  40,
                                                  47, 54, 63, 73, 84, 97, 111, 127, 144, 163, 184, 206, 231, 257};

// Beside the rows above, speeding up costs the cruising rate plus a term that grows with
// the speed and with the square of the acceleration; braking saves a share of the cruising
// rate that grows with the speed, down to nothing (from about four half-mph a step at the
// top speed).
constexpr std::array<uint32_t, 2020> BuildConsumptions() {
  std::array<uint32_t, 2020> t{};
  for (unsigned s = 0; s < kMphRows; ++s) {
    for (unsigned a = 0; a < kMphCols; ++a) {
      uint32_t const c = kMphCruiseRates[s];
      uint32_t v = 0;
      if (s == 0) {
        v = kMphStandingRates[a];
      } else if (a >= kMphCruise) {
        uint32_t const d = a - kMphCruise;
        v = c + d * (6 + s) + d * d;
      } else {
        uint32_t const e = kMphCruise - a;
        uint32_t const saved = e * c * s / 88;
        v = saved >= c ? 0 : c - saved;
      }
      t[s * kMphCols + a] = v;
    }
  }
  for (unsigned s = 0; s < kKphRows; ++s) {
    for (unsigned a = 0; a < kKphCols; ++a) {
      uint32_t const c = kKphCruiseRates[s];
      uint32_t v = 0;
      if (a >= kKphCruise) {
        uint32_t const d = a - kKphCruise;
        v = c + d * (4 + s) + d * d / 2;
      } else {
        uint32_t const e = kKphCruise - a;
        uint32_t const saved = e * c * s / 192;
        v = saved >= c ? 0 : c - saved;
      }
      t[kKphTableStart + s * kKphCols + a] = v;
    }
  }
  return t;
}

constexpr std::array<uint8_t, 112> BuildAccelerations() {
  std::array<uint8_t, 112> t{};
  for (unsigned s = 0; s < kMphRows; ++s) {
    t[2 * s] = s <= 9 ? 15 : 13;
    t[2 * s + 1] = s <= 7 ? 6 : 8;
  }
  for (unsigned s = 0; s < kKphRows; ++s) {
    t[kKphPairsStart + 2 * s] = s <= 16 ? 20 : 17;
    t[kKphPairsStart + 2 * s + 1] = s <= 12 ? 5 : 8;
  }
  return t;
}

// One section of the configured tables.
struct Section_t {
  uint32_t const* rates;
  uint8_t const* pairs;
  uint8_t const* start;
  unsigned cols, cruise, last;
  bool mph;

  uint32_t Rate(unsigned s, unsigned a) const { return rates[s * cols + std::min(a, cols - 1)]; }
  unsigned Up(unsigned s) const { return pairs[2 * s]; }
  unsigned Down(unsigned s) const { return pairs[2 * s + 1]; }
  // The speed index of a doubled speed, capped at the last row.
  unsigned Index(int32_t doubled) const {
    if (doubled <= 0) return 0;
    return std::min<unsigned>(((static_cast<unsigned>(doubled) + 1) / 2 + 2) / 5, last);
  }
};

Section_t MakeSection(RTE_wa_type const* wa, bool mph) {
  MDB_rte_cfg_type const* cfg = wa->cfg;
  if (mph) return {cfg->fuel_consumptions, cfg->fuel_accelerations, kMphStart, kMphCols, kMphCruise, kMphRows - 1, true};
  return {cfg->fuel_consumptions + kKphTableStart, cfg->fuel_accelerations + kKphPairsStart, kKphStart, kKphCols,
          kKphCruise, kKphRows - 1, false};
}

struct Link_t {
  uint8_t cat, lim, mph;
};

// Speed in the link's own unit; the class speed for limit index 7.
uint32_t Speed(RTE_wa_type const* wa, Link_t l) {
  if (l.cat > 7) return 0;
  if (l.lim >= 7) return l.mph ? wa->class_mph[l.cat] : wa->class_kph[l.cat];
  return l.lim * 5u + (l.mph ? RTE_speed_base_mph[l.cat] : RTE_speed_base_kph[l.cat]);
}

// Doubled speed, in km/h when kph is set (an mph speed scaled by 3296 / 1024).
int32_t Doubled(RTE_wa_type const* wa, Link_t l, bool kph) {
  uint32_t const v = Speed(wa, l);
  return static_cast<int32_t>(l.mph && kph ? v * 3296 / 1024 : 2 * v);
}

// Fuel while speeding up from one link's speed to another's; steps receives the time steps.
uint32_t Accelerate(RTE_wa_type const* wa, Link_t from, Link_t to, uint32_t* steps) {
  bool const kph = !(from.mph && to.mph);
  Section_t const sec = MakeSection(wa, !kph);
  int32_t m = Doubled(wa, from, kph);
  int32_t const target = Doubled(wa, to, kph);
  uint32_t total = 0, n = 0;
  if (m < target) {
    unsigned s = sec.Index(m);
    unsigned a = sec.Up(s);
    uint32_t r = sec.Rate(s, a);
    while (m < target) {
      int32_t const gain = static_cast<int32_t>(a) - static_cast<int32_t>(sec.cruise);
      if (gain <= 0) break;  // a table whose speed-up column does not speed up
      m += gain;
      s = sec.Index(m);
      a = m < target ? sec.Up(s) : sec.cruise;
      uint32_t const r2 = sec.Rate(s, a);
      total += (r + r2) / 2;
      ++n;
      r = r2;
    }
  }
  if (steps) *steps = n;
  return total;
}

// Orders two (category, limit) pairs of one unit; a limit of 7 counts as 0.
bool Lower(uint8_t cat_a, uint8_t lim_a, uint8_t cat_b, uint8_t lim_b) {
  if (cat_a != cat_b) return cat_a < cat_b;
  return (lim_a == 7 ? 0 : lim_a) < (lim_b == 7 ? 0 : lim_b);
}

}  // namespace mdb_route_fuel

std::array<uint32_t, 2020> const MDB_rte_fuel_default_consumptions_table = mdb_route_fuel::BuildConsumptions();
std::array<uint8_t, 112> const MDB_rte_fuel_default_accelerations_table = mdb_route_fuel::BuildAccelerations();

void rte_fuel_get_average_rates_for_speed_cats(uint32_t* rates, uint32_t const* table, uint8_t is_mph) {
  using namespace mdb_route_fuel;
  uint8_t const* start = is_mph ? kMphStart : kKphStart;
  unsigned const cols = is_mph ? kMphCols : kKphCols;
  unsigned const cruise = is_mph ? kMphCruise : kKphCruise;
  uint32_t const* section = is_mph ? table : table + kKphTableStart;
  for (unsigned c = 0; c < 8; ++c) {
    unsigned const first = start[c];
    unsigned const end = c < 7 ? start[c + 1] : first + 6u;
    uint32_t sum = 0;
    for (unsigned s = first; s < end; ++s) sum += section[s * cols + cruise];
    rates[c] = sum / (end - first);
  }
}

void rte_fuel_get_average_inputs(uint32_t* out, uint32_t const* table) {
  using namespace mdb_route_fuel;
  static_assert(kRteFuelAverageInputs == (kMphStart[7] + 6u - kMphStart[0]) + (kKphStart[7] + 6u - kKphStart[0]));
  for (unsigned s = kMphStart[0]; s < kMphStart[7] + 6u; ++s) *out++ = table[s * kMphCols + kMphCruise];
  uint32_t const* const kph = table + kKphTableStart;
  for (unsigned s = kKphStart[0]; s < kKphStart[7] + 6u; ++s) *out++ = kph[s * kKphCols + kKphCruise];
}

uint32_t RTE_fuel_get_consumption_rate(RTE_wa_type const* wa, uint8_t cat, uint8_t lim, uint8_t is_mph) {
  using namespace mdb_route_fuel;
  if (cat > 7) return 0;
  if (lim >= 7) return wa->fuel_avg_rates[(is_mph ? 0 : 8) + cat];
  Section_t const sec = MakeSection(wa, is_mph != 0);
  return sec.Rate(std::min<unsigned>(sec.start[cat] + lim, sec.last), sec.cruise);
}

uint32_t rte_fuel_get_cost_to_accelerate(RTE_wa_type const* wa, uint8_t in_cat, uint8_t in_lim, uint8_t in_is_mph,
                                         uint8_t out_cat, uint8_t out_lim, uint8_t out_is_mph, uint8_t reverse) {
  using namespace mdb_route_fuel;
  Link_t const in{in_cat, in_lim, in_is_mph};
  Link_t const out{out_cat, out_lim, out_is_mph};
  return reverse ? Accelerate(wa, out, in, nullptr) : Accelerate(wa, in, out, nullptr);
}

uint32_t rte_fuel_get_cost_to_decelerate_accelerate(RTE_wa_type const* wa, uint8_t in_cat, uint8_t in_lim,
                                                    uint8_t in_is_mph, uint8_t out_cat, uint8_t out_lim,
                                                    uint8_t out_is_mph, uint8_t reverse, uint32_t steps) {
  using namespace mdb_route_fuel;
  Link_t from{in_cat, in_lim, static_cast<uint8_t>(in_is_mph != 0)};
  Link_t to{out_cat, out_lim, static_cast<uint8_t>(out_is_mph != 0)};
  if (reverse) std::swap(from, to);
  Section_t const sec = MakeSection(wa, from.mph != 0);
  uint32_t const v = Speed(wa, from);
  unsigned s = sec.Index(static_cast<int32_t>(2 * v));
  // Braking until the steps are used or the vehicle stands.
  uint64_t braking = 0;
  uint32_t left = steps;
  if (steps > 0 && v > 0) {
    int32_t m = static_cast<int32_t>(2 * v);
    unsigned b = sec.Down(s);
    uint32_t r = sec.Rate(s, b);
    while (left > 0 && m > 0) {
      int32_t const loss = static_cast<int32_t>(b) - static_cast<int32_t>(sec.cruise);
      if (loss >= 0) break;  // a table whose braking column does not brake
      m = std::max(m + loss, 0);
      s = sec.Index(m);
      b = sec.Down(s);
      uint32_t const r2 = sec.Rate(s, b);
      braking += (r + r2) / 2;
      --left;
      r = r2;
    }
  }
  // Speeding up again when the reached speed is below the next link's.
  Link_t reached{0, 0, from.mph};
  get_speed_cat_lmt_from_speed_idx(static_cast<uint8_t>(s), from.mph, &reached.cat, &reached.lim);
  uint8_t rc = reached.cat, rl = reached.lim, tc = to.cat, tl = to.lim;
  if (from.mph && !to.mph) convert_speed_cat_lmt_from_mph_to_kph(wa, rc, rl, &rc, &rl);
  if (to.mph && !from.mph) convert_speed_cat_lmt_from_mph_to_kph(wa, tc, tl, &tc, &tl);
  uint64_t speed_up = 0, cruising = 0;
  uint32_t k = 0;
  if (Lower(rc, rl, tc, tl)) {
    speed_up = Accelerate(wa, reached, to, &k);
    cruising = uint64_t{k} * RTE_fuel_get_consumption_rate(wa, to.cat, to.lim, to.mph);
  }
  uint64_t const idle = left > k ? uint64_t{left - k} * sec.Rate(0, sec.cruise) : 0;
  uint64_t const spent = braking + speed_up + idle;
  if (spent <= cruising) return 0;
  return static_cast<uint32_t>(std::min<uint64_t>(spent - cruising, 0xFFFFFFFEu));
}

int32_t MDB_rte_fuel_get_acceleration_from_idx(uint8_t a, uint8_t is_mph) {
  return static_cast<int32_t>(a) - (is_mph ? 10 : 12);
}

uint8_t MDB_rte_fuel_get_acceleration_idx(int32_t accel, uint8_t is_mph) {
  int32_t const low = is_mph ? -10 : -12;
  int32_t const high = is_mph ? 18 : 28;
  if (accel < low) return 0;
  if (accel > high) return static_cast<uint8_t>(high - low);
  return static_cast<uint8_t>(accel - low);
}

void get_speed_cat_lmt_from_speed_idx(uint8_t s, uint8_t is_mph, uint8_t* cat_out, uint8_t* lim_out) {
  using namespace mdb_route_fuel;
  uint8_t const* start = is_mph ? kMphStart : kKphStart;
  unsigned const last = is_mph ? kMphRows - 1 : kKphRows - 1;
  if (s >= last) {
    *cat_out = 7;
    *lim_out = 6;
    return;
  }
  uint8_t c = 7;
  while (start[c] > s) --c;
  *cat_out = c;
  *lim_out = static_cast<uint8_t>(s - start[c]);
}

void convert_speed_cat_lmt_from_mph_to_kph(RTE_wa_type const* wa, uint8_t cat, uint8_t lim, uint8_t* cat_out,
                                           uint8_t* lim_out) {
  using namespace mdb_route_fuel;
  uint32_t const doubled_kph = Speed(wa, Link_t{cat, lim, 1}) * 3296 / 1024;
  unsigned const s = std::min<unsigned>(((doubled_kph + 1) / 2 + 2) / 5, kKphRows - 1);
  get_speed_cat_lmt_from_speed_idx(static_cast<uint8_t>(s), 0, cat_out, lim_out);
}
