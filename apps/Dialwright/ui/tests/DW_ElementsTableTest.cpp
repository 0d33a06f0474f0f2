// The elements table over a gauge loaded into the preview: rows and their heights, the
// moves of a gauge with an interval block, dragging rows, deleting, the selection kept in
// step with the gauge's both ways, a nested group that freezes the order, the pane's width
// and the selected row's colour. Every row gets the designer's own panel.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>

#include <algorithm>
#include <chrono>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "DW_ElementPanelFactory.h"
#include "DW_ElementViewControllers.h"
#include "DW_ElementsTableViewController.h"
#include "DW_Notifications.h"
#include "DW_RecordingDelegate.h"
#include "DW_RenderView.h"
#include "DW_UiTestSupport.h"
#include "HUD_EditableWidget.h"
#include "HUD_GroupComponent.h"
#include "HUD_TextComponent.h"
#include "HUD_TrackLineComponent.h"
#include "NOTIFICATION_Center.h"
#include "TLX_QtWait.h"
#include "TLX_TestFolder.h"
#include "WIN_Pasteboard.h"

namespace dw_elements_table_test {

// The root list [A, B, I0, I1, D]: a text, an image, two interval markings and a track line.
const char* const cGauge = R"({
  "frame": {"x": 0, "y": 0, "width": 300, "height": 200},
  "components": [
    {"type": "text", "frame": {"x": 10, "y": 10, "width": 80, "height": 30}, "textValue": "A"},
    {"type": "image", "frame": {"x": 10, "y": 50, "width": 40, "height": 40}},
    {"type": "text", "autoTextType": "intervalMarking", "frame": {"x": 100, "y": 10, "width": 30, "height": 20}, "textValue": "I0"},
    {"type": "text", "autoTextType": "intervalMarking", "frame": {"x": 140, "y": 10, "width": 30, "height": 20}, "textValue": "I1"},
    {"type": "trackLine", "frame": {"x": 10, "y": 100, "width": 200, "height": 80}}
  ]
})";

// A root holding a text, a nested group (a graph line and a text) and an image.
const char* const cNested = R"({
  "frame": {"x": 0, "y": 0, "width": 300, "height": 200},
  "components": [
    {"type": "text", "frame": {"x": 10, "y": 10, "width": 80, "height": 30}, "textValue": "A"},
    {"type": "group", "frame": {"x": 0, "y": 0, "width": 300, "height": 200}, "components": [
      {"type": "graphLine", "frame": {"x": 10, "y": 100, "width": 200, "height": 80}},
      {"type": "text", "frame": {"x": 10, "y": 60, "width": 80, "height": 30}, "textValue": "N"}
    ]},
    {"type": "image", "frame": {"x": 10, "y": 50, "width": 40, "height": 40}}
  ]
})";

// Markings added one after another with a text between them: [A, I0, C, I1].
const char* const cSplitMarkings = R"({
  "frame": {"x": 0, "y": 0, "width": 300, "height": 200},
  "components": [
    {"type": "text", "frame": {"x": 10, "y": 10, "width": 80, "height": 30}, "textValue": "A"},
    {"type": "text", "autoTextType": "intervalMarking", "frame": {"x": 100, "y": 10, "width": 30, "height": 20}, "textValue": "I0"},
    {"type": "text", "frame": {"x": 10, "y": 60, "width": 80, "height": 30}, "textValue": "C"},
    {"type": "text", "autoTextType": "intervalMarking", "frame": {"x": 140, "y": 10, "width": 30, "height": 20}, "textValue": "I1"}
  ]
})";

const char* const cEmpty = R"({"frame": {"x": 0, "y": 0, "width": 120, "height": 60}, "components": []})";

using Order_t = std::vector<std::string>;

class ElementsTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mDelegate.preview = &mPreview;
    mDelegate.tableOverride = &mTable;
    auto& center = notification::DefaultCenter();
    center.AddObserver(cGaugeComponentSelectedNotification, this, [this](const auto& info) {
      mSelectedPosts.push_back(info->Sender());
    });
    center.AddObserver(cGaugeValuesDidChangeNotification, this, [this](const auto& info) {
      mValuePosts.push_back(info->Sender());
    });
  }
  void TearDown() override { notification::DefaultCenter().RemoveObserver(this); }

  // Loads the gauge into the preview and rebuilds the table as the delegate does.
  void Load(const char* json = cGauge) {
    const std::string path = dw_test::WriteFile((mFolder.Path() / "gauge.cwg").string(), json);
    mPreview.loadFile(path);
    mNames.clear();
    Name(mPreview.getWidget()->Group());
    mTable.setSelectedRow(0);
    mTable.updateElementsTableWithWidget(mPreview.getWidget());
    mSelectedPosts.clear();
    mValuePosts.clear();
  }
  void Name(const hud::GroupComponent_t& group) {
    for (const auto& child : group.Children()) {
      if (const auto* text = dynamic_cast<const hud::TextComponent_t*>(child.get())) {
        // Markings show interval values once drawn: they are told apart by their place.
        if (text->AutoTextType().has_value()) {
          mNames[child.get()] = text->Frame().x < 120 ? "I0" : "I1";
        } else {
          mNames[child.get()] = std::string(text->TextValue().begin(), text->TextValue().end());
        }
      } else if (const auto* nested = dynamic_cast<const hud::GroupComponent_t*>(child.get())) {
        mNames[child.get()] = "G";
        Name(*nested);
      } else {
        mNames[child.get()] = dynamic_cast<const hud::TrackLineComponent_t*>(child.get()) ? "D" : "B";
      }
    }
  }
  hud::EditableWidget_t& Gauge() { return *mPreview.getWidget(); }
  Order_t Order() {
    Order_t order;
    for (const auto& child : Gauge().Group().Children()) order.push_back(mNames[child.get()]);
    return order;
  }
  std::shared_ptr<hud::Component_t> Child(const std::string& name) {
    for (const auto& child : Gauge().Group().Children()) {
      if (mNames[child.get()] == name) return child;
    }
    return nullptr;
  }
  Order_t Selected() {
    Order_t names;
    for (const auto& c : Gauge().GetSelected()) names.push_back(mNames[c.get()]);
    return names;
  }
  // Lets the queued rebuild and the delete button's timer run.
  static void Settle(int ms = 250) {
    tlx::test::WaitFor([] { return false; }, std::chrono::milliseconds(ms));
  }
  IntervalElementPanel* Interval(int row) {
    return dynamic_cast<IntervalElementPanel*>(mTable.rowViewControllers().at(static_cast<size_t>(row)).get());
  }
  QPushButton* DeleteButton(int row) { return mTable.rowViewControllers().at(static_cast<size_t>(row))->deleteButton(); }
  std::unique_ptr<QMimeData> Dragged(int row) { return mTable.writeRows({row}); }

  tlx::test::TempFolder_t mFolder;
  dw_test::RecordingDelegate_t mDelegate;
  RenderView mPreview;
  ElementsTableViewController mTable;
  std::map<const hud::Component_t*, std::string> mNames;
  std::vector<void*> mSelectedPosts;
  std::vector<void*> mValuePosts;
};

TEST_F(ElementsTableTest, RowsShowTheTopmostFirstWithTheirHeights) {
  Load();
  EXPECT_EQ(mTable.elements(), (Order_t{"track", "interval", "graphic", "text"}));
  ASSERT_NE(Interval(1), nullptr);
  EXPECT_EQ(Interval(1)->intervalsCount(), 2);
  EXPECT_EQ(Interval(1)->componentListIndex(), 2);
  EXPECT_EQ(mTable.rowViewControllers()[0]->componentListIndex(), 4);
  EXPECT_EQ(mTable.rowViewControllers()[3]->componentListIndex(), 0);
  // An expanded row takes its kind's fixed height, or its panel's whole height when that
  // is larger; a track row stays collapsed and every other row keeps the collapsed height.
  const std::pair<int, int> expanded[] = {{0, 28}, {1, 294}, {2, 145}, {3, 295}};
  for (const auto& [row, height] : expanded) {
    mTable.selectRowExtendingSelection(row);
    const int panelHeight = mTable.rowViewControllers()[static_cast<size_t>(row)]->view()->sizeHint().height();
    const int want = row == 0 ? 28 : std::max(height, panelHeight);
    for (int other = 0; other < 4; ++other) {
      EXPECT_EQ(mTable.elementsTable()->rowHeight(other), other == row ? want : 28) << row << " " << other;
    }
    if (row != 0) {
      EXPECT_GE(mTable.elementsTable()->rowHeight(row), panelHeight) << row;
    }
  }
  // A stored row beyond the last selects row 0 after a rebuild.
  mTable.setSelectedRow(7);
  mTable.updateElementsTableWithWidget(&Gauge());
  EXPECT_EQ(mTable.tableSelectedRow(), 0);
  Settle();
  EXPECT_FALSE(DeleteButton(0)->isHidden());
  EXPECT_TRUE(DeleteButton(1)->isHidden());

  Load(cEmpty);
  EXPECT_EQ(mTable.numberOfRows(), 0);
  EXPECT_EQ(mTable.elementsTable()->rowCount(), 0);
  EXPECT_EQ(mTable.tableSelectedRow(), -1);
  mTable.updateElementsTableWithWidget(nullptr);
  EXPECT_EQ(mTable.numberOfRows(), 0);
}

