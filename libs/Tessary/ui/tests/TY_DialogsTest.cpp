// The name dialog, the progress sheet, the flat scroller and the relauncher, on the
// off-screen platform with synthetic typing and clicks.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "AK_Application.h"
#include "AK_Desktop.h"
#include "AK_Geometry.h"
#include "AK_ChildWindows.h"
#include "AK_Window.h"
#include "TLX_Application.h"
#include "TLX_QtWait.h"
#include "TLX_TestFolder.h"
#include "TY_ApplicationRelauncher.h"
#include "TY_CustomScroller.h"
#include "TY_IndeterminateProgressSheetController.h"
#include "TY_NameCallbackDialogController.h"
#include "WIN_Desktop.h"

namespace ty_dialogs_test {

// The program's delegate as far as the dialogs ask it: its main window.
struct MainWindowDelegate_t : win::WINMainWindowProtocol {
  QWidget* window = nullptr;
  win::WindowHandle_t mainWindow() override { return window; }
};

class NameDialogTest : public ::testing::Test {
 protected:
  // The desktop is installed process-wide, and through it the dialog finds the main window when
  // its constructor is given none.
  void SetUp() override {
    mMain.setWindowTitle("main");
    mMain.setGeometry(120, 90, 640, 420);
    mMain.show();
    mDelegate.window = &mMain;
    win::SetDesktop(&mDesktop);
  }
  // Must happen before the members are destroyed, or the process-wide pointer would refer to a
  // dead desktop.
  void TearDown() override { win::SetDesktop(nullptr); }

