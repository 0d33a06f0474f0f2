// Rendering a composition's pictures through a video composition: for a movie time, each
// layer of the instruction that holds the time shows the frame of its track's segment there
// (rate scaling included), placed by the layer's transform (y down) and faded by its
// opacity, over black, in a premultiplied ARGB32 frame of the render size.
//
// CompositionRenderer_t renders single frames on the calling thread (frame capture,
// thumbnails, the image generator). CompositionFrameSource_t renders every frame of a time
// range in order on threads of its own: one thread decodes the frames that frame n + 1
// needs while workers composite frames n, n - 1, ..., with bounded queues between them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "AV_Time.h"
#include "AV_TimeRange.h"
#include "CG_Geometry.h"

struct AVFrame;

namespace cg {
class Image_t;
}

namespace av {

class MutableComposition_t;
struct VideoComposition_t;

class CompositionRenderer_t {
 public:
  // Takes copies of both. MediaError_t invalidComposition: an empty composition, a render
  // size or frame duration that is not positive, a segment whose source range lies outside
  // its source track (beyond two frames of slack); unreadable when a source file is missing.
  CompositionRenderer_t(const MutableComposition_t& composition, const VideoComposition_t& videoComposition);
  ~CompositionRenderer_t();
  CompositionRenderer_t(const CompositionRenderer_t&) = delete;
  CompositionRenderer_t& operator=(const CompositionRenderer_t&) = delete;

  cg::Size_t renderSize() const;
  Time_t frameDuration() const;
  Time_t duration() const;

  // The frame at the time, into `frame`: drawn into its pixels (which may be the caller's
  // own memory) when it has the render size, else replaced by a new image of that size.
  // MediaError_t noFrame for a time that is not numeric or lies outside the composition;
  // the decoders' errors (unreadable, damaged) when a source cannot be read there.
  // `stop`, when given, is asked between the packets decoded: when it answers true the
  // rendering ends early, `frame` is left as it is, and the call returns false.
  bool RenderFrame(Time_t time, cg::Image_t& frame, const std::function<bool()>* stop = nullptr);

 private:
  struct Impl_t;
  std::unique_ptr<Impl_t> mImpl;
};

// The pixels a frame source makes: premultiplied ARGB32 images, or planar 4:2:0 frames of
// video range by the BT.601 matrix (the encoder's form), in which a frame that shows one
// opaque picture of a BT.601 source at its own size is that picture's copy and any other
// frame is composited in ARGB32 and converted.
enum class FramePixels_t { argb32, yuv420 };

class CompositionFrameSource_t {
 public:
  // Starts rendering the frames at range.start, range.start + frameDuration, ... before the
  // range's end (clipped to the composition). `workers` compositing threads (0: about half
  // the cores the process may run on, a quarter and at most two for 4:2:0 frames); `depth`
  // frames at most are decoded or rendered ahead of the reader
  // (0: twice the workers). Errors as for CompositionRenderer_t, and invalidComposition for
  // a range that is not numeric or holds no frame.
  CompositionFrameSource_t(const MutableComposition_t& composition, const VideoComposition_t& videoComposition,
                           TimeRange_t range, int workers = 0, int depth = 0,
                           FramePixels_t pixels = FramePixels_t::argb32);
  // Cancels and waits for the threads.
  ~CompositionFrameSource_t();
  CompositionFrameSource_t(const CompositionFrameSource_t&) = delete;
  CompositionFrameSource_t& operator=(const CompositionFrameSource_t&) = delete;

  // The number of frames the range gives.
  std::size_t frameCount() const;
  // The packets of the sources' pictures sent to decoders so far (decoding runs a few
  // frames ahead of the reader): a composition played through sends each packet of the
  // parts it shows once.
  int64_t packetsDecoded() const;
  // The next frame in time order into `frame` and its time into `time`; false after the
  // last one or after Cancel. A frame passed in of the render size is reused for a later
  // frame. Rethrows the first error of the rendering threads.
  bool Next(cg::Image_t& frame, Time_t& time);
  // The same for a source of 4:2:0 frames: a frame passed in that no one else refers to is
  // reused for a later frame.
  bool Next(std::shared_ptr<AVFrame>& frame, Time_t& time);
  // Stops the threads soon; Next gives false from then on. Safe from any thread.
  void Cancel();

 private:
  struct Impl_t;
  std::unique_ptr<Impl_t> mImpl;
};

}  // namespace av