TEST_F(ElementsTableTest, MovesKeepIntervalBlocksWholeAndTheMovedRowSelected) {
  const Order_t start{"A", "B", "I0", "I1", "D"};
  enum Action_t { up, down, top, bottom };
  struct Case_t {
    int row;
    Action_t action;
    Order_t order;
    int selected;
  } cases[] = {
      {1, up, {"A", "B", "D", "I0", "I1"}, 0},      // the interval row onto D's
      {1, down, {"A", "I0", "I1", "B", "D"}, 2},    // the interval row onto B's
      {0, down, {"A", "B", "D", "I0", "I1"}, 1},    // D onto the interval row
      {2, up, {"A", "I0", "I1", "B", "D"}, 1},      // B up onto the interval row: above the block
      {3, top, {"B", "I0", "I1", "D", "A"}, 0},     // A to the top
      {0, bottom, {"D", "A", "B", "I0", "I1"}, 3},  // D to the bottom
      {0, up, start, 0},
      {0, top, start, 0},
      {3, down, start, 3},
      {3, bottom, start, 3},
  };
  for (const auto& c : cases) {
    Load();
    mTable.selectRowExtendingSelection(c.row);
    switch (c.action) {
      case up: mTable.moveSelectedElementUp(); break;
      case down: mTable.moveSelectedElementDown(); break;
      case top: mTable.moveSelectedElementToTop(); break;
      case bottom: mTable.moveSelectedElementToBottom(); break;
    }
    Settle(60);
    EXPECT_EQ(Order(), c.order) << c.row << " " << c.action;
    EXPECT_EQ(mTable.tableSelectedRow(), c.selected) << c.row << " " << c.action;
  }
}

TEST_F(ElementsTableTest, MovingAnIntervalRowGathersItsMarkingsBesideTheTarget) {
  // Rows [C, interval, A] over the list [A, I0, C, I1].
  const struct {
    bool up;
    Order_t order;
    int selected;
  } cases[] = {
      {false, {"I0", "I1", "A", "C"}, 2},  // down onto A: the block below A, C stays above it
      {true, {"A", "C", "I0", "I1"}, 0},   // up onto C: the block above C
  };
  for (const auto& c : cases) {
    Load(cSplitMarkings);
    mTable.selectRowExtendingSelection(1);
    c.up ? mTable.moveSelectedElementUp() : mTable.moveSelectedElementDown();
    Settle(60);
    EXPECT_EQ(Order(), c.order) << c.up;
    EXPECT_EQ(mTable.elements()[static_cast<size_t>(c.selected)], "interval") << c.up;
    EXPECT_EQ(mTable.tableSelectedRow(), c.selected) << c.up;
  }
}

TEST_F(ElementsTableTest, AnElementMovedUpOntoSplitMarkingsLandsOneRowUpAndStaysSelected) {
  // Rows [C, interval, A] over the list [A, I0, C, I1]: A one row up goes between the
  // interval row and C, not over C.
  Load(cSplitMarkings);
  mTable.selectRowExtendingSelection(2);
  mTable.moveSelectedElementUp();
  Settle(60);
  EXPECT_EQ(Order(), (Order_t{"I0", "A", "C", "I1"}));
  ASSERT_EQ(mTable.tableSelectedRow(), 1);
  EXPECT_EQ(mTable.rowViewControllers()[1]->componentPtr().lock().get(), Child("A").get());
}

