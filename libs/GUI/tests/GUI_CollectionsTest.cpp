/*
 * Tests the collection view with a handful of fixed item views and with cells reused while
 * scrolling, then menu image switching, bulk enabling of menu actions, drop retargeting in a tree
 * and a table that keeps its selection contiguous. The selection tests work through a fixture that
 * ties a view, its represented objects and its item views together by index, so item i, object i
 * and view i belong to each other. Objects log what they are told, which lets a test tell a change
 * of selection apart from a notification about it. Clicks are given as points or as synthetic Qt
 * events.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QStandardItemModel>
#include <QTableView>
#include <QTreeView>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "AK_Geometry.h"
#include "GUI_AltImageMenuItem.h"
#include "GUI_CollectionView.h"
#include "GUI_TableBehaviours.h"
#include "TLX_Application.h"

namespace gui_collections_test {

using ak::MakeRect;

// ---- Selectable collection items ----

class Template : public GUIRepresentedObject, public GUISelectableItemRepresentedObject {
 public:
  // Holds one entry per call, in call order, so comparing it with a one-element vector proves that
  // exactly one call came, not just that the last value was right.
  std::vector<bool> told;
  void setSelected(bool selected) override { told.push_back(selected); }
};

// The objects sit in a fixed array because the items keep their addresses. Members are destroyed
// in reverse order: the item views go first, then the objects, and the collection view last.
struct Collection {
  explicit Collection(bool noEmptySelection) {
    view = noEmptySelection ? std::make_unique<Base_NoEmptySelectionCollectionView>()
                            : std::make_unique<GUICollectionView>();
    // Three 100-point columns and two rows fit exactly, so the four items leave two free places in
    // the lower row. The tests take their click points from this layout.
    ak::SetFrame(view->view(), MakeRect(0, 0, 300, 200));
    view->setItemSize({100, 100});
    for (int i = 0; i < 4; ++i) {
      itemViews.push_back(std::make_unique<GUISelectableItemView>());
      view->addItem(std::make_unique<GUISelectableCollectionViewItem>(itemViews.back()->view(), &objects[i]));
    }
  }
  std::unique_ptr<GUICollectionView> view;
  Template objects[4];
  std::vector<std::unique_ptr<GUISelectableItemView>> itemViews;
};

TEST(CollectionView, SelectingWithAndWithoutTellingTheObjects) {
  Collection collection(false);
  GUICollectionView& view = *collection.view;
  view.setSelectionIndexes({1});
  EXPECT_EQ(collection.objects[1].told, std::vector<bool>{true});
  EXPECT_TRUE(collection.itemViews[1]->selected());
  // With false the item views still change their highlight but no object is called, so both logs
  // must stay as they were.
  view.setSelectionIndexes({2}, false);
  EXPECT_EQ(collection.objects[1].told, std::vector<bool>{true});  // not told of the deselection
  EXPECT_TRUE(collection.objects[2].told.empty());
  EXPECT_FALSE(collection.itemViews[1]->selected());
  EXPECT_TRUE(collection.itemViews[2]->selected());
  EXPECT_FALSE(view.ignoreSelectionChanges());  // cleared again
  view.setSelectionIndexes({3}, true);
  // Object 2 was selected silently, so the deselection is the first thing it ever hears: its log
  // holds a single false with no true before it.
  EXPECT_EQ(collection.objects[2].told, std::vector<bool>{false});
  EXPECT_EQ(collection.objects[3].told, std::vector<bool>{true});

  EXPECT_EQ(view.representedObjectForView(collection.itemViews[2]->view()), &collection.objects[2]);
  QWidget stranger;
  EXPECT_EQ(view.representedObjectForView(&stranger), nullptr);
}

TEST(CollectionView, TheSelectionObserverHearsEverySetting) {
  Collection collection(false);
  GUICollectionView& view = *collection.view;
  std::vector<std::set<size_t>> heard;
  // The callback reads the selection back from the view, so the new indexes must be in place
  // before the observer runs; otherwise each entry would lag one step behind.
  view.setSelectionIndexesObserver([&] { heard.push_back(view.selectionIndexes()); });
  view.setSelectionIndexes({1});
  view.setSelectionIndexes({1});  // the same selection again is still a setting
  view.setSelectionIndexes({}, false);
  // The point lies in item 1, which covers 100 to 200 both ways, so a click adds {1} as the fourth
  // entry. The silent setting before it still reached the observer: false holds back the objects
  // only.
  view.mouseDown({150, 150});
  EXPECT_EQ(heard, (std::vector<std::set<size_t>>{{1}, {1}, {}, {1}}));
}

TEST(CollectionView, RemovingAllItemsTakesTheirViewsAndTheSelection) {
  Collection collection(false);
  GUICollectionView& view = *collection.view;
  view.setSelectionIndexes({1, 2});
  view.removeAllItems();
  EXPECT_EQ(view.count(), 0u);
  EXPECT_TRUE(view.selectionIndexes().empty());
  // Without an item view source, the widgets go away with their items, and each wrapper must then
  // report null rather than a dangling pointer.
  for (const auto& itemView : collection.itemViews) EXPECT_EQ(itemView->view(), nullptr);
  EXPECT_EQ(view.hitTest({150, 150}), view.view());
  // The view takes new items afterwards.
  GUISelectableItemView again;
  view.addItem(std::make_unique<GUISelectableCollectionViewItem>(again.view(), &collection.objects[0]));
  EXPECT_EQ(view.count(), 1u);
  EXPECT_EQ(view.representedObjectForView(again.view()), &collection.objects[0]);
}

TEST(CollectionView, ClicksOnEmptySpace) {
  // Items at (0,100) (100,100) (200,100) and (0,0) in the 300 × 200 view: (250, 50) is empty.
  for (bool noEmptySelection : {false, true}) {
    // A new fixture for each pass, so the selection made with one kind of view can't leak into the
    // other.
    Collection collection(noEmptySelection);
    GUICollectionView& view = *collection.view;
    view.mouseDown({150, 150});
    EXPECT_EQ(view.selectionIndexes(), std::set<size_t>{1});
    EXPECT_EQ(view.hitTest({150, 150}), collection.itemViews[1]->view());
    view.mouseDown({250, 50});
    // An ordinary view drops the selection on a click in empty space; the other kind keeps {1}.
    // The hit test differs in the same way: the view itself against null.
    EXPECT_EQ(view.selectionIndexes().empty(), !noEmptySelection) << noEmptySelection;
    EXPECT_EQ(view.hitTest({250, 50}), noEmptySelection ? nullptr : view.view());
  }
}

TEST(CollectionView, HitAtScreenPoint) {
  QWidget window(nullptr, Qt::Window);
  ak::SetFrame(&window, MakeRect(100, 100, 400, 300));
  Collection collection(false);
  collection.view->view()->setParent(&window);
  // Set after the reparenting, because QWidget::setParent moves the widget to (0, 0) in its new
  // parent and would undo an earlier position.
  ak::SetFrame(collection.view->view(), MakeRect(50, 50, 300, 200));
  window.show();
  // Read back after showing, as the window system may place the window elsewhere than asked. The
  // points below are built from this origin, then the view's offset of 50, then a point in the
  // view: (10, 10) is in item 3, (250, 50) is free, and the last point misses the view altogether.
  const ak::Rect_t frame = ak::Frame(&window);
  EXPECT_TRUE(collection.view->hasItemViewAtScreenPoint({frame.origin.x + 50 + 10, frame.origin.y + 50 + 10}));
  EXPECT_FALSE(collection.view->hasItemViewAtScreenPoint({frame.origin.x + 50 + 250, frame.origin.y + 50 + 50}));
  EXPECT_FALSE(collection.view->hasItemViewAtScreenPoint({frame.origin.x + 10, frame.origin.y + 10}));
  // A Qt parent deletes its children, so the view leaves the window before either is destroyed and
  // its lifetime stays with the collection.
  collection.view->view()->setParent(nullptr);
}

// ---- Menus ----

class Item : public GUIAltImageMenuItem {
 public:
  Item(QMenu* menu, const std::wstring& image, std::set<std::wstring> images)
      : GUIAltImageMenuItem(menu, L"Item", image), mImages(std::move(images)) {}

 protected:
  // The set decides which images exist. The path is the same for each name found and only its
  // presence matters, since the tests compare image names and never look at pixels.
  std::optional<std::string> ImagePath(const std::wstring& name) const override {
    if (!mImages.count(name)) return std::nullopt;
    return std::string("/nonexistent.png");
  }

 private:
  std::set<std::wstring> mImages;
};

// ---- Reused cells ----

// A grid of 60 items, three to a row, in a scroll area that shows two and a half rows: only
// the rows in view and a row each side have cells; scrolling hands the cells to the items
// that come into view, and the selection stays with the items.
TEST(CollectionView, ScrollingReusesCellsForTheItemsInViewAndKeepsTheSelection) {
  QScrollArea scroll;
  scroll.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll.setFrameShape(QFrame::NoFrame);
  // With no frame and no scroll bars the viewport is the full 300 by 250, which gives the two and
  // a half rows that the expected indexes rely on.
  scroll.resize(300, 250);
  GUICollectionView grid;
  grid.setItemSize({100, 100});
  std::vector<std::unique_ptr<GUISelectableItemView>> cells;
  std::map<const QWidget*, size_t> shown;  // cell -> the index it was last prepared for
  Template objects[60];
  GUICollectionView::ItemViewSource_t source;
  source.make = [&cells](QWidget* parent) {
    cells.push_back(std::make_unique<GUISelectableItemView>(parent));
    return cells.back()->view();
  };
  // The item is recognised by the address of its object, and the index is noted for the cell. A
  // reused cell overwrites its old entry, so the map tells which item a cell stands for now.
  source.prepare = [&](QWidget* cell, GUICollectionViewItem& item) {
    for (size_t i = 0; i < 60; ++i) {
      if (item.representedObject() == &objects[i]) shown[cell] = i;
    }
  };
  grid.setItemViewSource(std::move(source));
  // Sixty items at three to a row make 20 rows of 100, hence 2000. The scroll range then ends at
  // 1750, so the later jump to 1200 is not clamped.
  grid.view()->resize(300, 2000);
  scroll.setWidget(grid.view());
  // The items come without a view of their own; a cell is lent to them by the source while they
  // are near the visible part.
  for (auto& object : objects) grid.addItem(std::make_unique<GUISelectableCollectionViewItem>(nullptr, &object));
  scroll.show();
  // Showing and scrolling take effect through events, so they are processed before the cells are
  // inspected.
  QCoreApplication::processEvents();

  // Rows 0-2 in view and row 3 as the margin.
  auto cellsShown = [&grid, &shown] {
    // Collects the indexes that have a cell and checks on the way that each cell was prepared for
    // that very item, is visible, lies at the item's frame and leads back to the item's object.
    std::set<size_t> indexes;
    for (size_t i = 0; i < grid.count(); ++i) {
      if (QWidget* cell = grid.itemAtIndex(i)->view()) {
        EXPECT_EQ(shown[cell], i);
        EXPECT_TRUE(cell->isVisible());
        EXPECT_EQ(ak::Frame(cell), grid.frameForItemAtIndex(i));
        EXPECT_EQ(grid.representedObjectForView(cell), grid.itemAtIndex(i)->representedObject());
        indexes.insert(i);
      }
    }
    return indexes;
  };
  std::set<size_t> expected;
  for (size_t i = 0; i < 12; ++i) expected.insert(i);
  EXPECT_EQ(cellsShown(), expected);
  // A few rows' worth, however the scroll area settled its size on the way to the screen.
  EXPECT_LE(cells.size(), 21u);
  const size_t made = cells.size();

  // Item 40 is in row 13 and has no cell yet. Its object must be told all the same, as the
  // selection belongs to items and not to cells.
  grid.setSelectionIndexes({1, 40});
  EXPECT_TRUE(GUISelectableItemView::FromView(grid.itemAtIndex(1)->view())->selected());
  EXPECT_EQ(objects[40].told, std::vector<bool>{true});

  // Rows 12-14 in view (from 1200 to 1450), rows 11 and 15 as margins: items 33 to 47.
  scroll.verticalScrollBar()->setValue(1200);
  QCoreApplication::processEvents();
  expected.clear();
  for (size_t i = 33; i < 48; ++i) expected.insert(i);
  EXPECT_EQ(cellsShown(), expected);
  // The range grows from four rows (12 cells) to five (15) because there is now a margin on both
  // sides, so up to 15 cells are allowed even if fewer were made before.
  EXPECT_LE(cells.size(), std::max<size_t>(made, 15));  // reused; new ones only for a longer range
  const size_t reused = cells.size();
  EXPECT_EQ(grid.itemAtIndex(1)->view(), nullptr);
  EXPECT_EQ(grid.selectionIndexes(), (std::set<size_t>{1, 40}));
  for (size_t i = 33; i < 48; ++i) {
    // Preparing a cell must set its highlight both ways: item 40 shows selected on a cell that
    // wasn't, and a cell that last served item 1 must not carry its highlight along.
    EXPECT_EQ(GUISelectableItemView::FromView(grid.itemAtIndex(i)->view())->selected(), i == 40) << i;
  }
  // The objects heard of their selection once: scrolling tells them nothing.
  EXPECT_EQ(objects[40].told, std::vector<bool>{true});
  EXPECT_EQ(objects[1].told, std::vector<bool>{true});

  // A click on a cell in view selects its item, found by its frame.
  const ak::Rect_t frame = grid.frameForItemAtIndex(44);
  grid.mouseDown({frame.origin.x + 50, frame.origin.y + 50});
  EXPECT_EQ(grid.selectionIndexes(), std::set<size_t>{44});
  EXPECT_TRUE(GUISelectableItemView::FromView(grid.itemAtIndex(44)->view())->selected());
  EXPECT_FALSE(GUISelectableItemView::FromView(grid.itemAtIndex(40)->view())->selected());

  // Back to the top: the first rows have cells again, and item 1 shows unselected.
  scroll.verticalScrollBar()->setValue(0);
  QCoreApplication::processEvents();
  expected.clear();
  for (size_t i = 0; i < 12; ++i) expected.insert(i);
  EXPECT_EQ(cellsShown(), expected);
  // Item 1 lost its selection to the click on 44 while it had no cell, so the state can only come
  // from the selection when a cell is handed out again.
  EXPECT_FALSE(GUISelectableItemView::FromView(grid.itemAtIndex(1)->view())->selected());
  EXPECT_EQ(cells.size(), reused);

  // Removing the items keeps the cells for the next ones, hidden.
  grid.removeAllItems();
  for (const auto& cell : cells) EXPECT_FALSE(cell->view()->isVisible());
  // QScrollArea::setWidget took ownership of the grid's widget; taking it back leaves its lifetime
  // to the grid.
  scroll.takeWidget();
}

TEST(AltImageMenu, HighlightSwitchesImagesAndCloseRestoresThem) {
  QMenu menu;
  const std::set<std::wstring> images = {L"fade", L"fade-alt", L"wipe", L"wipe-alt", L"cut"};
  Item a(&menu, L"fade", images);
  Item b(&menu, L"wipe", images);
  Item c(&menu, L"cut", images);  // no "-alt" image
  auto& delegate = GUIAltImageMenuDelegate::sharedDelegate();
  EXPECT_EQ(&delegate, &GUIAltImageMenuDelegate::sharedDelegate());
  delegate.menuWillHighlightItem(&menu, a.action());
  EXPECT_EQ(a.imageName(), L"fade-alt");
  delegate.menuWillHighlightItem(&menu, b.action());
  // Highlighting another action must also put the previous item's image back; the menu stays open,
  // so no close event would do it.
  EXPECT_EQ(a.imageName(), L"fade");
  EXPECT_EQ(b.imageName(), L"wipe-alt");
  delegate.menuWillHighlightItem(&menu, c.action());
  EXPECT_EQ(c.imageName(), L"cut");
  // An item without an alternative image still counts as using it while highlighted, but its name
  // stays the same. The flag and the name are therefore checked separately.
  EXPECT_TRUE(c.isUsingAltImage());
  delegate.menuDidClose(&menu);
  for (const Item* item : {&a, &b, &c}) EXPECT_FALSE(item->isUsingAltImage());
  EXPECT_EQ(b.imageName(), L"wipe");
  EXPECT_EQ(c.imageName(), L"cut");
}

TEST(MenuAdditions, AllItemsEnabledExceptPrivateActions) {
  QMenu menu;
  QAction* open = menu.addAction("Open");
  QAction* internal = menu.addAction("Debug");
  // Both actions belong to the same menu; the one with this object name must stay enabled when the
  // rest are switched off.
  internal->setObjectName("_debugMenu");
  GUISetAllItemsEnabled(&menu, false);
  EXPECT_FALSE(open->isEnabled());
  EXPECT_TRUE(internal->isEnabled());
  GUISetAllItemsEnabled(&menu, true);
  EXPECT_TRUE(open->isEnabled());
}

// ---- Outline drops and contiguous tables ----

TEST(OutlineDrop, RetargetsOntoAShownChild) {
  QStandardItemModel model;
  auto* folder = new QStandardItem("Folder");
  for (int i = 1; i <= 4; ++i) folder->appendRow(new QStandardItem(QString("Child %1").arg(i)));
  auto* closed = new QStandardItem("Closed");
  closed->appendRow(new QStandardItem("Hidden"));
  model.appendRow(folder);
  model.appendRow(closed);
  QTreeView outline;
  outline.setModel(&model);
  outline.expand(folder->index());
  struct Case {
    int index;
    int child;  // -1: unchanged
  };
  // For an index from 0 to 4 the target is child max(index - 1, 0): index 3 gives child 2, and 0
  // and 1 both give child 0. Index 5 lies past the four children and -1 names no position, so both
  // leave the drop alone.
  for (const Case& c : std::vector<Case>{{0, 0}, {1, 0}, {2, 1}, {3, 2}, {4, 3}, {5, -1}, {-1, -1}}) {
    QModelIndex target;
    const bool changed = GUISetDropOnItemForProposedItem(&outline, folder->index(), c.index, &target);
    EXPECT_EQ(changed, c.child >= 0) << c.index;
    if (changed) {
      EXPECT_EQ(target, folder->child(c.child)->index()) << c.index;
    }
  }
  QModelIndex target;
  // The index would be valid for its one child, but the item is collapsed and the child isn't
  // shown, so there is nothing to retarget onto.
  EXPECT_FALSE(GUISetDropOnItemForProposedItem(&outline, closed->index(), 1, &target));
}

TEST(ContiguousSelTable, ControlClickBeepsAndKeepsTheSelection) {
  QStandardItemModel model(5, 1);
  for (int r = 0; r < 5; ++r) model.setItem(r, 0, new QStandardItem(QString::number(r)));
  std::unique_ptr<QTableView> table(GUIMakeContiguousSelTableView());
  table->setModel(&model);
  table->resize(200, 200);
  table->show();
  table->selectRow(0);
  // Item views get their mouse events through the viewport, and visualRect is in viewport
  // coordinates, so both events go there. The release reports no buttons held, as Qt does once the
  // last one is up.
  auto click = [&](int row, Qt::KeyboardModifiers modifiers) {
    const QPoint at = table->visualRect(model.index(row, 0)).center();
    QMouseEvent press(QEvent::MouseButtonPress, at, table->viewport()->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, modifiers);
    QCoreApplication::sendEvent(table->viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, table->viewport()->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, modifiers);
    QCoreApplication::sendEvent(table->viewport(), &release);
  };
  click(3, Qt::ControlModifier);
  EXPECT_EQ(table->selectionModel()->selectedRows().size(), 1);
  // Three rows, 0 to 2, prove that the anchor is still row 0. Had the control-click moved it to
  // row 3, this range would hold only rows 2 and 3.
  click(2, Qt::ShiftModifier);
  EXPECT_EQ(table->selectionModel()->selectedRows().size(), 3);
}

}  // namespace gui_collections_test
