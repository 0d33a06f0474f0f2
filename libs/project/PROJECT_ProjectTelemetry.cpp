// A project's telemetry: statistics tracks per source of data (a FIT activity, or a camera
// recording's own log) cut to the span the clips use, the project and background tracks with
// their time index, and the conversions between movie time and trackpoints.
#include "PROJECT_ProjectTelemetry.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <set>
#include <sstream>
#include <vector>

#include "BASE_FileManager.h"
#include "BASE_String.h"
#include "GDB_TrackTelemetry.h"
#include "GLO_LookupTables.h"
#include "HUD_WidgetDock.h"
#include "KAV_ClipTrackInfo.h"
#include "MEASUREMENT_Units.h"
#include "MPL_TimeZone.h"
#include "OLY_ValueDataMap.h"
#include "PROJECT_AppMovies.h"
#include "PROJECT_GdbTrackDescription.h"
#include "PROJECT_RawMovieInfo.h"
#include "PROJECT_TrackLogReader.h"
#include "PROJECT_TransitionInfo.h"
#include "TELEMETRY_Laps.h"
#include "WIN_SystemInfo.h"

namespace project_project_telemetry {

// Movie times made from seconds use this timescale.
constexpr int32_t cTimescale = 1000000000;

av::Time_t TimeOfSeconds(double seconds) { return av::Time_t::MakeWithSeconds(seconds, cTimescale); }

// Where the entry places its point when the point's offset from its clip is undone.
double ExtrapolatedTime(const kav::TrackTimeIndex_t& entry) { return entry.movieTime - entry.trackpointOffset; }

// The count of points of a track (its summary brought up to date first).
size_t PointCount(const gdb::Track_t* track) {
  if (!track || track->empty()) return 0;
  if (!track->SummaryValid()) track->RecalcStats();
  return static_cast<size_t>(track->PointCount());
}

// The result of mapping a movie time to project trackpoints.
struct ProjectPoints_t {
  gdb::Track_t::const_iterator previous;
  gdb::Track_t::const_iterator next;
  int previousIndex = 0;
  int nextIndex = 0;
  float percentage = 0;
};

// The count of points the project track takes from a piece: those from its first timed
// point on.
size_t AppendedPointCount(const gdb::Track_t* piece) {
  if (!piece || piece->empty()) return 0;
  size_t untimed = 0;
  auto it = piece->begin();
  for (; it != piece->end() && !it->Time.IsKnown(); ++it) ++untimed;
  if (it == piece->end()) return 0;
  return PointCount(piece) - untimed;
}

// Fills what later readers would otherwise build on first use, so that a published build
// only reads them.
void WarmUp(const gdb::Track_t& track) {
  track.RecalcStats();
  (void)track.Stats();
  (void)track.TimeIndex();
}

// The versions of the track's storage segments: equal lists mean the same points (see
// TrackSegment_t::Version).
std::vector<uint64_t> SegmentVersions(const gdb::Track_t& track) {
  std::vector<uint64_t> versions;
  const gdb::Track_t::Segments_t& segments = track.Segments();
  versions.reserve(segments.size());
  for (const gdb::TrackSegment_t& segment : segments) versions.push_back(segment.Version());
  return versions;
}

// Whether a point of a piece carries acceleration samples: the build then hands them on to
// the statistics track of the piece's source, which changes that track.
bool CarriesAccelerations(const gdb::Track_t* piece) {
  if (!piece) return false;
  for (auto it = piece->begin(); it != piece->end(); ++it) {
    if (!it->Accelerations.empty()) return true;
  }
  return false;
}

// Whether the track keeps its laps through a build: laps read from an activity file (lap
// type 0); any other are detected anew by every build.
bool KeepsLaps(const gdb::Track_t& track) {
  const auto laps = track.Extensions().GetExtension<telemetry::LapsData_t>(0);
  return laps && laps->LapType() == 0;
}

}  // namespace project_project_telemetry

namespace ppt = project_project_telemetry;

// What the last builds made that the next one may take over: the statistics track cut from
// each decoded FIT activity, and the background track. A track is taken over only when the
// build would make it alike: the same decoded activity cut at the same points, no point of
// the cut changed since it was made (nor of the background track), and nothing in this
// build that changes it (acceleration samples of the clips handed on, laps detected anew).
struct TelemetryReuse_t {
  struct Cut_t {
    // The source track, known by its address and the versions of its storage segments
    // (equal versions are equal points, see TrackSegment_t::Version), and its laps.
    const gdb::Track_t* source = nullptr;
    std::vector<uint64_t> sourceVersions;
    std::shared_ptr<telemetry::LapsData_t> laps;
    // The positions of the first point of the cut and of the point after it.
    size_t first = 0;
    size_t last = 0;
    std::shared_ptr<gdb::Track_t> cut;
    // The cut's storage segments as made, before any build changed them.
    std::vector<uint64_t> versions;
  };
  // By "fit:" and the FIT file, or "log:" and the description of the clips' own log.
  std::map<std::wstring, Cut_t> cuts;
  // The statistics tracks taken over by the build under way.
  std::set<const gdb::Track_t*> takenOver;
  // The source logs the background track was joined from, in order, and the track.
  std::vector<std::shared_ptr<gdb::Track_t>> backgroundSources;
  std::shared_ptr<gdb::Track_t> background;
  std::vector<uint64_t> backgroundVersions;
};

// ---- Lookups of one build ----

TrackPointLookup_t::TrackPointLookup_t(const gdb::Track_t& track) : mTrack(&track) {
  const gdb::Track_t::Segments_t& segments = track.Segments();
  for (auto segment = segments.begin(); segment != segments.end(); ++segment) {
    auto point = segment->begin();
    size_t visible = segment->size();
    if (gdb::Track_t::IsOverlapLed(segments, segment)) ++point, --visible;
    if (visible == 0) continue;
    mMarks.emplace_back(&track, segment, point);
    mMarkPositions.push_back(mCount);
    mCount += visible;
  }
}

