// The sample trackpoints and tracks the track tests store and read back, shared with the
// fuzz seed maker so that its seeds are the inputs the tests use. Header-only.
#pragma once

#include <cstdint>

#include "GDB_Track.h"
#include "GDB_Trackpoint.h"
#include "GEO_Position.h"
#include "GLO_Time.h"

namespace gdb_sample_points {

constexpr int32_t kLat = 500000000;
constexpr int32_t kLon = 100000000;
constexpr long kT0 = 1600000000;

inline geo::Position_t At(int i) { return geo::Position_t(kLat + i * 2000, kLon + i * 1000); }

// Position, time and altitude on every point, a heart rate on every third.
inline gdb::Trackpoint_t Point(int i) {
  gdb::Trackpoint_t p;
  p.Position = At(i);
  p.Time.Value(glo::Time_t(kT0 + i));
  p.Altitude.Value(100.0 + i % 17);
  if (i % 3 == 0) p.HeartRate.Value(static_cast<unsigned char>(90 + i % 50));
  return p;
}

inline gdb::Track_t MakeTrack(int count) {
  gdb::Track_t track;
  for (int i = 0; i < count; ++i) track.push_back(Point(i));
  track.RecalcStats();
  return track;
}

}  // namespace gdb_sample_points
