// Fixed-point math: the worked values, and libm as a tolerance oracle over sweeps.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "MTH_FixedPoint.h"

namespace {

// Angles are signed 32-bit with 2^31 units to half a turn, so 1 << 30 is a quarter turn and
// INT32_MIN is minus half a turn.
constexpr double kSemicircle = M_PI / 2147483648.0;  // radians per unit

TEST(MdbFixedPoint, WorkedValues) {
  EXPECT_EQ(0, mdb_fxd_sin_s32(0));
  // Results are fractions of 2^31. A full 1.0 would not fit in int32_t, so the peak stops at
  // 0x7FFFFFFF, and the negative peak mirrors it instead of reaching INT32_MIN.
  EXPECT_EQ(0x7FFFFFFF, mdb_fxd_sin_s32(1 << 30));
  EXPECT_EQ(0, mdb_fxd_sin_s32(INT32_MIN));
  EXPECT_EQ(-0x7FFFFFFF, mdb_fxd_sin_s32(-(1 << 30)));
  EXPECT_EQ(0x7FFFFFFF, mdb_fxd_cos_s32(0));

  struct Atan_t {
    int32_t x, y, angle;
  };
  // Both functions take x first, unlike std::atan2. The origin answers a quarter turn, not 0, and
  // the negative x axis gives one unit short of minus half a turn.
  for (Atan_t c : {Atan_t{1, 1, 1 << 29}, {0, 5, 1 << 30}, {0, -5, -(1 << 30)}, {-5, 0, INT32_MIN + 1}, {0, 0, 1 << 30}}) {
    EXPECT_EQ(c.angle, mdb_fxd_atan2_s32(c.x, c.y)) << c.x << "," << c.y;
    EXPECT_EQ(c.angle, MTH_atan4_l(c.x, c.y)) << c.x << "," << c.y;
  }

  EXPECT_EQ(1 << 30, mdb_fxd_div_s32(1, 2));
  EXPECT_EQ(0x7FFFFFFF, mdb_fxd_div_s32(5, 5));
  // -1.0 is exactly INT32_MIN and fits, while 5 / 5 above has to be clamped.
  EXPECT_EQ(INT32_MIN, mdb_fxd_div_s32(-5, 5));
  // Halves round towards positive infinity: 1.5 gives 2 and -1.5 gives -1.
  EXPECT_EQ(2, MDB_scale_s32(3, 1, 2));
  EXPECT_EQ(-1, MDB_scale_s32(-3, 1, 2));
  EXPECT_EQ(3u, mdb_fxd_sqrt_u64(7));
  EXPECT_EQ(2u, mdb_fxd_sqrt_u64(6));
  EXPECT_EQ(1u << 31, mdb_fxd_sqrt_u64(uint64_t{1} << 62));
  // The product is floored: (2^31 - 1) * 2^30 / 2^31 is half a unit below 2^30 and comes out as
  // 2^30 - 1.
  EXPECT_EQ(1u << 30, mdb_fxd_mul_s32(0x7FFFFFFF, 1 << 30) + 1);

  scposn_type const a{0, 0};
  scposn_type const b{0, INT32_MIN};
  // The points lie half a turn apart on the equator; their longitude difference, 2^31, is one more
  // than int32_t can hold.
  EXPECT_EQ(20038297u, MDB_estimate_distance(&a, &b));
}

// The bounds need no floating point: (r + 0.5)^2 is r * r + r + 0.25, so an integer up to r * r +
// r still rounds to r. For r = 2 that makes 6 the last value, and 7 gives 3.
TEST(MdbFixedPoint, SquareRootsRoundToTheNearest) {
  // r is the rounded root of v when r * r - r < v <= r * r + r (0 for 0), clamped to 32 bits.
  auto check = [](uint64_t v) {
    using Wide = unsigned __int128;
    uint32_t const r = mdb_fxd_sqrt_u64(v);
    Wide const rr = Wide{r} * r;
    if (r == 0xFFFFFFFFu && Wide{v} > rr + r) return;  // rounds up past 32 bits
    // Zero is handled apart because the strict lower bound would ask for 0 < 0.
    if (r == 0) {
      EXPECT_EQ(v, 0u);
      return;
    }
    EXPECT_TRUE(rr - r < Wide{v} && Wide{v} <= rr + r) << v << " -> " << r;
  };
  for (uint64_t v = 0; v < 100000; ++v) check(v);
  for (uint64_t r : {uint64_t{1} << 16, uint64_t{94906265}, uint64_t{1} << 31, uint64_t{3037000499},
                     uint64_t{0xFFFFFFFF}}) {
    for (int64_t d = -3; d <= 3; ++d) {
      // A negative d becomes a huge unsigned value, and the sum wraps modulo 2^64 back to just
      // below r * r.
      check(r * r + static_cast<uint64_t>(d));
      check(r * r + r + static_cast<uint64_t>(d));
    }
  }
  check(UINT64_MAX);
  check(UINT64_MAX - 1);
  EXPECT_EQ(mdb_fxd_sqrt_u64(UINT64_MAX), 0xFFFFFFFFu);
  uint64_t x = 88172645463325252ull;
  for (int i = 0; i < 200000; ++i) {
    x ^= x << 13, x ^= x >> 7, x ^= x << 17;
    check(x);
    // The varying shift spreads the samples over all magnitudes; unshifted values would nearly all
    // be large.
    check(x >> (i % 64));
  }
}

TEST(MdbFixedPoint, SineAndCosineAgreeWithLibm) {
  // The counter is 64 bits wide because the last step goes past INT32_MAX, which would overflow an
  // int32_t.
  for (int64_t angle = INT32_MIN; angle <= INT32_MAX; angle += 9999991) {
    double const radians = static_cast<double>(angle) * kSemicircle;
    EXPECT_NEAR(std::sin(radians), mdb_fxd_sin_s32(static_cast<int32_t>(angle)) / 2147483648.0, 2e-8) << angle;
    EXPECT_NEAR(std::cos(radians), mdb_fxd_cos_s32(static_cast<int32_t>(angle)) / 2147483648.0, 2e-8) << angle;
  }
}

TEST(MdbFixedPoint, ArcTangentAgreesWithLibm) {
  for (double degrees = -179.5; degrees < 180; degrees += 3.7) {
    for (double radius : {1.0e3, 1.0e6, 1.0e9}) {
      double const r = degrees * M_PI / 180;
      auto const x = static_cast<int32_t>(std::lround(radius * std::cos(r)));
      auto const y = static_cast<int32_t>(std::lround(radius * std::sin(r)));
      // The expected angle comes from the rounded x and y: at radius 1000, rounding alone can turn
      // the direction by hundredths of a degree, far beyond the tolerance of about 12 units.
      double const expected = std::atan2(static_cast<double>(y), static_cast<double>(x)) / kSemicircle;
      // Against the direction as rounded to integers: a millionth of a degree.
      double const tolerance = 1e-6 / 180 * 2147483648.0;
      EXPECT_NEAR(expected, mdb_fxd_atan2_s32(x, y), tolerance) << degrees << " " << radius;
    }
  }
}

TEST(MdbFixedPoint, EstimatedPositionsMoveAlongTheBearing) {
  scposn_type const origin{100000000, 200000000};
  scposn_type east;
  // Bearings count 256 to the circle, clockwise from north: 64 is east, 128 south and 192 west.
  MDB_estimate_position(&origin, 64, 1000, &east);
  EXPECT_EQ(origin.lat, east.lat);
  EXPECT_GT(east.lon, origin.lon);
  scposn_type south;
  MDB_estimate_flat_position(&origin, 128, 1000, &south);
  EXPECT_EQ(origin.lon, south.lon);
  // 1000 m at 107 units a metre, less the Q31 product's floor.
  EXPECT_NEAR(origin.lat - 107000, south.lat, 107);
  scposn_type west;
  MDB_estimate_flat_position(&origin, 192, 1000, &west);
  EXPECT_EQ(origin.lat, west.lat);
  EXPECT_NEAR(origin.lon - 107000, west.lon, 107);
}

TEST(MdbFixedPoint, BoxesWidenAcrossTheDateLine) {
  // The members run north, east, south, west. Going east past the date line, the point is 967296
  // units beyond the east edge, so that edge moves and ends up numerically below west.
  MDB_bbox_type box{10, 2147000000, 0, 2146000000};
  scposn_type const across{5, -2147000000};
  MDB_update_bbox(&box, &across);
  EXPECT_EQ(-2147000000, box.east);
  EXPECT_EQ(2146000000, box.west);
  MDB_update_bbox(nullptr, &across);
}

TEST(MdbFixedPoint, FloatingPointHelpersReduceIntoTheirRanges) {
  double const y = 1, x = -1;
  EXPECT_NEAR(3 * M_PI / 4, MTH_atan4_d(&y, &x), 1e-12);
  double const zero = 0;
  // Here the origin gives 0, unlike the fixed-point arc tangent.
  EXPECT_EQ(0, MTH_atan4_d(&zero, &zero));
  EXPECT_NEAR(-M_PI / 2, MTH_atan4_d(&x, &zero), 1e-12);
  EXPECT_NEAR(3 * M_PI / 4, MTH_atan4_s(1, -1), 1e-6);
  // A whole turn is taken off here and in MTH_mod_s, but only half a turn in MTH_mod_pi2_d.
  EXPECT_NEAR(-M_PI / 2 + 0.1, MTH_mod_d(3 * M_PI / 2 + 0.1), 1e-12);
  EXPECT_NEAR(0.1, MTH_mod_pi2_d(M_PI + 0.1), 1e-12);
  EXPECT_NEAR(-M_PI + 0.5, MTH_mod_s(static_cast<float>(M_PI + 0.5)), 1e-5);
}

}  // namespace
