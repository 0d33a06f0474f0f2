// A made-up bike ride of fifty minutes for drawing gauges with believable data: a loop
// track in the hills, its elevation over time for the graphs, and the value map at any
// moment of it (speed, cadence, power, heart rate, elevation, distance, time of day,
// grade and position), with the ranges a track's statistics would give.
#pragma once

#include <cmath>
#include <memory>
#include <vector>

#include "BASE_Location.h"
#include "HUD_GraphPoints.h"
#include "HUD_ValueData.h"
#include "HUD_Widget.h"

namespace hud::test {

class DemoRide_t : public GraphPointsFactoryIntf_t {
 public:
  static constexpr int cSamples = 601;          // one every five seconds
  static constexpr double cStart = 1718780400;  // 2024-06-19 07:00:00 UTC
  static constexpr double cStep = 5.0;

  DemoRide_t() {
    for (int i = 0; i < cSamples; ++i) {
      const double u = static_cast<double>(i) / (cSamples - 1);
      const double a = 2 * M_PI * u;
      // A loop with a bay on one side and a few bends.
      const double lat = 46.50 + 0.030 * std::sin(a) + 0.010 * std::sin(2 * a + 1) + 0.004 * std::sin(5 * a);
      const double lon = 7.40 + 0.050 * std::cos(a) + 0.014 * std::cos(3 * a) + 0.006 * std::sin(4 * a + 0.5);
      mPositions.emplace_back(Semis(lat), Semis(lon));
      mElevation.push_back(820 + 260 * std::sin(a - 0.7) * std::sin(a - 0.7) + 45 * std::sin(5 * a) + 60 * u);
    }
  }

  std::unique_ptr<GraphPointsFactoryIntf_t> CloneGraphPointsFactory() const override {
    return std::make_unique<DemoRide_t>(*this);
  }
  TimeGraphPoints_t TimeGraphPointsForValueType(ValueDataType_t type) const override {
    TimeGraphPoints_t points;
    for (int i = 0; i < cSamples; ++i) {
      const double u = static_cast<double>(i) / (cSamples - 1);
      points.push_back({cStart + i * cStep, type == ValueDataType_t::elevation ? mElevation[i] : Speed(u)});
    }
    return points;
  }

  Polylines_t Track() const { return {base::location::Polyline_t(mPositions.begin(), mPositions.end())}; }

  // The values at a fraction of the ride, as the value map hands them to the gauges: in
  // metric units, with each kind's label, unit text and range.
  ValueDataMap_t Values(double fraction) const {
    using T = ValueDataType_t;
    const int i = static_cast<int>(std::lround(fraction * (cSamples - 1)));
    const double u = static_cast<double>(i) / (cSamples - 1);
    ValueDataMap_t values;
    const auto put = [&values](T type, double value, double minimum, double maximum, const wchar_t* unit) {
      ValueData_t& data = values[type];
      data.Value(value);
      data.minimum = minimum;
      data.maximum = maximum;
      data.unit = unit;
      data.label = ValueData_t::LabelStringForType(type);
      data.separator = ValueData_t::ValueUnitSeparatorForType(type);
      if (!ValueData_t::ValueStringForType(value, minimum, maximum, type, L"-").empty()) {
        data.formatter = [type](const base::containers::optional<double>& v, double lo, double hi,
                                const std::wstring& placeholder) {
          return ValueData_t::ValueStringForType(v, lo, hi, type, placeholder);
        };
      }
    };
    const double grade = Grade(i);
    put(T::speed, Speed(u), 0, 60, L"km/h");
    put(T::cadence, 86 + 8 * std::sin(9 * u) - 0.8 * grade, 0, 120, L"rpm");
    put(T::power, 190 + 11 * grade + 40 * std::sin(13 * u), 0, 800, L"W");
    put(T::heartRate, 128 + 2.2 * grade + 18 * u, 60, 190, L"bpm");
    put(T::elevation, mElevation[i], 800, 1200, L"m");
    put(T::distance, 38.6 * u, 0, 38.6, L"km");
    put(T::time, cStart + 2 * 3600 + i * cStep, cStart, cStart + cSamples * cStep, L"");
    put(T::grade, grade, -20, 20, L"%");
    put(T::positionLat, mPositions[i].Lat(), 0, 0, L"");
    put(T::positionLon, mPositions[i].Lon(), 0, 0, L"");
    put(T::utcTime, cStart + i * cStep, cStart, cStart + (cSamples - 1) * cStep, L"");
    return values;
  }

 private:
  static int32_t Semis(double degrees) { return static_cast<int32_t>(std::lround(degrees / 180.0 * 2147483648.0)); }
  static double Speed(double u) { return 27 + 9 * std::sin(7 * u) + 4 * std::cos(17 * u); }
  // Per cent over the sample before, from the elevation and a 5-second stretch at 25 km/h.
  double Grade(int i) const {
    const int j = i > 0 ? i - 1 : 1;
    const double rise = (mElevation[i] - mElevation[j]) * (i > 0 ? 1 : -1);
    return std::max(-20.0, std::min(20.0, rise / 34.7 * 100));
  }

  std::vector<base::location::Position_t> mPositions;
  std::vector<double> mElevation;
};

}  // namespace hud::test
