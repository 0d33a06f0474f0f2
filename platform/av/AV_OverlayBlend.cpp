#include "AV_OverlayBlend.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

#include <algorithm>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define AV_OVERLAY_BLEND_VECTOR 1
#else
#define AV_OVERLAY_BLEND_VECTOR 0
#endif

#include "AV_SampleBuffer.h"
#include "CG_Context.h"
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

inline uint8_t Clamp(int value) { return static_cast<uint8_t>(std::clamp(value, 0, 255)); }

// The kept share's factor: 32768 / 255 for luma (15 fraction bits, one alpha) and
// 131072 / 1020 for chroma (17 bits, four alphas) are both 128.50196, taken as 32897 / 256
// and multiplied by the transparency first: off by less than a hundredth of a step, in
// 32-bit integers, without a division.
constexpr int kKeep = 32897;

// Luma y under a premultiplied pixel p: y kept by (255 - alpha) / 255 (about its black of
// 16), plus the pixel's own luma.
inline uint8_t BlendLuma(uint8_t y, uint32_t p) {
  const int alpha = Channel(p, 24);
  const int kept = (y - 16) * (((255 - alpha) * kKeep) >> 8);
  const int own = kYR * Channel(p, 16) + kYG * Channel(p, 8) + kYB * Channel(p, 0);
  return Clamp((kept + own + (16 << 15) + (1 << 14)) >> 15);
}

// A chroma sample under four pixels: kept by the mean of (255 - alpha) / 255 about its zero
// of 128, plus the pixels' own chroma from their sum.
inline uint8_t BlendChroma(uint8_t c, int alphaSum, int r, int g, int b, int wr, int wg, int wb) {
  const int kept = (c - 128) * (((1020 - alphaSum) * kKeep) >> 8);
  const int own = wr * r + wg * g + wb * b;
  return Clamp((kept + own + (128 << 17) + (1 << 16)) >> 17);
}


#if AV_OVERLAY_BLEND_VECTOR

// Eight pixels of two rows (four chroma samples) at once, as the scalar code computes them.
__attribute__((target("avx2"))) inline __m256i Lane(__m256i p, int shift) {
  return _mm256_and_si256(_mm256_srli_epi32(p, shift), _mm256_set1_epi32(255));
}

__attribute__((target("avx2"))) inline __m256i LumaOf(__m256i p, const uint8_t* luma) {
  const __m256i y = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(luma)));
  const __m256i alpha = _mm256_srli_epi32(p, 24);
  const __m256i factor =
      _mm256_srli_epi32(_mm256_mullo_epi32(_mm256_sub_epi32(_mm256_set1_epi32(255), alpha), _mm256_set1_epi32(kKeep)), 8);
  __m256i sum = _mm256_mullo_epi32(_mm256_sub_epi32(y, _mm256_set1_epi32(16)), factor);
  sum = _mm256_add_epi32(sum, _mm256_mullo_epi32(Lane(p, 16), _mm256_set1_epi32(kYR)));
  sum = _mm256_add_epi32(sum, _mm256_mullo_epi32(Lane(p, 8), _mm256_set1_epi32(kYG)));
  sum = _mm256_add_epi32(sum, _mm256_mullo_epi32(Lane(p, 0), _mm256_set1_epi32(kYB)));
  return _mm256_srai_epi32(_mm256_add_epi32(sum, _mm256_set1_epi32((16 << 15) + (1 << 14))), 15);
}

// Eight 32-bit values saturated to bytes, stored.
__attribute__((target("avx2"))) inline void Store8(__m256i v, uint8_t* to) {
  const __m128i words = _mm_packus_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(to), _mm_packus_epi16(words, words));
}

