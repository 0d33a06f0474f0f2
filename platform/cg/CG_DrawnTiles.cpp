/*
 * Keeps one byte per 64-pixel tile, row by row, so that clearing an overlay costs only the tiles
 * drawn in. Reset sizes the grid, MarkRect and MarkTile set bytes, Transparent reads them, and
 * Clear wipes the marked tiles and drops their marks. Until a first Clear or Reset the grid is
 * empty and marks are ignored.
 */
#include "CG_DrawnTiles.h"

#include <algorithm>
#include <cstring>

#include "CG_Image.h"

namespace cg {

void DrawnTiles_t::Clear(Image_t& image) {
  // The flag is used up here, so it spares one Clear at most; an image of another size is wiped
  // regardless.
  const bool cleared = mCleared;
  mCleared = false;
  if (image.Width() != mWidth || image.Height() != mHeight) {
    // Row by row, since a borrowed image's stride may exceed its width.
    for (int y = 0; y < image.Height(); ++y) std::memset(image.Row(y), 0, static_cast<std::size_t>(image.Width()) * 4);
    Reset(image);
    return;
  }
  mKnown = true;
  if (cleared) {
    std::fill(mDrawn.begin(), mDrawn.end(), uint8_t{0});
    return;
  }
  for (int row = 0; row < mRows; ++row) {
    for (int column = 0; column < mColumns; ++column) {
      uint8_t& drawn = mDrawn[static_cast<std::size_t>(row) * mColumns + column];
      if (!drawn) continue;
      // Edge tiles may be partial: at width 100, column 1 runs from 64 to 100, so 144 bytes a row
      // are cleared.
      const int left = column * kTile, right = std::min(mWidth, left + kTile);
      const int bottom = std::min(mHeight, (row + 1) * kTile);
      for (int y = row * kTile; y < bottom; ++y) {
        std::memset(image.Row(y) + left, 0, static_cast<std::size_t>(right - left) * 4);
      }
      drawn = 0;
    }
  }
}

void DrawnTiles_t::Reset(const Image_t& image) {
  mCleared = false;
  mKnown = true;
  mWidth = image.Width();
  mHeight = image.Height();
  // Rounds up, so a width of 130 gives 3 columns.
  mColumns = (mWidth + kTile - 1) / kTile;
  mRows = (mHeight + kTile - 1) / kTile;
  mDrawn.assign(static_cast<std::size_t>(mColumns) * static_cast<std::size_t>(mRows), 0);
  mTouched.clear();
  mTouching = false;
}

void DrawnTiles_t::MarkRect(int left, int top, int right, int bottom) {
  // Clipping comes before the divisions: a left of -100 would otherwise give column -1 and write
  // outside the row.
  left = std::max(left, 0), top = std::max(top, 0);
  right = std::min(right, mWidth), bottom = std::min(bottom, mHeight);
  if (left >= right || top >= bottom) return;
  // The far edges are exclusive, hence the -1: rows 60 to 128 touch tiles 0 and 1, not 2.
  for (int row = top / kTile; row <= (bottom - 1) / kTile; ++row) {
    std::fill_n(mDrawn.begin() + static_cast<std::ptrdiff_t>(row) * mColumns + left / kTile,
                (right - 1) / kTile - left / kTile + 1, uint8_t{1});
    if (mTouching) {
      std::fill_n(mTouched.begin() + static_cast<std::ptrdiff_t>(row) * mColumns + left / kTile,
                  (right - 1) / kTile - left / kTile + 1, uint8_t{1});
    }
  }
}

void DrawnTiles_t::StartTouched() {
  mTouched.assign(mDrawn.size(), 0);
  mTouching = true;
}

void DrawnTiles_t::MarkTile(int column, int row) {
  if (column < 0 || row < 0 || column >= mColumns || row >= mRows) return;
  const std::size_t index = static_cast<std::size_t>(row) * mColumns + column;
  mDrawn[index] = 1;
  if (mTouching) mTouched[index] = 1;
}

bool DrawnTiles_t::Transparent(int left, int top, int right, int bottom, int width, int height) const {
  // False means "not known transparent". A rectangle reaching outside the image gives false too,
  // where MarkRect would clip it.
  if (!mKnown || width != mWidth || height != mHeight || left < 0 || top < 0 || right > mWidth || bottom > mHeight ||
      left >= right || top >= bottom) {
    return false;
  }
  for (int row = top / kTile; row <= (bottom - 1) / kTile; ++row) {
    const auto first = mDrawn.begin() + static_cast<std::ptrdiff_t>(row) * mColumns;
    if (std::any_of(first + left / kTile, first + (right - 1) / kTile + 1, [](uint8_t drawn) { return drawn != 0; })) {
      return false;
    }
  }
  return true;
}

int DrawnTiles_t::DrawnCount() const {
  return static_cast<int>(std::count(mDrawn.begin(), mDrawn.end(), uint8_t{1}));
}

}  // namespace cg
