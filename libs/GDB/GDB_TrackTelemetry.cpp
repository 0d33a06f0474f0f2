/*
 * Turns a track into the forms its outside consumers take: telemetry samples, polylines and the
 * points of a time graph. Each conversion walks the points once in track order and leaves the
 * track as it is. Telemetry and graphs are laid out over time, so they skip a point without a
 * known time, while the polylines take every point. Temperatures come from the point's display
 * temperature in both timed forms, but only telemetry narrows them to 8 bits.
 */
#include "GDB_TrackTelemetry.h"

#include <cmath>
#include <cstdint>

#include "GDB_Track.h"
#include "TELEMETRY_Telemetry.h"
#include "WIN_SystemInfo.h"

namespace gdb {

namespace gdb_tracktelemetry {

// A temperature as the signed 8-bit value of the temperature channel: truncated toward
// zero and held within -128 ... 127 (a value outside that range cannot be converted
// without overflow); nothing for a value that is not a number.
glo::Optional_t<int> TemperatureSample(double value) {
  glo::Optional_t<int> result;
  // Not-a-number would fail both comparisons below and reach the integer cast, whose result is
  // then undefined.
  if (std::isnan(value)) return result;
  const double truncated = std::trunc(value);
  // Truncation comes before the range test: 127.9 becomes 127 and passes unchanged, -0.5 becomes
  // 0, and 300.0 is held at 127.
  result.Value(truncated < -128.0 ? -128 : truncated > 127.0 ? 127 : static_cast<int>(truncated));
  return result;
}

// The telemetry's and the gauges' form of a track position.
base::location::Position_t LocationPosition(geo::Position_t const& position) {
  return base::location::Position_t(position.Lat(), position.Lon());
}

}  // namespace gdb_tracktelemetry

std::unique_ptr<telemetry::Telemetry_t> TelemetryFromTrack(Track_t const& track) {
  using namespace gdb_tracktelemetry;
  auto result = std::make_unique<telemetry::Telemetry_t>();
  for (Trackpoint_t const& point : track) {
    if (!point.Time.IsKnown()) continue;
    // Kept as a double because the acceleration samples below add fractions of a second to it.
    const double t = static_cast<double>(point.Time.Value().Seconds());
    result->AddDataAtTime(t, std::make_unique<telemetry::PositionData_t>(LocationPosition(point.Position)));
    if (point.Altitude.IsKnown()) {
      result->AddDataAtTime(t, std::make_unique<telemetry::AltitudeData_t>(static_cast<float>(point.Altitude.Value())));
    }
    if (point.HeartRate.IsKnown()) {
      result->AddDataAtTime(t, std::make_unique<telemetry::HeartRateData_t>(point.HeartRate.Value()));
    }
    if (point.Cadence.IsKnown()) {
      result->AddDataAtTime(t, std::make_unique<telemetry::CadenceData_t>(point.Cadence.Value()));
    }
    if (point.Power.IsKnown()) {
      result->AddDataAtTime(t, std::make_unique<telemetry::PowerData_t>(point.Power.Value()));
    }
    glo::Optional_t<double> const& temperature = point.DisplayTemperature();
    if (temperature.IsKnown()) {
      const glo::Optional_t<int> sample = TemperatureSample(temperature.Value());
      // A known temperature can still give no sample, when it is not a number. The cast to int8_t
      // keeps the value, as TemperatureSample has already limited its range.
      if (sample.IsKnown()) {
        result->AddDataAtTime(t, std::make_unique<telemetry::TemperatureData_t>(static_cast<int8_t>(sample.Value())));
      }
    }
    for (auto const& [key, a] : point.Accelerations) {
      // The divisor is a double so that the milliseconds survive: key 250 lands at t + 0.25, where
      // an integer division would give t.
      result->AddDataAtTime(t + key / 1000.0, std::make_unique<telemetry::AccelerationData_t>(
                                                  base::math::Vector3_t<float>{a.x, a.y, a.z}));
    }
  }
  return result;
}

std::vector<base::location::Polyline_t> LocationPolylines(Track_t const& track) {
  using namespace gdb_tracktelemetry;
  std::vector<base::location::Polyline_t> result;
  if (track.empty()) return result;
  // The first polyline is opened before the loop, so back() is valid even when the first point
  // does not start a segment.
  result.emplace_back();
  for (Trackpoint_t const& point : track) {
    // The flagged point goes into the new polyline, so no line joins it to the point before. Four
    // points with only the third flagged give two polylines of two points.
    if (point.NewSegment) result.emplace_back();
    result.back().push_back(LocationPosition(point.Position));
  }
  return result;
}

TrackGraphPointsFactory_t::~TrackGraphPointsFactory_t() = default;

std::unique_ptr<hud::GraphPointsFactoryIntf_t> TrackGraphPointsFactory_t::CloneGraphPointsFactory() const {
  return std::make_unique<TrackGraphPointsFactory_t>(mTrack);
}

hud::TimeGraphPoints_t TrackGraphPointsFactory_t::TimeGraphPointsForValueType(hud::ValueDataType_t type) const {
  hud::TimeGraphPoints_t result;
  if (!mTrack) return result;
  Track_t const& track = *mTrack;
  bool unhandled = false;
  const Track_t::const_iterator end = track.end();
  // end stands for "no previous point". The loop header moves previous on after a continue too, so
  // it is the direct neighbour in the track, with or without a time.
  Track_t::const_iterator previous = end;
  for (Track_t::const_iterator it = track.begin(); it != end; previous = it, ++it) {
    Trackpoint_t const& point = *it;
    if (!point.Time.IsKnown()) continue;
    glo::Optional_t<double> value;
    switch (type) {
      case hud::ValueDataType_t::speed:
      case hud::ValueDataType_t::pace:
        if (point.Speed.IsKnown()) {
          value = point.Speed;
        } else {
          // The following leg is preferred, and the preceding one serves the last point. A lone
          // point without a recorded speed has neither, so it adds nothing to the graph.
          const Track_t::const_iterator next = it + 1;
          if (next != end) {
            value = LegSpeed(*it, *next);
          } else if (previous != end) {
            value = LegSpeed(*previous, *it);
          }
        }
        break;
      case hud::ValueDataType_t::cadence:
        if (point.Cadence.IsKnown()) value.Value(point.Cadence.Value());
        break;
      case hud::ValueDataType_t::power:
        if (point.Power.IsKnown()) value.Value(point.Power.Value());
        break;
      case hud::ValueDataType_t::heartRate:
        if (point.HeartRate.IsKnown()) value.Value(point.HeartRate.Value());
        break;
      case hud::ValueDataType_t::elevation:
        value = point.Altitude;
        break;
      case hud::ValueDataType_t::temperature:
        value = point.DisplayTemperature();
        break;
      default:
        // Only a point with a time gets here, so a track without timed points logs nothing.
        unhandled = true;
        break;
    }
    // A point lacking the value is left out rather than entered as zero. The results stay in track
    // order and are not sorted by time.
    if (value.IsKnown()) {
      result.push_back(hud::TimeGraphPoint_t{static_cast<double>(point.Time.Value().Seconds()), value.Value()});
    }
  }
  // One line per call rather than one per point: a graph of a long track would flood the
  // debug log otherwise.
  if (unhandled) win::Log(std::wstring(L"unhandled type in hud::GraphComponent_t\n"));
  return result;
}

}  // namespace gdb
