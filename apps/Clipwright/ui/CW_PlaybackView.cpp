/*
 * Assembles a player from the movie view, map, controls and optional title bar, and runs its split
 * layout, full screen, idle hiding and keys. Full-screen changes happen under a black cloak
 * window: it fades in, the player view changes parent, and the cloak fades out, with each step
 * started from the previous one's completion handler. The divider animation runs a nested event
 * loop, so the player may be destroyed during it; callers test a shared `alive` flag before
 * touching members again. One event filter, installed on the application too, feeds resizes, mouse
 * moves and keys in.
 */
#include "CW_PlaybackView.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QDateTime>
#include <QEvent>
#include <QEventLoop>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QParallelAnimationGroup>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPropertyAnimation>
#include <QResizeEvent>
#include <QScreen>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <set>

#include "AK_ChildWindows.h"
#include "AK_MenuBar.h"
#include "AK_Qt.h"
#include "AV_Asset.h"
#include "CW_MovieView.h"
#include "CW_PlaybackControlsViewController.h"
#include "CW_PlaybackNavBarViewController.h"
#include "GDB_Track.h"
#include "GLO_LookupTables.h"
#include "GUI_FadeWindowController.h"
#include "GUI_ViewAdditions.h"
#include "PROJECT_ProjectInfo.h"
#include "WIN_SystemInfo.h"

namespace cw_playback_view {

// Stand in for a movie dimension that is 0, each on its own, in OptimalMovieViewWidth.
constexpr double kFallbackWidth = 1920;
constexpr double kFallbackHeight = 1080;
// The cloak covers everything; the full-screen window floats above normal windows.
constexpr int kCloakWindowLevel = ak::kDockWindowLevel + 1;
// Lower than the cloak, so the change of window stays covered while the cloak is up.
constexpr int kFullScreenWindowLevel = ak::kFloatingWindowLevel;
// The idle-mouse poll while the pointer is outside the program's windows.
constexpr int kPointerPollMs = 100;
// Shared by the controls, the title bar and the split view, so that they move together.
constexpr int kControlsAnimationMs = 250;

// Fractional seconds with millisecond resolution, used to measure the progress of the divider
// animation.
double NowSeconds() { return static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0; }

// Runs the event loop for about a millisecond: timers, input and posted work are served.
void RunEventLoopBriefly() {
  // Anything can run inside this nested loop, including a second command to the player or its
  // destruction. Code that calls it must check that its object still exists before going on.
  QEventLoop loop;
  QTimer::singleShot(1, &loop, &QEventLoop::quit);
  loop.exec();
}

// Turns grey and alpha levels from 0 to 1 into 8-bit values by rounding: 0.15 gives 38.25, so 38
// for red, green and blue.
QColor White(double white, double alpha = 1.0) {
  const int v = static_cast<int>(std::lround(white * 255));
  return QColor(v, v, v, static_cast<int>(std::lround(alpha * 255)));
}

void FillWith(QWidget* widget, const QColor& colour) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, colour);
  widget->setPalette(palette);
  // A plain widget paints its palette's window colour only with this switched on.
  widget->setAutoFillBackground(true);
}

// Typing goes to these: Space must reach them.
bool IsTextInput(const QWidget* widget) {
  if (!widget) return false;
  if (qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QTextEdit*>(widget) ||
      qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget)) {
    return true;
  }
  // A combo box takes typing only when it is editable; otherwise Space is free for the player.
  const auto* combo = qobject_cast<const QComboBox*>(widget);
  return combo && combo->isEditable();
}

// Every live player view, so that a key in one player's view is left to that player.
std::set<QWidget*>& PlayerViews() {
  // Created on first use and shared by all players. The PlaybackView constructor adds its view and
  // the destructor removes it, so the set holds no dangling pointers.
  static std::set<QWidget*> views;
  return views;
}

// A widget counts as inside itself; a null `widget` is inside nothing.
bool IsInside(const QWidget* widget, const QWidget* ancestor) {
  for (const QWidget* w = widget; w; w = w->parentWidget()) {
    if (w == ancestor) return true;
  }
  return false;
}

// The split view's own widget: reports its resizes with the old size.
class SplitWidget_t : public QWidget {
 public:
  using QWidget::QWidget;
  // May be empty. The split view's destructor empties it, because the widget can live longer than
  // the object that the handler refers to.
  std::function<void(double, double)> resized;

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    if (resized) resized(event->oldSize().width(), event->oldSize().height());
  }
};

// Adds to `group` an animation of the widget's `property` ("pos" or "geometry") to `to`, over
// the controls' slide time.
void SlideControl(QParallelAnimationGroup* group, QWidget* widget, const char* property, const QVariant& to) {
  // No start value is set, so the slide begins wherever the widget is when the group starts; a
  // slide that interrupts another therefore does not jump back. The group owns the animation.
  auto* animation = new QPropertyAnimation(widget, property, group);
  animation->setDuration(kControlsAnimationMs);
  animation->setEndValue(to);
  group->addAnimation(animation);
}

}  // namespace cw_playback_view

namespace cpvw = cw_playback_view;

// ---- The layout arithmetic ----

double cw::OptimalMovieViewWidth(double splitWidth, double splitHeight, double naturalWidth, double naturalHeight,
                                 bool evenly) {
  // The even split comes before the minimum widths, which are not applied to it: a split 800 wide
  // gives 400.
  if (evenly) return splitWidth / 2;
  const double w = naturalWidth == 0 ? cpvw::kFallbackWidth : naturalWidth;
  const double h = naturalHeight == 0 ? cpvw::kFallbackHeight : naturalHeight;
  // Scales the movie to fit the split without cropping and takes the resulting width. A 1920 by
  // 1080 movie in a 1600 by 600 split has the factors 0.833 and 0.556; the smaller gives a width
  // of about 1067 and leaves about 533 for the map, subject to the minimums below.
  const double x = w * std::min(splitWidth / w, splitHeight / h);
  if (x < PlaybackView::kMinimumMovieWidth) return PlaybackView::kMinimumMovieWidth;
  // The map's minimum never takes the movie below its own.
  if (splitWidth - x < PlaybackView::kMinimumMapWidth) {
    return std::max(PlaybackView::kMinimumMovieWidth, splitWidth - PlaybackView::kMinimumMapWidth);
  }
  return x;
}

