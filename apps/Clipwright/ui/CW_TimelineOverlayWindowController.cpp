/*
 * Lays a clear window over the clip strip, keeps its place, content size and scroll position in
 * step with the strip, and turns clicks on the marks into calls on the edit panels.
 * updateForProjectInfo drives the set-up: it builds the window if needed, hooks up the current
 * strip, places the window, then refreshes the marks and the mask. After that events do the work:
 * a watcher reports moves and resizes, and the two horizontal scroll bars report scrolling. Two
 * flags, one for each direction, stop a copied scroll position from bouncing back. Changes of
 * geometry, scrolling and marks lead to updateInputRegion, which refits the mouse mask.
 */
#include "CW_TimelineOverlayWindowController.h"

#include <QEvent>
#include <QMetaObject>
#include <QPointer>
#include <QRegion>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>
#include <cmath>
#include <vector>

#include "CW_PlaybackInterfaces.h"
#include "CW_TimelineInterfaces.h"

namespace cw {

namespace cw_timeline_overlay_window {

// The window: frameless, clear, never focused; it draws nothing itself.
class OverlayWindow : public QWidget {
 public:
  OverlayWindow() {
    setWindowFlags(Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAutoFillBackground(false);
    setFocusPolicy(Qt::NoFocus);
  }
};

// Runs a function on the strip's and its window's moves and resizes.
class FrameWatcher : public QObject {
 public:
  // The filter sees an event before the widget does, but Qt has stored the new geometry by then,
  // so the callback can read the widget's position and size.
  explicit FrameWatcher(std::function<void()> changed) : mChanged(std::move(changed)) {}

 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    switch (event->type()) {
      case QEvent::Resize:
      case QEvent::Move:
      case QEvent::Show:
      case QEvent::ParentChange:
        mChanged();
        break;
      default:
        break;
    }
    // The base filter returns false, so the watched widget still handles the event itself.
    return QObject::eventFilter(object, event);
  }

