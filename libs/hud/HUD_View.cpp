/*
 * Supplies what views share by default: assignment takes over only the frame and asks for a
 * redraw, and trimming draws the view into a scratch bitmap to measure what it covers.
 */
#include "HUD_View.h"

#include "GRAPHICS_RenderIntf.h"
#include "HUD_GraphicsFactory.h"
#include "HUD_ImageHelpers.h"

namespace hud {

View_t& View_t::operator=(const View_t& other) {
  mFrame = other.mFrame;
  NeedsDisplay(true);
  return *this;
}

View_t::~View_t() = default;

base::graphics::Rect_t View_t::TrimmedFrame(const base::graphics::Rect_t& canvas) const {
  base::graphics::Rect_t result = Frame();
  if (canvas.width > 0 && canvas.height > 0) {
    std::unique_ptr<graphics::BitmapIntf_t> bitmap = BitmapOfSize(canvas.width, canvas.height);
    if (bitmap) {
      bool drawn = false;
      if (auto render = bitmap->RenderLock()) {
        Draw(render->Renderer(), Frame());
        drawn = true;
      }
      // The render lock ended with the block above, before the pixels are locked.
      if (drawn) {
        if (auto pixels = bitmap->PixelLock()) result = TrimmedImageFrame(*pixels);
      }
    }
  }
  NeedsDisplay(true);
  return result;
}

}  // namespace hud
