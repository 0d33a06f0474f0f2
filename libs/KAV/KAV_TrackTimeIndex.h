// One entry of a project's time index: where a timed point of the project track stands
// on the project timeline.
#pragma once

namespace kav {

struct TrackTimeIndex_t {
  // Seconds on the unscaled project timeline (clips end to end at their durations),
  // clamped into the point's clip.
  double movieTime = 0;
  // Seconds of track time by which the point misses its clip: 0 inside, the distance to
  // the clip's start for a point before it, minus the distance to its end for a point
  // after it.
  double trackpointOffset = 0;
};

}  // namespace kav
