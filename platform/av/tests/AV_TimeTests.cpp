// Media time arithmetic: exact results with mixed timescales, the rounding methods,
// overflow, the special times, and the trim and rate edits of clips.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "AV_Time.h"
#include "AV_TimeRange.h"

namespace av_time_tests {

using av::Time_t;
using av::TimeRange_t;

// One unit is a nanosecond. The constant fits int32_t, whose limit is 2147483647, but three times
// it does not, which is why a sum with a time at timescale 600 cannot use the common timescale
// 3e9.
constexpr int32_t kNano = 1000000000;
constexpr int64_t kMax64 = std::numeric_limits<int64_t>::max();

Time_t T(int64_t value, int32_t timescale) { return Time_t::Make(value, timescale); }
Time_t Seconds(double s) { return Time_t::MakeWithSeconds(s, kNano); }

// The exact form of a result, not just its length: av::Compare calls 1/2 and 500000000/1000000000
// equal, so the timescale and the rounded mark have to be checked as fields.
struct Expect_t {
  int64_t value;
  int32_t timescale;
  bool rounded;
};

// Checks field by field with non-fatal expectations, so one bad case shows all its differences and
// the table goes on; the trace names the case.
void ExpectTime(const Time_t& t, Expect_t e, const char* what) {
  SCOPED_TRACE(what);
  EXPECT_TRUE(t.IsNumeric());
  EXPECT_EQ(t.value, e.value);
  EXPECT_EQ(t.timescale, e.timescale);
  EXPECT_EQ(t.HasBeenRounded(), e.rounded);
}

// The result stands at the least common multiple of the two timescales and is not reduced: 1/600 +
// 2/600 stays 3/600.
TEST(AvTime, AddAndSubtractAreExactAcrossTimescales) {
  struct Case_t {
    const char* what;
    Time_t a, b;
    bool subtract;
    Expect_t expected;
  };
  // 1/30 + 1/48 is 8/240 + 5/240 = 13/240, and 5/1 - 7/2 is 10/2 - 7/2 = 3/2. In the last case 4 s
  // + 5 s also exceeds the largest timescale, but 9 whole seconds lose nothing there, so the
  // rounded mark follows real loss and not the fallback itself.
  const Case_t cases[] = {
      {"same timescale", T(1, 600), T(2, 600), false, {3, 600, false}},
      {"30 and 48 fps frames meet at 240", T(1, 30), T(1, 48), false, {13, 240, false}},
      {"NTSC frame lengths", T(1001, 30000), T(1001, 60000), false, {3003, 60000, false}},
      {"difference", T(5, 1), T(7, 2), true, {3, 2, false}},
      {"difference below zero", T(1, 600), T(1, 2), true, {-299, 600, false}},
      // lcm(600, 1e9) = 3e9 is beyond the largest timescale: rounded at that timescale.
      {"timescales whose lcm is too large", T(1, 600), T(1, kNano), false, {3579142, av::gcMaxTimescale, true}},
      // The clip's start (timescale 600) plus a cut at 1e9 that lands on a whole second.
      {"whole result at the largest timescale", T(2400, 600), Seconds(5), false,
       {int64_t(9) * av::gcMaxTimescale, av::gcMaxTimescale, false}},
  };
  for (const Case_t& c : cases) {
    ExpectTime(c.subtract ? av::Subtract(c.a, c.b) : av::Add(c.a, c.b), c.expected, c.what);
  }
}

TEST(AvTime, OverflowHalvesTheTimescaleThenGivesInfinity) {
  // About 9.2e9 seconds, with the value already at the 64-bit limit, so doubling it can only fit
  // at a smaller timescale.
  const Time_t big = T(kMax64, kNano);
  const Time_t sum = av::Add(big, big);
  EXPECT_TRUE(sum.IsNumeric());
  // Only an upper bound, so the test does not fix how often the timescale is halved.
  EXPECT_LT(sum.timescale, kNano);
  EXPECT_TRUE(sum.HasBeenRounded());
  // The tolerance is a millionth of one operand, about 9200 s beside a sum of 1.8e10 s.
  EXPECT_NEAR(sum.Seconds(), 2.0 * static_cast<double>(kMax64) / kNano, 1e-6 * static_cast<double>(kMax64) / kNano);

  // At timescale 1 there is nothing left to halve, so the result becomes the infinity of the
  // matching sign. ConvertScale is asked for one given timescale, and there 1000 times the largest
  // value does not fit either.
  EXPECT_TRUE(av::Add(T(kMax64, 1), T(kMax64, 1)).IsPositiveInfinity());
  EXPECT_TRUE(av::Subtract(T(-kMax64, 1), T(kMax64, 1)).IsNegativeInfinity());
  EXPECT_TRUE(av::ConvertScale(T(kMax64, 1), 1000, av::RoundingMethod_t::roundTowardZero).IsPositiveInfinity());
}

TEST(AvTime, SpecialTimesInArithmetic) {
  const Time_t one = T(1, 1);
  struct Case_t {
    const char* what;
    Time_t result;
    Time_t expected;
  };
  // Invalid wins over a number, and infinity wins over indefinite. Infinities of opposite sign
  // cancel to invalid, as does zero times infinity, since neither has a meaningful value.
  const Case_t cases[] = {
      {"invalid + 1", av::Add(av::gcTimeInvalid, one), av::gcTimeInvalid},
      {"1 - invalid", av::Subtract(one, av::gcTimeInvalid), av::gcTimeInvalid},
      {"+inf + 1", av::Add(av::gcTimePositiveInfinity, one), av::gcTimePositiveInfinity},
      {"1 - +inf", av::Subtract(one, av::gcTimePositiveInfinity), av::gcTimeNegativeInfinity},
      {"+inf + -inf", av::Add(av::gcTimePositiveInfinity, av::gcTimeNegativeInfinity), av::gcTimeInvalid},
      {"+inf - +inf", av::Subtract(av::gcTimePositiveInfinity, av::gcTimePositiveInfinity), av::gcTimeInvalid},
      {"-inf + -inf", av::Add(av::gcTimeNegativeInfinity, av::gcTimeNegativeInfinity), av::gcTimeNegativeInfinity},
      {"indefinite + 1", av::Add(av::gcTimeIndefinite, one), av::gcTimeIndefinite},
      {"+inf + indefinite", av::Add(av::gcTimePositiveInfinity, av::gcTimeIndefinite), av::gcTimePositiveInfinity},
      {"a timescale of 0 is no time", av::Add(T(1, 0), one), av::gcTimeInvalid},
      {"+inf x -2", av::MultiplyByFloat64(av::gcTimePositiveInfinity, -2), av::gcTimeNegativeInfinity},
      {"+inf x 0", av::MultiplyByFloat64(av::gcTimePositiveInfinity, 0), av::gcTimeInvalid},
      {"1 x NaN", av::MultiplyByFloat64(one, std::nan("")), av::gcTimeInvalid},
      {"-1 x +inf", av::MultiplyByFloat64(T(-1, 1), std::numeric_limits<double>::infinity()),
       av::gcTimeNegativeInfinity},
      {"0 x +inf", av::MultiplyByFloat64(av::gcTimeZero, std::numeric_limits<double>::infinity()), av::gcTimeInvalid},
      {"indefinite x 2", av::MultiplyByFloat64(av::gcTimeIndefinite, 2), av::gcTimeIndefinite},
      {"seconds NaN", Time_t::MakeWithSeconds(std::nan(""), 600), av::gcTimeInvalid},
      {"seconds +inf", Time_t::MakeWithSeconds(std::numeric_limits<double>::infinity(), 600),
       av::gcTimePositiveInfinity},
      {"seconds at timescale 0", Time_t::MakeWithSeconds(1, 0), av::gcTimeInvalid},
      {"seconds beyond 64 bits at timescale 1", Time_t::MakeWithSeconds(1e300, 1), av::gcTimePositiveInfinity},
      {"convert +inf", av::ConvertScale(av::gcTimePositiveInfinity, 600, av::RoundingMethod_t::quickTime),
       av::gcTimePositiveInfinity},
      {"convert to timescale 0", av::ConvertScale(one, 0, av::RoundingMethod_t::quickTime), av::gcTimeInvalid},
  };
  for (const Case_t& c : cases) {
    SCOPED_TRACE(c.what);
    // The flags tell the kinds of special time apart, so they must match exactly; the rounded mark
    // is masked out because it does not change the kind.
    EXPECT_EQ(c.result.flags & ~av::kTimeFlagHasBeenRounded, c.expected.flags);
    if (c.expected.IsValid()) {
      EXPECT_EQ(av::Compare(c.result, c.expected), 0);
    }
  }
  // Make itself gives an invalid time for a timescale of zero or below, before any arithmetic is
  // done.
  EXPECT_FALSE(T(1, 0).IsValid());
  EXPECT_FALSE(T(1, -5).IsValid());
}

TEST(AvTime, MultiplyKeepsTheTimescaleAndRoundsHalfAwayFromZero) {
  struct Case_t {
    const char* what;
    Time_t time;
    double multiplier;
    Expect_t expected;
  };
  // The double nearest 1/3 is slightly too small, so 6000 times it falls about 1.1e-13 short of
  // 2000 and must be marked rounded. A plain double product would come out as exactly 2000 and
  // miss this, so the multiplication needs more precision than a double.
  const Case_t cases[] = {
      {"a quarter of 20 s", Seconds(20), 0.25, {5 * int64_t(kNano), kNano, false}},
      {"half a unit rounds up", T(1, 3), 0.5, {1, 3, true}},
      {"minus half a unit rounds down", T(-1, 3), 0.5, {-1, 3, true}},
      {"a third, inexact in binary", T(6000, 600), 1.0 / 3.0, {2000, 600, true}},
      {"0.1 of a second at 1e9", Seconds(1), 0.1, {100000000, kNano, true}},
      {"twice, exact", T(7, 30), 2.0, {14, 30, false}},
      {"a tiny multiplier", Seconds(1), 1e-300, {0, kNano, true}},
      {"zero", T(5, 600), 0.0, {0, 600, false}},
  };
  for (const Case_t& c : cases) ExpectTime(av::MultiplyByFloat64(c.time, c.multiplier), c.expected, c.what);

  // The value would have to hold 1e21, while 64 bits end near 9.2e18; the timescale gives way and
  // the length is kept to within a second.
  const Time_t huge = av::MultiplyByFloat64(Seconds(1), 1e12);  // 1e21 ns does not fit: halved
  EXPECT_TRUE(huge.IsNumeric());
  EXPECT_LT(huge.timescale, kNano);
  EXPECT_NEAR(huge.Seconds(), 1e12, 1);
  // 1e40 seconds do not fit even at timescale 1, so only infinity is left.
  EXPECT_TRUE(av::MultiplyByFloat64(Seconds(1), 1e40).IsPositiveInfinity());
  EXPECT_TRUE(av::MultiplyByFloat64(Seconds(1), -1e40).IsNegativeInfinity());
}

TEST(AvTime, MakeWithSecondsRoundsAtThePreferredTimescale) {
  struct Case_t {
    double seconds;
    int32_t timescale;
    Expect_t expected;
  };
  // -2.5 at timescale 1 becomes -3, half away from zero. 1/48 s is 20833333.33 ns and goes down to
  // 20833333.
  const Case_t cases[] = {
      {0.1, 600, {60, 600, true}},  // 0.1 is not exact in binary
      {2.5, 2, {5, 2, false}},
      {-2.5, 1, {-3, 1, true}},
      {1.0 / 3.0, kNano, {333333333, kNano, true}},
      {1.0 / 48.0, kNano, {20833333, kNano, true}},
      {0, 600, {0, 600, false}},
  };
  for (const Case_t& c : cases) ExpectTime(Time_t::MakeWithSeconds(c.seconds, c.timescale), c.expected, "seconds");
  // The timescale is a preference, not a promise: 1e12 s would need 1e21 units, so the result
  // comes back at a smaller one. Callers must read the timescale from the result.
  const Time_t far = Time_t::MakeWithSeconds(1e12, kNano);
  EXPECT_LT(far.timescale, kNano);
  EXPECT_NEAR(far.Seconds(), 1e12, 1);
}

TEST(AvTime, ConvertScaleRoundsByEachMethod) {
  using M = av::RoundingMethod_t;
  struct Case_t {
    Time_t time;
    int32_t timescale;
    M method;
    Expect_t expected;
  };
  // quickTime chooses by direction. Going to a smaller timescale it drops the fraction, so -1/3 s,
  // which is -0.67 halves, becomes 0; going to a larger one it rounds to nearest, so 1001/30000 s,
  // which is 33366666.67 ns, becomes 33366667. A conversion that comes out whole, such as 3/600 s
  // to 5000000 ns, is not marked.
  const Case_t cases[] = {
      // 1.75 s to halves: 3.5 units.
      {T(7, 4), 2, M::roundHalfAwayFromZero, {4, 2, true}},
      {T(7, 4), 2, M::roundTowardZero, {3, 2, true}},
      {T(7, 4), 2, M::roundAwayFromZero, {4, 2, true}},
      {T(7, 4), 2, M::roundTowardPositiveInfinity, {4, 2, true}},
      {T(7, 4), 2, M::roundTowardNegativeInfinity, {3, 2, true}},
      {T(7, 4), 2, M::quickTime, {3, 2, true}},  // to a smaller timescale: toward zero
      {T(-7, 4), 2, M::roundHalfAwayFromZero, {-4, 2, true}},
      {T(-7, 4), 2, M::roundTowardPositiveInfinity, {-3, 2, true}},
      {T(-7, 4), 2, M::roundTowardNegativeInfinity, {-4, 2, true}},
      {T(-7, 4), 2, M::quickTime, {-3, 2, true}},
      {T(-1, 3), 2, M::quickTime, {0, 2, true}},  // never to -1
      // to a larger timescale: half away from zero (1/600 s is 1666666.67 ns)
      {T(1, 600), kNano, M::quickTime, {1666667, kNano, true}},
      {T(-1, 600), kNano, M::quickTime, {-1666667, kNano, true}},
      {T(1001, 30000), kNano, M::quickTime, {33366667, kNano, true}},
      {T(3, 600), kNano, M::quickTime, {5000000, kNano, false}},
      {T(29, 600), 600, M::quickTime, {29, 600, false}},
  };
  for (const Case_t& c : cases) {
    ExpectTime(av::ConvertScale(c.time, c.timescale, c.method), c.expected, "convert");
  }
  // A rounded time stays marked as rounded.
  EXPECT_TRUE(av::ConvertScale(T(1, 3), kNano, M::quickTime).HasBeenRounded());
  // The addition loses nothing here, yet the mark is passed on from the operand, so it tells of
  // any loss along the chain.
  EXPECT_TRUE(av::Add(av::ConvertScale(T(1, 3), kNano, M::quickTime), Seconds(1)).HasBeenRounded());
}

TEST(AvTime, CompareOrdersEveryKindOfTime) {
  // The epoch outranks the time: zero in epoch 1 sorts after the largest value in epoch 0.
  Time_t laterEpoch = T(0, 1);
  laterEpoch.epoch = 1;
  // In the expected order.
  const std::vector<Time_t> ordered = {av::gcTimeNegativeInfinity, T(-5, 1), T(1, 3), T(1, 2), T(2, 3),
                                       T(kMax64, 1),       laterEpoch, av::gcTimeIndefinite,
                                       av::gcTimePositiveInfinity, av::gcTimeInvalid};
  std::vector<Time_t> shuffled = ordered;
  std::mt19937 random(7);
  std::shuffle(shuffled.begin(), shuffled.end(), random);
  // std::sort needs a strict order, so Compare has to treat even invalid and indefinite times
  // consistently. No two entries of the list are equal, which leaves one right order.
  std::sort(shuffled.begin(), shuffled.end(), [](const Time_t& a, const Time_t& b) { return av::Compare(a, b) < 0; });
  for (std::size_t i = 0; i < ordered.size(); ++i) EXPECT_EQ(av::Compare(shuffled[i], ordered[i]), 0) << i;

  EXPECT_EQ(av::Compare(T(1, 2), T(500000000, kNano)), 0);
  EXPECT_EQ(av::Compare(av::gcTimeInvalid, av::gcTimeInvalid), 0);
  // The two values differ by one unit and turn into the same double, so a comparison by way of
  // seconds would call them equal.
  EXPECT_EQ(av::Compare(T(kMax64, kNano), T(kMax64 - 1, kNano)), 1);
  EXPECT_EQ(av::Compare(av::Minimum(T(1, 3), T(1, 2)), T(1, 3)), 0);
  EXPECT_EQ(av::Compare(av::Maximum(T(1, 3), T(1, 2)), T(1, 2)), 0);
}

TEST(AvTime, SecondsOfEveryKindOfTime) {
  // NaN does not equal itself, hence isnan in place of EXPECT_EQ.
  EXPECT_TRUE(std::isnan(av::GetSeconds(av::gcTimeInvalid)));
  EXPECT_TRUE(std::isnan(av::GetSeconds(av::gcTimeIndefinite)));
  EXPECT_EQ(av::GetSeconds(av::gcTimePositiveInfinity), std::numeric_limits<double>::infinity());
  EXPECT_EQ(av::GetSeconds(av::gcTimeNegativeInfinity), -std::numeric_limits<double>::infinity());
  EXPECT_EQ(T(3, 4).Seconds(), 0.75);
  EXPECT_EQ(av::gcTimeZero.Seconds(), 0.0);
}

// Sums and differences of random times undo each other exactly whenever nothing was rounded.
TEST(AvTime, AddThenSubtractGivesBackTheTime) {
  std::mt19937_64 random(11);
  const int32_t scales[] = {1, 2, 24, 25, 30, 48, 600, 1000, 30000, 44100, 48000, 90000, kNano};
  // Up to about 1.1e12 units either way. Large values at timescale 1 meeting one at 1e9 overflow
  // and get rounded, and such pairs are skipped below.
  std::uniform_int_distribution<int64_t> values(-int64_t(1) << 40, int64_t(1) << 40);
  std::uniform_int_distribution<std::size_t> pick(0, std::size(scales) - 1);
  int exact = 0;
  for (int i = 0; i < 2000; ++i) {
    const Time_t a = T(values(random), scales[pick(random)]);
    const Time_t b = T(values(random), scales[pick(random)]);
    const Time_t sum = av::Add(a, b);
    const Time_t back = av::Subtract(sum, b);
    // Once a unit has been lost, subtracting cannot bring it back, so only unrounded pairs are
    // held to the exact result.
    if (sum.HasBeenRounded() || back.HasBeenRounded()) continue;
    ++exact;
    ASSERT_EQ(av::Compare(back, a), 0) << a.value << "/" << a.timescale << " " << b.value << "/" << b.timescale;
    ASSERT_EQ(av::Compare(av::Subtract(sum, a), b), 0);
  }
  // Guards against an empty success: if nearly every pair were marked rounded, the loop would skip
  // them and check nothing.
  EXPECT_GT(exact, 1000);
}

// The clip edits: trimming keeps a share of the piece, a rate change rescales start and length.
TEST(AvTime, TrimAndRateEditsOfAClip) {
  // A 20 s piece starting at 4 s (start at the clip's timescale 600), trimmed left by 0.25.
  Time_t start = T(4 * 600, 600);
  Time_t length = Seconds(20);
  // Taken once, before the length changes, and used for both edits. The 5 s added to the start are
  // the 5 s removed from the length, so the end stays put: 4 + 20 = 24 and 9 + 15 = 24.
  const Time_t cut = av::MultiplyByFloat64(length, 0.25);
  start = av::Add(start, cut);
  length = av::Subtract(length, cut);
  EXPECT_EQ(start.Seconds(), 9.0);
  EXPECT_EQ(av::Compare(length, Seconds(15)), 0);
  // Times at 600 and 1e9 share no timescale that fits, but whole seconds still add up without
  // loss.
  EXPECT_FALSE(start.HasBeenRounded());
  // Then trimmed right by 0.5.
  EXPECT_EQ(av::Compare(av::MultiplyByFloat64(length, 0.5), Seconds(7.5)), 0);

  // Start 10 s and length 30 s at rate 1, then rate 2: the original times divided by 2.
  Time_t rateStart = Seconds(10);
  Time_t rateLength = Seconds(30);
  double rate = 1;
  // Multiplying by the old rate first recovers the original time, which is then divided by the new
  // rate: 10 s at rate 1 becomes 10 x 1 x 0.5 = 5 s at rate 2, and 5 x 2 x 1 = 10 s on the way
  // back. The rate is replaced last because both lines above still need the old one.
  auto setRate = [&](double newRate) {
    rateStart = av::MultiplyByFloat64(av::MultiplyByFloat64(rateStart, rate), 1 / newRate);
    rateLength = av::MultiplyByFloat64(av::MultiplyByFloat64(rateLength, rate), 1 / newRate);
    rate = newRate;
  };
  setRate(2);
  EXPECT_EQ(av::Compare(rateStart, Seconds(5)), 0);
  EXPECT_EQ(av::Compare(rateLength, Seconds(15)), 0);
  EXPECT_EQ(av::Compare(av::MultiplyByFloat64(rateStart, rate), Seconds(10)), 0);  // the original start
  setRate(1);
  EXPECT_EQ(av::Compare(rateStart, Seconds(10)), 0);
  EXPECT_EQ(av::Compare(rateLength, Seconds(30)), 0);

  // A duration kept at timescale 600 reads back at 1e9 without changing its length.
  const Time_t stored = T(600 * 61 + 1, 600);
  const Time_t normal = av::ConvertScale(stored, kNano, av::RoundingMethod_t::quickTime);
  EXPECT_EQ(normal.timescale, kNano);
  // 61 s are 61000000000 units and 1/600 s is 1666666.67, so the value rounds up by a third of a
  // nanosecond.
  EXPECT_EQ(normal.value, 61001666667);
}

TEST(AvTimeRange, HelpersOverMixedTimescales) {
  // Make takes a start and a length, whereas FromTimeToTime takes a start and an end.
  const TimeRange_t range = TimeRange_t::Make(T(2, 1), T(3000, 1000));  // 2 s to 5 s
  EXPECT_EQ(av::Compare(av::GetEnd(range), T(5, 1)), 0);
  EXPECT_TRUE(av::ContainsTime(range, T(2, 1)));
  EXPECT_TRUE(av::ContainsTime(range, T(4999, 1000)));
  EXPECT_FALSE(av::ContainsTime(range, T(5, 1)));  // the end is outside
  EXPECT_FALSE(av::ContainsTime(range, T(1999, 1000)));
  EXPECT_FALSE(av::ContainsTime(range, av::gcTimeInvalid));

  // A range may end exactly where the outer one ends, although that instant itself is not
  // contained. One millisecond more, as in the next line, and it sticks out.
  EXPECT_TRUE(av::ContainsTimeRange(range, TimeRange_t::Make(T(3, 1), T(2, 1))));
  EXPECT_FALSE(av::ContainsTimeRange(range, TimeRange_t::Make(T(3, 1), T(2001, 1000))));
  // 4/2 is 2 s and 300/60 is 5 s: ranges are equal by the times they cover, whatever the
  // timescales.
  EXPECT_TRUE(av::Equal(range, TimeRange_t::FromTimeToTime(T(4, 2), T(300, 60))));
  EXPECT_FALSE(av::Equal(range, TimeRange_t::Make(T(2, 1), T(3001, 1000))));

  const TimeRange_t other = TimeRange_t::FromTimeToTime(T(4, 1), T(7, 1));
  EXPECT_TRUE(av::Equal(av::GetIntersection(range, other), TimeRange_t::FromTimeToTime(T(4, 1), T(5, 1))));
  EXPECT_TRUE(av::Equal(av::GetUnion(range, other), TimeRange_t::FromTimeToTime(T(2, 1), T(7, 1))));
  // Starts 1 s after the first range ends, so the two share nothing and the intersection is empty.
  const TimeRange_t apart = TimeRange_t::FromTimeToTime(T(6, 1), T(7, 1));
  EXPECT_TRUE(av::GetIntersection(range, apart).IsEmpty());

  EXPECT_TRUE(TimeRange_t::Make(T(1, 1), T(0, 600)).IsEmpty());
  // A length of zero makes an empty range, but a negative one makes the range invalid.
  EXPECT_FALSE(TimeRange_t::Make(T(1, 1), T(-1, 600)).IsValid());
  EXPECT_FALSE(av::gcTimeRangeInvalid.IsValid());
  EXPECT_FALSE(av::GetEnd(av::gcTimeRangeInvalid).IsValid());
  // An infinite length is allowed and makes a range without an end, which holds even the largest
  // finite time.
  EXPECT_TRUE(TimeRange_t::Make(T(0, 1), av::gcTimePositiveInfinity).IsValid());
  EXPECT_TRUE(TimeRange_t::Make(av::gcTimeIndefinite, T(1, 1)).IsIndefinite());
  EXPECT_TRUE(av::ContainsTime(TimeRange_t::Make(T(0, 1), av::gcTimePositiveInfinity), T(kMax64, 1)));
}

}  // namespace av_time_tests
