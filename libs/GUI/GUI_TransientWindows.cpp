/*
 * Runs two kinds of short-lived window. The pointer note shows itself from its constructor, and
 * awakeFromNib places it and starts two one-shot timers, one for the glide and one for closing.
 * The mouse tip is a single shared window whose repeating timer moves it with the cursor, counts
 * the time shown, then lowers the opacity until the tip is cancelled. Frames are kept in y-up
 * screen coordinates, while the toolkit counts y downwards, so positions are converted where the
 * two meet.
 */
#include "GUI_TransientWindows.h"

#include <QCursor>
#include <QLabel>
#include <QPointer>
#include <QPropertyAnimation>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include "AK_ChildWindows.h"
#include "AK_Qt.h"

namespace gui_transient_windows {

// The window's top-left corner in the toolkit's top-down screen space for a y-up frame.
QPoint TopLeftOf(const ak::Rect_t& frame) {
  // On a screen 1000 high, a frame at y 300 with height 50 has its top edge at 1000 - 300 - 50 =
  // 650 from the top.
  return QPoint(static_cast<int>(frame.origin.x),
                static_cast<int>(ak::PrimaryScreenHeight() - frame.origin.y - frame.size.height));
}

ak::Point_t MouseLocation() {
  const QPoint cursor = QCursor::pos();
  return ak::Point_t{static_cast<double>(cursor.x()), ak::PrimaryScreenHeight() - cursor.y()};
}

}  // namespace gui_transient_windows

// ---- Pointer window ----

struct GUIPointerWindowController::Impl_t {
  // The labels are children of the window, which deletes them; QPointer turns null when that
  // happens. The timers are plain members, so their callbacks, which hold the controller's
  // pointer, end with it.
  QPointer<QLabel> title;
  QPointer<QLabel> info;
  QTimer moveTimer;
  QTimer closeTimer;
};

GUIPointerWindowController::GUIPointerWindowController(const std::wstring& title, const std::wstring& info,
                                                       const ak::Point_t& start, const ak::Point_t& end, float seconds,
                                                       QWidget* parent)
    : mImpl(std::make_unique<Impl_t>()),
      mTitleText(title),
      mInfoText(info),
      mParentWindow(parent),
      mLifeSecs(seconds + 0.1f),
      mStartPoint(start),
      mEndPoint(end) {
  // Comes last because building and placing the window reads the texts, the points and mImpl.
  showWindow();
}

// The parent is held as a plain pointer and must still exist here. The window is attached only in
// awakeFromNib, so one that was never loaded needs no detaching.
GUIPointerWindowController::~GUIPointerWindowController() {
  if (mParentWindow && isWindowLoaded()) ak::RemoveChildWindow(mParentWindow, window());
}

QWidget* GUIPointerWindowController::makeWindow() {
  auto* window = new QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint);
  // Keeps the note from taking the active state away from the window the user is working in.
  window->setAttribute(Qt::WA_ShowWithoutActivating);
  window->setStyleSheet("background-color: rgb(40, 40, 40); color: white;");
  auto* layout = new QVBoxLayout(window);
  layout->setContentsMargins(10, 6, 10, 6);
  mImpl->title = new QLabel(ak::ToQString(mTitleText), window);
  QFont bold = mImpl->title->font();
  bold.setBold(true);
  mImpl->title->setFont(bold);
  mImpl->info = new QLabel(ak::ToQString(mInfoText), window);
  layout->addWidget(mImpl->title);
  layout->addWidget(mImpl->info);
  // The height must be final before awakeFromNib, which uses it to centre the note on the start
  // point.
  window->adjustSize();
  return window;
}

void GUIPointerWindowController::awakeFromNib() {
  GUIFadeWindowController::awakeFromNib();
  ak::SetFrame(window(), windowFrameForPointPos(mStartPoint));
  mImpl->moveTimer.setSingleShot(true);
  QObject::connect(&mImpl->moveTimer, &QTimer::timeout, [this] { moveToEndPoint(); });
  // The short delay leaves the note at its start point before the glide begins.
  mImpl->moveTimer.start(kMoveDelayMs);
  mImpl->closeTimer.setSingleShot(true);
  QObject::connect(&mImpl->closeTimer, &QTimer::timeout, [this] { close(); });
  // For a requested 3 seconds mLifeSecs is 3.1, so the timer runs for about 4100 ms.
  mImpl->closeTimer.start(static_cast<int>((mLifeSecs + 1) * 1000));
  if (mParentWindow) ak::AddChildWindow(mParentWindow, window());
}

// The origin is the bottom-left corner: for the point (500, 400) and a height of 60 it becomes
// (500, 370).
ak::Rect_t GUIPointerWindowController::windowFrameForPointPos(const ak::Point_t& point) {
  ak::Rect_t frame = ak::Frame(window());
  frame.origin = ak::Point_t{point.x, point.y - frame.size.height / 2};
  return frame;
}

