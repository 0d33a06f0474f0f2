// A clip's trimmed piece of its record's track, with the timing that places it in a project.
#pragma once

#include <memory>

#include "GLO_Optional.h"

namespace gdb {
class Track_t;
}

namespace kav {

struct ClipTrackInfo_t {
  ClipTrackInfo_t();
  ~ClipTrackInfo_t();
  ClipTrackInfo_t(const ClipTrackInfo_t&) = delete;
  ClipTrackInfo_t& operator=(const ClipTrackInfo_t&) = delete;

  std::unique_ptr<gdb::Track_t> mTrackStorage;
  // The same track, read by users.
  const gdb::Track_t* mTrack = nullptr;
  // Track seconds from the piece's first trackpoint to the clip's start.
  double mTrackStartOffset = 0;
  double mMovieStartTime = 0;
  // The clip's seconds on the original timeline.
  double mDuration = 0;
  double mRecordedRate = 1;
  glo::Optional_t<double> mStatsTrackStartTime;
};

}  // namespace kav
