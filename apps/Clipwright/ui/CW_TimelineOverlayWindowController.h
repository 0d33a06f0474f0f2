// The timeline overlay's window: a frameless child widget of the main window laid exactly
// over the clip strip panel's view, holding a scroll area whose content is the overlay view
// at the size of the strip's content. It follows the strip's moves and resizes, mirrors its
// horizontal scrolling both ways, takes the mouse only on the marks (its mask is their
// union, so presses beside them reach the strip) and never takes keyboard focus. Clicks on
// the marks open the matching edit panel. One instance; main thread only.
#pragma once

#include <memory>

#include "CW_TimelineOverlayView.h"

class ProjectInfo;
class QAbstractScrollArea;
class QScrollArea;
class QWidget;

namespace cw {

class TimelineClipStripIntf_t;

class TimelineOverlayWindowController : public TimelineOverlayViewDelegate {
 public:
  static TimelineOverlayWindowController& sharedController();
  TimelineOverlayWindowController(const TimelineOverlayWindowController&) = delete;
  TimelineOverlayWindowController& operator=(const TimelineOverlayWindowController&) = delete;

  // The overlay view; the panels reach the marks through it.
  TimelineOverlayView& timelineView();
  // The overlay's window widget, made on first use.
  QWidget* window();
  // The scroll area inside the window whose content is the overlay view.
  QAbstractScrollArea* scrollView();

  // Lays the window over the strip (when the strip is in a window; this also brings a
  // closed overlay back) and rebuilds the marks from the project.
  void updateForProjectInfo(const std::shared_ptr<ProjectInfo>& project);
  // Takes the overlay off the screen until the next update.
  void close();

  // Following the strip.
  void overlaidFrameDidChange();
  void clipsTimelineFrameDidChange();
  // Mirroring the scrolling; each ignores the scroll the other one makes.
  void clipsTimelineBoundsDidChange();
  void musicTimelineBoundsDidChange();
  void updateMusicTimelineScroller();
  void updateClipsTimelineScroller();

  // Clicks on the marks.
  void timelineOverlayNewMusicSelectionClicked(TimelineOverlayView& view, unsigned musicIndex) override;
  void timelineOverlayNewTransitionSelectionClicked(TimelineOverlayView& view, unsigned transitionIndex) override;
  void timelineOverlayTitlesClipIndexClicked(TimelineOverlayView& view, unsigned clipIndex) override;

 private:
  TimelineOverlayWindowController();
  ~TimelineOverlayWindowController() override;
  void windowDidLoad();
  // Watches the installed strip when it is not the one watched so far.
  void observeClipStrip();
  void placeWindow();
  void updateInputRegion();

  struct Impl_t;
  std::unique_ptr<Impl_t> mImpl;
  TimelineOverlayView* mTimelineOverlayView = nullptr;
  QScrollArea* mScrollView = nullptr;
  bool mClipsTimelineIsScrolling = false;
  bool mMusicTimelineIsScrolling = false;
};

}  // namespace cw
