/*
 * Does angle, distance and position arithmetic in integers, where sums wrapping at 32 bits carry
 * angles across 180 degrees. The public functions sit on the helpers in the namespace, and some
 * helpers call back out: the integer arc tangent goes through mdb_fxd_div_s32 and
 * mth_fixd_atan_s32. The shared state is a table of bearing factors, built from the integer sine
 * and cosine behind a once flag before a position estimate reads it. The floating-point angle
 * functions stand apart and share the folding into a half turn.
 */
#include "MTH_FixedPoint.h"

#include <cmath>
#include <mutex>

namespace mth_fixed_point {

constexpr int32_t kOne = 0x7FFFFFFF;

// 1/k as a multiplier and a shift: floor(2^s / k) with the multiplier in [2^30, 2^31).
struct Reciprocal_t {
  int64_t mul;
  int shift;
};

// For k = 6, bits ends at 3 and shift at 33, so mul is 2^33 / 6 = 1431655765; keeping mul below
// 2^31 lets its product with a Q31 value fit 64 bits.
constexpr Reciprocal_t Recip(int64_t k) {
  int bits = 0;
  while ((int64_t{1} << bits) < k) ++bits;
  int const shift = 31 + bits - 1;
  return {(int64_t{1} << shift) / k, shift};
}

// x^2 / k in Q31.
inline int32_t Over(int32_t x2, Reciprocal_t r) { return static_cast<int32_t>((int64_t{x2} * r.mul) >> r.shift); }

inline int32_t Mul(int32_t a, int32_t b) { return static_cast<int32_t>((int64_t{a} * b) >> 31); }

// The reduced angle (-45 to 45 degrees) as a Q31 radian value, and its square.
inline void Radians(int32_t r, int32_t& x, int32_t& x2) {
  // The factor is pi * 2^32. At the 45 degree limit, r = 2^29, the product is about 7.2e18 and
  // still fits 64 bits; a wider angle could overflow it.
  x = static_cast<int32_t>((int64_t{r} * 13493037704LL) >> 32);
  x2 = Mul(x, x);
}

int32_t QuarterSin(int32_t r) {
  int32_t x, x2;
  Radians(r, x, x2);
  // Taylor series in nested form, innermost term first: each divisor is the product of two
  // neighbouring integers, from 12 * 13 down to 2 * 3, and the final factor x makes it a sine.
  static constexpr Reciprocal_t kTerms[] = {Recip(156), Recip(110), Recip(72), Recip(42), Recip(20), Recip(6)};
  int32_t t = kOne - Over(x2, kTerms[0]);
  for (int i = 1; i < 6; ++i) t = kOne - Mul(Over(x2, kTerms[i]), t);
  return Mul(x, t);
}

int32_t QuarterCos(int32_t r) {
  int32_t x, x2;
  Radians(r, x, x2);
  // The same nesting for the cosine, from 11 * 12 down to 1 * 2; angle 0 gives exactly kOne.
  static constexpr Reciprocal_t kTerms[] = {Recip(132), Recip(90), Recip(56), Recip(30), Recip(12), Recip(2)};
  int32_t t = kOne - Over(x2, kTerms[0]);
  for (int i = 1; i < 6; ++i) t = kOne - Mul(Over(x2, kTerms[i]), t);
  return t;
}

int32_t Sin(int32_t angle) {
  // q is the nearest quarter turn and r the signed rest, the low 30 bits sign-extended. For 60
  // degrees q is 1 and r is -30 degrees, so the result is cos(-30).
  auto const q = static_cast<uint32_t>(static_cast<uint32_t>(angle) + (1u << 29)) >> 30;
  auto const r = static_cast<int32_t>(static_cast<uint32_t>(angle) << 2) >> 2;
  switch (q) {
    case 0: return QuarterSin(r);
    case 1: return QuarterCos(r);
    case 2: return -QuarterSin(r);
    default: return -QuarterCos(r);
  }
}

int32_t Cos(int32_t angle) { return Sin(static_cast<int32_t>(static_cast<uint32_t>(angle) + (1u << 30))); }

// The arc tangent of a Q31 value from 0 to 1, in semicircles.
int32_t OctantAtan(int32_t t) {
  // b picks the nearest of 0, 1/2 and 1 as a reference c, which keeps the argument of
  // mth_fixd_atan_s32 within its 2^30 limit.
  int64_t const b = (int64_t{t} + (1 << 29)) >> 30;
  if (b == 0) return mth_fixd_atan_s32(2 * t) / 2;
  auto const num = static_cast<int32_t>(int64_t{t} - b * (int64_t{1} << 30));
  // Uses atan(t) = atan(c) + atan((t - c) / (1 + t * c)). The denominator is held at half size to
  // fit Q31, so the quotient is doubled, which is just the 2^32 scale mth_fixd_atan_s32 expects.
  auto const den = static_cast<int32_t>((int64_t{t} >> (3 - b)) + (1 << 30));
  // The arc tangents of 1/2 and 1 in semicircles, about 26.57 and 45 degrees.
  int32_t const offset = b == 1 ? 316933405 : 536870912;
  return mth_fixd_atan_s32(mdb_fxd_div_s32(num, den)) / 2 + offset;
}

// Works out the angle from the absolute values, then mirrors it into the right quadrant. The
// engine flag matters only when y is INT32_MIN.
int32_t Atan2(int32_t x, int32_t y, bool engine) {
  int32_t const ax = x == INT32_MIN ? 0x7FFFFFFF : (x < 0 ? -x : x);
  int32_t ay;
  if (y == INT32_MIN) {
    ay = engine ? ax - 1 : 0x7FFFFFFF;
  } else {
    ay = y < 0 ? -y : y;
  }
  int32_t d;
  // The axes and the diagonal are answered exactly, and (0, 0) yields 90 degrees. The remaining
  // cases divide the smaller by the larger, because mdb_fxd_div_s32 saturates otherwise.
  if (ax == 0) {
    d = 1 << 30;
  } else if (ay == 0) {
    d = 0;
  } else if (ax == ay) {
    d = 1 << 29;
  } else if (ay < ax) {
    d = OctantAtan(mdb_fxd_div_s32(ay, ax));
  } else {
    d = (1 << 30) - OctantAtan(mdb_fxd_div_s32(ax, ay));
  }
  auto u = static_cast<uint32_t>(d);
  // For (-1, -1), 45 degrees becomes 135 here and -135 on the next line.
  if (x < 0) u = 0x80000000u - u;
  if (y < 0) u = 0u - u;
  // A half turn is returned as -(2^31 - 1), so the result is never INT32_MIN and can be negated
  // without overflow.
  if (u == 0x80000000u) u = 0x80000001u;
  return static_cast<int32_t>(u);
}

constexpr double kPi = 3.14159265358979;
constexpr double kTwoPi = 6.28318530717958;
constexpr double kHalfPi = 1.570796326794895;
constexpr float kPiS = 3.1415927f;
constexpr float kTwoPiS = 6.2831855f;

// Bearing factors: entry k holds sin and cos of k * 5.625 degrees.
struct BearingFactor_t {
  int32_t sin;
  int32_t cos;
};
BearingFactor_t gBearingFactors[17];
std::once_flag gBearingOnce;

void BuildBearingFactors() {
  for (int k = 0; k <= 16; ++k) {
    // A step of 2^26 is 5.625 degrees. Taking the complement of the angle swaps the two functions:
    // Cos(90 - x) is the sine of x.
    int32_t const angle = (16 - k) << 26;
    gBearingFactors[k] = {Cos(angle), Sin(angle)};
  }
}

int32_t Saturate(int64_t v) {
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(v);
}

// Folds the bearing into the first quadrant: the table entry, and whether the move goes
// south and west.
void Fold(uint8_t bearing, int& k, bool& south, bool& west) {
  // Bearing 100 folds to k = 28 south and east; bearing 200 to k = 56 north and west.
  if (bearing <= 64) {
    k = bearing, south = false, west = false;
  } else if (bearing <= 128) {
    k = 128 - bearing, south = true, west = false;
  } else if (bearing <= 192) {
    k = bearing - 128, south = true, west = true;
  } else {
    k = 256 - bearing, south = false, west = true;
  }
}

// Brings an angle already reduced by one full turn into (-pi, pi].
template <class T>
T IntoHalfTurn(T v, T pi, T twoPi) {
  // One correction suffices only because callers pass values less than a full period from zero.
  if (v > pi) v -= twoPi;
  if (v <= -pi) v += twoPi;
  return v;
}

// The point distance metres from origin along the bearing; the east-west offset divided by
// the cosine of the latitude unless flat.
void Estimate(scposn_type const* origin, uint8_t bearing, int32_t distance, scposn_type* result, bool sphere) {
  std::call_once(gBearingOnce, BuildBearingFactors);
  int k;
  bool south, west;
  Fold(bearing, k, south, west);
  // Four bearing units share an entry, so bearings 1 to 3 act as due north.
  BearingFactor_t const f = gBearingFactors[k / 4];
  // 107 is roughly the semicircle units in a metre. The product can pass 32 bits, hence the 64-bit
  // offsets.
  int64_t const dlat = int64_t{Mul(distance, f.cos)} * 107;
  int64_t dlon = int64_t{Mul(distance, f.sin)} * 107;
  if (sphere) {
    int32_t const cosLat = Cos(origin->lat);
    // 1 / cos(latitude) halved, in Q31; it fits only up to about 60 degrees, beyond which
    // the factor saturates (the offset then is that of 60 degrees).
    int32_t const inverse = cosLat <= 0 ? INT32_MAX : Saturate(((int64_t{1} << 62) / cosLat) / 2);
    // The doubling undoes the halved inverse: at the equator the inverse is 2^30, one half, and
    // the offset stays the same to within a unit.
    dlon = 2 * int64_t{Mul(Saturate(dlon), inverse)};
  }
  // The result may be the origin itself: the latitude has already been used, and the longitude is
  // read after this write.
  result->lat = static_cast<int32_t>(static_cast<uint32_t>(origin->lat) + static_cast<uint32_t>(south ? -dlat : dlat));
  result->lon = static_cast<int32_t>(static_cast<uint32_t>(origin->lon) + static_cast<uint32_t>(west ? -dlon : dlon));
}

}  // namespace mth_fixed_point

