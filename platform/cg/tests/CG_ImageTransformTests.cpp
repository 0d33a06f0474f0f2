// Photos made into thumbnails: the orientation in a photo's metadata, the pixels turned
// upright, scaled to fit, loaded from a file, and PNG data with its resolution.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <fstream>
#include <string>
#include <vector>

#include "CG_Image.h"
#include "CG_ImageCodec.h"
#include "CG_ImageFile.h"
#include "CG_ImageOrientation.h"
#include "CG_ImageScaling.h"
#include "TLX_ExifFixture.h"
#include "TLX_JpegFixture.h"
#include "TLX_TestFolder.h"

namespace cg_imagetransform_tests {

cg::Pixel_t At(const cg::Image_t& image, int x, int y) { return cg::UnpackPixel(image.Row(y)[x]); }

// Rows of letters: each pixel's blue channel holds its letter.
std::vector<std::string> Letters(const cg::Image_t& image) {
  std::vector<std::string> rows;
  for (int y = 0; y < image.Height(); ++y) {
    std::string row;
    for (int x = 0; x < image.Width(); ++x) row.push_back(static_cast<char>(At(image, x, y).b));
    rows.push_back(row);
  }
  return rows;
}

// A JPEG whose left half is red and right half blue (every row the same).
std::vector<uint8_t> RedBlueJpeg(int width, int height, bool progressive = false) {
  std::vector<uint8_t> row;
  for (int x = 0; x < width; ++x) {
    if (x < width / 2) {
      row.insert(row.end(), {255, 0, 0});
    } else {
      row.insert(row.end(), {0, 0, 255});
    }
  }
  return tlx::test::MakeJpeg(width, height, row, 95, progressive);
}

bool IsRed(cg::Pixel_t p) { return p.r > 200 && p.g < 60 && p.b < 60 && p.a == 255; }
bool IsBlue(cg::Pixel_t p) { return p.b > 200 && p.r < 60 && p.g < 60 && p.a == 255; }

TEST(CgImageOrientation, EveryOrientationShowsThePixelsUpright) {
  // Stored:  A B C
  //          D E F
  cg::Image_t stored(3, 2);
  const std::string letters = "ABCDEF";
  for (int i = 0; i < 6; ++i) stored.Row(i / 3)[i % 3] = cg::PackPixel({0, 0, uint8_t(letters[i]), 255});
  const std::vector<std::vector<std::string>> expected = {
      {"ABC", "DEF"},         // 1 as stored
      {"CBA", "FED"},         // 2 mirrored left to right
      {"FED", "CBA"},         // 3 half a turn
      {"DEF", "ABC"},         // 4 mirrored top to bottom
      {"AD", "BE", "CF"},     // 5 transposed
      {"DA", "EB", "FC"},     // 6 a quarter turn clockwise
      {"FC", "EB", "DA"},     // 7 transverse
      {"CF", "BE", "AD"},     // 8 a quarter turn counter-clockwise
  };
  for (int orientation = 1; orientation <= 8; ++orientation) {
    EXPECT_EQ(Letters(cg::Oriented(stored, orientation)), expected[orientation - 1]) << orientation;
  }
  for (int odd : {0, 9, -1}) EXPECT_EQ(Letters(cg::Oriented(stored, odd)), expected[0]) << odd;
}

TEST(CgImageOrientation, ReadFromPhotoMetadata) {
  const std::vector<uint8_t> plain = RedBlueJpeg(16, 8);
  EXPECT_EQ(cg::ImageOrientation(plain.data(), plain.size()), 1);
  for (int orientation : {1, 3, 6, 8}) {
    const std::vector<uint8_t> tagged = tlx::test::WithOrientation(plain, orientation);
    EXPECT_EQ(cg::ImageOrientation(tagged.data(), tagged.size()), orientation);
  }
  // Out of range, damaged or no image at all: shown as stored.
  const std::vector<uint8_t> odd = tlx::test::WithOrientation(plain, 12);
  EXPECT_EQ(cg::ImageOrientation(odd.data(), odd.size()), 1);
  std::vector<uint8_t> cut = tlx::test::WithOrientation(plain, 6);
  cut.resize(40);
  EXPECT_EQ(cg::ImageOrientation(cut.data(), cut.size()), 1);
  const std::string text = "not an image";
  EXPECT_EQ(cg::ImageOrientation(reinterpret_cast<const uint8_t*>(text.data()), text.size()), 1);
  EXPECT_EQ(cg::ImageOrientation(nullptr, 0), 1);
}

TEST(CgImageScaling, FitsTheLongerSideAndKeepsTheAspect) {
  struct Case_t {
    int width, height, max, fittedWidth, fittedHeight;
  };
  for (Case_t c : {Case_t{300, 200, 128, 128, 85}, Case_t{200, 300, 128, 85, 128}, Case_t{128, 128, 128, 128, 128},
                   Case_t{100, 50, 128, 100, 50}, Case_t{1000, 1, 128, 128, 1}, Case_t{3, 4000, 128, 1, 128},
                   Case_t{300, 200, 0, 300, 200}}) {
    int w = 0;
    int h = 0;
    cg::FittedSize(c.width, c.height, c.max, w, h);
    EXPECT_EQ(w, c.fittedWidth) << c.width << "x" << c.height;
    EXPECT_EQ(h, c.fittedHeight) << c.width << "x" << c.height;
  }
  // Half red, half blue keeps its halves; an image that fits is copied exactly.
  cg::Image_t image(400, 100);
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < 400; ++x) {
      image.Row(y)[x] = x < 200 ? cg::PackPixel({255, 0, 0, 255}) : cg::PackPixel({0, 0, 255, 255});
    }
  }
  const cg::Image_t small = cg::ScaledToFit(image, 128);
  ASSERT_EQ(small.Width(), 128);
  ASSERT_EQ(small.Height(), 32);
  EXPECT_EQ(At(small, 0, 0), (cg::Pixel_t{255, 0, 0, 255}));
  EXPECT_EQ(At(small, 60, 31), (cg::Pixel_t{255, 0, 0, 255}));
  EXPECT_EQ(At(small, 67, 0), (cg::Pixel_t{0, 0, 255, 255}));
  EXPECT_EQ(At(small, 127, 31), (cg::Pixel_t{0, 0, 255, 255}));
  const cg::Image_t same = cg::ScaledToFit(small, 128);
  ASSERT_EQ(same.Width(), 128);
  for (int x = 0; x < 128; ++x) EXPECT_EQ(same.Row(5)[x], small.Row(5)[x]);
}