// ---- PlaybackControllerSplitView ----

struct PlaybackControllerSplitView::Impl_t {
  // The widget belongs to its Qt parent, not to this object; both panes are its children.
  QPointer<cpvw::SplitWidget_t> view;
  QWidget* primary = nullptr;
  QWidget* secondary = nullptr;
  // Whether the right pane takes part in the split. It stays a child widget either way, so this
  // flag, not the parent, tells whether it is in. It is separate from the pane being hidden, which
  // means a closed map.
  bool secondaryIn = true;
};

PlaybackControllerSplitView::PlaybackControllerSplitView(QWidget* parent) : mImpl(std::make_unique<Impl_t>()) {
  auto* view = new cpvw::SplitWidget_t(parent);
  view->setObjectName(QStringLiteral("playbackSplitView"));
  cpvw::FillWith(view, cpvw::White(kDividerWhite));
  mImpl->view = view;
  mImpl->primary = new QWidget(view);
  mImpl->primary->setObjectName(QStringLiteral("primaryView"));
  mImpl->secondary = new QWidget(view);
  mImpl->secondary->setObjectName(QStringLiteral("secondaryView"));
  mImpl->primary->setGeometry(view->rect());
}

PlaybackControllerSplitView::~PlaybackControllerSplitView() {
  // The widget stays alive here until its parent goes, and its later resizes must no longer reach
  // the handler.
  if (mImpl->view) mImpl->view->resized = nullptr;
}

QWidget* PlaybackControllerSplitView::view() const { return mImpl->view.data(); }
QWidget* PlaybackControllerSplitView::primaryPane() const { return mImpl->primary; }
QWidget* PlaybackControllerSplitView::secondaryPane() const { return mImpl->secondary; }
bool PlaybackControllerSplitView::secondaryIsSubview() const { return mImpl->secondaryIn; }

// Puts the pane back into the split with the visibility it had when it was removed. The geometry
// is not touched, so callers follow with adjustSubviews or a new position.
void PlaybackControllerSplitView::addSecondaryPane() {
  mImpl->secondaryIn = true;
  mImpl->secondary->setVisible(!mImpl->secondary->isHidden() || mImpl->secondary->property("shown").toBool());
}

void PlaybackControllerSplitView::removeSecondaryPane() {
  // Kept as a hidden child, remembered as shown or hidden for when it comes back.
  mImpl->secondary->setProperty("shown", !mImpl->secondary->isHidden());
  mImpl->secondaryIn = false;
  mImpl->secondary->hide();
}

// The divider has no widget of its own; its position is the right edge of the left pane.
double PlaybackControllerSplitView::dividerPosition() const {
  const QRect frame = mImpl->primary->geometry();
  return frame.x() + frame.width();
}

// Places the panes side by side over the full height. The position is rounded and kept within the
// view: at 1000 wide, 666.6 gives panes of 667 and 333, and 1200 gives the left pane all 1000. A
// removed right pane keeps its old geometry.
void PlaybackControllerSplitView::setPosition(double position) {
  const int width = mImpl->view->width();
  const int height = mImpl->view->height();
  const int x = std::clamp(static_cast<int>(std::lround(position)), 0, width);
  mImpl->primary->setGeometry(0, 0, x, height);
  if (mImpl->secondaryIn) mImpl->secondary->setGeometry(x, 0, width - x, height);
}

void PlaybackControllerSplitView::adjustSubviews() {
  // With both panes showing, the left pane keeps its width and the right one takes the rest;
  // otherwise the left pane fills the view. The heights are brought up to date in both cases.
  const bool twoPanes = mImpl->secondaryIn && !mImpl->secondary->isHidden();
  setPosition(twoPanes ? mImpl->primary->width() : mImpl->view->width());
}

void PlaybackControllerSplitView::setResizeHandler(std::function<void(double, double)> handler) {
  mImpl->view->resized = std::move(handler);
}

// ---- PlaybackView ----

class PlaybackView::Filter_t : public QObject {
 public:
  explicit Filter_t(PlaybackView* owner) : owner(owner) {}
  PlaybackView* owner;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // The destructor clears the owner before it takes the parts down, so late events are ignored.
    if (!owner) return false;
    switch (event->type()) {
      case QEvent::Resize:
        // Resizes are acted on but not consumed: returning false lets the widget handle them as
        // well.
        if (watched == owner->view()) owner->layOutBars();
        if (watched == owner->splitView().secondaryPane()) owner->fitMapToPane();
        if (watched == owner->splitView().primaryPane()) owner->fitPrimaryToPane();
        return false;
      case QEvent::KeyPress: {
        // The application-wide filter also sees keys on their way to objects that are not widgets,
        // such as windows' QWindow objects; those pass through. For widgets, a true result stops
        // the key there.
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget) return false;
        return owner->handleKeyDown(static_cast<QKeyEvent*>(event)->key(), widget);
      }
      case QEvent::MouseMove: {
        auto* widget = qobject_cast<QWidget*>(watched);
        // Moves in other windows of the program are left out; the pointer poll set up in the
        // constructor covers places where no widget of ours lies.
        if (widget && widget->window() == owner->view()->window()) owner->mouseMoved();
        return false;
      }
      default: return false;
    }
  }
};

