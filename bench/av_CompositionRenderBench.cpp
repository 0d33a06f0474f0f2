// Rendering every frame of a 20 s 1080p30 composition of three clips (7, 7 and 8 s of
// H.264 made by ffmpeg from its test sources) with 1 s cross-fades between them, without
// encoding: 600 frames, 660 decoded. The reference, in the same run, is ffmpeg decoding
// the same three clips one after the other (`ffmpeg -i clip -f null -`, 660 frames, with
// its own frame threads); the figure that counts is reference time / render time.
//
// Then a camera-like clip alone: 20 s of 1080p30 H.264 at x264's default settings (CABAC,
// up to three B-frames stored ahead of the pictures shown before them, a key frame every
// 250 frames), rendered frame by frame, against ffmpeg decoding it, at one core (pinned to
// one processor; ffmpeg with -threads 1), at two, four and every core. Beside the
// wall times, the CPU seconds of each (ours: the process's; ffmpeg's: the child's).
#include <benchmark/benchmark.h>

#include <sched.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "AV_Asset.h"
#include "AV_CompositionRenderer.h"
#include "AV_MovieFixtures.h"
#include "AV_MutableComposition.h"
#include "AV_VideoComposition.h"
#include "CG_Image.h"
#include "TLX_Spawn.h"

namespace av_composition_render_bench {

const std::vector<std::string>& Clips() {
  static const std::vector<std::string> clips = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "av-render-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no scratch folder");
    std::vector<std::string> made;
    const char* lengths[] = {"7", "7", "8"};
    const char* filters[] = {"", "hflip", "vflip"};
    for (int i = 0; i < 3; ++i) {
      av_movie_fixtures::MovieSpec_t spec;
      spec.width = 1920, spec.height = 1080, spec.rate = "30", spec.seconds = lengths[i];
      spec.videoFilter = filters[i], spec.keyInterval = 30, spec.crf = 23;
      made.push_back(pattern + "/clip" + std::to_string(i) + ".mp4");
      if (!av_movie_fixtures::MakeMovie(spec, made.back())) throw std::runtime_error("ffmpeg failed");
    }
    return made;
  }();
  return clips;
}

// The camera-like clip: x264's default preset (medium) at CRF 23, no audio. The
// environment variable AV_BENCH_CAMERA_CLIP names one made before (so that a run can be
// timed from outside without the encoding).
const std::string& CameraClip() {
  static const std::string clip = []() -> std::string {
    if (const char* made = getenv("AV_BENCH_CAMERA_CLIP"); made != nullptr && *made != 0) return made;
    std::string pattern = (std::filesystem::temp_directory_path() / "av-render-bench-camera-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no scratch folder");
    av_movie_fixtures::MovieSpec_t spec;
    spec.width = 1920, spec.height = 1080, spec.rate = "30", spec.seconds = "20", spec.keyInterval = 250, spec.crf = 23;
    spec.cameraCodec = "libx264", spec.cameraPreset = "medium", spec.maxBFrames = 3;
    const std::string made = pattern + "/camera.mp4";
    if (!av_movie_fixtures::MakeMovie(spec, made)) throw std::runtime_error("ffmpeg failed");
    return made;
  }();
  return clip;
}

// Pins the calling thread (and the threads and processes it starts) to its first `cores`
// allowed processors while it lives; 0 leaves every core.
class Cores_t {
 public:
  explicit Cores_t(int64_t cores) {
    if (cores <= 0 || sched_getaffinity(0, sizeof(mSaved), &mSaved) != 0) return;
    cpu_set_t some;
    CPU_ZERO(&some);
    int64_t taken = 0;
    for (int cpu = 0; cpu < CPU_SETSIZE && taken < cores; ++cpu) {
      if (CPU_ISSET(cpu, &mSaved)) {
        CPU_SET(cpu, &some);
        ++taken;
      }
    }
    mPinned = sched_setaffinity(0, sizeof(some), &some) == 0;
  }
  ~Cores_t() {
    if (mPinned) sched_setaffinity(0, sizeof(mSaved), &mSaved);
  }
  Cores_t(const Cores_t&) = delete;
  Cores_t& operator=(const Cores_t&) = delete;

 private:
  cpu_set_t mSaved{};
  bool mPinned = false;
};

