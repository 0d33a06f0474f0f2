// A clip library host that shows a visible main window and does nothing when the page asks
// it for anything: the base of the library tests' and benchmarks' hosts, which override only
// what they watch.
#pragma once

#include <cstdint>

#include "CW_ClipLibraryViewController.h"

class QWidget;

namespace cw_test {

class QuietClipLibraryHost_t : public ClipLibraryHostIntf_t {
 public:
  bool isMainWindowVisible() const override { return true; }
  void showPreferences() override {}
  void importMovies() override {}
  void setRemoveFromVideoEnabled(bool) override {}
  void selectModeSegment(int32_t) override {}
  QWidget* panelView(int32_t) override { return nullptr; }
  void closePanel(int32_t) override {}
  void updatePanelForDisplay(int32_t) override {}
  void updateClipStrip() override {}
};

}  // namespace cw_test
