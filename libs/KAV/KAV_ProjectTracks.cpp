#include "KAV_ProjectTracks.h"

#include <vector>

#include "GDB_LapDetection.h"
#include "GDB_Track.h"
#include "KAV_ClipTrackInfo.h"
#include "TELEMETRY_Laps.h"
#include "WIN_SystemInfo.h"

namespace kav_project_tracks {

using Record_t = kav::ClipTrackInfo_t;

// Start and end times are read with the summary up to date.
glo::Optional_t<glo::Time_t> StartOf(gdb::Track_t const& track) {
  if (!track.SummaryValid()) track.RecalcStats();
  return track.StartTime();
}

glo::Optional_t<glo::Time_t> EndOf(gdb::Track_t const& track) {
  if (!track.SummaryValid()) track.RecalcStats();
  return track.EndTime();
}

bool EndsBefore(gdb::Track_t const& track, glo::Time_t const& time) {
  const glo::Optional_t<glo::Time_t> end = EndOf(track);
  return end.IsKnown() && end.Value() < time;
}

// The clips of one source log that have a timed track, ordered by the start of their
// pieces; equal starts keep the order of the group.
std::list<Record_t const*> TimeOrderedClips(std::vector<Record_t const*> const& records,
                                            std::vector<unsigned int> const& positions) {
  std::list<Record_t const*> ordered;
  for (const unsigned int i : positions) {
    if (i >= records.size()) continue;
    Record_t const* record = records[i];
    if (record == nullptr || record->mTrack == nullptr) continue;
    const glo::Optional_t<glo::Time_t> start = StartOf(*record->mTrack);
    if (!start.IsKnown()) continue;
    bool listed = false;
    for (Record_t const* other : ordered) listed = listed || other == record;
    if (listed) continue;
    auto before = ordered.begin();
    for (; before != ordered.end(); ++before) {
      const glo::Optional_t<glo::Time_t> otherStart = StartOf(*(*before)->mTrack);
      if (!otherStart.IsKnown() || !EndOf(*(*before)->mTrack).IsKnown()) continue;
      if (otherStart.Value() > start.Value()) break;
    }
    ordered.insert(before, record);
  }
  return ordered;
}

// Walks the source log, gives its points the acceleration samples of the clip points of
// the same time, and appends it to the statistics track as a segment of its own.
void AppendSourceLog(gdb::Track_t& source, std::list<Record_t const*> const& ordered, gdb::Track_t& statsTrack) {
  auto clip = ordered.begin();
  gdb::Track_t::const_iterator match;
  bool matched = false;  // match addresses a point of the current clip's track
  bool seek = true;
  bool exhausted = false;
  bool first = true;
  for (auto q = source.begin(); q != source.end(); ++q) {
    if (!exhausted && q->Time.IsKnown()) {
      const glo::Time_t t = q->Time.Value();
      while (clip != ordered.end() && !EndOf(*(*clip)->mTrack).IsKnown()) {
        ++clip;
        seek = true;
      }
      if (clip != ordered.end() && EndsBefore(*(*clip)->mTrack, t)) {
        ++clip;
        seek = true;
      }
      if (clip == ordered.end()) {
        exhausted = true;
      } else {
        gdb::Track_t const& piece = *(*clip)->mTrack;
        if (seek) {
          if (EndsBefore(piece, t)) {
            matched = false;
          } else {
            match = piece.ClosestPoint(q->Position, t);
            matched = match != piece.end();
          }
          if (matched) seek = false;
        }
        if (matched) {
          // A point that already holds the same samples is left as it is.
          if (match->Time.IsKnown() && match->Time.Value() == t && !match->Accelerations.empty() && &*match != &*q &&
              match->Accelerations != q->Accelerations) {
            gdb::Trackpoint_t point = *q;
            point.Accelerations = match->Accelerations;
            source.update(q, point);
          }
          ++match;
          matched = match != piece.end();
        }
      }
    }
    if (first) {
      gdb::Trackpoint_t point = *q;
      point.NewSegment = true;
      statsTrack.push_back(point);
      first = false;
    } else {
      statsTrack.push_back(*q);
    }
  }
}

// Laps read from an activity file (lap type 0) stay; any other source log gets laps
// detected from the statistics start of its earliest clip.
void EnsureLaps(gdb::Track_t& source, Record_t const& earliest) {
  const auto laps = source.Extensions().GetExtension<telemetry::LapsData_t>(0);
  if (laps && laps->LapType() == 0) return;
  const double start = earliest.mStatsTrackStartTime.IsKnown() ? earliest.mStatsTrackStartTime.Value() : 0.0;
  gdb::AutoDetectLaps(source, glo::TimeSpan_t(start), 20.0, 30.0);
}

// Calls appended(source, ordered clips) for every source log of statsTracks that goes into
// the statistics track, in the order it goes there: those with a clip of a timed piece.
template <class Appended>
void ForEachAppendedSourceLog(std::vector<Record_t const*> const& records,
                              std::multimap<gdb::Track_t*, unsigned int> const& statsTracks, Appended&& appended) {
  for (auto group = statsTracks.begin(); group != statsTracks.end();) {
    gdb::Track_t* const source = group->first;
    std::vector<unsigned int> positions;
    for (; group != statsTracks.end() && group->first == source; ++group) positions.push_back(group->second);
    const std::list<Record_t const*> ordered = TimeOrderedClips(records, positions);
    if (source == nullptr) {
      win::Log(L"WARNING: kav::BuildProjectAndStatsTracks called with null clip stats track.");
      continue;
    }
    if (ordered.empty() || source->empty()) continue;
    appended(*source, ordered);
  }
}

std::vector<Record_t const*> Records(kav::ClipTrackInfos_t const& clips) {
  std::vector<Record_t const*> records;
  records.reserve(clips.size());
  for (auto const& record : clips) records.push_back(record.get());
  return records;
}

void BuildStatsTrack(std::vector<Record_t const*> const& records,
                     std::multimap<gdb::Track_t*, unsigned int> const& statsTracks, gdb::Track_t& statsTrack) {
  ForEachAppendedSourceLog(records, statsTracks,
                           [&statsTrack](gdb::Track_t& source, std::list<Record_t const*> const& ordered) {
                             AppendSourceLog(source, ordered, statsTrack);
                             EnsureLaps(source, *ordered.front());
                           });
}

void BuildProjectTrack(kav::ClipTrackInfos_t const& clips, gdb::Track_t& projectTrack,
                       kav::TrackTimeIndexMap_t& timeIndex) {
  double clipStart = 0;  // the clip's start on the unscaled timeline
  unsigned int n = 0;    // the position of the next point in the project track
  for (auto const& record : clips) {
    if (!record) continue;
    const double duration = record->mDuration;
    gdb::Track_t const* piece = record->mTrack;
    const auto begin = piece != nullptr ? piece->begin() : gdb::Track_t::const_iterator();
    auto q = begin;
    if (piece != nullptr) {
      while (q != piece->end() && !q->Time.IsKnown()) ++q;
    }
    if (piece == nullptr || q == piece->end()) {
      // No points, or none with a time: the clip only takes its share of the timeline.
      clipStart += duration;
      continue;
    }
    const double rate = record->mRecordedRate;
    const double visible = rate * duration;  // the clip's range in seconds of track time
    const double startOffset = record->mTrackStartOffset;
    const long t0 = q->Time.Value().Seconds();
    for (; q != piece->end(); ++q) {
      if (q == begin) {
        gdb::Trackpoint_t point = *q;
        point.NewSegment = true;
        projectTrack.push_back(point);
      } else {
        projectTrack.push_back(*q);
      }
      if (q->Time.IsKnown()) {
        const double dt = static_cast<double>(q->Time.Value().Seconds() - t0);
        kav::TrackTimeIndex_t entry;
        if (startOffset > dt) {
          entry.movieTime = clipStart;
          entry.trackpointOffset = startOffset - dt;
        } else if (const double e = dt - startOffset; e > visible) {
          entry.movieTime = clipStart + duration;
          entry.trackpointOffset = visible - e;
        } else {
          entry.movieTime = clipStart + e / rate;
          entry.trackpointOffset = 0;
        }
        timeIndex.insert_or_assign(timeIndex.end(), n, entry);
      }
      ++n;
    }
    clipStart += duration;
  }
}

}  // namespace kav_project_tracks

