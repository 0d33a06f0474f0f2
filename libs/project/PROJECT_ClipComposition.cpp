// The composition side of a clip: putting its sound and pictures into a composition, the
// layer and volume instructions it contributes, and its share of an exported file.
#include <cmath>

#include "AV_Asset.h"
#include "AV_AudioMix.h"
#include "AV_MutableComposition.h"
#include "AV_VideoComposition.h"
#include "BASE_String.h"
#include "KAV_AssetAdditions.h"
#include "KAV_CompositionAdditions.h"
#include "PROJECT_AppMovies.h"
#include "PROJECT_ClipInfo.h"
#include "PROJECT_ProjectComposition.h"
#include "PROJECT_ProjectError.h"
#include "PROJECT_ProjectInfoIntf.h"
#include "PROJECT_RawMovieInfo.h"
#include "PROJECT_TransitionInfo.h"
#include "WIN_FileOps.h"
#include "WIN_SystemInfo.h"

namespace project_clip_composition {

std::wstring Wide(const std::string& text) { return base::string::WStringWithNSString(text); }
std::string Narrow(const std::wstring& text) { return base::string::StringWithWString(text); }

std::wstring Text(const char* key) { return Wide(base::string::Resource("Clipwright", key, __FILE__, __LINE__)); }

// The clip's number as errors give it: its place in its project's list, counted from one.
std::string ClipNumber(ClipInfo& clip) {
  // A clip without a project gets INT64_MAX, the same number the default
  // ProjectInfoIntf_t::oneBasedIndexOfClip returns. When there is a project, shared_from_this
  // requires the clip to be owned by a shared_ptr.
  const std::shared_ptr<ProjectInfoIntf_t> project = clip.project();
  const int64_t number = project ? project->oneBasedIndexOfClip(clip.shared_from_this()) : INT64_MAX;
  return std::to_string(number);
}

// Only the code and the reason differ between these errors; the description and the suggestion are
// the same for each. A null error means the caller wants no details, so nothing is filled in.
void FillError(ProjectError_t* error, long code, const std::wstring& reason) {
  if (!error) return;
  error->domain = cProjectErrorDomain;
  error->code = code;
  error->localizedDescription = Text("combining_clips_into_a_single_video_composition_failed");
  error->localizedFailureReason = reason;
  error->localizedRecoverySuggestion = Text("remove_the_clip_from_the_video_if_the_problem_persists");
}

// Carries a failure reported by the composition itself, whose text serves as both description and
// reason. The suggestion is cleared so that an error object used before does not keep advice from
// an earlier failure.
void FillCompositionError(ProjectError_t* error, const std::wstring& reason) {
  if (!error) return;
  error->domain = cCompositionErrorDomain;
  error->code = 0;
  error->localizedDescription = reason;
  error->localizedFailureReason = reason;
  error->localizedRecoverySuggestion.clear();
}

// The transition before the clip when it joins the clip to one before it.
std::shared_ptr<AbstractTransitionInfo> RealTransitionIn(const ClipInfo& clip) {
  // hasTransition is the only test made here, so the transition returned may still have no
  // fade-out clip. Code that depends on a clip before this one has to ask fadeOutClip itself, as
  // videoCompositionInstructionStartingAtTime does.
  std::shared_ptr<AbstractTransitionInfo> in = clip.transitionIn();
  return in && in->hasTransition() ? in : nullptr;
}

std::shared_ptr<AbstractTransitionInfo> RealTransitionOut(const ClipInfo& clip) {
  std::shared_ptr<AbstractTransitionInfo> out = clip.transitionOut();
  return out && out->hasTransition() ? out : nullptr;
}

// The numeric test comes first, so an invalid, indefinite or infinite time counts as not positive
// and is never compared with zero.
bool Positive(av::Time_t time) { return time.IsNumeric() && av::Compare(time, av::gcTimeZero) > 0; }

// The composition track that the clip before a transition into this clip fills with the
// same kind of media (its sound or its pictures, as `trackOf` picks): the two clips overlap
// during the transition, so this clip must not go into that track.
template <class TrackOf>
std::vector<const av::MutableCompositionTrack_t*> TracksOfClipBefore(const ClipInfo& clip,
                                                                     const ProjectComposition_t& movie,
                                                                     TrackOf trackOf) {
  // Holds one track at most, and stays empty when no clip comes before or when that clip has no
  // track of this kind in the movie. hasTransition is not asked, so a transition object that only
  // links two clips keeps them on separate tracks too.
  std::vector<const av::MutableCompositionTrack_t*> incompatible;
  if (std::shared_ptr<AbstractTransitionInfo> in = clip.transitionIn()) {
    if (std::shared_ptr<ClipInfo> before = in->fadeOutClip()) {
      // The view of the clip before is stored by insertClipIntoMovie when it runs for the
      // project's movie, so clips have to be inserted from first to last for this lookup to find
      // it.
      if (const av::MutableCompositionTrack_t* used = movie.trackOfView(trackOf(*before))) {
        incompatible.push_back(used);
      }
    }
  }
  return incompatible;
}

// Inserts the range of the source track at the time into a track of the movie other than
// the incompatible ones; a clip played faster or slower is scaled to its trimmed duration.
// Null, with the failure logged under `logPrefix` and filled into the error, when the
// composition takes no track.
av::MutableCompositionTrack_t* InsertScaled(ClipInfo& clip, const av::Asset_t& asset, const av::AssetTrack_t& track,
                                            const av::TimeRange_t& range, ProjectComposition_t& movie,
                                            av::Time_t atTime,
                                            const std::vector<const av::MutableCompositionTrack_t*>& incompatible,
                                            const wchar_t* logPrefix, ProjectError_t* error) {
  std::wstring reason;
  av::MutableCompositionTrack_t* target =
      kav::InsertTrack(movie.composition, asset, track, range, atTime, incompatible, &reason);
  if (!target) {
    win::Log(logPrefix + reason);
    FillCompositionError(error, reason);
    return nullptr;
  }
  // Rates within 0.01 of normal speed are left unscaled: 1.005 keeps the inserted length, 1.02 is
  // scaled.
  if (std::fabs(clip.playbackRate() - 1.0) > 0.01) {
    // The range to scale is given in the movie's time, so it starts at the insertion point but
    // still has the source length. At rate 2, ten seconds of source inserted at 30 s take up 30 to
    // 40 s and are squeezed into the trimmed duration of 5 s, ending at 35 s.
    target->scaleTimeRange(av::TimeRange_t::Make(atTime, range.duration), clip.trimmedDuration());
  }
  return target;
}

}  // namespace project_clip_composition

