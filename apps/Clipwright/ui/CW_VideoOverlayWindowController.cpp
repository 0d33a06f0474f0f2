/*
 * Runs the pop-up player in a dimmed child widget laid over the main window. The two play entry
 * points choose the playback mode and then meet in playMovie, which loads the movie, places and
 * shows the layer and starts playback; close takes these steps back and hides the layer without
 * destroying it. While the layer is visible, an event filter on the main window places it again on
 * every resize. The layer and the filter both hold a plain pointer back to the controller, which
 * the destructor clears before anything is torn down.
 */
#include "CW_VideoOverlayWindowController.h"

#include <QEvent>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QWidget>

#include <cmath>

#include "AK_MenuBar.h"
#include "CW_PlaybackControlsViewController.h"
#include "CW_PlaybackView.h"
#include "CW_TimelineOverlayWindowController.h"
#include "GUI_ViewAdditions.h"
#include "PROJECT_ProjectInfo.h"
#include "PROJECT_RawMovieInfo.h"

// The dimmed layer: paints the dimming and the player's shadow, and closes the pop-up
// player on a click that misses every subview.
class VideoOverlayWindowController::ClickToCloseView : public QWidget {
 public:
  ClickToCloseView(VideoOverlayWindowController* owner, QWidget* parent) : QWidget(parent), mWindowController(owner) {
    setObjectName(QStringLiteral("ClickToCloseView"));
    setMouseTracking(true);
  }
  VideoOverlayWindowController* videoOverlayWindowController() const { return mWindowController; }
  void setVideoOverlayWindowController(VideoOverlayWindowController* owner) { mWindowController = owner; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    // With the header's constants this gives white 38 (0.15 * 255 = 38.25) and alpha 204 (0.8 *
    // 255).
    const int white = static_cast<int>(std::lround(kBackgroundWhite * 255));
    painter.fillRect(rect(), QColor(white, white, white, static_cast<int>(std::lround(kBackgroundAlpha * 255))));
    // A soft black shadow under each subview, offset downwards.
    for (QObject* child : children()) {
      auto* widget = qobject_cast<QWidget*>(child);
      if (!widget || !widget->isVisible()) continue;
      const QRect frame = widget->geometry().translated(0, kShadowOffset);
      // Draws nested translucent rectangles from the widest to the narrowest, so the shadow
      // darkens towards the subview. With a blur of 10 each has alpha 90 / 10 = 9; the outermost
      // rim gets one coat and the area at the subview's edge all ten. The division is on integers,
      // so a blur above 90 would give alpha 0 and no shadow.
      for (int i = kShadowBlur; i > 0; --i) {
        painter.fillRect(frame.adjusted(-i, -i, i, i), QColor(0, 0, 0, 90 / kShadowBlur));
      }
    }
  }
  // Qt passes a press that a child ignores on to its parent, so a press on the player can arrive
  // here too. The geometry test keeps such a press from closing the layer.
  void mousePressEvent(QMouseEvent* event) override {
    const QPoint where = event->position().toPoint();
    for (QObject* child : children()) {
      auto* widget = qobject_cast<QWidget*>(child);
      if (widget && widget->isVisible() && widget->geometry().contains(where)) return;
    }
    if (mWindowController) mWindowController->close();
  }

 private:
  VideoOverlayWindowController* mWindowController;
};

namespace cw_video_overlay {

// Places the layer again when the main window changes size.
class FollowFilter_t : public QObject {
 public:
  explicit FollowFilter_t(VideoOverlayWindowController* owner) : owner(owner) {}
  VideoOverlayWindowController* owner;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // A hidden layer needs no follow-up here, because playMovie sizes it again before showing it.
    if (owner && event->type() == QEvent::Resize && owner->isVisible()) {
      owner->sizeVideoOverlayToWindow(static_cast<QWidget*>(watched), false);
      owner->centerPlayer();
    }
    // False lets the main window handle the resize itself as well.
    return false;
  }
};

}  // namespace cw_video_overlay

// The layer is a Qt child of the main window and can be deleted along with it, so both are held by
// QPointer, which then reads as null.
struct VideoOverlayWindowController::Impl_t {
  QPointer<QWidget> mainWindow;
  QPointer<ClickToCloseView> window;
  std::unique_ptr<PlaybackView> popup;
  std::unique_ptr<cw_video_overlay::FollowFilter_t> follow;
};

VideoOverlayWindowController::VideoOverlayWindowController(QWidget* mainWindow,
                                                           PlaybackViewController::PlayerFactory_t makePlayer)
    : mImpl(std::make_unique<Impl_t>()) {
  Impl_t& d = *mImpl;
  d.mainWindow = mainWindow;
  d.popup = std::make_unique<PlaybackView>(std::move(makePlayer), "PopUpPlaybackControls", true);
  auto* window = new ClickToCloseView(this, mainWindow);
  d.window = window;
  window->hide();
  d.popup->view()->setParent(window);
  d.popup->view()->setGeometry(window->rect());
  d.follow = std::make_unique<cw_video_overlay::FollowFilter_t>(this);
  if (mainWindow) mainWindow->installEventFilter(d.follow.get());
}

