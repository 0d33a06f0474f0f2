#include "CW_ClipLibraryViews.h"

#include <QColor>
#include <QPainter>
#include <QSplitter>
#include <QWidget>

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