namespace pcc = project_clip_composition;

// Builds a composition holding this clip alone, starting at zero. Passing false for
// projectBasedMovie leaves the clip's stored tracks and its range in the project's movie as they
// were. The result is null when the clip cannot be inserted.
std::shared_ptr<av::MutableComposition_t> ClipInfo::movie() {
  if (!mDidInitWithMovie) win::Log(L"WARNING: -[ClipInfo movie] called without attrs being inited with a movie.");
  ProjectComposition_t built;
  if (!insertClipIntoMovie(built, av::gcTimeZero, false, nullptr)) return nullptr;
  return std::make_shared<av::MutableComposition_t>(std::move(built.composition));
}

// Puts the sound in first, then the pictures, and succeeds only if the pictures went in. With
// projectBasedMovie set, the clip also remembers its tracks and its range, which the instruction,
// audio mix and size methods below read later.
bool ClipInfo::insertClipIntoMovie(ProjectComposition_t& movie, av::Time_t atTime, bool projectBasedMovie,
                                   ProjectError_t* error) {
  if (!mDidInitWithMovie) {
    win::Log(L"WARNING: -[ClipInfo insertMovieInto:] called without attrs being inited with a movie.");
  }
  if (projectBasedMovie) {
    // The old views are dropped before anything can fail, so a clip that fails to load does not go
    // on pointing at tracks of an earlier composition.
    mAudioAVTrack.reset();
    mVideoAVTrack.reset();
  }
  std::shared_ptr<av::Asset_t> asset = mRawMovieInfo ? mRawMovieInfo->movie() : nullptr;
  if (!asset) {
    win::Log(L"ClipInfo.insertMovieInto: raw movie failed to load.");
    if (error) {
      const std::wstring path = mRawMovieInfo ? mRawMovieInfo->moviePath() : std::wstring();
      const std::wstring name = mRawMovieInfo ? mRawMovieInfo->name() : std::wstring();
      pcc::FillError(error, cProjectErrorClipMovieMissing,
                     pcc::Wide(base::string::Resource("Clipwright", "the_video_file_param_for_clip_d_param_does_not_exist",
                                                      __FILE__, __LINE__, pcc::Narrow(path), pcc::ClipNumber(*this),
                                                      pcc::Narrow(name))));
    }
    return false;
  }
  const av::AssetTrack_t* sourceAudio = kav::FirstTrackOfMediaType(*asset, av::MediaType_t::audio);
  const av::AssetTrack_t* sourceVideo = kav::FirstTrackOfMediaType(*asset, av::MediaType_t::video);

  av::MutableCompositionTrack_t* audio = nullptr;
  // A source without sound, or a clip whose sound is unsupported or turned down to zero, is no
  // failure: the clip goes in with pictures only and audioAVTrack has nothing new to give.
  if (sourceAudio && audioSupported()) {
    audio = insertAndScaleAudioTrack(*asset, sourceAudio, movie, atTime, error);
    // Sound that should be there but could not be inserted ends the whole insertion before the
    // pictures are tried.
    if (!audio) return false;
  }
  av::MutableCompositionTrack_t* video = insertAndScaleVideoTrack(*asset, sourceVideo, movie, atTime, error);
  if (projectBasedMovie && (audio || video)) {
    if (audio) mAudioAVTrack = movie.trackView(*audio);
    if (video) mVideoAVTrack = movie.trackView(*video);
    // The length stored is the played one, after scaling, because this range is measured in the
    // movie's time and not in the source's.
    mTimeRangeInMovie = av::TimeRange_t::Make(atTime, trimmedDuration());
  }
  return video != nullptr;
}

