#include "GEO_AscentDescent.h"

#include <algorithm>
#include <atomic>
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif
#include <cstddef>
#include <cstdint>
#include <limits>

namespace geo {

namespace geo_ascent_descent {

// The altitudes at n even distances from the first to the last pair, interpolated
// linearly over the distance.
std::vector<double> Resample(std::vector<std::pair<double, double>> const& pairs) {
  const size_t n = pairs.size();
  const double start = pairs.front().first;
  const double span = pairs.back().first - start;
  std::vector<double> altitudes;
  altitudes.reserve(n);
  size_t j = 0;
  for (size_t i = 0; i < n; ++i) {
    const double d = i + 1 == n ? pairs.back().first : start + span * static_cast<double>(i) / (n - 1);
    while (j + 2 < n && pairs[j + 1].first < d) ++j;
    const auto& [d0, a0] = pairs[j];
    const auto& [d1, a1] = pairs[j + 1];
    const double e = d1 > d0 ? std::clamp((d - d0) / (d1 - d0), 0.0, 1.0) : 1.0;
    altitudes.push_back(a0 + (a1 - a0) * e);
  }
  return altitudes;
}

// Quadratic Savitzky-Golay over 5 samples; the two samples at either end stay.
std::vector<double> Smooth(std::vector<double> const& altitudes) {
  std::vector<double> smoothed = altitudes;
  for (size_t i = 2; i + 2 < altitudes.size(); ++i) {
    smoothed[i] = (-3 * altitudes[i - 2] + 12 * altitudes[i - 1] + 17 * altitudes[i] + 12 * altitudes[i + 1] -
                   3 * altitudes[i + 2]) /
                  35.0;
  }
  return smoothed;
}

}  // namespace geo_ascent_descent

bool AscentDescent(std::vector<std::pair<double, double>> const& pairs, double& ascent, double& descent, bool smooth) {
  if (pairs.size() < 2) return false;
  std::vector<double> altitudes;
  if (smooth && pairs.size() >= 5 && pairs.back().first > pairs.front().first) {
    altitudes = geo_ascent_descent::Smooth(geo_ascent_descent::Resample(pairs));
  } else {
    altitudes.reserve(pairs.size());
    for (auto const& pair : pairs) altitudes.push_back(pair.second);
  }
  double up = 0.0;
  double down = 0.0;
  for (size_t i = 1; i < altitudes.size(); ++i) {
    const double step = altitudes[i] - altitudes[i - 1];
    if (step > 0) {
      up += step;
    } else {
      down -= step;
    }
  }
  ascent = up;
  descent = down;
  return true;
}

namespace geo_ascent_descent {

#if defined(__x86_64__) && defined(__GNUC__)
// AVX2 without FMA: four doubles a register, and no multiplication fused with an addition
// (which would round once instead of twice).
#define GEO_ASCENT_DESCENT_WIDE 1

// The interpolation below, four even distances at a time, for the first m rounded down to
// a multiple of 4; returns how many it did. Both ends of each one's leg come in one load
// (distances[j], distances[j + 1]), two even distances to a register, so the lanes hold
// the even distances in the order 0, 2, 1, 3, and the results are put back in order
// before they are stored. Each lane takes the very operations of the scalar form.
[[gnu::target("avx2")]] std::uint32_t InterpolateWide(double const* distances, double const* altitudes,
                                                      double const* even, std::uint32_t const* legs,
                                                      double* resampled, std::uint32_t m) {
  const __m256d zero = _mm256_setzero_pd();
  const __m256d one = _mm256_set1_pd(1.0);
  std::uint32_t i = 0;
  for (; i + 4 <= m; i += 4) {
    const std::uint32_t j0 = legs[i];
    const std::uint32_t j1 = legs[i + 1];
    const std::uint32_t j2 = legs[i + 2];
    const std::uint32_t j3 = legs[i + 3];
    // d0 d1 of 0, d0 d1 of 1; the same of 2 and 3.
    const __m256d dA = _mm256_loadu2_m128d(distances + j1, distances + j0);
    const __m256d dB = _mm256_loadu2_m128d(distances + j3, distances + j2);
    const __m256d aA = _mm256_loadu2_m128d(altitudes + j1, altitudes + j0);
    const __m256d aB = _mm256_loadu2_m128d(altitudes + j3, altitudes + j2);
    const __m256d d0 = _mm256_unpacklo_pd(dA, dB);  // lanes 0, 2, 1, 3
    const __m256d d1 = _mm256_unpackhi_pd(dA, dB);
    const __m256d a0 = _mm256_unpacklo_pd(aA, aB);
    const __m256d a1 = _mm256_unpackhi_pd(aA, aB);
    const __m256d d = _mm256_permute4x64_pd(_mm256_loadu_pd(even + i), 0xD8);
    const __m256d f = _mm256_div_pd(_mm256_sub_pd(d, d0), _mm256_sub_pd(d1, d0));
    __m256d held = _mm256_blendv_pd(f, one, _mm256_cmp_pd(one, f, _CMP_LT_OQ));
    held = _mm256_blendv_pd(held, zero, _mm256_cmp_pd(f, zero, _CMP_LT_OQ));
    const __m256d e = _mm256_blendv_pd(one, held, _mm256_cmp_pd(d1, d0, _CMP_GT_OQ));
    const __m256d r = _mm256_add_pd(a0, _mm256_mul_pd(_mm256_sub_pd(a1, a0), e));
    _mm256_storeu_pd(resampled + i, _mm256_permute4x64_pd(r, 0xD8));
  }
  return i;
}

// The rises and falls of four profiles of n values each, the four lanes' sums in the four
// lanes of a register: four values of each profile at a time, turned so that each
// register holds one index of the four profiles. Every lane takes the operations of the
// sums below in their order.
[[gnu::target("avx2")]] void RisesAndFallsLanesWide(double const* const profile[4], std::size_t n, double up[4],
                                                    double down[4]) {
  __m256d ups = _mm256_setzero_pd();
  __m256d downs = _mm256_setzero_pd();
  const __m256d zero = _mm256_setzero_pd();
  __m256d previous = _mm256_set_pd(profile[3][0], profile[2][0], profile[1][0], profile[0][0]);
  // (A macro, not a lambda: a lambda would not be compiled for AVX2.)
#define GEO_ASCENT_DESCENT_ADD(value_)                                   \
  do {                                                                   \
    const __m256d value = (value_);                                      \
    const __m256d step = _mm256_sub_pd(value, previous);                 \
    const __m256d rise = _mm256_cmp_pd(step, zero, _CMP_GT_OQ);          \
    ups = _mm256_add_pd(ups, _mm256_and_pd(rise, step));                 \
    downs = _mm256_sub_pd(downs, _mm256_andnot_pd(rise, step));          \
    previous = value;                                                    \
  } while (false)
  std::size_t i = 1;
  for (; i + 4 <= n; i += 4) {
    const __m256d r0 = _mm256_loadu_pd(profile[0] + i);
    const __m256d r1 = _mm256_loadu_pd(profile[1] + i);
    const __m256d r2 = _mm256_loadu_pd(profile[2] + i);
    const __m256d r3 = _mm256_loadu_pd(profile[3] + i);
    const __m256d t0 = _mm256_unpacklo_pd(r0, r1);  // 0:i 1:i 0:i+2 1:i+2
    const __m256d t1 = _mm256_unpackhi_pd(r0, r1);  // 0:i+1 1:i+1 0:i+3 1:i+3
    const __m256d t2 = _mm256_unpacklo_pd(r2, r3);
    const __m256d t3 = _mm256_unpackhi_pd(r2, r3);
    GEO_ASCENT_DESCENT_ADD(_mm256_permute2f128_pd(t0, t2, 0x20));
    GEO_ASCENT_DESCENT_ADD(_mm256_permute2f128_pd(t1, t3, 0x20));
    GEO_ASCENT_DESCENT_ADD(_mm256_permute2f128_pd(t0, t2, 0x31));
    GEO_ASCENT_DESCENT_ADD(_mm256_permute2f128_pd(t1, t3, 0x31));
  }
  for (; i < n; ++i) GEO_ASCENT_DESCENT_ADD(_mm256_set_pd(profile[3][i], profile[2][i], profile[1][i], profile[0][i]));
#undef GEO_ASCENT_DESCENT_ADD
  _mm256_storeu_pd(up, ups);
  _mm256_storeu_pd(down, downs);
}

// The Savitzky-Golay pass and the rises and falls of four resampled profiles of n values
// each (n at least 5) in one pass, the smoothed values kept in registers: the profiles'
// values four indices at a time, turned (4x4) so that each register holds one index of the
// four profiles, each smoothed value computed from the five around it in those registers,
// then added to the sums. Every lane takes the operations of SmoothResampled and of the
// sums below in their order (the two values at either end stay as they are). Apart, the
// smoothing's loop is bound by its divisions while the sums' loop leaves the divider idle.
// A step's rise is max(step, 0) and its fall min(0, step): vmaxpd(x, y) is (x > y ? x : y)
// and vminpd(x, y) (x < y ? x : y), so a step above zero is added to the rises and +0.0
// taken from the falls, and any other (zero, below zero, NaN) adds +0.0 to the rises and
// is taken from the falls, as in the form over pairs: the masks of RisesAndFallsLanesWide
// in two instructions instead of three.
[[gnu::target("avx2")]] void SmoothedRisesAndFallsLanesWide(double* const resampled[4], std::size_t n,
                                                           double up[4], double down[4]) {
  double const* r0 = resampled[0];
  double const* r1 = resampled[1];
  double const* r2 = resampled[2];
  double const* r3 = resampled[3];
  __m256d ups = _mm256_setzero_pd();
  __m256d downs = _mm256_setzero_pd();
  const __m256d zero = _mm256_setzero_pd();
  const __m256d minusThree = _mm256_set1_pd(-3.0);
  const __m256d twelve = _mm256_set1_pd(12.0);
  const __m256d seventeen = _mm256_set1_pd(17.0);
  const __m256d three = _mm256_set1_pd(3.0);
  const __m256d thirtyFive = _mm256_set1_pd(35.0);
  // (Macros, not lambdas: a lambda would not be compiled for AVX2.)
#define GEO_ASCENT_DESCENT_COLUMN(j_) _mm256_set_pd(r3[j_], r2[j_], r1[j_], r0[j_])
#define GEO_ASCENT_DESCENT_SMOOTH(t0_, t1_, t2_, t3_, t4_)                                                         \
  _mm256_div_pd(                                                                                                  \
      _mm256_sub_pd(                                                                                              \
          _mm256_add_pd(_mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(minusThree, t0_), _mm256_mul_pd(twelve, t1_)), \
                                      _mm256_mul_pd(seventeen, t2_)),                                             \
                        _mm256_mul_pd(twelve, t3_)),                                                              \
          _mm256_mul_pd(three, t4_)),                                                                             \
      thirtyFive)
#define GEO_ASCENT_DESCENT_ADD(value_)                                   \
  do {                                                                   \
    const __m256d value = (value_);                                      \
    const __m256d step = _mm256_sub_pd(value, previous);                 \
    ups = _mm256_add_pd(ups, _mm256_max_pd(step, zero));                 \
    downs = _mm256_sub_pd(downs, _mm256_min_pd(zero, step));             \
    previous = value;                                                    \
  } while (false)
  // The four values of each profile from index j on, turned: c0_ holds index j of the
  // four, c1_ index j + 1, ...
#define GEO_ASCENT_DESCENT_TURN(j_, c0_, c1_, c2_, c3_)                 \
  do {                                                                  \
    const __m256d v0 = _mm256_loadu_pd(r0 + (j_));                      \
    const __m256d v1 = _mm256_loadu_pd(r1 + (j_));                      \
    const __m256d v2 = _mm256_loadu_pd(r2 + (j_));                      \
    const __m256d v3 = _mm256_loadu_pd(r3 + (j_));                      \
    const __m256d t0 = _mm256_unpacklo_pd(v0, v1);                      \
    const __m256d t1 = _mm256_unpackhi_pd(v0, v1);                      \
    const __m256d t2 = _mm256_unpacklo_pd(v2, v3);                      \
    const __m256d t3 = _mm256_unpackhi_pd(v2, v3);                      \
    c0_ = _mm256_permute2f128_pd(t0, t2, 0x20);                         \
    c1_ = _mm256_permute2f128_pd(t1, t3, 0x20);                         \
    c2_ = _mm256_permute2f128_pd(t0, t2, 0x31);                         \
    c3_ = _mm256_permute2f128_pd(t1, t3, 0x31);                         \
  } while (false)
  // Values 0 and 1 stay.
  __m256d previous = GEO_ASCENT_DESCENT_COLUMN(0);
  GEO_ASCENT_DESCENT_ADD(GEO_ASCENT_DESCENT_COLUMN(1));
  // Smoothed values j + 2 to j + 5 from indices j to j + 7: a holds j to j + 3, b the next.
  std::size_t j = 0;
  if (n >= 8) {
    __m256d a0, a1, a2, a3;
    GEO_ASCENT_DESCENT_TURN(0, a0, a1, a2, a3);
    for (; j + 8 <= n; j += 4) {
      __m256d b0, b1, b2, b3;
      GEO_ASCENT_DESCENT_TURN(j + 4, b0, b1, b2, b3);
      GEO_ASCENT_DESCENT_ADD(GEO_ASCENT_DESCENT_SMOOTH(a0, a1, a2, a3, b0));
      GEO_ASCENT_DESCENT_ADD(GEO_ASCENT_DESCENT_SMOOTH(a1, a2, a3, b0, b1));
      GEO_ASCENT_DESCENT_ADD(GEO_ASCENT_DESCENT_SMOOTH(a2, a3, b0, b1, b2));
      GEO_ASCENT_DESCENT_ADD(GEO_ASCENT_DESCENT_SMOOTH(a3, b0, b1, b2, b3));
      a0 = b0;
      a1 = b1;
      a2 = b2;
      a3 = b3;
    }
  }
  // The smoothed values left (up to n - 3), then the last two, which stay.
  for (std::size_t i = j + 2; i + 2 < n; ++i) {
    GEO_ASCENT_DESCENT_ADD(GEO_ASCENT_DESCENT_SMOOTH(GEO_ASCENT_DESCENT_COLUMN(i - 2), GEO_ASCENT_DESCENT_COLUMN(i - 1),
                                                     GEO_ASCENT_DESCENT_COLUMN(i), GEO_ASCENT_DESCENT_COLUMN(i + 1),
                                                     GEO_ASCENT_DESCENT_COLUMN(i + 2)));
  }
  GEO_ASCENT_DESCENT_ADD(GEO_ASCENT_DESCENT_COLUMN(n - 2));
  GEO_ASCENT_DESCENT_ADD(GEO_ASCENT_DESCENT_COLUMN(n - 1));
#undef GEO_ASCENT_DESCENT_TURN
#undef GEO_ASCENT_DESCENT_ADD
#undef GEO_ASCENT_DESCENT_SMOOTH
#undef GEO_ASCENT_DESCENT_COLUMN
  _mm256_storeu_pd(up, ups);
  _mm256_storeu_pd(down, downs);
}

