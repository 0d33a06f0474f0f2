// Images of the drawing helpers: loading files, cropping to whole pixels, the JPEG
// stream with and without its length, decoding from a stream.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "BIN_StringStream.h"
#include "CG_Image.h"
#include "GDI_CoreGraphicsImage.h"
#include "GDI_Exception.h"
#include "GDI_Rect.h"
#include "TLX_ExifFixture.h"
#include "TLX_JpegFixture.h"
#include "TLX_TestFolder.h"

namespace gdi_image_test {

// Left half red, right half blue, `width` pixels wide and 6 high.
std::vector<uint8_t> HalvesJpeg(int width) {
  std::vector<uint8_t> row;
  for (int x = 0; x < width; ++x) {
    const bool left = x < width / 2;
    row.insert(row.end(), {static_cast<uint8_t>(left ? 255 : 0), 0, static_cast<uint8_t>(left ? 0 : 255)});
  }
  return tlx::test::MakeJpeg(width, 6, row, 95);
}

cg::Pixel_t At(gdi::CoreGraphicsImage_t const& image, int x, int y) {
  return cg::UnpackPixel(image.Image().Row(y)[x]);
}

TEST(GdiImage, LoadsFilesAndNamesTheOnesItCannotRead) {
  tlx::test::TempFolder_t folder;
  const std::wstring path = folder.MakeFile("tile.jpg", HalvesJpeg(16));
  gdi::CoreGraphicsImage_t image(path);
  EXPECT_EQ(image.Width(), 16);
  EXPECT_EQ(image.Height(), 6);
  EXPECT_GT(At(image, 1, 1).r, 200);
  EXPECT_GT(At(image, 14, 1).b, 200);

  for (std::wstring const& bad : {folder.PathOf("missing.jpg"), folder.MakeTextFile("text.jpg", "not an image")}) {
    try {
      gdi::CoreGraphicsImage_t failed(bad);
      ADD_FAILURE() << "loaded";
    } catch (gdi::InvalidImage_t const& e) {
      EXPECT_NE(e.Message().find(bad), std::wstring::npos);
    }
  }
}

TEST(GdiImage, ScaledLoadsKeepTheAspectTurnUprightAndNeverEnlarge) {
  tlx::test::TempFolder_t folder;
  std::vector<uint8_t> row;
  for (int x = 0; x < 64; ++x) row.insert(row.end(), {static_cast<uint8_t>(x * 4), 0, 0});
  const std::vector<uint8_t> jpeg = tlx::test::MakeJpeg(64, 48, row, 95);
  const std::wstring plain = folder.MakeFile("plain.jpg", jpeg);
  const std::wstring turned = folder.MakeFile("turned.jpg", tlx::test::WithOrientation(jpeg, 6));
  struct Case_t {
    std::wstring path;
    unsigned int size;
    int width, height;
  };
  const Case_t cases[] = {
      {plain, 0, 64, 48},    {plain, 16, 16, 12},   {plain, 64, 64, 48},  {plain, 1000, 64, 48},
      {turned, 0, 64, 48},   // the whole picture as stored
      {turned, 16, 12, 16},  {turned, 200, 48, 64},
  };
  for (const Case_t& c : cases) {
    gdi::CoreGraphicsImage_t image(c.path, c.size);
    EXPECT_EQ(image.Width(), c.width) << c.size;
    EXPECT_EQ(image.Height(), c.height) << c.size;
  }
  // Turned a quarter clockwise: the stored left edge (dark) is now the top row.
  gdi::CoreGraphicsImage_t upright(turned, 200);
  EXPECT_LT(At(upright, 24, 1).r, At(upright, 24, 62).r);
  EXPECT_THROW(gdi::CoreGraphicsImage_t(folder.PathOf("missing.jpg"), 16), gdi::InvalidImage_t);
}

TEST(GdiImage, CropWidensToWholePixelsAndCutsToTheImage) {
  tlx::test::TempFolder_t folder;
  const std::wstring path = folder.MakeFile("tile.jpg", HalvesJpeg(16));
  struct Case_t {
    gdi::Rect_t rect;
    int width, height;
    bool blueLeft;  // the first column of the result is blue
  };
  const Case_t cases[] = {
      {{8, 0, 8, 6}, 8, 6, true},           // the right half
      {{0, 0, 8, 6}, 8, 6, false},          // the left half
      {{4.5, 1.2, 3.2, 2.1}, 4, 3, false},  // 4..7.7 -> 4..8, 1.2..3.3 -> 1..4
      {{12, -5, 40, 40}, 4, 6, true},       // cut to the image
  };
  for (Case_t const& c : cases) {
    gdi::CoreGraphicsImage_t image(path);
    image.Crop(c.rect);
    EXPECT_EQ(image.Width(), c.width);
    EXPECT_EQ(image.Height(), c.height);
    EXPECT_EQ(At(image, 0, 0).b > 128, c.blueLeft);
  }
  gdi::CoreGraphicsImage_t image(path);
  gdi::CoreGraphicsImage_t copy(image);
  image.Crop(gdi::Rect_t(16, 0, 4, 4));  // misses the image
  EXPECT_TRUE(image.IsEmpty());
  EXPECT_EQ(image.Width(), 0);
  EXPECT_EQ(copy.Width(), 16);  // the copy keeps the uncropped picture
  copy.Crop(gdi::Rect_t(2, 2, 0, 0));
  EXPECT_TRUE(copy.IsEmpty());
}

TEST(GdiImage, JpegStreamWithLengthReadsBack) {
  tlx::test::TempFolder_t folder;
  gdi::CoreGraphicsImage_t image(folder.MakeFile("tile.jpg", HalvesJpeg(16)));
  image.Crop(gdi::Rect_t(8, 0, 8, 3));

  bin::stringstream plain;
  image.ImageToJpgStream(plain, false);
  ASSERT_GT(plain.Buffer().size(), 4u);
  EXPECT_EQ(plain.Buffer()[0], 0xFF);
  EXPECT_EQ(plain.Buffer()[1], 0xD8);

  bin::stringstream counted;
  image.ImageToJpgStream(counted, true);
  std::vector<uint8_t> bytes = counted.Buffer();
  uint32_t length = 0;
  std::memcpy(&length, bytes.data(), 4);
  EXPECT_EQ(length, bytes.size() - 4);
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 4, bytes.end()), plain.Buffer());

  bin::stringstream in(std::vector<uint8_t>(bytes.begin() + 4, bytes.end()));
  glo::AutoPtr<gdi::CoreGraphicsImage_t> back = gdi::ImageFromStream(in, length);
  EXPECT_EQ(back->Width(), 8);
  EXPECT_EQ(back->Height(), 3);
  EXPECT_GT(At(*back, 2, 1).b, 200);

  // A length beyond the stream, or bytes that are no image.
  bin::stringstream shortStream(std::vector<uint8_t>(bytes.begin() + 4, bytes.end()));
  EXPECT_EQ(gdi::ImageFromStream(shortStream, length + 1).get(), nullptr);
  bin::stringstream garbage(std::vector<uint8_t>(64, 0x41));
  EXPECT_THROW(gdi::ImageFromStream(garbage, 64), gdi::InvalidImage_t);
  EXPECT_THROW(gdi::CoreGraphicsImage_t().ImageToJpgStream(plain, false), gdi::RenderFailed_t);
}

}  // namespace gdi_image_test