// Adds the clip at the end of the movie, pulled back by the length of its transition so that it
// overlaps the clip before. With 20 s already in the movie and a 1 s transition, the clip starts
// at 19 s. Without a fade-out clip there is nothing to overlap, and it starts at the very end.
bool ClipInfo::appendClipToMovie(ProjectComposition_t& movie, ProjectError_t* error) {
  av::Time_t at = movie.composition.duration();
  if (mTransitionIn && mTransitionIn->hasTransition() && mTransitionIn->fadeOutClip()) {
    at = av::Subtract(at, mTransitionIn->durationTime());
  }
  return insertClipIntoMovie(movie, at, true, error);
}

av::MutableCompositionTrack_t* ClipInfo::insertAndScaleAudioTrack(const av::Asset_t& asset,
                                                                  const av::AssetTrack_t* track,
                                                                  ProjectComposition_t& movie, av::Time_t atTime,
                                                                  ProjectError_t* error) {
  // Source ranges need source times: originalStartTime and originalTrimmedDuration undo the
  // playback rate that the stored start and duration include.
  const av::Time_t trimmed = originalTrimmedDuration();
  av::TimeRange_t range = av::TimeRange_t::Make(originalStartTime(), trimmed);
  // The sound can be shorter than the trimmed pictures, and the range must not ask for more than
  // the sound track's length. With 10 s trimmed and 9.8 s of sound, the difference of 0.2 s is
  // taken off and 9.8 s remain.
  if (track && pcc::Positive(track->timeRange.duration) && av::Compare(track->timeRange.duration, trimmed) < 0) {
    range.duration = av::Subtract(range.duration, av::Subtract(trimmed, track->timeRange.duration));
  }
  if (!track || !pcc::Positive(track->timeRange.duration)) return nullptr;
  return pcc::InsertScaled(
      *this, asset, *track, range, movie, atTime,
      pcc::TracksOfClipBefore(*this, movie, [](const ClipInfo& before) { return before.audioAVTrack(); }),
      L"WARNING -[ClipInfo insertAndScaleAudioTrack:intoMovie:atTime:error:]:failed to insert audio track: ", error);
}

