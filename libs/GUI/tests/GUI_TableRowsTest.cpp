/*
 * Checks how table rows are drawn and how selected rows are copied as text. Grouped rows are
 * tested by the box and separator they compute, and both kinds of row by pixels painted into an
 * image. Copying is tested in three layers: the function that builds the text, the one that takes
 * it from a table's selection, and the command and key that choose the focused table. The
 * clipboard is shared by the whole application, so the copy tests first put a known text there.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

#include <vector>

#include "AK_Geometry.h"
#include "GUI_TableCopy.h"
#include "GUI_TableRowView.h"
#include "TLX_Application.h"

namespace gui_table_rows_test {

using ak::MakeRect;
using Color = base::graphics::Color_t;

TEST(GroupedTableRow, BoxesJoinAcrossTheGroupAndSeparatorsFollowTheGrid) {
  struct Case {
    int32_t type;
    uint64_t grid;
    ak::Rect_t box;
    bool separator;
  };
  // Row 200 × 30, corner radius 5: r = 7.5, the plain box is (2.5, 2.5, 195, 25).
  const std::vector<Case> cases = {
      {GUIGroupedTableRowView::kSingle, 8, MakeRect(2.5, 2.5, 195, 25), false},
      {GUIGroupedTableRowView::kFirst, 8, MakeRect(2.5, 2.5, 195, 32.5), false},
      {GUIGroupedTableRowView::kMiddle, 8, MakeRect(2.5, -5, 195, 40), true},
      {GUIGroupedTableRowView::kLast, 2, MakeRect(2.5, -5, 195, 32.5), true},
      {GUIGroupedTableRowView::kLast, 0, MakeRect(2.5, -5, 195, 32.5), false},
  };
  for (const auto& c : cases) {
    GUIGroupedTableRowView row(c.type, Color(240, 240, 240, 255), Color(80, 120, 200, 255), Color(0, 0, 0, 255), 5,
                               c.grid);
    row.setBounds(MakeRect(0, 0, 200, 30));
    EXPECT_EQ(row.boxRect(), c.box) << c.type;
    const auto line = row.separator();
    EXPECT_EQ(!line.empty(), c.separator) << c.type << " grid " << c.grid;
    if (!line.empty()) {
      EXPECT_EQ(line[0], (ak::Point_t{2.5, 0}));
      EXPECT_EQ(line[1], (ak::Point_t{197.5, 0}));
      EXPECT_EQ(row.separatorDashed(), c.grid == 8);
    }
  }
  // A floating group row draws as a middle row.
  GUIGroupedTableRowView floating(GUIGroupedTableRowView::kSingle, Color(), Color(), Color(), 5, 8);
  floating.setBounds(MakeRect(0, 0, 200, 30));
  // The row was made as a single one; floating overrides that type when the box is computed.
  floating.setFloating(true);
  EXPECT_EQ(floating.boxRect(), MakeRect(2.5, -5, 195, 40));
}

TEST(GroupedTableRow, DrawsOnlyWithAnActivePainterAndFillsTheSelection) {
  GUIGroupedTableRowView row(GUIGroupedTableRowView::kSingle, Color(255, 255, 255, 255), Color(0, 0, 255, 255),
                             Color(0, 0, 0, 255), 4, 0);
  row.setBounds(MakeRect(0, 0, 40, 20));
  row.drawWithFillColor(nullptr, Color(255, 0, 0, 255));  // no painter: nothing, no crash
  QImage image(40, 20, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  {
    QPainter painter(&image);
    // The selection takes the second colour, blue. With a radius of 4 the box is inset by 2, so
    // the pixel at (0, 0) stays clear.
    row.drawSelectionInRect(painter, row.bounds());
  }
  EXPECT_EQ(image.pixelColor(20, 10), QColor(0, 0, 255));
  EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);  // outside the rounded box
}

TEST(TableRow, FlatAndGradientSelections) {
  QImage image(40, 20, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  // The first colour is the selection and the last the background, and the two draw calls below
  // paint them separately. The selection comes second and is opaque, so it covers the green.
  const auto flat = [] {
    auto row = GUITableRowView::FlatSelectionRow(Color(77, 77, 77, 255), std::nullopt, 0, Color(10, 200, 10, 255));
    row.setBounds(MakeRect(0, 0, 40, 20));
    return row;
  }();
  const auto gradient = [] {
    auto row = GUITableRowView::GradientSelectionRow(Color(255, 0, 0, 255), Color(0, 0, 255, 255), std::nullopt, 0,
                                                     std::nullopt);
    row.setBounds(MakeRect(0, 0, 40, 20));
    return row;
  }();
  {
    QPainter painter(&image);
    flat.drawBackgroundInRect(painter, flat.bounds());
  }
  EXPECT_EQ(image.pixelColor(5, 5), QColor(10, 200, 10));
  {
    QPainter painter(&image);
    flat.drawSelectionInRect(painter, flat.bounds());
  }
  EXPECT_EQ(image.pixelColor(5, 5), QColor(77, 77, 77));
  {
    QPainter painter(&image);
    gradient.drawSelectionInRect(painter, gradient.bounds());
  }
  // One pixel in from each edge of a row 20 high the colours have hardly mixed: red at the top is
  // still about 236 of 255.
  EXPECT_GT(image.pixelColor(20, 1).red(), 200);  // top colour at the top
  EXPECT_GT(image.pixelColor(20, 18).blue(), 200);
}

TEST(TableCopy, TextOfSelectedRows) {
  const std::vector<GUITableCopyColumn_t> three = {{L"Name", true}, {L"Date", true}, {L"Distance", true}};
  // Titles go out bare and cells in quotes. Tabs stand between the fields and a newline between
  // the rows, with none after the last.
  EXPECT_EQ(GUITableCopyText(three, true, {{L"Ride", L"May 2", L"12 km"}, {L"Run", L"May 3", L"5 km"}}),
            L"Name\tDate\tDistance\n\"Ride\"\t\"May 2\"\t\"12 km\"\n\"Run\"\t\"May 3\"\t\"5 km\"");
  // Without a header, a non-text cell gets no tab after it.
  EXPECT_EQ(GUITableCopyText(three, false, {{L"Ride", std::nullopt, L"12 km"}}), L"\"Ride\"\t\"12 km\"");
  // With a header it keeps its tab.
  EXPECT_EQ(GUITableCopyText(three, true, {{L"Ride", std::nullopt, L"12 km"}}),
            L"Name\tDate\tDistance\n\"Ride\"\t\t\"12 km\"");
  // A quote inside a cell is doubled, so the field still ends at its own closing quote.
  EXPECT_EQ(GUITableCopyText(three, false, {{L"12\" Mix", L"say \"hi\"", L""}}),
            L"\"12\"\" Mix\"\t\"say \"\"hi\"\"\"\t\"\"");
  // Hidden columns are left out.
  const std::vector<GUITableCopyColumn_t> hidden = {{L"Name", true}, {L"Date", false}, {L"Distance", true}};
  EXPECT_EQ(GUITableCopyText(hidden, true, {{L"Ride", L"May 2", L"12 km"}}), L"Name\tDistance\t\n\"Ride\"\t\"12 km\"");
}

TEST(TableCopy, CopiesTheSelectionFromATable) {
  QStandardItemModel model(3, 3);
  model.setHorizontalHeaderLabels({"Name", "Date", "Distance"});
  for (int r = 0; r < 3; ++r) {
    // The model takes ownership of each item, and the text names its row and column, so a
    // misplaced cell shows in the result.
    for (int c = 0; c < 3; ++c) model.setItem(r, c, new QStandardItem(QString("r%1c%2").arg(r).arg(c)));
  }
  QTableView table;
  table.setModel(&model);
  table.setSelectionBehavior(QAbstractItemView::SelectRows);
  // In this mode selectRow adds to the selection, so both rows stay selected below.
  table.setSelectionMode(QAbstractItemView::MultiSelection);
  QClipboard* clipboard = QGuiApplication::clipboard();
  // A marker text, which shows whether the call touched the clipboard at all.
  clipboard->setText("before");
  GUITableCopy(&table);  // nothing selected: left alone
  EXPECT_EQ(clipboard->text(), "before");
  // Row 2 is selected before row 0, yet the copy must follow the order of the table, not that of
  // the selection.
  table.selectRow(2);
  table.selectRow(0);
  GUITableCopy(&table);
  EXPECT_EQ(clipboard->text(), "Name\tDate\tDistance\n\"r0c0\"\t\"r0c1\"\t\"r0c2\"\n\"r2c0\"\t\"r2c1\"\t\"r2c2\"");

  // A table with views in its cells only empties the clipboard's text.
  table.setIndexWidget(model.index(0, 0), new QCheckBox);
  GUITableCopy(&table);
  EXPECT_EQ(clipboard->text(), "");
}

TEST(TableCopy, TheCopyCommandAndKeyReachTheFocusedTable) {
  QWidget window;
  auto* table = new QTableView(&window);
  auto* field = new QLineEdit("field text", &window);
  field->move(0, 200);
  QStandardItemModel model(2, 2);
  model.setHorizontalHeaderLabels({"Name", "Date"});
  for (int r = 0; r < 2; ++r) {
    for (int c = 0; c < 2; ++c) model.setItem(r, c, new QStandardItem(QString("r%1c%2").arg(r).arg(c)));
  }
  table->setModel(&model);
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->selectRow(1);
  QClipboard* clipboard = QGuiApplication::clipboard();
  const QString rows = "Name\tDate\n\"r1c0\"\t\"r1c1\"";

  // The command: a table copies its rows; anything else keeps its own Copy.
  clipboard->setText("before");
  // The result tells the caller whether the copy was handled. False, for a text field or no
  // widget, comes with an untouched clipboard, so the usual Copy can still run.
  EXPECT_TRUE(GUITableCopyCommand(table));
  EXPECT_EQ(clipboard->text(), rows);
  clipboard->setText("before");
  EXPECT_FALSE(GUITableCopyCommand(field));
  EXPECT_FALSE(GUITableCopyCommand(nullptr));
  EXPECT_EQ(clipboard->text(), "before");

  // The key, in a window without any Copy item: the table's rows, not only its current cell.
  GUIInstallTableCopyKey();
  window.show();
  table->setFocus();
  // The clipboard still holds "before" here, so finding the rows in it proves that the key copied
  // them.
  QTest::keyClick(table, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(clipboard->text(), rows);
  // A line edit copies only its selected text. The key must still reach it unchanged although the
  // table copy key is installed.
  field->selectAll();
  QTest::keyClick(field, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(clipboard->text(), "field text");
}

}  // namespace gui_table_rows_test
