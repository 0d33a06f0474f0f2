/*
 * Loads five images once, remembers their sizes and draws them as one strip that fills a given
 * rectangle. Along the strip, pieces 0, 2 and 4 keep their own length while 1 and 3 share what is
 * left; across it, every piece is stretched to the rectangle. The minimum sizes come from the same
 * remembered sizes.
 */
#include "GRAPHICS_FivePartBitmap.h"

#include <algorithm>

#include "GRAPHICS_Factory.h"

namespace graphics {

FivePartBitmap_t::FivePartBitmap_t(const std::wstring& first, const std::wstring& second, const std::wstring& third,
                                   const std::wstring& fourth, const std::wstring& fifth, bool horizontal)
    : mHorizontal(horizontal) {
  const Factory_t factory;
  const std::wstring* paths[5] = {&first, &second, &third, &fourth, &fifth};
  for (size_t i = 0; i < 5; ++i) {
    // If a file fails to load, the exception ends construction and the bitmaps loaded so far are
    // released with the array.
    mBitmaps[i] = factory.CreateBitmap(*paths[i]);
    mSizes[i] = mBitmaps[i]->Size();
  }
}

FivePartBitmap_t::~FivePartBitmap_t() = default;

void FivePartBitmap_t::Render(RenderIntf_t& renderer, const base::graphics::Rect_t& r) const {
  using base::graphics::Rect_t;
  if (mHorizontal) {
    const double w1 = mSizes[0].width, w3 = mSizes[2].width, w5 = mSizes[4].width;
    // Half of the remaining length, plus 1 so that a stretched piece reaches half a unit under its
    // neighbour at both ends. With r.x 0, width 100, caps of 10 and a centre of 20, s is 31: piece
    // 1 covers 9.5 to 40.5, and the centre starts at 40.
    const double s = (r.width - w1 - w3 - w5) * 0.5 + 1;
    const double cx = r.x + r.width * 0.5;
    renderer.DrawBitmap(*mBitmaps[1], Rect_t(r.Left() + w1 - 0.5, r.Top(), s, r.height));
    renderer.DrawBitmap(*mBitmaps[3], Rect_t(cx + w3 * 0.5 - 0.5, r.Top(), s, r.height));
    // The caps and centre are drawn after the stretched pieces so that they lie over the overlaps.
    renderer.DrawBitmap(*mBitmaps[0], Rect_t(r.Left(), r.Top(), w1, r.height));
    renderer.DrawBitmap(*mBitmaps[4], Rect_t(r.Right() - w5, r.Top(), w5, r.height));
    renderer.DrawBitmap(*mBitmaps[2], Rect_t(cx - 0.5 * w3, r.Top(), w3, r.height));
  } else {
    const double h1 = mSizes[0].height, h3 = mSizes[2].height, h5 = mSizes[4].height;
    const double s = (r.height - h1 - h3 - h5) * 0.5 + 1;
    const double cy = r.y + r.height * 0.5;
    renderer.DrawBitmap(*mBitmaps[1], Rect_t(r.Left(), r.Top() + h1 - 0.5, r.width, s));
    renderer.DrawBitmap(*mBitmaps[3], Rect_t(r.Left(), cy + h3 * 0.5 - 0.5, r.width, s));
    renderer.DrawBitmap(*mBitmaps[0], Rect_t(r.Left(), r.Top(), r.width, h1));
    renderer.DrawBitmap(*mBitmaps[4], Rect_t(r.Left(), r.Bottom() - h5, r.width, h5));
    renderer.DrawBitmap(*mBitmaps[2], Rect_t(r.Left(), cy - 0.5 * h3, r.width, h3));
  }
}

double FivePartBitmap_t::MinimumWidth() const {
  // Caps of 10 and a centre of 20 give 40, the width at which the stretched pieces shrink to their
  // overlap alone.
  if (mHorizontal) return mSizes[0].width + mSizes[2].width + mSizes[4].width;
  double widest = 0;
  for (const auto& size : mSizes) widest = std::max(widest, size.width);
  return widest;
}

double FivePartBitmap_t::MinimumHeight() const {
  if (!mHorizontal) return mSizes[0].height + mSizes[2].height + mSizes[4].height;
  double tallest = 0;
  for (const auto& size : mSizes) tallest = std::max(tallest, size.height);
  return tallest;
}

}  // namespace graphics
