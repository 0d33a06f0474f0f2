// Image lists: numbered resource images loaded on first use with the cell size of the
// first one, dynamic lists that shrink large images as they are added, and the trail
// icon cache that fetches each icon once.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "BASE_Exception.h"
#include "BASE_Utf.h"
#include "BIN_StringStream.h"
#include "CG_Image.h"
#include "FND_Bundle.h"
#include "GDI_Bitmap.h"
#include "GdiPixelProbes.h"
#include "GDI_CoreGraphicsContext.h"
#include "GDI_CoreGraphicsImage.h"
#include "GDI_DynamicImageList.h"
#include "GDI_Exception.h"
#include "GDI_ImageList.h"
#include "GDI_TrailImageList.h"
#include "TLX_TestFolder.h"

namespace gdi_image_list_test {

using namespace gdi_pixel_probes;  // NOLINT: the probes and colours of every drawing test

using gdi::Size_t;

// A picture whose upper half is red and lower half blue.
cg::Image_t Halves(int width, int height) {
  cg::Image_t image(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) image.Row(y)[x] = 2 * y < height ? gcRed : gcBlue;
  }
  return image;
}

std::vector<uint8_t> PngOf(cg::Image_t&& image) {
  bin::stringstream png;
  gdi::CoreGraphicsImage_t(std::move(image)).ImageToPngStream(png, false);
  const std::string bytes = png.str();
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

class GdiImageList : public testing::Test {
 protected:
  void SetUp() override {
    mFolder.MakeFile("bundle/directions_12.tiff", PngOf(Halves(25, 17)));
    mFolder.MakeFile("bundle/directions_3.tiff", PngOf(Halves(8, 6)));
    mFolder.MakeFile("bundle/Shields/0.png", PngOf(Halves(4, 4)));
    fnd::Bundle_t::ResetMainForTesting(base::string::ToUtf8(mFolder.PathOf("bundle")));
  }
  void TearDown() override { fnd::Bundle_t::ResetMainForTesting(); }

  tlx::test::TempFolder_t mFolder;
};

TEST_F(GdiImageList, ImagesLoadByPrefixAndNumberAndTheFirstOneSetsTheCellSize) {
  gdi::ImageList_t list(L"directions_", L"", 14, L"tiff");
  EXPECT_TRUE(list.IsValidIndex(13));
  EXPECT_FALSE(list.IsValidIndex(14));
  EXPECT_EQ(list.LabelOffset(0), Size_t(0, 0));  // nothing loaded yet
  const gdi::CoreGraphicsImage_t* twelve = list.GetImage(12);
  ASSERT_TRUE(twelve);
  EXPECT_EQ(twelve->Size(), Size_t(25, 17));
  EXPECT_EQ(list.GetImage(12), twelve);  // loaded once
  EXPECT_EQ(list.NativeImage(3)->Size(), Size_t(8, 6));
  // The first image loaded, not image 0, gives the cell; the offset is its integer half.
  EXPECT_EQ(list.LabelOffset(3), Size_t(12, 8));
  EXPECT_EQ(list.LabelOffset(7), Size_t(12, 8));
  EXPECT_THROW(list.GetImage(14), base::except::OutOfRange_t);
  // A missing resource stays missing: asking again fails again.
  EXPECT_THROW(list.GetImage(0), gdi::InvalidImage_t);
  EXPECT_THROW(list.FullSize(), gdi::InvalidImage_t);

  list.Shrink(4);
  EXPECT_EQ(list.Count(), 4u);
  EXPECT_THROW(list.GetImage(12), base::except::OutOfRange_t);
  EXPECT_EQ(list.GetImage(3)->Size(), Size_t(8, 6));
  list.Shrink(9);
  EXPECT_EQ(list.Count(), 4u);

  gdi::ImageList_t shields(L"", L"Shields", 9, gdi::gcPngResourceType);
  EXPECT_EQ(shields.FullSize(), Size_t(4, 4));
}

TEST_F(GdiImageList, DrawingPutsTheImageUprightAtThePointInItsOwnSizeOrASquare) {
  const gdi::ImageList_t list(L"directions_", L"", 14, L"tiff");
  gdi::Bitmap_t bitmap(40, 40);
  gdi::CoreGraphicsContext_t context(bitmap);
  context.NormalizeOrientation();
  list.Draw(context, 3, gdi::Point_t(10, 10));
  EXPECT_EQ(Pixel(bitmap, 11, 10), gcRed);
  EXPECT_EQ(Pixel(bitmap, 17, 15), gcBlue);
  EXPECT_EQ(Pixel(bitmap, 18, 15), 0u);
  EXPECT_EQ(Pixel(bitmap, 11, 16), 0u);
  list.Draw(context, 3, gdi::Point_t(20, 20), 16.0f);
  EXPECT_EQ(Pixel(bitmap, 21, 21), gcRed);
  EXPECT_EQ(Pixel(bitmap, 35, 34), gcBlue);
  EXPECT_EQ(Pixel(bitmap, 36, 36), 0u);
}

TEST_F(GdiImageList, DrawingInASizeOfNothingIsABrokenPrecondition) {
  const gdi::ImageList_t list(L"directions_", L"", 14, L"tiff");
  gdi::Bitmap_t bitmap(4, 4);
  gdi::CoreGraphicsContext_t context(bitmap);
  EXPECT_DEATH(list.Draw(context, 3, gdi::Point_t(0, 0), 0.0f), "");
}

TEST(GdiDynamicImageList, LargeImagesShrinkToTheMaximumKeepingTheirShape) {
  struct Case_t {
    int width, height;
    bool limited;
    Size_t stored;
  };
  const Case_t cases[] = {
      {200, 100, true, Size_t(50, 25)},  {100, 200, true, Size_t(25, 50)}, {40, 40, true, Size_t(40, 40)},
      {60, 30, true, Size_t(50, 25)},    {30, 60, true, Size_t(25, 50)},   {200, 100, false, Size_t(200, 100)},
      {150, 150, true, Size_t(50, 50)},
  };
  gdi::DynamicImageList_t list;
  EXPECT_EQ(list.Type(), L"png");
  EXPECT_FALSE(list.ImageItem(0));
  const Size_t maximum(50, 50);
  uint32_t expectedIndex = 0;
  for (const Case_t& c : cases) {
    glo::AutoPtr<gdi::CoreGraphicsImage_t> image(new gdi::CoreGraphicsImage_t(Halves(c.width, c.height)));
    EXPECT_EQ(list.Add(image, c.limited ? &maximum : nullptr), expectedIndex);
    EXPECT_FALSE(image.get());  // the item took it
    const glo::SmartPtr_t<gdi::DynamicImageListItem_t> item = list.ImageItem(expectedIndex);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->Image().Size(), c.stored) << c.width << "x" << c.height;
    EXPECT_EQ(item->ImageSize(), c.stored);
    EXPECT_TRUE(item->ImageRect().Equals(gdi::Rect_t(0, 0, c.stored.width, c.stored.height)));
    // Shrunk upright: red on top, blue below.
    EXPECT_EQ(item->Image().Image().Row(0)[1], gcRed);
    EXPECT_EQ(item->Image().Image().Row(static_cast<int>(c.stored.height) - 1)[1], gcBlue);
    ++expectedIndex;
  }
  EXPECT_EQ(list.Count(), expectedIndex);
  EXPECT_FALSE(list.ImageItem(expectedIndex));
}

