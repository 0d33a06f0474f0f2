/*
 * Works on pictures pixel by pixel through pixel locks, and draws the outline of a selection. The
 * two colouring functions treat colour channels as already multiplied by alpha, and both turn
 * their results into bytes with Cut. ColoredImage writes a new bitmap and leaves its source alone,
 * while ColorOverlay changes its target in place. TrimmedImageFrame only reads. Bitmaps, loaded or
 * new, come from the graphics factory.
 */
#include "HUD_ImageHelpers.h"

#include <cmath>
#include <vector>

#include "BASE_File.h"
#include "BASE_System.h"
#include "GRAPHICS_RenderIntf.h"
#include "HUD_GraphicsFactory.h"

namespace hud {

namespace hud_imagehelpers {
// A 0-to-1 value as a whole channel value, cut, not rounded.
uint8_t Cut(float value) {
  // The argument is on the 0 to 255 scale: 127.9 gives 127 and 300 gives 255. The negated
  // comparison also sends NaN to 0, where the cast below would be undefined.
  if (!(value > 0.0f)) return 0;
  if (value >= 255.0f) return 255;
  return static_cast<uint8_t>(value);
}
}  // namespace hud_imagehelpers

std::shared_ptr<graphics::BitmapIntf_t> ImageAtPath(const std::wstring& path) {
  if (!path.empty() && base::file::Exists(path)) {
    // A throwing factory becomes a null result, so callers have just the pointer to test.
    try {
      return std::shared_ptr<graphics::BitmapIntf_t>(GraphicsFactory().CreateBitmap(path));
    } catch (const std::exception&) {
      base::system::Log(1, L"Failed to load image at path: '" + path + L"'");
      return nullptr;
    }
  }
  base::system::Log(1, L"Image file not found at path: '" + path + L"'");
  return nullptr;
}

std::unique_ptr<graphics::BitmapIntf_t> ColoredImage(const graphics::BitmapPixelLockIntf_t& source,
                                                     const base::graphics::Color_t& color) {
  const base::graphics::Size_t size = source.PixelBounds();
  std::unique_ptr<graphics::BitmapIntf_t> bitmap = GraphicsFactory().CreateBitmap(size.width, size.height);
  std::unique_ptr<graphics::BitmapPixelLockIntf_t> lock = bitmap->PixelLock();
  // Without a lock the new bitmap is returned with nothing written to it.
  if (!lock) return bitmap;
  const int columns = static_cast<int>(size.width);
  const int rows = static_cast<int>(size.height);
  for (int x = 0; x < columns; ++x) {
    for (int y = 0; y < rows; ++y) {
      const base::graphics::Color_t pixel = source.ColorAt(x, y);
      if (pixel.a == 0) continue;
      // The factor joins both alphas and scales the colour channels too. An opaque colour with
      // green 99 over a source pixel of alpha 51 gives f = 0.2, hence green 19 (19.8 cut) and
      // alpha 51.
      const float f = color.Alpha() * (pixel.a / 255.0f);
      lock->SetColorAt(x, y,
                       base::graphics::Color_t(hud_imagehelpers::Cut(color.r * f), hud_imagehelpers::Cut(color.g * f),
                                               hud_imagehelpers::Cut(color.b * f), hud_imagehelpers::Cut(f * 255.0f)));
    }
  }
  lock.reset();  // commits the pixels
  return bitmap;
}

void ColorOverlay(const base::graphics::Color_t& color, graphics::BitmapPixelLockIntf_t& target) {
  const float sa = color.Alpha();
  // The overlay colour is multiplied by its alpha once, before the loops, and cut to a whole
  // channel step. Each pixel then keeps 1 - sa of its own: with sa = 0.4, sr = 0.4 and a pixel red
  // of 0.5, the new red is 0.4 + 0.5 * 0.6 = 0.7.
  const float sr = hud_imagehelpers::Cut(color.Red() * sa * 255.0f) / 255.0f;
  const float sg = hud_imagehelpers::Cut(color.Green() * sa * 255.0f) / 255.0f;
  const float sb = hud_imagehelpers::Cut(color.Blue() * sa * 255.0f) / 255.0f;
  // Sums of 1 or more are capped at 255.
  const auto channel = [](float value) -> uint8_t {
    return value < 1.0f ? hud_imagehelpers::Cut(value * 255.0f) : uint8_t(255);
  };
  try {
    for (int y = 0; y < target.PixelBounds().height; ++y) {
      for (int x = 0; x < target.PixelBounds().width; ++x) {
        const base::graphics::Color_t d = target.ColorAt(x, y);
        if (d.a == 0) continue;
        const float keep = 1.0f - sa;
        const float da = d.Alpha();
        target.SetColorAt(x, y,
                          base::graphics::Color_t(channel(sr + d.Red() * keep), channel(sg + d.Green() * keep),
                                                  channel(sb + d.Blue() * keep), channel(da + sa - da * sa)));
      }
    }
  } catch (const std::exception&) {
    // The pixels written so far stay.
  }
}

base::graphics::Rect_t TrimmedImageFrame(const graphics::BitmapPixelLockIntf_t& lock) {
  const base::graphics::Size_t size = lock.PixelBounds();
  const base::graphics::Rect_t whole(0, 0, size.width, size.height);
  const int columns = static_cast<int>(size.width);
  const int rows = static_cast<int>(size.height);
  if (rows < 2 || columns < 2) return whole;
  // One pass counts the visible pixels per row and per column; the four scans below then walk
  // inwards from the edges to the first count that is not zero.
  std::vector<int> rowCounts(rows, 0);
  std::vector<int> columnCounts(columns, 0);
  bool any = false;
  try {
    for (int y = 0; y < rows; ++y) {
      for (int x = 0; x < columns; ++x) {
        if (lock.ColorAt(x, y).a != 0) {
          ++rowCounts[y];
          ++columnCounts[x];
          any = true;
        }
      }
    }
  } catch (const std::exception&) {
    // The counts so far decide.
  }
  // The scans below have no bounds check and rely on this exit: with all counts at zero they would
  // run off the vectors.
  if (!any) return base::graphics::Rect_t(0, 0, 0, 0);
  int first = 0;
  while (columnCounts[first] == 0) ++first;
  int last = columns - 1;
  while (columnCounts[last] == 0) --last;
  int top = 0;
  while (rowCounts[top] == 0) ++top;
  int bottom = rows - 1;
  while (rowCounts[bottom] == 0) --bottom;
  // Both ends are inclusive, hence the + 1: visible columns 2 to 5 give a width of 4.
  return base::graphics::Rect_t(first, top, last - first + 1, bottom - top + 1);
}

void DrawSelectionRect(base::graphics::Rect_t rect, graphics::RenderIntf_t& renderer, base::graphics::Rect_t bounds,
                       double scale) {
  // At scale 2 the black line is 2 units wide and the white one 1. The bounds shrink by half the
  // black width, so a line centred on their edge still fits inside.
  const double t = 4.0 / scale;
  bounds.Inflate(-t / 2, -t / 2);
  rect.Inflate(1.5 * t, 1.5 * t);
  rect.Intersect(bounds);
  renderer.SetStrokeThickness(static_cast<float>(t));
  renderer.SetStrokeColor(base::graphics::Color_t(0, 0, 0, 255));
  renderer.StrokeRect(rect);
  // Drawn second and half as wide on the same rectangle, so black shows on both sides of the
  // white.
  renderer.SetStrokeThickness(static_cast<float>(2.0 / scale));
  renderer.SetStrokeColor(base::graphics::Color_t(255, 255, 255, 255));
  renderer.StrokeRect(rect);
}

}  // namespace hud
