/*
 * Checks the drop-down list of results: its frame, its rows, and what the keyboard does to it. A
 * recording delegate writes down each callback as text, so the tests can compare both which calls
 * came and their order. Key presses go straight to the table, and a subclass of the controller
 * counts openings of the review site. Rows are numbered values first, then the "more" row, then
 * the review row.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

#include <string>
#include <vector>

#include "AK_ChildWindows.h"
#include "AK_Geometry.h"
#include "GUI_ResultTableViewController.h"
#include "TLX_Application.h"

namespace gui_result_table_test {

using ak::MakeRect;

// Keeps the callbacks in order of arrival. closeOnChoice is the answer given to rowSelected: true
// lets the list close, false keeps it open.
class Recorder : public GUIResultTableDelegateProtocol {
 public:
  std::vector<std::string> calls;
  bool closeOnChoice = true;
  bool rowSelected(size_t row) override {
    calls.push_back("row " + std::to_string(row));
    return closeOnChoice;
  }
  void upPressedOnFirstRow() override { calls.push_back("up"); }
  void moreSelected() override { calls.push_back("more"); }
  void userCanceled() override { calls.push_back("cancel"); }
  void rowHighlighted(size_t row) override { calls.push_back("highlight " + std::to_string(row)); }
};

// Replaces the step that opens the site with a counter, so the test can see the request without
// running the real one.
class Controller : public GUIResultTableViewController {
 public:
  using GUIResultTableViewController::GUIResultTableViewController;
  int siteOpened = 0;

 protected:
  void openReviewServiceSite() override { ++siteOpened; }
};

std::vector<GUIResultValue_t> Values(size_t count) {
  std::vector<GUIResultValue_t> values;
  for (size_t i = 0; i < count; ++i) values.push_back({L"Result " + std::to_wstring(i), {}, true});
  return values;
}

// sendEvent delivers the key before it returns, so the effects can be checked on the next line
// without an event loop.
void Press(QWidget* table, int key) {
  QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
  QCoreApplication::sendEvent(table, &event);
}

TEST(ResultTable, FrameHeights) {
  const ak::Rect_t top = MakeRect(100, 500, 0, 0);
  struct Case {
    size_t values;
    bool more, yelp;
    double visibleBottom;
    ak::Rect_t frame;
  };
  // A row is 19 high, and the frame hangs from the top at 500, with y growing upwards. Four rows
  // give 4 × 19 = 76 and a bottom of 500 - 76 = 424. With 20 values, 11 show along with the two
  // extra rows: 13 × 19 = 247. The width is the 50 passed in plus 20. In the last case the bottom
  // would be 253, so it is raised to 300 and 200 remains.
  const std::vector<Case> cases = {
      {3, true, false, 0, MakeRect(100, 424, 70, 76)},     // 4 rows
      {20, true, true, 0, MakeRect(100, 253, 70, 247)},    // 13 rows shown of 22
      {0, true, true, 0, MakeRect(100, 500, 70, 0)},       // no values, no rows
      {11, false, false, 0, MakeRect(100, 291, 70, 209)},  // exactly the limit
      {20, true, true, 300, MakeRect(100, 300, 70, 200)},  // cut at the visible bottom, top kept
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GUIResultTableViewController::FrameFor(top, c.values, c.more, c.yelp, 50, c.visibleBottom), c.frame)
        << c.values;
  }
}

TEST(ResultTable, RowsShowAndChoose) {
  Recorder delegate;
  Controller controller(&delegate);
  EXPECT_TRUE(controller.showMoreEnabled());
  EXPECT_FALSE(controller.hasYelpResults());
  QWidget parent(nullptr, Qt::Window);
  ak::SetFrame(&parent, MakeRect(50, 100, 400, 500));
  parent.show();
  // Showing before there are values is allowed; the rows arrive with setValues while the list is
  // already up.
  controller.showAtPoint({100, 400}, &parent);
  EXPECT_EQ(controller.numberOfRows(), 0u);
  controller.setHasYelpResults(true);
  EXPECT_EQ(controller.numberOfRows(), 0u);  // no values, no rows at all
  controller.setHasYelpResults(false);

  std::vector<GUIResultValue_t> values = Values(3);
  values[1].string = L"A much longer result in the middle";
  controller.setValues(values);
  QWidget* window = controller.window();
  ASSERT_NE(window, nullptr);
  EXPECT_FALSE(controller.canBecomeKeyWindow());
  EXPECT_EQ(ak::ChildWindows(&parent), std::vector<QWidget*>{window});
  const ak::Rect_t frame = ak::Frame(window);
  // Three values and the "more" row: 4 × 19 = 76.
  EXPECT_EQ(frame.size.height, 76);
  EXPECT_EQ(frame.origin.y + frame.size.height, 400);  // hangs below the point
  // The widest value sets the width, here the one in the middle, so measuring only the first or
  // last row would fail.
  EXPECT_NEAR(frame.size.width, GUIResultTableViewController::WidthOf(values[1]) + 20, 1.0);
  EXPECT_EQ(controller.objectValue(3).text, L"More…");

  // Selection: the selected value reads white; highlighting reports value rows only.
  controller.makeTableFirstResponder();
  EXPECT_EQ(controller.selectedRow(), 0);
  ASSERT_TRUE(controller.objectValue(0).attributes.foregroundColor.has_value());
  EXPECT_EQ(controller.objectValue(0).attributes.foregroundColor->ARGB(),
            base::graphics::Color_t(255, 255, 255, 255).ARGB());
  EXPECT_FALSE(controller.objectValue(1).attributes.foregroundColor.has_value());
  // Row 3 is "more", so selecting it adds no highlight to the one already recorded for row 0.
  controller.selectRow(3);
  EXPECT_EQ(delegate.calls, (std::vector<std::string>{"highlight 0"}));

  // "more" never reaches rowSelected:, and closes the list.
  Press(controller.table(), Qt::Key_Return);
  EXPECT_EQ(delegate.calls.back(), "more");
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(controller.selectedRow(), -1);

  // A false answer leaves the list open; Tab and Enter choose as Return does.
  controller.showAtPoint({100, 400}, &parent);
  // The old pointer may be stale after the list is shown again, so it is followed only if it is
  // still the controller's window. The current window is fetched anew below.
  EXPECT_FALSE(window == controller.window() && window->isVisible());
  window = controller.window();
  EXPECT_TRUE(window->isVisible());
  delegate.closeOnChoice = false;
  delegate.calls.clear();
  controller.selectRow(1);
  Press(controller.table(), Qt::Key_Tab);
  Press(controller.table(), Qt::Key_Enter);
  // One highlight for two choices: a key that chooses does not select the row again, and a list
  // left open can be chosen from repeatedly.
  EXPECT_EQ(delegate.calls, (std::vector<std::string>{"highlight 1", "row 1", "row 1"}));
  EXPECT_TRUE(window->isVisible());

  // Up on row 2 moves; Up on row 0 deselects and tells the delegate.
  delegate.calls.clear();
  controller.selectRow(2);
  Press(controller.table(), Qt::Key_Up);
  EXPECT_EQ(controller.selectedRow(), 1);
  controller.selectRow(0);
  // Selecting row 0 records a highlight of its own, which has to go before the Up key is tested.
  delegate.calls.clear();
  Press(controller.table(), Qt::Key_Up);
  EXPECT_EQ(controller.selectedRow(), -1);
  EXPECT_EQ(delegate.calls, (std::vector<std::string>{"up"}));

  // Escape cancels.
  Press(controller.table(), Qt::Key_Escape);
  EXPECT_EQ(delegate.calls.back(), "cancel");
  EXPECT_FALSE(window->isVisible());
}

TEST(ResultTable, ReviewRowAndLongLists) {
  Recorder delegate;
  Controller controller(&delegate);
  controller.setHasYelpResults(true);
  controller.showAtPoint({100, 550}, nullptr);
  std::vector<GUIResultValue_t> values = Values(20);
  // One plain value among the twenty is enough to log the message, and it still counts as a row:
  // 20 values + more + review = 22.
  values[4].attributed = false;
  testing::internal::CaptureStdout();
  controller.setValues(values);
  EXPECT_THAT(testing::internal::GetCapturedStdout(),
              testing::HasSubstr("GUI_ResultTableView doesn't support non-attributed strings at this time."));
  EXPECT_EQ(controller.numberOfRows(), 22u);
  EXPECT_EQ(ak::Frame(controller.window()).size.height, 247);

  // Row 20 is "more", so the review row comes last, at 21.
  const GUIResultCellValue_t review = controller.objectValue(21);
  EXPECT_EQ(review.text, L"Reviews by ");
  EXPECT_EQ(review.imageName, L"yelp-minilogo");
  EXPECT_TRUE(review.rightAligned);

  controller.selectRow(21);  // not reported as a highlight
  EXPECT_TRUE(delegate.calls.empty());
  // Choosing the review row opens the site and closes the list without telling the delegate
  // anything.
  Press(controller.table(), Qt::Key_Return);
  EXPECT_EQ(controller.siteOpened, 1);
  EXPECT_TRUE(delegate.calls.empty());
  EXPECT_FALSE(controller.window()->isVisible());
}

}  // namespace gui_result_table_test