TEST(CgImageFile, PhotoBecomesAnUprightThumbnail) {
  tlx::test::TempFolder_t folder("cgthumb");
  const auto write = [&](const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string path = (folder.Path() / name).string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return path;
  };
  // Stored 256 x 128, red left, blue right; orientation 6 turns it a quarter clockwise, so
  // it shows 64 x 128 with red on top.
  const std::string turned = write("turned.jpg", tlx::test::WithOrientation(RedBlueJpeg(256, 128), 6));
  const cg::Image_t thumb = cg::LoadImageFile(turned, 128);
  ASSERT_EQ(thumb.Width(), 64);
  ASSERT_EQ(thumb.Height(), 128);
  EXPECT_TRUE(IsRed(At(thumb, 0, 0)));
  EXPECT_TRUE(IsRed(At(thumb, 63, 0)));
  EXPECT_TRUE(IsBlue(At(thumb, 0, 127)));
  EXPECT_TRUE(IsBlue(At(thumb, 63, 127)));
  // Size 0: the pixels as stored.
  const cg::Image_t whole = cg::LoadImageFile(turned, 0);
  EXPECT_EQ(whole.Width(), 256);
  EXPECT_EQ(whole.Height(), 128);
  EXPECT_TRUE(IsRed(At(whole, 0, 127)));

  // A large photo is decoded reduced and still comes out at the full thumbnail size.
  const std::string large = write("large.jpg", tlx::test::WithOrientation(RedBlueJpeg(2050, 1030), 8));
  const cg::Image_t fromLarge = cg::LoadImageFile(large, 128);
  ASSERT_EQ(fromLarge.Width(), 64);
  ASSERT_EQ(fromLarge.Height(), 128);
  EXPECT_TRUE(IsBlue(At(fromLarge, 0, 0)));  // a quarter turn counter-clockwise: red at the bottom
  EXPECT_TRUE(IsRed(At(fromLarge, 63, 127)));

  const std::string text = write("note.jpg", std::vector<uint8_t>{'h', 'i'});
  EXPECT_THROW(cg::LoadImageFile(text, 128), cg::ImageError_t);
  EXPECT_THROW(cg::LoadImageFile((folder.Path() / "missing.jpg").string(), 128), cg::ImageError_t);
}