// The back pointers are cut first, so that no resize or click reaches a controller that is being
// destroyed. The pop-up goes while the layer holding its view still exists; deleting the layer
// last does nothing if Qt has already deleted it.
VideoOverlayWindowController::~VideoOverlayWindowController() {
  Impl_t& d = *mImpl;
  d.follow->owner = nullptr;
  if (d.mainWindow) d.mainWindow->removeEventFilter(d.follow.get());
  if (d.window) d.window->setVideoOverlayWindowController(nullptr);
  d.popup.reset();
  delete d.window.data();
}

QWidget* VideoOverlayWindowController::window() const { return mImpl->window.data(); }
PlaybackView& VideoOverlayWindowController::popupPlaybackController() const { return *mImpl->popup; }
bool VideoOverlayWindowController::isVisible() const { return mImpl->window && mImpl->window->isVisible(); }

void VideoOverlayWindowController::playProject(const std::shared_ptr<ProjectInfo>& project) {
  mImpl->popup->controller().setMode(PlaybackModeProject);
  playMovie(project);
}

// In edit mode the clip gets its own playback mode, the edit page's player is halted and the
// timeline overlay is closed; close() updates that overlay again. The toggle is sent only to a
// player that is playing, since otherwise it would start it.
void VideoOverlayWindowController::playRawMovie(const std::shared_ptr<RawMovieInfo>& clip) {
  cw::AppDelegateIntf_t* app = cw::AppDelegate();
  const bool editing = app && app->isInEditMode();
  PlaybackView& popup = *mImpl->popup;
  popup.controller().setMode(editing ? PlaybackModeEditRawMovie : PlaybackModeRawMovie);
  popup.controls().updateControlsState(true);
  playMovie(clip);
  if (!editing) return;
  if (PlaybackViewController* edit = app->editPlaybackController(); edit && edit->isPlaying()) edit->togglePlayback();
  cw::TimelineOverlayWindowController::sharedController().close();
}

void VideoOverlayWindowController::playMovie(const std::shared_ptr<MovieInfo>& info) {
  Impl_t& d = *mImpl;
  if (!d.window) return;
  d.popup->controller().setMovieInfo(info);
  // The main window may have been resized while the layer was hidden, so the layer and the player
  // are placed anew at each start.
  sizeVideoOverlayToWindow(d.mainWindow.data(), false);
  centerPlayer();
  d.window->show();
  d.window->raise();
  d.popup->view()->setFocus();
  // Called once the layer is shown; viewWillDetachFromWindow in close() is its counterpart.
  d.popup->viewDidAttachToWindow();
  d.popup->controller().playMovie();
}

// Full screen is left first and playback is stopped before the movie is dropped. The menu bar,
// cursor and controls are then restored whatever state playback left them in.
void VideoOverlayWindowController::close() {
  Impl_t& d = *mImpl;
  PlaybackView& popup = *d.popup;
  popup.exitFullScreen();
  popup.viewWillDetachFromWindow();
  popup.controller().stopMovie();
  popup.controller().dropMovie();
  ak::SetMenuBarVisible(true);
  popup.unhideCursor();
  popup.unhideControls();
  if (d.window) d.window->hide();
  cw::AppDelegateIntf_t* app = cw::AppDelegate();
  if (app && app->isInEditMode()) {
    cw::TimelineOverlayWindowController::sharedController().updateForProjectInfo(app->selectedProjectInfo());
  }
}

void VideoOverlayWindowController::sizeVideoOverlayToWindow(QWidget* window, bool) {
  Impl_t& d = *mImpl;
  if (!window || !d.window) return;
  // The window's content without its menu bar (the title bar is the window manager's).
  int top = 0;
  if (auto* main = qobject_cast<QMainWindow*>(window)) {
    // QRect::bottom() is the last row inside the rectangle, hence the + 1: a bar at y 0 that is 24
    // high has bottom 23, and the layer starts at 24.
    if (QWidget* bar = main->menuWidget(); bar && bar->isVisible()) top = bar->geometry().bottom() + 1;
  }
  d.window->setGeometry(0, top, window->width(), std::max(0, window->height() - top));
}

void VideoOverlayWindowController::centerPlayer() {
  Impl_t& d = *mImpl;
  if (!d.window || !d.mainWindow) return;
  const QSize frame = d.mainWindow->frameGeometry().size();
  QWidget* player = d.popup->view();
  // The frame includes the window manager's borders, so the player takes its share of the outer
  // size: a frame of 1000 x 700 gives 900 x 630.
  player->resize(static_cast<int>(std::lround(frame.width() * kPlayerScale)),
                 static_cast<int>(std::lround(frame.height() * kPlayerScale)));
  NSViewTalvexAdditions::centerSubview(d.window.data(), player);
  // The layer paints the shadow from the player's geometry, so it must repaint after the player
  // moves.
  d.window->update();
}

void VideoOverlayWindowController::togglePlayback() { mImpl->popup->controller().togglePlayback(); }
