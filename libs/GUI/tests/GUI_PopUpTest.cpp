/*
 * Tests the pop-up bubble from its geometry up to its window, and then the fading and glass
 * windows. The layout function turns a body rectangle and a callout point into a window frame, and
 * the view draws the body with a tail towards that point. The controller joins both in a frameless
 * window that it attaches to a parent, fades and closes. Coordinates have y pointing up, so
 * "below" means a smaller y. Fades and delayed closes run on Qt timers, so tests that wait for
 * them must keep an event loop running.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QLabel>
#include <QPainterPath>
#include <QTimer>
#include <QWidget>

#include <vector>

#include "AK_ChildWindows.h"
#include "AK_Geometry.h"
#include "GUI_FadeWindowController.h"
#include "GUI_PopUpView.h"
#include "GUI_PopUpWindowController.h"
#include "TLX_Application.h"

namespace gui_popup_test {

using ak::MakeRect;
using Edge = GUIPopUpView::CalloutEdge_t;

// Runs a nested event loop for about the given time. Sleeping instead would block the thread, and
// no timer or animation would advance.
void RunQtFor(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

// ---- Layout of the bubble window ----

TEST(PopUpLayout, WindowFrameHoldsBodyAndCalloutPoint) {
  // The body spans x 100 to 250 and y 200 to 280. Each callout point below is measured against
  // these four edges.
  const ak::Rect_t w = MakeRect(100, 200, 150, 80);
  struct Case {
    ak::Point_t callout;
    ak::Rect_t frame;
    ak::Rect_t bubble;
  };
  // Left of or below the body the window grows by the whole part of the distance: 100 - 89.3 =
  // 10.7 adds 10 to the width, while the body's offset inside the window keeps the full 10.7. To
  // the right and above, the fraction stays in the size: 260.7 - 250 adds 10.7, and 290.5 - 280
  // adds 10.5.
  const std::vector<Case> cases = {
      {{150, 240}, w, MakeRect(0, 0, 150, 80)},                                 // inside
      {{89.3, 240}, MakeRect(89.3, 200, 160, 80), MakeRect(10.7, 0, 150, 80)},  // 10.7 left: 10 wider
      {{260.7, 240}, MakeRect(100, 200, 160.7, 80), MakeRect(0, 0, 150, 80)},   // 10.7 right: 10.7 wider
      {{150, 189.3}, MakeRect(100, 189.3, 150, 90), MakeRect(0, 10.7, 150, 80)},  // below
      {{150, 290.5}, MakeRect(100, 200, 150, 90.5), MakeRect(0, 0, 150, 80)},   // above
      {{90, 190}, MakeRect(90, 190, 160, 90), MakeRect(10, 10, 150, 80)},       // corner region
  };
  for (const auto& c : cases) {
    const auto layout = GUIPopUpWindowController::Layout(w, c.callout);
    EXPECT_DOUBLE_EQ(layout.windowFrame.origin.x, c.frame.origin.x) << c.callout.x << "," << c.callout.y;
    EXPECT_DOUBLE_EQ(layout.windowFrame.origin.y, c.frame.origin.y) << c.callout.x << "," << c.callout.y;
    EXPECT_DOUBLE_EQ(layout.windowFrame.size.width, c.frame.size.width) << c.callout.x << "," << c.callout.y;
    EXPECT_DOUBLE_EQ(layout.windowFrame.size.height, c.frame.size.height) << c.callout.x << "," << c.callout.y;
    // Offsets come from subtractions such as 100 - 89.3, which binary floating point can't hold
    // exactly, hence the tolerance.
    EXPECT_NEAR(layout.bubbleRect.origin.x, c.bubble.origin.x, 1e-9);
    EXPECT_NEAR(layout.bubbleRect.origin.y, c.bubble.origin.y, 1e-9);
    EXPECT_EQ(layout.bubbleRect.size, w.size);
    // The callout point is handed on in window coordinates, that is, the screen point minus the
    // origin of the window frame.
    EXPECT_NEAR(layout.calloutPoint.x, c.callout.x - c.frame.origin.x, 1e-9);
    EXPECT_NEAR(layout.calloutPoint.y, c.callout.y - c.frame.origin.y, 1e-9);
  }
}

// ---- The bubble ----

TEST(PopUpView, DefaultsFromFrameAndFromLayout) {
  GUIPopUpView small(MakeRect(0, 0, 120, 100));
  // The tail takes its height from the bottom of the frame: 100 high gives a tail of 20 and a body
  // of 80, and 200 high gives 24 and 176. Without a layout the tip sits at the middle of the lower
  // side, 120 / 2 = 60.
  EXPECT_DOUBLE_EQ(small.tailWidth(), 20);
  EXPECT_EQ(small.bubbleRect(), MakeRect(0, 20, 120, 80));
  EXPECT_EQ(small.calloutPoint(), (ak::Point_t{60, 0}));
  EXPECT_EQ(small.calloutEdge(), Edge::Bottom);
  GUIPopUpView tall(MakeRect(0, 0, 120, 200));
  EXPECT_DOUBLE_EQ(tall.tailWidth(), 24);
  EXPECT_EQ(tall.bubbleRect(), MakeRect(0, 24, 120, 176));
  GUIPopUpView plain;
  EXPECT_DOUBLE_EQ(plain.cornerRadius(), 6);
  EXPECT_DOUBLE_EQ(plain.tailWidth(), 24);
  EXPECT_TRUE(plain.drawCallout());
  EXPECT_FALSE(plain.shouldStroke());
  EXPECT_EQ(plain.backgroundColor().ARGB(), base::graphics::Color_t(255, 255, 255, 255).ARGB());
}

TEST(PopUpView, TailGoesOnTheEdgeOutsideWhichThePointLies) {
  GUIPopUpView bubble;
  bubble.setBubbleRect(MakeRect(10, 10, 100, 50));  // left 10, right 110, bottom 10, top 60
  bubble.setTailWidth(20);
  struct Case {
    ak::Point_t point;
    Edge edge;
    std::vector<ak::Point_t> tail;
  };
  // The feet lie half the tail width to either side of the point, so x 50 with width 20 gives 40
  // and 60. The points run counter-clockwise around the body: rightwards along the bottom, up the
  // right side, leftwards along the top and down the left. A tail needs a point strictly beyond
  // one edge and strictly between the two neighbouring ones; x 110 equals the right edge, so the
  // last case has none.
  const std::vector<Case> cases = {
      {{50, 0}, Edge::Bottom, {{40, 10}, {50, 0}, {60, 10}}},
      {{120, 30}, Edge::Right, {{110, 20}, {120, 30}, {110, 40}}},
      {{50, 70}, Edge::Top, {{60, 60}, {50, 70}, {40, 60}}},
      {{0, 30}, Edge::Left, {{10, 40}, {0, 30}, {10, 20}}},
      {{50, 30}, Edge::None, {}},   // inside
      {{50, 10}, Edge::None, {}},   // on the bottom edge line
      {{0, 0}, Edge::None, {}},     // below-left corner region
      {{110, 70}, Edge::None, {}},  // above the right edge line
  };
  for (const auto& c : cases) {
    bubble.setCalloutPoint(c.point);
    EXPECT_EQ(bubble.calloutEdge(), c.edge) << c.point.x << "," << c.point.y;
    EXPECT_EQ(bubble.tailPoints(), c.tail) << c.point.x << "," << c.point.y;
    // The tip lies on the outline only when there is a tail.
    const QPainterPath path = bubble.outline();
    bool tipOnOutline = false;
    for (int i = 0; i < path.elementCount(); ++i) {
      const auto element = path.elementAt(i);
      // Exact comparison works because the tip enters the path unchanged and the test points are
      // whole numbers.
      if (element.x == c.point.x && element.y == c.point.y) tipOnOutline = true;
    }
    EXPECT_EQ(tipOnOutline, c.edge != Edge::None) << c.point.x << "," << c.point.y;
  }
  bubble.setCalloutPoint({50, 0});
  // The point {50, 0} gave a bottom tail in the first case, so the missing edge is due to the
  // switch alone.
  bubble.setDrawCallout(false);
  EXPECT_EQ(bubble.calloutEdge(), Edge::None);
}

TEST(PopUpView, StrokedBubbleIsInsetAndTruncated) {
  GUIPopUpView bubble;
  bubble.setBubbleRect(MakeRect(10.6, 10.6, 100.8, 50));
  bubble.setTailWidth(10);
  bubble.setShouldStroke(true);
  // Inset by one: left 11.6 → 11, bottom 11.6 → 11.
  bubble.setCalloutPoint({50, 0});
  EXPECT_EQ(bubble.tailPoints(), (std::vector<ak::Point_t>{{45, 11}, {50, 0}, {55, 11}}));
  // No line across the tail's base: the outline reaches the tip between the feet.
  const QPainterPath path = bubble.outline();
  std::vector<QPointF> points;
  for (int i = 0; i < path.elementCount(); ++i) points.emplace_back(path.elementAt(i).x, path.elementAt(i).y);
  // Gives the index of the first path element at that point, or the element count if there is
  // none. Consecutive indexes for foot, tip and foot show that the outline goes through the tip
  // rather than straight from foot to foot.
  auto at = [&](QPointF p) { return std::find(points.begin(), points.end(), p) - points.begin(); };
  EXPECT_EQ(at({50, 0}), at({45, 11}) + 1);
  EXPECT_EQ(at({55, 11}), at({50, 0}) + 1);

  // A tail on the left edge: the outline closes below it, not across its base.
  bubble.setCalloutPoint({0, 36});  // midY of the inset bubble is 36
  ASSERT_EQ(bubble.calloutEdge(), Edge::Left);
  const QPainterPath left = bubble.outline();
  // Element 0 is where the outline starts and where closing it returns to. It must lie no higher
  // than the lower foot, 36 - 5 = 31, or the closing line would run across the tail's base.
  const auto start = left.elementAt(0);
  EXPECT_EQ(start.x, 11);
  EXPECT_LE(start.y, 36 - 5);
}

// ---- The bubble window ----

class Delegate : public GUIPopUpWindowViewControllerProtocol {
 public:
  int closes = 0;
  void guiPopUpWillClose() override { ++closes; }
};

TEST(PopUpWindowController, LaysOutAttachesAndDetaches) {
  // The parent is declared before the controller and so outlives it.
  QWidget parent(nullptr, Qt::Window);
  ak::SetFrame(&parent, MakeRect(50, 50, 400, 300));
  parent.show();
  auto* content = new QLabel("Trim options");
  content->resize(140, 70);
  GUIPopUpWindowController controller(content, MakeRect(200, 150, 150, 80), {189.3, 190}, &parent, false);
  Delegate delegate;
  controller.setDelegate(&delegate);
  QWidget* window = controller.window();
  EXPECT_TRUE(controller.awakeFromNibCalled());
  EXPECT_EQ(ak::WindowLevel(window), ak::kFloatingWindowLevel);
  EXPECT_TRUE(window->windowFlags().testFlag(Qt::FramelessWindowHint));
  EXPECT_TRUE(window->testAttribute(Qt::WA_TranslucentBackground));
  // The layout is exact; the window system places windows and views on whole pixels.
  EXPECT_EQ(ak::Frame(window), MakeRect(189, 150, 160, 80));
  EXPECT_EQ(ak::Frame(controller.popUpView()->view()).size, ak::Frame(window).size);
  // The body's exact offset is 200 - 189.3 = 10.7, which lands on pixel 11; the window's left edge
  // at 189.3 lands on 189.
  EXPECT_EQ(ak::Frame(controller.scrollView()), MakeRect(11, 0, 150, 80));
  EXPECT_EQ(controller.popUpView()->calloutEdge(), Edge::Left);
  EXPECT_DOUBLE_EQ(controller.popUpView()->tailWidth(), 24);
  // A scroll area keeps its content inside a viewport widget, so the scroll view is the content's
  // grandparent.
  EXPECT_EQ(content->parentWidget()->parentWidget(), controller.scrollView());

  // Key status follows the controller.
  EXPECT_TRUE(GUIPopUpWindow::canBecomeKeyWindow(window));
  controller.setCanBecomeKeyWindow(false);
  EXPECT_FALSE(GUIPopUpWindow::canBecomeKeyWindow(window));
  // The check accepts any window. Refusing key status for the bubble must not spread to its
  // parent.
  EXPECT_TRUE(GUIPopUpWindow::canBecomeKeyWindow(&parent));

  // Moving the bubble, with a colour of the caller.
  controller.setWindowRect(MakeRect(200, 150, 150, 80));
  controller.setCalloutPoint({275, 100});
  controller.setBackgroundColor(base::graphics::Color_t(30, 30, 30, 230));
  // Rectangle, point and colour are set first and then applied together here. The point lies 150 -
  // 100 = 50 below the body, so the window starts at y 100 and is 80 + 50 = 130 high.
  controller.updatePopUp();
  EXPECT_EQ(ak::Frame(window), MakeRect(200, 100, 150, 130));
  EXPECT_EQ(controller.popUpView()->calloutEdge(), Edge::Bottom);
  EXPECT_EQ(controller.popUpView()->backgroundColor().ARGB(), base::graphics::Color_t(30, 30, 30, 230).ARGB());

  controller.showWindowWithoutAnimation();
  EXPECT_TRUE(window->isVisible());
  EXPECT_TRUE(controller.isChildOfParentWindow());
  // Showing a window that is already up must not attach it to the parent a second time.
  controller.showWindowWithoutAnimation();
  EXPECT_EQ(ak::ChildWindows(&parent).size(), 1u);

  // The bubble's own child windows close first.
  QWidget note(nullptr, Qt::Window);
  note.show();
  ak::AddChildWindow(window, &note);
  controller.closeWithoutAnimation();
  EXPECT_FALSE(note.isVisible());
  EXPECT_FALSE(window->isVisible());
  EXPECT_FALSE(controller.isChildOfParentWindow());
  EXPECT_EQ(delegate.closes, 1);

  // Shown again, and a close request to the window fades it out before it closes.
  controller.showWindow();
  EXPECT_TRUE(controller.isChildOfParentWindow());
  // No event loop has run since showWindow, so the fade can't have finished yet.
  EXPECT_LT(window->windowOpacity(), 1.0);  // fading in
  // Polls in steps of 50 ms for up to 3 seconds, so a slow machine gets more time and a fast one
  // doesn't wait for nothing.
  for (int waited = 0; waited < 3000 && window->windowOpacity() < 1.0; waited += 50) RunQtFor(50);
  EXPECT_DOUBLE_EQ(window->windowOpacity(), 1.0);
  QCloseEvent request;
  QCoreApplication::sendEvent(window, &request);
  // Ignoring the event keeps Qt from hiding the window at once, which leaves time for the fade.
  // The delegate hears of the close when the window really goes, so its count is still 1 here and
  // 2 after the wait.
  EXPECT_FALSE(request.isAccepted());
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(delegate.closes, 1);
  for (int waited = 0; waited < 3000 && window->isVisible(); waited += 50) RunQtFor(50);
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(delegate.closes, 2);
}

TEST(PopUpWindowController, ResigningKeyClosesOnlyWhenAsked) {
  for (bool closeOnResign : {false, true}) {
    // A null parent is allowed: the bubble then simply stands alone. The last argument decides
    // whether losing key status closes it.
    GUIPopUpWindowController controller(new QWidget, MakeRect(10, 10, 100, 60), {60, 0}, nullptr, closeOnResign);
    controller.showWindowWithoutAnimation();
    controller.popUpDidResignKeyWindow();
    // The fixed wait outlasts the close delay, which is what gives the case that must stay open
    // its meaning. The polling after it runs just for the case that must close.
    RunQtFor(GUIFadeWindowController::kCloseDelayMs + 150);
    for (int waited = 0; closeOnResign && waited < 3000 && controller.window()->isVisible(); waited += 50) RunQtFor(50);
    EXPECT_EQ(controller.window()->isVisible(), !closeOnResign);
  }
}

// ---- Fading and glass windows ----

class Unawoken : public GUIFadeWindowController {
 protected:
  // Leaves out the call to the base version, so the controller never learns that it was awoken and
  // has to work without fading.
  void awakeFromNib() override {}
};

TEST(FadeWindowController, WithoutBaseAwakeItLogsAndDoesNotFade) {
  Unawoken controller;
  // Standard output is held back from here until GetCapturedStdout, which comes before the checks
  // on the text.
  testing::internal::CaptureStdout();
  controller.showWindow();
  EXPECT_TRUE(controller.window()->isVisible());
  EXPECT_DOUBLE_EQ(controller.window()->windowOpacity(), 1.0);
  controller.close();
  // No event loop runs between close and this check, so without fading the window must disappear
  // within the call itself.
  EXPECT_FALSE(controller.window()->isVisible());
  const std::string log = testing::internal::GetCapturedStdout();
  const std::string line = "TYFadeWindowController's awakeFromNib wasn't called, won't fade.";
  const auto first = log.find(line);
  ASSERT_NE(first, std::string::npos);
  // The search resumes one character after the first hit, so it succeeds only if the line was
  // logged twice.
  EXPECT_NE(log.find(line, first + 1), std::string::npos);  // on show and on close
}

// Shown again while its fading close runs (reopened right after Done), the window stays on
// screen and comes back to full opacity.
TEST(FadeWindowController, AShowDuringTheFadeOutKeepsTheWindow) {
  // Both ways of showing must call off the pending close, the fading one and the immediate one.
  for (bool animated : {true, false}) {
    GUIFadeWindowController controller;
    controller.showWindow();
    RunQtFor(GUIFadeWindowController::kFadeInMs + 100);
    controller.close();
    // Half the close delay puts the test in the middle of the fade-out. The assertion after it
    // makes sure that the window hasn't closed already, since a plain reopening would prove
    // nothing here.
    RunQtFor(GUIFadeWindowController::kCloseDelayMs / 2);
    ASSERT_TRUE(controller.window()->isVisible());
    if (animated) {
      controller.showWindow();
    } else {
      controller.showWindowWithoutAnimation();
    }
    // Waits longer than the old close and a full fade-in together. A close that was still pending
    // would have hidden the window by then.
    RunQtFor(GUIFadeWindowController::kCloseDelayMs + GUIFadeWindowController::kFadeInMs + 150);
    EXPECT_TRUE(controller.window()->isVisible()) << animated;
    EXPECT_DOUBLE_EQ(controller.window()->windowOpacity(), 1.0) << animated;
    // And a close after that still fades out and closes.
    controller.close();
    for (int waited = 0; waited < 3000 && controller.window()->isVisible(); waited += 50) RunQtFor(50);
    EXPECT_FALSE(controller.window()->isVisible()) << animated;
  }
}

class Refusing : public GUIGlassWindowDelegate {
 public:
  bool canBecomeKeyWindow() override { return false; }
};

TEST(GlassWindow, LevelAndKeyStatus) {
  GUIGlassWindow glass(10, 10, 50, 50);
  EXPECT_TRUE(glass.window()->windowFlags().testFlag(Qt::FramelessWindowHint));
  glass.awakeFromNib();
  EXPECT_EQ(ak::WindowLevel(glass.window()), ak::kDockWindowLevel);
  // The first awakeFromNib applied the dock level as the default. A level chosen by the caller
  // must survive a second call, which is why it is repeated.
  glass.setWindowLevel(3);
  glass.awakeFromNib();
  EXPECT_EQ(ak::WindowLevel(glass.window()), 3);
  EXPECT_TRUE(glass.canBecomeKeyWindow());
  Refusing refusing;
  // Without a delegate the glass window accepts key status; once one is set, its answer decides.
  glass.setGlassWindowDelegate(&refusing);
  EXPECT_FALSE(glass.canBecomeKeyWindow());
  glass.orderFront();
  // Ordering the window to the front must not take the focus away from the window being used, so
  // it is shown without activation.
  EXPECT_TRUE(glass.window()->testAttribute(Qt::WA_ShowWithoutActivating));
}

}  // namespace gui_popup_test
