// The numbered kinds of gauge data. Gauge and template files name a kind by its key
// string (see ValueData_t::TypeFromString); the numbers are stored nowhere.
#pragma once

namespace hud {

enum class ValueDataType_t : int {
  none = 0,  // no kind: the result of a failed lookup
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
  utcTime = 23,  // the sample's clock time without the local-time offset; no key string
  timePrecise = 24,
  dateAndTime = 25,
  compass = 26,
  grade = 27,
  positionLat = 28,
  positionLon = 29,
  temperature = 30,
  duration = 31,
  distance = 32,
  movieTime = 33,  // the movie time in seconds; no key string
  currentLapTime = 34,
  bestLapTime = 35,
  bestLapNumber = 36,
  previousLapTime = 37,
  currentLapNumber = 38,
  totalLapCount = 39,
  currentLapNumberOverTotalLapCount = 40,
};

}  // namespace hud
