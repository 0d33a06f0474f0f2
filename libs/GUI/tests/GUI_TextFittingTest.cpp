/*
 * Exercises the text-fitting helpers on real Qt widgets, then the development check that marks
 * controls whose text is clipped. The helper tests change a control's text or size, call one
 * static function and read back the geometry or the font. The check tests first choose the build
 * kind through an override, then set a text and let the event loop run, because the check and its
 * alert come later than the setter. The override and the application monitor are shared by all
 * controls, so each test has to leave them reset.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>

#include <cmath>

#include "AK_Alert.h"
#include "GUI_ControlAdditions.h"
#include "GUI_FitAlertControls.h"
#include "GUI_TextAttributes.h"
#include "GUI_TextLayout.h"
#include "TLX_AlertDriver.h"
#include "TLX_Application.h"

namespace gui_text_fitting_test {

using Additions_t = NSControlTalvexAdditions;

// Blocks the caller in a nested event loop, so timers and posted events are handled meanwhile; the
// single shot ends the loop.
void RunQtFor(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

// Polls in slices of 5 ms and tests the condition before each slice and once more at the end, so a
// condition met during the last slice still counts. The limit adds up the requested slices, not
// measured time: 5000 / 5 gives at most 1000 slices, which can take longer when a slice runs slow
// handlers.
bool RunQtUntil(const std::function<bool()>& done, int limitMs = 5000) {
  for (int waited = 0; !done() && waited < limitMs; waited += 5) RunQtFor(5);
  return done();
}

TEST(TextFitting, OptimalSizesOfAWrappingLabel) {
  QWidget parent;
  auto* label = new QLabel(QStringLiteral("The import of the clips from the camera card finished."), &parent);
  label->setWordWrap(true);
  label->setGeometry(0, 0, 100, 20);
  // The label's width of 100 acts as the limit here and the height is free; the call for `wide`
  // below does the opposite.
  const ak::Size_t tall = Additions_t::optimalSizeHeightFlexible(label);
  EXPECT_LE(tall.width, 100);
  EXPECT_GT(tall.height, 20);  // several lines
  // A value equal to its own ceiling is whole, so the casts to int further down lose nothing.
  EXPECT_EQ(tall.height, std::ceil(tall.height));
  EXPECT_EQ(tall.width, std::ceil(tall.width));
  const ak::Size_t wide = Additions_t::optimalSizeWidthFlexible(label);
  EXPECT_GT(wide.width, 100);  // one line
  EXPECT_TRUE(Additions_t::isTextClipping(label, true));
  EXPECT_TRUE(Additions_t::isTextClipping(label, false));
  // One pixel is added to the one-line width, and the height of several lines is kept, so the text
  // has room in both directions and neither mode may report clipping.
  label->resize(static_cast<int>(wide.width) + 1, static_cast<int>(tall.height));
  EXPECT_FALSE(Additions_t::isTextClipping(label, true));
  EXPECT_FALSE(Additions_t::isTextClipping(label, false));
}

TEST(TextFitting, SizeToFitKeepsTheChosenEdgeInYUp) {
  QWidget parent;
  parent.resize(400, 300);
  auto* label = new QLabel(QStringLiteral("Short"), &parent);
  label->setGeometry(100, 100, 200, 60);  // y-down: top 100, bottom 160
  const ak::Size_t fitted = Additions_t::cellSizeForBounds(label, ak::Size_t{10000, 10000});
  // The padding of 3 counts at the left and at the right, the padding of 4 at the top and at the
  // bottom, hence the factor 2.
  const int w = static_cast<int>(std::ceil(fitted.width)) + 2 * 3;
  const int h = static_cast<int>(std::ceil(fitted.height)) + 2 * 4;
  Additions_t::sizeToFitWithAlignment(label, 1 | 16, 3, 4);  // keep the left and the bottom edges
  // The bottom edge was at 160 in Qt's y-down geometry and has to stay there, so the new top is
  // 160 - h: a height of 24 would put it at 136.
  EXPECT_EQ(label->geometry(), QRect(100, 160 - h, w, h));
  // The previous call changed the geometry, so the starting rectangle is set again before the
  // other edges are tried.
  label->setGeometry(100, 100, 200, 60);
  Additions_t::sizeToFitWithAlignment(label, 0);  // the right and the top edges stay
  // QRect::right() is x + width - 1, so the edge of a rectangle at 100 with width 200 reads 299.
  EXPECT_EQ(label->geometry().right(), 299);
  EXPECT_EQ(label->geometry().top(), 100);
}

TEST(TextFitting, AutosizeFontShrinksAndLogsOnce) {
  QWidget parent;
  auto* label = new QLabel(QStringLiteral("A text of thirty characters!!"), &parent);
  label->setGeometry(0, 0, 20, 20);
  testing::internal::CaptureStdout();
  // Maximum and minimum are both 12, which leaves no smaller size to try: the text stays clipped
  // at 12 points and the message has to appear.
  Additions_t::autosizeFontWithMaximumFontSize(label, 12, 12, true);
  std::string log = testing::internal::GetCapturedStdout();
  EXPECT_DOUBLE_EQ(label->font().pointSizeF(), 12);
  // The message quotes the first 25 characters of the text and then three dots.
  EXPECT_THAT(log, testing::HasSubstr(
                       "autosize font point size minimum reached, may have clipping for \"A text of thirty characte...\""));
  // Searches again from one character after the first hit; finding nothing proves that the message
  // was printed once.
  EXPECT_EQ(log.find("autosize", log.find("autosize") + 1), std::string::npos);

  label->setText(QStringLiteral("Fits"));
  label->resize(200, 40);
  testing::internal::CaptureStdout();
  // The label still has 12 points from the first call. A text that fits gets the maximum of 14, so
  // the font can grow too, and nothing is logged.
  Additions_t::autosizeFontWithMaximumFontSize(label, 14, 6, true);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_DOUBLE_EQ(label->font().pointSizeF(), 14);

  // Shrinks in steps of 0.1 until the text fits.
  label->setText(QStringLiteral("A somewhat longer title"));
  label->resize(100, 40);
  Additions_t::autosizeFontWithMaximumFontSize(label, 30, 4, true, true);
  const double size = label->font().pointSizeF();
  EXPECT_LT(size, 30);
  EXPECT_FALSE(Additions_t::isTextClipping(label, true));
  // One step of 0.1 above the chosen size has to clip again. This shows that the shrinking stopped
  // at the first size that fits and did not go further than needed.
  QFont bigger = label->font();
  bigger.setPointSizeF(size + 0.1);
  label->setFont(bigger);
  EXPECT_TRUE(Additions_t::isTextClipping(label, true));
}

TEST(TextFitting, AutoSizedTitleFitsTheWidthOrEndsAtTheMinimum) {
  QWidget parent;
  auto* button = new QPushButton(&parent);
  button->setGeometry(0, 0, 120, 30);
  gui::TextAttributes_t attributes;
  attributes.foregroundColor = base::graphics::Color_t(200, 10, 10, 255);
  // 20 and 6 are the largest and smallest sizes, 10 is the padding. The button is 120 wide, so the
  // title may take 120 - 10 = 110, the limit checked below.
  Additions_t::setAutoSizedTitle(button, L"Export the movie now", &attributes, 20, 6, 10);
  EXPECT_EQ(button->text(), QStringLiteral("Export the movie now"));
  const double size = button->font().pointSizeF();
  EXPECT_LT(size, 20 - 0.05);  // the first size measured is already below the maximum
  // Measured with the font that gui::LabelFont gives for the size, not with the button's own font,
  // so the two must agree in family for this to hold.
  EXPECT_LE(QFontMetricsF(gui::LabelFont(size)).horizontalAdvance(button->text()), 110);
  EXPECT_EQ(button->palette().color(QPalette::ButtonText), QColor(200, 10, 10));

  auto* label = new QLabel(&parent);
  label->setGeometry(0, 0, 50, 20);
  // 50 - 80 leaves a negative width that no size can satisfy, so the search ends at the minimum of
  // 9 and the text is set all the same. The null attributes show that they are optional.
  Additions_t::setAutoSizedTitle(label, L"Anything", nullptr, 14, 9, 80);  // padding wider than the control
  EXPECT_DOUBLE_EQ(label->font().pointSizeF(), 9);
  EXPECT_EQ(label->text(), QStringLiteral("Anything"));
}

// Reads the size from the document's character format, not from the widget's font, which the
// fitting leaves as the starting size. A cursor's format is that of the character before it, so
// position 1 gives the first character; the document must not be empty.
double SizeInStorage(QTextEdit& view) {
  QTextCursor cursor(view.document());
  cursor.setPosition(1);
  return cursor.charFormat().font().pointSizeF();
}

TEST(TextFitting, AutoSizedStringValueLowersWholePoints) {
  QTextEdit view;
  QFont font = view.font();
  font.setPointSizeF(18);
  view.setFont(font);
  // Set before the text is replaced, so that the check further down shows the alignment surviving
  // the replacement.
  view.setAlignment(Qt::AlignRight);
  // The rectangle of 300 by 200 has ample room for one word, so the view's own 18 points are kept.
  NSTextViewTalvexAdditions::setAutoSizedStringValue(&view, L"Fits", ak::MakeRect(0, 0, 300, 200), 8);
  EXPECT_DOUBLE_EQ(SizeInStorage(view), 18);
  EXPECT_EQ(view.toPlainText(), QStringLiteral("Fits"));
  EXPECT_TRUE(view.document()->begin().blockFormat().alignment() & Qt::AlignRight);

  const std::wstring words = L"Several words that need more than one line at the larger sizes of the font";
  // 160 by 40 is too small for these words at 18 points, so the size has to go down, but not below
  // the 6 passed as minimum.
  NSTextViewTalvexAdditions::setAutoSizedStringValue(&view, words, ak::MakeRect(0, 0, 160, 40), 6);
  const double size = SizeInStorage(view);
  EXPECT_LT(size, 18);
  EXPECT_EQ(size, std::floor(size));  // whole points below the view's size
  EXPECT_GE(size, 6);
}

// ---- The development check ----

class FitAlert : public ::testing::Test {
 protected:
  // The override is static and would otherwise carry over into later tests; this runs after a
  // failed test as well.
  void TearDown() override { GUIFitAlertControlHelper::setReleaseBuildOverride(std::nullopt); }
};

TEST_F(FitAlert, InAReleaseBuildTheControlsArePlain) {
  GUIFitAlertControlHelper::setReleaseBuildOverride(true);
  QWidget parent;
  auto* field = new GUIFitAlertTextField(&parent);
  field->setGeometry(0, 0, 20, 20);
  field->setStringValue(QStringLiteral("A text far too long for the field"));
  // Gives a delayed check the time to run, so that the missing alert means more than that it had
  // not come up yet.
  RunQtFor(50);
  // Reported as fitting although the text is far too long for 20 pixels: in this mode no measuring
  // takes place.
  EXPECT_TRUE(field->doesFit());
  EXPECT_FALSE(field->alertIsUp());
  EXPECT_EQ(tlx::test::VisibleMessageBox(), nullptr);
}

TEST_F(FitAlert, AClippedTextIsMarkedAndAlertsWithTheSizes) {
  GUIFitAlertControlHelper::setReleaseBuildOverride(false);
  QWidget parent;
  parent.resize(300, 100);
  auto* button = new GUIFitAlertButton(&parent);
  button->setGeometry(10, 10, 200, 40);
  button->setTitle(QStringLiteral("OK"));
  // Lets the check of the short title finish first, so the alert seen later belongs to the long
  // one.
  RunQtFor(30);
  EXPECT_TRUE(button->doesFit());
  auto seen = std::make_shared<tlx::test::SeenAlert_t>();
  // Has to be armed before the long title is set, so that the alert finds its answer when it comes
  // up. The record is shared because the answering code uses it after this call returns.
  tlx::test::AnswerNextAlert(seen, 0);
  testing::internal::CaptureStdout();
  button->setTitle(QStringLiteral("A title much too long for a small button"));
  // Waits for both conditions, since the control may still count its alert as up for a moment
  // after the answer was noted.
  EXPECT_TRUE(RunQtUntil([&] { return seen->seen && !button->alertIsUp(); }));
  const std::string log = testing::internal::GetCapturedStdout();
  EXPECT_FALSE(button->doesFit());
  EXPECT_EQ(button->geometry(), QRect(10, 10, 200, 40));  // the frame is put back
  // The measured frame is kept apart from the real one: it is wider than 200 while the button
  // itself still has its 200 by 40.
  EXPECT_GT(button->sizedFrame().size.width, 200);
  EXPECT_EQ(seen->message, L"DEV ALERT: String doesn't fit in control.");
  // Only the beginning is compared, because the fitted size depends on the fonts of the machine.
  EXPECT_THAT(seen->informative, testing::StartsWith(L"Default size:\nw:200.00, h:40.00\n\nFitted size:\nw:"));
  EXPECT_THAT(log, testing::HasSubstr("A title much too long for a small button"));
}

TEST_F(FitAlert, AMonitorShowsTwoAlertsOneAfterTheOther) {
  GUIFitAlertControlHelper::setReleaseBuildOverride(false);
  struct Monitor_t : GUIDebugMonitorProtocol {
    bool alerting = false;
    int most = 0;
    int up = 0;
    bool guiDebugIsAlerting() const override { return alerting; }
    // Counts how many alerts are up and keeps the highest count. Two overlapping alerts would set
    // true twice in a row and bring `most` to 2, which the plain flag could not show.
    void setGuiDebugIsAlerting(bool value) override {
      alerting = value;
      up += value ? 1 : -1;
      most = std::max(most, up);
    }
  } monitor;
  // The fields pick up the monitor when they are constructed, so it can be cleared right after and
  // later controls don't get it. It is declared before `parent` and therefore outlives both
  // fields.
  GUIFitAlertControlHelper::setApplicationMonitor(&monitor);
  QWidget parent;
  auto* first = new GUIFitAlertTextField(&parent);
  auto* second = new GUIFitAlertTextField(&parent);
  GUIFitAlertControlHelper::setApplicationMonitor(nullptr);
  first->setGeometry(0, 0, 10, 10);
  second->setGeometry(0, 20, 10, 10);
  first->setStringValue(QStringLiteral("First text that does not fit"));
  second->setStringValue(QStringLiteral("Second text that does not fit"));
  testing::internal::CaptureStdout();
  // Answers every developer alert that comes up, noting their texts in order.
  std::vector<std::wstring> answered;
  QTimer answerer;
  QObject::connect(&answerer, &QTimer::timeout, [&] {
    // Most ticks find no box. Clicking its first button closes the alert and lets the next one
    // come up.
    if (QMessageBox* box = tlx::test::VisibleMessageBox()) {
      answered.push_back(box->informativeText().toStdWString());
      box->buttons().front()->click();
    }
  });
  answerer.start(5);
  // Two answers alone are not enough: the monitor must also have been told that the last alert is
  // gone.
  EXPECT_TRUE(RunQtUntil([&] { return answered.size() >= 2 && !monitor.alerting; }));
  answerer.stop();
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(monitor.most, 1);  // never two at once
  // Both fields are marked, so the second check was postponed while the first alert was up, not
  // dropped.
  EXPECT_FALSE(first->doesFit());
  EXPECT_FALSE(second->doesFit());
}

}  // namespace gui_text_fitting_test