int32_t mdb_fxd_mul_s32(int32_t a, int32_t b) { return mth_fixed_point::Mul(a, b); }

int32_t mdb_fxd_div_s32(int32_t a, int32_t b) {
  int32_t const aa = a == INT32_MIN ? 0x7FFFFFFF : (a < 0 ? -a : a);
  int32_t const ab = b == INT32_MIN ? 0x7FFFFFFF : (b < 0 ? -b : b);
  // This test also keeps b = 0 out of the division. Equal sizes and zero divisors saturate, so 0 /
  // 0 gives 0x7FFFFFFF, while 1 / 4 gives 2^29.
  if (aa < ab) return static_cast<int32_t>((int64_t{a} * (int64_t{1} << 31)) / b);
  return (a < 0) == (b < 0) ? 0x7FFFFFFF : INT32_MIN;
}

int32_t MTH_fixd_div_s32(int32_t a, int32_t b) { return mdb_fxd_div_s32(a, b); }

int32_t MDB_scale_s32(int32_t a, int32_t b, int32_t c) {
  if (c == 0) return 0;
  // Twice the product needs 64 bits and a sign: 2 * (-2^31) * (-2^31) is 2^63, one beyond
  // the 64-bit range, so the product is doubled in 128 bits.
  __int128 const q = (2 * static_cast<__int128>(int64_t{a} * b)) / c;
  // Exact halves round upwards: 7 * 1 / 2 gives 4 and -7 * 1 / 2 gives -3.
  return static_cast<int32_t>(static_cast<int64_t>((q + 1) >> 1));
}

