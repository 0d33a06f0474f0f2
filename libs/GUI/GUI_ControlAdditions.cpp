/*
 * Measures the room a widget needs for its text, and uses that to resize the widget or shrink its
 * font until the text fits. cellSizeForBounds is the root: the two flexible sizes call it with one
 * side taken from the widget and the other left open, isTextClipping compares their result with
 * the widget's present size, and autosizeFontWithMaximumFontSize repeats that test after each
 * step. These measures read the font and text held by the widget, so both must be set first.
 * setAutoSizedTitle and setAutoSizedStringValue instead measure the string they are given and then
 * put it into the widget.
 */
#include "GUI_ControlAdditions.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextEdit>

#include <cmath>

#include "AK_Qt.h"
#include "BASE_System.h"
#include "GUI_TextLayout.h"
#include "GUI_Utilities.h"

namespace gui_control_additions {

// Passed as the length of a side that may grow freely; a wrapping label given this width breaks
// only at its own line breaks unless a line is longer still.
constexpr double kUnbounded = 10000;
constexpr size_t kLoggedCharacters = 25;

ak::Size_t SizeOf(const QSize& size) {
  return ak::Size_t{static_cast<double>(size.width()), static_cast<double>(size.height())};
}

// The text of a label laid out in `bounds`, plus the label's margins.
ak::Size_t LabelCellSize(const QLabel* label, const ak::Size_t& bounds) {
  // The margins lie inside the bounds, so they are taken off before the layout and added back to
  // the result. With a margin of 4, no contents margins and bounds 100 wide, the text wraps at 92
  // and 8 is added to the width it used.
  const QMargins margins = label->contentsMargins();
  const double extraWidth = margins.left() + margins.right() + 2 * label->margin();
  const double extraHeight = margins.top() + margins.bottom() + 2 * label->margin();
  const QFontMetricsF metrics(label->font());
  int flags = Qt::AlignLeft | Qt::AlignTop;
  if (label->wordWrap()) flags |= Qt::TextWordWrap;
  // Bounds smaller than the margins leave a room of 0, not a negative one.
  const QRectF room(0, 0, std::max(0.0, bounds.width - extraWidth), std::max(0.0, bounds.height - extraHeight));
  const QRectF used = metrics.boundingRect(room, flags, label->text());
  return ak::Size_t{used.width() + extraWidth, used.height() + extraHeight};
}

// Takes no bounds because a line edit does not wrap. The text's advance and the font's height grow
// by the text margins and a fixed 4 by 2, and the style then adds what it needs around them.
ak::Size_t LineEditCellSize(const QLineEdit* field) {
  const QFontMetricsF metrics(field->font());
  QStyleOptionFrame option;
  option.initFrom(field);
  // A field without a frame passes 0, so the style is not asked to make room for a border.
  option.lineWidth = field->hasFrame() ? field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, field) : 0;
  const QMargins margins = field->textMargins();
  const QSize text(static_cast<int>(std::ceil(metrics.horizontalAdvance(field->text()))) + margins.left() +
                       margins.right() + 4,
                   static_cast<int>(std::ceil(metrics.height())) + margins.top() + margins.bottom() + 2);
  return SizeOf(field->style()->sizeFromContents(QStyle::CT_LineEdit, &option, text, field));
}

void SetControlFont(QWidget* control, const QFont& font) { control->setFont(font); }

}  // namespace gui_control_additions

using namespace gui_control_additions;

ak::Size_t NSControlTalvexAdditions::cellSizeForBounds(const QWidget* control, const ak::Size_t& bounds) {
  if (!control) return {};
  if (auto* label = qobject_cast<const QLabel*>(control)) return LabelCellSize(label, bounds);
  if (auto* field = qobject_cast<const QLineEdit*>(control)) return LineEditCellSize(field);
  // Buttons end here too, since neither cast matches them. The bounds play no part, and a widget
  // that overrides sizeHint, as GUICustomButton's does, is measured with its padding included.
  return SizeOf(control->sizeHint());
}

ak::Size_t NSControlTalvexAdditions::optimalSizeHeightFlexible(const QWidget* control) {
  if (!control) return {};
  const ak::Size_t size = cellSizeForBounds(control, ak::Size_t{static_cast<double>(control->width()), kUnbounded});
  // Rounding up does not change the outcome of isTextClipping, because a widget's height is a
  // whole number: 20.3 and 21 both exceed 20.
  return ak::Size_t{std::ceil(size.width), std::ceil(size.height)};
}

ak::Size_t NSControlTalvexAdditions::optimalSizeWidthFlexible(const QWidget* control) {
  if (!control) return {};
  return cellSizeForBounds(control, ak::Size_t{kUnbounded, static_cast<double>(control->height())});
}

bool NSControlTalvexAdditions::isTextClipping(const QWidget* control, bool singleLine) {
  if (!control) return false;
  // The comparison is strict, so a text that fills the width exactly does not clip.
  if (singleLine) return optimalSizeWidthFlexible(control).width > control->width();
  return optimalSizeHeightFlexible(control).height > control->height();
}

void NSControlTalvexAdditions::sizeToFit(QWidget* control) {
  if (!control) return;
  const ak::Size_t size = cellSizeForBounds(control, ak::Size_t{kUnbounded, kUnbounded});
  ak::SetFrameSize(control, ak::Size_t{std::ceil(size.width), std::ceil(size.height)});
}

