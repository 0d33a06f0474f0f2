#include "AV_FrameCompositor.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>

#include "AV_MediaError.h"
#include "AV_YuvToRgb.h"
#include "BASE_Utf.h"
#include "CG_Image.h"

namespace av::ffmpeg {

bool IsFullRange(const AVFrame* frame) {
  switch (frame->format) {
    case AV_PIX_FMT_YUVJ420P:
    case AV_PIX_FMT_YUVJ422P:
    case AV_PIX_FMT_YUVJ444P:
    case AV_PIX_FMT_YUVJ440P:
    case AV_PIX_FMT_YUVJ411P:
      return true;
    default:
      return frame->color_range == AVCOL_RANGE_JPEG;
  }
}

int SwsColorspace(const AVFrame* frame) {
  return frame->colorspace >= 0 && frame->colorspace <= AVCOL_SPC_BT2020_CL ? frame->colorspace : SWS_CS_DEFAULT;
}

namespace av_frame_compositor {

constexpr double kPixelSlack = 1e-3;
constexpr uint32_t kOpaqueBlack = 0xFF000000u;

bool NearInteger(double v) { return std::fabs(v - std::round(v)) < kPixelSlack; }

// The opacity as a weight of 0 to 256.
unsigned Weight(float opacity) {
  const float clamped = std::clamp(opacity, 0.0f, 1.0f);
  return static_cast<unsigned>(std::lround(clamped * 256.0f));
}

// Each channel (s * w + d * (256 - w)) / 256 rounded, w of 0..256, two channels a
// multiplication (no carry: each 16-bit lane holds at most 255 * 256 + 128). For an
// opaque source this is the source over the destination at opacity w / 256; on
// premultiplied pixels it is also their linear interpolation.
inline uint32_t Lerp(uint32_t s, uint32_t d, unsigned w) {
  const unsigned v = 256 - w;
  const uint32_t rb = (((s & 0x00FF00FFu) * w + (d & 0x00FF00FFu) * v + 0x00800080u) >> 8) & 0x00FF00FFu;
  const uint32_t ag = ((((s >> 8) & 0x00FF00FFu) * w + ((d >> 8) & 0x00FF00FFu) * v + 0x00800080u)) & 0xFF00FF00u;
  return rb | ag;
}

// A premultiplied source, already weighted, over the destination.
inline uint32_t Over(uint32_t s, uint32_t d) {
  const unsigned keep = 255 - (s >> 24);
  const uint32_t rb = (((d & 0x00FF00FFu) * keep + 0x00800080u) >> 8) & 0x00FF00FFu;
  const uint32_t ag = ((((d >> 8) & 0x00FF00FFu) * keep + 0x00800080u)) & 0xFF00FF00u;
  return s + (rb | ag);
}

}  // namespace av_frame_compositor

struct FrameCompositor_t::Impl_t {
  // A few converters, one per conversion seen lately (two layers of different sizes each
  // keep theirs).
  struct Converter_t {
    SwsContext* context = nullptr;
    int srcWidth = 0, srcHeight = 0, srcFormat = -1, dstWidth = 0, dstHeight = 0;
    int colorspace = -1, fullRange = -1;
    unsigned lastUse = 0;
  };
  static constexpr int kConverters = 4;
  Converter_t converters[kConverters];
  unsigned uses = 0;
  cg::Image_t scratch;

  ~Impl_t() {
    for (Converter_t& c : converters) sws_freeContext(c.context);
  }

