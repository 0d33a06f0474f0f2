// Behaviours that the toolkit's outline and table views lack: turning a drop between the
// rows of an outline into a drop onto a row, and a table that refuses non-contiguous
// selection. Main thread only.
#pragma once

class QModelIndex;
class QTableView;
class QTreeView;
class QWidget;

// The drop target for a drop proposed between the children of `item` at child index
// `index`: the shown child just above the insertion line (the first child for index 0 or
// 1). Returns false, leaving `target` alone, when nothing changes: `item` not shown (or the
// root), a negative index (already a drop onto the item), or too few shown children.
bool GUISetDropOnItemForProposedItem(const QTreeView* outline, const QModelIndex& item, int index,
                                     QModelIndex* target);

// A table view whose clicks with the Control key held (the platform's Command) beep and are
// ignored, so the selection can only grow contiguously (with Shift).
QTableView* GUIMakeContiguousSelTableView(QWidget* parent = nullptr);