TEST(CgImageFile, ReducedDecodeIsTheSmallestEighthThatReachesTheSize) {
  // 800 x 600: each eighth is 100 x 75.
  const std::vector<uint8_t> jpeg = RedBlueJpeg(800, 600);
  const struct {
    int atLeast;
    int width;
    int height;
  } cases[] = {{1, 100, 75},   {100, 100, 75}, {101, 200, 150}, {300, 300, 225},
               {301, 400, 300}, {700, 700, 525}, {701, 800, 600}, {5000, 800, 600}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.atLeast);
    const cg::Image_t image = cg::DecodeJPEG(jpeg.data(), jpeg.size(), c.atLeast);
    EXPECT_EQ(image.Width(), c.width);
    EXPECT_EQ(image.Height(), c.height);
    EXPECT_TRUE(IsRed(At(image, 1, c.height / 2)));
    EXPECT_TRUE(IsBlue(At(image, c.width - 2, c.height / 2)));
  }
  // Sides that are no multiple of 8 round up: 3/8 of 1001 is 375.375.
  const std::vector<uint8_t> odd = RedBlueJpeg(1001, 333);
  const cg::Image_t reduced = cg::DecodeJPEG(odd.data(), odd.size(), 376);
  EXPECT_EQ(reduced.Width(), 376);
  EXPECT_EQ(reduced.Height(), 125);
}

TEST(CgImageFile, ProgressiveJpegIsBoundedByItsStoredSizeAlsoWhenReduced) {
  std::vector<uint8_t> jpeg = RedBlueJpeg(800, 600, true);
  const cg::Image_t reduced = cg::DecodeJPEG(jpeg.data(), jpeg.size(), 100);
  EXPECT_EQ(reduced.Width(), 100);
  EXPECT_EQ(reduced.Height(), 75);
  EXPECT_TRUE(IsRed(At(reduced, 1, 37)));
  EXPECT_TRUE(IsBlue(At(reduced, 98, 37)));

  // The same frame header claiming 16384 x 8193 pixels, just over the limit: the reduced
  // output would be 2048 x 1025, but the decoder would hold the whole picture's
  // coefficients. Refused before any room is made for them.
  size_t frame = 0;
  while (frame + 9 < jpeg.size() && !(jpeg[frame] == 0xFF && jpeg[frame + 1] == 0xC2)) ++frame;
  ASSERT_LT(frame + 9, jpeg.size());
  const uint8_t sides[4] = {8193 >> 8, 8193 & 0xFF, 16384 >> 8, 16384 & 0xFF};
  std::copy(sides, sides + 4, jpeg.begin() + static_cast<std::ptrdiff_t>(frame) + 5);
  try {
    cg::DecodeJPEG(jpeg.data(), jpeg.size(), 128);
    ADD_FAILURE() << "a progressive header beyond the limit was decoded";
  } catch (const cg::ImageError_t& e) {
    EXPECT_EQ(e.Kind(), cg::ImageError_t::Kind_t::undecodable);
    EXPECT_STREQ(e.what(), "JPEG image size is not supported");
  }
}

TEST(CgImageFile, PngRecordsItsResolution) {
  cg::Image_t image(3, 2);
  image.Row(1)[2] = cg::PackPixel({10, 20, 30, 255});
  const std::vector<uint8_t> png = cg::EncodePNGWithResolution(image, 72);
  // After the signature and the header chunk: length 9, "pHYs", 2835 pixels a metre twice
  // (72 dpi), unit 1 (metre).
  const std::vector<uint8_t> chunk(png.begin() + 33, png.begin() + 33 + 17);
  EXPECT_EQ(chunk, (std::vector<uint8_t>{0, 0, 0, 9, 'p', 'H', 'Y', 's', 0, 0, 0x0B, 0x13, 0, 0, 0x0B, 0x13, 1}));
  const cg::Image_t back = cg::DecodePNG(png.data(), png.size());
  ASSERT_EQ(back.Width(), 3);
  EXPECT_EQ(At(back, 2, 1), (cg::Pixel_t{10, 20, 30, 255}));
}

}  // namespace cg_imagetransform_tests
