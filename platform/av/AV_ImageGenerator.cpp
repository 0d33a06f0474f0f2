/*
 * Turns a decoded or rendered frame into an image, along one of two paths settled by which
 * constructor ran. For a movie, copyCGImageAtTime checks the time against the track's range, has
 * the decoder find the frame and hands it to Convert, which scales it, changes it to RGB and turns
 * it. For a composition, the time is snapped to the start of a frame and a CompositionRenderer_t
 * draws it, with RendererFor supplying one that suits the current maximum size. Decoder, scaler
 * and renderer are kept between calls and changed by them.
 */
#include "AV_ImageGenerator.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "AV_Asset.h"
#include "AV_CompositionRenderer.h"
#include "AV_FrameCompositor.h"
#include "AV_MutableComposition.h"
#include "AV_VideoComposition.h"
#include "AV_VideoDecoder.h"
#include "AV_MediaError.h"
#include "BASE_Utf.h"
#include "CG_Image.h"
#include "CG_ImageOrientation.h"

namespace av {

namespace av_image_generator {

// The parts are joined as UTF-8 and widened once, giving for example "The movie has no pictures:
// (memory)".
[[noreturn]] void Fail(MediaError_t::Kind_t kind, const std::string& what, const std::string& name) {
  BASE_THROW(MediaError_t, kind, base::string::FromUtf8(what + ": " + name));
}

// The photo orientation (1 to 8, see CG_ImageOrientation.h) that shows a stored picture as
// the transform does; 1 for transforms other than quarter turns and mirrorings.
int OrientationOf(const cg::AffineTransform_t& t) {
  const auto a = std::lround(t.a), b = std::lround(t.b), c = std::lround(t.c), d = std::lround(t.d);
  // Rounding alone would let scaled matrices pass: a = d = -1.2 rounds to -1 and would count as a
  // half turn. The translation is not looked at, since the turned picture fills its own image
  // anyway.
  if (std::fabs(t.a - a) > 1e-6 || std::fabs(t.b - b) > 1e-6 || std::fabs(t.c - c) > 1e-6 ||
      std::fabs(t.d - d) > 1e-6) {
    return cg::gcUprightOrientation;
  }
  struct Entry_t {
    long a, b, c, d;
    int orientation;
  };
  // Each row is a, b, c, d and the orientation they stand for. A movie with a = 0, b = 1, c = -1,
  // d = 0 matches the sixth row and gives 6, a quarter turn. Rows 5 to 8 have zeros on the
  // diagonal, so they swap width and height; Convert relies on that numbering.
  constexpr Entry_t kTable[] = {{1, 0, 0, 1, 1},  {-1, 0, 0, 1, 2}, {-1, 0, 0, -1, 3}, {1, 0, 0, -1, 4},
                                {0, 1, 1, 0, 5},  {0, 1, -1, 0, 6}, {0, -1, -1, 0, 7}, {0, -1, 1, 0, 8}};
  for (const Entry_t& e : kTable) {
    if (e.a == a && e.b == b && e.c == c && e.d == d) return e.orientation;
  }
  return cg::gcUprightOrientation;
}

}  // namespace av_image_generator

struct ImageGenerator_t::Impl_t {
  std::unique_ptr<ffmpeg::VideoDecoder_t> decoder;
  // Owned here and reused from one picture to the next; null until the first Convert, which
  // sws_freeContext accepts.
  SwsContext* scaler = nullptr;
  TimeRange_t range;
  cg::AffineTransform_t transform;

  ~Impl_t() { sws_freeContext(scaler); }

  const std::string& Name() const { return decoder->Path(); }

