#include "CG_DrawnTiles.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "CG_Image.h"

namespace cg {

namespace cg_drawn_tiles {

// Whether any pixel of the rectangle is not fully transparent (premultiplied: all of its
// bytes zero). Every pixel of an empty tile is read, so rows go 32 bytes a step where the
// processor has the vector instructions.
bool HoldsDrawnPixelScalar(const Image_t& image, int left, int top, int right, int bottom) {
  for (int y = top; y < bottom; ++y) {
    const uint32_t* row = image.Row(y);
    uint32_t any = 0;
    for (int x = left; x < right; ++x) any |= row[x];
    if (any != 0) return true;
  }
  return false;
}

#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target("avx2"))) bool HoldsDrawnPixelAvx2(const Image_t& image, int left, int top, int right,
                                                         int bottom) {
  const int whole = (right - left) / 8 * 8;
  for (int y = top; y < bottom; ++y) {
    const uint32_t* row = image.Row(y) + left;
    __m256i any = _mm256_setzero_si256();
    for (int x = 0; x < whole; x += 8) {
      any = _mm256_or_si256(any, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + x)));
    }
    uint32_t rest = 0;
    for (int x = whole; x < right - left; ++x) rest |= row[x];
    if (!_mm256_testz_si256(any, any) || rest != 0) return true;
  }
  return false;
}

bool HoldsDrawnPixel(const Image_t& image, int left, int top, int right, int bottom) {
  static const bool avx2 = __builtin_cpu_supports("avx2");
  return avx2 ? HoldsDrawnPixelAvx2(image, left, top, right, bottom)
              : HoldsDrawnPixelScalar(image, left, top, right, bottom);
}
#else
bool HoldsDrawnPixel(const Image_t& image, int left, int top, int right, int bottom) {
  return HoldsDrawnPixelScalar(image, left, top, right, bottom);
}
#endif

}  // namespace cg_drawn_tiles

void DrawnTiles_t::Clear(Image_t& image) {
  if (image.Width() != mWidth || image.Height() != mHeight) {
    for (int y = 0; y < image.Height(); ++y) std::memset(image.Row(y), 0, static_cast<std::size_t>(image.Width()) * 4);
    mWidth = image.Width();
    mHeight = image.Height();
    mColumns = (mWidth + kTile - 1) / kTile;
    mRows = (mHeight + kTile - 1) / kTile;
    mDrawn.assign(static_cast<std::size_t>(mColumns) * static_cast<std::size_t>(mRows), 0);
    return;
  }
  for (int row = 0; row < mRows; ++row) {
    for (int column = 0; column < mColumns; ++column) {
      uint8_t& drawn = mDrawn[static_cast<std::size_t>(row) * mColumns + column];
      if (!drawn) continue;
      const int left = column * kTile, right = std::min(mWidth, left + kTile);
      const int bottom = std::min(mHeight, (row + 1) * kTile);
      for (int y = row * kTile; y < bottom; ++y) {
        std::memset(image.Row(y) + left, 0, static_cast<std::size_t>(right - left) * 4);
      }
      drawn = 0;
    }
  }
}

void DrawnTiles_t::MarkRect(int left, int top, int right, int bottom) {
  left = std::max(left, 0), top = std::max(top, 0);
  right = std::min(right, mWidth), bottom = std::min(bottom, mHeight);
  if (left >= right || top >= bottom) return;
  for (int row = top / kTile; row <= (bottom - 1) / kTile; ++row) {
    std::fill_n(mDrawn.begin() + static_cast<std::ptrdiff_t>(row) * mColumns + left / kTile,
                (right - 1) / kTile - left / kTile + 1, uint8_t{1});
  }
}

void DrawnTiles_t::Find(const Image_t& image) {
  if (image.Width() != mWidth || image.Height() != mHeight) {
    mWidth = image.Width();
    mHeight = image.Height();
    mColumns = (mWidth + kTile - 1) / kTile;
    mRows = (mHeight + kTile - 1) / kTile;
    mDrawn.assign(static_cast<std::size_t>(mColumns) * static_cast<std::size_t>(mRows), 0);
  }
  for (int row = 0; row < mRows; ++row) {
    const int top = row * kTile, bottom = std::min(mHeight, top + kTile);
    for (int column = 0; column < mColumns; ++column) {
      const int left = column * kTile, right = std::min(mWidth, left + kTile);
      mDrawn[static_cast<std::size_t>(row) * mColumns + column] =
          cg_drawn_tiles::HoldsDrawnPixel(image, left, top, right, bottom) ? 1 : 0;
    }
  }
}

int DrawnTiles_t::DrawnCount() const {
  return static_cast<int>(std::count(mDrawn.begin(), mDrawn.end(), uint8_t{1}));
}

}  // namespace cg
