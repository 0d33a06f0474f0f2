// The offset between a movie and its GPS track: the track time at the movie's start.
#pragma once

#include <string>

#include "GLO_Optional.h"

namespace gdb {
class Track_t;
}

namespace glo {
class Time_t;
class TimeSpan_t;
}  // namespace glo

namespace kav {

// When the track carries a track-movie offset and its first link names a file of the
// movie's name (name and extension, case ignored; only the last path component counts),
// that offset negated; else unset.
glo::Optional_t<double> TrackOffsetExtensionForMovie(const gdb::Track_t& track, const std::wstring& movieFileName);

// Seconds from the track start to the movie start, for the first reading of the movie
// start (the camera clock's seconds since 1970) under which the movie and the track
// overlap strictly: as local time at the track's place (utcOffsetSeconds), as local time
// of this computer at the track's start, as UTC. Unset when none overlaps.
// movieDuration is the span of the track's clock that the movie covers; trackStart and
// trackDuration are the track's first point time (UTC) and its elapsed time.
glo::Optional_t<double> TrackOffsetFromMovie(const glo::Time_t& movieStart, const glo::TimeSpan_t& movieDuration,
                                              const glo::Time_t& trackStart, const glo::TimeSpan_t& trackDuration,
                                              int utcOffsetSeconds);

// True exactly when the track carries a track-movie offset and trackTimeOffset plus that
// start offset is 0.0, compared exactly (a NaN is never aligned). Links are not read.
bool IsTrackPerfectlyAligned(const gdb::Track_t& track, double trackTimeOffset);

}  // namespace kav