struct PlaybackView::Impl_t {
  QPointer<QWidget> view;
  std::unique_ptr<PlaybackControllerSplitView> split;
  QWidget* backgroundBox = nullptr;
  std::unique_ptr<MovieView> movieView;
  std::unique_ptr<cw::MapViewIntf_t> map;
  QPointer<QWidget> mapView;
  // The widget now filling the left pane, which is the movie view unless setPrimaryView was given
  // another. Null if that widget was deleted elsewhere.
  QPointer<QWidget> primaryContent;
  std::unique_ptr<PlaybackViewController> controller;
  std::unique_ptr<PlaybackControlsViewController> controls;
  std::unique_ptr<PlaybackNavBarViewController> navBar;
  std::unique_ptr<Filter_t> filter;
  // While true the map follows its pane's size. It is cleared when the map is being closed, so
  // that the map slides out at its full size instead of being squeezed, and set again once the map
  // has been opened.
  bool mapAutoresizes = true;
  // The space under the split view (the controls' height; 0 once the controls were hidden).
  int splitBottomMargin = 0;
  // Full screen: what is restored on leaving.
  int originalSplitBottomMargin = 0;
  // Null if the former parent was deleted during full screen; the view then comes back as a
  // top-level widget.
  QPointer<QWidget> originalPlaybackSuperview;
  QRect originalPlaybackFrame;
  std::unique_ptr<GUIGlassWindow> fullScreenWindow;
  std::unique_ptr<GUIGlassWindow> cloakWindow;
  // The fade deletes itself when it stops, so the pointer has to become null by itself.
  QPointer<QVariantAnimation> cloakAnimation;
  QTimer mouseTimer;
  QTimer pointerPoll;
  QPoint lastPolledPointer;
  QPointF lastMouseLocation;
  // Cleared by the destructor, so that queued work and animation ends do nothing afterwards.
  std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

PlaybackView::PlaybackView(PlaybackViewController::PlayerFactory_t makePlayer, const std::string& controlsNibName,
                           bool showNavBar, QWidget* parent)
    : mImpl(std::make_unique<Impl_t>()) {
  // Order matters below: the controller comes first because the controls and the title bar are
  // given a pointer to it, and the event filter and the map come last because they work on the
  // finished parts.
  Impl_t& d = *mImpl;
  d.view = new QWidget(parent);
  d.view->setObjectName(QStringLiteral("PlaybackView"));
  // Without mouse tracking Qt reports moves only while a button is down, and the idle timer would
  // miss the pointer moving.
  d.view->setMouseTracking(true);
  d.backgroundBox = new QWidget(d.view);
  d.backgroundBox->setObjectName(QStringLiteral("backgroundBox"));
  cpvw::FillWith(d.backgroundBox, cpvw::White(0.15));
  d.split = std::make_unique<PlaybackControllerSplitView>(d.view);
  d.movieView = std::make_unique<MovieView>(d.split->primaryPane());
  d.movieView->view()->setMouseTracking(true);
  d.movieView->overlayView()->setMouseTracking(true);
  d.controller = std::make_unique<PlaybackViewController>(std::move(makePlayer), showNavBar);
  d.controls = std::make_unique<PlaybackControlsViewController>(d.controller.get(), controlsNibName, d.view);
  if (showNavBar) {
    d.navBar = std::make_unique<PlaybackNavBarViewController>(d.view);
    d.navBar->setPlaybackController(d.controller.get());
  }

  // The controller's creation, in its order: the movie view in the left pane, the map in
  // the right one, the controls at the bottom and the bar at the top, over the split view.
  PlaybackViewController& c = *d.controller;
  c.setMovieView(d.movieView.get());
  c.setControls(d.controls.get());
  if (d.navBar) c.setNavBar(d.navBar.get());
  c.setPlaybackPage(this);
  // The reference to the controller is good for as long as the movie view exists, since the
  // destructor deletes the movie view first.
  d.movieView->setReadyForDisplayHandler([&c] { c.readyForDisplayChanged(); });
  // The player's alerts come up over the window that holds its view (the main window, or
  // the full-screen window), for the edit player and the pop-up player alike.
  c.setAlertPresenter([view = QPointer<QWidget>(d.view)](const std::wstring& message) {
    QWidget* window = view ? view->window() : nullptr;
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Clipwright"), ak::ToQString(message),
                                QMessageBox::Ok, window);
    // The box is opened without waiting and deletes itself when closed; nothing here keeps a
    // pointer to it.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    box->open();
  });
  // Null selects the movie view as the content of the left pane.
  setPrimaryView(nullptr);
  for (QWidget* bar : {d.controls->view(), d.navBar ? d.navBar->view() : nullptr}) {
    if (!bar) continue;
    auto* effect = new QGraphicsOpacityEffect(bar);
    effect->setOpacity(kBarAlpha);
    bar->setGraphicsEffect(effect);
    bar->raise();
  }
  // The split view starts out ending above the controls, so they do not cover the picture until
  // this margin becomes 0.
  d.splitBottomMargin = d.controls->view()->sizeHint().height();
  d.split->setResizeHandler([this](double, double) { resizeSubviewsWithOldSize(); });

  PlaybackControlsViewController::Actions_t actions;
  actions.playFullScreen = [this] { playFullScreen(); };
  actions.exitFullScreen = [this] { exitFullScreen(); };
  actions.toggleMap = [this] { toggleMap(); };
  // The still-image button is left to the controls: they run the controller's frame capture.
  d.controls->setActions(std::move(actions));
  d.controls->fullScreenStateChanged(false);

  // One shot per start: each restart puts the idle check off by the full interval.
  d.mouseTimer.setSingleShot(true);
  d.mouseTimer.setInterval(kMouseIdleMs);
  QObject::connect(&d.mouseTimer, &QTimer::timeout, [this] { mouseTimerFired(); });
  // Mouse movements over other programs' windows: the platform reports none to us, so the
  // pointer is polled while it is outside our windows (not possible under Wayland).
  if (QGuiApplication::platformName() != QLatin1String("wayland")) {
    d.pointerPoll.setInterval(cpvw::kPointerPollMs);
    QObject::connect(&d.pointerPoll, &QTimer::timeout, [this] {
      const QPoint where = QCursor::pos();
      // A pointer at rest does not count as movement, so polling alone cannot keep the controls
      // visible.
      if (where == mImpl->lastPolledPointer) return;
      mImpl->lastPolledPointer = where;
      // No widget at that point means that the pointer is outside the program's windows; inside
      // them the event filter reports the moves already.
      if (!QApplication::widgetAt(where)) mouseMoved();
    });
    d.pointerPoll.start();
  }

  d.filter = std::make_unique<Filter_t>(this);
  d.view->installEventFilter(d.filter.get());
  d.split->secondaryPane()->installEventFilter(d.filter.get());
  d.split->primaryPane()->installEventFilter(d.filter.get());
  // Keys and mouse moves go to whichever child or other widget receives them, so the filter has to
  // watch the whole application and not just this view.
  qApp->installEventFilter(d.filter.get());
  cpvw::PlayerViews().insert(d.view.data());

  // A map controller is created for every player; it can be replaced later through the same
  // method.
  setMapViewController(cw::MakeMapViewController());
  layOutBars();
}

