// Movie and sound files from outside (camera movies, music): probing the container from
// memory through a custom reader. Probing either succeeds with tracks whose values are sane
// or refuses with a media error. A probed movie with pictures is then written to a scratch
// file and decoded at its start, middle and end, as thumbnails are made.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "AV_Asset.h"
#include "AV_ImageGenerator.h"
#include "CG_Image.h"
#include "TLX_FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  try {
    const av::Asset_t asset = av::Asset_t::FromMemory(data, size);
    tlx::fuzz::Check(!asset.tracks().empty(), "a probed file has tracks");
    for (const av::AssetTrack_t& track : asset.tracks()) {
      tlx::fuzz::Check(track.naturalSize.width >= 0 && track.naturalSize.height >= 0, "sizes not negative");
      tlx::fuzz::Check(std::isfinite(track.nominalFrameRate) && track.nominalFrameRate >= 0, "frame rate sane");
      tlx::fuzz::Check(track.segments.size() == 1, "one segment a track");
      (void)av::GetEnd(track.timeRange);
    }
    (void)asset.duration().Seconds();
    (void)asset.creationDate();
    const auto video = asset.tracksWithMediaType(av::MediaType_t::video);
    if (video.empty()) return 0;
    const std::string path = (tlx::fuzz::Scratch_t::Get() / "movie.mp4").string();
    tlx::fuzz::WriteFile(path, data, size);
    const av::Asset_t file(path);
    av::ImageGenerator_t generator(file);
    generator.setMaximumSize({64, 64});
    generator.setAppliesPreferredTrackTransform(true);
    const av::TimeRange_t range = video.front()->timeRange;
    for (double share : {0.0, 0.5, 1.0}) {
      try {
        const cg::Image_t image = generator.copyCGImageAtTime(
            av::Add(range.start, av::MultiplyByFloat64(range.duration, share)), nullptr);
        tlx::fuzz::Check(image.Width() <= 64 && image.Height() <= 64 && !image.Empty(), "picture within the limit");
      } catch (const av::MediaError_t&) {
      }
    }
  } catch (const av::MediaError_t&) {
  }
  return 0;
}
