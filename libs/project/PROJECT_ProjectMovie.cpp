// The project's movie: the composition of its clips and music, the video composition and
// audio mix over it, and the figures the export needs.
#include <algorithm>
#include <cmath>
#include <exception>

#include "AV_AudioMix.h"
#include "AV_MutableComposition.h"
#include "AV_VideoComposition.h"
#include "BASE_String.h"
#include "PROJECT_AppMovies.h"
#include "PROJECT_MusicInfo.h"
#include "PROJECT_ProjectComposition.h"
#include "PROJECT_ProjectInfo.h"
#include "PROJECT_RawMovieInfo.h"
#include "WIN_SystemInfo.h"

namespace project_project_movie {

std::wstring Wide(const std::string& text) { return base::string::WStringWithNSString(text); }
std::string Narrow(const std::wstring& text) { return base::string::StringWithWString(text); }

std::wstring Describe(av::Time_t time) {
  return L"{value = " + std::to_wstring(time.value) + L"; timescale = " + std::to_wstring(time.timescale) +
         L"; seconds = " + std::to_wstring(av::GetSeconds(time)) + L"}";
}

std::wstring Describe(av::TimeRange_t range) {
  return L"{start = " + Describe(range.start) + L"; duration = " + Describe(range.duration) + L"}";
}

// One frame at the rate of the composition's only video track; zero otherwise.
av::Time_t FrameDuration(const av::MutableComposition_t& composition) {
  const auto video = composition.tracksWithMediaType(av::MediaType_t::video);
  if (video.size() != 1) return av::gcTimeZero;
  return app::FrameDuration(static_cast<double>(video.front()->nominalFrameRate()));
}

// The frame duration a camera's movie of the composition's frame size (the largest width
// and height of its video tracks) is taken to have.
av::Time_t KavoDefaultFrameDuration(const av::MutableComposition_t& composition) {
  // Width and height are taken separately, so the result may be a size that no single track has:
  // tracks of 1920x1080 and 1080x1920 give 1920x1920. With no video track it stays 0x0.
  cg::Size_t size{0, 0};
  for (const auto* track : composition.tracksWithMediaType(av::MediaType_t::video)) {
    size.width = std::max(size.width, track->naturalSize().width);
    size.height = std::max(size.height, track->naturalSize().height);
  }
  return app::KavoDefaultFrameDuration(size);
}

}  // namespace project_project_movie

namespace ppm = project_project_movie;

std::shared_ptr<const av::MutableComposition_t> ProjectInfo::currentMovie() const {
  std::lock_guard<std::mutex> lock(mMovieMutex);
  if (!mMovie) return nullptr;
  // The returned pointer refers to the composition but shares ownership of the whole
  // ProjectComposition_t, so a caller can go on reading it after mMovie has been dropped or
  // replaced.
  return std::shared_ptr<const av::MutableComposition_t>(mMovie, &mMovie->composition);
}

// Returns the published movie, or builds one from the clips and then the music. The build goes on
// in mBuildingMovie without mMovieMutex and is published only when finished, so currentMovie()
// never hands out a half-filled composition. If a clip cannot be added the result is null and
// nothing is published.
std::shared_ptr<const av::MutableComposition_t> ProjectInfo::movie() {
  if (std::shared_ptr<const av::MutableComposition_t> built = currentMovie()) return built;

  mBuildingMovieInProgress = true;
  invalidateClipTimeRanges();
  mBuildingMovie = std::make_shared<ProjectComposition_t>();
  mMovieError.reset();

  std::optional<ProjectError_t> error;
  // Declared outside the try so that the handler below can still tell which clip was being added
  // when the exception came.
  size_t index = 0;
  try {
    for (; index < mClips.size(); ++index) {
      // A fresh error for each clip. The first clip that reports failure ends the loop, and its
      // error becomes the error of the whole build.
      ProjectError_t clipError;
      if (!mClips[index]->appendClipToMovie(*mBuildingMovie, &clipError)) {
        error = clipError;
        break;
      }
    }
  } catch (const std::exception& exception) {
    // The name is only for the message. A clip without a record gives an empty name rather than a
    // second failure inside the handler.
    const std::shared_ptr<RawMovieInfo> record = index < mClips.size() ? mClips[index]->rawMovieInfo() : nullptr;
    ProjectError_t failure;
    failure.domain = cProjectErrorDomain;
    failure.code = cProjectErrorCreateMovieException;
    failure.localizedDescription = ppm::Wide(base::string::Resource(
        "Clipwright", "combining_clips_into_a_single_video_composition_failed", __FILE__, __LINE__));
    // Clips are counted from one in the message: an exception at index 2 names clip 3.
    failure.localizedFailureReason = ppm::Wide(base::string::Resource(
        "Clipwright", "an_unknown_problem_occurred_while_inserting_clip_d_param_into_the_video_composition", __FILE__,
        __LINE__, std::to_string(index + 1), ppm::Narrow(record ? record->name() : std::wstring())));
    failure.localizedRecoverySuggestion = ppm::Wide(base::string::Resource(
        "Clipwright", "remove_the_clip_from_the_video_if_the_problem_persists", __FILE__, __LINE__));
    win::Log(L"ERROR -[ProjectInfo movie] -- Exception inserting a clip into a composition: " +
             ppm::Wide(exception.what()));
    error = failure;
  }
  mMovieError = error;
  // Music comes after all clips because its tracks are cut to the length the clips gave the movie.
  // It must also run before mBuildingMovie is moved away below, since reloadMusicTrack() does
  // nothing without it.
  if (!error) reloadMusicTrack();

  std::shared_ptr<ProjectComposition_t> built = std::move(mBuildingMovie);
  mBuildingMovie.reset();
  mBuildingMovieInProgress = false;
  if (error) {
    flushMovie();
    return nullptr;
  }
  {
    // The lock covers just the pointer swap; the long work of building is already done.
    std::lock_guard<std::mutex> lock(mMovieMutex);
    mMovie = built;
  }
  // Made from the local pointer, not from mMovie, so the caller gets this build even if another
  // thread drops the published one right after the lock is released.
  return std::shared_ptr<const av::MutableComposition_t>(built, &built->composition);
}

