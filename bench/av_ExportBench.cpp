// The export's reader and writer as a command, timed as a whole process against ffmpeg's
// plain transcode of the same clip with the same x264 preset and rate factor (see
// bench/README.md):
//   bench_av_ExportBench make-clip SECONDS CLIP   a 1920x1080 30 fps testsrc2 clip with a
//                                                 440 Hz tone (x264 veryfast CRF 20, AAC)
//   bench_av_ExportBench export CLIP OUT [REPEAT] the clip REPEAT times in a row (default 1)
//                                                 exported at 1920x1080 and 30000/1001 without
//                                                 gauges; prints frames, seconds, frames/s
//   bench_av_ExportBench settings                 the preset and rate factor ffmpeg is given
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "AV_Asset.h"
#include "AV_AssetWriter.h"
#include "AV_ExportLoop.h"
#include "AV_MovieFixtures.h"
#include "AV_MutableComposition.h"

namespace av_export_bench {

int Usage() {
  std::fprintf(stderr,
               "usage: bench_av_ExportBench make-clip SECONDS CLIP | export CLIP OUT [REPEAT] | settings\n");
  return 2;
}

int MakeClip(const std::string& seconds, const std::string& path) {
  av_movie_fixtures::MovieSpec_t spec;
  spec.width = 1920, spec.height = 1080, spec.rate = "30", spec.seconds = seconds;
  spec.audio = true, spec.frequency = 440;
  spec.cameraCodec = "libx264", spec.cameraPreset = "veryfast", spec.crf = 20, spec.keyInterval = 250;
  return av_movie_fixtures::MakeMovie(spec, path) ? 0 : 1;
}

int Export(const std::string& clip, const std::string& out, int repeat) {
  const av::Asset_t asset(clip);
  av::MutableComposition_t composition;
  for (int i = 0; i < repeat; ++i) {
    composition.insertTimeRange(av::TimeRange_t::Make(av::gcTimeZero, asset.duration()), asset, composition.duration());
  }
  av_export_loop::Options_t options;
  options.size = cg::Size_t{1920, 1080};
  options.rate = 30000.0 / 1001;
  options.timeout = std::chrono::seconds(3600);
  const auto start = std::chrono::steady_clock::now();
  const auto outcome = av_export_loop::Export(composition, out, options);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!outcome.ended || outcome.error) {
    std::fprintf(stderr, "export failed: %s\n", outcome.error ? outcome.error->Text().c_str() : "no end");
    return 1;
  }
  std::printf("frames %lld seconds %.3f frames/s %.1f\n", static_cast<long long>(outcome.videoFrames), seconds,
              static_cast<double>(outcome.videoFrames) / seconds);
  return 0;
}

}  // namespace av_export_bench

int main(int argc, char** argv) {
  using namespace av_export_bench;
  if (argc < 2) return Usage();
  const std::string command = argv[1];
  if (command == "make-clip" && argc == 4) return MakeClip(argv[2], argv[3]);
  if (command == "export" && (argc == 4 || argc == 5)) return Export(argv[2], argv[3], argc == 5 ? std::atoi(argv[4]) : 1);
  if (command == "settings" && argc == 2) {
    std::printf("%s %d\n", av::gcH264Preset, av::gcH264Crf);
    return 0;
  }
  return Usage();
}
