/*
 * Covers the photo box and the media chooser. For the box it checks which part of a picture is
 * shown, how shadow and border change the layout, and when the hint and the action come into play.
 * For the chooser it follows an item's identity as its content changes, then selects entries in
 * the list widget and records what the delegate is told.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QListWidget>

#include <memory>
#include <string>
#include <vector>

#include "AK_Geometry.h"
#include "GUI_PhotoBox.h"
#include "TLX_Application.h"

namespace gui_photo_box_test {

using ak::MakeRect;

TEST(PhotoBox, SourceRectangleFillsTheBox) {
  // In these cases the longer side of the source rectangle equals the picture's shorter side, 300,
  // the other side follows the box's proportions, and the result is centred. For the 200 by 100
  // box that is 300 by 150, at x (400 - 300) / 2 = 50 and y (300 - 150) / 2 = 75.
  EXPECT_EQ(GUIPhotoBox::SourceRect({400, 300}, {100, 100}), MakeRect(50, 0, 300, 300));
  EXPECT_EQ(GUIPhotoBox::SourceRect({400, 300}, {200, 100}), MakeRect(50, 75, 300, 150));
  EXPECT_EQ(GUIPhotoBox::SourceRect({300, 400}, {100, 200}), MakeRect(75, 50, 150, 300));
}

TEST(PhotoBox, DrawingBorderHintAndClicks) {
  GUIPhotoBox box;
  box.view()->resize(200, 100);
  EXPECT_TRUE(box.hasShadow());
  EXPECT_FALSE(box.drawsBorder());
  // The shadow takes 4 units from each side: 200 - 8 = 192 and 100 - 8 = 92.
  EXPECT_EQ(box.pictureRect(), MakeRect(4, 4, 192, 92));
  box.setHasShadow(false);
  EXPECT_EQ(box.pictureRect(), MakeRect(0, 0, 200, 100));
  box.setDrawsBorder(true);
  box.setHint(L"Drop a picture here");
  box.view()->show();

  // Without a picture: only the inner rectangle is filled, the hint shows.
  QImage empty = box.view()->grab().toImage();
  EXPECT_NE(empty.pixelColor(1, 1), QColor(Qt::white));
  EXPECT_TRUE(box.hintField()->isVisible());

  // A picture whose left half is red and right half blue: the box shows its middle.
  auto picture = std::make_shared<QImage>(400, 300, QImage::Format_RGB32);
  picture->fill(Qt::red);
  for (int y = 0; y < 300; ++y) {
    // The box has the proportions 2 to 1, so it shows picture columns 50 to 350. The seam at
    // column 200 lands in the middle of the box, near x 100, which puts x 50 in the red and x 150
    // in the blue.
    for (int x = 200; x < 400; ++x) picture->setPixelColor(x, y, Qt::blue);
  }
  box.setImage(picture);
  QImage shown = box.view()->grab().toImage();
  EXPECT_EQ(shown.pixelColor(1, 1), QColor(Qt::white));  // the white card
  EXPECT_GT(shown.pixelColor(50, 50).red(), 200);
  EXPECT_GT(shown.pixelColor(150, 50).blue(), 200);
  EXPECT_FALSE(box.hintField()->isVisible());

  int actions = 0;
  box.setAction([&actions](GUIPhotoBox&) { ++actions; });
  box.mouseDown(1);
  EXPECT_EQ(actions, 0);
  box.mouseDown(2);
  EXPECT_EQ(actions, 1);
}

class Chooser : public GUIMediaSelectionProtocol {
 public:
  std::vector<std::wstring> chosen;
  void mediaSelected(const GUIIKPhoto& item) override { chosen.push_back(item.key()); }
};

TEST(MediaSelection, ItemsIdentitiesAndSelection) {
  auto first = std::make_shared<GUIIKPhoto>(L"", L"a", L"Ride", L"12 km");
  // An item made with an empty identity gets one of its own, and a new image or path changes it
  // again.
  const std::wstring uid = first->imageUID();
  EXPECT_FALSE(uid.empty());
  first->setImage(std::make_shared<QImage>(8, 8, QImage::Format_RGB32));
  EXPECT_NE(first->imageUID(), uid);
  EXPECT_FALSE(first->representedByPath());
  const std::wstring imageUid = first->imageUID();
  // Setting a path drops the image given before. As nothing can be loaded from this path, image()
  // returns null while the item still counts as represented by its path.
  first->setImagePath(L"/nonexistent/ride.jpg");
  EXPECT_NE(first->imageUID(), imageUid);
  EXPECT_EQ(first->image(), nullptr);
  EXPECT_TRUE(first->representedByPath());

  // Declared before the controller, which is given its address, so that it is destroyed after it.
  Chooser chooser;
  GUIMediaSelectionViewController controller(
      {first, std::make_shared<GUIIKPhoto>(L"", L"b", L"Run", L""),
       std::make_shared<GUIIKPhoto>(L"", L"c", L"Swim", L"")},
      &chooser);
  EXPECT_EQ(controller.numberOfItems(), 3u);
  // With 3 items the valid indexes are 0 to 2; the first one past the end gives null.
  EXPECT_EQ(controller.itemAtIndex(3), nullptr);
  EXPECT_EQ(controller.writeItemsToPasteboard(), 0u);
  // Selecting index 2 reports "c". Once index 1 is selected the lowest selected index is 1, so "b"
  // follows.
  controller.browser()->item(2)->setSelected(true);
  controller.browser()->item(1)->setSelected(true);
  EXPECT_EQ(chooser.chosen, (std::vector<std::wstring>{L"c", L"b"}));  // the first selected index each time
}

}  // namespace gui_photo_box_test
