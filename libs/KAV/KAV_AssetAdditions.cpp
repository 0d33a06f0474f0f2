#include "KAV_AssetAdditions.h"

#include "AV_ImageGenerator.h"
#include "AV_MediaError.h"
#include "CG_Image.h"

namespace kav {

av::TimeRange_t AssetTimeRange(const av::Asset_t& asset) {
  return av::TimeRange_t::Make(av::gcTimeZero, asset.duration());
}

const av::AssetTrack_t* FirstTrackOfMediaType(const av::Asset_t& asset, av::MediaType_t type) {
  const auto tracks = asset.tracksWithMediaType(type);
  return tracks.empty() ? nullptr : tracks.front();
}

av::Time_t TimeOfFirstImageForTimeRange(const av::Asset_t& asset, av::TimeRange_t range) {
  if (!range.IsValid() || !range.start.IsNumeric()) return av::gcTimeInvalid;
  try {
    av::ImageGenerator_t generator(asset);
    const av::Time_t end = av::GetEnd(range);
    const av::Time_t step = av::Time_t::Make(1, 20);
    for (av::Time_t at = range.start; av::Compare(at, end) <= 0; at = av::Add(at, step)) {
      try {
        av::Time_t actual = av::gcTimeInvalid;
        const cg::Image_t image = generator.copyCGImageAtTime(at, &actual);
        if (!image.Empty()) return actual;
      } catch (const av::MediaError_t&) {
        // No picture at this time: try the next one.
      }
    }
  } catch (const av::MediaError_t&) {
  }
  return av::gcTimeInvalid;
}

std::unique_ptr<cg::Image_t> FrameImageAtTime(const av::Asset_t& asset, av::Time_t time) {
  bool inRange = false;
  for (const av::AssetTrack_t* track : asset.tracksWithMediaType(av::MediaType_t::video)) {
    inRange = inRange || av::ContainsTime(track->timeRange, time) ||
              av::Compare(time, av::GetEnd(track->timeRange)) == 0;
  }
  if (!inRange) return nullptr;
  try {
    av::ImageGenerator_t generator(asset);
    auto image = std::make_unique<cg::Image_t>(generator.copyCGImageAtTime(time, nullptr));
    if (image->Empty()) return nullptr;
    return image;
  } catch (const av::MediaError_t&) {
    return nullptr;
  }
}

}  // namespace kav
