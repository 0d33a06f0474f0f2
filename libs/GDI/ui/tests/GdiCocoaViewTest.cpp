// The view and cursor glue under the offscreen platform: client rectangles, the drawing
// surface over a widget, temporary shapes over its content at the next paint (also for
// no shapes), a shape that fails, and cursors shared between copies.
#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QCursor>
#include <QEvent>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include <memory>
#include <stdexcept>
#include <vector>

#include "CG_Context.h"
#include "GDI_CocoaCursor.h"
#include "GDI_CocoaView.h"
#include "GDI_CoreGraphicsContext.h"
#include "GDI_RenderIntf.h"
#include "GDI_Shape.h"
#include "TLX_Application.h"

namespace gdi_cocoa_view_test {

// A widget that paints itself blue and counts its paints.
class BlueWidget_t : public QWidget {
 public:
  int paints = 0;

 protected:
  void paintEvent(QPaintEvent*) override {
    ++paints;
    QPainter(this).fillRect(rect(), Qt::blue);
  }
};

// Counts the paint events of the object it watches.
class PaintCounter_t : public QObject {
 public:
  int paints = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    // False lets the event go on to the watched object, so counting a paint does not stop it.
    return false;
  }
};

// Fills a rectangle of the y-up view space in a colour.
class Square_t : public gdi::ShapeIntf_t {
 public:
  Square_t(const gdi::Rect_t& rect, uint32_t color) : mRect(rect), mColor(color) {}
  void Draw(gdi::RenderIntf_t& context) override {
    context.SetBrush(gdi::Color_t(mColor));
    context.FillRectangle(mRect);
  }

 private:
  gdi::Rect_t mRect;
  uint32_t mColor;
};

// Throws with a pushed state and a 1 by 1 clip still in force, so the caller has something to
// undo: without a restore, the save depth would stay above 0 and later shapes would be clipped to
// that corner.
class Failing_t : public gdi::ShapeIntf_t {
 public:
  void Draw(gdi::RenderIntf_t& context) override {
    context.PushGraphicsState();
    context.SetClip(gdi::Rect_t(0, 0, 1, 1));
    throw std::runtime_error("shape failed");
  }
};

