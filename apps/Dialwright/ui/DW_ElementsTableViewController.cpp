/*
 * Shows the gauge's components as table rows and turns actions on rows into changes of the gauge's
 * component list. A rebuild retires the old panels, walks the root group's children, puts the new
 * panels' views into RowHost_t cells and selects a row again. Rows run against the list: with
 * three plain elements, list index 2 is row 0 and index 0 is row 2. Moves and deletes change the
 * list and then rebuild, because the list indices held by the panels are stale after a change.
 * Selection changes reach tableViewSelectionDidChange, which resizes the rows and updates the
 * gauge; mRebuilding silences it while rows are replaced.
 */
#include "DW_ElementsTableViewController.h"

#include <QDataStream>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>

#include <algorithm>
#include <chrono>
#include <iterator>

#include "DW_ElementPanelFactory.h"
#include "DW_ElementViewControllers.h"
#include "DW_Notifications.h"
#include "DW_RenderView.h"
#include "FND_RunLoop.h"
#include "HUD_EditableWidget.h"
#include "HUD_GraphComponent.h"
#include "HUD_GroupComponent.h"
#include "HUD_ImageComponent.h"
#include "HUD_TextComponent.h"
#include "HUD_TrackLineComponent.h"
#include "NOTIFICATION_Center.h"
#include "WIN_Pasteboard.h"

namespace dw_elements_table {

// Heights of a row in points: collapsed, and expanded by kind.
constexpr int cCollapsedHeight = 28;
// The three expanded heights are lower bounds: heightOfRow raises them when the panel's size hint
// is larger, so a text panel that asks for 310 gets 310 and one that asks for 280 gets 295.
constexpr int cTextHeight = 295;
constexpr int cIntervalHeight = 294;
constexpr int cGraphicHeight = 145;

// These strings are the entries of mElements, and heightOfRow picks the expanded height by them.
// Track and graph have no expanded height, so their rows stay at 28 even when selected.
const char* const cText = "text";
const char* const cGraphic = "graphic";
const char* const cTrack = "track";
const char* const cGraph = "graph";
const char* const cInterval = "interval";

// The selected row's colour, (99, 141, 176).
constexpr int cSelectionRed = 99, cSelectionGreen = 141, cSelectionBlue = 176;

QString DraggingType() { return QString::fromStdString(win::PasteboardDraggingData()); }

// The cell of one row: holds the panel's view at the row's width and at least the
// view's own height, so a collapsed row shows the view's top strip. The view belongs to
// its panel: a cell that goes first hands it back instead of deleting it.
class RowHost_t : public QWidget {
 public:
  explicit RowHost_t(QWidget* view) : mView(view) {
    if (view) {
      view->setParent(this);
      // Qt hides a widget when its parent changes, so the view has to be shown again here.
      view->show();
    }
  }
  // The view must leave before ~QWidget runs, since that deletes the children and would destroy a
  // view its panel still owns. The QPointer is null if the panel deleted the view first, and the
  // parent test leaves alone a view that has since moved to another parent.
  ~RowHost_t() override {
    if (mView && mView->parentWidget() == this) {
      mView->hide();
      mView->setParent(nullptr);
    }
  }
  RowHost_t(const RowHost_t&) = delete;
  RowHost_t& operator=(const RowHost_t&) = delete;

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    if (mView) mView->setGeometry(0, 0, width(), std::max(height(), mView->sizeHint().height()));
  }

 private:
  QPointer<QWidget> mView;
};

void PostSelected(void* sender) {
  notification::DefaultCenter().PostNotification(cGaugeComponentSelectedNotification,
                                                 std::make_shared<notification::Info_t>(sender));
}

void PostValuesChanged(void* sender) {
  notification::DefaultCenter().PostNotification(cGaugeValuesDidChangeNotification,
                                                 std::make_shared<notification::Info_t>(sender));
}

// The type is optional: a text without one is not a marking and gets an ordinary text row of its
// own.
bool IsIntervalMarking(const hud::TextComponent_t& text) {
  const auto& kind = text.AutoTextType();
  return kind.has_value() && kind.value() == hud::TextComponent_t::AutoTextType_t::intervalMarking;
}

}  // namespace dw_elements_table

