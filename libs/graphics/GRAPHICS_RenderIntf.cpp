#include "GRAPHICS_RenderIntf.h"

namespace graphics {

RenderIntf_t::SmartState_t::~SmartState_t() {
  try {
    mRenderer.RestoreState();
  } catch (...) {
  }
}

std::unique_ptr<RenderIntf_t::SmartState_t> RenderIntf_t::CreateSmartState() {
  SaveState();
  return std::make_unique<SmartState_t>(*this);
}

}  // namespace graphics
