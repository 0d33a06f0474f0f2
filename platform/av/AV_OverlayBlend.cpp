#include "AV_OverlayBlend.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

#include <algorithm>
#include <cstring>
#include <stdexcept>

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

// The vector steps compute exactly what the scalar code computes, in 16-bit pairs where the
// products fit: a pixel's lane split into [B, R] and [G, A] pairs by masks, so one multiply-add
// of pairs (pmaddwd) gives two of the weighted channels. Luma's kept share (y - 16) * F, with F
// up to 32768, rides in the second pair as (y - 16) * (F - 1), and y - 16 is added once more.
// F itself is ((255 - alpha) << 8) * kKeep >> 16, a high-half 16-bit multiply. Chroma's kept
// share needs 32 bits (its factor reaches 131074) and is one 32-bit multiply per sample.

// A pair of 16-bit values in one 32-bit lane, `low` first.
constexpr int Pair(int low, int high) {
  return static_cast<int>(static_cast<uint32_t>(static_cast<uint16_t>(low)) |
                          static_cast<uint32_t>(static_cast<uint16_t>(high)) << 16);
}

constexpr int kLowBytes = 0x00FF00FF;
constexpr int kLumaRound = (16 << 15) + (1 << 14);
constexpr int kChromaRound = (128 << 17) + (1 << 16);

// Luma of eight pixels over their eight samples, before saturation.
__attribute__((target("avx2"))) inline __m256i LumaAvx2(__m256i p, const uint8_t* luma) {
  const __m256i low = _mm256_set1_epi32(kLowBytes);
  const __m256i br = _mm256_and_si256(p, low);
  const __m256i g = _mm256_and_si256(_mm256_srli_epi32(p, 8), _mm256_set1_epi32(255));
  const __m256i ym =
      _mm256_sub_epi32(_mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(luma))),
                       _mm256_set1_epi32(16));
  const __m256i inverse = _mm256_slli_epi32(_mm256_sub_epi32(_mm256_set1_epi32(255), _mm256_srli_epi32(p, 24)), 8);
  const __m256i factor = _mm256_mulhi_epu16(inverse, _mm256_set1_epi32(kKeep));
  // [kYG, F - 1] and [G, y - 16].
  const __m256i weights = _mm256_add_epi32(_mm256_slli_epi32(factor, 16), _mm256_set1_epi32(kYG - 65536));
  const __m256i gy = _mm256_or_si256(g, _mm256_slli_epi32(ym, 16));
  __m256i sum = _mm256_add_epi32(_mm256_madd_epi16(br, _mm256_set1_epi32(Pair(kYB, kYR))),
                                 _mm256_madd_epi16(gy, weights));
  sum = _mm256_add_epi32(sum, _mm256_add_epi32(ym, _mm256_set1_epi32(kLumaRound)));
  return _mm256_srai_epi32(sum, 15);
}

// Eight 32-bit values saturated to bytes, stored.
__attribute__((target("avx2"))) inline void Store8(__m256i v, uint8_t* to) {
  const __m128i words = _mm_packus_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(to), _mm_packus_epi16(words, words));
}

