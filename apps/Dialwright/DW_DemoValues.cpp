/*
 * Turns the simulator's range and value into a full value map and pushes it, with graph points
 * from a demonstration track, into the view being designed. UpdateDemoValues drives the path:
 * DemoValueDataMap fills the map kind by kind through ValueForType, and SimulatorFraction gives
 * the position along the track that the view receives last. One shared track serves the map and
 * every graph points factory, while the factories themselves are made anew for each update.
 */
#include "DW_DemoValues.h"

#include <cmath>
#include <ctime>
#include <mutex>

#include "GDB_Track.h"
#include "GDB_TrackTelemetry.h"
#include "GLO_Time.h"
#include "HUD_ValueData.h"
#include "HUD_Widget.h"
#include "HUD_WidgetDock.h"
#include "OLY_DefaultValueDataMap.h"

namespace dw_demo_values {

// The demonstration track's time: a kind without a key string.
constexpr auto cTrackTimeType = static_cast<hud::ValueDataType_t>(23);

bool IsClockType(int type) { return type == 21 || type == 22 || type == 24 || type == 25; }

// The current time as seconds of the local clock.
double LocalClockSeconds() {
  const glo::Time_t now;
  const tm local = now.Local();
  // tm_gmtoff is the zone's offset in seconds east of UTC, so at UTC+2 it adds 7200 and 10:00 UTC
  // counts as 12:00.
  return static_cast<double>(now.Seconds()) + static_cast<double>(local.tm_gmtoff);
}

// GaugeValueForType with the local clock already read: a whole value map reads it once
// rather than for each end of each clock kind.
double ValueForType(int type, double x, double localClock) {
  // The cast turns a negative kind into a huge number, so one comparison catches both ends: -1
  // becomes 4294967295 and x comes back unchanged.
  if (static_cast<unsigned>(type) > 40) return x;
  if (IsClockType(type)) return x + localClock;
  switch (type) {
    case 38:
    case 39:
    case 40:
      return std::floor(x);
    case 3:
      return 1 / x;
    default:
      return x;
  }
}

}  // namespace dw_demo_values

namespace app {

std::shared_ptr<const gdb::Track_t> DemoTrack() {
  static const std::shared_ptr<const gdb::Track_t> track(oly::CreateSimpleTrack());
  return track;
}

const std::list<base::location::Polyline_t>& DemoTrackPolyline() {
  // The track made here lives only while the lambda runs; the list keeps its own polyline objects,
  // and the returned reference stays valid until the process ends.
  static const std::list<base::location::Polyline_t> polylines = [] {
    const auto track = oly::CreateSimpleTrack();
    const auto lines = gdb::LocationPolylines(*track);
    return std::list<base::location::Polyline_t>(lines.begin(), lines.end());
  }();
  return polylines;
}

std::shared_ptr<hud::GraphPointsFactoryIntf_t> DemoGraphPointsFactory() {
  return std::make_shared<gdb::TrackGraphPointsFactory_t>(DemoTrack());
}

double GaugeValueForType(int type, double x) {
  using namespace dw_demo_values;
  return ValueForType(type, x, IsClockType(type) ? LocalClockSeconds() : 0.0);
}

double SimulatorFraction(double value, double minimum, double maximum) {
  // Guards the division below. A value outside the range gives a fraction outside 0 to 1: 15 in 0
  // to 10 gives 1.5.
  if (maximum == minimum) return 0;
  return (value - minimum) / (maximum - minimum);
}

hud::ValueDataMap_t DemoValueDataMap(const SimulatorInput_t& input, bool loaded,
                                     const measurement::UnitsIntf_t& units) {
  hud::ValueDataMap_t values = oly::DefaultValueDataMap(units);
  if (loaded) {
    using dw_demo_values::ValueForType;
    // A single reading gives both ends and the value of a clock kind the same base, so 0, 100 and
    // 25 stay exactly 100 and 25 seconds apart from the minimum.
    const double clock = dw_demo_values::LocalClockSeconds();
    for (const hud::ValueDataType_t type : hud::ValueData_t::Types()) {
      hud::ValueData_t& entry = values[type];
      const int number = static_cast<int>(type);
      entry.minimum = ValueForType(number, input.minimum, clock);
      entry.maximum = ValueForType(number, input.maximum, clock);
      entry.Value(ValueForType(number, input.value, clock));
    }
  }
  const auto track = DemoTrack();
  if (!track->StatsValid()) track->RecalcStats();
  const auto& start = track->StartTime();
  const auto end = track->EndTime();
  // Set after the loop, so the track's time replaces whatever the simulator's numbers put under
  // this kind.
  hud::ValueData_t& time = values[dw_demo_values::cTrackTimeType];
  time.minimum = start.IsKnown() ? static_cast<double>(start.Value().Seconds()) : 0.0;
  time.maximum = end.IsKnown() ? static_cast<double>(end.Value().Seconds()) : 0.0;
  // The slider's place in its range becomes the same place in the track's time: 25 in 0 to 100, on
  // a track from 1000 to 1600, gives 1150.
  time.Value(time.minimum + (time.maximum - time.minimum) *
                                SimulatorFraction(input.value, input.minimum, input.maximum));
  return values;
}

hud::ValueDataMap_t UpdateDemoValues(hud::View_t* view, const SimulatorInput_t& input,
                                     const measurement::UnitsIntf_t& units) {
  // Without a view the map holds just the defaults and the track's time.
  hud::ValueDataMap_t values = DemoValueDataMap(input, view != nullptr, units);
  const double fraction = SimulatorFraction(input.value, input.minimum, input.maximum);
  // A graph keeps a rendering for every factory it is handed; the earlier demonstration
  // factories are never shown again, so their renderings go before the new one comes
  // (else every slider step would keep one more rendering of every graph).
  static const hud::GraphDataIntf_t::GraphPointsFactories_t cNoFactories;
  if (auto* dock = dynamic_cast<hud::WidgetDock_t*>(view)) {
    dock->CacheGraphDataRenderings(cNoFactories, units);
    dock->GraphData(DemoGraphPointsFactory(), units);
    dock->ValueDataMap(values);
    dock->TrackDistancePercentage(fraction);
  } else if (auto* widget = dynamic_cast<hud::Widget_t*>(view)) {
    if (input.valueType != 0 && input.valueType != 1) {
      widget->ValueDataType(static_cast<hud::ValueDataType_t>(input.valueType));
      widget->CacheGraphDataRenderings(cNoFactories, units);
      widget->GraphData(DemoGraphPointsFactory(), units);
    }
    widget->ValueData(values[static_cast<hud::ValueDataType_t>(input.valueType)], values);
    widget->TrackDistancePercentage(fraction);
  }
  return values;
}

}  // namespace app
