/*
 * Fades a window in and out by animating its opacity, with an event filter that turns outside
 * close requests into fading closes. A close starts an opacity animation and a separate timer; the
 * timer, not the animation, ends in closeWithoutAnimation(). An active timer is what marks a close
 * in progress, so a show has to stop it to keep the window. The glass window at the end is
 * independent of this and settles focus each time it is ordered front.
 */
#include "GUI_FadeWindowController.h"

#include <QCloseEvent>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QPropertyAnimation>
#include <QTimer>
#include <QWidget>

#include "AK_ChildWindows.h"
#include "AK_Geometry.h"
#include "BASE_System.h"

// Routes the window's close requests and activation changes to its controller.
class GUIFadeWindowFilter : public QObject {
 public:
  explicit GUIFadeWindowFilter(GUIFadeWindowController* owner) : mOwner(owner) {}
  // True only during the close() call in closeWithoutAnimation(), to tell that close from a
  // request by the user or the system.
  bool closingForReal = false;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::Close:
        if (closingForReal) {
          mOwner->windowWillClose();
          return false;
        }
        // Ignoring the event keeps the window open while it fades, and returning true keeps the
        // event from the widget itself.
        event->ignore();
        mOwner->windowShouldClose();
        return true;
      case QEvent::WindowDeactivate:
        mOwner->windowDidResignKey();
        break;
      default:
        break;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  GUIFadeWindowController* mOwner;
};

struct GUIFadeWindowController::Impl_t {
  QPointer<QWidget> window;
  std::unique_ptr<GUIFadeWindowFilter> filter;
  // The animation deletes itself when it stops, so this pointer must be able to turn null by
  // itself.
  QPointer<QPropertyAnimation> fade;
  std::unique_ptr<QTimer> closeTimer;
  bool loading = false;
};

GUIFadeWindowController::GUIFadeWindowController() : mImpl(std::make_unique<Impl_t>()) {}

GUIFadeWindowController::~GUIFadeWindowController() {
  // The filter goes first, so that events sent during the window's destruction no longer reach the
  // controller.
  if (mImpl->window) mImpl->window->removeEventFilter(mImpl->filter.get());
  delete mImpl->window.data();
}

bool GUIFadeWindowController::isWindowLoaded() const { return !mImpl->window.isNull(); }

QWidget* GUIFadeWindowController::window() {
  // The loading flag stops recursion: a call from inside makeWindow() gets null instead of making
  // a second window, while one from awakeFromNib() gets the new window.
  if (!mImpl->window && !mImpl->loading) {
    mImpl->loading = true;
    mImpl->window = makeWindow();
    mImpl->filter = std::make_unique<GUIFadeWindowFilter>(this);
    mImpl->window->installEventFilter(mImpl->filter.get());
    awakeFromNib();
    mImpl->loading = false;
  }
  return mImpl->window.data();
}

QWidget* GUIFadeWindowController::makeWindow() { return new QWidget(nullptr, Qt::Window); }

void GUIFadeWindowController::awakeFromNib() { mAwakeFromNibCalled = true; }

void GUIFadeWindowController::LogNotAwoken() const {
  base::system::Log(1, "%s",
                    "TYFadeWindowController's awakeFromNib wasn't called, won't fade. Try adding [super "
                    "awakeFromNib] in derived class.");
}

bool GUIFadeWindowController::ClosingWithFade() const { return mImpl->closeTimer && mImpl->closeTimer->isActive(); }

void GUIFadeWindowController::showWindow() {
  QWidget* shown = window();
  if (!mAwakeFromNibCalled) {
    LogNotAwoken();
  } else if (!shown->isVisible() || ClosingWithFade()) {
    // A show while the window fades out ends that close: it fades back in from where it is.
    const double from = shown->isVisible() ? shown->windowOpacity() : 0.0;
    // Stopping the timer also makes ClosingWithFade() false, so the call at the end does not cut
    // this new fade short. For a show 200 ms into a close, opacity is about 0.5 and rises from
    // there to 1 in 250 ms.
    if (mImpl->closeTimer) mImpl->closeTimer->stop();
    if (mImpl->fade) mImpl->fade->stop();
    // Set before the window is shown, so it does not flash at full opacity.
    shown->setWindowOpacity(from);
    auto* fade = new QPropertyAnimation(shown, "windowOpacity", shown);
    fade->setDuration(kFadeInMs);
    fade->setStartValue(from);
    fade->setEndValue(1.0);
    mImpl->fade = fade;
    fade->start(QAbstractAnimation::DeleteWhenStopped);
  }
  showWindowWithoutAnimation();
}