// ---- ElementsTableView ----

ElementsTableView::ElementsTableView(ElementsTableViewController* controller, QWidget* parent)
    : QTableWidget(parent), mController(controller) {
  setColumnCount(1);
  horizontalHeader()->hide();
  horizontalHeader()->setStretchLastSection(true);
  verticalHeader()->hide();
  // Fixed sections cannot be resized with the mouse, so row heights change only through
  // setRowHeight and stay those heightOfRow chose.
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setShowGrid(false);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  setDragEnabled(true);
  setAcceptDrops(true);
  setDropIndicatorShown(true);
  setDragDropMode(QAbstractItemView::DragDrop);
  // The view does not take ownership of a delegate; the parent passed here is what gets it
  // deleted.
  setItemDelegate(new GaugeComponentsTableRowView(this));
}

// Returns a gap between rows, from 0 to rowCount(), not a row; acceptDrop converts it. For row 2
// with height 28, an offset of 13 gives 2 and an offset of 14 gives 3. A point below the last row
// gives the gap at the end.
int ElementsTableView::proposedDropRow(const QPoint& point) const {
  const int row = rowAt(point.y());
  if (row < 0) return rowCount();
  const int top = rowViewportPosition(row);
  return point.y() - top < rowHeight(row) / 2 ? row : row + 1;
}

// Replaces Qt's own drag, which removes the source rows after a move. Here the drop itself
// reorders the gauge's list and the table is rebuilt from it, so nothing may be removed after exec
// returns. No drag starts when writeRows returns null.
void ElementsTableView::startDrag(Qt::DropActions) {
  if (!mController) return;
  std::vector<int> rows;
  for (const QModelIndex& index : selectionModel()->selectedRows()) rows.push_back(index.row());
  std::sort(rows.begin(), rows.end());
  std::unique_ptr<QMimeData> data = mController->writeRows(rows);
  if (!data) return;
  auto* drag = new QDrag(this);
  // The drag takes ownership of the data, hence the release, and Qt disposes of the drag object
  // itself.
  drag->setMimeData(data.release());
  drag->exec(Qt::MoveAction);
}

void ElementsTableView::dragEnterEvent(QDragEnterEvent* event) {
  if (mController && mController->validateDrop(event->source()) &&
      event->mimeData()->hasFormat(dw_elements_table::DraggingType())) {
    event->setDropAction(Qt::MoveAction);
    event->accept();
  } else {
    event->ignore();
  }
}

// Tests just the source, as the data format was tested on entering and acceptDrop tests it again
// at the drop.
void ElementsTableView::dragMoveEvent(QDragMoveEvent* event) {
  if (mController && mController->validateDrop(event->source())) {
    event->setDropAction(Qt::MoveAction);
    event->accept();
  } else {
    event->ignore();
  }
}

void ElementsTableView::dropEvent(QDropEvent* event) {
  const int row = proposedDropRow(event->position().toPoint());
  if (mController && mController->validateDrop(event->source()) && mController->acceptDrop(event->mimeData(), row)) {
    event->setDropAction(Qt::MoveAction);
    event->accept();
  } else {
    event->ignore();
  }
}

void ElementsTableView::focusInEvent(QFocusEvent* event) {
  QTableWidget::focusInEvent(event);
  // The selection colour depends on the focus, so gaining or losing it has to repaint the rows.
  viewport()->update();
}

void ElementsTableView::focusOutEvent(QFocusEvent* event) {
  QTableWidget::focusOutEvent(event);
  viewport()->update();
}

// ---- GaugeComponentsTableRowView ----

QColor GaugeComponentsTableRowView::selectionColor(bool emphasized) {
  QColor color(dw_elements_table::cSelectionRed, dw_elements_table::cSelectionGreen, dw_elements_table::cSelectionBlue);
  color.setAlphaF(emphasized ? 1.0f : 0.4f);
  return color;
}

void GaugeComponentsTableRowView::drawSelection(QPainter& painter, const QRect& rect, bool emphasized) {
  painter.fillRect(rect, selectionColor(emphasized));
}

