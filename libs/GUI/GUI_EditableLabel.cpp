/*
 * Switches a line edit between a plain label and an edit field, driven by focus. Gaining focus
 * applies the editing look; losing it, or Qt's editingFinished signal, restores the look that
 * awakeFromNib() remembered. Both ending paths can fire for one edit, so mEditing lets just the
 * first of them do the work.
 */
#include "GUI_EditableLabel.h"

#include <QFocusEvent>
#include <QFont>
#include <QLineEdit>
#include <QPalette>
#include <QPointer>

#include "AK_Qt.h"

class GUIEditableLabelWidget : public QLineEdit {
 public:
  GUIEditableLabelWidget(GUIEditableLabel* owner, const QString& text, QWidget* parent)
      : QLineEdit(text, parent), mOwner(owner) {}
  GUIEditableLabel* mOwner;

 protected:
  void focusInEvent(QFocusEvent* event) override {
    if (mOwner) mOwner->becomeFirstResponder();
    QLineEdit::focusInEvent(event);
  }
  void focusOutEvent(QFocusEvent* event) override {
    // The base class may emit editingFinished here, which already ends the edit; the check below
    // then finds mEditing false.
    QLineEdit::focusOutEvent(event);
    if (mOwner && mOwner->isEditingLook()) mOwner->textDidEndEditing();
  }
};

struct GUIEditableLabel::Impl_t {
  QPointer<GUIEditableLabelWidget> widget;
  QPalette origPalette;
  bool origDrawsBackground = false;
  bool origBordered = false;
  double origFontSize = 13;
};

GUIEditableLabel::GUIEditableLabel(const std::wstring& text, QWidget* parent) : mImpl(std::make_unique<Impl_t>()) {
  auto* widget = new GUIEditableLabelWidget(this, ak::ToQString(text), parent);
  widget->setFrame(false);
  widget->setAutoFillBackground(false);
  mImpl->widget = widget;
  QObject::connect(widget, &QLineEdit::editingFinished, widget, [this] {
    if (mEditing) textDidEndEditing();
  });
  awakeFromNib();
}

GUIEditableLabel::~GUIEditableLabel() {
  if (mImpl->widget) {
    mImpl->widget->mOwner = nullptr;
    delete mImpl->widget.data();
  }
}

QLineEdit* GUIEditableLabel::view() const { return mImpl->widget.data(); }

// Call this while the label has its resting look, since whatever is set now is what every later
// edit returns to.
void GUIEditableLabel::awakeFromNib() {
  QLineEdit* field = view();
  mImpl->origPalette = field->palette();
  mImpl->origDrawsBackground = field->autoFillBackground();
  mImpl->origBordered = field->hasFrame();
  // pointSizeF() is -1 for a font sized in pixels; 13 then stands in.
  mImpl->origFontSize = field->font().pointSizeF() > 0 ? field->font().pointSizeF() : 13;
}

void GUIEditableLabel::becomeFirstResponder() {
  QLineEdit* field = view();
  mEditing = true;
  field->setFrame(true);
  QPalette white = field->palette();
  white.setColor(QPalette::Base, Qt::white);
  white.setColor(QPalette::Window, Qt::white);
  white.setColor(QPalette::Text, Qt::black);
  field->setPalette(white);
  field->setAutoFillBackground(true);
  QFont font = QFont();
  // A 13 point label is edited at 8 points; a 4 point one stops at 1, as Qt needs a size above
  // zero.
  font.setPointSizeF(std::max(1.0, mImpl->origFontSize - 5));
  field->setFont(font);
}

void GUIEditableLabel::textDidEndEditing() {
  QLineEdit* field = view();
  // Cleared before clearFocus() below, whose focus-out event would otherwise enter this method
  // again.
  mEditing = false;
  field->setFrame(mImpl->origBordered);
  field->setPalette(mImpl->origPalette);
  field->setAutoFillBackground(mImpl->origDrawsBackground);
  QFont font = QFont();
  font.setPointSizeF(mImpl->origFontSize);
  field->setFont(font);
  field->deselect();
  if (field->hasFocus()) field->clearFocus();
}
