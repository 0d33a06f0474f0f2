// The total ascent and descent of an altitude profile.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace geo {

// `pairs` holds (cumulative distance in metres, altitude in metres) in distance order.
// False, outputs untouched, for fewer than two pairs. Otherwise `ascent` becomes the sum
// of every rise and `descent` the sum of every fall between consecutive altitudes, and
// the result is true. With `smooth` the profile of five or more pairs over a positive
// distance is first resampled at as many even distances and smoothed with a quadratic
// Savitzky-Golay filter over 5 samples (the two samples at either end stay), which keeps
// sensor noise out of the sums.
bool AscentDescent(std::vector<std::pair<double, double>> const& pairs, double& ascent, double& descent, bool smooth);

// Work arrays for the form below, kept by a caller that computes many profiles so that
// each one allocates nothing.
struct AscentWork_t {
  std::vector<double> Even;
  std::vector<double> Resampled;
  std::vector<std::uint32_t> Legs;
};

// The same over a profile held in two arrays of `n` values each: `distances[i]` and
// `altitudes[i]` are the pair i. The results are the very doubles of the form above.
bool AscentDescent(double const* distances, double const* altitudes, std::size_t n, double& ascent, double& descent,
                   bool smooth, AscentWork_t& work);

// Whether the form above runs its passes in the processor's wide vector registers (on a
// processor that has them; the results are the same doubles either way). Tests turn it
// off to compare both forms; turning it on where the processor lacks them does nothing.
bool AscentDescentWideVectors();
void AscentDescentWideVectors(bool on);

}  // namespace geo