void GUIPointerWindowController::moveToEndPoint() {
  QWidget* shown = window();
  // No start value is given, so the glide begins wherever the window is. The window is the
  // animation's parent, so closing and deleting it midway also ends the animation. The "pos"
  // property is top-down, hence the conversion of the end value.
  auto* glide = new QPropertyAnimation(shown, "pos", shown);
  glide->setDuration(kFadeInMs);
  glide->setEndValue(gui_transient_windows::TopLeftOf(windowFrameForPointPos(mEndPoint)));
  glide->start(QAbstractAnimation::DeleteWhenStopped);
}

void GUIPointerWindowController::close() {
  // Detaches the note from its parent before the base class closes it.
  if (mParentWindow) ak::RemoveChildWindow(mParentWindow, window());
  GUIFadeWindowController::close();
}

// ---- Mouse tip ----

struct GUIMouseTipWindowController::Impl_t {
  std::unique_ptr<GUIGlassWindow> window;
  QPointer<QLabel> field;
  std::unique_ptr<QTimer> timer;
};

GUIMouseTipWindowController& GUIMouseTipWindowController::sharedController() {
  // Made once, on first use (main thread only); lives as long as the process.
  static GUIMouseTipWindowController* shared = new GUIMouseTipWindowController;
  return *shared;
}

GUIMouseTipWindowController::GUIMouseTipWindowController() : mImpl(std::make_unique<Impl_t>()) {
  mImpl->window = std::make_unique<GUIGlassWindow>(0, 0, 100, 22);
  mImpl->window->setGlassWindowDelegate(this);
  QWidget* window = mImpl->window->window();
  window->setAttribute(Qt::WA_TranslucentBackground, false);
  window->setStyleSheet("background-color: rgb(255, 255, 225); color: black;");
  mImpl->field = new QLabel(window);
  // The left margin of 8 is matched on the right by the 16 that showTipText adds to the label's
  // width.
  mImpl->field->move(8, 3);
}

GUIMouseTipWindowController::~GUIMouseTipWindowController() = default;

QWidget* GUIMouseTipWindowController::window() const { return mImpl->window->window(); }
std::wstring GUIMouseTipWindowController::text() const { return ak::ToWString(mImpl->field->text()); }
bool GUIMouseTipWindowController::isTimerRunning() const { return mImpl->timer && mImpl->timer->isActive(); }

void GUIMouseTipWindowController::FollowMouse() {
  const ak::Point_t mouse = gui_transient_windows::MouseLocation();
  ak::Rect_t frame = ak::Frame(window());
  // With a zero offset and the mouse at (300, 500) the origin is (324, 480), to the right of the
  // pointer and, y pointing up, below it. A changed offset takes effect at the next tick.
  frame.origin = ak::Point_t{mouse.x + 24 + mTipOffset.width, mouse.y - 20 + mTipOffset.height};
  ak::SetFrameOrigin(window(), frame.origin);
}

void GUIMouseTipWindowController::showTipText(const std::wstring& text) {
  mHasTip = true;
  mElapsedTime = 0;
  mImpl->field->setText(ak::ToQString(text));
  mImpl->field->adjustSize();
  QWidget* shown = window();
  ak::SetFrameSize(shown, ak::Size_t{mImpl->field->width() + 16.0, ak::Frame(shown).size.height});
  // Placed before it is ordered front, so the tip doesn't appear at its previous position first.
  FollowMouse();
  shown->update();
  // A tip that was already fading becomes fully opaque again.
  mAlpha = 1;
  shown->setWindowOpacity(1);
  mImpl->window->orderFront();
  // Replacing the timer destroys the previous one with its connection, so repeated calls never
  // leave two timers ticking.
  mImpl->timer = std::make_unique<QTimer>();
  QObject::connect(mImpl->timer.get(), &QTimer::timeout, [this] { timerFired(); });
  mImpl->timer->start(static_cast<int>(kTickSeconds * 1000));
}

void GUIMouseTipWindowController::timerFired() {
  FollowMouse();
  // Time is counted in ticks, not read from a clock, so late ticks lengthen the display.
  mElapsedTime += kTickSeconds;
  if (mElapsedTime > kShowSeconds) {
    mAlpha -= kTickSeconds;
    window()->setWindowOpacity(mAlpha);
    // Fading by 0.02 from 1 takes about 50 ticks, or one second. The limit lies half a tick above
    // zero, so rounding errors in the sum don't add another tick.
    if (mAlpha < 0.01) cancelTipText();
  }
}

void GUIMouseTipWindowController::cancelTipText() {
  // Once cleared, regaining the active state no longer brings the window back.
  mHasTip = false;
  mImpl->field->clear();
  mImpl->window->orderOut();
  mImpl->timer.reset();
}

// Only the window is hidden; the timer goes on. A tip that runs out meanwhile is cancelled and
// does not return on reactivation.
void GUIMouseTipWindowController::applicationDidResignActive() {
  if (mHasTip) mImpl->window->orderOut();
}

void GUIMouseTipWindowController::applicationDidBecomeActive() {
  if (mHasTip) mImpl->window->orderFront();
}
