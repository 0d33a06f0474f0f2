// The program's named colours: the fill of selected items on the timeline and in the clip
// strip, the timeline's normal fill, and the selection of the rows of the library outlines.
// The components are single-precision constants widened to doubles.
#pragma once

class QPainter;
class QRect;

namespace cw {

struct PaletteColor_t {
  double red = 0;
  double green = 0;
  double blue = 0;
  double alpha = 1;
};

inline constexpr PaletteColor_t appSelectionColor() {
  return {static_cast<double>(0.08f), static_cast<double>(0.62f), static_cast<double>(0.60f), 1.0};
}
inline constexpr PaletteColor_t timelineForegroundColor() {
  return {static_cast<double>(0.30f), static_cast<double>(0.30f), static_cast<double>(0.30f), 1.0};
}

}  // namespace cw

// The row of the clip library's date outline and of the overlay catalogue's outline: a
// selected row fills its whole width with the selection colour, or with the emphasized
// one while its outline has the keyboard focus in the active window.
class LibraryOutlineRowView {
 public:
  static constexpr cw::PaletteColor_t selectionColor() {
    return {static_cast<double>(0.45f), static_cast<double>(0.45f), static_cast<double>(0.45f), 1.0};
  }
  static constexpr cw::PaletteColor_t emphasizedSelectionColor() {
    return {static_cast<double>(0.04f), static_cast<double>(0.56f), static_cast<double>(0.57f), 1.0};
  }
  // Fills `rowBounds` (the row's whole bounds) when the row is selected; an unselected row
  // draws no selection.
  static void drawSelectionInRect(QPainter& painter, const QRect& rowBounds, bool selected, bool emphasized);
};