  QWidget mMain;
  MainWindowDelegate_t mDelegate;
  // Declared after the delegate whose address it takes, so it is built later and destroyed
  // earlier.
  ak::QtDesktop_t mDesktop{&mDelegate};
};

using Answers_t = std::vector<std::optional<std::wstring>>;

TEST_F(NameDialogTest, StandsCentredOverTheMainWindowAndConfirmFollowsTheField) {
  TYNameCallbackDialogController dialog;  // no window given: the delegate's main window
  Answers_t answers;
  ak::Rect_t placed;
  bool child = false;
  bool afterDeleting = true;
  bool afterTyping = false;
  // modalPromptForName blocks until the dialog is closed, so the inspection and the typing are
  // queued first and run inside the modal loop. Results go into locals and are checked after the
  // run.
  QTimer::singleShot(0, [&] {
    QDialog* window = dialog.window();
    // The position is read while the dialog is open, as is the list of child windows, since
    // closing takes the dialog out of that list.
    placed = ak::Frame(window);
    const auto children = ak::ChildWindows(&mMain);
    child = std::find(children.begin(), children.end(), static_cast<QWidget*>(window)) != children.end();
    auto* field = window->findChild<QLineEdit*>("mNameField");
    auto* ok = window->findChild<QPushButton*>("mOkButton");
    field->setFocus();
    // Puts the cursor behind the text and drops any selection, so that the typing adds to the
    // proposed name instead of replacing it.
    field->end(false);
    QTest::keyClicks(field, "xy");
    // "Trip" plus "xy" is six characters, so six backspaces leave the field exactly empty.
    for (int i = 0; i < 6; ++i) QTest::keyClick(field, Qt::Key_Backspace);
    afterDeleting = ok->isEnabled();
    QTest::keyClicks(field, "Q");
    afterTyping = ok->isEnabled();
    // Ends the modal run. If Confirm were still disabled, the click would do nothing and the run
    // would go on.
    QTest::mouseClick(ok, Qt::LeftButton);
  });
  dialog.modalPromptForName(L"Trip", L"Name of the copy:", L"Save", nullptr,
                            [&](const std::shared_ptr<void>&, const std::optional<std::wstring>& name) {
                              answers.push_back(name);
                            });
  const ak::Rect_t main = ak::Frame(&mMain);
  // Half the main window's width minus half the dialog's puts the two centres on one point; the
  // same holds for the heights.
  EXPECT_DOUBLE_EQ(placed.origin.x, main.origin.x + main.size.width / 2 - placed.size.width / 2);
  EXPECT_DOUBLE_EQ(placed.origin.y, main.origin.y + main.size.height / 2 - placed.size.height / 2);
  EXPECT_TRUE(child);
  EXPECT_FALSE(afterDeleting);
  EXPECT_TRUE(afterTyping);
  EXPECT_EQ(answers, Answers_t{std::wstring(L"Q")});
  // Closed and no longer a child window of the main window.
  EXPECT_FALSE(dialog.window()->isVisible());
  EXPECT_TRUE(ak::ChildWindows(&mMain).empty());
}

// The order checked is: close the window, call back while the named object is still held, then
// release the object.
TEST_F(NameDialogTest, AnEmptyNameIsRefusedAndCancelCallsBackAfterClosingThenReleasesTheObject) {
  TYNameCallbackDialogController dialog;
  auto named = std::make_shared<std::string>("clip");
  std::weak_ptr<std::string> weak = named;
  std::string log;
  bool openAfterEmptyConfirm = false;
  int calls = 0;
  bool closedDuringCallback = false;
  bool aliveDuringCallback = false;
  // Starts with a value so that "cancelled" (no name) can be told from "callback never ran".
  std::optional<std::wstring> answer = std::wstring(L"unset");
  QTimer::singleShot(0, [&] {
    auto* ok = dialog.window()->findChild<QPushButton*>("mOkButton");
    ok->setEnabled(true);  // as when the dialog opened with an empty proposal
    // Standard error is captured just around the click, so the log holds what the refused confirm
    // wrote.
    testing::internal::CaptureStderr();
    QTest::mouseClick(ok, Qt::LeftButton);
    log = testing::internal::GetCapturedStderr();
    openAfterEmptyConfirm = dialog.window()->isVisible();
    // The refused confirm left the modal run going, so something has to end it: Cancel does.
    QTest::mouseClick(dialog.window()->findChild<QPushButton*>("mCancelButton"), Qt::LeftButton);
  });
  // Moved in, so the test keeps no reference of its own. With a copy left here the weak pointer
  // could not expire after the run.
  dialog.modalPromptForName(L"", L"Name?", L"OK", std::move(named),
                            [&](const std::shared_ptr<void>& object, const std::optional<std::wstring>& name) {
                              ++calls;
                              answer = name;
                              closedDuringCallback = !dialog.window()->isVisible();
                              aliveDuringCallback = object != nullptr && !weak.expired();
                            });
  EXPECT_NE(log.find("WARNING: TYNameCallbackDialogController attempted to callback with an empty name. We attempt "
                     "to guard against this."),
            std::string::npos)
      << log;
  EXPECT_TRUE(openAfterEmptyConfirm);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(answer, std::nullopt);
  EXPECT_TRUE(closedDuringCallback);
  EXPECT_TRUE(aliveDuringCallback);
  // Checked while the controller is still alive: the object is let go after the callback, not with
  // the dialog.
  EXPECT_TRUE(weak.expired());
  // The cancel button carries the library's text.
  EXPECT_EQ(dialog.window()->findChild<QPushButton*>("mCancelButton")->text(), "Cancel");
}

// Closing gives zero callbacks, whereas Escape gives one callback without a name. The same
// controller is used for both prompts, so it also has to work again after a closed run.
TEST_F(NameDialogTest, ClosingTheWindowEndsTheRunWithoutACallbackAndEscapeCancels) {
  TYNameCallbackDialogController dialog;
  int calls = 0;
  QTimer::singleShot(0, [&] { dialog.window()->close(); });
  dialog.modalPromptForName(L"A", L"Name?", L"OK", nullptr,
                            [&](const std::shared_ptr<void>&, const std::optional<std::wstring>&) { ++calls; });
  EXPECT_EQ(calls, 0);
  EXPECT_FALSE(dialog.window()->isVisible());

  Answers_t answers;
  QTimer::singleShot(0, [&] { QTest::keyClick(dialog.window(), Qt::Key_Escape); });
  dialog.modalPromptForName(L"B", L"Name?", L"OK", nullptr,
                            [&](const std::shared_ptr<void>&, const std::optional<std::wstring>& name) {
                              answers.push_back(name);
                            });
  // One entry holding no name, which differs from an empty list.
  EXPECT_EQ(answers, Answers_t{std::nullopt});
}

TEST(ProgressSheet, ShowsItsMessageOverTheWindowUntilEndSheet) {
  ak::Window_t window;
  window.widget()->resize(500, 300);
  window.makeKeyAndOrderFront();
  TYIndeterminateProgressSheetController sheet(L"Matching the logs\u2026");
  EXPECT_TRUE(sheet.showProgress());
  // Creating the controller shows nothing yet; the sheet appears after beginSheetForWindow, and
  // possibly not at once, hence the wait.
  EXPECT_FALSE(sheet.isShown());
  sheet.beginSheetForWindow(&window);
  ASSERT_TRUE(tlx::test::WaitFor([&] { return sheet.isShown(); }, std::chrono::seconds(5)));
  QWidget* shown = nullptr;
  // A window with a parent is still a top-level widget in Qt, so the sheet is found here. The
  // visibility test skips sheets that exist but are hidden.
  for (QWidget* top : QApplication::topLevelWidgets())
    if (top->objectName() == "TYIndeterminateProgressSheet" && top->isVisible()) shown = top;
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->parentWidget(), window.widget());
  // Window modality blocks the parent window and leaves the program's other windows usable.
  EXPECT_EQ(shown->windowModality(), Qt::WindowModal);
  ASSERT_NE(shown->findChild<QLabel*>(), nullptr);
  EXPECT_EQ(shown->findChild<QLabel*>()->text(), QString::fromStdWString(L"Matching the logs\u2026"));
  auto* bar = shown->findChild<QProgressBar*>();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->maximum(), 0);  // indeterminate
  // Neither Escape nor the window's close button takes the sheet away while the work runs.
  QTest::keyClick(shown, Qt::Key_Escape);
  // close() returns false when the widget refuses the close event.
  EXPECT_FALSE(shown->close());
  // Lets queued events run, so that a delayed hide would be noticed by the next checks.
  QCoreApplication::processEvents();
  EXPECT_TRUE(sheet.isShown());
  EXPECT_TRUE(shown->isVisible());
  sheet.endSheet();
  // The state changes within endSheet itself; no wait is needed.
  EXPECT_FALSE(sheet.isShown());
}

