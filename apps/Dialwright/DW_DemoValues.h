// The demonstration data of the gauge designer's live preview: a small track made once per
// process, the per-kind values computed from the simulator controls (a value, a range) and
// their hand-over to the gauge or template being designed. No window is needed.
#pragma once

#include <list>
#include <memory>

#include "BASE_Location.h"
#include "HUD_Manipulation.h"

namespace gdb {
class Track_t;
}
namespace hud {
class GraphPointsFactoryIntf_t;
class View_t;
}  // namespace hud
namespace measurement {
class UnitsIntf_t;
}

namespace app {

// The process' demonstration track, made on first use and kept until the end.
std::shared_ptr<const gdb::Track_t> DemoTrack();
// The polylines of a second demonstration track, made on first use.
const std::list<base::location::Polyline_t>& DemoTrackPolyline();
// A new graph points factory over the demonstration track at every call.
std::shared_ptr<hud::GraphPointsFactoryIntf_t> DemoGraphPointsFactory();

// What a gauge of the kind receives for the number x: date and time kinds the current
// local clock time shifted by x seconds, pace 1/x, lap numbers and counts x rounded down,
// everything else (kinds above 40 and negative ones included) x itself.
double GaugeValueForType(int type, double x);

// Where the value lies in the range, unclamped: (value - minimum) / (maximum - minimum),
// and 0 for an empty range (minimum equal to maximum), which has no place to give.
double SimulatorFraction(double value, double minimum, double maximum);

struct SimulatorInput_t {
  double minimum = 0;
  double maximum = 0;
  double value = 0;
  // The kind chosen for a gauge; 0 (none) and 1 (generic) keep the gauge's own kind.
  int valueType = 0;
};

// A copy of the default value map with the simulator's numbers in every named kind (when
// `loaded`) and the demonstration track's time in kind 23 (always).
hud::ValueDataMap_t DemoValueDataMap(const SimulatorInput_t& input, bool loaded,
                                     const measurement::UnitsIntf_t& units);

// Recomputes the values and hands them to the view (a hud::Widget_t or a
// hud::WidgetDock_t; nothing for null) with a new graph points factory. Returns the map.
hud::ValueDataMap_t UpdateDemoValues(hud::View_t* view, const SimulatorInput_t& input,
                                     const measurement::UnitsIntf_t& units);

}  // namespace app
