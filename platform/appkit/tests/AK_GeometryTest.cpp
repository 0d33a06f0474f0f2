#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>
#include <QWidget>

#include "AK_Autoresizing.h"
#include "AK_Geometry.h"
#include "AK_Popover.h"
#include "TLX_Application.h"

namespace ak_geometry_test {

using ak::MakeRect;

TEST(Geometry, FramesHaveYUpInTheParent) {
  QWidget parent;
  parent.resize(200, 100);
  auto* child = new QWidget(&parent);
  // y up: 10 above the parent's bottom edge, 30 high, so its top is 40 from the bottom.
  ak::SetFrame(child, MakeRect(5, 10, 50, 30));
  EXPECT_EQ(child->geometry(), QRect(5, 60, 50, 30));
  EXPECT_EQ(ak::Frame(child), MakeRect(5, 10, 50, 30));
  EXPECT_EQ(ak::Bounds(child), MakeRect(0, 0, 50, 30));
  ak::SetFrameSize(child, ak::Size_t{50, 50});  // grows upward: the bottom edge stays
  EXPECT_EQ(child->geometry(), QRect(5, 40, 50, 50));
}

TEST(Geometry, TopLevelFramesAreOnTheScreenFromItsBottom) {
  const double screen = ak::PrimaryScreenHeight();
  ASSERT_GT(screen, 0);
  QWidget window;
  ak::SetFrame(&window, MakeRect(100, 200, 300, 150));
  EXPECT_EQ(window.geometry(), QRect(100, static_cast<int>(screen) - 350, 300, 150));
  EXPECT_EQ(ak::Frame(&window), MakeRect(100, 200, 300, 150));
}

TEST(Autoresizing, SharesTheChangeAmongFlexibleParts) {
  struct Case_t {
    unsigned mask;
    ak::Rect_t expected;
  };
  const ak::Rect_t frame = MakeRect(10, 20, 100, 50);
  const ak::Size_t from{200, 100};
  const ak::Size_t to{260, 140};  // 60 wider, 40 higher
  const Case_t cases[] = {
      {ak::kViewNotSizable, MakeRect(10, 20, 100, 50)},  // keeps its distance to the bottom-left
      {ak::kViewWidthSizable | ak::kViewHeightSizable, MakeRect(10, 20, 160, 90)},
      {ak::kViewMinXMargin | ak::kViewMinYMargin, MakeRect(70, 60, 100, 50)},  // stays at the top right
      {ak::kViewMinXMargin | ak::kViewWidthSizable | ak::kViewMaxXMargin, MakeRect(30, 20, 120, 50)},
  };
  for (const Case_t& c : cases) {
    EXPECT_EQ(ak::ResizeWithOldSuperviewSize(frame, c.mask, from, to), c.expected) << c.mask;
  }
}

TEST(Autoresizing, SubviewsFollowTheirSuperviewEvenWhileHidden) {
  QWidget parent;
  parent.resize(200, 100);
  auto* filler = new QWidget;
  filler->setGeometry(0, 0, 200, 100);
  ak::AddSubview(&parent, filler);
  ak::SetAutoresizingMask(filler, ak::kViewWidthSizable | ak::kViewHeightSizable);
  auto* corner = new QWidget;
  corner->setGeometry(170, 0, 30, 20);  // the top-right corner
  ak::AddSubview(&parent, corner);
  ak::SetAutoresizingMask(corner, ak::kViewMinXMargin | ak::kViewMinYMargin);
  auto* plain = new QWidget;
  plain->setGeometry(0, 80, 10, 20);  // bottom-left, no mask: stays there
  ak::AddSubview(&parent, plain);

  ak::SetFrameSize(&parent, ak::Size_t{300, 150});
  EXPECT_EQ(filler->geometry(), QRect(0, 0, 300, 150));
  EXPECT_EQ(corner->geometry(), QRect(270, 0, 30, 20));
  EXPECT_EQ(plain->geometry(), QRect(0, 130, 10, 20));
  // Shown later, the toolkit's own resize event must not move anything twice.
  parent.show();
  QApplication::processEvents();
  EXPECT_EQ(corner->geometry(), QRect(270, 0, 30, 20));
  parent.resize(200, 100);
  QApplication::processEvents();
  EXPECT_EQ(corner->geometry(), QRect(170, 0, 30, 20));
  EXPECT_EQ(plain->geometry(), QRect(0, 80, 10, 20));
}

TEST(Popover, ShowsBesideTheEdgeAndTellsItsDelegate) {
  struct Delegate_t : ak::PopoverDelegate_t {
    int willShow = 0;
    int didClose = 0;
    void popoverWillShow(ak::Popover_t&) override { ++willShow; }
    void popoverDidClose(ak::Popover_t&) override { ++didClose; }
  } delegate;
  QWidget anchor;
  anchor.setGeometry(300, 300, 200, 100);
  anchor.show();
  ak::Popover_t popover;
  popover.setDelegate(&delegate);
  popover.setContentView(new QWidget);
  popover.setContentSize(ak::Size_t{80, 40});
  EXPECT_EQ(popover.contentView()->size(), QSize(80, 40));

  // (20, 10, 40, 20) y-up in a view 100 high: y-down top 70, bottom 90.
  const ak::Rect_t rect = MakeRect(20, 10, 40, 20);
  const QPoint origin = anchor.mapToGlobal(QPoint(0, 0));
  struct Case_t {
    ak::RectEdge_t edge;
    QPoint at;
  };
  const Case_t cases[] = {
      {ak::RectEdge_t::MaxY, origin + QPoint(40 - 40, 70 - 40)},
      {ak::RectEdge_t::MinY, origin + QPoint(0, 90)},
      {ak::RectEdge_t::MinX, origin + QPoint(20 - 80, 80 - 20)},
      {ak::RectEdge_t::MaxX, origin + QPoint(60, 80 - 20)},
  };
  for (const Case_t& c : cases) {
    popover.showRelativeToRect(rect, &anchor, c.edge);
    EXPECT_TRUE(popover.isShown());
    EXPECT_EQ(popover.window()->pos(), c.at) << static_cast<int>(c.edge);
    popover.close();
    EXPECT_FALSE(popover.isShown());
  }
  EXPECT_EQ(delegate.willShow, 4);
  EXPECT_EQ(delegate.didClose, 4);
  popover.setDelegate(nullptr);
}

// A window that fills the screen (maximised): a popover asked for above a control at its
// top, or beside one at its left, opens on the other side; one too wide for its place is
// moved in. It never leaves the screen, so it stays inside the window.
TEST(Popover, StaysOnTheScreenOfAMaximisedWindow) {
  QWidget window;
  const QRect screen = window.screen()->availableGeometry();
  window.setGeometry(screen);
  window.show();
  auto* button = new QWidget(&window);
  button->setGeometry(4, 4, 80, 24);
  button->show();
  ak::Popover_t popover;
  popover.setContentView(new QWidget);
  popover.setContentSize(ak::Size_t{220, 40});
  const ak::Rect_t bounds = MakeRect(0, 0, 80, 24);
  const QPoint origin = button->mapToGlobal(QPoint(0, 0));
  for (const ak::RectEdge_t edge : {ak::RectEdge_t::MaxY, ak::RectEdge_t::MinX}) {
    SCOPED_TRACE(static_cast<int>(edge));
    popover.showRelativeToRect(bounds, button, edge);
    const QRect shown(popover.window()->pos(), popover.window()->size());
    EXPECT_TRUE(screen.contains(shown)) << shown.x() << "," << shown.y();
    if (edge == ak::RectEdge_t::MaxY) { EXPECT_EQ(shown.top(), origin.y() + 24); }  // below the button
    if (edge == ak::RectEdge_t::MinX) { EXPECT_EQ(shown.left(), origin.x() + 80); }  // right of it
    popover.close();
  }
}

}  // namespace ak_geometry_test