// Whether each of four profiles of m pairs (m at least 2) is in distance order: every
// pair's distance at or after the one before (false where one is NaN).
[[gnu::target("avx2")]] bool InOrderLanesWide(double const* const distances[4], std::uint32_t m) {
  __m256d all = _mm256_castsi256_pd(_mm256_set1_epi64x(-1));
  bool inOrder = true;
  for (int lane = 0; lane < 4; ++lane) {
    double const* d = distances[lane];
    std::uint32_t k = 1;
    for (; k + 4 <= m; k += 4) {
      all = _mm256_and_pd(all, _mm256_cmp_pd(_mm256_loadu_pd(d + k), _mm256_loadu_pd(d + k - 1), _CMP_GE_OQ));
    }
    for (; k < m; ++k) inOrder = inOrder && d[k] >= d[k - 1];
  }
  return inOrder && _mm256_movemask_pd(all) == 0xF;
}
#else
void RisesAndFallsLanesWide(double const* const*, std::size_t, double*, double*) {}
void SmoothedRisesAndFallsLanesWide(double* const*, std::size_t, double*, double*) {}
bool InOrderLanesWide(double const* const*, std::uint32_t) { return false; }
std::uint32_t InterpolateWide(double const*, double const*, double const*, std::uint32_t const*, double*,
                              std::uint32_t) {
  return 0;
}
#endif