av::MutableCompositionTrack_t* ClipInfo::insertAndScaleVideoTrack(const av::Asset_t& asset,
                                                                  const av::AssetTrack_t* track,
                                                                  ProjectComposition_t& movie, av::Time_t atTime,
                                                                  ProjectError_t* error) {
  // A clip has to have pictures, so a missing or zero-length video track is reported as an error
  // of its own, unlike a missing sound track, which insertClipIntoMovie simply skips.
  if (!track || !pcc::Positive(track->timeRange.duration)) {
    if (error) {
      const std::wstring name = mRawMovieInfo ? mRawMovieInfo->name() : std::wstring();
      pcc::FillError(error, cProjectErrorClipHasNoVideo,
                     pcc::Wide(base::string::Resource("Clipwright", "clip_d_param_does_not_contain_any_video_footage",
                                                      __FILE__, __LINE__, pcc::ClipNumber(*this), pcc::Narrow(name))));
    }
    return nullptr;
  }
  const av::TimeRange_t range = av::TimeRange_t::Make(originalStartTime(), originalTrimmedDuration());
  return pcc::InsertScaled(
      *this, asset, *track, range, movie, atTime,
      pcc::TracksOfClipBefore(*this, movie, [](const ClipInfo& before) { return before.videoAVTrack(); }),
      L"WARNING -[ClipInfo insertAndScaleVideoTrack:intoMovie:atTime:error:]:failed to insert video track: ", error);
}

// At any rate other than exactly 1.0 the answer depends on scaledAudioSupported. A volume of zero
// also counts as unsupported, so a muted clip puts no sound track into the movie.
bool ClipInfo::audioSupported() const {
  if ((mPlaybackRate < 1.0 || mPlaybackRate > 1.0) && !scaledAudioSupported()) return false;
  return mVolume > 0;
}

// Returns instructions that follow each other without gaps: an opening transition if there is one
// with no clip before it, the clip alone, then the transition out. For a 10 s clip with a 1 s
// opening and a 2 s ending, starting at 0, they cover 0 to 1, 1 to 8 and 8 to 10 s.
std::vector<av::VideoCompositionInstruction_t> ClipInfo::videoCompositionInstructionStartingAtTime(
    av::Time_t start, cg::Size_t renderSize) {
  const std::shared_ptr<AbstractTransitionInfo> in = pcc::RealTransitionIn(*this);
  const std::shared_ptr<AbstractTransitionInfo> out = pcc::RealTransitionOut(*this);
  av::Time_t pass = trimmedDuration();
  if (out) pass = av::Subtract(pass, out->durationTime());
  if (in) pass = av::Subtract(pass, in->durationTime());

  std::vector<av::VideoCompositionInstruction_t> result;
  // When a clip does come before, the overlap is already covered by that clip's transition out.
  // The start passed in must then lie after the overlap, since the main part is shortened by it
  // but not moved.
  if (in && !in->fadeOutClip()) {
    const av::TimeRange_t range = av::TimeRange_t::Make(start, in->durationTime());
    result.push_back(in->videoCompositionInstructionForTimeRange(range, renderSize));
    start = av::GetEnd(range);
  }
  av::VideoCompositionInstruction_t main;
  main.timeRange = av::TimeRange_t::Make(start, pass);
  const std::shared_ptr<const av::AssetTrack_t> track = videoAVTrack();
  // Track ID 0 stands in when the clip has no video track in the movie, so an instruction still
  // covers the clip's time.
  av::VideoCompositionLayerInstruction_t layer(track ? track->trackID : 0);
  const cg::AffineTransform_t transform =
      app::TransformVideoTrack(renderSize, track.get(), mRawMovieInfo && mRawMovieInfo->movieRotated());
  // Both ends of the ramp have the same transform, which holds the picture still for the whole
  // range.
  layer.setTransformRamp(transform, transform, main.timeRange);
  main.layerInstructions.push_back(layer);
  result.push_back(main);
  if (out) {
    result.push_back(out->videoCompositionInstructionForTimeRange(
        av::TimeRange_t::Make(av::GetEnd(main.timeRange), out->durationTime()), renderSize));
  }
  return result;
}

