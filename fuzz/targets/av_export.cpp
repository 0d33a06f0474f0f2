// A movie file from outside as the only clip of a composition, exported through the reader
// outputs and the movie writer at a small size for a few frames, as the export runs it: the
// export ends with a movie or an error, never with a crash or a hang.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "AV_Asset.h"
#include "AV_ExportLoop.h"
#include "AV_MediaError.h"
#include "AV_MutableComposition.h"
#include "TLX_FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  tlx::fuzz::Scratch_t::Get().Clear();
  const std::string source = (tlx::fuzz::Scratch_t::Get() / "clip.mp4").string();
  const std::string movie = (tlx::fuzz::Scratch_t::Get() / "movie.mp4").string();
  tlx::fuzz::WriteFile(source, data, size);
  av::MutableComposition_t composition;
  try {
    const av::Asset_t asset(source);
    const av::Time_t length = av::Minimum(asset.duration(), av::Time_t::Make(1, 2));
    composition.insertTimeRange(av::TimeRange_t::Make(av::gcTimeZero, length), asset, av::gcTimeZero);
  } catch (const av::MediaError_t&) {
    return 0;
  }
  if (composition.tracksWithMediaType(av::MediaType_t::video).empty()) return 0;
  av_export_loop::Options_t options;
  options.size = cg::Size_t{64, 48};
  options.rate = 10;
  options.timeout = std::chrono::seconds(8);
  const auto outcome = av_export_loop::Export(composition, movie, options);
  tlx::fuzz::Check(outcome.ended, "the export ends");
  if (!outcome.error) tlx::fuzz::Check(std::filesystem::exists(movie), "a finished export leaves its movie");
  return 0;
}