  SwsContext* ConverterFor(const AVFrame* frame, int width, int height) {
    using namespace av_frame_compositor;
    const int colorspace = SwsColorspace(frame);
    const int fullRange = IsFullRange(frame) ? 1 : 0;
    Converter_t* slot = &converters[0];
    for (Converter_t& c : converters) {
      if (c.context != nullptr && c.srcWidth == frame->width && c.srcHeight == frame->height &&
          c.srcFormat == frame->format && c.dstWidth == width && c.dstHeight == height &&
          c.colorspace == colorspace && c.fullRange == fullRange) {
        c.lastUse = ++uses;
        return c.context;
      }
      if (c.lastUse < slot->lastUse) slot = &c;
    }
    sws_freeContext(slot->context);
    *slot = Converter_t{};
    // swscale's own fast conversion to RGB (as ffmpeg converts by default). Interpolating
    // the chroma to every pixel with accurate rounding looks a little better at colour
    // edges but costs some 25 times as much, more than decoding the frame.
    const int flags = (width < frame->width || height < frame->height) ? SWS_AREA : SWS_BICUBIC;
    slot->context = sws_getContext(frame->width, frame->height, static_cast<AVPixelFormat>(frame->format), width,
                                   height, AV_PIX_FMT_RGB32, flags, nullptr, nullptr, nullptr);
    if (slot->context == nullptr) {
      BASE_THROW(MediaError_t, MediaError_t::Kind_t::noFrame,
                 base::string::FromUtf8("The movie's picture format cannot be converted"));
    }
    sws_setColorspaceDetails(slot->context, sws_getCoefficients(colorspace), fullRange,
                             sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
    slot->srcWidth = frame->width;
    slot->srcHeight = frame->height;
    slot->srcFormat = frame->format;
    slot->dstWidth = width;
    slot->dstHeight = height;
    slot->colorspace = colorspace;
    slot->fullRange = fullRange;
    slot->lastUse = ++uses;
    return slot->context;
  }

  // The frame converted to `width` x `height` opaque pixels at `pixels` (rows `stride` apart).
  void Convert(const AVFrame* frame, int width, int height, unsigned char* pixels, int stride) {
    using namespace av_frame_compositor;
    // Camera footage (4:2:0 of video range, shown at its own size) by the vector conversion
    // where the processor has it: the same pixels as swscale's, give or take one step of
    // rounding, in about half the time.
    if (frame->format == AV_PIX_FMT_YUV420P && width == frame->width && height == frame->height &&
        !IsFullRange(frame) && FastYuv420ToRgb32Available()) {
      const int* weights = sws_getCoefficients(SwsColorspace(frame));
      const YuvMatrix_t matrix{weights[0], weights[1], weights[2], weights[3]};
      const uint8_t* planes[3] = {frame->data[0], frame->data[1], frame->data[2]};
      const int strides[3] = {frame->linesize[0], frame->linesize[1], frame->linesize[2]};
      if (strides[0] > 0 && strides[1] > 0 && strides[2] > 0) {
        ConvertYuv420ToRgb32(planes, strides, width, height, matrix, pixels, stride);
        return;
      }
    }
    SwsContext* context = ConverterFor(frame, width, height);
    uint8_t* planes[4] = {pixels, nullptr, nullptr, nullptr};
    int strides[4] = {stride, 0, 0, 0};
    sws_scale(context, frame->data, frame->linesize, 0, frame->height, planes, strides);
  }

  cg::Image_t& Scratch(int width, int height) {
    if (scratch.Width() != width || scratch.Height() != height) scratch = cg::Image_t(width, height);
    return scratch;
  }

  // A transform that only scales (by positive factors) and moves, onto whole pixels.
  static bool AxisAligned(const cg::AffineTransform_t& t, const AVFrame* frame) {
    using namespace av_frame_compositor;
    if (std::fabs(t.b) > 1e-9 || std::fabs(t.c) > 1e-9 || t.a <= 0 || t.d <= 0) return false;
    const double width = t.a * frame->width, height = t.d * frame->height;
    return NearInteger(t.tx) && NearInteger(t.ty) && NearInteger(width) && NearInteger(height) &&
           std::round(width) >= 1 && std::round(height) >= 1 && width <= cg::Image_t::MaxDimension &&
           height <= cg::Image_t::MaxDimension;
  }

  void DrawAxisAligned(const LayerFrame_t& layer, cg::Image_t& output) {
    using namespace av_frame_compositor;
    const cg::AffineTransform_t& t = layer.transform;
    const int x0 = static_cast<int>(std::lround(t.tx)), y0 = static_cast<int>(std::lround(t.ty));
    const int width = static_cast<int>(std::lround(t.a * layer.frame->width));
    const int height = static_cast<int>(std::lround(t.d * layer.frame->height));
    const int left = std::max(0, x0), top = std::max(0, y0);
    const int right = std::min(output.Width(), x0 + width), bottom = std::min(output.Height(), y0 + height);
    if (left >= right || top >= bottom) return;
    const unsigned weight = Weight(layer.opacity);
    if (weight == 0) return;
    if (weight == 256 && left == x0 && top == y0 && right == x0 + width && bottom == y0 + height) {
      // Fully inside and opaque: converted straight into place.
      Convert(layer.frame, width, height, output.Data() + static_cast<size_t>(top) * output.Stride() + left * 4,
              output.Stride());
      return;
    }
    cg::Image_t& picture = Scratch(width, height);
    Convert(layer.frame, width, height, picture.Data(), picture.Stride());
    for (int y = top; y < bottom; ++y) {
      const uint32_t* from = picture.Row(y - y0) + (left - x0);
      uint32_t* to = output.Row(y) + left;
      if (weight == 256) {
        std::memcpy(to, from, static_cast<size_t>(right - left) * 4);
      } else {
        for (int x = 0; x < right - left; ++x) to[x] = Lerp(from[x], to[x], weight);
      }
    }
  }

  // Any other transform: the picture converted at its own size, then each covered output
  // pixel sampled bilinearly through the inverse transform (outside the picture counts as
  // transparent, so the edges are smooth).
  void DrawTransformed(const LayerFrame_t& layer, cg::Image_t& output) {
    using namespace av_frame_compositor;
    const cg::AffineTransform_t& t = layer.transform;
    const double det = t.a * t.d - t.b * t.c;
    const unsigned weight = Weight(layer.opacity);
    if (!std::isfinite(det) || std::fabs(det) < 1e-12 || weight == 0) return;
    const int fw = layer.frame->width, fh = layer.frame->height;
    cg::Image_t& picture = Scratch(fw, fh);
    Convert(layer.frame, fw, fh, picture.Data(), picture.Stride());
    // Inverse: u = ia*x + ic*y + itx, v = ib*x + id*y + ity.
    const double ia = t.d / det, ib = -t.b / det, ic = -t.c / det, id = t.a / det;
    const double itx = -(ia * t.tx + ic * t.ty), ity = -(ib * t.tx + id * t.ty);
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    for (const auto& corner : {cg::Point_t{0, 0}, cg::Point_t{double(fw), 0}, cg::Point_t{0, double(fh)},
                               cg::Point_t{double(fw), double(fh)}}) {
      const cg::Point_t p = t.Apply(corner);
      minX = std::min(minX, p.x), maxX = std::max(maxX, p.x), minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
    const int left = std::max(0, static_cast<int>(std::floor(minX)));
    const int top = std::max(0, static_cast<int>(std::floor(minY)));
    const int right = std::min(output.Width(), static_cast<int>(std::ceil(maxX)));
    const int bottom = std::min(output.Height(), static_cast<int>(std::ceil(maxY)));
    auto texel = [&](int x, int y) -> uint32_t {
      if (x < 0 || y < 0 || x >= fw || y >= fh) return 0;
      return picture.Row(y)[x];
    };
    for (int y = top; y < bottom; ++y) {
      uint32_t* row = output.Row(y);
      for (int x = left; x < right; ++x) {
        const double cx = x + 0.5, cy = y + 0.5;
        const double u = ia * cx + ic * cy + itx - 0.5, v = ib * cx + id * cy + ity - 0.5;
        if (u <= -1 || v <= -1 || u >= fw || v >= fh) continue;
        const int u0 = static_cast<int>(std::floor(u)), v0 = static_cast<int>(std::floor(v));
        const unsigned fu = static_cast<unsigned>(std::lround((u - u0) * 256));
        const unsigned fv = static_cast<unsigned>(std::lround((v - v0) * 256));
        const uint32_t topMix = Lerp(texel(u0 + 1, v0), texel(u0, v0), fu);
        const uint32_t bottomMix = Lerp(texel(u0 + 1, v0 + 1), texel(u0, v0 + 1), fu);
        const uint32_t sample = Lerp(bottomMix, topMix, fv);
        row[x] = Over(Lerp(sample, 0, weight), row[x]);
      }
    }
  }

};

FrameCompositor_t::FrameCompositor_t() : mImpl(std::make_unique<Impl_t>()) {}
FrameCompositor_t::~FrameCompositor_t() = default;

void FrameCompositor_t::Composite(const std::vector<LayerFrame_t>& layers, cg::Image_t& output) {
  using namespace av_frame_compositor;
  // Layers under an opaque one that covers the whole output are not drawn, nor is the
  // black under them.
  auto covers = [&output](const LayerFrame_t& layer) {
    if (layer.frame == nullptr || Weight(layer.opacity) < 256 || !Impl_t::AxisAligned(layer.transform, layer.frame)) {
      return false;
    }
    const cg::AffineTransform_t& t = layer.transform;
    return std::lround(t.tx) <= 0 && std::lround(t.ty) <= 0 &&
           std::lround(t.tx + t.a * layer.frame->width) >= output.Width() &&
           std::lround(t.ty + t.d * layer.frame->height) >= output.Height();
  };
  std::size_t first = layers.size();
  while (first > 0 && !covers(layers[first - 1])) --first;
  if (first == 0) {
    for (int y = 0; y < output.Height(); ++y) std::fill_n(output.Row(y), output.Width(), kOpaqueBlack);
  } else {
    --first;
  }
  for (std::size_t i = first; i < layers.size(); ++i) {
    const LayerFrame_t& layer = layers[i];
    if (layer.frame == nullptr || layer.frame->width <= 0 || layer.frame->height <= 0) continue;
    if (Impl_t::AxisAligned(layer.transform, layer.frame)) {
      mImpl->DrawAxisAligned(layer, output);
    } else {
      mImpl->DrawTransformed(layer, output);
    }
  }
}

}  // namespace av::ffmpeg
