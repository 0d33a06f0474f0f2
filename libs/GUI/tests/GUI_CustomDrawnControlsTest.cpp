/*
 * Tests controls that paint themselves: a link button, a cell with image and text, a rounded box
 * and a split view with a drawn divider. Geometry is checked by calling the layout methods with
 * plain rectangles, and drawing by rendering into an image and reading single pixels at places
 * worked out from that geometry. No window needs to be shown for this. The link's clicks are
 * followed through a desktop object that records addresses.
 */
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
  // Without colours of its own the link is blue in both states; the two setters below then change
  // one state each.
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
      // Smoothed glyph edges blend with the background, so the limits are loose. A light
      // background doesn't pass, because its green is high too.
      red = red || (image.pixelColor(x, y).red() > 150 && image.pixelColor(x, y).green() < 80);
    }
  }
  EXPECT_TRUE(red);
}

TEST(HyperlinkButton, AClickOpensItsAddressThroughTheDesktop) {
  // The recorder isn't handed to the link; it has to be alive before the clicks for their
  // addresses to arrive in its list.
  tlx::test::RecordingDesktop_t desktop;
  GUIHyperlinkButton link(L"Create an account");
  static_cast<QPushButton*>(link.view())->click();  // no address: nothing opens
  link.setUrlString(L"https://my.example.invalid/register");
  static_cast<QPushButton*>(link.view())->click();
  EXPECT_EQ(desktop.urls, std::vector<std::string>{"https://my.example.invalid/register"});
}

// A red image of the size in points with a green top-left pixel and a transparent
// bottom-right one, drawn at the pixel ratio.
std::shared_ptr<const QImage> MarkedImage(int width, int height, int ratio = 1) {
  // The size is given in points and the pixels follow from the ratio: 16 x 15 at ratio 2 is 32 x
  // 30 pixels, and each corner mark is then 2 x 2 pixels, still one point. The format needs an
  // alpha channel for the transparent corner.
  QImage image(width * ratio, height * ratio, QImage::Format_ARGB32);
  image.fill(QColor(255, 0, 0));
  for (int y = 0; y < ratio; ++y) {
    for (int x = 0; x < ratio; ++x) {
      image.setPixelColor(x, y, QColor(0, 255, 0));
      image.setPixelColor(image.width() - 1 - x, image.height() - 1 - y, Qt::transparent);
    }
  }
  image.setDevicePixelRatio(ratio);
  return std::make_shared<const QImage>(image);
}

TEST(ImageAndTextCell, Frames) {
  GUIImageAndTextCell cell;
  EXPECT_EQ(cell.imageFrameForCellFrame(MakeRect(0, 0, 200, 20)), ak::Rect_t{});
  // Without an image the text is only moved by 2 and keeps the full width of 200; the cell size
  // adds 3 to the text's 50.
  EXPECT_EQ(cell.textFrame(MakeRect(0, 0, 200, 20), false), MakeRect(2, 0, 200, 20));
  EXPECT_EQ(cell.cellSize({50, 17}).width, 53);
  cell.setImage(MarkedImage(16, 15, 2));  // 32 x 30 pixels, 16 x 15 points
  EXPECT_EQ(cell.imageFrameForCellFrame(MakeRect(10, 0, 200, 20)), MakeRect(13, 3, 16, 15));  // 2.5 rounded up
  EXPECT_EQ(cell.textFrame(MakeRect(0, 0, 200, 20), false).origin.x, 21);  // 3 + 16 + 2
  // The image takes 3 + 16 = 19 points, leaving 200 - 19 = 181. The text starts 2 further right
  // without getting narrower, and true moves it down by 2. The editor starts right at 19.
  EXPECT_EQ(cell.textFrame(MakeRect(0, 0, 200, 20), true), MakeRect(21, 2, 181, 20));
  EXPECT_EQ(cell.editFrame(MakeRect(0, 0, 200, 20)), MakeRect(19, 0, 181, 20));
  EXPECT_EQ(cell.cellSize({50, 17}).width, 69);
  const GUIImageAndTextCell copy = cell;
  // Compares the shared pointers, not the pixels: copying a cell must not duplicate its image.
  EXPECT_EQ(copy.image(), cell.image());  // the copy keeps the same image
}