// ---- The flat scroller ----

QImage Paint(TYCustomScroller& scroller) {
  QImage image(scroller.size(), QImage::Format_ARGB32);
  // The image starts clear, so a pixel that nothing paints keeps alpha 0 and cannot equal the
  // opaque qRgb values in the tests.
  image.fill(Qt::transparent);
  scroller.render(&image);
  return image;
}

// qGray weighs the three channels with weights that add up to one, so a neutral grey gives its own
// level: (85, 85, 85) yields 85.
int Grey(const QImage& image, int x, int y) { return qGray(image.pixel(x, y)); }

TEST(CustomScroller, PaintsAFlatSlotATrackLineAndAnInsetRoundKnob) {
  TYCustomScroller scroller(Qt::Vertical);
  scroller.resize(15, 200);
  scroller.setRange(0, 100);
  // With a range of 100 and a page of 50 the content is 150 long and a third of it is visible, so
  // the knob takes a third of the 200-point slot.
  scroller.setPageStep(50);
  scroller.setValue(0);
  const QImage image = Paint(scroller);
  // Below the knob: white slot, and the track line from x = 6.5 to 8.5: column 7 wholly
  // light grey, columns 6 and 8 half covered, 5 and 9 untouched.
  EXPECT_EQ(image.pixel(1, 150), qRgb(255, 255, 255));
  EXPECT_EQ(image.pixel(5, 150), qRgb(255, 255, 255));
  EXPECT_EQ(image.pixel(9, 150), qRgb(255, 255, 255));
  EXPECT_EQ(Grey(image, 7, 150), 170);
  // Half cover mixes white and the line's grey: (255 + 170) / 2 = 212.5. The tolerance of 3 allows
  // for rounding in the antialiasing.
  EXPECT_NEAR(Grey(image, 6, 150), 212, 3);
  EXPECT_NEAR(Grey(image, 8, 150), 212, 3);
  // The knob: 200 * 50 / 150 points long at the top, inset by 3, in dark grey.
  const QRectF knob = scroller.knobRect();
  EXPECT_DOUBLE_EQ(knob.top(), 0);
  EXPECT_NEAR(knob.height(), 200.0 * 50 / 150, 1e-9);
  // On a width of 15 an inset of 3 leaves the knob columns 3 to 11, so 4 and 10 are inside while 2
  // and 12 show the slot.
  EXPECT_EQ(Grey(image, 4, 30), 85);
  EXPECT_EQ(Grey(image, 10, 30), 85);
  EXPECT_EQ(image.pixel(2, 30), qRgb(255, 255, 255));   // the inset
  EXPECT_EQ(image.pixel(12, 30), qRgb(255, 255, 255));
  // The rounding leaves this corner pixel partly or wholly uncovered, so it must be clearly
  // lighter than the knob's 85.
  EXPECT_GT(Grey(image, 3, 3), 85 + 40);                 // the rounded corner
  EXPECT_EQ(Grey(image, 7, 5), 85);
  // The knob area ends at about 66.7 and the painted knob 3 points earlier, at about 63.7: row 62
  // is still knob, row 68 is past both.
  EXPECT_EQ(Grey(image, 7, 62), 85);
  EXPECT_EQ(Grey(image, 7, 68), 170);                   // past the knob: the track line

  // At the end of the range the knob sits at the bottom.
  scroller.setValue(100);
  const QImage end = Paint(scroller);
  // At value 100 the knob area runs from about 133.3 to 200, painted down to 197, so row 195 is
  // dark and row 100 shows the track line.
  EXPECT_EQ(Grey(end, 7, 195), 85);
  EXPECT_EQ(Grey(end, 7, 100), 170);

  // Other colours.
  scroller.setForegroundColor(QColor(200, 0, 0));
  scroller.setBackgroundColor(QColor(0, 0, 90));
  const QImage coloured = Paint(scroller);
  EXPECT_EQ(coloured.pixel(7, 180), qRgb(200, 0, 0));
  EXPECT_EQ(coloured.pixel(1, 20), qRgb(0, 0, 90));
}

