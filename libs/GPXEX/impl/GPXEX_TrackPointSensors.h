// The sensor values of a GPX 1.1 track point's extension elements, as found among its
// "extensions" (the first TrackPointExtension v1, GpxExtensions v3 and v2 TrackPointExtension,
// PressureExtension and AccelerationExtension that convert; the last PowerInWatts), and how
// they become the trackpoint's values. Whether the point was read as a tree or as the
// parser's events, the same values give the same trackpoint.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "GLO_Optional.h"

namespace gdb {
class Trackpoint_t;
}

namespace gpxex {

struct TrackPointSensors_t {
  // TrackPointExtension v1.
  struct V1_t {
    std::optional<double> atemp;
    std::optional<double> wtemp;
    std::optional<double> depth;
    std::optional<unsigned char> hr;
    std::optional<unsigned char> cad;
  };
  // The TrackPointExtension of GpxExtensions v3 or v2.
  struct Gpxx_t {
    std::optional<double> temperature;
    std::optional<double> depth;
  };
  struct Pressure_t {
    std::optional<double> apres;
    std::optional<double> bpres;
  };
  // One "accel" sample of an AccelerationExtension.
  struct Acceleration_t {
    uint16_t offset = 0;
    float x = 0;
    float y = 0;
    float z = 0;
  };

  std::optional<V1_t> v1;
  std::optional<Gpxx_t> v3;
  std::optional<Gpxx_t> v2;
  std::optional<Pressure_t> pressure;
  std::optional<std::vector<Acceleration_t>> accelerations;
  glo::Optional_t<unsigned short> power;
};

// Sets the point's sensor values: a TrackPointExtension v1 element decides alone when
// present, even empty; else GpxExtensions v3, else v2. The power is set (or cleared) as found.
void ApplyTrackPointSensors(const TrackPointSensors_t& sensors, gdb::Trackpoint_t& point);

}  // namespace gpxex