gdb::Track_t::const_iterator TrackPointLookup_t::At(size_t position) const {
  if (!mTrack) return gdb::Track_t::const_iterator();
  if (position >= mCount) return mTrack->end();
  const size_t mark =
      static_cast<size_t>(std::upper_bound(mMarkPositions.begin(), mMarkPositions.end(), position) -
                          mMarkPositions.begin()) - 1;
  return mMarks[mark] + (position - mMarkPositions[mark]);
}

std::optional<size_t> ProjectTelemetry_t::clipIndex(const std::shared_ptr<ClipInfo>& clip) const {
  if (!clip) return std::nullopt;
  for (size_t i = 0; i < clips.size(); ++i) {
    if (clips[i] == clip) return i;
  }
  return std::nullopt;
}

double ProjectTelemetry_t::trimmedStartTime(std::optional<size_t> index) const {
  if (!index) return 0;
  const auto found = statsTrackOffsets.find(static_cast<uint32_t>(*index));
  return found == statsTrackOffsets.end() ? 0 : found->second.trimmedStartTime;
}

const TrackPointLookup_t* ProjectTelemetry_t::lookupFor(const gdb::Track_t* track) const {
  const auto found = statsTrackLookups.find(track);
  return found == statsTrackLookups.end() ? nullptr : &found->second;
}

std::optional<int32_t> ProjectTelemetry_t::statsTrackIndexOffset(size_t clipIndex) const {
  const auto stats = clipIndicesToStatsTracks.find(static_cast<uint32_t>(clipIndex));
  if (stats == clipIndicesToStatsTracks.end() || clipIndex >= clipTrackInfos.size()) return std::nullopt;
  std::lock_guard<std::mutex> lock(offsetMutex);
  const auto cached = statsTrackIndexOffsets.find(static_cast<uint32_t>(clipIndex));
  if (cached != statsTrackIndexOffsets.end()) return cached->second;
  // The clip's piece as this build holds it: the clip's own may have been dropped since.
  int offset = 0;
  std::optional<int32_t> found;
  if (ClipInfo::indexOffsetOfTrackForPiece(stats->second.get(), clipTrackInfos[clipIndex]->mTrack, &offset)) {
    found = offset - trackpointIndexOffsets[clipIndex];
  }
  statsTrackIndexOffsets.emplace(static_cast<uint32_t>(clipIndex), found);
  return found;
}

// ---- Building and publishing ----

std::shared_ptr<const ProjectTelemetry_t> ProjectInfo::telemetry() {
  uint64_t generation = 0;
  {
    std::lock_guard<std::mutex> lock(mTelemetryMutex);
    if (mTelemetry) return mTelemetry;
  }
  std::lock_guard<std::mutex> building(mTelemetryBuildMutex);
  {
    // Another thread may have built while this one waited.
    std::lock_guard<std::mutex> lock(mTelemetryMutex);
    if (mTelemetry) return mTelemetry;
    generation = mTelemetryGeneration;
  }
  std::shared_ptr<const ProjectTelemetry_t> built = buildTelemetry();
  std::lock_guard<std::mutex> lock(mTelemetryMutex);
  // A flush during the build made it stale: it answers this one question only.
  if (generation == mTelemetryGeneration) {
    mTelemetry = built;
    mGraphFactories = built->graphFactories;
  }
  return built;
}

std::shared_ptr<const ProjectTelemetry_t> ProjectInfo::telemetryHandedOut() {
  std::shared_ptr<const ProjectTelemetry_t> state = telemetry();
  std::shared_ptr<const ProjectTelemetry_t> previous;
  std::lock_guard<std::mutex> lock(mTelemetryMutex);
  if (mHandedOut != state) {
    previous = std::move(mHandedOut);
    mHandedOut = state;
  }
  return state;
}

const gdb::Track_t* ProjectInfo::publishedTrack() const {
  std::lock_guard<std::mutex> lock(mTelemetryMutex);
  return mTelemetry ? mTelemetry->track.get() : nullptr;
}

void ProjectInfo::buildTracksIfNecessary() { (void)telemetry(); }

