/*
 * Checks a pointer window that glides between two points and a shared mouse tip that fades away.
 * The pointer test waits in real time, polling every 50 ms up to a limit. The tip test calls the
 * timer's handler by hand and runs no event loop, so its time advances only through those calls.
 */
#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTimer>
#include <QWidget>

#include "AK_ChildWindows.h"
#include "AK_Geometry.h"
#include "GUI_TransientWindows.h"
#include "TLX_Application.h"

namespace gui_transient_windows_test {

using ak::MakeRect;

void RunQtFor(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

TEST(PointerWindow, GlidesToTheEndPointAndFadesAfterItsLifetime) {
  QWidget parent(nullptr, Qt::Window);
  ak::SetFrame(&parent, MakeRect(50, 50, 400, 300));
  parent.show();
  GUIPointerWindowController pointer(L"Clip added", L"Ride 12 is on the timeline", {100, 200}, {300, 250}, 0.2f,
                                     &parent);
  // The 0.2 passed to the constructor is reported as 0.3.
  EXPECT_FLOAT_EQ(pointer.lifeSecs(), 0.3f);
  QWidget* window = pointer.window();
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(ak::ParentWindow(window), &parent);
  const ak::Rect_t start = ak::Frame(window);
  EXPECT_EQ(start.origin.x, 100);
  // The given point is the middle of the window's left edge: x is compared directly, y with half
  // the height added.
  EXPECT_NEAR(start.origin.y + start.size.height / 2, 200, 1);
  for (int waited = 0; waited < 3000 && ak::Frame(window).origin.x != 300; waited += 50) RunQtFor(50);
  const ak::Rect_t end = ak::Frame(window);
  EXPECT_EQ(end.origin.x, 300);
  EXPECT_NEAR(end.origin.y + end.size.height / 2, 250, 1);
  // Closes 1.3 s after creation, then fades for half a second.
  for (int waited = 0; waited < 6000 && window->isVisible(); waited += 50) RunQtFor(50);
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(ak::ParentWindow(window), nullptr);
}

TEST(MouseTip, OneTimerAndAFadeAfterFiveSeconds) {
  auto& tip = GUIMouseTipWindowController::sharedController();
  EXPECT_EQ(&tip, &GUIMouseTipWindowController::sharedController());
  EXPECT_FALSE(tip.canBecomeKeyWindow());
  tip.showTipText(L"Drag to trim");
  EXPECT_TRUE(tip.hasTip());
  EXPECT_TRUE(tip.isTimerRunning());
  // Each call advances the clock by 0.02 s, so 100 calls make 2 s.
  for (int i = 0; i < 100; ++i) tip.timerFired();
  EXPECT_NEAR(tip.elapsedTime(), 2.0, 1e-6);
  tip.showTipText(L"Drag to move");  // restarts the five seconds
  EXPECT_EQ(tip.elapsedTime(), 0);
  EXPECT_EQ(tip.text(), L"Drag to move");
  EXPECT_TRUE(tip.isTimerRunning());
  // 250 calls are exactly 5 s and the tip is still opaque; ten more reach 5.2 s, where the fade
  // has begun.
  for (int i = 0; i < 250; ++i) tip.timerFired();
  EXPECT_DOUBLE_EQ(tip.alpha(), 1.0);
  for (int i = 0; i < 10; ++i) tip.timerFired();
  EXPECT_LT(tip.alpha(), 1.0);
  EXPECT_GT(tip.alpha(), 0.7);
  for (int i = 0; i < 60 && tip.hasTip(); ++i) tip.timerFired();
  EXPECT_FALSE(tip.hasTip());
  EXPECT_FALSE(tip.isTimerRunning());
  EXPECT_FALSE(tip.window()->isVisible());
  EXPECT_EQ(tip.text(), L"");
}

}  // namespace gui_transient_windows_test