namespace kav {

void BuildProjectAndStatsTracks(ClipTrackInfos_t const& clips,
                                std::multimap<std::shared_ptr<gdb::Track_t>, unsigned int>& statsTracks,
                                gdb::Track_t& projectTrack, gdb::Track_t& statsTrack, TrackTimeIndexMap_t& timeIndex) {
  // Shared pointers order by the address they hold, so the copy keeps the key order;
  // appending at the end keeps the order within equal keys.
  std::multimap<gdb::Track_t*, unsigned int> plain;
  for (auto const& [track, position] : statsTracks) plain.emplace_hint(plain.end(), track.get(), position);
  BuildProjectAndStatsTracks(clips, plain, projectTrack, statsTrack, timeIndex);
}

void BuildProjectAndStatsTracks(ClipTrackInfos_t const& clips, std::multimap<gdb::Track_t*, unsigned int>& statsTracks,
                                gdb::Track_t& projectTrack, gdb::Track_t& statsTrack, TrackTimeIndexMap_t& timeIndex) {
  projectTrack.clear();
  statsTrack.clear();
  timeIndex.clear();
  kav_project_tracks::BuildStatsTrack(kav_project_tracks::Records(clips), statsTracks, statsTrack);
  kav_project_tracks::BuildProjectTrack(clips, projectTrack, timeIndex);
}

void BuildProjectTrack(ClipTrackInfos_t const& clips, gdb::Track_t& projectTrack, TrackTimeIndexMap_t& timeIndex) {
  projectTrack.clear();
  timeIndex.clear();
  kav_project_tracks::BuildProjectTrack(clips, projectTrack, timeIndex);
}

std::vector<gdb::Track_t const*> AppendedSourceLogs(
    ClipTrackInfos_t const& clips, std::multimap<std::shared_ptr<gdb::Track_t>, unsigned int> const& statsTracks) {
  std::multimap<gdb::Track_t*, unsigned int> plain;
  for (auto const& [track, position] : statsTracks) plain.emplace_hint(plain.end(), track.get(), position);
  std::vector<gdb::Track_t const*> sources;
  kav_project_tracks::ForEachAppendedSourceLog(
      kav_project_tracks::Records(clips), plain,
      [&sources](gdb::Track_t& source, std::list<ClipTrackInfo_t const*> const&) { sources.push_back(&source); });
  return sources;
}

}  // namespace kav