// A list that adds an image for a key once, looking up under the read hold and adding
// under the promoted write hold, as the lists built on the dynamic list do.
class KeyedList_t : public gdi::DynamicImageList_t {
 public:
  unsigned long Ensure(unsigned long count) {
    win::SmartReadWriteMutex_t lock(&mMutex, win::SmartReadWriteMutex_t::kShared);
    if (mItems.size() >= count) return static_cast<unsigned long>(mItems.size());
    lock.Promote();
    while (mItems.size() < count) {
      glo::AutoPtr<gdi::CoreGraphicsImage_t> image(new gdi::CoreGraphicsImage_t(Halves(2, 2)));
      AddImpl(image, nullptr);
    }
    return static_cast<unsigned long>(mItems.size());
  }
  void Shrink(unsigned long count) {
    win::SmartReadWriteMutex_t lock(&mMutex, win::SmartReadWriteMutex_t::kExclusive);
    ShrinkImpl(count);
  }
};

TEST(GdiDynamicImageList, SubclassesAddAndShrinkUnderTheirOwnHold) {
  KeyedList_t list;
  EXPECT_EQ(list.Ensure(3), 3u);
  EXPECT_EQ(list.Ensure(2), 3u);
  const glo::SmartPtr_t<gdi::DynamicImageListItem_t> kept = list.ImageItem(2);
  list.Shrink(1);
  EXPECT_EQ(list.Count(), 1u);
  EXPECT_FALSE(list.ImageItem(2));
  EXPECT_EQ(kept->Image().Size(), Size_t(2, 2));  // a reader's item outlives its slot
  list.Shrink(5);
  EXPECT_EQ(list.Count(), 1u);
}

class GdiTrailImageList : public testing::Test {
 protected:
  void SetUp() override {
    map::SetTrailIconSearch([this](uint32_t product, uint32_t icon, std::vector<uint8_t>& bytes) {
      ++mFetches;
      if (product == 0x00070001u && icon == 5) {
        bytes = PngOf(Halves(6, 4));
        return true;
      }
      if (icon == 6) {
        bytes = {1, 2, 3};  // delivered, but no PNG
        return true;
      }
      return false;
    });
  }
  void TearDown() override { map::SetTrailIconSearch(nullptr); }

  int mFetches = 0;
};

TEST_F(GdiTrailImageList, AnIconIsFetchedOnceAndAMissingOneIsAskedForAgain) {
  map::TrailImageList_t list;
  EXPECT_TRUE(list.HasImage(0x00070001u, 5));
  EXPECT_TRUE(list.HasImage(0x00070001u, 5));
  EXPECT_EQ(mFetches, 1);
  EXPECT_EQ(list.ImageItem(0x00070001u, 5).Size(), Size_t(6, 4));
  EXPECT_EQ(list.ImageItem(0x00070001u, 5).Image().Row(0)[0], gcRed);

  for (const uint32_t icon : {7u, 6u}) {
    mFetches = 0;
    EXPECT_FALSE(list.HasImage(0x00070001u, icon));
    EXPECT_FALSE(list.HasImage(0x00070001u, icon));
    EXPECT_EQ(mFetches, 2) << icon;
  }
  // The key is the pair: another product's icon 5 is another icon.
  EXPECT_FALSE(list.HasImage(0x00080001u, 5));
}

TEST_F(GdiTrailImageList, WithoutASearchNothingIsFound) {
  map::SetTrailIconSearch(nullptr);
  map::TrailImageList_t list;
  EXPECT_FALSE(list.HasImage(0x00070001u, 5));
  EXPECT_EQ(mFetches, 0);
}

TEST(GdiTrailImageListDeathTest, AnIconNotCachedIsABrokenPrecondition) {
  const map::TrailImageList_t list;
  EXPECT_DEATH(list.ImageItem(1, 2), "");
}

}  // namespace gdi_image_list_test
