// Row drawing for tables: a row with a flat or gradient selection shape and an optional
// background colour, and a row of a grouped table whose rows join into rounded boxes. A
// table's item delegate paints its rows through these. Main thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "AK_Geometry.h"
#include "BASE_Geometry.h"

class QPainter;

class GUITableRowView {
 public:
  using Color_t = base::graphics::Color_t;

  static GUITableRowView GradientSelectionRow(const Color_t& top, const Color_t& bottom,
                                              const std::optional<Color_t>& stroke, double cornerRadius,
                                              const std::optional<Color_t>& background);
  static GUITableRowView FlatSelectionRow(const Color_t& fill, const std::optional<Color_t>& stroke,
                                          double cornerRadius, const std::optional<Color_t>& background);

  // The row's bounds, top-down (the row is flipped).
  void setBounds(const ak::Rect_t& bounds) { mBounds = bounds; }
  const ak::Rect_t& bounds() const { return mBounds; }

  // A rounded rectangle of the bounds: the gradient (top colour at the top) or the flat
  // colour, then the outline when there is a stroke colour.
  void drawSelectionInRect(QPainter& painter, const ak::Rect_t& dirty) const;
  // The background colour over the bounds, when there is one.
  void drawBackgroundInRect(QPainter& painter, const ak::Rect_t& dirty) const;

  const std::optional<Color_t>& selectionColor() const { return mSelColor; }
  const std::optional<Color_t>& backgroundColor() const { return mBgColor; }

 private:
  GUITableRowView() = default;
  std::optional<std::pair<Color_t, Color_t>> mSelGradient;
  std::optional<Color_t> mSelColor;
  std::optional<Color_t> mSelStrokeColor;
  double mSelCornerRadius = 0;
  std::optional<Color_t> mBgColor;
  ak::Rect_t mBounds;
};

class GUIGroupedTableRowView {
 public:
  using Color_t = base::graphics::Color_t;

  // The row's place in its group.
  enum Type_t : int32_t { kSingle = 0, kFirst = 1, kMiddle = 2, kLast = 3 };
  static constexpr uint64_t kGridNone = 0;
  static constexpr uint64_t kGridDashedHorizontal = 8;
  static constexpr double kInset = 2.5;

  GUIGroupedTableRowView(int32_t type, const Color_t& fill, const Color_t& selectedFill, const Color_t& stroke,
                         double cornerRadius, uint64_t gridStyle);

  int32_t type() const { return mType; }
  void setType(int32_t type) { mType = type; }
  void setFloating(bool floating) { mFloating = floating; }
  void setBounds(const ak::Rect_t& bounds) { mBounds = bounds; }
  const ak::Rect_t& bounds() const { return mBounds; }

  // The rounded box of the row, stretched beyond the row where the group goes on.
  ak::Rect_t boxRect() const;
  // The separator line at the row's top edge (two points), or nothing.
  std::vector<ak::Point_t> separator() const;
  bool separatorDashed() const { return mGridStyle == kGridDashedHorizontal; }

  // Nothing is drawn without an active painter.
  void drawWithFillColor(QPainter* painter, const Color_t& fill) const;
  void drawBackgroundInRect(QPainter& painter, const ak::Rect_t& dirty) const;
  void drawSelectionInRect(QPainter& painter, const ak::Rect_t& dirty) const;

 private:
  int32_t EffectiveType() const { return mFloating ? kMiddle : mType; }

  Color_t mBgColor;
  Color_t mSelBgColor;
  Color_t mStrokeColor;
  double mCornerRadius;
  uint64_t mGridStyle;
  int32_t mType;
  bool mFloating = false;
  ak::Rect_t mBounds;
};
