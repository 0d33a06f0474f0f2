/*
 * Checks the scrubber's video section, knob, delegate and action, and then the circular progress
 * indicator. The shape tests compare computed rectangles, so they need no drawing; the knob tests
 * repaint the view, because that is when the delegate hears about a move. Mouse presses are sent
 * straight to the view. The indicator is judged by its angle and by pixels on either side of its
 * centre.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QWidget>

#include <vector>

#include "AK_Geometry.h"
#include "GUI_CircularProgressIndicator.h"
#include "GUI_Scrubber.h"
#include "TLX_Application.h"

namespace gui_scrubber_test {

using ak::MakeRect;

class Counter : public GUIScrubberDelegate {
 public:
  std::vector<ak::Rect_t> knobs;
  void knobUpdated(GUIScrubber* scrubber) override { knobs.push_back(scrubber->cell()->knobRect()); }
};

// grab() paints the widget at once into a pixmap, so the knob is placed and the delegate called
// before this returns.
void Repaint(GUIScrubber& scrubber) { scrubber.view()->grab(); }

TEST(Scrubber, VideoSectionShapes) {
  GUIScrubber scrubber;
  scrubber.view()->resize(200, 20);
  scrubber.setMaxValue(100);
  const ak::Rect_t bounds = MakeRect(0, 0, 200, 20);  // the bar is y 6 ... 14
  struct Case {
    double value;
    double length;
    std::vector<GUIBarShape_t> shapes;
  };
  // At 200 wide, one percent is 2 pixels: 30 with a length of 50 runs from 60 to 160. A section
  // that touches an end of the bar gets a rounded piece 8 wide there, with radius 4, and its
  // square part stops 4 short of that end: from 60 to 196 is 136, and the round piece covers 192
  // to 200. The two overlap by 4, which leaves no gap.
  const std::vector<Case> cases = {
      {30, 50, {{MakeRect(60, 6, 100, 8), 0}}},                                // plain 30 % to 80 %
      {0, 50, {{MakeRect(4, 6, 96, 8), 0}, {MakeRect(0, 6, 8, 8), 4}}},        // rounded left end
      {30, 70, {{MakeRect(60, 6, 136, 8), 0}, {MakeRect(192, 6, 8, 8), 4}}},   // reaches the end
      {30, 90, {{MakeRect(60, 6, 136, 8), 0}, {MakeRect(192, 6, 8, 8), 4}}},   // passes it
      {0, 100, {{MakeRect(0, 6, 200, 8), 4}}},                                 // the whole bar
  };
  for (const auto& c : cases) {
    // The value goes first, since the section starts at the value held when drawVideoGradient is
    // called.
    scrubber.setDoubleValue(c.value);
    scrubber.drawVideoGradient(c.length);
    const auto shapes = scrubber.cell()->videoSectionShapes(bounds, true);
    ASSERT_EQ(shapes.size(), c.shapes.size()) << c.value << "+" << c.length;
    for (size_t i = 0; i < shapes.size(); ++i) {
      EXPECT_EQ(shapes[i].rect, c.shapes[i].rect) << c.value << "+" << c.length << " #" << i;
      EXPECT_EQ(shapes[i].radius, c.shapes[i].radius) << c.value << "+" << c.length << " #" << i;
    }
  }
  // Not flipped, the bar moves the other way from the rectangle's y.
  EXPECT_EQ(GUIScrubberCell::BarRect(MakeRect(0, 10, 200, 20), false), MakeRect(0, 4, 200, 8));

  // A position at or before the value leaves the section as it was.
  scrubber.setDoubleValue(30);
  // The section is now 0.3 to 0.8. Positions 30 and 10 are not after the value of 30 and must not
  // alter it; 40 then moves the end to 0.4.
  scrubber.drawVideoGradient(50);
  scrubber.drawVideoGradientFromCurrentValueToPosition(30);
  scrubber.drawVideoGradientFromCurrentValueToPosition(10);
  EXPECT_DOUBLE_EQ(scrubber.cell()->videoEndPoint(), 0.8);
  scrubber.drawVideoGradientFromCurrentValueToPosition(40);
  EXPECT_DOUBLE_EQ(scrubber.cell()->videoStartPoint(), 0.3);
  EXPECT_DOUBLE_EQ(scrubber.cell()->videoEndPoint(), 0.4);
  scrubber.removeVideoGradientSection();
  EXPECT_TRUE(scrubber.cell()->videoSectionShapes(bounds, true).empty());

  // An empty range (a maximum of 0): the value sits at the maximum, so a section from it
  // covers the whole bar, with finite ends.
  scrubber.setMaxValue(0);
  // Dividing by the range would give NaN for a length of 0 and infinity for 5, so both are tried.
  for (const double length : {0.0, 5.0}) {
    scrubber.drawVideoGradient(length);
    EXPECT_EQ(scrubber.cell()->videoStartPoint(), 0) << length;
    EXPECT_EQ(scrubber.cell()->videoEndPoint(), 1) << length;
    const auto shapes = scrubber.cell()->videoSectionShapes(bounds, true);
    ASSERT_EQ(shapes.size(), 1u) << length;
    EXPECT_EQ(shapes[0].rect, MakeRect(0, 6, 200, 8)) << length;
    EXPECT_EQ(shapes[0].radius, 4) << length;
  }
}

TEST(Scrubber, BarSplitsAtTheKnobAndTheDelegateHearsEachMove) {
  GUIScrubber scrubber;
  // A knob 15 wide leaves 200 of travel, so one percent is 2 pixels. At 50 the knob starts at x
  // 100, is centred in the height at (20 - 15) / 2 = 2.5, and has its middle at 107.5, where the
  // bar splits.
  scrubber.view()->resize(215, 20);
  scrubber.setMaxValue(100);
  Counter counter;
  scrubber.setScrubberDelegate(&counter);
  scrubber.setDoubleValue(50);
  Repaint(scrubber);
  ASSERT_EQ(counter.knobs.size(), 1u);
  EXPECT_EQ(counter.knobs[0], MakeRect(100, 2.5, 15, 15));
  const auto parts = scrubber.cell()->barParts(MakeRect(0, 0, 215, 20), true);
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(parts[0].rect, MakeRect(0, 6, 107.5, 8));
  EXPECT_EQ(parts[1].rect, MakeRect(107.5, 6, 107.5, 8));
  Repaint(scrubber);  // no movement, no call
  EXPECT_EQ(counter.knobs.size(), 1u);

  // By the mouse.
  const QPointF at(7.5 + 20, 10);
  QMouseEvent press(QEvent::MouseButtonPress, at, scrubber.view()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QCoreApplication::sendEvent(scrubber.view(), &press);
  EXPECT_DOUBLE_EQ(scrubber.doubleValue(), 10);
  // The press changes the value at once, but the delegate hears of it with this repaint.
  Repaint(scrubber);
  ASSERT_EQ(counter.knobs.size(), 2u);
  EXPECT_EQ(counter.knobs[1].origin.x, 20);
}

TEST(Scrubber, TheActionHearsOnlyTheUsersMoves) {
  GUIScrubber scrubber;
  scrubber.view()->resize(215, 20);
  scrubber.setMaxValue(100);
  std::vector<double> heard;
  scrubber.setAction([&] { heard.push_back(scrubber.doubleValue()); });
  scrubber.setDoubleValue(50);
  EXPECT_TRUE(heard.empty());
  // This is the middle of the knob at 50, so the press leaves the value unchanged, and the action
  // is still called once.
  const QPointF at(7.5 + 100, 10);
  QMouseEvent press(QEvent::MouseButtonPress, at, scrubber.view()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QCoreApplication::sendEvent(scrubber.view(), &press);
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_DOUBLE_EQ(heard[0], 50);
}

TEST(CircularProgressIndicator, AngleActivityAndWedge) {
  GUICircularProgressIndicator indicator(MakeRect(0, 0, 60, 60));
  EXPECT_EQ(indicator.degrees(), 0);
  EXPECT_FALSE(indicator.isActive());
  EXPECT_FALSE(indicator.timerDidFire());
  // 0.001 of 360 is 0.36, which comes out as 0 degrees, so so small a share does not make the
  // indicator active.
  indicator.setPercentage(0.001f);
  EXPECT_EQ(indicator.degrees(), 0);
  EXPECT_FALSE(indicator.isActive());

  // The limits are loose enough to accept a shade of blue while refusing white and grey.
  auto blue = [](const QImage& image, int x, int y) {
    const QColor c = image.pixelColor(x, y);
    return c.blue() > 150 && c.red() < 40;
  };
  QImage image = indicator.view()->grab().toImage();
  EXPECT_FALSE(blue(image, 45, 30));

  // Half is 180 degrees, and the wedge fills the right side first. The centre is at (30, 30), so x
  // 45 and x 15 lie 15 to either side of it.
  indicator.setPercentage(0.5f);
  EXPECT_EQ(indicator.degrees(), 180);
  EXPECT_TRUE(indicator.isActive());
  EXPECT_TRUE(indicator.timerDidFire());
  image = indicator.view()->grab().toImage();
  EXPECT_TRUE(blue(image, 45, 30));   // right half
  EXPECT_FALSE(blue(image, 15, 30));  // left half

  indicator.setPercentage(1.0f);
  EXPECT_EQ(indicator.degrees(), 360);
  image = indicator.view()->grab().toImage();
  EXPECT_TRUE(blue(image, 15, 30));
  indicator.setActive(false);
  EXPECT_FALSE(indicator.timerDidFire());  // complete and inactive: nothing to animate
}

}  // namespace gui_scrubber_test
