// Everything the gauge engine draws is a view: a rectangle in the drawing space that can
// draw itself through the drawing interface.
#pragma once

#include <memory>

#include "BASE_Geometry.h"

namespace graphics {
class RenderIntf_t;
}

namespace hud {

class View_t {
 public:
  View_t() = default;
  explicit View_t(const base::graphics::Rect_t& frame) : mFrame(frame) {}
  View_t(const View_t& other) : mFrame(other.mFrame) {}
  View_t& operator=(const View_t& other);
  virtual ~View_t();

  // A deep copy.
  virtual std::unique_ptr<View_t> Clone() const = 0;
  virtual base::graphics::Rect_t Frame() const { return mFrame; }
  virtual void Draw(graphics::RenderIntf_t& renderer, const base::graphics::Rect_t& rect) const = 0;
  // Drops cached drawing resources.
  virtual void UnloadDrawCaches() const = 0;
  // The part of the frame that drawing covers, found by drawing the view into a
  // transparent bitmap of the canvas's size; the frame itself when that cannot be done.
  virtual base::graphics::Rect_t TrimmedFrame(const base::graphics::Rect_t& canvas) const;
  // The flag is cache state, not value state: it may be set through a const view.
  virtual void NeedsDisplay(bool needsDisplay) const { mNeedsDisplay = needsDisplay; }
  virtual bool NeedsDisplay() const { return mNeedsDisplay; }

 protected:
  base::graphics::Rect_t mFrame;

 private:
  mutable bool mNeedsDisplay = true;
};

}  // namespace hud
