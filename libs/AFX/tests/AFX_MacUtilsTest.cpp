/*
 * Exercises the window, menu, table and pop-up helpers on real Qt objects. The geometry and menu
 * checks are plain calls with fixed inputs, while the table check depends on window activation and
 * on delivering Qt's queued events in the right order.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QStandardItemModel>
#include <QTableView>

#include <memory>
#include <vector>

#include "AFX_MacUtils.h"
#include "AFX_PopUpCell.h"
#include "AFX_TableDataSource.h"
#include "AFX_TableView.h"
#include "AK_Geometry.h"
#include "TLX_Application.h"

namespace afx_mac_utils_test {

using ak::MakeRect;

TEST(MacUtils, FrameForDrawerFit) {
  const ak::Rect_t visible = MakeRect(0, 0, 1440, 900);
  const ak::Size_t drawer{300, 500};
  struct Case {
    ak::Rect_t start;
    ak::Rect_t result;
  };
  // The drawer leaves 1440 - 300 = 1140, and the adjusted frames end 10 short of that, at 1130. A
  // frame from 200 to 1200 is therefore shifted left by 70 to start at 130; only when the width
  // itself exceeds 1130 is it cut, after the left edge has been brought to 0.
  const std::vector<Case> cases = {
      {MakeRect(200, 100, 1000, 600), MakeRect(130, 100, 1000, 600)},  // moved left, keeps its width
      {MakeRect(0, 100, 1200, 600), MakeRect(0, 100, 1130, 600)},      // narrowed to what is available
      {MakeRect(50, 100, 800, 600), MakeRect(50, 100, 800, 600)},      // fits: unchanged
      {MakeRect(-40, 100, 1200, 600), MakeRect(0, 100, 1130, 600)},    // wider and left of the screen
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AFXMacUtils::FrameForDrawerFit(drawer, c.start, visible), c.result) << c.start.origin.x;
  }
}

// A menu does not own actions added to it, so these can live on the stack; the menus are declared
// later and are destroyed first.
TEST(MacUtils, MenusFromItemLists) {
  QAction zoom("Zoom"), anchor("Anchor"), middle("Middle");
  zoom.setData(1);
  anchor.setData(3);
  middle.setData(2);
  std::vector<QAction*> items = {&zoom, &anchor, &middle};
  std::unique_ptr<QMenu> plain(AFXMacUtils::menuWithItems(items));
  EXPECT_TRUE(plain->title().isEmpty());
  EXPECT_EQ(plain->actions(), (QList<QAction*>{&zoom, &anchor, &middle}));

  std::unique_ptr<QMenu> byTitle(AFXMacUtils::alphabeticallySortedMenuWithItems(items));
  EXPECT_EQ(items, (std::vector<QAction*>{&anchor, &middle, &zoom}));  // the caller's list, sorted in place
  EXPECT_EQ(byTitle->actions(), (QList<QAction*>{&anchor, &middle, &zoom}));
  // Each sort starts from the order the previous one left. Tags 1, 2, 3 give Zoom, Middle, Anchor,
  // and the descending sort then has to reverse that list.
  std::unique_ptr<QMenu> byTag(AFXMacUtils::tagSortedMenuWithItems(items));
  EXPECT_EQ(items, (std::vector<QAction*>{&zoom, &middle, &anchor}));
  std::unique_ptr<QMenu> descending(AFXMacUtils::sortedMenuWithItems(items, {"tag", false}));
  EXPECT_EQ(items, (std::vector<QAction*>{&anchor, &middle, &zoom}));
}

TEST(TableDataSource, StringsAsRows) {
  AFXTableDataSource source;
  EXPECT_EQ(source.numberOfRows(), 0u);
  EXPECT_EQ(source.objectValue(0), std::nullopt);
  std::vector<std::wstring> strings = {L"Distance", L"Duration"};
  source.setStrings(strings);
  strings[0] = L"changed";  // the source keeps its own copy
  EXPECT_EQ(source.numberOfRows(), 2u);
  EXPECT_EQ(source.objectValue(0), L"Distance");
  EXPECT_EQ(source.model()->rowCount(), 2);
  EXPECT_EQ(source.model()->index(1, 0).data().toString(), "Duration");
}

TEST(TableView, ReturnEndsTheEditAndKeepsTheFocus) {
  // Declared before the table so that it outlives the view that points to it. The model takes
  // ownership of the items.
  QStandardItemModel model(3, 1);
  for (int r = 0; r < 3; ++r) model.setItem(r, 0, new QStandardItem(QString::number(r)));
  std::unique_ptr<QTableView> table(AFXMakeTableView());
  table->setModel(&model);
  table->resize(200, 200);
  table->show();
  // Keyboard focus needs an active window; without this the final focus check could fail whatever
  // the table does.
  QApplication::setActiveWindow(table.get());
  table->setCurrentIndex(model.index(1, 0));
  table->edit(model.index(1, 0));
  auto* editor = table->findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  editor->setText("edited");
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QCoreApplication::sendEvent(editor, &press);
  // The delegate queues the commit and the closing of the editor, so the model changes only once
  // events are processed. The editor is then deleted later, and such deletions are not run by a
  // plain processEvents call, hence the explicit delivery that follows.
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(model.item(1, 0)->text(), "edited");
  EXPECT_EQ(table->currentIndex().row(), 1);
  EXPECT_EQ(table->findChild<QLineEdit*>(), nullptr);  // the editor is gone, none started
  EXPECT_TRUE(table->hasFocus());
}

TEST(PopUpCell, TitleFrameIsNarrower) {
  // Only the width shrinks, from 120 to 112; the origin and the height stay.
  EXPECT_EQ(AFX_PopUpCell::InteriorFrame(MakeRect(4, 2, 120, 22)), MakeRect(4, 2, 112, 22));
  std::unique_ptr<QComboBox> popUp(AFX_PopUpCell::Make());
  popUp->addItem("A very long criterion title that is cut");
  popUp->resize(120, 24);
  // Grabbing renders the widget, so the painting code runs with a title too long for its frame.
  EXPECT_FALSE(popUp->grab().isNull());
}

}  // namespace afx_mac_utils_test
