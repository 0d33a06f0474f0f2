// A window-modal sheet that shows every waypoint symbol image in a grid and lets the user
// choose one, by click or by keyboard (arrow keys, then Return or Enter). It starts preset
// to a symbol, highlights that symbol when shown, and tells its listener whether a symbol
// was chosen or the sheet was cancelled; the listener then reads `symbol()`.
#pragma once

class QDialog;
class QModelIndex;
class QObject;
class QPushButton;
class QTableWidget;
class QWidget;

namespace gdb {

// Posted when the custom symbols change; every picker then rebuilds its grid.
extern const char* const cCustomWaypointSymbolChanged;

class SymbolPickerListener_t {
 public:
  virtual ~SymbolPickerListener_t();
  // A symbol was chosen; the sheet is already closed. `sender` is the grid.
  virtual void waypointSymbolSelected(QObject* sender) = 0;
  // The sheet was cancelled; the sheet is closed and the symbol unchanged. `sender` is
  // the cancel button.
  virtual void waypointSymbolCancelled(QObject* sender) = 0;
};

class WaypointSymbolPicker_t {
 public:
  static constexpr int gcColumns = 10;
  static constexpr int gcDefaultSymbol = 141;

  // Neither the listener nor the parent window is owned; both must outlive the sheet.
  // A symbol that is no waypoint symbol throws base::except::OutOfRange_t.
  WaypointSymbolPicker_t(SymbolPickerListener_t* delegate, QWidget* parentWindow, int symbol = gcDefaultSymbol);
  ~WaypointSymbolPicker_t();
  WaypointSymbolPicker_t(const WaypointSymbolPicker_t&) = delete;
  WaypointSymbolPicker_t& operator=(const WaypointSymbolPicker_t&) = delete;

  // Fills the grid from the calling thread's waypoint image list.
  void rebuildSymbolList();
  // Shows the sheet (building its window on first use) and highlights the current symbol.
  void showWindow();

  // Throws base::except::OutOfRange_t, storing nothing, for a value that is no waypoint
  // symbol (0 to 265 or 500 to 563).
  void setSymbol(int symbol);
  int symbol() const { return mSymbol; }
  static void verifySymbolRange(int symbol);

  // The sheet's parts, for the program's own keyboard and test drivers; null until the
  // first showWindow.
  QDialog* window() const { return mWindow; }
  QTableWidget* symbolMatrix() const { return mSymbolMatrix; }
  QPushButton* cancelButton() const { return mCancelButton; }
  long highlightedRow() const { return mHighlightedRow; }
  long highlightedColumn() const { return mHighlightedCol; }

 private:
  void loadWindow();
  void symbolSelected(QObject* sender, const QModelIndex& index);
  void cancelClicked(QObject* sender);
  void closeSheet();

  QWidget* mParentWindow;
  QTableWidget* mSymbolMatrix = nullptr;
  QPushButton* mCancelButton = nullptr;
  int mSymbol;
  SymbolPickerListener_t* mDelegate;
  long mHighlightedRow = 0;
  long mHighlightedCol = 0;
  QDialog* mWindow = nullptr;
  bool mClosing = false;
};

}  // namespace gdb