PlaybackView::~PlaybackView() {
  Impl_t& d = *mImpl;
  *d.alive = false;
  // The filter is disarmed before anything is deleted, because taking the parts apart can itself
  // produce events.
  d.filter->owner = nullptr;
  qApp->removeEventFilter(d.filter.get());
  d.mouseTimer.stop();
  d.pointerPoll.stop();
  cpvw::PlayerViews().erase(d.view.data());
  // Override cursors form an application-wide stack, so a blank cursor left there would outlast
  // the player.
  if (mCursorIsHidden) QGuiApplication::restoreOverrideCursor();
  // The flag cleared above keeps the fade's completion handler from doing anything from here on.
  if (d.cloakAnimation) d.cloakAnimation->stop();
  // The view goes back to where it was made before the full-screen window goes.
  if (d.view && d.fullScreenWindow) d.view->setParent(d.originalPlaybackSuperview.data());
  // The controls and the picture let go of the controller and its player before they go.
  d.navBar.reset();
  d.controls.reset();
  d.movieView.reset();
  d.controller.reset();
  // The map's view is taken out of the pane so that the pane does not delete it. Its controller
  // goes first, then the view, if the controller did not delete it already.
  if (d.mapView) {
    d.mapView->hide();
    d.mapView->setParent(nullptr);
  }
  d.map.reset();
  delete d.mapView.data();
  d.split.reset();
  // Takes the remaining child widgets along, including the bars' views, whose controllers left
  // them to this parent.
  delete d.view.data();
  d.fullScreenWindow.reset();
  d.cloakWindow.reset();
}

QWidget* PlaybackView::view() const { return mImpl->view.data(); }
PlaybackViewController& PlaybackView::controller() const { return *mImpl->controller; }
MovieView& PlaybackView::movieView() const { return *mImpl->movieView; }
PlaybackControlsViewController& PlaybackView::controls() const { return *mImpl->controls; }
PlaybackNavBarViewController* PlaybackView::navBar() const { return mImpl->navBar.get(); }
PlaybackControllerSplitView& PlaybackView::splitView() const { return *mImpl->split; }
QWidget* PlaybackView::backgroundBox() const { return mImpl->backgroundBox; }
QWidget* PlaybackView::cloakWindow() const { return mImpl->cloakWindow ? mImpl->cloakWindow->window() : nullptr; }
QWidget* PlaybackView::fullScreenWindow() const {
  return mImpl->fullScreenWindow ? mImpl->fullScreenWindow->window() : nullptr;
}

// Swaps the map. The old view leaves the pane first; a null `map` is accepted and leaves the pane
// empty.
void PlaybackView::setMapViewController(std::unique_ptr<cw::MapViewIntf_t> map) {
  Impl_t& d = *mImpl;
  if (d.mapView) {
    d.mapView->hide();
    d.mapView->setParent(nullptr);
  }
  // The playback controller gets the new pointer before the assignment below destroys the old map,
  // so it does not hold a dangling one in between.
  d.controller->setMapViewController(map.get());
  d.map = std::move(map);
  d.mapView = d.map ? d.map->view() : nullptr;
  if (d.mapView) {
    d.mapView->setParent(d.split->secondaryPane());
    d.mapView->setGeometry(d.split->secondaryPane()->rect());
    d.mapView->show();
  }
}

cw::MapViewIntf_t* PlaybackView::mapViewController() const { return mImpl->map.get(); }

// Places the bars and the split view for the current size without animation. With a height of 600,
// controls 40 high and a margin of 40, the controls sit at y 560 and the split view is 560 high.
// Hidden bars lie just outside the view: the controls at y 600, the title bar at minus its own
// height.
void PlaybackView::layOutBars() {
  Impl_t& d = *mImpl;
  const int width = d.view->width();
  const int height = d.view->height();
  d.backgroundBox->setGeometry(d.view->rect());
  QWidget* controls = d.controls->view();
  const int controlsHeight = controls->sizeHint().height();
  controls->setGeometry(0, mControlsAreHidden ? height : height - controlsHeight, width, controlsHeight);
  if (d.navBar) {
    QWidget* bar = d.navBar->view();
    const int barHeight = bar->sizeHint().height();
    bar->setGeometry(0, mControlsAreHidden ? -barHeight : 0, width, barHeight);
  }
  d.split->view()->setGeometry(0, 0, width, std::max(0, height - d.splitBottomMargin));
}

void PlaybackView::fitMapToPane() {
  Impl_t& d = *mImpl;
  // Does nothing while the map is closed or sliding, when it has to keep its own size.
  if (d.mapView && d.mapAutoresizes) d.mapView->setGeometry(d.split->secondaryPane()->rect());
}

// ---- The split ----

void PlaybackView::setPrimaryView(QWidget* v) {
  Impl_t& d = *mImpl;
  // Null means back to the movie view.
  if (!v) v = d.movieView->view();
  QWidget* pane = d.split->primaryPane();
  QWidget* last = d.primaryContent.data();
  if (last != v) {
    // The view replaces the pane's content; the old one goes back to its owner.
    if (last && last->parentWidget() == pane) {
      // Done only if the old content is still in this pane; if its owner has moved it elsewhere,
      // it is left alone.
      last->hide();
      last->setParent(nullptr);
    }
    v->setParent(pane);
    d.primaryContent = v;
  }
  // Runs for unchanged content too, so calling again with the same view just refits and shows it.
  v->setGeometry(pane->rect());
  v->show();
}

void PlaybackView::fitPrimaryToPane() {
  Impl_t& d = *mImpl;
  if (d.primaryContent) d.primaryContent->setGeometry(d.split->primaryPane()->rect());
}

// isHidden tells whether the pane itself was closed; isVisible would also be false whenever the
// window around it is not showing.
bool PlaybackView::mapIsHidden() const { return mImpl->split->secondaryPane()->isHidden(); }