TEST(CustomScroller, AKnobOverTheWholeSlotWhenTheContentFitsAndAHorizontalTrackLine) {
  TYCustomScroller scroller(Qt::Vertical);
  scroller.resize(15, 120);
  // An empty range means there is nothing to scroll. The knob then fills the slot of 120 less the
  // inset, rows 3 to 116, which takes in the three rows sampled.
  scroller.setRange(0, 0);
  const QImage image = Paint(scroller);
  for (int y : {4, 60, 115}) EXPECT_EQ(Grey(image, 7, y), 85) << y;
  EXPECT_EQ(image.pixel(1, 60), qRgb(255, 255, 255));

  TYCustomScroller wide(Qt::Horizontal);
  wide.resize(200, 15);
  wide.setRange(0, 300);
  // The knob is 200 * 100 / 400 = 50 points long at the left end, so x = 20 lies on it and x = 150
  // on the bare track.
  wide.setPageStep(100);
  wide.setValue(0);
  const QImage line = Paint(wide);
  EXPECT_EQ(Grey(line, 150, 7), 170);
  EXPECT_EQ(line.pixel(150, 2), qRgb(255, 255, 255));
  EXPECT_EQ(Grey(line, 20, 7), 85);
}

TEST(CustomScroller, DraggingTheKnobAndClickingTheSlotScroll) {
  TYCustomScroller scroller(Qt::Vertical);
  scroller.resize(15, 200);
  scroller.setRange(0, 100);
  scroller.setPageStep(50);
  scroller.setValue(0);
  // A click in the slot below the knob moves by one page step, 0 to 50, and not to the place
  // clicked.
  QTest::mouseClick(&scroller, Qt::LeftButton, {}, QPoint(7, 190));
  EXPECT_EQ(scroller.value(), 50);
  // Brings the knob back to the top, so that the press at y = 10 lands on it.
  scroller.setValue(0);
  QTest::mousePress(&scroller, Qt::LeftButton, {}, QPoint(7, 10));
  // The knob can travel 200 - 66.67 = 133.33 points, and dragging it that far covers the whole
  // range, 0 to 100. The event is built by hand to carry a fractional position and the held left
  // button.
  QMouseEvent move(QEvent::MouseMove, QPointF(7, 10 + 133.3333), QPointF(7, 10 + 133.3333), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&scroller, &move);
  QTest::mouseRelease(&scroller, Qt::LeftButton, {}, QPoint(7, 143));
  EXPECT_EQ(scroller.value(), 100);
}

