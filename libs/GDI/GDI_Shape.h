// A shape drawn for a moment over a view's content (see gdi::CocoaView_t).
#pragma once

namespace gdi {

class RenderIntf_t;

class ShapeIntf_t {
 public:
  virtual ~ShapeIntf_t() = default;
  virtual void Draw(RenderIntf_t& context) = 0;
};

}  // namespace gdi