void GaugeComponentsTableRowView::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                        const QModelIndex&) const {
  // An unselected row paints nothing here. What a row shows comes from its cell widget, which lies
  // above this background.
  if (!(option.state & QStyle::State_Selected)) return;
  const bool emphasized = option.widget && option.widget->hasFocus();
  drawSelection(*painter, option.rect, emphasized);
}

// ---- ElementsTableViewController ----

ElementsTableViewController::ElementsTableViewController()
    : mTable(new ElementsTableView(this)), mAlive(std::make_shared<bool>(true)) {
  mPaneWidth = mTable->minimumWidth();
  // Clearing and refilling the table also changes the selection. While mRebuilding is set those
  // changes are ignored, because the rows and the panel list may not match at that moment and the
  // gauge's selection would be disturbed.
  QObject::connect(mTable->selectionModel(), &QItemSelectionModel::selectionChanged, mTable, [this] {
    if (!mRebuilding) tableViewSelectionDidChange();
  });
  // The rebuild first selects the remembered row; the second call then replaces that by the
  // topmost interval row. If the gauge has no interval row, the table ends with no selection.
  notification::DefaultCenter().AddObserver(cGaugeIntervalMarkingCountChanged, this, [this](const auto&) {
    reloadElementsTable();
    selectIntervalComponent();
  });
}

// Callbacks are cut off first: the observer, the posted blocks that test mAlive, the timer and the
// selection signal. Then the rows go, and the panels last, so no handler runs on a half-destroyed
// controller.
ElementsTableViewController::~ElementsTableViewController() {
  notification::DefaultCenter().RemoveObserver(this);
  *mAlive = false;
  if (mDeleteButtonTimer) mDeleteButtonTimer->Invalidate();
  if (mTable) {
    mTable->selectionModel()->disconnect(mTable);
    mRebuilding = true;
    mTable->setRowCount(0);
    // A table placed in a layout belongs to its parent widget and is left to it; one without a
    // parent is still ours to delete.
    if (!mTable->parentWidget()) delete mTable.data();
  }
  mRowViewControllers.clear();
  mRetiredPanels.clear();
}

ElementsTableView* ElementsTableViewController::elementsTable() const { return mTable; }

void ElementsTableViewController::setElementsTableViewWidth(int width) {
  mPaneWidth = width;
  if (mTable) mTable->setMinimumWidth(width);
}

hud::EditableWidget_t* ElementsTableViewController::currentWidget() const {
  RenderView* preview = app::AppDelegate().renderView();
  return preview ? preview->getWidget() : nullptr;
}

// Serves both as lookup and as test of the row's kind: it returns null for a row out of range and
// for a panel of another kind.
IntervalElementPanel* ElementsTableViewController::intervalPanel(int row) const {
  if (row < 0 || row >= static_cast<int>(mRowViewControllers.size())) return nullptr;
  return dynamic_cast<IntervalElementPanel*>(mRowViewControllers[static_cast<size_t>(row)].get());
}

int ElementsTableViewController::tableSelectedRow() const {
  if (!mTable) return -1;
  const auto rows = mTable->selectionModel()->selectedRows();
  return rows.isEmpty() ? -1 : rows.front().row();
}

void ElementsTableViewController::selectRowExtendingSelection(int row) { selectRow(row); }

// Selecting through the table raises selectionChanged, so tableViewSelectionDidChange does the
// expanding and the gauge's selection. Calls with a row out of range are ignored.
void ElementsTableViewController::selectRow(int row) {
  if (!mTable || row < 0 || row >= mTable->rowCount()) return;
  mTable->selectRow(row);
}

// ---- Rebuilding ----

