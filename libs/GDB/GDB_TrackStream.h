// Loading a track's points from its side file, with the outcome made visible.
//
// A track read from a file-backed document keeps its points in "TrackSegments/<GUID>"
// until they are first touched. When that file is missing, unreadable or holds another
// number of points than the record, the track rebuilds its points from its display line:
// the positions survive, times, altitudes and sensor values do not, and the track counts
// as modified. The file that failed stays as it is and the track no longer names it (its
// SegmentsPath is cleared): the next save writes the rebuilt points under a new name, so
// a file that was only out of reach for a while keeps every value. Such a loss is written
// to the debug log, handed to the process-wide loss reporter, and returned by
// LoadSegments to a caller that loads explicitly.
#pragma once

#include <functional>
#include <string>

#include "GDB_TrackSegmentsFile.h"

namespace gdb {

class Track_t;

// Loads the track's points now when they are still in the side file. Loaded when they
// were read whole or nothing was left to load; otherwise how loading the file failed
// (the points were then rebuilt from the display line).
SegmentsLoad_t LoadSegments(Track_t const& track);

// Called on the loading thread after a track rebuilt its points from its display line:
// the track, the side file's path (empty when the record named no usable file) and how
// loading ended. Install once at start-up; an empty function removes it.
using SegmentsLossReporter_t = std::function<void(Track_t const&, std::wstring const&, SegmentsLoad_t)>;
void SetSegmentsLossReporter(SegmentsLossReporter_t reporter);

// The text of an outcome for logs: "loaded", "missing", "unreadable", "inconsistent".
char const* SegmentsLoadText(SegmentsLoad_t outcome);

}  // namespace gdb
