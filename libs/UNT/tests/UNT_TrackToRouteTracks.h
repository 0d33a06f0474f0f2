// Tracks for the track-to-route tests and the seeds of its fuzz target: straight runs of
// evenly spaced points and random walks that bend, wobble and pause.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "MDB_Coordinates.h"

namespace unt_track_to_route_tracks {

// cnt points from start, each `step` further on.
inline std::vector<scposn_type> Straight(scposn_type start, scposn_type step, uint32_t cnt) {
  std::vector<scposn_type> out;
  for (uint32_t i = 0; i < cnt; ++i)
    out.push_back({static_cast<int32_t>(start.lat + static_cast<int64_t>(i) * step.lat),
                   static_cast<int32_t>(start.lon + static_cast<int64_t>(i) * step.lon)});
  return out;
}

// A walk of cnt points near 45 N 10 E: legs of 2-20 m, a heading that drifts and sometimes
// turns sharply, a few metres of noise, and now and then a point repeated.
inline std::vector<scposn_type> Wander(uint32_t seed, uint32_t cnt) {
  std::mt19937 rng(seed);
  auto uniform = [&rng](int32_t lo, int32_t hi) {
    return lo + static_cast<int32_t>(rng() % static_cast<uint32_t>(hi - lo + 1));
  };
  double lat = 45.0 / 180.0 * 2147483648.0, lon = 10.0 / 180.0 * 2147483648.0;
  double heading = uniform(0, 359) * 3.14159265358979 / 180.0;
  std::vector<scposn_type> out;
  for (uint32_t i = 0; i < cnt; ++i) {
    if (i > 0 && uniform(0, 19) == 0) {
      out.push_back(out.back());
      continue;
    }
    heading += uniform(-10, 10) * 3.14159265358979 / 180.0;
    if (uniform(0, 29) == 0) heading += uniform(60, 150) * 3.14159265358979 / 180.0;
    double const step = uniform(2, 20) * 107.0;
    lat += step * std::cos(heading);
    lon += step * std::sin(heading) / 0.7071;
    out.push_back({static_cast<int32_t>(lat) + uniform(-300, 300), static_cast<int32_t>(lon) + uniform(-300, 300)});
  }
  return out;
}

// The fuzz target's input: the room of the output route in nodes, then the points as
// little-endian latitude and longitude.
inline std::vector<uint8_t> FuzzInput(uint8_t room, std::vector<scposn_type> const& points) {
  std::vector<uint8_t> out{room};
  for (auto const& p : points) {
    for (int32_t v : {p.lat, p.lon}) {
      auto const u = static_cast<uint32_t>(v);
      for (int b = 0; b < 4; ++b) out.push_back(static_cast<uint8_t>(u >> (8 * b)));
    }
  }
  return out;
}

}  // namespace unt_track_to_route_tracks