std::shared_ptr<ProjectTelemetry_t> ProjectInfo::buildTelemetry() {
  auto state = std::make_shared<ProjectTelemetry_t>();
  state->readMutex = mTelemetryReadMutex;
  if (!mTelemetryReuse) mTelemetryReuse = std::make_shared<TelemetryReuse_t>();
  TelemetryReuse_t& reuse = *mTelemetryReuse;
  reuse.takenOver.clear();
  state->clips = mClips;
  const Clips_t& clips = state->clips;

  // Clips are grouped by the source of their statistics: the FIT activity linked to the
  // record, else the record's own log, known by its description so that the clips of one
  // recording share it.
  std::map<std::wstring, ClipIndices_t> fitGroups;
  std::map<std::wstring, ClipIndices_t> trackGroups;
  for (size_t i = 0; i < clips.size(); ++i) {
    const std::shared_ptr<RawMovieInfo> record = clips[i]->rawMovieInfo();
    const std::wstring fit = record ? record->kavoFitFileUrl() : std::wstring();
    if (!fit.empty()) {
      fitGroups[fit].insert(i);
    } else {
      const gdb::Track_t* own = record ? record->track() : nullptr;
      trackGroups[GdbTrackDescription::initWithGdbTrack(own)->description()].insert(i);
    }
  }

  StatsTrackMap_t statsTrackMap;
  buildStatsTrackDataForClipFitPaths(fitGroups, &statsTrackMap, *state);
  buildStatsTrackDataForClipTrackDescs(trackGroups, &statsTrackMap, *state);
  // Decoded activities that no clip uses any more are let go.
  for (auto it = mFitTracks.begin(); it != mFitTracks.end();) {
    it = fitGroups.count(it->first) ? std::next(it) : mFitTracks.erase(it);
  }
  for (auto it = reuse.cuts.begin(); it != reuse.cuts.end();) {
    const bool used = it->first.rfind(L"fit:", 0) == 0 ? fitGroups.count(it->first.substr(4)) != 0
                                                       : trackGroups.count(it->first.substr(4)) != 0;
    it = used ? std::next(it) : reuse.cuts.erase(it);
  }

  kav::ClipTrackInfos_t infos;
  for (size_t i = 0; i < clips.size(); ++i) {
    const std::shared_ptr<kav::ClipTrackInfo_t>& info = clips[i]->trimmedTrackInfo();
    info->mStatsTrackStartTime = glo::Optional_t<double>(state->trimmedStartTime(i));
    infos.push_back(info);
    state->clipTrackInfos.push_back(info);
  }
  auto projectTrack = std::make_shared<gdb::Track_t>();
  // The background track joins the source logs whole: when each is a cut taken over and
  // they are the same in the same order, it is the last one.
  const std::vector<const gdb::Track_t*> sources = kav::AppendedSourceLogs(infos, statsTrackMap);
  bool sameBackground = reuse.background && sources.size() == reuse.backgroundSources.size() &&
                        ppt::SegmentVersions(*reuse.background) == reuse.backgroundVersions;
  for (size_t i = 0; sameBackground && i < sources.size(); ++i) {
    sameBackground = sources[i] == reuse.backgroundSources[i].get() && reuse.takenOver.count(sources[i]) != 0;
  }
  std::shared_ptr<gdb::Track_t> backgroundTrack;
  if (sameBackground) {
    backgroundTrack = reuse.background;
    kav::BuildProjectTrack(infos, *projectTrack, state->timeIndex);
  } else {
    backgroundTrack = std::make_shared<gdb::Track_t>();
    kav::BuildProjectAndStatsTracks(infos, statsTrackMap, *projectTrack, *backgroundTrack, state->timeIndex);
    ppt::WarmUp(*backgroundTrack);
    reuse.background = backgroundTrack;
    reuse.backgroundVersions = ppt::SegmentVersions(*backgroundTrack);
    reuse.backgroundSources.clear();
    for (const gdb::Track_t* source : sources) {
      for (const auto& [stats, index] : statsTrackMap) {
        if (stats.get() != source) continue;
        reuse.backgroundSources.push_back(stats);
        break;
      }
    }
  }
  state->track = projectTrack;
  state->backgroundTrack = backgroundTrack;

  // What the per-frame queries read, made now so they only read (a track taken over was).
  ppt::WarmUp(*projectTrack);
  state->trackLookup = TrackPointLookup_t(*projectTrack);
  state->entries.reserve(state->timeIndex.size());
  state->runningMaximum.reserve(state->timeIndex.size());
  double maximum = -INFINITY;
  for (const auto& [index, entry] : state->timeIndex) {
    state->entries.emplace_back(index, entry);
    if (!(entry.movieTime <= maximum)) maximum = entry.movieTime;
    state->runningMaximum.push_back(maximum);
  }
  // Each clip's first entry and start on the index's timeline, laid out as the builder lays
  // the clips out: every clip takes its duration, and its timed piece its points.
  size_t projectIndex = 0;
  double indexStart = 0;
  for (size_t i = 0; i < clips.size(); ++i) {
    const auto first = std::lower_bound(state->entries.begin(), state->entries.end(), projectIndex,
                                        [](const auto& entry, size_t k) { return entry.first < k; });
    state->clipFirstEntries.push_back(static_cast<size_t>(first - state->entries.begin()));
    state->clipIndexStarts.push_back(indexStart);
    projectIndex += ppt::AppendedPointCount(state->clipTrackInfos[i]->mTrack);
    indexStart += state->clipTrackInfos[i]->mDuration;
  }
  int trackpointOffset = 0;
  for (size_t i = 0; i < clips.size(); ++i) {
    state->trackpointIndexOffsets.push_back(trackpointOffset);
    trackpointOffset += static_cast<int>(ppt::PointCount(state->clipTrackInfos[i]->mTrack));
    const auto found = state->clipIndicesToStatsTracks.find(static_cast<uint32_t>(i));
    if (found == state->clipIndicesToStatsTracks.end()) continue;
    const std::shared_ptr<gdb::Track_t>& stats = found->second;
    if (state->statsTrackLookups.count(stats.get())) continue;
    if (!reuse.takenOver.count(stats.get())) ppt::WarmUp(*stats);
    state->statsTrackLookups.emplace(stats.get(), TrackPointLookup_t(*stats));
    state->statsTrackLaps.emplace(stats.get(), stats->Extensions().GetExtension<telemetry::LapsData_t>(0));
  }
  return state;
}

std::shared_ptr<const gdb::Track_t> ProjectInfo::fitTrackAtPath(const std::wstring& path) {
  struct stat info {};
  const bool present = ::stat(base::file::platform::SystemPath(path).c_str(), &info) == 0 && S_ISREG(info.st_mode);
  const int64_t modified = static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
  if (present) {
    const auto cached = mFitTracks.find(path);
    if (cached != mFitTracks.end() && cached->second.size == static_cast<int64_t>(info.st_size) &&
        cached->second.modified == modified) {
      return cached->second.track;
    }
  }
  mFitTracks.erase(path);
  std::shared_ptr<const gdb::Track_t> track = app::TrackLogReader().ReadFitTrack(path);
  // A file that changed while it was read is read again next time.
  struct stat after {};
  if (present && ::stat(base::file::platform::SystemPath(path).c_str(), &after) == 0 &&
      after.st_size == info.st_size && after.st_mtim.tv_sec == info.st_mtim.tv_sec &&
      after.st_mtim.tv_nsec == info.st_mtim.tv_nsec) {
    mFitTracks[path] = FitTrackCacheEntry_t{static_cast<int64_t>(info.st_size), modified, track};
  }
  return track;
}

