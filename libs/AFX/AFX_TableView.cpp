#include "AFX_TableView.h"

#include <QAbstractItemDelegate>
#include <QTableView>
#include <QTreeView>

namespace afx_table_view {

// The item delegate closes an editor with SubmitModelCache when Return ended the edit.
template <typename View>
class ReturnKeepsFocus : public View {
 public:
  using View::View;

 protected:
  void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override {
    if (hint == QAbstractItemDelegate::SubmitModelCache) {
      View::closeEditor(editor, QAbstractItemDelegate::NoHint);
      this->setFocus(Qt::OtherFocusReason);
      return;
    }
    View::closeEditor(editor, hint);
  }
};

}  // namespace afx_table_view

QTableView* AFXMakeTableView(QWidget* parent) { return new afx_table_view::ReturnKeepsFocus<QTableView>(parent); }

QTreeView* AFXMakeOutlineView(QWidget* parent) { return new afx_table_view::ReturnKeepsFocus<QTreeView>(parent); }
