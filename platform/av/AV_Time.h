// Media times: a 64-bit count of units of 1/timescale seconds, with flags that mark a time
// as valid, positive or negative infinity, or indefinite, and an epoch that orders times of
// separate runs of a clock. Arithmetic is exact with mixed timescales: a sum takes the least
// common multiple of the two timescales, and rounding happens only when a result must fit a
// given timescale or 64 bits; a rounded result carries the has-been-rounded flag.
#pragma once

#include <cstdint>

namespace av {

enum TimeFlags_t : uint32_t {
  kTimeFlagValid = 1u << 0,
  kTimeFlagHasBeenRounded = 1u << 1,
  kTimeFlagPositiveInfinity = 1u << 2,
  kTimeFlagNegativeInfinity = 1u << 3,
  kTimeFlagIndefinite = 1u << 4,
};

// How a value is rounded when it changes timescale.
enum class RoundingMethod_t : uint32_t {
  roundHalfAwayFromZero = 1,
  roundTowardZero = 2,
  roundAwayFromZero = 3,
  // Toward zero when going to a smaller timescale (less precision), half away from zero
  // when going to a larger one; a negative value is never rounded to -1, only to 0.
  quickTime = 4,
  roundTowardPositiveInfinity = 5,
  roundTowardNegativeInfinity = 6,
};
inline constexpr RoundingMethod_t gcDefaultRounding = RoundingMethod_t::roundHalfAwayFromZero;

inline constexpr int32_t gcMaxTimescale = 0x7fffffff;

struct Time_t {
  int64_t value = 0;
  int32_t timescale = 0;
  uint32_t flags = 0;
  int64_t epoch = 0;

  // value / timescale seconds; a timescale of 0 or less gives an invalid time.
  static constexpr Time_t Make(int64_t value, int32_t timescale) {
    return Time_t{value, timescale, timescale > 0 ? uint32_t(kTimeFlagValid) : 0u, 0};
  }
  // The seconds at the preferred timescale, rounded half away from zero; when the value
  // does not fit 64 bits the timescale is halved until it does (infinity when even
  // timescale 1 overflows). Not a number gives an invalid time, an infinity the infinite
  // time of its sign; a timescale of 0 or less an invalid time.
  static Time_t MakeWithSeconds(double seconds, int32_t preferredTimescale);

  constexpr bool IsValid() const { return (flags & kTimeFlagValid) != 0; }
  constexpr bool IsPositiveInfinity() const { return IsValid() && (flags & kTimeFlagPositiveInfinity) != 0; }
  constexpr bool IsNegativeInfinity() const { return IsValid() && (flags & kTimeFlagNegativeInfinity) != 0; }
  constexpr bool IsIndefinite() const { return IsValid() && (flags & kTimeFlagIndefinite) != 0; }
  // Valid, finite and definite: a plain number of seconds.
  constexpr bool IsNumeric() const {
    return IsValid() &&
           (flags & (kTimeFlagPositiveInfinity | kTimeFlagNegativeInfinity | kTimeFlagIndefinite)) == 0;
  }
  constexpr bool HasBeenRounded() const { return (flags & kTimeFlagHasBeenRounded) != 0; }

  // GetSeconds of this time.
  double Seconds() const;
};

inline constexpr Time_t gcTimeInvalid{0, 0, 0, 0};
inline constexpr Time_t gcTimeZero{0, 1, kTimeFlagValid, 0};
inline constexpr Time_t gcTimePositiveInfinity{0, 0, kTimeFlagValid | kTimeFlagPositiveInfinity, 0};
inline constexpr Time_t gcTimeNegativeInfinity{0, 0, kTimeFlagValid | kTimeFlagNegativeInfinity, 0};
inline constexpr Time_t gcTimeIndefinite{0, 0, kTimeFlagValid | kTimeFlagIndefinite, 0};

// a + b. Equal timescales keep theirs; otherwise the result has their least common multiple
// (gcMaxTimescale with default rounding when that is larger). A value that overflows halves
// the timescale until it fits, else gives the infinity of its sign. Invalid with an invalid
// operand or for +inf + -inf; an infinite operand gives that infinity; otherwise an
// indefinite operand gives indefinite. The result has the epoch of `a`.
Time_t Add(Time_t a, Time_t b);
// a - b with the same rules (+inf - +inf and -inf - -inf are invalid).
Time_t Subtract(Time_t a, Time_t b);
// The time times the multiplier at the time's own timescale, rounded half away from zero
// (the timescale halved on overflow as for Add). A multiplier that is not a number gives an
// invalid time; an infinite multiplier the infinity of the product's sign (invalid for a zero
// time). Infinite times keep their infinity (its sign follows the multiplier's), indefinite
// stays indefinite.
Time_t MultiplyByFloat64(Time_t time, double multiplier);
// The time at a new timescale, rounded by the method. Times that are not numeric come back
// unchanged; a timescale of 0 or less gives an invalid time; a value that overflows the
// infinity of its sign.
Time_t ConvertScale(Time_t time, int32_t newTimescale, RoundingMethod_t method);
// -1, 0 or 1. A strict order over all times: -inf < numeric times < indefinite < +inf <
// invalid; numeric times of a larger epoch are later; otherwise exact by value.
int Compare(Time_t a, Time_t b);
// NaN for an invalid or indefinite time, the infinities for infinite ones.
double GetSeconds(Time_t time);
// The earlier and the later of two times, by Compare (the first when they compare equal).
Time_t Minimum(Time_t a, Time_t b);
Time_t Maximum(Time_t a, Time_t b);

inline Time_t operator+(Time_t a, Time_t b) { return Add(a, b); }
inline Time_t operator-(Time_t a, Time_t b) { return Subtract(a, b); }

}  // namespace av
