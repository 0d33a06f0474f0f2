// The elements table beside the designer's preview: one row per element of the gauge in
// drawing order with the topmost element first, each row the view of an element panel,
// the selected row expanded. It keeps its selection and the gauge's selection of
// components in step both ways, moves elements by four actions and by dragging rows
// within the table (the private type "Talvex Dragging Data" holding the row numbers), and
// deletes the selected element. The gauge is the preview's, reached through the
// application delegate at every use. Main thread only.
#pragma once

#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableWidget>

#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "DW_AppDelegateIntf.h"

class ElementViewController;
class IntervalElementPanel;
class QMimeData;

namespace fnd {
class RunLoopTimer_t;
}
namespace hud {
class Component_t;
class GroupComponent_t;
}  // namespace hud

class ElementsTableViewController;

// The table: every proposed first responder is accepted (a click on a control inside a
// row reaches it at once); drags and drops of rows go to the controller.
class ElementsTableView : public QTableWidget {
 public:
  explicit ElementsTableView(ElementsTableViewController* controller, QWidget* parent = nullptr);

  // The row above which a drop at the point (viewport coordinates) goes: a drop onto the
  // upper half of a row goes above it, onto its lower half below it.
  int proposedDropRow(const QPoint& point) const;

 protected:
  void startDrag(Qt::DropActions supportedActions) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  ElementsTableViewController* mController;
};

// Paints the selected row's background: the whole row in (99, 141, 176), opaque while the
// table has the focus and at alpha 0.4 otherwise.
class GaugeComponentsTableRowView : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  static QColor selectionColor(bool emphasized);
  static void drawSelection(QPainter& painter, const QRect& rect, bool emphasized);
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

class ElementsTableViewController : public app::ElementsTableIntf_t {
 public:
  using ComponentList_t = std::list<std::shared_ptr<hud::Component_t>>;

  ElementsTableViewController();
  ~ElementsTableViewController() override;
  ElementsTableViewController(const ElementsTableViewController&) = delete;
  ElementsTableViewController& operator=(const ElementsTableViewController&) = delete;

  // The table view; the window takes it into its layout (the controller keeps a guarded
  // reference).
  ElementsTableView* elementsTable() const;
  const std::vector<std::string>& elements() const { return mElements; }
  const std::vector<std::unique_ptr<ElementViewController>>& rowViewControllers() const { return mRowViewControllers; }
  bool containsGroupComponent() const { return mContainsGroupComponent; }
  // The width of the table's pane: it grows to the widest panel and never shrinks.
  int elementsTableViewWidth() const { return mPaneWidth; }
  void setElementsTableViewWidth(int width);

  // ---- app::ElementsTableIntf_t ----
  void deleteSelectedComponent() override;
  void updateElementsTableWithWidget(hud::EditableWidget_t* gauge) override;
  void selectIntervalComponent() override;
  int selectedRow() const override { return mSelectedRow; }
  void setSelectedRow(int row) override { mSelectedRow = row; }
  int numberOfRows() const override { return static_cast<int>(mElements.size()); }
  int tableSelectedRow() const override;
  // The table takes one selected row: the row becomes the selection.
  void selectRowExtendingSelection(int row) override;
  void moveSelectedElementUp() override;
  void moveSelectedElementDown() override;
  void moveSelectedElementToTop() override;
  void moveSelectedElementToBottom() override;

  // ---- From the preview ----
  // Rebuilds from the preview's gauge and announces the change.
  void reloadElementsTable();
  // The preview's mouse selection: selects the topmost row showing one of the components.
  void selectComponents(const ComponentList_t* components) override;
  // The preview moved the selected components.
  void syncSelectedComponent() override;

  // ---- Steps ----
  void moveElementFromTableIndex(int from, int to);
  int heightOfRow(int row);
  void tableViewSelectionDidChange();
  // The drag's data for the rows; none while reordering is refused.
  std::unique_ptr<QMimeData> writeRows(const std::vector<int>& rows) const;
  // True when a drag from `source` may drop here (moves only).
  bool validateDrop(const QObject* source) const;
  // Moves the first dragged row above `row`; false when the drop is refused.
  bool acceptDrop(const QMimeData* data, int row);
  // Shows the selected panel's delete button unless reordering is refused (run 0.1 s
  // after a rebuild).
  void enableDeleteButton();

 private:
  hud::EditableWidget_t* currentWidget() const;
  void createElementController(const std::weak_ptr<hud::Component_t>& component,
                               const std::weak_ptr<hud::GroupComponent_t>& parentGroup, long listIndex);
  void insertRow(const std::string& kind, std::unique_ptr<ElementViewController> panel);
  void clearRows();
  void reloadTable();
  void selectRow(int row);
  void moveListIndex(hud::EditableWidget_t& gauge, long from, long to);
  IntervalElementPanel* intervalPanel(int row) const;

  QPointer<ElementsTableView> mTable;
  std::vector<std::string> mElements;
  std::vector<std::unique_ptr<ElementViewController>> mRowViewControllers;
  // The panels of the previous rebuild, released on the next turn of the main loop (one
  // of them may be running the action that rebuilt the table).
  std::vector<std::unique_ptr<ElementViewController>> mRetiredPanels;
  // The interval panel of each parent group, by the group's address; the groups are held
  // alive until the next rebuild.
  std::map<const hud::GroupComponent_t*, IntervalElementPanel*> mIntervalElementViewControllers;
  std::vector<std::shared_ptr<hud::GroupComponent_t>> mIntervalGroups;
  bool mContainsGroupComponent = false;
  int mSelectedRow = 0;
  int mPaneWidth = 0;
  bool mRebuilding = false;
  std::shared_ptr<fnd::RunLoopTimer_t> mDeleteButtonTimer;
  std::shared_ptr<bool> mAlive;
};
