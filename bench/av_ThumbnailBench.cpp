// Thumbnails of a camera movie (1280x960, 48 fps, 1 s, H.264): probing the file, and taking
// the picture at 0.5 s scaled to 200 high (open, seek, decode, scale, close), against ffmpeg
// doing the same job as a command (process start included: an upper bound for the reference).
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "AV_Asset.h"
#include "AV_ImageGenerator.h"
#include "AV_MovieFixtures.h"
#include "CG_Image.h"
#include "TLX_Spawn.h"

namespace av_thumbnail_bench {

const std::string& Movie() {
  static const std::string path = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "av-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no scratch folder");
    av_movie_fixtures::MovieSpec_t spec;
    spec.width = 1280, spec.height = 960, spec.rate = "48", spec.audio = true;
    const std::string movie = pattern + "/camera.mp4";
    if (!av_movie_fixtures::MakeMovie(spec, movie)) throw std::runtime_error("ffmpeg failed");
    return movie;
  }();
  return path;
}

void BM_Probe(benchmark::State& state) {
  Movie();
  for (auto _ : state) {
    av::Asset_t asset(Movie());
    benchmark::DoNotOptimize(asset.duration());
  }
}
BENCHMARK(BM_Probe)->Unit(benchmark::kMillisecond);

void BM_Thumbnail200(benchmark::State& state) {
  Movie();
  for (auto _ : state) {
    av::Asset_t asset(Movie());
    av::ImageGenerator_t generator(asset);
    generator.setMaximumSize({0, 200});
    cg::Image_t image = generator.copyCGImageAtTime(av::Time_t::Make(1, 2), nullptr);
    benchmark::DoNotOptimize(image.Data());
  }
}
BENCHMARK(BM_Thumbnail200)->Unit(benchmark::kMillisecond);

// Every frame of the movie in order from one generator, 60 high (a strip of previews).
void BM_AllFramesInOrder60(benchmark::State& state) {
  const av::Asset_t asset(Movie());
  for (auto _ : state) {
    av::ImageGenerator_t generator(asset);
    generator.setMaximumSize({0, 60});
    for (int frame = 0; frame < 48; ++frame) {
      cg::Image_t image = generator.copyCGImageAtTime(av::Time_t::Make(frame, 48), nullptr);
      benchmark::DoNotOptimize(image.Data());
    }
  }
  state.counters["frames/s"] = benchmark::Counter(48.0 * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AllFramesInOrder60)->Unit(benchmark::kMillisecond);

void BM_FfmpegThumbnail200(benchmark::State& state) {
  Movie();
  for (auto _ : state) {
    if (tlx::test::Spawn({"ffmpeg", "-v", "error", "-nostdin", "-ss", "0.5", "-i", Movie(), "-frames:v", "1", "-vf",
                          "scale=-2:200:flags=area", "-f", "null", "-"}) != 0) {
      state.SkipWithError("ffmpeg failed");
    }
  }
}
BENCHMARK(BM_FfmpegThumbnail200)->Unit(benchmark::kMillisecond);

}  // namespace av_thumbnail_bench
