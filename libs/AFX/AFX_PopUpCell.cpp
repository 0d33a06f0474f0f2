#include "AFX_PopUpCell.h"

#include <QComboBox>
#include <QStyleOptionComboBox>
#include <QStylePainter>

namespace afx_popup_cell {

class NarrowTitleComboBox : public QComboBox {
 public:
  using QComboBox::QComboBox;

 protected:
  void paintEvent(QPaintEvent*) override {
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    const QRect& frame = option.rect;
    const ak::Rect_t interior =
        AFX_PopUpCell::InteriorFrame(ak::MakeRect(frame.x(), frame.y(), frame.width(), frame.height()));
    option.rect = QRect(static_cast<int>(interior.origin.x), static_cast<int>(interior.origin.y),
                        static_cast<int>(interior.size.width), static_cast<int>(interior.size.height));
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
  }
};

}  // namespace afx_popup_cell

ak::Rect_t AFX_PopUpCell::InteriorFrame(const ak::Rect_t& frame) {
  return ak::MakeRect(frame.origin.x, frame.origin.y, frame.size.width - kTitleInset, frame.size.height);
}

QComboBox* AFX_PopUpCell::Make(QWidget* parent) { return new afx_popup_cell::NarrowTitleComboBox(parent); }
