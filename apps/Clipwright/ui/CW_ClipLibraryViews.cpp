/*
 * Builds a horizontal splitter whose panes cannot be collapsed, and fills the backgrounds of
 * selected items and outline rows. The fills go straight to the painter passed in; the only state
 * kept is the pair of row colours.
 */
#include "CW_ClipLibraryViews.h"

#include <QColor>
#include <QPainter>
#include <QSplitter>
#include <QWidget>

#include "CW_AppPalette.h"

QSplitter* ClipCollectionSplitView::Make(QWidget* parent) {
  auto* split = new QSplitter(Qt::Horizontal, parent);
  split->setObjectName(QStringLiteral("ClipCollectionSplitView"));
  split->setHandleWidth(kDividerThickness);
  split->setChildrenCollapsible(false);
  return split;
}

void SelectableItemView::drawSelectionBackgroundInRect(QPainter& painter, const ak::Rect_t&) {
  // The whole view, not only the part being redrawn, so the colour never shows seams.
  if (QWidget* widget = view()) {
    painter.fillRect(widget->rect(), QColor::fromRgbF(kSelectionRed, kSelectionGreen, kSelectionBlue, 1.0));
  }
}

// An unselected row is left untouched. Both colours are read when the first selected row is drawn,
// whichever of them that row needs, so a later palette change does not show here.
void LibraryOutlineRowView::drawSelectionInRect(QPainter& painter, const QRect& rowBounds, bool selected,
                                                bool emphasized) {
  if (!selected) return;
  // Made once, on first use, and kept for the program's life.
  static const QColor selection = [] {
    const cw::PaletteColor_t c = selectionColor();
    return QColor::fromRgbF(float(c.red), float(c.green), float(c.blue), float(c.alpha));
  }();
  static const QColor emphasizedSelection = [] {
    const cw::PaletteColor_t c = emphasizedSelectionColor();
    return QColor::fromRgbF(float(c.red), float(c.green), float(c.blue), float(c.alpha));
  }();
  painter.fillRect(rowBounds, emphasized ? emphasizedSelection : selection);
}