TEST(ImageAndTextCell, DrawsItsImageLeftOfItsText) {
  GUIImageAndTextCell cell;
  cell.setImage(MarkedImage(16, 15));
  cell.setStringValue(L"MMMM");
  const QColor white(255, 255, 255), blue(0, 0, 255), green(0, 255, 0), red(255, 0, 0);
  // A 200 x 20 cell at (10, 5) of a white canvas; the cell draws its blue background or not.
  const auto draw = [&](bool drawsBackground) {
    QImage canvas(220, 30, QImage::Format_ARGB32);
    canvas.fill(white);
    QPainter painter(&canvas);
    painter.setPen(Qt::black);
    cell.drawWithFrame(painter, MakeRect(10, 5, 200, 20), false, drawsBackground, GUIColor_t::RGB(0, 0, 1));
    return canvas;
  };
  const QImage plain = draw(false);
  EXPECT_EQ(plain.pixelColor(13, 5), green);  // upright, its top-left corner at (x + 3, y)
  EXPECT_EQ(plain.pixelColor(20, 12), red);
  EXPECT_EQ(plain.pixelColor(27, 18), red);
  // The image's last pixel is at 13 + 16 - 1 = 28 and 5 + 15 - 1 = 19, so the neighbours at x 29,
  // x 12 and y 20 must be untouched canvas.
  EXPECT_EQ(plain.pixelColor(28, 19), white);  // its transparent pixel shows what lies below
  EXPECT_EQ(plain.pixelColor(29, 10), white);  // at its own size
  EXPECT_EQ(plain.pixelColor(12, 10), white);
  EXPECT_EQ(plain.pixelColor(13, 20), white);
  // The text starts 21 points right of the cell's left edge.
  int firstInk = -1;
  // Scans column by column to find the leftmost dark pixel. Red and green must both be low, which
  // rules out the white canvas and both image colours and leaves the black text.
  for (int x = 0; x < plain.width() && firstInk < 0; ++x) {
    for (int y = 0; y < plain.height(); ++y) {
      const QColor c = plain.pixelColor(x, y);
      if (c.red() < 128 && c.green() < 128) {
        firstInk = x;
        break;
      }
    }
  }
  // The cell's left edge at 10 plus 21 gives 31; the few pixels above that allow for the blank
  // space a font puts before its first letter.
  EXPECT_GE(firstInk, 31);
  EXPECT_LE(firstInk, 35);
  const QImage filled = draw(true);
  EXPECT_EQ(filled.pixelColor(11, 10), blue);  // the image's part gets the background
  EXPECT_EQ(filled.pixelColor(28, 19), blue);
  EXPECT_EQ(filled.pixelColor(13, 5), green);
  EXPECT_EQ(filled.pixelColor(205, 10), blue);  // and so does the text's
  // The cell covers x 10 to 210 and y 5 to 25, so these two points lie just outside its right and
  // top edges.
  EXPECT_EQ(filled.pixelColor(212, 10), white);  // nothing beyond the cell
  EXPECT_EQ(filled.pixelColor(30, 4), white);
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
  // Black at x 0 and pure white at x 1 mean that the outline fills exactly one pixel column. A
  // line centred on a pixel boundary would leave grey in two.
  EXPECT_EQ(image.pixelColor(1, 10), QColor(255, 255, 255));
}

TEST(GradientSplitView, DividerLayoutAndKeptGradient) {
  GUIGradientSplitView sideBySide(true);
  EXPECT_EQ(sideBySide.dividerThickness(), 8);
  const auto layout = sideBySide.dividerLayout(MakeRect(100, 0, 8, 300));
  // The gradient leaves one point free on each long side for the border lines. The 4 x 4 dimple is
  // centred: 100 + (8 - 4) / 2 = 102 and (300 - 4) / 2 = 148. The stacked view has the same with
  // the axes swapped.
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
    // The inner block ends the painter before the pixels are read and before a second painter
    // opens on the same image, which may have only one at a time.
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
  // The gradient is built at the first draw and kept, so a start colour of black set afterwards
  // has no effect.
  EXPECT_GT(image.pixelColor(3, 10).red(), 220);  // unchanged after the first draw
  EXPECT_EQ(sideBySide.splitter()->handleWidth(), 8);
}

}  // namespace gui_custom_drawn_controls_test
