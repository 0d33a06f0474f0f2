/*
 * Each grid cell carries an image index as its tag. Filling the grid turns symbols into tags, and
 * choosing a cell turns its tag back into a symbol, so both directions depend on the shared
 * waypoint image list. The first showing builds the window, fills the grid and subscribes to
 * changes of the custom symbols; later showings reuse that window and just move the highlight.
 * Choice and cancel both close the sheet before they call the listener, and the mClosing flag
 * keeps one showing from being answered twice.
 */
#include "GDB_WaypointSymbolPicker.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "BASE_Exception.h"
#include "CG_Image.h"
#include "GDB_ImageBroadcaster.h"
#include "GDB_Symbol.h"
#include "GDB_SymbolImageMap.h"
#include "GDB_WaypointImages.h"
#include "GDI_Exception.h"
#include "NOTIFICATION_Center.h"
#include "WIN_ResourceString.h"

namespace gdb {

const char* const cCustomWaypointSymbolChanged = "CustomWaypointSymbolChanged";

namespace gdb_waypoint_symbol_picker {

// With 16-pixel icons in 26-pixel cells, 5 pixels stay free on each side of an icon.
constexpr int gcCellSide = 26;
constexpr int gcImageSide = 16;
constexpr int gcVisibleRows = 10;
// The item data that carries a cell's tag, the image index of its symbol.
constexpr int gcTagRole = Qt::UserRole;

QPixmap PixmapOf(const cg::Image_t& image) {
  if (image.Empty()) return {};
  // This QImage constructor wraps the pixel buffer without copying it, so copy() detaches the
  // pixels from `image` before the pixmap is made.
  const QImage view(image.Data(), image.Width(), image.Height(), image.Stride(), QImage::Format_ARGB32_Premultiplied);
  return QPixmap::fromImage(view.copy());
}

// The symbol after `symbol` in the grid: 0 to 265, then the custom symbols that exist.
// -1 when none is left.
int NextSymbol(const WaypointImages_t& list, int symbol) {
  // Steps over the gap between the ranges: 264 gives 265, 265 gives max(266, 500) = 500, and 503
  // gives 504. From 500 on, the loop below skips numbers that have no custom symbol.
  int next = symbol < gcLastBuiltInSymbol ? symbol + 1 : std::max(symbol + 1, gcFirstCustomSymbol);
  if (next <= gcLastBuiltInSymbol) return next;
  for (; next <= gcLastCustomSymbol; ++next) {
    if (list.CustomSymbolExists(Symbol_t(next))) return next;
  }
  return -1;
}

}  // namespace gdb_waypoint_symbol_picker

SymbolPickerListener_t::~SymbolPickerListener_t() = default;

WaypointSymbolPicker_t::WaypointSymbolPicker_t(SymbolPickerListener_t* delegate, QWidget* parentWindow, int symbol)
    : mParentWindow(parentWindow), mSymbol(gcDefaultSymbol), mDelegate(delegate) {
  // mSymbol holds the default until the check passes. A throw here leaves nothing to clean up,
  // because the window is not built before showWindow.
  verifySymbolRange(symbol);
  mSymbol = symbol;
}

WaypointSymbolPicker_t::~WaypointSymbolPicker_t() {
  // The observer's lambda captures `this`, so it has to be gone before the object is. Deleting the
  // window also deletes the grid and the button, its children; a picker that was not shown deletes
  // a null pointer, which does nothing.
  notification::DefaultCenter().RemoveObserver(this);
  delete mWindow;
}

void WaypointSymbolPicker_t::verifySymbolRange(int symbol) {
  // Only real symbols: a number between the ranges would be stored in a waypoint that no
  // reader accepts.
  if (!IsValidSymbol(symbol)) BASE_THROW(base::except::OutOfRange_t, L"");
}

// The check comes first, so a throw keeps the old symbol. A sheet that is already open keeps its
// highlight until the next showWindow.
void WaypointSymbolPicker_t::setSymbol(int symbol) {
  verifySymbolRange(symbol);
  mSymbol = symbol;
}

void WaypointSymbolPicker_t::loadWindow() {
  using namespace gdb_waypoint_symbol_picker;
  mWindow = new QDialog(mParentWindow, Qt::Sheet);
  mWindow->setWindowModality(Qt::WindowModal);
  mWindow->setObjectName(QStringLiteral("WaypointSymbolPicker"));
  mSymbolMatrix = new QTableWidget(0, gcColumns, mWindow);
  mSymbolMatrix->horizontalHeader()->hide();
  mSymbolMatrix->verticalHeader()->hide();
  mSymbolMatrix->horizontalHeader()->setDefaultSectionSize(gcCellSide);
  mSymbolMatrix->verticalHeader()->setDefaultSectionSize(gcCellSide);
  mSymbolMatrix->setIconSize(QSize(gcImageSide, gcImageSide));
  mSymbolMatrix->setSelectionMode(QAbstractItemView::SingleSelection);
  mSymbolMatrix->setEditTriggers(QAbstractItemView::NoEditTriggers);
  mSymbolMatrix->setShowGrid(false);
  mSymbolMatrix->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Room for exactly 10 columns and 10 rows, 260 by 260 pixels of cells, plus the frame and the
  // width of the vertical scroll bar, so the bar doesn't cover the last column.
  mSymbolMatrix->setFixedSize(gcColumns * gcCellSide + 2 * mSymbolMatrix->frameWidth() +
                                  mSymbolMatrix->verticalScrollBar()->sizeHint().width(),
                              gcVisibleRows * gcCellSide + 2 * mSymbolMatrix->frameWidth());
  mCancelButton = new QPushButton(QStringLiteral("Cancel"), mWindow);
  // Push buttons in a QDialog are auto-default unless told otherwise, and Return could then press
  // Cancel while the user means to choose a cell.
  mCancelButton->setAutoDefault(false);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(mCancelButton);
  auto* layout = new QVBoxLayout(mWindow);
  layout->addWidget(mSymbolMatrix);
  layout->addLayout(buttons);

  // A click chooses at once; Return or Enter chooses the current cell.
  QObject::connect(mSymbolMatrix, &QAbstractItemView::clicked, mWindow,
                   [this](const QModelIndex& index) { symbolSelected(mSymbolMatrix, index); });
  QObject::connect(mSymbolMatrix, &QAbstractItemView::activated, mWindow,
                   [this](const QModelIndex& index) { symbolSelected(mSymbolMatrix, index); });
  QObject::connect(mCancelButton, &QPushButton::clicked, mWindow, [this] { cancelClicked(mCancelButton); });
  // Escape closes the sheet the same way as the cancel button.
  QObject::connect(mWindow, &QDialog::rejected, mWindow, [this] {
    // By now reject() has hidden the dialog itself; cancelClicked is still needed to set mClosing
    // and tell the listener.
    if (!mClosing) cancelClicked(mCancelButton);
  });

  rebuildSymbolList();
  notification::DefaultCenter().AddObserver(cCustomWaypointSymbolChanged, this,
                                            [this](const notification::Center_t::InfoPtr_t&) { rebuildSymbolList(); });
}

void WaypointSymbolPicker_t::rebuildSymbolList() {
  using namespace gdb_waypoint_symbol_picker;
  if (!mSymbolMatrix) return;
  glo::SmartPtr_t<const WaypointImages_t> list = ImageBroadcaster()->GetWaypointImageList();
  const int columns = mSymbolMatrix->columnCount();
  // The division is done in floating point so that a partly filled last row counts: 266 images in
  // 10 columns give 26.6, hence 27 rows, where integer division would give 26.
  const int rows = static_cast<int>(std::ceil(static_cast<float>(list->Count()) / static_cast<float>(columns)));
  // Rows are only ever added.
  if (mSymbolMatrix->rowCount() < rows) mSymbolMatrix->setRowCount(rows);

  const SymbolImageMap_t& names = SymbolImageMap();
  int symbol = 0;
  for (int row = 0; row < mSymbolMatrix->rowCount(); ++row) {
    for (int column = 0; column < columns; ++column) {
      // Items are created on the first fill and reused by later rebuilds; setItem hands their
      // ownership to the table.
      QTableWidgetItem* cell = mSymbolMatrix->item(row, column);
      if (!cell) {
        cell = new QTableWidgetItem;
        mSymbolMatrix->setItem(row, column, cell);
      }
      // No symbol is left, so the cell is disabled, which symbolSelected and the search in
      // showWindow both test for. Skipping the rest also matters because NextSymbol(-1) would give
      // 0 and start the sequence again.
      if (symbol < 0) {
        cell->setFlags(Qt::NoItemFlags);
        continue;
      }
      // Set before the try block, so a symbol whose image fails can still be chosen.
      cell->setData(gcTagRole, static_cast<int>(list->SymbolToImageIndex(Symbol_t(symbol))));
      cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
      try {
        auto item = list->ImageItem(Symbol_t(symbol));
        // Thrown to the handler just below, so a missing image is treated like an invalid one.
        if (!item) BASE_THROW(gdi::InvalidImage_t, L"No image for symbol " + std::to_wstring(symbol));
        cell->setIcon(QIcon(PixmapOf(item->Image().Image())));
        auto name = names.find(Symbol_t(symbol));
        if (name != names.end()) {
          cell->setToolTip(QString::fromStdWString(win::ResourceString(L"gdb", name->second, __FILE__, __LINE__)));
        }
      } catch (const gdi::InvalidImage_t&) {
        // This cell keeps its tag but shows no image or name; the rest is still filled.
      }
      symbol = NextSymbol(*list, symbol);
    }
  }
}

void WaypointSymbolPicker_t::showWindow() {
  if (!mWindow) loadWindow();
  // Must be cleared on each showing, since the previous answer left it set and clicks would be
  // ignored. open() returns at once; the answer arrives later through the listener.
  mClosing = false;
  mWindow->open();

  glo::SmartPtr_t<const WaypointImages_t> list = ImageBroadcaster()->GetWaypointImageList();
  const int index = static_cast<int>(list->SymbolToImageIndex(Symbol_t(mSymbol)));
  const int columns = mSymbolMatrix->columnCount();
  mSymbolMatrix->clearSelection();
  // The previous highlight stands in if the search below finds no matching cell.
  long row = mHighlightedRow;
  long column = mHighlightedCol;
  // Built-in symbols fill the grid in index order, so division finds the cell: 141 gives row 14,
  // column 1. The place of a custom symbol depends on which others exist, so its tag has to be
  // searched for.
  if (mSymbol <= gcLastBuiltInSymbol) {
    row = index / columns;
    column = index % columns;
  } else {
    bool found = false;
    for (int r = 0; r < mSymbolMatrix->rowCount() && !found; ++r) {
      for (int c = 0; c < columns && !found; ++c) {
        const QTableWidgetItem* cell = mSymbolMatrix->item(r, c);
        if (cell && (cell->flags() & Qt::ItemIsEnabled) && cell->data(gdb_waypoint_symbol_picker::gcTagRole).toInt() == index) {
          row = r;
          column = c;
          found = true;
        }
      }
    }
  }
  mHighlightedRow = row;
  mHighlightedCol = column;
  mSymbolMatrix->setCurrentCell(static_cast<int>(row), static_cast<int>(column));
  // Scrolling to two rows further down keeps some rows visible below the highlight: row 14 scrolls
  // to 16, while row 26 of 27 is held at 26, the last one.
  const int visibleRow = static_cast<int>(std::min<long>(row + 2, mSymbolMatrix->rowCount() - 1));
  mSymbolMatrix->scrollToItem(mSymbolMatrix->item(visibleRow, 0));
  mSymbolMatrix->setFocus();
}

void WaypointSymbolPicker_t::symbolSelected(QObject* sender, const QModelIndex& index) {
  // Some styles activate an item on a single click, so `activated` can follow `clicked` for the
  // same press; the flag drops the second signal.
  if (mClosing || !index.isValid()) return;
  const QTableWidgetItem* cell = mSymbolMatrix->item(index.row(), index.column());
  if (!cell || !(cell->flags() & Qt::ItemIsEnabled)) return;
  glo::SmartPtr_t<const WaypointImages_t> list = ImageBroadcaster()->GetWaypointImageList();
  const Symbol_t chosen = list->ImageIndexToSymbol(cell->data(gdb_waypoint_symbol_picker::gcTagRole).toUInt());
  // Checked before anything changes: a throw leaves the old symbol in place and the sheet open.
  verifySymbolRange(chosen);
  mSymbol = chosen;
  // The new symbol is stored and the sheet closed before the call, since the listener reads
  // symbol() from its callback.
  closeSheet();
  if (mDelegate) mDelegate->waypointSymbolSelected(sender);
}

void WaypointSymbolPicker_t::cancelClicked(QObject* sender) {
  if (mClosing) return;
  closeSheet();
  if (mDelegate) mDelegate->waypointSymbolCancelled(sender);
}

void WaypointSymbolPicker_t::closeSheet() {
  // Set before hiding, so that a signal arriving while the sheet goes away is ignored.
  mClosing = true;
  mWindow->hide();
}

}  // namespace gdb
