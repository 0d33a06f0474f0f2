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
// One frame at that rate: 1 over the rate truncated to a whole time scale (29.97 gives
// 1/29 s); the zero time when the rate is not above 0 (or not a number).
av::Time_t FrameDuration(double frameRate);
// One frame of the asset: FrameDuration of its FrameRate.
av::Time_t FrameDuration(const av::Asset_t* asset);
// The frame duration a camera movie of the asset's pixel size is taken to have: 1/48 s
// for 1280 by 960, 1/120 s for 848 by 480, else (and without video) 1/30 s.
av::Time_t KavoDefaultFrameDuration(cg::Size_t movieDimensions);
av::Time_t KavoDefaultFrameDuration(const av::Asset_t* asset);
// The largest natural width and, apart, the largest natural height of the asset's video
// tracks; the zero size without video.
cg::Size_t MovieDimensions(const av::Asset_t* asset);

// The transform that shows the track in the render size: the track's preferred transform,
// scaled to fit and centred when the aspect ratios differ, stretched to the render size
// when they agree but the size does not, and turned by 180 degrees when asked.
cg::AffineTransform_t TransformVideoTrack(cg::Size_t renderSize, const av::AssetTrack_t* track, bool rotated);

// The aspect ratios agree within 0.001.
bool AspectRatioOfFramesEqual(cg::Size_t a, cg::Size_t b);

// The rectangle scaled to fit the size whole and centred on an axis where a margin of
// more than 0.001 is left (else its own origin on that axis is kept).
cg::Rect_t ScaleUpVideoTrackBounds(cg::Size_t size, cg::Rect_t bounds);

// The application's picture of a movie without frames ("EmptyVideo"): one shared image.
std::shared_ptr<const cg::Image_t> EmptyVideoImage();

// The picture at the time (or the first picture when there is none, logged), drawn
// `height` high with its aspect ratio kept, turned by 180 degrees when asked, written as a
// PNG file to the path (replacing it atomically) and returned. Null for a null asset or an
// empty path; EmptyVideoImage() (logged, nothing written) for a movie that gives no picture.
std::shared_ptr<const cg::Image_t> CreateCachedThumbnailForMovie(const av::Asset_t* asset, av::Time_t time,
                                                                 const std::wstring& path, int height,
                                                                 bool rotate);

// The picture drawn `height` high with its aspect ratio kept, turned by 180 degrees when asked.
cg::Image_t ScaledThumbnail(const cg::Image_t& picture, int height, bool rotate);

// The whole milliseconds of the time, floor(seconds × 1000); a time whose seconds are not a
// number gives 0xFFFFFFFF (-1).
uint32_t ConvertToMilliseconds(av::Time_t time);

}  // namespace app