// Takes the natural size from the project's largest clip when a project is loaded, otherwise from
// the first video track of the movie's asset. With neither, the size stays 0 by 0 and the fallback
// size applies.
double PlaybackView::optimalMovieViewWidth() const {
  const Impl_t& d = *mImpl;
  const QWidget* split = d.split->view();
  double w = 0;
  double h = 0;
  if (const ProjectInfo* project = d.controller->projectInfo()) {
    w = project->largestClipNaturalSize().width;
    h = project->largestClipNaturalSize().height;
  } else if (const auto& movie = d.controller->movie(); movie.asset) {
    for (const av::AssetTrack_t* track : movie.asset->tracksWithMediaType(av::MediaType_t::video)) {
      w = track->naturalSize.width;
      h = track->naturalSize.height;
      break;
    }
  }
  return cw::OptimalMovieViewWidth(split->width(), split->height(), w, h, mSplitMovieAndMapEvenly);
}

void PlaybackView::moveSplitterToPosition(double position, bool animate) {
  if (animate) {
    // A weak pointer, because the animation serves other events and the player may be destroyed
    // there. Afterwards the flag must be tested before any member is read.
    std::weak_ptr<bool> alive = mImpl->alive;
    animateSplitterToPosition(position);
    if (alive.expired() || !*alive.lock()) return;
  } else {
    mImpl->split->setPosition(position);
  }
  // The map's width may have changed, so the track is fitted to it again.
  if (mImpl->map) mImpl->map->zoomToFitTrack();
}

void PlaybackView::animateSplitterToPosition(double target) {
  // While this is set, resizes leave the divider alone, opening and closing the map are refused,
  // and leaving full screen is queued.
  mIsAnimatingSplitter = true;
  const double start = mImpl->split->dividerPosition();
  const double t0 = cpvw::NowSeconds();
  if (std::abs(start - target) > kSplitterEndTolerance) {
    // A strong copy: the flag itself must outlive the player so that the loop can read it after
    // the player is gone.
    const std::shared_ptr<bool> alive = mImpl->alive;
    double position = start;
    do {
      // Progress follows elapsed time, not the number of steps, so a slow machine takes fewer
      // steps instead of more time. From 1000 to 600, a quarter of the time gives 900; past the
      // end it is held at 1, which lands on the target and ends the loop.
      const double progress = glo::AdjustToRange((cpvw::NowSeconds() - t0) / kSplitterAnimationSeconds, 0.0, 1.0);
      position = start + progress * (target - start);
      mImpl->split->setPosition(position);
      cpvw::RunEventLoopBriefly();
      // The player may have gone while the loop served other work.
      if (!*alive) return;
    } while (std::abs(position - target) > kSplitterEndTolerance);
  }
  mIsAnimatingSplitter = false;
  if (!mSplitterAnimationEndQueuedAction.empty()) {
    // The action is taken out before it is scheduled, so it runs once. It starts from a timer,
    // after the animation's callers have had the chance to finish their own steps.
    const std::string action = std::move(mSplitterAnimationEndQueuedAction);
    mSplitterAnimationEndQueuedAction.clear();
    std::weak_ptr<bool> alive = mImpl->alive;
    QTimer::singleShot(kQueuedActionDelayMs, [this, alive, action] {
      if (auto living = alive.lock(); living && *living) runQueuedAction(action);
    });
  }
}

void PlaybackView::runQueuedAction(const std::string& action) {
  // The one action known here. Others are logged and dropped, so a new queued action needs its own
  // branch.
  if (action == "exitFullScreen") {
    exitFullScreen();
  } else {
    win::Log("WARNING: PlaybackView: unknown queued action " + action);
  }
}

void PlaybackView::hideMapAnimate(bool animate) {
  // Ignored during a slide, since two nested slides would fight over the divider.
  if (mIsAnimatingSplitter) return;
  Impl_t& d = *mImpl;
  // Cleared before the divider moves, so the map is not shrunk along with its pane.
  d.mapAutoresizes = false;
  d.controls->setMapIsHidden(true);
  std::weak_ptr<bool> alive = d.alive;
  moveSplitterToPosition(d.split->view()->width(), animate);
  if (alive.expired()) return;
  // Hidden after the slide; hidden earlier, the map would vanish at once instead of sliding out.
  d.split->secondaryPane()->hide();
}

void PlaybackView::unhideMapAnimate(bool animate) {
  if (mIsAnimatingSplitter) return;
  Impl_t& d = *mImpl;
  QWidget* split = d.split->view();
  QWidget* pane = d.split->secondaryPane();
  // The pane starts with no width at the right edge, so showing it does not flash an old position.
  pane->setGeometry(split->width(), pane->y(), 0, split->height());
  const double x = optimalMovieViewWidth();
  if (d.mapView) {
    // The map gets its final size before the slide: with a split 1000 wide and a movie width of
    // 640 it is 360 wide from the start, and the widening pane uncovers it.
    d.mapView->resize(static_cast<int>(std::lround(split->width() - x)), split->height());
  }
  pane->show();
  d.controls->setMapIsHidden(false);
  std::weak_ptr<bool> alive = d.alive;
  moveSplitterToPosition(x, animate);
  if (alive.expired()) return;
  // Switched on after the slide, followed by one fit that makes up for the pane's resizes in the
  // meantime.
  d.mapAutoresizes = true;
  fitMapToPane();
}

void PlaybackView::toggleMap() {
  if (mapIsHidden()) {
    unhideMapAnimate(true);
  } else {
    hideMapAnimate(true);
  }
}

void PlaybackView::beginSplitMovieAndMapEvenly() {
  // Set first, because optimalMovieViewWidth reads it, also when it is called from
  // unhideMapAnimate.
  mSplitMovieAndMapEvenly = true;
  if (mapIsHidden()) {
    unhideMapAnimate(true);
  } else {
    moveSplitterToPosition(optimalMovieViewWidth(), true);
  }
}

void PlaybackView::endSplitMovieAndMapEvenly() {
  mSplitMovieAndMapEvenly = false;
  moveSplitterToPosition(optimalMovieViewWidth(), true);
}

void PlaybackView::resizeSubviewsWithOldSize() {
  Impl_t& d = *mImpl;
  // During a slide the divider belongs to the animation, so the position is not recomputed. The
  // adjustSubviews call below still fits the panes' heights: with the divider at 700, the left
  // pane keeps 700 and takes the new height.
  if (!mIsAnimatingSplitter) {
    if (d.split->secondaryIsSubview() && !mapIsHidden()) {
      d.split->setPosition(optimalMovieViewWidth());
    } else {
      d.split->setPosition(d.split->view()->width());
    }
  }
  d.split->adjustSubviews();
}