uint32_t mdb_fxd_sqrt_u64(uint64_t v) {
  // The root rounded to the nearest integer (a remainder above the floor root rounds up), from
  // the floating-point root moved onto the exact floor root: the digit-by-digit loop gives the
  // same answer with a branch a bit pair, and the nearest-road queries take many roots.
  using Wide = unsigned __int128;
  auto root = static_cast<uint64_t>(std::sqrt(static_cast<double>(v)));
  while (Wide{root} * root > v) --root;
  while (Wide{root + 1} * (root + 1) <= v) ++root;
  uint64_t const rem = v - root * root;
  // The midpoint above root is root^2 + root + 1/4, so 6 (remainder 2) stays at 2 and 7 (remainder
  // 3) becomes 3.
  if (rem > root) ++root;
  // Inputs near 2^64 round to 2^32, which does not fit the result.
  return root > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(root);
}

int32_t mdb_fxd_sin_s32(int32_t angle) { return mth_fixed_point::Sin(angle); }
int32_t mdb_fxd_cos_s32(int32_t angle) { return mth_fixed_point::Cos(angle); }
int32_t MTH_fixd_sin_s32(int32_t angle) { return mth_fixed_point::Sin(angle); }
int32_t MTH_fixd_cos_s32(int32_t angle) { return mth_fixed_point::Cos(angle); }