// Asks for runs [from, to) of `ahead` from memory, a cache line at a time.
[[gnu::always_inline]] inline void AskAhead(AscentAhead_t const& ahead, std::size_t from, std::size_t to) {
  for (std::size_t r = from; r < to; ++r) {
    char const* line = static_cast<char const*>(ahead.starts[r]);
    for (std::uint32_t l = 0; l < ahead.lines[r]; ++l) __builtin_prefetch(line + 64 * static_cast<std::size_t>(l));
  }
}

// The passes below take every value through the same operations in the same order as
// the computation above, so the results are the same doubles. Inlined into a plain and a
// wide-vector copy (IEEE division, multiplication and addition round the same in every
// register width, and neither copy may fuse a multiplication with an addition).

// The n even distances from distances[0] to distances[n - 1] (n at least 2). Counted in
// 32 bits where they fit, whose conversion to double has a vector form (the value is the
// same).
[[gnu::always_inline]] inline void EvenDistances(double const* distances, std::size_t n, double* even) {
  const double start = distances[0];
  const double span = distances[n - 1] - start;
  const double steps = static_cast<double>(n - 1);
  if (n <= 0x7fffffff) {
    const auto m = static_cast<std::int32_t>(n - 1);
    for (std::int32_t i = 0; i < m; ++i) even[i] = start + span * static_cast<double>(i) / steps;
  } else {
    for (std::size_t i = 0; i + 1 < n; ++i) even[i] = start + span * static_cast<double>(i) / steps;
  }
  even[n - 1] = distances[n - 1];
}

// The altitude at the even distance d interpolated linearly over the leg from pair j to
// pair j + 1, the fraction held within [0, 1] (1 on a leg of no length).
[[gnu::always_inline]] inline double Interpolate(double const* distances, double const* altitudes, double d,
                                                 std::size_t j) {
  const double d0 = distances[j];
  const double d1 = distances[j + 1];
  const double a0 = altitudes[j];
  const double a1 = altitudes[j + 1];
  const double f = (d - d0) / (d1 - d0);
  const double held = f < 0.0 ? 0.0 : (1.0 < f ? 1.0 : f);
  const double e = d1 > d0 ? held : 1.0;
  return a0 + (a1 - a0) * e;
}

#ifdef GEO_ASCENT_DESCENT_WIDE
// The scalar walk and interpolation of even distances i to i + count - 1 of one profile
// from the leg `leg` on (even[t] into resampled[t]); returns the leg of the last one.
[[gnu::always_inline]] inline std::uint32_t ResampleRun(double const* d, double const* a, double const* even,
                                                       std::uint32_t i, std::uint32_t count, std::uint32_t leg,
                                                       std::uint32_t m, double* resampled) {
  for (std::uint32_t t = i; t < i + count; ++t) {
    const double e = even[t];
    while (leg + 2 < m && d[leg + 1] < e) ++leg;
    resampled[t] = Interpolate(d, a, e, leg);
  }
  return leg;
}


// The end of the one-pass walks below: even distances i to m - 1 of each lane by the plain
// form from its leg k[lane], then the runs of `ahead` from `asked` on.
[[gnu::always_inline]] inline void ResampleLanesRest(double const* const distances[4], double const* const altitudes[4],
                                                     double const* const even[4], std::uint32_t i, std::uint32_t m,
                                                     std::uint32_t const k[4], double* const resampled[4],
                                                     AscentAhead_t const& ahead, std::size_t asked) {
  for (int lane = 0; lane < 4; ++lane) {
    ResampleRun(distances[lane], altitudes[lane], even[lane], i, m - i, k[lane], m, resampled[lane]);
  }
  AskAhead(ahead, asked, ahead.count);
}
#endif