TEST(CustomScroller, SetOnAScrollArea) {
  QScrollArea area;
  TYCustomScroller::setOnScrollArea(&area);
  // Qt hands back a plain QScrollBar pointer, so the cast tells whether the scroller really
  // replaced the default bar.
  EXPECT_NE(dynamic_cast<TYCustomScroller*>(area.verticalScrollBar()), nullptr);
  EXPECT_NE(dynamic_cast<TYCustomScroller*>(area.horizontalScrollBar()), nullptr);
}

// ---- The relauncher ----

class RelauncherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The blank in the name is useful: a launch that split the path at blanks would not find the
    // script.
    mStandIn = (mFolder.Path() / "stand in").string();
    mRecord = (mFolder.Path() / "arguments").string();
    std::ofstream script(mStandIn);
    // The script writes the argument count and the first argument to a temporary name and then
    // renames it, so the record appears complete or not at all. Without arguments "$# $1" gives "0
    // ", and echo adds the newline.
    script << "#!/bin/sh\necho \"$# $1\" > '" << mRecord << ".tmp' && mv '" << mRecord << ".tmp' '" << mRecord
           << "'\n";
    // Closing writes out the buffered text and lets go of the file before anything tries to run
    // it.
    script.close();
    ::chmod(mStandIn.c_str(), 0755);
  }
  // The executable and the terminate handler are static and would leak into later tests.
  void TearDown() override {
    TYApplicationRelauncher::setExecutableForTesting("");
    ak::Application_t::SetTerminateRequestHandler(nullptr);
    // Collects children that have already ended, without waiting for those still running; the loop
    // stops when waitpid returns 0 or an error.
    while (waitpid(-1, nullptr, WNOHANG) > 0) {
    }
  }
  // Waits for the launched script, which runs on its own. If no record appears in ten seconds the
  // result is an empty string, and the caller's comparison fails.
  std::string Record() {
    tlx::test::WaitFor([&] { return std::filesystem::exists(mRecord); }, std::chrono::seconds(10));
    std::ifstream in(mRecord);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  tlx::test::TempFolder_t mFolder{"ty_relaunch_"};
  std::string mStandIn;
  std::string mRecord;
};

TEST_F(RelauncherTest, StartsTheProgramWithNoArgumentsAndQuitsThroughTheNormalPath) {
  TYApplicationRelauncher::setExecutableForTesting(mStandIn);
  EXPECT_TRUE(TYApplicationRelauncher::launchNewInstanceOfApp());
  EXPECT_EQ(Record(), "0 \n");
  // Removed so that the second Record() waits for the second launch instead of reading the first
  // one's file.
  std::filesystem::remove(mRecord);
  int quits = 0;
  // The handler takes the quit request in place of a real quit, so the test process survives and
  // can count it.
  ak::Application_t::SetTerminateRequestHandler([&] { ++quits; });
  TYApplicationRelauncher::shutdownAndRelaunch();
  EXPECT_EQ(quits, 1);
  EXPECT_EQ(Record(), "0 \n");
}

TEST_F(RelauncherTest, AFailedLaunchLeavesTheRunningInstanceAlone) {
  TYApplicationRelauncher::setExecutableForTesting((mFolder.Path() / "missing program").string());
  // The failure has to be known when the call returns, because the two relaunch functions below
  // depend on it to decide whether to quit.
  EXPECT_FALSE(TYApplicationRelauncher::launchNewInstanceOfApp());
  int quits = 0;
  ak::Application_t::SetTerminateRequestHandler([&] { ++quits; });
  TYApplicationRelauncher::shutdownAndRelaunch();
  TYApplicationRelauncher::killAndRelaunch();  // returns: this process goes on
  EXPECT_EQ(quits, 0);
}

TEST_F(RelauncherTest, KillAndRelaunchEndsTheProcessWithStatusZero) {
  // A plain fork: the child only starts the stand-in and ends, so that the record lands in
  // this test's folder.
  GTEST_FLAG_SET(death_test_style, "fast");
  // Set before the fork, so the child process inherits the path.
  TYApplicationRelauncher::setExecutableForTesting(mStandIn);
  // Status 3 would mean that killAndRelaunch returned instead of ending the process.
  EXPECT_EXIT(
      {
        TYApplicationRelauncher::killAndRelaunch();
        std::exit(3);
      },
      ::testing::ExitedWithCode(0), "");
  // Read in the parent: the started program outlives the child that launched it and writes its
  // record independently.
  EXPECT_EQ(Record(), "0 \n");
}

}  // namespace ty_dialogs_test