int32_t mdb_fxd_atan2_s32(int32_t x, int32_t y) { return mth_fixed_point::Atan2(x, y, true); }
int32_t MTH_atan4_l(int32_t x, int32_t y) { return mth_fixed_point::Atan2(x, y, false); }

int32_t mth_fixd_atan_s32(int32_t a) {
  // With x = a / 2^32, u is x^2 scaled by 2^34 and w is x^4 scaled by 2^38.
  int64_t const u = (int64_t{a} * 4 * a) >> 32;
  auto const w = static_cast<int32_t>(static_cast<uint64_t>(u * u) >> 30);
  // n / d is (945 + 735x^2 + 64x^4) / (945 + 1050x^2 + 225x^4), both sides scaled by 2^21; times x
  // it approximates atan(x).
  int64_t const n = ((u * 0x5BE00000LL) >> 34) + (w >> 11) + 0x76200000LL;
  int64_t const d = ((u * 0x41A00000LL) >> 33) + ((int64_t{w} * 0x1C200000LL) >> 38) + 0x76200000LL;
  int64_t const q = (n << 30) / d;
  int64_t const r = (q * 4 * a) >> 32;
  // The factor is 2^32 / pi, turning radians into units of 2^32 per 180 degrees.
  return static_cast<int32_t>((r * 0x517CC1B6LL) >> 32);
}

// Takes y first, unlike the integer versions, and returns +pi for y = 0 with negative x.
double MTH_atan4_d(double const* y, double const* x) {
  using namespace mth_fixed_point;
  if (*x == 0) {
    if (*y == 0) return 0;
    return *y > 0 ? kHalfPi : -kHalfPi;
  }
  double const v = std::atan(*y / *x);
  return *x < 0 ? IntoHalfTurn(std::fmod(v + kPi, kTwoPi), kPi, kTwoPi) : v;
}

float MTH_atan4_s(float y, float x) {
  using namespace mth_fixed_point;
  if (x == 0) {
    if (y == 0) return 0;
    return y > 0 ? static_cast<float>(kHalfPi) : -static_cast<float>(kHalfPi);
  }
  float const v = std::atan(y / x);
  return x < 0 ? MTH_mod_s(v + kPiS) : v;
}

double MTH_mod_d(double x) {
  using namespace mth_fixed_point;
  return IntoHalfTurn(std::fmod(x, kTwoPi), kPi, kTwoPi);
}

float MTH_mod_s(float x) {
  using namespace mth_fixed_point;
  return IntoHalfTurn(x - std::trunc(x / kTwoPiS) * kTwoPiS, kPiS, kTwoPiS);
}

