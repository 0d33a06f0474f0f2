// The clip's piece of its record's track, and lining another track up with it.
#include <cmath>
#include <memory>

#include "GDB_Track.h"
#include "KAV_ClipTrackInfo.h"
#include "PROJECT_ClipInfo.h"
#include "PROJECT_RawMovieInfo.h"
#include "PROJECT_TransitionInfo.h"

namespace project_clip_track_piece {

// A piece with its own track; the readers' pointer refers to the same track.
std::shared_ptr<kav::ClipTrackInfo_t> MakePiece(std::unique_ptr<gdb::Track_t> track, double trackStartOffset,
                                                double movieStartTime, double duration, double recordedRate) {
  auto info = std::make_shared<kav::ClipTrackInfo_t>();
  info->mTrackStorage = std::move(track);
  info->mTrack = info->mTrackStorage.get();
  info->mTrackStartOffset = trackStartOffset;
  info->mMovieStartTime = movieStartTime;
  info->mDuration = duration;
  info->mRecordedRate = recordedRate;
  info->mStatsTrackStartTime = glo::Optional_t<double>(0.0);
  return info;
}

// Optional times are equal when both are unknown or both hold the same time.
bool SameTime(const glo::Optional_t<glo::Time_t>& a, const glo::Optional_t<glo::Time_t>& b) {
  if (a.IsKnown() != b.IsKnown()) return false;
  return !a.IsKnown() || a.Value() == b.Value();
}

// The first point of `track` whose time equals `time`, counted from 0 in steps of `step`.
bool CountToTime(const gdb::Track_t& track, const glo::Optional_t<glo::Time_t>& time, int step, int* offset) {
  int count = 0;
  for (const auto& point : track) {
    if (SameTime(point.Time, time)) {
      *offset = count;
      return true;
    }
    count += step;
  }
  return false;
}

}  // namespace project_clip_track_piece

const std::shared_ptr<kav::ClipTrackInfo_t>& ClipInfo::trimmedTrackInfo() {
  if (mTrackInfo) return mTrackInfo;
  const double start = av::GetSeconds(originalStartTime());
  const double rate = recordedRate();
  const double duration = av::GetSeconds(originalTrimmedDuration());
  // Half of a transition belongs to each of its clips: the piece leaves out the halves
  // that the neighbours' transitions cover.
  const auto in = mTransitionIn;
  const auto out = mTransitionOut;
  const double inHalf = in && in->fadeOutClip() ? static_cast<double>(in->duration() / 2.0f) : 0.0;
  const double outHalf = out && out->fadeInClip() ? static_cast<double>(out->duration() / 2.0f) : 0.0;

  const gdb::Track_t* track = mRawMovieInfo ? mRawMovieInfo->track() : nullptr;
  if (track && !track->empty() && !std::isnan(start) && !std::isnan(duration)) {
    validateTrackTimeOffset();
    const double base = start * rate + mRawMovieInfo->trackTimeOffset().value_or(0.0);
    const double from = rate * inHalf + base;
    const double until = rate * (duration - outHalf) + base;
    glo::TimeSpan_t found(0.0);
    auto first = track->PointAtOrLessThanTimeOffset(glo::TimeSpan_t(from), found);
    auto last = track->PointAtOrGreaterThanTimeOffset(glo::TimeSpan_t(until));
    if (last != track->end()) ++last;
    if (first == track->end()) first = track->PointAtOrGreaterThanTimeOffset(glo::TimeSpan_t(from), found);
    if (first != track->end()) {
      auto piece = std::make_unique<gdb::Track_t>(first, last);
      if (mRawMovieInfo->trackRotated()) piece->RotateAccelerationValues180();
      mTrackInfo = project_clip_track_piece::MakePiece(std::move(piece), from - found.Seconds(), start - inHalf,
                                                       duration - inHalf - outHalf, rate);
    }
  }
  if (!mTrackInfo) {
    mTrackInfo = project_clip_track_piece::MakePiece(std::make_unique<gdb::Track_t>(), 0.0, start - inHalf,
                                                     duration - inHalf - outHalf, rate);
  }
  return mTrackInfo;
}

bool ClipInfo::getIndexOffsetForTrack(const gdb::Track_t* track, int* offset) {
  return indexOffsetOfTrackForPiece(track, trimmedTrackInfo()->mTrack, offset);
}

bool ClipInfo::indexOffsetOfTrackForPiece(const gdb::Track_t* track, const gdb::Track_t* piece, int* offset) {
  if (!track || !piece || track->empty() || piece->empty() || !offset) return false;
  return project_clip_track_piece::CountToTime(*track, piece->begin()->Time, 1, offset) ||
         project_clip_track_piece::CountToTime(*piece, track->begin()->Time, -1, offset);
}
