// Pictures of a movie at given times, for thumbnails and previews: the frame shown at a time
// (the last frame that starts at or before it), with the time that frame starts, as an
// image of the drawing layer, optionally scaled down and turned as the movie's display
// matrix says. The generator opens the movie file once and keeps it and its decoder open
// until it goes, so that a run of requests in time order decodes the movie only once.
// Given a composition and a video composition instead of a movie, the generator gives the
// composition's rendered frames. Not for use by two threads at once.
#pragma once

#include <memory>

#include "AV_Time.h"
#include "CG_Geometry.h"

namespace cg {
class Image_t;
}

namespace av {

class Asset_t;
class MutableComposition_t;
struct VideoComposition_t;
class CompositionRenderer_t;

class ImageGenerator_t {
 public:
  // Which pictures the generator will be asked for: any (the decoder runs FFmpeg's frame
  // and slice threads, which pay off when a request decodes a run of pictures from a key
  // frame), or only the first pictures of the track (one decoding thread, which gives the
  // first picture sooner and holds one decoding context instead of one per thread).
  enum class Requests_t { anywhere, atStart };

  // Opens the asset's file and the decoder of its first video track. MediaError_t:
  // noVideoTrack when the asset has no pictures, unreadable, notAMovie or damaged when the
  // file cannot be opened again, or the picture's codec is unknown.
  explicit ImageGenerator_t(const Asset_t& asset, Requests_t requests = Requests_t::anywhere);
  // The frames of the composition rendered through the video composition (both copied): a
  // picture of the render size (scaled down to the maximum size), the actual time being the
  // start of the frame that holds the requested time; the layers' transforms place the
  // pictures, so the preferred-transform setting plays no part. Errors of
  // CompositionRenderer_t.
  ImageGenerator_t(const MutableComposition_t& composition, const VideoComposition_t& videoComposition);
  ~ImageGenerator_t();
  ImageGenerator_t(const ImageGenerator_t&) = delete;
  ImageGenerator_t& operator=(const ImageGenerator_t&) = delete;

  // The largest picture wanted: a larger picture is scaled down to fit, aspect kept; a side
  // of 0 sets no limit. The default {0, 0} gives the picture's own size.
  void setMaximumSize(cg::Size_t size) { mMaximumSize = size; }
  cg::Size_t maximumSize() const { return mMaximumSize; }
  // Whether pictures come turned and mirrored as the track's preferred transform says
  // (default false: the stored picture).
  void setAppliesPreferredTrackTransform(bool applies) { mAppliesPreferredTrackTransform = applies; }
  bool appliesPreferredTrackTransform() const { return mAppliesPreferredTrackTransform; }

  // The picture at the requested time; `actualTime` (when given) receives the start of the
  // frame shown. A time at the end of the track gives its last frame. MediaError_t: noFrame
  // for a time that is not numeric or lies outside the video track; damaged when the file
  // breaks off before that time or its pictures cannot be decoded there.
  cg::Image_t copyCGImageAtTime(Time_t requestedTime, Time_t* actualTime);

 private:
  struct Impl_t;
  struct CompositionImpl_t;
  cg::Image_t copyCompositionImageAtTime(Time_t requestedTime, Time_t* actualTime);

  std::unique_ptr<Impl_t> mImpl;
  std::unique_ptr<CompositionImpl_t> mComposition;
  cg::Size_t mMaximumSize;
  bool mAppliesPreferredTrackTransform = false;
};

}  // namespace av