#if defined(GEO_ASCENT_DESCENT_WIDE) && !defined(__clang__)
// Eight doubles a register (AVX-512), where the processor has it. The functions compiled
// for it keep every multiplication apart from its addition too (fp-contract off), since
// AVX-512 has fused forms of its own. (GCC only: clang has no per-function switch for it.)
#define GEO_ASCENT_DESCENT_WIDEST 1
#define GEO_ASCENT_DESCENT_WIDEST_TARGET gnu::target("avx512f,avx512dq,avx512vl,avx512bw,prefer-vector-width=512")

// The walk over the legs and the interpolation of four profiles of m pairs each, all in
// distance order, in one pass: eight even distances of a lane at a time, from the leg k of
// the one before them. In distance order each one's leg is k plus the number of the next
// sixteen pairs that lie before it (fewer than sixteen: the walk stops inside them), found
// by halving in registers that hold the pairs' distances; both ends of each leg (distances
// and altitudes) are then taken from those registers by permutes, with no gathers. The
// next eight start from the last one's leg, counted from a mask of the same sixteen: the
// only chain from one eight to the next. Where the sixteen do not reach (a long leg, the
// profile's end), the walk and interpolation of the plain form. Each value takes the very
// operations of the plain form, lane by lane.
[[GEO_ASCENT_DESCENT_WIDEST_TARGET, gnu::optimize("fp-contract=off")]] void ResampleLanesWidest(
    double const* const distances[4], double const* const altitudes[4], double const* const even[4],
    std::uint32_t m, double* const resampled[4], AscentAhead_t const& ahead) {
  const __m512d zero = _mm512_setzero_pd();
  const __m512d one = _mm512_set1_pd(1.0);
  const __m512i once = _mm512_set1_epi64(1);
  const __m512i twice = _mm512_set1_epi64(2);
  const __m512i three = _mm512_set1_epi64(3);
  const __m512i four = _mm512_set1_epi64(4);
  const __m512i eight = _mm512_set1_epi64(8);
  std::uint32_t k[4] = {0, 0, 0, 0};
  std::uint32_t i = 0;
  std::size_t asked = 0;  // the runs of `ahead` asked for: one each eight even distances
  for (; i + 8 <= m; i += 8) {
    if (asked < ahead.count) {
      AskAhead(ahead, asked, asked + 1);
      ++asked;
    }
#pragma GCC unroll 4
    for (int lane = 0; lane < 4; ++lane) {
      double const* d = distances[lane];
      double const* a = altitudes[lane];
      const std::uint32_t b = k[lane];
      if (b + 17 <= m) [[likely]] {
        // Pairs b + 1 to b + 16 (the legs' far ends) and b to b + 15 (their near ends).
        const __m512d far0 = _mm512_loadu_pd(d + b + 1);
        const __m512d far1 = _mm512_loadu_pd(d + b + 9);
        const __m512d last = _mm512_set1_pd(even[lane][i + 7]);
        const unsigned before = static_cast<unsigned>(_mm512_cmp_pd_mask(far0, last, _CMP_LT_OQ)) |
                                static_cast<unsigned>(_mm512_cmp_pd_mask(far1, last, _CMP_LT_OQ)) << 8;
        if (before != 0xFFFFu) [[likely]] {
          const __m512d e = _mm512_loadu_pd(even[lane] + i);
          // The halving over the sixteen: its first probe is pair b + 8 for all eight (a
          // compare with that one value), the next three take each one's pair by a permute.
          __m512i c = _mm512_maskz_mov_epi64(_mm512_cmp_pd_mask(_mm512_set1_pd(d[b + 8]), e, _CMP_LT_OQ), eight);
          c = _mm512_mask_add_epi64(
              c, _mm512_cmp_pd_mask(_mm512_permutex2var_pd(far0, _mm512_add_epi64(c, three), far1), e, _CMP_LT_OQ),
              c, four);
          c = _mm512_mask_add_epi64(
              c, _mm512_cmp_pd_mask(_mm512_permutex2var_pd(far0, _mm512_add_epi64(c, once), far1), e, _CMP_LT_OQ),
              c, twice);
          c = _mm512_mask_add_epi64(c, _mm512_cmp_pd_mask(_mm512_permutex2var_pd(far0, c, far1), e, _CMP_LT_OQ), c,
                                    once);
          const __m512d near0 = _mm512_loadu_pd(d + b);
          const __m512d near1 = _mm512_loadu_pd(d + b + 8);
          const __m512d d0 = _mm512_permutex2var_pd(near0, c, near1);
          const __m512d d1 = _mm512_permutex2var_pd(far0, c, far1);
          const __m512d a0 = _mm512_permutex2var_pd(_mm512_loadu_pd(a + b), c, _mm512_loadu_pd(a + b + 8));
          const __m512d a1 = _mm512_permutex2var_pd(_mm512_loadu_pd(a + b + 1), c, _mm512_loadu_pd(a + b + 9));
          const __m512d f = _mm512_div_pd(_mm512_sub_pd(e, d0), _mm512_sub_pd(d1, d0));
          // The two clamps without compares: vminpd(x, y) is (x < y ? x : y) and vmaxpd(x, y)
          // (x > y ? x : y), NaN or equal operands giving y, so min(one, f) is the plain
          // form's (1 < f ? 1 : f) and max(zero, t) its (f < 0 ? 0 : t) (t is f where f < 0),
          // for every f, NaN and -0.0 included. (The zero-masked forms with every lane set:
          // the plain ones warn of an undefined source in GCC 12.)
          const __m512d held = _mm512_maskz_max_pd(0xFF, zero, _mm512_maskz_min_pd(0xFF, one, f));
          const __m512d w = _mm512_mask_blend_pd(_mm512_cmp_pd_mask(d1, d0, _CMP_GT_OQ), one, held);
          _mm512_storeu_pd(resampled[lane] + i, _mm512_add_pd(a0, _mm512_mul_pd(_mm512_sub_pd(a1, a0), w)));
          k[lane] = b + static_cast<std::uint32_t>(__builtin_popcount(before));
          continue;
        }
      }
      k[lane] = ResampleRun(d, a, even[lane], i, 8, b, m, resampled[lane]);
    }
  }
  ResampleLanesRest(distances, altitudes, even, i, m, k, resampled, ahead, asked);
}
#else
// Only the copy for eight doubles a register calls it, and that copy is not compiled here.
void ResampleLanesWidest(double const* const*, double const* const*, double const* const*, std::uint32_t,
                         double* const*, AscentAhead_t const&);
#endif

