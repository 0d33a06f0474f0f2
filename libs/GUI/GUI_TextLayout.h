// Text measuring shared by the kit's source files (brings the toolkit's headers: for .cpp
// files only).
#pragma once

#include <QFont>
#include <QString>

#include "GUI_TextAttributes.h"

namespace gui {

// The font of the attributes over `base` (the family and size they give replace its own).
QFont FontFromAttributes(const TextAttributes_t& attributes, const QFont& base);
// The system's label font at the size.
QFont LabelFont(double pointSize);
// The height of the text wrapped to `width` with the font (plain text, no margins).
double WrappedTextHeight(const QString& text, const QFont& font, double width);

}  // namespace gui
