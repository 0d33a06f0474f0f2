/*
 * Checks two small controls through their Qt widgets: a label that gains a frame and a smaller
 * font while it is edited, and a colour well whose painting is read back pixel by pixel.
 */
#include <gtest/gtest.h>

#include <QFont>
#include <QImage>
#include <QLineEdit>
#include <QWidget>

#include "GUI_DarkColorWell.h"
#include "GUI_EditableLabel.h"
#include "TLX_Application.h"

namespace gui_editable_label_test {

TEST(EditableLabel, EditingLookComesAndGoes) {
  GUIEditableLabel label(L"Ride 12");
  // The 18 point font is set before awakeFromNib and differs from the 13 points of editing, so the
  // size found after the edit shows which of the two was put back.
  QFont big = label.view()->font();
  big.setPointSizeF(18);
  label.view()->setFont(big);
  label.awakeFromNib();
  EXPECT_FALSE(label.view()->hasFrame());
  label.becomeFirstResponder();
  EXPECT_TRUE(label.view()->hasFrame());
  EXPECT_DOUBLE_EQ(label.view()->font().pointSizeF(), 13);
  EXPECT_EQ(label.view()->palette().color(QPalette::Text), QColor(Qt::black));
  // Ending the edit without a change restores the size all the same.
  label.textDidEndEditing();
  EXPECT_DOUBLE_EQ(label.view()->font().pointSizeF(), 18);
  EXPECT_FALSE(label.view()->hasFrame());
  EXPECT_FALSE(label.isEditingLook());
}

TEST(DarkColorWell, FieldEdgeAndSwatch) {
  GUIDarkColorWell well;
  well.setColor(base::graphics::Color_t(200, 30, 30, 255));
  EXPECT_FALSE(well.isPressed());
  const QImage image = well.view()->grab().toImage();
  EXPECT_EQ(image.pixelColor(0, 10), QColor(0, 0, 0));      // black edge
  // Grey levels are fractions of 255, rounded: 0.3 gives 76.5 and so 77, and 0.1 gives 25.5 and so
  // 26 for the outline.
  EXPECT_EQ(image.pixelColor(2, 10).red(), 77);             // grey 0.3 field
  EXPECT_EQ(image.pixelColor(4, 10).red(), 26);             // swatch outline 0.1
  EXPECT_EQ(image.pixelColor(20, 11), QColor(200, 30, 30));  // the colour
}

}  // namespace gui_editable_label_test