void ProjectInfo::buildStatsTrackDataForClipFitPaths(const std::map<std::wstring, ClipIndices_t>& groups,
                                                     StatsTrackMap_t* statsTrackMap, ProjectTelemetry_t& state) {
  for (const auto& [path, indices] : groups) {
    std::shared_ptr<const gdb::Track_t> track;
    std::string failure;
    try {
      track = fitTrackAtPath(path);
    } catch (const std::exception& e) {
      failure = e.what();
    } catch (...) {
      failure = "unknown exception";
    }
    if (!track || track->empty()) {
      win::Log(L"WARNING: failed to load a valid stats track from a clip's kavoFitFileUrl: " + path +
               (failure.empty() ? std::wstring() : L" (" + base::string::WStringWithNSString(failure) + L")"));
      continue;
    }
    try {
      const std::wstring key = L"fit:" + path;
      buildDataForStatsTrack(*track, indices, statsTrackMap, state, &key);
    } catch (...) {
      // A group whose statistics track cannot be made leaves its clips without one.
    }
  }
}

void ProjectInfo::buildStatsTrackDataForClipTrackDescs(const std::map<std::wstring, ClipIndices_t>& groups,
                                                       StatsTrackMap_t* statsTrackMap, ProjectTelemetry_t& state) {
  for (const auto& [description, indices] : groups) {
    if (indices.empty()) {
      win::Log(L"WARNING: -[ProjectInfo buildStatsTrackDataForClipTrackDescs:statsTrackMap:]: theClipIndices was nil");
      continue;
    }
    const size_t first = *indices.begin();
    if (first >= state.clips.size()) continue;
    const std::shared_ptr<RawMovieInfo> record = state.clips[first]->rawMovieInfo();
    const gdb::Track_t* track = record ? record->track() : nullptr;
    const std::wstring key = L"log:" + description;
    if (track) buildDataForStatsTrack(*track, indices, statsTrackMap, state, &key);
  }
}

void ProjectInfo::buildDataForStatsTrack(const gdb::Track_t& track, const ClipIndices_t& clipIndices,
                                         StatsTrackMap_t* statsTrackMap, ProjectTelemetry_t& state,
                                         const std::wstring* reuseKey) {
  if (track.empty()) return;
  glo::Optional_t<glo::Time_t> start;
  glo::Optional_t<glo::Time_t> end;
  getTrackTimesForClipIndices(&clipIndices, &start, &end);
  if (!track.SummaryValid()) track.RecalcStats();
  const glo::Optional_t<glo::Time_t> trackStart = track.StartTime();
  gdb::Track_t::const_iterator first = track.begin();
  gdb::Track_t::const_iterator last = track.end();
  app::StatsTrackOffsetInfo_t offsets;
  if (trackStart.IsKnown() && start.IsKnown()) {
    offsets.rawStartTime = static_cast<double>(start.Value().Seconds() - trackStart.Value().Seconds());
    const glo::Optional_t<double> userStart = rawStatsTrackStartTimeForClipIndices(&clipIndices);
    double cut = offsets.rawStartTime;
    if (userStart.IsKnown()) {
      if (offsets.rawStartTime > userStart.Value()) {
        cut = userStart.Value();
      } else {
        offsets.trimmedStartTime = userStart.Value() - offsets.rawStartTime;
      }
    }
    first = track.PointAtOrLessThanTimeOffset(glo::TimeSpan_t(cut));
  }
  if (trackStart.IsKnown() && end.IsKnown()) {
    last = track.PointAtOrGreaterThanTimeOffset(
        glo::TimeSpan_t(static_cast<double>(end.Value().Seconds() - trackStart.Value().Seconds())));
    // The first point at or after the clips' end still belongs to the cut.
    if (last != track.end()) ++last;
  }
  if (first == track.end()) return;

  // The cut of the last build from the same source, when this one would be alike.
  const auto laps = track.Extensions().GetExtension<telemetry::LapsData_t>(0);
  const size_t firstPosition = gdb::Track_t::distance(track.begin(), first);
  const size_t lastPosition = gdb::Track_t::distance(track.begin(), last);
  std::vector<uint64_t> sourceVersions;
  TelemetryReuse_t::Cut_t* kept = nullptr;
  bool takeOver = false;
  if (reuseKey && mTelemetryReuse) {
    sourceVersions = ppt::SegmentVersions(track);
    kept = &mTelemetryReuse->cuts[*reuseKey];
    takeOver = kept->cut && kept->source == &track && kept->sourceVersions == sourceVersions &&
               kept->laps == laps && kept->first == firstPosition && kept->last == lastPosition &&
               ppt::KeepsLaps(*kept->cut) && ppt::SegmentVersions(*kept->cut) == kept->versions;
  }
  for (const size_t index : clipIndices) {
    if (!takeOver) break;
    takeOver = index < state.clips.size() && !ppt::CarriesAccelerations(state.clips[index]->trimmedTrackInfo()->mTrack);
  }
  std::shared_ptr<gdb::Track_t> stats;
  if (takeOver) {
    stats = kept->cut;
    mTelemetryReuse->takenOver.insert(stats.get());
  } else {
    stats = std::make_shared<gdb::Track_t>(first, last);
    if (laps) stats->Extensions().AddOrReplaceExtension(std::make_shared<telemetry::LapsData_t>(*laps), 0);
    if (kept) {
      kept->source = &track;
      kept->sourceVersions = std::move(sourceVersions);
      kept->laps = laps;
      kept->first = firstPosition;
      kept->last = lastPosition;
      kept->cut = stats;
      kept->versions = ppt::SegmentVersions(*stats);
    }
  }
  for (const size_t index : clipIndices) {
    const auto i = static_cast<uint32_t>(index);
    statsTrackMap->emplace(stats, i);
    state.clipIndicesToStatsTracks.emplace(i, stats);
    state.statsTrackOffsets.emplace(i, offsets);
    auto factory = std::make_shared<gdb::TrackGraphPointsFactory_t>(stats);
    state.clipIndicesToGraphFactories.emplace(i, factory);
    state.graphFactories->push_back(factory);
  }
}

