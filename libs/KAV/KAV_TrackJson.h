// The web map page's track text: latitude and longitude lists of a track's points in
// decimal degrees, as JSON arrays.
#pragma once

#include <list>
#include <string>

namespace gdb {
class Track_t;
}

namespace kav {

// One segment's positions: `lats` and `lons` hold equally many values, position for
// position, in the form "[ v,v,v ]" (each value with at most 14 significant digits).
struct LatsLonsJson_t {
  std::wstring lats;
  std::wstring lons;
};

// Every point of the track (all segments, timed or not) in one pair of lists; both texts
// empty, without brackets, for a track without points. zeroPositions writes 0 for every
// value.
LatsLonsJson_t JsonFromTrackSegment(gdb::Track_t const& track, bool zeroPositions);
// One pair per segment of the track, in track order; an empty list for a track without
// points.
std::list<LatsLonsJson_t> JsonFromTrack(gdb::Track_t const& track, bool zeroPositions);

}  // namespace kav