#ifdef GEO_ASCENT_DESCENT_WIDE
// The interpolation of four even distances e of one profile over the legs w + c
// (c: the permute's index of each, as ResampleLanesWide finds it), stored at out[0..3].
[[gnu::target("avx2"), gnu::always_inline]] inline void InterpolateFoundWide(double const* d, double const* a,
                                                                             __m256d e, std::uint32_t w,
                                                                             __m256i c, double* out) {
  const __m256d one = _mm256_set1_pd(1.0);
  // Pair w + c of the four from `from_`, lane by lane.
#define GEO_ASCENT_DESCENT_PICK(from_) \
  _mm256_castps_pd(_mm256_permutevar8x32_ps(_mm256_castpd_ps(_mm256_loadu_pd(from_)), c))
  const __m256d d0 = GEO_ASCENT_DESCENT_PICK(d + w);
  const __m256d d1 = GEO_ASCENT_DESCENT_PICK(d + w + 1);
  const __m256d a0 = GEO_ASCENT_DESCENT_PICK(a + w);
  const __m256d a1 = GEO_ASCENT_DESCENT_PICK(a + w + 1);
#undef GEO_ASCENT_DESCENT_PICK
  // The fraction needs no clamps here: the walk gives each even distance e its leg in
  // distance order, so d0 <= e <= d1 (d0 is a pair before e, or the first pair or the
  // leg the walk came from; d1 is not before e), all finite (the span is). On a leg of
  // some length 0 <= e - d0 <= d1 - d0 rounded alike, and their quotient lies in [+0, 1]
  // (e - d0 is +0 where e is d0), where the plain form's clamps give it as it is; on a leg
  // of no length the plain form takes 1, as the choice below does.
  const __m256d f = _mm256_div_pd(_mm256_sub_pd(e, d0), _mm256_sub_pd(d1, d0));
  const __m256d weight = _mm256_blendv_pd(one, f, _mm256_cmp_pd(d1, d0, _CMP_GT_OQ));
  _mm256_storeu_pd(out, _mm256_add_pd(a0, _mm256_mul_pd(_mm256_sub_pd(a1, a0), weight)));
}

// The walk over the legs and the interpolation of four profiles of m pairs each, all in
// distance order, in one pass, four doubles a register (the form of ResampleLanesWidest
// above for AVX2): four even distances of a lane at a time, from the leg b of the one
// before them. In distance order an even distance's leg is b plus the number of the pairs
// after b that lie before it (the walk stops at the first that does not), and the same
// holds from any leg w at or before it. Here w is b and the number of pairs b + 1 to
// b + 4 before the first one (its leg, or b + 4 where all four are); where pair w + 4 does
// not lie before the last one, all four legs lie within w to w + 3 (on even and on uneven
// legs alike: four even distances pass about four pairs), and each one's leg is w and the
// number of pairs w + 1 to w + 3 before it: three compares with one value each, their
// masks added. Both ends of each leg, distances and altitudes, are then taken by one
// permute of a register loaded from w or w + 1: no gathers, no array of legs. The next
// four start from the last one's leg (w and the count of the compare with the last one):
// the only chain from one four to the next. Elsewhere (pair w + 4 before the last one,
// the last pairs of the profile) the walk and interpolation of the plain form for those
// four. Each value takes the very operations of the plain form, lane by lane. (Counting
// the legs instead of halving over them takes fewer instructions a four, and the pass is
// bound by their number, not by its chains.) The even distances are computed along the
// walk, by the operations of EvenDistances on the same values (the same doubles): apart,
// their pass was bound by its divisions while the walk leaves the divider idle most of the
// time; here the two overlap. The last even distance, the last pair's, is the plain form's
// with the fours after the last whole one.
[[gnu::target("avx2")]] void ResampleLanesWide(double const* const distances[4], double const* const altitudes[4],
                                               std::uint32_t m, double* const resampled[4],
                                               AscentAhead_t const& ahead) {
  // The permute takes floats: double c of a register is the pair of floats (2c, 2c + 1).
  // `pairs` is c = 0 in each lane.
  const __m256i pairs = _mm256_set1_epi64x(std::int64_t{1} << 32);
  // The lanes' pointers copied here: read through the arrays, each would be loaded twice
  // in every step.
  double const* const dl[4] = {distances[0], distances[1], distances[2], distances[3]};
  double const* const al[4] = {altitudes[0], altitudes[1], altitudes[2], altitudes[3]};
  double* const rl[4] = {resampled[0], resampled[1], resampled[2], resampled[3]};
  // Each lane's first distance and span, and the number of steps, as EvenDistances takes them.
  double start[4];
  double span[4];
  for (int lane = 0; lane < 4; ++lane) {
    start[lane] = distances[lane][0];
    span[lane] = distances[lane][m - 1] - start[lane];
  }
  const double stepsValue = static_cast<double>(m - 1);
  const __m256d steps = _mm256_set1_pd(stepsValue);
  const __m256d four = _mm256_set1_pd(4.0);
  __m256d index = _mm256_set_pd(3.0, 2.0, 1.0, 0.0);  // i to i + 3
  std::uint32_t k[4] = {0, 0, 0, 0};
  std::uint32_t i = 0;
  std::size_t asked = 0;  // the runs of `ahead` asked for: one each eight even distances
  // The last even distance is the last pair's, not computed: the fours before it here.
  for (; i + 4 < m; i += 4, index = _mm256_add_pd(index, four)) {
    if ((i & 4) == 0 && asked < ahead.count) {
      AskAhead(ahead, asked, asked + 1);
      ++asked;
    }
#pragma GCC unroll 4
    for (int lane = 0; lane < 4; ++lane) {
      double const* d = dl[lane];
      double const* a = al[lane];
      const __m256d e = _mm256_add_pd(_mm256_set1_pd(start[lane]),
                                      _mm256_div_pd(_mm256_mul_pd(_mm256_set1_pd(span[lane]), index), steps));
      const std::uint32_t b = k[lane];
      if (b + 9 <= m) [[likely]] {
        // w: b and the number of pairs b + 1 to b + 4 before the first one.
        const unsigned beforeFirst = static_cast<unsigned>(_mm256_movemask_pd(
            _mm256_cmp_pd(_mm256_loadu_pd(d + b + 1), _mm256_broadcastsd_pd(_mm256_castpd256_pd128(e)), _CMP_LT_OQ)));
        const std::uint32_t w = b + static_cast<std::uint32_t>(__builtin_popcount(beforeFirst));
        // Pairs w + 1 to w + 4 before the last one: all four legs lie within w to w + 3
        // unless pair w + 4 does.
        const unsigned beforeLast = static_cast<unsigned>(_mm256_movemask_pd(
            _mm256_cmp_pd(_mm256_loadu_pd(d + w + 1), _mm256_permute4x64_pd(e, 0xFF), _CMP_LT_OQ)));
        if (beforeLast < 8u) [[likely]] {
          // Each one's leg: w and the number of pairs w + 1 to w + 3 before it (each
          // compare's lanes all ones where true: their sum is minus that number).
          const __m256i past = _mm256_add_epi32(
              _mm256_add_epi32(_mm256_castpd_si256(_mm256_cmp_pd(_mm256_set1_pd(d[w + 1]), e, _CMP_LT_OQ)),
                               _mm256_castpd_si256(_mm256_cmp_pd(_mm256_set1_pd(d[w + 2]), e, _CMP_LT_OQ))),
              _mm256_castpd_si256(_mm256_cmp_pd(_mm256_set1_pd(d[w + 3]), e, _CMP_LT_OQ)));
          const __m256i c = _mm256_sub_epi32(pairs, _mm256_add_epi32(past, past));
          InterpolateFoundWide(d, a, e, w, c, rl[lane] + i);
          k[lane] = w + static_cast<std::uint32_t>(__builtin_popcount(beforeLast));
          continue;
        }
      }
      double e4[4];
      _mm256_storeu_pd(e4, e);
      k[lane] = ResampleRun(d, a, e4, 0, 4, b, m, rl[lane] + i);
    }
  }
  // The rest by the plain form, the even distances as EvenDistances computes them.
  for (int lane = 0; lane < 4; ++lane) {
    double const* d = dl[lane];
    std::uint32_t leg = k[lane];
    for (std::uint32_t t = i; t < m; ++t) {
      const double e = t + 1 == m ? d[m - 1] : start[lane] + span[lane] * static_cast<double>(t) / stepsValue;
      leg = ResampleRun(d, al[lane], &e, 0, 1, leg, m, rl[lane] + t);
    }
  }
  AskAhead(ahead, asked, ahead.count);
}
#else
// Only the copy for four doubles a register calls it, and that copy is not compiled here.
void ResampleLanesWide(double const* const*, double const* const*, std::uint32_t, double* const*,
                       AscentAhead_t const&);