void ProjectInfo::getTrackTimesForClipIndices(const ClipIndices_t* indices, glo::Optional_t<glo::Time_t>* startTime,
                                              glo::Optional_t<glo::Time_t>* endTime) {
  if (!indices) {
    win::Log(L"WARNING: -[ProjectInfo getTrackTimesForClipIndices:startTime:endTime:]: aClipIndices is nil");
    return;
  }
  for (const size_t index : *indices) {
    if (index >= mClips.size()) {
      win::Log(L"WARNING: invalid clip index in ProjectInfo's track start/end time building.");
      continue;
    }
    const gdb::Track_t* track = mClips[index]->trimmedTrackInfo()->mTrack;
    if (!track || track->empty()) continue;
    if (!track->SummaryValid()) track->RecalcStats();
    const glo::Optional_t<glo::Time_t>& start = track->StartTime();
    if (start.IsKnown() && (!startTime->IsKnown() || start.Value().Seconds() < startTime->Value().Seconds())) {
      *startTime = start;
    }
    const glo::Optional_t<glo::Time_t>& end = (track->end() - 1)->Time;
    if (end.IsKnown() && (!endTime->IsKnown() || end.Value().Seconds() > endTime->Value().Seconds())) {
      *endTime = end;
    }
  }
}

// ---- User activity start ----

void ProjectInfo::makeStatsTrackStartTimesForIndicesConsistent(const ClipIndices_t* indices) {
  if (!indices) return;
  std::optional<double> value;
  for (const size_t index : *indices) {
    if (index < mClips.size() && mClips[index]->rawStatsTrackStartTime()->IsKnown()) {
      value = mClips[index]->rawStatsTrackStartTime()->Value();
      break;
    }
  }
  if (!value) return;
  const glo::Optional_t<double> start(*value);
  for (const size_t index : *indices) {
    if (index >= mClips.size()) continue;
    const glo::Optional_t<double>* own = mClips[index]->rawStatsTrackStartTime();
    if (!own->IsKnown() || own->Value() != *value) mClips[index]->setRawStatsTrackStartTime(&start);
  }
}

glo::Optional_t<double> ProjectInfo::rawStatsTrackStartTimeForClipIndices(const ClipIndices_t* indices) {
  if (!indices) return {};
  makeStatsTrackStartTimesForIndicesConsistent(indices);
  if (indices->empty() || *indices->begin() >= mClips.size()) return {};
  return *mClips[*indices->begin()]->rawStatsTrackStartTime();
}

void ProjectInfo::setRawStartTimeForStatsTrack(const std::shared_ptr<gdb::Track_t>& track,
                                               const glo::Optional_t<double>* startTime) {
  for (const auto& clip : clipsUsingStatsTrack(track)) clip->setRawStatsTrackStartTime(startTime);
  flushTrack();
}

const glo::Optional_t<double>* ProjectInfo::rawStatsTrackUserStartTimeForClip(
    const std::shared_ptr<ClipInfo>& clip) const {
  static const glo::Optional_t<double> unknown;
  return clip ? clip->rawStatsTrackStartTime() : &unknown;
}

double ProjectInfo::rawStatsTrackStartTimeForClip(const std::shared_ptr<ClipInfo>& clip) {
  const std::shared_ptr<const ProjectTelemetry_t> state = telemetry();
  if (!clip) return 0;
  if (clip->rawStatsTrackStartTime()->IsKnown()) return clip->rawStatsTrackStartTime()->Value();
  const std::optional<size_t> index = state->clipIndex(clip);
  if (!index) return 0;
  const auto found = state->statsTrackOffsets.find(static_cast<uint32_t>(*index));
  return found == state->statsTrackOffsets.end() ? 0 : found->second.rawStartTime;
}

double ProjectInfo::trimmedStatsTrackStartTimeForClip(const std::shared_ptr<ClipInfo>& clip) {
  const std::shared_ptr<const ProjectTelemetry_t> state = telemetry();
  return state->trimmedStartTime(state->clipIndex(clip));
}

// ---- Statistics tracks and factories ----

const gdb::Track_t* ProjectInfo::track() { return telemetryHandedOut()->track.get(); }

const gdb::Track_t* ProjectInfo::backgroundTrack() { return telemetryHandedOut()->backgroundTrack.get(); }

std::shared_ptr<gdb::Track_t> ProjectInfo::statsTrackForClip(const std::shared_ptr<ClipInfo>& clip) {
  const std::shared_ptr<const ProjectTelemetry_t> state = telemetry();
  const std::optional<size_t> index = state->clipIndex(clip);
  if (!index) return nullptr;
  const auto found = state->clipIndicesToStatsTracks.find(static_cast<uint32_t>(*index));
  return found == state->clipIndicesToStatsTracks.end() ? nullptr : found->second;
}

std::shared_ptr<hud::GraphPointsFactoryIntf_t> ProjectInfo::graphFactoryForClip(const std::shared_ptr<ClipInfo>& clip) {
  const std::shared_ptr<const ProjectTelemetry_t> state = telemetry();
  const std::optional<size_t> index = state->clipIndex(clip);
  if (!index) return nullptr;
  const auto found = state->clipIndicesToGraphFactories.find(static_cast<uint32_t>(*index));
  return found == state->clipIndicesToGraphFactories.end() ? nullptr : found->second;
}

std::shared_ptr<const ProjectInfo::GraphFactories_t> ProjectInfo::graphFactories() const {
  std::lock_guard<std::mutex> lock(mTelemetryMutex);
  if (mGraphFactories) return mGraphFactories;
  static const auto none = std::make_shared<const GraphFactories_t>();
  return none;
}

ProjectInfo::ClipIndices_t ProjectInfo::clipIndicesUsingStatsTrack(const std::shared_ptr<gdb::Track_t>& track) {
  const std::shared_ptr<const ProjectTelemetry_t> state = telemetry();
  ClipIndices_t indices;
  if (!track) return indices;
  for (const auto& [index, stats] : state->clipIndicesToStatsTracks) {
    if (stats == track) indices.insert(index);
  }
  return indices;
}