  // Sizes are worked out as the viewer sees the picture, then swapped back for scaling, because
  // the turn comes last. A 1920x1080 frame with orientation 6 and a maximum of 320x320 is shown as
  // 1080x1920; the scale is min(1, 320/1080, 320/1920) = 1/6, the result 180x320, and the scaler
  // writes 320x180 before the turn.
  cg::Image_t Convert(const AVFrame* frame, cg::Size_t maximum, bool applyTransform) {
    const int width = frame->width;
    const int height = frame->height;
    // Both sides must be positive before they are used as divisors below, and a negative format is
    // FFmpeg's mark for none.
    if (width <= 0 || height <= 0 || frame->format < 0) {
      av_image_generator::Fail(MediaError_t::Kind_t::noFrame, "The movie's picture has no size", Name());
    }
    const int orientation = applyTransform ? av_image_generator::OrientationOf(transform) : cg::gcUprightOrientation;
    const bool swapped = orientation >= 5;
    const double shownWidth = swapped ? height : width;
    const double shownHeight = swapped ? width : height;
    // Starting from 1 and taking minimums means a picture is never enlarged, whatever the maximum.
    double scale = 1;
    if (maximum.width > 0) scale = std::min(scale, maximum.width / shownWidth);
    if (maximum.height > 0) scale = std::min(scale, maximum.height / shownHeight);
    const double limit = cg::Image_t::MaxDimension;
    // The image class has its own largest side, which holds even when the caller sets no limit.
    scale = std::min({scale, limit / shownWidth, limit / shownHeight});
    // Rounding could leave a very flat picture without height: 10000x10 at a scale of 0.01 gives
    // 0.1, which becomes 1 and not 0.
    const int outWidth = std::max(1, static_cast<int>(std::lround(shownWidth * scale)));
    const int outHeight = std::max(1, static_cast<int>(std::lround(shownHeight * scale)));
    const int storedWidth = swapped ? outHeight : outWidth;
    const int storedHeight = swapped ? outWidth : outHeight;
    // Averaging over areas keeps fine detail from flickering into false patterns when shrinking.
    // As the scale is at most 1, bicubic serves only pictures that keep their size.
    const int flags = (storedWidth < width || storedHeight < height) ? SWS_AREA : SWS_BICUBIC;
    // The call returns the same context when nothing changed, and otherwise frees the old one and
    // makes another, so its result must replace the member even when it is null.
    scaler = sws_getCachedContext(scaler, width, height, static_cast<AVPixelFormat>(frame->format), storedWidth,
                                  storedHeight, AV_PIX_FMT_RGB32, flags, nullptr, nullptr, nullptr);
    if (scaler == nullptr) {
      av_image_generator::Fail(MediaError_t::Kind_t::noFrame, "The movie's picture format cannot be converted", Name());
    }
    // Set for every picture, because the cached context is matched by size, format and flags,
    // while the colour matrix and range come from the frame. The output is full range; 1 << 16 is
    // 1.0 in fixed point, leaving contrast and saturation unchanged.
    sws_setColorspaceDetails(scaler, sws_getCoefficients(ffmpeg::SwsColorspace(frame)),
                             ffmpeg::IsFullRange(frame) ? 1 : 0, sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16,
                             1 << 16);
    cg::Image_t image(storedWidth, storedHeight);
    // RGB32 is a packed format, so only the first plane and stride are used.
    uint8_t* planes[4] = {image.Data(), nullptr, nullptr, nullptr};
    int strides[4] = {image.Stride(), 0, 0, 0};
    sws_scale(scaler, frame->data, frame->linesize, 0, height, planes, strides);
    // Turning after scaling moves fewer pixels, and the values 5 to 8 exchange the sides back to
    // outWidth by outHeight.
    if (orientation != cg::gcUprightOrientation) return cg::Oriented(image, orientation);
    return image;
  }
};

// The checks come before the front track is used. mComposition stays null here, which is how
// copyCGImageAtTime recognises a movie.
ImageGenerator_t::ImageGenerator_t(const Asset_t& asset, Requests_t requests) : mImpl(std::make_unique<Impl_t>()) {
  const std::vector<const AssetTrack_t*> video = asset.tracksWithMediaType(MediaType_t::video);
  const std::string name = asset.path().empty() ? std::string("(memory)") : asset.path();
  if (video.empty()) av_image_generator::Fail(MediaError_t::Kind_t::noVideoTrack, "The movie has no pictures", name);
  if (asset.path().empty()) {
    av_image_generator::Fail(MediaError_t::Kind_t::unreadable, "Pictures are taken from movie files only", name);
  }
  Impl_t& impl = *mImpl;
  const AssetTrack_t& track = *video.front();
  impl.decoder = std::make_unique<ffmpeg::VideoDecoder_t>(
      asset.path(), track.streamIndex,
      requests == Requests_t::atStart ? ffmpeg::VideoDecoder_t::Threads_t::one : ffmpeg::VideoDecoder_t::Threads_t::frames);
  impl.range = track.timeRange;
  impl.transform = track.preferredTransform;
}

ImageGenerator_t::~ImageGenerator_t() = default;

// The renderer of a composition, made again at a smaller render size when a maximum size
// asks for one (the layers' transforms scaled alike).
struct ImageGenerator_t::CompositionImpl_t {
  // The renderer is declared after the two copies it is made from, so it is destroyed before them.
  MutableComposition_t composition;
  VideoComposition_t video;
  std::unique_ptr<CompositionRenderer_t> renderer;
  // The maximum size the current renderer was made for, not the size it draws. The constructor
  // sets {0, 0}, no limit, so a generator without a maximum never rebuilds.
  cg::Size_t renderedFor{-1, -1};

  CompositionImpl_t(const MutableComposition_t& c, const VideoComposition_t& v) : composition(c), video(v) {
    renderer = std::make_unique<CompositionRenderer_t>(composition, video);
    renderedFor = cg::Size_t{0, 0};
  }

