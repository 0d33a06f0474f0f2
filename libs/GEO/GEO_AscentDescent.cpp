#include "GEO_AscentDescent.h"

#include <algorithm>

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

}  // namespace geo
