// The offset between a movie and its GPS track: the track time at the movie's start.
#pragma once

#include <string>

#include "GLO_Optional.h"

namespace gdb {
class Track_t;
}

namespace kav {

// When the track carries a track-movie offset and its first link names a file of the
// movie's name (name and extension, case ignored), that offset negated; else unset.
glo::Optional_t<double> TrackOffsetExtensionForMovie(const gdb::Track_t& track, const std::wstring& movieFileName);

// Seconds from the track start to the movie start, for the first reading of the movie
// start (seconds since 1970 of the camera's clock) under which the movie and the track
// overlap: as local time at the track's place (zone offset given), as local time of this
// computer at the track's start, as UTC. Unset when none overlaps.
glo::Optional_t<double> TrackOffsetFromMovie(double movieStart, double movieSpan, double trackStart,
                                              double trackSpan, double zoneOffsetSeconds);

}  // namespace kav