// The chroma samples of four blocks: the block sums sit in the even 32-bit lanes.
__attribute__((target("avx2"))) inline void Chroma4(const uint8_t* from, uint8_t* to, __m256i alpha, __m256i r,
                                                    __m256i g, __m256i b, int wr, int wg, int wb) {
  int32_t four;
  std::memcpy(&four, from, 4);
  const __m256i c = _mm256_cvtepu8_epi64(_mm_cvtsi32_si128(four));
  const __m256i factor =
      _mm256_srli_epi32(_mm256_mullo_epi32(_mm256_sub_epi32(_mm256_set1_epi32(1020), alpha), _mm256_set1_epi32(kKeep)), 8);
  __m256i sum = _mm256_mullo_epi32(_mm256_sub_epi32(c, _mm256_set1_epi32(128)), factor);
  sum = _mm256_add_epi32(sum, _mm256_mullo_epi32(r, _mm256_set1_epi32(wr)));
  sum = _mm256_add_epi32(sum, _mm256_mullo_epi32(g, _mm256_set1_epi32(wg)));
  sum = _mm256_add_epi32(sum, _mm256_mullo_epi32(b, _mm256_set1_epi32(wb)));
  sum = _mm256_srai_epi32(_mm256_add_epi32(sum, _mm256_set1_epi32((128 << 17) + (1 << 16))), 17);
  const __m256i even = _mm256_permutevar8x32_epi32(sum, _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6));
  const __m128i words = _mm_packus_epi32(_mm256_castsi256_si128(even), _mm256_castsi256_si128(even));
  const int32_t bytes = _mm_cvtsi128_si32(_mm_packus_epi16(words, words));
  std::memcpy(to, &bytes, 4);
}

// The sums of the channel over each 2x2 block, in the even lanes.
__attribute__((target("avx2"))) inline __m256i BlockSums(__m256i top, __m256i bottom) {
  const __m256i both = _mm256_add_epi32(top, bottom);
  return _mm256_add_epi32(both, _mm256_srli_epi64(both, 32));
}

template <bool kClear>
__attribute__((target("avx2"))) void BlendStepAvx2(uint32_t* row0, uint32_t* row1, uint8_t* luma0, uint8_t* luma1,
                                                   uint8_t* cb, uint8_t* cr) {
  const __m256i p0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row0));
  const __m256i p1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row1));
  const __m256i any = _mm256_or_si256(p0, p1);
  if (_mm256_testz_si256(any, any)) return;
  if constexpr (kClear) {
    // The pixels are in registers now: cleared for the next frame while their lines are at hand.
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(row0), _mm256_setzero_si256());
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(row1), _mm256_setzero_si256());
  }
  // Both rows from the samples before either is written (an odd last row repeats itself).
  const __m256i y0 = LumaOf(p0, luma0), y1 = LumaOf(p1, luma1);
  Store8(y0, luma0);
  Store8(y1, luma1);
  const __m256i alpha = BlockSums(_mm256_srli_epi32(p0, 24), _mm256_srli_epi32(p1, 24));
  const __m256i r = BlockSums(Lane(p0, 16), Lane(p1, 16));
  const __m256i g = BlockSums(Lane(p0, 8), Lane(p1, 8));
  const __m256i b = BlockSums(Lane(p0, 0), Lane(p1, 0));
  Chroma4(cb, cb, alpha, r, g, b, kUR, kUG, kUB);
  Chroma4(cr, cr, alpha, r, g, b, kVR, kVG, kVB);
}

bool HasAvx2() {
  static const bool avx2 = __builtin_cpu_supports("avx2");
  return avx2;
}

#endif

