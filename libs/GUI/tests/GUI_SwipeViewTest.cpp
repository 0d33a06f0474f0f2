/*
 * Checks the view that slides one picture over another, and the view that turns its subviews into
 * a slanted band. The swipe runs on Qt's event loop, so its test starts a swipe, looks at the
 * starting positions, and runs the loop until the view reports the end. The masked view does its
 * work on the first paint, which grab() brings about.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QImage>
#include <QLabel>
#include <QTimer>
#include <QWidget>

#include <memory>

#include "AK_Geometry.h"
#include "GUI_SwipeView.h"
#include "TLX_Application.h"

namespace gui_swipe_view_test {

using ak::MakeRect;

// Runs a nested loop for the given time, so that timers and animations can advance while the test
// waits.
void RunQtFor(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

std::shared_ptr<const QImage> Picture(Qt::GlobalColor colour) {
  auto image = std::make_shared<QImage>(40, 30, QImage::Format_RGB32);
  image->fill(colour);
  return image;
}

TEST(SwipeView, OneSwipeAtATimeAndTheNewPictureBecomesCurrent) {
  QWidget window;
  window.resize(200, 150);
  GUISwipeView swipe(MakeRect(0, 0, 200, 150), &window);
  window.show();
  EXPECT_FALSE(swipe.view()->isVisible());
  EXPECT_DOUBLE_EQ(swipe.animDuration(), 0.25);

  testing::internal::CaptureStdout();
  swipe.swipeImage(Picture(Qt::red), Picture(Qt::blue), eNoSwipe);
  EXPECT_THAT(testing::internal::GetCapturedStdout(), testing::HasSubstr("called with eNoSwipe"));
  EXPECT_FALSE(swipe.swipeInProgress());

  // Kept in a variable because the check below compares pointers: view 1 must still hold this very
  // image after the second call.
  const auto blue = Picture(Qt::blue);
  swipe.swipeImage(Picture(Qt::red), blue, eSwipeRight);
  EXPECT_TRUE(swipe.swipeInProgress());
  EXPECT_TRUE(swipe.view()->isVisible());
  EXPECT_EQ(swipe.imageView(1)->x(), -200);  // enters from the left
  swipe.swipeImage(Picture(Qt::green), Picture(Qt::yellow), eSwipeLeft);  // ignored
  EXPECT_EQ(swipe.imageOf(1), blue);
  // Waits in steps of 50 ms and stops as soon as the swipe ends. It should take about 250 ms; the
  // 3 seconds only bound the wait.
  for (int waited = 0; waited < 3000 && swipe.swipeInProgress(); waited += 50) RunQtFor(50);
  EXPECT_FALSE(swipe.view()->isVisible());
  EXPECT_EQ(swipe.currentImageView(), 1);
  EXPECT_EQ(swipe.imageView(1)->x(), 0);
  EXPECT_FALSE(swipe.imageView(0)->isVisible());

  // The two image views take turns. View 1 now holds the current picture, so the new one enters in
  // view 0, a full width of 200 away.
  swipe.swipeImage(blue, Picture(Qt::green), eSwipeLeft);
  EXPECT_EQ(swipe.imageView(0)->x(), 200);  // enters from the right
}

TEST(SkewedMaskedView, FreezesItsSubviewsIntoASlantedBand) {
  QWidget window;
  GUISkewedMaskedView skewed(&window);
  skewed.view()->resize(100, 40);
  auto* fill = new QWidget(skewed.view());
  // A plain QWidget paints its palette colour only with this set; without it there would be no red
  // to find in the band.
  fill->setAutoFillBackground(true);
  QPalette palette = fill->palette();
  palette.setColor(QPalette::Window, Qt::red);
  fill->setPalette(palette);
  fill->setGeometry(0, 0, 100, 40);
  EXPECT_FALSE(skewed.hasMasked());
  const QImage image = skewed.view()->grab().toImage();
  EXPECT_TRUE(skewed.hasMasked());
  EXPECT_EQ(image.pixelColor(2, 2).alpha(), 0);      // top-left: outside the band
  EXPECT_EQ(image.pixelColor(97, 37).alpha(), 0);    // bottom-right: outside
  EXPECT_EQ(image.pixelColor(50, 20).red(), 255);    // the middle of the band
  EXPECT_EQ(image.pixelColor(3, 37).red(), 255);     // bottom-left: inside
  // Deferred deletes need an event loop, and none runs here, so they are delivered by hand. The
  // fill widget must not be used after this.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(skewed.view()->findChildren<QWidget*>().isEmpty());
}

}  // namespace gui_swipe_view_test
