/*
 * Drives the picker through real Qt key and mouse events and checks grid contents, highlight,
 * stored symbol and listener calls. The fixture works on the custom-symbol folder that the shared
 * image list names, so each test writes its own files there and resets the list before the picker
 * reads it. Events are delivered synchronously, which lets expectations follow directly without
 * running an event loop. Most expected positions come from the 10-column layout, where a cell's
 * number is row * 10 + column.
 */
#include "GDB_WaypointSymbolPicker.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QWidget>
#include <filesystem>
#include <fstream>

#include "BASE_Exception.h"
#include "BASE_Utf.h"
#include "CG_Image.h"
#include "CG_ImageCodec.h"
#include "GDB_ImageBroadcaster.h"
#include "GDB_WaypointImages.h"
#include "NOTIFICATION_Center.h"
#include "TLX_Application.h"
#include "WIN_ResourceString.h"

namespace {

// Counts the calls rather than setting flags, so a choice or cancel that is reported twice makes a
// test fail.
struct Listener_t : gdb::SymbolPickerListener_t {
  int selected = 0;
  int cancelled = 0;
  QObject* sender = nullptr;
  void waypointSymbolSelected(QObject* from) override {
    ++selected;
    sender = from;
  }
  void waypointSymbolCancelled(QObject* from) override {
    ++cancelled;
    sender = from;
  }
};

// The user's custom-symbol folder of this test program, emptied before and after each test.
class GdbWaypointSymbolPicker : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder is taken from the image list itself, so files written by a test land where the
    // list looks for them.
    mFolder = base::string::ToUtf8(gdb::ImageBroadcaster()->GetWaypointImageList()->CustomSymbolPath());
    Empty();
  }
  void TearDown() override { Empty(); }

  void Empty() {
    // Files go first and the reset second, so that a list made from here on finds an empty folder.
    for (const auto& entry : std::filesystem::directory_iterator(mFolder)) std::filesystem::remove_all(entry.path());
    gdb::ImageBroadcaster()->ResetWaypointImageList();
  }

  // Writes an opaque green 8 by 8 PNG. The file's number is the symbol's offset from 500: "3.png"
  // is symbol 503. The caller must still reset the image list for the new file to count.
  void AddSymbolFile(const std::string& name) {
    cg::Image_t image(8, 8);
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) image.Row(y)[x] = 0xFF00FF00u;
    }
    const auto bytes = cg::EncodePNG(image);
    // The temporary stream closes at the end of this statement, so the file is complete when the
    // method returns.
    std::ofstream(mFolder / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }

  // Reads the same item role in which the picker stores its image index. The item must exist, as
  // it does for every cell once the grid is filled.
  static int Tag(QTableWidget* matrix, int row, int column) { return matrix->item(row, column)->data(Qt::UserRole).toInt(); }
  static bool Enabled(QTableWidget* matrix, int row, int column) {
    return matrix->item(row, column)->flags() & Qt::ItemIsEnabled;
  }

  static void Key(QWidget* target, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    // sendEvent handles the event before it returns and takes no ownership, so events on the stack
    // are fine.
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
  }

  static void Click(QTableWidget* matrix, int row, int column) {
    // Scrolling comes first because visualItemRect gives viewport coordinates, which change with
    // the scroll position. The events go to the viewport, where an item view receives its mouse
    // input; `clicked` needs press and release on the same cell.
    matrix->scrollToItem(matrix->item(row, column));
    const QPointF at = matrix->visualItemRect(matrix->item(row, column)).center();
    const QPointF global = matrix->viewport()->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(matrix->viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(matrix->viewport(), &release);
  }

  std::filesystem::path mFolder;
  // As a fixture member the parent outlives the picker, a local of each test body, which the
  // picker requires.
  QWidget mParent;
  Listener_t mListener;
};

TEST_F(GdbWaypointSymbolPicker, GridHoldsEveryBuiltInSymbolInOrder) {
  gdb::WaypointSymbolPicker_t picker(&mListener, &mParent);
  picker.showWindow();
  QTableWidget* matrix = picker.symbolMatrix();
  ASSERT_TRUE(matrix);
  ASSERT_EQ(matrix->columnCount(), 10);
  EXPECT_EQ(matrix->rowCount(), 27);
  // 27 rows of 10 make 270 cells: 0 to 265 hold symbols and the last four, 266 to 269, must be
  // disabled.
  for (int cell = 0; cell < 270; ++cell) {
    const int row = cell / 10;
    const int column = cell % 10;
    if (cell < 266) {
      ASSERT_TRUE(Enabled(matrix, row, column)) << cell;
      // For built-in symbols tag, symbol and cell number agree; showWindow relies on this when it
      // finds the highlight by division.
      EXPECT_EQ(Tag(matrix, row, column), cell);
      EXPECT_FALSE(matrix->item(row, column)->icon().isNull()) << cell;
    } else {
      EXPECT_FALSE(Enabled(matrix, row, column)) << cell;
    }
  }
  EXPECT_EQ(matrix->item(0, 0)->toolTip().toStdWString(), win::ResourceString(L"gdb", L"IDS_GDB_21"));
  // Row 26, column 5 is cell 265, the last built-in symbol.
  EXPECT_EQ(matrix->item(26, 5)->toolTip().toStdWString(), win::ResourceString(L"gdb", L"IDS_GDB_64"));
  // The preset default symbol is highlighted.
  EXPECT_EQ(picker.highlightedRow(), 14);
  // 141 divided by 10 is 14, remainder 1.
  EXPECT_EQ(picker.highlightedColumn(), 1);
}