// The blend of the rectangle; with kClear every overlay pixel it reads is left transparent
// (pixels that are transparent already are not written).
template <bool kClear>
void BlendRect(uint8_t* pixels, int stride, int left, int top, int right, int bottom, int width, int height,
               uint8_t* const planes[3], const int strides[3]) {
  right = std::min(right, width);
  bottom = std::min(bottom, height);
  for (int y = top; y < bottom; y += 2) {
    const int y1 = std::min(y + 1, height - 1);
    auto* row0 = reinterpret_cast<uint32_t*>(pixels + static_cast<std::ptrdiff_t>(y) * stride);
    auto* row1 = reinterpret_cast<uint32_t*>(pixels + static_cast<std::ptrdiff_t>(y1) * stride);
    uint8_t* luma0 = planes[0] + static_cast<std::ptrdiff_t>(y) * strides[0];
    uint8_t* luma1 = planes[0] + static_cast<std::ptrdiff_t>(y1) * strides[0];
    uint8_t* cb = planes[1] + static_cast<std::ptrdiff_t>(y / 2) * strides[1];
    uint8_t* cr = planes[2] + static_cast<std::ptrdiff_t>(y / 2) * strides[2];
    int x = left;
#if AV_OVERLAY_BLEND_VECTOR
    if (HasAvx2()) {
      for (; x + 8 <= right; x += 8) {
        BlendStepAvx2<kClear>(row0 + x, row1 + x, luma0 + x, luma1 + x, cb + x / 2, cr + x / 2);
      }
    }
#endif
    for (; x < right; x += 2) {
      const int x1 = std::min(x + 1, width - 1);
      const uint32_t p00 = row0[x], p01 = row0[x1], p10 = row1[x], p11 = row1[x1];
      if ((p00 | p01 | p10 | p11) == 0) continue;
      if constexpr (kClear) row0[x] = row0[x1] = row1[x] = row1[x1] = 0;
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

// The drawn tiles' runs of each row blended (and with kClear cleared); false as BlendOverlay.
template <bool kClear>
bool BlendTiles(uint8_t* pixels, const cg::Image_t& overlay, const cg::DrawnTiles_t& tiles, SampleBuffer_t& frame) {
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
      BlendRect<kClear>(pixels, overlay.Stride(), column * kTile, row * kTile, end * kTile, (row + 1) * kTile,
                        yuv->width, yuv->height, planes, strides);
      column = end;
    }
  }
  return true;
}

}  // namespace av_overlay_blend

namespace ffmpeg {

void BlendRgb32OverYuv420(const uint8_t* pixels, int stride, int left, int top, int right, int bottom, int width,
                          int height, uint8_t* const planes[3], const int strides[3]) {
  // Without clearing nothing is written to the pixels.
  av_overlay_blend::BlendRect<false>(const_cast<uint8_t*>(pixels), stride, left, top, right, bottom, width, height,
                                     planes, strides);
}

}  // namespace ffmpeg

bool BlendOverlay(const cg::Image_t& overlay, const cg::DrawnTiles_t& tiles, SampleBuffer_t& frame) {
  // Without clearing nothing is written to the overlay.
  return av_overlay_blend::BlendTiles<false>(const_cast<uint8_t*>(overlay.Data()), overlay, tiles, frame);
}

bool DrawOverlay(SampleBuffer_t& frame, cg::Image_t& overlay, cg::DrawnTiles_t& tiles,
                 const std::function<void(cg::Context_t& overlay)>& draw) {
  const AVFrame* yuv = frame.yuv.get();
  if (yuv == nullptr || yuv->format != AV_PIX_FMT_YUV420P || yuv->width <= 0 || yuv->height <= 0) return false;
  if (overlay.Width() != yuv->width || overlay.Height() != yuv->height || overlay.Borrowed()) {
    // A new overlay is transparent: only what is drawn into it becomes resident.
    overlay = cg::Image_t(yuv->width, yuv->height);
    tiles.Reset(overlay);
  } else {
    tiles.Clear(overlay);
  }
  try {
    // The context marks what it draws in: no pass over the whole overlay to find it.
    cg::Context_t context(overlay);
    context.TrackDrawnTiles(&tiles);
    draw(context);
  } catch (...) {
    // What was drawn before the failure is not marked: the next frame clears the whole.
    tiles = cg::DrawnTiles_t();
    throw;
  }
  // The blend clears what it reads, so the next frame finds the overlay transparent
  // without a pass of its own over the drawn tiles.
  const bool blended = av_overlay_blend::BlendTiles<true>(overlay.Data(), overlay, tiles, frame);
  if (blended) tiles.MarkCleared();
  return blended;
}

}  // namespace av