 private:
  std::function<void()> mChanged;
};


}  // namespace cw_timeline_overlay_window

namespace tow = cw_timeline_overlay_window;

struct TimelineOverlayWindowController::Impl_t {
  std::unique_ptr<TimelineOverlayView> view;
  // Guarded, because a placed window is a child of the main window and is deleted with it; the
  // pointer then reads null.
  QPointer<QWidget> window;
  // Compared with the current strip but never followed.
  TimelineClipStripIntf_t* observedStrip = nullptr;
  QPointer<QWidget> observedView;
  QPointer<QWidget> observedWindow;
  // The strip's ancestors below its window: a page sliding in moves one of them, not the
  // strip, and the overlay must follow.
  std::vector<QPointer<QWidget>> observedAncestors;
  QPointer<QAbstractScrollArea> observedScroll;
  std::vector<QMetaObject::Connection> connections;
  std::unique_ptr<tow::FrameWatcher> watcher;
};

TimelineOverlayWindowController& TimelineOverlayWindowController::sharedController() {
  // Made on first use (static initialisation is serialised); never destroyed while the
  // program runs, as its window is owned by the main window once placed.
  static TimelineOverlayWindowController* controller = new TimelineOverlayWindowController;
  return *controller;
}

TimelineOverlayWindowController::TimelineOverlayWindowController() : mImpl(std::make_unique<Impl_t>()) {}

// Defined here, where Impl_t is complete, because the unique_ptr has to be able to delete it.
TimelineOverlayWindowController::~TimelineOverlayWindowController() = default;

QWidget* TimelineOverlayWindowController::window() {
  if (!mImpl->window) {
    windowDidLoad();
  }
  return mImpl->window;
}

TimelineOverlayView& TimelineOverlayWindowController::timelineView() {
  // Called for its effect: mTimelineOverlayView is null until the window has been built.
  window();
  return *mTimelineOverlayView;
}

QAbstractScrollArea* TimelineOverlayWindowController::scrollView() {
  window();
  return mScrollView;
}

// The new window is stored before observeClipStrip runs, since the scroll connections use it as
// their context object. It stays hidden and without a parent until placeWindow puts it into the
// strip's window.
void TimelineOverlayWindowController::windowDidLoad() {
  auto* window = new tow::OverlayWindow;
  mImpl->window = window;
  mScrollView = new QScrollArea(window);
  mScrollView->setFrameShape(QFrame::NoFrame);
  // The bars are hidden but still hold the scroll position; the mirroring reads and sets their
  // values.
  mScrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  mScrollView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The content takes its size from the strip in clipsTimelineFrameDidChange, so the scroll area
  // must not stretch it to the viewport.
  mScrollView->setWidgetResizable(false);
  mScrollView->setFocusPolicy(Qt::NoFocus);
  mScrollView->setAttribute(Qt::WA_TranslucentBackground);
  mScrollView->viewport()->setAutoFillBackground(false);
  mScrollView->viewport()->setAttribute(Qt::WA_TranslucentBackground);
  mScrollView->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
  mImpl->view = std::make_unique<TimelineOverlayView>();
  mTimelineOverlayView = mImpl->view.get();
  // The edit panels reach the marks through the installed timeline view.
  SetTimelineView(mTimelineOverlayView);
  mScrollView->setWidget(mTimelineOverlayView->view());
  mTimelineOverlayView->setDelegate(this);
  mTimelineOverlayView->setMarksChangedHandler([this] { updateInputRegion(); });
  QObject::connect(mScrollView->horizontalScrollBar(), &QScrollBar::valueChanged, window,
                   [this](int) { musicTimelineBoundsDidChange(); });
  observeClipStrip();
}

void TimelineOverlayWindowController::observeClipStrip() {
  TimelineClipStripIntf_t* strip = TimelinePanels().clipStrip;
  QWidget* view = strip ? strip->view() : nullptr;
  QWidget* topLevel = view ? view->window() : nullptr;
  QAbstractScrollArea* scroll = strip ? strip->scrollView() : nullptr;
  std::vector<QPointer<QWidget>> ancestors;
  // Collects the parents between the strip's view and its window, leaving out both ends. For a
  // view inside a page inside a stack in the main window, the list is the page and the stack.
  for (QWidget* up = view ? view->parentWidget() : nullptr; up && up != topLevel; up = up->parentWidget()) {
    ancestors.emplace_back(up);
  }
  // Nothing is rewired while all five are the same, so repeated updates don't pile up filters or
  // connections. A watched widget that was deleted reads as null here and so counts as a change,
  // even if a new widget has the same address.
  if (strip == mImpl->observedStrip && view == mImpl->observedView && topLevel == mImpl->observedWindow &&
      scroll == mImpl->observedScroll && ancestors == mImpl->observedAncestors) {
    return;
  }
  for (const auto& connection : mImpl->connections) {
    QObject::disconnect(connection);
  }
  mImpl->connections.clear();
  if (mImpl->watcher) {
    // The old filter is taken off the widgets that still exist before the watcher is replaced
    // below.
    if (mImpl->observedView) {
      mImpl->observedView->removeEventFilter(mImpl->watcher.get());
    }
    if (mImpl->observedWindow) {
      mImpl->observedWindow->removeEventFilter(mImpl->watcher.get());
    }
    for (const auto& ancestor : mImpl->observedAncestors) {
      if (ancestor) ancestor->removeEventFilter(mImpl->watcher.get());
    }
  }
  mImpl->observedStrip = strip;
  mImpl->observedView = view;
  mImpl->observedWindow = topLevel;
  mImpl->observedScroll = scroll;
  mImpl->observedAncestors = ancestors;
  // The empty state has been recorded by now, so a strip installed later is seen as a change and
  // gets hooked up.
  if (!strip) {
    return;
  }
  mImpl->watcher = std::make_unique<tow::FrameWatcher>([this] { overlaidFrameDidChange(); });
  if (view) {
    view->installEventFilter(mImpl->watcher.get());
  }
  if (topLevel && topLevel != view) {
    topLevel->installEventFilter(mImpl->watcher.get());
  }
  for (const auto& ancestor : ancestors) {
    ancestor->installEventFilter(mImpl->watcher.get());
  }
  // Both connections use the overlay window as context, so Qt drops them if that window is
  // deleted. A new value only moves the content; a new range means that the content's size may
  // have changed too.
  if (scroll) {
    QScrollBar* bar = scroll->horizontalScrollBar();
    mImpl->connections.push_back(
        QObject::connect(bar, &QScrollBar::valueChanged, mImpl->window, [this](int) { clipsTimelineBoundsDidChange(); }));
    mImpl->connections.push_back(QObject::connect(bar, &QScrollBar::rangeChanged, mImpl->window,
                                                  [this](int, int) { clipsTimelineFrameDidChange(); }));
  }
}

void TimelineOverlayWindowController::placeWindow() {
  TimelineClipStripIntf_t* strip = TimelinePanels().clipStrip;
  QWidget* view = strip ? strip->view() : nullptr;
  QWidget* window = mImpl->window;
  // A view without a parent is not in a window yet, so there is nothing to lay the overlay on.
  if (!view || !view->parentWidget() || !window) {
    return;
  }
  QWidget* topLevel = view->window();
  // Changing the parent or the window flags hides a widget, which is one reason for the show()
  // below.
  if (window->parentWidget() != topLevel) {
    window->setParent(topLevel);
    window->setWindowFlags(Qt::Widget | Qt::FramelessWindowHint);
  }
  // The position is in the top-level widget's coordinates. A strip of 1200 by 180 at (0, 400) in
  // its window gives an overlay at (0, 400) of the same size, while the scroll area inside starts
  // at (0, 0).
  window->setGeometry(QRect(view->mapTo(topLevel, QPoint(0, 0)), view->size()));
  mScrollView->setGeometry(QRect(QPoint(0, 0), view->size()));
  window->show();
  window->raise();
  // Comes after the geometry, because a scroll bar clamps its value to a range that depends on
  // both viewport and content size.
  clipsTimelineFrameDidChange();
}

void TimelineOverlayWindowController::updateForProjectInfo(const std::shared_ptr<ProjectInfo>& project) {
  // The order matters: the window must exist before it is placed, and the mask is computed last,
  // from the new marks at their new places.
  window();
  observeClipStrip();
  placeWindow();
  mTimelineOverlayView->updateForProjectInfo(project);
  updateInputRegion();
}

void TimelineOverlayWindowController::close() {
  if (mImpl->window) {
    // Hiding leaves the marks and the watching in place. Later strip moves still shift the hidden
    // window but don't show it; placeWindow does that.
    mImpl->window->hide();
  }
}

void TimelineOverlayWindowController::overlaidFrameDidChange() {
  TimelineClipStripIntf_t* strip = TimelinePanels().clipStrip;
  QWidget* view = strip ? strip->view() : nullptr;
  QWidget* window = mImpl->window;
  // Unlike placeWindow, this neither reparents nor shows the window: it does nothing until the
  // overlay sits in the strip's present window.
  if (!view || !view->parentWidget() || !window || window->parentWidget() != view->window()) {
    return;
  }
  window->setGeometry(QRect(view->mapTo(view->window(), QPoint(0, 0)), view->size()));
  mScrollView->setGeometry(QRect(QPoint(0, 0), view->size()));
  window->raise();
  updateInputRegion();
}

void TimelineOverlayWindowController::clipsTimelineFrameDidChange() {
  TimelineClipStripIntf_t* strip = TimelinePanels().clipStrip;
  if (!strip || !mTimelineOverlayView) {
    return;
  }
  // The size is set before the scroll position is copied, since a position beyond the old content
  // would be clamped. Fractions are rounded to the nearest pixel: 1203.6 becomes 1204.
  const ak::Size_t size = strip->timelineContentSize();
  mTimelineOverlayView->view()->resize(static_cast<int>(std::lround(size.width)),
                                       static_cast<int>(std::lround(size.height)));
  // The overlay keeps the strip's scroll position when its range changes.
  if (QAbstractScrollArea* scroll = strip->scrollView()) {
    if (!mMusicTimelineIsScrolling) {
      mClipsTimelineIsScrolling = true;
      mScrollView->horizontalScrollBar()->setValue(scroll->horizontalScrollBar()->value());
      mClipsTimelineIsScrolling = false;
    }
  }
  updateInputRegion();
}

void TimelineOverlayWindowController::clipsTimelineBoundsDidChange() {
  if (mMusicTimelineIsScrolling || !mScrollView) {
    return;
  }
  TimelineClipStripIntf_t* strip = TimelinePanels().clipStrip;
  QAbstractScrollArea* scroll = strip ? strip->scrollView() : nullptr;
  if (!scroll) {
    return;
  }
  // The overlay bar signals at once when its value changes. If the strip scrolls to 300, the bar
  // is set to 300 and musicTimelineBoundsDidChange is called within setValue, where this flag
  // makes it return.
  mClipsTimelineIsScrolling = true;
  mScrollView->horizontalScrollBar()->setValue(scroll->horizontalScrollBar()->value());
  // Copies the position once more from the event loop, which corrects a value that was clamped to
  // a range that has grown since. The call is dropped if the window is deleted first.
  QMetaObject::invokeMethod(mImpl->window, [this] { updateMusicTimelineScroller(); }, Qt::QueuedConnection);
  mClipsTimelineIsScrolling = false;
  updateInputRegion();
  // Hover marks follow the content that moved under the mouse.
  mTimelineOverlayView->mouseMoved();
}

void TimelineOverlayWindowController::musicTimelineBoundsDidChange() {
  if (mClipsTimelineIsScrolling || !mScrollView) {
    return;
  }
  TimelineClipStripIntf_t* strip = TimelinePanels().clipStrip;
  QAbstractScrollArea* scroll = strip ? strip->scrollView() : nullptr;
  if (!scroll) {
    return;
  }
  // The same guard for a scroll that starts in the overlay: clipsTimelineBoundsDidChange returns
  // while the strip's bar is being set.
  mMusicTimelineIsScrolling = true;
  scroll->horizontalScrollBar()->setValue(mScrollView->horizontalScrollBar()->value());
  QMetaObject::invokeMethod(mImpl->window, [this] { updateClipsTimelineScroller(); }, Qt::QueuedConnection);
  mMusicTimelineIsScrolling = false;
  updateInputRegion();
}

void TimelineOverlayWindowController::updateMusicTimelineScroller() {
  TimelineClipStripIntf_t* strip = TimelinePanels().clipStrip;
  QAbstractScrollArea* scroll = strip ? strip->scrollView() : nullptr;
  if (!scroll || !mScrollView) {
    return;
  }
  // This runs from the event loop, when the caller's flag is already down, so it raises the flag
  // itself. Putting back the old value instead of false keeps a scroll already in progress
  // guarded.
  const bool was = mClipsTimelineIsScrolling;
  mClipsTimelineIsScrolling = true;
  // A toolkit scroll bar's value is the scroll position itself: copying the position keeps
  // both bars in register without a second scroll.
  mScrollView->horizontalScrollBar()->setValue(scroll->horizontalScrollBar()->value());
  mClipsTimelineIsScrolling = was;
}

void TimelineOverlayWindowController::updateClipsTimelineScroller() {
  TimelineClipStripIntf_t* strip = TimelinePanels().clipStrip;
  QAbstractScrollArea* scroll = strip ? strip->scrollView() : nullptr;
  if (!scroll || !mScrollView) {
    return;
  }
  const bool was = mMusicTimelineIsScrolling;
  mMusicTimelineIsScrolling = true;
  scroll->horizontalScrollBar()->setValue(mScrollView->horizontalScrollBar()->value());
  mMusicTimelineIsScrolling = was;
}

void TimelineOverlayWindowController::updateInputRegion() {
  QWidget* window = mImpl->window;
  if (!window || !mTimelineOverlayView) {
    return;
  }
  QWidget* view = mTimelineOverlayView->view();
  const double height = view->height();
  QRegion region;
  for (const ak::Rect_t& r : mTimelineOverlayView->inputRects()) {
    // The rectangles count y upwards from the bottom, while Qt counts from the top. In a view 100
    // high, a mark at y 10 with height 20 gets its top at 100 - 10 - 20 = 70.
    const QRect local(static_cast<int>(std::floor(r.origin.x)),
                      static_cast<int>(std::floor(height - r.origin.y - r.size.height)),
                      static_cast<int>(std::ceil(r.size.width)), static_cast<int>(std::ceil(r.size.height)));
    // Mapping to the window takes in the scroll offset: with the content scrolled by 300, a mark
    // at x 350 lands at 50. This is why scrolling has to refresh the mask.
    region += QRect(view->mapTo(window, local.topLeft()), local.size());
  }
  // Marks scrolled out of sight are cut away, so the region can be empty even when there are
  // marks.
  region &= QRect(QPoint(0, 0), window->size());
  // An empty mask would mean no mask at all: without marks the window lets every press
  // through instead.
  window->setAttribute(Qt::WA_TransparentForMouseEvents, region.isEmpty());
  window->setMask(region.isEmpty() ? QRegion(0, 0, 1, 1) : region);
}

void TimelineOverlayWindowController::timelineOverlayNewMusicSelectionClicked(TimelineOverlayView&,
                                                                              unsigned musicIndex) {
  MusicPanelIntf_t* music = TimelinePanels().music;
  PanelAreaIntf_t* library = TimelinePanels().library;
  if (!music) {
    return;
  }
  // The music panel is asked to show the project unless its view is already up; the track is
  // selected after that, in the panel as shown.
  if (!library || library->secondaryView() != cSecondaryViewMusic) {
    AppDelegateIntf_t* app = AppDelegate();
    music->showMusicForProjectInfo(app ? app->selectedProjectInfo() : nullptr);
  }
  music->selectMusicTrackIndex(musicIndex);
}

void TimelineOverlayWindowController::timelineOverlayNewTransitionSelectionClicked(TimelineOverlayView&, unsigned) {
  // The index isn't passed on; the panel works from its selected transition. An open transitions
  // view is updated, another view is switched, and the movie time is set last.
  TransitionsPanelIntf_t* transitions = EditPanels().transitions;
  PanelAreaIntf_t* library = TimelinePanels().library;
  if (library && library->secondaryView() == cSecondaryViewTransitions) {
    if (transitions) {
      transitions->update();
    }
  } else if (library) {
    library->setSecondaryView(cSecondaryViewTransitions);
  }
  if (transitions) {
    transitions->setMovieTimeFromSelectedTransition();
  }
}

void TimelineOverlayWindowController::timelineOverlayTitlesClipIndexClicked(TimelineOverlayView&, unsigned clipIndex) {
  PanelAreaIntf_t* library = TimelinePanels().library;
  // The view is switched before the selection, so the clicked clip's title is the last thing
  // chosen.
  if (library && library->secondaryView() != cSecondaryViewTitles) {
    library->setSecondaryView(cSecondaryViewTitles);
  }
  if (TitlesPanelIntf_t* titles = EditPanels().titles) {
    titles->selectFirstTitleInClipAtIndex(clipIndex);
  }
}

}  // namespace cw