TEST_F(ElementsTableTest, DragsMoveTheFirstRowAboveTheDropRowAndRefuseTheRest) {
  Load();
  const QString type = QString::fromStdString(win::PasteboardDraggingData());
  EXPECT_EQ(type, "Talvex Dragging Data");
  EXPECT_TRUE(mTable.validateDrop(mTable.elementsTable()));
  EXPECT_FALSE(mTable.validateDrop(nullptr));
  EXPECT_FALSE(mTable.validateDrop(&mPreview));

  // Refused: on its own row, directly below it, foreign data, rows that do not exist.
  EXPECT_FALSE(mTable.acceptDrop(Dragged(1).get(), 1));
  EXPECT_FALSE(mTable.acceptDrop(Dragged(1).get(), 2));
  QMimeData foreign;
  foreign.setText("1");
  EXPECT_FALSE(mTable.acceptDrop(&foreign, 3));
  EXPECT_FALSE(mTable.acceptDrop(Dragged(9).get(), 0));
  EXPECT_FALSE(mTable.acceptDrop(Dragged(0).get(), 9));
  QMimeData cut;
  cut.setData(type, QByteArray("\0\0", 2));
  EXPECT_FALSE(mTable.acceptDrop(&cut, 3));
  // A drop whose drag came from elsewhere (a synthetic drop has no source) is refused too.
  QDropEvent drop(QPointF(5, 5), Qt::MoveAction, Dragged(1).get(), Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(mTable.elementsTable()->viewport(), &drop);
  EXPECT_FALSE(drop.isAccepted());
  Settle(60);
  EXPECT_EQ(Order(), (Order_t{"A", "B", "I0", "I1", "D"}));

  // Row 1 (the interval) into the gap above row 3 lands on row 2.
  EXPECT_TRUE(mTable.acceptDrop(Dragged(1).get(), 3));
  Settle(60);
  EXPECT_EQ(Order(), (Order_t{"A", "I0", "I1", "B", "D"}));
  EXPECT_EQ(mTable.elements()[2], "interval");
  EXPECT_EQ(mTable.tableSelectedRow(), 2);
  // The gap below a row: a drop at the lower half of row 0 goes above row 1.
  auto* view = mTable.elementsTable();
  EXPECT_EQ(view->proposedDropRow(QPoint(5, view->rowViewportPosition(0) + 2)), 0);
  EXPECT_EQ(view->proposedDropRow(QPoint(5, view->rowViewportPosition(1) - 2)), 1);
  EXPECT_EQ(view->proposedDropRow(QPoint(5, 10000)), 4);
}

TEST_F(ElementsTableTest, DeletingSelectsTheRowAbove) {
  Load();
  mTable.selectRowExtendingSelection(1);
  mTable.deleteSelectedComponent();
  EXPECT_EQ(Order(), (Order_t{"A", "B", "D"}));
  EXPECT_EQ(mTable.tableSelectedRow(), 0);
  EXPECT_FALSE(mValuePosts.empty());
  EXPECT_EQ(mValuePosts.back(), &mTable);

  Load();
  mTable.selectRowExtendingSelection(0);
  // The panel's own delete button reaches the table through the delegate.
  DeleteButton(0)->click();
  EXPECT_EQ(Order(), (Order_t{"A", "B", "I0", "I1"}));
  EXPECT_EQ(mTable.tableSelectedRow(), 0);

  Load();
  mTable.selectRowExtendingSelection(3);
  mTable.deleteSelectedComponent();
  EXPECT_EQ(Order(), (Order_t{"B", "I0", "I1", "D"}));
  EXPECT_EQ(mTable.tableSelectedRow(), 2);
  Settle();
}

TEST_F(ElementsTableTest, DeletingAnIntervalRowRemovesItsMarkingsAndNothingBetweenThem) {
  Load(cSplitMarkings);
  ASSERT_EQ(mTable.elements(), (std::vector<std::string>{"text", "interval", "text"}));
  mTable.selectRowExtendingSelection(1);
  mTable.deleteSelectedComponent();
  EXPECT_EQ(Order(), (Order_t{"A", "C"}));
  EXPECT_EQ(mTable.tableSelectedRow(), 0);
  Settle();
}

TEST_F(ElementsTableTest, ANestedGroupListsItsChildrenAndFreezesTheOrder) {
  Load(cNested);
  EXPECT_TRUE(mTable.containsGroupComponent());
  EXPECT_EQ(mTable.elements(), (Order_t{"graphic", "text", "graph", "text"}));
  // The nested children carry the group's own list index.
  EXPECT_EQ(mTable.rowViewControllers()[1]->componentListIndex(), 1);
  EXPECT_EQ(mTable.rowViewControllers()[2]->componentListIndex(), 1);
  mTable.selectRowExtendingSelection(2);
  EXPECT_EQ(mTable.elementsTable()->rowHeight(2), 28);
  const Order_t start = Order();
  mTable.moveSelectedElementUp();
  mTable.moveElementFromTableIndex(0, 3);
  EXPECT_EQ(mTable.writeRows({2}), nullptr);
  mTable.deleteSelectedComponent();
  Settle();
  EXPECT_EQ(Order(), start);
  for (int row = 0; row < 4; ++row) EXPECT_TRUE(DeleteButton(row)->isHidden()) << row;
}

TEST_F(ElementsTableTest, SelectionFollowsTheTableAndThePreview) {
  Load();
  // A row selected in the table: its component alone, announced by the table.
  mTable.selectRowExtendingSelection(2);
  EXPECT_EQ(Selected(), Order_t{"B"});
  ASSERT_FALSE(mSelectedPosts.empty());
  EXPECT_EQ(mSelectedPosts.back(), &mTable);
  // The interval row without a selected marking clears the gauge's selection and posts.
  mSelectedPosts.clear();
  mTable.selectRowExtendingSelection(1);
  EXPECT_TRUE(Selected().empty());
  EXPECT_EQ(mSelectedPosts.size(), 1u);

  // Several components from the preview: the topmost row showing one wins, alone.
  ElementsTableViewController::ComponentList_t list{Child("A"), Child("B"), Child("D")};
  Gauge().SelectAppend(Child("A"));
  Gauge().SelectAppend(Child("B"));
  mTable.selectComponents(&list);
  EXPECT_EQ(mTable.tableSelectedRow(), 0);
  EXPECT_EQ(Selected(), Order_t{"D"});
  // An empty list clears the table's selection and the gauge's.
  ElementsTableViewController::ComponentList_t none;
  mTable.selectComponents(&none);
  EXPECT_EQ(mTable.tableSelectedRow(), -1);
  EXPECT_TRUE(Selected().empty());
  for (int row = 0; row < 4; ++row) EXPECT_EQ(mTable.elementsTable()->rowHeight(row), 28);
  // A marking selected in the preview selects its row and that marking in the panel.
  ElementsTableViewController::ComponentList_t marking{Child("I1")};
  mTable.selectComponents(&marking);
  EXPECT_EQ(mTable.tableSelectedRow(), 1);
  EXPECT_EQ(Interval(1)->componentPtr().lock(), Child("I1"));
  EXPECT_EQ(Selected(), Order_t{"I1"});

  // A marking removed elsewhere: the table rebuilds and selects the interval row.
  mTable.selectRowExtendingSelection(3);
  Gauge().Group().DeleteComponent(3);
  notification::DefaultCenter().PostNotification(cGaugeIntervalMarkingCountChanged,
                                                 std::make_shared<notification::Info_t>(nullptr));
  EXPECT_EQ(mTable.elements(), (Order_t{"track", "interval", "graphic", "text"}));
  EXPECT_EQ(Interval(1)->intervalsCount(), 1);
  EXPECT_EQ(mTable.tableSelectedRow(), 1);

  // After a drag step the selected panel re-reads its component; the change has no sender.
  mValuePosts.clear();
  mTable.syncSelectedComponent();
  ASSERT_EQ(mValuePosts.size(), 1u);
  EXPECT_EQ(mValuePosts[0], nullptr);
  Settle();
}

TEST_F(ElementsTableTest, ThePaneWidensToTheWidestPanelAndNeverNarrows) {
  mTable.setElementsTableViewWidth(50);
  Load();
  int widest = 0;
  for (const auto& panel : mTable.rowViewControllers()) widest = std::max(widest, panel->view()->sizeHint().width());
  EXPECT_EQ(mTable.elementsTableViewWidth(), std::max(50, widest));
  EXPECT_GE(mTable.elementsTable()->minimumWidth(), widest);
  mTable.setElementsTableViewWidth(5000);
  Load(cEmpty);
  Load();
  EXPECT_EQ(mTable.elementsTableViewWidth(), 5000);
  Settle();
}

TEST(ElementsTableRowView, TheSelectedRowIsPaintedOpaqueOnlyWithTheFocus) {
  for (const bool emphasized : {true, false}) {
    QImage image(20, 10, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
      QPainter painter(&image);
      GaugeComponentsTableRowView::drawSelection(painter, image.rect(), emphasized);
    }
    const QColor pixel = image.pixelColor(19, 9);
    EXPECT_EQ(pixel.alpha(), emphasized ? 255 : 102);
    EXPECT_NEAR(pixel.red(), 99, 1);
    EXPECT_NEAR(pixel.green(), 141, 1);
    EXPECT_NEAR(pixel.blue(), 176, 1);
  }
}

}  // namespace dw_elements_table_test
