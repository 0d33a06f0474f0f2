// Fixed-point arithmetic of the engine: semicircle angles (2^31 per 180 degrees), Q31
// fractions (0x7FFFFFFF for 1.0), integer trigonometry, cheap distance estimates and the
// few floating-point angle helpers. The MTH_ and mdb_fxd_ families share their algorithms.
#pragma once

#include <cstdint>

#include "MDB_Coordinates.h"

// Q31 product, floor shift.
int32_t mdb_fxd_mul_s32(int32_t a, int32_t b);
// Q31 quotient when |a| < |b|, else saturated by the signs.
int32_t mdb_fxd_div_s32(int32_t a, int32_t b);
int32_t MTH_fixd_div_s32(int32_t a, int32_t b);
// a * b / c rounded.
int32_t MDB_scale_s32(int32_t a, int32_t b, int32_t c);
// Rounded square root.
uint32_t mdb_fxd_sqrt_u64(uint64_t v);

// Q31 sine and cosine of a semicircle angle.
int32_t mdb_fxd_sin_s32(int32_t angle);
int32_t mdb_fxd_cos_s32(int32_t angle);
// The cosine factor of a latitude for flat distances: its Q31 cosine, 1 where that is 0.
inline int32_t mdb_fxd_cos_factor(int32_t lat) {
  int32_t const k = mdb_fxd_cos_s32(lat);
  return k == 0 ? 1 : k;
}
// The difference a - b of two coordinates, wrapping as 32-bit semicircles do.
inline int32_t mdb_fxd_wrap_sub(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
int32_t MTH_fixd_sin_s32(int32_t angle);
int32_t MTH_fixd_cos_s32(int32_t angle);

// The angle of (x, y) from the x axis towards the y axis, in semicircles.
int32_t mdb_fxd_atan2_s32(int32_t x, int32_t y);
int32_t MTH_atan4_l(int32_t x, int32_t y);
// The small arc tangent: a stands for a / 2^32 (|a| <= 2^30); units of 2^32 per 180 degrees.
int32_t mth_fixd_atan_s32(int32_t a);

// Radians.
double MTH_atan4_d(double const* y, double const* x);
float MTH_atan4_s(float y, float x);
double MTH_mod_d(double x);
float MTH_mod_s(float x);
double MTH_mod_pi2_d(double x);

void mdb_fxd_rot_to_latlon(scposn_type const* origin, int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, int32_t f,
                           scposn_type* result);
void MDB_update_bbox(MDB_bbox_type* box, scposn_type const* position);
void MDB_util_init();
// Bearing in 256 units per turn, clockwise from north; distance in metres.
void MDB_estimate_position(scposn_type const* origin, uint8_t bearing, int32_t distance, scposn_type* result);
void MDB_estimate_flat_position(scposn_type const* origin, uint8_t bearing, int32_t distance, scposn_type* result);
uint32_t MDB_estimate_distance_sc(scposn_type const* a, scposn_type const* b);
uint32_t MDB_estimate_distance(scposn_type const* a, scposn_type const* b);