void ElementsTableViewController::clearRows() {
  // The panels may be in the middle of one of their own actions (a delete button): they
  // go on the next turn of the main loop, their views out of the table at once.
  mRebuilding = true;
  if (mTable) {
    mTable->clearSelection();
    mTable->setRowCount(0);
  }
  mRebuilding = false;
  if (!mRowViewControllers.empty()) {
    for (auto& panel : mRowViewControllers) {
      if (QWidget* view = panel->view()) view->hide();
      mRetiredPanels.push_back(std::move(panel));
    }
    // The posted block may run after the controller is gone. The weak pointer lets it find out
    // without touching `this`.
    std::weak_ptr<bool> alive = mAlive;
    fnd::RunLoop_t::Main().Post([this, alive] {
      if (const auto live = alive.lock(); live && *live) mRetiredPanels.clear();
    });
  }
  mRowViewControllers.clear();
  mElements.clear();
  // The map's keys are bare group addresses, valid as long as mIntervalGroups holds the groups.
  // Both are emptied together; a key kept longer could match a new group at the same address and
  // lead to a retired panel.
  mIntervalElementViewControllers.clear();
  mIntervalGroups.clear();
  mContainsGroupComponent = false;
}

// Needs mElements and mRowViewControllers at equal length, which insertRow ensures. With the
// selection cleared, heightOfRow collapses each row to 28; the selectRow that follows in a rebuild
// expands one of them.
void ElementsTableViewController::reloadTable() {
  if (!mTable) return;
  mRebuilding = true;
  mTable->clearSelection();
  mTable->setRowCount(0);
  mTable->setRowCount(static_cast<int>(mElements.size()));
  for (int row = 0; row < mTable->rowCount(); ++row) {
    mTable->setCellWidget(row, 0, new dw_elements_table::RowHost_t(mRowViewControllers[static_cast<size_t>(row)]->view()));
    mTable->setRowHeight(row, heightOfRow(row));
  }
  mRebuilding = false;
}

// Inserting at the front of both vectors reverses the walk over the list, which puts the component
// drawn last into row 0.
void ElementsTableViewController::insertRow(const std::string& kind, std::unique_ptr<ElementViewController> panel) {
  mElements.insert(mElements.begin(), kind);
  mRowViewControllers.insert(mRowViewControllers.begin(), std::move(panel));
}

// Adds the row for one component, or none if it has expired or is of a kind not handled here.
// Markings of one parent group share a single row.
void ElementsTableViewController::createElementController(const std::weak_ptr<hud::Component_t>& component,
                                                          const std::weak_ptr<hud::GroupComponent_t>& parentGroup,
                                                          long listIndex) {
  namespace here = dw_elements_table;
  const std::shared_ptr<hud::Component_t> c = component.lock();
  if (!c) return;
  if (auto text = std::dynamic_pointer_cast<hud::TextComponent_t>(c)) {
    if (here::IsIntervalMarking(*text)) {
      const std::shared_ptr<hud::GroupComponent_t> group = parentGroup.lock();
      if (!group) return;
      IntervalElementPanel* panel = nullptr;
      if (const auto found = mIntervalElementViewControllers.find(group.get());
          found != mIntervalElementViewControllers.end()) {
        panel = found->second;
      } else {
        // The row is made at the group's first marking, so that one decides its place in the
        // table: the list marking, image, marking gives the image in row 0 and the interval in row
        // 1, though the second marking is drawn above the image.
        std::unique_ptr<IntervalElementPanel> made = app::MakeIntervalElementPanel(group);
        panel = made.get();
        mIntervalElementViewControllers[group.get()] = panel;
        mIntervalGroups.push_back(group);
        insertRow(here::cInterval, std::move(made));
      }
      panel->addTextComponent(text, listIndex);
      if (QWidget* view = panel->view()) view->adjustSize();
      return;
    }
    std::unique_ptr<ElementViewController> panel = app::MakeTextElementPanel(text, listIndex);
    if (QWidget* view = panel->view()) view->adjustSize();
    insertRow(here::cText, std::move(panel));
  } else if (auto image = std::dynamic_pointer_cast<hud::ImageComponent_t>(c)) {
    insertRow(here::cGraphic, app::MakeGraphicElementPanel(image, listIndex));
  } else if (auto track = std::dynamic_pointer_cast<hud::TrackLineComponent_t>(c)) {
    insertRow(here::cTrack, std::make_unique<TrackLineElementViewController>(track, listIndex));
  } else if (auto graph = std::dynamic_pointer_cast<hud::GraphComponent_t>(c)) {
    insertRow(here::cGraph, std::make_unique<GraphLineElementViewController>(graph, listIndex));
  } else if (auto nested = std::dynamic_pointer_cast<hud::GroupComponent_t>(c)) {
    // Children of a nested group receive the group's own list index, so a move or delete by that
    // index would hit the whole group. The flag makes those actions and row drags refuse.
    mContainsGroupComponent = true;
    for (const auto& child : nested->Children()) createElementController(child, nested, listIndex);
  }
}