#endif

// The leg of each even distance: the walk of the form over pairs (the last leg for the
// ones past its start), with nothing but comparisons.
[[gnu::always_inline]] inline void WalkLegs(double const* distances, double const* even, std::uint32_t m,
                                            std::uint32_t* legs) {
  std::uint32_t j = 0;
  for (std::uint32_t i = 0; i < m; ++i) {
    const double d = even[i];
    while (j + 2 < m && distances[j + 1] < d) ++j;
    legs[i] = j;
  }
}

// The interpolation at every even distance over the legs found by WalkLegs.
template <bool Wide>
[[gnu::always_inline]] inline void InterpolateLegs(double const* distances, double const* altitudes,
                                                   double const* even, std::uint32_t const* legs, double* resampled,
                                                   std::uint32_t m) {
  std::uint32_t i = Wide ? InterpolateWide(distances, altitudes, even, legs, resampled, m) : 0;
  for (; i < m; ++i) resampled[i] = Interpolate(distances, altitudes, even[i], legs[i]);
}

// Savitzky-Golay of the n resampled altitudes (n at least 5) into `smoothed`.
[[gnu::always_inline]] inline void SmoothResampled(double const* resampled, std::size_t n, double* smoothed) {
  smoothed[0] = resampled[0];
  smoothed[1] = resampled[1];
  for (std::size_t i = 2; i + 2 < n; ++i) {
    smoothed[i] = (-3 * resampled[i - 2] + 12 * resampled[i - 1] + 17 * resampled[i] + 12 * resampled[i + 1] -
                   3 * resampled[i + 2]) /
                  35.0;
  }
  smoothed[n - 2] = resampled[n - 2];
  smoothed[n - 1] = resampled[n - 1];
}

// The computation above arranged in passes over plain arrays, each a loop that the
// compiler turns into vector code where it can.
template <bool Wide>
[[gnu::always_inline]] inline bool AscentDescentArrays(double const* distances, double const* altitudes,
                                                       std::size_t n, double& ascent, double& descent, bool smooth,
                                                       AscentWork_t& work) {
  if (n < 2) return false;
  double const* profile = altitudes;
  if (smooth && n >= 5 && distances[n - 1] > distances[0]) {
    work.Even.resize(n);
    work.Resampled.resize(n);
    double* even = work.Even.data();
    double* resampled = work.Resampled.data();
    EvenDistances(distances, n, even);
    const bool narrow = n <= 0x7fffffff;
    if (Wide && narrow) {
      // First the leg of each even distance, then the interpolation, four at a time,
      // their divisions side by side. (With two doubles a register the split costs more
      // than it gains: the plain form walks and interpolates in one loop.)
      work.Legs.resize(n);
      const auto m = static_cast<std::uint32_t>(n);
      WalkLegs(distances, even, m, work.Legs.data());
      InterpolateLegs<Wide>(distances, altitudes, even, work.Legs.data(), resampled, m);
    } else {
      std::size_t j = 0;
      for (std::size_t i = 0; i < n; ++i) {
        const double d = even[i];
        while (j + 2 < n && distances[j + 1] < d) ++j;
        resampled[i] = Interpolate(distances, altitudes, d, j);
      }
    }
    // Savitzky-Golay into the even distances' array, which is free now.
    SmoothResampled(resampled, n, even);
    profile = even;
  }
  // Rises and falls. Adding 0.0 to a sum, or taking it away, leaves it as it is (neither
  // sum is ever -0.0), so every step adds to both.
  double up = 0.0;
  double down = 0.0;
  for (std::size_t i = 1; i < n; ++i) {
    const double step = profile[i] - profile[i - 1];
    const bool rise = step > 0;
    up += rise ? step : 0.0;
    down -= rise ? 0.0 : step;
  }
  ascent = up;
  descent = down;
  return true;
}

// One step of WalkLegsLanes for one lane: the leg of even distance e from the one before,
// k. The next three comparisons of the walk are taken at once, without branches (a
// fourth only when all three hold, which is rare): each is one that the walk makes, in
// its order, and the step stops where the walk stops.
[[gnu::always_inline]] inline std::uint32_t WalkLegsStep(double const* d, double e, std::uint32_t k,
                                                         std::uint32_t m) {
  if (k + 4 < m) [[likely]] {
    const unsigned c1 = d[k + 1] < e ? 1u : 0u;
    const unsigned c2 = c1 & (d[k + 2] < e ? 1u : 0u);
    const unsigned c3 = c2 & (d[k + 3] < e ? 1u : 0u);
    k += c1 + c2 + c3;
    if (c3 == 0) [[likely]] return k;
  }
  while (k + 2 < m && d[k + 1] < e) ++k;
  return k;
}

