// What the timeline overlay over the clip strip asks of the pages around it: the clip strip
// panel that lies under it, the music, transitions and titles panels that its clicks open,
// and the clip library page that shows one edit panel at a time. Each page implements its
// interface and installs itself with SetTimelinePanels; tests install recording fakes.
#pragma once

#include <memory>

#include "AK_Geometry.h"
#include "CW_MovieViewLinks.h"

class ClipInfo;
class ProjectInfo;
class QAbstractScrollArea;
class QMenu;
class QWidget;

namespace cw {

class MusicPanelIntf_t;

// The clip strip panel under the overlay.
class TimelineClipStripIntf_t {
 public:
  virtual ~TimelineClipStripIntf_t();
  // The clip's cell frame in the strip browser's content (the document of its scroll area),
  // y up from the content's bottom edge as every kit frame; the zero rectangle for a clip
  // that is not in the project. Called once per clip on every rebuild of the marks, so it
  // must find the cell without walking the clip list.
  virtual ak::Rect_t rectOfClip(const std::shared_ptr<ClipInfo>& clip) = 0;
  // The strip's content is at least this wide, so that marks beyond the last clip can be
  // scrolled to.
  virtual void setMinWidth(double width) = 0;
  // The panel's view, which the overlay covers exactly.
  virtual QWidget* view() = 0;
  // The scroll area of the strip's browser; its horizontal scrolling is mirrored.
  virtual QAbstractScrollArea* scrollView() = 0;
  // The size of the browser's content (the frame of its document view).
  virtual ak::Size_t timelineContentSize() = 0;
  // Scrolls the browser so that the rectangle of its content (y up) is visible.
  virtual void scrollRectToVisible(const ak::Rect_t& rect) = 0;
  // The browser's context menu for a point of its content (y up); null for none. The
  // caller owns the menu.
  virtual QMenu* menuForEvent(const ak::Point_t& contentPoint) = 0;
};

// The pages the timeline overlay calls; each is installed when it exists (null until then).
struct TimelinePanels_t {
  TimelineClipStripIntf_t* clipStrip = nullptr;
  MusicPanelIntf_t* music = nullptr;
  PanelAreaIntf_t* library = nullptr;
};
const TimelinePanels_t& TimelinePanels();
void SetTimelinePanels(const TimelinePanels_t& panels);

}  // namespace cw