ProjectInfo::Clips_t ProjectInfo::clipsUsingStatsTrack(const std::shared_ptr<gdb::Track_t>& track) {
  const ClipIndices_t indices = clipIndicesUsingStatsTrack(track);
  Clips_t clips;
  for (const size_t index : indices) {
    if (index < mClips.size()) clips.push_back(mClips[index]);
  }
  return clips;
}

std::unique_ptr<gdb::Track_t> ProjectInfo::rawStatsTrackForClip(const std::shared_ptr<ClipInfo>& clip) {
  const std::shared_ptr<RawMovieInfo> record = clip ? clip->rawMovieInfo() : nullptr;
  if (!record) return std::make_unique<gdb::Track_t>();
  if (const std::wstring fit = record->kavoFitFileUrl(); !fit.empty()) {
    try {
      std::lock_guard<std::mutex> building(mTelemetryBuildMutex);
      const std::shared_ptr<const gdb::Track_t> track = fitTrackAtPath(fit);
      if (track && !track->empty()) return std::make_unique<gdb::Track_t>(*track);
    } catch (const std::exception& e) {
      // The caller (the activity-start panel) gets the camera's log as for an unreadable file.
      win::Log(L"WARNING: failed to read the stats track of a clip's kavoFitFileUrl: " + fit + L" (" +
               base::string::WStringWithNSString(e.what()) + L")");
    }
  }
  const gdb::Track_t* own = record->track();
  return own ? std::make_unique<gdb::Track_t>(*own) : std::make_unique<gdb::Track_t>();
}

bool ProjectInfo::hasLapsData() {
  if (!mDidSetActivityStart) return false;
  const std::shared_ptr<const ProjectTelemetry_t> state = telemetry();
  for (const auto& [index, stats] : state->clipIndicesToStatsTracks) {
    const auto laps = state->statsTrackLaps.find(stats.get());
    if (laps != state->statsTrackLaps.end() && laps->second && !laps->second->Laps().empty()) return true;
  }
  return false;
}

bool ProjectInfo::usesRawMovieInfoAtUrl(const std::wstring& url) const {
  for (const auto& clip : mClips) {
    const std::shared_ptr<RawMovieInfo> record = clip->rawMovieInfo();
    if (record && record->infoPath() == url) return true;
  }
  return false;
}

std::optional<double> ProjectInfo::movieCreationDate() {
  // The composition is built as for playback; it holds no metadata items, so it gives no
  // creation date.
  (void)movie();
  return std::nullopt;
}

// ---- Movie time and trackpoints ----

int ProjectInfo::trackpointIndexOffsetForClipAtIndex(unsigned long index) {
  int offset = 0;
  for (size_t i = 0; i < index && i < mClips.size(); ++i) {
    offset += static_cast<int>(ppt::PointCount(mClips[i]->trimmedTrackInfo()->mTrack));
  }
  return offset;
}

namespace project_project_telemetry {

// The project trackpoints around the original-timeline time of a frame of the clip
// `clipIndex` in the build `state`; false (nothing set) when no data lies there.
bool ProjectPointsAt(const ProjectTelemetry_t& state, size_t clipIndex, av::Time_t originalTime, ProjectPoints_t& out) {
  const gdb::Track_t& track = *state.track;
  double t0 = av::GetSeconds(originalTime);
  // The clip's frames begin at its start: a time a rounding puts before it is its start.
  if (t0 < state.clipIndexStarts[clipIndex]) {
    t0 = state.clipIndexStarts[clipIndex];
    originalTime = TimeOfSeconds(t0);
  }
  // The first entry of the clip or after it, in trackpoint order, whose movie time is at or
  // after t0. The clip before ends on this clip's start, so at its first frame that clip's
  // last entries would match as well, and its points would be read with this clip's offset.
  const auto from = state.runningMaximum.begin() + static_cast<std::ptrdiff_t>(state.clipFirstEntries[clipIndex]);
  const auto found = std::lower_bound(from, state.runningMaximum.end(), t0);
  if (found == state.runningMaximum.end()) return false;
  const size_t n = static_cast<size_t>(found - state.runningMaximum.begin());
  const auto& [k, entry] = state.entries[n];
  const kav::TrackTimeIndex_t* first = &entry;
  const kav::TrackTimeIndex_t* second = nullptr;
  const gdb::Track_t::const_iterator q = state.trackLookup.At(k);
  if (q == track.end()) return false;
  if (entry.movieTime == t0) {
    const gdb::Track_t::const_iterator after = q + 1;
    if (after == track.end() || after->NewSegment) {
      out.next = q;
      out.previous = q - 1;
      out.previousIndex = static_cast<int>(k) - 1;
      out.nextIndex = static_cast<int>(k);
      first = n > 0 ? &state.entries[n - 1].second : &entry;
      second = &entry;
    } else {
      out.next = after;
      out.previous = q;
      out.previousIndex = static_cast<int>(k);
      out.nextIndex = static_cast<int>(k) + 1;
      if (n + 1 < state.entries.size()) second = &state.entries[n + 1].second;
    }
  } else {
    // Between two clips' data, or before all of it.
    if (q->NewSegment || q == track.begin()) return false;
    out.next = q;
    out.previous = q - 1;
    out.previousIndex = static_cast<int>(k) - 1;
    out.nextIndex = static_cast<int>(k);
    first = n > 0 ? &state.entries[n - 1].second : &entry;
    second = &entry;
  }
  out.percentage = 0;
  if (second) {
    const av::Time_t a = TimeOfSeconds(ExtrapolatedTime(*first));
    const av::Time_t b = TimeOfSeconds(ExtrapolatedTime(*second));
    const double numerator = av::GetSeconds(av::Subtract(originalTime, a));
    const double denominator = av::GetSeconds(av::Subtract(b, a));
    if (!std::isnan(numerator) && denominator != 0) {
      out.percentage = static_cast<float>(glo::AdjustToRange(numerator / denominator, glo::Optional_t<double>(0.0), glo::Optional_t<double>(1.0)));
    }
  }
  return true;
}

// The project trackpoints at the movie time in the build; the iterators at the project
// track's end (indices and fraction 0) when no data lies there.
ProjectPoints_t ProjectPointsForTime(ProjectInfo& project, const ProjectTelemetry_t& state, av::Time_t time) {
  ProjectPoints_t points;
  points.previous = points.next = state.track->end();
  const std::shared_ptr<ClipInfo> clip = project.clipAtTime(time, nullptr);
  const std::optional<size_t> index = state.clipIndex(clip);
  if (!index || state.timeIndex.empty()) return points;
  const gdb::Track_t* piece = state.clipTrackInfos[*index]->mTrack;
  if (!piece || piece->empty()) return points;
  ProjectPoints_t found = points;
  if (ProjectPointsAt(state, *index, project.originalFrameTime(time, clip), found)) points = found;
  return points;
}

// The same points of the statistics track of the clip at the time.
struct StatsPoints_t {
  std::shared_ptr<gdb::Track_t> track;
  gdb::Track_t::const_iterator previous;
  gdb::Track_t::const_iterator next;
  float percentage = 0;
  // Both points found.
  bool Found() const { return track && previous != track->end() && next != track->end(); }
};

StatsPoints_t StatsPointsForTime(ProjectInfo& project, const ProjectTelemetry_t& state, av::Time_t time) {
  StatsPoints_t points;
  const std::shared_ptr<ClipInfo> clip = project.clipAtTime(time, nullptr);
  const std::optional<size_t> index = state.clipIndex(clip);
  if (!index) return points;
  const auto found = state.clipIndicesToStatsTracks.find(static_cast<uint32_t>(*index));
  if (found == state.clipIndicesToStatsTracks.end()) return points;
  const std::shared_ptr<gdb::Track_t>& stats = found->second;
  points.track = stats;
  points.previous = points.next = stats->end();
  const std::optional<int32_t> offset = state.statsTrackIndexOffset(*index);
  if (!offset) {
    win::Log(L"WARNING: couldn't find valid offset for current stats track in -[ProjectInfo "
             L"statsTrackpointsFromMovieTime:...]");
    return points;
  }
  const ProjectPoints_t projectPoints = ProjectPointsForTime(project, state, time);
  points.percentage = projectPoints.percentage;
  if (projectPoints.previous == state.track->end() || stats->empty()) return points;
  const TrackPointLookup_t* lookup = state.lookupFor(stats.get());
  if (!lookup) return points;
  // Stepping back from the first point stays on it.
  const int64_t from =
      std::max<int64_t>(0, static_cast<int64_t>(*offset) + projectPoints.previousIndex);
  const int64_t to = from + std::max(0, projectPoints.nextIndex - projectPoints.previousIndex);
  points.previous = lookup->At(static_cast<size_t>(from));
  points.next = lookup->At(static_cast<size_t>(to));
  return points;
}

}  // namespace project_project_telemetry