// Takes the slowest positive rate among the video tracks, expressed in that track's own timescale:
// tracks of 30 and 25 frames per second give 1/25 s, which is 24/600 at a timescale of 600.
// Without a movie the answer is 1/30 s.
av::Time_t ProjectInfo::videoCompositionFrameDuration() {
  const std::shared_ptr<const av::MutableComposition_t> composition = movie();
  if (!composition) return av::Time_t::Make(1, 30);
  float rate = 0;
  int32_t timescale = 0;
  for (const av::MutableCompositionTrack_t* track : composition->tracksWithMediaType(av::MediaType_t::video)) {
    const float trackRate = track->nominalFrameRate();
    if (trackRate > 0 && (rate == 0 || trackRate < rate)) {
      rate = trackRate;
      timescale = track->naturalTimeScale();
    }
  }
  if (rate > 0) return av::Time_t::MakeWithSeconds(1.0 / rate, timescale > 0 ? timescale : 600);
  // Reached only when no video track reports a positive rate. An unusable or zero duration here
  // falls through to the default for the frame size.
  const av::Time_t frame = ppm::FrameDuration(*composition);
  if (frame.IsNumeric() && frame.value != 0) return frame;
  return ppm::KavoDefaultFrameDuration(*composition);
}

// Strings the clips' instructions together from time zero and then compares their total with the
// movie's length. It may replace the published movie with a shorter one, so a composition fetched
// before this call can be longer than the one movie() returns after it.
std::unique_ptr<av::VideoComposition_t> ProjectInfo::videoCompositionForRenderSize(cg::Size_t renderSize) {
  const std::shared_ptr<const av::MutableComposition_t> composition = movie();
  if (!composition || composition->tracksWithMediaType(av::MediaType_t::video).empty()) return nullptr;
  auto video = std::make_unique<av::VideoComposition_t>();
  video->frameDuration = videoCompositionFrameDuration();
  video->renderSize = renderSize;
  av::Time_t t = av::gcTimeZero;
  for (const std::shared_ptr<ClipInfo>& clip : mClips) {
    for (av::VideoCompositionInstruction_t& instruction : clip->videoCompositionInstructionStartingAtTime(t, renderSize)) {
      // The running end moves on by each instruction's length, so the next clip is asked to start
      // where the last instruction stopped: instructions of 4 s and 1 s make the next clip start
      // at 5 s.
      t = av::Add(t, instruction.timeRange.duration);
      video->instructions.push_back(std::move(instruction));
    }
  }
  const av::Time_t duration = composition->duration();
  if (av::Compare(t, duration) != 0) {
    win::Log(L"WARNING -[ProjectInfo videoCompositionForRenderSize:] -- Video Composition duration and project duration "
             L"are not equal.\nvc: " +
             ppm::Describe(t) + L"\npc: " + ppm::Describe(duration));
    // Only a movie longer than its instructions is cut. With instructions up to 9 s and a movie of
    // 10 s, the tail starts at 9 s and lasts 1 s. In the opposite case the difference is just
    // logged.
    if (av::Compare(duration, t) > 0) {
      const av::TimeRange_t tail = av::TimeRange_t::Make(t, av::Subtract(duration, t));
      // The trimmed composition replaces the published one whole; holders of the old one
      // keep it unchanged.
      std::lock_guard<std::mutex> lock(mMovieMutex);
      // The published movie may have been dropped since it was fetched above; then there is
      // nothing to trim.
      if (mMovie) {
        auto trimmed = std::make_shared<ProjectComposition_t>(*mMovie);
        trimmed->composition.removeTimeRange(tail);
        mMovie = std::move(trimmed);
      }
      win::Log(L"WARNING -[ProjectInfo videoCompositionForRenderSize:] -- Trimming from end of movie: " +
               ppm::Describe(tail));
    }
  }
  return video;
}