// WalkLegs for four profiles of m pairs at once. The walk of one profile is a chain (each
// even distance's leg is found from the one before) whose comparisons' outcomes are hard
// to foresee where pairs lie near even distances; here the four profiles' chains, their
// steps without branches, run side by side.
[[gnu::always_inline]] inline void WalkLegsLanes(double const* const distances[4], double* const even[4],
                                                 std::uint32_t m, std::uint32_t* const legs[4]) {
  double const* d0 = distances[0];
  double const* d1 = distances[1];
  double const* d2 = distances[2];
  double const* d3 = distances[3];
  double const* e0 = even[0];
  double const* e1 = even[1];
  double const* e2 = even[2];
  double const* e3 = even[3];
  std::uint32_t* l0 = legs[0];
  std::uint32_t* l1 = legs[1];
  std::uint32_t* l2 = legs[2];
  std::uint32_t* l3 = legs[3];
  std::uint32_t k0 = 0, k1 = 0, k2 = 0, k3 = 0;
  for (std::uint32_t i = 0; i < m; ++i) {
    k0 = WalkLegsStep(d0, e0[i], k0, m);
    k1 = WalkLegsStep(d1, e1[i], k1, m);
    k2 = WalkLegsStep(d2, e2[i], k2, m);
    k3 = WalkLegsStep(d3, e3[i], k3, m);
    l0[i] = k0;
    l1[i] = k1;
    l2[i] = k2;
    l3[i] = k3;
  }
}

// AscentDescentArrays for four profiles of n pairs each, lane by lane the same passes;
// the walks over the legs and the sums of the four run interleaved. The wide copies walk
// and interpolate in one pass where all four profiles are in distance order: `Widest`, the
// copy compiled for eight doubles a register, by ResampleLanesWidest, the one of four by
// ResampleLanesWide, which also computes the even distances along the way; where all four
// are resampled, the one of four then smooths them and sums their rises and falls in one
// pass (SmoothedRisesAndFallsLanesWide).
template <bool Wide, bool Widest = false>
[[gnu::always_inline]] inline void AscentDescentLanesArrays(double const* const distances[4],
                                                            double const* const altitudes[4], std::size_t n,
                                                            bool smooth, double ascent[4], double descent[4],
                                                            bool ok[4], AscentWork_t work[4],
                                                            AscentAhead_t const& ahead) {
  for (int lane = 0; lane < 4; ++lane) ok[lane] = false;
  if (n < 2) {
    AskAhead(ahead, 0, ahead.count);
    return;
  }
  double const* profile[4];
  double* even[4];
  bool resample[4];
  for (int lane = 0; lane < 4; ++lane) {
    profile[lane] = altitudes[lane];
    resample[lane] = smooth && n >= 5 && distances[lane][n - 1] > distances[lane][0];
    even[lane] = nullptr;
    if (!resample[lane]) continue;
    work[lane].Even.resize(n);
    work[lane].Resampled.resize(n);
    even[lane] = work[lane].Even.data();
  }
  const bool all = resample[0] && resample[1] && resample[2] && resample[3];
  // The wide copies walk and interpolate in one pass where every profile is resampled and
  // all four are in distance order: the pairs and the even distances (which are, but for
  // the last one, taken from the last pair, and for a span of no finite length; the last
  // but one as EvenDistances gives it).
  bool ordered = false;
  if constexpr (Wide) {
    if (all && n <= 0x7fffffff) {
      const auto m = static_cast<std::uint32_t>(n);
      ordered = InOrderLanesWide(distances, m);
      for (int lane = 0; ordered && lane < 4; ++lane) {
        double const* d = distances[lane];
        const double span = d[m - 1] - d[0];
        ordered = d[m - 1] >= d[0] + span * static_cast<double>(m - 2) / static_cast<double>(m - 1) &&
                  span < std::numeric_limits<double>::infinity();
      }
    }
  }
  double* const resampled[4] = {resample[0] ? work[0].Resampled.data() : nullptr,
                                resample[1] ? work[1].Resampled.data() : nullptr,
                                resample[2] ? work[2].Resampled.data() : nullptr,
                                resample[3] ? work[3].Resampled.data() : nullptr};
  // The copy of four doubles a register computes the even distances along its walk; every
  // other pass reads them from the arrays.
  bool interpolated = false;
  if constexpr (Wide && !Widest) {
    if (ordered) {
      ResampleLanesWide(distances, altitudes, static_cast<std::uint32_t>(n), resampled, ahead);
      interpolated = true;
    }
  }
  for (int lane = 0; lane < 4 && !interpolated; ++lane) {
    if (resample[lane]) EvenDistances(distances[lane], n, even[lane]);
  }
  if constexpr (Widest) {
    if (ordered) {
      ResampleLanesWidest(distances, altitudes, even, static_cast<std::uint32_t>(n), resampled, ahead);
      interpolated = true;
    }
  }
  // Where no walk above paced them, the lines ahead are asked for at once.
  if (!interpolated) AskAhead(ahead, 0, ahead.count);
  if (interpolated) {
    // Walked and interpolated in one pass above.
  } else if (n <= 0x7fffffff) {
    const auto m = static_cast<std::uint32_t>(n);
    std::uint32_t* legs[4];
    for (int lane = 0; lane < 4; ++lane) {
      legs[lane] = nullptr;
      if (!resample[lane]) continue;
      work[lane].Legs.resize(n);
      legs[lane] = work[lane].Legs.data();
    }
    // The walks side by side where every profile is resampled.
    if (all) {
      WalkLegsLanes(distances, even, m, legs);
    } else {
      for (int lane = 0; lane < 4; ++lane) {
        if (resample[lane]) WalkLegs(distances[lane], even[lane], m, legs[lane]);
      }
    }
    for (int lane = 0; lane < 4; ++lane) {
      if (!resample[lane]) continue;
      InterpolateLegs<Wide>(distances[lane], altitudes[lane], even[lane], legs[lane], resampled[lane], m);
    }
  } else {
    for (int lane = 0; lane < 4; ++lane) {
      if (!resample[lane]) continue;
      std::size_t j = 0;
      for (std::size_t i = 0; i < n; ++i) {
        const double d = even[lane][i];
        while (j + 2 < n && distances[lane][j + 1] < d) ++j;
        resampled[lane][i] = Interpolate(distances[lane], altitudes[lane], d, j);
      }
    }
  }
  // Where all four are resampled, the copy of four doubles a register smooths them and
  // sums the rises and falls in one pass.
  const bool smoothedInSums = Wide && !Widest && all;
  for (int lane = 0; lane < 4 && !smoothedInSums; ++lane) {
    if (!resample[lane]) continue;
    SmoothResampled(resampled[lane], n, even[lane]);
    profile[lane] = even[lane];
  }
  // Rises and falls as above, the four lanes' sums side by side.
  if (Wide) {
    double ups[4];
    double downs[4];
    if (smoothedInSums) {
      SmoothedRisesAndFallsLanesWide(resampled, n, ups, downs);
    } else {
      RisesAndFallsLanesWide(profile, n, ups, downs);
    }
    for (int lane = 0; lane < 4; ++lane) {
      ascent[lane] = ups[lane];
      descent[lane] = downs[lane];
      ok[lane] = true;
    }
    return;
  }
  double const* p0 = profile[0];
  double const* p1 = profile[1];
  double const* p2 = profile[2];
  double const* p3 = profile[3];
  double up0 = 0.0, up1 = 0.0, up2 = 0.0, up3 = 0.0;
  double down0 = 0.0, down1 = 0.0, down2 = 0.0, down3 = 0.0;
  for (std::size_t i = 1; i < n; ++i) {
    const double s0 = p0[i] - p0[i - 1];
    const double s1 = p1[i] - p1[i - 1];
    const double s2 = p2[i] - p2[i - 1];
    const double s3 = p3[i] - p3[i - 1];
    up0 += s0 > 0 ? s0 : 0.0;
    up1 += s1 > 0 ? s1 : 0.0;
    up2 += s2 > 0 ? s2 : 0.0;
    up3 += s3 > 0 ? s3 : 0.0;
    down0 -= s0 > 0 ? 0.0 : s0;
    down1 -= s1 > 0 ? 0.0 : s1;
    down2 -= s2 > 0 ? 0.0 : s2;
    down3 -= s3 > 0 ? 0.0 : s3;
  }
  const double ups[4] = {up0, up1, up2, up3};
  const double downs[4] = {down0, down1, down2, down3};
  for (int lane = 0; lane < 4; ++lane) {
    ascent[lane] = ups[lane];
    descent[lane] = downs[lane];
    ok[lane] = true;
  }
}

