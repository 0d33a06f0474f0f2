// Fixed data for gauges drawn before any telemetry is attached (the catalogue, the gauge
// designer): a plausible sample value for every gauge data kind, and a tiny square track.
#pragma once

#include <memory>

#include "HUD_Manipulation.h"

namespace gdb {
class Track_t;
}
namespace measurement {
class UnitsIntf_t;
}

namespace oly {

// The process-wide sample map (37 entries: no kinds 1, 23 and 33), built by the first
// call in that call's units and never rebuilt: later units are ignored, and its date and
// time entries keep the moment of that first call.
hud::ValueDataMap_t const& DefaultValueDataMap(measurement::UnitsIntf_t const& units);

// Nine points one second apart around a closed square with sides of 10 semicircles; the
// sensor values alternate 0 and 1.
std::unique_ptr<gdb::Track_t> CreateSimpleTrack();

}  // namespace oly
