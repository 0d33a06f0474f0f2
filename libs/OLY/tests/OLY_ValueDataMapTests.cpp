// The frame value map: its entries, the speed and pace rules, the accelerations, times,
// distance units, temperature ranges, laps and the decoration of every entry.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "GRAPHICS_Factory.h"
#include "MEASUREMENT_UnitConverter.h"
#include "MEASUREMENT_UserUnits.h"
#include "HUD_GraphicsFactory.h"
#include "OLY_TestUnits.h"
#include "OLY_ValueDataMap.h"
#include "TELEMETRY_Laps.h"

namespace oly_valuedatamap_tests {

using gdb::InterpolatedTrackStats_t;
using gdb::TrackSegment_t;
using hud::ValueDataType_t;
using T = hud::ValueDataType_t;

// The value of an entry; NaN (equal to nothing) without one.
inline double Of(const hud::ValueData_t& entry) { return entry.value ? entry.value.value() : std::nan(""); }


// Shared by the tests that go through Build and never changed, so expected values can be written
// with fixed factors such as 3.6 for speed and 1.8 for temperature.
const oly::test::Units_t gUnits;

// The defaults stand for a frame about which nothing else is known: empty statistics, no lap list,
// flat speed and no offset from UTC. A test passes only the sources it is about, and entries fed
// by the others must then show no value.
hud::ValueDataMap_t Build(const InterpolatedTrackStats_t& sample, const TrackSegment_t::Stats_t& project = {},
                          const TrackSegment_t::Stats_t& statsTrack = {},
                          const telemetry::LapsData_t* laps = nullptr, bool use3D = false, int offset = 0) {
  return oly::ValueDataMap(sample, project, statsTrack, laps, use3D, offset, gUnits);
}

// EXPECT_DOUBLE_EQ allows a few units in the last place, which the bounds need because they have
// been multiplied by a unit factor.
void ExpectRange(const hud::ValueData_t& entry, double minimum, double maximum) {
  EXPECT_DOUBLE_EQ(entry.minimum, minimum);
  EXPECT_DOUBLE_EQ(entry.maximum, maximum);
}

TEST(OlyValueDataMap, EveryKindButGenericAndMovieTimeWithoutData) {
  InterpolatedTrackStats_t sample;
  sample.Position = geo::Position_t(123456, -654321);
  sample.Heading = 271.5;
  const hud::ValueDataMap_t map = Build(sample);
  // Kinds 2 to 32 are 31 entries and kinds 34 to 40 are 7, together 38. The loop below also proves
  // which one is left out, which the size alone would not.
  EXPECT_EQ(map.size(), 38u);
  for (int type = 2; type <= 40; ++type) {
    EXPECT_EQ(map.count(ValueDataType_t(type)), type == 33 ? 0u : 1u) << type;
  }
  EXPECT_EQ(Of(map.at(T::compass)), 271.5);
  ExpectRange(map.at(T::compass), 0, 360);
  // Positions are stored as raw semicircles, not degrees. A double holds each 32-bit integer
  // exactly, so plain equality works.
  EXPECT_EQ(Of(map.at(T::positionLat)), 123456.0);
  EXPECT_EQ(Of(map.at(T::positionLon)), -654321.0);
  // Without acceleration the g-force entries keep their fixed ranges but show nothing.
  const struct {
    ValueDataType_t type;
    double minimum, maximum;
  } ranges[] = {{T::gForceLatLonVert, 0, 4}, {T::gForceLatLon, 0, 2}, {T::gForceLatVert, 0, 2},
                {T::gForceLonVert, 0, 2},    {T::gForceLat, -2, 2},   {T::gForceLon, -2, 2},
                {T::gForceVert, -2, 2},      {T::gForceLeft, 0, 2},   {T::gForceRight, 0, 2},
                {T::acceleration, 0, 2},     {T::braking, 0, 2},      {T::pitch, -90, 90},
                {T::roll, -180, 180}};
  for (const auto& r : ranges) {
    EXPECT_FALSE(map.at(r.type).value) << int(r.type);
    ExpectRange(map.at(r.type), r.minimum, r.maximum);
  }
  // A missing source leaves the entry in the map with an empty value, so a gauge can look up its
  // kind without testing for the key first.
  for (ValueDataType_t type : {T::speed, T::pace, T::cadence, T::elevation, T::date, T::utcTime, T::duration,
                               T::distance, T::currentLapTime, T::currentLapNumber, T::totalLapCount}) {
    EXPECT_FALSE(map.at(type).value) << int(type);
  }
  ExpectRange(map.at(T::currentLapNumber), 0, 0);
  ExpectRange(map.at(T::currentLapNumberOverTotalLapCount), 0, 0);
}

// Each row feeds a speed of the sample and a top speed of the project, flat or 3-D, and checks two
// entries derived from them. Speed and pace share the source but not the rule for small values:
// 0.15 m/s still reads 0.54 km/h but has no pace.
TEST(OlyValueDataMap, SpeedPaceAndTheirRanges) {
  struct Case_t {
    const char* name;
    glo::Optional_t<double> speed, speed3D, top, top3D;
    bool use3D;
    glo::Optional_t<double> kmh, paceMinPerKm, topKmh, topPace;  // unset: no value / range 0 to 0
  };
  const glo::Optional_t<double> none;
  // Pace is the inverse of minutes per kilometre of the inverse speed: 0.06 x m/s here.
  const Case_t cases[] = {
      {"5 m/s", 5.0, none, 10.0, none, false, 18.0, 0.3, 36.0, 0.6},
      {"at the threshold: no pace", 0.15, none, 0.15, none, false, 0.54, none, 0.54, none},
      {"just above", 0.16, none, 1.0, none, false, 0.576, 0.0096, 3.6, 0.06},
      {"3-D preferred", 5.0, 6.0, 10.0, 12.0, true, 21.6, 0.36, 43.2, 0.72},
      {"3-D missing falls back", 5.0, none, 10.0, none, true, 18.0, 0.3, 36.0, 0.6},
      {"3-D ignored when not asked", 5.0, 6.0, 10.0, 12.0, false, 18.0, 0.3, 36.0, 0.6},
  };
  // Traced for 5 m/s: times 3.6 gives 18 km/h; the inverse speed of 0.2 s/m is 3.33 min/km, whose
  // own inverse is the 0.3 stored as pace. The threshold itself is excluded: 0.15 has no pace,
  // while 0.16 has 0.0096.
  for (const Case_t& c : cases) {
    SCOPED_TRACE(c.name);
    InterpolatedTrackStats_t sample;
    sample.Speed = c.speed;
    sample.Speed3D = c.speed3D;
    TrackSegment_t::Stats_t project;
    // The tops go into the project's statistics while those of the sample's own track stay empty,
    // so a range above zero can only come from the project.
    project.MaxSpeed = c.top;
    project.MaxSpeed3D = c.top3D;
    const hud::ValueDataMap_t map = Build(sample, project, {}, nullptr, c.use3D);
    const hud::ValueData_t& speed = map.at(T::speed);
    ASSERT_TRUE(speed.value);
    EXPECT_NEAR(speed.value.value(), c.kmh.Value(), 1e-9);
    ExpectRange(speed, 0, c.topKmh.Value());
    const hud::ValueData_t& pace = map.at(T::pace);
    // Compares presence first, since a pace may only be read when there is one. A missing pace
    // where one is expected fails here as well.
    EXPECT_EQ(bool(pace.value), c.paceMinPerKm.IsKnown());
    if (pace.value) {
      EXPECT_NEAR(pace.value.value(), c.paceMinPerKm.Value(), 1e-9);
    }
    // The top speed obeys the same threshold as the current one: a top of 0.15 m/s leaves the pace
    // range at 0 to 0.
    EXPECT_NEAR(pace.maximum, c.topPace.IsKnown() ? c.topPace.Value() : 0.0, 1e-9);
    EXPECT_EQ(pace.minimum, 0);
  }
}

// Takes the raw sensor axes. The map keeps x as the lateral part but reverses y and z for the
// longitudinal and vertical parts, so a positive y here means braking and a z of -1 gives a
// vertical of +1.
InterpolatedTrackStats_t Accelerated(float x, float y, float z) {
  InterpolatedTrackStats_t sample;
  gdb::Trackpoint_t::AccelerationVector_t a;
  a.x = x;
  a.y = y;
  a.z = z;
  sample.Acceleration = a;
  return sample;
}

TEST(OlyValueDataMap, AccelerationAxes) {
  // Lateral 0.5, longitudinal 1 backwards (braking), vertical 1.
  const hud::ValueDataMap_t map = Build(Accelerated(0.5f, 1.0f, -1.0f));
  const double degrees = 180.0 / 3.141592653589793;
  // Signed entries keep their direction, while one-sided ones clamp the other side to 0: a
  // longitudinal -1 is braking 1 and acceleration 0. The total is sqrt(0.25 + 1 + 1) = 1.5. Pitch
  // is about -41.8 degrees and roll about 26.6.
  const struct {
    ValueDataType_t type;
    double value;
  } expected[] = {
      {T::gForceLatLonVert, 1.5},
      {T::gForceLat, 0.5},
      {T::gForceLon, -1.0},
      {T::gForceVert, 1.0},
      {T::gForceLeft, 0.0},
      {T::gForceRight, 0.5},
      {T::acceleration, 0.0},
      {T::braking, 1.0},
      {T::pitch, std::atan(-1.0 / std::sqrt(1.25)) * degrees},
      {T::roll, std::atan(0.5) * degrees},
      {T::gForceLatLon, std::sqrt(1.25)},
      {T::gForceLatVert, std::sqrt(1.25)},
      {T::gForceLonVert, std::sqrt(2.0)},
  };
  for (const auto& e : expected) {
    ASSERT_TRUE(map.at(e.type).value) << int(e.type);
    EXPECT_NEAR(map.at(e.type).value.value(), e.value, 1e-5) << int(e.type);
  }
  // Two-axis entries carry the direction: atan2(first, second).
  EXPECT_NEAR(map.at(T::gForceLatLon).angle, 180.0 - std::atan(0.5) * degrees, 1e-9);
  // Lateral 0.5 over vertical 1 gives about 26.57 degrees.
  EXPECT_NEAR(map.at(T::gForceLatVert).angle, std::atan(0.5) * degrees, 1e-9);
  // The longitudinal part is negative and the vertical positive, so the angle falls below zero.
  // Swapping the arguments of atan2 would give 135 instead.
  EXPECT_NEAR(map.at(T::gForceLonVert).angle, -45.0, 1e-9);
  // An entry with one axis has no direction to show and keeps the angle 0.
  EXPECT_EQ(map.at(T::gForceLat).angle, 0.0);

  // Straight upside down: a roll of +180 is reported as -180.
  const hud::ValueDataMap_t flipped = Build(Accelerated(0.0f, 0.0f, 1.0f));
  // A z of 1 means a vertical of -1 with nothing lateral, just where +180 and -180 describe the
  // same attitude. The exact comparison fixes which of the two is reported.
  EXPECT_EQ(Of(flipped.at(T::roll)), -180.0);
  // Reversing a y of 0 would produce -0, which compares equal to 0. Only the sign bit tested next
  // tells them apart.
  EXPECT_EQ(Of(flipped.at(T::gForceLon)), 0.0);
  EXPECT_FALSE(std::signbit(flipped.at(T::gForceLon).value.value()));  // +0, not -0
}

// Time 0 is a known time, not a missing one, so the clocks must show it. The four local clocks add
// the offset, 0 + 3600, while the UTC clock stays at 0.
TEST(OlyValueDataMap, LocalAndUtcTimes) {
  InterpolatedTrackStats_t sample;
  sample.Time = 0.0;
  const hud::ValueDataMap_t map = Build(sample, {}, {}, nullptr, false, 3600);
  for (ValueDataType_t type : {T::date, T::time, T::timePrecise, T::dateAndTime}) {
    EXPECT_EQ(Of(map.at(type)), 3600.0) << int(type);
    // A clock has no scale of its own: both ends of its range are the moment shown.
    ExpectRange(map.at(type), 3600, 3600);
  }
  EXPECT_EQ(Of(map.at(T::utcTime)), 0.0);
  ExpectRange(map.at(T::utcTime), 0, 0);
}

// The length of the whole track picks the unit, not the distance covered so far. The same 500
// metres read 500 m on a track of 800 metres and 0.5 km on one of 1000, so the unit does not
// switch in the middle of a ride.
TEST(OlyValueDataMap, DistanceInMinorUnitsOnShortTracks) {
  struct Case_t {
    double total;
    double value, maximum;
    const wchar_t* unit;
  };
  const Case_t cases[] = {{800, 500, 800, L"m"}, {1000, 0.5, 1.0, L"km"}, {5000, 0.5, 5.0, L"km"}};
  for (const Case_t& c : cases) {
    SCOPED_TRACE(c.total);
    InterpolatedTrackStats_t sample;
    sample.Distance = 500.0;
    TrackSegment_t::Stats_t statsTrack;
    // Set in the statistics of the sample's own track; the project's are left empty, so they
    // cannot be the source of the range.
    statsTrack.Distance = c.total;
    const hud::ValueDataMap_t map = Build(sample, {}, statsTrack);
    const hud::ValueData_t& distance = map.at(T::distance);
    EXPECT_NEAR(distance.value.value(), c.value, 1e-12);
    ExpectRange(distance, 0, c.maximum);
    // The unit text has to follow the same choice as the value and the range, or 500 would be
    // labelled km.
    EXPECT_EQ(distance.unit, c.unit);
  }
}

// Checks which statistics give each range and what happens when a bound is missing. Duration is
// scaled by the sample's own track, the sensors by the project.
TEST(OlyValueDataMap, DurationAndSensorRanges) {
  InterpolatedTrackStats_t sample;
  sample.ElapsedTime = glo::TimeSpan_t(75.5);
  sample.HeartRate = static_cast<unsigned char>(140);
  sample.Power = static_cast<unsigned short>(250);
  sample.Altitude = 100.0;
  sample.Grade = 0.05;
  TrackSegment_t::Stats_t project;
  project.MinHeartRate = static_cast<unsigned char>(90);
  project.MaxHeartRate = static_cast<unsigned char>(180);
  project.MaxPower = static_cast<unsigned short>(900);  // without its minimum: no range
  project.MinAltitude = 0.0;
  project.MaxAltitude = 1000.0;
  project.MaxCadence = static_cast<unsigned char>(110);
  TrackSegment_t::Stats_t statsTrack;
  statsTrack.ElapsedTime = glo::TimeSpan_t(3600.0);
  const hud::ValueDataMap_t map = Build(sample, project, statsTrack);
  EXPECT_EQ(Of(map.at(T::duration)), 75.5);
  ExpectRange(map.at(T::duration), 0, 3600);
  EXPECT_EQ(Of(map.at(T::heartRate)), 140.0);
  ExpectRange(map.at(T::heartRate), 90, 180);
  EXPECT_EQ(Of(map.at(T::power)), 250.0);
  // A maximum of 900 without a minimum is not used at all: both bounds stay 0, although the
  // reading itself is shown.
  ExpectRange(map.at(T::power), 0, 0);
  EXPECT_FALSE(map.at(T::cadence).value);
  // Cadence starts at 0 and needs only the maximum, unlike power. Its range is there even though
  // the sample has no reading.
  ExpectRange(map.at(T::cadence), 0, 110);
  EXPECT_NEAR(map.at(T::elevation).value.value(), 328.084, 1e-9);
  // The bounds are converted like the value: 1000 metres times 3.28084.
  ExpectRange(map.at(T::elevation), 0, 3280.84);
  EXPECT_NEAR(map.at(T::grade).value.value(), 5.0, 1e-12);
}

// Three sensors feed one entry. The first known reading in the order device, air, water is shown,
// and the range has to belong to that same sensor. With no reading at all, the first sensor with a
// known range supplies it.
TEST(OlyValueDataMap, TemperatureRangeOfTheReadingShown) {
  struct Case_t {
    const char* name;
    bool known[3];
    bool ranged[3];
    double value;  // Fahrenheit steps of the reading shown; NaN for none
    int range;     // which project range (0 to 2) is used; -1 for none
  };
  const double none = std::nan("");
  const Case_t cases[] = {
      {"device reading", {true, true, false}, {true, true, true}, 1.8 * 10, 0},
      {"only the air's", {false, true, false}, {true, true, false}, 1.8 * 20, 1},
      {"no reading: the first range known", {false, false, false}, {false, true, true}, none, 1},
      {"water reading without its range", {false, false, true}, {true, true, false}, 1.8 * 30, -1},
  };
  for (const Case_t& c : cases) {
    SCOPED_TRACE(c.name);
    InterpolatedTrackStats_t sample;
    TrackSegment_t::Stats_t project;
    // The position in these three arrays ties a reading to its bounds and is also the order of
    // preference, so all three must list the sensors in the same order.
    glo::Optional_t<double>* readings[] = {&sample.Temperature, &sample.AmbientTemperature,
                                           &sample.WaterTemperature};
    glo::Optional_t<double>* lows[] = {&project.MinTemperature, &project.MinAmbientTemperature,
                                       &project.MinWaterTemperature};
    glo::Optional_t<double>* highs[] = {&project.MaxTemperature, &project.MaxAmbientTemperature,
                                        &project.MaxWaterTemperature};
    // Every sensor gets numbers of its own: readings 10, 20 and 30, lows -1, -2 and -3, highs 100,
    // 200 and 300. A value or range taken from the wrong one therefore shows up.
    for (int i = 0; i < 3; ++i) {
      if (c.known[i]) *readings[i] = 10.0 * (i + 1);
      if (c.ranged[i]) {
        *lows[i] = -1.0 * (i + 1);
        *highs[i] = 100.0 * (i + 1);
      }
    }
    const hud::ValueDataMap_t map = Build(sample, project);
    const hud::ValueData_t& temperature = map.at(T::temperature);
    EXPECT_EQ(bool(temperature.value), !std::isnan(c.value));
    if (temperature.value) {
      EXPECT_NEAR(temperature.value.value(), c.value, 1e-12);
    }
    // A known water reading without bounds gets 0 to 0, even though the device and the air have
    // ranges in that row; a range is not borrowed from another sensor.
    if (c.range < 0) {
      ExpectRange(temperature, 0, 0);
    } else {
      // For the air's sensor, index 1, this is -3.6 to 360: the bounds -2 and 200 times 1.8.
      ExpectRange(temperature, -1.8 * (c.range + 1), 180.0 * (c.range + 1));
    }
  }
}

// Laps of 100, 90 and 90 seconds from t = 1000.
std::unique_ptr<telemetry::LapsData_t> Laps(std::initializer_list<std::pair<double, double>> spans) {
  // The caller owns the list and has to keep it alive while a plain pointer to it is in use. Laps
  // are added in the order given, which the tests keep in time order.
  auto laps = std::make_unique<telemetry::LapsData_t>();
  for (const auto& [start, end] : spans) laps->AddLap(telemetry::Lap_t(start, end));
  return laps;
}

// Runs both lap functions on the same times, so that the best time and the best number are seen to
// name the same lap. The rows cover the edges: a lap's start and end, a gap, times outside all
// laps, and missing input.
TEST(OlyLaps, TimesAndNumbers) {
  // These owners must outlive the table, whose rows hold only plain pointers to the lists.
  const auto three = Laps({{1000, 1100}, {1100, 1190}, {1190, 1280}});
  const auto gapped = Laps({{0, 10}, {20, 30}});
  const auto empty = Laps({});
  struct Case_t {
    const char* name;
    const telemetry::LapsData_t* laps;
    glo::Optional_t<double> time;
    double current, previous, best;
    int currentNumber, bestNumber, total;
  };
  const glo::Optional_t<double> unknown;
  const Case_t cases[] = {
      {"20 s into lap 3", three.get(), 1210.0, 20, 90, 90, 3, 2, 3},
      {"in lap 1", three.get(), 1050.0, 50, -1, -1, 1, -1, 3},
      {"at a lap's start", three.get(), 1100.0, 0, 100, 100, 2, 1, 3},
      {"at the last lap's end", three.get(), 1280.0, 90, 90, 90, 3, 2, 3},
      {"after the last lap", three.get(), 1300.0, -1, 90, 90, -1, 2, 3},
      {"before the first lap", three.get(), 900.0, -1, -1, -1, -1, -1, 3},
      {"in a gap", gapped.get(), 15.0, -1, -1, -1, -1, -1, 2},
      {"time unknown", three.get(), unknown, -1, -1, -1, -1, -1, 3},
      {"no laps", empty.get(), 5.0, -1, -1, -1, -1, -1, -1},
      {"no lap list", nullptr, 5.0, -1, -1, -1, -1, -1, -1},
  };
  // At 1210, lap 3 has run since 1190, so 20 seconds; the lap before took 90, and the best of 100
  // and 90 is lap 2. A time of 1100 belongs to the lap that starts there. At 1280 laps 2 and 3 tie
  // at 90 and the earlier number, 2, is kept.
  for (const Case_t& c : cases) {
    SCOPED_TRACE(c.name);
    // The outputs start at 0, which differs from the -1 for none, so a function that left one
    // untouched would fail the rows that expect -1.
    double current = 0, previous = 0, best = 0;
    oly::LapTimes(c.time, c.laps, current, previous, best);
    // Exact comparison works because the laps start and end on whole seconds.
    EXPECT_EQ(current, c.current);
    EXPECT_EQ(previous, c.previous);
    EXPECT_EQ(best, c.best);
    int currentNumber = 0, bestNumber = 0, total = 0;
    oly::LapNumbers(c.time, c.laps, currentNumber, bestNumber, total);
    EXPECT_EQ(currentNumber, c.currentNumber);
    EXPECT_EQ(bestNumber, c.bestNumber);
    // An empty list counts as none, so the total is -1 there and not 0, just as with a null
    // pointer.
    EXPECT_EQ(total, c.total);
  }
}

// Follows the lap results into the map, where the -1 for none has to become an entry without a
// value so that it is not drawn as a number.
TEST(OlyLaps, MapEntries) {
  const auto laps = Laps({{1000, 1100}, {1100, 1190}, {1190, 1280}});
  InterpolatedTrackStats_t sample;
  sample.Time = 1210.0;
  const hud::ValueDataMap_t map = Build(sample, {}, {}, laps.get());
  EXPECT_EQ(Of(map.at(T::currentLapTime)), 20.0);
  EXPECT_EQ(Of(map.at(T::previousLapTime)), 90.0);
  EXPECT_EQ(Of(map.at(T::bestLapTime)), 90.0);
  EXPECT_EQ(Of(map.at(T::bestLapNumber)), 2.0);
  // The best lap's number is its own range, while the current lap's number runs from 0 up.
  ExpectRange(map.at(T::bestLapNumber), 2, 2);
  EXPECT_EQ(Of(map.at(T::currentLapNumber)), 3.0);
  ExpectRange(map.at(T::currentLapNumber), 0, 3);
  EXPECT_EQ(Of(map.at(T::totalLapCount)), 3.0);
  ExpectRange(map.at(T::totalLapCount), 3, 3);
  EXPECT_EQ(Of(map.at(T::currentLapNumberOverTotalLapCount)), 3.0);
  ExpectRange(map.at(T::currentLapNumberOverTotalLapCount), 0, 3);

  // Before the first lap only the count is known; the over-total entry keeps its range.
  sample.Time = 10.0;
  // At time 10 no lap has begun. The lap number loses both value and range, but the number of laps
  // does not depend on the time and stays 3.
  const hud::ValueDataMap_t before = Build(sample, {}, {}, laps.get());
  EXPECT_FALSE(before.at(T::currentLapNumber).value);
  ExpectRange(before.at(T::currentLapNumber), 0, 0);
  EXPECT_FALSE(before.at(T::currentLapNumberOverTotalLapCount).value);
  ExpectRange(before.at(T::currentLapNumberOverTotalLapCount), 0, 3);
  EXPECT_EQ(Of(before.at(T::totalLapCount)), 3.0);
}

// Decoration is what a gauge needs besides the number: label, separator, unit and text function.
// It must be present even for entries without a value, and this sample leaves most of them empty.
TEST(OlyValueDataMap, DecorationOfEveryEntry) {
  InterpolatedTrackStats_t sample;
  sample.Position = geo::Position_t(397414517, static_cast<geo::Semicircle_t>(0xB06A6176u));
  sample.Speed = 5.0;
  const hud::ValueDataMap_t map = Build(sample);
  for (const auto& [type, entry] : map) {
    if (type == T::utcTime) continue;  // no key string: not decorated
    SCOPED_TRACE(int(type));
    EXPECT_EQ(entry.label, hud::ValueData_t::LabelStringForType(type));
    EXPECT_EQ(entry.separator, hud::ValueData_t::ValueUnitSeparatorForType(type));
    // The unit text is looked up with the same units the map was built with; other units would
    // give a different suffix.
    EXPECT_EQ(entry.unit, hud::ValueData_t::UnitStringForType(type, gUnits));
    EXPECT_TRUE(entry.formatter);
  }
  EXPECT_FALSE(map.at(T::utcTime).formatter);
  // Positions as degrees, minutes and seconds; nothing, not the placeholder, without a value.
  EXPECT_EQ(map.at(T::positionLat).StringValue(L"-"), L"N 33\u00B018'39.2\"");
  EXPECT_EQ(map.at(T::positionLon).StringValue(L"-"), L"W 111\u00B054'56.3\"");
  // Asks the text function directly with an empty value.
  EXPECT_EQ(map.at(T::positionLat).StringForValue({}, L"-"), L"");
  // Other kinds as the value tables write them.
  const hud::ValueData_t& pace = map.at(T::pace);
  // The entry's text function must agree with the general one for the same value and range. The
  // range is passed along because the general function takes it as well.
  EXPECT_EQ(pace.StringValue(L"-"),
            hud::ValueData_t::ValueStringForType(pace.value, pace.minimum, pace.maximum, T::pace, L"-"));
}

// With the user's own units the pace gauge reads minutes and seconds per kilometre, mile or
// nautical mile: 3 m/s is 333 s per km, 536 s per mile and 617 s per nautical mile.
TEST(OlyValueDataMap, PaceTextIsTheTimePerDistanceUnitOfTheUsersUnits) {
  InterpolatedTrackStats_t sample;
  sample.Speed = 3.0;
  TrackSegment_t::Stats_t project;
  project.MaxSpeed = 10.0;
  const struct {
    measurement::DistUnitsTypes_t unit;
    const wchar_t* text;
    const wchar_t* fastest;
    const wchar_t* suffix;
  } cases[] = {{measurement::cDistUnitsMetric, L"5:33", L"1:40", L"min/km"},
               {measurement::cDistUnitsStatute, L"8:56", L"2:41", L"min/mi"},
               {measurement::cDistUnitsNautical, L"10:17", L"3:05", L"min/nm"}};
  // The map stores pace inverted, and its text function turns it back into a time. At the top
  // speed of 10 m/s a kilometre takes 100 s, shown as 1:40; a mile takes 160.9 s, rounded to 2:41;
  // a nautical mile takes 185.2 s, shown as 3:05.
  for (const auto& c : cases) {
    measurement::UserUnits_t units(nullptr, true);
    // Has to be set before the map is built, since values and unit texts are converted while
    // building.
    units.DistUnitsType(c.unit);
    const hud::ValueDataMap_t map = oly::ValueDataMap(sample, project, {}, nullptr, false, 0, units);
    const hud::ValueData_t& pace = map.at(T::pace);
    EXPECT_EQ(pace.StringValue(L"-"), c.text) << c.suffix;
    // The end of the range goes through the same text function as the value, so a scale drawn with
    // it reads as times too.
    EXPECT_EQ(pace.StringForValue(pace.maximum, L"-"), c.fastest) << c.suffix;
    EXPECT_EQ(pace.unit, c.suffix);
  }
}

// Loaded icons stay cached for the process, and an earlier test may have loaded them: the
// failed load without the drawing layer is seen in a fresh process only. CTest runs this
// alone (ALONE in the library's CMakeLists.txt); in company it skips.
TEST(OlyValueDataMapAlone, IconsLoadOnceTheDrawingLayerIsThere) {
  // The count covers the tests selected for this run, so a filter that picks only this one lets it
  // go on.
  if (testing::UnitTest::GetInstance()->test_to_run_count() != 1) GTEST_SKIP() << "runs alone";
  // Makes sure there is no drawing layer before the first load is tried.
  hud::DestroyGraphicsFactory();
  // Without the drawing layer the load fails (logged) and the map is still built.
  EXPECT_FALSE(Build({}).at(T::heartRate).icon);
  // The second build has to try the load again. If the first failure had been remembered, the icon
  // would stay missing for the rest of the process.
  hud::InitializeGraphicsFactory(std::make_shared<graphics::Factory_t>());
  const hud::ValueDataMap_t map = Build({});
  hud::DestroyGraphicsFactory();
  // The failed load was not kept.
  EXPECT_TRUE(map.at(T::heartRate).icon);
}

// The first map is built while the drawing layer exists and examined after it is gone, so its
// icons must not depend on the layer once loaded.
TEST(OlyValueDataMap, IconsOfTheTypesThatHaveThemAreLoadedAndShared) {
  hud::InitializeGraphicsFactory(std::make_shared<graphics::Factory_t>());
  const hud::ValueDataMap_t map = Build({});
  hud::DestroyGraphicsFactory();
  for (ValueDataType_t type : {T::speed, T::cadence, T::power, T::heartRate, T::gForceLatLonVert, T::gForceVert,
                               T::elevation, T::temperature}) {
    EXPECT_TRUE(map.at(type).icon) << int(type);
  }
  // These kinds have no icon even with the drawing layer present, so an empty icon is a normal
  // state that a gauge has to expect.
  for (ValueDataType_t type : {T::pace, T::gForceLeft, T::roll, T::date, T::distance, T::currentLapTime}) {
    EXPECT_FALSE(map.at(type).icon) << int(type);
  }
  // Loaded icons stay cached and shared by every map.
  const hud::ValueDataMap_t later = Build({});
  // This map was built after the drawing layer was destroyed, so an equal icon can only have come
  // from the cache.
  EXPECT_EQ(later.at(T::speed).icon, map.at(T::speed).icon);
}

}  // namespace oly_valuedatamap_tests