// False without a movie, without a track, and for a track that has no points.
bool PlaybackView::sourceHasTrack() const {
  MovieInfo* info = mImpl->controller->movieInfo().get();
  const gdb::Track_t* track = info ? info->track() : nullptr;
  return track && !track->empty();
}

void PlaybackView::updateSplitViewSubviews() {
  Impl_t& d = *mImpl;
  const PlaybackViewController& c = *d.controller;
  // Needs a player with a loaded movie, and leaves a closed map as it is.
  if (!c.player() || c.movie().empty() || mapIsHidden()) return;
  if (av::GetSeconds(c.movie().duration()) == 0) {
    // A movie of zero length has no place for the map. Otherwise edit mode keeps the pane even
    // without a track, while the other modes need one.
    removeSecondaryView();
  } else if (c.mode() == PlaybackModeEdit || sourceHasTrack()) {
    addSecondaryView();
  } else {
    removeSecondaryView();
  }
}

void PlaybackView::addSecondaryView() {
  Impl_t& d = *mImpl;
  if (d.controller->movie().empty()) return;
  // Putting the pane back is skipped if it is already in, but the button and the divider below are
  // brought up to date regardless.
  if (!d.split->secondaryIsSubview()) {
    d.split->addSecondaryPane();
    d.split->adjustSubviews();
  }
  d.controls->setIsMapButtonEnabled(true);
  // A pane that comes back closed (it was closed when it went) leaves the picture the whole
  // width; an open one gets its share beside the picture.
  moveSplitterToPosition(mapIsHidden() ? d.split->view()->width() : optimalMovieViewWidth(), false);
}

void PlaybackView::removeSecondaryView() {
  Impl_t& d = *mImpl;
  if (d.controller->movie().empty()) return;
  d.split->removeSecondaryPane();
  // With the right pane out, this gives the picture the whole width.
  d.split->adjustSubviews();
  d.controls->setIsMapButtonEnabled(false);
}

// Prepares the map for a player that starts with the picture alone. With a track and a duration
// above zero, the pane is in the split but closed, so the map button can open it; otherwise the
// pane is removed and the button disabled.
void PlaybackView::layOutMapForPlayback() {
  Impl_t& d = *mImpl;
  d.controls->setIsMapButtonEnabled(true);
  if (av::GetSeconds(d.controller->movie().duration()) != 0 && sourceHasTrack()) {
    if (!d.split->secondaryIsSubview()) addSecondaryView();
    if (!mapIsHidden()) hideMapAnimate(false);
  } else {
    removeSecondaryView();
  }
  // The split view now reaches the bottom edge, and the controls lie over the picture.
  d.splitBottomMargin = 0;
  layOutBars();
}

// ---- Full screen ----

QWidget* PlaybackView::mainWindowForScreen() const {
  // Prefers the application's main window, so that full screen opens on its screen; the player's
  // own window is the fallback.
  if (cw::AppDelegateIntf_t* app = cw::AppDelegate()) {
    if (QWidget* window = app->mainWindow()) return window;
  }
  return mImpl->view ? mImpl->view->window() : nullptr;
}

namespace cw_playback_view {

// Falls back to the primary screen, and to a fixed rectangle if there is no screen at all.
QRect ScreenFrame(const QWidget* window) {
  const QScreen* screen = window ? window->screen() : nullptr;
  if (!screen) screen = QGuiApplication::primaryScreen();
  return screen ? screen->geometry() : QRect(0, 0, 1280, 720);
}

// A borderless black window over the whole screen.
std::unique_ptr<GUIGlassWindow> BlackScreenWindow(const QRect& frame, int level) {
  auto glass = std::make_unique<GUIGlassWindow>();
  QWidget* window = glass->window();
  // Translucency is turned off so that the black fill covers what lies behind.
  window->setAttribute(Qt::WA_TranslucentBackground, false);
  FillWith(window, Qt::black);
  window->setGeometry(frame);
  glass->setWindowLevel(level);
  glass->awakeFromNib();
  return glass;
}

// Fades the window's opacity; where the platform has no window opacity (no compositor, the
// offscreen platform) the fade takes its time all the same and the window shows at once.
QVariantAnimation* FadeAnimation(QWidget* window, double from, double to, int ms) {
  // Owned by the window and returned unstarted, so the caller can connect the end of the fade
  // first.
  auto* animation = new QVariantAnimation(window);
  animation->setDuration(ms);
  animation->setStartValue(from);
  animation->setEndValue(to);
  if (QGuiApplication::platformName() != QLatin1String("offscreen")) {
    QObject::connect(animation, &QVariantAnimation::valueChanged,
                     [window](const QVariant& value) { window->setWindowOpacity(value.toDouble()); });
  }
  return animation;
}

}  // namespace cw_playback_view

