// Track points converted while a GPX 1.1 file was parsed, for an import that does not keep
// them in the document: one list per "trkseg" element, in document order.
#pragma once

#include <cstddef>
#include <deque>
#include <vector>

#include "GDB_Trackpoint.h"

namespace gpxex {

struct StreamedTrackPoints_t {
  // The points of each segment, in document order; a point whose latitude lies beyond a
  // pole is left out (and written to the log) as the import of a whole segment does. A
  // deque gives its memory back point by point as the import moves the points on.
  std::vector<std::deque<gdb::Trackpoint_t>> segments;
  // The next segment the import takes.
  std::size_t next = 0;
};

}  // namespace gpxex