void ProjectInfo::trackpointsFromMovieTime(av::Time_t time, gdb::Track_t::const_iterator* prevIter,
                                           gdb::Track_t::const_iterator* nextIter, int* prevIndex, int* nextIndex,
                                           float* percentage) {
  const std::shared_ptr<const ProjectTelemetry_t> state = telemetryHandedOut();
  const ppt::ProjectPoints_t points = ppt::ProjectPointsForTime(*this, *state, time);
  if (prevIter) *prevIter = points.previous;
  if (nextIter) *nextIter = points.next;
  if (prevIndex) *prevIndex = points.previousIndex;
  if (nextIndex) *nextIndex = points.nextIndex;
  if (percentage) *percentage = points.percentage;
}

void ProjectInfo::trackpointsFromMovieTime(av::Time_t time, gdb::Track_t::const_iterator& previous,
                                           gdb::Track_t::const_iterator& next, float& percentage) {
  trackpointsFromMovieTime(time, &previous, &next, nullptr, nullptr, &percentage);
}

void ProjectInfo::statsTrackpointsFromMovieTime(av::Time_t time, std::shared_ptr<gdb::Track_t>* statsTrack,
                                                gdb::Track_t::const_iterator* previous,
                                                gdb::Track_t::const_iterator* next, float* percentage) {
  const std::shared_ptr<const ProjectTelemetry_t> state = telemetry();
  const ppt::StatsPoints_t points = ppt::StatsPointsForTime(*this, *state, time);
  if (statsTrack) *statsTrack = points.track;
  if (!points.track) return;
  if (previous) *previous = points.previous;
  if (next) *next = points.next;
  if (percentage) *percentage = points.percentage;
}

av::Time_t ProjectInfo::movieTimeFromTrackpointIndex(uint64_t index) {
  const std::shared_ptr<const ProjectTelemetry_t> state = telemetry();
  if (state->timeIndex.empty()) return av::gcTimeZero;
  const auto found = index <= UINT32_MAX ? state->timeIndex.find(static_cast<unsigned int>(index))
                                         : state->timeIndex.end();
  const kav::TrackTimeIndex_t& entry =
      found != state->timeIndex.end() ? found->second : state->timeIndex.rbegin()->second;
  return ppt::TimeOfSeconds(entry.movieTime);
}

av::Time_t ProjectInfo::movieTimeFromTrackpointIndex(uint64_t index, uint64_t nextIndex, float percentage) {
  const std::shared_ptr<const ProjectTelemetry_t> state = telemetry();
  if (state->timeIndex.empty()) return av::gcTimeZero;
  const auto entryAt = [&](uint64_t k) -> const kav::TrackTimeIndex_t& {
    const auto found = k <= UINT32_MAX ? state->timeIndex.find(static_cast<unsigned int>(k)) : state->timeIndex.end();
    return found != state->timeIndex.end() ? found->second : state->timeIndex.rbegin()->second;
  };
  const kav::TrackTimeIndex_t& first = entryAt(index);
  const kav::TrackTimeIndex_t& second = entryAt(nextIndex);
  const double a = ppt::ExtrapolatedTime(first);
  const double x = a + static_cast<double>(percentage) * (ppt::ExtrapolatedTime(second) - a);
  av::Time_t result = ppt::TimeOfSeconds(x);
  const av::Time_t lower = ppt::TimeOfSeconds(first.movieTime);
  const av::Time_t upper = ppt::TimeOfSeconds(second.movieTime);
  if (av::Compare(result, lower) < 0) result = lower;
  if (av::Compare(result, upper) > 0) result = upper;
  return result;
}

