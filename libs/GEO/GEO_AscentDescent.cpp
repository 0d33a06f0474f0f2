#include "GEO_AscentDescent.h"

#include <algorithm>
#include <atomic>
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif
#include <cstddef>
#include <cstdint>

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
#else
std::uint32_t InterpolateWide(double const*, double const*, double const*, std::uint32_t const*, double*,
                              std::uint32_t) {
  return 0;
}
#endif

// The computation above arranged in passes over plain arrays, each a loop that the
// compiler turns into vector code where it can; every value goes through the same
// operations in the same order, so the results are the same doubles. Inlined into a plain
// and a wide-vector copy below (IEEE division, multiplication and addition round the same
// in every register width, and neither copy may fuse a multiplication with an addition).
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
    // The even distances. Counted in 32 bits where they fit, whose conversion to double
    // has a vector form (the value is the same).
    const double start = distances[0];
    const double span = distances[n - 1] - start;
    const double steps = static_cast<double>(n - 1);
    const bool narrow = n <= 0x7fffffff;
    if (narrow) {
      const auto m = static_cast<std::int32_t>(n - 1);
      for (std::int32_t i = 0; i < m; ++i) even[i] = start + span * static_cast<double>(i) / steps;
    } else {
      for (std::size_t i = 0; i + 1 < n; ++i) even[i] = start + span * static_cast<double>(i) / steps;
    }
    even[n - 1] = distances[n - 1];
    // Each of them interpolated linearly over the leg of pairs around it (the last leg
    // for the ones past its start), the fraction held within [0, 1] (1 on a leg of no
    // length).
    auto interpolate = [distances, altitudes](double d, std::size_t j) {
      const double d0 = distances[j];
      const double d1 = distances[j + 1];
      const double a0 = altitudes[j];
      const double a1 = altitudes[j + 1];
      const double f = (d - d0) / (d1 - d0);
      const double held = f < 0.0 ? 0.0 : (1.0 < f ? 1.0 : f);
      const double e = d1 > d0 ? held : 1.0;
      return a0 + (a1 - a0) * e;
    };
    if (Wide && narrow) {
      // First the leg of each even distance, a walk with nothing but comparisons, then
      // the interpolation, four at a time, their divisions side by side. (With two
      // doubles a register the split costs more than it gains: the plain form walks
      // and interpolates in one loop.)
      work.Legs.resize(n);
      std::uint32_t* legs = work.Legs.data();
      const auto m = static_cast<std::uint32_t>(n);
      std::uint32_t j = 0;
      for (std::uint32_t i = 0; i < m; ++i) {
        const double d = even[i];
        while (j + 2 < m && distances[j + 1] < d) ++j;
        legs[i] = j;
      }
      std::uint32_t i = InterpolateWide(distances, altitudes, even, legs, resampled, m);
      for (; i < m; ++i) resampled[i] = interpolate(even[i], legs[i]);
    } else {
      std::size_t j = 0;
      for (std::size_t i = 0; i < n; ++i) {
        const double d = even[i];
        while (j + 2 < n && distances[j + 1] < d) ++j;
        resampled[i] = interpolate(d, j);
      }
    }
    // Savitzky-Golay into the even distances' array, which is free now.
    double* smoothed = even;
    smoothed[0] = resampled[0];
    smoothed[1] = resampled[1];
    for (std::size_t i = 2; i + 2 < n; ++i) {
      smoothed[i] = (-3 * resampled[i - 2] + 12 * resampled[i - 1] + 17 * resampled[i] + 12 * resampled[i + 1] -
                     3 * resampled[i + 2]) /
                    35.0;
    }
    smoothed[n - 2] = resampled[n - 2];
    smoothed[n - 1] = resampled[n - 1];
    profile = smoothed;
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
#else
bool WideVectorsAvailable() { return false; }
#endif

std::atomic<bool> gWideVectors{true};

}  // namespace geo_ascent_descent

bool AscentDescentWideVectors() {
  return geo_ascent_descent::gWideVectors.load(std::memory_order_relaxed) &&
         geo_ascent_descent::WideVectorsAvailable();
}

void AscentDescentWideVectors(bool on) { geo_ascent_descent::gWideVectors.store(on, std::memory_order_relaxed); }

bool AscentDescent(double const* distances, double const* altitudes, std::size_t n, double& ascent, double& descent,
                   bool smooth, AscentWork_t& work) {
#ifdef GEO_ASCENT_DESCENT_WIDE
  if (AscentDescentWideVectors()) {
    return geo_ascent_descent::AscentDescentWide(distances, altitudes, n, ascent, descent, smooth, work);
  }
#endif
  return geo_ascent_descent::AscentDescentPlain(distances, altitudes, n, ascent, descent, smooth, work);
}

}  // namespace geo
