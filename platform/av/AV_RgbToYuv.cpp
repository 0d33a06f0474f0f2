/*
 * Turns 32-bit RGB pictures into planar 4:2:0 with integer arithmetic, and allocates the frames
 * that receive them. The conversion walks the picture two rows at a time, since one chroma row
 * serves two luma rows. Where AVX2 is present, blocks of 16 columns go through the vector code;
 * the remaining columns, and an unpaired last row, go through the scalar code. Both use the same
 * weights, offsets and shifts, so a sample does not depend on which path made it.
 */
#include "AV_RgbToYuv.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

#include <algorithm>
#include <new>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define AV_RGB_TO_YUV_VECTOR 1
#else
#define AV_RGB_TO_YUV_VECTOR 0
#endif

namespace av::ffmpeg {

namespace av_rgb_to_yuv {

// BT.601 of video range, weights times 32768: luma 16 + 219/255 (0.299 R + 0.587 G +
// 0.114 B), chroma 128 + 224/255 times the scaled differences.
constexpr int kYR = 8414, kYG = 16519, kYB = 3208;
// Each chroma row of weights sums to 0 or -1, so greys land on 128: for white, Cr is (16842752 -
// 1020) >> 17 = 128.
constexpr int kUR = -4857, kUG = -9535, kUB = 14392;
constexpr int kVR = 14392, kVG = -12052, kVB = -2341;
// Luma from one pixel (15 fraction bits); chroma from the sum of four (17).
constexpr int kLumaOffset = (16 << 15) + (1 << 14);
// The second term is half a unit, so the shift rounds to nearest. Sums stay positive: pure yellow
// gives Cb (16842752 - 14392 * 1020) >> 17 = 16, pure blue 240.
constexpr int kChromaOffset = (128 << 17) + (1 << 16);

inline int Channel(uint32_t pixel, int shift) { return static_cast<int>((pixel >> shift) & 255); }

// White gives (255 * 28141 + 540672) >> 15 = 235 and black 540672 >> 15 = 16, so the cast never
// truncates.
inline uint8_t Luma(uint32_t p) {
  return static_cast<uint8_t>((kYR * Channel(p, 16) + kYG * Channel(p, 8) + kYB * Channel(p, 0) + kLumaOffset) >> 15);
}

// The 2x2 block at (x, y), repeating the last column or row at an odd edge.
void ScalarBlock(const uint8_t* pixels, int stride, int width, int height, int x, int y, uint8_t* const planes[3],
                 const int strides[3]) {
  // At width 5 the last block has x = x1 = 4: its column counts twice, so the chroma sum still has
  // four terms and the shift by 17 holds.
  const int x1 = std::min(x + 1, width - 1), y1 = std::min(y + 1, height - 1);
  const auto* row0 = reinterpret_cast<const uint32_t*>(pixels + static_cast<std::ptrdiff_t>(y) * stride);
  const auto* row1 = reinterpret_cast<const uint32_t*>(pixels + static_cast<std::ptrdiff_t>(y1) * stride);
  const uint32_t block[4] = {row0[x], row0[x1], row1[x], row1[x1]};
  uint8_t* luma0 = planes[0] + static_cast<std::ptrdiff_t>(y) * strides[0];
  uint8_t* luma1 = planes[0] + static_cast<std::ptrdiff_t>(y1) * strides[0];
  luma0[x] = Luma(block[0]);
  luma0[x1] = Luma(block[1]);
  luma1[x] = Luma(block[2]);
  luma1[x1] = Luma(block[3]);
  int r = 0, g = 0, b = 0;
  for (uint32_t p : block) r += Channel(p, 16), g += Channel(p, 8), b += Channel(p, 0);
  const std::ptrdiff_t c = static_cast<std::ptrdiff_t>(y / 2);
  planes[1][c * strides[1] + x / 2] = static_cast<uint8_t>((kUR * r + kUG * g + kUB * b + kChromaOffset) >> 17);
  planes[2][c * strides[2] + x / 2] = static_cast<uint8_t>((kVR * r + kVG * g + kVB * b + kChromaOffset) >> 17);
}

#if AV_RGB_TO_YUV_VECTOR

// Per pixel of 8: the int16 pairs (B, R) and (G, A).
struct Split_t {
  // 16-bit lanes leave room to add two rows (at most 510) before weighing.
  __m256i br, ga;
};

__attribute__((target("avx2"))) inline Split_t Split(const uint32_t* from) {
  const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from));
  const __m256i mask = _mm256_set1_epi32(0x00ff00ff);
  return Split_t{_mm256_and_si256(p, mask), _mm256_and_si256(_mm256_srli_epi32(p, 8), mask)};
}

// wBR holds (wB, wR) pairs, wG (wG, 0): the weighted sum per pixel as int32.
__attribute__((target("avx2"))) inline __m256i Weigh(const Split_t& s, __m256i wBR, __m256i wG) {
  return _mm256_add_epi32(_mm256_madd_epi16(s.br, wBR), _mm256_madd_epi16(s.ga, wG));
}

// The low half is masked to 16 bits because a negative weight, such as kVB, would otherwise
// overwrite the high one with its sign bits.
__attribute__((target("avx2"))) inline __m256i Pair(int low, int high) {
  return _mm256_set1_epi32(static_cast<int>((static_cast<uint32_t>(high) << 16) | static_cast<uint16_t>(low)));
}