// Showing a widget and asking for a repaint only queue events, and handling those can queue more,
// so several rounds run before a test looks at the result.
void Settle() {
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

class GdiCocoaView : public testing::Test {
 protected:
  void SetUp() override {
    mWidget = std::make_unique<BlueWidget_t>();
    // The tests' expected sizes and sample points all rest on this 300 by 200 client area.
    mWidget->setGeometry(10, 20, 300, 200);
    mWidget->show();
    Settle();
  }

  // Grabbing renders the child widgets too, so the surface lying over the content is in the
  // picture. The image is in device pixels, not widget units.
  QImage Grab() { return mWidget->grab().toImage(); }

  // Lives until the fixture goes, after the views local to a test body, which hold only a plain
  // pointer to it.
  std::unique_ptr<BlueWidget_t> mWidget;
};

TEST_F(GdiCocoaView, TheClientRectangleStartsAtTheOriginAndNeedsAView) {
  const gdi::CocoaView_t view(mWidget.get());
  // Starts with values that differ from the answer in all four places, so a member left unwritten
  // would show.
  gdi::Rect_t rect(1, 2, 3, 4);
  view.GetClientRect(&rect);
  EXPECT_TRUE(rect.Equals(gdi::Rect_t(0, 0, 300, 200)));
  view.GetClientRect(nullptr);

  const gdi::CocoaView_t none(nullptr);
  // Without a widget the out rectangle must keep what it held, so it is filled with recognisable
  // values first.
  rect = gdi::Rect_t(1, 2, 3, 4);
  none.GetClientRect(&rect);
  EXPECT_TRUE(rect.Equals(gdi::Rect_t(1, 2, 3, 4)));
  gdi::CocoaView_t noView(nullptr);
  gdi::CoreGraphicsContext_t empty(&noView);
  EXPECT_EQ(empty.Width(), 0);
  EXPECT_EQ(empty.Height(), 0);
  empty.FillRectangle(gdi::Rect_t(0, 0, 10, 10));  // draws nothing, breaks nothing
  noView.DrawTemporaryShapes({});
}

TEST_F(GdiCocoaView, TemporaryShapesShowOverTheContentAtTheNextPaintUntilInvalidated) {
  gdi::CocoaView_t view(mWidget.get());
  gdi::CoreGraphicsContext_t over(&view);
  EXPECT_EQ(over.Width(), 300);
  EXPECT_EQ(over.Height(), 200);
  EXPECT_FALSE(over.Normalized());

  Square_t square(gdi::Rect_t(0, 0, 20, 10), 0xFFFF0000u);  // y-up: the bottom-left corner
  // Spans -50 to -10 on both axes, wholly off the surface. It is drawn after the red square, so
  // any green at the sample points would mean that it was misplaced.
  Square_t outside(gdi::Rect_t(-50, -50, 40, 40), 0xFF00FF00u);
  view.DrawTemporaryShapes({&square, &outside});
  Settle();
  QImage shot = Grab();
  const qreal ratio = shot.devicePixelRatio();
  // Takes widget units with y down and scales them to device pixels. It holds the image by
  // reference, so it reads the second grab as well once shot is assigned again.
  const auto at = [&](int x, int y) { return shot.pixelColor(QPoint(int(x * ratio), int(y * ratio))); };
  // Row 195 from the top is 5 units above the bottom, inside the square's height of 10. The next
  // two points miss it: x 25 is past its width of 20, and row 185 is 15 units up.
  EXPECT_EQ(at(5, 195), QColor(Qt::red));
  EXPECT_EQ(at(25, 195), QColor(Qt::blue));
  EXPECT_EQ(at(5, 185), QColor(Qt::blue));
  EXPECT_EQ(at(150, 100), QColor(Qt::blue));
  EXPECT_EQ(view.getContext().SaveDepth(), 0);

  view.Invalidate();
  Settle();
  shot = Grab();
  EXPECT_EQ(at(5, 195), QColor(Qt::blue));
}

TEST_F(GdiCocoaView, NoShapesStillRepaint) {
  gdi::CocoaView_t view(mWidget.get());
  // This first call creates the overlay child, which can then be found by its object name and
  // watched during the second call.
  view.DrawTemporaryShapes({});
  Settle();
  QWidget* overlay = mWidget->findChild<QWidget*>(QStringLiteral("gdiTemporaryShapes"));
  ASSERT_TRUE(overlay);
  PaintCounter_t counter;
  overlay->installEventFilter(&counter);
  view.DrawTemporaryShapes({});
  Settle();
  // Only a lower bound holds, since Qt may merge repaint requests or add paints of its own.
  EXPECT_GE(counter.paints, 1);
  overlay->removeEventFilter(&counter);
}

TEST_F(GdiCocoaView, AFailingShapePassesItsErrorOnWithTheStateRestored) {
  gdi::CocoaView_t view(mWidget.get());
  Square_t first(gdi::Rect_t(0, 0, 300, 200), 0xFF00FF00u);
  Failing_t failing;
  Square_t never(gdi::Rect_t(0, 0, 300, 200), 0xFFFF0000u);
  EXPECT_THROW(view.DrawTemporaryShapes({&first, &failing, &never}), std::runtime_error);
  EXPECT_EQ(view.getContext().SaveDepth(), 0);
  // The failing shape's clip went with the restored state: a shape now fills everywhere.
  Square_t later(gdi::Rect_t(0, 0, 300, 200), 0xFFFFFF00u);
  view.DrawTemporaryShapes({&later});
  Settle();
  const QImage shot = Grab();
  // The centre is 150 units across and 100 up, far outside the failing shape's clip, so yellow
  // here needs that clip to be gone.
  EXPECT_EQ(shot.pixelColor(shot.width() / 2, shot.height() / 2), QColor(Qt::yellow));
}

TEST_F(GdiCocoaView, CursorsAreSharedByCopiesAndSetOnTheView) {
  auto original = std::make_unique<gdi::CocoaCursor_t>(gdi::CocoaCursor_t::PointingHandCursor());
  {
    // The copy dies at the end of this block, and the checks after it show that the shared cursor
    // outlives it.
    const gdi::CocoaCursor_t copy(*original);
    EXPECT_EQ(copy.GetCursor(), original->GetCursor());
  }
  ASSERT_TRUE(original->GetCursor());
  EXPECT_EQ(original->GetCursor()->shape(), Qt::PointingHandCursor);
  gdi::CocoaView_t view(mWidget.get());
  view.SetCursor(*original);
  EXPECT_EQ(mWidget->cursor().shape(), Qt::PointingHandCursor);

  struct Case_t {
    gdi::CocoaCursor_t cursor;
    Qt::CursorShape shape;
  };
  // The last case names an image that cannot be found, which must give the arrow and not a null
  // cursor.
  const Case_t cases[] = {{gdi::CocoaCursor_t::OpenHandCursor(), Qt::OpenHandCursor},
                          {gdi::CocoaCursor_t::ClosedHandCursor(), Qt::ClosedHandCursor},
                          {gdi::CocoaCursor_t::ArrowCursor(), Qt::ArrowCursor},
                          {gdi::CocoaCursor_t(L"no such image", gdi::Point_t(1, 1)), Qt::ArrowCursor}};
  for (const Case_t& c : cases) EXPECT_EQ(c.cursor.GetCursor()->shape(), c.shape);
  cases[1].cursor.Set();
  ASSERT_TRUE(QGuiApplication::overrideCursor());
  EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::ClosedHandCursor);
  // A second Set must replace the override cursor and not stack another on top: the single restore
  // below has to leave none.
  cases[0].cursor.Set();
  EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::OpenHandCursor);
  QGuiApplication::restoreOverrideCursor();
  EXPECT_FALSE(QGuiApplication::overrideCursor());
}

}  // namespace gdi_cocoa_view_test