std::shared_ptr<av::AudioMixInputParameters_t> ClipInfo::audioMixInputParametersUsingAVTrackToParameterMap(
    AudioMixParameterMap_t* map) {
  const std::shared_ptr<const av::AssetTrack_t> track = audioAVTrack();
  if (!track || !map) return nullptr;
  // Clips that share a composition track share one parameters object, so their volume ramps gather
  // in it. The map entry is created empty here and filled just below on first use.
  std::shared_ptr<av::AudioMixInputParameters_t>& parameters = (*map)[track->trackID];
  if (!parameters) parameters = std::make_shared<av::AudioMixInputParameters_t>(track->trackID);

  const float volume = static_cast<float>(mVolume);
  // The stored range is read directly, without asking the project to recompute it, so the clip
  // must already have been inserted into the project's movie.
  av::Time_t start = mTimeRangeInMovie.start;
  av::Time_t length = mTimeRangeInMovie.duration;
  const std::shared_ptr<AbstractTransitionInfo> in = pcc::RealTransitionIn(*this);
  const std::shared_ptr<AbstractTransitionInfo> out = pcc::RealTransitionOut(*this);
  if (in) {
    const av::TimeRange_t fade = av::TimeRange_t::Make(start, in->durationTime());
    parameters->setVolumeRampFromStartVolume(0.0f, volume, fade);
    start = av::GetEnd(fade);
    length = av::Subtract(length, fade.duration);
  }
  if (out) length = av::Subtract(length, out->durationTime());
  // Between the fades the volume is held by a ramp with equal ends. A clip at 10 s lasting 8 s,
  // with 1 s in and 2 s out, rises from 10 to 11 s, holds from 11 to 16 s and falls from 16 to 18
  // s.
  parameters->setVolumeRampFromStartVolume(volume, volume, av::TimeRange_t::Make(start, length));
  if (out) {
    parameters->setVolumeRampFromStartVolume(volume, 0.0f,
                                             av::TimeRange_t::Make(av::Add(start, length), out->durationTime()));
  }
  return parameters;
}

// Estimates in bits per second, starting from the source's rate and scaling it by picture area and
// then by frame rate.
double ClipInfo::estimatedOutputVideoDataRateForResolution(cg::Size_t resolution, double frameRate) {
  double rate = 0;
  const std::shared_ptr<const av::AssetTrack_t> track = videoAVTrack();
  if (track) {
    // Every supported system reports a track's data rate.
    rate = track->estimatedDataRate;
  } else {
    const double seconds = av::GetSeconds(originalDuration());
    if (seconds > 0 && mRawMovieInfo) {
      // Without a track the whole file's size in bits is spread over its full duration, so any
      // sound in the file is counted in this figure as well.
      rate = static_cast<double>(win::FileSize(mRawMovieInfo->moviePath())) * 8.0 / seconds;
    }
  }
  const double area = resolution.width * resolution.height;
  const double frameArea = mFrameSize.width * mFrameSize.height;
  // Going from 1920 x 1080 to 1280 x 720 leaves 4/9 of the area, so 9 Mbit/s becomes 4 Mbit/s. An
  // unknown frame size of zero skips the step and avoids dividing by it.
  if (area != frameArea && frameArea > 0) rate = rate * area / frameArea;
  const double playbackFrameRate = mRawMovieInfo ? mRawMovieInfo->playbackFrameRate() : 0;
  // The smaller of the two rates counts: 60 frames per second exported at 30 halves the estimate,
  // while exporting 30 at 60 leaves it unchanged.
  if (playbackFrameRate > 0) rate = rate * std::min(playbackFrameRate, frameRate) / playbackFrameRate;
  return rate;
}

double ClipInfo::estimatedOutputFileSizeForResolution(cg::Size_t resolution, double frameRate) {
  // A sped-up clip counts its shorter played length, any other clip its source length. Ten seconds
  // of source count as 5 s at rate 2, but still as 10 s at rate 0.5.
  const double length = av::GetSeconds(mPlaybackRate > 1 ? trimmedDuration() : originalTrimmedDuration());
  // Written as a negation so that a NaN length from a time that is not numeric also gives 0.
  if (!(length > 0)) return 0;
  // The factor 0.125 turns bits into bytes: 8,000,000 bits per second over 10 s make 10,000,000
  // bytes.
  double size = estimatedOutputVideoDataRateForResolution(resolution, frameRate) * length * 0.125;
  const std::shared_ptr<const av::AssetTrack_t> audio = audioAVTrack();
  if (audio && audio->estimatedDataRate > 0) size += length * audio->estimatedDataRate * 0.125;
  return size;
}