double ProjectInfo::trackpointOffsetAtIndex(unsigned long index) {
  std::shared_ptr<const ProjectTelemetry_t> state;
  {
    std::lock_guard<std::mutex> lock(mTelemetryMutex);
    state = mTelemetry;
  }
  if (!state || index > UINT32_MAX) return 0;
  const auto found = state->timeIndex.find(static_cast<unsigned int>(index));
  return found == state->timeIndex.end() ? 0 : found->second.trackpointOffset;
}

av::Time_t ProjectInfo::originalFrameTime(av::Time_t time, const std::shared_ptr<ClipInfo>& priorityClip) {
  const std::shared_ptr<ClipInfo> clip = clipAtTime(time, priorityClip);
  if (!clip) return av::gcTimeZero;
  return av::Add(originalStartTimeOfClip(clip), originalOffset(time, clip));
}

av::Time_t ProjectInfo::scaledTimeForOriginalMovieTime(av::Time_t time) {
  // Each clip's start on both timelines: clips joined by a real transition overlap by its
  // length on both, as in the clips' places in the movie and on the original timeline.
  av::Time_t original = av::gcTimeZero;
  av::Time_t scaled = av::gcTimeZero;
  for (const auto& clip : mClips) {
    const auto in = clip->transitionIn();
    if (in && in->hasTransition() && in->fadeOutClip()) {
      original = av::Subtract(original, in->durationTime());
      scaled = av::Subtract(scaled, in->durationTime());
    }
    const av::Time_t duration = clip->originalTrimmedDuration();
    if (av::Compare(time, av::Add(original, duration)) <= 0) {
      return av::Add(scaled, av::MultiplyByFloat64(av::Subtract(time, original), 1.0 / clip->playbackRate()));
    }
    original = av::Add(original, duration);
    scaled = av::Add(scaled, clip->trimmedDuration());
  }
  return av::gcTimeZero;
}

uint32_t ProjectInfo::scaledMovieTimeInMillisecondsFromTrackpointIndex(unsigned long index) {
  return app::ConvertToMilliseconds(scaledTimeForOriginalMovieTime(movieTimeFromTrackpointIndex(index)));
}

// ---- Values at a movie time ----

glo::Optional_t<gdb::InterpolatedTrackStats_t> ProjectInfo::interpolatedTrackStatsAtTime(const av::Time_t* time) {
  glo::Optional_t<gdb::InterpolatedTrackStats_t> result;
  if (!time) return result;
  const std::shared_ptr<const ProjectTelemetry_t> state = telemetry();
  const std::shared_ptr<ClipInfo> clip = clipAtTime(*time, nullptr);
  const ppt::StatsPoints_t points = ppt::StatsPointsForTime(*this, *state, *time);
  if (!points.Found()) return result;
  const glo::TimeSpan_t start(state->trimmedStartTime(state->clipIndex(clip)));
  std::lock_guard<std::mutex> lock(*state->readMutex);
  result.Value(gdb::InterpolatedTrackStats(*points.track, points.previous, points.next, points.percentage, start));
  return result;
}

base::memory::chk_unique_ptr<hud::ValueDataMap_t> ProjectInfo::getValueDataMapAtTime(const av::Time_t* time) {
  const av::Time_t at = time ? *time : av::gcTimeZero;
  const std::shared_ptr<const ProjectTelemetry_t> state = telemetry();
  const std::shared_ptr<ClipInfo> clip = clipAtTime(at, nullptr);
  auto values = std::make_unique<hud::ValueDataMap_t>();
  hud::ValueData_t movieTime;
  movieTime.Value(av::GetSeconds(at));
  (*values)[hud::ValueDataType_t::movieTime] = movieTime;

  const ppt::StatsPoints_t points = ppt::StatsPointsForTime(*this, *state, at);
  if (!points.Found()) return values;
  const gdb::Track_t& stats = *points.track;

  const glo::TimeSpan_t start(state->trimmedStartTime(state->clipIndex(clip)));
  gdb::InterpolatedTrackStats_t sample;
  {
    std::lock_guard<std::mutex> lock(*state->readMutex);
    sample = gdb::InterpolatedTrackStats(stats, points.previous, points.next, points.percentage, start);
  }
  int32_t utcOffset = 0;
  if (sample.Time.IsKnown()) {
    // Half a second rounds away from zero.
    const double seconds = sample.Time.Value();
    const long rounded = static_cast<long>(seconds < 0 ? seconds - 0.5 : seconds + 0.5);
    utcOffset = mpl::TimeZone().OffsetFromUtcInSeconds(sample.Position, rounded);
  }
  const bool use3DSpeed = !points.previous->Accelerations.empty();
  const auto laps = state->statsTrackLaps.find(&stats);
  *values = oly::ValueDataMap(sample, state->track->Stats(), stats.Stats(),
                              laps != state->statsTrackLaps.end() ? laps->second.get() : nullptr, use3DSpeed,
                              utcOffset, measurement::Units());
  (*values)[hud::ValueDataType_t::movieTime] = movieTime;
  return values;
}

void ProjectInfo::setValueDataMapForGaugesDock(hud::WidgetDock_t* gaugesDock, hud::WidgetDock_t* titlesDock,
                                               const av::Time_t* time) {
  const base::memory::chk_unique_ptr<hud::ValueDataMap_t> values = getValueDataMapAtTime(time);
  if (gaugesDock) gaugesDock->ValueDataMap(*values);
  if (titlesDock) titlesDock->ValueDataMap(*values);
}
