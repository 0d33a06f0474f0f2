/*
 * Tests the dark buttons, pop-up arrows and segmented controls, from the renderer that shades a
 * bezel up to the complete widgets. The lower levels are checked through returned values such as
 * gradient stops, paths, frames and colour pairs; the upper ones through rendered pixels and mouse
 * events. A renderer keeps the gradient it first builds, so colours have to be set before the
 * first request or draw, and cases with other colours use a renderer of their own.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QWidget>

#include <memory>
#include <vector>

#include "AK_Geometry.h"
#include "GUI_ButtonRenderer.h"
#include "GUI_CustomButton.h"
#include "GUI_SegmentedControl.h"
#include "TLX_Application.h"
#include "TLX_Contrast.h"

namespace gui_dark_controls_test {

using ak::MakeRect;

// Paints one bezel on a transparent image, so a pixel the renderer left alone can be recognised by
// its alpha of 0.
QImage Paint(GUIButtonRenderer& renderer, bool enabled, bool highlighted) {
  QImage image(60, 24, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  renderer.drawBezelWithFrame(painter, MakeRect(0, 0, 60, 24), true, enabled, highlighted);
  return image;
}

TEST(ButtonRenderer, GreyGradientIsBuiltOnceWithTheLightEdgeOnTop) {
  GUIButtonRenderer renderer;
  GUIApplyDarkPreset(renderer, false);
  const auto& stops = renderer.gradient(true);
  ASSERT_TRUE(stops.has_value());
  // Asserted rather than expected, since the lines below index the four stops and must not run
  // without them.
  ASSERT_EQ(stops->size(), 4u);
  EXPECT_NEAR((*stops)[0].second.whiteLevel(), 0.54, 1e-6);  // light: 0.29 + 0.25
  EXPECT_EQ((*stops)[1].second, GUIColor_t::White(0.29));
  EXPECT_EQ((*stops)[2].second, GUIColor_t::White(0.15));
  EXPECT_NEAR((*stops)[3].second.whiteLevel(), 0.14, 1e-6);  // dark: 0.29 - 0.15
  EXPECT_FLOAT_EQ(static_cast<float>((*stops)[1].first), 0.1f);
  renderer.setStartColor(GUIColor_t::White(0.8));  // no rebuild
  // The gradient was built by the first request, so the later start colour of 0.8 must not appear
  // in it.
  EXPECT_EQ((*renderer.gradient(true))[1].second, GUIColor_t::White(0.29));

  GUIButtonRenderer bottomUp;
  GUIApplyDarkPreset(bottomUp, false);
  // With false the stops come in reverse: the dark edge is first and the light one last.
  const auto& mirrored = bottomUp.gradient(false);
  EXPECT_NEAR((*mirrored)[0].second.whiteLevel(), 0.14, 1e-6);
  EXPECT_NEAR((*mirrored)[3].second.whiteLevel(), 0.54, 1e-6);

  GUIButtonRenderer colour;
  colour.setStartColor(GUIColor_t::RGB(0.2, 0.3, 0.5, 0.8));
  colour.setEndColor(GUIColor_t::RGB(0.1, 0.2, 0.4, 0.6));
  const auto& rgb = colour.gradient(true);
  // Blue is the largest component of the start colour and so equals its brightness, which is why
  // this one channel shows the lightening. The first stop keeps the start colour's alpha and the
  // last one the end colour's.
  EXPECT_NEAR((*rgb)[0].second.blue, 0.95, 1e-3);  // brightness 0.5 + 0.45
  EXPECT_DOUBLE_EQ((*rgb)[0].second.alpha, 0.8);
  EXPECT_DOUBLE_EQ((*rgb)[3].second.alpha, 0.6);

  GUIButtonRenderer none;
  // Neither colour was set, so there is nothing to build from and the result is empty rather than
  // a default gradient.
  EXPECT_FALSE(none.gradient(true).has_value());
}

TEST(ButtonRenderer, ShadingAndShapes) {
  GUIButtonRenderer renderer;
  GUIApplyDarkPreset(renderer, false);
  // Samples the middle of the bezel, away from the edges and the outline. value() is the largest
  // channel, so the factors 0.65 and 0.7 can be compared directly, with 2 levels of room for
  // rounding.
  const int normal = Paint(renderer, true, false).pixelColor(30, 12).value();
  const int pressed = Paint(renderer, true, true).pixelColor(30, 12).value();
  const int disabled = Paint(renderer, false, false).pixelColor(30, 12).value();
  EXPECT_NEAR(pressed, normal * 0.65, 2);
  EXPECT_NEAR(disabled, normal * 0.7, 2);

  // Without a start colour: no fill, only the outline.
  GUIButtonRenderer bare;
  bare.setBorderColor(GUIColor_t::White(0));
  EXPECT_EQ(Paint(bare, true, false).pixelColor(30, 12).alpha(), 0);

  // A back button without a radius uses 3, and points left.
  GUIButtonRenderer back;
  back.setIsBackButton(true);
  const QPainterPath path = back.bezelPath(MakeRect(0, 0, 60, 24));
  // The path starts at the tip, halfway up the 24-point height. It is inset by half a point so
  // that the outline falls on whole pixels, which puts the right edge at 59.5 and the start of its
  // corner at 59.5 - 3 = 56.5.
  EXPECT_EQ(path.elementAt(0).x, 0.5);
  EXPECT_EQ(path.elementAt(0).y, 12);
  EXPECT_EQ(path.elementAt(2).x, 0.5 + 59 - 3);
  // A plain rounded rectangle with radius 3 would contain this point; here the slope towards the
  // tip cuts it off.
  EXPECT_FALSE(path.contains(QPointF(2, 2)));
  EXPECT_TRUE(path.contains(QPointF(30, 12)));
}

TEST(CustomButton, DarkCellsAndWidths) {
  GUIDarkButtonCell dark;
  EXPECT_EQ(dark.titleColor(true), GUIColor_t::White(0.9));
  EXPECT_EQ(dark.titleColor(false), GUICustomButtonCell::DarkGray());
  // Only the regular size moves the title, by one point from 5 to 4. The back button shifts its
  // title 3 to the right to make room for the tip and is 14 wider than its content.
  EXPECT_EQ(dark.titleFrame(MakeRect(0, 5, 80, 20), GUIControlSize_t::Regular), MakeRect(0, 4, 80, 20));
  EXPECT_EQ(dark.titleFrame(MakeRect(0, 5, 80, 20), GUIControlSize_t::Small), MakeRect(0, 5, 80, 20));
  GUIDarkBackButtonCell back;
  EXPECT_TRUE(back.buttonRenderer().isBackButton());
  EXPECT_EQ(back.titleFrame(MakeRect(0, 5, 80, 20), GUIControlSize_t::Small), MakeRect(3, 5, 80, 20));
  EXPECT_EQ(back.cellSize({70, 22}).width, 84);

  GUICustomButton button(std::make_unique<GUIDarkButtonCell>(), L"Trim");
  // The width depends on the font and style in use, so the cases below check only what is added to
  // it.
  const double platform = button.platformSize().width;
  struct Case {
    std::optional<double> padding;
    GUIControlSize_t size;
    double extra;
  };
  // Without a padding the control size decides: 20, 10 or 0. A padding that is set wins over that,
  // so a small button with 7 gets 7 and not 10, and an explicit 0 is not the same as none.
  for (const Case& c : std::vector<Case>{{0.0, GUIControlSize_t::Regular, 0},
                                         {std::nullopt, GUIControlSize_t::Regular, 20},
                                         {std::nullopt, GUIControlSize_t::Small, 10},
                                         {std::nullopt, GUIControlSize_t::Mini, 0},
                                         {7.0, GUIControlSize_t::Small, 7}}) {
    button.setWidthPadding(c.padding);
    button.setControlSize(c.size);
    EXPECT_EQ(button.intrinsicContentSize().width, platform + c.extra);
  }
  // The last case leaves a padding of 7 in force. The hint is a whole number, rounded to the
  // nearest by adding 0.5 before the cut.
  EXPECT_EQ(button.view()->sizeHint().width(), static_cast<int>(platform + 7 + 0.5));
}

TEST(CustomPopUpButton, Arrows) {
  const auto pullDown = GUICustomPopUpButtonCell::Arrows(MakeRect(10, 0, 100, 20), true);
  ASSERT_EQ(pullDown.size(), 1u);
  // Arrows are placed from the right edge, here 10 + 100 = 110: 95 is 15 in from it and 99 is 11
  // in. The tips of the pop-up pair lie at 16 and 4, each 6 from the middle height of 10.
  EXPECT_EQ(pullDown[0][0], (ak::Point_t{95, 8}));
  EXPECT_EQ(pullDown[0][2], (ak::Point_t{99, 13}));
  const auto popUp = GUICustomPopUpButtonCell::Arrows(MakeRect(10, 0, 100, 20), false);
  ASSERT_EQ(popUp.size(), 2u);
  EXPECT_EQ(popUp[0][2], (ak::Point_t{100.5, 16}));
  EXPECT_EQ(popUp[1][2], (ak::Point_t{100.5, 4}));
  EXPECT_EQ(GUICustomPopUpButtonCell::BezelFrame(MakeRect(10, 0, 100, 20)), MakeRect(11, 1, 98, 18));
  GUIDarkPopUpButtonCell dark;
  EXPECT_EQ(dark.buttonRenderer().cornerRadius(), 3.0);
}

TEST(DarkSegmentedControl, DividersAndSelection) {
  GUIDarkSegmentedControl control;
  control.setSegmentCount(1);
  control.setWidth(40, 0);
  EXPECT_TRUE(control.dividerPositions().empty());
  control.setSegmentCount(3);
  control.setWidth(50, 1);
  control.setWidth(60, 2);
  // One point separates neighbouring segments, so they start at 0, 41 and 40 + 1 + 50 + 1 = 92.
  // Each divider lies half a point after such a start, and the first segment kept its width of 40
  // when the count grew.
  EXPECT_EQ(control.dividerPositions(), (std::vector<double>{41.5, 92.5}));
  EXPECT_EQ(control.segmentFrame(2).origin.x, 92);

  control.setSelected(true, 1);
  control.setSelected(false, 1);  // a select-one control keeps its selection
  EXPECT_TRUE(control.isSelectedForSegment(1));
  // Unlike setSelected(false), this clears the selection even in a select-one control, and the
  // tracking mode stays as it was.
  control.deselectAllSegments();
  for (size_t i = 0; i < 3; ++i) EXPECT_FALSE(control.isSelectedForSegment(i));
  EXPECT_EQ(control.trackingMode(), GUISegmentTracking_t::SelectOne);

  // The dividers are drawn in the outline colour.
  control.view()->resize(153, 24);
  const QImage image = control.view()->grab().toImage();
  // The divider at 41.5 runs through the middle of pixel column 41 and so fills it without
  // smoothing; column 60 is plain segment and clearly lighter.
  EXPECT_NEAR(image.pixelColor(41, 12).value(), 26, 3);
  EXPECT_GT(image.pixelColor(60, 12).value(), 60);
}

TEST(DarkSegmentedControl, AClickSelectsItsSegmentAndThenCallsTheAction) {
  GUIDarkSegmentedControl control;
  control.setSegmentCount(2);
  control.setWidth(40, 0);
  control.setWidth(60, 1);
  control.view()->resize(101, 24);
  EXPECT_EQ(control.selectedSegment(), -1);
  std::vector<long> seen;
  // The action reads the selection itself instead of using its argument, so the values seen prove
  // that the segment was selected before the call.
  control.setAction([&](size_t) { seen.push_back(control.selectedSegment()); });
  // A press at x 50 lies in the second segment (41 to 101).
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(50, 12), QPointF(50, 12), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  // No release follows: the press alone selects the segment and calls the action.
  QCoreApplication::sendEvent(control.view(), &press);
  control.performClick(0);
  EXPECT_EQ(seen, (std::vector<long>{1, 0}));
  control.setTrackingMode(GUISegmentTracking_t::Momentary);
  control.performClick(1);  // a momentary segment is not kept selected
  EXPECT_EQ(seen.size(), 3u);
  EXPECT_FALSE(control.isSelectedForSegment(1));
  control.setSelected(true, 0);  // selecting in code is no click
  EXPECT_EQ(seen.size(), 3u);
}

// The plain control (the main window's mode segments) on a light bar: every label, the
// selected one too, stands out from its segment by at least 4.5 : 1.
TEST(SegmentedControl, ThePlainControlsLabelsAreLegibleOnTheirBar) {
  QWidget bar;
  // The bar paints its own background, so the contrast is measured against a definite colour
  // behind the labels.
  bar.setAutoFillBackground(true);
  bar.resize(500, 30);
  GUISegmentedControl control(&bar);
  control.setSegmentCount(3);
  const wchar_t* labels[] = {L"Clips", L"Transitions", L"Overlays"};
  for (size_t i = 0; i < 3; ++i) {
    control.setLabel(labels[i], i);
    control.setWidth(70, i);
  }
  control.setSelected(true, 0);
  // Three widths of 70 and two gaps of 1 make 212.
  control.view()->setGeometry(10, 3, 212, 24);
  const QImage picture = bar.grab().toImage();
  for (size_t i = 0; i < 3; ++i) {
    const ak::Rect_t frame = control.segmentFrame(i);
    // Turns the segment's frame into bar coordinates by adding the control's offset of 10, and
    // trims 2 points on each side so that dividers and edges don't count as part of the text.
    const QRect region(10 + static_cast<int>(frame.origin.x) + 2, 5, static_cast<int>(frame.size.width) - 4, 20);
    EXPECT_GE(tlx::test::TextContrast(picture, region), 4.5) << i;
  }
}

TEST(CustomSegmentedCell, DisabledSelectedSegmentReversesTheDeselectedColours) {
  GUICustomSegmentedCell cell;
  EXPECT_EQ(cell.segmentColors(true, true), std::make_pair(cell.selectedTopColor, cell.selectedBottomColor));
  // The first argument is selected and the second enabled. A disabled selected segment gets the
  // deselected pair with top and bottom exchanged, so it still differs from its neighbours.
  EXPECT_EQ(cell.segmentColors(true, false), std::make_pair(cell.deselectedBottomColor, cell.deselectedTopColor));
  EXPECT_EQ(cell.segmentColors(false, false), std::make_pair(cell.deselectedTopColor, cell.deselectedBottomColor));
  // The result keeps the segment's own x of 41 but takes the control's full width of 153, not the
  // segment's 50.
  EXPECT_EQ(GUICustomSegmentedCell::SegmentDrawRect(MakeRect(41, 0, 50, 24), {153, 24}), MakeRect(41, 0, 153, 24));
}

}  // namespace gui_dark_controls_test