double CpuSeconds(int who) {
  rusage usage{};
  getrusage(who, &usage);
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + 1e-6 * double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

struct Project_t {
  std::vector<av::Asset_t> assets;
  av::MutableComposition_t composition;
  av::VideoComposition_t video;

  Project_t() {
    for (const std::string& clip : Clips()) assets.emplace_back(clip);
    av::MutableCompositionTrack_t* tracks[2] = {composition.addMutableTrackWithMediaType(av::MediaType_t::video),
                                                composition.addMutableTrackWithMediaType(av::MediaType_t::video)};
    const av::Time_t second = av::Time_t::Make(1, 1);
    std::vector<av::TimeRange_t> placed;
    for (std::size_t i = 0; i < assets.size(); ++i) {
      const av::AssetTrack_t& source = *assets[i].tracksWithMediaType(av::MediaType_t::video).front();
      const av::Time_t at = i == 0 ? av::gcTimeZero : av::Subtract(composition.duration(), second);
      tracks[i % 2]->insertTimeRange(av::TimeRange_t::Make(av::gcTimeZero, assets[i].duration()), assets[i], source, at);
      placed.push_back(av::TimeRange_t::Make(at, assets[i].duration()));
    }
    video.renderSize = cg::Size_t{1920, 1080};
    video.frameDuration = av::Time_t::Make(1, 30);
    av::Time_t start = av::gcTimeZero;
    for (std::size_t i = 0; i < placed.size(); ++i) {
      const av::Time_t passEnd = i + 1 < placed.size() ? placed[i + 1].start : av::GetEnd(placed[i]);
      av::VideoCompositionLayerInstruction_t alone(tracks[i % 2]->trackID());
      video.instructions.push_back({av::TimeRange_t::FromTimeToTime(start, passEnd), {alone}});
      if (i + 1 < placed.size()) {
        av::VideoCompositionLayerInstruction_t fading(tracks[i % 2]->trackID());
        const av::TimeRange_t fade = av::TimeRange_t::Make(passEnd, second);
        fading.setOpacityRamp(1, 0, fade);
        video.instructions.push_back({fade, {fading, av::VideoCompositionLayerInstruction_t(tracks[(i + 1) % 2]->trackID())}});
        start = av::GetEnd(fade);
      }
    }
  }
};

void BM_RenderCrossFades1080p(benchmark::State& state) {
  const Project_t project;
  std::size_t frames = 0;
  for (auto _ : state) {
    av::CompositionFrameSource_t source(project.composition, project.video,
                                        av::TimeRange_t::Make(av::gcTimeZero, project.composition.duration()));
    cg::Image_t frame;
    av::Time_t time;
    while (source.Next(frame, time)) {
      benchmark::DoNotOptimize(frame.Data());
      ++frames;
    }
  }
  state.counters["frames/s"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RenderCrossFades1080p)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_FfmpegDecodeClips1080p(benchmark::State& state) {
  Clips();
  for (auto _ : state) {
    for (const std::string& clip : Clips()) {
      if (tlx::test::Spawn({"ffmpeg", "-v", "error", "-nostdin", "-i", clip, "-f", "null", "-"}) != 0) {
        state.SkipWithError("ffmpeg failed");
      }
    }
  }
  state.counters["frames/s"] = benchmark::Counter(660.0 * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FfmpegDecodeClips1080p)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_RenderCameraClip1080p(benchmark::State& state) {
  const av::Asset_t clip(CameraClip());
  av::MutableComposition_t composition;
  av::MutableCompositionTrack_t* track = composition.addMutableTrackWithMediaType(av::MediaType_t::video);
  track->insertTimeRange(av::TimeRange_t::Make(av::gcTimeZero, clip.duration()), clip,
                         *clip.tracksWithMediaType(av::MediaType_t::video).front(), av::gcTimeZero);
  av::VideoComposition_t video;
  video.renderSize = cg::Size_t{1920, 1080};
  video.frameDuration = av::Time_t::Make(1, 30);
  video.instructions.push_back({av::TimeRange_t::Make(av::gcTimeZero, composition.duration()),
                                {av::VideoCompositionLayerInstruction_t(track->trackID())}});
  const Cores_t cores(state.range(0));
  std::size_t frames = 0;
  const double cpuBefore = CpuSeconds(RUSAGE_SELF);
  for (auto _ : state) {
    av::CompositionFrameSource_t source(composition, video, av::TimeRange_t::Make(av::gcTimeZero, composition.duration()));
    cg::Image_t frame;
    av::Time_t time;
    while (source.Next(frame, time)) {
      benchmark::DoNotOptimize(frame.Data());
      ++frames;
    }
  }
  state.counters["frames/s"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
  state.counters["cpu_s"] = (CpuSeconds(RUSAGE_SELF) - cpuBefore) / double(state.iterations());
}
BENCHMARK(BM_RenderCameraClip1080p)->ArgName("cores")->Arg(1)->Arg(2)->Arg(4)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// ffmpeg decoding the clip (first argument: on that many cores, one with -threads 1; 0:
// every core) and, with a second argument of 1, converting each picture to BGRA as the
// render does.
void BM_FfmpegDecodeCameraClip1080p(benchmark::State& state) {
  const std::string& clip = CameraClip();
  const Cores_t cores(state.range(0));
  std::vector<std::string> command = {"ffmpeg", "-v", "error", "-nostdin"};
  if (state.range(0) == 1) command.insert(command.end(), {"-threads", "1"});
  command.insert(command.end(), {"-i", clip});
  if (state.range(1) == 1) command.insert(command.end(), {"-pix_fmt", "bgra"});
  command.insert(command.end(), {"-f", "null", "-"});
  const double cpuBefore = CpuSeconds(RUSAGE_CHILDREN);
  for (auto _ : state) {
    if (tlx::test::Spawn(command) != 0) state.SkipWithError("ffmpeg failed");
  }
  state.counters["frames/s"] = benchmark::Counter(600.0 * double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["cpu_s"] = (CpuSeconds(RUSAGE_CHILDREN) - cpuBefore) / double(state.iterations());
}
BENCHMARK(BM_FfmpegDecodeCameraClip1080p)->ArgNames({"cores", "bgra"})->Args({1, 0})->Args({2, 0})->Args({4, 0})->Args({0, 0})->Args({1, 1})->Args({0, 1})->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace av_composition_render_bench
