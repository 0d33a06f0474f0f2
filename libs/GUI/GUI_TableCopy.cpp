#include "GUI_TableCopy.h"

#include <QAbstractItemModel>
#include <QClipboard>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPointer>
#include <QTableView>

#include <algorithm>

#include "AK_Qt.h"

namespace gui_table_copy {

// Watches the application's key presses: the Copy key in a table runs the table's Copy.
class CopyKeyFilter : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    auto* table = qobject_cast<QTableView*>(watched);
    if (!table || !static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) return false;
    GUITableCopy(table);
    return true;
  }
};

// A cell's text as one field of the copy: in double quotes, a quote inside it doubled, so
// that a spreadsheet reads the text back whole (tabs and line breaks in it included).
std::wstring QuotedField(const std::wstring& text) {
  std::wstring field = L"\"";
  for (wchar_t c : text) {
    field += c;
    if (c == L'"') field += L'"';
  }
  field += L'"';
  return field;
}

}  // namespace gui_table_copy

using gui_table_copy::QuotedField;

std::wstring GUITableCopyText(const std::vector<GUITableCopyColumn_t>& columns, bool hasHeader,
                              const std::vector<std::vector<std::optional<std::wstring>>>& rows) {
  const size_t n = columns.size();
  std::wstring text;
  if (hasHeader) {
    size_t written = 0;
    for (const auto& column : columns) {
      if (!column.visible) continue;
      text += column.header;
      if (written < n - 1) text += L'\t';
      ++written;
    }
    text += L'\n';
  }
  for (size_t r = 0; r < rows.size(); ++r) {
    if (r > 0) text += L'\n';
    for (size_t c = 0; c < n; ++c) {
      if (!columns[c].visible) continue;
      const std::optional<std::wstring>& cell = c < rows[r].size() ? rows[r][c] : std::nullopt;
      if (cell) text += QuotedField(*cell);
      if (c < n - 1 && (cell || hasHeader)) text += L'\t';
    }
  }
  return text;
}

void GUITableCopy(QTableView* table) {
  if (!table || !table->model()) return;
  QAbstractItemModel* model = table->model();
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (model->rowCount() > 0 && model->columnCount() > 0 && table->indexWidget(model->index(0, 0))) {
    clipboard->setText(QString());
    return;
  }
  if (!table->selectionModel()) return;
  QModelIndexList selected = table->selectionModel()->selectedRows();
  if (selected.isEmpty()) return;
  std::sort(selected.begin(), selected.end(),
            [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });

  const int columnCount = model->columnCount();
  std::vector<GUITableCopyColumn_t> columns;
  for (int c = 0; c < columnCount; ++c) {
    columns.push_back({ak::ToWString(model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString()),
                       !table->isColumnHidden(c)});
  }
  std::vector<std::vector<std::optional<std::wstring>>> rows;
  for (const QModelIndex& index : selected) {
    std::vector<std::optional<std::wstring>> row;
    for (int c = 0; c < columnCount; ++c) {
      const QVariant value = model->index(index.row(), c).data(Qt::DisplayRole);
      if (value.isValid() && value.typeId() == QMetaType::QString) {
        row.emplace_back(ak::ToWString(value.toString()));
      } else {
        row.emplace_back(std::nullopt);
      }
    }
    rows.push_back(std::move(row));
  }
  const bool hasHeader = table->horizontalHeader() && !table->horizontalHeader()->isHidden();
  clipboard->setText(ak::ToQString(GUITableCopyText(columns, hasHeader, rows)));
}

bool GUITableCopyCommand(QWidget* focus) {
  auto* table = qobject_cast<QTableView*>(focus);
  if (!table) return false;
  GUITableCopy(table);
  return true;
}

void GUIInstallTableCopyKey() {
  // The filter belongs to the application and goes with it.
  static QPointer<gui_table_copy::CopyKeyFilter> installed;
  QCoreApplication* application = QCoreApplication::instance();
  if (!application || installed) return;
  installed = new gui_table_copy::CopyKeyFilter(application);
  application->installEventFilter(installed.data());
}
