// The clip strip's items: the drop hint (drawn on the main thread, text fitted first), a
// clip's item from its preview file (load, draw, badge-less, length text) and from the
// movie (the frame decoded, drawn 60 high and written as the preview file, then the item).
// The reference is the movie's frame alone, 60 high, through the media layer.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "AV_Asset.h"
#include "AV_ImageGenerator.h"
#include "AV_MovieFixtures.h"
#include "CG_Image.h"
#include "CG_ImageCodec.h"
#include "PROJECT_ClipPreviewImage.h"
#include "PROJECT_RawMovieInfo.h"

namespace project_clip_preview_bench {

const std::string& Folder() {
  static const std::string path = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "preview-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no scratch folder");
    av_movie_fixtures::MovieSpec_t spec;
    spec.width = 1280, spec.height = 720, spec.rate = "30";
    if (!av_movie_fixtures::MakeMovie(spec, pattern + "/camera.mp4")) throw std::runtime_error("ffmpeg failed");
    return pattern;
  }();
  return path;
}

std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

void BM_DragTargetImage(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(ClipPreviewImage::initDragTargetImage());
}
BENCHMARK(BM_DragTargetImage)->Unit(benchmark::kMillisecond);

void BM_ClipItemFromPreviewFile(benchmark::State& state) {
  const std::string file = Folder() + "/preview.png";
  {
    ClipPreviewImage::ClipSource_t source;
    source.record = RawMovieInfo::initWithMovieFile(Wide(Folder() + "/camera.mp4"));
    source.previewPath = Wide(file);
    ClipPreviewImage::initWithClipSource(source);  // writes the file
  }
  ClipPreviewImage::ClipSource_t source;
  source.previewPath = Wide(file);
  source.trimmedDuration = av::Time_t::Make(65, 1);
  for (auto _ : state) benchmark::DoNotOptimize(ClipPreviewImage::initWithClipSource(source));
}
BENCHMARK(BM_ClipItemFromPreviewFile)->Unit(benchmark::kMillisecond);

void BM_ClipItemFromMovie(benchmark::State& state) {
  ClipPreviewImage::ClipSource_t source;
  source.record = RawMovieInfo::initWithMovieFile(Wide(Folder() + "/camera.mp4"));
  source.previewPath = Wide(Folder() + "/movie-preview.png");
  source.startTime = av::Time_t::Make(1, 2);
  source.trimmedDuration = av::Time_t::Make(65, 1);
  for (auto _ : state) {
    std::filesystem::remove(Folder() + "/movie-preview.png");
    benchmark::DoNotOptimize(ClipPreviewImage::initWithClipSource(source));
  }
}
BENCHMARK(BM_ClipItemFromMovie)->Unit(benchmark::kMillisecond);

// Reference: the frame alone, 60 high.
void BM_FrameOnly60(benchmark::State& state) {
  Folder();
  for (auto _ : state) {
    av::Asset_t asset(Folder() + "/camera.mp4");
    av::ImageGenerator_t generator(asset);
    generator.setMaximumSize({0, 60});
    cg::Image_t image = generator.copyCGImageAtTime(av::Time_t::Make(1, 2), nullptr);
    benchmark::DoNotOptimize(image.Data());
  }
}
BENCHMARK(BM_FrameOnly60)->Unit(benchmark::kMillisecond);

}  // namespace project_clip_preview_bench
