// A project's tracks from its clips' trimmed pieces of log: the project track with its
// time index, and the statistics track that joins the clips' source logs.
#pragma once

#include <list>
#include <map>
#include <memory>
#include <vector>

#include "KAV_TrackTimeIndex.h"

namespace gdb {
class Track_t;
}

namespace kav {

struct ClipTrackInfo_t;

using ClipTrackInfos_t = std::list<std::shared_ptr<ClipTrackInfo_t>>;
// The position in the project track of each timed point, to its place on the timeline.
using TrackTimeIndexMap_t = std::map<unsigned int, TrackTimeIndex_t>;

// Clears the three outputs and fills them from the clips (in project order):
// - statsTrack: every source log of statsTracks (source log to the positions of the
//   clips that use it, in insertion order within one log), whole, each beginning a new
//   segment. Points of a source log that meet a point of the same time in one of its
//   clips' pieces take that point's acceleration samples; this changes the source log.
//   A source log without laps, or with laps not read from an activity file (lap type
//   other than 0), gets laps detected anew from its earliest clip's statistics start.
// - projectTrack: every clip's piece from its first timed point on, each piece
//   beginning a new segment; clips lie end to end on the timeline at their durations.
// - timeIndex: for every timed point of projectTrack (by its position there), its movie
//   time clamped into its clip and the track time by which it misses the clip.
// A null source log is reported through the log and skipped.
void BuildProjectAndStatsTracks(ClipTrackInfos_t const& clips,
                                std::multimap<std::shared_ptr<gdb::Track_t>, unsigned int>& statsTracks,
                                gdb::Track_t& projectTrack, gdb::Track_t& statsTrack, TrackTimeIndexMap_t& timeIndex);
void BuildProjectAndStatsTracks(ClipTrackInfos_t const& clips, std::multimap<gdb::Track_t*, unsigned int>& statsTracks,
                                gdb::Track_t& projectTrack, gdb::Track_t& statsTrack, TrackTimeIndexMap_t& timeIndex);

// The project track and its time index alone, cleared first and made as
// BuildProjectAndStatsTracks makes them.
void BuildProjectTrack(ClipTrackInfos_t const& clips, gdb::Track_t& projectTrack, TrackTimeIndexMap_t& timeIndex);

// The source logs that BuildProjectAndStatsTracks would append to the statistics track for
// these clips, in the order it appends them: the non-empty ones with at least one clip
// whose piece has a timed start. Nothing is changed; a null source log is reported as there.
std::vector<gdb::Track_t const*> AppendedSourceLogs(
    ClipTrackInfos_t const& clips, std::multimap<std::shared_ptr<gdb::Track_t>, unsigned int> const& statsTracks);

}  // namespace kav