void ElementsTableViewController::updateElementsTableWithWidget(hud::EditableWidget_t* gauge) {
  clearRows();
  if (!gauge) {
    reloadTable();
    return;
  }
  const std::shared_ptr<hud::GroupComponent_t> root = gauge->GroupPtr();
  long index = 0;
  // The index advances for a child without a row as well, so it stays the child's true position in
  // the root group's list.
  for (const auto& child : root->Children()) createElementController(child, root, index++);
  reloadTable();
  const int rows = numberOfRows();
  if (rows == 0) return;
  // A remembered row that no longer exists falls back to the top: row 4 with three rows left
  // becomes row 0. Selecting a row by mouse does not change mSelectedRow; setSelectedRow, a move
  // and a delete do.
  const int row = mSelectedRow < 0 || mSelectedRow >= rows ? 0 : mSelectedRow;
  // Starting from the current width is what keeps the pane from shrinking when narrower panels
  // replace wide ones.
  int width = mPaneWidth;
  for (const auto& panel : mRowViewControllers) {
    if (const QWidget* view = panel->view()) width = std::max(width, view->sizeHint().width());
  }
  setElementsTableViewWidth(width);
  selectRow(row);
  // Several rebuilds in quick succession leave one timer pending. It carries no row:
  // enableDeleteButton looks up the selection when it runs.
  if (mDeleteButtonTimer) mDeleteButtonTimer->Invalidate();
  std::weak_ptr<bool> alive = mAlive;
  mDeleteButtonTimer = fnd::RunLoop_t::Main().AddTimer(std::chrono::milliseconds(100), false, [this, alive] {
    if (const auto live = alive.lock(); live && *live) enableDeleteButton();
  });
}

void ElementsTableViewController::enableDeleteButton() {
  const int row = tableSelectedRow();
  if (row < 0 || row >= static_cast<int>(mRowViewControllers.size()) || mContainsGroupComponent) return;
  if (QPushButton* button = mRowViewControllers[static_cast<size_t>(row)]->deleteButton()) button->setHidden(false);
}

void ElementsTableViewController::reloadElementsTable() {
  updateElementsTableWithWidget(currentWidget());
  // Posted after the rebuild, so observers that look at the table find the new rows.
  dw_elements_table::PostValuesChanged(this);
}

// ---- Rows ----

int ElementsTableViewController::heightOfRow(int row) {
  namespace here = dw_elements_table;
  if (row < 0 || row >= static_cast<int>(mRowViewControllers.size())) return here::cCollapsedHeight;
  ElementViewController& panel = *mRowViewControllers[static_cast<size_t>(row)];
  if (row != tableSelectedRow()) {
    panel.updateViewIsExpanded(false);
    return here::cCollapsedHeight;
  }
  panel.updateViewIsExpanded(true);
  if (QPushButton* button = panel.deleteButton()) button->setHidden(mContainsGroupComponent);
  const std::string& kind = mElements[static_cast<size_t>(row)];
  int height = here::cCollapsedHeight;
  if (kind == here::cText) height = here::cTextHeight;
  else if (kind == here::cInterval) height = here::cIntervalHeight;
  else if (kind == here::cGraphic) height = here::cGraphicHeight;
  else return height;
  // The fixed heights fit the panels' designed metrics; our fonts and controls can make a
  // panel taller, and the row then grows to show the panel's whole content.
  if (QWidget* view = panel.view()) height = std::max(height, view->sizeHint().height());
  return height;
}

