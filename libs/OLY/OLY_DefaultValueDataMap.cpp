/*
 * Builds sample data that needs no recording. Fill writes literal values, converted to the
 * caller's units where a converter applies, into a function-local static map, and the decoration
 * pass then adds icons, units, labels and text functions. Both steps run under the singleton lock,
 * when a call finds the map empty; later calls get the same map by reference. The track builder
 * shares no state with the map and gives the caller a new track on each call.
 */
#include "OLY_DefaultValueDataMap.h"

#include "GDB_Track.h"
#include "GEO_Position.h"
#include "GLO_Singleton.h"
#include "GLO_Time.h"
#include "MEASUREMENT_UnitConverter.h"
#include "MEASUREMENT_Units.h"
#include "OLY_ValueDataDecoration.h"

namespace oly {

namespace oly_defaultvaluedatamap {

using hud::ValueData_t;
using hud::ValueDataType_t;

// A null converter leaves the number alone, so speed 27 stays 27.
double Major(measurement::UnitConverter_t const* converter, double value) {
  return converter ? converter->ValueToMajor(value) : value;
}

// The bounds are stored as given, so a caller has to convert them with the same converter as the
// value, or value and scale would be in different units.
ValueData_t Entry(double value, double minimum, double maximum) {
  ValueData_t entry;
  entry.Value(value);
  entry.minimum = minimum;
  entry.maximum = maximum;
  return entry;
}

void Fill(hud::ValueDataMap_t& map, measurement::UnitsIntf_t const& units) {
  using V = ValueDataType_t;
  const auto* speed = units.SpeedConverter();
  const auto* pace = units.PaceConverter();
  const auto* elevation = units.ElevationConverter();
  const auto* grade = units.GradeConverter();
  const auto* temperature = units.TemperatureConverter();
  const auto* distance = units.DistanceConverter();

  map[V::speed] = Entry(Major(speed, 27), Major(speed, 0), Major(speed, 40));
  // The converter is fed time per distance, and the result is inverted again. Without a converter
  // the reciprocals cancel: the value is 27 and the maximum 1 / 0.025 = 40, matching the speed
  // entry.
  map[V::pace] = Entry(1.0 / Major(pace, 1.0 / 27), 0, 1.0 / Major(pace, 0.025));
  map[V::cadence] = Entry(75, 0, 90);
  map[V::power] = Entry(500, 0, 2000);
  map[V::heartRate] = Entry(120, 50, 160);
  map[V::gForceLatLonVert] = Entry(1.3416407864998738, 0, 4);
  for (V type : {V::gForceLatLon, V::gForceLatVert, V::gForceLonVert}) {
    ValueData_t& entry = map[type];
    // This sets the value only, hence the separate range below. 0.2 and 0.8 give a magnitude of
    // sqrt(0.04 + 0.64), about 0.82, at about 14 degrees.
    decoration::SetAngleAndMagnitude(entry, 0.2, 0.8);
    entry.minimum = 0;
    entry.maximum = 2;
  }
  map[V::gForceLat] = Entry(1.2, -2, 2);
  map[V::gForceLon] = Entry(1.2, -2, 2);
  map[V::gForceVert] = Entry(-1.2, -2, 2);
  map[V::gForceLeft] = Entry(0, 0, 2);
  map[V::gForceRight] = Entry(0.8, 0, 2);
  map[V::acceleration] = Entry(0.8, 0, 2);
  map[V::braking] = Entry(0, 0, 2);
  map[V::pitch] = Entry(35, -90, 90);
  map[V::roll] = Entry(20, -180, 180);
  map[V::elevation] = Entry(Major(elevation, 1205), Major(elevation, 835), Major(elevation, 3450));
  // The clock is read once, so that the four date and time entries agree.
  const double now = static_cast<double>(glo::Time_t().Seconds());
  const ValueData_t clock = Entry(now, now, now);
  for (V type : {V::date, V::time, V::timePrecise, V::dateAndTime}) map[type] = clock;
  map[V::compass] = Entry(310, 0, 360);
  map[V::grade] = Entry(Major(grade, 0.3), Major(grade, 0.1), Major(grade, 0.8));
  // Latitude comes first, then longitude, in semicircles (2^31 to 180 degrees), the scale in which
  // the text function of the position kinds reads the numbers.
  const geo::Position_t position(397414517, static_cast<geo::Semicircle_t>(0xB06A6176u));
  map[V::positionLat] = Entry(position.Lat(), 0, 0);
  map[V::positionLon] = Entry(position.Lon(), 0, 0);
  map[V::temperature] = Entry(Major(temperature, 21), Major(temperature, 16), Major(temperature, 26));
  map[V::duration] = Entry(1824, 0, 2000);
  map[V::distance] = Entry(Major(distance, 15430), 0, Major(distance, 24000));
  map[V::currentLapTime] = Entry(332.4, 0, 0);
  // Lap times are seconds written as minutes times 60: 492 here against 507 for the previous lap,
  // which keeps the best lap the shorter one.
  map[V::bestLapTime] = Entry(8.2 * 60, 0, 0);
  map[V::bestLapNumber] = Entry(2, 2, 2);
  map[V::previousLapTime] = Entry(8.45 * 60, 0, 0);
  map[V::currentLapNumber] = Entry(3, 0, 4);
  map[V::totalLapCount] = Entry(4, 4, 4);
  // Its own copy, so that decoration gives it its own label and units.
  map[V::currentLapNumberOverTotalLapCount] = map[V::currentLapNumber];
}

}  // namespace oly_defaultvaluedatamap

hud::ValueDataMap_t const& DefaultValueDataMap(measurement::UnitsIntf_t const& units) {
  static hud::ValueDataMap_t sDefaultValueDataMap;
  // Taken before the emptiness test, so that two first callers cannot both fill the map and a
  // second caller waits until decoration is done too.
  win::SmartCriticalSection_t guard(&glo::SingletonCriticalSection());
  if (sDefaultValueDataMap.empty()) {
    oly_defaultvaluedatamap::Fill(sDefaultValueDataMap, units);
    // Has to follow Fill, since decoration skips kinds that the map does not hold yet.
    decoration::Decorate(sDefaultValueDataMap, units, true);
  }
  return sDefaultValueDataMap;
}

std::unique_ptr<gdb::Track_t> CreateSimpleTrack() {
  auto track = std::make_unique<gdb::Track_t>();
  // A closed square with sides of 10 semicircles, corners and side midpoints.
  const geo::Semicircle_t corners[9][2] = {{0, 0}, {5, 0},  {10, 0}, {10, 5}, {10, 10},
                                           {5, 10}, {0, 10}, {0, 5},  {0, 0}};
  // Even indices are corners and odd ones side midpoints, so i % 2 gives 0 at the corners and 1
  // between them. The ninth point repeats the first position and closes the square.
  for (int i = 0; i < 9; ++i) {
    gdb::Trackpoint_t point;
    point.Position = geo::Position_t(corners[i][0], corners[i][1]);
    point.Time = glo::Time_t(static_cast<long>(i));
    const double channel = i % 2;
    point.Altitude = channel;
    point.Temperature = channel;
    point.HeartRate = static_cast<unsigned char>(i % 2);
    point.Cadence = static_cast<unsigned char>(i % 2);
    point.Power = static_cast<unsigned short>(i % 2);
    point.Speed = channel;
    track->push_back(point, true);
  }
  return track;
}

}  // namespace oly
