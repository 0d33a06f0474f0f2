/*
 * Exercises the gradient view, the two mouse-related helper views and the scroll view that leaves
 * the wheel alone. The drawing tests set properties, read the computed gradient or rectangles,
 * then grab the widget into an image and compare single pixels. Rectangles count y upwards from
 * the bottom, while image rows count from the top, so the bottom line at y 0 turns up in the last
 * image row. The event tests call the handlers directly or send made-up Qt events, so no real
 * input is needed.
 */
#include <gtest/gtest.h>

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QImage>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <QWidget>

#include "AK_Geometry.h"
#include "GUI_GradientView.h"
#include "GUI_HoverViews.h"
#include "TLX_Application.h"

namespace gui_gradient_view_test {

using ak::MakeRect;
using Color = base::graphics::Color_t;

TEST(GradientView, GradientFromColoursOrTextsAndItsRedraws) {
  GUIGradientView view;
  view.view()->resize(40, 20);
  EXPECT_EQ(view.propertiesForDisplay().size(), 11u);
  EXPECT_FALSE(view.gradient().has_value());  // nothing to fill

  // Colour texts are six hex digits, red first, with or without a 0x prefix; both forms are
  // covered here.
  view.setStartColorString(std::wstring(L"0xFF0000"));
  view.setEndColorString(std::wstring(L"0000FF"));
  // The alpha is set apart from the text: 0.5 of 255 is 127.5, which becomes 128 in the expected
  // end colour.
  view.setEndColorAlpha(0.5);
  ASSERT_TRUE(view.gradient().has_value());
  EXPECT_EQ(view.gradient()->first.ARGB(), Color(255, 0, 0, 255).ARGB());
  EXPECT_EQ(view.gradient()->second.ARGB(), Color(0, 0, 255, 128).ARGB());

  // A colour object wins over the texts; the change rebuilds the gradient and redraws.
  view.view()->grab();
  // Grabbing paints the widget, and painting clears the redraw flag. Each check of the flag
  // therefore starts from a fresh grab.
  EXPECT_FALSE(view.needsDisplay());
  view.setFillColor(Color(10, 20, 30, 255));
  EXPECT_TRUE(view.needsDisplay());
  EXPECT_EQ(view.gradient()->first.ARGB(), view.gradient()->second.ARGB());
  const QImage image = view.view()->grab().toImage();
  EXPECT_EQ(image.pixelColor(20, 10), QColor(10, 20, 30));

  // Top line redraws at once; the left line waits for the next redraw.
  EXPECT_FALSE(view.needsDisplay());
  view.setLeftLineColor(Color(0, 255, 0, 255));
  EXPECT_FALSE(view.needsDisplay());
  view.setTopLineColor(Color(255, 255, 255, 255));
  EXPECT_TRUE(view.needsDisplay());
  // This one repaint, asked for by the top line, also brings out the left line set before it.
  const QImage lined = view.view()->grab().toImage();
  EXPECT_EQ(lined.pixelColor(20, 0), QColor(255, 255, 255));  // the top row
  EXPECT_EQ(lined.pixelColor(0, 10), QColor(0, 255, 0));
}

TEST(GradientView, LinesFollowTheInsetRectangle) {
  GUIGradientView view;
  view.view()->resize(40, 20);
  view.setBottomLineColorString(std::wstring(L"808080"));
  view.setRightLineColor(Color(1, 2, 3, 255));
  auto lines = view.edgeLines();
  // Edges without a colour yield no entry, so two colours give two lines, the bottom one ahead of
  // the right one.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].first, MakeRect(0, 0, 40, 1));
  EXPECT_EQ(lines[1].first, MakeRect(39, 0, 1, 20));
  view.setStrokeColor(Color(0, 0, 0, 255));
  lines = view.edgeLines();
  // With a stroke the shape is inset by half a unit on each side, so 40 by 20 becomes 39 by 19.
  // The right line then starts at 39 - 1 = 38 and is 19 high.
  EXPECT_EQ(lines[1].first, MakeRect(38, 0, 1, 19));  // from the inset width and height, still at 0
  EXPECT_EQ(view.shapeRect(), MakeRect(0.5, 0.5, 39, 19));
  // Without any fill the outline and lines are still drawn.
  const QImage image = view.view()->grab().toImage();
  EXPECT_EQ(image.pixelColor(20, 10).alpha(), 0);
  EXPECT_GT(image.pixelColor(20, 19).alpha(), 0);
}

TEST(ShowOnHoverView, SubviewsFollowTheMouse) {
  QWidget window(nullptr, Qt::Window);
  ak::SetFrame(&window, MakeRect(100, 100, 300, 200));
  GUIShowOnHoverView hover(&window);
  ak::SetFrame(hover.view(), MakeRect(10, 10, 100, 50));
  // The label is added before awakeFromNib, which hides the subviews it finds. isHidden tells
  // whether a widget itself was hidden, whatever the state of its parents.
  auto* button = new QLabel("Play", hover.view());
  window.show();
  hover.awakeFromNib();
  EXPECT_TRUE(button->isHidden());
  hover.mouseEntered();
  EXPECT_FALSE(button->isHidden());
  hover.mouseExited();
  EXPECT_TRUE(button->isHidden());
  // The mouse already inside when the tracking is renewed: shown at once.
  QCursor::setPos(hover.view()->mapToGlobal(QPoint(20, 20)));
  // Not every platform lets a program move the cursor, so the expectation counts only if the
  // cursor really arrived. The same holds for the move outside below.
  if (hover.mouseIsInBounds()) {
    hover.updateTrackingAreas();
    EXPECT_FALSE(button->isHidden());
  }
  QCursor::setPos(window.mapToGlobal(QPoint(250, 150)));
  if (!hover.mouseIsInBounds()) {
    hover.updateTrackingAreas();
    EXPECT_TRUE(button->isHidden());
  }
}

// Counts the context menu requests that reach it, standing in for whatever view would show the
// menu.
class Container : public QWidget {
 public:
  int menus = 0;

 protected:
  void contextMenuEvent(QContextMenuEvent*) override { ++menus; }
};

TEST(AllowsMenu, ContextMenuGoesToTheContainer) {
  Container container;
  auto* field = new QLabel("Title", &container);
  GUIAllowsMenu(field);
  QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(2, 2), field->mapToGlobal(QPoint(2, 2)));
  QCoreApplication::sendEvent(field, &request);
  EXPECT_EQ(container.menus, 1);
}

TEST(PassThroughScrollView, WheelEventsAreNotTaken) {
  // The function returns a raw pointer that the caller owns. The content widget needs no owner
  // here, since setWidget hands it to the scroll area.
  std::unique_ptr<QScrollArea> scroll(GUIMakePassThroughScrollView());
  auto* content = new QWidget;
  content->resize(100, 1000);
  scroll->setWidget(content);
  scroll->resize(100, 100);
  // An angle delta of -120 is one notch of an ordinary wheel, scrolling down. The event is sent to
  // the viewport because that is the child widget over which the mouse lies in a scroll area.
  QWheelEvent wheel(QPointF(50, 50), scroll->mapToGlobal(QPoint(50, 50)), QPoint(), QPoint(0, -120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(scroll->viewport(), &wheel);
  EXPECT_FALSE(wheel.isAccepted());
  EXPECT_EQ(scroll->verticalScrollBar()->value(), 0);
}

}  // namespace gui_gradient_view_test
