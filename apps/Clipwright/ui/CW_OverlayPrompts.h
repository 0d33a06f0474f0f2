// The overlay items' questions as sheets: replacing the project's edited gauges by a
// template (on the overlay panel's window, with a suppression box) and the lap-data
// start-time warning (on the main window).
#pragma once

#include <functional>

#include "CW_OverlayPanelLinks.h"

class QWidget;

namespace cw {

class OverlayPrompts_t : public OverlayPromptsIntf_t {
 public:
  // The windows the sheets go on, asked at each showing (null: application-modal).
  OverlayPrompts_t(std::function<QWidget*()> panelWindow, std::function<QWidget*()> mainWindow)
      : mPanelWindow(std::move(panelWindow)), mMainWindow(std::move(mainWindow)) {}

  void askTemplateOverride(std::function<void(long code, bool suppressionChecked)> completion) override;
  void showLapsStartTimeWarning(bool didSetActivityStart, std::function<void(long code)> completion) override;

 private:
  std::function<QWidget*()> mPanelWindow;
  std::function<QWidget*()> mMainWindow;
};

}  // namespace cw
