// The data of graph gauges: time-stamped values of one kind of gauge data, and the
// interface of their sources.
#pragma once

#include <memory>
#include <vector>

namespace hud {

// The numbered kinds of gauge data (the names are those of the gauge files).
enum class ValueDataType_t : int {
  generic = 1,
  speed = 2,
  pace = 3,
  cadence = 4,
  power = 5,
  heartRate = 6,
  gForceLatLonVert = 7,
  gForceLatLon = 8,
  gForceLatVert = 9,
  gForceLonVert = 10,
  gForceLat = 11,
  gForceLon = 12,
  gForceVert = 13,
  gForceLeft = 14,
  gForceRight = 15,
  acceleration = 16,
  braking = 17,
  pitch = 18,
  roll = 19,
  elevation = 20,
  date = 21,
  time = 22,
  timePrecise = 24,
  dateAndTime = 25,
  compass = 26,
  grade = 27,
  positionLat = 28,
  positionLon = 29,
  temperature = 30,
  duration = 31,
  distance = 32,
  currentLapTime = 34,
  bestLapTime = 35,
  bestLapNumber = 36,
  previousLapTime = 37,
  currentLapNumber = 38,
  totalLapCount = 39,
  currentLapNumberOverTotalLapCount = 40,
};

// One plotted value: a time in seconds since 1970-01-01 UTC and the value.
struct TimeGraphPoint_t {
  double Time = 0.0;
  double Value = 0.0;
  bool operator==(TimeGraphPoint_t const&) const = default;
};

using TimeGraphPoints_t = std::vector<TimeGraphPoint_t>;

// A source of graph points.
class GraphPointsFactoryIntf_t {
 public:
  virtual ~GraphPointsFactoryIntf_t() = default;
  // An owned copy of the same kind.
  virtual std::unique_ptr<GraphPointsFactoryIntf_t> CloneGraphPointsFactory() const = 0;
  // The values of one kind of data, in time order.
  virtual TimeGraphPoints_t TimeGraphPointsForValueType(ValueDataType_t type) const = 0;
};

}  // namespace hud
