// The sample map of previews and the demo track.
#include <gtest/gtest.h>

#include <cmath>

#include "GDB_Track.h"
#include "OLY_DefaultValueDataMap.h"
#include "OLY_TestUnits.h"

namespace oly_defaultvaluedatamap_tests {

using T = hud::ValueDataType_t;

// The value of an entry; NaN (equal to nothing) without one.
inline double Of(const hud::ValueData_t& entry) { return entry.value ? entry.value.value() : std::nan(""); }


// Both tables of numbers below hold only while this is the first call for the sample map in the
// process. The map is built once and keeps the units of that first call, so an earlier caller with
// other units would change each converted value here.
TEST(OlyDefaultValueDataMap, SampleValuesBuiltOnceInTheFirstUnits) {
  const oly::test::Units_t units;
  const hud::ValueDataMap_t& map = oly::DefaultValueDataMap(units);
  const oly::test::NoUnits_t otherUnits;
  // Had the map been rebuilt for these units, which convert nothing, speed would read 27 instead
  // of 97.2. The same address shows that the second units object has no effect.
  EXPECT_EQ(&oly::DefaultValueDataMap(otherUnits), &map);

  // These are the 38 kinds of a frame's map without utcTime.
  EXPECT_EQ(map.size(), 37u);
  for (T missing : {T::generic, T::utcTime, T::movieTime}) EXPECT_EQ(map.count(missing), 0u);

  const struct {
    T type;
    double value, minimum, maximum;
  } expected[] = {
      {T::speed, 27 * 3.6, 0, 40 * 3.6},
      {T::pace, 27 * 0.06, 0, 60 / (0.025 * 1000)},
      {T::heartRate, 120, 50, 160},
      {T::gForceLatLonVert, std::sqrt(1.8), 0, 4},
      {T::gForceLatVert, std::sqrt(0.68), 0, 2},
      {T::gForceVert, -1.2, -2, 2},
      {T::roll, 20, -180, 180},
      {T::elevation, 1205 * 3.28084, 835 * 3.28084, 3450 * 3.28084},
      {T::grade, 30, 10, 80},
      {T::temperature, 21 * 1.8, 16 * 1.8, 26 * 1.8},
      {T::duration, 1824, 0, 2000},
      {T::distance, 15.43, 0, 24},
      {T::bestLapTime, 491.99999999999994, 0, 0},
      {T::previousLapTime, 506.99999999999994, 0, 0},
      {T::currentLapNumber, 3, 0, 4},
      {T::totalLapCount, 4, 4, 4},
      {T::currentLapNumberOverTotalLapCount, 3, 0, 4},
      {T::positionLat, 397414517, 0, 0},
      {T::positionLon, -1335205514, 0, 0},
  };
  // The expected numbers are base values after conversion. Speed 27 m/s becomes 97.2 km/h. Pace is
  // kept as the inverse of minutes per kilometre, so a faster pace is a larger number: 27 * 0.06 =
  // 1.62, and the top 60 / 25 = 2.4 equals 40 * 0.06.
  for (const auto& e : expected) {
    SCOPED_TRACE(int(e.type));
    const hud::ValueData_t& entry = map.at(e.type);
    // The value may only be read once it is known to exist; a missing one ends the whole test
    // here.
    ASSERT_TRUE(entry.value);
    EXPECT_NEAR(entry.value.value(), e.value, 1e-9);
    EXPECT_NEAR(entry.minimum, e.minimum, 1e-9);
    EXPECT_NEAR(entry.maximum, e.maximum, 1e-9);
  }
  // About 14.04 degrees, measured from the second axis of the pair towards the first.
  EXPECT_NEAR(map.at(T::gForceLatLon).angle, std::atan2(0.2, 0.8) * 180 / 3.141592653589793, 1e-9);

  // One moment for every clock entry, the range that moment alone.
  const double now = map.at(T::date).value.value();
  // Of() turns a missing value into NaN, which equals nothing, so an entry without a value fails
  // here instead of being read.
  for (T clock : {T::date, T::time, T::timePrecise, T::dateAndTime}) {
    EXPECT_EQ(Of(map.at(clock)), now);
    EXPECT_EQ(map.at(clock).minimum, now);
    EXPECT_EQ(map.at(clock).maximum, now);
  }
  EXPECT_EQ(now, std::floor(now));

  // The lap number over the count reads like the lap number, with its own texts.
  const hud::ValueData_t& over = map.at(T::currentLapNumberOverTotalLapCount);
  EXPECT_EQ(over.label, hud::ValueData_t::LabelStringForType(T::currentLapNumberOverTotalLapCount));
  EXPECT_EQ(over.unit, hud::ValueData_t::UnitStringForType(T::currentLapNumberOverTotalLapCount, units));
  // Units always come from the user's units, positions as degrees, minutes and seconds.
  EXPECT_EQ(map.at(T::speed).unit, hud::ValueData_t::UnitStringForType(T::speed, units));
  // 397414517 semicircles times 180 / 2^31 is 33.3109 degrees, which leaves 18.654 minutes and
  // then 39.24 seconds.
  EXPECT_EQ(map.at(T::positionLat).StringValue(L"-"), L"N 33\u00B018'39.2\"");
}

// Nine points, one second apart, visit the corners and the middles of the sides of a square of 10
// by 10 semicircles; the ninth repeats the first position to close it.
TEST(OlyDefaultValueDataMap, DemoTrackIsAClosedSquare) {
  const std::unique_ptr<gdb::Track_t> track = oly::CreateSimpleTrack();
  const int32_t lat[] = {0, 5, 10, 10, 10, 5, 0, 0, 0};
  const int32_t lon[] = {0, 0, 0, 5, 10, 10, 10, 5, 0};
  int i = 0;
  for (auto point = track->begin(); !point.Equals(track->end()); ++point, ++i) {
    // Stops a longer track before the index runs past the two arrays; the count after the loop
    // catches a shorter one.
    ASSERT_LT(i, 9);
    SCOPED_TRACE(i);
    const gdb::Trackpoint_t& p = *point;
    EXPECT_EQ(p.Position.Lat(), lat[i]);
    EXPECT_EQ(p.Position.Lon(), lon[i]);
    ASSERT_TRUE(p.Time.IsKnown());
    EXPECT_EQ(p.Time.Value().Seconds(), i);
    // Corners have even indexes and read 0, side middles have odd ones and read 1, so every
    // channel swings over its full range from point to point.
    const double channel = i % 2;
    EXPECT_EQ(p.Altitude.Value(), channel);
    EXPECT_EQ(p.Temperature.Value(), channel);
    EXPECT_EQ(p.HeartRate.Value(), channel);
    EXPECT_EQ(p.Cadence.Value(), channel);
    EXPECT_EQ(p.Power.Value(), channel);
    EXPECT_EQ(p.Speed.Value(), channel);
    EXPECT_FALSE(p.AmbientTemperature.IsKnown());
    EXPECT_TRUE(p.Accelerations.empty());
  }
  EXPECT_EQ(i, 9);
  // A fresh track every call.
  EXPECT_NE(oly::CreateSimpleTrack().get(), track.get());
}

}  // namespace oly_defaultvaluedatamap_tests
