// The gauge values of one frame: from the track sample under the frame, the statistics
// of the project's track and of the sample's own track, the laps, the user's units and
// the local offset from UTC, one value per gauge data kind, each with its range, units,
// label, separator, icon and text function. Built fresh for every drawn or exported
// frame; the caller adds the movie time (kind 33) itself.
#pragma once

#include "GDB_InterpolatedTrackStats.h"
#include "GDB_TrackSegment.h"
#include "GLO_Optional.h"
#include "HUD_Manipulation.h"

namespace measurement {
class UnitsIntf_t;
}
namespace telemetry {
class LapsData_t;
}

namespace oly {

// The 38 entries of kinds 2 to 32 and 34 to 40, whether or not their source is known.
// `lapsData` may be null. Safe to call on several threads at once.
hud::ValueDataMap_t ValueDataMap(gdb::InterpolatedTrackStats_t const& trackpointStats,
                                 gdb::TrackSegment_t::Stats_t const& projectTrackStats,
                                 gdb::TrackSegment_t::Stats_t const& statsTrackStats,
                                 telemetry::LapsData_t const* lapsData, bool use3DSpeed, int utcOffsetSeconds,
                                 measurement::UnitsIntf_t const& units);

// The current lap's time so far, the previous lap's duration and the best duration of
// the laps before the current one (of all laps once the time reaches the last lap's
// end), in seconds; -1 for none.
void LapTimes(glo::Optional_t<double> const& time, telemetry::LapsData_t const* lapsData, double& currentLapTime,
              double& previousLapTime, double& bestLapTime);
// The current lap's number, the best lap's number (as LapTimes chooses it) and the
// number of laps; numbers from 1, -1 for none.
void LapNumbers(glo::Optional_t<double> const& time, telemetry::LapsData_t const* lapsData, int& currentLapNumber,
                int& bestLapNumber, int& totalLapCount);

}  // namespace oly