void ElementsTableViewController::tableViewSelectionDidChange() {
  if (mTable) {
    // Every row is measured again, since the row that lost the selection must collapse as well as
    // the new one expand.
    for (int row = 0; row < mTable->rowCount(); ++row) mTable->setRowHeight(row, heightOfRow(row));
  }
  hud::EditableWidget_t* gauge = currentWidget();
  // The gauge is cleared before the row test, so losing the table's selection also empties the
  // gauge's.
  if (gauge) gauge->DeselectAll();
  const int row = tableSelectedRow();
  if (row < 0 || row >= static_cast<int>(mRowViewControllers.size())) return;
  ElementViewController& panel = *mRowViewControllers[static_cast<size_t>(row)];
  const std::shared_ptr<hud::Component_t> component = panel.componentPtr().lock();
  // An interval row announces its selection even when its component has expired; other rows do so
  // only with a live component.
  if (dynamic_cast<IntervalElementPanel*>(&panel)) {
    if (component && gauge) gauge->SelectExclusive(component);
    dw_elements_table::PostSelected(this);
  } else if (component) {
    if (gauge) gauge->SelectExclusive(component);
    dw_elements_table::PostSelected(this);
  }
}

void ElementsTableViewController::selectComponents(const ComponentList_t* components) {
  // Clearing a selected row runs the selection handler, which deselects in the gauge too. With a
  // null list this is where it ends.
  if (mTable) mTable->clearSelection();
  if (!components) return;
  const int rows = static_cast<int>(mRowViewControllers.size());
  // Starts one past the last row, meaning nothing found. The strict comparison with m keeps the
  // smallest row: components shown in rows 3 and 1 give row 1, whatever their order in the list.
  int best = rows;
  int position = -1;
  IntervalElementPanel* interval = nullptr;
  for (const auto& c : *components) {
    for (int m = 0; m < rows; ++m) {
      if (IntervalElementPanel* panel = intervalPanel(m)) {
        int k = 0;
        for (const auto& marking : panel->intervalComponentPtrs()) {
          const auto locked = marking.lock();
          if (locked && locked.get() == c.get() && m < best) {
            best = m;
            position = k;
            interval = panel;
          }
          ++k;
        }
      } else {
        const auto locked = mRowViewControllers[static_cast<size_t>(m)]->componentPtr().lock();
        if (locked && locked.get() == c.get() && m < best) {
          best = m;
          // A plain row found above an earlier interval match must drop that match, or
          // selectInterval would be called on a panel that is not selected.
          interval = nullptr;
        }
      }
    }
  }
  if (best >= 0 && best < rows) {
    // The marking is chosen first because selectRow runs the selection handler at once, and that
    // reads the panel's componentPtr.
    if (interval) interval->selectInterval(position);
    selectRow(best);
  }
}

void ElementsTableViewController::syncSelectedComponent() {
  const int row = tableSelectedRow();
  if (row >= 0 && row < static_cast<int>(mRowViewControllers.size())) {
    mRowViewControllers[static_cast<size_t>(row)]->syncWithComponent();
  }
  dw_elements_table::PostValuesChanged(nullptr);
}

void ElementsTableViewController::selectIntervalComponent() {
  if (mTable) mTable->clearSelection();
  for (int row = 0; row < numberOfRows(); ++row) {
    if (intervalPanel(row)) {
      selectRow(row);
      return;
    }
  }
}

// ---- Moving and deleting ----

void ElementsTableViewController::moveSelectedElementUp() {
  const int r = tableSelectedRow();
  // Going up the table means a higher list index; moveElementFromTableIndex does that conversion,
  // so these four actions deal in rows alone.
  if (r >= 0 && r != 0) moveElementFromTableIndex(r, r - 1);
}

void ElementsTableViewController::moveSelectedElementDown() {
  const int r = tableSelectedRow();
  if (r >= 0 && r + 1 != numberOfRows()) moveElementFromTableIndex(r, r + 1);
}

void ElementsTableViewController::moveSelectedElementToTop() {
  const int r = tableSelectedRow();
  if (r >= 0 && r != 0) moveElementFromTableIndex(r, 0);
}

void ElementsTableViewController::moveSelectedElementToBottom() {
  const int r = tableSelectedRow();
  if (r >= 0 && r + 1 != numberOfRows()) moveElementFromTableIndex(r, numberOfRows() - 1);
}