// Collects the clips' volume parameters first, then one set for each music track. It does not
// build the movie: with none published, musicTracks() is empty and the mix holds the clips' part
// alone.
std::unique_ptr<av::AudioMix_t> ProjectInfo::audioMix() {
  if (mClips.empty()) return nullptr;
  auto mix = std::make_unique<av::AudioMix_t>();
  // Shared by all the clips, so that clips lying on the same track can get the same parameters
  // object. The search below keeps such an object from being listed twice.
  ClipInfo::AudioMixParameterMap_t map;
  for (const std::shared_ptr<ClipInfo>& clip : mClips) {
    std::shared_ptr<av::AudioMixInputParameters_t> parameters = clip->audioMixInputParametersUsingAVTrackToParameterMap(&map);
    if (parameters && std::find(mix->inputParameters.begin(), mix->inputParameters.end(), parameters) ==
                          mix->inputParameters.end()) {
      mix->inputParameters.push_back(std::move(parameters));
    }
  }
  const av::Time_t fade = av::Time_t::Make(5, 1);
  // musicTracks() returns bare pointers into the movie. This share keeps the published
  // composition, and so its tracks, alive while the loop reads them.
  const std::shared_ptr<const av::MutableComposition_t> composition = currentMovie();
  for (const av::MutableCompositionTrack_t* track : musicTracks()) {
    std::shared_ptr<av::AudioMixInputParameters_t> parameters;
    const av::Time_t trackLength = track->timeRange().duration;
    for (const av::CompositionTrackSegment_t& segment : track->segments()) {
      const av::TimeRange_t target = segment.timeMapping.target;
      // The segment is matched to the playlist by its start time. A segment that starts where no
      // music plays sets no volume, and a track made up of such segments gets no parameters at
      // all.
      const std::shared_ptr<MusicInfo> music = musicInfoAtTime(target.start);
      if (!music) continue;
      if (!parameters) parameters = std::make_shared<av::AudioMixInputParameters_t>(track->trackID());
      const float volume = static_cast<float>(music->volume());
      parameters->setVolume(volume, target.start);
      // The last music of the playlist fades to silence over the final 5 s of the track: on a 60 s
      // track the ramp runs from 55 s to 60 s. Segments or tracks of 5 s or less keep their
      // volume, so the ramp cannot start before zero.
      if (music == mMusicInfos.back() && av::Compare(target.duration, fade) > 0 && av::Compare(trackLength, fade) > 0) {
        parameters->setVolumeRampFromStartVolume(volume, 0.0f,
                                                 av::TimeRange_t::Make(av::Subtract(trackLength, fade), fade));
      }
    }
    if (parameters) mix->inputParameters.push_back(std::move(parameters));
  }
  return mix;
}

// The peak is that of the most demanding clip, not a sum over the clips; a project without clips
// gives 0.
double ProjectInfo::highestVideoBitRateForResolution(cg::Size_t resolution, double frameRate) {
  double highest = 0;
  for (const std::shared_ptr<ClipInfo>& clip : mClips) {
    highest = std::max(highest, clip->estimatedOutputVideoDataRateForResolution(resolution, frameRate));
  }
  return highest;
}

double ProjectInfo::estimatedFileSizeForResolution(cg::Size_t resolution, double frameRate) {
  double size = 0;
  for (const std::shared_ptr<ClipInfo>& clip : mClips) {
    size += clip->estimatedOutputFileSizeForResolution(resolution, frameRate);
  }
  // Music is counted from the published movie's tracks, so it adds nothing until a movie has been
  // built.
  for (const av::MutableCompositionTrack_t* track : musicTracks()) {
    const double rate = track->estimatedDataRate();
    // Written as a negation so that a rate that is not a number is skipped too, instead of
    // spoiling the sum.
    if (!(rate > 0)) continue;
    for (const av::CompositionTrackSegment_t& segment : track->segments()) {
      // The rate is in bits per second and 0.125 turns bits into bytes: 60 s at 128000 bits per
      // second add 960000 bytes.
      if (!segment.isEmpty()) size += av::GetSeconds(segment.timeMapping.target.duration) * rate * 0.125;
    }
  }
  return size;
}

double ProjectInfo::estimatedDiskSpaceRequiredForResolution(cg::Size_t resolution, double frameRate) {
  return 2 * estimatedFileSizeForResolution(resolution, frameRate);
}
