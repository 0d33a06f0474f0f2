// Helpers on movies that the editor uses everywhere: the first track of a kind, the first
// picture that shows something, a picture at a time, the movie's range and duration, its
// metadata values, and a text of its picture tracks for the logs.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AV_Asset.h"
#include "AV_Time.h"
#include "AV_TimeRange.h"

namespace cg {
class Image_t;
}

namespace av {
class MutableComposition_t;
struct VideoComposition_t;
}  // namespace av

namespace kav {

// The range from zero over the asset's duration.
av::TimeRange_t AssetTimeRange(const av::Asset_t& asset);
// The asset's duration in seconds.
double DurationInSeconds(const av::Asset_t& asset);
// The first track of that type; null when there is none.
const av::AssetTrack_t* FirstTrackOfMediaType(const av::Asset_t& asset, av::MediaType_t type);
// The tracks, in the asset's order, whose time range holds the whole range and which have a
// segment with media whose target range holds it too.
std::vector<const av::AssetTrack_t*> TracksContainingTimeRange(const av::Asset_t& asset, av::TimeRange_t range);

// What the first-image search asks pictures of: the picture at the requested time, with the
// start of the frame shown in `actual`; an empty picture when there is none.
using FrameAtTime_t = std::function<cg::Image_t(av::Time_t requested, av::Time_t* actual)>;
// Asks a picture at the range's start and then every 0.05 s (at the timescale of the range's
// end) while before its end; the actual time of the first picture with a size. Invalid when
// none has one, for a range of zero duration, or for a range whose ends are not plain times.
av::Time_t TimeOfFirstImageForTimeRange(const FrameAtTime_t& frameAtTime, av::TimeRange_t range);
// The same over the asset's pictures, as an image generator with its default settings gives
// them; invalid when the asset gives no pictures.
av::Time_t TimeOfFirstImageForTimeRange(const av::Asset_t& asset, av::TimeRange_t range);

// The picture at the time (stored orientation, full size) when the first video track's range
// holds the time (its end excluded); null otherwise or when no picture results.
std::unique_ptr<cg::Image_t> FrameImageAtTime(const av::Asset_t& asset, av::Time_t time);
// The composition's picture at the time as the video composition renders it; null when no
// picture results.
std::unique_ptr<cg::Image_t> FrameImageAtTime(const av::MutableComposition_t& composition,
                                              const av::VideoComposition_t& videoComposition, av::Time_t time);

// The first item of the asset's common metadata with the key in the key space; null when
// none. (It reads the asset's metadata, not a track's.)
const av::MetadataItem_t* TrackMetadataForKey(const av::Asset_t& asset, const std::string& key,
                                              const std::string& keySpace);
// That item's text, or the default when there is no item.
std::wstring StringValueForTrackMetadataKey(const av::Asset_t& asset, const std::string& key,
                                            const std::string& keySpace, const std::wstring& defaultValue);
// That item's date (seconds since 1970), or the default when there is no item or its text
// is no date.
std::optional<double> DateValueForTrackMetadataKey(const av::Asset_t& asset, const std::string& key,
                                                   const std::string& keySpace, std::optional<double> defaultValue);

// The picture tracks with their segments, one block per track, for the logs; empty without
// picture tracks.
std::string TrackDescription(const av::Asset_t& asset);

}  // namespace kav
