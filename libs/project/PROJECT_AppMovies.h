// Movie helpers of the editor: frame rates, the transform that fits a video track into a
// render size, and cached thumbnails of a movie.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "AV_Time.h"
#include "CG_AffineTransform.h"
#include "CG_Geometry.h"

namespace av {
class Asset_t;
struct AssetTrack_t;
}  // namespace av
namespace cg {
class Image_t;
}

namespace app {

// The nominal frame rate of the asset's video track when it has exactly one; else 0.
double FrameRate(const av::Asset_t* asset);

// The transform that shows the track in the render size: the track's preferred transform,
// scaled to fit and centred when the aspect ratios differ, stretched to the render size
// when they agree but the size does not, and turned by 180 degrees when asked.
cg::AffineTransform_t TransformVideoTrack(cg::Size_t renderSize, const av::AssetTrack_t* track, bool rotated);

// The aspect ratios agree within 0.001.
bool AspectRatioOfFramesEqual(cg::Size_t a, cg::Size_t b);

// The picture at the time (or the first picture when there is none), drawn `height` high
// with its aspect ratio kept, turned by 180 degrees when asked, written as a PNG file to
// the path (replacing it atomically) and returned. Null (and nothing written) for a null
// asset, an empty path, or a movie that gives no picture at all (logged).
std::shared_ptr<const cg::Image_t> CreateCachedThumbnailForMovie(const av::Asset_t* asset, av::Time_t time,
                                                                 const std::wstring& path, int height,
                                                                 bool rotate);

// The picture drawn `height` high with its aspect ratio kept, turned by 180 degrees when asked.
cg::Image_t ScaledThumbnail(const cg::Image_t& picture, int height, bool rotate);

// The whole milliseconds of the time, floor(seconds × 1000); a time whose seconds are not a
// number gives 0xFFFFFFFF (-1).
uint32_t ConvertToMilliseconds(av::Time_t time);

}  // namespace app