void NSControlTalvexAdditions::sizeToFitWithAlignment(QWidget* control, unsigned alignment, double widthPadding,
                                                      double heightPadding) {
  if (!control) return;
  // Must be read before sizeToFit, which replaces the frame that the alignment refers to.
  const ak::Rect_t old = ak::Frame(control);
  sizeToFit(control);
  ak::Size_t size = ak::Frame(control).size;
  // The padding counts once per side: a widthPadding of 5 makes the control 10 wider.
  size.width += 2 * widthPadding;
  size.height += 2 * heightPadding;
  ak::SetFrame(control, GUIUtilities::frameFromOldFrame(old, size, alignment));
}

// A null control, or one of another kind, fails the three casts and gives an empty string.
std::wstring NSControlTalvexAdditions::text(const QWidget* control) {
  if (auto* button = qobject_cast<const QAbstractButton*>(control)) return ak::ToWString(button->text());
  if (auto* label = qobject_cast<const QLabel*>(control)) return ak::ToWString(label->text());
  if (auto* field = qobject_cast<const QLineEdit*>(control)) return ak::ToWString(field->text());
  return {};
}

void NSControlTalvexAdditions::autosizeFontWithMaximumFontSize(QWidget* control, double maximum, double minimum,
                                                               bool singleLine, bool suppressClippingWarningLog) {
  if (!control) return;
  QFont font = control->font();
  // Starts from the maximum whatever size the control has now, so a text shrunk by an earlier call
  // can grow again.
  double size = maximum;
  font.setPointSizeF(size);
  // isTextClipping measures with the control's own font, so a size has to be set on the control
  // before it can be tested.
  SetControlFont(control, font);
  while (isTextClipping(control, singleLine) && size > minimum) {
    size -= 0.1;
    font.setPointSizeF(size);
    SetControlFont(control, font);
  }
  // The loop also ends when the minimum is reached, so the test is repeated to tell a fit from
  // giving up.
  if (isTextClipping(control, singleLine) && !suppressClippingWarningLog) {
    std::wstring shown = text(control);
    if (shown.size() > kLoggedCharacters) shown = shown.substr(0, kLoggedCharacters) + L"...";
    base::system::Log(1, L"autosize font point size minimum reached, may have clipping for \"" + shown + L"\"");
  }
}

void NSControlTalvexAdditions::setAutoSizedTitle(QWidget* control, const std::wstring& title,
                                                 const gui::TextAttributes_t* attributes, double maximum,
                                                 double minimum, double padding) {
  if (!control) return;
  const double available = control->width() - padding;
  const QString text = ak::ToQString(title);
  double size = maximum;
  double width = 0;
  do {
    // Lowered before the first measurement, so a maximum of 13 is first tried at 12.9.
    size -= 0.1;
    width = QFontMetricsF(gui::LabelFont(size)).horizontalAdvance(text);
  } while (width > available && size >= minimum);
  // The loop can leave one step under the minimum, for example with 8.9 for 9; the minimum is then
  // used whether or not the text fits.
  if (size < minimum) size = minimum;
  control->setFont(gui::LabelFont(size));
  if (attributes && attributes->foregroundColor) {
    const base::graphics::Color_t& c = *attributes->foregroundColor;
    QPalette palette = control->palette();
    const QColor color(c.r, c.g, c.b, c.a);
    // Labels, buttons and line edits take their text colour from different palette roles, so the
    // colour goes into all three.
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::ButtonText, color);
    palette.setColor(QPalette::Text, color);
    control->setPalette(palette);
  }
  if (auto* button = qobject_cast<QAbstractButton*>(control)) {
    button->setText(text);
  } else if (auto* label = qobject_cast<QLabel*>(control)) {
    label->setText(text);
  } else if (auto* field = qobject_cast<QLineEdit*>(control)) {
    field->setText(text);
  }
}

void NSTextViewTalvexAdditions::setAutoSizedStringValue(QTextEdit* view, const std::wstring& text,
                                                        const ak::Rect_t& rect, double minimum) {
  if (!view) return;
  QFont font = view->font();
  // Qt reports -1 as the point size of a font set in pixels, which would skip the loop below.
  if (font.pointSizeF() <= 0) font = gui::LabelFont(12);
  // Read before the text is replaced, and applied again to the whole new document at the end.
  const Qt::Alignment alignment = view->alignment();
  const QString string = ak::ToQString(text);
  double size = font.pointSizeF();
  while (size > minimum) {
    // The fraction is dropped and the test below is strict: a height of 40.7 counts as 40, which
    // fits a rectangle of 40.5 but not one of 40.
    const double height = std::trunc(gui::WrappedTextHeight(string, font, rect.size.width));
    if (rect.size.height > height) break;
    size -= 1;
    // The view's own font is kept only if the text fits at once; from the first step down the
    // label font takes its place.
    font = gui::LabelFont(size);
  }
  view->setPlainText(string);
  QTextCursor cursor(view->document());
  // The formats are merged into the selection, so it must span the whole document for each
  // paragraph to get the font and alignment.
  cursor.select(QTextCursor::Document);
  QTextCharFormat format;
  format.setFont(font);
  cursor.mergeCharFormat(format);
  QTextBlockFormat block;
  block.setAlignment(alignment);
  cursor.mergeBlockFormat(block);
}
