// Automatic lap detection: every time a track comes back close to its starting point a
// lap ends and the next begins.
#pragma once

#include "GLO_Time.h"

namespace gdb {

class Track_t;

// Finds the passes of the track near the start point (the position at startOffset from
// the track's start): each pass within startRadius metres of it gives one crossing, at
// the place of that pass nearest to the start point; the points within exitRadius metres
// around a crossing belong to the same pass. The crossing times, interpolated along the
// crossing's leg, bound the laps, which are stored in the track's extensions as a
// telemetry::LapsData_t of lap type 1 at index 0. The lap list is replaced only when at
// least one lap was found; a start offset outside the track's times changes nothing.
void AutoDetectLaps(Track_t& track, glo::TimeSpan_t const& startOffset, double startRadius, double exitRadius);

}  // namespace gdb