// Both are indices in the root group's list. Values out of range, such as -1 for an element not
// found, leave the list unchanged.
void ElementsTableViewController::moveListIndex(hud::EditableWidget_t& gauge, long from, long to) {
  const long count = static_cast<long>(gauge.Group().Children().size());
  if (from < 0 || to < 0 || from >= count || to >= count) return;
  gauge.Group().MoveComponent(static_cast<size_t>(from), static_cast<size_t>(to));
  gauge.NeedsDisplay(true);
}

void ElementsTableViewController::moveElementFromTableIndex(int from, int to) {
  if (mContainsGroupComponent) return;
  const int rows = numberOfRows();
  hud::EditableWidget_t* gauge = currentWidget();
  if (!gauge || from < 0 || to < 0 || from >= rows || to >= rows) return;
  // Remembered before the rebuild posted below, which then selects the moved element at its new
  // row.
  mSelectedRow = to;
  const long a = mRowViewControllers[static_cast<size_t>(from)]->componentListIndex();
  long b = mRowViewControllers[static_cast<size_t>(to)]->componentListIndex();
  if (IntervalElementPanel* moved = intervalPanel(from)) {
    // The markings go one by one beside the target's element, each found where it lies
    // now: markings added one after another need not lie side by side, and moving them by
    // the first one's index would move the elements between them instead. Down the table
    // the block lands below the target's element, up the table above it, in its order.
    const auto& children = gauge->Group().Children();
    if (b < 0 || b >= static_cast<long>(children.size())) return;
    const std::shared_ptr<hud::Component_t> target = *std::next(children.begin(), b);
    // Searches afresh at each call, because every move shifts the positions of other elements.
    auto indexOf = [&children](const hud::Component_t* component) {
      const auto found = std::find_if(children.begin(), children.end(),
                                      [component](const auto& child) { return child.get() == component; });
      return found == children.end() ? -1L : static_cast<long>(std::distance(children.begin(), found));
    };
    std::vector<std::weak_ptr<hud::TextComponent_t>> markings = moved->intervalComponentPtrs();
    // Going up, each marking lands directly after the target, so the last must go first. From M1,
    // M2, A, T with target T, moving M2 gives M1, A, T, M2, and then M1 gives A, T, M1, M2. Going
    // down, each lands directly before the target and the forward order is right.
    if (from > to) std::reverse(markings.begin(), markings.end());
    for (const auto& marking : markings) {
      const std::shared_ptr<hud::TextComponent_t> locked = marking.lock();
      const long at = locked ? indexOf(locked.get()) : -1;
      const long beside = indexOf(target.get());
      if (at < 0 || beside < 0) continue;
      if (from < to) {
        // The destination is counted with the moved element already taken out. A marking at 1
        // going before a target at 4 needs 3, as the target slides to 3; one at 6 needs 4, as
        // nothing before the target has moved.
        moveListIndex(*gauge, at, at < beside ? beside - 1 : beside);
      } else {
        moveListIndex(*gauge, at, at < beside ? beside : beside + 1);
      }
    }
  } else {
    // Up the table onto an interval row: land above the markings that lie side by side
    // from the row's first one, so a whole block stays whole. Markings added one after
    // another may have other elements between them; landing above the last marking would
    // then also lift the element over those, past the row it was moved to.
    if (IntervalElementPanel* target = intervalPanel(to); target && from > to) {
      const auto& children = gauge->Group().Children();
      const auto markings = target->intervalComponentPtrs();
      auto isMarking = [&markings](const hud::Component_t* child) {
        return std::any_of(markings.begin(), markings.end(),
                           [child](const auto& marking) { return marking.lock().get() == child; });
      };
      // Begins just after b, clamped so that std::next stays within the list. For X, M1, M2, M3, Y
      // with X moving and b at 1, the loop counts M2 and M3 and b becomes 3; moving 0 to 3 gives
      // M1, M2, M3, X, Y. Going down needs no such step: taking index b already places the element
      // before the first marking.
      auto next = std::next(children.begin(), std::clamp(b + 1, 0L, static_cast<long>(children.size())));
      for (; next != children.end() && isMarking(next->get()); ++next) ++b;
    }
    moveListIndex(*gauge, a, b);
  }
  std::weak_ptr<bool> alive = mAlive;
  // The rebuild waits for a later turn of the main loop: after a drop, dropEvent and the drag's
  // exec in startDrag are still running on this table.
  fnd::RunLoop_t::Main().Post([this, alive] {
    if (const auto live = alive.lock(); live && *live) reloadElementsTable();
  });
}

