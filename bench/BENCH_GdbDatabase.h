// The database of the geodata record-file benchmarks: 100 tracks of 10,000 points and
// 10,000 waypoints.
#pragma once

#include <cstdint>
#include <random>
#include <string>

#include "GDB_Database.h"
#include "GDB_Name.h"
#include "GDB_Track.h"
#include "GDB_TrackId.h"
#include "GDB_Waypoint.h"
#include "GDB_WaypointId.h"

namespace bench_gdb_database {

constexpr int kTracks = 100;
constexpr int kTrackPoints = 10000;
constexpr int kWaypoints = 10000;
constexpr int32_t kDegree = 11930465;

// Random walks of about 30 m a step with a time, an altitude and a heart rate on every
// point; waypoints uniform over 10 by 10 degrees.
inline void Fill(gdb::Database_t& db) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int32_t> start(0, 10 * kDegree);
  std::uniform_int_distribution<int32_t> step(-3000, 3000);
  for (int t = 0; t < kTracks; ++t) {
    int32_t lat = 45 * kDegree + start(random);
    int32_t lon = 5 * kDegree + start(random);
    gdb::Track_t track;
    for (int i = 0; i < kTrackPoints; ++i) {
      gdb::Trackpoint_t point;
      lat += step(random);
      lon += step(random);
      point.Position = geo::Position_t(lat, lon);
      point.Time.Value(glo::Time_t(1600000000L + i));
      point.Altitude.Value(400.0 + (i % 300));
      point.HeartRate.Value(static_cast<unsigned char>(100 + i % 60));
      track.push_back(point);
    }
    track.RecalcStats();
    db.trk_insert(gdb::TrackId_t(gdb::Name_t(L"Track " + std::to_wstring(t)), gdb::TrackType_t::Type_t(0)), track);
  }
  for (int i = 0; i < kWaypoints; ++i) {
    gdb::Waypoint_t waypoint(geo::Position_t(45 * kDegree + start(random), 5 * kDegree + start(random)));
    waypoint.Description(L"Waypoint number " + std::to_wstring(i));
    db.wpt_insert(gdb::WaypointId_t(gdb::Name_t(L"WP" + std::to_wstring(i))), waypoint);
  }
  db.transaction_complete();
}

}  // namespace bench_gdb_database