template <bool kClear>
__attribute__((target("avx2"), always_inline)) inline void BlendStepAvx2(uint32_t* row0, uint32_t* row1, uint8_t* luma0, uint8_t* luma1,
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
  const __m256i y0 = LumaAvx2(p0, luma0), y1 = LumaAvx2(p1, luma1);
  Store8(y0, luma0);
  Store8(y1, luma1);
  // The four blocks' sums of [B, R] and [G, A] in the even lanes (each at most 1020), copied
  // into the odd lanes: even lanes make Cb, odd lanes Cr.
  const __m256i low = _mm256_set1_epi32(kLowBytes);
  __m256i br = _mm256_add_epi32(_mm256_and_si256(p0, low), _mm256_and_si256(p1, low));
  __m256i ga = _mm256_add_epi32(_mm256_and_si256(_mm256_srli_epi32(p0, 8), low),
                                _mm256_and_si256(_mm256_srli_epi32(p1, 8), low));
  br = _mm256_shuffle_epi32(_mm256_add_epi32(br, _mm256_srli_epi64(br, 32)), _MM_SHUFFLE(2, 2, 0, 0));
  ga = _mm256_shuffle_epi32(_mm256_add_epi32(ga, _mm256_srli_epi64(ga, 32)), _MM_SHUFFLE(2, 2, 0, 0));
  const __m256i brWeights = _mm256_setr_epi32(Pair(kUB, kUR), Pair(kVB, kVR), Pair(kUB, kUR), Pair(kVB, kVR),
                                              Pair(kUB, kUR), Pair(kVB, kVR), Pair(kUB, kUR), Pair(kVB, kVR));
  const __m256i gWeights = _mm256_setr_epi32(kUG & 0xFFFF, kVG & 0xFFFF, kUG & 0xFFFF, kVG & 0xFFFF, kUG & 0xFFFF,
                                             kVG & 0xFFFF, kUG & 0xFFFF, kVG & 0xFFFF);
  __m256i sum = _mm256_add_epi32(_mm256_madd_epi16(br, brWeights), _mm256_madd_epi16(ga, gWeights));
  const __m256i alpha = _mm256_srli_epi32(ga, 16);
  const __m256i factor =
      _mm256_srli_epi32(_mm256_mullo_epi32(_mm256_sub_epi32(_mm256_set1_epi32(1020), alpha), _mm256_set1_epi32(kKeep)), 8);
  // [cb0, cr0, cb1, cr1 | cb2, cr2, cb3, cr3].
  int32_t fourCb, fourCr;
  std::memcpy(&fourCb, cb, 4);
  std::memcpy(&fourCr, cr, 4);
  const __m256i c =
      _mm256_cvtepu8_epi32(_mm_unpacklo_epi8(_mm_cvtsi32_si128(fourCb), _mm_cvtsi32_si128(fourCr)));
  sum = _mm256_add_epi32(sum, _mm256_mullo_epi32(_mm256_sub_epi32(c, _mm256_set1_epi32(128)), factor));
  sum = _mm256_srai_epi32(_mm256_add_epi32(sum, _mm256_set1_epi32(kChromaRound)), 17);
  // Cb into the low half, Cr into the high half, then to bytes.
  sum = _mm256_permutevar8x32_epi32(sum, _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7));
  const __m256i words = _mm256_packus_epi32(sum, sum);
  const __m256i bytes = _mm256_packus_epi16(words, words);
  const int32_t outCb = _mm_cvtsi128_si32(_mm256_castsi256_si128(bytes));
  const int32_t outCr = _mm_cvtsi128_si32(_mm256_extracti128_si256(bytes, 1));
  std::memcpy(cb, &outCb, 4);
  std::memcpy(cr, &outCr, 4);
}

// The steps of one row pair from x while eight pixels remain before `right`, in one function
// compiled for AVX2 so that the steps are inlined; the x reached.
// The overlay's next row pair (`ahead` bytes on, 0 for none) is fetched while this one is
// blended: each row pair starts a new run of lines the processor's own prefetching has to find.
template <bool kClear>
__attribute__((target("avx2"))) int BlendRowAvx2(uint32_t* row0, uint32_t* row1, uint8_t* luma0, uint8_t* luma1,
                                                 uint8_t* cb, uint8_t* cr, int x, int right, std::ptrdiff_t ahead) {
  for (; x + 8 <= right; x += 8) {
    if (ahead != 0 && (x & 15) == 0) {
      _mm_prefetch(reinterpret_cast<const char*>(row0 + x) + ahead, _MM_HINT_T0);
      _mm_prefetch(reinterpret_cast<const char*>(row1 + x) + ahead, _MM_HINT_T0);
    }
    BlendStepAvx2<kClear>(row0 + x, row1 + x, luma0 + x, luma1 + x, cb + x / 2, cr + x / 2);
  }
  return x;
}

bool HasAvx2() {
  static const bool avx2 = __builtin_cpu_supports("avx2");
  return avx2;
}

