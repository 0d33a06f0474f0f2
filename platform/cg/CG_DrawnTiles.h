// A mostly transparent overlay image (premultiplied ARGB32) handled in square tiles: the
// tiles that hold a drawn pixel after a pass of drawing, marked by the drawing context as it
// draws (Context_t::TrackDrawnTiles, a superset of those a pixel was drawn in), are the
// only ones that need clearing before the next pass and compositing or blending over the
// picture under it (a transparent pixel composited over another leaves it as it was).
#pragma once

#include <cstdint>
#include <vector>

namespace cg {

class Image_t;

class DrawnTiles_t {
 public:
  static constexpr int kTile = 64;

  // Clears the tiles marked drawn in `image` to transparent and drops the marks. An image of
  // another size than the marks were made for is cleared whole.
  void Clear(Image_t& image);
  // Starts the marks for an image known to be transparent (a new one): nothing is cleared.
  void Reset(const Image_t& image);
  // Tells that the marked tiles have been made transparent already (a blend that clears
  // what it reads): the next Clear only drops the marks. The marks stay readable until then.
  void MarkCleared() { mCleared = true; }
  // Marks the tiles the pixel rectangle [left, right) x [top, bottom) touches, clipped to
  // the image the marks are for (the one last cleared).
  void MarkRect(int left, int top, int right, int bottom);

  int Columns() const { return mColumns; }
  int Rows() const { return mRows; }
  bool Drawn(int column, int row) const { return mDrawn[static_cast<std::size_t>(row) * mColumns + column] != 0; }
  // The number of tiles marked drawn.
  int DrawnCount() const;
  // Whether every pixel of the rectangle [left, right) x [top, bottom) of a `width` x
  // `height` image is known transparent: the marks are for an image of that size, made
  // transparent by Clear or Reset and drawn into since only by a context that marks here
  // (Context_t::TrackDrawnTiles), and no tile under the rectangle is marked.
  bool Transparent(int left, int top, int right, int bottom, int width, int height) const;
  // Whether the image is known transparent outside the marked tiles (Clear or Reset made it so).
  bool Known() const { return mKnown; }

  // A second set of marks for one stretch of drawing: from StartTouched until StopTouched every
  // tile MarkRect or MarkTile marks is also marked touched, so that what the stretch drew in can
  // be told from what was drawn before it.
  void StartTouched();
  void StopTouched() { mTouching = false; }
  bool Touched(int column, int row) const {
    return !mTouched.empty() && mTouched[static_cast<std::size_t>(row) * mColumns + column] != 0;
  }
  // Marks one tile drawn (and touched while touches are followed).
  void MarkTile(int column, int row);

 private:
  int mWidth = -1;
  int mHeight = -1;
  int mColumns = 0;
  int mRows = 0;
  std::vector<uint8_t> mDrawn;
  std::vector<uint8_t> mTouched;
  bool mTouching = false;
  bool mCleared = false;
  // Clear or Reset has made the image transparent outside the marked tiles.
  bool mKnown = false;
};

}  // namespace cg
