// What the overlay panel's items ask of the windows around them: the overlay panel itself
// (refresh, the Save Template button), the questions they put to the user as sheets, and
// the trim panel's start-time adjustment. The user-interface layer installs them at start-up
// (tests install recording fakes); while one is missing the call is logged and skipped.
#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "FND_PropertyList.h"

class ClipInfo;
class ProjectInfo;

namespace cw {

// The overlay options panel as its items call it.
class OverlayPanelIntf_t {
 public:
  virtual ~OverlayPanelIntf_t();
  // Shows the project's state again (the template grid's selection on the project's template).
  virtual void updateForDisplay() = 0;
  virtual void updateSaveTemplateButton() = 0;
  // The project's gauges were edited on the picture: the panel shows the change.
  virtual void didEditWidgetDock() = 0;
};

// The sheets of the overlay items; each completion runs on the main thread.
class OverlayPromptsIntf_t {
 public:
  virtual ~OverlayPromptsIntf_t();
  // "selecting_a_new_template_will_override_your_changes" with "continue" (code 1) and
  // "cancel" and the suppression check box, on the overlay panel's window.
  virtual void askTemplateOverride(std::function<void(long code, bool suppressionChecked)> completion) = 0;
  // The lap-data start-time warning on the main window; its first button is code 1000.
  virtual void showLapsStartTimeWarning(bool didSetActivityStart, std::function<void(long code)> completion) = 0;
};

// The trim panel's way into the activity start-time adjustment for a project and clip:
// the library shows the trim panel, the trim panel is activated for them and its log
// alignment enters start-time adjustment.
class StartTimeAdjustIntf_t {
 public:
  virtual ~StartTimeAdjustIntf_t();
  virtual void showTrimPanelForStartTimeAdjustment(const std::shared_ptr<ProjectInfo>& project,
                                                   const std::shared_ptr<ClipInfo>& clip) = 0;
};

struct OverlayLinks_t {
  OverlayPanelIntf_t* panel = nullptr;
  OverlayPromptsIntf_t* prompts = nullptr;
  StartTimeAdjustIntf_t* startTimeAdjust = nullptr;
};
const OverlayLinks_t& OverlayLinks();
void SetOverlayLinks(const OverlayLinks_t& links);

// A drag's pasteboard as the catalogue writes it (the window layer's drag data behind it).
class PasteboardIntf_t {
 public:
  virtual ~PasteboardIntf_t();
  virtual void clearContents() = 0;
  virtual void setPropertyList(const std::string& type, const fnd::PlistValue_t& value) = 0;
};

}  // namespace cw
