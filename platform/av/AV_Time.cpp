#include "AV_Time.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <numeric>

namespace av {

namespace av_time {

using Int128_t = __int128;

constexpr uint32_t kInfinityOrIndefinite = kTimeFlagPositiveInfinity | kTimeFlagNegativeInfinity | kTimeFlagIndefinite;

bool FitsInt64(Int128_t v) {
  return v >= std::numeric_limits<int64_t>::min() && v <= std::numeric_limits<int64_t>::max();
}

int BitLength(Int128_t v) {
  unsigned __int128 u = v < 0 ? static_cast<unsigned __int128>(-v) : static_cast<unsigned __int128>(v);
  int bits = 0;
  while (u != 0) {
    u >>= 1;
    ++bits;
  }
  return bits;
}

// A numeric time whose timescale cannot be divided by is of no use to arithmetic: it counts
// as invalid there.
bool Broken(Time_t t) { return t.IsNumeric() && t.timescale <= 0; }

// num / den (den > 0) rounded to an integer; `inexact` is set when rounding changed it.
// The QuickTime method is resolved by the caller.
Int128_t RoundDiv(Int128_t num, Int128_t den, RoundingMethod_t method, bool& inexact) {
  const Int128_t q = num / den;
  const Int128_t r = num % den;
  if (r == 0) return q;
  inexact = true;
  const int sign = num < 0 ? -1 : 1;
  switch (method) {
    case RoundingMethod_t::roundTowardZero:
      return q;
    case RoundingMethod_t::roundAwayFromZero:
      return q + sign;
    case RoundingMethod_t::roundTowardPositiveInfinity:
      return num > 0 ? q + 1 : q;
    case RoundingMethod_t::roundTowardNegativeInfinity:
      return num < 0 ? q - 1 : q;
    case RoundingMethod_t::roundHalfAwayFromZero:
    case RoundingMethod_t::quickTime:
    default: {
      const Int128_t ar = r < 0 ? -r : r;
      return 2 * ar >= den ? q + sign : q;
    }
  }
}

long double RoundLong(long double v, RoundingMethod_t method) {
  switch (method) {
    case RoundingMethod_t::roundTowardZero:
      return std::trunc(v);
    case RoundingMethod_t::roundAwayFromZero:
      return v < 0 ? std::floor(v) : std::ceil(v);
    case RoundingMethod_t::roundTowardPositiveInfinity:
      return std::ceil(v);
    case RoundingMethod_t::roundTowardNegativeInfinity:
      return std::floor(v);
    default:
      return std::round(v);
  }
}

Time_t Infinity(bool negative) { return negative ? gcTimeNegativeInfinity : gcTimePositiveInfinity; }

// The time of num / den units of 1/scale seconds (den > 0), rounded by the method. When the
// value does not fit 64 bits the timescale is halved until it does; the search works in
// long double, since such times lie centuries away and only their magnitude matters.
Time_t Finish(Int128_t num, Int128_t den, int32_t scale, RoundingMethod_t method, uint32_t flags, int64_t epoch) {
  bool inexact = false;
  const Int128_t q = RoundDiv(num, den, method, inexact);
  if (FitsInt64(q)) {
    return Time_t{static_cast<int64_t>(q), scale, kTimeFlagValid | flags | (inexact ? kTimeFlagHasBeenRounded : 0u),
                  epoch};
  }
  const long double units = static_cast<long double>(num) / static_cast<long double>(den);
  constexpr long double kLimit = 9.2e18L;
  for (int32_t s = scale / 2; s >= 1; s /= 2) {
    const long double v = RoundLong(units * s / scale, method);
    if (std::fabs(v) < kLimit) {
      return Time_t{static_cast<int64_t>(v), s, kTimeFlagValid | flags | kTimeFlagHasBeenRounded, epoch};
    }
  }
  return Infinity(num < 0);
}

// a + sign * b for numeric times.
Time_t AddNumeric(Time_t a, Time_t b, int sign) {
  const uint32_t rounded = (a.flags | b.flags) & kTimeFlagHasBeenRounded;
  const Int128_t bValue = static_cast<Int128_t>(b.value) * sign;
  if (a.timescale == b.timescale) {
    return Finish(a.value + bValue, 1, a.timescale, gcDefaultRounding, rounded, a.epoch);
  }
  const int64_t lcm = std::lcm(static_cast<int64_t>(a.timescale), static_cast<int64_t>(b.timescale));
  if (lcm <= gcMaxTimescale) {
    const Int128_t num = a.value * static_cast<Int128_t>(lcm / a.timescale) + bValue * (lcm / b.timescale);
    return Finish(num, 1, static_cast<int32_t>(lcm), gcDefaultRounding, rounded, a.epoch);
  }
  // Exactly num / den seconds, then at the largest timescale.
  const Int128_t num = a.value * static_cast<Int128_t>(b.timescale) + bValue * a.timescale;
  const Int128_t den = static_cast<Int128_t>(a.timescale) * b.timescale;
  return Finish(num * gcMaxTimescale, den, gcMaxTimescale, gcDefaultRounding, rounded, a.epoch);
}

Time_t AddSigned(Time_t a, Time_t b, int sign) {
  if (!a.IsValid() || !b.IsValid() || Broken(a) || Broken(b)) return gcTimeInvalid;
  const bool aPos = a.IsPositiveInfinity(), aNeg = a.IsNegativeInfinity();
  // The second operand's infinity as it counts in the sum.
  bool bPos = b.IsPositiveInfinity(), bNeg = b.IsNegativeInfinity();
  if (sign < 0) std::swap(bPos, bNeg);
  if (aPos || aNeg || bPos || bNeg) {
    if ((aPos && bNeg) || (aNeg && bPos)) return gcTimeInvalid;
    return (aPos || bPos) ? gcTimePositiveInfinity : gcTimeNegativeInfinity;
  }
  if (a.IsIndefinite() || b.IsIndefinite()) return gcTimeIndefinite;
  return AddNumeric(a, b, sign);
}

}  // namespace av_time

Time_t Time_t::MakeWithSeconds(double seconds, int32_t preferredTimescale) {
  if (preferredTimescale <= 0) return gcTimeInvalid;
  // One second at the preferred timescale, multiplied exactly.
  return MultiplyByFloat64(Make(preferredTimescale, preferredTimescale), seconds);
}

double Time_t::Seconds() const { return GetSeconds(*this); }

Time_t Add(Time_t a, Time_t b) { return av_time::AddSigned(a, b, 1); }

Time_t Subtract(Time_t a, Time_t b) { return av_time::AddSigned(a, b, -1); }

Time_t MultiplyByFloat64(Time_t time, double multiplier) {
  using av_time::Int128_t;
  if (!time.IsValid() || av_time::Broken(time) || std::isnan(multiplier)) return gcTimeInvalid;
  if (time.IsIndefinite()) return gcTimeIndefinite;
  if (time.IsPositiveInfinity() || time.IsNegativeInfinity()) {
    if (multiplier == 0) return gcTimeInvalid;
    return av_time::Infinity(time.IsNegativeInfinity() != (multiplier < 0));
  }
  if (std::isinf(multiplier)) {
    if (time.value == 0) return gcTimeInvalid;
    return av_time::Infinity((time.value < 0) != (multiplier < 0));
  }
  const uint32_t rounded = time.flags & kTimeFlagHasBeenRounded;
  if (multiplier == 0 || time.value == 0) return Time_t{0, time.timescale, kTimeFlagValid | rounded, time.epoch};
  // The multiplier is exactly mantissa * 2^exponent with a 53-bit integer mantissa.
  int exponent = 0;
  const double fraction = std::frexp(multiplier, &exponent);
  const auto mantissa = static_cast<int64_t>(std::ldexp(fraction, 53));
  exponent -= 53;
  const Int128_t product = static_cast<Int128_t>(time.value) * mantissa;  // below 2^116
  if (exponent >= 0) {
    // At least 2^99 units: even timescale 1 cannot hold it after halving a 31-bit timescale.
    if (av_time::BitLength(product) + exponent > 100) return av_time::Infinity(product < 0);
    return av_time::Finish(product << exponent, 1, time.timescale, gcDefaultRounding, rounded, time.epoch);
  }
  const int shift = -exponent;
  if (shift > 120) {
    // |product| / 2^shift is below 2^-4: only its sign matters to the rounding.
    const Int128_t sign = product < 0 ? -1 : 1;
    return av_time::Finish(sign, static_cast<Int128_t>(1) << 120, time.timescale, gcDefaultRounding, rounded,
                           time.epoch);
  }
  return av_time::Finish(product, static_cast<Int128_t>(1) << shift, time.timescale, gcDefaultRounding, rounded,
                         time.epoch);
}

Time_t ConvertScale(Time_t time, int32_t newTimescale, RoundingMethod_t method) {
  using av_time::Int128_t;
  if (!time.IsNumeric()) return time;
  if (newTimescale <= 0 || av_time::Broken(time)) return gcTimeInvalid;
  if (time.timescale == newTimescale) return time;
  const bool quickTime = method == RoundingMethod_t::quickTime;
  if (quickTime) {
    method = newTimescale < time.timescale ? RoundingMethod_t::roundTowardZero : RoundingMethod_t::roundHalfAwayFromZero;
  }
  const Int128_t num = static_cast<Int128_t>(time.value) * newTimescale;
  const Int128_t den = time.timescale;
  bool inexact = false;
  Int128_t q = av_time::RoundDiv(num, den, method, inexact);
  if (quickTime && q == -1 && num > -den) q = 0;
  if (!av_time::FitsInt64(q)) return av_time::Infinity(q < 0);
  const uint32_t flags =
      kTimeFlagValid | (time.flags & kTimeFlagHasBeenRounded) | (inexact ? kTimeFlagHasBeenRounded : 0u);
  return Time_t{static_cast<int64_t>(q), newTimescale, flags, time.epoch};
}

int Compare(Time_t a, Time_t b) {
  using av_time::Int128_t;
  // Rank in the strict order: -inf, numeric, indefinite, +inf, invalid.
  auto rank = [](Time_t t) {
    if (!t.IsValid()) return 4;
    if (t.IsPositiveInfinity()) return 3;
    if (t.IsIndefinite()) return 2;
    if (t.IsNegativeInfinity()) return 0;
    return 1;
  };
  const int ra = rank(a), rb = rank(b);
  if (ra != rb) return ra < rb ? -1 : 1;
  if (ra != 1) return 0;
  if (a.epoch != b.epoch) return a.epoch < b.epoch ? -1 : 1;
  // Timescales are positive for usable times; a broken one (0 or less) compares by value.
  const Int128_t sa = a.timescale > 0 ? a.timescale : 1;
  const Int128_t sb = b.timescale > 0 ? b.timescale : 1;
  const Int128_t left = a.value * sb;
  const Int128_t right = b.value * sa;
  return left < right ? -1 : (left > right ? 1 : 0);
}

double GetSeconds(Time_t time) {
  if (!time.IsValid() || time.IsIndefinite()) return std::numeric_limits<double>::quiet_NaN();
  if (time.IsPositiveInfinity()) return std::numeric_limits<double>::infinity();
  if (time.IsNegativeInfinity()) return -std::numeric_limits<double>::infinity();
  if (time.timescale <= 0) return std::numeric_limits<double>::quiet_NaN();
  return static_cast<double>(time.value) / time.timescale;
}

Time_t Minimum(Time_t a, Time_t b) { return Compare(b, a) < 0 ? b : a; }

Time_t Maximum(Time_t a, Time_t b) { return Compare(b, a) > 0 ? b : a; }

}  // namespace av
