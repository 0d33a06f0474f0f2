// A project's movie: putting 20 clips joined by cross-fades into a composition with their
// instructions and volume fades (what every edit of the clip list redoes), and rendering
// three clips with two cross-fades through the composition renderer. The reference for the
// render is ffmpeg blending the same three movies with its cross-fade filter into raw RGB.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "AV_AudioMix.h"
#include "AV_CompositionRenderer.h"
#include "AV_MovieFixtures.h"
#include "AV_MutableComposition.h"
#include "AV_VideoComposition.h"
#include "CG_Image.h"
#include "PROJECT_ClipInfo.h"
#include "PROJECT_ProjectComposition.h"
#include "PROJECT_RawMovieInfo.h"
#include "PROJECT_TransitionInfo.h"
#include "TLX_Spawn.h"

namespace project_project_movie_bench {

// The folder and its three clips are made on the first call only, as the initialiser of a local
// static, so every benchmark that calls this shares them. If the initialiser throws, the static
// stays unset and the next call tries again.
const std::string& Folder() {
  static const std::string path = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "project-movie-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no scratch folder");
    // One filter per clip, so the three pictures differ: as generated, mirrored and negated.
    const char* filters[] = {"", "hflip", "negate"};
    for (int i = 0; i < 3; ++i) {
      av_movie_fixtures::MovieSpec_t spec;
      spec.width = 640, spec.height = 360, spec.rate = "30", spec.seconds = "4", spec.audio = true;
      spec.videoFilter = filters[i];
      if (!av_movie_fixtures::MakeMovie(spec, pattern + "/clip" + std::to_string(i) + ".mp4")) {
        throw std::runtime_error("ffmpeg failed");
      }
    }
    return pattern;
  }();
  return path;
}

// Widens byte by byte, which keeps the text intact for ASCII paths only.
std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// Clip i plays record i % 3, so the movie files are opened three times whatever the count: with 20
// clips, records 0 and 1 serve seven clips each and record 2 serves six.
std::vector<std::shared_ptr<ClipInfo>> Clips(size_t count) {
  std::vector<std::shared_ptr<RawMovieInfo>> records;
  for (int i = 0; i < 3; ++i) {
    records.push_back(RawMovieInfo::initWithMovieFile(Wide(Folder() + "/clip" + std::to_string(i) + ".mp4")));
  }
  std::vector<std::shared_ptr<ClipInfo>> clips;
  for (size_t i = 0; i < count; ++i) clips.push_back(ClipInfo::initWithRawMovieInfo(records[i % 3], nullptr));
  // One transition per neighbouring pair, the same object set as the way out of one clip and the
  // way into the next. Writing i + 1 < count keeps a count of 0 from wrapping round, as count - 1
  // would.
  for (size_t i = 0; i + 1 < count; ++i) {
    auto t = TransitionInfoFactory::sharedFactory().createWithFadeOutClip(clips[i], clips[i + 1], 1, 1.0f);
    clips[i]->setTransitionOut(t);
    clips[i + 1]->setTransitionIn(t);
  }
  return clips;
}

struct Movie_t {
  ProjectComposition_t composition;
  av::VideoComposition_t video;
  av::AudioMix_t mix;
};

// Expects an empty movie, because instructions and mix parameters are appended to what is there.
// All clips go into the composition before the second loop asks them for instructions.
void Build(const std::vector<std::shared_ptr<ClipInfo>>& clips, Movie_t& movie, cg::Size_t size) {
  for (const auto& clip : clips) {
    if (!clip->appendClipToMovie(movie.composition, nullptr)) throw std::runtime_error("a clip failed");
  }
  movie.video.frameDuration = av::Time_t::Make(1, 30);
  movie.video.renderSize = size;
  av::Time_t t = av::gcTimeZero;
  ClipInfo::AudioMixParameterMap_t map;
  for (const auto& clip : clips) {
    // The call is evaluated once, with t at this clip's start. The body then moves t on by each
    // duration, so the next clip's instructions begin where these end.
    for (auto& instruction : clip->videoCompositionInstructionStartingAtTime(t, size)) {
      t = av::Add(t, instruction.timeRange.duration);
      movie.video.instructions.push_back(std::move(instruction));
    }
    // The map is shared by all clips of one build. A null result adds nothing to the mix.
    if (auto parameters = clip->audioMixInputParametersUsingAVTrackToParameterMap(&map)) {
      movie.mix.inputParameters.push_back(parameters);
    }
  }
}

void BM_BuildProjectMovie(benchmark::State& state) {
  const auto clips = Clips(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    // A new movie each time, since Build only appends.
    Movie_t movie;
    Build(clips, movie, {1280, 720});
    benchmark::DoNotOptimize(movie.video.instructions.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BuildProjectMovie)->Arg(20)->Unit(benchmark::kMicrosecond);

void BM_RenderCrossFades(benchmark::State& state) {
  const auto clips = Clips(3);
  Movie_t movie;
  Build(clips, movie, {640, 360});
  size_t frames = 0;
  for (auto _ : state) {
    // Next runs a source to its end, so each iteration needs its own, while the composition is
    // built once outside the timing.
    av::CompositionFrameSource_t source(movie.composition.composition, movie.video,
                                        av::TimeRange_t::Make(av::gcTimeZero, movie.composition.composition.duration()));
    cg::Image_t frame;
    av::Time_t time;
    while (source.Next(frame, time)) ++frames;
  }
  state.counters["frames"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RenderCrossFades)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FfmpegXfadeReference(benchmark::State& state) {
  const std::string f = Folder();
  for (auto _ : state) {
    // The offsets follow from 4 s clips and 1 s fades: the first fade starts at 4 - 1 = 3, the
    // joined part lasts 7 s, so the second starts at 7 - 1 = 6.
    const int status = tlx::test::Spawn(
        {"ffmpeg", "-v", "error", "-nostdin", "-i", f + "/clip0.mp4", "-i", f + "/clip1.mp4", "-i", f + "/clip2.mp4",
         "-filter_complex",
         "[0:v][1:v]xfade=transition=fade:duration=1:offset=3[ab];[ab][2:v]xfade=transition=fade:duration=1:offset=6,"
         "format=bgra",
         "-f", "rawvideo", "-y", "/dev/null"});
    if (status != 0) state.SkipWithError("ffmpeg failed");
  }
}
// The work happens in a child process, so wall-clock time is what counts here.
BENCHMARK(BM_FfmpegXfadeReference)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace project_project_movie_bench
