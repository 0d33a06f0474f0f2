/*
 * Paints table rows through a QPainter in two styles. A plain row gets its colours from one of two
 * factories, then draws a rounded selection shape and an optional background over its stored
 * bounds. A grouped row draws a rounded box that can reach past the row's edges and is clipped to
 * them, so neighbouring rows look like one box. Its background and selection share one routine and
 * differ in the fill colour. Drawing reads the stored bounds, so setBounds has to come first.
 */
#include "GUI_TableRowView.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace gui_table_row_view {

// QColor takes integer channels from 0 to 255, so the colours passed in must use that scale.
QColor ToQColor(const base::graphics::Color_t& color) { return QColor(color.r, color.g, color.b, color.a); }
QRectF ToQRect(const ak::Rect_t& r) { return QRectF(r.origin.x, r.origin.y, r.size.width, r.size.height); }

}  // namespace gui_table_row_view

// Leaves mSelColor empty, so selectionColor() answers nothing for a gradient row.
GUITableRowView GUITableRowView::GradientSelectionRow(const Color_t& top, const Color_t& bottom,
                                                      const std::optional<Color_t>& stroke, double cornerRadius,
                                                      const std::optional<Color_t>& background) {
  GUITableRowView row;
  row.mSelGradient = std::make_pair(top, bottom);
  row.mSelStrokeColor = stroke;
  row.mSelCornerRadius = cornerRadius;
  row.mBgColor = background;
  return row;
}

GUITableRowView GUITableRowView::FlatSelectionRow(const Color_t& fill, const std::optional<Color_t>& stroke,
                                                  double cornerRadius, const std::optional<Color_t>& background) {
  GUITableRowView row;
  row.mSelColor = fill;
  row.mSelStrokeColor = stroke;
  row.mSelCornerRadius = cornerRadius;
  row.mBgColor = background;
  return row;
}

void GUITableRowView::drawSelectionInRect(QPainter& painter, const ak::Rect_t&) const {
  using namespace gui_table_row_view;
  const QRectF bounds = ToQRect(mBounds);
  QPainterPath shape;
  shape.addRoundedRect(bounds, mSelCornerRadius, mSelCornerRadius);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  if (mSelGradient) {
    // The gradient is laid out in painter coordinates, not relative to the shape: a row at y 40
    // with height 20 blends from 40 to 60.
    QLinearGradient gradient(0, bounds.top(), 0, bounds.bottom());
    gradient.setColorAt(0, ToQColor(mSelGradient->first));
    gradient.setColorAt(1, ToQColor(mSelGradient->second));
    painter.fillPath(shape, gradient);
  } else if (mSelColor) {
    painter.fillPath(shape, ToQColor(*mSelColor));
  }
  // Stroked after the fill, because the pen is centred on the edge and the fill would cover its
  // inner half.
  if (mSelStrokeColor) painter.strokePath(shape, QPen(ToQColor(*mSelStrokeColor), 1));
  painter.restore();
}

void GUITableRowView::drawBackgroundInRect(QPainter& painter, const ak::Rect_t&) const {
  if (mBgColor) painter.fillRect(gui_table_row_view::ToQRect(mBounds), gui_table_row_view::ToQColor(*mBgColor));
}

// ---- Grouped rows ----

GUIGroupedTableRowView::GUIGroupedTableRowView(int32_t type, const Color_t& fill, const Color_t& selectedFill,
                                               const Color_t& stroke, double cornerRadius, uint64_t gridStyle)
    : mBgColor(fill),
      mSelBgColor(selectedFill),
      mStrokeColor(stroke),
      mCornerRadius(cornerRadius),
      mGridStyle(gridStyle),
      mType(type) {}

// Stretching by the radius plus the inset puts the rounded corners just outside the row, where the
// clip hides them. With bounds 200 by 20 at the origin and radius 5, r is 7.5: a middle row's box
// runs from y -5 to 25, so only its straight sides show. A single row, or an unknown type, keeps
// the inset box from 2.5 to 17.5.
ak::Rect_t GUIGroupedTableRowView::boxRect() const {
  const double r = mCornerRadius + kInset;
  ak::Rect_t box = ak::MakeRect(mBounds.origin.x + kInset, mBounds.origin.y + kInset, mBounds.size.width - 2 * kInset,
                                mBounds.size.height - 2 * kInset);
  switch (EffectiveType()) {
    case kLast:  // the top corners above the row
      box.origin.y -= r;
      box.size.height += r;
      break;
    case kMiddle:  // both pairs of corners outside
      box.origin.y -= r;
      box.size.height += 2 * r;
      break;
    case kFirst:  // the bottom corners below the row
      box.size.height += r;
      break;
    default:
      break;
  }
  return box;
}

// The points are relative to the row's origin. Only rows with a neighbour above get a line, so two
// adjoining rows never both draw one; a floating row counts as a middle one.
std::vector<ak::Point_t> GUIGroupedTableRowView::separator() const {
  const int32_t type = EffectiveType();
  if (mGridStyle == kGridNone || (type != kMiddle && type != kLast)) return {};
  return {{kInset, 0}, {mBounds.size.width - kInset, 0}};
}

void GUIGroupedTableRowView::drawWithFillColor(QPainter* painter, const Color_t& fill) const {
  using namespace gui_table_row_view;
  if (!painter || !painter->isActive()) return;
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  // Rows outside the box are clipped by the row itself.
  painter->setClipRect(ToQRect(mBounds), Qt::IntersectClip);
  QPainterPath box;
  box.addRoundedRect(ToQRect(boxRect()), mCornerRadius, mCornerRadius);
  painter->fillPath(box, ToQColor(fill));
  painter->strokePath(box, QPen(ToQColor(mStrokeColor), 1));
  const auto line = separator();
  if (!line.empty()) {
    // Dash lengths are in pen widths, so with width 1 this is 2 units on and 2 off.
    QPen pen(ToQColor(mStrokeColor), 1);
    if (separatorDashed()) pen.setDashPattern({2, 2});
    painter->setPen(pen);
    painter->drawLine(QPointF(mBounds.origin.x + line[0].x, mBounds.origin.y + line[0].y),
                      QPointF(mBounds.origin.x + line[1].x, mBounds.origin.y + line[1].y));
  }
  painter->restore();
}

void GUIGroupedTableRowView::drawBackgroundInRect(QPainter& painter, const ak::Rect_t& dirty) const {
  painter.fillRect(gui_table_row_view::ToQRect(dirty), gui_table_row_view::ToQColor(mBgColor));
  drawWithFillColor(&painter, mBgColor);
}

// Repeats the whole box over the background, because the new fill also covers the outline and
// separator drawn there.
void GUIGroupedTableRowView::drawSelectionInRect(QPainter& painter, const ak::Rect_t&) const {
  drawWithFillColor(&painter, mSelBgColor);
}