double MTH_mod_pi2_d(double x) {
  using namespace mth_fixed_point;
  // Passing half the values folds by pi into (-pi/2, pi/2]: 3pi/4 becomes -pi/4, so opposite
  // directions come out alike.
  return IntoHalfTurn(std::fmod(x, kPi), kHalfPi, kPi);
}

void mdb_fxd_rot_to_latlon(scposn_type const* origin, int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, int32_t f,
                           scposn_type* result) {
  // The north offset is (a * d + b * c) / e and the east offset (a * c - b * d) / e. Dividing east
  // by f saturates once it is as large as f.
  result->lat = static_cast<int32_t>(static_cast<uint32_t>(origin->lat) + static_cast<uint32_t>(MDB_scale_s32(a, d, e)) +
                                     static_cast<uint32_t>(MDB_scale_s32(b, c, e)));
  int32_t const east = static_cast<int32_t>(static_cast<uint32_t>(MDB_scale_s32(a, c, e)) -
                                            static_cast<uint32_t>(MDB_scale_s32(b, d, e)));
  result->lon = static_cast<int32_t>(static_cast<uint32_t>(origin->lon) + static_cast<uint32_t>(mdb_fxd_div_s32(east, f)));
}

void MDB_update_bbox(MDB_bbox_type* box, scposn_type const* position) {
  if (box == nullptr || position == nullptr) return;
  if (position->lat > box->north) box->north = position->lat;
  if (position->lat < box->south) box->south = position->lat;
  // The signed wrapped difference lets an edge cross 180 degrees: from 0x7FFFFFF0 to 0x80000010 is
  // 32 units east. The box must already hold a real position, and be under half a turn wide for
  // inner points to leave its edges alone.
  if (static_cast<int32_t>(static_cast<uint32_t>(position->lon) - static_cast<uint32_t>(box->east)) >= 0) box->east = position->lon;
  if (static_cast<int32_t>(static_cast<uint32_t>(box->west) - static_cast<uint32_t>(position->lon)) >= 0) box->west = position->lon;
}

// Optional: Estimate makes the same guarded call, so this only moves the table's cost ahead of the
// first estimate.
void MDB_util_init() { std::call_once(mth_fixed_point::gBearingOnce, mth_fixed_point::BuildBearingFactors); }

void MDB_estimate_position(scposn_type const* origin, uint8_t bearing, int32_t distance, scposn_type* result) {
  mth_fixed_point::Estimate(origin, bearing, distance, result, true);
}

void MDB_estimate_flat_position(scposn_type const* origin, uint8_t bearing, int32_t distance, scposn_type* result) {
  mth_fixed_point::Estimate(origin, bearing, distance, result, false);
}

uint32_t MDB_estimate_distance_sc(scposn_type const* a, scposn_type const* b) {
  auto const dlon = static_cast<int32_t>(static_cast<uint32_t>(a->lon) - static_cast<uint32_t>(b->lon));
  // Only the latitude of a scales the longitude, so swapping the points can change the result
  // slightly.
  int64_t dx = (int64_t{dlon} * mdb_fxd_cos_s32(a->lat)) >> 31;
  if (dx < 0) dx = -dx;
  int64_t dy = int64_t{a->lat} - b->lat;
  if (dy < 0) dy = -dy;
  int64_t const big = dx > dy ? dx : dy;
  int64_t const small = dx > dy ? dy : dx;
  // Approximates the hypotenuse as 7/8 of the larger side plus half the smaller, but at least the
  // larger: 3 and 4 give 5.
  int64_t const octagon = (small + (7 * big) / 4) / 2;
  return static_cast<uint32_t>(octagon > big ? octagon : big);
}

uint32_t MDB_estimate_distance(scposn_type const* a, scposn_type const* b) {
  uint64_t const sc = MDB_estimate_distance_sc(a, b);
  // The shift leaves twice the metres, so adding 1 and halving rounds: half a turn, 2^31, gives
  // 20038297.
  return static_cast<uint32_t>((((sc * 40076594u) >> 31) + 1) / 2);
}