void AscentDescentLanesPlain(double const* const distances[4], double const* const altitudes[4], std::size_t n,
                             bool smooth, double ascent[4], double descent[4], bool ok[4], AscentWork_t work[4],
                             AscentAhead_t const& ahead) {
  AscentDescentLanesArrays<false>(distances, altitudes, n, smooth, ascent, descent, ok, work, ahead);
}

#ifdef GEO_ASCENT_DESCENT_WIDE
[[gnu::target("avx2")]] void AscentDescentLanesWide(double const* const distances[4],
                                                    double const* const altitudes[4], std::size_t n, bool smooth,
                                                    double ascent[4], double descent[4], bool ok[4],
                                                    AscentWork_t work[4], AscentAhead_t const& ahead) {
  AscentDescentLanesArrays<true>(distances, altitudes, n, smooth, ascent, descent, ok, work, ahead);
}
#endif

#ifdef GEO_ASCENT_DESCENT_WIDEST
[[GEO_ASCENT_DESCENT_WIDEST_TARGET, gnu::optimize("fp-contract=off")]] void AscentDescentLanesWidest(
    double const* const distances[4], double const* const altitudes[4], std::size_t n, bool smooth, double ascent[4],
    double descent[4], bool ok[4], AscentWork_t work[4], AscentAhead_t const& ahead) {
  AscentDescentLanesArrays<true, true>(distances, altitudes, n, smooth, ascent, descent, ok, work, ahead);
}
#endif

bool AscentDescentPlain(double const* distances, double const* altitudes, std::size_t n, double& ascent,
                        double& descent, bool smooth, AscentWork_t& work) {
  return AscentDescentArrays<false>(distances, altitudes, n, ascent, descent, smooth, work);
}

#ifdef GEO_ASCENT_DESCENT_WIDE
[[gnu::target("avx2")]] bool AscentDescentWide(double const* distances, double const* altitudes, std::size_t n,
                                               double& ascent, double& descent, bool smooth, AscentWork_t& work) {
  return AscentDescentArrays<true>(distances, altitudes, n, ascent, descent, smooth, work);
}

bool WideVectorsAvailable() {
  static const bool available = __builtin_cpu_supports("avx2") != 0;
  return available;
}

#ifdef GEO_ASCENT_DESCENT_WIDEST
bool WidestVectorsAvailable() {
  static const bool available = __builtin_cpu_supports("avx512f") != 0 && __builtin_cpu_supports("avx512dq") != 0 &&
                                __builtin_cpu_supports("avx512vl") != 0 && __builtin_cpu_supports("avx512bw") != 0;
  return available;
}
#else
bool WidestVectorsAvailable() { return false; }
#endif
#else
bool WideVectorsAvailable() { return false; }
bool WidestVectorsAvailable() { return false; }
#endif

std::atomic<bool> gWideVectors{true};
std::atomic<bool> gWidestVectors{true};

}  // namespace geo_ascent_descent

bool AscentDescentWideVectors() {
  return geo_ascent_descent::gWideVectors.load(std::memory_order_relaxed) &&
         geo_ascent_descent::WideVectorsAvailable();
}

void AscentDescentWideVectors(bool on) { geo_ascent_descent::gWideVectors.store(on, std::memory_order_relaxed); }

bool AscentDescentWidestVectors() {
  return AscentDescentWideVectors() && geo_ascent_descent::gWidestVectors.load(std::memory_order_relaxed) &&
         geo_ascent_descent::WidestVectorsAvailable();
}

void AscentDescentWidestVectors(bool on) {
  geo_ascent_descent::gWidestVectors.store(on, std::memory_order_relaxed);
}

bool AscentDescent(double const* distances, double const* altitudes, std::size_t n, double& ascent, double& descent,
                   bool smooth, AscentWork_t& work) {
#ifdef GEO_ASCENT_DESCENT_WIDE
  if (AscentDescentWideVectors()) {
    return geo_ascent_descent::AscentDescentWide(distances, altitudes, n, ascent, descent, smooth, work);
  }
#endif
  return geo_ascent_descent::AscentDescentPlain(distances, altitudes, n, ascent, descent, smooth, work);
}

void AscentDescentLanes(double const* const distances[4], double const* const altitudes[4], std::size_t n,
                        bool smooth, double ascent[4], double descent[4], bool ok[4], AscentWork_t work[4],
                        AscentAhead_t const* ahead) {
  static const AscentAhead_t none;
  AscentAhead_t const& asked = ahead != nullptr ? *ahead : none;
#ifdef GEO_ASCENT_DESCENT_WIDEST
  if (AscentDescentWidestVectors()) {
    geo_ascent_descent::AscentDescentLanesWidest(distances, altitudes, n, smooth, ascent, descent, ok, work, asked);
    return;
  }
#endif
#ifdef GEO_ASCENT_DESCENT_WIDE
  if (AscentDescentWideVectors()) {
    geo_ascent_descent::AscentDescentLanesWide(distances, altitudes, n, smooth, ascent, descent, ok, work, asked);
    return;
  }
#endif
  geo_ascent_descent::AscentDescentLanesPlain(distances, altitudes, n, smooth, ascent, descent, ok, work, asked);
}

}  // namespace geo
