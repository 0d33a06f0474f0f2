#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSplitter>
#include <QWidget>

#include "AK_Geometry.h"
#include "GUI_CustomDrawnControls.h"
#include "TLX_Application.h"
#include "TLX_RecordingDesktop.h"

namespace gui_custom_drawn_controls_test {

using ak::MakeRect;
using Color = base::graphics::Color_t;

TEST(HyperlinkButton, ColoursAndCursor) {
  GUIHyperlinkButton link(L"Open the log");
  EXPECT_EQ(link.titleColor(false).ARGB(), Color(0, 0, 255, 255).ARGB());
  EXPECT_EQ(link.titleColor(true).ARGB(), Color(0, 0, 255, 255).ARGB());
  link.setFontColor(Color(200, 0, 0, 255));
  link.setHighlightFontColor(Color(0, 150, 0, 255));
  EXPECT_EQ(link.titleColor(false).ARGB(), Color(200, 0, 0, 255).ARGB());
  EXPECT_EQ(link.titleColor(true).ARGB(), Color(0, 150, 0, 255).ARGB());
  link.view()->resize(300, 20);
  EXPECT_EQ(link.view()->cursor().shape(), Qt::PointingHandCursor);  // over the new bounds too
  const QImage image = link.view()->grab().toImage();
  bool red = false;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      red = red || (image.pixelColor(x, y).red() > 150 && image.pixelColor(x, y).green() < 80);
    }
  }
  EXPECT_TRUE(red);
}

TEST(HyperlinkButton, AClickOpensItsAddressThroughTheDesktop) {
  tlx::test::RecordingDesktop_t desktop;
  GUIHyperlinkButton link(L"Create an account");
  static_cast<QPushButton*>(link.view())->click();  // no address: nothing opens
  link.setUrlString(L"https://my.example.invalid/register");
  static_cast<QPushButton*>(link.view())->click();
  EXPECT_EQ(desktop.urls, std::vector<std::string>{"https://my.example.invalid/register"});
}

TEST(ImageAndTextCell, Frames) {
  GUIImageAndTextCell cell;
  EXPECT_EQ(cell.imageFrameForCellFrame(MakeRect(0, 0, 200, 20)), ak::Rect_t{});
  EXPECT_EQ(cell.textFrame(MakeRect(0, 0, 200, 20), false), MakeRect(2, 0, 200, 20));
  EXPECT_EQ(cell.cellSize({50, 17}).width, 53);
  cell.setImageSize(ak::Size_t{16, 15});
  EXPECT_EQ(cell.imageFrameForCellFrame(MakeRect(10, 0, 200, 20)), MakeRect(13, 3, 16, 15));  // 2.5 rounded up
  EXPECT_EQ(cell.textFrame(MakeRect(0, 0, 200, 20), false).origin.x, 21);  // 3 + 16 + 2
  EXPECT_EQ(cell.textFrame(MakeRect(0, 0, 200, 20), true), MakeRect(21, 2, 181, 20));
  EXPECT_EQ(cell.editFrame(MakeRect(0, 0, 200, 20)), MakeRect(19, 0, 181, 20));
  EXPECT_EQ(cell.cellSize({50, 17}).width, 69);
}

TEST(RoundedRectBox, SquareBoxHasACrispOutline) {
  GUIRoundedRectBox box;
  box.awakeFromNib();
  EXPECT_EQ(box.cornerRadius(), 7);
  box.setCornerRadius(0);
  box.setFillColor(Color(255, 255, 255, 255));
  box.setBorderColor(Color(0, 0, 0, 255));
  box.view()->resize(30, 20);
  const QImage image = box.view()->grab().toImage();
  EXPECT_EQ(image.pixelColor(0, 0), QColor(0, 0, 0));  // the corner pixel is outline
  EXPECT_EQ(image.pixelColor(0, 10), QColor(0, 0, 0));
  EXPECT_EQ(image.pixelColor(1, 10), QColor(255, 255, 255));
}

TEST(GradientSplitView, DividerLayoutAndKeptGradient) {
  GUIGradientSplitView sideBySide(true);
  EXPECT_EQ(sideBySide.dividerThickness(), 8);
  const auto layout = sideBySide.dividerLayout(MakeRect(100, 0, 8, 300));
  EXPECT_EQ(layout.gradientRect, MakeRect(101, 0, 6, 300));
  EXPECT_EQ(layout.dimpleRect, MakeRect(102, 148, 4, 4));
  EXPECT_EQ(layout.angle, 0);
  GUIGradientSplitView stacked(false);
  const auto horizontal = stacked.dividerLayout(MakeRect(0, 50, 300, 8));
  EXPECT_EQ(horizontal.gradientRect, MakeRect(0, 51, 300, 6));
  EXPECT_EQ(horizontal.dimpleRect, MakeRect(148, 52, 4, 4));

  QImage image(8, 300, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  {
    QPainter painter(&image);
    sideBySide.drawDividerInRect(painter, MakeRect(0, 0, 8, 300));
  }
  EXPECT_EQ(image.pixelColor(0, 10).red(), 170);  // border line on both sides
  EXPECT_EQ(image.pixelColor(7, 10).red(), 170);
  EXPECT_GT(image.pixelColor(3, 10).red(), 220);  // gradient
  EXPECT_LT(image.pixelColor(4, 150).red(), 220);  // the dimple
  sideBySide.gradientStartColor = GUIColor_t::White(0);
  {
    QPainter painter(&image);
    sideBySide.drawDividerInRect(painter, MakeRect(0, 0, 8, 300));
  }
  EXPECT_GT(image.pixelColor(3, 10).red(), 220);  // unchanged after the first draw
  EXPECT_EQ(sideBySide.splitter()->handleWidth(), 8);
}

}  // namespace gui_custom_drawn_controls_test
