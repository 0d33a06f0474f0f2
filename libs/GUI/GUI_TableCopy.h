// The Copy command of tables: the selected rows as tab-separated text on the clipboard.
// Main thread only.
#pragma once

#include <optional>
#include <string>
#include <vector>

class QTableView;
class QWidget;

// A column as the copy sees it.
struct GUITableCopyColumn_t {
  std::wstring header;
  bool visible = true;
};

// The text of the copy: the header line when there is a header, then one line per row; a
// row holds, for each visible column, its cell's text in double quotes (a quote inside it
// doubled) when the cell is a text cell (nothing otherwise).
std::wstring GUITableCopyText(const std::vector<GUITableCopyColumn_t>& columns, bool hasHeader,
                              const std::vector<std::vector<std::optional<std::wstring>>>& rows);

// Copies the table's selected rows to the clipboard. A table that shows views in its cells
// (one with a widget at row 0, column 0) empties the clipboard's text instead; without a
// selection the clipboard is left alone. A cell is a text cell when its display value is
// text.
void GUITableCopy(QTableView* table);

// The Copy command of every table, for a program's Copy menu item (and its key), which goes to
// the widget with the keyboard focus: when that widget is a table, copies the table's selected
// rows (GUITableCopy) and answers true; otherwise answers false and leaves the command to the
// widget itself (a text field, or the editor of a cell being edited).
bool GUITableCopyCommand(QWidget* focus);
// Makes the Copy key (the platform's copy shortcut) in any table with the keyboard focus run
// the table's Copy command, in every window, where the toolkit would copy only the current
// cell's text. Installed once for the application; later calls do nothing.
void GUIInstallTableCopyKey();