void ElementsTableViewController::deleteSelectedComponent() {
  const int row = tableSelectedRow();
  if (mContainsGroupComponent || row < 0 || row >= static_cast<int>(mRowViewControllers.size())) return;
  hud::EditableWidget_t* gauge = currentWidget();
  if (!gauge) return;
  if (IntervalElementPanel* interval = intervalPanel(row)) {
    // Each marking of the row by itself: markings added one after another need not lie
    // side by side in the list, and whatever lies between them is another element.
    for (const auto& marking : interval->intervalComponentPtrs()) {
      const std::shared_ptr<hud::TextComponent_t> locked = marking.lock();
      if (!locked) continue;
      // The position is looked up anew for each marking, since the deletion before it may have
      // shifted the rest.
      const auto& children = gauge->Group().Children();
      const auto found = std::find(children.begin(), children.end(), locked);
      if (found == children.end()) continue;
      gauge->Group().DeleteComponent(static_cast<size_t>(std::distance(children.begin(), found)));
      gauge->NeedsDisplay(true);
    }
  } else {
    const long a = mRowViewControllers[static_cast<size_t>(row)]->componentListIndex();
    if (a >= 0 && a < static_cast<long>(gauge->Group().Children().size())) {
      gauge->Group().DeleteComponent(static_cast<size_t>(a));
      gauge->NeedsDisplay(true);
    }
  }
  // The row above the deleted one is selected next: deleting row 3 selects row 2, and deleting row
  // 0 selects the new row 0.
  mSelectedRow = row > 0 ? row - 1 : 0;
  reloadElementsTable();
}

// ---- Dragging rows ----

std::unique_ptr<QMimeData> ElementsTableViewController::writeRows(const std::vector<int>& rows) const {
  if (mContainsGroupComponent || rows.empty()) return nullptr;
  QByteArray bytes;
  QDataStream stream(&bytes, QIODevice::WriteOnly);
  // acceptDrop must read with the same version and layout: a qint32 count, then one qint32 per
  // row. Row 2 alone is written as 1, 2.
  stream.setVersion(QDataStream::Qt_6_0);
  stream << static_cast<qint32>(rows.size());
  for (int row : rows) stream << static_cast<qint32>(row);
  auto data = std::make_unique<QMimeData>();
  data->setData(dw_elements_table::DraggingType(), bytes);
  return data;
}

bool ElementsTableViewController::validateDrop(const QObject* source) const {
  // Qt gives a null source for a drag from another application. The null test also keeps such a
  // drag from matching when mTable itself is null.
  return source != nullptr && source == mTable.data();
}

bool ElementsTableViewController::acceptDrop(const QMimeData* data, int row) {
  const int rows = numberOfRows();
  if (mContainsGroupComponent || !data || !data->hasFormat(dw_elements_table::DraggingType())) return false;
  QDataStream stream(data->data(dw_elements_table::DraggingType()));
  stream.setVersion(QDataStream::Qt_6_0);
  qint32 count = 0;
  qint32 first = -1;
  stream >> count;
  if (count <= 0) return false;
  stream >> first;
  // Reading past the end sets the status, so data that announces a row but lacks it is refused.
  if (stream.status() != QDataStream::Ok) return false;
  if (first < 0 || first >= rows || row < 0 || row > rows) return false;
  // Turns the gap into the row the element will have once it is taken out. With first 1, gap 4
  // gives row 3; with first 3, gap 1 gives row 1. The gaps directly above and below the dragged
  // row both give that row itself, and the drop is refused as no move.
  const int to = first < row ? row - 1 : row;
  if (first == to) return false;
  moveElementFromTableIndex(first, to);
  return true;
}
