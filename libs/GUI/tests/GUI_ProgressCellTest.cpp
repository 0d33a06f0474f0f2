/*
 * Checks how a progress cell takes its value, divides its frame and paints its bar. The first test
 * feeds one cell a series of values, so each step starts from the state the last one left. The
 * second works out frames and then reads pixels from a drawn cell to tell the fill from the track.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <memory>

#include "AK_Geometry.h"
#include "GUI_ProgressTextFieldCell.h"
#include "TLX_Application.h"

namespace gui_progress_cell_test {

using ak::MakeRect;

TEST(ProgressTextFieldCell, ValuesKeepOrDropProgressAndImage) {
  GUIProgressTextFieldCell cell;
  EXPECT_EQ(cell.progressPercentage(), 100u);
  EXPECT_FALSE(cell.showsProgress());
  auto icon = std::make_shared<const QImage>(16, 16, QImage::Format_ARGB32);
  cell.setObjectValue(GUIProgressCellValue_t{L"Ride.mp4", 40u, icon});
  EXPECT_EQ(cell.stringValue(), L"Ride.mp4");
  EXPECT_EQ(cell.progressPercentage(), 40u);
  // 40 is below 100, so the control is small; at 100 it goes back to regular, as the last step
  // shows.
  EXPECT_EQ(cell.controlSize(), GUIControlSize_t::Small);
  EXPECT_EQ(cell.image(), icon);
  // Without "ProgressKey" the progress stays; without "ImageKey" the image goes.
  cell.setObjectValue(GUIProgressCellValue_t{L"Ride.mp4", std::nullopt, nullptr});
  EXPECT_EQ(cell.progressPercentage(), 40u);
  EXPECT_EQ(cell.image(), nullptr);
  cell.setObjectValue(std::wstring(L"Plain"));
  EXPECT_EQ(cell.stringValue(), L"Plain");
  cell.setObjectValue(std::monostate{});  // ignored
  EXPECT_EQ(cell.stringValue(), L"Plain");
  cell.setObjectValue(GUIProgressCellValue_t{L"Done", 100u, nullptr});
  EXPECT_FALSE(cell.showsProgress());
  EXPECT_EQ(cell.controlSize(), GUIControlSize_t::Regular);
}

TEST(ProgressTextFieldCell, FramesAndBar) {
  const auto plain = GUIProgressTextFieldCell::FramesFor(MakeRect(0, 0, 200, 21), std::nullopt);
  EXPECT_FALSE(plain.imageFrame.has_value());
  EXPECT_EQ(plain.textFrame, MakeRect(0, 0, 200, 21));
  // The image starts 3 in from the left, 10 + 3 = 13, and the spare height of 21 - 16 = 5 puts it
  // at y 2. The text starts 3 after the image, 13 + 16 + 3 = 32, and keeps the right edge at 210,
  // which leaves 178.
  const auto withImage = GUIProgressTextFieldCell::FramesFor(MakeRect(10, 0, 200, 21), ak::Size_t{16, 16});
  EXPECT_EQ(*withImage.imageFrame, MakeRect(13, 2, 16, 16));
  EXPECT_EQ(withImage.textFrame, MakeRect(32, 0, 178, 21));

  GUIProgressTextFieldCell cell;
  cell.setObjectValue(GUIProgressCellValue_t{L"Export", 25u, nullptr});
  EXPECT_EQ(cell.progressFillRect(MakeRect(0, 0, 200, 21)), MakeRect(0, 0, 50, 21));
  QImage image(200, 21, QImage::Format_ARGB32);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    cell.drawWithFrame(painter, MakeRect(0, 0, 200, 21), false, false, GUIColor_t::White(1));
  }
  // The fill is 25 % of 200, or 50 wide, so x 45 lies inside it and x 150 in the track. Channels
  // are compared with each other, which leaves the exact shades free.
  const QColor filled = image.pixelColor(45, 20);
  EXPECT_GT(filled.blue(), filled.red() + 40);  // the blue fill
  const QColor track = image.pixelColor(150, 20);
  EXPECT_LT(std::abs(track.red() - track.blue()), 10);  // the grey track
}

}  // namespace gui_progress_cell_test