// 8 values 0..255 in int32 lanes, in order, to 8 bytes.
__attribute__((target("avx2"))) inline void Store8(__m256i v, uint8_t* out) {
  const __m128i words = _mm_packs_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(words, words));
}

// Two rows, 16 pixels from x: 32 luma samples, 8 of each chroma.
__attribute__((target("avx2"))) void VectorBlocks(const uint32_t* row0, const uint32_t* row1, uint8_t* luma0,
                                                  uint8_t* luma1, uint8_t* cb, uint8_t* cr) {
  const __m256i yBR = Pair(kYB, kYR), yG = Pair(kYG, 0);
  const __m256i uBR = Pair(kUB, kUR), uG = Pair(kUG, 0);
  const __m256i vBR = Pair(kVB, kVR), vG = Pair(kVG, 0);
  const __m256i lumaOffset = _mm256_set1_epi32(kLumaOffset), chromaOffset = _mm256_set1_epi32(kChromaOffset);
  // The add leaves column pairs as 0 1 4 5 2 3 6 7; reading lanes 4 and 5 third and fourth
  // restores 0 to 7.
  const __m256i order = _mm256_setr_epi32(0, 1, 4, 5, 2, 3, 6, 7);
  Split_t top[2], bottom[2], sum[2];
  for (int h = 0; h < 2; ++h) {
    top[h] = Split(row0 + 8 * h);
    bottom[h] = Split(row1 + 8 * h);
    Store8(_mm256_srai_epi32(_mm256_add_epi32(Weigh(top[h], yBR, yG), lumaOffset), 15), luma0 + 8 * h);
    Store8(_mm256_srai_epi32(_mm256_add_epi32(Weigh(bottom[h], yBR, yG), lumaOffset), 15), luma1 + 8 * h);
    // Rows are added before weighing, columns after; the arithmetic is exact, so the total equals
    // the scalar sum over four pixels.
    sum[h] = Split_t{_mm256_add_epi16(top[h].br, bottom[h].br), _mm256_add_epi16(top[h].ga, bottom[h].ga)};
  }
  // Columns summed in pairs: the horizontal add interleaves the two halves by 128-bit lane,
  // the permutation puts the eight chroma samples back in order.
  const __m256i u = _mm256_permutevar8x32_epi32(_mm256_hadd_epi32(Weigh(sum[0], uBR, uG), Weigh(sum[1], uBR, uG)), order);
  const __m256i v = _mm256_permutevar8x32_epi32(_mm256_hadd_epi32(Weigh(sum[0], vBR, vG), Weigh(sum[1], vBR, vG)), order);
  Store8(_mm256_srai_epi32(_mm256_add_epi32(u, chromaOffset), 17), cb);
  Store8(_mm256_srai_epi32(_mm256_add_epi32(v, chromaOffset), 17), cr);
}

// Must be true before VectorBlocks is called: its instructions are compiled in regardless of the
// build's target processor and would fault on one without AVX2. The processor is asked once.
bool VectorAvailable() {
  static const bool available = __builtin_cpu_supports("avx2");
  return available;
}

#endif

}  // namespace av_rgb_to_yuv

void ConvertRgb32ToYuv420(const uint8_t* pixels, int stride, int width, int height, uint8_t* const planes[3],
                          const int strides[3]) {
  using namespace av_rgb_to_yuv;
  for (int y = 0; y < height; y += 2) {
    int x = 0;
#if AV_RGB_TO_YUV_VECTOR
    // VectorBlocks reads and writes two full rows, so the last row of an odd height is left to
    // ScalarBlock, which repeats it.
    if (y + 1 < height && VectorAvailable()) {
      const auto* row0 = reinterpret_cast<const uint32_t*>(pixels + static_cast<std::ptrdiff_t>(y) * stride);
      const auto* row1 = reinterpret_cast<const uint32_t*>(pixels + static_cast<std::ptrdiff_t>(y + 1) * stride);
      uint8_t* luma0 = planes[0] + static_cast<std::ptrdiff_t>(y) * strides[0];
      uint8_t* luma1 = luma0 + strides[0];
      uint8_t* cb = planes[1] + static_cast<std::ptrdiff_t>(y / 2) * strides[1];
      uint8_t* cr = planes[2] + static_cast<std::ptrdiff_t>(y / 2) * strides[2];
      for (; x + 16 <= width; x += 16) VectorBlocks(row0 + x, row1 + x, luma0 + x, luma1 + x, cb + x / 2, cr + x / 2);
    }
#endif
    // Continues where the vector loop stopped: at width 1080 that is x = 1072, leaving four
    // blocks. x is a multiple of 16 there, so chroma pairs stay aligned.
    for (; x < width; x += 2) ScalarBlock(pixels, stride, width, height, x, y, planes, strides);
  }
}

// The caller owns the frame and releases it with av_frame_free. Its samples are not initialised,
// and its rows may be padded, so strides come from linesize, not the width.
AVFrame* NewYuv420Frame(int width, int height) {
  AVFrame* frame = av_frame_alloc();
  if (frame == nullptr) throw std::bad_alloc();
  frame->format = AV_PIX_FMT_YUV420P;
  frame->width = width;
  frame->height = height;
  // Format and size must be set first, as the buffer is laid out from them; 0 lets the library
  // choose the alignment.
  if (av_frame_get_buffer(frame, 0) < 0) {
    av_frame_free(&frame);
    throw std::bad_alloc();
  }
  return frame;
}

}  // namespace av::ffmpeg
