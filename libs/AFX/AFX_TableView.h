// A table view and an outline view that keep the keyboard focus when an edit ends with
// Return: the edit ends without starting one in the next row, the same row stays selected
// and the view takes the focus back. Any other way of ending the edit (Tab, Backtab,
// Escape) is handled as usual. Main thread only.
#pragma once

class QTableView;
class QTreeView;
class QWidget;

QTableView* AFXMakeTableView(QWidget* parent = nullptr);
QTreeView* AFXMakeOutlineView(QWidget* parent = nullptr);
