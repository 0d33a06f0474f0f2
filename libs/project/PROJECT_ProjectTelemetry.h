// One build of a project's telemetry: the project and background tracks, the time index,
// the statistics track, graph factory and start offsets of each clip, and what the
// per-frame queries need to answer in the same time on a long log as on a short one.
//
// A build is made aside by one thread and then published whole (ProjectInfo); after that
// nothing in it changes except the tracks' own search caches, which the per-frame
// interpolation touches under readMutex. A track that a change left as it was (a statistics
// track cut alike from the same activity, the background track joined from such tracks)
// is taken over by the next build rather than made again, and is then shared by both. Readers hold it by a shared pointer, so a flush
// never frees a build that is still in use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "GDB_Track.h"
#include "KAV_ProjectTracks.h"
#include "PROJECT_ProjectInfo.h"

namespace kav {
struct ClipTrackInfo_t;
}
namespace telemetry {
class LapsData_t;
}

// Random access to a track's points by position: the first visible point of every storage
// segment with the count of points before it, so reaching a position costs a binary search
// and at most a storage segment's steps whatever the track's length.
class TrackPointLookup_t {
 public:
  TrackPointLookup_t() = default;
  explicit TrackPointLookup_t(const gdb::Track_t& track);
  // The point at the position (the first point is 0); the track's end past the last one.
  gdb::Track_t::const_iterator At(size_t position) const;
  size_t Count() const { return mCount; }

 private:
  const gdb::Track_t* mTrack = nullptr;
  std::vector<gdb::Track_t::const_iterator> mMarks;
  std::vector<size_t> mMarkPositions;
  size_t mCount = 0;
};

struct ProjectTelemetry_t {
  // ---- Filled by the build's steps ----
  std::shared_ptr<gdb::Track_t> track;
  std::shared_ptr<gdb::Track_t> backgroundTrack;
  kav::TrackTimeIndexMap_t timeIndex;
  std::map<uint32_t, std::shared_ptr<gdb::Track_t>> clipIndicesToStatsTracks;
  std::map<uint32_t, std::shared_ptr<hud::GraphPointsFactoryIntf_t>> clipIndicesToGraphFactories;
  std::shared_ptr<ProjectInfo::GraphFactories_t> graphFactories = std::make_shared<ProjectInfo::GraphFactories_t>();
  std::map<uint32_t, app::StatsTrackOffsetInfo_t> statsTrackOffsets;

  // ---- Made once the tracks are built ----
  // The clip list the build was made from: a clip's index is its position here.
  ProjectInfo::Clips_t clips;
  // The clips' pieces of track, in clip order, kept alive with the build.
  std::vector<std::shared_ptr<kav::ClipTrackInfo_t>> clipTrackInfos;
  // Clip index -> the count of project trackpoints of the clips before it.
  std::vector<int> trackpointIndexOffsets;
  // Clip index -> what to add to a project trackpoint index to reach the same point in the
  // clip's statistics track (no value when no point of the two meets in time), found the
  // first time a frame of the clip asks; see statsTrackIndexOffset.
  mutable std::mutex offsetMutex;
  mutable std::map<uint32_t, std::optional<int32_t>> statsTrackIndexOffsets;
  // The laps of each statistics track (null without), read once so readers never decode.
  std::map<const gdb::Track_t*, std::shared_ptr<telemetry::LapsData_t>> statsTrackLaps;
  std::map<const gdb::Track_t*, TrackPointLookup_t> statsTrackLookups;
  TrackPointLookup_t trackLookup;
  // The time index in trackpoint order, with the greatest movie time up to each entry:
  // bisecting the latter finds the first entry at or after a time, in trackpoint order,
  // even where a log's times step back.
  std::vector<std::pair<unsigned int, kav::TrackTimeIndex_t>> entries;
  std::vector<double> runningMaximum;
  // Clip index -> the position in `entries` of the clip's first entry (of the first entry
  // after it when it has none), and the clip's start on the index's timeline: a clip's
  // frames look its points up among its own entries, so that the entries of the clip before
  // it, which its end clamps to this clip's start, never answer for this clip.
  std::vector<size_t> clipFirstEntries;
  std::vector<double> clipIndexStarts;

  // Taken around the interpolation, which fills the tracks' search caches; one for all
  // builds of a project, since a build may take tracks over from the one before.
  std::shared_ptr<std::mutex> readMutex = std::make_shared<std::mutex>();

  // The clip's position in `clips`.
  std::optional<size_t> clipIndex(const std::shared_ptr<ClipInfo>& clip) const;
  // The activity start inside the clip's cut statistics track; 0 without an entry.
  double trimmedStartTime(std::optional<size_t> clipIndex) const;
  const TrackPointLookup_t* lookupFor(const gdb::Track_t* track) const;
  // The clip's offset from project to statistics trackpoint indices, found once.
  std::optional<int32_t> statsTrackIndexOffset(size_t clipIndex) const;
};
