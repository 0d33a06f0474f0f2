#include "GUI_TableBehaviours.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTableView>
#include <QTreeView>

bool GUISetDropOnItemForProposedItem(const QTreeView* outline, const QModelIndex& item, int index,
                                     QModelIndex* target) {
  if (!outline || !item.isValid() || index < 0) return false;
  for (QModelIndex above = item.parent(); above.isValid(); above = above.parent()) {
    if (!outline->isExpanded(above)) return false;  // the item is not shown
  }
  const int wanted = index <= 1 ? 1 : index;
  int seen = 0;
  for (QModelIndex row = outline->indexBelow(item); row.isValid(); row = outline->indexBelow(row)) {
    if (row.parent() == item && ++seen == wanted) {
      if (target) *target = row;
      return true;
    }
  }
  return false;
}

namespace gui_table_behaviours {

class ContiguousSelTableView : public QTableView {
 public:
  using QTableView::QTableView;

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    if (event->modifiers() & Qt::ControlModifier) {
      QApplication::beep();
      event->accept();
      return;
    }
    QTableView::mousePressEvent(event);
  }
};

}  // namespace gui_table_behaviours

QTableView* GUIMakeContiguousSelTableView(QWidget* parent) {
  auto* table = new gui_table_behaviours::ContiguousSelTableView(parent);
  table->setSelectionMode(QAbstractItemView::ExtendedSelection);
  return table;
}
