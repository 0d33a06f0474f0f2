// Helpers on movies that the editor uses everywhere: the first track of a kind, the first
// picture that shows something, a picture at a time.
#pragma once

#include <memory>

#include "AV_Asset.h"
#include "AV_Time.h"
#include "AV_TimeRange.h"

namespace cg {
class Image_t;
}

namespace kav {

// The range from zero over the asset's duration.
av::TimeRange_t AssetTimeRange(const av::Asset_t& asset);
// The first track of that type; null when there is none.
const av::AssetTrack_t* FirstTrackOfMediaType(const av::Asset_t& asset, av::MediaType_t type);
// Asks a picture at the range's start and then every 0.05 s to its end; the actual time of
// the first picture with a size; invalid when none has or the movie gives no pictures.
av::Time_t TimeOfFirstImageForTimeRange(const av::Asset_t& asset, av::TimeRange_t range);
// The picture at the time (stored orientation, full size) when a video track's range
// holds the time; null otherwise or when no picture results.
std::unique_ptr<cg::Image_t> FrameImageAtTime(const av::Asset_t& asset, av::Time_t time);

}  // namespace kav
