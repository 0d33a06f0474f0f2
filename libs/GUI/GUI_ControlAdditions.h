// Fitting texts into controls: the size a control needs for its text, sizing a control to
// its text while an edge or the centre stays, and shrinking a font until a text fits.
//
// A control is a label or text field (QLabel, QLineEdit), a button (QAbstractButton) or any
// other widget (measured by its size hint). Frames have y up (AK_Geometry.h). Main thread.
#pragma once

#include <string>

#include "AK_Geometry.h"

class QTextEdit;
class QWidget;

namespace gui {
struct TextAttributes_t;
}

struct NSControlTalvexAdditions {
  // The size the control's text needs within `bounds`: a wrapping label wraps to the
  // bounds' width; other texts stay on one line.
  static ak::Size_t cellSizeForBounds(const QWidget* control, const ak::Size_t& bounds);
  // cellSizeForBounds for (frame width, 10000), both rounded up to whole points.
  static ak::Size_t optimalSizeHeightFlexible(const QWidget* control);
  // cellSizeForBounds for (10000, frame height), not rounded.
  static ak::Size_t optimalSizeWidthFlexible(const QWidget* control);
  // One line: whether the width-flexible width exceeds the frame's width; otherwise
  // whether the height-flexible height exceeds the frame's height.
  static bool isTextClipping(const QWidget* control, bool singleLine);
  // Sizes the control to its cell size for unlimited bounds.
  static void sizeToFit(QWidget* control);
  // Sizes the control to fit, adds twice the paddings and places the result with
  // GUIUtilities::frameFromOldFrame on the frame it had.
  static void sizeToFitWithAlignment(QWidget* control, unsigned alignment, double widthPadding = 0,
                                     double heightPadding = 0);
  // Keeps the font's family and lowers its size from `maximum` in steps of 0.1 while the
  // text clips and the size is above `minimum`; a text that still clips is logged unless
  // `suppressClippingWarningLog`.
  static void autosizeFontWithMaximumFontSize(QWidget* control, double maximum, double minimum, bool singleLine,
                                              bool suppressClippingWarningLog = false);
  // Sets the title (buttons) or text in the system's label font at the largest size, in
  // steps of 0.1 below `maximum` and not below `minimum`, whose width fits the control's
  // width less `padding`. The attributes' colour is kept; their font is replaced.
  static void setAutoSizedTitle(QWidget* control, const std::wstring& title, const gui::TextAttributes_t* attributes,
                                double maximum, double minimum, double padding);
  // The control's text: the title of a button, else its string value.
  static std::wstring text(const QWidget* control);
};

struct NSTextViewTalvexAdditions {
  // Fills the text view with the text at the largest size, in whole points from its font's
  // size down to `minimum`, whose wrapped height fits `rect`, aligned as the view is.
  static void setAutoSizedStringValue(QTextEdit* view, const std::wstring& text, const ak::Rect_t& rect,
                                      double minimum);
};
