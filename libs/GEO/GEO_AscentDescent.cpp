#include "GEO_AscentDescent.h"

#include <algorithm>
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

// The computation above arranged in passes over plain arrays, each a loop without
// branches that the compiler turns into vector code where it can; every value goes
// through the same operations in the same order, so the results are the same doubles.
bool AscentDescent(double const* distances, double const* altitudes, std::size_t n, double& ascent, double& descent,
                   bool smooth, AscentWork_t& work) {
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
    if (n <= 0x7fffffff) {
      const auto m = static_cast<std::int32_t>(n - 1);
      for (std::int32_t i = 0; i < m; ++i) even[i] = start + span * static_cast<double>(i) / steps;
    } else {
      for (std::size_t i = 0; i + 1 < n; ++i) even[i] = start + span * static_cast<double>(i) / steps;
    }
    even[n - 1] = distances[n - 1];
    // Each of them interpolated linearly over the leg of pairs around it (the last leg
    // for the ones past its start), the fraction held within [0, 1] (1 on a leg of no
    // length).
    std::size_t j = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const double d = even[i];
      while (j + 2 < n && distances[j + 1] < d) ++j;
      const double d0 = distances[j];
      const double d1 = distances[j + 1];
      const double a0 = altitudes[j];
      const double a1 = altitudes[j + 1];
      const double f = (d - d0) / (d1 - d0);
      const double held = f < 0.0 ? 0.0 : (1.0 < f ? 1.0 : f);
      const double e = d1 > d0 ? held : 1.0;
      resampled[i] = a0 + (a1 - a0) * e;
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

}  // namespace geo