TEST_F(GdbWaypointSymbolPicker, CustomSymbolsFollowTheBuiltInOnesAndARebuildShowsNewOnes) {
  AddSymbolFile("3.png");
  AddSymbolFile("12.png");
  gdb::ImageBroadcaster()->ResetWaypointImageList();
  gdb::WaypointSymbolPicker_t picker(&mListener, &mParent);
  picker.setSymbol(512);
  picker.showWindow();
  QTableWidget* matrix = picker.symbolMatrix();
  auto list = gdb::ImageBroadcaster()->GetWaypointImageList();
  // The first free cell after 265 is 266, at row 26, column 6. Symbol 503 takes it and 512 follows
  // directly, since numbers without a file leave no gap.
  EXPECT_EQ(Tag(matrix, 26, 6), static_cast<int>(list->SymbolToImageIndex(gdb::Symbol_t(503))));
  EXPECT_EQ(Tag(matrix, 26, 7), static_cast<int>(list->SymbolToImageIndex(gdb::Symbol_t(512))));
  EXPECT_TRUE(Enabled(matrix, 26, 7));
  EXPECT_FALSE(Enabled(matrix, 26, 8));
  EXPECT_EQ(matrix->item(26, 6)->toolTip().toStdWString(), win::ResourceString(L"gdb", L"IDS_GDB_511"));
  EXPECT_EQ(picker.highlightedRow(), 26);
  EXPECT_EQ(picker.highlightedColumn(), 7);

  // A new custom symbol appears after the notification, in number order.
  AddSymbolFile("5.png");
  // The reset must come before the notification: the observer rebuilds the grid from whatever list
  // is current at that moment.
  gdb::ImageBroadcaster()->ResetWaypointImageList();
  notification::DefaultCenter().PostNotification(gdb::cCustomWaypointSymbolChanged, nullptr);
  list = gdb::ImageBroadcaster()->GetWaypointImageList();
  // 505 sorts between 503 and 512, so it takes column 7 and pushes 512 on to column 8, which was
  // disabled before.
  EXPECT_EQ(Tag(matrix, 26, 7), static_cast<int>(list->SymbolToImageIndex(gdb::Symbol_t(505))));
  EXPECT_TRUE(Enabled(matrix, 26, 8));
}

TEST_F(GdbWaypointSymbolPicker, OnlyWaypointSymbolsAreAcceptedAndHighlighted) {
  // One value below the first range, three in the gap between 265 and 500 including both its ends,
  // and one past 563.
  for (int bad : {-1, 266, 300, 499, 564}) {
    EXPECT_THROW(gdb::WaypointSymbolPicker_t(&mListener, &mParent, bad), base::except::OutOfRange_t) << bad;
  }
  gdb::WaypointSymbolPicker_t picker(&mListener, &mParent, 25);
  for (int bad : {-1, 300, 564}) EXPECT_THROW(picker.setSymbol(bad), base::except::OutOfRange_t) << bad;
  // The rejected values must not have replaced the preset symbol.
  EXPECT_EQ(picker.symbol(), 25);

  picker.showWindow();
  EXPECT_EQ(picker.highlightedRow(), 2);
  EXPECT_EQ(picker.highlightedColumn(), 5);
  // The table's current cell must match the highlight, because the arrow keys start from it.
  EXPECT_EQ(picker.symbolMatrix()->currentRow(), 2);
  EXPECT_EQ(picker.symbolMatrix()->currentColumn(), 5);
  picker.cancelButton()->click();

  // A custom symbol without a file shows the default symbol's cell.
  picker.setSymbol(507);
  picker.showWindow();
  // The previous showing highlighted row 2, column 5, so this position shows that the cell was
  // searched for anew and not simply kept.
  EXPECT_EQ(picker.highlightedRow(), 14);
  EXPECT_EQ(picker.highlightedColumn(), 1);
  picker.cancelButton()->click();
}

TEST_F(GdbWaypointSymbolPicker, ChoosesByKeyboardAndByClickAndCancelKeepsTheSymbol) {
  gdb::WaypointSymbolPicker_t picker(&mListener, &mParent, 25);
  picker.showWindow();
  QTableWidget* matrix = picker.symbolMatrix();
  EXPECT_TRUE(picker.window()->isVisible());
  // From 25 at row 2, column 5, Right leads to 26 and Down to row 3, column 6, which is symbol 36.
  Key(matrix, Qt::Key_Right);
  Key(matrix, Qt::Key_Down);
  Key(matrix, Qt::Key_Return);
  EXPECT_EQ(mListener.selected, 1);
  EXPECT_EQ(mListener.sender, matrix);
  EXPECT_EQ(picker.symbol(), 36);
  EXPECT_FALSE(picker.window()->isVisible());

  // The second showing reuses the window, so `matrix` is still valid, and it must accept an answer
  // again.
  picker.showWindow();
  Click(matrix, 14, 1);
  EXPECT_EQ(mListener.selected, 2);
  EXPECT_EQ(picker.symbol(), 141);

  // A disabled cell offers nothing.
  picker.showWindow();
  // Cell 269 lies past the last symbol. Clicking it must neither call the listener nor close the
  // sheet.
  Click(matrix, 26, 9);
  EXPECT_EQ(mListener.selected, 2);
  EXPECT_TRUE(picker.window()->isVisible());

  picker.cancelButton()->click();
  EXPECT_EQ(mListener.cancelled, 1);
  EXPECT_EQ(mListener.sender, picker.cancelButton());
  EXPECT_EQ(picker.symbol(), 141);
  EXPECT_FALSE(picker.window()->isVisible());

  // Escape cancels as well.
  picker.showWindow();
  // Sent to the dialog, which turns Escape into a rejection. The count rises by exactly one, so
  // the listener hears of it once.
  Key(picker.window(), Qt::Key_Escape);
  EXPECT_EQ(mListener.cancelled, 2);
  EXPECT_EQ(picker.symbol(), 141);
}

}  // namespace
