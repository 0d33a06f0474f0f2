/*
 * Keeps one process-wide window pointer in an atomic, so a reader gets either the old or the new
 * value; it is null at first and never deleted here.
 */
#include "CW_CompositionDebugWindowIntf.h"

#include <atomic>

namespace cw {

namespace cw_composition_debug_window_intf {
std::atomic<CompositionDebugWindowIntf_t*> gProjectWindow{nullptr};
}

CompositionDebugWindowIntf_t::~CompositionDebugWindowIntf_t() = default;

CompositionDebugWindowIntf_t* ProjectCompositionDebugWindow() {
  return cw_composition_debug_window_intf::gProjectWindow.load();
}

void SetProjectCompositionDebugWindow(CompositionDebugWindowIntf_t* window) {
  cw_composition_debug_window_intf::gProjectWindow.store(window);
}

}  // namespace cw