void GUIFadeWindowController::showWindowWithoutAnimation() {
  QWidget* shown = window();
  if (ClosingWithFade()) {
    // Shown again while it fades out: it stays, at full opacity.
    mImpl->closeTimer->stop();
    if (mImpl->fade) mImpl->fade->stop();
    shown->setWindowOpacity(1);
  }
  shown->show();
  // A window above the normal level that asks not to be activated is shown without taking the
  // focus.
  if (ak::WindowLevel(shown) > ak::kNormalWindowLevel && shown->testAttribute(Qt::WA_ShowWithoutActivating)) return;
  shown->activateWindow();
}

void GUIFadeWindowController::close() {
  if (!mAwakeFromNibCalled) LogNotAwoken();
  QWidget* closing = mImpl->window.data();
  if (mAwakeFromNibCalled && closing && closing->isVisible()) {
    if (!mImpl->closeTimer) {
      mImpl->closeTimer = std::make_unique<QTimer>();
      mImpl->closeTimer->setSingleShot(true);
      QObject::connect(mImpl->closeTimer.get(), &QTimer::timeout, [this] { closeWithoutAnimation(); });
    }
    if (mImpl->closeTimer->isActive()) return;  // already fading out
    // The fade takes 400 ms and the timer 500, so the window is fully transparent for about 100 ms
    // before it really closes.
    mImpl->closeTimer->start(kCloseDelayMs);
    if (mImpl->fade) mImpl->fade->stop();
    auto* fade = new QPropertyAnimation(closing, "windowOpacity", closing);
    fade->setDuration(kFadeOutMs);
    // Starting from the current opacity avoids a jump when the close interrupts a fade-in: 100 ms
    // into one, it starts at about 0.4.
    fade->setStartValue(closing->windowOpacity());
    fade->setEndValue(0.0);
    mImpl->fade = fade;
    fade->start(QAbstractAnimation::DeleteWhenStopped);
    return;
  }
  closeWithoutAnimation();
}

void GUIFadeWindowController::closeWithoutAnimation() {
  if (mImpl->closeTimer) mImpl->closeTimer->stop();
  if (mImpl->fade) mImpl->fade->stop();
  QWidget* closing = mImpl->window.data();
  if (!closing) return;
  // Raised for this one call so that the filter runs windowWillClose() and lets the event through;
  // otherwise it would start another fade.
  mImpl->filter->closingForReal = true;
  closing->close();
  mImpl->filter->closingForReal = false;
  // The fade left the window transparent; without this reset, a later show without animation would
  // bring up an invisible window.
  closing->setWindowOpacity(1);
}

bool GUIFadeWindowController::windowShouldClose() {
  close();
  return false;
}

// ---- Glass window ----

struct GUIGlassWindow::Impl_t {
  QPointer<QWidget> window;
};

GUIGlassWindow::GUIGlassWindow(double x, double y, double width, double height) : mImpl(std::make_unique<Impl_t>()) {
  auto* window = new QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint);
  window->setAttribute(Qt::WA_TranslucentBackground);
  window->setAutoFillBackground(false);
  window->setMouseTracking(true);
  ak::SetFrame(window, ak::MakeRect(x, y, width, height));
  mImpl->window = window;
}

GUIGlassWindow::~GUIGlassWindow() { delete mImpl->window.data(); }

QWidget* GUIGlassWindow::window() const { return mImpl->window.data(); }

void GUIGlassWindow::awakeFromNib() { ak::SetWindowLevel(window(), mWindowLevel.value_or(ak::kDockWindowLevel)); }

bool GUIGlassWindow::canBecomeKeyWindow() const { return mDelegate ? mDelegate->canBecomeKeyWindow() : true; }

void GUIGlassWindow::orderFront() {
  QWidget* shown = window();
  const bool key = canBecomeKeyWindow();
  shown->setAttribute(Qt::WA_ShowWithoutActivating, !key);
  // Equality means the flag contradicts the wanted state. It is changed only then, because
  // changing window flags makes Qt hide the window; the show() below brings it back.
  if (shown->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus) == key) {
    shown->setWindowFlag(Qt::WindowDoesNotAcceptFocus, !key);
  }
  shown->show();
  if (key) shown->activateWindow();
}

void GUIGlassWindow::orderOut() { window()->hide(); }
