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

// Memory that a caller will read next (the profiles of its next computation), asked for
// while the form below runs: `count` runs of cache lines, run r the lines from starts[r]
// on, lines[r] of them. Read and changed by nothing: only asked for.
struct AscentAhead_t {
  void const* const* starts = nullptr;
  std::uint32_t const* lines = nullptr;
  std::size_t count = 0;
};

// Four profiles of `n` pairs each at once (lane L: `distances[L]`, `altitudes[L]`, work
// arrays `work[L]`), the additions of the four side by side: `ok[L]`, `ascent[L]` and
// `descent[L]` are what the form above gives for lane L (outputs untouched where false),
// the very doubles. Faster than four calls of it, since each profile's sums are chains
// of additions whose order is fixed, and four chains run at once. With `ahead`, its
// lines are asked for from memory along the way, a run at a time at the pace of the walk
// over the legs (asked for at once, the requests would wait for free miss buffers and
// hold up the pass; spread out, they come in while it computes).
void AscentDescentLanes(double const* const distances[4], double const* const altitudes[4], std::size_t n,
                        bool smooth, double ascent[4], double descent[4], bool ok[4], AscentWork_t work[4],
                        AscentAhead_t const* ahead = nullptr);

// Whether the forms above run their passes in the processor's wide vector registers (on a
// processor that has them; the results are the same doubles either way). Tests turn it
// off to compare both forms; turning it on where the processor lacks them does nothing.
bool AscentDescentWideVectors();
void AscentDescentWideVectors(bool on);

// Whether the four-profile form may take registers of eight doubles (where the processor
// has them and the wide passes are on), whose copy walks the legs and interpolates in one
// pass. Tests turn it off to compare it with the copy of four doubles a register.
bool AscentDescentWidestVectors();
void AscentDescentWidestVectors(bool on);

}  // namespace geo
