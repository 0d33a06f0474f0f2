/*
 * Tests container views that cross-fade their content, a view that passes mouse events to a
 * delegate, helpers for placing and converting views, and an observer of web-view loads. The fade
 * tests let the event loop run for the fade time plus a margin, because the outgoing view leaves
 * only when its fade ends. Mouse events are sent directly to the widget and recorded in order.
 * Many expected rectangles have y pointing up while Qt's own geometry points down, so the flip
 * between the two runs through most of the numbers.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QGraphicsEffect>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QTimer>

#include <vector>

#include "AK_Geometry.h"
#include "GUI_ContainerView.h"
#include "GUI_EventView.h"
#include "GUI_ViewAdditions.h"
#include "GUI_WebView.h"
#include "GUI_WebViewDelegate.h"
#include "TLX_Application.h"
#include "WK_ProgressNotification.h"

namespace gui_views_test {

using ak::MakeRect;

void RunQtFor(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

// ---- Container views ----

TEST(ContainerView, FirstViewIsAddedAtOnceAndLaterOnesCrossFade) {
  GUIContainerView container;
  container.view()->resize(300, 200);
  container.view()->show();
  EXPECT_EQ(container.currentView(), nullptr);
  // Created without a parent: the container takes the view in while it is shown and gives it back
  // with a null parent afterwards, which is why the test deletes it itself.
  auto* first = new QWidget;
  container.switchToView(first, true);  // empty: added without animation
  EXPECT_EQ(container.currentView(), first);
  EXPECT_EQ(first->geometry(), QRect(0, 0, 300, 200));
  // A graphics effect is the visible sign of a running fade, so none here means that the view was
  // added without one.
  EXPECT_EQ(first->graphicsEffect(), nullptr);

  auto* second = new QWidget;
  container.switchToView(second);
  EXPECT_NE(second->graphicsEffect(), nullptr);  // fading in
  EXPECT_EQ(second->geometry(), QRect(0, 0, 300, 200));
  // The extra 150 ms leave room for the last animation step and for the removal of the old view.
  RunQtFor(GUIContainerView::kFadeMs + 150);
  EXPECT_EQ(container.currentView(), second);
  EXPECT_EQ(second->graphicsEffect(), nullptr);
  EXPECT_EQ(first->graphicsEffect(), nullptr);
  EXPECT_EQ(first->parentWidget(), nullptr);  // back to the caller
  delete first;

  auto* third = new QWidget;
  // Without animation the switch is complete when the call returns, so the old view can be checked
  // and deleted with no wait.
  container.switchToView(third, false);
  EXPECT_EQ(container.currentView(), third);
  EXPECT_EQ(second->parentWidget(), nullptr);
  delete second;

  testing::internal::CaptureStdout();
  // A null view is refused with a warning and the current view stays; it does not empty the
  // container.
  container.switchToView(nullptr, true);
  EXPECT_THAT(testing::internal::GetCapturedStdout(),
              testing::HasSubstr("-[GUIContainerView switchToView:animates:] WARNING: aView was nil"));
  EXPECT_EQ(container.currentView(), third);
}

// Switches that follow each other during a fade: the newest view is the current one at once,
// views switched away from leave at the end of their fades, and a view switched back to
// during its own fade-out stays.
TEST(ContainerView, SwitchesDuringAFadeKeepOnlyTheNewestView) {
  GUIContainerView container;
  container.view()->resize(300, 200);
  container.view()->show();
  auto* first = new QWidget;
  auto* second = new QWidget;
  auto* third = new QWidget;
  container.switchToView(first, false);
  container.switchToView(second, true);
  EXPECT_EQ(container.currentView(), second);
  container.switchToView(third, true);
  EXPECT_EQ(container.currentView(), third);
  // At this point the second view is due to be removed when its fade-out ends. Switching back has
  // to cancel that, or the removal would take away the current view a moment later.
  container.switchToView(second, true);  // back, while it still fades out
  EXPECT_EQ(container.currentView(), second);
  RunQtFor(GUIContainerView::kFadeMs + 150);
  EXPECT_EQ(container.currentView(), second);
  EXPECT_EQ(second->parentWidget(), container.view());
  EXPECT_TRUE(second->isVisible());
  EXPECT_EQ(second->graphicsEffect(), nullptr);
  EXPECT_EQ(first->parentWidget(), nullptr);
  EXPECT_EQ(third->parentWidget(), nullptr);
  // Counts the direct children to catch a view that was left behind: both others must be gone, not
  // merely hidden.
  EXPECT_EQ(container.view()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).size(), 1);
  delete first;
  delete third;

  // The controller gets the same sequence with its own switching call, which takes no animation
  // flag and fades whenever a view is already there.
  GUIContainerViewController controller;
  controller.view()->resize(120, 80);
  auto* one = new QWidget;
  auto* two = new QWidget;
  controller.switchToView(one);
  controller.switchToView(two);
  controller.switchToView(one);  // back during the fade
  RunQtFor(GUIContainerView::kFadeMs + 150);
  EXPECT_EQ(controller.subview(), one);
  EXPECT_EQ(one->parentWidget(), controller.view());
  EXPECT_EQ(two->parentWidget(), nullptr);
  delete two;
}

TEST(ContainerViewController, AddsThenReplaces) {
  GUIContainerViewController controller;
  controller.view()->resize(120, 80);
  auto* first = new QWidget;
  controller.switchToView(first);
  EXPECT_EQ(controller.subview(), first);
  EXPECT_EQ(first->parentWidget(), controller.view());
  auto* second = new QWidget;
  controller.switchToView(second);
  EXPECT_EQ(controller.subview(), second);
  // The new view fills the controller's view at once, while the old one stays a child until its
  // fade has ended.
  EXPECT_EQ(second->geometry(), QRect(0, 0, 120, 80));
  RunQtFor(GUIContainerView::kFadeMs + 150);
  EXPECT_EQ(first->parentWidget(), nullptr);
  delete first;
}

// ---- The event view ----

struct Recorder_t : GUIEventViewProtocol {
  // Holds copies, since the references passed to the handlers need not outlive the calls. One list
  // for all handlers keeps the order across the kinds of event.
  std::vector<ak::MouseEvent_t> events;
  void mouseMoved(const ak::MouseEvent_t& e) override { events.push_back(e); }
  void mouseDown(const ak::MouseEvent_t& e) override { events.push_back(e); }
  void mouseDragged(const ak::MouseEvent_t& e) override { events.push_back(e); }
  void mouseEntered(const ak::MouseEvent_t& e) override { events.push_back(e); }
  void mouseExited(const ak::MouseEvent_t& e) override { events.push_back(e); }
  void mouseUp(const ak::MouseEvent_t& e) override { events.push_back(e); }
  // Relies on the type stored in each event, not on which handler received it.
  std::vector<ak::MouseEventType_t> Types() const {
    std::vector<ak::MouseEventType_t> types;
    for (const auto& e : events) types.push_back(e.type);
    return types;
  }
};

// Delivers the event within the call, so results can be checked right after it. `button` is the
// one that changed, `buttons` are those held down, which is why a drag has no button but a held
// left one.
void Send(QWidget* view, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons) {
  QMouseEvent event(type, QPointF(at), view->mapToGlobal(QPointF(at)), button, buttons, Qt::NoModifier);
  QApplication::sendEvent(view, &event);
}

TEST(EventView, HandsEveryMouseEventToItsDelegate) {
  using T = ak::MouseEventType_t;
  QWidget parent;
  parent.resize(400, 300);
  parent.show();
  // The rectangle has y up: in a parent 300 high, y = 200 with height 100 touches the top edge.
  GUIEventView events(MakeRect(0, 200, 100, 100), &parent);
  Recorder_t recorder;
  events.setDelegate(&recorder);
  EXPECT_TRUE(events.acceptsFirstResponder());
  QWidget* view = events.view();
  view->show();
  // The first move inside the view gives two events, Entered and then Moved, so five sent events
  // make six recorded ones.
  Send(view, QEvent::MouseMove, QPoint(10, 90), Qt::NoButton, Qt::NoButton);
  Send(view, QEvent::MouseButtonPress, QPoint(10, 90), Qt::LeftButton, Qt::LeftButton);
  Send(view, QEvent::MouseMove, QPoint(20, 80), Qt::NoButton, Qt::LeftButton);
  Send(view, QEvent::MouseButtonRelease, QPoint(20, 80), Qt::LeftButton, Qt::NoButton);
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(view, &leave);
  EXPECT_EQ(recorder.Types(), (std::vector<T>{T::Entered, T::Moved, T::Down, T::Dragged, T::Up, T::Exited}));
  // Qt's y of 90 in a view 100 high becomes 100 - 90 = 10.
  EXPECT_EQ(recorder.events[1].locationInView, (ak::Point_t{10, 10}));  // y up in the view
  EXPECT_EQ(recorder.events[2].buttons, 1u);

  // A frame change moves the tracking rectangle with it.
  recorder.events.clear();
  ak::SetFrame(view, MakeRect(0, 100, 250, 200));
  QApplication::processEvents();
  EXPECT_EQ(events.trackingRect(), MakeRect(0, 0, 250, 200));
  // (200, 150) lies outside the old 100 by 100 rectangle and inside the new one, so Entered shows
  // that the new size is in use. x = 260 is past the width of 250: this gives Exited, and the move
  // itself is still passed on.
  Send(view, QEvent::MouseMove, QPoint(200, 150), Qt::NoButton, Qt::NoButton);
  Send(view, QEvent::MouseMove, QPoint(260, 150), Qt::NoButton, Qt::NoButton);
  EXPECT_EQ(recorder.Types(), (std::vector<T>{T::Entered, T::Moved, T::Exited, T::Moved}));
  // The recorder is declared after the event view and so destroyed before it; clearing the
  // delegate keeps the view from holding a dangling pointer.
  events.setDelegate(nullptr);
}

// ---- View and window additions ----

TEST(ViewAdditions, PlacingSubviews) {
  QWidget view;
  view.resize(200, 100);
  auto* wide = new QWidget(&view);
  wide->setGeometry(7, 10, 250, 20);
  NSViewTalvexAdditions::centerSubviewHorizontally(&view, wide);
  EXPECT_EQ(wide->x(), 7);  // wider than the view: unchanged
  auto* sub = new QWidget(&view);
  sub->setGeometry(0, 0, 101, 31);
  NSViewTalvexAdditions::centerSubview(&view, sub);
  // The free space is halved and rounded down: (200 - 101) / 2 = 49.5 gives 49 and (100 - 31) / 2
  // = 34.5 gives 34, counted from the bottom.
  EXPECT_EQ(ak::Frame(sub), MakeRect(49, 34, 101, 31));
  NSViewTalvexAdditions::moveSubviewToTopLeft(&view, sub);
  EXPECT_EQ(sub->geometry(), QRect(0, 0, 101, 31));

  auto* below = new QWidget;
  below->resize(200, 40);
  const QRect wideBefore = wide->geometry();
  // The new view goes to the bottom and its siblings move up by its height of 40. In Qt's y-down
  // geometry that is -40, so the wide view goes from 10 to -30, above the top edge.
  NSViewTalvexAdditions::addSubviewBelowSiblingViews(&view, below);
  EXPECT_EQ(ak::Frame(below), MakeRect(0, 0, 200, 40));
  EXPECT_EQ(wide->geometry(), wideBefore.translated(0, -40));  // up by its height, x kept
}

TEST(ViewAdditions, WidthAfterAnotherView) {
  EXPECT_DOUBLE_EQ(gui::WidthRelativeToView(300, 20, 100, 500), 380);
  EXPECT_DOUBLE_EQ(gui::WidthRelativeToView(110, 20, 100, 500), 0);
  EXPECT_DOUBLE_EQ(gui::WidthRelativeToView(900, 20, 100, 500), 500);
  QWidget parent;
  parent.resize(600, 100);
  auto* view = new QWidget(&parent);
  view->setGeometry(10, 20, 50, 30);
  auto* other = new QWidget(&parent);
  other->resize(300, 10);
  NSViewTalvexAdditions::resizeWidthRelativeToView(view, other, 20, 100, 500);
  // Only the width changes; position and height are kept. The other view is 300 wide, so the
  // result equals the first case above.
  EXPECT_EQ(view->geometry(), QRect(10, 20, 380, 30));
}

TEST(ViewAdditions, SubviewsEnabledGreysTextFieldsAndDisablesControls) {
  QWidget view;
  auto* label = new QLabel(QStringLiteral("Name"), &view);
  auto* button = new QPushButton(&view);
  auto* slider = new QSlider(&view);
  NSViewTalvexAdditions::setSubviewsEnabled(&view, false);
  // A label is not disabled but takes the text colour of the application's disabled palette, and
  // gets the active colour back later. Buttons and sliders are really switched off.
  EXPECT_TRUE(label->isEnabled());
  EXPECT_EQ(label->palette().color(QPalette::WindowText),
            QApplication::palette().color(QPalette::Disabled, QPalette::WindowText));
  EXPECT_FALSE(button->isEnabled());
  EXPECT_FALSE(slider->isEnabled());
  NSViewTalvexAdditions::setSubviewsEnabled(&view, true);
  EXPECT_TRUE(button->isEnabled());
  EXPECT_EQ(label->palette().color(QPalette::WindowText),
            QApplication::palette().color(QPalette::Active, QPalette::WindowText));
}

TEST(ViewAdditions, ScreenConversionsInYUp) {
  QWidget loose;
  loose.resize(80, 60);
  auto* inner = new QWidget(&loose);
  inner->setGeometry(10, 5, 30, 20);  // y-up in the window: 60 - 25 = 35
  testing::internal::CaptureStdout();
  // This window was never shown, so there is no screen position to convert to: the call warns and
  // returns the rectangle in window coordinates.
  EXPECT_EQ(NSViewTalvexAdditions::screenRect(inner), MakeRect(10, 35, 30, 20));
  EXPECT_THAT(testing::internal::GetCapturedStdout(),
              testing::HasSubstr("-[NSView convertRectToScreen:]: trying to get screen frame from view that has no "
                                 "window attached"));
  EXPECT_FALSE(NSViewTalvexAdditions::isMouseInView(inner));

  QWidget window;
  window.setGeometry(100, 150, 200, 100);
  auto* child = new QWidget(&window);
  child->setGeometry(20, 30, 50, 40);
  window.show();
  QApplication::processEvents();
  const double screen = ak::PrimaryScreenHeight();
  // Asks Qt for the real position, because the window system may put the window somewhere else
  // than at the requested (100, 150).
  const QPoint topLeft = child->mapToGlobal(QPoint(0, 0));
  // Flips y: the child's bottom edge is its top plus its height of 40, and its distance from the
  // screen's bottom is the screen height minus both.
  const ak::Rect_t expected = MakeRect(topLeft.x(), screen - topLeft.y() - 40, 50, 40);
  EXPECT_EQ(NSViewTalvexAdditions::screenRect(child), expected);
  EXPECT_EQ(NSViewTalvexAdditions::convertPointToScreen(child, ak::Point_t{5, 5}),
            (ak::Point_t{expected.origin.x + 5, expected.origin.y + 5}));
  // Back into the window's space: (20, 100 - 70 = 30) is the child's bottom-left corner.
  EXPECT_EQ(NSWindowTalvexAdditions::convertPointFromScreen(&window, expected.origin), (ak::Point_t{20, 30}));

  EXPECT_TRUE(gui::PointInRect(ak::Point_t{10, 35}, MakeRect(10, 35, 30, 20)));   // left and bottom inside
  // 10 + 30 = 40 is just outside, as is 35 + 20 = 55 at the top. With only the left and bottom
  // edges included, two adjoining rectangles never both claim a point.
  EXPECT_FALSE(gui::PointInRect(ak::Point_t{40, 40}, MakeRect(10, 35, 30, 20)));  // right outside
  EXPECT_FALSE(gui::PointInRect(ak::Point_t{20, 55}, MakeRect(10, 35, 30, 20)));  // top outside

  const QImage image = NSViewTalvexAdditions::contentImage(child);
  EXPECT_EQ(image.size(), QSize(50, 40));
}

// ---- The web-view load observer ----

class Observer_t : public gui::WebViewObserverIntf_t {
 public:
  // The counter lives in the test and outlives the observer, so the destructor can report there
  // that the object is gone.
  explicit Observer_t(int& deleted) : mDeleted(deleted) {}
  ~Observer_t() override { ++mDeleted; }
  void LoadFinished(gui::WebView_t* webView) override { loads.push_back(webView); }
  std::vector<gui::WebView_t*> loads;

 private:
  int& mDeleted;
};

class PlainWebView_t : public gui::WebView_t {
 public:
  using WebView_t::WebView_t;
  std::optional<gui::WebElement_t> ActiveElement() override { return std::nullopt; }
};

TEST(WebViewDelegate, ForwardsLoadsOfItsOwnWebViewOnly) {
  QWidget mine;
  QWidget other;
  PlainWebView_t web(&mine);
  int deleted = 0;
  // The smart pointer given to the delegate takes over ownership; this raw pointer is valid only
  // while the delegate lives, so after the block the test looks at the counter alone.
  auto* observer = new Observer_t(deleted);
  {
    GUIWebViewDelegate delegate(&web, glo::SmartPtr_t<gui::WebViewObserverIntf_t>(observer));
    EXPECT_EQ(delegate.observer(), observer);
    wk::PostProgressFinished(&other);  // another web view: ignored
    EXPECT_TRUE(observer->loads.empty());
    // The notification arrives within the call; no event loop runs before the checks.
    wk::PostProgressFinished(&mine);
    // Stops the test if nothing arrived, since the next line would read from an empty vector.
    ASSERT_EQ(observer->loads.size(), 1u);
    EXPECT_EQ(observer->loads[0], &web);
    EXPECT_EQ(deleted, 0);
  }
  // Gone: the last reference is dropped and nothing listens any more.
  EXPECT_EQ(deleted, 1);
  // Would reach the deleted observer if the delegate were still registered.
  wk::PostProgressFinished(&mine);
}

}  // namespace gui_views_test