// The same four pixels of two rows at a time in SSE2, for processors without AVX2; SSE2 has
// no 32-bit low multiply, so the chroma products are taken from the even lanes (pmuludq).
inline __m128i LumaSse2(__m128i p, const uint8_t* luma) {
  const __m128i zero = _mm_setzero_si128();
  int32_t four;
  std::memcpy(&four, luma, 4);
  const __m128i y = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(four), zero), zero);
  const __m128i ym = _mm_sub_epi32(y, _mm_set1_epi32(16));
  const __m128i br = _mm_and_si128(p, _mm_set1_epi32(kLowBytes));
  const __m128i g = _mm_and_si128(_mm_srli_epi32(p, 8), _mm_set1_epi32(255));
  const __m128i inverse = _mm_slli_epi32(_mm_sub_epi32(_mm_set1_epi32(255), _mm_srli_epi32(p, 24)), 8);
  const __m128i factor = _mm_mulhi_epu16(inverse, _mm_set1_epi32(kKeep));
  const __m128i weights = _mm_add_epi32(_mm_slli_epi32(factor, 16), _mm_set1_epi32(kYG - 65536));
  const __m128i gy = _mm_or_si128(g, _mm_slli_epi32(ym, 16));
  __m128i sum = _mm_add_epi32(_mm_madd_epi16(br, _mm_set1_epi32(Pair(kYB, kYR))), _mm_madd_epi16(gy, weights));
  sum = _mm_add_epi32(sum, _mm_add_epi32(ym, _mm_set1_epi32(kLumaRound)));
  return _mm_srai_epi32(sum, 15);
}

// Four 32-bit values (within 16 bits) saturated to bytes, stored.
inline void Store4(__m128i v, uint8_t* to) {
  const __m128i words = _mm_packs_epi32(v, v);
  const int32_t bytes = _mm_cvtsi128_si32(_mm_packus_epi16(words, words));
  std::memcpy(to, &bytes, 4);
}

template <bool kClear>
void BlendStepSse2(uint32_t* row0, uint32_t* row1, uint8_t* luma0, uint8_t* luma1, uint8_t* cb, uint8_t* cr) {
  const __m128i p0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row0));
  const __m128i p1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row1));
  const __m128i zero = _mm_setzero_si128();
  if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(p0, p1), zero)) == 0xFFFF) return;
  if constexpr (kClear) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(row0), zero);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(row1), zero);
  }
  const __m128i y0 = LumaSse2(p0, luma0), y1 = LumaSse2(p1, luma1);
  Store4(y0, luma0);
  Store4(y1, luma1);
  const __m128i low = _mm_set1_epi32(kLowBytes);
  __m128i br = _mm_add_epi32(_mm_and_si128(p0, low), _mm_and_si128(p1, low));
  __m128i ga = _mm_add_epi32(_mm_and_si128(_mm_srli_epi32(p0, 8), low), _mm_and_si128(_mm_srli_epi32(p1, 8), low));
  br = _mm_shuffle_epi32(_mm_add_epi32(br, _mm_srli_epi64(br, 32)), _MM_SHUFFLE(2, 2, 0, 0));
  ga = _mm_shuffle_epi32(_mm_add_epi32(ga, _mm_srli_epi64(ga, 32)), _MM_SHUFFLE(2, 2, 0, 0));
  const __m128i brWeights = _mm_setr_epi32(Pair(kUB, kUR), Pair(kVB, kVR), Pair(kUB, kUR), Pair(kVB, kVR));
  const __m128i gWeights = _mm_setr_epi32(kUG & 0xFFFF, kVG & 0xFFFF, kUG & 0xFFFF, kVG & 0xFFFF);
  __m128i sum = _mm_add_epi32(_mm_madd_epi16(br, brWeights), _mm_madd_epi16(ga, gWeights));
  // The factor of each block in the even lanes: (1020 - alpha sum) * kKeep >> 8, below 2^32.
  const __m128i alpha = _mm_srli_epi32(ga, 16);
  const __m128i factor =
      _mm_srli_epi32(_mm_mul_epu32(_mm_sub_epi32(_mm_set1_epi32(1020), alpha), _mm_set1_epi32(kKeep)), 8);
  // (c - 128) * F as c * F - 128 * F, c * F below 2^31: Cb from the even lanes, Cr from the odd.
  int16_t twoCb, twoCr;
  std::memcpy(&twoCb, cb, 2);
  std::memcpy(&twoCr, cr, 2);
  const __m128i c = _mm_unpacklo_epi16(
      _mm_unpacklo_epi8(_mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<uint16_t>(twoCb)),
                                          _mm_cvtsi32_si128(static_cast<uint16_t>(twoCr))),
                        zero),
      zero);
  const __m128i even = _mm_mul_epu32(c, factor);
  const __m128i odd = _mm_mul_epu32(_mm_srli_epi64(c, 32), factor);
  const __m128i product = _mm_or_si128(_mm_and_si128(even, _mm_set_epi32(0, -1, 0, -1)), _mm_slli_epi64(odd, 32));
  const __m128i factors = _mm_shuffle_epi32(factor, _MM_SHUFFLE(2, 2, 0, 0));
  sum = _mm_add_epi32(sum, _mm_sub_epi32(product, _mm_slli_epi32(factors, 7)));
  sum = _mm_srai_epi32(_mm_add_epi32(sum, _mm_set1_epi32(kChromaRound)), 17);
  // Bytes [cb0, cr0, cb1, cr1].
  const __m128i words = _mm_packs_epi32(sum, sum);
  const uint32_t bytes = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
  const uint16_t outCb = static_cast<uint16_t>((bytes & 0xFF) | ((bytes >> 8) & 0xFF00));
  const uint16_t outCr = static_cast<uint16_t>(((bytes >> 8) & 0xFF) | ((bytes >> 16) & 0xFF00));
  std::memcpy(cb, &outCb, 2);
  std::memcpy(cr, &outCr, 2);
}

