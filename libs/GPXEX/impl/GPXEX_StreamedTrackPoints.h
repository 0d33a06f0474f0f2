// Track points converted while a GPX 1.1 file was parsed, for an import that does not keep
// them in the document: one list per "trkseg" element, in document order.
#pragma once

#include <cstddef>
#include <vector>

#include "GDB_Trackpoint.h"

namespace gpxex {

struct StreamedTrackPoints_t {
  // The points of each segment, in document order; a point whose latitude lies beyond a
  // pole is left out (and written to the log) as the import of a whole segment does.
  std::vector<std::vector<gdb::Trackpoint_t>> segments;
  // The next segment the import takes.
  std::size_t next = 0;
};

}  // namespace gpxex
