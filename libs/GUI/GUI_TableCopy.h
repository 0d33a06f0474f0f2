// The Copy command of tables: the selected rows as tab-separated text on the clipboard.
// Main thread only.
#pragma once

#include <optional>
#include <string>
#include <vector>

class QTableView;

// A column as the copy sees it.
struct GUITableCopyColumn_t {
  std::wstring header;
  bool visible = true;
};

// The text of the copy: the header line when there is a header, then one line per row; a
// row holds, for each visible column, its cell's text in double quotes when the cell is a
// text cell (nothing otherwise).
std::wstring GUITableCopyText(const std::vector<GUITableCopyColumn_t>& columns, bool hasHeader,
                              const std::vector<std::vector<std::optional<std::wstring>>>& rows);

// Copies the table's selected rows to the clipboard. A table that shows views in its cells
// (one with a widget at row 0, column 0) empties the clipboard's text instead; without a
// selection the clipboard is left alone. A cell is a text cell when its display value is
// text.
void GUITableCopy(QTableView* table);
