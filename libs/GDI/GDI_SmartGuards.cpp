#include "GDI_SmartGuards.h"

#include "CG_Context.h"
#include "GDI_RenderIntf.h"

namespace gdi {

SmartCGState_t::SmartCGState_t(cg::Context_t& context) : mContext(&context) { mContext->Save(); }

SmartCGState_t::~SmartCGState_t() {
  mContext->Restore();
  mContext = nullptr;
}

SmartClip_t::SmartClip_t(RenderIntf_t& context, const Rect_t& rect) : mContext(&context) {
  mContext->PushGraphicsState();
  mContext->SetClip(rect);
}

SmartClip_t::~SmartClip_t() {
  try {
    mContext->PopGraphicsState();
  } catch (...) {
    // A destructor must not raise; the state is as the pop left it.
  }
}

}  // namespace gdi
