// Scope guards of the drawing layer: the native context's state saved and restored, and a
// drawing context's state pushed, clipped to a rectangle and popped.
#pragma once

#include "GDI_Rect.h"

namespace cg {
class Context_t;
}

namespace gdi {

class RenderIntf_t;

class SmartCGState_t {
 public:
  explicit SmartCGState_t(cg::Context_t& context);
  ~SmartCGState_t();
  SmartCGState_t(const SmartCGState_t&) = delete;
  SmartCGState_t& operator=(const SmartCGState_t&) = delete;

 private:
  cg::Context_t* mContext;
};

class SmartClip_t {
 public:
  SmartClip_t(RenderIntf_t& context, const Rect_t& rect);
  // Pops the state; an error of the pop is swallowed.
  ~SmartClip_t();
  SmartClip_t(const SmartClip_t&) = delete;
  SmartClip_t& operator=(const SmartClip_t&) = delete;

 private:
  RenderIntf_t* mContext;
};

}  // namespace gdi