  // Keeps one renderer at a time: another maximum replaces it, which ends the life of the
  // reference returned before. Each one is derived from the unscaled `video`, so rounding does not
  // build up over several changes. If making the new renderer throws, the old one and renderedFor
  // stay as they were.
  CompositionRenderer_t& RendererFor(cg::Size_t maximum) {
    if (maximum.width == renderedFor.width && maximum.height == renderedFor.height) return *renderer;
    const cg::Size_t size = video.renderSize;
    double scale = 1;
    if (maximum.width > 0) scale = std::min(scale, maximum.width / size.width);
    if (maximum.height > 0) scale = std::min(scale, maximum.height / size.height);
    VideoComposition_t scaled = video;
    const double width = std::max(1.0, std::round(size.width * scale));
    const double height = std::max(1.0, std::round(size.height * scale));
    // Taken from the rounded sides, so that layers fill the new size exactly. For 1920x1080 and a
    // maximum width of 500, the height 281.25 becomes 281, giving sx = 500/1920 and sy = 281/1080,
    // which differ slightly.
    const double sx = width / size.width, sy = height / size.height;
    scaled.renderSize = cg::Size_t{width, height};
    // Scales the result of the transform, not its input: a, c and tx make up x and take sx; b, d
    // and ty make up y and take sy.
    auto scaledTransform = [sx, sy](cg::AffineTransform_t t) {
      return cg::AffineTransform_t{t.a * sx, t.b * sy, t.c * sx, t.d * sy, t.tx * sx, t.ty * sy};
    };
    for (VideoCompositionInstruction_t& instruction : scaled.instructions) {
      for (VideoCompositionLayerInstruction_t& layer : instruction.layerInstructions) {
        // The layer is built anew through its setters, so a property added to layer instructions
        // must be copied here too, or it is lost whenever a maximum size is set.
        VideoCompositionLayerInstruction_t copy(layer.trackID());
        for (const TransformAtTime_t& set : layer.transforms()) copy.setTransform(scaledTransform(set.transform), set.time);
        for (const TransformRamp_t& ramp : layer.transformRamps()) {
          copy.setTransformRamp(scaledTransform(ramp.start), scaledTransform(ramp.end), ramp.timeRange);
        }
        for (const OpacityRamp_t& ramp : layer.opacityRamps()) copy.setOpacityRamp(ramp.start, ramp.end, ramp.timeRange);
        layer = std::move(copy);
      }
    }
    renderer = std::make_unique<CompositionRenderer_t>(composition, scaled);
    renderedFor = maximum;
    return *renderer;
  }
};

ImageGenerator_t::ImageGenerator_t(const MutableComposition_t& composition, const VideoComposition_t& videoComposition)
    : mComposition(std::make_unique<CompositionImpl_t>(composition, videoComposition)) {}

// The frame's index is found in seconds, but the time handed on is a whole multiple of the frame
// duration, so it carries no rounding error. At 30 frames a second and a duration of 2 s, a
// request for 2 s becomes 1.999999999 s, index 59, and so 59/30 s.
cg::Image_t ImageGenerator_t::copyCompositionImageAtTime(Time_t requestedTime, Time_t* actualTime) {
  CompositionRenderer_t& renderer = mComposition->RendererFor(mMaximumSize);
  const Time_t duration = renderer.duration();
  if (!requestedTime.IsNumeric() || Compare(requestedTime, gcTimeZero) < 0 || Compare(requestedTime, duration) > 0) {
    BASE_THROW(MediaError_t, MediaError_t::Kind_t::noFrame,
               L"The composition has no picture at the time asked for");
  }
  // The start of the frame that holds the time; the end of the composition gives its last frame.
  const Time_t step = renderer.frameDuration();
  const double seconds = std::min(GetSeconds(requestedTime), GetSeconds(duration) - 1e-9);
  // The small addition lifts a quotient such as 6.9999999999, from a request exactly on frame 7,
  // to its own frame.
  const auto index = static_cast<int64_t>(std::floor(seconds / GetSeconds(step) + 1e-9));
  Time_t shown = Time_t::Make(step.value * std::max<int64_t>(0, index), step.timescale);
  // With frames longer than a second that addition can outweigh the nanosecond taken off above and
  // reach the end itself; this steps back one frame.
  if (Compare(shown, duration) >= 0) shown = Time_t::Make(step.value * std::max<int64_t>(0, index - 1), step.timescale);
  cg::Image_t image;
  renderer.RenderFrame(shown, image);
  if (actualTime != nullptr) *actualTime = shown;
  return image;
}

cg::Image_t ImageGenerator_t::copyCGImageAtTime(Time_t requestedTime, Time_t* actualTime) {
  if (mComposition != nullptr) return copyCompositionImageAtTime(requestedTime, actualTime);
  Impl_t& impl = *mImpl;
  const std::string& name = impl.Name();
  // Both ends of the range are allowed. The comparison needs a numeric time with a positive
  // timescale, so those are tested first.
  if (!requestedTime.IsNumeric() || requestedTime.timescale <= 0 || Compare(requestedTime, impl.range.start) < 0 ||
      Compare(requestedTime, GetEnd(impl.range)) > 0) {
    av_image_generator::Fail(MediaError_t::Kind_t::noFrame, "The movie has no picture at the time asked for", name);
  }
  Time_t shownTime;
  // The frame is not freed here; Convert copies its pixels into the image.
  const AVFrame* shown = impl.decoder->FrameAt(requestedTime, &shownTime);
  cg::Image_t image = impl.Convert(shown, mMaximumSize, mAppliesPreferredTrackTransform);
  // Written only once the picture exists, so a failed call leaves the caller's value alone.
  if (actualTime != nullptr) *actualTime = shownTime;
  return image;
}

}  // namespace av
