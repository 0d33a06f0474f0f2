#include "KAV_AssetAdditions.h"

#include <algorithm>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>

#include "AV_ImageGenerator.h"
#include "AV_MediaError.h"
#include "AV_MutableComposition.h"
#include "AV_VideoComposition.h"
#include "CG_Image.h"
#include "BASE_Number.h"

namespace kav_asset_additions {

// A segment's mapping is empty when it shows no media: its source has no start.
bool IsEmptySegment(const av::TimeMapping_t& mapping) { return !mapping.source.start.IsValid(); }

std::string Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = base::number::VFormatC(format, args);
  va_end(args);
  return text;
}

// The picture a generator gives for the time: steps 2 to 4 of a frame request, whatever the
// generator renders. Null when the generator gives no picture or one without a size.
std::unique_ptr<cg::Image_t> GeneratedImage(av::ImageGenerator_t& generator, av::Time_t time) {
  try {
    auto image = std::make_unique<cg::Image_t>(generator.copyCGImageAtTime(time, nullptr));
    if (image->Width() == 0 && image->Height() == 0) return nullptr;
    return image;
  } catch (const av::MediaError_t&) {
    return nullptr;
  }
}

}  // namespace kav_asset_additions

namespace kav {

namespace kaa = kav_asset_additions;

av::TimeRange_t AssetTimeRange(const av::Asset_t& asset) {
  return av::TimeRange_t::Make(av::gcTimeZero, asset.duration());
}

double DurationInSeconds(const av::Asset_t& asset) { return av::GetSeconds(asset.duration()); }

const av::AssetTrack_t* FirstTrackOfMediaType(const av::Asset_t& asset, av::MediaType_t type) {
  const auto tracks = asset.tracksWithMediaType(type);
  return tracks.empty() ? nullptr : tracks.front();
}

std::vector<const av::AssetTrack_t*> TracksContainingTimeRange(const av::Asset_t& asset, av::TimeRange_t range) {
  std::vector<const av::AssetTrack_t*> found;
  for (const av::AssetTrack_t& track : asset.tracks()) {
    if (!av::ContainsTimeRange(track.timeRange, range)) continue;
    const bool covered = std::any_of(track.segments.begin(), track.segments.end(), [&](const av::TimeMapping_t& s) {
      return !kaa::IsEmptySegment(s) && av::ContainsTimeRange(s.target, range);
    });
    if (covered) found.push_back(&track);
  }
  return found;
}

av::Time_t TimeOfFirstImageForTimeRange(const FrameAtTime_t& frameAtTime, av::TimeRange_t range) {
  const av::Time_t end = av::GetEnd(range);
  // A range that is invalid or open-ended would never be left.
  if (!range.IsValid() || !range.start.IsNumeric() || !end.IsNumeric()) return av::gcTimeInvalid;
  av::Time_t step = av::Time_t::MakeWithSeconds(0.05, end.timescale);
  // At a timescale below 10 the step would round to nothing and the search would never
  // end: it then goes in twentieths of a second.
  if (!step.IsNumeric() || step.value <= 0) step = av::Time_t::Make(1, 20);
  for (av::Time_t at = range.start; av::Compare(at, end) < 0; at = av::Add(at, step)) {
    av::Time_t actual = av::gcTimeInvalid;
    const cg::Image_t image = frameAtTime(at, &actual);
    if (image.Width() != 0 || image.Height() != 0) return actual;
  }
  return av::gcTimeInvalid;
}

av::Time_t TimeOfFirstImageForTimeRange(const av::Asset_t& asset, av::TimeRange_t range) {
  std::unique_ptr<av::ImageGenerator_t> generator;
  // A search from the track's start (the usual case: a clip's first picture) decodes a
  // picture or two from the first key frame, which one decoding thread does sooner than
  // frame threads; a search from further in may decode a long run from the key frame before.
  const bool atStart = range.start.IsNumeric() && av::GetSeconds(range.start) <= 0;
  try {
    generator = std::make_unique<av::ImageGenerator_t>(
        asset, atStart ? av::ImageGenerator_t::Requests_t::atStart : av::ImageGenerator_t::Requests_t::anywhere);
  } catch (const av::MediaError_t&) {
    return av::gcTimeInvalid;
  }
  return TimeOfFirstImageForTimeRange(
      [&generator](av::Time_t requested, av::Time_t* actual) {
        try {
          return generator->copyCGImageAtTime(requested, actual);
        } catch (const av::MediaError_t&) {
          // No picture at this time: the search goes on with the next one.
          return cg::Image_t();
        }
      },
      range);
}

std::unique_ptr<cg::Image_t> FrameImageAtTime(const av::Asset_t& asset, av::Time_t time) {
  const av::AssetTrack_t* video = FirstTrackOfMediaType(asset, av::MediaType_t::video);
  if (video == nullptr || !av::ContainsTime(video->timeRange, time)) return nullptr;
  std::unique_ptr<av::ImageGenerator_t> generator;
  try {
    generator = std::make_unique<av::ImageGenerator_t>(asset);
  } catch (const av::MediaError_t&) {
    return nullptr;
  }
  return kaa::GeneratedImage(*generator, time);
}

std::unique_ptr<cg::Image_t> FrameImageAtTime(const av::MutableComposition_t& composition,
                                              const av::VideoComposition_t& videoComposition, av::Time_t time) {
  std::unique_ptr<av::ImageGenerator_t> generator;
  try {
    generator = std::make_unique<av::ImageGenerator_t>(composition, videoComposition);
  } catch (const av::MediaError_t&) {
    return nullptr;
  }
  return kaa::GeneratedImage(*generator, time);
}

const av::MetadataItem_t* TrackMetadataForKey(const av::Asset_t& asset, const std::string& key,
                                              const std::string& keySpace) {
  for (const av::MetadataItem_t& item : asset.commonMetadata()) {
    if (item.key == key && item.keySpace == keySpace) return &item;
  }
  return nullptr;
}

std::wstring StringValueForTrackMetadataKey(const av::Asset_t& asset, const std::string& key,
                                            const std::string& keySpace, const std::wstring& defaultValue) {
  const av::MetadataItem_t* item = TrackMetadataForKey(asset, key, keySpace);
  return item ? item->stringValue : defaultValue;
}

std::optional<double> DateValueForTrackMetadataKey(const av::Asset_t& asset, const std::string& key,
                                                   const std::string& keySpace, std::optional<double> defaultValue) {
  const av::MetadataItem_t* item = TrackMetadataForKey(asset, key, keySpace);
  return item && item->dateValue ? item->dateValue : defaultValue;
}

std::string TrackDescription(const av::Asset_t& asset) {
  std::string text;
  for (const av::AssetTrack_t& track : asset.tracks()) {
    if (track.mediaType != av::MediaType_t::video) continue;
    text += kaa::Printf("trackID = %i, mediaType = %s, duration = %f\n  segment count: %lu\n", track.trackID,
                        av::MediaTypeText(track.mediaType), av::GetSeconds(track.timeRange.duration),
                        static_cast<unsigned long>(track.segments.size()));
    for (const av::TimeMapping_t& segment : track.segments) {
      const av::Time_t times[] = {segment.source.start, segment.source.duration, segment.target.start,
                                  segment.target.duration, av::GetEnd(segment.target)};
      text += kaa::Printf(
          "    %s; source timerange start: %f (v/ts: %" PRId64 "/%i), duration: %f (v/ts: %" PRId64
          "/%i); target timerange start: %f (v/ts: %" PRId64 "/%i), duration: %f (v/ts: %" PRId64
          "/%i), end: %f (v/ts: %" PRId64 "/%i)\n",
          kaa::IsEmptySegment(segment) ? "Empty" : "Not Empty", av::GetSeconds(times[0]), times[0].value,
          times[0].timescale, av::GetSeconds(times[1]), times[1].value, times[1].timescale, av::GetSeconds(times[2]),
          times[2].value, times[2].timescale, av::GetSeconds(times[3]), times[3].value, times[3].timescale,
          av::GetSeconds(times[4]), times[4].value, times[4].timescale);
    }
  }
  return text;
}

}  // namespace kav
