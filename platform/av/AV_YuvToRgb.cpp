#include "AV_YuvToRgb.h"

#include <algorithm>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define AV_YUV_TO_RGB_VECTOR 1
#else
#define AV_YUV_TO_RGB_VECTOR 0
#endif

namespace av::ffmpeg {

namespace av_yuv_to_rgb {

// Fixed point with 6 fraction bits. Luma: (Y - 16) * 255 / 219, as the high half of
// (Y << 8) * kLumaScale less kLumaOffset. Chroma: (C - 128) * weight, as the rounded high
// half (bit 15 on) of ((C - 128) << 8) times weight * 8192 (the weights are at most about
// 2.2, so that fits 16 bits).
constexpr int kFractionBits = 6;
constexpr int kLumaScale = 19076;   // 255 / 219 * 64 * 256
constexpr int kLumaOffset = 1192;   // 16 * 255 / 219 * 64
constexpr int kRound = 1 << (kFractionBits - 1);

struct Weights_t {
  int16_t crRed, cbBlue, cbGreen, crGreen;
};

Weights_t WeightsOf(const YuvMatrix_t& m) {
  auto q13 = [](int weight) { return static_cast<int16_t>(std::clamp((weight + 4) / 8, -32767, 32767)); };
  return Weights_t{q13(m.crToRed), q13(m.cbToBlue), q13(m.cbToGreen), q13(m.crToGreen)};
}

// The same arithmetic one pixel at a time, for the pixels that do not fill a vector.
inline int Luma(int y) { return ((y << 8) * kLumaScale >> 16) - kLumaOffset; }
inline int Chroma(int c, int weight) { return ((c - 128) * 256 * weight + (1 << 14)) >> 15; }
inline uint32_t Clamp(int v) { return static_cast<uint32_t>(std::clamp((v + kRound) >> kFractionBits, 0, 255)); }

void ScalarSpan(const uint8_t* y, const uint8_t* cb, const uint8_t* cr, int from, int to, const Weights_t& w,
                uint8_t* out) {
  for (int x = from; x < to; ++x) {
    const int luma = Luma(y[x]);
    const int u = cb[x / 2], v = cr[x / 2];
    const uint32_t red = Clamp(luma + Chroma(v, w.crRed));
    const uint32_t green = Clamp(luma - Chroma(u, w.cbGreen) - Chroma(v, w.crGreen));
    const uint32_t blue = Clamp(luma + Chroma(u, w.cbBlue));
    out[4 * x] = static_cast<uint8_t>(blue);
    out[4 * x + 1] = static_cast<uint8_t>(green);
    out[4 * x + 2] = static_cast<uint8_t>(red);
    out[4 * x + 3] = 255;
  }
}

#if AV_YUV_TO_RGB_VECTOR

// 16 luma samples (in pixel order across both 128-bit lanes) with the chroma terms of
// their pixels, to 16 pixels of B, G, R, A.
__attribute__((target("avx2"))) inline void Pixels16(const uint8_t* y, __m256i red, __m256i green, __m256i blue,
                                                      uint8_t* out) {
  const __m256i luma16 = _mm256_slli_epi16(_mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(y))), 8);
  const __m256i luma = _mm256_sub_epi16(_mm256_mulhi_epu16(luma16, _mm256_set1_epi16(kLumaScale)),
                                        _mm256_set1_epi16(kLumaOffset));
  const __m256i round = _mm256_set1_epi16(kRound);
  const __m256i r = _mm256_srai_epi16(_mm256_adds_epi16(_mm256_adds_epi16(luma, red), round), kFractionBits);
  const __m256i g = _mm256_srai_epi16(_mm256_adds_epi16(_mm256_subs_epi16(luma, green), round), kFractionBits);
  const __m256i b = _mm256_srai_epi16(_mm256_adds_epi16(_mm256_adds_epi16(luma, blue), round), kFractionBits);
  // Per lane: B0-7 G0-7 and R0-7 A0-7, interleaved to B G R A of pixels 0-3 and 4-7.
  const __m256i bg = _mm256_packus_epi16(b, g);
  const __m256i ra = _mm256_packus_epi16(r, _mm256_set1_epi16(255));
  const __m256i bgPairs = _mm256_unpacklo_epi8(bg, _mm256_srli_si256(bg, 8));
  const __m256i raPairs = _mm256_unpacklo_epi8(ra, _mm256_srli_si256(ra, 8));
  const __m256i low = _mm256_unpacklo_epi16(bgPairs, raPairs);
  const __m256i high = _mm256_unpackhi_epi16(bgPairs, raPairs);
  const __m256i first = _mm256_permute2x128_si256(low, high, 0x20), second = _mm256_permute2x128_si256(low, high, 0x31);
  if ((reinterpret_cast<uintptr_t>(out) & 15) == 0) {
    // Straight to memory, past the caches: a picture is far larger than they are, and is
    // read again only after other pictures have gone through.
    auto* to = reinterpret_cast<__m128i*>(out);
    _mm_stream_si128(to, _mm256_castsi256_si128(first));
    _mm_stream_si128(to + 1, _mm256_extracti128_si256(first, 1));
    _mm_stream_si128(to + 2, _mm256_castsi256_si128(second));
    _mm_stream_si128(to + 3, _mm256_extracti128_si256(second, 1));
  } else {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), first);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 32), second);
  }
}

