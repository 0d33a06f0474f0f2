/*
 * Keeps the one shared set of page pointers in a function-local static, made at first use; setting
 * it replaces the whole set.
 */
#include "CW_TimelineInterfaces.h"

namespace cw {

TimelineClipStripIntf_t::~TimelineClipStripIntf_t() = default;

namespace cw_timeline_interfaces {
TimelinePanels_t& Installed() {
  static TimelinePanels_t panels;
  return panels;
}
}  // namespace cw_timeline_interfaces

const TimelinePanels_t& TimelinePanels() { return cw_timeline_interfaces::Installed(); }
void SetTimelinePanels(const TimelinePanels_t& panels) { cw_timeline_interfaces::Installed() = panels; }

}  // namespace cw
