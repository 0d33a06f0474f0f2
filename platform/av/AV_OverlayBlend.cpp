#include "AV_OverlayBlend.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

#include <algorithm>

#include "AV_SampleBuffer.h"
#include "CG_DrawnTiles.h"
#include "CG_Image.h"

namespace av {

namespace av_overlay_blend {

// The weights of the BT.601 conversion of video range (times 32768), as the conversion of
// frames for the encoder has them: luma from one pixel with 15 fraction bits, chroma from
// the sum of four with 17.
constexpr int kYR = 8414, kYG = 16519, kYB = 3208;
constexpr int kUR = -4857, kUG = -9535, kUB = 14392;
constexpr int kVR = 14392, kVG = -12052, kVB = -2341;

inline int Channel(uint32_t pixel, int shift) { return static_cast<int>((pixel >> shift) & 255); }

inline uint8_t Clamp(int64_t value) { return static_cast<uint8_t>(std::clamp<int64_t>(value, 0, 255)); }

// Luma y under a premultiplied pixel p: y kept by (255 - alpha) / 255 (about its black of
// 16), plus the pixel's own luma.
inline uint8_t BlendLuma(uint8_t y, uint32_t p) {
  const int alpha = Channel(p, 24);
  if (alpha == 0 && (p & 0xFFFFFFu) == 0) return y;
  const int64_t kept = (static_cast<int64_t>(y - 16) * (255 - alpha) * 32768 + 127) / 255;
  const int64_t own = kYR * Channel(p, 16) + kYG * Channel(p, 8) + kYB * Channel(p, 0);
  return Clamp((kept + own + (16 << 15) + (1 << 14)) >> 15);
}

// A chroma sample under four pixels: kept by the mean of (255 - alpha) / 255 about its zero
// of 128, plus the pixels' own chroma from their sum.
inline uint8_t BlendChroma(uint8_t c, int alphaSum, int r, int g, int b, int wr, int wg, int wb) {
  const int64_t kept = (static_cast<int64_t>(c - 128) * (1020 - alphaSum) * 131072 + 510) / 1020;
  const int64_t own = static_cast<int64_t>(wr) * r + static_cast<int64_t>(wg) * g + static_cast<int64_t>(wb) * b;
  return Clamp((kept + own + (128 << 17) + (1 << 16)) >> 17);
}

}  // namespace av_overlay_blend

namespace ffmpeg {

void BlendRgb32OverYuv420(const uint8_t* pixels, int stride, int left, int top, int right, int bottom, int width,
                          int height, uint8_t* const planes[3], const int strides[3]) {
  using namespace av_overlay_blend;
  right = std::min(right, width);
  bottom = std::min(bottom, height);
  for (int y = top; y < bottom; y += 2) {
    const int y1 = std::min(y + 1, height - 1);
    const auto* row0 = reinterpret_cast<const uint32_t*>(pixels + static_cast<std::ptrdiff_t>(y) * stride);
    const auto* row1 = reinterpret_cast<const uint32_t*>(pixels + static_cast<std::ptrdiff_t>(y1) * stride);
    uint8_t* luma0 = planes[0] + static_cast<std::ptrdiff_t>(y) * strides[0];
    uint8_t* luma1 = planes[0] + static_cast<std::ptrdiff_t>(y1) * strides[0];
    uint8_t* cb = planes[1] + static_cast<std::ptrdiff_t>(y / 2) * strides[1];
    uint8_t* cr = planes[2] + static_cast<std::ptrdiff_t>(y / 2) * strides[2];
    for (int x = left; x < right; x += 2) {
      const int x1 = std::min(x + 1, width - 1);
      const uint32_t p00 = row0[x], p01 = row0[x1], p10 = row1[x], p11 = row1[x1];
      if ((p00 | p01 | p10 | p11) == 0) continue;
      // Computed from the samples before any is written (an odd edge repeats its last one).
      const uint8_t y00 = BlendLuma(luma0[x], p00), y01 = BlendLuma(luma0[x1], p01);
      const uint8_t y10 = BlendLuma(luma1[x], p10), y11 = BlendLuma(luma1[x1], p11);
      luma0[x] = y00, luma0[x1] = y01, luma1[x] = y10, luma1[x1] = y11;
      int a = 0, r = 0, g = 0, b = 0;
      for (uint32_t p : {p00, p01, p10, p11}) {
        a += Channel(p, 24), r += Channel(p, 16), g += Channel(p, 8), b += Channel(p, 0);
      }
      cb[x / 2] = BlendChroma(cb[x / 2], a, r, g, b, kUR, kUG, kUB);
      cr[x / 2] = BlendChroma(cr[x / 2], a, r, g, b, kVR, kVG, kVB);
    }
  }
}

}  // namespace ffmpeg

bool BlendOverlay(const cg::Image_t& overlay, const cg::DrawnTiles_t& tiles, SampleBuffer_t& frame) {
  AVFrame* yuv = frame.yuv.get();
  if (yuv == nullptr || yuv->format != AV_PIX_FMT_YUV420P || yuv->width != overlay.Width() ||
      yuv->height != overlay.Height() || tiles.Columns() * cg::DrawnTiles_t::kTile < overlay.Width() ||
      tiles.Rows() * cg::DrawnTiles_t::kTile < overlay.Height()) {
    return false;
  }
  uint8_t* const planes[3] = {yuv->data[0], yuv->data[1], yuv->data[2]};
  const int strides[3] = {yuv->linesize[0], yuv->linesize[1], yuv->linesize[2]};
  constexpr int kTile = cg::DrawnTiles_t::kTile;
  for (int row = 0; row < tiles.Rows(); ++row) {
    for (int column = 0; column < tiles.Columns();) {
      if (!tiles.Drawn(column, row)) {
        ++column;
        continue;
      }
      // A run of drawn tiles in one go.
      int end = column + 1;
      while (end < tiles.Columns() && tiles.Drawn(end, row)) ++end;
      ffmpeg::BlendRgb32OverYuv420(overlay.Data(), overlay.Stride(), column * kTile, row * kTile, end * kTile,
                                   (row + 1) * kTile, yuv->width, yuv->height, planes, strides);
      column = end;
    }
  }
  return true;
}

bool DrawOverlay(SampleBuffer_t& frame, cg::Image_t& overlay, cg::DrawnTiles_t& tiles,
                 const std::function<void(cg::Image_t& overlay)>& draw) {
  const AVFrame* yuv = frame.yuv.get();
  if (yuv == nullptr || yuv->format != AV_PIX_FMT_YUV420P || yuv->width <= 0 || yuv->height <= 0) return false;
  if (overlay.Width() != yuv->width || overlay.Height() != yuv->height || overlay.Borrowed()) {
    overlay = cg::Image_t(yuv->width, yuv->height);
  }
  tiles.Clear(overlay);
  try {
    draw(overlay);
  } catch (...) {
    // What was drawn before the failure is not marked: the next frame clears the whole.
    tiles = cg::DrawnTiles_t();
    throw;
  }
  tiles.Find(overlay);
  return BlendOverlay(overlay, tiles, frame);
}

}  // namespace av
