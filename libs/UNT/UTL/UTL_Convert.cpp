/*
 * Converts angles between 32-bit semicircle integers and radians, and gathers these converters
 * with the time and date ones in a table callers index by value type. The direction flag is not
 * uniform: 1 yields radians for positions but semicircles for the single angles.
 */
#include "UTL_Convert.h"

namespace utl_convert {

// Pi / 2^31, so 2^30 semicircles become pi / 2.
constexpr double kSemicircleToRadian = 1.4629180792671582e-9;
constexpr double kRadianToSemicircle = 683565275.5764323;
constexpr float kRadianToSemicircleS = 683565250.0f;
constexpr double kPi = 3.14159265358979;
constexpr double kTwoPi = 6.28318530717958;

}  // namespace utl_convert

bool utl_cnvt_posn(void* dst, void const* src, uint8_t, uint8_t direction) {
  using namespace utl_convert;
  if (direction == 1) {
    auto const* in = static_cast<int32_t const*>(src);
    auto* out = static_cast<double*>(dst);
    // Source and destination must not overlap: this eight-byte write would cover in[1] before it
    // is read.
    out[0] = in[0] * kSemicircleToRadian;
    out[1] = in[1] * kSemicircleToRadian;
  } else {
    auto const* in = static_cast<double const*>(src);
    auto* out = static_cast<int32_t*>(dst);
    // The cast drops the fraction toward zero: 6.8 gives 6, -6.8 gives -6.
    out[0] = static_cast<int32_t>(in[0] * kRadianToSemicircle);
    out[1] = static_cast<int32_t>(in[1] * kRadianToSemicircle);
  }
  return true;
}

bool utl_cnvt_sc(void* dst, void const* src, uint8_t, uint8_t direction) {
  using namespace utl_convert;
  if (direction == 1) {
    *static_cast<int32_t*>(dst) = static_cast<int32_t>(*static_cast<float const*>(src) * kRadianToSemicircleS);
  } else {
    float v = static_cast<float>(*static_cast<int32_t const*>(src) * kSemicircleToRadian);
    if (v <= -static_cast<float>(kPi)) v += static_cast<float>(kTwoPi);
    *static_cast<float*>(dst) = v;
  }
  return true;
}

bool utl_cnvt_sc_drad(void* dst, void const* src, uint8_t, uint8_t direction) {
  using namespace utl_convert;
  if (direction == 1) {
    *static_cast<int32_t*>(dst) = static_cast<int32_t>(*static_cast<double const*>(src) * kRadianToSemicircle);
  } else {
    double v = *static_cast<int32_t const*>(src) * kSemicircleToRadian;
    // Keeps the result above -pi: -2^31 scales to -pi and comes out as +pi.
    if (v <= -kPi) v += kTwoPi;
    *static_cast<double*>(dst) = v;
  }
  return true;
}

// Position is the value type, so entries cannot be reordered.
utl_cnvt_tbl_entry_type const UTL_cnvt_tbl[5] = {
    {utl_cnvt_posn, nullptr, nullptr},      {utl_cnvt_time_type, nullptr, nullptr},
    {utl_cnvt_date_type, nullptr, nullptr}, {utl_cnvt_sc, nullptr, nullptr},
    {utl_cnvt_sc_drad, nullptr, nullptr},
};