void PlaybackView::animateInFullscreenCloakWithCompletionHandler(std::function<void()> handler) {
  Impl_t& d = *mImpl;
  // A cloak that is already up is reused, and the handler runs before this call returns; otherwise
  // it runs when the fade has ended. Callers must cope with both.
  if (d.cloakWindow) {
    if (handler) handler();
    return;
  }
  d.cloakWindow = cpvw::BlackScreenWindow(cpvw::ScreenFrame(mainWindowForScreen()), cpvw::kCloakWindowLevel);
  QWidget* cloak = d.cloakWindow->window();
  cloak->setObjectName(QStringLiteral("fullScreenCloak"));
  // Set before the window is shown, or the cloak would appear fully black for a moment before
  // fading in.
  if (QGuiApplication::platformName() != QLatin1String("offscreen")) cloak->setWindowOpacity(0);
  d.cloakWindow->orderFront();
  auto* animation = cpvw::FadeAnimation(cloak, 0.0, 1.0, kCloakFadeMs);
  std::weak_ptr<bool> alive = d.alive;
  // The handlers refer to the player, so they run only if it still exists when the fade ends.
  QObject::connect(animation, &QVariantAnimation::finished, [alive, handler] {
    if (auto living = alive.lock(); living && *living && handler) handler();
  });
  d.cloakAnimation = animation;
  animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void PlaybackView::animateOutFullscreenCloakWithCompletionHandler(std::function<void()> handler) {
  Impl_t& d = *mImpl;
  if (!d.cloakWindow) {
    if (handler) handler();
    return;
  }
  QWidget* cloak = d.cloakWindow->window();
  // Starts from the current opacity, so a cloak that is only partly faded in does not jump to
  // black.
  auto* animation = cpvw::FadeAnimation(cloak, cloak->windowOpacity(), 0.0, kCloakFadeMs);
  std::weak_ptr<bool> alive = d.alive;
  QObject::connect(animation, &QVariantAnimation::finished, [this, alive, handler] {
    auto living = alive.lock();
    if (!living || !*living) return;
    // The cloak goes once its animation (a child of it) has returned to the loop.
    if (mImpl->cloakWindow) {
      // Moving the window out makes the cloak count as gone at once, before the handler below
      // runs. The timer's empty function holds the last reference, so the window is deleted in a
      // later turn of the event loop.
      std::shared_ptr<GUIGlassWindow> cloak = std::move(mImpl->cloakWindow);
      cloak->orderOut();
      QTimer::singleShot(0, [cloak] {});
    }
    if (handler) handler();
  });
  d.cloakAnimation = animation;
  animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void PlaybackView::playFullScreen() {
  if (mIsFullScreen) return;
  // Set at once, while the move itself waits for the cloak; a second call during the fade is
  // therefore ignored.
  mIsFullScreen = true;
  Impl_t& d = *mImpl;
  // Saved before anything moves; exitFullScreen puts the view back with these three values.
  d.originalSplitBottomMargin = d.splitBottomMargin;
  d.originalPlaybackSuperview = d.view->parentWidget();
  d.originalPlaybackFrame = d.view->geometry();
  d.fullScreenWindow =
      cpvw::BlackScreenWindow(cpvw::ScreenFrame(mainWindowForScreen()), cpvw::kFullScreenWindowLevel);
  d.fullScreenWindow->window()->setObjectName(QStringLiteral("fullScreenWindow"));
  animateInFullscreenCloakWithCompletionHandler([this] {
    Impl_t& d = *mImpl;
    // The window may have been released by the time the cloak is up.
    if (!d.fullScreenWindow) return;
    // The controller is told before the view leaves its window and again, by viewDidAttachToWindow
    // below, once it is in the new one. The change of parent must stay between the two calls.
    viewWillDetachFromWindow();
    d.splitBottomMargin = 0;
    QWidget* window = d.fullScreenWindow->window();
    d.view->setParent(window);
    auto* layout = window->layout() ? window->layout() : new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(d.view);
    // The change of parent has hidden the view, so it has to be shown again.
    d.view->show();
    mRestoreMapOnExitFullscreen = false;
    PlaybackViewController& c = *d.controller;
    if (c.mode() == PlaybackModeEdit) {
      if (!sourceHasTrack()) d.controls->setIsMapButtonEnabled(false);
      // In edit mode an open map is closed without animation and noted, so that leaving full
      // screen can open it again. A map that was closed already stays closed afterwards.
      if (d.split->secondaryIsSubview() && !mapIsHidden()) {
        hideMapAnimate(false);
        mRestoreMapOnExitFullscreen = true;
      }
    }
    d.fullScreenWindow->orderFront();
    ak::SetMenuBarVisible(false);
    if (c.mode() == PlaybackModeEdit) c.restartMovie();
    d.controls->fullScreenStateChanged(true);
    resetMouseMovedTimer();
    viewDidAttachToWindow();
    layOutBars();
    animateOutFullscreenCloakWithCompletionHandler(nullptr);
  });
}

void PlaybackView::exitFullScreen() {
  if (!mIsFullScreen) return;
  // The map is halfway between two states during a slide. The full-screen flag is still set here,
  // so the queued call passes the check above later on.
  if (mIsAnimatingSplitter) {
    queueActionAfterSplitterAnimation("exitFullScreen");
    return;
  }
  mIsFullScreen = false;
  animateInFullscreenCloakWithCompletionHandler([this] {
    Impl_t& d = *mImpl;
    PlaybackViewController& c = *d.controller;
    if (c.mode() == PlaybackModeEdit) d.controls->setIsMapButtonEnabled(true);
    // Opened only if entering full screen closed it and it is still closed; if the user opened it
    // meanwhile, it is left alone.
    if (mRestoreMapOnExitFullscreen && mapIsHidden()) unhideMapAnimate(false);
    viewWillDetachFromWindow();
    d.view->setParent(d.originalPlaybackSuperview.data());
    // The former size must be back before the bars are laid out, since their places follow from
    // the view's height.
    d.view->setGeometry(d.originalPlaybackFrame);
    d.view->show();
    d.splitBottomMargin = d.originalSplitBottomMargin;
    layOutBars();
    std::weak_ptr<bool> alive = d.alive;
    // Put off by one turn of the event loop, so that the track is fitted after the pending layout
    // has been done.
    QTimer::singleShot(0, [this, alive] {
      auto living = alive.lock();
      if (living && *living && mImpl->map) mImpl->map->zoomToFitTrack();
    });
    ak::SetMenuBarVisible(true);
    // Comes after the view has its old size again, because the controls' place is measured from
    // the view's bottom edge.
    unhideControlsAndAnimate(false);
    resetMouseMovedTimer();
    unhideCursor();
    // Released after the view has moved out; as a child of this window, the view would otherwise
    // be deleted with it.
    d.fullScreenWindow.reset();
    if (QWidget* window = d.view->window(); window && window->isVisible()) window->activateWindow();
    d.controls->fullScreenStateChanged(false);
    viewDidAttachToWindow();
    animateOutFullscreenCloakWithCompletionHandler(nullptr);
  });
}

// ---- Controls and cursor ----

void PlaybackView::hideControls() {
  if (mControlsAreHidden) return;
  mControlsAreHidden = true;
  Impl_t& d = *mImpl;
  const int height = d.view->height();
  auto* group = new QParallelAnimationGroup(d.view);
  cpvw::SlideControl(group, d.controls->view(), "pos", QPoint(0, height));
  if (d.navBar) cpvw::SlideControl(group, d.navBar->view(), "pos", QPoint(0, -d.navBar->view()->height()));
  cpvw::SlideControl(group, d.split->view(), "geometry", d.view->rect());
  // Matches the end of the slide, so a later layOutBars keeps the split view at full height.
  d.splitBottomMargin = 0;
  if (mapIsHidden()) d.backgroundBox->setAutoFillBackground(false);
  group->start(QAbstractAnimation::DeleteWhenStopped);
}

void PlaybackView::unhideControlsAndAnimate(bool animate) {
  if (!mControlsAreHidden) return;
  mControlsAreHidden = false;
  Impl_t& d = *mImpl;
  const int height = d.view->height();
  QWidget* controls = d.controls->view();
  // With a view height of 600 and controls 40 high this is y 560, the place that layOutBars uses
  // as well. The split view is not shrunk again, so the bars that return lie over the picture.
  const QPoint controlsAt(0, height - controls->height());
  const QPoint barAt(0, 0);
  if (animate) {
    auto* group = new QParallelAnimationGroup(d.view);
    cpvw::SlideControl(group, controls, "pos", controlsAt);
    if (d.navBar) cpvw::SlideControl(group, d.navBar->view(), "pos", barAt);
    group->start(QAbstractAnimation::DeleteWhenStopped);
  } else {
    controls->move(controlsAt);
    if (d.navBar) d.navBar->view()->move(barAt);
  }
  d.backgroundBox->setAutoFillBackground(true);
}

void PlaybackView::hideCursor() {
  // The flag pairs each push on the override cursor stack with one pop; hiding twice without it
  // would leave a blank cursor behind.
  if (mCursorIsHidden) return;
  mCursorIsHidden = true;
  QGuiApplication::setOverrideCursor(Qt::BlankCursor);
}

void PlaybackView::unhideCursor() {
  if (!mCursorIsHidden) return;
  mCursorIsHidden = false;
  QGuiApplication::restoreOverrideCursor();
}

void PlaybackView::mouseMoved() {
  Impl_t& d = *mImpl;
  if (mIsFullScreen) unhideCursor();
  // Movement over the picture brings the bars back.
  if (NSViewTalvexAdditions::isMouseInView(d.movieView->view())) unhideControls();
  // Over a bar the idle timer is not restarted and the position is not recorded; mouseTimerFired
  // relies on that to leave the bars visible while the pointer is on them.
  if (NSViewTalvexAdditions::isMouseInView(d.controls->view())) return;
  if (d.navBar && NSViewTalvexAdditions::isMouseInView(d.navBar->view())) return;
  resetMouseMovedTimer();
}

void PlaybackView::resetMouseMovedTimer() {
  // Recorded together with the start of the timer, so that the timer can tell whether the pointer
  // has moved since.
  mImpl->lastMouseLocation = QCursor::pos();
  mImpl->mouseTimer.start();
}

bool PlaybackView::mouseTimerIsArmed() const { return mImpl->mouseTimer.isActive(); }

void PlaybackView::mouseTimerFired() {
  Impl_t& d = *mImpl;
  // Nothing is hidden while playback is stopped; the timer is started again, so the check goes on
  // until the movie plays.
  if (!d.controller->isPlaying()) {
    resetMouseMovedTimer();
    return;
  }
  const QPointF now = QCursor::pos();
  // A pointer that left the recorded place without restarting the timer, for instance by going
  // onto the controls, ends the check here. The bars stay, and the next movement elsewhere starts
  // the timer again. Either axis reaching the threshold is enough.
  if (std::abs(now.x() - d.lastMouseLocation.x()) >= kMouseRestThreshold ||
      std::abs(now.y() - d.lastMouseLocation.y()) >= kMouseRestThreshold) {
    return;
  }
  if (mIsFullScreen) hideCursor();
  // In edit mode the controls hide in full screen only; in the other modes they hide in a window
  // as well. The cursor is hidden just in full screen.
  if (mIsFullScreen || d.controller->mode() != PlaybackModeEdit) hideControls();
}

void PlaybackView::pausedPlayerUpdated() {
  // Gives the user everything back when the player is paused; the restarted timer does not hide it
  // again until playback resumes.
  resetMouseMovedTimer();
  unhideControls();
  unhideCursor();
}

void PlaybackView::viewWillDetachFromWindow() { mImpl->controller->viewWillDetachFromWindow(); }

void PlaybackView::viewDidAttachToWindow() { mImpl->controller->viewDidAttachToWindow(); }

// ---- Keyboard ----

bool PlaybackView::handleKeyDown(int key, QWidget* receiver) {
  Impl_t& d = *mImpl;
  if (key != Qt::Key_Escape && key != Qt::Key_Space) return false;
  // Every player's filter sees the same key through the application, so a player answers just for
  // keys in its own window and while it is visible.
  if (!receiver || !d.view || receiver->window() != d.view->window() || !d.view->isVisible()) return false;
  // A key inside another player's view is that player's.
  for (QWidget* other : cpvw::PlayerViews()) {
    // Players can share a window. A key from inside another visible player is left for that one,
    // so that one press does not act on both.
    if (other != d.view && other->isVisible() && cpvw::IsInside(receiver, other)) return false;
  }
  if (key == Qt::Key_Escape) {
    // Escape first leaves full screen; outside full screen it closes the pop-up player. The key is
    // consumed in both cases, even with no delegate to call.
    if (mIsFullScreen) {
      exitFullScreen();
    } else if (cw::AppDelegateIntf_t* app = cw::AppDelegate()) {
      app->closePopUpPlayer();
    }
    return true;
  }
  QWidget* focus = QApplication::focusWidget();
  // Both widgets are checked, because the receiver need not be the one with the focus; in either
  // case Space has to reach the text field.
  if (cpvw::IsTextInput(focus) || cpvw::IsTextInput(receiver)) return false;
  cw::AppDelegateIntf_t* app = cw::AppDelegate();
  const bool editPlayer = app && app->editPlaybackController() == d.controller.get();
  const cw::TrimPanelIntf_t* trim = cw::EditPanels().trim;
  // For the edit page's player, Space is left to the trim panel while a track is being adjusted.
  // Other players toggle playback regardless.
  if (editPlayer && trim && trim->isAdjustingTrack()) return false;
  d.controller->togglePlayback();
  return true;
}