// 8 chroma samples doubled to 16 (one per pixel), less 128, times 256.
__attribute__((target("avx2"))) inline __m256i ChromaSamples(const uint8_t* c) {
  const __m128i eight = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(c));
  const __m256i wide = _mm256_cvtepu8_epi16(_mm_unpacklo_epi8(eight, eight));
  return _mm256_slli_epi16(_mm256_sub_epi16(wide, _mm256_set1_epi16(128)), 8);
}

// One or two rows that share a chroma row.
__attribute__((target("avx2"))) void VectorRows(const uint8_t* y0, const uint8_t* y1, const uint8_t* cb,
                                                const uint8_t* cr, int width, const Weights_t& w, uint8_t* out0,
                                                uint8_t* out1) {
  const __m256i crRed = _mm256_set1_epi16(w.crRed), cbBlue = _mm256_set1_epi16(w.cbBlue);
  const __m256i cbGreen = _mm256_set1_epi16(w.cbGreen), crGreen = _mm256_set1_epi16(w.crGreen);
  int x = 0;
  for (; x + 16 <= width; x += 16) {
    const __m256i u = ChromaSamples(cb + x / 2), v = ChromaSamples(cr + x / 2);
    const __m256i red = _mm256_mulhrs_epi16(v, crRed);
    const __m256i blue = _mm256_mulhrs_epi16(u, cbBlue);
    const __m256i green = _mm256_adds_epi16(_mm256_mulhrs_epi16(u, cbGreen), _mm256_mulhrs_epi16(v, crGreen));
    Pixels16(y0 + x, red, green, blue, out0 + 4 * x);
    if (y1 != nullptr) Pixels16(y1 + x, red, green, blue, out1 + 4 * x);
  }
  ScalarSpan(y0, cb, cr, x, width, w, out0);
  if (y1 != nullptr) ScalarSpan(y1, cb, cr, x, width, w, out1);
}

#endif

}  // namespace av_yuv_to_rgb

bool FastYuv420ToRgb32Available() {
#if AV_YUV_TO_RGB_VECTOR
  static const bool available = __builtin_cpu_supports("avx2") != 0;
  return available;
#else
  return false;
#endif
}

void ConvertYuv420ToRgb32(const uint8_t* const planes[3], const int strides[3], int width, int height,
                          const YuvMatrix_t& matrix, uint8_t* out, int outStride) {
#if AV_YUV_TO_RGB_VECTOR
  using namespace av_yuv_to_rgb;
  const Weights_t weights = WeightsOf(matrix);
  for (int row = 0; row < height; row += 2) {
    const uint8_t* y0 = planes[0] + static_cast<std::ptrdiff_t>(row) * strides[0];
    const uint8_t* y1 = row + 1 < height ? y0 + strides[0] : nullptr;
    const uint8_t* cb = planes[1] + static_cast<std::ptrdiff_t>(row / 2) * strides[1];
    const uint8_t* cr = planes[2] + static_cast<std::ptrdiff_t>(row / 2) * strides[2];
    uint8_t* out0 = out + static_cast<std::ptrdiff_t>(row) * outStride;
    VectorRows(y0, y1, cb, cr, width, weights, out0, out0 + outStride);
  }
  // The streamed stores are done before the picture is handed on.
  _mm_sfence();
#else
  (void)planes, (void)strides, (void)width, (void)height, (void)matrix, (void)out, (void)outStride;
#endif
}

}  // namespace av::ffmpeg
