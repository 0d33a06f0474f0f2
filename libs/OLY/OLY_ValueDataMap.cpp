/*
 * Turns one interpolated track sample into the values, ranges and units that gauges read for a
 * frame. Speed and acceleration are settled first, since several kinds derive from them; then
 * entries are created even where a reading is unknown, which leaves them without a value. Lap
 * figures come from LapTimes and LapNumbers, which both place the time through LapOfTime and
 * report -1 for unknown. Decoration comes last, because it works on existing entries and has to
 * find the distance unit already chosen.
 */
#include "OLY_ValueDataMap.h"

#include <cmath>
#include <vector>

#include "MEASUREMENT_UnitConverter.h"
#include "MEASUREMENT_Units.h"
#include "OLY_ValueDataDecoration.h"
#include "TELEMETRY_Laps.h"

namespace oly {

namespace oly_valuedatamap {

using hud::ValueData_t;
using hud::ValueDataType_t;
using Laps_t = telemetry::LapsData_t::Laps_t;

// Speeds at or below this (metres per second) have no pace.
constexpr double cPaceThreshold = 0.15;

// A value in the converter's major or minor unit; unchanged when the user chose no unit.
double Major(measurement::UnitConverter_t const* converter, double value) {
  return converter ? converter->ValueToMajor(value) : value;
}
double Minor(measurement::UnitConverter_t const* converter, double value) {
  return converter ? converter->ValueToMinor(value) : value;
}

// Both bounds are expected in the same unit as the entry's value; no conversion happens here.
void Range(ValueData_t& entry, double minimum, double maximum) {
  entry.minimum = minimum;
  entry.maximum = maximum;
}

// The shortest lap of [first, last), numbered from 1; the earliest on ties. -1 and -1
// without laps.
template <class It>
void BestLap(It first, It last, double& bestTime, int& bestNumber) {
  bestTime = -1;
  bestNumber = -1;
  int number = 0;
  for (It lap = first; lap != last; ++lap) {
    ++number;
    const double duration = (*lap)->EndTime() - (*lap)->StartTime();
    // The first lap is taken because bestNumber is still negative, not by comparing with the -1 in
    // bestTime. The strict comparison keeps the earlier lap on ties: durations 60, 55 and 55 give
    // lap 2.
    if (bestNumber < 0 || duration < bestTime) {
      bestTime = duration;
      bestNumber = number;
    }
  }
}

// Where a time falls among the laps.
struct LapOfTime_t {
  // The current lap's index: the first lap with start <= t < end, else the last lap when
  // t is exactly its end; -1 for none.
  long index = -1;
  // The current lap was found by the exact-end rule.
  bool atLastEnd = false;
  // No current lap and the time lies at or after the last lap's end.
  bool afterLast = false;
};

// The laps must not be empty, since the last one is read; both callers check that first. With laps
// 0 to 60 and 60 to 130, time 60 gives index 1, time 130 gives index 1 with atLastEnd, and time
// 131 gives afterLast. A time before the first lap or in a gap between laps gives -1 with both
// flags false.
LapOfTime_t LapOfTime(Laps_t const& laps, double t) {
  LapOfTime_t result;
  for (size_t i = 0; i < laps.size(); ++i) {
    // The end is exclusive, so a time on the border of two adjoining laps belongs to the later
    // one.
    if (laps[i]->StartTime() <= t && t < laps[i]->EndTime()) {
      result.index = static_cast<long>(i);
      return result;
    }
  }
  const double lastEnd = laps.back()->EndTime();
  if (t == lastEnd) {
    result.index = static_cast<long>(laps.size()) - 1;
    result.atLastEnd = true;
  } else if (t >= lastEnd) {
    result.afterLast = true;
  }
  return result;
}

// The angle of the roll in [-180, 180), with the single-precision steps that put +180 at -180.
double Roll(double lateral, double vertical) {
  // With lateral as the first argument, zero lateral and positive vertical give 0 degrees, and a
  // purely positive lateral gives 90.
  const double degrees = std::atan2(lateral, vertical) * 180.0 / M_PI;
  // Shifting by 180 makes the angle non-negative for fmod. Example: 180 becomes 360, whose
  // remainder 0 ends as -180, while 90 becomes 270 and comes back as 90.
  const float shifted = static_cast<float>(degrees) + 180.0f;
  const double remainder = std::fmod(static_cast<double>(shifted), 360.0);
  return static_cast<float>(remainder) - 180.0f;
}

// -0 becomes +0 when a zero component is negated: the axes keep the sign rule of the sensor.
double Negated(double value) { return value == 0.0 ? 0.0 : -value; }

}  // namespace oly_valuedatamap

// With laps 0 to 60, 60 to 115 and 115 to 180, time 130 gives current 15, previous 55 and best 55.
// At 200 no lap is current, the previous time is 65, the length of the last lap, and the best
// stays 55.
void LapTimes(glo::Optional_t<double> const& time, telemetry::LapsData_t const* lapsData, double& currentLapTime,
              double& previousLapTime, double& bestLapTime) {
  using namespace oly_valuedatamap;
  // Set before the early return, so that the outputs are defined when there are no laps or the
  // time is unknown.
  currentLapTime = -1;
  previousLapTime = -1;
  bestLapTime = -1;
  if (!lapsData || lapsData->Laps().empty() || !time.IsKnown()) return;
  Laps_t const& laps = lapsData->Laps();
  const double t = time.Value();
  const LapOfTime_t lap = LapOfTime(laps, t);
  int bestNumber = -1;
  if (lap.index >= 0) {
    currentLapTime = t - laps[lap.index]->StartTime();
    if (lap.index > 0) previousLapTime = laps[lap.index - 1]->EndTime() - laps[lap.index - 1]->StartTime();
    // Only finished laps compete, so the running lap is left out unless the time is exactly its
    // end. During the first lap the range is empty and the best time stays -1.
    BestLap(laps.begin(), lap.atLastEnd ? laps.end() : laps.begin() + lap.index, bestLapTime, bestNumber);
  } else if (lap.afterLast) {
    // Past the end, the last lap counts as the previous one and all laps compete for the best.
    previousLapTime = laps.back()->EndTime() - laps.back()->StartTime();
    BestLap(laps.begin(), laps.end(), bestLapTime, bestNumber);
  }
}

// Places the time by the same rule as LapTimes, so that the numbers and the times of a frame refer
// to the same laps. Numbers start at 1.
void LapNumbers(glo::Optional_t<double> const& time, telemetry::LapsData_t const* lapsData, int& currentLapNumber,
                int& bestLapNumber, int& totalLapCount) {
  using namespace oly_valuedatamap;
  currentLapNumber = -1;
  bestLapNumber = -1;
  totalLapCount = -1;
  if (!lapsData || lapsData->Laps().empty()) return;
  Laps_t const& laps = lapsData->Laps();
  // Set before the time is tested, because the count is known even when the time is not.
  totalLapCount = static_cast<int>(laps.size());
  if (!time.IsKnown()) return;
  const LapOfTime_t lap = LapOfTime(laps, time.Value());
  double bestTime = -1;
  if (lap.index >= 0) {
    currentLapNumber = static_cast<int>(lap.index) + 1;
    BestLap(laps.begin(), lap.atLastEnd ? laps.end() : laps.begin() + lap.index, bestTime, bestLapNumber);
  } else if (lap.afterLast) {
    BestLap(laps.begin(), laps.end(), bestTime, bestLapNumber);
  }
}

hud::ValueDataMap_t ValueDataMap(gdb::InterpolatedTrackStats_t const& sample,
                                 gdb::TrackSegment_t::Stats_t const& project,
                                 gdb::TrackSegment_t::Stats_t const& statsTrack,
                                 telemetry::LapsData_t const* lapsData, bool use3DSpeed, int utcOffsetSeconds,
                                 measurement::UnitsIntf_t const& units) {
  using namespace oly_valuedatamap;
  hud::ValueDataMap_t map;
  // Looking up a kind creates its entry, so a kind without a reading is still present in the map,
  // only without a value.
  auto entry = [&map](ValueDataType_t type) -> ValueData_t& { return map[type]; };

  // The 3D speed is used when requested and known, otherwise the plain one. The top speed below
  // falls back on its own, independently of this choice.
  glo::Optional_t<double> speed;
  if (use3DSpeed && sample.Speed3D.IsKnown()) {
    speed = sample.Speed3D;
  } else if (sample.Speed.IsKnown()) {
    speed = sample.Speed;
  }
  glo::Optional_t<double> topSpeed;
  if (use3DSpeed && project.MaxSpeed3D.IsKnown()) {
    topSpeed = project.MaxSpeed3D;
  } else if (project.MaxSpeed.IsKnown()) {
    topSpeed = project.MaxSpeed;
  }
  const bool haveAcceleration = sample.Acceleration.IsKnown();
  double lateral = 0.0;
  double longitudinal = 0.0;
  double vertical = 0.0;
  // Without a reading the three components stay 0; the tables below still compute with them, but
  // haveAcceleration keeps those results out of the entries.
  if (haveAcceleration) {
    lateral = sample.Acceleration.Value().x;
    longitudinal = Negated(sample.Acceleration.Value().y);
    // A plain minus would turn 0 into -0, and atan2(0, -0) is 180 degrees rather than 0, so a zero
    // reading would show as a half turn of roll.
    vertical = Negated(sample.Acceleration.Value().z);
  }

  // 2: speed.
  {
    ValueData_t& e = entry(ValueDataType_t::speed);
    const auto* conv = units.SpeedConverter();
    if (speed.IsKnown()) e.Value(Major(conv, speed.Value()));
    if (topSpeed.IsKnown()) Range(e, 0.0, Major(conv, topSpeed.Value()));
  }
  // 3: pace, the time per distance unit: only above a walking crawl.
  {
    ValueData_t& e = entry(ValueDataType_t::pace);
    const auto* conv = units.PaceConverter();
    // The converter takes time per distance, so the speed is inverted before and after it; 5
    // metres per second without a converter goes through 0.2 back to 5. The threshold also keeps a
    // speed of zero out of the division.
    if (speed.IsKnown() && speed.Value() > cPaceThreshold) e.Value(1.0 / Major(conv, 1.0 / speed.Value()));
    if (topSpeed.IsKnown() && topSpeed.Value() > cPaceThreshold) {
      Range(e, 0.0, 1.0 / Major(conv, 1.0 / topSpeed.Value()));
    }
  }
  // 4 to 6: sensors.
  {
    ValueData_t& e = entry(ValueDataType_t::cadence);
    if (sample.Cadence.IsKnown()) e.Value(sample.Cadence.Value());
    if (project.MaxCadence.IsKnown()) Range(e, 0.0, project.MaxCadence.Value());
  }
  {
    ValueData_t& e = entry(ValueDataType_t::power);
    if (sample.Power.IsKnown()) e.Value(sample.Power.Value());
    // The range is set only when both ends are known; with one end missing the entry keeps the
    // range it was created with.
    if (project.MinPower.IsKnown() && project.MaxPower.IsKnown()) {
      Range(e, project.MinPower.Value(), project.MaxPower.Value());
    }
  }
  {
    ValueData_t& e = entry(ValueDataType_t::heartRate);
    if (sample.HeartRate.IsKnown()) e.Value(sample.HeartRate.Value());
    if (project.MinHeartRate.IsKnown() && project.MaxHeartRate.IsKnown()) {
      Range(e, project.MinHeartRate.Value(), project.MaxHeartRate.Value());
    }
  }
  // 7 to 19: accelerations; fixed ranges even without a value.
  {
    ValueData_t& e = entry(ValueDataType_t::gForceLatLonVert);
    if (haveAcceleration) e.Value(std::sqrt(lateral * lateral + longitudinal * longitudinal + vertical * vertical));
    Range(e, 0.0, 4.0);
  }
  const struct {
    ValueDataType_t type;
    double a;
    double b;
  } twoAxis[] = {{ValueDataType_t::gForceLatLon, lateral, longitudinal},
                 {ValueDataType_t::gForceLatVert, lateral, vertical},
                 {ValueDataType_t::gForceLonVert, longitudinal, vertical}};
  // The first axis of each pair is the one the angle turns towards, so swapping a and b would
  // change the direction but not the magnitude.
  for (const auto& axes : twoAxis) {
    ValueData_t& e = entry(axes.type);
    if (haveAcceleration) decoration::SetAngleAndMagnitude(e, axes.a, axes.b);
    Range(e, 0.0, 2.0);
  }
  // Left and right, like acceleration and braking, split one signed axis into two entries that do
  // not go below 0: a lateral of -0.5 gives left 0.5 and right 0. Pitch sets the longitudinal part
  // against the length of the other two; as that length is not negative, the angle stays within
  // -90 to 90.
  const struct {
    ValueDataType_t type;
    double value;
    double minimum;
    double maximum;
  } oneAxis[] = {
      {ValueDataType_t::gForceLat, lateral, -2.0, 2.0},
      {ValueDataType_t::gForceLon, longitudinal, -2.0, 2.0},
      {ValueDataType_t::gForceVert, vertical, -2.0, 2.0},
      {ValueDataType_t::gForceLeft, lateral < 0 ? -lateral : 0.0, 0.0, 2.0},
      {ValueDataType_t::gForceRight, lateral > 0 ? lateral : 0.0, 0.0, 2.0},
      {ValueDataType_t::acceleration, longitudinal > 0 ? longitudinal : 0.0, 0.0, 2.0},
      {ValueDataType_t::braking, longitudinal < 0 ? -longitudinal : 0.0, 0.0, 2.0},
      {ValueDataType_t::pitch,
       std::atan2(longitudinal, std::sqrt(vertical * vertical + lateral * lateral)) * 180.0 / M_PI, -90.0, 90.0},
  };
  for (const auto& axis : oneAxis) {
    ValueData_t& e = entry(axis.type);
    if (haveAcceleration) e.Value(axis.value);
    Range(e, axis.minimum, axis.maximum);
  }
  {
    ValueData_t& e = entry(ValueDataType_t::roll);
    Range(e, -180.0, 180.0);
    if (haveAcceleration) e.Value(Roll(lateral, vertical));
  }
  // 20: elevation.
  {
    ValueData_t& e = entry(ValueDataType_t::elevation);
    const auto* conv = units.ElevationConverter();
    if (sample.Altitude.IsKnown()) e.Value(Major(conv, sample.Altitude.Value()));
    if (project.MinAltitude.IsKnown() && project.MaxAltitude.IsKnown()) {
      Range(e, Major(conv, project.MinAltitude.Value()), Major(conv, project.MaxAltitude.Value()));
    }
  }
  // 21, 22, 24, 25: local time; 23: UTC.
  {
    ValueData_t local;
    ValueData_t utc;
    if (sample.Time.IsKnown()) {
      // The offset is added to the number itself: with 3600 the local entries run one hour ahead
      // of the UTC entry.
      const double localTime = sample.Time.Value() + utcOffsetSeconds;
      local.Value(localTime);
      Range(local, localTime, localTime);
      utc.Value(sample.Time.Value());
      Range(utc, sample.Time.Value(), sample.Time.Value());
    }
    // The four local kinds start as equal copies; decoration then gives each the label and text
    // function of its own kind.
    map[ValueDataType_t::date] = local;
    map[ValueDataType_t::time] = local;
    map[ValueDataType_t::timePrecise] = local;
    map[ValueDataType_t::dateAndTime] = local;
    map[ValueDataType_t::utcTime] = utc;
  }
  // 26 to 29: heading, grade, position.
  {
    ValueData_t& e = entry(ValueDataType_t::compass);
    e.Value(sample.Heading);
    Range(e, 0.0, 360.0);
  }
  {
    ValueData_t& e = entry(ValueDataType_t::grade);
    const auto* conv = units.GradeConverter();
    if (sample.Grade.IsKnown()) e.Value(Major(conv, sample.Grade.Value()));
    if (project.MinGrade.IsKnown() && project.MaxGrade.IsKnown()) {
      Range(e, Major(conv, project.MinGrade.Value()), Major(conv, project.MaxGrade.Value()));
    }
  }
  // No unit conversion here, because the text function of the position kinds reads these numbers
  // as semicircles.
  entry(ValueDataType_t::positionLat).Value(sample.Position.Lat());
  entry(ValueDataType_t::positionLon).Value(sample.Position.Lon());
  // 30: the first known temperature reading; the range of the first reading that is known
  // (or of any, when none is).
  {
    ValueData_t& e = entry(ValueDataType_t::temperature);
    const auto* conv = units.TemperatureConverter();
    const glo::Optional_t<double>* readings[] = {&sample.Temperature, &sample.AmbientTemperature,
                                                 &sample.WaterTemperature};
    const glo::Optional_t<double>* lows[] = {&project.MinTemperature, &project.MinAmbientTemperature,
                                             &project.MinWaterTemperature};
    const glo::Optional_t<double>* highs[] = {&project.MaxTemperature, &project.MaxAmbientTemperature,
                                              &project.MaxWaterTemperature};
    // Stays true only if all three readings are unknown, which lets the range loop accept any
    // complete pair of bounds.
    bool none = true;
    for (const auto* reading : readings) {
      if (reading->IsKnown()) {
        if (none) e.Value(Major(conv, reading->Value()));
        none = false;
      }
    }
    for (int i = 0; i < 3; ++i) {
      // Value and range may come from different sensors: if the first reading is known but its
      // bounds are not, the bounds of the next known reading are used. With only the water reading
      // known, ambient bounds are passed over even when complete.
      if (lows[i]->IsKnown() && highs[i]->IsKnown() && (readings[i]->IsKnown() || none)) {
        Range(e, Major(conv, lows[i]->Value()), Major(conv, highs[i]->Value()));
        break;
      }
    }
  }
  // 31: time since the clip's start of the activity.
  {
    ValueData_t& e = entry(ValueDataType_t::duration);
    // Without an elapsed time neither value nor range is set. The maximum comes from statsTrack,
    // not from project as for the sensor ranges.
    if (sample.ElapsedTime.IsKnown()) {
      e.Value(sample.ElapsedTime.Value().Seconds());
      e.minimum = 0.0;
      if (statsTrack.ElapsedTime.IsKnown()) e.maximum = statsTrack.ElapsedTime.Value().Seconds();
    }
  }
  // 32: distance, in minor units while the whole track is shorter than the unit change.
  {
    ValueData_t& e = entry(ValueDataType_t::distance);
    if (sample.Distance.IsKnown()) {
      const auto* conv = units.DistanceConverter();
      const double total = statsTrack.Distance;
      // The choice rests on the total and not on the distance so far, so the unit does not switch
      // partway along a track. With a transition at 1000, a total of 800 uses minor units for both
      // value and maximum, and a total of exactly 1000 uses major ones.
      if (conv && conv->MajorMinorTransition() > total) {
        e.Value(Minor(conv, sample.Distance.Value()));
        e.unit = conv->MinorSuffix();
        e.maximum = Minor(conv, total);
      } else {
        e.Value(Major(conv, sample.Distance.Value()));
        // Without a converter the unit is not set here, and decoration supplies it.
        if (conv) e.unit = conv->MajorSuffix();
        e.maximum = Major(conv, total);
      }
    }
    e.minimum = 0.0;
  }
  // 34 to 40: laps.
  {
    double current = -1;
    double previous = -1;
    double best = -1;
    LapTimes(sample.Time, lapsData, current, previous, best);
    ValueData_t& currentTime = entry(ValueDataType_t::currentLapTime);
    // Zero counts as a value: at the very start of a lap the current lap time is 0, while -1
    // leaves the entry without one.
    if (current >= 0) currentTime.Value(current);
    ValueData_t& bestTime = entry(ValueDataType_t::bestLapTime);
    if (best >= 0) bestTime.Value(best);
    ValueData_t& previousTime = entry(ValueDataType_t::previousLapTime);
    if (previous >= 0) previousTime.Value(previous);

    int currentNumber = -1;
    int bestNumber = -1;
    int total = -1;
    LapNumbers(sample.Time, lapsData, currentNumber, bestNumber, total);
    ValueData_t& bestLap = entry(ValueDataType_t::bestLapNumber);
    if (bestNumber >= 0) {
      bestLap.Value(bestNumber);
      Range(bestLap, bestNumber, bestNumber);
    }
    ValueData_t& currentLap = entry(ValueDataType_t::currentLapNumber);
    if (currentNumber >= 0) {
      currentLap.Value(currentNumber);
      // total is known here, because LapNumbers sets it before it looks for the current lap.
      Range(currentLap, 0.0, total);
    }
    ValueData_t& totalLaps = entry(ValueDataType_t::totalLapCount);
    if (total >= 0) {
      totalLaps.Value(total);
      Range(totalLaps, total, total);
    }
    ValueData_t& over = entry(ValueDataType_t::currentLapNumberOverTotalLapCount);
    if (currentNumber >= 0 && total >= 0) over.Value(currentNumber);
    // The range depends on the count alone: with 4 laps and no current lap this entry has the
    // range 0 to 4 but no value, whereas currentLapNumber gets neither.
    if (total >= 0) Range(over, 0.0, total);
  }

  // Passing false keeps the distance suffix picked above; true would replace it with the kind's
  // general unit, although the number may be in minor units.
  decoration::Decorate(map, units, false);
  return map;
}

}  // namespace oly