#endif

bool PathRuns(ffmpeg::BlendPath_t path) {
  switch (path) {
    case ffmpeg::BlendPath_t::best:
    case ffmpeg::BlendPath_t::scalar:
      return true;
    case ffmpeg::BlendPath_t::sse2:
      return AV_OVERLAY_BLEND_VECTOR != 0;
    case ffmpeg::BlendPath_t::avx2:
#if AV_OVERLAY_BLEND_VECTOR
      return HasAvx2();
#else
      return false;
#endif
  }
  return false;
}

// The blend of the rectangle; with kClear every overlay pixel it reads is left transparent
// (pixels that are transparent already are not written). `path` picks the instruction set
// (best: AVX2 where the processor has it, else SSE2); the scalar code ends each row.
template <bool kClear>
void BlendRect(uint8_t* pixels, int stride, int left, int top, int right, int bottom, int width, int height,
               uint8_t* const planes[3], const int strides[3],
               ffmpeg::BlendPath_t path = ffmpeg::BlendPath_t::best) {
  right = std::min(right, width);
  bottom = std::min(bottom, height);
#if AV_OVERLAY_BLEND_VECTOR
  if (path == ffmpeg::BlendPath_t::best) path = HasAvx2() ? ffmpeg::BlendPath_t::avx2 : ffmpeg::BlendPath_t::sse2;
#else
  (void)path;  // the scalar code only
#endif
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
    if (path == ffmpeg::BlendPath_t::avx2) {
      const std::ptrdiff_t ahead = y + 3 < bottom ? 2 * static_cast<std::ptrdiff_t>(stride) : 0;
      x = BlendRowAvx2<kClear>(row0, row1, luma0, luma1, cb, cr, x, right, ahead);
    } else if (path == ffmpeg::BlendPath_t::sse2) {
      for (; x + 4 <= right; x += 4) {
        BlendStepSse2<kClear>(row0 + x, row1 + x, luma0 + x, luma1 + x, cb + x / 2, cr + x / 2);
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

bool BlendPathAvailable(BlendPath_t path) { return av_overlay_blend::PathRuns(path); }

void BlendRgb32OverYuv420(uint8_t* pixels, int stride, int left, int top, int right, int bottom, int width, int height,
                          uint8_t* const planes[3], const int strides[3], BlendPath_t path, bool clear) {
  if (!av_overlay_blend::PathRuns(path)) throw std::invalid_argument("This processor cannot run the blend's path");
  if (clear) {
    av_overlay_blend::BlendRect<true>(pixels, stride, left, top, right, bottom, width, height, planes, strides, path);
  } else {
    av_overlay_blend::BlendRect<false>(pixels, stride, left, top, right, bottom, width, height, planes, strides, path);
  }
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
